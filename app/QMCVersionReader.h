// Version information and the about box.
//
// The version reader loads the version library by name, reads the product
// name, file version, legal notice and translation of the program's own
// version block, and stores them with the language data (SetVersionTexts,
// core/QMCLanguage.h); its destructor unloads the library.
#pragma once

#include <cstdint>

#include "core/QMCString.h"
#include "platform/win_types.h"

class QMCVersionReader {
public:
    QMCVersionReader();
    ~QMCVersionReader();
    QMCVersionReader(const QMCVersionReader&) = delete;
    QMCVersionReader& operator=(const QMCVersionReader&) = delete;

    // Whether the version library was loaded.
    bool HasLibrary() const { return m_Library != nullptr; }

private:
    plat::HMODULE m_Library = nullptr;
};

// The stored results are those of core/QMCLanguage.h (GetProductName,
// GetFileVersion, GetLegalNotice, GetVersionLanguage); the reader also
// keeps the translation's code page.
std::uint16_t GetVersionCodePage();
// The first and third characters of the file version ("1.2..." gives '1'
// and '2'); NULs when the version is shorter.
struct QMCVersionDigits {
    char first = 0;
    char second = 0;
};
QMCVersionDigits GetVersionDigits();
// Forgets what was read (tests).
void ResetVersionInfo();

// The about box: dialog template 3011 (OK 1, text 6001, icon 1900).
constexpr std::uint16_t kAboutDialogId = 3011;
constexpr int kAboutTextId = 6001;
plat::LRESULT AboutDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
// The dialog's title (the product name) and the text of control 6001.
void BuildAboutText(plat::HWND dialog);
// The text BuildAboutText sets, from the stored strings.
QMCString MakeAboutText();
// Moves a window, keeping its size, so that its centre is the centre of the
// first open page window's window; without repainting.
void CentreOnFirstPage(plat::HWND window);
