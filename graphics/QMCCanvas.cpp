// Window and off-screen canvases, the clipped copy between them, the pool
// of off-screen DCs, and the drawing primitives.
#include "graphics/QMCCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCPen.h"
#include "graphics/QMCRunLength.h"
#include "platform/debug.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "platform/wing.h"

using namespace plat;

namespace {
// Message number handed to gfx::Report by QMCDCPool::Acquire when every pool DC is taken.
constexpr int kMsgPoolExhausted = 1135;
}

// ---- base ------------------------------------------------------------------

QMCCanvas::QMCCanvas() = default;

// Copies the given port, so this canvas starts with its rectangles, transforms, clip and styles.
QMCCanvas::QMCCanvas(const QMCGraphicsPort& port) : m_Port(port) {}

// Calls Detach on each draw state still registered and frees its node, then frees the clip saved
// by a BeginDraw whose EndDraw never ran.
QMCCanvas::~QMCCanvas() {
    while (m_DrawStates != nullptr) {
        DrawStateNode* n = m_DrawStates;
        m_DrawStates = n->next;
        n->state->Detach();
        delete n;
    }
    delete m_SavedClip;
}

int QMCCanvas::GetBitsPerPixel() const { return GetDeviceCaps(m_DC, BITSPIXEL); }

// Pushes onto the head of a singly linked list; a state added twice gets two nodes.
void QMCCanvas::AddDrawState(QMCDrawState* state) { m_DrawStates = new DrawStateNode{state, m_DrawStates}; }

// Walks with a pointer to each link, so the head and inner nodes are unlinked alike; only the
// first match is removed and an absent state is ignored.
void QMCCanvas::RemoveDrawState(QMCDrawState* state) {
    for (DrawStateNode** p = &m_DrawStates; *p != nullptr; p = &(*p)->next) {
        if ((*p)->state == state) {
            DrawStateNode* n = *p;
            *p = n->next;
            delete n;
            return;
        }
    }
}

// Keeps a pointer to the canvas's port and a copy of it, and registers itself; with a null canvas
// it does neither.
QMCDrawState::QMCDrawState(QMCCanvas* canvas)
    : m_Canvas(canvas), m_Port(canvas ? &canvas->GetPort() : nullptr), m_Saved(canvas ? canvas->GetPort() : QMCGraphicsPort()) {
    if (canvas != nullptr) canvas->AddDrawState(this);
}

// Puts the port back to the copy taken at construction, undoing any style, clip or rectangle
// change made meanwhile, then unregisters.
QMCDrawState::~QMCDrawState() {
    if (m_Canvas != nullptr) {
        *m_Port = m_Saved;
        m_Canvas->RemoveDrawState(this);
    }
}

// Drawing scopes nest by a depth count; with no DC there is no scope at all, and EndDraw matches
// that by returning early too.
void QMCCanvas::BeginDraw() {
    if (m_DC == nullptr) return;
    // A nested call keeps the clip saved by the outermost one but selects the port's clip again,
    // since the port may have changed in between.
    if (m_DrawDepth++ > 0) {
        m_Port.SelectClip(m_DC);
        return;
    }
    // Only the outermost call saves the DC's present clip, to be restored by the matching
    // outermost EndDraw.
    delete m_SavedClip;
    m_SavedClip = new QMCRegion(m_DC);
    m_Port.SelectClip(m_DC);
}

// An EndDraw with no open scope is ignored, so unbalanced calls cannot drive the depth below zero.
void QMCCanvas::EndDraw() {
    if (m_DC == nullptr || m_DrawDepth == 0) return;
    if (--m_DrawDepth > 0) return;
    if (m_SavedClip != nullptr) {
        m_SavedClip->SelectAsClip(m_DC);
        delete m_SavedClip;
        m_SavedClip = nullptr;
    }
}

namespace {
// Opens the drawing scope for the length of one operation.
class Scope {
public:
    // Ties BeginDraw and EndDraw to one block, so every return path of an operation closes the
    // scope.
    explicit Scope(QMCCanvas* c) : m_C(c) { m_C->BeginDraw(); }
    ~Scope() { m_C->EndDraw(); }

private:
    QMCCanvas* m_C;
};
}  // namespace

// Selection goes through the virtual SelectPalette; the recorded palette changes even when that
// call selects nothing, as a window canvas without a DC does.
HPALETTE QMCCanvas::ExchangePalette(HPALETTE palette, std::int16_t forceBackground) {
    HPALETTE prev = m_Palette;
    SelectPalette(palette, forceBackground);
    m_Palette = palette;
    return prev;
}

// Both transforms are rebuilt from the same pair of rectangles, so logical-to-device and
// device-to-logical mapping stay inverse.
void QMCCanvas::SetPortRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    m_Port.m_LogicalRect.Set(l, t, r, b);
    m_Port.m_ToDevice = QMCTransform(m_Port.m_LogicalRect, m_Port.m_DeviceRect);
    m_Port.m_FromDevice = QMCTransform(m_Port.m_DeviceRect, m_Port.m_LogicalRect);
}

// A null source gives 0; otherwise the work goes to this canvas's BlitFromWindow or
// BlitFromOffscreen, chosen by the kind of source, with both rectangles already in device pixels.
QMCFlag QMCCanvas::Blit(QMCCanvas* source, const QMCRect* sourceRect, const QMCRect* destRect, int transparent) {
    if (source == nullptr) return 0;
    Scope scope(this);
    QMCRect s = sourceRect ? *sourceRect : source->GetRect();
    QMCRect d = destRect ? *destRect : s;
    const QMCRect& mine = GetRect();
    // An overhang left of or above this canvas moves the source edge with it.
    if (d.left < mine.left) s.left = static_cast<std::int16_t>(s.left + (mine.left - d.left));
    if (d.top < mine.top) s.top = static_cast<std::int16_t>(s.top + (mine.top - d.top));
    // Clips each rectangle to its own canvas; right and bottom overhangs are cut here.
    s.IntersectWith(source->GetRect());
    d.IntersectWith(mine);
    const QMCRect sd = source->ToDevice(s);
    const QMCRect dd = ToDevice(d);
    return source->IsWindow() ? BlitFromWindow(source, sd, dd, transparent)
                              : BlitFromOffscreen(source, sd, dd, transparent);
}

// The same device rectangle serves as scroll area and clip; returns ScrollDC's result, or 0
// without a DC.
int QMCCanvas::Scroll(std::int32_t dx, std::int32_t dy, const QMCRect& rect, QMCRect* outUpdated) {
    if (m_DC == nullptr) return 0;
    Scope scope(this);
    const RECT r = ToDevice(rect).ToRECT();
    RECT update{};
    const int result = ScrollDC(m_DC, dx, dy, &r, &r, nullptr, &update);
    // ScrollDC reports the uncovered area in device pixels; it is mapped back to logical
    // coordinates for the caller.
    if (outUpdated != nullptr) {
        QMCRect u;
        u = update;
        *outUpdated = FromDevice(u);
    }
    return result;
}

// ---- pixel copies ----------------------------------------------------------

QMCFlag CopyPixels(BYTE* destBits, const BITMAPINFOHEADER& dh, const QMCRect& d, const BYTE* srcBits,
                   const BITMAPINFOHEADER& sh, const QMCRect& s, int keyed, BYTE key) {
    // Result rules: 0 for missing bits or a bitmap that is not 8 bits per pixel; 1 when there is
    // nothing to copy, including a rectangle clipped to nothing.
    if (destBits == nullptr || srcBits == nullptr) return 0;
    if (s.IsEmpty() || d.IsEmpty()) return 1;
    if (dh.biBitCount != 8 || sh.biBitCount != 8) return 0;  // one byte per pixel only
    const int dW = dh.biWidth, dH = std::abs(dh.biHeight), sW = sh.biWidth, sH = std::abs(sh.biHeight);
    int dl = d.left, dt = d.top, sl = s.left, st = s.top;
    // The smaller of the two rectangles sets the size copied.
    int w = std::min(d.Width(), s.Width());
    int h = std::min(d.Height(), s.Height());
    // Stay inside both bitmaps whatever the rectangles say.
    if (dl < 0) { sl -= dl; w += dl; dl = 0; }
    if (dt < 0) { st -= dt; h += dt; dt = 0; }
    if (sl < 0) { dl -= sl; w += sl; sl = 0; }
    if (st < 0) { dt -= st; h += st; st = 0; }
    // Then width and height are cut so neither bitmap is read or written past its right or bottom
    // edge.
    w = std::min({w, dW - dl, sW - sl});
    h = std::min({h, dH - dt, sH - st});
    if (w <= 0 || h <= 0) return 1;
    // Rows are padded to whole 32-bit words: a width of 10 gives (80+31)/32 = 3 words, a stride of
    // 12 bytes.
    const int dStride = ((dW * 8 + 31) / 32) * 4, sStride = ((sW * 8 + 31) / 32) * 4;
    // A negative biHeight marks a bitmap stored top row first.
    const bool dTop = dh.biHeight < 0, sTop = sh.biHeight < 0;
    // In a bottom-up bitmap the rectangle's lowest line comes first in memory: height 100, top 10
    // and 20 rows give row 70.
    const int dRow = dTop ? dt : std::max(0, dH - dt - h);
    const int sRow = sTop ? st : std::max(0, sH - st - h);
    BYTE* dp = destBits + static_cast<std::size_t>(dRow) * dStride + dl;
    const BYTE* sp = srcBits + static_cast<std::size_t>(sRow) * sStride + sl;
    // When the two bitmaps store rows in opposite order the copy is told to flip.
    const int flip = dTop != sTop ? 1 : 0;
    if (keyed) {
        CopyRectBytesKeyed(dp, dStride, sp, sStride, w, h, flip, key);
    } else {
        CopyRectBytes(dp, dStride, sp, sStride, w, h, flip);
    }
    return 1;
}

// ---- window canvas ---------------------------------------------------------

QMCWindowCanvas::QMCWindowCanvas(HWND window, std::int32_t x, std::int32_t y) : m_Window(window) {
    Init(QMCPoint(x, y));
}

QMCWindowCanvas::QMCWindowCanvas(HWND window, const QMCGraphicsPort& port) : QMCCanvas(port), m_Window(window) {
    Init(port.m_LogicalRect.TopLeft());
}

// The client area becomes the device rectangle and the logical one is the same size moved to the
// origin: a 640 by 480 client with origin (100,50) maps to logical (100,50)-(740,530).
void QMCWindowCanvas::Init(const QMCPoint& origin) {
    m_DC = ::plat::GetDC(m_Window);
    RECT client{};
    GetClientRect(m_Window, &client);
    QMCRect device;
    device = client;
    QMCRect logical = device;
    logical.Offset(origin.x, origin.y);
    SetMapping(device, logical);
    // The application palette is selected with forceBackground set.
    ExchangePalette(gfx::AppPalette(), 1);
}

QMCWindowCanvas::~QMCWindowCanvas() {
    // The clip region left by drawing is removed before the DC goes back to the window.
    if (m_DC != nullptr) {
        SelectClipRgn(m_DC, nullptr);
        ReleaseDC(m_Window, m_DC);
        m_DC = nullptr;
    }
}

void QMCWindowCanvas::SelectPalette(HPALETTE palette, int forceBackground) {
    if (m_DC != nullptr && palette != nullptr) ::plat::SelectPalette(m_DC, palette, forceBackground ? TRUE : FALSE);
}

// Returns 0 when the rectangle misses the canvas; otherwise the area is invalidated and
// UpdateWindow has it repainted before returning.
QMCFlag QMCWindowCanvas::Invalidate(const QMCRect* rect, BOOL erase) {
    QMCRect r = GetRect();
    if (rect != nullptr) r.IntersectWith(*rect);
    if (r.IsEmpty()) return 0;
    const RECT d = ToDevice(r).ToRECT();
    InvalidateRect(m_Window, &d, erase);
    UpdateWindow(m_Window);
    return 1;
}

// The transparent flag is not used here.
QMCFlag QMCWindowCanvas::BlitFromWindow(QMCCanvas* source, const QMCRect& s, const QMCRect& d, int) {
    if (source == nullptr || m_DC == nullptr) return 0;
    // A keyed copy between two windows has no key to go by: copied as it is.
    return BitBlt(m_DC, d.left, d.top, d.Width(), d.Height(), source->GetDC(), s.left, s.top, SRCCOPY) ? 1 : 0;
}

QMCFlag QMCWindowCanvas::BlitFromOffscreen(QMCCanvas* source, const QMCRect& s, const QMCRect& d, int transparent) {
    if (source == nullptr || m_DC == nullptr) return 0;
    // An opaque copy goes straight through FastBlt.
    if (!transparent) {
        return FastBlt(m_DC, d.left, d.top, d.Width(), d.Height(), source->GetDC(), s.left, s.top) ? 1 : 0;
    }
    // Compose in a temporary canvas: the window area, the keyed source over
    // it, then the result back. The rectangles stay in device pixels.
    QMCOffscreenCanvas temp(s.Width(), s.Height());
    // A failure before the last step returns 0 with the window untouched.
    if (!temp.HasBitmap()) return 0;
    const QMCRect whole(0, 0, s.Width(), s.Height());
    if (!temp.BlitFromWindow(this, d, whole, 0)) return 0;
    if (!temp.BlitFromOffscreen(source, s, whole, 1)) return 0;
    return BlitFromOffscreen(&temp, whole, d, 0);
}

// Works by a round trip: the window area is captured into a temporary 8-bit canvas, each pixel
// there is remapped, and the result is copied back; 0 for a null table or an area off the canvas.
QMCFlag QMCWindowCanvas::RemapColours(const QMCRect& rect, const std::uint16_t* table) {
    QMCRect r = rect;
    r.IntersectWith(GetRect());
    if (r.IsEmpty() || table == nullptr) return 0;
    const QMCRect d = ToDevice(r);
    QMCOffscreenCanvas temp(d.Width(), d.Height());
    if (!temp.HasBitmap()) return 0;
    const QMCRect whole(0, 0, d.Width(), d.Height());
    if (!temp.BlitFromWindow(this, d, whole, 0)) return 0;
    if (!temp.RemapColours(whole, table)) return 0;
    return BlitFromOffscreen(&temp, whole, d, 0);
}

// ---- off-screen canvas -----------------------------------------------------

namespace {

// The DC an off-screen canvas draws through: its own, or one from the pool.
HDC AcquireSurfaceDC(QMCFlag own) {
    // A pool DC can be null when all are taken; a DC of its own is created fresh and must be
    // deleted rather than returned.
    if (own == 0) return GetDCPool().Acquire();
    HDC dc = WinGCreateDC();
    if (dc == nullptr) PW_DEBUG(Graphics, "off-screen canvas: no DC of its own");
    return dc;
}

// The flag must be the one used to acquire the DC, so a pool DC goes back to the pool and an own
// DC is deleted; null is ignored.
void ReleaseSurfaceDC(HDC dc, QMCFlag own) {
    if (dc == nullptr) return;
    if (own != 0) {
        DeleteDC(dc);
    } else {
        GetDCPool().Release(dc);
    }
}

}  // namespace

// Holds no DC or bitmap; only the application palette is passed on, and SetBitmap can give the
// canvas a surface later.
QMCOffscreenCanvas::QMCOffscreenCanvas() { SelectPalette(gfx::AppPalette(), 0); }

QMCOffscreenCanvas::QMCOffscreenCanvas(std::int32_t w, std::int32_t h) { CreateSurface(nullptr, w, h, 0, 0, 0); }

QMCOffscreenCanvas::QMCOffscreenCanvas(std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y) {
    CreateSurface(nullptr, w, h, x, y, 0);
}

QMCOffscreenCanvas::QMCOffscreenCanvas(QMCCanvas*, std::int32_t w, std::int32_t h) {
    CreateSurface(nullptr, w, h, 0, 0, 0);
}

QMCOffscreenCanvas::QMCOffscreenCanvas(std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y, QMCFlag topDown) {
    CreateSurface(nullptr, w, h, x, y, topDown);
}

QMCOffscreenCanvas::QMCOffscreenCanvas(const QMCDibSection& bitmap) {
    CreateSurface(&bitmap, BitmapWidth(bitmap), BitmapHeight(bitmap), 0, 0, 0);
}

QMCOffscreenCanvas::QMCOffscreenCanvas(const QMCGraphicsPort& port) : QMCCanvas(port) {
    const QMCRect& l = port.m_LogicalRect;
    CreateSurface(nullptr, l.Width(), l.Height(), l.left, l.top, 0);
}

// The OwnDC variants set m_OwnsDC before CreateSurface reads it, so the surface DC comes from
// WinGCreateDC instead of the pool.
QMCOffscreenCanvas::QMCOffscreenCanvas(std::int32_t w, std::int32_t h, OwnDC) : m_OwnsDC(1) {
    CreateSurface(nullptr, w, h, 0, 0, 0);
}

QMCOffscreenCanvas::QMCOffscreenCanvas(std::int32_t w, std::int32_t h, QMCFlag topDown, OwnDC) : m_OwnsDC(1) {
    CreateSurface(nullptr, w, h, 0, 0, topDown);
}

QMCOffscreenCanvas::QMCOffscreenCanvas(const QMCDibSection& bitmap, OwnDC) : m_OwnsDC(1) {
    CreateSurface(&bitmap, BitmapWidth(bitmap), BitmapHeight(bitmap), 0, 0, 0);
}

QMCOffscreenCanvas::QMCOffscreenCanvas(const QMCDibSection& bitmap, const QMCGraphicsPort& port) : QMCCanvas(port) {
    const QMCRect& l = port.m_LogicalRect;
    CreateSurface(&bitmap, BitmapWidth(bitmap), BitmapHeight(bitmap), l.left, l.top, 0);
}

// Shared by every constructor: maps device (0,0)-(width,height) to logical
// (x,y)-(x+width,y+height), takes a DC and either borrows the given bitmap or creates an 8-bit one
// on the application palette.
void QMCOffscreenCanvas::CreateSurface(const QMCDibSection* bitmap, std::int32_t width, std::int32_t height,
                                       std::int32_t x, std::int32_t y, QMCFlag topDown) {
    // A negative height asks for a top-down bitmap: -32 becomes height 32 with topDown set.
    if (height < 0) {
        height = -height;
        topDown = 1;
    }
    SetMapping(QMCRect(0, 0, width, height), QMCRect(x, y, x + width, y + height));
    m_DC = AcquireSurfaceDC(m_OwnsDC);
    // A bitmap passed in is borrowed and never deleted here; one created here is owned when
    // creation succeeded.
    if (bitmap != nullptr) {
        m_Bitmap = *bitmap;
        m_OwnsBitmap = 0;
    } else {
        m_Bitmap = m_DC ? CreatePaletteDibSection(m_DC, gfx::AppPalette(), width, topDown ? -height : height, nullptr,
                                                  nullptr)
                        : QMCDibSection();
        m_OwnsBitmap = m_Bitmap.IsNull() ? 0 : 1;
    }
    // The object the DC held before is kept so ReleaseSurface can select it back.
    if (m_DC != nullptr && !m_Bitmap.IsNull()) {
        m_PrevObject = SelectObject(m_DC, m_Bitmap.m_Handle);
        m_PrevBitmap = QMCDibSection(static_cast<HBITMAP>(static_cast<void*>(m_PrevObject)), nullptr);
    }
    // The flag tracks only the bitmap; the DC may still be null when the pool ran out.
    m_HasBitmap = m_Bitmap.IsNull() ? 0 : 1;
    SelectPalette(gfx::AppPalette(), 0);
    if (m_DC != nullptr) {
        // A region larger than the screen: by the clip rule, no clip at all.
        QMCRegion all(-32767, -32767, 32767, 32767);
        all.SelectAsClip(m_DC);
    }
}

// Order matters: the previous object is selected back before the bitmap is deleted, since GDI does
// not delete a bitmap still selected into a DC, and only then is the DC released.
void QMCOffscreenCanvas::ReleaseSurface() {
    if (m_DC != nullptr && m_PrevObject != nullptr) SelectObject(m_DC, m_PrevObject);
    if (m_OwnsBitmap && !m_Bitmap.IsNull()) DeleteObject(m_Bitmap.m_Handle);
    ReleaseSurfaceDC(m_DC, m_OwnsDC);
    // Every field is reset, so a second call, as from the destructor after SetBitmap, does
    // nothing.
    m_Bitmap = QMCDibSection();
    m_PrevBitmap = QMCDibSection();
    m_PrevObject = nullptr;
    m_DC = nullptr;
    m_OwnsBitmap = 0;
    m_HasBitmap = 0;
}

QMCOffscreenCanvas::~QMCOffscreenCanvas() { ReleaseSurface(); }

void QMCOffscreenCanvas::SetBitmap(const QMCDibSection& bitmap) {
    // Setting the bitmap already held only drops ownership, so the canvas no longer deletes it.
    if (!m_Bitmap.IsNull() && bitmap.m_Handle == m_Bitmap.m_Handle) {
        m_OwnsBitmap = 0;
        return;
    }
    // A canvas that already holds a surface gives it up first, so that no
    // pool DC or owned bitmap is lost.
    const QMCPoint origin = GetRect().TopLeft();
    ReleaseSurface();
    m_DC = AcquireSurfaceDC(m_OwnsDC);
    m_Bitmap = bitmap;
    if (m_DC != nullptr && !bitmap.IsNull()) {
        m_PrevObject = SelectObject(m_DC, bitmap.m_Handle);
        m_PrevBitmap = QMCDibSection(static_cast<HBITMAP>(static_cast<void*>(m_PrevObject)), nullptr);
    }
    m_OwnsBitmap = 0;
    m_HasBitmap = bitmap.IsNull() ? 0 : 1;
    const int w = BitmapWidth(bitmap), h = BitmapHeight(bitmap);
    SetMapping(QMCRect(0, 0, w, h), QMCRect(origin.x, origin.y, origin.x + w, origin.y + h));
}

QMCFlag QMCOffscreenCanvas::BlitFromOffscreen(QMCCanvas* source, const QMCRect& s, const QMCRect& d, int transparent) {
    // Blit sends only non-window sources here, which this cast relies on.
    auto* src = static_cast<QMCOffscreenCanvas*>(source);
    if (src == nullptr || !m_HasBitmap || !src->m_HasBitmap) return 0;
    BITMAPINFOHEADER dh{}, sh{};
    BYTE* db = GetDibBits(m_Bitmap, &dh);
    const BYTE* sb = GetDibBits(src->m_Bitmap, &sh);
    if (db == nullptr || sb == nullptr) return 0;
    // The transparent colour, cut to one byte, is the key handed to the keyed copy.
    const BYTE key = static_cast<BYTE>(gfx::TransparentColour());
    return CopyPixels(db, dh, d, sb, sh, s, transparent ? 1 : 0, key);
}

QMCFlag QMCOffscreenCanvas::BlitFromWindow(QMCCanvas* source, const QMCRect& s, const QMCRect& d, int transparent) {
    if (source == nullptr || !m_HasBitmap) return 0;
    if (s.IsEmpty() || d.IsEmpty()) return 1;
    HPALETTE pal = source->GetPalette() ? source->GetPalette() : gfx::AppPalette();
    // The window area is captured as a packed 8-bit DIB whose colour table holds palette indexes,
    // not RGB values.
    HGLOBAL block = CaptureDcToPackedDib(source->GetDC(), s.ToRECT(), pal, 8, BI_RGB, DIB_PAL_COLORS);
    if (block == nullptr) return 0;
    auto* packed = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    QMCFlag result = 0;
    BITMAPINFOHEADER dh{};
    BYTE* db = GetDibBits(m_Bitmap, &dh);
    if (packed != nullptr && db != nullptr) {
        // The capture starts at its own origin, so the whole of it is the source rectangle.
        const QMCRect whole(0, 0, s.Width(), s.Height());
        result = CopyPixels(db, dh, d, DibBits(packed), *packed, whole, transparent ? 1 : 0,
                            static_cast<BYTE>(gfx::TransparentColour()));
        if (result) {
            // The captured values are palette indexes by the capture's table.
            std::uint16_t table[256];
            // With DIB_PAL_COLORS the table right after the header is 256 16-bit palette indexes,
            // passed on to RemapDibPixels for this bitmap.
            const auto* words = reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const BYTE*>(packed) + packed->biSize);
            for (int i = 0; i < 256; ++i) table[i] = words[i];
            RemapDibPixels(m_Bitmap, table);
        }
    }
    // The block is unlocked only if the lock succeeded and is freed in every case.
    if (packed != nullptr) GlobalUnlock(block);
    GlobalFree(block);
    return result;
}

// Replaces each byte in the rectangle, clipped to the canvas, by the low byte of its table entry;
// 0 without a table, without bits or for a format that is not 8-bit.
QMCFlag QMCOffscreenCanvas::RemapColours(const QMCRect& rect, const std::uint16_t* table) {
    QMCRect r = rect;
    r.IntersectWith(GetRect());
    const QMCRect d = ToDevice(r);
    BITMAPINFOHEADER h{};
    BYTE* bits = m_HasBitmap ? GetDibBits(m_Bitmap, &h) : nullptr;
    if (bits == nullptr || table == nullptr) return 0;
    if (h.biBitCount != 8) return 0;
    const int stride = ((h.biWidth * 8 + 31) / 32) * 4;
    const int bmHeight = std::abs(h.biHeight);
    const int canvasHeight = GetRect().Height();
    const bool topDown = h.biHeight < 0;
    const int left = std::max<int>(0, d.left), right = std::min<int>(d.right, h.biWidth);
    for (int y = std::max<int>(0, d.top); y < d.bottom; ++y) {
        // Bottom-up rows count from the canvas's bottom: in a canvas 100 tall, y 0 is row 99.
        const int row = topDown ? y : canvasHeight - 1 - y;
        // Rows outside the bitmap are skipped, and columns are held between 0 and biWidth.
        if (row < 0 || row >= bmHeight) continue;
        BYTE* p = bits + static_cast<std::size_t>(row) * stride;
        for (int x = left; x < right; ++x) p[x] = static_cast<BYTE>(table[p[x]] & 0xFF);
    }
    return 1;
}

// ---- pool ------------------------------------------------------------------

QMCDCPool& GetDCPool() {
    // Made at the first call and kept until the program exits, when its destructor deletes the
    // DCs.
    static QMCDCPool pool;
    return pool;
}

QMCDCPool::~QMCDCPool() { Destroy(); }

void QMCDCPool::Create(int count) {
    // DCs still held by canvases are never pulled from under them.
    if (m_Created && InUse() > 0) return;
    Destroy();
    // Clamps to 0 to 64 DCs; at least one entry is allocated so m_Entries is not null after
    // Create, though a count of 0 hands out none.
    count = std::clamp(count, 0, 64);
    m_Entries = new Entry[count > 0 ? count : 1];
    m_Count = static_cast<std::int16_t>(count);
    for (int i = 0; i < count; ++i) m_Entries[i].dc = WinGCreateDC();
    m_Created = true;
}

HDC QMCDCPool::Acquire() {
    // The first free entry wins; when all are in use the shortage is reported with the count and
    // null is returned.
    if (!m_Created) Create(4);  // the pool is made at its first use, with four DCs
    for (int i = 0; i < m_Count; ++i) {
        if (m_Entries[i].inUse == 0) {
            m_Entries[i].inUse = 1;
            return m_Entries[i].dc;
        }
    }
    gfx::Report(kMsgPoolExhausted, nullptr, m_Count);
    return nullptr;
}

// A DC not from the pool is ignored, as is releasing one already free.
void QMCDCPool::Release(HDC dc) {
    for (int i = 0; i < m_Count; ++i) {
        if (m_Entries[i].dc == dc) {
            m_Entries[i].inUse = 0;
            return;
        }
    }
}

int QMCDCPool::InUse() const {
    int n = 0;
    for (int i = 0; i < m_Count; ++i) n += m_Entries[i].inUse ? 1 : 0;
    return n;
}

// Deletes every DC, held or not; Create calls it only when none are held.
void QMCDCPool::Destroy() {
    for (int i = 0; i < m_Count; ++i) {
        if (m_Entries[i].dc != nullptr) DeleteDC(m_Entries[i].dc);
    }
    delete[] m_Entries;
    m_Entries = nullptr;
    m_Count = 0;
    m_Created = false;
}

QMCOffscreenCanvas* GetScratchCanvas() {
    // Kept for the run: through a DC of its own, so that it never holds one
    // of the pool's few DCs.
    static QMCOffscreenCanvas* scratch = new QMCOffscreenCanvas(8, 8, QMCOffscreenCanvas::OwnDC{});
    return scratch;
}

// ---- primitives ------------------------------------------------------------

namespace {
// Maps a logical point through the port's logical-to-device transform.
POINT Dev(const QMCCanvas* c, std::int32_t x, std::int32_t y) {
    const QMCPoint p = c->GetPort().m_ToDevice.MapPoint(x, y);
    return POINT{p.x, p.y};
}
}  // namespace

// Each primitive opens a drawing scope so the port's clip applies, builds its pen or brush from
// the port's style for the length of the call, maps coordinates to device pixels and returns 1
// once the GDI call is made, 0 without a DC.
QMCFlag QMCCanvas::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (m_DC == nullptr) return 0;
    Scope scope(this);
    QMCPen pen(m_DC, m_Port.m_PenStyle, m_Port.m_BackColour, m_Port.m_TransparentBack);
    const POINT a = Dev(this, x1, y1), b = Dev(this, x2, y2);
    MoveToEx(m_DC, a.x, a.y, nullptr);
    LineTo(m_DC, b.x, b.y);
    return 1;
}

QMCFlag QMCCanvas::DrawPolyline(const QMCPoint* points, std::int32_t count) {
    // Fewer than two points draw nothing and return 0; a polygon needs three.
    if (m_DC == nullptr || points == nullptr || count < 2) return 0;
    Scope scope(this);
    QMCPen pen(m_DC, m_Port.m_PenStyle, m_Port.m_BackColour, m_Port.m_TransparentBack);
    const POINT a = Dev(this, points[0].x, points[0].y);
    MoveToEx(m_DC, a.x, a.y, nullptr);
    for (std::int32_t i = 1; i < count; ++i) {
        const POINT p = Dev(this, points[i].x, points[i].y);
        LineTo(m_DC, p.x, p.y);
    }
    return 1;
}

QMCFlag QMCCanvas::DrawPolygon(const QMCPoint* points, std::int32_t count) {
    if (m_DC == nullptr || points == nullptr || count < 3) return 0;
    Scope scope(this);
    QMCBrush brush(m_DC, m_Port.m_BrushStyle, m_Port.m_BackColour, m_Port.m_TransparentBack);
    // Polygon takes the device points as one array, so they are mapped into a vector first.
    std::vector<POINT> mapped(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) mapped[i] = Dev(this, points[i].x, points[i].y);
    Polygon(m_DC, mapped.data(), count);
    return 1;
}

// The same Rectangle call as FrameRect, but made under the port's brush instead of its pen.
QMCFlag QMCCanvas::FillRect(const QMCRect& rect) {
    if (m_DC == nullptr) return 0;
    Scope scope(this);
    QMCBrush brush(m_DC, m_Port.m_BrushStyle, m_Port.m_BackColour, m_Port.m_TransparentBack);
    const QMCRect d = ToDevice(rect);
    Rectangle(m_DC, d.left, d.top, d.right, d.bottom);
    return 1;
}

QMCFlag QMCCanvas::FrameRect(const QMCRect& rect) {
    if (m_DC == nullptr) return 0;
    Scope scope(this);
    QMCPen pen(m_DC, m_Port.m_PenStyle, m_Port.m_BackColour, m_Port.m_TransparentBack);
    const QMCRect d = ToDevice(rect);
    Rectangle(m_DC, d.left, d.top, d.right, d.bottom);
    return 1;
}

// The arc runs on the ellipse bounded by rect, from start to end, both given as logical points.
QMCFlag QMCCanvas::DrawArc(const QMCRect& rect, const QMCPoint& start, const QMCPoint& end) {
    if (m_DC == nullptr) return 0;
    Scope scope(this);
    QMCPen pen(m_DC, m_Port.m_PenStyle, m_Port.m_BackColour, m_Port.m_TransparentBack);
    const QMCRect d = ToDevice(rect);
    const POINT s = Dev(this, start.x, start.y), e = Dev(this, end.x, end.y);
    Arc(m_DC, d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y);
    return 1;
}

QMCFlag QMCCanvas::DrawPie(const QMCRect& rect, const QMCPoint& start, const QMCPoint& end) {
    if (m_DC == nullptr) return 0;
    Scope scope(this);
    QMCBrush brush(m_DC, m_Port.m_BrushStyle, m_Port.m_BackColour, m_Port.m_TransparentBack);
    const QMCRect d = ToDevice(rect);
    const POINT s = Dev(this, start.x, start.y), e = Dev(this, end.x, end.y);
    Pie(m_DC, d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y);
    return 1;
}

QMCFlag QMCCanvas::FrameEllipse(const QMCRect& rect) {
    if (m_DC == nullptr) return 0;
    Scope scope(this);
    QMCPen pen(m_DC, m_Port.m_PenStyle, m_Port.m_BackColour, m_Port.m_TransparentBack);
    const QMCRect d = ToDevice(rect);
    Ellipse(m_DC, d.left, d.top, d.right, d.bottom);
    return 1;
}

QMCFlag QMCCanvas::FillEllipse(const QMCRect& rect) {
    if (m_DC == nullptr) return 0;
    Scope scope(this);
    QMCBrush brush(m_DC, m_Port.m_BrushStyle, m_Port.m_BackColour, m_Port.m_TransparentBack);
    const QMCRect d = ToDevice(rect);
    Ellipse(m_DC, d.left, d.top, d.right, d.bottom);
    return 1;
}

// Swaps only the colour of the port's pen style, then restores the whole saved style once the draw
// returns.
template <class F>
QMCFlag QMCCanvas::WithPenColour(const QMCColour& colour, F draw) {
    const QMCPenStyle saved = m_Port.m_PenStyle;
    m_Port.m_PenStyle.m_Colour = colour;
    const QMCFlag r = draw();
    m_Port.m_PenStyle = saved;
    return r;
}

template <class F>
QMCFlag QMCCanvas::WithBrushColour(const QMCColour& colour, F draw) {
    const QMCBrushStyle saved = m_Port.m_BrushStyle;
    m_Port.m_BrushStyle.m_Colour = colour;
    const QMCFlag r = draw();
    m_Port.m_BrushStyle = saved;
    return r;
}

// The colour overloads run the plain primitive with a temporary pen colour for lines, frames and
// arcs, or brush colour for fills, polygons and pies.
QMCFlag QMCCanvas::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const QMCColour& c) {
    return WithPenColour(c, [&] { return DrawLine(x1, y1, x2, y2); });
}
QMCFlag QMCCanvas::DrawLineBetween(const QMCPoint& p1, const QMCPoint& p2, const QMCColour& c) {
    return WithPenColour(c, [&] { return DrawLineBetween(p1, p2); });
}
QMCFlag QMCCanvas::DrawPolyline(const QMCPoint* points, std::int32_t count, const QMCColour& c) {
    return WithPenColour(c, [&] { return DrawPolyline(points, count); });
}
QMCFlag QMCCanvas::DrawPolygon(const QMCPoint* points, std::int32_t count, const QMCColour& c) {
    return WithBrushColour(c, [&] { return DrawPolygon(points, count); });
}
QMCFlag QMCCanvas::FillRectangle(const QMCRect& rect, const QMCColour& c) {
    return WithBrushColour(c, [&] { return FillRect(rect); });
}
QMCFlag QMCCanvas::FrameRectangle(const QMCRect& rect, const QMCColour& c) {
    return WithPenColour(c, [&] { return FrameRect(rect); });
}
QMCFlag QMCCanvas::DrawArc(const QMCRect& rect, const QMCPoint& s, const QMCPoint& e, const QMCColour& c) {
    return WithPenColour(c, [&] { return DrawArc(rect, s, e); });
}
QMCFlag QMCCanvas::DrawPie(const QMCRect& rect, const QMCPoint& s, const QMCPoint& e, const QMCColour& c) {
    return WithBrushColour(c, [&] { return DrawPie(rect, s, e); });
}
QMCFlag QMCCanvas::FrameEllipse(const QMCRect& rect, const QMCColour& c) {
    return WithPenColour(c, [&] { return FrameEllipse(rect); });
}
QMCFlag QMCCanvas::FillEllipse(const QMCRect& rect, const QMCColour& c) {
    return WithBrushColour(c, [&] { return FillEllipse(rect); });
}
