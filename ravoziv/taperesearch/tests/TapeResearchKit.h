// What the tape research tests share: the hedge fixtures, an event pump with a deadline, the
// share of a picture's region that is not one flat colour, and where pictures are saved.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <functional>

#include "data/gamma/GexPayload.h"
#include "taperesearch/ResearchFixtures.h"
#include "KeptPictures.h"

namespace quorvane::researchtest {

inline GexProjection hedgeFixture(const QList<double>& unitsPerPoint) {
    return research::hedgeFixtureProjection(unitsPerPoint);
}

inline bool pumpFor(const std::function<bool()>& done, int budgetMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > budgetMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Share of sampled pixels that differ from the region's most common colour.
inline double inkOf(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    int total = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            ++counts[image.pixel(x, y)];
            ++total;
        }
    int most = 0;
    for (int c : counts)
        most = std::max(most, c);
    return total ? 1.0 - double(most) / double(total) : 0.0;
}

// Saves a picture for a person to look at when QUORVANE_TEST_PNG_DIR is set.
inline void keepPicture(const QImage& image, const QString& name) { testkit::keepPicture(image, name); }

} // namespace quorvane::researchtest
