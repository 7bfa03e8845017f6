// Every fuzz target's set-up: what the core asks of the layers above it
// answers through quiet stand-ins (no main frame, the right data disc), so
// that a refused input may report its error without a program around it.
// libFuzzer calls this before the first input; the replay driver does too.
#include "tests/support/FakeCoreServices.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static pwtest::FakeCoreServices core;
    return 0;
}
