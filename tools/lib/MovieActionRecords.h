// Page data records of the movie action, for the sample title and the tests.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/PageDataWriter.h"

namespace pwtools {

// PLAYVIDEO: the movie name, the frames to play (end -1: to the end), the
// repeat value, the rewind-on-close flag, the open mode, the position, and
// the place-holder object and panel ids (-1: none).
struct PlayVideoParameters {
    std::string name;
    std::int32_t startFrame = 0;
    std::int32_t endFrame = -1;
    std::int16_t repeat = 0;
    std::int16_t rewindOnClose = 0;
    std::int16_t openMode = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int32_t placeHolderObject = -1;
    std::int32_t placeHolderPanel = -1;
};
ActionRecord PlayVideoRecord(const PlayVideoParameters& p);

}  // namespace pwtools
