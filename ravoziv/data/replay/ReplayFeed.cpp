// Replay feed loading: requests, chunked sessions, tape and depth parsing; see ReplayFeed.h.
// Playback lives in ReplayFeed_Playback.cpp.
#include "data/replay/ReplayFeed.h"

#include "core/Logging.h"
#include "data/ServiceRequest.h"
#include "data/WorkspaceBuildService.h"
#include "market/Instruments.h"
#include "services/ReplyReader.h"
#include "services/SharedNetworkAccess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvane {

namespace {

// A JSON number cut to a 64-bit integer; values outside that range give 0 rather than an
// undefined conversion.
int64_t replayCut(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        return 0;
    return static_cast<int64_t>(v);
}

// 1 buy, 0 sell, -1 unknown. The gateway's frames say "buy"/"sell"; recorded tapes also use
// the one-letter forms, in either case.
int replaySide(const QJsonValue& v) {
    const QString side = v.toString();
    if (side.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0 ||
        side.compare(QLatin1String("buy"), Qt::CaseInsensitive) == 0)
        return 1;
    if (side.compare(QLatin1String("s"), Qt::CaseInsensitive) == 0 ||
        side.compare(QLatin1String("sell"), Qt::CaseInsensitive) == 0)
        return 0;
    return -1;
}

} // namespace

ReplayFeed::ReplayFeed(QObject* parent)
    : QObject(parent), m_paceTimer(new QTimer(this)) {
    qRegisterMetaType<quorvane::ReplayFeed::State>("quorvane::ReplayFeed::State");
    m_paceTimer->setSingleShot(true);
    m_paceTimer->setTimerType(Qt::PreciseTimer);
    connect(m_paceTimer, &QTimer::timeout, this, &ReplayFeed::onPaceTimer);
    connect(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built, this,
            [this](quint64 id, std::shared_ptr<void> result) { onBuilt(id, result); });
}

ReplayFeed::~ReplayFeed() { abortFetch(); }

QString ReplayFeed::backendBaseUrl() { return serviceBaseUrl(); }

int64_t ReplayFeed::nowMs() const {
    if (m_clock)
        return m_clock();
    static QElapsedTimer steady = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return steady.elapsed();
}

void ReplayFeed::enterState(State s) {
    if (s == m_state)
        return;
    m_state = s;
    if (s == Error)
        m_paceTimer->stop();
    emit stateChanged(s);
}

void ReplayFeed::abortFetch() {
    for (QNetworkReply** slot : {&m_ticksReply, &m_depthReply, &m_chunkReply}) {
        if (QNetworkReply* r = *slot) {
            *slot = nullptr;
            replyreader::drop(r);
        }
    }
    m_tapeJobId = 0;
    m_chunkJobId = 0;
}

void ReplayFeed::reset(const QString& symbol) {
    abortFetch();
    m_paceTimer->stop();
    ++m_generation;
    m_ticks.clear();
    m_depthSnaps.clear();
    m_pendingDepthBody.clear();
    m_tickIndex = 0;
    m_depthIndex = 0;
    m_waitedUs = 0;
    m_truncated = m_clamped = m_depthTruncated = false;
    m_sessionMode = false;
    m_droppedSides = 0;
    m_outOfOrder = 0;
    m_chunkFailures = 0;
    m_chunkRetryAtMs = 0;
    m_cutShort = false;
    m_symbol = symbol.toUpper();
}

QNetworkReply* ReplayFeed::sendReplayRequest(const QString& path, int64_t fromMs, int64_t toMs) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("symbol"), m_symbol);
    query.addQueryItem(QStringLiteral("from"), QString::number(fromMs));
    query.addQueryItem(QStringLiteral("to"), QString::number(toMs));
    return sharedGet(this, serviceJsonGet(path, query, QStringLiteral("quorvane-ravoziv/gamefilm"), kTransferTimeoutMs));
}

void ReplayFeed::load(const QString& symbol, int64_t fromMs, int64_t toMs) {
    reset(symbol);
    m_fromMs = fromMs;
    m_toMs = toMs;
    const bool valid = isReplayableWindow(fromMs, toMs);
    m_cursorUs = valid ? fromMs * 1000 : 0;
    if (!(valid && !m_symbol.isEmpty())) {
        enterState(Error);
        emit error(QStringLiteral("replay: invalid window"));
        return;
    }
    enterState(Loading);
    m_ticksReply = sendReplayRequest(QStringLiteral("/replay/ticks"), fromMs, toMs);
    replyreader::read(m_ticksReply, ReplyKind::ReplayTape, this, [this](const ReplyEnd& end) { onTapeEnded(end); });
    m_depthReply = sendReplayRequest(QStringLiteral("/replay/depth"), fromMs, toMs);
    replyreader::read(m_depthReply, ReplyKind::ReplayDepth, this, [this](const ReplyEnd& end) { onDepthEnded(end); });
}

uint64_t ReplayFeed::submitParse(const QByteArray& body) {
    const QString symbol = m_symbol;
    return WorkspaceBuildService::instance().submit([symbol, body]() -> std::shared_ptr<void> {
        return std::make_shared<ParsedTape>(parseTapeBody(symbol, body));
    });
}

void ReplayFeed::onTapeEnded(const ReplyEnd& end) {
    if (end.reply != m_ticksReply)
        return;
    m_ticksReply = nullptr;
    QByteArray depthBody = std::exchange(m_pendingDepthBody, QByteArray());
    if (!end.ok()) {
        enterState(Error);
        emit error(QStringLiteral("replay fetch failed: %1").arg(end.errorText));
        return;
    }
    const QByteArray& body = end.body;
    if (body.isEmpty()) {
        enterState(Error);
        emit error(QStringLiteral("replay fetch failed: empty body"));
        return;
    }
    m_pendingDepthBody = std::move(depthBody);
    m_tapeJobId = submitParse(body);
}

void ReplayFeed::onDepthEnded(const ReplyEnd& end) {
    if (end.reply != m_depthReply)
        return;
    m_depthReply = nullptr;
    const QByteArray body = end.ok() ? end.body : QByteArray();
    if (body.isEmpty()) {
        emit depthLoaded(0, false);
        return;
    }
    if (m_state == Loading)
        m_pendingDepthBody = body;
    else
        loadDepthFromJson(m_symbol, body);
}

void ReplayFeed::onBuilt(quint64 id, const std::shared_ptr<void>& result) {
    if (id == 0 || (id != m_tapeJobId && id != m_chunkJobId))
        return;
    const auto tape = std::static_pointer_cast<const ParsedTape>(result);
    // A load that replaced the one a job parses for forgot the job's id (abortFetch), and a tape
    // job runs only while the feed loads, when nothing else moves the generation: the id alone
    // tells a stale result.
    if (id == m_tapeJobId) {
        m_tapeJobId = 0;
        if (!tape || !tape->ok) {
            enterState(Error);
            emit error(tape ? tape->error : QStringLiteral("replay: malformed payload"));
            return;
        }
        // A window the service cut at its tick cap is read on from its last print, chunk by
        // chunk as a long session is, rather than played as part of itself.
        const int64_t lastMs = tape->resumeMs;
        if (tape->truncated && lastMs > tape->fromMs && lastMs < tape->toMs) {
            m_sessionMode = true;
            m_sessionFromMs = tape->fromMs;
            m_sessionToMs = tape->toMs;
            m_nextChunkFromMs = lastMs;
            ParsedTape whole = *tape;
            whole.truncated = false;
            applyParsedTape(whole);
        } else {
            applyParsedTape(*tape);
        }
        if (!m_pendingDepthBody.isEmpty()) {
            const QByteArray body = std::exchange(m_pendingDepthBody, QByteArray());
            loadDepthFromJson(m_symbol, body);
        }
        return;
    }
    m_chunkJobId = 0;
    if (!m_sessionMode)
        return;
    const State s = m_state;
    if (tape && tape->ok) {
        m_chunkFailures = 0;
        m_chunkRetryAtMs = 0;
        onSessionChunkParsed(*tape, s == Loading);
        if (m_state == Playing)
            scheduleNext();
        return;
    }
    chunkFailed(tape ? tape->error : QStringLiteral("replay: chunk load failed"));
}

// A session chunk could not be had. While the first chunk loads this ends the load; later
// failures leave the loaded tape playable and are asked for again after a growing pause, so
// a dead service is not hit every 120 ms. After the last retry the feed stops asking: the
// prints it holds still play (a drill's open trade, an evaluation's session, run on to the
// last of them) and playback finishes there, as at the end of a tape the service cut short.
// Stopping at once would throw away the loaded minutes and leave the session with no end.
void ReplayFeed::chunkFailed(const QString& loadingMessage) {
    if (m_state == Loading) {
        enterState(Error);
        emit error(loadingMessage);
        return;
    }
    ++m_chunkFailures;
    if (m_chunkFailures > m_chunkRetry.maxRetries) {
        m_cutShort = true;
        m_truncated = true;
        m_chunkRetryAtMs = 0;
        const uint64_t gen = m_generation;
        emit cutShort(m_ticks.isEmpty() ? m_sessionFromMs : m_ticks.last().tUs / 1000);
        if (m_generation == gen && m_state == Playing)
            scheduleNext();
        return;
    }
    m_chunkRetryAtMs = nowMs() + int64_t(m_chunkRetry.baseMs) * (int64_t(1) << (m_chunkFailures - 1));
    if (m_state == Playing)
        scheduleNext();
}

ReplayFeed::ParsedTape ReplayFeed::parseTapeBody(const QString& symbol, const QByteArray& body) {
    ParsedTape out;
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
        out.error = QStringLiteral("replay: malformed payload");
        return out;
    }
    const QJsonObject o = doc.object();
    if (o.contains(QLatin1String("error"))) {
        out.error = QStringLiteral("replay: %1").arg(o.value(QLatin1String("error")).toVariant().toString());
        return out;
    }
    const int64_t from = replayCut(o.value(QLatin1String("from")).toDouble(0.0));
    const int64_t to = replayCut(o.value(QLatin1String("to")).toDouble(0.0));
    if (!isReplayableWindow(from, to)) {
        out.error = QStringLiteral("replay: payload missing window");
        return out;
    }
    out.fromMs = from;
    out.toMs = to;
    out.truncated = o.value(QLatin1String("truncated")).toBool(false);
    out.clamped = o.value(QLatin1String("clamped")).toBool(false);
    const QJsonArray arr = o.value(QLatin1String("ticks")).toArray();
    out.ticks.reserve(arr.size());
    const int64_t lo = from * 1000, hi = to * 1000;
    // Crude printed -37.63: a future's tape below zero is its market, and dropping those prints
    // would stop the film (and a drill's book) at the last print above zero.
    const bool belowZero = canTradeBelowZero(symbol);
    for (const QJsonValue& v : arr) {
        const QJsonObject t = v.toObject();
        const int64_t tUs = replayCut(t.value(QLatin1String("t")).toDouble(0.0));
        const double p = t.value(QLatin1String("p")).toDouble(0.0);
        const double s = t.value(QLatin1String("s")).toDouble(0.0);
        if (tUs < 1 || !isMarketPrice(p, belowZero) || tUs < lo || tUs >= hi)
            continue;
        const int side = replaySide(t.value(QLatin1String("side")));
        if (side < 0) {
            ++out.droppedSides;
            continue;
        }
        if (!out.ticks.isEmpty() && tUs < out.ticks.last().tUs)
            ++out.outOfOrder;
        out.ticks.append({tUs, p, s, side == 1});
    }
    out.resumeMs = out.ticks.isEmpty() ? 0 : out.ticks.last().tUs / 1000;
    // A print reported late, or one stamped ahead of its neighbours, is still a print of the
    // window: playing the tape in its stamps' order keeps it. Dropping whatever went back in time
    // lost every print after one stamped minutes ahead, up to its stamp, and the film skipped them.
    if (out.outOfOrder > 0) {
        std::stable_sort(out.ticks.begin(), out.ticks.end(),
                         [](const ReplayTick& a, const ReplayTick& b) { return a.tUs < b.tUs; });
        logFormatted(LogLevel::Warn, "replay tape {}: {} prints out of time order, put in order", symbol.toStdString(),
                     out.outOfOrder);
    }
    out.ok = true;
    return out;
}

void ReplayFeed::applyParsedTape(const ParsedTape& tape) {
    m_depthSnaps.clear();
    m_depthIndex = 0;
    m_depthTruncated = false;
    m_ticks = tape.ticks;
    m_tickIndex = 0;
    m_fromMs = tape.fromMs;
    m_toMs = tape.toMs;
    m_truncated = tape.truncated;
    m_clamped = tape.clamped;
    m_droppedSides = tape.droppedSides;
    m_outOfOrder = tape.outOfOrder;
    m_cursorUs = m_fromMs * 1000;
    enterState(Ready);
    emit loaded(int(m_ticks.size()), m_truncated);
    emit progress(m_fromMs, m_fromMs, m_toMs);
}

bool ReplayFeed::loadFromJson(const QString& symbol, const QByteArray& body) {
    reset(symbol);
    const ParsedTape tape = parseTapeBody(m_symbol, body);
    if (tape.ok) {
        applyParsedTape(tape);
        return true;
    }
    enterState(Error);
    emit error(tape.error);
    return false;
}

bool ReplayFeed::loadDepthFromJson(const QString&, const QByteArray& body) {
    m_depthSnaps.clear();
    m_depthIndex = 0;
    m_depthTruncated = false;
    if (m_state == Idle || m_state == Loading || m_state == Error) {
        // Nothing plays in these states, so no emitting loop needs to be stopped; moving the
        // generation on here would drop the tape still being parsed and leave the feed
        // loading for ever.
        emit depthLoaded(0, false);
        return false;
    }
    ++m_generation;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject() || doc.object().contains(QLatin1String("error"))) {
        emit depthLoaded(0, false);
        return false;
    }
    const QJsonObject o = doc.object();
    const QJsonArray snaps = o.value(QLatin1String("snapshots")).toArray();
    m_depthSnaps.reserve(snaps.size());
    for (const QJsonValue& v : snaps) {
        const QJsonObject s = v.toObject();
        const int64_t t = replayCut(s.value(QLatin1String("t")).toDouble(0.0));
        if (t < 1 || t > kMaxTimeMs)
            continue;
        if (!m_depthSnaps.isEmpty() && t * 1000 < m_depthSnaps.last().tUs)
            continue;
        const QJsonArray bids = s.value(QLatin1String("bids")).toArray();
        const QJsonArray asks = s.value(QLatin1String("asks")).toArray();
        if (bids.isEmpty() && asks.isEmpty())
            continue;
        QJsonObject payload;
        payload.insert(QStringLiteral("symbol"), m_symbol);
        payload.insert(QStringLiteral("bids"), bids);
        payload.insert(QStringLiteral("asks"), asks);
        payload.insert(QStringLiteral("timestamp"), double(t));
        m_depthSnaps.append({t * 1000, payload});
    }
    m_depthTruncated = o.value(QLatin1String("truncated")).toBool(false);
    emit depthLoaded(int(m_depthSnaps.size()), m_depthTruncated);
    const auto upper = std::upper_bound(m_depthSnaps.cbegin(), m_depthSnaps.cend(), m_cursorUs,
                                        [](int64_t c, const DepthSnap& s) { return c < s.tUs; });
    m_depthIndex = int(upper - m_depthSnaps.cbegin());
    if (m_depthIndex >= 1) {
        const DepthSnap& last = m_depthSnaps.at(m_depthIndex - 1);
        emit depthSnapshot(m_symbol, last.payload, last.tUs / 1000);
    }
    return true;
}

void ReplayFeed::loadSession(const QString& symbol, int64_t fromMs, int64_t toMs) {
    const bool valid = isReplayableWindow(fromMs, toMs);
    if (valid && toMs - fromMs <= kMaxPlainWindowMs) {
        load(symbol, fromMs, toMs);
        return;
    }
    reset(symbol);
    m_sessionMode = true;
    m_sessionFromMs = m_fromMs = fromMs;
    m_sessionToMs = m_toMs = toMs;
    m_cursorUs = valid ? fromMs * 1000 : 0;
    m_nextChunkFromMs = fromMs;
    if (valid && !m_symbol.isEmpty()) {
        enterState(Loading);
        fetchChunk(m_nextChunkFromMs);
        return;
    }
    m_sessionMode = false;
    enterState(Error);
    emit error(QStringLiteral("replay: invalid session window"));
}

void ReplayFeed::fetchChunk(int64_t startMs) {
    if (m_chunkReply || m_chunkJobId != 0 || !m_sessionMode || startMs >= m_sessionToMs)
        return;
    m_chunkRequestFromMs = startMs;
    m_chunkRequestToMs = std::min(m_sessionToMs, startMs + kMaxPlainWindowMs);
    QNetworkReply* reply = sendReplayRequest(QStringLiteral("/replay/ticks"), startMs, m_chunkRequestToMs);
    m_chunkReply = reply;
    replyreader::read(reply, ReplyKind::ReplayTape, this, [this](const ReplyEnd& end) { onChunkEnded(end); });
}

void ReplayFeed::onChunkEnded(const ReplyEnd& end) {
    if (end.reply != m_chunkReply)
        return;
    m_chunkReply = nullptr;
    if (!end.ok()) {
        chunkFailed(QStringLiteral("replay chunk fetch failed: %1").arg(end.errorText));
        return;
    }
    const QByteArray& body = end.body;
    if (body.isEmpty()) {
        chunkFailed(QStringLiteral("replay chunk fetch failed: empty body"));
        return;
    }
    m_chunkJobId = submitParse(body);
}

void ReplayFeed::onSessionChunkParsed(const ParsedTape& tape, bool first) {
    // A chunk the service cut at its tick cap (a busy open easily prints more in 15 minutes)
    // goes on from its last print: moving on to the requested end would skip the rest of the
    // busiest minutes in silence. The next chunk repeats that millisecond, whose prints already
    // held are not taken twice.
    const int64_t lastMs = tape.resumeMs;
    const bool continued = tape.truncated && lastMs > m_chunkRequestFromMs && lastMs < m_chunkRequestToMs;
    if (continued)
        m_nextChunkFromMs = std::max(m_nextChunkFromMs, lastMs);
    else
        // A chunk whose window does not reach past the requested end still covers it: without
        // this the same empty chunk would be asked for again and again.
        m_nextChunkFromMs = std::max({m_nextChunkFromMs, tape.toMs, m_chunkRequestToMs});
    const bool cut = tape.truncated && !continued;
    if (first) {
        if (tape.ticks.isEmpty() && m_nextChunkFromMs < m_sessionToMs) {
            fetchChunk(m_nextChunkFromMs);
            return;
        }
        m_ticks = tape.ticks;
        m_tickIndex = 0;
        m_truncated = cut;
        m_clamped = false;
        m_droppedSides += tape.droppedSides;
        m_outOfOrder += tape.outOfOrder;
        m_cursorUs = m_sessionFromMs * 1000;
        enterState(Ready);
        emit loaded(int(m_ticks.size()), m_truncated);
        emit progress(m_sessionFromMs, m_sessionFromMs, m_sessionToMs);
        return;
    }
    // The service answers by stamp, so every print held from this chunk's start on comes again
    // in it: the rest of a sweep cut inside its instant, a print stamped ahead of the cut. Those
    // not yet played make way for the chunk's; those played are matched off once each.
    const int64_t fromUs = m_chunkRequestFromMs * 1000;
    qsizetype keep = m_ticks.size();
    while (keep > m_tickIndex && m_ticks.at(keep - 1).tUs >= fromUs)
        --keep;
    qsizetype playedFrom = keep;
    while (playedFrom > 0 && m_ticks.at(playedFrom - 1).tUs >= fromUs)
        --playedFrom;
    QList<ReplayTick> played(m_ticks.cbegin() + playedFrom, m_ticks.cbegin() + keep);
    m_ticks.resize(keep);
    for (const ReplayTick& t : tape.ticks) {
        if (t.tUs < fromUs)
            continue;
        const auto again = std::find_if(played.cbegin(), played.cend(), [&t](const ReplayTick& h) {
            return h.tUs == t.tUs && h.price == t.price && h.size == t.size && h.isBuy == t.isBuy;
        });
        if (again != played.cend()) {
            played.erase(again);
            continue;
        }
        m_ticks.append(t);
    }
    m_droppedSides += tape.droppedSides;
    m_outOfOrder += tape.outOfOrder;
    if (cut)
        m_truncated = true;
}

} // namespace quorvane
