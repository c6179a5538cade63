// The FFmpeg clip writer; see FfmpegClipEncoder.h.
#include "film/clip/FfmpegClipEncoder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>

#include <algorithm>
#include <limits>
#include <vector>

#include "core/Logging.h"
#include "core/Translation.h"
#include "film/clip/FfmpegLibraries.h"

namespace quorvane {

namespace {

// Writes video frames and 16-bit mono samples into an MP4 through the FFmpeg function table.
// `start` builds the encoders, converters and muxer in `openAll`, writing to a hidden part file.
// Each `addFrame` first brings the sound up to a target through `feedAudio` and
// `encodeAudioFrames`, then encodes the picture, and `drain` moves finished packets of either
// track to the muxer. `finish` flushes both tracks, closes the file and renames it to a free name.
// `m_av` holds all FFmpeg state: once `drop` has released it, `addFrame` and `finish` return
// false.
constexpr int kAudioChunk = 4096;
constexpr int kAacBitRate = 128000;

// The opened libraries; only reached once `start` has found them.
const FfmpegLibraries& ff() { return *FfmpegLibraries::get(nullptr); }

// Turns an FFmpeg return code into text for messages. The zeroed buffer keeps the string
// terminated whatever av_strerror writes. It goes through `ff()`, so the libraries must already
// have been opened successfully.
QString avText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    ff().av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

} // namespace

// Owns every FFmpeg object of one clip. All pointers start null and FFmpeg's free functions accept
// null, so the destructor can clean up after `openAll` stops at any step.
struct FfmpegClipEncoder::Av {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* video = nullptr;
    AVStream* videoStream = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    // Output buffer for swr_convert, sized once to kAudioChunk floats. The same constant is passed
    // as the output capacity in `feedAudio`, so the two have to change together.
    std::vector<float> converted;
    // Becomes the pts of the next sound frame. It counts the silence added to pad a last frame, so
    // it can end above `m_samplesWritten`.
    int64_t audioPts = 0; // samples handed to the AAC encoder
    // True while `fmt->pb` is a file that the destructor has to close. `finish` clears it before
    // closing the file itself, so the file is not closed twice.
    bool ioOpen = false;

    ~Av() {
        // The I/O context hangs off `fmt`, so it has to be closed before `fmt` is freed at the
        // end.
        if (ioOpen)
            ff().avio_closep(&fmt->pb);
        ff().av_packet_free(&packet);
        ff().av_frame_free(&picture);
        ff().av_frame_free(&sound);
        ff().av_audio_fifo_free(fifo);
        ff().swr_free(&swr);
        ff().sws_freeContext(sws);
        ff().avcodec_free_context(&video);
        ff().avcodec_free_context(&audio);
        ff().avformat_free_context(fmt);
    }
};

ClipEncoder::~ClipEncoder() = default;

std::unique_ptr<ClipEncoder> ClipEncoder::open(const Params& params, QString* error) {
    return FfmpegClipEncoder::start(params, error);
}

// Returns the path itself when nothing has it, otherwise the first free numbered sibling: with
// take.mp4 and take-2.mp4 present the answer is take-3.mp4. It creates nothing, so the name can be
// taken again before the caller uses it. An empty string means that the numbers up to 99999 are
// all in use.
QString ClipEncoder::freePathFor(const QString& path) {
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Just the last suffix is split off, so a.b.mp4 becomes a.b-2.mp4.
    const QString stem = info.dir().filePath(info.completeBaseName());
    for (int n = 2; n < 100000; ++n) {
        const QString candidate = suffix.isEmpty() ? QStringLiteral("%1-%2").arg(stem, QString::number(n))
                                                   : QStringLiteral("%1-%2.%3").arg(stem, QString::number(n), suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

int64_t FfmpegClipEncoder::audioTargetFor(int64_t framesWritten, int totalFrames, int fps, int sampleRate) {
    if (fps <= 0)
        return 0;
    // With an unknown length the clip is taken to end with the frame being added, so `whole` is
    // the smaller value and the half-second lead drops out.
    const int64_t frames = totalFrames >= 1 ? totalFrames : framesWritten + 1;
    // Multiplying before dividing keeps the fraction until the end: 7 frames at 24 fps and 44100
    // Hz give 308700 / 24 = 12862, while 44100 / 24 rounded first would give 1837 * 7 = 12859. The
    // 64-bit cast keeps the product from overflowing int.
    const int64_t whole = int64_t(sampleRate) * frames / fps;
    const auto ahead = int64_t((double(framesWritten + 1) / fps + 0.5) * sampleRate);
    return std::min(whole, ahead);
}

FfmpegClipEncoder::FfmpegClipEncoder(const Params& params) : m_params(params) {}

FfmpegClipEncoder::~FfmpegClipEncoder() { drop(); }

// Closes whatever is open; an unfinished clip's part file goes with it.
void FfmpegClipEncoder::drop() {
    // A null `m_av` means that nothing was opened or that it was already dropped, so repeated
    // calls, such as `finish` followed by the destructor, do nothing.
    if (!m_av)
        return;
    // Closes the file before it is removed. `finish` clears `m_partPath` after a successful
    // rename, which makes the removal below skip a finished clip.
    m_av.reset();
    if (!m_partPath.isEmpty())
        QFile::remove(m_partPath);
}

// Returns a writer that is ready for `addFrame`, or null with the reason in `error`, which may
// itself be null. The libraries are checked first because `ff()` dereferences the table without a
// test of its own.
std::unique_ptr<FfmpegClipEncoder> FfmpegClipEncoder::start(const Params& params, QString* error) {
    QString why;
    if (!FfmpegLibraries::get(&why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    std::unique_ptr<FfmpegClipEncoder> enc(new FfmpegClipEncoder(params));
    if (!enc->openAll(&why)) {
        enc->lastError = why;
        if (error)
            *error = why;
        return nullptr;
    }
    return enc;
}

// Sets everything up in the order FFmpeg needs: codec settings before avcodec_open2, streams
// before the header, and the output file just before the header. Each failure goes through `fail`,
// which releases what exists so far and removes the part file. `error` must not be null here;
// `start` passes its own string.
bool FfmpegClipEncoder::openAll(QString* error) {
    const Params& p = m_params;
    const auto fail = [&](const QString& text) {
        *error = text;
        drop();
        return false;
    };
    if (p.path.isEmpty())
        return fail(tr_("Creating the MP4 writer: %1").arg(tr_("no file name")));
    // H.264 in 4:2:0 halves both directions: an odd size has no chroma row or column to give.
    if (p.width < 2 || p.height < 2 || p.width % 2 || p.height % 2 || p.fps < 1 || p.fps > 1000 ||
        (p.withAudio && (p.sampleRate < 1000 || p.sampleRate > 384000)))
        return fail(tr_("Creating the MP4 writer: %1")
                        .arg(tr_("%1 x %2 at %3 fps is not a clip size (even sizes of 2 and more)")
                                 .arg(p.width)
                                 .arg(p.height)
                                 .arg(p.fps)));
    // The part file lives beside the clip so that naming it is a rename, never a copy.
    const QFileInfo target(p.path);
    // Creates a uniquely named hidden file, so two writers aimed at the same clip do not share a
    // part file. The XXXXXX is replaced by Qt. A missing target folder shows up as a failure to
    // open it.
    QTemporaryFile part(target.dir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    // The QTemporaryFile object goes away when this method returns, but the file has to stay:
    // avio_open reopens it by name and `drop` or `finish` decides its fate.
    part.setAutoRemove(false);
    if (!part.open())
        return fail(tr_("Creating the MP4 writer: %1").arg(part.errorString()));
    m_partPath = part.fileName();
    part.close();

    m_av = std::make_unique<Av>();
    Av& av = *m_av;
    const QByteArray partName = QFile::encodeName(m_partPath);
    // The format is named outright because the part file's .part ending tells FFmpeg nothing about
    // the container.
    int rc = ff().avformat_alloc_output_context2(&av.fmt, nullptr, "mp4", partName.constData());
    if (rc < 0 || !av.fmt)
        return fail(tr_("Creating the MP4 writer: %1").arg(avText(rc)));

    const AVCodec* h264 = ff().avcodec_find_encoder_by_name("libx264");
    av.video = h264 ? ff().avcodec_alloc_context3(h264) : nullptr;
    if (!av.video)
        return fail(tr_("This computer cannot add an H.264 track."));
    av.video->width = p.width;
    av.video->height = p.height;
    // One tick is one frame, which lets `addFrame` use the frame's index as its pts.
    av.video->time_base = AVRational{1, p.fps};
    av.video->framerate = AVRational{p.fps, 1};
    av.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // FFmpeg wants bits per second: 8000 kbit/s becomes 8,000,000. Zero or less is raised to 1
    // kbit/s.
    av.video->bit_rate = int64_t(std::max(1, p.videoKbps)) * 1000;
    av.video->gop_size = p.fps * 2; // a key frame every two seconds: a short clip seeks well
    // MP4 keeps the codec's parameter sets in its header and not in the packets. The flag must be
    // set before avcodec_open2, which produces that data.
    if (av.fmt->oformat->flags & AVFMT_GLOBALHEADER)
        av.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ff().av_opt_set(av.video->priv_data, "profile", "high", 0);
    ff().av_opt_set(av.video->priv_data, "preset", "veryfast", 0);
    rc = ff().avcodec_open2(av.video, h264, nullptr);
    if (rc < 0) {
        logFormatted(LogLevel::Warn, "Clip: H.264 encoder refused {}x{}@{}: {}", p.width, p.height, p.fps,
                     avText(rc).toStdString());
        return fail(tr_("This computer cannot add an H.264 track."));
    }
    av.videoStream = ff().avformat_new_stream(av.fmt, nullptr);
    // Copied after the encoder is open, so that the codec header data it generated reaches the
    // stream as well.
    if (!av.videoStream || ff().avcodec_parameters_from_context(av.videoStream->codecpar, av.video) < 0)
        return fail(tr_("This computer cannot add an H.264 track."));
    // This is a request; avformat_write_header may settle on another time base, which is why
    // `drain` rescales each packet.
    av.videoStream->time_base = av.video->time_base;
    av.videoStream->avg_frame_rate = av.video->framerate;

    if (p.withAudio) {
        const AVCodec* aac = ff().avcodec_find_encoder_by_name("aac");
        av.audio = aac ? ff().avcodec_alloc_context3(aac) : nullptr;
        if (!av.audio)
            return fail(tr_("This computer cannot add an AAC track."));
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        av.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av.audio->sample_rate = p.sampleRate;
        ff().av_channel_layout_copy(&av.audio->ch_layout, &mono);
        av.audio->bit_rate = kAacBitRate;
        av.audio->time_base = AVRational{1, p.sampleRate};
        if (av.fmt->oformat->flags & AVFMT_GLOBALHEADER)
            av.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        rc = ff().avcodec_open2(av.audio, aac, nullptr);
        if (rc < 0) {
            logFormatted(LogLevel::Warn, "Clip: AAC encoder refused {} Hz: {}", p.sampleRate, avText(rc).toStdString());
            return fail(tr_("This computer cannot add an AAC track."));
        }
        av.audioStream = ff().avformat_new_stream(av.fmt, nullptr);
        if (!av.audioStream || ff().avcodec_parameters_from_context(av.audioStream->codecpar, av.audio) < 0)
            return fail(tr_("This computer cannot add an AAC track."));
        av.audioStream->time_base = av.audio->time_base;
        // The caller's samples: signed 16-bit mono at the clip's rate, into planar float.
        if (ff().swr_alloc_set_opts2(&av.swr, &mono, AV_SAMPLE_FMT_FLTP, p.sampleRate, &mono, AV_SAMPLE_FMT_S16,
                                p.sampleRate, 0, nullptr) < 0 ||
            ff().swr_init(av.swr) < 0)
            return fail(tr_("Describing the audio format failed."));
        // The frame size is known once the encoder is open. `encodeAudioFrames` repeats this
        // expression, and both must agree because the sound frame's buffer is allocated from this
        // value.
        const int frameSize = av.audio->frame_size > 0 ? av.audio->frame_size : 1024;
        av.fifo = ff().av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, frameSize);
        av.sound = ff().av_frame_alloc();
        if (!av.fifo || !av.sound)
            return fail(tr_("Describing the audio format failed."));
        // av_frame_get_buffer works out the allocation from the format, sample count and channel
        // layout, so all three are set before it is called.
        av.sound->format = AV_SAMPLE_FMT_FLTP;
        av.sound->sample_rate = p.sampleRate;
        av.sound->nb_samples = frameSize;
        ff().av_channel_layout_copy(&av.sound->ch_layout, &mono);
        if (ff().av_frame_get_buffer(av.sound, 0) < 0)
            return fail(tr_("Describing the audio format failed."));
        av.converted.resize(kAudioChunk);
    }

    av.picture = ff().av_frame_alloc();
    av.packet = ff().av_packet_alloc();
    if (!av.picture || !av.packet)
        return fail(tr_("No pixel buffer for the frame."));
    av.picture->format = AV_PIX_FMT_YUV420P;
    av.picture->width = p.width;
    av.picture->height = p.height;
    if (ff().av_frame_get_buffer(av.picture, 0) < 0)
        return fail(tr_("No pixel buffer for the frame."));
    // Input and output sizes are equal, so this converts just the pixel format. Stretching to the
    // clip's size is done earlier, on the QImage in `addFrame`.
    av.sws = ff().sws_getContext(p.width, p.height, AV_PIX_FMT_BGRA, p.width, p.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                            nullptr, nullptr, nullptr);
    if (!av.sws)
        return fail(tr_("No pixel buffer for the frame."));

    rc = ff().avio_open(&av.fmt->pb, partName.constData(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return fail(tr_("Creating the MP4 writer: %1").arg(avText(rc)));
    // Set as soon as the open succeeds, so that a failure to write the header still closes the
    // file before `drop` removes it.
    av.ioOpen = true;
    // The index goes to the front at the end, so a shared clip plays before it has all arrived.
    AVDictionary* options = nullptr;
    ff().av_dict_set(&options, "movflags", "+faststart", 0);
    // One tick a frame, as the clip's frames are counted: the muxer would otherwise pick a
    // finer scale of its own (15360 at 30 fps).
    ff().av_dict_set(&options, "video_track_timescale", QByteArray::number(p.fps).constData(), 0);
    // The muxer takes the options it knows out of the dictionary; what is left has to be freed
    // whether or not the call succeeded.
    rc = ff().avformat_write_header(av.fmt, &options);
    ff().av_dict_free(&options);
    if (rc < 0)
        return fail(tr_("Starting the MP4: %1").arg(avText(rc)));
    return true;
}

// Hands every packet the encoder has ready to the muxer; at the end of a track (after a null
// frame) that is everything it still held.
bool FfmpegClipEncoder::drain(bool video) {
    // Works on one track at a time and returns false with `lastError` set when the encoder or the
    // muxer fails.
    Av& av = *m_av;
    AVCodecContext* ctx = video ? av.video : av.audio;
    AVStream* stream = video ? av.videoStream : av.audioStream;
    for (;;) {
        const int rc = ff().avcodec_receive_packet(ctx, av.packet);
        // Both codes are normal ends: EAGAIN means that the encoder wants more input first, EOF
        // that it has been flushed completely.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0) {
            lastError = (video ? tr_("Writing a frame: %1") : tr_("Writing audio: %1")).arg(avText(rc));
            return false;
        }
        // Packet times come in encoder ticks, while the muxer reads them in the time base of the
        // stream.
        ff().av_packet_rescale_ts(av.packet, ctx->time_base, stream->time_base);
        av.packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same
        // `av.packet` serves for the next round. It may hold packets back to interleave the two
        // tracks by time.
        const int wrc = ff().av_interleaved_write_frame(av.fmt, av.packet);
        if (wrc < 0) {
            lastError = (video ? tr_("Writing a frame: %1") : tr_("Writing audio: %1")).arg(avText(wrc));
            return false;
        }
    }
}

// Encodes every whole frame the FIFO holds; with `flushAll` the short rest too, then ends the
// track.
bool FfmpegClipEncoder::encodeAudioFrames(bool flushAll) {
    // With 1024-sample frames, 5000 queued samples give four frames and leave 904 waiting. Those
    // stay for the next call, or go out as the last frame when `flushAll` is set.
    Av& av = *m_av;
    const int frameSize = av.audio->frame_size > 0 ? av.audio->frame_size : 1024;
    const bool smallLast = av.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    while (ff().av_audio_fifo_size(av.fifo) >= frameSize || (flushAll && ff().av_audio_fifo_size(av.fifo) > 0)) {
        const int n = std::min(frameSize, ff().av_audio_fifo_size(av.fifo));
        // The encoder may still hold a reference to the previous frame's buffer, so the frame gets
        // its own copy if needed. `plane` is read after this because the data pointer can change.
        if (ff().av_frame_make_writable(av.sound) < 0) {
            lastError = tr_("No audio sample.");
            return false;
        }
        float* plane = reinterpret_cast<float*>(av.sound->data[0]);
        if (ff().av_audio_fifo_read(av.fifo, reinterpret_cast<void**>(av.sound->data), n) < n) {
            lastError = tr_("No audio sample.");
            return false;
        }
        // An encoder that takes only whole frames gets the last one padded with silence.
        const int count = n < frameSize && !smallLast ? frameSize : n;
        // Fills nothing unless the frame is padded: with n = 904 and count = 1024 it writes 120
        // zeros.
        std::fill(plane + n, plane + count, 0.0f);
        av.sound->nb_samples = count;
        av.sound->pts = av.audioPts;
        av.audioPts += count;
        const int rc = ff().avcodec_send_frame(av.audio, av.sound);
        // Restores the full length, since av_frame_make_writable sizes a replacement buffer by
        // nb_samples.
        av.sound->nb_samples = frameSize;
        if (rc < 0) {
            lastError = tr_("Writing audio: %1").arg(avText(rc));
            return false;
        }
        if (!drain(false))
            return false;
    }
    if (flushAll) {
        // A null frame tells the encoder that no more input follows, and EOF here means that it
        // had already been told. The drain after it collects the delayed packets.
        const int rc = ff().avcodec_send_frame(av.audio, nullptr);
        if (rc < 0 && rc != AVERROR_EOF) {
            lastError = tr_("Writing audio: %1").arg(avText(rc));
            return false;
        }
        return drain(false);
    }
    return true;
}

// Encodes samples until `m_samplesWritten` reaches `m_audioTarget`, and closes the track once the
// clip's known end is reached. A clip without sound, or one whose sound is complete, counts as
// success.
bool FfmpegClipEncoder::feedAudio() {
    if (!m_av || !m_av->audio || m_audioDone)
        return true;
    Av& av = *m_av;
    // For 60 frames at 30 fps and 48000 Hz the end is 96000. With an unknown length the limit
    // cannot be reached, so the track stays open until `finish` flushes it.
    const int64_t end = m_params.totalFrames >= 1 ? int64_t(m_params.totalFrames) * m_params.sampleRate / m_params.fps
                                                  : std::numeric_limits<int64_t>::max();
    m_scratch.resize(kAudioChunk);
    while (m_samplesWritten < m_audioTarget) {
        // A first target of 25600 samples is taken as six chunks of 4096 and one of 1024.
        const int n = int(std::min<int64_t>(m_audioTarget - m_samplesWritten, kAudioChunk));
        const auto have = int64_t(pcm.size());
        for (int i = 0; i < n; ++i) {
            // Samples are addressed from the start of the clip, so `pcm` has to keep those already
            // used. Positions past its end become silence, and samples appended there after this
            // point are not picked up.
            const int64_t at = m_samplesWritten + i;
            m_scratch[size_t(i)] = at < have ? pcm[size_t(at)] : int16_t(0);
        }
        const auto* in = reinterpret_cast<const uint8_t*>(m_scratch.data());
        auto* out = reinterpret_cast<uint8_t*>(av.converted.data());
        const int got = ff().swr_convert(av.swr, &out, kAudioChunk, &in, n);
        if (got < 0 || ff().av_audio_fifo_write(av.fifo, reinterpret_cast<void**>(&out), got) < got) {
            lastError = tr_("No audio buffer.");
            return false;
        }
        // Counts samples taken from the clip's timeline, silence included, even while some still
        // wait in the FIFO.
        m_samplesWritten += n;
        if (!encodeAudioFrames(false))
            return false;
    }
    if (m_samplesWritten >= end) {
        if (!encodeAudioFrames(true))
            return false;
        m_audioDone = true;
    }
    return true;
}

// Adds one picture after encoding the sound due by then. Returns false without a message once the
// writer is dropped, and otherwise with the reason in `lastError`.
bool FfmpegClipEncoder::addFrame(const QImage& image) {
    if (!m_av)
        return false;
    const Params& p = m_params;
    m_audioTarget = audioTargetFor(m_framesWritten, p.totalFrames, p.fps, p.sampleRate);
    if (!feedAudio())
        return false;
    // A frame of another size is stretched without regard to its proportions. A null image stays
    // null through this and is caught below.
    QImage frame = image.size() == QSize(p.width, p.height)
                       ? image
                       : image.scaled(p.width, p.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // 32-bit (A)RGB lies in memory as B, G, R, A on this machine: the converter reads it as is.
    if (frame.format() != QImage::Format_RGB32 && frame.format() != QImage::Format_ARGB32)
        frame = frame.convertToFormat(QImage::Format_ARGB32);
    Av& av = *m_av;
    // The encoder can still reference earlier pictures, so the buffer is made writable before
    // sws_scale overwrites it.
    if (frame.isNull() || ff().av_frame_make_writable(av.picture) < 0) {
        lastError = tr_("No pixel buffer for the frame.");
        return false;
    }
    const uint8_t* rows[1] = {frame.constBits()};
    // The stride comes from the image, because QImage may pad its rows.
    const int strides[1] = {int(frame.bytesPerLine())};
    ff().sws_scale(av.sws, rows, strides, 0, p.height, av.picture->data, av.picture->linesize);
    av.picture->pts = m_framesWritten;
    const int rc = ff().avcodec_send_frame(av.video, av.picture);
    if (rc < 0) {
        lastError = tr_("Writing a frame: %1").arg(avText(rc));
        return false;
    }
    // The encoder may hold frames back, so this can write nothing, or write packets of earlier
    // frames. A write error can therefore show up some frames after the one that caused it.
    if (!drain(true))
        return false;
    ++m_framesWritten;
    return true;
}

// Completes the file and gives it its name. Past the first check every path ends in `drop`, so a
// failure removes the part file and a second call returns false.
bool FfmpegClipEncoder::finish() {
    if (!m_av)
        return false;
    const Params& p = m_params;
    Av& av = *m_av;
    // A movie without a picture plays as nothing: it is no clip, and no file is left for it.
    if (m_framesWritten == 0) {
        lastError = tr_("Finishing the MP4: %1").arg(tr_("the clip has no frames"));
        drop();
        return false;
    }
    bool ok = true;
    // The sound track runs to the clip's length first, then the video encoder gives up what
    // it still holds.
    if (av.audio && !m_audioDone) {
        const int64_t frames = p.totalFrames >= 1 ? p.totalFrames : m_framesWritten;
        m_audioTarget = int64_t(p.sampleRate) * frames / p.fps;
        // With a known length `feedAudio` flushes the track itself and sets `m_audioDone`; with an
        // unknown one the explicit flush is needed. The check in between keeps the track from
        // being ended twice.
        ok = feedAudio() && (m_audioDone || encodeAudioFrames(true));
        m_audioDone = ok;
    }
    if (ok) {
        const int rc = ff().avcodec_send_frame(av.video, nullptr);
        if (rc < 0 && rc != AVERROR_EOF) {
            lastError = tr_("Finishing the MP4: %1").arg(avText(rc));
            ok = false;
        }
    }
    ok = ok && drain(true);
    if (ok) {
        // The trailer needs the packets of both tracks, so it comes after both flushes.
        const int trc = ff().av_write_trailer(av.fmt);
        if (trc < 0) {
            lastError = tr_("Finishing the MP4: %1").arg(avText(trc));
            ok = false;
        }
    }
    if (ok) {
        av.ioOpen = false;
        // Closed here and not left to the destructor, because closing writes out buffered data and
        // its error has to stop the rename.
        const int crc = ff().avio_closep(&av.fmt->pb);
        if (crc < 0) {
            lastError = tr_("Finishing the MP4: %1").arg(avText(crc));
            ok = false;
        }
    }
    // The clip takes its name only now, and never one that is taken: a second clip of the same
    // second of tape sits beside the first.
    if (ok) {
        ok = false;
        // QFile::rename refuses an existing target. If the name is taken between the check and the
        // rename, the next round looks for another one.
        for (int attempt = 0; attempt < 8 && !ok; ++attempt) {
            const QString name = freePathFor(p.path);
            if (name.isEmpty())
                break;
            ok = QFile::rename(m_partPath, name);
            if (ok)
                writtenPath = name;
        }
        if (!ok)
            lastError = tr_("Finishing the MP4: %1").arg(tr_("the clip could not be named %1").arg(p.path));
    }
    if (ok)
        m_partPath.clear();
    drop();
    return ok;
}

} // namespace quorvane
