// The public-source panels' shared frame; see OutsidePanelFrame.h.
#include "panels/xasset/OutsidePanelFrame.h"

#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"

namespace quorvane::outside {

// Turns what a ByodFetcher knows of one tag into header text and paints the shared card frame. A
// panel passes the result of sourceStatus to paintTitleBand, which fills the whole rectangle and
// so has to run before the panel's own drawing. The font it returns is the base for the panel's
// further text, paintEmptyNote included.
dense::StatusText sourceStatus(const ByodFetcher& fetcher, const QString& tag, bool hasData, int64_t maxAgeMs) {
    return dense::freshnessOfAge(fetcher.lastOkAgeMs(tag), hasData, fetcher.staleReason(tag, maxAgeMs));
}

QFont paintTitleBand(QPainter& p, const QRect& rect, const TitleBand& band, const char* title,
                     const dense::StatusText& status) {
    const int W = rect.width();
    // A right-to-left desk reads the band from the right: the title there, the status at the left.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    p.fillRect(rect, kBgCard);
    // A QRect made of two points includes both corners, so a bottom of 25 fills 26 rows, 0 to 25.
    p.fillRect(QRect(QPoint(0, 0), QPoint(W - 1, band.bottom)), kBgInput);
    QFont titleFont = p.font();
    titleFont.setWeight(QFont::Bold);
    titleFont.setPointSizeF(10);
    quorvane::setTracking(titleFont, QFont::PercentageSpacing, 108);
    // Copied from the title's font, so the bold weight, the tracking and the size all have to be
    // set back for the status.
    QFont statusFont = titleFont;
    statusFont.setWeight(QFont::Normal);
    quorvane::setTracking(statusFont, QFont::PercentageSpacing, 100);
    statusFont.setPointSizeF(band.statusPoints);
    dense::titleWithStatus(p, side, QRect(QPoint(10, 0), QPoint(W - band.statusInset, band.bottom)),
                           {tr_(title), titleFont, kAccent, dense::statusTranslation(status.text), statusFont,
                            status.colour});
    p.setFont(statusFont);
    return statusFont;
}

void paintEmptyNote(QPainter& p, const QRect& rect, const QFont& base, double points, const QString& english,
                    int flags) {
    QFont note = base;
    note.setPointSizeF(points);
    p.setFont(note);
    p.setPen(kTextMuted);
    p.drawText(rect, Qt::AlignCenter | flags, tr_(english));
}

} // namespace quorvane::outside
