/*
 * Gives each start-up test a fresh temporary program folder, reset profile settings, message-box
 * answers and drives, and fakes or stock answers registered as the services the program asks for.
 * SetUp registers the service scopes and swaps in ScriptedDialog as the dialog runner, which
 * reaches the running test's dialog callback through g_Current. TearDown restores the saved runner
 * and removes the folder before HeadlessTest closes the windows, and only then drops the scopes.
 * WriteIni, WriteFile and ReadIni use binary streams, so the CRLF line ends written stay as
 * written.
 */
#include "tests/app/StartupSupport.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/QMCDataPath.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMainWindowProc.h"
#include "app/QMCTitleStartup.h"
#include "core/QMCByteOrder.h"
#include "core/QMCProfileSettings.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/msgbox.h"

namespace pwtest {

namespace {
// The fixture whose SetUp ran last; ScriptedDialog gets no fixture argument, so it reaches the
// test's callback and record only through this.
StartupTest* g_Current = nullptr;

// Every template id is recorded first, even when no callback is set; with no current fixture or no
// callback the dialog answers -1.
plat::LRESULT ScriptedDialog(plat::HINSTANCE, int templateId, plat::HWND, QMCDialogProc, plat::LPARAM param) {
    if (g_Current == nullptr) return -1;
    g_Current->dialogsShownPush(templateId);
    return g_Current->dialog ? g_Current->dialog(templateId, static_cast<long>(param)) : -1;
}
}  // namespace

// Each field becomes its byte length as a big-endian 16-bit value followed by its bytes, with no
// terminator; for example "UK" becomes 00 02 'U' 'K', and "" becomes just 00 00.
std::string VersionFileBytes(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& s : fields) {
        QMCByteOrder::AppendBE16(out, static_cast<std::uint16_t>(s.size()));
        out += s;
    }
    return out;
}

void StartupTest::SetUp() {
    HeadlessTest::SetUp();
    static int counter = 0;
    // The counter keeps folders apart between tests in one process and the process id between
    // processes; a folder of the same name left by an earlier run is removed first.
    dir = std::filesystem::temp_directory_path() /
          ("pw_fw2_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    GetProfileSettings().Reset();
    plat::ClearMessageBoxAnswers();
    plat::ClearMessageBoxLog();
    plat::ResetDrives();
    pagesScope = std::make_unique<QMCServiceScope<QMCPageWindowService>>(pages);
    pageDataScope = std::make_unique<QMCServiceScope<QMCPageDataService>>(pageData);
    palettesScope = std::make_unique<QMCServiceScope<QMCPaletteService>>(palettes);
    scriptsScope = std::make_unique<QMCServiceScope<QMCScriptEngineService>>(scripts);
    mediaScope = std::make_unique<QMCServiceScope<QMCMediaService>>(media);
    titleStateScope = std::make_unique<QMCServiceScope<QMCTitleStateService>>(GetNoTitleState());
    menuScope = std::make_unique<QMCServiceScope<QMCMenuCommandService>>(GetNoMenuCommands());
    caretScope = std::make_unique<QMCServiceScope<QMCCaretService>>(GetNoCaret());
    coreFrameScope = std::make_unique<QMCServiceScope<QMCMainFrameService>>(GetAppMainFrame());
    dataDiscScope = std::make_unique<QMCServiceScope<QMCDataDiscService>>(GetDataPathDisc());
    g_Current = this;
    savedDialogRunner = SetDialogRunner(ScriptedDialog);
    ResetDataPathRepairOffer();
    ResetMainWindowState();
    SetIdleEnabled(1);
}

void StartupTest::TearDown() {
    if (QMCMainFrame::Get() != nullptr) {
        delete QMCMainFrame::Get();
        QMCMainFrame::Set(nullptr);
    }
    QMCMainFrame::SetMainWindow(nullptr);
    g_Current = nullptr;
    SetDialogRunner(savedDialogRunner);
    GetProfileSettings().Reset();
    plat::ClearMessageBoxAnswers();
    plat::SetMemoryStatusOverride(nullptr);
    plat::SetModuleFileName(nullptr);
    plat::ResetDrives();
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // The windows still open close here; their closing notices still reach
    // the fakes.
    HeadlessTest::TearDown();
    // The scopes are dropped in the reverse of SetUp's order.
    dataDiscScope.reset();
    coreFrameScope.reset();
    caretScope.reset();
    menuScope.reset();
    titleStateScope.reset();
    mediaScope.reset();
    scriptsScope.reset();
    palettesScope.reset();
    pageDataScope.reset();
    pagesScope.reset();
}

// The ini always has a [Directory] section, and a [Drives] section only for non-empty drives text;
// both texts are written as given, so callers join several lines with CRLF themselves.
void StartupTest::WriteIni(const std::string& directory, const std::string& drives) {
    std::ofstream f(dir / "pw32.ini", std::ios::binary);
    f << "[Directory]\r\n" << directory << "\r\n";
    if (!drives.empty()) f << "[Drives]\r\n" << drives << "\r\n";
    // Closed before SetModuleDirectory so the file is complete when the drives are read from it.
    f.close();
    plat::SetModuleDirectory(dir.string().c_str());
}

// Missing folders on the way are created; the stream closes when f leaves scope.
void StartupTest::WriteFile(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path p = dir / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

// Returns the file's bytes unchanged, CRLF line ends included.
std::string StartupTest::ReadIni() const {
    std::ifstream f(dir / "pw32.ini", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace pwtest
