// Rows are made once and updated in place: a failure keeps the last good values on screen under
// a STALE mark, and a quote without a positive last leaves its row alone.
#include "panels/scanners/MacroDashboardWindow.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"

namespace quorvane {
namespace {

// Spacing is a percentage of the font's normal letter spacing: 100 leaves it as it is, 108 sets
// the letters slightly apart.
QFont macroFont(const QFont& base, int weight, double points, double spacing = 100) {
    QFont f = base;
    f.setWeight(QFont::Weight(weight));
    f.setPointSizeF(points);
    quorvane::setTracking(f, QFont::PercentageSpacing, spacing);
    return f;
}

QString formatted(const char* format, double v) { return numtext::asprintf(format, v); }

// A missing key, a null or a number sent as text all read as 0, so a caller that must tell "not
// sent" from a real zero has to check the value's type itself, as onQuotes does.
double macroNumber(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Counts runs of equal neighbouring groups, not distinct names, which is the same rule
// paintContent uses to draw its group bands. Instruments of one group must therefore stand
// together in the table; it has seven runs now.
int groupCount() {
    int g = 0;
    const char* previous = nullptr;
    for (const auto& i : MacroDashboardWindow::instruments()) {
        if (!previous || qstrcmp(previous, i.group) != 0)
            ++g;
        previous = i.group;
    }
    return g;
}

} // namespace

// Gives "+0.25" for 0.25 with two decimals, and a zero also gets a plus. Negative decimals are
// raised to 0, since printf treats a negative precision as none given and would write six places.
// The hyphen becomes the true minus sign.
QString signedFixed(double value, int decimals) {
    return numtext::asprintf("%+.*f", std::max(decimals, 0), value).replace(QLatin1Char('-'), QChar(0x2212));
}

// The order here is the order on screen, and m_rows runs parallel to it by index. The symbol is at
// once the key asked of the service, the key looked up in the reply and the text sent to the bus
// on a click. Each format must take exactly one double, and its precision matches the decimals
// used for the change.
const std::vector<MacroDashboardWindow::Instrument>& MacroDashboardWindow::instruments() {
    static const std::vector<Instrument> table = {
        {"DXY", "Dollar Index", "FX", "%.2f", 2},     {"EUR", "Euro", "FX", "%.4f", 4},
        {"JPY", "Yen (USD/JPY)", "FX", "%.2f", 2},    {"GBP", "Pound", "FX", "%.4f", 4},
        {"5Y", "UST 5-Year", "RATES", "%.3f", 3},     {"10Y", "UST 10-Year", "RATES", "%.3f", 3},
        {"30Y", "UST 30-Year", "RATES", "%.3f", 3},   {"SPX", "S&P 500", "EQUITY", "%.1f", 1},
        {"NDX", "Nasdaq 100", "EQUITY", "%.1f", 1},   {"RUT", "Russell 2000", "EQUITY", "%.1f", 1},
        {"VIX", "Volatility", "VOL", "%.2f", 2},      {"GC", "Gold", "METALS", "%.1f", 1},
        {"SI", "Silver", "METALS", "%.2f", 2},        {"HG", "Copper", "METALS", "%.3f", 3},
        {"WTI", "Crude Oil", "ENERGY", "%.2f", 2},    {"BTC", "Bitcoin", "CRYPTO", "%.0f", 0},
        {"ETH", "Ethereum", "CRYPTO", "%.1f", 1},
    };
    return table;
}

// The bus may be null, in which case clicks do nothing. The opaque attribute tells Qt not to clear
// the background, so paintContent has to fill the whole area itself.
MacroDashboardWindow::MacroDashboardWindow(void*, SymbolBus* bus, QWidget* parent) : PerfPanel(parent), m_bus(bus) {
    setMinimumSize(560, 320);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // Sized once, before a reply or a paint can index it; nothing here resizes it later.
    m_rows.resize(instruments().size());
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(1000);
    connect(m_tickTimer, &QTimer::timeout, this, &MacroDashboardWindow::onTick);
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &MacroDashboardWindow::onQuotes);
    // Only the error is stored. The rows keep their last values, and the non-empty error makes the
    // header show the mark.
    connect(m_fetcher, &PanelDataFetcher::failed, this, [this](const QString& error) {
        m_error = error;
        markContentDirty();
        update();
    });
    m_tickTimer->start();
    fetchQuotes();
}

QString MacroDashboardWindow::joinedSymbols() const {
    QStringList symbols;
    for (const Instrument& i : instruments())
        symbols << QString::fromLatin1(i.symbol);
    return symbols.join(QLatin1Char(','));
}

void MacroDashboardWindow::fetchQuotes() {
    if (m_fetcher)
        m_fetcher->fetch(QStringLiteral("/api/panels/batch-quote?symbols=%1").arg(joinedSymbols()), 9000);
}

// Takes off the 17 pixel header and a 14 pixel band per group, then shares the rest among the 17
// instruments, within 14 to 22 pixels a row. A height of 440 leaves 325 and gives 19; 320 leaves
// 205, under 17 times 14, and gives 14. Adding an instrument means changing both 17 and 238.
int MacroDashboardWindow::rowHeightFor(int panelHeight) {
    const int available = (panelHeight - 1) - 14 * groupCount() - 16;
    return available < 238 ? 14 : std::min(available / 17, 22);
}

// Quotes are matched by symbol, so their order in the reply does not matter and instruments it
// leaves out keep their old values. A valid object without a quotes array clears the error and
// changes no row.
void MacroDashboardWindow::onQuotes(const QByteArray& bytes) {
    const std::optional<QJsonObject> root = feed::replyObject(bytes);
    if (!root) {
        m_error = feed::badJsonText();
        markContentDirty();
        update();
        return;
    }
    m_error.clear();
    QHash<QString, QJsonObject> bySymbol;
    for (const QJsonValue& v : root->value(QLatin1String("quotes")).toArray()) {
        const QJsonObject o = v.toObject();
        // A symbol sent twice keeps its later quote, since insert replaces the earlier one.
        bySymbol.insert(o.value(QLatin1String("symbol")).toString(), o);
    }
    const auto& table = instruments();
    for (std::size_t k = 0; k < table.size(); ++k) {
        const auto it = bySymbol.constFind(QString::fromLatin1(table[k].symbol));
        if (it == bySymbol.cend())
            continue;
        const double last = macroNumber(*it, "last");
        if (!(last > 0))
            continue;
        Row& r = m_rows[k];
        // The first quote of a row does not flash, as there is nothing to compare it with. This
        // has to run before r.last is overwritten.
        if (r.hasData && std::fabs(last - r.last) > 1e-9) {
            r.flash = 1;
            r.flashDir = last > r.last ? 1 : -1;
        }
        r.last = last;
        r.prevClose = macroNumber(*it, "prev_close");
        r.change = macroNumber(*it, "change");
        r.changePct = macroNumber(*it, "change_pct");
        r.open = macroNumber(*it, "open");
        r.high = macroNumber(*it, "high");
        r.low = macroNumber(*it, "low");
        // macroNumber has turned absent figures into 0 by now, so these flags record which ones
        // were really sent and let painting show the missing mark instead of a false zero.
        const auto sent = [&](const char* key) { return it->value(QLatin1String(key)).isDouble(); };
        r.hasChange = sent("change");
        r.hasChangePct = sent("change_pct");
        r.hasRange = sent("high") && sent("low");
        r.hasData = true;
    }
    markContentDirty();
    update();
}

void MacroDashboardWindow::onTick() {
    // Ticks count only while the panel is visible, so a hidden one stops polling; the flash below
    // fades either way.
    if (isVisible()) {
        if (m_ticks++ >= kPollTicks - 1) {
            m_ticks = 0;
            fetchQuotes();
        }
    }
    bool changed = false;
    for (Row& r : m_rows) {
        // A flash goes 1, 0.55, 0.30 and so on, one step a second. The eighth step leaves about
        // 0.008, and the ninth tick sets it to exactly 0, after which idle ticks cause no repaint.
        if (r.flash > 0.01) {
            r.flash *= 0.55;
            changed = true;
        } else if (r.flash != 0) {
            r.flash = 0;
            changed = true;
        }
    }
    if (changed) {
        markContentDirty();
        update();
    }
}

// Quotes may be old after a hidden spell, so showing fetches at once and restarts the count, which
// puts the next poll a full period later.
void MacroDashboardWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    m_ticks = 0;
    fetchQuotes();
}

// Besides drawing, this stores the rectangle of each row, which mousePressEvent relies on.
void MacroDashboardWindow::paintContent(QPainter& p, const QRect& area) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(area, kBg);
    const int W = area.width();
    // Right edges of the figure columns as shares of the width, rounded down: at 560 wide, P1 is
    // 257, P4 is 445 and P5 is 512.
    const int P1 = int(W * 0.46), P2 = int(W * 0.575), P3 = int(W * 0.675), P4 = int(W * 0.795), P5 = int(W * 0.915);
    const QFont base = p.font();
    const bool light = currentThemeRef() == Theme::Light;
    // The columns are placed left to right once; an Arabic desk reads them from the right, and a
    // click finds the row where it is drawn. The boxes are placed already, so each figure is
    // drawn left to right in its place and keeps its sign before it ("+0.25%").
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::Alignment leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment trailing = side.align(Qt::AlignRight | Qt::AlignVCenter);
    const Qt::LayoutDirection desk = p.layoutDirection();
    p.fillRect(QRect(QPoint(0, 0), QPoint(W - 1, 16)), kBgCard);
    const QFont header = macroFont(base, 700, 7.5, 108);
    p.setFont(header);
    p.setPen(kAccentDim);
    const QString title = tr_("GLOBAL MACRO MONITOR");
    p.drawText(side.box(QRect(QPoint(8, 0), QPoint(207, 16))), leading, title);
    if (!m_error.isEmpty()) {
        // Measured while the header font is still set, so the mark starts 16 pixels after the
        // title however long its translation is.
        const int X = p.fontMetrics().horizontalAdvance(title);
        p.setPen(kAccent);
        p.drawText(side.box(QRect(QPoint(X + 16, 0), QPoint(X + 105, 16))), leading,
                   QStringLiteral("· ") + tr_("STALE"));
    }
    p.setPen(kTextDimmed);
    const auto right = [&](int l, int r, int top, int bottom, const QString& text) {
        p.drawText(side.box(QRect(QPoint(l, top), QPoint(r, bottom))), trailing, text);
    };
    right(0, P1 - 1, 0, 16, tr_("LAST"));
    right(P1, P2 - 1, 0, 16, tr_("CHG"));
    right(P2, P3 - 1, 0, 16, tr_("%CHG"));
    right(P3, P4 - 1, 0, 16, tr_("DAY LO"));
    right(P4, P5 - 1, 0, 16, tr_("DAY HI"));
    // Where the last trade sits in the day's range, not a held position.
    right(P5, W - 9, 0, 16, trSense(QStringLiteral("POS"), QStringLiteral("Position in day range")));

    // Must get the same height the rows are laid out in; the first band starts at 17, just as
    // rowHeightFor assumes.
    const int h = rowHeightFor(area.height());
    int y = 17;
    const char* previousGroup = nullptr;
    const auto& table = instruments();
    for (std::size_t k = 0; k < table.size(); ++k) {
        const Instrument& ins = table[k];
        Row& r = m_rows[k];
        if (!previousGroup || qstrcmp(previousGroup, ins.group) != 0) {
            p.fillRect(QRect(QPoint(0, y), QPoint(W - 1, y + 13)), light ? kBgInput : QColor(0x12, 0x12, 0x16));
            p.setFont(macroFont(base, 700, 7, 130));
            p.setPen(kAccent);
            p.drawText(side.box(QRect(QPoint(8, y), QPoint(W - 9, y + 13))), leading,
                       tr_(QString::fromLatin1(ins.group)));
            p.setPen(kBorder);
            p.drawLine(0, y + 13, W, y + 13);
            y += 14;
        }
        previousGroup = ins.group;
        // Set before the check for data, so a row still waiting for its first quote can be clicked
        // too.
        r.rect = QRect(QPoint(0, y), QPoint(W - 1, y + h - 1));
        p.fillRect(r.rect, k % 2 == 1 ? kBg : (light ? kBgChart : QColor(0x07, 0x07, 0x09)));
        if (r.flash > 0.02) {
            // The tint fades with the flash: 0.32 opacity when the price moves, 0.176 one tick
            // later, and none once the flash is 0.02 or less.
            QColor c = r.flashDir >= 0 ? kLong : kShort;
            c.setAlphaF(std::min(r.flash * 0.32, 0.32));
            p.fillRect(r.rect, c);
        }
        const auto cell = [&](int l, int rr) { return side.box(QRect(QPoint(l, y), QPoint(rr, y + h - 1))); };
        p.setFont(macroFont(base, 700, 8.5));
        p.setPen(kAccent);
        if (!r.hasData) {
            p.drawText(cell(8, 63), leading, QString::fromLatin1(ins.symbol));
            p.setFont(macroFont(base, 400, 7.5));
            p.setPen(kTextDimmed);
            p.drawText(cell(0, P3 - 1), trailing, QStringLiteral("\u2014"));
            y += h;
            continue;
        }
        p.drawText(cell(8, 61), leading, QString::fromLatin1(ins.symbol));
        p.setFont(macroFont(base, 400, 7.5));
        p.setPen(kTextMuted);
        const int labelRight = P1 - 81;
        p.drawText(cell(66, labelRight), leading,
                   p.fontMetrics().elidedText(tr_(QString::fromLatin1(ins.label)), Qt::ElideRight,
                                              std::max(0, labelRight - 66 + 1)));
        // Switched only after the symbol and label are drawn, as those follow the desk's
        // direction. The branch without data leaves the loop body before this point and has
        // nothing to restore.
        p.setLayoutDirection(Qt::LeftToRight);
        p.setFont(macroFont(base, 700, 9));
        p.setPen(kTextPrimary);
        p.drawText(cell(0, P1 - 1), trailing, formatted(ins.format, r.last));
        // Without a previous close both change cells stay blank, while the last price is still
        // shown.
        if (r.prevClose > 0) {
            // Signed and coloured as written (a change that writes as zero is no fall); one the
            // quote left out is the missing mark.
            const double change = numtext::asShown(r.change, ins.changeDecimals);
            const double pct = numtext::asShown(r.changePct, 2);
            // Both figures share one colour so they cannot disagree; the percentage decides when
            // it was sent, otherwise the change does.
            const QColor ink = (r.hasChangePct ? pct : change) >= 0 ? kLong : kShort;
            p.setPen(r.hasChange ? ink : kTextDimmed);
            p.setFont(macroFont(base, 400, 8));
            p.drawText(cell(0, P2 - 1), trailing,
                       r.hasChange ? signedFixed(change, ins.changeDecimals) : numtext::missing());
            p.setPen(r.hasChangePct ? ink : kTextDimmed);
            p.setFont(macroFont(base, 700, 8));
            p.drawText(cell(0, P3 - 1), trailing, r.hasChangePct ? signedFixed(pct, 2) + "%" : numtext::missing());
        }
        // Requiring high above low keeps the division below from dividing by zero; a flat or
        // missing range leaves all three cells blank.
        if (r.hasRange && r.high > r.low) {
            p.setFont(macroFont(base, 400, 8));
            p.setPen(kTextMuted);
            p.drawText(cell(P3, P4 - 1), trailing, formatted(ins.format, r.low));
            p.drawText(cell(P4, P5 - 1), trailing, formatted(ins.format, r.high));
            // A range wider than a double spans (-1e308 to 1e308) places the last nowhere: the
            // missing mark, not a percentage rounded from NaN.
            const double ratio = (r.last - r.low) / (r.high - r.low);
            const bool placed = std::isfinite(ratio);
            // With a low of 100 and a high of 110, a last of 109.2 gives 0.92 and shows 92, in the
            // bright colour kept for the outer tenths. A last of 111, outside the range, is
            // clamped to 100.
            const int percent = placed ? int(std::lround(std::clamp(ratio, 0.0, 1.0) * 100)) : 50;
            p.setPen(placed && (percent <= 10 || percent >= 90) ? kTextPrimary : kTextDimmed);
            p.drawText(cell(P5, W - 9), trailing, placed ? QString::number(percent) : numtext::missing());
        }
        // Restored for each row, because the next band title and label are drawn in the desk's
        // direction.
        p.setLayoutDirection(desk);
        y += h;
    }
}

// Uses the rectangles of the latest paint; a row never painted has a null one and is skipped. The
// index found in m_rows picks the symbol from the table.
void MacroDashboardWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_bus)
        return;
    const QPoint at = event->position().toPoint();
    const auto& table = instruments();
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        if (!m_rows[k].rect.isNull() && m_rows[k].rect.contains(at)) {
            m_bus->setSymbol(QString::fromLatin1(table[k].symbol));
            return;
        }
    }
}

} // namespace quorvane
