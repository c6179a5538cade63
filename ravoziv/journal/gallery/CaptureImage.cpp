// See CaptureImage.h.
#include "journal/gallery/CaptureImage.h"

#include <QImageReader>

namespace quorvane {

QImage readCaptureToFit(const QString& path, const QSize& box) {
    QImageReader reader(path);
    // The content decides the format, so a file with the wrong extension still decodes.
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    // The scaled size stays at least 1 by 1: a 10000 × 1 strip fitted to a width of 1000 would
    // otherwise get height 0.
    if (full.isValid() && box.isValid() && (full.width() > box.width() || full.height() > box.height()))
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

} // namespace quorvane
