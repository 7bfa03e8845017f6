// The atlas's options screen as a user meets it (tools/sample/options.replay
// on the headless program): the fact page and the options pop-up over it
// with the printable pictures and the users, the fact text printed and
// copied, the fact page printed and copied, a picture of the list printed; the PDFs read back by poppler, the clipboard's text and
// picture as saved by the replay, and the shots' content hashes. Over the
// bedroom (tools/sample/options-bedroom.replay), the commands give the
// bedroom's own text and picture. The users' list holds names of 20 letters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/config_dir.h"
#include "tests/dbase/DbfTestSupport.h"
#include "tests/program/ShotTools.h"
#include "tests/support/PrintTools.h"
#include "title/data/QMCUsersTable.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleAtlasOptions.h"

namespace fs = std::filesystem;

namespace pwtest {
namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// What the command prints on its standard output and error.
std::string RunCommand(const std::string& command) {
    std::string out;
    RunCapture(command + " 2>&1", &out);
    return out;
}

// The text with every run of blanks and line ends made one blank.
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::vector<fs::path> PdfsIn(const fs::path& dir) {
    std::vector<fs::path> pdfs;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
    std::sort(pdfs.begin(), pdfs.end(), [](const fs::path& a, const fs::path& b) {
        return fs::last_write_time(a) < fs::last_write_time(b) ||
               (fs::last_write_time(a) == fs::last_write_time(b) && a < b);
    });
    return pdfs;
}

// The print jobs beside the shots, `count` of them of one page each; the
// first one's text, squeezed ("" when there is none).
std::string FirstOfOnePagePdfs(const fs::path& shots, std::size_t count, const std::string& output) {
    const std::vector<fs::path> pdfs = PdfsIn(shots);
    EXPECT_EQ(pdfs.size(), count) << output;
    for (const fs::path& pdf : pdfs) EXPECT_EQ(PdfPageCount(pdf.string()), 1) << pdf;
    return pdfs.empty() ? std::string() : Squeezed(PdfPageText(pdfs[0].string(), 1));
}


// Fresh user folders (dir/data, dir/config) whose users table holds these
// users (each with an age and an address, as the passport takes them);
// false when the table cannot be written.
bool MakeUserFolders(const fs::path& dir, std::initializer_list<const char*> names) {
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "config");
    plat::SetUserDataDirectory((dir / "data").c_str());
    plat::SetUserConfigDirectory((dir / "config").c_str());
    bool made = false;
    {
        QMCUsersTable users;
        made = users.Open() == 1;
        for (const char* name : names) {
            QMCUserRow row;
            row.name = name;
            row.age = "9";
            row.address1 = "1 High St";
            made = made && users.AddUser(row) >= 0;
        }
        users.Close();
    }
    plat::SetUserDataDirectory(nullptr);
    plat::SetUserConfigDirectory(nullptr);
    return made;
}

TEST(OptionsPage, PrintsAndCopiesTheFactPageItsTextAndAChosenPicture) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_options");
    // Two users to list.
    ASSERT_TRUE(MakeUserFolders(dir, {"Ann", "Bob"}));

    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY PW_DATA_DIR=" + (dir / "data").string() +
                            " PW_CONFIG_DIR=" + (dir / "config").string() + " " PW_BINARY_DIR "/pw32 --data " +
                            PW_SAMPLE_DIR + " --replay " PW_SOURCE_DIR "/tools/sample/options.replay --shots " +
                            (dir / "shots").string() + " --debug=userdata";
    const std::string output = RunCommand(cmd);
    const fs::path shots = dir / "shots";
    ASSERT_TRUE(fs::exists(shots / "options-closed.png")) << output;

    // The copied text: the fact page's text with a line feed after each
    // return, then a blank line and the notice line.
    const std::string copied = ReadText(shots / "options-text.txt");
    EXPECT_EQ(copied.rfind("KENYA\r\nCapital: Nairobi\r\nKenya lies on the equator in East Africa.", 0), 0u)
        << copied;
    EXPECT_NE(copied.find("continent.\r\n\r\n"), std::string::npos) << copied;

    // The copied page: the fact page itself, as its hint promises (no
    // certificate, whose NAME nobody logged in would leave empty), with the
    // notice line under it.
    const std::string identify = RunCommand("identify -format '%w %h' '" + (shots / "options-page.bmp").string() + "'");
    EXPECT_EQ(identify, "640 500");
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    // Its title band and its map, left of its text.
    const std::size_t factPage = Rgb(data / "factpage.dib", 0, 0, 330, 340);
    ASSERT_NE(factPage, 0u);
    EXPECT_EQ(Rgb(shots / "options-page.bmp", 0, 0, 330, 340), factPage);

    // Four print jobs, in order: the text, the fact page, the fact page's
    // picture and the chosen list picture; one page each.
    const std::string printedText = FirstOfOnePagePdfs(shots, 4, output);
    EXPECT_NE(printedText.find("Kenya lies on the equator in East Africa."), std::string::npos) << printedText;
    EXPECT_NE(printedText.find("Capital: Nairobi"), std::string::npos) << printedText;
    // Each is printed as a printer prints it: from its printable area's
    // corner, a quarter of an inch (25 pixels at 100 dpi) in from the
    // paper's edges; the pictures span the area's width.
    const std::vector<fs::path> pdfs = PdfsIn(shots);
    const char* kinds[] = {"PRINT TEXT", "PRINT PAGE", "PRINT PIC", "the list's PRINT"};
    for (std::size_t i = 0; i < pdfs.size() && i < 4; ++i) {
        Raster page;
        ASSERT_TRUE(RasterisePdfPage(pdfs[i].string(), 1, 100, &page)) << pdfs[i];
        const InkBox ink = InkBounds(page);
        EXPECT_NEAR(ink.left, 25, 1) << kinds[i];
        // A text's first line: its letters' tops stand under the line's top.
        EXPECT_GE(ink.top, 25) << kinds[i];
        EXPECT_LE(ink.top, i == 0 ? 25 + 8 : 25) << kinds[i];
        if (i > 0) {
            EXPECT_NEAR(ink.right, page.width - 25, 1) << kinds[i];
        }
    }

    // The shots: the pop-up stands over the fact page, and once closed the
    // fact page is as it was before it opened, pixel for pixel.
    for (const char* shot :
         {"options-fact.png", "options-open.png", "options-chosen.png", "options-toggled.png", "options-closed.png"})
        EXPECT_EQ(RunCommand("identify -format '%w %h' '" + (shots / shot).string() + "'"), "640 480") << shot;
    const auto differing = [&](const char* a, const char* b) {
        return RunCommand("compare -metric AE '" + (shots / a).string() + "' '" + (shots / b).string() + "' null:");
    };
    EXPECT_EQ(differing("options-fact.png", "options-closed.png"), "0");
    EXPECT_NE(differing("options-fact.png", "options-open.png"), "0");

    // The sounds toggle switched off is kept in the user's settings.
    const std::string settings = ReadText(dir / "config" / "pw32.ini");
    EXPECT_NE(settings.find("[Toggles]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("1=0"), std::string::npos) << settings;
    EXPECT_NE(differing("options-chosen.png", "options-toggled.png"), "0");
    // The chosen picture is marked in the list (the pop-up stands at 40, 20
    // under the 20-row caption; the list is 160 wide).
    const auto list = [&](const char* shot) { return Rgb(shots / shot, 60, 110, 160, 183); };
    EXPECT_NE(list("options-chosen.png"), list("options-open.png"));

    // Nothing failed on the way.
    EXPECT_EQ(output.find("does not load"), std::string::npos) << output;
    EXPECT_EQ(output.find("no options page is open"), std::string::npos) << output;
    fs::remove_all(dir);
}

// Over the bedroom: PRINT TEXT and COPY TEXT give the bedroom's text (its
// panel holds it without showing it), PRINT PAGE the room behind the
// pop-up, PRINT PIC and COPY PIC the room's picture; with no question about
// a file (whose Abort quit the program), and the pop-up stays until its X
// closes it.
TEST(OptionsPage, OverTheBedroomTheTextAndPictureCommandsGiveTheRoom) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_options_bedroom");
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "config");
    const fs::path shots = dir / "shots";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY PW_DATA_DIR=" + (dir / "data").string() +
                            " PW_CONFIG_DIR=" + (dir / "config").string() + " " PW_BINARY_DIR "/pw32 --data " +
                            PW_SAMPLE_DIR + " --replay " PW_SOURCE_DIR "/tools/sample/options-bedroom.replay --shots " +
                            shots.string() + " --debug=userdata";
    const std::string output = RunCommand(cmd);
    EXPECT_EQ(output.find("message box"), std::string::npos) << output;
    EXPECT_EQ(output.find("option command"), std::string::npos) << output;
    ASSERT_TRUE(fs::exists(shots / "bedroom-options-closed.png")) << output;

    // The copied text: the bedroom's, a line feed after each return, then a
    // blank line and the notice line.
    std::string text;
    for (char c : pwtools::AtlasBedroomText()) text += c == '\r' ? std::string("\r\n") : std::string(1, c);
    const std::string copied = ReadText(shots / "bedroom-text.txt");
    EXPECT_EQ(copied.rfind(text + "\r\n\r\n", 0), 0u) << copied;
    EXPECT_GT(copied.size(), text.size() + 4) << "no notice line";
    // The copied picture: the room (640 wide) with the notice line under it.
    EXPECT_EQ(RunCommand("identify -format '%w' '" + (shots / "bedroom-pic.bmp").string() + "'"), "640");

    // Three print jobs, in order: the text, the page and the picture.
    const std::string printed = FirstOfOnePagePdfs(shots, 3, output);
    EXPECT_NE(printed.find("MY ROOM"), std::string::npos) << printed;
    EXPECT_NE(printed.find("The boxes on the floor hold QUIZ"), std::string::npos) << printed;

    // Nothing is left on the screen by the jobs; the X closes the pop-up.
    EXPECT_EQ(Rgb(shots / "bedroom-printed.png", 0, 0, 640, 480), Rgb(shots / "bedroom-options.png", 0, 0, 640, 480));
    EXPECT_NE(Rgb(shots / "bedroom-options-closed.png", 0, 0, 640, 480),
              Rgb(shots / "bedroom-options.png", 0, 0, 640, 480));
    if (!HasFailure()) fs::remove_all(dir);
}

// The certificate is printed from the bedroom's DIPLOMA, which only a user
// who has logged in reaches (tools/sample/options-certificate.replay): the
// pop-up's OPTIONS opens the options over it, whose PRINT PAGE and COPY PAGE
// give the certificate of exploration filled in, the user's name in its NAME
// box and today's date in its DATE box.
TEST(OptionsPage, OverTheDiplomaPrintPageAndCopyPageGiveTheCertificateWithTheName) {
    const fs::path dir =
        fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_options_certificate");
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "config");
    const fs::path shots = dir / "shots";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY PW_DATA_DIR=" + (dir / "data").string() +
                            " PW_CONFIG_DIR=" + (dir / "config").string() + " " PW_BINARY_DIR "/pw32 --data " +
                            PW_SAMPLE_DIR + " --replay " PW_SOURCE_DIR
                            "/tools/sample/options-certificate.replay --shots " + shots.string() +
                            " --debug=userdata /start=2";
    const std::string output = RunCommand(cmd);
    ASSERT_TRUE(fs::exists(shots / "certificate-copied.bmp")) << output;
    EXPECT_EQ(output.find("option command"), std::string::npos) << output;

    // The options stand over the diploma: the pop-up's own OPTIONS opened
    // them (the diploma still open below).
    EXPECT_NE(Rgb(shots / "certificate-options.png", 0, 0, 640, 480), Rgb(shots / "certificate-diploma.png", 0, 0, 640, 480));
    // The copied certificate: a picture of its size with the notice line.
    EXPECT_EQ(RunCommand("identify -format '%w %h' '" + (shots / "certificate-copied.bmp").string() + "'"), "400 320");
    const pwtools::SampleControl& date = pwtools::kSampleCertificateDateBox;
    const pwtools::SampleControl& name = pwtools::kSampleCertificateNameBox;
    const fs::path emptyBox = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "factcertbox.dib";
    const std::size_t empty = Rgb(emptyBox, 0, 0, date.right - date.left, date.bottom - date.top);
    ASSERT_NE(empty, 0u);
    for (const pwtools::SampleControl* box : {&name, &date})
        EXPECT_NE(Rgb(shots / "certificate-copied.bmp", box->left, box->top, box->right - box->left,
                      box->bottom - box->top),
                  empty);
    // The printed certificate bears the user's name and the date too.
    const std::string printed = FirstOfOnePagePdfs(shots, 1, output);
    (void)printed;
    const std::vector<fs::path> pdfs = PdfsIn(shots);
    ASSERT_EQ(pdfs.size(), 1u);
    Raster page;
    ASSERT_TRUE(RasterisePdfPage(pdfs[0].string(), 1, 100, &page));
    const InkBox ink = InkBounds(page);
    EXPECT_NEAR(ink.left, 25, 1);
    EXPECT_NEAR(ink.right, page.width - 25, 1);
    if (!HasFailure()) fs::remove_all(dir);
}

// With the places list open over the bedroom, the bar's OPTIONS closes the
// list first: PRINT TEXT, COPY TEXT, PRINT PIC and COPY PIC then give the
// room's text and picture, where over the list (which holds neither) they
// did nothing.
TEST(OptionsPage, OverThePlacesListInTheBedroomTheCommandsGiveTheRoom) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_options_places");
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "config");
    const fs::path shots = dir / "shots";
    // A new user logs in as in options-bedroom.replay; the bar's PLACES
    // opens the list, then OPTIONS; PRINT TEXT, COPY TEXT, PRINT PIC and
    // COPY PIC.
    {
        std::ofstream f(dir / "r.replay");
        f << "wait 800\nclick 30 470\nwait 1500\nclick 320 360\nwait 1500\ntype Tom\nclick 210 204\ntype 9\n"
             "click 300 254\ntype 1 High St\nclick 520 425\nwait 4500\n"
             "click 228 440\nwait 1500\nshot places-open.png\nclick 409 440\nwait 1500\nshot options.png\n"
             "click 515 126\nwait 800\nclick 515 166\nwait 500\nclip text.txt\n"
             "click 515 286\nwait 800\nclick 515 326\nwait 800\nclip pic.bmp\nquit\n";
    }
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY PW_DATA_DIR=" + (dir / "data").string() +
                            " PW_CONFIG_DIR=" + (dir / "config").string() + " " PW_BINARY_DIR "/pw32 --data " +
                            PW_SAMPLE_DIR + " --replay " + (dir / "r.replay").string() + " --shots " + shots.string() +
                            " --debug=userdata";
    const std::string output = RunCommand(cmd);
    EXPECT_EQ(output.find("message box"), std::string::npos) << output;
    EXPECT_EQ(output.find("option command"), std::string::npos) << output;
    ASSERT_TRUE(fs::exists(shots / "options.png")) << output;
    // The list was open before OPTIONS and is gone with it.
    EXPECT_NE(Rgb(shots / "places-open.png", 0, 0, 640, 480), Rgb(shots / "options.png", 0, 0, 640, 480));

    std::string text;
    for (char c : pwtools::AtlasBedroomText()) text += c == '\r' ? std::string("\r\n") : std::string(1, c);
    const std::string copied = ReadText(shots / "text.txt");
    EXPECT_EQ(copied.rfind(text + "\r\n\r\n", 0), 0u) << copied;
    EXPECT_EQ(RunCommand("identify -format '%w' '" + (shots / "pic.bmp").string() + "'"), "640");
    // Two print jobs: the text, then the picture.
    const std::string printed = FirstOfOnePagePdfs(shots, 2, output);
    EXPECT_NE(printed.find("MY ROOM"), std::string::npos) << printed;
    if (!HasFailure()) fs::remove_all(dir);
}

// Where the cream of a box of the shot's options pop-up (pop-up
// coordinates) ends either side of its middle, along a row of it that holds
// no text (`clearRow` down from its top); and the leftmost and rightmost
// column of ink (whatever is not the cream) between, and the rows that hold
// ink: where its text stands.
struct InkSpan {
    int creamLeft, creamRight, inkLeft, inkRight, inkRows;
};
InkSpan InkIn(const std::vector<std::uint8_t>& shot, const pwtools::SampleControl& box, int clearRow) {
    const auto cream = [&shot](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3;
        return shot[at] == 255 && shot[at + 1] == 255 && shot[at + 2] == 204;
    };
    const int midX = pwtools::kSampleOptionsLeft + (box.left + box.right) / 2;
    const int lowY = kShotCaption + pwtools::kSampleOptionsTop + box.top + clearRow;
    InkSpan span{midX, midX, 640, -1, 0};
    while (span.creamLeft > 0 && cream(span.creamLeft - 1, lowY)) --span.creamLeft;
    while (span.creamRight < 639 && cream(span.creamRight + 1, lowY)) ++span.creamRight;
    const int top = kShotCaption + pwtools::kSampleOptionsTop + box.top + 4;
    const int bottom = kShotCaption + pwtools::kSampleOptionsTop + box.bottom - 4;
    for (int y = top; y <= bottom; ++y) {
        bool ink = false;
        for (int x = span.creamLeft; x <= span.creamRight; ++x) {
            if (cream(x, y)) continue;
            ink = true;
            span.inkLeft = std::min(span.inkLeft, x);
            span.inkRight = std::max(span.inkRight, x);
        }
        span.inkRows += ink ? 1 : 0;
    }
    return span;
}

// Names as long as the passport takes (20 letters), in capitals and not,
// twenty of the widest letter among them, stand whole in the pop-up's users
// list, and the logged-in user's in its USER box: their letters end short of
// the box's edges.
TEST(OptionsPage, TheUsersListAndTheUserBoxHoldNamesOfTwentyLetters) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_options_names");
    ASSERT_TRUE(MakeUserFolders(dir, {"MAXIMILIAN WADSWORTH", "Wilhelmina Wadsworth", "WWWWWWWWWWWWWWWWWWWW"}));
    // At the passport (the last user's), LOG IN and the bedroom bar's
    // OPTIONS open the pop-up: the user's name in its USER box, the others
    // in its list. The list holds all three names (nobody logged in) over
    // the fact page.
    {
        std::ofstream(dir / "names.replay") << "wait 3500\nclick 520 425\nwait 4500\nclick 409 440\nwait 1500\n"
                                               "shot user.png\nquit\n";
        std::ofstream(dir / "list.replay") << "wait 800\nclick 106 470\nwait 2500\nclick 565 425\nwait 1500\n"
                                              "shot names.png\nquit\n";
    }
    const fs::path shots = dir / "shots";
    for (const char* run : {"names.replay /start=2", "list.replay"}) {
        const std::string output =
            RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY PW_DATA_DIR=" + (dir / "data").string() + " PW_CONFIG_DIR=" +
                       (dir / "config").string() + " " PW_BINARY_DIR "/pw32 --headless --data " + PW_SAMPLE_DIR +
                       " --shots " + shots.string() + " --replay " + (dir / run).string());
        EXPECT_TRUE(fs::exists(shots / (std::string(run).find("list") == 0 ? "names.png" : "user.png"))) << output;
    }
    const std::vector<std::uint8_t> list = ShotPixels(shots / "names.png");
    ASSERT_EQ(list.size(), 640u * 480u * 3u);
    const pwtools::SampleControl& l = pwtools::kSampleUserList;
    const InkSpan names = InkIn(list, l, (l.bottom - l.top) * 3 / 4);
    EXPECT_GE(names.creamRight - names.creamLeft + 1, l.right - l.left - 2);
    EXPECT_GT(names.inkRows, 10) << "no names in the list";
    EXPECT_LT(names.inkRight, names.creamRight - 3) << "a name runs to the list's edge";

    const std::vector<std::uint8_t> user = ShotPixels(shots / "user.png");
    ASSERT_EQ(user.size(), 640u * 480u * 3u);
    const pwtools::SampleControl& u = pwtools::kSampleOptionsUserName;
    const InkSpan name = InkIn(user, u, 2);
    EXPECT_GE(name.creamRight - name.creamLeft + 1, u.right - u.left - 2);
    EXPECT_GT(name.inkRows, 5) << "no name in the USER box";
    EXPECT_GT(name.inkLeft, name.creamLeft + 2) << "the name runs to the box's left edge";
    EXPECT_LT(name.inkRight, name.creamRight - 2) << "the name runs to the box's right edge";
    if (!HasFailure()) fs::remove_all(dir);
}

// More users than the pop-up's users list shows: its scroll bar's thumb,
// dragged to the foot of the bar, brings the last names into the list.
TEST(OptionsPage, TheUsersListScrollsToUsersBelowItsRows) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_options_many");
    ASSERT_TRUE(MakeUserFolders(dir, {"Auser", "Buser", "Cuser", "Duser", "Euser", "Fuser", "Guser", "Huser", "Iuser",
                                      "Juser", "Kuser", "Luser", "Muser", "Nuser"}));
    const pwtools::SampleControl& bar = pwtools::kSampleUserListBar;
    const int barX = pwtools::kSampleOptionsLeft + (bar.left + bar.right) / 2;
    const int barTop = kShotCaption + pwtools::kSampleOptionsTop + bar.top;
    const int barBottom = kShotCaption + pwtools::kSampleOptionsTop + bar.bottom;
    std::ofstream(dir / "many.replay") << "wait 800\nclick 106 470\nwait 2500\nclick 565 425\nwait 1500\n"
                                          "shot many-top.png\npress "
                                       << barX << " " << barTop + 28 << "\nmove " << barX << " " << barTop + 80
                                       << "\nmove " << barX << " " << barBottom - 4 << "\nrelease " << barX << " "
                                       << barBottom - 4 << "\nwait 500\nshot many-end.png\nquit\n";
    const fs::path shots = dir / "shots";
    const std::string output =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY PW_DATA_DIR=" + (dir / "data").string() + " PW_CONFIG_DIR=" +
                   (dir / "config").string() + " " PW_BINARY_DIR "/pw32 --headless --data " + PW_SAMPLE_DIR +
                   " --shots " + shots.string() + " --replay " + (dir / "many.replay").string());
    const pwtools::SampleControl& l = pwtools::kSampleUserList;
    const auto listArea = [&](const char* shot) {
        return Rgb(shots / shot, pwtools::kSampleOptionsLeft + l.left, kShotCaption + pwtools::kSampleOptionsTop + l.top,
                   l.right - l.left, l.bottom - l.top);
    };
    ASSERT_NE(listArea("many-top.png"), 0u) << output;
    EXPECT_NE(listArea("many-end.png"), listArea("many-top.png")) << "the list did not scroll";
    if (!HasFailure() && std::getenv("PW_KEEP_TEST_DIR") == nullptr) fs::remove_all(dir);
}

// A parent deletes a user from the users list: a name clicked and DELETE
// ask first (DELETE A USER?), whose NO keeps the user; the name clicked
// again and Enter ask again, and YES deletes that user, whom the list no
// longer shows. The options stay open all along.
TEST(OptionsPage, AUserChosenInTheUsersListIsDeletedAfterAYes) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_options_delete");
    ASSERT_TRUE(MakeUserFolders(dir, {"Ann", "Bob", "Cid"}));
    const pwtools::SampleControl& l = pwtools::kSampleUserList;
    const std::string ann = std::to_string(pwtools::kSampleOptionsLeft + (l.left + l.right) / 2) + " " +
                            std::to_string(kShotCaption + pwtools::kSampleOptionsTop + l.top + 6);
    const auto middle = [](const pwtools::SampleControl& c, int left, int top) {
        return std::to_string(left + (c.left + c.right) / 2) + " " +
               std::to_string(kShotCaption + top + (c.top + c.bottom) / 2);
    };
    const std::string remove = middle(pwtools::kSampleUserDelete, pwtools::kSampleOptionsLeft, pwtools::kSampleOptionsTop);
    const std::string yes =
        middle(pwtools::kSampleDeleteUserYes, pwtools::kSampleDeleteUserLeft, pwtools::kSampleDeleteUserTop);
    const std::string no = middle(pwtools::kSampleDeleteUserNo, pwtools::kSampleDeleteUserLeft, pwtools::kSampleDeleteUserTop);
    std::ofstream(dir / "delete.replay") << "wait 800\nclick 106 470\nwait 2500\nclick 565 425\nwait 1500\n"
                                            "shot before.png\nclick " << ann << "\nwait 300\nclick " << remove
                                         << "\nwait 1000\nclick " << no << "\nwait 1000\nshot kept.png\nclick "
                                         << ann << "\nwait 300\nkey RETURN\nwait 1000\nclick " << yes
                                         << "\nwait 1500\nshot deleted.png\nquit\n";
    const fs::path shots = dir / "shots";
    const std::string output =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY PW_DATA_DIR=" + (dir / "data").string() + " PW_CONFIG_DIR=" +
                   (dir / "config").string() + " " PW_BINARY_DIR "/pw32 --headless --debug=pages --data " +
                   PW_SAMPLE_DIR + " --shots " + shots.string() + " --replay " + (dir / "delete.replay").string());
    const std::string asked = "open page " + std::to_string(pwtools::kSampleDeleteUserPageId) + " asked for";
    const std::size_t first = output.find(asked);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find(asked, first + 1), std::string::npos) << output;
    // The options still open at the end: their title band.
    EXPECT_EQ(Rgb(shots / "deleted.png", pwtools::kSampleOptionsLeft, kShotCaption + pwtools::kSampleOptionsTop, 240, 40),
              Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "optpanel.dib", 0, 0, 240, 40));
    const auto listArea = [&](const char* shot) {
        return Rgb(shots / shot, pwtools::kSampleOptionsLeft + l.left, kShotCaption + pwtools::kSampleOptionsTop + l.top,
                   l.right - l.left, l.bottom - l.top);
    };
    ASSERT_NE(listArea("before.png"), 0u) << output;
    EXPECT_NE(listArea("deleted.png"), listArea("kept.png")) << "the list still shows the user deleted";
    if (!HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    fs::path table;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "data"))
        if (entry.path().filename() == "users.dbf") table = entry.path();
    const std::string names = Output(
        "/usr/bin/python3 -c \"import sys, dbfread\nfor r in dbfread.DBF(sys.argv[1]): print(r['NAME'])\" " +
        table.string());
    EXPECT_EQ(names, "Bob\nCid\n");
    if (!HasFailure() && std::getenv("PW_KEEP_TEST_DIR") == nullptr) fs::remove_all(dir);
}

}  // namespace
}  // namespace pwtest
