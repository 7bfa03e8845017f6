#include "installer_support/diagnostics.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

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
        default: return plat::ERROR_ACCESS_DENIED;
    }
}

void Trace(const char* format, ...) {
    const char* on = std::getenv("PW_DEBUG_TRVNET");
    if (!on || !on[0] || (on[0] == '0' && !on[1])) return;
    std::va_list args;
    va_start(args, format);
    std::fputs("trvnet: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

}  // namespace trvnet
