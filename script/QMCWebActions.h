// Web links and online set-up. GO_URL opens a document of the title (a file
// whose text carries a web address after "URL=") in the user's browser, or,
// when no browser may be started, copies the address to the clipboard and
// says how to use it. ONLINE_SETUP lets the user choose the browser again.
// The choice is kept in the registry form of the settings store, section
// "Internet". The online-service launcher library ("LAUNCH32.DLL", or the
// file that "LauncherLibrary" of the INI file's "Directory" section names)
// is a shared library loaded only while a link is followed or the set-up
// runs; its installer is offered when the file that string 2709 names is
// found as it stands or under the data path.
#pragma once

#include <cstdint>
#include <string>

#include "core/QMCString.h"
#include "platform/win_types.h"
#include "script/QMCAction.h"

class QMCSettings;

class QMCGoUrlAction : public QMCAction {
public:
    QMCGoUrlAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Trigger() override;
    QMCFlag Execute() override;
    QMCFlag Setup(const QMCBaseString& document, QMCEventTarget* owner, const QMCBaseString& launcherAddress);
    void CopyFrom(const QMCGoUrlAction& source);

    const QMCString& GetDocument() const { return m_Document; }
    const QMCString& GetLauncherAddress() const { return m_LauncherAddress; }
    // The document's path: "\..." under the template store's data
    // directory, else under the data path of the owner's page.
    QMCString ResolveDocument();

private:
    QMCString m_Document;
    QMCString m_LauncherAddress;
};

class QMCOnlineSetupAction : public QMCAction {
public:
    QMCOnlineSetupAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Trigger() override;
    QMCFlag Execute() override;
};

// The launcher library, loaded for one use.
class QMCLauncherLibrary {
public:
    QMCLauncherLibrary();
    ~QMCLauncherLibrary();
    QMCLauncherLibrary(const QMCLauncherLibrary&) = delete;
    QMCLauncherLibrary& operator=(const QMCLauncherLibrary&) = delete;
    QMCFlag IsLoaded() const { return m_Module != nullptr ? 1 : 0; }

    using IsInstalledProc = std::int32_t (*)();
    using InstallProc = std::int32_t (*)(const char* installer);
    using LaunchProc = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char* address,
                                        char* documentAddress);
    IsInstalledProc m_IsInstalled = nullptr;
    InstallProc m_Install = nullptr;
    LaunchProc m_Launch = nullptr;

private:
    plat::HMODULE m_Module = nullptr;
};

// The "Internet" settings store of the program (registry form).
QMCSettings& GetInternetSettings();
// Loads the three value names; 0 when one cannot be loaded.
QMCFlag LoadInternetKeyNames();
QMCFlag ReadBrowserPath(char* buffer, std::int32_t size);
QMCFlag WriteBrowserPath(const char* path);
std::int32_t ReadNoLaunch();
QMCFlag WriteNoLaunch(std::int32_t value);

// The last "URL=" address of the document (at most 400 characters; empty
// when the document has none or cannot be read).
std::string ScanDocumentAddress(const char* path);
void CopyTextToClipboard(const char* text);
// 1 when a browser or the launcher was chosen.
QMCFlag SetupBrowser(const char* document);
// Forgets the choice, then SetupBrowser.
QMCFlag ResetBrowserSetup(const char* document);
plat::LRESULT BrowserDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// Where GO_URL finds the template store's data directory (the layer that
// owns the store installs it).
using QMCDataDirectoryHook = void (*)(QMCString& directory);
void SetDataDirectoryHook(QMCDataDirectoryHook hook);

void RegisterWebActions();
