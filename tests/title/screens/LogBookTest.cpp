// The log-book map on the headless engine, over page data made here: the
// markers of the parts a user has done (none, one, several, a whole trek),
// each on its place's map position and showing its part number; the dotted
// route joining them in part order, skipping missing markers and starting
// from the origin when marker 1 is missing; parts without a place drawn at
// the user's current place; definitions cut short refused, and a trek the
// user cannot have shown on the current place.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/QMCTitleStateService.h"
#include "tests/support/DibRows.h"
#include "tests/title/screens/TitleActionsFixture.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCTitleStateServices.h"
#include "title/screens/QMCLogBook.h"
#include "title/screens/QMCTitlePage.h"
#include "title/screens/QMCTitlePanels.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleAtlasLogbook.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtest {
namespace {

constexpr std::uint32_t kStart = 1;
// Trek 1 with all ten markers; trek 1 without the marker of part 3; trek 1
// without the marker of part 1; trek 2 with all ten.
constexpr std::uint32_t kWholeMap = 10;
constexpr std::uint32_t kNoThirdMarker = 11;
constexpr std::uint32_t kNoFirstMarker = 12;
constexpr std::uint32_t kSecondTrekMap = 13;
// Pages whose map panel is refused.
constexpr std::uint32_t kCutShort = 20;
constexpr std::uint32_t kTrekZero = 21;
constexpr std::uint32_t kTrekSix = 22;
constexpr std::int32_t kFirstMarkerId = 11;
constexpr int kWidth = 640;
constexpr int kHeight = 440;

// The map positions of places 0..4 (trek records); place 5 has no record.
const QMCPoint kPlaces[] = {{100, 80}, {300, 80}, {300, 250}, {100, 250}, {500, 160}};
// Trek 1 walks round the places twice; trek 2 has a part without a place
// (-1) at part 2 and one past the trek records (place 5) at part 3.
const QMCTreksTable::Route kTrekOne = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
const QMCTreksTable::Route kTrekTwo = {1, -1, 5, 3, 0, 2, 4, 1, 3, 0};
const QMCTreksTable::Route kFaces = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

std::array<std::int32_t, 10> AllMarkers() {
    std::array<std::int32_t, 10> ids{};
    for (std::int32_t i = 0; i < 10; ++i) ids[static_cast<std::size_t>(i)] = kFirstMarkerId + i;
    return ids;
}

// The distance of a pixel from the segment a-b.
double Distance(double px, double py, const QMCPoint& a, const QMCPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 == 0 ? 0 : ((px - a.x) * dx + (py - a.y) * dy) / length2;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

class LogBookTest : public TitleActionsTest {
protected:
    void SetUp() override {
        TitleActionsTest::SetUp();
        RegisterTitlePanels();
        RegisterTitlePageClass();
        RegisterLogBookPanel();
        ASSERT_NO_FATAL_FAILURE(WriteFiles());
        ASSERT_NO_FATAL_FAILURE(WritePageData());
        titleState_.emplace(GetTitleStateService());
        ASSERT_NO_FATAL_FAILURE(InstallTitleState(
            [](pwtools::TitleStateBlock& block) {
                block.treks.resize(std::size(kPlaces));
                for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
                    block.treks[i].x = kPlaces[i].x;
                    block.treks[i].y = kPlaces[i].y;
                    block.treks[i].name = 0;
                }
            },
            host_, state_));
        QMCUserRow row;
        row.name = "Alice";
        const std::int32_t id = state_->GetUserSession().GetUsersTable().AddUser(row);
        ASSERT_GE(id, 0);
        QMCTreksTable& treks = state_->GetUserSession().GetTreksTable();
        ASSERT_EQ(treks.WriteTrek(id, 1, kTrekOne, kFaces), 1);
        ASSERT_EQ(treks.WriteTrek(id, 2, kTrekTwo, kFaces), 1);
        user_ = state_->GetCurrentUser();
        ASSERT_NE(user_, nullptr);
        ASSERT_EQ(user_->Load(id), 1);
        ASSERT_EQ(QMCFramePages::OpenPage(kStart, 0, 0), 1);
        Pump();
    }
    void TearDown() override {
        QMCFramePages::Reset();
        titleState_.reset();
        TitleActionsTest::TearDown();
    }

    void WriteFiles() {
        pwtools::TitleBitmap map(kWidth, kHeight, pwtools::CubeIndex(4, 5, 5));
        map.FillRect(60, 60, 400, 300, pwtools::CubeIndex(2, 4, 1));
        ASSERT_TRUE(map.Write((dir_ / "map.dib").string()));
        for (int n = 1; n <= 10; ++n) {
            pwtools::TitleBitmap marker(12, 16, pwtools::CubeIndex(5, n % 2, 0));
            char name[16];
            std::snprintf(name, sizeof name, "mark%04d.dib", n);
            ASSERT_TRUE(marker.Write((dir_ / name).string()));
        }
    }

    void WritePageData() {
        pwtools::PageDataWriter w;
        w.templates.push_back(PlainTemplate(1));
        pwtools::TemplateRecord book = PlainTemplate(2);
        book.panels[0].type = KwPanel::LogBookMapPanel;
        w.templates.push_back(book);
        w.startPageIds = {kStart};

        pwtools::BitmapRecord back;
        back.common.id = 1;
        back.common.rect = QMCRect(0, 0, kWidth, kHeight);
        back.image = w.AddString("map");
        const auto marker = [](std::int32_t id) {
            pwtools::SpriteRecord s;
            s.common.id = id;
            s.common.style = kStyleAutoPlay;
            s.common.zOrder = 5;
            s.common.rect = QMCRect(0, 0, 12, 16);
            s.frames = 10;
            s.file = "mark";
            s.boundary = QMCRect(0, 0, kWidth, kHeight);
            s.runState = kSpriteEnabled | kSpriteActive | kSpriteVisible | kSpriteForward;
            return pwtools::SpriteObject(s);
        };
        const auto page = [&](std::uint32_t id, std::int32_t trek, std::array<std::int32_t, 10> ids,
                              std::optional<int> keptMarkers) {
            pwtools::PanelInstanceRecord panel;
            panel.id = 1;
            panel.objects.push_back(pwtools::BitmapObject(back));
            for (std::int32_t object : ids)
                if (object >= kFirstMarkerId && object < kFirstMarkerId + 10) panel.objects.push_back(marker(object));
            pwtools::PanelInstanceRecord map = pwtools::LogBookMapPanelInstance(panel, trek, ids);
            if (keptMarkers) {
                // The record ends after the trek and that many ids.
                const int kept = *keptMarkers;
                map.extra = [trek, ids, kept](QMCOutArchive& out) {
                    out.WriteInt32(trek);
                    for (int i = 0; i < kept; ++i) out.WriteInt32(ids[static_cast<std::size_t>(i)]);
                };
            }
            pwtools::PageRecord record;
            record.templateId = 2;
            record.name = w.AddString("log" + std::to_string(id));
            record.panels = {pwtools::PagePanelRecord{KwPanel::LogBookMapPanel, map}};
            ASSERT_TRUE(w.SetBlock(static_cast<std::int32_t>(id),
                                   [record](QMCOutArchive& out) { pwtools::WritePage(out, record); }));
        };
        {
            pwtools::PanelInstanceRecord panel;
            panel.id = 1;
            pwtools::PageRecord record;
            record.templateId = 1;
            record.name = w.AddString("start");
            record.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
            ASSERT_TRUE(w.SetBlock(static_cast<std::int32_t>(kStart),
                                   [record](QMCOutArchive& out) { pwtools::WritePage(out, record); }));
        }
        std::array<std::int32_t, 10> noThird = AllMarkers();
        noThird[2] = 99;  // names no object
        std::array<std::int32_t, 10> noFirst = AllMarkers();
        noFirst[0] = -1;
        page(kWholeMap, 1, AllMarkers(), std::nullopt);
        page(kNoThirdMarker, 1, noThird, std::nullopt);
        page(kNoFirstMarker, 1, noFirst, std::nullopt);
        page(kSecondTrekMap, 2, AllMarkers(), std::nullopt);
        page(kCutShort, 1, AllMarkers(), 9);
        page(kTrekZero, 0, AllMarkers(), std::nullopt);
        page(kTrekSix, 6, AllMarkers(), std::nullopt);
        LoadPageData(w);
    }

    void Progress(std::int32_t trek, std::int32_t part) {
        user_->SetTrekNum(trek);
        user_->SetTrekPart(part);
    }
    static QMCLogBookMapPanel* FrontMap() { return dynamic_cast<QMCLogBookMapPanel*>(FrontPanel()); }
    // Opens the map page and answers its panel.
    QMCLogBookMapPanel* Open(std::uint32_t page) {
        GoTo(kStart);
        GoTo(page);
        EXPECT_EQ(FrontId(), page);
        return FrontMap();
    }
    static bool Shown(QMCSprite* marker) {
        QMCFlag visible = 0;
        return marker != nullptr && marker->GetLogicalProperty(kPropVisible, visible) == kPropOk && visible != 0;
    }
    // Where the route meets a marker standing on the place.
    static QMCPoint LinePoint(std::int32_t place) {
        const QMCPoint& at = kPlaces[static_cast<std::size_t>(place)];
        return {at.x + QMCLogBookMapPanel::kLineOffsetX, at.y + QMCLogBookMapPanel::kLineOffsetY};
    }
    // The panel drawn on a white canvas; the black pixels (the route's).
    static std::vector<QMCPoint> BlackPixels(QMCLogBookMapPanel& map) {
        QMCOffscreenCanvas canvas(kWidth, kHeight);
        canvas.FillRectangle(QMCRect(0, 0, kWidth, kHeight), QMCColour(255, 255, 255));
        EXPECT_EQ(map.Draw(&canvas, nullptr, 0), 1);
        const std::vector<std::uint8_t> pixels = DibRows(canvas.GetBitmap());
        std::vector<QMCPoint> black;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (pixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] == 0) black.emplace_back(x, y);
        return black;
    }
    // Every black pixel lies on one of the segments joining the points, and
    // each segment is drawn (dotted: a good share of its length is black).
    static void ExpectRoute(QMCLogBookMapPanel& map, const std::vector<QMCPoint>& route) {
        const std::vector<QMCPoint> black = BlackPixels(map);
        for (const QMCPoint& p : black) {
            bool onRoute = false;
            for (std::size_t i = 1; i < route.size() && !onRoute; ++i)
                onRoute = Distance(p.x, p.y, route[i - 1], route[i]) <= 1.0;
            ASSERT_TRUE(onRoute) << "black pixel off the route at " << p.x << "," << p.y;
        }
        for (std::size_t i = 1; i < route.size(); ++i) {
            const double length = std::hypot(route[i].x - route[i - 1].x, route[i].y - route[i - 1].y);
            int near = 0;
            for (const QMCPoint& p : black)
                if (Distance(p.x, p.y, route[i - 1], route[i]) <= 1.0) ++near;
            EXPECT_GE(near, static_cast<int>(length / 3)) << "segment " << i;
        }
        if (route.size() < 2) {
            EXPECT_TRUE(black.empty());
        }
    }

    QMCTitleState* state_ = nullptr;
    QMCUserRecord* user_ = nullptr;
    FakeUserRecordHost host_;
    std::optional<QMCServiceScope<QMCTitleStateService>> titleState_;
};

// Every part's marker shows, passed or not: each stands on its place and
// shows its part number, and the route joins all ten in part order.
TEST_F(LogBookTest, EveryPartsMarkerStandsOnItsPlace) {
    struct Case {
        std::int32_t trek, part;
    };
    const Case cases[] = {{1, 0}, {1, 1}, {1, 2}, {1, 5}, {1, 10}, {2, 0}, {3, 4}, {0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trek " << c.trek << " part " << c.part);
        Progress(c.trek, c.part);
        QMCLogBookMapPanel* map = Open(kWholeMap);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetTrekNumber(), 1);
        std::vector<QMCPoint> route;
        for (std::int32_t i = 0; i < 10; ++i) {
            QMCSprite* marker = map->FindMarker(i);
            ASSERT_NE(marker, nullptr) << i;
            EXPECT_TRUE(Shown(marker)) << "part " << i + 1;
            const std::int32_t place = kTrekOne[static_cast<std::size_t>(i)];
            EXPECT_EQ(marker->GetPosition().x, kPlaces[place].x) << "part " << i + 1;
            EXPECT_EQ(marker->GetPosition().y, kPlaces[place].y) << "part " << i + 1;
            EXPECT_EQ(marker->GetFrame(), i + 1);
            route.push_back(LinePoint(place));
        }
        ASSERT_EQ(map->RoutePoints().size(), route.size());
        ASSERT_NO_FATAL_FAILURE(ExpectRoute(*map, route));
    }
}

// With markers 1, 2 and 4 present and 3 missing the line joins 1 to 2 and
// 2 to 4; with marker 1 missing the line starts at the panel's origin.
TEST_F(LogBookTest, TheRouteSkipsMissingMarkers) {
    Progress(1, 5);
    std::vector<QMCPoint> withoutThird;
    std::vector<QMCPoint> withoutFirst = {
        QMCPoint(QMCLogBookMapPanel::kLineOffsetX, QMCLogBookMapPanel::kLineOffsetY)};
    for (std::size_t i = 0; i < 10; ++i) {
        if (i != 2) withoutThird.push_back(LinePoint(kTrekOne[i]));
        if (i != 0) withoutFirst.push_back(LinePoint(kTrekOne[i]));
    }
    QMCLogBookMapPanel* map = Open(kNoThirdMarker);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->FindMarker(2), nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectRoute(*map, withoutThird));

    map = Open(kNoFirstMarker);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->FindMarker(0), nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectRoute(*map, withoutFirst));
}

// The route is drawn after the panel and its markers: where it meets a
// marker its dots lie over the marker's picture (no marker is drawn again
// over the line).
TEST_F(LogBookTest, TheRouteIsDrawnOverTheMarkers) {
    Progress(1, 5);
    for (const std::uint32_t page : {kWholeMap, kNoThirdMarker}) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        QMCLogBookMapPanel* map = Open(page);
        ASSERT_NE(map, nullptr);
        const std::vector<QMCPoint> black = BlackPixels(*map);
        ASSERT_FALSE(black.empty());
        for (std::int32_t i = 0; i < 10; ++i) {
            QMCSprite* marker = map->FindMarker(i);
            if (marker == nullptr) continue;
            const QMCRect box = marker->GetRect();
            EXPECT_EQ(box.Width(), 12);
            const auto over = std::count_if(black.begin(), black.end(), [&](const QMCPoint& p) {
                return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom;
            });
            EXPECT_GT(over, 0) << "no route over marker " << i + 1;
        }
    }
}

// A part whose place the treks table lacks (-1) stands on the user's
// current place, which is what the trek table's index -1 means; a place
// the title has no record of leaves the marker where the page put it.
TEST_F(LogBookTest, APartWithoutAPlaceStandsOnTheCurrentPlace) {
    Progress(3, 0);  // trek 2 all done
    state_->SetCurrentPlace(4);
    QMCLogBookMapPanel* map = Open(kSecondTrekMap);
    ASSERT_NE(map, nullptr);
    std::vector<QMCPoint> route;
    for (std::int32_t i = 0; i < 10; ++i) {
        QMCSprite* marker = map->FindMarker(i);
        ASSERT_NE(marker, nullptr) << i;
        EXPECT_TRUE(Shown(marker)) << "part " << i + 1;
        const std::int32_t place = kTrekTwo[static_cast<std::size_t>(i)];
        if (place == 5) {
            const QMCPoint at = marker->GetPosition();
            route.emplace_back(at.x + QMCLogBookMapPanel::kLineOffsetX, at.y + QMCLogBookMapPanel::kLineOffsetY);
            continue;
        }
        const std::int32_t shown = place >= 0 ? place : 4;
        EXPECT_EQ(marker->GetPosition().x, kPlaces[shown].x) << "part " << i + 1;
        EXPECT_EQ(marker->GetPosition().y, kPlaces[shown].y) << "part " << i + 1;
        route.push_back(LinePoint(shown));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectRoute(*map, route));
}

// Without a logged-in user the treks table knows no places: every marker
// shows its number on the current place.
TEST_F(LogBookTest, WithoutAUserEveryMarkerStandsOnTheCurrentPlace) {
    Progress(3, 0);
    user_->Forget();
    state_->SetCurrentPlace(2);
    QMCLogBookMapPanel* map = Open(kWholeMap);
    ASSERT_NE(map, nullptr);
    for (std::int32_t i = 0; i < 10; ++i) {
        QMCSprite* marker = map->FindMarker(i);
        ASSERT_NE(marker, nullptr) << i;
        EXPECT_TRUE(Shown(marker)) << i;
        EXPECT_EQ(marker->GetFrame(), i + 1);
        EXPECT_EQ(marker->GetPosition().x, kPlaces[2].x) << i;
        EXPECT_EQ(marker->GetPosition().y, kPlaces[2].y) << i;
    }
}

// A record cut short in its marker ids keeps the page from opening; the
// page shown before stays. A trek the user cannot have opens, with every
// marker on the current place (the treks table has no row for it).
TEST_F(LogBookTest, ACutShortRecordIsRefusedAndAnUnknownTrekShowsTheCurrentPlace) {
    GoTo(kStart);
    GoTo(kCutShort);
    EXPECT_NE(FrontId(), kCutShort);
    EXPECT_EQ(FrontMap(), nullptr);
    Progress(3, 0);
    state_->SetCurrentPlace(2);
    for (std::uint32_t page : {kTrekZero, kTrekSix}) {
        SCOPED_TRACE(page);
        QMCLogBookMapPanel* map = Open(page);
        ASSERT_NE(map, nullptr);
        for (std::int32_t i = 0; i < 10; ++i) {
            QMCSprite* marker = map->FindMarker(i);
            ASSERT_NE(marker, nullptr) << i;
            EXPECT_EQ(marker->GetPosition().x, kPlaces[2].x) << i;
            EXPECT_EQ(marker->GetPosition().y, kPlaces[2].y) << i;
        }
    }
    // The good page still opens after them.
    EXPECT_NE(Open(kWholeMap), nullptr);
}

}  // namespace
}  // namespace pwtest
