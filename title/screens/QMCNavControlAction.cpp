/*
 * Runs the title's navigation commands. Each action carries a command number, a string parameter,
 * a user-count limit and three page ids. Trigger runs stop-all-media at once and queues a heap
 * copy of every other command, which Execute later sends to a helper. The helpers read and write
 * the title state's places mode, switch-side flag and places-open flag, and move between pages
 * with open, change and close page actions built on the stack. Several helpers chain a follow-up
 * command through QueueCommand, so that command runs from the queue rather than inside the current
 * one.
 */
#include "title/screens/QMCNavControlAction.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "core/QMCLanguage.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "stage/QMCCollage.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "stage/QMCTransition.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserData.h"
#include "title/screens/QMCLoginPanel.h"
#include "title/screens/QMCPostcards.h"
#include "title/screens/QMCNavSoundAction.h"
#include "title/screens/QMCTitlePage.h"

namespace {

// The city buttons' pictures and the places ping's sound. Named apart from
// the commands (kCityUp, kPlacesPing), which hide same-named constants here
// inside the class's functions.
constexpr const char* kCityUpSource = "@cityup";
constexpr const char* kCityDownSource = "@citydown";
constexpr const char* kPlacesPingSound = "@nsping1s";
constexpr const char* kPlacesNarration = "nav\\nsplac1w";
// This is the title's none value seen as a page id, which is what the page lookups here give for
// no page.
constexpr std::uint32_t kNoPage = static_cast<std::uint32_t>(kTitleNoneValue);

// The values the title state hands to the navigation bar: 9 and 10 the
// certificate's name and date edit boxes, 11 the city button of a place.
constexpr std::int32_t kCertificateNameValue = 9;
constexpr std::int32_t kCertificateDateValue = 10;
constexpr std::int32_t kCityButtonValue = 11;

// Both Open and ChangeTo trigger their action only when the target is accepted, so a refused page
// id does nothing.
void Open(std::uint32_t page) {
    QMCOpenPageAction open;
    if (open.SetTarget(page, 0, 0) != 0) open.Trigger();
}

void ChangeTo(std::uint32_t page) {
    QMCChangePageAction change;
    if (change.SetTargetByEffect(page, 0, 0) != 0) change.Trigger();
}

// A navigation sound: the sounds toggle silences its class.
void NavSound(const QMCString& name) {
    QMCPlayNavSoundAction sound;
    // The sound has no owner. A failed setup logs and plays nothing.
    if (sound.SetupWave(name, -1, -1, 1, 1, 0, nullptr) == 0) {
        PW_DEBUG(Media, "navigation sound %s: no player", name.CStr());
        return;
    }
    sound.Trigger();
}

QMCMainFrame* Frame() { return QMCMainFrame::Get(); }

std::uint32_t FrontPageId() {
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    return front != nullptr ? front->GetPageId() : kNoPage;
}

// The front page's links record; null (after a line) when it has none.
const QMCPageLinks* FrontLinks(std::int32_t command) {
    // The links record belongs to the front page, not to the page that holds the action.
    const QMCPageLinks* links = QMCTitlePage::LinksOf(QMCFramePages::GetFirstPage());
    if (links == nullptr) PW_DEBUG(Pages, "navigation command %d: the front page has no page links", command);
    return links;
}

QMCUserRecord* CurrentUser(const QMCTitleState& state, std::int32_t command) {
    QMCUserRecord* user = state.GetCurrentUser();
    if (user == nullptr) PW_DEBUG(UserData, "navigation command %d: no user session", command);
    return user;
}

// The catalogue entry of the current user's postcard; null when the index
// is unset or past the catalogue.
const QMCPostcardEntry* CurrentPostcardEntry(const QMCTitleState& state, std::int32_t command) {
    const QMCUserRecord* user = CurrentUser(state, command);
    if (user == nullptr) return nullptr;
    const std::int32_t index = user->GetCurrentPostcard();
    const QMCPostcardEntry* entry = state.GetPostcardCatalogue().GetEntry(index);
    if (entry == nullptr)
        PW_DEBUG(UserData, "navigation command %d: postcard index %d not in the catalogue of %d", command,
                 static_cast<int>(index), static_cast<int>(state.GetPostcardCatalogue().GetEntryCount()));
    return entry;
}

// The transition keyword the name is (an exact keyword such as "@nswhsh1s",
// or one found without its '@'); the first keyword when none matches.
const char* TransitionSoundOf(const QMCString& name) {
    // First an exact keyword, compared case-insensitively; then FindTransition. An unknown name
    // falls back to keyword 0, so some page-turn sound always plays.
    for (std::int32_t i = 0; i < kTransitionKeywordCount; ++i) {
        if (strcasecmp(TransitionKeywordAt(i), name.CStr()) == 0) return TransitionKeywordAt(i);
    }
    const std::int32_t found = FindTransition(name);
    return TransitionKeywordAt(found >= 0 ? found : 0);
}

QMCString MonthName(std::int32_t month) {
    QMCOwnedString name;
    // The month is 0-based from tm_mon and is added to the string base, so month 2 loads
    // kMonthNameString + 2. A missing string gives an empty name, so the date reads without its
    // month.
    if (name.LoadString(QMCNavControlAction::kMonthNameString + static_cast<std::uint32_t>(month)) == 0) {
        PW_DEBUG(App, "month name %d missing from the string table", static_cast<int>(month));
        return QMCString();
    }
    return QMCString(name.CStr());
}

// The edit boxes of the certificate may sit on any panel of the page.
QMCDisplayObject* FindOnPage(QMCPageWindow* window, std::int32_t id) {
    QMCPage* page = window != nullptr ? window->GetPage() : nullptr;
    if (page == nullptr) return nullptr;
    // Panels are searched in list order, and the first match wins when two panels share an id.
    for (QMCPanel* panel = page->GetPanels().GetHead(); panel != nullptr; panel = page->GetPanels().GetNext(panel)) {
        if (QMCDisplayObject* object = panel->FindObjectById(id)) return object;
    }
    return nullptr;
}

}  // namespace

QMCNavControlAction::QMCNavControlAction() { SetTypeId(g_Act_navcontrol); }

QMCFlag QMCNavControlAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    // Read in stored order: command (32-bit), table string, limit, then pages A, B and C. The
    // stream's state is checked once at the end.
    archive.ReadInt32(m_Command);
    ReadTableString(archive, m_Parameter);
    archive.ReadUInt32(m_Limit);
    archive.ReadUInt32(m_PageA);
    archive.ReadUInt32(m_PageB);
    archive.ReadUInt32(m_PageC);
    if (!archive) return plat::debug::Fail(plat::debug::Channel::Script, "navcontrol: parameters cut short");
    return 1;
}

QMCFlag QMCNavControlAction::SetParameters(std::int32_t command, const QMCString& parameter, std::uint32_t limit,
                                           std::uint32_t pageA, std::uint32_t pageB, std::uint32_t pageC) {
    m_Command = command;
    m_Parameter = parameter;
    m_Limit = limit;
    m_PageA = pageA;
    m_PageB = pageB;
    m_PageC = pageC;
    return 1;
}

QMCFlag QMCNavControlAction::SetCommand(std::int32_t command, QMCEventTarget* owner) {
    m_Command = command;
    SetOwner(owner);
    return 1;
}

void QMCNavControlAction::CopyFrom(const QMCNavControlAction& source) {
    // The self-copy guard keeps SetParameters from assigning members onto themselves after the
    // base copy.
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    SetParameters(source.m_Command, source.m_Parameter, source.m_Limit, source.m_PageA, source.m_PageB,
                  source.m_PageC);
}

QMCFlag QMCNavControlAction::Trigger() {
    // Stop-all-media runs inside Trigger. Every other command is queued as a heap copy because the
    // triggering action may be a stack object that is gone by the time the queue runs, as
    // QueueCommand's is.
    if (m_Command == kStopAllMedia) {
        Execute();
        return 1;
    }
    auto copy = std::unique_ptr<QMCNavControlAction>(new (std::nothrow) QMCNavControlAction());
    if (copy == nullptr) return plat::debug::Fail(plat::debug::Channel::Script, "navcontrol %d: no room to queue it", static_cast<int>(m_Command));
    copy->CopyFrom(*this);
    // The copy leaves the unique_ptr so that it outlives this call.
    return QueueActionCopy(copy.release(), *this);
}

void QMCNavControlAction::QueueCommand(std::int32_t command) {
    QMCNavControlAction next;
    // The follow-up carries no parameter and no pages, keeps this action's owner, and goes through
    // Trigger, so it is queued rather than run inside the current command.
    next.SetParameters(command, QMCString(), 0, kNoPage, kNoPage, kNoPage);
    next.SetOwner(GetOwner());
    next.Trigger();
}

QMCPanel* QMCNavControlAction::OwnerPanel() const {
    QMCEventTarget* owner = GetOwner();
    return owner != nullptr ? dynamic_cast<QMCPanel*>(owner->GetPanel()) : nullptr;
}

QMCPageWindow* QMCNavControlAction::OwnerPageWindow() const {
    // An owner on a panel gives that panel's page. Otherwise a page owner is matched by pointer
    // against the open page windows.
    if (QMCPanel* panel = OwnerPanel()) return panel->GetPage();
    // An action of a page's own handlers: the window showing that page.
    auto* page = dynamic_cast<QMCPage*>(GetOwner());
    if (page == nullptr) return nullptr;
    QMCPageList& open = QMCFramePages::GetPageList();
    for (QMCPageWindow* w = open.GetHead(); w != nullptr; w = open.GetNext(w)) {
        if (w->GetPage() == page) return w;
    }
    return nullptr;
}

QMCFlag QMCNavControlAction::Execute() {
    QMCTitleState* state = QMCTitleState::Get();
    // The two commands that need no title state still run when there is none.
    if (state == nullptr && m_Command != kStopAllMedia && m_Command != kDateText) {
        PW_DEBUG(Script, "navigation command %d: no title state", static_cast<int>(m_Command));
        return 1;
    }
    PW_DEBUG(Script, "navigation command %d", static_cast<int>(m_Command));
    switch (m_Command) {
        case kPlaces: Places(*state); break;
        case kWorldMap:
            state->ClearWorldMapReturn();
            state->GoTo(state->GetWorldMapPage());
            break;
        case kPostcardPage: PostcardPage(*state); break;
        case kRearPostcard:
            if (auto* rear = dynamic_cast<QMCRearPostcardPanel*>(OwnerPanel())) {
                rear->SendPostcard();
            } else {
                PW_DEBUG(Script, "navigation command 4: the owner's panel is no rear postcard panel");
            }
            break;
        case kNewUser:
        case kLogIn: LoginCommand(); break;
        case kToggleSide: ToggleSide(*state); break;
        case kOpenPlaceSide: OpenPlaceSide(*state); break;
        case kCloseChildPages:
            if (QMCPageWindow* front = QMCFramePages::GetFirstPage()) front->CloseChildPages(1);
            break;
        case kEnableAmbience:
            EnableActionType(g_Act_PlayRandomWave);
            EnableActionType(g_Act_PlayRandomOffsetPics);
            break;
        case kPlaceFirstPage: PlaceFirstPage(*state); break;
        case kOpenPlacePage: OpenPlacePage(*state); break;
        case kChangeToPlacePage: ChangeToPlacePage(*state); break;
        case kGoBack:
            // The state's navigation refresh: back one page of the history.
            state->GoBack();
            break;
        case kPlacesPing: PlacesPing(*state); break;
        case kEndBusy:
            if (QMCMainFrame* frame = Frame()) frame->SetBusyCount(0);
            break;
        case kOpenByUserCount: OpenByUserCount(*state, false); break;
        case kOpenByUserCountOrOne: OpenByUserCount(*state, true); break;
        case kCloseLastPage:
            if (QMCPageWindow* last = QMCFramePages::GetLastPage()) {
                QMCClosePageAction close;
                if (close.SetTarget(last->GetPageId()) != 0) close.Trigger();
            }
            break;
        case kNavigateToPostcard: NavigateToPostcard(*state); break;
        case kDeleteListedUser: DeleteListedUser(); break;
        case kFillCertificate: FillCertificate(*state); break;
        // The text is made and dropped here; FillCertificate makes its own.
        case kDateText: (void)DateText(plat::time(nullptr), GetLanguageId()); break;
        case kCityUp: City(*state, false); break;
        case kCityDown: City(*state, true); break;
        case kRememberToggles: state->GetOptionState().RememberToggles(); break;
        case kStopAllMedia: StopAllMedia(0); break;
        case kTrend: Trend(*state); break;
        case kSaveAndReloadUser: SaveAndReloadUser(*state); break;
        default: PW_DEBUG(Script, "navigation command %d: no such command", static_cast<int>(m_Command)); break;
    }
    return 1;
}

void QMCNavControlAction::Places(QMCTitleState& state) {
    // Modes cycle 0 → 1 → 2 → 1. From 0, the front page is recorded and its first link opened on
    // top. From 1, the page changes to the second or first link by the places-open flag. From 2,
    // it changes back to the recorded places page and queues OpenPlaceSide, which sets mode 1
    // again.
    const std::int32_t mode = state.GetPlacesMode();
    if (mode == 2) {
        ChangeTo(state.GetPlacesPage());
        QueueCommand(kOpenPlaceSide);
        return;
    }
    // Any other mode leaves everything as it is.
    if (mode != 0 && mode != 1) return;
    // A page without links has no place to show: nothing changes.
    const QMCPageLinks* links = FrontLinks(m_Command);
    if (links == nullptr) return;
    if (mode == 0) {
        state.SetPlacesMode(1);
        state.SetPlacesPage(FrontPageId());
        state.SetSwitchSide(0);
        Open(links->first);
    } else {
        state.SetPlacesMode(2);
        state.SetSwitchSide(1);
        ChangeTo(state.GetPlacesOpen() != 0 ? links->second : links->first);
    }
}

void QMCNavControlAction::PostcardPage(QMCTitleState& state) {
    // No postcard page: no page turns, and no page-turn sound.
    const QMCPostcardEntry* entry = CurrentPostcardEntry(state, m_Command);
    if (entry == nullptr) return;
    // The sound is triggered before the page change.
    NavSound(QMCString(TransitionSoundOf(m_Parameter)));
    ChangeTo(entry->pageId);
}

void QMCNavControlAction::ToggleSide(QMCTitleState& state) {
    const QMCPageLinks* links = FrontLinks(m_Command);
    QMCPageWindow* holder = OwnerPageWindow();
    if (links == nullptr) return;
    // The page holding the action decides. On the first linked page, the places are marked open
    // and the second link shown; anywhere else, including with no holder, they are marked closed
    // and the first shown.
    if (holder != nullptr && holder->GetPageId() == links->first) {
        state.SetPlacesOpen(1);
        ChangeTo(links->second);
    } else {
        state.SetPlacesOpen(0);
        ChangeTo(links->first);
    }
}

void QMCNavControlAction::OpenPlaceSide(QMCTitleState& state) {
    const QMCPageLinks* links = FrontLinks(m_Command);
    if (links == nullptr) return;
    state.SetPlacesMode(1);
    state.SetSwitchSide(0);
    // The page opened matches the side last chosen by ToggleSide or City.
    Open(state.GetPlacesOpen() != 0 ? links->second : links->first);
}

void QMCNavControlAction::PlaceFirstPage(QMCTitleState& state) {
    const QMCPlaceEntry* place = state.GetPlaceTable().FindByPage(FrontPageId());
    if (place == nullptr) {
        PW_DEBUG(Pages, "navigation command 20: page %u is no place's", FrontPageId());
        return;
    }
    state.SetPlacesMode(0);
    ChangeTo(place->firstPage);
}

void QMCNavControlAction::OpenPlacePage(QMCTitleState& state) {
    // A page that is no place's own goes to its place first, as the places
    // switch does.
    std::uint32_t place = kNoPage;
    // The lookup returns the place's own page and, when the front page belongs to a place without
    // being its own page, fills in that place. When both are none, nothing happens.
    const std::uint32_t page = state.FindPlacePageOf(FrontPageId(), place);
    if (page == kNoPage && place == kNoPage) {
        PW_DEBUG(Pages, "navigation command 21: page %u is no place's", FrontPageId());
        return;
    }
    // The change to the place comes before the open, so the page opens over the place.
    if (place != kNoPage) ChangeTo(place);
    state.SetPlacesMode(1);
    state.SetSwitchSide(0);
    if (page != kNoPage) Open(page);
}

void QMCNavControlAction::ChangeToPlacePage(QMCTitleState& state) {
    // The front page id is passed signed to this lookup.
    const std::uint32_t page = state.GetPlacePage(static_cast<std::int32_t>(FrontPageId()));
    if (page == kNoPage) return;
    state.SetPlacesMode(2);
    state.SetSwitchSide(1);
    ChangeTo(page);
}

void QMCNavControlAction::PlacesPing(QMCTitleState& state) {
    // The ping sounds only in places mode 1.
    if (state.GetPlacesMode() != 1) return;
    QMCMainFrame* frame = Frame();
    // Busy is set only when navigation sounds are not suppressed, and again for narration. The
    // queued EndBusy sets the busy count to 0, so both end together.
    if (IsActionTypeSuppressed(g_Act_PlayNavSound) == 0 && frame != nullptr) frame->SetBusy();
    NavSound(QMCString(kPlacesPingSound));
    if (state.IsNarrationOn() != 0) {
        if (frame != nullptr) frame->SetBusy();
        QMCPlayWaveAction narration;
        if (narration.SetupWave(QMCString(kPlacesNarration), -1, -1, 1, 1, 0, nullptr) != 0) narration.Trigger();
    }
    QueueCommand(kEndBusy);
}

void QMCNavControlAction::OpenByUserCount(QMCTitleState& state, bool oneUserPage) {
    const std::int32_t users = state.GetUserSession().GetUsersTable().GetRecordCount();
    // With limit 3: 2 users give page A, 3 or more give page B, and a negative count gives page B.
    // With oneUserPage, exactly 1 user gives page C instead.
    std::uint32_t page = users >= 0 && static_cast<std::uint32_t>(users) < m_Limit ? m_PageA : m_PageB;
    if (oneUserPage && users == 1) page = m_PageC;
    PW_DEBUG(Pages, "navigation command %d: %d users (limit %u): page %u", static_cast<int>(m_Command),
             static_cast<int>(users), m_Limit, page);
    Open(page);
}

void QMCNavControlAction::NavigateToPostcard(QMCTitleState& state) {
    QMCPanel* panel = OwnerPanel();
    if (panel == nullptr) return;
    QMCMainFrame* frame = Frame();
    if (frame != nullptr) frame->SetBusy();
    const QMCPostcardEntry* entry = CurrentPostcardEntry(state, m_Command);
    if (entry == nullptr) {
        // No navigation follows to end the busy state, which would keep the
        // mouse from the title.
        if (frame != nullptr) frame->ClearBusy();
        return;
    }
    state.NavigateTo(entry->pageId, static_cast<std::uint32_t>(entry->value1), entry->flag, entry->name);
}

void QMCNavControlAction::DeleteListedUser() {
    QMCPageWindow* holder = OwnerPageWindow();
    if (holder == nullptr) {
        PW_DEBUG(UserData, "navigation command 34: the action is on no open page");
        return;
    }
    // The user list is the first Collage on the first panel of the parent of the page that holds
    // the action.
    QMCPageWindow* parent = holder->GetParentPage();
    QMCPage* page = parent != nullptr ? parent->GetPage() : nullptr;
    QMCPanel* first = page != nullptr ? page->GetPanels().GetHead() : nullptr;
    QMCCollage* list = nullptr;
    if (first != nullptr) {
        QMCDisplayObjectList& objects = first->GetObjectList();
        for (QMCDisplayObject* o = objects.GetHead(); o != nullptr && list == nullptr; o = objects.GetNext(o)) {
            if (o->GetTypeId() == QMCObjectTypeId(KwObj::Collage)) list = static_cast<QMCCollage*>(o);
        }
    }
    auto* users = list != nullptr ? dynamic_cast<QMCUserData*>(list->GetDataSource()) : nullptr;
    const std::int32_t selected = list != nullptr ? list->GetSelectedIndex() : -1;
    // The selection is checked against the data source's name list before any deletion.
    if (users == nullptr || selected < 0 || selected >= static_cast<std::int32_t>(users->GetNames().size())) {
        // Nothing to delete: the pop-up stays, for its other way out.
        PW_DEBUG(UserData, "navigation command 34: no user list with a selected user under page %u",
                 holder->GetPageId());
        return;
    }
    users->DeleteUser(selected);
    QMCClosePageAction close;
    // The holding page is closed only after a user was deleted.
    if (close.SetTarget(holder->GetPageId()) != 0) close.Trigger();
}

void QMCNavControlAction::FillCertificate(QMCTitleState& state) {
    const QMCUserRecord* user = CurrentUser(state, m_Command);
    // The user's name; the first address line when the name is empty.
    QMCString name;
    // When the user's name is empty, the first address line takes its place. With no user, both
    // stay empty.
    if (user != nullptr) name = QMCString((user->GetName().empty() ? user->GetRow().address1 : user->GetName()).c_str());
    const QMCString date = DateText(plat::time(nullptr), GetLanguageId());
    QMCPageWindow* holder = OwnerPageWindow();
    // With no holder, the edit boxes are looked for on the front page.
    if (holder == nullptr) holder = QMCFramePages::GetFirstPage();
    // The two edit box ids come from the title state's values 9 and 10.
    const std::int32_t ids[2] = {state.GetExtraValue(kCertificateNameValue),
                                 state.GetExtraValue(kCertificateDateValue)};
    const QMCString* texts[2] = {&name, &date};
    for (int i = 0; i < 2; ++i) {
        auto* box = dynamic_cast<QMCEditBox*>(FindOnPage(holder, ids[i]));
        if (box == nullptr) {
            PW_DEBUG(Pages, "navigation command 50: no edit box %d on the page", static_cast<int>(ids[i]));
            continue;
        }
        box->SetText(*texts[i], 1);
        // Each box is filled and then disabled, so the certificate text cannot be edited. A box
        // that is not found is skipped and the other is still filled.
        box->Disable(1);
    }
}

void QMCNavControlAction::City(QMCTitleState& state, bool down) {
    // Up closes an open place's second page, down opens it. Down runs only
    // while the place is closed: run only while it is open, as up is, the
    // city button could never open a place's second page.
    if ((state.GetPlacesOpen() != 0) == down) return;
    QMCMainFrame* frame = Frame();
    if (frame != nullptr) frame->SetBusy();
    // Busy is set before the lookups; the failure path below clears both flags it set.
    state.SetBusyPending();
    const QMCPageLinks* links = FrontLinks(m_Command);
    QMCPanel* panel = OwnerPanel();
    const std::int32_t buttonId = state.GetExtraValue(kCityButtonValue);
    QMCDisplayObject* button = panel != nullptr ? panel->FindObjectById(buttonId) : nullptr;
    if (button == nullptr || links == nullptr) {
        PW_DEBUG(Pages, "navigation command %d: no city button %d or no page links", static_cast<int>(m_Command),
                 static_cast<int>(buttonId));
        // No page change follows to end the busy state, which would keep
        // the mouse from the title.
        state.ClearBusyPending();
        if (frame != nullptr) frame->ClearBusy();
        return;
    }
    const char* const source = down ? kCityDownSource : kCityUpSource;
    // A button that refuses the picture is only logged, and the sound and page change still
    // follow.
    if (button->SetSource(QMCString(source), 1) == 0)
        PW_DEBUG(Pages, "navigation command %d: city button %d does not take %s", static_cast<int>(m_Command),
                 static_cast<int>(buttonId), source);
    else
        PW_DEBUG(Pages, "navigation command %d: city button %d shows %s", static_cast<int>(m_Command),
                 static_cast<int>(buttonId), source);
    NavSound(QMCString(down ? "@nsplac1s" : "@nsplac2s"));
    state.SetPlacesOpen(down ? 1 : 0);
    // The page change follows the flag, so the next City call takes the opposite direction.
    ChangeTo(down ? links->second : links->first);
}

void QMCNavControlAction::Trend(QMCTitleState& state) {
    const QMCUserRecord* user = CurrentUser(state, m_Command);
    // With no user, trek number 0 is used, which gives "trend01".
    const QMCString name = TrendAnimationName(user != nullptr ? user->GetTrekNum() : 0);
    QMCPanel* panel = OwnerPanel();
    // The animation plays on the first display object of the owner's panel.
    QMCDisplayObject* first = panel != nullptr ? panel->GetObjectList().GetHead() : nullptr;
    if (first == nullptr) {
        PW_DEBUG(Media, "navigation command 668: no display object to play %s on", name.CStr());
        return;
    }
    // Played through a media monitor, which steps its frames on the sound
    // device's messages to its end. Played directly, as a movie-PICS action
    // is beside the control strip that steps it, it stood at its first frame
    // with nothing to step it on. It draws opaque, as a movie-PICS action.
    QMCPlayPicsAction animation;
    animation.SetPlayPicsFlag(0);
    // The setup runs with object first as the animation's owner.
    if (animation.Setup(name, -1, -1, 1, 1, 0, first, 0, 0) == 0) {
        PW_DEBUG(Media, "navigation command 668: animation %s not set up", name.CStr());
        return;
    }
    animation.Trigger();
}

QMCString QMCNavControlAction::TrendAnimationName(std::int32_t trekNumber) {
    char name[16];
    // Trek 0 gives "trend01" and trek 4 gives "trend05". Any trek outside 0–4, such as -1 or 7,
    // also gives "trend01".
    std::snprintf(name, sizeof name, "trend%02d", trekNumber >= 0 && trekNumber <= 4 ? static_cast<int>(trekNumber) + 1 : 1);
    return QMCString(name);
}

void QMCNavControlAction::SaveAndReloadUser(QMCTitleState& state) {
    QMCUserRecord* user = CurrentUser(state, m_Command);
    // A record with no user id is neither saved nor reloaded.
    if (user == nullptr || user->GetUserId() == QMCUserRecord::kNoUser) return;
    const std::int32_t id = user->GetUserId();
    user->Save();
    // The record is reloaded under the same id right after saving.
    user->Load(id);
}

void QMCNavControlAction::LoginCommand() {
    auto* login = dynamic_cast<QMCLoginPanel*>(OwnerPanel());
    if (login == nullptr) {
        PW_DEBUG(Script, "navigation command %d: the owner's panel is no log-in panel", static_cast<int>(m_Command));
        return;
    }
    // Either path needs the owner's panel to be the log-in panel; otherwise the command only logs.
    if (m_Command == kNewUser)
        login->NewUser(1);
    else
        login->LogIn();
}

QMCString QMCNavControlAction::DateText(std::time_t now, std::uint16_t languageId) {
    // A negative time is replaced by INT_MAX before conversion.
    if (now < 0) now = INT_MAX;
    std::tm local{};
    // A failed conversion gives an empty text.
    if (localtime_r(&now, &local) == nullptr) return QMCString();
    const int day = local.tm_mday;
    const int month = local.tm_mon;
    // tm_year counts from 1900 and tm_mon from 0, so the second layout prints month + 1.
    const int year = local.tm_year + 1900;
    char text[96];
    // Three layouts: one language gives the day, month name and year; another gives the year,
    // month and day each followed by its character; all others give the month name, day, a comma
    // and the year.
    if (languageId == 0x0407) {
        std::snprintf(text, sizeof text, "%d%s %d", day, MonthName(month).CStr(), year);
    } else if (languageId == 0x0411) {
        // Year, month and day each followed by its character (code page 932).
        std::snprintf(text, sizeof text, "%d\x94\x4e%d\x8c\x8e%d\x93\xfa", year, month + 1, day);
    } else {
        std::snprintf(text, sizeof text, "%s %d, %d", MonthName(month).CStr(), day, year);
    }
    return QMCString(text);
}

// This registration lets the script's navcontrol keyword build this action class.
void RegisterNavControlAction() { RegisterActionClass(KwAct::navcontrol, MakeActionClass<QMCNavControlAction>()); }
