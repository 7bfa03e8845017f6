// QMCParaText, the ParaText keyword: a block of running text from the page
// data drawn with a paragraph style of the title's style sheet (without
// it the object, and its panel, is not made), wrapped to the width of its
// rectangle.
// With auto height the rectangle grows or shrinks to the text's height; it
// answers where a given character starts.
//
// Stored definition after the common fields (big-endian): paragraph style
// id (32), a flag (32, its low byte kept), the line height (32, replaced by
// the font's at layout), the text length n (32) and n bytes of text, the
// auto-height flag (16).
#pragma once

#include <cstdint>
#include <string>

#include "core/QMCGeometry.h"
#include "stage/QMCDisplayObject.h"

class QMCParagraphStyle;
class QMCTextBlock;

class QMCParaText : public QMCDisplayObject {
public:
    QMCParaText();
    ~QMCParaText() override;

    // Binds the paragraph style; 0 when the style sheet has no such style
    // or the object has no text (a stored length of 0). A text that begins
    // with a NUL has its length: it is made and draws nothing.
    QMCFlag Create() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnMouseDown(const QMCPoint&) override { return 1; }
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    // Takes the rectangle and lays the text out in it at once.
    void SetRect(const QMCRect& rect) override;

    virtual const char* GetText() const { return m_Text.c_str(); }
    // Where character `index` starts (0..length; others: the top-left).
    virtual void GetCharPosition(QMCPoint& point, std::int32_t index);
    // Line height and, with auto height, the rectangle's height from the
    // text; 0 without text or style.
    virtual QMCFlag Layout();
    virtual std::int32_t FindLineBreak(QMCTextBlock& block, std::int32_t offset, std::int32_t width);

    std::int32_t GetTextLength() const { return static_cast<std::int32_t>(m_Text.size()); }
    std::int32_t GetLineHeight() const { return m_LineHeight; }
    QMCFlag IsLaidOut() const { return m_LaidOut; }
    QMCFlag GetAutoHeight() const { return m_AutoHeight; }
    QMCParagraphStyle* GetParagraphStyle() const { return m_ParaStyle; }
    std::uint8_t GetFlag() const { return m_Flag; }

private:
    std::string m_Text;
    std::int32_t m_ParaStyleId = 0;
    QMCParagraphStyle* m_ParaStyle = nullptr;
    std::uint8_t m_Flag = 0;
    QMCFlag m_LaidOut = 0;
    QMCFlag m_AutoHeight = 1;
    std::int32_t m_LineHeight = -1;
};
