#include "tests/program/crawl/CrawlStage.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <strings.h>

#include "app/QMCCursorTable.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "app/QMCPageWindowService.h"
#include "core/QMCGeometry.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "app/QMCPageHistory.h"
#include "stage/QMCAnimHotspot.h"
#include "stage/QMCBasicHotspot.h"
#include "stage/QMCButton.h"
#include "stage/QMCCollage.h"
#include "stage/QMCControlStrip.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCFramedPage.h"
#include "stage/QMCListDataSource.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "stage/QMCScrollBar.h"
#include "stage/QMCSprite.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCFramePages.h"
#include "title/data/QMCTitleState.h"
#include "title/screens/QMCDragger.h"
#include "title/screens/QMCFacts.h"
#include "title/screens/QMCPostcards.h"
#include "title/screens/QMCToggleButton.h"
#include "title/screens/QMCWorldMap.h"
#include "tests/program/crawl/CrawlCover.h"

namespace crawl {

namespace {

std::string PageName(QMCPageWindow& page) {
    QMCString name;
    page.GetPageName(name);
    return PageNameOf(page.GetPageId(), name.GetBuffer());
}

// The topmost object under `above` (in the panel's order) at the point.
QMCDisplayObject* ObjectUnder(QMCPanel& panel, QMCDisplayObject* above, const QMCPoint& content) {
    QMCDisplayObjectList& objects = panel.GetObjectList();
    QMCDisplayObject* o = objects.GetTail();
    while (o != nullptr && o != above) o = objects.GetPrev(o);
    for (o = o != nullptr ? objects.GetPrev(o) : nullptr; o != nullptr; o = objects.GetPrev(o))
        if (o->HitTest(content) != 0) return o;
    return nullptr;
}

// The part of an object whose parts act apart, as the object's own click
// picks it at the point: its number and its name's ending (".tab3",
// ".play", ".down"). kWhole for an object that acts as one; kNone where a
// click at the point is taken by no part (a control strip off its buttons,
// a notice board off its cards); kDragged for a scroll bar's thumb, which
// takes a press but is dragged, not clicked (see the drags).
constexpr std::int32_t kWhole = -1;
constexpr std::int32_t kNone = -2;
constexpr std::int32_t kDragged = -3;
struct Part {
    std::int32_t index = kWhole;
    std::string name;
    // It acts as a button of its own: each such part is to do something
    // (an A-Z bar's tab, but the one chosen, which by the bar's design
    // changes nothing; a card on a notice board).
    bool button = false;
};

Part PartOf(QMCDisplayObject* object, const QMCPoint& content) {
    Part part;
    if (auto* bar = dynamic_cast<QMCAZBar*>(object)) {
        part.index = bar->TabAt(content);
        part.name = ".tab" + std::to_string(part.index);
        part.button = part.index != bar->GetSelected();
    } else if (auto* strip = dynamic_cast<QMCControlStrip*>(object); strip != nullptr && strip->GetPlayAction() != nullptr) {
        const QMCControlStrip::Part at = strip->PartAt(content);
        part.index = at == QMCControlStrip::kNoPart ? kNone : at;
        part.name = at == QMCControlStrip::kPartPlay ? ".play" : ".rewind";
    } else if (auto* scroll = dynamic_cast<QMCBasicScrollBar*>(object); scroll != nullptr && scroll->IsEnabled() != 0) {
        part.index = scroll->PartAt(content);
        switch (part.index) {
            case QMCBasicScrollBar::kPartUpArrow: part.name = ".up"; break;
            case QMCBasicScrollBar::kPartDownArrow: part.name = ".down"; break;
            case QMCBasicScrollBar::kPartUpperTrack: part.name = ".above"; break;
            case QMCBasicScrollBar::kPartLowerTrack: part.name = ".below"; break;
            case QMCBasicScrollBar::kPartThumb: part.index = kDragged; break;
            default: part.index = kNone; break;
        }
    } else if (auto* board = dynamic_cast<QMCNoticeboard*>(object)) {
        const QMCNoticeboard::Item* card = board->FindCard(content);
        part.index = card != nullptr ? card->position : kNone;
        part.name = card != nullptr ? ".card" + std::to_string(card->position) : "";
        part.button = true;
    }
    if (part.index < 0 && part.index != kNone && part.index != kDragged) part.index = kWhole;
    return part;
}

// Whether the panel is one the page's template keeps in a block of its own,
// shared by the pages of that template (a bar), rather than the page's own.
bool SharedPanel(QMCPageWindow& window, QMCPanel& panel) {
    QMCTemplateStore* store = PageTemplateStore();
    if (store == nullptr) return false;
    const QMCPanelDef* def = store->FindPanelDef(window.GetTemplateIdValue(), panel.GetId(), 0);
    return def != nullptr && def->m_ValueFlag != 0;
}

// Whether choosing the list's item (its double click) is to do something of
// its own (a list the user only chooses from has the base's choose, which
// does nothing), and the item shows a cursor other than the arrow, as the
// list's source shows it with the pointer over it: an item under the arrow
// (a flag that cannot be chosen) makes no such promise.
bool ChooseOpens(QMCCollage& list, std::int32_t item) {
    static const QMCListDataSource::ChooseItem kNothing = QMCListDataSource().GetChooseCallback();
    QMCListDataSource* source = list.GetDataSource();
    if (source == nullptr || source->GetChooseCallback() == kNothing) return false;
    // The item's cursor, as the source selects it; the cursor shown is put back.
    QMCCursorTable& cursors = GetNamedCursorTable();
    const QMCNamedCursor* before = cursors.GetCurrent();
    const char* name = before != nullptr ? before->GetName().GetBuffer() : nullptr;
    const std::string was = name != nullptr ? name : "";
    source->RollOver(item);
    const QMCNamedCursor* now = cursors.GetCurrent();
    const bool hand = now != nullptr && now->GetName().GetBuffer() != nullptr &&
                      strcasecmp(now->GetName().GetBuffer(), "Arrow") != 0;
    if (!was.empty()) cursors.Select(was.c_str());
    return hand;
}

}  // namespace

bool TakesClick(QMCDisplayObject* object) {
    if (object == nullptr || !object->IsVisible()) return false;
    const char* cursor = object->GetCursorName().GetBuffer();
    const bool hand = cursor != nullptr && cursor[0] != 0 && strcasecmp(cursor, "Arrow") != 0;
    return hand || dynamic_cast<QMCCollage*>(object) != nullptr || dynamic_cast<QMCButton*>(object) != nullptr ||
           dynamic_cast<QMCBasicHotspot*>(object) != nullptr || dynamic_cast<QMCAnimHotspot*>(object) != nullptr;
}

std::string PageNameOf(std::uint32_t id, const char* name) {
    std::string text = std::to_string(id) + ":" + (name != nullptr ? name : "");
    for (char& c : text)
        if (c == ' ' || c == '+' || c == '/' || c == '|' || c == '\t') c = '_';
    return text;
}

void ForEachTitlePage(const std::function<void(const std::string& name, QMCPage& page)>& each) {
    QMCPageData* data = QMCPageData::GetCurrent();
    QMCTemplateStore* store = PageTemplateStore();
    for (std::int32_t block = 1; data != nullptr && block < data->GetBlockCount(); ++block) {
        if (store != nullptr && store->FindPanelBlock(static_cast<std::uint32_t>(block)) != nullptr) continue;
        if (data->SeekPageData(block) == nullptr) continue;
        QMCPage page;
        if (page.Load(static_cast<std::uint32_t>(block)) == 0) continue;
        each(PageNameOf(static_cast<std::uint32_t>(block), page.GetName().CStr()), page);
    }
}

std::string StateName() {
    std::string out;
    for (QMCPageWindow* page : PageWindows().OpenPages()) {
        if (!out.empty()) out += '+';
        out += PageName(*page);
    }
    return out.empty() ? "none" : out;
}

bool LoggedIn() {
    QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr && state->IsLoggedIn() != 0;
}

std::vector<std::uint32_t> History() {
    std::vector<std::uint32_t> ids;
    QMCPageHistory* history = QMCPageHistory::GetRecording();
    if (history == nullptr) return ids;
    for (std::int32_t i = 0; i < history->GetCount(); ++i)
        if (const QMCPageRecord* r = history->GetAt(i)) ids.push_back(r->m_PageId);
    return ids;
}

std::uint64_t ScreenHash() {
    // Every try hashes the whole screen: the standard library's hash of the
    // bytes at once, not a loop over each byte, which the sanitizers check
    // one load at a time.
    const plat::Screen& screen = plat::GetScreen();
    const std::string_view pixels(reinterpret_cast<const char*>(screen.pixels.data()), screen.pixels.size());
    std::uint64_t h = std::hash<std::string_view>()(pixels);
    for (const plat::PALETTEENTRY& e : screen.palette)
        h = (((h ^ e.peRed) * 1099511628211ull ^ e.peGreen) * 1099511628211ull ^ e.peBlue) * 1099511628211ull;
    return h;
}

namespace {

// The keys tried in every state, around the typing into each edit box
// (`typed`, found by FindTargets' look over the screen): Escape where a
// pop-up is open; Enter and Tab where a list or an edit box may have the
// keyboard (`focusable`).
std::vector<Target> KeyTargetsOf(std::vector<Target> typed, bool focusable) {
    std::vector<Target> keys;
    const std::string state = StateName();
    const std::string top = state.substr(state.rfind('+') == std::string::npos ? 0 : state.rfind('+') + 1);
    auto key = [&](unsigned vk, const char* name) {
        Target t;
        t.key = vk;
        t.name = top + "/key " + name;
        keys.push_back(t);
    };
    if (PageWindows().OpenPages().size() > 1) key(plat::VK_ESCAPE, "Escape");
    for (Target& t : typed) keys.push_back(std::move(t));
    if (focusable) {
        key(plat::VK_RETURN, "Enter");
        key(plat::VK_TAB, "Tab");
    }
    return keys;
}

}  // namespace

void ScrollInto(const Target& target) {
    if (target.scrollList != nullptr && target.scrollTo >= 0) target.scrollList->ScrollTo(target.scrollTo);
}

std::vector<std::string> PagesOf(const std::string& state) {
    std::vector<std::string> pages;
    std::stringstream in(state);
    for (std::string page; std::getline(in, page, '+');) pages.push_back(page);
    return pages;
}

bool ClickableAt(int x, int y) {
    if (PageWindows().OpenPages().size() > 1) return true;  // a click beside a pop-up closes it
    plat::POINT screen{x, y};
    plat::HWND window = plat::WindowFromPoint(screen);
    QMCPageWindow* page = window != nullptr ? PageWindows().FindByWindow(window) : nullptr;
    if (page == nullptr) return false;
    plat::POINT client = screen;
    plat::ScreenToClient(window, &client);
    const QMCPoint point(client.x, client.y);
    QMCPanel* panel = page->PanelAt(point);
    if (panel == nullptr || panel->IsClosed()) return false;
    const QMCPoint content = panel->ToContent(point);
    QMCDisplayObject* object = panel->FindObjectAt(content);
    if (dynamic_cast<QMCGroupCollage*>(object) != nullptr) object = ObjectUnder(*panel, object, content);
    if (TakesClick(object)) return PartOf(object, content).index != kNone;
    auto* map = dynamic_cast<QMCWorldMap*>(panel);
    return map != nullptr && map->EdgeAt(content) >= 0;
}

std::vector<Target> FindTargets() {
    struct Points {
        std::string name;
        std::vector<std::pair<int, int>> at;
        int order = 0;
        bool list = false;
        bool hand = false;
        bool button = false;
        bool shared = false;
        bool toggle = false;
        bool opens = false;
    };
    // An object, or a list's item (a list takes a click on each item, with
    // the cursor its items choose).
    // Keyed by the object (or the panel, for a part of it) and the item.
    std::map<std::pair<const void*, std::int32_t>, Points> found;
    // Where each list was met: the screen point and the list's own point.
    struct ListPoint {
        int x;
        int y;
        QMCPoint content;
    };
    std::map<QMCCollage*, std::vector<ListPoint>> lists;
    std::map<QMCCollage*, std::string> listNames;
    // Each scroll bar met: how its own points stand on the screen.
    struct BarAt {
        int dx;
        int dy;
        int order;
        std::string name;
    };
    std::map<QMCBasicScrollBar*, BarAt> bars;
    std::vector<Target> typed;
    std::set<QMCDisplayObject*> edits;
    bool focusable = false;
    int order = 0;
    constexpr int kStep = kScanStep;
    BeginScan();
    for (int y = kStep / 2; y < plat::kScreenHeight; y += kStep) {
        for (int x = kStep / 2; x < plat::kScreenWidth; x += kStep) {
            plat::POINT screen{x, y};
            plat::HWND window = plat::WindowFromPoint(screen);
            if (window == nullptr) continue;
            QMCPageWindow* page = PageWindows().FindByWindow(window);
            if (page == nullptr) continue;
            plat::POINT client = screen;
            plat::ScreenToClient(window, &client);
            const QMCPoint point(client.x, client.y);
            QMCPanel* panel = page->PanelAt(point);
            if (panel == nullptr || panel->IsClosed()) continue;
            const QMCPoint content = panel->ToContent(point);
            QMCDisplayObject* object = panel->FindObjectAt(content);
            // A list's group passes a click on to what lies under it.
            if (dynamic_cast<QMCGroupCollage*>(object) != nullptr) object = ObjectUnder(*panel, object, content);
            NoteTopmost(x, y, window, panel, object);
            // The keyboard's targets: each edit box (a click in it, a word
            // typed, Enter), and whether a list or an edit box may have the
            // keyboard.
            if (object != nullptr && object->IsVisible() && dynamic_cast<QMCCollage*>(object) != nullptr) focusable = true;
            if (dynamic_cast<QMCEditBox*>(object) != nullptr && object->IsVisible() && edits.insert(object).second) {
                focusable = true;
                Target t;
                t.x = x;
                t.y = y;
                t.typing = true;
                t.name = PageName(*page) + "/" + std::to_string(panel->GetId()) + "." + std::to_string(object->GetId()) + " typed";
                typed.push_back(t);
            }
            // The world map's edges, a part of its panel, take a click where
            // no object but a picture lies, on the map alone.
            if (auto* map = dynamic_cast<QMCWorldMap*>(panel);
                map != nullptr && PageWindows().OpenPages().size() == 1 && !TakesClick(object)) {
                const std::int32_t edge = map->EdgeAt(content);
                std::uint32_t to = 0;
                std::int32_t effect = 0;
                if (edge >= 0 && map->TargetOf(edge, to, effect)) {
                    Points& points = found[{panel, edge}];
                    if (points.at.empty()) {
                        points.name = PageName(*page) + "/" + std::to_string(panel->GetId()) + ".edge" + std::to_string(edge);
                        points.order = order++;
                        points.hand = true;
                    }
                    points.at.emplace_back(x, y);
                    continue;
                }
            }
            if (object == nullptr || !object->IsVisible()) continue;
            if (auto* bar = dynamic_cast<QMCBasicScrollBar*>(object); bar != nullptr && bars.count(bar) == 0)
                bars[bar] = BarAt{x - content.x, y - content.y, order,
                                  PageName(*page) + "/" + std::to_string(panel->GetId()) + "." +
                                      std::to_string(object->GetId()) + " drag"};
            std::int32_t item = -1;
            const char* cursor = object->GetCursorName().GetBuffer();
            const bool hand = cursor != nullptr && cursor[0] != 0 && strcasecmp(cursor, "Arrow") != 0;
            const bool button = dynamic_cast<QMCButton*>(object) != nullptr ||
                                dynamic_cast<QMCBasicHotspot*>(object) != nullptr ||
                                dynamic_cast<QMCAnimHotspot*>(object) != nullptr;
            if (auto* list = dynamic_cast<QMCCollage*>(object)) {
                lists[list].push_back(ListPoint{x, y, content});
                listNames[list] =
                    PageName(*page) + "/" + std::to_string(panel->GetId()) + "." + std::to_string(object->GetId());
                item = list->ItemAt(content);
                if (item < 0) continue;
            } else if (!hand && !button) {
                // A picture or a text under the arrow: nothing says it takes a click.
                continue;
            }
            // Each part of an object whose parts act apart is clicked apart.
            Part part;
            if (item < 0) {
                part = PartOf(object, content);
                if (part.index == kNone || part.index == kDragged) continue;
            }
            Points& points = found[{static_cast<const void*>(object), item >= 0 ? item : part.index}];
            points.list = item >= 0;
            points.hand = hand;
            points.button = button || part.button;
            points.toggle = dynamic_cast<QMCToggleButton*>(object) != nullptr;
            if (points.at.empty()) {
                // (Once: the template store's answer is the same at each of
                // the object's points.)
                points.shared = SharedPanel(*page, *panel);
                if (item >= 0) points.opens = ChooseOpens(*static_cast<QMCCollage*>(object), item);
                points.name = PageName(*page) + "/" + std::to_string(panel->GetId()) + "." + std::to_string(object->GetId());
                if (item >= 0) points.name += "[" + std::to_string(item) + "]";
                if (part.index >= 0) points.name += part.name;
                points.order = order++;
            }
            points.at.emplace_back(x, y);
        }
    }
    // The items out of view, a list's view at a time, each where the list
    // shows it once scrolled there; the list is then put back.
    struct Scrolled {
        QMCCollage* list;
        int to;
    };
    std::map<std::pair<const void*, std::int32_t>, Scrolled> scrolled;
    for (auto& [list, at] : lists) {
        QMCListStyle* style = list->GetListStyle();
        const std::int32_t visible = list->GetVisibleCount();
        if (style == nullptr || visible <= 0 || style->GetExtent() <= visible) continue;
        const std::int32_t first = list->GetFirstVisible();
        const std::int32_t last = style->GetExtent() - visible;
        for (std::int32_t to = 0;; to = std::min(to + visible, last)) {
            if (to != first) {
                list->ScrollTo(to);
                for (const ListPoint& p : at) {
                    const std::int32_t item = list->ItemAt(p.content);
                    if (item < 0) continue;
                    const auto key = std::make_pair(static_cast<const void*>(static_cast<QMCDisplayObject*>(list)), item);
                    Points& points = found[key];
                    if (!points.at.empty() && scrolled.count(key) == 0) continue;  // in view at first
                    if (points.at.empty()) {
                        points.name = listNames[list] + "[" + std::to_string(item) + "]";
                        points.order = order++;
                        points.list = true;
                        points.opens = ChooseOpens(*list, item);
                        scrolled[key] = Scrolled{list, to};
                    }
                    if (scrolled[key].to == to) points.at.emplace_back(p.x, p.y);
                }
            }
            if (to >= last) break;
        }
        list->ScrollTo(first);
    }

    std::vector<std::pair<int, Target>> ordered;
    for (const auto& [key, points] : found) {
        long sx = 0;
        long sy = 0;
        for (const auto& [x, y] : points.at) {
            sx += x;
            sy += y;
        }
        const long n = static_cast<long>(points.at.size());
        const long cx = sx / n;
        const long cy = sy / n;
        long best = LONG_MAX;
        Target t;
        t.name = points.name;
        t.list = points.list;
        t.hand = points.hand;
        t.button = points.button;
        t.shared = points.shared;
        t.toggle = points.toggle;
        t.opens = points.opens;
        if (const auto s = scrolled.find(key); s != scrolled.end()) {
            t.scrollList = s->second.list;
            t.scrollTo = s->second.to;
        }
        for (const auto& [x, y] : points.at) {
            const long d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d < best) {
                best = d;
                t.x = x;
                t.y = y;
            }
        }
        ordered.emplace_back(points.order, t);
    }
    // A drag of each scroll bar's thumb to the far end of its track, where
    // the thumb leaves room to move.
    for (const auto& [bar, at] : bars) {
        const QMCRect& thumb = bar->GetPart(QMCBasicScrollBar::kPartThumb);
        const QMCRect& track = bar->GetPart(QMCBasicScrollBar::kPartTrack);
        if (bar->IsEnabled() == 0 || thumb.Width() <= 0 || thumb.Height() <= 0 || track.Height() <= thumb.Height() + 2)
            continue;
        Target t;
        t.name = at.name;
        t.drag = true;
        t.x = (thumb.left + thumb.right) / 2 + at.dx;
        t.y = (thumb.top + thumb.bottom) / 2 + at.dy;
        t.toX = t.x;
        const bool down = thumb.top - track.top < track.bottom - thumb.bottom;
        t.toY = (down ? track.bottom - thumb.Height() / 2 - 1 : track.top + thumb.Height() / 2) + at.dy;
        ordered.emplace_back(at.order, t);
    }
    // In screen order (top to bottom, left to right, by each one's first point).
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Target> targets;
    for (auto& [o, t] : ordered) targets.push_back(std::move(t));
    // Two objects of one name (a page shown twice) keep both, told apart.
    std::map<std::string, int> seen;
    for (Target& t : targets)
        if (int n = seen[t.name]++; n > 0) t.name += "#" + std::to_string(n + 1);
    for (Target& t : KeyTargetsOf(std::move(typed), focusable)) targets.push_back(std::move(t));
    return targets;
}

namespace {

plat::RECT WindowRectOf(plat::HWND window) {
    plat::RECT r{};
    plat::GetWindowRect(window, &r);
    return r;
}

// The direction in which the window has the most room inside the bounds
// (0 down, 1 right, 2 up, 3 left; in that order at a tie), and that room.
int MostRoom(const plat::RECT& window, const plat::RECT& bounds, long* most) {
    const long room[4] = {bounds.bottom - window.bottom, bounds.right - window.right, window.top - bounds.top,
                          window.left - bounds.left};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (room[i] > room[best]) best = i;
    *most = room[best];
    return best;
}

// An object the user drags: a page's drag handle, a sprite that follows
// the mouse.
bool Dragged(QMCDisplayObject* object) {
    if (object == nullptr || !object->IsVisible()) return false;
    if (dynamic_cast<QMCDragger*>(object) != nullptr) return true;
    auto* sprite = dynamic_cast<QMCSprite*>(object);
    return sprite != nullptr && (sprite->GetOptions() & kSpriteDraggable) != 0;
}

}  // namespace

std::vector<Target> MoveTargets() {
    std::vector<Target> out;
    QMCPageWindow* top = QMCFramePages::GetLastPage();
    if (top == nullptr || top->GetHwnd() == nullptr || !QMCFramePages::IsPageOpen(top)) return out;
    auto* movable = dynamic_cast<QMCMovablePage*>(top);
    // A page that cannot move, with nothing on it to drag, is not looked
    // over; a page with a title bar is dragged by it.
    bool any = movable != nullptr || top->GetTopInset() > 0;
    if (QMCPage* page = top->GetPage(); page != nullptr && !any) {
        QMCPanelList& panels = page->GetPanels();
        for (QMCPanel* p = panels.GetHead(); p != nullptr && !any; p = panels.GetNext(p)) {
            QMCDisplayObjectList& objects = p->GetObjectList();
            for (QMCDisplayObject* o = objects.GetHead(); o != nullptr && !any; o = objects.GetNext(o)) any = Dragged(o);
        }
    }
    if (!any) return out;
    const plat::RECT window = WindowRectOf(top->GetHwnd());
    // The points where the page takes a drag, and each drag handle's.
    std::vector<std::pair<int, int>> grab;
    std::map<QMCDisplayObject*, std::vector<std::pair<int, int>>> handles;
    std::map<QMCDisplayObject*, std::string> handleNames;
    std::vector<QMCDisplayObject*> handleOrder;  // in screen order
    std::vector<std::pair<int, int>> caption;
    for (int y = std::max(window.top, 0) + 1; y < std::min(window.bottom, plat::kScreenHeight); y += 4) {
        for (int x = std::max(window.left, 0) + 1; x < std::min(window.right, plat::kScreenWidth); x += 4) {
            plat::POINT screen{x, y};
            if (plat::WindowFromPoint(screen) != top->GetHwnd()) continue;
            if (y <= window.top + top->GetTopInset() &&
                plat::SendMessageA(top->GetHwnd(), plat::WM_NCHITTEST, 0,
                                   plat::MAKELPARAM(static_cast<plat::WORD>(x), static_cast<plat::WORD>(y))) == plat::HTCAPTION) {
                caption.emplace_back(x, y);
                continue;
            }
            plat::POINT client = screen;
            plat::ScreenToClient(top->GetHwnd(), &client);
            const QMCPoint point(client.x, client.y);
            QMCDisplayObject* object = nullptr;
            QMCPanel* panel = top->PanelAt(point);
            if (panel != nullptr && !panel->IsClosed()) object = panel->FindObjectAt(panel->ToContent(point));
            if (Dragged(object)) {
                if (handles.count(object) == 0) handleOrder.push_back(object);
                handles[object].emplace_back(x, y);
                handleNames[object] = PageName(*top) + "/" + std::to_string(panel->GetId()) + "." +
                                      std::to_string(object->GetId()) + " drag";
            } else if (movable != nullptr && movable->IsInGrabArea(point) != 0) {
                grab.emplace_back(x, y);
            }
        }
    }
    const plat::RECT screen{0, 0, plat::kScreenWidth, plat::kScreenHeight};
    plat::RECT bounds = screen;
    if (movable != nullptr) {
        const QMCRect& b = movable->GetDragBounds();
        bounds = plat::RECT{b.left, b.top, b.right, b.bottom};
    }
    // Each at its point nearest the middle of its points.
    auto add = [&](const std::vector<std::pair<int, int>>& points, const std::string& name, bool sprite) {
        if (points.empty()) return;
        long sx = 0;
        long sy = 0;
        for (const auto& [x, y] : points) {
            sx += x;
            sy += y;
        }
        const long cx = sx / static_cast<long>(points.size());
        const long cy = sy / static_cast<long>(points.size());
        Target t;
        long best = LONG_MAX;
        for (const auto& [x, y] : points) {
            const long d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d < best) {
                best = d;
                t.x = x;
                t.y = y;
            }
        }
        t.name = name;
        t.drag = true;
        t.move = true;
        // A sprite goes its own way once let go: only a page is to stay
        // where it is left.
        t.page = sprite ? "" : PageName(*top);
        // Where the page has the most room; a page that cannot move has
        // none: a drag handle on it is dragged all the same (down, where it
        // shows it moves nothing), as a sprite is.
        long room = 0;
        int way = sprite ? 0 : MostRoom(window, bounds, &room);
        if (sprite || room <= 0) {
            if (!sprite && movable != nullptr) return;
            way = 0;
            room = 80;
        }
        static constexpr int kDx[4] = {0, 1, 0, -1};
        static constexpr int kDy[4] = {1, 0, -1, 0};
        // Half its room that way (at most 80 pixels), let go there; and on
        // past the screen's edge, let go there.
        Target within = t;
        within.name += " within";
        const int step = static_cast<int>(std::clamp(room / 2, 8L, 80L));
        within.toX = std::clamp(t.x + kDx[way] * step, 0, plat::kScreenWidth - 1);
        within.toY = std::clamp(t.y + kDy[way] * step, 0, plat::kScreenHeight - 1);
        out.push_back(within);
        constexpr int kPast = 16;
        t.toX = way == 1 ? plat::kScreenWidth + kPast : way == 3 ? -kPast : t.x;
        t.toY = way == 0 ? plat::kScreenHeight + kPast : way == 2 ? -kPast : t.y;
        out.push_back(t);
    };
    for (QMCDisplayObject* object : handleOrder)
        add(handles[object], handleNames[object], dynamic_cast<QMCDragger*>(object) == nullptr);
    add(grab, PageName(*top) + "/page drag", false);
    add(caption, PageName(*top) + "/caption drag", false);
    return out;
}

bool PagePlace(const std::string& page, int* x, int* y) {
    for (QMCPageWindow* p : PageWindows().OpenPages()) {
        if (p->GetHwnd() == nullptr || PageName(*p) != page) continue;
        const plat::RECT r = WindowRectOf(p->GetHwnd());
        *x = r.left;
        *y = r.top;
        return true;
    }
    return false;
}

std::string PageAt(int x, int y) {
    plat::POINT screen{x, y};
    plat::HWND window = plat::WindowFromPoint(screen);
    QMCPageWindow* page = window != nullptr ? PageWindows().FindByWindow(window) : nullptr;
    return page != nullptr ? PageName(*page) : "";
}

bool MouseHeld() {
    if (plat::GetCapture() != nullptr) return true;
    if (QMCPageWindow* capture = QMCFramePages::GetCaptureObject(); capture != nullptr && QMCFramePages::IsPageOpen(capture))
        return true;
    for (QMCPageWindow* p : PageWindows().OpenPages())
        if (auto* movable = dynamic_cast<QMCMovablePage*>(p); movable != nullptr && movable->IsDragging() != 0) return true;
    return false;
}

std::vector<Target> FrameTargets() {
    std::vector<Target> out;
    const plat::HWND main = QMCMainFrame::GetMainWindow();
    if (main == nullptr || plat::IsWindowVisible(main) == 0) return out;
    const std::string state = StateName();
    const std::string top = state.substr(state.rfind('+') == std::string::npos ? 0 : state.rfind('+') + 1);
    auto frame = [&](Frame kind, const std::string& name) {
        Target t;
        t.frame = kind;
        t.name = top + "/" + name;
        return t;
    };
    // The caption's close box and a point of the caption, as the frame
    // answers a point of the screen.
    const plat::RECT window = WindowRectOf(main);
    bool closeBox = false;
    bool caption = false;
    plat::POINT menuBox{-1, -1};
    for (int y = std::max(window.top, 0) + 1; y < std::min(window.bottom, plat::kScreenHeight) && y < window.top + 40; y += 2) {
        for (int x = std::min(window.right, plat::kScreenWidth) - 2; x >= std::max(window.left, 0); x -= 2) {
            plat::POINT screen{x, y};
            if (plat::WindowFromPoint(screen) != main) continue;
            const plat::LRESULT hit =
                plat::SendMessageA(main, plat::WM_NCHITTEST, 0, plat::MAKELPARAM(static_cast<plat::WORD>(x), static_cast<plat::WORD>(y)));
            if (hit == plat::HTCLOSE && !closeBox) {
                closeBox = true;
                Target t = frame(Frame::CloseBox, "frame close box");
                t.x = x;
                t.y = y;
                t.closes = true;
                out.push_back(t);
            } else if (hit == plat::HTSYSMENU && menuBox.x < 0) {
                menuBox = screen;
            } else if (hit == plat::HTCAPTION && !caption && x < (window.left + window.right) / 2) {
                caption = true;
                Target t = frame(Frame::Caption, "frame caption drag");
                t.x = x;
                t.y = y;
                t.drag = true;
                t.toX = t.x;
                t.toY = plat::kScreenHeight + 16;
                out.push_back(t);
            }
        }
    }
    Target altF4 = frame(Frame::AltF4, "key Alt+F4");
    altF4.closes = true;
    out.push_back(altF4);
    if ((plat::GetWindowLongA(main, plat::GWL_STYLE) & plat::WS_SYSMENU) != 0) {
        const plat::HMENU menu = plat::GetSystemMenu(main, plat::FALSE);
        const int count = menu != nullptr ? plat::GetMenuItemCount(menu) : 0;
        for (int i = 0; i < count; ++i) {
            const plat::UINT id = plat::GetMenuItemID(menu, i);
            if (id == 0 || id == static_cast<plat::UINT>(-1)) continue;
            char text[64] = {};
            plat::GetMenuStringA(menu, static_cast<plat::UINT>(i), text, sizeof text, plat::MF_BYPOSITION);
            std::string words;
            for (const char* c = text; *c != 0 && *c != '\t'; ++c)
                if (*c != '&') words += *c;
            Target t = frame(Frame::Menu, "system menu " + (words.empty() ? std::to_string(id) : words));
            t.menuItem = id;
            // Opened by its box on the caption, else from the keyboard
            // (the main window's own, whatever window has the focus).
            t.x = menuBox.x;
            t.y = menuBox.y;
            t.closes = (id & 0xFFF0) == plat::SC_CLOSE;
            out.push_back(t);
        }
    }
    return out;
}

void PressFrameKeys(const Target& target) {
    if (target.frame != Frame::Menu && target.frame != Frame::AltF4) return;
    if (target.frame == Frame::Menu) {
        plat::PushMenuChoice(target.menuItem);
        if (target.x >= 0) return;  // its box is clicked
    }
    plat::headless::InjectKeyDown(plat::VK_MENU);
    plat::headless::InjectKey(target.frame == Frame::Menu ? plat::VK_SPACE : plat::VK_F4);
    plat::headless::InjectKeyUp(plat::VK_MENU);
}

}  // namespace crawl
