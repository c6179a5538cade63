// The clip writer of this platform: FFmpeg's mp4 muxer with H.264 High from libx264 (BGRA
// frames converted to YUV 4:2:0) and the native AAC encoder (16-bit samples converted to
// planar float and cut into 1024-sample frames through a FIFO). Before each frame the PCM up
// to its audio target is encoded: half a second ahead of the video, never past the clip's end.
#pragma once

#include "film/clip/ClipEncoder.h"

#include <memory>

namespace quorvane {

class FfmpegClipEncoder final : public ClipEncoder {
public:
    static std::unique_ptr<FfmpegClipEncoder> start(const Params& params, QString* error);
    ~FfmpegClipEncoder() override;

    bool addFrame(const QImage& image) override;
    bool finish() override;

    int64_t framesWritten() const { return m_framesWritten; }
    int64_t samplesWritten() const { return m_samplesWritten; }
    // Samples that should be encoded by the frame being added.
    int64_t audioTarget() const { return m_audioTarget; }
    bool audioDone() const { return m_audioDone; }
    // Where the clip grows until `finish` names it.
    QString partPath() const { return m_partPath; }

    // The sample count the audio target rule gives before frame `framesWritten` + 1 is added:
    // fps x totalFrames samples' worth when the length is known, capped at the end of that
    // frame plus half a second.
    static int64_t audioTargetFor(int64_t framesWritten, int totalFrames, int fps, int sampleRate);

private:
    struct Av;
    explicit FfmpegClipEncoder(const Params& params);
    bool openAll(QString* error);
    bool feedAudio();
    bool encodeAudioFrames(bool flushAll);
    bool drain(bool video);
    void drop();

    Params m_params;
    std::unique_ptr<Av> m_av;
    QString m_partPath;
    int64_t m_framesWritten = 0;
    int64_t m_samplesWritten = 0;
    int64_t m_audioTarget = 0;
    bool m_audioDone = false;
    std::vector<int16_t> m_scratch;
};

} // namespace quorvane
