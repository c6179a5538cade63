// The options chain behind the chart's option studies: which listed underlying serves a chart
// symbol, when the chain is fetched and polled, and how the engine's chain table becomes
// per-strike points in the chart's own price units.
#include "chart/ChartOptionsChain.h"

#include "core/Logging.h"
#include "data/PanelDataFetcher.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/OptionsChainV2Workspace.h"
#include "market/OptionLegMark.h"
#include "market/OptionsExpirations.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace quorvane {
namespace {

struct ChainMapRow {
    const char* chart;
    const char* underlying;
};

// Futures and indices are served from the chain of a listed fund.
constexpr ChainMapRow kChainMap[] = {
    {"ES", "SPY"},  {"MES", "SPY"}, {"SPX", "SPY"}, {"NQ", "QQQ"}, {"MNQ", "QQQ"}, {"NDX", "QQQ"},
    {"RTY", "IWM"}, {"M2K", "IWM"}, {"RUT", "IWM"}, {"YM", "DIA"}, {"MYM", "DIA"}, {"CL", "USO"},
    {"GC", "GLD"},  {"SI", "SLV"},  {"NG", "UNG"},  {"ZB", "TLT"}, {"ZN", "IEF"},
};

const QHash<QString, QString>& chainMap() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const ChainMapRow& row : kChainMap)
            m.insert(QString::fromLatin1(row.chart), QString::fromLatin1(row.underlying));
        return m;
    }();
    return map;
}

bool chainStudyType(const char* type) {
    const QLatin1String t(type);
    return t == QLatin1String("payoff") || t == QLatin1String("greeks") || t == QLatin1String("deltacone") ||
           t == QLatin1String("vegacone");
}

} // namespace

QString chainSymbolFor(const QString& chartSymbol) {
    const QString upper = chartSymbol.toUpper();
    return chainMap().value(upper, upper);
}

int64_t chainExpiryCloseFor(int64_t expiryDateSec) { return optionExpiryCloseSec(expiryDateSec); }

// The request path with the symbol percent-encoded, so "&", "#" or a blank in it cannot add
// parameters or cut the request short.
QString chainRequestPath(const QString& chainSymbol) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("symbol"), QString::fromLatin1(QUrl::toPercentEncoding(chainSymbol)));
    return QStringLiteral("/api/panels/options-chain?") + query.toString(QUrl::FullyEncoded);
}

ChartOptionsChain::ChartOptionsChain(Host host, QObject* parent) : QObject(parent), m_host(std::move(host)) {
    m_chainFetcher = new PanelDataFetcher(this);
    connect(m_chainFetcher, &PanelDataFetcher::fetched, this, &ChartOptionsChain::onChainFetched);
    connect(m_chainFetcher, &PanelDataFetcher::failed, this, &ChartOptionsChain::onChainFailed);
    connect(&SnapshotStore::instance(), &SnapshotStore::optionsChainIngested, this, [this](const QString& symbol) {
        if (symbol.toUpper() == chainSymbolFor(m_host.chartSymbol()).toUpper())
            reparseChain();
    });
    m_chainPollTimer = new QTimer(this);
    m_chainPollTimer->setInterval(30000);
    connect(m_chainPollTimer, &QTimer::timeout, this, &ChartOptionsChain::maybeFetchChain);
}

bool ChartOptionsChain::servesStudy(const char* typeId) { return chainStudyType(typeId); }

bool ChartOptionsChain::chainConsumerActive() const { return m_host.consumerShown(); }

bool ChartOptionsChain::chainPollActive() const { return m_chainPollTimer && m_chainPollTimer->isActive(); }

void ChartOptionsChain::consumerAdded() {
    reparseChain();
    maybeFetchChain();
    m_chainPollTimer->start();
}

void ChartOptionsChain::consumerRemoved() {
    if (!chainConsumerActive())
        m_chainPollTimer->stop();
}

void ChartOptionsChain::consumersCleared() { m_chainPollTimer->stop(); }

void ChartOptionsChain::chartSymbolChanged() {
    m_greekPts.clear();
    m_chainSpot = 0;
    ++m_chainGeneration;
}

void ChartOptionsChain::maybeFetchChain() {
    const QString symbol = m_host.chartSymbol();
    if (!chainConsumerActive() || symbol.isEmpty() || !m_chainFetcher)
        return;
    m_chainSymbol = chainSymbolFor(symbol);
    m_chainStatus = QStringLiteral("fetching %1...").arg(m_chainSymbol);
    logFormatted(LogLevel::Info, "chart greeks: fetching chain for {} (chart {})", m_chainSymbol.toStdString(),
                 symbol.toStdString());
    m_chainFetcher->fetch(chainRequestPath(m_chainSymbol), 25000);
}

void ChartOptionsChain::onChainFetched(const QByteArray& payload) {
    if (payload.isEmpty())
        return;
    QString key = m_chainSymbol;
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (doc.isObject()) {
        const QString underlying = doc.object().value(QStringLiteral("underlying")).toString();
        if (!underlying.isEmpty())
            key = underlying.toUpper();
    }
    if (!key.isEmpty())
        SnapshotStore::instance().ingestOptionsChainJson(key, payload);
}

void ChartOptionsChain::onChainFailed(const QString& reason) {
    m_chainStatus = QStringLiteral("error: ") + reason.left(40);
    logFormatted(LogLevel::Warn, "chart greeks chain fetch failed: {}", reason.toStdString());
    ++m_chainGeneration;
    emit changed();
}

void ChartOptionsChain::reparseChain() {
    m_greekPts.clear();
    m_chainSpot = 0;
    const QString s = chainSymbolFor(m_host.chartSymbol());
    const QByteArray payload = SnapshotStore::instance().rawOptionsChainJson(s);
    if (!payload.isEmpty()) {
        try {
            OptionsChainV2Workspace ws = OptionsChainV2Workspace::computeFromJson(s, payload);
            const QuorvaneOptionsChainV2Workspace* w = ws.get();
            const double u = w ? w->underlying_price : 0;
            const double ref = m_host.referencePrice();
            const double k = (ref > 0 && u > 0) ? ref / u : 1.0;
            m_chainSpot = u * k;
            if (w) {
                const int64_t e = w->expiry;
                m_chainExpiryCloseSec = chainExpiryCloseFor(e);
                m_greekPts.reserve(w->row_count);
                for (size_t i = 0; i < w->row_count; ++i) {
                    const QuorvaneOptionsChainV2Row& row = w->rows[i];
                    GreekPt p;
                    p.strike = row.strike * k;
                    p.callDelta = row.call_delta;
                    p.callVega = row.call_vega;
                    p.callIv = row.call_iv;
                    p.putIv = row.put_iv;
                    p.callMid = optionLegMark(row.call_bid, row.call_ask, row.call_last) * k;
                    p.putMid = optionLegMark(row.put_bid, row.put_ask, row.put_last) * k;
                    m_greekPts.push_back(p);
                }
            }
        } catch (const EngineError& error) {
            m_greekPts.clear();
            m_chainStatus = s + QStringLiteral(" parse error");
            logFormatted(LogLevel::Warn, "chart greeks parse failed for {}: {}", s.toStdString(),
                         error.toString().toStdString());
        }
    }
    if (!m_greekPts.empty())
        m_chainStatus = QStringLiteral("%1 strikes (%2)").arg(m_greekPts.size()).arg(s);
    else if (!payload.isEmpty() && m_chainStatus.isEmpty())
        m_chainStatus = s + QStringLiteral(" chain empty");
    logFormatted(LogLevel::Info, "chart greeks reparse: {} -> {} pts (status: {})", s.toStdString(), m_greekPts.size(),
                 m_chainStatus.toStdString());
    ++m_chainGeneration;
    emit changed();
}

} // namespace quorvane
