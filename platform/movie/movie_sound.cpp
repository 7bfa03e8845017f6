#include "platform/movie/movie_sound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/debug.h"

namespace plat {

namespace {

class SilentTrack : public MovieSound {
public:
    void Start(TimeValue, Fixed) override {}
    void Stop() override {}
    void Feed() override {}
};

}  // namespace

std::unique_ptr<MovieSound> MovieSound::Open(const std::string& path, TimeScale) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return nullptr;
    const bool found = avformat_find_stream_info(format, nullptr) >= 0 &&
                       av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    avformat_close_input(&format);
    if (!found) return nullptr;
    return std::make_unique<SilentTrack>();
}

}  // namespace plat
