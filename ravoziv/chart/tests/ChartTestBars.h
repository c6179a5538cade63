// History payloads for the chart tests: bars in the service's chart document form.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvane::charttest {

// `n` bars of `stepSec` seconds ending with the bar that starts at `lastStartSec`, a gentle
// wave around `base` so both rising and falling candles appear.
inline QByteArray wavePayload(int n, int64_t lastStartSec, int stepSec = 60, double base = 5000.0) {
    QJsonArray bars;
    for (int i = 0; i < n; ++i) {
        const int64_t t = lastStartSec - int64_t(n - 1 - i) * stepSec;
        const double mid = base + 12.0 * std::sin(i * 0.21) + 0.02 * i;
        const double open = std::round((mid - 1.0 * std::cos(i * 0.9)) * 4) / 4;
        const double close = std::round((mid + 1.0 * std::cos(i * 0.9)) * 4) / 4;
        const double high = std::max(open, close) + 0.75;
        const double low = std::min(open, close) - 0.75;
        bars.append(QJsonObject{{"time", qint64(t)},
                                {"open", open},
                                {"high", high},
                                {"low", low},
                                {"close", close},
                                {"volume", 100.0 + i},
                                {"buy_volume", 50.0 + 30.0 * std::sin(i * 0.3)},
                                {"sell_volume", 50.0 - 30.0 * std::sin(i * 0.3) + i % 3}});
    }
    return QJsonDocument(QJsonObject{{"symbol", "ES"}, {"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

// A gentle wave around `base` that moves by `amplitude`, for symbols priced far from 5000.
inline QByteArray scaledWavePayload(int n, int64_t lastStartSec, int stepSec, double base, double amplitude,
                                    const char* symbol) {
    QJsonArray bars;
    for (int i = 0; i < n; ++i) {
        const int64_t t = lastStartSec - int64_t(n - 1 - i) * stepSec;
        const double mid = base + amplitude * std::sin(i * 0.21);
        const double open = mid - amplitude * 0.1 * std::cos(i * 0.9);
        const double close = mid + amplitude * 0.1 * std::cos(i * 0.9);
        bars.append(QJsonObject{{"time", qint64(t)},
                                {"open", open},
                                {"high", std::max(open, close) + amplitude * 0.05},
                                {"low", std::min(open, close) - amplitude * 0.05},
                                {"close", close},
                                {"volume", 100.0 + i}});
    }
    return QJsonDocument(QJsonObject{{"symbol", symbol}, {"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::charttest
