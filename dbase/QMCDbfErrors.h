// Status codes of the dBase table engine and their texts. Every engine call
// answers one of these 16-bit codes; 0 is success.
#pragma once

#include <cstdint>

enum QMCDbfCode : std::uint16_t {
    DBF_OK = 0,
    DBF_DEVICE_NOT_READY = 9501,
    DBF_PATH_NOT_FOUND = 9502,
    DBF_DEVICE_BUSY = 9503,
    DBF_FILE_EXISTS = 9504,
    DBF_FILE_NOT_FOUND = 9505,
    DBF_BAD_HEADER = 9506,
    DBF_SHARING_VIOLATION = 9510,
    DBF_WRITE_PROTECTED = 9511,
    DBF_CANNOT_OPEN = 9512,
    DBF_PATH_BUSY = 9514,
    DBF_NETWORK_DENIED = 9521,
    DBF_NOT_WRITTEN = 9522,
    DBF_OUT_OF_RANGE = 9531,
    DBF_INVALID_ARGUMENT = 9533,
    DBF_OUT_OF_MEMORY = 9540,
    DBF_DISK_FULL = 9541,
    DBF_TOO_MANY_FILES = 9570,
    DBF_NO_FIELD_NAME = 9574,
    DBF_NO_SUCH_FIELD = 9575,
    DBF_NOT_OPEN = 9576,
    DBF_MEMO_NOT_LOADED = 9579,
    DBF_NO_MATCH = 9589,
    DBF_PAST_LAST = 9601,
    DBF_BEFORE_FIRST = 9602,
    DBF_FOREIGN_RECORD = 9604,
    DBF_NO_RECORDS = 9605,
    DBF_LOCK_FAILED = 9606,
    DBF_INVALID_NAME = 9608,
    DBF_BUFFER_TOO_SMALL = 9617,
    DBF_ACCESS_DENIED = 9619,
    DBF_WRITE_FAULT = 9624,
    DBF_FILE_ERROR = 9626,
    DBF_STACK_OVERFLOW = 9627,
    DBF_SEARCH_FAILED = 9629,
};

// "OK" for 0, the code's text from the engine's table, else "Unknown Error":
// the reason the user tables' messages give (QMCDbfTable::ErrorText reads
// the program's string table instead, which holds no engine codes).
const char* QMCDbfErrorText(std::uint16_t code);

// Turns a system error number (the numbering of the original platform's
// last-error values) into an engine code; unlisted numbers give 9626.
std::uint16_t QMCDbfMapSystemError(std::uint32_t systemError);

// Turns a POSIX errno value into the same engine code, through the system
// error number that stands for the same condition.
std::uint16_t QMCDbfMapErrno(int error);
