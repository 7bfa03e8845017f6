// The registry: a small file-backed store of keys and values. Each root
// (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE) is one text file in the user's
// configuration folder ("user.reg", "machine.reg"):
//
//   [Software\Company\Internet]
//   "Browser"=sz:"C:\\Program Files\\browse.exe"
//   "NoLaunch"=dword:00000001
//   "Other"=hex(3):01,02
//
// Key and value names are matched without regard to the case of A-Z. Every
// call reads the file and every change rewrites it through a new file and a
// rename, so a crash leaves the old or the new file whole. Lines the store
// does not understand are kept as they are.
//
// A key may carry an access list, one line in its section:
//
//   [Software\Company\Atlas]
//   @access=everyone:000f003f:i;users:00020019
//
// entries "trustee:rights[:i]" joined by ';', rights being the key access
// mask in hex and ":i" marking an entry that keys created below inherit.
// The store is one user's file and checks no caller against the list; it
// keeps the list, answers it, and gives the inherited entries to new keys.
#pragma once

#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/win_types.h"

namespace plat {

using REGSAM = DWORD;
using PHKEY = HKEY*;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Access rights (accepted; the store does not enforce them).
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr DWORD ERROR_KEY_DELETED = 1018;

// Opens an existing key below `key` (an open key or a root); ERROR_FILE_NOT_FOUND
// when it does not exist. An empty or null sub key opens `key` itself again.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// Opens the key, creating it (and the keys above it) when missing. The class
// and security arguments are not used.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM desired,
                     const void* security, PHKEY result, DWORD* disposition);
// Reads a value (null or "" names the key's default value). With null data
// only the size is given; a buffer smaller than the value answers
// ERROR_MORE_DATA with the size needed in *dataSize.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
// Stores a value: for REG_SZ the text with its terminating NUL, for REG_DWORD
// four bytes, low byte first.
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
// Access lists (see above). The information flags must include
// DACL_SECURITY_INFORMATION; a root's own list cannot be set. Trustees are
// words of letters, digits, '-', '_' and '.'.
constexpr DWORD DACL_SECURITY_INFORMATION = 0x4;
struct RegAccessEntry {
    std::string trustee;
    REGSAM rights = 0;
    bool inherit = false;
};
// Replaces the key's access list (an empty list removes it).
LONG RegSetKeySecurity(HKEY key, DWORD information, const std::vector<RegAccessEntry>& access);
LONG RegGetKeySecurity(HKEY key, DWORD information, std::vector<RegAccessEntry>* access);

// Changes are on disk when each call returns; this only checks the handle.
LONG RegFlushKey(HKEY key);
LONG RegCloseKey(HKEY key);

// The file that holds a root's keys (for tests and tools).
std::string RegistryFilePath(HKEY root);
// The number of keys open now (for leak checks in tests).
int OpenRegistryKeyCount();

}  // namespace plat
