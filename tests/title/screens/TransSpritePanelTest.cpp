// The transparent sprite panel over a page below: its background is what
// the page below shows, its first object turns transparent when it opens,
// and a click goes through to the page below (at the same screen spot)
// only where no clickable object and no opaque Bitmap pixel stops it; a
// capturing object that owns the capture takes every such click; with no
// page below the click is swallowed; a panel with no objects still opens.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/gdi.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCFramePages.h"
#include "tests/stage/StageSupport.h"
#include "tests/support/StubMediaPlayer.h"
#include "title/screens/QMCTransSpritePanel.h"

using namespace pwtest;

namespace {

std::vector<std::string> g_Calls;

// The page window below: logs its button-ups and paints itself in index 90.
class PageBelow : public FakePageWindow {
public:
    QMCFlag OnLButtonUp(QMCPoint p) override {
        g_Calls.push_back("below:" + std::to_string(p.x) + "," + std::to_string(p.y));
        return 1;
    }
    QMCFlag Paint(QMCCanvas* c, QMCFlag) override {
        const plat::RECT r = c->ToDevice(c->GetRect()).ToRECT();
        plat::HBRUSH brush = plat::CreateSolidBrush(QMCColour(90, 90 * 7 % 256, 90 * 13 % 256).GetPaletteRGB());
        plat::FillRect(c->GetDC(), &r, brush);
        plat::DeleteObject(brush);
        return 1;
    }
};

// A clickable object that logs its clicks.
class Probe : public QMCDisplayObject {
public:
    Probe(const QMCRect& rect, QMCFlag closesPage, std::uint32_t style = 0) {
        m_Rect = rect;
        m_Style = style;
        m_Id = 50;
        SetPageCloseIfClicked(closesPage);
    }
    QMCFlag OnClick(const QMCPoint& p, std::int32_t) override {
        g_Calls.push_back("probe:" + std::to_string(p.x) + "," + std::to_string(p.y));
        return 1;
    }
    QMCFlag Draw(QMCCanvas*, const QMCRect*) override { return 1; }
};

// The panel stands at (8, 4) in its window, which stands at (10, 20); the
// page below covers (0, 0, 100, 100).
constexpr int kLeft = 8;
constexpr int kTop = 4;

class TransSpritePanelTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        g_Calls.clear();
        RegisterTransSpritePanel();
        below.rect = QMCRect(0, 0, 100, 100);
        window->rect = QMCRect(10, 20, 50, 60);
        window->calls = &g_Calls;
        SetOpenPages({&below, window.get()});
        // "glass": 8 x 8, its left half the transparent colour; "tile":
        // 4 x 4, solid.
        SetStrings({"glass", "tile"});
        const auto clear = static_cast<std::uint8_t>(gfx::TransparentColour());
        std::vector<std::uint8_t> glass(64, 40);
        for (std::size_t y = 0; y < 8; ++y)
            for (std::size_t x = 0; x < 4; ++x) glass[y * 8 + x] = clear;
        WritePicture("glass", 8, 8, glass);
        WritePicture("tile", 4, 4, std::vector<std::uint8_t>(16, 41));
    }
    void TearDown() override {
        sprites.reset();
        SetOpenPages({});
        StageTest::TearDown();
    }

    // A panel made by the factory from its keyword, at (8, 4, 40, 36).
    void MakePanel() {
        QMCPanel* made = CreatePanel(QMCPanelTypeId(KwPanel::TransSpritePanel));
        sprites.reset(dynamic_cast<QMCTransSpritePanel*>(made));
        ASSERT_NE(sprites, nullptr);
        sprites->SetRect(QMCRect(kLeft, kTop, kLeft + 32, kTop + 32));
        sprites->BindPage(window.get());
    }
    // A Bitmap of the picture (string index) at the content rectangle.
    void AddBitmap(std::uint32_t picture, const QMCRect& rect) {
        Common common;
        common.rect = rect;
        Rec record;
        record.Append(CommonRecord(common)).I32(picture);
        const Bytes& bytes = record.Get();
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        auto* bitmap = new QMCBitmap();
        ASSERT_EQ(bitmap->ReadDefinition(archive, sprites.get(), g_Obj_Bitmap), 1);
        sprites->AddObject(bitmap);
    }
    Probe* AddProbe(Probe* probe) {
        probe->SetTypeAndPanel(g_Obj_Hotspot, sprites.get());
        sprites->AddObject(probe);
        return probe;
    }
    // A click at the content point; what reached the page below, the probes
    // and the window.
    std::vector<std::string> Click(int x, int y) {
        g_Calls.clear();
        SetOpenPages({&below, window.get()});
        QMCPoint point(kLeft + x, kTop + y);
        sprites->OnClick(point);
        return g_Calls;
    }

    PageBelow below;
    std::unique_ptr<QMCTransSpritePanel> sprites;
};

using Calls = std::vector<std::string>;

TEST_F(TransSpritePanelTest, ItOpensOverWhatLiesBeneath) {
    ASSERT_NO_FATAL_FAILURE(MakePanel());
    ASSERT_NO_FATAL_FAILURE(AddBitmap(1, QMCRect(0, 0, 8, 8)));
    ASSERT_EQ(sprites->Create(), 1);
    ASSERT_EQ(sprites->OnOpen(), 1);
    EXPECT_NE(sprites->GetObjectList().GetHead()->IsTransparent(), 0);
    // The page below painted the panel's whole place; the glass's clear
    // half shows it, its solid half its own colour.
    const Bytes pixels = Screen();
    const auto at = [&pixels](std::size_t x, std::size_t y) { return pixels[y * 64 + x]; };
    EXPECT_EQ(at(kLeft + 1, kTop + 1), 90);
    EXPECT_EQ(at(kLeft + 6, kTop + 1), 40);
    EXPECT_EQ(at(kLeft + 20, kTop + 20), 90);
    sprites->Destroy();
}

TEST_F(TransSpritePanelTest, OnlyClearUnclaimedSpotsPassThrough) {
    ASSERT_NO_FATAL_FAILURE(MakePanel());
    ASSERT_NO_FATAL_FAILURE(AddBitmap(1, QMCRect(0, 0, 8, 8)));   // the backdrop
    ASSERT_NO_FATAL_FAILURE(AddBitmap(2, QMCRect(20, 0, 24, 4)));  // a solid tile
    AddProbe(new Probe(QMCRect(0, 20, 6, 26), 1));                 // closes the page on a click
    AddProbe(new Probe(QMCRect(10, 20, 16, 26), 0));               // does not
    ASSERT_EQ(sprites->Create(), 1);
    ASSERT_EQ(sprites->OnOpen(), 1);
    struct Case {
        int x, y;
        bool through;
    };
    const Case cases[] = {
        {1, 1, true},     // the backdrop's clear half
        {6, 1, false},    // its solid half
        {21, 1, false},   // the solid tile
        {2, 22, false},   // an object that closes the page
        {12, 22, true},   // one that does not
        {28, 28, true},   // nothing there at all
    };
    for (const Case& c : cases) {
        const Calls calls = Click(c.x, c.y);
        // (x, y) of the panel is (18 + x, 24 + y) in the page below.
        const std::string below = "below:" + std::to_string(18 + c.x) + "," + std::to_string(24 + c.y);
        EXPECT_EQ(calls, c.through ? Calls{below} : Calls{"close:0"}) << c.x << "," << c.y;
        EXPECT_EQ(sprites->IsClickThrough(QMCPoint(kLeft + c.x, kTop + c.y)), c.through ? 1 : 0);
    }
    sprites->Destroy();
}

// A click that passes through leaves what plays playing: only the Display
// panel stops the media before the page below takes a click.
TEST_F(TransSpritePanelTest, WhatPlaysGoesOnWhenAClickPassesThrough) {
    ASSERT_NO_FATAL_FAILURE(MakePanel());
    ASSERT_NO_FATAL_FAILURE(AddBitmap(1, QMCRect(0, 0, 8, 8)));
    ASSERT_EQ(sprites->Create(), 1);
    ASSERT_EQ(sprites->OnOpen(), 1);
    auto* player = new StubMediaPlayer("narration", 1, 1);
    GetMediaPlayerList().AddTail(player);
    EXPECT_EQ(Click(1, 1), Calls{"below:19,25"});
    EXPECT_EQ(player->playing, 1);
    GetMediaPlayerList().Remove(player);  // the list deletes it
    sprites->Destroy();
}

TEST_F(TransSpritePanelTest, ACaptureOrNoPageBelowKeepsTheClick) {
    ASSERT_NO_FATAL_FAILURE(MakePanel());
    ASSERT_NO_FATAL_FAILURE(AddBitmap(1, QMCRect(0, 0, 8, 8)));
    Probe* holder = AddProbe(new Probe(QMCRect(20, 20, 24, 24), 0, kStyleOwnCapture));
    ASSERT_EQ(sprites->Create(), 1);
    ASSERT_EQ(sprites->OnOpen(), 1);
    // The capturing object that owns its capture gets the click through,
    // in content coordinates.
    sprites->SetCaptureObject(holder);
    EXPECT_EQ(Click(1, 1), Calls{"probe:1,1"});
    sprites->ClearCaptureObject();
    // Nothing below: swallowed, and the panel's own click does not run.
    g_Calls.clear();
    SetOpenPages({window.get()});
    QMCPoint clear(kLeft + 1, kTop + 1);
    EXPECT_EQ(sprites->OnClick(clear), 0);
    EXPECT_TRUE(g_Calls.empty());
    sprites->Destroy();
}

TEST_F(TransSpritePanelTest, APanelWithoutObjectsOpensAndPassesEveryClick) {
    ASSERT_NO_FATAL_FAILURE(MakePanel());
    ASSERT_EQ(sprites->Create(), 1);
    EXPECT_EQ(sprites->OnOpen(), 1);
    EXPECT_EQ(Click(3, 3), Calls{"below:21,27"});
    sprites->Destroy();
}

}  // namespace
