// The flags a fuzz target's libFuzzer runs take unless the command line says
// otherwise (set per target by the build: fuzz/CMakeLists.txt), so that every
// run of the target uses them, however it is started.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

// The command line with each of the defaults ("-name=value" words, separated
// by spaces) that it does not name itself, put right after the program's
// name: ahead of an -ignore_remaining_args=1, after which libFuzzer reads no
// flags (and a flag named there is not the run's).
inline std::vector<std::string> WithDefaultFlags(const std::vector<std::string>& arguments,
                                                 const std::string& defaults) {
    if (arguments.empty()) return arguments;
    std::vector<std::string> added;
    std::istringstream words(defaults);
    std::string flag;
    while (words >> flag) {
        const std::size_t equals = flag.find('=');
        const std::string name = equals == std::string::npos ? flag : flag.substr(0, equals + 1);
        bool named = false;
        for (std::size_t i = 1; i < arguments.size() && arguments[i] != "-ignore_remaining_args=1"; ++i)
            if (arguments[i].compare(0, name.size(), name) == 0) named = true;
        if (!named) added.push_back(flag);
    }
    std::vector<std::string> out = {arguments.front()};
    out.insert(out.end(), added.begin(), added.end());
    out.insert(out.end(), arguments.begin() + 1, arguments.end());
    return out;
}
