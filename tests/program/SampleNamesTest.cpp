// The user's name as typed on the passport, on every page that shows it:
// a name with capitals and small letters, a hyphen, an apostrophe and
// spaces, as long as the passport's box takes (20 letters), made through
// the passport beside a second user. The certificate (the bar's DIPLOMA),
// as shown, as COPY PAGE copies it and as PRINT PAGE prints it; the
// options' USER and USERS; the log book of the trek begun; the postcard
// signed with the name as it is sent, and as the other user reads it from
// the notice board; the lists of users of the passport (CHOOSE A USER) and
// of the postcard (SEND TO), and the card addressed to the name. Each name
// is read off the picture: drawn in the style's face and size and found
// there whole, pixel for pixel (tests/program/DrawnText.h).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/program/DrawnText.h"
#include "tests/program/SampleUserTest.h"
#include "tools/lib/SampleAtlasLogbook.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasOptions.h"
#include "tools/lib/SampleAtlasPostcards.h"

namespace fs = std::filesystem;

namespace {

// Capitals and small letters, a hyphen, an apostrophe and two spaces: the
// 20 letters the passport's NAME box takes; and 20 of the wider letters.
constexpr const char* kTypedNames[] = {"Anne-Marie O'Neil Jr", "Wilhelmina Woodworth"};

// The first run (pw32 /start=2 opens the passport): Aaron is made and logged
// in, then the name with NEW USER. DIPLOMA opens the certificate; its
// OPTIONS opens the options over it, whose PRINT PAGE prints it and COPY
// PAGE copies it; the options and the certificate close. TREKS and
// NAVIGATOR begin the first trek; a click beside its clue note closes it
// and LOG BOOK opens the trek's log book. BEDROOM; the notice board's
// seaside card is written to Aaron (CHOOSE WHO), signed with the name, and
// sent.
std::string FirstRun(const std::string& name) {
    std::string replay =
        "wait 1500\n"
        "type Aaron\n"
        "click 210 204\n"
        "type 11\n"
        "click 300 254\n"
        "type 2 Sea Lane\n"
        "click 300 326\n"
        "type Bay\n"
        "click 520 425\n"
        "wait 4000\n"
        "click 45 440\n"
        "wait 3500\n"
        "click 320 425\n"
        "wait 500\n"
        "type NAME\n"
        "key RETURN\n"
        "type 10\n"
        "key RETURN\n"
        "type 1 Hill Rd\n"
        "key RETURN\n"
        "key RETURN\n"
        "type Dale\n"
        "click 520 425\n"
        "wait 4000\n"
        "click 500 460\n"
        "wait 1500\n"
        "shot diploma.png\n"
        "click 190 356\n"
        "wait 1500\n"
        "shot diploma-options.png\n"
        "click 515 206\n"
        "wait 800\n"
        "click 515 246\n"
        "wait 800\n"
        "clip diploma-copied.bmp\n"
        "click 580 60\n"
        "wait 1000\n"
        "click 500 460\n"
        "wait 1500\n"
        "click 449 364\n"
        "wait 2500\n"
        "click 528 282\n"
        "wait 2000\n"
        "click 110 446\n"
        "wait 1500\n"
        "click 110 446\n"
        "wait 2500\n"
        "shot logbook.png\n"
        "click 533 46\n"
        "wait 2500\n"
        "click 289 364\n"
        "wait 2000\n"
        "click 540 235\n"
        "wait 2000\n"
        "click 395 370\n"
        "wait 800\n"
        "dblclick 300 160\n"
        "wait 500\n"
        "type Hello from the hills\n"
        "click 170 364\n"
        "type NAME\n"
        "wait 300\n"
        "shot card-written.png\n"
        "click 140 452\n"
        "wait 2000\n"
        "quit\n";
    for (std::size_t at = replay.find("NAME"); at != std::string::npos; at = replay.find("NAME", at))
        replay.replace(at, 4, name);
    return replay;
}

// The next run: the passport's USERS lists both, Aaron first; he logs in,
// and the bar's OPTIONS lists the name among the other users; he reads the
// card from the name on his notice board, and writes one to the name
// (CHOOSE WHO lists the name, which becomes the card's addressee).
constexpr const char* kSecondRun =
    "wait 3500\n"
    "click 120 425\n"
    "wait 800\n"
    "shot chooser.png\n"
    "dblclick 300 160\n"
    "wait 800\n"
    "click 520 425\n"
    "wait 4000\n"
    "click 409 440\n"
    "wait 1500\n"
    "shot options-other.png\n"
    "click 580 60\n"
    "wait 1000\n"
    "click 289 364\n"
    "wait 2000\n"
    "click 230 400\n"
    "wait 2000\n"
    "shot card-read.png\n"
    "click 500 452\n"
    "wait 1500\n"
    "click 540 235\n"
    "wait 2000\n"
    "click 395 370\n"
    "wait 800\n"
    "shot sendto.png\n"
    "dblclick 300 160\n"
    "wait 500\n"
    "shot card-to.png\n"
    "quit\n";

// The text styles: the edit boxes' (certificate, USER, log book, the
// card's boxes), the user lists' and the options' USERS.
struct Style {
    const char* face;
    int twips;
    std::array<std::uint8_t, 3> colour;
};
constexpr Style kEdit{pwtools::kSampleEditFace, pwtools::kSampleEditTextSize, {0, 0, 0}};
constexpr Style kList{pwtools::kSampleEditFace, 360, {0, 0, 128}};  // rows of kUserListLineHeight
constexpr Style kUsers{pwtools::kSampleEditFace, pwtools::kSampleNamesTextSize, {0, 0, 128}};

class SampleNames : public pwtest::SampleUserTest {};

TEST_F(SampleNames, EveryPageShowsTheUsersNameAsTyped) {
    for (const std::string name : kTypedNames) {
        SCOPED_TRACE(name);
        StartAfresh();
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.is_regular_file()) fs::remove(e.path());
        ASSERT_EQ(RunSample(Replay("first.replay", FirstRun(name)), "", "/start=2"), 0) << Out();
        ASSERT_EQ(RunSample(Replay("second.replay", kSecondRun), "", "/start=2"), 0) << Out();
        // The printed certificate: its page's picture, as the PDF holds it.
        std::vector<fs::path> pdfs;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
        ASSERT_EQ(pdfs.size(), 1u) << Out();
        ASSERT_EQ(
            std::system(("pdfimages -png '" + pdfs[0].string() + "' '" + (dir_ / "printed").string() + "'").c_str()),
            0);

        const int caption = pwtest::kShotCaption;
        // The certificate pop-up (400 x 320, its copy's and its printed
        // picture's size) stands at 120, 118 of the window; the user lists at
        // their pop-ups' list rectangles; the options pop-up at 40, 20.
        const pwtools::SampleControl certificate{120, 118, 520, 438};
        const pwtools::SampleControl certificatePicture{0, 0, 400, 320};
        const pwtools::SampleControl list{pwtools::kUserListPopup.left + pwtools::kUserList.left,
                                          pwtools::kUserListPopup.top + pwtools::kUserList.top,
                                          pwtools::kUserListPopup.left + pwtools::kUserList.right,
                                          pwtools::kUserListPopup.top + pwtools::kUserList.bottom};
        const pwtools::SampleControl sendTo{pwtools::kPostcardUsersPopup.left + pwtools::kPostcardUserList.left,
                                            pwtools::kPostcardUsersPopup.top + pwtools::kPostcardUserList.top,
                                            pwtools::kPostcardUsersPopup.left + pwtools::kPostcardUserList.right,
                                            pwtools::kPostcardUsersPopup.top + pwtools::kPostcardUserList.bottom};
        // Where each picture shows the name: a control of the title's (window
        // client coordinates, or those of a pop-up standing at dx, dy), and the
        // style it is drawn in.
        const struct {
            const char* what;
            const char* picture;
            pwtools::SampleControl at;
            int dx, dy;
            Style style;
        } shown[] = {
            {"the certificate", "diploma.png", certificate, 0, caption, kEdit},
            {"the certificate copied", "diploma-copied.bmp", certificatePicture, 0, 0, kEdit},
            {"the certificate printed", "printed-000.png", certificatePicture, 0, 0, kEdit},
            {"the options' USER", "diploma-options.png", pwtools::kSampleOptionsUserName, 40, 20 + caption, kEdit},
            {"the options' USERS", "options-other.png", pwtools::kSampleUserList, 40, 20 + caption, kUsers},
            {"the log book", "logbook.png", pwtools::kLogbookNameBox, 0, caption, kEdit},
            {"the card as sent", "card-written.png", pwtools::kPostcardSenderBox, 0, caption, kEdit},
            {"the card as received", "card-read.png", pwtools::kPostcardSenderBox, 0, caption, kEdit},
            {"CHOOSE A USER", "chooser.png", list, 0, caption, kList},
            {"SEND TO", "sendto.png", sendTo, 0, caption, kList},
            {"the card to the name", "card-to.png", pwtools::kPostcardAddresseeBox, 0, caption, kEdit},
        };
        for (const auto& s : shown) {
            const pwtest::TextArea area{s.at.left + s.dx, s.at.top + s.dy, s.at.right + s.dx, s.at.bottom + s.dy,
                                        s.style.colour};
            EXPECT_TRUE(pwtest::ShowsText(dir_ / s.picture, area, name, s.style.face, s.style.twips)) << s.what;
        }
    }
}

}  // namespace
