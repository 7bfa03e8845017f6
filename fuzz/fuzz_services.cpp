// Every fuzz target's set-up: what the core asks of the layers above it
// answers through quiet stand-ins (no main frame, the right data disc), so
// that a refused input may report its error without a program around it.
// libFuzzer calls this before the first input; the replay driver does too.
#include "fuzz/fuzz_services.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tests/support/FakeCoreServices.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static pwtest::FakeCoreServices core;
    return 0;
}

namespace {

std::string MakeScratchFolder() {
    std::vector<std::string> parents;
    if (::access("/dev/shm", W_OK | X_OK) == 0) parents.emplace_back("/dev/shm");
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != 0) parents.emplace_back(tmp);
    parents.emplace_back("/tmp");
    for (const std::string& parent : parents) {
        std::string pattern = parent + "/pw_fuzz_XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) return pattern;
    }
    std::abort();  // nowhere to write: the target cannot run at all
}

std::string& Folder() {
    static std::string folder;
    return folder;
}

void RemoveScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}

}  // namespace

const std::string& FuzzScratchFolder() {
    std::string& folder = Folder();
    if (folder.empty()) {
        folder = MakeScratchFolder();
        std::atexit(RemoveScratchFolder);
    }
    return folder;
}
