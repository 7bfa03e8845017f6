// The text layout engine over bitmap fonts (a style marked for its GDI font,
// one the program makes itself or one of the title's whose face names none
// of its bitmap fonts, is drawn and measured in that font when no bitmap
// font has its face): breaks a paragraph into lines at word boundaries,
// aligns them, moves the DC's current position line by line and draws runs
// of characters; measurement goes through the same object so that what is
// measured is what is drawn. A block is made for one draw or one
// measurement.
#pragma once

#include <cstdint>

#include "app/QMCEventTarget.h"
#include "core/QMCGeometry.h"
#include "platform/gdi.h"

class QMCBitmapFont;
class QMCParagraphStyle;
class QMCTextStyle;

class QMCTextBlock : public QMCEventTarget {
public:
    // Without a rectangle the line is 1000 pixels wide and has no right edge.
    QMCTextBlock(plat::HDC dc, QMCTextStyle* style, const QMCPoint& start, const plat::RECT* rect);
    QMCTextBlock(plat::HDC dc, QMCParagraphStyle* style, const QMCPoint& start, const plat::RECT* rect);
    ~QMCTextBlock() override;

    // Lays out and draws a paragraph; 0 when a run failed.
    QMCFlag DrawText(const char* text, QMCFlag highlighted);
    // Up to `length` characters (-1 or more than the text: all of it) at the
    // current position in the style's normal or highlight colours.
    QMCFlag DrawRun(std::int32_t length, const char* text, QMCFlag highlighted);
    // The offset after the last break that still fits in `width` (0: the
    // line width); 0 when the rest fits or no break fits.
    std::int32_t FindLineBreak(const char* text, std::int32_t width);
    std::int32_t CountLines(const char* text);
    // lines x line height plus the paragraph's space before and after.
    std::int32_t GetHeight(std::int32_t lines);
    std::int32_t MeasureText(const char* text, std::int32_t length, std::int32_t offset);
    std::int32_t CountCharsInWidth(const char* text, std::int32_t width);
    std::int32_t GetLineHeight();
    QMCColour GetHighlightColour() const;
    std::int32_t GetLastWidth() const { return m_LastWidth; }
    std::int32_t GetLineWidth() const { return m_LineWidth; }

    // The characters between two offsets of a paragraph, with the same line
    // breaking (each line centred for 'C').
    QMCFlag DrawTextRange(const char* text, std::int32_t from, std::int32_t to);
    // Moves to the paragraph's first line: left margin + first-line indent,
    // down by the space before.
    void BeginAlignedParagraph();
    // Moves to left margin + the current indent + the spare width of a line
    // of `width` pixels ('C' half of it, 'R' all of it).
    void AlignLine(std::int32_t width);
    // Whether the current line lies outside the rectangle (0 without one).
    QMCFlag IsOutside();

    // Selects the style's GDI font (or an italic copy of it) into the DC;
    // DeselectEmphasis puts the DC's font back.
    void SelectEmphasis(QMCFlag italic);
    void DeselectEmphasis();

    QMCBitmapFont* GetFont() const;
    // Whether the style is drawn in its GDI font: a style marked for it (made
    // by the program, or a title's style whose face names no bitmap font)
    // whose face has no bitmap font, drawn into a DC.
    bool UsesGdiFont() const;
    QMCTextStyle* GetTextStyle() const { return m_TextStyle; }

private:
    void Init(plat::HDC dc, const QMCPoint& start, const plat::RECT* rect);
    char Alignment() const;
    std::int32_t FirstIndent() const;
    std::int32_t Indent() const;
    plat::POINT Cursor() const;
    void MoveTo(std::int64_t x, std::int64_t y);  // kept inside 32 bits
    // Width of n characters of the text in the font.
    std::int32_t Width(const char* text, std::int32_t n) const;

    QMCTextStyle* m_TextStyle = nullptr;
    QMCParagraphStyle* m_ParaStyle = nullptr;
    plat::HDC m_DC = nullptr;
    std::int32_t m_LineHeight = -1;
    std::int32_t m_LineWidth = 1000;
    std::int32_t m_LeftMargin = 0;
    QMCFlag m_HighlightFont = 0;
    std::int32_t m_LastWidth = 0;
    plat::RECT m_Rect;
    bool m_HasRect = false;
    std::int32_t m_CurrentIndent = 0;
    plat::HFONT m_ItalicFont = nullptr;  // owned
    plat::HGDIOBJ m_PrevFont = nullptr;
};
