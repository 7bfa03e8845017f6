/*
 * Holds the trek's two page objects, TrekAnswer and TrekClue. Each one reads four picture names
 * and decides in Create, from the current user's record, whether it is live. It stores that in its
 * page-close-if-clicked flag, which its later methods test as the live mark. A live answer loads
 * one pair of pictures and swaps between them on each timer message. It plays a found-it sound
 * when its page opens and, when clicked, steps the trek and queues a page close followed by a page
 * open or change. The clue loads all four pictures and draws the one PictureToDraw chooses from
 * the trek part, whether its popup is open and whether an animation is running; watches on
 * ClosePage and PLAYPICS keep those flags current. Both objects set their cursor through
 * ShowTrekCursor.
 */
#include "title/screens/QMCTrekObjects.h"

#include <cstdio>
#include <new>

#include "app/QMCPageData.h"
#include "app/QMCWatch.h"
#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "script/QMCConversions.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserRecord.h"
#include "title/screens/QMCTrekActions.h"

using plat::debug::Channel;

namespace {

// Part 10 is the trek's last part. It picks the answer's second picture pair and the closing page,
// and it fixes the found-it sound at 16.
constexpr std::int32_t kLastPart = 10;

// Reads the four picture names of a trek object; 0 when cut short.
QMCFlag ReadNames(QMCArchive& archive, std::array<QMCString, 4>& names) {
    // All four reads run regardless. The archive's failure state is checked only once, after the
    // last of them.
    for (QMCString& name : names) {
        QMCBaseString text;
        ReadTableString(archive, text);
        name = QMCString(text);
    }
    return archive.Fail() != 0 ? 0 : 1;
}

// The hand over a trek object that may act now: its panel takes clicks for
// its objects (no child page to close first), no media plays or the object
// stays active while it does, and the object itself is live.
void ShowTrekCursor(QMCDisplayObject& object) {
    const QMCPanel* panel = object.GetOwnerPanel();
    const bool panelCloses = panel != nullptr && panel->GetPageCloseIfClicked() != 0;
    const bool free = IsAnyMediaPlaying() == 0 || object.TestStyleFlags(kStyleAlwaysActive) != 0;
    // The object's own cursor shows only when every condition holds. For example, while media
    // plays and the object lacks kStyleAlwaysActive, the cursor is "Arrow".
    SetCursorByName(!panelCloses && free && object.GetPageCloseIfClicked() != 0 ? object.GetCursorName().GetData()
                                                                               : "Arrow");
}

// Sizes the object to its first picture.
void FitTo(QMCRect& rect, const QMCDibSection& picture) {
    // The top-left corner stays where it is; only the width and height come from the picture.
    rect.right = rect.left + BitmapWidth(picture);
    rect.bottom = rect.top + BitmapHeight(picture);
}

}  // namespace

// ---- TrekAnswer ------------------------------------------------------------------------

QMCTrekAnswer::QMCTrekAnswer() { m_Cursor = QMCString("Hand"); }

QMCTrekAnswer::~QMCTrekAnswer() {
    // m_Timer is true only when Create started a timer, so only a running timer gets stopped.
    if (m_Timer) StopObjectTimer(this);
    m_First.Delete();
    m_Second.Delete();
}

QMCFlag QMCTrekAnswer::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    ReadNames(archive, m_Names);
    archive.ReadInt32(m_AnswerNumber);
    archive.ReadUInt32(m_NextPage);
    // A single failure check covers the names, the answer number and the next page id.
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "trek answer %d: record cut short", GetId());
    // The closing page of the place the user's trek is at now.
    const QMCTitleState* state = QMCTitleState::Get();
    // The closing page is taken once, when the definition is read, from the place the user's trek
    // is at then. Without a title state it is 0.
    m_ClosingPage = state != nullptr ? state->GetTrekLastValue(-1) : 0;
    return 1;
}

QMCFlag QMCTrekAnswer::Create() {
    const QMCUserRecord* user = treks::CurrentUser();
    // A part whose place the treks table does not know (-1) has no answer.
    const bool live = user != nullptr && user->GetTrekPart() != 0 && user->GetCurrentPlace() >= 0 &&
                      m_AnswerNumber == user->GetCurrentPlace() + 1;
    if (!live) {
        // A non-live answer skips the base Create, loads no pictures and starts no timer.
        SetPageCloseIfClicked(0);
        return 1;
    }
    SetTransparent();
    SetPageCloseIfClicked(1);
    if (QMCDisplayObject::Create() == 0) return 0;
    // For example, parts 1 to 9 use names 0 and 1, while part 10 and any later part use names 2
    // and 3.
    const std::size_t pair = user->GetTrekPart() < kLastPart ? 0 : 2;
    // Old pictures are freed first, so a repeated Create does not leave the previous pair behind.
    m_First.Delete();
    m_Second.Delete();
    if (treks::LoadPicture(*this, m_First, m_Names[pair]) == 0 ||
        treks::LoadPicture(*this, m_Second, m_Names[pair + 1]) == 0) {
        return plat::debug::Fail(Channel::Pages, "trek answer %d: pictures %s, %s not loaded", GetId(),
                                 m_Names[pair].CStr(), m_Names[pair + 1].CStr());
    }
    FitTo(m_Rect, m_First);
    // m_Blink starts at 0, so the second picture shows until the first tick. If no timer starts,
    // the second picture stays.
    m_Timer = StartObjectTimer(this, kBlinkMs) != 0;
    if (!m_Timer) PW_DEBUG(Pages, "trek answer %d: no timer; it will not blink", GetId());
    return 1;
}

void QMCTrekAnswer::HandleMessage(const QMCWindowMessage&) {
    // Any message that reaches the answer counts as a blink tick.
    m_Blink = m_Blink != 0 ? 0 : 1;
    RedrawThroughPanel(m_Rect);
}

QMCFlag QMCTrekAnswer::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    const QMCDibSection& picture = m_Blink != 0 ? m_First : m_Second;
    if (picture.IsNull()) return 1;
    return DrawDibSection(canvas, clip, picture, IsTransparent());
}

void QMCTrekAnswer::FoundSoundName(QMCString& name, std::int32_t part) {
    // For example, part 1 gives "fnd1", part 10 or later gives "fnd16", and parts 2 to 9 draw a
    // number from Random.
    const std::int32_t n = part == 1 ? 1 : part >= kLastPart ? 16 : Random(14) + 1;
    char text[40];
    std::snprintf(text, sizeof text, "trek\\answers\\fnd%dw", static_cast<int>(n));
    name = QMCString(text);
}

QMCFlag QMCTrekAnswer::OnOpen() {
    // Only a live answer plays a sound, and it stops all other media first.
    if (GetPageCloseIfClicked() == 0) return 1;
    const QMCUserRecord* user = treks::CurrentUser();
    if (user == nullptr) return 1;
    StopAllMedia(0);
    QMCString name;
    FoundSoundName(name, user->GetTrekPart());
    treks::PlaySound(name);
    return 1;
}

QMCFlag QMCTrekAnswer::OnClick(const QMCPoint&, std::int32_t) {
    // Once taken, the answer ignores clicks: stopping the media again would
    // also drop the queued close and next page.
    if (m_Taken) return 1;
    StopAllMedia(0);
    // Even a non-live answer stops media and clears the answer variable before checking whether it
    // is live.
    treks::ClearAnswerVariable();
    if (GetPageCloseIfClicked() == 0) return 1;
    QMCUserRecord* user = treks::CurrentUser();
    if (user == nullptr) return 1;
    // Closing the page takes this answer with it: what the pages after it
    // need is copied first, and the close and the next page run from the
    // deferred queue once the click is over.
    m_Taken = true;
    // The live mark is cleared before the step, so the cursor and any other check see the answer
    // as spent.
    SetPageCloseIfClicked(0);
    // The part is read before NextTrekPart moves it on, so the part that was clicked decides
    // between the next page and the closing page.
    const std::int32_t part = user->GetTrekPart();
    const std::uint32_t nextPage = m_NextPage;
    const auto closingPage = static_cast<std::uint32_t>(m_ClosingPage);
    const QMCPageWindow* window = m_Panel != nullptr ? m_Panel->GetPage() : nullptr;
    // The holder is the id of the page window of the answer's panel, or 0 when there is none.
    const std::uint32_t holder = window != nullptr ? window->GetPageId() : 0;
    if (user->NextTrekPart() == 0) {
        // The users table refused the step (the user was told): the trek
        // stays at this part, and the user at its place, the answer live.
        m_Taken = false;
        SetPageCloseIfClicked(1);
        PW_DEBUG(UserData, "trek answer %d: the trek did not move on", GetId());
        return 1;
    }
    QMCClosePageAction close;
    // A close or open that cannot be queued is only logged. The trek has already moved on by this
    // point.
    if (close.SetTarget(holder) == 0 || close.Trigger() == 0)
        PW_DEBUG(Pages, "trek answer %d: page %u not closed", GetId(), holder);
    // For example, a click in part 9 opens m_NextPage, and a click in part 10 changes to the
    // closing page.
    if (part < kLastPart) {
        QMCOpenPageAction open;
        if (open.SetTarget(nextPage, 0) == 0 || open.Trigger() == 0)
            PW_DEBUG(Pages, "trek answer %d: next page %u not opened", GetId(), nextPage);
    } else {
        QMCChangePageAction change;
        if (change.SetTarget(closingPage, 0) == 0 || change.Trigger() == 0)
            PW_DEBUG(Pages, "trek answer %d: closing page %u not shown", GetId(), closingPage);
    }
    return 1;
}

QMCFlag QMCTrekAnswer::OnMouseMove(const QMCPoint&) {
    ShowTrekCursor(*this);
    return 1;
}

// ---- TrekClue --------------------------------------------------------------------------

QMCTrekClue::QMCTrekClue() {
    m_Cursor = QMCString("Hand");
    // Watches on the end of ClosePage and on the start and end of PLAYPICS feed OnWatchStart and
    // OnWatchEnd. The destructor removes the ones that were created.
    m_CloseWatch = AddActionEndWatch(g_Act_ClosePage.GetValue(), 0, 0);
    m_PicsStartWatch = AddActionStartWatch(g_Act_PLAYPICS.GetValue(), 0, 0);
    m_PicsEndWatch = AddActionEndWatch(g_Act_PLAYPICS.GetValue(), 0, 0);
}

QMCTrekClue::~QMCTrekClue() {
    for (QMCWatch* watch : {m_CloseWatch, m_PicsStartWatch, m_PicsEndWatch})
        if (watch != nullptr) RemoveWatch(watch);
    for (QMCDibSection& picture : m_Pictures) picture.Delete();
}

QMCFlag QMCTrekClue::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    if (ReadNames(archive, m_Names) == 0)
        return plat::debug::Fail(Channel::PageData, "trek clue %d: record cut short", GetId());
    return 1;
}

QMCFlag QMCTrekClue::Create() {
    const QMCUserRecord* user = treks::CurrentUser();
    // Liveness needs a trek part under way and a trek number no higher than the treks table's
    // count. The enable and disable calls act on m_TypeId, not only on this object.
    if (user != nullptr && user->GetTrekPart() != 0 && user->GetTrekNum() <= QMCTreksTable::kTreks) {
        SetPageCloseIfClicked(1);
        EnableObjectType(m_TypeId);
    } else {
        SetPageCloseIfClicked(0);
        DisableObjectType(m_TypeId);
    }
    if (QMCDisplayObject::Create() == 0) return 0;
    // All four pictures load whether or not the clue is live, and a missing one fails Create.
    // Index i follows the Picture enum order.
    for (std::size_t i = 0; i < m_Pictures.size(); ++i) {
        m_Pictures[i].Delete();
        if (treks::LoadPicture(*this, m_Pictures[i], m_Names[i]) == 0)
            return plat::debug::Fail(Channel::Pages, "trek clue %d: picture %s not loaded", GetId(), m_Names[i].CStr());
    }
    // The clue takes the size of the part-1 closed picture.
    FitTo(m_Rect, m_Pictures[0]);
    return 1;
}

std::int32_t QMCTrekClue::PictureToDraw() const {
    const QMCUserRecord* user = treks::CurrentUser();
    if (user == nullptr || user->GetTrekNum() > QMCTreksTable::kTreks || user->GetTrekPart() == 0 || m_Shown == 0)
        return -1;
    // For example, part 1 with the popup open draws kFirstOpened (1), and part 3 with it closed
    // draws kLaterClosed (2).
    if (user->GetTrekPart() == 1) return m_Opened != 0 ? kFirstOpened : kFirstClosed;
    return m_Opened != 0 ? kLaterOpened : kLaterClosed;
}

QMCFlag QMCTrekClue::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    const std::int32_t index = PictureToDraw();
    if (index < 0) return 1;
    const QMCDibSection& picture = m_Pictures[static_cast<std::size_t>(index)];
    if (picture.IsNull()) return 1;
    return DrawDibSection(canvas, clip, picture, IsTransparent());
}

QMCFlag QMCTrekClue::OnClick(const QMCPoint& point, std::int32_t flags) {
    treks::ClearAnswerVariable();
    // Only a live clue that is not already open reacts. The opened picture is drawn before the
    // popup opens.
    if (GetPageCloseIfClicked() != 0 && m_Opened == 0) {
        m_Opened = 1;
        RedrawThroughPanel(m_Rect);
        QMCOpenTrekPopupAction popup;
        popup.SetOwner(this);
        // Kind 4 opens the clue page in part 1 and the skill page in any other part.
        popup.SetKind(QMCOpenTrekPopupAction::kClueOrSkill);
        if (popup.Execute() == 0) {
            // Nothing opened: nothing will close to show the clue closed.
            m_Opened = 0;
            RedrawThroughPanel(m_Rect);
        }
        // The page id is kept so that OnWatchEnd can tell whether this popup is still open.
        m_PopupPage = popup.GetPageId();
    }
    // The base click runs in every case, live or not.
    return QMCDisplayObject::OnClick(point, flags);
}

QMCFlag QMCTrekClue::OnMouseMove(const QMCPoint&) {
    ShowTrekCursor(*this);
    return 1;
}

void QMCTrekClue::OnWatchStart(QMCWatch* watch, std::intptr_t) {
    if (watch != m_PicsStartWatch) return;
    QMCPageWindow* window = m_Panel != nullptr ? m_Panel->GetPage() : nullptr;
    // The clue hides only when its page window has no child pages. An animation that starts while
    // a child page is open leaves it shown.
    if (window != nullptr && window->GetChildList().IsEmpty() == 0) return;
    m_Shown = 0;
    RedrawThroughPanel(m_Rect);
}

void QMCTrekClue::OnWatchEnd(QMCWatch* watch, std::intptr_t) {
    if (watch == m_CloseWatch) {
        // Every page close is checked. The clue goes back to closed once its popup page can no
        // longer be found, and it is redrawn either way.
        if (m_Opened != 0 && QMCFramePages::FindPageById(m_PopupPage) == nullptr) m_Opened = 0;
        RedrawThroughPanel(m_Rect);
    } else if (watch == m_PicsEndWatch) {
        // The end of an animation always shows the clue again, whatever pages are open.
        m_Shown = 1;
        RedrawThroughPanel(m_Rect);
    }
}

void RegisterTrekObjects() {
    // Each factory returns null instead of throwing when allocation fails.
    RegisterDisplayObjectClass(KwObj::TrekClue, []() -> QMCDisplayObject* { return new (std::nothrow) QMCTrekClue(); });
    RegisterDisplayObjectClass(KwObj::TrekAnswer,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCTrekAnswer(); });
}
