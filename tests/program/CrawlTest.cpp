// The crawl (pw32_crawl) on a small title made with faults of each kind it
// looks for: a page with no way back, a button that four quick clicks send
// on through the page it opens, a click that ends in a message box, and
// pages reached with nobody logged in. The sample title's own crawl runs
// as the tests crawl_nobody and crawl_user.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tools/lib/DataVersionFile.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageArea.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/TitleFolderBuild.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtest {
namespace {

namespace fs = std::filesystem;

const QMCRect kLeft(20, 380, 140, 420);
const QMCRect kRight(500, 380, 620, 420);
const QMCRect kMiddle(260, 200, 380, 240);

struct Button {
    std::int32_t id;
    QMCRect rect;
    std::uint32_t to;
};

void AddPage(pwtools::PageDataWriter& w, std::uint32_t id, const char* name, std::initializer_list<Button> buttons) {
    const QMCSize size(pwtools::kPageAreaWidth, pwtools::kPageAreaHeight);
    pwtools::BitmapRecord picture;
    picture.common.id = 1;
    picture.common.rect = QMCRect(0, 0, size.width, size.height);
    picture.image = w.AddString(name);
    pwtools::PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {pwtools::BitmapObject(picture)};
    for (const Button& b : buttons) {
        pwtools::ButtonRecord button;
        button.common.id = b.id;
        button.common.rect = b.rect;
        button.common.zOrder = 2;
        button.common.cursor = w.AddString("Hand");
        button.common.handlers = {{KwEvt::on_click, {pwtools::ChangePageAction(b.to, 0)}}};
        button.up = w.AddString("button");
        button.down = w.AddString("button");
        panel.objects.push_back(pwtools::ButtonObject(button));
    }
    pwtools::PageRecord page;
    page.templateId = 1;
    page.name = w.AddString(name);
    page.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
    w.SetBlock(static_cast<std::int32_t>(id), [page](QMCOutArchive& out) { pwtools::WritePage(out, page); });
}

// Page one leads to two (which has no way back) and to three, whose button
// back to one stands where one's button to three does; three's other
// button opens page four, whose picture is missing.
bool WriteTitle(const fs::path& out, std::string* error) {
    const fs::path data = out / "cd" / "DATA";
    fs::create_directories(data);
    bool ok = pwtools::WriteFileBytes((out / "pw32.ini").string(),
                                      "[Directory]\r\nData=D:\\DATA\r\n\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n", error);
    ok = ok && pwtools::WriteDataVersionFile((data / "QMMMDAT.VER").string(), pwtools::VersionBlock{}, error);
    pwtools::PageDataWriter w;
    const QMCSize size(pwtools::kPageAreaWidth, pwtools::kPageAreaHeight);
    w.titleName = w.AddString("Crawled");
    w.startPageIds = {1};
    pwtools::TemplateRecord base;
    base.id = 1;
    base.size = size;
    base.panelIds = {1};
    pwtools::PanelRecord display;
    display.id = 1;
    display.size = size;
    base.panels = {display};
    w.templates = {base};
    AddPage(w, 1, "one", {{3, kLeft, 2}, {4, kRight, 3}});
    AddPage(w, 2, "two", {{3, kMiddle, 3}});
    AddPage(w, 3, "three", {{3, kLeft, 4}, {4, kRight, 1}});
    AddPage(w, 4, "four", {{3, kMiddle, 1}});
    w.appState = [](QMCOutArchive& archive) { pwtools::WriteTitleStateBlock(archive, pwtools::TitleStateBlock{}); };
    ok = ok && w.Write((out / "pw32.png").string(), error);
    for (const char* name : {"one", "two", "three"}) {
        if (!ok) break;
        ok = pwtools::TitleBitmap(size.width, size.height, pwtools::CubeIndex(0, 0, 3)).Write((data / name).string() + ".dib");
    }
    ok = ok && pwtools::TitleBitmap(kLeft.Width(), kLeft.Height(), pwtools::CubeIndex(3, 0, 0))
                   .Write((data / "button.dib").string());
    return ok;
}

class Crawl : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pw_crawl_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(WriteTitle(dir_ / "title", &error)) << error;
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }
    // Runs the crawl with the known list's text; answers its exit code and
    // keeps what it printed in out_.
    int Run(const std::string& known) {
        std::ofstream(dir_ / "known.txt") << known;
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " PW_BINARY_DIR "/pw32_crawl --name test --data " +
                                (dir_ / "title").string() + " --work " + (dir_ / "work").string() + " --known " +
                                (dir_ / "known.txt").string() + " --open-only > " + (dir_ / "out.txt").string() +
                                " 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream in(dir_ / "out.txt");
        std::ostringstream text;
        text << in.rdbuf();
        out_ = text.str();
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path dir_;
    std::string out_;
};

TEST_F(Crawl, FindsEachKindOfFaultAndHoldsToTheKnownList) {
    EXPECT_EQ(Run("open 1:one | the start\nopen 3:three | open to all\n"), 1) << out_;
    for (const char* finding : {
             "FOUND: no-way-back 2:two to 1:one",  // two has nothing back to one
             "FOUND: quick 1:one/1.4",             // the later clicks land on three's button back
             "FOUND: box 3:three/1.3",             // four's picture is missing
             "FOUND: nobody 2:two",                // not open to all
         })
        EXPECT_NE(out_.find(finding), std::string::npos) << finding << "\n" << out_;
    // One's way to three and three's way back are sound.
    EXPECT_EQ(out_.find("no-way-back 3:three to 1:one"), std::string::npos) << out_;

    // Each finding listed with its reason passes; a listed one that is not
    // found fails.
    std::string known = "open 1:one | the start\nopen 3:three | open to all\n";
    std::istringstream lines(out_);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("FOUND: ", 0) == 0) known += "test " + line.substr(7) + " | planted\n";
    EXPECT_EQ(Run(known), 0) << out_;
    EXPECT_EQ(Run(known + "test quick 2:two/1.3 | not so\n"), 1) << out_;
    EXPECT_NE(out_.find("NOT FOUND, though listed as known: quick 2:two/1.3"), std::string::npos) << out_;
    // A line without its reason is refused.
    EXPECT_EQ(Run("test quick 2:two/1.3\n"), 2) << out_;
}

}  // namespace
}  // namespace pwtest
