// The bank failures panel; see BankStressWindow.h. Its frame is the wires' (panels/scanners/wire.h).
#include "panels/rates/BankStressWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"

namespace quorvane {

// Fetches a list of failed banks on a timer and paints it as a four-column table. The timer calls
// refresh, the fetcher answers through onFetched or onFetchFailed, and each of these updates the
// state and marks the content dirty for paintContent. A reply that cannot be read is handed on to
// onFetchFailed. A failure changes the status text and leaves m_rows alone, so the last table
// stays up under the new status.
BankStressWindow::BankStressWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()) {
    setMinimumSize(420, 240);
    // This tells Qt that the widget paints all its own pixels, so Qt does not clear the background
    // first. A paint that left a part uncovered would show old content there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &BankStressWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &BankStressWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &BankStressWindow::refresh);
    // One hour in milliseconds. The first tick comes after a full hour, so the constructor also
    // calls refresh itself, once the signals are connected.
    m_refreshTimer->start(3600000);
    refresh();
}

void BankStressWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

QColor BankStressWindow::costColour(const Row& row) {
    // An unknown cost is stored as 0, so it must be caught before the comparison or it would be
    // coloured as a small cost. A known cost of 0 does take kAccent.
    if (!row.costKnown)
        return kTextMuted;
    return row.cost >= 1e8 ? kShort : kAccent;
}

void BankStressWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    // Rows are gathered apart and replace m_rows in one step. Unlike a failure, a readable reply
    // with no named bank empties the table.
    QList<Row> rows;
    for (const QJsonValue& value : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        Row row;
        row.name = o.value(QLatin1String("name")).toString();
        if (row.name.isEmpty())
            continue;
        row.location = o.value(QLatin1String("location")).toString();
        row.date = o.value(QLatin1String("date")).toString();
        // Missing assets become 0, which the painter shows as a dash, so they need no flag. A cost
        // of 0 is painted as a figure, and that is why cost has one.
        row.assets = o.value(QLatin1String("assets")).toDouble();
        const QJsonValue cost = o.value(QLatin1String("cost"));
        row.costKnown = cost.isDouble();
        row.cost = row.costKnown ? cost.toDouble() : 0.0;
        rows.append(row);
    }
    m_rows = rows;
    // Set after m_rows is replaced, since the status depends on whether the new list has rows.
    m_statusText = feed::replyStatus(!m_rows.isEmpty());
    markContentDirty();
}

void BankStressWindow::onFetchFailed(const QString& error) {
    m_statusText = feed::failureStatus(!m_rows.isEmpty(), error, feed::Separator::EmDash);
    markContentDirty();
}

void BankStressWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = rect.width();
    const int H = rect.height();
    wire::header(p, rect, tr_("BANK STRESS MONITOR"), m_statusText, wire::statusColour(m_statusText));
    // The middle of the panel repeats the status when it begins with "OFFLINE", and otherwise says
    // that data is awaited. The choice hangs on that prefix, so the wording of the status text
    // matters here.
    if (m_rows.isEmpty()) {
        wire::centredText(p, rect,
                          m_statusText.startsWith(QLatin1String("OFFLINE"))
                              ? m_statusText
                              : QStringLiteral(QT_TR_NOOP("Awaiting data\u2026")),
                          9.5);
        return;
    }
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    wire::heading(p, side, 10, 75, tr_("Failed"));
    wire::heading(p, side, 80, W - 147, tr_("Bank \u00b7 Location"));
    wire::heading(p, side, W - 142, W - 81, tr_("Assets"), Qt::AlignRight);
    wire::heading(p, side, W - 76, W - 15, tr_("DIF Cost"), Qt::AlignRight);
    wire::rule(p, wire::kRuleY, W);

    const QFont body = wire::font(wire::baseFont(), 9, 400);
    // The bottom strip belongs to the footer.
    for (int i = 0; i < m_rows.size(); ++i) {
        const QRect band = wire::rowBand(i, W);
        // At the least height of 240 a row may start no lower than 205, while the footer text
        // begins at 224.
        if (band.top() > H - 35)
            break;
        const Row& r = m_rows.at(i);
        wire::zebra(p, band, i);
        const int top = band.top();
        const int bottom = band.bottom();
        wire::cell(p, side, wire::box(10, top, 75, bottom), r.date, kTextMuted, body);
        // A bank without a location shows its name alone, with no trailing separator. The
        // two-argument arg fills both places in one pass, so a "%2" inside a name is left as it
        // is.
        const QString bank = r.location.isEmpty() ? r.name : QStringLiteral("%1 \u00b7 %2").arg(r.name, r.location);
        // The cell spans W - 227 pixels from edge to edge, and the text gets one less. At a width
        // of 420 that is 192.
        wire::cell(p, side, wire::box(80, top, W - 147, bottom), bank, kTextPrimary, body, Qt::AlignLeft, W - 228);
        wire::cell(p, side, wire::box(W - 142, top, W - 81, bottom),
                   r.assets > 0 ? dense::fmtCompactDollars(r.assets) : wire::dash(), kTextMuted, body, Qt::AlignRight);
        wire::cell(p, side, wire::box(W - 76, top, W - 15, bottom),
                   r.costKnown ? dense::fmtCompactDollars(r.cost) : wire::dash(), costColour(r), body, Qt::AlignRight);
    }
    p.setFont(wire::font(wire::baseFont(), 8, 400));
    p.setPen(kTextMuted);
    // The box takes the full width between the margins, so side.align alone is enough to move the
    // text to the other end.
    p.drawText(wire::box(10, H - 16, W - 11, H - 3), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("Resolution cost to the Deposit Insurance Fund"));
}

} // namespace quorvane
