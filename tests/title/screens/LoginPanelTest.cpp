// The passport panel on the stage: what a log-in accepts and refuses, the
// rows it writes (read back by our reader and by Python's dbfread), the
// photo it keeps, the animations and sounds it queues, and page data whose
// object ids name nothing on the page. The non-editable text box and the
// user name box draw their one line of text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../data/UserTablesFixture.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMediaService.h"
#include "app/QMCTitleStateService.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "platform/config_dir.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "stage/QMCCaret.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCSprite.h"
#include "tests/stage/StageSupport.h"
#include "tests/support/FakeUserRecordHost.h"
#include "tests/support/RefuseWrites.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserSession.h"
#include "title/screens/QMCLoginPanel.h"
#include "title/screens/QMCNonEditBox.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "tools/lib/WaveWriter.h"
#include "media/QMCMediaServices.h"
#include "stage/QMCPageActions.h"

using namespace pwtest;

namespace {

constexpr std::int32_t kPhotoFrames = 24;
// The object ids of the panel's record, in its order.
constexpr std::int32_t kIds[QMCLoginPanel::kObjectCount] = {1, 2, 3, 4, 5, 6, 7, 8};

struct Form {
    const char* name;
    const char* age;
    const char* a1;
    const char* a2;
    const char* a3;
};

class LoginPanelTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        styles_.emplace(std::initializer_list<std::int32_t>{0});
        RegisterPicsActions();
        RegisterWaveClasses();
        RegisterPageActions();
        // The panel's two sounds: a panel not on a page finds them in the
        // working folder.
        cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dataDir);
        for (const char* sound : {"passpt2n", "passpt5n"})
            pwtools::WriteBytes((dataDir / (std::string(sound) + ".wav")).string(),
                                pwtools::PcmWaveFile(1, 11025, 8, pwtools::Samples(64, 0)));
        usersDir_ = dataDir / "users";
        std::filesystem::create_directories(usersDir_ / "config");
        plat::SetUserConfigDirectory((usersDir_ / "config").c_str());
        plat::SetUserDataDirectory((usersDir_ / "data").c_str());
        ASSERT_EQ(session_.Open(host_), 1);
        // The photo's frames.
        for (int n = 1; n <= kPhotoFrames; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "ph%04d", n);
            WritePicture(name, 4, 4, std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(n)));
        }
    }
    void TearDown() override {
        Forget();
        session_.Close();
        plat::SetUserConfigDirectory(nullptr);
        plat::SetUserDataDirectory(nullptr);
        std::filesystem::current_path(cwd_);
        StageTest::TearDown();
        styles_.reset();
    }

    // A passport panel whose record names the eight ids; only the objects
    // whose slot is in `present` are on the page (the chooser and second
    // object as edit boxes too). Made and opened.
    QMCLoginPanel& MakePanel(std::vector<int> present = {0, 1, 2, 3, 4, 5, 6, 7}) {
        Forget();
        login_ = std::make_unique<QMCLoginPanel>();
        login_->SetRect(QMCRect(0, 0, 64, 48));
        login_->BindPage(window.get());
        for (int slot : present) {
            if (slot == QMCLoginPanel::kPhoto) {
                AddPhoto(kIds[slot]);
            } else {
                AddBox(kIds[slot], QMCRect(0, slot * 5, boxWidth_, slot * 5 + 5));
            }
        }
        const std::vector<std::uint8_t> fields = pwtools::CaptureBytes([](QMCOutArchive& out) {
            for (std::int32_t id : kIds) out.WriteInt32(id);
            out.WriteUInt32(201);
            out.WriteInt32(0);
        });
        QMCArchive archive(fields.data(), static_cast<std::uint32_t>(fields.size()));
        EXPECT_EQ(login_->ReadFields(archive), 1);
        login_->Create();
        login_->OnOpen();
        return *login_;
    }

    // The panel goes (its page window forgets it), with what it queued.
    void Forget() {
        queue->Clear();
        if (login_ != nullptr) window->ForgetPanel(login_.get());
        login_.reset();
    }

    // The width of the edit boxes MakePanel makes.
    std::int32_t boxWidth_ = 60;

    void AddBox(std::int32_t id, const QMCRect& rect) {
        Common c;
        c.id = id;
        c.rect = rect;
        Rec r = CommonRecord(c);
        r.I32(0).I32(0).I32(0).I32(0);
        Add(new QMCEditBox(), r.Get(), KwObj::EditBox);
    }

    void AddPhoto(std::int32_t id) {
        pwtools::SpriteRecord photo;
        photo.common.id = id;
        photo.frames = kPhotoFrames;
        photo.file = "ph";
        photo.loadLast = kPhotoFrames - 1;
        photo.boundary = QMCRect(0, 0, 64, 48);
        photo.runState = 1 | 2 | 16 | 64;
        Add(new QMCSprite(),
            pwtools::CaptureBytes([&photo](QMCOutArchive& out) { pwtools::WriteSprite(out, photo); }), KwObj::Sprite);
    }

    void Add(QMCDisplayObject* object, const std::vector<std::uint8_t>& bytes, std::int16_t type) {
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_EQ(object->ReadDefinition(archive, login_.get(), QMCObjectTypeId(type)), 1);
        login_->AddObject(object);
    }

    void Type(const Form& form) {
        const char* texts[] = {form.name, form.age, form.a1, form.a2, form.a3};
        const QMCLoginPanel::ObjectSlot slots[] = {QMCLoginPanel::kNameBox, QMCLoginPanel::kAgeBox,
                                                   QMCLoginPanel::kAddress1Box, QMCLoginPanel::kAddress2Box,
                                                   QMCLoginPanel::kAddress3Box};
        for (int i = 0; i < 5; ++i) {
            if (QMCEditBox* box = login_->GetBox(slots[i])) box->SetText(QMCString(texts[i]), 0, 1);
        }
    }

    // What the panel queued since the last call ("pics:<name>",
    // "wave:<name>", "change:<page>"); the queue is emptied.
    std::vector<std::string> Queued() {
        std::vector<std::string> all;
        for (QMCActionBase* a : QueuedActions(*queue)) {
            if (auto* pics = dynamic_cast<QMCMoviePlayPicsAction*>(a)) {
                all.push_back(std::string("pics:") + pics->GetName().GetData());
            } else if (auto* wave = dynamic_cast<QMCWaveAction*>(a)) {
                all.push_back(std::string("wave:") + wave->GetWaveName().GetData());
            } else if (auto* change = dynamic_cast<QMCChangePageAction*>(a)) {
                all.push_back("change:" + std::to_string(change->GetPageId()));
            }
        }
        queue->Clear();
        return all;
    }

    std::vector<QMCUserRow> Rows() {
        std::vector<QMCUserRow> rows;
        QMCUsersTable& users = session_.GetUsersTable();
        for (const std::string& name : users.GetUserNames()) {
            QMCUserRow row;
            EXPECT_EQ(users.ReadUser(users.FindUserByName(name.c_str()), row), 1);
            rows.push_back(row);
        }
        return rows;
    }

    QMCServiceScope<QMCTitleStateService> titleState_{GetNoTitleState()};
    QMCServiceScope<QMCMediaService> media_{GetMediaPlayers()};
    std::filesystem::path usersDir_;
    std::filesystem::path cwd_;
    std::optional<pwtest::PlainStyleSheet> styles_;  // the boxes' text style (id 0)
    FakeUserRecordHost host_;  // no script variables
    QMCUserSession session_;
    std::unique_ptr<QMCLoginPanel> login_;
};

// With no users the form is blank with a random photo, the name box has
// the focus and the chooser is hidden; each form is then accepted or
// refused as the table says, and nothing is written for a refusal.
TEST_F(LoginPanelTest, ANewUsersFormIsCheckedBeforeAnythingIsWritten) {
    QMCLoginPanel& panel = MakePanel();
    EXPECT_EQ(Queued(), (std::vector<std::string>{"pics:login1a"}));
    EXPECT_EQ(panel.IsNewUser(), 1);
    EXPECT_EQ(window->GetFocusObject(), panel.GetBox(QMCLoginPanel::kNameBox));
    QMCFlag visible = 1;
    QMCFlag disabled = 0;
    panel.GetObject(QMCLoginPanel::kChooser)->GetLogicalProperty(kPropVisible, visible);
    panel.GetObject(QMCLoginPanel::kChooser)->GetLogicalProperty(kPropDisabled, disabled);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(disabled, 1);
    const std::int32_t photo = panel.GetPhotoSprite()->GetFrame();
    EXPECT_GE(photo, 1);
    EXPECT_LE(photo, kPhotoFrames);

    struct Case {
        Form form;
        QMCLoginPanel::Result result;
        const char* sound;
    };
    const Case cases[] = {
        {{"", "9", "1 High St", "", ""}, QMCLoginPanel::kIncomplete, "wave:passpt2n"},
        {{"Ann", "", "1 High St", "", ""}, QMCLoginPanel::kIncomplete, "wave:passpt2n"},
        {{"Ann", "9", "", "", ""}, QMCLoginPanel::kIncomplete, "wave:passpt2n"},
        {{"Ann", "9", "", "", "Shire"}, QMCLoginPanel::kLoggedIn, "change:201"},
        // The same name again while the form is for a new user: taken.
        {{"ann", "10", "2 Low St", "", ""}, QMCLoginPanel::kNameTaken, "wave:passpt5n"},
    };
    for (const Case& c : cases) {
        panel.NewUser(0);
        Type(c.form);
        EXPECT_EQ(panel.LogIn(), c.result) << c.form.name << "/" << c.form.age << "/" << c.form.a1;
        EXPECT_EQ(Queued(), (std::vector<std::string>{c.sound})) << c.form.name;
    }
    const std::vector<QMCUserRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Ann");
    EXPECT_EQ(rows[0].age, "9");
    EXPECT_EQ(rows[0].address3, "Shire");
    EXPECT_EQ(rows[0].address1, "");
    // A new user starts on the first of the treks written for them, none of
    // it under way.
    EXPECT_EQ(rows[0].trekNum, 1);
    EXPECT_EQ(rows[0].trekPart, 0);
    // The user is the current user.
    QMCUserRecord* user = session_.GetCurrentUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetName(), "Ann");
    EXPECT_EQ(user->GetTrekNum(), 1);
}

// NEW USER on a read-only passport (a user is logged in, so every box was
// disabled): the blank form takes typing in every box again, the name box
// has the focus, and the new user's whole form logs in.
TEST_F(LoginPanelTest, NewUserOnAReadOnlyPassportOpensEveryBox) {
    QMCLoginPanel& panel = MakePanel();
    Queued();
    const QMCLoginPanel::ObjectSlot boxes[] = {QMCLoginPanel::kNameBox, QMCLoginPanel::kAgeBox,
                                               QMCLoginPanel::kAddress1Box, QMCLoginPanel::kAddress2Box,
                                               QMCLoginPanel::kAddress3Box};
    for (QMCLoginPanel::ObjectSlot slot : boxes) panel.GetBox(slot)->Disable(0);
    panel.NewUser(0);
    for (QMCLoginPanel::ObjectSlot slot : boxes)
        EXPECT_EQ(panel.GetBox(slot)->TestStateFlags(kStateDisabled), 0) << "box " << static_cast<int>(slot);
    EXPECT_EQ(window->GetFocusObject(), panel.GetBox(QMCLoginPanel::kNameBox));
    Type({"Bob", "12", "5 Mill Ln", "", "Ford"});
    EXPECT_EQ(panel.LogIn(), QMCLoginPanel::kLoggedIn);
    const std::vector<QMCUserRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].age, "12");
}

// An existing user picked from the list keeps their progress while the
// changed passport fields are written; the photo chosen is kept.
TEST_F(LoginPanelTest, AnExistingUserKeepsTheirProgressAndTakesTheNewPassport) {
    QMCUserRow bob;
    bob.name = "Bob";
    bob.photoId = 3;
    bob.age = "8";
    bob.address1 = "Old Road";
    bob.seenRosette = 1;
    bob.newPost = 1;
    bob.journeyDate = "Tuesday";
    bob.movieSeen = 5;
    bob.trekNum = 2;
    bob.trekPart = 4;
    bob.trekSkill = 1;
    const std::int32_t id = session_.GetUsersTable().AddUser(bob);
    ASSERT_GE(id, 0);
    QMCUserRow cy = bob;
    cy.name = "Cy";
    ASSERT_GE(session_.GetUsersTable().AddUser(cy), 0);

    // Two users: the last by name is shown, the chooser leads to the list.
    QMCLoginPanel& panel = MakePanel();
    EXPECT_EQ(Queued(), (std::vector<std::string>{"pics:login3a"}));
    QMCString shown;
    panel.GetBox(QMCLoginPanel::kNameBox)->GetStringProperty(kPropText, shown);
    EXPECT_STREQ(shown.GetData(), "Cy");
    EXPECT_EQ(panel.GetPageCloseIfClicked(), 0);
    EXPECT_EQ(window->GetFocusObject(), panel.GetBox(QMCLoginPanel::kAgeBox));

    panel.SelectUser(QMCString("Bob"));
    EXPECT_EQ(panel.IsNewUser(), 0);
    EXPECT_EQ(panel.GetPhotoSprite()->GetFrame(), 3);
    EXPECT_EQ(panel.GetBox(QMCLoginPanel::kNameBox)->TestStateFlags(kStateDisabled), 1);
    // A new age, a new first line and the next photo.
    panel.GetBox(QMCLoginPanel::kAgeBox)->SetText(QMCString("9"), 0, 1);
    panel.GetBox(QMCLoginPanel::kAddress1Box)->SetText(QMCString("New Road"), 0, 1);
    panel.GetPhotoSprite()->SetFrame(11);
    EXPECT_EQ(panel.LogIn(), QMCLoginPanel::kLoggedIn);
    EXPECT_EQ(Queued(), (std::vector<std::string>{"change:201"}));

    QMCUserRow row;
    ASSERT_EQ(session_.GetUsersTable().ReadUser(id, row), 1);
    EXPECT_EQ(row.age, "9");
    EXPECT_EQ(row.address1, "New Road");
    EXPECT_EQ(row.photoId, 11);
    EXPECT_EQ(row.seenRosette, 1);
    EXPECT_EQ(row.newPost, 1);
    EXPECT_EQ(row.journeyDate, "Tuesday");
    EXPECT_EQ(row.movieSeen, 5);
    EXPECT_EQ(row.trekNum, 2);
    EXPECT_EQ(row.trekPart, 4);
    EXPECT_EQ(row.trekSkill, 1);
    EXPECT_EQ(session_.GetCurrentUser()->GetUserId(), id);

    // The rows as a reader nobody here wrote sees them.
    if (!HavePythonModule("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
    const char* script =
        "import sys, dbfread\n"
        "for r in dbfread.DBF(sys.argv[1]):\n"
        "    print('|'.join(str(r[k]) for k in ('NAME', 'PHOTOID', 'AGE', 'ADDRESS1', 'SEENROSETTE', 'TREKPART')))\n";
    const std::vector<std::string> out = Python(script, {(usersDir_ / "data" / "users.dbf").string()});
    // Saved again, Bob's row is now the last.
    EXPECT_EQ(out, (std::vector<std::string>{"Cy|3|8|Old Road|1|4", "Bob|11|9|New Road|1|4"}));
}

// A users table that refuses a log-in's rewrite (read-only, for a user
// without root) is told at the log-in. A passport changed is not logged in;
// one the table holds already was refused only its row's place as the
// table's last, and logs in. (Only the user saved last could log in at
// all.)
TEST_F(LoginPanelTest, ALogInTheUsersTableRefusesOnlyItsPlaceGoesOn) {
    QMCUserRow bob;
    bob.name = "Bob";
    bob.photoId = 3;
    bob.age = "8";
    bob.address1 = "Old Road";
    bob.trekNum = 2;
    const std::int32_t id = session_.GetUsersTable().AddUser(bob);
    QMCUserRow cy = bob;
    cy.name = "Cy";
    ASSERT_GE(session_.GetUsersTable().AddUser(cy), 0);
    ASSERT_GE(id, 0);
    const struct {
        const char* age;
        QMCLoginPanel::Result result;
    } cases[] = {{"8", QMCLoginPanel::kLoggedIn}, {"9", QMCLoginPanel::kNotWritten}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        QMCLoginPanel& panel = MakePanel();
        panel.SelectUser(QMCString("Bob"));
        panel.GetBox(QMCLoginPanel::kAgeBox)->SetText(QMCString(c.age), 0, 1);
        plat::ClearMessageBoxLog();
        plat::SetMessageBoxAnswers({plat::IDIGNORE});
        {
            RefuseWrites refuse(session_.GetUsersTable().GetPath());
            EXPECT_EQ(panel.LogIn(), c.result);
        }
        ASSERT_EQ(plat::GetMessageBoxLog().size(), 1u);
        EXPECT_NE(plat::GetMessageBoxLog()[0].text.find("users.dbf: access denied."), std::string::npos);
        EXPECT_EQ(session_.GetCurrentUser()->GetUserId(), c.result == QMCLoginPanel::kLoggedIn ? id : -1);
        EXPECT_EQ(session_.GetUsersTable().GetLastName(), "Cy");
        QMCUserRow row;
        ASSERT_EQ(session_.GetUsersTable().ReadUser(id, row), 1);
        EXPECT_EQ(row.age, "8");
        session_.GetCurrentUser()->Forget();
    }
}

// A users.dbf that did not open (damaged; the user went on without it at
// the start): NEW USER then LOG IN says why, once (the table and what is
// wrong with it), and the passport stays as filled in. (It did nothing and
// said nothing.)
TEST_F(LoginPanelTest, ANewUserWithoutAUsableUsersTableIsToldWhy) {
    QMCUserRow ann;
    ann.name = "Ann";
    ASSERT_EQ(session_.AddUser(ann), 0);
    session_.Close();
    const std::string path = (usersDir_ / "data" / "users.dbf").string();
    std::string bytes;
    ASSERT_EQ(plat::ReadWholeFile(path, &bytes, 1 << 20), 1);
    const std::size_t header = std::uint8_t(bytes[8]) | (std::uint8_t(bytes[9]) << 8);
    bytes.replace(header + 1, 3, "abc");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    plat::SetMessageBoxAnswers({plat::IDIGNORE});
    ASSERT_EQ(session_.Open(host_), 0);
    plat::ClearMessageBoxLog();
    plat::SetMessageBoxAnswers({plat::IDIGNORE, plat::IDIGNORE});
    QMCLoginPanel& panel = MakePanel();
    panel.NewUser(0);
    Type({"Bob", "9", "1 High St", "", ""});
    EXPECT_EQ(panel.LogIn(), QMCLoginPanel::kNotWritten);
    ASSERT_EQ(plat::GetMessageBoxLog().size(), 1u);
    EXPECT_NE(plat::GetMessageBoxLog()[0].text.find(path + ": the USERID of row 1 is not a number"), std::string::npos)
        << plat::GetMessageBoxLog()[0].text;
    QMCString shown;
    panel.GetBox(QMCLoginPanel::kNameBox)->GetStringProperty(kPropText, shown);
    EXPECT_STREQ(shown.GetData(), "Bob");
    std::string now;
    ASSERT_EQ(plat::ReadWholeFile(path, &now, 1 << 20), 1);
    EXPECT_TRUE(now == bytes) << "the damaged table is left as it is";
}

// Once somebody is logged in the passport shows that user, read-only, even
// when another user's row was saved after theirs (the last row is the user
// saved last); LOG IN on it keeps that user logged in.
TEST_F(LoginPanelTest, TheReadOnlyPassportShowsTheUserLoggedIn) {
    QMCUserRow bob;
    bob.name = "Bob";
    bob.age = "11";
    bob.address1 = "2 Sea Lane";
    const std::int32_t bobId = session_.GetUsersTable().AddUser(bob);
    QMCUserRow jon = bob;
    jon.name = "Jon";
    jon.age = "10";
    const std::int32_t jonId = session_.GetUsersTable().AddUser(jon);
    ASSERT_GE(bobId, 0);
    ASSERT_GE(jonId, 0);
    // Jon logged in after Bob, whose record was saved on the way.
    ASSERT_EQ(session_.GetUsersTable().WriteUser(bobId, bob), 1);
    ASSERT_EQ(session_.GetUsersTable().GetLastName(), "Bob");
    ASSERT_EQ(session_.GetCurrentUser()->Load(jonId), 1);
    auto* frame = new QMCMainFrame();
    QMCMainFrame::Set(frame);
    auto state = std::make_unique<QMCTitleState>();
    state->SetLoggedIn(1);
    frame->SetAppState(state.release());

    QMCLoginPanel& panel = MakePanel();
    QMCString shown;
    panel.GetBox(QMCLoginPanel::kNameBox)->GetStringProperty(kPropText, shown);
    EXPECT_STREQ(shown.GetData(), "Jon");
    panel.GetBox(QMCLoginPanel::kAgeBox)->GetStringProperty(kPropText, shown);
    EXPECT_STREQ(shown.GetData(), "10");
    EXPECT_EQ(panel.GetBox(QMCLoginPanel::kAgeBox)->TestStateFlags(kStateDisabled), 1);
    EXPECT_EQ(panel.LogIn(), QMCLoginPanel::kLoggedIn);
    EXPECT_EQ(session_.GetCurrentUser()->GetUserId(), jonId);
    Forget();
    QMCMainFrame::Set(nullptr);
    delete frame;
}

// A box takes no more than the users table field that keeps its text (20
// characters), however wide it is: the name on the passport and the
// certificate is the name typed.
TEST_F(LoginPanelTest, BoxesTakeNoMoreThanTheirFieldsKeep) {
    boxWidth_ = 600;
    QMCLoginPanel& login = MakePanel();
    for (QMCLoginPanel::ObjectSlot slot :
         {QMCLoginPanel::kNameBox, QMCLoginPanel::kAgeBox, QMCLoginPanel::kAddress3Box}) {
        SCOPED_TRACE(slot);
        QMCEditBox* box = login.GetBox(slot);
        ASSERT_NE(box, nullptr);
        box->Enable(0);
        box->OnSetFocus();
        login.SetFocusObject(box);
        for (int i = 0; i < 30; ++i) {
            QMCKeyMessage key = CharMessage(static_cast<char>('a' + i % 26));
            login.OnKey(key);
        }
        EXPECT_STREQ(box->GetText().GetData(), "abcdefghijklmnopqrst");
    }
}

// Page data whose ids name objects the page does not hold, or objects of
// another kind: the panel is made, opens and logs in with what there is,
// and refuses a log-in without a name box.
TEST_F(LoginPanelTest, MissingObjectsAreLeftOutNeverUsed) {
    struct Case {
        std::vector<int> present;
        QMCLoginPanel::Result result;
    };
    const Case cases[] = {
        {{}, QMCLoginPanel::kIncomplete},                            // nothing at all
        {{2, 3, 4}, QMCLoginPanel::kLoggedIn},                       // no chooser, no photo, two address lines gone
        {{0, 1, 3, 4, 5, 6, 7}, QMCLoginPanel::kIncomplete},          // no name box
        {{0, 1, 2, 3, 4, 5, 6}, QMCLoginPanel::kLoggedIn},            // no photo
    };
    int n = 0;
    for (const Case& c : cases) {
        QMCLoginPanel& panel = MakePanel(c.present);
        panel.NewUser(1);
        const std::string name = "User" + std::to_string(++n);
        Type({name.c_str(), "7", "Lane", "", ""});
        EXPECT_EQ(panel.LogIn(), c.result) << n;
        if (c.result == QMCLoginPanel::kLoggedIn) {
            QMCUserRow row;
            QMCUsersTable& users = session_.GetUsersTable();
            ASSERT_EQ(users.ReadUser(users.FindUserByName(name.c_str()), row), 1);
            EXPECT_EQ(row.address1, "Lane");
        }
        panel.SelectUser(QMCString("nobody"));
        panel.ShowForm(QMCLoginForm{}, 1);
        Queued();
    }
    // A sprite where a box belongs, and a box where the photo belongs.
    Forget();
    login_ = std::make_unique<QMCLoginPanel>();
    login_->BindPage(window.get());
    AddPhoto(kIds[QMCLoginPanel::kNameBox]);
    AddBox(kIds[QMCLoginPanel::kPhoto], QMCRect(0, 0, 10, 10));
    const std::vector<std::uint8_t> fields = pwtools::CaptureBytes([](QMCOutArchive& out) {
        for (std::int32_t id : kIds) out.WriteInt32(id);
        out.WriteUInt32(201);
    });
    // Cut short before the photo variable: refused.
    QMCArchive shortArchive(fields.data(), static_cast<std::uint32_t>(fields.size()));
    EXPECT_EQ(login_->ReadFields(shortArchive), 0);
    login_->Create();
    EXPECT_EQ(login_->GetBox(QMCLoginPanel::kNameBox), nullptr);
    EXPECT_EQ(login_->GetPhotoSprite(), nullptr);
    EXPECT_EQ(login_->LogIn(), QMCLoginPanel::kIncomplete);
}

// The non-editable box: invisible draws nothing; left, centred, right and
// unknown alignments place the one line of text; the user name box shows
// nothing without a title state and is disabled.
TEST_F(LoginPanelTest, NonEditBoxAlignsItsLineAndTheUserNameBoxIsReadOnly) {
    constexpr std::uint8_t kGround = 200;
    auto* box = new QMCNonEditBox();
    Common c;
    c.id = 5;
    c.rect = QMCRect(10, 10, 50, 30);
    Rec r = CommonRecord(c);
    r.I32(0).I32(0).I32(0).I32(0).I32(1);
    ASSERT_NE(ReadInto(box, r, QMCObjectTypeId(KwObj::NonEditBox)), nullptr);
    EXPECT_EQ(box->GetAlignment(), QMCNonEditBox::kCentre);
    ASSERT_EQ(box->Create(), 1);
    box->LayoutText();
    struct Case {
        std::int32_t alignment;
        std::int32_t width;
        std::int32_t x;
    };
    for (const Case& k : {Case{0, 10, 10}, Case{1, 10, 25}, Case{2, 10, 40}, Case{5, 10, 10}, Case{1, 60, 0}}) {
        box->SetAlignment(k.alignment);
        EXPECT_EQ(box->TextStartX(k.width), k.x) << k.alignment << " " << k.width;
    }
    box->SetText(QMCString("HI"), 0, 1);
    ClearScreen(kGround);
    box->SetAlignment(QMCNonEditBox::kCentre);
    EXPECT_EQ(box->Draw(screen.get(), nullptr), 1);
    const Bytes drawn = Screen();
    // Something was drawn inside the box and nothing outside it.
    bool inside = false;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool in = x >= 10 && x < 50 && y >= 10 && y < 30;
            const std::uint8_t pixel = drawn[(static_cast<std::size_t>(y) * 64) + static_cast<std::size_t>(x)];
            if (in && pixel != kGround) inside = true;
            if (!in) {
                EXPECT_EQ(pixel, kGround) << x << "," << y;
            }
        }
    EXPECT_TRUE(inside);
    box->SetLogicalProperty(kPropVisible, 0);
    ClearScreen(kGround);
    EXPECT_EQ(box->Draw(screen.get(), nullptr), 0);
    EXPECT_EQ(Screen(), Bytes(drawn.size(), kGround));
    // Cut short before the alignment: refused.
    Rec cut = CommonRecord(c);
    cut.I32(0).I32(0).I32(0).I32(0);
    EXPECT_EQ(ReadInto(new QMCNonEditBox(), cut, QMCObjectTypeId(KwObj::NonEditBox)), nullptr);

    auto* name = new QMCUserName();
    Rec n = CommonRecord(c);
    n.I32(0).I32(0).I32(0).I32(0).I32(0);
    ASSERT_NE(ReadInto(name, n, QMCObjectTypeId(KwObj::UserName)), nullptr);
    name->Create();
    EXPECT_EQ(name->TestStateFlags(kStateDisabled), 1);
    EXPECT_STREQ(name->GetText().GetData(), "");
}

// A box that is not disabled takes the focus and keys as an edit box does,
// but never the caret: the frame's caret stays with the box that had it.
TEST_F(LoginPanelTest, NonEditBoxTakesTheFocusAndKeysButNotTheCaret) {
    Common c;
    c.id = 6;
    c.rect = QMCRect(0, 0, 60, 20);
    Rec r = CommonRecord(c);
    r.I32(0).I32(0).I32(0).I32(0).I32(QMCNonEditBox::kCentre);
    auto* box = static_cast<QMCNonEditBox*>(ReadInto(new QMCNonEditBox(), r, QMCObjectTypeId(KwObj::NonEditBox)));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->Create(), 1);
    box->LayoutText();
    ASSERT_GT(box->GetCaretHeight(), 0);
    c.id = 7;
    c.rect = QMCRect(0, 24, 60, 44);
    Rec e = CommonRecord(c);
    e.I32(0).I32(0).I32(0).I32(0);
    auto* edit = static_cast<QMCEditBox*>(ReadInto(new QMCEditBox(), e, QMCObjectTypeId(KwObj::EditBox)));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->Create(), 1);
    edit->LayoutText();
    edit->OnSetFocus();
    QMCCaret& caret = GetStageCaret();
    ASSERT_EQ(caret.GetOwner(), edit);

    box->OnSetFocus();
    EXPECT_EQ(box->HasFocus(), 1);
    EXPECT_EQ(edit->HasFocus(), 0);
    EXPECT_NE(caret.GetOwner(), box);
    EXPECT_EQ(caret.IsShown(), 0);
    for (const char* p = "HI"; *p != 0; ++p) box->OnKey(CharMessage(*p));
    EXPECT_STREQ(box->GetText().GetData(), "HI");
    EXPECT_NE(caret.GetOwner(), box);
    EXPECT_EQ(caret.IsShown(), 0);
    // Drawn again (laid out anew), it still takes no caret.
    box->InvalidateLayout();
    box->Draw(screen.get(), nullptr);
    EXPECT_NE(caret.GetOwner(), box);
    EXPECT_EQ(caret.IsShown(), 0);
}

}  // namespace
