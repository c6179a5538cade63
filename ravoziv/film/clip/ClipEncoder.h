// The MP4 writer behind a film clip: an H.264 video track of the frames it is handed one by one
// and, optionally, an AAC track of a 16-bit mono PCM track the caller supplies in advance. The
// clip is written offline; every call may block its thread while the encoder works. The file
// grows under a temporary name and takes its own only when `finish` succeeds, never over a
// clip that is already there.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace quorvane {

class ClipEncoder {
public:
    struct Params {
        QString path;
        int width = 0;
        int height = 0;
        int fps = 30; // also the video track's time scale
        bool withAudio = false;
        int sampleRate = 48000;
        int videoKbps = 8000;
        // Frames the clip will get, 0 when unknown: it fixes the audio track's length.
        int totalFrames = 0;
    };

    // A started encoder, or null with the reason in `error` (when given).
    static std::unique_ptr<ClipEncoder> open(const Params& params, QString* error);
    // An encoder destroyed before a successful `finish` leaves no file behind.
    virtual ~ClipEncoder();

    // Appends the next frame after the audio that belongs before it; an image of another size
    // is stretched to the clip's. False on failure (`lastError` says why) and after `finish`.
    virtual bool addFrame(const QImage& image) = 0;
    // Ends both tracks and closes the file under its name. True when the clip is complete.
    virtual bool finish() = 0;

    QString lastError;
    // The clip's whole audio track at its sample rate, set after `open` and before the first
    // frame; past its end the track is silent.
    std::vector<int16_t> pcm;
    // Where `finish` put the clip: the path asked for, or, when a file took that name meanwhile,
    // the first free "<name>-2.mp4", "<name>-3.mp4", ... beside it.
    QString writtenPath;

    // The name a clip may take at `path` without replacing a file: the path itself when free,
    // else the first free one of "<base>-2.<ext>", "<base>-3.<ext>", ...
    static QString freePathFor(const QString& path);

protected:
    ClipEncoder() = default;
};

} // namespace quorvane
