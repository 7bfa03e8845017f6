// QMCTitleState: the one per-title object that holds what the title knows
// beyond its page scripts. It reads the title-state block of the page data
// (title values, script-variable ids, four edge grids, the postcard and
// sticker catalogues, the style sheet and bitmap fonts, the toggles, the
// five option tables, the place table and the trek records), keeps the page
// history, and runs the title's navigation: a page change marks the pages
// left behind, and when the CHANGEPAGE ends (a watch tells it) the pending
// step closes them, plays an arrival sound or animation, or opens a further
// page.
//
// The main frame owns the state (its application state); the page data
// loader hands it the block through the title state service
// (ReadTitleStateBlock). A block that cannot be
// read whole stops the start-up with a message naming what was damaged.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/QMCPageHistory.h"
#include "core/QMCArchive.h"
#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "platform/win_types.h"
#include "stage/QMCCellGrid.h"
#include "title/data/QMCOptionState.h"
#include "title/data/QMCPostcardDraft.h"
#include "title/data/QMCScriptUserHost.h"
#include "title/data/QMCTitleData.h"
#include "title/data/QMCUserSession.h"

class QMCPageWindow;
class QMCPanel;
class QMCStyleSheet;
class QMCBitmapFontList;
class QMCWatch;
struct QMCIndexTarget;

// The name pictures' base name until the screens choose another.
constexpr const char* kNameBitmapBase = "name";

enum : std::int32_t {
    kMsgTitleDataDamaged = 1141,  // "The title data is damaged (%s).\n\nThe program will now end."
};

// The places switch as the title state knows it: the switch registers
// itself and is turned from here (side 0 rest, 1 first side, 2 second side).
class QMCPlacesSwitchLink {
public:
    virtual ~QMCPlacesSwitchLink() = default;
    // Turns the switch to the side; with `sound` the move is heard.
    virtual void SetSide(std::int32_t side, QMCFlag sound) = 0;
    // The places list over the switch's page closed.
    virtual void ListClosed() = 0;
};

class QMCTitleState : public QMCReceiver {
public:
    static constexpr std::int32_t kGridCount = 4;
    static constexpr std::int32_t kVariableIdCount = 11;
    static constexpr std::int32_t kHubTemplateCount = 4;
    static constexpr std::int32_t kOptionTableCount = 5;
    // The option tables by their place in the title state.
    enum OptionTableIndex : std::int32_t { kNarration = 0, kPrintPages, kCopyPages, kPrintPictures, kClosingSounds };
    // The pending navigation steps.
    enum Step : std::int32_t { kNoStep = 0, kStepGoTo = 1, kStepPlaces = 2, kStepOpen = 3, kStepMedia = 5,
                               kStepOpenList = 6, kStepSound = 7, kStepReturn = 8 };

    QMCTitleState();
    ~QMCTitleState() override;
    QMCTitleState(const QMCTitleState&) = delete;
    QMCTitleState& operator=(const QMCTitleState&) = delete;

    // ---- life cycle -------------------------------------------------------
    // Watches the ends of CHANGEPAGE, OPENPAGE, PLAYPICS and PLAYWAVE and the
    // start of on_open; clears the pending step; 1.
    QMCFlag InstallWatches();
    // Reads the block's data; 0 (after a line naming the part) when any part
    // of it is cut short or does not fit, with nothing of the block kept.
    QMCFlag ReadBlock(QMCArchive& archive);
    // ReadBlock, then the user session opens: the five user tables with an
    // empty current user, the style sheet and fonts serve the text classes
    // and the toggles take their saved values. 0 when the block could not
    // be read (reported with kMsgTitleDataDamaged).
    QMCFlag Load(QMCArchive& archive);
    // Saves the current user and the toggles, closes the tables and forgets
    // the toggles; called once, when the user session closes (the state goes).
    void CloseUserData();

    // ---- watches ------------------------------------------------------------
    void OnWatchStart(QMCWatch* watch, std::intptr_t value) override;
    void OnWatchEnd(QMCWatch* watch, std::intptr_t value) override;
    // Pushes the front page onto the page history (Algorithms: history).
    void RecordPageVisit();

    // ---- navigation -------------------------------------------------------
    void GoTo(std::uint32_t pageId);
    void SwitchPlacesAndNavigate(std::uint32_t placesStartPage, std::uint32_t secondPage, std::uint32_t returnPage);
    void NavigateAndOpen(std::uint32_t pageId, std::uint32_t openPage, std::uint32_t returnPage);
    void NavigateTo(std::uint32_t pageId, std::uint32_t openPage, QMCFlag animation, const QMCBaseString& mediaName);
    void NavigateAndOpenList(std::uint32_t pageId, QMCFlag listFlag, std::uint32_t returnPage,
                             const std::vector<std::uint32_t>& pages);
    // A list index entry's target (kinds 1 to 7): 1, 4 and 5 change page and
    // open the listed pages; 2 changes page with a sound; 3 and 6 are
    // NavigateTo; 7 changes page and opens one page. 0 for any other kind.
    QMCFlag RunIndexTarget(const QMCIndexTarget& target);
    void NavigateWithSound(std::uint32_t pageId, std::uint32_t openPage, const QMCBaseString& soundName,
                           std::uint32_t returnPage);
    void ReturnToPage(std::uint32_t pageId);
    // Changes to the page with a fade, as ReturnToPage; 1 when asked to
    // change, 0 when the page is already in front.
    QMCFlag FadeToPage(std::uint32_t pageId);
    void SwitchToPlaces();
    QMCFlag GoBack();
    // Whether the front page's template is one of the four hub templates.
    QMCFlag IsHubTemplate() const;
    void ResetNavigationTarget();

    // Plays the closing sound of the window's template (the fifth option
    // table) and waits for it, dispatching only sound-done messages, for no
    // longer than the sound's length and a margin; 1 when a sound played.
    QMCFlag PlaySoundAndWait(QMCPageWindow* window);

    // ---- places ---------------------------------------------------------------
    // The place's first page (its second while the places-open flag is
    // set); the none value when no entry has the place.
    std::uint32_t GetPlacePage(std::int32_t placeId) const;
    std::int32_t FindPlaceByPage(std::uint32_t page) const;
    // The place page to open over the page: the page's own when it is a
    // place; else the place page of the place the page belongs to, whose
    // own page `changeFirst` names (the page to change to first; the none
    // value when the page is a place). The none value when neither.
    std::uint32_t FindPlacePageOf(std::uint32_t page, std::uint32_t& changeFirst) const;
    void SetPlacesMode(std::int32_t mode) { m_PlacesMode = mode; }
    std::int32_t GetPlacesMode() const { return m_PlacesMode; }
    // The switch side for the places mode: 1 or 2 (mode 0 or 1).
    std::int32_t GetPlacesSwitchSide() const { return m_PlacesMode == 0 ? 1 : 2; }
    void SetPlacesOpen(QMCFlag on) { m_PlacesOpen = on; }
    QMCFlag GetPlacesOpen() const { return m_PlacesOpen; }
    // The PlacesSwitch side: 0 first, 1 second.
    void SetSwitchSide(std::int32_t side) { m_SwitchSide = side; }
    std::int32_t GetSwitchSide() const { return m_SwitchSide; }
    // The page recorded as the places page (navigation bar, command 1).
    void SetPlacesPage(std::uint32_t page) { m_PlacesPage = page; }
    std::uint32_t GetPlacesPage() const { return m_PlacesPage; }

    // ---- places screens -----------------------------------------------------
    // The switch, the places panel and the places page register themselves
    // while they live; an unregister by another object than the one
    // registered changes nothing.
    void RegisterPlacesSwitch(QMCPlacesSwitchLink* placesSwitch) { m_Switch = placesSwitch; }
    void UnregisterPlacesSwitch(const QMCPlacesSwitchLink* placesSwitch) {
        if (m_Switch == placesSwitch) m_Switch = nullptr;
    }
    QMCPlacesSwitchLink* GetPlacesSwitch() const { return m_Switch; }
    void RegisterPlacesPanel(QMCPanel* panel) { m_PlacesPanel = panel; }
    void UnregisterPlacesPanel(const QMCPanel* panel) {
        if (m_PlacesPanel == panel) m_PlacesPanel = nullptr;
    }
    QMCPanel* GetPlacesPanel() const { return m_PlacesPanel; }
    void RegisterPlacesWindow(QMCPageWindow* window) { m_PlacesWindow = window; }
    void UnregisterPlacesWindow(const QMCPageWindow* window) {
        if (m_PlacesWindow == window) m_PlacesWindow = nullptr;
    }
    QMCPageWindow* GetPlacesWindow() const { return m_PlacesWindow; }
    // Where the places page stood when it last moved (main-window client
    // coordinates); the next places page opens there.
    void SetPlacesPosition(const QMCPoint& point) {
        m_PlacesPosition = point;
        m_HasPlacesPosition = 1;
    }
    QMCFlag GetPlacesPosition(QMCPoint& point) const {
        if (m_HasPlacesPosition != 0) point = m_PlacesPosition;
        return m_HasPlacesPosition;
    }
    // The name the places panel hands over with its list.
    void SetPlacesListName(const QMCBaseString& name) { m_PlacesListName = QMCString(name); }
    const QMCString& GetPlacesListName() const { return m_PlacesListName; }
    // The single-places state: the title has one place, so the places
    // panel has nothing to list.
    QMCFlag IsSinglePlace() const { return m_Places.GetCount() == 1 ? 1 : 0; }

    // ---- treks (index -1: the current user's current place) -----------------
    std::int32_t GetTrekCount() const { return m_Treks.GetCount(); }
    const QMCTrekRecord* GetTrek(std::int32_t index) const;
    std::int32_t GetTrekX(std::int32_t index) const;
    std::int32_t GetTrekY(std::int32_t index) const;
    std::int32_t GetTrekValue(std::int32_t index) const;
    std::int32_t GetTrekSkillValue(std::int32_t index, std::int32_t skill) const;
    std::uint32_t GetTrekPhotoPage(std::int32_t index) const;
    // The record's name (the first record's outside the table; empty when
    // there are no treks).
    void GetTrekName(QMCString& name, std::int32_t index) const;
    std::int32_t GetTrekLastValue(std::int32_t index) const;
    // Where index -1 points: the current user's place (set by the user code).
    void SetCurrentPlace(std::int32_t place) { m_CurrentPlace = place; }

    // ---- accessors --------------------------------------------------------------
    std::int32_t GetNoneValue() const { return m_NoneValue; }
    std::int32_t GetTitleValue(std::int32_t n) const;  // 1..8; 0 outside
    // The options page whose print and copy render another page (title
    // value 8).
    std::int32_t GetRenderPageId() const { return m_TitleValues[7]; }
    std::int32_t GetExtraValue(std::int32_t n) const;  // values 9..11; 0 outside
    std::int32_t GetVariableId(std::int32_t n) const;  // 1..11; 0 outside
    // The script number variable of the user's journey count (the third id).
    std::int32_t GetJourneyCountVarId() const { return m_VariableIds[2]; }
    std::int32_t GetHubTemplate(std::int32_t n) const;  // 0..3
    std::int32_t GetPlacesTemplate() const { return m_PlacesTemplate; }
    std::uint32_t GetReopenPage() const { return m_ReopenPage; }
    const QMCCellGrid* GetGrid(std::int32_t n) const;
    const QMCPostcardCatalogue& GetPostcardCatalogue() const { return m_Postcards; }
    const QMCStickerCatalogue& GetStickerCatalogue() const { return m_Stickers; }
    const QMCPlaceTable& GetPlaceTable() const { return m_Places; }
    QMCStyleSheet* GetStyleSheet() const { return m_StyleSheet.get(); }
    QMCBitmapFontList* GetBitmapFonts() const { return m_Fonts.get(); }
    QMCOptionState& GetOptionState() { return m_OptionState; }
    const QMCOptionTable& GetOptionTable(std::int32_t n) const { return m_OptionTables[static_cast<std::size_t>(n)]; }
    const QMCString& GetStickerBookSound1() const { return m_StickerSound1; }
    const QMCString& GetStickerBookSound2() const { return m_StickerSound2; }
    QMCPageHistory& GetPageHistory() { return m_History; }
    QMCUserSession& GetUserSession() { return m_Session; }
    // The postcard activity's words and draft (the postcard screens only).
    QMCPostcardState& GetPostcardState() { return m_PostcardState; }
    // Null until the session opens.
    QMCUserRecord* GetCurrentUser() const { return m_Session.GetCurrentUser(); }
    std::int32_t GetPendingStep() const { return m_Step; }
    QMCFlag IsMediaPending() const { return m_MediaPending; }
    std::uint32_t GetTargetPage() const { return m_TargetPage; }
    std::uint32_t GetOpenPage() const { return m_OpenPage; }
    std::uint32_t GetReturnPage() const { return m_ReturnPage; }
    std::uint32_t GetPageToClose() const { return m_PageToClose; }
    void SetGoToPending(const QMCBaseString& name);
    QMCFlag IsGoToPending() const { return m_GoToPending; }
    void ClearGoToPending() { m_GoToPending = 0; }
    // When a GoTo is pending and the page is not the recorded return page:
    // clears the mark and answers 1 with the GoTo's sound name.
    QMCFlag TakeArrivalSound(std::uint32_t pageId, QMCString& name);
    void ClearWorldMapReturn() { m_WorldMapReturn = 0; }
    void SetWorldMapReturn(std::uint32_t page) {
        m_WorldMapPage = page;
        m_WorldMapReturn = 1;
    }
    QMCFlag GetWorldMapReturn() const { return m_WorldMapReturn; }
    // The map page a world-map scroll left (kept with the return flag).
    std::uint32_t GetWorldMapPage() const { return m_WorldMapPage; }
    void SetBusyPending() { m_BusyPending = 1; }
    void ClearBusyPending() { m_BusyPending = 0; }
    QMCFlag IsBusyPending() const { return m_BusyPending; }
    // Narration is on while its toggle's command (8) is on.
    QMCFlag IsNarrationOn() const { return m_Narration; }
    void SetNarration(QMCFlag on) { m_Narration = on; }
    // Set when a user logs in; every later passport shows read-only.
    QMCFlag IsLoggedIn() const { return m_LoggedIn; }
    void SetLoggedIn(QMCFlag on) { m_LoggedIn = on; }
    // Set at each log-in, cleared by the page that greets the user.
    QMCFlag GetUserChanged() const { return m_UserChanged; }
    void SetUserChanged(QMCFlag on) { m_UserChanged = on; }
    // The sound output, as found when the user data opens: whether its
    // volume can be set, and whether per channel. The device is the one
    // whose level new sounds start with; null when there is no output.
    QMCFlag HasSoundOutput() const { return m_WaveVolume; }
    QMCFlag HasStereoVolume() const { return m_WaveStereoVolume; }
    void SetSoundOutput(QMCFlag volume, QMCFlag stereo) {
        m_WaveVolume = volume;
        m_WaveStereoVolume = stereo;
    }
    plat::HWAVEOUT GetWaveDevice() const;

    // ---- name pictures ----------------------------------------------------------
    // Keeps the base name and loads the bitmap resources base + "1d" and
    // base + "2d", deleting the pictures loaded before.
    void LoadNameBitmaps(const QMCBaseString& baseName);
    const QMCString& GetNameBitmapBase() const { return m_NameBitmapBase; }
    // The first (0) or second (1) name picture; null when not loaded.
    QMCDibSection GetNameBitmap(std::int32_t n) const;

    // The state of the running program (the main frame's application state);
    // null when there is none.
    static QMCTitleState* Get();

private:
    void ClearBlock();
    // Text styles whose face has no bitmap font are drawn in their GDI font.
    void UseGdiFontsWhereNoBitmapFont();
    void ForgetStyleSheet();
    void OpenUserTables();
    // Marks every open page window from the front up to, not including,
    // the bedroom page, then clears the front page's mark.
    void MarkPagesBehind();
    void MarkForNavigation();
    void BeginNavigation(std::uint32_t target, std::int32_t step);
    void ChangePageFor(std::uint32_t target);
    void CloseMarkedPage(std::uint32_t pageId);
    void OpenPage(std::uint32_t pageId);
    void RunPendingStep();
    void PlayArrivalMedia();
    void HandOverGoTo();
    std::int32_t ResolveTrek(std::int32_t index) const;

    std::int32_t m_NoneValue = kTitleNoneValue;
    std::int32_t m_TitleValues[8] = {};
    std::int32_t m_ExtraValues[3] = {};  // values 9, 10, 11
    std::int32_t m_VariableIds[kVariableIdCount] = {};
    std::int32_t m_HubTemplates[kHubTemplateCount] = {};
    std::int32_t m_PlacesTemplate = 0;
    std::uint32_t m_ReopenPage = 0;
    QMCString m_StickerSound1;
    QMCString m_StickerSound2;
    std::array<std::unique_ptr<QMCCellGrid>, kGridCount> m_Grids;
    QMCPostcardCatalogue m_Postcards;
    QMCPostcardState m_PostcardState;
    QMCStickerCatalogue m_Stickers;
    std::unique_ptr<QMCStyleSheet> m_StyleSheet;
    std::unique_ptr<QMCBitmapFontList> m_Fonts;
    QMCOptionState m_OptionState;
    std::array<QMCOptionTable, kOptionTableCount> m_OptionTables{
        QMCOptionTable(QMCOptionTable::ValueKind::String), QMCOptionTable(QMCOptionTable::ValueKind::Number),
        QMCOptionTable(QMCOptionTable::ValueKind::Number), QMCOptionTable(QMCOptionTable::ValueKind::String),
        QMCOptionTable(QMCOptionTable::ValueKind::String)};
    QMCPlaceTable m_Places;
    QMCTrekTable m_Treks;
    QMCPageHistory m_History;
    QMCScriptUserHost m_UserHost;
    QMCUserSession m_Session;
    bool m_SessionOpen = false;

    // Navigation.
    std::array<QMCWatch*, 5> m_Watches = {};
    std::int32_t m_Step = kNoStep;
    QMCFlag m_MediaPending = 0;
    std::uint32_t m_TargetPage = static_cast<std::uint32_t>(kTitleNoneValue);
    std::uint32_t m_OpenPage = static_cast<std::uint32_t>(kTitleNoneValue);
    std::uint32_t m_ReturnPage = static_cast<std::uint32_t>(kTitleNoneValue);
    std::uint32_t m_PlacesStartPage = 0;
    std::uint32_t m_SecondTarget = 0;
    std::uint32_t m_PageToClose = 0;
    QMCFlag m_Animation = 0;
    QMCFlag m_ListFlag = 0;
    QMCString m_MediaName;
    std::vector<std::uint32_t> m_PageList;
    QMCFlag m_BusyPending = 0;
    QMCFlag m_WorldMapReturn = 0;
    std::uint32_t m_WorldMapPage = 0;
    QMCFlag m_GoToPending = 0;
    QMCString m_GoToName;
    std::int32_t m_PlacesMode = 0;
    std::uint32_t m_PlacesPage = 0;
    QMCFlag m_PlacesOpen = 0;
    std::int32_t m_SwitchSide = 0;
    QMCFlag m_Narration = 1;
    QMCFlag m_LoggedIn = 0;
    QMCFlag m_UserChanged = 0;
    std::int32_t m_CurrentPlace = -1;
    QMCFlag m_WaveVolume = 0;
    QMCFlag m_WaveStereoVolume = 0;
    QMCString m_NameBitmapBase{kNameBitmapBase};
    std::array<QMCDibSection, 2> m_NameBitmaps;

    // Places screens (not owned).
    QMCPlacesSwitchLink* m_Switch = nullptr;
    QMCPanel* m_PlacesPanel = nullptr;
    QMCPageWindow* m_PlacesWindow = nullptr;
    QMCPoint m_PlacesPosition;
    QMCFlag m_HasPlacesPosition = 0;
    QMCString m_PlacesListName;
};

// The page data loader's reader of the title-state block: the running
// program's state reads it (Load); 0 when there is no state or the block is
// damaged, which refuses the page data.
QMCFlag ReadTitleStateBlock(QMCArchive& archive);
