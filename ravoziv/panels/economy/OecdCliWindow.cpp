// The leading indicators panel; see OecdCliWindow.h. The footer's date follows every good reply:
// a date kept from the first reply would stamp a month-old vintage on this month's rows.
#include "panels/economy/OecdCliWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/economy/pulse.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

OecdCliWindow::OecdCliWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()) {
    setMinimumSize(320, 240);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &OecdCliWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &OecdCliWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &OecdCliWindow::refresh);
    m_refreshTimer->start(21600000);
    refresh();
}

void OecdCliWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

// Coloured as the change shows at two decimals: one that reads 0.00 is neither a rise nor a fall.
QColor OecdCliWindow::changeColour(double change) {
    if (change >= 0.005)
        return kLong;
    return change <= -0.005 ? kShort : kTextMuted;
}

void OecdCliWindow::onFetched(const QByteArray& body) {
    const auto root = feed::replyObject(body);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    QList<Row> rows;
    QString asOf;
    for (const QJsonValue& v : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        Row row;
        row.country = o.value(QLatin1String("country")).toString();
        if (row.country.isEmpty())
            continue;
        // A reading the feed lacks is a dash in the muted colour, never a CLI of 0.0, which on an
        // index centred on 100 reads as the deepest contraction there is.
        row.cli = feed::figureOrGap(o.value(QLatin1String("cli")));
        row.change = feed::figureOrGap(o.value(QLatin1String("change")));
        if (asOf.isEmpty())
            asOf = o.value(QLatin1String("date")).toString();
        rows.append(row);
    }
    m_rows = rows;
    m_asOfDate = asOf;
    m_statusText = feed::replyStatus(!m_rows.isEmpty());
    markContentDirty();
}

void OecdCliWindow::onFetchFailed(const QString& error) {
    m_statusText = feed::failureStatus(!m_rows.isEmpty(), error, feed::Separator::EmDash);
    markContentDirty();
}

void OecdCliWindow::paintContent(QPainter& p, const QRect& rect) {
    using rates::span;
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = rect.width();
    const int H = rect.height();
    const int R = W - 1;
    pulse::paintBandHeader(p, rect, tr_("LEADING INDICATORS"), m_statusText);
    if (m_rows.isEmpty()) {
        pulse::paintCentredNote(p, rect, m_statusText, tr_("Awaiting data\u2026"));
        return;
    }
    const QFont base = p.font();

    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(span(x1, y1, x2, y2)); };
    p.setFont(pulse::fontOf(base, 700, 8));
    p.setPen(kColHeaderAmber);
    p.drawText(cell(10, 30, R - 174, 43), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Country"));
    p.drawText(cell(R - 167, 30, R - 94, 43), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("CLI"));
    p.drawText(cell(R - 87, 30, R - 16, 43), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("MoM"));
    p.setPen(kBorder);
    p.drawLine(cell(10, 45, R - 9, 45).topLeft(), cell(10, 45, R - 9, 45).topRight());

    const QFont rowFont = pulse::fontOf(base, 400, 9);
    const QFont countryFont = pulse::fontOf(base, 700, 9);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int T = 48 + 19 * i;
        if (T > H - 35)
            break;
        const int B = T + 18;
        const Row& row = m_rows.at(i);
        if (i % 2 == 0)
            p.fillRect(cell(10, T, R - 10, B), kZebra);
        p.setFont(countryFont);
        p.setPen(kTextPrimary);
        // A country's name in the trader's language may be longer than the English one.
        dense::fittedCaption(p, cell(10, T, R - 174, B), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                             trCountry(row.country));
        p.setFont(rowFont);
        p.setPen(!std::isfinite(row.cli) ? kTextMuted : row.cli >= 100 ? kLong : kShort);
        p.drawText(cell(R - 167, T, R - 94, B), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   numtext::asprintf("%.1f", row.cli));
        p.setPen(changeColour(row.change));
        p.drawText(cell(R - 87, T, R - 16, B), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   numtext::asprintfPlusOnZero("%+.2f", row.change));
    }

    p.setFont(pulse::fontOf(base, 400, 8));
    p.setPen(kTextMuted);
    p.drawText(cell(10, H - 15, R - 10, H - 2), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("CLI \u00b7 100 = trend \u00b7 %1").arg(m_asOfDate.isEmpty() ? pulse::dash() : m_asOfDate));
    p.setFont(base);
}

} // namespace quorvane
