// The data-path chooser dialog (dialogs 1010 and 1107).
#include "app/QMCDataPathDialog.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/QMCProfileSettings.h"
#include "platform/current_drive.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/gdi_text.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/wm.h"

namespace {

// The mode arrives as the dialog's init parameter. Mode 7 fills the directory list and stores the
// full path on OK; any other mode stores only the drive, as "c:".
constexpr int kModeDirectory = 7;
// The three ids are the high word of each directory-list item's data and index g_DirBitmaps by id
// minus 1010: a subdirectory of the current path is 0, an ancestor on the path is 1, and the
// current directory is 2.
constexpr plat::WORD kBitmapSubdirectory = 1010;
constexpr plat::WORD kBitmapOnPath = 1011;
constexpr plat::WORD kBitmapCurrent = 1012;

int g_Mode = 0;
// Drive number, 1 for A to 26 for Z, in the numbering _chdrive uses. OK ends the dialog with this
// value.
int g_CurrentDrive = -1;
// The drive that was current when the dialog opened. Both OK and Cancel switch back to it, so
// drives browsed in the dialog do not stay current.
int g_SavedDrive = 0;
// Written only through SetCurrentPath, so it is always NUL-terminated.
char g_CurrentPath[plat::MAX_PATH] = {};
// Indexed by drive type minus 2 and loaded from resources 1002 to 1006.
plat::HBITMAP g_DriveBitmaps[5] = {};  // drive types 2..6
plat::HBITMAP g_DirBitmaps[3] = {};    // 1010, 1011, 1012

// Drive and file work runs with the critical-error boxes off.
class QuietErrors {
public:
    // SetErrorMode returns the previous mode and the destructor puts it back, so the change lasts
    // exactly as long as the object's scope.
    QuietErrors() : m_Old(plat::SetErrorMode(plat::SEM_FAILCRITICALERRORS)) {}
    ~QuietErrors() { plat::SetErrorMode(m_Old); }

private:
    plat::UINT m_Old;
};

std::string Lower(std::string s) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Types outside 2..6, such as DRIVE_UNKNOWN or DRIVE_NO_ROOT_DIR, get no picture, and
// DrawChooserItem then draws text only.
plat::HBITMAP DriveBitmap(plat::UINT type) { return type >= 2 && type <= 6 ? g_DriveBitmaps[type - 2] : nullptr; }

plat::HBITMAP DirBitmap(plat::WORD id) {
    // 1010 maps to slot 0, 1011 to 1 and 1012 to 2; any other id gives null.
    return id >= kBitmapSubdirectory && id <= kBitmapCurrent ? g_DirBitmaps[id - kBitmapSubdirectory] : nullptr;
}

// The same helper serves list boxes and combo boxes through the message pair passed in. It asks
// for the length first and then reads into a zero-filled buffer one byte longer.
std::string ListText(plat::HWND list, plat::UINT message, plat::WPARAM index, plat::UINT lengthMessage) {
    const plat::LRESULT n = plat::SendMessageA(list, lengthMessage, index, 0);
    // An error result (negative) or a length over 4096 gives an empty string instead of a large
    // allocation.
    if (n < 0 || n > 4096) return std::string();
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1, 0);
    plat::SendMessageA(list, message, index, reinterpret_cast<plat::LPARAM>(buffer.data()));
    return std::string(buffer.data());
}

// The path's components from the root: "c:\", then each directory.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::string rest = path;
    std::size_t start = 0;
    std::size_t slash = rest.find('\\');
    // The first component is everything before the first backslash, with a backslash added.
    // "c:\games\data" gives "c:\", "games", "data"; a path without a backslash, such as "c:",
    // gives only "c:\", and an empty path gives "\".
    parts.push_back((slash == std::string::npos ? rest : rest.substr(0, slash)) + "\\");
    if (slash == std::string::npos) return parts;
    start = slash + 1;
    while (start < rest.size()) {
        slash = rest.find('\\', start);
        const std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty pieces from doubled or trailing backslashes are skipped, so "c:\a\\b\" gives
        // "c:\", "a", "b".
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// With "%s", snprintf cuts paths longer than MAX_PATH minus 1 and always terminates the copy.
void SetCurrentPath(const char* path) { std::snprintf(g_CurrentPath, sizeof g_CurrentPath, "%s", path); }

// The process's current directory as the current path.
bool ReadCurrentDirectory() {
    char buffer[plat::MAX_PATH];
    const plat::DWORD n = plat::GetCurrentDirectoryA(sizeof buffer, buffer);
    // Zero means failure. A result at or above the buffer size is the size that was needed,
    // meaning the path did not fit, so the stored path is left unchanged.
    if (n == 0 || n >= sizeof buffer) return false;
    SetCurrentPath(buffer);
    return true;
}

// Runs on any command notification from the directory list in directory mode. It reads the item
// data packed by FillDirectoryList (depth in the low word, bitmap id in the high word), changes
// the process directory, then refills the list.
void OnDirectoryChosen(plat::HWND dialog) {
    const plat::HWND list = plat::GetDlgItem(dialog, kChooserDirectoryList);
    const plat::LRESULT sel = plat::SendMessageA(list, plat::LB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    const auto data = static_cast<std::uintptr_t>(plat::SendMessageA(list, plat::LB_GETITEMDATA, static_cast<plat::WPARAM>(sel), 0));
    const plat::WORD bitmap = plat::HIWORD(data);
    // Choosing the current directory changes nothing and causes no refill.
    if (bitmap == kBitmapCurrent) return;
    // A subdirectory item holds only its bare name, so SetCurrentDirectoryA resolves it against
    // the process directory, which is g_CurrentPath.
    std::string path = ListText(list, plat::LB_GETTEXT, static_cast<plat::WPARAM>(sel), plat::LB_GETTEXTLEN);
    // Item 0 is the root, whose text such as "c:\" is already a full path. Other ancestors are
    // rebuilt from the full path that FillDirectoryList stored as the list's window text.
    if (bitmap == kBitmapOnPath && sel != 0) {
        // An ancestor: the list's path cut just after that component.
        char full[plat::MAX_PATH] = {};
        plat::GetWindowTextA(list, full, sizeof full);
        const auto parts = Components(full);
        const std::size_t level = plat::LOWORD(data);
        path.clear();
        // parts[0] already ends in a backslash, so one is added only between later components. For
        // list text "c:\games\data\maps" at level 2: "c:\" + "games" + "\" + "data" gives
        // "c:\games\data".
        for (std::size_t i = 0; i <= level && i < parts.size(); ++i) {
            path += parts[i];
            if (i > 0 && i < level) path += "\\";
        }
    }
    // With critical errors off, a drive without a disc makes the call fail instead of raising a
    // system message box.
    QuietErrors quiet;
    if (!plat::SetCurrentDirectoryA(path.c_str())) return;
    // Reading the directory back stores the full path the system settled on, not the relative name
    // that was passed in.
    if (!ReadCurrentDirectory()) return;
    FillDirectoryList(list, plat::GetDlgItem(dialog, kChooserScratchList), g_CurrentPath);
}

void OnDriveChosen(plat::HWND dialog) {
    const plat::HWND combo = plat::GetDlgItem(dialog, kChooserDriveCombo);
    const plat::LRESULT sel = plat::SendMessageA(combo, plat::CB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    const std::string text = ListText(combo, plat::CB_GETLBTEXT, static_cast<plat::WPARAM>(sel), plat::CB_GETLBTEXTLEN);
    if (text.empty()) return;
    // Combo items begin with the lower-case drive letter, as in "c:  label". 'c' (0x63) minus 0x60
    // gives 3, in the 1-for-A numbering.
    const int drive = std::tolower(static_cast<unsigned char>(text[0])) - 0x60;
    QuietErrors quiet;
    char dir[plat::MAX_PATH];
    // The drive number and path change only when switching drive and reading that drive's current
    // directory both succeed.
    if (drive >= 1 && drive <= 26 && plat::_chdrive(drive) == 0 && plat::_getdcwd(drive, dir, sizeof dir) != nullptr) {
        g_CurrentDrive = drive;
        SetCurrentPath(dir);
        const plat::HWND list = plat::GetDlgItem(dialog, kChooserDirectoryList);
        if (list != nullptr) {
            FillDirectoryList(list, plat::GetDlgItem(dialog, kChooserScratchList), g_CurrentPath);
            // Scrolls back to the top, undoing any scroll that FillDirectoryList applied.
            plat::SendMessageA(list, plat::LB_SETTOPINDEX, 0, 0);
        }
        return;
    }
    // No disc (or no drive): back to the drive that was current.
    if (g_CurrentDrive >= 1 && g_CurrentDrive <= 26) {
        plat::_chdrive(g_CurrentDrive);
        char key[4];
        std::snprintf(key, sizeof key, "%c:", 'a' + g_CurrentDrive - 1);
        plat::SendMessageA(combo, plat::CB_SELECTSTRING, static_cast<plat::WPARAM>(-1), reinterpret_cast<plat::LPARAM>(key));
    }
}

}  // namespace

std::uint32_t DriveTypeOfIndex(int index) {
    // Callers in this file pass only 0 to 25, where 0 is A.
    if (index < 0 || index >= 26) return 0xFFFF;
    const char root[] = {static_cast<char>('A' + index), ':', '\\', 0};
    return plat::GetDriveTypeA(root);
}

int GetChooserCurrentDrive() { return g_CurrentDrive; }
const char* GetChooserCurrentPath() { return g_CurrentPath; }

void LoadChooserBitmaps() {
    // Freeing first means a repeated call replaces the handles without leaking them. A load that
    // fails leaves null, and that item is then drawn without a picture.
    FreeChooserBitmaps();
    const plat::HINSTANCE instance = plat::GetModuleHandleA(nullptr);
    for (int i = 0; i < 5; ++i) g_DriveBitmaps[i] = plat::LoadBitmapA(instance, plat::MAKEINTRESOURCEA(static_cast<plat::WORD>(1002 + i)));
    for (int i = 0; i < 3; ++i) g_DirBitmaps[i] = plat::LoadBitmapA(instance, plat::MAKEINTRESOURCEA(static_cast<plat::WORD>(1010 + i)));
}

void FreeChooserBitmaps() {
    for (auto& b : g_DriveBitmaps) {
        // Each handle is nulled after deletion, so later calls from OK, Cancel or
        // LoadChooserBitmaps never delete it twice.
        if (b != nullptr) plat::DeleteObject(b);
        b = nullptr;
    }
    for (auto& b : g_DirBitmaps) {
        if (b != nullptr) plat::DeleteObject(b);
        b = nullptr;
    }
}

void FillDriveCombo(plat::HWND combo, plat::HWND scratch) {
    QuietErrors quiet;
    plat::SendMessageA(combo, plat::CB_RESETCONTENT, 0, 0);
    plat::SendMessageA(scratch, plat::LB_RESETCONTENT, 0, 0);
    // Drive enumeration uses the hidden scratch list. DDL_DRIVES with DDL_EXCLUSIVE lists only
    // drives, as entries of the form "[-c-]", which puts the letter at index 2.
    plat::SendMessageA(scratch, plat::LB_DIR, plat::DDL_DRIVES | plat::DDL_EXCLUSIVE, reinterpret_cast<plat::LPARAM>("*"));
    const plat::LRESULT count = plat::SendMessageA(scratch, plat::LB_GETCOUNT, 0, 0);
    for (plat::LRESULT i = 0; i < count; ++i) {
        // Lower-casing lets the letter be compared against 'a'.
        const std::string entry = Lower(ListText(scratch, plat::LB_GETTEXT, static_cast<plat::WPARAM>(i), plat::LB_GETTEXTLEN));
        if (entry.size() < 3) continue;
        const int index = entry[2] - 'a';
        if (index < 0 || index >= 26) continue;
        const std::uint32_t type = DriveTypeOfIndex(index);
        if (type == plat::DRIVE_UNKNOWN || type == plat::DRIVE_NO_ROOT_DIR) continue;
        const char letter = static_cast<char>('a' + index);
        // Each item is the letter, a colon and two spaces, followed by the volume label for fixed
        // and RAM drives, the remote name for network drives, or nothing otherwise.
        std::string item = std::string(1, letter) + ":  ";
        if (type == plat::DRIVE_FIXED || type == plat::DRIVE_RAMDISK) {
            char root[8];
            std::snprintf(root, sizeof root, "%c:\\*.*", letter);
            char label[plat::MAX_PATH] = {};
            if (plat::GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)) {
                // The label is lower-cased and its first 8 characters kept. If the 9th character
                // is a dot, the text after the dot is added without the dot: "programs.abc"
                // becomes "programsabc". A longer label without a dot at that position is cut to 8
                // characters.
                const std::string l = Lower(label);
                item += l.substr(0, 8);
                if (l.size() > 8 && l[8] == '.') item += l.substr(9);
            }
        } else if (type == plat::DRIVE_REMOTE) {
            char local[4];
            // The local name is passed in upper case ("C:"); the remote name that comes back is
            // lower-cased.
            std::snprintf(local, sizeof local, "%c:", std::toupper(static_cast<unsigned char>(letter)));
            char remote[plat::MAX_PATH] = {};
            plat::DWORD length = sizeof remote;
            if (plat::WNetGetConnectionA(local, remote, &length) == plat::NO_ERROR) item += Lower(remote);
        }
        const plat::LRESULT at = plat::SendMessageA(combo, plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(item.c_str()));
        if (at < 0) continue;
        // Item data holds the drive index (0 for A) in the low word and the drive type in the high
        // word. DrawChooserItem reads the high word to pick the drive picture.
        plat::SendMessageA(combo, plat::CB_SETITEMDATA, static_cast<plat::WPARAM>(at),
                           plat::MAKELPARAM(static_cast<plat::WORD>(index), static_cast<plat::WORD>(type)));
        // index + 1 converts to the 1-based numbering of g_CurrentDrive.
        if (index + 1 == g_CurrentDrive) plat::SendMessageA(combo, plat::CB_SETCURSEL, static_cast<plat::WPARAM>(at), 0);
    }
}

void FillDirectoryList(plat::HWND list, plat::HWND scratch, const char* path) {
    if (list == nullptr || path == nullptr) return;
    QuietErrors quiet;
    std::string p = path;
    // Dropping a trailing backslash turns "c:\" into "c:", so the pattern becomes "c:\*.*" and not
    // "c:\\*.*". Components still gives "c:\" for the root.
    if (!p.empty() && p.back() == '\\') p.pop_back();
    // Redrawing is off while the list is rebuilt and is turned back on once all items are added.
    plat::SendMessageA(list, 0x000B /* WM_SETREDRAW */, plat::FALSE, 0);
    plat::SendMessageA(list, plat::LB_RESETCONTENT, 0, 0);
    plat::SendMessageA(scratch, plat::LB_RESETCONTENT, 0, 0);
    p = Lower(p);
    // The lower-cased full path is kept as the list's window text; OnDirectoryChosen reads it back
    // to rebuild ancestor paths.
    plat::SetWindowTextA(list, p.c_str());
    const std::string pattern = p + "\\*.*";
    const auto parts = Components(p);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last component gets the current-directory picture. Each component's depth i goes in
        // the low word, which sets its indent when drawn.
        const plat::WORD bitmap = i + 1 == parts.size() ? kBitmapCurrent : kBitmapOnPath;
        const plat::LRESULT at = plat::SendMessageA(list, plat::LB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(parts[i].c_str()));
        if (at >= 0) {
            plat::SendMessageA(list, plat::LB_SETITEMDATA, static_cast<plat::WPARAM>(at),
                               plat::MAKELPARAM(static_cast<plat::WORD>(i), bitmap));
        }
    }
    // DDL_DIRECTORY with DDL_EXCLUSIVE lists only directories, each written as "[name]".
    plat::SendMessageA(scratch, plat::LB_DIR, plat::DDL_EXCLUSIVE | plat::DDL_DIRECTORY, reinterpret_cast<plat::LPARAM>(pattern.c_str()));
    const plat::LRESULT count = plat::SendMessageA(scratch, plat::LB_GETCOUNT, 0, 0);
    for (plat::LRESULT i = 0; i < count; ++i) {
        const std::string entry = ListText(scratch, plat::LB_GETTEXT, static_cast<plat::WPARAM>(i), plat::LB_GETTEXTLEN);
        if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']') continue;
        const std::string name = entry.substr(1, entry.size() - 2);
        // "." and ".." are left out because the ancestors are already listed above.
        if (name == "." || name == "..") continue;
        const plat::LRESULT at = plat::SendMessageA(list, plat::LB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(name.c_str()));
        if (at >= 0) {
            plat::SendMessageA(list, plat::LB_SETITEMDATA, static_cast<plat::WPARAM>(at),
                               plat::MAKELPARAM(static_cast<plat::WORD>(parts.size()), kBitmapSubdirectory));
        }
    }
    plat::SendMessageA(list, 0x000B /* WM_SETREDRAW */, plat::TRUE, 0);
    const int components = static_cast<int>(parts.size());
    plat::RECT client;
    plat::GetClientRect(list, &client);
    const plat::LRESULT itemHeight = plat::SendMessageA(list, plat::LB_GETITEMHEIGHT, 0, 0);
    const plat::LRESULT items = plat::SendMessageA(list, plat::LB_GETCOUNT, 0, 0);
    // Scrolls only when the items overflow the list's height, and then puts the current
    // directory's parent at the top. With 4 components, top index 2 shows the parent, the current
    // directory and its subdirectories.
    if (itemHeight > 0 && items * itemHeight > client.bottom) {
        plat::SendMessageA(list, plat::LB_SETTOPINDEX, static_cast<plat::WPARAM>(components - 2 > 0 ? components - 2 : 0), 0);
    }
    // The current directory is item components minus 1, given that the components were added
    // first. Components always returns at least one part, so this index is never negative.
    plat::SendMessageA(list, plat::LB_SETCURSEL, static_cast<plat::WPARAM>(components - 1), 0);
}

void DrawTransparentBitmap(plat::HDC dc, int x, int y, plat::HBITMAP bitmap, plat::COLORREF key) {
    if (dc == nullptr || bitmap == nullptr) return;
    plat::BITMAP bm;
    // Pictures that cannot be read, or that are larger than 256 by 256, are not drawn at all.
    if (plat::GetObjectA(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > 256 ||
        bm.bmHeight > 256) {
        return;
    }
    const int w = bm.bmWidth;
    const int h = bm.bmHeight;
    // The picture's colours (its own colour table resolved), top row first:
    // the destination stays where the picture has the key colour, the
    // picture's colour goes everywhere else.
    plat::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(plat::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height asks for top-down rows, so row 0 of the buffer is the picture's top row.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = plat::BI_RGB;
    // DIB rows are padded to a multiple of 4 bytes: a width of 13 gives 39 bytes, rounded up to
    // 40.
    const int stride = ((w * 3) + 3) & ~3;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
    plat::HDC screen = plat::GetDC(nullptr);
    // The screen DC is used only for the colour conversion and is released straight away.
    const int rows = plat::GetDIBits(screen, bitmap, 0, static_cast<plat::UINT>(h), rgb.data(), &info, plat::DIB_RGB_COLORS);
    plat::ReleaseDC(nullptr, screen);
    if (rows <= 0) return;
    for (int row = 0; row < h; ++row) {
        const unsigned char* p = rgb.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride);
        for (int col = 0; col < w; ++col, p += 3) {
            // A 24-bit DIB stores blue, green, red; RGB puts them back in order so the colour can
            // be compared with the key.
            const plat::COLORREF colour = plat::RGB(p[2], p[1], p[0]);
            // Pixels are drawn one at a time with SetPixel, so only non-key pixels overwrite the
            // destination.
            if (colour != key) plat::SetPixel(dc, x + col, y + row, colour);
        }
    }
}

void DrawChooserItem(const plat::DRAWITEMSTRUCT* item, bool isCombo) {
    // An itemID of -1 (an empty control) is skipped.
    if (item == nullptr || static_cast<int>(item->itemID) < 0) return;
    std::string text;
    std::uintptr_t data = 0;
    if (isCombo) {
        text = ListText(item->hwndItem, plat::CB_GETLBTEXT, item->itemID, plat::CB_GETLBTEXTLEN);
        data = static_cast<std::uintptr_t>(plat::SendMessageA(item->hwndItem, plat::CB_GETITEMDATA, item->itemID, 0));
    } else {
        text = ListText(item->hwndItem, plat::LB_GETTEXT, item->itemID, plat::LB_GETTEXTLEN);
        data = item->itemData;
    }
    const plat::HDC dc = item->hDC;
    if ((item->itemAction & (plat::ODA_DRAWENTIRE | plat::ODA_SELECT)) != 0) {
        const bool selected = (item->itemState & plat::ODS_SELECTED) != 0;
        const plat::COLORREF oldText =
            plat::SetTextColor(dc, plat::GetSysColor(selected ? plat::COLOR_HIGHLIGHTTEXT : plat::COLOR_WINDOWTEXT));
        const plat::COLORREF oldBack = plat::SetBkColor(dc, plat::GetSysColor(selected ? plat::COLOR_HIGHLIGHT : plat::COLOR_WINDOW));
        // The high word of the item data picks the picture: a drive type for the combo, a bitmap
        // id for the directory list.
        const plat::HBITMAP bitmap = isCombo ? DriveBitmap(plat::HIWORD(data)) : DirBitmap(plat::HIWORD(data));
        // Directory items are indented 4 pixels per level plus one: the root is at 4, and its
        // subdirectories at 8 when it is current.
        const int indent = isCombo ? 0 : 4 * (plat::LOWORD(data) + 1);
        int bitmapWidth = 0;
        int bitmapHeight = 0;
        plat::BITMAP bm;
        if (bitmap != nullptr && plat::GetObjectA(bitmap, sizeof bm, &bm) != 0) {
            bitmapWidth = bm.bmWidth;
            bitmapHeight = bm.bmHeight;
        }
        const plat::RECT& r = item->rcItem;
        plat::TEXTMETRICA tm;
        // Falls back to a text height of 13 when the metrics cannot be read.
        const int textHeight = plat::GetTextMetricsA(dc, &tm) && tm.tmHeight > 0 ? tm.tmHeight : 13;
        // ETO_OPAQUE fills the whole item rectangle with the background colour, clearing any old
        // highlight. The text starts 4 pixels after the picture and is centred vertically.
        plat::ExtTextOutA(dc, r.left + indent + bitmapWidth + 4, r.top + (r.bottom - r.top - textHeight) / 2,
                          plat::ETO_OPAQUE | plat::ETO_CLIPPED, &r, text.c_str(), static_cast<plat::UINT>(text.size()), nullptr);
        if (bitmap != nullptr) {
            // The picture is drawn after the fill so the fill does not cover it. Pure blue pixels
            // are the key colour and let the background show through.
            DrawTransparentBitmap(dc, r.left + indent, r.top + (r.bottom - r.top - bitmapHeight) / 2, bitmap, plat::RGB(0, 0, 255));
        }
        plat::SetTextColor(dc, oldText);
        plat::SetBkColor(dc, oldBack);
    }
    if ((item->itemAction & plat::ODA_FOCUS) != 0 || (item->itemState & plat::ODS_FOCUS) != 0) {
        plat::DrawFocusRect(dc, &item->rcItem);
    }
}

plat::LRESULT DataPathDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_INITDIALOG: {
            g_Mode = static_cast<int>(lParam);
            g_CurrentDrive = -1;
            char title[256];
            // String resource 1200 replaces the dialog title when it exists.
            if (plat::LoadStringA(plat::GetModuleHandleA(nullptr), 1200, title, sizeof title) > 0) plat::SetWindowTextA(dialog, title);
            LoadChooserBitmaps();
            // The dialog is shown and painted before the drives are enumerated.
            plat::ShowWindow(dialog, plat::SW_SHOW);
            plat::UpdateWindow(dialog);
            QuietErrors quiet;
            // Both the current drive and the saved drive start from the process's current drive.
            g_CurrentDrive = g_SavedDrive = plat::_getdrive();
            FillDriveCombo(plat::GetDlgItem(dialog, kChooserDriveCombo), plat::GetDlgItem(dialog, kChooserScratchList));
            if (g_Mode == kModeDirectory) {
                // If the directory cannot be read, the path is emptied, and the list then shows
                // only "\".
                if (!ReadCurrentDirectory()) g_CurrentPath[0] = 0;
                FillDirectoryList(plat::GetDlgItem(dialog, kChooserDirectoryList), plat::GetDlgItem(dialog, kChooserScratchList),
                                  g_CurrentPath);
            }
            return 1;
        }
        case plat::WM_COMMAND: {
            const plat::WORD id = plat::LOWORD(wParam);
            const plat::WORD code = plat::HIWORD(wParam);
            if (id == kChooserDriveCombo) {
                // Only a confirmed selection (CBN_SELENDOK) switches drives.
                if (code == plat::CBN_SELENDOK) OnDriveChosen(dialog);
                return 0;
            }
            if (id == kChooserDirectoryList) {
                if (g_Mode == kModeDirectory) OnDirectoryChosen(dialog);
                return 0;
            }
            if (id == plat::IDOK) {
                FreeChooserBitmaps();
                const bool haveDrive = g_CurrentDrive >= 1 && g_CurrentDrive <= 26;
                if (g_Mode == kModeDirectory) {
                    // Directory mode stores the path even when it is empty. Drive mode stores
                    // "c:"-style text only when a valid drive is known.
                    WriteDataPath(g_CurrentPath);
                } else if (haveDrive) {
                    char drive[4];
                    std::snprintf(drive, sizeof drive, "%c:", 'a' + g_CurrentDrive - 1);
                    WriteDataPath(drive);
                }
                {
                    QuietErrors quiet;
                    // The opening drive is restored after the path is stored, on both OK and
                    // Cancel.
                    if (g_SavedDrive >= 1) plat::_chdrive(g_SavedDrive);
                }
                plat::EndDialog(dialog, g_CurrentDrive);
                return 1;
            }
            if (id == plat::IDCANCEL) {
                FreeChooserBitmaps();
                {
                    QuietErrors quiet;
                    if (g_SavedDrive >= 1) plat::_chdrive(g_SavedDrive);
                }
                plat::EndDialog(dialog, -1);
                return 1;
            }
            return 0;
        }
        case plat::WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam);
            if (item == nullptr) return 0;
            // The combo is recognised by its control id; every other owner-drawn control is drawn
            // as the directory list.
            DrawChooserItem(item, item->CtlID == static_cast<plat::UINT>(kChooserDriveCombo));
            return 1;
        }
        default: return 0;
    }
}
