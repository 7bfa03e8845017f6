// The keyboard record the main window procedure hands to pages, panels and
// display objects for key-down, character and IME interim-character messages.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "platform/win_types.h"

// The IME's interim character message.
inline constexpr plat::UINT kWmImeInterimChar = 268;

class QMCKeyMessage : public QMCObject {
public:
    QMCKeyMessage() = default;
    // Fills the key code, lParam, message and key-down flag; the function-key
    // number and the interim flag start at 0.
    QMCKeyMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    ~QMCKeyMessage() override;

    // Virtual-key code (key-down) or character code; may be set to 0 by the
    // window procedure.
    std::uint16_t m_KeyCode = 0;
    std::int32_t m_LParam = 0;
    std::uint32_t m_Message = 0;
    // 1-24 for F1..F24 on key-down, else 0.
    std::int32_t m_FunctionKey = 0;
    // 1 when the character message before this one was an IME interim character.
    QMCFlag m_Interim = 0;
    // 1 for WM_KEYDOWN, WM_SYSKEYDOWN and the IME interim character.
    QMCFlag m_KeyDown = 0;
};
