// The chart as a picture for a journal, a chat or a document: the caption that says what and
// when, and the band under the picture that carries it.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

namespace quorvane {

// "ES · 5m · as of 14:03:07 ET": the time of `utcMs` on the display clock and its zone suffix.
QString snapshotCaption(const QString& symbol, const QString& timeframe, int64_t utcMs);
// The image with a caption band under it: "QUORVANE" on the left, the caption on the right,
// 22 logical pixels high at the image's pixel ratio. A null image comes back as it is.
QImage withExportMark(const QImage& image, const QString& caption);
// The band height in pixels at a pixel ratio (a ratio not above 0 counts as 1).
int exportMarkBandHeight(double ratio);

} // namespace quorvane
