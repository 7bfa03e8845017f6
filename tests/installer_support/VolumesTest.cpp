// The mount table, volume labels and universal names; the string table.
#include <gtest/gtest.h>

#include "installer_support/prompt.h"
#include "installer_support/volumes.h"
#include "tests/installer_support/TrvnetTestSupport.h"

using namespace trvnet;
using trvtest::ScopedEnv;
using trvtest::TempDir;

namespace {

// The table covers an NFS host:path source, a bracketed IPv6 host, a CIFS share and an SMB3 share
// with a trailing slash, a local disk mounted inside the NFS mount, and a local mount whose path
// only begins like /mnt/atlas.
const char kNetworkTable[] =
    "/dev/vda1 / ext4 rw 0 0\n"
    "fileserver:/export/atlas /mnt/atlas nfs rw 0 0\n"
    "[fd00::5]:/srv /mnt/v6 nfs4 rw 0 0\n"
    "//winbox/Titles /mnt/titles cifs rw 0 0\n"
    "//winbox/Deep/Share/ /mnt/deep smb3 rw 0 0\n"
    "/dev/vdb1 /mnt/atlas/local ext4 rw 0 0\n"
    "/dev/vdc1 /mnt/atlasx ext4 rw 0 0\n";

// Writes the text to the folder's mounts file and points PW_MOUNT_TABLE at it only while
// ReadMountTable runs. The previous value is restored on return, so callers see only the parsed
// volumes.
std::vector<MountedVolume> Table(const TempDir& dir, const std::string& text) {
    trvtest::WriteFile(dir / "mounts", text);
    ScopedEnv env("PW_MOUNT_TABLE", dir / "mounts");
    std::vector<MountedVolume> volumes;
    EXPECT_EQ(ReadMountTable(&volumes), 0u);
    return volumes;
}

// The mount that holds the path decides the result. /mnt/atlas/local is ext4 and answers
// ERROR_NOT_CONNECTED even though it sits inside the NFS mount, and /mnt/atlasx does not match
// /mnt/atlas. The path is first resolved of ".", "//" and "..", and the share's trailing slash is
// not doubled. Relative and empty paths give ERROR_BAD_DEVICE, and every failure leaves the name
// unchanged.
TEST(Volumes, UniversalNamesOfNetworkMounts) {
    TempDir dir;
    const std::vector<MountedVolume> volumes = Table(dir, kNetworkTable);
    const struct {
        const char* path;
        DWORD rc;
        const char* name;
    } cases[] = {
        {"/mnt/atlas/data/maps.dbf", 0, "//fileserver/export/atlas/data/maps.dbf"},
        {"/mnt/atlas", 0, "//fileserver/export/atlas"},
        {"/mnt/atlas/./data//x/../maps.dbf", 0, "//fileserver/export/atlas/data/maps.dbf"},
        {"/mnt/v6/a", 0, "//[fd00::5]/srv/a"},
        {"/mnt/titles/Atlas/setup.exe", 0, "//winbox/Titles/Atlas/setup.exe"},
        {"/mnt/deep/x", 0, "//winbox/Deep/Share/x"},
        {"/mnt/atlas/local/file", ERROR_NOT_CONNECTED, ""},  // a local disk mounted inside
        {"/mnt/atlasx/file", ERROR_NOT_CONNECTED, ""},       // a name that only starts alike
        {"/home/user/file", ERROR_NOT_CONNECTED, ""},
        {"relative/path", ERROR_BAD_DEVICE, ""},
        {"", ERROR_BAD_DEVICE, ""},
    };
    for (const auto& c : cases) {
        std::string name = "untouched";
        EXPECT_EQ(UniversalName(volumes, c.path, &name), c.rc) << c.path;
        EXPECT_EQ(name, c.rc ? "untouched" : c.name) << c.path;
    }
}

TEST(Volumes, EveryEntryOfALongTableIsRead) {
    // Far more than a fixed drive-list buffer would hold; the last entry
    // is the disc.
    TempDir dir;
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "/dev/loop" + std::to_string(i) + " /srv/volumes/some/deep/mount/point/" + std::to_string(i) +
                " ext4 rw 0 0\n";
    text += "LABEL=ATLAS_CD /media/atlas iso9660 ro 0 0\n";
    const std::vector<MountedVolume> volumes = Table(dir, text);
    // Every one of the 301 lines becomes a volume, and the last one, being iso9660, is marked
    // optical.
    ASSERT_EQ(volumes.size(), 301u);
    EXPECT_TRUE(volumes.back().optical);
    EXPECT_EQ(FindVolumeByLabel(volumes, "atlas_cd"), "/media/atlas");
}

TEST(Volumes, MountinfoFormatAndUnreadableTables) {
    TempDir dir;
    const std::vector<MountedVolume> volumes =
        Table(dir, "36 35 98:0 / /media/cd\\040rom ro,noatime - iso9660 /dev/sr0 ro\n"
                   "37 35 0:5 / /proc rw - proc proc rw\n");
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].target, "/media/cd rom");
    EXPECT_EQ(volumes[0].source, "/dev/sr0");
    EXPECT_TRUE(volumes[0].optical);
    EXPECT_FALSE(volumes[1].optical);

    ScopedEnv env("PW_MOUNT_TABLE", dir / "no-such-table");
    std::vector<MountedVolume> none;
    EXPECT_NE(ReadMountTable(&none), 0u);
}

TEST(Volumes, LabelsComeFromTheFileSystemAndOnlyADiscIsTheDisc) {
    TempDir dir;
    const std::string image = dir / "atlas.iso";
    // The label is read from the image's own file system, so the test needs a real ISO; /dev/null
    // yields an empty label.
    if (!trvtest::MakeIso(dir.path(), "ATLAS_CD", image)) GTEST_SKIP() << "xorriso is not installed";
    // A disk image with the same label is listed first, yet the disc wins.
    const std::vector<MountedVolume> volumes =
        Table(dir, "LABEL=Atlas_CD /mnt/copy ext4 rw 0 0\n" + image + " /media/disc iso9660 ro 0 0\n" +
                       "/dev/null /mnt/null ext4 rw 0 0\n");
    EXPECT_EQ(VolumeLabel(volumes[1]), "ATLAS_CD");
    EXPECT_EQ(VolumeLabel(volumes[2]), "");
    // The ext4 entry comes first with the same label, yet the optical volume is returned. A
    // partial label or an empty one matches nothing, and the ext4 copy alone is not found either.
    EXPECT_EQ(FindVolumeByLabel(volumes, "atlas_cd"), "/media/disc");
    EXPECT_EQ(FindVolumeByLabel(volumes, "ATLAS"), "");
    EXPECT_EQ(FindVolumeByLabel(volumes, ""), "");
    // The copy alone, a volume of another kind with the disc's label, is not the disc.
    EXPECT_EQ(FindVolumeByLabel(Table(dir, "LABEL=Atlas_CD /mnt/copy ext4 rw 0 0\n"), "atlas_cd"), "");
}

TEST(Strings, CzechTextsWholeOrCutBetweenCharacters) {
    char buffer[128];
    // LoadString answers the number of bytes copied without the terminator, such as 7 for "TRV
    // Net". The unknown id 3 answers 0 and leaves an empty string.
    ASSERT_GT(LoadString(kInsertDiscPrompt, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "Vložte prosím CD-ROM \"%s\" do mechaniky.");
    EXPECT_EQ(LoadString(kCaption, buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "TRV Net");
    // "Vlož" is five bytes: a buffer of five holds "Vlo", not half a "ž".
    char small[5];
    EXPECT_EQ(LoadString(kInsertDiscPrompt, small, sizeof small), 3u);
    EXPECT_STREQ(small, "Vlo");
    EXPECT_EQ(LoadString(3, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    // CutText keeps at most the given number of bytes without splitting a character: "žžž" is six
    // bytes, so a limit of 5 keeps "žž", four bytes.
    EXPECT_EQ(CutText("žžž", 5), "žž");
    EXPECT_EQ(CutText("abc", 10), "abc");
}

}  // namespace
