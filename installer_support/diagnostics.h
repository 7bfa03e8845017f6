// The library's debug channel and its error codes.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace trvnet {

using plat::DWORD;

// Error codes the library answers beyond the platform's own.
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_BAD_DEVICE = 1200;
constexpr DWORD ERROR_NO_NET_OR_BAD_PATH = 1203;
constexpr DWORD ERROR_NONE_MAPPED = 1332;
constexpr DWORD ERROR_INVALID_SID = 1337;
constexpr DWORD ERROR_NOT_CONNECTED = 2250;

// The error code of a system call's errno.
DWORD ErrorFromErrno(int e);

// One line on standard error, "trvnet: ...", when PW_DEBUG_TRVNET is set.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace trvnet
