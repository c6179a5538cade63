// What the analytics view tests share: a month of live round trips in a sandboxed journal (three
// symbols, brackets, setup and mistake tags, playbook links, captured gamma regimes, excursions),
// pixel counting, the folder the pictures are saved to when QUORVANE_ANALYTICS_SHOT_DIR is set,
// and the English and Arabic desks a board is read on.
#pragma once

#include "core/Theme.h"
#include "core/Translation.h"
#include "journal/tests/JournalTestKit.h"
#include "render/tests/TextRecorder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QTimeZone>

#include <cmath>
#include <functional>

namespace quorvane::analyticstest {

// June 2024: weekday i / 2 from Monday the 3rd.
inline QDate akDay(int i) {
    QDate d(2024, 6, 3);
    for (int n = 0; n < i / 2; ++n) {
        d = d.addDays(1);
        while (d.dayOfWeek() > 5)
            d = d.addDays(1);
    }
    return d;
}

inline int akTag(journaltest::StoreWorld& w, const char* name, JournalTag::Kind kind, int colour) {
    for (const JournalTag& t : w.store->tags())
        if (t.name == QLatin1String(name))
            return t.id;
    return w.store->createTag(QString::fromLatin1(name), kind, colour, 0);
}

// Thirty closed LIVE round trips over fifteen weekdays of June 2024.
inline void akSeed(journaltest::StoreWorld& w, const char* account = "LIVE") {
    struct Row {
        const char* symbol;
        double base, step;
    };
    const Row rows[3] = {{"ES", 5300, 1.5}, {"NQ", 18800, 6}, {"AAPL", 191, 0.4}};
    const double excursion[10] = {1.8, -1.0, 0.6, 2.4, -0.5, -1.2, 1.1, 3.4, -0.8, 0.4};
    const int setups[3] = {akTag(w, "Breakout", JournalTag::Setup, 4), akTag(w, "Pullback", JournalTag::Setup, 8),
                           akTag(w, "Reversal", JournalTag::Setup, 5)};
    const int mistakes[2] = {akTag(w, "Late Exit", JournalTag::Mistake, 11),
                             akTag(w, "Chased", JournalTag::Mistake, 7)};
    const QString acct = QString::fromLatin1(account);
    for (int i = 0; i < 30; ++i) {
        const Row& r = rows[i % 3];
        const QString sym = QString::fromLatin1(r.symbol);
        const int qty = i % 3 + 1;
        const int d = (i / 2) % 2 == 0 ? 1 : -1;
        const QDateTime at(akDay(i), QTime(i % 2 ? 17 : 14, (13 * i) % 25 + 31), QTimeZone::utc());
        const qint64 entryMs = at.toMSecsSinceEpoch();
        const double entry = r.base + 0.2 * r.step * (((7 * i) % 11) - 5);
        if (i % 7 != 5)
            w.store->recordBracket(sym, entry - d * r.step, entry + 2 * d * r.step, acct);
        w.store->recordFillAt(sym, d > 0 ? "BUY" : "SELL", qty, entry, 1.1 * qty, QStringLiteral("in%1").arg(i), 0,
                              acct, entryMs, QString(), QString(), 1);
        const double e = excursion[i % 10];
        w.store->onTickFor(acct, sym, entry + d * std::max(e, 0.3) * r.step);
        w.store->onTickFor(acct, sym, entry - d * 0.5 * r.step);
        w.store->recordFillAt(sym, d > 0 ? "SELL" : "BUY", qty, entry + d * e * r.step, 1.1 * qty,
                              QStringLiteral("out%1").arg(i), 0, acct, entryMs + ((11 * i) % 38 + 6) * 60000, QString(),
                              QString(), 1);
    }
    int k = 0;
    for (const RoundTripTrade& t : w.closed()) {
        QList<int> add{setups[(k + k / 6) % 3]};
        if (t.netPnl < 0)
            add << mistakes[k % 2];
        w.store->applyTagsToTrades({t.id}, add, {});
        if (k % 3 == 0)
            w.store->setPlaybookLink(t.id, 1, 1 + k % 2,
                                     k % 2 ? QStringLiteral("Opening Drive") : QStringLiteral("VWAP Reclaim"),
                                     k % 2 ? 4 : 8);
        else if (k % 7 == 1)
            w.store->setPlaybookLink(t.id, 1, 3, QStringLiteral("Failed Fade"), 2); // a thin setup: dashes
        if (k % 4 != 3) {
            const char* regime = k % 4 == 0 ? "positive" : "negative";
            w.store->setBlackBox(
                t.id, {},
                QStringLiteral("{\"entry\":{\"gamma\":{\"regime\":\"%1\",\"zeroDtePct\":%2,\"wallDistPts\":%3}}}")
                    .arg(QLatin1String(regime))
                    .arg(30 + k)
                    .arg(4 + k % 5));
        }
        ++k;
    }
}

inline int akDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// `colour` painted at `alpha` over `under`.
inline QColor akOver(const QColor& under, const QColor& colour, int alpha) {
    const double a = alpha / 255.0;
    return QColor(int(under.red() * (1 - a) + colour.red() * a + 0.5),
                  int(under.green() * (1 - a) + colour.green() * a + 0.5),
                  int(under.blue() * (1 - a) + colour.blue() * a + 0.5));
}

// Pixels of `rect` within `tolerance` of `colour`.
inline int akCount(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 12) {
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += akDistance(image.pixelColor(x, y), colour) <= tolerance ? 1 : 0;
    return n;
}

// Puts the dark theme back whatever a test switched to.
struct ThemeRestorer {
    ~ThemeRestorer() { applyTheme(Theme::Dark); }
};

inline void akSave(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("QUORVANE_ANALYTICS_SHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name));
}

// The middle of a painted run.
inline double akCentre(const testing_support::RecordedText& t) { return t.pos.x() + t.width / 2; }

// The runs on the line of `box` (their baselines within it) that reach into it, but those in
// `own` (the box's own glyphs); `onLine` counts the runs on that line apart from those.
inline QStringList akRunsInto(const testing_support::RecordedTexts& texts, const QRect& box, const QStringList& own,
                              int* onLine = nullptr) {
    QStringList into;
    int line = 0;
    for (const testing_support::RecordedText& t : texts.texts()) {
        if (own.contains(t.text) || t.pos.y() < box.top() || t.pos.y() > box.bottom() + 2)
            continue;
        ++line;
        if (t.pos.x() + t.width > box.left() && t.pos.x() < box.right() + 1)
            into << t.text;
    }
    if (onLine)
        *onLine = line;
    return into;
}

// Runs `read` on an English desk, then on an Arabic one (which reads from the right); the caller
// keeps an i18n_testing::EnglishAfterScope for the desk after it.
inline void akOnEnglishThenArabic(const std::function<void(bool arabic)>& read) {
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        read(arabic);
    }
}

} // namespace quorvane::analyticstest
