// The video library's calls the movie layer makes, loaded when the first
// movie is opened: a title that plays no movie never loads the library (it
// brings over a hundred shared objects of its own).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace plat {

struct AvLibrary {
#define PW_AV_CALLS(X)                                                                                              \
    X(av_channel_layout_default)                                                                                    \
    X(av_find_best_stream)                                                                                          \
    X(av_frame_alloc)                                                                                               \
    X(av_frame_free)                                                                                                \
    X(av_frame_unref)                                                                                               \
    X(av_log_set_level)                                                                                             \
    X(av_packet_alloc)                                                                                              \
    X(av_packet_free)                                                                                               \
    X(av_packet_unref)                                                                                              \
    X(av_read_frame)                                                                                                \
    X(av_rescale)                                                                                                   \
    X(av_seek_frame)                                                                                                \
    X(avcodec_alloc_context3)                                                                                       \
    X(avcodec_find_decoder)                                                                                         \
    X(avcodec_flush_buffers)                                                                                        \
    X(avcodec_free_context)                                                                                         \
    X(avcodec_open2)                                                                                                \
    X(avcodec_parameters_to_context)                                                                                \
    X(avcodec_receive_frame)                                                                                        \
    X(avcodec_send_packet)                                                                                          \
    X(avformat_close_input)                                                                                         \
    X(avformat_find_stream_info)                                                                                    \
    X(avformat_open_input)                                                                                          \
    X(swr_alloc_set_opts2)                                                                                          \
    X(swr_convert)                                                                                                  \
    X(swr_free)                                                                                                     \
    X(swr_init)                                                                                                     \
    X(sws_freeContext)                                                                                              \
    X(sws_getCachedContext)                                                                                         \
    X(sws_scale)
#define PW_AV_FIELD(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses): a declaration
    PW_AV_CALLS(PW_AV_FIELD)
#undef PW_AV_FIELD
};

// Loads the library on the first call; null (with a debug line naming what
// is missing) when it or one of its calls cannot be had. Later calls answer
// the same without trying again.
const AvLibrary* LoadAvLibrary();

// The loaded library's calls: only after LoadAvLibrary answered one.
const AvLibrary& Av();

}  // namespace plat
