// The stand-in's stored gamma: the ladder of any past minute of the day ("/api/gex/history")
// and the statistics of earlier visits to the stored gamma level ("/api/gex/positioning-stats"),
// both around the simulated market's live price, so the gamma panel's scrub and statistics box
// show something that moves with the market.
#include "StandinServer.h"

#include "HttpService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cmath>

namespace quorvane::standin {
namespace {

using testkit::HttpReply;
using testkit::HttpRequestRecord;

int64_t standinHistoryNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A round strike step of about a thousandth of the price, as the live document uses.
double standinHistoryStep(double price) {
    const double raw = std::max(price / 1000.0, 0.01);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.5, 5.0, 10.0})
        if (raw <= m * magnitude)
            return m * magnitude;
    return 10 * magnitude;
}

} // namespace

HttpReply StandinServer::gexHistoryReply(const HttpRequestRecord& request) {
    const QString symbol = request.queryItem(QStringLiteral("symbol")).trimmed().toUpper();
    bool ok = false;
    const qint64 atMs = request.queryItem(QStringLiteral("at_ms")).toLongLong(&ok);
    if (symbol.isEmpty() || !ok || atMs <= 0)
        return HttpReply::json(R"({"error":"symbol and at_ms required"})", 400);
    const int64_t now = standinHistoryNowMs();
    // Nothing is stored for the future, nor for more than a day back.
    if (atMs > now || now - atMs > 86400000LL)
        return HttpReply::json(
            QJsonDocument(QJsonObject{{"symbol", symbol}, {"found", false}}).toJson(QJsonDocument::Compact));
    SymbolMarket& m = m_market->symbol(symbol);
    m.advanceTo(now * 1000000LL, nullptr);
    const double step = standinHistoryStep(m.lastPrice());
    // The stored book drifts with the minute: a few steps over the day, the same within a minute.
    const double minutes = double(now - atMs) / 60000.0;
    const double atm = std::round((m.lastPrice() - step * 3 * std::sin(minutes / 90.0)) / step) * step;
    QJsonArray strikes;
    for (int i = -20; i <= 20; ++i) {
        const double callGex = std::exp(-std::pow((i - 5) / 5.0, 2)) * 1.1e8;
        const double putGex = -std::exp(-std::pow((i + 6) / 5.0, 2)) * 0.9e8;
        strikes.append(QJsonObject{{"strike", atm + i * step},
                                   {"call_gex", callGex},
                                   {"put_gex", putGex},
                                   {"net_gex", callGex + putGex},
                                   {"call_gex_vol", callGex * 0.35},
                                   {"put_gex_vol", putGex * 0.45},
                                   {"net_gex_vol", callGex * 0.35 + putGex * 0.45}});
    }
    const QJsonObject doc{{"symbol", symbol},
                          {"found", true},
                          {"computedMs", double(atMs / 60000 * 60000 + 20000)},
                          {"strikes", strikes}};
    return HttpReply::json(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

HttpReply StandinServer::gexPositioningStatsReply(const HttpRequestRecord& request) {
    const QString symbol = request.queryItem(QStringLiteral("symbol")).trimmed().toUpper();
    if (symbol.isEmpty())
        return HttpReply::json(R"({"error":"symbol required"})", 400);
    SymbolMarket& m = m_market->symbol(symbol);
    const int64_t now = standinHistoryNowMs();
    m.advanceTo(now * 1000000LL, nullptr);
    const double step = standinHistoryStep(m.lastPrice());
    QJsonArray horizons;
    const struct {
        int minutes, n, episodes;
        double median, q25, q75, up;
    } rows[] = {{15, 46, 11, -0.6, -1.8, 0.9, 0.43}, {30, 44, 10, 0.8, -1.2, 2.6, 0.57}, {60, 24, 2, 0, 0, 0, 0}};
    for (const auto& r : rows) {
        QJsonObject h{{"horizonMin", r.minutes}, {"n", r.n}, {"episodes", r.episodes}, {"enough", r.episodes >= 3}};
        if (r.episodes >= 3) {
            h.insert("medianMove", r.median * step);
            h.insert("q25", r.q25 * step);
            h.insert("q75", r.q75 * step);
            h.insert("upShare", r.up);
        }
        horizons.append(h);
    }
    const QJsonObject doc{{"symbol", symbol},   {"found", true},       {"computedMs", double(now / 60000 * 60000)},
                          {"lookbackDays", 20}, {"bandPct", 0.5},      {"minSamples", 20},
                          {"minEpisodes", 3},   {"horizons", horizons}};
    return HttpReply::json(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

} // namespace quorvane::standin
