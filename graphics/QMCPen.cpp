// Pen and brush selection around one drawing call.
#include "graphics/QMCPen.h"

using namespace plat;

namespace {
bool IsBlack(const QMCColour& c) { return c.red == 0 && c.green == 0 && c.blue == 0; }
bool IsWhite(const QMCColour& c) { return c.red == 255 && c.green == 255 && c.blue == 255; }
}  // namespace

// A stock pen is used only for a solid (style 0), one-pixel, pure black or pure white colour.
// Anything else gets a new pen (style 1 dashed, 2 dotted, any other value solid), which this
// record owns and deletes in Restore.
QMCPen::QMCPen(HDC dc, const QMCPenStyle& style, const QMCColour& background, std::int32_t transparentBack)
    : m_DC(dc) {
    HGDIOBJ pen = nullptr;
    if (style.m_Style == 0 && style.m_Width == 1 && IsBlack(style.m_Colour)) {
        pen = GetStockObject(BLACK_PEN);
    } else if (style.m_Style == 0 && style.m_Width == 1 && IsWhite(style.m_Colour)) {
        pen = GetStockObject(WHITE_PEN);
    } else {
        const int gdiStyle = style.m_Style == 1 ? PS_DASH : style.m_Style == 2 ? PS_DOT : PS_SOLID;
        m_Created = CreatePen(gdiStyle, style.m_Width, style.m_Colour.GetPaletteRGB());
        pen = m_Created;
    }
    m_OldPen = SelectObject(dc, pen);
    m_OldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    m_OldBk = SetBkColor(dc, background.GetPaletteRGB());
    // Only a positive value makes the background transparent. In opaque mode the background colour
    // fills the gaps of dashed and dotted lines.
    m_OldMode = SetBkMode(dc, transparentBack > 0 ? TRANSPARENT : OPAQUE);
}

// m_Done lets an explicit Restore and the destructor both run without undoing twice. The old
// objects go back before DeleteObject, so the created pen is no longer selected when it is
// deleted. A zero m_OldMode (SetBkMode failed) leaves the colour and mode as they are.
void QMCPen::Restore() {
    if (m_Done) return;
    m_Done = true;
    if (m_OldPen) SelectObject(m_DC, m_OldPen);
    if (m_OldBrush) SelectObject(m_DC, m_OldBrush);
    if (m_OldMode) {
        SetBkColor(m_DC, m_OldBk);
        SetBkMode(m_DC, m_OldMode);
    }
    if (m_Created) DeleteObject(m_Created);
}

QMCPen::~QMCPen() { Restore(); }

QMCBrush::QMCBrush(HDC dc, const QMCBrushStyle& style, const QMCColour& background, std::int32_t transparentBack)
    : m_DC(dc) {
    HGDIOBJ brush = nullptr;
    // Saved first because the patterned branch sets the text colour, and Restore puts this value
    // back.
    m_OldText = GetTextColor(dc);
    if (style.m_Patterned == 0 && IsBlack(style.m_Colour)) {
        brush = GetStockObject(BLACK_BRUSH);
    } else if (style.m_Patterned == 0 && IsWhite(style.m_Colour)) {
        brush = GetStockObject(WHITE_BRUSH);
    } else if (style.m_Patterned != 0) {
        WORD rows[8];
        for (int i = 0; i < 8; ++i) rows[i] = style.m_Pattern[i];
        HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
        m_Created = CreatePatternBrush(bm);
        // The brush keeps its own copy of the pattern, so the bitmap can go at once.
        DeleteObject(bm);
        brush = m_Created;
        SetTextColor(dc, style.m_Colour.GetPaletteRGB());
    } else {
        m_Created = CreateSolidBrush(style.m_Colour.GetPaletteRGB());
        brush = m_Created;
    }
    m_OldBrush = SelectObject(dc, brush);
    m_OldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    m_OldBk = SetBkColor(dc, background.GetPaletteRGB());
    m_OldMode = SetBkMode(dc, transparentBack > 0 ? TRANSPARENT : OPAQUE);
}

void QMCBrush::Restore() {
    if (m_Done) return;
    m_Done = true;
    if (m_OldBrush) SelectObject(m_DC, m_OldBrush);
    if (m_OldPen) SelectObject(m_DC, m_OldPen);
    if (m_OldMode) {
        SetBkColor(m_DC, m_OldBk);
        SetBkMode(m_DC, m_OldMode);
        SetTextColor(m_DC, m_OldText);
    }
    if (m_Created) DeleteObject(m_Created);
}

QMCBrush::~QMCBrush() { Restore(); }
