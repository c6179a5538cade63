// Recorded drawing, replayed as often as needed (a map's static geography, say). Records
// into a QPicture, so playback is one painter call.
#pragma once

#include <QPicture>

#include <memory>

#include "render/canvas/SkRect.h"
#include "render/canvas/SkRefCnt.h"

class SkCanvas;

class SkPicture final : public SkRefCnt {
public:
    explicit SkPicture(QPicture picture, SkRect cull) : m_picture(std::move(picture)), m_cull(cull) {}
    SkRect cullRect() const { return m_cull; }
    const QPicture& qpicture() const { return m_picture; }

private:
    QPicture m_picture;
    SkRect m_cull;
};

class SkPictureRecorder {
public:
    SkPictureRecorder();
    ~SkPictureRecorder();
    // The canvas to record into, valid until the recording is finished.
    SkCanvas* beginRecording(const SkRect& bounds);
    SkCanvas* getRecordingCanvas() const { return m_canvas.get(); }
    // Null when no recording was begun.
    sk_sp<SkPicture> finishRecordingAsPicture();

private:
    std::unique_ptr<QPicture> m_picture;
    std::unique_ptr<SkCanvas> m_canvas;
    SkRect m_bounds;
};
