// The 13F fund browser; see FundBrowserWindow.h.
#include "panels/research/FundBrowserWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
#include "panels/filings/filings.h"
#include "panels/kit/CompanyRequest.h"
#include "panels/kit/FeedStatus.h"
#include "panels/research/research.h"
#include "render/dense.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"

namespace quorvane {

namespace fund_browser_panel {

// The comparison is exact and case-sensitive. "HOLD", an empty state and a word the service may
// add later all take the dimmed colour.
QColor stateColour(const QString& state) {
    if (state == QLatin1String("NEW") || state == QLatin1String("ADD"))
        return kLong;
    if (state == QLatin1String("CUT") || state == QLatin1String("EXIT"))
        return kShort;
    return kTextDimmed;
}

// The height of the panel header the browser paints at the top.
int headerHeight(QPainter& p, int width, const QString& status) {
    // This call paints the header as well as returning its height, so paintContent makes it once,
    // after filling the background, and places everything else from the result.
    return dense::panelHeader(p, width, QStringLiteral(QT_TR_NOOP("Fund Browser")), status,
                              status == QLatin1String("LIVE") ? kLedLive : kAccent, QStringLiteral("fundBrowser"));
}

} // namespace fund_browser_panel

FundBrowserWindow::FundBrowserWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)) {
    setMinimumSize(700, 240);
    // Tells Qt not to clear the widget before a paint. The painting must therefore cover every
    // pixel itself, which is why paintContent starts by filling the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Lets the panel take keyboard focus by click or Tab; without focus keyPressEvent would get no
    // arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &FundBrowserWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &FundBrowserWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &FundBrowserWindow::refresh);
    // The timer keeps running while the panel is hidden. refresh drops those ticks itself, so
    // hiding and showing need no timer handling.
    m_refreshTimer->start(kRefreshMs);
    refresh();
}

// Loading has two steps: the roster first, then the selected manager's book. Once a roster with at
// least one fund has been read it is not asked for again, and each later refresh fetches the book
// alone.
void FundBrowserWindow::refresh() {
    if (!isVisible())
        return;
    if (m_rosterLoaded) {
        fetchBook();
        return;
    }
    // Both requests share one fetcher and one slot, and this flag is how onFetched tells the
    // replies apart. It has to be set together with each request.
    m_expectingBook = false;
    m_fetcher->fetch(QString::fromLatin1(kPath), 9000);
}

void FundBrowserWindow::fetchBook() {
    // The roster may be empty and the selection is a plain index, so both are checked here before
    // the fund's key is read; callers can ask without a check of their own.
    if (m_funds.isEmpty() || m_selectedFund < 0 || m_selectedFund >= m_funds.size())
        return;
    m_expectingBook = true;
    // The service's key goes as one query value, whatever it holds.
    m_fetcher->fetch(
        company::pathWithQuery(QString::fromLatin1(kPath), {{QStringLiteral("cik"), m_funds.at(m_selectedFund).cik}}),
        9000);
}

// Qt already counts the widget as visible when it delivers this event, so the check in refresh
// passes and every show brings a new request.
void FundBrowserWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

void FundBrowserWindow::onFetched(const QByteArray& body) {
    // Neither an unreadable reply nor one with an "error" key touches the roster or the book. Only
    // the status changes, and what was on screen stays.
    const std::optional<QJsonObject> root = feed::replyObject(body);
    if (!root) {
        m_statusText = feed::badJsonText();
        markContentDirty();
        return;
    }
    if (root->contains(QLatin1String("error"))) {
        m_statusText = root->value(QLatin1String("error")).toString();
        markContentDirty();
        return;
    }
    if (m_expectingBook)
        readBook(*root);
    else
        readRoster(*root);
}

// Replaces the whole book from one reply. The scroll position goes back to the top as well, also
// when a timed refresh brings the same manager again.
void FundBrowserWindow::readBook(const QJsonObject& o) {
    m_holdings.clear();
    m_holdingsScroll = 0;
    const auto text = [&o](const char* key) { return o.value(QLatin1String(key)).toString(); };
    m_notReporting = text("state") == QLatin1String("not_reporting");
    m_reason = text("reason");
    m_newestHoldings = text("newest_holdings");
    m_bookName = text("name");
    m_bookKind = text("kind");
    m_bookQuarter = text("quarter");
    m_bookQuarterPrior = text("quarter_prior");
    // A reply without this key counts as having a prior quarter; the "no comparison quarter" line
    // appears only on an explicit false.
    m_hasPrior = o.value(QLatin1String("has_prior")).toBool(true);
    // A figure the filing's reply lacks (missing, null or "n/a") reads as missing: a book of $0
    // with 0 positions over its own holdings, or a holding of $0, says what the filing never did.
    m_bookValueUsd = research::number(o.value(QLatin1String("book_value_usd")), filings::kNaN);
    m_positions = research::countOf(o.value(QLatin1String("positions")));
    // A share of the book can't be negative, so -1 stands for a missing one and paintBook draws a
    // dash for anything below 0. The dollar and share figures use NaN for the same purpose.
    m_top10Pct = research::number(o.value(QLatin1String("top10_pct")), -1.0);
    m_newCount = research::countOf(o.value(QLatin1String("new_count")));
    m_addedCount = research::countOf(o.value(QLatin1String("added_count")));
    m_reducedCount = research::countOf(o.value(QLatin1String("reduced_count")));
    m_exitedCount = research::countOf(o.value(QLatin1String("exited_count")));
    for (const QJsonValue& v : o.value(QLatin1String("holdings")).toArray()) {
        const QJsonObject e = v.toObject();
        Holding h;
        h.issuer = e.value(QLatin1String("issuer")).toString();
        // The issuer is all that names a row, so a holding without one is skipped, and the table
        // can be shorter than the positions figure in its tile.
        if (h.issuer.isEmpty())
            continue;
        h.state = e.value(QLatin1String("state")).toString();
        h.shares = research::number(e.value(QLatin1String("shares")), filings::kNaN);
        h.valueUsd = research::number(e.value(QLatin1String("value_usd")), filings::kNaN);
        h.bookPct = research::number(e.value(QLatin1String("book_pct")), -1.0);
        const QJsonValue change = e.value(QLatin1String("change_pct"));
        // Only a JSON number counts as a change. Null, a text or a missing key leaves hasChange
        // false and draws a dash, which keeps an unknown change apart from a real change of 0.
        h.hasChange = change.isDouble();
        h.changePct = h.hasChange ? change.toDouble() : 0;
        m_holdings.append(h);
    }
    m_statusText = m_notReporting ? QStringLiteral("NOT REPORTING") : QStringLiteral("LIVE");
    markContentDirty();
}

// Replaces the roster and the list of managers left out, then goes straight on to the selected
// manager's book, so a first show makes two requests in a row.
void FundBrowserWindow::readRoster(const QJsonObject& o) {
    m_funds.clear();
    m_excluded.clear();
    for (const QJsonValue& v : o.value(QLatin1String("funds")).toArray()) {
        const QJsonObject e = v.toObject();
        Fund f{e.value(QLatin1String("cik")).toString(), e.value(QLatin1String("name")).toString(),
               research::number(e.value(QLatin1String("book_value_usd")), filings::kNaN)};
        // The cik is the key fetchBook sends and the name is what the row shows, so a fund lacking
        // either could not be used and is dropped.
        if (!f.cik.isEmpty() && !f.name.isEmpty())
            m_funds.append(f);
    }
    for (const QJsonValue& v : o.value(QLatin1String("excluded")).toArray()) {
        const QString name = v.toObject().value(QLatin1String("name")).toString();
        if (!name.isEmpty())
            m_excluded.append({name});
    }
    // A roster that comes out empty leaves this false, which makes the next refresh ask for the
    // roster again rather than for a book.
    m_rosterLoaded = !m_funds.isEmpty();
    m_statusText = m_rosterLoaded ? QStringLiteral("LIVE") : QStringLiteral("NO ROSTER");
    // Keeps the selection inside the new list: 29 over 12 funds becomes 11. With no funds the
    // inner minimum is -1 and the outer maximum turns it into 0, an index that must not be used
    // until funds exist.
    m_selectedFund = std::max(0, std::min(m_selectedFund, int(m_funds.size()) - 1));
    markContentDirty();
    if (m_rosterLoaded)
        fetchBook();
}

// The roster flag and the data stay as they were, so the next refresh repeats the step that
// failed.
void FundBrowserWindow::onFetchFailed(const QString& reason) {
    m_statusText = reason;
    markContentDirty();
}

// Takes the index without checking it, so callers pass one inside the roster and different from
// the current one. The rows are cleared before the request, or the former manager's holdings would
// stand beside the new selection.
void FundBrowserWindow::select(int index) {
    m_selectedFund = index;
    m_holdings.clear();
    markContentDirty();
    fetchBook();
}

void FundBrowserWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The rectangles are those paintRoster last drew, already mirrored where the panel is, and
    // they start at the scroll position. With a scroll of 5, a hit on the third rectangle (i = 2)
    // is fund 7.
    for (int i = 0; i < m_rosterRowRects.size(); ++i) {
        if (!m_rosterRowRects.at(i).contains(at))
            continue;
        const int index = m_rosterScroll + i;
        // The roster can change between the last paint and the click, so the index is checked
        // against its present size. A click on the selected row is accepted but sends no new
        // request.
        if (index != m_selectedFund && index < m_funds.size())
            select(index);
        event->accept();
        return;
    }
    PerfPanel::mousePressEvent(event);
}

void FundBrowserWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_funds.isEmpty() || (key != Qt::Key_Up && key != Qt::Key_Down)) {
        PerfPanel::keyPressEvent(event);
        return;
    }
    // The selection stops at both ends instead of wrapping. Up on the first fund gives 0 again;
    // the key is still accepted, and no request is sent.
    const int next = std::clamp(m_selectedFund + (key == Qt::Key_Up ? -1 : 1), 0, int(m_funds.size()) - 1);
    event->accept();
    if (next != m_selectedFund)
        select(next);
}

void FundBrowserWindow::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A turn smaller than one wheel step of 120 would divide to 0 rows, so it is passed on, as is
    // any turn while there are no holdings to scroll.
    if ((delta >= -119 && delta <= 119) || m_holdings.isEmpty()) {
        PerfPanel::wheelEvent(event);
        return;
    }
    // Three rows for each full step, and a positive delta moves up: -240 gives -2 * 3, so the
    // scroll grows by 6. Only the lower bound is kept here; the upper one depends on the rows that
    // fit and is applied in paintBook.
    m_holdingsScroll = std::max(0, m_holdingsScroll - (delta / 120) * 3);
    markContentDirty();
    event->accept();
}

// Draws the manager list and returns how many rows fit. It also settles the roster's scroll
// position and records the row rectangles that mousePressEvent searches, so clicks depend on the
// last paint.
int FundBrowserWindow::paintRoster(QPainter& p, int W, int H, int T, int Hgt) {
    // Placed left to right once; an Arabic desk has the roster at the right edge, each manager
    // read from the right, and a click finds the row where it is drawn.
    const dense::TableSpan panel = dense::tableSpan(p, 0, W);
    p.fillRect(panel.box(filings::span(8, T, 223, Hgt - 18)), kBgCard);
    p.setPen(kBorder);
    // A one-pixel box is sent through the same mirroring as the rest to find the divider's place,
    // so the line stays between roster and book in either direction.
    const int divider = panel.box(QRect(224, T, 1, 1)).left();
    p.drawLine(divider, T, divider, Hgt - 18);
    p.setFont(uiFont(8, QFont::Bold));
    p.setPen(kAccent);
    p.drawText(panel.box(filings::span(12, T, 217, H + 19)), panel.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("MANAGER"));
    p.drawText(panel.box(filings::span(12, T, 217, H + 19)), panel.align(Qt::AlignRight | Qt::AlignVCenter),
               tr_("BOOK"));
    // Rows are 17 pixels high, and 40 pixels go to the column titles and the bottom margin. With a
    // panel 400 high and T at 36, 324 / 17 gives 19 rows.
    const int V = (Hgt - T - 40) / 17;
    const int n = int(m_funds.size());
    // Cleared even when no row fits, or a click could still hit rows that are no longer drawn.
    m_rosterRowRects.clear();
    if (V >= 1) {
        // The scroll is first limited to the list, then moved just far enough to show the
        // selection. With 10 rows, a scroll of 0 and fund 12 selected, it becomes 3 and funds 3 to
        // 12 are drawn. This is how the arrow keys scroll the roster.
        m_rosterScroll = m_rosterScroll < 0 ? 0 : std::min(m_rosterScroll, std::max(0, n - V));
        if (m_selectedFund < m_rosterScroll)
            m_rosterScroll = m_selectedFund;
        else if (m_selectedFund >= m_rosterScroll + V)
            m_rosterScroll = m_selectedFund - V + 1;
        const QFont font = uiFont(9, QFont::Normal);
        p.setFont(font);
        for (int i = m_rosterScroll; i < std::min(n, m_rosterScroll + V); ++i) {
            const int y = H + 21 + 17 * (i - m_rosterScroll);
            const QRect row = panel.box(filings::span(8, y, 223, y + 16));
            m_rosterRowRects.append(row);
            const bool selected = i == m_selectedFund;
            if (selected) {
                p.fillRect(row, kAccentDim);
                p.setPen(kAccent);
                // The accent line marks the side where reading starts: the right edge of the row
                // when mirrored, otherwise the left.
                const int edge = panel.mirrored ? row.right() : row.left();
                p.drawLine(edge, row.top(), edge, row.bottom());
            } else {
                // Striped by the fund's index and not by its place on screen, so a manager keeps
                // its shade while the list scrolls.
                dense::zebraRow(p, row, i);
            }
            const Fund& f = m_funds.at(i);
            p.setPen(selected ? kTextPrimary : kTextMuted);
            p.drawText(panel.box(filings::span(14, y, 153, y + 16)), panel.align(Qt::AlignLeft | Qt::AlignVCenter),
                       QFontMetrics(font).elidedText(f.name, Qt::ElideRight, 136));
            p.setPen(selected ? kTextPrimary : kTextDimmed);
            p.drawText(panel.box(filings::span(152, y, 217, y + 16)), panel.align(Qt::AlignRight | Qt::AlignVCenter),
                       dense::fmtCompactDollars(f.bookValueUsd));
        }
    }
    if (m_funds.isEmpty())
        dense::honestEmpty(p, panel.box(filings::span(8, H + 26, 223, H + 55)),
                           QStringLiteral(QT_TR_NOOP("Roster not loaded")));
    return V;
}

void FundBrowserWindow::paintContent(QPainter& p, const QRect& rect) {
    p.fillRect(rect, kBg);
    const int W = rect.width();
    const int Hgt = rect.height();
    const int H = fund_browser_panel::headerHeight(p, W, m_statusText);
    const int T = H + 6;
    // At exactly 57 pixels paintRoster's formula gives (57 - 40) / 17 = 1 row, so this is the
    // least height at which the roster can list anything.
    if (Hgt - T < 57)
        return;
    paintRoster(p, W, H, T, Hgt);
    // Parts drop out as the panel narrows: under 500 the roster stands alone, and under 686
    // paintBook stops after the tiles and the comparison line.
    if (W < 500)
        return;
    paintBook(p, rect, H, T, Hgt);
}

// Draws downwards from T with Y as the running top. The name line moves Y down only when there is
// a name, so before the first book the tiles start at the top.
void FundBrowserWindow::paintBook(QPainter& p, const QRect& rect, int H, int T, int Hgt) {
    const int W = rect.width();
    // The book stands beside the roster, at the left on an Arabic desk; its boxes are placed left
    // to right and mirrored about the panel's middle.
    const dense::TableSpan panel = dense::tableSpan(p, 0, W);
    int Y = T;
    if (!m_bookName.isEmpty()) {
        p.setFont(uiFont(10, QFont::Bold));
        p.setPen(kTextPrimary);
        p.drawText(panel.box(filings::span(232, T, W - 129, H + 21)), panel.align(Qt::AlignLeft | Qt::AlignVCenter),
                   m_bookName);
        p.setFont(uiFont(8, QFont::Normal));
        p.setPen(kTextMuted);
        p.drawText(panel.box(filings::span(232, T, W - 9, H + 21)), panel.align(Qt::AlignRight | Qt::AlignVCenter),
                   QStringLiteral("%1 \u00b7 %2")
                       .arg(research::managerKindLabel(m_bookKind), research::quarterLabel(m_bookQuarter)));
        Y = H + 24;
    }
    // A manager without a current report gets the reason and the last quarter known in place of
    // tiles and table, and the footer is drawn before leaving.
    if (m_notReporting) {
        dense::honestEmpty(
            p, panel.box(filings::span(232, Y + 10, W - 9, Y + 49)),
            tr("%1 \u2014 last holdings table %2")
                .arg(m_reason, m_newestHoldings.isEmpty() ? tr("unknown") : research::quarterLabel(m_newestHoldings)));
        dense::legendFooter(p, rect, QStringLiteral(QT_TR_NOOP("13F holdings \u00b7 SEC filings, as reported")), {},
                            false);
        return;
    }
    // The book is W - 240 wide, and two gaps of 8 leave W - 256 for three tiles. At a width of
    // 1000 each is 248 wide, starting at 232, 488 and 744 and ending at 992.
    const int A = (W - 256) / 3;
    dense::statTile(p, panel.box(QRect(232, Y, A, 40)), QStringLiteral(QT_TR_NOOP("BOOK VALUE")),
                    dense::fmtCompactDollars(m_bookValueUsd), kTextPrimary);
    dense::statTile(p, panel.box(QRect(232 + A + 8, Y, A, 40)), QStringLiteral(QT_TR_NOOP("POSITIONS")),
                    research::countText(m_positions), kTextPrimary);
    // The -1 of a missing share becomes a dash. From 50% on, the figure takes the accent colour to
    // point out a concentrated book.
    dense::statTile(p, panel.box(QRect(232 + 2 * (A + 8), Y, A, 40)), QStringLiteral(QT_TR_NOOP("TOP 10")),
                    m_top10Pct < 0 ? QStringLiteral("\u2014")
                                   : QStringLiteral("%1%").arg(numtext::number(m_top10Pct, 'f', 1)),
                    m_top10Pct >= 50 ? kAccent : kTextPrimary);
    p.setFont(uiFont(8, QFont::Normal));
    const QRect line = panel.box(filings::span(232, Y + 46, W - 9, Y + 57));
    const int lineAlign = panel.align(Qt::AlignLeft | Qt::AlignVCenter);
    if (m_hasPrior) {
        p.setPen(kTextMuted);
        p.drawText(line, lineAlign,
                   // Each kind of holding change counted in its own form.
                   QStringList{tr_("vs %1").arg(research::quarterLabel(m_bookQuarterPrior)),
                               research::countArg("+%1 new", "+%1 new", m_newCount),
                               research::countArg("+%1 added", "+%1 added", m_addedCount),
                               research::countArg("-%1 cut", "-%1 cut", m_reducedCount),
                               research::countArg("-%1 exited", "-%1 exited", m_exitedCount)}
                       .join(QStringLiteral("  \u00b7  ")));
    } else {
        p.setPen(kTextDimmed);
        p.drawText(line, lineAlign, tr_("no comparison quarter \u2014 the prior filing was not usable"));
    }
    // The five fixed columns take 356 pixels, which leaves the issuer W - 596. At 686 that is 90
    // pixels, the narrowest issuer column drawn.
    if (W < 686)
        return;
    // The widths add up to W - 240, the same width given to the table's span and to columnHeaders;
    // a change to one column has to be taken from another.
    const QList<int> widths = {W - 596, 44, 84, 62, 92, 74};
    QList<Qt::Alignment> align(widths.size(), Qt::AlignRight);
    align[0] = Qt::AlignLeft;
    // A right-to-left desk reads the holdings from the right of their area: the issuer there, the
    // change at the left, the value bar growing the way the row reads.
    // The table's own span starts where the book does.
    const int bookX = panel.left(232, W - 240);
    // Positions below are written for a book starting at 232, and dx moves them to where it really
    // starts. Unmirrored it is 0; mirrored about the middle the book starts at 8 and dx is -224.
    const int dx = bookX - 232;
    const dense::TableSpan side{bookX, W - 240, panel.mirrored};
    const int R0 = dense::columnHeaders(p, bookX, Y + 60, W - 240,
                                        {QStringLiteral(QT_TR_NOOP("Issuer")), QStringLiteral(QT_TR_NOOP("State")),
                                         QStringLiteral(QT_TR_NOOP("Value")), QStringLiteral(QT_TR_NOOP("% Book")),
                                         QStringLiteral(QT_TR_NOOP("Shares")), QStringLiteral(QT_TR_NOOP("Chg"))},
                                        widths, 2, true, align, 2, 4, side.mirrored);
    // 17 pixels are kept for the footer and at least one row is assumed. With a height of 400 and
    // rows starting at 150, 233 / 17 gives 13.
    const int R = std::max(1, (Hgt - R0 - 17) / 17);
    const int n = int(m_holdings.size());
    // Completes the limit that wheelEvent leaves open: 40 holdings with 13 visible rows can't
    // scroll past 27, so the last page stays full.
    m_holdingsScroll = m_holdingsScroll < 0 ? 0 : std::min(m_holdingsScroll, std::max(0, n - R));
    if (m_holdings.isEmpty())
        dense::honestEmpty(p, panel.box(filings::span(232, R0 + 6, W - 9, R0 + 35)),
                           m_rosterLoaded ? QStringLiteral(QT_TR_NOOP("No positions in this filing"))
                                          : QStringLiteral(QT_TR_NOOP("Loading")));
    // The largest value is taken over all holdings and not just the visible ones, so the bars keep
    // their scale while scrolling. std::max returns its first argument when the comparison fails,
    // so a missing value (NaN) leaves the running maximum alone; the order of the arguments
    // matters.
    double largest = 0;
    for (const Holding& h : m_holdings)
        largest = std::max(largest, h.valueUsd);
    // With no positive value in the book the division for the bars would be by zero, so the scale
    // falls back to 1.
    if (largest <= 0)
        largest = 1;
    // Running left edges of the columns. Unmirrored at a width of 1000 they are 232, 636, 680,
    // 764, 826 and 918.
    QList<int> colX;
    for (int x = bookX, i = 0; i < widths.size(); x += widths[i], ++i)
        colX << x;
    // Leaves a few pixels free at the right of each column so that right-aligned figures don't
    // touch the next one, and mirrors the box inside the table's own area.
    const auto cell = [&](int col, int y) {
        return side.box(filings::span(colX[col], y, colX[col] + widths[col] - 5, y + 16));
    };
    const int right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    const QFont regular = uiFont(9, QFont::Normal);
    const QFont bold = uiFont(9, QFont::Bold);
    for (int i = m_holdingsScroll; i < std::min(n, m_holdingsScroll + R); ++i) {
        const int y = R0 + 17 * (i - m_holdingsScroll);
        const Holding& h = m_holdings.at(i);
        dense::zebraRow(p, side.box(filings::span(bookX, y, W - 9 + dx, y + 16)), i);
        p.setFont(regular);
        p.setPen(kTextPrimary);
        p.drawText(side.box(filings::span(colX[0] + 2, y, colX[0] + widths[0] - 5, y + 16)),
                   side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(regular).elidedText(h.issuer, Qt::ElideRight, W - 604));
        QFont stateFont = uiFont(8, h.state == QLatin1String("HOLD") ? QFont::Normal : QFont::Bold);
        p.setFont(stateFont);
        p.setPen(fund_browser_panel::stateColour(h.state));
        p.drawText(cell(1, y), right, tr_(h.state));
        // The bar lies within the Value column and is drawn before the figure, so the text stays
        // on top. Its edges are written from W and not from colX, so they have to follow any
        // change in the column widths.
        side.paintTurned(p, filings::span(W - 318 + dx, y + 3, W - 239 + dx, y + 13),
                         [&](const QRect& bar) { dense::dataBar(p, bar, h.valueUsd / largest, kLong); });
        p.setFont(bold);
        p.setPen(kTextPrimary);
        p.drawText(cell(2, y), right, dense::fmtCompactDollars(h.valueUsd));
        p.setFont(regular);
        // Positions of 5% of the book or more are accented. A missing share is -1, so it falls to
        // the muted colour and is drawn as a dash.
        p.setPen(h.bookPct >= 5 ? kAccent : kTextMuted);
        p.drawText(cell(3, y), right,
                   h.bookPct < 0 ? QStringLiteral("\u2014")
                                 : QStringLiteral("%1%").arg(numtext::number(h.bookPct, 'f', 2)));
        p.setPen(kTextMuted);
        p.drawText(cell(4, y), right, dense::fmtCompactCount(h.shares));
        // The change is rounded to the one decimal shown before its sign is read: -0.04 is drawn
        // as "+0.0%" in the rising colour, while -0.06 gives a falling 0.1%.
        if (h.hasChange) {
            // Signed and coloured as written: a change that writes as 0.0 is no cut ("\u22120.0%" in red).
            const double change = numtext::asShown(h.changePct, 1);
            p.setPen(change >= 0 ? kLong : kShort);
            // The sign is put in front by hand, so the number itself goes in without one; a
            // negative value left as it is would show two signs.
            p.drawText(cell(5, y), right, numtext::orMissing(change, [&] {
                           return QStringLiteral("%1%2%").arg(change >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212"),
                                                              numtext::number(std::fabs(change), 'f', 1));
                       }));
        } else {
            p.setPen(kTextDimmed);
            p.drawText(cell(5, y), right, QStringLiteral("\u2014"));
        }
    }
    QString note = tr_("13F holdings \u00b7 SEC filings, as reported \u00b7 issuer names as filed, not tickers");
    // Managers the roster reply listed as excluded have no row to click, so the footer is where
    // their names appear.
    if (!m_excluded.isEmpty()) {
        QStringList names;
        for (const Excluded& x : m_excluded)
            names << x.name;
        note += QStringLiteral("  \u00b7  ") + tr_("not reporting: %1").arg(names.join(QStringLiteral(", ")));
    }
    dense::legendFooter(p, rect, note, {{tr_("added"), kLong}, {tr_("cut"), kShort}}, true);
}

} // namespace quorvane
