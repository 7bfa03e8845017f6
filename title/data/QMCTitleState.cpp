/*
 * Keeps the title's running state: it reads the title-state block from the page data, opens the
 * user session from it, and drives page navigation through watches on the ends of page-change,
 * open-page, picture and wave actions and on the start of on_open. ReadBlock must succeed before
 * Load opens the user tables, style sheet and fonts; CloseUserData undoes that at most once,
 * guarded by m_SessionOpen. Each navigation method stores a pending step and starts a page change;
 * when the CHANGEPAGE watch ends, RunPendingStep finishes that step by opening pages, closing
 * marked ones or playing arrival media. Place and trek lookups answer the none value or -1 when
 * nothing matches.
 */
#include "title/data/QMCTitleState.h"

#include <algorithm>
#include <utility>

#include "app/QMCEventHandler.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "app/QMCTitleStateService.h"
#include "app/QMCWatch.h"
#include "core/QMCErrorReport.h"
#include "core/QMCLanguage.h"
#include "graphics/QMCBitmapFont.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "media/QMCWavePlayer.h"
#include "media/QMCWaveSound.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "platform/waveout.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCScriptVariable.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPanel.h"

using plat::debug::Channel;

namespace {

// How long the action's wave plays, in milliseconds; 0 when unknown.
std::uint32_t SoundLengthMs(QMCWaveAction& sound) {
    // A length is known only when the action's player is a QMCWavePlayer that holds a loaded wave.
    const auto* player = dynamic_cast<QMCWavePlayer*>(sound.GetPlayer());
    const QMCLoadedWave* wave = player != nullptr ? player->GetWave() : nullptr;
    if (wave == nullptr || wave->format.wfx.nAvgBytesPerSec == 0) return 0;
    // Data bytes over bytes per second, in milliseconds; the 64-bit product keeps dataSize * 1000
    // from overflowing. Example: 441000 bytes at 88200 bytes/s gives 5000 ms.
    return static_cast<std::uint32_t>(std::uint64_t{wave->dataSize} * 1000 / wave->format.wfx.nAvgBytesPerSec);
}

// The page that bounds the pages a return marks behind the front one.
constexpr const char* kBedroomPage = "\\bedroom\\Bed3\\";
// The effect number of the fade a navigation changes page with.
constexpr std::int32_t kFadeTransition = 10;
// A closing sound is waited for no longer than its length and this margin,
// and never longer than the cap (a sound with no known length or one that
// never ends).
constexpr std::uint32_t kSoundWaitMargin = 500;
constexpr std::uint32_t kSoundWaitCap = 10000;
constexpr plat::UINT kSoundDone = 957;  // MM_WOM_DONE

QMCPageList& OpenPages() { return QMCFramePages::GetPageList(); }

// Template id of the window's page; a null window, or one without a page, answers 0.
std::int32_t TemplateOf(QMCPageWindow* window) {
    return window != nullptr && window->GetPage() != nullptr ? window->GetPage()->GetTemplateIdValue() : 0;
}

// Compares the window's page name with the bedroom path; the window must not be null.
bool IsBedroom(QMCPageWindow* window) {
    QMCString name;
    window->GetPageName(name);
    return name.IsEqual(QMCBaseString(kBedroomPage)) != 0;
}

// Clears the mark on every open page window.
void ClearAllMarks() {
    for (QMCPageWindow* w = OpenPages().GetHead(); w != nullptr; w = OpenPages().GetNext(w)) w->ClearMarked();
}

}  // namespace

QMCTitleState::QMCTitleState() {
    // National sort weights and the code page's case tables for the lists
    // and texts the title sorts and compares.
    SetupSortTables();
    // The history the pages layer records into while this state lives.
    QMCPageHistory::SetRecording(&m_History);
}

// Watches are removed first so no callback reaches the state during teardown; the session is
// closed only if it was opened, and the history is detached only while it is still this state's.
QMCTitleState::~QMCTitleState() {
    RemoveReceiverWatches(this);
    CloseUserData();
    ForgetStyleSheet();
    if (QMCPageHistory::GetRecording() == &m_History) QMCPageHistory::SetRecording(nullptr);
    for (QMCDibSection& picture : m_NameBitmaps) picture.Delete();
}

// Null when there is no main frame or when its app state is of another class.
QMCTitleState* QMCTitleState::Get() {
    QMCMainFrame* frame = QMCMainFrame::Get();
    return frame != nullptr ? dynamic_cast<QMCTitleState*>(frame->GetAppState()) : nullptr;
}

// ---- life cycle -----------------------------------------------------------

QMCFlag QMCTitleState::InstallWatches() {
    // Watches 0 to 3 fire at the ends of CHANGEPAGE, OPENPAGE, PLAYPICS and PLAYWAVE actions, and
    // watch 4 at the start of on_open; a watch that cannot be made leaves a null slot and only a
    // debug line, and the state still answers 1.
    const std::int16_t category = 0;
    m_Watches[0] = AddActionEndWatch(g_Act_CHANGEPAGE.GetValue(), category, 0);
    m_Watches[1] = AddActionEndWatch(g_Act_OPENPAGE.GetValue(), category, 0);
    m_Watches[2] = AddActionEndWatch(g_Act_PLAYPICS.GetValue(), category, 0);
    m_Watches[3] = AddActionEndWatch(g_Act_PLAYWAVE.GetValue(), category, 0);
    m_Watches[4] = AddEventStartWatch(g_Evt_on_open.GetValue(), category, 0);
    for (QMCWatch* watch : m_Watches) {
        if (watch == nullptr) PW_DEBUG(UserData, "title state: a watch could not be made");
    }
    // Clears any pending navigation and sets the none value that every failed lookup returns.
    m_Step = kNoStep;
    m_WorldMapReturn = 0;
    m_GoToPending = 0;
    m_NoneValue = kTitleNoneValue;
    return 1;
}

// Empties everything ReadBlock fills, so neither a refused block nor a second read keeps old
// values; the sheet is withdrawn from the text classes before it is freed.
void QMCTitleState::ClearBlock() {
    std::fill(std::begin(m_TitleValues), std::end(m_TitleValues), 0);
    std::fill(std::begin(m_ExtraValues), std::end(m_ExtraValues), 0);
    std::fill(std::begin(m_VariableIds), std::end(m_VariableIds), 0);
    std::fill(std::begin(m_HubTemplates), std::end(m_HubTemplates), 0);
    m_PlacesTemplate = 0;
    m_ReopenPage = 0;
    for (auto& grid : m_Grids) grid.reset();
    m_Postcards.Clear();
    m_Stickers.Clear();
    ForgetStyleSheet();
    m_StyleSheet.reset();
    m_Fonts.reset();
    m_OptionState.ReleaseToggles();
    for (QMCOptionTable& table : m_OptionTables) table.Clear();
    m_Places.Clear();
    m_Treks.Clear();
}

// Reads the block in its stored order, which is not the index order of the title values: after the
// places template come v[4], v[6], v[5] and then v[2], v[3]. Any failed part logs the byte offset,
// fails the archive, clears everything read so far and answers 0.
QMCFlag QMCTitleState::ReadBlock(QMCArchive& archive) {
    ClearBlock();
    // Fails the read naming the part; nothing of the block stays.
    auto refuse = [&](const char* part) -> QMCFlag {
        PW_DEBUG(PageData, "title-state block: %s unreadable at byte %d", part, archive.Tell());
        FailArchive(archive);
        ClearBlock();
        return 0;
    };
    std::int32_t* v = m_TitleValues;
    archive.ReadInt32(v[0]).ReadInt32(v[1]);
    archive.ReadInt32(m_PlacesTemplate).ReadInt32(v[4]).ReadInt32(v[6]).ReadInt32(v[5]);
    archive.ReadInt32(v[2]).ReadInt32(v[3]);
    for (std::int32_t& id : m_VariableIds) archive.ReadInt32(id);
    archive.ReadInt32(m_ExtraValues[2]).ReadInt32(m_ExtraValues[0]).ReadInt32(m_ExtraValues[1]);
    for (std::int32_t& id : m_HubTemplates) archive.ReadInt32(id);
    archive.ReadUInt32(m_ReopenPage).ReadInt32(v[7]);
    archive.ReadString(m_StickerSound1).ReadString(m_StickerSound2);
    // All the chained scalar reads above are checked once, here.
    if (archive.Fail() != 0) return refuse("title values");
    // Every grid is allocated before any is read, so each slot holds a grid even when a later one
    // is refused; ClearBlock in refuse then resets them all.
    for (auto& grid : m_Grids) grid = std::make_unique<QMCCellGrid>();
    for (auto& grid : m_Grids) {
        archive.ReadGrid(*grid);
        // A grid that reads but is not internally consistent is refused the same way as one that
        // does not read.
        if (archive.Fail() != 0 || grid->IsConsistent() == 0) return refuse("edge grid");
    }
    if (m_Postcards.Read(archive) == 0) return refuse("postcard catalogue");
    if (m_Stickers.Read(archive) == 0) return refuse("sticker catalogue");
    m_StyleSheet = std::make_unique<QMCStyleSheet>();
    // Both the sheet's own answer and the archive's fail state must be good.
    if (m_StyleSheet->Read(archive) == 0 || archive.Fail() != 0) return refuse("style sheet");
    m_Fonts = std::make_unique<QMCBitmapFontList>();
    if (m_Fonts->Read(archive) == 0 || archive.Fail() != 0) return refuse("bitmap fonts");
    // This step needs both the sheet and the font list, so it can only run after both have been
    // read.
    UseGdiFontsWhereNoBitmapFont();
    if (m_OptionState.ReadToggles(archive) == 0) return refuse("toggles");
    for (QMCOptionTable& table : m_OptionTables) {
        if (table.Read(archive) == 0) return refuse("option table");
    }
    if (m_Places.Read(archive) == 0) return refuse("place table");
    if (m_Treks.Read(archive) == 0) return refuse("trek records");
    return 1;
}

// The text classes must not keep a sheet that goes with this state.
void QMCTitleState::ForgetStyleSheet() {
    // Resets the default only when it is this state's sheet, so a sheet set elsewhere stays in
    // place.
    if (m_StyleSheet != nullptr && CurrentStyleSheet() == m_StyleSheet.get()) SetDefaultStyleSheet(nullptr);
}

// A text style whose face names none of the title's bitmap fonts would
// draw and measure nothing: what is typed into an edit box would not show.
// Such a style is drawn in its own GDI font, at its size and in its colours.
void QMCTitleState::UseGdiFontsWhereNoBitmapFont() {
    // Walks every text style of the sheet; m_StyleSheet and m_Fonts must both be set.
    QMCTextStyleList& styles = m_StyleSheet->GetTextStyles();
    for (QMCObject* o = styles.GetHead(); o != nullptr; o = styles.GetNext(o)) {
        auto* style = static_cast<QMCTextStyle*>(o);
        // A style whose face name the font list finds keeps its bitmap font.
        if (m_Fonts->Find(style->m_FaceName.GetData()) != nullptr) continue;
        PW_DEBUG(PageData, "text style %d: no bitmap font %s, its GDI font is used", int(style->m_Id),
                 style->m_FaceName.GetData());
        style->m_GdiFallback = 1;
    }
}

// A damaged block is reported to the user and opens nothing; only a complete block goes on to open
// the session.
QMCFlag QMCTitleState::Load(QMCArchive& archive) {
    if (ReadBlock(archive) == 0) {
        OhNoItsAnError(kMsgTitleDataDamaged, "title-state block");
        return 0;
    }
    // The user session: the sticker-book sounds, the text classes' style
    // sheet and fonts, the toggles with their saved values. It opens once
    // the whole block has been read and checked, not at its place among the
    // block's items: a block damaged after that place would otherwise leave
    // the user tables open, and a new user record made, for a title that
    // does not start.
    m_StickerSound1 = QMCString("SBOOK\\sb021n");
    m_StickerSound2 = QMCString("SBOOK\\sb011s");
    // The variable named by the fourth variable id is set to 1 when the scope registry finds it.
    if (QMCScriptVariable* first = GetScopeRegistry().FindVariable(m_VariableIds[3], -1, -1)) first->SetNumber(1);
    // Sound output is set from what HasWaveVolume and HasWaveStereoVolume report.
    SetSoundOutput(HasWaveVolume(), HasWaveStereoVolume());
    OpenUserTables();
    SetDefaultStyleSheet(m_StyleSheet.get());
    SetDefaultBitmapFonts(m_Fonts.get());
    // m_SessionOpen is set only once the tables, sheet and fonts are in place, so CloseUserData
    // undoes only a session that was opened.
    m_SessionOpen = true;
    m_OptionState.LoadToggles();
    return 1;
}

void QMCTitleState::OpenUserTables() {
    // The user record's variables: the fifth, sixth and seventh ids are the
    // movies seen, the trek face and the trek part-done flag; the order of
    // the others is the title's (journeys done, journey list and journey
    // count first, trek part and trek number after the part-done flag).
    using Host = QMCUserRecordHost;
    // Pairs each user-record role with an index into m_VariableIds; index 3 has no role here
    // because Load uses it instead.
    const std::pair<Host::Variable, std::int32_t> roles[] = {
        {Host::kJourneyDone, 0}, {Host::kJourneyList, 1}, {Host::kJourneyCount, 2}, {Host::kMoviesSeen, 4},
        {Host::kTrekFace, 5},    {Host::kTrekPartDone, 6}, {Host::kTrekPart, 7},    {Host::kTrekNumber, 8},
    };
    for (const auto& [role, index] : roles) m_UserHost.SetVariableId(role, m_VariableIds[index]);
    // One message line per postcard slot, in slot order, handed over with the catalogue's kept
    // count.
    std::vector<std::int32_t> slotLines;
    for (std::int32_t slot = 0; slot < m_Postcards.GetSlotCount(); ++slot)
        slotLines.push_back(m_Postcards.GetSlotLine(slot));
    m_UserHost.SetSlots(std::move(slotLines), m_Postcards.GetKeptCount());
    // The user host reports place changes back; m_CurrentPlace is what ResolveTrek uses for index
    // -1.
    m_UserHost.SetPlaceListener([this](std::int32_t place) { m_CurrentPlace = place; });
    m_UserHost.SetPlaceCount(m_Places.GetCount());
    // A partial open only logs, and the session still counts as open.
    if (m_Session.Open(m_UserHost) == 0) PW_DEBUG(UserData, "title state: the user tables did not all open");
}

// The flag is cleared before the closing steps, so a second call, such as the one from the
// destructor after an earlier close, does nothing.
void QMCTitleState::CloseUserData() {
    if (!m_SessionOpen) return;
    m_SessionOpen = false;
    if (m_Session.Close() == 0) PW_DEBUG(UserData, "title state: the current user was not saved whole");
    // The toggles are saved before they are released.
    if (m_OptionState.SaveToggles() == 0) PW_DEBUG(UserData, "title state: toggles not saved");
    m_OptionState.ReleaseToggles();
    ForgetStyleSheet();
    SetDefaultBitmapFonts(nullptr);
}

// ---- watches ----------------------------------------------------------------

void QMCTitleState::OnWatchStart(QMCWatch* watch, std::intptr_t value) {
    // Narration muting: while narration is off, the PLAYWAVE actions of an
    // opening target's on_open handler whose (page, wave) pair the first
    // option table lists skip their next trigger.
    if (watch == nullptr || watch->IsEventWatch() == 0 || watch->GetId() != g_Evt_on_open.GetValue()) return;
    // Nothing is muted while narration is on, or when the start carries no target.
    if (IsNarrationOn() != 0 || value == 0) return;
    // For the on_open event watch, the value carries the target whose event is starting.
    auto* target = reinterpret_cast<QMCEventTarget*>(value);
    QMCEventHandler* handler = target->GetHandlers().GetHead();
    // Only the target's first on_open handler is examined.
    while (handler != nullptr && handler->GetEventId() != g_Evt_on_open.GetValue())
        handler = target->GetHandlers().GetNext(handler);
    if (handler == nullptr || handler->GetActions() == nullptr) return;
    QMCObList& actions = *handler->GetActions();
    for (QMCObject* item = actions.GetHead(); item != nullptr; item = actions.GetNext(item)) {
        auto* wave = dynamic_cast<QMCPlayWaveAction*>(item);
        // Only actions whose type id is PLAYWAVE count, not other action types built on the same
        // class.
        if (wave == nullptr || wave->GetTypeId() != g_Act_PLAYWAVE) continue;
        std::uint32_t pageId = 0;
        // The page id stays 0 when the action has no owner, panel or page, and is then looked up
        // as page 0.
        if (QMCEventTarget* owner = wave->GetOwner()) {
            if (auto* panel = dynamic_cast<QMCPanel*>(owner->GetPanel())) {
                if (panel->GetPage() != nullptr) pageId = panel->GetPage()->GetPageId();
            }
        }
        // The narration table is searched by the page the action's panel sits on, together with
        // the action's wave name.
        if (m_OptionTables[kNarration].Contains(pageId, wave->GetWaveName()) != 0) wave->SetSkipOnce();
    }
}

void QMCTitleState::OnWatchEnd(QMCWatch* watch, std::intptr_t value) {
    (void)value;
    if (watch == nullptr) return;
    const std::int16_t id = watch->GetId();
    // Event watches matter only for on_close, which records the visit.
    if (watch->IsEventWatch() != 0) {
        if (id == g_Evt_on_close.GetValue()) RecordPageVisit();
        return;
    }
    if (id == g_Act_OPENPAGE.GetValue()) {
        QMCPageWindow* current = QMCFramePages::GetCurrentPage();
        // After any page opens, the reopen page is closed again at once if it is the current page.
        if (current != nullptr && current->GetPageId() == m_ReopenPage) {
            QMCClosePageAction close;
            close.SetTarget(m_ReopenPage);
            close.Execute();
        }
        return;
    }
    if (id == g_Act_CHANGEPAGE.GetValue()) {
        // A finished page change records the visit, ends a pending busy state and then finishes
        // the pending navigation step.
        RecordPageVisit();
        if (m_BusyPending != 0) {
            m_BusyPending = 0;
            if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->EndBusy();
        }
        RunPendingStep();
        return;
    }
    // The end of a picture or wave action matters only while kStepMedia's arrival media is
    // pending; it then opens the page that waited behind the media.
    if ((id == g_Act_PLAYPICS.GetValue() || id == g_Act_PLAYWAVE.GetValue()) && m_MediaPending != 0) {
        m_MediaPending = 0;
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearBusy();
        OpenPage(m_OpenPage);
        ResetNavigationTarget();
    }
}

// The front page goes into the history unless the current page's template
// keeps its pages out of it.
void QMCTitleState::RecordPageVisit() {
    QMCPageWindow* current = QMCFramePages::GetCurrentPage();
    // Without a current page or a template store, the visit is recorded.
    if (QMCTemplateStore* store = PageTemplateStore(); current != nullptr && store != nullptr) {
        const QMCTemplateDef* def = store->FindTemplate(TemplateOf(current), 0);
        if (def != nullptr && def->KeepsOutOfHistory()) {
            PW_DEBUG(Pages, "page %u: its template keeps it out of the history", current->GetPageId());
            return;
        }
    }
    m_History.PushCurrentPage();
}

// ---- navigation -------------------------------------------------------------

QMCFlag QMCTitleState::IsHubTemplate() const {
    // The front page counts as a hub when its template id is one of m_HubTemplates; a missing
    // front page or page reads as template 0.
    const std::int32_t front = TemplateOf(QMCFramePages::GetFirstPage());
    return std::find(std::begin(m_HubTemplates), std::end(m_HubTemplates), front) != std::end(m_HubTemplates) ? 1
                                                                                                               : 0;
}

void QMCTitleState::ResetNavigationTarget() {
    // All three targets take the none value cast to unsigned; for -2 that is 0xFFFFFFFE.
    m_TargetPage = m_OpenPage = m_ReturnPage = static_cast<std::uint32_t>(m_NoneValue);
}

// Marks windows from the head of the list up to, but not including, the bedroom page; that page
// and all after it stay unmarked, and then the front page is cleared.
void QMCTitleState::MarkPagesBehind() {
    for (QMCPageWindow* w = OpenPages().GetHead(); w != nullptr && !IsBedroom(w); w = OpenPages().GetNext(w))
        w->SetMarked();
    if (QMCPageWindow* front = QMCFramePages::GetFirstPage()) front->ClearMarked();
}

// A hub front always fades. A places-template front that already shows the return page goes back
// to it with no effect. Otherwise the fade is dropped only when the target is already in front.
void QMCTitleState::ChangePageFor(std::uint32_t target) {
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    if (IsHubTemplate() != 0) {
        QMCFramePages::GoToPage(target, kFadeTransition);
    } else if (front != nullptr && TemplateOf(front) == m_PlacesTemplate && front->GetPageId() == m_ReturnPage) {
        QMCFramePages::GoToPage(m_ReturnPage, 0);
    } else {
        const bool inFront = front != nullptr && front->GetPageId() == target;
        QMCFramePages::GoToPage(target, inFront ? 0 : kFadeTransition);
    }
}

// Every open page is marked, the front one cleared; the second one is the
// page to close once the change is over.
void QMCTitleState::MarkForNavigation() {
    for (QMCPageWindow* w = OpenPages().GetHead(); w != nullptr; w = OpenPages().GetNext(w)) w->SetMarked();
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    if (front != nullptr) front->ClearMarked();
    // The window after the front one in list order; the none value when only the front page is
    // open.
    QMCPageWindow* second = front != nullptr ? OpenPages().GetNext(front) : nullptr;
    m_PageToClose = second != nullptr ? second->GetPageId() : static_cast<std::uint32_t>(m_NoneValue);
}

// Marks the pages, stores the target and step that RunPendingStep finishes, holds back the random
// wave and picture actions, and then starts the change.
void QMCTitleState::BeginNavigation(std::uint32_t target, std::int32_t step) {
    MarkForNavigation();
    m_TargetPage = target;
    m_Step = step;
    DisableActionType(g_Act_PlayRandomWave);
    DisableActionType(g_Act_PlayRandomOffsetPics);
    ChangePageFor(target);
}

void QMCTitleState::GoTo(std::uint32_t pageId) {
    // The step set below is finished by RunPendingStep when the page change ends.
    ClearWorldMapReturn();
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    if (front != nullptr && front->GetPageId() == pageId) {
        // Already in front: no page change; the other pages stay, the
        // front page's children close, and its world map hears of it.
        for (QMCPageWindow* w = OpenPages().GetHead(); w != nullptr; w = OpenPages().GetNext(w)) w->ClearMarked();
        front->CloseChildPages(1);
        HandOverGoTo();
        return;
    }
    const QMCFlag hub = IsHubTemplate();
    MarkPagesBehind();
    m_TargetPage = pageId;
    m_Step = kStepGoTo;
    // Unlike ChangePageFor, a change from a hub front here has no effect, and a change from any
    // other front fades.
    QMCFramePages::GoToPage(pageId, hub != 0 ? 0 : kFadeTransition);
}

void QMCTitleState::SetGoToPending(const QMCBaseString& name) {
    // The name stays until TakeArrivalSound or HandOverGoTo clears the pending flag.
    m_GoToName = QMCString(name);
    m_GoToPending = 1;
}

QMCFlag QMCTitleState::TakeArrivalSound(std::uint32_t pageId, QMCString& name) {
    // The name is handed out once, and never for an arrival on the return page; in that case the
    // pending flag stays set.
    if (m_GoToPending == 0 || pageId == m_ReturnPage) return 0;
    m_GoToPending = 0;
    name = m_GoToName;
    return 1;
}

void QMCTitleState::HandOverGoTo() {
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    // Only the first world map panel of the front page is told; when there is none, the pending
    // flag stays set.
    if (front == nullptr || front->GetPage() == nullptr) return;
    QMCPanelList& panels = front->GetPage()->GetPanels();
    for (QMCPanel* panel = panels.GetHead(); panel != nullptr; panel = panels.GetNext(panel)) {
        if (panel->GetTypeId() != g_Panel_WorldMap) continue;
        // The world map takes the name from GetGoToName once it exists.
        m_GoToPending = 0;
        panel->FireEvent(static_cast<std::int16_t>(g_Evt_on_open.GetValue()),
                         static_cast<std::int16_t>(g_Panel_Display.GetValue()));
        return;
    }
}

void QMCTitleState::SwitchPlacesAndNavigate(std::uint32_t placesStartPage, std::uint32_t secondPage,
                                            std::uint32_t returnPage) {
    // Sets places mode 2 and switch side 1, calls SetSide(2, 1) on the switch when there is one
    // and runs the deferred actions, then changes to the return page with no effect; the places
    // step in RunPendingStep opens the second page afterwards.
    MarkForNavigation();
    m_PlacesStartPage = placesStartPage;
    m_SecondTarget = secondPage;
    m_ReturnPage = returnPage;
    m_PlacesMode = 2;
    m_PlacesPage = placesStartPage;
    m_SwitchSide = 1;
    m_Step = kStepPlaces;
    if (m_Switch != nullptr) {
        m_Switch->SetSide(2, 1);
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->RunDeferredActions();
    }
    DisableActionType(g_Act_PlayRandomWave);
    DisableActionType(g_Act_PlayRandomOffsetPics);
    QMCChangePageAction change;
    change.SetTarget(returnPage, 0);
    change.Trigger();
}

void QMCTitleState::NavigateAndOpen(std::uint32_t pageId, std::uint32_t openPage, std::uint32_t returnPage) {
    m_OpenPage = openPage;
    m_ReturnPage = returnPage;
    BeginNavigation(pageId, kStepOpen);
}

void QMCTitleState::NavigateTo(std::uint32_t pageId, std::uint32_t openPage, QMCFlag animation,
                               const QMCBaseString& mediaName) {
    m_OpenPage = openPage;
    m_Animation = animation;
    m_MediaName = QMCString(mediaName);
    BeginNavigation(pageId, kStepMedia);
}

void QMCTitleState::NavigateAndOpenList(std::uint32_t pageId, QMCFlag listFlag, std::uint32_t returnPage,
                                        const std::vector<std::uint32_t>& pages) {
    m_ListFlag = listFlag;
    // The return page is kept only with the list flag set; otherwise the previous value stays.
    if (listFlag != 0) m_ReturnPage = returnPage;
    m_PageList = pages;
    BeginNavigation(pageId, kStepOpenList);
}

void QMCTitleState::NavigateWithSound(std::uint32_t pageId, std::uint32_t openPage, const QMCBaseString& soundName,
                                      std::uint32_t returnPage) {
    m_OpenPage = openPage;
    m_MediaName = QMCString(soundName);
    m_ReturnPage = returnPage;
    BeginNavigation(pageId, kStepSound);
}

// Maps index target kinds to navigations: kinds 1, 4 and 5 open a list, 2 plays a sound, 3 and 6
// play media with b choosing the animation, and 7 opens a page. Fields a, b and c change meaning
// with the kind: the page to open is b for kinds 2 and 7 but c for 3 and 6. Any other kind answers
// 0.
QMCFlag QMCTitleState::RunIndexTarget(const QMCIndexTarget& target) {
    switch (target.kind) {
        case 1:
        case 4:
        case 5:
            NavigateAndOpenList(target.a, target.b != 0 ? 1 : 0, target.c, target.ids);
            return 1;
        case 2:
            NavigateWithSound(target.a, static_cast<std::uint32_t>(target.b), target.text, target.c);
            return 1;
        case 3:
        case 6:
            NavigateTo(target.a, target.c, target.b != 0 ? 1 : 0, target.text);
            return 1;
        case 7:
            NavigateAndOpen(target.a, static_cast<std::uint32_t>(target.b), target.c);
            return 1;
        default:
            PW_DEBUG(UserData, "index target kind %d is not a navigation", target.kind);
            return 0;
    }
}

void QMCTitleState::ReturnToPage(std::uint32_t pageId) { FadeToPage(pageId); }

QMCFlag QMCTitleState::FadeToPage(std::uint32_t pageId) {
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    // Answers 0 and changes nothing when the page is already in front.
    if (front != nullptr && front->GetPageId() == pageId) return 0;
    const QMCFlag hub = IsHubTemplate();
    MarkPagesBehind();
    // When this change ends, kStepReturn only clears the marks.
    m_Step = kStepReturn;
    QMCFramePages::GoToPage(pageId, hub != 0 ? 0 : kFadeTransition);
    return 1;
}

void QMCTitleState::SwitchToPlaces() {
    // The places switch follows the places mode (side 1 or 2); the switch
    // reads it through GetPlacesSwitchSide when it draws.
    PW_DEBUG(UserData, "places: side %d", GetPlacesSwitchSide());
}

QMCFlag QMCTitleState::GoBack() {
    ClearWorldMapReturn();
    // Always answers 0; when the history cannot go back one step, the busy state is cleared
    // because no page change will end it.
    if (m_History.GoBack(1) == 0) {
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearBusy();
    }
    return 0;
}

void QMCTitleState::OpenPage(std::uint32_t pageId) {
    QMCOpenPageAction open;
    // The action runs only when SetTarget accepts the id.
    if (open.SetTarget(pageId, 0) != 0) open.Execute();
}

void QMCTitleState::CloseMarkedPage(std::uint32_t pageId) {
    // Every open page of the id is marked and closed.
    for (QMCPageWindow* w = OpenPages().GetHead(); w != nullptr;) {
        QMCPageWindow* next = OpenPages().GetNext(w);
        if (w->GetPageId() == pageId) {
            w->SetMarked();
            // The page count taken before the close shows whether the close removed windows.
            const std::int32_t before = QMCFramePages::GetPageCount();
            QMCClosePageAction close;
            close.SetTarget(pageId);
            close.Execute();
            // The walk stops once no window of the id is left.
            if (QMCFramePages::FindPageById(pageId) == nullptr) break;
            // A close may take other windows with it: the walk starts again.
            // The page in front is never closed; starting again after it
            // would find it again for ever, so the walk goes on past it.
            if (QMCFramePages::GetPageCount() < before) next = OpenPages().GetHead();
        }
        w = next;
    }
}

// Each step resets m_Step before it acts, except kStepReturn, which only clears the marks and
// leaves m_Step as it is.
void QMCTitleState::RunPendingStep() {
    QMCMainFrame* frame = QMCMainFrame::Get();
    switch (m_Step) {
        case kStepGoTo:
            ClearAllMarks();
            m_Step = kNoStep;
            if (QMCPageWindow* front = QMCFramePages::GetFirstPage()) front->CloseChildPages(1);
            break;
        case kStepPlaces:
            m_Step = kNoStep;
            OpenPage(m_SecondTarget);
            // The places step closes the page whose id is the fourth title value.
            CloseMarkedPage(static_cast<std::uint32_t>(m_TitleValues[3]));
            if (frame != nullptr) {
                frame->EndBusy();
                frame->ClearBusy();
            }
            break;
        case kStepOpen:
            m_Step = kNoStep;
            SwitchToPlaces();
            OpenPage(m_OpenPage);
            CloseMarkedPage(m_PageToClose);
            ResetNavigationTarget();
            break;
        case kStepMedia:
            m_Step = kNoStep;
            CloseMarkedPage(m_PageToClose);
            // While media is pending, the next end of a PLAYPICS or PLAYWAVE action opens
            // m_OpenPage, and the frame stays busy until then.
            m_MediaPending = 1;
            if (frame != nullptr) frame->SetBusy();
            PlayArrivalMedia();
            break;
        case kStepOpenList:
            m_Step = kNoStep;
            CloseMarkedPage(m_PageToClose);
            if (m_ListFlag != 0) SwitchToPlaces();
            for (std::uint32_t page : m_PageList) OpenPage(page);
            m_PageList.clear();
            ResetNavigationTarget();
            break;
        case kStepSound:
            m_Step = kNoStep;
            CloseMarkedPage(m_PageToClose);
            SwitchToPlaces();
            OpenPage(m_OpenPage);
            // The arrival sound plays only with narration on.
            if (IsNarrationOn() != 0) {
                QMCPlayWaveAction wave;
                if (wave.SetupWave(m_MediaName, -1, -1, 1, 1, 1, QMCFramePages::GetFirstPage()) != 0) wave.Trigger();
            }
            ResetNavigationTarget();
            break;
        case kStepReturn:
            ClearAllMarks();
            break;
        default:
            break;
    }
    // The random ambient actions stay held back: the user's next click on
    // a panel lets them run again.
}

void QMCTitleState::PlayArrivalMedia() {
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    // With m_Animation 0 the media is a wave played on the front page; otherwise it is a picture
    // sequence over the first display object of the front page's first panel.
    if (m_Animation == 0) {
        QMCPlayWaveAction wave;
        if (wave.SetupWave(m_MediaName, -1, -1, 1, 1, 1, front) != 0 && wave.Trigger() != 0) return;
    } else {
        // The animation plays over the front page's first display object,
        // from its top left corner.
        QMCPage* page = front != nullptr ? front->GetPage() : nullptr;
        QMCPanel* panel = page != nullptr ? page->GetPanels().GetHead() : nullptr;
        QMCDisplayObject* first = panel != nullptr ? panel->GetObjectList().GetHead() : nullptr;
        QMCPlayPicsAction pics;
        if (first == nullptr) {
            PW_DEBUG(Media, "arrival animation %s: the front page has no display object to play on",
                     m_MediaName.CStr());
        } else if (pics.SetupAndOpen(m_MediaName, -1, -1, 0, 1, 1, first, 0, 0) != 0) {
            // Opened only to know that it plays: the queued copy plays it.
            pics.SetOffset(QMCPoint(0, 0));
            if (pics.Trigger() != 0) return;
        }
    }
    // Nothing plays: the page opens at once instead of waiting for an end.
    PW_DEBUG(Media, "arrival media %s did not start", m_MediaName.CStr());
    // The same ending as in OnWatchEnd, run at once because no end will come.
    m_MediaPending = 0;
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearBusy();
    OpenPage(m_OpenPage);
    ResetNavigationTarget();
}

plat::HWAVEOUT QMCTitleState::GetWaveDevice() const {
    // The wave mapper is used whenever any wave-out device exists; null when there is none.
    return plat::waveOutGetNumDevs() > 0 ? plat::WaveMapperHandle() : nullptr;
}

QMCFlag QMCTitleState::PlaySoundAndWait(QMCPageWindow* window) {
    // Nothing plays for a null window or while navigation sounds are suppressed.
    if (window == nullptr || IsActionTypeSuppressed(g_Act_PlayNavSound) != 0) return 0;
    QMCString name;
    // The closing sound is looked up by the window's template id; no entry means no sound.
    m_OptionTables[kClosingSounds].LookupString(name, static_cast<std::uint32_t>(TemplateOf(window)));
    if (name.GetLength() == 0) return 0;
    QMCPlayWaveAction sound;
    sound.SetTypeId(g_Act_PlayNavSound);
    if (sound.SetupWave(name, -1, -1, 1, 1, 1, nullptr) == 0 || sound.Execute() == 0) {
        PW_DEBUG(Media, "closing sound %s did not play", name.CStr());
        return 0;
    }
    // Only sound-done messages are dispatched while the sound finishes. The
    // wait ends with the sound or at the bound, whichever comes first: a
    // device that never gives a buffer back would otherwise hold the title
    // for good, since nothing else, not even a request to close, is
    // dispatched meanwhile.
    const std::uint32_t bound = std::min<std::uint32_t>(kSoundWaitCap, SoundLengthMs(sound) + kSoundWaitMargin);
    const plat::DWORD start = plat::GetTickCount();
    while (sound.IsRunning() != 0) {
        // Unsigned subtraction of tick counts stays correct across the counter's wrap.
        if (plat::GetTickCount() - start >= bound) {
            PW_DEBUG(Media, "closing sound %s still playing after %u ms: stopped", name.CStr(), bound);
            sound.Finish();
            break;
        }
        plat::MSG message{};
        if (plat::PeekMessageA(&message, nullptr, kSoundDone, kSoundDone, plat::PM_REMOVE) != 0) {
            plat::TranslateMessage(&message);
            plat::DispatchMessageA(&message);
        } else {
            // Sleeps briefly when no done message is queued, so the wait does not spin.
            plat::Sleep(5);
        }
    }
    return 1;
}

// Fills slots 0 and 1 with the bitmap resources named base plus "1d" and base plus "2d", deleting
// each old picture first; a missing resource leaves a null picture and a debug line.
void QMCTitleState::LoadNameBitmaps(const QMCBaseString& baseName) {
    m_NameBitmapBase = baseName;
    const char* const suffixes[2] = {"1d", "2d"};
    for (std::size_t i = 0; i < m_NameBitmaps.size(); ++i) {
        m_NameBitmaps[i].Delete();
        QMCString name = m_NameBitmapBase;
        name.Append(suffixes[i]);
        m_NameBitmaps[i] = LoadBitmapResourceByName(name.CStr(), 1);
        if (m_NameBitmaps[i].IsNull()) PW_DEBUG(UserData, "name picture %s: no such bitmap resource", name.CStr());
    }
}

QMCDibSection QMCTitleState::GetNameBitmap(std::int32_t n) const {
    // A null picture for any n outside 0 and 1.
    return n >= 0 && n < 2 ? m_NameBitmaps[static_cast<std::size_t>(n)] : QMCDibSection();
}

// ---- places and treks ---------------------------------------------------------

std::uint32_t QMCTitleState::GetPlacePage(std::int32_t placeId) const {
    const QMCPlaceEntry* place = m_Places.FindPlace(placeId);
    if (place == nullptr) return static_cast<std::uint32_t>(m_NoneValue);
    // The first page is used while places are closed (m_PlacesOpen 0), the second page otherwise.
    return m_PlacesOpen == 0 ? place->firstPage : place->secondPage;
}

std::int32_t QMCTitleState::FindPlaceByPage(std::uint32_t page) const {
    const QMCPlaceEntry* place = m_Places.FindByPage(page);
    return place != nullptr ? place->placeId : m_NoneValue;
}

// First treats the page as a place id; failing that, it finds the place that has the page as its
// first or second page, reports that place id in changeFirst and answers that place's page.
// Example: page 40 is no place id but is a page of place 3, so changeFirst is 3 and the answer is
// GetPlacePage(3).
std::uint32_t QMCTitleState::FindPlacePageOf(std::uint32_t page, std::uint32_t& changeFirst) const {
    const auto none = static_cast<std::uint32_t>(m_NoneValue);
    changeFirst = none;
    const std::uint32_t own = GetPlacePage(static_cast<std::int32_t>(page));
    if (own != none) return own;
    const std::int32_t place = FindPlaceByPage(page);
    if (place == m_NoneValue) return none;
    changeFirst = static_cast<std::uint32_t>(place);
    return GetPlacePage(place);
}

// -1 stands for the current place the user host last reported; every other index passes through
// unchanged.
std::int32_t QMCTitleState::ResolveTrek(std::int32_t index) const { return index == -1 ? m_CurrentPlace : index; }

const QMCTrekRecord* QMCTitleState::GetTrek(std::int32_t index) const { return m_Treks.Get(ResolveTrek(index)); }

std::int32_t QMCTitleState::GetTrekX(std::int32_t index) const {
    const QMCTrekRecord* trek = GetTrek(index);
    // -1 for a missing trek, as in GetTrekY.
    return trek != nullptr ? trek->x : -1;
}

std::int32_t QMCTitleState::GetTrekY(std::int32_t index) const {
    const QMCTrekRecord* trek = GetTrek(index);
    return trek != nullptr ? trek->y : -1;
}

std::int32_t QMCTitleState::GetTrekValue(std::int32_t index) const {
    const QMCTrekRecord* trek = GetTrek(index);
    return trek != nullptr ? trek->value : m_NoneValue;
}

std::int32_t QMCTitleState::GetTrekSkillValue(std::int32_t index, std::int32_t skill) const {
    const QMCTrekRecord* trek = GetTrek(index);
    // The skill index must be 0 to 2; any other index, or a missing trek, gives the none value.
    if (trek == nullptr || skill < 0 || skill > 2) return m_NoneValue;
    return trek->skillValues[skill];
}

std::uint32_t QMCTitleState::GetTrekPhotoPage(std::int32_t index) const {
    const QMCTrekRecord* trek = GetTrek(index);
    return trek != nullptr ? trek->photoPage : static_cast<std::uint32_t>(m_NoneValue);
}

void QMCTitleState::GetTrekName(QMCString& name, std::int32_t index) const {
    const QMCTrekRecord* trek = GetTrek(index);
    // The name and the last value fall back to trek 0 when the index finds no trek; they are empty
    // or the none value only when the table has no records.
    if (trek == nullptr) trek = m_Treks.Get(0);
    name = trek != nullptr ? trek->name : QMCString();
}

std::int32_t QMCTitleState::GetTrekLastValue(std::int32_t index) const {
    const QMCTrekRecord* trek = GetTrek(index);
    if (trek == nullptr) trek = m_Treks.Get(0);
    return trek != nullptr ? trek->lastValue : m_NoneValue;
}

// ---- accessors --------------------------------------------------------------

std::int32_t QMCTitleState::GetTitleValue(std::int32_t n) const { return n >= 1 && n <= 8 ? m_TitleValues[n - 1] : 0; }

// Extra values are numbered 9 to 11, after the eight 1-based title values; for example, n = 10
// reads m_ExtraValues[1]. Out of range answers 0.
std::int32_t QMCTitleState::GetExtraValue(std::int32_t n) const { return n >= 9 && n <= 11 ? m_ExtraValues[n - 9] : 0; }

// Variable ids are numbered from 1; out of range answers 0.
std::int32_t QMCTitleState::GetVariableId(std::int32_t n) const {
    return n >= 1 && n <= kVariableIdCount ? m_VariableIds[n - 1] : 0;
}

// Hub templates are indexed from 0, unlike the 1-based accessors above.
std::int32_t QMCTitleState::GetHubTemplate(std::int32_t n) const {
    return n >= 0 && n < kHubTemplateCount ? m_HubTemplates[n] : 0;
}

const QMCCellGrid* QMCTitleState::GetGrid(std::int32_t n) const {
    return n >= 0 && n < kGridCount ? m_Grids[static_cast<std::size_t>(n)].get() : nullptr;
}

// Entry for the page data reader: it fails on the page data channel when no title state runs, and
// otherwise loads the block into that state.
QMCFlag ReadTitleStateBlock(QMCArchive& archive) {
    QMCTitleState* state = QMCTitleState::Get();
    if (state == nullptr) return plat::debug::Fail(Channel::PageData, "title-state block: no title state to read it");
    return state->Load(archive);
}
