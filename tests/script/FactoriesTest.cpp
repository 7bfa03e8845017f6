// The factories: registration by keyword, what each creator answers for
// registered, unregistered and out-of-table ids, cloning and the action
// list reading and comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "script/QMCFactories.h"

namespace {

// A stand-in action class: the factory treats actions as opaque, so the
// record's functions convert between this type and the opaque pointer.
struct FakeAction : public QMCObject {
    // The constructor stores the type baked into the creator, so a test can tell whether a factory
    // kept it or overwrote it through setTypeId.
    explicit FakeAction(std::int16_t ctorType) : type(ctorType) {}
    std::int16_t type;
    std::int32_t parameter = 0;
    // Only the record's copy function sets this to 1, so a value of 1 shows that a clone went
    // through copy and not just through create.
    int copiedFrom = 0;
};
// Counts FakeActions made minus those destroyed through the record; TearDown expects zero, so each
// test must delete every action it makes exactly once.
int g_Live = 0;
// When set, readParameters still reads its value but then answers 0; SetUp clears it, and a test
// that sets it clears it again itself.
bool g_FailParameters = false;

// Fake casts an opaque action back to a FakeAction, which holds because every action here comes
// from FakeClass's create, which casts a FakeAction the other way.
FakeAction* Fake(QMCAction* a) { return reinterpret_cast<FakeAction*>(a); }
const FakeAction* Fake(const QMCAction* a) { return reinterpret_cast<const FakeAction*>(a); }

// Builds a complete record whose create always makes CtorType; registering one template for two
// keywords, as SetUp does, makes both keywords create that same type until setTypeId overwrites
// it.
template <std::int16_t CtorType>
QMCActionClass FakeClass() {
    QMCActionClass c;
    c.create = []() -> QMCAction* {
        ++g_Live;
        return reinterpret_cast<QMCAction*>(new FakeAction(CtorType));
    };
    // The factory creates the target first, so copy only overwrites type and parameter and marks
    // the target as copied.
    c.copy = [](QMCAction& target, const QMCAction& source) {
        Fake(&target)->type = Fake(&source)->type;
        Fake(&target)->parameter = Fake(&source)->parameter;
        Fake(&target)->copiedFrom = 1;
    };
    c.setTypeId = [](QMCAction& a, QMCActionTypeId id) { Fake(&a)->type = static_cast<std::int16_t>(id.GetValue()); };
    c.getTypeId = [](const QMCAction& a) { return QMCActionTypeId(Fake(&a)->type); };
    // The value is read before success is decided, so a refused record has still consumed its
    // parameter bytes; the event target is ignored.
    c.readParameters = [](QMCAction& a, QMCArchive& archive, QMCEventTarget*) -> QMCFlag {
        archive.ReadInt32(Fake(&a)->parameter);
        return g_FailParameters ? 0 : 1;
    };
    // The only place g_Live goes down, so an action freed some other way would leave TearDown's
    // count nonzero.
    c.destroy = [](QMCAction* a) {
        --g_Live;
        delete Fake(a);
    };
    c.asObject = [](QMCAction* a) -> QMCObject* { return Fake(a); };
    return c;
}

// A list of opaque actions with the list operations the templates use.
struct FakeList {
    // The list owns its items: the destructor deletes each one, so lists that share pointers must
    // be emptied, all but one, before they are destroyed.
    std::vector<QMCAction*> items;
    ~FakeList() {
        for (QMCAction* a : items) DeleteAction(a);
    }
    QMCFlag AddTail(QMCAction* a) {
        items.push_back(a);
        return 1;
    }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(items.size()); }
    QMCAction* GetHead() { return items.empty() ? nullptr : items[0]; }
    // A linear search that answers null for the last item, for an item not in the list and for
    // lists of fewer than two; with a duplicate pointer it answers the successor of the first
    // occurrence.
    QMCAction* GetNext(QMCAction* a) {
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            if (items[i] == a) return items[i + 1];
        }
        return nullptr;
    }
};

// Counts MakePopup calls so a test can see that the page factory really called the registered
// maker.
int g_PageMade = 0;
// Answers the address of a static int cast to a page window: never null, and the tests never use
// it as a page or free it.
QMCPageWindow* MakePopup() {
    ++g_PageMade;
    static int dummy;
    return reinterpret_cast<QMCPageWindow*>(&dummy);
}

class Factories : public ::testing::Test {
protected:
    // The tables are renumbered and the registrations cleared before the three registrations, so
    // each test starts with exactly the PLAYWAVE, PlayStickerNarration and CHANGEPAGE classes.
    void SetUp() override {
        SetStartedFlag(1);
        AssignScriptTypeIds();
        ClearFactoryRegistrations();
        g_FailParameters = false;
        ASSERT_EQ(RegisterActionClass("PLAYWAVE", FakeClass<KwAct::PLAYWAVE>()), 1);
        // PlayStickerNarration makes the PLAYWAVE class.
        ASSERT_EQ(RegisterActionClass(KwAct::PlayStickerNarration, FakeClass<KwAct::PLAYWAVE>()), 1);
        // The lower-case name still registers CHANGEPAGE, because the keyword match ignores case.
        ASSERT_EQ(RegisterActionClass("changepage", FakeClass<KwAct::CHANGEPAGE>()), 1);
    }
    // Registrations are cleared before the tables are renumbered, then the live count is checked,
    // so a leaked or doubly deleted action fails the test that caused it.
    void TearDown() override {
        ClearFactoryRegistrations();
        AssignScriptTypeIds();
        EXPECT_EQ(g_Live, 0);
    }
    // As a fixture member it is built before SetUp and destroyed after TearDown.
    QMCFactoryRegistrationsSaver saved_;
};

// Action registration refuses both sentinels, the number 42 outside the table, unknown and
// sentinel names, a null name and an empty record; Wait stays unregistered after its refusal.
// Pages, panels and media players refuse their sentinels too, while a display object keyword
// accepts a null creator.
TEST_F(Factories, RegistrationTakesOnlyKeywordsOfTheTable) {
    EXPECT_EQ(RegisterActionClass(KwAct::NULL_ACT, FakeClass<0>()), 0);
    EXPECT_EQ(RegisterActionClass(KwAct::LAST_ACT, FakeClass<0>()), 0);
    EXPECT_EQ(RegisterActionClass(42, FakeClass<0>()), 0);
    EXPECT_EQ(RegisterActionClass("NoSuchAction", FakeClass<0>()), 0);
    EXPECT_EQ(RegisterActionClass("LAST_ACT", FakeClass<0>()), 0);
    EXPECT_EQ(RegisterActionClass(nullptr, FakeClass<0>()), 0);
    EXPECT_EQ(RegisterActionClass("Wait", QMCActionClass{}), 0);  // incomplete record
    EXPECT_EQ(IsActionClassRegistered(g_Act_Wait), 0);
    EXPECT_EQ(IsActionClassRegistered(g_Act_PLAYWAVE), 1);
    EXPECT_EQ(RegisterPageClass("POPUP_PAGE", MakePopup), 1);
    EXPECT_EQ(RegisterPageClass("NULL_PAGE", MakePopup), 0);
    EXPECT_EQ(RegisterPanelClass(KwPanel::LAST_PANEL, nullptr), 0);
    EXPECT_EQ(RegisterDisplayObjectClass("Include", nullptr), 1);
    EXPECT_EQ(RegisterMediaPlayerClass(KwCat::NullCategory, nullptr), 0);
    EXPECT_EQ(RegisterMediaPlayerClass(KwCat::LastCategory, nullptr), 0);
}

// The list names each table's keywords without a class, in table order,
// and drops a keyword once its class is registered.
TEST_F(Factories, UnregisteredKeywordsNameEveryTableAndTheMediaKinds) {
    // has captures missing by reference, so after missing is reassigned it searches the new list.
    std::vector<std::string> missing = UnregisteredKeywords();
    auto has = [&](const std::string& text) {
        for (const std::string& m : missing) {
            if (m == text) return true;
        }
        return false;
    };
    EXPECT_FALSE(has("action PLAYWAVE"));
    EXPECT_TRUE(has("action OPENPAGE"));
    EXPECT_TRUE(has("object Bitmap"));
    EXPECT_TRUE(has("panel LogBookMapPanel"));
    EXPECT_TRUE(has("page SPECIAL_POPUP_PAGE"));
    EXPECT_TRUE(has("player Movie"));
    EXPECT_TRUE(has("page object"));
    EXPECT_FALSE(has("action NULL_ACT") || has("panel LAST_PANEL") || has("player LastCategory"));
    ASSERT_FALSE(missing.empty());
    // Actions come first and NULL_ACT is never listed, so the first entry is the first action
    // keyword after CHANGEPAGE that lacks a class.
    EXPECT_EQ(missing.front(), "action OPENPAGE");  // CHANGEPAGE has its class

    // The creators answer null, yet registering them still drops the keywords from the next list:
    // only the registration counts.
    ASSERT_EQ(RegisterPanelClass("LogBookMapPanel", []() -> QMCPanel* { return nullptr; }), 1);
    ASSERT_EQ(RegisterMediaPlayerClass(KwCat::Movie, []() -> QMCMediaPlayer* { return nullptr; }), 1);
    missing = UnregisteredKeywords();
    EXPECT_FALSE(has("panel LogBookMapPanel"));
    EXPECT_FALSE(has("player Movie"));
}

TEST_F(Factories, CreateKeepsTheConstructorsTypeAndCreateByIdSetsTheRequestedOne) {
    // PlayStickerNarration (31) is registered with the PLAYWAVE template, so CreateAction keeps
    // the creator's type 11, while CreateActionById then sets the requested id 31.
    QMCAction* plain = CreateAction(g_Act_PlayStickerNarration);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(GetActionTypeId(*plain), g_Act_PLAYWAVE);
    QMCAction* byId = CreateActionById(g_Act_PlayStickerNarration);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(GetActionTypeId(*byId), g_Act_PlayStickerNarration);

    // The clone is chosen by the type id and copies the source's type id.
    Fake(byId)->parameter = 77;
    // The source's id 31 selects the PLAYWAVE-template class, whose create gives type 11; copy
    // then sets type 31, parameter 77 and copiedFrom 1.
    QMCAction* clone = CopyAction(*byId);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(GetActionTypeId(*clone), g_Act_PlayStickerNarration);
    EXPECT_EQ(Fake(clone)->parameter, 77);
    EXPECT_EQ(Fake(clone)->copiedFrom, 1);
    DeleteAction(plain);
    DeleteAction(byId);
    DeleteAction(clone);
}

TEST_F(Factories, UnmadeActionsAnswerNullAndOnlyCloneAndByNameReport) {
    // Both sentinels, a keyword with no class (Wait), a negative number and an out-of-table
    // number; both creators answer null for each of them.
    const QMCActionTypeId ids[] = {g_Act_NULL_ACT, g_Act_LAST_ACT, g_Act_Wait, QMCActionTypeId(-1), QMCActionTypeId(999)};
    for (QMCActionTypeId id : ids) {
        EXPECT_EQ(CreateAction(id), nullptr) << id.GetValue();
        EXPECT_EQ(CreateActionById(id), nullptr) << id.GetValue();
    }
    QMCAction* source = CreateActionById(g_Act_CHANGEPAGE);
    ASSERT_NE(source, nullptr);
    // Reporting a known id first means the following check can only pass if CloneAction itself
    // reported kMsgInvalidAction.
    OhNoItsAnError(kMsgTitleName);  // a message without a box: resets the last id
    EXPECT_EQ(CloneAction(g_Act_NULL_ACT, *source), nullptr);
    EXPECT_EQ(GetLastReportedId(), kMsgInvalidAction);
    DeleteAction(source);

    OhNoItsAnError(kMsgTitleName);
    EXPECT_EQ(CreateActionByName("NotAnAction"), nullptr);
    EXPECT_EQ(GetLastReportedId(), kMsgInvalidAction);
    // Name lookup ignores case, so "ChangePage" gives the CHANGEPAGE class.
    QMCAction* named = CreateActionByName("ChangePage");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(GetActionTypeId(*named), g_Act_CHANGEPAGE);
    DeleteAction(named);
}

TEST_F(Factories, ActionsAreEqualOnlyToThemselves) {
    // Equality here is identity: the same pointer is equal, two fresh actions of one class are
    // not, and a sentinel type id answers 0 even for one pointer.
    QMCAction* a = CreateActionById(g_Act_CHANGEPAGE);
    QMCAction* b = CreateActionById(g_Act_CHANGEPAGE);
    EXPECT_EQ(ActionsEqual(g_Act_CHANGEPAGE, a, a), 1);
    EXPECT_EQ(ActionsEqual(g_Act_CHANGEPAGE, a, b), 0);
    EXPECT_EQ(ActionsEqual(g_Act_NULL_ACT, a, a), 0);
    EXPECT_EQ(ActionsEqual(g_Act_LAST_ACT, a, a), 0);

    // Lists are equal when they hold the same pointers in the same order; two empty lists are
    // equal, a one-item prefix is not, and swapping two items breaks equality.
    FakeList one, two, empty1, empty2, shorter;
    one.AddTail(a);
    one.AddTail(b);
    two.items = one.items;
    shorter.AddTail(a);
    EXPECT_EQ(ActionListsEqual(one, two), 1);
    EXPECT_EQ(ActionListsEqual(empty1, empty2), 1);
    EXPECT_EQ(ActionListsEqual(one, shorter), 0);
    std::swap(two.items[0], two.items[1]);
    EXPECT_EQ(ActionListsEqual(one, two), 0);
    // The lists share their actions: only one of them deletes.
    two.items.clear();
    shorter.items.clear();
}

// Records are read in order and each read action is appended; the first failure answers 0, and
// actions appended before it stay in the list.
TEST_F(Factories, ActionRecordsReadTheirParametersOrStop) {
    // count 3: PLAYWAVE(5), CHANGEPAGE(6), then an id without a class.
    const std::uint8_t bytes[] = {0, 0, 0, 3, 0, 11, 0, 0, 0, 5, 0, 1, 0, 0, 0, 6, 0, 14, 0, 0, 0, 7};
    {
        QMCArchive archive(bytes, sizeof bytes);
        FakeList list;
        // Resetting the last id first proves that the reader itself reported the record without a
        // class.
        OhNoItsAnError(kMsgTitleName);
        EXPECT_EQ(ReadActionList(archive, list, nullptr), 0);
        EXPECT_EQ(GetLastReportedId(), kMsgInvalidAction);
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(Fake(list.items[0])->parameter, 5);
        EXPECT_EQ(GetActionTypeId(*list.items[1]), g_Act_CHANGEPAGE);
    }
    {
        // The same with two records reads both.
        std::uint8_t two[sizeof bytes];
        std::memcpy(two, bytes, sizeof bytes);
        two[3] = 2;
        QMCArchive archive(two, 16);
        FakeList list;
        EXPECT_EQ(ReadActionList(archive, list, nullptr), 1);
        EXPECT_EQ(list.GetCount(), 2);
    }
    {
        // A class that refuses its parameters: the action is deleted.
        g_FailParameters = true;
        QMCArchive archive(bytes, sizeof bytes);
        FakeList list;
        EXPECT_EQ(ReadActionList(archive, list, nullptr), 0);
        EXPECT_EQ(list.GetCount(), 0);
        g_FailParameters = false;
    }
    {
        // Truncated parameters fail the record.
        QMCArchive archive(bytes, 8);
        FakeList list;
        // A failed read still answers 0 with nothing appended, and the partly read action is
        // deleted, as TearDown's count requires.
        EXPECT_EQ(ReadActionList(archive, list, nullptr), 0);
        EXPECT_EQ(list.GetCount(), 0);
    }
    {
        // A count the data cannot hold reads nothing; zero and negative
        // counts are empty lists.
        const std::uint8_t huge[] = {0x7F, 0xFF, 0xFF, 0xFF, 0, 11, 0, 0, 0, 5};
        QMCArchive archive(huge, sizeof huge);
        FakeList list;
        EXPECT_EQ(ReadActionList(archive, list, nullptr), 0);
        EXPECT_EQ(list.GetCount(), 0);
        const std::uint8_t negative[] = {0xFF, 0xFF, 0xFF, 0xFF};
        QMCArchive archive2(negative, sizeof negative);
        // A negative count answers 1 with nothing appended, like zero; the list left empty by the
        // huge count is reused.
        EXPECT_EQ(ReadActionList(archive2, list, nullptr), 1);
        EXPECT_EQ(list.GetCount(), 0);
    }
}

TEST_F(Factories, OtherFactoriesMakeOnlyRegisteredKeywords) {
    // CreatePage answers null until a maker is registered, then calls the maker once per create.
    EXPECT_EQ(CreatePage(g_Page_TRANSPOPUP_PAGE), nullptr);
    ASSERT_EQ(RegisterPageClass("TRANSPOPUP_PAGE", MakePopup), 1);
    const int before = g_PageMade;
    EXPECT_NE(CreatePage(g_Page_TRANSPOPUP_PAGE), nullptr);
    EXPECT_EQ(g_PageMade, before + 1);
    EXPECT_EQ(CreatePage(g_Page_NULL_PAGE), nullptr);
    EXPECT_EQ(CreatePage(g_Page_LAST_PAGE), nullptr);
    EXPECT_EQ(CreatePage(QMCPageTypeId(-3)), nullptr);
    // This fixture registers no panel, display object or media player classes, so in-table ids
    // answer null just like the sentinels and out-of-range numbers, and so does NewPageObject.
    EXPECT_EQ(CreatePanel(g_Panel_WorldMap), nullptr);
    EXPECT_EQ(CreatePanel(QMCPanelTypeId(500)), nullptr);
    EXPECT_EQ(CreateDisplayObject(g_Obj_Bitmap), nullptr);
    EXPECT_EQ(CreateDisplayObject(g_Obj_LAST_OBJ), nullptr);
    EXPECT_EQ(CreateMediaPlayer(g_Cat_Wave), nullptr);
    EXPECT_EQ(CreateMediaPlayer(QMCCategoryId(9)), nullptr);
    EXPECT_EQ(NewPageObject(), nullptr);
}

}  // namespace
