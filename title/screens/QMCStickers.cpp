#include "title/screens/QMCStickers.h"

#include <new>

#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "app/QMCWatch.h"
#include "core/QMCArchive.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPanel.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserRecord.h"

using plat::debug::Channel;

namespace {

// Ends the busy state begun for the rosette.
void EndRosetteBusy() {
    if (QMCMainFrame* frame = QMCMainFrame::Get()) {
        frame->EndBusy();
        frame->ClearBusy();
    }
}

}  // namespace

QMCUserRecord* stickers::CurrentUser() {
    QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr ? state->GetCurrentUser() : nullptr;
}

// ---- Stickerbook ---------------------------------------------------------------------

QMCStickerbookAction::QMCStickerbookAction() { SetTypeId(g_Act_Stickerbook); }

QMCFlag QMCStickerbookAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    archive.ReadInt32(m_StickerId);
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::Script, "sticker-book action: record cut short");
    if (!stickers::IsValidId(m_StickerId))
        return plat::debug::Fail(Channel::Script, "sticker-book action: no sticker %d", m_StickerId);
    return 1;
}

QMCFlag QMCStickerbookAction::SetSticker(std::int32_t stickerId, QMCEventTarget* owner) {
    m_StickerId = stickerId;
    SetOwner(owner);
    return 1;
}

void QMCStickerbookAction::CopyFrom(const QMCStickerbookAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_StickerId = source.m_StickerId;
}

QMCFlag QMCStickerbookAction::Execute() {
    QMCTitleState* state = QMCTitleState::Get();
    // With nobody logged in the award goes to the record all the same (the
    // book shows it for the rest of the sitting) and the book turns to the
    // sticker's page; the record keeps it in no table.
    QMCUserRecord* user = stickers::CurrentUser();
    if (state == nullptr || user == nullptr)
        return plat::debug::Fail(Channel::Script, "sticker-book action: no user record");
    const bool nobody = user->GetUserId() == QMCUserRecord::kNoUser;
    if (!stickers::IsValidId(m_StickerId))
        return plat::debug::Fail(Channel::Script, "sticker-book action: no sticker %d", m_StickerId);
    // A sticker the stickers table refuses is not earned (the user was
    // told); the rosette goes with SEENROSETTE, set as the book opened, in
    // one change, which either table may refuse. A refused rosette is
    // offered again at the book's next opening:
    // the book stays where it is (the rosette's own page, a page of the
    // book, would offer it again at once), and the busy state begun for its
    // animation, which will not play, ends.
    const QMCFlag kept = user->AddSticker(m_StickerId);
    if (kept == 0 && m_StickerId == stickers::kRosette) {
        user->SetSeenRosette(0);
        EndRosetteBusy();
        return plat::debug::Fail(Channel::UserData, "sticker-book action: the rosette was not kept");
    }
    // SEENROSETTE was written with the rosette; the row holds it already.
    // With nobody logged in the users table holds no row of user id -1, so
    // there is nothing to write SEENROSETTE to, and no write is made.
    if (kept != 0 && m_StickerId == stickers::kRosette && !nobody && user->SaveRow() == 0)
        PW_DEBUG(UserData, "sticker-book action: SEENROSETTE not kept");
    // An id the catalogue does not reach has no page: the sticker is kept,
    // nothing is looked up past the list.
    const QMCStickerCatalogue& catalogue = state->GetStickerCatalogue();
    if (m_StickerId >= catalogue.GetCount()) {
        return plat::debug::Fail(Channel::Script, "sticker-book action: sticker %d has no page (%d in the catalogue)",
                                 m_StickerId, catalogue.GetCount());
    }
    const std::uint32_t page = catalogue.GetPageId(m_StickerId);
    if (m_StickerId == stickers::kRosette && m_Owner != nullptr) {
        if (auto* panel = dynamic_cast<QMCPanel*>(m_Owner->GetPanel())) panel->Draw(nullptr, nullptr, 1);
    }
    QMCChangePageAction change;
    if (change.SetTarget(page, 0, 0) == 0)
        return plat::debug::Fail(Channel::Script, "sticker-book action: page %u of sticker %d not found", page,
                                 m_StickerId);
    return change.Trigger();
}

// ---- Sticker -------------------------------------------------------------------------

QMCSticker::QMCSticker() { m_Cursor = QMCString("Arrow"); }

QMCSticker::~QMCSticker() {
    DropActions();
    m_Empty.Delete();
    m_Picture.Delete();
}

void QMCSticker::DropActions() {
    if (m_Play != nullptr) m_Play->RemoveDoneWatch(this);
    m_Play.reset();
    m_Stop.reset();
}

QMCFlag QMCSticker::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    QMCBaseString empty;
    QMCBaseString picture;
    archive.ReadString(m_AnimationName);
    ReadTableString(archive, empty);
    ReadTableString(archive, picture);
    archive.ReadInt32(m_StickerId);
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "sticker %d: record cut short", GetId());
    if (!stickers::IsValidId(m_StickerId))
        return plat::debug::Fail(Channel::PageData, "sticker %d: no sticker %d", GetId(), m_StickerId);
    m_EmptyName = QMCString(empty);
    m_StickerName = QMCString(picture);
    if (auto* book = dynamic_cast<QMCStickerPanel*>(panel)) {
        book->AddStickerId(m_StickerId);
    } else {
        PW_DEBUG(PageData, "sticker %d: its panel is not a sticker panel", GetId());
    }
    SetPageCloseIfClicked(1);
    return 1;
}

QMCFlag QMCSticker::Create() {
    DropActions();
    m_Empty.Delete();
    m_Picture.Delete();
    m_Lacking = 0;
    QMCUserRecord* user = stickers::CurrentUser();
    if (user != nullptr && user->HasSticker(m_StickerId) != 0) {
        LoadImage(m_Picture, m_StickerName, 0, 1);
        if (user->IsStickerSlappedOn(m_StickerId) == 0) {
            m_Play.reset(new (std::nothrow) QMCPlayPicsAction());
            if (m_Play == nullptr) return plat::debug::Fail(Channel::Pages, "sticker %d: no play action", GetId());
            m_Play->Setup(m_AnimationName, -1, -1, 1, 1, 1, this, 0, 0);
            m_Play->AddDoneWatch(this);
            m_Stop.reset(new (std::nothrow) QMCStopPicsAction());
            if (m_Stop == nullptr) return plat::debug::Fail(Channel::Pages, "sticker %d: no stop action", GetId());
            m_Stop->SetTarget(m_AnimationName, this);
            // A click does not close the page while the slap-on is pending.
            SetPageCloseIfClicked(0);
        }
    } else {
        LoadImage(m_Empty, m_EmptyName, 0, 1);
        SetPageCloseIfClicked(0);
        m_Lacking = 1;
    }
    return 1;
}

void QMCSticker::PlayBookSound(const QMCString& name) {
    QMCPlayWaveAction wave;
    wave.SetUseOwnerPath(0);
    if (wave.SetupWave(name, -1, -1, 1, 1, 1, this) == 0 || wave.Trigger() == 0)
        PW_DEBUG(Media, "sticker %d: sound %s not started", GetId(), name.CStr());
}

QMCFlag QMCSticker::OnOpen() {
    QMCUserRecord* user = stickers::CurrentUser();
    if (user == nullptr || user->HasSticker(m_StickerId) == 0 || user->IsStickerSlappedOn(m_StickerId) != 0) return 1;
    const bool rosette = m_StickerId == stickers::kRosette;
    QMCTitleState* state = QMCTitleState::Get();
    if (rosette && state != nullptr) PlayBookSound(state->GetStickerBookSound1());
    if (m_Play == nullptr || m_Play->Trigger() == 0) {
        // The sticker stays to be slapped on next time; the rosette's busy
        // state must not outlive an animation that never started.
        if (rosette) EndRosetteBusy();
        return plat::debug::Fail(Channel::Media, "sticker %d: animation %s not started", GetId(),
                                 m_AnimationName.CStr());
    }
    user->SlapSticker(m_StickerId);
    if (rosette && state != nullptr) PlayBookSound(state->GetStickerBookSound2());
    return 1;
}

void QMCSticker::OnWatchEnd(QMCWatch* watch, std::intptr_t value) {
    if (watch == nullptr || value == 0) return;
    if (watch->IsActionWatch() != 0) SetPageCloseIfClicked(1);
    if (m_StickerId == stickers::kRosette) EndRosetteBusy();
}

QMCFlag QMCSticker::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (m_Lacking != 0) return DrawDibSection(canvas, clip, m_Empty, 1);
    if (m_Visible != 0) return DrawDibSection(canvas, clip, m_Picture, 1);
    return 1;
}

// ---- sticker panel -------------------------------------------------------------------

QMCStickerPanel::~QMCStickerPanel() = default;

QMCFlag QMCStickerPanel::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    const QMCFlag result = QMCDisplay::ReadDefinition(archive, page);
    if (result == 0) return 0;
    archive.ReadInt32(m_NameBoxId);
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "sticker panel %d: name box cut short", GetId());
    return result;
}

QMCFlag QMCStickerPanel::Create() {
    if (QMCDisplay::Create() == 0) return 0;
    auto* box = dynamic_cast<QMCEditBox*>(FindObjectById(m_NameBoxId));
    if (box == nullptr) {
        PW_DEBUG(Pages, "sticker panel %d: no name box %d", GetId(), m_NameBoxId);
        return 1;
    }
    if (const QMCUserRecord* user = stickers::CurrentUser()) box->SetText(QMCString(user->GetName().c_str()), 0);
    box->Disable(0);
    return 1;
}

QMCFlag QMCStickerPanel::OnOpen() {
    if (QMCDisplay::OnOpen() == 0) return 0;
    QMCUserRecord* user = stickers::CurrentUser();
    if (user == nullptr || user->GetStickers().size() != static_cast<std::size_t>(stickers::kRosette) ||
        user->GetRow().seenRosette != 0)
        return 1;
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame != nullptr) {
        frame->BeginBusy();
        frame->SetBusy();
    }
    user->SetSeenRosette(1);
    QMCStickerbookAction award;
    if (award.SetSticker(stickers::kRosette, this) == 0) {
        EndRosetteBusy();
        return plat::debug::Fail(Channel::Script, "sticker panel %d: the rosette was not awarded", GetId());
    }
    // The page is open whether or not the award could be queued, so the
    // opening succeeds either way. An award that never runs never reaches
    // the rosette's animation, whose end would close the busy state begun
    // above: a busy state nothing ends keeps the mouse from the title, so it
    // is ended here.
    if (award.Trigger() == 0) {
        EndRosetteBusy();
        PW_DEBUG(Script, "sticker panel %d: the rosette award could not be queued", GetId());
    }
    return 1;
}

void RegisterStickerScreens() {
    RegisterActionClass(KwAct::Stickerbook, MakeActionClass<QMCStickerbookAction>());
    RegisterDisplayObjectClass(KwObj::Sticker, []() -> QMCDisplayObject* { return new (std::nothrow) QMCSticker(); });
    RegisterPanelClass(KwPanel::StickerPanel, []() -> QMCPanel* { return new (std::nothrow) QMCStickerPanel(); });
}
