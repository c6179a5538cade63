// Film clips at size. Frames a second of 1920x1080 film through FfmpegClipEncoder (the
// window's BGRA grab converted to YUV 4:2:0, H.264 High at 8 Mbit/s, muxed into an MP4), beside
// a bare libavcodec loop that encodes the same frames, already in YUV, with the same settings
// and drops the packets (the conversion it skips measured on its own); and mixClipVoice laying
// twelve 3-second voice notes into 120 s at 48 kHz.
#include "film/clip/ClipVoice.h"
#include "film/clip/FfmpegClipEncoder.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

using namespace quorvane;

namespace {

constexpr int kW = 1920, kH = 1080, kFps = 30, kDistinct = 30;

// A second of frames like a grab of the room: a dark ground, a ladder of text rows, a moving
// price line, so the encoder sees detail that changes from frame to frame.
const std::vector<QImage>& roomFrames() {
    static const std::vector<QImage> frames = [] {
        std::vector<QImage> out;
        for (int k = 0; k < kDistinct; ++k) {
            QImage img(kW, kH, QImage::Format_RGB32);
            img.fill(QColor(10, 10, 12));
            QPainter p(&img);
            p.setPen(QColor(138, 138, 146));
            for (int row = 0; row < 60; ++row)
                p.drawText(
                    1300, 20 + row * 17,
                    QStringLiteral("%1  %2").arg(7000 + row * 0.25 + k * 0.25, 0, 'f', 2).arg((row * 37 + k) % 97));
            p.setPen(QPen(QColor(255, 107, 53), 2));
            for (int x = 0; x < 1200; x += 4)
                p.drawLine(x, 540 + int(200 * std::sin((x + 9 * k) / 90.0)), x + 4,
                           540 + int(200 * std::sin((x + 4 + 9 * k) / 90.0)));
            p.fillRect(1240, 500 + k * 3, 40, 16, QColor(59, 130, 246));
            out.push_back(img);
        }
        return out;
    }();
    return frames;
}

void BM_FfmpegClipEncoder1080p(benchmark::State& state) {
    const std::vector<QImage>& frames = roomFrames();
    QTemporaryDir dir;
    ClipEncoder::Params p;
    p.path = dir.filePath(QStringLiteral("bench.mp4"));
    p.width = kW;
    p.height = kH;
    p.fps = kFps;
    p.totalFrames = 0;
    QString error;
    auto encoder = FfmpegClipEncoder::start(p, &error);
    if (!encoder) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    size_t k = 0;
    for (auto _ : state)
        if (!encoder->addFrame(frames[k++ % frames.size()])) {
            state.SkipWithError(qPrintable(encoder->lastError));
            break;
        }
    // The frames the encoder still holds are part of the film's cost.
    encoder->finish();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FfmpegClipEncoder1080p)->Unit(benchmark::kMillisecond)->Iterations(150)->UseRealTime();

// The peer: libx264 through libavcodec on the same frames in YUV, the packets dropped.
void BM_BareLibavcodec1080p(benchmark::State& state) {
    const std::vector<QImage>& images = roomFrames();
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!ctx) {
        state.SkipWithError("no libx264");
        return;
    }
    ctx->width = kW;
    ctx->height = kH;
    ctx->time_base = AVRational{1, kFps};
    ctx->framerate = AVRational{kFps, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->bit_rate = 8000 * 1000;
    ctx->gop_size = kFps * 2;
    ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(ctx->priv_data, "profile", "high", 0);
    av_opt_set(ctx->priv_data, "preset", "veryfast", 0);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        state.SkipWithError("libx264 refused");
        avcodec_free_context(&ctx);
        return;
    }
    SwsContext* sws =
        sws_getContext(kW, kH, AV_PIX_FMT_BGRA, kW, kH, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::vector<AVFrame*> yuv;
    for (const QImage& img : images) {
        AVFrame* f = av_frame_alloc();
        f->format = AV_PIX_FMT_YUV420P;
        f->width = kW;
        f->height = kH;
        av_frame_get_buffer(f, 0);
        const uint8_t* rows[1] = {img.constBits()};
        const int strides[1] = {int(img.bytesPerLine())};
        sws_scale(sws, rows, strides, 0, kH, f->data, f->linesize);
        yuv.push_back(f);
    }
    AVPacket* pkt = av_packet_alloc();
    int64_t pts = 0;
    const auto drain = [&] {
        while (avcodec_receive_packet(ctx, pkt) == 0)
            av_packet_unref(pkt);
    };
    for (auto _ : state) {
        AVFrame* f = yuv[size_t(pts) % yuv.size()];
        av_frame_make_writable(f);
        f->pts = pts++;
        avcodec_send_frame(ctx, f);
        drain();
    }
    avcodec_send_frame(ctx, nullptr);
    drain();
    state.SetItemsProcessed(state.iterations());
    av_packet_free(&pkt);
    for (AVFrame* f : yuv)
        av_frame_free(&f);
    sws_freeContext(sws);
    avcodec_free_context(&ctx);
}
BENCHMARK(BM_BareLibavcodec1080p)->Unit(benchmark::kMillisecond)->Iterations(150)->UseRealTime();

// What the encoder does that its peer does not: the grab's BGRA into YUV 4:2:0.
void BM_BgraToYuv1080p(benchmark::State& state) {
    const std::vector<QImage>& images = roomFrames();
    SwsContext* sws =
        sws_getContext(kW, kH, AV_PIX_FMT_BGRA, kW, kH, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = kW;
    f->height = kH;
    av_frame_get_buffer(f, 0);
    size_t k = 0;
    for (auto _ : state) {
        const QImage& img = images[k++ % images.size()];
        const uint8_t* rows[1] = {img.constBits()};
        const int strides[1] = {int(img.bytesPerLine())};
        sws_scale(sws, rows, strides, 0, kH, f->data, f->linesize);
        benchmark::DoNotOptimize(f->data[0][0]);
    }
    state.SetItemsProcessed(state.iterations());
    av_frame_free(&f);
    sws_freeContext(sws);
}
BENCHMARK(BM_BgraToYuv1080p)->Unit(benchmark::kMillisecond);

// Twelve notes of three seconds at 16 kHz spread over two minutes of tape at 1x.
void BM_MixClipVoice120s(benchmark::State& state) {
    QTemporaryDir dir;
    QList<ClipNote> notes;
    for (int n = 0; n < 12; ++n) {
        QByteArray wav("RIFF");
        const auto le = [&wav](quint32 v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                wav.append(char((v >> (8 * i)) & 0xff));
        };
        const int samples = 48000;
        le(36 + samples * 2, 4);
        wav += "WAVEfmt ";
        le(16, 4);
        le(1, 2);
        le(1, 2);
        le(16000, 4);
        le(32000, 4);
        le(2, 2);
        le(16, 2);
        wav += "data";
        le(samples * 2, 4);
        for (int i = 0; i < samples; ++i)
            le(quint16(int16_t(9000 * std::sin(0.17 * i + n))), 2);
        const QString path = dir.filePath(QStringLiteral("note-%1.wav").arg(n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(wav);
        notes.append({1000000 + n * 9500, path});
    }
    size_t total = 0;
    for (auto _ : state) {
        const std::vector<int16_t> track = mixClipVoice(notes, 1000000, 1.0, 120000, 48000);
        total += track.size();
        benchmark::DoNotOptimize(track.data());
    }
    state.SetItemsProcessed(int64_t(total));
}
BENCHMARK(BM_MixClipVoice120s)->Unit(benchmark::kMillisecond);

} // namespace

// Text is drawn into the frames: the fonts need an application. It lives in main, so it goes
// before the static destructors run: one kept in a static went after Qt's own globals and
// crashed the exit.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
