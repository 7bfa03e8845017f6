// The navigation sound action: read from page data it plays its wave, and
// switching the navigation sounds off (Option command 7) silences the class
// while plain waves still play.
#include <gtest/gtest.h>

#include <map>

#include "title/data/QMCOptionContext.h"
#include "title/screens/QMCOptionAction.h"
#include "tests/title/screens/TitleActionsFixture.h"
#include "tools/lib/TitleActionRecords.h"
#include "tools/lib/WaveWriter.h"

namespace pwtest {
namespace {

// The options screen as far as command 7 reads it: the navigation-sound
// toggle.
class SoundToggle : public QMCOptionContext {
public:
    QMCPageWindow* GetOptionPage() override { return nullptr; }
    QMCDibSection GetStashedPicture() override { return {}; }
    QMCDibSection GetSecondPicture() override { return {}; }
    // Every command reads the same `on`, so setting `on` before running command 7 is all the
    // toggle needs.
    std::int16_t GetToggleForCommand(std::int32_t) override { return on; }
    // The print and copy pages answer the same -2 as GetNoneValue, which reads as no page.
    std::int32_t GetPrintPage(std::uint32_t) override { return -2; }
    std::int32_t GetCopyPage(std::uint32_t) override { return -2; }
    std::int32_t GetNoneValue() override { return -2; }
    QMCString GetPictureStem(std::uint32_t) override { return {}; }
    void SetNarration(QMCFlag) override {}
    std::int32_t GetPlaceCount() override { return 0; }
    std::int16_t on = 1;
};

using NavSoundActionTest = TitleActionsTest;

TEST_F(NavSoundActionTest, PlaysFromPageDataAndOptionSevenSilencesOnlyTheClass) {
    // The two waves differ in both arguments, so Heard() can tell the navigation sound from the
    // plain wave.
    const std::string nav = WriteSound("nav", 4000, 1);
    const std::string plain = WriteSound("plain", 2000, 2);
    auto action = ReadRecord(pwtools::PlayNavSoundRecord(nav));
    ASSERT_NE(action, nullptr);
    ASSERT_NE(dynamic_cast<QMCPlayNavSoundAction*>(action.get()), nullptr);
    EXPECT_EQ(action->GetTypeId(), g_Act_PlayNavSound);
    EXPECT_EQ(action->GetCategory(), g_Cat_Wave);
    auto wave = ReadRecord(pwtools::PlayWaveRecord(plain));
    ASSERT_NE(wave, nullptr);

    SoundToggle toggle;
    // The option command reads its toggle through the current context, so it is set before any
    // command runs and cleared at the end, as `toggle` lives on this stack.
    QMCOptionContext::SetCurrent(&toggle);
    auto setNavSounds = [&](std::int16_t on) {
        toggle.on = on;
        QMCOptionAction option;
        option.SetCommand(QMCOptionAction::kNavigationSounds);
        EXPECT_EQ(option.Execute(), 1);
    };
    // On, off, then on again: the third case checks that switching back brings the navigation
    // sound back.
    const struct {
        std::int16_t navSoundsOn;
        std::vector<std::vector<std::uint8_t>> heard;
    } cases[] = {
        {1, {Samples(4000, 1), Samples(2000, 2)}},
        {0, {Samples(2000, 2)}},
        {1, {Samples(4000, 1), Samples(2000, 2)}},
    };
    for (const auto& c : cases) {
        setNavSounds(c.navSoundsOn);
        // Clearing the capture each round leaves Heard() with only this round's waves.
        plat::headless::ClearCapturedWaves();
        EXPECT_EQ(action->Trigger(), 1);
        // Each wave gets 800 ms of headless time before the next is triggered, so the sounds are
        // heard one after the other.
        ASSERT_TRUE(plat::headless::RunFor(800));
        EXPECT_EQ(wave->Trigger(), 1);
        ASSERT_TRUE(plat::headless::RunFor(800));
        EXPECT_EQ(Heard(), c.heard) << "navigation sounds " << c.navSoundsOn;
    }
    QMCOptionContext::SetCurrent(nullptr);
}

}  // namespace
}  // namespace pwtest
