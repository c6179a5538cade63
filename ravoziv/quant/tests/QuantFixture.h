// The committed bar fixtures and the reference figures worked from them in Python, for the
// quant tests: bars by symbol, the goldens as JSON, and a relative comparison.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "quorvane_engine.h"
#include "render/PerfPanel.h"
#include "render/tests/TextRecorder.h"
#include "KeptPictures.h"

namespace quanttest {

inline QMap<QString, std::vector<QuorvaneBar>> fixtureBars(const char* name = "pair_legs.csv") {
    QMap<QString, std::vector<QuorvaneBar>> out;
    QFile f(QStringLiteral(QUANT_REFERENCE_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    f.readLine();
    while (!f.atEnd()) {
        const QList<QByteArray> cells = f.readLine().trimmed().split(',');
        if (cells.size() < 7)
            continue;
        QuorvaneBar b{};
        b.time = cells[1].toLongLong();
        b.open = cells[2].toDouble();
        b.high = cells[3].toDouble();
        b.low = cells[4].toDouble();
        b.close = cells[5].toDouble();
        b.volume = cells[6].toDouble();
        out[QString::fromLatin1(cells[0])].push_back(b);
    }
    return out;
}

constexpr std::int64_t kDay0 = 1735761600; // 2025-01-01 20:00 UTC

// One bar a day from kDay0, closing at close(day).
inline std::vector<QuorvaneBar> dayBars(int from, int count, const std::function<double(int)>& close,
                                        bool millis = false) {
    std::vector<QuorvaneBar> bars;
    for (int d = from; d < from + count; ++d) {
        QuorvaneBar b{};
        b.time = (kDay0 + std::int64_t(d) * 86400) * (millis ? 1000 : 1);
        b.open = b.high = b.low = b.close = close(d);
        bars.push_back(b);
    }
    return bars;
}

// The closes of bars, oldest first.
inline std::vector<double> closesOf(const std::vector<QuorvaneBar>& bars) {
    std::vector<double> c;
    for (const QuorvaneBar& b : bars)
        c.push_back(b.close);
    return c;
}

// Two legs that drift and wobble apart, never singular.
inline double legA(int d) { return 50.0 + 0.1 * d + std::sin(d * 0.7); }
inline double legB(int d) { return 40.0 + 0.05 * d + std::cos(d * 1.3); }

inline QJsonObject goldens() {
    QFile f(QStringLiteral(QUANT_REFERENCE_DIR "/quant_goldens.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

inline ::testing::AssertionResult near(double actual, double expected, double rel = 1e-9) {
    const double tol = std::max(rel * std::abs(expected), 1e-15);
    if (std::abs(actual - expected) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " vs " << expected << " (tolerance " << tol << ")";
}

inline void expectSeries(const std::vector<double>& actual, const QJsonValue& expected, const char* what) {
    const QJsonArray e = expected.toArray();
    ASSERT_EQ(actual.size(), std::size_t(e.size())) << what;
    for (qsizetype i = 0; i < e.size(); ++i)
        EXPECT_TRUE(near(actual[std::size_t(i)], e[i].toDouble())) << what << "[" << i << "]";
}

// What a trader sees: the panel's content as painted (the strip's children are not part of it).
inline QImage painted(quorvane::PerfPanel& panel, const char* name) {
    panel.resize(960, 640);
    QImage img(panel.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    panel.paintContentOnto(p);
    p.end();
    quorvane::testkit::keepPicture(img, QLatin1String(name));
    return img;
}

// The texts the content paints, in painting order, at the size `painted` gives it.
inline quorvane::testing_support::RecordedTexts paintedWords(quorvane::PerfPanel& panel) {
    panel.resize(960, 640);
    quorvane::testing_support::TextRecorder recorder(panel.width(), panel.height());
    {
        QPainter p(&recorder);
        panel.paintContentOnto(p);
    }
    return recorder.snapshot();
}

// The content at a size of its own, below the window's minimum (nothing saved).
inline QImage paintedAt(quorvane::PerfPanel& panel, int width, int height) {
    panel.setMinimumSize(0, 0);
    panel.resize(width, height);
    QImage img(panel.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    panel.paintContentOnto(p);
    p.end();
    return img;
}

inline QImage painted(QWidget& window, const char* name) {
    window.resize(960, 640);
    QImage img = window.grab().toImage();
    quorvane::testkit::keepPicture(img, QLatin1String(name));
    return img;
}

// Pixels that are the colour laid over the background at 35 % or more (antialiased 1-pixel
// lines land half on each of two rows), inside a rectangle.
inline int pixelsLike(const QImage& img, const QRect& area, const QColor& colour, const QColor& background) {
    const double dr = colour.red() - background.red(), dg = colour.green() - background.green(),
                 db = colour.blue() - background.blue();
    const double span = dr * dr + dg * dg + db * db;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const double cr = c.red() - background.red(), cg = c.green() - background.green(),
                         cb = c.blue() - background.blue();
            const double t = (cr * dr + cg * dg + cb * db) / span;
            const double off = std::hypot(cr - t * dr, cg - t * dg, cb - t * db);
            if (t >= 0.35 && off < 30)
                ++count;
        }
    return count;
}

} // namespace quanttest
