/*
 * Translates errno values into the library's Windows-style error codes and turns on the debug
 * channels that the PW_DEBUG environment variable lists.
 */
#include "installer_support/diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace trvnet {

DWORD ErrorFromErrno(int e) {
    switch (e) {
        case 0: return plat::ERROR_ACCESS_DENIED;  // a failure that gave no reason
        case ENOENT: return plat::ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_DIRECTORY;
        case EMFILE:
        case ENFILE: return plat::ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM: return plat::ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL: return plat::ERROR_INVALID_PARAMETER;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case ENOTSUP: return ERROR_NOT_SUPPORTED;
        case ENOSPC: return plat::ERROR_DISK_FULL;
        // An errno that is not listed reports access denied, the same as a zero one.
        default: return plat::ERROR_ACCESS_DENIED;
    }
}

void EnableDebugFromEnvironment() {
    const char* list = std::getenv("PW_DEBUG");
    // When PW_DEBUG is unset or empty, nothing changes. A list that cannot be parsed is reported
    // on stderr and otherwise ignored.
    if (!list || !list[0]) return;
    std::string error;
    if (!plat::debug::EnableList(list, &error)) std::fprintf(stderr, "libtrvnet: PW_DEBUG: %s\n", error.c_str());
}

}  // namespace trvnet
