// The economic surprise panel; see EconSurpriseWindow.h.
#include "panels/economy/EconSurpriseWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

// Fetches the list of economic releases as JSON, keeps it as rows and paints it as a table under
// an aggregate reading. A timer and the constructor both go through refresh(); the fetcher then
// answers by signal in onFetched or onFetchFailed, and either one sets the status text and marks
// the content dirty. paintContent works from the stored members alone, so a failed request leaves
// the last good rows on screen under a changed status. Column edges come from columnsAt and
// surprise colours from zColour, both free of panel state.
EconSurpriseWindow::EconSurpriseWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()) {
    setMinimumSize(330, 250);
    // Qt no longer clears the widget before a paint, so the painting has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &EconSurpriseWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &EconSurpriseWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &EconSurpriseWindow::refresh);
    m_refreshTimer->start(7200000);
    // The first request goes out at once, since the timer's first tick is two hours away. It
    // follows the connects so that its reply finds both slots attached.
    refresh();
}

void EconSurpriseWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

// Shared by the aggregate figure and the z column, so both use one scale. The bounds are
// exclusive: exactly 0.25 or -0.25 stays neutral, as does a NaN, which fails both comparisons.
QColor EconSurpriseWindow::zColour(double z) {
    if (z > 0.25)
        return kLong;
    return z < -0.25 ? kShort : kTextPrimary;
}

// Works in three bands. Below 354 px the release column holds its width and the figure columns
// shrink; from 354 to 384 the release column takes the growth; above 384 the three figure columns
// share it.
EconSurpriseWindow::Columns EconSurpriseWindow::columnsAt(int width) {
    const int Z = std::clamp(width, 354, 384);
    // The 210 is three figure columns of 70 px at the widths where Z follows the panel. At width
    // 600, Z is 384 and C is (600 - 384 + 210) / 3 = 142.
    const int C = (width - Z + 210) / 3;
    const int Xa = Z - 222;
    // Each figure column ends 6 px before the next begins. Width 600 gives release to 157, actual
    // 162 to 298, expected 304 to 440 and z 446 to 582, which keeps z 18 px from the right edge.
    return {Z - 227, Xa, Xa + C - 6, Xa + C, Xa + 2 * C - 6, Xa + 2 * C, Xa + 3 * C - 6};
}

void EconSurpriseWindow::onFetched(const QByteArray& body) {
    const auto root = feed::replyObject(body);
    // An unreadable body is handled as a failed request and returns before any member changes, so
    // earlier rows and readings survive it.
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    // These three are overwritten by each readable reply, even one that lacks them: the aggregate
    // is then marked as not present and the strings become empty, which paintContent checks for
    // the aggregate and the top beat.
    m_aggregate = pulse::numberOf(*root, "aggregate_z");
    m_regime = root->value(QLatin1String("regime")).toString();
    m_biggestBeat = root->value(QLatin1String("biggest_beat_label")).toString();
    QList<Row> rows;
    for (const QJsonValue& v : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        Row row;
        row.label = o.value(QLatin1String("label")).toString();
        // A row needs a label to be listed. An array entry that is no JSON object turns into an
        // empty object and is dropped here too.
        if (row.label.isEmpty())
            continue;
        row.category = o.value(QLatin1String("category")).toString();
        row.units = o.value(QLatin1String("units")).toString();
        const pulse::Number actual = pulse::numberOf(o, "actual");
        const pulse::Number z = pulse::numberOf(o, "z_surprise");
        // The presence flag travels with the value, so that a missing actual or z can be told from
        // a true 0 when painted.
        row.actual = actual.value;
        row.actualPresent = actual.present;
        // A release without a consensus reads a dash in the expected column, never a consensus of 0.
        row.expected = feed::figureOrGap(o.value(QLatin1String("expected")));
        row.z = z.value;
        row.zPresent = z.present;
        rows.append(row);
    }
    m_rows = rows;
    // Must follow the assignment of m_rows, because the status depends on whether this reply
    // brought rows.
    m_statusText = feed::replyStatus(!m_rows.isEmpty());
    markContentDirty();
}

void EconSurpriseWindow::onFetchFailed(const QString& error) {
    // The status is worded by whether older rows are still there to show; they are not cleared
    // here.
    m_statusText = feed::failureStatus(!m_rows.isEmpty(), error, feed::Separator::EmDash);
    markContentDirty();
}

void EconSurpriseWindow::paintContent(QPainter& p, const QRect& rect) {
    using rates::span;
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = rect.width();
    const int H = rect.height();
    const int R = W - 1;
    pulse::paintBandHeader(p, rect, tr_("ECON SURPRISE"), m_statusText);
    if (m_rows.isEmpty()) {
        pulse::paintCentredNote(p, rect, m_statusText, tr_("Awaiting releases\u2026"));
        return;
    }
    // Kept as the source of each font below and put back at the end, so the painter leaves with
    // the font it had here.
    const QFont base = p.font();

    // The columns and the reading above them are placed left to right once; an Arabic desk reads
    // them from the right: the figure at the right edge, the regime word before it.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Top of the table, moved down to 84 when an aggregate is shown. Without one the block above
    // is skipped and the table starts 50 px higher.
    int T = 34;
    if (m_aggregate.present) {
        const QColor colour = zColour(m_aggregate.value);
        p.setFont(pulse::fontOf(base, 700, 12));
        p.setPen(colour);
        dense::fittedFigure(p, side.box(span(12, 34, 131, 65)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                            numtext::asprintf("%+.2f", m_aggregate.value));
        p.setFont(pulse::fontOf(base, 700, 11));
        // The service's regime word in the trader's language, set smaller where it runs longer.
        dense::fittedCaption(p, side.box(span(134, 34, R - 10, 65)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                             trServiceSentence(m_regime));
        p.setFont(pulse::fontOf(base, 400, 8));
        p.setPen(kTextMuted);
        p.drawText(side.box(span(12, 68, R - 12, 79)), side.align(Qt::AlignLeft | Qt::AlignTop),
                   tr_("aggregate surprise z \u00b7 + = beat (hot), \u2212 = miss"));
        T = 84;
    }

    // Takes left-to-right coordinates and lets the table span place them for the reading
    // direction. Table boxes go through it, and alignments through side.align, so that text and
    // box turn together.
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(span(x1, y1, x2, y2)); };
    const Columns c = columnsAt(W);
    p.setFont(pulse::fontOf(base, 700, 8.5));
    p.setPen(kColHeaderAmber);
    p.drawText(cell(12, T, c.releaseRight, T + 12), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Release"));
    p.drawText(cell(c.actualLeft, T, c.actualRight, T + 12), side.align(Qt::AlignRight | Qt::AlignVCenter),
               tr_("Actual"));
    p.drawText(cell(c.expectedLeft, T, c.expectedRight, T + 12), side.align(Qt::AlignRight | Qt::AlignVCenter),
               tr_("Exp"));
    p.drawText(cell(c.zLeft, T, c.zRight, T + 12), side.align(Qt::AlignRight | Qt::AlignVCenter), QStringLiteral("z"));
    p.setPen(kBorder);
    p.drawLine(cell(12, T + 14, R - 11, T + 14).topLeft(), cell(12, T + 14, R - 11, T + 14).topRight());

    const QFont rowFont = pulse::fontOf(base, 400, 8.5);
    const QFont categoryFont = pulse::fontOf(base, 700, 7.5);
    // Starts empty, so leading rows without a category get no heading. Only a change from the row
    // before draws one: a category that returns later in the list is headed again.
    QString category;
    int y = T + 17;
    for (const Row& row : m_rows) {
        if (row.category != category) {
            // A heading box is 13 px high, so the last one allowed ends at H - 16, clear of the
            // bottom line that starts at H - 14.
            if (y > H - 29)
                break;
            p.setFont(categoryFont);
            p.setPen(kColHeaderAmber);
            // The feed's category ("Growth", "Housing") in the trader's language where it has the word.
            p.drawText(cell(12, y, R - 12, y + 13), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       trShown(row.category));
            category = row.category;
            y += 14;
        }
        // Same limit for a row box of 15 px. In a rect 250 high with an aggregate and one
        // category, rows start at 84 + 17 + 14 = 115 and step by 16; the seventh at 211 passes,
        // while 227 exceeds 219 and ends the list.
        if (y > H - 31)
            break;
        p.setFont(rowFont);
        p.setPen(kTextPrimary);
        p.drawText(cell(16, y, c.releaseRight, y + 15), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   trShown(row.label));
        // The units are joined with no space, so 3.2 with "%" reads 3.20%. They are left out with
        // the figure when the actual is missing.
        p.drawText(cell(c.actualLeft, y, c.actualRight, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   row.actualPresent ? numtext::asprintf("%.2f", row.actual) + row.units : pulse::dash());
        p.setPen(kTextMuted);
        p.drawText(cell(c.expectedLeft, y, c.expectedRight, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   numtext::asprintf("%.2f", row.expected));
        if (row.zPresent) {
            p.setPen(zColour(row.z));
            p.drawText(cell(c.zLeft, y, c.zRight, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       numtext::asprintf("%+.2f", row.z));
        } else {
            p.setPen(kTextMuted);
            p.drawText(cell(c.zLeft, y, c.zRight, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       pulse::dash());
        }
        y += 16;
    }

    p.setFont(pulse::fontOf(base, 400, 8));
    p.setPen(kTextMuted);
    p.drawText(cell(12, H - 14, R - 12, H - 2), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               m_biggestBeat.isEmpty() ? tr_("actual vs trailing-mean expectation")
                                       : tr_("top beat %1").arg(trShown(m_biggestBeat)));
    p.setFont(base);
}

} // namespace quorvane
