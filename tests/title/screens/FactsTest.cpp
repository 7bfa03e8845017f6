// The fact file's pictures picked by message (bad indexes and more than six
// names refused) and the A-Z bar: tab choice by click (the later of two
// overlapping tabs, entry 0 between tabs, a repeat click quiet), choice by
// row, the group told of a new tab, and bars without tabs or with counts
// past their record.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCMainFrame.h"
#include "app/QMCMediaService.h"
#include "core/QMCArchive.h"
#include "core/QMCProfileSettings.h"
#include "core/QMCService.h"
#include "media/QMCMediaServices.h"
#include "media/QMCWaveActions.h"
#include "platform/paths.h"
#include "script/QMCAction.h"
#include "script/QMCScriptTypeIds.h"
#include "tests/stage/StageSupport.h"
#include "title/screens/QMCFacts.h"
#include "title/screens/QMCNavSoundAction.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/WaveWriter.h"

using namespace pwtest;

namespace {

struct Tab {
    const char* highlight;
    std::int32_t first, last, left, width;
};

// A group that keeps the notices its members send.
class NoticeGroup : public QMCGroupCollage {
public:
    QMCFlag OnObjectMessage(std::int32_t message, std::int32_t, std::int32_t, std::int32_t) override {
        notices.push_back(message);
        return 0;
    }
    std::vector<std::int32_t> notices;
};

class FactsTest : public StageTest {
protected:
    // A tab click stops the media and plays the click sound through the
    // program's players.
    QMCServiceScope<QMCMediaService> media_{GetMediaPlayers()};

    void SetUp() override {
        StageTest::SetUp();
        RegisterWaveClasses();
        RegisterNavSoundAction();
        SetStrings({"fact0", "fact1", "fact2", "fact3", "fact4", "fact5", "fact6"});
        for (int i = 0; i < 2; ++i)
            WritePicture("fact" + std::to_string(i), 4, 4,
                         std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(10 + i)));
        WritePicture("tab", 10, 10, std::vector<std::uint8_t>(100, 7));
        pwtools::WriteBytes((dataDir / "click.wav").string(),
                            pwtools::PcmWaveFile(1, 11025, 8, pwtools::Samples(64, 0)));
    }

    template <class T>
    T* Read(T* object, const std::vector<std::uint8_t>& bytes, std::int16_t type) {
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        if (object->ReadDefinition(archive, panel.get(), QMCObjectTypeId(type)) == 0) {
            delete object;
            return nullptr;
        }
        EXPECT_EQ(archive.Remaining(), 0u);
        panel->AddObject(object);
        return object;
    }

    QMCFactFile* AddFactFile(const std::vector<std::uint32_t>& names, std::uint32_t storedCount) {
        return Read(new QMCFactFile(), pwtools::CaptureBytes([&](QMCOutArchive& out) {
                        pwtools::BitmapRecord r;
                        r.common.id = 1;
                        r.common.rect = QMCRect(0, 0, 4, 4);
                        pwtools::WriteBitmap(out, r);
                        out.WriteCount(storedCount);
                        for (std::uint32_t n : names) out.WriteUInt32(n);
                    }),
                    KwObj::FactFile);
    }

    QMCAZBar* AddBar(const std::vector<Tab>& tabs, std::uint32_t storedCount) {
        return Read(new QMCAZBar(), pwtools::CaptureBytes([&](QMCOutArchive& out) {
                        pwtools::DisplayObjectRecord r;
                        r.id = 2;
                        r.rect = QMCRect(0, 10, 100, 20);
                        pwtools::WriteDisplayObject(out, r);
                        out.WriteString("").WriteString("click").WriteCount(storedCount);
                        for (const Tab& t : tabs)
                            out.WriteString(t.highlight)
                                .WriteInt32(t.first)
                                .WriteInt32(t.last)
                                .WriteInt32(t.left)
                                .WriteInt32(t.width);
                    }),
                    KwObj::AZBar);
    }
};

TEST_F(FactsTest, FactFilePicturesByMessageWithIndexesChecked) {
    QMCFactFile* file = AddFactFile({1, 2, 3, 4, 5, 6}, 6);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Create(), 1);
    EXPECT_STREQ(file->GetFileName().CStr(), "fact0");
    EXPECT_STREQ(file->GetName(5).CStr(), "fact5");
    for (std::int32_t bad : {-1, 6, 1000, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(file->OnSendMessageInt(bad), 0) << bad;
        EXPECT_STREQ(file->GetFileName().CStr(), "fact0");
    }
    EXPECT_EQ(file->OnSendMessageInt(1), 1);
    EXPECT_STREQ(file->GetFileName().CStr(), "fact1");
    EXPECT_EQ(file->OnSendMessageInt(0), 1);
    EXPECT_STREQ(file->GetFileName().CStr(), "fact0");
}

TEST_F(FactsTest, FactFileRefusesSevenNamesAndCountsPastTheRecord) {
    EXPECT_EQ(AddFactFile({1, 2, 3, 4, 5, 6, 7}, 7), nullptr);
    EXPECT_EQ(AddFactFile({1, 2}, 3), nullptr);
    EXPECT_EQ(AddFactFile({1, 2}, 0xFFFFFFFFu), nullptr);
    QMCFactFile* empty = AddFactFile({}, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->OnSendMessageInt(0), 0);
}

TEST_F(FactsTest, BarClicksPickTheLaterTabAndEntryZeroBetweenTabs) {
    // A: items 0-7 at 0-9; B: 8-15 at 10-19; C overlaps B at 15-24, items 16-23.
    QMCAZBar* bar = AddBar({{"tab", 0, 7, 0, 10}, {"tab", 8, 15, 10, 10}, {"tab", 16, 23, 15, 10}}, 3);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Create(), 1);
    EXPECT_EQ(bar->GetSelected(), 0);
    NoticeGroup group;
    bar->SetGroup(&group);
    struct Case {
        QMCPoint point;
        std::int32_t selected;
        std::size_t redraws;  // total so far; the group told as often
    };
    const Case cases[] = {
        {QMCPoint(12, 12), 1, 1},  // B
        {QMCPoint(12, 12), 1, 1},  // B again: nothing
        {QMCPoint(17, 15), 2, 2},  // B and C: C wins
        {QMCPoint(50, 15), 0, 3},  // between tabs: entry 0
        {QMCPoint(12, 40), 0, 3},  // outside the bar
    };
    // The click sound plays at once, with the navigation sounds switched
    // off too: nothing is queued. It is found in the title's data folder.
    // A player tells its end through the main frame.
    const QMCString dataPath = GetProfileSettings().m_DataPath;
    GetProfileSettings().m_DataPath = plat::ToWindowsPath(dataDir.string()).c_str();
    auto frame = std::make_unique<QMCMainFrame>();
    QMCMainFrame::Set(frame.get());
    DisableActionType(g_Act_PlayNavSound);
    std::size_t before = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(bar->OnClick(c.point, 0), 1);
        // A new tab plays its click sound; nothing else does.
        EXPECT_EQ(IsAnyMediaPlaying() != 0, c.redraws != before) << c.point.x << "," << c.point.y;
        EXPECT_FALSE(QueuePosted()) << c.point.x << "," << c.point.y;
        StopAllMedia(0);
        before = c.redraws;
        EXPECT_EQ(bar->GetSelected(), c.selected) << c.point.x << "," << c.point.y;
        EXPECT_EQ(panel->redraws.size(), c.redraws) << c.point.x << "," << c.point.y;
        EXPECT_EQ(group.notices, std::vector<std::int32_t>(c.redraws, kGroupLetterChosen));
    }
    bar->OnClick(QMCPoint(20, 12), 0);
    EnableActionType(g_Act_PlayNavSound);
    GetProfileSettings().m_DataPath = dataPath;
    QMCMainFrame::Set(nullptr);
    EXPECT_EQ(bar->GetChosenPosition(), 4);  // item 16, four items a row
    // Rows: row 1 = item 4 (A), row 3 = item 12 (B), row 100 nothing.
    bar->ShowPosition(1);
    EXPECT_EQ(bar->GetSelected(), 0);
    bar->ShowPosition(3);
    EXPECT_EQ(bar->GetSelected(), 1);
    bar->ShowPosition(100);
    EXPECT_EQ(bar->GetSelected(), 1);
    bar->ShowPosition(INT32_MIN);
    EXPECT_EQ(bar->GetSelected(), 1);
    // Choosing by row tells the group nothing.
    EXPECT_EQ(group.notices.size(), 4u);
    bar->SetGroup(nullptr);
}

TEST_F(FactsTest, BarsWithoutTabsOrWithCountsPastTheRecord) {
    EXPECT_EQ(AddBar({{"tab", 0, 7, 0, 10}}, 2), nullptr);
    EXPECT_EQ(AddBar({}, 0x7FFFFFFFu), nullptr);
    QMCAZBar* empty = AddBar({}, 0);
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->Create(), 1);
    EXPECT_EQ(empty->Draw(screen.get(), nullptr), 1);
    EXPECT_EQ(empty->OnClick(QMCPoint(5, 15), 0), 1);
    EXPECT_EQ(empty->GetChosenPosition(), 0);
    empty->ShowPosition(0);
    EXPECT_EQ(empty->GetSelected(), 0);
    EXPECT_TRUE(panel->redraws.empty());
}

}  // namespace
