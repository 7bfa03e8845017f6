/*
 * Reads the program's settings file into one function-local static QMCProfileSettings, whose
 * fields the getters then serve. GetProfileFileName picks the file in this order: a developer copy
 * in the program folder, then the title's installed path from the install file, then the program
 * folder, then the bare name. Until ReadProfileSettings runs, the getters answer only defaults,
 * and that same call passes the memory minimum to the memory guard. WriteDataPath stores the data
 * path, writes it back to the file and tells the data-path observer. Section and key names come
 * from the string table, with built-in fallbacks.
 */
#include "core/QMCProfileSettings.h"

#include <cstring>

#include "core/QMCCoreServices.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCMemoryGuard.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace {

constexpr plat::UINT kSectionId = 1027;      // "Directory"
constexpr plat::UINT kPagesKeyId = 1028;     // "Pages"
constexpr plat::UINT kDataKeyId = 1029;      // "Data"
constexpr plat::UINT kCanScrungeId = 1052;   // "CanScrunge"
constexpr plat::UINT kCanMungeId = 1095;     // "CanMunge"
constexpr plat::UINT kMungeId = 1096;        // "Munge"
constexpr plat::UINT kMungedSpritesId = 1155;  // "MungedSprites"
constexpr plat::UINT kTitleNameId = 1200;
constexpr plat::UINT kMmappId = 3013;        // "mmapp"
constexpr plat::UINT kPathKeyId = 3014;      // "path"
constexpr plat::UINT kIniNameId = 5405;      // "pw32.ini"

// A string-table text, or the given text when the entry is missing.
QMCString Text(plat::UINT id, const char* fallback) {
    QMCString s;
    // A string-table entry that is missing gives the built-in fallback text, so keys can still be
    // read.
    if (!s.LoadString(id)) s = fallback;
    return s;
}

QMCString ReadString(const QMCString& section, const char* key, const char* defaultValue, const QMCString& file) {
    char buffer[512];
    const plat::DWORD n =
        plat::GetPrivateProfileStringA(section.CStr(), key, defaultValue, buffer, sizeof buffer, file.CStr());
    // The API truncates longer values to fit the 512-byte buffer and answers the number of
    // characters copied, so the string is built from that count.
    return QMCString(buffer, static_cast<std::int32_t>(n));
}

std::int32_t ReadInt(const QMCString& section, const char* key, std::int32_t defaultValue, const QMCString& file) {
    // A default of -1 comes back as the all-ones UINT, and the cast restores -1.
    return static_cast<std::int32_t>(plat::GetPrivateProfileIntA(section.CStr(), key, defaultValue, file.CStr()));
}

QMCFlag ReadFlag(const QMCString& section, const char* key, const QMCString& file) {
    // Keeps only the low 16 bits, so a value of 65536 reads as 0, while 2 stays non-zero and
    // counts as true.
    return static_cast<QMCFlag>(ReadInt(section, key, 0, file));
}

const QMCString& IniFile() {
    QMCProfileSettings& s = GetProfileSettings();
    // Finds the file lazily, so writes and single reads work before ReadProfileSettings has run.
    if (s.m_FileName.IsEmpty()) GetProfileFileName(s.m_FileName);
    return s.m_FileName;
}

}  // namespace

// Assigning a default-constructed object returns every field to its initialiser.
void QMCProfileSettings::Reset() { *this = QMCProfileSettings(); }

QMCProfileSettings& GetProfileSettings() {
    static QMCProfileSettings settings;
    return settings;
}

QMCString GetProgramDirectory() {
    char buffer[plat::MAX_PATH + 1] = {};
    // The buffer is one byte longer than MAX_PATH and zero-filled, so a truncated path still ends
    // in a terminator.
    plat::GetModuleFileNameA(nullptr, buffer, plat::MAX_PATH);
    const QMCString name(buffer);
    const char* slash = std::strrchr(name.CStr(), '\\');
    if (!slash) return QMCString();
    return name.UpToPointer(slash);
}

QMCString GetProgramDrive() {
    const QMCString dir = GetProgramDirectory();
    // For example, "C:\Apps" gives "C:", while a program path without a drive letter gives an
    // empty string.
    if (dir.GetLength() >= 2 && dir.GetAt(1) == ':') return dir.Left(2);
    return QMCString();
}

void StripTrailingBackslash(QMCString& text) {
    const std::int32_t n = text.GetLength();
    // The n > 1 test keeps a lone "\"; for example, "D:\Data\" becomes "D:\Data".
    if (n > 1 && text.GetAt(n - 1) == '\\') text = text.Left(n - 1);
}

void GetProfileFileName(QMCString& fileName) {
    const QMCString plain = Text(kIniNameId, "pw32.ini");
    const QMCString programDir = GetProgramDirectory();
    QMCString mmapp, pathKey, candidate;
    // When either name is missing from the string table, the candidate stays empty and the search
    // moves on to the program folder.
    if (mmapp.LoadString(kMmappId) && pathKey.LoadString(kPathKeyId)) {
        char buffer[512];
        // This reads the system-wide profile rather than a private file; an empty answer means no
        // install file is known.
        plat::GetProfileStringA(mmapp.CStr(), pathKey.CStr(), "", buffer, sizeof buffer);
        // With no installation file its keys read empty, and the title's
        // candidate is the plain name in the root folder; they are not read
        // then (reading a file without a name is a failure on the user
        // data channel, twice for every settings file looked for).
        const QMCString installFile(buffer);
        const auto installed = [&installFile](const QMCString& section, const char* key) {
            return installFile.IsEmpty() ? QMCString() : ReadString(section, key, "", installFile);
        };
        const QMCString developer = installed("InstalledApp", "Developer");
        bool chosen = false;
        // Only the exact text "1" marks a developer, and the developer copy is used only when that
        // file exists.
        if (developer.IsEqual("1")) {
            candidate = programDir + plain;
            chosen = FileExists(candidate) != 0;
        }
        QMCString title;
        if (!chosen && title.LoadString(kTitleNameId)) {
            candidate = installed(title, "path") + "\\" + plain;
        }
    }
    if (!candidate.IsEmpty() && FileExists(candidate)) {
        fileName = candidate;
        return;
    }
    candidate = programDir + plain;
    if (!programDir.IsEmpty() && FileExists(candidate)) {
        fileName = candidate;
        return;
    }
    // With a bare name, the profile API looks in the Windows directory.
    fileName = plain;
}

void ReadProfileSettings() {
    QMCProfileSettings& s = GetProfileSettings();
    // The file is looked for again on every read, so a settings file that appeared after start-up
    // is found.
    GetProfileFileName(s.m_FileName);
    const QMCString& file = s.m_FileName;
    const QMCString section = Text(kSectionId, "Directory");

    s.m_NetWork = ReadFlag(section, "NetWork", file);
    s.m_Country = ReadString(section, "Country", "", file);

    // The data path: a path without a drive, an empty one too, is on the
    // program's drive. Keeping a network name (\\server\share) as it stands
    // mends a fault: a drive in front of it names no folder at all.
    QMCString data = ReadString(section, Text(kDataKeyId, "Data").CStr(), "", file);
    // For example, with the program on C:, "\Data" becomes "C:\Data" and "" becomes "C:", while
    // "E:\Data" stays as it is.
    const bool hasDrive = data.GetLength() >= 2 && data.GetAt(1) == ':';
    const bool network = data.GetLength() >= 2 && data.GetAt(0) == '\\' && data.GetAt(1) == '\\';
    if (!hasDrive && !network) data = GetProgramDrive() + data;
    StripTrailingBackslash(data);
    s.m_DataPath = data;

    s.m_PagesPath = ReadString(section, Text(kPagesKeyId, "Pages").CStr(), "", file);
    StripTrailingBackslash(s.m_PagesPath);
    const QMCString spfDefault = GetProgramDirectory() + "SPF";
    s.m_SpfPath = ReadString(section, "SPFPath", spfDefault.CStr(), file);
    // Set once the paths are in, before the flags are read.
    s.m_PathsRead = 1;

    s.m_CanScrunge = ReadFlag(section, Text(kCanScrungeId, "CanScrunge").CStr(), file);
    s.m_Munge = ReadFlag(section, Text(kMungeId, "Munge").CStr(), file);
    s.m_MungedSprites = ReadFlag(section, Text(kMungedSpritesId, "MungedSprites").CStr(), file);
    s.m_CanMunge = ReadFlag(section, Text(kCanMungeId, "CanMunge").CStr(), file);
    // The munge paths are cleared when munging is off, so a second read drops values from an
    // earlier one.
    if (s.m_CanMunge) {
        s.m_MungeListPath = ReadString(section, "MungeListPath", "", file);
        s.m_MungeListFile = ReadString(section, "MungeListFile", "", file);
        // Defaults to the data path computed above, so that path must be read first.
        s.m_MungeOutputPath = ReadString(section, "MungeOutputPath", s.m_DataPath.CStr(), file);
        StripTrailingBackslash(s.m_MungeOutputPath);
        s.m_MungeFileSpec = ReadString(section, "MungeFileSpec", "*.*|", file);
    } else {
        s.m_MungeListPath.Empty();
        s.m_MungeListFile.Empty();
        s.m_MungeOutputPath.Empty();
        s.m_MungeFileSpec.Empty();
    }
    s.m_DisplayHotspot = ReadFlag(section, "Display Hotspot", file);
    s.m_ForceScreenPaint = ReadFlag(section, "Force Screen Paint", file);
    // CheckFreeMemory compares against this value, so the file's minimum counts only if this call
    // runs first.
    SetMinimumKRam(ReadInt(section, "MinimumkRAM", 2500, file));
    // -1 stands for no stored window position.
    s.m_Top = ReadInt(section, "Top", -1, file);
    s.m_Left = ReadInt(section, "Left", -1, file);
    s.m_DisplayPageName = ReadFlag(section, "DisplayPageName", file);
    s.m_VolumeLabel = ReadString(section, "VolumeLabel", "", file);
}

QMCFlag GetForceScreenPaint() { return GetProfileSettings().m_ForceScreenPaint; }

void WriteDataPath(const char* path) {
    QMCProfileSettings& s = GetProfileSettings();
    // A null path is stored and written as empty. Unlike a read, no drive is added to a path
    // without one.
    QMCString value(path ? path : "");
    StripTrailingBackslash(value);
    s.m_DataPath = value;
    const QMCString section = Text(kSectionId, "Directory");
    plat::WritePrivateProfileStringA(section.CStr(), Text(kDataKeyId, "Data").CStr(), value.CStr(), IniFile().CStr());
    // The observer is told only after both the stored field and the file hold the new path.
    DataPathObserver().DataPathChanged(s.m_DataPath);
}

std::int32_t GetProfileIntSetting(plat::UINT keyId, std::int32_t defaultValue) {
    QMCString key;
    // A key missing from the string table answers the default without reading the file.
    if (!key.LoadString(keyId)) return defaultValue;
    return GetProfileIntSetting(key.CStr(), defaultValue);
}

std::int32_t GetProfileIntSetting(const char* key, std::int32_t defaultValue) {
    // Reads the file on every call rather than taking the stored fields.
    return ReadInt(Text(kSectionId, "Directory"), key, defaultValue, IniFile());
}

QMCString GetProfileStringSetting(const char* key, const char* defaultValue) {
    return ReadString(Text(kSectionId, "Directory"), key, defaultValue, IniFile());
}

// These references point into the static settings, so they stay valid but change with the next
// read or WriteDataPath.
const QMCString& GetDataPath() { return GetProfileSettings().m_DataPath; }
const QMCString& GetPagesPath() { return GetProfileSettings().m_PagesPath; }
const QMCString& GetCountrySetting() { return GetProfileSettings().m_Country; }
const QMCString& GetVolumeLabelSetting() { return GetProfileSettings().m_VolumeLabel; }
QMCFlag GetNetWorkSetting() { return GetProfileSettings().m_NetWork; }
QMCFlag GetMungeSetting() { return GetProfileSettings().m_Munge; }
QMCFlag GetMungedSpritesSetting() { return GetProfileSettings().m_MungedSprites; }
const QMCString& GetMungeListPath() { return GetProfileSettings().m_MungeListPath; }
QMCFlag ArePathsRead() { return GetProfileSettings().m_PathsRead; }
