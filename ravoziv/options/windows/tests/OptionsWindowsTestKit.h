// Shared pieces of the options windows' tests: chain documents as the service sends them,
// bars for the engine's store, pixel counting and the folder the pictures are saved to.
#pragma once

#include "core/fnv1a.h"
#include "engine_bridge/EngineHandle.h"
#include "HttpService.h"
#include "KeptPictures.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace quorvane::optwintest {

struct ChainStrike {
    double strike = 0;
    double callMid = 0; // 0: no quote
    double putMid = 0;
    double callIv = 20, putIv = 20;
    double halfSpread = 0.5; // below 0 the quote is crossed: its bid stands above its ask
};

struct ChainDoc {
    QString underlying;
    double price = 0;
    std::vector<ChainStrike> strikes;
    QStringList expiries;
    int selected = 0;
    bool hasSelected = true;
    qint64 lastUpdatedMs = 0;
};

// Quotes half a point around each mid, so that (bid + ask) / 2 is the mid exactly.
inline QByteArray chainJson(const ChainDoc& d) {
    QJsonArray entries;
    for (const ChainStrike& s : d.strikes) {
        QJsonObject e{{"strike", s.strike}};
        auto quote = [&e, &s](const char* side, double mid) {
            const QString p = QString::fromLatin1(side);
            e.insert(p + "_bid", mid > 0 ? mid - s.halfSpread : 0.0);
            e.insert(p + "_ask", mid > 0 ? mid + s.halfSpread : 0.0);
            e.insert(p + "_last", mid);
        };
        quote("call", s.callMid);
        quote("put", s.putMid);
        e.insert("call_iv", s.callIv);
        e.insert("put_iv", s.putIv);
        e.insert("call_delta", 0.5);
        e.insert("put_delta", -0.5);
        e.insert("call_gamma", 0.01);
        e.insert("put_gamma", 0.01);
        e.insert("call_theta", -0.2);
        e.insert("put_theta", -0.2);
        e.insert("call_vega", 0.3);
        e.insert("put_vega", 0.3);
        e.insert("call_oi", 1200);
        e.insert("put_oi", 900);
        e.insert("call_volume", 300);
        e.insert("put_volume", 250);
        entries.append(e);
    }
    QJsonObject root{{"underlying_price", d.price}, {"entries", entries}};
    if (!d.underlying.isEmpty())
        root.insert("underlying", d.underlying);
    if (!d.expiries.isEmpty())
        root.insert("expiries", QJsonArray::fromStringList(d.expiries));
    if (d.hasSelected)
        root.insert("selected_expiry", d.selected);
    if (d.lastUpdatedMs > 0)
        root.insert("last_updated_ms", d.lastUpdatedMs);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// An instant as ms since the epoch, from a UTC date and time: the clock a window's test pins.
inline qint64 utcMs(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

inline std::uint64_t barKey(const QString& symbol) {
    const QByteArray u = symbol.toUtf8();
    return fnv1a64(u.constData(), std::size_t(u.size()));
}

inline void ingestCloses(EngineHandle& engine, const QString& symbol, const std::vector<double>& closes,
                         std::int64_t stepSec = 60) {
    std::vector<QuorvaneBar> bars;
    std::int64_t t = 1800000000;
    for (double c : closes) {
        QuorvaneBar b{};
        b.time = t;
        t += stepSec;
        b.open = b.high = b.low = b.close = c;
        b.volume = 1;
        bars.push_back(b);
    }
    engine.ingestBars(barKey(symbol), bars);
}

inline bool colourNear(QRgb px, const QColor& c, int tol = 40) {
    return std::abs(qRed(px) - c.red()) + std::abs(qGreen(px) - c.green()) + std::abs(qBlue(px) - c.blue()) <= tol;
}

inline int countNear(const QImage& img, const QRect& area, const QColor& c, int tol = 40) {
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += colourNear(img.pixel(x, y), c, tol) ? 1 : 0;
    return n;
}

// Where a window's picture is kept for a look: in QUORVANE_TEST_PNG_DIR, else nowhere.
inline QString shotPath(const char* name) { return testkit::keptPicturePath(QLatin1String(name)); }

// The service's ways of giving no chain for AAPL, with the title a window says for each and a
// part of its sentence.
struct AbsentChain {
    const char* name;
    testkit::HttpReply reply;
    const char* title;
    const char* bodyPart;
};
inline std::vector<AbsentChain> absentAaplChains() {
    return {
        {"refused", testkit::HttpReply::withStatus(404), "Options chain unavailable", "(HTTP 404)"},
        {"empty chain", testkit::HttpReply::json(R"({"underlying":"AAPL","entries":[]})"), "No options chain for AAPL",
         "not covered"},
        {"unreadable", testkit::HttpReply::json(R"({"underlying":"AAPL","entries":[{"strike":"200"}]})"),
         "Chain could not be read", "JSON parse failed"},
    };
}

} // namespace quorvane::optwintest
