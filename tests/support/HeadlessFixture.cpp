/*
 * Resets the headless backend before and after each test; a stall is recorded and fails the test
 * unless stalls are expected.
 */
#include "tests/support/HeadlessFixture.h"

#include "platform/headless.h"

namespace pwtest {

void HeadlessTest::SetUp() {
    plat::headless::Reset(0);
    plat::headless::SetStallHandler([this](const std::string& reason) {
        stalls_.push_back(reason);
        if (!expectStalls_) ADD_FAILURE() << "headless run stalled: " << reason;
    });
}

void HeadlessTest::TearDown() { plat::headless::Reset(0); }

}  // namespace pwtest
