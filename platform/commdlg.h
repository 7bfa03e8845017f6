// The open-file dialog: a simple file chooser built on the dialog layer
// (template "PWOPENFILE"): a file-name edit, a file list, a directory list,
// a drive combo box and a file-type combo box from the filter.
//
// Headless runs answer it like any dialog (platform/dialogs.h): set the
// file-name edit (control 1152) to a name or a full path and press OK (1).
#pragma once

#include "platform/windows.h"

namespace plat {

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// Error codes of CommDlgExtendedError.
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;

// Controls of the chooser's template.
constexpr int kOpenFileNameEdit = 1152;
constexpr int kOpenFileList = 1120;
constexpr int kOpenDirList = 1121;
constexpr int kOpenTypeCombo = 1136;
constexpr int kOpenDriveCombo = 1137;
constexpr int kOpenDirText = 1088;

struct OPENFILENAMEA {
    DWORD lStructSize = sizeof(OPENFILENAMEA);
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    LPCSTR lpstrFilter = nullptr;        // pairs of NUL-terminated texts, ended by an empty one
    LPSTR lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;              // 1-based
    LPSTR lpstrFile = nullptr;           // in: initial name; out: the full path
    DWORD nMaxFile = 0;
    LPSTR lpstrFileTitle = nullptr;      // out: name and extension
    DWORD nMaxFileTitle = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    LPCSTR lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    void* lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
};

// Answers non-zero when the user confirmed a file; 0 on cancel or error
// (CommDlgExtendedError tells which: 0 for cancel).
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
// The error of the last common dialog (the file chooser, the printer dialog).
DWORD CommDlgExtendedError();

namespace detail {
// The other common dialogs (platform/printer.h) report through the same call.
void SetCommDlgExtendedError(DWORD error);
}  // namespace detail

}  // namespace plat
