// The macro sheet's picture and mouse; see MacroSheetWindow.h. Every measure (the columns a
// width admits, the decimal widths, the section runs) is worked out again at each paint, which
// the panel cache limits to a data, hover or size change.
#include "panels/macro/MacroSheetWindow.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/macro/macro.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

namespace sheet_paint {

enum class Col { Last, Unit, Fq, Prior, PctPrior, M1, M3, M6, Y1, PctRange, Low, High, VsAvg, AsOf };

struct ColumnSpec {
    Col col;
    int step;
    int offset;
    int width;
    Qt::Alignment align;
};

// Left to right, as drawn.
constexpr std::array<ColumnSpec, 14> kColumns = {{
    {Col::Last, 78, 0, 72, Qt::AlignRight},
    {Col::Unit, 58, 6, 52, Qt::AlignLeft},
    {Col::Fq, 24, 0, 24, Qt::AlignHCenter},
    {Col::Prior, 74, 0, 68, Qt::AlignRight},
    {Col::PctPrior, 58, 0, 52, Qt::AlignRight},
    {Col::M1, 64, 0, 58, Qt::AlignRight},
    {Col::M3, 64, 0, 58, Qt::AlignRight},
    {Col::M6, 64, 0, 58, Qt::AlignRight},
    {Col::Y1, 62, 0, 56, Qt::AlignRight},
    {Col::PctRange, 46, 0, 40, Qt::AlignRight},
    {Col::Low, 82, 0, 76, Qt::AlignRight},
    {Col::High, 82, 0, 76, Qt::AlignRight},
    {Col::VsAvg, 68, 0, 62, Qt::AlignRight},
    {Col::AsOf, 58, 0, 54, Qt::AlignRight},
}};

// The optional columns in the order they are considered for admission.
constexpr Col kAdmissionOrder[] = {Col::AsOf,     Col::PctPrior, Col::M1,   Col::M3,    Col::M6, Col::Y1,
                                   Col::PctRange, Col::Low,      Col::High, Col::VsAvg, Col::Fq};

constexpr int kFixedStep = 210; // LAST, UNIT and Δ PRIOR, always in use
constexpr int kRowHeight = 17;

const char* const kCadenceNames[] = {"", "daily", "weekly", "monthly", "quarterly", "annual"};
const char* const kCadenceLetters[] = {"", "D", "W", "M", "Q", "A"};

// The one-letter cadence of a row in the trader's language: a letter means a cadence only in
// this column, so it is read in that sense ("Q" is not a quarter's name, "A" not an article).
QString cadenceLetter(int cadence) {
    const QString letter = QLatin1String(kCadenceLetters[std::clamp(cadence, 0, 5)]);
    return letter.isEmpty() ? letter : trSense(letter, letter + QLatin1String(" (cadence letter of a sheet row)"));
}

int stepOf(Col c) {
    for (const ColumnSpec& s : kColumns)
        if (s.col == c)
            return s.step;
    return 0;
}

QColor bySign(double v) { return v > 0 ? kLong : v < 0 ? kShort : kTextMuted; }

// A row's label as the locale reads it; the boards of economies ("Euro Area — Member States",
// "Emerging Markets") send country names, which read by their own rows.
QString probed(const QString& text) {
    const QString t = trProbe(text);
    return t.isEmpty() ? trCountry(text) : t;
}

// A text by its sense row first ("5Y (length of a sheet's range)"), where the same letters mean
// something else elsewhere; else as `probed` reads it.
QString bySense(const QString& text, QLatin1String sense) {
    if (currentLocale() == QLatin1String("en"))
        return text;
    const QString sensed = trProbe(text + QLatin1String(" (") + sense + QLatin1Char(')'));
    return sensed.isEmpty() ? probed(text) : sensed;
}

// A row's label as the service names it: on a sheet of balances "Stocks" are inventories, not
// the equities the same word names on a desk.
QString rowLabelShown(const QString& label) { return bySense(label, QLatin1String("a macro sheet's row")); }

// The length of a sheet's range ("5Y"): the same letters name an instrument elsewhere (the
// five-year note on the macro board), which stays a code.
QString rangeShown(const QString& text) { return bySense(text, QLatin1String("length of a sheet's range")); }

// The vintage of a sheet's header and AS OF cell; `monthFormat` for a "yyyy-MM" text.
QString vintageText(const QString& asOf, const QString& monthFormat, bool yearWhenParsed) {
    const QString iso = QStringLiteral("yyyy-MM-dd");
    if (const QDate d = QDate::fromString(asOf.left(10), iso); d.isValid())
        return uiDate(d, QStringLiteral("d MMM"));
    if (const QDate m = QDate::fromString(asOf.left(7) + QStringLiteral("-01"), iso); m.isValid())
        return uiDate(m, monthFormat);
    if (!yearWhenParsed || macro::parseVintage(asOf).isValid())
        return asOf.left(4);
    return {};
}

struct DecimalWidths {
    int integer = 0;
    int fraction = 0;
    void add(const QFontMetrics& fm, const QString& text) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            integer = std::max(integer, fm.horizontalAdvance(text));
            return;
        }
        integer = std::max(integer, fm.horizontalAdvance(text.left(dot)));
        fraction = std::max(fraction, fm.horizontalAdvance(text.mid(dot)));
    }
};

void rule(QPainter& p, const QPointF& a, const QPointF& b) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QBrush(kBorder), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawLine(a, b);
    p.restore();
}

void dash(QPainter& p, const QRect& cell, Qt::Alignment align) {
    p.setPen(kTextDimmed);
    p.drawText(cell, align | Qt::AlignVCenter, QStringLiteral("\u2014"));
}

} // namespace sheet_paint

void MacroSheetWindow::ensureRowTexts() {
    using namespace sheet_paint;
    if (m_textsGeneration == m_rowsGeneration && m_rowTexts.size() == m_rows.size() && m_textsLocale == currentLocale())
        return;
    m_textsGeneration = m_rowsGeneration;
    m_textsLocale = currentLocale();
    m_rowTexts.clear();
    m_rowTexts.reserve(m_rows.size());
    for (const Row& r : m_rows) {
        RowTexts t;
        if (r.hasData) {
            t.value = fmtValue(r, r.value);
            if (r.mom)
                t.prior = macro::signedFixed(*r.mom, r.decimals);
            if (r.yoyPct)
                t.year = macro::signedFixed(*r.yoyPct, 1) + QLatin1Char('%');
            const std::optional<double> pct =
                r.mom && r.suffix != QLatin1String("%") ? macro::percentChange(r.value - *r.mom, r.value) : std::nullopt;
            if (pct) {
                t.pct = *pct;
                t.pctPrior = numtext::asprintfPlusOnZero("%+.1f%%", t.pct).replace(QLatin1Char('-'), QChar(0x2212));
            }
            const int horizons[] = {1, 3, 6};
            for (int k = 0; k < 3; ++k) {
                t.change[k] = changeOver(r, horizons[k]);
                if (!t.change[k])
                    continue;
                const double x = t.change[k]->value;
                const QString unit = t.change[k]->points ? QStringLiteral("pp") : QStringLiteral("%");
                t.changeText[k] = std::isnan(x)            ? numtext::missing()
                                  : std::fabs(x) >= 9999.5 ? (x > 0 ? QStringLiteral("+") : QString(QChar(0x2212))) +
                                                                 QStringLiteral(">9999") + unit
                                                           : macro::signedFixed(x, std::fabs(x) < 100 ? 1 : 0) + unit;
            }
            if (r.rangeValid) {
                t.low = fmtValue(r, r.rangeLo);
                t.high = fmtValue(r, r.rangeHi);
            }
            if (r.avg)
                t.vsAvg = macro::signedFixed(r.value - *r.avg, r.decimals);
            t.asOf = vintageText(r.asOf, QStringLiteral("MMM yy"), true);
        }
        m_rowTexts.append(t);
    }
}

void MacroSheetWindow::paintContent(QPainter& p, const QRect& rect) {
    using namespace sheet_paint;
    const int W = rect.width();
    const int H = rect.height();
    const qsizetype n = m_rows.size();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);
    m_rowRects = QList<QRect>(n, QRect());
    ensureRowTexts();

    int loaded = 0, overdueCount = 0;
    QDate latest;
    QString latestText;
    for (const Row& r : m_rows) {
        if (!r.hasData)
            continue;
        ++loaded;
        overdueCount += r.overdue ? 1 : 0;
        const QDate d = macro::parseVintage(r.asOf);
        if (d.isValid() && (!latest.isValid() || d > latest)) {
            latest = d;
            latestText = r.asOf;
        }
    }

    // ---- header status ----
    QColor led;
    // A bulk sheet without rows says whether it is still waiting or its feed failed.
    const bool bulkWaiting = isBulk() && n == 0 && !m_bulkFailed && m_fetchedAtMs == 0;
    const bool bulkDown = isBulk() && n == 0 && m_bulkFailed;
    if (bulkWaiting) {
        m_statusText = QStringLiteral("LOADING");
        led = kTextMuted;
    } else if (loaded + m_failedCount < n) {
        m_statusText = tr_("LOADING %1/%2").arg(loaded + m_failedCount).arg(n);
        led = kTextMuted;
    } else if (bulkDown || (m_failedCount >= 1 && loaded == 0)) {
        m_statusText = QStringLiteral("FEED UNAVAILABLE");
        led = kLedOffline;
    } else {
        m_statusText = latest.isValid()
                           ? tr_("LATEST %1").arg(vintageText(latestText, QStringLiteral("MMM yyyy"), false).toUpper())
                           : tr_("NO VINTAGE");
        bool flagged = false;
        if (overdueCount >= 1) {
            m_statusText += QStringLiteral(" \u00b7 ") + trCountArg("%1 OVERDUE", "%1 OVERDUE", overdueCount);
            flagged = true;
        }
        if (m_failedCount > 0) {
            m_statusText += QStringLiteral(" \u00b7 ") + trCountArg("%1 DOWN", "%1 DOWN", m_failedCount);
            flagged = true;
        }
        led = flagged ? kLedReconnecting : kLedLive;
    }
    const int y0 = dense::panelHeader(p, W, m_title, m_statusText, led, QString(), false);
    m_paintedCount = 0;

    if (bulkDown || (loaded == 0 && n >= 1 && m_failedCount >= n)) {
        dense::honestEmpty(p, QRect(16, y0, W - 32, H - y0), QStringLiteral("Couldn't reach the data feed"));
        return;
    }

    // ---- section units and cadences ----
    QStringList sectionUnit(n);
    QList<bool> sectionCadence(n, false);
    for (qsizetype start = 0; start < n;) {
        qsizetype end = start;
        while (end < n && m_rows[end].group == m_rows[start].group)
            ++end;
        int loadedInRun = 0;
        bool sameUnit = true, sameCadence = true;
        QString unit;
        int cadence = 0;
        for (qsizetype i = start; i < end; ++i) {
            const Row& r = m_rows[i];
            if (!r.hasData)
                continue;
            if (loadedInRun == 0) {
                unit = r.suffix;
                cadence = r.cadence;
            } else {
                sameUnit = sameUnit && r.suffix == unit;
                sameCadence = sameCadence && r.cadence == cadence;
            }
            ++loadedInRun;
        }
        for (qsizetype i = start; i < end; ++i) {
            sectionUnit[i] = loadedInRun > 0 && sameUnit && !unit.isEmpty() ? unit : QString();
            sectionCadence[i] = loadedInRun > 0 && sameCadence && cadence != 0;
        }
        start = end;
    }

    // ---- fonts and captions ----
    const QFont base = p.font();
    const QFont body = macro::sized(base, 400, 9);
    const QFont captionFont = macro::sized(base, 700, 7.5, 108);
    const QFont detailFont = macro::sized(base, 400, 8);
    const QFontMetrics bodyMetrics(body);
    // The trailing range's length ("5Y") and its end are one caption with the length filled in:
    // Arabic and Japanese order the words otherwise than "5Y HIGH".
    const QString rangeLength = m_commonRangeLabel.isEmpty() ? QString() : rangeShown(m_commonRangeLabel);
    auto captionOf = [&](Col col) -> QString {
        switch (col) {
        case Col::Last:
            return tr_("LAST");
        case Col::Unit:
            return tr_("UNIT");
        case Col::Fq:
            return tr_("FQ");
        case Col::Prior:
            return tr_("\u0394 PRIOR");
        case Col::PctPrior:
            return QStringLiteral("%\u0394");
        case Col::M1:
            return tr_("1M");
        case Col::M3:
            return tr_("3M");
        case Col::M6:
            return tr_("6M");
        case Col::Y1:
            return tr_("1Y");
        case Col::PctRange:
            return QStringLiteral("%R");
        case Col::Low:
            return rangeLength.isEmpty() ? tr_("LOW")
                                         : trSense(QStringLiteral("%1 LOW"),
                                                   QStringLiteral("%1 LOW (bottom of a sheet's trailing range)"))
                                               .arg(rangeLength);
        case Col::High:
            return rangeLength.isEmpty()
                       ? tr_("HIGH")
                       : trSense(QStringLiteral("%1 HIGH"), QStringLiteral("%1 HIGH (top of a sheet's trailing range)"))
                             .arg(rangeLength);
        case Col::VsAvg:
            return m_commonAvgLabel.isEmpty()
                       ? tr_("vs AVG")
                       : tr_("vs %1").arg(probed(m_commonAvgLabel.section(QLatin1Char(' '), 0, 0)));
        case Col::AsOf:
            return tr_("AS OF");
        }
        return {};
    };

    // ---- columns ----
    // A cell is as wide as its caption needs in the trader's language ("تواتر" for FQ, "vs. 3M"),
    // and AS OF as its longest date ("18. Dez."): a cell that is too narrow would set the caption
    // smaller and cut it, or run the date into the range column beside it. The step grows with
    // the cell, so the gap between columns stays; in English every cell keeps its usual width.

    // A pixel clear of each edge, as a set-down caption keeps, so a caption never touches the
    // caption of the cell beside it.
    const auto needed = [](const QFontMetricsF& metrics, const QString& text) {
        return int(std::ceil(metrics.horizontalAdvance(text))) + 2;
    };
    const QFontMetricsF captionWidths(captionFont), bodyWidths(body);
    int widestDate = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (m_rows[i].hasData)
            widestDate = std::max(widestDate, needed(bodyWidths, m_rowTexts[i].asOf));
    std::array<int, kColumns.size()> grow{};
    for (const ColumnSpec& s : kColumns) {
        const int need = std::max(needed(captionWidths, captionOf(s.col)), s.col == Col::AsOf ? widestDate : 0);
        grow[size_t(s.col)] = std::max(0, need - s.width);
    }
    auto stepWithGrowth = [&](Col c) { return stepOf(c) + grow[size_t(c)]; };

    std::array<bool, kColumns.size()> inUse{};
    auto use = [&](Col c) -> bool& { return inUse[size_t(c)]; };
    use(Col::Last) = use(Col::Unit) = use(Col::Prior) = true;
    bool has[kColumns.size()] = {};
    for (const Row& r : m_rows) {
        if (!r.hasData)
            continue;
        has[size_t(Col::AsOf)] = has[size_t(Col::Fq)] = true;
        if (r.mom && r.suffix != QLatin1String("%") && std::fabs(r.value - *r.mom) > 1e-9)
            has[size_t(Col::PctPrior)] = true;
        const RowTexts& t = m_rowTexts[&r - m_rows.constData()];
        if (t.change[0])
            has[size_t(Col::M1)] = true;
        if (t.change[1])
            has[size_t(Col::M3)] = true;
        if (t.change[2])
            has[size_t(Col::M6)] = true;
        if (r.yoyPct)
            has[size_t(Col::Y1)] = true;
        if (r.rangeValid)
            has[size_t(Col::PctRange)] = has[size_t(Col::Low)] = has[size_t(Col::High)] = true;
        if (r.avg)
            has[size_t(Col::VsAvg)] = true;
    }
    // AS OF and FQ need no data: they are offered whatever the rows hold.
    has[size_t(Col::AsOf)] = has[size_t(Col::Fq)] = true;
    int U = kFixedStep + grow[size_t(Col::Last)] + grow[size_t(Col::Unit)] + grow[size_t(Col::Prior)];
    for (const Col c : kAdmissionOrder) {
        const int step = stepWithGrowth(c);
        if (has[size_t(c)] && W - 16 - U - step > 131) {
            use(c) = true;
            U += step;
        }
    }
    const int L = W - 16 - U;
    const int X = W - 8 - U;

    // ---- decimal widths ----
    DecimalWidths valueWidths, priorWidths, yearWidths;
    for (qsizetype i = 0; i < n; ++i) {
        if (!m_rows[i].hasData)
            continue;
        const RowTexts& t = m_rowTexts[i];
        valueWidths.add(bodyMetrics, t.value);
        if (!t.prior.isEmpty())
            priorWidths.add(bodyMetrics, t.prior.mid(1));
        if (!t.year.isEmpty())
            yearWidths.add(bodyMetrics, t.year.mid(1));
    }

    // The cells of the columns in use, left to right from X.
    struct Cell {
        Col col;
        int x;
        int width;
        Qt::Alignment align;
    };
    QList<Cell> cells;
    {
        int x = X;
        for (const ColumnSpec& s : kColumns) {
            if (!inUse[size_t(s.col)])
                continue;
            // AS OF is drawn last; it is placed after every other column below.
            if (s.col == Col::AsOf)
                continue;
            cells.append({s.col, x + s.offset, s.width + grow[size_t(s.col)], s.align});
            x += s.step + grow[size_t(s.col)];
        }
        if (use(Col::AsOf))
            cells.append({Col::AsOf, x, 54 + grow[size_t(Col::AsOf)], Qt::AlignRight});
    }

    // The columns are placed left to right once; an Arabic desk reads them from the right, the
    // series at the right edge, and a hover finds the row where it is drawn. Each figure is
    // drawn left to right in its placed cell, so it keeps its sign before it ("+0.3").
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::Alignment leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment trailing = side.align(Qt::AlignRight);
    // A column of figures set on their decimal points stands at the side its caption does: at
    // the cell's left on an Arabic desk, the points still under each other.
    const auto decimals = [&](const QRect& cell, const QString& text, const DecimalWidths& widths,
                              const QColor& colour) {
        QRect block = cell;
        if (side.mirrored)
            block.setWidth(std::min(cell.width(), widths.integer + widths.fraction +
                                                      bodyMetrics.horizontalAdvance(QLatin1Char('+'))));
        dense::drawDecimalAligned(p, block, text, widths.integer, widths.fraction, colour);
    };
    const Qt::LayoutDirection desk = p.layoutDirection();

    // ---- captions ----
    const int yc = y0 + 3;
    p.setFont(captionFont);
    p.setPen(kAccentDim);
    // Captions keep to their cells in every language: the cells above were made wide enough, and
    // a caption that still would not fit is set smaller, then elided, never cut by its neighbour.
    dense::fittedCaption(p, side.box(QRect(12, yc, L - 8, 14)), leading, tr_("SERIES"));
    for (const Cell& c : cells)
        dense::fittedCaption(p, side.box(QRect(c.x, yc, c.width, 14)), side.align(c.align | Qt::AlignVCenter),
                             captionOf(c.col));
    rule(p, QPointF(8, yc + 13), QPointF(W - 8, yc + 13));
    int y = yc + 14;
    p.setFont(body);

    // ---- rows ----
    QString previousGroup;
    for (qsizetype i = 0; i < n; ++i) {
        const Row& r = m_rows[i];
        if (r.group != previousGroup) {
            if (y + 32 > H - 32)
                break;
            previousGroup = r.group;
            QString caption = r.groupSense.isEmpty() ? tr_(r.group) : trSense(r.group, r.groupSense);
            if (!sectionUnit[i].isEmpty())
                caption += QStringLiteral("   \u00b7   ") + sectionUnit[i];
            if (sectionCadence[i])
                caption += QStringLiteral("   \u00b7   ") + tr_(kCadenceNames[std::clamp(r.cadence, 0, 5)]);
            y = dense::sectionBanner(p, 8, y, W - 16, caption, 15, true);
            p.setFont(body);
        }
        if (y + kRowHeight > H - 32)
            break;
        const QRect rowRect(8, y, W - 16, kRowHeight);
        m_rowRects[i] = rowRect;
        dense::zebraRow(p, rowRect, int(i), 0, 0);
        if (int(i) == m_hoverRow) {
            QColor wash = kAccent;
            wash.setAlpha(28);
            p.fillRect(rowRect, wash);
        }
        p.setPen(kTextSecondary);
        p.drawText(side.box(QRect(12, y, L - 10, kRowHeight)), leading,
                   bodyMetrics.elidedText(rowLabelShown(r.label), Qt::ElideRight, L - 10));
        if (!r.hasData) {
            const QRect cell = side.box(QRect(X, y, W - 13 - X, kRowHeight));
            if (r.error.isEmpty()) {
                p.setPen(kTextDimmed);
                p.drawText(cell, leading, QStringLiteral("   \u2026"));
            } else {
                p.setPen(kLedOffline);
                p.drawText(cell, leading, QStringLiteral("   ") + trShown(r.error));
            }
        } else {
            const RowTexts& t = m_rowTexts[i];
            p.setLayoutDirection(Qt::LeftToRight);
            for (const Cell& c : cells) {
                const QRect cell = side.box(QRect(c.x, y, c.width, kRowHeight));
                switch (c.col) {
                case Col::Last:
                    decimals(cell, t.value, valueWidths, kTextPrimary);
                    break;
                case Col::Unit:
                    if (sectionUnit[i].isEmpty()) {
                        p.setPen(kTextDimmed);
                        p.drawText(cell, leading, r.suffix);
                    }
                    break;
                case Col::Fq:
                    if (!sectionCadence[i]) {
                        p.setPen(kTextDimmed);
                        p.drawText(cell, Qt::AlignHCenter | Qt::AlignVCenter, cadenceLetter(r.cadence));
                    }
                    break;
                case Col::Prior:
                    if (r.mom)
                        decimals(cell, t.prior, priorWidths, bySign(*r.mom));
                    else
                        dash(p, cell, trailing);
                    break;
                case Col::PctPrior:
                    if (!t.pctPrior.isEmpty()) {
                        p.setPen(bySign(t.pct));
                        dense::fittedFigure(p, cell, trailing | Qt::AlignVCenter, t.pctPrior);
                    } else {
                        dash(p, cell, trailing);
                    }
                    break;
                case Col::M1:
                case Col::M3:
                case Col::M6: {
                    const int k = c.col == Col::M1 ? 0 : c.col == Col::M3 ? 1 : 2;
                    if (!t.change[k]) {
                        dash(p, cell, trailing);
                        break;
                    }
                    p.setPen(bySign(t.change[k]->value));
                    dense::fittedFigure(p, cell, trailing | Qt::AlignVCenter, t.changeText[k]);
                    break;
                }
                case Col::Y1:
                    if (r.yoyPct)
                        decimals(cell, t.year, yearWidths, bySign(*r.yoyPct));
                    else
                        dash(p, cell, trailing);
                    break;
                case Col::PctRange:
                    // A range wider than a double spans (-1e308 to 1e308) places the value nowhere:
                    // a dash, not a percentage converted from NaN.
                    if (const double ratio = (r.value - r.rangeLo) / (r.rangeHi - r.rangeLo);
                        r.rangeValid && std::isfinite(ratio)) {
                        const double q = std::round(std::clamp(ratio, 0.0, 1.0) * 100.0);
                        p.setPen(q >= 11 && q <= 89 ? kTextMuted : kTextPrimary);
                        p.drawText(cell, trailing | Qt::AlignVCenter, QString::number(int(q)));
                    } else {
                        dash(p, cell, trailing);
                    }
                    break;
                case Col::Low:
                case Col::High:
                    if (r.rangeValid) {
                        p.setPen(kTextMuted);
                        dense::fittedFigure(p, cell, trailing | Qt::AlignVCenter, c.col == Col::Low ? t.low : t.high);
                    } else {
                        dash(p, cell, trailing);
                    }
                    break;
                case Col::VsAvg:
                    if (r.avg) {
                        p.setPen(bySign(r.value - *r.avg));
                        dense::fittedFigure(p, cell, trailing | Qt::AlignVCenter, t.vsAvg);
                    } else {
                        dash(p, cell, trailing);
                    }
                    break;
                case Col::AsOf: {
                    p.setPen(t.asOf.isEmpty() ? kTextDimmed : r.overdue ? kLedReconnecting : kTextDimmed);
                    p.drawText(cell, trailing | Qt::AlignVCenter, t.asOf.isEmpty() ? QStringLiteral("\u2014") : t.asOf);
                    break;
                }
                }
            }
            p.setLayoutDirection(desk);
        }
        y += kRowHeight;
        ++m_paintedCount;
    }
    if (n >= 1) {
        const int at = side.box(QRect(X, yc, 1, 1)).left();
        rule(p, QPointF(at, yc), QPointF(at, std::min(H - 32, y)));
    }

    // ---- detail line ----
    QString detail;
    if (m_hoverRow >= 0 && m_hoverRow < n && m_rows[m_hoverRow].hasData) {
        const Row& r = m_rows[m_hoverRow];
        detail = rowLabelShown(r.label);
        const QString gap = QStringLiteral("  \u00b7  ");
        if (!r.sub.isEmpty())
            detail += gap + trServiceSentence(r.sub);
        if (r.avg)
            detail += gap + (m_commonAvgLabel.isEmpty() ? tr_("AVG") : probed(m_commonAvgLabel)) + QLatin1Char(' ') +
                      fmtValue(r, *r.avg) + r.suffix;
        if (r.rangeValid)
            detail += gap + (m_commonRangeLabel.isEmpty() ? QString() : rangeShown(m_commonRangeLabel) + QLatin1Char(' ')) +
                      tr_("range") + QLatin1Char(' ') + fmtValue(r, r.rangeLo) + QStringLiteral("\u2013") +
                      fmtValue(r, r.rangeHi);
        if (!r.asOf.isEmpty())
            detail += gap + tr_("as of %1").arg(r.asOf);
    } else {
        detail = trCount("%1 series \u00b7 %2", "%1 series \u00b7 %2", n).arg(n).arg(trShown(m_sourceLabel));
        int ranged = 0, extreme = 0;
        for (const Row& r : m_rows) {
            if (!r.hasData || !r.rangeValid || !(r.rangeHi > r.rangeLo))
                continue;
            ++ranged;
            const double at = (r.value - r.rangeLo) / (r.rangeHi - r.rangeLo);
            extreme += at <= 0.1 || at >= 0.9 ? 1 : 0;
        }
        if (ranged > 0)
            detail += QStringLiteral("  \u00b7  ") +
                      trCount("%1 of %2 sitting at a %3 extreme", "%1 of %2 sitting at a %3 extreme", extreme)
                          .arg(extreme)
                          .arg(ranged)
                          .arg(m_commonRangeLabel.isEmpty() ? tr_("range") : rangeShown(m_commonRangeLabel));
        detail += QStringLiteral("  \u00b7  ") + tr_("hover a row for its detail");
    }
    p.setFont(detailFont);
    p.setPen(kTextDimmed);
    p.drawText(QRect(10, H - 32, W - 20, 15), leading,
               QFontMetrics(detailFont).elidedText(detail, Qt::ElideRight, W - 22));

    // ---- legend ----
    QString note;
    if (m_paintedCount < n)
        note += tr_("showing %1/%2").arg(m_paintedCount).arg(n) + QStringLiteral(" \u00b7 ");
    note += tr_("\u0394 vs prior print");
    if (use(Col::M1) || use(Col::M3) || use(Col::M6))
        note += QStringLiteral(" \u00b7 ") + tr_("1M/3M/6M vs the print nearest that date, pp = points");
    if (use(Col::Low) || use(Col::High))
        note += QStringLiteral(" \u00b7 ") + (m_commonRangeLabel.isEmpty()
                                                  ? tr_("low/high = trailing")
                                                  : tr_("low/high = %1 range").arg(rangeShown(m_commonRangeLabel)));
    if (use(Col::PctRange))
        note += QStringLiteral(" \u00b7 ") + tr_("%R = position in that range");
    // Mostly an agency and its report, kept as named; a source described in words ("Max pain
    // by expiry - ...") reads in the trader's language where it has its row.
    note += QStringLiteral(" \u00b7 ") + trShown(m_sourceLabel);
    if (m_fetchedAtMs > 0)
        note += QStringLiteral(" \u00b7 ") +
                tr_("fetched %1").arg(QDateTime::fromMSecsSinceEpoch(m_fetchedAtMs).toString(QStringLiteral("HH:mm")));
    dense::legendFooter(p, rect, note, {{tr_("up"), kLong}, {tr_("down"), kShort}}, true);
}

int MacroSheetWindow::rowAt(const QPoint& point) const {
    const qsizetype n = std::min(m_rowRects.size(), m_rows.size());
    for (qsizetype i = 0; i < n; ++i)
        if (!m_rowRects[i].isNull() && m_rowRects[i].contains(point))
            return int(i);
    return -1;
}

void MacroSheetWindow::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (row != m_hoverRow) {
        m_hoverRow = row;
        markContentDirty();
    }
}

void MacroSheetWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int row = rowAt(event->position().toPoint());
        if (row >= 0) {
            if (!m_rows[row].panelKey.isEmpty())
                emit seriesActivated(m_rows[row].panelKey);
            event->accept();
            return;
        }
    }
    PerfPanel::mousePressEvent(event);
}

void MacroSheetWindow::leaveEvent(QEvent* event) {
    if (m_hoverRow != -1) {
        m_hoverRow = -1;
        markContentDirty();
    }
    PerfPanel::leaveEvent(event);
}

} // namespace quorvane
