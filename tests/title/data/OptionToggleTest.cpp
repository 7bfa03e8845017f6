// The option toggles: loaded from section "Toggles" of the settings file
// (a missing key is on), each change running the Option command of its
// toggle at once, saved when the user session closes and found again by
// the next start; flips and look-ups of unknown toggles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "title/data/QMCOptionState.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtest {
namespace {

namespace fs = std::filesystem;

QMCOptionState* g_State = nullptr;
// (command, the value of its toggle) of every Option run.
std::vector<std::pair<std::int32_t, std::int16_t>> g_Runs;

// Option in these tests: reads its command and logs it with its toggle.
class StandInOption : public QMCAction {
public:
    StandInOption() { m_TypeId = g_Act_Option; }
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override {
        m_Owner = owner;
        archive.ReadInt32(m_Command);
        return 1;
    }
    QMCFlag Execute() override {
        g_Runs.emplace_back(m_Command, g_State->GetToggleForCommand(m_Command));
        return 1;
    }
    void CopyFrom(const StandInOption& source) {
        QMCAction::CopyFrom(source);
        m_Command = source.m_Command;
    }
    std::int32_t m_Command = 0;
};

class OptionToggleTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetStartedFlag(1);
        AssignScriptTypeIds();
        RegisterActionClass(KwAct::Option, MakeActionClass<StandInOption>());
        dir_ = fs::path(::testing::TempDir()) / ("toggles_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ini_ = (dir_ / "pw32.ini").string();
        g_Runs.clear();
    }
    void TearDown() override {
        g_State = nullptr;
        fs::remove_all(dir_);
    }
    // A state with the toggles (id, value, command) read from the title data.
    void Read(QMCOptionState& state, const std::vector<pwtools::ToggleRecord>& toggles) {
        const std::vector<std::uint8_t> bytes = pwtools::CaptureBytes([&](QMCOutArchive& out) {
            out.WriteCount(static_cast<std::uint32_t>(toggles.size()));
            for (const pwtools::ToggleRecord& t : toggles) out.WriteInt32(t.id).WriteInt16(t.value).WriteInt16(t.command);
        });
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_EQ(state.ReadToggles(archive), 1);
        state.SetSettingsFile(QMCBaseString(ini_.c_str()));
        g_State = &state;
    }
    std::string IniText() const {
        std::ifstream f(ini_);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    QMCFactoryRegistrationsSaver registrations_;
    fs::path dir_;
    std::string ini_;
};

const std::vector<pwtools::ToggleRecord> kToggles = {{1, 1, 7}, {2, 1, 8}, {7, 0, 9}};

TEST_F(OptionToggleTest, LoadingTakesTheSettingsFileAndRunsEveryCommandOnceBeforeAnyPage) {
    std::ofstream(ini_) << "[Toggles]\n7=0\n2=1\n";
    QMCOptionState state;
    Read(state, kToggles);
    state.LoadToggles();
    // Toggle 1 is missing from the file: on, whatever the title data said.
    EXPECT_EQ(g_Runs, (std::vector<std::pair<std::int32_t, std::int16_t>>{{7, 1}, {8, 1}, {9, 0}}));
    EXPECT_EQ(state.GetToggle(7), 0);
}

TEST_F(OptionToggleTest, AFlippedToggleIsSavedAndFoundAgainAfterARestart) {
    {
        QMCOptionState first;
        Read(first, kToggles);
        first.LoadToggles();
        g_Runs.clear();
        first.FlipToggle(2);
        EXPECT_EQ(g_Runs, (std::vector<std::pair<std::int32_t, std::int16_t>>{{8, 0}}));
        first.SetValue(1, -1);  // 65535 as stored: a signed 16-bit number
        ASSERT_EQ(first.SaveToggles(), 1);
    }
    const std::string text = IniText();
    EXPECT_NE(text.find("2=0"), std::string::npos) << text;
    EXPECT_NE(text.find("1=-1"), std::string::npos) << text;
    QMCOptionState second;
    Read(second, kToggles);
    second.LoadToggles();
    EXPECT_EQ(second.GetToggle(2), 0);
    EXPECT_EQ(second.GetToggleForCommand(8), 0);
    EXPECT_EQ(second.GetToggle(1), -1);
}

TEST_F(OptionToggleTest, UnknownTogglesAreIgnoredAndAnswerOn) {
    QMCOptionState state;
    Read(state, kToggles);
    state.FlipToggle(99);
    EXPECT_EQ(state.SetValue(99, 0), 1);
    EXPECT_TRUE(g_Runs.empty());
    EXPECT_EQ(state.GetToggle(99), 1);
    EXPECT_EQ(state.GetToggleForCommand(42), 1);
    state.RememberToggles();
    EXPECT_EQ(state.GetToggles()[2].savedValue, 0);
}

TEST_F(OptionToggleTest, WithoutAnOptionClassAToggleStillChanges) {
    ClearFactoryRegistrations();
    QMCOptionState state;
    Read(state, kToggles);
    state.FlipToggle(1);
    EXPECT_EQ(state.GetToggle(1), 0);
    EXPECT_TRUE(g_Runs.empty());
}

}  // namespace
}  // namespace pwtest
