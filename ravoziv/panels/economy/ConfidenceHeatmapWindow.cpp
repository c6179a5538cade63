// The confidence heat map; see ConfidenceHeatmapWindow.h.
#include "panels/economy/ConfidenceHeatmapWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <limits>

#include "core/RunningMean.h"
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

// Fetches confidence readings by country, keeps them as rows and paints them as a two-column heat
// map under an average. The constructor connects the fetcher before its first refresh() and then
// repeats the request every 21600000 ms, which is six hours. onFetched() and onFetchFailed()
// change the members and call markContentDirty(); paintContent() only reads them. While m_hasData
// is set, the header status comes from m_lastOk and m_lastError, otherwise from m_statusText. An
// absent reading is marked by a has flag beside its value, so the value must not be used without
// looking at the flag.
ConfidenceHeatmapWindow::ConfidenceHeatmapWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(QStringLiteral("Loading\u2026")) {
    setMinimumSize(360, 300);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &ConfidenceHeatmapWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &ConfidenceHeatmapWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &ConfidenceHeatmapWindow::refresh);
    m_refreshTimer->start(21600000);
    refresh();
}

void ConfidenceHeatmapWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

void ConfidenceHeatmapWindow::onFetched(const QByteArray& body) {
    const QJsonObject root = PanelDataFetcher::replyDocument(body).object();
    // An unreadable body and a bare {} both end up as an empty object and count as failures. The
    // test has to come before m_rows.clear(), or a bad reply would wipe the table.
    if (root.isEmpty()) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    m_rows.clear();
    for (const QJsonValue& v : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        Row row;
        row.country = o.value(QLatin1String("country")).toString();
        if (row.country.isEmpty())
            continue;
        const pulse::Number bci = pulse::numberOf(o, "bci");
        const pulse::Number cci = pulse::numberOf(o, "cci");
        const pulse::Number bciChange = pulse::numberOf(o, "bci_chg");
        const pulse::Number cciChange = pulse::numberOf(o, "cci_chg");
        row.bci = bci.value;
        row.hasBci = bci.present;
        row.cci = cci.value;
        row.hasCci = cci.present;
        row.bciChange = bciChange.value;
        row.hasBciChange = bciChange.present;
        row.cciChange = cciChange.value;
        row.hasCciChange = cciChange.present;
        m_rows.append(row);
    }
    m_asOf = root.value(QLatin1String("as_of")).toString();
    // A document with other content but no named country gets this far and does clear the panel:
    // the rows are gone and paintContent() shows the empty note.
    m_hasData = !m_rows.isEmpty();
    m_statusText = feed::replyStatus(m_hasData);
    // The stamp and the cleared error belong together: the header weighs both once there is data.
    m_lastOk = OwnStamp::now();
    m_lastError.clear();
    markContentDirty();
}

// Leaves the rows, m_hasData and m_lastOk alone, so the last good figures stay visible and their
// age still counts from the last good reply.
void ConfidenceHeatmapWindow::onFetchFailed(const QString& error) {
    m_lastError = error;
    m_statusText = feed::failureWord(m_hasData);
    markContentDirty();
}

// Countries without a business reading are left out of the count as well as the sum: 101, 99 and
// one missing average 100, where counting the gap as 0 would give 66.7. Each country weighs the
// same, and rows that do not fit on the panel are included.
double ConfidenceHeatmapWindow::averageBusinessConfidence() const {
    RunningMean mean;
    for (const Row& row : m_rows) {
        if (row.hasBci)
            mean.add(row.bci);
    }
    // With no country's business reading the average is unknown, never a reading of 0.
    return mean.count > 0 ? mean.value : std::numeric_limits<double>::quiet_NaN();
}

void ConfidenceHeatmapWindow::paintCell(QPainter& p, const QRect& cell, bool present, double value, bool changePresent,
                                        double change) {
    if (!present) {
        p.setPen(kTextMuted);
        p.drawText(cell, Qt::AlignCenter, pulse::dash());
        return;
    }
    // Only the distance from the trend of 100 decides the heat: 101.5 goes in as +1.5 and 98.5 as
    // -1.5.
    dense::heatCellSigned(p, cell, value - 100, 3.0);
    QString text = numtext::asprintf("%.1f", value);
    // An unchanged reading gets the up arrow, since 0 passes the test; an unknown change gets no
    // arrow.
    if (changePresent)
        text += change >= 0 ? QStringLiteral(" \u2191") : QStringLiteral(" \u2193");
    const QFont base = p.font();
    p.setFont(pulse::fontOf(base, 700, 8));
    p.setPen(kTextPrimary);
    p.drawText(cell.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    // The caller's font is put back, so the next cell starts from the same base.
    p.setFont(base);
}

// Most coordinates are built from the width and height of rect alone, so the layout relies on rect
// starting at 0, 0.
void ConfidenceHeatmapWindow::paintContent(QPainter& p, const QRect& rect) {
    using rates::span;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = rect.width();
    const int H = rect.height();
    const int R = W - 1;
    p.fillRect(rect, kBg);
    dense::StatusText status{m_statusText, kTextMuted};
    if (m_hasData)
        status = dense::freshnessStatus(m_lastOk, true, m_lastError);
    const int J = dense::panelHeader(p, W, QStringLiteral("CONFIDENCE"), status.text, status.colour, QString(), false);
    if (!m_hasData) {
        // The note depends on the exact word OFFLINE in m_statusText; any other status reads as
        // still waiting.
        dense::honestEmpty(p, span(16, J, R - 16, H - 1),
                           m_statusText == QLatin1String("OFFLINE") ? tr_("Couldn't reach the confidence feed")
                                                                    : QStringLiteral("Awaiting confidence data\u2026"));
        return;
    }
    const QFont base = p.font();

    const double average = averageBusinessConfidence();
    const QString averageText = numtext::asprintf("%.1f", average);
    const QFont big = pulse::fontOf(base, 700, 12);
    p.setFont(big);
    // NaN is tested first because it fails every comparison and would otherwise take the
    // below-trend colour.
    p.setPen(std::isnan(average) ? kTextMuted : average >= 100 ? kLong : kShort);
    p.drawText(span(10, J + 8, R - 10, J + 39), Qt::AlignLeft | Qt::AlignVCenter, averageText);
    // Measured in the font the figure was drawn with, because the caption is placed after it: a
    // figure 40 pixels wide ends at 50 and the caption starts at 58.
    const int A = QFontMetrics(big).horizontalAdvance(averageText);
    p.setFont(pulse::fontOf(base, 700, 10));
    p.setPen(kTextMuted);
    // The caption has the rest of the headline's row: a fixed box cut it beside a wide figure.
    dense::fittedCaption(p, span(A + 18, J + 20, R - 10, J + 37), Qt::AlignLeft | Qt::AlignVCenter,
                         tr_("GLOBAL BUSINESS CONFIDENCE"));
    p.setFont(pulse::fontOf(base, 400, 8));
    p.setPen(kTextDimmed);
    p.drawText(span(10, J + 40, R - 10, J + 51), Qt::AlignLeft | Qt::AlignVCenter,
               tr_("business & consumer confidence \u00b7 100 = long-run trend"));

    const int X = dense::sectionBanner(p, 10, J + 58, W - 20, QStringLiteral("BY COUNTRY"), 15);
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(span(x1, y1, x2, y2)); };
    p.setFont(pulse::fontOf(base, 700, 7));
    p.setPen(kTextMuted);
    p.drawText(cell(14, X + 1, R - 146, X + 12), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("COUNTRY"));
    // The two reading columns are 70 pixels wide each, from R - 149 to R - 80 and from R - 79 to R
    // - 10. The cells in the row loop repeat these bounds and have to move with the headings.
    p.drawText(cell(R - 149, X + 1, R - 80, X + 12), side.align(Qt::AlignCenter), tr_("BUSINESS"));
    p.drawText(cell(R - 79, X + 1, R - 10, X + 12), side.align(Qt::AlignCenter), tr_("CONSUMER"));

    const QFont countryFont = pulse::fontOf(base, 400, 8);
    const QFontMetrics countryMetrics(countryFont);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = X + 14 + 16 * i;
        // Stops before the rows reach the legend. With X at 120 and a height of 300, rows start at
        // 134 and the ninth, at 262, is the last one drawn.
        if (y > H - 33)
            break;
        const Row& row = m_rows.at(i);
        dense::zebraRow(p, cell(10, y, R - 10, y + 15), i, 0.0, 0);
        p.setFont(countryFont);
        p.setPen(kTextPrimary);
        // The name is translated before it is shortened, since the translated length is what has
        // to fit. The limit of W - 168 is 2 pixels less than the box: 192 of 194 at the minimum
        // width of 360.
        p.drawText(cell(14, y, R - 152, y + 15), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   countryMetrics.elidedText(trCountry(row.country), Qt::ElideRight, W - 168));
        paintCell(p, cell(R - 149, y + 1, R - 80, y + 14), row.hasBci, row.bci, row.hasBciChange, row.bciChange);
        paintCell(p, cell(R - 79, y + 1, R - 10, y + 14), row.hasCci, row.cci, row.hasCciChange, row.cciChange);
    }
    p.setFont(base);

    // The separator is part of the inserted text, so a reply without a date leaves no dangling dot
    // in the legend.
    const QString asOfPart = m_asOf.isEmpty() ? QString() : QStringLiteral(" \u00b7 %1").arg(m_asOf);
    dense::legendFooter(p, rect, tr_("index 100 = trend \u00b7 above blue / below red%1").arg(asOfPart),
                        {{tr_("above"), kLong}, {tr_("below"), kShort}}, true);
}

} // namespace quorvane
