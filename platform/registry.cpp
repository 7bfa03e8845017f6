/*
 * Keeps registry keys in one text file per predefined root in the user's configuration folder;
 * each call locks the registry, loads the root's whole file into a Hive of Keys and Values, works
 * on it, and for changes writes the whole file back with Save. Nothing is cached, so a handle only
 * holds a root and a key path: opened handles are heap OpenKey records whose addresses are kept in
 * Registry::open, and every use checks the handle against that set under the lock. Values are
 * stored as raw bytes and written in sz, dword or hex form; a key's access list sits on its own
 * "@access=" line.
 */
#include "platform/registry.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/byte_order.h"
#include "platform/config_dir.h"

namespace plat {

namespace {

// Hive files larger than this are not loaded, and calls that need the file then fail.
constexpr std::size_t kMaxHiveBytes = 16u << 20;

// kUser, kMachine and kClasses index the file and root name arrays in HiveFile and Save; kNoRoot
// marks a handle that is not a predefined root.
enum Root { kUser = 0, kMachine = 1, kClasses = 2, kNoRoot = -1 };

// An opened handle is the address of one of these; an empty path is the root key itself.
struct OpenKey {
    int root = kNoRoot;
    std::string path;  // parts joined by single backslashes, no leading one
};

// data is the raw bytes as stored: a REG_SZ value set with its terminator keeps it, and
// RegQueryValueExA hands the bytes back unchanged.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

// path matches case-insensitively; unknown lines are written back after the values, and blank ones
// are dropped on load.
struct Key {
    std::string path;
    std::vector<Value> values;
    std::vector<std::string> unknown;  // lines kept as they were
    // Filled from at most one "@access=" line per key.
    std::vector<RegAccessEntry> access;
};

constexpr char kAccessTag[] = "@access=";

struct Hive {
    // Lines before the first header, except blank lines and ';' comments.
    std::vector<std::string> preamble;
    std::vector<Key> keys;
};

// lock guards the open set and every load and save of the hive files.
struct Registry {
    std::mutex lock;
    std::set<OpenKey*> open;
};

Registry& Reg() {
    // Allocated once and never deleted, so it stays usable through the end of the process.
    static Registry* reg = new Registry;
    return *reg;
}

int RootOf(HKEY key) {
    if (key == HKEY_CURRENT_USER) return kUser;
    if (key == HKEY_LOCAL_MACHINE) return kMachine;
    if (key == HKEY_CLASSES_ROOT) return kClasses;
    return kNoRoot;
}

// root must be 0, 1 or 2; callers only pass roots from RootOf or a checked handle.
std::string HiveFile(int root) {
    static const char* const names[] = {"user.reg", "machine.reg", "classes.reg"};
    return GetUserConfigDirectory() + "/" + names[root];
}

// Joins a sub key to a path, dropping empty parts. False for a name that
// cannot be stored (line breaks, brackets at the ends).
bool JoinPath(const std::string& base, const char* sub, std::string* out) {
    // Example: base "Software" and sub "\\App\\\\Sub\\" give "Software\\App\\Sub"; a null or
    // all-backslash sub leaves the base unchanged, and only CR or LF make it fail.
    std::string path = base;
    if (sub) {
        std::string part;
        for (const char* p = sub;; ++p) {
            if (*p == '\\' || *p == '\0') {
                if (!part.empty()) {
                    if (!path.empty()) path += '\\';
                    path += part;
                    part.clear();
                }
                if (*p == '\0') break;
            } else if (*p == '\r' || *p == '\n') {
                return false;
            } else {
                part += *p;
            }
        }
    }
    *out = path;
    return true;
}

// Quoted text with C escapes.
std::string Quote(const std::string& s) {
    // Example: a\b"c with a tab becomes "a\\b\"c\t" in escapes, so a quote inside a name or text
    // never ends the quoted form early.
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Other control bytes become \x and two lowercase hex digits.
                if (c < 0x20 || c == 0x7F) {
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads a quoted text at s[*i]; leaves *i after the closing quote.
bool Unquote(const std::string& s, std::size_t* i, std::string* out) {
    if (*i >= s.size() || s[*i] != '"') return false;
    out->clear();
    for (std::size_t k = *i + 1; k < s.size(); ++k) {
        const char c = s[k];
        if (c == '"') {
            *i = k + 1;
            return true;
        }
        if (c != '\\') {
            *out += c;
            continue;
        }
        if (++k >= s.size()) return false;
        switch (s[k]) {
            case 'n': *out += '\n'; break;
            case 'r': *out += '\r'; break;
            case 't': *out += '\t'; break;
            case 'x': {
                // Needs both hex digits plus a character after them, where the closing quote has
                // to be anyway.
                if (k + 2 >= s.size()) return false;
                const int hi = HexDigit(s[k + 1]), lo = HexDigit(s[k + 2]);
                if (hi < 0 || lo < 0) return false;
                *out += static_cast<char>(hi * 16 + lo);
                k += 2;
                break;
            }
            default: *out += s[k];
        }
    }
    return false;
}

std::string FormatValue(const Value& v) {
    static const char hex[] = "0123456789abcdef";
    std::string out = Quote(v.name) + "=";
    // The sz form is used only when the one NUL is the last byte: "ab\0" is written as sz:"ab",
    // while "a\0b\0" or text without a terminator go to the hex form.
    if (v.type == REG_SZ && !v.data.empty() && v.data.back() == '\0' &&
        v.data.find('\0') == v.data.size() - 1) {
        return out + "sz:" + Quote(v.data.substr(0, v.data.size() - 1));
    }
    // Four bytes read little-endian, e.g. 0x12 is written dword:00000012; a REG_DWORD of any other
    // size goes to the hex form.
    if (v.type == REG_DWORD && v.data.size() == 4) {
        const DWORD d = byte_order::ReadLE32(std::span(reinterpret_cast<const BYTE*>(v.data.data()), 4));
        char text[16];
        std::snprintf(text, sizeof text, "%08x", d);
        return out + "dword:" + text;
    }
    // Example: type 3 with bytes 01 FF is written hex(3):01,ff, and with no bytes hex(3):.
    out += "hex(" + std::to_string(v.type) + "):";
    for (std::size_t i = 0; i < v.data.size(); ++i) {
        if (i) out += ',';
        const unsigned char c = static_cast<unsigned char>(v.data[i]);
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// Reads the three forms FormatValue writes; a line in any other form fails and is kept as an
// unknown line.
bool ParseValue(const std::string& line, Value* v) {
    std::size_t i = 0;
    if (!Unquote(line, &i, &v->name) || i >= line.size() || line[i] != '=') return false;
    const std::string rest = line.substr(i + 1);
    if (rest.compare(0, 3, "sz:") == 0) {
        std::size_t k = 3;
        // Nothing may follow the closing quote; the terminator dropped on writing is put back.
        if (!Unquote(rest, &k, &v->data) || k != rest.size()) return false;
        v->type = REG_SZ;
        v->data += '\0';
        return true;
    }
    if (rest.compare(0, 6, "dword:") == 0) {
        // Exactly eight hex digits after "dword:" (6 + 8 = 14 characters).
        if (rest.size() != 14) return false;
        DWORD d = 0;
        for (std::size_t k = 6; k < 14; ++k) {
            const int h = HexDigit(rest[k]);
            if (h < 0) return false;
            d = (d << 4) | static_cast<DWORD>(h);
        }
        v->type = REG_DWORD;
        v->data.clear();
        byte_order::AppendLE32(v->data, d);
        return true;
    }
    if (rest.compare(0, 4, "hex(") == 0) {
        const std::size_t close = rest.find("):");
        // close == 4 means no digits; close > 14 would mean more than ten, so the sum below cannot
        // overflow before the 32-bit range check.
        if (close == std::string::npos || close == 4 || close > 14) return false;
        unsigned long long type = 0;
        for (std::size_t k = 4; k < close; ++k) {
            if (rest[k] < '0' || rest[k] > '9') return false;
            type = type * 10 + static_cast<unsigned>(rest[k] - '0');
        }
        if (type > 0xFFFFFFFFull) return false;
        v->type = static_cast<DWORD>(type);
        v->data.clear();
        std::size_t k = close + 2;
        while (k < rest.size()) {
            // An odd number of hex digits fails the whole line.
            if (k + 1 >= rest.size()) return false;
            const int hi = HexDigit(rest[k]), lo = HexDigit(rest[k + 1]);
            if (hi < 0 || lo < 0) return false;
            v->data += static_cast<char>(hi * 16 + lo);
            k += 2;
            if (k < rest.size()) {
                if (rest[k] != ',') return false;
                ++k;
            }
        }
        return true;
    }
    return false;
}

// 1 to 64 characters of letters, digits, '-', '_' and '.', so the ':' and ';' separators of the
// access line never occur in a name.
bool ValidTrustee(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Example: entries users with 0x20019 inherited and admin with 0xF003F give
// "@access=users:00020019:i;admin:000f003f".
std::string FormatAccess(const std::vector<RegAccessEntry>& access) {
    std::string out = kAccessTag;
    for (std::size_t i = 0; i < access.size(); ++i) {
        char rights[16];
        std::snprintf(rights, sizeof rights, "%08x", access[i].rights);
        if (i) out += ';';
        out += access[i].trustee + ":" + rights + (access[i].inherit ? ":i" : "");
    }
    return out;
}

// The entries of an "@access=" line; false when it is not one.
bool ParseAccess(const std::string& line, std::vector<RegAccessEntry>* access) {
    // sizeof kAccessTag - 1 leaves out the terminating NUL.
    if (line.compare(0, sizeof kAccessTag - 1, kAccessTag) != 0) return false;
    access->clear();
    std::size_t start = sizeof kAccessTag - 1;
    while (start < line.size()) {
        std::size_t end = line.find(';', start);
        if (end == std::string::npos) end = line.size();
        const std::string item = line.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = item.find(':');
        // Each item is a trustee, a colon, exactly eight hex digits, then nothing or ":i".
        if (colon == std::string::npos || item.size() < colon + 9) return false;
        RegAccessEntry e;
        e.trustee = item.substr(0, colon);
        for (std::size_t k = colon + 1; k < colon + 9; ++k) {
            const int h = HexDigit(item[k]);
            if (h < 0) return false;
            e.rights = (e.rights << 4) | static_cast<REGSAM>(h);
        }
        const std::string rest = item.substr(colon + 9);
        if (!rest.empty() && rest != ":i") return false;
        e.inherit = !rest.empty();
        if (!ValidTrustee(e.trustee)) return false;
        access->push_back(std::move(e));
    }
    // A bare "@access=" gives no entries and so is not taken as an access line.
    return !access->empty();
}

// The first key whose path matches without regard to case; the search is linear.
Key* FindKey(Hive& hive, const std::string& path) {
    for (Key& k : hive.keys)
        if (SameConfigName(k.path, path)) return &k;
    return nullptr;
}

// A null name stands for "", the key's default value.
Value* FindValue(Key& key, const char* name) {
    const std::string n = name ? name : "";
    for (Value& v : key.values)
        if (SameConfigName(v.name, n)) return &v;
    return nullptr;
}

// Loads a root's file; false when it exists but cannot be read whole.
bool Load(int root, Hive* hive) {
    // Adds to hive, so it needs an empty one.
    std::string text;
    if (ReadWholeFile(HiveFile(root), &text, kMaxHiveBytes) < 0) return false;
    Key* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // JoinPath normalises the bracketed text, and "[]" stands for the root key itself (an
        // empty path).
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string path;
            JoinPath("", line.substr(1, line.size() - 2).c_str(), &path);
            // A repeated header adds to the key read earlier instead of making a second one.
            current = FindKey(*hive, path);
            if (!current) {
                hive->keys.push_back(Key{path, {}, {}, {}});
                current = &hive->keys.back();
            }
            continue;
        }
        Value v;
        // Only the first access line is taken; later ones match no value form and are kept as
        // unknown lines.
        if (current && current->access.empty() && ParseAccess(line, &current->access)) continue;
        if (current && ParseValue(line, &v)) {
            // A repeated value name replaces the earlier one, so the last copy counts.
            if (Value* old = FindValue(*current, v.name.c_str()))
                *old = std::move(v);
            else
                current->values.push_back(std::move(v));
        } else if (current) {
            if (!line.empty()) current->unknown.push_back(line);
        } else if (!line.empty() && line[0] != ';') {
            hive->preamble.push_back(line);
        }
    }
    return true;
}

bool Save(int root, const Hive& hive) {
    static const char* const names[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT"};
    std::string out = std::string("; pw32 registry: ") + names[root] + "\n";
    for (const std::string& line : hive.preamble) out += line + "\n";
    for (const Key& k : hive.keys) {
        out += "\n[" + k.path + "]\n";
        if (!k.access.empty()) out += FormatAccess(k.access) + "\n";
        for (const Value& v : k.values) out += FormatValue(v) + "\n";
        for (const std::string& line : k.unknown) out += line + "\n";
    }
    // The folder is made first; the file is replaced whole, so a failed write leaves the old one.
    return EnsureDirectory(GetUserConfigDirectory()) && ReplaceFileAtomically(HiveFile(root), out);
}

// The root and path of a handle; false for an unknown handle.
bool Resolve(HKEY key, int* root, std::string* path) {
    const int r = RootOf(key);
    if (r != kNoRoot) {
        *root = r;
        path->clear();
        return true;
    }
    Registry& reg = Reg();
    // The pointer is only dereferenced after it is found in the open set, so a closed or unknown
    // handle answers false.
    OpenKey* k = reinterpret_cast<OpenKey*>(key);
    if (!reg.open.count(k)) return false;
    *root = k->root;
    *path = k->path;
    return true;
}

HKEY NewHandle(int root, const std::string& path) {
    // The caller holds the lock; the record lives until RegCloseKey deletes it.
    auto* k = new OpenKey{root, path};
    Reg().open.insert(k);
    return reinterpret_cast<HKEY>(k);
}

}  // namespace

// Options and desired rights are ignored, and access entries are not checked.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM /*desired*/, PHKEY result) {
    if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    std::lock_guard<std::mutex> g(Reg().lock);
    int root = kNoRoot;
    std::string base, path;
    if (!Resolve(key, &root, &base)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    // A sub key with a line break cannot exist in the file, so it answers not found.
    if (!JoinPath(base, subKey, &path)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    // An empty path (a root with no sub key, or a handle reopened) gets a handle without reading
    // the file.
    if (!path.empty()) {
        Hive hive;
        if (!Load(root, &hive) || !FindKey(hive, path)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    }
    *result = NewHandle(root, path);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*keyClass*/, DWORD /*options*/,
                     REGSAM /*desired*/, const void* /*security*/, PHKEY result, DWORD* disposition) {
    if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    std::lock_guard<std::mutex> g(Reg().lock);
    int root = kNoRoot;
    std::string base, path;
    if (!Resolve(key, &root, &base)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    if (!JoinPath(base, subKey, &path)) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    DWORD how = REG_OPENED_EXISTING_KEY;
    if (!path.empty()) {
        Hive hive;
        if (!Load(root, &hive)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
        if (!FindKey(hive, path)) {
            // Create the key and every key above it that is missing; each
            // new key takes the inherited entries of the key above it.
            std::vector<RegAccessEntry> inherited;
            // Walks each prefix: for "A\\B\\C" with only "A" present, B and C are added, each with
            // A's inheritable entries; a missing key takes the list of the nearest key found above
            // it.
            std::size_t pos = 0;
            for (;;) {
                pos = path.find('\\', pos);
                const std::string prefix = path.substr(0, pos);
                if (Key* above = FindKey(hive, prefix)) {
                    inherited.clear();
                    for (const RegAccessEntry& e : above->access)
                        if (e.inherit) inherited.push_back(e);
                } else {
                    // above is not used after this push_back, which can move the keys vector.
                    hive.keys.push_back(Key{prefix, {}, {}, inherited});
                }
                if (pos == std::string::npos) break;
                ++pos;
            }
            // A failed save leaves the file as it was and gives no handle.
            if (!Save(root, hive)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
            how = REG_CREATED_NEW_KEY;
        }
    }
    if (disposition) *disposition = how;
    *result = NewHandle(root, path);
    return static_cast<LONG>(ERROR_SUCCESS);
}

// With data null and dataSize set only the size comes back; with dataSize null only the type.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* dataSize) {
    if (data && !dataSize) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> g(Reg().lock);
    int root = kNoRoot;
    std::string path;
    if (!Resolve(key, &root, &path)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    Hive hive;
    if (!Load(root, &hive)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    Key* k = FindKey(hive, path);
    // A missing root key means no values; a missing sub key means the handle's key was removed
    // after it was opened.
    if (!k) return static_cast<LONG>(path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED);
    const Value* v = FindValue(*k, valueName);
    if (!v) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    if (type) *type = v->type;
    const DWORD size = static_cast<DWORD>(v->data.size());
    if (!dataSize) return static_cast<LONG>(ERROR_SUCCESS);
    if (data) {
        // On a short buffer nothing is copied and *dataSize gets the size needed.
        if (*dataSize < size) {
            *dataSize = size;
            return static_cast<LONG>(ERROR_MORE_DATA);
        }
        // The stored bytes as they are (a string value holds its own terminator).
        std::memcpy(data, v->data.data(), size);  // NOLINT(bugprone-not-null-terminated-result)
    }
    *dataSize = size;
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD dataSize) {
    if (!data && dataSize) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    // The cap is 4 MiB; at three characters a byte in the hex form, one such value's line stays
    // under the size a hive may have when loaded.
    if (dataSize > kMaxHiveBytes / 4) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> g(Reg().lock);
    int root = kNoRoot;
    std::string path;
    if (!Resolve(key, &root, &path)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    Hive hive;
    if (!Load(root, &hive)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Key* k = FindKey(hive, path);
    if (!k) {
        // A sub key that has gone answers KEY_DELETED; the root key's own entry is made on demand
        // and saved as "[]".
        if (!path.empty()) return static_cast<LONG>(ERROR_KEY_DELETED);
        hive.keys.push_back(Key{path, {}, {}, {}});
        k = &hive.keys.back();
    }
    // The bytes are stored as given: a REG_SZ without its terminator is written in the hex form.
    Value v{valueName ? valueName : "", type, std::string(reinterpret_cast<const char*>(data), dataSize)};
    // An existing value keeps its name's spelling and its place among the values.
    if (Value* old = FindValue(*k, v.name.c_str())) {
        old->type = v.type;
        old->data = std::move(v.data);
    } else {
        k->values.push_back(std::move(v));
    }
    return Save(root, hive) ? static_cast<LONG>(ERROR_SUCCESS) : static_cast<LONG>(ERROR_ACCESS_DENIED);
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
    std::lock_guard<std::mutex> g(Reg().lock);
    int root = kNoRoot;
    std::string path;
    if (!Resolve(key, &root, &path)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    Hive hive;
    if (!Load(root, &hive)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Key* k = FindKey(hive, path);
    if (!k) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    const Value* v = FindValue(*k, valueName);
    if (!v) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    k->values.erase(k->values.begin() + (v - k->values.data()));
    return Save(root, hive) ? static_cast<LONG>(ERROR_SUCCESS) : static_cast<LONG>(ERROR_ACCESS_DENIED);
}

LONG RegSetKeySecurity(HKEY key, DWORD information, const std::vector<RegAccessEntry>& access) {
    if (!(information & DACL_SECURITY_INFORMATION)) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    // Every trustee is checked before the file is read, so a bad list changes nothing.
    for (const RegAccessEntry& e : access)
        if (!ValidTrustee(e.trustee)) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> g(Reg().lock);
    int root = kNoRoot;
    std::string path;
    if (!Resolve(key, &root, &path)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    // Root keys hold no access list.
    if (path.empty()) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Hive hive;
    if (!Load(root, &hive)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Key* k = FindKey(hive, path);
    if (!k) return static_cast<LONG>(ERROR_KEY_DELETED);
    // The whole list is replaced; keys below keep the entries they were created with.
    k->access = access;
    return Save(root, hive) ? static_cast<LONG>(ERROR_SUCCESS) : static_cast<LONG>(ERROR_ACCESS_DENIED);
}

LONG RegGetKeySecurity(HKEY key, DWORD information, std::vector<RegAccessEntry>* access) {
    if (!access || !(information & DACL_SECURITY_INFORMATION)) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    access->clear();
    std::lock_guard<std::mutex> g(Reg().lock);
    int root = kNoRoot;
    std::string path;
    if (!Resolve(key, &root, &path)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    // Root keys answer an empty list without reading the file.
    if (path.empty()) return static_cast<LONG>(ERROR_SUCCESS);
    Hive hive;
    if (!Load(root, &hive)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    const Key* k = FindKey(hive, path);
    if (!k) return static_cast<LONG>(ERROR_KEY_DELETED);
    *access = k->access;
    return static_cast<LONG>(ERROR_SUCCESS);
}

// Nothing is cached, so a flush only checks the handle.
LONG RegFlushKey(HKEY key) {
    std::lock_guard<std::mutex> g(Reg().lock);
    int root = kNoRoot;
    std::string path;
    return Resolve(key, &root, &path) ? static_cast<LONG>(ERROR_SUCCESS) : static_cast<LONG>(ERROR_INVALID_HANDLE);
}

LONG RegCloseKey(HKEY key) {
    // Predefined roots are not records in the open set; closing one succeeds without taking the
    // lock.
    if (RootOf(key) != kNoRoot) return static_cast<LONG>(ERROR_SUCCESS);
    Registry& reg = Reg();
    std::lock_guard<std::mutex> g(reg.lock);
    OpenKey* k = reinterpret_cast<OpenKey*>(key);
    // An unknown or already closed handle is not in the set and is not deleted again.
    if (!reg.open.erase(k)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    delete k;
    return static_cast<LONG>(ERROR_SUCCESS);
}

std::string RegistryFilePath(HKEY root) {
    const int r = RootOf(root);
    return r == kNoRoot ? std::string() : HiveFile(r);
}

// Handles opened or created and not yet closed.
int OpenRegistryKeyCount() {
    std::lock_guard<std::mutex> g(Reg().lock);
    return static_cast<int>(Reg().open.size());
}

}  // namespace plat
