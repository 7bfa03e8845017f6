// QMCEditBox, the EditBox keyword: a one-line text entry drawn over a
// background picture, with the program's caret while it has the keyboard
// focus, a selection made with the mouse or Shift and the arrow keys, and a
// width limit: once the text is wider than the box only replacements that
// do not lengthen it are taken. A box whose text style the title lacks is
// not made (message 1068). A linked object (a list's group) sees its
// keys first and is told of every change of its text (notice 1, "typed")
// and of the box's end (notice 2).
//
// Stored definition after the common fields (big-endian): the focused,
// unfocused and disabled picture names (string indexes, 0 none), then the
// text style id (32-bit).
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCCollage.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCTextModel.h"

class QMCTextStyle;

// The box's own property (a string).
enum : std::int32_t {
    kPropText = 31,
    kPropTextName = 1332,
};

class QMCEditBox : public QMCDisplayObject, public QMCGroupEditBox {
public:
    QMCEditBox();
    ~QMCEditBox() override;

    std::int32_t GetStringProperty(std::int32_t id, QMCString& value) override;
    std::int32_t SetStringProperty(std::int32_t id, const QMCString& value) override;
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) override;
    QMCFlag Create() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnMouseDown(const QMCPoint& point) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    QMCFlag OnOpen() override { return 1; }
    QMCFlag OnKey(const QMCKeyMessage& key) override;
    QMCFlag OnSetFocus() override;
    QMCFlag OnKillFocus() override;

    // The caret went to another box: lay out again before the next draw.
    virtual void InvalidateLayout() { m_CaretHeight = -1; }
    // Whether the box shows the frame's caret while it has the focus.
    virtual QMCFlag TakesCaret() const { return 1; }
    // Caret height and text rectangle from the text style's line height.
    virtual void LayoutText();
    // Applies a key to the text; 1 when the text or the selection changed.
    virtual QMCFlag HandleEditKey(const QMCKeyMessage& key);
    // Whether a character message's code is a control character (below 32,
    // or 127), which no box takes as text.
    static bool IsControlCharacter(std::uint16_t code) { return code < 32 || code == 127; }

    // Replaces the text; with moveSelection both ends go to its end (to 0
    // when it is wider than the box); with redraw the box is drawn again.
    QMCFlag SetText(const QMCString& text, QMCFlag redraw) { return SetText(text, redraw, 1); }
    // Negative values leave that end; 1 when anything changed. A disabled
    // box ignores it.
    QMCFlag SetSelection(std::int32_t caret, std::int32_t anchor, QMCFlag forceRedraw);
    void GetSelection(std::int32_t& caret, std::int32_t& anchor) const;
    QMCDisplayObject* SetLinkedObject(QMCDisplayObject* object);
    QMCDisplayObject* GetLinkedObject() const { return m_Linked; }
    // Whether the text with the character appended would be wider than the
    // box or longer than the box takes.
    QMCFlag WouldOverflow(char character);
    // The most characters typing may put in the box (0: as many as fit), for
    // a box whose text is kept in a field of that width.
    void SetMaxLength(std::int32_t length) { m_Model.SetMaxLength(length); }
    // Whether the text fits the box's width.
    QMCFlag Fits(const QMCString& text);
    QMCTextModel& GetModel() { return m_Model; }
    const QMCRect& GetTextRect() const { return m_TextRect; }
    std::int32_t GetCaretHeight() const { return m_CaretHeight; }
    QMCTextStyle* GetTextStyle() const { return m_TextStyle; }
    // The picture drawn while the box has no focus.
    const QMCDibSection& GetUnfocusedImage() const { return m_UnfocusedImage; }
    std::int32_t GetTextStyleId() const { return m_TextStyleId; }
    // Whether the box is its page's focus object.
    QMCFlag HasFocus();

    // What a list's group asks of the box.
    QMCGroupCollage* SetGroup(QMCGroupCollage* group) override;
    const QMCString& GetText() override { return m_Model.GetText(); }
    QMCFlag SetText(const QMCString& text, QMCFlag redraw, QMCFlag moveSelection) override;
    void Disable(QMCFlag redraw) override;
    void Enable(QMCFlag redraw) override;
    void TakeFocus() override { OnSetFocus(); }
    std::int32_t GetSelectionStart() override { return m_Model.GetSelectionStart(); }
    void SelectAll() override { SetSelection(m_Model.GetLength(), 0, 1); }
    void MoveCaretToEnd() override { SetSelection(m_Model.GetLength(), m_Model.GetLength(), 1); }
    // Puts the caret after the text before it (at the left edge once that
    // is as wide as the box).
    void PlaceCaret() override;

private:
    // Width of the first n bytes of the text in the box's style.
    std::int32_t MeasureText(const char* text, std::int32_t n);
    // The byte position under the point (box coordinates of the panel).
    std::int32_t PositionAt(const QMCPoint& point);
    // Sets the no-growth flag while the text is wider than the box.
    void UpdateNoGrowth();
    void Redraw();
    void DeleteImages();

    std::int32_t m_CaretHeight = -1;
    QMCRect m_TextRect;
    QMCTextStyle* m_TextStyle = nullptr;
    QMCTextModel m_Model;
    QMCDibSection m_FocusedImage;
    QMCDibSection m_UnfocusedImage;
    QMCDibSection m_DisabledImage;
    QMCString m_FocusedName;
    QMCString m_UnfocusedName;
    QMCString m_DisabledName;
    QMCFlag m_Dragging = 0;
    std::int32_t m_TextStyleId = 0;
    QMCDisplayObject* m_Linked = nullptr;
};

// EditBox and ParaText.
void RegisterTextDisplayObjects();
