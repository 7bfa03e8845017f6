/*
 * Reads a paragraph-text object's record, binds its paragraph style, lays the text out, draws it
 * and answers where characters start. ReadDefinition stores the text and style id after the base
 * record, and Create then looks the style up in the current style sheet. Layout and
 * GetCharPosition measure through a QMCMeasureDC and a QMCTextBlock placed on the object's
 * rectangle. Draw builds its block on the canvas's device rectangle instead. SetRect lays out
 * again at once, and Draw lays out first only while m_LaidOut is 0.
 */
#include "stage/QMCParaText.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <new>
#include <string>

#include "core/QMCArchive.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsPort.h"
#include "graphics/QMCTextBlock.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "script/QMCFactories.h"
#include "stage/QMCPlainStyles.h"

namespace {
// Set as the cursor by the constructor, and shown instead of m_Cursor while the object is
// disabled.
const char* const kArrowCursor = "Arrow";

}  // namespace

QMCParaText::QMCParaText() { m_Cursor = kArrowCursor; }

QMCParaText::~QMCParaText() = default;

QMCFlag QMCParaText::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    // A failure in the common fields stops before any of this object's fields are read.
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    std::int32_t styleId = 0;
    std::int32_t flag = 0;
    std::int32_t lineHeight = 0;
    std::int32_t length = 0;
    archive.ReadInt32(styleId).ReadInt32(flag).ReadInt32(lineHeight).ReadInt32(length);
    // The length is checked against the bytes left before any memory is taken, so a length of 5000
    // with 200 bytes left fails here instead of allocating.
    if (archive.Fail() != 0 || length < 0 || static_cast<std::uint32_t>(length) > archive.Remaining()) {
        PW_DEBUG(Pages, "paragraph text %d: text length %d does not fit the record", m_Id, length);
        return 0;
    }
    std::string text;
    // A failed allocation answers 0 rather than letting the exception leave the reader.
    try {
        text.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        PW_DEBUG(Pages, "paragraph text %d: no memory for %d bytes of text", m_Id, length);
        return 0;
    }
    // A zero length reads nothing, and Create later refuses the empty text.
    if (length > 0) archive.Read(text.data(), length);
    std::int16_t autoHeight = 1;
    archive.ReadInt16(autoHeight);
    if (archive.Fail() != 0) {
        PW_DEBUG(Pages, "paragraph text %d: the record ends early", m_Id);
        return 0;
    }
    // All n bytes are kept and the length is n; drawing and measuring stop
    // at a NUL, so a text that begins with one is there but shows nothing.
    m_Text = std::move(text);
    // Fields change only after every read succeeded, so a failed record leaves the object as it
    // was.
    m_ParaStyleId = styleId;
    // Only the low byte is kept: a stored 0x1234 becomes 0x34.
    m_Flag = static_cast<std::uint8_t>(flag & 0xFF);
    m_LineHeight = lineHeight;
    m_AutoHeight = autoHeight;
    m_LaidOut = 1;
    return 1;
}

QMCFlag QMCParaText::Create() {
    QMCStyleSheet* sheet = CurrentStyleSheet();
    // Without a current style sheet the style stays null and fails the same way as an unknown id.
    m_ParaStyle = sheet != nullptr ? sheet->FindParagraphStyle(m_ParaStyleId) : nullptr;
    if (m_ParaStyle == nullptr) {
        PW_DEBUG(Pages, "paragraph text %d: no paragraph style %d", m_Id, m_ParaStyleId);
        return 0;
    }
    if (m_Text.empty()) return plat::debug::Fail(plat::debug::Channel::Pages, "paragraph text %d has no text", m_Id);
    return 1;
}

QMCFlag QMCParaText::Layout() {
    // Without text or style nothing is measured and the rectangle keeps its size.
    if (m_Text.empty() || m_ParaStyle == nullptr) return 0;
    QMCMeasureDC dc(*this);
    const plat::RECT box{m_Rect.left, m_Rect.top, m_Rect.right, m_Rect.bottom};
    QMCTextBlock block(dc.Get(), m_ParaStyle, QMCPoint(m_Rect.left, m_Rect.top), &box);
    const std::int32_t lines = block.CountLines(m_Text.c_str());
    m_LineHeight = block.GetLineHeight();
    const std::int32_t height = block.GetHeight(lines);
    // The bottom edge is clamped before the cast to 16 bits: top 32000 plus height 1000 gives
    // 32767, not a wrapped value.
    if (m_AutoHeight == 1) m_Rect.bottom = static_cast<std::int16_t>(std::min<std::int32_t>(m_Rect.top + height, INT16_MAX));
    m_LaidOut = 1;
    return 1;
}

void QMCParaText::SetRect(const QMCRect& rect) {
    m_Rect = rect;
    // The answer is dropped: without text or style the rectangle stays as given.
    Layout();
}

QMCFlag QMCParaText::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    // Having no canvas to draw on counts as success.
    if (canvas == nullptr) return 1;
    if (m_LaidOut == 0) Layout();
    if (canvas->GetDC() == nullptr || m_ParaStyle == nullptr || m_Text.empty()) return 1;
    // The text stays inside the object and the part asked for; the caller's
    // rectangle is left as it is.
    QMCRect area = m_Rect;
    if (clip != nullptr) area.IntersectWith(*clip);
    const QMCDrawState state(canvas);
    canvas->GetPort().SetClipRect(area);
    canvas->GetPort().SelectClip(canvas->GetDC());
    // The block is placed from the whole object's rectangle, not the clipped area, so lines wrap
    // at the full width even when only part is shown.
    const QMCRect device = canvas->ToDevice(m_Rect);
    const plat::RECT box{device.left, device.top, device.right, device.bottom};
    QMCTextBlock block(canvas->GetDC(), m_ParaStyle, QMCPoint(device.left, device.top), &box);
    block.DrawText(m_Text.c_str(), 0);
    return 1;
}

std::int32_t QMCParaText::FindLineBreak(QMCTextBlock& block, std::int32_t offset, std::int32_t width) {
    // An offset outside 0..length answers 0, which GetCharPosition reads as "last line".
    if (offset < 0 || offset > GetTextLength()) return 0;
    return block.FindLineBreak(m_Text.c_str() + offset, width);
}

void QMCParaText::GetCharPosition(QMCPoint& point, std::int32_t index) {
    // This top-left point is the answer for an index out of range or a missing style.
    point = QMCPoint(m_Rect.left, m_Rect.top);
    if (index < 0 || index > GetTextLength() || m_ParaStyle == nullptr) return;
    std::int32_t indent = m_ParaStyle->m_FirstIndent;
    std::int32_t y = m_Rect.top + m_ParaStyle->m_SpaceBefore;
    if (index == 0) {
        point = QMCPoint(m_Rect.left + indent, y);
        return;
    }
    const QMCMeasureDC dc(*this);
    // The block has no bounding box because it is used here only to measure and to find breaks.
    QMCTextBlock block(dc.Get(), m_ParaStyle, QMCPoint(m_Rect.left, m_Rect.top), nullptr);
    const std::int32_t lineHeight = block.GetLineHeight();
    std::int32_t start = 0;
    while (true) {
        // Width 200 with indent 10 leaves 189 for the line.
        const std::int32_t brk = FindLineBreak(block, start, m_Rect.Width() - 1 - indent);
        // A break of 0 means the rest fits, so the line runs to the end of the text.
        const std::int32_t end = brk == 0 ? GetTextLength() : start + brk;
        // The last line holds the end of the text; another line holds
        // the characters before its break.
        if (brk == 0 || index < end) break;
        start = end;
        indent = m_ParaStyle->m_Indent;
        y += lineHeight;
    }
    // Measuring stops at a NUL: the characters after one take no room.
    const char* line = m_Text.c_str() + start;
    const auto count = static_cast<std::int32_t>(strnlen(line, static_cast<std::size_t>(index - start)));
    const std::int32_t x = m_Rect.left + indent + block.MeasureText(line, count, 0);
    point = QMCPoint(x, y);
}

QMCFlag QMCParaText::OnClick(const QMCPoint& point, std::int32_t flags) {
    QMCDisplayObject::OnClick(point, flags);
    // The base handling runs first, then the click event is fired with this object's type id.
    FireEvent(static_cast<std::int16_t>(g_Evt_on_click.GetValue()), static_cast<std::int16_t>(m_TypeId.GetValue()));
    return 1;
}

QMCFlag QMCParaText::OnMouseMove(const QMCPoint&) {
    SetCursorByName(TestStateFlags(kStateDisabled) != 0 ? kArrowCursor : m_Cursor.GetData());
    return 1;
}
