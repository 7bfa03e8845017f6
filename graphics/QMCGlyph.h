// Text elements: the interface every element of laid-out text shares, and
// the glyph element a font hands out for one character code, which measures
// and draws that character in its font and answers the line-break tests.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"

class QMCCanvas;
class QMCFont;

class QMCTextElement : public QMCObject {
public:
    ~QMCTextElement() override;

    virtual QMCTextElement* Self() = 0;
    virtual std::int32_t Reserved2() = 0;
    virtual std::int32_t GetWidth() = 0;
    virtual std::int32_t GetAscent() = 0;
    virtual std::int32_t GetDescent() = 0;
    // Draws at the baseline point (x, y).
    virtual QMCFlag Draw(QMCCanvas* canvas, std::int32_t x, std::int32_t y) = 0;
    virtual QMCFont* GetFontRef();                               // null
    virtual QMCFlag Encode(char* buffer, std::int32_t size);     // 0
    virtual std::int32_t GetUnicode();                           // -1
    virtual QMCFlag CanBreakBefore();                            // 1
    virtual QMCFlag CanBreakAfter();                             // 1
    virtual std::int32_t Reserved12();                           // 0
};

class QMCGlyph : public QMCTextElement {
public:
    QMCGlyph() = default;
    QMCGlyph(QMCFont* font, std::uint16_t code) : m_Font(font), m_Code(code) {}
    ~QMCGlyph() override;
    void Set(QMCFont* font, std::uint16_t code) {
        m_Font = font;
        m_Code = code;
    }

    QMCTextElement* Self() override { return this; }
    std::int32_t Reserved2() override { return 0; }
    // Width of the encoded character in the glyph's font.
    std::int32_t GetWidth() override;
    std::int32_t GetAscent() override;
    std::int32_t GetDescent() override;
    QMCFlag Draw(QMCCanvas* canvas, std::int32_t x, std::int32_t y) override;
    QMCFont* GetFontRef() override;
    QMCFlag Encode(char* buffer, std::int32_t size) override;
    // The character set's Unicode value of the code.
    std::int32_t GetUnicode() override;
    // Space and '(' may begin a line.
    QMCFlag CanBreakBefore() override;
    // Space, ')', '-' and the soft hyphen may end a line.
    QMCFlag CanBreakAfter() override;
    std::int32_t Reserved12() override { return 0; }

    std::uint16_t GetCode() const { return m_Code; }
    QMCFont* GetFont() const { return m_Font; }

private:
    QMCFont* m_Font = nullptr;
    std::uint16_t m_Code = 0;
};
