// The profile settings: the program's own INI file ("pw32.ini"), section
// "Directory", read once at start-up into process-wide settings: where the
// data and pages are, the network and country choices, the expected CD
// volume label and a few switches. The data-path chooser writes the data
// path back.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCString.h"

class QMCProfileSettings {
public:
    QMCFlag m_NetWork = 0;
    QMCString m_Country;
    QMCString m_DataPath;
    QMCString m_PagesPath;
    QMCString m_SpfPath;
    QMCFlag m_CanScrunge = 0;
    QMCFlag m_Munge = 0;
    QMCFlag m_MungedSprites = 0;
    QMCFlag m_CanMunge = 0;
    QMCString m_MungeListPath;
    QMCString m_MungeListFile;
    QMCString m_MungeOutputPath;
    QMCString m_MungeFileSpec;
    QMCFlag m_DisplayHotspot = 0;
    QMCFlag m_ForceScreenPaint = 0;
    std::int32_t m_Top = -1;
    std::int32_t m_Left = -1;
    QMCFlag m_DisplayPageName = 0;
    QMCString m_VolumeLabel;
    // 1 once the paths have been read (the text styles test it).
    QMCFlag m_PathsRead = 0;
    // The INI file the settings were read from.
    QMCString m_FileName;

    // Back to the state before anything was read (tests).
    void Reset();
};

// The settings of the process.
QMCProfileSettings& GetProfileSettings();

// Reads section "Directory" of the INI file into the settings (and the
// memory guard's minimum).
void ReadProfileSettings();
// The INI file's full name: the developer copy or the installed copy named by
// the shared installation file (WIN.INI [mmapp] path), else the one in the
// program's directory, else the plain name "pw32.ini".
void GetProfileFileName(QMCString& fileName);
QMCFlag GetForceScreenPaint();
// Stores a new data path (without a trailing backslash), writes it as "Data"
// to the INI file and hands it to the template store.
void WriteDataPath(const char* path);
// An integer of section "Directory" of the INI file.
std::int32_t GetProfileIntSetting(plat::UINT keyId, std::int32_t defaultValue);
std::int32_t GetProfileIntSetting(const char* key, std::int32_t defaultValue);
// A text of section "Directory" of the INI file.
QMCString GetProfileStringSetting(const char* key, const char* defaultValue);
// Removes one trailing backslash from a text longer than one character.
void StripTrailingBackslash(QMCString& text);

// Readers of single settings.
const QMCString& GetDataPath();
const QMCString& GetPagesPath();
const QMCString& GetCountrySetting();
const QMCString& GetVolumeLabelSetting();
QMCFlag GetNetWorkSetting();
QMCFlag GetMungeSetting();
QMCFlag GetMungedSpritesSetting();
const QMCString& GetMungeListPath();
// 1 once ReadProfileSettings has read the paths.
QMCFlag ArePathsRead();

// The program's directory with a trailing backslash (Windows form), and its
// drive ("C:"), from the module file name.
QMCString GetProgramDirectory();
QMCString GetProgramDrive();
