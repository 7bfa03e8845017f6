// Files as the tools write them: through a relative path, with the file and
// the reason when a write fails (a tool has no window to show a box in),
// and the sample builder run as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "app/QMCVersionRecord.h"
#include "tools/lib/AniWriter.h"
#include "tools/lib/DataVersionFile.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasFacts.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/WaveWriter.h"

namespace fs = std::filesystem;

namespace {

// The file's bytes, read in one piece (a whole title is read several times).
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A fresh folder of the test's own, with a subfolder "in" to work from.
class ToolFiles : public testing::Test {
protected:
    void SetUp() override {
        m_Dir = fs::temp_directory_path() / ("pw_toolfiles_" + std::to_string(::getpid()));
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir / "in");
        m_Previous = fs::current_path();
        fs::current_path(m_Dir / "in");
    }
    void TearDown() override {
        fs::current_path(m_Previous);
        fs::remove_all(m_Dir);
    }
    fs::path m_Dir;
    fs::path m_Previous;
};

// A relative path, "../" too, is taken from the current folder; a file that
// cannot be written is named with the reason, and nothing is shown.
TEST_F(ToolFiles, ThePageDataGoesWhereARelativePathSaysOrItsFailureIsNamed) {
    pwtools::PageDataWriter writer;
    writer.startPageIds = {1};
    std::string error;
    ASSERT_TRUE(writer.Write("../out.png", &error)) << error;
    ASSERT_TRUE(writer.Write((m_Dir / "whole.png").string(), &error)) << error;
    EXPECT_FALSE(ReadText(m_Dir / "out.png").empty());
    EXPECT_EQ(ReadText(m_Dir / "out.png"), ReadText(m_Dir / "whole.png"));

    fs::create_directories(m_Dir / "taken.png");
    std::ofstream(m_Dir / "plain") << "a file, not a folder";
    const struct {
        std::string path;
        std::string reason;
    } failures[] = {
        {"../taken.png", "Is a directory"},
        {(m_Dir / "plain" / "pw32.png").string(), "Not a directory"},
        {"../missing/pw32.png", "No such file or directory"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.path);
        error.clear();
        EXPECT_FALSE(writer.Write(f.path, &error));
        EXPECT_EQ(error, "cannot write " + f.path + ": " + f.reason);
        error.clear();
        EXPECT_FALSE(pwtools::WriteDataVersionFile(f.path, pwtools::VersionBlock{}, &error));
        EXPECT_EQ(error, "cannot write " + f.path + ": " + f.reason);
    }
}

// The data version file reads back as the program reads it.
TEST_F(ToolFiles, TheDataVersionFileReadsBackAsTheProgramReadsIt) {
    pwtools::VersionBlock version;
    version.productCode = "MYTITLE";
    version.version = "10";
    version.countryCode = "UK";
    version.description1 = "My title";
    version.description2 = "Its data";
    ASSERT_TRUE(pwtools::WriteDataVersionFile("../QMMMDAT.VER", version));
    const QMCVersionFile file((m_Dir / "QMMMDAT.VER").string().c_str());
    ASSERT_EQ(file.IsRead(), 1);
    EXPECT_STREQ(file.GetProductCode().CStr(), "MYTITLE");
    EXPECT_STREQ(file.GetVersion().CStr(), "10");
    EXPECT_STREQ(file.GetCountryCode().CStr(), "UK");
    EXPECT_STREQ(file.GetDescription().CStr(), "My title\nIts data");
}

// The file builders that answer only true or false leave the first file
// they could not write, with the reason, for TakeWriteFailure, once.
TEST_F(ToolFiles, AFileBuilderThatFailsLeavesTheFileAndTheReason) {
    std::ofstream(m_Dir / "plain") << "a file, not a folder";
    const std::string dir = (m_Dir / "plain").string();
    const struct {
        const char* what;
        std::function<bool()> write;
    } builders[] = {
        {"a picture", [&] { return pwtools::TitleBitmap(4, 4, 0).Write(dir + "/p.dib"); }},
        {"the pictures", [&] { return pwtools::WriteSamplePictures(dir); }},
        {"the sounds", [&] { return pwtools::WriteSampleSounds(dir); }},
        {"an animation", [&] { return pwtools::WriteAniFile(pwtools::SampleAnimation(), dir + "/bounce.ani"); }},
        {"an index file", [&] { return pwtools::WriteSampleIndexFile(dir + "/sample.ind"); }},
    };
    for (const auto& b : builders) {
        SCOPED_TRACE(b.what);
        pwtools::TakeWriteFailure();
        EXPECT_FALSE(b.write());
        const std::string failure = pwtools::TakeWriteFailure();
        const std::string end = ": Not a directory";
        EXPECT_EQ(failure.rfind("cannot write " + dir + "/", 0), 0u) << failure;
        EXPECT_TRUE(failure.size() > end.size() && failure.compare(failure.size() - end.size(), end.size(), end) == 0)
            << failure;
        EXPECT_EQ(pwtools::TakeWriteFailure(), "");
    }
    EXPECT_FALSE(pwtools::WriteFileBytes(dir + "/first", "1"));
    EXPECT_FALSE(pwtools::WriteFileBytes("../missing/second", "2"));
    EXPECT_EQ(pwtools::TakeWriteFailure(), "cannot write " + dir + "/first: Not a directory");
}

// A picture's text: small letters are drawn as the capitals; the sample's
// punctuation has letters of its own; a character without one leaves a
// blank letter's width.
TEST(TitleBitmapText, SmallLettersAreDrawnAsCapitalsAndOtherCharactersAsBlanks) {
    const auto drawn = [](const std::string& text) {
        pwtools::TitleBitmap picture(100, 10, 0);
        picture.DrawText(1, 1, text, 1, 1);
        return picture.FileBytes();
    };
    EXPECT_TRUE(drawn("Page 1") == drawn("PAGE 1"));
    EXPECT_TRUE(drawn("A#B") == drawn("A B"));
    EXPECT_TRUE(drawn("a") != drawn(" "));
    for (const char* mark : {".", ",", ":", "!", "?", "'", "/"}) {
        EXPECT_TRUE(drawn(std::string("A") + mark + "B") != drawn("A B")) << mark;
        for (const char* other : {".", ",", ":", "!", "?", "'", "/"})
            if (std::string(mark) != other) {
                EXPECT_TRUE(drawn(mark) != drawn(other)) << mark << other;
            }
    }
}

// What a command wrote to standard error (and output), and its exit code.
std::string RunTool(const std::string& command, int* code) {
    std::string output;
    int status = -1;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) output.append(buffer.data(), n);
        status = ::pclose(p);
    }
    *code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// Every file and folder under `dir`, a file with its size and the time it
// was last written: what a failed build must leave as it found it (a file
// written again, or put back from a copy, has a time of its own).
std::map<std::string, std::string> Tree(const fs::path& dir) {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().lexically_relative(dir).string();
        tree[name] = e.is_directory() ? std::string("(folder)")
                                      : std::to_string(e.file_size()) + " bytes, written at " +
                                            std::to_string(e.last_write_time().time_since_epoch().count());
    }
    return tree;
}

// The sample builder takes a relative folder, builds again into one it
// built before (keeping what else is there: the movie, the build's stamp),
// and says in one line which file it could not write and why, ending with 1
// and leaving the folder as it was.
TEST_F(ToolFiles, TheSampleBuilderTakesARelativeFolderAndNamesAFileItCannotWrite) {
    const std::string builder = PW_BINARY_DIR "/tools/make_sample_title";
    int code = -1;
    std::string output = RunTool(builder + " ../x", &code);
    EXPECT_EQ(code, 0) << output;
    EXPECT_TRUE(fs::is_regular_file(m_Dir / "x" / "pw32.png")) << output;
    EXPECT_TRUE(fs::is_regular_file(m_Dir / "x" / "cd" / "DATA" / "QMMMDAT.VER")) << output;
    const std::string pageData = ReadText(m_Dir / "x" / "pw32.png");
    std::ofstream(m_Dir / "x" / "cd" / "DATA" / "globe.mov") << "the movie";
    std::ofstream(m_Dir / "x" / ".stamp") << "";
    std::ofstream(m_Dir / "x" / "pw32.png") << "an earlier build's";
    output = RunTool(builder + " ../x/", &code);
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(ReadText(m_Dir / "x" / "pw32.png"), pageData);
    EXPECT_EQ(ReadText(m_Dir / "x" / "cd" / "DATA" / "globe.mov"), "the movie");
    EXPECT_TRUE(fs::exists(m_Dir / "x" / ".stamp"));

    for (const char* taken : {"pw32.ini", "pw32.png", "cd/DATA/QMMMDAT.VER"}) {
        SCOPED_TRACE(taken);
        fs::remove_all(m_Dir / "y");
        fs::create_directories(m_Dir / "y" / taken);
        const auto before = Tree(m_Dir);
        output = RunTool(builder + " ../y", &code);
        EXPECT_EQ(code, 1) << output;
        EXPECT_EQ(output, "make_sample_title: cannot write " + (fs::path("../y") / taken).string() + ": Is a directory\n");
        EXPECT_TRUE(Tree(m_Dir) == before) << "a failed build left files behind";
    }
}

// A folder the builder cannot write in, a path through a file, or no
// folder for its scratch files: one line naming the file and the reason,
// exit 1, and nothing left half-built (an earlier build stays whole). As root the builder runs as nobody, for whom
// the folders' modes hold.
TEST_F(ToolFiles, TheSampleBuilderLeavesNoHalfBuiltFolderWhenItFails) {
    std::string runAs;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is needed as root";
        runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const std::string builder = PW_BINARY_DIR "/tools/make_sample_title";
    int code = -1;
    std::string output = RunTool(builder + " ../old", &code);
    ASSERT_EQ(code, 0) << output;
    std::ofstream(m_Dir / "old" / "pw32.ini", std::ios::app) << "; an earlier build's\r\n";
    std::ofstream(m_Dir / "plain") << "a file, not a folder";
    fs::create_directories(m_Dir / "ro");
    fs::create_directories(m_Dir / "rodata" / "cd" / "DATA");
    fs::create_directories(m_Dir / "tmp");  // the builder's scratch files
    if (!runAs.empty()) {
        ASSERT_EQ(std::system(("chown -R 65534:65534 '" + m_Dir.string() + "'").c_str()), 0);
    }
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    fs::permissions(m_Dir / "ro", readOnly);
    fs::permissions(m_Dir / "rodata" / "cd" / "DATA", readOnly);
    fs::permissions(m_Dir / "old", readOnly);

    const struct {
        const char* folder;
        std::string start;  // of the line: the file the builder names
        const char* reason;
        const char* scratch = "tmp";  // TMPDIR, in the test's folder
    } cases[] = {
        {"../plain/x", "cannot create ../plain/x", "Not a directory"},
        // The files are first written into a folder inside the one named.
        {"../ro", "cannot write in ../ro", "Permission denied"},
        {"../rodata", "cannot write ../rodata/cd/DATA/", "Permission denied"},
        {"../old", "cannot write in ../old", "Permission denied"},
        // The scratch files the page data is made in.
        {"../new", "cannot write " + (m_Dir / "missing").string() + "/pw_capture_", "No such file or directory",
         "missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto before = Tree(m_Dir);
        output = RunTool(runAs + "env TMPDIR='" + (m_Dir / c.scratch).string() + "' " + builder + " " + c.folder, &code);
        EXPECT_EQ(code, 1) << output;
        const std::string start = "make_sample_title: " + c.start;
        const std::string end = std::string(": ") + c.reason + "\n";
        EXPECT_EQ(output.rfind(start, 0), 0u) << output;
        EXPECT_TRUE(output.size() >= end.size() && output.compare(output.size() - end.size(), end.size(), end) == 0)
            << output;
        EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
        EXPECT_TRUE(Tree(m_Dir) == before) << "a failed build changed the folder";
    }
    for (const char* folder : {"ro", "rodata/cd/DATA", "old"}) fs::permissions(m_Dir / folder, fs::perms::owner_all);
}

// Who the builders run as: as root, nobody (for whom the folders' modes
// hold); empty when the test must be skipped there.
bool BuilderUser(std::string* runAs) {
    runAs->clear();
    if (::geteuid() != 0) return true;
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) return false;
    *runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    return true;
}

const char* const kBuilders[] = {"make_sample_title", "make_two_page_title"};

// A builder writes only inside the folder it is given, a new one or one
// that is there in a folder it cannot write in, and names no other.
TEST_F(ToolFiles, EveryBuilderWritesOnlyInsideTheFolderItIsGiven) {
    std::string runAs;
    if (!BuilderUser(&runAs)) GTEST_SKIP() << "setpriv is needed as root";
    fs::create_directories(m_Dir / "locked" / "x");
    fs::create_directories(m_Dir / "tmp");  // the builder's scratch files
    if (!runAs.empty()) {
        ASSERT_EQ(std::system(("chown -R 65534:65534 '" + m_Dir.string() + "'").c_str()), 0);
    }
    fs::permissions(m_Dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    for (const char* builder : kBuilders) {
        for (const char* folder : {"../x", "../locked/x"}) {
            SCOPED_TRACE(std::string(builder) + " " + folder);
            const fs::path out = (m_Dir / "in" / folder).lexically_normal();
            fs::remove_all(m_Dir / "x");
            std::map<std::string, std::string> before = Tree(m_Dir);
            int code = -1;
            const std::string output = RunTool(
                runAs + "env TMPDIR='" + (m_Dir / "tmp").string() + "' " PW_BINARY_DIR "/tools/" + builder + " " + folder,
                &code);
            EXPECT_EQ(code, 0) << output;
            EXPECT_EQ(output, "");
            EXPECT_TRUE(fs::is_regular_file(out / "pw32.png"));
            std::map<std::string, std::string> after = Tree(m_Dir);
            const std::string inside = out.lexically_relative(m_Dir).string() + "/";
            for (auto* tree : {&before, &after})
                std::erase_if(*tree, [&](const auto& entry) { return entry.first.rfind(inside, 0) == 0; });
            after.erase(out.lexically_relative(m_Dir).string());
            before.erase(out.lexically_relative(m_Dir).string());
            std::string written;  // beside the folder
            for (const auto& [name, what] : after)
                if (before.count(name) == 0 || before[name] != what) written += name + " ";
            EXPECT_EQ(written, "");
            EXPECT_EQ(after.size(), before.size());
        }
    }
    fs::permissions(m_Dir / "locked", fs::perms::owner_all);
}

// A rebuild that fails at a file leaves the earlier title as it was, with
// one line naming the file and the reason.
TEST_F(ToolFiles, EveryBuilderLeavesItsEarlierTitleWholeWhenARebuildFails) {
    const struct {
        const char* builder;
        const char* taken;  // a folder where the builder writes this file
    } cases[] = {
        {"make_sample_title", "cd/DATA/bounce.ani"},
        {"make_two_page_title", "cd/DATA/two.dib"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.builder);
        const std::string builder = std::string(PW_BINARY_DIR "/tools/") + c.builder;
        fs::remove_all(m_Dir / "t");
        int code = -1;
        std::string output = RunTool(builder + " ../t", &code);
        ASSERT_EQ(code, 0) << output;
        fs::remove(m_Dir / "t" / c.taken);
        fs::create_directories(m_Dir / "t" / c.taken);
        const auto before = Tree(m_Dir);
        output = RunTool(builder + " ../t", &code);
        EXPECT_EQ(code, 1) << output;
        EXPECT_EQ(output, std::string(c.builder) + ": cannot write ../t/" + c.taken + ": Is a directory\n");
        EXPECT_TRUE(Tree(m_Dir) == before) << "a failed rebuild changed the title";
    }
}

}  // namespace
