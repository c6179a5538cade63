// The level backfiller; see LevelBackfiller.h.
#include "levels/LevelBackfiller.h"

#include "core/Logging.h"
#include "levels/LevelTouchEngine.h"
#include "levels/LevelsStore.h"
#include "market/Instruments.h"

#include <QDateTime>

#include <algorithm>

namespace quorvane {

LevelBackfiller& LevelBackfiller::instance() {
    static LevelBackfiller* backfiller = new LevelBackfiller(nullptr);
    return *backfiller;
}

LevelBackfiller::LevelBackfiller(LevelsStore* store, QObject* parent)
    : QObject(parent), m_store(store), m_fetcher(new HistoricalTickFetcher(this)) {
    connect(m_fetcher, &HistoricalTickFetcher::windowReady, this, &LevelBackfiller::onWindowReady);
    connect(m_fetcher, &HistoricalTickFetcher::windowFailed, this, &LevelBackfiller::onWindowFailed);
}

int64_t LevelBackfiller::now() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

LevelsStore* LevelBackfiller::store() const { return m_store ? m_store : &LevelsStore::instance(); }

void LevelBackfiller::backfillLevel(const LevelObject& level) {
    if (level.id == 0 || level.symbol.isEmpty())
        return;
    const int64_t t = now();
    int64_t start = t - kLookBackMs;
    if (level.createdMs >= 1) {
        if (level.createdMs >= t)
            return;
        start = std::max(start, level.createdMs);
    }
    // Whatever live classification or an earlier backfill has already covered is not
    // classified again: the same visit would come back under another time.
    start = std::max(start, store()->classifiedUntil(level.id));
    Job job;
    job.level = level;
    int64_t w = start;
    while (w < t && job.windows.size() < kMaxWindows) {
        const int64_t end = std::min(t, w + kWindowMs);
        job.windows.append({w, end});
        w = end;
    }
    if (job.windows.isEmpty())
        return;
    job.fromMs = job.windows.first().first;
    job.untilMs = job.windows.last().second;
    job.chunkTotal = int(job.windows.size());
    m_queue.append(job);
    if (!m_busy)
        startNextJob();
}

void LevelBackfiller::startNextJob() {
    if (m_busy || m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    m_busy = true;
    if (m_current.windows.isEmpty()) {
        finishJob();
        return;
    }
    fetchNextWindow();
}

void LevelBackfiller::fetchNextWindow() {
    const QPair<int64_t, int64_t> w = m_current.windows.takeFirst();
    m_windowFromMs = w.first;
    m_windowToMs = w.second;
    m_windowRetried = false;
    askWindow();
}

// The fetcher holds the window while the service's rate-limit pause runs.
void LevelBackfiller::askWindow() {
    if (!m_busy)
        return;
    m_fetcher->fetchWindow(m_current.level.symbol, m_windowFromMs, m_windowToMs);
}

void LevelBackfiller::onWindowReady(const QString& symbol, qint64, qint64, const QList<HistoricalTick>& ticks,
                                    bool truncated, bool clamped) {
    if (!m_busy || symbol.toUpper() != m_current.level.symbol.toUpper())
        return;
    // A page after a cut starts at the cut's last millisecond: the prints of it that came
    // already are not taken twice (twice, they would read as a move back and forth).
    qsizetype seen = 0;
    while (seen < m_seamCount && seen < ticks.size() && ticks[seen].timeMs == m_seamMs)
        ++seen;
    m_seamCount = 0;
    // A busy open pages on and on: past the job's budget of prints the rest waits for the next job.
    const qsizetype room = m_maxJobTicks - m_current.ticks.size();
    const bool full = ticks.size() - seen >= room;
    m_current.ticks += ticks.mid(seen, std::max<qsizetype>(0, room));
    if (!ticks.isEmpty()) {
        const int64_t first = ticks.first().timeMs;
        const int64_t candidate = clamped ? first : std::min(first, m_windowFromMs);
        if (m_current.coveredFromMs == 0 || candidate < m_current.coveredFromMs)
            m_current.coveredFromMs = candidate;
    }
    if (truncated) {
        logFormatted(LogLevel::Warn,
                     "Level backfill: window [{} ms] for level {} was server-truncated (50k cap) — score may "
                     "under-count this window",
                     m_windowFromMs, m_current.level.id);
        // The service keeps a window's earliest ticks: the rest is asked from the last one on,
        // so the level is not scored across a hole. A page that does not get past its start
        // (a cap's worth of prints in one millisecond) would come back the same: the rest of
        // that millisecond is lost, the window goes on from the next one, and the job is short.
        const int64_t last = ticks.isEmpty() ? 0 : ticks.last().timeMs;
        const bool stuck = last <= m_windowFromMs;
        const int64_t restFromMs = stuck ? m_windowFromMs + 1 : last;
        if (stuck)
            m_current.cutShort = true;
        if (restFromMs < m_windowToMs) {
            if (m_current.pagesAdded >= m_maxExtraPages) {
                stopShort();
                return;
            }
            m_current.windows.prepend({restFromMs, m_windowToMs});
            ++m_current.chunkTotal;
            ++m_current.pagesAdded;
            m_seamMs = last;
            m_seamCount = stuck ? 0
                                : int(std::count_if(ticks.cbegin(), ticks.cend(),
                                                    [last](const HistoricalTick& t) { return t.timeMs == last; }));
        }
    }
    if (full && (!m_current.windows.isEmpty() || ticks.size() - seen > room)) {
        stopShort();
        return;
    }
    emit backfillProgress(m_current.level.id, m_current.chunkTotal - int(m_current.windows.size()),
                          m_current.chunkTotal);
    if (!m_current.windows.isEmpty())
        fetchNextWindow();
    else
        finishJob();
}

void LevelBackfiller::onWindowFailed(const QString& symbol, qint64, qint64, int httpStatus, const QString&) {
    if (!m_busy || symbol.toUpper() != m_current.level.symbol.toUpper())
        return;
    // A window refused for the rate has been asked again after the pause by the fetcher already.
    if (httpStatus != kNoRetryStatus && m_fetcher->askedPauseMs() == 0 && !m_windowRetried &&
        m_windowFromMs < m_windowToMs) {
        m_windowRetried = true;
        askWindow();
        return;
    }
    stopShort();
}

void LevelBackfiller::stopShort() {
    m_current.windows.clear();
    m_current.cutShort = true;
    finishJob();
}

void LevelBackfiller::finishJob() {
    const int64_t levelId = m_current.level.id;
    const QString symbol = m_current.level.symbol;
    if (!m_current.ticks.isEmpty()) {
        std::stable_sort(m_current.ticks.begin(), m_current.ticks.end(),
                         [](const HistoricalTick& a, const HistoricalTick& b) { return a.timeMs < b.timeMs; });
        m_current.rowsInserted =
            backfillFromTicks(m_current.level, m_current.ticks, m_current.coveredFromMs, store(), now());
        // Classification has covered every window asked for, or up to the last tick when a
        // window failed for good (that window is asked again next time).
        store()->setClassifiedUntil(levelId, m_current.cutShort ? m_current.ticks.last().timeMs : m_current.untilMs);
    } else {
        m_current.rowsInserted = 0;
    }
    const int rows = m_current.rowsInserted;
    m_busy = false;
    m_current = Job{};
    m_windowFromMs = m_windowToMs = 0;
    m_windowRetried = false;
    m_seamCount = 0;
    emit backfillDone(levelId, symbol, rows);
    if (!m_queue.isEmpty())
        startNextJob();
}

void LevelBackfiller::abortAll() {
    m_fetcher->abort();
    m_queue.clear();
    m_busy = false;
    m_current = Job{};
    m_seamCount = 0;
}

int LevelBackfiller::backfillFromTicks(const LevelObject& level, const QList<HistoricalTick>& ticks, int64_t sinceMs,
                                       LevelsStore* store, int64_t nowMs) {
    LevelsStore* s = store ? store : &LevelsStore::instance();
    const int64_t now = nowMs > 0 ? nowMs : QDateTime::currentMSecsSinceEpoch();
    LevelTouchClassifier classifier(level, tickSizeForSymbol(level.symbol));
    QList<LevelTouchRow> rows;
    rows.reserve(64);
    for (const HistoricalTick& t : ticks)
        if (t.timeMs >= sinceMs && t.timeMs <= now)
            LevelTouchEngine::classifyHistoricalTick(classifier, t.timeMs, t.price, rows);
    int inserted = 0;
    if (!rows.isEmpty())
        inserted = s->recordTouchesBulk(level.id, level.symbol, rows);
    s->setBackfilledFrom(level.id, sinceMs);
    return inserted;
}

} // namespace quorvane
