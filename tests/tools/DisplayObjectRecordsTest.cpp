// The display-object records of the page data writer: the common record,
// hit masks, handler records and local scopes, and the Bitmap, hotspot and
// Button fields, against bytes written out by hand and read back by the
// display objects themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "stage/QMCBasicHotspot.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCButton.h"
#include "stage/QMCCellGrid.h"
#include "stage/QMCCollage.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCIndexData.h"
#include "stage/QMCScrollBar.h"
#include "stage/QMCScrollyPanel.h"
#include "stage/QMCParaText.h"
#include "title/screens/QMCHotspot.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tests/tools/RecordFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace pwtools;

using pwtest::NumberAction;

// The fixture every test here shares. SetUp loads a four-string block into its own page data and
// makes that page data current, so string indexes written into a record (cursor 1, image 2,
// pictures 3 and 4) resolve to names when a display object reads the record back.
class DisplayObjectRecords : public pwtest::RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        UseNumberActions();
        // Strings 1 "Hand", 2 "map", 3 "up", 4 "down".
        const Bytes block = {0, 0, 0, 4, 0, 4, 'H', 'a', 'n', 'd', 0, 3, 'm', 'a', 'p',
                             0, 2, 'u', 'p', 0, 4, 'd', 'o', 'w', 'n'};
        // The block is a 32-bit big-endian count (4), then each string as a 16-bit length and its
        // characters with no terminator, so the strings take indexes 1 to 4 in order. Anything but
        // 1 stops the test before the page data is made current.
        ASSERT_EQ(pageData.LoadStringBlock(block.data(), static_cast<std::uint32_t>(block.size())), 1);
        // The reads below look names up through the current page data, so this must precede any
        // ReadDefinition; pageData must also outlive each read.
        QMCPageData::SetCurrent(&pageData);
    }
    // Written as a 32-bit handler count, the event id as 16 bits (on_click shows as 0, 7), a
    // 32-bit action count, a 16-bit action type and the action's 32-bit number. The hotspot's
    // expected bytes spell this out for n = 0x0102.
    static HandlerRecord ClickHandler(std::int32_t n) { return NumberHandler(KwEvt::on_click, n); }

    QMCPageData pageData;
};

TEST_F(DisplayObjectRecords, HotspotRecordMatchesHandWrittenBytesAndReadsBack) {
    HotspotRecord r;
    r.common.id = 3;
    r.common.key = -1;
    r.common.style = 0x1;
    r.common.rect = QMCRect(1, 2, 30, 40);
    r.common.cursor = 1;
    r.common.zOrder = 2;
    r.common.handlers = {ClickHandler(0x0102)};
    r.highlight = 2;
    r.value = 0x10203;
    r.disabled = 1;
    const Bytes bytes = CaptureBytes([&](QMCOutArchive& out) { WriteHotspot(out, r); });
    // Each field is big-endian. Key -1 becomes four 0xFF bytes, the rect's four values take 16
    // bits each, and cursor 1 is a 32-bit string index. Visible defaults to 1, and value 0x10203
    // becomes 0, 1, 2, 3.
    const Bytes expected = {0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1,  // id, key, style
                            0, 1, 0, 2, 0, 30, 0, 40,                          // bounds
                            0, 0, 0, 1, 0, 1, 0, 0, 0, 2,                      // cursor, visible, Z order
                            0, 0,                                              // transparent
                            0, 0, 0, 1, 0, 7, 0, 0, 0, 1, 0, 1, 0, 0, 1, 2,   // one on_click handler
                            0, 0,                                              // no local scope
                            0, 0, 0, 2, 0, 1, 2, 3,                            // highlight, value
                            0, 1};                                             // disabled
    EXPECT_EQ(bytes, expected);

    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCHotspot h;
    ASSERT_EQ(h.ReadDefinition(archive, nullptr, g_Obj_Hotspot), 1);
    // No bytes left means the reader took exactly the fields the writer wrote, neither fewer nor
    // more.
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(h.GetId(), 3);
    EXPECT_EQ(h.GetKey(), -1);
    // Style word 0x1 sets only kStyleAlwaysActive; kStyleResetResources must stay clear.
    EXPECT_EQ(h.TestStyleFlags(kStyleAlwaysActive), 1);
    EXPECT_EQ(h.TestStyleFlags(kStyleResetResources), 0);
    EXPECT_EQ(h.GetRect(), QMCRect(1, 2, 30, 40));
    // Cursor index 1 comes back as the first string of the fixture's block.
    EXPECT_STREQ(h.GetCursorName().GetData(), "Hand");
    EXPECT_EQ(h.GetZOrder(), 2);
    EXPECT_EQ(h.GetHighlightMode(), 2);
    EXPECT_EQ(h.GetHotspotValue(), 0x10203);
    EXPECT_EQ(h.TestStateFlags(kStateDisabled), 1);
    ASSERT_EQ(h.GetHandlers().GetCount(), 1);
    // The cast stands on the action the fixture's handler reading builds; its number must equal
    // the last four bytes of the handler record.
    auto* action = static_cast<NumberAction*>(h.GetHandlers().GetHead()->GetActions()->GetHead());
    EXPECT_EQ(action->number, 0x0102);
}

// The title hotspot's last word: any non-zero value disables the object
// (it then never hits), zero enables it again; a record cut inside the word
// is refused.
TEST_F(DisplayObjectRecords, TheTitleHotspotsDisabledWordSetsAndClearsTheDisabledState) {
    // The cases show that the whole 16-bit word counts, not one byte of it. Both -1 (0xFFFF) and
    // 0x100, whose low byte is zero, must disable.
    const struct {
        std::int16_t word;
        std::uint32_t state;
    } cases[] = {{0, 0}, {1, kStateDisabled}, {-1, kStateDisabled}, {0x100, kStateDisabled}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        HotspotRecord r;
        r.common.rect = QMCRect(0, 0, 9, 9);
        r.disabled = c.word;
        const Bytes bytes = CaptureBytes([&](QMCOutArchive& out) { WriteHotspot(out, r); });
        QMCHotspot h;
        h.SetStateFlags(kStateDisabled);  // a stale state does not survive the read
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_EQ(h.ReadDefinition(archive, nullptr, g_Obj_NavBarHotspot), 1);
        EXPECT_EQ(archive.Remaining(), 0u);
        EXPECT_EQ(h.GetStateFlags() & kStateDisabled, c.state);
        // Point (4, 4) lies inside the 9 by 9 rect, so a hit depends only on the disabled state.
        EXPECT_EQ(h.HitTest(QMCPoint(4, 4)), c.state == 0 ? 1 : 0);
        QMCHotspot cut;
        // One byte short cuts the final disabled word in half, and the read must return 0.
        QMCArchive shorter(bytes.data(), static_cast<std::uint32_t>(bytes.size() - 1));
        EXPECT_EQ(cut.ReadDefinition(shorter, nullptr, g_Obj_Hotspot), 0);
    }
}

TEST_F(DisplayObjectRecords, MaskedBitmapAndButtonRoundTrip) {
    BitmapRecord b;
    b.common.style = 0x800 | 0x100;  // PolyRegion, no stored bounds
    b.common.visible = 0;
    b.common.transparent = 1;
    b.common.hitMask.origin = QMCPoint(4, 4);
    b.common.hitMask.size = QMCSize(8, 2);
    b.common.hitMask.lineCount = 1;
    b.common.hitMask.cellSize = 2;
    b.common.hitMask.cells = {CellGridRecord::Cell(1, 2, 0)};
    b.image = 2;
    const Bytes bytes = CaptureBytes([&](QMCOutArchive& out) { WriteBitmap(out, b); });
    // The mask's cell stands low byte first right after its header.
    const Bytes cell = {0x00, 0x20, 0x40, 0x00};
    ASSERT_GT(bytes.size(), 38u);
    EXPECT_EQ(Bytes(bytes.begin() + 38, bytes.begin() + 42), cell);

    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCBitmap bitmap;
    ASSERT_EQ(bitmap.ReadDefinition(archive, nullptr, g_Obj_Bitmap), 1);
    EXPECT_EQ(archive.Remaining(), 0u);
    // Without stored bounds the rect read back is empty; only the mask describes the area.
    EXPECT_TRUE(bitmap.GetRect().IsEmpty());
    EXPECT_EQ(bitmap.IsVisible(), 0);
    EXPECT_EQ(bitmap.IsTransparent(), 1);
    EXPECT_STREQ(bitmap.GetFileName().GetData(), "map");
    ASSERT_NE(bitmap.GetHitMask(), nullptr);
    // Both points lie inside the mask's 8 by 2 box from (4, 4). (6, 4) falls in the one recorded
    // cell and (10, 4) does not, so Contains tests the cells, not merely the box.
    EXPECT_EQ(bitmap.GetHitMask()->Contains(QMCPoint(6, 4)), 1);
    EXPECT_EQ(bitmap.GetHitMask()->Contains(QMCPoint(10, 4)), 0);

    ButtonRecord k;
    k.common.rect = QMCRect(0, 0, 8, 8);
    k.up = 3;
    k.down = 4;
    k.startDisabled = 1;
    k.transparent = 1;
    const Bytes kb = CaptureBytes([&](QMCOutArchive& out) { WriteButton(out, k); });
    // Up 3 and down 4 as 32-bit picture indexes, a 32-bit zero, then the two 16-bit flags. Both
    // flags are 1, so these bytes match whichever order the flags are written in.
    const Bytes tail = {0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 1, 0, 1};
    ASSERT_GE(kb.size(), tail.size());
    EXPECT_EQ(Bytes(kb.end() - 16, kb.end()), tail);
    QMCArchive ka(kb.data(), static_cast<std::uint32_t>(kb.size()));
    QMCButton button;
    ASSERT_EQ(button.ReadDefinition(ka, nullptr, g_Obj_Button), 1);
    // The button's record ends with the flags; nothing may trail them.
    EXPECT_EQ(ka.Remaining(), 0u);
    EXPECT_EQ(button.IsTransparent(), 1);
    EXPECT_EQ(button.TestStyleFlags(kStyleResetResources), 0);

    // A panel entry is the type id, then the record.
    const Bytes entry = CaptureBytes([&](QMCOutArchive& out) { WritePanelObject(out, ButtonObject(k)); });
    // The panel entry adds just a 16-bit type id in front of the button's own bytes. Being
    // big-endian, its value sits in byte 1.
    ASSERT_EQ(entry.size(), kb.size() + 2);
    EXPECT_EQ(entry[1], KwObj::Button);
}

TEST_F(DisplayObjectRecords, LocalScopeFlagFollowsTheHandlers) {
    DisplayObjectRecord c;
    // An engaged but empty scope is enough to set the flag. The hotspot record, which has no
    // scope, writes 0, 0 in this place.
    c.scope = ScopeRecord{};
    const Bytes bytes = CaptureBytes([&](QMCOutArchive& out) { WriteDisplayObject(out, c); });
    // ... handler count 0, scope flag 1, then the empty scope's lists.
    ASSERT_GE(bytes.size(), 38u);
    // The common fields take the first 32 bytes: id, key and style (4 each), the rect (8), cursor
    // (4), visible (2), Z order (4) and transparent (2). Bytes 32 to 35 are the zero handler count
    // and 36 to 37 are the flag.
    EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.begin() + 38), Bytes({0, 0, 0, 0, 0, 1}));
}

}  // namespace

// The list records: the collage's colour, kept value and the two names
// inline with 16-bit lengths, then IndexData's fields; the group's optional
// ids behind their flags; the collage button's two fields after the
// button's; a word box is the common record alone. Each reads back whole.
TEST_F(DisplayObjectRecords, ListRecordsMatchHandWrittenBytesAndReadBack) {
    RegisterListClasses();
    CollageRecord c;
    c.common.id = 2;
    c.common.rect = QMCRect(0, 0, 100, 90);
    c.background = QMCColour(1, 2, 3);
    c.spare = 5;
    // The fields become 0, 0, 0, 7, then "ab" and "c" each behind a 16-bit length, then 0, 0, 0,
    // 9. The last four lines of the expected tail show them.
    c.sourceFields = IndexDataWriter(IndexDataFields{7, "ab", "c", 9});
    const Bytes collageBytes = CaptureBytes([&](QMCOutArchive& out) { WriteCollage(out, c); });
    // The colour takes one byte per channel with no padding; the kept value 5 follows as 32 bits.
    const Bytes tail = {1, 2, 3, 0, 0, 0, 5,                         // colour, kept value
                        0, 9, 'I', 'n', 'd', 'e', 'x', 'D', 'a', 't', 'a',  // source name
                        0, 6, 'L', 'i', 'n', 'e', 'a', 'r',          // style name
                        0, 0, 0, 7, 0, 2, 'a', 'b', 0, 1, 'c', 0, 0, 0, 9};  // IndexData's fields
    ASSERT_GE(collageBytes.size(), tail.size());
    EXPECT_EQ(Bytes(collageBytes.end() - static_cast<std::ptrdiff_t>(tail.size()), collageBytes.end()), tail);
    QMCArchive collageArchive(collageBytes.data(), static_cast<std::uint32_t>(collageBytes.size()));
    QMCCollage collage;
    ASSERT_EQ(collage.ReadDefinition(collageArchive, nullptr, g_Obj_Collage), 1);
    EXPECT_EQ(collageArchive.Remaining(), 0u);
    EXPECT_EQ(collage.GetBackground(), QMCColour(1, 2, 3));
    // The data source is built from the inline source name, so the cast checks that "IndexData"
    // selected that class.
    auto* data = dynamic_cast<QMCIndexData*>(collage.GetDataSource());
    ASSERT_NE(data, nullptr);
    // The first name field, "ab", becomes the index file's base name with the extension the caller
    // passes.
    EXPECT_STREQ(data->GetIndexFileName(".ind").GetData(), "ab.ind");
    EXPECT_EQ(data->GetMaximumCount(), 9u);

    GroupCollageRecord g;
    g.collage = 2;
    g.scrollBar = -1;
    g.buttons = {3, 4};
    const Bytes groupBytes = CaptureBytes([&](QMCOutArchive& out) { WriteGroupCollage(out, g); });
    // Scroll bar -1 appears as four 0xFF bytes after its own 16-bit flag. The button ids follow a
    // 32-bit count of 2, which GetButtonIdCount reports back.
    const Bytes groupTail = {0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF,
                             0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0};
    EXPECT_EQ(Bytes(groupBytes.end() - static_cast<std::ptrdiff_t>(groupTail.size()), groupBytes.end()), groupTail);
    QMCArchive groupArchive(groupBytes.data(), static_cast<std::uint32_t>(groupBytes.size()));
    QMCGroupCollage group;
    ASSERT_EQ(group.ReadDefinition(groupArchive, nullptr, g_Obj_GroupCollage), 1);
    EXPECT_EQ(groupArchive.Remaining(), 0u);
    EXPECT_EQ(group.GetButtonIdCount(), 2);

    CollageButtonRecord b;
    b.button.up = 3;
    b.button.down = 4;
    b.shown = 0;
    // Four distinct bytes show that the argument comes back whole and in order.
    b.callbackArgument = 0x01020304;
    const Bytes buttonBytes = CaptureBytes([&](QMCOutArchive& out) { WriteCollageButton(out, b); });
    QMCArchive buttonArchive(buttonBytes.data(), static_cast<std::uint32_t>(buttonBytes.size()));
    QMCCollageButton button;
    ASSERT_EQ(button.ReadDefinition(buttonArchive, nullptr, g_Obj_CollageButton), 1);
    EXPECT_EQ(buttonArchive.Remaining(), 0u);
    EXPECT_EQ(button.IsShown(), 0);
    EXPECT_EQ(button.GetCallbackArgument(), 0x01020304);

    DisplayObjectRecord w;
    w.rect = QMCRect(1, 1, 5, 5);
    const Bytes wordBytes = CaptureBytes([&](QMCOutArchive& out) { WriteDisplayObject(out, w); });
    QMCArchive wordArchive(wordBytes.data(), static_cast<std::uint32_t>(wordBytes.size()));
    // A word box reads the common record and nothing more, so a bare DisplayObjectRecord is its
    // full record.
    QMCWordBox word;
    ASSERT_EQ(word.ReadDefinition(wordArchive, nullptr, g_Obj_WordBox), 1);
    EXPECT_EQ(wordArchive.Remaining(), 0u);
}

// The scroll objects' records: the scroll bar's and the pane's own record
// in place of the common one, and the locator's fields after it.
TEST_F(DisplayObjectRecords, ScrollRecordsMatchHandWrittenBytesAndReadBack) {
    ScrollBarRecord r;
    r.client.id = 7;
    r.client.rect = QMCRect(1, 2, 17, 300);
    r.client.cursor = 1;
    r.client.linked = 1;
    r.client.partnerId = 9;
    r.client.minimum = -2;
    r.client.maximum = 40;
    r.client.start = 50;
    r.bitmaps = {3, 4, 0, 0, 0, 0, 0, 0};
    r.repeat = {2, 1, 1, 3};
    r.dragNotify = 0;
    r.pageSize = 6;
    const Bytes bytes = CaptureBytes([&](QMCOutArchive& out) { WriteScrollBar(out, r); });
    // The rect's 300 is written as 1, 44 (1 × 256 + 44). Minimum -2 appears as FF FF FF FE. Only
    // the first two picture indexes, 3 and 4, are compared.
    const Bytes head = {0, 0, 0, 7, 0, 1, 0, 2, 0, 17, 1, 44, 0, 0, 0, 1, 0, 1, 0, 0, 0, 9,
                        0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 40, 0, 0, 0, 50, 0, 0, 0, 3, 0, 0, 0, 4};
    // After the head come the six remaining 32-bit picture indexes, four 32-bit repeat values, the
    // 16-bit drag flag and the 32-bit page size.
    ASSERT_EQ(bytes.size(), head.size() + 6 * 4 + 4 * 4 + 2 + 4);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCScrollBar bar;
    ASSERT_EQ(bar.ReadDefinition(archive, nullptr, g_Obj_ScrollBar), 1);
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(bar.GetId(), 7);
    EXPECT_EQ(bar.GetPartnerId(), 9);
    EXPECT_EQ(bar.IsLinked(), 1);
    EXPECT_EQ(bar.GetCurrentPosition(), 40);  // the start limited to the maximum
    EXPECT_EQ(bar.GetDragNotify(), 0);
    EXPECT_EQ(bar.GetPageSize(), 6);
    EXPECT_STREQ(bar.GetCursorName().GetData(), "Hand");

    ScrollPaneRecord p;
    p.client.rect = QMCRect(0, 0, 10, 10);
    p.image = 2;
    const Bytes paneBytes = CaptureBytes([&](QMCOutArchive& out) { WriteScrollPane(out, p); });
    QMCArchive paneArchive(paneBytes.data(), static_cast<std::uint32_t>(paneBytes.size()));
    QMCScrollPane pane;
    ASSERT_EQ(pane.ReadDefinition(paneArchive, nullptr, g_Obj_TechHelp), 1);
    EXPECT_EQ(paneArchive.Remaining(), 0u);
    // Image index 2 resolves to the fixture's second string.
    EXPECT_STREQ(pane.GetImageName().GetData(), "map");

    LocatorRecord l;
    l.common.rect = QMCRect(0, 0, 10, 10);
    l.image = 2;
    l.trackedPanel = 3;
    const Bytes locatorBytes = CaptureBytes([&](QMCOutArchive& out) { WriteLocator(out, l); });
    // The image index and the tracked panel id, 32 bits each, close the locator's record after the
    // common fields.
    const Bytes tail = {0, 0, 0, 2, 0, 0, 0, 3};
    EXPECT_EQ(Bytes(locatorBytes.end() - 8, locatorBytes.end()), tail);
    QMCArchive locatorArchive(locatorBytes.data(), static_cast<std::uint32_t>(locatorBytes.size()));
    QMCLocator locator;
    ASSERT_EQ(locator.ReadDefinition(locatorArchive, nullptr, g_Obj_Locator), 1);
    EXPECT_EQ(locatorArchive.Remaining(), 0u);
    EXPECT_EQ(locator.GetTrackedPanelId(), 3);
}

// The text objects: the edit box's picture names and style id, the
// paragraph's style, flag, text and auto height, read back whole.
TEST_F(DisplayObjectRecords, EditBoxAndParaTextReadBack) {
    EditBoxRecord e;
    e.common.rect = QMCRect(0, 0, 50, 20);
    e.focused = 3;
    e.disabled = 4;
    // A negative id checks that the signed value survives the round trip.
    e.textStyleId = -7;
    const Bytes boxBytes = CaptureBytes([&](QMCOutArchive& out) { WriteEditBox(out, e); });
    QMCArchive boxArchive(boxBytes.data(), static_cast<std::uint32_t>(boxBytes.size()));
    QMCEditBox box;
    ASSERT_EQ(box.ReadDefinition(boxArchive, nullptr, g_Obj_EditBox), 1);
    EXPECT_EQ(boxArchive.Remaining(), 0u);
    EXPECT_EQ(box.GetTextStyleId(), -7);

    ParaTextRecord p;
    p.common.rect = QMCRect(0, 0, 50, 20);
    p.paragraphStyleId = 12;
    p.flag = 0x1234;
    p.lineHeight = 9;
    p.text = "two words";
    p.autoHeight = 0;
    const Bytes paraBytes = CaptureBytes([&](QMCOutArchive& out) { WriteParaText(out, p); });
    QMCArchive paraArchive(paraBytes.data(), static_cast<std::uint32_t>(paraBytes.size()));
    QMCParaText para;
    ASSERT_EQ(para.ReadDefinition(paraArchive, nullptr, g_Obj_ParaText), 1);
    EXPECT_EQ(paraArchive.Remaining(), 0u);
    EXPECT_STREQ(para.GetText(), "two words");
    // 0x1234 comes back as 0x34: the reader keeps only the low byte of the flag.
    EXPECT_EQ(para.GetFlag(), 0x34);
    EXPECT_EQ(para.GetLineHeight(), 9);
    // Auto height 0 was written last; with Remaining at zero, every field before it was consumed.
    EXPECT_EQ(para.GetAutoHeight(), 0);
}
