// The display object base: reading the common record (bounds, fixed
// position, hit masks, handlers), hit tests through the mask and the panel,
// the common properties with their status codes, Z order, the cursor
// choice, and handler records (reading, copying, comparing, look-up).
#include <gtest/gtest.h>

#include "app/QMCCursorTable.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "script/QMCFactories.h"
#include "stage/QMCBasicHotspot.h"
#include "stage/QMCCellGrid.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCEventHandlerRecords.h"
#include "tests/stage/StageSupport.h"

using namespace pwtest;

namespace {

class DisplayObjectTest : public StageTest {};

// A 2 x 2 mask of cells of 2 at (10, 10): row 0 cells 0-1, row 1 cell 1.
Rec TwoLineMask() {
    Rec m;
    m.I16(10).I16(10).I16(4).I16(4).I16(2).I16(2).I16(2).I16(1);
    m.Raw({0x00, 0x20, 0x00, 0x00});  // start 0, length 2, last
    m.Raw({0x00, 0x10, 0x40, 0x00});  // start 1, length 1, last
    return m;
}

TEST_F(DisplayObjectTest, CommonRecordFromHandWrittenBytes) {
    SetStrings({"IBeam"});
    // id 7, key 9, style FixedPosition, bounds (2, 3, 12, 8), cursor 1,
    // visible 0, Z order -5, transparent 1, one on_click handler, no scope.
    const Rec bytes = Rec()
                          .Raw({0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 2, 0})
                          .Raw({0, 2, 0, 3, 0, 12, 0, 8})
                          .Raw({0, 0, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFB, 0, 1})
                          .Raw({0, 0, 0, 1, 0, 7, 0, 0, 0, 1, 0, 1, 0, 0, 0, 42})
                          .Raw({0, 0});
    auto* o = ReadInto(new QMCDisplayObject(), bytes, g_Obj_Hotspot);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetId(), 7);
    EXPECT_EQ(o->GetKey(), 9);
    EXPECT_EQ(o->GetTypeId(), g_Obj_Hotspot);
    EXPECT_EQ(o->GetRect(), QMCRect(2, 3, 12, 8));
    EXPECT_STREQ(o->GetCursorName().GetData(), "IBeam");
    EXPECT_EQ(o->IsVisible(), 0);
    EXPECT_EQ(o->GetZOrder(), -5);
    EXPECT_EQ(o->IsTransparent(), 1);
    ASSERT_EQ(o->GetHandlers().GetCount(), 1);
    EXPECT_EQ(o->GetHandlers().GetHead()->GetEventId(), KwEvt::on_click);
    EXPECT_EQ(o->GetPanel(), panel.get());
    // FixedPosition: the active rectangle is the stored one; OffsetFixed
    // places the bounds at it moved by the point.
    o->SetRect(QMCRect(0, 0, 1, 1));
    EXPECT_EQ(o->GetActiveRect(), QMCRect(2, 3, 12, 8));
    o->OffsetFixed(QMCPoint(5, -1));
    EXPECT_EQ(o->GetRect(), QMCRect(7, 2, 17, 7));

    // NoRectScrunge: the cursor index follows the style word directly.
    Common c;
    c.style = kStyleNoRectScrunge;
    c.rect = QMCRect(1, 2, 3, 4);  // not written
    c.cursor = 1;
    auto* n = ReadInto(new QMCDisplayObject(), CommonRecord(c), g_Obj_Bitmap);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->GetRect().IsEmpty());
    EXPECT_STREQ(n->GetCursorName().GetData(), "IBeam");
}

TEST_F(DisplayObjectTest, TruncatedOrRefusedRecordsFailTheRead) {
    Common c;
    c.handlers = Handlers({{KwEvt::on_click, {1}}});
    const Bytes whole = CommonRecord(c).Get();
    // Every cut of the record fails (and deletes the object).
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        Rec part;
        for (std::size_t i = 0; i < cut; ++i) part.Raw({whole[i]});
        EXPECT_EQ(ReadInto(new QMCDisplayObject(), part, g_Obj_Hotspot), nullptr) << cut;
    }
    // An action without a class refuses its handler and the object.
    Common bad;
    bad.handlers = Rec().I32(1).I16(KwEvt::on_click).I32(1).I16(KwAct::PLAYVIDEO).I32(0);
    EXPECT_EQ(ReadInto(new QMCDisplayObject(), CommonRecord(bad), g_Obj_Hotspot), nullptr);
    // A handler count that the data cannot hold reads nothing.
    Common huge;
    huge.handlers = Rec().I32(0x7FFFFFFF);
    EXPECT_EQ(ReadInto(new QMCDisplayObject(), CommonRecord(huge), g_Obj_Hotspot), nullptr);
    EXPECT_EQ(panel->GetObjectList().GetCount(), 0);
}

TEST_F(DisplayObjectTest, HitTestsThroughTheMaskAndThePanel) {
    Common c;
    c.style = kStylePolyRegion;
    c.rect = QMCRect(10, 10, 20, 20);
    c.mask = TwoLineMask();
    auto* o = ReadInto(new QMCDisplayObject(), CommonRecord(c), g_Obj_Hotspot);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->GetHitMask(), nullptr);
    struct Case {
        int x, y, hit;
    } cases[] = {{10, 10, 1}, {13, 11, 1}, {14, 10, 0}, {10, 12, 0}, {12, 13, 1}, {20, 20, 0}, {9, 10, 0}};
    for (const Case& k : cases) {
        EXPECT_EQ(o->HitTest(QMCPoint(k.x, k.y)), k.hit) << k.x << "," << k.y;
        EXPECT_EQ(panel->FindObjectAt(QMCPoint(k.x, k.y)), k.hit ? o : nullptr) << k.x << "," << k.y;
    }
    // Disabled objects never hit, even inside their mask.
    o->SetStateFlags(kStateDisabled);
    EXPECT_EQ(o->HitTest(QMCPoint(10, 10)), 0);
    o->ClearStateFlags(kStateDisabled);

    // A stored mask with no cells is dropped; the rectangle decides.
    Common e;
    e.style = kStylePolyRegion;
    e.rect = QMCRect(30, 30, 40, 40);
    e.mask = Rec().I16(0).I16(0).I16(4).I16(4).I16(5).I16(2).I16(0).I16(1);
    e.zOrder = 1;
    auto* plain = ReadInto(new QMCDisplayObject(), CommonRecord(e), g_Obj_Hotspot);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetHitMask(), nullptr);
    EXPECT_EQ(plain->HitTest(QMCPoint(40, 40)), 1);  // edges inclusive
    EXPECT_EQ(plain->HitTest(QMCPoint(41, 40)), 0);
    // PolyRegion cannot be set on without a mask.
    EXPECT_EQ(plain->SetLogicalProperty(kPropPolyRegion, 1), kPropOk);
    QMCFlag v = 1;
    EXPECT_EQ(plain->GetLogicalProperty(kPropPolyRegion, v), kPropOk);
    EXPECT_EQ(v, 0);

    // A mask whose line count exceeds its cells answers outside there.
    Common h;
    h.style = kStylePolyRegion;
    h.rect = QMCRect(0, 0, 63, 47);
    h.mask = Rec().I16(0).I16(0).I16(64).I16(48).I16(500).I16(1).I16(1).I16(1).Raw({0x00, 0x40, 0x00, 0x00});
    h.zOrder = 2;
    auto* hostile = ReadInto(new QMCDisplayObject(), CommonRecord(h), g_Obj_Hotspot);
    ASSERT_NE(hostile, nullptr);
    EXPECT_EQ(hostile->HitTest(QMCPoint(3, 0)), 1);
    for (int y = 1; y < 48; ++y) EXPECT_EQ(hostile->HitTest(QMCPoint(3, y)), 0);
}

TEST_F(DisplayObjectTest, PropertiesAnswerTheirStatusCodes) {
    Common c;
    c.rect = QMCRect(10, 10, 20, 16);
    auto* o = ReadInto(new QMCDisplayObject(), CommonRecord(c), g_Obj_Hotspot);
    ASSERT_NE(o, nullptr);
    std::int32_t n = 0;
    struct Get {
        std::int32_t id, value;
    } gets[] = {{kPropLeft, 10}, {kPropTop, 10}, {kPropWidth, 10}, {kPropHeight, 6}, {kPropZOrder, 0}};
    for (const Get& g : gets) {
        EXPECT_EQ(o->GetNumberProperty(g.id, n), kPropOk);
        EXPECT_EQ(n, g.value) << g.id;
    }
    // Setters: same value (no redraw), out of the panel (3), accepted
    // (redraw of the union of old and new).
    EXPECT_EQ(o->SetNumberProperty(kPropLeft, 10), kPropOk);
    EXPECT_TRUE(panel->redraws.empty());
    struct Set {
        std::int32_t id, value, status;
        QMCRect after;
    } sets[] = {
        {kPropLeft, -1, kPropInvalidCoordinate, QMCRect(10, 10, 20, 16)},
        {kPropLeft, 55, kPropInvalidCoordinate, QMCRect(10, 10, 20, 16)},
        {kPropLeft, 54, kPropOk, QMCRect(54, 10, 64, 16)},
        {kPropTop, 43, kPropInvalidCoordinate, QMCRect(54, 10, 64, 16)},
        {kPropTop, 42, kPropOk, QMCRect(54, 42, 64, 48)},
        {kPropWidth, 11, kPropInvalidCoordinate, QMCRect(54, 42, 64, 48)},
        {kPropWidth, 4, kPropOk, QMCRect(54, 42, 58, 48)},
        {kPropHeight, -1, kPropInvalidCoordinate, QMCRect(54, 42, 58, 48)},
        {kPropHeight, 2, kPropOk, QMCRect(54, 42, 58, 44)},
    };
    for (const Set& s : sets) {
        EXPECT_EQ(o->SetNumberProperty(s.id, s.value), s.status) << s.id << "=" << s.value;
        EXPECT_EQ(o->GetRect(), s.after) << s.id << "=" << s.value;
    }
    ASSERT_EQ(panel->redraws.size(), 4u);
    EXPECT_EQ(panel->redraws[0], QMCRect(10, 10, 64, 16));

    // Z order: the bounds are inclusive; other values answer 2.
    EXPECT_EQ(o->SetNumberProperty(kPropZOrder, 30000), kPropOk);
    EXPECT_EQ(o->SetNumberProperty(kPropZOrder, -30000), kPropOk);
    EXPECT_EQ(o->SetNumberProperty(kPropZOrder, 30001), kPropInvalidParameter);
    EXPECT_EQ(o->GetZOrder(), -30000);

    // Logical properties: exactly 1 sets, anything else clears.
    QMCFlag f = 0;
    EXPECT_EQ(o->SetLogicalProperty(kPropSelected, 1), kPropOk);
    EXPECT_EQ(o->TestStateFlags(kStateSelected), 1);
    EXPECT_EQ(o->SetLogicalProperty(kPropSelected, 2), kPropOk);
    EXPECT_EQ(o->TestStateFlags(kStateSelected), 0);
    EXPECT_EQ(o->SetLogicalProperty(20, 1), kPropOk);  // FixedPosition
    EXPECT_EQ(o->TestStyleFlags(kStyleFixedPosition), 1);
    EXPECT_EQ(o->GetLogicalProperty(kPropAlwaysActive, f), kPropOk);
    EXPECT_EQ(f, 0);
    const std::size_t before = panel->redraws.size();
    EXPECT_EQ(o->SetLogicalProperty(kPropVisible, 0), kPropOk);
    EXPECT_EQ(o->IsVisible(), 0);
    EXPECT_EQ(panel->redraws.size(), before + 1);

    // Strings: Name reads "m_Name" and refuses writes; Cursor takes only
    // names the cursor table knows, in the table's spelling.
    QMCString s;
    EXPECT_EQ(o->GetStringProperty(kPropName, s), kPropOk);
    EXPECT_STREQ(s.GetData(), "m_Name");
    EXPECT_EQ(o->SetStringProperty(kPropName, QMCString("x")), kPropReadOnlyInRunMode);
    EXPECT_EQ(o->SetStringProperty(kPropCursor, QMCString("grab")), kPropOk);
    EXPECT_STREQ(o->GetCursorName().GetData(), "Grab");
    EXPECT_EQ(o->SetStringProperty(kPropCursor, QMCString("NoSuchCursor")), kPropOk);
    EXPECT_STREQ(o->GetCursorName().GetData(), "Grab");
    // Type checks first: a number id through the string slots answers 7,
    // an unknown id 1; unknown ids elsewhere 1 as well.
    EXPECT_EQ(o->GetStringProperty(kPropLeft, s), kPropWrongType);
    EXPECT_EQ(o->SetStringProperty(99, QMCString("x")), kPropUndefined);
    EXPECT_EQ(o->GetNumberProperty(99, n), kPropUndefined);
    std::int32_t nameId = 0;
    EXPECT_EQ(o->GetPropertyInfo(kPropCursor, nameId), kPropTypeString);
    EXPECT_EQ(nameId, 1333);
    EXPECT_EQ(o->GetPropertyInfo(kPropTransparent, nameId), kPropTypeNone);  // served, not listed
}

TEST_F(DisplayObjectTest, ZOrderKeepsArrivalOrderAmongEquals) {
    auto make = [&](std::int32_t id, std::int32_t z) {
        Common c;
        c.id = id;
        c.zOrder = z;
        c.rect = QMCRect(0, 0, 10, 10);
        return ReadInto(new QMCDisplayObject(), CommonRecord(c), g_Obj_Hotspot);
    };
    make(1, 5);
    QMCDisplayObject* b = make(2, 0);
    make(3, 5);
    make(4, 0);
    auto ids = [&] {
        std::vector<int> out;
        QMCDisplayObjectList& list = panel->GetObjectList();
        for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetAt(i)->GetId());
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int>{2, 4, 1, 3}));
    // The topmost of equals is hit first.
    EXPECT_EQ(panel->FindObjectAt(QMCPoint(5, 5))->GetId(), 3);
    // Re-sorting moves an object behind its equals.
    EXPECT_EQ(b->SetNumberProperty(kPropZOrder, 5), kPropOk);
    EXPECT_EQ(ids(), (std::vector<int>{4, 1, 3, 2}));
}

// A display object that counts how often its Z order is read.
class ZCountingObject : public QMCDisplayObject {
public:
    ZCountingObject(std::int32_t id, std::int32_t z, int& reads) : m_Reads(reads) {
        SetId(id);
        SetNumberProperty(kPropZOrder, z);
    }
    std::int32_t GetNumberProperty(std::int32_t id, std::int32_t& value) override {
        if (id == kPropZOrder) ++m_Reads;
        return QMCDisplayObject::GetNumberProperty(id, value);
    }

private:
    int& m_Reads;
};

TEST(DisplayObjectListTest, InsertByZOrderPlacesEachAfterItsEqualsAndReadsFewZOrders) {
    struct Case {
        std::vector<std::int32_t> zs;
        std::vector<int> order;  // ids (index + 1) front to back
    } cases[] = {
        {{0, 0, 0}, {1, 2, 3}},
        {{3, 1, 2, 1, 3, 0}, {6, 2, 4, 3, 1, 5}},
        {{-2, 5, -2, 5, 7, -9}, {6, 1, 3, 2, 4, 5}},
        {{9, 8, 7}, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        int reads = 0;
        QMCDisplayObjectList list;
        for (size_t i = 0; i < c.zs.size(); ++i) {
            EXPECT_EQ(list.InsertByZOrder(new ZCountingObject(static_cast<std::int32_t>(i + 1), c.zs[i], reads)), 1);
        }
        std::vector<int> ids;
        for (int i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetAt(i)->GetId());
        EXPECT_EQ(ids, c.order);
    }
    // A page read in Z order: each insert reads a Z order or two, not the
    // whole list.
    int reads = 0;
    QMCDisplayObjectList list;
    constexpr int kObjects = 400;
    for (int i = 0; i < kObjects; ++i) list.InsertByZOrder(new ZCountingObject(i + 1, i / 100, reads));
    ASSERT_EQ(list.GetCount(), kObjects);
    EXPECT_LE(reads, 3 * kObjects);
    EXPECT_EQ(list.GetAt(kObjects - 1)->GetId(), kObjects);
}

TEST_F(DisplayObjectTest, CursorFollowsPageCloseMediaAndAlwaysActive) {
    Common c;
    c.rect = QMCRect(0, 0, 10, 10);
    c.cursor = 1;
    SetStrings({"Hand"});
    auto* o = ReadInto(new QMCDisplayObject(), CommonRecord(c), g_Obj_Hotspot);
    ASSERT_NE(o, nullptr);
    o->OnMouseMove(QMCPoint(1, 1));
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(cursors.back(), "Hand");
    // While the panel's page closes when clicked: the arrow.
    panel->SetLogicalProperty(kPanelPropPageCloseIfClicked, 1);
    o->OnMouseMove(QMCPoint(1, 1));
    EXPECT_EQ(cursors.back(), "Arrow");
}

TEST(DisplayObjectFlagTest, SetPageCloseIfClickedStoresTheFlagAndReturnsTheObject) {
    QMCDisplayObject o;
    EXPECT_EQ(&o.SetPageCloseIfClicked(2).SetPageCloseIfClicked(7), &o);
    EXPECT_EQ(o.GetPageCloseIfClicked(), 7);
    EXPECT_EQ(o.SetPageCloseIfClicked(0).GetPageCloseIfClicked(), 0);
}

TEST_F(DisplayObjectTest, SetEventHandlerReplacesTheFirstOfTheSameEvent) {
    Common c;
    c.handlers = Handlers({{KwEvt::on_click, {1}}, {KwEvt::on_open, {2}}, {KwEvt::on_click, {3}}});
    auto* o = ReadInto(new QMCDisplayObject(), CommonRecord(c), g_Obj_Hotspot);
    ASSERT_NE(o, nullptr);
    auto* h = new QMCEventHandler();
    h->SetEventId(KwEvt::on_click);
    o->SetEventHandler(h);
    o->SetEventHandler(nullptr);
    QMCEventHandlerList& list = o->GetHandlers();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(static_cast<QMCEventHandler*>(list.GetAt(0))->GetEventId(), KwEvt::on_open);
    EXPECT_EQ(static_cast<QMCEventHandler*>(list.GetAt(2)), h);
}

TEST_F(DisplayObjectTest, HandlerRecordsReadCopyCompareAndLookUp) {
    const Rec two = Handlers({{KwEvt::on_click, {1, 2}}, {KwEvt::on_click, {3}}});
    QMCEventHandlerList a;
    QMCArchive archive(two.Get().data(), static_cast<std::uint32_t>(two.Get().size()));
    ASSERT_EQ(ReadEventHandlerList(a, archive, nullptr), 1);
    ASSERT_EQ(a.GetCount(), 2);

    // Zero records read and succeed; a failed record keeps the ones before.
    QMCEventHandlerList none;
    const Rec zero = Handlers({});
    QMCArchive z(zero.Get().data(), 4);
    EXPECT_EQ(ReadEventHandlerList(none, z, nullptr), 1);
    EXPECT_EQ(none.GetCount(), 0);
    QMCEventHandlerList partial;
    const Rec broken = Rec().I32(2).I16(KwEvt::on_click).I32(0).I16(KwEvt::on_open).I32(1).I16(KwAct::CHANGEPAGE);
    QMCArchive p(broken.Get().data(), static_cast<std::uint32_t>(broken.Get().size()));
    EXPECT_EQ(ReadEventHandlerList(partial, p, nullptr), 0);
    EXPECT_EQ(partial.GetCount(), 1);

    // Copies hold their own actions and compare equal to the source's by
    // type; lists of different lengths differ.
    QMCEventHandler copy;
    CopyEventHandler(copy, *a.GetHead());
    EXPECT_EQ(copy.GetEventId(), KwEvt::on_click);
    ASSERT_NE(copy.GetActions(), nullptr);
    EXPECT_EQ(copy.GetActions()->GetCount(), 2);
    EXPECT_NE(copy.GetActions()->GetHead(), a.GetHead()->GetActions()->GetHead());
    EXPECT_EQ(EventHandlersEqual(*a.GetHead(), *a.GetHead()), 1);
    EXPECT_EQ(EventHandlersEqual(*a.GetHead(), *static_cast<QMCEventHandler*>(a.GetAt(1))), 0);
    EXPECT_EQ(EventHandlerListsEqual(a, a), 1);
    EXPECT_EQ(EventHandlerListsEqual(a, none), 0);

    EXPECT_EQ(LookupEventId("ON_CLICK"), g_Evt_on_click);
    EXPECT_EQ(LookupEventId("on_panelclose"), g_Evt_on_panelclose);
    EXPECT_EQ(LookupEventId("LAST_EVT"), g_Evt_NULL_EVT);
    EXPECT_EQ(LookupEventId("on_nothing"), g_Evt_NULL_EVT);
    EXPECT_EQ(LookupEventId(nullptr), g_Evt_NULL_EVT);
}

}  // namespace

namespace {

TEST_F(DisplayObjectTest, RemapRegionRecoloursTheFirstRunOfEveryLine) {
    // Cells of 2 at (1, 1) of the screen: line 0 runs cells 1-2 (and a
    // second run that is left alone), line 1 cell 0.
    QMCCellGrid g;
    g.m_CellSize = 2;
    g.m_Size = QMCSize(8, 4);
    g.m_LineCount = 2;
    g.m_CellCount = 3;
    ASSERT_EQ(g.AllocateCells(), 1);
    g.m_Cells[0] = QMCCellGrid::MakeCell(1, 2, 2);
    g.m_Cells[1] = QMCCellGrid::MakeCell(0, 1, 0);
    g.m_Cells[2] = QMCCellGrid::MakeCell(3, 1, 0);
    std::uint16_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint16_t>(0x100 | (i + 50));
    ClearScreen(1);
    ASSERT_EQ(g.RemapRegion(screen.get(), QMCPoint(1, 1), table), 1);
    const Bytes pixels = Screen();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool line0 = y >= 1 && y < 3 && x >= 3 && x < 7;
            const bool line1 = y >= 3 && y < 5 && x >= 1 && x < 3;
            EXPECT_EQ(pixels[y * 64 + x], (line0 || line1) ? 51 : 1) << x << "," << y;
        }
    // Clipped to the canvas; no bits, no work.
    EXPECT_EQ(g.RemapRegion(screen.get(), QMCPoint(60, 46), table), 1);
    EXPECT_EQ(g.RemapRegion(nullptr, QMCPoint(0, 0), table), 0);
}

}  // namespace

namespace {

TEST_F(DisplayObjectTest, CursorsComeFromTheNamedCursorTable) {
    // The stage's own cursors, not the fixture's.
    QMCObjectEnvironment stageCursors;
    QMCObjectEnvironmentScope scope(stageCursors);
    QMCDisplayObject o;
    EXPECT_EQ(o.SetStringProperty(kPropCursor, QMCString("ibeam")), kPropOk);
    EXPECT_STREQ(o.GetCursorName().GetData(), "IBeam");
    EXPECT_EQ(o.SetStringProperty(kPropCursor, QMCString("Pointer")), kPropOk);
    EXPECT_STREQ(o.GetCursorName().GetData(), "IBeam");
    o.OnMouseMove(QMCPoint(0, 0));
    QMCNamedCursor* current = GetNamedCursorTable().GetCurrent();
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(current->GetName().GetData(), "IBeam");
    SetCursorByName("grab");
    EXPECT_STREQ(GetNamedCursorTable().GetCurrent()->GetName().GetData(), "Grab");
    SetCursorByName("");  // changes nothing
    EXPECT_STREQ(GetNamedCursorTable().GetCurrent()->GetName().GetData(), "Grab");
}

}  // namespace

// A picture that does not load names the free memory in its message; it
// never runs the start-up memory check, whose box would offer to end the
// program.
TEST_F(DisplayObjectTest, AMissingPictureReportsTheFreeMemoryWithoutTheStartUpCheck) {
    plat::MEMORYSTATUS low;
    low.dwTotalPhys = 1024u << 10;  // below the minimum the start-up check asks for
    low.dwAvailPhys = 777u << 10;
    plat::SetMemoryStatusOverride(&low);
    const QMCFlag started = GetStartedFlag();
    SetStartedFlag(1);
    plat::ClearMessageBoxLog();
    plat::SetMessageBoxAnswers({plat::IDIGNORE, plat::IDIGNORE});
    QMCBasicHotspot object;
    QMCDibSection dib;
    EXPECT_EQ(object.LoadImage(dib, QMCString("/nonexistent/pw_no_such_picture.dib"), 1, 1), 0);
    plat::SetMemoryStatusOverride(nullptr);
    plat::ClearMessageBoxAnswers();
    SetStartedFlag(started);
    for (const plat::MessageBoxRecord& box : plat::GetMessageBoxLog())
        EXPECT_EQ(box.text.find("This program needs at least"), std::string::npos) << box.text;
    EXPECT_EQ(GetLastReportedId(), kMsgBitmapLoadFailed);
    const std::string text = GetLastReportedText();
    EXPECT_NE(text.find("   777k free"), std::string::npos) << text;
}
