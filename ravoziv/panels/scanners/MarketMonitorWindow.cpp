// The replay board's data: the session list (asked again on the next tick after a failure), the
// session header, the windows of prints as the playhead passes them, the playhead itself on the
// monotonic clock, session steps and failures. Painting and keys are in
// MarketMonitorWindow_Paint.cpp.
#include "panels/scanners/MarketMonitorWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/PanelDataFetcher.h"

namespace quorvane {
namespace {

// Feeds the replay board in three stages over one endpoint: the session list, a session's header,
// then windows of its prints. One fetcher serves all three, so onFetched tells the replies apart
// by m_listed and m_loaded, and m_busy keeps the tick from asking while a reply is due. From then
// on onTick moves the playhead, requestWindow asks for the stretch between m_fetchedTo and the
// playhead, and readWindow applies the prints and moves m_fetchedTo up. A failed window leaves
// m_fetchedTo alone, so a later tick asks again from the same point.
constexpr char kMonitorPath[] = "/api/panels/market-monitor";

} // namespace

MarketMonitorWindow::MarketMonitorWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_status(QStringLiteral("Loading session\u2026")) {
    setMinimumSize(420, 260);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so paintContent has to fill its whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &MarketMonitorWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &MarketMonitorWindow::onFetchFailed);
    // Only set up here: readHeader starts it once a session has names, and onFetchFailed starts it
    // while the list is still missing.
    m_replayTimer = new QTimer(this);
    m_replayTimer->setInterval(kTickMs);
    connect(m_replayTimer, &QTimer::timeout, this, &MarketMonitorWindow::onTick);
    m_clock.start();
    requestList();
}

qint64 MarketMonitorWindow::nowMs() const { return m_clockOverride ? m_clockOverride() : m_clock.elapsed(); }

void MarketMonitorWindow::requestList() {
    m_busy = true;
    m_fetcher->fetch(QStringLiteral("%1?list=1").arg(QLatin1String(kMonitorPath)), kTimeoutMs);
}

void MarketMonitorWindow::requestHeader() {
    m_busy = true;
    m_fetcher->fetch(QStringLiteral("%1?date=%2").arg(QLatin1String(kMonitorPath), m_sessionDate), kTimeoutMs);
}

void MarketMonitorWindow::requestWindow() {
    const int head = int(m_playhead);
    // A second request while one is in flight would start from the same m_fetchedTo and count its
    // prints twice.
    if (m_busy || m_fetchedTo >= head)
        return;
    m_busy = true;
    // With 350000 fetched and the playhead at 352000 the window ends at 352000; with the playhead
    // at 380000 it ends at 370000 and later ticks fetch the rest.
    m_requestedTo = std::min(m_fetchedTo + kWindowMs, head);
    m_fetcher->fetch(QStringLiteral("%1?date=%2&from=%3&to=%4")
                         .arg(QLatin1String(kMonitorPath), m_sessionDate)
                         .arg(m_fetchedTo)
                         .arg(m_requestedTo),
                     kTimeoutMs);
}

void MarketMonitorWindow::onFetched(const QByteArray& bytes) {
    // Cleared before the reply is read, because readList sends the header request and that sets it
    // again.
    m_busy = false;
    const QJsonDocument doc = PanelDataFetcher::replyDocument(bytes);
    if (!doc.isObject()) {
        onFetchFailed(QStringLiteral("bad json"));
        return;
    }
    const QJsonObject root = doc.object();
    if (root.contains(QLatin1String("error"))) {
        onFetchFailed(root.value(QLatin1String("error")).toString());
        return;
    }
    if (!m_listed)
        readList(root);
    else if (m_loaded)
        readWindow(root);
    else
        readHeader(root);
}

void MarketMonitorWindow::readList(const QJsonObject& root) {
    m_sessions.clear();
    for (const QJsonValue& v : root.value(QLatin1String("sessions")).toArray())
        if (const QString date = v.toString(); !date.isEmpty())
            m_sessions << date;
    m_listed = true;
    // The list is in: the tick that asked for it again stops until a session replays.
    m_replayTimer->stop();
    if (m_sessions.isEmpty()) {
        m_status = QStringLiteral("NO SESSIONS");
        markContentDirty();
        return;
    }
    m_sessionIndex = 0;
    m_sessionDate = m_sessions.front();
    requestHeader();
}

void MarketMonitorWindow::readHeader(const QJsonObject& root) {
    bool ok = false;
    // The start travels as a string because a JSON number read as a double is exact only up to
    // 2^53. Text that does not parse gives 0, which the header paints as a dash.
    const qint64 start = root.value(QLatin1String("sessionStartNs")).toString().toLongLong(&ok, 10);
    m_sessionStartNs = ok ? start : 0;
    // A missing or negative duration becomes 0, which also pins the playhead at 0, so no window is
    // requested.
    m_durationMs = std::max(0, root.value(QLatin1String("durationMs")).toInt(0));
    m_rows.clear();
    for (const QJsonValue& v : root.value(QLatin1String("symbols")).toArray()) {
        const QJsonObject o = v.toObject();
        Row row;
        row.symbol = o.value(QLatin1String("s")).toString();
        if (row.symbol.isEmpty())
            continue;
        row.open = o.value(QLatin1String("open")).toDouble(0);
        if (!std::isfinite(row.open))
            row.open = 0;
        m_rows.push_back(std::move(row));
    }
    // All three marks start at the same point, so prints before it are never asked for: a duration
    // of 1000000 ms starts at 350000.
    const int start35 = int(0.35 * m_durationMs);
    m_playhead = start35;
    m_fetchedTo = start35;
    m_clockMark = start35;
    m_lastTick = nowMs();
    m_loaded = !m_rows.empty();
    m_status = m_loaded ? QStringLiteral("REPLAY") : QStringLiteral("NO SESSION");
    m_error.clear();
    if (m_loaded)
        m_replayTimer->start();
    markContentDirty();
}

std::optional<MarketMonitorWindow::Print> MarketMonitorWindow::readPrint(const QJsonValue& entry, int rowCount) {
    const QJsonArray a = entry.toArray();
    if (a.size() < 4)
        return std::nullopt;
    // The defaults are values the check below refuses, so an index or price that is not a number
    // drops the entry.
    const double index = a.at(1).toDouble(-1);
    const double price = a.at(2).toDouble(0);
    const double size = a.at(3).toDouble(0);
    // The index is checked as a number before it becomes one: 1e19 or NaN never reach a cast.
    if (!(index >= 0 && index < rowCount) || index != std::floor(index) || !(price > 0) || !std::isfinite(price))
        return std::nullopt;
    // Clamped as a double, then cut to a whole number: 12.9 becomes 12, -5 becomes 0, and a size
    // that is not a number is 0.
    const double whole = std::isfinite(size) ? std::clamp(size, 0.0, double(std::numeric_limits<int>::max())) : 0.0;
    return Print{int(index), price, int(whole)};
}

void MarketMonitorWindow::readWindow(const QJsonObject& root) {
    const QJsonArray prints = root.value(QLatin1String("prints")).toArray();
    // Counts the entries as received, including those readPrint drops; m_printsApplied counts only
    // the accepted ones.
    m_lastWindowCount = int(prints.size());
    const qint64 now = nowMs();
    for (const QJsonValue& entry : prints) {
        const std::optional<Print> print = readPrint(entry, int(m_rows.size()));
        if (!print)
            continue;
        Row& row = m_rows[std::size_t(print->row)];
        // Saved before last is overwritten, since the tick direction below compares the two.
        row.previousLast = row.last;
        row.last = print->price;
        row.size = print->size;
        // A name whose header gave no usable open takes its first print as the base for its
        // change.
        if (!(row.open > 0))
            row.open = print->price;
        // After 10.00, a print at 10.05 gives 1 and one at 9.95 gives -1; a first or equal print
        // gives 0.
        row.tick = row.previousLast > 0 && print->price > row.previousLast   ? 1
                   : row.previousLast > 0 && print->price < row.previousLast ? -1
                                                                             : 0;
        row.flashMs = now;
        ++m_printsApplied;
    }
    // A reply without "to" served the window that was asked for: asking it again would count
    // its prints twice and flash their rows again.
    const QJsonValue to = root.value(QLatin1String("to"));
    const double served = to.isDouble() ? to.toDouble() : double(m_requestedTo);
    const int end = std::isfinite(served) ? int(std::clamp(served, 0.0, double(m_durationMs))) : m_fetchedTo;
    m_fetchedTo = std::max(m_fetchedTo, end);
    // The clock follows the prints already applied rather than the playhead, which runs on while a
    // window is in flight.
    m_clockMark = m_fetchedTo;
    markContentDirty();
}

void MarketMonitorWindow::onTick() {
    if (!m_listed) {
        // A session list that failed is asked for again.
        if (!m_busy)
            requestList();
        return;
    }
    if (!m_loaded)
        return;
    const qint64 now = nowMs();
    // Measured from the clock instead of assumed from the timer interval, so a late tick loses no
    // session time. A step of 100 ms at 20x moves the playhead 2000 ms.
    const qint64 step = m_lastTick != 0 ? now - m_lastTick : 0;
    m_lastTick = now;
    m_playhead = std::min<double>(m_durationMs, m_playhead + double(step) * m_speed);
    if (!m_busy && m_fetchedTo < int(m_playhead))
        requestWindow();
    markContentDirty();
}

// Steps past either end are ignored, not wrapped. The filter and the speed carry over to the new
// session.
void MarketMonitorWindow::switchSession(int step) {
    const int target = m_sessionIndex + step;
    if (m_sessions.size() < 2 || target < 0 || target >= m_sessions.size())
        return;
    m_sessionIndex = target;
    m_sessionDate = m_sessions.at(target);
    m_replayTimer->stop();
    m_rows.clear();
    // Sends the next reply to readHeader instead of readWindow, and keeps onTick idle until then.
    m_loaded = false;
    m_clockMark = 0;
    m_printsApplied = 0;
    m_lastWindowCount = 0;
    m_playhead = 0;
    m_lastTick = 0;
    m_fetchedTo = 0;
    m_error.clear();
    m_status = QStringLiteral("Loading session\u2026");
    requestHeader();
    markContentDirty();
}

void MarketMonitorWindow::onFetchFailed(const QString& error) {
    m_busy = false;
    m_error = error;
    // A loaded board keeps its rows on screen and only its status changes.
    m_status = m_loaded ? QStringLiteral("STALLED") : QStringLiteral("OFFLINE");
    // Before the list is in, the tick asks for it again.
    if (!m_listed && !m_replayTimer->isActive())
        m_replayTimer->start();
    markContentDirty();
}

} // namespace quorvane
