/*
 * Each call reads the whole profile file into an IniText (one string per line, plus its byte-order
 * marker and line-end style), works on that line list, and for writes puts the edited list back
 * through ReplaceFileAtomically; nothing is cached between calls. FindSection gives the line range
 * of the first section of a name, and FindKey and KeyLine find key lines inside it, all matching
 * names through SameConfigName. The public functions differ only in how they get the path:
 * ProfileFilePath for private files, GetWinIniPath for WIN.INI.
 */
#include "platform/profile.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/config_dir.h"
#include "platform/debug.h"
#include "platform/paths.h"

namespace plat {

namespace {

// Profile files larger than this are not read (and so never rewritten).
constexpr std::size_t kMaxProfileBytes = 16u << 20;
// The three-byte marker Parse takes off the front of a file and Serialize puts back; compare(0, 3,
// kBom) matches only all three bytes.
const char kBom[] = "\xEF\xBB\xBF";

// Set by SetWinIniPath. Empty means WIN.INI is looked up in the configuration folder; a non-empty
// value also stops WriteProfileStringA from creating that folder.
std::string& WinIniOverride() {
    static std::string value;
    return value;
}

// Only space and tab count as blanks, so Trim keeps any other whitespace inside names and values.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The file as lines, with what is needed to write it back the way it was.
struct IniText {
    bool bom = false;
    // Chosen from the first line break alone: a file mixing CRLF and LF breaks is written back
    // with this one break throughout.
    std::string eol = "\n";
    std::vector<std::string> lines;

    // Appends to lines, so it needs a fresh IniText. A break at the very end adds no empty line,
    // text without a final break still gives its last line, and empty text gives no lines.
    // Example: "a\r\nb" gives lines "a" and "b" with eol CRLF.
    void Parse(const std::string& text) {
        std::size_t start = 0;
        if (text.compare(0, 3, kBom) == 0) {
            bom = true;
            start = 3;
        }
        const std::size_t firstBreak = text.find('\n', start);
        // firstBreak > start keeps the CR test from reading the marker's last byte when the first
        // line is empty.
        if (firstBreak != std::string::npos && firstBreak > start && text[firstBreak - 1] == '\r') eol = "\r\n";
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            start = end + 1;
        }
    }

    // Every line, the last included, is followed by eol, so a file that lacked a final break gains
    // one when rewritten.
    std::string Serialize() const {
        std::string out = bom ? kBom : "";
        for (const std::string& line : lines) {
            out += line;
            // Reading takes one CR off before each line break: a line whose
            // own text ends in a CR gets one more, so it reads back the same
            // in a file whose breaks are bare LFs.
            if (eol == "\n" && !line.empty() && line.back() == '\r') out += '\r';
            out += eol;
        }
        return out;
    }
};

// A section header: "[name]" (a missing ']' takes the rest of the line).
bool SectionName(const std::string& line, std::string* name) {
    // Example: "  [ Fonts ] ;x" gives "Fonts" (text after ']' is ignored); "[Fonts" also gives
    // "Fonts".
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != '[') return false;
    const std::size_t close = line.find(']', i + 1);
    *name = Trim(line.substr(i + 1, (close == std::string::npos ? line.size() : close) - i - 1));
    return true;
}

// A key line: "key=value", or a bare "key" (empty value). Comments, headers
// and blank lines are not keys.
bool KeyLine(const std::string& line, std::string* key, std::string* value) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // A ';' or '[' after leading blanks rules the line out, so comments and headers never count as
    // keys.
    if (i >= line.size() || line[i] == ';' || line[i] == '[') return false;
    const std::size_t eq = line.find('=', i);
    *key = Trim(line.substr(i, (eq == std::string::npos ? line.size() : eq) - i));
    // A line such as "=5" has no name and is not a key.
    if (key->empty()) return false;
    if (value) {
        *value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
        // Only a matching pair is stripped: "\"x\"" gives x, while "'x\"" and a lone "\"" stay as
        // they are.
        if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') && value->back() == value->front())
            *value = value->substr(1, value->size() - 2);
    }
    return true;
}

// Lines [begin, end) of the first section of that name; false when absent.
bool FindSection(const IniText& ini, const std::string& section, std::size_t* begin, std::size_t* end) {
    // A section ends at the next header of any name, so later sections of the same name are never
    // reached by reads or writes.
    std::string name;
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        if (!SectionName(ini.lines[i], &name) || !SameConfigName(name, section)) continue;
        std::size_t j = i + 1;
        while (j < ini.lines.size() && !SectionName(ini.lines[j], &name)) ++j;
        *begin = i;
        *end = j;
        return true;
    }
    return false;
}

// Index of the key's first line in the section, or npos.
std::size_t FindKey(const IniText& ini, std::size_t begin, std::size_t end, const std::string& key,
                    std::string* value) {
    std::string name;
    // value is overwritten for every key line passed, so it only holds the wanted value when an
    // index is answered.
    for (std::size_t i = begin + 1; i < end; ++i)
        if (KeyLine(ini.lines[i], &name, value) && SameConfigName(name, key)) return i;
    return std::string::npos;
}

// Loads a profile file. Answers false when it exists but cannot be read
// whole (too large or unreadable); a missing file is an empty one.
bool Load(const std::string& path, IniText* ini) {
    if (path.empty()) return debug::Fail(debug::Channel::UserData, "profile: no file name");
    std::string data;
    // A negative answer means the file could not be read whole within kMaxProfileBytes; the write
    // paths then leave the file alone.
    if (ReadWholeFile(path, &data, kMaxProfileBytes) < 0)
        return debug::Fail(debug::Channel::UserData, "profile %s: unreadable or larger than %lu bytes", path.c_str(),
                           static_cast<unsigned long>(kMaxProfileBytes));
    ini->Parse(data);
    return true;
}

// Copies text into a caller's buffer, cut to size - 1; answers the count.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
    // size must be at least 1; GetString returns before this when size is 0. Example: "hello" with
    // size 4 gives "hel" and answers 3.
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// Copies a list of names, each ended by a NUL, plus the final NUL.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    // Example: names "a" and "bc" make "a\0bc\0" (5 characters), which needs size 6 for the final
    // NUL; an empty list writes a single NUL and answers 0.
    std::string list;
    for (const std::string& n : names) {
        list += n;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    // Cut list example: the same names with size 4 give "a\0" plus two NULs and answer 2, so a cut
    // list can end in the middle of a name.
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// Reads the raw value of a key; false when the key (or file) is missing.
bool ReadValue(const std::string& path, LPCSTR section, LPCSTR key, std::string* value) {
    IniText ini;
    // A null section or key reads nothing, which GetInt treats as missing.
    if (!section || !key || !Load(path, &ini)) return false;
    std::size_t b = 0, e = 0;
    if (!FindSection(ini, section, &b, &e)) return false;
    return FindKey(ini, b, e, Trim(key), value) != std::string::npos;
}

DWORD GetString(const std::string& path, LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                DWORD size) {
    if (!buffer || size == 0) return 0;
    IniText ini;
    // A failed load leaves ini empty, so listings come back empty and key reads fall to the
    // default.
    const bool loaded = Load(path, &ini);
    std::string name, value;
    if (!section) {
        std::vector<std::string> names;
        // Section names are listed once each, in the spelling of their first appearance; duplicate
        // keys below are not merged.
        for (const std::string& line : ini.lines)
            if (SectionName(line, &name) &&
                std::none_of(names.begin(), names.end(),
                             [&](const std::string& n) { return SameConfigName(n, name); }))
                names.push_back(name);
        return CopyList(names, buffer, size);
    }
    std::size_t b = 0, e = 0;
    const bool haveSection = loaded && FindSection(ini, section, &b, &e);
    if (!key) {
        std::vector<std::string> names;
        // Keys come from the first section of the name only, duplicates included.
        if (haveSection)
            for (std::size_t i = b + 1; i < e; ++i)
                if (KeyLine(ini.lines[i], &name, nullptr)) names.push_back(name);
        return CopyList(names, buffer, size);
    }
    if (haveSection && FindKey(ini, b, e, Trim(key), &value) != std::string::npos)
        return CopyOut(value, buffer, size);
    // A null default acts as "", so the buffer always ends up terminated.
    return CopyOut(defaultValue ? defaultValue : "", buffer, size);
}

// Examples: "  -0x1A" gives 0xFFFFFFE6, "12abc" gives 12, "0x" and "abc" give 0.
UINT ParseInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    UINT base = 10;
    // The i + 1 bound lets "0x" take the hex branch only when both characters are there; with no
    // digits after it the result is 0.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    UINT result = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        UINT digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<UINT>(c - '0');
        else if (base == 16 && AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f')
            digit = static_cast<UINT>(AsciiLower(c) - 'a' + 10);
        else
            break;
        result = result * base + digit;  // wraps like the 32-bit original
    }
    // Negation is unsigned, so "-1" gives 0xFFFFFFFF.
    return negative ? 0u - result : result;
}

UINT GetInt(const std::string& path, LPCSTR section, LPCSTR key, INT defaultValue) {
    std::string value;
    // The default is cast as it is, so a default of -1 answers 0xFFFFFFFF.
    if (!ReadValue(path, section, key, &value) || value.empty()) return static_cast<UINT>(defaultValue);
    return ParseInt(value);
}

bool HasLineBreak(const char* s) { return std::strpbrk(s, "\r\n") != nullptr; }

BOOL WriteString(const std::string& path, LPCSTR section, LPCSTR key, LPCSTR value, bool isConfigFile) {
    // A null section never touches the file: TRUE only when key and value are null too.
    if (!section) return (!key && !value) ? TRUE : FALSE;  // a flush: nothing is cached
    // A ']' would end the header early when read back, and a line break would split it, so such
    // names are refused before the file is read.
    if (path.empty() || HasLineBreak(section) || std::strchr(section, ']'))
        return debug::Fail(debug::Channel::UserData, "profile %s: section name [%s] refused", path.c_str(), section);
    std::string keyName;
    if (key) {
        keyName = Trim(key);
        // A key holding '=' would split differently when read back, and one starting with ';' or
        // '[' would read back as a comment or header.
        if (keyName.empty() || HasLineBreak(key) || std::strchr(key, '=') || keyName[0] == ';' || keyName[0] == '[')
            return debug::Fail(debug::Channel::UserData, "profile %s: key name \"%s\" refused", path.c_str(), key);
    }
    if (value && HasLineBreak(value))
        return debug::Fail(debug::Channel::UserData, "profile %s: value with a line break refused", path.c_str());

    IniText ini;
    // Every check above runs before loading, so a refused call never reads or rewrites the file.
    if (!Load(path, &ini)) return FALSE;
    const std::string sectionName = Trim(section);
    std::size_t b = 0, e = 0;
    const bool haveSection = FindSection(ini, sectionName, &b, &e);
    bool changed = false;
    if (!key) {  // delete the section
        if (haveSection) {
            // Removes the header and every line up to the next header, comments and blank lines
            // inside the section included; later sections of the same name stay.
            ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(b), ini.lines.begin() + static_cast<std::ptrdiff_t>(e));
            changed = true;
        }
    } else if (!value) {  // delete the key
        if (haveSection) {
            const std::size_t k = FindKey(ini, b, e, keyName, nullptr);
            if (k != std::string::npos) {
                ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(k));
                changed = true;
            }
        }
    } else if (!haveSection) {
        // A blank line goes between the last nonblank line and the new section; the value is
        // written as given, and a later read trims its blanks and strips matching quotes.
        if (!ini.lines.empty() && !Trim(ini.lines.back()).empty()) ini.lines.emplace_back();
        ini.lines.push_back("[" + sectionName + "]");
        ini.lines.push_back(keyName + "=" + value);
        changed = true;
    } else {
        std::string name;
        const std::size_t k = FindKey(ini, b, e, keyName, nullptr);
        if (k != std::string::npos) {
            // The rewritten line keeps the key's spelling in the file but drops its spacing and
            // quotes, so "Key = \"v\"" becomes "Key=v".
            KeyLine(ini.lines[k], &name, nullptr);  // keep the key as the file spells it
            std::string line = name + "=" + value;
            // Setting the same value in the same spelling leaves changed false and skips the
            // write.
            if (line != ini.lines[k]) {
                ini.lines[k] = std::move(line);
                changed = true;
            }
        } else {
            // The new key goes after the section's last key line, ahead of any trailing comments
            // or blank lines; with no keys it goes right after the header.
            std::size_t at = b + 1;
            for (std::size_t i = b + 1; i < e; ++i)
                if (KeyLine(ini.lines[i], &name, nullptr)) at = i + 1;
            ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at), keyName + "=" + value);
            changed = true;
        }
    }
    if (!changed) return TRUE;
    // The configuration folder is created only for files that live in it.
    if (isConfigFile && !EnsureDirectory(GetUserConfigDirectory()))
        return debug::Fail(debug::Channel::UserData, "profile %s: cannot make the folder %s", path.c_str(),
                           GetUserConfigDirectory().c_str());
    if (!ReplaceFileAtomically(path, ini.Serialize()))
        return debug::Fail(debug::Channel::UserData, "profile %s: cannot be written", path.c_str());
    return TRUE;
}

bool IsBareName(const char* name) { return std::strpbrk(name, "\\/:") == nullptr; }

// A bare name in the configuration folder, matched without regard to case
// (an exact match first).
std::string ConfigFilePath(const char* name) {
    const std::string dir = GetUserConfigDirectory();
    std::string found;
    // An unreadable folder leaves found empty, so the name is used as given.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* ent = ::readdir(d)) {
            if (std::strcmp(ent->d_name, name) == 0) {
                found = ent->d_name;
                break;
            }
            // Without an exact match the first case-insensitive match in readdir order is kept; an
            // exact match ends the scan at once.
            if (found.empty() && SameConfigName(ent->d_name, name)) found = ent->d_name;
        }
        ::closedir(d);
    }
    // With no match the name is used as given, so a write creates the file in exactly that
    // spelling.
    return dir + "/" + (found.empty() ? std::string(name) : found);
}

}  // namespace

std::string ProfileFilePath(LPCSTR fileName) {
    if (!fileName || !fileName[0]) return {};
    if (IsBareName(fileName)) return ConfigFilePath(fileName);
    // Names holding '\\', '/' or ':' go to ResolvePath.
    return ResolvePath(fileName).path;
}

std::string GetWinIniPath() {
    if (!WinIniOverride().empty()) return WinIniOverride();
    return ConfigFilePath("win.ini");
}

void SetWinIniPath(const char* path) { WinIniOverride() = path ? path : ""; }

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
    // A null or empty file name gives an empty path, which Load refuses, so reads answer the
    // default.
    return GetString(ProfileFilePath(fileName), section, key, defaultValue, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    return GetInt(ProfileFilePath(fileName), section, key, defaultValue);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!fileName || !fileName[0]) return FALSE;
    // Only bare names, the ones placed in the configuration folder, make WriteString create that
    // folder.
    return WriteString(ProfileFilePath(fileName), section, key, value, IsBareName(fileName));
}

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) {
    return GetString(GetWinIniPath(), section, key, defaultValue, buffer, size);
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue) {
    return GetInt(GetWinIniPath(), section, key, defaultValue);
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
    // The configuration folder is only created when WIN.INI lives there, not for a path set by
    // SetWinIniPath.
    return WriteString(GetWinIniPath(), section, key, value, WinIniOverride().empty());
}

}  // namespace plat
