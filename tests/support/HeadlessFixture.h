// A test fixture on the headless backend: every test starts with no
// windows, classes, messages or timers, the clock at 0 and a black screen.
// A stall (GetMessageA with nothing to wait for) fails the test instead of
// ending the process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pwtest {

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Stalls seen so far (the reasons).
    const std::vector<std::string>& Stalls() const { return stalls_; }
    // Keeps the stall handler from failing the test (for tests that expect one).
    void ExpectStalls() { expectStalls_ = true; }

private:
    std::vector<std::string> stalls_;
    bool expectStalls_ = false;
};

}  // namespace pwtest
