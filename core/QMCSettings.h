// QMCSettings: named string and integer values in one section of a settings
// source, either an INI file or the registry, behind one interface. The
// registry form keeps its values under "Software\<company>\<section>"
// (company: string 8000, else "QM Ruzezedazi"); the INI form uses the file
// given, else the "Path" of WIN.INI section "mmapp", else the program's INI
// file. A subsection, when given, is a key below the store's key (registry)
// or the INI section used instead of the store's own.
//
// Nothing is held open between operations, and nothing is reported: every
// operation answers 0 on failure and leaves the out value at the default.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCString.h"

class QMCSettings {
public:
    // An INI flag of 0 selects the registry form.
    QMCSettings(const char* section, QMCFlag iniFlag, const char* fileName = nullptr);
    // The section given as a string-table id.
    QMCSettings(plat::UINT sectionId, QMCFlag iniFlag, const char* fileName = nullptr);
    QMCSettings(const QMCSettings& other) = default;
    QMCSettings& operator=(const QMCSettings& other) = default;
    ~QMCSettings();

    // The current-user flag chooses HKEY_CURRENT_USER over HKEY_LOCAL_MACHINE
    // for registry writes; it does not matter for INI files.
    QMCFlag WriteString(const char* name, const char* text, const char* subsection = nullptr,
                        QMCFlag currentUser = 0);
    QMCFlag WriteInt(const char* name, std::uint32_t value, const char* subsection = nullptr,
                     QMCFlag currentUser = 0);
    // 1 when a value was found (an empty INI value counts as none); the out
    // text holds the default otherwise. Registry reads try the current user
    // first, then the local machine.
    QMCFlag ReadString(const char* name, QMCString& text, const char* subsection = nullptr,
                       const char* defaultText = nullptr);
    // 1 when found (always 1 for an INI file); the default otherwise.
    QMCFlag ReadInt(const char* name, std::int32_t& value, const char* subsection = nullptr,
                    std::int32_t defaultValue = 0);
    // The platform's result (0 is success for the registry).
    std::int32_t Flush();
    QMCFlag DeleteValue(const char* name, const char* subsection = nullptr, QMCFlag currentUser = 0);

    const QMCString& GetIniFileName() const { return m_IniFileName; }
    const QMCString& GetSection() const { return m_Section; }
    QMCFlag IsRegistry() const { return m_Registry; }
    const QMCString& GetRegistryKeyPath() const { return m_RegistryKeyPath; }

private:
    void Init(const char* section, QMCFlag iniFlag, const char* fileName);
    QMCString KeyPath(const char* subsection) const;
    const char* IniSection(const char* subsection) const;

    QMCString m_IniFileName;
    QMCString m_Section;
    QMCFlag m_Registry;
    QMCString m_RegistryKeyPath;
};
