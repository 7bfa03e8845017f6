// The default flags of a fuzz target's libFuzzer runs: each one the command
// line does not name goes in right after the program's name, and one the
// command line names keeps its value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_flags.h"

namespace {

using Words = std::vector<std::string>;

TEST(FuzzFlags, DefaultsTheCommandLineDoesNotName) {
    const std::string defaults = "-max_len=524288 -len_control=0";
    struct Case {
        const char* what;
        Words given;
        Words run;
    };
    const Case cases[] = {
        {"a bare run", {"fuzz_page_data"}, {"fuzz_page_data", "-max_len=524288", "-len_control=0"}},
        {"folders",
         {"fuzz_page_data", "found/", "seeds/"},
         {"fuzz_page_data", "-max_len=524288", "-len_control=0", "found/", "seeds/"}},
        {"its own longest input",
         {"fuzz_page_data", "-max_len=4096", "found/"},
         {"fuzz_page_data", "-len_control=0", "-max_len=4096", "found/"}},
        {"its own length control",
         {"fuzz_page_data", "found/", "-len_control=100"},
         {"fuzz_page_data", "-max_len=524288", "found/", "-len_control=100"}},
        {"both its own",
         {"fuzz_page_data", "-len_control=5", "-max_len=9"},
         {"fuzz_page_data", "-len_control=5", "-max_len=9"}},
        // A flag of another name that begins the same is not the flag, nor
        // is a folder, nor what follows -ignore_remaining_args=1 (the
        // target's own arguments, which libFuzzer does not read).
        {"look-alikes",
         {"fuzz_page_data", "-max_len_x=1", "-len_control", "dir/-max_len=1", "-ignore_remaining_args=1",
          "-max_len=1"},
         {"fuzz_page_data", "-max_len=524288", "-len_control=0", "-max_len_x=1", "-len_control", "dir/-max_len=1",
          "-ignore_remaining_args=1", "-max_len=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WithDefaultFlags(c.given, defaults), c.run);
    }
}

TEST(FuzzFlags, NoDefaultsLeaveTheCommandLine) {
    const Words given = {"fuzz_edit_box", "-runs=10", "seeds/"};
    EXPECT_EQ(WithDefaultFlags(given, ""), given);
    EXPECT_EQ(WithDefaultFlags({}, "-len_control=0"), Words{});
}

}  // namespace
