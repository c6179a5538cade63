// The CDS tape; see CdsWindow.h. Its rows are 18 pixels apart, one less than the other wires.
#include "panels/rates/CdsWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"

namespace quorvane {

namespace {
// The report actions of the swap data repository, by their codes; the code stays what the colour
// and the log read, the word is the trader's.
constexpr wire::SensedWord kCdsActions[] = {
    {"NEW", "NEW (swap report action)"},
    {"TERM", "TERM (swap report action)"},
    {"MODIFY", "MODIFY (swap report action)"},
    {"CORRECT", "CORRECT (swap report action)"},
};
} // namespace

// Fetches credit default swap trade reports and paints them as a tape of time, reference, notional
// and action. The timer drives refresh, and the fetcher's two signals lead to onFetched or
// onFetchFailed, which set the status and mark the content dirty. Rows and their report date are
// replaced together by a readable reply and both survive a failure, so the footer's date keeps
// belonging to the rows above it. paintContent measures the action words before it places the
// columns, because the notional column ends where the action column's width lets it.
CdsWindow::CdsWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()) {
    setMinimumSize(380, 240);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &CdsWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &CdsWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &CdsWindow::refresh);
    // Thirty minutes in milliseconds. The timer does not fire at once, so the first fetch is the
    // direct refresh call after it.
    m_refreshTimer->start(1800000);
    refresh();
}

void CdsWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

QString CdsWindow::notionalText(const Trade& t) {
    // Written as a negated test so that a NaN gets the dash as well as zero and negative values;
    // "notional <= 0" would let a NaN through.
    if (!(t.notional > 0))
        return wire::dash();
    return dense::fmtCompactDollars(t.notional) + (t.capped ? QStringLiteral("+") : QString());
}

QColor CdsWindow::actionColour(const QString& action) {
    // The test is on the prefix, so a longer code such as "NEWT" is coloured like "NEW". An empty
    // action matches neither and falls to the muted colour.
    if (action.startsWith(QLatin1String("NEW")))
        return kLong;
    if (action.startsWith(QLatin1String("TERM")))
        return kShort;
    return kTextMuted;
}

void CdsWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    // Taken before the trades are read, so a readable reply without trades still moves the date. A
    // reply without a date clears it.
    m_asOf = root->value(QLatin1String("date")).toString();
    QList<Trade> rows;
    for (const QJsonValue& value : root->value(QLatin1String("trades")).toArray()) {
        const QJsonObject o = value.toObject();
        Trade t;
        t.reference = o.value(QLatin1String("reference")).toString();
        // The reference is the one field a trade must have. The others may be missing and read as
        // empty text, 0 or false.
        if (t.reference.isEmpty())
            continue;
        t.time = o.value(QLatin1String("time")).toString();
        t.action = o.value(QLatin1String("action")).toString();
        t.notional = o.value(QLatin1String("notional")).toDouble();
        t.capped = o.value(QLatin1String("capped")).toBool();
        rows.append(t);
    }
    // The whole list is swapped once the reply has been read, and the status on the next line is
    // judged from the new list.
    m_rows = rows;
    m_statusText = feed::replyStatus(!m_rows.isEmpty());
    markContentDirty();
}

void CdsWindow::onFetchFailed(const QString& error) {
    // With rows held the status can still speak of old data, so m_rows is passed as it stands and
    // not cleared.
    m_statusText = feed::failureStatus(!m_rows.isEmpty(), error, feed::Separator::EmDash);
    markContentDirty();
}

void CdsWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = rect.width();
    const int H = rect.height();
    wire::header(p, rect, tr_("CDS ACTIVITY MONITOR"), m_statusText, wire::statusColour(m_statusText));
    // Returning here leaves out the headings and footer too, so an empty panel shows just the
    // header and one centred line.
    if (m_rows.isEmpty()) {
        wire::centredText(p, rect,
                          m_statusText.startsWith(QLatin1String("OFFLINE"))
                              ? m_statusText
                              : QStringLiteral(QT_TR_NOOP("Awaiting DTCC credit SDR\u2026")),
                          9.5);
        return;
    }
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const QFont body = wire::font(wire::baseFont(), 9, 400);
    const QFont bold = wire::font(wire::baseFont(), 9, 700);
    // The action column takes the widest action word of the trader's language, and the notionals
    // end 10 px before it: at 48 px "CORRECT" showed as "CORRE…", and a notional stood 4 px from
    // its action, as one text ("$91M NEW"). The notionals keep room for "$110M+".
    int actionWidth = 48;
    {
        const QFontMetrics boldMetrics(bold);
        for (const wire::SensedWord& w : kCdsActions) {
            // The translated word is measured, not the code, and in bold, because that is how the
            // rows draw it.
            const QString shown = wire::shownServiceWord(QString::fromLatin1(w.word), kCdsActions);
            actionWidth = std::max(actionWidth, boldMetrics.horizontalAdvance(shown) + 1);
        }
        const QFontMetrics headMetrics(wire::font(wire::baseFont(), 8, 700));
        // The heading is measured in its own smaller font and may widen the column as well. The
        // limit of 72 is applied last and so wins: a word 60 wide gives 61, one 80 wide gives 72.
        actionWidth = std::min(std::max(actionWidth, headMetrics.horizontalAdvance(tr_("Action")) + 1), 72);
    }
    // The column's right edge is fixed at W - 15 and it grows leftwards. With a width of 72 the
    // notionals run from W - 140 to W - 96, and with 48 they run to W - 72.
    const int actionLeft = W - 15 - actionWidth + 1;
    const int notionalRight = actionLeft - 10;
    wire::heading(p, side, 10, 51, tr_("Time"));
    wire::heading(p, side, 56, W - 145, tr_("Reference"));
    wire::heading(p, side, W - 140, notionalRight, tr_("Notional"), Qt::AlignRight);
    wire::heading(p, side, actionLeft, W - 15, tr_("Action"));
    wire::rule(p, wire::kRuleY, W);

    for (int i = 0; i < m_rows.size(); ++i) {
        const int top = wire::kFirstRowTop + 18 * i;
        // At a height of 240 the last row may start at 206 and ends at 223, just above the footer
        // box at 225.
        if (top > H - 34)
            break;
        // One pixel above the next row's top, so neighbouring stripes meet without overlapping.
        const int bottom = top + 17;
        const Trade& t = m_rows.at(i);
        wire::zebra(p, wire::box(10, top, W - 11, bottom), i);
        wire::cell(p, side, wire::box(10, top, 51, bottom), t.time, kTextMuted, body);
        wire::cell(p, side, wire::box(56, top, W - 145, bottom), t.reference, kTextPrimary, body, Qt::AlignLeft,
                   W - 202);
        // Notionals of 25 million and more are accented. A missing one is stored as 0, so its dash
        // takes the primary colour.
        wire::cell(p, side, wire::box(W - 140, top, notionalRight, bottom), notionalText(t),
                   t.notional >= 2.5e7 ? kAccent : kTextPrimary, body, Qt::AlignRight);
        // A trade without an action leaves the cell blank, with no dash. The colour is chosen from
        // the raw code and the text from the translated word, so a translation cannot change the
        // colour.
        if (!t.action.isEmpty())
            wire::cell(p, side, wire::box(actionLeft, top, W - 15, bottom),
                       wire::shownServiceWord(t.action, kCdsActions), actionColour(t.action), bold, Qt::AlignLeft,
                       actionWidth);
    }
    // The underscores are replaced in a copy, so asOf() keeps returning the date as the feed sent
    // it.
    QString date = m_asOf;
    date.replace(QLatin1Char('_'), QLatin1Char('-'));
    p.setFont(wire::font(wire::baseFont(), 8, 400));
    p.setPen(kTextMuted);
    p.drawText(wire::box(10, H - 15, W - 11, H - 2), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("DTCC credit SDR \u00b7 %1 \u00b7 notionals reporting-capped (+)")
                   .arg(date.isEmpty() ? wire::dash() : date));
}

} // namespace quorvane
