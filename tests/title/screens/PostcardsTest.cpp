// The postcard activity on the headless engine, over page data made here:
// the Postcard action opening a card for writing, the back of the card
// choosing an addressee from the user list and sending with navigation
// command 4, the ten-card limit, reading a card back in disabled boxes, and
// the rows of pcards.dbf as python's dbfread sees them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCCaretService.h"
#include "app/QMCCursorTable.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCEventScriptService.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMediaService.h"
#include "app/QMCMenuCommandService.h"
#include "app/QMCPageData.h"
#include "app/QMCPageWindowService.h"
#include "app/QMCScriptEngineService.h"
#include "app/QMCStartupInfo.h"
#include "app/QMCTitleStateService.h"
#include "app/QMCWatch.h"
#include "app/QMCWindowClass.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCTextServices.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCScriptPanel.h"
#include "stage/QMCSprite.h"
#include "tests/dbase/DbfTestSupport.h"
#include "tests/stage/StageSupport.h"
#include "tests/title/screens/TitleActionsFixture.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCTitleStateServices.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCNavControlAction.h"
#include "title/screens/QMCPostcards.h"
#include "title/screens/QMCTitlePage.h"
#include "title/screens/QMCTitlePanels.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtest {
namespace {

// Page 1 is a plain page; page 2 holds the front of a card (its other side
// is page 3) and page 3 the back (its other side is page 1), which is also
// the page the front turns to (title value 3); page 4 holds the noticeboard.
// Every card of the catalogue is shown on page 3.
constexpr std::uint32_t kPlain = 1;
constexpr std::uint32_t kFront = 2;
constexpr std::uint32_t kRear = 3;
constexpr std::uint32_t kBoard = 4;
constexpr std::int32_t kGuarded = 7;
constexpr std::int32_t kBoardId = 40;
// The board's place on its page and the cards' pictures (the top-left
// corner of each is the transparent colour).
const QMCRect kBoardRect(100, 50, 500, 350);
constexpr int kCardWidth = 60;
constexpr int kCardHeight = 40;
constexpr int kCardHole = 16;
// The three pin slots: 0 and 1 overlap, 2 stands apart.
const QMCPoint kPins[3] = {QMCPoint(10, 10), QMCPoint(40, 20), QMCPoint(200, 100)};
constexpr std::int32_t kObjectA = 5;
constexpr std::int32_t kObjectB = 6;
constexpr std::int32_t kFirstBox = 10;  // ten boxes in the record's order
constexpr std::int32_t kStamp = 30;
constexpr std::int32_t kPlainSpot = 31;  // a hotspot of the page below the card

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::vector<std::uint32_t> g_Opened;
void RecordOpen(QMCWatch*, std::intptr_t sender) {
    g_Opened.push_back(reinterpret_cast<const QMCOpenPageAction*>(sender)->GetPageId());
}

// Three pin slots; a card in slot s shows line s of its entry.
FakeUserRecordHost SlotHost() {
    FakeUserRecordHost host;
    host.slotCount = 3;
    host.slotLine = [](std::int32_t slot) { return slot; };
    return host;
}

class PostcardsTest : public TitleActionsTest {
protected:
    void SetUp() override {
        TitleActionsTest::SetUp();
        RegisterNavControlAction();
        RegisterTitlePanels();
        RegisterTitlePageClass();
        RegisterPostcardScreens();
        ASSERT_NO_FATAL_FAILURE(WritePageData());
        titleState_.emplace(GetTitleStateService());

        ASSERT_NO_FATAL_FAILURE(InstallTitleState(
            [this](pwtools::TitleStateBlock& block) {
                block.titleValues[2] = static_cast<std::int32_t>(kRear);
                block.postcardLines = 3;
                block.postcards.resize(3);
                for (std::size_t i = 0; i < block.postcards.size(); ++i) {
                    block.postcards[i].lines = cardLines_[i];
                    block.postcards[i].pageId = kRear;
                    block.postcards[i].slotLine = static_cast<std::int32_t>(i);
                    block.postcards[i].pinX = kPins[i].x;
                    block.postcards[i].pinY = kPins[i].y;
                }
            },
            host_, state_));
        openWatch_ = AddActionStartCallback(RecordOpen, g_Act_OPENPAGE.GetValue(), 0, 0);
        ASSERT_EQ(QMCFramePages::OpenPage(kPlain, 0, 0), 1);
        Pump();
        frame_->SetBusyCount(0);
        g_Opened.clear();
    }

    void TearDown() override {
        RemoveWatch(openWatch_);
        QMCFramePages::Reset();
        titleState_.reset();
        TitleActionsTest::TearDown();
    }

    void WritePageData() {
        pwtools::PageDataWriter w;
        w.templates.push_back(PlainTemplate(1));
        w.startPageIds = {kPlain};
        const auto page = [&w](std::uint32_t id, std::int16_t type, pwtools::PanelInstanceRecord panel) {
            pwtools::PageRecord record;
            record.templateId = 1;
            record.name = w.AddString("p" + std::to_string(id));
            record.panels = {pwtools::PagePanelRecord{type, std::move(panel)}};
            ASSERT_TRUE(w.SetBlock(static_cast<std::int32_t>(id),
                                   [record](QMCOutArchive& out) { pwtools::WritePage(out, record); }));
        };
        pwtools::PanelInstanceRecord plain;
        plain.id = 1;
        pwtools::HotspotRecord plainSpot;
        plainSpot.common.id = kPlainSpot;
        plainSpot.common.rect = QMCRect(600, 400, 630, 430);
        plain.objects.push_back(pwtools::HotspotObject(plainSpot));
        page(kPlain, KwPanel::Display, plain);

        pwtools::PanelInstanceRecord rear;
        rear.id = 1;
        for (std::int32_t i = 0; i < 10; ++i) {
            pwtools::EditBoxRecord r;
            r.common.id = kFirstBox + i;
            r.common.rect = QMCRect(100, 20 + 30 * i, 340, 46 + 30 * i);
            rear.objects.push_back(pwtools::EditBoxObject(r));
        }
        pwtools::HotspotRecord spot;
        spot.common.id = kObjectB;
        spot.common.rect = QMCRect(400, 0, 450, 50);
        rear.objects.push_back(pwtools::HotspotObject(spot));
        rear.displayBased = true;
        rear.extra = [](QMCOutArchive& out) {
            out.WriteInt32(kObjectA).WriteInt32(kObjectB);
            for (std::int32_t i = 0; i < 10; ++i) out.WriteInt32(kFirstBox + i);
            out.WriteInt32(kStamp).WriteUInt32(kPlain);
        };
        page(kRear, KwPanel::RearPostcardPanel, rear);

        // The front: a guarded hotspot, the sound "flip", no transition.
        WriteSound("flip", 800);
        pwtools::PanelInstanceRecord front;
        front.id = 1;
        pwtools::HotspotRecord guard;
        guard.common.id = kGuarded;
        guard.common.rect = QMCRect(0, 0, 50, 50);
        front.objects.push_back(pwtools::HotspotObject(guard));
        front.displayBased = true;
        front.extra = [](QMCOutArchive& out) {
            out.WriteString("flip").WriteString("").WriteUInt32(kRear).WriteInt32(kGuarded).WriteInt32(-1);
        };
        page(kFront, KwPanel::FrontPostcardPanel, front);

        pwtools::PanelInstanceRecord board;
        board.id = 1;
        pwtools::DisplayObjectRecord pins;
        pins.id = kBoardId;
        pins.rect = kBoardRect;
        board.objects.push_back(pwtools::PanelObjectRecord{
            KwObj::Noticeboard, [pins](QMCOutArchive& out) { pwtools::WriteDisplayObject(out, pins); }});
        page(kBoard, KwPanel::Display, board);

        // Entry i shows picture "c<i>l<j>" at attitude j, each its own colour.
        std::filesystem::create_directories(dir_ / "POST");
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const std::string name = "c" + std::to_string(i) + "l" + std::to_string(j);
                cardLines_[static_cast<std::size_t>(i)].push_back(w.AddString(name));
                pwtools::TitleBitmap picture(kCardWidth, kCardHeight, CardColour(i, j));
                picture.FillRect(0, 0, kCardHole, kCardHole, static_cast<std::uint8_t>(gfx::TransparentColour()));
                ASSERT_TRUE(picture.Write((dir_ / "POST" / (name + ".dib")).string()));
            }
        }
        LoadPageData(w);
    }
    static std::uint8_t CardColour(int entry, int line) { return pwtools::CubeIndex(entry + 1, line + 1, 2); }

    std::int32_t AddUser(const std::string& name, const std::string& street) {
        QMCUserRow row;
        row.name = name;
        row.address1 = street;
        row.address2 = "Town of " + name;
        row.address3 = "Land";
        return state_->GetUserSession().GetUsersTable().AddUser(row);
    }
    QMCUserRecord& LogIn(std::int32_t id) {
        QMCUserRecord* user = state_->GetCurrentUser();
        EXPECT_NE(user, nullptr);
        EXPECT_EQ(user->Load(id), 1);
        return *user;
    }
    static QMCRearPostcardPanel* Rear() {
        QMCPageWindow* page = QMCFramePages::FindPageById(kRear);
        QMCPage* p = page != nullptr ? page->GetPage() : nullptr;
        return p != nullptr ? dynamic_cast<QMCRearPostcardPanel*>(p->GetPanels().GetHead()) : nullptr;
    }
    static std::string Text(QMCRearPostcardPanel& rear, QMCRearPostcardPanel::Box box) {
        QMCString text;
        if (QMCEditBox* edit = rear.GetBox(box)) edit->GetStringProperty(kPropText, text);
        return text.GetData();
    }
    static void Type(QMCRearPostcardPanel& rear, QMCRearPostcardPanel::Box box, const char* text) {
        ASSERT_NE(rear.GetBox(box), nullptr);
        rear.GetBox(box)->SetText(QMCString(text), 0);
    }
    // The Postcard action for the card, then the back of the card.
    QMCRearPostcardPanel* PickCard(std::int32_t card) {
        QMCPostcardAction action;
        action.SetPostcard(card);
        action.SetOwner(nullptr);
        EXPECT_EQ(action.Execute(), 1);
        Pump();
        return Rear();
    }
    static void Send(QMCRearPostcardPanel& rear) {
        QMCNavControlAction action;
        action.SetParameters(QMCNavControlAction::kRearPostcard, QMCString(), 0, 0xFFFFFFFEu, 0xFFFFFFFEu,
                             0xFFFFFFFEu);
        action.SetOwner(&rear);
        EXPECT_EQ(action.Trigger(), 1);
        Pump();
    }
    void CloseRear() {
        QMCClosePageAction close;
        ASSERT_EQ(close.SetTarget(kRear), 1);
        close.Execute();
        Pump();
    }

    static QMCNoticeboard* Board() {
        QMCPageWindow* page = QMCFramePages::FindPageById(kBoard);
        QMCPage* p = page != nullptr ? page->GetPage() : nullptr;
        QMCPanel* panel = p != nullptr ? p->GetPanels().GetHead() : nullptr;
        return panel != nullptr ? dynamic_cast<QMCNoticeboard*>(panel->FindObjectById(kBoardId)) : nullptr;
    }
    // Opens the page and runs its panels' opening, as the main window does
    // when the page shows.
    static void OpenShown(std::uint32_t id) {
        ASSERT_EQ(QMCFramePages::OpenPage(id, 0, 0), 1);
        Pump();
        QMCPageWindow* window = QMCFramePages::FindPageById(id);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->Open(), 1);
        Pump();
    }
    static void OpenFront() { OpenShown(kFront); }
    static QMCFrontPostcardPanel* Front() {
        QMCPageWindow* page = QMCFramePages::FindPageById(kFront);
        QMCPage* p = page != nullptr ? page->GetPage() : nullptr;
        return p != nullptr ? dynamic_cast<QMCFrontPostcardPanel*>(p->GetPanels().GetHead()) : nullptr;
    }
    // A page point on the board (board coordinates).
    static QMCPoint OnBoard(int x, int y) {
        return QMCPoint(static_cast<std::int16_t>(kBoardRect.left + x), static_cast<std::int16_t>(kBoardRect.top + y));
    }
    static std::string CursorName() {
        const QMCNamedCursor* cursor = GetNamedCursorTable().GetCurrent();
        return cursor != nullptr ? cursor->GetName().GetData() : "";
    }
    // A row of pcards.dbf for the user, with its slot and attitude as stored.
    void StoreCard(std::int32_t user, std::int32_t card, std::int32_t slot, std::int32_t attitude,
                   const std::string& message) {
        QMCPostcardRow row;
        row.cardId = card;
        row.fromId = user;
        row.messages[0] = message;
        row.position = slot;
        row.attitude = attitude;
        row.destName = "Bob";
        ASSERT_EQ(state_->GetUserSession().GetPostcardsTable().WritePostcard(user, row), 1);
    }

    QMCTitleState* state_ = nullptr;
    std::array<std::vector<std::uint32_t>, 3> cardLines_;
    FakeUserRecordHost host_ = SlotHost();
    QMCWatch* openWatch_ = nullptr;
    std::optional<QMCServiceScope<QMCTitleStateService>> titleState_;
};

TEST_F(PostcardsTest, ThePostcardActionStartsAFreshCardInWritingMode) {
    LogIn(AddUser("Ann", "1 Hill Road"));
    state_->GetPostcardState().draft.lines[QMCPostcardDraft::kSender] = "left over";
    state_->GetPostcardState().mode = QMCPostcardState::kReading;
    QMCRearPostcardPanel* rear = PickCard(2);
    ASSERT_NE(rear, nullptr);
    EXPECT_EQ(g_Opened, std::vector<std::uint32_t>{kRear});
    EXPECT_EQ(state_->GetCurrentUser()->GetCurrentPostcard(), 2);
    const QMCPostcardState& postcard = state_->GetPostcardState();
    EXPECT_EQ(postcard.mode, QMCPostcardState::kWriting);
    EXPECT_EQ(postcard.opening, 1);
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kSender), "");
    // A card outside the catalogue opens nothing and leaves the current card.
    g_Opened.clear();
    for (const std::int32_t bad : {-1, 3, 1000}) {
        QMCPostcardAction action;
        action.SetPostcard(bad);
        EXPECT_EQ(action.Execute(), 0) << bad;
    }
    Pump();
    EXPECT_TRUE(g_Opened.empty());
    EXPECT_EQ(state_->GetCurrentUser()->GetCurrentPostcard(), 2);
}

TEST_F(PostcardsTest, ChoosingTheAddresseeFillsTheAddressAndClearsTheRest) {
    const std::int32_t ann = AddUser("Ann", "1 Hill Road");
    AddUser("Bob", "2 Sea Lane");
    LogIn(ann);
    QMCRearPostcardPanel* rear = PickCard(0);
    ASSERT_NE(rear, nullptr);
    Type(*rear, QMCRearPostcardPanel::kMessage1, "written before");
    Type(*rear, QMCRearPostcardPanel::kSender, "Ann");
    rear->SelectUser(QMCString("Bob"));
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kAddressee), "Bob");
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kAddress1), "2 Sea Lane");
    EXPECT_EQ(Text(*rear, static_cast<QMCRearPostcardPanel::Box>(QMCRearPostcardPanel::kAddress1 + 1)),
              "Town of Bob");
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kMessage1), "");
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kSender), "");
    EXPECT_EQ(state_->GetPostcardState().draft.written, 1);
    EXPECT_EQ(rear->GetBox(QMCRearPostcardPanel::kAddressee)->TestStateFlags(kStateDisabled), 1);
    EXPECT_EQ(rear->GetBox(QMCRearPostcardPanel::kAddress3)->TestStateFlags(kStateDisabled), 1);
    EXPECT_EQ(rear->GetFocusObject(), rear->GetBox(QMCRearPostcardPanel::kMessage1));
    // A name that is nobody's gets no address, not the row found last.
    rear->SelectUser(QMCString("Nobody"));
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kAddressee), "Nobody");
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kAddress1), "");
}

TEST_F(PostcardsTest, SendingWritesTheRecipientsRowAndTheSendersCopy) {
    const std::int32_t ann = AddUser("Ann", "1 Hill Road");
    const std::int32_t bob = AddUser("Bob", "2 Sea Lane");
    QMCUserRecord& user = LogIn(ann);
    QMCRearPostcardPanel* rear = PickCard(1);
    ASSERT_NE(rear, nullptr);
    rear->SelectUser(QMCString("Bob"));
    Type(*rear, QMCRearPostcardPanel::kMessage1, "Hello from the sea");
    Type(*rear, QMCRearPostcardPanel::kSender, "Ann");
    Send(*rear);
    ASSERT_EQ(user.GetPostcardList().size(), 1u);
    const QMCPostcardRecord& copy = user.GetPostcardList().front();
    EXPECT_EQ(copy.card.cardId, 1);
    EXPECT_EQ(copy.card.destName, "Bob");
    EXPECT_EQ(copy.card.messages[0], "Hello from the sea");
    EXPECT_GE(copy.card.position, 0);  // a free slot of the three
    EXPECT_LT(copy.card.position, 3);
    EXPECT_EQ(copy.card.attitude, copy.card.position);
    std::vector<QMCPostcardRow> rows;
    ASSERT_TRUE(state_->GetUserSession().GetPostcardsTable().LoadPostcards(bob, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fromId, ann);
    EXPECT_EQ(rows[0].fromName, "Ann");
    EXPECT_EQ(rows[0].attitude, -1);
    EXPECT_EQ(rows[0].position, -1);
    EXPECT_EQ(rows[0].addresses[0], "2 Sea Lane");
    QMCUserRow bobRow;
    ASSERT_EQ(state_->GetUserSession().GetUsersTable().ReadUser(bob, bobRow), 1);
    EXPECT_EQ(bobRow.newPost, 1);
    // Written back for Ann, the table holds both rows; dbfread agrees.
    ASSERT_EQ(user.Save(), 1);
    if (!HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    std::string out;
    const std::string script = "import sys, dbfread\n"
                               "for r in dbfread.DBF(sys.argv[1]):\n"
                               "    print(r['USERID'], r['PCARDID'], r['FROMID'], r['ATTITUDE'], r['POSITION'], "
                               "r['MESSAGE1'], '|', r['DESTNAME'], sep=',')\n";
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c " + Quote(script) + " " + Quote((dir_ / "pcards.dbf").string()), &out),
              0)
        << out;
    const std::string bobLine = std::to_string(bob) + ",1," + std::to_string(ann) + ",-1,-1,Hello from the sea,|,Bob";
    const std::string annLine = std::to_string(ann) + ",1," + std::to_string(ann) + "," +
                                std::to_string(copy.card.attitude) + "," + std::to_string(copy.card.position) +
                                ",Hello from the sea,|,Bob";
    EXPECT_NE(out.find(bobLine), std::string::npos) << out;
    EXPECT_NE(out.find(annLine), std::string::npos) << out;
}

// A card goes into the rows of the user whose name it bears, from whoever
// writes it: from user -1 when nobody is logged in. A name that is no
// user's (typed into TO) gets nothing, and the writer keeps the copy all
// the same. Nobody's copy stays in the record: pcards.dbf never holds a
// row of user -1. (Nobody's cards, and cards to unknown names, were
// neither sent nor kept.)
TEST_F(PostcardsTest, ACardGoesToTheUserItNamesAndTheWriterKeepsTheCopy) {
    const std::int32_t ann = AddUser("Ann", "1 Hill Road");
    const std::int32_t bob = AddUser("Bob", "2 Sea Lane");
    struct Case {
        bool annWrites;  // else nobody is logged in
        const char* to;
        bool bobGetsIt;
    };
    const Case cases[] = {{true, "Bob", true}, {true, "Zed", false}, {false, "Bob", true}, {false, "Zed", false}};
    QMCPostcardsTable& cards = state_->GetUserSession().GetPostcardsTable();
    QMCUsersTable& users = state_->GetUserSession().GetUsersTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.annWrites ? "Ann" : "nobody") + " to " + c.to);
        ASSERT_EQ(cards.DeletePostcards(ann), 1);
        ASSERT_EQ(cards.DeletePostcards(bob), 1);
        ASSERT_EQ(users.SetNewPost(bob, 0), 1);
        QMCUserRecord& user = *state_->GetCurrentUser();
        user.Forget();
        if (c.annWrites) LogIn(ann);
        const std::int32_t from = c.annWrites ? ann : QMCUserRecord::kNoUser;
        QMCRearPostcardPanel* rear = PickCard(1);
        ASSERT_NE(rear, nullptr);
        Type(*rear, QMCRearPostcardPanel::kAddressee, c.to);
        Type(*rear, QMCRearPostcardPanel::kMessage1, "Hello");
        EXPECT_EQ(rear->SendPostcard(), 1);
        ASSERT_EQ(user.GetPostcardList().size(), 1u);
        EXPECT_EQ(user.GetPostcardList().front().card.destName, c.to);
        EXPECT_EQ(user.GetPostcardList().front().card.fromId, from);
        std::vector<QMCPostcardRow> rows;
        ASSERT_TRUE(cards.LoadPostcards(bob, rows));
        ASSERT_EQ(rows.size(), c.bobGetsIt ? 1u : 0u);
        if (c.bobGetsIt) {
            EXPECT_EQ(rows[0].fromId, from);
        }
        ASSERT_EQ(users.FindUser(bob), 1);
        EXPECT_EQ(users.GetNewPost(), c.bobGetsIt ? 1 : 0);
        // The copy reaches the table with the writer's save; nobody is saved
        // to no table.
        EXPECT_EQ(user.Save(), c.annWrites ? 1 : 0);
        EXPECT_EQ(cards.CountUserRows(ann), c.annWrites ? 1 : 0);
        EXPECT_EQ(cards.CountUserRows(QMCUserRecord::kNoUser), 0);
        CloseRear();
    }
}

// A box takes no more than the pcards.dbf field that keeps its text (20
// characters): the sender's name stops there, and a message line goes on
// into the next line.
TEST_F(PostcardsTest, BoxesTakeNoMoreThanTheirFieldsKeep) {
    const std::int32_t ann = AddUser("Ann", "1 Hill Road");
    LogIn(ann);
    QMCRearPostcardPanel* rear = PickCard(1);
    ASSERT_NE(rear, nullptr);
    rear->OnOpen();  // the boxes join the panel's chain
    const auto type = [&](QMCRearPostcardPanel::Box box, const std::string& text) {
        QMCEditBox* edit = rear->GetBox(box);
        ASSERT_NE(edit, nullptr);
        edit->OnSetFocus();
        rear->SetFocusObject(edit);
        for (char c : text) {
            QMCKeyMessage key = CharMessage(c);
            rear->OnKey(key);
        }
    };
    type(QMCRearPostcardPanel::kSender, std::string(30, 'i'));
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kSender), std::string(20, 'i'));
    type(QMCRearPostcardPanel::kMessage5, "a line that is longer than twenty");
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kMessage5), "a line that is longe");
    type(QMCRearPostcardPanel::kMessage1, "one two three four five six");
    const std::string first = Text(*rear, QMCRearPostcardPanel::kMessage1);
    const std::string second = Text(*rear, QMCRearPostcardPanel::Box(QMCRearPostcardPanel::kMessage1 + 1));
    EXPECT_LE(first.size(), 20u) << first;
    EXPECT_EQ(first + (first.back() == ' ' ? "" : " ") + second, "one two three four five six")
        << first << "|" << second;
}

TEST_F(PostcardsTest, AUserKeepsTenCardsAndTheOldestGoes) {
    const std::int32_t ann = AddUser("Ann", "1 Hill Road");
    const std::int32_t bob = AddUser("Bob", "2 Sea Lane");
    QMCUserRecord& user = LogIn(ann);
    for (int i = 0; i < 12; ++i) {
        QMCRearPostcardPanel* rear = PickCard(i % 3);
        ASSERT_NE(rear, nullptr);
        rear->SelectUser(QMCString("Bob"));
        Type(*rear, QMCRearPostcardPanel::kMessage1, ("card " + std::to_string(i)).c_str());
        Send(*rear);
        CloseRear();
    }
    ASSERT_EQ(user.GetPostcardList().size(), 10u);
    EXPECT_EQ(user.GetPostcardList().front().card.messages[0], "card 2");
    EXPECT_EQ(user.GetPostcardList().back().card.messages[0], "card 11");
    // The two newest cards took the places of the two oldest (0 and 1); the
    // others kept theirs.
    const std::int32_t places[] = {2, 3, 4, 5, 6, 7, 8, 9, 0, 1};
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(user.GetPostcardList()[i].position, places[i]);
        // Only three slots: with none free a card shares one, never one outside.
        EXPECT_GE(user.GetPostcardList()[i].card.position, 0);
        EXPECT_LT(user.GetPostcardList()[i].card.position, 3);
    }
    std::vector<QMCPostcardRow> rows;
    ASSERT_TRUE(state_->GetUserSession().GetPostcardsTable().LoadPostcards(bob, rows));
    EXPECT_EQ(rows.size(), 10u);
    EXPECT_EQ(postcards::FindEntryOfRecord(user.GetPostcardList(), 9), 9 % 3);
    EXPECT_EQ(postcards::FindEntryOfRecord(user.GetPostcardList(), 1), 11 % 3);
    EXPECT_EQ(postcards::FindEntryOfRecord(user.GetPostcardList(), 10), -1);
}

TEST_F(PostcardsTest, ACardIsReadBackInDisabledBoxes) {
    const std::int32_t ann = AddUser("Ann", "1 Hill Road");
    AddUser("Bob", "2 Sea Lane");
    QMCUserRecord& user = LogIn(ann);
    std::array<std::string, 5> lines{"one", "two", "three", "four", "five"};
    ASSERT_EQ(user.AddPostcard(2, "Bob", lines, "Ann", {"a1", "a2", "a3"}), 1);
    ASSERT_EQ(user.AddPostcard(1, "Cy", lines, "Ann", {"b1", "b2", "b3"}), 1);
    QMCPostcardState& postcard = state_->GetPostcardState();
    postcard.mode = QMCPostcardState::kReading;
    postcard.position = 1;
    ASSERT_EQ(QMCFramePages::OpenPage(kRear, 0, 0), 1);
    Pump();
    QMCRearPostcardPanel* rear = Rear();
    ASSERT_NE(rear, nullptr);
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kAddressee), "Cy");
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kAddress1), "b1");
    EXPECT_EQ(Text(*rear, QMCRearPostcardPanel::kMessage5), "five");
    for (int b = 0; b < QMCRearPostcardPanel::kBoxCount; ++b)
        EXPECT_EQ(rear->GetBox(static_cast<QMCRearPostcardPanel::Box>(b))->TestStateFlags(kStateDisabled), 1) << b;
    // Object B never closes the page while a card is read.
    QMCPage* page = QMCFramePages::FindPageById(kRear)->GetPage();
    EXPECT_EQ(page->GetPanels().GetHead()->FindObjectById(kObjectB)->GetPageCloseIfClicked(), 0);
    // A position no card has shows empty boxes.
    CloseRear();
    postcard.position = 7;
    ASSERT_EQ(QMCFramePages::OpenPage(kRear, 0, 0), 1);
    Pump();
    ASSERT_NE(Rear(), nullptr);
    EXPECT_EQ(Text(*Rear(), QMCRearPostcardPanel::kAddressee), "");
}

TEST_F(PostcardsTest, TheFrontTurnsToTheBackAfterASecondOnlyWhenJustPicked) {
    LogIn(AddUser("Ann", "1 Hill Road"));
    QMCPostcardState& postcard = state_->GetPostcardState();
    postcard.opening = 1;
    postcard.mode = QMCPostcardState::kWriting;
    OpenFront();
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->IsTimerRunning(), 1);
    EXPECT_EQ(QMCFrontPostcardPanel::GetSoundName(), QMCString("flip"));
    // While writing, the guarded object does not close the page.
    EXPECT_EQ(Front()->FindObjectById(kGuarded)->GetPageCloseIfClicked(), 0);
    ASSERT_TRUE(plat::headless::RunFor(900));
    Pump();
    EXPECT_NE(Front(), nullptr) << "turned before its second";
    EXPECT_EQ(Heard().size(), 1u) << "the front's sound plays while writing";
    ASSERT_TRUE(plat::headless::RunFor(200));
    Pump();
    EXPECT_EQ(QMCFramePages::FindPageById(kFront), nullptr);
    ASSERT_NE(Rear(), nullptr) << "the page of title value 3";
    EXPECT_EQ(postcard.opening, 0);
    // Turned back, the front starts no timer: it stays.
    OpenFront();
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->IsTimerRunning(), 0);
    ASSERT_TRUE(plat::headless::RunFor(1500));
    Pump();
    EXPECT_NE(Front(), nullptr);
}

TEST_F(PostcardsTest, AClickOutsideTurnsTheCardOnlyWhileWriting) {
    LogIn(AddUser("Ann", "1 Hill Road"));
    QMCPostcardState& postcard = state_->GetPostcardState();
    // Reading: the timer runs but no sound plays, and clicks go on.
    postcard.opening = 1;
    postcard.mode = QMCPostcardState::kReading;
    OpenFront();
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->IsTimerRunning(), 1);
    EXPECT_EQ(Front()->OnClickOutside(), 1);
    Pump();
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(g_Opened.empty());
    QMCClosePageAction close;
    ASSERT_EQ(close.SetTarget(kFront), 1);
    close.Execute();
    Pump();
    // Writing: the click is used up, the timer stops and the back opens; the
    // card counts as turned from then on.
    postcard.opening = 1;
    postcard.mode = QMCPostcardState::kWriting;
    postcard.draft = QMCPostcardDraft();
    OpenFront();
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->OnClickOutside(), 0);
    EXPECT_EQ(Front()->IsTimerRunning(), 0);
    Pump();
    EXPECT_EQ(g_Opened, std::vector<std::uint32_t>{kRear});
    ASSERT_EQ(close.SetTarget(kFront), 1);
    close.Execute();
    Pump();
    EXPECT_EQ(postcard.draft.unturned, 0);
    EXPECT_EQ(postcard.opening, 0);
}

TEST_F(PostcardsTest, TheBoardPinsEachCardInItsSlotNewestOnTop) {
    const std::int32_t ann = AddUser("Ann", "1 Hill Road");
    AddUser("Bob", "2 Sea Lane");
    StoreCard(ann, 0, 0, 0, "first");
    StoreCard(ann, 1, 1, 1, "second");
    // A slot outside the catalogue, as a damaged table may hold: the card
    // takes the free slot instead of reading past the slots.
    StoreCard(ann, 2, 99, 7, "third");
    QMCUserRecord& user = LogIn(ann);
    ASSERT_EQ(user.GetPostcardList().size(), 3u);
    EXPECT_EQ(user.GetPostcardList()[2].card.position, 2);
    EXPECT_EQ(user.GetPostcardList()[2].card.attitude, 2);

    OpenShown(kBoard);
    QMCNoticeboard* board = Board();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->GetItems().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const QMCNoticeboard::Item& item = *board->GetItems()[i];
        EXPECT_EQ(item.rect, QMCRect(kPins[i].x, kPins[i].y, kPins[i].x + kCardWidth, kPins[i].y + kCardHeight)) << i;
        EXPECT_EQ(item.position, static_cast<std::int32_t>(i));
    }
    // Hits, in board coordinates: the overlap takes the newer card, its
    // transparent corner lets the card below through, edges count.
    const struct {
        int x, y;
        int card;  // -1: none
    } hits[] = {{60, 40, 1}, {45, 25, 0}, {15, 15, -1}, {25, 15, -1}, {30, 30, 0}, {99, 59, 1}, {100, 60, -1},
                {230, 120, 2}, {150, 5, -1}, {kCardWidth + 10, kCardHeight + 10, 1}};
    for (const auto& h : hits) {
        const QMCNoticeboard::Item* item = board->FindCard(OnBoard(h.x, h.y));
        EXPECT_EQ(item != nullptr ? item->position : -1, h.card) << h.x << "," << h.y;
        board->OnMouseMove(OnBoard(h.x, h.y));
        EXPECT_EQ(CursorName(), h.card >= 0 ? "Hand" : "Arrow") << h.x << "," << h.y;
    }
    // A click opens the card for reading on its catalogue page.
    g_Opened.clear();
    EXPECT_EQ(board->OnClick(OnBoard(60, 40), 0), 1);
    const QMCPostcardState& postcard = state_->GetPostcardState();
    EXPECT_EQ(postcard.mode, QMCPostcardState::kReading);
    EXPECT_EQ(postcard.opening, 1);
    EXPECT_EQ(postcard.position, 1);
    EXPECT_EQ(user.GetCurrentPostcard(), 1);
    Pump();
    EXPECT_EQ(g_Opened, std::vector<std::uint32_t>{kRear});
    ASSERT_NE(Rear(), nullptr);
    EXPECT_EQ(Text(*Rear(), QMCRearPostcardPanel::kMessage1), "second");
}

TEST_F(PostcardsTest, ANewCardTakesTheSlotLeftFree) {
    const std::int32_t ann = AddUser("Ann", "1 Hill Road");
    StoreCard(ann, 0, 0, 0, "first");
    StoreCard(ann, 1, 2, 2, "second");
    QMCUserRecord& user = LogIn(ann);
    std::array<std::string, 5> lines{"hi", "", "", "", ""};
    ASSERT_EQ(user.AddPostcard(2, "Bob", lines, "Ann", {"", "", ""}), 1);
    ASSERT_EQ(user.GetPostcardList().size(), 3u);
    EXPECT_EQ(user.GetPostcardList().back().card.position, 1);
    EXPECT_EQ(user.GetPostcardList().back().card.attitude, 1);
    EXPECT_EQ(user.GetPostcardList().back().position, 2);
}

TEST_F(PostcardsTest, AUserWithoutCardsHasAnEmptyBoard) {
    LogIn(AddUser("Ann", "1 Hill Road"));
    OpenShown(kBoard);
    QMCNoticeboard* board = Board();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->GetItems().empty());
    board->OnMouseMove(OnBoard(20, 20));
    EXPECT_EQ(CursorName(), "Arrow");
    EXPECT_EQ(board->OnClick(OnBoard(20, 20), 0), 1);
    Pump();
    EXPECT_TRUE(g_Opened.empty());
}

// While the back of a card being written on holds the input, a press on the
// page below goes nowhere; once the card lets go it reaches the page.
TEST_F(PostcardsTest, ACardHoldingTheInputSwallowsPressesOnThePageBelow) {
    LogIn(AddUser("Ann", "1 Hill Road"));
    QMCRearPostcardPanel* rear = PickCard(1);
    ASSERT_NE(rear, nullptr);
    QMCPageWindow* plainWindow = QMCFramePages::FindPageById(kPlain);
    ASSERT_NE(plainWindow, nullptr);
    auto* plain = dynamic_cast<QMCDisplay*>(plainWindow->GetPage()->GetPanels().GetHead());
    ASSERT_NE(plain, nullptr);
    struct Case {
        QMCFlag held, typed;
        bool reaches;
    };
    for (const Case& c : {Case{1, 1, false}, Case{1, 0, true}, Case{0, 1, true}}) {
        rear->SetInputHeld(c.held);
        rear->SetTyped(c.typed);
        plain->SetCaptureObject(nullptr);
        QMCPoint at(610, 410);
        EXPECT_EQ(plain->OnMouseDown(at), 1);
        EXPECT_EQ(plain->GetCaptureObject() != nullptr, c.reaches) << c.held << c.typed;
        plain->SetCaptureObject(nullptr);
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ReleaseCaptureObject();
    }
}

// A click below a card being written on turns the card; the click then goes
// on (the random media may play again) but the page below does not act on it.
TEST_F(PostcardsTest, AClickBelowACardBeingWrittenOnTurnsItAndGoesOn) {
    LogIn(AddUser("Ann", "1 Hill Road"));
    ASSERT_NE(PickCard(1), nullptr);
    ASSERT_EQ(state_->GetPostcardState().mode, QMCPostcardState::kWriting);
    QMCPageWindow* plainWindow = QMCFramePages::FindPageById(kPlain);
    ASSERT_NE(plainWindow, nullptr);
    QMCPanel* plain = plainWindow->GetPage()->GetPanels().GetHead();
    DisableActionType(g_Act_PlayRandomWave);
    DisableActionType(g_Act_PlayRandomOffsetPics);
    g_Opened.clear();
    QMCPoint at(610, 410);
    EXPECT_EQ(plain->OnClick(at), 1);
    EXPECT_EQ(IsActionTypeSuppressed(g_Act_PlayRandomWave), 0);
    EXPECT_EQ(IsActionTypeSuppressed(g_Act_PlayRandomOffsetPics), 0);
    Pump();
    // The back turned to its other side; the click closed nothing.
    EXPECT_EQ(g_Opened, std::vector<std::uint32_t>{kPlain});
    EXPECT_NE(QMCFramePages::FindPageById(kRear), nullptr);
}

// A click that is no navigation lets the ambient random media play again.
TEST_F(PostcardsTest, AClickOnADisplayPanelEnablesTheRandomMediaAgain) {
    QMCPageWindow* plainWindow = QMCFramePages::FindPageById(kPlain);
    ASSERT_NE(plainWindow, nullptr);
    QMCPanel* plain = plainWindow->GetPage()->GetPanels().GetHead();
    DisableActionType(g_Act_PlayRandomWave);
    DisableActionType(g_Act_PlayRandomOffsetPics);
    QMCPoint at(5, 5);
    plain->OnClick(at);
    EXPECT_EQ(IsActionTypeSuppressed(g_Act_PlayRandomWave), 0);
    EXPECT_EQ(IsActionTypeSuppressed(g_Act_PlayRandomOffsetPics), 0);
}

}  // namespace
}  // namespace pwtest
