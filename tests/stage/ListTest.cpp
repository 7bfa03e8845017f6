// Lists: the class registries, the index file reader (its checks against
// hostile files), the index data's line positions and type-ahead search,
// the collage's layout, scrolling, selection and auto-scroll, the group
// collage's keys, click routing and member checks, choosing with nothing
// selected, and the see-through background.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>

#include "app/QMCKeyMessage.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "core/QMCTextReader.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCTextBlock.h"
#include "graphics/QMCTextStyle.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/win_messages.h"
#include "stage/QMCCollage.h"
#include "stage/QMCIndexData.h"
#include "stage/QMCListDataSource.h"
#include "tests/stage/StageSupport.h"
#include "tests/support/FakeServices.h"
#include "tools/lib/IndexFileWriter.h"

using namespace pwtest;

namespace {

// ---- registries ----------------------------------------------------------------------------

QMCListStyle* MakeStyleA() { return new (std::nothrow) QMCListStyle(); }
QMCListStyle* MakeStyleB() { return new (std::nothrow) QMCLinearListStyle(); }

// Each Register of a name, in any case, adds one to its count; each Unregister takes one away, and
// Find keeps answering the first creator until the count reaches zero.
TEST(ListRegistry, CountsRegistrationsAndMatchesNamesWithoutCase) {
    QMCListStyleRegistry registry;
    registry.Register("Plain", MakeStyleA);
    registry.Register("PLAIN", MakeStyleB);  // counted; the first creator stays
    EXPECT_EQ(registry.Find("plain"), &MakeStyleA);
    // Unregister answers 1 when it dropped a registration; after one of the two is gone, the name
    // still finds the first creator.
    EXPECT_EQ(registry.Unregister("Plain"), 1);
    EXPECT_EQ(registry.Find("Plain"), &MakeStyleA);
    EXPECT_EQ(registry.Unregister("pLAIN"), 1);
    EXPECT_EQ(registry.Find("Plain"), nullptr);
    // With no registration left to drop, Unregister answers 0.
    EXPECT_EQ(registry.Unregister("Plain"), 0);
    // Create on a name never registered gives nullptr and calls no creator.
    EXPECT_EQ(registry.Create("nothing"), nullptr);
}

// ---- the index file ------------------------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

// Writes v big-endian over four bytes already in the buffer, so 400 (0x190) written at 24 gives 00
// 00 01 90; operator[] never grows the vector, so at + 4 must not pass its size.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

// Entry i gets its text, its line count and an open-page target for page i + 1, so every entry's
// target differs; the tool library lays out the bytes the reader is checked against.
Bytes IndexFile(const std::vector<std::pair<std::string, std::uint32_t>>& texts) {
    std::vector<pwtools::IndexFileEntry> entries;
    for (std::size_t i = 0; i < texts.size(); ++i)
        entries.push_back({texts[i].first, texts[i].second, pwtools::OpenPageTarget(static_cast<std::uint32_t>(i + 1))});
    return pwtools::BuildIndexFile(entries);
}

// The archive reads the vector's bytes in place, so the file must outlive the read; maximum caps
// how many entries the table keeps.
QMCFlag ReadTable(QMCIndexTable& table, const Bytes& file, std::uint32_t maximum = 100) {
    QMCArchive archive(file.data(), static_cast<std::uint32_t>(file.size()));
    return table.ReadBinary(archive, maximum);
}

// Line ends are running totals of the line counts: 1, 1 + 3 = 4, then 4 + 2 = 6. Indexes out of
// range, 3 or -1, answer the empty text.
TEST(IndexFile, ReadsEntriesTextsAndTargets) {
    QMCIndexTable table;
    const Bytes file = IndexFile({{"Alpha", 1}, {"Beta", 3}, {"Gamma", 2}});
    ASSERT_EQ(ReadTable(table, file), 1);
    ASSERT_EQ(table.GetCount(), 3);
    EXPECT_STREQ(table.GetText(1), "Beta");
    EXPECT_EQ(table.GetEntry(2).lineEnd, 6u);
    // targetOffset counts from the start of the file, so the byte after it is read straight from
    // the same vector.
    EXPECT_EQ(file[table.GetEntry(2).targetOffset + 1], 8);  // kind 8: open page
    EXPECT_STREQ(table.GetText(3), "");
    EXPECT_STREQ(table.GetText(-1), "");
}

// Only 2 of the 4 entries are kept, yet their texts come out right: the pool is found past all
// four entry records the file declares, not past the two that were read.
TEST(IndexFile, MoreEntriesThanTheMaximumReadThePoolFromItsRealOffset) {
    QMCIndexTable table;
    ASSERT_EQ(ReadTable(table, IndexFile({{"One", 1}, {"Two", 1}, {"Three", 1}, {"Four", 1}}), 2), 1);
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_STREQ(table.GetText(0), "One");
    EXPECT_STREQ(table.GetText(1), "Two");
}

// The header holds the entry count at 0 and the pool size at 4; 16-byte entries, the pool and the
// target records follow. Only a field that would send a read past the data refuses the file; the
// others load.
TEST(IndexFile, HostileFilesAreRefusedOnlyWhereAReadWouldBeUnsafe) {
    const Bytes good = IndexFile({{"Alpha", 1}, {"Beta", 1}});
    // 8 header bytes, two 16-byte entries, then "Alpha\0" (6 bytes) and "Beta\0" (5): 8 + 32 + 11
    // = 51.
    const std::size_t poolEnd = 8 + 32 + 11;  // "Alpha\0Beta\0"
    // Entry 0's fields start at 8, entry 1's at 8 + 16: text offset, line
    // end, source position and target.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool loads;
    };
    // Offsets 24, 28 and 36 are entry 1's text offset, line end and target; 12 is entry 0's line
    // end. A 5 there puts entry 1's line end of 2 before it; a 1 at 28 makes entry 1 end where
    // entry 0 ends.
    const Case cases[] = {
        {"entry count past the data", 0, 1000, false},
        {"pool size past the data", 4, 0x7FFFFFFF, false},
        {"line end past the largest position", 28, 0x7FFFFFFF, false},
        {"text offset past the pool", 24, 400, true},
        {"line end before the previous", 12, 5, true},
        {"an entry of 0 lines", 28, 1, true},
        {"target offset past the end", 36, 5000, true},
        {"target offset inside the pool", 36, 8 + 32, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the good file, so only one field is wrong at a
        // time.
        Bytes file = good;
        Put32(file, c.at, c.value);
        QMCIndexTable table;
        EXPECT_EQ(ReadTable(table, file), c.loads ? 1 : 0) << c.what;
        // A refused file leaves the table with no entries at all, not with those read before the
        // check failed.
        EXPECT_EQ(table.GetCount(), c.loads ? 2 : 0) << c.what;
    }
    // A text offset outside the pool reads as the empty text.
    {
        Bytes file = good;
        // Entry 1's text offset, 400, lies past the 11-byte pool; entry 0 keeps its own text.
        Put32(file, 24, 400);
        QMCIndexTable table;
        ASSERT_EQ(ReadTable(table, file), 1);
        EXPECT_STREQ(table.GetText(0), "Alpha");
        EXPECT_STREQ(table.GetText(1), "");
    }
    // Cut before the pool's end: refused, never read past the end; cut in
    // the target records: the entries load (a target cut short fails when
    // it is chosen).
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        QMCIndexTable table;
        EXPECT_EQ(ReadTable(table, cut), n < poolEnd ? 0 : 1) << n;
    }
}

TEST(IndexFile, AnUnterminatedLastTextIsTerminated) {
    // One entry "ABC" whose pool holds no NUL.
    Bytes file(8 + 16 + 3 + 6, 0);
    Put32(file, 0, 1);
    // A pool size of 3 holds "ABC" with no terminator; the text offset written next is 0, counted
    // from the pool's start, and the line end is 1.
    Put32(file, 4, 3);
    Put32(file, 8, 0);
    Put32(file, 12, 1);
    // The target offset, 8 + 16 + 3 = 27, is the first byte past the pool, counted from the start
    // of the file.
    Put32(file, 20, 8 + 16 + 3);
    std::memcpy(&file[24], "ABC", 3);
    QMCIndexTable table;
    ASSERT_EQ(ReadTable(table, file), 1);
    // The reader supplies the missing NUL itself, so GetText gives exactly the three letters.
    EXPECT_STREQ(table.GetText(0), "ABC");
}

TEST(IndexFile, TheTextFormSkipsEmptyTextsAndTurnsStarsIntoCommas) {
    // A '*' carries a comma inside a text without splitting the line; ",skipped" has an empty text
    // and so yields no entry.
    const std::string text = "Paris*France,12\r\n,skipped\r\nRome,1\r\n";
    QMCTextReader reader("list.idx", text.data(), text.size());
    QMCIndexTable table;
    ASSERT_EQ(table.ReadText(reader, 100, 50000), 1);
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_STREQ(table.GetText(0), "Paris,France");
    EXPECT_STREQ(table.GetText(1), "Rome");
    // An entry read from the text form has no target record, so its target offset is 0.
    EXPECT_EQ(table.GetEntry(1).targetOffset, 0u);
}

// ---- index data positions and search -------------------------------------------------------

Rec IndexDataFields(std::uint32_t maximum) {
    Rec r;
    r.I32(7);  // paragraph style id
    // A 16-bit length, then the 4 bytes of the name "list", with no terminator.
    r.I16(4).Raw({'l', 'i', 's', 't'});
    r.I16(0);
    r.I32(maximum);
    return r;
}

// The definition is read before the table, and each must answer 1.
void LoadIndexData(QMCIndexData& data, const Bytes& file, std::uint32_t maximum = 100) {
    const Rec fields = IndexDataFields(maximum);
    QMCArchive definition(fields.Get().data(), static_cast<std::uint32_t>(fields.Get().size()));
    ASSERT_EQ(data.ReadDefinition(definition, nullptr), 1);
    QMCArchive archive(file.data(), static_cast<std::uint32_t>(file.size()));
    ASSERT_EQ(data.LoadTable(archive), 1);
}

TEST(IndexData, LineEndsPlaceEntriesAndLinearFindsItemsAtPositions) {
    QMCIndexData data;
    LoadIndexData(data, IndexFile({{"a", 1}, {"b", 3}, {"c", 2}}));
    EXPECT_EQ(data.GetCount(), 3);
    struct Case {
        std::int32_t position, item;
    };
    // Entries of 1, 3 and 2 lines take positions 0, 1 to 3 and 4 to 5. A negative position answers
    // item 0, and 6, the total, lies past the last entry and answers -1.
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{1, 1}, Case{3, 1}, Case{4, 2}, Case{5, 2}, Case{6, -1}}) {
        EXPECT_EQ(data.GetItemAtPosition(c.position), c.item) << c.position;
    }
    // GetEndPosition gives the line end, the first position after the item: item 1 ends at 1 + 3 =
    // 4.
    EXPECT_EQ(data.GetEndPosition(1), 4);
}

// An entry may take no line: it ends where the one before it ends, and no
// position lies on it.
TEST(IndexData, AnEntryOfNoLinesHoldsNoPosition) {
    QMCIndexData data;
    // Line counts 2, 0 and 1 give line ends 2, 2 and 3.
    LoadIndexData(data, IndexFile({{"a", 2}, {"b", 0}, {"c", 1}}));
    EXPECT_EQ(data.GetCount(), 3);
    EXPECT_EQ(data.GetEndPosition(0), 2);
    EXPECT_EQ(data.GetEndPosition(1), 2);
    EXPECT_EQ(data.GetItemAtPosition(1), 0);
    // Position 2 is past item 0's end, and item 1 ends there too, so the lookup passes over it to
    // item 2.
    EXPECT_EQ(data.GetItemAtPosition(2), 2);
}

// No style sheet, so no paragraph style: 1068 says so, and loading goes
// on (here to the missing list file).
TEST(IndexData, AMissingParagraphStyleIsReportedEvenWithoutAStyleSheet) {
    QMCIndexData data;
    const Rec fields = IndexDataFields(10);
    QMCArchive definition(fields.Get().data(), static_cast<std::uint32_t>(fields.Get().size()));
    ASSERT_EQ(data.ReadDefinition(definition, nullptr), 1);
    SetStartedFlag(1);
    // Reports another id first, so the 1068 read afterwards can only come from Load.
    OhNoItsAnError(kMsgTitleName);
    EXPECT_EQ(data.Load(nullptr), 0);
    EXPECT_EQ(GetLastReportedId(), 1068);
    // The started flag goes back to 0 so that later tests begin without it.
    SetStartedFlag(0);
}

TEST(IndexData, TypeAheadFindsTheFirstEntryNotBeforeTheText) {
    QMCIndexData data;
    LoadIndexData(data, IndexFile({{"Brazil", 1}, {"Canada", 1}, {"Chile", 1}, {"France", 1}}));
    struct Case {
        const char* typed;
        std::int32_t found;
    };
    // Matching ignores case. "C" answers Canada, the first entry not before it; "Ch" passes
    // Canada, which sorts before it, for Chile; "A" and "" answer the first entry, and "Zebra",
    // past all of them, the last.
    for (const Case& c : {Case{"", 0}, Case{"A", 0}, Case{"b", 0}, Case{"C", 1}, Case{"Ch", 2}, Case{"chile", 2},
                          Case{"D", 3}, Case{"Zebra", 3}}) {
        EXPECT_EQ(data.FindItemByText(c.typed), c.found) << c.typed;
    }
    QMCIndexData empty;
    LoadIndexData(empty, IndexFile({}));
    // With no entries there is nothing to answer, even for the empty text: -1.
    EXPECT_EQ(empty.FindItemByText("A"), -1);
    EXPECT_EQ(empty.FindItemByText(""), -1);
}

TEST(IndexData, ChoosingNothingOrATextFormEntryDoesNothing) {
    QMCIndexData data;
    LoadIndexData(data, IndexFile({{"a", 1}}));
    // -1 and 5 both lie outside the one entry, so nothing is chosen and the answer is 0.
    EXPECT_EQ(data.Choose(-1, 0), 0);
    EXPECT_EQ(data.Choose(5, 0), 0);
    // Packed mode is a static setting: every index data read after this takes the text form until
    // it is set back to 1 at the end.
    QMCIndexData::SetPackedMode(0);
    QMCIndexData text;
    const Rec fields = IndexDataFields(10);
    QMCArchive definition(fields.Get().data(), static_cast<std::uint32_t>(fields.Get().size()));
    text.ReadDefinition(definition, nullptr);
    EXPECT_EQ(text.Load(nullptr), 1);  // no list.idx: an empty list
    EXPECT_EQ(text.GetCount(), 0);
    EXPECT_EQ(text.Choose(0, 0), 0);
    QMCIndexData::SetPackedMode(1);
}

// ---- collage and group ---------------------------------------------------------------------

// A source of `g_Count` one-unit items whose texts are "item<n>", giving
// its style an item step of 10 pixels; choosing logs the index.
std::int32_t g_Count = 0;
// The indexes the choose callback got, in order; SetUp clears them for each test.
std::vector<std::int32_t> g_Chosen;

// Load reads g_Count when the list loads, so a test sets it before adding a collage; the 10-pixel
// item size is set only when the owner is a list view.
class TestData : public QMCListData {
public:
    TestData() {
        // The second callback is the one choosing calls; it logs the item's index and answers 1.
        SetItemCallbacks(nullptr, [](const QMCListItem& item, std::int32_t) -> QMCFlag {
            g_Chosen.push_back(item.GetIndex());
            return 1;
        }, nullptr, nullptr, nullptr);
    }
    QMCFlag Load(QMCDisplayObject* owner) override {
        SetCount(g_Count);
        if (QMCListView* view = AsListView(owner)) view->GetListStyle()->SetItemSize(10);
        return 1;
    }
};

class ListObjectTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        // Registered for each test and unregistered in TearDown, so the registry's count for
        // "TestData" is back to zero between tests.
        GetDataSourceRegistry().Register("TestData", []() -> QMCListDataSource* { return new TestData(); });
        g_Chosen.clear();
        // 40 items of 10 pixels each, 400 pixels of list, more than any collage here shows at
        // once.
        g_Count = 40;
    }
    void TearDown() override {
        GetDataSourceRegistry().Unregister("TestData");
        StageTest::TearDown();
    }

    // The record: the common fields, three background colour bytes, a 32-bit zero, then the source
    // and style names, each as a 16-bit length and its bytes. A refused record gives nullptr;
    // otherwise Create must answer 1.
    QMCCollage* AddCollage(std::int32_t id, const QMCRect& rect, const char* source = "TestData",
                           const char* style = "Linear") {
        Common c;
        c.id = id;
        c.rect = rect;
        Rec r = CommonRecord(c);
        r.Raw({255, 255, 255}).I32(0);
        r.I16(static_cast<std::int32_t>(std::strlen(source)));
        for (const char* p = source; *p != 0; ++p) r.Raw({static_cast<std::uint8_t>(*p)});
        r.I16(static_cast<std::int32_t>(std::strlen(style)));
        for (const char* p = style; *p != 0; ++p) r.Raw({static_cast<std::uint8_t>(*p)});
        auto* collage = static_cast<QMCCollage*>(ReadInto(new QMCCollage(), r, QMCObjectTypeId(KwObj::Collage)));
        if (collage != nullptr) {
            EXPECT_EQ(collage->Create(), 1);
        }
        return collage;
    }

    // After the common fields: a 16-bit flag saying whether a collage id follows, two 16-bit
    // zeros, the button count and ids, and a closing 16-bit zero.
    QMCGroupCollage* AddGroup(std::optional<std::int32_t> collage, const std::vector<std::int32_t>& buttons,
                              const QMCRect& rect = QMCRect(0, 0, 64, 48)) {
        Common c;
        c.id = 50;
        c.rect = rect;
        c.zOrder = 5;
        Rec r = CommonRecord(c);
        r.I16(collage.has_value() ? 1 : 0);
        if (collage.has_value()) r.I32(*collage);
        r.I16(0).I16(0).I32(static_cast<std::int32_t>(buttons.size()));
        for (std::int32_t id : buttons) r.I32(id);
        r.I16(0);
        auto* group = static_cast<QMCGroupCollage*>(ReadInto(new QMCGroupCollage(), r, QMCObjectTypeId(KwObj::GroupCollage)));
        if (group != nullptr) {
            EXPECT_EQ(group->Create(), 1);
        }
        return group;
    }

    static QMCKeyMessage Key(std::uint16_t vk) { return QMCKeyMessage(plat::WM_KEYDOWN, vk, 0); }

    // The auto-scroll timers (100 ms) running: those set, less those killed.
    int RunningTimers() const {
        int running = 0;
        // Each "set:100" adds one and each entry beginning "kill:" takes one away, whatever timer
        // it names.
        for (const std::string& t : frame.timers) running += t == "set:100" ? 1 : (t.rfind("kill:", 0) == 0 ? -1 : 0);
        return running;
    }

    // The frame's timers only record; its busy state asks the page windows.
    pwtest::TimerFrame frame;
    // Members are made in declaration order, so each fake exists before the scope that installs
    // it, and the scope goes before it at the end.
    pwtest::MainFrameScope frameScope{frame};
    pwtest::FakePageWindows pages;
    QMCServiceScope<QMCPageWindowService> pagesScope{pages};
};

// An unknown source or style name refuses the record, so AddCollage answers nullptr.
TEST_F(ListObjectTest, ARecordWithAnUnknownSourceOrStyleIsRefused) {
    EXPECT_EQ(AddCollage(1, QMCRect(0, 0, 40, 40), "NoSuchData"), nullptr);
    EXPECT_EQ(AddCollage(1, QMCRect(0, 0, 40, 40), "TestData", "NoSuchStyle"), nullptr);
    QMCCollage* collage = AddCollage(1, QMCRect(0, 0, 40, 40), "testdata", "LINEAR");
    ASSERT_NE(collage, nullptr);
    // Names match without case; the style's extent is the collage's 40 pixels.
    EXPECT_EQ(collage->GetListStyle()->GetExtent(), 40);
}

TEST_F(ListObjectTest, LayoutShowsWholeItemsCentredInTheRectangle) {
    struct Case {
        QMCRect rect;
        std::int32_t visible;
        QMCRect fitted;
    };
    // With 10-pixel items, 35 pixels hold 3 whole items (30 pixels) and the 5 spare go 2 above and
    // 3 below: 2 to 32. 40 holds 4 exactly. The 9 pixels from 10 to 19 hold none, and the empty
    // list rectangle sits at 10 + 9 / 2 = 14.
    for (const Case& c : {Case{QMCRect(0, 0, 40, 35), 3, QMCRect(0, 2, 40, 32)},
                          Case{QMCRect(0, 0, 40, 40), 4, QMCRect(0, 0, 40, 40)},
                          Case{QMCRect(0, 10, 40, 19), 0, QMCRect(0, 14, 40, 14)}}) {
        QMCCollage* collage = AddCollage(1, c.rect);
        ASSERT_NE(collage, nullptr);
        EXPECT_EQ(collage->GetVisibleCount(), c.visible);
        EXPECT_EQ(collage->GetListRect(), c.fitted);
    }
}

TEST_F(ListObjectTest, ScrollToStaysWithinTheListAndDoesNothingWhenAllFits) {
    QMCCollage* collage = AddCollage(1, QMCRect(0, 0, 40, 40));  // 4 visible of 40
    struct Case {
        std::int32_t wanted, first;
    };
    // The last first-visible item is 40 - 4 = 36; a larger request stops there, a negative one at
    // 0.
    for (const Case& c : {Case{5, 5}, Case{-3, 0}, Case{36, 36}, Case{37, 36}, Case{1000, 36}}) {
        collage->ScrollTo(c.wanted);
        EXPECT_EQ(collage->GetFirstVisible(), c.first) << c.wanted;
    }
    g_Count = 3;
    // This collage reads g_Count as it loads, so it has 3 items, which all fit: ScrollTo leaves it
    // at 0.
    QMCCollage* small = AddCollage(2, QMCRect(0, 0, 40, 40));
    small->ScrollTo(2);
    EXPECT_EQ(small->GetFirstVisible(), 0);
}

TEST_F(ListObjectTest, SelectingTheSelectedItemAgainRedrawsNothing) {
    QMCCollage* collage = AddCollage(1, QMCRect(0, 0, 40, 40));
    collage->SelectItem(2, kSelectProgram);
    EXPECT_EQ(collage->GetSelectedIndex(), 2);
    panel->redraws.clear();
    collage->SelectItem(2, kSelectProgram);
    // Selecting the index already selected redraws nothing; a new index redraws once.
    EXPECT_TRUE(panel->redraws.empty());
    collage->SelectItem(3, kSelectProgram);
    EXPECT_EQ(panel->redraws.size(), 1u);
}

TEST_F(ListObjectTest, APressSelectsAndStartsTheAutoScrollAReleaseStopsIt) {
    QMCCollage* collage = AddCollage(1, QMCRect(0, 0, 40, 40));
    // y 25 lies in item 2 (pixels 20 to 29); the press both selects it and starts the auto-scroll
    // timer.
    EXPECT_EQ(collage->OnMouseDown(QMCPoint(5, 25)), 1);
    EXPECT_EQ(collage->GetSelectedIndex(), 2);
    EXPECT_EQ(collage->IsTimerOn(), 1);
    EXPECT_EQ(RunningTimers(), 1);
    // The release at y 35 selects item 3 and kills the timer the press started.
    EXPECT_EQ(collage->OnClick(QMCPoint(5, 35), 0), 1);
    EXPECT_EQ(collage->GetSelectedIndex(), 3);
    EXPECT_EQ(collage->IsTimerOn(), 0);
    EXPECT_EQ(RunningTimers(), 0);
    // x 50 lies outside the 40-pixel-wide collage, so the press is not taken.
    EXPECT_EQ(collage->OnMouseDown(QMCPoint(50, 25)), 0);  // outside
}

TEST_F(ListObjectTest, TheAutoScrollSpeedGrowsEveryTenthTick) {
    QMCCollage* collage = AddCollage(1, QMCRect(0, 0, 40, 40));
    collage->OnMouseDown(QMCPoint(5, 5));
    // Each HandleMessage of this empty message counts as one tick of the auto-scroll timer.
    const QMCWindowMessage tick{};
    std::vector<std::int32_t> speeds;
    for (int i = 0; i < 60; ++i) {
        collage->HandleMessage(tick);
        // The speed is sampled after ticks 10, 20 and so on up to 60.
        if (i % 10 == 9) speeds.push_back(collage->GetScrollSpeed());
    }
    EXPECT_EQ(speeds, (std::vector<std::int32_t>{2, 3, 5, 9, 16, 28}));
}

TEST_F(ListObjectTest, GroupKeysMoveTheSelection) {
    QMCCollage* collage = AddCollage(1, QMCRect(0, 0, 40, 100));  // 10 visible of 40
    QMCGroupCollage* group = AddGroup(1, {});
    // The group finds the collage through the id 1 its record names.
    ASSERT_EQ(group->GetCollage(), collage);
    struct Case {
        std::int32_t from;
        std::uint16_t key;
        std::int32_t to;
    };
    // Page Down from item 3 with 10 visible gives item 12: the item that
    // ends where position 13 begins.
    for (const Case& c : {Case{3, plat::VK_NEXT, 12}, Case{12, plat::VK_PRIOR, 3}, Case{0, plat::VK_PRIOR, 0},
                          Case{5, plat::VK_UP, 4}, Case{5, plat::VK_DOWN, 6}, Case{0, plat::VK_UP, 0},
                          Case{39, plat::VK_DOWN, 39}, Case{7, plat::VK_HOME, 0}, Case{7, plat::VK_END, 39},
                          Case{35, plat::VK_NEXT, 39}}) {
        // Each case sets its own starting item, so no case depends on another. Up at 0 and Down at
        // 39 stay put, and Page Down from 35 stops at the last item, 39.
        collage->SelectItem(c.from, kSelectProgram);
        EXPECT_EQ(group->OnKey(Key(c.key)), 1);
        EXPECT_EQ(collage->GetSelectedIndex(), c.to) << c.from << " key " << c.key;
    }
    EXPECT_EQ(collage->GetFirstVisible(), 30);  // the selection stays in view
    // Left is not one of the group's keys: it answers 0.
    EXPECT_EQ(group->OnKey(Key(plat::VK_LEFT)), 0);
}

TEST_F(ListObjectTest, EnterChoosesOnlyWithButtonsAndASelection) {
    // Strings and 4 x 4 pictures named "up" and "down" for the button record to use.
    SetStrings({"up", "down"});
    WritePicture("up", 4, 4, std::vector<std::uint8_t>(16, 1));
    WritePicture("down", 4, 4, std::vector<std::uint8_t>(16, 2));
    QMCCollage* collage = AddCollage(1, QMCRect(0, 0, 40, 40));
    QMCGroupCollage* plain = AddGroup(1, {});
    const QMCKeyMessage enter(plat::WM_CHAR, 13, 0);
    collage->SelectItem(2, kSelectProgram);
    plain->OnKey(enter);
    EXPECT_TRUE(g_Chosen.empty());  // no buttons
    panel->GetObjectList().Remove(plain);

    Common c;
    c.id = 7;
    // The button lies at x 44 to 48, outside the collage's 0 to 40, so a click on it cannot land
    // on the collage.
    c.rect = QMCRect(44, 0, 48, 4);
    Rec r = CommonRecord(c);
    r.I32(1).I32(2).I32(0).I16(0).I16(0).I16(1).I32(9);
    auto* button = static_cast<QMCCollageButton*>(ReadInto(new QMCCollageButton(), r, QMCObjectTypeId(KwObj::CollageButton)));
    ASSERT_NE(button, nullptr);
    // Id 99 names no object; its slot stays, holding nullptr, so the list keeps the record's order
    // and size.
    QMCGroupCollage* group = AddGroup(1, {7, 99});
    ASSERT_EQ(group->GetButtons().size(), 2u);
    EXPECT_EQ(group->GetButtons()[0], button);
    EXPECT_EQ(group->GetButtons()[1], nullptr);
    group->OnKey(enter);
    // Enter with item 2 selected and a button present chooses item 2 once.
    EXPECT_EQ(g_Chosen, (std::vector<std::int32_t>{2}));
    // The button chooses with its argument; a click reaches the button, not the collage.
    g_Chosen.clear();
    group->OnClick(QMCPoint(45, 1), 0);
    EXPECT_EQ(g_Chosen, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(button->UpdateSelectedIndex(), 2);
    // Nothing selected: Enter chooses nothing; the button and a double click
    // call the choose callback with -1, and the data source decides.
    g_Chosen.clear();
    collage->SelectItem(-1, kSelectProgram);
    group->OnKey(enter);
    EXPECT_TRUE(g_Chosen.empty());
    group->OnClick(QMCPoint(45, 1), 0);
    // (5, 5) lies on item 0 of the collage, but with nothing selected the double click chooses -1.
    collage->OnDoubleClick(QMCPoint(5, 5));
    EXPECT_EQ(g_Chosen, (std::vector<std::int32_t>{-1, -1}));
    // A click that misses the buttons goes nowhere, never to the collage.
    g_Chosen.clear();
    // (5, 25) lies on item 2 of the collage, yet the selection stays -1 and nothing is chosen.
    group->OnClick(QMCPoint(5, 25), 0);
    EXPECT_EQ(collage->GetSelectedIndex(), -1);
    EXPECT_TRUE(g_Chosen.empty());
    // The button goes first: the group lets all its buttons go.
    panel->GetObjectList().Remove(button);
    // With the button gone, the group drops every slot, the empty one for 99 too.
    EXPECT_TRUE(group->GetButtons().empty());
}

TEST_F(ListObjectTest, WithoutButtonsAClickThatMissesTheOthersReachesTheCollage) {
    QMCCollage* collage = AddCollage(1, QMCRect(0, 0, 40, 40));
    QMCGroupCollage* group = AddGroup(1, {});
    // With no buttons the group passes the click on: y 25 selects item 2.
    EXPECT_EQ(group->OnClick(QMCPoint(5, 25), 0), 1);
    EXPECT_EQ(collage->GetSelectedIndex(), 2);
}

// The item functions: no item (-1) has no position and calls nothing; an
// item's function runs with the style's use hold already given back.
TEST(ListStyle, ItemFunctionsAnswerMinusOneForNoItemAndRunWithoutTheUseHold) {
    // A static local, so the callbacks can reach it without captures.
    static std::vector<std::pair<std::int32_t, std::int32_t>> calls;  // index, uses during the call
    calls.clear();
    QMCListStyle style;
    style.SetPositionCallbacks(
        [](QMCListStyle& s, std::int32_t index) {
            // The use count seen inside the call; 0 shows the style's hold was given back before
            // calling.
            calls.emplace_back(index, s.GetUseCounter().GetCount());
            return index * 4;
        },
        [](QMCListStyle& s, std::int32_t index) {
            calls.emplace_back(index, s.GetUseCounter().GetCount());
            return index * 4 + 4;
        },
        nullptr);
    // -1 answers -1 without calling either function.
    EXPECT_EQ(style.CallItemFunction1(-1), -1);
    EXPECT_EQ(style.CallItemFunction2(-1), -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(style.CallItemFunction1(3), 12);
    EXPECT_EQ(style.CallItemFunction2(3), 16);
    EXPECT_EQ(style.CallItemFunction1(-2), -8);  // only -1 means no item
    using Call = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(calls, (std::vector<Call>{{3, 0}, {3, 0}, {-2, 0}}));
    // No hold is left once the calls return.
    EXPECT_EQ(style.GetUseCounter().GetCount(), 0);
}

TEST_F(ListObjectTest, MembersOfTheWrongKindOrLeftOutAreAbsent) {
    Common c;
    c.id = 3;
    c.rect = QMCRect(0, 0, 10, 10);
    // A word box with id 3: an object of the wrong kind for either of the group's slots.
    ASSERT_NE(ReadInto(new QMCWordBox(), CommonRecord(c), QMCObjectTypeId(KwObj::WordBox)), nullptr);
    // The group names id 3 both as its collage and as its one button; neither slot takes the word
    // box.
    QMCGroupCollage* wrong = AddGroup(3, {3});
    EXPECT_EQ(wrong->GetCollage(), nullptr);
    EXPECT_EQ(wrong->GetButtons()[0], nullptr);
    // With no collage the key is still answered 1.
    EXPECT_EQ(wrong->OnKey(Key(plat::VK_DOWN)), 1);
    // An object whose id is -1 is never taken for a member left out.
    c.id = -1;
    ReadInto(new QMCWordBox(), CommonRecord(c), QMCObjectTypeId(KwObj::WordBox));
    QMCGroupCollage* none = AddGroup(std::nullopt, {});
    EXPECT_EQ(none->GetCollage(), nullptr);
}

TEST_F(ListObjectTest, ACollageGoingAwayIsForgottenByItsGroup) {
    QMCCollage* collage = AddCollage(1, QMCRect(0, 0, 40, 40));
    QMCGroupCollage* group = AddGroup(1, {});
    // Removing the collage from the panel clears the group's pointer to it; a key afterwards is
    // still answered 1.
    panel->GetObjectList().Remove(collage);
    EXPECT_EQ(group->GetCollage(), nullptr);
    EXPECT_EQ(group->OnKey(Key(plat::VK_DOWN)), 1);
}

// The background is painted unless it is the palette colour of the
// transparent index: then what lies behind the list stays visible.
TEST_F(ListObjectTest, ABackgroundOfTheTransparentColourLeavesWhatLiesBehind) {
    // No items, so only the background can change the screen.
    g_Count = 0;
    const int see = gfx::TransparentColour();
    // Cut to a byte each, the index times 1, 7 and 13 give the palette colour of the transparent
    // index.
    const std::uint8_t r = static_cast<std::uint8_t>(see);
    const std::uint8_t g = static_cast<std::uint8_t>(see * 7);
    const std::uint8_t b = static_cast<std::uint8_t>(see * 13);
    struct Case {
        std::array<std::uint8_t, 3> colour;
        bool painted;
    };
    for (const Case& c : {Case{{r, g, b}, false}, Case{{3, 21, 39}, true}}) {
        Common common;
        common.rect = QMCRect(0, 0, 20, 20);
        Rec record = CommonRecord(common);
        record.Raw({c.colour[0], c.colour[1], c.colour[2]}).I32(0);
        // Source "TestData" and style "Linear", each after its 16-bit length.
        record.I16(8).Raw({'T', 'e', 's', 't', 'D', 'a', 't', 'a'}).I16(6).Raw({'L', 'i', 'n', 'e', 'a', 'r'});
        auto* collage = static_cast<QMCCollage*>(ReadInto(new QMCCollage(), record, QMCObjectTypeId(KwObj::Collage)));
        ASSERT_NE(collage, nullptr);
        collage->Create();
        // Filling with 9 first lets any pixel that is not 9 show what the draw changed.
        ClearScreen(9);
        collage->Draw(screen.get(), nullptr);
        const Bytes pixels = Screen();
        // Screen rows are 64 pixels wide: (5, 5) lies in the 20 x 20 list, (30, 30) outside it.
        EXPECT_EQ(pixels[5 * 64 + 5] != 9, c.painted);
        EXPECT_EQ(pixels[30 * 64 + 30], 9);  // outside the list
        // Each case's collage leaves the panel before the next one is read.
        panel->GetObjectList().Remove(collage);
    }
}

// The background covers the whole rectangle it is drawn in, its last
// column and row too: the list's own rectangle, and a part of it that a
// panel repaints (what a closing dialog covered), so that the panel's
// colour painted beneath never shows through at the part's edge.
TEST_F(ListObjectTest, TheBackgroundFillsTheWholeRectangleDrawn) {
    g_Count = 0;
    QMCCollage* collage = AddCollage(1, QMCRect(4, 4, 24, 20));
    ASSERT_NE(collage, nullptr);
    // A part wholly inside the list, from x 10 to 15 and y 6 to 12.
    const QMCRect part(10, 6, 15, 12);
    // nullptr draws the whole list; &part draws only that part.
    for (const QMCRect* clip : {static_cast<const QMCRect*>(nullptr), &part}) {
        const QMCRect drawn = clip != nullptr ? *clip : collage->GetRect();
        SCOPED_TRACE(clip != nullptr ? "a part" : "the whole list");
        ClearScreen(9);
        EXPECT_EQ(collage->Draw(screen.get(), clip), 1);
        const Bytes pixels = Screen();
        // The background index is taken at the drawn area's top-left corner; every other pixel
        // inside must match it.
        const std::uint8_t background = pixels[static_cast<std::size_t>(drawn.top) * 64 + drawn.left];
        ASSERT_NE(background, 9);
        int outside = 0;
        int missed = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Right and bottom are exclusive, so the list from 4 to 24 covers columns 4 to 23,
                // the last of them included.
                const bool inside = x >= drawn.left && x < drawn.right && y >= drawn.top && y < drawn.bottom;
                const std::uint8_t p = pixels[static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)];
                if (inside && p != background) ++missed;
                // Outside the drawn area every pixel must still be 9.
                if (!inside && p != 9) ++outside;
            }
        }
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(outside, 0);
    }
}

// Item text in a style drawn in its GDI font takes the style's size: the
// rows are as high as a text block of the style makes its lines, and the
// letters grow with it. A selected item's rectangle is filled with the
// style's text colour, the text drawn selected over it.
TEST_F(ListObjectTest, ItemTextTakesItsStylesSizeAndASelectedItemIsFilledWithTheTextColour) {
    QMCTextStyle small(PlainTextStyle());
    small.m_Size = 200;
    QMCTextStyle large(PlainTextStyle());
    large.m_Size = 400;
    // A dark blue text colour and a red highlight back colour, so the fill of a selected item
    // shows which of the two it uses.
    large.m_TextColour = QMCColour(0, 0, 128);
    large.m_HighlightBackColour = QMCColour(200, 0, 0);
    plat::HDC dc = plat::GetDC(nullptr);
    // Line heights from a text block on a screen DC, released right after; ListLineHeight must
    // give the same for each style.
    const std::int32_t smallLine = QMCTextBlock(dc, &small, QMCPoint(), nullptr).GetLineHeight();
    const std::int32_t largeLine = QMCTextBlock(dc, &large, QMCPoint(), nullptr).GetLineHeight();
    plat::ReleaseDC(nullptr, dc);
    EXPECT_GT(smallLine, 0);
    EXPECT_GT(largeLine, smallLine);
    EXPECT_EQ(ListLineHeight(&small), smallLine);
    EXPECT_EQ(ListLineHeight(&large), largeLine);
    // Counts the rows from the first to the last with ink, both included; no ink gives 0.
    auto inkHeight = [this](QMCTextStyle& style) {
        ClearScreen(9);
        // The last argument 0 draws the item unselected.
        EXPECT_EQ(DrawItemText(screen.get(), QMCRect(0, 0, 64, 40), "Hb", nullptr, &style, 0), 1);
        const Bytes pixels = Screen();
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x)
                if (pixels[(static_cast<std::size_t>(y) * 64) + static_cast<std::size_t>(x)] != 9) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        return top < 0 ? 0 : bottom - top + 1;
    };
    const int smallInk = inkHeight(small);
    EXPECT_GT(smallInk, 0);
    EXPECT_GT(inkHeight(large), smallInk);
    ClearScreen(9);
    // Filling a small square with the text colour shows which screen index that colour maps to.
    screen->FillRectangle(QMCRect(0, 0, 4, 4), large.m_TextColour);
    const std::uint8_t textColour = Screen()[1 * 64 + 1];
    ASSERT_NE(textColour, 9);
    ClearScreen(9);
    // Drawn selected (last argument 1), the fill covers the item's whole rectangle, not only the
    // letters.
    EXPECT_EQ(DrawItemText(screen.get(), QMCRect(0, 0, 64, 40), "H", nullptr, &large, 1), 1);
    EXPECT_EQ(Screen()[38 * 64 + 60], textColour);  // beside and below the text
}

TEST_F(ListObjectTest, AWordBoxReadsOnlyTheCommonRecordAndDrawsNothing) {
    Common c;
    c.rect = QMCRect(0, 0, 10, 10);
    Rec r = CommonRecord(c);
    QMCArchive archive(r.Get().data(), static_cast<std::uint32_t>(r.Get().size()));
    QMCWordBox box;
    ASSERT_EQ(box.ReadDefinition(archive, panel.get(), QMCObjectTypeId(KwObj::WordBox)), 1);
    // Nothing is left in the archive: the word box reads no field of its own.
    EXPECT_EQ(archive.Remaining(), 0u);
    ClearScreen(9);
    // A copy of the screen before the draw, to compare with the screen after it.
    const Bytes before = Screen();
    EXPECT_EQ(box.Draw(screen.get(), nullptr), 1);
    EXPECT_EQ(Screen(), before);
}

}  // namespace
