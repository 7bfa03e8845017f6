#include "tools/lib/SampleAtlasLogbook.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtools {

namespace {

constexpr std::uint8_t kClear = 255;  // the page data's transparent colour
constexpr std::int32_t kAutoPlay = 0x20;
constexpr std::int32_t kEnabledRun = 1 | 2 | 16 | 64;  // Enabled, Active, Visible, Forward
constexpr std::int32_t kTransparentInteractive = 128 | 1;

QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }

std::uint8_t Ink() { return CubeIndex(2, 1, 0); }

PanelObjectRecord Link(PageDataWriter& w, std::int32_t id, const SampleControl& at, std::uint32_t page) {
    HotspotRecord link;
    link.common = Common(w, id, RectOf(at), 1, "Hand");
    link.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(page, 0)}}};
    return HotspotObject(link);
}

PanelObjectRecord Marker(PageDataWriter& w, std::int32_t id) {
    SpriteRecord s;
    s.common = Common(w, id, QMCRect(0, 0, kLogbookMarkerWidth, kLogbookMarkerHeight), 5, nullptr);
    s.common.style = kAutoPlay;
    s.frames = 10;
    s.file = kLogbookMarkerFile;
    s.boundary = QMCRect(0, 0, 640, kLogbookHeight);
    s.options = kTransparentInteractive;
    s.runState = kEnabledRun;
    return SpriteObject(s);
}

// A flag on a pole: the pole down the left (where the route meets it), the
// flag with the part number in white.
TitleBitmap MarkerPicture(int part) {
    TitleBitmap flag(kLogbookMarkerWidth, kLogbookMarkerHeight, kClear);
    flag.FillRect(1, 0, 3, kLogbookMarkerHeight, Ink());
    flag.FillRect(3, 0, kLogbookMarkerWidth, 11, CubeIndex(5, 0, 0));
    const std::string number = std::to_string(part);
    const int width = TitleBitmap::TextWidth(number, 1);
    flag.DrawText(3 + (kLogbookMarkerWidth - 3 - width) / 2, 2, number, 1, CubeIndex(5, 5, 5));
    return flag;
}

// The log book's page: parchment, its title, the map of the trek's world
// (sea with a grid, land round the places, a compass) and the two links.
TitleBitmap LogbookPicture() {
    const std::uint8_t parchment = CubeIndex(5, 4, 3);
    TitleBitmap page(640, kLogbookHeight, parchment);
    page.DrawText(40, 14, "MY LOG BOOK", 4, Ink());
    const std::string trek = "TREK " + std::to_string(kLogbookTrek);
    page.DrawText(600 - TitleBitmap::TextWidth(trek, 3), 20, trek, 3, CubeIndex(4, 0, 0));

    const SampleControl& m = kLogbookMap;
    page.FillRect(m.left, m.top, m.right, m.bottom, CubeIndex(1, 3, 5));
    for (int x = m.left + 50; x < m.right; x += 60) page.FillRect(x, m.top, x + 1, m.bottom, CubeIndex(1, 2, 4));
    for (int y = m.top + 40; y < m.bottom; y += 60) page.FillRect(m.left, y, m.right, y + 1, CubeIndex(1, 2, 4));
    // Land: overlapping round shores about each place, and a few islands.
    const int land[][3] = {{120, 110, 58}, {80, 150, 40}, {175, 130, 35}, {345, 190, 62}, {300, 150, 36},
                           {395, 225, 40}, {490, 265, 52}, {545, 230, 34}, {265, 325, 44}, {220, 345, 26},
                           {560, 110, 22}, {445, 110, 14}, {60, 330, 18}, {400, 350, 12}};
    for (const auto& l : land) page.FillCircle(l[0], l[1], l[2] + 3, CubeIndex(4, 4, 2));  // beaches
    for (const auto& l : land) page.FillCircle(l[0], l[1], l[2], CubeIndex(1, 3, 1));
    // Hills.
    const int hills[][3] = {{110, 100, 12}, {355, 200, 14}, {500, 280, 10}, {270, 330, 9}, {80, 160, 8}};
    for (const auto& h : hills) page.FillCircle(h[0], h[1], h[2], CubeIndex(3, 2, 1));
    // The compass in the sea at the bottom right.
    page.FillCircle(575, 350, 26, CubeIndex(5, 5, 4));
    page.FillRect(574, 328, 577, 373, Ink());
    page.FillRect(553, 349, 598, 352, Ink());
    page.DrawText(572, 312, "N", 1, Ink());
    page.FrameRect(m.left, m.top, m.right, m.bottom, 4, Ink());

    const struct {
        const SampleControl& box;
        const char* label;
    } buttons[] = {{kLogbookTreksButton, "TREKS"}, {kLogbookBedroomButton, "BEDROOM"}};
    for (const auto& b : buttons) {
        page.FillRect(b.box.left, b.box.top, b.box.right, b.box.bottom, CubeIndex(3, 1, 0));
        page.FrameRect(b.box.left, b.box.top, b.box.right, b.box.bottom, 3, parchment);
        page.DrawText(b.box.CentreX() - TitleBitmap::TextWidth(b.label, 3) / 2, b.box.CentreY() - 10, b.label, 3,
                      CubeIndex(5, 5, 5));
    }
    return page;
}

}  // namespace

PanelInstanceRecord LogBookMapPanelInstance(PanelInstanceRecord panel, std::int32_t trek,
                                            const std::array<std::int32_t, 10>& markers) {
    panel.displayBased = true;
    panel.extra = [trek, markers](QMCOutArchive& out) {
        out.WriteInt32(trek);
        for (std::int32_t id : markers) out.WriteInt32(id);
    };
    return panel;
}

void PlaceTreksOnLogbookMap(TitleStateBlock& block) {
    for (std::size_t i = 0; i < block.places.size(); ++i) {
        if (i >= block.treks.size()) block.treks.push_back(block.treks.empty() ? TrekRecordData() : block.treks.back());
        const SampleControl& at = kLogbookPlaces[i % kLogbookPlaceCount];
        block.treks[i].x = static_cast<std::int16_t>(at.left);
        block.treks[i].y = static_cast<std::int16_t>(at.top);
    }
}

void AddAtlasLogbook(PageDataWriter& w) {
    TemplateRecord book = OnePanelTemplate(KwPage::BASE_PAGE, kAtlasLogbookTemplate, PageAreaSize());
    book.panels[0].type = KwPanel::LogBookMapPanel;
    book.panels[0].size = QMCSize(640, kLogbookHeight);
    w.templates.push_back(book);

    PanelInstanceRecord panel;
    panel.id = 1;
    BitmapRecord back;
    back.common = Common(w, 1, QMCRect(0, 0, 640, kLogbookHeight), 0, nullptr);
    back.image = w.AddString("logbook");
    panel.objects = {BitmapObject(back), Link(w, 2, kLogbookTreksButton, kAtlasTreksPageId),
                     Link(w, 3, kLogbookBedroomButton, kAtlasBedroomPageId)};
    std::array<std::int32_t, 10> markers{};
    for (std::int32_t i = 0; i < 10; ++i) {
        markers[static_cast<std::size_t>(i)] = kLogbookFirstMarkerId + i;
        panel.objects.push_back(Marker(w, kLogbookFirstMarkerId + i));
    }
    PageRecord page;
    page.templateId = kAtlasLogbookTemplate;
    page.name = w.AddString("LOG_BOOK");
    page.panels = {PagePanelRecord{KwPanel::LogBookMapPanel, LogBookMapPanelInstance(panel, kLogbookTrek, markers)}};
    w.SetBlock(static_cast<std::int32_t>(kAtlasLogbookPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

bool WriteAtlasLogbookPictures(const std::string& dir) {
    bool ok = LogbookPicture().Write(dir + "/logbook.dib");
    for (int part = 1; part <= 10; ++part) {
        char name[32];
        std::snprintf(name, sizeof name, "/%s%04d.dib", kLogbookMarkerFile, part);
        ok = MarkerPicture(part).Write(dir + name) && ok;
    }
    return ok;
}

}  // namespace pwtools
