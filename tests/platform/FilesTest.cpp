// The path layer, the drive table and the file calls.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/debug.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp swaps the six X's for a unique suffix and creates the folder in place, so the
        // template must be a writable char array rather than a string literal; each test gets its
        // own tree.
        char tmpl[] = "/tmp/pw_files_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        // The names on disk are in mixed case, such as Data, Pics, a.ANI and Readme.TXT. Lookups
        // that use other cases can then be checked against the spelling that is really on disk.
        fs::create_directories(root_ / "Data" / "Pics");
        Write(root_ / "Data" / "Pics" / "a.ANI", "animation");
        Write(root_ / "Data" / "Readme.TXT", "hello");
        Write(root_ / "Data" / "NOEXT", "x");
        fs::create_directories(root_ / "cd");
        Write(root_ / "cd" / "QMMMDAT.VER", "version");
        // The drives are reset before D: and E: are set on top. After the reset C: is still a
        // fixed drive, which DriveCalls expects, and drives that an earlier test set or loaded are
        // gone.
        ResetDrives();
        // D: maps onto the temp root as a fixed drive, and E: maps onto its cd folder as a CD-ROM.
        // The CD-ROM status is why the tests expect E: files to be read-only and writes there to
        // be denied.
        SetDrive('D', root_.string(), DRIVE_FIXED, "WORK");
        SetDrive('E', (root_ / "cd").string(), DRIVE_CDROM, "QMVRPLW");
    }
    void TearDown() override {
        ResetDrives();
        // 0 is the value the tests use to take this layer's own handle limit off again. Without
        // it, a limit set by one test would still be in place for the next.
        SetFileHandleLimit(0);
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(root_, ec);
    }
    static void Write(const fs::path& p, const std::string& text) {
        // Binary mode writes exactly the bytes of text, which the size checks rely on, for example
        // 5 for "hello".
        std::ofstream(p, std::ios::binary) << text;
    }
    // Reads at most 256 bytes in one _hread, which is enough for the fixture files. An answer of 0
    // or HFILE_ERROR gives an empty string.
    static std::string ReadAll(HFILE h) {
        char buf[256] = {};
        LONG n = _hread(h, buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }
    fs::path root_;
};

TEST_F(FilesTest, DrivePathsResolveWithoutRegardToCase) {
    OFSTRUCT ofs;
    // Every part of the name is in the wrong case. szPathName is expected back with the drive
    // letter in upper case and each part spelled as it is on disk.
    HFILE h = OpenFile("d:\\DATA\\pics\\A.ani", &ofs, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(ofs.nErrCode, 0);
    EXPECT_STREQ(ofs.szPathName, "D:\\Data\\Pics\\a.ANI");
    EXPECT_EQ(ReadAll(h), "animation");
    EXPECT_EQ(_lclose(h), 0);
    // The first close frees the handle, so a second close of the same value must fail.
    EXPECT_EQ(_lclose(h), HFILE_ERROR);

    // Forward slashes, "." and ".." parts, and a Linux path.
    EXPECT_TRUE(ResolvePath("D:/data/./PICS/../pics/a.ani").exists());
    // A native absolute path is matched without regard to case too: DATA becomes Data and
    // readme.txt becomes Readme.TXT.
    EXPECT_EQ(ResolvePath((root_.string() + "/DATA/readme.txt").c_str()).path, (root_ / "Data" / "Readme.TXT").string());
}

// The test seam: every path asked of the path layer, found or not, by the
// file calls too, is told to the watch while one is set, and none after.
TEST_F(FilesTest, PathWatchHearsEveryPathAsked) {
    // The vector is static so that the captureless lambda, which has to convert to a plain
    // function pointer, can reach it. It is cleared because a static keeps its contents when the
    // test is run again.
    static std::vector<std::pair<std::string, DWORD>> heard;
    heard.clear();
    SetPathWatchForTest([](const char* path, const NativePath& result) { heard.emplace_back(path, result.error); });
    EXPECT_TRUE(ResolvePath("D:\\data\\pics\\a.ani").exists());
    OFSTRUCT ofs;
    EXPECT_EQ(OpenFile("D:\\data\\pics\\missing.dib", &ofs, OF_READ), HFILE_ERROR);
    // From here on nothing may be recorded, so the readme lookup below must leave no entry.
    SetPathWatchForTest(nullptr);
    EXPECT_TRUE(ResolvePath("D:\\data\\readme.txt").exists());
    // OpenFile may ask the path layer more than once. The test therefore checks only the first
    // entry exactly and looks for the missing file's entry anywhere in the list.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.front(), std::make_pair(std::string("D:\\data\\pics\\a.ani"), DWORD{0}));
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const auto& h) {
        return h.first == "D:\\data\\pics\\missing.dib" && h.second == ERROR_FILE_NOT_FOUND;
    }));
    EXPECT_TRUE(std::none_of(heard.begin(), heard.end(), [](const auto& h) { return h.first.find("readme") != std::string::npos; }));
}

TEST_F(FilesTest, OpenFileErrorCodes) {
    // F and G share E's folder but are made not ready by the last argument. G is then given a
    // door-open reason, while F keeps the plain not-ready error.
    SetDrive('F', (root_ / "cd").string(), DRIVE_CDROM, "", false);
    SetDrive('G', (root_ / "cd").string(), DRIVE_CDROM, "", false);
    SetDriveReady('G', false, ERROR_CDROM_DOOR_OPEN);
    // Each case is expected to fail with the same code in nErrCode and in GetLastError. A missing
    // file in a folder that exists gives FILE_NOT_FOUND. A missing folder, a file used as a
    // folder, an unknown drive or an empty name gives PATH_NOT_FOUND. Writing on a CD-ROM or
    // opening a folder gives ACCESS_DENIED.
    struct Case {
        const char* name;
        UINT style;
        WORD error;
    } cases[] = {
        {"D:\\Data\\missing.txt", OF_READ, ERROR_FILE_NOT_FOUND},
        {"D:\\Data\\missing.txt", OF_EXIST, ERROR_FILE_NOT_FOUND},
        {"D:\\Nowhere\\a.txt", OF_READ, ERROR_PATH_NOT_FOUND},
        {"D:\\Data\\Readme.txt\\x", OF_READ, ERROR_PATH_NOT_FOUND},
        {"Q:\\a.txt", OF_READ, ERROR_PATH_NOT_FOUND},
        {"F:\\QMMMDAT.VER", OF_READ, ERROR_CDROM_NOT_READY},
        {"G:\\QMMMDAT.VER", OF_READ, ERROR_CDROM_DOOR_OPEN},
        {"E:\\QMMMDAT.VER", OF_READWRITE, ERROR_ACCESS_DENIED},
        {"E:\\new.txt", OF_CREATE, ERROR_ACCESS_DENIED},
        {"D:\\Data", OF_READ, ERROR_ACCESS_DENIED},
        {"", OF_READ, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        OFSTRUCT ofs;
        // The last error is cleared first, so an error left over from the previous case cannot
        // make the check pass.
        SetLastError(0);
        // The capture lives for one loop pass only, so each case's log is checked on its own.
        debug::Capture log({debug::Channel::Platform});
        EXPECT_EQ(OpenFile(c.name, &ofs, c.style), HFILE_ERROR) << c.name;
        EXPECT_EQ(ofs.nErrCode, c.error) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        // The refusal is told with the name and the error.
        EXPECT_TRUE(log.Contains(std::string("OpenFile ") + (c.name[0] ? c.name : "(no name)"))) << c.name;
        EXPECT_TRUE(log.Contains("error " + std::to_string(c.error))) << c.name;
    }
    // None of the failed opens may leave a handle counted as open.
    EXPECT_EQ(GetOpenFileCount(), 0);

    // OF_EXIST on a file that is there answers a handle value but keeps nothing open.
    OFSTRUCT ofs;
    // The lower-case name is still found on E:. OF_EXIST answers success without the open count
    // going up.
    EXPECT_NE(OpenFile("e:\\qmmmdat.ver", &ofs, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(ofs.nErrCode, 0);
    EXPECT_EQ(GetOpenFileCount(), 0);
    // fFixedDisk is 0 because E: is a CD-ROM drive.
    EXPECT_EQ(ofs.fFixedDisk, 0);

    // Putting the disc in makes the file readable.
    SetDriveReady('F', true);
    // F was not ready for the table above. Now that it is ready, the same name opens.
    HFILE h = OpenFile("F:\\QMMMDAT.VER", &ofs, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    _lclose(h);
}

TEST_F(FilesTest, HandleCallsReadWriteSeek) {
    HFILE h = _lcreat("D:\\Data\\New.bin", 0);
    ASSERT_NE(h, HFILE_ERROR);
    // _lwrite answers a UINT and _hwrite a LONG, which is why one expected value is written 10u
    // and the other 2.
    EXPECT_EQ(_lwrite(h, "0123456789", 10), 10u);
    EXPECT_EQ(_hwrite(h, "ab", 2), 2);
    EXPECT_EQ(GetFileSize(h, nullptr), 12u);
    EXPECT_EQ(_llseek(h, 0, FILE_BEGIN), 0);
    char buf[16] = {};
    // After the seek to 0, four bytes read give "0123" and leave the position at 4.
    EXPECT_EQ(_lread(h, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    // The position is 4 after the read, so moving 2 from the current place gives 6. FILE_END with
    // -2 on the 12-byte file then gives 10, and a read of 16 from there returns only the last two
    // bytes, "ab".
    EXPECT_EQ(_llseek(h, 2, FILE_CURRENT), 6);
    EXPECT_EQ(_llseek(h, -2, FILE_END), 10);
    EXPECT_EQ(_hread(h, buf, 16), 2);
    EXPECT_EQ(std::string(buf, 2), "ab");
    // At the end a read answers 0 and no error.
    SetLastError(99);
    // At the end of the file a read returns 0 and is expected to set the last error to 0,
    // overwriting the 99.
    EXPECT_EQ(_hread(h, buf, 16), 0);
    EXPECT_EQ(GetLastError(), 0u);
    // A seek to before the start is refused with HFILE_ERROR.
    EXPECT_EQ(_llseek(h, -1, FILE_BEGIN), HFILE_ERROR);
    EXPECT_EQ(_lclose(h), 0);
    // A handle that is not open.
    EXPECT_EQ(_hread(h, buf, 1), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // 12345 was never handed out. _lread's UINT answer is HFILE_ERROR cast to UINT.
    EXPECT_EQ(_lread(12345, buf, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(GetFileSize(12345, nullptr), INVALID_FILE_SIZE);

    // OF_CREATE truncates an existing file; the name keeps its case on disk.
    OFSTRUCT ofs;
    // The name differs only in case from the existing New.bin. OF_CREATE is expected to reuse that
    // file and cut it to 0 bytes rather than make a second file.
    h = OpenFile("d:\\data\\NEW.BIN", &ofs, OF_CREATE | OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    _lclose(h);
    EXPECT_TRUE(fs::exists(root_ / "Data" / "New.bin"));
    EXPECT_FALSE(fs::exists(root_ / "Data" / "NEW.BIN"));
}

TEST_F(FilesTest, HandleLimitGivesTooManyOpenFiles) {
    // With a limit of 1, the second open has to fail with TOO_MANY_OPEN_FILES while the first
    // handle is still open.
    SetFileHandleLimit(1);
    OFSTRUCT ofs;
    HFILE a = OpenFile("D:\\Data\\Readme.txt", &ofs, OF_READ);
    ASSERT_NE(a, HFILE_ERROR);
    EXPECT_EQ(OpenFile("D:\\Data\\Readme.txt", &ofs, OF_READ), HFILE_ERROR);
    EXPECT_EQ(ofs.nErrCode, ERROR_TOO_MANY_OPEN_FILES);
    _lclose(a);
}

TEST_F(FilesTest, SetHandleCountAnswersTheHandlesTheProcessHas) {
    struct rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The expected answer is the soft RLIMIT_NOFILE value. It is held at UINT_MAX when the limit
    // is unlimited or too big for a UINT.
    const UINT expected = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > UINT_MAX
                              ? UINT_MAX
                              : static_cast<UINT>(limit.rlim_cur);
    // Asking for more or fewer changes nothing: the answer is the soft limit.
    for (UINT asked : {0u, 20u, 50u, 100000u}) {
        EXPECT_EQ(SetHandleCount(asked), expected) << asked;
        // The asked count is recorded even though it does not change the answer.
        EXPECT_EQ(GetRequestedHandleCount(), asked);
    }
    // A limit of this layer is what a caller can really open.
    SetFileHandleLimit(7);
    // With this layer's limit at 7, the answer is 7 whatever is asked.
    EXPECT_EQ(SetHandleCount(50), 7u);
    SetFileHandleLimit(0);
}

TEST_F(FilesTest, FindFirstAndNext) {
    auto names = [](const char* pattern) {
        std::string all;
        _finddata_t data;
        std::intptr_t h = _findfirst(pattern, &data);
        if (h == -1) return std::string("<none>");
        do {
            all += data.name;
            all += ' ';
        } while (_findnext(h, &data) == 0);
        EXPECT_EQ(_findclose(h), 0);
        EXPECT_EQ(_findclose(h), -1);
        return all;
    };
    // The expected strings list "." and ".." first and then the names in alphabetical order
    // without regard to case, as "cd Data" below shows.
    EXPECT_EQ(names("D:\\data\\*.*"), ". .. NOEXT Pics Readme.TXT ");
    EXPECT_EQ(names("D:\\data\\*.txt"), "Readme.TXT ");
    // "*." matches only names with no extension: NOEXT, the Pics folder and the dot entries, but
    // not Readme.TXT.
    EXPECT_EQ(names("D:\\data\\*."), ". .. NOEXT Pics ");
    // "?" stands for exactly one character, so r?adme matches Readme.
    EXPECT_EQ(names("D:\\data\\r?adme.*"), "Readme.TXT ");
    // A name without wildcards finds that one file, spelled as it is on disk.
    EXPECT_EQ(names("D:\\data\\readme.txt"), "Readme.TXT ");
    EXPECT_EQ(names("D:\\*"), "cd Data ");  // a drive root lists no "." or ".."
    EXPECT_EQ(names("D:\\data\\*.wav"), "<none>");
    // A missing folder and an unknown drive both give no search at all.
    EXPECT_EQ(names("D:\\none\\*"), "<none>");
    EXPECT_EQ(names("Q:\\*"), "<none>");

    _finddata_t data;
    // A folder named without a wildcard is found as itself, with _A_SUBDIR set.
    std::intptr_t h = _findfirst("D:\\DATA\\PICS", &data);
    ASSERT_NE(h, -1);
    EXPECT_EQ(data.attrib & _A_SUBDIR, _A_SUBDIR);
    _findclose(h);
    h = _findfirst("D:\\data\\readme.txt", &data);
    ASSERT_NE(h, -1);
    // A plain file on the fixed drive carries only the archive bit. Its size of 5 is the length of
    // "hello".
    EXPECT_EQ(data.attrib, _A_ARCH);
    EXPECT_EQ(data.size, 5u);
    EXPECT_GT(data.time_write, 0);
    _findclose(h);
    h = _findfirst("E:\\*.ver", &data);
    ASSERT_NE(h, -1);
    EXPECT_EQ(data.attrib, _A_ARCH | _A_RDONLY);  // on a CD-ROM
    _findclose(h);
}

// Plain names are looked up in a listing kept per folder: a file made,
// renamed or removed after the folder was listed is seen at once, whether
// in the same clock tick as the listing or long after it, and whether or
// not this layer made it.
// A search reads each entry's details when it hands that entry out: an entry
// removed after the first one was found is passed over, and one that grew
// is handed out with its new size.
TEST_F(FilesTest, FindNextReadsEachEntryWhenItComes) {
    // Zeta.TXT holds 2 bytes when the search starts. It is rewritten to 6 bytes after the first
    // entry has been handed out, and it must come back with the new size.
    Write(root_ / "Data" / "Zeta.TXT", "12");
    _finddata_t data;
    std::intptr_t h = _findfirst("D:\\data\\*.txt", &data);
    ASSERT_NE(h, -1);
    EXPECT_STREQ(data.name, "Readme.TXT");
    Write(root_ / "Data" / "Zeta.TXT", "123456");
    ASSERT_EQ(_findnext(h, &data), 0);
    EXPECT_STREQ(data.name, "Zeta.TXT");
    EXPECT_EQ(data.size, 6u);
    // Only the two .txt files match, so a third call ends the search.
    EXPECT_EQ(_findnext(h, &data), -1);
    _findclose(h);

    h = _findfirst("D:\\data\\*", &data);
    ASSERT_NE(h, -1);
    EXPECT_STREQ(data.name, ".");
    // Readme.TXT is removed after "." has already been handed out. The rest of the listing must
    // pass over it.
    fs::remove(root_ / "Data" / "Readme.TXT");
    std::string rest;
    while (_findnext(h, &data) == 0) rest += std::string(data.name) + " ";
    EXPECT_EQ(rest, ".. NOEXT Pics Zeta.TXT ");
    _findclose(h);
}

TEST_F(FilesTest, PlainNamesSeeChangesMadeAfterTheFolderWasListed) {
    auto found = [](const std::string& name) {
        _finddata_t data;
        std::intptr_t h = _findfirst(name.c_str(), &data);
        if (h == -1) return std::string("<none>");
        std::string all = data.name;
        while (_findnext(h, &data) == 0) all += std::string(" ") + data.name;
        _findclose(h);
        return all;
    };
    // At once after the listing, over and over.
    for (int i = 0; i < 20; ++i) {
        // Each pass uses a new folder, which is listed while it is still empty. The file is then
        // made, renamed and removed right after that listing, usually within the same clock tick.
        const std::string folder = "fresh" + std::to_string(i);
        fs::create_directories(root_ / folder);
        const std::string name = "D:\\" + folder + "\\pic.png";
        EXPECT_EQ(found(name), "<none>");
        Write(root_ / folder / "PIC.png", "x");
        // The lower-case lookup finds the file made just before it, spelled as PIC.png.
        EXPECT_EQ(found(name), "PIC.png") << i;
        fs::rename(root_ / folder / "PIC.png", root_ / folder / "other.png");
        EXPECT_EQ(found(name), "<none>") << i;
        EXPECT_EQ(found("D:\\" + folder + "\\OTHER.PNG"), "other.png") << i;
        fs::remove(root_ / folder / "other.png");
        EXPECT_EQ(found("D:\\" + folder + "\\OTHER.PNG"), "<none>") << i;
        // Made through this layer.
        OFSTRUCT ofs;
        // This time the file is made through OpenFile rather than through std::filesystem.
        HFILE h = OpenFile(("D:\\" + folder + "\\made.dat").c_str(), &ofs, OF_CREATE);
        ASSERT_NE(h, HFILE_ERROR);
        _lclose(h);
        EXPECT_EQ(found("D:\\" + folder + "\\MADE.DAT"), "made.dat") << i;
    }
    // Long after the listing: folders that settled before they were listed.
    fs::create_directories(root_ / "settled" / "a");
    fs::create_directories(root_ / "settled" / "b");
    Write(root_ / "settled" / "b" / "Same.dat", "1");
    Write(root_ / "settled" / "b" / "SAME.DAT", "2");
    ::sleep(3);
    // After the three-second sleep, the folders' times lie well before these first listings.
    EXPECT_EQ(found("D:\\settled\\a\\late.png"), "<none>");
    EXPECT_EQ(found("D:\\settled\\b\\late.png"), "<none>");
    // Both spellings match the lower-case name. The expected order puts SAME.DAT before Same.dat.
    EXPECT_EQ(found("D:\\settled\\b\\same.dat"), "SAME.DAT Same.dat");
    Write(root_ / "settled" / "a" / "Late.png", "x");
    EXPECT_EQ(found("D:\\settled\\a\\late.png"), "Late.png");
    // Even when the folder's modification time is put back as it was.
    const auto before = fs::last_write_time(root_ / "settled" / "b");
    Write(root_ / "settled" / "b" / "late.png", "x");
    fs::last_write_time(root_ / "settled" / "b", before);
    EXPECT_EQ(found("D:\\settled\\b\\LATE.PNG"), "late.png");
    OFSTRUCT ofs;
    // OF_EXIST has to see the late file too.
    EXPECT_NE(OpenFile("D:\\settled\\b\\LATE.png", &ofs, OF_EXIST), HFILE_ERROR);
}

TEST_F(FilesTest, DriveCalls) {
    // F gets an empty folder and is not ready.
    SetDrive('F', "", DRIVE_CDROM, "", false);
    DriveInfo net;
    net.letter = 'N';
    net.directory = root_.string();
    net.type = DRIVE_REMOTE;
    net.volumeLabel = "SHARED";
    net.remoteName = "\\\\server\\titles";
    // N is a remote drive on the same root as D:, with a UNC remote name.
    SetDrive(net);

    // C: remains a fixed drive after SetUp's reset.
    EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("e:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveTypeA("N:\\"), DRIVE_REMOTE);
    EXPECT_EQ(GetDriveTypeA("Q:\\"), DRIVE_UNKNOWN);
    // A UNC root that matches N's remote name, whatever its case, counts as remote. Another share
    // is unknown.
    EXPECT_EQ(GetDriveTypeA("\\\\Server\\Titles\\"), DRIVE_REMOTE);
    EXPECT_EQ(GetDriveTypeA("\\\\server\\other\\"), DRIVE_UNKNOWN);

    char label[256];
    ASSERT_TRUE(GetVolumeInformationA("E:\\", label, 255, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(label, "QMVRPLW");
    char shortLabel[4];
    // A 4-byte buffer holds 3 characters and the terminator, so the label is cut to "QMV".
    ASSERT_TRUE(GetVolumeInformationA("E:\\", shortLabel, sizeof shortLabel, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(shortLabel, "QMV");
    // The not-ready drive fails with CDROM_NOT_READY. The unknown drive Q fails with
    // INVALID_DRIVE.
    EXPECT_FALSE(GetVolumeInformationA("F:\\", label, 255, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_CDROM_NOT_READY);
    EXPECT_FALSE(GetVolumeInformationA("Q:\\", label, 255, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DRIVE);

    char list[64];
    DWORD n = GetLogicalDriveStringsA(sizeof list, list);
    // Each root "X:\" takes 4 characters including its NUL, so five drives make 20. The answer
    // leaves out the final extra NUL.
    EXPECT_EQ(std::string(list, n), std::string("C:\\\0D:\\\0E:\\\0F:\\\0N:\\\0", 20));
    // A 4-byte buffer is too small, so the call answers 21, the size needed including the final
    // NUL.
    EXPECT_EQ(GetLogicalDriveStringsA(4, list), 21u);
    // Bit n stands for the letter 'A' + n: C is 2, D is 3, E is 4, F is 5 and N is 13.
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 13));

    char remote[64];
    DWORD len = sizeof remote;
    EXPECT_EQ(WNetGetConnectionA("N:", remote, &len), NO_ERROR);
    EXPECT_STREQ(remote, "\\\\server\\titles");
    len = 3;
    // A length of 3 cannot hold the 15 characters of the remote name. The call gives MORE_DATA and
    // sets len to 16, the 15 characters plus the NUL.
    EXPECT_EQ(WNetGetConnectionA("N:", remote, &len), ERROR_MORE_DATA);
    EXPECT_EQ(len, 16u);
    // D: is a local drive, so it has no connection.
    EXPECT_EQ(WNetGetConnectionA("D:", remote, &len), ERROR_NOT_CONNECTED);

    // The network name of the remote drive reaches its files.
    EXPECT_EQ(ResolvePath("\\\\SERVER\\Titles\\data\\readme.txt").path, (root_ / "Data" / "Readme.TXT").string());
    // A share that no drive names cannot be reached.
    EXPECT_EQ(ResolvePath("\\\\other\\share\\x").error, ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, DriveSettings) {
    fs::path ini = root_ / "pw32.ini";
    // E uses the relative folder "cd", which is expected to resolve against the settings file's
    // folder. F has empty fields and comes up not ready. N is remote. X has the unknown kind
    // floppy, and G sits in another section, so only 3 drives are counted.
    Write(ini,
          "[Directory]\r\nData=E:\\\r\n[Drives]\r\nE = cdrom, QMVRPLW, cd\r\nF=cdrom,,\r\n"
          "N=remote,NET,/tmp,\\\\srv\\share\r\nX=floppy,,/tmp\r\n[Other]\r\nG=fixed,,/tmp\r\n");
    // ClearDrives takes out every drive, C: included, as the check on C below shows.
    ClearDrives();
    EXPECT_EQ(LoadDriveSettings(ini.string()), 3);
    DriveInfo d;
    ASSERT_TRUE(GetDrive('e', &d));
    EXPECT_EQ(d.type, DRIVE_CDROM);
    EXPECT_EQ(d.volumeLabel, "QMVRPLW");
    EXPECT_EQ(d.directory, (root_ / "cd").string());
    // E has a folder and is ready, while F, with no folder, is not.
    EXPECT_TRUE(d.ready);
    ASSERT_TRUE(GetDrive('F', &d));
    EXPECT_FALSE(d.ready);
    ASSERT_TRUE(GetDrive('N', &d));
    EXPECT_EQ(d.remoteName, "\\\\srv\\share");
    EXPECT_FALSE(GetDrive('X', nullptr));  // unknown kind
    EXPECT_FALSE(GetDrive('G', nullptr));  // another section
    EXPECT_FALSE(GetDrive('C', nullptr));  // cleared
    EXPECT_TRUE(ResolvePath("e:\\qmmmdat.ver").exists());

    // The program's settings file beside the program sets its drives.
    ResetDrives();
    // A lower-case section name, LF line ends and "." as the folder are accepted. "." resolves to
    // the folder that holds the settings file.
    Write(root_ / "cd" / "PW32.INI", "[drives]\nK=cdrom,DISC,.\n");
    // Setting the module directory is expected to read PW32.INI from that folder, which is how K
    // appears.
    SetModuleDirectory((root_ / "cd").string().c_str());
    ASSERT_TRUE(GetDrive('K', &d));
    EXPECT_EQ(d.volumeLabel, "DISC");
    EXPECT_EQ(d.directory, (root_ / "cd").string());
    // Puts the module name back before the next test.
    SetModuleFileName(nullptr);
}

TEST_F(FilesTest, ProgramAndCurrentDirectories) {
    SetModuleDirectory((root_ / "Data").string().c_str());
    char path[MAX_PATH];
    // The module directory root_/Data shows up as D:\Data, and the file name PW32.EXE is added to
    // it.
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_STREQ(path, "D:\\Data\\PW32.EXE");
    EXPECT_EQ(n, std::strlen(path));
    char small[5];
    // A 5-byte buffer gets 4 characters plus the NUL, and the answer is the buffer size, 5.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_STREQ(small, "D:\\D");
    // The folder parts are matched to their spelling on disk. other.exe does not exist, so it
    // keeps the spelling given.
    SetModuleFileName("d:\\data\\pics\\other.exe");
    GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_STREQ(path, "D:\\Data\\Pics\\other.exe");
    SetModuleFileName(nullptr);

    // The longest drive directory wins; outside every drive, C: holds "/".
    EXPECT_EQ(ToWindowsPath((root_ / "cd" / "x").string()), "E:\\x");
    EXPECT_EQ(ToWindowsPath(root_.string()), "D:\\");
    EXPECT_EQ(ToWindowsPath("/usr/lib"), "C:\\usr\\lib");

    std::error_code ec;
    fs::path before = fs::current_path();
    ASSERT_TRUE(SetCurrentDirectoryA("d:\\DATA"));
    char cwd[MAX_PATH];
    // 7 is the length of "D:\Data" without the NUL. With a 3-byte buffer the call answers 8, the
    // size needed including the NUL.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof cwd, cwd), 7u);
    EXPECT_STREQ(cwd, "D:\\Data");
    EXPECT_EQ(GetCurrentDirectoryA(3, cwd), 8u);
    EXPECT_TRUE(ResolvePath("pics\\A.ANI").exists());  // relative to the current directory
    // A leading backslash means the root of the current drive D:, where the cd folder is.
    EXPECT_TRUE(ResolvePath("\\cd\\qmmmdat.ver").exists());  // the current drive's root
    // The process's working folder is put back, and the error_code keeps a failure from throwing.
    fs::current_path(before, ec);

    char tmp[MAX_PATH];
    DWORD t = GetTempPathA(sizeof tmp, tmp);
    ASSERT_GT(t, 0u);
    // The temp path ends with a backslash and has to resolve to a folder that exists.
    EXPECT_EQ(tmp[t - 1], '\\');
    EXPECT_TRUE(ResolvePath(tmp).exists());
}

TEST_F(FilesTest, DirectoriesAttributesAndErrorMode) {
    EXPECT_TRUE(CreateDirectoryA("D:\\Data\\Sub", nullptr));
    // The folder already exists in another case, so the second create fails with ALREADY_EXISTS.
    EXPECT_FALSE(CreateDirectoryA("d:\\data\\sub", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The parent folder No is missing, so the create fails with PATH_NOT_FOUND.
    EXPECT_FALSE(CreateDirectoryA("D:\\No\\Sub", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("D:\\DATA\\SUB"), FILE_ATTRIBUTE_DIRECTORY);
    // Files on the CD-ROM drive report read-only as well as archive.
    EXPECT_EQ(GetFileAttributesA("E:\\QMMMDAT.VER"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributesA("D:\\missing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(RemoveDirectoryA("d:\\data\\SUB"));

    EXPECT_TRUE(DeleteFileA("d:\\data\\readme.txt"));
    EXPECT_FALSE(fs::exists(root_ / "Data" / "Readme.TXT"));
    EXPECT_FALSE(DeleteFileA("d:\\data\\readme.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Deleting on the CD-ROM drive is refused with ACCESS_DENIED.
    EXPECT_FALSE(DeleteFileA("E:\\QMMMDAT.VER"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // SetErrorMode answers the mode it replaces, so setting old back answers the mode just set.
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
    EXPECT_EQ(GetErrorMode(), SEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(old), SEM_FAILCRITICALERRORS);
    EXPECT_EQ(GetErrorMode(), old);
}

}  // namespace
