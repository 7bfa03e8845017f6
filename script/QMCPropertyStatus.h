// The status codes that every property slot answers (their texts are
// strings 1700 + code), shared by the script engine and the objects it
// asks.
#pragma once

#include <cstdint>

enum : std::int32_t {
    kPropOk = 0,
    kPropUndefined = 1,
    kPropInvalidParameter = 2,
    kPropInvalidCoordinate = 3,
    kPropReadOnly = 4,
    kPropReadOnlyInRunMode = 5,
    kPropBitmapError = 6,
    kPropWrongType = 7,
    kPropNoMemory = 8,
    kPropStatusTextBase = 1700,
};
