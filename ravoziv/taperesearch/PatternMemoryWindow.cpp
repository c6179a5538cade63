// The pattern memory window; see PatternMemoryWindow.h. Rectangles below are written by their
// inclusive edges, as the layout was drawn.
#include "taperesearch/PatternMemoryWindow.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "render/dense.h"
#include "taperesearch/ResearchText.h"

namespace quorvane {
namespace {

// Asks a service which earlier moments looked like one symbol's tape at a chosen time, then paints
// what followed and lets a click replay a match. query() empties the old lists, enters Reading and
// starts the fetch; the fetcher's signals lead to onFetched() or onFailed(), which settle the
// phase on Ready or Failed and mark the content dirty. paintContent() picks its view by that phase
// and hands a vertical offset from the table to the chart to the match list. The list records a
// rectangle for each row it paints, and mousePressEvent() looks clicks up there. Figures missing
// from the answer are held as NaN, so they stay distinct from a real zero.
constexpr double kMemoryNaN = std::numeric_limits<double>::quiet_NaN();

// Both corners belong to the rectangle, so memoryEdges(10, y, W - 11, y + 15) is W - 20 wide and
// 16 high. Adjoining boxes must therefore start one past the previous edge.
QRect memoryEdges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

// A missing group arrives here as an empty object, which gives n = 0 and NaN for the four figures
// instead of a failure.
PatternMemoryWindow::OutcomeStats readOutcome(const QJsonObject& o) {
    PatternMemoryWindow::OutcomeStats s;
    s.n = o.value(QLatin1String("n")).toInt(0);
    s.up = o.value(QLatin1String("up")).toDouble(kMemoryNaN);
    s.p25 = o.value(QLatin1String("p25")).toDouble(kMemoryNaN);
    s.p50 = o.value(QLatin1String("p50")).toDouble(kMemoryNaN);
    s.p75 = o.value(QLatin1String("p75")).toDouble(kMemoryNaN);
    return s;
}

// Changes weight and size on the painter's current font and leaves the family alone. The painter
// keeps the result, so a caller that goes bold for one cell has to set the normal weight back.
void memoryFont(QPainter& p, QFont::Weight weight) {
    QFont f = p.font();
    f.setWeight(weight);
    f.setPointSizeF(8);
    p.setFont(f);
}

// The order is tied to the stats arrays in outcomeRowForTest() and paintOutcomeTable(). The first
// two rows are the ones with an UP share and a base rate, which both methods test as row < 2.
const char* const kOutcomeCaptions[4] = {"+15 MIN", "+60 MIN", "BEST CLOSE", "WORST CLOSE"};

// Text that is not an ISO date is shown as it came, so an odd or empty coverage value costs only
// its formatting.
QString coverageDate(const QString& iso) {
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    return d.isValid() ? uiDate(d, QStringLiteral("d MMM")) : iso;
}

} // namespace

PatternMemoryWindow::PatternMemoryWindow(QWidget* parent) : PerfPanel(parent), m_fetcher(new PanelDataFetcher(this)) {
    setMinimumSize(460, 420);
    // Qt does not erase the background for a widget with this attribute, so the painting has to
    // cover it; paintContent() begins by filling its whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &PatternMemoryWindow::onFetched);
    // The signal's own text is dropped: onFailed() chooses its wording by the HTTP status, which
    // is read from the fetcher at this point.
    connect(m_fetcher, &PanelDataFetcher::failed, this,
            [this](const QString&) { onFailed(m_fetcher->lastHttpStatus()); });
}

PatternMemoryWindow::~PatternMemoryWindow() = default;

// Starts a new search and drops the lists of the last one at once, so no old match can be replayed
// while the answer is awaited. The older stats, coverage and price stay in their fields, but
// paintContent() reads them only in Ready.
void PatternMemoryWindow::query(const QString& symbol, int64_t momentMs, const QString& caption) {
    // The normalised form goes into the request, the header and the replay signal alike: " es "
    // becomes "ES".
    m_symbol = symbol.trimmed().toUpper();
    m_momentMs = momentMs;
    m_caption = caption;
    m_phase = Reading;
    m_message.clear();
    m_matches.clear();
    m_path.clear();
    m_scrollRow = 0;
    markContentDirty();
    // The moment is sent in whole seconds, with the milliseconds cut off. Both arguments go into
    // one arg() call on purpose: a symbol such as "/ES" encodes to "%2FES", and a second chained
    // arg() would take its "%2" for the place of the time.
    m_fetcher->fetch(
        QStringLiteral("/api/chart/similar?symbol=%1&t=%2&k=30&n=25")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_symbol)), QString::number(qlonglong(m_momentMs / 1000))),
        30000);
}

// Accepts a body only if it is a JSON object with a "matches" array. An empty array passes: it
// leads to Ready, and paintContent() then says that no session was found.
void PatternMemoryWindow::onFetched(const QByteArray& body) {
    // Text that does not parse gives a null document, whose object() is empty, so broken JSON and
    // an empty object take the same failure branch.
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    if (o.isEmpty() || !o.value(QLatin1String("matches")).isArray()) {
        // An answer without its list is not an empty answer: nothing was searched that we know of.
        m_phase = Failed;
        m_message = LocaleText::fromEnglish("The answer came back unreadable.");
        markContentDirty();
        return;
    }
    // The service may answer for another moment than the one asked. From here on the header shows
    // the answered moment; without a usable asOf the requested one stays.
    m_asOfSec = int64_t(o.value(QLatin1String("asOf")).toDouble(0));
    if (m_asOfSec >= 1)
        m_momentMs = m_asOfSec * 1000;
    // Falls back to the k that query() asks for. The header prints this number and replayMatch()
    // uses it to find where the replay begins.
    m_windowMinutes = o.value(QLatin1String("k")).toInt(30);
    // Zero stands for no price here, and the header then leaves out its "moves in points at" part.
    m_queryClose = o.value(QLatin1String("query")).toObject().value(QLatin1String("close")).toDouble(0);
    const QJsonObject coverage = o.value(QLatin1String("coverage")).toObject();
    m_coverageSessions = coverage.value(QLatin1String("sessions")).toInt(0);
    m_coverageFirst = coverage.value(QLatin1String("first")).toString();
    m_coverageLast = coverage.value(QLatin1String("last")).toString();
    const QJsonObject stats = o.value(QLatin1String("stats")).toObject();
    m_stats15 = readOutcome(stats.value(QLatin1String("fwd15")).toObject());
    m_stats60 = readOutcome(stats.value(QLatin1String("fwd60")).toObject());
    m_statsBest60 = readOutcome(stats.value(QLatin1String("best60")).toObject());
    m_statsWorst60 = readOutcome(stats.value(QLatin1String("worst60")).toObject());
    const QJsonObject baseline = o.value(QLatin1String("baseline")).toObject();
    // Base rates are read for the two fixed horizons only, which is why the best and worst rows
    // show dashes under ALL DAYS.
    m_base15 = readOutcome(baseline.value(QLatin1String("fwd15")).toObject());
    m_base60 = readOutcome(baseline.value(QLatin1String("fwd60")).toObject());
    // Emptied again because onFetched() is public: handling a second body without a query()
    // between must not append to the first list.
    m_matches.clear();
    for (const QJsonValue& v : o.value(QLatin1String("matches")).toArray()) {
        const QJsonObject m = v.toObject();
        Match match;
        match.t = int64_t(m.value(QLatin1String("t")).toDouble(0));
        // A score the service left out is none: a 0.00 would rank the match among the others.
        match.score = m.value(QLatin1String("score")).toDouble(std::numeric_limits<double>::quiet_NaN());
        // NaN keeps an absent move apart from 0, which would claim that the price ended unchanged.
        match.fwd15 = m.value(QLatin1String("fwd15")).toDouble(kMemoryNaN);
        match.fwd60 = m.value(QLatin1String("fwd60")).toDouble(kMemoryNaN);
        match.best60 = m.value(QLatin1String("best60")).toDouble(kMemoryNaN);
        match.worst60 = m.value(QLatin1String("worst60")).toDouble(kMemoryNaN);
        // A match without a moment cannot be replayed or placed: it is not listed.
        if (match.t >= 1)
            m_matches.append(match);
    }
    m_path.clear();
    for (const QJsonValue& v : o.value(QLatin1String("path")).toArray()) {
        const QJsonObject pt = v.toObject();
        // A point is appended even when its figures are missing, because the chart takes the
        // minute from the position in the list: entry 0 is drawn at +1, entry 59 at +60. Skipping
        // one would shift the later minutes.
        m_path.append({pt.value(QLatin1String("p25")).toDouble(kMemoryNaN),
                       pt.value(QLatin1String("p50")).toDouble(kMemoryNaN),
                       pt.value(QLatin1String("p75")).toDouble(kMemoryNaN)});
    }
    m_phase = Ready;
    m_scrollRow = 0;
    markContentDirty();
}

// Turns a status into a message for the trader and ends in Failed whichever branch is taken. Only
// 422 needs the error body, since that status covers two different situations.
void PatternMemoryWindow::onFailed(int status) {
    m_phase = Failed;
    if (status == 400) {
        m_message = LocaleText::fromEnglish(
            "The recorded tape it searches covers ES, NQ, RTY and YM (and their micros) so far.");
    } else if (status == 422) {
        const QJsonObject o = QJsonDocument::fromJson(m_fetcher->lastErrorBody()).object();
        const int64_t a = int64_t(o.value(QLatin1String("asOf")).toDouble(0));
        // The precise wording needs both the reason and a usable time; with either missing, the
        // general text below is used. Symbol and time are captured by value, so the sentence can
        // be built again later even if m_symbol has changed by then.
        if (o.value(QLatin1String("reason")).toString() == QLatin1String("past_tape_edge") && a >= 1)
            m_message = LocaleText([this, symbol = m_symbol, a] {
                // The printed time is one minute after asOf, the same shift the header uses: an
                // asOf at 14:59:00 reads as 15:00. The suffix is asked for at asOf itself, in
                // seconds.
                return tr_("The recorded tape for %1 stops at %2. Nothing is recorded at the moment you asked about.")
                    .arg(symbol, whenText(a * 1000 + 60000, QStringLiteral("ddd dd MMM HH:mm")) + QLatin1Char(' ') +
                                     displaySuffixQ(long(a)));
            });
        else
            m_message = LocaleText::fromEnglish(
                "No clean window at that moment: it sits in a data hole, the first minutes of a session, "
                "or a contract roll.");
    } else if (status == -1) {
        // Uses the same words as onFetched() does for a body it cannot use, so both cases read
        // alike.
        m_message = LocaleText::fromEnglish("The answer came back unreadable.");
    } else {
        m_message = LocaleText::fromEnglish("Couldn't reach the recorded tape.");
    }
    markContentDirty();
}

// Supplies the short status in the panel header. Idle leaves the switch and gives an empty string;
// Ready counts the matches kept, so entries dropped for want of a time are not in the number.
QString PatternMemoryWindow::statusText() const {
    switch (m_phase) {
    case Reading:
        return tr_("READING TAPE");
    case Ready:
        return trCountArg("%1 MATCH", "%1 MATCHES", m_matches.size());
    case Failed:
        return tr_("NO ANSWER");
    case Idle:
        break;
    }
    return QString();
}

// Starts from a UTC instant, so the machine's own time zone does not enter before
// displayDateTime() converts it for display.
QString PatternMemoryWindow::whenText(int64_t ms, const QString& format) {
    return uiDateTime(displayDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)), format);
}

// The index counts in m_matches, not in painted rows, so callers must add the scroll offset first.
// Out of range it returns false and emits nothing; true means the signal went out.
bool PatternMemoryWindow::replayMatch(int index) {
    if (index < 0 || index >= m_matches.size())
        return false;
    const Match& m = m_matches[index];
    // With a 30 minute window and T at 10:00:00, the replay runs from 09:30:00 to 11:01:00.
    const int64_t T = m.t * 1000;
    const QString caption = tr_("PATTERN MATCH \u00b7 %1 \u00b7 +60 min %2 pts at the chosen price")
                                .arg(whenText(T, QStringLiteral("ddd dd MMM HH:mm")), research::signedPts(m.fwd60));
    // The matched pattern and the 61 minutes after it.
    emit replayRequested(m_symbol, T - int64_t(m_windowMinutes) * 60000, T + 3660000, caption);
    return true;
}

// Builds a row as text by the same rules as paintOutcomeTable() and does not read the painted
// cells. A change to the columns, dashes or formats there has to be made here too.
QString PatternMemoryWindow::outcomeRowForTest(int row) const {
    if (row < 0 || row > 3)
        return {};
    const OutcomeStats* stats[4] = {&m_stats15, &m_stats60, &m_statsBest60, &m_statsWorst60};
    const OutcomeStats& s = *stats[row];
    const bool horizon = row < 2;
    // Rows 2 and 3 also get m_base60, but horizon is false for them, so its figures are not read
    // and dashes appear instead.
    const OutcomeStats& base = row == 0 ? m_base15 : m_base60;
    const QString dash = QStringLiteral("\u2014");
    return QStringList{tr_(kOutcomeCaptions[row]),
                       horizon ? research::pctWhole(s.up) : dash,
                       research::signedPts(s.p25),
                       research::signedPts(s.p50),
                       research::signedPts(s.p75),
                       horizon ? research::pctWhole(base.up) : dash,
                       horizon ? research::signedPts(base.p50) : dash}
        .join(QStringLiteral(" | "));
}

// Looks the click up among the rows of the latest paint. After query() has emptied the matches,
// old rectangles can remain until the next paint; the range check in replayMatch() turns such a
// click into nothing.
void PatternMemoryWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (size_t i = 0; i < m_hitRects.size(); ++i)
        if (m_hitRects[i].contains(at)) {
            // m_hitRects and m_hitRows run in parallel: the same i gives the rectangle and the
            // match index behind it.
            replayMatch(m_hitRows[i]);
            event->accept();
            return;
        }
    PerfPanel::mousePressEvent(event);
}

// With no matches the event goes to the base class; otherwise it is consumed here, even when the
// list is already at its end.
void PatternMemoryWindow::wheelEvent(QWheelEvent* event) {
    if (m_matches.isEmpty()) {
        PerfPanel::wheelEvent(event);
        return;
    }
    const int step = event->angleDelta().y() <= 0 ? 3 : -3;
    // The last match may become the top row, so 25 matches allow offsets 0 to 24, and a step of 3
    // from 23 stops at 24.
    m_scrollRow = std::clamp<int32_t>(m_scrollRow + step, 0, int32_t(std::max<qsizetype>(m_matches.size(), 1) - 1));
    markContentDirty();
    event->accept();
}

void PatternMemoryWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect, kBg);
    // Cleared before the early returns below, so a Reading, Failed or empty view leaves no
    // clickable rows behind.
    m_hitRects.clear();
    m_hitRows.clear();
    const QColor statusColour = m_phase == Ready ? kLong : m_phase == Failed ? kTextMuted : kWarning;
    const int H0 =
        dense::panelHeader(p, W, tr_("What Happened Last Time"), statusText(), statusColour, QString(), false);
    // M is the first free line under the header: H0 + 5 without a moment, H0 + 20 once the moment
    // line has been drawn above it.
    int M = H0 + 5;
    memoryFont(p, QFont::Normal);
    if (m_momentMs > 0) {
        // The moment is printed one minute later than stored, so 09:59:00 reads as "to 10:00".
        QString line = tr_("%1 \u00b7 the %2 min to %3")
                           .arg(m_symbol, QString::number(m_windowMinutes),
                                whenText(m_momentMs + 60000, QStringLiteral("ddd dd MMM HH:mm")) + QLatin1Char(' ') +
                                    displaySuffixQ(long(m_momentMs / 1000)));
        // The price is held back until Ready because m_queryClose may still be the one from an
        // earlier answer.
        if (m_phase == Ready && m_queryClose > 0)
            line +=
                QStringLiteral(" \u00b7 ") + tr_("moves in points at %1").arg(numtext::number(m_queryClose, 'f', 2));
        p.setPen(kTextSecondary);
        p.drawText(memoryEdges(10, H0 + 5, W - 11, H0 + 18), Qt::AlignLeft | Qt::AlignVCenter, line);
        M = H0 + 20;
    }
    const QRect body = memoryEdges(10, M, W - 11, H - 31);
    // Idle shows the same notice as Reading; the two differ only in the header, where Idle has no
    // status text.
    if (m_phase == Idle || m_phase == Reading) {
        dense::honestEmpty(p, body, tr_("Reading the recorded tape\u2026"));
        return;
    }
    if (m_phase == Failed) {
        dense::honestEmpty(p, body, m_message);
        return;
    }
    if (m_matches.isEmpty()) {
        dense::honestEmpty(p, body, tr_("No earlier session had a clean window at this time of day"));
        return;
    }
    p.setPen(kTextMuted);
    // "the closest" agrees with the matches shown, the sessions' noun with all of them; an Arabic
    // line's "±45 min" keeps its sign in front.
    p.drawText(memoryEdges(10, M, W - 11, M + 13), Qt::AlignLeft | Qt::AlignVCenter,
               numtext::figuresLeftToRight(
                   trCount("%1 closest %2 (%3 to %4), same time of day \u00b145 min",
                           "%1 closest %2 (%3 to %4), same time of day \u00b145 min", qint64(m_matches.size()))
                       .arg(QString::number(m_matches.size()),
                            trCountArg("of %1 earlier session", "of %1 earlier sessions", m_coverageSessions),
                            coverageDate(m_coverageFirst), coverageDate(m_coverageLast))));
    p.setPen(kTextDimmed);
    p.drawText(memoryEdges(10, M + 14, W - 11, M + 27), Qt::AlignLeft | Qt::AlignVCenter,
               tr_("ALL DAYS = every one of those sessions at this minute, the base rate to read the matches against"));
    // The offset that comes back is the top of the table's last row, not its bottom. Adding 20
    // clears that 16 pixel row and leaves a gap of 4.
    const int lastRowTop = paintOutcomeTable(p, W, M + 31);
    const int C0 = paintPathChart(p, W, lastRowTop + 20);
    // The chart's minute labels end at C0 + 85, so the list starts on the next pixel line.
    paintMatchList(p, W, H, C0 + 86);
    dense::legendFooter(
        p, rect,
        tr_("What followed, not a forecast. Points at the chosen price. MATCH ranks closeness, not a probability."), {},
        false);
}

// Draws four rows of 16 pixels under the column headers and returns the top of the last one, from
// which paintContent() places the chart.
int PatternMemoryWindow::paintOutcomeTable(QPainter& p, int W, int top) {
    const int B1 = dense::sectionBanner(p, 10, top, W - 20, tr_("WHAT FOLLOWED"), 15);
    memoryFont(p, QFont::Bold);
    // The captions are translated, so their widest one is measured, in the bold font that draws
    // them.
    int A = 0;
    for (const char* caption : kOutcomeCaptions)
        A = std::max(A, p.fontMetrics().horizontalAdvance(tr_(caption)));
    // The caption column may take a third of the table at most, so a long translation cannot crowd
    // out the figures. At W = 460 with captions up to 88 wide, L is 104 and V is (440 - 104) / 6 =
    // 56.
    const int L = std::min(std::max(A, 88) + 16, (W - 20) / 3);
    const int V = std::max(((W - 20) - L) / 6, 52);
    // A width of 0 marks the last column, which runs to the table's right edge and takes up the
    // pixels lost in the division.
    const QList<int> widths{L, V, V, V, V, V, 0};
    const QList<Qt::Alignment> aligns{Qt::AlignLeft,  Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
                                      Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
    // A right-to-left desk reads each row from the right: its caption there, the whole-history
    // median at the left.
    const dense::TableSpan side = dense::tableSpan(p, 10, W - 20);
    int y = dense::columnHeaders(
        p, 10, B1 + 1, W - 20,
        {QString(), tr_("UP"), tr_("P25"), tr_("MEDIAN"), tr_("P75"), tr_("ALL DAYS UP"), tr_("ALL DAYS MED")}, widths,
        -1, true, aligns, 4, 6, side.mirrored);
    const OutcomeStats* stats[4] = {&m_stats15, &m_stats60, &m_statsBest60, &m_statsWorst60};
    int rowTop = y;
    for (int row = 0; row < 4; ++row, y += 16) {
        // Kept apart from y, which has already moved past the table when the loop ends.
        rowTop = y;
        dense::zebraRow(p, side.box(memoryEdges(10, y, W - 11, y + 15)), row, 0, 0);
        const OutcomeStats& s = *stats[row];
        const bool horizon = row < 2;
        const OutcomeStats& base = row == 0 ? m_base15 : m_base60;
        int x = 10;
        for (int c = 0; c < 7; ++c) {
            const int w = widths[c];
            // Positions are worked out left to right and then passed through side.box(), with
            // side.align() for the text; a new cell needs both to stay under its header. With x =
            // 114 and w = 56 the cell spans 118 to 163.
            const QRect cell = side.box(memoryEdges(x + 4, y, (w == 0 ? W - 10 : x + w) - 7, y + 15));
            x += w;
            QString text;
            QColor colour = kTextPrimary;
            switch (c) {
            case 0:
                // Only the caption is bold. The normal font must be back before continue, because
                // the figures that follow set none of their own.
                memoryFont(p, QFont::Bold);
                p.setPen(kTextSecondary);
                p.drawText(cell, side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_(kOutcomeCaptions[row]));
                memoryFont(p, QFont::Normal);
                continue;
            case 1:
                text = horizon ? research::pctWhole(s.up) : QStringLiteral("\u2014");
                break;
            case 2:
            case 3:
            case 4: {
                const double v = c == 2 ? s.p25 : c == 3 ? s.p50 : s.p75;
                text = research::signedPts(v);
                colour = research::signColour(v, kTextMuted);
                break;
            }
            case 5:
                text = horizon ? research::pctWhole(base.up) : QStringLiteral("\u2014");
                colour = kTextDimmed;
                break;
            default:
                text = horizon ? research::signedPts(base.p50) : QStringLiteral("\u2014");
                colour = kTextDimmed;
                break;
            }
            p.setPen(colour);
            p.drawText(cell, side.align(Qt::AlignRight | Qt::AlignVCenter), text);
        }
    }
    return rowTop;
}

// Both ends start at 0, so the zero line always lies within the range. The median is not looked
// at, as it belongs between the two quartiles. With a highest P75 of 10 and a lowest P25 of -5,
// the pad is 1.2 and the result -6.2 to 11.2.
std::pair<double, double> PatternMemoryWindow::pathRange(const QList<PathPt>& path) {
    double hi = 0, lo = 0;
    for (const PathPt& pt : path) {
        if (std::isfinite(pt.p75))
            hi = std::max(hi, pt.p75);
        if (std::isfinite(pt.p25))
            lo = std::min(lo, pt.p25);
    }
    // A flat path still gets a readable scale around zero.
    if (hi - lo < 1e-9) {
        // Also reached when no value is finite, as both ends are then still 0. The height is never
        // zero, which the division in paintPathChart() relies on.
        lo -= 1;
        hi += 1;
    }
    const double pad = 0.08 * (hi - lo);
    return {lo - pad, hi + pad};
}

// Returns the bottom of its banner whether or not a chart is drawn, so the match list keeps its
// place when the path is too short.
int PatternMemoryWindow::paintPathChart(QPainter& p, int W, int top) {
    const int C0 = dense::sectionBanner(p, 10, top, W - 20, tr_("NEXT 60 MIN \u00b7 MEDIAN WITH P25-P75"), 15);
    if (m_path.size() < 2)
        return C0;
    const std::pair<double, double> range = pathRange(m_path);
    const double lo = range.first, hi = range.second;
    const int bottom = C0 + 73;
    const int PW = W - 68;
    const auto yOf = [&](double v) { return bottom - (v - lo) / (hi - lo) * 70; };
    // Minute 0 sits at x = 50 and minute 60 at the right edge. At W = 460, PW is 392 and minute 15
    // lands on 50 + 98 = 148. The minute labels below use the same formula and must change with
    // it.
    const auto xOf = [&](int i) { return double(50 + i * PW / 60); };
    p.save();
    p.fillRect(memoryEdges(50, C0 + 4, W - 19, C0 + 73), kBgCard);
    p.setPen(QPen(kBorderStrong, 1, Qt::DashLine));
    p.drawLine(QPointF(50, yOf(0)), QPointF(W - 19, yOf(0)));
    // The outline starts at zero, the move at the moment itself, follows P75 forward and comes
    // back along P25. The second loop has to run backwards, or the outline would cross itself.
    QPainterPath band(QPointF(50, yOf(0)));
    for (int i = 1; i <= m_path.size(); ++i)
        band.lineTo(xOf(i), yOf(m_path[i - 1].p75));
    for (int i = int(m_path.size()); i >= 1; --i)
        band.lineTo(xOf(i), yOf(m_path[i - 1].p25));
    band.closeSubpath();
    QColor bandColour = kTextMuted;
    // 46 of 255 is about 18 percent, so the dashed zero line drawn before stays visible through
    // the band.
    bandColour.setAlpha(46);
    p.setPen(Qt::NoPen);
    p.setBrush(bandColour);
    p.drawPath(band);
    QPainterPath median(QPointF(50, yOf(0)));
    for (int i = 1; i <= m_path.size(); ++i)
        median.lineTo(xOf(i), yOf(m_path[i - 1].p50));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kAccent, 1.6));
    p.drawPath(median);
    p.setPen(kTextDimmed);
    // The two labels name the padded ends of the scale, not the highest and lowest figures in the
    // path.
    p.drawText(memoryEdges(10, C0 + 2, 45, C0 + 13), Qt::AlignRight | Qt::AlignTop, research::signedPts(hi));
    p.drawText(memoryEdges(10, C0 + 62, 45, C0 + 73), Qt::AlignRight | Qt::AlignBottom, research::signedPts(lo));
    for (int m : {0, 15, 30, 45, 60}) {
        const int xm = 50 + m * PW / 60;
        p.drawText(memoryEdges(xm - 16, C0 + 74, xm + 15, C0 + 85), Qt::AlignCenter,
                   m == 0 ? tr_("now") : QStringLiteral("+%1").arg(m));
    }
    p.restore();
    return C0;
}

void PatternMemoryWindow::paintMatchList(QPainter& p, int W, int H, int top) {
    const int B2 = dense::sectionBanner(p, 10, top, W - 20, tr_("THE MATCHES \u00b7 CLICK ONE TO REPLAY IT"), 15);
    // 148 is the WHEN column's 128 plus 10 pixels of margin on either side. At W = 460 the middle
    // columns get 62 each and the last one the remaining 64.
    const int V2 = std::max((W - 148) / 5, 52);
    const QList<int> widths{128, V2, V2, V2, V2, 0};
    // Read from the right on a right-to-left desk: the match's time there, its worst move at the left.
    const dense::TableSpan side = dense::tableSpan(p, 10, W - 20);
    int y = dense::columnHeaders(
        p, 10, B2 + 1, W - 20, {tr_("WHEN"), tr_("MATCH"), tr_("+15 MIN"), tr_("+60 MIN"), tr_("BEST"), tr_("WORST")},
        widths, -1, true,
        {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight}, 4, 6,
        side.mirrored);
    memoryFont(p, QFont::Normal);
    // A row is painted only if its 16 pixels end at H - 31 or higher, which keeps the bottom 30
    // pixels for the footer. r counts painted rows for the stripes, while i is the index into the
    // matches.
    for (int r = 0, i = m_scrollRow; y <= H - 46 && i < m_matches.size(); ++r, ++i, y += 16) {
        const Match& m = m_matches[i];
        const QRect row = memoryEdges(10, y, W - 11, y + 15);
        dense::zebraRow(p, row, r, 0, 0);
        int x = 10;
        // Each call moves x on to the next column, so it must be called exactly once per column
        // and in order.
        const auto cell = [&](int c) {
            const int w = widths[c];
            const QRect out = side.box(memoryEdges(x + 4, y, (w == 0 ? W - 10 : x + w) - 7, y + 15));
            x += w;
            return out;
        };
        p.setPen(kTextSecondary);
        p.drawText(cell(0), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   whenText(m.t * 1000, QStringLiteral("ddd dd MMM HH:mm")));
        p.setPen(kTextMuted);
        p.drawText(cell(1), side.align(Qt::AlignRight | Qt::AlignVCenter), numtext::number(m.score, 'f', 2));
        const double moves[4] = {m.fwd15, m.fwd60, m.best60, m.worst60};
        // Table columns 2 to 5 take moves 0 to 3, so this array has to keep the order of the
        // headers.
        for (int c = 2; c < 6; ++c) {
            p.setPen(research::signColour(moves[c - 2], kTextMuted));
            p.drawText(cell(c), side.align(Qt::AlignRight | Qt::AlignVCenter), research::signedPts(moves[c - 2]));
        }
        m_hitRects.push_back(row);
        // Stores i rather than r: with the list scrolled by 6, the first painted row must replay
        // match 6.
        m_hitRows.push_back(int32_t(i));
    }
}

} // namespace quorvane
