// The replay chart: the film window's one bar request, the reveal that hands the chart only
// the minutes the replay clock has finished (and a flat forming bar that the minute's prints
// grow), and the two lanes of marks, the trader's own journaled fills (MY TAPE) and recorded
// actions (MY MOVES).
#include "film/GameFilmWindow.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>

#include <algorithm>

#include "chart/ChartParts.h"
#include "chart/GhostMarksLayer.h"
#include "chart/ChartLayerList.h"
#include "core/SessionEventLog.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "film/FilmKit.h"
#include "journal/TradeStore.h"
#include "market/NormalizedSymbol.h"
#include "services/ReplyReader.h"
#include "voice/SoundEngine.h"

namespace quorvane {

namespace {

int64_t barTimeOf(const QJsonObject& bar) { return int64_t(bar.value(QStringLiteral("time")).toDouble()); }

} // namespace

int64_t GameFilmWindow::replayClockMs() const {
    if (m_barReplayActive)
        return m_barClockMs;
    return m_feed ? m_feed->cursorUs() / 1000 : 0;
}

void GameFilmWindow::seedChartWindow(int64_t fromMs, int64_t toMs) {
    // Three minutes of bars before the window and two after it.
    const int64_t paddedFrom = fromMs / 1000 - 180;
    const int64_t paddedTo = toMs / 1000 + 120;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("symbol"), m_symbol);
    query.addQueryItem(QStringLiteral("resolution"), QStringLiteral("1m"));
    query.addQueryItem(QStringLiteral("from"), QString::number(paddedFrom));
    query.addQueryItem(QStringLiteral("to"), QString::number(paddedTo));
    QNetworkReply* reply = m_net->get(film::filmRequest(QStringLiteral("/api/chart"), query));
    const int64_t gen = ++m_chartSeedGen;
    // The window's bars are picked out of the answer on the reader's pool.
    auto parse = [paddedFrom, paddedTo](const QByteArray& body) {
        return film::filmBars(QJsonDocument::fromJson(body).object().value(QStringLiteral("ohlc")).toArray(),
                              paddedFrom, paddedTo);
    };
    replyreader::readParsed(reply, ReplyKind::FilmBars, this, parse,
                            [this, gen](const ReplyEnd& end, const QList<QJsonObject>& bars) {
                                if (gen != m_chartSeedGen || !end.ok() || end.body.isEmpty())
                                    return;
                                m_filmBars = bars;
                                if (m_filmBars.isEmpty())
                                    return;
                                m_revealedMinute = -1;
                                int64_t at = m_fromMs;
                                if (m_barReplayActive)
                                    at = m_barClockMs >= 1 ? m_barClockMs : m_fromMs;
                                else if (m_feed->cursorUs() >= 1000)
                                    at = m_feed->cursorUs() / 1000;
                                // Bars that land after the tape began playing take the minute's prints up to the clock,
                                // as a seek to where it stands would.
                                if (!m_barReplayActive && !m_feed->ticks().isEmpty())
                                    rewindToTape(at);
                                else
                                    revealChartThrough(at);
                                armBarReplay();
                            });
}

// The chart never shows hindsight: the bars of the minutes the clock has finished, and for the
// minute it stands in a flat bar, which the minute's prints then grow on the chart. It is fed
// once per minute, and once more at the first print of a minute first shown before any print.
void GameFilmWindow::revealChartThrough(int64_t ms, double flatAt, bool opensAtPrint) {
    if (ms <= 0 || m_filmBars.isEmpty())
        return;
    const int64_t minuteStart = (ms / 60000) * 60;
    if (minuteStart == m_revealedMinute)
        return;
    m_revealedMinute = minuteStart;
    m_formingOpensAtPrint = opensAtPrint;
    QJsonArray bars;
    double lastClose = 0;
    for (const QJsonObject& bar : std::as_const(m_filmBars)) {
        if (barTimeOf(bar) >= minuteStart)
            break;
        bars.append(bar);
        lastClose = bar.value(QStringLiteral("close")).toDouble();
    }
    // Zero is "no price"; a print below zero (crude at -37.63) is one.
    const double flat = flatAt != 0 ? flatAt : (m_lastPrice != 0 ? m_lastPrice : lastClose);
    // On the bar clock the clock stands on bar ends: what was handed over is complete.
    if (flat != 0 && !m_barReplayActive)
        bars.append(QJsonObject{{QStringLiteral("time"), double(minuteStart)},
                                {QStringLiteral("open"), flat},
                                {QStringLiteral("high"), flat},
                                {QStringLiteral("low"), flat},
                                {QStringLiteral("close"), flat},
                                {QStringLiteral("volume"), 0}});
    if (bars.isEmpty())
        return;
    const QString key = chartKeySymbol();
    const QJsonObject payload{{QStringLiteral("symbol"), key}, {QStringLiteral("ohlc"), bars}};
    ++m_chartUpdates;
    SnapshotStore::instance().ingestChartJson(key, QStringLiteral("1m"),
                                              QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

int64_t GameFilmWindow::ghostCursorMs() const {
    const int64_t clock = replayClockMs();
    return std::max<int64_t>(0, clock > m_fromMs ? clock : m_fromMs);
}

void GameFilmWindow::pushGhostsToChart() { m_lanes.pushTo(*m_chart, ghostCursorMs()); }

int GameFilmWindow::loadMySessionGhosts() {
    m_lanes.loadFills(m_store, m_symbol, m_fromMs, m_toMs, m_hasReference ? &m_referenceTrade : nullptr);
    pushGhostsToChart();
    if (m_myTapeChip)
        m_myTapeChip->setText(m_lanes.fills().isEmpty() ? tr_("MY TAPE")
                                                        : tr_("MY TAPE · %1").arg(m_lanes.fills().size()));
    return int(m_lanes.fills().size());
}

int GameFilmWindow::loadMySessionEvents() {
    m_lanes.loadMoves(m_symbol, m_fromMs, m_toMs, replayClockMs());
    pushGhostsToChart();
    if (m_myMovesChip)
        m_myMovesChip->setText(m_lanes.moves().isEmpty() ? tr_("MY MOVES")
                                                         : tr_("MY MOVES · %1").arg(m_lanes.moves().size()));
    return int(m_lanes.moves().size());
}

} // namespace quorvane
