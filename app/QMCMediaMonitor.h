// QMCMediaMonitor: what a media action hands its player so that it need not
// wait for the media. The player sends its device notifications here (the
// main window forwards them); the monitor passes each to the player and,
// once the media has ended, detaches, lets the player tell its actions and
// finishes the owning action.
#pragma once

#include "app/QMCEventTarget.h"

class QMCActionBase;
class QMCMediaPlayerBase;

class QMCMediaMonitor : public QMCEventTarget {
public:
    QMCMediaMonitor() = default;
    ~QMCMediaMonitor() override;

    // The end-of-media rule.
    void HandleMessage(const QMCWindowMessage& message) override;

    // Asks the player to notify this monitor; answers whether it agreed.
    virtual QMCFlag Attach();
    // Asks the player to stop; answers whether the monitor is now detached.
    virtual QMCFlag Detach();
    // Takes the action and its player and attaches; 0 for no action, no
    // player, a player already playing or a refused attachment.
    virtual QMCFlag Bind(QMCActionBase* action);
    // Bind, then the player plays for the action; 0 when either refuses.
    virtual QMCFlag Start(QMCActionBase* action);
    // The player's answer to the message (1 when detached or without player).
    virtual std::int32_t ForwardMessage(const QMCWindowMessage& message);
    // Detaches and forgets the action and the player; 1.
    virtual QMCFlag Release();

    QMCFlag IsAttached() const { return m_Attached; }
    QMCActionBase* GetAction() const { return m_Action; }
    QMCMediaPlayerBase* GetPlayer() const { return m_Player; }

private:
    QMCFlag m_Attached = 0;
    QMCActionBase* m_Action = nullptr;
    QMCMediaPlayerBase* m_Player = nullptr;
};
