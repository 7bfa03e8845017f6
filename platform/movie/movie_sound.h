// A movie's sound track: decoded from its own reader of the file, from the
// movie time where playing starts, and handed to the wave output in small
// buffers while the movie plays forwards.
#pragma once

#include <memory>
#include <string>

#include "platform/movie/movies.h"

namespace plat {

class MovieSound {
public:
    // Null when the file has no sound track that can be decoded.
    static std::unique_ptr<MovieSound> Open(const std::string& path, TimeScale scale);
    virtual ~MovieSound() = default;
    // Plays from movie time `time` (forwards; other rates are silent).
    virtual void Start(TimeValue time, Fixed rate) = 0;
    virtual void Stop() = 0;
    // Keeps the output supplied; called on every task pass.
    virtual void Feed() = 0;
};

}  // namespace plat
