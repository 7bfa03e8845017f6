// The treks through the real pw32, headless, on the sample title (started
// at the passport: /start=2). tools/sample/treks.replay: a new user picks a
// skill on the treks page, the first clue names the place, the crate there
// is a wrong answer and the chest the right one; the album then shows the
// place's photo, the treks page's clue stands for the next part and opens
// the next place's page at the skill, and the log book shows the done
// part's flag on the map. tools/sample/treks-again.replay, a second start on the same user
// folders: the same user finds the trek where it was left. A third start
// with the user's trek moved to its last part ends the trek on the log
// book, with every flag, and puts the trek's cup on the treks page's
// shelf. tools/sample/skills.replay plays a trek through a skill page, the
// clue live from the moment the skill is chosen; tools/sample/
// treks-skip.replay clicks a greyed skill mid-trek, which skips no part;
// tools/sample/treks-back.replay goes BACK from the treks page,
// tools/sample/back-treks.replay BACK from a place of the treks, the album
// and the fact file;
// tools/sample/treks-done.replay opens the treks page once all five treks
// are done: five cups, the skills greyed. tools/sample/treks-second.replay
// and treks-second-end.replay play the second trek (its album and log book
// its own, the first trek's behind its cup); tools/sample/treks-new.replay
// opens a new user's log book and album, both empty. The users and treks
// tables are read by Python's dbfread, the pictures by ImageMagick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/ProgramShots.h"
#include "tests/program/SampleUserTest.h"
#include "tests/program/ShotTools.h"
#include "tests/program/WaveChunks.h"
#include "title/data/QMCTreksTable.h"
#include "title/data/QMCUsersTable.h"
#include "tools/lib/SampleAtlasFacts.h"
#include "tools/lib/SampleAtlasLogbook.h"
#include "tools/lib/SampleAtlasTreks.h"

namespace fs = std::filesystem;

namespace {

using pwtest::DataChunk;
using pwtest::Output;
using pwtest::ReadAll;
using pwtest::Rgb;
using pwtools::SampleControl;
constexpr int kCaption = pwtest::kShotCaption;

int Width(const SampleControl& c) { return c.right - c.left; }
int Height(const SampleControl& c) { return c.bottom - c.top; }

// The user's progress as the tables hold it.
struct Progress {
    int trekNumber = -1;
    int trekPart = -1;
    int trekSkill = -1;
    std::map<int, std::vector<int>> places;  // trek number: PLACE1..PLACE10
};

class TreksPage : public pwtest::SampleUserTest {
protected:
    void SetUp() override {
        if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is needed";
        if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "dbfread is needed";
        pwtest::SampleUserTest::SetUp();
    }

    void Run(const fs::path& replay) {
        ASSERT_EQ(RunSample(replay, "--sound " + (dir_ / "run.wav").string(), "/start=2"), 0) << Out();
    }
    static fs::path Sample(const std::string& name) { return SampleReplay(name); }
    static fs::path Data(const std::string& name) { return fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / name; }
    fs::path Shot(const std::string& name) const { return dir_ / name; }
    fs::path Tables() const { return dir_ / "data" / "pw32"; }

    // The named user's row of users.dbf and rows of treks.dbf, by dbfread.
    Progress ReadProgress(const std::string& name) const {
        const std::string text = Output(
            "/usr/bin/python3 -c \"import sys, dbfread\n"
            "users = [u for u in dbfread.DBF(sys.argv[1]) if u['NAME'].strip() == sys.argv[3]]\n"
            "print(len(users))\n"
            "for u in users: print(int(u['TREKNUM']), int(u['TREKPART']), int(u['TREKSKILL']))\n"
            "for t in dbfread.DBF(sys.argv[2]):\n"
            "    if users and int(t['USERID']) == int(users[0]['USERID']):\n"
            "        print(int(t['TREKNUM']), *[int(t['PLACE%d' % n]) for n in range(1, 11)])\" " +
            (Tables() / "users.dbf").string() + " " + (Tables() / "treks.dbf").string() + " " + name);
        std::istringstream in(text);
        Progress p;
        int users = 0;
        in >> users;
        EXPECT_EQ(users, 1) << text;
        if (users != 1) return p;
        in >> p.trekNumber >> p.trekPart >> p.trekSkill;
        int trek = 0;
        while (in >> trek) {
            std::vector<int> places(10, -1);
            for (int& place : places) in >> place;
            EXPECT_EQ(p.places.count(trek), 0u) << text;
            p.places[trek] = places;
        }
        return p;
    }

    // How many of the sounds heard are the data file's.
    int Heard(const std::string& wave) const {
        const auto expected = DataChunk(ReadAll(Data(wave)));
        EXPECT_FALSE(expected.empty()) << wave;
        int count = 0;
        for (int n = 1; fs::exists(dir_ / ("run-" + std::to_string(n) + ".wav")); ++n)
            count += DataChunk(ReadAll(dir_ / ("run-" + std::to_string(n) + ".wav"))) == expected ? 1 : 0;
        return count;
    }

    // A rectangle of a shot (client coordinates) and of a data picture.
    std::size_t ShotArea(const std::string& shot, const SampleControl& c) const {
        return Rgb(Shot(shot), c.left, c.top + kCaption, Width(c), Height(c));
    }
    static std::size_t DataArea(const std::string& picture, const SampleControl& c) {
        return Rgb(Data(picture), c.left, c.top, Width(c), Height(c));
    }
    // A whole pop-up as it stands on the window.
    std::size_t ShowsPopup(const std::string& shot, const std::string& picture, const SampleControl& at) const {
        return ShotArea(shot, at) == DataArea(picture, SampleControl{0, 0, Width(at), Height(at)});
    }

    // The place page: its landscape about the answer, and the chest's body
    // (the same in both of its blinking pictures) on the answer.
    void ExpectPlaceWithChest(const std::string& shot, int place, const char* chest) const {
        const std::string landscape = "trkplace" + std::to_string(place) + ".dib";
        const SampleControl sky{0, 0, 640, 290};
        EXPECT_EQ(ShotArea(shot, sky), DataArea(landscape, sky)) << shot;
        const SampleControl& a = pwtools::kTrekAnswerBox;
        const SampleControl body{a.left + 4, a.top + 20, a.right - 4, a.bottom - 2};
        EXPECT_EQ(ShotArea(shot, body), Rgb(Data(chest), 4, 20, Width(body), Height(body))) << shot;
        // The crate is the landscape's own: no answer shows on it.
        EXPECT_EQ(ShotArea(shot, pwtools::kTrekDecoyBox), DataArea(landscape, pwtools::kTrekDecoyBox)) << shot;
    }

    // The marker's number plate (below its pin, where the route meets it)
    // at a place of the log book's map: the plate of the part's marker,
    // whole, no dot of the route over its number.
    // The flag of the part, the trek's visit-th to the place (from 0): its
    // plate, but for a route's line that may cross it.
    void ExpectFlag(const std::string& shot, int part, int place, int visit) const {
        char name[32];
        std::snprintf(name, sizeof name, "logmark%04d.dib", part);
        const SampleControl& p = pwtools::kLogbookMarkerPlate;
        const SampleControl at = Plate(place, visit);
        EXPECT_GE(pwtest::Likeness(pwtest::RgbBytes(Shot(shot), at.left, at.top + kCaption, Width(at), Height(at)),
                                   pwtest::RgbBytes(Data(name), p.left, p.top, Width(p), Height(p))),
                  kMostly)
            << shot << ": part " << part << " at place " << place;
    }
    // A route's line crosses no more than this share of a plate.
    static constexpr double kMostly = 0.85;
    // A flag's plate: a later visit's flag stands a flag's height below
    // the one before.
    static SampleControl Plate(int place, int visit = 0) {
        const SampleControl& at = pwtools::kLogbookPlaces[place];
        const SampleControl& p = pwtools::kLogbookMarkerPlate;
        const int top = at.top + visit * pwtools::kLogbookMarkerHeight;
        return SampleControl{at.left + p.left, top + p.top, at.left + p.right, top + p.bottom};
    }
    static std::string Logbook(int trek) { return "logbook" + std::to_string(trek) + ".dib"; }

    // The log book of a trek: its title, and the flag of every part done
    // (the first `done` of the route) on its place, a place's flags one under
    // another in the order of their parts; under the last, and where no
    // part done leads, the map shows.
    void ExpectLogbook(const std::string& shot, int trek, const std::vector<int>& route, int done) const {
        const SampleControl title{0, 0, 640, pwtools::kLogbookMap.top};
        EXPECT_EQ(ShotArea(shot, title), DataArea(Logbook(trek), title)) << shot;
        std::map<int, int> visits;  // place: the parts done on it so far
        for (int i = 0; i < done; ++i) {
            const int place = route[static_cast<std::size_t>(i)];
            ExpectFlag(shot, i + 1, place, visits[place]++);
        }
        for (int place = 0; place < pwtools::kTrekPlaceCount; ++place) {
            const SampleControl under = Plate(place, visits[place]);
            EXPECT_GE(pwtest::Likeness(pwtest::RgbBytes(Shot(shot), under.left, under.top + kCaption, Width(under),
                                                         Height(under)),
                                       pwtest::RgbBytes(Data(Logbook(trek)), under.left, under.top, Width(under),
                                                         Height(under))),
                      kMostly)
                << shot << ": a flag beyond the parts done at place " << place;
        }
        ExpectLogbookPicture(shot, Logbook(trek), SampleControl{0, 400, 640, 460});
    }
    // An area of a log book holding the box with the user's name shows the
    // page's picture round that box.
    void ExpectLogbookPicture(const std::string& shot, const std::string& picture, const SampleControl& area) const {
        const SampleControl& name = pwtools::kLogbookNameBox;
        for (const SampleControl& part : {SampleControl{area.left, area.top, name.left, area.bottom},
                                          SampleControl{name.right, area.top, area.right, area.bottom},
                                          SampleControl{name.left, area.top, name.right, name.top},
                                          SampleControl{name.left, name.bottom, name.right, area.bottom}})
            EXPECT_EQ(ShotArea(shot, part), DataArea(picture, part)) << shot;
    }

    // The album shows its trek's label and the photos of the first `done`
    // parts of the trek's route, the other mounts empty.
    void ExpectAlbum(const std::string& shot, int trek, const std::vector<int>& route, int done) const {
        const SampleControl& a = pwtools::kTrekAlbum;
        const SampleControl& label = pwtools::kTrekAlbumLabel;
        EXPECT_EQ(ShotArea(shot, label), DataArea(pwtools::AlbumLabelPicture(trek) + ".dib",
                                                  SampleControl{0, 0, Width(label), Height(label)}))
            << shot;
        for (int part = 1; part <= 10; ++part) {
            const SampleControl photo = pwtools::TrekAlbumPhoto(part);
            const std::size_t seen = ShotArea(shot, photo);
            if (part <= done) {
                EXPECT_EQ(seen, DataArea("trkphoto" + std::to_string(route[static_cast<std::size_t>(part - 1)]) + ".dib",
                                         SampleControl{0, 0, Width(photo), Height(photo)}))
                    << shot << ": photo " << part;
            } else {
                EXPECT_EQ(seen, DataArea("trkalbum.dib", SampleControl{photo.left - a.left, photo.top - a.top,
                                                                       photo.right - a.left, photo.bottom - a.top}))
                    << shot << ": photo " << part;
            }
        }
    }

    // The treks page's clue: nothing on the pin board before a trek starts,
    // the rolled note of a later part (its paper and tag) once the first is
    // done.
    static constexpr SampleControl kRolled{30, 22, 90, 86};
    std::size_t ClueArea(const std::string& shot) const {
        const SampleControl& c = pwtools::kTrekClue;
        return ShotArea(shot, SampleControl{c.left + kRolled.left, c.top + kRolled.top, c.left + kRolled.right,
                                            c.top + kRolled.bottom});
    }
    static std::size_t ClueOf(const std::string& picture) { return DataArea(picture, kRolled); }
    static std::string SkillPicture(int place, int skill) {
        return pwtools::TrekSkillPicture(place, skill) + ".dib";
    }
    // The trek the users table keeps for a user: number, part and skill.
    static void ExpectTrek(const Progress& p, int number, int part, int skill) {
        EXPECT_EQ(p.trekNumber, number);
        EXPECT_EQ(p.trekPart, part);
        EXPECT_EQ(p.trekSkill, skill);
    }
    // The trek map's start below the clue note: shown when the note is closed.
    void ExpectMapUnderNote(const std::string& shot) const {
        const SampleControl& n = pwtools::kTrekNote;
        const SampleControl mapUnderNote{n.left, pwtools::kTrekClue.bottom, 430, n.bottom};
        EXPECT_EQ(ShotArea(shot, mapUnderNote), DataArea("trkstart.dib", mapUnderNote)) << shot;
    }
    // The skill buttons as a picture of their own shows them: "up" (as the
    // treks page's picture draws them) or "off" (greyed).
    void ExpectSkillButtons(const std::string& shot, const std::string& state) const {
        for (int s = 0; s < 3; ++s) {
            const SampleControl& b = pwtools::kTrekSkillButtons[s];
            EXPECT_EQ(ShotArea(shot, b), DataArea("trkbtn" + std::to_string(s) + state + ".dib",
                                                  SampleControl{0, 0, Width(b), Height(b)}))
                << shot << ": skill " << s;
        }
    }
    // "START WITH A SKILL" shows with the skills ready, covered with them
    // greyed.
    void ExpectSkillCall(const std::string& shot, bool shown) const {
        const SampleControl& l = pwtools::kTrekSkillLabel;
        EXPECT_EQ(ShotArea(shot, l), shown ? DataArea("trkstart.dib", l)
                                           : DataArea("trkskillcover.dib", SampleControl{0, 0, Width(l), Height(l)}))
            << shot;
    }
    // The shelf holds the cups of the first `done` treks, each with its
    // number on its bowl (the cup's picture is clear about the bowl, so the
    // bowl is what is compared); the place of any other cup shows the
    // page's picture.
    void ExpectCups(const std::string& shot, int done) const {
        for (int trek = 1; trek <= pwtools::kTrekCount; ++trek) {
            const SampleControl c = pwtools::TrekCup(trek);
            const SampleControl bowl{c.left + 5, c.top, c.right - 5, c.top + 16};
            const std::size_t seen = ShotArea(shot, bowl);
            if (trek <= done) {
                EXPECT_EQ(seen, Rgb(Data("trkcup" + std::to_string(trek) + ".dib"), 5, 0, Width(bowl), Height(bowl)))
                    << shot << ": cup " << trek;
            } else {
                EXPECT_EQ(seen, DataArea("trkstart.dib", bowl)) << shot << ": cup " << trek;
            }
        }
    }
    // A shot whole, as looked at.
    void ExpectGolden(const std::string& shot, std::uint32_t golden) const {
        const std::vector<std::uint8_t> pixels = pwtest::ShotPixels(Shot(shot));
        ASSERT_EQ(pixels.size(), 640u * 480u * 3u) << shot;
        EXPECT_EQ(pwtest::Fnv(pixels), golden) << shot << std::hex << " 0x" << pwtest::Fnv(pixels);
    }
    static std::size_t BareClue() {
        const SampleControl& c = pwtools::kTrekClue;
        return DataArea("trkstart.dib", SampleControl{c.left + kRolled.left, c.top + kRolled.top,
                                                      c.left + kRolled.right, c.top + kRolled.bottom});
    }

};

TEST_F(TreksPage, APartFoundIsKeptAndShownOnTheLogBook) {
    Run(Sample("treks.replay"));
    const Progress first = ReadProgress("Tess");
    // NAVIGATOR (the second skill: level 1) started trek 1, whose first part
    // was found.
    EXPECT_EQ(first.trekNumber, 1);
    EXPECT_EQ(first.trekPart, 2);
    EXPECT_EQ(first.trekSkill, 1);
    // Five treks of ten places each.
    ASSERT_EQ(first.places.size(), 5u);
    for (const auto& [trek, places] : first.places) {
        EXPECT_TRUE(trek >= 1 && trek <= 5) << trek;
        for (int place : places) EXPECT_TRUE(place >= 0 && place < pwtools::kTrekPlaceCount) << place;
    }
    const int place1 = first.places.at(1).at(0);
    const int place2 = first.places.at(1).at(1);

    // Before a trek: the treks page as drawn, its clue not there, the skills
    // ready and no cup on the shelf.
    EXPECT_EQ(ShotArea("treks-start.png", SampleControl{0, 0, 640, 460}),
              DataArea("trkstart.dib", SampleControl{0, 0, 640, 460}));
    ExpectSkillButtons("treks-start.png", "up");
    ExpectSkillCall("treks-start.png", true);
    ExpectCups("treks-start.png", 0);
    ExpectGolden("treks-start.png", 0x1ac42162u);
    // The skill opened the first clue, the note of the first place.
    EXPECT_TRUE(ShowsPopup("treks-first-clue.png", "trknote" + std::to_string(place1) + ".dib", pwtools::kTrekNote));
    // GO THERE went to the place, where the chest blinks; the crate changed
    // nothing.
    ExpectPlaceWithChest("treks-place.png", place1, "trkchest.dib");
    ExpectPlaceWithChest("treks-wrong.png", place1, "trkchest.dib");
    // The found-it sound of the first part was heard as the place opened.
    EXPECT_EQ(Heard("trek/answers/fnd1w.wav"), 1);

    // The chest opened the album: the first part's photo is the place's,
    // the second part's mount still empty.
    const SampleControl photo1 = pwtools::TrekAlbumPhoto(1);
    const SampleControl photo2 = pwtools::TrekAlbumPhoto(2);
    const auto inAlbum = [](const SampleControl& c) {
        const SampleControl& a = pwtools::kTrekAlbum;
        return SampleControl{c.left - a.left, c.top - a.top, c.right - a.left, c.bottom - a.top};
    };
    EXPECT_EQ(ShotArea("treks-album.png", photo1),
              DataArea("trkphoto" + std::to_string(place1) + ".dib", SampleControl{0, 0, Width(photo1), Height(photo1)}));
    EXPECT_EQ(ShotArea("treks-album.png", photo2), DataArea("trkalbum.dib", inAlbum(photo2)));
    ExpectAlbum("treks-album.png", 1, first.places.at(1), 1);

    // Back on the treks page the clue stands for a later part; it opens the
    // second place's own page at the navigator's skill.
    EXPECT_EQ(ClueArea("treks-start.png"), BareClue());
    EXPECT_EQ(ClueArea("treks-next.png"), ClueOf("trkclue.dib"));
    EXPECT_TRUE(ShowsPopup("treks-skill.png", SkillPicture(place2, 1), pwtools::kTrekNote));
    // The first clue and a skill's clue are headed alike: the heading's line
    // (as wide as "NAVIGATOR CLUE" would be) is the same on both notes.
    const SampleControl& note = pwtools::kTrekNote;
    const SampleControl heading{note.left + 24, note.top + 34, note.left + 24 + 250, note.top + 56};
    EXPECT_EQ(ShotArea("treks-first-clue.png", heading), ShotArea("treks-skill.png", heading));

    // The log book: the first trek's, the flag of the part done on its
    // place and no other (nor any route, with one part done).
    ExpectLogbook("treks-logbook.png", 1, first.places.at(1), 1);
    ExpectGolden("treks-logbook.png", 0xf533acbeu);

    // Started again on the same folders, the same user is on the same part:
    // the later-part clue, the navigator's page, the photo, the flag.
    Run(Sample("treks-again.replay"));
    const Progress again = ReadProgress("Tess");
    EXPECT_EQ(again.trekNumber, 1);
    EXPECT_EQ(again.trekPart, 2);
    EXPECT_EQ(again.trekSkill, 1);
    EXPECT_EQ(again.places, first.places);
    EXPECT_EQ(ClueArea("again-treks.png"), ClueOf("trkclue.dib"));
    ExpectSkillButtons("again-treks.png", "off");
    ExpectSkillCall("again-treks.png", false);
    ExpectCups("again-treks.png", 0);
    EXPECT_TRUE(ShowsPopup("again-skill.png", SkillPicture(place2, 1), pwtools::kTrekNote));
    // The cup lies behind the page before the first trek is done: a click on
    // it leaves the treks page as it was.
    const SampleControl window{0, 0, 640, 460};
    EXPECT_EQ(ShotArea("again-cup.png", window), ShotArea("again-treks.png", window));
    EXPECT_EQ(ShotArea("again-album.png", photo1),
              DataArea("trkphoto" + std::to_string(place1) + ".dib", SampleControl{0, 0, Width(photo1), Height(photo1)}));
    EXPECT_EQ(Heard("trek/photo/photo1w.wav") + Heard("trek/photo/photo2w.wav"), 1);
    ExpectLogbook("again-logbook.png", 1, first.places.at(1), 1);
}

// The user's trek moved to its last part in the tables: the chest shows
// gold, and finding it ends the trek on the log book with a flag on every
// place of the route; the user's next trek waits at part 0, the skills are
// ready for it, and the treks page's shelf holds the first trek's cup, which
// answers now, showing the log book.
TEST_F(TreksPage, TheLastPartEndsTheTrekOnTheLogBook) {
    Run(Sample("treks.replay"));
    // Four of the five places, the last part's at place 1.
    const std::vector<int> route = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
    QMCTreksTable::Route places{};
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = route[i];
    ASSERT_TRUE(SetUserTrek("Tess", 1, 10, places));
    Run(Sample("treks-end.replay"));
    ExpectPlaceWithChest("end-place.png", route[9], "trkgold.dib");
    EXPECT_EQ(Heard("trek/answers/fnd16w.wav"), 1);
    // The first trek's log book: flags stand on the four places of the
    // route, none on the fifth.
    ExpectLogbook("end-logbook.png", 1, route, 10);
    const Progress done = ReadProgress("Tess");
    EXPECT_EQ(done.trekNumber, 2);
    EXPECT_EQ(done.trekPart, 0);
    // TREKS went to the treks page, where the first trek's cup stands and
    // shows the log book.
    ExpectCups("end-treks.png", 1);
    ExpectSkillButtons("end-treks.png", "up");
    ExpectSkillCall("end-treks.png", true);
    ExpectGolden("end-treks.png", 0xbf080f59u);
    ExpectLogbook("end-cup.png", 1, route, 10);
}

// A trek after the first shows its own photos and route: with the second
// trek at its third part, PHOTOS opens the album with the second trek's two
// photos and the LOG BOOK is the second trek's, with its two flags; the
// first trek's cup shows the first trek's log book, every flag on it. The
// second trek's last part found ends it on the second trek's log book,
// which its cup shows again, and between treks PHOTOS opens the album of
// the trek just done, its ten photos in it.
TEST_F(TreksPage, EachTrekShowsItsOwnPhotosAndLogBook) {
    Run(Sample("treks.replay"));
    const std::vector<int> first = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
    const std::vector<int> second = {4, 2, 0, 3, 1, 4, 2, 0, 3, 1};
    QMCTreksTable::Route firstPlaces{};
    QMCTreksTable::Route secondPlaces{};
    for (std::size_t i = 0; i < 10; ++i) {
        firstPlaces[i] = first[i];
        secondPlaces[i] = second[i];
    }
    ASSERT_TRUE(SetUserTrek("Tess", 1, 10, firstPlaces));
    ASSERT_TRUE(SetUserTrek("Tess", 2, 3, secondPlaces));
    Run(Sample("treks-second.replay"));
    ExpectCups("second-treks.png", 1);
    ExpectAlbum("second-album.png", 2, second, 2);
    ExpectLogbook("second-logbook.png", 2, second, 2);
    ExpectGolden("second-logbook.png", 0x209f695cu);
    ExpectLogbook("second-cup1.png", 1, first, 10);
    ExpectGolden("second-cup1.png", 0x3118e7aau);

    ASSERT_TRUE(SetUserTrek("Tess", 2, 10, secondPlaces));
    Run(Sample("treks-second-end.replay"));
    ExpectTrek(ReadProgress("Tess"), 3, 0, 1);
    ExpectLogbook("second-end-logbook.png", 2, second, 10);
    ExpectCups("second-end-treks.png", 2);
    ExpectLogbook("second-end-cup2.png", 2, second, 10);
    ExpectAlbum("second-end-album.png", 2, second, 10);
}

// A new user's log book shows the first trek's map bare, no part being
// done, and the album opens with every mount empty.
TEST_F(TreksPage, ANewUsersLogBookAndAlbumAreEmpty) {
    Run(Sample("treks-new.replay"));
    ExpectTrek(ReadProgress("Nell"), 1, 0, 0);
    const SampleControl window{0, 0, 640, 460};
    ExpectLogbookPicture("new-logbook.png", "logbook1.dib", window);
    ExpectAlbum("new-album.png", 1, {}, 0);
}

// Every trek done: the shelf holds the five cups, numbered 1 to 5, and the
// skills are greyed; clicked, a skill starts no sixth trek (which has no
// places).
TEST_F(TreksPage, NoTrekStartsOnceAllFiveAreDone) {
    Run(Sample("treks.replay"));
    ASSERT_TRUE(SetUserTrek("Tess", 1, 10, QMCTreksTable::Route{}));
    Run(Sample("treks-end.replay"));
    ASSERT_TRUE(SetUserTrek("Tess", 6, 0, QMCTreksTable::Route{}));
    Run(Sample("treks-done.replay"));
    ExpectTrek(ReadProgress("Tess"), 6, 0, 1);
    EXPECT_EQ(ClueArea("done-skill.png"), BareClue());
    ExpectCups("done-treks.png", 5);
    ExpectSkillButtons("done-treks.png", "off");
    ExpectSkillCall("done-treks.png", false);
    ExpectGolden("done-treks.png", 0x16659be5u);
    const SampleControl window{0, 0, 640, 460};
    EXPECT_EQ(ShotArea("done-skill.png", window), ShotArea("done-treks.png", window));
}

// Choosing a skill changes the user's row of the users table: the skill
// and the first part of the first trek, the run ending with the first clue
// note open; the treks table keeps the five treks drawn at log-in.
TEST_F(TreksPage, AChosenSkillIsKeptInTheUsersRowAtOnce) {
    std::ifstream in(Sample("skills.replay"));
    std::string text;
    for (std::string line; std::getline(in, line);) {
        text += line + "\n";
        if (line == "shot skills-first-clue.png") break;
    }
    Run(Replay("skill-only.replay", text + "quit\n"));
    const Progress p = ReadProgress("Sam");
    ExpectTrek(p, 1, 1, 2);
    EXPECT_EQ(p.places.size(), 5u);
    ASSERT_EQ(p.places.count(1), 1u);
    EXPECT_TRUE(ShowsPopup("skills-first-clue.png", "trknote" + std::to_string(p.places.at(1).at(0)) + ".dib",
                           pwtools::kTrekNote));
}

// A skill chosen on the treks page builds the page anew, so that its clue,
// made once the first part has begun, is live: closed, the first clue note
// opens again from it. The later part's clue opens the next place's own
// page at the user's skill (the pathfinder's: the clue's words, no map),
// which travels there. The users table keeps the skill and the part.
TEST_F(TreksPage, ASkillPageLeadsToItsPlaceAndTheClueIsLiveFromTheStart) {
    Run(Sample("skills.replay"));
    const Progress p = ReadProgress("Sam");
    // PATHFINDER (level 2) started trek 1; parts 1 and 2 were found.
    ExpectTrek(p, 1, 3, 2);
    ASSERT_EQ(p.places.count(1), 1u);
    const int place1 = p.places.at(1).at(0);
    const int place2 = p.places.at(1).at(1);
    ASSERT_TRUE(place1 >= 0 && place1 < pwtools::kTrekPlaceCount) << place1;
    ASSERT_TRUE(place2 >= 0 && place2 < pwtools::kTrekPlaceCount) << place2;

    const std::string note1 = "trknote" + std::to_string(place1) + ".dib";
    EXPECT_TRUE(ShowsPopup("skills-first-clue.png", note1, pwtools::kTrekNote));
    // Closed, the note leaves the treks page with the first part's clue on
    // its board, and a click on the clue opens the note again.
    EXPECT_EQ(ClueArea("skills-live.png"), ClueOf("trkclue1.dib"));
    ExpectMapUnderNote("skills-live.png");
    EXPECT_TRUE(ShowsPopup("skills-clue-again.png", note1, pwtools::kTrekNote));
    ExpectPlaceWithChest("skills-place1.png", place1, "trkchest.dib");

    // The second part: the clue of a later part, the pathfinder's page of
    // the second place, unlike its other skills' pages, and that place.
    EXPECT_EQ(ClueArea("skills-treks.png"), ClueOf("trkclue.dib"));
    EXPECT_TRUE(ShowsPopup("skills-skill.png", SkillPicture(place2, 2), pwtools::kTrekNote));
    const SampleControl& n = pwtools::kTrekNote;
    for (int skill : {0, 1})
        EXPECT_NE(DataArea(SkillPicture(place2, skill), SampleControl{0, 0, Width(n), Height(n)}),
                  DataArea(SkillPicture(place2, 2), SampleControl{0, 0, Width(n), Height(n)}))
            << skill;
    ExpectPlaceWithChest("skills-place2.png", place2, "trkchest.dib");
    for (int part : {1, 2}) {
        const SampleControl photo = pwtools::TrekAlbumPhoto(part);
        const int place = part == 1 ? place1 : place2;
        EXPECT_EQ(ShotArea("skills-album.png", photo),
                  DataArea("trkphoto" + std::to_string(place) + ".dib",
                           SampleControl{0, 0, Width(photo), Height(photo)}))
            << part;
    }
}

// A skill chosen once a trek is under way changes nothing: setting a skill
// moves the trek on a part, so the treks page lets a skill start a trek
// only, and shows the skill buttons greyed while one is under way. The trek
// stays on its first part at the first skill chosen, and no note opens
// over the page. The skill and the note's X were each clicked four times
// quickly: the note opened once and stayed, then closed once and stayed
// closed.
TEST_F(TreksPage, ASkillChosenMidTrekSkipsNoPart) {
    Run(Sample("treks-skip.replay"));
    const Progress p = ReadProgress("Kim");
    ExpectTrek(p, 1, 1, 1);
    ASSERT_EQ(p.places.count(1), 1u);
    EXPECT_TRUE(ShowsPopup("skip-first-clue.png", "trknote" + std::to_string(p.places.at(1).at(0)) + ".dib",
                           pwtools::kTrekNote));
    const SampleControl window{0, 0, 640, 460};
    EXPECT_EQ(ShotArea("skip-again.png", window), ShotArea("skip-treks.png", window));
    ExpectSkillButtons("skip-treks.png", "off");
    ExpectSkillCall("skip-treks.png", false);
    ExpectGolden("skip-treks.png", 0xae8cd630u);
    EXPECT_EQ(ClueArea("skip-again.png"), ClueOf("trkclue1.dib"));
    ExpectMapUnderNote("skip-again.png");
}

// BACK from the treks page once a skill has built it anew goes to the page
// before the treks page, the bedroom: the treks page is in the history once,
// so BACK does not land on the same page again.
TEST_F(TreksPage, BackFromTheTreksPageLeavesIt) {
    Run(Sample("treks-back.replay"));
    const Progress p = ReadProgress("Lee");
    EXPECT_EQ(p.trekPart, 1);
    const SampleControl window{0, 0, 640, 460};
    EXPECT_EQ(ShotArea("back-treks.png", window), DataArea("trkstart.dib", window));
    EXPECT_EQ(ClueArea("back-begun.png"), ClueOf("trkclue1.dib"));
    // The bedroom as it was before the treks page, not the treks page again.
    EXPECT_EQ(ShotArea("back-back.png", window), ShotArea("back-bedroom.png", window));
    EXPECT_NE(ShotArea("back-back.png", window), ShotArea("back-begun.png", window));
}

// BACK ways about the treks (tools/sample/back-treks.replay): a place
// visited from the trek map, with no trek under way, says so; its <TREKS
// goes back to the treks page, whose <BACK then leaves for the bedroom (it
// went to the place, whose <TREKS came back, for ever). The album a right
// answer opens over the place goes ON WITH THE TREK back to the treks page,
// whose <BACK again leaves for the bedroom; opened over the fact file by
// its trek photo, the album's <BACK closes it, and the fact file's BACK
// goes back to the bedroom. The log book's <BACK goes back to the treks
// page, whose <BACK leaves for the bedroom (the log book's TREKS and the
// treks page's <BACK went round between the two for ever).
TEST_F(TreksPage, BackGoesBackTheWayTheUserCame) {
    Run(Sample("back-treks.replay"));
    const SampleControl window{0, 0, 640, 460};
    const SampleControl room{0, 0, 640, 380};
    const SampleControl sky{0, 0, 640, 290};
    const SampleControl& call = pwtools::kTrekClueCall;
    // Snowpeak, no trek under way: the band's own words.
    EXPECT_EQ(ShotArea("bt-place.png", sky), DataArea("trkplace0.dib", sky));
    EXPECT_EQ(ShotArea("bt-place.png", call), DataArea("trkplace0.dib", call));
    EXPECT_NE(ShotArea("bt-place.png", call), DataArea("trkcluecall.dib", SampleControl{0, 0, Width(call), Height(call)}));
    EXPECT_EQ(ShotArea("bt-treks.png", window), DataArea("trkstart.dib", window));
    for (const char* bedroom : {"bt-bedroom.png", "bt-bedroom-again.png", "bt-home.png", "bt-logbook-home.png"})
        EXPECT_EQ(ShotArea(bedroom, room), DataArea("bedroom.dib", room)) << bedroom;
    // The log book (its bands above and below the map), then the treks page
    // (its band above the map and the clue).
    const SampleControl top{0, 0, 640, 50};
    const SampleControl foot{0, 400, 640, 460};
    EXPECT_EQ(ShotArea("bt-logbook.png", top), DataArea("logbook1.dib", top));
    ExpectLogbookPicture("bt-logbook.png", "logbook1.dib", foot);
    EXPECT_EQ(ShotArea("bt-logbook-back.png", top), DataArea("trkstart.dib", top));
    // The album over the place, where the trek is under way: the call to
    // find what the clue tells beside <TREKS.
    const SampleControl& album = pwtools::kTrekAlbum;
    const SampleControl buttons{album.left + 10, pwtools::kTrekAlbumBackButton.top, album.right - 10,
                                pwtools::kTrekAlbumBackButton.bottom};
    const SampleControl inAlbum{buttons.left - album.left, buttons.top - album.top, buttons.right - album.left,
                                buttons.bottom - album.top};
    EXPECT_EQ(ShotArea("bt-album.png", buttons), DataArea("trkalbum.dib", inAlbum));
    EXPECT_EQ(ShotArea("bt-album.png", call), DataArea("trkcluecall.dib", SampleControl{0, 0, Width(call), Height(call)}));
    // ON WITH THE TREK: the treks page, its clue now for the next part.
    EXPECT_EQ(ClueArea("bt-on.png"), ClueOf("trkclue.dib"));
    // The album over the fact file, and the fact file again once it is
    // closed.
    EXPECT_EQ(ShotArea("bt-facts-album.png", buttons), DataArea("trkalbum.dib", inAlbum));
    EXPECT_NE(ShotArea("bt-facts.png", album), ShotArea("bt-facts-album.png", album));
    EXPECT_EQ(ShotArea("bt-facts.png", pwtools::kFactsCard),
              Rgb(Data("factcard0.dib"), 0, 0, Width(pwtools::kFactsCard), Height(pwtools::kFactsCard)));
}

}  // namespace
