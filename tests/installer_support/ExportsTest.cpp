// The four exported calls as a setup program makes them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>

#include <cstring>

#include "installer_support/trvnet.h"
#include "platform/config_dir.h"
#include "platform/registry.h"
#include "tests/installer_support/TrvnetTestSupport.h"

using trvtest::ScopedEnv;
using trvtest::TempDir;

using trvtest::ModeOf;

namespace {

// Answers true only when the default ACL exists and holds at least one entry, since acl_get_entry
// returns 1 just when a first entry is found; a failed read gives false, and so does an empty
// default list.
bool HasDefaultAcl(const std::string& path) {
    acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_DEFAULT);
    if (!acl) return false;
    acl_entry_t e;
    const bool any = acl_get_entry(acl, ACL_FIRST_ENTRY, &e) == 1;
    acl_free(acl);
    return any;
}

// Gives each test a fresh folder whose mount table lists a root disk and two iso9660 volumes, one
// labelled ATLAS_CD, and points AskCD at that table and at a log that gets one line per question
// asked.
class AskCdTest : public ::testing::Test {
protected:
    void SetUp() override {
        trvtest::WriteFile(dir_ / "mounts",
                           "/dev/vda1 / ext4 rw 0 0\n"
                           "LABEL=OTHER /media/other iso9660 ro 0 0\n"
                           "LABEL=ATLAS_CD /media/atlas iso9660 ro 0 0\n");
    }
    // The questions asked, one line each.
    std::string Questions() { return trvtest::ReadFile(dir_ / "questions"); }

    TempDir dir_;
    // These initializers build file names from dir_, so dir_ must stay declared first. Members are
    // destroyed in reverse order, so both variables are restored before the folder is removed.
    ScopedEnv table_{"PW_MOUNT_TABLE", dir_ / "mounts"};
    ScopedEnv log_{"PW_MSGBOX_LOG", dir_ / "questions"};
};

// The request is "label|display name". The label matches without regard to case, so "atlas_cd"
// finds LABEL=ATLAS_CD. On success the buffer is overwritten with the mount point plus a trailing
// slash. The disc is already mounted, so no question is asked and the scripted "cancel" is never
// used.
TEST_F(AskCdTest, AMountedDiscAnswersItsMountPoint) {
    ScopedEnv answers("PW_MSGBOX_ANSWERS", "cancel");
    char buffer[TRVNET_ASKCD_ANSWER_SIZE] = "atlas_cd|Světový atlas";
    EXPECT_EQ(AskCD(nullptr, nullptr, buffer), 0);
    EXPECT_STREQ(buffer, "/media/atlas/");
    EXPECT_EQ(Questions(), "");
}

TEST_F(AskCdTest, CancelAnswersMinusOneAndLeavesTheBuffer) {
    // The scripted answers are used one per question. Each "ok" searches the unchanged table
    // again, and "cancel" ends the search with -1, leaving the request in the buffer. In the
    // logged lines the second field is 1 after each ok and 2 after the cancel.
    ScopedEnv answers("PW_MSGBOX_ANSWERS", "ok,ok,cancel");
    char buffer[TRVNET_ASKCD_ANSWER_SIZE] = "NOSUCH|Světový atlas";
    EXPECT_EQ(AskCD(nullptr, nullptr, buffer), -1);
    EXPECT_STREQ(buffer, "NOSUCH|Světový atlas");
    const std::string line = "0x0041\t1\tTRV Net\tVložte prosím CD-ROM \"Světový atlas\" do mechaniky.\n";
    EXPECT_EQ(Questions(), line + line + "0x0041\t2\tTRV Net\tVložte prosím CD-ROM \"Světový atlas\" do mechaniky.\n");
}

TEST_F(AskCdTest, WithADisplayZenityAsksAndTheDiscPutInMeanwhileIsFound) {
    // A stand-in zenity records its arguments; the first time it "mounts"
    // the disc and answers OK, so the second search must see a new table.
    ScopedEnv noScript("PW_MSGBOX_ANSWERS", nullptr);
    // With DISPLAY set and no scripted answers, the question is asked through whichever zenity
    // comes first on PATH, which here is the script in the test folder.
    ScopedEnv display("DISPLAY", ":97");
    ScopedEnv path("PATH", dir_.path() + ":" + getenv("PATH"));
    trvtest::WriteFile(dir_ / "zenity", "#!/bin/sh\n"
                                        "printf '%s\\n' \"$@\" >> '" + dir_ / "zenity-args" + "'\n"
                                        "echo 'LABEL=LATE /media/late iso9660 ro 0 0' >> '" + dir_ / "mounts" + "'\n"
                                        "exit 0\n");
    // The script must be executable, or the search through PATH cannot run it.
    chmod((dir_ / "zenity").c_str(), 0755);
    char buffer[TRVNET_ASKCD_ANSWER_SIZE] = "late|Pozdní disk";
    // The script appends LATE to the table before answering OK. AskCD can only return /media/late/
    // if it reads the table again after each question rather than reusing the first reading.
    EXPECT_EQ(AskCD(nullptr, nullptr, buffer), 0);
    EXPECT_STREQ(buffer, "/media/late/");
    const std::string args = trvtest::ReadFile(dir_ / "zenity-args");
    // The script prints each argument on its own line, so every find matches a whole argument
    // followed by a newline.
    EXPECT_NE(args.find("--question\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--title=TRV Net\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--text=Vložte prosím CD-ROM \"Pozdní disk\" do mechaniky.\n"), std::string::npos) << args;

    // Its Cancel (status 1) ends the search.
    trvtest::WriteFile(dir_ / "zenity", "#!/bin/sh\nexit 1\n");
    char other[TRVNET_ASKCD_ANSWER_SIZE] = "NOSUCH|x";
    // The rewritten script exits with status 1, which AskCD takes as a cancel. It answers -1 and
    // leaves "NOSUCH|x" unchanged.
    EXPECT_EQ(AskCD(nullptr, nullptr, other), -1);
    EXPECT_STREQ(other, "NOSUCH|x");
}

// Without a bar the display name is empty, so the prompt quotes nothing. The label NOSUCH matches
// no mount, so the search ends at the scripted cancel.
TEST_F(AskCdTest, NoBarMeansAnEmptyNameAndLongPartsAreCut) {
    ScopedEnv answers("PW_MSGBOX_ANSWERS", "cancel");
    char buffer[TRVNET_ASKCD_ANSWER_SIZE] = "NOSUCH";
    EXPECT_EQ(AskCD(nullptr, nullptr, buffer), -1);
    EXPECT_EQ(Questions(), "0x0041\t2\tTRV Net\tVložte prosím CD-ROM \"\" do mechaniky.\n");

    // A name of 127 bytes at most, cut between characters.
    std::string request = "NOSUCH|" + std::string(126, 'a') + "žzz";
    // The name after the bar is 126 'a's, a two-byte "ž" and "zz", 130 bytes in all. Cutting at
    // 127 bytes would split the "ž" after its first byte, so the cut falls back to 126 and the
    // prompt shows only the 'a's.
    char big[TRVNET_ASKCD_ANSWER_SIZE] = {};
    std::memcpy(big, request.c_str(), request.size() + 1);
    ScopedEnv again("PW_MSGBOX_ANSWERS", "cancel ");
    EXPECT_EQ(AskCD(nullptr, nullptr, big), -1);
    EXPECT_NE(Questions().find("\"" + std::string(126, 'a') + "\" do"), std::string::npos);
}

// The label does match, but the mount point is 307 bytes long and is refused. The 16 '#' bytes
// past TRVNET_ASKCD_ANSWER_SIZE would reveal any write beyond that size, and the buffer still
// holds the request afterwards.
TEST_F(AskCdTest, AnswersNeverOutgrowTheDocumentedSize) {
    ScopedEnv answers("PW_MSGBOX_ANSWERS", "cancel");
    const std::string longPoint = "/media/" + std::string(300, 'x');
    trvtest::WriteFile(dir_ / "mounts", "LABEL=ATLAS_CD " + longPoint + " iso9660 ro 0 0\n");
    char buffer[TRVNET_ASKCD_ANSWER_SIZE + 16];
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, "ATLAS_CD|Atlas");
    EXPECT_EQ(AskCD(nullptr, nullptr, buffer), -1);  // a mount point that cannot be answered
    EXPECT_STREQ(buffer, "ATLAS_CD|Atlas");
    for (std::size_t i = TRVNET_ASKCD_ANSWER_SIZE; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#');
}

TEST_F(AskCdTest, BadArgumentsAndUnreadableTablesAreErrors) {
    // A null buffer is rejected with 87 before any table is read.
    EXPECT_EQ(AskCD(nullptr, nullptr, nullptr), 87);
    // An unreadable table gives a nonzero code without asking any question, so the log stays empty
    // and the buffer keeps the request.
    ScopedEnv missing("PW_MOUNT_TABLE", dir_ / "no-such-table");
    char buffer[TRVNET_ASKCD_ANSWER_SIZE] = "ATLAS_CD|Atlas";
    EXPECT_NE(AskCD(nullptr, nullptr, buffer), 0);
    EXPECT_STREQ(buffer, "ATLAS_CD|Atlas");
    EXPECT_EQ(Questions(), "");
}

// A path under an NFS mount becomes "//host/export" plus the rest of the path. A local path gives
// 2250, and a share whose source is over 1100 bytes gives 234 because the name would not fit. Each
// failure leaves the buffer as it was.
TEST(GetUniName, NetworkPathsBecomeUniversalLocalOnesFail) {
    TempDir dir;
    trvtest::WriteFile(dir / "mounts", "/dev/vda1 / ext4 rw 0 0\n"
                                       "nas:/export /mnt/nas nfs4 rw 0 0\n"
                                       "//nas/" + std::string(1100, 's') + " /mnt/long cifs rw 0 0\n");
    ScopedEnv table("PW_MOUNT_TABLE", dir / "mounts");
    char path[TRVNET_UNINAME_SIZE] = "/mnt/nas/atlas/data";
    EXPECT_EQ(GetUniName(nullptr, nullptr, path), 0);
    EXPECT_STREQ(path, "//nas/export/atlas/data");

    char local[TRVNET_UNINAME_SIZE] = "/usr/share/atlas";
    EXPECT_EQ(GetUniName(nullptr, nullptr, local), 2250);
    EXPECT_STREQ(local, "/usr/share/atlas");

    char tooLong[TRVNET_UNINAME_SIZE] = "/mnt/long/x";
    EXPECT_EQ(GetUniName(nullptr, nullptr, tooLong), 234);
    EXPECT_STREQ(tooLong, "/mnt/long/x");

    // An empty string and a null pointer both give 1200.
    char empty[4] = "";
    EXPECT_EQ(GetUniName(nullptr, nullptr, empty), 1200);
    EXPECT_EQ(GetUniName(nullptr, nullptr, nullptr), 1200);
}

// Builds a tree of 0700 directories and 0600 files, plus a link to a folder outside the tree and a
// link from sub back to the tree. A walk that followed links would change the outside folder or
// never end.
class SetInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // tree/a.txt, tree/sub/b.txt, tree/sub/deeper/, a link out of the
        // tree and a link back up to the tree (a loop).
        tree_ = dir_ / "tree";
        outside_ = dir_ / "outside";
        for (const std::string& d : {tree_, tree_ + "/sub", tree_ + "/sub/deeper", outside_})
            mkdir(d.c_str(), 0700);
        trvtest::WriteFile(tree_ + "/a.txt", "a");
        trvtest::WriteFile(tree_ + "/sub/b.txt", "b");
        trvtest::WriteFile(outside_ + "/secret", "s");
        chmod((tree_ + "/a.txt").c_str(), 0600);
        chmod((tree_ + "/sub/b.txt").c_str(), 0600);
        chmod((outside_ + "/secret").c_str(), 0600);
        EXPECT_EQ(symlink(outside_.c_str(), (tree_ + "/out").c_str()), 0);
        // The relative target ".." resolves against tree/sub, so tree/sub/loop points back at
        // tree.
        EXPECT_EQ(symlink("..", (tree_ + "/sub/loop").c_str()), 0);
    }
    TempDir dir_;
    std::string tree_, outside_;
};

// Flag 1 walks the whole tree. Each directory becomes 0777 with a default ACL and each file 0666,
// while the outside folder reached through tree/out keeps 0700, its file keeps 0600, and the
// folder gets no ACL.
TEST_F(SetInfoTest, ATreeIsGrantedWholeWithoutFollowingLinks) {
    const int32_t directory = 1;
    EXPECT_EQ(SetInfo(nullptr, &directory, tree_.c_str()), 0);
    for (const std::string& d : {tree_, tree_ + "/sub", tree_ + "/sub/deeper"}) {
        EXPECT_EQ(ModeOf(d), 0777) << d;
        EXPECT_TRUE(HasDefaultAcl(d)) << d;
    }
    EXPECT_EQ(ModeOf(tree_ + "/a.txt"), 0666);
    EXPECT_EQ(ModeOf(tree_ + "/sub/b.txt"), 0666);
    EXPECT_EQ(ModeOf(outside_), 0700);
    EXPECT_EQ(ModeOf(outside_ + "/secret"), 0600);
    EXPECT_FALSE(HasDefaultAcl(outside_));
}

// With flag 0 only the named path changes; the file and directory under it keep their modes.
TEST_F(SetInfoTest, WithoutTheFlagOnlyThePathItself) {
    const int32_t file = 0;
    EXPECT_EQ(SetInfo(nullptr, &file, tree_.c_str()), 0);
    EXPECT_EQ(ModeOf(tree_), 0777);
    EXPECT_EQ(ModeOf(tree_ + "/a.txt"), 0600);
    EXPECT_EQ(ModeOf(tree_ + "/sub"), 0700);
}

// An empty path, a null flag and a null path are all no-ops that answer 0; the tree still being
// 0700 afterwards shows that nothing changed.
TEST_F(SetInfoTest, NothingToDoAndErrors) {
    const int32_t directory = 1, file = 0;
    EXPECT_EQ(SetInfo(nullptr, &directory, ""), 0);
    EXPECT_EQ(SetInfo(nullptr, nullptr, tree_.c_str()), 0);
    EXPECT_EQ(SetInfo(nullptr, &directory, nullptr), 0);
    EXPECT_EQ(ModeOf(tree_), 0700);
    EXPECT_EQ(SetInfo(nullptr, &file, (dir_ / "missing").c_str()), 2);
    // Flag 1 on a regular file answers 267 and leaves the file's mode alone.
    EXPECT_EQ(SetInfo(nullptr, &directory, (tree_ + "/a.txt").c_str()), 267);  // not a directory
    EXPECT_EQ(ModeOf(tree_ + "/a.txt"), 0600);
    // The top itself a link: left alone.
    EXPECT_EQ(SetInfo(nullptr, &directory, (tree_ + "/out").c_str()), 0);
    // A link given as the top is not followed, so its target keeps 0700.
    EXPECT_EQ(ModeOf(outside_), 0700);
}

TEST_F(SetInfoTest, TheWalkStopsAtTheFirstFailureBeforeTheDirectoryAbove) {
    // An immutable file cannot take an ACL; where the machine cannot make
    // one, this is skipped.
    const std::string stuck = tree_ + "/sub/deeper/stuck";
    trvtest::WriteFile(stuck, "x");
    // chattr +i makes the file immutable so that its ACL cannot be set; when chattr is missing or
    // refuses, the test is skipped.
    if (std::system(("chattr +i '" + stuck + "' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no chattr +i here";
    const int32_t directory = 1;
    const int32_t rc = SetInfo(nullptr, &directory, tree_.c_str());
    // The immutable flag is cleared before any expectation, so the temporary folder can be removed
    // afterwards.
    std::system(("chattr -i '" + stuck + "'").c_str());
    // The failure answers 5. Since sub/deeper, sub and tree all keep 0700, contents are handled
    // before the directory that holds them, and the walk stops at the first failure.
    EXPECT_EQ(rc, 5);
    EXPECT_EQ(ModeOf(tree_ + "/sub/deeper"), 0700);  // above the failure: untouched
    EXPECT_EQ(ModeOf(tree_ + "/sub"), 0700);
    EXPECT_EQ(ModeOf(tree_), 0700);
}

class SetRegInfoTest : public ::testing::Test {
protected:
    // The registry files are written under the temporary folder; TearDown passes null to undo this
    // before the folder is removed.
    void SetUp() override { plat::SetUserConfigDirectory(dir_.path().c_str()); }
    void TearDown() override { plat::SetUserConfigDirectory(nullptr); }
    TempDir dir_;
};

TEST_F(SetRegInfoTest, TheKeyGrantsEveryoneAndItsNewSubKeysInherit) {
    plat::HKEY key = nullptr;
    // The key is created first, because SetRegInfo answers 2 for a missing key.
    ASSERT_EQ(plat::RegCreateKeyExA(plat::HKEY_LOCAL_MACHINE, "Software\\Atlas", 0, nullptr, 0, plat::KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr),
              0);
    plat::RegCloseKey(key);
    // The grant shows up in the registry file as an "@access" line under the key's section, giving
    // the trustee "everyone", a rights mask and the flag "i".
    EXPECT_EQ(SetRegInfo(nullptr, nullptr, "Software\\Atlas"), 0);
    EXPECT_NE(trvtest::ReadFile(plat::RegistryFilePath(plat::HKEY_LOCAL_MACHINE))
                  .find("[Software\\Atlas]\n@access=everyone:000f003f:i\n"),
              std::string::npos);

    // A subkey created after the grant carries exactly one entry taken from its parent: everyone,
    // KEY_ALL_ACCESS, inheritable.
    ASSERT_EQ(plat::RegCreateKeyExA(plat::HKEY_LOCAL_MACHINE, "Software\\Atlas\\Users\\Ann", 0, nullptr, 0,
                                    plat::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    std::vector<plat::RegAccessEntry> access;
    EXPECT_EQ(plat::RegGetKeySecurity(key, plat::DACL_SECURITY_INFORMATION, &access), 0);
    plat::RegCloseKey(key);
    ASSERT_EQ(access.size(), 1u);
    EXPECT_EQ(access[0].trustee, "everyone");
    EXPECT_EQ(access[0].rights, plat::KEY_ALL_ACCESS);
    EXPECT_TRUE(access[0].inherit);
    // A count of 0 shows that every handle opened, here and inside SetRegInfo, was closed.
    EXPECT_EQ(plat::OpenRegistryKeyCount(), 0);
}

TEST_F(SetRegInfoTest, AMissingKeyIsReportedAndNothingIsWrittenOrClosed) {
    // A missing key answers 2, creates no registry file and leaves no handle open.
    EXPECT_EQ(SetRegInfo(nullptr, nullptr, "Software\\Nowhere"), 2);
    EXPECT_FALSE(std::filesystem::exists(plat::RegistryFilePath(plat::HKEY_LOCAL_MACHINE)));
    EXPECT_EQ(plat::OpenRegistryKeyCount(), 0);
    // A null name answers 87 and an empty one answers 5.
    EXPECT_EQ(SetRegInfo(nullptr, nullptr, nullptr), 87);
    EXPECT_EQ(SetRegInfo(nullptr, nullptr, ""), 5);  // the root's own list is not ours to set
    EXPECT_EQ(plat::OpenRegistryKeyCount(), 0);
}

}  // namespace
