// Chart history fetcher; see LiveChartFetcher.h.
#include "data/LiveChartFetcher.h"
#include "data/SnapshotStore.h"
#include "core/Logging.h"

#include "data/ChartIngestWorker.h"
#include "data/ServiceRequest.h"
#include "market/ChartFetchSymbol.h"
#include "market/CryptoSymbols.h"
#include "market/Timeframe.h"
#include "market/FuturesSymbols.h"
#include "services/ReplyReader.h"
#include "services/SharedNetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>
#include <array>

namespace quorvane {
namespace {

// Fetches chart bars over HTTP and passes each non-empty body to a worker on its own thread, which
// keeps parsing off the caller's. A history fetch takes a key in m_pending, queues a seed from the
// cache, then sends; onReplyEnded either fails it or queues the body for screening, and the
// worker's signals end it in onScreened or onIngestDone. Older pages use a key of their own, skip
// the seed and end in onPageDone. The key sets are touched only on the fetcher's thread, so they
// need no lock, and a key left behind would block that chart's next fetch.
struct DaysRow {
    const char* timeframe;
    int cryptoOrFutures;
    int other;
};

// Days of history to ask for, crypto and futures in the first number: "5m" asks 15 days for them
// and 30 for the rest. The spelling must match exactly; a timeframe without a row, such as "2h",
// is sent with no days item.
constexpr std::array<DaysRow, 6> kDaysTable{{
    {"1m", 4, 6},
    {"5m", 15, 30},
    {"15m", 30, 90},
    {"30m", 46, 60},
    {"1h", 130, 320},
    {"4h", 400, 730},
}};

// Six significant digits without trailing zeros: 0.25 stays "0.25", 12.34567 becomes "12.3457".
QString realText(double v) { return QString::number(v, 'g', 6); }

// The digit test keeps signs and words out of the number parsers: "S30" passes, "S+30" and "SMA"
// do not.
bool startsWithDigitAfter(const QString& tf, qsizetype prefixLength) {
    return tf.size() > prefixLength && tf.at(prefixLength).isDigit();
}

} // namespace

// Turns a timeframe code into the query items of the request. Codes are tried from the most
// special to the plain one, and a code whose number is malformed or out of range is not refused
// here: it falls through and is sent as a plain resolution, which servesTimeframe can then turn
// down. expectBarMode is set where the reply has to be checked for the kind of bar it carries.
LiveChartFetcher::ChartQuery LiveChartFetcher::classifyTimeframe(const QString& symbol, const QString& timeframe) {
    ChartQuery q;
    const QString tf = timeframe;
    if (tf.isEmpty() || tf == QLatin1String("VOL")) {
        q.volumeProfile = true;
        q.items = {{QStringLiteral("bar"), QStringLiteral("volume")},
                   {QStringLiteral("n"), QStringLiteral("500")},
                   {QStringLiteral("days"), QStringLiteral("5")}};
        return q;
    }
    const QString two = QStringLiteral("2");
    // "15m" passes this test too, but its first character matches none of the letters below, so it
    // goes on to the plain resolution.
    if (startsWithDigitAfter(tf, 1)) {
        const QChar kind = tf.at(0);
        const QString rest = tf.mid(1);
        bool ok = false;
        if (kind == u'R') {
            const double v = rest.toDouble(&ok);
            if (ok && v > 0 && v <= 1000) {
                q.items = {{QStringLiteral("bar"), QStringLiteral("range")},
                           {QStringLiteral("range"), realText(v)},
                           {QStringLiteral("days"), two}};
                return q;
            }
        } else if (kind == u'K') {
            const double v = rest.toDouble(&ok);
            if (ok && v > 0 && v <= 1000) {
                // A brick below 0.01 is raised to 0.01 before it is sent, so "K0.001" asks for
                // 0.01; the point-and-figure box gets the same floor.
                q.items = {{QStringLiteral("bar"), QStringLiteral("renko")},
                           {QStringLiteral("brick"), realText(std::max(v, 0.01))},
                           {QStringLiteral("days"), two}};
                q.expectBarMode = QStringLiteral("renko");
                return q;
            }
        } else if (kind == u'S') {
            const int n = rest.toInt(&ok);
            if (ok && n >= 1 && n <= 3600) {
                q.items = {{QStringLiteral("bar"), QStringLiteral("second")},
                           {QStringLiteral("secs"), QString::number(n)},
                           {QStringLiteral("days"), two}};
                q.expectBarMode = QStringLiteral("second");
                return q;
            }
        } else if (kind == u'T') {
            const int n = rest.toInt(&ok);
            if (ok && n >= 1 && n <= 100000) {
                q.items = {{QStringLiteral("bar"), QStringLiteral("tick")},
                           {QStringLiteral("count"), QString::number(n)},
                           {QStringLiteral("days"), two}};
                q.expectBarMode = QStringLiteral("tick");
                return q;
            }
        }
    }
    if (tf.size() > 2 && tf.startsWith(QLatin1String("PF"))) {
        // "PF1.5x3" has its x at index 5, so the box is the three characters from index 2, "1.5",
        // and the reversal is 3. Without an x, as in "PF2", the reversal stays 3. In "PFx3" the x
        // is at index 2, which leaves no box: the text "x3" is then read as the box and fails to
        // parse.
        const qsizetype x = tf.indexOf(u'x', 2);
        QString boxText = tf.mid(2);
        int reversal = 3;
        bool ok = true;
        if (x >= 3) {
            boxText = tf.mid(2, x - 2);
            reversal = tf.mid(x + 1).toInt(&ok);
            ok = ok && reversal >= 1 && reversal <= 10;
        }
        bool boxOk = false;
        const double box = boxText.toDouble(&boxOk);
        if (ok && boxOk && box > 0 && box <= 1000) {
            q.items = {{QStringLiteral("bar"), QStringLiteral("pnf")},
                       {QStringLiteral("box"), realText(std::max(box, 0.01))},
                       {QStringLiteral("reversal"), QString::number(reversal)},
                       {QStringLiteral("days"), two}};
            q.expectBarMode = QStringLiteral("pnf");
            return q;
        }
    }
    q.items = {{QStringLiteral("resolution"), tf}};
    for (const DaysRow& row : kDaysTable) {
        if (tf == QLatin1String(row.timeframe)) {
            const bool wide = isCryptoSymbol(symbol) || isFuturesSymbol(symbol);
            q.items.append({QStringLiteral("days"), QString::number(wide ? row.cryptoOrFutures : row.other)});
            break;
        }
    }
    return q;
}

// The symbol may be empty here because it only affects the number of days, which this check does
// not read. A special bar code that parsed is accepted at once; one that fell through to
// "resolution" must pass as a plain timeframe.
bool LiveChartFetcher::servesTimeframe(const QString& timeframe) {
    const ChartQuery q = classifyTimeframe(QString(), timeframe);
    if (q.volumeProfile || q.items.isEmpty() || q.items.constFirst().first != QLatin1String("resolution"))
        return true;
    if (canonicalTimeframe(timeframe) == timeframe && timeframeBucketSeconds(timeframe) >= 86400)
        return true; // 1D, 1W, 1MN
    // Minutes and hours as the chart writes them: "45m", "2h", never "045m" or "+5m".
    const int minutes = timeframeMinutes(timeframe);
    // Writing the minutes back and comparing rejects every other spelling. A timeframe of 120
    // minutes passes as "120m" or "2h", one of 90 minutes only as "90m".
    return minutes > 0 && (timeframe == QStringLiteral("%1m").arg(minutes) ||
                           (minutes % 60 == 0 && timeframe == QStringLiteral("%1h").arg(minutes / 60)));
}

// The worker is created without a parent because an object that has one cannot be moved to another
// thread. Its signals are connected as queued, so their handlers run on the fetcher's thread.
LiveChartFetcher::LiveChartFetcher(QObject* parent)
    : QObject(parent), m_manager(sharedNetworkAccess()), m_thread(new QThread(this)),
      m_worker(new ChartIngestWorker) {
    m_thread->setObjectName(QStringLiteral("chart-ingest"));
    m_worker->moveToThread(m_thread);
    // Queued from the one thread, a refusal comes before its `done`.
    connect(
        m_worker, &ChartIngestWorker::refused, this,
        [this](const QString& symbol, const QString& timeframe, bool noBars) {
            // Only a refusal for want of bars is noted; after any other, onIngestDone reports the
            // history as unreadable.
            if (noBars)
                m_refusedNoBars.insert(pendingKey(symbol, timeframe));
        },
        Qt::QueuedConnection);
    connect(m_worker, &ChartIngestWorker::done, this, &LiveChartFetcher::onIngestDone, Qt::QueuedConnection);
    connect(m_worker, &ChartIngestWorker::screened, this, &LiveChartFetcher::onScreened, Qt::QueuedConnection);
    connect(m_worker, &ChartIngestWorker::pageDone, this, &LiveChartFetcher::onPageDone, Qt::QueuedConnection);
    connect(
        m_worker, &ChartIngestWorker::seeded, this,
        [this](const QString& symbol, const QString& timeframe) {
            // The bars shown now come from the cache alone. The mark stays until the service
            // confirms or replaces them, in onScreened or onIngestDone.
            m_cachedOnly.insert(pendingKey(symbol, timeframe));
            emit historyArrived(symbol);
        },
        Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
}

// quit() lets the call the worker is running finish before its loop ends. The second wait has no
// limit, because the worker must not be deleted while its thread still runs.
LiveChartFetcher::~LiveChartFetcher() {
    m_thread->quit();
    if (!m_thread->wait(2000))
        m_thread->wait();
    // Deleted here rather than by a deferred delete on the thread's end: while the application
    // object is being torn down that deferred delete never runs, and the worker leaked.
    delete m_worker;
}

QString LiveChartFetcher::backendBaseUrl() { return serviceBaseUrl(); }

// The symbol's case is ignored but the timeframe's is kept: "btcusd" and "BTCUSD" share the key
// "BTCUSD|1m". Signals may therefore bring the symbol back in either case and still find the key.
QString LiveChartFetcher::pendingKey(const QString& symbol, const QString& timeframe) {
    return symbol.toUpper() + u'|' + timeframe;
}

// The suffix lets an older page load while the same chart's recent history is still in flight.
QString LiveChartFetcher::pagePendingKey(const QString& symbol, const QString& timeframe) {
    return pendingKey(symbol, timeframe) + QStringLiteral("|page");
}

// False means the same chart is already being fetched and the caller must not send. After true the
// caller has to send, since only the end of that request releases the key. The seed is queued
// before the request goes out, so the worker handles it ahead of the reply's body.
bool LiveChartFetcher::beginFetch(const QString& symbol, const QString& timeframe) {
    const QString key = pendingKey(symbol, timeframe);
    if (m_pending.contains(key))
        return false;
    m_pending.insert(key);
    QMetaObject::invokeMethod(m_worker, "seedFromCache", Qt::QueuedConnection, Q_ARG(QString, symbol),
                              Q_ARG(QString, timeframe));
    return true;
}

void LiveChartFetcher::fetchHistory(const QString& symbol, const QString& timeframe) {
    if (symbol.isEmpty())
        return;
    // An empty timeframe and "VOL" are both fetched as "tpo", so they share that key and their
    // signals carry "tpo" as the timeframe.
    const QString tf = timeframe.isEmpty() ? QStringLiteral("VOL") : timeframe;
    if (tf == QLatin1String("VOL")) {
        fetchTpoHistory(symbol, 500, 5);
        return;
    }
    const ChartQuery q = classifyTimeframe(symbol, tf);
    if (!beginFetch(symbol, tf))
        return;
    send(symbol, tf, q.items, 9000, q.expectBarMode, 0);
}

// The key holds neither n nor days: a call with other values while one is in flight is dropped.
void LiveChartFetcher::fetchTpoHistory(const QString& symbol, int n, int days) {
    if (symbol.isEmpty())
        return;
    const QString tf = QStringLiteral("tpo");
    if (!beginFetch(symbol, tf))
        return;
    send(symbol, tf,
         {{QStringLiteral("bar"), QStringLiteral("volume")},
          {QStringLiteral("n"), QString::number(n)},
          {QStringLiteral("days"), QString::number(days)}},
         9000, {}, 0);
}

// Asks for the 1500 buckets that end at `before`, in seconds: for 5-minute bars, 1500 * 300 =
// 450000 seconds back. Invalid arguments, or a page already in flight for this chart, return
// without olderHistoryDone, so a caller must not count on a signal for each call.
void LiveChartFetcher::fetchHistoryPage(const QString& symbol, const QString& timeframe, qint64 before) {
    const int64_t bucket = timeframeBucketSeconds(timeframe);
    if (before <= 0 || symbol.isEmpty() || bucket <= 0)
        return;
    const QString key = pagePendingKey(symbol, timeframe);
    if (m_pending.contains(key))
        return;
    m_pending.insert(key);
    send(symbol, timeframe,
         {{QStringLiteral("resolution"), timeframe},
          {QStringLiteral("from"), QString::number(before - 1500 * bucket)},
          {QStringLiteral("to"), QString::number(before)}},
         15000, {}, before);
}

// Takes a body the caller already has, with no request and no key in m_pending. Q_ARG copies the
// arguments into the queued call, so the caller's references need not outlive it.
void LiveChartFetcher::ingestAsync(const QString& symbol, const QString& timeframe, const QByteArray& bytes) {
    QMetaObject::invokeMethod(m_worker, "ingest", Qt::QueuedConnection, Q_ARG(QString, symbol),
                              Q_ARG(QString, timeframe), Q_ARG(QByteArray, bytes));
}

void LiveChartFetcher::send(const QString& symbol, const QString& tf, const QList<std::pair<QString, QString>>& items,
                            int timeoutMs, const QString& expectBarMode, qint64 pageBefore) {
    QUrl url(backendBaseUrl() + QStringLiteral("/api/chart"));
    QUrlQuery query;
    // The service gets its own form of the symbol, while the reply is tagged below with the
    // chart's, so results come back under the name the chart asked for.
    query.addQueryItem(QStringLiteral("symbol"), chartFetchSymbol(symbol));
    for (const auto& [name, value] : items)
        query.addQueryItem(name, value);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("quorvane-ravoziv/phase-b"));
    request.setRawHeader("Accept", "application/json");
    attachBearer(request);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = sharedGet(this, request);
    // Several requests can be in flight, so each reply carries its own context for onReplyEnded
    // instead of leaving it in members.
    reply->setProperty("symbol", symbol.toUpper());
    reply->setProperty("tf", tf);
    if (!expectBarMode.isEmpty())
        reply->setProperty("expectBarMode", expectBarMode);
    // Set for pages only: the mere presence of this property is what tells a page from a history
    // load.
    if (pageBefore > 0)
        reply->setProperty("pageBeforeSec", QVariant::fromValue<qlonglong>(pageBefore));
    // Streamed under the history's cap on this thread; the body is parsed on "chart-ingest".
    replyreader::read(reply, ReplyKind::ChartHistory, this, [this](const ReplyEnd& end) { onReplyEnded(end); });
}

// Each failure path releases the key itself, since no worker call follows to do it. A page fails
// through onPageDone with -1 and does not touch the store; a history load reports the reason to
// the store before historyFailed, so a listener finds it there.
void LiveChartFetcher::onReplyEnded(const ReplyEnd& end) {
    QNetworkReply* reply = end.reply;
    const QString symbol = reply->property("symbol").toString();
    QString tf = reply->property("tf").toString();
    if (tf.isEmpty())
        tf = QStringLiteral("tpo");
    const QString expectBarMode = reply->property("expectBarMode").toString();
    const QVariant pageProp = reply->property("pageBeforeSec");
    const bool isPage = pageProp.isValid();
    const qint64 before = pageProp.toLongLong();

    if (!end.ok()) {
        if (end.httpStatus == 401)
            raiseAuthStale();
        if (isPage) {
            onPageDone(symbol, tf, -1);
        } else {
            m_pending.remove(pendingKey(symbol, tf));
            // A 404 is the service saying it knows no bars for the symbol (a mistyped one, or one
            // it does not carry); any other failure is told with its status.
            if (end.httpStatus == 404)
                SnapshotStore::instance().reportHistoryMissing(symbol, tf, SnapshotStore::NoBars);
            else
                SnapshotStore::instance().reportHistoryMissing(
                    symbol, tf, SnapshotStore::NotAnswered,
                    end.httpStatus > 0 ? QStringLiteral("HTTP %1").arg(end.httpStatus) : QString());
            emit historyFailed(symbol, end.errorText);
        }
        return;
    }
    const QByteArray& body = end.body;
    // A successful status with no body is a failure too; it never reaches the worker.
    if (body.isEmpty()) {
        if (isPage) {
            onPageDone(symbol, tf, -1);
        } else {
            m_pending.remove(pendingKey(symbol, tf));
            SnapshotStore::instance().reportHistoryMissing(symbol, tf, SnapshotStore::Unreadable);
            emit historyFailed(symbol, QStringLiteral("empty body"));
        }
        return;
    }
    // The key stays in m_pending past this point and is released by the worker's answer, so the
    // same chart is not requested again while its body is being parsed.
    if (isPage) {
        QMetaObject::invokeMethod(m_worker, "ingestPage", Qt::QueuedConnection, Q_ARG(QString, symbol),
                                  Q_ARG(QString, tf), Q_ARG(QByteArray, body), Q_ARG(qint64, before));
    } else {
        QMetaObject::invokeMethod(m_worker, "preScreen", Qt::QueuedConnection, Q_ARG(QString, symbol),
                                  Q_ARG(QString, tf), Q_ARG(QByteArray, body), Q_ARG(QString, expectBarMode),
                                  Q_ARG(bool, expectRealtime));
    }
}

// Ends a history load that the screening settled without an ingest. The key goes first, before any
// signal, so a slot that reacts by fetching again is not turned away as a duplicate.
void LiveChartFetcher::onScreened(const QString& symbol, const QString& timeframe, int code) {
    m_pending.remove(pendingKey(symbol, timeframe));
    switch (code) {
    case ChartIngestWorker::Unchanged:
        // The service's answer matches what is already held, so bars that came from the cache now
        // count as confirmed.
        m_cachedOnly.remove(pendingKey(symbol, timeframe));
        emit historyArrived(symbol);
        break;
    case ChartIngestWorker::Delayed:
        // A delayed payload is taken as a sign of a stale sign-in, as a 401 is; the cached-only
        // mark is left in place.
        raiseAuthStale();
        emit historyFailed(symbol, QStringLiteral("delayed payload dropped while real-time data is expected - "
                                                  "refreshing the sign-in"));
        break;
    case ChartIngestWorker::WrongBarMode:
        SnapshotStore::instance().reportHistoryMissing(symbol, timeframe, SnapshotStore::NotServed, timeframe);
        emit historyFailed(symbol,
                           QStringLiteral("server does not serve %1 bars (stale API) - dropped").arg(timeframe));
        break;
    default:
        emit historyFailed(symbol, QStringLiteral("screen error"));
        break;
    }
}

void LiveChartFetcher::onIngestDone(const QString& symbol, const QString& timeframe, bool ok) {
    const QString key = pendingKey(symbol, timeframe);
    m_pending.remove(key);
    // Taken out whatever the result, so a refusal noted for this load cannot colour the next one.
    // remove() tells whether it was there.
    const bool noBars = m_refusedNoBars.remove(key);
    if (ok) {
        m_cachedOnly.remove(key);
        emit historyArrived(symbol);
        return;
    }
    SnapshotStore::instance().reportHistoryMissing(symbol, timeframe,
                                                   noBars ? SnapshotStore::NoBars : SnapshotStore::Unreadable);
    if (noBars)
        logFormatted(LogLevel::Info, "LiveChartFetcher: the service has no {} bars for {}", timeframe.toStdString(),
                     symbol.toStdString());
    emit historyFailed(symbol, QStringLiteral("ingest parse failed"));
}

// Reached from the worker's signal and directly from onReplyEnded, where `added` is -1 for a
// failed or empty reply.
void LiveChartFetcher::onPageDone(const QString& symbol, const QString& timeframe, int added) {
    m_pending.remove(pagePendingKey(symbol, timeframe));
    emit olderHistoryDone(symbol, timeframe, added);
}

// Several charts can fail together over one stale sign-in, so the signal goes out at most once in
// 30 seconds. Zero means it was never raised. After one at 100000 ms, a call at 129999 is held
// back (29999 is not above the limit) and one at 130000 goes through.
void LiveChartFetcher::raiseAuthStale() {
    const int64_t now = m_nowMs();
    if (m_lastAuthStaleMs == 0 || now - m_lastAuthStaleMs > 29999) {
        m_lastAuthStaleMs = now;
        emit authStale();
    }
}

} // namespace quorvane
