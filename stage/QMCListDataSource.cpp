/*
 * Runs list items through plain function pointers: a data source draws, chooses, hit-tests, rolls
 * over, identifies and names items, and a list style draws the list, finds neighbours and places
 * items. Constructors fill every pointer with a base function from this file, and each setter puts
 * the base function back for a null argument. Each data-source call wraps its index in a
 * short-lived QMCListItem, which holds the source's use counter while the callback runs.
 * DefaultItemRect turns a style's start and end positions into a rectangle inside the owner's list
 * view, and two helpers measure and draw item text with a bitmap font or the GDI.
 */
#include "stage/QMCListDataSource.h"

#include "graphics/QMCBitmapFont.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsPort.h"
#include "graphics/QMCTextBlock.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "stage/QMCDisplayObject.h"

template <class T>
bool QMCNamedClassRegistry<T>::SameName(const std::string& a, const char* b) {
    // A null name matches no entry, and the comparison ignores case.
    return b != nullptr && StrCompareNoCase(a.c_str(), b) == 0;
}
// SameName is defined only in this file, so these explicit instantiations give other files the
// code of both registries; without them, their calls to Register or Find would not link.
template class QMCNamedClassRegistry<QMCListDataSource>;
template class QMCNamedClassRegistry<QMCListStyle>;

QMCDataSourceRegistry& GetDataSourceRegistry() {
    // A function-local static is built on the first call, so a registration made from another
    // file's static initialiser still finds a constructed registry.
    static QMCDataSourceRegistry registry;
    return registry;
}

QMCListStyleRegistry& GetListStyleRegistry() {
    static QMCListStyleRegistry registry;
    return registry;
}

// Null when the object is null or does not implement QMCListView.
QMCListView* AsListView(QMCDisplayObject* list) { return dynamic_cast<QMCListView*>(list); }

// ---- list items --------------------------------------------------------------------------------

QMCListItem::QMCListItem(QMCListDataSource* source, std::int32_t index, QMCDisplayObject* owner)
    : m_Source(source), m_Index(index), m_Owner(owner) {
    // The item holds the counter for its whole life and gives it back in the destructor; copying
    // is deleted, so each Acquire is matched by exactly one Release.
    if (m_Source != nullptr) m_Source->GetUseCounter().Acquire();
}

QMCListItem::~QMCListItem() {
    if (m_Source != nullptr) m_Source->GetUseCounter().Release();
}

QMCFlag QMCListItem::CallSourceCallback(std::int32_t argument) const {
    // With no source there is no callback to reach, so this answers 0, while the base choose
    // callback answers 1.
    if (m_Source == nullptr) return 0;
    // An index of -1 (nothing selected) is passed on: the data source decides.
    return m_Source->GetChooseCallback()(*this, argument);
}

// ---- data sources ------------------------------------------------------------------------------

namespace {

// The base callbacks report success (1) and do nothing else. Exceptions: rollover sets the arrow
// cursor, identify answers the item's own index whatever the reason, text is set to empty and find
// answers -1 (not found).
QMCFlag BaseDraw(const QMCListItem&, QMCCanvas*, const QMCRect&, QMCFlag) { return 1; }
QMCFlag BaseChoose(const QMCListItem&, std::int32_t) { return 1; }
QMCFlag BaseHit(const QMCListItem&, const QMCPoint&) { return 1; }
void BaseRollOver(const QMCListItem&) { SetCursorByName("Arrow"); }
std::int32_t BaseIdentify(const QMCListItem& item, std::int32_t, std::int32_t) { return item.GetIndex(); }
void BaseText(const QMCListItem&, QMCString& text) { text = ""; }
std::int32_t BaseFind(QMCListDataSource&, const char*) { return -1; }

// Each item takes one position unit by default, so item 3 ends at position 4.
std::int32_t BaseEnd(QMCListData&, std::int32_t index) { return index + 1; }
// For example, with a count of 5, position 4 gives item 4, while positions 5 and -2 give -1.
std::int32_t BaseAt(QMCListData& data, std::int32_t position) {
    return position >= 0 && position < data.GetCount() ? position : -1;
}

// By default a style draws nothing (0), finds no item at a point and has no neighbours (-1). Every
// item starts at 0 and ends at the extent, so each one covers the whole list.
QMCFlag StyleDraw(QMCListStyle&, QMCDisplayObject*, QMCCanvas*, const QMCRect&) { return 0; }
std::int32_t StyleAtPoint(QMCListStyle&, QMCDisplayObject*, const QMCPoint&) { return -1; }
std::int32_t StyleNone(QMCListStyle&, std::int32_t) { return -1; }
std::int32_t StyleStart(QMCListStyle&, std::int32_t) { return 0; }
std::int32_t StyleEnd(QMCListStyle& style, std::int32_t) { return style.GetExtent(); }

// Holds a use counter for one call.
class UseScope {
public:
    // Taken on construction and released on leaving scope, including an early return or an
    // exception. Copying is deleted so one scope cannot release twice.
    explicit UseScope(QMCUseCounter& counter) : m_Counter(counter) { m_Counter.Acquire(); }
    ~UseScope() { m_Counter.Release(); }
    UseScope(const UseScope&) = delete;
    UseScope& operator=(const UseScope&) = delete;

private:
    QMCUseCounter& m_Counter;
};

}  // namespace

// Every callback starts at its base function, so a source that sets none still answers each call.
QMCListDataSource::QMCListDataSource()
    : m_Comparison(NationalCharConversion),
      m_Draw(BaseDraw),
      m_Choose(BaseChoose),
      m_Hit(BaseHit),
      m_RollOver(BaseRollOver),
      m_Identify(BaseIdentify),
      m_Text(BaseText),
      m_FindText(BaseFind) {}

QMCListDataSource::~QMCListDataSource() = default;

QMCFlag QMCListDataSource::ReadDefinition(QMCArchive&, QMCDisplayObject*) { return 1; }
QMCFlag QMCListDataSource::Load(QMCDisplayObject*) { return 1; }

void QMCListDataSource::SetItemCallbacks(DrawItem draw, ChooseItem choose, HitItem hit, RollOverItem rollOver,
                                         IdentifyItem identify) {
    // A null argument restores the base callback instead of storing null.
    m_Draw = draw != nullptr ? draw : BaseDraw;
    m_Choose = choose != nullptr ? choose : BaseChoose;
    m_Hit = hit != nullptr ? hit : BaseHit;
    m_RollOver = rollOver != nullptr ? rollOver : BaseRollOver;
    m_Identify = identify != nullptr ? identify : BaseIdentify;
}

void QMCListDataSource::SetTextCallbacks(ItemText text, FindText find) {
    m_Text = text != nullptr ? text : BaseText;
    m_FindText = find != nullptr ? find : BaseFind;
}

QMCFlag QMCListDataSource::DrawItemAt(std::int32_t index, QMCCanvas* canvas, const QMCRect& rect, QMCFlag selected) {
    // The temporary item raises the source's use counter only for the length of the callback. The
    // same pattern runs in each of the index methods below.
    const QMCListItem item(this, index, m_Owner);
    return m_Draw(item, canvas, rect, selected);
}

QMCFlag QMCListDataSource::Choose(std::int32_t index, std::int32_t argument) {
    const QMCListItem item(this, index, m_Owner);
    // Goes through the item, which calls this source's choose callback with the same item.
    return item.CallSourceCallback(argument);
}

QMCFlag QMCListDataSource::HitItemAt(std::int32_t index, const QMCPoint& point) {
    const QMCListItem item(this, index, m_Owner);
    return m_Hit(item, point);
}

void QMCListDataSource::RollOver(std::int32_t index) {
    const QMCListItem item(this, index, m_Owner);
    m_RollOver(item);
}

std::int32_t QMCListDataSource::Identify(std::int32_t index, std::int32_t reason, std::int32_t oldSelection) {
    const QMCListItem item(this, index, m_Owner);
    return m_Identify(item, reason, oldSelection);
}

void QMCListDataSource::GetItemText(std::int32_t index, QMCString& text) {
    const QMCListItem item(this, index, m_Owner);
    m_Text(item, text);
}

QMCListData::QMCListData() : m_End(BaseEnd), m_At(BaseAt) {}
QMCListData::~QMCListData() = default;

void QMCListData::SetPositionCallbacks(EndPosition end, ItemAtPosition at) {
    // A null argument restores the base callback.
    m_End = end != nullptr ? end : BaseEnd;
    m_At = at != nullptr ? at : BaseAt;
}

// ---- list styles -------------------------------------------------------------------------------

QMCListStyle::QMCListStyle()
    : m_DrawItems(StyleDraw),
      m_ItemAtPoint(StyleAtPoint),
      m_Next(StyleNone),
      m_Previous(StyleNone),
      m_Start(StyleStart),
      m_End(StyleEnd),
      m_Rect(DefaultItemRect),
      m_ItemAtPosition(StyleNone),
      m_LastItemAtPosition(StyleNone) {}

QMCListStyle::~QMCListStyle() = default;

QMCFlag QMCListStyle::ReadDefinition(QMCArchive&, QMCDisplayObject*) { return 1; }
QMCFlag QMCListStyle::Load(QMCDisplayObject*) { return 1; }

void QMCListStyle::SetDrawCallbacks(DrawItemsFn draw, ItemAtPoint at) {
    m_DrawItems = draw != nullptr ? draw : StyleDraw;
    m_ItemAtPoint = at != nullptr ? at : StyleAtPoint;
}

void QMCListStyle::SetNeighbourCallbacks(Neighbour next, Neighbour previous) {
    m_Next = next != nullptr ? next : StyleNone;
    m_Previous = previous != nullptr ? previous : StyleNone;
}

void QMCListStyle::SetPositionCallbacks(Neighbour start, Neighbour end, ItemRect rect) {
    m_Start = start != nullptr ? start : StyleStart;
    m_End = end != nullptr ? end : StyleEnd;
    m_Rect = rect != nullptr ? rect : DefaultItemRect;
}

void QMCListStyle::SetPositionLookups(Neighbour itemAt, Neighbour lastItemAt) {
    m_ItemAtPosition = itemAt != nullptr ? itemAt : StyleNone;
    m_LastItemAtPosition = lastItemAt != nullptr ? lastItemAt : StyleNone;
}

// No item (-1) has no position. Otherwise the style's use hold is taken
// and given back at once, before the item function runs.
std::int32_t QMCListStyle::CallItemFunction1(std::int32_t index) {
    if (index == -1) return -1;
    m_Uses.Acquire();
    m_Uses.Release();
    // The index is passed to the start callback unchanged.
    return m_Start(*this, index);
}

std::int32_t QMCListStyle::CallItemFunction2(std::int32_t index) {
    if (index == -1) return -1;
    m_Uses.Acquire();
    m_Uses.Release();
    return m_End(*this, index);
}

QMCRect QMCListStyle::GetItemRect(QMCDisplayObject* list, std::int32_t index) {
    // The counter stays raised for the whole rectangle callback. DefaultItemRect's calls to
    // CallItemFunction1/2 raise and drop it once more inside, so it goes 1→2→1 twice.
    const UseScope use(m_Uses);
    return m_Rect(*this, list, index);
}

// Vertical example: the list's top is 100, first visible 2, item size 20, and the item spans
// positions 5 to 6. Then a = (5-2)*20 = 60 and b = 80, giving top 160 and bottom 180. Items before
// the first visible one get edges above the list's top.
QMCRect QMCListStyle::DefaultItemRect(QMCListStyle& style, QMCDisplayObject* list, std::int32_t index) {
    QMCListView* view = AsListView(list);
    if (view == nullptr) return QMCRect();
    QMCRect rect = view->GetListRect();
    const std::int64_t first = view->GetFirstVisible();
    // The arithmetic is done in 64 bits, so the difference times the step cannot overflow before
    // clamping.
    const std::int64_t step = style.GetItemSize();
    const std::int64_t a = (static_cast<std::int64_t>(style.CallItemFunction1(index)) - first) * step;
    const std::int64_t b = (static_cast<std::int64_t>(style.CallItemFunction2(index)) - first) * step;
    // Pins each edge to -32768..32767, so an item far off screen gets an edge at the limit instead
    // of a wrapped value.
    auto clamp16 = [](std::int64_t v) {
        return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    };
    if (style.IsVertical() != 0) {
        // The bottom is set before the top because both add to the list's original top; writing
        // top first would shift the bottom by a. The same order holds for right and left.
        rect.bottom = clamp16(rect.top + b);
        rect.top = clamp16(rect.top + a);
    } else {
        rect.right = clamp16(rect.left + b);
        rect.left = clamp16(rect.left + a);
    }
    return rect;
}

// ---- item text drawing -------------------------------------------------------------------------

namespace {
// Whether a text block draws the style: a bitmap font has its face, or the
// style is drawn in its own GDI font.
bool DrawsInStyle(QMCTextStyle* textStyle) {
    // The style draws itself when a bitmap font matches its face name or its GDI fallback flag is
    // set; a null style never does.
    return textStyle != nullptr &&
           (FindBitmapFont(textStyle->m_FaceName.GetData()) != nullptr || textStyle->m_GdiFallback != 0);
}
}  // namespace

std::int32_t ListLineHeight(QMCTextStyle* textStyle) {
    // A screen DC, released on every path that got one.
    plat::HDC dc = plat::GetDC(nullptr);
    if (DrawsInStyle(textStyle)) {
        // The height is measured through a text block; the DC may be null here, so it is released
        // only when present.
        const std::int32_t height = QMCTextBlock(dc, textStyle, QMCPoint(), nullptr).GetLineHeight();
        if (dc != nullptr) plat::ReleaseDC(nullptr, dc);
        return height;
    }
    // Without a DC there are no metrics, so the height is 0.
    if (dc == nullptr) return 0;
    plat::TEXTMETRICA tm{};
    const bool ok = plat::GetTextMetricsA(dc, &tm) != 0;
    plat::ReleaseDC(nullptr, dc);
    // Character height plus external leading: 13 + 2 gives 15.
    return ok ? static_cast<std::int32_t>(tm.tmHeight + tm.tmExternalLeading) : 0;
}

QMCFlag DrawItemText(QMCCanvas* canvas, const QMCRect& rect, const char* text, QMCParagraphStyle* paragraph,
                     QMCTextStyle* textStyle, QMCFlag selected) {
    // Nothing to draw still reports success.
    if (canvas == nullptr || text == nullptr) return 1;
    // A selected item's rectangle is filled with the style's text colour
    // first; the text is then drawn selected (in the highlight colours) over it.
    if (textStyle != nullptr && selected != 0) canvas->FillRectangle(rect, textStyle->m_TextColour);
    QMCPoint origin;
    canvas->GetOrigin(origin);
    const bool hasFont = DrawsInStyle(textStyle);
    // The paragraph is used only when its text style is this same style; otherwise the text is
    // drawn as a single run in the text style.
    if (hasFont && paragraph != nullptr && paragraph->GetTextStyle() == textStyle) {
        // Text blocks work in device coordinates, so the rectangle is converted and used as the
        // block's box.
        const QMCRect device = canvas->ToDevice(rect);
        const plat::RECT box{device.left, device.top, device.right, device.bottom};
        QMCTextBlock block(canvas->GetDC(), paragraph, QMCPoint(device.left, device.top), &box);
        return block.DrawText(text, selected);
    }
    if (hasFont) {
        const QMCRect device = canvas->ToDevice(rect);
        const plat::RECT box{device.left, device.top, device.right, device.bottom};
        QMCTextBlock block(canvas->GetDC(), textStyle, QMCPoint(device.left, device.top), &box);
        return block.DrawRun(-1, text, selected);
    }
    // Nothing draws the style: the canvas's GDI font in its colours.
    const QMCDrawState state(canvas);
    // Without a text style, an unselected item is black text, and a selected one is white on a
    // black fill.
    const QMCColour black;
    const QMCColour white(255, 255, 255);
    const QMCColour& fore = textStyle != nullptr ? (selected != 0 ? textStyle->m_HighlightTextColour : textStyle->m_TextColour)
                                                  : (selected != 0 ? white : black);
    // The fill above needs a text style, so this covers the selected item without one.
    if (textStyle == nullptr && selected != 0) canvas->FillRectangle(rect, black);
    // Clipped to the item so the text does not spill into its neighbours.
    canvas->GetPort().SetClipRect(rect);
    canvas->GetPort().SelectClip(canvas->GetDC());
    canvas->GetPort().SetTextColour(fore);
    canvas->GetPort().SetTransparentBack(1);
    plat::HDC dc = canvas->GetDC();
    // The DC's own colour and background mode are set as well as the port's, and the old values
    // are restored after drawing, so the DC is left as it was found.
    const plat::COLORREF oldText = plat::SetTextColor(dc, fore.GetPaletteRGB());
    const int oldMode = plat::SetBkMode(dc, plat::TRANSPARENT);
    const QMCFlag ok = canvas->DrawTextInRect(rect, text, -1, 0, 0);
    plat::SetTextColor(dc, oldText);
    plat::SetBkMode(dc, oldMode);
    return ok;
}
