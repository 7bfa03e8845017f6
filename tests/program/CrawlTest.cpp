// The crawl (pw32_crawl) on small titles, each made with one fault of a
// kind it looks for, and the known list's rules. The sample title's own
// crawl runs as the tests crawl_nobody and crawl_user.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tools/lib/AniWriter.h"
#include "tools/lib/DataVersionFile.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/FactsRecords.h"
#include "tools/lib/GenericActionRecords.h"
#include "tools/lib/HelpObjectRecords.h"
#include "tools/lib/IndexFileWriter.h"
#include "tools/lib/MovieActionRecords.h"
#include "tools/lib/PageArea.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleScriptCodes.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/TitleFolderBuild.h"
#include "tools/lib/TitleStateWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtest {
namespace {

namespace fs = std::filesystem;

const QMCRect kLeft(20, 380, 140, 420);
const QMCRect kRight(500, 380, 620, 420);
const QMCRect kMiddle(260, 200, 380, 240);
const QMCRect kTopRight(500, 20, 620, 60);

// What a button does: change to a page, go back by the page history, end
// the program, play a wave, open a pop-up page, close its own pop-up page,
// play an animation whose file cannot be read, play a wave of no samples,
// play a movie.
enum class Does { To, Back, Quit, Wave, Open, Close, Pics, Silent, Movie };

struct Button {
    std::int32_t id;
    QMCRect rect;
    Does does = Does::To;
    std::uint32_t to = 0;
    const char* cursor = "Hand";
};

Button To(std::int32_t id, const QMCRect& rect, std::uint32_t page, const char* cursor = "Hand") {
    return Button{id, rect, Does::To, page, cursor};
}
Button Back(std::int32_t id, const QMCRect& rect) { return Button{id, rect, Does::Back}; }

// How an A-Z bar's tab is lit: its highlight picture stands out, shows the
// bar as it is unlit, or is missing from the data folder.
enum class Lit { Lit, Unlit, Missing };

struct Page {
    Page(std::uint32_t id, const char* name, std::vector<Button> buttons, bool popup = false,
         std::vector<QMCRect> handles = {}, int titled = 0, int pane = 0)
        : id(id),
          name(name),
          buttons(std::move(buttons)),
          popup(popup),
          handles(std::move(handles)),
          titled(titled),
          pane(pane) {}
    std::uint32_t id;
    const char* name;
    std::vector<Button> buttons;
    // A pop-up page (kPopupSize, over the page that opens it), its one
    // panel not a display panel.
    bool popup;
    // Drag handles (Dragger objects, ids from 20 on).
    std::vector<QMCRect> handles;
    // A pop-up with a title bar, dragged by it: 1 as the page drags its
    // outline (its template's inset 4, its shadow), 2 as the window's frame
    // moves a window (no inset).
    int titled;
    // A help pane of a tall picture with its scroll bar at its right: the
    // pane names that bar (kOwnBar), or a second bar at its left, leaving
    // the right one with nothing to scroll (kOtherBar).
    int pane = 0;
    // An A-Z bar (id 5, see AddAZBar) and how each of its tabs is lit.
    std::vector<Lit> azBar;
    // Pictures laid over the page's objects (ids from 40 on).
    std::vector<QMCRect> covers;
    // A pop-up placed by its template partly off the screen.
    bool offScreen = false;
    // A list (id 6, see AddList) of the index kList, and a toggle button
    // (id 7, see AddDeadToggle) that shows and keeps nothing.
    bool list = false;
    bool deadToggle = false;
    // A list of flags (id 6, see AddFlagList), whose pictures are not in
    // the data folder.
    bool flagList = false;
    // An option toggle's button (id 7, see AddToggle), and whether its click
    // also shows a badge (id 8) that nothing keeps.
    bool toggle = false;
    bool badge = false;
    // The page its opening changes to at once (0: none).
    std::uint32_t goesOn = 0;
};

// The page with pictures laid over its objects.
Page WithCovers(Page page, std::vector<QMCRect> covers) {
    page.covers = std::move(covers);
    return page;
}

Page OffScreen(Page page) {
    page.offScreen = true;
    return page;
}

Page WithList(Page page) {
    page.list = true;
    return page;
}

Page WithDeadToggle(Page page) {
    page.deadToggle = true;
    return page;
}

// A page with an A-Z bar of tabs along kAZBar, tied to no list and
// without a click sound: a tab's click lights it alone.
Page WithAZBar(Page page, std::vector<Lit> tabs) {
    page.azBar = std::move(tabs);
    return page;
}

Page WithFlagList(Page page) {
    page.flagList = true;
    return page;
}

Page GoingOnTo(Page page, std::uint32_t to) {
    page.goesOn = to;
    return page;
}

Page WithToggle(Page page, bool badge) {
    page.toggle = true;
    page.badge = badge;
    return page;
}

const QMCSize kPopupSize(240, 160);

constexpr int kOwnBar = 1;
constexpr int kOtherBar = 2;
const QMCRect kPane(200, 60, 400, 300);
const QMCRect kBar(404, 60, 420, 300);
const QMCRect kLeftBar(180, 60, 196, 300);
const char* const kBarPictures[8] = {"barup", "bardown", "barthumb", "bartrack",
                                     "barup", "bardown", "barthumb", "bartrack"};

pwtools::PanelObjectRecord Bar(pwtools::PageDataWriter& w, std::int32_t id, const QMCRect& rect) {
    pwtools::ScrollBarRecord bar;
    bar.client.id = id;
    bar.client.rect = rect;
    bar.client.cursor = w.AddString("Hand");
    for (std::size_t i = 0; i < bar.bitmaps.size(); ++i) bar.bitmaps[i] = w.AddString(kBarPictures[i]);
    return pwtools::ScrollBarObject(bar);
}

// The help pane (id 20), its scroll bar at its right (id 21) and, for
// kOtherBar, the one at its left (id 22) that it names instead.
void AddPane(pwtools::PageDataWriter& w, int pane, pwtools::PanelInstanceRecord& panel) {
    pwtools::TechHelpRecord help;
    help.client.id = 20;
    help.client.rect = kPane;
    help.client.cursor = w.AddString("Arrow");
    help.pictures = {w.AddString("tall")};
    help.scrollBarId = pane == kOwnBar ? 21 : 22;
    panel.objects.push_back(pwtools::TechHelpObject(help));
    panel.objects.push_back(Bar(w, 21, kBar));
    if (pane == kOtherBar) panel.objects.push_back(Bar(w, 22, kLeftBar));
}

const QMCRect kAZBar(140, 100, 500, 130);

void AddAZBar(pwtools::PageDataWriter& w, const Page& p, pwtools::PanelInstanceRecord& panel) {
    pwtools::AZBarRecord bar;
    bar.common.id = 5;
    bar.common.rect = kAZBar;
    bar.common.zOrder = 2;
    bar.common.cursor = w.AddString("Hand");
    bar.picture = "azbar";
    const int width = kAZBar.Width() / static_cast<int>(p.azBar.size());
    for (int i = 0; i < static_cast<int>(p.azBar.size()); ++i) {
        pwtools::AZBarTab tab;
        tab.highlight = "azlit" + std::to_string(i);
        tab.firstItem = 0;
        tab.lastItem = 3;
        tab.left = kAZBar.left + i * width;
        tab.width = width;
        bar.tabs.push_back(tab);
    }
    panel.objects.push_back(pwtools::AZBarObject(bar));
}

bool WriteAZBarPictures(const fs::path& data, const std::vector<Lit>& tabs) {
    const std::uint8_t unlit = pwtools::CubeIndex(3, 4, 5);
    const int width = kAZBar.Width() / static_cast<int>(tabs.size());
    bool ok = pwtools::TitleBitmap(kAZBar.Width(), kAZBar.Height(), unlit).Write((data / "azbar.dib").string());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i] == Lit::Missing) continue;
        const std::uint8_t face = tabs[i] == Lit::Lit ? pwtools::CubeIndex(5, 4, 0) : unlit;
        ok = ok && pwtools::TitleBitmap(width, kAZBar.Height(), face)
                       .Write((data / ("azlit" + std::to_string(i) + ".dib")).string());
    }
    return ok;
}

// The pane's tall picture, striped so that each scroll shows otherwise,
// and the bar's pictures.
bool WritePanePictures(const fs::path& data) {
    pwtools::TitleBitmap tall(kPane.Width(), 3 * kPane.Height(), pwtools::CubeIndex(5, 5, 5));
    for (int y = 0; y < tall.Height(); y += 20)
        tall.FillRect(0, y, tall.Width(), y + 10, pwtools::CubeIndex(0, y / 20 % 6, 2));
    const std::uint8_t face = pwtools::CubeIndex(3, 4, 5);
    return tall.Write((data / "tall.dib").string()) &&
           pwtools::TitleBitmap(16, 16, face).Write((data / "barup.dib").string()) &&
           pwtools::TitleBitmap(16, 16, face).Write((data / "bardown.dib").string()) &&
           pwtools::TitleBitmap(16, 24, pwtools::CubeIndex(0, 0, 2)).Write((data / "barthumb.dib").string()) &&
           pwtools::TitleBitmap(16, 8, pwtools::CubeIndex(4, 4, 4)).Write((data / "bartrack.dib").string());
}

// The list's index: "nine" opens page 9, which the title lacks, and
// "three" the pop-up page three.
const QMCRect kList(260, 100, 380, 160);

void AddList(pwtools::PageDataWriter& w, pwtools::PanelInstanceRecord& panel) {
    pwtools::CollageRecord list;
    list.common.id = 6;
    list.common.rect = kList;
    list.common.zOrder = 2;
    list.common.cursor = w.AddString("Hand");
    list.background = QMCColour(255, 255, 204);
    list.sourceFields = pwtools::IndexDataWriter(pwtools::IndexDataFields{1, "list", "", 100});
    panel.objects.push_back(pwtools::CollageObject(list));
}

bool WriteListIndex(const fs::path& title) {
    return pwtools::WriteIndexFile((title / "list.ind").string(),
                                   {pwtools::IndexFileEntry{"nine", 1, pwtools::OpenPageTarget(9)},
                                    pwtools::IndexFileEntry{"three", 1, pwtools::OpenPageTarget(3)}});
}

// A momentary toggle whose two pictures are alike and which sends nothing:
// its click sound plays, and nothing shows or is kept.
void AddDeadToggle(pwtools::PageDataWriter& w, pwtools::PanelInstanceRecord& panel) {
    pwtools::ToggleButtonRecord toggle;
    toggle.button.button.common.id = 7;
    toggle.button.button.common.rect = kMiddle;
    toggle.button.button.common.zOrder = 2;
    toggle.button.button.common.cursor = w.AddString("Hand");
    toggle.button.button.up = w.AddString("button");
    toggle.button.button.down = w.AddString("button");
    toggle.clickSound = "\\click";
    panel.objects.push_back(pwtools::ToggleButtonObject(toggle));
}

// A list of two flags, each shown by its picture (FLAGS\flag1, flag2),
// its items leading to page one.
void AddFlagList(pwtools::PageDataWriter& w, pwtools::PanelInstanceRecord& panel) {
    pwtools::CollageRecord list;
    list.common.id = 6;
    list.common.rect = QMCRect(80, 90, 560, 360);
    list.common.zOrder = 2;
    list.common.cursor = w.AddString("Hand");
    list.dataSource = "FlagData";
    list.listStyle = "FourColumns";
    list.sourceFields = [](QMCOutArchive& out) {
        auto text = [&out](const std::string& s) {
            out.WriteInt16(static_cast<std::int16_t>(s.size()));
            out.Write(s.data(), static_cast<std::int32_t>(s.size()));
        };
        out.WriteInt32(2);
        for (const char* flag : {"flag1", "flag2"}) {
            text(flag);
            out.WriteUInt32(1).WriteUInt32(1).WriteUInt32(1);
            out.WriteInt16(1);
        }
        out.WriteInt16(0).WriteInt16(59);
        text("flaghi");
        text("FLAGS\\");
        text("\\nowave");
    };
    panel.objects.push_back(pwtools::CollageObject(list));
}

// The button of option toggle 7 (the title's one toggle, kept in the
// user's settings), at kLeft; with the badge, its click also shows the
// badge at kTopRight, which the page shows hidden when it opens.
void AddToggle(pwtools::PageDataWriter& w, const Page& p, pwtools::PanelInstanceRecord& panel) {
    using namespace pwtools::script_codes;
    pwtools::ToggleButtonRecord toggle;
    pwtools::ButtonRecord& button = toggle.button.button;
    button.common.id = 7;
    button.common.rect = kLeft;
    button.common.zOrder = 2;
    button.common.cursor = w.AddString("Hand");
    button.up = w.AddString("button");
    button.down = w.AddString("badge");
    toggle.mode = 2;
    if (p.badge) {
        pwtools::ScriptRecord show;
        show.assignments = {{pwtools::ExpressionRecord::Of(pwtools::ValueRecord::Object(8, kPropVisible, kLogical)),
                             pwtools::ExpressionRecord::Of(pwtools::ValueRecord::Logical(true))}};
        show.code = {kOpStatement, 0};
        button.common.handlers = {{KwEvt::on_click, {pwtools::CommandAction(show)}}};
        pwtools::BitmapRecord badge;
        badge.common.id = 8;
        badge.common.rect = kTopRight;
        badge.common.zOrder = 2;
        badge.common.visible = 0;
        badge.image = w.AddString("badge");
        panel.objects.push_back(pwtools::BitmapObject(badge));
    }
    panel.objects.push_back(pwtools::ToggleButtonObject(toggle));
}

void AddPage(pwtools::PageDataWriter& w, const Page& p) {
    const QMCSize size = p.popup ? kPopupSize : QMCSize(pwtools::kPageAreaWidth, pwtools::kPageAreaHeight);
    pwtools::BitmapRecord picture;
    picture.common.id = 1;
    picture.common.rect = QMCRect(0, 0, size.width, size.height);
    picture.image = w.AddString(p.name);
    pwtools::PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {pwtools::BitmapObject(picture)};
    for (const Button& b : p.buttons) {
        pwtools::ButtonRecord button;
        button.common.id = b.id;
        button.common.rect = b.rect;
        button.common.zOrder = 2;
        button.common.cursor = w.AddString(b.cursor);
        pwtools::ActionRecord action = b.does == Does::Back    ? pwtools::NavControlRecord(w, 23)
                                       : b.does == Does::Quit  ? pwtools::QuitRecord()
                                       : b.does == Does::Wave  ? pwtools::PlayWaveRecord("\\nowave")
                                       : b.does == Does::Open  ? pwtools::OpenPageAction(b.to, 0)
                                       : b.does == Does::Close ? pwtools::ClosePageAction(p.id)
                                       : b.does == Does::Pics  ? pwtools::PicsActionRecord(KwAct::PLAYPICS, "\\broken", 1, 0, 0, 0)
                                       : b.does == Does::Silent ? pwtools::PlayWaveRecord("\\silent")
                                       : b.does == Does::Movie  ? pwtools::PlayVideoRecord(pwtools::PlayVideoParameters{"globe"})
                                                                : pwtools::ChangePageAction(b.to, 0);
        button.common.handlers = {{KwEvt::on_click, {action}}};
        button.up = w.AddString("button");
        button.down = w.AddString("button");
        panel.objects.push_back(pwtools::ButtonObject(button));
    }
    if (p.pane != 0) AddPane(w, p.pane, panel);
    if (!p.azBar.empty()) AddAZBar(w, p, panel);
    if (p.list) AddList(w, panel);
    if (p.deadToggle) AddDeadToggle(w, panel);
    std::int32_t coverId = 40;
    for (const QMCRect& r : p.covers) {
        pwtools::BitmapRecord cover;
        cover.common.id = coverId++;
        cover.common.rect = r;
        cover.common.zOrder = 3;
        cover.image = w.AddString("cover" + std::to_string(cover.common.id));
        panel.objects.push_back(pwtools::BitmapObject(cover));
    }
    if (p.flagList) AddFlagList(w, panel);
    if (p.toggle) AddToggle(w, p, panel);
    if (p.goesOn != 0) panel.handlers = {{KwEvt::on_open, {pwtools::ChangePageAction(p.goesOn, 0)}}};
    std::int32_t handleId = 20;
    for (const QMCRect& r : p.handles) {
        pwtools::DisplayObjectRecord handle;
        handle.id = handleId++;
        handle.rect = r;
        handle.zOrder = 1;
        handle.cursor = w.AddString("Hand");
        panel.objects.push_back({KwObj::Dragger, [handle](QMCOutArchive& out) { pwtools::WriteDisplayObject(out, handle); }});
    }
    pwtools::PageRecord page;
    page.pageType = p.popup ? KwPage::POPUP_PAGE : KwPage::BASE_PAGE;
    page.templateId = p.offScreen ? 5 : p.titled != 0 ? 2 + p.titled : p.popup ? 2 : 1;
    page.name = w.AddString(p.name);
    page.panels = {pwtools::PagePanelRecord{p.popup ? KwPanel::TransparentPanel : KwPanel::Display, panel}};
    w.SetBlock(static_cast<std::int32_t>(p.id), [page](QMCOutArchive& out) { pwtools::WritePage(out, page); });
}

// A title of the pages, starting at the first; each page's picture is its
// name, and the pictures named in `missing` are left out.
bool WriteTitle(const fs::path& out, const std::vector<Page>& pages, const std::vector<std::string>& missing,
                std::string* error) {
    const fs::path data = out / "cd" / "DATA";
    fs::create_directories(data);
    bool ok = pwtools::WriteFileBytes((out / "pw32.ini").string(),
                                      "[Directory]\r\nData=D:\\DATA\r\n\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n", error);
    ok = ok && pwtools::WriteDataVersionFile((data / "QMMMDAT.VER").string(), pwtools::VersionBlock{}, error);
    pwtools::PageDataWriter w;
    const QMCSize size(pwtools::kPageAreaWidth, pwtools::kPageAreaHeight);
    w.titleName = w.AddString("Crawled");
    w.startPageIds = {pages.front().id};
    pwtools::TemplateRecord base;
    base.id = 1;
    base.size = size;
    base.panelIds = {1};
    pwtools::PanelRecord display;
    display.id = 1;
    display.size = size;
    base.panels = {display};
    pwtools::TemplateRecord popup;
    popup.pageType = KwPage::POPUP_PAGE;
    popup.id = 2;
    popup.anchorFlag = 1;
    popup.anchorTemplateId = 1;
    popup.anchorPanelId = 1;
    popup.size = kPopupSize;
    popup.positionFlag = 1;
    popup.position = QMCPoint(200, 140);
    popup.singleInstance = 1;
    popup.panelIds = {1};
    pwtools::PanelRecord popupPanel;
    popupPanel.type = KwPanel::TransparentPanel;
    popupPanel.id = 1;
    popupPanel.size = kPopupSize;
    popup.panels = {popupPanel};
    pwtools::TemplateRecord titled = popup;
    titled.id = 3;
    titled.miscValue = 20;  // its title bar's height
    titled.edgeValue = 4;   // its shadow, and the inset of the outline it drags
    pwtools::TemplateRecord framed = titled;
    framed.id = 4;
    framed.edgeValue = 0;
    // A pop-up whose place leaves its lower right part off the screen.
    pwtools::TemplateRecord off = popup;
    off.id = 5;
    off.position = QMCPoint(520, 380);
    w.templates = {base, popup, titled, framed, off};
    for (const Page& p : pages) AddPage(w, p);
    pwtools::TitleStateBlock block;
    // The list's paragraph style (1) and its text style.
    pwtools::TextStyleRecord text;
    text.id = 1;
    pwtools::ParagraphStyleRecord paragraph;
    paragraph.id = 1;
    paragraph.textStyleId = 1;
    block.styleSheet = pwtools::StyleSheetWriter({text}, {paragraph});
    if (std::any_of(pages.begin(), pages.end(), [](const Page& p) { return p.toggle; }))
        block.toggles = {pwtools::ToggleRecord{7, 1, -1}};
    w.appState = [block](QMCOutArchive& archive) { pwtools::WriteTitleStateBlock(archive, block); };
    ok = ok && w.Write((out / "pw32.png").string(), error);
    for (const Page& p : pages) {
        if (!ok) break;
        if (std::find(missing.begin(), missing.end(), p.name) != missing.end()) continue;
        ok = pwtools::TitleBitmap(size.width, size.height, pwtools::CubeIndex(0, 0, 3)).Write((data / p.name).string() + ".dib");
    }
    ok = ok && pwtools::TitleBitmap(kLeft.Width(), kLeft.Height(), pwtools::CubeIndex(3, 0, 0))
                   .Write((data / "button.dib").string());
    ok = ok && pwtools::TitleBitmap(kLeft.Width(), kLeft.Height(), pwtools::CubeIndex(0, 4, 0))
                   .Write((data / "badge.dib").string());
    const bool panes = std::any_of(pages.begin(), pages.end(), [](const Page& p) { return p.pane != 0; });
    ok = ok && (!panes || WritePanePictures(data));
    for (const Page& p : pages)
        if (!p.azBar.empty()) ok = ok && WriteAZBarPictures(data, p.azBar);
    ok = ok && pwtools::WriteFileBytes((data / "broken.ani").string(), "not an animation", error);
    // A wave of no samples, and the toggle's click.
    ok = ok && pwtools::WriteFileBytes((data / "silent.wav").string(), pwtools::PcmWaveFile(1, 22050, 16, {}), error);
    ok = ok && pwtools::WriteFileBytes((data / "click.wav").string(),
                                       pwtools::PcmWaveFile(1, 22050, 16, pwtools::SampleChime(22050)), error);
    for (const Page& p : pages)
        for (std::size_t i = 0; i < p.covers.size() && ok; ++i)
            ok = pwtools::TitleBitmap(p.covers[i].Width(), p.covers[i].Height(), pwtools::CubeIndex(2, 2, 2))
                     .Write((data / ("cover" + std::to_string(40 + i) + ".dib")).string());
    const bool lists = std::any_of(pages.begin(), pages.end(), [](const Page& p) { return p.list; });
    ok = ok && (!lists || WriteListIndex(out));
    return ok;
}

class Crawl : public ::testing::Test {
protected:
    // A folder of its own (not named by the process id alone, which another
    // process may have too where processes share the temporary folder).
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "pw_crawl_XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }
    void Make(const std::vector<Page>& pages, const std::vector<std::string>& missing = {}) {
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(WriteTitle(dir_ / "title", pages, missing, &error)) << error;
    }
    // Runs the crawl with the known list's text (and more of its options in
    // `args`); answers its exit code and keeps what it printed in out_.
    int Run(const std::string& known, const std::string& form = "", const std::string& args = "",
            const std::string& login = "") {
        std::ofstream(dir_ / "known.txt") << known;
        std::string formArg;
        if (!form.empty()) {
            std::ofstream(dir_ / "form.replay") << form;
            formArg = " --form 1=" + (dir_ / "form.replay").string();
        }
        if (!login.empty()) {
            std::ofstream(dir_ / "login.replay") << login;
            formArg += " --login " + (dir_ / "login.replay").string();
        }
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " PW_BINARY_DIR "/pw32_crawl --name test --data " +
                                (dir_ / "title").string() + " --work " + (dir_ / "work").string() + " --known " +
                                (dir_ / "known.txt").string() + " --open-only" + formArg +
                                (args.empty() ? "" : " " + args) + " > " + (dir_ / "out.txt").string() + " 2>&1";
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

// One page of the first title leads to two (which has no way back) and to
// three, whose BACK stands where one's button to three does; three's
// other button opens page four, whose picture is missing.
const std::vector<Page> kFirst = {
    {1, "one", {To(3, kLeft, 2), To(4, kRight, 3)}},
    {2, "two", {To(3, kMiddle, 3)}},
    {3, "three", {To(3, kLeft, 4), Back(4, kRight)}},
    {4, "four", {Back(3, kMiddle)}},
};

struct Planted {
    const char* what;
    std::vector<Page> pages;
    std::vector<std::string> missing;
    const char* known;  // besides "open" lines for every page but two
    const char* found;  // printed by the crawl ("" for nothing to mend)
    const char* notFound;  // not printed ("" for none)
    const char* form = "";  // a replay tried as a form on page one ("" for none)
    const char* args = "";  // more of the crawl's options ("" for none)
    const char* login = "";  // a log-in replay played before the crawl ("" for none)
    int code = 1;  // the crawl's exit code where it finds something
};

const std::vector<Planted> kPlanted = {
    {"no way back", kFirst, {"four"}, "", "FOUND: no-way-back 2:two", ""},
    {"four quick clicks go on", kFirst, {"four"}, "", "FOUND: quick 1:one/1.4 > 1:one", ""},
    {"a message box", kFirst, {"four"}, "", "FOUND: box 3:three/1.3 [", ""},
    {"a page not open to all", kFirst, {"four"}, "", "FOUND: nobody 2:two", ""},
    {"a stopped page is not clicked", kFirst, {"four"}, "stop 2:two | planted\n", "FOUND: nobody 2:two",
     "no-way-back 2:two"},
    {"a BACK that goes round while another button leads back",
     {{1, "one", {To(3, kRight, 2)}}, {2, "two", {To(3, kLeft, 3), To(4, kRight, 1)}}, {3, "three", {Back(3, kMiddle)}}},
     {},
     "",
     "FOUND: no-way-back 2:two",
     ""},
    {"a BACK fixed to the page before while another button goes back by the history",
     {{1, "one", {To(3, kRight, 2)}},
      {2, "two", {To(3, kMiddle, 3), Back(4, kLeft)}},
      {3, "three", {Back(3, kLeft), To(4, kRight, 2)}}},
     {},
     "",
     "FOUND: fixed-back 3:three/1.4",
     ""},
    {"a named way back that leads elsewhere on another way in",
     {{1, "one", {To(3, kLeft, 2), To(4, kRight, 3)}},
      {2, "two", {To(3, kTopRight, 1)}},
      {3, "three", {To(3, kMiddle, 2), Back(4, kLeft)}}},
     {},
     "back 2:two/1.3 | planted\n",
     "FOUND: wrong-way-back 2:two from 3:three",
     ""},
    {"pages counted as one need no way back between them",
     {{1, "one", {To(3, kRight, 2)}}, {2, "two", {Back(3, kMiddle), To(4, kLeft, 3)}}, {3, "three", {To(4, kLeft, 2)}}},
     {},
     "same 2:two 3:three | planted\n",
     "",
     "no-way-back 3:three"},
    {"a button to a page that does not exist", {{1, "one", {To(3, kMiddle, 9)}}}, {}, "", "FOUND: dead 1:one/1.3", ""},
    {"a page no click opens", {{1, "one", {}}, {3, "three", {Back(3, kMiddle)}}}, {}, "", "FOUND: unreached 3:three",
     ""},
    {"a missing wave", {{1, "one", {Button{3, kMiddle, Does::Wave}}}}, {}, "", "FOUND: missing ", ""},
    {"a silent end", {{1, "one", {Button{3, kMiddle, Does::Quit}}}}, {}, "", "FOUND: quit 1:one/1.3", ""},
    // No title's data keeps the program busy for ever or ends it without
    // a word: the crawl plants both itself, in the try's process once its
    // click has settled on page two. The short limit judges this title
    // alone, and its planted try never settles however long it is given; a
    // sound try that a loaded machine holds past it adds only a finding
    // this row does not look at.
    {"a click after which the program never settles",
     {{1, "one", {To(3, kMiddle, 2)}}, {2, "two", {Back(3, kMiddle)}}},
     {},
     "",
     "FOUND: stuck 1:one/1.3",
     "",
     "",
     "--plant stuck=2:two --settle-limit 1"},
    {"a click after which the program ends without a word",
     {{1, "one", {To(3, kMiddle, 2)}}, {2, "two", {Back(3, kMiddle)}}},
     {},
     "",
     "FOUND: crashed 1:one/1.3",
     "",
     "",
     "--plant crashed=2:two"},
    // Every frame's close reaches the program the one way; the crawl plants
    // a close the program never gets (the frame is tried on the first page
    // alone and once with a pop-up).
    {"a close by the window's frame that does not end the program",
     {{1, "one", {}}},
     {},
     "",
     "FOUND: frame 1:one/",
     "",
     "",
     "--plant frame=1:one"},
    {"a close by the window's frame that ends the program", {{1, "one", {}}}, {}, "", "", "FOUND: frame "},
    {"a scroll bar whose thumb drag moves nothing",
     {Page(1, "one", {}, false, {}, 0, kOtherBar)},
     {},
     "",
     "FOUND: still 1:one/1.21 drag",
     ""},
    {"a scroll bar whose thumb drag scrolls its pane", {Page(1, "one", {}, false, {}, 0, kOwnBar)}, {}, "", "", "still "},
    {"a log-in form that logs nobody in",
     {{1, "one", {To(3, kMiddle, 2)}}, {2, "two", {Back(3, kMiddle)}}},
     {},
     "",
     "FOUND: form 1:one/form",
     "",
     "click 320 220\nwait 500\n"},
    {"a link under the arrow", {{1, "one", {To(3, kMiddle, 2, "Arrow")}}, {2, "two", {Back(3, kMiddle)}}}, {}, "",
     "FOUND: nobody 2:two", ""},
    {"a button under the way out on a second way in",
     {{1, "one", {To(3, kLeft, 2), To(4, kRight, 3)}},
      {2, "two", {Back(3, kTopRight)}},
      {3, "three", {To(3, kMiddle, 2), Back(4, kLeft), To(5, kTopRight, 4)}},
      {4, "four", {Back(3, kMiddle)}}},
     {},
     "",
     "FOUND: quick 2:two/1.3 > 4:four",
     ""},
    {"a drag handle on a page that cannot move", {{1, "one", {}, false, {kMiddle}}}, {}, "",
     "FOUND: still 1:one/1.20 drag", ""},
    // Dragged by its handle past the window and let go there, the pop-up
    // moves, lets the mouse go (the next click, beside it, closes it) and
    // its window's frame closes the program as closing the window does.
    {"a pop-up page with a drag handle and no panel to drag by",
     {{1, "one", {Button{3, kMiddle, Does::Open, 3}}},
      {3, "three", {Button{3, QMCRect(200, 0, 240, 40), Does::Close}}, true, {QMCRect(0, 0, 200, 30)}}},
     {},
     "",
     "",
     "FOUND: "},
    // Dragged by its title bar past the window and let go there, the pop-up
    // keeps the point it was taken by on the screen.
    {"a pop-up page with a title bar",
     {{1, "one", {Button{3, kMiddle, Does::Open, 3}}},
      {3, "three", {Button{3, QMCRect(200, 0, 240, 40), Does::Close}}, true, {}, 1}},
     {},
     "",
     "",
     "FOUND: "},
    {"a pop-up page with a title bar that the window's frame moves",
     {{1, "one", {Button{3, kMiddle, Does::Open, 3}}},
      {3, "three", {Button{3, QMCRect(200, 0, 240, 40), Does::Close}}, true, {}, 2}},
     {},
     "",
     "",
     "FOUND: "},
    // Each tab of an A-Z bar is clicked, not only the middle one, where a
    // click on the bar as one lands. The right tab's highlight picture is
    // missing from the data folder: its click shows the box that says so.
    {"an A-Z bar whose one tab asks for a missing picture",
     {WithAZBar(Page(1, "one", {}), {Lit::Lit, Lit::Lit, Lit::Missing})},
     {},
     "",
     "FOUND: box 1:one/1.5.tab2 [1001]",
     "1.5.tab1"},
    // The right tab lights nothing and has no list to move: its click
    // changes nothing the user sees or hears. The tab already chosen
    // changes nothing either, as the bar is made to.
    {"an A-Z bar whose one tab does nothing",
     {WithAZBar(Page(1, "one", {}), {Lit::Unlit, Lit::Lit, Lit::Unlit})},
     {},
     "",
     "FOUND: dead 1:one/1.5.tab2",
     "dead 1:one/1.5.tab0"},
    // Page three, which no click opens, plays a wave that is missing: the
    // file check names it from inside the action that asks for it.
    {"a missing wave named only inside an action",
     {{1, "one", {}}, {3, "three", {Button{3, kMiddle, Does::Wave}}}},
     {},
     "test unreached 3:three | planted\n",
     "FOUND: missing nowave",
     ""},
    // Two buttons open page four, whose picture is missing: one fault, one
    // finding, at the click that shows it first.
    {"one missing picture shown by two clicks",
     {{1, "one", {To(3, kLeft, 4), To(4, kRight, 4)}}, {4, "four", {Back(3, kMiddle)}}},
     {"four"},
     "",
     "FOUND: box 1:one/1.3 [1001]",
     "FOUND: box 1:one/1.4"},
    // Once the pop-up over page one is closed, page one takes no click: the
    // crawl plants this, on the walk back from the pop-up.
    {"a start page left dead by a pop-up's close",
     {{1, "one", {Button{3, kMiddle, Does::Open, 3}}},
      {3, "three", {Button{3, QMCRect(200, 0, 240, 40), Does::Close}}, true}},
     {},
     "",
     "FOUND: dead-after 1:one/1.3 > 1:one+3:three",
     "",
     "",
     "--plant dead=3:three"},
    // The log-in replay goes on to page four, whose missing picture shows a
    // box; answered Abort, it ends the program before the crawl began.
    {"a message box during the log-in that ends the program",
     kFirst,
     {"four"},
     "",
     "pw32_crawl: the title ended during the log-in replay, after the message box \"",
     "",
     "",
     "",
     "click 560 400\nwait 2000\nclick 80 400\nwait 2000\n",
     2},
    // The log-in replay's click plays an animation that cannot be read: its
    // box (an OK box: the title goes on) is a finding, where no try shows it.
    {"a message box during the log-in that the title goes on from",
     {{1, "one", {Button{3, kMiddle, Does::Pics}}}},
     {},
     "",
     "FOUND: box (log-in) [1043]",
     "",
     "",
     "",
     "click 320 220\nwait 2000\n",
     2},
    {"a log-in replay that logs nobody in", kFirst, {"four"}, "", "pw32_crawl: the log-in replay logged nobody in", "",
     "", "", "wait 500\n", 2},
    // The pop-up's button to a page that does not exist is dead over page
    // one and over page two: the entry about it over page one excuses it
    // there alone.
    {"an excuse of a dead object in one state, found in another",
     {{1, "one", {To(3, kLeft, 2), Button{4, kRight, Does::Open, 3}}},
      {2, "two", {Back(3, kLeft), Button{4, kRight, Does::Open, 3}}},
      {3, "three", {To(3, QMCRect(0, 100, 80, 140), 9), Button{4, QMCRect(200, 0, 240, 40), Does::Close}}, true}},
     {},
     "test dead 3:three/1.3 in 1:one+3:three | planted\n",
     "FOUND: dead 3:three/1.3 in 2:two+3:three",
     "FOUND: dead 3:three/1.3 in 1:one+3:three"},
    // Page one's button to a page that does not exist is dead on page one
    // alone (with the pop-up open a click beside it closes the pop-up): an
    // entry about it with the pop-up open does not excuse it there.
    {"an excuse of a dead object with a pop-up open, found on the page alone",
     {{1, "one", {To(3, kLeft, 9), Button{4, kRight, Does::Open, 3}}},
      {3, "three", {Button{3, QMCRect(200, 0, 240, 40), Does::Close}}, true}},
     {},
     "test dead 1:one/1.3 in 1:one+3:three | planted\n",
     "FOUND: dead 1:one/1.3\n",
     ""},
    // Pages two and three are one page under two ids: three, reached from
    // two alone, is explored all the same, and its own dead button found.
    {"a dead button of a page counted as one with another",
     {{1, "one", {To(3, kRight, 2)}},
      {2, "card", {Back(3, kLeft), To(4, kRight, 3)}},
      {3, "card", {Back(3, kLeft), To(4, kRight, 2), To(5, kMiddle, 9)}}},
     {},
     "same 2:card 3:card | planted\n",
     "FOUND: dead 3:card/1.5",
     ""},
    // Page two's way back is its link to page one, as the known list says;
    // three, opened from two, has a button fixed to two beside its BACK.
    {"a BACK fixed to the page before, on a page opened from a page whose way back is named",
     {{1, "one", {To(3, kRight, 2)}},
      {2, "two", {To(3, kMiddle, 3), To(4, kLeft, 1)}},
      {3, "three", {Back(3, kLeft), To(4, kRight, 2)}}},
     {},
     "back 2:two/1.4 | planted\n",
     "FOUND: fixed-back 3:three/1.4",
     ""},
    // A crawl kept to pages one, three and four: the click to two is
    // checked where it lands, and two is not explored (its missing way
    // back is no finding of this crawl).
    {"a page out of the crawl's area", kFirst, {"four"}, "", "FOUND: nobody 2:two", "no-way-back 2:two", "",
     "--area 1,3-4"},
    // A picture laid over the button takes every click on it.
    {"a button under a picture",
     {WithCovers(Page(1, "one", {To(3, kMiddle, 2)}), {kMiddle}), {2, "two", {Back(3, kMiddle)}}},
     {},
     "",
     "FOUND: covered 1:one/1.3",
     ""},
    // A picture over the top 12 of the button's 40 rows of pixels (about a
    // third): the rest takes its click.
    {"a button whose top third is under a picture",
     {WithCovers(Page(1, "one", {To(3, kMiddle, 2)}),
                 {QMCRect(kMiddle.left, kMiddle.top, kMiddle.right, kMiddle.top + 12)}),
      {2, "two", {Back(3, kMiddle)}}},
     {},
     "",
     "about a third of it is covered, by 1:one/1.40",
     "FOUND: covered "},
    {"a pop-up that opens partly off the screen",
     {{1, "one", {Button{3, kMiddle, Does::Open, 3}}},
      OffScreen(Page(3, "three", {Button{3, QMCRect(200, 0, 240, 40), Does::Close}}, true))},
     {},
     "",
     "FOUND: part-off-screen 3:three",
     ""},
    // The list's first item opens a page the title lacks: its double click
    // does nothing but choose it; the second opens the pop-up page three.
    {"a list item whose page does not exist",
     {WithList(Page(1, "one", {})), {3, "three", {Button{3, QMCRect(200, 0, 240, 40), Does::Close}}, true}},
     {},
     "",
     "FOUND: dead 1:one/1.6[0]",
     "dead 1:one/1.6[1]"},
    {"a toggle that clicks and shows and keeps nothing",
     {WithDeadToggle(Page(1, "one", {}))},
     {},
     "",
     "FOUND: dead 1:one/1.7",
     ""},
    // The button's wave opens the device and plays no sample.
    {"a button whose sound holds no samples",
     {{1, "one", {Button{3, kMiddle, Does::Silent}}}},
     {},
     "",
     "FOUND: dead 1:one/1.3",
     "FOUND: missing"},
    // Page three, which no click opens, shows its picture by its bare name
    // ("three", as every page here does), which is missing: the file check
    // names it as the page's record asks for it.
    {"a missing page picture named by its bare name only",
     {{1, "one", {}}, {3, "three", {Back(3, kMiddle)}}},
     {"three"},
     "test unreached 3:three | planted\n",
     "FOUND: missing three",
     ""},
    // Page three's button plays the movie "globe", which is missing.
    {"a missing movie named only inside an action",
     {{1, "one", {}}, {3, "three", {Button{3, kMiddle, Does::Movie}}}},
     {},
     "test unreached 3:three | planted\n",
     "FOUND: missing globe",
     ""},
    // Page one's toggle is kept in the user's settings; the badge its click
    // shows is kept nowhere: started again, the program shows the toggle as
    // the user left it, and not the badge.
    {"a badge kept only for the run", {WithToggle(Page(1, "one", {}), true)}, {}, "", "FOUND: kept-for-run 1:one/1.7",
     ""},
    {"a toggle kept across a restart", {WithToggle(Page(1, "one", {}), false)}, {}, "", "", "kept-for-run"},
    // Page three's list shows each flag by its picture, none of them there.
    {"a list's missing pictures",
     {{1, "one", {}}, WithFlagList(Page(3, "three", {Back(3, kMiddle)}))},
     {},
     "test unreached 3:three | planted\n",
     "FOUND: missing flags/flag1",
     ""},
    // Page three, drawn as one's button changes to it, changes at once to
    // four as it opens: no try settles on it, and the user saw it all the
    // same.
    {"a page that changes to another as it opens",
     {{1, "one", {To(3, kMiddle, 3)}}, GoingOnTo(Page(3, "three", {}), 4), {4, "four", {Back(3, kMiddle)}}},
     {},
     "",
     "",
     "unreached 3:three"},
};

TEST_F(Crawl, FindsEachKindOfFaultAndHoldsToTheKnownList) {
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.what);
        Make(p.pages, p.missing);
        std::string known;
        for (const Page& page : p.pages)
            if (page.id != 2) known += "open " + std::to_string(page.id) + ":" + page.name + " | planted\n";
        known += p.known;
        const int code = Run(known, p.form, p.args, p.login);
        if (p.found[0] != 0) {
            EXPECT_EQ(code, p.code) << out_;
            EXPECT_NE(out_.find(p.found), std::string::npos) << p.found << "\n" << out_;
        }
        if (p.notFound[0] != 0) {
            EXPECT_EQ(out_.find(p.notFound), std::string::npos) << p.notFound << "\n" << out_;
        }
    }

    // Each finding listed with its reason passes; a listed one that is not
    // found fails.
    Make(kFirst, {"four"});
    const std::string open = "open 1:one | the start\nopen 3:three | open to all\nopen 4:four | open to all\n";
    ASSERT_EQ(Run(open), 1) << out_;
    // One's way to three and three's way back are sound.
    EXPECT_EQ(out_.find("no-way-back 3:three"), std::string::npos) << out_;
    std::string known = open;
    std::istringstream lines(out_);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("FOUND: ", 0) == 0) known += "test " + line.substr(7) + " | planted\n";
    EXPECT_EQ(Run(known), 0) << out_;
    EXPECT_EQ(Run(known + "test quick 2:two/1.3 > 1:one | not so\n"), 1) << out_;
    EXPECT_NE(out_.find("NOT FOUND, though listed as known: quick 2:two/1.3 > 1:one"), std::string::npos) << out_;
    // A stage played on once the crawl from page one is done: the crawl
    // starts again on page two, out of its area, and explores it there.
    Make({{1, "one", {To(3, kLeft, 2)}}, {2, "two", {Back(3, kMiddle), To(4, kRight, 9)}}});
    std::ofstream(dir_ / "stage.replay") << "click 80 400\nwait 2000\n";
    EXPECT_EQ(Run("open 1:one | the start\n", "", "--area 1"), 1) << out_;
    EXPECT_EQ(out_.find("dead 2:two/1.4"), std::string::npos) << out_;
    EXPECT_EQ(Run("open 1:one | the start\n", "", "--area 1 --stage " + (dir_ / "stage.replay").string()), 1) << out_;
    EXPECT_NE(out_.find("FOUND: dead 2:two/1.4"), std::string::npos) << out_;

    Make(kFirst, {"four"});
    // A line without its reason is refused.
    EXPECT_EQ(Run("test quick 2:two/1.3\n"), 2) << out_;
    // So are a limit that is no number of seconds and a fault the crawl
    // cannot plant.
    EXPECT_EQ(Run(open, "", "--settle-limit 0"), 2) << out_;
    EXPECT_EQ(Run(open, "", "--settle-limit 2s"), 2) << out_;
    EXPECT_EQ(Run(open, "", "--plant lost=2:two"), 2) << out_;
    // An area that is no list of page ids, and a stage that is neither a
    // replay nor answers to the quiz.
    EXPECT_EQ(Run(open, "", "--area 3-1"), 2) << out_;
    EXPECT_EQ(Run(open, "", "--area one"), 2) << out_;
    EXPECT_EQ(Run(open, "", "--stage " + (dir_ / "nowhere.replay").string()), 2) << out_;
    EXPECT_EQ(Run(open, "", "--stage \"quiz 9 95,267\""), 2) << out_;
    EXPECT_EQ(Run(open, "", "--plant stuck"), 2) << out_;
}

}  // namespace
}  // namespace pwtest
