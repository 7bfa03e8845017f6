/*
 * A single-line text entry object. It reads three picture names and a text style id from its
 * record, loads the pictures in Create (missing slots are filled from the others), and keeps its
 * text, caret and anchor in m_Model. OnKey first offers each key to a linked object; HandleEditKey
 * then turns navigation keys into model commands and characters into selection replacements, and
 * afterwards either the link is told about the typing or the box redraws itself. Mouse handlers
 * set the caret by measuring text widths against the layout from LayoutText. A negative
 * m_CaretHeight means that layout has not been made yet, so the measuring methods run LayoutText
 * first.
 */
#include "stage/QMCEditBox.h"

#include <algorithm>
#include <new>
#include <string>

#include "app/QMCKeyMessage.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsPort.h"
#include "graphics/QMCTextBlock.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/win_messages.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "app/QMCPageData.h"
#include "stage/QMCCaret.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "stage/QMCParaText.h"
#include "stage/QMCPlainStyles.h"

namespace {

const char* const kIBeamCursor = "IBeam";
const char* const kArrowCursor = "Arrow";

// Notices to the linked object.
constexpr std::int32_t kNoticeTyped = 1;
constexpr std::int32_t kNoticeGone = 2;

// GetAsyncKeyState sets the high bit while the key is down. Only that bit is tested, so the low
// bit, which reports a press since the last call, is ignored.
bool KeyHeld(plat::UINT vk) { return (plat::GetAsyncKeyState(static_cast<int>(vk)) & 0x8000) != 0; }

// A moving mouse while the previous move is still being handled does nothing.
bool g_MoveGuard = false;

}  // namespace

// The I-beam is the default of m_Cursor, which OnMouseMove shows over an enabled box that lacks
// the focus.
QMCEditBox::QMCEditBox() { m_Cursor = kIBeamCursor; }

QMCEditBox::~QMCEditBox() {
    // The caret is released only when this box owns it, so a caret that another box holds stays
    // where it is.
    QMCCaret& caret = GetStageCaret();
    if (caret.GetOwner() == this) caret.Release(this);
    if (QMCDisplayObject* linked = m_Linked) {
        // The link is cleared before the notice, so any call back into this box during kNoticeGone
        // finds no link.
        m_Linked = nullptr;
        linked->OnObjectMessage(kNoticeGone, 0, 0, 0);
    }
    DeleteImages();
    // This runs last so the panel keeps no focus pointer to the destroyed box.
    if (m_Panel != nullptr && m_Panel->GetFocusObject() == this) m_Panel->SetFocusObject(nullptr);
}

// Create can copy one loaded picture into several slots. For example, with only a focused picture
// all three slots hold it: i=0 deletes it and empties slots 1 and 2, and then i=1 and i=2 skip
// their null slots.
void QMCEditBox::DeleteImages() {
    // The slots may share one picture: each is deleted once.
    QMCDibSection* images[] = {&m_FocusedImage, &m_UnfocusedImage, &m_DisabledImage};
    for (int i = 0; i < 3; ++i) {
        if (images[i]->IsNull()) continue;
        // The copy is taken before Delete so the later slots can still be compared with the handle
        // that has just been freed.
        const QMCDibSection shared = *images[i];
        images[i]->Delete();
        for (int j = i + 1; j < 3; ++j)
            if (*images[j] == shared) *images[j] = QMCDibSection();
    }
}

// ---- definition and creation -----------------------------------------------------------------

QMCFlag QMCEditBox::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    // After the base fields the record holds the focused, unfocused and disabled picture names,
    // then a 32-bit text style id. The members change only when the whole read succeeds, so a
    // short record leaves the previous values in place.
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    QMCBaseString focused;
    QMCBaseString unfocused;
    QMCBaseString disabled;
    ReadTableString(archive, focused);
    ReadTableString(archive, unfocused);
    ReadTableString(archive, disabled);
    std::int32_t styleId = 0;
    archive.ReadInt32(styleId);
    if (archive.Fail() != 0) {
        PW_DEBUG(Pages, "edit box %d: the record ends early", m_Id);
        return 0;
    }
    m_FocusedName = focused;
    m_UnfocusedName = unfocused;
    m_DisabledName = disabled;
    m_TextStyleId = styleId;
    return 1;
}

QMCFlag QMCEditBox::Create() {
    SetStyleFlags(kStyleOwnCapture);
    // Create can run again, so pictures from an earlier run are freed first.
    DeleteImages();
    QMCFlag result = 1;
    // An empty name leaves its slot null and is no failure. A name that fails to load sets the
    // result to 0, but Create still loads the other pictures and looks up the style.
    auto load = [this, &result](QMCDibSection& image, const QMCString& name) {
        if (name.IsEmpty() != 0) return;
        if (LoadBitmap(image, name) == 0) {
            PW_DEBUG(Pages, "edit box %d: picture %s does not load", m_Id, name.GetData());
            result = 0;
        }
    };
    load(m_FocusedImage, m_FocusedName);
    load(m_UnfocusedImage, m_UnfocusedName);
    load(m_DisabledImage, m_DisabledName);
    // The focused slot is never filled from the others. With only an unfocused or only a disabled
    // picture, that picture is copied into the other of the two, and the focused slot stays null.
    if (m_UnfocusedImage.IsNull() && m_DisabledImage.IsNull()) {
        m_UnfocusedImage = m_FocusedImage;
        m_DisabledImage = m_FocusedImage;
    } else if (m_DisabledImage.IsNull()) {
        m_DisabledImage = m_UnfocusedImage;
    } else if (m_UnfocusedImage.IsNull()) {
        m_UnfocusedImage = m_DisabledImage;
    }
    QMCStyleSheet* sheet = CurrentStyleSheet();
    m_TextStyle = sheet != nullptr ? sheet->FindTextStyle(m_TextStyleId) : nullptr;
    // A missing style fails Create even when every picture loaded, since all measuring and drawing
    // pass m_TextStyle to QMCTextBlock.
    if (m_TextStyle == nullptr) {
        PW_DEBUG(Pages, "edit box %d: no text style %d", m_Id, m_TextStyleId);
        // In a box: the silent report would leave the page shut without a
        // word to the user.
        ErrorBoxOk(kMsgTemporaryError, "QMCEditBox::Character style specified was not defined");
        return 0;
    }
    return result;
}

// ---- properties ------------------------------------------------------------------------------

std::int32_t QMCEditBox::GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) {
    // Only kPropText is handled here; every other id goes to the base object.
    if (id != kPropText) return QMCDisplayObject::GetPropertyInfo(id, nameStringId);
    nameStringId = kPropTextName;
    return kPropTypeString;
}

std::int32_t QMCEditBox::GetStringProperty(std::int32_t id, QMCString& value) {
    if (id != kPropText) return QMCDisplayObject::GetStringProperty(id, value);
    value = m_Model.GetText();
    return kPropOk;
}

std::int32_t QMCEditBox::SetStringProperty(std::int32_t id, const QMCString& value) {
    if (id != kPropText) return QMCDisplayObject::SetStringProperty(id, value);
    // Setting the Text property always redraws the box.
    SetText(value, 1);
    return kPropOk;
}

// ---- measuring and layout --------------------------------------------------------------------

std::int32_t QMCEditBox::MeasureText(const char* text, std::int32_t n) {
    // A text block with no origin and no bounds is used only to measure: it gives the pixel width
    // of the first n bytes.
    const QMCMeasureDC dc(*this);
    QMCTextBlock block(dc.Get(), m_TextStyle, QMCPoint(), nullptr);
    return block.MeasureText(text, n, 0);
}

void QMCEditBox::LayoutText() {
    std::int32_t h = 0;
    {
        const QMCMeasureDC dc(*this);
        QMCTextBlock block(dc.Get(), m_TextStyle, QMCPoint(), nullptr);
        h = block.GetLineHeight();
    }
    m_CaretHeight = h;
    // This centres the line vertically. For example, with a rect 20 high and a line height of 13,
    // top = (20-13+1)/2-1 = 3, and the text rect runs from 3 to 17.
    const std::int32_t top = (m_Rect.Height() - h + 1) / 2 - 1;
    m_TextRect = QMCRect(0, top, m_Rect.Width(), top + h + 1);
}

std::int32_t QMCEditBox::PositionAt(const QMCPoint& point) {
    if (m_CaretHeight < 0) LayoutText();
    // The point and m_Rect share coordinates, so this offset is measured from the left edge of the
    // text rect, and the count of characters that fit in it becomes the caret position.
    const std::int32_t offset = point.x - (m_Rect.left + m_TextRect.left);
    const QMCMeasureDC dc(*this);
    QMCTextBlock block(dc.Get(), m_TextStyle, QMCPoint(), nullptr);
    return block.CountCharsInWidth(m_Model.GetText().GetData(), offset);
}

void QMCEditBox::UpdateNoGrowth() {
    if (m_CaretHeight < 0) LayoutText();
    const std::int32_t width = MeasureText(m_Model.GetText().GetData(), m_Model.GetLength());
    // The flag is set when the whole text is already wider than the text rect. SetText then puts
    // the caret at 0 instead of at the end.
    m_Model.SetNoGrowth(width > m_TextRect.Width() ? 1 : 0);
}

QMCFlag QMCEditBox::WouldOverflow(char character) {
    // A maximum of 0 or less sets no length limit. The width test always appends the character at
    // the end of the text, wherever the caret is.
    if (m_Model.GetMaxLength() > 0 && m_Model.GetLength() >= m_Model.GetMaxLength()) return 1;
    const char add[2] = {character, '\0'};
    return Fits(QMCString((std::string(m_Model.GetText().GetData()) + add).c_str())) != 0 ? 0 : 1;
}

QMCFlag QMCEditBox::Fits(const QMCString& text) {
    if (m_CaretHeight < 0) LayoutText();
    return MeasureText(text.GetData(), text.GetLength()) <= m_TextRect.Width() ? 1 : 0;
}

void QMCEditBox::PlaceCaret() {
    if (TestStateFlags(kStateDisabled) != 0) return;
    if (m_CaretHeight < 0) LayoutText();
    std::int32_t x = MeasureText(m_Model.GetText().GetData(), m_Model.GetCaret());
    // A caret that would fall at or past the visible width is drawn at the left edge instead.
    if (x >= m_TextRect.Width()) x = 0;
    GetStageCaret().SetPosition(this, QMCPoint(m_TextRect.left + x, m_TextRect.top));
}

void QMCEditBox::Redraw() { RedrawThroughPanel(GetRect(), 1); }

// ---- text and selection ----------------------------------------------------------------------

QMCFlag QMCEditBox::SetText(const QMCString& text, QMCFlag redraw, QMCFlag moveSelection) {
    const QMCFlag result = m_Model.SetText(text.GetData());
    UpdateNoGrowth();
    if (moveSelection != 0) {
        // For text wider than the box, caret and anchor both go to 0, so the next key acts at the
        // start. Otherwise both go to the end, which leaves an empty selection after the last
        // byte.
        const std::int32_t end = m_Model.GetNoGrowth() != 0 ? 0 : m_Model.GetLength();
        m_Model.SetAnchor(end);
        m_Model.SetCaret(end);
        // The caret is placed after every change of the text, this one too:
        // a box that holds the caret shows it where the next key goes.
        if (GetStageCaret().GetOwner() == this) PlaceCaret();
    }
    if (redraw != 0) Redraw();
    return result;
}

// A negative caret or anchor leaves that end as it is; for example, SetSelection(-1, 0) keeps the
// caret and moves the anchor to the start. A disabled box returns 0 and changes nothing.
QMCFlag QMCEditBox::SetSelection(std::int32_t caret, std::int32_t anchor, QMCFlag forceRedraw) {
    if (TestStateFlags(kStateDisabled) != 0) return 0;
    const std::int32_t oldCaret = m_Model.GetCaret();
    const std::int32_t oldAnchor = m_Model.GetAnchor();
    if (caret >= 0) m_Model.SetCaret(caret);
    if (anchor >= 0) m_Model.SetAnchor(anchor);
    const QMCFlag changed = (m_Model.GetCaret() != oldCaret || m_Model.GetAnchor() != oldAnchor) ? 1 : 0;
    if (changed != 0 || forceRedraw != 0) {
        PlaceCaret();
        Redraw();
    }
    return changed;
}

void QMCEditBox::GetSelection(std::int32_t& caret, std::int32_t& anchor) const {
    caret = m_Model.GetCaret();
    anchor = m_Model.GetAnchor();
}

QMCDisplayObject* QMCEditBox::SetLinkedObject(QMCDisplayObject* object) {
    QMCDisplayObject* previous = m_Linked;
    m_Linked = object;
    return previous;
}

QMCGroupCollage* QMCEditBox::SetGroup(QMCGroupCollage* group) {
    // The previous link comes back only when it is a group collage. Any other previous link yields
    // null, though it is replaced all the same.
    return dynamic_cast<QMCGroupCollage*>(SetLinkedObject(group));
}

void QMCEditBox::Disable(QMCFlag redraw) {
    SetStateFlags(kStateDisabled);
    // OnKillFocus does nothing unless this box holds the page focus. When it does, it also resets
    // the selection to 0 and hides the caret.
    OnKillFocus();
    if (redraw != 0) Redraw();
}

// Enabling does not give back the focus that Disable took.
void QMCEditBox::Enable(QMCFlag redraw) {
    ClearStateFlags(kStateDisabled);
    if (redraw != 0) Redraw();
}

// ---- drawing ---------------------------------------------------------------------------------

QMCFlag QMCEditBox::HasFocus() {
    // The focus tested here is the page's focus object, not the panel's.
    QMCPageWindow* page = m_Panel != nullptr ? m_Panel->GetPage() : nullptr;
    return (page != nullptr && page->GetFocusObject() == this) ? 1 : 0;
}

QMCFlag QMCEditBox::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (canvas == nullptr) return 0;
    // OnSetFocus attaches the caret only after layout, so a box that got the focus before its
    // first draw has its caret attached here.
    if (m_CaretHeight < 0) {
        LayoutText();
        if (HasFocus() != 0 && m_CaretHeight > 0 && TakesCaret() != 0) {
            GetStageCaret().Attach(this, QMCPoint(), m_CaretHeight);
            PlaceCaret();
        }
    }
    QMCRect area = m_Rect;
    if (clip != nullptr) area.IntersectWith(*clip);
    const QMCDrawState state(canvas);
    canvas->GetPort().SetClipRect(area);
    canvas->GetPort().SelectClip(canvas->GetDC());
    // The disabled picture is used only when the box is disabled and that slot holds a picture.
    // Otherwise a disabled box falls through to the focused or unfocused picture.
    const QMCDibSection& image = (TestStateFlags(kStateDisabled) != 0 && !m_DisabledImage.IsNull()) ? m_DisabledImage
                                 : HasFocus() != 0                                                    ? m_FocusedImage
                                                                                                      : m_UnfocusedImage;
    if (!image.IsNull()) DrawDibSection(canvas, &area, image, 0);
    const QMCString& text = m_Model.GetText();
    if (text.GetLength() == 0) return 1;
    const QMCRect box(m_Rect.left + m_TextRect.left, m_Rect.top + m_TextRect.top, m_Rect.left + m_TextRect.right,
                      m_Rect.top + m_TextRect.bottom);
    const QMCRect device = canvas->ToDevice(box);
    const plat::RECT bounds{device.left, device.top, device.right, device.bottom};
    QMCTextBlock block(canvas->GetDC(), m_TextStyle, QMCPoint(device.left, device.top), &bounds);
    if (m_Model.IsSelectionEmpty() != 0) {
        block.DrawRun(-1, text.GetData(), 0);
        return 1;
    }
    // A selection is drawn as three runs. For example, "hello" with bytes 1 to 3 selected draws
    // "h", then "el" highlighted, then "lo".
    const std::int32_t lo = m_Model.GetSelectionStart();
    const std::int32_t hi = m_Model.GetSelectionEnd();
    block.DrawRun(lo, text.GetData(), 0);
    block.DrawRun(hi - lo, text.GetData() + lo, 1);
    block.DrawRun(-1, text.GetData() + hi, 0);
    return 1;
}

// ---- keys ------------------------------------------------------------------------------------

QMCFlag QMCEditBox::OnKey(const QMCKeyMessage& key) {
    // The link sees the keys first while the box has the focus; without a
    // focus object the panel hands every key to the link itself too.
    if (m_Linked != nullptr && HasFocus() != 0 && m_Linked->OnKey(key) != 0) return 1;
    // A disabled box is read-only: a panel without a focus object hands
    // every key to each of its objects, and a locked box must not take them.
    if (TestStateFlags(kStateDisabled) != 0) return 1;
    // A key that changed nothing is still reported as used.
    if (HandleEditKey(key) == 0) return 1;
    UpdateNoGrowth();
    // For an interim IME character the caret is left where it is; the linked object gets the
    // interim flag instead.
    const QMCFlag interim = key.m_Message == kWmImeInterimChar ? 1 : 0;
    if (m_Linked != nullptr) {
        m_Linked->OnObjectMessage(kNoticeTyped, 0, 0, interim);
    } else {
        if (interim == 0) PlaceCaret();
        Redraw();
    }
    return 1;
}

QMCFlag QMCEditBox::HandleEditKey(const QMCKeyMessage& key) {
    const std::int32_t oldCaret = m_Model.GetCaret();
    const std::int32_t oldAnchor = m_Model.GetAnchor();
    auto moved = [&]() -> QMCFlag { return (m_Model.GetCaret() != oldCaret || m_Model.GetAnchor() != oldAnchor) ? 1 : 0; };
    // Widens an empty selection by one byte and removes what it then holds.
    auto removeOne = [&](std::int32_t widen) -> QMCFlag {
        // Delete widens to the right and Backspace to the left. At the end or the start of the
        // text the selection stays empty, nothing is removed, and the result only says whether the
        // selection moved.
        if (m_Model.IsSelectionEmpty() != 0) m_Model.Command(widen);
        if (m_Model.IsSelectionEmpty() != 0) return moved();
        return m_Model.ReplaceSelection("", 0);
    };
    const bool character = key.m_Message == plat::WM_CHAR || key.m_Message == kWmImeInterimChar;
    if (!character) {
        std::int32_t code = 0;
        switch (key.m_KeyCode) {
            case plat::VK_DELETE: return removeOne(kTextExtendRight);
            case plat::VK_END: code = kTextEnd; break;
            case plat::VK_HOME: code = kTextHome; break;
            case plat::VK_LEFT: code = kTextLeft; break;
            case plat::VK_RIGHT: code = kTextRight; break;
            default: return 0;
        }
        // This rests on the order of the kText command codes: Ctrl adds 2 only to codes below
        // kTextHome, and Shift adds 4 to any code.
        if (KeyHeld(plat::VK_CONTROL) && code < kTextHome) code += 2;
        if (KeyHeld(plat::VK_SHIFT)) code += 4;
        m_Model.Command(code);
        return moved();
    }
    const std::uint16_t c = key.m_KeyCode;
    // Character code 8 is the backspace character.
    if (c == 8) return removeOne(kTextExtendLeft);
    // Fault mended: every character but Tab, line feed, Enter and Escape was
    // taken as text, so a control key (Ctrl+B gives 2) put an unprintable
    // byte into the text, where it showed as a box and was saved with a
    // user's name or postcard. No control character is text.
    if (IsControlCharacter(c)) return 0;
    const char one[2] = {static_cast<char>(c & 0xFF), '\0'};
    // An ordinary single-byte character replaces the selection and ends the handling here.
    if (key.m_Message == plat::WM_CHAR && key.m_Interim == 0) return m_Model.ReplaceSelection(one, 0);
    // The two messages of a double-byte character.
    QMCFlag changed = 0;
    // A selection is removed before the double-byte character goes in, and the caret is placed at
    // once.
    if (m_Model.IsSelectionEmpty() == 0) {
        changed = m_Model.ReplaceSelection("", 0);
        PlaceCaret();
    }
    // An interim character on an empty selection first widens it one byte to the right, so the
    // byte there is replaced rather than inserted before.
    if (key.m_Interim != 0 && m_Model.IsSelectionEmpty() != 0) m_Model.Command(kTextExtendRight);
    if (m_Model.ReplaceSelection(one, key.m_Message == kWmImeInterimChar ? 1 : 0) != 0) changed = 1;
    // The caret is moved onto the anchor, so the selection ends up empty.
    m_Model.SetCaret(m_Model.GetAnchor());
    return (changed != 0 || moved() != 0) ? 1 : 0;
}

// ---- mouse -----------------------------------------------------------------------------------

QMCFlag QMCEditBox::OnMouseDown(const QMCPoint& point) {
    // A press on a disabled box or outside the rect is taken without any effect.
    if (TestStateFlags(kStateDisabled) != 0 || m_Rect.PtInRect(point) == 0) return 1;
    if (m_Panel != nullptr) m_Panel->SetCaptureObject(this);
    StopAllMedia(0);
    // A press on an unfocused box starts no drag; the box takes the focus in OnClick instead.
    if (HasFocus() != 0 && m_Model.GetLength() > 0) {
        m_Dragging = 1;
        const std::int32_t at = PositionAt(point);
        m_Model.SetCaret(at);
        m_Model.SetAnchor(at);
        PlaceCaret();
        Redraw();
    }
    return 1;
}

QMCFlag QMCEditBox::OnMouseMove(const QMCPoint& point) {
    const QMCFlag focused = HasFocus();
    SetCursorByName(TestStateFlags(kStateDisabled) != 0 ? kArrowCursor
                    : focused != 0                      ? kIBeamCursor
                                                        : m_Cursor.GetData());
    // g_MoveGuard is shared by every edit box, so a move handled while another is still running is
    // dropped.
    if (m_Dragging == 0 || g_MoveGuard) return 1;
    g_MoveGuard = true;
    const std::int32_t before = m_Model.GetCaret();
    m_Model.SetCaret(PositionAt(point));
    if (m_Model.GetCaret() != before) {
        PlaceCaret();
        Redraw();
    }
    g_MoveGuard = false;
    return 1;
}

QMCFlag QMCEditBox::OnClick(const QMCPoint& point, std::int32_t) {
    // The capture is released and the drag ends whatever the state of the box.
    QMCFramePages::ReleaseCaptureObject();
    m_Dragging = 0;
    if (TestStateFlags(kStateDisabled) != 0) return 1;
    if (HasFocus() != 0) {
        if (m_Model.GetLength() > 0) {
            m_Model.SetCaret(PositionAt(point));
            PlaceCaret();
            Redraw();
        }
    } else if (m_Rect.PtInRect(point) != 0) {
        OnSetFocus();
    }
    return 1;
}

// ---- focus -----------------------------------------------------------------------------------

QMCFlag QMCEditBox::OnSetFocus() {
    QMCPageWindow* page = m_Panel != nullptr ? m_Panel->GetPage() : nullptr;
    // A box that already has the focus keeps its selection.
    if (page == nullptr || page->GetFocusObject() == this) return 1;
    page->SetFocus(this);
    m_Model.SetAnchor(m_Model.GetLength());
    m_Model.SetCaret(m_Model.GetLength());
    // Without a layout yet, the caret is left for Draw to attach.
    if (TestStateFlags(kStateDisabled) == 0 && m_CaretHeight > 0 && TakesCaret() != 0) {
        GetStageCaret().Attach(this, QMCPoint(), m_CaretHeight);
        PlaceCaret();
    }
    Redraw();
    return 1;
}

QMCFlag QMCEditBox::OnKillFocus() {
    QMCPageWindow* page = m_Panel != nullptr ? m_Panel->GetPage() : nullptr;
    if (page == nullptr || page->GetFocusObject() != this) return 1;
    page->KillFocus();
    // Losing the focus collapses the selection to 0.
    m_Model.SetAnchor(0);
    m_Model.SetCaret(0);
    GetStageCaret().Hide(this);
    Redraw();
    return 1;
}

void RegisterTextDisplayObjects() {
    // With nothrow the factory functions return null when allocation fails instead of throwing.
    RegisterDisplayObjectClass(KwObj::EditBox, []() -> QMCDisplayObject* { return new (std::nothrow) QMCEditBox(); });
    RegisterDisplayObjectClass(KwObj::ParaText, []() -> QMCDisplayObject* { return new (std::nothrow) QMCParaText(); });
}
