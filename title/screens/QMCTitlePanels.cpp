/*
 * Implements the title's small Display panels and registers them with the panel factory. The
 * certificate and bedroom panels read their own fields after the Display record; the journey and
 * bedroom panels act on the shared title state. The bedroom panel's Create decides, from the
 * current user's newPost column and the title state's user-changed flag, whether a sound and an
 * animation are due, and its OnOpen plays them and clears those flags, so Create must run before
 * OnOpen for anything to play.
 */
#include "title/screens/QMCTitlePanels.h"

#include <new>

#include "core/QMCArchive.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "title/data/QMCTitleState.h"

using plat::debug::Channel;

QMCFlag QMCCertificatePanel::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    // A failed base read returns 0 before the ids are touched.
    if (QMCDisplay::ReadDefinition(archive, page) == 0) return 0;
    // One Fail check after the chained reads covers both ids.
    if (archive.ReadInt32(m_FirstId).ReadInt32(m_SecondId).Fail() != 0)
        return plat::debug::Fail(Channel::PageData, "certificate panel %d: its ids are cut short", GetId());
    return 1;
}

QMCFlag QMCJourneyPanel::OnOpen() {
    if (QMCDisplay::OnOpen() == 0) return 0;
    QMCTitleState* state = QMCTitleState::Get();
    if (state == nullptr) return 1;
    // Only logs when a return was pending; the flag is cleared either way.
    if (state->GetWorldMapReturn() != 0)
        PW_DEBUG(Pages, "journey panel %d: the world map's way back to page %u is forgotten", GetId(),
                 state->GetWorldMapPage());
    state->ClearWorldMapReturn();
    return 1;
}

QMCBedroomPanel::QMCBedroomPanel() = default;

QMCBedroomPanel::~QMCBedroomPanel() = default;

QMCFlag QMCBedroomPanel::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    if (QMCDisplay::ReadDefinition(archive, page) == 0) return 0;
    archive.ReadUInt32(m_Value1).ReadInt32(m_Value2);
    archive.ReadString(m_SoundName).ReadString(m_AnimationName);
    if (archive.Fail() != 0)
        return plat::debug::Fail(Channel::PageData, "bedroom panel %d: its values are cut short", GetId());
    return 1;
}

QMCFlag QMCBedroomPanel::Create() {
    if (QMCDisplay::Create() == 0) return 0;
    QMCTitleState* state = QMCTitleState::Get();
    const QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    // Decided once per Create: no title state, no current user, or a newPost of 0 leaves the sound
    // off.
    m_SoundDue = user != nullptr && user->GetRow().newPost != 0;
    m_AnimationDue = state != nullptr && state->GetUserChanged() != 0;
    if (m_SoundDue) {
        m_Sound.reset(new (std::nothrow) QMCPlayWaveAction());
        // A failed allocation or setup fails Create with Fail's result, before the animation is
        // looked at.
        if (m_Sound == nullptr || m_Sound->SetupWave(m_SoundName, -1, -1, 1, 1, 1, this) == 0)
            return plat::debug::Fail(Channel::Media, "bedroom panel %d: new-post sound %s not set up", GetId(),
                                     m_SoundName.CStr());
    }
    if (m_AnimationDue) {
        m_Animation.reset(new (std::nothrow) QMCPlayPicsAction());
        if (m_Animation == nullptr || m_Animation->SetupAndOpen(m_AnimationName, -1, -1, 1, 1, 0, this, 0, 0) == 0)
            return plat::debug::Fail(Channel::Media, "bedroom panel %d: welcome animation %s not set up", GetId(),
                                     m_AnimationName.CStr());
    }
    return 1;
}

QMCFlag QMCBedroomPanel::OnOpen() {
    QMCTitleState* state = QMCTitleState::Get();
    // The animation plays and the user-changed flag is cleared, so a later Create of this panel
    // does not greet the same login again.
    if (m_AnimationDue && m_Animation != nullptr) {
        m_Animation->Trigger();
        if (state != nullptr) state->SetUserChanged(0);
        m_AnimationDue = false;
    }
    QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    // Without a Create that set up the sound, nothing plays and newPost is left as it is.
    if (m_SoundDue && m_Sound != nullptr) {
        m_Sound->Trigger();
        // The post is announced: NEWPOST is cleared and written now, so that
        // a users table that refuses it is told here, once.
        if (user != nullptr && user->GetUserId() != QMCUserRecord::kNoUser) {
            user->SetNewPost(0);
            if (user->SaveRow() == 0) PW_DEBUG(UserData, "bedroom panel %d: NEWPOST not kept", GetId());
        }
        m_SoundDue = false;
    }
    return QMCDisplay::OnOpen();
}

void RegisterTitlePanels() {
    RegisterPanelClass(KwPanel::NavPanel, []() -> QMCPanel* { return new (std::nothrow) QMCNavPanel(); });
    RegisterPanelClass(KwPanel::CertificatePanel, []() -> QMCPanel* { return new (std::nothrow) QMCCertificatePanel(); });
    RegisterPanelClass(KwPanel::JourneyPanel, []() -> QMCPanel* { return new (std::nothrow) QMCJourneyPanel(); });
    RegisterPanelClass(KwPanel::BedroomPanel, []() -> QMCPanel* { return new (std::nothrow) QMCBedroomPanel(); });
}
