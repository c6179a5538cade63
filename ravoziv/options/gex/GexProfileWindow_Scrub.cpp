// The gamma profile panel's reach beyond the live payload: the history scrub through the
// day's stored ladders, the positioning statistics of the stored gamma level, and the symbol
// menu of the books that carry gamma. Both fetches ask for the gamma symbol of the panel's
// symbol, so a panel on a contract (ESZ5, MES) gets its root's history.
#include "options/gex/GexProfileWindow.h"

#include "core/LocaleText.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "data/gamma/GexSymbol.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QUrl>

#include <array>

namespace quorvane {
namespace {

struct GammaBook {
    const char* symbol;
    const char* group;
    bool topLevel;
};

constexpr std::array<GammaBook, 31> kGammaBooks = {{
    {"ES", "Futures", true},       {"NQ", "Futures", true},      {"YM", "Futures", true},
    {"RTY", "Futures", true},      {"GC", "Futures", true},      {"SI", "Futures", true},
    {"BTC", "Crypto", true},       {"ETH", "Crypto", true},      {"AAPL", "Stocks", false},
    {"MSFT", "Stocks", false},     {"NVDA", "Stocks", false},    {"AMZN", "Stocks", false},
    {"GOOGL", "Stocks", false},    {"META", "Stocks", false},    {"TSLA", "Stocks", false},
    {"AMD", "Stocks", false},      {"PLTR", "Stocks", false},    {"COIN", "Stocks", false},
    {"MSTR", "Stocks", false},     {"NFLX", "Stocks", false},    {"AVGO", "Stocks", false},
    {"SPX", "ETF & cash", false},  {"NDX", "ETF & cash", false}, {"SPY", "ETF & cash", false},
    {"QQQ", "ETF & cash", false},  {"DIA", "ETF & cash", false}, {"IWM", "ETF & cash", false},
    {"GLD", "ETF & cash", false},  {"SLV", "ETF & cash", false}, {"TLT", "ETF & cash", false},
    {"IBIT", "ETF & cash", false},
}};

QJsonObject gexScrubObject(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).object(); }

// The gamma symbol the service stores the panel's book under.
QString gexScrubSymbol(const QString& symbol) {
    const QString g = gexSymbolFor(symbol);
    return g.isEmpty() ? symbol : g;
}

// A reply names the panel's book when it names nothing, the panel's symbol or its gamma symbol.
bool gexScrubSameBook(const QString& replySymbol, const QString& panelSymbol) {
    return replySymbol.isEmpty() || replySymbol.compare(panelSymbol, Qt::CaseInsensitive) == 0 ||
           replySymbol.compare(gexScrubSymbol(panelSymbol), Qt::CaseInsensitive) == 0;
}

int64_t gexScrubInt(const QJsonValue& v) { return static_cast<int64_t>(v.toDouble()); }

QList<GexStrike> gexScrubStrikes(const QJsonArray& rows) {
    QList<GexStrike> out;
    for (const QJsonValue& v : rows) {
        const QJsonObject o = v.toObject();
        GexStrike s;
        s.strike = o.value(QLatin1String("strike")).toDouble();
        if (!(s.strike > 0))
            continue;
        const struct {
            const char* key;
            double GexStrike::*field;
        } fields[] = {{"call_gex", &GexStrike::callGex},
                      {"put_gex", &GexStrike::putGex},
                      {"net_gex", &GexStrike::netGex},
                      {"call_gex_vol", &GexStrike::callGexVol},
                      {"put_gex_vol", &GexStrike::putGexVol},
                      {"net_gex_vol", &GexStrike::netGexVol},
                      {"zero_dte_gex", &GexStrike::zeroDteGex},
                      {"call_dex", &GexStrike::callDex},
                      {"put_dex", &GexStrike::putDex},
                      {"net_dex", &GexStrike::netDex},
                      {"call_dex_vol", &GexStrike::callDexVol},
                      {"put_dex_vol", &GexStrike::putDexVol},
                      {"net_dex_vol", &GexStrike::netDexVol},
                      {"call_oi", &GexStrike::callOi},
                      {"put_oi", &GexStrike::putOi},
                      {"vanna", &GexStrike::vanna},
                      {"charm", &GexStrike::charm}};
        for (const auto& f : fields)
            s.*f.field = o.value(QLatin1String(f.key)).toDouble();
        out.append(s);
    }
    return out;
}

} // namespace

void GexProfileWindow::scrubToFrac() {
    if (m_scrubFrac >= 0.995) {
        m_historyMode = false;
        m_historyStrikes.clear();
        m_historyComputedMs = 0;
        m_historyStatus.clear();
        m_scrubRequestedMs = 0;
        return;
    }
    const int64_t now = nowMs();
    const int64_t start = gexprofile::scrubWindowStartMs(now);
    if (start >= now)
        return;
    m_historyMode = true;
    int64_t target = start + static_cast<int64_t>(m_scrubFrac * double(now - start));
    target = target / 60000 * 60000;
    if (target == m_scrubRequestedMs)
        return;
    if (m_scrubInFlight) {
        m_scrubPendingMs = target;
        return;
    }
    if (m_historyComputedMs <= 0 && m_historyStatus.isEmpty())
        m_historyStatus = LocaleText::fromEnglish("Fetching stored ladder\u2026");
    fireScrub(target);
}

void GexProfileWindow::fireScrub(int64_t targetMs) {
    m_scrubRequestedMs = targetMs;
    m_scrubInFlight = true;
    ensureScrubFetcher();
    m_scrubFetcher->fetch(QStringLiteral("/api/gex/history?symbol=%1&at_ms=%2")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(gexScrubSymbol(m_symbol))))
                              .arg(targetMs),
                          9000);
}

void GexProfileWindow::firePendingScrub() {
    const int64_t pending = m_scrubPendingMs;
    m_scrubPendingMs = 0;
    if (pending > 0 && pending != m_scrubRequestedMs && m_historyMode)
        fireScrub(pending);
}

void GexProfileWindow::ensureScrubFetcher() {
    if (m_scrubFetcher)
        return;
    m_scrubFetcher = new PanelDataFetcher(this);
    connect(m_scrubFetcher, &PanelDataFetcher::fetched, this, &GexProfileWindow::onScrubFetched);
    connect(m_scrubFetcher, &PanelDataFetcher::failed, this, &GexProfileWindow::onScrubFailed);
}

void GexProfileWindow::onScrubFetched(const QByteArray& bytes) {
    m_scrubInFlight = false;
    if (!m_historyMode) {
        m_scrubPendingMs = 0;
        return;
    }
    const QJsonObject o = gexScrubObject(bytes);
    if (!gexScrubSameBook(o.value(QLatin1String("symbol")).toString(), m_symbol)) {
        firePendingScrub();
        return;
    }
    if (o.value(QLatin1String("found")).toBool(false)) {
        m_historyComputedMs = gexScrubInt(o.value(QLatin1String("computedMs")));
        m_historyStrikes = gexScrubStrikes(o.value(QLatin1String("strikes")).toArray());
        m_historyStatus.clear();
        if (m_historyStrikes.isEmpty()) {
            m_historyComputedMs = 0;
            m_historyStatus = LocaleText::fromEnglish("No stored ladder at this time");
        }
    } else {
        m_historyStrikes.clear();
        m_historyComputedMs = 0;
        m_historyStatus = LocaleText::fromEnglish("No stored ladder at this time");
    }
    firePendingScrub();
    repaintContent();
}

void GexProfileWindow::onScrubFailed(const QString& error) {
    m_scrubInFlight = false;
    if (!m_historyMode) {
        m_scrubPendingMs = 0;
        return;
    }
    m_historyStrikes.clear();
    m_historyComputedMs = 0;
    m_historyStatus = LocaleText([error] { return tr_("History unavailable \u2014 %1").arg(error); });
    firePendingScrub();
    repaintContent();
}

void GexProfileWindow::exitScrubHistory() {
    m_scrubDragging = false;
    m_historyMode = false;
    m_historyStrikes.clear();
    m_historyComputedMs = 0;
    m_historyStatus.clear();
    m_scrubRequestedMs = 0;
    m_scrubPendingMs = 0;
    m_scrubFrac = 1.0;
}

void GexProfileWindow::maybeRefreshPosHist() {
    if ((m_view != 1 && m_view != 4) || m_posHistInFlight)
        return;
    const int64_t now = nowMs();
    if (m_posHistFetchedAtMs > 0 && now - m_posHistFetchedAtMs < 300000)
        return;
    m_posHistInFlight = true;
    m_posHistSymbol = m_symbol;
    ensurePosHistFetcher();
    m_posHistFetcher->fetch(QStringLiteral("/api/gex/positioning-stats?symbol=%1")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(gexScrubSymbol(m_symbol)))),
                            9000);
}

void GexProfileWindow::ensurePosHistFetcher() {
    if (m_posHistFetcher)
        return;
    m_posHistFetcher = new PanelDataFetcher(this);
    connect(m_posHistFetcher, &PanelDataFetcher::fetched, this, &GexProfileWindow::onPosHistFetched);
    connect(m_posHistFetcher, &PanelDataFetcher::failed, this, &GexProfileWindow::onPosHistFailed);
}

void GexProfileWindow::onPosHistFetched(const QByteArray& bytes) {
    m_posHistInFlight = false;
    if (m_posHistSymbol.compare(m_symbol, Qt::CaseInsensitive) != 0)
        return;
    const QJsonObject o = gexScrubObject(bytes);
    if (!gexScrubSameBook(o.value(QLatin1String("symbol")).toString(), m_symbol))
        return;
    m_posHistFetchedAtMs = nowMs();
    gexprofile::PosHistStats& h = m_posHist;
    h.horizons.clear();
    h.found = o.value(QLatin1String("found")).toBool(false);
    h.computedMs = gexScrubInt(o.value(QLatin1String("computedMs")));
    h.lookbackDays = o.value(QLatin1String("lookbackDays")).toInt(0);
    h.bandPct = o.value(QLatin1String("bandPct")).toDouble(0);
    h.minSamples = gexScrubInt(o.value(QLatin1String("minSamples")));
    h.minEpisodes = gexScrubInt(o.value(QLatin1String("minEpisodes")));
    for (const QJsonValue& v : o.value(QLatin1String("horizons")).toArray()) {
        const QJsonObject z = v.toObject();
        gexprofile::PosHistHorizon hz;
        hz.horizonMin = z.value(QLatin1String("horizonMin")).toInt();
        if (hz.horizonMin <= 0)
            continue;
        hz.n = gexScrubInt(z.value(QLatin1String("n")));
        hz.episodes = gexScrubInt(z.value(QLatin1String("episodes")));
        hz.enough = z.value(QLatin1String("enough")).toBool(false);
        if (hz.enough) {
            hz.medianMove = z.value(QLatin1String("medianMove")).toDouble();
            hz.q25 = z.value(QLatin1String("q25")).toDouble();
            hz.q75 = z.value(QLatin1String("q75")).toDouble();
            hz.upShare = z.value(QLatin1String("upShare")).toDouble();
        }
        h.horizons.append(hz);
    }
    h.status = h.found ? QString() : tr_("no stored gamma level yet");
    repaintContent();
}

void GexProfileWindow::onPosHistFailed(const QString& error) {
    m_posHistInFlight = false;
    if (m_posHistSymbol.compare(m_symbol, Qt::CaseInsensitive) != 0)
        return;
    m_posHistFetchedAtMs = nowMs();
    m_posHist.horizons.clear();
    m_posHist.found = false;
    const int status = m_posHistFetcher ? m_posHistFetcher->lastHttpStatus() : 0;
    m_posHist.status = status == 404 || status == 503 ? QString() : tr_("history unavailable (%1)").arg(error);
    repaintContent();
}

void GexProfileWindow::clearPosHist() {
    m_posHist = gexprofile::PosHistStats{};
    m_posHistFetchedAtMs = 0;
    m_posHistSymbol.clear();
}

void GexProfileWindow::populateSymbolMenu(QMenu* menu) {
    if (!menu)
        return;
    const auto addSymbol = [this](QMenu* into, const char* raw) {
        const QString symbol = QString::fromLatin1(raw);
        QAction* a = into->addAction(symbol);
        a->setCheckable(true);
        a->setChecked(symbol.compare(m_symbol, Qt::CaseInsensitive) == 0);
        connect(a, &QAction::triggered, this, [this, symbol] {
            if (symbol.compare(m_symbol, Qt::CaseInsensitive) != 0)
                pinFromPanel(symbol);
        });
    };
    for (const GammaBook& b : kGammaBooks)
        if (b.topLevel)
            addSymbol(menu, b.symbol);
    menu->addSeparator();
    QStringList groups;
    for (const GammaBook& b : kGammaBooks) {
        const QString group = QString::fromLatin1(b.group);
        if (b.topLevel || groups.contains(group))
            continue;
        groups.append(group);
        QMenu* sub = menu->addMenu(tr_(group));
        for (const GammaBook& member : kGammaBooks)
            if (!member.topLevel && group == QLatin1String(member.group))
                addSymbol(sub, member.symbol);
    }
}

void GexProfileWindow::showSymbolMenu(const QPoint& globalPos) {
    QMenu menu(this);
    populateSymbolMenu(&menu);
    menu.exec(globalPos);
}

void GexProfileWindow::pinFromPanel(const QString& symbol) {
    setPinnedSymbol(symbol);
    emit pinnedSymbolChanged(symbol);
}

} // namespace quorvane
