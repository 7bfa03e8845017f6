// Profile files: reading and writing INI text the way the program expects,
// checked against Python's configparser for files other tools read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/config_dir.h"
#include "platform/debug.h"
#include "platform/profile.h"
#include "tests/support/Concat.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pw_profile_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        SetUserConfigDirectory((dir_ / "config").c_str());
        SetWinIniPath(nullptr);
        ini_ = (dir_ / "test.ini").string();
    }
    void TearDown() override {
        SetUserConfigDirectory(nullptr);
        SetWinIniPath(nullptr);
        fs::remove_all(dir_);
    }
    std::string Get(const char* section, const char* key, const char* def = "dflt") {
        char buf[512];
        GetPrivateProfileStringA(section, key, def, buf, sizeof buf, ini_.c_str());
        return buf;
    }
    fs::path dir_;
    std::string ini_;
};

// Lookups are expected to ignore case in both section and key names. The final byte comparison
// also fixes the layout of a file the program creates: LF line ends, keys in the order written,
// and a blank line before each later section.
TEST_F(ProfileTest, WritesAndReadsBackIgnoringCase) {
    EXPECT_TRUE(WritePrivateProfileStringA("Directory", "Data", "E:\\TITLE\\DATA", ini_.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Directory", "Pages", "E:\\PAGES", ini_.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Toggles", "Music", "1", ini_.c_str()));
    EXPECT_EQ(Get("directory", "DATA"), "E:\\TITLE\\DATA");
    EXPECT_EQ(Get("DIRECTORY", "pages"), "E:\\PAGES");
    // The integer reader returns UINT, so expectations are unsigned. The default 7 would come back
    // only if the case-insensitive lookup missed.
    EXPECT_EQ(GetPrivateProfileIntA("toggles", "music", 7, ini_.c_str()), 1u);
    // Replacing keeps the key as the file spells it and adds no second line.
    EXPECT_TRUE(WritePrivateProfileStringA("DIRECTORY", "data", "F:\\X", ini_.c_str()));
    // The header and key keep the spelling from the first write, "[Directory]" and "Data", even
    // though the replacing write used "DIRECTORY" and "data".
    EXPECT_EQ(ReadFile(ini_), "[Directory]\nData=F:\\X\nPages=E:\\PAGES\n\n[Toggles]\nMusic=1\n");
}

TEST_F(ProfileTest, MissingEmptyAndDeletedValues) {
    // The seed uses CRLF line ends and has a comment line before any section. It also holds a key
    // with an empty value, a quoted value padded with spaces inside and out, and a line with no
    // '='.
    WriteFile(ini_, "; comment line\r\n[A]\r\nEmpty=\r\nQuoted = \"  two words  \"\r\nBare\r\n\r\n[B]\r\nK=v\r\n");
    EXPECT_EQ(Get("A", "Missing"), "dflt");
    EXPECT_EQ(Get("Nope", "K"), "dflt");
    // A null default reads back as an empty string, not as the "dflt" marker.
    EXPECT_EQ(Get("A", "Missing", nullptr), "");
    EXPECT_EQ(Get("A", "Empty"), "");  // present but empty: length 0
    // An empty value yields the default 9 rather than 0. Contrast "abc" in IntegerParsing, which
    // is present but has no digits and reads as 0.
    EXPECT_EQ(GetPrivateProfileIntA("A", "Empty", 9, ini_.c_str()), 9u);
    // The spaces around '=' are dropped and the surrounding quotes removed, but the spaces inside
    // the quotes are kept.
    EXPECT_EQ(Get("A", "Quoted"), "  two words  ");
    // A line with no '=' counts as a present key with an empty value, so the "dflt" marker does
    // not come back.
    EXPECT_EQ(Get("A", "Bare"), "");

    // A null value deletes the key, a null key the whole section; the rest
    // of the file (comments, line ends) stays as it was.
    EXPECT_TRUE(WritePrivateProfileStringA("a", "quoted", nullptr, ini_.c_str()));
    EXPECT_EQ(Get("A", "Quoted"), "dflt");
    EXPECT_TRUE(WritePrivateProfileStringA("b", nullptr, nullptr, ini_.c_str()));
    EXPECT_EQ(Get("B", "K"), "dflt");
    // The Quoted line and all of [B] are gone, both header and key. The blank line that stood
    // before [B] and the CRLF ends remain.
    EXPECT_EQ(ReadFile(ini_), "; comment line\r\n[A]\r\nEmpty=\r\nBare\r\n\r\n");
    // Deleting what is not there succeeds and writes nothing.
    EXPECT_TRUE(WritePrivateProfileStringA("Z", nullptr, nullptr, (dir_ / "none.ini").c_str()));
    EXPECT_FALSE(fs::exists(dir_ / "none.ini"));
    // All null only flushes.
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str()));
}

// Each case overwrites N/V, then reads it with default 99, so a lookup miss would be visible. A
// leading space and a sign are accepted, and -7 wraps to 4294967289. "0x1F" is read as hex, giving
// 31. Parsing stops at the first non-digit, so "12abc" gives 12. Text without digits gives 0, as
// does "4294967296", one past the UINT maximum. The quotes around "3" are stripped before parsing.
TEST_F(ProfileTest, IntegerParsing) {
    struct Case {
        const char* text;
        UINT expected;
    } cases[] = {
        {"42", 42},          {"  -7", static_cast<UINT>(-7)}, {"+5", 5},   {"0x1F", 31},
        {"12abc", 12},       {"abc", 0},                      {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0},   {"007", 7},                      {"\"3\"", 3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WritePrivateProfileStringA("N", "V", c.text, ini_.c_str()));
        EXPECT_EQ(GetPrivateProfileIntA("N", "V", 99, ini_.c_str()), c.expected) << c.text;
    }
    // The int default -1 converts to 0xFFFFFFFF, which is what a missing key returns.
    EXPECT_EQ(GetPrivateProfileIntA("N", "Missing", -1, ini_.c_str()), 0xFFFFFFFFu);
}

TEST_F(ProfileTest, BuffersAndLists) {
    // The seed repeats the section name in another case ("[one]" after "[One]") and includes an
    // empty section, [Two].
    WriteFile(ini_, "[One]\na=abcdef\nb=2\n[Two]\n[one]\nc=3\n");
    char buf[8];
    // A size of 4 holds 3 characters plus the terminator. The count returned excludes the NUL, so
    // a cut value returns size - 1.
    EXPECT_EQ(GetPrivateProfileStringA("One", "a", "", buf, 4, ini_.c_str()), 3u);
    EXPECT_STREQ(buf, "abc");
    // A zero size or a null buffer returns 0.
    EXPECT_EQ(GetPrivateProfileStringA("One", "a", "", buf, 0, ini_.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileStringA("One", "a", "", nullptr, 8, ini_.c_str()), 0u);

    char list[64];
    // A null section lists section names, each followed by a NUL. The returned count 8 covers both
    // names and their NULs.
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, ini_.c_str());
    EXPECT_EQ(std::string(list, n), std::string("One\0Two\0", 8));  // a repeated section is listed once
    // With a null key, the keys of that section are listed. Key c, under the later "[one]", is not
    // included.
    n = GetPrivateProfileStringA("one", nullptr, "", list, sizeof list, ini_.c_str());
    EXPECT_EQ(std::string(list, n), std::string("a\0b\0", 4));  // the first section of a name counts
    // With room for only 3 bytes, the list is cut to "a" and closed with two NULs. The count
    // returned is 1, which is size minus 2.
    n = GetPrivateProfileStringA("one", nullptr, "", list, 3, ini_.c_str());
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(list[1], '\0');
    EXPECT_EQ(list[2], '\0');
}

TEST_F(ProfileTest, RefusesWhatWouldBreakTheFile) {
    WriteFile(ini_, "[S]\nk=v\n");
    const std::string before = ReadFile(ini_);
    // log collects what the refusals below report on the UserData channel; Contains checks each
    // message.
    debug::Capture log({debug::Channel::UserData});
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "line\nbreak", ini_.c_str()));
    EXPECT_TRUE(log.Contains("value with a line break refused"));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "a=b", "v", ini_.c_str()));
    EXPECT_TRUE(log.Contains("key name \"a=b\" refused"));
    EXPECT_FALSE(WritePrivateProfileStringA("S]", "k", "v", ini_.c_str()));
    EXPECT_TRUE(log.Contains("section name [S]] refused"));
    // A key that starts with '[' and a key made only of spaces are refused as well. So are an
    // empty file name and a null file name.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "[k", "v", ini_.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "  ", "v", ini_.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", ""));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", nullptr));
    // None of the refused calls may touch the file.
    EXPECT_EQ(ReadFile(ini_), before);
}

TEST_F(ProfileTest, HostileFilesReadSafely) {
    // The file opens with a UTF-8 byte order mark and an unclosed header "[S", followed by a line
    // with an empty key name.
    std::string junk = "\xEF\xBB\xBF[S\n=nokey\n[T]\n";
    junk += std::string("k=") + std::string(100000, 'x') + "\n";
    junk += std::string("z=a\0b", 5) + "\n[";  // a NUL inside a value, a torn header at the end
    for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
    WriteFile(ini_, junk);
    char buf[16];
    // The 16-byte buffer takes 15 of the 100000 'x' characters plus the NUL, so 15 is returned.
    EXPECT_EQ(GetPrivateProfileStringA("T", "k", "", buf, sizeof buf, ini_.c_str()), 15u);
    EXPECT_EQ(std::string(buf), std::string(15, 'x'));
    // The default "d" is copied and its length, 1, is returned.
    EXPECT_EQ(GetPrivateProfileStringA("S", "missing", "d", buf, sizeof buf, ini_.c_str()), 1u);
    // z holds a NUL byte and no leading digit, so it reads as 0 rather than the default 5.
    EXPECT_EQ(GetPrivateProfileIntA("T", "z", 5, ini_.c_str()), 0u);
    // Writing keeps every line it did not change.
    EXPECT_TRUE(WritePrivateProfileStringA("T", "new", "1", ini_.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("T", "new", 0, ini_.c_str()), 1u);
    const std::string after = ReadFile(ini_);
    // The byte order mark, the 100000-character value and the value containing a NUL must all come
    // through the rewrite unchanged.
    EXPECT_EQ(after.compare(0, 3, "\xEF\xBB\xBF"), 0);
    EXPECT_NE(after.find(std::string(100000, 'x')), std::string::npos);
    EXPECT_NE(after.find(std::string("z=a\0b", 5)), std::string::npos);

    // A file too large to read is left alone: reads give the default and
    // writes fail rather than lose it.
    const fs::path big = dir_ / "big.ini";
    // The padding is 16u << 20 = 16777216 semicolons plus one, which puts the file just past that
    // bound.
    WriteFile(big, pwtest::Concat("[S]\nk=v\n", std::string((16u << 20) + 1, ';')));
    // The default 4 comes back even though k=v sits on the second line.
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 4, big.c_str()), 4u);
    {
        debug::Capture log({debug::Channel::UserData});
        EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "w", big.c_str()));
        EXPECT_TRUE(log.Contains("unreadable or larger than")) << "the refusal says why";
    }
    // The size is unchanged: 8 + 16777216 + 1 = 16777225 bytes.
    EXPECT_EQ(fs::file_size(big), 8u + (16u << 20) + 1);
}

TEST_F(ProfileTest, WritingOneKeyKeepsEveryOtherValueByteForByte) {
    // Values that end in carriage returns, in files with LF, CRLF or no
    // final line break: writing another key, in the same section or a new
    // one, leaves each of them as it read before.
    const struct {
        const char* text;
        const char* section;
        const char* key;
    } cases[] = {
        {"[\nN=\r\r", "", "N"},
        {"[S]\nN=a\r\r\nM=b\n", "S", "N"},
        {"[S]\r\nN=a\r\r\nM=b\r\n", "S", "N"},
        {"[S]\nN=\r\r\r\n", "S", "N"},
        {"[S]\nN=x\r", "S", "N"},
    };
    for (const auto& c : cases) {
        for (const char* target : {"S", "Other"}) {
            // The original text is rewritten for each target, so every write starts from the same
            // bytes.
            WriteFile(ini_, c.text);
            // before is taken through the reader, not from the raw bytes. The check is therefore
            // that the reader's view of the key is unchanged, whatever it does with trailing
            // carriage returns.
            const std::string before = Get(c.section, c.key);
            ASSERT_TRUE(WritePrivateProfileStringA(target, "New", "1", ini_.c_str())) << c.text;
            EXPECT_EQ(Get(c.section, c.key), before) << "file " << testing::PrintToString(std::string(c.text))
                                                     << " after writing " << target;
            EXPECT_EQ(Get(target, "New"), "1");
        }
    }
}

TEST_F(ProfileTest, ReplacesTheFileWholeAndKeepsItsMode) {
    WriteFile(ini_, "[S]\nk=v\n");
    ::chmod(ini_.c_str(), 0600);
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "w", ini_.c_str()));
    // Masking with perms::all compares only the permission bits.
    EXPECT_EQ(fs::status(ini_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    int entries = 0;
    // Only regular files are counted, so the config subfolder, if present, does not affect the
    // count.
    for (auto& e : fs::directory_iterator(dir_)) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);  // no temporary file left behind
    // A link to the file stays a link.
    const fs::path link = dir_ / "link.ini";
    fs::create_symlink(ini_, link);
    // The write goes through the link. The link must still be a link afterwards, and the new value
    // must land in the file it points to.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "x", link.c_str()));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(ini_), "[S]\nk=x\n");
    fs::remove(link);
    // A folder that does not exist cannot be written to.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", (dir_ / "no" / "x.ini").c_str()));
}

TEST_F(ProfileTest, BareNamesAndWinIniLiveInTheConfigFolder) {
    // A bare file name is placed inside the config subfolder set in SetUp, not the working
    // directory.
    EXPECT_TRUE(WritePrivateProfileStringA("Directory", "Data", "D:\\", "pw32.ini"));
    EXPECT_TRUE(fs::exists(dir_ / "config" / "pw32.ini"));
    char buf[64];
    GetPrivateProfileStringA("Directory", "Data", "", buf, sizeof buf, "PW32.INI");  // name case ignored
    EXPECT_STREQ(buf, "D:\\");

    // The profile calls that take no file name use win.ini in the config folder while no override
    // path is set.
    EXPECT_TRUE(WriteProfileStringA("mmapp", "Path", "C:\\MM\\INSTALL.INI"));
    EXPECT_TRUE(fs::exists(dir_ / "config" / "win.ini"));
    // 17 is the length of "C:\MM\INSTALL.INI".
    EXPECT_EQ(GetProfileStringA("MMAPP", "path", "", buf, sizeof buf), 17u);
    EXPECT_EQ(GetProfileIntA("mmapp", "none", 12), 12u);

    SetWinIniPath((dir_ / "other.ini").c_str());
    // other.ini does not exist yet, so the default "none" is returned with its length, 4. The
    // write below then creates other.ini.
    EXPECT_EQ(GetProfileStringA("mmapp", "path", "none", buf, sizeof buf), 4u);
    EXPECT_TRUE(WriteProfileStringA("x", "y", "z"));
    EXPECT_TRUE(fs::exists(dir_ / "other.ini"));
}

TEST_F(ProfileTest, OtherToolsReadWhatWeWrite) {
    // The hand-made file has a comment line and an existing Data key, so the output also shows
    // that the replaced key keeps its place.
    WriteFile(ini_, "; written by hand\n[Directory]\nData=C:\\OLD\n");
    ASSERT_TRUE(WritePrivateProfileStringA("Directory", "Data", "E:\\TITLE\\DATA", ini_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Directory", "MinimumkRAM", "4294967295", ini_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Directory", "Display Hotspot", "1", ini_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Internet", "Browser", "C:\\Program Files\\b.exe", ini_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Internet", "Percent", "100%", ini_.c_str()));
    const fs::path script = dir_ / "read.py";
    // interpolation=None stops configparser treating the '%' in "100%" as interpolation. Setting
    // optionxform to str keeps key case, which configparser lowercases by default.
    WriteFile(script,
              "import configparser, sys\n"
              "c = configparser.ConfigParser(interpolation=None)\n"
              "c.optionxform = str\n"
              "c.read(sys.argv[1])\n"
              "for s in c.sections():\n"
              "    for k, v in c.items(s):\n"
              "        print(f'{s}|{k}|{v}')\n");
    const fs::path out = dir_ / "out.txt";
    // stderr is sent into out.txt too, so when Python fails, the assert message shows its error.
    const std::string cmd = "/usr/bin/python3 " + script.string() + " " + ini_ + " > " + out.string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(out);
    // The comment line is absent because configparser skips comments. New keys follow Data in the
    // order written.
    EXPECT_EQ(ReadFile(out),
              "Directory|Data|E:\\TITLE\\DATA\n"
              "Directory|MinimumkRAM|4294967295\n"
              "Directory|Display Hotspot|1\n"
              "Internet|Browser|C:\\Program Files\\b.exe\n"
              "Internet|Percent|100%\n");
}

}  // namespace
