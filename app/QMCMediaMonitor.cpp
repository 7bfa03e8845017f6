/*
 * Links one action to its player's device notifications so the action need not wait for the media.
 * Bind takes the action's player and attaches only when that player is not yet playing; Start then
 * asks it to play. Each forwarded message goes to the player until the media ends, when the
 * monitor detaches, has the player notify its actions and finishes the action. The destructor
 * releases a monitor that is still attached.
 */
#include "app/QMCMediaMonitor.h"

#include "app/QMCActionBase.h"
#include "app/QMCMediaPlayerBase.h"
#include "platform/debug.h"

QMCMediaMonitor::~QMCMediaMonitor() {
    if (m_Attached != 0) Release();
}

QMCFlag QMCMediaMonitor::Attach() {
    // Only an unattached monitor asks the player, so repeated calls keep the first answer.
    if (m_Player != nullptr && m_Attached == 0) m_Attached = m_Player->StartNotify(this) != 0 ? 1 : 0;
    return m_Attached;
}

QMCFlag QMCMediaMonitor::Detach() {
    // If the player refuses StopNotify the monitor stays attached and this answers 0.
    if (m_Player != nullptr && m_Attached != 0 && m_Player->StopNotify(this) != 0) m_Attached = 0;
    return m_Attached == 0 ? 1 : 0;
}

QMCFlag QMCMediaMonitor::Bind(QMCActionBase* action) {
    if (action == nullptr) return 0;
    m_Action = action;
    m_Player = action->GetPlayer();
    if (m_Player == nullptr) {
        PW_DEBUG(Media, "media monitor: the action has no player");
        return 0;
    }
    if (m_Player->IsPlaying() != 0) {
        PW_DEBUG(Media, "media monitor: the player is already playing");
        return 0;
    }
    if (Attach() == 0) {
        PW_DEBUG(Media, "media monitor: the player refused to notify it");
        return 0;
    }
    return 1;
}

QMCFlag QMCMediaMonitor::Start(QMCActionBase* action) {
    if (Bind(action) == 0) return 0;
    if (m_Player->Play(action) == 0) {
        PW_DEBUG(Media, "media monitor: the player refused to play");
        return 0;
    }
    return 1;
}

std::int32_t QMCMediaMonitor::ForwardMessage(const QMCWindowMessage& message) {
    if (m_Player == nullptr || m_Attached == 0) return 1;
    return m_Player->HandlePlayerMessage(message, m_Action);
}

QMCFlag QMCMediaMonitor::Release() {
    Detach();
    m_Action = nullptr;
    m_Player = nullptr;
    return 1;
}

void QMCMediaMonitor::HandleMessage(const QMCWindowMessage& message) {
    if (m_Player == nullptr || m_Attached == 0) return;
    // An answer of 0 ends the media at once; a non-zero answer ends it only when the player is at
    // its end and no longer playing.
    if (ForwardMessage(message) != 0) {
        if (m_Player->IsAtEnd() == 0 || m_Player->IsPlaying() != 0) return;
    }
    Detach();
    // m_Player is cleared before the player and action are told, so a message arriving meanwhile
    // stops at the guard above.
    QMCMediaPlayerBase* player = m_Player;
    QMCActionBase* action = m_Action;
    m_Player = nullptr;
    player->NotifyActions();
    if (action != nullptr) action->Finish();
}
