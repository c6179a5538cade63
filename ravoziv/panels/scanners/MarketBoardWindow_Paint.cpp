// The board drawn and worked: header with breadth counts, region tabs, the exchange stamp line,
// preset chips, then tiles or table rows (with their flashes and hover outline) or the empty
// state; clicks on tabs, chips and names, hover, the name menu and the keys.
#include "panels/scanners/MarketBoardWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Theme.h"
#include "core/numtext.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {
namespace {

// A breadth count in its side's colour; the missing mark, muted, where the reply lacks it.
dense::HeaderField breadthField(const QString& label, const std::optional<int>& count, const QColor& colour) {
    // The test is whether the optional holds a value, so a real count of 0 is still drawn as "0"
    // in its colour.
    return count ? dense::HeaderField{label, QString::number(*count), colour}
                 : dense::HeaderField{label, numtext::missing(), kTextMuted};
}

// The footers count the names drawn: "shown" agrees with them, not with the total.
const char* const kBoardShownText = "%1 · %2 of %3 shown · click a name to follow it · right-click to edit MY LIST · "
                                    "V for rows · type to filter, +/- to add or drop";
// The places are filled in this order: board name, sort order, names drawn, all rows. A
// translation may move them but must keep all four.
const char* const kSortedShownText = "%1 · sorted by %2 · %3 shown of %4 · click a name to follow it · right-click to "
                                     "edit MY LIST · type to filter";

// The trader's own list is the terminal's, named in the desk's words as the footers name it; a
// board of the service keeps the name the service gives it.
QString presetShown(const QString& id, const QString& label) {
    return id == QLatin1String(MarketBoardWindow::kMyList) ? tr_("MY LIST") : label;
}

// The service names its sort order by a word of its own ("move"); the trader reads it in his
// language where that word has a row, and as sent otherwise.
QString sortOrderShown(const QString& sortedBy) {
    // The bracketed suffix is part of the lookup key, which keeps this "move" apart from the same
    // word used elsewhere; an empty result means no row was found.
    const QString shown = trProbe(sortedBy + QStringLiteral(" (a board's sort order)"));
    return shown.isEmpty() ? sortedBy : shown;
}

// Inclusive corners, as the layout is written.
QRect boardCorners(int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); }

// A straight blend per channel: t 0 gives the first colour, 1 the second. The result is opaque,
// and t is not clamped here, so callers must stay within 0 to 1; the tiles pass 0.45 at most.
QColor boardTowards(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// One character is enough. The ranges are CJK Extension A, the unified ideographs and the half-
// and full-width forms, tested per UTF-16 unit.
bool boardHoldsCjk(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// Once a process: the Windows CJK faces, where the machine has them.
void boardRegisterCjkFontsOnce() {
    // The flag is set before the files are looked for, so a machine without them is not searched
    // again at each paint.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString root = qEnvironmentVariable("SystemRoot", QStringLiteral("C:/Windows"));
    for (const char* file : {"msyh.ttc", "simsun.ttc"}) {
        const QString path = root + QStringLiteral("/Fonts/") + QLatin1String(file);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}

} // namespace

// The ticker must begin with the filter, while the name may hold it anywhere: "BA" finds ticker
// BAX and the name "Global Bank". The filter is kept in upper case, so only the name needs raising
// here.
bool MarketBoardWindow::typedMatch(const Row& row) const {
    return m_typedFilter.isEmpty() || row.ticker.startsWith(m_typedFilter) ||
           row.name.toUpper().contains(m_typedFilter);
}

// Draws from the top down, with all positions below the header counted from its returned height H.
// The same pass records the tab, chip and name rectangles that the mouse handlers test, so clicks
// follow what was last painted.
void MarketBoardWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width(), PH = rect.height();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);
    // Cleared before the early return for an empty board, so names no longer drawn can't be
    // clicked.
    m_nameHits.clear();

    QList<dense::HeaderField> fields;
    // Without rows the counts would belong to an earlier reply, so the header shows none.
    if (m_hasRows) {
        fields << dense::HeaderField{QStringLiteral("NAMES"), QString::number(m_rows.size()), QColor()}
               << breadthField(QStringLiteral("ADV"), m_advancing, kLong)
               << breadthField(QStringLiteral("DEC"), m_declining, kShort);
        if (m_noPrice > 0)
            fields << dense::HeaderField{m_noChangeLabel, QString::number(m_noPrice), kTextMuted};
    }
    const QString presetLabel = presetShown(m_presetId, m_presetLabel);
    // The status names the board as the header does ("Loading %1…" is read with the name as its %1).
    QString status = m_status.text();
    // The guard on an empty label is needed: QString::replace with an empty search text inserts
    // the replacement around every character.
    if (presetLabel != m_presetLabel && !m_presetLabel.isEmpty())
        status.replace(m_presetLabel, presetLabel);
    const int H = dense::securityHeader(p, W, QStringLiteral("MARKET BOARD"), presetLabel, fields, status,
                                        m_status.text() == QLatin1String("LIVE") ? kLedLive : kTextMuted,
                                        QStringLiteral("view.panel.marketBoard"));

    QFont tabFont = p.font();
    // The tabs and chips are measured with fm, so the painter must keep this same font until the
    // last chip is drawn, or the texts would not fit their boxes.
    tabFont.setWeight(QFont::Bold);
    tabFont.setPointSizeF(7.5);
    p.setFont(tabFont);
    const QFontMetrics fm(tabFont);
    // Slots past the last tab drawn stay null rectangles, which contain no point and so take no
    // click.
    m_regionTabRects.fill(QRect());
    // Tabs, chips and the stamp line are placed from the left once; an Arabic desk reads them from
    // the right, and a click finds each where it is drawn.
    const dense::TableSpan band = dense::tableSpan(p, 0, W);
    int x = 8;
    int lastTabRight = -1;
    for (int i = 0; i < std::min<int>(int(m_regions.size()), kMaxRegionTabs); ++i) {
        // The service's region word ("EUROPE") in the trader's language where it has the word.
        const QString text = trServiceSentence(m_regions.at(i));
        const int w = fm.horizontalAdvance(text);
        // Corners are inclusive: a text 40 wide at x 8 fills 8 to 63, and the next tab starts at
        // 69, leaving a gap of 5 pixels.
        const QRect placed = boardCorners(x, H + 3, x + w + 15, H + 17);
        const QRect tab = band.box(placed);
        const bool selected = i == m_regionIndex;
        p.fillRect(tab, selected ? kAccent : kBgInput);
        p.setPen(selected ? kBg : kTextMuted);
        p.drawText(tab, Qt::AlignCenter, text);
        m_regionTabRects[std::size_t(i)] = tab;
        // Taken from the unmirrored rectangle, because the stamp line is laid out left to right
        // too and goes through band.box itself; the mirrored edge would be turned twice.
        lastTabRight = placed.right();
        x += w + 21;
    }
    // The stamp shares the tabs' line and takes what room they leave. The sort order and the "top
    // … of …" note hang on it, so neither appears when the reply sent no stamp.
    if (!m_exchangeStamp.isEmpty()) {
        QString line = tr_("exchange stamp %1").arg(m_exchangeStamp);
        if (!m_sortedBy.isEmpty())
            line += QStringLiteral("  \u00b7  ") + tr_("by %1").arg(sortOrderShown(m_sortedBy));
        if (int(m_rows.size()) < m_total)
            line += QStringLiteral("  \u00b7  ") +
                    trCount("top %1 of %2", "top %1 of %2", qint64(m_rows.size())).arg(m_rows.size()).arg(m_total);
        // Starts 14 pixels after the last tab, or at 16 when no tab was drawn.
        const int s = lastTabRight >= 0 ? lastTabRight + 14 : 16;
        p.setPen(kTextDimmed);
        p.drawText(band.box(boardCorners(s, H + 3, W - 9, H + 17)), band.align(Qt::AlignLeft | Qt::AlignVCenter), line);
    }
    m_presetChipRects.fill(QRect());
    x = 8;
    // The index of a chip here is its index in sectionsOfRegion(), and mousePressEvent calls the
    // same function to turn a hit back into a preset; both loops need the same order and limit.
    const std::vector<PresetInfo> chips = sectionsOfRegion();
    for (int i = 0; i < std::min<int>(int(chips.size()), kMaxPresetChips); ++i) {
        const PresetInfo& chip = chips[std::size_t(i)];
        const QString label = presetShown(chip.id, chip.label);
        const int w = fm.horizontalAdvance(label);
        // The same inclusive layout as the tabs, with 7 pixels each side of the text and a gap of
        // 4 before the next chip.
        const QRect r = band.box(boardCorners(x, H + 20, x + w + 13, H + 33));
        const bool shown = chip.id == m_presetId;
        p.fillRect(r, shown ? kSpark : kBgInput);
        p.setPen(shown ? kBg : kTextMuted);
        p.drawText(r, Qt::AlignCenter, label);
        m_presetChipRects[std::size_t(i)] = r;
        x += w + 18;
    }

    if (!m_hasRows) {
        // The service's own hint comes first, then the failure text, then a general note that also
        // covers the wait for a first reply.
        const QString text = !m_emptyHint.isEmpty() ? m_emptyHint
                             : m_status.text().startsWith(QLatin1String("OFFLINE"))
                                 ? m_status.text()
                                 : tr_("No prices for %1 yet").arg(presetShown(m_presetId, m_presetLabel));
        // The waiting note has the board's name filled into its translation: painted as it is.
        const bool filled = m_emptyHint.isEmpty() && !m_status.text().startsWith(QLatin1String("OFFLINE"));
        dense::honestEmpty(p, boardCorners(16, H + 40, W - 17, PH - 1), text, filled);
        return;
    }
    if (m_tilesView)
        paintTiles(p, W, PH, H);
    else
        paintTable(p, W, PH, H);
}

// Fits as many tiles as the panel holds and fills them row by row with the names that pass the
// filter. Names beyond that are counted but not drawn, and there is no scrolling.
void MarketBoardWindow::paintTiles(QPainter& p, int W, int PH, int H) {
    const qint64 now = fixedOrWallNowMs();
    const int U = W - 10;
    // A column needs 138 pixels with its gap. At W 1000, U is 990, C is 7 and T is (990 - 42) / 7
    // = 135, so columns start 141 apart and the last one ends at 988.
    const int C = std::max(1, U / 138);
    // A line is 60 pixels, a tile of 54 and a gap of 6; the 57 taken off covers the chips above
    // and the footer below. At PH 600 and H 40 that gives 502 / 60 = 8 lines. The floor of 1 keeps
    // the divisions below defined in a tiny panel.
    const int L = std::max(1, (PH - 1 - H - 57) / 60);
    const int capacity = C * L;
    const int T = (U - 6 * C) / C;
    // The tiles are placed left to right once; an Arabic desk reads the grid and each tile from the
    // right: the first tile at the right edge, its ticker at its right and its change bar there.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Takes left-to-right inclusive corners and returns the box as drawn, mirrored where the desk
    // reads from the right; mirroring a result again would put it back.
    const auto place = [&](int x1, int y1, int x2, int y2) { return side.box(boardCorners(x1, y1, x2, y2)); };
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    int drawn = 0, matches = 0;
    for (const Row& row : m_rows) {
        if (!typedMatch(row))
            continue;
        ++matches;
        // Skips rather than stops, because the footer needs the count of all matches, not just
        // those that fit.
        if (drawn >= capacity)
            continue;
        const int column = drawn % C, line = drawn / C;
        const int x1 = 8 + column * (T + 6), top = H + 42 + line * 60;
        const QRect laid = boardCorners(x1, top, T + 7 + column * (T + 6), H + 95 + line * 60);
        const QRect tile = side.box(laid);
        // The three-pixel change bar is mirrored as a box of its own, which puts it on the tile's
        // right side on a right-to-left desk.
        const QRect edge = side.box(QRect(laid.left(), laid.top(), 3, laid.height()));
        ++drawn;
        m_nameHits.push_back({tile, row.ticker});

        // Changes under 0.05 percent either way get no tint, so a nearly flat board stays calm.
        const bool tinted = row.hasChange && std::fabs(row.changePct) >= 0.05;
        // Strength is full from a 2 percent move on, and the power of 0.6 lifts small ones: 0.5
        // percent gives 0.25 to the 0.6, about 0.44, so a tint of 0.12 and a bar alpha of 0.66.
        const double s = tinted ? std::pow(std::min(std::fabs(row.changePct) * 0.5, 1.0), 0.6) : 0.0;
        QColor fill = tinted ? boardTowards(kBgInput, row.changePct > 0 ? kLong : kShort, s * 0.28) : kBgInput;
        // The flash goes over the day's tint and takes its colour from the last price step, so a
        // name down on the day can flash in the rising colour. It must be blended before the tile
        // is filled.
        if (const double f = flashStrength(row, now); f > 0)
            fill = boardTowards(fill, row.flashDir > 0 ? kLong : kShort, f * 0.45);
        p.fillRect(tile, fill);
        if (tinted) {
            QColor bar = row.changePct > 0 ? kLong : kShort;
            // Starting from 0.4 keeps the bar readable on the smallest tinted move; the strongest
            // reaches 1.
            bar.setAlphaF(float(s * 0.6 + 0.4));
            p.fillRect(edge, bar);
        } else if (row.hasChange) {
            // A known but nearly flat change gets a faint neutral bar; a row without a change gets
            // none, which keeps the two apart.
            QColor bar = kTextDimmed;
            bar.setAlphaF(0.3f);
            p.fillRect(edge, bar);
        }
        if (row.ticker == m_hoveredTicker) {
            // A one-pixel frame on whole pixels, never smeared over two.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(kAccent);
            p.setBrush(Qt::NoBrush);
            // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and
            // height, so the frame is drawn in by one to stay on the tile.
            p.drawRect(tile.adjusted(0, 0, -1, -1));
        }
        const int tx1 = x1 + 10, tx2 = x1 + T - 8;
        QFont ticker = uiFont(10, QFont::DemiBold);
        quorvane::setTracking(ticker, QFont::AbsoluteSpacing, 0.4);
        p.setFont(ticker);
        p.setPen(kTextPrimary);
        p.drawText(place(tx1, top + 4, tx2, top + 17), left, row.ticker);
        p.setFont(uiFont(9, QFont::DemiBold));
        // Small changes stay dimmed though their figure is printed, as with +0.04%; the table
        // colours those as well.
        p.setPen(tinted ? (numtext::asShown(row.changePct, 2) > 0 ? kLong : kShort) : kTextDimmed);
        // Ticker and percent share one box and are aligned to opposite sides, so mirroring the box
        // and both alignments swaps them together.
        p.drawText(place(tx1, top + 4, tx2, top + 17), right,
                   row.hasChange ? fmtPct(row.changePct) : QStringLiteral("\u2014"));
        const QFont small = uiFont(7, QFont::Normal);
        p.setFont(small);
        p.setPen(kTextDimmed);
        // The elision width T - 17 is exactly the inclusive width from tx1 to tx2; a change to
        // either inset must change it too.
        p.drawText(place(tx1, top + 18, tx2, top + 27), left,
                   QFontMetrics(small).elidedText(row.name, Qt::ElideRight, T - 17));
        const int bottom = laid.bottom();
        p.setFont(uiFont(12, QFont::DemiBold));
        p.setPen(row.hasLast ? kTextPrimary : kTextDimmed);
        p.drawText(place(tx1, bottom - 24, tx2, bottom - 3), left, priceText(row));
        // A turnover that is missing, zero or negative is left out rather than drawn as an amount.
        if (row.hasTurnover && row.turnover > 0) {
            p.setFont(small);
            p.setPen(kTextDimmed);
            p.drawText(place(tx1, bottom - 24, tx2, bottom - 3), right, dense::fmtCompactDollars(row.turnover));
        }
    }
    // The painter still holds whatever font the last tile used, so weight and size are both set.
    // The caption gives the names drawn out of those matching the filter: 56 of 80 when the grid
    // holds 56.
    QFont footer = p.font();
    footer.setWeight(QFont::Normal);
    footer.setPointSizeF(8.5);
    p.setFont(footer);
    p.setPen(kTextMuted);
    // Set smaller, then elided, where a language's words run longer than the board is wide: it
    // was cut mid-word at the edge.
    dense::fittedCaption(
        p, place(8, PH - 16, W - 9, PH - 3), left,
        trCount(kBoardShownText, kBoardShownText, drawn)
            .arg(presetShown(m_presetId, m_presetLabel), QString::number(drawn), QString::number(matches)));
}

// Lays the rows in blocks side by side, each filled from top to bottom before the next. Called
// only with rows present.
void MarketBoardWindow::paintTable(QPainter& p, int W, int PH, int H) {
    const qint64 now = fixedOrWallNowMs();
    // The group column appears only when at least one row differs from the first; a board of a
    // single group would repeat one word down the whole column.
    const bool groups =
        std::any_of(m_rows.begin(), m_rows.end(), [this](const Row& r) { return r.group != m_rows.front().group; });
    // Labels, widths and alignments are parallel lists: a column added to one must be added to the
    // others at the same place, and to the cell drawing below.
    QStringList labels{QStringLiteral("Ticker"), QStringLiteral("Name")};
    QList<int> widths{74, groups ? 200 : 196};
    QList<Qt::Alignment> aligns{Qt::AlignLeft, Qt::AlignLeft};
    if (groups) {
        labels << QStringLiteral("Grp");
        widths << 52;
        aligns << Qt::AlignHCenter;
    }
    labels << QStringLiteral("Ccy") << QStringLiteral("Last") << QStringLiteral("Chg %");
    widths << 42 << 84 << 76;
    aligns << Qt::AlignHCenter << Qt::AlignRight << Qt::AlignRight;
    // E is the width of one block, 472 without the group column and 528 with it.
    int E = 0;
    for (const int w : widths)
        E += w;
    // The change column is last with or without the group column, so it is found from the end.
    const int sorted = int(labels.size()) - 1;
    // Blocks repeat every E + 22 pixels. At W 1000, 1008 / 494 gives 2 blocks without groups and
    // 1008 / 550 gives 1 with them. The added 8 accounts for the last block needing no gap after
    // it.
    const int B = std::max(1, (W + 8) / (E + 22));
    int K = H + 54;
    // A right-to-left desk reads the board from the right: the first block at the right edge, each
    // block's ticker column at its right, and a click finds the row where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Each block gets its own headings at the same height, so the K returned by the last call
    // serves as the heading bottom for all of them.
    for (int b = 0; b < B; ++b)
        K = dense::columnHeaders(p, side.left(8 + b * (E + 22), E), H + 38, E, labels, widths, sorted, true, aligns, 6,
                                 4, side.mirrored);
    QFont rowFont = p.font();
    rowFont.setWeight(QFont::Normal);
    rowFont.setPointSize(9);
    // Rows per block at 18 pixels each, less room for the footer: PH 600 and K 120 give 457 / 18 =
    // 25. At least 1, since R is a divisor below.
    const int R = std::max(1, (PH - 1 - K - 22) / 18);
    int drawn = 0, matches = 0;
    for (const Row& row : m_rows) {
        if (!typedMatch(row))
            continue;
        ++matches;
        const int n = drawn;
        // Once the last block is full, drawn stops growing while matches goes on, which the filter
        // caption depends on.
        if (n / R >= B)
            continue;
        ++drawn;
        const int block = n / R, line = n % R;
        const int x = 8 + block * (E + 22), y = K + 3 + line * 18;
        // The box runs from y - 1 to y + 16, the full pitch of 18, so rows touch and the pointer
        // finds no gap between two names.
        const QRect rowRect = side.box(boardCorners(x, y - 1, x + E - 1, y + 16));
        m_nameHits.push_back({rowRect, row.ticker});
        // Striped by the line within the block, so the bands run level across blocks.
        dense::zebraRow(p, rowRect, line, flashStrength(row, now), row.flashDir);
        if (row.ticker == m_hoveredTicker) {
            // A one-pixel frame on whole pixels, never smeared over two.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(kAccent);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rowRect.adjusted(0, 0, -1, -1));
        }
        int c = x;
        // Returns a column's left edge and moves on to the next, so it must be called once for
        // each column, in order; a skipped call would shift the rest of the row.
        auto cell = [&](int index) {
            const int start = c;
            c += widths.at(index);
            return start;
        };
        QFont bold = rowFont;
        bold.setWeight(QFont::Bold);
        p.setFont(bold);
        p.setPen(kTextPrimary);
        int c0 = cell(0);
        p.drawText(side.box(boardCorners(c0 + 6, y, c0 + widths[0] - 1, y + 17)),
                   side.align(Qt::AlignLeft | Qt::AlignVCenter), row.ticker);
        QFont nameFont = rowFont;
        // Tested per name, so the font files are loaded only when a board first shows such a name
        // and other rows keep the row font.
        if (boardHoldsCjk(row.name)) {
            boardRegisterCjkFontsOnce();
            // Qt tries the families in this order and ends with the row's own. Fixed pitch and any
            // style strategy copied from the row font are reset, so they don't steer the choice.
            nameFont.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"), QStringLiteral("SimHei"),
                                  QStringLiteral("MS Gothic"), rowFont.family()});
            nameFont.setFixedPitch(false);
            nameFont.setStyleStrategy(QFont::PreferDefault);
        }
        p.setFont(nameFont);
        p.setPen(kTextSecondary);
        const int c1 = cell(1), w1 = widths[1];
        p.drawText(side.box(boardCorners(c1 + 6, y, c1 + w1 - 3, y + 17)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(nameFont).elidedText(row.name, Qt::ElideRight, w1 - 10));
        p.setFont(rowFont);
        // Column 2 is the group or the currency, depending on the board; counting on from here
        // keeps the later cells right in both layouts.
        int next = 2;
        if (groups) {
            const int cg = cell(next);
            p.setPen(kTextMuted);
            p.drawText(side.box(boardCorners(cg, y, cg + widths[next] - 1, y + 17)), Qt::AlignCenter,
                       trShown(row.group));
            ++next;
        }
        const int cc = cell(next);
        p.setPen(kTextMuted);
        p.drawText(side.box(boardCorners(cc, y, cc + widths[next] - 1, y + 17)), Qt::AlignCenter,
                   row.currency.isEmpty() ? QStringLiteral("\u2014") : row.currency);
        ++next;
        const int cl = cell(next);
        p.setPen(kTextPrimary);
        p.drawText(side.box(boardCorners(cl, y, cl + widths[next] - 5, y + 17)),
                   side.align(Qt::AlignRight | Qt::AlignVCenter), priceText(row));
        ++next;
        const int cp = cell(next);
        // The sign is taken at the two decimals fmtPct prints, so colour and figure agree. Zero
        // takes the rising colour, and a missing change is muted.
        p.setPen(!row.hasChange ? kTextMuted : numtext::asShown(row.changePct, 2) >= 0 ? kLong : kShort);
        p.drawText(side.box(boardCorners(cp, y, cp + widths[next] - 5, y + 17)),
                   side.align(Qt::AlignRight | Qt::AlignVCenter),
                   row.hasChange ? fmtPct(row.changePct) : QStringLiteral("\u2014"));
    }
    for (int b = 0; b < B; ++b) {
        // Rows in this block: 30 drawn at 25 a block give 25, then 5. Blocks left empty by a
        // filter get no wash.
        const int inBlock = std::clamp(drawn - b * R, 0, R);
        if (inBlock > 0)
            dense::sortedColumnWash(p, side.left(8 + b * (E + 22), E), K + 2, E, widths, sorted, inBlock * 18,
                                    side.mirrored);
    }
    QFont footer = p.font();
    footer.setWeight(QFont::Normal);
    footer.setPointSizeF(8.5);
    p.setFont(footer);
    p.setPen(kTextMuted);
    // Without a filter the caption counts the rows drawn; with one it counts all matches,
    // including those that found no room. A reply without a sort word is captioned as "move".
    QString text = m_typedFilter.isEmpty()
                       ? trCount(kSortedShownText, kSortedShownText, drawn)
                             .arg(presetShown(m_presetId, m_presetLabel),
                                  sortOrderShown(m_sortedBy.isEmpty() ? QStringLiteral("move") : m_sortedBy),
                                  QString::number(drawn), QString::number(m_rows.size()))
                       : tr_("filter \"%1\" — showing %2 of %3 · Esc clears")
                             .arg(m_typedFilter, QString::number(matches), QString::number(m_rows.size()));
    // The codes the reply listed as missing are named here, whether or not a filter is on.
    if (!m_missing.isEmpty())
        text += QStringLiteral("  \u00b7  ") + tr_("not found: %1").arg(m_missing.join(QStringLiteral(", ")));
    // Set smaller, then elided, where a language's words run longer than the board is wide: it
    // was cut mid-word at the edge.
    dense::fittedCaption(p, boardCorners(8, PH - 16, W - 9, PH - 3), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// Tests tabs, then chips, then names, against the rectangles of the last paint. Tabs and chips
// answer any button; a name follows only on the left one.
void MarketBoardWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (int i = 0; i < std::min<int>(int(m_regions.size()), kMaxRegionTabs); ++i)
        if (m_regionTabRects[std::size_t(i)].contains(at)) {
            if (i == m_regionIndex)
                return;
            // Must be set before sectionsOfRegion() is called, since that reads the index to list
            // the new region's presets.
            m_regionIndex = i;
            const std::vector<PresetInfo> presets = sectionsOfRegion();
            if (!presets.empty())
                switchToPreset(presets.front());
            markContentDirty();
            return;
        }
    const std::vector<PresetInfo> chips = sectionsOfRegion();
    for (int i = 0; i < std::min<int>(int(chips.size()), kMaxPresetChips); ++i)
        if (m_presetChipRects[std::size_t(i)].contains(at)) {
            // Pressing the chip already shown does nothing, so its rows are not cleared and
            // fetched again.
            if (chips[std::size_t(i)].id != m_presetId)
                switchToPreset(chips[std::size_t(i)]);
            return;
        }
    for (const NameHit& hit : m_nameHits)
        if (hit.rect.contains(at)) {
            if (!hit.ticker.isEmpty() && event->button() == Qt::LeftButton) {
                emit symbolActivated(hit.ticker);
                // The ticker is captured by value because the hit belongs to m_nameHits, which
                // each paint rebuilds, while the note may be composed again much later. It stands
                // until the next reply sets the status.
                m_status = LocaleText([ticker = hit.ticker] { return tr_("Following %1").arg(ticker); });
                markContentDirty();
                return;
            }
            // Another button on a name goes to the base class; the name menu comes through
            // contextMenuEvent.
            break;
        }
    PerfPanel::mousePressEvent(event);
}

void MarketBoardWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    QString ticker;
    for (const NameHit& hit : m_nameHits)
        if (hit.rect.contains(at)) {
            ticker = hit.ticker;
            break;
        }
    // Tracking sends an event for nearly every pixel moved, so the cursor and the repaint are
    // touched only when the name under the pointer changes.
    if (ticker != m_hoveredTicker) {
        m_hoveredTicker = ticker;
        setCursor(ticker.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        markContentDirty();
    }
    PerfPanel::mouseMoveEvent(event);
}

void MarketBoardWindow::leaveEvent(QEvent* event) {
    // No move event comes once the pointer is outside, so without this the last name would keep
    // its outline.
    if (!m_hoveredTicker.isEmpty()) {
        m_hoveredTicker.clear();
        markContentDirty();
    }
    setCursor(Qt::ArrowCursor);
    PerfPanel::leaveEvent(event);
}

// Asks for prices again only when the own list is the board on screen; other boards don't depend
// on it. The note shows at once and gives way to the status of the next reply.
void MarketBoardWindow::ownListChanged(const LocaleText& status) {
    m_status = status;
    if (m_presetId == QLatin1String(kMyList))
        requestBoard();
    markContentDirty();
}

void MarketBoardWindow::contextMenuEvent(QContextMenuEvent* event) {
    QString ticker;
    for (const NameHit& hit : m_nameHits)
        if (hit.rect.contains(event->pos())) {
            // Copied, not referenced: menu.exec() runs an event loop in which replies and paints
            // go on and can rebuild m_nameHits while the menu is open.
            ticker = hit.ticker;
            break;
        }
    if (ticker.isEmpty()) {
        PerfPanel::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QAction* follow = menu.addAction(tr_("Follow %1").arg(ticker));
    menu.addSeparator();
    // Read once before the menu opens, so the action does what its label said even if the list
    // changes meanwhile.
    const bool listed = watchlist().contains(ticker);
    QAction* edit =
        menu.addAction(listed ? tr_("Remove %1 from MY LIST").arg(ticker) : tr_("Add %1 to MY LIST").arg(ticker));
    QAction* copy = menu.addAction(tr_("Copy ticker"));
    // Returns null when the menu is dismissed; that equals none of the three actions, so nothing
    // happens.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == follow) {
        emit symbolActivated(ticker);
    } else if (chosen == edit) {
        if (listed)
            removeFromWatchlist(ticker);
        else
            addToWatchlist(ticker);
        ownListChanged(LocaleText::fromEnglish(listed ? "Removed from MY LIST" : "Added to MY LIST"));
    } else if (chosen == copy) {
        QApplication::clipboard()->setText(ticker);
        m_status = LocaleText([ticker] { return tr_("Copied %1").arg(ticker); });
        markContentDirty();
    }
}

// Command keys are tested before typed text, and the order matters: V switches the view and so
// never reaches the filter. Keys with nothing to act on go to the base class.
void MarketBoardWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The equals key counts as plus because on many keyboards they share a key, which saves
    // holding Shift.
    if (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Insert) {
        if (addTypedToWatchlist())
            ownListChanged(LocaleText::fromEnglish("Added to MY LIST"));
        else
            PerfPanel::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Minus || key == Qt::Key_Delete) {
        if (removeTypedFromWatchlist())
            ownListChanged(LocaleText::fromEnglish("Removed from MY LIST"));
        else
            PerfPanel::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_V) {
        m_tilesView = !m_tilesView;
        markContentDirty();
        return;
    }
    if (key == Qt::Key_Escape || key == Qt::Key_Backspace) {
        // With no filter to edit, Escape and Backspace keep whatever meaning the base panel gives
        // them.
        if (m_typedFilter.isEmpty()) {
            PerfPanel::keyPressEvent(event);
            return;
        }
        if (key == Qt::Key_Escape)
            m_typedFilter.clear();
        else
            m_typedFilter.chop(1);
        markContentDirty();
        return;
    }
    const QString text = event->text().trimmed();
    // Only single letters or digits extend the filter, stored in upper case as typedMatch needs; a
    // dot or other sign goes to the base class.
    if (text.size() == 1 && text.at(0).isLetterOrNumber()) {
        m_typedFilter += text.toUpper();
        markContentDirty();
        return;
    }
    PerfPanel::keyPressEvent(event);
}

} // namespace quorvane
