// The main of every test program above the platform layer. What the core
// asks of the layers above it answers through quiet stand-ins (no main
// frame, the right data disc) for the whole run, so that a test of one
// layer can report an error or open a data file without a program around
// it; a test that looks at those calls registers its own for its length
// (FakeCoreServices, QMCServiceScope), and the stand-ins come back after it.
#include <gtest/gtest.h>

#include "tests/support/FakeCoreServices.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    pwtest::FakeCoreServices core;
    return RUN_ALL_TESTS();
}
