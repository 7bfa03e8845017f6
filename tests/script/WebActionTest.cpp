// GO_URL and ONLINE_SETUP: the address scan, the clipboard copy of the
// address, the settings kept in the registry form of the store, and the
// browser started through the desktop shell (recorded headless).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/QMCDeferredQueue.h"
#include "core/QMCErrorReport.h"
#include "core/QMCProfileSettings.h"
#include "core/QMCSettings.h"
#include "platform/config_dir.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/version.h"
#include "script/QMCWebActions.h"
#include "tests/support/HeadlessFixture.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary directory, named from the process id and the test name, with
// the user config directory inside it. Settings written by one test therefore never reach another.
// The shell, message box and dialog logs and their queued answers are cleared, so expectations see
// only the calls the test itself causes.
class WebActionTest : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        dir = fs::temp_directory_path() / ("pw_web_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an earlier run with the same process id and test name before the
        // folders are made again.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Settings are pointed at the fresh config folder before the internet key names load, so
        // every test starts with no stored browser, NoLaunch or launcher value.
        plat::SetUserConfigDirectory((dir / "config").string().c_str());
        fs::create_directories(dir / "config");
        SetStartedFlag(1);
        plat::ClearShellLog();
        plat::ClearMessageBoxLog();
        plat::ClearMessageBoxAnswers();
        plat::ClearDialogActions();
        plat::ClearDialogLog();
        // The default opener names a file nobody writes, so there is nothing to open unless a test
        // sets its own opener, as MissingBrowser does.
        plat::SetDesktopOpener((dir / "no-opener").string());
        // The tests read and write the internet settings by name, so a failed key load or a
        // non-registry form stops each test here instead of failing later in confusing ways.
        ASSERT_EQ(LoadInternetKeyNames(), 1);
        ASSERT_EQ(GetInternetSettings().IsRegistry(), 1);
        // A fresh queue per test; EmptyDocumentIsNotQueued counts what Trigger puts on it, so it
        // must start with nothing pending.
        queue = new QMCDeferredQueue();
    }
    void TearDown() override {
        // TearDown undoes SetUp in reverse: the queue goes, then the opener and config directory
        // are reset before the folder is removed.
        delete queue;
        plat::SetDesktopOpener("");
        plat::SetUserConfigDirectory(nullptr);
        fs::remove_all(dir);
        HeadlessTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        // Binary mode keeps the "\r\n" of the test texts byte for byte for the address scan.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // v is primed with the fallback, and the fallback is also passed as the default, so an absent
    // name reads back as fallback.
    std::int32_t ReadInt(const char* name, std::int32_t fallback) {
        std::int32_t v = fallback;
        GetInternetSettings().ReadInt(name, v, nullptr, fallback);
        return v;
    }
    // True only when a string value is stored under the name; used to check that set-up steps left
    // Browser and the launcher value unset.
    bool HasValue(const char* name) {
        QMCString text;
        return GetInternetSettings().ReadString(name, text) != 0;
    }

    fs::path dir;
    QMCDeferredQueue* queue = nullptr;
};

// The cases trace the scan. The key matches in any case ("url=", "UrL="), even inside a longer
// word ("UURL=x y" gives "x"), and the last match wins ("second"). A blank before '=' or a leading
// quote gives an empty address. The address ends at a blank, a line end, ';' or a quote.
TEST_F(WebActionTest, AddressScanTakesTheLastUrlEqualsInAnyCase) {
    struct Case {
        const char* text;
        std::string address;
    } cases[] = {
        {"[InternetShortcut]\r\nURL=http://a.example/x\r\n", "http://a.example/x"},
        {"url=http://lower.example", "http://lower.example"},
        {"UURL=x y", "x"},
        {"URL=first\nsome text URL=second;rest", "second"},
        {"URL =x", ""},
        {"URL=\"quoted\"", ""},
        {"no address here", ""},
        {"UrL=mixed\"tail", "mixed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScanDocumentAddress(Write("doc.url", c.text).c_str()), c.address) << c.text;
    }
    // 500 characters after "URL=" come back as the first 400, so the scanned address is capped at
    // 400 characters.
    const std::string longAddress(500, 'a');
    EXPECT_EQ(ScanDocumentAddress(Write("long.url", "URL=" + longAddress).c_str()), std::string(400, 'a'));
    // A file that cannot be opened yields an empty address, not a failure.
    EXPECT_EQ(ScanDocumentAddress((dir / "missing.url").string().c_str()), "");
}

// With NoLaunch 1, Execute still returns 1 but starts nothing. It copies the address and shows a
// single box that begins with the copy notice and points to the Options dialog.
TEST_F(WebActionTest, NoLaunchCopiesTheAddressAndExplains) {
    const std::string doc = Write("site.url", "URL=http://www.example.com/atlas\n");
    WriteNoLaunch(1);
    QMCGoUrlAction go;
    go.Setup(QMCBaseString(doc.c_str()), nullptr, QMCBaseString(""));
    EXPECT_EQ(go.Execute(), 1);
    // The address itself is on the clipboard, as the message says.
    EXPECT_EQ(plat::GetClipboardTextForTest(), "http://www.example.com/atlas");
    EXPECT_TRUE(plat::GetShellLog().empty());
    ASSERT_EQ(plat::GetMessageBoxLog().size(), 1u);
    const std::string& text = plat::GetMessageBoxLog()[0].text;
    // rfind with position 0 checks that the text starts with the sentence.
    EXPECT_EQ(text.rfind("The Internet Web site address for this product has been copied to the clipboard.", 0), 0u);
    EXPECT_NE(text.find("Ctrl+V or Shift+Insert"), std::string::npos);
    EXPECT_NE(text.find("'Online Setup' in the Options dialog."), std::string::npos);
}

// The document name holds a blank and a ';', and it must reach the browser as one parameters
// string, neither split nor quoted.
TEST_F(WebActionTest, ChosenBrowserGetsTheDocumentAsOneArgument) {
    const std::string browser = Write("my browser", "#!/bin/sh\n");
    const std::string doc = Write("a site; with blanks.url", "URL=http://x.example\n");
    WriteBrowserPath(browser.c_str());
    QMCGoUrlAction go;
    go.Setup(QMCBaseString(doc.c_str()), nullptr, QMCBaseString(""));
    EXPECT_EQ(go.Execute(), 1);
    ASSERT_EQ(plat::GetShellLog().size(), 1u);
    EXPECT_EQ(plat::GetShellLog()[0].file, browser);
    EXPECT_EQ(plat::GetShellLog()[0].parameters, doc);
    EXPECT_EQ(plat::GetShellLog()[0].show, plat::SW_SHOW);
    EXPECT_TRUE(plat::GetMessageBoxLog().empty());
}

TEST_F(WebActionTest, MissingBrowserRunsTheSetUpAgainAndTakesTheDefault) {
    const std::string opener = Write("xdg-open", "#!/bin/sh\n");
    plat::SetDesktopOpener(opener);
    const std::string doc = Write("site.url", "URL=http://x.example\n");
    // This file is never written, so the stored browser path names nothing on disk.
    WriteBrowserPath((dir / "deleted-browser").string().c_str());
    // The one queued Yes answers the box that offers the default opener.
    plat::PushMessageBoxAnswer(plat::IDYES);
    QMCGoUrlAction go;
    go.Setup(QMCBaseString(doc.c_str()), nullptr, QMCBaseString(""));
    EXPECT_EQ(go.Execute(), 1);
    ASSERT_EQ(plat::GetMessageBoxLog().size(), 1u);
    // The box names the default browser by the opener's file name with its first letter raised.
    EXPECT_NE(plat::GetMessageBoxLog()[0].text.find("Your default Web browser is Xdg-open."), std::string::npos);
    ASSERT_EQ(plat::GetShellLog().size(), 1u);
    EXPECT_EQ(plat::GetShellLog()[0].file, opener);
    // Accepting stores the opener as the browser path and sets NoLaunch back to 0.
    char stored[512] = {};
    ReadBrowserPath(stored, sizeof stored);
    EXPECT_EQ(std::string(stored), opener);
    EXPECT_EQ(ReadNoLaunch(), 0);
}

// With no browser and no opener, GO_URL shows the locate dialog. Cancelling it (press 2) stores
// NoLaunch 1 and neither Browser nor the launcher value, launches nothing and falls back to the
// copy notice.
TEST_F(WebActionTest, CancelInTheLocateStepOnlyCopiesFromThenOn) {
    const std::string doc = Write("site.url", "URL=http://x.example\n");
    std::string shown, caption;
    // The callback runs while dialog "#2751" is open and captures the text of item 2752 and the
    // window caption for the checks below.
    plat::PushDialogCall(
        [&](plat::HWND d) {
            char buffer[1024] = {};
            plat::GetWindowTextA(plat::GetDlgItem(d, 2752), buffer, sizeof buffer);
            shown = buffer;
            plat::GetWindowTextA(d, buffer, sizeof buffer);
            caption = buffer;
        },
        "#2751");
    plat::PushDialogPress(2, "#2751");
    QMCGoUrlAction go;
    go.Setup(QMCBaseString(doc.c_str()), nullptr, QMCBaseString(""));
    EXPECT_EQ(go.Execute(), 1);
    // Only the locate dialog was opened, once.
    EXPECT_EQ(plat::GetDialogLog(), (std::vector<std::string>{"#2751"}));
    EXPECT_EQ(shown.rfind("To use the Online features in this title", 0), 0u);
    EXPECT_NE(shown.find("install a browser first."), std::string::npos);
    EXPECT_EQ(caption, "PW32 World Atlas");
    EXPECT_EQ(ReadNoLaunch(), 1);
    EXPECT_FALSE(HasValue("Browser"));
    EXPECT_FALSE(HasValue("UseAOL"));
    EXPECT_TRUE(plat::GetShellLog().empty());
    // Then the copy notice.
    ASSERT_EQ(plat::GetMessageBoxLog().size(), 1u);

    // ONLINE_SETUP clears the values first; cancelling again leaves NoLaunch 1 only.
    plat::PushDialogPress(2, "#2751");
    // Run directly rather than from a link; the cancel queued just above answers its locate
    // dialog.
    QMCOnlineSetupAction setup;
    EXPECT_EQ(setup.Execute(), 1);
    EXPECT_EQ(ReadNoLaunch(), 1);
    EXPECT_FALSE(HasValue("Browser"));
}

// Starting from NoLaunch 1 and a stored browser, set-up clears both. Locate followed by a
// cancelled file prompt stores no browser and leaves NoLaunch 0, unlike cancelling the locate
// dialog itself.
TEST_F(WebActionTest, LocateThenCancelledFilePromptChoosesNothing) {
    WriteNoLaunch(1);
    WriteBrowserPath("/somewhere/browser");
    plat::PushDialogPress(1, "#2751");  // Locate; the file prompt is then cancelled
    QMCOnlineSetupAction setup;
    EXPECT_EQ(setup.Execute(), 1);
    // Only the first dialog entry is pinned; the file prompt may log entries of its own after it.
    ASSERT_GE(plat::GetDialogLog().size(), 1u);
    EXPECT_EQ(plat::GetDialogLog()[0], "#2751");
    EXPECT_FALSE(HasValue("Browser"));
    EXPECT_EQ(ReadNoLaunch(), 0);
}

// Trigger returns 0 and queues nothing when the document is empty; with a document it queues the
// action so the parameters can be read back.
TEST_F(WebActionTest, EmptyDocumentIsNotQueuedAndParametersAreRead) {
    QMCGoUrlAction empty;
    EXPECT_EQ(empty.Trigger(), 0);
    EXPECT_EQ(queue->GetPendingCount(), 0);

    QMCGoUrlAction go;
    go.Setup(QMCBaseString("\\online\\site.url"), nullptr, QMCBaseString(""));
    EXPECT_EQ(go.Trigger(), 1);
    ASSERT_EQ(queue->GetPendingCount(), 1);
    // The queue holds levels of lists; the head of the first level's list is the queued action,
    // cast back to read its document.
    auto* queued = static_cast<QMCGoUrlAction*>(queue->GetLevels().GetHead()->GetHead());
    EXPECT_STREQ(queued->GetDocument().GetData(), "\\online\\site.url");
    // ResolveDocument prefixes the hook's directory to the document text unchanged: "/data" plus
    // "\online\site.url" gives "/data\online\site.url", backslashes kept. The hook is reset so
    // later tests do not resolve against "/data".
    SetDataDirectoryHook([](QMCString& d) { d = "/data"; });
    EXPECT_STREQ(queued->ResolveDocument().GetData(), "/data\\online\\site.url");
    SetDataDirectoryHook(nullptr);
}

// The online set-up with a launcher library: the stand-in built beside the
// tests, named by the INI file, and its installer on the data path.
class LauncherSetupTest : public WebActionTest {
protected:
    using Answer = void (*)(std::int32_t, std::int32_t);
    using Count = std::int32_t (*)();
    using Text = const char* (*)();

    void SetUp() override {
        WebActionTest::SetUp();
        // The profile settings are global; the copy kept here is put back in TearDown.
        saved = GetProfileSettings();
        GetProfileSettings().m_FileName = (dir / "pw32.ini").string().c_str();
        GetProfileSettings().m_DataPath = dir.string().c_str();
        fs::create_directories(dir / "online");
        installer = Write("online/setup.exe", "installer");
        // Writing the INI file names the launcher library; each call replaces the whole file.
        UseLibrary(PW_FAKE_LAUNCHER);
        // Held here so that what it was asked outlives each use's unloading.
        fake = plat::LoadLibraryA(PW_FAKE_LAUNCHER);
        ASSERT_NE(fake, nullptr);
        SetAnswers(1, 0);
    }
    void TearDown() override {
        if (fake != nullptr) plat::FreeLibrary(fake);
        GetProfileSettings() = saved;
        WebActionTest::TearDown();
    }
    void UseLibrary(const std::string& file) {
        Write("pw32.ini", "[Directory]\r\nLauncherLibrary=" + file + "\r\n");
    }
    // Casts the exported symbol of the loaded library to the function type F the caller names.
    template <typename F>
    F Entry(const char* name) {
        return reinterpret_cast<F>(plat::GetProcAddress(fake, name));
    }
    void SetAnswers(std::int32_t installed, std::int32_t install) {
        Entry<Answer>("FakeLauncherAnswer")(installed, install);
    }
    // Reduces the message box log to its texts, so whole sequences of boxes compare in one
    // assertion.
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& box : plat::GetMessageBoxLog()) out.push_back(box.text);
        return out;
    }

    QMCProfileSettings saved;
    std::string installer;
    plat::HMODULE fake = nullptr;
};

const std::string kOfferText = "Do you want to install AOL to use as your Internet browser?";
const std::string kWaitText = "Click on 'OK' when the AOL installation is complete";

// Yes to the offer runs the launcher's install once, with the wait box after it. The launcher
// value becomes 1 without the locate dialog. A later link then goes to the launcher, not the
// shell, and shows no box.
TEST_F(LauncherSetupTest, TheInstallRunsTheLauncherThenLinksGoToIt) {
    plat::PushMessageBoxAnswer(plat::IDYES);
    QMCOnlineSetupAction setup;
    EXPECT_EQ(setup.Execute(), 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kOfferText, kWaitText}));
    ASSERT_EQ(Entry<Count>("FakeLauncherInstalls")(), 1);
    // The installer is the file on the data path, found whatever its case.
    const std::string given = Entry<Text>("FakeLauncherInstaller")();
    // Written as "online/setup.exe", the installer is handed over as the data path, a backslash
    // and the upper-case name.
    EXPECT_EQ(given, dir.string() + "\\ONLINE\\SETUP.EXE");
    EXPECT_EQ(ReadInt("UseAOL", 0), 1);
    EXPECT_TRUE(plat::GetDialogLog().empty());

    // A link now goes to the launcher with the document's address.
    plat::ClearMessageBoxLog();
    const std::string doc = Write("site.url", "URL=http://x.example/atlas\n");
    QMCGoUrlAction go;
    go.Setup(QMCBaseString(doc.c_str()), nullptr, QMCBaseString(""));
    EXPECT_EQ(go.Execute(), 1);
    EXPECT_STREQ(Entry<Text>("FakeLauncherDocumentAddress")(), "http://x.example/atlas");
    // The launcher's plain address entry stays empty; links use only the document address entry.
    EXPECT_STREQ(Entry<Text>("FakeLauncherAddress")(), "");
    EXPECT_TRUE(plat::GetShellLog().empty());
    EXPECT_TRUE(Boxes().empty());
}

// When the launcher answers that it is installed, one detection box is shown instead of the offer,
// no install runs, and the launcher value is stored.
TEST_F(LauncherSetupTest, AnInstalledLauncherIsOfferedWithoutAnInstall) {
    SetAnswers(0, 0);
    plat::PushMessageBoxAnswer(plat::IDYES);
    EXPECT_EQ(ResetBrowserSetup(nullptr), 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"AOL has been detected. Do you want to use this as your Internet browser?"}));
    EXPECT_EQ(Entry<Count>("FakeLauncherInstalls")(), 0);
    EXPECT_EQ(ReadInt("UseAOL", 0), 1);
}

// Each case breaks one step. A missing or unloadable library ends after the offer; a library
// without an install entry, or a failed install, adds the wait box; only a reached install entry
// counts an install; with no installer there is no box at all. Every case then falls back to the
// locate dialog, returns 0 and stores no launcher value but NoLaunch 1.
TEST_F(LauncherSetupTest, WithoutAWorkingInstallTheBrowserChoiceFollows) {
    const std::string notALibrary = Write("broken.so", "not a shared library");
    struct Case {
        const char* what;
        std::string library;
        std::int32_t installAnswer;
        bool installerThere;
        std::vector<std::string> boxes;
        std::int32_t installs;
    } cases[] = {
        {"no library", (dir / "missing.so").string(), 0, true, {kOfferText}, 0},
        {"not a library", notALibrary, 0, true, {kOfferText}, 0},
        {"no install entry", PW_FAKE_LAUNCHER_WITHOUT_INSTALL, 0, true, {kOfferText, kWaitText}, 0},
        {"install failed", PW_FAKE_LAUNCHER, 3, true, {kOfferText, kWaitText}, 1},
        {"no installer", PW_FAKE_LAUNCHER, 0, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::ClearMessageBoxLog();
        plat::ClearDialogLog();
        UseLibrary(c.library);
        SetAnswers(1, c.installAnswer);
        // The installer is removed only in the last case, because nothing restores it for later
        // passes.
        if (!c.installerThere) fs::remove(installer);
        plat::PushMessageBoxAnswer(plat::IDYES);
        // No default browser: the locate dialog, cancelled.
        EXPECT_EQ(ResetBrowserSetup(nullptr), 0);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(Entry<Count>("FakeLauncherInstalls")(), c.installs);
        EXPECT_EQ(plat::GetDialogLog(), (std::vector<std::string>{"#2751"}));
        EXPECT_FALSE(HasValue("UseAOL"));
        EXPECT_EQ(ReadNoLaunch(), 1);
        // Drops an answer no box consumed, as in the case without an installer, so it cannot
        // answer a box in the next pass.
        plat::ClearMessageBoxAnswers();
    }
}

}  // namespace
