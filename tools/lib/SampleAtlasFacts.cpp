#include "tools/lib/SampleAtlasFacts.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/FactsRecords.h"
#include "tools/lib/IndexFileWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasStickers.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/TitleActionRecords.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

namespace {

constexpr int kPanelHeight = 460;
constexpr int kPairCount = 13;  // AB, CD, ... YZ
const char* const kBarPictures[8] = {"sbup",   "sbdown",   "sbthumb",   "sbtrack",
                                     "sbupdn", "sbdowndn", "sbthumbdn", "sbtrackdn"};

// How a card's flag is drawn.
enum class Flag { kStripesSun, kMapleBars, kThreeBands, kDisc, kBandsEdged, kCross };

struct FactCard {
    const char* tab;
    const char* name;
    const char* capital;
    const char* continent;
    const char* language;
    Flag flag;
    std::uint8_t colours[3];
    int seed;  // the shape of the land on its small map
};

const std::vector<FactCard>& Cards() {
    static const std::vector<FactCard> cards = {
        {"ARG",
         "ARGENTINA",
         "BUENOS AIRES",
         "SOUTH AMERICA",
         "SPANISH",
         Flag::kStripesSun,
         {CubeIndex(3, 4, 5), CubeIndex(5, 5, 5), CubeIndex(5, 4, 0)},
         1},
        {"CAN",
         "CANADA",
         "OTTAWA",
         "NORTH AMERICA",
         "ENGLISH FRENCH",
         Flag::kMapleBars,
         {CubeIndex(5, 0, 0), CubeIndex(5, 5, 5), CubeIndex(5, 0, 0)},
         2},
        {"EGY",
         "EGYPT",
         "CAIRO",
         "AFRICA",
         "ARABIC",
         Flag::kThreeBands,
         {CubeIndex(4, 0, 0), CubeIndex(5, 5, 5), CubeIndex(0, 0, 0)},
         3},
        {"JPN",
         "JAPAN",
         "TOKYO",
         "ASIA",
         "JAPANESE",
         Flag::kDisc,
         {CubeIndex(5, 5, 5), CubeIndex(4, 0, 0), CubeIndex(5, 5, 5)},
         4},
        {"KEN",
         "KENYA",
         "NAIROBI",
         "AFRICA",
         "SWAHILI ENGLISH",
         Flag::kBandsEdged,
         {CubeIndex(0, 0, 0), CubeIndex(4, 0, 0), CubeIndex(0, 3, 0)},
         5},
        {"NOR",
         "NORWAY",
         "OSLO",
         "EUROPE",
         "NORWEGIAN",
         Flag::kCross,
         {CubeIndex(4, 0, 0), CubeIndex(5, 5, 5), CubeIndex(0, 0, 3)},
         6},
    };
    return cards;
}

QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }

SampleControl TabBox(int i) {
    return SampleControl{kFactsTab0.left + i * kFactsTabStep, kFactsTab0.top, kFactsTab0.right + i * kFactsTabStep,
                         kFactsTab0.bottom};
}

std::string PairLabel(int pair) { return {static_cast<char>('A' + 2 * pair), static_cast<char>('B' + 2 * pair)}; }

// The bar's tabs over the sample's index list: a letter pair's items run
// from its first place to its last (four items a list row); a pair with no
// place points at the next place and holds no row of its own. The list
// brings no row past its last top row (the rows it shows less than all) to
// the top: a pair whose first place (or the next place) lies there or past
// it takes the list to its end. Those pairs (GH to YZ here) make the
// list's end: a tab of its own (the second, after AB, which stays first:
// selected when the page opens and by a click on no tab) spanning them on
// the bar and alone holding the last top row. So wherever the list comes
// to its end, by a pair, its thumb or its arrows, the bar lights that span,
// the letters of every place then shown, and never a pair lit before over
// places gone from view; a click on a pair in the span still picks the
// pair, a later tab.
std::vector<AZBarTab> Tabs() {
    const std::vector<AtlasPlaceIndexEntry>& places = AtlasPlaceIndexEntries();
    const int count = static_cast<int>(places.size());
    const int lastTop = std::max(0, count - kFactsListRows);
    std::vector<AZBarTab> tabs;
    int endPair = kPairCount;  // the first pair that takes the list to its end
    for (int pair = 0; pair < kPairCount; ++pair) {
        const char low = static_cast<char>('A' + 2 * pair);
        int first = 0;
        while (first < count && places[static_cast<std::size_t>(first)].text[0] < low) ++first;
        int last = first;
        while (last < count && places[static_cast<std::size_t>(last)].text[0] <= low + 1) ++last;
        AZBarTab tab;
        tab.highlight = "azhi" + std::to_string(pair);
        if (first < lastTop) {
            tab.firstItem = 4 * first;
            tab.lastItem = last > first ? 4 * std::min(last, lastTop) - 1 : tab.firstItem - 1;
        } else {
            // The list's last top row, which the end's tab holds.
            endPair = std::min(endPair, pair);
            tab.firstItem = 4 * lastTop;
            tab.lastItem = tab.firstItem - 1;
        }
        tab.left = kFactsAZBar.left + pair * kFactsAZTabWidth;
        tab.width = kFactsAZTabWidth;
        tabs.push_back(tab);
    }
    AZBarTab end;
    end.highlight = kFactsAZEndHighlight;
    end.firstItem = 4 * lastTop;
    end.lastItem = end.firstItem + 3;
    end.left = kFactsAZBar.left + endPair * kFactsAZTabWidth;
    end.width = (kPairCount - endPair) * kFactsAZTabWidth;
    tabs.insert(tabs.begin() + 1, end);
    return tabs;
}

HotspotRecord Spot(PageDataWriter& w, std::int32_t id, const SampleControl& at, ActionRecord action) {
    HotspotRecord spot;
    spot.common = Common(w, id, RectOf(at), 3, "Hand");
    spot.common.handlers = {HandlerRecord{KwEvt::on_click, {std::move(action)}}};
    return spot;
}

// The mark under the tab of the card open.
constexpr std::int32_t kFactsOpenTabMarkId = 30;
constexpr int kFactsOpenTabMarkHeight = 6;
SampleControl OpenTabMark(int card) {
    const SampleControl t = TabBox(card);
    return SampleControl{t.left + 2, t.bottom + 3, t.right - 2, t.bottom + 3 + kFactsOpenTabMarkHeight};
}

// Tab i clicked: the mark moves under it.
ActionRecord OpenTabMarked(int card) {
    constexpr std::int32_t kPropLeft = 1;
    ScriptRecord script;
    script.assignments = {{ExpressionRecord::Of(ValueRecord::Object(kFactsOpenTabMarkId, kPropLeft, 1)),
                           ExpressionRecord::Of(ValueRecord::Number(OpenTabMark(card).left))}};
    script.code = {4, 0};
    return CommandAction(script);
}

// The fact file showing the card first, under the page id of the first or
// the second set; its tabs change the card on this page.
void AddFactsPage(PageDataWriter& w, int shown, std::uint32_t firstPageId, std::int32_t templateId) {
    const std::uint32_t pageId = firstPageId + static_cast<std::uint32_t>(shown);
    PanelInstanceRecord content;
    content.id = 1;
    BitmapRecord backdrop;
    backdrop.common = Common(w, 1, QMCRect(0, 0, 640, kPanelHeight), 0, nullptr);
    backdrop.image = w.AddString("factsbg");
    content.objects.push_back(BitmapObject(backdrop));

    FactFileRecord card;
    card.bitmap.common = Common(w, kFactsCardId, RectOf(kFactsCard), 1, nullptr);
    // The fact file opens at its first card: the cards from the one shown,
    // round to the one before it.
    const auto slot = [shown](int card) { return (card - shown + kFactsCardCount) % kFactsCardCount; };
    for (int i = 0; i < kFactsCardCount; ++i)
        card.names.push_back(w.AddString("factcard" + std::to_string((shown + i) % kFactsCardCount)));
    card.bitmap.image = card.names.front();
    content.objects.push_back(FactFileObject(card));

    AZBarRecord bar;
    bar.common = Common(w, kFactsAZBarId, RectOf(kFactsAZBar), 2, "Hand");
    bar.picture = "azbar";
    bar.clickSound = kFactsFlickSound;
    bar.tabs = Tabs();
    content.objects.push_back(AZBarObject(bar));

    CollageRecord list;
    list.common = Common(w, 4, RectOf(kFactsList), 1, nullptr);
    list.background = QMCColour(255, 255, 230);
    list.sourceFields = IndexDataWriter(IndexDataFields{kSampleIndexParagraphStyle, kFactFileIndexName, "", 100});
    content.objects.push_back(CollageObject(list));
    ScrollBarRecord scroll;
    scroll.client.id = 5;
    scroll.client.rect = RectOf(kFactsListBar);
    scroll.client.cursor = w.AddString("Hand");
    for (std::size_t i = 0; i < scroll.bitmaps.size(); ++i) scroll.bitmaps[i] = w.AddString(kBarPictures[i]);
    scroll.repeat = {1, 1, 1, 2};
    content.objects.push_back(ScrollBarObject(scroll));
    CollageButtonRecord open;
    open.button.common = Common(w, 9, RectOf(kFactsOpen), 1, "Hand");
    open.button.up = w.AddString("openup");
    open.button.down = w.AddString("opendn");
    content.objects.push_back(CollageButtonObject(open));
    GroupCollageRecord group;
    group.common = Common(w, 6, RectOf(kFactsList), 2, nullptr);
    group.collage = 4;
    group.scrollBar = 5;
    group.indexBar = kFactsAZBarId;
    group.buttons = {9};
    content.objects.push_back(GroupCollageObject(group));

    // The card's sticker, shown while the card the page opened at is: a tab
    // turned to another card hides it (the button awards that one card's).
    content.objects.push_back(AtlasStickerButton(w, kFactsStickerId, kFactCardStickers + shown, kFactsStickerBox));
    // The tab of the card open is marked: under the card the page opens at,
    // and under the tab clicked last.
    BitmapRecord mark;
    mark.common = Common(w, kFactsOpenTabMarkId, RectOf(OpenTabMark(shown)), 1, nullptr);
    mark.image = w.AddString("facttabmark");
    content.objects.push_back(BitmapObject(mark));
    for (int i = 0; i < kFactsCardCount; ++i) {
        HotspotRecord tab = Spot(w, 10 + i, TabBox(i), SendMessageIntRecord(pageId, 1, kFactsCardId, slot(i)));
        tab.common.handlers.front().actions.push_back(
            ShowStickerButtonWhen(kFactsStickerId, ExpressionRecord::Of(ValueRecord::Logical(i == shown))));
        tab.common.handlers.front().actions.push_back(OpenTabMarked(i));
        content.objects.push_back(HotspotObject(tab));
    }
    MiniPhotoRecord photo;
    photo.bitmap.common = Common(w, 7, RectOf(kFactsMiniPhoto), 2, "Hand");
    photo.bitmap.image = w.AddString("factphoto");
    photo.trekNumber = 1;
    photo.trekPart = 1;
    content.objects.push_back(MiniPhotoObject(photo));
    // BACK goes back the way the user came (the page history's back
    // command): the bedroom, the INDEX, the options' list of places.
    content.objects.push_back(HotspotObject(Spot(w, 8, kFactsBack, NavControlRecord(w, 23))));

    PageRecord page;
    page.templateId = templateId;
    page.name = w.AddString("facts");
    page.panels = {PagePanelRecord{KwPanel::Display, std::move(content)}};
    w.SetBlock(static_cast<std::int32_t>(pageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

// ---- pictures -------------------------------------------------------------------------------

std::uint8_t White() { return CubeIndex(5, 5, 5); }
std::uint8_t Ink() { return CubeIndex(0, 0, 1); }
std::uint8_t Paper() { return CubeIndex(5, 5, 4); }

void DrawFlag(TitleBitmap& b, int x, int y, int w, int h, const FactCard& card) {
    const std::uint8_t* c = card.colours;
    switch (card.flag) {
        case Flag::kStripesSun:
        case Flag::kThreeBands:
        case Flag::kBandsEdged:
            for (int band = 0; band < 3; ++band) {
                // Sun stripes: the outer colour top and bottom, the sun in the middle.
                const std::uint8_t colour = card.flag == Flag::kStripesSun && band == 2 ? c[0] : c[band];
                b.FillRect(x, y + band * h / 3, x + w, y + (band + 1) * h / 3, colour);
            }
            if (card.flag == Flag::kStripesSun) b.FillCircle(x + w / 2, y + h / 2, h / 8, c[2]);
            if (card.flag == Flag::kBandsEdged) {
                b.FillRect(x, y + h / 3 - 2, x + w, y + h / 3 + 2, White());
                b.FillRect(x, y + 2 * h / 3 - 2, x + w, y + 2 * h / 3 + 2, White());
            }
            break;
        case Flag::kMapleBars:
            b.FillRect(x, y, x + w, y + h, c[1]);
            b.FillRect(x, y, x + w / 4, y + h, c[0]);
            b.FillRect(x + 3 * w / 4, y, x + w, y + h, c[2]);
            b.FillCircle(x + w / 2, y + h / 2, h / 5, c[0]);
            b.FillRect(x + w / 2 - 2, y + h / 2, x + w / 2 + 2, y + h / 2 + h / 3, c[0]);
            break;
        case Flag::kDisc:
            b.FillRect(x, y, x + w, y + h, c[0]);
            b.FillCircle(x + w / 2, y + h / 2, h / 4, c[1]);
            break;
        case Flag::kCross:
            b.FillRect(x, y, x + w, y + h, c[0]);
            b.FillRect(x + w / 3 - 8, y, x + w / 3 + 8, y + h, c[1]);
            b.FillRect(x, y + h / 2 - 8, x + w, y + h / 2 + 8, c[1]);
            b.FillRect(x + w / 3 - 4, y, x + w / 3 + 4, y + h, c[2]);
            b.FillRect(x, y + h / 2 - 4, x + w, y + h / 2 + 4, c[2]);
            break;
    }
    b.FrameRect(x, y, x + w, y + h, 1, Ink());
}

// A small map: sea, a coast of overlapping hills of land, and the capital.
void DrawSmallMap(TitleBitmap& b, int x, int y, int w, int h, int seed) {
    b.FillRect(x, y, x + w, y + h, CubeIndex(1, 3, 5));
    for (int i = 0; i < 7; ++i) {
        const int cx = x + 20 + (seed * 37 + i * 23) % (w - 40);
        const int cy = y + 18 + (seed * 19 + i * 29) % (h - 36);
        b.FillCircle(cx, cy, 10 + (seed + i) % 4 * 4, CubeIndex(1 + i % 2, 4, 1));
    }
    const int capX = x + 20 + (seed * 37 + 3 * 23) % (w - 40);
    const int capY = y + 18 + (seed * 19 + 3 * 29) % (h - 36);
    b.FillCircle(capX, capY, 4, CubeIndex(5, 0, 0));
    b.FillCircle(capX, capY, 1, White());
    b.FrameRect(x, y, x + w, y + h, 2, Ink());
}

TitleBitmap CardPicture(const FactCard& card) {
    const int w = kFactsCard.right - kFactsCard.left;
    const int h = kFactsCard.bottom - kFactsCard.top;
    TitleBitmap b(w, h, Paper());
    b.FillRect(0, 0, w, 40, CubeIndex(0, 1, 3));
    b.DrawText((w - TitleBitmap::TextWidth(card.name, 3)) / 2, 10, card.name, 3, White());
    DrawFlag(b, 16, 56, 110, 70, card);
    DrawSmallMap(b, 146, 52, 138, 104, card.seed);
    const std::pair<const char*, const char*> facts[] = {
        {"CAPITAL", card.capital}, {"CONTINENT", card.continent}, {"LANGUAGE", card.language}};
    int y = 172;
    for (const auto& [label, value] : facts) {
        b.DrawText(16, y, label, 1, CubeIndex(2, 1, 0));
        b.DrawText(16, y + 12, value, 2, Ink());
        b.FillRect(16, y + 32, w - 16, y + 33, CubeIndex(4, 4, 3));
        y += 40;
    }
    b.DrawText(w - 16 - TitleBitmap::TextWidth("FACT FILE", 1), h - 14, "FACT FILE", 1, CubeIndex(2, 2, 2));
    b.FrameRect(0, 0, w, h, 3, Ink());
    return b;
}

TitleBitmap Backdrop() {
    TitleBitmap b(640, kPanelHeight, CubeIndex(3, 2, 1));
    // The grain of the desk.
    for (int y = 6; y < kPanelHeight; y += 14) b.FillRect(0, y, 640, y + 1, CubeIndex(2, 1, 0));
    b.DrawText((640 - TitleBitmap::TextWidth("FACT FILE", 4)) / 2, 12, "FACT FILE", 4, White());
    // The card's shadow and the tabs under it.
    b.FillRect(kFactsCard.left + 6, kFactsCard.top + 6, kFactsCard.right + 6, kFactsCard.bottom + 6,
               CubeIndex(1, 1, 0));
    for (int i = 0; i < kFactsCardCount; ++i) {
        const SampleControl t = TabBox(i);
        b.FillRect(t.left + 2, t.top, t.right - 2, t.bottom, CubeIndex(5, 4, 2));
        b.FrameRect(t.left + 2, t.top, t.right - 2, t.bottom, 2, Ink());
        const std::string label = Cards()[static_cast<std::size_t>(i)].tab;
        b.DrawText(t.CentreX() - TitleBitmap::TextWidth(label, 2) / 2, t.top + 8, label, 2, Ink());
    }
    // The index's frame.
    b.FillRect(kFactsAZBar.left - 6, kFactsAZBar.top - 6, kFactsListBar.right + 6, kFactsList.bottom + 6, Paper());
    b.FrameRect(kFactsAZBar.left - 6, kFactsAZBar.top - 6, kFactsListBar.right + 6, kFactsList.bottom + 6, 3, Ink());
    b.DrawText(kFactsList.left, kFactsList.bottom + 14, "INDEX OF PLACES: CLICK ONE, THEN OPEN", 1, White());
    // The trek photo's mount.
    const SampleControl& m = kFactsMiniPhoto;
    b.FillRect(m.left - 6, m.top - 6, m.right + 6, m.bottom + 6, White());
    b.FillRect(m.left, m.top, m.right, m.bottom, CubeIndex(2, 2, 2));
    b.DrawText(m.left - 6 - TitleBitmap::TextWidth("TREK PHOTO", 1) - 8, m.top + 8, "TREK PHOTO", 1, White());
    b.DrawText(m.left - 6 - TitleBitmap::TextWidth("PART 1", 1) - 8, m.top + 22, "PART 1", 1, White());
    // BACK.
    const SampleControl& k = kFactsBack;
    b.FillRect(k.left, k.top, k.right, k.bottom, CubeIndex(0, 2, 4));
    b.FrameRect(k.left, k.top, k.right, k.bottom, 3, White());
    b.DrawText(k.CentreX() - TitleBitmap::TextWidth("BACK", 3) / 2, k.top + 10, "BACK", 3, White());
    return b;
}

TitleBitmap PairPicture(int pair, std::uint8_t face, std::uint8_t ink) {
    const int h = kFactsAZBar.bottom - kFactsAZBar.top;
    TitleBitmap b(kFactsAZTabWidth, h, face);
    const std::string label = PairLabel(pair);
    b.DrawText((kFactsAZTabWidth - TitleBitmap::TextWidth(label, 1)) / 2 + 1, (h - 7) / 2, label, 1, ink);
    b.FrameRect(0, 0, kFactsAZTabWidth, h, 1, ink);
    return b;
}

// The list's end lit: the pairs of its span in the colours of a lit pair,
// framed as one tab.
TitleBitmap EndPicture(const AZBarTab& end) {
    const int h = kFactsAZBar.bottom - kFactsAZBar.top;
    TitleBitmap b(end.width, h, CubeIndex(5, 4, 0));
    const int firstPair = (end.left - kFactsAZBar.left) / kFactsAZTabWidth;
    for (int x = 0; x < end.width; x += kFactsAZTabWidth) {
        const std::string label = PairLabel(firstPair + x / kFactsAZTabWidth);
        b.DrawText(x + (kFactsAZTabWidth - TitleBitmap::TextWidth(label, 1)) / 2 + 1, (h - 7) / 2, label, 1,
                   CubeIndex(2, 0, 0));
    }
    b.FrameRect(0, 0, end.width, h, 1, CubeIndex(2, 0, 0));
    return b;
}

bool WriteAZBarPictures(const std::string& dir) {
    const int h = kFactsAZBar.bottom - kFactsAZBar.top;
    TitleBitmap strip(kFactsAZBar.right - kFactsAZBar.left, h, CubeIndex(3, 4, 5));
    bool ok = true;
    for (int pair = 0; pair < kPairCount; ++pair) {
        const TitleBitmap tab = PairPicture(pair, pair % 2 == 0 ? CubeIndex(3, 4, 5) : CubeIndex(4, 5, 5), Ink());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < kFactsAZTabWidth; ++x) strip.Set(pair * kFactsAZTabWidth + x, y, tab.At(x, y));
        ok = PairPicture(pair, CubeIndex(5, 4, 0), CubeIndex(2, 0, 0))
                 .Write(dir + "/azhi" + std::to_string(pair) + ".dib") &&
             ok;
    }
    ok = EndPicture(Tabs()[1]).Write(dir + "/" + kFactsAZEndHighlight + ".dib") && ok;
    return strip.Write(dir + "/azbar.dib") && ok;
}

// The trek photo: snowy peaks under a sky, a lake in front.
TitleBitmap TrekPhoto() {
    const int w = kFactsMiniPhoto.right - kFactsMiniPhoto.left;
    const int h = kFactsMiniPhoto.bottom - kFactsMiniPhoto.top;
    TitleBitmap b(w, h, CubeIndex(3, 4, 5));
    b.FillCircle(w - 12, 10, 6, CubeIndex(5, 5, 1));
    const int peaks[][2] = {{18, 12}, {40, 18}, {54, 26}};
    for (const auto& [px, top] : peaks) {
        for (int y = top; y < h - 12; ++y) {
            const int half = (y - top) * 3 / 4;
            b.FillRect(px - half, y, px + half + 1, y + 1, y < top + 6 ? White() : CubeIndex(1, 2, 1));
        }
    }
    b.FillRect(0, h - 12, w, h, CubeIndex(0, 2, 4));
    b.FrameRect(0, 0, w, h, 1, Ink());
    return b;
}

// The flick of a card: a short burst of noise that dies away.
Samples Flick(std::uint32_t rate) {
    Samples s;
    std::uint32_t noise = 12345;
    const auto n = static_cast<std::size_t>(rate / 25);
    for (std::size_t i = 0; i < n; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double fade = 1.0 - static_cast<double>(i) / static_cast<double>(n);
        const int value = static_cast<int>((noise >> 16) & 0x7FFF) - 0x4000;
        s.push_back(static_cast<std::int16_t>(value * fade * fade));
    }
    return s;
}

}  // namespace

void AddSampleAtlasFacts(PageDataWriter& w) {
    TemplateRecord t;
    t.pageType = KwPage::BASE_PAGE;
    t.id = kAtlasFactsTemplate;
    t.size = PageAreaSize();
    t.panelIds = {1};
    PanelRecord panel;
    panel.type = KwPanel::Display;
    panel.id = 1;
    panel.colour = QMCColour(96, 64, 32);
    panel.size = QMCSize(640, kPanelHeight);
    t.panels = {panel};
    t.handlers = {HandlerRecord{KwEvt::on_open, {}}};
    w.templates.push_back(t);
    TemplateRecord indexed = t;
    indexed.id = kAtlasFactsIndexedTemplate;
    indexed.miscWord1 = 1;  // out of the page history
    w.templates.push_back(indexed);
    for (int card = 0; card < kFactsCardCount; ++card) {
        AddFactsPage(w, card, kAtlasFactsPageId, kAtlasFactsTemplate);
        AddFactsPage(w, card, kAtlasFactsIndexedPageId, kAtlasFactsIndexedTemplate);
    }
}

const std::vector<AtlasPlaceIndexEntry>& AtlasPlaceIndexEntries() {
    // The cards: 0 Argentina, 1 Canada, 2 Egypt, 3 Japan, 4 Kenya, 5 Norway.
    static const std::vector<AtlasPlaceIndexEntry> entries = {
        {"Alexandria", 2}, {"Argentina", 0}, {"Bergen", 5},  {"Buenos Aires", 0}, {"Cairo", 2},     {"Canada", 1},
        {"Cordoba", 0},    {"Egypt", 2},     {"Japan", 3},   {"Kenya", 4},        {"Kyoto", 3},     {"Luxor", 2},
        {"Mombasa", 4},    {"Montreal", 1},  {"Nairobi", 4}, {"Norway", 5},       {"Osaka", 3},     {"Oslo", 5},
        {"Ottawa", 1},     {"Rosario", 0},   {"Tokyo", 3},   {"Toronto", 1},      {"Vancouver", 1},
    };
    return entries;
}

namespace {

// The places index opening the cards of the fact file under its first or
// second set of page ids, through the title state as the sample's own
// index does.
bool WritePlacesIndex(const std::string& path, std::uint32_t firstPageId) {
    std::vector<IndexFileEntry> entries;
    for (const AtlasPlaceIndexEntry& place : AtlasPlaceIndexEntries()) {
        entries.push_back(
            IndexFileEntry{place.text, 1, ListNavigationTarget(firstPageId + static_cast<std::uint32_t>(place.card))});
    }
    return WriteIndexFile(path, entries);
}

}  // namespace

bool WriteAtlasPlacesIndexFile(const std::string& path) { return WritePlacesIndex(path, kAtlasFactsPageId); }

bool WriteAtlasFactFileIndexFile(const std::string& path) { return WritePlacesIndex(path, kAtlasFactsIndexedPageId); }

bool WriteSampleAtlasFactsFiles(const std::string& dir) {
    bool ok = Backdrop().Write(dir + "/factsbg.dib");
    // The open card's tab's mark: a red bar.
    {
        const SampleControl m = OpenTabMark(0);
        ok = TitleBitmap(m.right - m.left, m.bottom - m.top, CubeIndex(5, 0, 0)).Write(dir + "/facttabmark.dib") && ok;
    }
    for (int i = 0; i < kFactsCardCount; ++i)
        ok = CardPicture(Cards()[static_cast<std::size_t>(i)]).Write(dir + "/factcard" + std::to_string(i) + ".dib") &&
             ok;
    ok = WriteAZBarPictures(dir) && ok;
    ok = TrekPhoto().Write(dir + "/factphoto.dib") && ok;
    ok = WriteBytes(dir + "/" + kFactsFlickSound + ".wav", PcmWaveFile(1, 22050, 16, Flick(22050))) && ok;
    return ok;
}

}  // namespace pwtools
