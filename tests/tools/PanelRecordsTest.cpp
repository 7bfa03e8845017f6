// The panel records of the page data writer: panel definitions (19 bytes,
// 23 with their value) read back by the template store's reader, and a
// page's panel record (id, objects, handlers, scope flag) read back by a
// panel against a template that defines it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/QMCEventScriptService.h"
#include "app/QMCPageWindowService.h"
#include "script/QMCScriptEngine.h"
#include "stage/QMCFramePages.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCButton.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCPage.h"
#include "stage/QMCDisplayPanel.h"
#include "stage/QMCScriptPanel.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "title/screens/QMCHotspot.h"
#include "tests/tools/RecordFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace pwtools;

using pwtest::NumberAction;

// The page the panels are read for: of template 40.
QMCPage* TemplatePage() {
    // Built on the first call and kept for the whole run, so every test reads its panels against
    // this one page object; SetUp sets its template id before each test.
    static QMCPage* page = new QMCPage();
    return page;
}

// Holds the event-script and page-window services for each test's lifetime, registers the number
// actions and the display object classes in SetUp, and lets each test build its own template store
// through MakeStore before reading panel records.
class PanelRecords : public pwtest::RecordTest {
protected:
    // The event road's view of the scripts, as the program registers it.
    QMCServiceScope<QMCEventScriptService> eventScripts_{GetScriptEvents()};
    QMCServiceScope<QMCPageWindowService> pageWindows_{GetStagePageWindows()};
    void SetUp() override {
        RecordTest::SetUp();
        UseNumberActions();
        RegisterStageDisplayObjects();
        RegisterTitleDisplayObjects();
        // Matches the id of the template MakeStore writes, so panels read for this page look up
        // their definitions in that template.
        TemplatePage()->SetTemplateIdValue(40);
    }
    void TearDown() override {
        // Releases this test's template store before the base fixture's own teardown runs.
        store.reset();
        RecordTest::TearDown();
    }
    // A template store with template 40 holding the definitions.
    void MakeStore(const std::vector<PanelRecord>& panels) {
        PageDataWriter writer;
        TemplateRecord t;
        t.id = 40;
        for (const PanelRecord& p : panels) t.panelIds.push_back(p.id);
        t.panels = panels;
        writer.templates.push_back(t);
        // The template block goes through real bytes, so the store under test is the one the block
        // reader builds, not the writer's records.
        const Bytes block = CaptureBytes([&](QMCOutArchive& out) { writer.WriteTemplateBlock(out); });
        QMCArchive archive(block.data(), static_cast<std::uint32_t>(block.size()));
        store = ReadTemplateStoreBlock(archive);
        ASSERT_NE(store, nullptr);
    }

    // Owns the store MakeStore built; null until MakeStore runs, and reset in TearDown.
    std::unique_ptr<QMCObject> store;
};

TEST_F(PanelRecords, DefinitionsAre19BytesOr23WithTheirValueAndReadBack) {
    PanelRecord plain;
    plain.type = KwPanel::TransparentPanel;
    plain.id = 0x01020304;
    plain.colour = QMCColour(1, 2, 3);
    plain.size = QMCSize(100, 80);
    plain.position = QMCPoint(-5, 7);
    const Bytes bytes = PanelDefinitionBytes(plain);
    // Big-endian: a 16-bit type, the id 0x01020304 as 1, 2, 3, 4, the five bytes 0, 0, 1, 2, 3
    // carrying the colour (1, 2, 3), then size 100 x 80 and position (-5, 7) as 16-bit words, -5
    // being 0xFFFB: 2 + 4 + 5 + 4 + 4 = 19 bytes.
    const Bytes expected = {0, KwPanel::TransparentPanel, 1, 2, 3, 4, 0, 0, 1, 2, 3, 0, 100, 0, 80, 0xFF, 0xFB, 0, 7};
    EXPECT_EQ(bytes, expected);

    PanelRecord valued = plain;
    valued.valueFlag = 1;
    valued.value = 0xA0B0C0D0;
    const Bytes longer = PanelDefinitionBytes(valued);
    // The set value flag adds the 32-bit value: 19 + 4 = 23.
    ASSERT_EQ(longer.size(), 23u);

    for (const Bytes& b : {bytes, longer}) {
        QMCArchive archive(b.data(), static_cast<std::uint32_t>(b.size()));
        QMCPanelDef def;
        ASSERT_EQ(def.Read(archive), 1);
        // Nothing left over shows the reader takes exactly the 19 or 23 bytes the writer chose by
        // the flag.
        EXPECT_EQ(archive.Remaining(), 0u);
        EXPECT_EQ(def.m_PanelType, QMCPanelTypeId(KwPanel::TransparentPanel));
        EXPECT_EQ(def.m_PanelId, 0x01020304);
        EXPECT_EQ(def.m_Colour.green, 2);
        EXPECT_EQ(def.m_Size, QMCSize(100, 80));
        EXPECT_EQ(def.m_Position, QMCPoint(-5, 7));
        // The 19-byte form, with no value written, reads back as value 0.
        EXPECT_EQ(def.m_Value, b.size() == 23 ? 0xA0B0C0D0u : 0u);
    }
}

TEST_F(PanelRecords, APagesPanelRecordReadsBackIntoAPanel) {
    PanelRecord def;
    def.id = 5;
    def.size = QMCSize(200, 100);
    def.position = QMCPoint(10, 20);
    MakeStore({def});

    PanelInstanceRecord record;
    record.id = 5;
    HotspotRecord hot;
    hot.common.id = 77;
    hot.common.rect = QMCRect(0, 0, 300, 40);
    hot.common.zOrder = 2;
    hot.common.handlers = {NumberHandler(KwEvt::on_click, 8)};
    BitmapRecord pic;
    pic.common.id = 78;
    pic.common.rect = QMCRect(5, 5, 50, 150);
    pic.common.zOrder = 1;
    record.objects = {HotspotObject(hot), BitmapObject(pic)};
    record.handlers = {NumberHandler(KwEvt::on_open, 9)};
    const Bytes bytes = PanelInstanceBytes(record);

    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCScriptPanel panel;
    ASSERT_EQ(panel.ReadDefinition(archive, TemplatePage()), 1);
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(panel.GetId(), 5);
    // The rect comes from the definition, not the record: position (10, 20) plus size 200 x 100
    // gives (10, 20, 210, 120).
    EXPECT_EQ(panel.GetRect(), QMCRect(10, 20, 210, 120));
    EXPECT_EQ(panel.GetDefFlag(), 1);
    ASSERT_EQ(panel.GetObjectList().GetCount(), 2);
    // Ascending Z order: the Bitmap (1) before the hotspot (2).
    EXPECT_EQ(panel.GetObjectList().GetHead()->GetId(), 78);
    EXPECT_EQ(panel.GetObjectList().GetTail()->GetId(), 77);
    // The largest right edge (the hotspot's 300) and the largest bottom edge (the bitmap's 150)
    // among the panel's objects.
    EXPECT_EQ(panel.GetExtent(), QMCPoint(300, 150));
    ASSERT_EQ(panel.GetHandlers().GetCount(), 1);
    // The cast holds because UseNumberActions registered the number action; 9 is the panel's own
    // on_open, not the hotspot's on_click 8.
    auto* action = static_cast<NumberAction*>(panel.GetHandlers().GetHead()->GetActions()->GetHead());
    EXPECT_EQ(action->number, 9);

    // Cut anywhere, the record fails without a crash.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // Every prefix shorter than the whole record, the empty one included, must give 0.
        QMCArchive part(bytes.data(), static_cast<std::uint32_t>(cut));
        QMCScriptPanel p;
        EXPECT_EQ(p.ReadDefinition(part, TemplatePage()), 0) << cut;
    }
}

// A Display panel's record ends with its definition text: a 32-bit length
// and that many bytes. A length the record cannot hold fails the read.
TEST_F(PanelRecords, TheDisplayPanelsDefinitionTextFollowsThePanelRecord) {
    PanelRecord def;
    def.id = 5;
    MakeStore({def});
    PanelInstanceRecord record;
    record.id = 5;
    // The record without any definition text; each case appends its tail to a copy of it.
    const Bytes common = PanelInstanceBytes(record);
    // Each tail is a big-endian 32-bit length and then text: lengths 0 and 2 fit; 5 with two
    // bytes, 0xFFFFFFFF, 0x7FFFFFFF with one byte, and a length cut to three bytes all fail.
    const struct {
        Bytes tail;
        QMCFlag result;
        const char* text;
    } cases[] = {
        {{0, 0, 0, 0}, 1, ""},
        {{0, 0, 0, 2, 'o', 'k'}, 1, "ok"},
        {{0, 0, 0, 5, 'o', 'k'}, 0, ""},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0, ""},
        {{0x7F, 0xFF, 0xFF, 0xFF, 'x'}, 0, ""},
        {{0, 0, 0}, 0, ""},
    };
    for (const auto& c : cases) {
        Bytes bytes = common;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        SCOPED_TRACE(bytes.size());
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        QMCDisplay panel;
        // Collects the page-data debug channel for this read only, so the message check sees just
        // this case's output.
        plat::debug::Capture capture({plat::debug::Channel::PageData});
        EXPECT_EQ(panel.ReadDefinition(archive, TemplatePage()), c.result);
        // A failed read logs the panel id and its definition text; a successful one logs nothing
        // of the kind.
        EXPECT_EQ(capture.Contains("display panel 5: definition text"), c.result == 0);
        if (c.result != 0) {
            EXPECT_EQ(archive.Remaining(), 0u);
            EXPECT_STREQ(panel.GetDefinitionText().CStr(), c.text);
        }
    }
    // The writer writes the text for Display panels only.
    record.definitionText = "ok";
    Bytes display = CaptureBytes([&](QMCOutArchive& out) { WritePanelRecordOfType(out, KwPanel::Display, record); });
    // Six more bytes: the 4-byte length and the two bytes of "ok".
    EXPECT_EQ(display.size(), common.size() + 6);
    Bytes other = CaptureBytes([&](QMCOutArchive& out) { WritePanelRecordOfType(out, KwPanel::TransparentPanel, record); });
    // For any other panel type the text is dropped and the bytes equal the plain record.
    EXPECT_EQ(other, common);
}

// The text a Display panel offers for printing and copying: its paragraphs
// in object order, else its definition text.
TEST_F(PanelRecords, ADisplayPanelsTextIsItsParagraphsElseItsDefinitionText) {
    PanelRecord def;
    def.id = 5;
    MakeStore({def});
    // Builds a paragraph object with the given id and text and a fixed 100 x 40 rect.
    const auto paragraph = [](std::int32_t id, const char* text) {
        ParaTextRecord r;
        r.common.id = id;
        r.common.rect = QMCRect(0, 0, 100, 40);
        r.text = text;
        return ParaTextObject(r);
    };
    // When paragraphs are present they win over the definition text; their texts join with a
    // carriage return in object order and an empty paragraph adds nothing, so "One.\rTwo.", "" and
    // "Three." give "One.\rTwo.\rThree.".
    const struct {
        std::vector<PanelObjectRecord> objects;
        const char* definition;
        const char* text;
    } cases[] = {
        {{}, "", ""},
        {{}, "def", "def"},
        {{paragraph(1, "One.\rTwo."), paragraph(2, ""), paragraph(3, "Three.")}, "def", "One.\rTwo.\rThree."},
        {{paragraph(1, "Only")}, "", "Only"},
    };
    for (const auto& c : cases) {
        PanelInstanceRecord record;
        record.id = 5;
        record.objects = c.objects;
        record.definitionText = c.definition;
        const Bytes bytes =
            CaptureBytes([&](QMCOutArchive& out) { WritePanelRecordOfType(out, KwPanel::Display, record); });
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        QMCDisplay panel;
        ASSERT_EQ(panel.ReadDefinition(archive, TemplatePage()), 1);
        // Reads the text through the QMCPanelTextSource base, as a caller that holds only that
        // interface would.
        QMCPanelTextSource& source = panel;
        EXPECT_STREQ(source.GetPanelText().CStr(), c.text);
    }
}

TEST_F(PanelRecords, ARecordWhoseDefinitionIsMissingFails) {
    PanelRecord def;
    def.id = 5;
    MakeStore({def});
    PanelInstanceRecord record;
    // Template 40 defines only panel 5, so the record's id 6 has no definition.
    record.id = 6;
    const Bytes bytes = PanelInstanceBytes(record);
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCScriptPanel panel;
    // The read runs with the started flag at 1, and the flag is cleared straight after so later
    // tests begin at 0; the reported message id is checked once the flag is back.
    SetStartedFlag(1);
    EXPECT_EQ(panel.ReadDefinition(archive, TemplatePage()), 0);
    SetStartedFlag(0);
    EXPECT_EQ(GetLastReportedId(), kMsgPanelDefNotFound);
}

}  // namespace
