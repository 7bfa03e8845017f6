// Types any keys into an edit box (the log-in form's kind): characters,
// a double-byte character's interim and final messages, Backspace, Delete,
// the arrows, Home and End, with Shift and Ctrl held or not, into a box of
// any width and longest length that starts with any text. After every key
// the caret and the anchor lie inside the text, and a key never takes the
// text past the box's longest length. The box's width rule holds at every
// key: while the text is wider than the box no key lengthens it, and a key
// that does not is taken all the same; a typed character takes the
// selection's place unless that would lengthen a text wider than the box
// (as wide as the box still counts) or pass the longest length; Backspace
// and Delete take the selection away, else the character before or after
// the caret, however wide the text; and no key adds more than its one
// character.
//
// Input: the box's width (one byte, in pixels), its longest length (one
// byte, 0 for none), the length n of the starting text (one byte) and its
// n bytes, then two bytes a key: what it is, and its code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/QMCKeyMessage.h"
#include "core/QMCArchive.h"
#include "core/QMCByteOrder.h"
#include "graphics/QMCTextBlock.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/win_messages.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCPlainStyles.h"

namespace {

constexpr std::int32_t kStyleId = 5;

void Check(bool ok) {
    if (!ok) std::abort();
}

// The style sheet of one plain text style, the boxes' own.
bool Setup() {
    static QMCStyleSheet sheet;
    auto* style = new QMCTextStyle();
    style->m_Id = kStyleId;
    style->m_FaceName = "Sans Serif";
    style->m_Size = 280;
    style->m_TransparentBack = 1;
    style->m_GdiFallback = 1;
    sheet.GetTextStyles().AddTail(style);
    SetDefaultStyleSheet(&sheet);
    return true;
}

// The box's stored definition, as the page data holds it: id 1, no key or
// style flags, the rectangle (width wide, 24 high), no cursor, visible, Z
// order 0, opaque, no handlers or variables; no pictures; text style 5.
std::vector<std::uint8_t> Definition(std::int16_t width) {
    std::vector<std::uint8_t> record;
    auto i16 = [&](std::int32_t v) { QMCByteOrder::AppendBE16(record, static_cast<std::uint16_t>(v)); };
    auto i32 = [&](std::int32_t v) {
        i16(static_cast<std::int32_t>(static_cast<std::uint32_t>(v) >> 16));
        i16(v & 0xFFFF);
    };
    i32(1), i32(0), i32(0);
    i16(0), i16(0), i16(width), i16(24);
    i32(0), i16(1), i32(0);
    i16(0), i32(0), i16(0);
    i32(0), i32(0), i32(0), i32(kStyleId);
    return record;
}

// Whether the text is wider than the box's text rectangle, measured in the
// box's style apart from the box's own rule.
bool Wider(QMCEditBox& box, const std::string& text) {
    const QMCMeasureDC dc(box);
    QMCTextBlock block(dc.Get(), box.GetTextStyle(), QMCPoint(), nullptr);
    return block.MeasureText(text.c_str(), static_cast<std::int32_t>(text.size()), 0) > box.GetTextRect().Width();
}

// What a typed character makes of the text: the character in the
// selection's place.
std::string Typed(const std::string& text, const QMCTextModel& model, char c) {
    const auto lo = static_cast<std::size_t>(model.GetSelectionStart());
    const auto hi = static_cast<std::size_t>(model.GetSelectionEnd());
    return text.substr(0, lo) + c + text.substr(hi);
}

// What Backspace (`back`) or Delete makes of the text: the selection taken
// away, else the character before or after the caret, if there is one.
std::string Removed(const std::string& text, const QMCTextModel& model, bool back) {
    auto lo = static_cast<std::size_t>(model.GetSelectionStart());
    auto hi = static_cast<std::size_t>(model.GetSelectionEnd());
    if (lo == hi) {
        if (back ? lo == 0 : hi == text.size()) return text;
        if (back) --lo;
        else ++hi;
    }
    return text.substr(0, lo) + text.substr(hi);
}

// Shift or Ctrl down or up, as the keyboard holds them.
void Hold(plat::UINT vk, bool down) {
    if (down) plat::headless::InjectKeyDown(vk);
    else plat::headless::InjectKeyUp(vk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size < 3) return 0;
    const std::size_t textLength = data[2];
    if (size < 3 + textLength) return 0;
    plat::headless::Reset(0);
    QMCEditBox box;
    const std::vector<std::uint8_t> definition = Definition(data[0]);
    QMCArchive archive(definition.data(), static_cast<std::uint32_t>(definition.size()));
    Check(box.ReadDefinition(archive, nullptr, QMCObjectTypeId(KwObj::EditBox)) != 0);
    Check(box.Create() != 0);
    box.SetMaxLength(data[1]);
    const std::string start(reinterpret_cast<const char*>(data + 3), textLength);
    box.SetText(QMCString(start.c_str()), 0, 1);
    bool shift = false;
    bool control = false;
    for (std::size_t at = 3 + textLength; at + 1 < size; at += 2) {
        const std::uint8_t code = data[at + 1];
        const std::string before(box.GetModel().GetText().GetData());
        const bool wider = Wider(box, before);
        const std::string typed = Typed(before, box.GetModel(), static_cast<char>(code));
        const bool plainCharacter = data[at] % 7 == 0;
        const bool backspace = data[at] % 7 == 2 || (plainCharacter && code == 8);
        const bool del = data[at] % 7 == 1 && code % 7 == 0;
        const std::string removed = Removed(before, box.GetModel(), backspace);
        switch (data[at] % 7) {
            case 0: box.OnKey(QMCKeyMessage(plat::WM_CHAR, code, 0)); break;
            case 1: {
                static constexpr plat::UINT kKeys[] = {plat::VK_DELETE, plat::VK_END, plat::VK_HOME, plat::VK_LEFT,
                                                       plat::VK_RIGHT, plat::VK_BACK, plat::VK_RETURN};
                box.OnKey(QMCKeyMessage(plat::WM_KEYDOWN, kKeys[code % 7], 0));
                break;
            }
            case 2: box.OnKey(QMCKeyMessage(plat::WM_CHAR, 8, 0)); break;  // Backspace
            case 3: box.OnKey(QMCKeyMessage(kWmImeInterimChar, code, 0)); break;
            case 4: {
                // The final character of a double-byte character.
                QMCKeyMessage key(plat::WM_CHAR, code, 0);
                key.m_Interim = 1;
                box.OnKey(key);
                break;
            }
            case 5: Hold(plat::VK_SHIFT, shift = !shift); break;
            default: Hold(plat::VK_CONTROL, control = !control); break;
        }
        const QMCTextModel& model = box.GetModel();
        Check(model.GetCaret() >= 0 && model.GetCaret() <= model.GetLength());
        Check(model.GetAnchor() >= 0 && model.GetAnchor() <= model.GetLength());
        Check(model.GetLength() == static_cast<std::int32_t>(std::string(model.GetText().GetData()).size()));
        const std::string after(model.GetText().GetData());
        if (after.size() > before.size() && model.GetMaxLength() > 0) Check(model.GetLength() <= model.GetMaxLength());
        // The width rule.
        if (wider) Check(after.size() <= before.size());
        Check(after.size() <= before.size() + 1);
        const bool takesCharacter = code != 0 && code != 8 && code != 9 && code != 10 && code != 13 && code != 27;
        const bool withinLength = model.GetMaxLength() == 0 || typed.size() <= before.size() ||
                                  typed.size() <= static_cast<std::size_t>(model.GetMaxLength());
        // Wider than the box, a character that does not lengthen the text
        // (in the place of a selection) is taken all the same.
        const bool withinWidth = !wider || typed.size() <= before.size();
        if (plainCharacter && takesCharacter && withinWidth && withinLength) Check(after == typed);
        if (backspace || del) Check(after == removed);
    }
    plat::headless::Reset(0);
    return 0;
}
