/*
 * Implements the GO_URL and ONLINE_SETUP script actions together with the browser set-up they rely
 * on. GO_URL resolves its document's path, pulls the last "URL=" address out of the document's
 * text and copies it to the clipboard. It then opens the link through the launcher library, or
 * through the stored browser with ShellExecute, or only explains how to paste the address. The
 * choice among these lives in three values of the Internet settings store whose names come from
 * string resources, so LoadInternetKeyNames must succeed before any of them is read or written.
 * When no usable browser is stored, ResetBrowserSetup clears the three values and runs
 * SetupBrowser, which offers the launcher, then the system's default program, then a file prompt.
 */
#include "script/QMCWebActions.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "app/QMCDeferredQueue.h"
#include "app/QMCEventTarget.h"
#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCProfileSettings.h"
#include "core/QMCSettings.h"
#include "platform/commdlg.h"
#include "platform/debug.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/version.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "script/QMCFactories.h"
#include "script/QMCGenericActions.h"

namespace {

// Resource ids of the message texts, value names, dialog templates and the dialog's text control,
// each loaded or used by id.
enum : plat::UINT {
    kMsgBrowserFailed = 2601,
    kMsgNeedBrowser = 2602,
    kMsgDefaultBrowser = 2603,
    kMsgInstallBrowser = 2604,
    kMsgLocateTitle = 2605,
    kMsgLocateFilter = 2606,
    kMsgSelectedBrowser = 2607,
    kMsgNeedBrowserLead = 2608,
    kMsgAddressCopied = 2609,
    kMsgHowToPaste = 2610,
    kMsgHowToSetup = 2611,
    kStrInternet = 2700,
    kStrBrowser = 2701,
    kStrNoLaunch = 2702,
    kStrUseLauncher = 2707,
    kMsgLauncherFound = 2708,
    kStrLauncherInstaller = 2709,
    kMsgInstallLauncher = 2710,
    kMsgInstallDone = 2711,
    kDlgConfirmBrowser = 2750,
    kDlgLocateBrowser = 2751,
    kDlgText = 2752,
    kStrTitleName = 1200,
};

// Longest address ScanDocumentAddress keeps. The launcher buffer in Execute is one byte larger, so
// it holds a 400-character address plus its terminating NUL.
constexpr std::size_t kAddressMax = 400;

// The launcher library: its usual name, and the key of the INI file's
// "Directory" section that may name another file.
constexpr const char* kLauncherLibraryName = "LAUNCH32.DLL";
constexpr const char* kLauncherLibraryKey = "LauncherLibrary";

// Value names in the Internet settings store, filled from string resources by
// LoadInternetKeyNames. They hold nothing before that call, which is why Execute and
// ResetBrowserSetup make it first.
QMCString g_BrowserKey, g_NoLaunchKey, g_UseLauncherKey;
// Set by SetDataDirectoryHook. While it is null, ResolveDocument puts an empty directory before a
// document that starts with a backslash.
QMCDataDirectoryHook g_DataDirectoryHook = nullptr;

plat::HWND MainWindow() { return QMCMainFrame::GetMainWindow(); }

// A use-launcher value that cannot be read counts as 0, meaning no launcher.
std::int32_t ReadUseLauncher() {
    std::int32_t value = 0;
    if (GetInternetSettings().ReadInt(g_UseLauncherKey.GetData(), value, nullptr, 0) == 0) return 0;
    return value;
}

// True when the resource string loaded, so callers show or build a message only from texts that
// exist.
bool Load(plat::UINT id, QMCString& text) { return text.LoadString(id) != 0; }

void ShowMessage(plat::UINT id) {
    QMCString text;
    if (Load(id, text)) ShowErrorText(plat::MB_OK, text.GetData());
}

// "iexplore.exe" -> "Iexplore": the file title cut at its first '.' with an
// upper-case first letter.
bool ProgramTitle(const char* path, QMCString& title) {
    // GetFileTitleA returns 0 on success. A nonzero answer, including a title longer than the
    // 99-byte buffer, makes this return false.
    char buffer[99];
    if (plat::GetFileTitleA(path, buffer, sizeof buffer) != 0) return false;
    if (char* dot = std::strchr(buffer, '.')) *dot = '\0';
    // Only an ASCII lower-case first letter is raised; anything else is kept as it is.
    if (buffer[0] >= 'a' && buffer[0] <= 'z') buffer[0] = static_cast<char>(buffer[0] - 'a' + 'A');
    title = buffer;
    return true;
}

// Replaces each "%s" of the pattern with the argument and copies everything else, so "Use %s?"
// with "Mybrowser" gives "Use Mybrowser?". No other format code is treated specially.
std::string Format(const QMCString& pattern, const QMCString& argument) {
    std::string out;
    const char* p = pattern.GetData();
    for (; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += argument.GetData();
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// One of the two browser dialogs (1 Finish/Locate, 2 Back/Cancel). Without
// its template the same choice is asked in an OK/Cancel box.
std::int32_t ShowBrowserDialog(plat::UINT id, const std::string& text) {
    // The text travels to the dialog in a movable global block. BrowserDialogProc receives the
    // block's handle as its WM_INITDIALOG parameter and locks it to fill the text control.
    const std::size_t size = text.size() + 1;
    plat::HGLOBAL block = plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_DDESHARE, size);
    std::intptr_t answer = -1;
    if (block != nullptr) {
        if (void* p = plat::GlobalLock(block)) {
            std::memcpy(p, text.c_str(), size);
            plat::GlobalUnlock(block);
            answer = plat::DialogBoxParamA(nullptr, plat::MAKEINTRESOURCEA(id), MainWindow(), BrowserDialogProc,
                                           reinterpret_cast<plat::LPARAM>(block));
        }
        // The block is freed once DialogBoxParamA returns, since the dialog only reads it while
        // starting.
        plat::GlobalFree(block);
    }
    // Any other answer, such as -1 when the block or the template could not be had, falls back to
    // the message box, where OK maps to 1 and Cancel to 2.
    if (answer == 1 || answer == 2) return static_cast<std::int32_t>(answer);
    return ShowErrorText(plat::MB_OKCANCEL, text.c_str()) == plat::IDOK ? 1 : 2;
}

QMCFlag ChooseLauncher(QMCLauncherLibrary& library) {
    // An m_IsInstalled answer of 0 is taken to mean the launcher is already there, so the user is
    // only asked whether to use it. Yes stores use-launcher 1.
    if (library.IsLoaded() != 0 && library.m_IsInstalled != nullptr && library.m_IsInstalled() == 0) {
        QMCString text;
        if (Load(kMsgLauncherFound, text) && ShowErrorText(plat::MB_YESNO, text.GetData()) == plat::IDYES) {
            GetInternetSettings().WriteInt(g_UseLauncherKey.GetData(), 1);
            return 1;
        }
        return 0;
    }
    QMCString installer;
    // Without an installer name, or with no such file either as given or under the data path, the
    // launcher is not offered at all.
    if (!Load(kStrLauncherInstaller, installer) || installer.IsEmpty() != 0) return 0;
    if (FileExists(installer) == 0) {
        // The installer name is tried first as it stands, then as a file under GetDataPath.
        QMCString other = GetDataPath() + "\\" + installer;
        if (FileExists(other) == 0) return 0;
        installer = other;
    }
    QMCString ask;
    if (!Load(kMsgInstallLauncher, ask) || ShowErrorText(plat::MB_YESNO, ask.GetData()) != plat::IDYES) return 0;
    // Checked after the user agrees. Without a loaded library this returns 0, and SetupBrowser
    // goes on to the other choices.
    if (library.IsLoaded() == 0) {
        PW_DEBUG(App, "online set-up: no launcher library to install with");
        return 0;
    }
    // With the library loaded the user is asked to wait for the
    // installation, also when the library has no install entry; only an
    // install that answered 0 counts. Without it nothing was started.
    std::int32_t result = -1;
    if (library.m_Install != nullptr) {
        result = library.m_Install(installer.GetData());
    } else {
        PW_DEBUG(App, "online set-up: the launcher library has no AOLInstall");
    }
    ShowMessage(kMsgInstallDone);
    if (result != 0) {
        PW_DEBUG(App, "online set-up: the launcher was not installed (%d)", result);
        return 0;
    }
    // Only a successful install stores use-launcher 1, which Execute reads back to route links
    // through the library.
    GetInternetSettings().WriteInt(g_UseLauncherKey.GetData(), 1);
    return 1;
}

// The default program for the document (or for an empty .htm file).
bool FindDefaultBrowser(const char* document, char* browser) {
    // FindExecutableA reports success with a value above 32.
    if (document != nullptr) return reinterpret_cast<std::uintptr_t>(plat::FindExecutableA(document, nullptr, browser)) > 32;
    char temp[999] = {};
    if (plat::GetTempPathA(sizeof temp, temp) == 0) return false;
    // With no document, an empty x.htm is created in the temp folder only so that the program
    // opening .htm files can be asked for. The file is then deleted whatever the answer.
    std::string probe = std::string(temp) + "x.htm";
    plat::HFILE file = plat::_lcreat(probe.c_str(), 0);
    if (file == plat::HFILE_ERROR) return false;
    plat::_lclose(file);
    const bool found = reinterpret_cast<std::uintptr_t>(plat::FindExecutableA(probe.c_str(), nullptr, browser)) > 32;
    plat::DeleteFileA(probe.c_str());
    return found;
}

// The locate loop: the file prompt, then the confirmation (Back asks again).
bool LocateBrowser(QMCString& chosen) {
    QMCString title, filterText, selectedText;
    Load(kMsgLocateTitle, title);
    Load(kMsgLocateFilter, filterText);
    Load(kMsgSelectedBrowser, selectedText);
    // "Programs|*.exe|" -> pairs of NUL-terminated texts.
    std::string filter = filterText.GetData();
    // The common dialog wants the filter as NUL-separated texts ending in a double NUL. The pushed
    // NUL, followed by the string's own terminator, gives that double NUL.
    for (char& c : filter) {
        if (c == '|') c = '\0';
    }
    filter.push_back('\0');
    for (;;) {
        // The name field is reset to "*.exe" on each pass, so Back starts the prompt afresh.
        char file[plat::MAX_PATH] = "*.exe";
        plat::OPENFILENAMEA ofn;
        ofn.hwndOwner = MainWindow();
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrTitle = title.GetData();
        // Cancelling the file prompt ends the whole locate loop with no choice.
        if (plat::GetOpenFileNameA(&ofn) == 0) return false;
        QMCString name;
        if (!ProgramTitle(file, name)) return false;
        // Only Finish (1) keeps the file; Back (2) returns to the prompt.
        if (ShowBrowserDialog(kDlgConfirmBrowser, Format(selectedText, name)) == 1) {
            chosen = file;
            return true;
        }
    }
}

}  // namespace

// ---- settings ----

QMCSettings& GetInternetSettings() {
    // Constructed on first use, so every caller shares the one store.
    static QMCSettings settings(static_cast<plat::UINT>(kStrInternet), 0);
    return settings;
}

QMCFlag LoadInternetKeyNames() {
    // All three names must load. The short-circuit stops at the first failure, leaving the later
    // names as they were.
    if (!Load(kStrBrowser, g_BrowserKey) || !Load(kStrNoLaunch, g_NoLaunchKey) ||
        !Load(kStrUseLauncher, g_UseLauncherKey)) {
        return 0;
    }
    return 1;
}

QMCFlag ReadBrowserPath(char* buffer, std::int32_t size) {
    // A null buffer, or a size of 0 or less, is refused before anything is written.
    if (buffer == nullptr || size <= 0) return 0;
    QMCString path;
    const QMCFlag ok = GetInternetSettings().ReadString(g_BrowserKey.GetData(), path, nullptr, "");
    // At most size-1 characters are copied and the last byte is always set to NUL, so a path
    // longer than the buffer is cut rather than left unterminated.
    std::strncpy(buffer, path.GetData(), static_cast<std::size_t>(size - 1));
    buffer[size - 1] = '\0';
    return ok;
}

QMCFlag WriteBrowserPath(const char* path) {
    // A null path removes the stored browser instead of writing an empty one; ResetBrowserSetup
    // uses this to forget the choice.
    if (path == nullptr) return GetInternetSettings().DeleteValue(g_BrowserKey.GetData());
    return GetInternetSettings().WriteString(g_BrowserKey.GetData(), path);
}

std::int32_t ReadNoLaunch() {
    std::int32_t value = 0;
    // An unreadable value leaves value at 0, meaning launching is allowed.
    GetInternetSettings().ReadInt(g_NoLaunchKey.GetData(), value, nullptr, 0);
    return value;
}

QMCFlag WriteNoLaunch(std::int32_t value) {
    return GetInternetSettings().WriteInt(g_NoLaunchKey.GetData(), static_cast<std::uint32_t>(value));
}

void SetDataDirectoryHook(QMCDataDirectoryHook hook) { g_DataDirectoryHook = hook; }

// ---- helpers ----

std::string ScanDocumentAddress(const char* path) {
    std::string address;
    if (path == nullptr) return address;
    // A null path, or a file that cannot be opened, yields an empty address.
    plat::HFILE file = plat::_lopen(path, plat::OF_READ);
    if (file == plat::HFILE_ERROR) return address;
    // States: 0 looking for U, 1 after U, 2 after UR, 3 after URL, 4 taking.
    int state = 0;
    std::string current;
    char buffer[4096];
    for (;;) {
        const plat::UINT got = plat::_lread(file, buffer, sizeof buffer);
        // _lread gives 0 at the end of the file and HFILE_ERROR on failure; both end the scan.
        if (got == 0 || got == static_cast<plat::UINT>(plat::HFILE_ERROR)) break;
        for (plat::UINT i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (state == 4) {
                // The address ends at a quote, blank, semicolon or line break, or once 400
                // characters have been taken. A later "URL=" replaces an earlier address, so the
                // last one wins.
                if (c == '"' || c == ' ' || c == ';' || c == '\r' || c == '\n' || current.size() >= kAddressMax) {
                    address = current;
                    state = 0;
                    // The character that ended it may begin the next "URL=".
                } else {
                    current += c;
                    continue;
                }
            }
            // Matching is case-insensitive: "url=" and "Url=" count as well as "URL=".
            const char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            if (state == 3 && c == '=') {
                state = 4;
                current.clear();
            } else if (state == 2 && u == 'L') {
                state = 3;
            } else if (state == 1 && u == 'R') {
                state = 2;
            } else {
                // A character that breaks the match restarts it, and a 'U' starts a new one, so
                // "UURL=abc;" still gives "abc".
                state = (u == 'U') ? 1 : 0;
            }
        }
    }
    // An address running to the end of the file is kept even without a closing character.
    if (state == 4) address = current;
    plat::_lclose(file);
    return address;
}

void CopyTextToClipboard(const char* text) {
    if (text == nullptr) return;
    const std::size_t size = std::strlen(text) + 1;
    plat::HGLOBAL block = plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_DDESHARE, size);
    if (block == nullptr) return;
    void* p = plat::GlobalLock(block);
    if (p == nullptr) {
        plat::GlobalFree(block);
        return;
    }
    std::memcpy(p, text, size);
    plat::GlobalUnlock(block);
    // Until the clipboard accepts the block, the block is still this function's to free, so each
    // failure path frees it.
    if (plat::OpenClipboard(MainWindow()) == 0) {
        plat::GlobalFree(block);
        return;
    }
    plat::EmptyClipboard();
    // On success the clipboard owns the block, so it must not be freed here. EmptyClipboard before
    // this call makes the opening window the clipboard's owner.
    if (plat::SetClipboardData(plat::CF_TEXT, block) == nullptr) plat::GlobalFree(block);
    plat::CloseClipboard();
}

// ---- launcher library ----

QMCLauncherLibrary::QMCLauncherLibrary() {
    // The library file comes from the profile setting, defaulting to kLauncherLibraryName.
    const QMCString file = GetProfileStringSetting(kLauncherLibraryKey, kLauncherLibraryName);
    m_Module = plat::LoadLibraryA(file.GetData());
    if (m_Module == nullptr) {
        PW_DEBUG(App, "no launcher library (%s)", file.GetData());
        return;
    }
    // Any entry may be missing, so callers check the pointer they use as well as IsLoaded.
    m_IsInstalled = reinterpret_cast<IsInstalledProc>(plat::GetProcAddress(m_Module, "AOLIsInstalledAndRegistered"));
    m_Install = reinterpret_cast<InstallProc>(plat::GetProcAddress(m_Module, "AOLInstall"));
    m_Launch = reinterpret_cast<LaunchProc>(plat::GetProcAddress(m_Module, "AOLLaunch"));
}

QMCLauncherLibrary::~QMCLauncherLibrary() {
    // The library lives only as long as this object, so function pointers taken from it must not
    // be used after it is destroyed.
    if (m_Module != nullptr) plat::FreeLibrary(m_Module);
}

// ---- set-up ----

QMCFlag SetupBrowser(const char* document) {
    // Loaded for the set-up only and freed when this function returns.
    QMCLauncherLibrary library;
    // The launcher is offered first; once it is chosen, no browser path is written.
    if (ChooseLauncher(library) != 0) return 1;

    char browser[plat::MAX_PATH] = {};
    QMCString chosen;
    bool haveChoice = false;
    QMCString title;
    // The default program is offered first, by name, in a Yes/No question.
    if (FindDefaultBrowser(document, browser) && ProgramTitle(browser, title)) {
        QMCString lead, question;
        if (Load(kMsgNeedBrowserLead, lead) && Load(kMsgDefaultBrowser, question)) {
            const std::string text = std::string(lead.GetData()) + Format(question, title);
            if (ShowErrorText(plat::MB_YESNO, text.c_str()) == plat::IDYES) {
                chosen = browser;
                haveChoice = true;
            }
        }
    }
    if (!haveChoice) {
        QMCString need, install;
        // 1 stands for Locate, the path taken when the texts are missing and no dialog is shown.
        std::int32_t answer = 1;
        if (Load(kMsgNeedBrowser, need) && Load(kMsgInstallBrowser, install)) {
            answer = ShowBrowserDialog(kDlgLocateBrowser, std::string(need.GetData()) + install.GetData());
        }
        // Back/Cancel (2) records that no browser should be launched, so Execute stops asking on
        // later links.
        if (answer == 2) {
            WriteNoLaunch(1);
            return 0;
        }
        haveChoice = LocateBrowser(chosen);
    }
    // Nothing is written when the locate loop ended without a choice.
    if (!haveChoice) return 0;
    WriteBrowserPath(chosen.GetData());
    return 1;
}

QMCFlag ResetBrowserSetup(const char* document) {
    // The key names are loaded here because the calls below and SetupBrowser all use them.
    if (LoadInternetKeyNames() == 0) return 0;
    WriteBrowserPath(nullptr);
    WriteNoLaunch(0);
    // All three values are cleared before SetupBrowser, so only what the new set-up writes
    // remains.
    GetInternetSettings().DeleteValue(g_UseLauncherKey.GetData());
    return SetupBrowser(document);
}

plat::LRESULT BrowserDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_INITDIALOG) {
        QMCString caption;
        if (caption.LoadString(kStrTitleName) != 0) plat::SetWindowTextA(dialog, caption.GetData());
        auto block = reinterpret_cast<plat::HGLOBAL>(lParam);
        if (const char* text = block != nullptr ? static_cast<const char*>(plat::GlobalLock(block)) : nullptr) {
            plat::SetWindowTextA(plat::GetDlgItem(dialog, kDlgText), text);
            plat::GlobalUnlock(block);
        }
        plat::RECT desktop{}, own{};
        plat::GetWindowRect(plat::GetDesktopWindow(), &desktop);
        plat::GetWindowRect(dialog, &own);
        // Centres the dialog on the desktop: a 1024-pixel-wide desktop and a 300-pixel-wide dialog
        // give left = (1024 - 300) / 2 = 362.
        const int left = ((desktop.right - desktop.left) - (own.right - own.left)) / 2;
        const int top = ((desktop.bottom - desktop.top) - (own.bottom - own.top)) / 2;
        plat::SetWindowPos(dialog, nullptr, left, top, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
        return plat::TRUE;
    }
    // The control id is the low word of wParam. Only ids 1 and 2 close the dialog, and that id
    // becomes DialogBoxParamA's answer in ShowBrowserDialog.
    if (message == plat::WM_COMMAND && ((wParam & 0xFFFF) == 1 || (wParam & 0xFFFF) == 2)) {
        plat::EndDialog(dialog, static_cast<plat::INT_PTR>(wParam & 0xFFFF));
        return plat::TRUE;
    }
    return plat::FALSE;
}

// ---- GO_URL ----

QMCGoUrlAction::QMCGoUrlAction() { m_TypeId = g_Act_GO_URL; }

QMCFlag QMCGoUrlAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    // The owner is kept even when the strings below fail to read.
    m_Owner = owner;
    QMCOwnedString document, address;
    archive.ReadString(document);
    archive.ReadString(address);
    m_Document = document;
    m_LauncherAddress = address;
    // Both strings are assigned whatever the archive's state; only the return value reports a
    // cut-short record.
    return archive.Fail() != 0 ? 0 : 1;
}

QMCFlag QMCGoUrlAction::Setup(const QMCBaseString& document, QMCEventTarget* owner,
                              const QMCBaseString& launcherAddress) {
    m_Document = document;
    m_Owner = owner;
    m_LauncherAddress = launcherAddress;
    return 1;
}

void QMCGoUrlAction::CopyFrom(const QMCGoUrlAction& source) {
    // The owner is left as it is; only the document and the launcher address are copied.
    if (&source == this) return;
    m_Document = source.m_Document;
    m_LauncherAddress = source.m_LauncherAddress;
}

QMCFlag QMCGoUrlAction::Trigger() {
    // An action without a document does nothing and reports 0.
    if (m_Document.IsEmpty() != 0) return 0;
    auto* fresh = new (std::nothrow) QMCGoUrlAction();
    if (fresh == nullptr) return 0;
    // The copy carries this action's document, owner and launcher address, and QueueFresh receives
    // it together with this action.
    fresh->Setup(m_Document, m_Owner, m_LauncherAddress);
    return QueueFresh(fresh, *this);
}

QMCString QMCGoUrlAction::ResolveDocument() {
    // A leading backslash marks a path under the hook's data directory. For example, directory
    // "C:\Data" and document "\Links\Site.url" give "C:\Data\Links\Site.url".
    if (m_Document.GetData()[0] == '\\') {
        QMCString directory;
        if (g_DataDirectoryHook != nullptr) g_DataDirectoryHook(directory);
        return directory + m_Document;
    }
    // Otherwise the document is taken as relative to the owner's page data path. Without a panel
    // or page target the path stays empty and the document is used as it is.
    if (m_Owner != nullptr) {
        QMCString path;
        if (QMCEventTarget* panel = m_Owner->GetPanel()) {
            if (QMCEventTarget* page = panel->GetPageTarget()) page->GetDataPath(path);
        }
        return path + m_Document;
    }
    return m_Document;
}

QMCFlag QMCGoUrlAction::Execute() {
    if (LoadInternetKeyNames() == 0) return 0;
    const QMCString document = ResolveDocument();
    const std::string scanned = ScanDocumentAddress(document.GetData());
    // The clipboard gets the web address the document carries, the one that
    // message 2609 says was copied and that the user is to paste into a
    // browser; not the document's file name (the document's own name only
    // when it holds no address).
    CopyTextToClipboard(scanned.empty() ? document.GetData() : scanned.c_str());

    std::int32_t useLauncher = ReadUseLauncher();
    char browser[512] = {};
    bool haveBrowser = false;
    // The stored browser is looked for only when launching is allowed and no launcher is chosen.
    if (ReadNoLaunch() == 0 && useLauncher == 0) {
        for (;;) {
            // A stored path must be non-empty and must name an existing file to be used.
            if (ReadBrowserPath(browser, sizeof browser) != 0 && browser[0] != '\0' && FileExists(browser) != 0) {
                haveBrowser = true;
                break;
            }
            const QMCFlag setUp = ResetBrowserSetup(document.GetData());
            useLauncher = ReadUseLauncher();
            // The loop tries again after a set-up that stored a browser. It stops when set-up
            // fails or picks the launcher.
            if (useLauncher != 0 || setUp == 0) break;
        }
    }

    if (useLauncher != 0) {
        QMCLauncherLibrary library;
        // Without the library or its launch entry nothing is opened, yet the action still reports
        // 1.
        if (library.IsLoaded() != 0 && library.m_Launch != nullptr) {
            std::int32_t result = 0;
            bool called = false;
            // An address given with the action wins over the one scanned from the document; with
            // neither, the launcher is not called.
            if (m_LauncherAddress.IsEmpty() == 0) {
                result = library.m_Launch(0, 0, 0, 0, m_LauncherAddress.GetData(), nullptr);
                called = true;
            } else if (!scanned.empty()) {
                char buffer[kAddressMax + 1] = {};
                // The scanned address is at most 400 characters, so it fits the 401-byte buffer
                // with its NUL. The copy is needed because the launch entry takes a writable
                // buffer.
                std::memcpy(buffer, scanned.c_str(), scanned.size());
                result = library.m_Launch(0, 0, 0, 0, nullptr, buffer);
                called = true;
            }
            // A nonzero launch result is treated as a failure.
            if (called && result != 0) ShowMessage(kMsgBrowserFailed);
        }
        return 1;
    }
    if (haveBrowser) {
        // The document is handed over as one argument, whatever blanks it holds.
        const auto result = reinterpret_cast<std::uintptr_t>(
            plat::ShellExecuteA(MainWindow(), "open", browser, document.GetData(), nullptr, plat::SW_SHOW));
        // ShellExecuteA answers 32 or less on failure.
        if (result <= 32) ShowMessage(kMsgBrowserFailed);
        return 1;
    }
    // With no browser and no launcher, the user only learns that the address was copied and how to
    // paste it or set a browser up.
    QMCString copied, paste, setup;
    if (Load(kMsgAddressCopied, copied) && Load(kMsgHowToPaste, paste) && Load(kMsgHowToSetup, setup)) {
        const std::string text = std::string(copied.GetData()) + paste.GetData() + setup.GetData();
        ShowErrorText(plat::MB_OK, text.c_str());
    }
    return 1;
}

// ---- ONLINE_SETUP ----

QMCOnlineSetupAction::QMCOnlineSetupAction() { m_TypeId = g_Act_ONLINE_SETUP; }

QMCFlag QMCOnlineSetupAction::ReadParameters(QMCArchive&, QMCEventTarget* owner) {
    // This action reads no parameters from the archive; only the owner is kept.
    m_Owner = owner;
    return 1;
}

QMCFlag QMCOnlineSetupAction::Trigger() { return QueueFresh(new (std::nothrow) QMCOnlineSetupAction(), *this); }

QMCFlag QMCOnlineSetupAction::Execute() {
    // Set-up runs with no document, so the default program is sought through a temporary .htm
    // file.
    ResetBrowserSetup(nullptr);
    return 1;
}

void RegisterWebActions() {
    // Each action keyword is tied to a factory for its class.
    RegisterActionClass(KwAct::GO_URL, MakeActionClass<QMCGoUrlAction>());
    RegisterActionClass(KwAct::ONLINE_SETUP, MakeActionClass<QMCOnlineSetupAction>());
}
