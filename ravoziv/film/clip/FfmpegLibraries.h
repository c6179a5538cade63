// FFmpeg's libraries, opened the first time a clip is written rather than linked into the
// terminal: linked, they and the hundred libraries they pull in (every codec, network protocol,
// SVG and font library FFmpeg can use) would be mapped into every start, some 18 MB resident, for
// a feature most sessions never touch. The clip writer calls the libraries through this table.
#pragma once

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace quorvane {

// Every FFmpeg call the clip writer makes; one row per function.
#define QUORVANE_FFMPEG_FUNCTIONS(X)                                                                                   \
    X(av_audio_fifo_alloc)                                                                                             \
    X(av_audio_fifo_free)                                                                                              \
    X(av_audio_fifo_read)                                                                                              \
    X(av_audio_fifo_size)                                                                                              \
    X(av_audio_fifo_write)                                                                                             \
    X(av_channel_layout_copy)                                                                                          \
    X(av_dict_free)                                                                                                    \
    X(av_dict_set)                                                                                                     \
    X(av_frame_alloc)                                                                                                  \
    X(av_frame_free)                                                                                                   \
    X(av_frame_get_buffer)                                                                                             \
    X(av_frame_make_writable)                                                                                          \
    X(av_interleaved_write_frame)                                                                                      \
    X(av_log_set_level)                                                                                                \
    X(av_opt_set)                                                                                                      \
    X(av_packet_alloc)                                                                                                 \
    X(av_packet_free)                                                                                                  \
    X(av_packet_rescale_ts)                                                                                            \
    X(av_strerror)                                                                                                     \
    X(av_write_trailer)                                                                                                \
    X(avcodec_alloc_context3)                                                                                          \
    X(avcodec_find_encoder_by_name)                                                                                    \
    X(avcodec_free_context)                                                                                            \
    X(avcodec_open2)                                                                                                   \
    X(avcodec_parameters_from_context)                                                                                 \
    X(avcodec_receive_packet)                                                                                          \
    X(avcodec_send_frame)                                                                                              \
    X(avformat_alloc_output_context2)                                                                                  \
    X(avformat_free_context)                                                                                           \
    X(avformat_new_stream)                                                                                             \
    X(avformat_write_header)                                                                                           \
    X(avio_closep)                                                                                                     \
    X(avio_open)                                                                                                       \
    X(swr_alloc_set_opts2)                                                                                             \
    X(swr_convert)                                                                                                     \
    X(swr_free)                                                                                                        \
    X(swr_init)                                                                                                        \
    X(sws_freeContext)                                                                                                 \
    X(sws_getContext)                                                                                                  \
    X(sws_scale)

struct FfmpegLibraries {
#define QUORVANE_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    QUORVANE_FFMPEG_FUNCTIONS(QUORVANE_FFMPEG_MEMBER)
#undef QUORVANE_FFMPEG_MEMBER

    // The libraries, opened once per process on the first call (from any thread) and kept
    // open; null when one of them or one of its functions is missing, with the reason in
    // `error` (when given) on every call.
    static const FfmpegLibraries* get(QString* error);
    // Whether the libraries are open in this process (nothing opens them).
    static bool loaded();
};

} // namespace quorvane
