// Libraries by name and the version calls over the built version block.
#include "platform/version.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstring>
#include <set>

#include "platform/byte_order.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/resources.h"

namespace plat {

namespace {

// The token's address is the handle of the built-in VERSION library and cannot equal any handle
// from dlopen.
struct LibraryToken {};
LibraryToken g_versionLibrary;
// Set by SetVersionLibraryAvailable; when false, loading VERSION fails.
bool g_versionAvailable = true;
// While active, the override replaces the built resource even when it is empty.
bool g_overrideActive = false;
std::vector<BYTE> g_override;

HMODULE VersionModule() { return reinterpret_cast<HMODULE>(&g_versionLibrary); }

// Shared libraries loaded by path: their handles, once per load (a library
// loaded twice is in the set once and stays loaded until its last free).
std::multiset<void*>& LoadedLibraries() {
    // Allocated once and never deleted, so it stays usable during static destruction.
    static auto* loaded = new std::multiset<void*>();
    return *loaded;
}

// The name is resolved to a native path and checked before dlopen. RTLD_NOW resolves all symbols
// at load, so a missing symbol fails here rather than at a later call.
HMODULE LoadSharedLibrary(LPCSTR name) {
    const NativePath file = ResolvePath(name);
    if (!file.exists()) {
        PW_DEBUG(Platform, "LoadLibrary: no library %s", name);
        return nullptr;
    }
    void* handle = dlopen(file.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        PW_DEBUG(Platform, "LoadLibrary: %s cannot be loaded: %s", file.path.c_str(), why != nullptr ? why : "");
        return nullptr;
    }
    // dlopen answers the same handle for a library that is already loaded, so the multiset's count
    // follows its load count.
    LoadedLibraries().insert(handle);
    return static_cast<HMODULE>(handle);
}

// The program's block: the override, else the built resource.
bool ProgramBlock(const BYTE** data, DWORD* size) {
    // An active but empty override answers false and does not fall back to the resource.
    if (g_overrideActive) {
        *data = g_override.data();
        *size = static_cast<DWORD>(g_override.size());
        return !g_override.empty();
    }
    // The block is resource 1 of type RT_VERSION in the main module.
    HRSRC r = FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), RT_VERSION);
    if (r == nullptr) return false;
    *data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, r)));
    *size = SizeofResource(nullptr, r);
    return *data != nullptr && *size > 0;
}

// Whether a file name is the program's own file (the only one with a block).
bool IsProgramFile(LPCSTR fileName) {
    if (fileName == nullptr) return false;
    char own[MAX_PATH];
    if (GetModuleFileNameA(nullptr, own, sizeof own) == 0) return false;
    // The whole path is compared ignoring case, so a relative name or another spelling of the same
    // path does not match.
    return strcasecmp(own, fileName) == 0;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
    if (name == nullptr) return nullptr;
    // Both names are served by the built-in module; any other name is loaded as a shared library.
    if (strcasecmp(name, "VERSION.DLL") == 0 || strcasecmp(name, "VERSION") == 0) {
        return g_versionAvailable ? VersionModule() : nullptr;
    }
    return LoadSharedLibrary(name);
}

BOOL FreeLibrary(HMODULE module) {
    // The built-in module is never unloaded, so freeing it always succeeds.
    if (module == VersionModule()) return TRUE;
    auto& loaded = LoadedLibraries();
    const auto it = loaded.find(static_cast<void*>(module));
    // A handle not in the set fails without calling dlclose.
    if (it == loaded.end()) return FALSE;
    loaded.erase(it);
    return dlclose(static_cast<void*>(module)) == 0 ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    // Lookup by ordinal is not supported, so only string names are taken.
    if (name == nullptr || IS_INTRESOURCE(name)) return nullptr;
    if (LoadedLibraries().count(static_cast<void*>(module)) != 0) {
        // The usual way to take a function from dlsym's object pointer.
        void* entry = dlsym(static_cast<void*>(module), name);
        FARPROC proc = nullptr;
        static_assert(sizeof proc == sizeof entry);
        std::memcpy(&proc, &entry, sizeof proc);
        return proc;
    }
    // The built-in module exports exactly three names, matched case-sensitively.
    if (module != VersionModule()) return nullptr;
    if (std::strcmp(name, "GetFileVersionInfoSizeA") == 0) return reinterpret_cast<FARPROC>(&GetFileVersionInfoSizeA);
    if (std::strcmp(name, "GetFileVersionInfoA") == 0) return reinterpret_cast<FARPROC>(&GetFileVersionInfoA);
    if (std::strcmp(name, "VerQueryValueA") == 0) return reinterpret_cast<FARPROC>(&VerQueryValueA);
    return nullptr;
}

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle) {
    if (handle != nullptr) *handle = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    // Answers 0 for any file other than the program's own, or when it has no block.
    if (!IsProgramFile(fileName) || !ProgramBlock(&data, &size)) return 0;
    return size;
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID out) {
    const BYTE* data = nullptr;
    DWORD have = 0;
    // A buffer smaller than the block fails and nothing is copied.
    if (out == nullptr || !IsProgramFile(fileName) || !ProgramBlock(&data, &have) || size < have) return FALSE;
    std::memcpy(out, data, have);
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* value, UINT* length) {
    if (block == nullptr || subBlock == nullptr || value == nullptr || length == nullptr) return FALSE;
    const auto* p = static_cast<const BYTE*>(block);
    // Layout, as BuildVersionBlock writes it: a 4-byte tag, the total size (LE32) at offset 4, the
    // entry count (LE16) at 8, then entries from 10, each a key length, key bytes, value length
    // and value bytes.
    if (std::memcmp(p, "PWVB", 4) != 0) return FALSE;
    // The block's own size bounds every entry.
    const DWORD limit = byte_order::ReadLE32(std::span(p, 10), 4);
    // A size smaller than the 10-byte header is refused.
    if (limit < 10) return FALSE;
    const std::span<const BYTE> bytes(p, limit);
    const WORD count = byte_order::ReadLE16(bytes, 8);
    DWORD at = 10;
    // The root query "\\" answers the whole block.
    if (std::strcmp(subBlock, "\\") == 0) {
        *value = const_cast<BYTE*>(p);
        *length = limit;
        return TRUE;
    }
    for (WORD i = 0; i < count; ++i) {
        // Each length is checked against the block size before it is read, so a truncated entry
        // ends the search with FALSE.
        if (at + 2 > limit) return FALSE;
        const WORD keyLen = byte_order::ReadLE16(bytes, at);
        at += 2;
        const BYTE* key = p + at;
        at += keyLen;
        if (at + 2 > limit) return FALSE;
        const WORD valueLen = byte_order::ReadLE16(bytes, at);
        at += 2;
        const BYTE* v = p + at;
        at += valueLen;
        if (at > limit) return FALSE;
        // The key must have exactly the query's length and match it ignoring case.
        if (keyLen == std::strlen(subBlock) && strncasecmp(reinterpret_cast<const char*>(key), subBlock, keyLen) == 0) {
            *value = const_cast<BYTE*>(v);
            // StringFileInfo values report their text length up to the first NUL: "1.0" stored
            // with its NUL has valueLen 4 and answers 3. Other values report valueLen.
            const bool text = std::strncmp(subBlock, "\\StringFileInfo\\", 16) == 0;
            *length = text ? static_cast<UINT>(strnlen(reinterpret_cast<const char*>(v), valueLen)) : valueLen;
            return TRUE;
        }
    }
    return FALSE;
}

void SetVersionLibraryAvailable(bool available) { g_versionAvailable = available; }

void SetVersionBlockOverride(const std::vector<BYTE>* block) {
    // A null pointer switches the override off; otherwise the block is copied.
    g_overrideActive = block != nullptr;
    g_override = block != nullptr ? *block : std::vector<BYTE>();
}

// The size field starts as 0 and is patched once all entries are written. For one key "A" with
// text "x": 10 + 2 + 1 + 2 + 2 = 17 bytes.
std::vector<BYTE> BuildVersionBlock(const std::vector<VersionValue>& values) {
    std::vector<BYTE> out{'P', 'W', 'V', 'B', 0, 0, 0, 0};
    auto put16 = [&out](std::size_t v) { byte_order::AppendLE16(out, static_cast<WORD>(v)); };
    put16(values.size());
    for (const auto& v : values) {
        put16(v.key.size());
        out.insert(out.end(), v.key.begin(), v.key.end());
        // Text values get a NUL appended, and the stored length includes it.
        const std::size_t n = v.data.size() + (v.text ? 1 : 0);
        put16(n);
        out.insert(out.end(), v.data.begin(), v.data.end());
        if (v.text) out.push_back(0);
    }
    const std::size_t total = out.size();
    // The total is written at offset 4, where VerQueryValueA reads its bound.
    byte_order::WriteLE32(out, 4, static_cast<DWORD>(total));
    return out;
}

}  // namespace plat
