/*
 * Stores named text and integer settings either in a private INI file or under a registry key,
 * chosen once at construction: an INI flag of 0 selects the registry. Init fixes the file name,
 * section and registry path that every later read, write and delete uses. A subsection replaces
 * the INI section but is appended below the registry key. Registry reads fall back from the
 * current user to the local machine, while writes and deletes go to the one root the caller picks.
 * Integers are kept as decimal text in the INI file and as little-endian DWORDs in the registry.
 */
#include "core/QMCSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/QMCByteOrder.h"
#include "core/QMCProfileSettings.h"
#include "platform/debug.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace {

constexpr plat::UINT kCompanyNameId = 8000;
constexpr plat::UINT kMmappSectionId = 3013;
// Registry reads try this many bytes first and retry once at the size the registry reports.
constexpr plat::DWORD kFirstQuerySize = 500;
// An INI value longer than this buffer is cut to fit it.
constexpr plat::DWORD kIniBufferSize = 500;
const char kDefaultCompany[] = "QM Ruzezedazi";

// Treats null and "" alike, so either means no name, file or subsection.
bool Empty(const char* s) { return !s || !s[0]; }

// Opens the key for reading: the current user first, then the local machine.
plat::HKEY OpenForRead(const QMCString& path) {
    plat::HKEY key = nullptr;
    // A value stored for the user hides the machine-wide one; the machine key is tried only when
    // the user key cannot be opened.
    if (plat::RegOpenKeyExA(plat::HKEY_CURRENT_USER, path.CStr(), 0, plat::KEY_READ, &key) == 0) return key;
    if (plat::RegOpenKeyExA(plat::HKEY_LOCAL_MACHINE, path.CStr(), 0, plat::KEY_READ, &key) == 0) return key;
    return nullptr;
}

plat::HKEY OpenForWrite(const QMCString& path, QMCFlag currentUser) {
    plat::HKEY key = nullptr;
    plat::DWORD disposition = 0;
    // RegCreateKeyExA opens the key when it exists and creates it otherwise; there is no fallback
    // to the other root.
    if (plat::RegCreateKeyExA(currentUser ? plat::HKEY_CURRENT_USER : plat::HKEY_LOCAL_MACHINE, path.CStr(), 0,
                              nullptr, plat::REG_OPTION_NON_VOLATILE, plat::KEY_ALL_ACCESS, nullptr, &key,
                              &disposition) != 0) {
        PW_DEBUG(UserData, "settings: cannot create the registry key %s", path.CStr());
        return nullptr;
    }
    return key;
}

}  // namespace

QMCSettings::QMCSettings(const char* section, QMCFlag iniFlag, const char* fileName) : m_Registry(0) {
    Init(section, iniFlag, fileName);
}

// The section name comes from the string loaded by LoadString before Init runs.
QMCSettings::QMCSettings(plat::UINT sectionId, QMCFlag iniFlag, const char* fileName) : m_Registry(0) {
    QMCString section;
    section.LoadString(sectionId);
    Init(section.CStr(), iniFlag, fileName);
}

QMCSettings::~QMCSettings() = default;

void QMCSettings::Init(const char* section, QMCFlag iniFlag, const char* fileName) {
    // An explicit file name wins; otherwise the WIN.INI entry Path of the section loaded by
    // LoadString (or "mmapp") is used, and last the program's own INI file.
    if (!Empty(fileName)) {
        m_IniFileName = fileName;
    } else {
        QMCString mmapp;
        if (!mmapp.LoadString(kMmappSectionId)) mmapp = "mmapp";
        char buffer[512];
        // An empty or missing Path entry returns 0 and falls through to GetProfileFileName.
        if (plat::GetProfileStringA(mmapp.CStr(), "Path", "", buffer, sizeof buffer) > 0)
            m_IniFileName = buffer;
        else
            GetProfileFileName(m_IniFileName);
    }
    m_Section = section ? section : "";
    // In registry mode the file name resolved above is never used.
    m_Registry = iniFlag == 0 ? 1 : 0;
    if (m_Registry) {
        QMCString company;
        if (!company.LoadString(kCompanyNameId)) company = kDefaultCompany;
        // For section "Window" this gives Software\<company>\Window.
        m_RegistryKeyPath = QMCString("Software\\") + company + "\\" + m_Section;
    }
}

QMCString QMCSettings::KeyPath(const char* subsection) const {
    // Subsection "Pos" yields the key path plus \Pos; null or "" yields the key path itself.
    if (Empty(subsection)) return m_RegistryKeyPath;
    return m_RegistryKeyPath + "\\" + subsection;
}

const char* QMCSettings::IniSection(const char* subsection) const {
    // Unlike KeyPath, a subsection replaces the section rather than nesting under it.
    return Empty(subsection) ? m_Section.CStr() : subsection;
}

QMCFlag QMCSettings::WriteString(const char* name, const char* text, const char* subsection, QMCFlag currentUser) {
    // A null text is stored as an empty string, not taken as a delete.
    if (!text) text = "";
    // A null name would remove the whole INI section: refuse it.
    if (!m_Registry && Empty(name)) return 0;
    if (!m_Registry)
        return plat::WritePrivateProfileStringA(IniSection(subsection), name, text, m_IniFileName.CStr()) ? 1 : 0;
    plat::HKEY key = OpenForWrite(KeyPath(subsection), currentUser);
    if (!key) return 0;
    const plat::LONG result = plat::RegSetValueExA(key, name, 0, plat::REG_SZ, reinterpret_cast<const plat::BYTE*>(text),
                                                   static_cast<plat::DWORD>(std::strlen(text) + 1));
    plat::RegCloseKey(key);
    return result == 0 ? 1 : 0;
}

QMCFlag QMCSettings::WriteInt(const char* name, std::uint32_t value, const char* subsection, QMCFlag currentUser) {
    if (!m_Registry) {
        char text[16];
        // Unsigned decimal, so 0xFFFFFFFF is written as "4294967295"; ten digits and the NUL fit
        // in 16 bytes.
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
        return WriteString(name, text, subsection, currentUser);
    }
    plat::HKEY key = OpenForWrite(KeyPath(subsection), currentUser);
    if (!key) return 0;
    plat::BYTE bytes[4];
    // Explicit little-endian encoding gives the REG_DWORD layout whatever the host byte order.
    QMCByteOrder::WriteLE32(bytes, 0, value);
    const plat::LONG result = plat::RegSetValueExA(key, name, 0, plat::REG_DWORD, bytes, 4);
    plat::RegCloseKey(key);
    return result == 0 ? 1 : 0;
}

QMCFlag QMCSettings::ReadString(const char* name, QMCString& text, const char* subsection, const char* defaultText) {
    // The default is set first, so every failure path leaves text holding it.
    text = defaultText ? defaultText : "";
    if (!m_Registry) {
        char buffer[kIniBufferSize];
        const plat::DWORD n = plat::GetPrivateProfileStringA(IniSection(subsection), name, defaultText, buffer,
                                                             sizeof buffer, m_IniFileName.CStr());
        // The API answers the count of characters copied. An empty value, or a missing one with no
        // default, gives 0 and is reported as failure. A missing key with a default answers 1 with
        // the default.
        if (n == 0) return 0;
        text = QMCString(buffer, static_cast<std::int32_t>(n));
        return 1;
    }
    plat::HKEY key = OpenForRead(KeyPath(subsection));
    if (!key) return 0;
    std::vector<char> buffer(kFirstQuerySize);
    plat::DWORD size = kFirstQuerySize;
    plat::DWORD type = 0;
    plat::LONG result = plat::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<plat::BYTE*>(buffer.data()), &size);
    // On ERROR_MORE_DATA the first call has set size to the bytes needed, so the second query gets
    // a buffer of that size.
    if (result == static_cast<plat::LONG>(plat::ERROR_MORE_DATA)) {
        // The value is longer: a buffer of the size the store reported.
        buffer.assign(size, '\0');
        result = plat::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<plat::BYTE*>(buffer.data()), &size);
    }
    plat::RegCloseKey(key);
    if (result != 0) return 0;
    // The value need not end with a NUL: take what lies before the first
    // one, within the bytes read.
    const std::size_t length = ::strnlen(buffer.data(), std::min<std::size_t>(size, buffer.size()));
    text = QMCString(buffer.data(), static_cast<std::int32_t>(length));
    return 1;
}

QMCFlag QMCSettings::ReadInt(const char* name, std::int32_t& value, const char* subsection, std::int32_t defaultValue) {
    value = defaultValue;
    // The INI path always answers 1; GetPrivateProfileIntA itself returns the default when the key
    // is missing.
    if (!m_Registry) {
        value = static_cast<std::int32_t>(
            plat::GetPrivateProfileIntA(IniSection(subsection), name, defaultValue, m_IniFileName.CStr()));
        return 1;
    }
    plat::HKEY key = OpenForRead(KeyPath(subsection));
    if (!key) return 0;
    plat::BYTE bytes[4] = {0, 0, 0, 0};
    plat::DWORD size = 4;
    plat::DWORD type = 0;
    // A value longer than 4 bytes fails and leaves value at the default; a shorter one leaves the
    // upper bytes 0.
    const plat::LONG result = plat::RegQueryValueExA(key, name, nullptr, &type, bytes, &size);
    plat::RegCloseKey(key);
    if (result != 0) return 0;
    value = static_cast<std::int32_t>(QMCByteOrder::ReadLE32(bytes));
    return 1;
}

std::int32_t QMCSettings::Flush() {
    // Null section, key and text make WritePrivateProfileStringA flush its cached copy of the
    // file.
    if (!m_Registry) return plat::WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_IniFileName.CStr());
    plat::RegFlushKey(plat::HKEY_LOCAL_MACHINE);
    // Both roots are flushed, but only the current-user result is answered.
    return plat::RegFlushKey(plat::HKEY_CURRENT_USER);
}

QMCFlag QMCSettings::DeleteValue(const char* name, const char* subsection, QMCFlag currentUser) {
    if (!m_Registry && Empty(name)) return 0;  // would remove the whole section
    if (!m_Registry)
        return plat::WritePrivateProfileStringA(IniSection(subsection), name, nullptr, m_IniFileName.CStr()) ? 1 : 0;
    plat::HKEY key = OpenForWrite(KeyPath(subsection), currentUser);
    if (!key) return 0;
    // Only the named value goes; the key itself stays, even when OpenForWrite just created it.
    const plat::LONG result = plat::RegDeleteValueA(key, name);
    plat::RegCloseKey(key);
    return result == 0 ? 1 : 0;
}
