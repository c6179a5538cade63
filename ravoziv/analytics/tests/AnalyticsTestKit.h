// What the analytics windows' tests share: a sandbox with a pinned clock and the dark theme, a
// real engine whose bar registry is filled under the FNV-1a symbol ids, positions rows, a real
// journal file in the sandbox, pictures saved for a look, and pixel counts.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "Sandbox.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "selftest/FixedClock.h"
#include "trading/panels/PositionsModel.h"
#include "KeptPictures.h"
#include "PaintedCaptionFit.h"

namespace quorvane::analyticstest {

constexpr std::int64_t kNowMs = 1719705600000; // 2024-06-30 00:00 UTC
constexpr std::int64_t kDay = 86400;
// The 20:00 UTC close of day i of a calendar that starts 1000 days before the pinned clock.
inline std::int64_t dayClose(int i) { return (kNowMs / 1000 / kDay - 1000 + i) * kDay + 20 * 3600; }

inline std::vector<QuorvaneBar> dailyBars(const std::vector<double>& closes, int firstDay = 0) {
    std::vector<QuorvaneBar> out;
    const int n = int(closes.size());
    for (int i = 0; i < n; ++i) {
        QuorvaneBar b{};
        b.time = dayClose(firstDay + i);
        b.open = b.high = b.low = b.close = closes[std::size_t(i)];
        b.volume = 1000;
        out.push_back(b);
    }
    return out;
}

// A random walk of closes from a fixed seed.
inline std::vector<double> walk(int n, double start, double vol, unsigned seed) {
    std::vector<double> out;
    double p = start;
    unsigned s = seed;
    for (int i = 0; i < n; ++i) {
        out.push_back(p);
        s = s * 1103515245u + 12345u;
        const double u = double((s >> 8) & 0xffff) / 65535.0 - 0.5;
        p *= std::exp(vol * u * 3.4);
    }
    return out;
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        fixedNowMsRef() = kNowMs;
    }
    void TearDown() override {
        fixedNowMsRef() = 0;
        for (const QString& symbol : m_ingested)
            engine.ingestBars(EngineHandle::seedForKey(symbol), {});
    }
    // Bars held by the engine under the symbol's id, as other parts of the terminal leave them.
    void ingest(const QString& symbol, const std::vector<QuorvaneBar>& bars) {
        engine.ingestBars(EngineHandle::seedForKey(symbol), bars);
        m_ingested.append(symbol);
    }
    // A real journal of this test in the sandbox.
    TradeStore& store() {
        if (!m_store) {
            m_db = std::make_unique<JournalDb>(sandbox.path(QStringLiteral("journal.db")));
            m_db->open();
            m_store = std::make_unique<TradeStore>(*m_db);
        }
        return *m_store;
    }
    static PositionRow stock(const QString& symbol, int qty, double last, double multiplier = 1.0) {
        PositionRow r;
        r.symbol = symbol;
        r.qty = qty;
        r.avgPrice = last;
        r.last = last;
        r.multiplier = multiplier;
        r.underlying = last;
        return r;
    }
    static PositionRow option(const QString& symbol, int qty, bool call, double strike, double underlying,
                              double multiplier, double iv = 0.25, double days = 30) {
        PositionRow r = stock(symbol, qty, 2.5, multiplier);
        r.optionKind = call ? 1 : 2;
        r.strike = strike;
        r.underlying = underlying;
        r.daysToExpiry = days;
        r.impliedVol = iv;
        return r;
    }
    static void pump(int rounds = 4) {
        for (int i = 0; i < rounds; ++i)
            QCoreApplication::processEvents();
    }
    // The texts painted on the table row that holds `anchor`, left to right as laid out.
    static QStringList rowTexts(QWidget& w, const QString& anchor) {
        const testkit::PaintedPage page = testkit::paintedPage(&w);
        std::optional<QRectF> at;
        for (const testkit::PaintedRun& t : page.runs)
            if (t.text.trimmed() == anchor)
                at = t.box;
        if (!at)
            return {};
        QList<testkit::PaintedRun> row;
        for (const testkit::PaintedRun& t : page.runs)
            if (std::fabs(t.box.center().y() - at->center().y()) < 4)
                row.append(t);
        std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.box.x() < b.box.x(); });
        QStringList out;
        for (const testkit::PaintedRun& t : row)
            out.append(t.text.trimmed());
        return out;
    }
    // Shows and grabs the window, kept for a look in QUORVANE_TEST_PNG_DIR when it is set.
    static QImage shoot(QWidget& w, const QString& name, QSize size = QSize(900, 520)) {
        w.resize(size);
        w.show();
        pump(6);
        const QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        testkit::keepPicture(img, name + QStringLiteral(".png"));
        return img;
    }
    // Pixels within a small distance of the colour.
    static int pixelsNear(const QImage& img, const QColor& c, const QRect& area = QRect(), int tolerance = 40) {
        const QRect r = area.isNull() ? img.rect() : area.intersected(img.rect());
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                n += std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) <
                             tolerance
                         ? 1
                         : 0;
            }
        return n;
    }

    testkit::Sandbox sandbox;
    EngineHandle engine;

private:
    QStringList m_ingested;
    std::unique_ptr<JournalDb> m_db;
    std::unique_ptr<TradeStore> m_store;
};

} // namespace quorvane::analyticstest
