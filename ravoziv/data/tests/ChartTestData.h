// Chart payloads for the data tests.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace quorvane::testdata {

// n one-minute bars ending at lastTime (epoch seconds), close = index.
inline QJsonArray bars(int n, qint64 lastTime, qint64 step = 60, double closeBase = 0) {
    // The array is built oldest first, and an n of 0 or less gives an empty one.
    QJsonArray out;
    for (int i = 0; i < n; ++i) {
        // The last bar lands exactly on lastTime: n 3, lastTime 1700000000 and step 60 give
        // 1699999880, 1699999940 and 1700000000.
        const qint64 t = lastTime - qint64(n - 1 - i) * step;
        out.append(QJsonObject{{"time", t},
                               {"open", 1.0},
                               {"high", 2.0},
                               {"low", 0.5},
                               {"close", closeBase + i},
                               {"volume", 10.0},
                               {"extra", "dropped"}});
    }
    return out;
}

inline QByteArray payload(const QJsonArray& ohlc, const QJsonObject& extra = {}) {
    // The bars go in after the copy, so an "ohlc" already in extra is replaced.
    QJsonObject o = extra;
    o.insert("ohlc", ohlc);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Bytes that do not parse, or have no "ohlc" array, read as an empty array.
inline QJsonArray storedBars(const QByteArray& bytes) {
    return QJsonDocument::fromJson(bytes).object().value("ohlc").toArray();
}

} // namespace quorvane::testdata
