/*
 * Reads an alignment after the edit box's definition and draws the box's text as one line over its
 * unfocused picture, placed by that alignment. Draw lays the text out first while the caret height
 * is still negative, clips to the bounds, and measures the text only when centred or right
 * alignment needs its width for TextStartX. QMCUserName fills itself from the title state's
 * current user at Create.
 */
#include "title/screens/QMCNonEditBox.h"

#include <new>

#include "core/QMCArchive.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsPort.h"
#include "graphics/QMCTextBlock.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "title/data/QMCTitleState.h"

QMCFlag QMCNonEditBox::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    // A failed base read returns before the alignment, which keeps its default of left.
    if (QMCEditBox::ReadDefinition(archive, panel, typeId) == 0) return 0;
    if (archive.ReadInt32(m_Alignment).Fail() != 0) {
        PW_DEBUG(Pages, "non-edit box %d: alignment cut short", GetId());
        return 0;
    }
    return 1;
}

std::int32_t QMCNonEditBox::TextStartX(std::int32_t textWidth) const {
    switch (m_Alignment) {
        // Example: bounds left 10, width 200, text 80 wide gives 10 + (200 - 80) / 2 = 70; text
        // wider than the bounds starts left of them.
        case kCentre: return m_Rect.left + (m_Rect.Width() - textWidth) / 2;
        case kRight: return m_Rect.right - textWidth;
        // Left alignment, and any stored value other than 1 or 2, starts at the text rectangle's
        // own left offset.
        default: return m_Rect.left + GetTextRect().left;
    }
}

QMCFlag QMCNonEditBox::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (IsVisible() == 0 || canvas == nullptr) return 0;
    // A negative caret height marks text not yet laid out.
    if (GetCaretHeight() < 0) LayoutText();
    QMCRect area = m_Rect;
    if (clip != nullptr) area.IntersectWith(*clip);
    const QMCDrawState state(canvas);
    canvas->GetPort().SetClipRect(area);
    canvas->GetPort().SelectClip(canvas->GetDC());
    QMCFlag result = 1;
    if (!GetUnfocusedImage().IsNull()) result = DrawDibSection(canvas, &area, GetUnfocusedImage(), 0);
    const QMCString& text = GetModel().GetText();
    // Empty text still answers the picture's result, so a box with only a picture reports it drew.
    if (text.GetLength() <= 0) return result;
    std::int32_t width = 0;
    // Left alignment needs no width, so the measuring text block is only made for the other two.
    if (m_Alignment == kCentre || m_Alignment == kRight) {
        QMCTextBlock measure(canvas->GetDC(), GetTextStyle(), QMCPoint(), nullptr);
        width = measure.MeasureText(text.GetData(), text.GetLength(), 0);
    }
    // The text rectangle keeps its width, moved to the start.
    const QMCRect& inner = GetTextRect();
    const std::int32_t x = TextStartX(width);
    const QMCRect box(x, m_Rect.top + inner.top, x + inner.Width(), m_Rect.top + inner.bottom);
    // The text block takes device coordinates, so the page-space box is converted before it
    // becomes the drawing bounds.
    const QMCRect device = canvas->ToDevice(box);
    const plat::RECT bounds{device.left, device.top, device.right, device.bottom};
    QMCTextBlock block(canvas->GetDC(), GetTextStyle(), QMCPoint(device.left, device.top), &bounds);
    block.DrawRun(-1, text.GetData(), 0);
    return result;
}

QMCFlag QMCUserName::Create() {
    const QMCFlag result = QMCEditBox::Create();
    const QMCTitleState* state = QMCTitleState::Get();
    const QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    if (user != nullptr) {
        SetText(QMCString(user->GetName().c_str()), 0);
    } else {
        PW_DEBUG(UserData, "user name %d: no user record", GetId());
    }
    Disable(0);
    return result;
}

void RegisterNonEditBoxes() {
    RegisterDisplayObjectClass(KwObj::NonEditBox,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCNonEditBox; });
    RegisterDisplayObjectClass(KwObj::UserName, []() -> QMCDisplayObject* { return new (std::nothrow) QMCUserName; });
}
