// Message boxes. MessageBoxA shows a modal box and answers the button the
// user pressed. Every box is recorded (text, caption, style, answer) so that
// tests can read what the program showed. Without a backend (headless) the
// answers come from a script: a queue of answers that tests fill; with the
// queue empty a box answers its first button. The SDL backend shows real
// boxes (see SetMessageBoxBackend).
//
// A run of the whole program can be scripted from the environment:
// PW_MSGBOX_ANSWERS="retry,ignore,6" fills the queue at the first box (names
// or numbers), and PW_MSGBOX_LOG names a file every box is appended to, one
// line each: style (0x....), answer, caption and text, separated by tabs,
// with line breaks, tabs and backslashes written as \n, \t and \\. A run of
// the program also writes every box to standard error (see
// ReportsOnStandardError in platform/backend.h).
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

namespace plat {

// Button sets (the low four bits of the style).
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
// Icons.
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
// Default button.
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
// Modality.
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_MODEMASK = 0x3000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the box and answers the button chosen (0 when the box could not be
// shown). A null text or caption counts as "" (a null caption as "Error").
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// The buttons of a style's button set, in the order they stand in the box.
// An unknown set counts as MB_OK.
std::vector<int> MessageBoxButtons(UINT style);

// A button's text ("OK", "Cancel", ...), null for an id that is no button.
const char* MessageBoxButtonName(int id);

// A box's text broken into lines of at most `columns` characters, so that a
// box shown on a screen is no wider than it: at the last blank before the
// limit (the blank goes), or inside a word longer than a line. The text's
// own line breaks stay; "\r\n" counts as one.
std::string WrapBoxText(const std::string& text, std::size_t columns);

// The widest line, in characters, of a box no wider than a screen
// `screenWidth` pixels wide nor, when the program has a window
// (`windowWidth` above 0), than that window: a box's font takes under 10
// pixels a character on average, its frame and margins some 80 more. From
// 30 to 120 characters.
std::size_t BoxColumns(int screenWidth, int windowWidth);

// A backend that shows real boxes: answers one of the buttons, or 0 when it
// could not show the box (the scripted answer is then used).
using MessageBoxHandler = int (*)(LPCSTR text, LPCSTR caption, UINT style);
// Installs (or with null removes) the backend's box.
// While no box is installed, the running backend's own box is used (the SDL
// backend shows a real one; headless has none).
void SetMessageBoxBackend(MessageBoxHandler handler);
MessageBoxHandler GetMessageBoxBackend();

// The headless script: answers are taken from the front of the queue. An
// answer that is not a button of the box is taken from the queue but the
// box answers its first button instead, as a real box could not answer it.
void PushMessageBoxAnswer(int answer);
void SetMessageBoxAnswers(const std::vector<int>& answers);
void ClearMessageBoxAnswers();
std::size_t PendingMessageBoxAnswers();

// The record of every box shown, oldest first.
struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT style = 0;
    int answer = 0;
};
const std::vector<MessageBoxRecord>& GetMessageBoxLog();
void ClearMessageBoxLog();

// Boxes that nobody answers are counted, and a long run of them ends a
// headless run as stalled. A program that runs many separate inputs one
// after another (the fuzz targets) starts the count anew for each input.
void ResetUnansweredMessageBoxes();

}  // namespace plat
