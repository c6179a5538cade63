// The cross-market model's polls, seeding queue and trade intake.
#include "voice/xmarket/CrossMarketModel.h"
#include "core/UrlQueryValue.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Logging.h"
#include "data/PanelDataFetcher.h"
#include "data/TradeBus.h"
#include "market/ChartFetchSymbol.h"
#include "market/SessionClock.h"
#include "market/SymbolMatch.h"

namespace quorvane {

// Collects one-minute closes for a focus market and its partners, and hands them to
// crossReadPure() when read() is called. Quote polls, history answers and live trades all end in
// noteClose(), which keeps the shared m_series bounded. setFocus() picks the root,
// repickPartnersForClock() picks the partners for the New York session, and setActive() starts or
// stops the polling. History is fetched one symbol at a time: seedHistory() fills the queue,
// pumpHistory() sends the next request, and either kind of answer pumps again.
CrossMarketModel::CrossMarketModel(QObject* parent) : QObject(parent) {
    m_quoteFetcher = new PanelDataFetcher(this);
    m_historyFetcher = new PanelDataFetcher(this);
    m_quoteTimer = new QTimer(this);
    m_quoteTimer->setInterval(20000);
    connect(m_quoteFetcher, &PanelDataFetcher::fetched, this, &CrossMarketModel::onQuotes);
    connect(m_quoteFetcher, &PanelDataFetcher::failed, this, &CrossMarketModel::onQuotesFailed);
    connect(m_historyFetcher, &PanelDataFetcher::fetched, this, &CrossMarketModel::onHistory);
    connect(m_historyFetcher, &PanelDataFetcher::failed, this, &CrossMarketModel::onHistoryFailed);
    connect(m_quoteTimer, &QTimer::timeout, this, &CrossMarketModel::refreshQuotes);
}

qint64 CrossMarketModel::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

void CrossMarketModel::attach(TradeBus* bus) {
    // Attach a bus once: a second call would add a second connection and handle each batch twice.
    // Trades arriving while the model is inactive are dropped in onTrades().
    if (bus)
        connect(bus, &TradeBus::tradesReceived, this, &CrossMarketModel::onTrades);
}

void CrossMarketModel::setFocus(const QString& symbol) {
    // Roots are compared, not symbols, so going from NQ to MNQ changes nothing because both give
    // NQ.
    const QString root = xmarket::complexRootFor(symbol);
    if (root == m_focus)
        return;
    m_focus = root;
    // Cached targets use 0 for the focus, so they go stale with a new focus even when the partner
    // list happens to stay the same.
    m_targetsBySymbol.clear();
    repickPartnersForClock();
    logFormatted(LogLevel::Debug, "xmarket: focus {} -> {} partner(s)", m_focus.toStdString(), m_partners.size());
    if (m_active && !m_partners.isEmpty()) {
        refreshQuotes();
        seedHistory();
    }
}

bool CrossMarketModel::repickPartnersForClock() {
    const xmarket::Bucket bucket = xmarket::bucketForEtMinutes(newYorkTime(nowMs() / 1000).minute);
    const QStringList list = xmarket::crossPartnersFor(m_focus, bucket);
    // True is returned only for a real change, which refreshQuotes() uses as its signal to seed
    // again. A new session with the same partners counts as a change.
    if (bucket == m_bucket && list == m_partners)
        return false;
    m_bucket = bucket;
    m_partners = list;
    // The cached targets are positions in m_partners and would point at the wrong series once the
    // list is replaced.
    m_targetsBySymbol.clear();
    logFormatted(LogLevel::Debug, "xmarket: {} partners for {} in the {} session", m_partners.size(), m_focus.toStdString(),
                 xmarket::bucketName(bucket));
    return true;
}

void CrossMarketModel::setActive(bool on) {
    if (on == m_active)
        return;
    m_active = on;
    if (!on) {
        m_quoteTimer->stop();
        // m_inFlight is left alone, so an answer still on its way is stored under its symbol; with
        // the queue empty, nothing follows it.
        m_historyQueue.clear();
        return;
    }
    // The first tick comes a full interval later, hence the direct poll below. The timer runs even
    // without partners, since each tick may pick some.
    m_quoteTimer->start();
    if (m_partners.isEmpty())
        return;
    refreshQuotes();
    // Ten minutes since the last seed is a wait, so on the steady clock: a wall clock set back
    // would hold the history off for the hours it stepped, one set forward would ask it again.
    if (!m_lastSeedMs || m_steady() - *m_lastSeedMs >= 600001)
        seedHistory();
}

void CrossMarketModel::refreshQuotes() {
    if (!m_active || m_focus.isEmpty())
        return;
    // When the session turns over during a run, the new partners have no past minutes yet, so they
    // are seeded at once.
    if (repickPartnersForClock())
        seedHistory();
    if (m_partners.isEmpty())
        return;
    QStringList symbols;
    // Each symbol is encoded by itself so that the commas joining them stay separators.
    for (const QString& s : QStringList{m_focus} + m_partners)
        symbols << urlQueryValue(s);
    m_quoteFetcher->fetch(QStringLiteral("/api/panels/batch-quote?symbols=%1").arg(symbols.join(QLatin1Char(','))), 9000);
}

void CrossMarketModel::onQuotes(const QByteArray& body) {
    const QJsonDocument doc = PanelDataFetcher::replyDocument(body);
    if (!doc.isObject()) {
        logFormatted(LogLevel::Debug, "xmarket: quote poll failed: {}", "bad json");
        return;
    }
    // Integer division drops the seconds: 125 becomes 120, the start of its minute.
    const qint64 minute = (nowMs() / 1000) / 60 * 60;
    for (const QJsonValue& v : doc.object().value(QStringLiteral("quotes")).toArray()) {
        const QJsonObject q = v.toObject();
        const QString symbol = q.value(QStringLiteral("symbol")).toString().toUpper();
        const double last = q.value(QStringLiteral("last")).toDouble(0);
        // The filter also drops quotes asked for before the focus or the partners changed. A poll
        // overwrites the minute's earlier price.
        if (last > 0 && (symbol == m_focus || m_partners.contains(symbol)))
            noteClose(symbol, minute, last, false);
    }
}

void CrossMarketModel::onQuotesFailed(const QString& reason) {
    logFormatted(LogLevel::Debug, "xmarket: quote poll failed: {}", reason.toStdString());
}

void CrossMarketModel::seedHistory() {
    // Replaces whatever was still waiting. A request already in flight is kept, and its answer
    // starts the new queue.
    m_historyQueue.clear();
    m_historyQueue << m_focus << m_partners;
    m_historyQueue.removeDuplicates();
    // Stamped when the seed is asked for, not when it succeeds, so failed requests do not shorten
    // the wait in setActive().
    m_lastSeedMs = m_steady();
    pumpHistory();
}

void CrossMarketModel::pumpHistory() {
    // m_inFlight doubles as the busy flag, which keeps history to one request at a time.
    if (!m_inFlight.isEmpty() || m_historyQueue.isEmpty())
        return;
    m_inFlight = m_historyQueue.takeFirst();
    // Only the request uses the converted symbol; m_inFlight keeps the name the series is stored
    // under.
    m_historyFetcher->fetch(
        QStringLiteral("/api/chart?symbol=%1&resolution=1m&days=2").arg(urlQueryValue(chartFetchSymbol(m_inFlight))),
        9000);
}

void CrossMarketModel::onHistory(const QByteArray& body) {
    // Cleared before anything else, because pumpHistory() sends nothing while it is set and each
    // exit below relies on it.
    const QString symbol = std::exchange(m_inFlight, QString());
    ++m_historyAnswers;
    if (symbol.isEmpty()) {
        pumpHistory();
        return;
    }
    const AnswerPrint print = m_printOf(body);
    const auto seeded = m_seededFrom.constFind(symbol);
    if (seeded != m_seededFrom.cend() && *seeded == print) {
        logFormatted(LogLevel::Debug, "xmarket: history for {} unchanged", symbol.toStdString());
        pumpHistory();
        return;
    }
    QJsonParseError err{};
    // A large answer was read on the build pool already: reading it again here held the window
    // for as long.
    if (!PanelDataFetcher::deliveredDocument(body))
        ++m_historyParsedHere;
    const QJsonDocument doc = PanelDataFetcher::replyDocument(body, &err);
    if (err.error == QJsonParseError::NoError && doc.isObject()) {
        ++m_historyReads;
        // Recorded only after a good parse, so an unreadable answer is tried again if it returns.
        m_seededFrom.insert(symbol, print);
        int count = 0;
        for (const QJsonValue& v : doc.object().value(QStringLiteral("ohlc")).toArray()) {
            const QJsonObject bar = v.toObject();
            const double t = bar.value(QStringLiteral("time")).toDouble(0);
            const double close = bar.value(QStringLiteral("close")).toDouble(0);
            // A time beyond any calendar would not survive the conversion to whole seconds.
            if (!std::isfinite(t) || !std::isfinite(close) || std::fabs(t) > 1e15)
                continue;
            const qint64 sec = qint64(std::trunc(t));
            if (sec >= 1 && close > 0) {
                noteClose(symbol, sec / 60 * 60, close, true);
                // Counts usable bars, including those whose minute noteClose() leaves as it was.
                ++count;
            }
        }
        logFormatted(LogLevel::Debug, "xmarket: seeded {} minutes for {}", count, symbol.toStdString());
    }
    pumpHistory();
}

void CrossMarketModel::onHistoryFailed(const QString&) {
    // A failed symbol is passed over, not retried, so that one failure does not block the rest of
    // the queue.
    m_inFlight.clear();
    ++m_historyAnswers;
    pumpHistory();
}

// Which of the focus (0) and the partners (1 on) a traded symbol names. The rule upper-cases and
// cuts both texts for every comparison, and a feed names a handful of symbols: each is matched
// once against the current focus and partners, and again only when they change.
const QList<int>& CrossMarketModel::targetsOf(const QString& symbol) {
    if (const auto it = m_targetsBySymbol.constFind(symbol); it != m_targetsBySymbol.cend())
        return *it;
    // A feed inventing names is matched afresh past the bound rather than kept for good.
    if (m_targetsBySymbol.size() >= kMaxMatchedSymbols)
        m_targetsBySymbol.clear();
    // An empty result is cached as well, so a symbol nobody follows is also matched just once.
    QList<int> targets;
    if (tradeSymbolMatches(m_focus, symbol))
        targets.append(0);
    for (qsizetype i = 0; i < m_partners.size(); ++i)
        if (tradeSymbolMatches(m_partners[i], symbol))
            targets.append(int(i) + 1);
    ++m_symbolsMatched;
    // The reference points into the hash and may not outlive the next insert or clear, which is
    // why onTrades() keeps a copy.
    return *m_targetsBySymbol.insert(symbol, targets);
}

void CrossMarketModel::onTrades(const TradeTickList& trades) {
    if (!m_active || m_focus.isEmpty())
        return;
    const qint64 minute = (nowMs() / 1000) / 60 * 60;
    // Every print of the batch writes the same minute, so each series takes the last price of
    // the batch that names it, once.
    QVarLengthArray<double, 16> last(m_partners.size() + 1);
    // Zero marks a series that no trade in the batch named; real prices are above zero.
    std::fill(last.begin(), last.end(), 0.0);
    const QString* symbol = nullptr;
    QList<int> targets;
    for (const TradeTick& t : trades) {
        // Written as a negation so that NaN is refused along with zero and negative prices.
        if (!(t.price > 0) || !std::isfinite(t.price))
            continue;
        // Runs of the same symbol reuse the last targets without another hash look-up.
        if (!symbol || t.symbol != *symbol) {
            symbol = &t.symbol;
            targets = targetsOf(t.symbol);
        }
        for (const int target : std::as_const(targets))
            last[target] = t.price;
    }
    for (qsizetype i = 0; i < last.size(); ++i)
        if (last[i] > 0)
            noteClose(i == 0 ? m_focus : m_partners[i - 1], minute, last[i], false);
}

void CrossMarketModel::noteClose(const QString& symbol, qint64 minuteStart, double price, bool fromHistory) {
    if (minuteStart <= 0 || !(price > 0) || !std::isfinite(price))
        return;
    xmarket::MinuteSeries& s = m_series[symbol];
    // History only fills gaps: a minute already set by a quote or trade keeps its price.
    if (fromHistory && s.contains(minuteStart))
        return;
    s.insert(minuteStart, price);
    // The oldest minute comes first in the series, so history older than a full series is inserted
    // and dropped again at once.
    while (s.size() > kMaxMinutes)
        s.erase(s.begin());
}

xmarket::CrossRead CrossMarketModel::read() const {
    if (m_focus.isEmpty() || m_partners.isEmpty())
        return {};
    QList<xmarket::PartnerSeries> partners;
    partners.reserve(m_partners.size());
    // A partner without data gets an empty series, which crossReadPure() accepts but never
    // chooses.
    for (const QString& p : m_partners)
        partners.append(xmarket::PartnerSeries{p, m_series.value(p)});
    return xmarket::crossReadPure(m_series.value(m_focus), partners);
}

} // namespace quorvane
