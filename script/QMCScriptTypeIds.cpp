/*
 * Defines the global id object and the keyword text of every script keyword from the shared
 * keyword lists, plus the per-type flag tables. AssignScriptTypeIds renumbers each list's ids from
 * 0, then frees and rebuilds the action suppression flags, the display-object flags and the watch
 * registries, sized from the LAST entries. Keyword lookups scan a table up to but not including
 * its LAST entry and fall back to a fixed id. The flag accessors check both the table pointer and
 * the index, so before allocation or after a failed one they answer 0 and change nothing.
 */
#include "script/QMCScriptTypeIds.h"

#include <new>

#include "app/QMCWatch.h"
#include "core/QMCErrorReport.h"
#include "script/QMCTemplateStore.h"

// These pin the table lengths and some keyword positions, so inserting, removing or reordering a
// keyword stops the build instead of silently shifting stored numbers.
static_assert(KwAct::Count == 42 && KwAct::LAST_ACT == 41 && KwAct::ONLINE_SETUP == 40);
static_assert(KwEvt::Count == 12 && KwEvt::on_clickdown == 10);
static_assert(KwEvt::LAST_EVT == 11 && KwAct::LAST_ACT == 41,
              "the watch registries' default sizes follow the keyword tables");
static_assert(KwObj::Count == 40 && KwObj::Include == 38);
static_assert(KwPanel::Count == 20 && KwPanel::LogBookMapPanel == 18);
static_assert(KwPage::Count == 8 && KwPage::SPECIAL_POPUP_PAGE == 6);
static_assert(KwCat::Count == 5);

// Each expansion defines one global initialised from the keyword's number; for example,
// g_Act_CHANGEPAGE starts at 1.
#define PW_DEFINE_ACT(name) QMCActionTypeId g_Act_##name(KwAct::name);
#define PW_DEFINE_EVT(name) QMCEventId g_Evt_##name(KwEvt::name);
#define PW_DEFINE_OBJ(name) QMCObjectTypeId g_Obj_##name(KwObj::name);
#define PW_DEFINE_PANEL(name) QMCPanelTypeId g_Panel_##name(KwPanel::name);
#define PW_DEFINE_PAGE(name) QMCPageTypeId g_Page_##name(KwPage::name);
#define PW_DEFINE_CAT(name) QMCCategoryId g_Cat_##name(KwCat::name);
PW_ACTION_KEYWORDS(PW_DEFINE_ACT)
PW_EVENT_KEYWORDS(PW_DEFINE_EVT)
PW_OBJECT_KEYWORDS(PW_DEFINE_OBJ)
PW_PANEL_KEYWORDS(PW_DEFINE_PANEL)
PW_PAGE_KEYWORDS(PW_DEFINE_PAGE)
PW_CATEGORY_NAMES(PW_DEFINE_CAT)

#define PW_KEYWORD_TEXT(name) #name,
const char* const ActionKeywordTable[KwAct::Count] = {PW_ACTION_KEYWORDS(PW_KEYWORD_TEXT)};
const char* const EventKeywordTable[KwEvt::Count] = {PW_EVENT_KEYWORDS(PW_KEYWORD_TEXT)};
const char* const ObjectKeywordTable[KwObj::Count] = {PW_OBJECT_KEYWORDS(PW_KEYWORD_TEXT)};
const char* const PanelKeywordTable[KwPanel::Count] = {PW_PANEL_KEYWORDS(PW_KEYWORD_TEXT)};
const char* const PageKeywordTable[KwPage::Count] = {PW_PAGE_KEYWORDS(PW_KEYWORD_TEXT)};

namespace {

std::int16_t* g_ActionFlags = nullptr;  // LAST_ACT entries
std::int16_t* g_ObjectFlags = nullptr;  // LAST_OBJ - NULL_OBJ entries
std::int32_t g_ActionFlagCount = 0;
std::int32_t g_ObjectFlagCount = 0;

// Index of the keyword in the first `searched` entries of the table, or -1.
int FindKeyword(const char* const* table, int searched, const QMCBaseString& keyword) {
    for (int i = 0; i < searched; ++i) {
        // The scan stops at the first equal entry, so of two equal texts only the lower index can
        // be found.
        if (keyword.IsEqual(QMCBaseString(table[i]))) return i;
    }
    return -1;
}

const char* KeywordAt(const char* const* table, int count, std::int32_t number) {
    // The bound is the full table length, so the LAST entry's id still yields its text (41 gives
    // "LAST_ACT"), while negative or larger ids give null.
    return number >= 0 && number < count ? table[number] : nullptr;
}

}  // namespace

void AssignScriptTypeIds() {
    std::int32_t counter = 0;
#define PW_NUMBER(prefix, name) prefix##name.SetValue(counter++);
#define PW_NUMBER_ACT(name) PW_NUMBER(g_Act_, name)
#define PW_NUMBER_EVT(name) PW_NUMBER(g_Evt_, name)
#define PW_NUMBER_OBJ(name) PW_NUMBER(g_Obj_, name)
#define PW_NUMBER_PANEL(name) PW_NUMBER(g_Panel_, name)
#define PW_NUMBER_PAGE(name) PW_NUMBER(g_Page_, name)
#define PW_NUMBER_CAT(name) PW_NUMBER(g_Cat_, name)
    PW_ACTION_KEYWORDS(PW_NUMBER_ACT)
    counter = 0;
    PW_EVENT_KEYWORDS(PW_NUMBER_EVT)
    counter = 0;
    PW_OBJECT_KEYWORDS(PW_NUMBER_OBJ)
    counter = 0;
    PW_PANEL_KEYWORDS(PW_NUMBER_PANEL)
    counter = 0;
    PW_PAGE_KEYWORDS(PW_NUMBER_PAGE)
    counter = 0;
    PW_CATEGORY_NAMES(PW_NUMBER_CAT)

    // A second call starts the tables afresh.
    FreeScriptTypeTables();
    g_ActionFlagCount = g_Act_LAST_ACT.GetValue();
    // The empty parentheses zero all 41 flags, so no action type starts suppressed; if allocation
    // fails, the count drops to 0 and every accessor treats the table as empty.
    g_ActionFlags = new (std::nothrow) std::int16_t[g_ActionFlagCount]();
    if (g_ActionFlags == nullptr) g_ActionFlagCount = 0;
    // The watch lists of the event machinery, one per event id and per action type.
    AllocateWatchRegistries(KwEvt::LAST_EVT, KwAct::LAST_ACT);
    // With NULL_OBJ at 0 and LAST_OBJ at 39, this gives 39 flags.
    g_ObjectFlagCount = g_Obj_LAST_OBJ.GetValue() - g_Obj_NULL_OBJ.GetValue();
    g_ObjectFlags = new (std::nothrow) std::int16_t[g_ObjectFlagCount]();
    if (g_ObjectFlags == nullptr) g_ObjectFlagCount = 0;
}

void FreeScriptTypeTables() {
    delete[] g_ActionFlags;
    g_ActionFlags = nullptr;
    g_ActionFlagCount = 0;
    // The watch registries are released together with the flag tables, matching where
    // AssignScriptTypeIds allocates them.
    FreeWatchRegistries();
    delete[] g_ObjectFlags;
    g_ObjectFlags = nullptr;
    g_ObjectFlagCount = 0;
}

QMCActionTypeId FindActionType(const QMCBaseString& keyword) {
    const int i = FindKeyword(ActionKeywordTable, KwAct::LAST_ACT, keyword);
    // The search excludes LAST_ACT, so getting LAST_ACT back always means no match.
    return i >= 0 ? QMCActionTypeId(i) : g_Act_LAST_ACT;
}

QMCEventId FindEventId(const QMCBaseString& keyword) {
    const int i = FindKeyword(EventKeywordTable, KwEvt::LAST_EVT, keyword);
    // Here the fallback is NULL_EVT, the same value a match on the text "NULL_EVT" gives, so a
    // caller cannot tell the two apart.
    return i >= 0 ? QMCEventId(i) : g_Evt_NULL_EVT;
}

QMCObjectTypeId FindObjectType(const QMCBaseString& keyword) {
    const int i = FindKeyword(ObjectKeywordTable, KwObj::LAST_OBJ, keyword);
    return i >= 0 ? QMCObjectTypeId(i) : g_Obj_LAST_OBJ;
}

// The message shows the number the lookup answers (the table's end
// marker): the keyword text is not a number.
QMCPanelTypeId FindPanelType(const QMCBaseString& keyword) {
    const int i = FindKeyword(PanelKeywordTable, KwPanel::LAST_PANEL, keyword);
    if (i >= 0) return QMCPanelTypeId(i);
    // Example: an unknown panel keyword reports 19, the LAST_PANEL number, and returns that id; an
    // unknown page keyword likewise reports and returns 7.
    OhNoItsAnError(kMsgWeirdPageType, static_cast<int>(g_Panel_LAST_PANEL.GetValue()));
    return g_Panel_LAST_PANEL;
}

QMCPageTypeId FindPageType(const QMCBaseString& keyword) {
    const int i = FindKeyword(PageKeywordTable, KwPage::LAST_PAGE, keyword);
    if (i >= 0) return QMCPageTypeId(i);
    OhNoItsAnError(kMsgWeirdPageType, static_cast<int>(g_Page_LAST_PAGE.GetValue()));
    return g_Page_LAST_PAGE;
}

const char* GetActionKeyword(QMCActionTypeId id) { return KeywordAt(ActionKeywordTable, KwAct::Count, id.GetValue()); }
const char* GetEventKeyword(QMCEventId id) { return KeywordAt(EventKeywordTable, KwEvt::Count, id.GetValue()); }
const char* GetObjectKeyword(QMCObjectTypeId id) { return KeywordAt(ObjectKeywordTable, KwObj::Count, id.GetValue()); }
const char* GetPanelKeyword(QMCPanelTypeId id) { return KeywordAt(PanelKeywordTable, KwPanel::Count, id.GetValue()); }
const char* GetPageKeyword(QMCPageTypeId id) { return KeywordAt(PageKeywordTable, KwPage::Count, id.GetValue()); }

QMCFlag IsActionTypeSuppressed(QMCActionTypeId id) {
    const std::int32_t i = id.GetValue();
    // Answers the stored flag, which only the two setters below change, to 1 or to 0.
    return (g_ActionFlags != nullptr && i >= 0 && i < g_ActionFlagCount) ? g_ActionFlags[i] : 0;
}

void DisableActionType(QMCActionTypeId id) {
    const std::int32_t i = id.GetValue();
    if (g_ActionFlags != nullptr && i >= 0 && i < g_ActionFlagCount) g_ActionFlags[i] = 1;
}

void EnableActionType(QMCActionTypeId id) {
    const std::int32_t i = id.GetValue();
    if (g_ActionFlags != nullptr && i >= 0 && i < g_ActionFlagCount) g_ActionFlags[i] = 0;
}

std::int32_t GetActionFlagCount() { return g_ActionFlagCount; }

QMCFlag IsObjectTypeDisabled(QMCObjectTypeId id) {
    // The index is taken relative to NULL_OBJ's number; with NULL_OBJ at 0, Bitmap (1) uses slot
    // 1.
    const std::int32_t i = id.GetValue() - g_Obj_NULL_OBJ.GetValue();
    return (g_ObjectFlags != nullptr && i >= 0 && i < g_ObjectFlagCount) ? g_ObjectFlags[i] : 0;
}

void DisableObjectType(QMCObjectTypeId id) {
    const std::int32_t i = id.GetValue() - g_Obj_NULL_OBJ.GetValue();
    if (g_ObjectFlags != nullptr && i >= 0 && i < g_ObjectFlagCount) g_ObjectFlags[i] = 1;
}

void EnableObjectType(QMCObjectTypeId id) {
    const std::int32_t i = id.GetValue() - g_Obj_NULL_OBJ.GetValue();
    if (g_ObjectFlags != nullptr && i >= 0 && i < g_ObjectFlagCount) g_ObjectFlags[i] = 0;
}

std::int32_t GetObjectFlagCount() { return g_ObjectFlagCount; }
