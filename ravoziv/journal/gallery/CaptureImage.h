// A capture read for showing: decoded no larger than the box it is shown in. A whole 8K
// screenshot (7680 × 4320, 130 MB decoded) or a capture stitched across monitors is more than
// the image reader takes at full size, so read whole it "would not decode"; read at the size
// shown it decodes, and a JPEG reads several times faster.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace quorvane {

// The image scaled down, keeping its aspect ratio, to fit the box when it is larger; as it is
// otherwise. Null when the file does not hold an image that decodes.
QImage readCaptureToFit(const QString& path, const QSize& box);

} // namespace quorvane
