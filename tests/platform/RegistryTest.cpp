// The file-backed registry: keys under the two roots, string and number
// values, the second query for long values, and a file that survives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/config_dir.h"
#include "platform/registry.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

// Registry calls return LONG, so success is compared as a LONG and each ERROR_* constant is cast
// the same way.
constexpr LONG kOk = 0;

class RegistryTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder as the config directory, which holds the registry
    // files. The count of open keys is recorded as a baseline rather than assumed to be zero.
    void SetUp() override {
        char tmpl[] = "/tmp/pw_registry_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        SetUserConfigDirectory(dir_.c_str());
        openAtStart_ = OpenRegistryKeyCount();
    }
    void TearDown() override {
        EXPECT_EQ(OpenRegistryKeyCount(), openAtStart_);  // every key was closed
        SetUserConfigDirectory(nullptr);
        fs::remove_all(dir_);
    }
    // EXPECT is used rather than ASSERT because fatal gtest assertions cannot be used in a
    // function that returns a value. how, when given, receives REG_CREATED_NEW_KEY or
    // REG_OPENED_EXISTING_KEY.
    HKEY Create(HKEY root, const char* path, DWORD* how = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, how),
                  kOk);
        return key;
    }
    // The size passed includes the terminating NUL (text.size() + 1), so a read gives the NUL back
    // as part of the data.
    void SetString(HKEY root, const char* path, const char* name, const std::string& text) {
        HKEY key = Create(root, path);
        EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1)),
                  kOk);
        RegCloseKey(key);
    }
    fs::path dir_;
    int openAtStart_ = 0;
};

TEST_F(RegistryTest, StringsAndNumbersRoundTrip) {
    DWORD how = 0;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\QM Ruzezedazi\\Internet", &how);
    EXPECT_EQ(how, REG_CREATED_NEW_KEY);
    const char text[] = "C:\\Program Files\\b.exe \"quoted\"\ttab";
    // sizeof text counts the closing NUL, which is why the size read back below equals sizeof
    // text.
    ASSERT_EQ(RegSetValueExA(key, "Browser", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), kOk);
    const DWORD one = 0xDEADBEEF;
    ASSERT_EQ(RegSetValueExA(key, "NoLaunch", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), kOk);
    ASSERT_EQ(RegFlushKey(key), kOk);
    ASSERT_EQ(RegCloseKey(key), kOk);

    // Every part of the path differs in case from the first create, yet the existing key is
    // opened.
    HKEY again = Create(HKEY_CURRENT_USER, "software\\qm ruzezedazi\\INTERNET", &how);
    EXPECT_EQ(how, REG_OPENED_EXISTING_KEY);
    RegCloseKey(again);

    // Opening the parent, then the child below it, reaches the same values.
    HKEY parent = nullptr, child = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\QM Ruzezedazi", 0, KEY_READ, &parent), kOk);
    // The child path is given relative to the parent handle rather than a root.
    ASSERT_EQ(RegOpenKeyExA(parent, "internet", 0, KEY_READ, &child), kOk);
    char buf[500];
    DWORD type = 0, size = sizeof buf;
    // On return, size holds the number of bytes stored, including the NUL.
    ASSERT_EQ(RegQueryValueExA(child, "browser", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), kOk);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof text);
    EXPECT_STREQ(buf, text);
    DWORD value = 0;
    size = 4;
    ASSERT_EQ(RegQueryValueExA(child, "NOLAUNCH", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), kOk);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, one);
    // The file is text another tool can read.
    std::ifstream in(RegistryFilePath(HKEY_CURRENT_USER));
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("[Software\\QM Ruzezedazi\\Internet]"), std::string::npos);
    EXPECT_NE(s.str().find("\"NoLaunch\"=dword:deadbeef"), std::string::npos);
    RegCloseKey(child);
    RegCloseKey(parent);
}

TEST_F(RegistryTest, MissingKeysValuesAndTheOtherRoot) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // A failed open leaves the output handle null.
    EXPECT_EQ(key, nullptr);
    SetString(HKEY_LOCAL_MACHINE, "Software\\Co\\Internet", "Browser", "machine");
    // A value written under HKEY_LOCAL_MACHINE is not visible under HKEY_CURRENT_USER, so the two
    // roots are kept apart.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Co\\Internet", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Co\\Internet", 0, KEY_READ, &key), kOk);
    DWORD size = 0;
    // A null data pointer with a size pointer asks only about the value; for a missing name it
    // reports ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteValueA(key, "Missing"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // Deleting matches the value name regardless of case.
    EXPECT_EQ(RegDeleteValueA(key, "BROWSER"), kOk);
    EXPECT_EQ(RegQueryValueExA(key, "Browser", nullptr, nullptr, nullptr, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    RegCloseKey(key);
    // Unknown handles are refused, not followed.
    int junk = 0;
    // The address of a local int was never handed out as a key.
    HKEY bogus = reinterpret_cast<HKEY>(&junk);
    EXPECT_EQ(RegCloseKey(bogus), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegQueryValueExA(bogus, "x", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_INVALID_HANDLE));
}

TEST_F(RegistryTest, LongValuesNeedTheSecondQuery) {
    // 1200 characters plus the NUL need 1201 bytes, more than the 500-byte buffer holds.
    const std::string longText(1200, 'w');
    SetString(HKEY_CURRENT_USER, "Software\\Co", "Long", longText);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Co", 0, KEY_READ, &key), kOk);
    char small[500];
    DWORD size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Long", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    // A failed query still reports the size it needs in size.
    EXPECT_EQ(size, 1201u);
    std::string big(size, '?');
    EXPECT_EQ(RegQueryValueExA(key, "Long", nullptr, nullptr, reinterpret_cast<BYTE*>(big.data()), &size), kOk);
    // big holds exactly 1201 bytes, and c_str() stops at the stored NUL, giving back the 1200
    // characters.
    EXPECT_EQ(std::string(big.c_str()), longText);
    // Size only.
    size = 0;
    // With size 0 and a null data pointer, the call succeeds and returns the needed 1201.
    EXPECT_EQ(RegQueryValueExA(key, "Long", nullptr, nullptr, nullptr, &size), kOk);
    EXPECT_EQ(size, 1201u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, OddBytesAndHostileFiles) {
    // Bytes that need escaping, other types and an empty value name survive a reload.
    const char odd[] = "a\nb\\c\"d\x01\x7f\xe9";
    // The empty name "" is read back below with a null name, so the two address the same value.
    // odd is 10 bytes, plus the NUL 11, and all 11 come back.
    SetString(HKEY_CURRENT_USER, "K", "", odd);
    // K already exists from SetString, so this opens it again.
    HKEY key = Create(HKEY_CURRENT_USER, "K");
    const BYTE bin[] = {0, 1, 2, 255};
    ASSERT_EQ(RegSetValueExA(key, "Bin", 0, REG_BINARY, bin, sizeof bin), kOk);
    char buf[32];
    DWORD type = 0, size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), kOk);
    EXPECT_EQ(std::string(buf, size), std::string(odd, sizeof odd));
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(key, "bin", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), kOk);
    EXPECT_EQ(type, REG_BINARY);
    // The 0 and 255 bytes of the REG_BINARY value come back exactly, with size 4.
    EXPECT_EQ(std::string(buf, size), std::string(reinterpret_cast<const char*>(bin), sizeof bin));
    RegCloseKey(key);

    // A damaged file: what can be read is read, the rest is kept on rewrite.
    const std::string path = RegistryFilePath(HKEY_LOCAL_MACHINE);
    {
        std::ofstream out(path, std::ios::binary);
        // The damaged text has junk before the first header, a dword with non-hex digits, a string
        // with no closing quote, and an oversized hex type number. It ends with an empty header
        // and an unclosed one.
        out << "garbage before keys\n[A]\n\"ok\"=dword:00000005\n\"bad\"=dword:zz\n\"torn\"=sz:\"no end\n"
               "\"h\"=hex(99999999999):00\n[\n[B\n\"x\"=hex(3):0\n";
    }
    HKEY a = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, &a), kOk);
    DWORD v = 0;
    size = 4;
    EXPECT_EQ(RegQueryValueExA(a, "ok", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), kOk);
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(RegQueryValueExA(a, "bad", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegQueryValueExA(a, "torn", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    v = 6;
    // This write rewrites the HKEY_LOCAL_MACHINE file. The junk line and the torn string must
    // still be in it, and the new value appears as 00000006.
    EXPECT_EQ(RegSetValueExA(a, "new", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), kOk);
    RegCloseKey(a);
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("garbage before keys"), std::string::npos);
    EXPECT_NE(s.str().find("\"torn\"=sz:\"no end"), std::string::npos);
    EXPECT_NE(s.str().find("\"new\"=dword:00000006"), std::string::npos);
    // No temporary file was left in the folder.
    for (auto& e : fs::directory_iterator(dir_))
        EXPECT_TRUE(e.path().extension() == ".reg") << e.path();
}

TEST_F(RegistryTest, AccessListsAreKeptAnsweredAndInherited) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Atlas");
    // Each entry gives a trustee, a rights mask and an inherit flag, the same fields read back
    // below.
    const std::vector<RegAccessEntry> list = {{"everyone", KEY_ALL_ACCESS, true}, {"users", KEY_READ, false}};
    ASSERT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, list), kOk);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExA(key, "Runs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), kOk);
    std::vector<RegAccessEntry> got;
    // got is filled with the key's stored list, in the order it was set.
    ASSERT_EQ(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, &got), kOk);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].trustee, "users");
    EXPECT_EQ(got[1].rights, KEY_READ);
    EXPECT_FALSE(got[1].inherit);
    // Refused: no DACL flag, a trustee that cannot be written, a root.
    EXPECT_EQ(RegSetKeySecurity(key, 0, list), static_cast<LONG>(ERROR_INVALID_PARAMETER));
    // The stored text separates trustee from rights with ':', so a trustee containing one is
    // refused.
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, {{"a:b", 1, false}}),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegSetKeySecurity(HKEY_LOCAL_MACHINE, DACL_SECURITY_INFORMATION, list),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    RegCloseKey(key);

    // Keys created below take the inherited entries only; an existing key
    // opened again keeps its own.
    HKEY child = Create(HKEY_LOCAL_MACHINE, "Software\\Atlas\\Users\\Ann");
    ASSERT_EQ(RegGetKeySecurity(child, DACL_SECURITY_INFORMATION, &got), kOk);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].trustee, "everyone");
    RegCloseKey(child);
    // Other is a sibling of Atlas, not below it, so it inherits nothing.
    HKEY other = Create(HKEY_LOCAL_MACHINE, "Software\\Other");
    ASSERT_EQ(RegGetKeySecurity(other, DACL_SECURITY_INFORMATION, &got), kOk);
    EXPECT_TRUE(got.empty());
    RegCloseKey(other);

    const std::string path = RegistryFilePath(HKEY_LOCAL_MACHINE);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The list is written as an @access line right after the header and before the values. Entries
    // are joined by ';', each given as trustee:rights in 8 hex digits, with ":i" marking inherit.
    EXPECT_NE(text.str().find("[Software\\Atlas]\n@access=everyone:000f003f:i;users:00020019\n\"Runs\"=dword:00000001\n"),
              std::string::npos)
        << text.str();

    // A damaged list is kept as it was and answers no entries.
    {
        std::ofstream out(path, std::ios::binary);
        out << "[K]\n@access=everyone:xyz\n";
    }
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "K", 0, KEY_READ, &k), kOk);
    // A list that cannot be parsed still returns success, with no entries.
    ASSERT_EQ(RegGetKeySecurity(k, DACL_SECURITY_INFORMATION, &got), kOk);
    EXPECT_TRUE(got.empty());
    // This value write rewrites the file, and the damaged @access line must come through it
    // verbatim.
    ASSERT_EQ(RegSetValueExA(k, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), kOk);
    RegCloseKey(k);
    std::ifstream again(path);
    std::stringstream after;
    after << again.rdbuf();
    EXPECT_NE(after.str().find("@access=everyone:xyz"), std::string::npos);
}

}  // namespace
