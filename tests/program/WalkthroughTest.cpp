// The whole atlas in one walkthrough (tools/sample/walkthrough.replay) on
// the headless program, from the sample's start page by clicking: a new
// user, the fact file, the certificate, Riverton and its places switch,
// the sticker earned there and the book again from the bedroom, the flag
// quiz won, the flag list, the movie watched to its end, the 2x2 world map
// to its detail, the locator and its GoTo, help and the toggles, the
// options pop-up printing and copying, and a second user made at the end.
// A second run on the same user folders (walkthrough-again.replay) logs the
// first user in again, finds the sticker and the movie seen kept and writes
// a postcard to the second user, who picks himself from the users (the
// passport offers the user saved last) and reads it in a third run
// (walkthrough-read.replay). Shots are checked by the hash of their client
// area's palette indexes (the goldens, looked at once) and by the title's
// palette; the tables are read by Python's dbfread, the PDFs by poppler.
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
#include "tools/lib/SampleAtlasLogin.h"

namespace pwtest {
namespace {

// FNV-1a over the client area's palette indexes (below the caption).
std::uint32_t ClientHash(const Picture& shot) {
    std::uint32_t h = 2166136261u;
    for (int y = kShotCaption; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) h = (h ^ shot.At(x, y)) * 16777619u;
    return h;
}

// FNV-1a over the shot's palette, red, green and blue of each entry.
std::uint32_t PaletteHash(const Picture& shot) {
    std::uint32_t h = 2166136261u;
    for (const auto& rgb : shot.palette)
        for (const std::uint8_t c : rgb) h = (h ^ c) * 16777619u;
    return h;
}

// The title's palette, which every shot carries.
constexpr std::uint32_t kTitlePalette = 0x299204a3u;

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
    // pw32 on the sample with the replay and `options`, the user folders
    // of this test (or of its subfolder `run`); its exit code, what it
    // printed in `output`.
    int Run(const char* replay, std::string& output, const std::string& options = "", const std::string& run = "") {
        const fs::path base = run.empty() ? dir_ : dir_ / run;
        for (const char* sub : {"config", "data", "shots"}) fs::create_directories(base / sub);
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY PW_DATA_DIR=" + (base / "data").string() +
                                " PW_CONFIG_DIR=" + (base / "config").string() + " " PW_BINARY_DIR "/pw32 --headless " +
                                options + " --data " + PW_SAMPLE_DIR + " --replay " PW_SOURCE_DIR "/tools/sample/" + replay +
                                " --shots " + (base / "shots").string() + " 2>&1";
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
    // Each shot of the table as looked at: its client area and palette.
    void ExpectShots(const std::map<std::string, std::uint32_t>& goldens) {
        for (const auto& [name, golden] : goldens) {
            const Picture shot = ReadShot(dir_ / "shots" / name);
            ASSERT_EQ(shot.width, 640) << name;
            ASSERT_EQ(shot.height, 480) << name;
            EXPECT_EQ(ClientHash(shot), golden) << name << std::hex << " 0x" << ClientHash(shot);
            EXPECT_EQ(PaletteHash(shot), kTitlePalette) << name << std::hex << " 0x" << PaletteHash(shot);
        }
    }
    // Whether the bedroom's picture stands whole at the top of the shot's
    // client area (nothing left over it by an animation).
    bool BedroomAsItsPicture(const std::string& name) {
        const Picture room = ReadDib(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "bedroom.dib");
        return room.width == 640 && FindContentTop(ReadShot(dir_ / "shots" / name), room) == kShotCaption;
    }
    fs::path dir_;
};

TEST_F(Walkthrough, TheWholeAtlasByClickingAndEverythingKeptForTheNextRuns) {
    if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-dbfread is needed";
    std::string output;
    ASSERT_EQ(Run("walkthrough.replay", output), 0) << output;
    const fs::path shots = dir_ / "shots";
    const std::string first = output;

    // Every screen as it was looked at.
    ExpectShots({
        {"walk-passport.png", 0x4eedfffau},
        {"walk-passport-typed.png", 0xc435ae09u},
        {"walk-bedroom.png", 0x1536b3cfu},
        {"walk-facts.png", 0xdcd7aef8u},
        {"walk-facts-japan.png", 0x1714784au},
        {"walk-certificate.png", 0x34d12950u},
        {"walk-start.png", 0x0228e88bu},
        {"walk-place.png", 0x5207a640u},
        {"walk-places.png", 0xed7a90eeu},
        {"walk-place-facts.png", 0xb2413a76u},
        {"walk-sticker-earned.png", 0x9bf85a02u},
        {"walk-stickers.png", 0x9bf85a02u},
        {"walk-quiz.png", 0xf8e07681u},
        {"walk-quiz-win.png", 0xbb9d81d8u},
        {"walk-flags.png", 0x1167ed4du},
        {"walk-flags-marked.png", 0x2fbeb022u},
        {"walk-movie-playing.png", 0xdda0cfc1u},
        {"walk-movie.png", 0x5a2eaf9fu},
        {"walk-treks.png", 0x45c8c542u},
        {"walk-trek-clue.png", 0xcf7a3c0au},
        {"walk-trek-album.png", 0xe944ec69u},
        {"walk-map-nw.png", 0x1463154bu},
        {"walk-map-detail.png", 0x99fc2071u},
        {"walk-locator.png", 0xc07e47f1u},
        {"walk-goto.png", 0x607bdfdbu},
        {"walk-help.png", 0x251fd00fu},
        {"walk-toggles.png", 0xce3c3bbfu},
        {"walk-kenya.png", 0x93dbb037u},
        {"walk-options.png", 0x2e9dd52cu},
        {"walk-end.png", 0x93dbb037u},
        {"walk-passport-read-only.png", 0xe10d3ecau},
        {"walk-new-user.png", 0x58710276u},
        {"walk-users.png", 0x91271d28u},
    });
    // Given the seed the window run takes, the walk draws the numbers it
    // was recorded on: every screen the same, the quiz won.
    ASSERT_EQ(Run("walkthrough.replay", output, std::string("--seed ") + kWalkthroughSeed, "seeded"), 0) << output;
    for (const auto& e : fs::directory_iterator(shots)) {
        if (e.path().extension() != ".png") continue;
        const fs::path seeded = dir_ / "seeded" / "shots" / e.path().filename();
        EXPECT_EQ(ClientHash(ReadShot(seeded)), ClientHash(ReadShot(e.path()))) << seeded;
    }
    // The welcome animation has left the bedroom as its picture shows it.
    EXPECT_TRUE(BedroomAsItsPicture("walk-bedroom.png"));
    // The options pop-up closed leaves the fact page as it was.
    EXPECT_EQ(ClientHash(ReadShot(shots / "walk-end.png")), ClientHash(ReadShot(shots / "walk-kenya.png")));
    // The movie counts as seen only once it has run to its end.
    EXPECT_NE(ClientHash(ReadShot(shots / "walk-movie-playing.png")), ClientHash(ReadShot(shots / "walk-movie.png")));
    // The clipboard: the fact page's text, then the fact page as a picture
    // (with the notice line under it).
    const std::string text = ReadText(shots / "walk-text.txt");
    EXPECT_EQ(text.rfind("KENYA\r\nCapital: Nairobi\r\n", 0), 0u) << text;
    EXPECT_EQ(Output("identify -format '%w %h' '" + (shots / "walk-page.bmp").string() + "'"), "640 500");

    // Two print jobs: the fact text and the fact page, a page each.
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

    // The users' rows: Ann's passport as typed and her movie seen (bit 0 of
    // MOVIESEEN), Bob's as typed; the town sticker slapped on; five treks
    // dealt to each new user.
    const fs::path tables = dir_ / "data";
    const std::string userFields = "USERID,NAME,AGE,ADDRESS1,ADDRESS3,MOVIESEEN,NEWPOST";
    EXPECT_EQ(DbfRows(tables / "users.dbf", userFields), "0|Ann|10|2 Low Rd|Dale|1|0\n1|Bob|12|5 Mill Ln|Ford|0|0\n");
    EXPECT_EQ(DbfRows(tables / "stickers.dbf", "USERID,STICKERID,SLAPPEDON"), "0|0|1\n");
    // Ann on the second part of her first trek, at the navigator's skill.
    EXPECT_EQ(DbfRows(tables / "users.dbf", "USERID,TREKNUM,TREKPART,TREKSKILL"), "0|1|2|1\n1|1|0|0\n");
    EXPECT_EQ(DbfRows(tables / "treks.dbf", "USERID,TREKNUM"),
              "0|1\n0|2\n0|3\n0|4\n0|5\n1|1\n1|2\n1|3\n1|4\n1|5\n");
    // The narration toggle switched off on the toggles page.
    const std::string settings = ReadText(dir_ / "config" / "pw32.ini");
    EXPECT_NE(settings.find("[Toggles]\n1=1\n2=0\n3=1"), std::string::npos) << settings;

    // The second run: Ann, picked from the users, finds her sticker book and
    // her movie seen as she left them, and the toggles kept; she writes the
    // seaside card to Bob and sends it.
    ASSERT_EQ(Run("walkthrough-again.replay", output), 0) << output;
    const std::string second = output;
    ExpectShots({
        {"again-passport.png", 0x239c5c19u},
        {"again-user-list.png", 0xe0d5be15u},
        {"again-user-selected.png", 0x8def4acdu},
        {"again-passport-ann.png", 0xfc02934bu},
        {"again-bedroom.png", 0x1536b3cfu},
        {"again-stickers.png", 0x9bf85a02u},
        {"again-movies.png", 0xef19e807u},
        {"again-options.png", 0xf4befc04u},
        {"again-board.png", 0x262683ddu},
        {"again-card-front.png", 0x8860c9b2u},
        {"again-card-written.png", 0x9577598cu},
        {"again-board-sent.png", 0xcaa3152cu},
    });
    // Ann's row of the users, selected, reads white on navy.
    const pwtools::LoginControl& popup = pwtools::kUserListPopup;
    const pwtools::LoginControl& list = pwtools::kUserList;
    EXPECT_TRUE(SelectedRowReadsWhiteOnNavy(ReadShot(dir_ / "shots" / "again-user-selected.png"),
                                            popup.left + list.left, kShotCaption + popup.top + list.top,
                                            popup.left + list.right, kShotCaption + popup.top + list.bottom));
    EXPECT_TRUE(BedroomAsItsPicture("again-bedroom.png"));
    EXPECT_NE(ReadText(dir_ / "config" / "pw32.ini").find("2=0"), std::string::npos);
    // Bob's row of the card waits for him (no slot yet) and his new-post
    // flag is set; Ann keeps her copy pinned in a slot. Ann, saved again
    // at her log-in, is the last row now.
    const std::string cardFields = "USERID,PCARDID,FROMID,FROMNAME,DESTNAME,MESSAGE1,ADDRESS1,ADDRESS3,POSITION";
    EXPECT_EQ(DbfRows(tables / "pcards.dbf", cardFields),
              "1|2|0|Ann|Bob|Hello from Ann|5 Mill Ln|Ford|-1\n0|2|0|Ann|Bob|Hello from Ann|5 Mill Ln|Ford|0\n");
    EXPECT_EQ(DbfRows(tables / "users.dbf", userFields), "1|Bob|12|5 Mill Ln|Ford|0|1\n0|Ann|10|2 Low Rd|Dale|1|0\n");
    EXPECT_EQ(DbfRows(tables / "stickers.dbf", "USERID,STICKERID,SLAPPEDON"), "0|0|1\n");

    // The third run: the passport offers Ann, saved last; Bob picks himself
    // from the users, logs in, finds Ann's card on his board and reads it;
    // the card is his now, pinned in the slot it was given.
    ASSERT_EQ(Run("walkthrough-read.replay", output), 0) << output;
    ExpectShots({
        {"read-passport.png", 0x439e4828u},
        {"read-passport-bob.png", 0x282659e2u},
        {"read-bedroom.png", 0x1536b3cfu},
        {"read-board.png", 0x12891290u},
        {"read-card-front.png", 0x88f2273bu},
        {"read-card-rear.png", 0x42097360u},
        {"read-board-after.png", 0x12891290u},
    });
    EXPECT_TRUE(BedroomAsItsPicture("read-bedroom.png"));
    EXPECT_EQ(ClientHash(ReadShot(shots / "read-board-after.png")), ClientHash(ReadShot(shots / "read-board.png")));
    EXPECT_EQ(DbfRows(tables / "pcards.dbf", cardFields),
              "0|2|0|Ann|Bob|Hello from Ann|5 Mill Ln|Ford|0\n1|2|0|Ann|Bob|Hello from Ann|5 Mill Ln|Ford|7\n");
    EXPECT_EQ(DbfRows(tables / "users.dbf", userFields), "0|Ann|10|2 Low Rd|Dale|1|0\n1|Bob|12|5 Mill Ln|Ford|0|0\n");
    for (const std::string& out : {first, second, output}) EXPECT_EQ(out.find("does not load"), std::string::npos) << out;
}

}  // namespace
}  // namespace pwtest
