// Every fuzz target's set-up: what the core asks of the layers above it
// answers through quiet stand-ins (no main frame, the right data disc), so
// that a refused input may report its error without a program around it.
// libFuzzer calls this before the first input; the replay driver does too.
#include "fuzz/fuzz_services.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_flags.h"
#include "tests/support/FakeCoreServices.h"

namespace {

// Gives libFuzzer the target's default flags (PW_FUZZ_FLAGS, set per target
// by the build) that the command line does not name: libFuzzer reads its
// flags from the arguments as this leaves them.
void DefaultFlags([[maybe_unused]] int* argc, [[maybe_unused]] char*** argv) {
#ifdef PW_FUZZ_FLAGS
    if (argc == nullptr || argv == nullptr || *argv == nullptr) return;
    static std::vector<std::string> words;
    static std::vector<char*> arguments;
    words = WithDefaultFlags(std::vector<std::string>(*argv, *argv + *argc), PW_FUZZ_FLAGS);
    arguments.clear();
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    *argc = static_cast<int>(words.size());
    *argv = arguments.data();
#endif
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static pwtest::FakeCoreServices core;
    DefaultFlags(argc, argv);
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
