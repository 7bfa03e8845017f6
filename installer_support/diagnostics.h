// The library's error codes and its debug channel ("installer").
#pragma once

#include <cstdint>

#include "platform/debug.h"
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

// Turns on the debug channels $PW_DEBUG names ("installer", or "all"; the
// list pw32's --debug takes). Each exported call does this first.
void EnableDebugFromEnvironment();

}  // namespace trvnet
