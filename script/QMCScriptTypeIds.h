// Script type ids and keyword tables. The page data names every action,
// event, display object, panel and page by the index of its keyword in one
// of five keyword tables, so the order of the tables below is part of the
// page data format. Each keyword has one global id object; start-up
// (AssignScriptTypeIds) numbers them in keyword order and allocates the
// per-type tables (action suppression flags, display-object type flags and
// the watch-list arrays of the event machinery).
//
// The globals already hold their final numbers from static initialisation,
// so code that runs before start-up (registration at load time, tests)
// sees the same ids; AssignScriptTypeIds numbers them again in the same
// order.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCString.h"

// The keyword lists, in table order (the index is the keyword's number).
#define PW_ACTION_KEYWORDS(X)                                                                              \
    X(NULL_ACT) X(CHANGEPAGE) X(OPENPAGE) X(MOVIEPLAYPICS) X(STOPPICS) X(SEEKPICS) X(navcontrol) X(GoTo)   \
    X(Command) X(Stickerbook) X(Postcard) X(PLAYWAVE) X(PlayRandomWave) X(PlayRandomPics) X(Wait)          \
    X(ClosePage) X(SendMessage) X(SetAmbientVolume) X(SendMessageEx) X(SendMessageInt) X(FadeToPage)       \
    X(Option) X(PlayNavSound) X(Quit) X(PLAYPRELOADPICS) X(PlayRandomOffsetPics) X(CloseAllPopups)         \
    X(OpenAsChildOfPrev) X(DeferUpdate) X(PLAYPICS) X(BLEND) X(PlayStickerNarration) X(PLAYVIDEO)          \
    X(STOPVIDEO) X(seekVIDEO) X(SetTrekSkill) X(OpenTrekPopup) X(CloseChildPages)                          \
    X(CloseEnvelopeChildPages) X(GO_URL) X(ONLINE_SETUP) X(LAST_ACT)

#define PW_EVENT_KEYWORDS(X)                                                                                \
    X(NULL_EVT) X(on_activateapp) X(on_deactivateapp) X(on_open) X(on_preopen) X(on_close) X(on_finish)   \
    X(on_click) X(on_load) X(on_panelclose) X(on_clickdown) X(LAST_EVT)

#define PW_OBJECT_KEYWORDS(X)                                                                               \
    X(NULL_OBJ) X(Bitmap) X(Hotspot) X(Dragger) X(ParaText) X(WordBox) X(EditBox) X(Locator) X(Sprite)      \
    X(ClipRect) X(LocatorHotspot) X(AnimHotspot) X(MovieControl) X(Noticeboard) X(Sticker) X(Button)        \
    X(AnimControl) X(FactFile) X(ToggleButton) X(ScrollBar) X(Collage) X(GroupCollage) X(CollageButton)     \
    X(AZBar) X(PlacesSwitch) X(StashedBitmap) X(TechHelp) X(NoCloseHotspot) X(NavBarHotspot)                \
    X(videocontrol) X(SetFirstGroupCollage) X(NonEditBox) X(FlyTheFlag) X(TrekClue) X(TrekAnswer)           \
    X(UserName) X(MiniPhoto) X(TrekHotspot) X(Include) X(LAST_OBJ)

#define PW_PANEL_KEYWORDS(X)                                                                                \
    X(NULL_PANEL) X(Display) X(WorldMap) X(Places) X(Locator) X(ScrollyPanel) X(SpritePanel)               \
    X(FrontPostcardPanel) X(RearPostcardPanel) X(NavPanel) X(LoginPanel) X(StickerPanel) X(JourneyPanel)    \
    X(BedroomPanel) X(TransparentPanel) X(CertificatePanel) X(OptionPanel) X(TransSpritePanel)              \
    X(LogBookMapPanel) X(LAST_PANEL)

#define PW_PAGE_KEYWORDS(X)                                                                                 \
    X(NULL_PAGE) X(BASE_PAGE) X(CHILD_PAGE) X(PLACES_PAGE) X(POPUP_PAGE) X(TRANSPOPUP_PAGE)                \
    X(SPECIAL_POPUP_PAGE) X(LAST_PAGE)

// Media categories have no keyword texts.
#define PW_CATEGORY_NAMES(X) X(NullCategory) X(Wave) X(Animation) X(Movie) X(LastCategory)

#define PW_KEYWORD_ENUM_ENTRY(name) name,

// The keyword numbers as constants (for switch statements, the page data
// writer and tests): KwAct::CHANGEPAGE == 1 and so on; Count is the table
// length.
namespace KwAct {
enum : std::int16_t { PW_ACTION_KEYWORDS(PW_KEYWORD_ENUM_ENTRY) Count };
}
namespace KwEvt {
enum : std::int16_t { PW_EVENT_KEYWORDS(PW_KEYWORD_ENUM_ENTRY) Count };
}
namespace KwObj {
enum : std::int16_t { PW_OBJECT_KEYWORDS(PW_KEYWORD_ENUM_ENTRY) Count };
}
namespace KwPanel {
enum : std::int16_t { PW_PANEL_KEYWORDS(PW_KEYWORD_ENUM_ENTRY) Count };
}
namespace KwPage {
enum : std::int16_t { PW_PAGE_KEYWORDS(PW_KEYWORD_ENUM_ENTRY) Count };
}
namespace KwCat {
enum : std::int16_t { PW_CATEGORY_NAMES(PW_KEYWORD_ENUM_ENTRY) Count };
}

// The six id types: a 16-bit signed value, compared and passed by value.
// NOLINTBEGIN(bugprone-macro-parentheses): the argument is a class name.
#define PW_DECLARE_TYPE_ID(Class)                                                     \
    class Class {                                                                      \
    public:                                                                            \
        constexpr Class() : m_Value(0) {}                                              \
        constexpr Class(std::int32_t value) : m_Value(static_cast<std::int16_t>(value)) {} \
        constexpr std::int32_t GetValue() const { return m_Value; }                    \
        constexpr void SetValue(std::int32_t value) { m_Value = static_cast<std::int16_t>(value); } \
        friend constexpr bool operator==(Class a, Class b) { return a.m_Value == b.m_Value; } \
        friend constexpr bool operator!=(Class a, Class b) { return a.m_Value != b.m_Value; } \
                                                                                       \
    private:                                                                           \
        std::int16_t m_Value;                                                          \
    };
// NOLINTEND(bugprone-macro-parentheses)

PW_DECLARE_TYPE_ID(QMCActionTypeId)
PW_DECLARE_TYPE_ID(QMCEventId)
PW_DECLARE_TYPE_ID(QMCObjectTypeId)
PW_DECLARE_TYPE_ID(QMCPanelTypeId)
PW_DECLARE_TYPE_ID(QMCPageTypeId)
PW_DECLARE_TYPE_ID(QMCCategoryId)
#undef PW_DECLARE_TYPE_ID

// One global id per keyword: g_Act_CHANGEPAGE, g_Evt_on_click,
// g_Obj_Bitmap, g_Panel_WorldMap, g_Page_BASE_PAGE, g_Cat_Wave.
#define PW_DECLARE_ACT(name) extern QMCActionTypeId g_Act_##name;
#define PW_DECLARE_EVT(name) extern QMCEventId g_Evt_##name;
#define PW_DECLARE_OBJ(name) extern QMCObjectTypeId g_Obj_##name;
#define PW_DECLARE_PANEL(name) extern QMCPanelTypeId g_Panel_##name;
#define PW_DECLARE_PAGE(name) extern QMCPageTypeId g_Page_##name;
#define PW_DECLARE_CAT(name) extern QMCCategoryId g_Cat_##name;
PW_ACTION_KEYWORDS(PW_DECLARE_ACT)
PW_EVENT_KEYWORDS(PW_DECLARE_EVT)
PW_OBJECT_KEYWORDS(PW_DECLARE_OBJ)
PW_PANEL_KEYWORDS(PW_DECLARE_PANEL)
PW_PAGE_KEYWORDS(PW_DECLARE_PAGE)
PW_CATEGORY_NAMES(PW_DECLARE_CAT)
#undef PW_DECLARE_ACT
#undef PW_DECLARE_EVT
#undef PW_DECLARE_OBJ
#undef PW_DECLARE_PANEL
#undef PW_DECLARE_PAGE
#undef PW_DECLARE_CAT

// The keyword texts; the index is the keyword's number.
extern const char* const ActionKeywordTable[KwAct::Count];
extern const char* const EventKeywordTable[KwEvt::Count];
extern const char* const ObjectKeywordTable[KwObj::Count];
extern const char* const PanelKeywordTable[KwPanel::Count];
extern const char* const PageKeywordTable[KwPage::Count];

// Numbers every id in keyword order and allocates the per-type tables.
// Called once by the title's start-up before the page data is read.
void AssignScriptTypeIds();
// Frees the tables (shut-down).
void FreeScriptTypeTables();


// Keyword lookups: case-insensitive, first match; the NULL entry can match,
// the LAST entry never does.
QMCActionTypeId FindActionType(const QMCBaseString& keyword);   // no match: LAST_ACT
QMCEventId FindEventId(const QMCBaseString& keyword);           // no match: NULL_EVT
QMCObjectTypeId FindObjectType(const QMCBaseString& keyword);   // no match: LAST_OBJ
QMCPanelTypeId FindPanelType(const QMCBaseString& keyword);     // no match: 1014, LAST_PANEL
QMCPageTypeId FindPageType(const QMCBaseString& keyword);       // no match: 1014, LAST_PAGE

// The keyword text of an id; null outside its table.
const char* GetActionKeyword(QMCActionTypeId id);
const char* GetEventKeyword(QMCEventId id);
const char* GetObjectKeyword(QMCObjectTypeId id);
const char* GetPanelKeyword(QMCPanelTypeId id);
const char* GetPageKeyword(QMCPageTypeId id);

// Action-type suppression flags (action numbers 0 to 40). An id outside
// the table is never suppressed and cannot be changed.
QMCFlag IsActionTypeSuppressed(QMCActionTypeId id);
void DisableActionType(QMCActionTypeId id);
void EnableActionType(QMCActionTypeId id);
// Number of suppression flags (LAST_ACT).
std::int32_t GetActionFlagCount();

// Display-object type flags (object numbers 0 to 38, indexed by the
// number minus NULL_OBJ's). Outside the table: not disabled, not settable.
QMCFlag IsObjectTypeDisabled(QMCObjectTypeId id);
void DisableObjectType(QMCObjectTypeId id);
void EnableObjectType(QMCObjectTypeId id);
std::int32_t GetObjectFlagCount();

// Messages of the lookups.
enum : std::int32_t {
    kMsgWeirdPageType = 1014,        // "Weird page type '%d' found!"
};
