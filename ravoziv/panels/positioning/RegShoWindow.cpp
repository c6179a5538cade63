// The Reg SHO lists; see RegShoWindow.h.
#include "panels/positioning/RegShoWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QTimer>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PanelDataFetcher.h"
#include "panels/filings/filings.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"

namespace quorvane {

namespace {

// Turns one list of the reply into items, in the order sent. A missing key or a value that is not
// an array gives an empty list, not an error.
QList<RegShoWindow::Item> readItems(const QJsonValue& list) {
    QList<RegShoWindow::Item> items;
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject o = value.toObject();
        RegShoWindow::Item item{o.value(QLatin1String("symbol")).toString(), o.value(QLatin1String("name")).toString(),
                                o.value(QLatin1String("trigger")).toString()};
        // The symbol is what a click sends out, so an entry without one is dropped; a missing name
        // or trigger just leaves its column blank.
        if (!item.symbol.isEmpty())
            items.append(std::move(item));
    }
    return items;
}

} // namespace

// The signals are connected before the first refresh(), so its answer has somewhere to go. Unlike
// the tables that ask while shown, this panel fetches on each tick whether or not it is visible.
RegShoWindow::RegShoWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()) {
    setMinimumSize(320, 280);
    // Qt no longer clears the background before a paint, so the painting has to cover the whole
    // panel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &RegShoWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &RegShoWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &RegShoWindow::refresh);
    m_refreshTimer->start(kRefreshMs);
    refresh();
}

void RegShoWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

void RegShoWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        // A reply that is not a JSON object takes the same path as a network failure, which leaves
        // both lists as they were.
        onFetchFailed(feed::badJsonText());
        return;
    }
    // Both lists are replaced together, so they come from the same reply; a list absent from it
    // becomes empty.
    m_threshold = readItems(root->value(QLatin1String("threshold")));
    m_ssr = readItems(root->value(QLatin1String("ssr")));
    // The status is kept untranslated because paintContent compares its beginning with "OFFLINE";
    // translation happens when it is painted.
    m_statusText = m_threshold.isEmpty() && m_ssr.isEmpty() ? QStringLiteral("NONE") : QStringLiteral("LIVE");
    markContentDirty();
}

void RegShoWindow::onFetchFailed(const QString& error) {
    // The lists are left alone, and failureStatus is told whether there are still names on show to
    // go with the failure.
    m_statusText = feed::failureStatus(!m_threshold.isEmpty() || !m_ssr.isEmpty(), error);
    markContentDirty();
}

// "2026-05-14 10:31:07" has its blank at 10, leaving "10:31:07", whose first two parts give
// "10:31". Text without a blank gives an empty string.
QString RegShoWindow::triggerTime(const QString& trigger) {
    const qsizetype blank = trigger.indexOf(QLatin1Char(' '));
    if (trigger.isEmpty() || blank < 0)
        return {};
    const QString time = trigger.mid(blank + 1);
    // Past this check the split yields at least two parts, which makes at(1) below valid. A time
    // without a colon is returned whole.
    if (!time.contains(QLatin1Char(':')))
        return time;
    const QStringList parts = time.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    return parts.at(0) + QLatin1Char(':') + parts.at(1);
}

// Hits are tested against the rows of the last paint, so what the user sees is what is sent. Any
// mouse button counts, and a press beside the rows is accepted too and does not travel on to the
// parent.
void RegShoWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (const auto& [box, symbol] : m_targets) {
        if (box.contains(at)) {
            if (!symbol.isEmpty())
                emit symbolActivated(symbol);
            break;
        }
    }
    event->accept();
}

// Draws one titled list between y0 and limit and appends its rows to m_targets, which the caller
// must have cleared. The restrictions flag adds the trigger-time column and narrows the names to
// make room.
void RegShoWindow::paintSection(QPainter& p, int y0, int limit, int W, const QColor& colour, const QString& title,
                                const QList<Item>& items, bool restrictions) {
    // The rows are placed left to right once; an Arabic desk reads them from the right, and a
    // click finds the row where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto span = [&side](int x1, int y1, int x2, int y2) { return side.box(filings::span(x1, y1, x2, y2)); };
    const QFont base = p.font();
    p.setFont(wire::font(base, 8.5, QFont::Bold, 106));
    p.setPen(colour);
    p.drawText(span(10, y0, W - 11, y0 + 15), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               QStringLiteral("%1 (%2)").arg(title).arg(items.size()));
    const QFont symbolFont = wire::font(base, 9, QFont::Bold);
    const QFont nameFont = wire::font(base, 9, QFont::Normal);
    const QFontMetrics nameMetrics(nameFont);
    // At W 320 with times, the name box runs from 74 to 253 and the text is elided to 178 px,
    // clear of the time column at 258. Without times the box reaches 305 and the text may take 230
    // px.
    const int nameRight = restrictions ? W - 67 : W - 15;
    const int nameWidth = restrictions ? W - 142 : W - 90;
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < items.size(); ++i) {
        const int y = y0 + 18 + 17 * i;
        // A row with names after it is drawn only when the line counting them still fits below
        // it: that line, 13 px high, ran past the section's limit (over the separator, or out of
        // the panel's bottom) when the last row fitted just so.
        const bool moreFollow = i + 1 < items.size();
        // With y0 155 and limit 276 the sixth row starts at 258. As the last name it fits, since
        // 258 is not above 259; with a seventh behind it the count line would end at 288, so the
        // sixth gives up its place.
        if (y > limit - 17 || (moreFollow && y + 17 + 13 > limit)) {
            p.setFont(wire::font(base, 8, QFont::Normal));
            p.setPen(kTextMuted);
            // The count includes the row this line replaces: seven names with five drawn read "+2
            // more".
            p.drawText(span(10, y, W - 11, y + 13), left, trCountArg("+%1 more\u2026", "+%1 more\u2026", items.size() - i));
            break;
        }
        const Item& item = items.at(i);
        const QRect row = span(10, y, W - 11, y + 16);
        if (i % 2 == 0)
            p.fillRect(row, kZebra);
        // Only drawn rows become targets, so the count line does not react to a click. The stored
        // box is the turned one, matching the row's place on screen.
        m_targets.append({row, item.symbol});
        p.setFont(symbolFont);
        p.setPen(kTextPrimary);
        p.drawText(span(10, y, 69, y + 16), left, item.symbol);
        p.setFont(nameFont);
        p.setPen(kTextMuted);
        p.drawText(span(74, y, nameRight, y + 16), left,
                   nameMetrics.elidedText(item.name, Qt::ElideRight, std::max(nameWidth, 0)));
        if (restrictions) {
            p.setPen(colour);
            p.drawText(span(W - 62, y, W - 11, y + 16), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       triggerTime(item.trigger));
        }
    }
    // The next section takes its base font from the painter, so the row font must not leak into
    // it.
    p.setFont(base);
}

void RegShoWindow::paintContent(QPainter& p, const QRect& rect) {
    using filings::span;
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Must come before the early return below; otherwise names from an earlier paint would stay
    // clickable on an empty panel.
    m_targets.clear();

    const QFont base = p.font();
    wire::header(p, rect, tr_("REG SHO STATUS"), m_statusText, wire::statusColour(m_statusText));
    // The message appears only if both lists are empty. With one list filled, both sections are
    // drawn and the empty one shows its title with (0).
    if (m_threshold.isEmpty() && m_ssr.isEmpty()) {
        p.setFont(wire::font(base, 9.5, QFont::Normal));
        p.setPen(kTextMuted);
        p.drawText(rect, Qt::AlignCenter,
                   m_statusText.startsWith(QLatin1String("OFFLINE")) ? trStatus(m_statusText)
                                                                     : tr_("No threshold / SSR names today"));
        p.setFont(base);
        return;
    }
    p.setFont(base);
    // Splits the height under the header between the two sections. At H 280, m is 123: the
    // threshold rows stop at 149, the separator lies at 153 and the restrictions run from 155 to
    // 276.
    const int m = (H - 34) / 2;
    paintSection(p, 30, m + 26, W, kShort, tr_("THRESHOLD \u00b7 forced buy-in"), m_threshold, false);
    p.save();
    p.setPen(QPen(kBorder, 1));
    // The line is inset equally on both sides, so it needs no turning for a right-to-left desk.
    p.drawLine(10, m + 30, W - 10, m + 30);
    p.restore();
    paintSection(p, m + 32, H - 4, W, kAccent, tr_("SSR \u00b7 Rule 201 uptick"), m_ssr, true);
}

} // namespace quorvane
