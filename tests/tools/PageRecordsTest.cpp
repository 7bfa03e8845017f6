// Page records and page action parameters: what the writer writes, the
// page object and the page actions read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/QMCEventHandler.h"
#include "app/QMCEventScriptService.h"
#include "app/QMCEventTarget.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScript.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCButton.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCDisplayPanel.h"
#include "stage/QMCScriptPanel.h"
#include "tests/support/FakeServices.h"
#include "tests/tools/RecordFixture.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCNavControlAction.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "stage/QMCCellGrid.h"
#include "stage/QMCSprite.h"
#include "platform/paths.h"

using namespace pwtools;

namespace {

std::vector<std::uint8_t> Bytes(const RecordWriter& writer) { return CaptureBytes(writer); }

class PageRecordTest : public pwtest::RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        RegisterStageDisplayObjects();
        RegisterTitleDisplayObjects();
        // The Back buttons of the sample's linked pages, and the scripts of
        // its second page's authors' link.
        RegisterNavControlAction();
        RegisterCommandAction();
        InstallStagePanels();
        InstallStagePages();
    }

    // Template 5: a 640 x 480 page with one Display panel, id 1.
    static void AddTemplate(PageDataWriter& w) {
        TemplateRecord t;
        t.id = 5;
        t.size = QMCSize(640, 480);
        t.panelIds = {1};
        PanelRecord def;
        def.type = KwPanel::Display;
        def.id = 1;
        def.size = QMCSize(640, 480);
        t.panels = {def};
        w.templates.push_back(t);
    }
    // Writes the file and makes it the current page data.
    static void Load(const PageDataWriter& w, const std::string& path, QMCPageData& data) {
        ASSERT_TRUE(w.Write(path));
        ASSERT_EQ(data.Load(path.c_str()), 1);
        QMCPageData::SetCurrent(&data);
    }

    QMCServiceScope<QMCPageWindowService> pageWindows_{GetStagePageWindows()};
    // The scripts' own event road: it reads the scopes of the sample's
    // procedures (their parameters).
    QMCServiceScope<QMCEventScriptService> scriptsScope_{GetScriptEvents()};
    QMCServiceScope<QMCScriptStageService> scriptStage_{GetStageScriptTargets()};
    QMCServiceScope<QMCSpriteService> sprites_{GetNoSprites()};
};

TEST_F(PageRecordTest, PageActionParametersReadBackAndWriteTheSameBytes) {
    struct Case {
        ActionRecord record;
        std::int32_t size;
    };
    const Case cases[] = {{ChangePageAction(0x01020304u, 7), 8}, {ChangePageAction(9, -1), 8},
                          {OpenPageAction(12, 1), 8}, {ClosePageAction(0xFFFFFFFEu), 4}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = Bytes(c.record.parameters);
        ASSERT_EQ(static_cast<std::int32_t>(bytes.size()), c.size);
        QMCArchive in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        std::vector<std::uint8_t> again;
        if (c.record.type == KwAct::CHANGEPAGE) {
            QMCChangePageAction a;
            ASSERT_EQ(a.ReadParameters(in, nullptr), 1);
            again = Bytes([&a](QMCOutArchive& out) { a.WriteParameters(out); });
        } else if (c.record.type == KwAct::OPENPAGE) {
            QMCOpenPageAction a;
            ASSERT_EQ(a.ReadParameters(in, nullptr), 1);
            EXPECT_EQ(a.GetPageId(), 12u);
            EXPECT_EQ(a.GetOpenTransition(), 1);
            again = Bytes([&a](QMCOutArchive& out) { a.WriteParameters(out); });
        } else {
            QMCClosePageAction a;
            ASSERT_EQ(a.ReadParameters(in, nullptr), 1);
            EXPECT_EQ(a.GetPageId(), 0xFFFFFFFEu);
            again = Bytes([&a](QMCOutArchive& out) { a.WriteParameters(out); });
        }
        EXPECT_EQ(again, bytes);
    }
    // A record cut short is refused.
    const std::vector<std::uint8_t> whole = Bytes(ChangePageAction(5, 2).parameters);
    QMCArchive cut(whole.data(), 6);
    QMCChangePageAction a;
    EXPECT_EQ(a.ReadParameters(cut, nullptr), 0);
}

TEST_F(PageRecordTest, APageRecordReadsBackThroughThePageObject) {
    PageDataWriter w;
    AddTemplate(w);
    PageRecord page;
    page.templateId = 5;
    page.origin = QMCPoint(-3, 7);
    page.name = w.AddString("\\places\\spain\\");
    PanelInstanceRecord panel;
    panel.id = 1;
    BitmapRecord picture;
    picture.common.id = 4;
    picture.common.rect = QMCRect(10, 20, 110, 70);
    picture.image = w.AddString("flag");
    panel.objects = {BitmapObject(picture)};
    panel.definitionText = "a b";
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    page.handlers = {HandlerRecord{KwEvt::on_open, {ChangePageAction(2, 3), ClosePageAction(9)}}};
    w.AddBlock([](QMCOutArchive& out) { out.WriteInt32(0); });  // block 0: not a page
    w.AddBlock([page](QMCOutArchive& out) { WritePage(out, page); });

    const std::string path = testing::TempDir() + "page_record.png";
    QMCPageData data;
    ASSERT_NO_FATAL_FAILURE(Load(w, path, data));

    QMCPage p;
    ASSERT_EQ(p.Load(1), 1);
    EXPECT_EQ(p.GetPageId(), 1u);
    EXPECT_EQ(p.GetTemplateIdValue(), 5);
    EXPECT_EQ(p.GetPageType(), QMCPageTypeId(KwPage::BASE_PAGE));
    EXPECT_EQ(p.GetOrigin(), QMCPoint(-3, 7));
    EXPECT_STREQ(QMCString(p.GetName()).CStr(), "\\places\\spain\\");
    ASSERT_EQ(p.GetPanels().GetCount(), 1);
    QMCPanel* read = p.GetPanels().GetHead();
    EXPECT_EQ(read->GetId(), 1);
    ASSERT_EQ(read->GetObjectList().GetCount(), 1);
    EXPECT_EQ(read->GetObjectList().GetHead()->GetId(), 4);
    EXPECT_EQ(static_cast<QMCDisplay*>(read)->GetDefinitionText().GetLength(), 3);
    ASSERT_EQ(p.GetHandlers().GetCount(), 1);

    // Every cut of the record fails without reading past it (the last two
    // bytes are the title page's links flag, which the plain page leaves).
    const std::vector<std::uint8_t> record = Bytes([&page](QMCOutArchive& out) { WritePage(out, page); });
    for (std::size_t n = 0; n + 2 < record.size(); ++n) {
        QMCArchive cut(record.data(), static_cast<std::int32_t>(n));
        QMCPage partial;
        EXPECT_EQ(partial.Read(cut), 0) << n;
    }
    std::remove(path.c_str());
}

// An action that notes each trigger, for the dispatch below.
int g_Triggers = 0;
class NotingAction : public QMCAction {
public:
    NotingAction() { m_TypeId = g_Act_Quit; }
    QMCFlag Trigger() override {
        ++g_Triggers;
        return 1;
    }
    QMCFlag Execute() override { return 1; }
    void CopyFrom(const NotingAction& s) { QMCAction::CopyFrom(s); }
};

// The page window of the dispatch: open, showing the page object.
QMCPage* g_ShownPage = nullptr;
class ShowingWindow : public QMCEventTarget {
public:
    QMCEventTarget* GetPageTarget() override { return g_ShownPage; }
};
ShowingWindow g_Window;

// A page block written byte by byte as the format lays it out: one Display
// panel holding one title hotspot (its record ends with the 16-bit disabled
// word), the panel's definition text, then the page's own handler list,
// whose on_click must run when the hotspot is clicked.
TEST_F(PageRecordTest, APageHandlerAfterAHotspotIsReadAndRunsOnTheHotspotsClick) {
    RegisterActionClass(KwAct::Quit, MakeActionClass<NotingAction>());
    PageDataWriter w;
    AddTemplate(w);
    const std::vector<std::uint8_t> block = {
        0, 1, 0, 0, 0, 5, 0, 0, 0, 0,  // BASE_PAGE, template 5, origin (0, 0)
        0, 0, 0, 0, 0, 0,              // no name, no local scope
        0, 0, 0, 1, 0, 1,              // one panel: Display
        0, 0, 0, 1, 0, 0, 0, 1,        // panel 1, one object
        0, 2,                          // Hotspot
        0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0,  // id 4, key 0, style 0
        0, 10, 0, 10, 0, 50, 0, 50,          // bounds
        0, 0, 0, 0, 0, 1, 0, 0, 0, 0,        // no cursor, visible, Z order 0
        0, 0, 0, 0, 0, 0, 0, 0,              // not transparent, no handlers, no scope
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,        // highlight 0, value 0, enabled
        0, 0, 0, 0, 0, 0,                    // the panel: no handlers, no scope,
        0, 0, 0, 3, 'm', 'a', 'p',           // its definition text
        0, 0, 0, 1,                          // the page: one handler,
        0, 7, 0, 0, 0, 1, 0, 23,             // on_click: Quit
    };
    w.AddBlockBytes(block);
    const std::string path = testing::TempDir() + "page_hotspot.png";
    QMCPageData data;
    ASSERT_NO_FATAL_FAILURE(Load(w, path, data));

    QMCPage page;
    ASSERT_EQ(page.Load(0), 1);
    ASSERT_EQ(page.GetHandlers().GetCount(), 1);
    EXPECT_EQ(page.GetHandlers().GetHead()->GetEventId(), g_Evt_on_click.GetValue());
    ASSERT_EQ(page.GetPanels().GetCount(), 1);
    EXPECT_STREQ(static_cast<QMCDisplay*>(page.GetPanels().GetHead())->GetDefinitionText().CStr(), "map");
    QMCDisplayObjectList& objects = page.GetPanels().GetHead()->GetObjectList();
    ASSERT_EQ(objects.GetCount(), 1);
    QMCDisplayObject* hotspot = objects.GetHead();
    EXPECT_EQ(hotspot->GetId(), 4);
    EXPECT_EQ(hotspot->TestStateFlags(kStateDisabled), 0);

    g_ShownPage = &page;
    g_Triggers = 0;
    // The window shows the page; no template or global handlers.
    pwtest::FakePageWindows shown;
    shown.currentOpenPage = &g_Window;
    QMCServiceScope<QMCPageWindowService> shownScope{shown};
    hotspot->OnClick(QMCPoint(20, 20), 0);
    EXPECT_EQ(g_Triggers, 1);
    hotspot->OnClick(QMCPoint(60, 60), 0);  // outside: nothing
    EXPECT_EQ(g_Triggers, 1);
    g_ShownPage = nullptr;
    QMCPageData::SetCurrent(nullptr);
    std::remove(path.c_str());
}

TEST_F(PageRecordTest, EverySamplePageReadsWithItsPanelsAndControls) {
    QMCPageData data;
    ASSERT_EQ(data.Load((std::string(PW_SAMPLE_DIR) + "/pw32.png").c_str()), 1);
    QMCPageData::SetCurrent(&data);
    for (int n = 1; n <= kSamplePageCount; ++n) {
        QMCPage page;
        ASSERT_EQ(page.Load(static_cast<std::uint32_t>(n)), 1) << n;
        ASSERT_EQ(page.GetPanels().GetCount(), 1);
        // The start page adds the pop-up opener, the second the authors' commands
        // link and its label.
        const int objects = n == 1 ? 5 : n == kSampleCommandsLinkPage ? 6 : 4;
        EXPECT_EQ(page.GetPanels().GetHead()->GetObjectList().GetCount(), objects);
    }
    // Block 0 is the navigation bar's panel, read by the frame's panel builder.
    QMCArchive* bar = data.SeekPageData(0);
    ASSERT_NE(bar, nullptr);
    std::int16_t type = -1;
    bar->ReadInt16(type);
    EXPECT_EQ(type, KwPanel::Display);
}

TEST_F(PageRecordTest, DamagedSamplePagesReadWithoutBadReads) {
    std::FILE* f = std::fopen((std::string(PW_SAMPLE_DIR) + "/pw32.png").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::uint8_t> good;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) good.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    QMCPageData data;
    ASSERT_EQ(data.LoadFromMemory(good.data(), static_cast<std::uint32_t>(good.size())), 1);
    const std::size_t dataStart = good.size() - data.GetDataRegionSize();
    // Each byte of the data region (pages 1 to 2 and the bar) set to 0xFF and
    // to 0x00 in turn: any answer, but the sanitizers see no bad read.
    const std::size_t end = dataStart + data.GetBlockOffset(3);
    for (std::size_t i = dataStart; i < end; ++i) {
        for (std::uint8_t value : {std::uint8_t(0xFF), std::uint8_t(0x00)}) {
            std::vector<std::uint8_t> bad = good;
            bad[i] = value;
            QMCPageData damaged;
            ASSERT_EQ(damaged.LoadFromMemory(bad.data(), static_cast<std::uint32_t>(bad.size())), 1);
            QMCPageData::SetCurrent(&damaged);
            for (std::uint32_t id : {1u, 2u}) {
                QMCPage page;
                page.Load(id);
            }
            QMCPageData::SetCurrent(nullptr);
        }
    }
}

TEST_F(PageRecordTest, TheSampleSpritePagesScriptsRunOnAClickAndOnACollision) {
    // A collision's script learns of the other sprite through the sprites.
    QMCServiceScope<QMCSpriteService> sprites{GetStageSprites()};
    QMCPageData data;
    ASSERT_EQ(data.Load((std::string(PW_SAMPLE_DIR) + "/pw32.png").c_str()), 1);
    QMCPageData::SetCurrent(&data);
    QMCPage page;
    ASSERT_EQ(page.Load(kSampleSpritePageId), 1);
    QMCPanel* panel = page.GetPanels().GetHead();
    ASSERT_NE(panel, nullptr);
    const auto find = [&](std::int32_t id) -> QMCSprite* {
        QMCDisplayObjectList& objects = panel->GetObjectList();
        for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o)) {
            if (o->GetId() == id) return dynamic_cast<QMCSprite*>(o);
        }
        return nullptr;
    };

    // A click on the walker turns it round.
    QMCSprite* walker = find(kSampleWalkerId);
    ASSERT_NE(walker, nullptr);
    walker->SetRunState(kSpriteRunning | kSpriteActive, 1);
    std::int32_t speed = 0;
    ASSERT_EQ(walker->GetNumberProperty(44, speed), 0);
    EXPECT_EQ(speed, 60);
    const QMCRect at = walker->GetRect();
    walker->OnClick(QMCPoint(at.left + 2, at.top + 2), 0);
    walker->GetNumberProperty(44, speed);
    EXPECT_EQ(speed, -60);

    // Each meeting of the two balls switches both pictures (their frames
    // give them their size).
    auto* store = static_cast<QMCTemplateStore*>(data.GetTemplateStore());
    store->SetDataDirectory(QMCString(plat::ToWindowsPath(std::string(PW_SAMPLE_DIR) + "/cd/DATA").c_str()));
    QMCSprite* red = find(kSampleRedBallId);
    QMCSprite* blue = find(kSampleBlueBallId);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    ASSERT_EQ(red->Create(), 1);
    ASSERT_EQ(blue->Create(), 1);
    red->SetRunState(kSpriteRunning | kSpriteActive, 1);
    blue->SetRunState(kSpriteRunning | kSpriteActive, 1);
    std::int32_t frame = 0;
    red->GetNumberProperty(61, frame);
    EXPECT_EQ(frame, 1);
    // Blue comes in from the right, overlapping red.
    const QMCRect redAt = red->GetRect();
    blue->SetNumberProperty(kPropLeft, redAt.left + 20);
    blue->SetNumberProperty(kPropTop, redAt.top);
    ASSERT_EQ(red->CanCollide(blue), 1);
    red->OnCollision(blue);
    red->GetNumberProperty(61, frame);
    EXPECT_EQ(frame, 2);
    blue->GetNumberProperty(61, frame);
    EXPECT_EQ(frame, 2);
    blue->OnCollision(red);
    red->GetNumberProperty(61, frame);
    EXPECT_EQ(frame, 1);
    ASSERT_NE(find(kSampleOctagonBallId), nullptr);
}

TEST_F(PageRecordTest, TheSampleOctagonRegionIsTheOctagon) {
    const std::vector<std::uint8_t> written = Bytes([](QMCOutArchive& out) { WriteCellGrid(out, SampleOctagonRegion()); });
    QMCArchive in(written.data(), static_cast<std::uint32_t>(written.size()));
    QMCCellGrid grid;
    ASSERT_EQ(in.ReadGrid(grid).Fail(), 0);
    ASSERT_EQ(grid.IsConsistent(), 1);
    const int cx = (kSampleOctagon.left + kSampleOctagon.right) / 2;
    const int cy = (kSampleOctagon.top + kSampleOctagon.bottom) / 2;
    const int r = (kSampleOctagon.bottom - kSampleOctagon.top) / 2;
    struct Case {
        int x, y;
        QMCFlag inside;
    };
    // A diamond of radius r with its tips cut 20 from the centre's r.
    const int flat = r - 20;
    const Case cases[] = {
        {cx, cy, 1},                      // the centre, where the ball's centre starts
        {cx - flat + 6, cy, 1},           // inside the cut left tip
        {cx - flat - 6, cy, 0},
        {cx, cy - flat + 6, 1},           // inside the cut top
        {cx, cy - flat - 6, 0},
        {cx + 34, cy - 30, 1},            // inside the upper right side (half width 40 there)
        {cx + 46, cy - 30, 0},
        {kSampleOctagon.left + 2, kSampleOctagon.top + 2, 0},
        {kSampleOctagon.right - 2, kSampleOctagon.bottom - 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(grid.Contains(QMCPoint(c.x, c.y)), c.inside);
    }
}

}  // namespace
