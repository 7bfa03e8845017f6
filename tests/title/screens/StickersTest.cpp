// The sticker book on the headless engine, over page data made here: the
// page a sticker lands on, a sticker held twice, the sticker places by the
// user's progress, the rosette at thirty stickers (and not at 29, 31 or once
// seen), the name box, and records with ids outside the stickers refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/QMCTitleStateService.h"
#include "app/QMCWatch.h"
#include "platform/msgbox.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCPageActions.h"
#include "tests/support/RefuseWrites.h"
#include "tests/title/screens/TitleActionsFixture.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCTitleStateServices.h"
#include "title/screens/QMCStickers.h"
#include "title/screens/QMCTitlePage.h"
#include "title/screens/QMCTitlePanels.h"
#include "tools/lib/AniWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/StickerRecords.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtest {
namespace {

// Page 1 plain; 10 holds stickers 0 and 1 and the name box, 11 sticker 2
// (no name box), 12 the rosette. Stickers 0-1 show on 10, 2-29 on 11, the
// rosette on 12.
constexpr std::uint32_t kStart = 1;
constexpr std::uint32_t kFirstBook = 10;
constexpr std::uint32_t kSecondBook = 11;
constexpr std::uint32_t kRosettePage = 12;
constexpr std::int32_t kNameBox = 100;

class StickersTest : public TitleActionsTest {
protected:
    void SetUp() override {
        TitleActionsTest::SetUp();
        RegisterTitlePanels();
        RegisterTitlePageClass();
        RegisterStickerScreens();
        ASSERT_NO_FATAL_FAILURE(WritePageData());
        titleState_.emplace(GetTitleStateService());
        ASSERT_NO_FATAL_FAILURE(InstallTitleState(
            [this](pwtools::TitleStateBlock& block) {
                block.stickerPages.clear();
                for (std::int32_t id = 0; id < CatalogueEntries(); ++id)
                    block.stickerPages.push_back(id < 2                   ? kFirstBook
                                                 : id < stickers::kRosette ? kSecondBook
                                                                           : kRosettePage);
            },
            host_, state_));
        QMCUserRow row;
        row.name = "Alice";
        const std::int32_t id = state_->GetUserSession().GetUsersTable().AddUser(row);
        ASSERT_GE(id, 0);
        user_ = state_->GetCurrentUser();
        ASSERT_NE(user_, nullptr);
        ASSERT_EQ(user_->Load(id), 1);
        ASSERT_EQ(QMCFramePages::OpenPage(kStart, 0, 0), 1);
        Pump();
    }
    // How many stickers the catalogue has pages for.
    virtual std::int32_t CatalogueEntries() const { return stickers::kRosette + 1; }
    void TearDown() override {
        QMCFramePages::Reset();
        titleState_.reset();
        TitleActionsTest::TearDown();
    }

    void WritePageData() {
        pwtools::PageDataWriter w;
        const pwtools::TemplateRecord t = PlainTemplate(1);
        w.templates.push_back(t);
        pwtools::TemplateRecord book = t;
        book.id = 2;
        book.panels[0].type = KwPanel::StickerPanel;
        w.templates.push_back(book);
        w.startPageIds = {kStart};
        const auto sticker = [&w](std::int32_t objectId, std::int32_t stickerId) {
            pwtools::StickerRecord r;
            r.common.id = objectId;
            r.common.rect = QMCRect(40 * objectId, 40, 40 * objectId + 32, 72);
            r.animation = "slap" + std::to_string(stickerId);
            r.emptyPicture = w.AddString("empty");
            r.stickerPicture = w.AddString("st" + std::to_string(stickerId));
            r.stickerId = stickerId;
            return pwtools::StickerObject(r);
        };
        pwtools::EditBoxRecord nameBox;
        nameBox.common.id = kNameBox;
        nameBox.common.rect = QMCRect(100, 300, 340, 326);
        const auto page = [&w](std::uint32_t id, bool isBook, std::vector<pwtools::PanelObjectRecord> objects,
                               std::int32_t nameBoxId) {
            pwtools::PanelInstanceRecord panel;
            panel.id = 1;
            panel.objects = std::move(objects);
            pwtools::PageRecord record;
            record.templateId = isBook ? 2 : 1;
            record.name = w.AddString("p" + std::to_string(id));
            record.panels = {isBook ? pwtools::PagePanelRecord{KwPanel::StickerPanel,
                                                               pwtools::StickerPanelInstance(panel, nameBoxId)}
                                    : pwtools::PagePanelRecord{KwPanel::Display, panel}};
            ASSERT_TRUE(w.SetBlock(static_cast<std::int32_t>(id), [record](QMCOutArchive& out) { pwtools::WritePage(out, record); }));
        };
        page(kStart, false, {}, 0);
        page(kFirstBook, true, {sticker(1, 0), sticker(2, 1), pwtools::EditBoxObject(nameBox)}, kNameBox);
        page(kSecondBook, true, {sticker(1, 2)}, kNameBox);
        page(kRosettePage, true, {sticker(1, stickers::kRosette)}, 0);
        LoadPageData(w);
    }

    static QMCSticker* FrontSticker(std::int32_t objectId) {
        QMCPanel* panel = FrontPanel();
        return panel != nullptr ? dynamic_cast<QMCSticker*>(panel->FindObjectById(objectId)) : nullptr;
    }
    void Award(std::int32_t stickerId) {
        QMCStickerbookAction action;
        action.SetSticker(stickerId, FrontPanel());
        EXPECT_EQ(action.Trigger(), 1);
        Pump();
    }
    // Gives the user the stickers 0..count-1, all slapped on.
    void Hold(std::int32_t count) {
        user_->ClearStickers();
        for (std::int32_t id = 0; id < count; ++id) {
            user_->AddSticker(id);
            user_->SlapSticker(id);
        }
    }

    QMCTitleState* state_ = nullptr;
    QMCUserRecord* user_ = nullptr;
    FakeUserRecordHost host_;
    std::optional<QMCServiceScope<QMCTitleStateService>> titleState_;
};

TEST_F(StickersTest, AnAwardedStickerLandsOnItsCataloguePage) {
    struct Case {
        std::int32_t sticker;
        std::uint32_t page;
    };
    // The first entry belongs to sticker 0; a sticker held already still
    // changes to its page without growing the list.
    const Case cases[] = {{0, kFirstBook}, {2, kSecondBook}, {29, kSecondBook}, {1, kFirstBook}, {0, kFirstBook}};
    std::size_t held = 0;
    for (const Case& c : cases) {
        GoTo(kStart);
        const bool had = user_->HasSticker(c.sticker) != 0;
        Award(c.sticker);
        if (!had) ++held;
        EXPECT_EQ(FrontId(), c.page) << c.sticker;
        EXPECT_NE(user_->HasSticker(c.sticker), 0) << c.sticker;
        EXPECT_EQ(user_->GetStickers().size(), held) << c.sticker;
    }
}

// With nobody logged in a sticker is awarded to the record all the same:
// the book turns to the sticker's page, which shows it earned, and the
// rosette comes at thirty. No table is written (there is no user -1).
// (The action answered 0 and did nothing.)
TEST_F(StickersTest, WithNobodyLoggedInAStickerGoesToTheRecordAndItsPage) {
    struct Case {
        std::int32_t sticker;
        std::int32_t held;  // stickers held before, 0..held-1
        std::uint32_t page;
        std::int32_t place;  // the sticker's place on that page; 0 for none
    };
    const Case cases[] = {{0, 0, kFirstBook, 1}, {2, 0, kSecondBook, 1}, {1, 1, kFirstBook, 2},
                          {29, 29, kRosettePage, 1}};
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    QMCUserSession& session = state_->GetUserSession();
    const std::string stickersBefore = bytes(session.GetStickersTable().GetPath());
    const std::string usersBefore = bytes(session.GetUsersTable().GetPath());
    user_->Forget();
    ASSERT_EQ(user_->GetUserId(), QMCUserRecord::kNoUser);
    for (const Case& c : cases) {
        SCOPED_TRACE("sticker " + std::to_string(c.sticker));
        GoTo(kStart);
        Hold(c.held);
        user_->SetSeenRosette(0);
        Award(c.sticker);
        EXPECT_EQ(FrontId(), c.page);
        EXPECT_NE(user_->HasSticker(c.sticker), 0);
        if (c.place != 0) {
            ASSERT_NE(FrontSticker(c.place), nullptr);
            EXPECT_EQ(FrontSticker(c.place)->IsLacking(), 0);
        }
        // The thirtieth opens the book on its page, which awards the rosette.
        const bool rosette = c.held + 1 == stickers::kRosette;
        EXPECT_EQ(user_->HasSticker(stickers::kRosette) != 0, rosette);
        EXPECT_EQ(user_->GetRow().seenRosette != 0, rosette);
        EXPECT_EQ(frame_->IsBusy(), 0);
    }
    EXPECT_EQ(bytes(session.GetStickersTable().GetPath()), stickersBefore);
    EXPECT_EQ(bytes(session.GetUsersTable().GetPath()), usersBefore);
}

TEST_F(StickersTest, StickerPlacesFollowTheUsersProgress) {
    user_->AddSticker(1);
    GoTo(kFirstBook);
    QMCSticker* lacking = FrontSticker(1);
    QMCSticker* earned = FrontSticker(2);
    ASSERT_NE(lacking, nullptr);
    ASSERT_NE(earned, nullptr);
    EXPECT_NE(lacking->IsLacking(), 0);
    EXPECT_EQ(lacking->HasPendingAnimation(), 0);
    EXPECT_EQ(lacking->GetPageCloseIfClicked(), 0);
    EXPECT_EQ(earned->IsLacking(), 0);
    EXPECT_NE(earned->HasPendingAnimation(), 0);
    EXPECT_STREQ(earned->GetAnimationName().CStr(), "slap1");
    // Opening the page slapped the earned sticker on; the next opening
    // plays nothing.
    EXPECT_NE(user_->IsStickerSlappedOn(1), 0);
    EXPECT_EQ(user_->IsStickerSlappedOn(0), 0);
    GoTo(kStart);
    GoTo(kFirstBook);
    ASSERT_NE(FrontSticker(2), nullptr);
    EXPECT_EQ(FrontSticker(2)->HasPendingAnimation(), 0);
    EXPECT_EQ(FrontSticker(2)->IsLacking(), 0);
}

TEST_F(StickersTest, TheRosetteComesAtThirtyStickersOnce) {
    struct Case {
        std::int32_t held;
        QMCFlag seen;
        bool awarded;
    };
    const Case cases[] = {{29, 0, false}, {30, 1, false}, {31, 0, false}, {30, 0, true}};
    for (const Case& c : cases) {
        GoTo(kStart);
        Hold(c.held);
        user_->SetSeenRosette(c.seen);
        GoTo(kSecondBook);
        const bool rosette = user_->HasSticker(stickers::kRosette) != 0 && c.held == 30;
        EXPECT_EQ(rosette, c.awarded) << c.held << " held, seen " << c.seen;
        EXPECT_EQ(FrontId(), c.awarded ? kRosettePage : kSecondBook) << c.held << " held, seen " << c.seen;
        if (c.awarded) {
            EXPECT_NE(user_->GetRow().seenRosette, 0);
            EXPECT_NE(user_->IsStickerSlappedOn(stickers::kRosette), 0);
            // Its animation has no file here: the busy state still ends.
            EXPECT_EQ(frame_->IsBusy(), 0);
        }
    }
    // SEENROSETTE kept: opening the book again awards nothing more.
    const std::size_t count = user_->GetStickers().size();
    GoTo(kSecondBook);
    EXPECT_EQ(FrontId(), kSecondBook);
    EXPECT_EQ(user_->GetStickers().size(), count);
}

TEST_F(StickersTest, TheBookOpensWhenTheRosetteAwardCannotBeQueued) {
    GoTo(kSecondBook);
    auto* panel = dynamic_cast<QMCStickerPanel*>(FrontPanel());
    ASSERT_NE(panel, nullptr);
    Hold(30);
    user_->SetSeenRosette(0);
    // No queue to run the award: the page still opens, and the busy state
    // begun for the rosette does not outlive it.
    frame_->SetDeferredQueue(nullptr);
    EXPECT_EQ(panel->OnOpen(), 1);
    EXPECT_EQ(frame_->IsBusy(), 0);
    EXPECT_NE(user_->GetRow().seenRosette, 0);
    frame_->SetDeferredQueue(new QMCDeferredQueue());
}

// A sticker earned while its page shows sets up its slap-on, and the
// page's opening queues it as a copy that the sticker owns. A page change
// that runs before the queue does frees the sticker with its page: the copy
// then opens no player for it and plays nothing.
TEST_F(StickersTest, ASlapOnQueuedBehindAPageChangePlaysNothing) {
    GoTo(kFirstBook);
    QMCSticker* sticker = FrontSticker(1);
    ASSERT_NE(sticker, nullptr);
    user_->AddSticker(0);
    ASSERT_EQ(sticker->Create(), 1);
    ASSERT_EQ(sticker->OnOpen(), 1);
    QMCChangePageAction change;
    change.SetTarget(kStart, -1);
    ASSERT_EQ(change.Execute(), 1);
    const std::int32_t playersBefore = GetMediaPlayerList().GetCount();
    Pump();
    EXPECT_EQ(FrontId(), kStart);
    EXPECT_EQ(GetMediaPlayerList().GetCount(), playersBefore);
    EXPECT_NE(user_->IsStickerSlappedOn(0), 0);
}

// Two stickers earned at once, their slap-ons real animations: the first
// plays while the second waits on the queue behind it. The book left at
// once (as a click on it does) frees both stickers; the first animation's
// frames and end find no owner to draw in or to tell, the second's copy
// plays nothing, and the next page shows.
TEST_F(StickersTest, TheBookLeftWhileItsSlapOnsPlayLeavesThemNoOwner) {
    for (const char* name : {"slap0.ani", "slap1.ani"})
        ASSERT_TRUE(pwtools::WriteAniFile(pwtools::SampleAnimation(), (dir_ / name).string()));
    user_->AddSticker(0);
    user_->AddSticker(1);
    GoTo(kFirstBook);
    EXPECT_NE(user_->IsStickerSlappedOn(0), 0);
    EXPECT_NE(user_->IsStickerSlappedOn(1), 0);
    GoTo(kStart);
    plat::headless::RunFor(5000);
    Pump();
    EXPECT_EQ(FrontId(), kStart);
}

TEST_F(StickersTest, TheRosetteSeenIsKeptAcrossASave) {
    Hold(30);
    user_->SetSeenRosette(0);
    GoTo(kSecondBook);
    ASSERT_EQ(FrontId(), kRosettePage);
    GoTo(kStart);
    // Saved and read back: SEENROSETTE, the rosette and its slap are kept,
    // so a later opening of the book awards nothing.
    const std::int32_t id = user_->GetUserId();
    ASSERT_EQ(user_->Save(), 1);
    user_->Forget();
    ASSERT_EQ(user_->Load(id), 1);
    EXPECT_NE(user_->GetRow().seenRosette, 0);
    EXPECT_EQ(user_->GetStickers().size(), 31u);
    EXPECT_NE(user_->IsStickerSlappedOn(stickers::kRosette), 0);
    user_->ClearStickers();
    Hold(30);
    GoTo(kSecondBook);
    EXPECT_EQ(FrontId(), kSecondBook);
    EXPECT_EQ(user_->HasSticker(stickers::kRosette), 0);
}

// A rosette the stickers table refuses is told at its award and not
// earned: the book stays on its page, the busy state begun for the
// rosette's animation ends, and the book offers it again at its next
// opening. (It was kept unsaved with SEENROSETTE set, and lost at the
// close, never to be offered again.)
TEST_F(StickersTest, ARosetteItsTableRefusesIsOfferedAgain) {
    Hold(30);
    user_->SetSeenRosette(0);
    {
        RefuseWrites refuse(state_->GetUserSession().GetStickersTable().GetPath());
        plat::ClearMessageBoxLog();
        plat::SetMessageBoxAnswers({plat::IDIGNORE});
        GoTo(kSecondBook);
        // The sounds and animations are missing here; of the table's
        // messages there is one.
        std::vector<std::string> told;
        for (const plat::MessageBoxRecord& box : plat::GetMessageBoxLog())
            if (box.text.rfind("[1018]", 0) == 0) told.push_back(box.text);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("stickers.dbf"), std::string::npos) << told[0];
        EXPECT_EQ(user_->HasSticker(stickers::kRosette), 0);
        EXPECT_EQ(user_->GetRow().seenRosette, 0);
        EXPECT_EQ(frame_->IsBusy(), 0);
        EXPECT_EQ(FrontId(), kSecondBook);
    }
    GoTo(kStart);
    GoTo(kSecondBook);
    EXPECT_EQ(FrontId(), kRosettePage);
    EXPECT_NE(user_->HasSticker(stickers::kRosette), 0);
}

// A rosette whose SEENROSETTE the users table refuses (read-only, for a
// user without root) is told at its award, once: the rosette and its flag
// are one change, so neither is kept (a rosette without its flag could
// never be offered again once the book is cleared, and a run that ended
// between the two left one without the other); the book stays where it is
// and offers the rosette again at its next opening, and a save after it
// tells nothing more.
TEST_F(StickersTest, ARosetteWhoseFlagTheUsersTableRefusesIsToldAtItsAward) {
    Hold(30);
    const auto told = [] {
        std::vector<std::string> texts;
        for (const plat::MessageBoxRecord& box : plat::GetMessageBoxLog())
            if (box.text.rfind("[1018]", 0) == 0) texts.push_back(box.text);
        return texts;
    };
    RefuseWrites refuse(state_->GetUserSession().GetUsersTable().GetPath());
    plat::ClearMessageBoxLog();
    plat::SetMessageBoxAnswers({plat::IDIGNORE, plat::IDIGNORE});
    GoTo(kSecondBook);
    const std::vector<std::string> atAward = told();
    ASSERT_EQ(atAward.size(), 1u);
    EXPECT_NE(atAward[0].find("users.dbf"), std::string::npos) << atAward[0];
    EXPECT_EQ(user_->HasSticker(stickers::kRosette), 0);
    EXPECT_EQ(user_->GetRow().seenRosette, 0);
    EXPECT_EQ(FrontId(), kSecondBook);
    EXPECT_EQ(state_->GetUserSession().GetStickersTable().CountUserRows(user_->GetUserId()), 30);
    user_->Save();
    EXPECT_EQ(told().size(), 1u);
}

TEST_F(StickersTest, TheNameBoxShowsTheUserAndIsLocked) {
    GoTo(kFirstBook);
    auto* box = dynamic_cast<QMCEditBox*>(FrontPanel()->FindObjectById(kNameBox));
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetText().CStr(), "Alice");
    EXPECT_NE(box->TestStateFlags(kStateDisabled), 0);
    auto* panel = dynamic_cast<QMCStickerPanel*>(FrontPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetStickerIds(), (std::vector<std::int32_t>{0, 1}));
    // A book page without the box opens all the same.
    GoTo(kSecondBook);
    EXPECT_EQ(FrontId(), kSecondBook);
}

TEST_F(StickersTest, IdsOutsideTheStickersAreRefused) {
    for (const std::int32_t id : {-1, 31, 1000}) {
        EXPECT_EQ(ReadRecord(pwtools::StickerbookRecord(id)), nullptr) << id;
        GoTo(kStart);
        QMCStickerbookAction action;
        action.SetSticker(id, FrontPanel());
        EXPECT_EQ(action.Execute(), 0) << id;
        EXPECT_EQ(user_->HasSticker(id), 0) << id;
    }
    EXPECT_NE(ReadRecord(pwtools::StickerbookRecord(30)), nullptr);
    // A Sticker whose id is past the rosette is refused with its page.
    pwtools::PageDataWriter w;
    pwtools::StickerRecord bad;
    bad.stickerId = 31;
    const std::vector<std::uint8_t> bytes =
        pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::WriteSticker(out, bad); });
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCStickerPanel panel;
    QMCSticker sticker;
    EXPECT_EQ(sticker.ReadDefinition(archive, &panel, g_Obj_Sticker), 0);
    EXPECT_TRUE(panel.GetStickerIds().empty());
}

// A catalogue shorter than the stickers: a sticker past its end is kept but
// has no page to change to, and nothing is looked up past the list.
class ShortCatalogueTest : public StickersTest {
protected:
    std::int32_t CatalogueEntries() const override { return 2; }
};

TEST_F(ShortCatalogueTest, AStickerPastTheCatalogueIsKeptWithoutAPage) {
    for (const std::int32_t id : {2, 29, stickers::kRosette}) {
        GoTo(kStart);
        QMCStickerbookAction action;
        action.SetSticker(id, FrontPanel());
        EXPECT_EQ(action.Execute(), 0) << id;
        Pump();
        EXPECT_EQ(FrontId(), kStart) << id;
        EXPECT_NE(user_->HasSticker(id), 0) << id;
    }
    Award(1);
    EXPECT_EQ(FrontId(), kFirstBook);
}

}  // namespace
}  // namespace pwtest
