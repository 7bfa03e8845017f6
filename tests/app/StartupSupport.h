// A temporary title folder for start-up tests: pw32.ini, a drive table, a
// data folder with its version file, and scripted dialogs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <memory>

#include "app/QMCDialogRunner.h"
#include "core/QMCCoreServices.h"
#include "core/QMCService.h"
#include "tests/support/FakeServices.h"
#include "tests/support/HeadlessFixture.h"

namespace pwtest {

// The seven strings of a version file.
std::string VersionFileBytes(const std::vector<std::string>& fields);

class StartupTest : public pwtest::HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes pw32.ini ([Directory] lines, then [Drives] lines) and makes the
    // program folder the module's directory (which reads the drives).
    void WriteIni(const std::string& directory, const std::string& drives = "");
    // A file below the program folder.
    void WriteFile(const std::string& relative, const std::string& bytes);
    std::string ReadIni() const;

public:
    // Dialogs answer through this: template id and parameter in, answer out.
    std::function<long(int templateId, long param)> dialog;

protected:
    std::vector<int> dialogsShown;

public:
    void dialogsShownPush(int id) { dialogsShown.push_back(id); }

protected:
    std::filesystem::path dir;
    // The layers above: no page windows and no page data unless a test
    // fills the fakes, palettes without bitmaps.
    pwtest::FakePageWindows pages;
    pwtest::FakePageData pageData;
    pwtest::FakePalettes palettes;
    // The script engine and the media layer answer through fakes; the title
    // state, the menu commands and the caret are "not available".
    pwtest::FakeScriptEngine scripts;
    pwtest::FakeMedia media;
    std::unique_ptr<QMCServiceScope<QMCPageWindowService>> pagesScope;
    std::unique_ptr<QMCServiceScope<QMCPageDataService>> pageDataScope;
    std::unique_ptr<QMCServiceScope<QMCPaletteService>> palettesScope;
    std::unique_ptr<QMCServiceScope<QMCScriptEngineService>> scriptsScope;
    std::unique_ptr<QMCServiceScope<QMCMediaService>> mediaScope;
    std::unique_ptr<QMCServiceScope<QMCTitleStateService>> titleStateScope;
    std::unique_ptr<QMCServiceScope<QMCMenuCommandService>> menuScope;
    std::unique_ptr<QMCServiceScope<QMCCaretService>> caretScope;
    // What the core asks of the framework answers as in the program: the
    // main frame and the data disc checks.
    std::unique_ptr<QMCServiceScope<QMCMainFrameService>> coreFrameScope;
    std::unique_ptr<QMCServiceScope<QMCDataDiscService>> dataDiscScope;
    // The dialog runner in place before the test's scripted one.
    QMCDialogRunner savedDialogRunner = nullptr;
};

}  // namespace pwtest
