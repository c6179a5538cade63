// The filing-based screener; see StockScreenerWindow.h.
#include "panels/filings/StockScreenerWindow.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/numtext.h"
#include "panels/filings/filings.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/jsonnum.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/CompanyRequest.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"

namespace quorvane {

namespace {

using namespace filings;

using Field = double StockScreenerWindow::Row::*;

// One row of the table that drives the screener: onRows reads `key` from the reply into `field`,
// paintContent draws head and cells from the same entry, and a click on a head sends `key` back as
// the sort order. A new figure therefore needs its entry here and a matching member in the row.
struct Column {
    const char* caption;
    const char* key;
    Field field;
    // The full step to the next column; text stops four pixels short of it, which keeps
    // neighbouring figures apart.
    int width;
    // Used for plain numbers; a dollar amount goes through fmtCompactDollars and ignores it.
    int decimals;
    bool dollars;
    bool sortable;
    bool signColoured;
};

using R = StockScreenerWindow::Row;
// The order matters beyond looks. mousePressEvent takes the first ten entries as the sortable
// ones, so a column that cannot be sorted belongs after them. The widths add up to 650, a sum that
// paintContent has built into the room it leaves for the company name; changing a width means
// changing that too.
constexpr Column kColumns[] = {
    {"REVENUE", "revenue", &R::revenue, 74, 0, true, true, false},
    {"GROWTH", "revenueGrowth", &R::revenueGrowth, 62, 1, false, true, true},
    {"GM", "grossMargin", &R::grossMargin, 54, 1, false, true, true},
    {"OM", "opMargin", &R::opMargin, 54, 1, false, true, true},
    {"NM", "netMargin", &R::netMargin, 54, 1, false, true, true},
    {"ROE", "roe", &R::roe, 54, 1, false, true, true},
    {"FCF", "fcf", &R::fcf, 70, 0, true, true, true},
    {"FCF%", "fcfMargin", &R::fcfMargin, 56, 1, false, true, true},
    {"D/E", "debtToEquity", &R::debtToEquity, 48, 2, false, true, false},
    {"CR", "currentRatio", &R::currentRatio, 44, 2, false, true, false},
    {"F", "fScore", &R::fScore, 34, 0, false, false, false},
    {"Z", "zDoublePrime", &R::zDoublePrime, 46, 2, false, false, false},
};

// Null, text and absent keys alike become NaN, which the table paints as a dash, so a figure not
// reported is never mistaken for 0.
double fieldNumber(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : kNaN;
}

} // namespace

StockScreenerWindow::StockScreenerWindow(EngineHandle*, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_bus(bus), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)) {
    setMinimumSize(820, 360);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held, and the row highlight
    // and hand cursor would not follow the pointer.
    setMouseTracking(true);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &StockScreenerWindow::onRows);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &StockScreenerWindow::onFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &StockScreenerWindow::refresh);
    m_refreshTimer->start(21600000);
    refresh();
}

// Screening and sorting are left to the service: the current choice goes out in the query, and the
// rows are shown in the order the reply has them. A click therefore changes the keys first and
// then calls this. While hidden nothing is sent, and showEvent asks with the keys as they stand by
// then.
void StockScreenerWindow::refresh() {
    if (!isVisible())
        return;
    m_fetcher->fetch(
        company::pathWithQuery(QString::fromLatin1(kPath),
                               {{QStringLiteral("screen"), m_screenKey},
                                {QStringLiteral("sort"), m_sortKey},
                                {QStringLiteral("dir"), m_descending ? QStringLiteral("desc") : QStringLiteral("asc")},
                                {QStringLiteral("limit"), QStringLiteral("120")}}),
        60000);
}

void StockScreenerWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

// A reply that cannot be read leaves the earlier rows, screens and counts in place and changes the
// status alone. A good one replaces them together, so the rule line, the counts and the rows come
// from the same answer.
void StockScreenerWindow::onRows(const QByteArray& bytes) {
    const auto root = replyOrBadJson(bytes, m_error);
    if (!root) {
        markContentDirty();
        return;
    }
    m_rows.clear();
    for (const QJsonValue& v : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        Row row{o.value(QLatin1String("ticker")).toString(), o.value(QLatin1String("name")).toString()};
        for (const Column& c : kColumns)
            row.*(c.field) = fieldNumber(o, c.key);
        // Has no column in the table, so the loop does not reach it.
        row.cashToAssets = fieldNumber(o, "cashToAssets");
        m_rows << row;
    }
    m_screens.clear();
    for (const QJsonValue& v : root->value(QLatin1String("screens")).toArray()) {
        const QJsonObject o = v.toObject();
        m_screens << ScreenDef{o.value(QLatin1String("key")).toString(), o.value(QLatin1String("label")).toString(),
                               o.value(QLatin1String("rule")).toString()};
    }
    const QJsonObject screen = root->value(QLatin1String("screen")).toObject();
    // No screen object in the reply means no filter is on, and the panel supplies its own words
    // for that; otherwise the label and rule are the service's.
    if (screen.isEmpty()) {
        m_screenLabel = LocaleText::fromEnglish("All filers");
        m_screenRule = LocaleText::fromEnglish("no filter \u2014 the whole universe, sorted");
    } else {
        m_screenLabel = LocaleText::asGiven(screen.value(QLatin1String("label")).toString());
        m_screenRule = LocaleText::asGiven(screen.value(QLatin1String("rule")).toString());
    }
    // A count the reply lacks stays empty and is painted as the missing mark, not as 0 filers.
    m_matched = jsonnum::count(root->value(QLatin1String("matched")));
    m_universe = jsonnum::count(root->value(QLatin1String("universe")));
    const QJsonObject period = root->value(QLatin1String("period")).toObject();
    // The period codes are the filers' own (CY2025 TTM, CY2025Q4I); only the words around them are
    // the trader's, so the line is composed where it is painted and follows a language switch.
    m_period = {period.value(QLatin1String("durations")).toString(), period.value(QLatin1String("prior")).toString(),
                period.value(QLatin1String("instants")).toString()};
    m_lastOk = OwnStamp::now();
    m_error.clear();
    markContentDirty();
}

// The rows stay usable after a failure; the message takes over the body only when there are none.
void StockScreenerWindow::onFailed(const QString& message) {
    m_error = message;
    markContentDirty();
}

void StockScreenerWindow::paintContent(QPainter& p, const QRect& rect) {
    // Painting also lays out the click targets. They are emptied first because the paint may stop
    // early: with no rows the chip is still placed, but no stale head or row can be hit. Entry i
    // of m_columnRects belongs to kColumns[i], and entry i of m_rowRects to m_rows[i], so both
    // lists must be filled without gaps.
    m_chipRect = QRect();
    m_columnRects.clear();
    m_rowRects.clear();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int w = rect.width();
    const dense::StatusText status = dense::freshnessStatus(m_lastOk, m_error.isEmpty(), m_error);
    const int H = dense::panelHeader(p, w, QStringLiteral("SCREENER \u2014 as filed"), status.text, status.colour,
                                     QStringLiteral("view.panel.stockScreener"), false);
    QFont small = p.font();
    small.setWeight(QFont::Normal);
    small.setPointSizeF(8);
    QFont smallBold = small;
    smallBold.setWeight(QFont::Bold);
    QFont rowFont = small;
    rowFont.setPointSizeF(9);

    // The chip, the rule line and the columns are placed left to right once; an Arabic desk reads
    // them from the right, and a click finds the column, row or chip where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    const auto place = [&side](int x1, int y1, int x2, int y2) { return side.box(span(x1, y1, x2, y2)); };
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    const Qt::LayoutDirection desk = p.layoutDirection();
    const QString chipText = QStringLiteral("\u25c2 %1 \u25b8").arg(m_screenLabel.text());
    const int tw = QFontMetrics(smallBold).horizontalAdvance(chipText);
    // The box is the text plus 7 pixels on either side. The width must be measured in smallBold,
    // the font the chip is drawn in.
    m_chipRect = place(10, H + 2, tw + 23, H + 16);
    p.fillRect(m_chipRect, QColor(20, 20, 26));
    p.setPen(kAccent);
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline from drawRect falls one pixel outside the rectangle at the right and
    // bottom, so it is drawn smaller to stay on the fill. The click area keeps its full size.
    p.drawRect(m_chipRect.adjusted(0, 0, -1, -1));
    p.setFont(smallBold);
    // Its arrows stay where a click on that half steps the screen: back at the left, on at the right.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(m_chipRect, Qt::AlignCenter, chipText);
    p.setLayoutDirection(desk);
    p.setFont(small);
    p.setPen(kTextMuted);
    p.drawText(place(tw + 34, H + 2, w - 11, H + 16), left, m_screenRule.text());
    p.setPen(kTextDimmed);
    // Set smaller, then elided, where a language's words run longer than the panel is wide: it
    // was cut mid-word at the edge.
    dense::fittedCaption(
        p, place(10, H + 19, w - 11, H + 31), left,
        // The verb agrees with the filers that match, the noun with all of them.
        trCount("%1 %2 matches \u00b7 %3 \u00b7 click a row to walk the desk to it",
                "%1 %2 match \u00b7 %3 \u00b7 click a row to walk the desk to it", m_matched.value_or(0))
            .arg(m_matched ? QString::number(*m_matched) : numtext::missing(),
                 trCountArg("of %1 filer", "of %1 filers", m_universe.value_or(0),
                            m_universe ? QString() : numtext::missing()),
                 tr_("%1 vs %2 \u00b7 balance sheet %3").arg(m_period.durations, m_period.prior, m_period.instants)));
    QColor rule = kTextDimmed;
    rule.setAlpha(70);
    p.fillRect(place(10, H + 34, w - 11, H + 34), rule);

    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, span(rect.left() + 16, H + 37, rect.right() - 16, rect.bottom()),
                           !m_error.isEmpty() ? tr_("Screener unavailable \u2014 %1").arg(m_error)
                                              : tr_("Building the universe from SEC filings \u2014 the first "
                                                    "run joins the whole market, then it is instant"),
                           true);
        return;
    }

    const int S = H + 37;
    // 728 is the 68 pixels before the name, the 650 of the columns and a right margin of 10. At
    // the minimum width of 820 the name gets 92, the columns start at 160 and end at 810. The
    // floor of 90 would hold the name open on a narrower panel.
    const int companyW = std::max(90, w - 728);
    p.setFont(smallBold);
    p.setPen(kAccentDim);
    p.drawText(place(10, S, 63, S + 14), left, tr_("SYM"));
    p.drawText(place(68, S, companyW + 61, S + 14), left, tr_("COMPANY"));
    int x = companyW + 68;
    for (const Column& c : kColumns) {
        // The arrow follows the panel's own sort key, so it moves as soon as a head is clicked,
        // before the sorted rows arrive.
        const bool sorted = m_sortKey == QLatin1String(c.key) && c.sortable;
        p.setPen(sorted ? kAccent : kAccentDim);
        // Desk abbreviations (GM, ROE, FCF) have no word of their own and stay as written.
        QString caption = trShown(QLatin1String(c.caption));
        if (sorted)
            caption += m_descending ? QStringLiteral(" \u2193") : QStringLiteral(" \u2191");
        // A head longer in the trader's language than its column is set smaller, then cut, never
        // run into the next one.
        dense::fittedCaption(p, place(x, S, x + c.width - 5, S + 14), right, caption);
        // The click area takes the whole column step, while the caption stops four pixels earlier,
        // so there are no dead strips between heads.
        m_columnRects << place(x, S, x + c.width - 1, S + 14);
        x += c.width;
    }

    const QFontMetrics rowMetrics(rowFont);
    // The boxes are placed already, so a figure keeps its sign before it ("\u22123.2").
    p.setLayoutDirection(Qt::LeftToRight);
    int y = H + 52;
    // Stops 17 pixels above the bottom, the room kept for the footer; rows beyond that are not
    // drawn and get no click area.
    for (int i = 0; i < m_rows.size() && y + 17 <= rect.height() - 17; ++i, y += 17) {
        const Row& row = m_rows.at(i);
        const QRect r = place(10, y, w - 11, y + 16);
        dense::zebraRow(p, r, i);
        // Laid over the zebra but under the text, and translucent, so the stripe still shows
        // through.
        if (i == m_hovered) {
            QColor hover = kAccent;
            hover.setAlpha(28);
            p.fillRect(r, hover);
        }
        m_rowRects << r;
        p.setFont(rowFont);
        p.setPen(kTextPrimary);
        p.drawText(place(12, y, 63, y + 16), left, row.ticker);
        p.setFont(small);
        p.setPen(kTextMuted);
        p.drawText(place(68, y, companyW + 59, y + 16), left,
                   rowMetrics.elidedText(row.name, Qt::ElideRight, companyW - 10));
        int cx = companyW + 68;
        for (const Column& c : kColumns) {
            double v = row.*(c.field);
            QString text;
            if (std::isnan(v)) {
                p.setPen(kTextDimmed);
                text = QStringLiteral("\u2014");
            } else {
                // Signed and coloured as written: one that writes as zero is no loss ("\u22120.0").
                if (!c.dollars)
                    v = numtext::asShown(v, c.decimals);
                text =
                    c.dollars ? dense::fmtCompactDollars(std::fabs(v)) : numtext::number(std::fabs(v), 'f', c.decimals);
                // The text was made from the absolute value so that the true minus character can
                // be set here instead of a hyphen.
                if (v < 0)
                    text.prepend(QChar(0x2212));
                p.setPen(!c.signColoured ? kTextMuted : v >= 0 ? kLong : kShort);
            }
            dense::fittedFigure(p, place(cx, y, cx + c.width - 5, y + 16), right, text);
            cx += c.width;
        }
    }

    // The footer has to be laid out in the trader's direction again.
    p.setLayoutDirection(desk);

    dense::legendFooter(p, rect,
                        QStringLiteral("SEC XBRL frames, as filed \u00b7 margins omitted where the filer reports no "
                                       "comparable revenue total (banks, insurers) \u00b7 click a column to sort, the "
                                       "chip to change screen"),
                        {{QStringLiteral("positive"), kLong}, {QStringLiteral("negative"), kShort}}, false);
}

// Looks the pointer up in the rectangles left by the last paint. The cursor is set on each move,
// but a repaint is asked for only when the highlighted row changes, since a move within one row
// alters nothing on screen.
void StockScreenerWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    int hovered = -1;
    for (int i = 0; i < m_rowRects.size(); ++i)
        if (m_rowRects.at(i).contains(at)) {
            hovered = i;
            break;
        }
    bool hand = hovered >= 0 || m_chipRect.contains(at);
    for (const QRect& r : m_columnRects)
        hand = hand || r.contains(at);
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hovered != m_hovered) {
        m_hovered = hovered;
        markContentDirty();
    }
}

// No move event follows once the pointer is outside, so the highlight has to be cleared here.
void StockScreenerWindow::leaveEvent(QEvent* event) {
    setCursor(Qt::ArrowCursor);
    if (m_hovered >= 0) {
        m_hovered = -1;
        markContentDirty();
    }
    PerfPanel::leaveEvent(event);
}

// Tries the chip, then the column heads, then the rows, and the first hit ends the search. A press
// that meets none of them goes on to the base class.
void StockScreenerWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The list of screens comes with the first good reply; before that there is nothing to step
    // through.
    if (!m_screens.isEmpty() && m_chipRect.contains(at)) {
        // -1 stands for no screen, and also for a key the latest list does not contain.
        int c = -1;
        for (int i = 0; i < m_screens.size(); ++i)
            if (m_screens.at(i).key == m_screenKey) {
                c = i;
                break;
            }
        // The screens form a ring in which "no screen" sits between the last and the first.
        int next = at.x() < m_chipRect.left() + m_chipRect.width() / 2 ? c - 1 : c + 1;
        if (next == -2)
            next = int(m_screens.size()) - 1;
        m_screenKey = next >= 0 && next < m_screens.size() ? m_screens.at(next).key : QString();
        // No repaint is needed here: the chip's label comes from the reply, so it changes when
        // that arrives.
        refresh();
        return;
    }
    for (int i = 0; i < m_columnRects.size() && i < 10; ++i) {
        if (!m_columnRects.at(i).contains(at))
            continue;
        const QString key = QLatin1String(kColumns[i].key);
        if (key == m_sortKey) {
            m_descending = !m_descending;
        } else {
            // A newly chosen column starts with its largest values first; pressing the same head
            // again turns the order round.
            m_sortKey = key;
            m_descending = true;
        }
        refresh();
        // The arrow and the accent on the head changed with the keys, so they are repainted
        // without waiting for the reply.
        markContentDirty();
        return;
    }
    for (int i = 0; i < m_rowRects.size(); ++i) {
        if (!m_rowRects.at(i).contains(at))
            continue;
        // The panel works without a bus: the press then selects nothing but still counts as
        // handled.
        if (m_bus)
            m_bus->setSymbol(m_rows.at(i).ticker);
        return;
    }
    PerfPanel::mousePressEvent(event);
}

} // namespace quorvane
