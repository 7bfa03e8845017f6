#include "tools/lib/SampleAtlasPlaces.h"

#include <string>
#include <utility>
#include <vector>

#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleAtlasStickers.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtools {

namespace {

constexpr int kClientWidth = kPageAreaWidth;
constexpr int kClientHeight = kPageAreaHeight;

QMCRect RectIn(const SampleControl& c, int dx = 0, int dy = 0) {
    return QMCRect(c.left - dx, c.top - dy, c.right - dx, c.bottom - dy);
}

PanelObjectRecord Picture(PageDataWriter& w, const char* name, int width, int height) {
    BitmapRecord picture;
    picture.common = Common(w, 1, QMCRect(0, 0, width, height), 0, nullptr);
    picture.image = w.AddString(name);
    return BitmapObject(picture);
}

HotspotRecord Link(PageDataWriter& w, std::int32_t id, const QMCRect& rect, std::uint32_t page) {
    HotspotRecord link;
    link.common = Common(w, id, rect, 1, "Hand");
    link.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(page, 0)}}};
    return link;
}

// A row of the places page: to its page. The place's row keeps the places
// page open over the place: the switch there stands at the list, which
// is shown only with it. The bedroom's row closes the places page first:
// over the bedroom, where the bar's PLACES opens it, the row's page is the
// one shown, and a change to the page shown closes none of the pages that
// stay while the page beneath them is clicked, the places page among them.
// The bedroom is the home of whoever has logged in: with nobody logged in
// (the place reached from the sample's INDEX or map page) the row leads to
// the passport instead, which asks who you are.
HotspotRecord PlaceRow(PageDataWriter& w, std::int32_t id, const QMCRect& rect, std::uint32_t page) {
    HotspotRecord row = Link(w, id, rect, page);
    std::vector<ActionRecord>& actions = row.common.handlers.front().actions;
    if (page == kAtlasPlacePageId) actions.push_back(OpenPageAction(kAtlasPlacesPageId, 0));
    if (page == kAtlasPlacesBedroomPageId) {
        actions = {WhenLoggedIn({ClosePageAction(kAtlasPlacesPageId), ChangePageAction(page, 0)},
                                {ClosePageAction(kAtlasPlacesPageId), ChangePageAction(kLoginPageId, 0)})};
    }
    return row;
}

// One side of the place: its picture, the switch and the way back.
void AddPlaceSide(PageDataWriter& w, std::uint32_t pageId, const char* name) {
    PanelInstanceRecord panel;
    panel.id = 1;
    HotspotRecord placesSwitch;
    placesSwitch.common = Common(w, 2, RectIn(kPlacesSwitchBox), 2, "Hand");
    HotspotRecord back;
    back.common = Common(w, 5, RectIn(pageId == kAtlasPlacePageId ? kPlaceHistoryBackBox : kPlaceFactsHistoryBackBox), 1,
                         "Hand");
    back.common.handlers = {HandlerRecord{KwEvt::on_click, {NavControlRecord(w, 23)}}};
    panel.objects = {Picture(w, name, kClientWidth, kClientHeight),
                     PlacesSwitchObject(placesSwitch),
                     HotspotObject(Link(w, 3, RectIn(kPlaceBackBox), kAtlasPlacesWorldMapPageId)),
                     AtlasStickerButton(w, 4, pageId == kAtlasPlacePageId ? 0 : 1),
                     HotspotObject(back)};
    PageRecord page;
    page.templateId = kAtlasPlaceTemplate;
    page.name = w.AddString(name);
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    w.SetBlock(static_cast<std::int32_t>(pageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

void AddPlacesPage(PageDataWriter& w) {
    const int width = kPlacesPageBox.right - kPlacesPageBox.left;
    const int height = kPlacesPageBox.bottom - kPlacesPageBox.top;
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, "placelist", width, height)};
    std::vector<PanelObjectRecord> rows;
    for (int i = 0; i < static_cast<int>(AtlasPlaceRows().size()); ++i) {
        const SampleControl r = PlacesRowRect(i);
        rows.push_back(HotspotObject(PlaceRow(w, 10 + i, RectIn(r, kPlacesPageBox.left, kPlacesPageBox.top),
                                              AtlasPlaceRows()[static_cast<std::size_t>(i)].page),
                                     KwObj::NoCloseHotspot));
    }
    panel.extra = PlacesPanelExtra(std::move(rows), "places");
    PageRecord page;
    page.pageType = KwPage::PLACES_PAGE;
    page.templateId = kAtlasPlacesTemplate;
    page.name = w.AddString("placelist");
    page.panels = {PagePanelRecord{KwPanel::Places, panel}};
    w.SetBlock(static_cast<std::int32_t>(kAtlasPlacesPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

// ---- pictures ------------------------------------------------------------------------------

std::uint8_t White() { return CubeIndex(5, 5, 5); }
std::uint8_t Ink() { return CubeIndex(0, 0, 1); }

void DrawBox(TitleBitmap& b, const SampleControl& c, std::uint8_t fill, const char* label) {
    b.FillRect(c.left, c.top, c.right, c.bottom, fill);
    b.FrameRect(c.left, c.top, c.right, c.bottom, 2, White());
    b.DrawText(c.CentreX() - TitleBitmap::TextWidth(label, 2) / 2, c.CentreY() - 7, label, 2, White());
}

// Riverton from across its river: sky, hills, the town's towers and the
// water with the towers' reflections.
TitleBitmap Landscape() {
    TitleBitmap b(kClientWidth, kClientHeight, CubeIndex(2, 4, 5));
    for (int band = 0; band < 6; ++band)
        b.FillRect(0, band * 30, kClientWidth, band * 30 + 30, CubeIndex(band / 2, 3 + band / 3, 5));
    b.FillCircle(520, 70, 34, CubeIndex(5, 5, 1));
    b.FillCircle(120, 90, 18, White());
    b.FillCircle(145, 84, 22, White());
    b.FillCircle(172, 92, 16, White());
    for (const auto& hill : {std::array<int, 3>{90, 330, 150}, {300, 350, 170}, {520, 340, 160}, {640, 330, 110}})
        b.FillCircle(hill[0], hill[1], hill[2], CubeIndex(1, 3, 1));
    b.FillRect(0, 300, kClientWidth, 330, CubeIndex(1, 3, 0));
    // The town: towers of several heights with lit windows.
    const int towers[][3] = {{180, 40, 120}, {226, 30, 90}, {262, 46, 150}, {314, 34, 100},
                             {354, 28, 130}, {388, 44, 80}, {438, 36, 110}};
    for (const auto& t : towers) {
        const int left = t[0];
        const int right = t[0] + t[1];
        const int top = 300 - t[2];
        b.FillRect(left, top, right, 300, CubeIndex(3, 2, 2));
        for (int y = top + 8; y + 8 < 300; y += 16)
            for (int x = left + 6; x + 6 < right; x += 12) b.FillRect(x, y, x + 5, y + 7, CubeIndex(5, 5, 3));
    }
    // The river and the reflections.
    b.FillRect(0, 330, kClientWidth, 390, CubeIndex(0, 2, 4));
    for (const auto& t : towers) b.FillRect(t[0] + 4, 334, t[0] + t[1] - 4, 334 + t[2] / 4, CubeIndex(1, 2, 4));
    for (int x = 0; x < kClientWidth; x += 40)
        b.FillRect(x, 350 + (x / 40 % 3) * 10, x + 24, 352 + (x / 40 % 3) * 10, White());
    b.FillRect(0, 390, kClientWidth, kClientHeight, CubeIndex(1, 1, 2));
    b.DrawText(24, 20, "RIVERTON", 6, White());
    DrawBox(b, kPlaceBackBox, CubeIndex(0, 1, 3), "<MAP");
    DrawBox(b, kPlaceHistoryBackBox, CubeIndex(4, 0, 0), "<BACK");
    return b;
}

// The facts side: the flag, a small outline map and the facts.
TitleBitmap Facts() {
    TitleBitmap b(kClientWidth, kClientHeight, CubeIndex(5, 5, 4));
    b.DrawText(24, 20, "RIVERTON FACTS", 5, Ink());
    // The flag, on a pole.
    b.FillRect(40, 90, 44, 300, CubeIndex(2, 2, 2));
    DrawRivertonFlag(b, 44, 90, 200, 120);
    // An outline of the land with the river and the town.
    b.FillRect(300, 90, 600, 300, CubeIndex(0, 2, 4));
    b.FillCircle(420, 190, 90, CubeIndex(1, 4, 1));
    b.FillCircle(500, 200, 70, CubeIndex(1, 4, 1));
    b.FillRect(320, 192, 580, 198, CubeIndex(0, 1, 5));
    b.FillCircle(450, 186, 7, CubeIndex(5, 0, 0));
    b.FrameRect(300, 90, 600, 300, 2, Ink());
    const char* const facts[] = {"CAPITAL - RIVERTON", "PEOPLE - 120000", "RIVER - SILVERRUN", "HIGHEST HILL - 412 M"};
    int y = 320;
    for (const char* fact : facts) {
        b.DrawText(40, y, fact, 2, Ink());
        y += 18;
    }
    DrawBox(b, kPlaceBackBox, CubeIndex(0, 1, 3), "<MAP");
    DrawBox(b, kPlaceFactsHistoryBackBox, CubeIndex(4, 0, 0), "<BACK");
    return b;
}

TitleBitmap PlaceList() {
    const int width = kPlacesPageBox.right - kPlacesPageBox.left;
    const int height = kPlacesPageBox.bottom - kPlacesPageBox.top;
    TitleBitmap b(width, height, CubeIndex(1, 1, 3));
    b.FillRect(0, 0, width, 50, CubeIndex(0, 1, 2));
    b.DrawText((width - TitleBitmap::TextWidth("PLACES", 4)) / 2, 12, "PLACES", 4, CubeIndex(5, 5, 3));
    for (int i = 0; i < static_cast<int>(AtlasPlaceRows().size()); ++i) {
        SampleControl r = PlacesRowRect(i);
        r = SampleControl{r.left - kPlacesPageBox.left, r.top - kPlacesPageBox.top, r.right - kPlacesPageBox.left,
                          r.bottom - kPlacesPageBox.top};
        DrawBox(b, r, CubeIndex(0, 2 + i % 2, 3), AtlasPlaceRows()[static_cast<std::size_t>(i)].label);
    }
    b.FrameRect(0, 0, width, height, 3, White());
    return b;
}

}  // namespace

void DrawRivertonFlag(TitleBitmap& b, int left, int top, int width, int height) {
    const int band = height / 3;
    b.FillRect(left, top, left + width, top + band, CubeIndex(0, 2, 4));
    b.FillRect(left, top + band, left + width, top + 2 * band, White());
    b.FillRect(left, top + 2 * band, left + width, top + height, CubeIndex(0, 3, 1));
    b.FillCircle(left + width / 2, top + height / 2, height * 2 / 15, CubeIndex(5, 4, 0));
    b.FrameRect(left, top, left + width, top + height, height >= 100 ? 2 : 1, Ink());
}

const std::vector<AtlasPlaceRow>& AtlasPlaceRows() {
    static const std::vector<AtlasPlaceRow> rows = {
        // The facts are the switch's other side, not a place of the list.
        // BEDROOM first, where the bedroom has nothing to click, so that
        // quick clicks on it after the first are acted on by nothing.
        {"BEDROOM", kAtlasPlacesBedroomPageId},
        {"RIVERTON", kAtlasPlacePageId},
        {"WORLD MAP", kAtlasPlacesWorldMapPageId},
    };
    return rows;
}

SampleControl PlacesRowRect(int row) {
    // The rows end well inside the places page: left of the bedroom's door.
    const int top = kPlacesPageBox.top + kPlacesRowTop + row * kPlacesRowHeight;
    return SampleControl{kPlacesPageBox.left + 36, top, kPlacesPageBox.right - 36, top + kPlacesRowHeight - 10};
}

PanelObjectRecord PlacesSwitchObject(HotspotRecord record) {
    return {KwObj::PlacesSwitch, [record](QMCOutArchive& out) { WriteHotspot(out, record); }};
}

RecordWriter PlacesPanelExtra(std::vector<PanelObjectRecord> objects, std::string name) {
    return [objects = std::move(objects), name = std::move(name)](QMCOutArchive& out) {
        const std::vector<std::uint8_t> block = CaptureBytes([&objects](QMCOutArchive& o) {
            o.WriteCount(static_cast<std::uint32_t>(objects.size()));
            for (const PanelObjectRecord& object : objects) WritePanelObject(o, object);
        });
        out.WriteInt32(static_cast<std::int32_t>(block.size()));
        out.Write(block.data(), static_cast<std::int32_t>(block.size()));
        out.WriteString(name.c_str());
    };
}

PanelObjectRecord AtlasPlacesLink(PageDataWriter& w, std::int32_t id, int panelLeft) {
    return HotspotObject(Link(w, id, RectIn(kAtlasPlacesLink, panelLeft), kAtlasPlacePageId));
}

void DrawAtlasPlacesLink(TitleBitmap& picture, int panelLeft) {
    const SampleControl& l = kAtlasPlacesLink;
    DrawBox(picture, SampleControl{l.left - panelLeft, l.top, l.right - panelLeft, l.bottom}, CubeIndex(0, 3, 1),
            "PLACES>");
}

void AddAtlasPlaces(PageDataWriter& w) {
    w.templates.push_back(
        OnePanelTemplate(KwPage::BASE_PAGE, kAtlasPlaceTemplate, QMCSize(kClientWidth, kClientHeight)));
    // The places page opens where the page box is, once at a time; its one
    // panel lists the places.
    TemplateRecord places = OnePanelTemplate(
        KwPage::PLACES_PAGE, kAtlasPlacesTemplate,
        QMCSize(kPlacesPageBox.right - kPlacesPageBox.left, kPlacesPageBox.bottom - kPlacesPageBox.top));
    places.positionFlag = 1;
    places.position = QMCPoint(kPlacesPageBox.left, kPlacesPageBox.top);
    places.singleInstance = 1;
    // The header band is where the page is dragged.
    places.rectFlag = 1;
    places.rect = QMCRect(0, 0, kPlacesPageBox.right - kPlacesPageBox.left, 50);
    places.panels[0].type = KwPanel::Places;
    w.templates.push_back(places);

    AddPlaceSide(w, kAtlasPlacePageId, "place1");
    AddPlaceSide(w, kAtlasPlaceFactsPageId, "place2");
    AddPlacesPage(w);
}

void AddAtlasPlaceEntries(TitleStateBlock& block) {
    // The place is known by its first side: the places page opens over it,
    // its second side shows the facts.
    block.places.push_back(
        PlaceRecord{static_cast<std::int32_t>(kAtlasPlacePageId), kAtlasPlacesPageId, kAtlasPlaceFactsPageId});
}

bool WriteAtlasPlacesPictures(const std::string& dir) {
    bool ok = Landscape().Write(dir + "/place1.dib");
    ok = Facts().Write(dir + "/place2.dib") && ok;
    ok = PlaceList().Write(dir + "/placelist.dib") && ok;
    return ok;
}

}  // namespace pwtools
