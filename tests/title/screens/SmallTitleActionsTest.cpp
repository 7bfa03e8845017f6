// The small title actions: messages to a display object of an open page
// (SendMessageEx at once, SendMessageInt through the deferred queue; a
// missing page, panel or object), and the ambient volume (per channel, the
// mean of the two on a single-volume output, nothing without an output).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/waveout.h"
#include "tests/title/screens/TitleActionsFixture.h"
#include "title/data/QMCTitleState.h"
#include "title/screens/QMCRandomMediaActions.h"
#include "title/screens/QMCSmallTitleActions.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/TitleActionRecords.h"

namespace pwtest {
namespace {

// The page, panel and object that every message record here addresses, matching what
// OpenMessagePage builds.
constexpr std::uint32_t kPage = 1;
constexpr std::int32_t kPanel = 1;
constexpr std::int32_t kObject = 4;

// Shared by every NotingHotspot and cleared in SetUp, so each test starts with nothing received.
std::vector<std::string> g_Received;

// A hotspot that notes the messages it is sent.
class NotingHotspot : public QMCHotspot {
public:
    // Notes the message and answers 1 whatever it is, so SendMessageEx's result never depends on
    // the value.
    QMCFlag OnSendMessage(const std::int32_t& message) override {
        g_Received.push_back("message " + std::to_string(message));
        return 1;
    }
    // Answers 0 only for the value 0; the test of the action's result relies on that to see the
    // object's answer passed through.
    QMCFlag OnSendMessageInt(std::int32_t value) override {
        g_Received.push_back("int " + std::to_string(value));
        return value == 0 ? 0 : 1;
    }
};

class SmallTitleActionsTest : public TitleActionsTest {
protected:
    void SetUp() override {
        TitleActionsTest::SetUp();
        RegisterSmallTitleActions();
        g_Received.clear();
    }
    // Page 1 (template 5): a Display panel 1 holding the noting hotspot 4.
    void OpenMessagePage(const std::vector<pwtools::PanelObjectRecord>& more = {}) {
        // The factory must be registered before LoadPageData so the loader builds a NotingHotspot
        // for the page's hotspot record.
        RegisterDisplayObjectClass(KwObj::Hotspot, []() -> QMCDisplayObject* { return new NotingHotspot(); });
        pwtools::PageDataWriter w;
        pwtools::TemplateRecord t;
        t.id = 5;
        t.size = QMCSize(640, 480);
        t.panelIds = {kPanel};
        pwtools::PanelRecord def;
        def.id = kPanel;
        def.size = QMCSize(640, 480);
        t.panels = {def};
        w.templates.push_back(t);
        pwtools::PageRecord page;
        page.templateId = 5;
        pwtools::PanelInstanceRecord panel;
        panel.id = kPanel;
        pwtools::HotspotRecord hotspot;
        hotspot.common.id = kObject;
        hotspot.common.rect = QMCRect(10, 10, 60, 60);
        panel.objects = {pwtools::HotspotObject(hotspot)};
        // Extra objects go after hotspot 4, so the hotspot is always read first and the extras
        // test what follows it.
        panel.objects.insert(panel.objects.end(), more.begin(), more.end());
        page.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
        w.AddBlock([](QMCOutArchive& out) { out.WriteInt32(0); });
        w.AddBlock([page](QMCOutArchive& out) { pwtools::WritePage(out, page); });
        LoadPageData(w);
        // An ASSERT here only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
        // stop the test. The Pump lets the open run before the page is looked up.
        ASSERT_EQ(QMCFramePages::OpenPage(kPage, 0, 0), 1);
        Pump();
        ASSERT_NE(QMCFramePages::FindPageById(kPage), nullptr);
    }
};

TEST_F(SmallTitleActionsTest, SendMessageExArrivesAtOnceAndSendMessageIntThroughTheQueue) {
    ASSERT_NO_FATAL_FAILURE(OpenMessagePage());
    // Both records come from one stream, Int first: read[0] sends the int 55, read[1] the message
    // 77.
    auto read = ReadRecords({pwtools::SendMessageIntRecord(kPage, kPanel, kObject, 55),
                             pwtools::SendMessageExRecord(kPage, kPanel, kObject, 77)});
    ASSERT_NE(read[0], nullptr);
    ASSERT_NE(read[1], nullptr);
    EXPECT_EQ(read[0]->Trigger(), 1);
    EXPECT_EQ(read[1]->Trigger(), 1);
    // Although the Int action was triggered first, only the message has arrived. The int waits on
    // the deferred queue until the Pump below, which makes the order 77 then 55.
    EXPECT_EQ(g_Received, (std::vector<std::string>{"message 77"}));
    Pump();
    EXPECT_EQ(g_Received, (std::vector<std::string>{"message 77", "int 55"}));
    // The object's answer is the action's.
    QMCSendMessageIntAction zero;
    // The last argument is the value sent; 0 makes the hotspot answer 0.
    zero.SetTarget(kPage, kPanel, kObject, 0);
    EXPECT_EQ(zero.Execute(), 0);
    // Disabled, SendMessageEx sends nothing.
    g_Received.clear();
    // While its type is disabled, Trigger still answers 1, yet nothing reaches the hotspot.
    DisableActionType(g_Act_SendMessageEx);
    EXPECT_EQ(read[1]->Trigger(), 1);
    EnableActionType(g_Act_SendMessageEx);
    EXPECT_TRUE(g_Received.empty());
}

// An Include object is read with the generic object's record, takes its
// place in the panel and leaves the objects after it readable.
TEST_F(SmallTitleActionsTest, AnIncludeObjectIsReadAndTheNextObjectAfterIt) {
    pwtools::DisplayObjectRecord include;
    include.id = 7;
    include.rect = QMCRect(100, 100, 200, 200);
    pwtools::HotspotRecord after;
    after.common.id = 8;
    after.common.rect = QMCRect(300, 300, 320, 320);
    // The Include object is written as a generic display object. If reading it took more or fewer
    // bytes, object 8 after it could not be found.
    ASSERT_NO_FATAL_FAILURE(OpenMessagePage(
        {pwtools::PanelObjectRecord{KwObj::Include, [include](QMCOutArchive& out) { pwtools::WriteDisplayObject(out, include); }},
         pwtools::HotspotObject(after)}));
    QMCPanel* panel = QMCFramePages::FindPageById(kPage)->FindPanelById(kPanel);
    ASSERT_NE(panel, nullptr);
    auto* object = dynamic_cast<QMCInclude*>(panel->FindObjectById(7));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetTypeId(), g_Obj_Include);
    EXPECT_EQ(object->GetWord(), 0);
    EXPECT_NE(panel->FindObjectById(8), nullptr);
}

TEST_F(SmallTitleActionsTest, AMissingPagePanelOrObjectSendsNothingAndSaysWhich) {
    ASSERT_NO_FATAL_FAILURE(OpenMessagePage());
    const struct {
        std::uint32_t page;
        std::int32_t panel;
        std::int32_t object;
        const char* said;
    } cases[] = {
        {9, kPanel, kObject, "page 9 is not open"},
        {kPage, 2, kObject, "page 1 has no panel 2"},
        {kPage, kPanel, 8, "panel 1 has no object 8"},
    };
    // Each case gets its own Capture of the Script channel, so a line from an earlier case cannot
    // satisfy a later one.
    for (const auto& c : cases) {
        const plat::debug::Capture lines({plat::debug::Channel::Script});
        QMCSendMessageIntAction toInt;
        toInt.SetTarget(c.page, c.panel, c.object, 1);
        QMCSendMessageExAction toMessage;
        toMessage.SetTarget(c.page, c.panel, c.object, 1);
        // Execute answers 0 here rather than queueing the message for later.
        EXPECT_EQ(toInt.Execute(), 0) << c.said;
        EXPECT_EQ(toMessage.Trigger(), 0) << c.said;
        EXPECT_TRUE(lines.Contains(c.said)) << c.said;
    }
    EXPECT_TRUE(g_Received.empty());
}

TEST_F(SmallTitleActionsTest, TheAmbientVolumeSetsTheOutputsLevel) {
    // The record carries 0x1234 and 0x5678, the same pair as the first stereo case.
    auto action = ReadRecord(pwtools::SetAmbientVolumeRecord(0x1234, 0x5678));
    ASSERT_NE(action, nullptr);
    auto level = []() {
        plat::DWORD v = 0;
        plat::waveOutGetVolume(plat::WaveMapperHandle(), &v);
        return v;
    };
    // Without a title state, or an output whose volume cannot be set:
    // nothing changes, and the action succeeds.
    plat::waveOutSetVolume(plat::WaveMapperHandle(), 0xAAAABBBBu);
    EXPECT_EQ(action->Execute(), 1);
    EXPECT_EQ(level(), 0xAAAABBBBu);
    auto* state = new QMCTitleState();
    frame_->SetAppState(state);
    // With SetSoundOutput(0, 1) the level is still left as it was.
    state->SetSoundOutput(0, 1);
    EXPECT_EQ(action->Execute(), 1);
    EXPECT_EQ(level(), 0xAAAABBBBu);

    // Each value keeps its low 16 bits. In stereo, first goes to the low word and second to the
    // high word; for example 0x12345 and -1 give 0xFFFF2345. In mono, the mean of the two low
    // words goes in the low word only: 0x10000 and 2 give (0 + 2) / 2 = 1, and -1 and 0 give
    // 0xFFFF / 2 = 0x7FFF.
    const struct {
        QMCFlag stereo;
        std::int32_t first, second;
        plat::DWORD level;
    } cases[] = {
        {1, 0x1234, 0x5678, 0x56781234u},
        {1, 0x12345, -1, 0xFFFF2345u},
        {0, 0xFFFF, 0xFFFF, 0x0000FFFFu},  // the mean: full stays full
        {0, 0, 0x8000, 0x00004000u},
        {0, 0x10000, 2, 0x00000001u},
        {0, -1, 0, 0x00007FFFu},
    };
    for (const auto& c : cases) {
        // The second argument is the stereo flag the case selects.
        state->SetSoundOutput(1, c.stereo);
        QMCSetAmbientVolumeAction volume;
        volume.SetVolumes(c.first, c.second);
        EXPECT_EQ(volume.Execute(), 1);
        EXPECT_EQ(level(), c.level) << std::hex << c.first << " " << c.second;
    }
    // A sound started afterwards plays at that level.
    WriteSound("after", 400);
    QMCPlayWaveAction wave;
    ASSERT_EQ(wave.SetupWave(QMCString((dir_ / "after").string().c_str()), -1, -1, 0, 1, 0, nullptr), 1);
    ASSERT_EQ(wave.Execute(), 1);
    ASSERT_TRUE(plat::headless::RunFor(200));
    ASSERT_FALSE(plat::headless::CapturedWaves().empty());
    ASSERT_FALSE(plat::headless::CapturedWaves().back().volumes.empty());
    EXPECT_EQ(plat::headless::CapturedWaves().back().volumes.front().volume, 0x00007FFFu);
}

}  // namespace
}  // namespace pwtest

namespace pwtest {
namespace {

// Every record of the title's actions cut short at any byte is refused
// whole; read to its end it is taken.
TEST_F(SmallTitleActionsTest, RecordsCutShortAnywhereAreRefused) {
    // Registered so the random-media record types can be read alongside this file's own actions.
    RegisterRandomMediaActions();
    pwtools::PageDataWriter writer;
    // PlayRandomWaveRecord refers to this string by the index AddString returned, so the page data
    // is loaded before the records are read.
    const std::uint32_t sound = writer.AddString("amb\\wind");
    LoadPageData(writer);
    const pwtools::ActionRecord records[] = {
        pwtools::PlayNavSoundRecord("\\chime", -1),
        pwtools::PlayRandomPicsRecord({"p0", "p1"}),
        pwtools::PlayRandomWaveRecord({sound, sound}),
        pwtools::PlayRandomOffsetPicsRecord({"p0"}, {QMCPoint(1, 2), QMCPoint(3, 4)}),
        pwtools::SendMessageIntRecord(kPage, kPanel, kObject, 5),
        pwtools::SendMessageExRecord(kPage, kPanel, kObject, 6),
        pwtools::SetAmbientVolumeRecord(1, 2),
    };
    for (const pwtools::ActionRecord& record : records) {
        const std::vector<std::uint8_t> bytes =
            pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::PageDataWriter::WriteAction(out, record); });
        // Tries every prefix length from 0 up to the whole record. Only the full length may give
        // an action; every shorter one must be refused.
        for (std::size_t size = 0; size <= bytes.size(); ++size) {
            // The archive sees just the first `size` bytes, so a read past them runs out of data.
            QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(size));
            QMCAction* action = ReadActionRecord(archive, nullptr);
            EXPECT_EQ(action != nullptr, size == bytes.size()) << "type " << record.type << ", " << size << " bytes";
            DeleteAction(action);
        }
    }
}

}  // namespace
}  // namespace pwtest
