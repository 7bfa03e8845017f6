// The desktop shell: opening documents and programs, finding the program
// that opens a document, file titles, and the text clipboard.
//
// The desktop's opener (xdg-open) stands in for the Windows shell: a
// document opens with it, and FindExecutableA names it for any existing
// document. Programs run without a shell, each parameter string handed over
// as one argument, so blanks or quotes in it never split or escape it. On
// the headless backend nothing is started: every request is recorded
// (GetShellLog) and answered as a success.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"
#include "platform/windows.h"

namespace plat {

// ShellExecuteA / FindExecutableA answers of 32 or less are errors.
constexpr UINT_PTR SE_ERR_FNF = 2;
constexpr UINT_PTR SE_ERR_NOASSOC = 31;
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;

// Runs `file` (a program, or a document opened with the desktop opener)
// with `parameters` as its one argument (none when null or empty). Answers
// a value above 32 on success.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int show);
// The program that opens the document: the desktop opener, copied into
// `result` (MAX_PATH bytes). Answers above 32 on success, SE_ERR_FNF when
// the document does not exist and SE_ERR_NOASSOC when there is no opener.
HINSTANCE FindExecutableA(LPCSTR file, LPCSTR directory, LPSTR result);
// The file name part of a path (after the last '/', '\\' or ':'). Answers
// 0 on success, the size needed when the buffer is too small, -1 for an
// empty name.
short GetFileTitleA(LPCSTR file, LPSTR title, WORD size);

// The clipboard: text (CF_TEXT), packed DIBs (CF_DIB) and palettes
// (CF_PALETTE), held by the process. In a window, closing the clipboard
// after a change also hands it to the desktop's clipboard: a picture as
// image/png, text as UTF-8 text (through xclip, or wl-copy on Wayland; a
// line on standard error says so when neither is there). Headless runs keep
// it in the process only.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees what the clipboard holds.
BOOL EmptyClipboard();
// Takes the global block (GlobalAlloc): NUL-terminated text for CF_TEXT, a
// packed DIB for CF_DIB; the clipboard owns it from then on. Answers the
// block, null on failure (the clipboard not open, another format).
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
// CF_PALETTE: the clipboard owns the palette from then on.
HPALETTE SetClipboardData(UINT format, HPALETTE palette);
// The block of a format, null when there is none (the clipboard must be open).
HGLOBAL GetClipboardData(UINT format);
HPALETTE GetClipboardPalette();

// The help engine. There is none: HELP_QUIT answers as an engine with no
// open window would (TRUE, nothing to close); a request to show help answers
// FALSE. Every call is recorded in the shell log (operation "help", the
// help file, the command as decimal text).
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
BOOL WinHelpA(HWND window, LPCSTR helpFile, UINT command, UINT_PTR data);

// Test hooks.
struct ShellRecord {
    std::string operation;
    std::string file;
    std::string parameters;
    int show = 0;
};
const std::vector<ShellRecord>& GetShellLog();
void ClearShellLog();
// The opener FindExecutableA names; empty (the default) looks for
// "xdg-open" on the PATH.
void SetDesktopOpener(const std::string& path);
// The clipboard's text, without opening it (empty when none).
std::string GetClipboardTextForTest();
// The clipboard's packed DIB (header, colour table, bits), without opening
// it (empty when none).
std::vector<BYTE> GetClipboardDibForTest();
// Hand changes to the desktop's clipboard headless as well (tests under a
// virtual display); false: only in a window (the default).
void SetDesktopClipboardForTest(bool on);
// The packed DIB as PNG bytes (empty when it is not a picture one can read).
std::vector<BYTE> PackedDibToPng(const void* dib, std::size_t size);

}  // namespace plat
