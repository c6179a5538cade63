// The chokepoint monitor; see ChokepointMonitorWindow.h.
#include "panels/economy/ChokepointMonitorWindow.h"

#include <QDate>
#include <QDate>
#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <limits>

#include "core/DeskDay.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/economy/pulse.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace chokepoint_panel {

// Fetches the chokepoint reply on a timer, turns it into rows and paints them as a table with
// bars, heat cells and a cargo mix. onFetched() replaces the rows as a whole and notes each
// transit count in m_flashes; onFetchFailed() changes only the status text, so earlier rows stay
// on screen. paintEvent() works from the members alone and picks between the empty note and the
// table by whether m_rows is empty. Figures the feed lacks travel as non-finite numbers or a
// cleared flag, and the painting has to test for them before dividing or drawing bars.
constexpr double kFlashThreshold = 1e-9;
// Tied to two other numbers: the 436 in cargoBar() is this 422 plus 14, and the cargo heading in
// paintEvent() starts at a literal 422. Moving the column means changing all three.
constexpr int kCargoLeft = 422;

} // namespace chokepoint_panel

ChokepointMonitorWindow::ChokepointMonitorWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_fetcher(nullptr), m_refreshTimer(nullptr),
      m_statusText(feed::connectingText()), m_flashes(this, [this] { update(); }) {
    setMinimumSize(720, 320);
    // Qt does not clear the background of an opaque widget, so paintEvent() has to cover the whole
    // area itself, which its first fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &ChokepointMonitorWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &ChokepointMonitorWindow::onFetchFailed);
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &ChokepointMonitorWindow::refresh);
    m_refreshTimer->start(3600000);
    // Asks at once rather than after the first hour. It comes last because the fetcher's signals
    // must be connected before a reply can arrive.
    refresh();
}

void ChokepointMonitorWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

// Works on whole calendar days: a date one day back is LIVE, two days back is AS OF. A date ahead
// of the desk's day gives a negative count and also reads AS OF, as does text that does not parse,
// which is shown unchanged.
QString ChokepointMonitorWindow::statusForDate(const QString& asOfDate, int64_t nowMs) {
    const QDate date = QDate::fromString(asOfDate, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) {
        const qint64 days = date.daysTo(deskDateOf(nowMs)); // the desk's day, wherever the machine is
        if (days == 0 || days == 1)
            return QStringLiteral("LIVE");
    }
    return QStringLiteral("AS OF %1").arg(asOfDate);
}

// Splits the bar's pixels in proportion to the cargo counts. At width 720 there are 284 pixels, so
// counts of 50, 30 and 20 give 142, 85 (from 85.2) and the remaining 57.
ChokepointMonitorWindow::CargoBar ChokepointMonitorWindow::cargoBar(const Row& row, int width) {
    CargoBar bar;
    const double total = row.tanker + row.container + row.dryBulk;
    // Written as a negation so that a NaN total, which one unknown class is enough to cause, fails
    // the test just like a total of 0. The width limit leaves at least 7 pixels to share out.
    if (!(total > 0) || width < 443)
        return bar;
    // The number of pixels from 422 through width - 15, counting both ends, which matches the box
    // paintEvent() draws the segments in.
    const int B = width - 436;
    bar.drawn = true;
    bar.tanker = int(std::trunc(row.tanker / total * B));
    bar.container = int(std::trunc(row.container / total * B));
    // Bulk takes what truncation left over, so the three fill the bar exactly. Without bulk cargo
    // the leftover stays unpainted: counts of 1 and 2 over 284 pixels give 94 and 189, and the
    // last pixel must not appear as a bulk sliver.
    if (row.dryBulk / total > 0)
        bar.bulk = B - bar.tanker - bar.container;
    // A segment narrower than a pixel is not drawn.
    bar.tanker = bar.tanker >= 1 ? bar.tanker : 0;
    bar.container = bar.container >= 1 ? bar.container : 0;
    bar.bulk = bar.bulk >= 1 ? bar.bulk : 0;
    return bar;
}

// Rows are gathered in a local list and swapped in at the end. A reply that cannot be parsed goes
// the way of a failed request and leaves the rows and the date as they were, while a valid reply
// without usable rows does empty the table.
void ChokepointMonitorWindow::onFetched(const QByteArray& body) {
    const auto root = feed::replyObject(body);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    m_asOfDate = root->value(QLatin1String("as_of_date")).toString();
    QList<Row> rows;
    for (const QJsonValue& v : root->value(QLatin1String("chokepoints")).toArray()) {
        const QJsonObject o = v.toObject();
        Row row;
        row.name = o.value(QLatin1String("name")).toString();
        // The name is also the key of the flash records, so a nameless entry could not be tracked.
        // Two entries with the same name would share one record.
        if (row.name.isEmpty())
            continue;
        // A count the feed lacks is unknown (a dash, no bar), never 0 transits: a strait with no
        // ships through it is a closure.
        row.transits = feed::figureOrGap(o.value(QLatin1String("transits")));
        const pulse::Number pct = pulse::numberOf(o, "pct_vs_avg");
        row.pctVsAvg = pct.value;
        row.hasPctVsAvg = pct.present;
        // Unlike the counts around it, a missing capacity becomes 0 here; paintEvent() shows a
        // dash for anything not above 0.
        row.capacityDwt = o.value(QLatin1String("capacity_dwt")).toDouble();
        // A cargo class the reply lacks leaves the mix unknown: no bar, rather than the other
        // classes stretched over the whole of it.
        row.tanker = feed::figureOrGap(o.value(QLatin1String("tanker")));
        row.container = feed::figureOrGap(o.value(QLatin1String("container")));
        row.dryBulk = feed::figureOrGap(o.value(QLatin1String("dry_bulk")));
        rows.append(row);
    }
    m_rows = rows;
    // Read once, so the flashes and the LIVE test of the same reply use the same moment.
    const int64_t now = fixedOrWallNowMs();
    for (const Row& row : m_rows)
        m_flashes.note(row.name, row.transits, chokepoint_panel::kFlashThreshold, now);
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
    m_statusText = m_rows.isEmpty() ? QStringLiteral("NO DATA") : statusForDate(m_asOfDate, now);
    update();
}

void ChokepointMonitorWindow::onFetchFailed(const QString& error) {
    // Whether rows are still held is passed along, because the status then stands above old
    // figures rather than an empty panel.
    m_statusText = feed::failureStatus(!m_rows.isEmpty(), error, feed::Separator::EmDash);
    update();
}

void ChokepointMonitorWindow::paintEvent(QPaintEvent*) {
    using rates::span;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = width();
    const int H = height();
    p.fillRect(rect(), kBg);
    const int headerBottom =
        dense::panelHeader(p, W, QStringLiteral("CHOKEPOINT MONITOR - GLOBAL SHIPPING"), m_statusText,
                           m_statusText == QLatin1String("LIVE") ? kLedLive : kTextMuted, QString(), false);
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, span(16, headerBottom, W - 17, H - 1),
                           feed::emptyNote(m_statusText, "Awaiting transit data..."), true);
        return;
    }
    // The busiest strait sets the full length of the transit bars: beside a count of 80, a count
    // of 40 gets half a bar. Unknown counts are skipped.
    double maxTransits = 0;
    for (const Row& row : m_rows)
        if (std::isfinite(row.transits))
            maxTransits = std::max(maxTransits, row.transits);
    // If every count is 0 or unknown, dividing by 1 keeps the share of a 0 at 0 instead of 0 / 0.
    if (!(maxTransits > 0))
        maxTransits = 1;

    const int top = dense::sectionBanner(p, 10, headerBottom + 4, W - 20,
                                         QStringLiteral("GLOBAL CHOKEPOINTS - DAILY VESSEL TRANSITS"), 15);
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(span(x1, y1, x2, y2)); };
    QFont headerFont = pulse::fontOf(p.font(), 700, 7.5);
    quorvane::setTracking(headerFont, QFont::PercentageSpacing, 110);
    p.setFont(headerFont);
    p.setPen(kAccent);
    dense::fittedCaption(p, cell(14, top, 177, top + 12), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                         tr_("Chokepoint"));
    dense::fittedCaption(p, cell(178, top, 263, top + 12), side.align(Qt::AlignRight | Qt::AlignVCenter),
                         tr_("Transits"));
    dense::fittedCaption(p, cell(270, top, 327, top + 12), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("vs 7d"));
    dense::fittedCaption(p, cell(334, top, 411, top + 12), side.align(Qt::AlignRight | Qt::AlignVCenter),
                         tr_("Cap DWT"));
    dense::fittedCaption(p, cell(422, top, W - 11, top + 12), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                         tr_("Cargo mix  tanker / box / bulk"));
    p.setPen(kBorder);
    p.drawLine(cell(10, top + 14, W - 10, top + 14).topLeft(), cell(10, top + 14, W - 10, top + 14).topRight());

    // Copied from the heading font, so the family and the letter spacing set above carry over;
    // only weight and size change.
    QFont rowFont = headerFont;
    rowFont.setWeight(QFont::Normal);
    rowFont.setPointSizeF(8.5);
    QFont boldRow = rowFont;
    boldRow.setWeight(QFont::Bold);
    const int64_t now = fixedOrWallNowMs();
    // The boxes are placed already, so each row's cells are drawn left to right: a signed change
    // keeps its sign in front ("+5%") on an Arabic desk.
    const Qt::LayoutDirection desk = p.layoutDirection();
    p.setLayoutDirection(Qt::LeftToRight);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = top + 16 + 18 * i;
        // Only whole rows are drawn, and the space at the bottom is kept for the legend. With top
        // at 60 and a height of 320, rows start at 76 and the twelfth, at 274, is the last to fit.
        // Later rows are left out without a mark.
        if (y + 18 > H - 17)
            break;
        const Row& row = m_rows.at(i);
        dense::flashRow(p, side.box(QRect(10, y, W - 20, 18)), i, m_flashes.endMs(row.name),
                        m_flashes.direction(row.name), now);
        p.setFont(rowFont);
        p.setPen(kTextPrimary);
        p.drawText(cell(14, y, 175, y + 17), side.align(Qt::AlignLeft | Qt::AlignVCenter), row.name);
        if (std::isfinite(row.transits))
            side.paintTurned(p, QRect(178, y, 92, 18),
                             [&](const QRect& cellBar) { dense::dataBar(p, cellBar, row.transits / maxTransits, kLong); });
        p.setFont(boldRow);
        dense::fittedFigure(p, cell(178, y, 263, y + 17), side.align(Qt::AlignRight | Qt::AlignVCenter),
                            numtext::asprintf("%.0f", row.transits));
        p.setFont(rowFont);
        if (row.hasPctVsAvg) {
            // The change is scaled down by ten to match the 3.0 beside it: +15 % goes in as 1.5,
            // and 30 % equals 3.0.
            dense::heatCellSigned(p, side.box(QRect(270, y, 64, 18)), row.pctVsAvg / 10.0, 3.0);
            p.setPen(kTextPrimary);
            dense::fittedFigure(p, cell(270, y, 327, y + 17), side.align(Qt::AlignRight | Qt::AlignVCenter),
                                numtext::asprintf("%+.0f%%", row.pctVsAvg));
        } else {
            p.setPen(kTextMuted);
            p.drawText(cell(270, y, 327, y + 17), side.align(Qt::AlignRight | Qt::AlignVCenter), QStringLiteral("-"));
        }
        // This pen also serves the dash that stands in for a cargo bar further down.
        p.setPen(kTextMuted);
        p.drawText(cell(334, y, 411, y + 17), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   row.capacityDwt > 0 ? dense::fmtCompactCount(row.capacityDwt) : QStringLiteral("-"));
        const CargoBar bar = cargoBar(row, W);
        const QRect box = span(chokepoint_panel::kCargoLeft, y + 3, W - 15, y + 14);
        if (bar.drawn) {
            // Tanker first at the start of the row's reading, as the head names them.
            side.paintTurned(p, box, [&](const QRect& placed) {
                int x = placed.left();
                const struct {
                    int width;
                    QColor colour;
                } segments[] = {{bar.tanker, kLong}, {bar.container, kChart4}, {bar.bulk, kChart5}};
                for (const auto& segment : segments) {
                    if (segment.width >= 1)
                        p.fillRect(QRect(x, placed.top(), segment.width, placed.height()), segment.colour);
                    // Segments sit edge to edge; one that is not drawn has width 0 and leaves no
                    // gap.
                    x += segment.width;
                }
            });
        } else {
            p.drawText(side.box(box), side.align(Qt::AlignLeft | Qt::AlignVCenter), QStringLiteral("-"));
        }
    }
    // The legend is drawn after the rows and needs the desk's own direction back.
    p.setLayoutDirection(desk);
    dense::legendFooter(p, rect(), QStringLiteral("maritime chokepoint transits - vs 7d = flow vs prior-week norm"),
                        {{tr_("below norm"), kShort},
                         {tr_("above norm"), kLong},
                         {QStringLiteral("tanker"), kLong},
                         {QStringLiteral("box"), kChart4},
                         {QStringLiteral("bulk"), kChart5}},
                        false);
}

} // namespace quorvane
