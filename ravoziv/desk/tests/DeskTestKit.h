// What the desk panels' tests share: a sandbox with a pinned clock and the dark theme, a real
// journal store in the sandbox, round trips booked through real fills, and pixel counts.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Sandbox.h"
#include "core/Theme.h"
#include "desk/DeskBars.h"
#include "desk/DeskMoney.h"
#include "engine_bridge/EngineHandle.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "selftest/FixedClock.h"
#include "KeptPictures.h"

namespace quorvane::desktest {

constexpr std::int64_t kNowMs = 1786536000000; // 2026-08-12 12:00:00 UTC

class DeskTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        fixedNowMsRef() = kNowMs;
    }
    void TearDown() override {
        // The engine's bar store belongs to the process, not to a handle: bars a test leaves
        // under ES and NQ are a spread the next panel finds before any was asked for.
        for (const std::uint64_t key : m_barKeys)
            EngineHandle().ingestBars(key, {});
        fixedNowMsRef() = 0;
        applyTheme(Theme::Dark);
    }
    // The symbol's bars in the engine until the test ends.
    void ingestBars(const QString& symbol, const std::vector<QuorvaneBar>& bars) {
        m_barKeys.push_back(deskBarKey(symbol));
        EngineHandle().ingestBars(m_barKeys.back(), bars);
    }
    // A journal of its own in the sandbox, opened.
    TradeStore& store() {
        if (!m_store) {
            m_db = std::make_unique<JournalDb>(sandbox.path(QStringLiteral("journal.db")));
            m_db->open();
            m_store = std::make_unique<TradeStore>(*m_db);
        }
        return *m_store;
    }
    // A long round trip of one share (multiplier 1), net = exit - entry, closed at closeMs; with
    // a stop one point under the entry its risk is 1 and its R equals its net.
    void closeTrip(const QString& account, const QString& symbol, double entry, double exit, std::int64_t closeMs,
                   bool withStop = false) {
        TradeStore& s = store();
        if (withStop)
            s.recordBracket(symbol, entry - 1.0, 0.0, account);
        const QString key = QStringLiteral("desk:%1").arg(++m_fills);
        s.recordFillAt(symbol, QStringLiteral("BUY"), 1, entry, 0.0, QString(), 0.0, account, closeMs - 60000,
                       QString(), key + QStringLiteral(":in"), 0);
        s.recordFillAt(symbol, QStringLiteral("SELL"), 1, exit, 0.0, QString(), 0.0, account, closeMs, QString(),
                       key + QStringLiteral(":out"), 0);
    }
    std::int64_t midnight() const { return deskMidnightMs(kNowMs); }

    testkit::Sandbox sandbox;

private:
    std::unique_ptr<JournalDb> m_db;
    std::unique_ptr<TradeStore> m_store;
    std::vector<std::uint64_t> m_barKeys;
    int m_fills = 0;
};

inline bool nearColour(QRgb px, const QColor& c, int tol = 40) {
    return std::abs(qRed(px) - c.red()) + std::abs(qGreen(px) - c.green()) + std::abs(qBlue(px) - c.blue()) <= tol;
}

inline int countNear(const QImage& img, const QRect& area, const QColor& c, int tol = 40) {
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += nearColour(img.pixel(x, y), c, tol) ? 1 : 0;
    return n;
}

// The widget's own paint, as the screen would get it.
inline QImage shot(QWidget& w) {
    QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // DESK_DUMP keeps every shot, in QUORVANE_TEST_PNG_DIR.
    if (qEnvironmentVariableIsSet("DESK_DUMP"))
        testkit::keepPicture(
            img, QStringLiteral("deskdump-%1-%2.png").arg(w.metaObject()->className()).arg(qint64(fixedNowMsRef())));
    return img;
}

} // namespace quorvane::desktest
