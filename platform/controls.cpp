// The dialog controls: static texts and icons, push buttons and check
// boxes, single-line edits, list boxes (with LB_DIR listings) and drop-down
// list combo boxes, owner-drawn or not.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/caret.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/window_record.h"
#include "platform/wm.h"
#include "platform/wm_internal.h"

namespace plat {

namespace {

// The message number ViewMessage treats as the redraw switch.
constexpr UINT WM_SETREDRAW_ = 0x000B;
constexpr int kDefaultItemHeight = 16;
// Width of the combo box's arrow button at its right edge; the shown item's box ends where the
// arrow begins.
constexpr int kArrowWidth = 18;
// Most rows a drop-down list opens with. It also sets the list's first row so the current
// selection sits on the last of these rows.
constexpr int kDropRows = 8;

// lpData is what LB_SETITEMDATA stores and LB_GETITEMDATA answers; it is 0 for a new item.
struct Item {
    std::string text;
    std::uintptr_t data = 0;
};

// One record per control window; each kind of control uses only its own fields. sel -1 means no
// selection, and top is the first row shown. With redraw off, Redraw stops invalidating the
// control. A limit of 0 means no length limit, and check holds a button's state.
struct Ctl {
    std::vector<Item> items;
    int sel = -1;
    int top = 0;
    int itemHeight = kDefaultItemHeight;
    bool redraw = true;
    bool pressed = false;
    UINT check = 0;
    HICON icon = nullptr;
    HWND dropdown = nullptr;  // combo: its open list
    HWND combo = nullptr;     // dropdown list: its combo
    int selAtOpen = -1;       // combo: the selection when its list dropped down
    std::size_t limit = 0;
    int thumbGrab = -1;       // list box: the thumb is dragged, grabbed this far below its top
    std::size_t insert = 0;   // edit: the insertion point, a byte index into the text
    std::size_t first = 0;    // edit: the first character shown (the text scrolls to keep the caret in view)
};

// Allocated on the heap and never freed, so the map outlives static destruction; records leave at
// WM_NCDESTROY or through ResetControls.
std::map<HWND, std::unique_ptr<Ctl>>& Ctls() {
    static auto* m = new std::map<HWND, std::unique_ptr<Ctl>>();
    return *m;
}

// Creates a record on first use for any window the window registry knows. An unknown handle
// answers null and inserts nothing.
Ctl* Get(HWND hwnd) {
    auto it = Ctls().find(hwnd);
    if (it != Ctls().end()) return it->second.get();
    if (FindWindowRecord(hwnd) == nullptr) return nullptr;
    auto& slot = Ctls()[hwnd];
    slot = std::make_unique<Ctl>();
    return slot.get();
}

// The items a list window shows: its own, or its combo's.
Ctl* ListData(HWND hwnd) {
    // A combo's drop-down list keeps its items and selection in the combo's record; its own record
    // keeps only its combo and its own first row.
    Ctl* c = Get(hwnd);
    if (c != nullptr && c->combo != nullptr) {
        if (Ctl* owner = Get(c->combo)) return owner;
    }
    return c;
}

void ForgetControl(HWND hwnd) { Ctls().erase(hwnd); }

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

// Falls back to the owner, so a popup such as the drop-down list still has someone to notify.
HWND ParentOf(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    return w != nullptr ? (w->parent != nullptr ? w->parent : w->owner) : nullptr;
}

// WM_COMMAND carries the control ID in the low word of wParam and the notification code in the
// high word, with the control's handle in lParam. It sends nothing when there is neither parent
// nor owner.
void Notify(HWND ctl, WORD code) {
    const HWND parent = ParentOf(ctl);
    if (parent == nullptr) return;
    SendMessageA(parent, WM_COMMAND, static_cast<WPARAM>(MAKELPARAM(static_cast<WORD>(GetDlgCtrlID(ctl)), code)),
                 reinterpret_cast<LPARAM>(ctl));
}

// The background brush of a control: its dialog's WM_CTLCOLOR answer, else
// the default colour; the DC gets default text and background colours first.
HBRUSH CtlColour(HWND ctl, HDC dc, WORD type) {
    // Edits and list boxes use the window colours; all other controls use the button face.
    const bool white = type == CTLCOLOR_EDIT || type == CTLCOLOR_LISTBOX;
    SetTextColor(dc, GetSysColor(white ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(white ? COLOR_WINDOW : COLOR_BTNFACE));
    const HWND parent = ParentOf(ctl);
    if (parent != nullptr) {
        const LRESULT r = SendMessageA(parent, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc),
                                       MAKELPARAM(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(ctl)), type));
        if (r != 0) return reinterpret_cast<HBRUSH>(r);
    }
    return GetSysColorBrush(white ? COLOR_WINDOW : COLOR_BTNFACE);
}

// The index is taken as signed. With 3 items, 2 gives 2, while 3 and (WPARAM)-1 both give -1.
int ClampSel(const Ctl* c, WPARAM index) {
    const auto i = static_cast<std::intptr_t>(index);
    return (i >= 0 && i < static_cast<std::intptr_t>(c->items.size())) ? static_cast<int>(i) : -1;
}

// Writes the text and a terminating zero into the caller's buffer, which must hold at least size +
// 1 bytes. It answers the length without the zero, or LB_ERR when the buffer is null.
LRESULT CopyText(const std::string& text, LPARAM buffer) {
    if (buffer == 0) return LB_ERR;
    std::copy(text.begin(), text.end(), reinterpret_cast<char*>(buffer));
    reinterpret_cast<char*>(buffer)[text.size()] = 0;
    return static_cast<LRESULT>(text.size());
}

// Compares case-blind; an empty prefix matches every string.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

// The first item from the one after `start` round to `start` itself whose
// text is `text` (or begins with it); a start that is no item searches from
// the first item.
int FindItem(const Ctl* c, WPARAM start, LPARAM text, bool exact) {
    // With 4 items and start 1 the search runs 2, 3, 0, 1; with start -1 it runs 0, 1, 2, 3. Null
    // text or an empty list answers -1.
    if (text == 0 || c->items.empty()) return -1;
    const char* t = reinterpret_cast<const char*>(text);
    const int n = static_cast<int>(c->items.size());
    const int first = ClampSel(c, start);
    const int from = first < 0 ? 0 : first + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        const std::string& s = c->items[static_cast<std::size_t>(i)].text;
        if (exact ? strcasecmp(s.c_str(), t) == 0 : StartsWithNoCase(s, t)) return i;
    }
    return -1;
}

// A sorted insert goes after every item that compares equal or lower, so equal texts keep their
// insertion order: "a","c" plus "B" lands at 1. A selection at or after that index moves down one.
// At 32767 items it adds nothing and answers -2.
int AddItem(Ctl* c, const char* text, bool sorted) {
    Item item;
    item.text = text != nullptr ? text : "";
    if (c->items.size() >= 32767) return -2;
    std::size_t at = c->items.size();
    if (sorted) {
        at = 0;
        while (at < c->items.size() && strcasecmp(c->items[at].text.c_str(), item.text.c_str()) <= 0) ++at;
    }
    c->items.insert(c->items.begin() + static_cast<std::ptrdiff_t>(at), item);
    if (c->sel >= static_cast<int>(at)) ++c->sel;
    return static_cast<int>(at);
}

// The entries of an LB_DIR listing: files, then "[directory]", then "[-x-]".
int AddDirListing(Ctl* c, UINT attributes, const char* pattern, bool sorted) {
    // Answers the index of the last entry added, or LB_ERR when none was. DDL_EXCLUSIVE leaves out
    // plain files, and folders appear only with DDL_DIRECTORY. A null or empty pattern lists only
    // drives. When _findfirst finds nothing, no file entries are added.
    int last = LB_ERR;
    if (pattern != nullptr && pattern[0] != 0) {
        _finddata_t fd;
        std::vector<std::string> files, dirs;
        const std::intptr_t h = _findfirst(pattern, &fd);
        if (h != -1) {
            do {
                if ((fd.attrib & _A_SUBDIR) != 0) {
                    if ((attributes & DDL_DIRECTORY) != 0) dirs.push_back(std::string("[") + fd.name + "]");
                } else if ((attributes & DDL_EXCLUSIVE) == 0) {
                    files.push_back(fd.name);
                }
            } while (_findnext(h, &fd) == 0);
            _findclose(h);
        }
        for (const auto& f : files) last = AddItem(c, f.c_str(), sorted);
        for (const auto& d : dirs) last = AddItem(c, d.c_str(), sorted);
    }
    if ((attributes & DDL_DRIVES) != 0) {
        for (const DriveInfo& d : ListDrives()) {
            // Builds "[-c-]" from the drive letter, lowercased.
            const char entry[] = {'[', '-', static_cast<char>(std::tolower(static_cast<unsigned char>(d.letter))), '-', ']', 0};
            last = AddItem(c, entry, sorted);
        }
    }
    return last;
}

// Obeys the control's redraw switch, but always repaints an open drop-down list so it shows the
// changed items. A window with no record is still invalidated.
void Redraw(HWND hwnd) {
    Ctl* c = Get(hwnd);
    if (c == nullptr || c->redraw) InvalidateRect(hwnd, nullptr, TRUE);
    if (c != nullptr && c->dropdown != nullptr) InvalidateRect(c->dropdown, nullptr, TRUE);
}

// ---- drawing ----

// Paints a control: its client area filled with the brush its parent gives
// for `colourType`, then `draw` with the DC and the client rectangle.
template <class Draw>
void PaintControl(HWND hwnd, WORD colourType, Draw draw) {
    // If BeginPaint gives no DC, nothing is drawn and EndPaint is not called.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr) return;
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, CtlColour(hwnd, dc, colourType));
    draw(dc, r);
    EndPaint(hwnd, &ps);
}

void Frame3D(HDC dc, const RECT& r, bool sunken) {
    detail::DrawBevel(dc, r, sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT,
                      sunken ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
}

// One list item: owner-drawn through the dialog, else text on the list's colours.
void DrawListItem(HWND list, HDC dc, Ctl* data, int index, const RECT& r, bool focus) {
    // For a drop-down list the owner-draw style, control type and ID come from the combo, so the
    // dialog draws the item as the combo's. The rectangle is filled and the control font selected
    // before WM_DRAWITEM, and the font is restored after. ODS_FOCUS is set only on the selected
    // item.
    const DWORD style = StyleOf(list);
    Ctl* self = Get(list);
    const HWND combo = self != nullptr ? self->combo : nullptr;
    const DWORD ownerStyle = combo != nullptr ? StyleOf(combo) : style;
    const bool owner = combo != nullptr ? (ownerStyle & CBS_OWNERDRAWFIXED) != 0 : (style & LBS_OWNERDRAWFIXED) != 0;
    const bool selected = index == data->sel;
    if (owner) {
        const HWND ctl = combo != nullptr ? combo : list;
        DRAWITEMSTRUCT di;
        di.CtlType = combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX;
        di.CtlID = static_cast<UINT>(GetDlgCtrlID(ctl));
        di.itemID = static_cast<UINT>(index);
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = (selected ? ODS_SELECTED : 0) | (focus && selected ? ODS_FOCUS : 0);
        di.hwndItem = ctl;
        di.hDC = dc;
        di.rcItem = r;
        di.itemData = index >= 0 ? data->items[static_cast<std::size_t>(index)].data : 0;
        const HWND parent = ParentOf(ctl);
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        HGDIOBJ oldFont = SelectObject(dc, detail::ControlFontHandle());
        if (parent != nullptr) SendMessageA(parent, WM_DRAWITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
        SelectObject(dc, oldFont);
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    RECT t = r;
    t.left += 2;
    if (index >= 0) {
        detail::DrawControlText(dc, t, data->items[static_cast<std::size_t>(index)].text,
                                GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT), detail::TextAlign::Left,
                                false, false, true);
    }
}

// ---- the list box's scroll bar ----
//
// A list box with WS_VSCROLL whose items do not all fit shows a bar at its
// right edge: an arrow at each end, the track between and a thumb whose
// length and place stand for the rows shown. The arrows move one row, the
// track a page, and the thumb drags the view.

struct ListBar {
    // bar is the whole strip, up and down are the arrow buttons, thumb is the thumb's rectangle,
    // rows is how many whole rows fit, and maxTop is the largest first row.
    RECT bar{};
    RECT up{};
    RECT down{};
    RECT thumb{};
    int rows = 0;
    int maxTop = 0;
};

// Counts whole rows only, at least 1; a client 100 high with 16-high items gives 6.
int ListRows(HWND hwnd, const Ctl* data) {
    RECT client;
    GetClientRect(hwnd, &client);
    return data->itemHeight > 0 ? std::max(1, static_cast<int>(client.bottom) / data->itemHeight) : 1;
}

// The bar of a plain list box when it needs one.
std::optional<ListBar> ListScrollBar(HWND hwnd) {
    // Recomputed from the current state on every call and never stored. Example: client 100 high,
    // items 16 high, 20 items and a bar 16 wide give rows 6 and maxTop 14. The track is 100-16-16
    // = 68, the thumb max(8, 68*6/20) = 20, and top 7 puts the thumb (68-20)*7/14 = 24 below the
    // up arrow.
    Ctl* self = Get(hwnd);
    Ctl* data = ListData(hwnd);
    if (self == nullptr || data == nullptr || self->combo != nullptr || (StyleOf(hwnd) & WS_VSCROLL) == 0) {
        return std::nullopt;
    }
    const int count = static_cast<int>(data->items.size());
    ListBar b;
    b.rows = ListRows(hwnd, data);
    if (count <= b.rows) return std::nullopt;
    b.maxTop = count - b.rows;
    RECT client;
    GetClientRect(hwnd, &client);
    const int width = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), client.right);
    // On a list lower than two arrow widths, each arrow shrinks to half the height so both fit.
    const int arrow = std::min<int>(width, client.bottom / 2);
    b.bar = RECT{client.right - width, 0, client.right, client.bottom};
    b.up = RECT{b.bar.left, 0, b.bar.right, arrow};
    b.down = RECT{b.bar.left, client.bottom - arrow, b.bar.right, client.bottom};
    const int track = std::max(0, static_cast<int>(b.down.top - b.up.bottom));
    // The thumb is at least 8 long but never longer than the track.
    const int thumb = std::min(track, std::max(8, static_cast<int>(static_cast<long long>(track) * b.rows / count)));
    const int top = std::clamp(data->top, 0, b.maxTop);
    // count > rows was checked above, so maxTop is at least 1 and the division is defined.
    const int offset = static_cast<int>(static_cast<long long>(track - thumb) * top / b.maxTop);
    b.thumb = RECT{b.bar.left, b.up.bottom + offset, b.bar.right, b.up.bottom + offset + thumb};
    return b;
}

bool InRect(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Does nothing when the list needs no bar, or when the clamped row is already the first one shown.
void ScrollListTo(HWND hwnd, int top) {
    Ctl* data = ListData(hwnd);
    const std::optional<ListBar> b = ListScrollBar(hwnd);
    if (data == nullptr || !b) return;
    top = std::clamp(top, 0, b->maxTop);
    if (top == data->top) return;
    data->top = top;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The triangle's half-width is a quarter of the button's width, at least 1; up points up,
// otherwise down.
void DrawArrowButton(HDC dc, const RECT& r, bool up) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    detail::DrawBevel(dc, r, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    const int h = std::max(1, static_cast<int>(r.right - r.left) / 4);
    const POINT points[3] = {up ? POINT{cx - h, cy + h / 2} : POINT{cx - h, cy - h / 2},
                             up ? POINT{cx + h, cy + h / 2} : POINT{cx + h, cy - h / 2},
                             up ? POINT{cx, cy - h / 2 - 1} : POINT{cx, cy + h / 2 + 1}};
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
    Polygon(dc, points, 3);
    SelectObject(dc, oldBrush);
}

void PaintListBar(HDC dc, const ListBar& b) {
    FillRect(dc, &b.bar, GetSysColorBrush(COLOR_SCROLLBAR));
    DrawArrowButton(dc, b.up, true);
    DrawArrowButton(dc, b.down, false);
    FillRect(dc, &b.thumb, GetSysColorBrush(COLOR_BTNFACE));
    detail::DrawBevel(dc, b.thumb, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
}

// A press on the bar: true when it took it.
bool PressListBar(HWND hwnd, int x, int y) {
    Ctl* data = ListData(hwnd);
    const std::optional<ListBar> b = ListScrollBar(hwnd);
    if (data == nullptr || !b || !InRect(b->bar, x, y)) return false;
    if (InRect(b->up, x, y)) ScrollListTo(hwnd, data->top - 1);
    else if (InRect(b->down, x, y)) ScrollListTo(hwnd, data->top + 1);
    else if (y < b->thumb.top) ScrollListTo(hwnd, data->top - b->rows);
    else if (y >= b->thumb.bottom) ScrollListTo(hwnd, data->top + b->rows);
    else {
        Get(hwnd)->thumbGrab = y - b->thumb.top;
        SetCapture(hwnd);
    }
    return true;
}

// The thumb follows the mouse while it is dragged.
void DragListThumb(HWND hwnd, int y) {
    // Maps the thumb's offset back to a row, rounded to the nearest. Continuing the ListScrollBar
    // example, travel is 48, and an offset of 24 gives (24*14+24)/48 = 7.
    Ctl* self = Get(hwnd);
    const std::optional<ListBar> b = ListScrollBar(hwnd);
    if (self == nullptr || !b || self->thumbGrab < 0) return;
    const int travel = (b->down.top - b->up.bottom) - (b->thumb.bottom - b->thumb.top);
    if (travel <= 0) return;
    const int offset = std::clamp(y - self->thumbGrab - static_cast<int>(b->up.bottom), 0, travel);
    ScrollListTo(hwnd, static_cast<int>((static_cast<long long>(offset) * b->maxTop + travel / 2) / travel));
}

// A drop-down list draws from its own first row, a plain list from its data's. Rows stop at the
// bottom edge and are narrowed so they do not cover the bar.
void PaintList(HWND hwnd) {
    PaintControl(hwnd, CTLCOLOR_LISTBOX, [&](HDC dc, const RECT& client) {
        Ctl* data = ListData(hwnd);
        if (data != nullptr) {
            Ctl* self = Get(hwnd);
            const int top = self->combo != nullptr ? self->top : data->top;
            const std::optional<ListBar> bar = ListScrollBar(hwnd);
            const LONG right = bar ? bar->bar.left : client.right;
            for (int i = top; i < static_cast<int>(data->items.size()); ++i) {
                const int y = (i - top) * data->itemHeight;
                if (y >= client.bottom) break;
                RECT r{0, y, right, y + data->itemHeight};
                DrawListItem(hwnd, dc, data, i, r, GetFocus() == hwnd);
            }
            if (bar) PaintListBar(dc, *bar);
        }
    });
}

// Coordinates are read as signed 16-bit values. A point outside the client area, on the bar, or
// below the last item answers -1.
int ItemAt(HWND hwnd, LPARAM lParam) {
    Ctl* data = ListData(hwnd);
    Ctl* self = Get(hwnd);
    if (data == nullptr || data->itemHeight <= 0) return -1;
    const int y = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
    const int x = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
    RECT client;
    GetClientRect(hwnd, &client);
    if (y < 0 || x < 0 || x >= client.right || y >= client.bottom) return -1;
    if (const std::optional<ListBar> bar = ListScrollBar(hwnd); bar && x >= bar->bar.left) return -1;
    const int top = self->combo != nullptr ? self->top : data->top;
    const int i = top + y / data->itemHeight;
    return i < static_cast<int>(data->items.size()) ? i : -1;
}

// ---- shared list and combo messages ----

// The list message a combo message stands for; other messages unchanged.
UINT ListMessageOf(UINT message) {
    switch (message) {
        case CB_ADDSTRING: return LB_ADDSTRING;
        case CB_INSERTSTRING: return LB_INSERTSTRING;
        case CB_DELETESTRING: return LB_DELETESTRING;
        case CB_RESETCONTENT: return LB_RESETCONTENT;
        case CB_SETCURSEL: return LB_SETCURSEL;
        case CB_GETCURSEL: return LB_GETCURSEL;
        case CB_GETLBTEXT: return LB_GETTEXT;
        case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
        case CB_GETCOUNT: return LB_GETCOUNT;
        case CB_SELECTSTRING: return LB_SELECTSTRING;
        case CB_FINDSTRING: return LB_FINDSTRING;
        case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
        case CB_DIR: return LB_DIR;
        case CB_GETITEMDATA: return LB_GETITEMDATA;
        case CB_SETITEMDATA: return LB_SETITEMDATA;
        case CB_SETITEMHEIGHT: return LB_SETITEMHEIGHT;
        case CB_GETITEMHEIGHT: return LB_GETITEMHEIGHT;
        default: return message;
    }
}

// A list message sent to a combo box as such: not the combo's.
bool IsListOnlyMessage(UINT message) { return message >= LB_ADDSTRING && message <= LB_FINDSTRINGEXACT; }

// An index of -1 appends, and an index equal to the count appends too; one past the end answers
// LB_ERR. The item goes exactly where asked, even in a sorted list.
LRESULT InsertItem(Ctl* c, WPARAM index, LPARAM text) {
    const auto at = static_cast<std::intptr_t>(index);
    if (at > static_cast<std::intptr_t>(c->items.size())) return LB_ERR;
    const std::size_t pos = at < 0 ? c->items.size() : static_cast<std::size_t>(at);
    Item item;
    item.text = text != 0 ? reinterpret_cast<const char*>(text) : "";
    c->items.insert(c->items.begin() + static_cast<std::ptrdiff_t>(pos), item);
    if (c->sel >= static_cast<int>(pos)) ++c->sel;
    return static_cast<LRESULT>(pos);
}

// Deleting the selected item clears the selection; deleting one before it moves the selection up.
// It answers the count left.
LRESULT DeleteItem(Ctl* c, WPARAM index) {
    const int i = ClampSel(c, index);
    if (i < 0) return LB_ERR;
    c->items.erase(c->items.begin() + i);
    if (c->sel == i) c->sel = -1;
    else if (c->sel > i) --c->sel;
    return static_cast<LRESULT>(c->items.size());
}

// The messages that change the items; each redraws on success. False for
// other messages.
bool ItemChangeMessage(HWND hwnd, Ctl* c, UINT message, WPARAM wParam, LPARAM lParam, bool sorted,
                       LRESULT* result) {
    // A failed insert or delete answers LB_ERR without redrawing. LB_RESETCONTENT also sends the
    // view back to the first row.
    switch (message) {
        case LB_ADDSTRING: *result = AddItem(c, reinterpret_cast<const char*>(lParam), sorted); break;
        case LB_INSERTSTRING:
            *result = InsertItem(c, wParam, lParam);
            if (*result == LB_ERR) return true;
            break;
        case LB_DELETESTRING:
            *result = DeleteItem(c, wParam);
            if (*result == LB_ERR) return true;
            break;
        case LB_RESETCONTENT:
            c->items.clear();
            c->sel = -1;
            c->top = 0;
            *result = 0;
            break;
        case LB_DIR:
            *result = AddDirListing(c, static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam), sorted);
            break;
        default: return false;
    }
    Redraw(hwnd);
    return true;
}

// The first row of a list box's view follows its selection into sight
// (a combo keeps no view of its own).
void ScrollToSelection(HWND hwnd, Ctl* c) {
    // With 6 rows shown, top 0 and selection 9, the first row becomes 4, so item 9 sits on the
    // last row.
    RECT client;
    GetClientRect(hwnd, &client);
    const int rows = std::max(1, static_cast<int>(client.bottom) / std::max(1, c->itemHeight));
    if (c->sel < c->top) c->top = c->sel;
    if (c->sel >= c->top + rows) c->top = c->sel - rows + 1;
}

// The selection and the searches; false for other messages.
bool SelectionMessage(HWND hwnd, Ctl* c, UINT message, WPARAM wParam, LPARAM lParam, bool combo, LRESULT* result) {
    // LB_SETCURSEL with an index that is no item clears the selection and answers LB_ERR.
    // LB_SELECTSTRING leaves the selection as it was on a miss. None of these send notifications.
    switch (message) {
        case LB_SETCURSEL:
            c->sel = ClampSel(c, wParam);
            if (c->sel >= 0 && !combo) ScrollToSelection(hwnd, c);
            *result = c->sel >= 0 ? c->sel : LB_ERR;
            Redraw(hwnd);
            return true;
        case LB_GETCURSEL: *result = c->sel >= 0 ? c->sel : LB_ERR; return true;
        case LB_SELECTSTRING: {
            const int i = FindItem(c, wParam, lParam, false);
            if (i >= 0) {
                c->sel = i;
                Redraw(hwnd);
            }
            *result = i >= 0 ? i : LB_ERR;
            return true;
        }
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT: {
            const int i = FindItem(c, wParam, lParam, message == LB_FINDSTRINGEXACT);
            *result = i >= 0 ? i : LB_ERR;
            return true;
        }
        default: return false;
    }
}

// What one item holds: its text, its length and its data; false for other
// messages.
bool ItemValueMessage(Ctl* c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // LB_GETCOUNT needs no index; every other message here checks its index first and answers
    // LB_ERR for one that is no item.
    if (message == LB_GETCOUNT) {
        *result = static_cast<LRESULT>(c->items.size());
        return true;
    }
    if (message != LB_GETTEXT && message != LB_GETTEXTLEN && message != LB_GETITEMDATA && message != LB_SETITEMDATA)
        return false;
    const int i = ClampSel(c, wParam);
    if (i < 0) {
        *result = LB_ERR;
        return true;
    }
    Item& item = c->items[static_cast<std::size_t>(i)];
    switch (message) {
        case LB_GETTEXT: *result = CopyText(item.text, lParam); break;
        case LB_GETTEXTLEN: *result = static_cast<LRESULT>(item.text.size()); break;
        case LB_GETITEMDATA: *result = static_cast<LRESULT>(item.data); break;
        default:
            item.data = static_cast<std::uintptr_t>(lParam);
            *result = 0;
            break;
    }
    return true;
}

// The view: item height, first row shown, item rectangles and the redraw
// switch; false for other messages.
bool ViewMessage(HWND hwnd, Ctl* c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // An item height from 1 to 255 is taken; any other is ignored, but the message still answers
    // 0.
    switch (message) {
        case LB_SETITEMHEIGHT: {
            const WORD height = LOWORD(static_cast<std::uintptr_t>(lParam));
            if (height > 0 && height < 256) c->itemHeight = height;
            *result = 0;
            Redraw(hwnd);
            return true;
        }
        case LB_GETITEMHEIGHT: *result = c->itemHeight; return true;
        case LB_GETTOPINDEX: *result = c->top; return true;
        case LB_SETTOPINDEX: {
            const auto t = static_cast<std::intptr_t>(wParam);
            // 0 is accepted even on an empty list; any other row must be an existing item.
            if (t < 0 || (t > 0 && t >= static_cast<std::intptr_t>(c->items.size()))) {
                *result = LB_ERR;
                return true;
            }
            c->top = static_cast<int>(t);
            *result = 0;
            Redraw(hwnd);
            return true;
        }
        case LB_GETITEMRECT: {
            const int i = ClampSel(c, wParam);
            if (i < 0 || lParam == 0) {
                *result = LB_ERR;
                return true;
            }
            RECT client;
            GetClientRect(hwnd, &client);
            *reinterpret_cast<RECT*>(lParam) =
                RECT{0, (i - c->top) * c->itemHeight, client.right, (i - c->top + 1) * c->itemHeight};
            *result = 0;
            return true;
        }
        // Turning redraw back on repaints at once, to catch up on the changes it held back.
        case WM_SETREDRAW_:
            c->redraw = wParam != 0;
            if (c->redraw) InvalidateRect(hwnd, nullptr, TRUE);
            *result = 0;
            return true;
        default: return false;
    }
}

// The messages list boxes and combo boxes share (a combo's own message is
// taken as the list message it stands for); false when the message is not
// one of them.
bool ListMessage(HWND hwnd, Ctl* c, UINT message, WPARAM wParam, LPARAM lParam, bool combo, LRESULT* result) {
    // The handlers are tried in order and each turns down messages that are not its own, so the
    // first that accepts a message answers it. The sort style is read from the right family of
    // flags for the control.
    const DWORD style = StyleOf(hwnd);
    const bool sorted = combo ? (style & CBS_SORT) != 0 : (style & LBS_SORT) != 0;
    const UINT asList = ListMessageOf(message);
    if (combo && asList == message && IsListOnlyMessage(message)) return false;
    return ItemChangeMessage(hwnd, c, asList, wParam, lParam, sorted, result) ||
           SelectionMessage(hwnd, c, asList, wParam, lParam, combo, result) ||
           ItemValueMessage(c, asList, wParam, lParam, result) || ViewMessage(hwnd, c, asList, wParam, lParam, result);
}

// Only owner-drawn controls ask their parent. The parent may change itemHeight, and a reply
// outside 1 to 255 keeps the current height.
void MeasureItems(HWND hwnd, Ctl* c, bool combo) {
    const DWORD style = StyleOf(hwnd);
    const bool owner = combo ? (style & CBS_OWNERDRAWFIXED) != 0 : (style & LBS_OWNERDRAWFIXED) != 0;
    if (!owner) return;
    MEASUREITEMSTRUCT mi;
    mi.CtlType = combo ? ODT_COMBOBOX : ODT_LISTBOX;
    mi.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    mi.itemHeight = static_cast<UINT>(c->itemHeight);
    const HWND parent = ParentOf(hwnd);
    if (parent != nullptr) SendMessageA(parent, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    if (mi.itemHeight > 0 && mi.itemHeight < 256) c->itemHeight = static_cast<int>(mi.itemHeight);
}

// ---- Static ----

LRESULT CALLBACK_Static(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Ctl* c = Get(hwnd);
    switch (message) {
        case WM_CREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            // The kind is the low four bits of the style. An icon static whose text is "#" and a
            // number loads the icon with that number and then clears its text.
            if ((StyleOf(hwnd) & 0xF) == SS_ICON && cs->lpszName != nullptr && cs->lpszName[0] == '#') {
                c->icon = LoadIconA(nullptr, MAKEINTRESOURCEA(static_cast<WORD>(std::atoi(cs->lpszName + 1))));
                SetWindowTextA(hwnd, "");
            }
            return 0;
        }
        case WM_PAINT: {
            PaintControl(hwnd, CTLCOLOR_STATIC, [&](HDC dc, const RECT& r) {
                const DWORD kind = StyleOf(hwnd) & 0xF;
                if (kind == SS_ICON) {
                    DrawIcon(dc, 0, 0, c->icon);
                } else {
                    char text[1024];
                    GetWindowTextA(hwnd, text, sizeof text);
                    const auto align = kind == SS_CENTER ? detail::TextAlign::Centre
                                       : kind == SS_RIGHT ? detail::TextAlign::Right
                                                          : detail::TextAlign::Left;
                    detail::DrawControlText(dc, r, text, GetTextColor(dc), align, true, (StyleOf(hwnd) & SS_NOPREFIX) == 0);
                }
            });
            return 0;
        }
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case STM_SETICON: {
            HICON old = c->icon;
            c->icon = reinterpret_cast<HICON>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            // Answers the icon it had before.
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON: return reinterpret_cast<LRESULT>(c->icon);
        // Mouse input passes to whatever lies beneath a static control.
        case WM_NCHITTEST: return HTTRANSPARENT;
        case WM_NCDESTROY: ForgetControl(hwnd); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// ---- Button ----

void Click(HWND hwnd) {
    // Only auto check boxes flip their own state; a plain check box waits for BM_SETCHECK from its
    // dialog. BN_CLICKED is sent on every click.
    Ctl* c = Get(hwnd);
    const DWORD kind = StyleOf(hwnd) & 0xF;
    if (kind == BS_AUTOCHECKBOX && c != nullptr) {
        c->check = c->check ? 0 : 1;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    Notify(hwnd, BN_CLICKED);
}

LRESULT CALLBACK_Button(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Ctl* c = Get(hwnd);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The capture lets the release reach the button even when the mouse has left it.
            c->pressed = true;
            SetCapture(hwnd);
            SetFocus(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_LBUTTONUP: {
            // A release with no press on this button before it is ignored.
            if (!c->pressed) return 0;
            c->pressed = false;
            if (GetCapture() == hwnd) ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            RECT r;
            GetClientRect(hwnd, &r);
            POINT p{static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                    static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
            // The click counts only when the mouse is released inside the button.
            if (PtInRect(&r, p)) Click(hwnd);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE) Click(hwnd);
            return 0;
        case BM_CLICK: Click(hwnd); return 0;
        case BM_GETCHECK: return c->check;
        case BM_SETCHECK:
            c->check = static_cast<UINT>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_PAINT: {
            PaintControl(hwnd, CTLCOLOR_BTN, [&](HDC dc, const RECT& r) {
                char text[256];
                GetWindowTextA(hwnd, text, sizeof text);
                const DWORD kind = StyleOf(hwnd) & 0xF;
                const COLORREF colour = GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
                if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX) {
                    // A 13-pixel box centred vertically at the left edge, with the label starting
                    // 18 pixels in.
                    RECT box{0, (r.bottom - 13) / 2, 13, (r.bottom - 13) / 2 + 13};
                    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
                    Frame3D(dc, box, true);
                    if (c->check) {
                        RECT tick{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
                        FillRect(dc, &tick, GetSysColorBrush(COLOR_WINDOWTEXT));
                    }
                    RECT t = r;
                    t.left = 18;
                    detail::DrawControlText(dc, t, text, colour, detail::TextAlign::Left, false, true, true);
                } else {
                    RECT face = r;
                    // The default push button and the focused one get an extra outer frame. A
                    // pressed face is drawn sunken, with its text moved down and right by one
                    // pixel.
                    if ((StyleOf(hwnd) & 0xF) == BS_DEFPUSHBUTTON || GetFocus() == hwnd) {
                        FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
                        InflateRect(&face, -1, -1);
                    }
                    Frame3D(dc, face, c->pressed);
                    RECT t = face;
                    if (c->pressed) OffsetRect(&t, 1, 1);
                    detail::DrawControlText(dc, t, text, colour, detail::TextAlign::Centre, false, true, true);
                }
            });
            return 0;
        }
        case WM_SETTEXT: {
            const LRESULT res = DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return res;
        }
        case WM_NCDESTROY: ForgetControl(hwnd); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// ---- Edit ----

constexpr int kEditMargin = 3;

// The edit's text lives in the window record, where DefWindowProcA stores WM_SETTEXT.
std::string EditText(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    return w != nullptr ? w->text : std::string();
}

// Width in the control font of text[from, to).
int EditWidth(HWND hwnd, const std::string& text, std::size_t from, std::size_t to) {
    if (to <= from) return 0;
    HDC dc = GetDC(hwnd);
    const int w = detail::ControlTextWidth(dc, text.substr(from, to - from));
    if (dc != nullptr) ReleaseDC(hwnd, dc);
    return w;
}

int EditLineHeight(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    const int h = detail::ControlLineHeight(dc);
    if (dc != nullptr) ReleaseDC(hwnd, dc);
    return h;
}

// Scrolls the shown text so the insertion point is in view and, with the
// focus, puts the caret there.
void PlaceEditCaret(HWND hwnd, Ctl* c) {
    // Clamps the insertion point, then moves first forward one byte at a time until the text from
    // first to the insertion point fits. Example: room 100, each character 8 wide, insertion point
    // 20: 20*8 = 160 is too wide, so first moves to 8 (12*8 = 96). It repaints only when first
    // changed and moves the caret only while the edit has the focus.
    const std::string text = EditText(hwnd);
    c->insert = std::min(c->insert, text.size());
    RECT r;
    GetClientRect(hwnd, &r);
    const int room = std::max(0, static_cast<int>(r.right) - 2 * kEditMargin);
    const std::size_t wasFirst = c->first;
    c->first = std::min(c->first, c->insert);
    while (c->first < c->insert && EditWidth(hwnd, text, c->first, c->insert) > room) ++c->first;
    if (c->first != wasFirst) InvalidateRect(hwnd, nullptr, TRUE);
    if (GetFocus() != hwnd) return;
    const int h = EditLineHeight(hwnd);
    SetCaretPos(kEditMargin + EditWidth(hwnd, text, c->first, c->insert), (static_cast<int>(r.bottom) - h) / 2);
}

// The insertion point nearest to a client x.
std::size_t EditHit(HWND hwnd, const Ctl* c, int x) {
    // Widths grow with i, so the scan stops once the gap starts to grow. Example, characters 8
    // wide, x = 16: boundary 1 is 5 away, boundary 2 is 3 away and boundary 3 is 11 away, so it
    // answers 2.
    const std::string text = EditText(hwnd);
    std::size_t best = std::min(c->first, text.size());
    int bestGap = std::abs(x - kEditMargin);
    for (std::size_t i = best + 1; i <= text.size(); ++i) {
        const int gap = std::abs(x - kEditMargin - EditWidth(hwnd, text, c->first, i));
        if (gap > bestGap) break;
        best = i;
        bestGap = gap;
    }
    return best;
}

// The view and caret are settled before EN_CHANGE, so the parent sees the edit in its final state.
void EditChanged(HWND hwnd, Ctl* c) {
    InvalidateRect(hwnd, nullptr, TRUE);
    PlaceEditCaret(hwnd, c);
    Notify(hwnd, EN_CHANGE);
}

LRESULT CALLBACK_Edit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Ctl* c = Get(hwnd);
    if (c == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        // A new edit starts with its insertion point at the end of its initial text.
        case WM_CREATE: c->insert = EditText(hwnd).size(); return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            c->insert = EditHit(hwnd, c, static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))));
            PlaceEditCaret(hwnd, c);
            return 0;
        case WM_SETFOCUS:
            // The caret is as tall as a line of the control font. If it cannot be created, neither
            // placement nor showing follows.
            if (!CreateCaret(hwnd, nullptr, 0, EditLineHeight(hwnd))) return 0;
            PlaceEditCaret(hwnd, c);
            ShowCaret(hwnd);
            return 0;
        case WM_KILLFOCUS:
            // The caret may already serve the window taking the focus.
            if (HideCaret(hwnd)) DestroyCaret();
            return 0;
        case WM_KEYDOWN: {
            WindowRecord* w = FindWindowRecord(hwnd);
            if (w == nullptr) return 0;
            const std::size_t at = std::min(c->insert, w->text.size());
            switch (wParam) {
                // The arrow, Home and End keys only move the insertion point; Delete removes the
                // byte after it. Other keys are left to WM_CHAR.
                case VK_LEFT: c->insert = at > 0 ? at - 1 : 0; break;
                case VK_RIGHT: c->insert = std::min(at + 1, w->text.size()); break;
                case VK_HOME: c->insert = 0; break;
                case VK_END: c->insert = w->text.size(); break;
                case VK_DELETE:
                    if (at < w->text.size()) {
                        w->text.erase(at, 1);
                        EditChanged(hwnd, c);
                    }
                    return 0;
                default: return 0;
            }
            PlaceEditCaret(hwnd, c);
            return 0;
        }
        case WM_CHAR: {
            WindowRecord* w = FindWindowRecord(hwnd);
            if (w == nullptr) return 0;
            const std::size_t at = std::min(c->insert, w->text.size());
            // Backspace removes the byte before the insertion point. Bytes 32 to 255 are inserted,
            // up to the EM_LIMITTEXT limit (0 means none) and at most 30000 bytes; other
            // characters are ignored.
            if (wParam == VK_BACK) {
                if (at == 0) return 0;
                w->text.erase(at - 1, 1);
                c->insert = at - 1;
            } else if (wParam >= 32 && wParam < 256) {
                if (c->limit != 0 && w->text.size() >= c->limit) return 0;
                if (w->text.size() >= 30000) return 0;
                w->text.insert(at, 1, static_cast<char>(wParam));
                c->insert = at + 1;
            } else {
                return 0;
            }
            EditChanged(hwnd, c);
            return 0;
        }
        case EM_LIMITTEXT: c->limit = static_cast<std::size_t>(wParam); return 0;
        case EM_SETSEL: return 0;
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
            // New text puts the insertion point at its end and the view at its start;
            // PlaceEditCaret then scrolls it into view.
            c->insert = EditText(hwnd).size();
            c->first = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            PlaceEditCaret(hwnd, c);
            return r;
        }
        case WM_PAINT: {
            // Painting hides the caret until it ends.
            PaintControl(hwnd, CTLCOLOR_EDIT, [&](HDC dc, const RECT& r) {
                const std::string text = EditText(hwnd);
                RECT t = r;
                t.left += kEditMargin;
                // Only the part from the first shown byte onward is drawn.
                detail::DrawControlText(dc, t, text.substr(std::min(c->first, text.size())), GetTextColor(dc),
                                        detail::TextAlign::Left, false, false, true);
            });
            return 0;
        }
        case WM_NCDESTROY: ForgetControl(hwnd); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// ---- ListBox (and the combo's drop-down list) ----

void CloseDropdown(HWND combo, bool chosen);

LRESULT CALLBACK_ListBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Serves both plain list boxes and combo drop-down lists. Only a plain list handles the shared
    // list messages here; a drop-down list's data belongs to its combo.
    Ctl* self = Get(hwnd);
    if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    Ctl* data = ListData(hwnd);
    LRESULT result = 0;
    if (self->combo == nullptr && ListMessage(hwnd, self, message, wParam, lParam, false, &result)) return result;
    switch (message) {
        case WM_CREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            if (cs != nullptr && cs->lpCreateParams != nullptr) {
                // A combo's drop-down list.
                self->combo = static_cast<HWND>(cs->lpCreateParams);
                if (Ctl* owner = Get(self->combo)) self->top = std::max(0, owner->sel - kDropRows + 1);
            } else {
                MeasureItems(hwnd, self, false);
            }
            return 0;
        }
        // Clicking the drop-down list does not activate it, so the dialog keeps its activation.
        case WM_MOUSEACTIVATE: return self->combo != nullptr ? MA_NOACTIVATE : MA_ACTIVATE;
        // Only a drop-down list reaches this; a plain list answers LB_GETTOPINDEX in ListMessage.
        case LB_GETTOPINDEX: return self->top;  // a combo's drop-down list: its own view
        case WM_LBUTTONDOWN: {
            const int i = ItemAt(hwnd, lParam);
            if (self->combo != nullptr) {
                // The list holds the capture, so a press anywhere that is not on an item closes it
                // without a choice; the choice itself is made on release.
                if (i < 0) CloseDropdown(self->combo, false);
                return 0;
            }
            SetFocus(hwnd);
            // A press on the bar is used by the bar and selects nothing.
            if (PressListBar(hwnd, static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                             static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))))) {
                return 0;
            }
            // Clicking the item that is already selected sends no notification.
            if (i >= 0 && i != data->sel) {
                data->sel = i;
                InvalidateRect(hwnd, nullptr, TRUE);
                if ((StyleOf(hwnd) & LBS_NOTIFY) != 0) Notify(hwnd, LBN_SELCHANGE);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (self->thumbGrab >= 0) DragListThumb(hwnd, static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))));
            return 0;
        case WM_LBUTTONUP:
            // Ending a thumb drag releases the capture and chooses nothing.
            if (self->thumbGrab >= 0) {
                self->thumbGrab = -1;
                if (GetCapture() == hwnd) ReleaseCapture();
                return 0;
            }
            if (self->combo != nullptr) {
                const int i = ItemAt(hwnd, lParam);
                if (i >= 0) {
                    data->sel = i;
                    CloseDropdown(self->combo, true);
                }
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            if (self->combo == nullptr && ItemAt(hwnd, lParam) >= 0 && (StyleOf(hwnd) & LBS_NOTIFY) != 0) {
                Notify(hwnd, LBN_DBLCLK);
            }
            return 0;
        case WM_KEYDOWN: {
            // An empty list makes last -1, so no move is made. With no selection, Down and Up both
            // land on item 0. A page is one row less than the rows shown, so one row stays in
            // view.
            const int last = static_cast<int>(data->items.size()) - 1;
            const int page = std::max(1, ListRows(hwnd, data) - 1);
            int next = data->sel;
            if (wParam == VK_DOWN) next = std::min(last, data->sel + 1);
            else if (wParam == VK_UP) next = std::max(0, data->sel - 1);
            else if (wParam == VK_HOME) next = 0;
            else if (wParam == VK_END) next = last;
            else if (wParam == VK_NEXT) next = std::min(last, data->sel + page);
            else if (wParam == VK_PRIOR) next = std::max(0, data->sel - page);
            else if ((wParam == VK_RETURN || wParam == VK_F4) && self->combo != nullptr) {
                CloseDropdown(self->combo, true);
                return 0;
            } else if (wParam == VK_ESCAPE && self->combo != nullptr) {
                CloseDropdown(self->combo, false);
                return 0;
            } else return 0;
            if (self->combo != nullptr) {
                // The drop-down list: the combo's selection moves, its own
                // view scrolls to keep it in sight, and the combo shows it.
                if (next < 0 || next == data->sel) return 0;
                data->sel = next;
                const int rows = ListRows(hwnd, data);
                if (next < self->top) self->top = next;
                if (next >= self->top + rows) self->top = next - rows + 1;
                InvalidateRect(hwnd, nullptr, TRUE);
                InvalidateRect(self->combo, nullptr, TRUE);
                return 0;
            }
            if (next >= 0 && next != data->sel) {
                LRESULT ignored = 0;
                // Going through LB_SETCURSEL scrolls the view to the new selection and repaints
                // it.
                ListMessage(hwnd, data, LB_SETCURSEL, static_cast<WPARAM>(next), 0, false, &ignored);
                if (self->combo == nullptr && (StyleOf(hwnd) & LBS_NOTIFY) != 0) Notify(hwnd, LBN_SELCHANGE);
            }
            return 0;
        }
        case WM_GETDLGCODE: return 0x0001;  // DLGC_WANTARROWS
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_PAINT: PaintList(hwnd); return 0;
        case WM_NCDESTROY: ForgetControl(hwnd); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// ---- ComboBox (drop-down list) ----

void OpenDropdown(HWND combo) {
    Ctl* c = Get(combo);
    if (c == nullptr || c->dropdown != nullptr) return;
    // Kept so that closing without a choice can put the selection back.
    c->selAtOpen = c->sel;
    RECT r;
    GetWindowRect(combo, &r);
    // Between 1 and kDropRows rows, plus 2 pixels for the border. Three items 16 high give a list
    // 50 high, placed right below the combo in screen coordinates.
    const int rows = std::max(1, std::min<int>(kDropRows, static_cast<int>(c->items.size())));
    const HWND owner = ParentOf(combo);
    c->dropdown = CreateWindowExA(0, "ComboLBox", "", WS_POPUP | WS_BORDER, r.left, r.bottom,
                                  r.right - r.left, rows * c->itemHeight + 2, owner, nullptr, nullptr, combo);
    if (c->dropdown == nullptr) return;
    ShowWindow(c->dropdown, SW_SHOWNA);
    UpdateWindow(c->dropdown);
    // The capture lets a press outside the list reach it and close it.
    SetCapture(c->dropdown);
    Notify(combo, CBN_DROPDOWN);
}

void CloseDropdown(HWND combo, bool chosen) {
    Ctl* c = Get(combo);
    if (c == nullptr || c->dropdown == nullptr) return;
    const HWND list = c->dropdown;
    // Cleared before the window is destroyed, so any messages sent during destruction already find
    // the combo closed.
    c->dropdown = nullptr;
    if (GetCapture() == list) ReleaseCapture();
    DestroyWindow(list);
    // Closed without a choice: the selection it had before it dropped down.
    if (!chosen) c->sel = c->selAtOpen;
    InvalidateRect(combo, nullptr, TRUE);
    // CBN_CLOSEUP comes first. Then a choice sends CBN_SELCHANGE and CBN_SELENDOK, even when the
    // same item was chosen again, and a cancel sends CBN_SELENDCANCEL.
    Notify(combo, CBN_CLOSEUP);
    if (chosen) {
        Notify(combo, CBN_SELCHANGE);
        Notify(combo, CBN_SELENDOK);
    } else {
        Notify(combo, CBN_SELENDCANCEL);
    }
}

LRESULT CALLBACK_ComboBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Ctl* c = Get(hwnd);
    if (c == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    if (ListMessage(hwnd, c, message, wParam, lParam, true, &result)) return result;
    switch (message) {
        case WM_CREATE: MeasureItems(hwnd, c, true); return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            // A press toggles the list, opening it when closed and cancelling it when open.
            if (c->dropdown != nullptr) CloseDropdown(hwnd, false);
            else OpenDropdown(hwnd);
            return 0;
        case CB_SHOWDROPDOWN:
            if (wParam != 0) OpenDropdown(hwnd);
            else CloseDropdown(hwnd, false);
            return TRUE;
        case CB_GETDROPPEDSTATE: return c->dropdown != nullptr ? TRUE : FALSE;
        case WM_KEYDOWN: {
            // Dropped down, the keys are the list's; F4 drops the list.
            if (c->dropdown != nullptr) return SendMessageA(c->dropdown, WM_KEYDOWN, wParam, lParam);
            if (wParam == VK_F4) {
                OpenDropdown(hwnd);
                return 0;
            }
            const int last = static_cast<int>(c->items.size()) - 1;
            int next = c->sel;
            // With the list closed, the arrow keys step the selection and notify at once, without
            // waiting for a close-up.
            if (wParam == VK_DOWN || wParam == VK_RIGHT) next = std::min(last, c->sel + 1);
            else if (wParam == VK_UP || wParam == VK_LEFT) next = std::max(0, c->sel - 1);
            else if (wParam == VK_HOME) next = 0;
            else if (wParam == VK_END) next = last;
            else return 0;
            if (next >= 0 && next != c->sel) {
                c->sel = next;
                InvalidateRect(hwnd, nullptr, TRUE);
                Notify(hwnd, CBN_SELCHANGE);
                Notify(hwnd, CBN_SELENDOK);
            }
            return 0;
        }
        // While the list is open the combo asks for every key, so Enter and Escape reach the list
        // instead of the dialog.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | (c->dropdown != nullptr ? DLGC_WANTALLKEYS : 0);
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_PAINT: {
            PaintControl(hwnd, CTLCOLOR_LISTBOX, [&](HDC dc, const RECT& r) {
                // The item box leaves room for the arrow. An owner-drawn combo asks the dialog to
                // draw only when something is selected, and marks that drawing with
                // ODS_COMBOBOXEDIT.
                RECT box{0, 0, r.right - kArrowWidth, r.bottom};
                if ((StyleOf(hwnd) & CBS_OWNERDRAWFIXED) != 0) {
                    DRAWITEMSTRUCT di;
                    di.CtlType = ODT_COMBOBOX;
                    di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
                    di.itemID = static_cast<UINT>(c->sel);
                    di.itemAction = ODA_DRAWENTIRE;
                    di.itemState = ODS_COMBOBOXEDIT | (GetFocus() == hwnd ? ODS_SELECTED | ODS_FOCUS : 0);
                    di.hwndItem = hwnd;
                    di.hDC = dc;
                    di.rcItem = box;
                    di.itemData = c->sel >= 0 ? c->items[static_cast<std::size_t>(c->sel)].data : 0;
                    HGDIOBJ oldFont = SelectObject(dc, detail::ControlFontHandle());
                    if (c->sel >= 0) SendMessageA(ParentOf(hwnd), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
                    SelectObject(dc, oldFont);
                } else if (c->sel >= 0) {
                    RECT t = box;
                    t.left += 3;
                    detail::DrawControlText(dc, t, c->items[static_cast<std::size_t>(c->sel)].text,
                                            GetSysColor(COLOR_WINDOWTEXT), detail::TextAlign::Left, false, false, true);
                }
                RECT arrow{r.right - kArrowWidth, 0, r.right, r.bottom};
                FillRect(dc, &arrow, GetSysColorBrush(COLOR_BTNFACE));
                // The arrow button is drawn sunken while the list is open.
                Frame3D(dc, arrow, c->dropdown != nullptr);
                HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
                HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
                const int cx = (arrow.left + arrow.right) / 2, cy = r.bottom / 2;
                POINT tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
                Polygon(dc, tri, 3);
                SelectObject(dc, oldBrush);
                SelectObject(dc, oldPen);
            });
            return 0;
        }
        case WM_DESTROY:
            // Destroys an open list without any notifications.
            if (c->dropdown != nullptr) {
                const HWND list = c->dropdown;
                c->dropdown = nullptr;
                DestroyWindow(list);
            }
            return 0;
        case WM_NCDESTROY: ForgetControl(hwnd); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void Register(const char* name, WNDPROC proc, UINT style, HCURSOR cursor) {
    WNDCLASSA wc;
    // A class that is already registered is left as it is, so later calls register nothing.
    if (GetClassInfoA(nullptr, name, &wc)) return;
    wc = WNDCLASSA{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

}  // namespace

namespace detail {

// "ComboLBox" shares the list box's procedure. CS_DBLCLKS lets these controls receive double-click
// messages, and the edit shows an I-beam cursor.
void EnsureControlClasses() {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    Register("Static", CALLBACK_Static, 0, arrow);
    Register("Button", CALLBACK_Button, CS_DBLCLKS, arrow);
    Register("Edit", CALLBACK_Edit, CS_DBLCLKS, LoadCursorA(nullptr, IDC_IBEAM));
    Register("ListBox", CALLBACK_ListBox, CS_DBLCLKS, arrow);
    Register("ComboLBox", CALLBACK_ListBox, CS_DBLCLKS | CS_SAVEBITS, arrow);
    Register("ComboBox", CALLBACK_ComboBox, CS_DBLCLKS, arrow);
}

// Drops every control record without touching the windows themselves.
void ResetControls() { Ctls().clear(); }

}  // namespace detail
}  // namespace plat
