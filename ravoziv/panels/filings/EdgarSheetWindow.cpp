// The merged filings sheet; see EdgarSheetWindow.h.
#include "panels/filings/EdgarSheetWindow.h"

#include <optional>
#include <QFontMetrics>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PanelDataFetcher.h"
#include "panels/filings/filings.h"
#include "panels/kit/FeedStatus.h"
#include "panels/research/research.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace {

// Takes the zero-based group number that each source carries in its view field, the same number
// merge() compares with view - 1. Groups past the third, and negative ones, share the secondary
// text colour.
QColor groupColour(int group) {
    switch (group) {
    case 0:
        return kLong;
    case 1:
        return kShort;
    case 2:
        return kAccent;
    default:
        return kTextSecondary;
    }
}

// The month and day of an ISO date; a shorter date whole.
QString monthDay(const QString& date) { return date.size() >= 10 ? date.mid(5, 5) : date; }

} // namespace

// One index ties everything together: m_sources, m_states and m_fetchers run in parallel, and a
// row's source field holds the same number. m_states is therefore sized up front, and the fetchers
// are appended in source order. Each lambda captures i by value, so a late reply still finds its
// own slot.
EdgarSheetWindow::EdgarSheetWindow(EngineHandle* engine, const QString& title, const QList<EdgarSheetSource>& sources,
                                   const QStringList& views, const QString& legend, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_title(title), m_sources(sources), m_views(views), m_legend(legend),
      m_states(sources.size()), m_refreshTimer(new QTimer(this)) {
    setMinimumSize(420, 300);
    // Qt no longer clears the background with this attribute set, so paintContent() has to fill
    // the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The number keys reach keyPressEvent() only while the sheet has focus, which a click gives
    // it.
    setFocusPolicy(Qt::ClickFocus);
    for (int i = 0; i < m_sources.size(); ++i) {
        auto* fetcher = new PanelDataFetcher(this);
        connect(fetcher, &PanelDataFetcher::fetched, this,
                [this, i](const QByteArray& body) { onSourceFetched(i, body); });
        connect(fetcher, &PanelDataFetcher::failed, this,
                [this, i](const QString& error) { onSourceFailed(i, error); });
        m_fetchers.append(fetcher);
    }
    connect(m_refreshTimer, &QTimer::timeout, this, &EdgarSheetWindow::refresh);
    m_refreshTimer->start(kRefreshMs);
    // A started timer first fires after a full interval, so the first round of requests is sent by
    // hand.
    refresh();
}

// Asks for every source whatever view is selected. That lets selectView() switch by merging rows
// already held, with no new request.
void EdgarSheetWindow::refresh() {
    for (int i = 0; i < m_sources.size(); ++i)
        m_fetchers.at(i)->fetch(m_sources.at(i).endpoint, 9000);
}

// The body is checked in full before the state is touched. Only a good reply replaces the rows,
// count and time stamp and then rebuilds the merged list.
void EdgarSheetWindow::onSourceFetched(int index, const QByteArray& body) {
    if (index < 0 || index >= m_states.size())
        return;
    SourceState& state = m_states[index];
    const auto root = feed::replyObject(body);
    const QJsonValue rows = root ? root->value(QLatin1String("rows")) : QJsonValue();
    // An unreadable tape is a tape that is down, not an empty one: it keeps what it showed.
    if (!root || root->isEmpty() || !rows.isArray()) {
        // answered stays as it was, so a source that replied earlier keeps its rows and count on
        // the sheet and merely drops out of upCount(). The rows have not changed, so a repaint is
        // enough and no merge is needed.
        state.failed = true;
        markContentDirty();
        return;
    }
    state.rows.clear();
    for (const filings::FilingRow& filing : filings::readFilingRows(rows.toArray(), filings::FilingText::Trimmed)) {
        Row row;
        // Row extends FilingRow, so this assigns just the inherited part; the source index is
        // filled in next, because painting looks up the label and colour through it.
        static_cast<filings::FilingRow&>(row) = filing;
        row.source = index;
        state.rows.append(std::move(row));
    }
    // A count sent as null or text is not known; read as 0 it said a tape of filings had none.
    state.totalCount = root->contains(QLatin1String("total_count"))
                           ? research::countOf(root->value(QLatin1String("total_count")))
                           : std::optional<int>(int(state.rows.size()));
    state.answered = true;
    state.failed = false;
    // Stamped on good replies only, so after a failure the age still counts from the last data
    // that was accepted.
    state.fetchedAt = OwnStamp::now();
    rebuild();
}

// Ends in the same state as an unreadable body: the old rows stay, the source counts as down, and
// the error text is not used.
void EdgarSheetWindow::onSourceFailed(int index, const QString&) {
    if (index < 0 || index >= m_states.size())
        return;
    m_states[index].failed = true;
    markContentDirty();
}

// View 0 is everything and view n is m_views[n - 1]. With three views the range is 0 to 3, so 7
// becomes 3 and -1 becomes 0. With fewer than two views there is nothing to choose between, and
// the result is always 0.
int EdgarSheetWindow::clampedView(int view) const {
    const int last = m_views.size() >= 2 ? int(m_views.size()) : 0;
    return std::clamp(view, 0, last);
}

void EdgarSheetWindow::selectView(int view) {
    const int v = clampedView(view);
    if (v == m_view)
        return;
    m_view = v;
    rebuild();
}

void EdgarSheetWindow::setView(int view) { selectView(view); }

// Works from its arguments alone. View 0 takes every source; view 2 takes those whose view field
// is 1. Dates are compared as text, which puts ISO dates in time order, newest first, and leaves
// rows with an empty date at the end.
QList<EdgarSheetWindow::Row> EdgarSheetWindow::merge(const QList<EdgarSheetSource>& sources,
                                                     const QList<SourceState>& states, int view) {
    QList<Row> merged;
    qsizetype total = 0;
    // Sums all sources, even those the view leaves out, so the reserve is an upper bound.
    for (const SourceState& s : states)
        total += s.rows.size();
    merged.reserve(total);
    for (int i = 0; i < states.size() && i < sources.size(); ++i) {
        if (view > 0 && sources.at(i).view != view - 1)
            continue;
        merged.append(states.at(i).rows);
    }
    // Gathered in source order, so a stable sort on the date alone leaves one day's rows by
    // source and, within a source, as the tape sent them.
    std::stable_sort(merged.begin(), merged.end(), [](const Row& a, const Row& b) { return a.date > b.date; });
    return merged;
}

// m_merged holds the result of the last merge, so this must run after any change to m_view or to a
// source's rows.
void EdgarSheetWindow::rebuild() {
    m_merged = merge(m_sources, m_states, m_view);
    markContentDirty();
}

// A source is up when it has answered and its latest result was not a failure. One that answered
// and then failed is not up, though its rows are still shown.
int EdgarSheetWindow::upCount() const {
    return int(std::count_if(m_states.cbegin(), m_states.cend(),
                             [](const SourceState& s) { return s.answered && !s.failed; }));
}

bool EdgarSheetWindow::anyAnswered() const {
    return std::any_of(m_states.cbegin(), m_states.cend(), [](const SourceState& s) { return s.answered; });
}

// Lists every source whichever view is selected. The figure is the stored total, which can differ
// from the number of rows held; a dash marks a source that has never answered.
QString EdgarSheetWindow::countsLine() const {
    QStringList pieces;
    for (int i = 0; i < m_sources.size(); ++i) {
        const SourceState& s = m_states.at(i);
        pieces << tr_(m_sources.at(i).label) + QLatin1Char(' ') +
                      (s.answered ? research::countText(s.totalCount) : QStringLiteral("-"));
    }
    return pieces.join(QStringLiteral(" \u00b7 "));
}

// With two of three sources up this gives "2/3 FEEDS". OFFLINE also covers the time before the
// first reply, which the painted header shows as loading.
QString EdgarSheetWindow::statusForTest() const {
    if (!anyAnswered())
        return QStringLiteral("OFFLINE");
    const int up = upCount();
    if (up == m_sources.size())
        return QStringLiteral("LIVE");
    return QStringLiteral("%1/%2 FEEDS").arg(up).arg(m_sources.size());
}

// Gives the whole merged list with full dates and untranslated labels, including rows that would
// not fit on the painted sheet.
QStringList EdgarSheetWindow::rowsForTest() const {
    QStringList out;
    for (const Row& r : m_merged)
        out << QStringLiteral("%1 | %2 | %3 | %4 | %5")
                   .arg(r.date, m_sources.at(r.source).label, r.ticker.isEmpty() ? QStringLiteral("-") : r.ticker,
                        filings::filingKind(r.isNew), r.detail);
    return out;
}

void EdgarSheetWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A chip's position in the list is its view number, because painting puts ALL first. The
    // rectangles are those of the last paint.
    for (int i = 0; i < m_chips.size(); ++i) {
        if (m_chips.at(i).contains(at)) {
            selectView(i);
            event->accept();
            return;
        }
    }
    PerfPanel::mousePressEvent(event);
}

void EdgarSheetWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_views.size() >= 2 && key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Key 1 gives view 0, so with three views key 4 picks the last one, and key 5 fails the
        // test below and goes to the base class.
        const int v = key - Qt::Key_1;
        if (v <= m_views.size()) {
            selectView(v);
            event->accept();
            return;
        }
    }
    PerfPanel::keyPressEvent(event);
}

void EdgarSheetWindow::paintContent(QPainter& p, const QRect& rect) {
    using filings::span;
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);

    const bool answered = anyAnswered();
    // Until a tape answers or fails the sheet is loading, as each of its tapes says alone: a
    // sheet just opened said it could not reach its feeds while their first replies were coming.
    const bool anyFailed =
        std::any_of(m_states.cbegin(), m_states.cend(), [](const SourceState& s) { return s.failed; });
    dense::StatusText status{anyFailed ? QStringLiteral("OFFLINE") : QStringLiteral("Loading\u2026"), kTextMuted};
    if (answered) {
        const int up = upCount();
        if (up == m_sources.size()) {
            // An empty optional compares less than any value, so the first known age replaces it
            // and the largest wins. Ages of 2000 and 45000 give 45000: the header is as fresh as
            // its stalest source.
            std::optional<int64_t> oldest;
            for (const SourceState& s : m_states)
                if (s.answered)
                    oldest = std::max(oldest, s.fetchedAt.ageMs());
            status = dense::freshnessOfAge(oldest, true, QString());
        } else {
            status = {trCount("%1/%2 FEEDS", "%1/%2 FEEDS", qint64(m_sources.size())).arg(up).arg(m_sources.size()),
                      kWarning};
        }
    }
    const int headerBottom = dense::panelHeader(p, W, m_title, status.text, status.colour, QString(), false);
    if (!answered) {
        // No chips are drawn on this path, so the old rectangles are dropped; otherwise a click on
        // the empty sheet could still switch views.
        m_chips.clear();
        dense::honestEmpty(p, span(16, headerBottom, W - 17, H - 1),
                           anyFailed ? QStringLiteral("Couldn't reach the filings feeds")
                                     : QStringLiteral("Awaiting filings\u2026"));
        return;
    }

    const QFont base = p.font();
    const QFont countsFont = wire::font(base, 8, QFont::Normal);
    p.setFont(countsFont);
    p.setPen(kTextMuted);
    const QString counts = countsLine();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    p.drawText(span(10, 28, W - 11, 53), flags, counts);
    // Measured with the same font and flags as the drawing, in a very tall box, so every wrapped
    // line counts. A height of 13 puts the next block at y = 45, a height of 26 at y = 58.
    const int wrapped =
        QFontMetrics(countsFont).boundingRect(QRect(0, 0, std::max(W - 20, 1), 10000), flags, counts).height();
    int y = 22 + wrapped + 10;
    p.setFont(base);

    if (m_views.size() >= 2) {
        QStringList labels{QStringLiteral("ALL")};
        labels << m_views;
        y = dense::viewChips(p, 10, y, W - 20, labels, m_view, &m_chips) + 2;
    } else {
        m_chips.clear();
    }

    // A right-to-left desk reads the sheet from the right: the date there, the filing's detail at
    // the left.
    const dense::TableSpan side = dense::tableSpan(p, 10, W - 20);
    // The widths must agree with the cell edges used for the rows: starting at 14, adding 44, 124,
    // 56 and 34 gives 58, 182, 238 and 272. Change one and the other has to follow.
    y = dense::columnHeaders(
        p, 10, y, W - 20,
        {QStringLiteral("DATE"), QStringLiteral("TYPE"), QStringLiteral("TICKER"), QString(), QStringLiteral("FILING")},
        {44, 124, 56, 34, 0}, -1, false, {}, 4, 4, side.mirrored);
    if (m_merged.isEmpty()) {
        dense::honestEmpty(p, span(10, y, W - 11, H - 18), QStringLiteral("No filings in this view"));
    } else {
        // The last column takes the remaining width. At W = 420 it ends at 405 and text is cut to
        // 132; the floor of 338 keeps the cut at 50 or more on a narrower sheet.
        const int filingRight = std::max(W, 338) - 15;
        const int filingWidth = std::max(W, 338) - 288;
        const QFont dateFont = wire::font(base, 8, QFont::Normal);
        const QFont tapeFont = wire::font(base, 8, QFont::Bold);
        const QFont tickerFont = wire::font(base, 8.5, QFont::Bold);
        const QFontMetrics tapeMetrics(tapeFont);
        const QFontMetrics filingMetrics(dateFont);
        const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
        // Row coordinates are written for a left-to-right sheet, and side.box() turns them to the
        // reading direction, so every cell has to go through here.
        const auto cell = [&](int x1, int y1, int x2, int y2) { return side.box(span(x1, y1, x2, y2)); };
        for (int i = 0; i < m_merged.size(); ++i) {
            const int top = y + kRowPitch * i;
            // Leaves room for the footer. At H = 300 the last row may start at 266 and ends at
            // 282, which is H - 18, the same limit the empty message uses.
            if (top > H - 34)
                break;
            const int bottom = top + 16;
            const Row& r = m_merged.at(i);
            dense::zebraRow(p, cell(10, top, W - 11, bottom), i);
            p.setFont(dateFont);
            p.setPen(kTextDimmed);
            p.drawText(cell(14, top, 53, bottom), left, monthDay(r.date));
            const EdgarSheetSource& source = m_sources.at(r.source);
            p.setFont(tapeFont);
            p.setPen(groupColour(source.view));
            p.drawText(cell(58, top, 173, bottom), left,
                       tapeMetrics.elidedText(tr_(source.label), Qt::ElideRight, 114));
            p.setFont(tickerFont);
            p.setPen(kTextPrimary);
            p.drawText(cell(182, top, 229, bottom), left, r.ticker.isEmpty() ? QStringLiteral("\u2014") : r.ticker);
            p.setFont(tapeFont);
            p.setPen(r.isNew ? kLong : kTextDimmed);
            dense::fittedCaption(p, cell(238, top, 267, bottom), left, filings::filingKindShown(r.isNew));
            p.setFont(dateFont);
            p.setPen(kTextMuted);
            p.drawText(cell(272, top, filingRight, bottom), left,
                       filingMetrics.elidedText(r.detail, Qt::ElideRight, filingWidth));
        }
        p.setFont(base);
    }
    dense::legendFooter(p, rect, m_legend, {{QStringLiteral("new"), kLong}});
}

} // namespace quorvane
