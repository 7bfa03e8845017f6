#include "title/screens/QMCPlaces.h"

#include <cstdio>
#include <memory>
#include <new>

#include "app/QMCMainFrame.h"
#include "app/QMCWatch.h"
#include "core/QMCArchive.h"
#include "graphics/QMCDibImages.h"
#include "platform/debug.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPageWindow.h"
#include "title/screens/QMCNavSoundAction.h"

using plat::debug::Channel;

namespace {

std::uint32_t FrontPageId() {
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    return front != nullptr ? front->GetPageId() : 0;
}

bool IsNone(const QMCTitleState& state, std::int64_t value) { return value == state.GetNoneValue(); }

void ChangeTo(std::uint32_t pageId) {
    QMCChangePageAction change;
    if (change.SetTarget(pageId, 0) == 0 || change.Trigger() == 0) {
        PW_DEBUG(Pages, "places: the change to page %u was not queued", pageId);
    }
}

void OpenOver(std::uint32_t pageId) {
    QMCOpenPageAction open;
    if (open.SetTarget(pageId, 0) == 0 || open.Trigger() == 0) {
        PW_DEBUG(Pages, "places: page %u was not queued to open", pageId);
    }
}

// The two action types a narration plays through; the switch holds them
// back while it leaves the places.
void SetNarrationTypes(bool enabled) {
    for (const QMCActionTypeId* type : {&g_Act_PlayStickerNarration, &g_Act_PlayRandomWave}) {
        if (enabled) {
            EnableActionType(*type);
        } else {
            DisableActionType(*type);
        }
    }
}

}  // namespace

// ---- places page -------------------------------------------------------------------

QMCPlacesPage::QMCPlacesPage() : QMCMovablePage(QMCPanelTypeId(KwPanel::Places), QMCPanelTypeId(KwPanel::Display)) {
    // A child window of the main window, not a pop-up of its own.
    m_WindowStyle = plat::WS_CHILD;
    // Its drag area shows the hand, and a drag the grab.
    SetDragCursors(m_HoverCursorName, m_DragCursorName);
    if (QMCTitleState* state = QMCTitleState::Get()) state->RegisterPlacesWindow(this);
}

QMCPlacesPage::~QMCPlacesPage() {
    if (QMCTitleState* state = QMCTitleState::Get()) {
        state->UnregisterPlacesWindow(this);
        state->SetPlacesOpen(0);
    }
}

QMCFlag QMCPlacesPage::BindPage(QMCPage* page) {
    const QMCFlag bound = QMCMovablePage::BindPage(page);
    GrabByTemplateRect();
    return bound;
}

QMCFlag QMCPlacesPage::OnMouseMove(QMCPoint point) {
    const QMCFlag handled = QMCMovablePage::OnMouseMove(point);
    // Fault mended: the drag's message loop may have run the closing of
    // this page (a wait's end and the ClosePage queued after it), and the
    // hover cursor was then looked up on the freed page.
    if (QMCFramePages::IsValidPage(this) == 0) return handled;
    if (IsDragging() == 0 && IsInGrabArea(point) != 0) QMCFramePages::SetCursorByName(m_HoverCursorName.CStr());
    return handled;
}

QMCPoint QMCPlacesPage::ToMainClient(const plat::POINT& screen) {
    const plat::HWND main = QMCMainFrame::GetMainWindow();
    if (main == nullptr) return QMCPoint(screen.x, screen.y);
    plat::POINT origin{0, 0};
    plat::ClientToScreen(main, &origin);
    return QMCPoint(screen.x - origin.x, screen.y - origin.y - QMCFramePages::GetCaptionHeight());
}

void QMCPlacesPage::GetPlacement(const QMCSize& size, plat::RECT& rect) {
    QMCMovablePage::GetPlacement(size, rect);
    const bool placed = rect.left != 0 || rect.top != 0 || rect.right != 0 || rect.bottom != 0;
    if (!placed) return;
    // The base places the window on the screen; a child window is placed
    // in the main window's client area.
    const QMCPoint topLeft = ToMainClient(plat::POINT{rect.left, rect.top});
    const QMCPoint bottomRight = ToMainClient(plat::POINT{rect.right, rect.bottom});
    rect = plat::RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    if (m_PlacesCreating == 0) StoreDragOffset();
}

void QMCPlacesPage::ToWindowCoordinates(plat::POINT& at) {
    // Positions are kept less the first page's caption height; the child
    // window itself is placed in the main window's client area.
    at.y += QMCFramePages::GetCaptionHeight();
}

void QMCPlacesPage::StoreDragOffset() {
    if (m_Hwnd == nullptr) return;
    plat::POINT origin{0, 0};
    plat::ClientToScreen(m_Hwnd, &origin);
    m_DragOffset = ToMainClient(origin);
}

void QMCPlacesPage::GetCursorClientPoint(QMCPoint& point) {
    QMCMovablePage::GetCursorClientPoint(point);
    plat::POINT screen{point.x, point.y};
    if (m_Hwnd != nullptr) plat::ClientToScreen(m_Hwnd, &screen);
    point = ToMainClient(screen);
}

void QMCPlacesPage::GetCursorOrigin(QMCPoint& origin) {
    // The window moves during a drag: the offset is taken again each time.
    StoreDragOffset();
    origin = m_DragOffset;
}

QMCFlag QMCPlacesPage::Create() {
    m_PlacesCreating = 1;
    // A failed base create may have freed this page (closed while its
    // window zoomed open): nothing of it is touched then.
    if (QMCMovablePage::Create() == 0) return 0;
    QMCTitleState* state = QMCTitleState::Get();
    if (state != nullptr && state->GetPlacesPosition(m_RestorePosition) != 0 && m_Hwnd != nullptr) {
        // The kept position is in the main window's client area, where the
        // child window is placed.
        plat::POINT at{m_RestorePosition.x, m_RestorePosition.y};
        ToWindowCoordinates(at);
        plat::SetWindowPos(m_Hwnd, nullptr, at.x, at.y, 0, 0,
                           plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    }
    m_PlacesCreating = 0;
    // Fault mended, as the switch's own set-up is (QMCPlacesSwitch::Create):
    // opened over a place another way than by the switch (a row of the
    // places page, a navigation command), the places page stood over a
    // switch still showing the place. However the page opened, the switch
    // beneath it shows the list: its picture only, silently. The places mode
    // is the switch's clicks' and the navigation commands' to set.
    if (state != nullptr && state->GetPlacesSwitch() != nullptr) state->GetPlacesSwitch()->SetSide(1, 0);
    return 1;
}

QMCFlag QMCPlacesPage::OnMove(plat::HWND window) {
    const QMCFlag result = QMCMovablePage::OnMove(window);
    if (window != nullptr && window == m_Hwnd && m_PlacesCreating == 0) {
        plat::RECT rect{};
        plat::GetWindowRect(m_Hwnd, &rect);
        m_SavedPosition = ToMainClient(plat::POINT{rect.left, rect.top});
        if (QMCTitleState* state = QMCTitleState::Get()) state->SetPlacesPosition(m_SavedPosition);
    }
    return result;
}

// ---- places panel --------------------------------------------------------------------

QMCPlaces::~QMCPlaces() {
    QMCTitleState* state = QMCTitleState::Get();
    if (state == nullptr) return;
    const bool listing = state->GetPlacesPanel() == this;
    state->UnregisterPlacesPanel(this);
    QMCPlacesSwitchLink* placesSwitch = state->GetPlacesSwitch();
    if (placesSwitch == nullptr) return;
    if (state->GetPlacesMode() == 0) {
        placesSwitch->SetSide(0, 0);
    } else if (listing) {
        // Fault mended, with the switch's set-up: the list closed by a click
        // beside it left the switch showing a list that is gone. The places
        // mode stays as it is; only the switch's picture turns back.
        placesSwitch->ListClosed();
    }
}

QMCFlag QMCPlaces::Create() {
    const QMCFlag created = QMCScrollyPanel::Create();
    QMCTitleState* state = QMCTitleState::Get();
    // The state's places list is this panel's from now on.
    if (state != nullptr && created != 0) state->SetPlacesListName(m_Name);
    if (state != nullptr && m_PageWindow != nullptr && m_PageWindow->GetPageType() == g_Page_PLACES_PAGE) {
        state->RegisterPlacesPanel(this);
    }
    return created;
}

QMCFlag QMCPlaces::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    if (QMCScrollyPanel::ReadDefinition(archive, page) == 0) return 0;
    std::int32_t length = 0;
    archive.ReadInt32(length);
    if (!archive || length < 0 || static_cast<std::uint32_t>(length) > archive.Remaining()) {
        return plat::debug::Fail(Channel::PageData, "places panel %d: object block of %d bytes past the data", m_Id,
                                 length);
    }
    const std::int32_t start = archive.Tell();
    QMCTitleState* state = QMCTitleState::Get();
    // The single-places state is read as "the title's place table holds one
    // place", not as "places mode 1": the places page opens in mode 1, so
    // that reading would show every list empty.
    if (state != nullptr && state->IsSinglePlace() != 0) {
        // One place: nothing to list; the block is passed over whole.
        archive.Seek(start + length);
    } else {
        std::int32_t count = 0;
        archive.ReadInt32(count);
        if (!archive || count < 0 || static_cast<std::uint32_t>(count) > archive.Remaining() / 2) {
            return plat::debug::Fail(Channel::PageData, "places panel %d: %d objects past the data", m_Id, count);
        }
        for (std::int32_t i = 0; i < count; ++i) {
            std::int16_t type = 0;
            archive.ReadObjectTypeId(type);
            if (!archive) return plat::debug::Fail(Channel::PageData, "places panel %d: object %d cut short", m_Id, i);
            std::unique_ptr<QMCDisplayObject> object(CreateDisplayObjectById(QMCObjectTypeId(type)));
            if (object == nullptr || object->ReadDefinition(archive, this, QMCObjectTypeId(type)) == 0) {
                return plat::debug::Fail(Channel::PageData, "places panel %d: object %d (type %d) not read", m_Id, i,
                                         type);
            }
            AddObject(object.release());
        }
        if (archive.Tell() != start + length) {
            return plat::debug::Fail(Channel::PageData, "places panel %d: objects took %d bytes of a block of %d", m_Id,
                                     archive.Tell() - start, length);
        }
    }
    archive.ReadString(m_Name);
    if (!archive) return plat::debug::Fail(Channel::PageData, "places panel %d: list name cut short", m_Id);
    if (state != nullptr) state->SetPlacesListName(m_Name);
    return 1;
}

QMCFlag QMCPlaces::OnClick(QMCPoint& point) {
    QMCPageWindow* top = QMCFramePages::GetLastPage();
    if (top != nullptr && top != m_PageWindow && m_CaptureObject != nullptr) {
        m_CaptureObject = nullptr;
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ReleaseCaptureObject();
        QMCClosePageAction close;
        if (close.SetTarget(top->GetPageId()) == 0) return 1;
        if (top->HasChild(m_PageWindow) != 0) {
            // Closing that page takes this panel with it: the close waits
            // until the click is over.
            close.Trigger();
        } else {
            close.Execute();
        }
        return 1;
    }
    return QMCScrollyPanel::OnClick(point);
}

// ---- places switch --------------------------------------------------------------------

QMCPlacesSwitch::QMCPlacesSwitch() {
    if (QMCTitleState* state = QMCTitleState::Get()) state->RegisterPlacesSwitch(this);
    const std::int16_t category = 0;
    m_Watches[0] = AddEventStartWatch(g_Evt_on_open.GetValue(), category, 0);
    m_Watches[1] = AddEventEndWatch(g_Evt_on_finish.GetValue(), category, 0);
    m_Watches[2] = AddActionEndWatch(g_Act_PLAYWAVE.GetValue(), category, 0);
    m_Watches[3] = AddActionEndWatch(g_Act_PlayNavSound.GetValue(), category, 0);
    m_Watches[4] = AddActionEndWatch(g_Act_PlayStickerNarration.GetValue(), category, 0);
    m_Watches[5] = AddActionStartWatch(g_Act_PlayStickerNarration.GetValue(), category, 0);
}

QMCPlacesSwitch::~QMCPlacesSwitch() {
    for (QMCDibSection& picture : m_Pictures) picture.Delete();
    if (QMCTitleState* state = QMCTitleState::Get()) state->UnregisterPlacesSwitch(this);
    for (QMCWatch* watch : m_Watches) {
        if (watch != nullptr) RemoveWatch(watch);
    }
    // Nothing held back outlives the switch, nor the busy cursor it started.
    EnableNarration();
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (m_BusyHeld && frame != nullptr && frame->IsBusy() != 0) frame->SetBusyCount(0);
}

void QMCPlacesSwitch::EnableNarration() {
    if (!m_NarrationDisabled) return;
    m_NarrationDisabled = false;
    SetNarrationTypes(true);
}

void QMCPlacesSwitch::OnWatchStart(QMCWatch* watch, std::intptr_t) {
    if (watch == m_Watches[5] && m_WatchMode == 2 && !m_NarrationDisabled) {
        m_NarrationDisabled = true;
        SetNarrationTypes(false);
    }
}

void QMCPlacesSwitch::OnWatchEnd(QMCWatch* watch, std::intptr_t) {
    if (watch == m_Watches[1] && m_WatchMode == 1) {
        m_WatchMode = 0;
        EnableNarration();
        SetSide(0, 0);
        return;
    }
    // A sound or narration that ended ends the busy cursor the switch started.
    const bool soundEnd = watch == m_Watches[2] || watch == m_Watches[3] || watch == m_Watches[4];
    if (!soundEnd || !m_BusyHeld) return;
    m_BusyHeld = false;
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame != nullptr && frame->IsBusy() != 0) frame->SetBusyCount(0);
}

void QMCPlacesSwitch::BeginSoundBusy(QMCTitleState* state) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame == nullptr) return;
    frame->BeginBusy();
    if (state != nullptr) {
        const QMCOptionTable& narration = state->GetOptionTable(QMCTitleState::kNarration);
        QMCPageList& open = QMCFramePages::GetPageList();
        for (QMCPageWindow* page = open.GetHead(); page != nullptr; page = open.GetNext(page)) {
            QMCString sound;
            narration.LookupString(sound, page->GetPageId());
            if (sound.IsEmpty() == 0) frame->BeginBusy();
        }
    }
    m_BusyHeld = true;
}

QMCFlag QMCPlacesSwitch::PictureName(const QMCBaseString& base, std::int32_t position, QMCString& name) {
    name = QMCString();
    if (base.GetLength() > kMaxBaseName || position < 0 || position >= kPositionCount) return 0;
    char buffer[kMaxBaseName + 16] = {};
    std::snprintf(buffer, sizeof buffer, "%s%d", base.GetData(), static_cast<int>(position));
    name = QMCString(buffer);
    return 1;
}

QMCFlag QMCPlacesSwitch::SetSource(const QMCString& name, std::int32_t) {
    if (name.GetLength() > kMaxBaseName) {
        return plat::debug::Fail(Channel::Pages, "places switch %d: picture name of %d characters", GetId(),
                                 name.GetLength());
    }
    m_BaseName = name;
    return 1;
}

QMCFlag QMCPlacesSwitch::HasPicture(std::int32_t position) const {
    return position >= 0 && position < kPositionCount && !m_Pictures[static_cast<std::size_t>(position)].IsNull() ? 1
                                                                                                                  : 0;
}

QMCFlag QMCPlacesSwitch::Create() {
    for (std::int32_t i = 0; i < kPositionCount; ++i) {
        QMCDibSection& picture = m_Pictures[static_cast<std::size_t>(i)];
        picture.Delete();
        QMCString name;
        // The pictures are the program's bitmap resources; one that is not
        // there leaves its position undrawn, without a word to the user.
        if (PictureName(m_BaseName, i, name) != 0) picture = LoadBitmapResourceByName(name.CStr(), 1);
        if (picture.IsNull()) PW_DEBUG(Pages, "places switch %d: no picture %s", GetId(), name.CStr());
    }
    if (QMCTitleState* state = QMCTitleState::Get()) {
        m_Position = ShownPosition(*state, state->GetPlacesWindow() != nullptr);
    }
    return QMCHotspot::Create();
}

// Fault mended: a switch made with the position the last place left showed
// a side its page does not show when the place was reached another way than
// by the switch (the index, the flag list, a row of the places page): the
// place's own side with the switch at the facts, say. The switch shows the
// side its page shows, whatever the places mode. A
// place's second page is the facts (position 4); its own page the place
// (position 0), or the list while the places page stands over it (position
// 2). Only the picture follows the page: the places mode is left to the
// switch's clicks and the navigation commands.
std::int32_t QMCPlacesSwitch::ShownPosition(const QMCTitleState& state, bool listShown) const {
    const QMCPage* page = m_Panel != nullptr ? m_Panel->GetPageObject() : nullptr;
    if (page != nullptr && state.GetPlaceTable().FindBySecondPage(page->GetPageId()) != nullptr) return 4;
    return listShown ? 2 : 0;
}

void QMCPlacesSwitch::ListClosed() {
    const QMCTitleState* state = QMCTitleState::Get();
    if (m_Position != 2 || state == nullptr) return;
    m_Position = ShownPosition(*state, false);
    Redraw();
}

QMCFlag QMCPlacesSwitch::OnOpen() {
    for (const QMCDibSection& picture : m_Pictures) {
        if (picture.IsNull()) continue;
        const QMCSize size = GetBitmapSize(picture);
        m_Rect.right = static_cast<std::int16_t>(m_Rect.left + size.width);
        m_Rect.bottom = static_cast<std::int16_t>(m_Rect.top + size.height);
        break;
    }
    return QMCHotspot::OnOpen();
}

QMCFlag QMCPlacesSwitch::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (m_Visible == 0 || HasPicture(m_Position) == 0) return 1;
    return DrawDibSection(canvas, clip, m_Pictures[static_cast<std::size_t>(m_Position)], IsTransparent());
}

void QMCPlacesSwitch::Redraw() { RedrawThroughPanel(m_Rect, 1); }

void QMCPlacesSwitch::PlayMoveSound(const char* name) {
    // A throw-away navigation sound: set up, triggered (a copy is queued)
    // and gone.
    QMCPlayNavSoundAction sound;
    if (sound.SetupWave(QMCString(name), -1, -1, 1, 1, 0, this) == 0 || sound.Trigger() == 0) {
        PW_DEBUG(Media, "places switch %d: sound %s not started", GetId(), name);
    }
}

void QMCPlacesSwitch::SetSide(std::int32_t side, QMCFlag sound) {
    std::int32_t position = 0;
    switch (side) {
        case 1: position = 2; break;
        case 2:
            position = 4;
            m_WatchMode = 0;
            break;
        default: position = 0; break;
    }
    if (position == m_Position) return;
    m_Position = position;
    Redraw();
    if (sound != 0) PlayMoveSound(position == 0 ? kBackSound : kToSideSound);
}

std::int32_t QMCPlacesSwitch::FrontPlace(QMCTitleState& state, std::uint32_t& front) const {
    front = FrontPageId();
    if (state.GetPlaceTable().FindPlace(static_cast<std::int32_t>(front)) != nullptr) {
        return static_cast<std::int32_t>(front);
    }
    return state.FindPlaceByPage(front);
}

QMCFlag QMCPlacesSwitch::OnClick(const QMCPoint& point, std::int32_t flags) {
    if (GetPageCloseIfClicked() == 0) return 1;
    (void)point;
    (void)flags;
    StopAllMedia(0);
    if (m_WatchMode == 2) m_WatchMode = 0;
    switch (m_Position) {
        case 0: m_Position = 2; break;
        case 2: m_Position = 4; break;
        case 4:
            m_Position = 0;
            m_WatchMode = 1;
            if (!m_NarrationDisabled) {
                m_NarrationDisabled = true;
                SetNarrationTypes(false);
            }
            break;
        default: m_Position = 0; break;
    }
    QMCTitleState* state = QMCTitleState::Get();
    switch (m_Position) {
        case 0:
            PlayMoveSound(kBackSound);
            Redraw();
            if (state != nullptr) LeavePlaces(*state);
            break;
        case 2:
            if (IsActionTypeSuppressed(g_Act_PlayNavSound) == 0) {
                BeginSoundBusy(state);
                PlayMoveSound(kToSideSound);
            }
            Redraw();
            if (m_Panel != nullptr && m_Panel->GetPage() != nullptr) m_Panel->GetPage()->CloseChildPages(1);
            if (state != nullptr) EnterFirstSide(*state);
            break;
        default:
            PlayMoveSound(kToSideSound);
            Redraw();
            if (state != nullptr) EnterSecondSide(*state);
            break;
    }
    return 1;
}

void QMCPlacesSwitch::LeavePlaces(QMCTitleState& state) {
    state.SetPlacesMode(0);
    std::uint32_t front = 0;
    const std::int32_t place = FrontPlace(state, front);
    if (IsNone(state, place)) {
        PW_DEBUG(Pages, "places switch %d: page %u is no place's", GetId(), front);
        return;
    }
    const auto target = static_cast<std::uint32_t>(place);
    if (target != front) {
        ChangeTo(target);
    } else if (QMCPageWindow* window = state.GetPlacesWindow()) {
        // Already at the place: the places page over it closes.
        QMCClosePageAction close;
        if (close.SetTarget(window->GetPageId()) != 0) close.Trigger();
    }
}

void QMCPlacesSwitch::EnterFirstSide(QMCTitleState& state) {
    const std::uint32_t front = FrontPageId();
    std::uint32_t place = 0;
    const std::uint32_t page = state.FindPlacePageOf(front, place);
    // Not a place's own page: to the place first, then its places page.
    if (!IsNone(state, static_cast<std::int32_t>(place))) ChangeTo(place);
    if (IsNone(state, static_cast<std::int32_t>(page))) {
        PW_DEBUG(Pages, "places switch %d: page %u has no place page", GetId(), front);
        return;
    }
    state.SetPlacesMode(1);
    OpenOver(page);
}

void QMCPlacesSwitch::EnterSecondSide(QMCTitleState& state) {
    std::uint32_t front = 0;
    const std::int32_t place = FrontPlace(state, front);
    const QMCPlaceEntry* entry = IsNone(state, place) ? nullptr : state.GetPlaceTable().FindPlace(place);
    if (entry == nullptr) {
        PW_DEBUG(Pages, "places switch %d: page %u is no place's", GetId(), front);
        return;
    }
    state.SetPlacesMode(2);
    // Fault mended: the place page the places-open flag chooses is, while
    // the flag is clear, the first page, the one position 2 already shows
    // over the place; changing to it changes nothing, and the switch would
    // stand on the second side with the first side shown. The second side
    // is the place's second page.
    ChangeTo(entry->secondPage);
}

// ---- registration ---------------------------------------------------------------------

void RegisterPlacesScreens() {
    RegisterPageClass(KwPage::PLACES_PAGE, []() -> QMCPageWindow* { return new (std::nothrow) QMCPlacesPage(); });
    RegisterPanelClass(KwPanel::Places, []() -> QMCPanel* { return new (std::nothrow) QMCPlaces(); });
    RegisterDisplayObjectClass(KwObj::PlacesSwitch,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCPlacesSwitch(); });
}
