// Whether a shared object is loaded in this process: for the tests of the
// libraries the program loads only at their first use.
#pragma once

#include <link.h>

#include <cstring>

namespace pwtest {

// True when a loaded shared object's name holds `part`.
inline bool SharedObjectLoaded(const char* part) {
    struct Look {
        const char* part;
        bool found;
    } look{part, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* l = static_cast<Look*>(data);
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, l->part) != nullptr) l->found = true;
            return 0;
        },
        &look);
    return look.found;
}

}  // namespace pwtest
