// The open-file dialog: a simple chooser over the dialog layer.
#include "platform/commdlg.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/current_drive.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/msgbox.h"

namespace plat {

namespace {

// One error value shared by the chooser and the printer dialog through SetCommDlgExtendedError.
// GetOpenFileNameA resets it to 0, so a cancel reads back 0.
DWORD g_lastError = 0;

// The state of one open dialog. It lives on GetOpenFileNameA's stack and reaches the dialog
// procedure as the WM_INITDIALOG lParam.
struct Chooser {
    OPENFILENAMEA* ofn = nullptr;
    std::string dir;                                            // Windows form, no trailing backslash except at a root
    std::vector<std::pair<std::string, std::string>> filters;   // description, patterns
    // A 0-based index into filters; the caller sees it 1-based in nFilterIndex.
    int filter = 0;
    std::string pattern;  // typed in the name box, overrides the filter
};

// A separator is added only when dir lacks one. "C:\" and "a.txt" give "C:\a.txt", and "C:\Docs"
// gives "C:\Docs\a.txt".
std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '\\' || dir.back() == '/') return dir + name;
    return dir + "\\" + name;
}

bool IsDirectory(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// "C:\Docs\Old" gives "C:\Docs", and "C:\Docs" gives "C:\". The root "C:\" gives "C:\" again, so
// going up at a root stays put. "\x" gives "\", and a name with no separator comes back unchanged.
std::string Parent(const std::string& dir) {
    const std::size_t cut = dir.find_last_of("\\/");
    if (cut == std::string::npos) return dir;
    if (cut <= 2 && dir.size() > 1 && dir[1] == ':') return dir.substr(0, 2) + "\\";
    if (cut == 0) return dir.substr(0, 1);
    return dir.substr(0, cut);
}

// A drive path and a path starting with two backslashes or with '/' are kept as typed. A single
// leading backslash takes the folder's drive, so "\x" in "D:\Work" becomes "D:\x". Anything else
// is relative to the folder.
std::string Absolute(const Chooser& c, const std::string& text) {
    if (text.size() >= 2 && text[1] == ':') return text;
    if (!text.empty() && (text[0] == '\\' || text[0] == '/')) {
        if (text.size() > 1 && text[1] == '\\') return text;
        if (text[0] == '/') return text;
        return c.dir.substr(0, 2) + text;
    }
    return Join(c.dir, text);
}

void Refresh(HWND dialog, Chooser* c) {
    SetDlgItemTextA(dialog, kOpenDirText, c->dir.c_str());
    SendDlgItemMessageA(dialog, kOpenFileList, LB_RESETCONTENT, 0, 0);
    // A typed pattern wins over the selected filter, and "*.*" is the last fallback.
    std::string patterns = c->pattern;
    if (patterns.empty()) {
        patterns = (c->filter >= 0 && c->filter < static_cast<int>(c->filters.size()))
                       ? c->filters[static_cast<std::size_t>(c->filter)].second
                       : "*.*";
    }
    std::size_t start = 0;
    // Patterns are split at ';'. For example, "*.txt;*.doc" makes two LB_DIR calls that add to the
    // same list, and empty pieces such as after a trailing ';' are skipped. The condition uses <=
    // so the piece after the last ';' is read, and start = end + 1 then passes the size and ends
    // the loop.
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        const std::string one = patterns.substr(start, end - start);
        if (!one.empty()) {
            const std::string full = Join(c->dir, one);
            SendDlgItemMessageA(dialog, kOpenFileList, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(full.c_str()));
        }
        start = end + 1;
    }
    SendDlgItemMessageA(dialog, kOpenDirList, LB_RESETCONTENT, 0, 0);
    const std::string all = Join(c->dir, "*.*");
    SendDlgItemMessageA(dialog, kOpenDirList, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>(all.c_str()));
    // The drive of the folder stays selected.
    if (c->dir.size() >= 2 && c->dir[1] == ':') {
        // The entry is built as "[-c-]", the form whose third character the drive handler reads as
        // the drive letter.
        const char entry[] = {'[', '-', static_cast<char>(std::tolower(static_cast<unsigned char>(c->dir[0]))), '-', ']', 0};
        SendDlgItemMessageA(dialog, kOpenDriveCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry));
    }
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// OK: a folder is entered, a pattern filters, a file ends the dialog.
void Accept(HWND dialog, Chooser* c) {
    char text[MAX_PATH] = {};
    GetDlgItemTextA(dialog, kOpenFileNameEdit, text, sizeof text);
    // Trailing spaces are trimmed before the text is judged as a pattern, a folder or a file.
    std::string typed = text;
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    if (typed.empty()) return;
    if (HasWildcard(typed)) {
        c->pattern = typed;
        Refresh(dialog, c);
        return;
    }
    const std::string full = Absolute(*c, typed);
    if (IsDirectory(full)) {
        c->dir = full;
        SetDlgItemTextA(dialog, kOpenFileNameEdit, "");
        Refresh(dialog, c);
        return;
    }
    OPENFILENAMEA* o = c->ofn;
    // OFN_FILEMUSTEXIST is the only flag Accept checks. A missing file keeps the dialog open after
    // the message.
    if ((o->Flags & OFN_FILEMUSTEXIST) != 0 && GetFileAttributesA(full.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::string message = full + "\nFile not found.\nPlease verify the correct file name was given.";
        MessageBoxA(dialog, message.c_str(), o->lpstrTitle != nullptr ? o->lpstrTitle : "Open", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::size_t slash = full.find_last_of("\\/");
    const std::string title = slash == std::string::npos ? full : full.substr(slash + 1);
    // The buffer must hold the path and its NUL, so a 20-character path needs nMaxFile of at least
    // 21. Failing that, the needed size goes into the first two bytes, low byte first, and
    // EndDialog(0) makes GetOpenFileNameA answer FALSE with FNERR_BUFFERTOOSMALL.
    if (o->lpstrFile == nullptr || o->nMaxFile <= full.size()) {
        g_lastError = FNERR_BUFFERTOOSMALL;
        if (o->lpstrFile != nullptr && o->nMaxFile >= 2) {
            // The size needed, as the first two bytes of the buffer.
            const std::size_t need = full.size() + 1;
            o->lpstrFile[0] = static_cast<char>(need & 0xFF);
            o->lpstrFile[1] = static_cast<char>((need >> 8) & 0xFF);
        }
        EndDialog(dialog, 0);
        return;
    }
    std::memcpy(o->lpstrFile, full.c_str(), full.size() + 1);
    if (o->lpstrFileTitle != nullptr && o->nMaxFileTitle > 0) {
        // The title is cut to fit nMaxFileTitle - 1 bytes and always ends in a NUL.
        const std::size_t n = std::min<std::size_t>(o->nMaxFileTitle - 1, title.size());
        std::memcpy(o->lpstrFileTitle, title.data(), n);
        o->lpstrFileTitle[n] = 0;
    }
    // For "C:\Docs\a.txt", the slash at 7 gives nFileOffset 8, and the dot at 1 in "a.txt" gives
    // nFileExtension 8+1+1 = 10, the start of "txt". Without a dot it is full.size(), the position
    // of the NUL.
    o->nFileOffset = static_cast<WORD>(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t dot = title.find_last_of('.');
    o->nFileExtension = static_cast<WORD>(dot == std::string::npos ? full.size() : o->nFileOffset + dot + 1);
    o->nFilterIndex = static_cast<DWORD>(c->filter + 1);
    EndDialog(dialog, 1);
}

LRESULT OpenFileProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Set on WM_INITDIALOG and cleared on WM_DESTROY, so one chooser runs at a time and WM_COMMAND
    // outside that span is ignored.
    static Chooser* current = nullptr;
    switch (message) {
        case WM_INITDIALOG: {
            current = reinterpret_cast<Chooser*>(lParam);
            Chooser* c = current;
            if (c->ofn->lpstrTitle != nullptr) SetWindowTextA(dialog, c->ofn->lpstrTitle);
            for (const auto& f : c->filters) {
                SendDlgItemMessageA(dialog, kOpenTypeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
            }
            SendDlgItemMessageA(dialog, kOpenTypeCombo, CB_SETCURSEL, static_cast<WPARAM>(c->filter), 0);
            // The drive combo is filled once here. Refresh only reselects the entry in it.
            SendDlgItemMessageA(dialog, kOpenDriveCombo, CB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*"));
            if (c->ofn->lpstrFile != nullptr) SetDlgItemTextA(dialog, kOpenFileNameEdit, c->ofn->lpstrFile);
            Refresh(dialog, c);
            return TRUE;
        }
        case WM_COMMAND: {
            Chooser* c = current;
            if (c == nullptr) return FALSE;
            const WORD id = LOWORD(wParam);
            const WORD code = HIWORD(wParam);
            char text[MAX_PATH] = {};
            switch (id) {
                case IDOK: Accept(dialog, c); return TRUE;
                case IDCANCEL: EndDialog(dialog, 0); return TRUE;
                // A click copies the name into the edit, and a double-click also accepts it as if
                // OK were pressed.
                case kOpenFileList: {
                    const LRESULT i = SendDlgItemMessageA(dialog, kOpenFileList, LB_GETCURSEL, 0, 0);
                    if (i < 0) return TRUE;
                    SendDlgItemMessageA(dialog, kOpenFileList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    SetDlgItemTextA(dialog, kOpenFileNameEdit, text);
                    if (code == LBN_DBLCLK) Accept(dialog, c);
                    return TRUE;
                }
                case kOpenDirList: {
                    if (code != LBN_DBLCLK) return TRUE;
                    const LRESULT i = SendDlgItemMessageA(dialog, kOpenDirList, LB_GETCURSEL, 0, 0);
                    if (i < 0) return TRUE;
                    SendDlgItemMessageA(dialog, kOpenDirList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    std::string name = text;
                    // Folders arrive bracketed: "[docs]" becomes "docs", "[..]" goes to Parent,
                    // and "[.]" changes nothing.
                    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
                    if (name == ".") return TRUE;
                    c->dir = name == ".." ? Parent(c->dir) : Join(c->dir, name);
                    Refresh(dialog, c);
                    return TRUE;
                }
                case kOpenDriveCombo: {
                    if (code != CBN_SELENDOK) return TRUE;
                    const LRESULT i = SendDlgItemMessageA(dialog, kOpenDriveCombo, CB_GETCURSEL, 0, 0);
                    if (i < 0) return TRUE;
                    SendDlgItemMessageA(dialog, kOpenDriveCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    if (std::strlen(text) < 3) return TRUE;
                    // For "[-d-]", the letter at index 2 gives 'D' - 'A' + 1 = 4, the 1-based
                    // drive number that _getdcwd takes. If it fails, dir is unchanged and Refresh
                    // reselects the old drive.
                    const int drive = std::toupper(static_cast<unsigned char>(text[2])) - 'A' + 1;
                    char dir[MAX_PATH];
                    if (_getdcwd(drive, dir, sizeof dir) != nullptr) {
                        c->dir = dir;
                        Refresh(dialog, c);
                    } else {
                        Refresh(dialog, c);  // the old drive stays selected
                    }
                    return TRUE;
                }
                case kOpenTypeCombo:
                    if (code == CBN_SELENDOK) {
                        // A new file type clears any typed pattern so that the filter applies
                        // again.
                        c->filter = static_cast<int>(SendDlgItemMessageA(dialog, kOpenTypeCombo, CB_GETCURSEL, 0, 0));
                        c->pattern.clear();
                        Refresh(dialog, c);
                    }
                    return TRUE;
                default: return FALSE;
            }
        }
        case WM_DESTROY: current = nullptr; return FALSE;
        default: return FALSE;
    }
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) {
    g_lastError = 0;
    // A null struct or a wrong lStructSize fails before any dialog is shown.
    if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        g_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    Chooser c;
    c.ofn = ofn;
    if (ofn->lpstrFilter != nullptr) {
        const char* p = ofn->lpstrFilter;
        // "Text\0*.txt\0\0" gives one pair, and a description with nothing after it gets "*.*".
        // The check after each push stops the list at 65 entries.
        while (*p != 0) {
            std::string desc = p;
            p += desc.size() + 1;
            std::string pat = p;
            if (*p != 0) p += pat.size() + 1;
            c.filters.emplace_back(desc, pat.empty() ? "*.*" : pat);
            if (c.filters.size() > 64) break;
        }
    }
    if (c.filters.empty()) c.filters.emplace_back("All Files (*.*)", "*.*");
    // A 1-based nFilterIndex within range selects that filter; 0 or anything out of range selects
    // the first.
    c.filter = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= c.filters.size() ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    if (ofn->lpstrInitialDir != nullptr && ofn->lpstrInitialDir[0] != 0 && IsDirectory(ofn->lpstrInitialDir)) {
        c.dir = ofn->lpstrInitialDir;
    } else {
        char cwd[MAX_PATH];
        c.dir = GetCurrentDirectoryA(sizeof cwd, cwd) > 0 ? cwd : "C:\\";
    }
    while (c.dir.size() > 3 && (c.dir.back() == '\\' || c.dir.back() == '/')) c.dir.pop_back();
    const INT_PTR r = DialogBoxParamA(nullptr, "PWOPENFILE", ofn->hwndOwner, OpenFileProc, reinterpret_cast<LPARAM>(&c));
    // Accept ends the dialog with 1 on success, and cancel or a too-small buffer end it with 0.
    // Only -1 marks a failure of the dialog itself.
    if (r == -1) {
        g_lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    return r == 1 ? TRUE : FALSE;
}

DWORD CommDlgExtendedError() { return g_lastError; }

namespace detail {
void SetCommDlgExtendedError(DWORD error) { g_lastError = error; }
}  // namespace detail

}  // namespace plat
