// The settings store in its two forms: an INI file section and a registry
// key under the company's name.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/QMCSettings.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "ReportFixture.h"

using namespace plat;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using SettingsTest = ReportFixture;

TEST_F(SettingsTest, IniFormReadsAndWrites) {
    const std::string file = (m_Dir / "t.ini").string();
    QMCSettings s("Internet", 1, file.c_str());
    EXPECT_FALSE(s.IsRegistry());
    EXPECT_TRUE(s.WriteString("Browser", "C:\\B.EXE"));
    EXPECT_TRUE(s.WriteInt("Max", 4294967295u));
    EXPECT_TRUE(s.WriteString("Empty", ""));
    EXPECT_TRUE(s.WriteString("Other", "sub", "Sub"));
    EXPECT_NE(ReadFile(file).find("Max=4294967295"), std::string::npos);

    QMCString text;
    EXPECT_TRUE(s.ReadString("browser", text, nullptr, "dflt"));
    EXPECT_STREQ(text.CStr(), "C:\\B.EXE");
    EXPECT_FALSE(s.ReadString("Empty", text, nullptr, "dflt"));  // present but empty: not found
    EXPECT_STREQ(text.CStr(), "dflt");
    EXPECT_FALSE(s.ReadString("Missing", text));
    EXPECT_STREQ(text.CStr(), "");
    EXPECT_TRUE(s.ReadString("Other", text, "sub"));
    EXPECT_STREQ(text.CStr(), "sub");

    std::int32_t value = 0;
    EXPECT_TRUE(s.ReadInt("Max", value));
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(s.ReadInt("Missing", value, nullptr, 17));  // always found in an INI file
    EXPECT_EQ(value, 17);

    // A missing name never removes the section.
    EXPECT_FALSE(s.DeleteValue(nullptr));
    EXPECT_FALSE(s.WriteString(nullptr, "x"));
    EXPECT_TRUE(s.ReadString("Browser", text));
    EXPECT_TRUE(s.DeleteValue("Browser"));
    EXPECT_FALSE(s.ReadString("Browser", text));
    EXPECT_NE(s.Flush(), 0);

    QMCSettings copy(s);
    EXPECT_STREQ(copy.GetIniFileName().CStr(), file.c_str());
    EXPECT_STREQ(copy.GetSection().CStr(), "Internet");
}

TEST_F(SettingsTest, IniFileFromWinIniOrTheProgramsFile) {
    QMCSettings plain("S", 1);
    EXPECT_STREQ(plain.GetIniFileName().CStr(), "pw32.ini");  // no [mmapp]: the program's INI file
    const std::string shared = (m_Dir / "install.ini").string();
    ASSERT_TRUE(WriteProfileStringA("mmapp", "Path", shared.c_str()));
    QMCSettings viaWinIni("S", 1, "");
    EXPECT_STREQ(viaWinIni.GetIniFileName().CStr(), shared.c_str());
}

TEST_F(SettingsTest, RegistryFormUnderTheCompanyKey) {
    QMCSettings s("Internet", 0);
    ASSERT_TRUE(s.IsRegistry());
    EXPECT_STREQ(s.GetRegistryKeyPath().CStr(), "Software\\QM Ruzezedazi\\Internet");

    // Written for the local machine only: found when the current user has no key.
    EXPECT_TRUE(s.WriteString("Browser", "C:\\B.EXE"));
    EXPECT_TRUE(s.WriteInt("NoLaunch", 1));
    QMCString text;
    EXPECT_TRUE(s.ReadString("Browser", text, nullptr, "dflt"));
    EXPECT_STREQ(text.CStr(), "C:\\B.EXE");
    std::int32_t value = 0;
    EXPECT_TRUE(s.ReadInt("NoLaunch", value, nullptr, 9));
    EXPECT_EQ(value, 1);

    // Once the current user has the key, it is read instead.
    EXPECT_TRUE(s.WriteString("UseAOL", "0", nullptr, 1));
    EXPECT_FALSE(s.ReadString("Browser", text, nullptr, "dflt"));
    EXPECT_STREQ(text.CStr(), "dflt");
    EXPECT_FALSE(s.ReadInt("NoLaunch", value, nullptr, 9));
    EXPECT_EQ(value, 9);

    // A string longer than the first buffer is read whole.
    const std::string longText(1000, 'L');
    EXPECT_TRUE(s.WriteString("Long", longText.c_str(), nullptr, 1));
    EXPECT_TRUE(s.ReadString("Long", text));
    EXPECT_EQ(std::string(text.CStr()), longText);

    // Subsections are keys below.
    EXPECT_TRUE(s.WriteInt("Depth", 2, "Sub", 1));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QM Ruzezedazi\\Internet\\Sub", 0, KEY_READ, &key), 0);
    RegCloseKey(key);
    EXPECT_TRUE(s.ReadInt("Depth", value, "Sub"));
    EXPECT_EQ(value, 2);

    EXPECT_TRUE(s.DeleteValue("UseAOL", nullptr, 1));
    EXPECT_FALSE(s.DeleteValue("UseAOL", nullptr, 1));
    EXPECT_EQ(s.Flush(), 0);
    EXPECT_EQ(OpenRegistryKeyCount(), 0);
}

TEST_F(SettingsTest, RegistryValuesOfAnotherShape) {
    QMCSettings s("Internet", 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\QM Ruzezedazi\\Internet", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              0);
    const BYTE noNul[] = {'a', 'b', 'c'};
    ASSERT_EQ(RegSetValueExA(key, "Raw", 0, REG_BINARY, noNul, sizeof noNul), 0);
    const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(RegSetValueExA(key, "Wide", 0, REG_BINARY, eight, sizeof eight), 0);
    RegCloseKey(key);
    QMCString text;
    EXPECT_TRUE(s.ReadString("Raw", text));
    EXPECT_STREQ(text.CStr(), "abc");  // no terminator stored: cut at what was read
    std::int32_t value = 0;
    EXPECT_FALSE(s.ReadInt("Wide", value, nullptr, 3));  // does not fit in four bytes
    EXPECT_EQ(value, 3);
}

}  // namespace
