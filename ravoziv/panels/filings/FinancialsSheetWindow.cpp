// The as-filed statements sheet; see FinancialsSheetWindow.h.
#include "panels/filings/FinancialsSheetWindow.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "panels/filings/FilingRows.h"
#include "panels/filings/filings.h"
#include "core/Translation.h"
#include "panels/kit/CompanyRequest.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

using namespace filings;

// Fetches one company's statements, turns the reply into rows of figures and paints them as a
// table with year-over-year and trend columns. A request starts from the timer, a showing or a
// symbol change, and its answer comes back through onSheet or onSheetFailed. onSheet does the
// parsing and adds the computed rows once, so painting only reads the stored members. Periods and
// row values share one index with the latest at 0, and painting reverses it to put the latest on
// the right. A failure leaves the last sheet in place.
constexpr int kSixHoursMs = 21600000;

struct Section {
    const char* key;
    const char* caption;
};
// The order here is the order on screen, and the key is matched against each row's section. The
// captions hold a non-ASCII dot, so they are read as UTF-8 when painted.
constexpr Section kSections[] = {
    {"income", "INCOME STATEMENT \u00b7 quarterly"},
    {"balance", "BALANCE SHEET \u00b7 at quarter end"},
    {"cashflow", "CASH FLOW \u00b7 quarterly"},
};

struct Margin {
    const char* name;
    const char* numerator;
};
// Each margin divides the row with the numerator key by the revenue row. The names are only marked
// for translation here; painting looks them up, so the stored rows stay in English.
constexpr Margin kMargins[] = {
    {QT_TR_NOOP("Gross margin"), "grossProfit"},
    {QT_TR_NOOP("Operating margin"), "opIncome"},
    {QT_TR_NOOP("Net margin"), "netIncome"},
};

// The first match wins when a key occurs twice, and -1 means the key is absent. The index holds
// only until the next insertion above it.
int firstWithKey(const QList<FinancialsSheetWindow::Row>& rows, const QString& key) {
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).key == key)
            return i;
    return -1;
}

// Every period starts as NaN, so a caller writes only the figures it can work out and the rest
// paint as dashes. The computed flag makes painting indent and mute the label and translate it as
// the terminal's own text.
FinancialsSheetWindow::Row computedRow(const QString& section, const QString& label, const QString& key,
                                       const QString& unit, int periods) {
    FinancialsSheetWindow::Row row;
    row.section = section;
    row.label = label;
    row.key = key;
    row.unit = unit;
    row.computed = true;
    row.values.fill(kNaN, periods);
    row.derived.fill(false, periods);
    return row;
}

// Swaps the ASCII hyphen that printf-style formatting writes for the minus sign cellText uses, so
// both kinds of figure show the same sign.
QString minusSigned(QString text) { return text.replace(QLatin1Char('-'), QChar(0x2212)); }

QString cellText(double v, const QString& unit) {
    // The size is formatted without its sign and the minus is put in front afterwards, so it
    // stands before the dollar mark rather than between the mark and the digits.
    const double m = std::fabs(v);
    QString text;
    if (unit == QLatin1String("USD"))
        text = dense::fmtCompactDollars(m);
    else if (unit == QLatin1String("shares"))
        text = dense::fmtCompactCount(m);
    else if (unit == QLatin1String("USD-shares"))
        text = QStringLiteral("$") + numtext::number(m, 'f', 2);
    else
        text = numtext::number(m, 'f', 1) + QLatin1Char('%');
    return v < 0 ? QString(QChar(0x2212)) + text : text;
}

} // namespace

FinancialsSheetWindow::FinancialsSheetWindow(EngineHandle*, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent),
      m_fetch(new company::CompanyFetch(QString::fromLatin1(kPath), QStringLiteral("symbol"), 30000, this)),
      m_refreshTimer(new QTimer(this)) {
    setMinimumSize(640, 360);
    // Qt does not clear the background of an opaque widget, so paintContent has to fill the whole
    // area before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    company::routeReplies(m_fetch, this, &FinancialsSheetWindow::onSheet, &FinancialsSheetWindow::onSheetFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &FinancialsSheetWindow::refresh);
    m_refreshTimer->start(kSixHoursMs);
    m_symbol = company::followSymbol(bus, this);
    refresh();
}

// The 292 pixels set aside hold the labels, the YoY and trend columns and the margins. At 640 wide
// with eight periods, 348 remain, 348 / 62 gives 5 columns, and each is 348 / 5 = 69 wide. The
// count aims for at least two but never exceeds the periods at hand or eight; with no periods the
// empty result also avoids a division by zero.
FinancialsSheetWindow::Columns FinancialsSheetWindow::columnsFor(int width, int periodCount) {
    const int avail = width - 292;
    int n = std::max(2, avail / 62);
    n = std::min({n, periodCount, 8});
    if (n <= 0)
        return {};
    return {n, avail / n};
}

void FinancialsSheetWindow::refresh() {
    // A hidden panel sends no request, even when the timer fires or the symbol changes. showEvent
    // makes up for it, as Qt already counts the widget as visible by then.
    if (!isVisible())
        return;
    m_fetch->fetch(company::requestSymbol(m_symbol));
}

void FinancialsSheetWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

void FinancialsSheetWindow::onSymbolChanged(const QString& symbol) {
    // Announcing the current symbol again is ignored, so it neither clears the sheet nor starts
    // another request.
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_periods.clear();
    m_rows.clear();
    m_noFiler = false;
    // The last company's answer, and its retries, must never land under the new name, also
    // when this change comes while hidden and no new request goes out.
    m_fetch->drop();
    refresh();
    markContentDirty();
}

void FinancialsSheetWindow::onSheet(const QByteArray& bytes) {
    // The members are replaced only after the reply has parsed, so an unreadable one leaves the
    // last good periods and rows on screen.
    const auto root = replyOrBadJson(bytes, m_error);
    if (!root) {
        markContentDirty();
        return;
    }
    m_noFiler = root->value(QLatin1String("data_state")).toString() == QLatin1String("no_filer");
    m_periods.clear();
    for (const QJsonValue& v : root->value(QLatin1String("periods")).toArray())
        m_periods << v.toObject().value(QLatin1String("label")).toString();
    const int P = int(m_periods.size());
    // This is worked out over all the periods sent, not just the columns that fit, so a narrow
    // panel can still compare with a quarter it does not show.
    m_yearAgo = yearAgoPeriod(m_periods);
    m_rows.clear();
    for (const QJsonValue& v : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        Row row;
        row.section = o.value(QLatin1String("section")).toString();
        row.label = o.value(QLatin1String("label")).toString();
        row.key = o.value(QLatin1String("key")).toString();
        // cellText compares against the dash form, so "USD/shares" has to become "USD-shares" here
        // to be shown as dollars with two decimals.
        row.unit = o.value(QLatin1String("unit")).toString().replace(QLatin1Char('/'), QLatin1Char('-'));
        const QJsonArray values = o.value(QLatin1String("values")).toArray();
        const QJsonArray derived = o.value(QLatin1String("derived")).toArray();
        // Every row is brought to exactly P entries: a short array is padded with NaN and a long
        // one cut. The loops below index by period without checking lengths and rely on this.
        for (int i = 0; i < P; ++i) {
            const QJsonValue value = i < values.size() ? values.at(i) : QJsonValue();
            // Null, text and missing entries become NaN rather than 0, so a gap in the filings
            // cannot pass for a filed zero.
            row.values << (value.isDouble() ? value.toDouble() : kNaN);
            row.derived << (i < derived.size() && derived.at(i).toInt() == 1);
        }
        m_rows << row;
    }

    const int revenue = firstWithKey(m_rows, QStringLiteral("revenue"));
    for (const Margin& margin : kMargins) {
        const int numerator = firstWithKey(m_rows, QLatin1String(margin.numerator));
        if (revenue < 0 || numerator < 0)
            continue;
        const QString name = QLatin1String(margin.name);
        Row row = computedRow(QStringLiteral("income"), name, name, QStringLiteral("pct"), P);
        const Row& num = m_rows.at(numerator);
        // Revenue is looked up again because a margin inserted on an earlier pass may have moved
        // it down; the index taken before the loop only proves that the row exists.
        const Row& rev = m_rows.at(firstWithKey(m_rows, QStringLiteral("revenue")));
        for (int i = 0; i < P; ++i) {
            const double n = num.values.at(i);
            const double r = rev.values.at(i);
            // A gross profit of 45 on revenue of 120 gives 37.5. When either figure is missing or
            // revenue is zero, the period keeps its NaN.
            if (!std::isnan(n) && !std::isnan(r) && r != 0)
                row.values[i] = n / r * 100.0;
        }
        // The margin goes directly under its numerator. The insertion comes last because it can
        // move the list's elements, after which num and rev would no longer be valid.
        m_rows.insert(numerator + 1, row);
    }
    // These indexes are taken after the margins have gone in, since those insertions shift the
    // rows below them.
    const int ocf = firstWithKey(m_rows, QStringLiteral("ocf"));
    const int capex = firstWithKey(m_rows, QStringLiteral("capex"));
    if (ocf >= 0 && capex >= 0) {
        Row row = computedRow(QStringLiteral("cashflow"), QStringLiteral(QT_TR_NOOP("Free cash flow")),
                              QStringLiteral("fcf"), QStringLiteral("USD"), P);
        for (int i = 0; i < P; ++i) {
            const double o = m_rows.at(ocf).values.at(i);
            const double c = m_rows.at(capex).values.at(i);
            if (!std::isnan(o) && !std::isnan(c))
                row.values[i] = o - c; // capital expenditure keeps the sign it was filed with
        }
        // Free cash flow sits right under capital expenditure. Operating cash flow of 30 with
        // expenditure of 12 gives 18, and a period lacking either figure stays NaN.
        m_rows.insert(capex + 1, row);
    }
    m_lastOk = OwnStamp::now();
    m_error.clear();
    markContentDirty();
}

void FinancialsSheetWindow::onSheetFailed(const QString& message) {
    // Rows, periods and the time of the last good reply are left alone, so a sheet already shown
    // stays up and the message only feeds the header status. Without a sheet, the empty note
    // carries it.
    m_error = message;
    markContentDirty();
}

void FinancialsSheetWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int w = rect.width();
    // Keeps a 17-pixel strip free for the legend; the row loop stops before it.
    const int bottom = rect.height() - 17;
    // LIVE says statements are on screen: not before the first reply, not over "Loading
    // statements…" after a reply without any, not over the no-filer note.
    const dense::StatusText status = dense::freshnessStatus(m_lastOk, hasSheet(), m_error);
    // The title is looked up with the symbol as its placeholder, then handed over as final.
    const int H = dense::panelHeader(p, w, tr_("FINANCIALS \u2014 %1 \u00b7 as filed").arg(m_symbol), status.text,
                                     status.colour, QStringLiteral("view.panel.financialsSheet"), true);
    const QRect messageArea = span(rect.left() + 16, H, rect.right() - 16, rect.bottom());
    // Tested before the empty check, because a company without filings may also send no rows and
    // would otherwise seem to be loading forever.
    if (m_noFiler) {
        // Composed from its row with the symbol in it, so the note is handed over as final.
        dense::honestEmpty(
            p, messageArea,
            tr_("%1 has no SEC filings \u2014 pick a US-listed stock (the megacaps, any chain name)").arg(m_symbol),
            true);
        return;
    }
    if (m_rows.isEmpty() || m_periods.isEmpty()) {
        dense::honestEmpty(p, messageArea,
                           m_error.isEmpty() ? QStringLiteral("Loading statements\u2026")
                                             : QStringLiteral("Statements unavailable \u2014 %1").arg(m_error));
        return;
    }

    const Columns cols = columnsFor(w, int(m_periods.size()));
    const int N = cols.count;
    const int colW = cols.width;
    QFont valueFont = p.font();
    valueFont.setWeight(QFont::Normal);
    valueFont.setPointSizeF(8);
    QFont boldFont = valueFont;
    boldFont.setWeight(QFont::Bold);
    QFont labelFont = p.font();
    labelFont.setWeight(QFont::Normal);
    labelFont.setPointSizeF(9);
    // The columns are placed left to right once; an Arabic desk reads them from the right, the
    // latest quarter last as it reads. A trend line keeps time running left to right in its box.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    // Each cell ends five pixels before the next column starts, which leaves room for the dot that
    // marks a derived figure. With 69-pixel columns the first cell spans 158 to 222 and the second
    // starts at 227.
    const auto periodCell = [&](int k, int y1, int y2) { return span(158 + k * colW, y1, 153 + (k + 1) * colW, y2); };
    const auto yoyCell = [&](int y1, int y2) { return span(158 + N * colW, y1, 205 + N * colW, y2); };

    p.setFont(boldFont);
    p.setPen(kAccentDim);
    // A quarter written out in the trader's language ("2025年第3四半期") is set smaller to keep
    // to its column rather than run into the next quarter's head.
    for (int k = 0; k < N; ++k)
        dense::fittedCaption(p, side.box(periodCell(k, H + 2, H + 16)), right, uiQuarterShown(m_periods.at(N - 1 - k)),
                             0.6);
    p.drawText(side.box(yoyCell(H + 2, H + 16)), right, tr_("YoY"));
    p.drawText(side.box(span(210 + N * colW, H + 2, 279 + N * colW, H + 16)), right, tr_("trend"));

    int y = H + 17;
    // The stripe count runs on through all the sections, so a new heading does not restart the
    // pattern.
    int zebra = 0;
    // The inner break leaves only the rows of one section; this flag then ends the outer loop as
    // well.
    bool full = false;
    for (const Section& section : kSections) {
        if (full)
            break;
        QList<const Row*> rows;
        for (const Row& r : m_rows)
            if (r.section == QLatin1String(section.key))
                rows << &r;
        if (rows.isEmpty())
            continue;
        // Too little height ends the sheet here instead of skipping the section, so a later
        // section is never drawn in its place.
        if (y + 33 > bottom)
            break;
        y = dense::sectionBanner(p, 10, y + 2, w - 20, QString::fromUtf8(section.caption), 15) + 1;
        for (const Row* r : rows) {
            if (y + 17 > bottom) {
                full = true;
                break;
            }
            dense::zebraRow(p, side.box(span(10, y, w - 11, y + 16)), zebra);
            if (r->computed) {
                p.setFont(valueFont);
                p.setPen(kTextMuted);
                // A computed row's label is the terminal's own English; the others are the filer's.
                p.drawText(side.box(span(22, y, 155, y + 16)), left, tr_(r->label));
            } else {
                p.setFont(labelFont);
                p.setPen(kTextPrimary);
                // The standard statement lines read in the trader's language; a line the filer
                // named itself has no row and stays as filed.
                p.drawText(side.box(span(12, y, 145, y + 16)), left,
                           QFontMetrics(labelFont).elidedText(trServiceSentence(r->label), Qt::ElideRight, 134));
            }
            // The figures are drawn left to right in their places, so each keeps its sign before it.
            const Qt::LayoutDirection desk = p.layoutDirection();
            p.setLayoutDirection(Qt::LeftToRight);
            for (int k = 0; k < N; ++k) {
                // Columns run from oldest to latest while the values run the other way. With five
                // columns, k = 0 reads index 4 and k = 4 reads index 0, the latest quarter.
                const int idx = N - 1 - k;
                const bool rightmost = k == N - 1;
                const double v = idx < r->values.size() ? r->values.at(idx) : kNaN;
                const QRect cell = periodCell(k, y, y + 16);
                p.setFont(rightmost ? boldFont : valueFont);
                // NaN is tested first because it fails the comparison with zero and would
                // otherwise take the colour of an ordinary figure. A negative figure keeps its own
                // colour in the latest column too, where only the bold type then sets it apart.
                p.setPen(std::isnan(v) ? kTextDimmed : v < 0 ? kShort : rightmost ? kTextPrimary : kTextMuted);
                p.drawText(side.box(cell), right, std::isnan(v) ? QStringLiteral("\u2014") : cellText(v, r->unit));
                if (!std::isnan(v) && idx < r->derived.size() && r->derived.at(idx)) {
                    // The dot is drawn across the cell's right edge into the gap, so the figure
                    // itself stays aligned with those above and below it.
                    p.setPen(kAccentDim);
                    p.drawText(side.box(span(cell.right() - 2, y, cell.right() + 3, y + 16)), left,
                               QStringLiteral("\u00b7"));
                }
            }
            p.setFont(valueFont);
            const double latest = r->values.isEmpty() ? kNaN : r->values.at(0);
            // The same fiscal quarter a year back, wherever the filings put it.
            const double base = m_yearAgo >= 0 && m_yearAgo < r->values.size() ? r->values.at(m_yearAgo) : kNaN;
            // A zero base has no percentage change, so it gets the same dash as a missing figure
            // or a missing year-ago quarter.
            if (std::isnan(latest) || std::isnan(base) || base == 0) {
                p.setPen(kTextDimmed);
                p.drawText(side.box(yoyCell(y, y + 16)), right, QStringLiteral("\u2014"));
            } else {
                // Dividing by the size of the base makes the sign follow the direction of change:
                // from −50 to −20 is +60%, not −60%. Margin rows are compared in the same relative
                // way, so 30% to 37.5% reads +25%. Colour and text both use the value asShown
                // returns.
                const double change = numtext::asShown((latest - base) / std::fabs(base) * 100.0, 0);
                p.setPen(change >= 0 ? kLong : kShort);
                p.drawText(side.box(yoyCell(y, y + 16)), right, minusSigned(numtext::asprintf("%+.0f%%", change)));
            }
            p.setLayoutDirection(desk);
            QList<double> trend;
            // Walking backwards gives oldest to latest, as the line is drawn. It takes in all the
            // periods, including those without a column, and closes up over missing ones.
            for (auto it = r->values.crbegin(); it != r->values.crend(); ++it)
                if (std::isfinite(*it))
                    trend << *it;
            // Fewer than three usable points leave the trend box empty. The end colour compares
            // the latest usable value with the oldest one.
            if (trend.size() >= 3)
                dense::sparkline(p, QRectF(side.box(span(210 + N * colW, y + 3, 277 + N * colW, y + 13))), trend,
                                 kTextMuted, kNaN, false, trend.last() >= trend.first() ? kLong : kShort);
            ++zebra;
            y += 17;
        }
    }

    // Drawn only beneath a table: the early returns above leave before it, as their notes have no
    // figures to explain.
    dense::legendFooter(
        p, rect,
        QStringLiteral("SEC XBRL, as filed (10-Q/10-K, latest filing wins) \u00b7 \u00b7 = fiscal Q4 "
                       "derived FY\u22129M \u00b7 margins + FCF computed from filed rows \u00b7 YoY = vs "
                       "4 quarters back"),
        {{QStringLiteral("growth"), kLong}, {QStringLiteral("decline"), kShort}}, false);
}

} // namespace quorvane
