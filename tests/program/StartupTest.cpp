// The program's start-up checks as a user meets them: each failing check
// shows the title's own message and the program ends cleanly.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SamplePageData.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int code = -1;
    std::string output;
    std::string boxes;  // the message box log
};

// Runs a shell command and answers what it wrote to standard output (the
// commands redirect what they want captured there); `code` gets the exit
// status, -1 when it did not exit normally.
std::string RunCommand(const std::string& cmd, int* code = nullptr) {
    std::string output;
    int status = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf{};
        std::size_t n = 0;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
        status = pclose(p);
    }
    if (code != nullptr) *code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// A copy of the sample title whose pw32.ini is replaced by `ini`.
fs::path TitleCopy(const char* name, const std::string& ini) {
    const fs::path dir = fs::temp_directory_path() / ("pw_startup_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::copy(PW_SAMPLE_DIR, dir, fs::copy_options::recursive);
    std::ofstream(dir / "pw32.ini", std::ios::binary) << ini;
    return dir;
}

// A file's whole text; empty when there is none.
std::string ReadText(const fs::path& file) {
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

RunResult RunTitle(const fs::path& dir, const std::string& answers = "", const std::string& args = "") {
    const fs::path log = dir / "boxes.log";
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY PW_MSGBOX_LOG='" + log.string() + "'";
    if (!answers.empty()) cmd += " PW_MSGBOX_ANSWERS=" + answers;
    cmd += std::string(" ") + PW_BINARY_DIR "/pw32 --headless --data '" + dir.string() + "' " + args + " 2>&1";
    RunResult r;
    r.output = RunCommand(cmd, &r.code);
    r.boxes = ReadText(log);
    return r;
}

TEST(Startup, TheSampleTitleStartsWithoutAQuestion) {
    const fs::path dir = TitleCopy("good", "[Directory]\r\nData=D:\\DATA\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n");
    const RunResult r = RunTitle(dir, "", "/start=2");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.boxes, "");
    fs::remove_all(dir);
}

TEST(Startup, NoCdRomDriveEndsCleanlyWithItsMessage) {
    const fs::path dir = TitleCopy("nocd", "[Directory]\r\nData=D:\\DATA\r\n");
    const RunResult r = RunTitle(dir);
    EXPECT_EQ(r.code, 1) << r.output;  // the title never ran
    EXPECT_NE(r.boxes.find("[1084]: The application cannot find any CD-ROM drives."), std::string::npos) << r.boxes;
    fs::remove_all(dir);
}

TEST(Startup, NoToTheDataPathQuestionEndsCleanly) {
    // The data path leads nowhere; the user declines to choose another.
    const fs::path dir = TitleCopy("wrongdisc", "[Directory]\r\nData=D:\\NOWHERE\r\n[Drives]\r\nD=cdrom,OTHER,cd\r\n");
    const RunResult r = RunTitle(dir, "no");
    EXPECT_EQ(r.code, 1) << r.output;  // the title never ran
    EXPECT_NE(r.boxes.find("[1069]: Your Data Path (D:\\\\NOWHERE) may be invalid ."), std::string::npos) << r.boxes;
    fs::remove_all(dir);
}

// A headless start-up that fails says why on standard error, without any log
// file: the box's caption, text (with its message id) and the answer taken,
// and that start-up failed where no box says so.
TEST(Startup, AFailedHeadlessStartUpSaysWhyOnStandardError) {
    const struct {
        const char* name;
        const char* ini;
        const char* pageData;  // replaces pw32.png when not null
        const char* expected;
    } cases[] = {
        {"errnocd", "[Directory]\r\nData=D:\\DATA\r\n", nullptr,
         "pw32: message box \"PW32 World Atlas\": [1084]: The application cannot find any CD-ROM drives."},
        {"errpages", "[Directory]\r\nData=D:\\DATA\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n", "not page data",
         "pw32: start-up failed"},
    };
    for (const auto& c : cases) {
        const fs::path dir = TitleCopy(c.name, c.ini);
        if (c.pageData != nullptr) std::ofstream(dir / "pw32.png", std::ios::binary) << c.pageData;
        const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u PW_MSGBOX_LOG ") + PW_BINARY_DIR +
                                "/pw32 --headless --data '" + dir.string() + "' 2>&1 >/dev/null";
        const std::string err = RunCommand(cmd);
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.name << ": " << err;
        fs::remove_all(dir);
    }
}

// A relative PW_CONFIG_DIR is the folder of that name below where pw32 was
// started (not below the title folder it moves to): its win.ini names the
// installation file that leads to the settings file used; and relative
// logs of the boxes and dialogs.
TEST(Startup, ARelativeConfigFolderAndLogsAreTakenFromWherePw32Started) {
    const fs::path dir = TitleCopy("relcfg", "[Directory]\r\nData=D:\\DATA\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n");
    const fs::path start = dir.string() + "_start";
    fs::remove_all(start);
    fs::create_directories(start / "cfg");
    fs::create_directories(start / "installed");
    std::ofstream(start / "installed" / "pw32.ini", std::ios::binary) << "[Directory]\r\nData=D:\\NOWHERE\r\n";
    std::ofstream(start / "install.ini", std::ios::binary)
        << "[InstalledApp]\r\nDeveloper=0\r\n[PW32 World Atlas]\r\npath=" << (start / "installed").string() << "\r\n";
    std::ofstream(start / "cfg" / "win.ini", std::ios::binary) << "[mmapp]\r\npath=" << (start / "install.ini").string()
                                                                 << "\r\n";
    const std::string cmd = "cd '" + start.string() +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY PW_MSGBOX_LOG=boxes.log PW_DIALOG_LOG=dialogs.log "
                            "PW_CONFIG_DIR=cfg PW_MSGBOX_ANSWERS=no " +
                            PW_BINARY_DIR + "/pw32 --headless --data '" + dir.string() + "' 2>&1 >/dev/null";
    const std::string err = RunCommand(cmd);
    EXPECT_NE(err.find("[1069]: Your Data Path (D:\\NOWHERE) may be invalid"), std::string::npos) << err;
    // So are the relative logs of the boxes and dialogs, not below the title folder.
    EXPECT_NE(ReadText(start / "boxes.log").find("[1069]: Your Data Path"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "boxes.log"));
    EXPECT_FALSE(fs::exists(dir / "dialogs.log"));
    fs::remove_all(dir);
    fs::remove_all(start);
}

// The program's own standard error and exit code, run on the title folder
// from `from` (a folder to start in) with the arguments given.
RunResult RunBare(const std::string& args, const fs::path& from = fs::temp_directory_path()) {
    RunResult r;
    const std::string cmd = "cd '" + from.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u PW_MSGBOX_LOG " +
                            PW_BINARY_DIR + "/pw32 --headless " + args + " 2>&1 >/dev/null";
    r.output = RunCommand(cmd, &r.code);
    return r;
}

const char* const kGoodIni = "[Directory]\r\nData=D:\\DATA\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n";

// Page data cut short anywhere is refused at start-up with the title's
// message naming the file and what is wrong, and the run fails; every
// block's offset is checked, so a file cut in its page definitions does
// not start with pages that will not open.
TEST(Startup, DamagedPageDataIsRefusedWithTheFileAndWhatIsWrong) {
    const std::uintmax_t whole = fs::file_size(fs::path(PW_SAMPLE_DIR) / "pw32.png");
    const struct {
        const char* name;
        std::uintmax_t size;
        const char* what;
    } cases[] = {
        {"cut0", 0, "version block cut short (file of 0 bytes)"},
        {"cut100", 100, "past the end (file of 100 bytes)"},
        {"cut4000", 4000, "template block ends at byte "},
        {"cuthalf", whole / 2, "past the end of the file of "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = TitleCopy(c.name, kGoodIni);
        fs::resize_file(dir / "pw32.png", c.size);
        const RunResult r = RunTitle(dir);
        EXPECT_EQ(r.code, 1) << r.output;
        const std::string named = "[1134]: Unable to open " + (dir / "pw32.png").string() + ", which is damaged: ";
        const std::size_t at = r.output.find(named);
        ASSERT_NE(at, std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.what, at), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("'PW32 World Atlas' will now terminate.", at), std::string::npos) << r.output;
        fs::remove_all(dir);
    }
}

// Page data whose title-state block is missing or cut short is refused
// like any other damage: the message names the file and the block.
TEST(Startup, PageDataWithoutItsTitleStateBlockIsRefusedNamingTheFileAndTheBlock) {
    const struct {
        const char* name;
        pwtools::RecordWriter state;
        const char* what;
    } cases[] = {
        {"nostate", nullptr, "no title-state block after the global handlers (the title needs one)"},
        {"shortstate", [](QMCOutArchive& out) { out.WriteInt32(1).WriteInt32(2).WriteInt16(3); },
         "title-state block of 10 bytes cut short or out of bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = TitleCopy(c.name, kGoodIni);
        pwtools::PageDataWriter writer;
        pwtools::BuildSamplePageData(writer);
        writer.appState = c.state;
        ASSERT_TRUE(writer.Write((dir / "pw32.png").string()));
        const RunResult r = RunTitle(dir);
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find("[1134]: Unable to open " + (dir / "pw32.png").string() + ", which is damaged: " +
                                c.what),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.boxes.find(c.what), std::string::npos) << r.boxes;
        fs::remove_all(dir);
    }
}

// A title on a disc labelled with a label of its own: headless, the
// wrong-disc dialog is written with its text, which names the label found
// and the one looked for; named in VolumeLabel=, the label is the title's.
TEST(Startup, ADiscWithALabelOfItsOwnIsNamedBesideTheLabelLookedFor) {
    const fs::path dir = TitleCopy("mytitle", "[Directory]\r\nData=D:\\DATA\r\n[Drives]\r\nD=cdrom,MYTITLE,cd\r\n");
    RunResult r = RunTitle(dir);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("pw32: dialog #1106 ended with 2: \"PW32 World Atlas\": The application was unable to "
                            "find the correct CD."),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("\n    Drive D:\\DATA on Volume MYTITLE\n    PW32 World Atlas\n    Sample title data\n"
                            "    The title looks for Volume QMVRPLW.\n"),
              std::string::npos)
        << r.output;
    std::ofstream(dir / "pw32.ini", std::ios::binary)
        << "[Directory]\r\nData=D:\\DATA\r\nVolumeLabel=MYTITLE\r\n[Drives]\r\nD=cdrom,MYTITLE,cd\r\n";
    r = RunTitle(dir);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("dialog #1106"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

// A replay that quits while a dialog is open (the wrong-disc dialog of a
// title on a disc with a label of its own) cannot end the program: the
// failure names the dialog and its text.
TEST(Startup, AReplayThatEndsWithADialogOpenNamesIt) {
    const fs::path dir = TitleCopy("dialogopen", "[Directory]\r\nData=D:\\DATA\r\n[Drives]\r\nD=cdrom,MYTITLE,cd\r\n");
    std::ofstream(dir / "quit.replay") << "quit\n";
    const RunResult r = RunTitle(dir, "", "--replay '" + (dir / "quit.replay").string() + "'");
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_NE(r.output.find("but the program did not quit (still open: dialog #1106: \"PW32 World Atlas\": The "
                            "application was unable to find the correct CD."),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("    The title looks for Volume QMVRPLW.)"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

// A missing page data file, or a folder in its place, is named by its path
// on this machine, once, in the message's own lines, with why it cannot be
// opened, and the run fails: the file lies in the title folder, not on the
// disc, so no question asks for the disc or for the file (and no box names
// the file in the title's C:\ form).
TEST(Startup, MissingPageDataIsNamedByItsPathAndTheRunFails) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const char* why;
    } cases[] = {
        {"missing", [](const fs::path& file) { fs::remove(file); }, "is not there"},
        {"a folder",
         [](const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = TitleCopy("nopagedata", kGoodIni);
        c.spoil(dir / "pw32.png");
        const RunResult r = RunTitle(dir, "ignore");
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find("Unable to open " + (dir / "pw32.png").string() + ", which " + c.why +
                                ".\n    'PW32 World Atlas' will now terminate."),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(std::count(r.boxes.begin(), r.boxes.end(), '\n'), 1) << r.boxes;
        EXPECT_NE(r.boxes.find("[1134]: Unable to open "), std::string::npos) << r.boxes;
        EXPECT_EQ(r.output.find(" CD"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("\\n"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("C:\\"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("\\\\"), std::string::npos) << r.output;
        fs::remove_all(dir);
    }
}

// Where no title is found, the program says what it looked for before the
// title's own checks (which then say there is no CD-ROM drive).
TEST(Startup, WithoutATitleTheProgramSaysWhatItLookedFor) {
    const fs::path empty = fs::temp_directory_path() / ("pw_startup_" + std::to_string(::getpid()) + "_empty");
    fs::remove_all(empty);
    fs::create_directories(empty);
    const fs::path garbage = TitleCopy("garbage", "this is not a settings file\n\x01\x02\n");
    const struct {
        const char* name;
        std::string args;
        std::string said;
    } cases[] = {
        {"no --data", "", std::string("pw32: no pw32.ini in ") + PW_BINARY_DIR + ", so no title is found there"},
        {"empty folder", "--data '" + empty.string() + "'", "pw32: no pw32.ini in " + empty.string() + ","},
        {"garbage settings", "--data '" + garbage.string() + "'",
         "pw32: " + (garbage / "pw32.ini").string() + " has no [Drives] section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = RunBare(c.args, empty);
        EXPECT_EQ(r.code, 1) << r.output;
        const std::size_t said = r.output.find(c.said);
        ASSERT_NE(said, std::string::npos) << r.output;
        EXPECT_NE(r.output.find("see pw32 --help", said), std::string::npos) << r.output;
        // Said before the title's own message.
        EXPECT_LT(said, r.output.find("cannot find any CD-ROM drives")) << r.output;
    }
    // A title that is there says nothing of the kind.
    const fs::path good = TitleCopy("found", kGoodIni);
    EXPECT_EQ(RunBare("--data '" + good.string() + "'").output.find("pw32.ini"), std::string::npos);
    fs::remove_all(good);
    fs::remove_all(empty);
    fs::remove_all(garbage);
}

// Without --data, pw32 started in a title's folder runs that title, as one
// started from a desktop's menu or a shell in the title's folder expects;
// started where there is none, it says it looked in its own folder.
TEST(Startup, WithoutDataTheWorkingFolderHoldingATitleIsTaken) {
    const fs::path title = TitleCopy("working", kGoodIni);
    const RunResult r = RunBare("", title);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("pw32.ini"), std::string::npos) << r.output;
    // In a folder of it, that folder has no title.
    const RunResult below = RunBare("", title / "cd");
    EXPECT_EQ(below.code, 1) << below.output;
    EXPECT_NE(below.output.find(std::string("pw32: no pw32.ini in ") + PW_BINARY_DIR), std::string::npos)
        << below.output;
    fs::remove_all(title);
}

// A start entry that is not a whole number from 1, past the title's
// start-page list or given twice, is refused with a clear line.
TEST(Startup, AStartEntryOutsideTheListIsRefused) {
    const fs::path dir = TitleCopy("startentry", kGoodIni);
    for (const char* bad : {"/start=0", "/start=abc", "/start=-2", "/start=", "/START=1x", "/start=99999999999"}) {
        const RunResult r = RunBare("--data '" + dir.string() + "' " + bad);
        EXPECT_EQ(r.code, 2) << bad << "\n" << r.output;
        EXPECT_NE(r.output.find(std::string("pw32: ") + bad + ": /start= needs a whole number from 1"),
                  std::string::npos)
            << r.output;
    }
    // Two start entries: the start-up would read the first only.
    for (const char* twice : {"/start=1 /start=2", "/start=2 /START=2"}) {
        const RunResult r = RunBare("--data '" + dir.string() + "' " + twice);
        EXPECT_EQ(r.code, 2) << twice << "\n" << r.output;
        const std::string second = std::string(twice).substr(9);
        EXPECT_NE(r.output.find("pw32: " + second + ": /start= is given twice (" + std::string(twice).substr(0, 8) +
                                " before it)"),
                  std::string::npos)
            << r.output;
    }
    const RunResult r = RunBare("--data '" + dir.string() + "' /start=99");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("pw32: /start=99: the title's start-page list has "), std::string::npos) << r.output;
    EXPECT_EQ(RunBare("--data '" + dir.string() + "' /start=2").code, 0);
    fs::remove_all(dir);
}

// An argument the title would pass over unread (it takes /start=N only) is
// refused and named, so that start=2 or -start=2 does not quietly start at
// the first entry.
TEST(Startup, AnArgumentTheTitleDoesNotTakeIsNamed) {
    const fs::path dir = TitleCopy("nottaken", kGoodIni);
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"start=2", "pw32: start=2: not taken: the start entry is given as /start=2"},
        {"-start=2", "pw32: -start=2: not taken: the start entry is given as /start=2"},
        {"/start=2 START=3", "pw32: START=3: not taken: the start entry is given as /start=3"},
        {"atlas", "pw32: atlas: not taken: besides the options, the title takes /start=N only"},
    };
    for (const auto& c : cases) {
        const RunResult r = RunBare("--data '" + dir.string() + "' " + c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(std::string(c.says) + "\n"), std::string::npos) << c.args << "\n" << r.output;
    }
    fs::remove_all(dir);
}

}  // namespace
