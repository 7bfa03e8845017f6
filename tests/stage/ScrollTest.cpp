// Scrolling objects: the scroll model (range, clamping, partner linking,
// value and pixel conversions), the scroll pane's picture band and
// properties, the bitmap scroll bar (its layout, repeat parameters,
// pressing with the timed repeat and its growing step, dragging the thumb,
// its notices, ending a press when the bar is disabled or goes), the
// scrolly panel's moves and the locator's marker, drag and unlinking.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/QMCArchive.h"
#include "platform/headless.h"
#include "stage/QMCScrollBar.h"
#include "stage/QMCScrollClient.h"
#include "stage/QMCScrollyPanel.h"
#include "stage/QMCPage.h"
#include "tests/stage/StageSupport.h"
#include "tests/support/FakeServices.h"

using namespace pwtest;

namespace {

// A scroll client that counts its position notices.
class CountingClient : public QMCScrollClient {
public:
    QMCFlag OnPositionChanged() override {
        ++changes;
        return 1;
    }
    void SetTravel(std::int32_t travel) { m_Travel = travel; }
    int changes = 0;
};

// An object that records the notices it gets.
class NoticeTarget : public QMCDisplayObject {
public:
    QMCFlag OnObjectMessage(std::int32_t message, std::int32_t, std::int32_t, std::int32_t) override {
        notices.push_back(message);
        return 0;
    }
    std::vector<std::int32_t> notices;
};

TEST(ScrollModel, RangeAndPositionKeepTheirRules) {
    CountingClient c;
    c.SetRange(5, 5);
    EXPECT_EQ(c.GetRangeSpan(), 1);
    c.SetPosition(9);
    EXPECT_EQ(c.GetCurrentPosition(), 5);
    c.SetRange(10, 0);  // maximum below minimum: the minimum wins
    c.SetPosition(3);
    EXPECT_EQ(c.GetCurrentPosition(), 10);
    c.SetRange(0, 100);
    c.SetPosition(40);
    c.SetRange(0, 10);  // the position stays until the next move
    EXPECT_EQ(c.GetCurrentPosition(), 40);
    c.SetPosition(0);
    const int before = c.changes;
    c.LineUp();  // at the minimum: no move, still a notice
    EXPECT_EQ(c.GetCurrentPosition(), 0);
    EXPECT_EQ(c.changes, before + 1);
}

TEST(ScrollModel, ValueAndPixelConversionsRoundHalvesUp) {
    struct Case {
        std::int32_t range, travel, value, pixels;
    };
    for (const Case& k : {Case{100, 7, 50, 4}, Case{3, 1, 1, 0}, Case{3, 1, 2, 1}, Case{2, 3, -1, -1},
                          Case{200, 200, 50, 50}, Case{1, 0, 5, 0}}) {
        CountingClient c;
        c.SetRange(0, k.range);
        c.SetTravel(k.travel);
        EXPECT_EQ(c.ValueToPixels(k.value), k.pixels) << k.range << "/" << k.travel << " " << k.value;
    }
    CountingClient c;
    c.SetRange(0, 100);
    c.SetTravel(0);
    EXPECT_EQ(c.PixelsToValue(5), 0);  // no travel yet
    c.SetTravel(50);
    EXPECT_EQ(c.PixelsToValue(25), 50);
    c.SetRange(0, 0x7FFFFFFF);  // large products do not overflow
    c.SetTravel(0x7FFFFFFF);
    EXPECT_EQ(c.ValueToPixels(0x40000000), 0x40000000);
    c.SetRange(INT32_MAX, INT32_MIN);  // the widest span there is
    c.SetTravel(INT32_MIN);
    EXPECT_EQ(c.ValueToPixels(INT32_MIN), INT32_MIN);
    EXPECT_EQ(c.PixelsToValue(INT32_MIN), INT32_MIN);
}

class ScrollTest : public StageTest {
protected:
    // The scroll record: id, bounds, cursor, link, partner, min, max, start.
    static Rec ScrollRecord(std::int32_t id, const QMCRect& r, std::int16_t linked, std::int32_t partner,
                            std::int32_t minimum, std::int32_t maximum, std::int32_t start) {
        Rec rec;
        rec.I32(id).I16(r.left).I16(r.top).I16(r.right).I16(r.bottom).I32(0);
        rec.I16(linked).I32(partner).I32(minimum).I32(maximum).I32(start);
        return rec;
    }

    QMCScrollPane* AddPane(std::int32_t id, const QMCRect& r, std::int32_t maximum, std::uint32_t image) {
        Rec rec = ScrollRecord(id, r, 0, 0, 0, maximum, 0);
        rec.I32(image);
        return static_cast<QMCScrollPane*>(ReadInto(new QMCScrollPane(), rec, QMCObjectTypeId(KwObj::TechHelp)));
    }

    // A bar with bitmaps named by string indexes (0 none): up, down, thumb,
    // track, then the pressed looks.
    QMCBasicScrollBar* AddBar(std::int32_t id, const QMCRect& r, std::int32_t maximum,
                              const std::vector<std::uint32_t>& bitmaps, std::int16_t linked = 0,
                              std::int32_t partner = 0, std::vector<std::int32_t> repeat = {1, 1, 1, 1},
                              std::int32_t page = 5) {
        Rec rec = ScrollRecord(id, r, linked, partner, 0, maximum, 0);
        for (std::size_t i = 0; i < 8; ++i) rec.I32(i < bitmaps.size() ? bitmaps[i] : 0);
        for (std::int32_t p : repeat) rec.I32(p);
        rec.I16(1).I32(page);
        auto* bar =
            static_cast<QMCBasicScrollBar*>(ReadInto(new QMCScrollBar(), rec, QMCObjectTypeId(KwObj::ScrollBar)));
        if (bar != nullptr) {
            EXPECT_EQ(bar->Create(), 1);
        }
        return bar;
    }

    // Arrows 4 x 4, thumb 4 x 6, track 4 x 2.
    void WriteBarPictures() {
        SetStrings({"up", "down", "thumb", "track", "updn", "downdn", "thumbdn", "trackdn", "pane", "wide"});
        WritePicture("up", 4, 4, std::vector<std::uint8_t>(16, 1));
        WritePicture("down", 4, 4, std::vector<std::uint8_t>(16, 2));
        WritePicture("thumb", 4, 6, std::vector<std::uint8_t>(24, 3));
        WritePicture("track", 4, 2, {4, 4, 4, 4, 5, 5, 5, 5});
        WritePicture("updn", 4, 4, std::vector<std::uint8_t>(16, 11));
        WritePicture("downdn", 4, 4, std::vector<std::uint8_t>(16, 12));
        WritePicture("thumbdn", 4, 6, std::vector<std::uint8_t>(24, 13));
        WritePicture("trackdn", 4, 2, std::vector<std::uint8_t>(8, 14));
        WritePicture("wide", 8, 2, std::vector<std::uint8_t>(16, 6));
    }

    // Puts the mouse where the panel reads the content point.
    void MoveMouseTo(const QMCPoint& content) {
        plat::headless::InjectMouseMove(content.x, content.y);
        QMCPoint seen;
        panel->GetMousePoint(seen);
        plat::headless::InjectMouseMove(2 * content.x - seen.x, 2 * content.y - seen.y);
        panel->GetMousePoint(seen);
        ASSERT_EQ(seen, content);
    }

    int RunningTimers() const {
        int running = 0;
        for (const std::string& t : frame.timers) running += t.rfind("set:", 0) == 0 ? 1 : (t.rfind("kill:", 0) == 0 ? -1 : 0);
        return running;
    }

    void SetUp() override {
        StageTest::SetUp();
        SetOpenPages({window.get()});
    }

    pwtest::TimerFrame frame;
    pwtest::MainFrameScope frameScope{frame};
    const QMCWindowMessage tick{};
};

TEST_F(ScrollTest, TheRecordClampsTheStartAndOpeningLinksThePartner) {
    WriteBarPictures();
    QMCScrollPane* pane = AddPane(1, QMCRect(0, 0, 20, 10), 200, 0);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->TestStyleFlags(kStyleResetResources), 1);
    Rec rec = ScrollRecord(2, QMCRect(30, 0, 34, 40), 1, 1, 0, 50, 80);
    for (int i = 0; i < 8; ++i) rec.I32(0);
    rec.I32(1).I32(1).I32(1).I32(1).I16(1).I32(5);
    auto* bar = static_cast<QMCBasicScrollBar*>(ReadInto(new QMCScrollBar(), rec, QMCObjectTypeId(KwObj::ScrollBar)));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetCurrentPosition(), 50);  // 80 limited to the maximum
    ASSERT_EQ(bar->Create(), 1);

    pane->SetRange(0, 200);
    pane->SetPosition(30);
    EXPECT_EQ(bar->OnOpen(), 1);
    EXPECT_EQ(bar->GetPartner(), pane);
    EXPECT_EQ(pane->GetFollower(), bar);
    std::int32_t minimum = 0, maximum = 0;
    bar->GetRange(minimum, maximum);
    EXPECT_EQ(maximum, 200);
    EXPECT_EQ(bar->GetCurrentPosition(), 30);  // the partner's position
    // A partner id that names no scroll object leaves the bar alone.
    Rec lone = ScrollRecord(3, QMCRect(40, 0, 44, 40), 1, 99, 0, 9, 0);
    for (int i = 0; i < 8; ++i) lone.I32(0);
    lone.I32(1).I32(1).I32(1).I32(1).I16(1).I32(1);
    auto* alone = static_cast<QMCBasicScrollBar*>(ReadInto(new QMCScrollBar(), lone, QMCObjectTypeId(KwObj::ScrollBar)));
    ASSERT_NE(alone, nullptr);
    alone->OnOpen();
    EXPECT_EQ(alone->GetPartner(), nullptr);
    // Opened again after a move, it keeps its place.
    alone->SetPosition(7);
    alone->OnOpen();
    EXPECT_EQ(alone->GetCurrentPosition(), 7);
    // A record cut anywhere is refused.
    for (std::size_t n = 0; n + 1 < rec.Get().size(); n += 3) {
        const Bytes cut(rec.Get().begin(), rec.Get().begin() + static_cast<std::ptrdiff_t>(n));
        QMCArchive archive(cut.data(), static_cast<std::uint32_t>(cut.size()));
        QMCScrollBar probe;
        EXPECT_EQ(probe.ReadDefinition(archive, panel.get(), QMCObjectTypeId(KwObj::ScrollBar)), 0) << n;
    }
}

TEST_F(ScrollTest, ThePaneShowsTheBandOfItsPosition) {
    SetStrings({"tall", "short", "same"});
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < 300; ++y) rows.insert(rows.end(), 4, static_cast<std::uint8_t>(y % 200 + 1));
    WritePicture("tall", 4, 300, rows);
    WritePicture("short", 4, 50, std::vector<std::uint8_t>(200, 9));
    WritePicture("same", 4, 100, std::vector<std::uint8_t>(400, 9));
    struct Case {
        std::uint32_t image;
        std::int32_t maximum, travel, range, page;
    };
    // 300 rows in a 100-row view with range 0..200: travel 200, a page of
    // 100; as tall as the view or shorter: travel and range 1.
    for (const Case& c : {Case{1, 200, 200, 200, 100}, Case{3, 200, 1, 1, 100}, Case{2, 200, 1, 1, 100},
                          Case{3, 0, 1, 1, 100}}) {
        QMCScrollPane* pane = AddPane(1, QMCRect(0, 0, 4, 100), c.maximum, c.image);
        ASSERT_NE(pane, nullptr);
        ASSERT_EQ(pane->Create(), 1);
        EXPECT_EQ(pane->GetTravel(), c.travel) << c.image;
        EXPECT_EQ(pane->GetRangeSpan(), c.range) << c.image;
        EXPECT_EQ(pane->GetScrollPageSize(), c.page) << c.image;
        panel->GetObjectList().Remove(pane);
    }
    QMCScrollPane* pane = AddPane(1, QMCRect(0, 0, 4, 40), 200, 1);
    ASSERT_EQ(pane->Create(), 1);  // travel 260, range 200
    panel->redraws.clear();
    pane->SetPosition(50);
    ASSERT_EQ(panel->redraws.size(), 1u);
    EXPECT_EQ(panel->redraws[0], QMCRect(0, 0, 4, 40));
    const QMCRect clip(0, 0, 4, 40);
    ASSERT_EQ(pane->Draw(screen.get(), &clip), 1);
    const Bytes shown = Screen();
    const std::int32_t first = pane->ValueToPixels(50);  // 65
    EXPECT_EQ(first, 65);
    EXPECT_EQ(shown[0], first + 1);
    EXPECT_EQ(shown[39 * 64], first + 40);
    // A picture that does not load draws nothing.
    QMCScrollPane* missing = AddPane(2, QMCRect(10, 0, 14, 40), 10, 0);
    EXPECT_EQ(missing->Create(), 0);
    EXPECT_EQ(missing->Draw(screen.get(), &clip), 0);
}

TEST_F(ScrollTest, ThePanesPropertiesReadAndSetTheModel) {
    QMCScrollPane* pane = AddPane(1, QMCRect(0, 0, 4, 40), 200, 0);
    pane->SetPosition(150);
    std::int32_t value = 0;
    EXPECT_EQ(pane->GetNumberProperty(kPropScrollPosition, value), 0);
    EXPECT_EQ(value, 150);
    EXPECT_EQ(pane->SetNumberProperty(kPropScrollMaximum, 10), 0);
    std::int32_t minimum = -1, maximum = -1;
    pane->GetRange(minimum, maximum);
    EXPECT_EQ(maximum, 10);
    EXPECT_EQ(pane->GetCurrentPosition(), 150);  // until the next move
    EXPECT_EQ(pane->SetNumberProperty(kPropScrollPosition, 99), 0);
    EXPECT_EQ(pane->GetCurrentPosition(), 10);
    EXPECT_EQ(pane->SetNumberProperty(kPropScrollMinimum, 4), 0);
    EXPECT_EQ(pane->GetNumberProperty(kPropScrollMinimum, value), 0);
    EXPECT_EQ(value, 4);
    std::int32_t name = 0;
    EXPECT_EQ(pane->GetPropertyInfo(kPropScrollPosition, name), kPropTypeNumber);
    EXPECT_EQ(name, kPropScrollPositionName);
    EXPECT_EQ(pane->GetNumberProperty(kPropLeft, value), 0);                 // the base's
}

TEST_F(ScrollTest, LayoutTakesTheWidthAndHeightsOfTheBitmaps) {
    WriteBarPictures();
    QMCBasicScrollBar* bar = AddBar(1, QMCRect(10, 0, 30, 40), 100, {1, 2, 3, 4});
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetRect(), QMCRect(10, 0, 14, 40));  // 4 wide like its bitmaps
    EXPECT_EQ(bar->GetPart(QMCBasicScrollBar::kPartUpArrow), QMCRect(10, 0, 14, 4));
    EXPECT_EQ(bar->GetPart(QMCBasicScrollBar::kPartDownArrow), QMCRect(10, 36, 14, 40));
    EXPECT_EQ(bar->GetPart(QMCBasicScrollBar::kPartTrack), QMCRect(10, 4, 14, 36));
    EXPECT_EQ(bar->GetPart(QMCBasicScrollBar::kPartThumb), QMCRect(10, 4, 14, 10));
    EXPECT_EQ(bar->GetTravel(), 33 - 6);
    // Without bitmaps: empty arrows and a square thumb.
    QMCBasicScrollBar* bare = AddBar(2, QMCRect(20, 0, 26, 40), 100, {});
    EXPECT_EQ(bare->GetPart(QMCBasicScrollBar::kPartUpArrow).IsEmpty(), 1);
    EXPECT_EQ(bare->GetPart(QMCBasicScrollBar::kPartThumb), QMCRect(20, 0, 26, 6));
    EXPECT_EQ(bare->GetRect().Width(), 6);
    // The lower track is no wider than the pressed down arrow's bitmap
    // (bitmap 5), whatever the width of the track's own bitmap; without that
    // bitmap it keeps the bar's width.
    const struct {
        std::vector<std::uint32_t> bitmaps;  // 10 is 8 wide, 4 and 6 are 4 wide
        std::int32_t lower;
    } lowers[] = {
        {{10, 10, 10, 4, 0, 10}, 8},
        {{10, 10, 10, 10, 0, 6}, 4},
        {{10, 10, 10, 4, 0, 6}, 4},
        {{10, 10, 10, 10}, 8},
    };
    std::int32_t id = 3;
    for (const auto& c : lowers) {
        SCOPED_TRACE(id);
        QMCBasicScrollBar* odd = AddBar(id++, QMCRect(40, 0, 48, 40), 100, c.bitmaps);
        ASSERT_NE(odd, nullptr);
        EXPECT_EQ(odd->GetRect().Width(), 8);
        EXPECT_EQ(odd->GetPart(QMCBasicScrollBar::kPartTrack).Width(), 8);
        EXPECT_EQ(odd->GetPart(QMCBasicScrollBar::kPartLowerTrack).Width(), c.lower);
    }
}

TEST_F(ScrollTest, MissingBitmapsShrinkTheirPartsAndBitmapsCanBeReplaced) {
    WriteBarPictures();
    SetStrings({"up", "down", "thumb", "track", "updn", "downdn", "thumbdn", "trackdn", "pane", "wide",
                "@NO SUCH PICTURE", "nothing"});
    QMCBasicScrollBar* bar = AddBar(1, QMCRect(0, 0, 20, 60), 100, {1, 12, 3, 4, 11});
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->GetBitmap(QMCBasicScrollBar::kBitmapUp).IsNull());
    EXPECT_TRUE(bar->GetBitmap(QMCBasicScrollBar::kBitmapDown).IsNull());       // no such file
    EXPECT_TRUE(bar->GetBitmap(QMCBasicScrollBar::kBitmapUpPressed).IsNull());  // no such resource
    EXPECT_EQ(bar->GetPart(QMCBasicScrollBar::kPartDownArrow).IsEmpty(), 1);
    // Bitmap 0 cannot be replaced alone; the others lay the bar out again.
    const QMCDibSection wide = bar->GetBitmap(QMCBasicScrollBar::kBitmapUp);
    bar->SetBitmap(0, QMCDibSection());
    EXPECT_TRUE(bar->GetBitmap(QMCBasicScrollBar::kBitmapUp) == wide);
    const std::int32_t thumbHeight = bar->GetPart(QMCBasicScrollBar::kPartThumb).Height();
    bar->SetBitmap(QMCBasicScrollBar::kBitmapThumb, QMCDibSection());
    EXPECT_NE(bar->GetPart(QMCBasicScrollBar::kPartThumb).Height(), thumbHeight);  // square now
    EXPECT_EQ(bar->GetPart(QMCBasicScrollBar::kPartThumb).Height(), bar->GetPart(QMCBasicScrollBar::kPartTrack).Width());
}

TEST_F(ScrollTest, RepeatParametersAndPageSizeAreChecked) {
    QMCBasicScrollBar* bar = AddBar(1, QMCRect(0, 0, 4, 40), 100, {});
    struct Case {
        std::int32_t p1, p2, p3, p4;
        QMCFlag ok;
    };
    for (const Case& c : {Case{1, 1, 1, 4681, 0}, Case{2, 1, 1, 4680, 1}, Case{1, 2, 1, 1, 0}, Case{1, 0, 1, 1, 0},
                          Case{1, 1, 0, 1, 0}, Case{1, 1, 3, 2, 0}, Case{5, 5, 5, 5, 1}}) {
        EXPECT_EQ(bar->SetRepeatParameters(c.p1, c.p2, c.p3, c.p4), c.ok) << c.p1 << c.p2 << c.p3 << c.p4;
    }
    EXPECT_EQ(bar->SetPageSize(0), 0);
    EXPECT_EQ(bar->SetPageSize(1000), 1);
    EXPECT_EQ(bar->GetPageSize(), 100);
    // Bad parameters in the record make Create fail.
    Rec rec = ScrollRecord(2, QMCRect(0, 0, 4, 40), 0, 0, 0, 100, 0);
    for (int i = 0; i < 8; ++i) rec.I32(0);
    rec.I32(1).I32(1).I32(1).I32(5000).I16(1).I32(1);
    QMCDisplayObject* bad = ReadInto(new QMCScrollBar(), rec, QMCObjectTypeId(KwObj::ScrollBar));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->Create(), 0);
}

TEST_F(ScrollTest, HoldingAnArrowStepsAtOnceThenFromTheThirdTick) {
    WriteBarPictures();
    QMCBasicScrollBar* bar = AddBar(1, QMCRect(0, 0, 4, 40), 100, {1, 2, 3, 4, 5});
    CountingClient partner;
    partner.SetRange(0, 1000);
    bar->LinkPartner(&partner);
    bar->SetRange(0, 100);
    bar->SetPosition(50);
    partner.SetPosition(500);
    MoveMouseTo(QMCPoint(2, 2));
    ASSERT_EQ(bar->OnMouseDown(QMCPoint(2, 2)), 1);
    EXPECT_EQ(bar->GetPressedPart(), QMCBasicScrollBar::kPartUpArrow);
    EXPECT_EQ(bar->GetCurrentPosition(), 49);
    EXPECT_EQ(partner.GetCurrentPosition(), 499);  // its own line step
    EXPECT_EQ(bar->IsRepeating(), 1);
    EXPECT_EQ(panel->GetCaptureObject(), bar);
    EXPECT_TRUE(bar->GetPartBitmap(QMCBasicScrollBar::kPartUpArrow) == bar->GetBitmap(QMCBasicScrollBar::kBitmapUpPressed));
    std::vector<std::int32_t> positions;
    for (int i = 0; i < 5; ++i) {
        bar->HandleMessage(tick);
        positions.push_back(bar->GetCurrentPosition());
    }
    EXPECT_EQ(positions, (std::vector<std::int32_t>{49, 49, 48, 47, 46}));
    EXPECT_EQ(partner.GetCurrentPosition(), 46);  // follows the bar
    // Off the arrow the repeat ends for good.
    MoveMouseTo(QMCPoint(2, 20));
    bar->HandleMessage(tick);
    EXPECT_EQ(bar->IsRepeating(), 0);
    EXPECT_EQ(RunningTimers(), 0);
    MoveMouseTo(QMCPoint(2, 2));
    bar->HandleMessage(tick);
    EXPECT_EQ(bar->GetCurrentPosition(), 46);
    EXPECT_TRUE(bar->GetPartBitmap(QMCBasicScrollBar::kPartUpArrow) == bar->GetBitmap(QMCBasicScrollBar::kBitmapUp));
}

TEST_F(ScrollTest, TheStepGrowsEveryTenthRepeatWithItsSign) {
    for (const bool down : {true, false}) {
        QMCBasicScrollBar* bar = AddBar(down ? 1 : 2, QMCRect(0, 0, 4, 40), 4000, {}, 0, 0, {1, 1, 1, 2});
        bar->SetPosition(down ? 0 : 4000);
        // No bitmaps: the arrows are empty, the thumb a 4-pixel square; a
        // press below the thumb pages, so press the track and set the step.
        const QMCPoint at = down ? QMCPoint(2, 39) : QMCPoint(2, 1);
        bar->SetPosition(down ? 0 : 4000);
        MoveMouseTo(at);
        bar->OnMouseDown(at);
        EXPECT_EQ(bar->GetStep(), down ? 5 : -5);
        std::vector<std::int32_t> steps;
        for (int i = 0; i < 2 + 60; ++i) {
            bar->HandleMessage(tick);
            if (i >= 2 && (i - 2) % 10 == 9) steps.push_back(bar->GetStep());
        }
        const std::vector<std::int32_t> grown = {9, 16, 28, 49, 86, 150};
        std::vector<std::int32_t> expected = grown;
        if (!down) std::transform(grown.begin(), grown.end(), expected.begin(), [](std::int32_t s) { return -s; });
        EXPECT_EQ(steps, expected);
        bar->OnClick(at, 0);
        panel->GetObjectList().Remove(bar);
    }
}

TEST_F(ScrollTest, DraggingTheThumbFollowsTheMouseAndTellsTheTarget) {
    WriteBarPictures();
    QMCBasicScrollBar* bar = AddBar(1, QMCRect(0, 0, 4, 40), 27, {1, 2, 3, 4, 0, 0, 7});  // travel 27
    NoticeTarget target;
    bar->SetNotifyTarget(&target);
    CountingClient partner;
    partner.SetRange(0, 27);
    bar->LinkPartner(&partner);
    bar->SetRange(0, 27);
    bar->SetPosition(0);
    target.notices.clear();
    ASSERT_EQ(bar->OnMouseDown(QMCPoint(2, 6)), 1);  // on the thumb
    EXPECT_EQ(bar->IsDragging(), 1);
    EXPECT_TRUE(bar->GetPartBitmap(QMCBasicScrollBar::kPartThumb) == bar->GetBitmap(QMCBasicScrollBar::kBitmapThumbDragged));
    struct Case {
        std::int16_t y;
        std::int32_t position;
    };
    // Track top 4, thumb 6 high: position = (y - 4 - 3) clamped to 0..27.
    for (const Case& c : {Case{17, 10}, Case{4, 0}, Case{-20, 0}, Case{39, 27}, Case{100, 27}}) {
        EXPECT_EQ(bar->OnMouseMove(QMCPoint(2, c.y)), 1);
        EXPECT_EQ(bar->GetCurrentPosition(), c.position) << c.y;
        EXPECT_EQ(bar->GetPart(QMCBasicScrollBar::kPartThumb).top, 4 + c.position) << c.y;
    }
    EXPECT_EQ(partner.GetCurrentPosition(), 27);
    EXPECT_EQ(target.notices, std::vector<std::int32_t>(5, kGroupScrollPosition));
    bar->OnClick(QMCPoint(2, 100), 0);
    EXPECT_EQ(bar->IsDragging(), 0);
    EXPECT_EQ(target.notices.size(), 6u);  // once more as the drag ends
    EXPECT_EQ(panel->GetCaptureObject(), nullptr);
    bar->SetNotifyTarget(nullptr);
}

TEST_F(ScrollTest, TheThumbIsPlacedFromTheRangesMinimumAndStaysOnItsTrack) {
    WriteBarPictures();
    QMCBasicScrollBar* bar = AddBar(1, QMCRect(0, 0, 4, 40), 27, {1, 2, 3, 4});  // track top 4, travel 27
    ASSERT_NE(bar, nullptr);
    struct Case {
        std::int32_t minimum, maximum, position, offset;
    };
    const Case cases[] = {
        {0, 27, 10, 10},
        {1000000, 1000027, 1000010, 10},       // a range that does not start at 0
        {-27, 0, -17, 10},
        {20000000, 20000001, 20000001, 27},    // a large position over a small range
        {INT32_MIN, INT32_MAX, INT32_MAX, 27},
        {INT32_MIN, INT32_MAX, INT32_MIN, 0},
        {10, 0, 3, 0},                         // maximum below minimum: the minimum
    };
    for (const Case& c : cases) {
        bar->SetRange(c.minimum, c.maximum);
        bar->SetPosition(c.position);
        const QMCRect& thumb = bar->GetPart(QMCBasicScrollBar::kPartThumb);
        EXPECT_EQ(thumb.top, 4 + c.offset) << c.minimum << ".." << c.maximum << " at " << c.position;
        EXPECT_EQ(thumb.Height(), 6);
        EXPECT_EQ(bar->GetPart(QMCBasicScrollBar::kPartUpperTrack).bottom, thumb.top);
        EXPECT_EQ(bar->GetPart(QMCBasicScrollBar::kPartLowerTrack).top, thumb.bottom);
    }
    // Dragging maps the thumb back from the minimum.
    bar->SetRange(1000000, 1000027);
    bar->SetPosition(1000000);
    ASSERT_EQ(bar->OnMouseDown(QMCPoint(2, 6)), 1);
    EXPECT_EQ(bar->OnMouseMove(QMCPoint(2, 17)), 1);
    EXPECT_EQ(bar->GetCurrentPosition(), 1000010);
    EXPECT_EQ(bar->GetPart(QMCBasicScrollBar::kPartThumb).top, 14);
    bar->OnClick(QMCPoint(2, 17), 0);
}

TEST_F(ScrollTest, ADisabledBarEndsItsPressAndIgnoresTheMouse) {
    QMCBasicScrollBar* bar = AddBar(1, QMCRect(0, 0, 4, 40), 100, {});
    NoticeTarget target;
    bar->SetNotifyTarget(&target);
    MoveMouseTo(QMCPoint(2, 39));
    bar->OnMouseDown(QMCPoint(2, 39));
    ASSERT_EQ(bar->IsRepeating(), 1);
    ASSERT_EQ(panel->GetCaptureObject(), bar);
    bar->Disable();
    EXPECT_EQ(bar->IsRepeating(), 0);
    EXPECT_EQ(RunningTimers(), 0);
    EXPECT_EQ(panel->GetCaptureObject(), nullptr);
    const QMCRect thumb = bar->GetPart(QMCBasicScrollBar::kPartThumb);
    const std::int32_t position = bar->GetCurrentPosition();
    EXPECT_EQ(bar->OnMouseDown(QMCPoint(2, 39)), 1);
    EXPECT_EQ(bar->GetCurrentPosition(), position);
    target.notices.clear();
    bar->SetPosition(90);  // moves, tells, keeps the thumb
    EXPECT_EQ(bar->GetCurrentPosition(), 90);
    EXPECT_EQ(bar->GetPart(QMCBasicScrollBar::kPartThumb), thumb);
    EXPECT_EQ(target.notices, std::vector<std::int32_t>{kGroupScrollPosition});
    cursors.clear();
    bar->OnMouseMove(QMCPoint(2, 20));
    EXPECT_EQ(cursors, std::vector<std::string>{"Arrow"});
    // SetScrollParameters disables below a maximum of 1 and never enables.
    bar->Enable();
    bar->SetScrollParameters(0, 0, 3);
    EXPECT_EQ(bar->IsEnabled(), 0);
    bar->SetScrollParameters(0, 50, 3);
    EXPECT_EQ(bar->IsEnabled(), 0);
    bar->SetNotifyTarget(nullptr);
}

// The bar and its list's group each tell the other when they go, in
// either order of the panel's teardown (ASan watches the pointers).
TEST_F(ScrollTest, TheBarAndItsGroupForgetEachOtherInEitherOrder) {
    for (const bool barFirst : {true, false}) {
        QMCBasicScrollBar* bar = AddBar(1, QMCRect(0, 0, 4, 40), 100, {});
        Common c;
        c.id = 50;
        c.rect = QMCRect(0, 0, 64, 48);
        c.zOrder = barFirst ? 5 : -5;
        Rec r = CommonRecord(c);
        r.I16(0).I16(0).I16(1).I32(1).I32(0).I16(0);  // only the scroll bar
        auto* group = static_cast<QMCGroupCollage*>(ReadInto(new QMCGroupCollage(), r, QMCObjectTypeId(KwObj::GroupCollage)));
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->Create(), 1);
        EXPECT_EQ(group->GetScrollBar(), bar);
        EXPECT_EQ(bar->GetNotifyTarget(), group);
        MoveMouseTo(QMCPoint(2, 39));
        bar->OnMouseDown(QMCPoint(2, 39));  // a repeat running as the panel goes
        panel->GetObjectList().RemoveAll();
        EXPECT_EQ(RunningTimers(), 0) << barFirst;
        frame.timers.clear();
    }
}

TEST_F(ScrollTest, DrawingPaintsEachPartFromItsBitmap) {
    WriteBarPictures();
    QMCBasicScrollBar* bar = AddBar(1, QMCRect(0, 0, 4, 40), 27, {1, 2, 3, 4});
    bar->SetPosition(10);
    ClearScreen(0);
    const QMCRect clip(0, 0, 64, 48);
    ASSERT_EQ(bar->Draw(screen.get(), &clip), 1);
    const Bytes s = Screen();
    auto at = [&s](int x, int y) { return s[static_cast<std::size_t>(y) * 64 + x]; };
    EXPECT_EQ(at(1, 1), 1);    // up arrow
    EXPECT_EQ(at(1, 4), 4);    // upper track, tiled from its top
    EXPECT_EQ(at(1, 5), 5);
    EXPECT_EQ(at(1, 6), 4);
    EXPECT_EQ(at(1, 14), 3);   // thumb at 4 + 10
    EXPECT_EQ(at(1, 20), 4);   // lower track starts its pattern at its top
    EXPECT_EQ(at(1, 21), 5);
    EXPECT_EQ(at(1, 38), 2);   // down arrow
    EXPECT_EQ(at(5, 20), 0);   // nothing beside the bar
    EXPECT_EQ(bar->GetDirty().IsEmpty(), 1);
}

// ---- scrolly panel and locator ------------------------------------------------------------------

// A scrolly panel with an id and a content of a given size that counts its
// redraws.
class TestScrolly : public QMCScrollyPanel {
public:
    TestScrolly(std::int32_t id, const QMCRect& rect, std::int32_t width, std::int32_t height) {
        m_Id = id;
        SetRect(rect);
        m_Extent = QMCPoint(width, height);
    }
    QMCFlag Draw(QMCCanvas*, const QMCRect*, QMCFlag) override {
        ++draws;
        return 1;
    }
    int draws = 0;
};

TEST(ScrollyPanel, ScrollsClampAtTheFarEdgesAndIgnoreContentThatFits) {
    TestScrolly p(1, QMCRect(0, 0, 100, 100), 400, 300);
    p.Create();
    ASSERT_EQ(p.Fits(), 0);
    EXPECT_EQ(p.IsScrollable(), 1);
    struct Case {
        const char* what;
        QMCPoint from;
        void (QMCScrollyPanel::*move)(std::int32_t, std::int32_t);
        std::int32_t mode, amount;
        QMCPoint to;
    };
    const Case cases[] = {
        {"page right near the end", {250, 0}, &QMCScrollyPanel::ScrollRight, 2, 0, {300, 0}},
        {"page right", {50, 0}, &QMCScrollyPanel::ScrollRight, 2, 0, {150, 0}},
        {"pixel right at the end", {300, 0}, &QMCScrollyPanel::ScrollRight, 1, 0, {300, 0}},
        {"page left from 10", {10, 0}, &QMCScrollyPanel::ScrollLeft, 2, 0, {0, 0}},
        {"pixel left at 0", {0, 5}, &QMCScrollyPanel::ScrollLeft, 1, 0, {0, 5}},
        {"amount down past the end", {0, 180}, &QMCScrollyPanel::ScrollDown, 3, 50, {0, 200}},
        {"amount down", {0, 20}, &QMCScrollyPanel::ScrollDown, 3, 50, {0, 70}},
        {"pixel down", {0, 20}, &QMCScrollyPanel::ScrollDown, 1, 0, {0, 21}},
        {"amount up below 0", {0, 20}, &QMCScrollyPanel::ScrollUp, 3, 50, {0, 0}},
    };
    for (const Case& c : cases) {
        p.SetScrollPosition(c.from);
        (p.*c.move)(c.mode, c.amount);
        EXPECT_EQ(p.GetScrollPosition(), c.to) << c.what;
    }
    p.draws = 0;
    p.ScrollTo(350, 250, 0);
    EXPECT_EQ(p.GetScrollPosition(), QMCPoint(300, 200));
    EXPECT_EQ(p.draws, 0);
    p.ScrollTo(-5, 10, 1);  // only the far edges are clamped
    EXPECT_EQ(p.GetScrollPosition(), QMCPoint(-5, 10));
    EXPECT_EQ(p.draws, 1);

    TestScrolly small(2, QMCRect(0, 0, 100, 100), 100, 80);
    small.Create();
    EXPECT_EQ(small.Fits(), 1);
    EXPECT_EQ(small.IsScrollable(), 0);
    small.ScrollRight(2, 0);
    small.ScrollTo(10, 10, 1);
    EXPECT_EQ(small.GetScrollPosition(), QMCPoint(0, 0));
    EXPECT_EQ(small.draws, 0);
}

class LocatorTest : public ScrollTest {
protected:
    void SetUp() override {
        ScrollTest::SetUp();
        page.GetPanels().SetOwnsObjects(0);
        window->ShowPage(&page);
        SetStrings({"mini", "dot"});
        WritePicture("mini", 100, 50, std::vector<std::uint8_t>(5000, 7));
        WritePicture("dot", 1, 20, std::vector<std::uint8_t>(20, 7));
    }
    void TearDown() override {
        page.GetPanels().RemoveAll();
        window->ShowPage(nullptr);
        ScrollTest::TearDown();
    }

    QMCLocator* AddLocator(std::int32_t tracked, std::uint32_t image = 1, std::uint32_t style = 0) {
        Common c;
        c.id = 9;
        c.style = style;
        c.rect = QMCRect(0, 0, 10, 10);
        Rec r = CommonRecord(c);
        r.I32(image).I32(tracked);
        auto* locator = static_cast<QMCLocator*>(ReadInto(new QMCLocator(), r, QMCObjectTypeId(KwObj::Locator)));
        if (locator != nullptr) {
            EXPECT_EQ(locator->Create(), 1);
        }
        return locator;
    }

    QMCPage page;
};

TEST_F(LocatorTest, TheMarkerShowsTheViewAndFollowsThePanel) {
    TestScrolly scrolly(4, QMCRect(0, 0, 640, 480), 1280, 960);
    scrolly.Create();
    page.GetPanels().AddTail(&scrolly);
    QMCLocator* locator = AddLocator(4);
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(locator->GetRect(), QMCRect(0, 0, 100, 50));  // the picture's size
    EXPECT_EQ(locator->GetTrackedPanel(), &scrolly);
    EXPECT_EQ(scrolly.GetLocator(), locator);
    EXPECT_EQ(locator->Fits(), 0);
    // 640 x 99 / 1280 = 49 wide, 480 x 50 / 960 - 1 = 24 high.
    EXPECT_EQ(locator->GetMarker(), QMCRect(0, 0, 49, 24));
    panel->redraws.clear();
    scrolly.ScrollTo(640, 480, 1);
    EXPECT_EQ(locator->GetMarker(), QMCRect(49, 25, 98, 49));
    EXPECT_EQ(panel->redraws.size(), 1u);

    // Dragging the marker past the right edge stops it there; the panel
    // follows, clamped, and the marker with it.
    scrolly.ScrollTo(0, 0, 1);
    ASSERT_EQ(locator->OnMouseDown(QMCPoint(10, 10)), 1);
    EXPECT_EQ(locator->IsDragging(), 1);
    EXPECT_EQ(panel->GetCaptureObject(), locator);
    locator->OnMouseMove(QMCPoint(30, 10));
    EXPECT_EQ(locator->GetMarker().left, 20);
    EXPECT_EQ(scrolly.GetScrollPosition().x, 1280 * 20 / 99);
    locator->OnMouseMove(QMCPoint(500, 400));
    EXPECT_EQ(scrolly.GetScrollPosition(), QMCPoint(640, 480));
    EXPECT_EQ(locator->GetMarker(), QMCRect(49, 25, 98, 49));
    locator->OnClick(QMCPoint(500, 400), 0);
    EXPECT_EQ(locator->IsDragging(), 0);
    EXPECT_EQ(panel->GetCaptureObject(), nullptr);

    // The panel going first leaves the locator without it; the locator
    // going first detaches itself from the panel.
    page.GetPanels().RemoveAll();
    {
        TestScrolly gone(4, QMCRect(0, 0, 640, 480), 1280, 960);
        gone.SetLocator(locator, 0);
    }
    EXPECT_EQ(locator->GetTrackedPanel(), &scrolly);  // it never tracked that one
    scrolly.OnClosing();
    EXPECT_EQ(locator->GetTrackedPanel(), nullptr);
    EXPECT_EQ(scrolly.GetLocator(), nullptr);
    locator->OnMouseDown(QMCPoint(10, 10));
    locator->OnMouseMove(QMCPoint(40, 20));  // nothing to scroll, nothing dangling
    locator->OnClick(QMCPoint(40, 20), 0);
    page.GetPanels().AddTail(&scrolly);
    ASSERT_EQ(locator->Create(), 1);
    EXPECT_EQ(scrolly.GetLocator(), locator);
    panel->GetObjectList().Remove(locator);
    EXPECT_EQ(scrolly.GetLocator(), nullptr);
}

TEST_F(LocatorTest, NoRefreshScrollsOnceOnRelease) {
    TestScrolly scrolly(4, QMCRect(0, 0, 640, 480), 1280, 960);
    scrolly.Create();
    page.GetPanels().AddTail(&scrolly);
    QMCLocator* locator = AddLocator(4, 1, kStyleNoRefresh);
    locator->OnMouseDown(QMCPoint(5, 5));
    locator->OnMouseMove(QMCPoint(15, 15));
    locator->OnMouseMove(QMCPoint(25, 20));
    EXPECT_EQ(scrolly.GetScrollPosition(), QMCPoint(0, 0));
    locator->OnClick(QMCPoint(25, 20), 0);
    EXPECT_EQ(scrolly.GetScrollPosition(), QMCPoint(1280 * 20 / 99, 960 * 15 / 50));
}

// The locator keeps the mouse through a drag: a release through its panel
// away from the little picture still ends the drag, and with NoRefresh
// scrolls the panel to where the marker was left.
TEST_F(LocatorTest, AReleaseAwayFromThePictureEndsTheDrag) {
    TestScrolly scrolly(4, QMCRect(0, 0, 640, 480), 1280, 960);
    scrolly.Create();
    page.GetPanels().AddTail(&scrolly);
    QMCLocator* locator = AddLocator(4, 1, kStyleNoRefresh);
    ASSERT_NE(locator, nullptr);
    QMCPoint press(5, 5);
    ASSERT_EQ(panel->OnMouseDown(press), 1);
    ASSERT_EQ(locator->IsDragging(), 1);
    QMCPoint away(200, 100);
    panel->OnMouseMove(away);
    EXPECT_EQ(locator->GetMarker(), QMCRect(51, 26, 100, 50));
    EXPECT_EQ(scrolly.GetScrollPosition(), QMCPoint(0, 0));
    panel->OnClick(away);
    EXPECT_EQ(locator->IsDragging(), 0);
    EXPECT_EQ(panel->GetCaptureObject(), nullptr);
    EXPECT_EQ(scrolly.GetScrollPosition(), QMCPoint(640, 480));
}

TEST_F(LocatorTest, ContentThatFitsOrNoPanelLeavesTheMarkerOnTheWholePicture) {
    TestScrolly fits(4, QMCRect(0, 0, 640, 480), 600, 400);
    fits.Create();
    page.GetPanels().AddTail(&fits);
    for (std::int32_t tracked : {4, 77}) {
        QMCLocator* locator = AddLocator(tracked);
        EXPECT_EQ(locator->Fits(), 1) << tracked;
        EXPECT_EQ(locator->GetMarker(), QMCRect(0, 0, 99, 50)) << tracked;
        locator->OnMouseDown(QMCPoint(10, 10));
        EXPECT_EQ(locator->IsDragging(), 0) << tracked;
        EXPECT_EQ(panel->GetCaptureObject(), nullptr) << tracked;
    }
    EXPECT_NE(fits.GetLocator(), nullptr);  // linked, to be forgotten when either goes
}

TEST_F(LocatorTest, ATinyPictureDividesByNothing) {
    TestScrolly scrolly(4, QMCRect(0, 0, 640, 480), 1280, 960);
    scrolly.Create();
    page.GetPanels().AddTail(&scrolly);
    QMCLocator* locator = AddLocator(4, 2);  // 1 x 20
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(locator->GetRect(), QMCRect(0, 0, 1, 20));
    EXPECT_EQ(locator->GetMarker(), QMCRect(0, 0, 0, 9));
    locator->OnMouseDown(QMCPoint(0, 2));
    ASSERT_EQ(locator->IsDragging(), 1);
    locator->OnMouseMove(QMCPoint(0, 8));  // the marker moves down; across, nothing to divide
    EXPECT_EQ(scrolly.GetScrollPosition(), QMCPoint(0, 960 * 6 / 20));
    locator->OnClick(QMCPoint(0, 8), 0);
    EXPECT_EQ(locator->Relayout(0), 1);
    EXPECT_EQ(locator->Relayout(1), 1);
}

TEST_F(LocatorTest, RelayoutKeepsTheMarkerCentredOrGoesBackToTheStart) {
    TestScrolly scrolly(4, QMCRect(0, 0, 640, 480), 1280, 960);
    scrolly.Create();
    page.GetPanels().AddTail(&scrolly);
    QMCLocator* locator = AddLocator(4);
    scrolly.ScrollTo(320, 240, 1);
    ASSERT_EQ(locator->GetMarker(), QMCRect(24, 12, 73, 36));
    // Measured again (no subtraction of 1 now), centred where it was.
    ASSERT_EQ(locator->Relayout(0), 1);
    EXPECT_EQ(locator->GetMarker(), QMCRect(23, 12, 73, 37));
    EXPECT_EQ(scrolly.GetScrollPosition(), QMCPoint(1280 * 23 / 100, 960 * 12 / 50));
    ASSERT_EQ(locator->Relayout(1), 1);
    EXPECT_EQ(locator->GetMarker(), QMCRect(0, 0, 50, 25));
    EXPECT_EQ(scrolly.GetScrollPosition(), QMCPoint(0, 0));
    // A new source that fits the view: the panel stops scrolling and the
    // marker takes the whole picture.
    EXPECT_EQ(scrolly.SetSource("none", 0, QMCObjectTypeId(KwObj::Bitmap)), 0);
    EXPECT_EQ(scrolly.Fits(), 1);
    EXPECT_EQ(locator->Fits(), 1);
    EXPECT_EQ(locator->GetMarker(), QMCRect(0, 0, 100, 50));
}

TEST_F(LocatorTest, DrawingFramesTheMarkerOverThePicture) {
    TestScrolly scrolly(4, QMCRect(0, 0, 640, 480), 1280, 960);
    scrolly.Create();
    page.GetPanels().AddTail(&scrolly);
    WritePicture("mini", 40, 30, std::vector<std::uint8_t>(1200, 7));
    QMCLocator* locator = AddLocator(4);
    ClearScreen(0);
    const QMCRect clip(0, 0, 64, 48);
    ASSERT_EQ(locator->Draw(screen.get(), &clip), 1);
    const Bytes s = Screen();
    auto at = [&s](int x, int y) { return s[static_cast<std::size_t>(y) * 64 + x]; };
    const QMCRect m = locator->GetMarker();  // (0, 0, 19, 14)
    EXPECT_EQ(m, QMCRect(0, 0, 19, 14));
    EXPECT_NE(at(0, 0), 7);            // the frame's three lines
    EXPECT_NE(at(1, 1), 7);
    EXPECT_NE(at(2, 2), 7);
    EXPECT_NE(at(19, 14), 7);
    EXPECT_EQ(at(10, 7), 7);           // the picture inside it
    EXPECT_EQ(at(30, 20), 7);          // and outside it
    EXPECT_EQ(at(50, 20), 0);          // nothing beyond the picture
}

}  // namespace
