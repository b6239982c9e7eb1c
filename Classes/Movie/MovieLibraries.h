#pragma once

// FFmpeg's libraries, loaded when the first movie is opened rather than
// linked into the player: they pull in a hundred more shared libraries,
// which every start would map and relocate for a movie that is rarely
// played. The table holds each function the decoder calls; the structures
// it reads directly are those of the headers it was built with, so the
// libraries are loaded by the sonames of those headers' major versions.

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace Mirel
{

// Each function the decoder uses, and the library that holds it.
#define MIREL_MOVIE_FUNCTIONS(X)                                                                                       \
    X(avutil, av_strerror)                                                                                             \
    X(avutil, av_malloc)                                                                                               \
    X(avutil, av_free)                                                                                                 \
    X(avutil, av_freep)                                                                                                \
    X(avutil, av_strdup)                                                                                               \
    X(avutil, av_log_set_level)                                                                                        \
    X(avutil, av_frame_alloc)                                                                                          \
    X(avutil, av_frame_free)                                                                                           \
    X(avutil, av_channel_layout_check)                                                                                 \
    X(avutil, av_channel_layout_copy)                                                                                  \
    X(avutil, av_channel_layout_default)                                                                               \
    X(avutil, av_channel_layout_uninit)                                                                                \
    X(swresample, swr_alloc_set_opts2)                                                                                 \
    X(swresample, swr_init)                                                                                            \
    X(swresample, swr_free)                                                                                            \
    X(swresample, swr_get_out_samples)                                                                                 \
    X(swresample, swr_convert)                                                                                         \
    X(swscale, sws_getCachedContext)                                                                                   \
    X(swscale, sws_scale)                                                                                              \
    X(swscale, sws_freeContext)                                                                                        \
    X(avcodec, av_packet_alloc)                                                                                        \
    X(avcodec, av_packet_free)                                                                                         \
    X(avcodec, av_packet_unref)                                                                                        \
    X(avcodec, avcodec_find_decoder)                                                                                   \
    X(avcodec, avcodec_get_name)                                                                                       \
    X(avcodec, avcodec_alloc_context3)                                                                                 \
    X(avcodec, avcodec_free_context)                                                                                   \
    X(avcodec, avcodec_parameters_to_context)                                                                          \
    X(avcodec, avcodec_open2)                                                                                          \
    X(avcodec, avcodec_send_packet)                                                                                    \
    X(avcodec, avcodec_receive_frame)                                                                                  \
    X(avformat, avio_alloc_context)                                                                                    \
    X(avformat, avio_context_free)                                                                                     \
    X(avformat, avformat_alloc_context)                                                                                \
    X(avformat, avformat_open_input)                                                                                   \
    X(avformat, avformat_find_stream_info)                                                                             \
    X(avformat, avformat_close_input)                                                                                  \
    X(avformat, av_find_best_stream)                                                                                   \
    X(avformat, av_guess_frame_rate)                                                                                   \
    X(avformat, av_read_frame)

struct MovieLibraries
{
#define MIREL_MOVIE_FUNCTION_POINTER(library, name) decltype(&::name) name = nullptr;
    MIREL_MOVIE_FUNCTIONS(MIREL_MOVIE_FUNCTION_POINTER)
#undef MIREL_MOVIE_FUNCTION_POINTER
};

// The libraries, loaded on the first call and kept for the rest of the
// process; null with the reason (the same on every call) when one of them
// is missing or lacks a function.
const MovieLibraries* LoadMovieLibraries(std::string& error);

} // namespace Mirel
