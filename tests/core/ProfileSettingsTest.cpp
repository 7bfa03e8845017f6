// The program's INI file: where it is found, the keys of section
// "Directory" with their defaults, and writing the data path back.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/QMCMemoryGuard.h"
#include "core/QMCProfileSettings.h"
#include "platform/current_drive.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "ReportFixture.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

class ProfileSettingsTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        m_SavedMinimum = GetMinimumKRam();
        GetProfileSettings().Reset();
        // The program lives in E:\PW32.
        fs::create_directories(m_Dir / "e" / "PW32");
        SetDrive('E', (m_Dir / "e").string());
        SetModuleFileName((m_Dir / "e" / "PW32" / "PW32.EXE").c_str());
        m_ProgramIni = m_Dir / "e" / "PW32" / "pw32.ini";
    }
    void TearDown() override {
        SetModuleFileName(nullptr);
        RemoveDrive('E');
        GetProfileSettings().Reset();
        SetMinimumKRam(m_SavedMinimum);
        ReportFixture::TearDown();
    }
    void WriteIni(const fs::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    fs::path m_ProgramIni;
    std::int32_t m_SavedMinimum = 2500;
};

TEST_F(ProfileSettingsTest, ReadsTheSectionWithItsDefaults) {
    WriteIni(m_ProgramIni,
             "[Directory]\r\nData=\\TITLE\\DATA\\\r\nPages=E:\\PAGES\\\r\nNetWork=1\r\nCountry=FR\r\n"
             "MungeListPath=E:\\MUNGE\r\nMunge=1\r\nForce Screen Paint=1\r\nTop=12\r\nVolumeLabel=QMVRPLW\r\n");
    QMCString name;
    GetProfileFileName(name);
    EXPECT_STREQ(name.CStr(), "E:\\PW32\\pw32.ini");
    ReadProfileSettings();
    const QMCProfileSettings& s = GetProfileSettings();
    EXPECT_STREQ(GetDataPath().CStr(), "E:\\TITLE\\DATA");
    EXPECT_STREQ(GetPagesPath().CStr(), "E:\\PAGES");
    EXPECT_STREQ(s.m_SpfPath.CStr(), "E:\\PW32\\SPF");
    EXPECT_EQ(GetNetWorkSetting(), 1);
    EXPECT_STREQ(GetCountrySetting().CStr(), "FR");
    EXPECT_STREQ(GetVolumeLabelSetting().CStr(), "QMVRPLW");
    EXPECT_EQ(GetMungeSetting(), 1);
    EXPECT_EQ(GetForceScreenPaint(), 1);
    EXPECT_EQ(s.m_Top, 12);
    EXPECT_EQ(s.m_Left, -1);
    EXPECT_EQ(s.m_PathsRead, 1);
    EXPECT_EQ(GetMinimumKRam(), 2500);
    // CanMunge 0 leaves the packing settings empty even when the file sets them.
    EXPECT_TRUE(GetMungeListPath().IsEmpty());
    EXPECT_TRUE(s.m_MungeFileSpec.IsEmpty());
    EXPECT_EQ(GetProfileIntSetting("Top", 0), 12);
    EXPECT_EQ(GetProfileIntSetting(1096u, 0), 1);  // "Munge" by its string id
}

TEST_F(ProfileSettingsTest, PackingSettingsAndDataPathForms) {
    struct Case {
        const char* data;
        const char* expected;
    } cases[] = {
        {"\\TITLE\\DATA\\", "E:\\TITLE\\DATA"},
        {"D:\\", "D:"},
        {"D:\\X", "D:\\X"},
        {"\\\\SERVER\\SHARE\\DATA", "\\\\SERVER\\SHARE\\DATA"},  // a network name keeps its form
        {"", "E:"},                                             // an unset path is the program's drive
    };
    for (const Case& c : cases) {
        WriteIni(m_ProgramIni, std::string("[Directory]\nCanMunge=1\nMinimumkRAM=0\nData=") + c.data +
                                   "\nMungeListPath=E:\\MUNGE\n");
        ReadProfileSettings();
        EXPECT_STREQ(GetDataPath().CStr(), c.expected) << c.data;
        EXPECT_STREQ(GetProfileSettings().m_MungeOutputPath.CStr(), c.expected) << c.data;
    }
    EXPECT_STREQ(GetMungeListPath().CStr(), "E:\\MUNGE");
    EXPECT_STREQ(GetProfileSettings().m_MungeFileSpec.CStr(), "*.*|");
    EXPECT_EQ(GetMinimumKRam(), 0);
}

TEST_F(ProfileSettingsTest, HostileFileGivesDefaults) {
    std::string junk = "[Directory\nData=";
    junk += std::string(5000, '\\');  // longer than the 512-byte buffer
    junk += "\nMinimumkRAM=99999999999999999999\nTop=-\nCanMunge=1\nMungeFileSpec=\n";
    junk += std::string("Country=F\0R\n", 12);
    for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
    WriteIni(m_ProgramIni, junk);
    ReadProfileSettings();
    const QMCProfileSettings& s = GetProfileSettings();
    EXPECT_LE(GetDataPath().GetLength(), 513);
    EXPECT_EQ(s.m_Top, 0);  // no digits: 0, as the platform reads it
    EXPECT_EQ(s.m_Left, -1);
    EXPECT_STREQ(s.m_MungeFileSpec.CStr(), "");  // present but empty: not the default
    EXPECT_EQ(s.m_CanMunge, 1);
    EXPECT_EQ(s.m_NetWork, 0);
}

TEST_F(ProfileSettingsTest, FileFoundThroughTheInstallationFile) {
    // No [mmapp] in WIN.INI and no file in the program's directory: the bare name.
    QMCString name;
    GetProfileFileName(name);
    EXPECT_STREQ(name.CStr(), "pw32.ini");

    // The installation file names the title's folder.
    fs::create_directories(m_Dir / "e" / "INSTALLED");
    WriteIni(m_Dir / "e" / "INSTALLED" / "pw32.ini", "[Directory]\nTop=5\n");
    WriteIni(m_Dir / "e" / "mm.ini", "[PW32 World Atlas]\npath=E:\\INSTALLED\n");
    ASSERT_TRUE(WriteProfileStringA("mmapp", "path", "E:\\mm.ini"));
    GetProfileFileName(name);
    EXPECT_STREQ(name.CStr(), "E:\\INSTALLED\\pw32.ini");

    // A developer installation uses the program's own copy when there is one.
    WriteIni(m_Dir / "e" / "mm.ini", "[InstalledApp]\nDeveloper=1\n[PW32 World Atlas]\npath=E:\\INSTALLED\n");
    GetProfileFileName(name);
    EXPECT_STREQ(name.CStr(), "E:\\INSTALLED\\pw32.ini");
    WriteIni(m_ProgramIni, "[Directory]\n");
    GetProfileFileName(name);
    EXPECT_STREQ(name.CStr(), "E:\\PW32\\pw32.ini");
}

TEST_F(ProfileSettingsTest, WithNoInstallationFileTheCandidateIsInTheRootFolder) {
    // WIN.INI names no installation file: the title's "path" reads empty and
    // the candidate is \pw32.ini, before the program's own copy.
    WriteIni(m_ProgramIni, "[Directory]\n");
    WriteIni(m_Dir / "e" / "pw32.ini", "[Directory]\nTop=7\n");
    const fs::path saved = fs::current_path();
    ASSERT_EQ(_chdrive(5), 0);  // E:
    QMCString name;
    GetProfileFileName(name);
    EXPECT_STREQ(name.CStr(), "\\pw32.ini");
    ReadProfileSettings();
    EXPECT_EQ(GetProfileSettings().m_Top, 7);
    fs::remove(m_Dir / "e" / "pw32.ini");
    GetProfileFileName(name);
    EXPECT_STREQ(name.CStr(), "E:\\PW32\\pw32.ini");
    fs::current_path(saved);
    ResetDriveDirectories();
}

TEST_F(ProfileSettingsTest, WriteDataPathStoresWritesAndTells) {
    WriteIni(m_ProgramIni, "; the program's settings\n[Directory]\nData=C:\\OLD\nPages=P\n");
    ReadProfileSettings();
    WriteDataPath("F:\\NEW\\");
    EXPECT_STREQ(GetDataPath().CStr(), "F:\\NEW");
    EXPECT_EQ(m_Core->dataPath.paths, std::vector<std::string>{"F:\\NEW"});
    std::ifstream in(m_ProgramIni);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "; the program's settings\n[Directory]\nData=F:\\NEW\nPages=P\n");
    QMCString s("\\");
    StripTrailingBackslash(s);
    EXPECT_STREQ(s.CStr(), "\\");
}

}  // namespace
