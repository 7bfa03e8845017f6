/*
 * Reports a call to an unregistered service on standard error, then aborts.
 */
#include "core/QMCService.h"

#include <cstdio>
#include <cstdlib>

void QMCMissingService(const char* name) {
    std::fprintf(stderr, "pw32: the service \"%s\" was used but never registered\n", name != nullptr ? name : "?");
    std::fflush(stderr);
    std::abort();
}
