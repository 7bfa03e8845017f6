// The flag list on a stage panel: a Collage of "FlagData" in "FourColumns".
// Ten flags make rows of 4, 4 and 2, the last row drawn and reachable; the
// neighbours end at the list's ends; definitions with bad counts are
// refused; pictures load once; the highlight shows over enabled flags
// only; disabled flags show the arrow, play no click and cannot be chosen.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/QMCDeferredQueue.h"
#include "app/QMCMediaService.h"
#include "app/QMCMainFrame.h"
#include "media/QMCMediaPlayer.h"
#include "platform/paths.h"
#include "media/QMCMediaServices.h"
#include "media/QMCWaveActions.h"
#include "core/QMCArchive.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCCollage.h"
#include "app/QMCKeyMessage.h"
#include "platform/keys.h"
#include "platform/win_messages.h"
#include "tests/stage/StageSupport.h"
#include "tests/support/Concat.h"
#include "title/screens/QMCFlagList.h"
#include "title/screens/QMCNavSoundAction.h"
#include "tools/lib/WaveWriter.h"

using namespace pwtest;

namespace {

constexpr std::int32_t kFlags = 10;
constexpr std::int32_t kDisabled = 2;
constexpr std::uint8_t kHighlightColour = 200;
// The colour of flag i's picture.
std::uint8_t FlagColour(std::int32_t i) { return static_cast<std::uint8_t>(20 + i); }

struct FlagDefinition {
    std::int32_t count = kFlags;  // the count written
    std::int32_t written = kFlags;  // the flags written
    std::string highlight = "hi";
    std::string sound;
    bool cut = false;  // the last string left out
};

Rec FlagRecord(const FlagDefinition& d) {
    Rec r;
    auto text = [&r](const std::string& s) {
        r.I16(static_cast<std::int32_t>(s.size()));
        for (char ch : s) r.Raw({static_cast<std::uint8_t>(ch)});
    };
    r.I32(d.count);
    for (std::int32_t i = 0; i < d.written; ++i) {
        text(std::to_string(i));
        r.I32(240).I32(241).I32(240).I16(i == kDisabled ? 0 : 1);
    }
    r.I16(0).I16(7);  // rows 8 pixels high
    text(d.highlight);
    text("f");
    if (!d.cut) text(d.sound);
    return r;
}

class FlagListTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        RegisterFlagList();
        RegisterWaveClasses();
        RegisterNavSoundAction();
        frame_ = new QMCMainFrame();
        QMCMainFrame::Set(frame_);
        for (std::int32_t i = 0; i < kFlags; ++i) {
            WritePicture(pwtest::Concat("f", i), 8, 6, std::vector<std::uint8_t>(48, FlagColour(i)));
        }
        WritePicture("fhi", 4, 4, std::vector<std::uint8_t>(16, kHighlightColour));
    }
    void TearDown() override {
        QMCMainFrame::Set(nullptr);
        delete frame_;
        GetDataSourceRegistry().Unregister("FlagData");
        GetListStyleRegistry().Unregister("FourColumns");
        StageTest::TearDown();
    }

    // A collage of the flags over the top 24 rows of the screen (16 pixels
    // a column); null when refused.
    QMCCollage* AddList(const FlagDefinition& d) {
        Common c;
        c.id = 30;
        c.rect = QMCRect(0, 0, 64, 24);
        Rec r = CommonRecord(c);
        r.Raw({0, 0, 0}).I32(0);
        for (const char* name : {"FlagData", "FourColumns"}) {
            r.I16(static_cast<std::int32_t>(std::string(name).size()));
            for (const char* p = name; *p != 0; ++p) r.Raw({static_cast<std::uint8_t>(*p)});
        }
        r.Append(FlagRecord(d));
        auto* collage = static_cast<QMCCollage*>(ReadInto(new QMCCollage(), r, QMCObjectTypeId(KwObj::Collage)));
        if (collage != nullptr) {
            EXPECT_EQ(collage->Create(), 1);
        }
        return collage;
    }

    // The navigation sounds queued since the last call; the queue is emptied.
    int QueuedWaves() {
        int waves = 0;
        for (QMCActionBase* a : QueuedActions(*queue)) waves += dynamic_cast<QMCPlayNavSoundAction*>(a) != nullptr ? 1 : 0;
        queue->Clear();
        return waves;
    }

    static QMCFlagData& Data(QMCCollage* collage) { return *static_cast<QMCFlagData*>(collage->GetDataSource()); }

    std::uint8_t Pixel(int x, int y) {
        const Bytes pixels = Screen();
        return pixels[static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)];
    }

    QMCMainFrame* frame_ = nullptr;
    QMCServiceScope<QMCMediaService> media_{GetMediaPlayers()};
};

TEST_F(FlagListTest, DefinitionsWithBadCountsAreRefused) {
    struct Case {
        const char* name;
        FlagDefinition d;
        bool accepted;
    };
    FlagDefinition negative;
    negative.count = -1;
    negative.written = 0;
    FlagDefinition pastData;
    pastData.count = 100000;
    FlagDefinition shortOne;
    shortOne.count = kFlags + 1;
    FlagDefinition cut;
    cut.cut = true;
    FlagDefinition none;
    none.count = none.written = 0;
    const std::vector<Case> cases = {
        {"ten", FlagDefinition(), true},         {"none", none, true},
        {"negative count", negative, false},     {"count past the data", pastData, false},
        {"one flag short", shortOne, false},     {"strings cut short", cut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMCCollage* collage = AddList(c.d);
        EXPECT_EQ(collage != nullptr, c.accepted);
        if (collage != nullptr) {
            EXPECT_EQ(Data(collage).GetCount(), c.d.count);
            panel->GetObjectList().Remove(collage);  // deletes it
        }
    }
}

TEST_F(FlagListTest, TenFlagsMakeThreeRowsWithTheLastOnePartial) {
    QMCCollage* collage = AddList(FlagDefinition());
    ASSERT_NE(collage, nullptr);
    QMCListStyle& style = *collage->GetListStyle();
    EXPECT_EQ(style.GetItemSize(), 8);
    EXPECT_EQ(style.GetExtent(), 3);  // 4 + 4 + 2: the partial row counts
    EXPECT_EQ(collage->GetVisibleCount(), 3);
    EXPECT_EQ(collage->GetSelectedIndex(), -1);
    struct Neighbours {
        std::int32_t item, next, previous;
    };
    for (const Neighbours& n : {Neighbours{-1, 0, 9}, Neighbours{-2, -1, 9}, Neighbours{0, 1, -1},
                                Neighbours{3, 4, 2}, Neighbours{8, 9, 7}, Neighbours{9, -1, 8}, Neighbours{10, -1, 9},
                                Neighbours{11, -1, -1}}) {
        SCOPED_TRACE(n.item);
        EXPECT_EQ(style.Next(n.item), n.next);
        EXPECT_EQ(style.Previous(n.item), n.previous);
    }
    EXPECT_EQ(style.CallItemFunction1(9), 2);
    EXPECT_EQ(style.CallItemFunction2(9), 3);
    // Row look-ups answer whole rows, also past the end of the list.
    EXPECT_EQ(style.ItemAtPosition(0), 0);
    EXPECT_EQ(style.ItemAtPosition(2), 8);
    EXPECT_EQ(style.ItemAtPosition(3), 12);
    EXPECT_EQ(style.LastItemAtPosition(0), -1);
    EXPECT_EQ(style.LastItemAtPosition(2), 7);
    EXPECT_EQ(style.LastItemAtPosition(3), 11);
    EXPECT_EQ(style.GetItemRect(collage, 6), QMCRect(32, 8, 48, 16));
    EXPECT_EQ(style.GetItemRect(collage, 9), QMCRect(16, 16, 32, 24));
    // Points find their items; the empty end of the last row finds none.
    EXPECT_EQ(style.ItemAt(collage, QMCPoint(50, 3)), 3);
    EXPECT_EQ(style.ItemAt(collage, QMCPoint(20, 20)), 9);
    EXPECT_EQ(style.ItemAt(collage, QMCPoint(40, 20)), -1);
    EXPECT_EQ(style.ItemAt(collage, QMCPoint(20, 30)), -1);

    ClearScreen(0);
    ASSERT_EQ(collage->Draw(nullptr, nullptr), 1);
    for (std::int32_t i = 0; i < kFlags; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Pixel(16 * (i % 4) + 2, 8 * (i / 4) + 2), FlagColour(i));
    }
    EXPECT_EQ(Pixel(40, 18), 0);
}

// Page Down lands on the last flag of the last row: the row look-up past
// the end is kept within the flags.
TEST_F(FlagListTest, PageDownStopsAtTheLastFlag) {
    QMCCollage* collage = AddList(FlagDefinition());
    ASSERT_NE(collage, nullptr);
    Common c;
    c.id = 50;
    c.rect = QMCRect(0, 0, 64, 24);
    Rec r = CommonRecord(c);
    r.I16(1).I32(30).I16(0).I16(0).I32(0).I16(0);
    auto* group = static_cast<QMCGroupCollage*>(ReadInto(new QMCGroupCollage(), r, QMCObjectTypeId(KwObj::GroupCollage)));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Create(), 1);
    ASSERT_EQ(group->GetCollage(), collage);
    for (std::int32_t from : {0, 1, 5, 9}) {
        collage->SelectItem(from, kSelectProgram);
        EXPECT_EQ(group->OnKey(QMCKeyMessage(plat::WM_KEYDOWN, plat::VK_NEXT, 0)), 1);
        EXPECT_EQ(collage->GetSelectedIndex(), 9) << from;
    }
}

TEST_F(FlagListTest, PicturesLoadOnceAndTheHighlightShowsOverEnabledFlagsOnly) {
    QMCCollage* collage = AddList(FlagDefinition());
    ASSERT_NE(collage, nullptr);
    ASSERT_EQ(Data(collage).HasHighlight(), 1);
    collage->SelectItem(1, kSelectProgram);
    ClearScreen(0);
    collage->Draw(nullptr, nullptr);
    EXPECT_EQ(Data(collage).GetLoadedPictureCount(), kFlags);
    EXPECT_EQ(Pixel(17, 1), kHighlightColour);
    EXPECT_EQ(Pixel(22, 1), FlagColour(1));  // past the highlight's four pixels
    // Drawn again without the files: the pictures are the ones kept.
    for (std::int32_t i = 0; i < kFlags; ++i) std::filesystem::remove(dataDir / pwtest::Concat("f", i, ".dib"));
    collage->SelectItem(kDisabled, kSelectProgram);
    ClearScreen(0);
    collage->Draw(nullptr, nullptr);
    EXPECT_EQ(Pixel(17, 1), FlagColour(1));
    EXPECT_EQ(Pixel(33, 1), FlagColour(kDisabled));  // selected, disabled: no highlight

    // No highlight name: enabled flags stay undecorated.
    FlagDefinition plain;
    plain.highlight.clear();
    panel->GetObjectList().Remove(collage);
    for (std::int32_t i = 0; i < kFlags; ++i) {
        WritePicture(pwtest::Concat("f", i), 8, 6, std::vector<std::uint8_t>(48, FlagColour(i)));
    }
    collage = AddList(plain);
    ASSERT_NE(collage, nullptr);
    EXPECT_EQ(Data(collage).HasHighlight(), 0);
    collage->SelectItem(1, kSelectProgram);
    ClearScreen(0);
    collage->Draw(nullptr, nullptr);
    EXPECT_EQ(Pixel(17, 1), FlagColour(1));
}

TEST_F(FlagListTest, DisabledFlagsShowTheArrowPlayNoClickAndCannotBeChosen) {
    FlagDefinition d;
    d.sound = "click";
    // The click is a navigation sound of the title's data folder.
    const QMCString clickPath = ResolveMediaFile(QMCString("click"), ".wav", nullptr, 0);
    pwtools::WriteBytes(plat::ResolvePath(clickPath.GetData()).path, pwtools::PcmWaveFile(1, 11025, 8, pwtools::Samples(64, 0)));
    QMCCollage* collage = AddList(d);
    ASSERT_NE(collage, nullptr);
    QMCFlagData& data = Data(collage);
    cursors.clear();
    collage->OnMouseMove(QMCPoint(2, 2));
    collage->OnMouseMove(QMCPoint(34, 2));
    EXPECT_EQ(cursors, (std::vector<std::string>{"Hand", "Arrow"}));

    // A press on an enabled flag queues its click; on a disabled one none.
    EXPECT_EQ(data.ActivateItem(kDisabled, QMCFlagData::kClickCode), kDisabled);
    EXPECT_EQ(data.ActivateItem(0, kSelectProgram), 0);
    EXPECT_EQ(QueuedWaves(), 0);
    EXPECT_EQ(data.ActivateItem(0, QMCFlagData::kClickCode), 0);
    EXPECT_EQ(QueuedWaves(), 1);

    // Choosing: nothing selected and a disabled flag do nothing; an enabled
    // flag is selected, and without a title state to navigate no busy state
    // is left behind.
    EXPECT_EQ(data.Choose(-1, 0), 0);
    EXPECT_EQ(data.ChooseItem(kDisabled), 0);
    EXPECT_EQ(data.ChooseItem(kFlags), 0);
    EXPECT_EQ(collage->GetSelectedIndex(), -1);
    EXPECT_EQ(data.ChooseItem(5), 1);
    EXPECT_EQ(collage->GetSelectedIndex(), 5);
    EXPECT_EQ(frame_->IsBusy(), 0);
}

}  // namespace
