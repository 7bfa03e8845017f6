// The Option action's commands: text for the clipboard, the toggled
// switches, and the commands that reset the current user's data.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "../data/UserTablesFixture.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "stage/QMCFramePages.h"
#include "title/data/QMCOptionContext.h"
#include "title/data/QMCTitleOptionContext.h"
#include "title/data/QMCUserSession.h"
#include "title/screens/QMCOptionAction.h"
#include "tests/support/FakeUserRecordHost.h"
#include "tests/title/screens/TitleActionsFixture.h"
#include "tools/lib/PageRecordWriter.h"

using namespace pwtest;

namespace {

class FakeOptions : public QMCOptionContext {
public:
    QMCPageWindow* GetOptionPage() override { return nullptr; }
    QMCDibSection GetStashedPicture() override { return {}; }
    QMCDibSection GetSecondPicture() override { return {}; }
    std::int16_t GetToggleForCommand(std::int32_t command) override {
        const auto it = toggles.find(command);
        return it == toggles.end() ? 1 : it->second;
    }
    std::int32_t GetPrintPage(std::uint32_t) override { return -2; }
    std::int32_t GetCopyPage(std::uint32_t) override { return -2; }
    std::int32_t GetNoneValue() override { return -2; }
    QMCString GetPictureStem(std::uint32_t) override { return {}; }
    void SetNarration(QMCFlag on) override { narration = on; }
    std::int32_t GetPlaceCount() override { return 60; }

    std::map<std::int32_t, std::int16_t> toggles;
    QMCFlag narration = -1;
};

// Journey arrays of 20 elements, numbers that read back what was written.
FakeUserRecordHost ArrayHost() {
    FakeUserRecordHost host;
    host.elementCounts = {{QMCUserRecordHost::kJourneyDone, 20}, {QMCUserRecordHost::kJourneyList, 20}};
    return host;
}

void RunOption(std::int32_t command) {
    QMCOptionAction action;
    action.SetCommand(command);
    EXPECT_EQ(action.Execute(), 1);
}

std::string Text(plat::HGLOBAL block) {
    const char* p = static_cast<const char*>(plat::GlobalLock(block));
    std::string text = p != nullptr ? p : "";
    plat::GlobalUnlock(block);
    return text;
}

}  // namespace

TEST(OptionActionTextTest, ReturnsGainLineFeedsAndTheClipboardNeverLeaksTheBlock) {
    plat::headless::Reset(0);
    EXPECT_EQ(QMCOptionAction::ConvertText(nullptr), nullptr);
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"a", "a"}, {"a\rb\r", "a\r\nb\r\n"}, {"\r\r", "\r\n\r\n"}, {"x\ny", "x\ny"}};
    for (const auto& c : cases) {
        plat::HGLOBAL block = QMCOptionAction::ConvertText(c.in);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Text(block), c.out);
        plat::GlobalFree(block);
    }

    const std::size_t blocks = plat::GlobalBlockCount();
    // Someone else holds the clipboard: nothing is put there, nothing kept.
    ASSERT_TRUE(plat::OpenClipboard(nullptr));
    EXPECT_EQ(QMCOptionAction::PutTextOnClipboard(QMCString("held\r")), 0);
    EXPECT_EQ(plat::GlobalBlockCount(), blocks);
    plat::CloseClipboard();

    EXPECT_EQ(QMCOptionAction::PutTextOnClipboard(QMCString("one\rtwo")), 1);
    ASSERT_TRUE(plat::OpenClipboard(nullptr));
    plat::HGLOBAL held = plat::GetClipboardData(1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Text(held), "one\r\ntwo");
    plat::EmptyClipboard();
    plat::CloseClipboard();
    plat::headless::Reset(0);
}

// With no options screen (and no title options at all) the commands that
// need one do nothing instead of reaching for a missing page.
TEST(OptionActionTextTest, CommandsWithoutAnOptionsScreenDoNothing) {
    plat::headless::Reset(0);
    QMCOptionContext::SetCurrent(nullptr);
    for (std::int32_t command : {0, 1, 2, 3, 4, 5, 6, 14, 15, 16, 17, 18, 20, 21, -4}) RunOption(command);
    FakeOptions options;
    QMCOptionContext::SetCurrent(&options);
    for (std::int32_t command : {1, 2, 3, 4, 5, 6, 14, 15, 16, 17}) RunOption(command);
    QMCOptionContext::SetCurrent(nullptr);
    plat::headless::Reset(0);
}

// The switches read their toggle by command number.
TEST(OptionActionTextTest, SwitchesFollowTheirToggles) {
    FakeOptions options;
    QMCOptionContext::SetCurrent(&options);
    options.toggles = {{7, 0}, {8, 0}, {9, 0}};
    RunOption(QMCOptionAction::kNavigationSounds);
    RunOption(QMCOptionAction::kNarration);
    RunOption(QMCOptionAction::kPageEffects);
    EXPECT_EQ(QMCFramePages::AreNavSoundsSuppressed(), 1);
    EXPECT_EQ(options.narration, 0);
    EXPECT_EQ(QMCFramePages::AreEffectsSuppressed(), 1);
    options.toggles = {{7, 1}, {8, 1}, {9, 1}};
    RunOption(QMCOptionAction::kNavigationSounds);
    RunOption(QMCOptionAction::kNarration);
    RunOption(QMCOptionAction::kPageEffects);
    EXPECT_EQ(QMCFramePages::AreNavSoundsSuppressed(), 0);
    EXPECT_EQ(options.narration, 1);
    EXPECT_EQ(QMCFramePages::AreEffectsSuppressed(), 0);
    QMCOptionContext::SetCurrent(nullptr);
}

TEST_F(UserTablesTest, OptionCommandsResetTheCurrentUsersData) {
    FakeOptions options;
    QMCOptionContext::SetCurrent(&options);
    FakeUserRecordHost host = ArrayHost();
    QMCUserSession session;
    ASSERT_EQ(session.Open(host), 1);
    std::int32_t ids[3];
    int n = 0;
    for (const char* name : {"Ann", "Bob", "Cy"}) {
        QMCUserRow row;
        row.name = name;
        row.seenRosette = 1;
        ids[n] = session.GetUsersTable().AddUser(row);
        ASSERT_EQ(session.GetStickersTable().SaveStickers(ids[n], {{1, 1}}), 1);
        ASSERT_EQ(session.GetJourneysTable().SaveJourneys(ids[n], {2, 3}), 1);
        ++n;
    }
    QMCUserRecord& user = *session.GetCurrentUser();
    ASSERT_EQ(user.Load(ids[1]), 1);
    EXPECT_EQ(host.arrays[QMCUserRecordHost::kJourneyDone][2], 1);
    host.arrays[QMCUserRecordHost::kJourneyDone][20] = 1;

    RunOption(QMCOptionAction::kClearStickers);
    EXPECT_EQ(session.GetStickersTable().CountUserRows(ids[1]), 0);
    EXPECT_EQ(session.GetStickersTable().CountUserRows(ids[0]), 1);
    EXPECT_TRUE(user.GetStickers().empty());
    ASSERT_EQ(session.GetUsersTable().FindUser(ids[1]), 1);
    EXPECT_EQ(session.GetUsersTable().GetSeenRosette(), 0);

    RunOption(QMCOptionAction::kClearJourneys);
    EXPECT_EQ(session.GetJourneysTable().CountUserRows(ids[1]), 0);
    EXPECT_EQ(session.GetJourneysTable().CountUserRows(ids[2]), 2);
    EXPECT_EQ(host.arrays[QMCUserRecordHost::kJourneyDone][2], 0);
    EXPECT_EQ(host.arrays[QMCUserRecordHost::kJourneyDone][20], 1);  // only 1..19
    EXPECT_EQ(host.numbers[QMCUserRecordHost::kJourneyCount], 0);

    RunOption(QMCOptionAction::kRestartTreks);
    EXPECT_EQ(session.GetTreksTable().CountUserRows(ids[1]), 5);
    EXPECT_EQ(user.GetTrekNum(), 1);
    EXPECT_EQ(user.GetTrekPart(), 0);
    EXPECT_EQ(host.numbers[QMCUserRecordHost::kTrekNumber], 1);

    RunOption(QMCOptionAction::kDeleteOtherUsers);
    EXPECT_EQ(session.GetUsersTable().GetUserNames(), std::vector<std::string>{"Bob"});
    EXPECT_EQ(session.GetStickersTable().CountUserRows(ids[0]), 0);
    EXPECT_EQ(session.GetJourneysTable().CountUserRows(ids[2]), 0);

    // A current user without a name: every user goes.
    user.SetName("");
    RunOption(QMCOptionAction::kDeleteOtherUsers);
    EXPECT_EQ(session.GetUsersTable().GetRecordCount(), 0);
    EXPECT_EQ(user.GetUserId(), QMCUserRecord::kNoUser);
    QMCOptionContext::SetCurrent(nullptr);
}

// A clearing of the sticker book or log book, or a restart of the treks,
// that a table refuses (read-only, for a user without root) is told and not
// made: the user keeps the stickers, journeys and trek the tables keep, and
// every table stays as it was, so no later save has a change to tell again.
// The sticker book goes with SEENROSETTE, the treks with the trek number and
// part: both or neither. (The lists were emptied, or the trek reset, all
// the same; a sticker book cleared without its flag never offered the
// rosette again; and the next save told the table once more.)
TEST_F(UserTablesTest, AClearingOrRestartATableRefusesIsNotMade) {
    std::int32_t ann = -1;
    {
        FakeUserRecordHost host = ArrayHost();
        QMCUserSession session;
        ASSERT_EQ(session.Open(host), 1);
        QMCUserRow row;
        row.name = "Ann";
        row.seenRosette = 1;
        row.trekNum = 2;
        row.trekPart = 3;
        ann = session.GetUsersTable().AddUser(row);
        ASSERT_EQ(session.GetStickersTable().SaveStickers(ann, {{1, 1}}), 1);
        ASSERT_EQ(session.GetJourneysTable().SaveJourneys(ann, {2, 3}), 1);
        ASSERT_EQ(session.GetTreksTable().CreateTreks(ann, 60), 1);
    }
    const char* const tables[] = {"users.dbf", "pcards.dbf", "stickers.dbf", "journeys.dbf", "treks.dbf"};
    const auto rows = [&] {
        std::vector<std::vector<std::string>> all;
        for (const char* table : tables) all.push_back(RowsOf(DataPath(table)));
        return all;
    };
    const struct {
        std::int32_t command;
        const char* table;
    } cases[] = {{QMCOptionAction::kClearStickers, "stickers.dbf"}, {QMCOptionAction::kClearStickers, "users.dbf"},
                 {QMCOptionAction::kClearJourneys, "journeys.dbf"}, {QMCOptionAction::kRestartTreks, "users.dbf"},
                 {QMCOptionAction::kRestartTreks, "treks.dbf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + ", " + c.table + " read-only");
        const std::string path = DataPath(c.table);
        const auto before = rows();
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const std::string outcome = InChild(m_Dir, [&]() -> std::string {
            plat::ClearMessageBoxLog();
            plat::SetMessageBoxAnswers({plat::IDIGNORE, plat::IDIGNORE, plat::IDIGNORE});
            FakeOptions options;
            QMCOptionContext::SetCurrent(&options);
            FakeUserRecordHost host = ArrayHost();
            QMCUserSession session;
            if (session.Open(host) == 0 || session.GetCurrentUser()->Load(ann) != 1) return "<not loaded>";
            QMCOptionAction action;
            action.SetCommand(c.command);
            action.Execute();
            QMCUserRecord& user = *session.GetCurrentUser();
            std::string out = std::to_string(user.GetStickers().size()) + " stickers, " +
                              std::to_string(host.numbers[QMCUserRecordHost::kJourneyCount]) + " journeys, trek " +
                              std::to_string(user.GetTrekNum()) + "/" + std::to_string(user.GetTrekPart()) + ", " +
                              std::to_string(plat::GetMessageBoxLog().size()) + " box";
            user.Save();
            out += ", " + std::to_string(plat::GetMessageBoxLog().size()) + " after a save";
            user.Forget();
            QMCOptionContext::SetCurrent(nullptr);
            return out;
        });
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        EXPECT_EQ(outcome, "1 stickers, 2 journeys, trek 2/3, 1 box, 1 after a save");
        EXPECT_TRUE(rows() == before) << "every table as it was";
    }
}

// The commands on a running title with nobody logged in: a plain first
// page (1) and a page opened over it (2).
class OptionNobodyTest : public TitleActionsTest {
protected:
    void SetUp() override {
        TitleActionsTest::SetUp();
        pwtools::PageDataWriter w;
        w.templates.push_back(PlainTemplate(1));
        w.startPageIds = {1};
        for (const std::int32_t id : {1, 2}) {
            pwtools::PanelInstanceRecord panel;
            panel.id = 1;
            pwtools::PageRecord record;
            record.templateId = 1;
            record.name = w.AddString("p" + std::to_string(id));
            record.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
            ASSERT_TRUE(w.SetBlock(id, [record](QMCOutArchive& out) { pwtools::WritePage(out, record); }));
        }
        ASSERT_NO_FATAL_FAILURE(LoadPageData(w));
        titleState_.emplace(GetTitleStateService());
        ASSERT_NO_FATAL_FAILURE(InstallTitleState([](pwtools::TitleStateBlock&) {}, host_, state_));
        QMCOptionContext::SetCurrent(&options_);
        ASSERT_EQ(QMCFramePages::OpenPage(1, 0, 0), 1);
        Pump();
    }
    void TearDown() override {
        QMCOptionContext::SetCurrent(nullptr);
        QMCFramePages::Reset();
        titleState_.reset();
        TitleActionsTest::TearDown();
    }
    // The five tables as their files hold them.
    std::vector<std::string> Tables() {
        QMCUserSession& session = state_->GetUserSession();
        std::vector<std::string> files;
        for (const std::string& path : {session.GetUsersTable().GetPath(), session.GetPostcardsTable().GetPath(),
                                        session.GetStickersTable().GetPath(), session.GetJourneysTable().GetPath(),
                                        session.GetTreksTable().GetPath()}) {
            std::ifstream in(path, std::ios::binary);
            files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    }

    QMCTitleState* state_ = nullptr;
    FakeUserRecordHost host_ = ArrayHost();
    FakeOptions options_;
    std::optional<QMCServiceScope<QMCTitleStateService>> titleState_;
};

// With nobody logged in, clearing the sticker book empties the record's
// book, clears its SEENROSETTE, stops the media and closes the pages over
// the first; restarting the treks puts the record and the trek variables
// at trek 1, part 0. Neither writes a table: there are no rows of user -1.
// (Both did nothing at all.)
TEST_F(OptionNobodyTest, WithNobodyLoggedInTheStepsRunWithoutTheTables) {
    struct Case {
        std::int32_t command;
        std::size_t stickers;
        QMCFlag seenRosette;
        std::int32_t trek;  // trek number and the trek-number variable
        std::int32_t part;  // trek part and the trek-part variable
        bool childOpen;
    };
    const Case cases[] = {{QMCOptionAction::kClearStickers, 0, 0, 3, 4, false},
                          {QMCOptionAction::kRestartTreks, 1, 1, 1, 0, true}};
    QMCUserRecord& user = *state_->GetCurrentUser();
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        user.Forget();
        ASSERT_EQ(user.GetUserId(), QMCUserRecord::kNoUser);
        user.ClearStickers();
        ASSERT_EQ(user.AddSticker(3), 1);
        user.SetSeenRosette(1);
        user.SetTrekNum(3);
        user.SetTrekPart(4);
        host_.numbers[QMCUserRecordHost::kTrekNumber] = 3;
        QMCFramePages::GetFirstPage()->CloseChildPages(1);
        Pump();
        ASSERT_EQ(QMCFramePages::OpenPage(2, 0, 0), 1);
        Pump();
        ASSERT_NE(QMCFramePages::FindPageById(2), nullptr);
        const std::vector<std::string> before = Tables();

        RunOption(c.command);
        Pump();
        EXPECT_EQ(user.GetStickers().size(), c.stickers);
        EXPECT_EQ(user.GetRow().seenRosette, c.seenRosette);
        EXPECT_EQ(user.GetTrekNum(), c.trek);
        EXPECT_EQ(user.GetTrekPart(), c.part);
        EXPECT_EQ(host_.numbers[QMCUserRecordHost::kTrekNumber], c.trek);
        EXPECT_EQ(host_.numbers[QMCUserRecordHost::kTrekPart], c.part);
        EXPECT_EQ(QMCFramePages::FindPageById(2) != nullptr, c.childOpen);
        EXPECT_NE(QMCFramePages::FindPageById(1), nullptr);
        EXPECT_TRUE(Tables() == before) << "no table written";
    }
}

// Without a running title state the program's context answers as a title
// with no options screen, and the commands run on it do nothing.
TEST(OptionActionTextTest, TitleContextWithoutATitleStateHasNoOptions) {
    plat::headless::Reset(0);
    QMCTitleOptionContext& context = GetTitleOptionContext();
    EXPECT_EQ(context.GetOptionPage(), nullptr);
    EXPECT_TRUE(context.GetStashedPicture().IsNull());
    EXPECT_EQ(context.GetToggleForCommand(7), 1);
    EXPECT_EQ(context.GetPrintPage(5), context.GetNoneValue());
    EXPECT_EQ(context.GetPictureStem(5).GetLength(), 0);
    EXPECT_EQ(context.GetPlaceCount(), 0);
    QMCOptionContext::SetCurrent(&context);
    for (std::int32_t command = 1; command <= 20; ++command)
        if (command != QMCOptionAction::kPrinterSetup) RunOption(command);
    QMCOptionContext::SetCurrent(nullptr);
    plat::headless::Reset(0);
}
