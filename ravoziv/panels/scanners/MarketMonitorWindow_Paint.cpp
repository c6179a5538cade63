// The replay board drawn and worked: header fields, speed chips and session steps, the filter
// chip, the grid of names with their flashes, the footer; the filter keys and the clicks.
#include "panels/scanners/MarketMonitorWindow.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {
namespace {

// Paints the board from the state that fetching and ticking leave behind, and turns keys and
// clicks into changes of that state. paintContent draws the header, whose returned bottom edge
// places everything below it, then the chips, and hands the names to paintGrid. Boxes are laid out
// left to right and mirrored by a table span where the desk reads from the right. The mirrored
// chip boxes are stored, and mousePressEvent tests clicks against them, so clicks follow the last
// paint. The handlers mark the content dirty instead of painting themselves.
QRect monitorCorners(int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); }

// The spacing is a percentage of the font's normal letter spacing, so the default of 100 leaves it
// unchanged.
QFont monitorFont(const QFont& base, int weight, double points, double spacing = 100) {
    QFont f = base;
    f.setWeight(QFont::Weight(weight));
    f.setPointSizeF(points);
    quorvane::setTracking(f, QFont::PercentageSpacing, spacing);
    return f;
}

// Splits by length alone, without checking for digits: 12345678 becomes 1234-56-78, and text of
// another length is shown as it came.
QString sessionDateText(const QString& date) {
    return date.size() == 8 ? QStringLiteral("%1-%2-%3").arg(date.mid(0, 4), date.mid(4, 2), date.mid(6, 2)) : date;
}

} // namespace

// The divisors are doubles so the fraction survives: 1500 gives "1.5K" and 2500000 gives "2.5M".
QString MarketMonitorWindow::sizeText(int size) {
    if (size < 1)
        return QStringLiteral("\u2014");
    if (size < 1000)
        return QString::number(size);
    if (size < 1000000)
        return numtext::asprintf("%.1fK", size / 1000.0);
    return numtext::asprintf("%.1fM", size / 1000000.0);
}

// A column takes 210 pixels, the same step paintGrid uses: a width of 427 gives 1 column and 428
// gives 2. A narrower panel still gets one.
int MarketMonitorWindow::gridColumns(int width) { return std::max(1, (width - 8) / 210); }

// The row taken off at the end is the line of column heads. A height of 600 with the header ending
// at 60 leaves 500, which is 31 lines and so 30 names.
int MarketMonitorWindow::gridRowsPerColumn(int height, int headerBottom) {
    return std::max(1, (height - headerBottom - 40) / 16 - 1);
}

void MarketMonitorWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width(), PH = rect.height();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);
    QList<dense::HeaderField> fields;
    if (m_loaded) {
        // The start is cut from nanoseconds to milliseconds before the mark, already in
        // milliseconds, is added: 5000000000 ns and a mark of 350000 give 355000 ms. The result is
        // shown in local time.
        const QString clock = m_sessionStartNs >= 1
                                  ? QDateTime::fromMSecsSinceEpoch(m_sessionStartNs / 1000000 + m_clockMark)
                                        .toString(QStringLiteral("HH:mm:ss"))
                                  : QStringLiteral("\u2014");
        fields << dense::HeaderField{QStringLiteral("SESSION"), sessionDateText(m_sessionDate), QColor()}
               << dense::HeaderField{QStringLiteral("CLOCK"), clock, QColor()}
               << dense::HeaderField{QStringLiteral("NAMES"), QString::number(m_rows.size()), QColor()}
               << dense::HeaderField{QStringLiteral("PRINTS"), QString::number(m_printsApplied), QColor()}
               << dense::HeaderField{QStringLiteral("RATE"),
                                     m_lastWindowCount >= 1 ? QStringLiteral("%1/s").arg(m_lastWindowCount) : QString(),
                                     QColor()};
    }
    const int H = dense::securityHeader(p, W, QStringLiteral("MARKET MONITOR"), QString(), fields, m_status,
                                        m_status == QLatin1String("REPLAY") ? kLedLive : kTextMuted,
                                        QStringLiteral("view.panel.marketMonitor"));
    // Returning here leaves the chip boxes of an earlier paint in place; mousePressEvent checks
    // m_loaded before it looks at them.
    if (!m_loaded) {
        dense::honestEmpty(p, monitorCorners(16, H, W - 17, PH - 1),
                           m_error.isEmpty() ? tr_("Loading the session tape\u2026")
                                             : tr_("No session tape \u2014 %1").arg(m_error),
                           true);
        return;
    }

    // The chips, the steps and the grid are placed left to right once; an Arabic desk reads them
    // from the right (the grid's first column at the right edge), and a click finds the chip
    // where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const QFont chipFont = monitorFont(p.font(), 700, 7.5);
    p.setFont(chipFont);
    const QFontMetrics fm(chipFont);
    int x = 8;
    // Same values in the same order as in mousePressEvent: the position in this list is what links
    // a chip's box to its speed.
    const int speeds[3] = {1, 5, 20};
    for (int i = 0; i < 3; ++i) {
        const QString text = QStringLiteral("%1x").arg(speeds[i]);
        const QRect laid(x, H + 3, fm.horizontalAdvance(text) + 14, 14);
        const QRect chip = side.box(laid);
        const bool on = m_speed == speeds[i];
        p.fillRect(chip, on ? kAccent : kBgInput);
        p.setPen(on ? kBg : kTextMuted);
        p.drawText(chip, Qt::AlignCenter, text);
        m_speedChips[std::size_t(i)] = chip;
        // Advances from the unmirrored box, since the mirrored one may lie at the other side.
        // QRect::right() is the last pixel inside, hence the 1 before the gap of 4: a chip at 8
        // that is 34 wide ends at 41 and the next starts at 46.
        x = laid.right() + 1 + 4;
    }
    // Widens the gap of 4 left after the last chip to 8 before the caption.
    x += 8 - 4;
    p.setPen(kTextDimmed);
    p.drawText(side.box(QRect(x, H + 3, 220, 14)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               m_speed == 1 ? tr_("session speed") : tr_("accelerated %1x \u2014 not market pace").arg(m_speed));
    x += 220;
    if (m_sessions.size() >= 2) {
        // The next step raises the session index and the previous one lowers it; the list order
        // comes from the service.
        m_nextSessionRect = side.box(QRect(x, H + 3, 16, 14));
        m_previousSessionRect = side.box(QRect(x + 16 + 3, H + 3, 16, 14));
        const bool canNext = m_sessionIndex + 1 < m_sessions.size();
        const bool canPrevious = m_sessionIndex > 0;
        for (const auto& [box, arrow, possible] : {std::tuple{m_nextSessionRect, u'\u25c0', canNext},
                                                   std::tuple{m_previousSessionRect, u'\u25b6', canPrevious}}) {
            // A step that is not possible is only painted flat. Its box still takes the click, and
            // switchSession refuses the target.
            p.fillRect(box, possible ? kBgInput : kBgCard);
            p.setPen(possible ? kTextPrimary : kTextDimmed);
            p.drawText(box, Qt::AlignCenter, QString(QChar(arrow)));
        }
        p.setPen(kTextDimmed);
        p.drawText(side.box(QRect(x + 16 + 3 + 16 + 5, H + 3, 120, 14)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   trCount("%1 of %2 session", "%1 of %2 sessions", qint64(m_sessions.size()))
                       .arg(QString::number(m_sessionIndex + 1), QString::number(m_sessions.size())));
    } else {
        // An empty rectangle contains no point, so a click where the arrows once stood does
        // nothing.
        m_nextSessionRect = QRect();
        m_previousSessionRect = QRect();
    }
    if (!m_filter.isEmpty()) {
        const QString text = tr_("FILTER %1").arg(m_filter);
        const int w = fm.horizontalAdvance(text) + 14;
        const QRect chip = side.box(QRect(W - 9 - w, H + 3, w, 14));
        p.fillRect(chip, kAccent);
        p.setPen(kBg);
        p.drawText(chip, Qt::AlignCenter, text);
    }
    paintGrid(p, W, PH, H);
}

void MarketMonitorWindow::paintGrid(QPainter& p, int W, int PH, int H) {
    // Holds positions in m_rows, not copies, so a filtered name keeps its number on the board. An
    // empty filter matches every name.
    std::vector<int> matches;
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[std::size_t(i)].symbol.startsWith(m_filter))
            matches.push_back(i);
    // Only a filter can lead here, because a board counts as loaded only when it has names.
    if (matches.empty()) {
        dense::honestEmpty(p, monitorCorners(16, H + 21, W - 17, PH - 1 - 15),
                           tr_("No name on this board starts with %1 \u2014 Esc clears").arg(m_filter), true);
        return;
    }
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Corners are inclusive, so a box from x0 + 30 to x0 + 81 is 52 pixels wide; it is mirrored
    // after it is measured.
    const auto place = [&side](int x1, int y1, int x2, int y2) { return side.box(monitorCorners(x1, y1, x2, y2)); };
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    const Qt::LayoutDirection desk = p.layoutDirection();
    const QFont headFont = monitorFont(p.font(), 400, 7.5, 106);
    const QFont cellFont = monitorFont(p.font(), 400, 8.5);
    const QFont symbolFont = monitorFont(p.font(), 700, 8.5);
    const int C = gridColumns(W);
    const int N = gridRowsPerColumn(PH, H);
    // Rounds up to whole columns: 65 matches at 30 a column make (65 + 29) / 30 = 3. The cap at C
    // means at most C times N names are drawn.
    const int used = std::max(1, std::min(C, int((matches.size() + std::size_t(N) - 1) / std::size_t(N))));
    // Read once for the whole paint, so rows that flashed together fade by the same amount.
    const qint64 now = nowMs();
    for (int column = 0; column < used; ++column) {
        const int x0 = 210 * column;
        p.setFont(headFont);
        p.setPen(kTextMuted);
        // A head longer in the trader's language than its narrow column is set smaller, not run
        // into the next one.
        dense::fittedCaption(p, place(x0 + 30, H + 21, x0 + 81, H + 36), left, tr_("SYM"));
        dense::fittedCaption(p, place(x0 + 82, H + 21, x0 + 137, H + 36), right, tr_("LAST"));
        dense::fittedCaption(p, place(x0 + 140, H + 21, x0 + 179, H + 36), right, tr_("CHG%"));
        dense::fittedCaption(p, place(x0 + 182, H + 21, x0 + 211, H + 36), right, tr_("SZ"));
        p.setPen(kBorder);
        const QRect rule = place(x0 + 8, H + 36, x0 + 212, H + 36);
        p.drawLine(rule.topLeft(), rule.topRight());
        // The boxes are placed already, so each row is drawn left to right: a change keeps its
        // sign before it ("+0.42").
        p.setLayoutDirection(Qt::LeftToRight);
        for (int k = 0; k < N; ++k) {
            // Names run down a column before the next one begins: with 30 to a column, row 4 of
            // column 1 is match 34, counting from 0.
            const std::size_t m = std::size_t(column * N + k);
            if (m >= matches.size())
                break;
            const int index = matches[m];
            const Row& row = m_rows[std::size_t(index)];
            const int y = H + 37 + 16 * k;
            // The flash falls in a straight line from 1 to 0 over kFlashMs: 105 ms after a print
            // it is 1 - 105 / 420 = 0.75, and from 420 ms on it is 0. The repaint on each replay
            // tick is what makes the fade move.
            const qint64 age = now - row.flashMs;
            const double flash =
                row.flashMs != 0 && age >= 0 && age <= kFlashMs - 1 ? 1.0 - double(age) / kFlashMs : 0.0;
            dense::zebraRow(p, place(x0 + 8, y, x0 + 211, y + 15), index, flash, row.tick);
            p.setFont(headFont);
            p.setPen(kTextDimmed);
            p.drawText(place(x0 + 9, y, x0 + 26, y + 15), right, QString::number(index + 1));
            p.setFont(symbolFont);
            p.setPen(kAccent);
            // The 52 is the width of the symbol's box, so a long symbol ends in an ellipsis
            // instead of running into the price.
            p.drawText(place(x0 + 30, y, x0 + 81, y + 15), left,
                       QFontMetrics(symbolFont).elidedText(row.symbol, Qt::ElideRight, 52));
            p.setFont(cellFont);
            p.setPen(row.last > 0 ? kTextPrimary : kTextDimmed);
            // Prices from 100 up show two decimals and lower ones three: 12.5 reads "12.500". A
            // name without a print yet shows a dash.
            p.drawText(place(x0 + 82, y, x0 + 137, y + 15), right,
                       row.last > 0 ? numtext::asprintf(row.last >= 100 ? "%.2f" : "%.3f", row.last)
                                    : QStringLiteral("\u2014"));
            // Both prices must be above 0, which also keeps the division from a zero open. An open
            // of 50 and a last of 51 read "+2.00".
            if (row.last > 0 && row.open > 0) {
                const double change = (row.last / row.open - 1.0) * 100.0;
                p.setPen(change > 0 ? kLong : change < 0 ? kShort : kTextMuted);
                // A name that has not moved from its open reads "+0.00", muted.
                p.drawText(place(x0 + 140, y, x0 + 179, y + 15), right, numtext::asprintfPlusOnZero("%+.2f", change));
            } else {
                p.setPen(kTextDimmed);
                p.drawText(place(x0 + 140, y, x0 + 179, y + 15), right, QStringLiteral("\u2014"));
            }
            p.setPen(kTextMuted);
            p.drawText(place(x0 + 182, y, x0 + 211, y + 15), right, sizeText(row.size));
        }
        // Restored inside the loop because the heads of the next column, and after the last one
        // the footer, are drawn in the desk's own direction.
        p.setLayoutDirection(desk);
    }
    // The note is looked up, and filled with the counts, here: the footer paints it as it is.
    const QString note = m_filter.isEmpty()
                             ? tr_("exchange prints, replayed at session speed - change is vs first print of session")
                             : trCount("showing %1 of %2 name - type to filter, Esc clears",
                                       "showing %1 of %2 names - type to filter, Esc clears", m_rows.size())
                                   .arg(matches.size())
                                   .arg(m_rows.size());
    dense::legendFooter(p, QRect(0, 0, W, PH), note,
                        {dense::LegendKey{tr_("uptick"), kLong}, dense::LegendKey{tr_("downtick"), kShort}}, true);
}

// Edits the filter, which paintGrid applies as a prefix on its next paint. Backspace on an empty
// filter changes nothing, and keys that are not used here go to the base class.
void MarketMonitorWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) {
        m_filter.chop(1);
        markContentDirty();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_filter.clear();
        markContentDirty();
        return;
    }
    // Raised to upper case because the prefix test in paintGrid is case-sensitive.
    const QString text = event->text().toUpper();
    if (text.size() == 1 &&
        (text.at(0).isLetterOrNumber() || text == QLatin1String("-") || text == QLatin1String("."))) {
        // A filter already at kMaxFilter characters ignores the new one, but the key still counts
        // as handled.
        if (m_filter.size() <= kMaxFilter - 1)
            m_filter += text;
        markContentDirty();
        return;
    }
    PerfPanel::keyPressEvent(event);
}

void MarketMonitorWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Without a loaded session there are no chips on screen, so the click goes straight to the
    // base class.
    if (m_loaded) {
        if (m_nextSessionRect.contains(at)) {
            switchSession(+1);
            return;
        }
        if (m_previousSessionRect.contains(at)) {
            switchSession(-1);
            return;
        }
        const int speeds[3] = {1, 5, 20};
        for (int i = 0; i < 3; ++i)
            if (m_speedChips[std::size_t(i)].contains(at)) {
                // Takes effect from the next tick, which scales only the time since the last one,
                // so the playhead does not jump.
                m_speed = speeds[i];
                markContentDirty();
                return;
            }
    }
    PerfPanel::mousePressEvent(event);
}

} // namespace quorvane
