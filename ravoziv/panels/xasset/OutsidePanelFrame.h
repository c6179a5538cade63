// What the panels of public sources share around their own content: the wiring of their fetcher
// and refresh timer, a source's freshness for the header, and the title band the card-style
// ones paint (background, band, title at the left, status at the right) with the note they show
// while they hold nothing.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

#include "data/feeds/ByodFetcher.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

class QPainter;
class QRect;

namespace quorvane::outside {

// The fetcher's answers go to the panel's onFetched and onFailed on the pinned or wall clock;
// the timer, when given, asks again every periodMs whether or not the panel is shown.
template <typename Panel>
void wireOutsidePanel(Panel* panel, ByodFetcher* fetcher, QTimer* refreshTimer, int periodMs) {
    fetcher->setClock(&fixedOrWallNowMs);
    QObject::connect(fetcher, &ByodFetcher::fetched, panel, &Panel::onFetched);
    QObject::connect(fetcher, &ByodFetcher::failed, panel, &Panel::onFailed);
    if (refreshTimer) {
        QObject::connect(refreshTimer, &QTimer::timeout, panel, &Panel::refresh);
        refreshTimer->start(periodMs);
    }
}

// dense::freshnessStatus of the source's last good parse, whether data is held and its stale
// reason within maxAgeMs, now.
dense::StatusText sourceStatus(const ByodFetcher& fetcher, const QString& tag, bool hasData, int64_t maxAgeMs);

struct TitleBand {
    int bottom = 25;           // the band's last row
    double statusPoints = 8.5; // the status font's size
    int statusInset = 11;      // the status box ends this far from the right edge
};

// Fills the rectangle with kBgCard and the band with kBgInput, draws the title (translated,
// bold 10 pt, 108 % spacing, kAccent) from x 10 and the status text right-aligned in its colour.
// Returns the status font (weight 400, 100 % spacing), which the painter is left with.
QFont paintTitleBand(QPainter& p, const QRect& rect, const TitleBand& band, const char* title,
                     const dense::StatusText& status);
// The note of a panel holding nothing, translated, in kTextMuted, centred in the rectangle.
void paintEmptyNote(QPainter& p, const QRect& rect, const QFont& base, double points, const QString& english,
                    int flags = 0);

} // namespace quorvane::outside
