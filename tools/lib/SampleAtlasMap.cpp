#include "tools/lib/SampleAtlasMap.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleAtlasPlaces.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

const std::array<const char*, 4> kAtlasMapSounds = {"\\mapup", "\\mapdown", "\\mapleft", "\\mapright"};

namespace {

// The whole map: the four sections side by side.
constexpr int kWorldWidth = 2 * kAtlasMapWidth;
constexpr int kWorldHeight = 2 * kAtlasMapHeight;
constexpr int kMiniatureScale = 5;
constexpr std::int16_t kGridCell = 8;

const std::uint32_t kSections[4] = {kAtlasMapTopLeft, kAtlasMapTopRight, kAtlasMapBottomLeft, kAtlasMapBottomRight};
const char* const kSectionNames[4] = {"NORTH-WEST", "NORTH-EAST", "SOUTH-WEST", "SOUTH-EAST"};

// Where each map page's edges lead (0: the edge does not scroll), in the
// order up, down, left, right.
struct MapLinks {
    std::uint32_t page;
    std::uint32_t to[4];
};
constexpr MapLinks kLinks[] = {
    {kAtlasMapTopLeft, {0, kAtlasMapBottomLeft, 0, kAtlasMapTopRight}},
    {kAtlasMapTopRight, {0, kAtlasMapBottomRight, kAtlasMapTopLeft, 0}},
    {kAtlasMapBottomLeft, {kAtlasMapTopLeft, kAtlasDetailMap, 0, kAtlasMapBottomRight}},
    {kAtlasMapBottomRight, {kAtlasMapTopRight, kAtlasDetailMap, kAtlasMapBottomLeft, 0}},
    // The detail map scrolls only up: back to the section it was reached from.
    {kAtlasDetailMap, {kAtlasMapBottomLeft, 0, 0, 0}},
};

// A rectangle of the panel as a grid of one run per line (lines are rows).
CellGridRecord BandGrid(int left, int top, int width, int height) {
    CellGridRecord grid;
    grid.origin = QMCPoint(left, top);
    grid.size = QMCSize(width, height);
    grid.cellSize = kGridCell;
    grid.order = 1;
    grid.lineCount = static_cast<std::uint16_t>(height / kGridCell);
    for (int line = 0; line < grid.lineCount; ++line)
        grid.cells.push_back(CellGridRecord::Cell(0, static_cast<std::uint32_t>(width / kGridCell), 0));
    return grid;
}

QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }

ActionRecord GoToAction(std::uint32_t pageId, const std::string& name) {
    return ActionRecord{KwAct::GoTo, [pageId, name](QMCOutArchive& out) {
                            out.WriteUInt32(pageId);
                            out.WriteString(name.c_str());
                        }};
}

// The locator hotspot keeps the generic hotspot's record: highlight mode
// and value.
PanelObjectRecord LocatorHotspotObject(const DisplayObjectRecord& common) {
    return {KwObj::LocatorHotspot, [common](QMCOutArchive& out) {
                WriteDisplayObject(out, common);
                out.WriteInt32(0);
                out.WriteInt32(0);
            }};
}

PanelObjectRecord DraggerObject(const DisplayObjectRecord& common) {
    return {KwObj::Dragger, [common](QMCOutArchive& out) { WriteDisplayObject(out, common); }};
}

// The sound names after the display part, in the order the panel reads them.
RecordWriter MapSoundNames() {
    return [](QMCOutArchive& out) {
        for (int edge : {0, 1, 3, 2}) out.WriteString(kAtlasMapSounds[static_cast<std::size_t>(edge)]);
    };
}

TemplateRecord MapTemplate(std::int32_t id) {
    TemplateRecord t;
    t.pageType = KwPage::BASE_PAGE;
    t.id = id;
    t.size = PageAreaSize();
    t.edgeValue = 4;
    // The map alone: the atlas's own pages are left by its BACK button, not
    // by the sample's navigation bar.
    t.panelIds = {1};
    PanelRecord map;
    map.type = KwPanel::WorldMap;
    map.id = 1;
    map.colour = QMCColour(0, 0, 128);
    map.size = QMCSize(kAtlasMapWidth, kAtlasMapPageHeight);
    t.panels = {map};
    return t;
}

TemplateRecord LocatorTemplate() {
    TemplateRecord t = OnePanelTemplate(KwPage::POPUP_PAGE, kAtlasLocatorTemplate,
                                        QMCSize(kAtlasLocatorWidth, kAtlasLocatorHeight));
    t.singleInstance = 1;
    t.panels[0].type = KwPanel::Locator;
    return t;
}

// The record of a map page of the template: its panel holds the picture
// and the direction sounds and runs `onOpen` as it opens; objects follow
// the picture.
PageRecord MapPageRecord(PageDataWriter& w, std::int32_t templateId, const std::string& picture,
                         std::vector<PanelObjectRecord> objects, std::vector<ActionRecord> onOpen) {
    PanelInstanceRecord panel;
    panel.id = 1;
    BitmapRecord map;
    map.common = Common(w, 1, QMCRect(0, 0, kAtlasMapWidth, kAtlasMapPageHeight), 0, nullptr);
    map.image = w.AddString(picture);
    panel.objects = {BitmapObject(map)};
    panel.objects.insert(panel.objects.end(), objects.begin(), objects.end());
    panel.handlers = {HandlerRecord{KwEvt::on_open, std::move(onOpen)}};
    panel.displayBased = true;
    panel.extra = MapSoundNames();
    PageRecord page;
    page.templateId = templateId;
    page.name = w.AddString(picture);
    page.panels = {PagePanelRecord{KwPanel::WorldMap, panel}};
    return page;
}

// A map page: its picture, the LOCATOR and BACK buttons.
void AddMapPage(PageDataWriter& w, std::uint32_t pageId, const std::string& picture) {
    HotspotRecord locator;
    locator.common = Common(w, 2, RectOf(kAtlasLocatorButton), 1, "Hand");
    locator.common.handlers = {HandlerRecord{KwEvt::on_click, {OpenPageAction(kAtlasLocatorPage, 1)}}};
    HotspotRecord back;
    back.common = Common(w, 3, RectOf(kAtlasBackButton), 1, "Hand");
    // Back the way the user came: the page history's back command. The
    // history holds the map once, as its first section (the others keep
    // out of it), so BACK leaves the map for the page before it.
    back.common.handlers = {HandlerRecord{KwEvt::on_click, {NavControlRecord(w, 23)}}};
    std::vector<PanelObjectRecord> objects = {HotspotObject(locator), HotspotObject(back)};
    if (pageId == kAtlasMapTopLeft) {
        HotspotRecord town;
        town.common = Common(w, 4, RectOf(kAtlasMapTown), 1, "Hand");
        town.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(kAtlasPlacePageId, 0)}}};
        objects.push_back(HotspotObject(town));
    }
    // A GoTo's arrival sound plays through the on_open actions.
    PageRecord page = MapPageRecord(w, pageId == kAtlasMapTopLeft ? kAtlasMapTemplate : kAtlasMapSectionTemplate,
                                    picture, std::move(objects), {});
    const std::array<std::uint32_t, 4> to = AtlasMapLinks(pageId);
    PageLinksRecord links;
    links.up = to[0];
    links.down = to[1];
    links.left = to[2];
    links.right = to[3];
    links.upEnabled = to[0] != 0 ? 1 : 0;
    links.downEnabled = to[1] != 0 ? 1 : 0;
    links.leftEnabled = to[2] != 0 ? 1 : 0;
    links.rightEnabled = to[3] != 0 ? 1 : 0;
    page.links = links;
    w.SetBlock(static_cast<std::int32_t>(pageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

// Page 0: the first section's picture, changing to the section as it
// opens. It has no edges, buttons or links: nothing of it can be clicked
// before the section stands in its place.
void AddMapEntryPage(PageDataWriter& w) {
    PageRecord page =
        MapPageRecord(w, kAtlasMapSectionTemplate, "map0", {}, {ChangePageAction(kAtlasMapTopLeft, 0)});
    page.links = PageLinksRecord{};
    if (!w.SetBlock(static_cast<std::int32_t>(kAtlasMapEntryPage), [page](QMCOutArchive& out) { WritePage(out, page); }))
        std::fprintf(stderr, "sample title: block %u is taken\n", kAtlasMapEntryPage);
}

void AddLocatorPage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    BitmapRecord backdrop;
    backdrop.common = Common(w, 1, QMCRect(0, 0, kAtlasLocatorWidth, kAtlasLocatorHeight), 0, nullptr);
    backdrop.image = w.AddString("maplocator");
    panel.displayBased = true;
    panel.objects = {BitmapObject(backdrop), DraggerObject(Common(w, 2, RectOf(kAtlasLocatorGrip), 1, "Hand"))};
    HotspotRecord close;
    close.common = Common(w, 3, RectOf(kAtlasLocatorClose), 1, "Hand");
    close.common.handlers = {HandlerRecord{KwEvt::on_click, {ClosePageAction(kAtlasLocatorPage)}}};
    panel.objects.push_back(HotspotObject(close));
    const SampleControl& m = kAtlasMiniature;
    const int halfWidth = (m.right - m.left) / 2;
    const int halfHeight = (m.bottom - m.top) / 2;
    for (int section = 0; section < 4; ++section) {
        const int left = m.left + (section % 2) * halfWidth;
        const int top = m.top + (section / 2) * halfHeight;
        DisplayObjectRecord spot = Common(w, 10 + section, QMCRect(left, top, left + halfWidth, top + halfHeight), 2,
                                          "Hand");
        spot.handlers = {HandlerRecord{KwEvt::on_click, {GoToAction(kSections[section], "")}}};
        panel.objects.push_back(LocatorHotspotObject(spot));
    }
    PageRecord page;
    page.pageType = KwPage::POPUP_PAGE;
    page.templateId = kAtlasLocatorTemplate;
    page.name = w.AddString("maplocator");
    page.panels = {PagePanelRecord{KwPanel::Locator, panel}};
    w.SetBlock(static_cast<std::int32_t>(kAtlasLocatorPage), [page](QMCOutArchive& out) { WritePage(out, page); });
}

// ---- pictures --------------------------------------------------------------------------

// The whole map: sea with a graticule, land masses that run across the
// sections' borders, hills on them, a few islands; with the town or
// without it (the locator's miniature marks it at its own size). The only
// white marker on land is the town's, so that nothing else looks like a
// place to click.
TitleBitmap WorldPicture(bool withTown) {
    const std::uint8_t sea = CubeIndex(0, 1, 4);
    const std::uint8_t shallows = CubeIndex(0, 2, 5);
    const std::uint8_t land = CubeIndex(1, 3, 0);
    const std::uint8_t hills = CubeIndex(3, 2, 0);
    TitleBitmap world(kWorldWidth, kWorldHeight, sea);
    struct Blob {
        int x, y, r;
    };
    const Blob masses[] = {
        // across the middle of the north
        {420, 215, 100}, {560, 260, 110}, {700, 215, 90}, {780, 295, 75},
        // across the west's north-south border
        {230, 330, 90}, {290, 430, 110}, {190, 500, 85},
        // the south-east, across both borders
        {620, 500, 85}, {720, 425, 85}, {900, 465, 125}, {1010, 580, 100},
        // the far north-east
        {1060, 155, 110}, {1160, 225, 85}, {950, 95, 65},
        // islands
        {110, 120, 40}, {1190, 680, 45}, {470, 665, 55}, {820, 700, 40}, {1180, 405, 32},
    };
    for (const Blob& b : masses) world.FillCircle(b.x, b.y, b.r + 8, shallows);
    for (const Blob& b : masses) world.FillCircle(b.x, b.y, b.r, land);
    for (const Blob& b : masses) world.FillCircle(b.x + b.r / 5, b.y - b.r / 6, b.r / 3, hills);
    // The graticule, one line every 80 pixels.
    const std::uint8_t line = CubeIndex(2, 3, 5);
    for (int x = 0; x < kWorldWidth; x += 80) world.FillRect(x, 0, x + 1, kWorldHeight, line);
    for (int y = 0; y < kWorldHeight; y += 80) world.FillRect(0, y, kWorldWidth, y + 1, line);
    if (!withTown) return world;
    // The town: a marker with its name under it (the north-west section's
    // coordinates are the world's).
    const SampleControl& t = kAtlasMapTown;
    world.FillRect(t.CentreX() - 8, t.top + 2, t.CentreX() + 8, t.top + 18, CubeIndex(5, 5, 5));
    world.FillRect(t.CentreX() - 6, t.top + 4, t.CentreX() + 6, t.top + 16, CubeIndex(4, 0, 0));
    world.FillRect(t.left, t.top + 24, t.right, t.bottom, CubeIndex(0, 0, 1));
    world.DrawText(t.CentreX() - TitleBitmap::TextWidth("RIVERTON", 2) / 2, t.top + 28, "RIVERTON", 2,
                   CubeIndex(5, 5, 3));
    return world;
}

TitleBitmap Crop(const TitleBitmap& from, int left, int top, int width, int height, int scale) {
    TitleBitmap out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.Set(x, y, from.At(left + x / scale, top + y / scale));
    return out;
}

void Button(TitleBitmap& pic, const SampleControl& at, const std::string& text) {
    pic.FillRect(at.left, at.top, at.right, at.bottom, CubeIndex(4, 1, 0));
    pic.FrameRect(at.left, at.top, at.right, at.bottom, 2, CubeIndex(5, 5, 5));
    pic.DrawText(at.CentreX() - TitleBitmap::TextWidth(text, 2) / 2, at.CentreY() - 7, text, 2, CubeIndex(5, 5, 5));
}

// A section's picture over the map page's footer: the legend at the left,
// the LOCATOR button at the right; the BACK button at the top right.
TitleBitmap OnPage(const TitleBitmap& section) {
    static_assert(kAtlasMapHeight + 80 <= kAtlasMapPageHeight, "the footer fits under the section");
    TitleBitmap page(kAtlasMapWidth, kAtlasMapPageHeight, CubeIndex(0, 0, 1));
    for (int y = 0; y < kAtlasMapHeight; ++y)
        for (int x = 0; x < kAtlasMapWidth; ++x) page.Set(x, y, section.At(x, y));
    const std::uint8_t ink = CubeIndex(5, 5, 3);
    page.DrawText(12, kAtlasMapHeight + 12, "WORLD MAP - THE EDGES SCROLL", 2, ink);
    page.DrawText(12, kAtlasMapHeight + 44, "A TOWN IS A PLACE", 2, ink);
    Button(page, kAtlasLocatorButton, "LOCATOR");
    Button(page, kAtlasBackButton, "<BACK");
    return page;
}

void Label(TitleBitmap& pic, const std::string& text) {
    const int width = TitleBitmap::TextWidth(text, 3);
    pic.FillRect(kAtlasEdge + 8, kAtlasEdge + 8, kAtlasEdge + 24 + width, kAtlasEdge + 44, CubeIndex(0, 0, 1));
    pic.DrawText(kAtlasEdge + 16, kAtlasEdge + 16, text, 3, CubeIndex(5, 5, 3));
}

// A short sweep from one pitch to another (0.25 s).
Samples Sweep(std::uint32_t rate, double from, double to) {
    Samples s;
    const auto n = static_cast<std::size_t>(0.25 * rate);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        phase += 2 * M_PI * (from + (to - from) * t) / rate;
        s.push_back(static_cast<std::int16_t>(7000 * std::sin(M_PI * t) * std::sin(phase)));
    }
    return s;
}

}  // namespace

int AtlasSectionOf(std::uint32_t pageId) {
    for (int section = 0; section < 4; ++section)
        if (kSections[section] == pageId) return section;
    return -1;
}

std::array<std::uint32_t, 4> AtlasMapLinks(std::uint32_t pageId) {
    for (const MapLinks& links : kLinks) {
        if (links.page == pageId) return {links.to[0], links.to[1], links.to[2], links.to[3]};
    }
    return {};
}

std::array<CellGridRecord, 4> AtlasMapEdgeGrids() {
    const int w = kAtlasMapWidth;
    const int h = kAtlasMapHeight;
    const int e = kAtlasEdge;
    return {BandGrid(0, 0, w, e), BandGrid(0, h - e, w, e), BandGrid(0, 0, e, h), BandGrid(w - e, 0, e, h)};
}

PanelObjectRecord AtlasMapEntryObject(PageDataWriter& w, std::int32_t id, int panelLeft) {
    HotspotRecord entry;
    entry.common = Common(w, id, RectOf(kAtlasMapEntry), 1, "Hand");
    entry.common.rect.Offset(-panelLeft, 0);
    entry.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(kAtlasMapTopLeft, 0)}}};
    return HotspotObject(entry);
}

void DrawAtlasMapEntry(TitleBitmap& backdrop, int panelLeft) {
    SampleControl at = kAtlasMapEntry;
    at.left -= panelLeft;
    at.right -= panelLeft;
    Button(backdrop, at, "ATLAS MAP>");
}

void AddSampleAtlasMap(PageDataWriter& w) {
    w.templates.push_back(MapTemplate(kAtlasMapTemplate));
    // The sections scrolled or gone to from the first keep out of the page
    // history: there the first stands for the map.
    TemplateRecord sections = MapTemplate(kAtlasMapSectionTemplate);
    sections.miscWord1 = 1;
    w.templates.push_back(sections);
    w.templates.push_back(LocatorTemplate());
    for (int section = 0; section < 4; ++section) AddMapPage(w, kSections[section], "map" + std::to_string(section));
    AddMapPage(w, kAtlasDetailMap, "mapdetail");
    AddMapEntryPage(w);
    AddLocatorPage(w);
}

bool WriteSampleAtlasMapFiles(const std::string& dir) {
    const TitleBitmap world = WorldPicture(true);
    bool ok = true;
    for (int section = 0; section < 4; ++section) {
        TitleBitmap pic = Crop(world, (section % 2) * kAtlasMapWidth, (section / 2) * kAtlasMapHeight, kAtlasMapWidth,
                               kAtlasMapHeight, 1);
        Label(pic, kSectionNames[section]);
        ok = OnPage(pic).Write(dir + "/map" + std::to_string(section) + ".dib") && ok;
    }
    // The detail: the southern band of the map at twice the size.
    TitleBitmap detail = Crop(world, kWorldWidth / 4, kWorldHeight - kAtlasMapHeight / 2, kAtlasMapWidth,
                              kAtlasMapHeight, 2);
    Label(detail, "DETAIL - THE SOUTH");
    ok = OnPage(detail).Write(dir + "/mapdetail.dib") && ok;
    // The locator: a grip band with its close box over the miniature.
    TitleBitmap locator(kAtlasLocatorWidth, kAtlasLocatorHeight, CubeIndex(1, 1, 2));
    const SampleControl& g = kAtlasLocatorGrip;
    locator.FillRect(g.left, g.top, kAtlasLocatorWidth, g.bottom, CubeIndex(0, 1, 3));
    locator.DrawText(10, 7, "LOCATOR", 2, CubeIndex(5, 5, 5));
    locator.DrawText(kAtlasLocatorClose.left + 14, 7, "X", 2, CubeIndex(5, 5, 5));
    const SampleControl& m = kAtlasMiniature;
    const TitleBitmap land = WorldPicture(false);
    for (int y = 0; y < m.bottom - m.top; ++y)
        for (int x = 0; x < m.right - m.left; ++x)
            locator.Set(m.left + x, m.top + y, land.At(x * kMiniatureScale + 2, y * kMiniatureScale + 2));
    // The town's marker and name, drawn at the miniature's own size: the
    // map's letters shrunk five times would be specks.
    const SampleControl& t = kAtlasMapTown;
    const int townX = m.left + t.CentreX() / kMiniatureScale;
    const int townY = m.top + t.top / kMiniatureScale;
    locator.FillRect(townX - 3, townY, townX + 3, townY + 6, CubeIndex(5, 5, 5));
    locator.FillRect(townX - 2, townY + 1, townX + 2, townY + 5, CubeIndex(4, 0, 0));
    const int labelWidth = TitleBitmap::TextWidth("RIVERTON", 1);
    locator.FillRect(townX - labelWidth / 2 - 3, townY + 8, townX + labelWidth / 2 + 4, townY + 19, CubeIndex(0, 0, 1));
    locator.DrawText(townX - labelWidth / 2, townY + 10, "RIVERTON", 1, CubeIndex(5, 5, 3));
    locator.FrameRect(0, 0, kAtlasLocatorWidth, kAtlasLocatorHeight, 1, CubeIndex(5, 5, 5));
    ok = locator.Write(dir + "/maplocator.dib") && ok;
    // The direction sounds: up rises, down falls, left and right glide.
    const std::pair<int, std::pair<double, double>> sweeps[] = {
        {0, {500, 1100}}, {1, {1100, 500}}, {2, {800, 600}}, {3, {600, 800}}};
    for (const auto& [edge, pitch] : sweeps) {
        const std::string name = kAtlasMapSounds[static_cast<std::size_t>(edge)] + 1;  // past the backslash
        ok = WriteBytes(dir + "/" + name + ".wav", PcmWaveFile(1, 22050, 16, Sweep(22050, pitch.first, pitch.second))) &&
             ok;
    }
    return ok;
}

}  // namespace pwtools
