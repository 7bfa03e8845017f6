// The version reader and the about box.
#include "app/QMCVersionReader.h"

#include <cstdio>
#include <cstring>

#include "app/QMCMainFrame.h"
#include "app/QMCMainWindowProc.h"
#include "core/QMCByteOrder.h"
#include "core/QMCLanguage.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/version.h"
#include "platform/wm.h"

namespace {

using SizeFn = plat::DWORD (*)(plat::LPCSTR, plat::DWORD*);
using ReadFn = plat::BOOL (*)(plat::LPCSTR, plat::DWORD, plat::DWORD, plat::LPVOID);
using QueryFn = plat::BOOL (*)(plat::LPCVOID, plat::LPCSTR, plat::LPVOID*, plat::UINT*);

// The entry points stay set after the library is unloaded; they are used
// only while a reader exists.
SizeFn g_SizeFn = nullptr;
// Each reader's constructor sets all three together. Any of them stays null when the library lacks
// that entry, and the constructor checks each one before calling it.
ReadFn g_ReadFn = nullptr;
QueryFn g_QueryFn = nullptr;
// The code page of the first translation pair, or 0 when the block has none. GetVersionCodePage
// reads it and ResetVersionInfo clears it.
std::uint16_t g_CodePage = 0;

// The about box's background brush, alive while the dialog is open.
plat::HBRUSH g_AboutBrush = nullptr;

// Looks the key up first under tablePath and then under the fixed table path below, and answers
// the first value found or an empty string. The query entry point must be set; the constructor
// checks this before calling. Paths longer than 127 characters are cut off by snprintf.
QMCString QueryText(const void* block, const char* tablePath, const char* key) {
    plat::LPVOID value = nullptr;
    plat::UINT length = 0;
    char path[128];
    if (tablePath != nullptr) {
        std::snprintf(path, sizeof path, "%s%s", tablePath, key);
        if (g_QueryFn(block, path, &value, &length) && value != nullptr) {
            return QMCString(QMCBaseString(static_cast<const char*>(value), static_cast<std::int32_t>(length)));
        }
    }
    std::snprintf(path, sizeof path, "\\StringFileInfo\\040904e4\\%s", key);
    if (g_QueryFn(block, path, &value, &length) && value != nullptr) {
        return QMCString(QMCBaseString(static_cast<const char*>(value), static_cast<std::int32_t>(length)));
    }
    return QMCString();
}

}  // namespace

// A step that fails ends the read and leaves the stored texts and code page as they were. A
// successful read overwrites the three texts, the language and the code page, even with empty
// strings.
QMCVersionReader::QMCVersionReader() {
    m_Library = plat::LoadLibraryA("VERSION.DLL");
    if (m_Library != nullptr) {
        g_QueryFn = reinterpret_cast<QueryFn>(plat::GetProcAddress(m_Library, "VerQueryValueA"));
        g_SizeFn = reinterpret_cast<SizeFn>(plat::GetProcAddress(m_Library, "GetFileVersionInfoSizeA"));
        g_ReadFn = reinterpret_cast<ReadFn>(plat::GetProcAddress(m_Library, "GetFileVersionInfoA"));
    }
    // The buffer is zero-filled and one longer than the count passed, so the name stays terminated
    // even when the path fills it.
    char fileName[261] = {};
    plat::GetModuleFileNameA(plat::GetModuleHandleA(nullptr), fileName, 260);
    if (m_Library == nullptr || g_SizeFn == nullptr) return;
    plat::DWORD handle = 0;
    const plat::DWORD size = g_SizeFn(fileName, &handle);
    if (size == 0) return;
    plat::HGLOBAL memory = plat::GlobalAlloc(plat::GMEM_MOVEABLE, size);
    if (memory == nullptr) return;
    void* block = plat::GlobalLock(memory);
    if (block != nullptr && g_QueryFn != nullptr && g_ReadFn != nullptr && g_ReadFn(fileName, handle, size, block)) {
        std::uint16_t language = 0;
        std::uint16_t codePage = 0;
        plat::LPVOID value = nullptr;
        plat::UINT length = 0;
        // Only the first language and code page pair is used, read as two little-endian 16-bit
        // words. The length check keeps both words inside the value; without a pair both stay 0.
        if (g_QueryFn(block, "\\VarFileInfo\\Translation", &value, &length) && value != nullptr && length >= 4) {
            const std::span<const std::uint8_t> pair(static_cast<const std::uint8_t*>(value), length);
            language = QMCByteOrder::ReadLE16(pair, 0);
            codePage = QMCByteOrder::ReadLE16(pair, 2);
        }
        char table[64];
        // Four hex digits each: language 0x0409 with code page 0x04e4 gives
        // \StringFileInfo\040904e4\.
        std::snprintf(table, sizeof table, "\\StringFileInfo\\%04x%04x\\", language, codePage);
        const QMCString product = QueryText(block, table, "ProductName");
        const QMCString version = QueryText(block, table, "FileVersion");
        const QMCString legal = QueryText(block, table, "LegalCopyright");
        SetVersionTexts(product.CStr(), version.CStr(), legal.CStr());
        SetVersionLanguage(language);
        g_CodePage = codePage;
    }
    // The block is unlocked only when the lock succeeded; the memory is freed in every case once
    // allocated.
    if (block != nullptr) plat::GlobalUnlock(memory);
    plat::GlobalFree(memory);
}

QMCVersionReader::~QMCVersionReader() {
    if (m_Library != nullptr) plat::FreeLibrary(m_Library);
}

std::uint16_t GetVersionCodePage() { return g_CodePage; }

// The digits are taken by position, not parsed: "12.3" gives '1' and '.'.
QMCVersionDigits GetVersionDigits() {
    const QMCString v = GetFileVersion();
    QMCVersionDigits d;
    if (v.GetLength() >= 1) d.first = v.GetAt(0);
    if (v.GetLength() >= 3) d.second = v.GetAt(2);
    return d;
}

void ResetVersionInfo() {
    SetVersionTexts("", "", "");
    SetVersionLanguage(0);
    g_CodePage = 0;
}

QMCString MakeAboutText() {
    QMCString text(GetProductName());
    text.Append("\n");
    text.Append("Version");
    text.Append("  ");
    text.Append(GetFileVersion());
    text.Append("\n(32 bit)");
    text.Append("\n\n");
    // A line break before every ampersand, and the ampersand doubled (a
    // static text shows "&&" as one).
    const QMCString legal = GetLegalNotice();
    QMCString shown;
    // For example "A & B" becomes "A ", a line break, then "&& B".
    for (std::int32_t i = 0; i < legal.GetLength(); ++i) {
        const char c = legal.GetAt(i);
        if (c == '&') shown.Append("\n&&");
        else {
            const char one[2] = {c, 0};
            shown.Append(one);
        }
    }
    text.Append(shown);
    return text;
}

void BuildAboutText(plat::HWND dialog) {
    plat::SetWindowTextA(dialog, GetProductName().CStr());
    const QMCString text = MakeAboutText();
    plat::SendMessageA(plat::GetDlgItem(dialog, kAboutTextId), plat::WM_SETTEXT, 0,
                       reinterpret_cast<plat::LPARAM>(text.CStr()));
}

void CentreOnFirstPage(plat::HWND window) {
    plat::RECT page;
    if (!GetFirstPageClientRect(&page)) return;
    plat::RECT r;
    if (!plat::GetWindowRect(window, &r)) return;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Integer halves: a page from 0 to 641 wide and a window 201 wide give x = 320 - 100 = 220.
    const int x = (page.left + page.right) / 2 - width / 2;
    const int y = (page.top + page.bottom) / 2 - height / 2;
    plat::MoveWindow(window, x, y, width, height, plat::FALSE);
}

namespace {

void PlaceAboutBox(plat::HWND dialog) {
    const plat::HWND main = QMCMainFrame::GetMainWindow();
    // The dialog is centred only when there is no main window; with a main window that is not
    // minimised, the dialog keeps its place.
    if (main == nullptr || !plat::IsWindow(main)) {
        CentreOnFirstPage(dialog);
        return;
    }
    // A minimised main window is brought back over the first page.
    if (plat::IsIconic(main)) CentreOnFirstPage(main);
}

}  // namespace

// Answers 1 for the messages it handles and 0 to leave the rest to the dialog manager. The
// exception is WM_CTLCOLOR, which answers the brush.
plat::LRESULT AboutDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_INITDIALOG: {
            PlaceAboutBox(dialog);
            // The reader is built here so the texts are read afresh before BuildAboutText uses
            // them; it unloads the version library when the case block ends.
            QMCVersionReader reader;
            BuildAboutText(dialog);
            // A brush left from an earlier WM_INITDIALOG is deleted first, so only one is ever
            // held.
            if (g_AboutBrush != nullptr) plat::DeleteObject(g_AboutBrush);
            g_AboutBrush = plat::CreateSolidBrush(plat::GetSysColor(plat::COLOR_BTNFACE));
            return 1;
        }
        case plat::WM_COMMAND:
            // OK ends the dialog with 1 and Cancel with 0; any other command is taken without
            // closing it.
            if (plat::LOWORD(wParam) == plat::IDOK) plat::EndDialog(dialog, 1);
            else if (plat::LOWORD(wParam) == plat::IDCANCEL) plat::EndDialog(dialog, 0);
            return 1;
        case plat::WM_CTLCOLOR: {
            // The control type is in the high word of lParam. Only buttons, the dialog itself and
            // static text get the button-face background and brush; the rest answer 0.
            const plat::WORD type = plat::HIWORD(static_cast<std::uintptr_t>(lParam));
            if (type != plat::CTLCOLOR_BTN && type != plat::CTLCOLOR_DLG && type != plat::CTLCOLOR_STATIC) return 0;
            plat::SetBkColor(reinterpret_cast<plat::HDC>(wParam), plat::GetSysColor(plat::COLOR_BTNFACE));
            return reinterpret_cast<plat::LRESULT>(g_AboutBrush);
        }
        case plat::WM_DESTROY:
            // Clearing the pointer keeps the next WM_INITDIALOG from deleting a brush that is
            // already freed.
            if (g_AboutBrush != nullptr) plat::DeleteObject(g_AboutBrush);
            g_AboutBrush = nullptr;
            return 1;
        default: return 0;
    }
}
