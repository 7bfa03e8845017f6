// The missing-file prompt, the plain file chooser and the path helpers.
#include "app/QMCFileDialogs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/commdlg.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"

namespace {

constexpr int kBufferSize = 512;

struct PathParts {
    std::string drive, dir, name, ext;
};

// The runtime's splitter: drive ("X:"), directory (to the last separator,
// inclusive), file name and extension (from the name's last dot).
PathParts Split(const char* path) {
    PathParts p;
    std::string s = path != nullptr ? path : "";
    if (s.size() >= 2 && s[1] == ':') {
        p.drive = s.substr(0, 2);
        s = s.substr(2);
    }
    const std::size_t slash = s.find_last_of("\\/");
    if (slash != std::string::npos) {
        p.dir = s.substr(0, slash + 1);
        s = s.substr(slash + 1);
    }
    const std::size_t dot = s.find_last_of('.');
    if (dot != std::string::npos) {
        p.ext = s.substr(dot);
        s = s.substr(0, dot);
    }
    p.name = s;
    return p;
}

// The filter's last character separates its parts: each becomes a NUL.
std::string FilterWithNuls(const char* filter) {
    std::string f = filter != nullptr ? filter : "";
    if (f.empty()) return std::string(2, '\0');
    const char sep = f.back();
    for (char& c : f) {
        if (c == sep) c = '\0';
    }
    f.push_back('\0');
    return f;
}

// Runs the open-file dialog on the caller's name buffers (the file buffer
// holds the initial name); nonzero when a file was chosen.
plat::BOOL RunOpenDialog(char (&file)[kBufferSize], char (&fileTitle)[kBufferSize], const char* initialDirectory,
                         const char* title, const char* filter) {
    const std::string filters = FilterWithNuls(filter);
    plat::OPENFILENAMEA ofn;
    ofn.hwndOwner = plat::GetFocus();
    ofn.lpstrFilter = filters.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = sizeof fileTitle;
    ofn.lpstrInitialDir = initialDirectory;
    ofn.lpstrTitle = title;
    ofn.Flags = plat::OFN_HIDEREADONLY;
    return plat::GetOpenFileNameA(&ofn);
}

}  // namespace

void GetPathDirectory(const char* path, QMCString& out) {
    const PathParts p = Split(path);
    char buffer[kBufferSize * 2];
    std::snprintf(buffer, sizeof buffer, "%s%s", p.drive.c_str(), p.dir.c_str());
    out = buffer;
}

void GetPathFileName(const char* path, QMCString& out) {
    const PathParts p = Split(path);
    out = (p.name + p.ext).c_str();
}

void GetPathExtension(const char* path, QMCString& out) { out = Split(path).ext.c_str(); }

QMCFlag ChooseMissingFile(QMCString& name, QMCString& directory, const char* title, const char* filter) {
    char file[kBufferSize] = {};
    char fileTitle[kBufferSize] = {};
    std::snprintf(file, sizeof file, "%s", name.CStr());
    // The initial directory without its trailing separator.
    std::string initial = directory.CStr();
    if (!initial.empty()) initial.pop_back();
    const plat::BOOL result = RunOpenDialog(file, fileTitle, initial.c_str(), title, filter);
    if (result != 0 && plat::CommDlgExtendedError() == 0) {
        // The chosen name without its extension (cut at the last dot, so
        // that extensions of any length come back whole).
        std::string t = fileTitle;
        const std::size_t dot = t.find_last_of('.');
        if (dot != std::string::npos) t = t.substr(0, dot);
        name = t.c_str();
        GetPathDirectory(file, directory);
    }
    return result != 0 ? 1 : 0;
}

QMCFlag PromptForMissingFile(QMCString& path) {
    char format[256];
    if (plat::LoadStringA(plat::GetModuleHandleA(nullptr), 1067, format, sizeof format) == 0) {
        std::snprintf(format, sizeof format, "%s", "Could not find file %s");
    }
    QMCString ext;
    GetPathExtension(path.CStr(), ext);
    const std::string filter = std::string("Data Files(*") + ext.CStr() + ")|*" + ext.CStr() + "|";
    QMCString directory;
    GetPathDirectory(path.CStr(), directory);
    QMCString expected;
    GetPathFileName(path.CStr(), expected);
    // The format has one %s: the expected name fills it (any other
    // directive in a string-table text is shown as it is).
    std::string title;
    const char* at = std::strstr(format, "%s");
    if (at != nullptr) title = std::string(format, static_cast<std::size_t>(at - format)) + expected.CStr() + (at + 2);
    else title = format;
    QMCString name;
    if (ChooseMissingFile(name, directory, title.c_str(), filter.c_str()) == 0) return 0;
    QMCString chosen(name);
    chosen.Append(ext);
    if (!chosen.IsEqual(expected)) return 0;
    QMCString result(directory);
    result.Append(name);
    result.Append(ext);
    path = result;
    return 1;
}

QMCFlag ChooseFile(QMCString& path, const char* initialDirectory, const char* title, const char* filter) {
    char file[kBufferSize] = {};
    char fileTitle[kBufferSize] = {};
    std::snprintf(file, sizeof file, "%s", path.CStr());
    const plat::BOOL result = RunOpenDialog(file, fileTitle, initialDirectory, title, filter);
    if (result != 0) path = file;
    return result != 0 ? 1 : 0;
}
