/*
 * Unpacks a window message into the key record: wParam's low 16 bits become the key code, and
 * key-down, system key-down and IME interim messages set the key-down flag.
 */
#include "app/QMCKeyMessage.h"

#include "platform/win_messages.h"

QMCKeyMessage::QMCKeyMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
    : m_KeyCode(static_cast<std::uint16_t>(wParam)),
      m_LParam(static_cast<std::int32_t>(lParam)),
      m_Message(message),
      m_KeyDown((message == plat::WM_KEYDOWN || message == plat::WM_SYSKEYDOWN || message == kWmImeInterimChar) ? 1 : 0) {}

QMCKeyMessage::~QMCKeyMessage() = default;
