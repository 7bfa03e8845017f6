// Keyword tables and type ids: the numbers each keyword gets, the lookups
// with their answers for unknown keywords, and the per-type flag tables.
#include <gtest/gtest.h>

#include "app/QMCWatch.h"
#include "core/QMCErrorReport.h"
#include "script/QMCScriptTypeIds.h"

namespace {

class KeywordTables : public ::testing::Test {
protected:
    // Renumbering in SetUp also clears the flag tables, so each test starts with nothing
    // suppressed or disabled.
    void SetUp() override {
        SetStartedFlag(1);
        AssignScriptTypeIds();
    }
    // Leaves the tables as start-up makes them for whatever runs next.
    void TearDown() override { AssignScriptTypeIds(); }
};

// Each table starts with its NULL_ entry and ends with its LAST_ entry, and the counts include
// both. The lookup loops stop one short because no LAST_ keyword is ever matched: for events the
// no-match answer is 0, not 11.
TEST_F(KeywordTables, EveryKeywordIsNumberedByItsTableIndex) {
    struct Table {
        const char* const* keywords;
        int count;
        const char* first;
        const char* last;
    };
    const Table tables[] = {
        {ActionKeywordTable, 42, "NULL_ACT", "LAST_ACT"},
        {EventKeywordTable, 12, "NULL_EVT", "LAST_EVT"},
        {ObjectKeywordTable, 40, "NULL_OBJ", "LAST_OBJ"},
        {PanelKeywordTable, 20, "NULL_PANEL", "LAST_PANEL"},
        {PageKeywordTable, 8, "NULL_PAGE", "LAST_PAGE"},
    };
    for (const Table& t : tables) {
        EXPECT_STREQ(t.keywords[0], t.first);
        EXPECT_STREQ(t.keywords[t.count - 1], t.last);
    }
    // Each keyword's lookup gives its index; a keyword that appears twice in
    // a table does not exist, so the first match is the keyword itself.
    for (int i = 0; i < 41; ++i) EXPECT_EQ(FindActionType(ActionKeywordTable[i]).GetValue(), i) << ActionKeywordTable[i];
    for (int i = 0; i < 11; ++i) EXPECT_EQ(FindEventId(EventKeywordTable[i]).GetValue(), i) << EventKeywordTable[i];
    for (int i = 0; i < 39; ++i) EXPECT_EQ(FindObjectType(ObjectKeywordTable[i]).GetValue(), i) << ObjectKeywordTable[i];
    for (int i = 0; i < 19; ++i) EXPECT_EQ(FindPanelType(PanelKeywordTable[i]).GetValue(), i) << PanelKeywordTable[i];
    for (int i = 0; i < 7; ++i) EXPECT_EQ(FindPageType(PageKeywordTable[i]).GetValue(), i) << PageKeywordTable[i];
}

// Each global holds its keyword's table index; the media categories follow the same pattern, with
// Wave 1, Movie 3 and LastCategory 4.
TEST_F(KeywordTables, GlobalsCarryTheKeywordNumbers) {
    EXPECT_EQ(g_Act_CHANGEPAGE.GetValue(), 1);
    EXPECT_EQ(g_Act_PLAYWAVE.GetValue(), 11);
    EXPECT_EQ(g_Act_SendMessage.GetValue(), 16);
    EXPECT_EQ(g_Act_PLAYPICS.GetValue(), 29);
    EXPECT_EQ(g_Act_PlayStickerNarration.GetValue(), 31);
    EXPECT_EQ(g_Act_ONLINE_SETUP.GetValue(), 40);
    EXPECT_EQ(g_Act_LAST_ACT.GetValue(), 41);
    EXPECT_EQ(g_Evt_on_open.GetValue(), 3);
    EXPECT_EQ(g_Evt_on_click.GetValue(), 7);
    EXPECT_EQ(g_Evt_on_clickdown.GetValue(), 10);
    EXPECT_EQ(g_Evt_LAST_EVT.GetValue(), 11);
    EXPECT_EQ(g_Obj_Sprite.GetValue(), 8);
    EXPECT_EQ(g_Obj_NavBarHotspot.GetValue(), 28);
    EXPECT_EQ(g_Obj_Include.GetValue(), 38);
    EXPECT_EQ(g_Obj_LAST_OBJ.GetValue(), 39);
    EXPECT_EQ(g_Panel_Locator.GetValue(), 4);
    EXPECT_EQ(g_Panel_LogBookMapPanel.GetValue(), 18);
    EXPECT_EQ(g_Page_SPECIAL_POPUP_PAGE.GetValue(), 6);
    EXPECT_EQ(g_Page_LAST_PAGE.GetValue(), 7);
    EXPECT_EQ(g_Cat_Wave.GetValue(), 1);
    EXPECT_EQ(g_Cat_Movie.GetValue(), 3);
    EXPECT_EQ(g_Cat_LastCategory.GetValue(), 4);
    // Panel "Locator" and object "Locator" are different tables.
    EXPECT_EQ(g_Obj_Locator.GetValue(), 7);
    // The same text answers 7 in the object table and 4 in the panel table.
    EXPECT_EQ(FindObjectType("Locator").GetValue(), 7);
    EXPECT_EQ(FindPanelType("Locator").GetValue(), 4);
}

// Matching ignores case ("bitmap" gives object 1), and each table answers its own no-match value:
// actions 41, events 0, objects 39. NULL_ACT matches itself at 0, while an empty text and the near
// miss "Hotspotx" are no match, so there is no prefix matching.
TEST_F(KeywordTables, LookupsIgnoreCaseAndAnswerTheirOwnNoMatch) {
    struct Case {
        const char* text;
        int action, event, object;
    };
    const Case cases[] = {
        {"changepage", 1, 0, 39},
        {"ON_CLICK", 41, 7, 39},
        {"bitmap", 41, 0, 1},
        {"NULL_ACT", 0, 0, 39},
        {"LAST_ACT", 41, 0, 39},   // 41 only because nothing matched
        {"LAST_EVT", 41, 0, 39},
        {"LAST_OBJ", 41, 0, 39},
        {"", 41, 0, 39},
        {"Hotspotx", 41, 0, 39},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindActionType(c.text).GetValue(), c.action) << c.text;
        EXPECT_EQ(FindEventId(c.text).GetValue(), c.event) << c.text;
        EXPECT_EQ(FindObjectType(c.text).GetValue(), c.object) << c.text;
    }
}

// Unlike the other lookups, panel and page lookups report id 1014 when nothing matches and answer
// their LAST_ index, 19 or 7; "worldmap" still matches, which shows case is ignored.
TEST_F(KeywordTables, PanelAndPageLookupsReportAnUnknownKeyword) {
    struct Case {
        const char* text;
        int panel, page;
    };
    const Case cases[] = {
        {"worldmap", 2, 7},
        {"base_page", 19, 1},
        {"LAST_PANEL", 19, 7},
        {"LAST_PAGE", 19, 7},
        {"Nowhere", 19, 7},
    };
    for (const Case& c : cases) {
        OhNoItsAnError(kMsgTitleName);  // a message without a box: resets the last id
        EXPECT_EQ(FindPanelType(c.text).GetValue(), c.panel) << c.text;
        // An answer of 19 must come with report 1014; any other answer must leave the reset id in
        // place, which proves a match reports nothing.
        EXPECT_EQ(GetLastReportedId(), c.panel == 19 ? 1014 : kMsgTitleName) << c.text;
        OhNoItsAnError(kMsgTitleName);
        EXPECT_EQ(FindPageType(c.text).GetValue(), c.page) << c.text;
        EXPECT_EQ(GetLastReportedId(), c.page == 7 ? 1014 : kMsgTitleName) << c.text;
    }
}

// Keyword texts are answered for indexes 0 up to the LAST_ index inclusive: event 11 gives
// "LAST_EVT", while event 12, action -1 and page 0x7FFF give null.
TEST_F(KeywordTables, KeywordTextsOfIdsStayInsideTheirTables) {
    EXPECT_STREQ(GetActionKeyword(g_Act_seekVIDEO), "seekVIDEO");
    EXPECT_STREQ(GetEventKeyword(QMCEventId(11)), "LAST_EVT");
    EXPECT_EQ(GetEventKeyword(QMCEventId(12)), nullptr);
    EXPECT_EQ(GetActionKeyword(QMCActionTypeId(-1)), nullptr);
    EXPECT_EQ(GetPageKeyword(QMCPageTypeId(0x7FFF)), nullptr);
    EXPECT_STREQ(GetObjectKeyword(g_Obj_videocontrol), "videocontrol");
    EXPECT_STREQ(GetPanelKeyword(g_Panel_NavPanel), "NavPanel");
}

// Flags cover the indexes below LAST_: 41 action flags (0 to 40) and 39 object flags (0 to 38).
// Setting outside them is ignored and queries outside them answer 0, which the loop from -2 to 44
// checks right after SetUp.
TEST_F(KeywordTables, SuppressionAndObjectFlagsCoverTheirNumbersOnly) {
    EXPECT_EQ(GetActionFlagCount(), 41);
    EXPECT_EQ(GetObjectFlagCount(), 39);
    for (int i = -2; i < 45; ++i) EXPECT_EQ(IsActionTypeSuppressed(QMCActionTypeId(i)), 0) << i;

    DisableActionType(g_Act_PLAYWAVE);
    DisableActionType(QMCActionTypeId(40));
    DisableActionType(QMCActionTypeId(41));   // outside: ignored
    DisableActionType(QMCActionTypeId(-1));   // outside: ignored
    EXPECT_EQ(IsActionTypeSuppressed(g_Act_PLAYWAVE), 1);
    EXPECT_EQ(IsActionTypeSuppressed(QMCActionTypeId(40)), 1);
    EXPECT_EQ(IsActionTypeSuppressed(QMCActionTypeId(41)), 0);
    EnableActionType(g_Act_PLAYWAVE);
    EXPECT_EQ(IsActionTypeSuppressed(g_Act_PLAYWAVE), 0);

    DisableObjectType(g_Obj_TrekClue);
    DisableObjectType(g_Obj_LAST_OBJ);  // outside: ignored
    EXPECT_EQ(IsObjectTypeDisabled(g_Obj_TrekClue), 1);
    EXPECT_EQ(IsObjectTypeDisabled(g_Obj_LAST_OBJ), 0);
    EXPECT_EQ(IsObjectTypeDisabled(QMCObjectTypeId(-5)), 0);
    EnableObjectType(g_Obj_TrekClue);
    EXPECT_EQ(IsObjectTypeDisabled(g_Obj_TrekClue), 0);

    // Start-up again starts with clear tables.
    DisableActionType(g_Act_Wait);
    // Start-up rebuilds the flag tables clear, so the Wait suppression does not survive it.
    AssignScriptTypeIds();
    EXPECT_EQ(IsActionTypeSuppressed(g_Act_Wait), 0);

    // Without the tables nothing is suppressed and nothing can be set.
    FreeScriptTypeTables();
    DisableActionType(g_Act_Wait);
    EXPECT_EQ(IsActionTypeSuppressed(g_Act_Wait), 0);
    EXPECT_EQ(GetActionFlagCount(), 0);
}

// The watch lists of the event machinery are sized by the keyword tables
// at start-up.
TEST_F(KeywordTables, StartUpSizesTheWatchListsByTheKeywordTables) {
    // The registries first get sizes of 2 and 2; start-up must then replace them with LAST_EVT
    // (11) and LAST_ACT (41).
    AllocateWatchRegistries(2, 2);
    AssignScriptTypeIds();
    EXPECT_EQ(GetEventWatchIdCount(), KwEvt::LAST_EVT);
    EXPECT_EQ(GetActionWatchIdCount(), KwAct::LAST_ACT);
}

}  // namespace
