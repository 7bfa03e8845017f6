// The whole atlas in one walkthrough (tools/sample/walkthrough.replay) on
// the headless program, from the sample's start page by clicking: a new
// user, the fact file, the certificate, Riverton and its places switch,
// the sticker earned there and the book again from the bedroom, the movie,
// the 2x2 world map to its detail, the locator and its GoTo, help and the
// toggles, the options pop-up printing and copying; then a second run on
// the same user folders (tools/sample/walkthrough-again.replay) that logs
// the user in again and finds the sticker and the toggles kept. Shots are
// checked by the hash of their client area (the goldens, looked at once);
// the tables are read by Python's dbfread, the PDFs by poppler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/program/ProgramShots.h"
#include "tests/program/ShotTools.h"
#include "tests/support/PrintTools.h"

namespace pwtest {
namespace {

// FNV-1a over the client area's palette indexes (below the caption).
std::uint32_t ClientHash(const Picture& shot) {
    std::uint32_t h = 2166136261u;
    for (int y = kShotCaption; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) h = (h ^ shot.At(x, y)) * 16777619u;
    return h;
}

std::string ReadText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The rows of a user table as dbfread reads them, the fields named, one
// line a row with the fields joined by '|'.
std::string DbfRows(const fs::path& table, const std::string& fields) {
    return Output("/usr/bin/python3 -c \"import sys, dbfread\n"
                  "for r in dbfread.DBF(sys.argv[1]): print('|'.join(str(r[k]) for k in sys.argv[2].split(',')))\" '" +
                  table.string() + "' " + fields + " 2>&1");
}

class Walkthrough : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is needed";
        dir_ = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_walkthrough");
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        fs::create_directories(dir_ / "data");
        fs::create_directories(dir_ / "shots");
    }
    void TearDown() override {
        if (!HasFailure() && std::getenv("PW_KEEP_TEST_DIR") == nullptr) fs::remove_all(dir_);
    }
    // pw32 on the sample with the replay, the user folders of this test;
    // its exit code, what it printed in `output`.
    int Run(const char* replay, std::string& output) {
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY PW_DATA_DIR=" + (dir_ / "data").string() +
                                " PW_CONFIG_DIR=" + (dir_ / "config").string() + " " PW_BINARY_DIR "/pw32 --headless --data " +
                                PW_SAMPLE_DIR + " --replay " PW_SOURCE_DIR "/tools/sample/" + replay + " --shots " +
                                (dir_ / "shots").string() + " 2>&1";
        output.clear();
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
            const int status = ::pclose(p);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return -1;
    }
    fs::path dir_;
};

TEST_F(Walkthrough, TheWholeAtlasByClickingAndEverythingKeptForTheNextRun) {
    std::string output;
    ASSERT_EQ(Run("walkthrough.replay", output), 0) << output;
    const fs::path shots = dir_ / "shots";

    // Every screen as it was looked at.
    const std::map<std::string, std::uint32_t> goldens = {
        {"walk-passport.png", 0xa27f834cu},
        {"walk-passport-typed.png", 0x69d61839u},
        {"walk-bedroom.png", 0xdae7441du},
        {"walk-facts.png", 0x712bbf9bu},
        {"walk-facts-japan.png", 0x10f5b5dbu},
        {"walk-certificate.png", 0x5e8e69cau},
        {"walk-start.png", 0x05bc447fu},
        {"walk-place.png", 0x63035098u},
        {"walk-places.png", 0x711848d6u},
        {"walk-place-facts.png", 0x158f4c46u},
        {"walk-sticker-earned.png", 0x805ac318u},
        {"walk-stickers.png", 0x805ac318u},
        {"walk-movie.png", 0x0efd68f5u},
        {"walk-map-nw.png", 0xeaac9908u},
        {"walk-map-detail.png", 0x22484459u},
        {"walk-locator.png", 0xfe60e6acu},
        {"walk-goto.png", 0xa6c27802u},
        {"walk-help.png", 0xdb1a41e7u},
        {"walk-toggles.png", 0x21345c30u},
        {"walk-kenya.png", 0xad25b077u},
        {"walk-options.png", 0x3be4235cu},
        {"walk-end.png", 0xad25b077u},
    };
    for (const auto& [name, golden] : goldens) {
        const Picture shot = ReadShot(shots / name);
        ASSERT_EQ(shot.width, 640) << name;
        ASSERT_EQ(shot.height, 480) << name;
        EXPECT_EQ(ClientHash(shot), golden) << name << std::hex << " 0x" << ClientHash(shot);
    }
    // The options pop-up closed leaves the fact page as it was.
    EXPECT_EQ(ClientHash(ReadShot(shots / "walk-end.png")), ClientHash(ReadShot(shots / "walk-kenya.png")));

    // The clipboard: the fact page's text, then the certificate as a picture.
    const std::string text = ReadText(shots / "walk-text.txt");
    EXPECT_EQ(text.rfind("KENYA\r\nCapital: Nairobi\r\n", 0), 0u) << text;
    EXPECT_EQ(Output("identify -format '%w %h' '" + (shots / "walk-page.bmp").string() + "'"), "400 320");

    // Two print jobs: the fact text and the certificate, a page each.
    std::vector<fs::path> pdfs;
    for (const auto& e : fs::directory_iterator(shots))
        if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
    std::sort(pdfs.begin(), pdfs.end());
    ASSERT_EQ(pdfs.size(), 2u) << output;
    for (const fs::path& pdf : pdfs) EXPECT_EQ(PdfPageCount(pdf.string()), 1) << pdf;
    bool factText = false;
    for (const fs::path& pdf : pdfs)
        factText = factText || PdfPageText(pdf.string(), 1).find("Capital: Nairobi") != std::string::npos;
    EXPECT_TRUE(factText);

    // The user's rows: the passport as typed, the town sticker slapped on.
    const fs::path tables = dir_ / "data";
    if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0) {
        EXPECT_EQ(DbfRows(tables / "users.dbf", "USERID,NAME,AGE,ADDRESS1,ADDRESS3"), "0|Ann|10|2 Low Rd|Dale\n");
        EXPECT_EQ(DbfRows(tables / "stickers.dbf", "USERID,STICKERID,SLAPPEDON"), "0|0|1\n");
        // Five treks dealt to the new user.
        EXPECT_EQ(DbfRows(tables / "treks.dbf", "USERID,TREKNUM"), "0|1\n0|2\n0|3\n0|4\n0|5\n");
    } else {
        ADD_FAILURE() << "python3-dbfread is needed";
    }
    // The narration toggle switched off on the toggles page.
    const std::string settings = ReadText(dir_ / "config" / "pw32.ini");
    EXPECT_NE(settings.find("[Toggles]\n1=1\n2=0\n3=1"), std::string::npos) << settings;

    // The second run: the passport shows the user of the first, who logs
    // in again; the sticker book is as it was left, and the bar's OPTIONS
    // opens the options pop-up over the bedroom. A second user made by
    // NEW USER logs in and finds the first among the others.
    const std::string first = output;
    ASSERT_EQ(Run("walkthrough-again.replay", output), 0) << output;
    EXPECT_EQ(ClientHash(ReadShot(shots / "again-stickers.png")), ClientHash(ReadShot(shots / "walk-stickers.png")));
    const std::map<std::string, std::uint32_t> again = {
        {"again-passport.png", 0xdce232d6u},
        {"again-bedroom.png", 0xdae7441du},
        {"again-options.png", 0x07d0ed9cu},
        {"again-passport-read-only.png", 0x4b9225f0u},
        {"again-new-user.png", 0x9eeb1653u},
        {"again-users.png", 0xe65c111bu},
    };
    for (const auto& [name, golden] : again)
        EXPECT_EQ(ClientHash(ReadShot(shots / name)), golden) << name << std::hex << " 0x" << ClientHash(ReadShot(shots / name));
    EXPECT_NE(ClientHash(ReadShot(shots / "again-options.png")), ClientHash(ReadShot(shots / "again-bedroom.png")));
    // NEW USER on the read-only passport took the second user whole.
    EXPECT_EQ(DbfRows(tables / "users.dbf", "USERID,NAME,AGE,ADDRESS1,ADDRESS3"),
              "0|Ann|10|2 Low Rd|Dale\n1|Bob|12|5 Mill Ln|Ford\n");
    EXPECT_EQ(DbfRows(tables / "stickers.dbf", "USERID,STICKERID,SLAPPEDON"), "0|0|1\n");
    EXPECT_NE(ReadText(dir_ / "config" / "pw32.ini").find("2=0"), std::string::npos);
    for (const std::string& out : {first, output}) EXPECT_EQ(out.find("does not load"), std::string::npos) << out;
}

}  // namespace
}  // namespace pwtest
