// The snapshot's caption band; see ChartSnapshot.h. The band is drawn at the image's own pixel
// ratio so that a pasted picture carries text of the same logical size as on screen.
#include "chart/ChartSnapshot.h"

#include "core/DisplayClock.h"
#include "core/Theme.h"

#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvane {

QString snapshotCaption(const QString& symbol, const QString& timeframe, int64_t utcMs) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
    const QString clock = displayDateTime(utc).toString(QStringLiteral("HH:mm:ss"));
    return QStringLiteral("%1 \u00b7 %2 \u00b7 as of %3 %4")
        .arg(symbol, timeframe, clock, displaySuffixQ(long(utcMs / 1000)));
}

int exportMarkBandHeight(double ratio) {
    const double r = ratio > 0 ? ratio : 1.0;
    return int(std::lround(22 * r));
}

QImage withExportMark(const QImage& image, const QString& caption) {
    if (image.isNull())
        return image;
    const double r = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const int band = exportMarkBandHeight(r);
    const int w = image.width(), h = image.height();
    QImage out(w, h + band, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return image;
    // The picture is copied row by row, pixel for pixel: RGB32 rows are already opaque
    // premultiplied rows, so only other formats pay for a conversion.
    const QImage source =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
            ? image
            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const size_t rowBytes = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), source.constScanLine(y), rowBytes);
    QPainter p(&out);
    p.fillRect(QRect(0, h, w, band), kBgCard);
    p.fillRect(QRect(0, h, w, std::max(1, int(r))), kBorderStrong);
    const int inset = int(std::lround(9 * r));
    const QRect text(inset, h, std::max(0, w - 2 * inset), band);

    QFont word(QStringLiteral("Cascadia Mono"));
    word.setStyleHint(QFont::Monospace);
    word.setWeight(QFont::Bold);
    word.setPointSizeF(8.5 * r);
    word.setLetterSpacing(QFont::PercentageSpacing, 140);
    p.setFont(word);
    p.setPen(kSpark);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QUORVANE"));

    if (!caption.isEmpty()) {
        QFont small(QStringLiteral("Cascadia Mono"));
        small.setStyleHint(QFont::Monospace);
        small.setWeight(QFont::Normal);
        small.setPointSizeF(8 * r);
        p.setFont(small);
        p.setPen(kTextMuted);
        p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, caption);
    }
    p.end();
    out.setDevicePixelRatio(r);
    return out;
}

} // namespace quorvane
