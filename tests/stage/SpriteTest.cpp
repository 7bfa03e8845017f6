// Sprites under the virtual clock: their records, frame stepping, paths,
// boundaries, dragging and throwing, collisions; the sprite panel's ticks
// and dirty rectangles; the ClipRect chooser.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCApp.h"
#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "core/QMCService.h"
#include "graphics/QMCDibImages.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/win_messages.h"
#include "script/QMCAction.h"
#include "script/QMCConversions.h"
#include "script/QMCScript.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptVariable.h"
#include "script/QMCValue.h"
#include "stage/QMCClipRect.h"
#include "stage/QMCDisplayPanel.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCSprite.h"
#include "stage/QMCSpritePanel.h"
#include "tests/stage/StageSupport.h"

namespace pwtest {

namespace {

// The point count written: the number of points unless given.
constexpr std::int64_t kCountOfPoints = INT64_MIN;

struct SpriteDef {
    std::int32_t id = 7;
    std::uint32_t style = 0;
    std::int32_t zOrder = 0;
    std::int32_t frames = 2;
    std::string file = "ball";
    QMCPoint start{10, 10};
    QMCRect clip;
    QMCRect boundary;
    std::int32_t startFrame = 0;
    std::int32_t msPerFrame = 0;
    std::int32_t options = kSpriteMouseInteractive;
    std::int32_t pathType = 0;
    std::int32_t atEnd = 4;
    std::int32_t atBoundary = 1;
    std::int32_t whenHit = 2;
    std::int32_t runState = kSpriteActive | kSpriteVisible | kSpriteForward;
    std::int32_t anchor = 3;
    std::int32_t speedX = 0;
    std::int32_t speedY = 0;
    std::int32_t loops = 1;
    QMCPoint hot{-1, -1};
    std::vector<QMCPoint> points;
    std::int64_t pointCount = kCountOfPoints;
    std::int64_t scriptCount = 0;
};

Rec SpriteRecord(const SpriteDef& d) {
    Common c;
    c.id = d.id;
    c.style = d.style;
    c.zOrder = d.zOrder;
    Rec r = CommonRecord(c);
    r.I32(d.frames).I16(static_cast<std::int32_t>(d.file.size()));
    for (char ch : d.file) r.Raw({static_cast<std::uint8_t>(ch)});
    r.I16(0).I16(-1).I16(d.start.x).I16(d.start.y);
    for (const QMCRect& rect : {d.clip, QMCRect(), d.boundary}) r.I16(rect.left).I16(rect.top).I16(rect.right).I16(rect.bottom);
    r.I32(d.startFrame).I32(d.msPerFrame).I32(d.options).I32(0).I32(d.pathType).I32(0).I32(d.atEnd);
    r.I32(d.atBoundary).I32(d.whenHit).I32(d.runState).I32(d.anchor).I32(d.speedX).I32(d.speedY).I32(d.loops).I32(0);
    r.I16(d.hot.x).I16(d.hot.y).I16(0);
    r.I32(d.pointCount != kCountOfPoints ? d.pointCount : static_cast<std::int64_t>(d.points.size()));
    for (const QMCPoint& p : d.points) r.I16(p.x).I16(p.y);
    r.I32(d.scriptCount);
    return r;
}

class SpriteTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        plat::headless::SetClock(1000);
        sprites = std::make_unique<QMCSpritePanel>();
        sprites->SetRect(QMCRect(0, 0, 64, 48));
        sprites->BindPage(window.get());
        // Frames: 8 x 8 squares of colour 10 + frame.
        for (int f = 1; f <= 4; ++f) {
            WritePicture("ball000" + std::to_string(f), 8, 8, std::vector<std::uint8_t>(64, static_cast<std::uint8_t>(10 + f)));
        }
        WritePicture("wide0001", 12, 8, std::vector<std::uint8_t>(96, 30));
    }
    void TearDown() override {
        sprites.reset();
        StageTest::TearDown();
    }

    // A sprite read into the sprite panel, created, with the panel's link.
    QMCSprite* Make(const SpriteDef& d) {
        QMCSprite* sprite = ReadSprite(d, sprites.get());
        if (sprite == nullptr) return nullptr;
        sprites->GetSprites().AddTail(sprite);
        sprite->SetRedrawLink(sprites->GetRedrawLink());
        sprites->GetRedrawLink()->SetPanel(sprites.get());
        EXPECT_EQ(sprite->Create(), 1);
        return sprite;
    }
    QMCSprite* Running(const SpriteDef& d) {
        QMCSprite* s = Make(d);
        if (s != nullptr) s->SetRunState(kSpriteEnabled, 1);
        return s;
    }
    // A sprite read from its record for the panel and added to its objects
    // (without a panel, read alone); null when the record fails.
    static QMCSprite* ReadSprite(const SpriteDef& d, QMCSpritePanel* owner) {
        auto* sprite = new QMCSprite();
        const Bytes bytes = SpriteRecord(d).Get();
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        if (sprite->ReadDefinition(archive, owner, QMCObjectTypeId(KwObj::Sprite)) == 0) {
            delete sprite;
            return nullptr;
        }
        if (owner != nullptr) owner->AddObject(sprite);
        return sprite;
    }
    // An idle sprite read without a panel and given to the shared sprites.
    static QMCSprite* SharedIdler(const SpriteDef& d) {
        QMCSprite* idle = ReadSprite(d, nullptr);
        if (idle != nullptr) GetSharedSprites().Add(idle);
        return idle;
    }
    // A ClipRect among the panel's objects and ClipRects, naming one member
    // placed at its corner, due 1 s after the one before.
    static QMCClipRect* AddClipRect(QMCSpritePanel& owner, const QMCRect& rect, std::int32_t member) {
        auto* clip = new QMCClipRect();
        clip->SetTypeAndPanel(QMCObjectTypeId(KwObj::ClipRect), &owner);
        clip->SetRect(rect);
        clip->SetSeconds(1, 0);
        clip->AddMember(member, QMCPoint(0, 0));
        owner.AddObject(clip);
        owner.GetClipRects().AddTail(clip);
        owner.GetRedrawLink()->SetPanel(&owner);
        return clip;
    }
    // A panel of the test's page with an idle animation (id 50, two frames
    // of 50 ms) among its objects; null sprite when its record fails.
    std::unique_ptr<QMCSpritePanel> IdlePanel(QMCSprite*& idle, bool enabledInRecord = false) {
        auto owner = std::make_unique<QMCSpritePanel>();
        owner->SetRect(QMCRect(0, 0, 64, 48));
        owner->BindPage(window.get());
        SpriteDef d;
        d.id = 50;
        d.frames = 2;
        d.msPerFrame = 50;
        d.options = kSpriteMouseInteractive | kSpriteFramed | kSpriteIdler;
        if (enabledInRecord) d.runState |= kSpriteEnabled;
        idle = ReadSprite(d, owner.get());
        owner->SortObjects();
        return owner;
    }
    // A running sprite to drag and throw, on a velocity path.
    QMCSprite* Thrower(const QMCRect& boundary) {
        SpriteDef d;
        d.options = kSpriteMouseInteractive | kSpriteDraggable | kSpriteThrow | kSpritePathed;
        d.pathType = 1;
        d.boundary = boundary;
        return Running(d);
    }
    // Steps every 5 ms up to the time.
    void RunTo(QMCSprite* s, std::uint32_t until) {
        while (plat::GetTickCount() < until) {
            plat::headless::AdvanceClock(5);
            s->Step(plat::GetTickCount());
        }
    }

    std::unique_ptr<QMCSpritePanel> sprites;
    QMCServiceScope<QMCSpriteService> spriteService_{GetStageSprites()};
};

}  // namespace

// ---- records ---------------------------------------------------------------------------

TEST_F(SpriteTest, RecordsWithBadCountsAreRefused) {
    struct Case {
        const char* what;
        SpriteDef def;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change) {
        SpriteDef d;
        change(d);
        cases.push_back({what, d});
    };
    add("negative frames", [](SpriteDef& d) { d.frames = -1; });
    add("huge frames", [](SpriteDef& d) { d.frames = 0x7fffffff; });
    add("negative points", [](SpriteDef& d) { d.pointCount = -5; });
    add("huge points", [](SpriteDef& d) { d.pointCount = 0x10000000; });
    add("points past the record", [](SpriteDef& d) { d.pointCount = 3; });
    add("negative scripts", [](SpriteDef& d) { d.scriptCount = -1; });
    add("huge scripts", [](SpriteDef& d) { d.scriptCount = 0x7fffffff; });
    for (const Case& c : cases) {
        auto* sprite = new QMCSprite();
        const Bytes bytes = SpriteRecord(c.def).Get();
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        EXPECT_EQ(sprite->ReadDefinition(archive, sprites.get(), QMCObjectTypeId(KwObj::Sprite)), 0) << c.what;
        delete sprite;
    }
    // Every cut of a good record fails too.
    SpriteDef good;
    good.points = {QMCPoint(1, 2), QMCPoint(3, 4)};
    const Bytes whole = SpriteRecord(good).Get();
    for (std::size_t n = 0; n < whole.size(); ++n) {
        QMCSprite sprite;
        QMCArchive archive(whole.data(), static_cast<std::uint32_t>(n));
        EXPECT_EQ(sprite.ReadDefinition(archive, sprites.get(), QMCObjectTypeId(KwObj::Sprite)), 0) << n;
    }
    QMCSprite sprite;
    QMCArchive archive(whole.data(), static_cast<std::uint32_t>(whole.size()));
    ASSERT_EQ(sprite.ReadDefinition(archive, sprites.get(), QMCObjectTypeId(KwObj::Sprite)), 1);
    EXPECT_EQ(sprite.GetFrameCount(), 2);
    EXPECT_EQ(sprite.GetPoints().GetCount(), 2);
}

// A start frame outside the frames is a record like any other: it is read
// and kept (the Start Frame property gives it back), and the frame shown is
// the nearest one, through Create, stepping and a restart.
TEST_F(SpriteTest, AStartFrameOutsideTheFramesIsReadAndTheFrameShownStaysInside) {
    const struct {
        std::int32_t frames;
        std::int32_t startFrame;
        std::int32_t shown;  // 1-based, 0 for none
    } cases[] = {{2, 2, 2}, {2, 9, 2}, {2, -1, 1}, {2, -70000, 1}, {0, 3, 1}, {0, -2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, start " + std::to_string(c.startFrame));
        SpriteDef d;
        d.frames = c.frames;
        d.startFrame = c.startFrame;
        d.msPerFrame = 50;
        d.options = kSpriteMouseInteractive | kSpriteFramed;
        d.atEnd = 1;
        d.loops = 0;
        QMCSprite* s = Running(d);
        ASSERT_NE(s, nullptr);
        std::int32_t value = 0;
        EXPECT_EQ(s->GetNumberProperty(35, value), kPropOk);
        EXPECT_EQ(value, c.startFrame + 1);
        EXPECT_EQ(s->GetFrame(), c.shown);
        RunTo(s, plat::GetTickCount() + 120);
        s->SetRunState(kSpriteEnabled, 0);
        EXPECT_EQ(s->GetFrame(), c.shown);
        EXPECT_EQ(s->GetRect().IsEmpty(), c.frames == 0 ? 1 : 0);
        s->SetRunState(kSpriteEnabled, 1);
        RunTo(s, plat::GetTickCount() + 120);
    }
}

// ---- frames ----------------------------------------------------------------------------

TEST_F(SpriteTest, FramesStepByEachEndMode) {
    struct Case {
        std::int32_t atEnd;
        std::int32_t loops;
        std::vector<std::int32_t> frames;  // the frame after each 100 ms; 0 = ended
    };
    const std::vector<Case> cases = {
        {4, 1, {2, 3, 0, 0}},                  // end: one pass
        {1, 2, {2, 3, 1, 2, 3, 0}},            // loop: two passes
        {1, 0, {2, 3, 1, 2, 3, 1, 2}},         // loop with 0 loops: never ends
        {2, 3, {2, 3, 3, 2, 1, 1, 2, 3, 0}},   // reverse: each turn is a pass
        {3, 1, {2, 3, 3, 3, 3}},               // hold: the last frame stays, running
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atEnd * 100 + c.loops);
        SpriteDef d;
        d.frames = 3;
        d.msPerFrame = 100;
        d.options = kSpriteMouseInteractive | kSpriteFramed;
        d.atEnd = c.atEnd;
        d.loops = c.loops;
        QMCSprite* s = Running(d);
        ASSERT_NE(s, nullptr);
        const std::uint32_t t0 = plat::GetTickCount();
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            RunTo(s, t0 + 100 * static_cast<std::uint32_t>(i + 1));
            const std::int32_t seen = s->HasRunState(kSpriteRunning) != 0 ? s->GetFrame() : 0;
            EXPECT_EQ(seen, c.frames[i]) << "step " << i;
        }
        if (c.frames.back() == 0) {
            EXPECT_EQ(s->HasRunState(kSpriteEnded), 1);
            EXPECT_EQ(s->GetFrame(), 1);  // back at the start frame
        }
        sprites->GetSprites().Remove(s);
    }
}

TEST_F(SpriteTest, FrameRatesAndFrameNumbers) {
    SpriteDef d;
    d.frames = 3;
    d.atEnd = 1;
    QMCSprite* s = Running(d);
    ASSERT_NE(s, nullptr);
    std::int32_t v = 0;
    EXPECT_EQ(s->SetNumberProperty(37, 100), kPropOk);  // capped at 40 per second
    EXPECT_EQ(s->GetMsPerFrame(), 25);
    EXPECT_EQ(s->SetNumberProperty(108, 10), kPropOk);
    EXPECT_EQ(s->GetMsPerFrame(), 25);
    EXPECT_EQ(s->SetNumberProperty(37, -1), kPropInvalidParameter);
    // Looping: 0 from the first frame is the last, count + 1 from the last the first.
    EXPECT_EQ(s->SetNumberProperty(61, 0), kPropOk);
    EXPECT_EQ(s->GetFrame(), 3);
    EXPECT_EQ(s->SetNumberProperty(61, 4), kPropOk);
    EXPECT_EQ(s->GetFrame(), 1);
    EXPECT_EQ(s->SetNumberProperty(61, 5), kPropInvalidParameter);
    EXPECT_EQ(s->SetNumberProperty(35, 4), kPropInvalidParameter);
    EXPECT_EQ(s->SetNumberProperty(35, 3), kPropOk);
    ASSERT_EQ(s->GetNumberProperty(35, v), kPropOk);
    EXPECT_EQ(v, 3);
}

TEST_F(SpriteTest, ChangingTheFrameCountRebuildsFramesAndFlagsTogether) {
    SpriteDef d;
    d.frames = 2;
    QMCSprite* s = Running(d);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SetNumberProperty(36, 4), kPropOk);
    EXPECT_EQ(s->GetFrameCount(), 4);
    // Every frame of the new count can be shown and loaded, none past it.
    for (std::int32_t f = 1; f <= 4; ++f) EXPECT_EQ(s->SetFrame(f), 1) << f;
    EXPECT_EQ(s->SetFrame(5), 0);
    EXPECT_EQ(s->LoadFrames(1, 99), 1);
    s->UnloadFrames(-3, 99);
    EXPECT_EQ(s->SetNumberProperty(36, 1), kPropOk);
    EXPECT_EQ(s->SetFrame(1), 1);
    EXPECT_EQ(s->SetFrame(2), 0);
}

TEST_F(SpriteTest, PointsReplaceThePathAndAShortPathReadsNothingPastIt) {
    SpriteDef d;
    d.frames = 3;
    d.pathType = 2;
    d.msPerFrame = 100;
    d.options = kSpriteMouseInteractive | kSpriteFramed;
    d.atEnd = 1;
    d.loops = 0;
    d.points = {QMCPoint(0, 0), QMCPoint(5, 0)};  // one short
    QMCSprite* s = Running(d);
    ASSERT_NE(s, nullptr);
    RunTo(s, plat::GetTickCount() + 350);  // through the third frame, which has no point
    // The points set are appended to the path; a count other than the
    // frames' is reported, and the points stay all the same.
    EXPECT_EQ(s->SetStringProperty(64, "1, 1; 2, 2"), kPropInvalidParameter);  // fewer than the frames
    EXPECT_EQ(s->GetPoints().GetCount(), 4);
    RunTo(s, plat::GetTickCount() + 350);
    EXPECT_EQ(s->SetStringProperty(64, "3, 3; 4, 4; 5, 5"), kPropOk);
    EXPECT_EQ(s->GetPoints().GetCount(), 7);
    QMCString text;
    EXPECT_EQ(s->GetStringProperty(64, text), kPropOk);
    EXPECT_STREQ(text.GetData(), "0, 0; 5, 0; 1, 1; 2, 2; 3, 3; 4, 4; 5, 5");
    RunTo(s, plat::GetTickCount() + 350);
}

// The frames' file is fixed while the title runs: setting it answers "Read
// Only in RunMode" and leaves it; the file type is read-only outright.
TEST_F(SpriteTest, TheFileCannotBeSetWhileTheTitleRuns) {
    QMCSprite* s = Make(SpriteDef{});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SetStringProperty(24, "wide"), kPropReadOnlyInRunMode);
    QMCString file;
    EXPECT_EQ(s->GetStringProperty(24, file), kPropOk);
    EXPECT_STREQ(file.GetData(), "ball");
    EXPECT_EQ(s->SetNumberProperty(107, 1), kPropReadOnly);
}

// A script's point assigned to a sprite's point properties: each is taken
// (an answer of 0 would stop the script). 97 releases the loaded frames of
// its range, clamped to the frames there are; 96 loads those of its range.
TEST_F(SpriteTest, ScriptPointsSetTheSpritesPointPropertiesAndLoadAndReleaseFrames) {
    SpriteDef d;
    d.frames = 4;
    QMCSprite* s = Make(d);
    ASSERT_NE(s, nullptr);
    const auto loaded = [s] {
        std::string frames;
        for (std::int32_t f = 1; f <= 4; ++f) frames += s->IsFrameLoaded(f) != 0 ? '1' : '0';
        return frames;
    };
    ASSERT_EQ(loaded(), "1111");
    QMCSpriteService& service = GetStageSprites();
    struct Case {
        std::int32_t property;
        QMCPoint point;
        const char* frames;  // loaded afterwards
    };
    const Case cases[] = {
        {kPropSpritePosition, QMCPoint(12, 14), "1111"},  // moves it
        {kPropSpriteFrameRange, QMCPoint(1, 4), "1111"},  // the range to load
        {kPropSpriteHotPoint, QMCPoint(3, 5), "1111"},    // the start position
        {kPropSpritePoint97, QMCPoint(2, 3), "1001"},     // released
        {kPropSpritePoint97, QMCPoint(4, 99), "1000"},    // past the last frame
        {kPropSpritePoint96, QMCPoint(2, 4), "1111"},     // loaded again
        {kPropSpritePoint97, QMCPoint(0, 99), "0000"},    // before the first
        {kPropSpritePoint96, QMCPoint(3, 3), "0010"},     // one frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.property << " " << c.point.x << "," << c.point.y);
        EXPECT_EQ(service.SetSpritePoint(s, c.property, c.point), 1);
        EXPECT_EQ(loaded(), c.frames);
    }
}

// ---- paths and boundaries ----------------------------------------------------------------

TEST_F(SpriteTest, PathIntervalHasAFloorOf25) {
    struct Case {
        std::int32_t sx, sy, interval;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 25}, {40, 0, 25}, {10, 0, 25}, {10, 20, 50}, {-10, -4, 100},
                                           {2000, 0, 25}, {5, 8, 125}}) {
        SpriteDef d;
        d.speedX = c.sx;
        d.speedY = c.sy;
        QMCSprite* s = Make(d);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetPathInterval(), c.interval) << c.sx << "," << c.sy;
        sprites->GetSprites().Remove(s);
    }
}

TEST_F(SpriteTest, VelocityPathCarriesFractionsOfAPixel) {
    SpriteDef d;
    d.options = kSpriteMouseInteractive | kSpritePathed;
    d.pathType = 1;
    d.speedX = 40;
    d.boundary = QMCRect(0, 0, 64, 48);
    QMCSprite* s = Running(d);
    ASSERT_NE(s, nullptr);
    const std::uint32_t t0 = plat::GetTickCount();
    RunTo(s, t0 + 25);
    EXPECT_EQ(s->GetPosition().x, 11);
    RunTo(s, t0 + 250);
    EXPECT_EQ(s->GetPosition().x, 20);
    // A slow axis collects whole pixels: 10 px/s moves one pixel in 100 ms.
    s->SetSpeedX(0);
    s->SetSpeedY(10);
    s->SetOption(kSpritePathed, 1);  // the axes start counting afresh
    const QMCPoint before = s->GetPosition();
    RunTo(s, plat::GetTickCount() + 90);
    EXPECT_EQ(s->GetPosition().y, before.y);
    RunTo(s, plat::GetTickCount() + 120);
    EXPECT_GE(s->GetPosition().y, before.y + 1);

    // (40, 40): a tick that yields (1, 1) does not move; the next moves by 2.
    SpriteDef both = d;
    both.id = 8;
    both.speedY = 40;
    QMCSprite* t = Running(both);
    ASSERT_NE(t, nullptr);
    const std::uint32_t t1 = plat::GetTickCount();
    plat::headless::SetClock(t1 + 25);
    t->Step(plat::GetTickCount());
    EXPECT_EQ(t->GetPosition().x, 10);
    plat::headless::SetClock(t1 + 50);
    t->Step(plat::GetTickCount());
    EXPECT_EQ(t->GetPosition().x, 12);
    EXPECT_EQ(t->GetPosition().y, 12);
}

TEST_F(SpriteTest, BoundaryActions) {
    struct Case {
        std::int32_t atBoundary;
        QMCPoint to;              // SetPosition
        QMCPoint expect;          // the position afterwards
        std::int32_t speedX;      // the x speed afterwards (from -40)
        bool running;
    };
    const std::vector<Case> cases = {
        {1, QMCPoint(-5, 10), QMCPoint(-5, 10), -40, true},    // report only
        {2, QMCPoint(-5, 10), QMCPoint(0, 10), 40, true},      // bounce off the left
        {3, QMCPoint(-5, 10), QMCPoint(0, 10), -40, true},     // stop at the edge
        {4, QMCPoint(-30, 10), QMCPoint(10, 10), -40, false},  // left wholly: the sprite stops
        {3, QMCPoint(-30, -30), QMCPoint(0, 0), -40, true},    // wholly outside: back to the corner
        {2, QMCPoint(-30, 100), QMCPoint(0, 40), 40, true},    // and both speeds turn
        {5, QMCPoint(70, 10), QMCPoint(-6, 10), -40, true},    // wrap: back over the left edge by 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atBoundary);
        SpriteDef d;
        d.options = kSpriteMouseInteractive | kSpritePathed;
        d.pathType = 1;
        d.speedX = -40;
        d.speedY = 5;
        d.atBoundary = c.atBoundary;
        d.boundary = QMCRect(0, 0, 64, 48);
        QMCSprite* s = Running(d);
        ASSERT_NE(s, nullptr);
        sprites->RepaintDirty();
        const QMCRect before = s->GetRect();
        s->SetPosition(c.to.x, c.to.y, 1);
        EXPECT_EQ(s->GetPosition(), c.expect);
        std::int32_t sx = 0, sy = 0;
        s->GetSpeed(sx, sy);
        if (c.running) {
            EXPECT_EQ(sx, c.speedX);
        }
        EXPECT_EQ(s->HasRunState(kSpriteRunning) != 0, c.running);
        if (!c.running) {
            // The picture left on the screen is reported for repainting.
            bool oldReported = false;
            for (const QMCRect& r : sprites->GetDirtyRects()) oldReported = oldReported || r == before;
            EXPECT_TRUE(oldReported);
        }
        sprites->GetSprites().Remove(s);
    }
}

TEST_F(SpriteTest, ClearingEnabledStaysCleared) {
    SpriteDef d;
    d.runState = kSpriteEnabled | kSpriteActive | kSpriteVisible | kSpriteForward;  // enabled in the record
    QMCSprite* s = Make(d);
    ASSERT_NE(s, nullptr);
    s->Start(plat::GetTickCount());
    EXPECT_EQ(s->SetLogicalProperty(75, 0), kPropOk);
    EXPECT_EQ(s->HasRunState(kSpriteEnabled), 0);
    EXPECT_EQ(s->HasRunState(kSpriteRunning), 0);
    EXPECT_EQ(s->HasRunState(kSpriteEnded), 1);
    EXPECT_EQ(s->Step(plat::GetTickCount() + 100), 0);
}

// A run that ends brings the run state back from its start copy: a sprite
// that a script enabled is no longer enabled, and enabling it again starts
// it over.
TEST_F(SpriteTest, ASpriteEnabledByAScriptIsNoLongerEnabledAfterItsRunAndStartsAgain) {
    SpriteDef d;
    d.frames = 3;
    d.msPerFrame = 100;
    d.options = kSpriteMouseInteractive | kSpriteFramed;
    d.atEnd = 4;
    d.loops = 1;
    QMCSprite* s = Running(d);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->HasRunState(kSpriteRunning), 1);
    const std::uint32_t t0 = plat::GetTickCount();
    RunTo(s, t0 + 400);
    EXPECT_EQ(s->HasRunState(kSpriteRunning), 0);
    EXPECT_EQ(s->HasRunState(kSpriteEnded), 1);
    EXPECT_EQ(s->HasRunState(kSpriteEnabled), 0);
    EXPECT_EQ(s->SetLogicalProperty(75, 1), kPropOk);
    EXPECT_EQ(s->HasRunState(kSpriteRunning), 1);
    EXPECT_EQ(s->HasRunState(kSpriteEnded), 0);
    RunTo(s, plat::GetTickCount() + 150);
    EXPECT_EQ(s->GetFrame(), 2);
    sprites->GetSprites().Remove(s);
}

// Counts the runs of a sprite's event script through its one action.
class CountingAction : public QMCAction {
public:
    explicit CountingAction(int& count) : m_Count(count) {}
    QMCFlag Trigger() override {
        ++m_Count;
        return 1;
    }
    QMCFlag Execute() override { return 1; }

private:
    int& m_Count;
};

// A sprite enabled in its record stays enabled after its run (the run state
// comes back from the start copy) but is stopped once, however the run
// ended: the panel's later ticks do not raise Stop again, nor does the tick
// whose step already stopped it at its boundary.
TEST_F(SpriteTest, ASpriteEnabledInItsRecordIsStoppedOnceWhenItsRunEnds) {
    struct Case {
        const char* name;
        std::int32_t options;
        std::int32_t speedX;
    };
    const std::vector<Case> cases = {
        {"its frames run out", kSpriteMouseInteractive | kSpriteFramed, 0},
        {"it leaves its boundary with action 4", kSpriteMouseInteractive | kSpritePathed, -400},
    };
    SpriteDef d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.frames = 2;
        d.msPerFrame = 50;
        d.options = c.options;
        d.pathType = 1;
        d.speedX = c.speedX;
        d.atEnd = 4;
        d.atBoundary = 4;
        d.boundary = QMCRect(0, 0, 64, 48);
        d.runState = kSpriteEnabled | kSpriteActive | kSpriteVisible | kSpriteForward;
        QMCSprite* s = Make(d);
        ASSERT_NE(s, nullptr);
        int stops = 0;
        auto* onStop = new QMCScript();
        onStop->m_EventCode = 17;
        onStop->m_Code.Add(OpTriggerAction);
        onStop->m_Code.Add(0);
        onStop->m_Actions.AddTail(new CountingAction(stops));
        ASSERT_EQ(s->GetScripts().Add(onStop), 1);
        for (int run = 1; run <= 2; ++run) {
            ASSERT_EQ(s->Start(plat::GetTickCount()), 1);
            sprites->Tick();
            for (int tick = 0; tick < 20; ++tick) {
                plat::headless::AdvanceClock(25);
                sprites->Tick();
            }
            EXPECT_EQ(stops, run);
            EXPECT_EQ(s->HasRunState(kSpriteEnabled), 1);
            EXPECT_EQ(s->HasRunState(kSpriteRunning), 0);
            EXPECT_EQ(s->HasRunState(kSpriteEnded), 1);
        }
        sprites->GetSprites().Remove(s);
    }
    // A sprite enabled but never started is not stopped either.
    SpriteDef idle = d;
    idle.id = 8;
    idle.options = kSpriteMouseInteractive | kSpriteFramed;
    QMCSprite* waiting = Make(idle);
    ASSERT_NE(waiting, nullptr);
    for (int tick = 0; tick < 4; ++tick) {
        plat::headless::AdvanceClock(25);
        sprites->Tick();
    }
    EXPECT_EQ(waiting->HasRunState(kSpriteEnded), 0);
    sprites->GetSprites().Remove(waiting);
}

// ---- dragging, throwing, collisions ----------------------------------------------------

TEST_F(SpriteTest, DraggingKeepsTheSpriteInsideItsBoundaryAndThrowing) {
    struct Step {
        char what;  // d press, m move, u release
        QMCPoint at;
        QMCPoint position;  // afterwards
    };
    struct Case {
        const char* name;
        std::int32_t options;
        std::vector<Step> steps;
        QMCPoint speed;
    };
    const std::int32_t drag = kSpriteMouseInteractive | kSpriteDraggable;
    const std::vector<Case> cases = {
        {"plain drag", drag, {{'d', {12, 12}, {10, 10}}, {'m', {22, 15}, {20, 13}}, {'u', {22, 15}, {20, 13}}}, {0, 0}},
        {"clamped right and bottom", drag,
         {{'d', {12, 12}, {10, 10}}, {'m', {70, 60}, {24, 32}}, {'u', {70, 60}, {24, 32}}}, {0, 0}},
        {"clamped left", drag, {{'d', {12, 12}, {10, 10}}, {'m', {0, 12}, {0, 10}}}, {0, 0}},
        {"thrown", drag | kSpriteThrow | kSpritePathed,
         {{'d', {12, 12}, {10, 10}}, {'m', {20, 16}, {18, 14}}, {'u', {20, 16}, {18, 14}}}, {8, 4}},
        {"throw without a path keeps its speed", drag | kSpriteThrow,
         {{'d', {12, 12}, {10, 10}}, {'m', {20, 16}, {18, 14}}, {'u', {20, 16}, {18, 14}}}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteDef d;
        d.options = c.options;
        d.pathType = 1;
        d.boundary = QMCRect(0, 0, 32, 40);
        QMCSprite* s = Running(d);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->TestStyleFlags(kStyleOwnCapture), 1);
        for (const Step& step : c.steps) {
            if (step.what == 'd') {
                EXPECT_EQ(s->OnMouseDown(step.at), 1);
                EXPECT_EQ(s->HasRunState(kSpriteCaptured), 1);
                EXPECT_EQ(sprites->GetCaptureObject(), s);
            } else if (step.what == 'm') {
                s->OnMouseMove(step.at);
            } else {
                EXPECT_EQ(s->OnClick(step.at, 0), 1);
                EXPECT_EQ(s->HasRunState(kSpriteCaptured), 0);
                EXPECT_EQ(sprites->GetCaptureObject(), nullptr);
            }
            EXPECT_EQ(s->GetPosition(), step.position) << step.what;
        }
        std::int32_t sx = 0, sy = 0;
        s->GetSpeed(sx, sy);
        EXPECT_EQ(QMCPoint(sx, sy), c.speed);
        s->SetRunState(kSpriteCaptured, 0);
        sprites->GetSprites().Remove(s);
    }
}

// A draggable sprite keeps the mouse through its drag: released through the
// panel away from it (held back at its boundary), it still gets the
// release, drops the capture and is thrown.
TEST_F(SpriteTest, AReleaseAwayFromADraggedSpriteStillReachesIt) {
    QMCSprite* s = Thrower(QMCRect(0, 0, 32, 40));
    ASSERT_NE(s, nullptr);
    QMCPoint press(12, 12);
    ASSERT_EQ(sprites->OnMouseDown(press), 1);
    ASSERT_EQ(s->HasRunState(kSpriteCaptured), 1);
    QMCPoint away(60, 45);
    sprites->OnMouseMove(away);
    ASSERT_EQ(s->GetPosition(), QMCPoint(24, 32));  // held at the boundary's corner
    ASSERT_EQ(s->HitTest(away), 0);
    sprites->OnClick(away);
    EXPECT_EQ(s->HasRunState(kSpriteCaptured), 0);
    EXPECT_EQ(sprites->GetCaptureObject(), nullptr);
    std::int32_t sx = 0, sy = 0;
    s->GetSpeed(sx, sy);
    EXPECT_EQ(QMCPoint(sx, sy), QMCPoint(48, 33));
    sprites->GetSprites().Remove(s);
}

// Released where the page passes clicks below (a see-through backdrop, or
// past the window's edge), a dragged sprite still gets the release, and the
// page and the frame let go of the mouse with it: the next click reaches
// what lies under it, not the sprite's panel.
TEST_F(SpriteTest, AReleasePassedBelowLetsGoOfTheMouse) {
    QMCSprite* s = Thrower(QMCRect(0, 0, 32, 40));
    ASSERT_NE(s, nullptr);
    QMCPoint press(12, 12);
    ASSERT_EQ(sprites->OnMouseDown(press), 1);
    ASSERT_EQ(s->HasRunState(kSpriteCaptured), 1);
    ASSERT_EQ(QMCFramePages::GetCaptureObject(), window.get());
    ASSERT_EQ(window->GetCapturePanel(), sprites.get());
    QMCPoint below(30, 300);
    sprites->PassClickBelow(below, true);
    EXPECT_EQ(s->HasRunState(kSpriteCaptured), 0);
    EXPECT_EQ(sprites->GetCaptureObject(), nullptr);
    EXPECT_EQ(window->GetCapturePanel(), nullptr);
    EXPECT_EQ(QMCFramePages::GetCaptureObject(), nullptr);
    sprites->GetSprites().Remove(s);
}

// A drag tests each axis twice on the wanted place, the right or bottom
// edge last: a sprite larger than its boundary, pulled past the left and
// top edges, ends against the right and bottom ones.
TEST_F(SpriteTest, ADragPastBothEdgesEndsAgainstTheRightAndBottom) {
    struct Case {
        const char* name;
        QMCPoint to;        // the mouse, grabbed at (2, 2) of the sprite
        QMCPoint position;  // afterwards
    };
    const std::vector<Case> cases = {
        {"past the left and top", {1, 1}, {-2, -2}},
        {"past the right and bottom", {20, 20}, {-2, -2}},
        {"past the left only", {1, 4}, {-2, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteDef d;
        d.options = kSpriteMouseInteractive | kSpriteDraggable;
        d.boundary = QMCRect(0, 0, 6, 6);  // narrower and lower than the 8 x 8 sprite
        QMCSprite* s = Running(d);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->OnMouseDown(QMCPoint(12, 12)), 1);
        s->OnMouseMove(c.to);
        EXPECT_EQ(s->GetPosition(), c.position);
        s->SetRunState(kSpriteCaptured, 0);
        sprites->GetSprites().Remove(s);
    }
}

// A sprite held a long time and then thrown moves from the release on, at
// the thrown speed: it does not jump by the time it was held.
TEST_F(SpriteTest, AThrowIsTimedFromTheRelease) {
    QMCSprite* s = Thrower(QMCRect(0, 0, 1000, 1000));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->OnMouseDown(QMCPoint(12, 12)), 1);
    plat::headless::AdvanceClock(2000);
    s->OnMouseMove(QMCPoint(112, 62));
    ASSERT_EQ(s->GetPosition(), QMCPoint(110, 60));
    ASSERT_EQ(s->OnClick(QMCPoint(112, 62), 0), 1);
    plat::headless::AdvanceClock(100);
    s->Step(plat::GetTickCount());
    EXPECT_EQ(s->GetPosition(), QMCPoint(120, 65));  // 100 ms at (100, 50) pixels a second
}

// The mouse point goes to the script engine's first global variable as a
// point, whatever the variable held: on a press, and on a tick that moved a
// sprite under the still mouse, also while a sprite holds the capture.
TEST_F(SpriteTest, TheMousePointIsPublishedToTheFirstGlobalVariable) {
    QMCScriptVariableList& globals = GetScopeRegistry().GetGlobalScope(0)->GetVariables();
    ASSERT_EQ(globals.GetCount(), 0);
    struct Cleanup {
        QMCScriptVariableList& list;
        QMCScriptVariable* variable;
        ~Cleanup() {
            const bool owns = list.GetOwnsObjects() != 0;
            list.Remove(variable);
            if (!owns) delete variable;
        }
    };
    for (const std::int32_t type : {ValueNumber, ValuePoint}) {
        auto* first = new QMCScriptVariable(1, type);
        globals.AddTail(first);
        const Cleanup cleanup{globals, first};
        QMCPoint at(20, 10);
        sprites->OnMouseDown(at);
        ASSERT_EQ(first->GetType(), ValuePoint) << type;
        EXPECT_EQ(first->GetPointAt(QMCSubscripts()), QMCPoint(20, 10)) << type;
    }

    auto* first = new QMCScriptVariable(1, ValueNumber);
    globals.AddTail(first);
    const Cleanup cleanup{globals, first};
    SpriteDef d;
    d.options = kSpriteMouseInteractive | kSpritePathed;
    d.pathType = 1;
    d.speedX = 200;
    d.boundary = QMCRect(0, 0, 64, 48);
    QMCSprite* s = Running(d);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Start(plat::GetTickCount()), 1);
    sprites->SetCaptureObject(s);
    plat::headless::AdvanceClock(100);
    EXPECT_EQ(sprites->Tick(), 1);
    EXPECT_EQ(first->GetType(), ValuePoint);
    EXPECT_EQ(first->GetPointAt(QMCSubscripts()), QMCFramePages::GetCursorPoint());
    sprites->ClearCaptureObject();
}

TEST_F(SpriteTest, StoppedSpritesIgnoreTheMouse) {
    SpriteDef d;
    d.options = kSpriteMouseInteractive | kSpriteDraggable;
    QMCSprite* s = Make(d);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->OnMouseDown(QMCPoint(12, 12)), 0);
    EXPECT_EQ(s->OnClick(QMCPoint(12, 12), 0), 0);
    EXPECT_EQ(s->OnMouseMove(QMCPoint(12, 12)), 1);
    EXPECT_EQ(s->HitTest(QMCPoint(12, 12)), 0);
}

TEST_F(SpriteTest, CollisionSidesAndSpeeds) {
    struct Case {
        QMCPoint a, b;          // positions of two 8 x 8 sprites
        std::int32_t ax, bx;    // x speeds before
        std::int32_t ay, by;
        std::int32_t side;      // side of a that was hit
        std::int32_t axAfter, bxAfter, ayAfter, byAfter;
    };
    const std::vector<Case> cases = {
        // b overlaps a's left edge from the left: a turns right, b turns left.
        {{20, 20}, {14, 20}, -10, 10, 0, 0, kSideLeft, 10, -10, 0, 0},
        // b overlaps a's right edge.
        {{20, 20}, {26, 20}, 10, -10, 0, 0, kSideRight, -10, 10, 0, 0},
        // deeper in x than in y: the y side wins.
        {{20, 20}, {17, 26}, 0, 0, 10, -10, kSideBottom, 0, 0, -10, 10},
        {{20, 20}, {17, 14}, 0, 0, -10, 10, kSideTop, 0, 0, 10, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        SpriteDef da;
        da.start = c.a;
        da.speedX = c.ax;
        da.speedY = c.ay;
        SpriteDef db = da;
        db.id = 9;
        db.start = c.b;
        db.speedX = c.bx;
        db.speedY = c.by;
        QMCSprite* a = Running(da);
        QMCSprite* b = Running(db);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->CanCollide(b), 1);
        EXPECT_EQ(a->CanCollide(a), 0);
        a->OnCollision(b);
        std::int32_t x = 0, y = 0;
        a->GetSpeed(x, y);
        EXPECT_EQ(QMCPoint(x, y), QMCPoint(c.axAfter, c.ayAfter));
        b->GetSpeed(x, y);
        EXPECT_EQ(QMCPoint(x, y), QMCPoint(c.bxAfter, c.byAfter));
        sprites->GetSprites().Remove(a);
        sprites->GetSprites().Remove(b);
    }
    // Different Z orders and When Hit 1 never collide.
    SpriteDef one;
    SpriteDef two;
    two.id = 11;
    two.zOrder = 1;
    QMCSprite* p = Running(one);
    QMCSprite* q = Running(two);
    EXPECT_EQ(p->CanCollide(q), 0);
    SpriteDef three;
    three.id = 12;
    three.whenHit = 1;
    QMCSprite* r = Running(three);
    EXPECT_EQ(p->CanCollide(r), 0);
    EXPECT_EQ(r->CanCollide(p), 0);
}

// ---- the sprite panel ---------------------------------------------------------------------

TEST_F(SpriteTest, DirtyRectanglesMergeAndStayBoundedWithoutACanvas) {
    sprites->AddDirtyRect(QMCRect(0, 0, 10, 10));
    sprites->AddDirtyRect(QMCRect(5, 5, 15, 15));
    sprites->AddDirtyRect(QMCRect(15, 15, 20, 20));  // touches the first only after merging
    sprites->AddDirtyRect(QMCRect(40, 40, 50, 45));
    sprites->AddDirtyRect(QMCRect(3, 3, 3, 9));       // empty: ignored
    sprites->MergeDirtyRects();
    ASSERT_EQ(sprites->GetDirtyRects().size(), 2u);
    EXPECT_EQ(sprites->GetDirtyRects()[0], QMCRect(0, 0, 20, 20));
    EXPECT_EQ(sprites->GetDirtyRects()[1], QMCRect(40, 40, 50, 45));

    window->canvas = nullptr;
    for (int i = 0; i < 1000; ++i) {
        sprites->AddDirtyRect(QMCRect(i % 60, 0, i % 60 + 1, 1));
        EXPECT_EQ(sprites->RepaintDirty(), 0);
    }
    EXPECT_LE(sprites->GetDirtyRects().size(), 65u);
}

TEST_F(SpriteTest, AfterEveryTickTheScreenEqualsAFullRedraw) {
    WritePicture("back", 64, 48, [] {
        std::vector<std::uint8_t> p(64 * 48);
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(100 + (i % 64) / 8 + (i / 64) / 8);
        return p;
    }());
    SetStrings({"back"});
    Common back;
    back.id = 1;
    back.rect = QMCRect(0, 0, 64, 48);
    auto* backdrop = CreateDisplayObjectById(QMCObjectTypeId(KwObj::Bitmap));
    const Bytes bytes = CommonRecord(back).I32(1).Get();
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ASSERT_EQ(backdrop->ReadDefinition(archive, sprites.get(), QMCObjectTypeId(KwObj::Bitmap)), 1);
    sprites->AddObject(backdrop);
    ASSERT_EQ(backdrop->Create(), 1);

    SpriteDef walker;
    walker.options = kSpriteMouseInteractive | kSpritePathed | kSpriteFramed;
    walker.pathType = 1;
    walker.speedX = 90;
    walker.speedY = 35;
    walker.msPerFrame = 60;
    walker.frames = 4;
    walker.atEnd = 1;
    walker.loops = 0;
    walker.atBoundary = 2;
    walker.boundary = QMCRect(0, 0, 64, 48);
    SpriteDef other = walker;
    other.id = 8;
    other.start = QMCPoint(40, 30);
    other.speedX = -50;
    other.speedY = -70;
    ASSERT_NE(Running(walker), nullptr);
    ASSERT_NE(Running(other), nullptr);
    sprites->Draw(nullptr, nullptr, 0);
    QMCOffscreenCanvas full(64, 48, 0, 0, 1);
    for (int tick = 0; tick < 80; ++tick) {
        plat::headless::AdvanceClock(25);
        sprites->Tick();
        // The whole panel drawn afresh into another canvas.
        QMCOffscreenCanvas* saved = screen.get();
        window->canvas = &full;
        sprites->Draw(nullptr, nullptr, 0);
        window->canvas = saved;
        ASSERT_EQ(Screen(), CanvasPixels(full)) << "tick " << tick;
    }
    // The sprites are on the screen (their frame colours 11-14).
    std::int32_t spritePixels = 0;
    for (std::uint8_t p : Screen()) spritePixels += (p >= 11 && p <= 14) ? 1 : 0;
    EXPECT_EQ(spritePixels, 2 * 64);
}

TEST_F(SpriteTest, AnIdleAnimationEndsAndLeavesThePanelWithoutBeingDeleted) {
    ResetSharedSprites();
    // The shared list holds the idle sprite; a ClipRect names it.
    SpriteDef d;
    d.id = 50;
    d.frames = 2;
    d.msPerFrame = 50;
    d.options = kSpriteMouseInteractive | kSpriteFramed | kSpriteIdler;
    QMCSprite* idle = SharedIdler(d);
    ASSERT_NE(idle, nullptr);
    QMCClipRect* clip = AddClipRect(*sprites, QMCRect(20, 20, 40, 40), 50);
    clip->AddMember(51, QMCPoint(4, 4));  // not in the shared list: dropped
    ASSERT_EQ(sprites->Prepare(), 1);
    EXPECT_EQ(clip->GetMemberCount(), 1);
    EXPECT_EQ(sprites->GetClipRects().GetDueTime(), 500);
    sprites->OnIdle(0);
    plat::headless::AdvanceClock(400);
    sprites->OnIdle(1);
    EXPECT_EQ(sprites->GetSprites().IsEmpty(), 1);  // not due yet
    plat::headless::AdvanceClock(200);
    sprites->OnIdle(1);
    ASSERT_EQ(sprites->GetSprites().GetHead(), idle);
    EXPECT_EQ(sprites->GetAnimState() & kAnimIdlePlaying, kAnimIdlePlaying);
    EXPECT_EQ(idle->GetRect(), QMCRect(20, 20, 28, 28));
    for (int i = 0; i < 10; ++i) {
        plat::headless::AdvanceClock(25);
        sprites->OnIdle(1);
    }
    // It ended: out of both lists, still owned by the shared list.
    EXPECT_EQ(sprites->GetSprites().IsEmpty(), 1);
    EXPECT_EQ(sprites->GetObjectList().FindNode(idle), nullptr);
    EXPECT_EQ(sprites->GetAnimState() & kAnimIdlePlaying, 0);
    EXPECT_EQ(GetSharedSprites().FindSprite(50, nullptr), idle);
    EXPECT_EQ(sprites->GetClipRects().GetDueTime(), 2000);
    sprites.reset();
    ResetSharedSprites();
}

// The program's main frame, for its timer slots and idle handlers, while
// it lives.
class FrameScope {
public:
    FrameScope() { QMCMainFrame::Set(&frame); }
    ~FrameScope() {
        frame.KillAllTimers();
        QMCMainFrame::Set(nullptr);
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
    QMCMainFrame frame;
};

// Only a tick of a sprite panel's timer (its own or another open sprite
// panel's) leaves the idle clock alone; any other message, another timer's
// tick included, starts it again, so that the idle animation waits for its
// quiet time after it.
TEST_F(SpriteTest, OnlyASpritePanelsTimerLeavesTheIdleClockAlone) {
    struct Case {
        const char* name;
        plat::UINT message;
        plat::WPARAM wParam;
        bool launched;  // 600 ms after opening, 200 ms after the message
    };
    const std::vector<Case> cases = {
        {"its own timer", plat::WM_TIMER, 3, true},
        {"another sprite panel's timer", plat::WM_TIMER, 4, true},
        {"another timer", plat::WM_TIMER, 5, false},
        {"a free timer slot", plat::WM_TIMER, 6, false},
        {"a key", plat::WM_KEYDOWN, 'A', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSharedSprites();
        // Slots 0-2 another receiver's, 3 the panel's, 4 another sprite
        // panel's, 5 another receiver's; 6 free.
        FrameScope scope;
        QMCSpritePanel other;
        QMCReceiver notSprites;
        std::int32_t slot = -1;
        for (int i = 0; i < 3; ++i) ASSERT_EQ(scope.frame.SetTimer(&notSprites, &slot, 25), 1);
        auto owner = std::make_unique<QMCSpritePanel>();
        owner->SetRect(QMCRect(0, 0, 64, 48));
        owner->BindPage(window.get());
        SpriteDef d;
        d.id = 50;
        d.options = kSpriteMouseInteractive | kSpriteIdler;
        QMCSprite* idle = SharedIdler(d);
        ASSERT_NE(idle, nullptr);
        AddClipRect(*owner, QMCRect(20, 20, 40, 40), 50);
        ASSERT_EQ(owner->Prepare(), 1);
        ASSERT_EQ(owner->GetTimerSlot(), 3);
        ASSERT_EQ(scope.frame.SetTimer(&other, &slot, 25), 1);
        ASSERT_EQ(slot, 4);
        ASSERT_EQ(scope.frame.SetTimer(&notSprites, &slot, 25), 1);
        ASSERT_EQ(slot, 5);
        plat::headless::AdvanceClock(400);
        GetAppMessageRecord() = plat::MSG{};
        GetAppMessageRecord().message = c.message;
        GetAppMessageRecord().wParam = c.wParam;
        owner->OnIdle(0);
        plat::headless::AdvanceClock(200);
        owner->OnIdle(1);
        EXPECT_EQ((owner->GetAnimState() & kAnimIdlePlaying) != 0, c.launched);
        EXPECT_EQ(idle->HasRunState(kSpriteRunning) != 0, c.launched);
        GetAppMessageRecord() = plat::MSG{};
        owner.reset();
    }
    ResetSharedSprites();
}

// Timed sprite panels, each with an idle animation of its own, open
// together: each panel's timer ticks in turn and the idle pass follows each
// tick. Every panel launches its idle animation once the chooser's due time
// of quiet has passed, and again after the next due time; also when the
// idle animation's record has Enabled set, so that it stays enabled
// between its runs.
TEST_F(SpriteTest, TimedSpritePanelsLaunchTheirIdleAnimationsAfterTheDueTime) {
    struct Case {
        const char* name;
        int panels;
        bool enabledInRecord;
    };
    const std::vector<Case> cases = {
        {"two panels", 2, false},
        {"an idle animation enabled in its record", 1, true},
        {"two panels, enabled in their records", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSharedSprites();
        FrameScope scope;
        std::vector<std::unique_ptr<QMCSpritePanel>> panels;
        std::vector<QMCSprite*> idlers;
        for (int p = 0; p < c.panels; ++p) {
            QMCSprite* idle = nullptr;
            std::unique_ptr<QMCSpritePanel> owner = IdlePanel(idle, c.enabledInRecord);
            ASSERT_NE(idle, nullptr);
            AddClipRect(*owner, QMCRect(10, 20, 20, 30), 50);
            ASSERT_EQ(owner->Create(), 1);
            ASSERT_EQ(owner->Prepare(), 1);
            ASSERT_NE(owner->GetTimerSlot(), -1);
            idlers.push_back(idle);
            panels.push_back(std::move(owner));
        }
        // Every 25 ms each panel's timer ticks; the quiet time is counted
        // from the opening at 1000.
        const std::uint32_t opened = plat::GetTickCount();
        std::vector<std::vector<std::uint32_t>> launches(panels.size());
        std::vector<bool> wasRunning(panels.size(), false);
        while (plat::GetTickCount() < opened + 3000) {
            plat::headless::AdvanceClock(25);
            for (std::size_t p = 0; p < panels.size(); ++p) {
                const auto slot = static_cast<plat::WPARAM>(panels[p]->GetTimerSlot());
                GetAppMessageRecord() = plat::MSG{};
                GetAppMessageRecord().message = plat::WM_TIMER;
                GetAppMessageRecord().wParam = slot;
                QMCWindowMessage tick;
                tick.message = plat::WM_TIMER;
                tick.wParam = static_cast<plat::WORD>(slot);
                scope.frame.OnTimer(tick);
                scope.frame.OnIdle(0);
            }
            for (std::size_t p = 0; p < panels.size(); ++p) {
                const bool running = idlers[p]->HasRunState(kSpriteRunning) != 0;
                if (running && !wasRunning[p]) launches[p].push_back(plat::GetTickCount() - opened);
                wasRunning[p] = running;
            }
        }
        for (std::size_t p = 0; p < panels.size(); ++p) {
            SCOPED_TRACE(p);
            // First due after 500 ms of quiet; it runs 100 ms, then the next
            // is due 2000 ms after its end.
            EXPECT_EQ(launches[p], (std::vector<std::uint32_t>{500, 2600}));
        }
        GetAppMessageRecord() = plat::MSG{};
        panels.clear();
    }
    ResetSharedSprites();
}

// Closing the panel lets a launched shared idle animation go without
// deleting it, but keeps one the panel read for itself (it starts by itself
// and the shared list never took it), so that it is deleted with the panel.
TEST_F(SpriteTest, DisablingLetsOnlyTheSharedIdleAnimationsLeaveTheObjectList) {
    ResetSharedSprites();
    SpriteDef own;
    own.id = 60;
    own.style = kStyleAutoPlay;
    own.options = kSpriteMouseInteractive | kSpriteFramed | kSpriteIdler;
    QMCSprite* mine = Make(own);
    ASSERT_NE(mine, nullptr);
    SpriteDef launched = own;
    launched.id = 61;
    launched.style = 0;
    QMCSprite* shared = Make(launched);
    ASSERT_NE(shared, nullptr);
    GetSharedSprites().Add(shared);
    EXPECT_EQ(IsSharedSprite(shared), 1);
    EXPECT_EQ(IsSharedSprite(mine), 0);
    sprites->DisableSprites();
    EXPECT_NE(sprites->GetObjectList().FindNode(mine), nullptr);
    EXPECT_EQ(sprites->GetObjectList().FindNode(shared), nullptr);
    sprites.reset();
    EXPECT_EQ(GetSharedSprites().FindSprite(61, nullptr), shared);
    ResetSharedSprites();
}

// Sorting the objects read with a panel moves its first picture under
// everything, to the front of the object list. The objects read before it
// are still met once each: a sprite once in the panel's list, a ClipRect
// once among the ClipRects. An idle animation stays the panel's, among its
// objects where scripts find it by id, and is lent to the shared sprites:
// three panels with idle animations of the same id keep each its own, each
// panel's ClipRects find its own, and they close in every order.
TEST_F(SpriteTest, SortingMeetsEveryObjectOnceAndLendsEachIdleAnimation) {
    SetStrings({"back"});
    auto addSprite = [&](QMCSpritePanel& owner, std::int32_t id, std::int32_t z, std::int32_t options) {
        SpriteDef d;
        d.id = id;
        d.zOrder = z;
        d.options = options;
        QMCSprite* sprite = ReadSprite(d, &owner);
        EXPECT_NE(sprite, nullptr);
        return sprite;
    };
    auto addObject = [&](QMCSpritePanel& owner, QMCDisplayObject* object, std::int16_t type, std::int32_t id,
                         std::int32_t z, const Rec& rest) {
        Common c;
        c.id = id;
        c.zOrder = z;
        const Bytes bytes = CommonRecord(c).Append(rest).Get();
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        EXPECT_EQ(object->ReadDefinition(archive, &owner, QMCObjectTypeId(type)), 1);
        owner.AddObject(object);
        return object;
    };
    const std::int32_t idler = kSpriteMouseInteractive | kSpriteFramed | kSpriteIdler;
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        ResetSharedSprites();
        std::vector<std::unique_ptr<QMCSpritePanel>> panels;
        std::vector<QMCSprite*> firstIdlers;
        for (int p = 0; p < 3; ++p) {
            auto owner = std::make_unique<QMCSpritePanel>();
            owner->SetRect(QMCRect(0, 0, 64, 48));
            owner->BindPage(window.get());
            // In list order: two idle animations, a sprite and a ClipRect,
            // then the picture, then one more sprite above it.
            QMCSprite* first = addSprite(*owner, 70, -6, idler);
            firstIdlers.push_back(first);
            QMCSprite* second = addSprite(*owner, 71 + p, -5, idler);
            QMCSprite* below = addSprite(*owner, 80, -4, kSpriteMouseInteractive);
            addObject(*owner, new QMCClipRect(), KwObj::ClipRect, 90, -3, Rec().I32(1).I32(0).I32(0).I32(0));
            QMCDisplayObject* back = addObject(*owner, CreateDisplayObjectById(QMCObjectTypeId(KwObj::Bitmap)),
                                               KwObj::Bitmap, 1, 0, Rec().I32(1));
            QMCSprite* above = addSprite(*owner, 81, 5, kSpriteMouseInteractive);
            owner->SortObjects();
            EXPECT_EQ(owner->GetObjectList().GetHead(), back);
            EXPECT_EQ(owner->GetObjectList().GetCount(), 6);
            EXPECT_EQ(owner->FindObjectById(70), first);
            const std::vector<QMCSprite*> listed = {first, second, below, above};
            ASSERT_EQ(owner->GetSprites().GetCount(), 4);
            QMCSprite* s = owner->GetSprites().GetHead();
            for (QMCSprite* expected : listed) {
                EXPECT_EQ(s, expected);
                s = owner->GetSprites().GetNext(s);
            }
            EXPECT_EQ(owner->GetClipRects().GetCount(), 1);
            panels.push_back(std::move(owner));
        }
        // Each panel's 70 is its own; the shared list owns none of them.
        QMCSpriteList& shared = GetSharedSprites();
        EXPECT_EQ(shared.GetSprites().GetCount(), 0);
        EXPECT_EQ(shared.GetLentSprites().GetCount(), 6);
        EXPECT_EQ(shared.FindSprite(70, nullptr), nullptr);
        for (std::size_t p = 0; p < 3; ++p) {
            bool found = false;
            for (QMCSprite* s = shared.GetLentSprites().GetHead(); s != nullptr; s = shared.GetLentSprites().GetNext(s)) {
                found = found || s == firstIdlers[p];
            }
            EXPECT_TRUE(found) << p;
            EXPECT_EQ(IsSharedSprite(firstIdlers[p]), 0);
        }
        std::int32_t open = 3;
        for (int p : order) {
            panels[static_cast<std::size_t>(p)].reset();
            EXPECT_EQ(shared.GetLentSprites().GetCount(), 2 * --open);
        }
        ResetSharedSprites();
    }
}

// A ClipRect launches its own panel's idle animation, not another page's of
// the same id; when it ends it stays among the panel's objects.
TEST_F(SpriteTest, AClipRectLaunchesItsOwnPanelsIdleAnimationWhichStaysWhenItEnds) {
    ResetSharedSprites();
    std::vector<std::unique_ptr<QMCSpritePanel>> panels;
    std::vector<QMCSprite*> idlers;
    std::vector<QMCClipRect*> clips;
    for (int p = 0; p < 2; ++p) {
        QMCSprite* idle = nullptr;
        std::unique_ptr<QMCSpritePanel> owner = IdlePanel(idle);
        ASSERT_NE(idle, nullptr);
        const auto left = static_cast<std::int16_t>(10 + (20 * p));
        QMCClipRect* clip = AddClipRect(*owner, QMCRect(left, 20, static_cast<std::int16_t>(left + 10), 30), 50);
        ASSERT_EQ(owner->Create(), 1);
        ASSERT_EQ(owner->Prepare(), 1);
        idlers.push_back(idle);
        clips.push_back(clip);
        panels.push_back(std::move(owner));
    }
    for (std::size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(clips[p]->GetMember(0), idlers[p]);
        EXPECT_EQ(idlers[p]->GetRect().left, 10 + (20 * static_cast<std::int32_t>(p)));
    }
    QMCSpritePanel& first = *panels[0];
    first.OnIdle(0);
    plat::headless::AdvanceClock(600);
    first.OnIdle(1);
    EXPECT_EQ(first.GetAnimState() & kAnimIdlePlaying, kAnimIdlePlaying);
    EXPECT_EQ(idlers[0]->HasRunState(kSpriteRunning), 1);
    EXPECT_EQ(idlers[1]->HasRunState(kSpriteRunning), 0);
    for (int i = 0; i < 10; ++i) {
        plat::headless::AdvanceClock(25);
        first.OnIdle(1);
    }
    EXPECT_EQ(first.GetAnimState() & kAnimIdlePlaying, 0);
    EXPECT_EQ(idlers[0]->HasRunState(kSpriteRunning), 0);
    EXPECT_EQ(first.FindObjectById(50), idlers[0]);
    EXPECT_NE(first.GetSprites().FindNode(idlers[0]), nullptr);
    panels.clear();
    EXPECT_EQ(GetSharedSprites().GetLentSprites().GetCount(), 0);
    ResetSharedSprites();
}

// A sprite whose frame file is missing fails the sprite panel's Create (and
// with it the page), and the panel deletes nothing while its own sprite
// list still holds it: the list and the object list keep the same sprites
// through a tick, disabling and the panel's end.
TEST_F(SpriteTest, ASpriteWhoseFramesDoNotLoadFailsThePanelAndNoListKeepsADeletedSprite) {
    ResetSharedSprites();
    for (const char* missing : {"gone", "ball"}) {
        SCOPED_TRACE(missing);
        auto owner = std::make_unique<QMCSpritePanel>();
        owner->SetRect(QMCRect(0, 0, 64, 48));
        owner->BindPage(window.get());
        std::int32_t id = 1;
        for (const char* file : {"ball", missing, "ball"}) {
            SpriteDef d;
            d.id = id;
            d.zOrder = id++;
            d.file = file;
            d.style = kStyleAutoPlay;
            ASSERT_NE(ReadSprite(d, owner.get()), nullptr);
        }
        owner->SortObjects();
        const bool fails = std::string(missing) == "gone";
        EXPECT_EQ(owner->Create(), fails ? 0 : 1);
        ASSERT_EQ(owner->GetSprites().GetCount(), 3);
        for (QMCSprite* s = owner->GetSprites().GetHead(); s != nullptr; s = owner->GetSprites().GetNext(s)) {
            EXPECT_NE(owner->GetObjectList().FindNode(s), nullptr);
        }
        plat::headless::AdvanceClock(100);
        owner->OnIdle(1);
        owner->DisableSprites();
        owner.reset();
    }
    ResetSharedSprites();
}

// ---- ClipRects -------------------------------------------------------------------------------

// Ids and points of a ClipRect are read whatever their counts; a member
// beyond the last point stands at the ClipRect's corner.
TEST_F(SpriteTest, ClipRectRecordsReadAnyNumberOfPoints) {
    auto read = [&](std::int32_t ids, std::int32_t points) {
        Rec r = CommonRecord(Common{});
        r.I32(2).I32(3).I32(ids);
        for (std::int32_t i = 0; i < ids; ++i) r.I32(100 + i);
        r.I32(points);
        for (std::int32_t i = 0; i < points; ++i) r.I16(i).I16(i);
        QMCClipRect clip;
        const Bytes& b = r.Get();
        QMCArchive archive(b.data(), static_cast<std::uint32_t>(b.size()));
        return clip.ReadDefinition(archive, sprites.get(), QMCObjectTypeId(KwObj::ClipRect));
    };
    EXPECT_EQ(read(2, 2), 1);
    EXPECT_EQ(read(2, 3), 1);
    EXPECT_EQ(read(3, 2), 1);
    EXPECT_EQ(read(3, 0), 1);
    EXPECT_EQ(read(-1, 0), 0);
    EXPECT_EQ(read(0, -1), 0);

    // Three idle sprites for a ClipRect with one point: the first stands at
    // its point, the others at the corner.
    ResetSharedSprites();
    for (std::int32_t id : {100, 101, 102}) {
        SpriteDef d;
        d.id = id;
        d.options = kSpriteMouseInteractive | kSpriteIdler;
        ASSERT_NE(SharedIdler(d), nullptr);
    }
    Common c;
    c.rect = QMCRect(20, 20, 40, 40);
    Rec r = CommonRecord(c);
    r.I32(1).I32(0).I32(3).I32(100).I32(101).I32(102).I32(1).I16(6).I16(4);
    auto* clip = new QMCClipRect();
    const Bytes& b = r.Get();
    QMCArchive archive(b.data(), static_cast<std::uint32_t>(b.size()));
    ASSERT_EQ(clip->ReadDefinition(archive, sprites.get(), QMCObjectTypeId(KwObj::ClipRect)), 1);
    sprites->AddObject(clip);
    sprites->GetClipRects().AddTail(clip);
    sprites->GetRedrawLink()->SetPanel(sprites.get());
    ASSERT_EQ(sprites->Prepare(), 1);
    EXPECT_EQ(clip->GetMemberCount(), 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        QMCSprite* member = clip->GetMember(i);
        ASSERT_NE(member, nullptr) << i;
        QMCString start;
        EXPECT_EQ(member->GetStringProperty(98, start), kPropOk);
        EXPECT_STREQ(start.GetData(), i == 0 ? "26, 24" : "20, 20") << i;
    }
    sprites.reset();
    ResetSharedSprites();
}

TEST_F(SpriteTest, TheChooserAlternatesAndNeverRepeats) {
    ResetSharedSprites();
    for (std::int32_t id : {60, 61, 62}) {
        auto* s = new QMCSprite();
        s->SetId(id);
        GetSharedSprites().Add(s);
    }
    auto pick = [&](std::vector<std::int32_t> members, int rounds) {
        QMCClipRectChooser chooser;
        QMCClipRect clip;
        clip.SetTypeAndPanel(QMCObjectTypeId(KwObj::ClipRect), sprites.get());
        clip.SetSeconds(5, 3);
        for (std::int32_t id : members) clip.AddMember(id, QMCPoint());
        chooser.AddTail(&clip);
        chooser.Reset();
        EXPECT_EQ(chooser.GetDueTime(), 500);
        std::vector<std::int32_t> seen;
        for (int i = 0; i < rounds; ++i) {
            seen.push_back(chooser.GetCurrent());
            const std::int32_t due = chooser.Pick();
            EXPECT_TRUE(due == 6000 || due == 7000 || due == 8000) << due;
        }
        return seen;
    };
    const std::vector<std::int32_t> two = pick({60, 61}, 6);
    for (std::size_t i = 1; i < two.size(); ++i) EXPECT_NE(two[i], two[i - 1]);
    for (std::int32_t c : pick({60}, 4)) EXPECT_EQ(c, 0);
    const std::vector<std::int32_t> three = pick({60, 61, 62}, 30);
    for (std::size_t i = 1; i < three.size(); ++i) EXPECT_NE(three[i], three[i - 1]);

    // An empty chooser has nothing due, ever.
    QMCClipRectChooser empty;
    empty.Reset();
    EXPECT_EQ(empty.GetDue(1000000), nullptr);
    QMCClipRect none;
    empty.AddTail(&none);
    empty.Reset();
    EXPECT_EQ(empty.GetDue(1000000), nullptr);
    ResetSharedSprites();
}

// ---- DeferUpdate -------------------------------------------------------------------------------

TEST_F(SpriteTest, DeferUpdateHoldsBackTheDisplayPanelsRepaint) {
    QMCDisplay display;
    display.SetRect(QMCRect(0, 0, 64, 48));
    display.BindPage(window.get());
    Common c;
    auto* owner = new QMCClipRect();
    owner->SetTypeAndPanel(QMCObjectTypeId(KwObj::ClipRect), &display);
    display.AddObject(owner);
    QMCDeferUpdateAction hold;
    hold.Setup(1, owner);
    EXPECT_EQ(hold.Execute(), 1);
    display.AddDirtyRect(QMCRect(1, 1, 5, 5));
    EXPECT_EQ(display.RepaintDirty(), 1);
    EXPECT_EQ(display.GetDirtyRects().size(), 1u);
    QMCDeferUpdateAction release;
    release.Setup(0, owner);
    EXPECT_EQ(release.Execute(), 1);
    EXPECT_EQ(display.GetDirtyRects().size(), 0u);
    // Without a display panel nothing happens.
    QMCDeferUpdateAction stray;
    stray.Setup(1, nullptr);
    EXPECT_EQ(stray.Execute(), 1);
}

// ---- the command action's redraw ---------------------------------------------------------

namespace {

// A panel of the given class made as the page data makes it: with the type
// of its keyword.
template <class Panel>
class Keyworded : public Panel {
public:
    explicit Keyworded(QMCPanelTypeId type) { this->m_TypeId = type; }
};

}  // namespace

TEST_F(SpriteTest, AfterACommandOnlyPanelsOfTheKeywordTypeSpritePanelAreRedrawn) {
    QMCPage page;
    window->ShowPage(&page);
    SetOpenPages({window.get()});
    Keyworded<QMCSpritePanel> spritePanel(g_Panel_SpritePanel);
    Keyworded<QMCDisplay> display(g_Panel_Display);
    for (QMCSpritePanel* p : {static_cast<QMCSpritePanel*>(&spritePanel), static_cast<QMCSpritePanel*>(&display)}) {
        p->SetRect(QMCRect(0, 0, 64, 48));
        p->BindPage(window.get());
        p->AddDirtyRect(QMCRect(1, 1, 5, 5));
        page.GetPanels().AddTail(p);
    }
    GetStageSprites().RedrawSpritePanels();
    EXPECT_TRUE(spritePanel.GetDirtyRects().empty());
    // A display is built on the sprite panel but is not of its type.
    EXPECT_EQ(display.GetDirtyRects().size(), 1u);
    page.GetPanels().SetOwnsObjects(0);
    page.GetPanels().RemoveAll();
    SetOpenPages({});
    window->ShowPage(nullptr);
}

// ---- the dither overlay --------------------------------------------------------------------

TEST_F(SpriteTest, ADimmedDisplayPanelIsCoveredWithTheDitherPatternEveryOtherPixel) {
    QMCDibSection pattern = LoadBitmapResourceByName("IDB_DITHER_PATTERN", 1);
    ASSERT_FALSE(pattern.IsNull());
    EXPECT_EQ(BitmapWidth(pattern), 8);
    EXPECT_EQ(BitmapHeight(pattern), 8);
    pattern.Delete();

    QMCDisplay display;
    display.SetRect(QMCRect(0, 0, 64, 48));
    display.BindPage(window.get());
    ClearScreen(50);
    const Bytes clear = Screen();
    // Not dimmed: nothing is drawn.
    EXPECT_EQ(display.DrawOverlay(nullptr, QMCRect(0, 0, 64, 48)), 1);
    EXPECT_EQ(Screen(), clear);

    // Dimmed: the pattern is tiled over the whole panel from its top-left;
    // its clear pixels let the panel show through.
    display.SetDimmed(1);
    EXPECT_EQ(display.DrawOverlay(nullptr, QMCRect(0, 0, 64, 48)), 1);
    const Bytes dimmed = Screen();
    int wrong = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t expected = (x + y) % 2 == 0 ? 10 : 50;
            wrong += dimmed[static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)] != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);

    // Without a canvas of its own the panel answers 0 and draws nothing.
    window->canvas = nullptr;
    EXPECT_EQ(display.DrawOverlay(nullptr, QMCRect(0, 0, 64, 48)), 0);
    window->canvas = screen.get();
}

}  // namespace pwtest
