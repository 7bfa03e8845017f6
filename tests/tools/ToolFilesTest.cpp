// Files as the tools write them: through a relative path, with the file and
// the reason when a write fails (a tool has no window to show a box in),
// and the sample builder run as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/QMCVersionRecord.h"
#include "tools/lib/DataVersionFile.h"
#include "tools/lib/PageDataWriter.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// The sample builder takes a relative folder, and says in one line which
// file it could not write and why, ending with 1.
TEST_F(ToolFiles, TheSampleBuilderTakesARelativeFolderAndNamesAFileItCannotWrite) {
    const std::string builder = PW_BINARY_DIR "/tools/make_sample_title";
    int code = -1;
    std::string output = RunTool(builder + " ../x", &code);
    EXPECT_EQ(code, 0) << output;
    EXPECT_TRUE(fs::is_regular_file(m_Dir / "x" / "pw32.png")) << output;
    EXPECT_TRUE(fs::is_regular_file(m_Dir / "x" / "cd" / "DATA" / "QMMMDAT.VER")) << output;

    for (const char* taken : {"pw32.ini", "pw32.png", "cd/DATA/QMMMDAT.VER"}) {
        SCOPED_TRACE(taken);
        fs::remove_all(m_Dir / "y");
        fs::create_directories(m_Dir / "y" / taken);
        output = RunTool(builder + " ../y", &code);
        EXPECT_EQ(code, 1) << output;
        EXPECT_EQ(output, "make_sample_title: cannot write " + (fs::path("../y") / taken).string() + ": Is a directory\n");
    }
}

}  // namespace
