// The evaluating half of the alerts window: the once-a-second pass, live prints, the indicator
// batch on the workspace-build pool, the alert bar series, gamma snapshots and the reload from
// the engine's alerts workspace.
#include "levels/alerts/AlertsWindow.h"

#include "core/Logging.h"
#include "core/fnv1a.h"
#include "data/PanelDataFetcher.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/AlertsV2Workspace.h"
#include "engine_bridge/ChartReplyBars.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "levels/alerts/AlertConditions.h"
#include "levels/alerts/AlertsModel.h"
#include "market/ChartFetchSymbol.h"
#include "market/Instruments.h"
#include "market/FuturesSymbols.h"
#include "market/SessionTemplate.h"

#include <QDateTime>
#include <QVarLengthArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace quorvane {

namespace alerteval {

namespace {

void aeField(QString& out, const QString& text) {
    out += QString::number(text.size()) + QLatin1Char(':') + text + QLatin1Char('|');
}

bool aeConditionTrue(const AlertEntry::Condition& c, double v) {
    const alertconditions::OpKind* k = alertconditions::findOpKind(c.op);
    return k && k->holds(v, c.value);
}

} // namespace

QString indicatorRuleFingerprint(const AlertEntry& e) {
    QString f;
    aeField(f, e.symbol);
    aeField(f, e.timeframe);
    f += QString::number(int(e.op)) + QLatin1Char('|');
    f += QString::number(e.threshold, 'g', 17);
    for (const AlertEntry::Condition& c : e.conditions) {
        f += QLatin1Char(';') + QString::number(int(c.field)) + QLatin1Char(',') + QString::number(int(c.op)) +
             QLatin1Char(',') + QString::number(c.value, 'g', 17) + QLatin1Char(',') + QString::number(int(c.comb)) +
             QLatin1Char(',') + QString::number(c.studyOutput) + QLatin1Char(',');
        aeField(f, c.studyTypeId);
    }
    return f;
}

bool priceRuleFires(const AlertEntry& e, double p, const double* q) {
    const alertconditions::OpKind* k = alertconditions::findOpKind(e.op);
    return k && k->fires(p, q, e.threshold);
}

bool priceConditionsHold(const QVector<AlertEntry::Condition>& conditions, double price) {
    if (conditions.isEmpty())
        return false;
    bool result = aeConditionTrue(conditions[0], price);
    for (qsizetype i = 1; i < conditions.size(); ++i) {
        const bool v = aeConditionTrue(conditions[i], price);
        result = conditions[i].comb == AlertEntry::Or ? (result || v) : (result && v);
    }
    return result;
}

int64_t armedFromMs(const AlertEntry& e) {
    int64_t since = e.armedSinceMs;
    if (e.firedAtMs > 0)
        since = std::max(since, e.firedAtMs + int64_t(std::max(e.cooldownSecs, 0)) * 1000);
    return since;
}

bool printAfterArming(const AlertEntry& e, int64_t printMs) { return printMs + kPrintClockSlackMs >= armedFromMs(e); }

void PrintClockLead::forget() {
    m_buckets.clear();
    m_lead.reset();
}

void PrintClockLead::note(int64_t localMs, int64_t tradeMs) {
    // This machine's clock went back: what was read against the old clock no longer holds.
    if (localMs + kSpreadMs < m_lastLocalMs) {
        forget();
        m_lastLocalMs = localMs;
    }
    m_lastLocalMs = std::max(m_lastLocalMs, localMs);
    const int64_t lead = localMs - tradeMs;
    if (lead > kFarthestLeadMs || lead < -kFarthestLeadMs)
        return;
    while (!m_buckets.empty() && m_buckets.front().startMs + kBucketMs <= localMs - kWindowMs)
        m_buckets.erase(m_buckets.begin());
    if (m_buckets.empty() || localMs >= m_buckets.back().startMs + kBucketMs)
        m_buckets.push_back({localMs - localMs % kBucketMs, localMs, lead});
    else
        m_buckets.back().leastLeadMs = std::min(m_buckets.back().leastLeadMs, lead);
    int64_t least = lead;
    for (const Bucket& b : m_buckets)
        least = std::min(least, b.leastLeadMs);
    const bool far = least > kMostLeadMs || least < -kMostLeadMs;
    // A lead of hours is this machine's clock only where the tape keeps showing it, up to the
    // latest prints: one print stamped hours off among a live tape's is a bad print, not a clock.
    int64_t from = m_buckets.front().firstMs;
    if (far) {
        const auto carries = [least](const Bucket& b) { return std::llabs(b.leastLeadMs - least) < kMostLeadMs; };
        if (!carries(m_buckets.back()))
            return;
        for (const Bucket& b : m_buckets)
            if (!carries(b))
                from = std::max(from, b.startMs + kBucketMs);
    }
    if (localMs - from < (far ? kFarSpreadMs : kSpreadMs))
        return;
    // Kept through a quiet spell: the clock does not wander in minutes.
    m_lead = least;
}

std::optional<int64_t> PrintClockLead::leadMs(int64_t localMs) const {
    if (localMs + kSpreadMs < m_lastLocalMs)
        return std::nullopt;
    return m_lead;
}

std::vector<IndicatorVerdict> evaluateIndicatorJobs(const std::vector<IndicatorJob>& jobs) {
    std::vector<IndicatorVerdict> out;
    for (const IndicatorJob& job : jobs) {
        if (job.bars.empty())
            continue;
        std::vector<studies::Bar> bars;
        bars.reserve(job.bars.size());
        for (const QuorvaneBar& b : job.bars) {
            studies::Bar s;
            s.time = b.time;
            s.open = b.open;
            s.high = b.high;
            s.low = b.low;
            s.close = b.close;
            s.rawClose = b.close;
            s.volume = b.volume;
            s.buyVolume = b.buy_volume;
            s.sellVolume = b.sell_volume;
            s.climaxTier = 0;
            bars.push_back(s);
        }
        // A condition without a reading (warming up, no volume to weigh) never holds; an "or"
        // with another that has one can still fire.
        bool result = false;
        for (qsizetype i = 0; i < job.conditions.size(); ++i) {
            const AlertEntry::Condition& c = job.conditions[i];
            const alertconditions::FieldKind* kind = alertconditions::findFieldKind(c.field);
            bool ok = kind != nullptr;
            const double v = kind ? kind->read(bars, c, job.sessionRollHour, &ok) : 0;
            const bool truth = ok && aeConditionTrue(c, v);
            if (i == 0)
                result = truth;
            else
                result = c.comb == AlertEntry::Or ? (result || truth) : (result && truth);
        }
        if (result)
            out.push_back({job.alertId, job.fingerprint, job.bars.back().close});
    }
    return out;
}

} // namespace alerteval

namespace {

// The day spans asked for each intraday timeframe.
int aeDaysFor(const QString& tf) {
    static const QHash<QString, int> days = {{QStringLiteral("1m"), 3},   {QStringLiteral("5m"), 10},
                                             {QStringLiteral("15m"), 25}, {QStringLiteral("30m"), 46},
                                             {QStringLiteral("1h"), 130}, {QStringLiteral("4h"), 400}};
    return days.value(tf, 0);
}


} // namespace

int64_t AlertsWindow::now() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

uint64_t AlertsWindow::alertBarSeed(const QString& symbol, const QString& timeframe) {
    QByteArray key;
    if (timeframe.isEmpty() || timeframe == QLatin1String("1D")) {
        key = symbol.toUtf8();
    } else {
        key = QByteArray("\x1f") + "ALRT" + '\x1f' + timeframe.toUtf8() + '\x1f' + symbol.toUtf8();
    }
    return fnv1a64(key.constData(), std::size_t(key.size()));
}

void AlertsWindow::fireRow(int row, double price, const QString& detail) {
    const AlertEntry* e = m_model->entryAt(row);
    if (!e)
        return;
    AlertEntry copy = *e;
    if (!detail.isEmpty())
        copy.firedDetail = detail;
    m_model->setFired(row, price, detail);
    refreshFireLogLabel();
    m_model->announceFired(copy, price);
}

void AlertsWindow::evaluateAlerts() {
    m_model->refreshTransientStatus();
    publishBookState();
    // Each armed rule takes the lead of this moment, the moment of its arming, also before its
    // symbol's first print; the lead of a rule gone is dropped.
    const std::optional<int64_t> lead = m_printClockLead.leadMs(now());
    for (const AlertEntry& e : m_model->entries())
        if (e.armed && !e.fired)
            armingLead(e, lead);
    if (m_armingLead.size() > m_model->count()) {
        QSet<QString> ids;
        for (const AlertEntry& e : m_model->entries())
            ids.insert(e.id);
        m_armingLead.removeIf([&](const auto& it) { return !ids.contains(it.key()); });
    }
    if (!m_engine || m_model->count() == 0)
        return;
    QSet<QString> symbols;
    QSet<QString> basisKeys;
    for (const AlertEntry& e : m_model->entries()) {
        if (AlertEntry::isBookAlert(e) || !e.armed || e.fired || e.symbol.isEmpty())
            continue;
        symbols.insert(e.symbol);
        if (AlertEntry::usesBarSeries(e))
            basisKeys.insert(AlertsModel::barBasisKey(e.symbol, e.timeframe));
    }
    if (symbols.isEmpty())
        return;
    QHash<QString, int32_t> counts;
    QHash<QString, std::vector<QuorvaneBar>> kept;
    for (const QString& key : basisKeys) {
        const QStringList parts = key.split(QLatin1Char('|'));
        if (parts.size() != 2)
            continue;
        const QString& symbol = parts[0];
        const QString& tf = parts[1];
        if (AlertEntry::supportedTimeframes().contains(tf) &&
            (tf == QLatin1String("1D") || alertIntradaySeriesAvailable(symbol))) {
            ensureBarSeries(symbol, tf);
            std::vector<QuorvaneBar> bars;
            try {
                bars = m_engine->getRecentBars(200, alertBarSeed(symbol, tf));
            } catch (const EngineError&) {
                bars.clear();
            }
            counts.insert(key, int32_t(bars.size()));
            if (!bars.empty())
                kept.insert(key, std::move(bars));
        } else {
            counts.insert(key, -1);
        }
    }
    m_model->setBarBasisCounts(counts);
    // Polled closes: only for symbols that have had no live print.
    QHash<QString, double> polled;
    // A series replaced by one whose newest bar is older (a history fetch that ends at the last
    // full session) is the past read again, not a move: it sets the reading and fires nothing.
    QSet<QString> wentBack;
    for (const QString& symbol : symbols) {
        if (m_printedRuleSymbols.contains(symbol))
            continue;
        try {
            const QByteArray u = symbol.toUtf8();
            const std::vector<QuorvaneBar> bar = m_engine->getRecentBars(1, fnv1a64(u.constData(), size_t(u.size())));
            if (!bar.empty()) {
                polled.insert(symbol, bar.back().close);
                const auto seen = m_lastPolledBarTime.constFind(symbol);
                if (seen != m_lastPolledBarTime.constEnd() && bar.back().time < *seen)
                    wentBack.insert(symbol);
                m_lastPolledBarTime.insert(symbol, bar.back().time);
            }
        } catch (const EngineError&) {
        }
    }
    // A price rule whose symbol has had neither cannot fire: the panel says so in amber.
    QSet<QString> unpriced;
    for (const AlertEntry& e : m_model->entries())
        if (!AlertEntry::isBookAlert(e) && !AlertEntry::usesBarSeries(e) && e.armed && !e.fired &&
            !e.symbol.isEmpty() && !m_printedRuleSymbols.contains(e.symbol) && !polled.contains(e.symbol) &&
            !m_lastPolled.contains(e.symbol))
            unpriced.insert(e.symbol);
    m_model->setUnpricedSymbols(unpriced);
    std::vector<alerteval::IndicatorJob> batch;
    {
        const AlertsModel::FireBatch fires(*m_model);
        for (int row = 0; row < m_model->count(); ++row) {
            const AlertEntry& e = *m_model->entryAt(row);
            if (!m_model->eligible(e) || AlertEntry::isBookAlert(e))
                continue;
            if (AlertEntry::usesBarSeries(e)) {
                const auto it = kept.constFind(AlertsModel::barBasisKey(e.symbol, e.timeframe));
                if (it == kept.constEnd())
                    continue;
                alerteval::IndicatorJob job;
                job.alertId = e.id;
                job.fingerprint = alerteval::indicatorRuleFingerprint(e);
                job.conditions = e.conditions;
                job.bars = *it;
                job.sessionRollHour = sessionTemplateForSymbol(e.symbol)->sessionResetHour;
                batch.push_back(std::move(job));
                continue;
            }
            if (!e.conditions.isEmpty())
                continue;
            const auto p = polled.constFind(e.symbol);
            if (p == polled.constEnd())
                continue;
            // A polled close fires only when it is a new reading (a trade moved it) and is
            // compared with the previous polled close, never with a print: yesterday's close that
            // stands still, or a cross between a close and a print, is not a traded crossing.
            const auto q = m_lastPolled.constFind(e.symbol);
            if (q == m_lastPolled.constEnd() || *q == *p || wentBack.contains(e.symbol))
                continue;
            const double prev = *q;
            if (alerteval::priceRuleFires(e, *p, &prev)) {
                logFormatted(LogLevel::Info, "Alert FIRED — symbol={} op={} threshold={} price={} basis={}",
                             e.symbol.toStdString(), AlertEntry::opLabel(e.op).toStdString(), e.threshold, *p,
                             AlertEntry::basisLabel(e).toStdString());
                fireRow(row, *p, QString());
            }
        }
    }
    for (auto it = polled.constBegin(); it != polled.constEnd(); ++it)
        m_lastPolled.insert(it.key(), it.value());
    if (!batch.empty() && m_indicatorSlot.pendingId() == 0)
        m_indicatorSlot.submit([jobs = std::move(batch)] { return alerteval::evaluateIndicatorJobs(jobs); });
}

int64_t AlertsWindow::armingLead(const AlertEntry& e, std::optional<int64_t> lead) {
    const int64_t since = alerteval::armedFromMs(e);
    const auto pinned = m_armingLead.constFind(e.id);
    if (pinned != m_armingLead.constEnd() && pinned->sinceMs == since)
        return pinned->leadMs;
    if (!lead)
        return 0;
    m_armingLead.insert(e.id, {since, *lead});
    return *lead;
}

void AlertsWindow::onLiveTrade(const QString& symbol, double price, int64_t timeUs) {
    if (symbol.isEmpty() || !std::isfinite(price))
        return;
    // A print older than one already judged is the stream sending its past again (after a
    // reconnect) or a late report: it is no move of the market now, so it neither fires a rule
    // nor becomes the previous price of a crossing.
    const auto judged = m_lastPrintUs.constFind(symbol);
    if (timeUs > 0 && judged != m_lastPrintUs.constEnd() && timeUs < *judged)
        return;
    const int64_t t = now();
    // The print's trade time on this machine's clock, the arming's. The print itself is read into
    // the lead only after it was judged: alone it cannot tell a fast clock from an old print. Every
    // symbol's prints read it, also while no rule is set, so the first rule set finds it known.
    const std::optional<int64_t> lead = m_printClockLead.leadMs(t);
    const int64_t tradedMs = timeUs / 1000;
    if (timeUs > 0)
        m_printClockLead.note(t, timeUs / 1000);
    if (m_model->count() == 0)
        return;
    // A print at or below zero is a fault of the feed for a share or a coin, but a future trades
    // there (CL at -37.63): a rule on it must see that print cross its line.
    if (!(price > 0) && !canTradeBelowZero(symbol))
        return;
    const auto last = m_lastPrint.constFind(symbol);
    const bool hasQ = last != m_lastPrint.constEnd();
    const double q = hasQ ? *last : 0;
    // Rules share a handful of symbols: whether a rule's symbol takes this print is decided once
    // per symbol, not once per rule (the match allocates, and hundreds of rules watch a print).
    // Copies, not pointers: a fire may change the rules under the loop.
    QVarLengthArray<std::pair<QString, bool>, 16> matched;
    const auto takes = [&](const QString& ruleSymbol) {
        for (const auto& [known, yes] : matched)
            if (known == ruleSymbol)
                return yes;
        const bool yes = tradeSymbolMatches(ruleSymbol, symbol);
        if (yes)
            m_printedRuleSymbols.insert(ruleSymbol);
        matched.append({ruleSymbol, yes});
        return yes;
    };
    // Every rule this print fires is written in one commit and heard after it.
    const AlertsModel::FireBatch fires(*m_model);
    for (int row = 0; row < m_model->count(); ++row) {
        const AlertEntry* e = m_model->entryAt(row);
        if (!e || AlertEntry::isBookAlert(*e) || !takes(e->symbol))
            continue;
        if (!m_model->eligible(*e) || AlertEntry::usesBarSeries(*e))
            continue;
        if (timeUs > 0 && !alerteval::printAfterArming(*e, tradedMs + armingLead(*e, lead)))
            continue;
        const bool fires = e->conditions.isEmpty() ? alerteval::priceRuleFires(*e, price, hasQ ? &q : nullptr)
                                                   : alerteval::priceConditionsHold(e->conditions, price);
        if (!fires)
            continue;
        logFormatted(LogLevel::Info, "Alert FIRED (tick) — symbol={} op={} threshold={} price={}",
                     e->symbol.toStdString(), AlertEntry::opLabel(e->op).toStdString(), e->threshold, price);
        fireRow(row, price, QString());
    }
    // The crossing memory is kept only for symbols a rule watches: a feed of ever-new symbols
    // would otherwise leave one entry per symbol it ever printed.
    if (std::any_of(matched.begin(), matched.end(), [](const auto& m) { return m.second; })) {
        m_lastPrint.insert(symbol, price);
        if (timeUs > 0)
            m_lastPrintUs.insert(symbol, timeUs);
    }
}

void AlertsWindow::applyIndicatorVerdicts(const std::vector<alerteval::IndicatorVerdict>& verdicts) {
    if (verdicts.empty())
        return;
    const AlertsModel::FireBatch fires(*m_model);
    for (const alerteval::IndicatorVerdict& v : verdicts) {
        int row = -1;
        for (int r = 0; r < m_model->count(); ++r)
            if (m_model->entryAt(r)->id == v.alertId) {
                row = r;
                break;
            }
        if (row < 0)
            continue;
        const AlertEntry& e = *m_model->entryAt(row);
        if (!m_model->eligible(e))
            continue;
        if (alerteval::indicatorRuleFingerprint(e) != v.fingerprint) {
            logFormatted(LogLevel::Info, "Alert verdict DROPPED — rule changed mid-evaluation, symbol={} basis={}",
                         e.symbol.toStdString(), AlertEntry::basisLabel(e).toStdString());
            continue;
        }
        logFormatted(LogLevel::Info, "Alert FIRED — symbol={} op={} threshold={} price={} basis={}",
                     e.symbol.toStdString(), AlertEntry::opLabel(e.op).toStdString(), e.threshold, v.price,
                     AlertEntry::basisLabel(e).toStdString());
        fireRow(row, v.price, QString());
    }
}

void AlertsWindow::ensureBarSeries(const QString& symbol, const QString& timeframe) {
    if (!m_engine || symbol.isEmpty() || timeframe == QLatin1String("1D") || !alertIntradaySeriesAvailable(symbol))
        return;
    const int days = aeDaysFor(timeframe);
    if (days <= 0)
        return;
    const QString key = AlertsModel::barBasisKey(symbol, timeframe);
    const int64_t t = now();
    if (t - m_barFetchRequestedMs.value(key, 0) < 30000)
        return;
    m_barFetchRequestedMs.insert(key, t);
    PanelDataFetcher* fetcher = m_barFetchers.value(key);
    if (!fetcher) {
        fetcher = new PanelDataFetcher(this);
        connect(fetcher, &PanelDataFetcher::fetched, this,
                [this, symbol, timeframe](const QByteArray& body) { onBarSeriesFetched(symbol, timeframe, body); });
        m_barFetchers.insert(key, fetcher);
    }
    fetcher->fetch(QStringLiteral("/api/chart?symbol=%1&resolution=%2&days=%3")
                       .arg(QString::fromLatin1(QUrl::toPercentEncoding(chartFetchSymbol(symbol))), timeframe,
                            QString::number(days)),
                   9000);
}

void AlertsWindow::onBarSeriesFetched(const QString& symbol, const QString& timeframe, const QByteArray& body) {
    if (!m_engine)
        return;
    // A bar the service sent without one of its prices is left out: read as 0, a close of 0 or a
    // low of 0 would fire a rule below the market on a bar that never traded there.
    const std::vector<QuorvaneBar> bars = chartReplyBars(body);
    if (bars.empty())
        return;
    try {
        m_engine->ingestBars(alertBarSeed(symbol, timeframe), bars);
        logFormatted(LogLevel::Info, "Alerts: ingested {} {} bars for {} (alert basis)", bars.size(),
                     timeframe.toStdString(), symbol.toStdString());
    } catch (const EngineError&) {
    }
}

void AlertsWindow::onGammaBook(const BookSnapshot& snapshot) {
    if (!m_model || snapshot.symbol.isEmpty())
        return;
    m_bookStampMs.insert(snapshot.symbol, snapshot.asOfMs);
    const AlertsModel::FireBatch fires(*m_model);
    for (int row = 0; row < m_model->count(); ++row) {
        const AlertEntry* e = m_model->entryAt(row);
        if (!e || !AlertEntry::isBookAlert(*e) || e->symbol.compare(snapshot.symbol, Qt::CaseInsensitive) != 0 ||
            !m_model->eligible(*e))
            continue;
        const BookVerdict v = m_bookTracker.observe(*e, snapshot);
        if (!v.fired)
            continue;
        logFormatted(LogLevel::Info, "Alert FIRED (book) — symbol={} rule={} detail={}", e->symbol.toStdString(),
                     AlertEntry::ruleSummary(*e).toStdString(), v.detail.toStdString());
        fireRow(row, 0, v.detail);
    }
    publishBookState();
}

void AlertsWindow::publishBookState() {
    if (!m_model)
        return;
    const int64_t t = now();
    QSet<QString> live;
    QHash<QString, AlertsModel::BookFeed> feeds;
    QHash<QString, int32_t> holds;
    for (const AlertEntry& e : m_model->entries()) {
        if (!AlertEntry::isBookAlert(e))
            continue;
        live.insert(e.id);
        if (const int n = m_bookTracker.pendingHolds(e.id); n > 0)
            holds.insert(e.id, n);
        if (e.symbol.isEmpty() || feeds.contains(e.symbol))
            continue;
        AlertsModel::BookFeed f;
        const auto it = m_bookStampMs.constFind(e.symbol);
        if (it != m_bookStampMs.constEnd()) {
            const int64_t s = *it;
            f.state = s >= 1 && t - s >= 0 && t - s <= BookAlertTracker::kStaleMs ? 1 : 2;
            f.asOfMs = s >= 1 ? s : 0;
        }
        feeds.insert(e.symbol, f);
    }
    m_bookTracker.retain(live);
    m_model->setBookState(feeds, holds);
}

void AlertsWindow::onAlertsIngested() { rebuildFromWorkspace(); }

void AlertsWindow::rebuildFromWorkspace() {
    const QByteArray bytes = SnapshotStore::instance().rawAlertsJson();
    if (bytes.isEmpty())
        return;
    AlertsV2Workspace workspace;
    try {
        workspace = AlertsV2Workspace::computeFromJson(bytes);
    } catch (const EngineError& error) {
        // The engine takes the stored form strictly (a quoted number, a null): refused, the panel
        // would start empty and its first save would write the trader's rules away. The model's
        // own reader takes each rule as far as it stands; the caller keeps the bytes aside.
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const QJsonValue rules = doc.isObject() ? doc.object().value(QStringLiteral("alerts")) : QJsonValue();
        if (!rules.isArray())
            return;
        m_model->loadFromJsonBytes(QJsonDocument(rules.toArray()).toJson(QJsonDocument::Compact));
        logFormatted(LogLevel::Warn, "AlertsWindow::rebuildFromWorkspace — the engine refused the stored rules ({}); {} "
                     "read as they stand",
                     error.message.toStdString(), m_model->count());
        emit modelReloaded();
        emit storedRulesReadAsTheyStand(error.message);
        return;
    }
    m_model->setRowsFromWorkspace(workspace, bytes);
    logFormatted(LogLevel::Info, "AlertsWindow::rebuildFromWorkspace — rows={} armed={} triggered={} disabled={}",
                 workspace.rowCount(), workspace.armedCount(), workspace.triggeredCount(), workspace.disabledCount());
    emit modelReloaded();
    workspace.release();
}

} // namespace quorvane
