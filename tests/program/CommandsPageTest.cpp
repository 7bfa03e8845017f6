// The atlas's commands page (tools/sample/commands.replay): each button
// runs its navigation command, and what the command did shows in the pages
// opened, closed and changed to and in the sound heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/program/SampleUserTest.h"
#include "tests/program/WaveChunks.h"
#include "tools/lib/SampleAtlasNav.h"

namespace fs = std::filesystem;

namespace {

class CommandsPage : public pwtest::SampleUserTest {};

TEST_F(CommandsPage, EachButtonRunsItsCommandAndTheCommandDoesItsPart) {
    ASSERT_EQ(RunSample(SampleReplay("commands.replay"), "--debug=script,pages --sound heard.wav", "/start=2"), 0)
        << Out();
    const std::string out = Out();
    // Every command of the page in the order clicked, each followed by what
    // it did: 30 and 31 open the certificate for the one user (below the
    // limit of two; 31's page for exactly one), 32 (the certificate's X)
    // closes it.
    const std::string certificate = std::to_string(pwtools::kAtlasCertificatePageId);
    const std::vector<std::string> steps = {
        "change to page " + std::to_string(pwtools::kAtlasCommandsPageId) + " asked for",
        "navigation command 26",
        "navigation command 10",
        "navigation command 30",
        "open page " + certificate + " asked for",
        "navigation command 32",
        "pop-up page " + certificate + " closes",
        "navigation command 31",
        "open page " + certificate + " asked for",
        "navigation command 32",
        "pop-up page " + certificate + " closes",
        "navigation command 51",
        "navigation command 110",
        "navigation command 666",
        "navigation command 669",
        "change to page " + std::to_string(pwtools::kAtlasStartPageId) + " asked for"};
    std::size_t at = 0;
    for (const std::string& step : steps) {
        const std::size_t found = out.find(step, at);
        ASSERT_NE(found, std::string::npos) << "\"" << step << "\" after offset " << at << "\n" << out;
        at = found + step.size();
    }
    EXPECT_EQ(out.find("no such command"), std::string::npos) << out;

    // 666 stopped the hum: it was heard, but not to its end.
    const std::vector<unsigned char> hum = pwtest::DataChunk(pwtest::ReadAll(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "hum.wav"));
    ASSERT_FALSE(hum.empty());
    bool cut = false;
    for (int n = 1; n < 100 && !cut; ++n) {
        const fs::path heard = dir_ / ("heard-" + std::to_string(n) + ".wav");
        if (!fs::exists(heard)) continue;
        const std::vector<unsigned char> data = pwtest::DataChunk(pwtest::ReadAll(heard));
        cut = !data.empty() && data.size() < hum.size() / 2 && std::equal(data.begin(), data.end(), hum.begin());
    }
    EXPECT_TRUE(cut) << "no sound heard was the start of the hum alone";
}

}  // namespace
