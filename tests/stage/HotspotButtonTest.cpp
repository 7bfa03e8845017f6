// Object-level event dispatch and drawing: a click on a hotspot or button
// fires on_click, whose actions run through the deferred queue only when
// its WM_USER message is handled; roll-on, roll-off and the cursor over
// hotspots; the hotspot highlight and its timer; the button's pictures
// drawn for each state (index bytes); Bitmaps sharing pictures.
#include <gtest/gtest.h>

#include <cstring>

#include "core/QMCArchive.h"
#include "platform/memory.h"
#include "script/QMCAction.h"
#include "stage/QMCBasicHotspot.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCButton.h"
#include "tests/stage/StageSupport.h"
#include "tests/support/FakeServices.h"
#include "tests/support/StubMediaPlayer.h"

using namespace pwtest;

namespace {

// A media player that only knows whether it plays.
class FakePlayer : public pwtest::StubMediaPlayer {
public:
    FakePlayer() : StubMediaPlayer("fake", 1) {}
    QMCFlag Play(QMCActionBase*) override {
        playing = 1;
        return 1;
    }
    QMCFlag Stop() override {
        ++stops;
        return StubMediaPlayer::Stop();
    }
    int stops = 0;
};

class ObjectInputTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        SetStrings({"Hand", "pic", "PIC", "up", "down", "off", "hole", "missing", "~pic", "@#1907"});
    }
    void TearDown() override {
        SetHighlightTableSource(nullptr);
        for (plat::HGLOBAL t : tables)
            if (t != nullptr) plat::GlobalFree(t);
        StageTest::TearDown();
    }

    QMCBasicHotspot* AddHotspot(const QMCRect& rect, Rec handlers, std::int32_t highlight = 0, std::int32_t z = 0) {
        Common c;
        c.rect = rect;
        c.cursor = 1;  // "Hand"
        c.zOrder = z;
        c.handlers = std::move(handlers);
        Rec r = CommonRecord(c);
        r.I32(highlight).I32(77);
        return static_cast<QMCBasicHotspot*>(ReadInto(new QMCBasicHotspot(), r, g_Obj_Hotspot));
    }

    QMCButton* AddButton(const QMCRect& rect, std::uint32_t disabledName, std::int16_t startDisabled,
                         std::int16_t transparent, Rec handlers) {
        Common c;
        c.rect = rect;
        c.cursor = 1;
        c.handlers = std::move(handlers);
        Rec r = CommonRecord(c);
        r.I32(4).I32(5).I32(disabledName).I16(startDisabled).I16(transparent);
        auto* b = static_cast<QMCButton*>(ReadInto(new QMCButton(), r, g_Obj_Button));
        if (b != nullptr) {
            EXPECT_EQ(b->Create(), 1);
        }
        return b;
    }

    // The screen's pixels inside the rectangle, rows top first.
    Bytes Area(const QMCRect& r) {
        const Bytes all = Screen();
        Bytes out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(all[y * 64 + x]);
        return out;
    }

    // A highlight table block: header space, then entry i = i + shift.
    plat::HGLOBAL MakeTable(int shift) {
        plat::HGLOBAL block = plat::GlobalAlloc(plat::GMEM_MOVEABLE, 40 + 512);
        auto* bytes = static_cast<std::uint8_t*>(plat::GlobalLock(block));
        auto* entries = reinterpret_cast<std::uint16_t*>(bytes + 40);
        for (int i = 0; i < 256; ++i) entries[i] = static_cast<std::uint16_t>((i + shift) & 0xFF);
        plat::GlobalUnlock(block);
        tables.push_back(block);
        return block;
    }

    // The frame's timers only record.
    pwtest::TimerFrame frame;
    pwtest::MainFrameScope frameScope{frame};
    // The frame's busy state asks the page windows for the cursor.
    pwtest::FakePageWindows pages;
    QMCServiceScope<QMCPageWindowService> pagesScope{pages};
    static inline plat::HGLOBAL s_Tables[2] = {};
    std::vector<plat::HGLOBAL> tables;
};

TEST_F(ObjectInputTest, HotspotClickRunsItsHandlersOnlyWhenTheQueueMessageIsHandled) {
    QMCBasicHotspot* h = AddHotspot(QMCRect(10, 10, 20, 20), Handlers({{KwEvt::on_click, {1, 2}},
                                                                         {KwEvt::on_open, {9}},
                                                                         {KwEvt::on_click, {3}}}));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetHotspotValue(), 77);
    // Press and release on the bottom-right edge (inside).
    QMCPoint p(20, 20);
    EXPECT_EQ(panel->OnMouseDown(p), 1);
    EXPECT_EQ(panel->GetCaptureObject(), h);
    EXPECT_EQ(panel->OnClick(p), 1);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(QueuePosted());
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:1", "run:2", "run:3"}));
    EXPECT_FALSE(QueuePosted());

    // Just outside: nothing. Mode 0 never starts a timer.
    Log().clear();
    h->OnClick(QMCPoint(21, 20), 0);
    QMCPoint outside(21, 20);
    panel->OnClick(outside);
    EXPECT_FALSE(QueuePosted());
    EXPECT_TRUE(frame.timers.empty());

    // A click with flags is ignored unless AlwaysActive is set.
    h->OnClick(QMCPoint(15, 15), 1);
    EXPECT_FALSE(QueuePosted());
    h->SetStyleFlags(kStyleAlwaysActive);
    h->OnClick(QMCPoint(15, 15), 1);
    PumpQueue();
    EXPECT_EQ(Log().size(), 3u);

    // The SendMessage action's click needs no point.
    Log().clear();
    h->OnSendMessage(0);
    PumpQueue();
    EXPECT_EQ(Log().size(), 3u);
}

TEST_F(ObjectInputTest, PlayingMediaDecideCursorsAndClicks) {
    auto* player = new FakePlayer();
    GetMediaPlayerList().AddTail(player);
    player->playing = 1;
    // Stored style ResetResources only.
    Common c;
    c.style = kStyleResetResources;
    c.rect = QMCRect(0, 0, 10, 10);
    c.cursor = 1;
    c.handlers = Handlers({{KwEvt::on_click, {4}}});
    Rec r = CommonRecord(c);
    r.I32(0).I32(0);
    auto* h = static_cast<QMCBasicHotspot*>(ReadInto(new QMCBasicHotspot(), r, g_Obj_Hotspot));
    ASSERT_NE(h, nullptr);
    // While a sound plays: the arrow, unless AlwaysActive.
    h->OnMouseMove(QMCPoint(1, 1));
    EXPECT_EQ(cursors.back(), "Arrow");
    h->SetStyleFlags(kStyleAlwaysActive);
    h->OnMouseMove(QMCPoint(1, 1));
    EXPECT_EQ(cursors.back(), "Hand");
    h->ClearStyleFlags(kStyleAlwaysActive);
    // A click stops the media and is otherwise ignored...
    h->OnClick(QMCPoint(1, 1), 0);
    EXPECT_EQ(player->stops, 1);
    EXPECT_FALSE(QueuePosted());
    // ...unless AlwaysActive: then it fires as well.
    player->playing = 1;
    h->SetStyleFlags(kStyleAlwaysActive);
    h->OnClick(QMCPoint(1, 1), 0);
    EXPECT_EQ(player->stops, 2);
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:4"}));
    // Nothing playing: a plain click fires.
    Log().clear();
    h->ClearStyleFlags(kStyleAlwaysActive);
    h->OnClick(QMCPoint(1, 1), 0);
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:4"}));
    // The base object's click stops what plays.
    player->playing = 1;
    QMCDisplayObject plain;
    plain.OnClick(QMCPoint(0, 0), 0);
    EXPECT_EQ(player->stops, 3);
    GetMediaPlayerList().Remove(player);
}

TEST_F(ObjectInputTest, RollOnRollOffAndCursorsOverHotspots) {
    QMCBasicHotspot* a = AddHotspot(QMCRect(0, 0, 10, 10), Handlers({}));
    QMCBasicHotspot* b = AddHotspot(QMCRect(20, 0, 30, 10), Handlers({}));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    b->SetStringProperty(kPropCursor, QMCString("IBeam"));
    QMCPoint overA(5, 5), overB(25, 5), nowhere(50, 40);
    panel->OnMouseMove(overA);
    EXPECT_EQ(panel->GetRollOverObject(), a);
    EXPECT_EQ(a->TestStateFlags(kStateOverButton), 1);
    EXPECT_EQ(cursors.back(), "Hand");
    panel->OnMouseMove(overB);
    EXPECT_EQ(a->TestStateFlags(kStateOverButton), 0);
    EXPECT_EQ(b->TestStateFlags(kStateOverButton), 1);
    EXPECT_EQ(cursors.back(), "IBeam");
    // Off every object: the arrow, and no roll-off until another object
    // or the reset.
    panel->OnMouseMove(nowhere);
    EXPECT_EQ(cursors.back(), "Arrow");
    EXPECT_EQ(b->TestStateFlags(kStateOverButton), 1);
    panel->ResetRollOver();
    EXPECT_EQ(b->TestStateFlags(kStateOverButton), 0);
    EXPECT_EQ(cursors, (std::vector<std::string>{"Hand", "IBeam", "Arrow"}));
    // A disabled hotspot is not under the mouse.
    a->SetLogicalProperty(kPropDisabled, 1);
    panel->OnMouseMove(overA);
    EXPECT_EQ(cursors.back(), "Arrow");
}

TEST_F(ObjectInputTest, HotspotPropertiesChangeOnlyTheRectangle) {
    QMCBasicHotspot* h = AddHotspot(QMCRect(10, 10, 20, 20), Handlers({}));
    ASSERT_NE(h, nullptr);
    std::int32_t v = -1;
    EXPECT_EQ(h->GetNumberProperty(kPropHighlight, v), kPropOk);
    EXPECT_EQ(v, 0);
    for (std::int32_t bad : {5, -1}) EXPECT_EQ(h->SetNumberProperty(kPropHighlight, bad), kPropInvalidParameter);
    EXPECT_EQ(h->SetNumberProperty(kPropHighlight, 4), kPropOk);
    EXPECT_EQ(h->GetHighlightMode(), 4);
    EXPECT_EQ(h->SetNumberProperty(kPropLeft, 60), kPropInvalidCoordinate);
    EXPECT_EQ(h->GetRect(), QMCRect(10, 10, 20, 20));
    EXPECT_EQ(h->SetNumberProperty(kPropLeft, 10), kPropOk);
    EXPECT_EQ(h->SetNumberProperty(kPropLeft, 54), kPropOk);
    EXPECT_EQ(h->SetNumberProperty(kPropHeight, 38), kPropOk);
    EXPECT_EQ(h->GetRect(), QMCRect(54, 10, 64, 48));
    EXPECT_TRUE(panel->redraws.empty());
    std::int32_t nameId = 0;
    EXPECT_EQ(h->GetPropertyInfo(kPropOnClick, nameId), kPropTypeCall);
    EXPECT_EQ(nameId, 1324);
    QMCString s;
    EXPECT_EQ(h->GetNumberProperty(kPropName, v), kPropWrongType);
}

TEST_F(ObjectInputTest, HighlightShowsWhileTheClickRunsAndGoesOnTheTimerTick) {
    // A 64 x 48 background picture whose pixel is (x + y) & 0x3F.
    std::vector<std::uint8_t> background(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) background[y * 64 + x] = static_cast<std::uint8_t>((x + y) & 0x3F);
    WritePicture("pic", 64, 48, background);
    Common bc;
    bc.rect = QMCRect(0, 0, 1, 1);
    bc.zOrder = -1;
    Rec br = CommonRecord(bc);
    br.I32(2);  // "pic"
    auto* bitmap = static_cast<QMCBitmap*>(ReadInto(new QMCBitmap(), br, g_Obj_Bitmap));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->Create(), 1);
    ASSERT_EQ(bitmap->Draw(nullptr, nullptr), 1);
    EXPECT_EQ(Screen(), background);

    MakeTable(0);
    MakeTable(100);
    SetHighlightTableSource([](std::int32_t mode) -> plat::HGLOBAL {
        return mode == 0 ? s_Tables[0] : (mode == 1 ? s_Tables[1] : nullptr);
    });
    s_Tables[0] = tables[0];
    s_Tables[1] = tables[1];

    const QMCRect area(8, 4, 12, 7);
    QMCBasicHotspot* h = AddHotspot(area, Handlers({{KwEvt::on_click, {1}}}), 1);
    ASSERT_NE(h, nullptr);
    h->OnClick(QMCPoint(9, 5), 0);
    // The area shows the picture shifted by 100 through table 1.
    const Bytes lit = Area(area);
    const Bytes golden = {112, 113, 114, 115, 113, 114, 115, 116, 114, 115, 116, 117};
    EXPECT_EQ(lit, golden);
    EXPECT_EQ(Area(QMCRect(0, 0, 8, 4)), Bytes({0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 8,
                                               2, 3, 4, 5, 6, 7, 8, 9, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_EQ(frame.timers, (std::vector<std::string>{"set:0"}));
    EXPECT_EQ(frame.owner, h);
    EXPECT_EQ(h->IsHighlightTimerRunning(), 1);
    // The tick finds the click's actions idle: the timer stops and the
    // picture comes back.
    h->HandleMessage(QMCWindowMessage{});
    EXPECT_EQ(frame.timers.back(), "kill:-1");
    EXPECT_EQ(h->IsHighlightTimerRunning(), 0);
    EXPECT_EQ(Screen(), background);
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:1"}));

    // The stored tables of the graphics layer, built on the first request:
    // table 1 recolours the area, the tick restores it.
    SetHighlightTableSource(nullptr);
    h->SetHighlightMode(1);
    h->OnClick(QMCPoint(9, 5), 0);
    ASSERT_NE(h->GetHighlightTable(1), nullptr);
    EXPECT_NE(Area(area), Bytes({12, 13, 14, 15, 13, 14, 15, 16, 14, 15, 16, 17}));
    h->HandleMessage(QMCWindowMessage{});
    EXPECT_EQ(Screen(), background);
    PumpQueue();
    Log().clear();
    SetHighlightTableSource([](std::int32_t mode) -> plat::HGLOBAL {
        return mode == 0 ? s_Tables[0] : (mode == 1 ? s_Tables[1] : nullptr);
    });

    // A mode without a table: the click fires and nothing is drawn.
    Log().clear();
    h->SetHighlightMode(3);
    h->OnClick(QMCPoint(9, 5), 0);
    EXPECT_EQ(Screen(), background);
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:1"}));
}

TEST_F(ObjectInputTest, ButtonStatesAreDrawnAndOnlyAReleaseInsideFires) {
    WritePicture("up", 4, 3, std::vector<std::uint8_t>(12, 10));
    WritePicture("down", 4, 3, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31});
    WritePicture("off", 4, 3, std::vector<std::uint8_t>(12, 40));
    const QMCRect rect(5, 6, 9, 9);
    ClearScreen(0);
    QMCButton* b = AddButton(rect, 6, 0, 0, Handlers({{KwEvt::on_click, {7}}}));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->TestStyleFlags(kStyleResetResources), 0);  // the stored style replaces Reset's
    EXPECT_EQ(b->Draw(nullptr, nullptr), 1);
    EXPECT_EQ(Area(rect), Bytes(12, 10));
    EXPECT_EQ(Area(QMCRect(4, 6, 5, 9)), Bytes(3, 0));

    // Press: the down picture. Drag out: up. Back in: down.
    QMCPoint in(6, 7), out(30, 30);
    panel->OnMouseDown(in);
    EXPECT_EQ(Area(rect), Bytes({20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}));
    panel->OnMouseMove(out);
    EXPECT_EQ(Area(rect), Bytes(12, 10));
    panel->OnMouseMove(in);
    EXPECT_EQ(Area(rect)[0], 20);
    EXPECT_EQ(cursors.back(), "Hand");
    // Release inside: up again, on_click through the queue.
    panel->OnClick(in);
    EXPECT_EQ(Area(rect), Bytes(12, 10));
    EXPECT_TRUE(Log().empty());
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:7"}));

    // Press, drag out and release outside: up picture, nothing fires.
    Log().clear();
    panel->ClearCaptureObject();
    panel->OnMouseDown(in);
    panel->OnMouseMove(out);
    panel->OnClick(out);
    EXPECT_EQ(Area(rect), Bytes(12, 10));
    PumpQueue();
    EXPECT_TRUE(Log().empty());
    panel->ClearCaptureObject();

    // Disabled: the disabled picture, presses and releases ignored, arrow.
    b->Disable(1);
    EXPECT_EQ(panel->redraws.back(), rect);
    b->Draw(nullptr, nullptr);
    EXPECT_EQ(Area(rect), Bytes(12, 40));
    b->OnMouseDown(in);
    EXPECT_EQ(Area(rect), Bytes(12, 40));
    b->OnClick(in, 0);
    b->OnMouseMove(in);
    EXPECT_EQ(cursors.back(), "Arrow");
    PumpQueue();
    EXPECT_TRUE(Log().empty());
    b->Enable(0);
    b->Draw(nullptr, nullptr);
    EXPECT_EQ(Area(rect), Bytes(12, 10));
}

TEST_F(ObjectInputTest, ButtonVariants) {
    // No disabled picture: a disabled button draws its up picture; start
    // disabled from the definition.
    WritePicture("up", 4, 3, std::vector<std::uint8_t>(12, 10));
    WritePicture("down", 4, 3, std::vector<std::uint8_t>(12, 20));
    ClearScreen(0);
    QMCButton* b = AddButton(QMCRect(0, 0, 4, 3), 0, 1, 0, Handlers({}));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->TestStateFlags(kStateDisabled), 1);
    b->Draw(nullptr, nullptr);
    EXPECT_EQ(Area(QMCRect(0, 0, 4, 3)), Bytes(12, 10));

    // Transparent: presses on see-through pixels of the up picture count
    // for nothing and show the arrow.
    std::vector<std::uint8_t> holey(12, 10);
    holey[0] = 255;  // the transparent colour
    WritePicture("hole", 4, 3, holey);
    Common c;
    c.rect = QMCRect(20, 20, 24, 23);
    c.cursor = 1;
    c.handlers = Handlers({{KwEvt::on_click, {5}}});
    Rec r = CommonRecord(c);
    r.I32(7).I32(5).I32(0).I16(0).I16(1);
    auto* t = static_cast<QMCButton*>(ReadInto(new QMCButton(), r, g_Obj_Button));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Create(), 1);
    EXPECT_EQ(t->IsTransparent(), 1);
    ClearScreen(3);
    t->Draw(nullptr, nullptr);
    EXPECT_EQ(Area(QMCRect(20, 20, 24, 21)), Bytes({3, 10, 10, 10}));  // the hole shows the screen
    t->OnMouseDown(QMCPoint(20, 20));
    EXPECT_EQ(Area(QMCRect(20, 20, 24, 21)), Bytes({3, 10, 10, 10}));
    t->OnMouseMove(QMCPoint(20, 20));
    EXPECT_EQ(cursors.back(), "Arrow");
    t->OnClick(QMCPoint(20, 20), 0);
    PumpQueue();
    EXPECT_TRUE(Log().empty());
    t->OnMouseDown(QMCPoint(21, 20));
    EXPECT_EQ(Area(QMCRect(20, 20, 24, 21)), Bytes(4, 20));  // the down picture has no hole
    t->OnClick(QMCPoint(21, 20), 0);
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:5"}));

    // Empty up or down name: no pictures and Create still answers 1; a
    // missing picture makes Create answer 0.
    Common e;
    Rec er = CommonRecord(e);
    er.I32(4).I32(0).I32(0).I16(0).I16(0);
    auto* empty = static_cast<QMCButton*>(ReadInto(new QMCButton(), er, g_Obj_Button));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Create(), 1);
    EXPECT_TRUE(empty->GetUpImage().IsNull());
    Rec mr = CommonRecord(e);
    mr.I32(4).I32(8).I32(0).I16(0).I16(0);
    auto* missing = static_cast<QMCButton*>(ReadInto(new QMCButton(), mr, g_Obj_Button));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Create(), 0);
}

TEST_F(ObjectInputTest, BitmapsShareTheirPicturesThroughTheCache) {
    WritePicture("pic", 5, 4, std::vector<std::uint8_t>(20, 9));
    WritePicture("up", 2, 2, {1, 2, 3, 4});
    auto make = [&](std::uint32_t name, const QMCRect& rect) {
        Common c;
        c.rect = rect;
        Rec r = CommonRecord(c);
        r.I32(name);
        return static_cast<QMCBitmap*>(ReadInto(new QMCBitmap(), r, g_Obj_Bitmap));
    };
    QMCImageCache& cache = GetImageCache();
    const std::int32_t before = cache.GetCount();
    QMCBitmap* a = make(2, QMCRect(3, 4, 100, 100));  // "pic"
    QMCBitmap* b = make(3, QMCRect(0, 0, 0, 0));      // "PIC"
    ASSERT_EQ(a->Create(), 1);
    ASSERT_EQ(b->Create(), 1);
    EXPECT_EQ(cache.GetCount(), before + 1);
    EXPECT_EQ(a->GetEntry(), b->GetEntry());
    EXPECT_EQ(a->GetRect(), QMCRect(3, 4, 8, 8));  // sized to the picture
    a->Destroy();
    ClearScreen(0);
    EXPECT_EQ(b->Draw(nullptr, nullptr), 1);
    EXPECT_EQ(Area(QMCRect(0, 0, 5, 4)), Bytes(20, 9));
    b->Destroy();
    EXPECT_EQ(cache.GetCount(), before);

    // Invisible: nothing drawn, 1. Without a picture: 0.
    ASSERT_EQ(a->Create(), 1);
    a->SetLogicalProperty(kPropVisible, 0);
    EXPECT_EQ(a->Draw(nullptr, nullptr), 1);
    QMCBitmap* none = make(8, QMCRect(0, 0, 1, 1));  // "missing"
    EXPECT_EQ(none->Create(), 0);
    EXPECT_EQ(none->Draw(nullptr, nullptr), 0);

    // File: a missing file answers 6 and keeps the picture; a good one
    // swaps it and redraws the widened rectangle.
    QMCString name;
    EXPECT_EQ(a->GetStringProperty(kPropFile, name), kPropOk);
    EXPECT_STREQ(name.GetData(), "pic");
    EXPECT_EQ(a->SetStringProperty(kPropFile, QMCString("nothing")), kPropBitmapError);
    EXPECT_STREQ(a->GetFileName().GetData(), "pic");
    EXPECT_FALSE(a->GetImage().IsNull());
    panel->redraws.clear();
    EXPECT_EQ(a->SetStringProperty(kPropFile, QMCString("up")), kPropOk);
    EXPECT_EQ(a->GetRect(), QMCRect(3, 4, 5, 6));
    ASSERT_EQ(panel->redraws.size(), 1u);
    EXPECT_EQ(panel->redraws[0], QMCRect(3, 4, 8, 8));
    EXPECT_EQ(a->SetStringProperty(kPropFile, QMCString("UP")), kPropOk);  // the same picture again
    EXPECT_FALSE(a->GetImage().IsNull());
    // Properties a Bitmap does not offer.
    QMCFlag f = 0;
    EXPECT_EQ(a->GetLogicalProperty(kPropDisabled, f), kPropUndefined);
    EXPECT_EQ(a->SetLogicalProperty(kPropTransparent, 1), kPropOk);
    EXPECT_EQ(a->IsTransparent(), 1);
    EXPECT_EQ(a->GetLogicalProperty(kPropFile, f), kPropWrongType);
    // '~' without MungedSprites is a plain name; '@' names a bitmap resource.
    QMCBitmap* tilde = make(9, QMCRect(0, 0, 0, 0));
    EXPECT_EQ(tilde->Create(), 1);
    EXPECT_EQ(tilde->GetRect(), QMCRect(0, 0, 5, 4));
    QMCBitmap* resource = make(10, QMCRect(1, 1, 0, 0));
    EXPECT_EQ(resource->Create(), 1);
    EXPECT_EQ(resource->GetRect(), QMCRect(1, 1, 2, 2));
    // SetSource swaps the picture.
    EXPECT_EQ(a->SetSource(QMCString("pic"), 0), 1);
    EXPECT_EQ(a->GetRect(), QMCRect(3, 4, 8, 8));
    EXPECT_EQ(a->SetSource(QMCString("gone"), 0), 0);
}

}  // namespace
