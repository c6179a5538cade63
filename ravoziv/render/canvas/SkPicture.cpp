/*
 * Records drawing by pointing a canvas at a QPicture, then moves the finished picture and its
 * bounds into a shared object.
 */
#include "render/canvas/SkPicture.h"

#include <cmath>

#include "render/canvas/SkCanvas.h"

SkPictureRecorder::SkPictureRecorder() = default;
// Members die in reverse order of declaration, so the canvas goes before the picture it paints on.
// Defined here because the header only declares SkCanvas.
SkPictureRecorder::~SkPictureRecorder() = default;

SkCanvas* SkPictureRecorder::beginRecording(const SkRect& bounds) {
    // An unfinished recording is dropped, canvas first, since the canvas still paints on the old
    // picture.
    m_canvas.reset();
    m_picture = std::make_unique<QPicture>();
    m_picture->setBoundingRect(bounds.roundOut().isEmpty()
                                   ? QRect()
                                   : QRect(int(bounds.fLeft), int(bounds.fTop), int(std::ceil(bounds.width())),
                                           int(std::ceil(bounds.height()))));
    m_bounds = bounds;
    m_canvas = std::make_unique<SkCanvas>(static_cast<QPaintDevice*>(m_picture.get()));
    return m_canvas.get();
}

sk_sp<SkPicture> SkPictureRecorder::finishRecordingAsPicture() {
    if (!m_picture)
        return nullptr;
    m_canvas.reset(); // ends the painter, completing the recording
    QPicture picture = *m_picture;
    m_picture.reset();
    return sk_make_sp<SkPicture>(std::move(picture), m_bounds);
}
