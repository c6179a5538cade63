// The correlated markets panel's picture: header, the symbol's statistics and the market's
// breadth, the complex and sector tables, the correlation matrix and the legend, laid out from
// the right edge on a right-to-left desk.
#include "panels/xasset/CorrelatedMarketsWindow.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "core/FrameClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "render/dense.h"
#include "render/trace.h"
#include "render/WholePixels.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"
#include "market/Instruments.h"

namespace quorvane {

namespace {

// Signed numbers show a true minus sign.
QString corrSigned(const char* format, double v) {
    QString s = numtext::asprintf(format, v);
    s.replace(QLatin1Char('-'), QChar(0x2212));
    return s;
}

QString corrPrice(double v) { return numtext::number(v, 'f', std::fabs(v) >= 10 ? 2 : 4); }

// A row's price, and its day's low, stand as prices: at zero or below only where the market trades there.
bool corrHasPrice(const CorrelatedRow& r, double v) { return isMarketPrice(v, r.belowZero); }

// Where the last stands in the day's range, 0 to 100; none without a range.
bool corrHasRange(const CorrelatedRow& r) {
    return corrHasPrice(r, r.last) && corrHasPrice(r, r.low) && r.low < r.high;
}

QFont corrFont(const QFont& base, int weight, double points) {
    QFont f = base;
    f.setWeight(QFont::Weight(weight));
    f.setPointSizeF(points);
    return f;
}

QColor corrStrength(double r) {
    const double a = std::fabs(r);
    return a >= 0.7 ? kTextPrimary : a >= 0.4 ? kTextMuted : kTextDimmed;
}

// A code or a sign ("Δ%", "r30") stays in its own order in a right-to-left row; a word of the
// trader's script reads in that script's direction.
QString codeIsolated(const QString& text) {
    for (const QChar ch : text)
        if (ch.direction() == QChar::DirR || ch.direction() == QChar::DirAL)
            return text;
    return numtext::leftToRight(text);
}

// A bar drawn inside a mirrored box grows the way the row reads: the same bar, turned about the
// box's middle.
template <typename Draw>
void barInBox(QPainter& p, const QRect& box, bool mirrored, Draw&& draw) {
    if (!mirrored) {
        draw(box);
        return;
    }
    p.save();
    p.translate(box.left() + box.right() + 1, 0);
    p.scale(-1, 1);
    draw(box);
    p.restore();
}

// A run of the strips from `x` on in reading order: from the left edge, or on a right-to-left
// desk from the right edge leftwards. A point-drawn run starts at the point either way. A paint
// clipped to its damage (in a dock narrower than the panel, to the part kept) does not draw a run
// whose columns lie clear of the clip by more than a glyph overhangs its advance: it would put no
// pixel there. The painter takes the run's font and pen either way, as what follows reads them.
int corrRun(QPainter& p, const QFont& f, const QColor& c, int x, int baseline, const QString& s, int width,
            bool mirrored, int* drawnRuns, CorrelatedMarketsWindow::StripTexts& texts) {
    p.setFont(f);
    p.setPen(c);
    const int advance = texts.advance(f, s);
    const int left = mirrored ? width - x - advance : x;
    if (p.hasClipping()) {
        const QRect clip = p.clipBoundingRect().toAlignedRect();
        constexpr int kOverhang = 18;
        if (left + advance + kOverhang < clip.left() || left - kOverhang > clip.right())
            return advance;
    }
    ++*drawnRuns;
    texts.layouts.drawAt(p, QPoint(left, baseline), s);
    return advance;
}

// The header's height, and the two strips under it. The header's glyphs stay on its own ground;
// a strip's may reach into the other's rows (an Arabic word stands taller), so the two strips are
// one band, drawn again together.
constexpr int kCorrHeaderH = 22;
constexpr int kCorrStatsTop = kCorrHeaderH, kCorrStatsH = 22;
constexpr int kCorrBreadthTop = kCorrStatsTop + kCorrStatsH, kCorrBreadthH = 15;

// The most joined minutes any row's two correlations read, which the legend counts up to.
std::pair<int, int> joinedMinutes(const QList<CorrelatedMarketsWindow::Row>& complex,
                                  const QList<CorrelatedMarketsWindow::Row>& sectors) {
    int a = 0, b = 0;
    for (const QList<CorrelatedMarketsWindow::Row>* rows : {&complex, &sectors})
        for (const CorrelatedMarketsWindow::Row& r : *rows) {
            a = std::max(a, r.count);
            b = std::max(b, r.count30);
        }
    return {a, b};
}

} // namespace

// The strips' few fonts and the texts each sets, measured once: the labels and most figures
// read the same from print to print. A set that fills starts again.
int CorrelatedMarketsWindow::StripTexts::advance(const QFont& font, const QString& text) {
    return advances.get(font, text, [&] { return QFontMetrics(font).horizontalAdvance(text); });
}

void CorrelatedMarketsWindow::measureRows(PaintMeasures& m, const QFont& body) const {
    // A price is written in the trader's language; a new one measures every price again.
    const QString locale = currentLocale();
    if (m_measuredFontSerial == 0 || body != m_measuredFont || locale != m_measuredLocale) {
        m_measuredFont = body;
        m_measuredLocale = locale;
        ++m_measuredFontSerial;
        m_partWidths.clear();
    }
    // A tape of many markets leaves many parts behind; a store past any desk's is started over.
    if (m_partWidths.size() > 4096)
        m_partWidths.clear();
    std::optional<QFontMetrics> metrics;
    const auto widthOf = [&](const QString& part) {
        auto it = m_partWidths.constFind(part);
        if (it == m_partWidths.cend()) {
            if (!metrics)
                metrics.emplace(body);
            ++m_partWidthMeasures;
            it = m_partWidths.insert(part, metrics->horizontalAdvance(part));
        }
        return *it;
    };
    const auto measure = [&](const Row& r) {
        if (r.hasChange) {
            m.maxAbsChange = std::max(m.maxAbsChange, std::fabs(r.changePct));
            if (m_anchor.hasChange)
                m.maxAbsRel = std::max(m.maxAbsRel, std::fabs(r.changePct - m_anchor.changePct));
        }
        m.maxVolume = std::max(m.maxVolume, r.volume);
        if (r.measuredFont != m_measuredFontSerial || r.measuredLast != r.last) {
            const QString price = corrHasPrice(r, r.last) ? corrPrice(r.last) : QStringLiteral("\u2014");
            const int dot = int(price.indexOf(QLatin1Char('.')));
            r.intWidth = widthOf(dot < 0 ? price : price.left(dot));
            r.fracWidth = dot < 0 ? 0 : widthOf(price.mid(dot));
            r.measuredLast = r.last;
            r.measuredFont = m_measuredFontSerial;
            ++m_priceMeasures;
        }
        m.intWidth = std::max(m.intWidth, r.intWidth);
        m.fracWidth = std::max(m.fracWidth, r.fracWidth);
    };
    for (const Row& r : m_complexRows)
        measure(r);
    for (const Row& r : m_sectorRows)
        measure(r);
}

CorrelatedMarketsWindow::Chrome CorrelatedMarketsWindow::chrome() const {
    Chrome c;
    // The panel's words and colours too: a language or theme switch redraws it whole.
    c.header = headerWords();
    c.colours = {kBg.rgba(), kTextPrimary.rgba(), kTextMuted.rgba(), kLong.rgba(), kShort.rgba(), kAccent.rgba()};
    c.size = size();
    c.mirrored = isRightToLeft();
    PaintMeasures m;
    measureRows(m, m_rowFont);
    const FundsBreadth::Breadth& b = m_funds.breadth(m_anchor, m_complexRows, m_sectorRows, sectors(), m_complexSerial);
    const auto [joined, joined30] = joinedMinutes(m_complexRows, m_sectorRows);
    const Row& a = m_anchor;
    c.stats = {a.last,         a.changePct,      double(a.hasChange),
               double(a.live), a.open,           a.prevClose,
               a.low,          a.high,           a.volume,
               a.avgVolume,    m_vwap,           double(m_hasVwap),
               m_flowPct,      double(m_hasFlow)};
    c.breadthFigures = {m_dxyRow.last,
                        m_dxyRow.changePct,
                        double(m_dxyRow.hasChange),
                        double(a.hasChange),
                        double(b.up),
                        double(b.down),
                        double(b.agreeing),
                        double(b.total),
                        b.leader ? b.leader->changePct : 0,
                        b.laggard ? b.laggard->changePct : 0};
    c.breadthNames = {b.leader ? b.leader->symbol : QString(), b.laggard ? b.laggard->symbol : QString()};
    c.relative = {a.changePct, double(a.hasChange), m.maxAbsRel};
    c.figures = {m.maxAbsChange,      m.maxVolume,    double(m.intWidth),
                 double(m.fracWidth), double(joined), double(joined30)};
    m_funds.sectorsByMove(m_symbol, m_sectorRows, m_complexSerial);
    c.sectorOrder = m_funds.fundOrder();
    return c;
}

QRect CorrelatedMarketsWindow::headerBand(int width) { return QRect(0, 0, width, kCorrHeaderH); }
QRect CorrelatedMarketsWindow::stripsRule(int width) {
    return QRect(10, kCorrBreadthTop + kCorrBreadthH, width - 20, 1);
}
QColor CorrelatedMarketsWindow::stripsRuleColour() {
    QColor rule = kTextDimmed;
    rule.setAlpha(70);
    return rule;
}
QRect CorrelatedMarketsWindow::stripsBand(int width) {
    return QRect(0, kCorrStatsTop, width, kCorrStatsH + kCorrBreadthH);
}

QRect CorrelatedMarketsWindow::relativeCell(const Row& row) const {
    const int L = m_measures.columns.lastWidth;
    return dense::mirroredBox(QRect(QPoint(L + 144, row.paintedY), QPoint(L + 206, row.paintedY + 17)),
                              m_measures.contentWidth + 20, m_measures.mirrored);
}

void CorrelatedMarketsWindow::InkCheck::take(const QFont& f, int font, int baseline, const QString& s) {
    if (!within)
        return;
    auto& inks = cache->boxes[font];
    std::optional<QFontMetrics> metrics;
    for (const QChar ch : s) {
        auto it = inks.constFind(ch.unicode());
        if (it == inks.cend()) {
            if (!metrics)
                metrics.emplace(f);
            it = inks.insert(ch.unicode(), metrics->boundingRect(ch));
        }
        // A mark or a control draws nothing of its own; a glyph's box reads from its baseline.
        if (!it->isEmpty() && (baseline + it->top() < top || baseline + it->bottom() >= bottom)) {
            within = false;
            return;
        }
    }
}

// Whether each strip's every text keeps to the strip's own rows, glyph by glyph: only then is a
// strip drawn on its own, and a header drawn again without the strips over it. A script that
// joins or stacks its letters moves them off their own boxes, so such a desk always draws both.
bool CorrelatedMarketsWindow::lineKeepsToItsRows(bool stats, const Chrome& c) const {
    const QString locale = currentLocale();
    if (localeNeedsShaping(locale))
        return false;
    // A strip's texts are its figures' in the trader's language: the same figures read the same.
    LineCheck& kept = stats ? m_statsCheck : m_breadthCheck;
    if (kept.valid && kept.locale == locale && kept.symbol == m_symbol && kept.font == m_headerFont &&
        (stats ? kept.stats == c.stats : kept.breadth == c.breadthFigures && kept.names == c.breadthNames))
        return kept.within;
    // The boxes are kept per font of the strips, made from the font the kept picture is drawn in.
    if (m_inks.base != m_headerFont || m_inks.empty) {
        m_inks = InkBoxes{};
        m_inks.base = m_headerFont;
        m_inks.empty = false;
    }
    InkCheck check;
    check.cache = &m_inks;
    check.top = stats ? kCorrStatsTop : kCorrBreadthTop;
    check.bottom = stats ? kCorrBreadthTop : kCorrBreadthTop + kCorrBreadthH + 100;
    if (stats)
        statsLine(nullptr, m_headerFont, width(), &check);
    else
        breadthLine(nullptr, m_headerFont, width(), &check);
    kept = LineCheck{true, locale, m_symbol, m_headerFont, c.stats, c.breadthFigures, c.breadthNames, check.within};
    return check.within;
}

QRect CorrelatedMarketsWindow::statsRows(int width) { return QRect(0, kCorrStatsTop, width, kCorrStatsH); }
QRect CorrelatedMarketsWindow::breadthRows(int width) { return QRect(0, kCorrBreadthTop, width, kCorrBreadthH); }

CorrelatedMarketsWindow::Row::Relative CorrelatedMarketsWindow::relativeOf(const Row& row, double maxAbsRel) const {
    Row::Relative shown;
    if (!row.hasChange || !m_anchor.hasChange)
        return shown;
    const double rel = row.changePct - m_anchor.changePct;
    shown.shown = true;
    if (!row.relativeWritten || row.relativeWrittenFor != rel) {
        row.relativeText = corrSigned("%+.2f", rel);
        row.relativeWritten = true;
        row.relativeWrittenFor = rel;
    }
    shown.text = row.relativeText;
    shown.up = rel >= 0;
    shown.bar = maxAbsRel > 0;
    // The bar's box is the cell narrowed by two rows at each edge; only its width counts here.
    if (shown.bar)
        shown.extent = dense::divergingBarExtent(QRect(QPoint(144, 2), QPoint(206, 15)), rel / maxAbsRel);
    return shown;
}

bool CorrelatedMarketsWindow::relativeChanged(const Row& row, double maxAbsRel) const {
    return !row.relativeDrawn || relativeOf(row, maxAbsRel) != row.drawnRelative;
}

void CorrelatedMarketsWindow::redrawChanges() {
    if (!m_chromePainted) {
        markContentDirty();
        return;
    }
    const Chrome now = chrome();
    if (!now.sameLayout(m_paintedChrome)) {
        markContentDirty();
        return;
    }
    const int64_t nowMs = fixedOrWallNowMs();
    const int W = width();
    QRegion damage;
    if (now.header != m_paintedChrome.header) {
        // The age turns each second: its slot in the header is drawn again, not the title, while
        // the title and the symbol stay.
        const qsizetype was = m_paintedChrome.header.indexOf(QLatin1Char('\n'));
        const qsizetype is = now.header.indexOf(QLatin1Char('\n'));
        if (was >= 0 && is >= 0 && QStringView(m_paintedChrome.header).mid(was) == QStringView(now.header).mid(is)) {
            const QString before = m_paintedChrome.header.left(was), after = now.header.left(is);
            const QString title = headerTitle(), locale = currentLocale();
            StatusSlot& slot = m_statusSlot;
            if (slot.width != W || slot.mirrored != now.mirrored || slot.before != before || slot.after != after ||
                slot.title != title || slot.locale != locale || slot.font != m_headerFont) {
                slot = StatusSlot{before, after, title, locale, m_headerFont, W, now.mirrored, QRegion()};
                slot.damage = dense::panelHeaderStatusChange(m_headerFont, now.mirrored, W, title, before, after,
                                                             QString(), true);
                ++m_statusSlotLayouts;
            }
            damage += slot.damage;
        } else
            damage += headerBand(W);
    }
    const bool statsMoved = now.stats != m_paintedChrome.stats;
    const bool breadthMoved =
        now.breadthFigures != m_paintedChrome.breadthFigures || now.breadthNames != m_paintedChrome.breadthNames;
    if (statsMoved != breadthMoved && m_statsKeptToRows && m_breadthKeptToRows && lineKeepsToItsRows(statsMoved, now))
        damage += statsMoved ? statsRows(W) : breadthRows(W);
    else if (statsMoved || breadthMoved)
        damage += stripsBand(W);
    const bool relativeMoved = now.relative != m_paintedChrome.relative;
    for (const QList<Row>* rows : {&m_complexRows, &m_sectorRows})
        for (const Row& r : *rows) {
            if (!r.shown)
                continue;
            if (r.damaged || r.paintedFlash || dense::flashRunning(r.flashUntilMs, nowMs))
                damage += QRect(0, r.paintedY, W, 18);
            else if (relativeMoved && relativeChanged(r, now.relative[2]))
                damage += relativeCell(r);
        }
    markContentDamaged(damage);
}

namespace {
// QRegion::contains(QRect) answers whether the two overlap; a band counts as drawn anew only
// when the paint's region holds all of it that the kept picture holds. A panel wider or taller
// than its dock keeps only the part in sight, and what lies beyond is drawn whole when it comes
// into sight: a band reaching past the kept part owes nothing there, else it would be drawn
// again by every later change as if it were never drawn.
bool holdsWhole(const QRegion& region, const QRect& rect, const QRect& kept) {
    return QRegion(rect.intersected(kept)).subtracted(region).isEmpty();
}


// Whether the painter's fills of whole rectangles cover whole pixels of its device: moved and
// scaled by whole pixels only.
bool fillsWholePixels(const QPainter& p) { return mapsToWholePixels(p.deviceTransform()); }
} // namespace

// Each damaged band is a band above the rows, a row, or a row's REL cell, and nothing else's:
// the panel's ground, then what the whole paint draws there, with the measures that paint took.
// A band drawn anew is what the frame now shows of it; one a change reached after the damage was
// marked keeps the figures it was drawn with, so the next check draws it again.
void CorrelatedMarketsWindow::paintDamage(QPainter& p, const QRegion& region) {
    const bool mirrored = isRightToLeft();
    p.setLayoutDirection(mirrored ? Qt::RightToLeft : Qt::LeftToRight);
    // A row's ground is opaque and covers its band but for the margins, to whole pixels: the
    // panel's ground is filled only where no row's ground will cover it.
    QRegion ground = region;
    if (fillsWholePixels(p))
        for (const QList<Row>* rows : {&m_complexRows, &m_sectorRows})
            for (const Row& r : *rows)
                if (r.shown && r.paintedY + 18 <= height() && dense::zebraColour(r.paintedIndex).alpha() == 255) {
                    const QRect covered(QPoint(10, r.paintedY), QPoint(m_measures.contentWidth + 9, r.paintedY + 17));
                    if (ground.intersects(covered))
                        ground -= covered;
                }
    for (const QRect& r : ground)
        p.fillRect(r, kBg);
    const Chrome now = chrome();
    const int W = width();
    // In the whole paint's order. The header's drawing stays on its own ground; a strip's glyph
    // may reach up into the header's rows, so the strips are drawn over a header drawn again.
    if (region.intersects(headerBand(W))) {
        paintHeaderBand(p, W);
        if (region.contains(headerBand(W)))
            m_paintedChrome.header = now.header;
    }
    // A strip whose texts keep to its rows is drawn only where its rows are drawn again. What it
    // draws now is checked as it is drawn: a strip drawn in part can only lose its mark, and one
    // whose texts reach out is drawn with the other and the header the next time.
    const QRect header = headerBand(W), stats = statsRows(W), breadthBand = breadthRows(W);
    const bool anyBand = region.intersects(header) || region.intersects(stripsBand(W));
    const bool statsKeepNow = anyBand && lineKeepsToItsRows(true, now);
    const bool breadthKeepsNow = anyBand && lineKeepsToItsRows(false, now);
    const bool statsKept = m_statsKeptToRows && statsKeepNow;
    const bool breadthKept = m_breadthKeptToRows && breadthKeepsNow;
    if (anyBand && (!statsKept || region.intersects(stats))) {
        paintStatsBand(p, W);
        m_statsKeptToRows = region.contains(stats) ? statsKeepNow : statsKept;
        if (region.contains(stats))
            m_paintedChrome.stats = now.stats;
    }
    if (anyBand && (!breadthKept || region.intersects(breadthBand))) {
        paintBreadthBand(p, W);
        m_breadthKeptToRows = region.contains(breadthBand) ? breadthKeepsNow : breadthKept;
        if (region.contains(breadthBand)) {
            m_paintedChrome.breadthFigures = now.breadthFigures;
            m_paintedChrome.breadthNames = now.breadthNames;
        }
    }
    // The rule under the strips lies in no band; only a damage whose edges fall inside device
    // pixels reaches into its row.
    if (region.intersects(stripsRule(W)))
        p.fillRect(stripsRule(W), stripsRuleColour());
    m_measures.nowMs = fixedOrWallNowMs();
    // The REL bars' scale follows the symbol's own move; the other measures are the layout's,
    // which a partial frame keeps.
    PaintMeasures fresh;
    measureRows(fresh, m_rowFont);
    m_measures.maxAbsRel = fresh.maxAbsRel;
    bool flashing = false;
    bool everyRelative = true;
    QVarLengthArray<const Row*, 32> reached;
    for (const QList<Row>* rows : {&m_complexRows, &m_sectorRows})
        for (const Row& r : *rows) {
            if (!r.shown)
                continue;
            const QRect cell = relativeCell(r);
            everyRelative = everyRelative && (region.contains(cell) || !relativeChanged(r, fresh.maxAbsRel));
            if (region.intersects(QRect(0, r.paintedY, W, 18)))
                reached.append(&r);
        }
    // Top to bottom, as the whole paint draws them (the funds by their move, not as listed): two
    // rows that share a device pixel, or a glyph that overhangs its row, blend in that order.
    std::sort(reached.begin(), reached.end(), [](const Row* a, const Row* b) { return a->paintedY < b->paintedY; });
    for (const Row* row : reached) {
        const Row& r = *row;
        const QRect cell = relativeCell(r);
        const QRect band(0, r.paintedY, W, 18);
        // A row whose REL cell alone is drawn keeps what the rest of it still owes.
        const bool owed = r.damaged;
        const bool relativeOnly = region.intersected(band).subtracted(cell).isEmpty();
        const QRect reach = region.intersected(band).boundingRect();
        paintRow(p, r, r.paintedY, r.paintedIndex, height(), &flashing, relativeOnly, &reach);
        if (!holdsWhole(region, band, contentCacheArea()))
            r.damaged = owed;
    }
    if (everyRelative)
        m_paintedChrome.relative = now.relative;
}

const QString& CorrelatedMarketsWindow::headerWords() const {
    const bool capture = trace::captureMode();
    // The status reads the clock only as the quotes' age in whole seconds (and whether that age
    // is one it shows at all, which the same whole seconds decide).
    const std::optional<int64_t> age = m_lastQuotes.ageMs();
    const int64_t ageSeconds = m_lastError.isEmpty() && age ? *age / 1000 : 0;
    const QString locale = currentLocale();
    HeaderWords& w = m_headerWords;
    if (m_headerWordings > 0 && w.lastQuotesMs == m_lastQuotes.wallMs && w.ageSeconds == ageSeconds &&
        w.capture == capture && w.error == m_lastError && w.locale == locale && w.symbol == m_symbol)
        return w.text;
    ++m_headerWordings;
    w = HeaderWords{m_lastQuotes.wallMs,
                    ageSeconds,
                    capture,
                    m_lastError,
                    locale,
                    m_symbol,
                    dense::freshnessStatus(m_lastQuotes, m_lastQuotes.taken(), m_lastError).text +
                        QLatin1Char('\n') + tr_("CORRELATED MARKETS \u2014 %1") + QLatin1Char('\n') + m_symbol};
    return w.text;
}

QString CorrelatedMarketsWindow::statusText() const {
    return dense::freshnessStatus(m_lastQuotes, m_lastQuotes.taken(), m_lastError).text;
}

const CorrelatedMarketsWindow::Row::Figures& CorrelatedMarketsWindow::figuresOf(const Row& row) const {
    Row::Figures& f = row.figures;
    const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
    if (f.written && same(f.last, row.last) && same(f.changePct, row.changePct) && same(f.low, row.low) &&
        same(f.high, row.high) && same(f.volume, row.volume) && same(f.avgVolume, row.avgVolume) && same(f.r, row.r) &&
        same(f.r30, row.r30))
        return f;
    ++m_rowFigureWritings;
    f = Row::Figures{true, row.last, row.changePct, row.low, row.high, row.volume, row.avgVolume, row.r, row.r30};
    if (corrHasPrice(row, row.last))
        f.price = corrPrice(row.last);
    f.change = corrSigned("%+.2f%%", row.changePct);
    if (corrHasRange(row)) {
        // Clamped before it is rounded: a last far outside the day's range (a hostile quote)
        // would round past any integer.
        f.range =
            QString::number(std::lround(std::clamp((row.last - row.low) / (row.high - row.low) * 100.0, 0.0, 100.0)));
    }
    if (row.volume > 0 && row.avgVolume > 0)
        f.volumeRatio = numtext::number(row.volume / row.avgVolume, 'f', 1);
    if (row.volume > 0)
        f.volumeText = dense::fmtCompactCount(row.volume);
    f.rText = corrSigned("%+.2f", row.r);
    f.r30Text = corrSigned("%+.2f", row.r30);
    return f;
}

int CorrelatedMarketsWindow::paintRow(QPainter& p, const Row& row, int y, int index, int bottomLimit, bool* flashing,
                                      bool relativeOnly, const QRect* reach) const {
    if (y + 18 > bottomLimit)
        return y;
    row.shown = true;
    row.paintedY = y;
    row.paintedIndex = index;
    row.damaged = false;
    const PaintMeasures& m = m_measures;
    const int CW = m.contentWidth;
    const int L = m.columns.lastWidth;
    const QFont body = corrFont(p.font(), QFont::Normal, 9);
    p.setFont(body);
    row.paintedFlash =
        dense::flashRow(p, QRect(QPoint(10, y), QPoint(CW + 9, y + 17)), index, row.flashUntilMs, row.tickDir, m.nowMs);
    if (row.paintedFlash)
        *flashing = true;
    const QColor text = row.live ? kTextPrimary : kTextMuted;
    const bool mirrored = m.mirrored;
    const int W = CW + 20;
    const auto box = [&](int from, int to) {
        return dense::mirroredBox(QRect(QPoint(from, y), QPoint(to, y + 17)), W, mirrored);
    };
    const auto narrow = [&](int from, int to) {
        return dense::mirroredBox(QRect(QPoint(from, y + 2), QPoint(to, y + 15)), W, mirrored);
    };
    // A dock narrower than the panel keeps only its part of a row, and a paint draws only its
    // damage: a cell whose columns lie clear of what the paint draws, by more than any glyph
    // overhangs its box, puts no pixel there. Only columns are compared: a cell's ink keeps to
    // its row's height as drawn whole.
    const auto reaches = [&](int from, int to) {
        if (!reach)
            return true;
        const QRect cell = box(from, to);
        constexpr int kOverhang = 18;
        return cell.right() + kOverhang >= reach->left() && cell.left() - kOverhang <= reach->right();
    };
    // The painter reads right to left on such a desk, so an alignment to the right lands at the
    // box's left, the end of its reading; a figure keeps its sign before its digits.
    const auto right = [&](int from, int to, const QString& s, const QColor& c) {
        if (!reaches(from, to))
            return;
        ++m_rowTextsDrawn;
        p.setPen(c);
        m_rowTexts.draw(p, box(from, to), Qt::AlignRight | Qt::AlignVCenter, numtext::leftToRight(s));
    };
    const auto price = [&](int from, int to, const QString& s, const QColor& c) {
        if (!reaches(from, to))
            return;
        ++m_rowTextsDrawn;
        if (!mirrored) {
            dense::drawDecimalAligned(p, box(from, to), s, m.intWidth, m.fracWidth, c, &m_rowTexts);
            return;
        }
        // At the box's reading end too, still aligned on the decimal point, drawn left to right.
        QRect cell = box(from, to);
        cell.setWidth(std::min(cell.width(), m.intWidth + m.fracWidth));
        p.save();
        p.setLayoutDirection(Qt::LeftToRight);
        dense::drawDecimalAligned(p, cell, s, m.intWidth, m.fracWidth, c, &m_rowTexts);
        p.restore();
    };
    const QString dash = QStringLiteral("\u2014");
    // The REL cell drawn again alone (the symbol moved): its ground is the row's, and no other
    // cell's drawing reaches into it.
    const auto paintRelative = [&] {
        const Row::Relative shown = relativeOf(row, m.maxAbsRel);
        if (shown.shown) {
            const double rel = row.changePct - m_anchor.changePct;
            if (shown.bar && reaches(L + 144, L + 206))
                barInBox(p, narrow(L + 144, L + 206), mirrored,
                         [&](const QRect& cell) { dense::divergingBar(p, cell, rel / m.maxAbsRel); });
            right(L + 144, L + 206, shown.text, shown.up ? kLong : kShort);
        } else {
            right(L + 144, L + 206, dash, kTextDimmed);
        }
        row.drawnRelative = shown;
        row.relativeDrawn = true;
        ++m_relativeCellsDrawn;
    };
    if (relativeOnly) {
        paintRelative();
        return y + 18;
    }

    const Row::Figures& figures = figuresOf(row);
    p.setPen(text);
    if (reaches(10, 65)) {
        ++m_rowTextsDrawn;
        m_rowTexts.draw(p, box(10, 65), Qt::AlignLeft | Qt::AlignVCenter, codeIsolated(row.symbol));
    }
    if (corrHasPrice(row, row.last))
        price(70, L + 66, figures.price, text);
    else
        right(70, L + 66, dash, kTextDimmed);

    if (row.hasChange) {
        if (m.maxAbsChange > 0 && reaches(L + 70, L + 140))
            barInBox(p, narrow(L + 70, L + 140), mirrored,
                     [&](const QRect& cell) { dense::divergingBar(p, cell, row.changePct / m.maxAbsChange); });
        right(L + 70, L + 140, figures.change, row.changePct >= 0 ? kLong : kShort);
    } else {
        right(L + 70, L + 140, dash, kTextDimmed);
    }

    paintRelative();

    int x = L + 210;
    if (m.columns.range) {
        if (corrHasRange(row)) {
            const long pos = std::lround(std::clamp((row.last - row.low) / (row.high - row.low) * 100.0, 0.0, 100.0));
            right(x, x + 34, figures.range, pos >= 16 && pos <= 84 ? kTextMuted : kTextPrimary);
        } else {
            right(x, x + 34, dash, kTextDimmed);
        }
        x += 38;
    }
    if (m.columns.relVolume) {
        if (row.volume > 0 && row.avgVolume > 0) {
            const double v = row.volume / row.avgVolume;
            right(x, x + 40, figures.volumeRatio, v >= 3 ? kAccent : v >= 1.5 ? kTextPrimary : kTextMuted);
        } else {
            right(x, x + 40, dash, kTextDimmed);
        }
        x += 44;
    }
    if (m.columns.volume) {
        if (row.volume > 0) {
            if (m.maxVolume > 0 && reaches(x, x + 54))
                barInBox(p, narrow(x, x + 54), mirrored,
                         [&](const QRect& cell) { dense::dataBar(p, cell, row.volume / m.maxVolume, kTextMuted); });
            right(x, x + 54, figures.volumeText, kTextMuted);
        } else {
            right(x, x + 54, dash, kTextDimmed);
        }
        x += 58;
    }
    if (row.count >= 30)
        right(x, x + 36, figures.rText, corrStrength(row.r));
    else
        right(x, x + 36, dash, kTextDimmed);
    if (m.columns.recent) {
        if (row.count30 >= 24) {
            const bool diverging = row.count >= 30 && std::fabs(row.r30 - row.r) >= 0.35;
            right(x + 40, x + 76, figures.r30Text, diverging ? kAccent : corrStrength(row.r30));
        } else {
            right(x + 40, x + 76, dash, kTextDimmed);
        }
    }
    return y + 18;
}

QString CorrelatedMarketsWindow::headerTitle() const { return tr_("CORRELATED MARKETS \u2014 %1").arg(m_symbol); }

int CorrelatedMarketsWindow::paintHeaderBand(QPainter& p, int width) const {
    // Data is what a quotes answer brought: before the first one the panel is waiting, never live.
    const dense::StatusText status =
        dense::freshnessStatus(m_lastQuotes, m_lastQuotes.taken(), m_lastError);
    // Only a paint into the kept picture says which font its header was drawn with.
    if (p.device() == static_cast<const QPaintDevice*>(&contentCache()))
        m_headerFont = p.font();
    return dense::panelHeader(p, width, headerTitle(), status.text, status.colour, QString(), true);
}

void CorrelatedMarketsWindow::paintStatsBand(QPainter& p, int W) const {
    ++m_statsStripsDrawn;
    statsLine(&p, p.font(), W, nullptr);
}

void CorrelatedMarketsWindow::statsLine(QPainter* p, const QFont& base, int W, InkCheck* check) const {
    const int CW = W - 20;
    const bool mirrored = isRightToLeft();
    // The strips' fonts, in the order the glyph boxes are kept by.
    const QFont fonts[] = {corrFont(base, QFont::Normal, 8), corrFont(base, QFont::Bold, 8),
                           corrFont(base, QFont::Bold, 9), corrFont(base, QFont::Bold, 12)};
    const QFont &small = fonts[0], &smallBold = fonts[1], &bodyBold = fonts[2], &bigBold = fonts[3];
    // A check reads every text the line may draw, wherever the room runs out.
    const auto draw = [&](const QFont& f, const QColor& c, int x, int baseline, const QString& s) {
        if (check) {
            check->take(f, int(&f - fonts), baseline, s);
            return 0;
        }
        return corrRun(*p, f, c, x, baseline, s, W, mirrored, &m_stripRunsDrawn, m_stripTexts);
    };
    const int baseline = kCorrStatsTop + 16;
    int x = 10;
    x += draw(bodyBold, kTextPrimary, x, baseline, codeIsolated(m_symbol)) + 8;
    if (corrHasPrice(m_anchor, m_anchor.last))
        x += draw(bigBold, kAccent, x, baseline, numtext::leftToRight(corrPrice(m_anchor.last))) + 8;
    if (m_anchor.hasChange)
        x += draw(bodyBold, m_anchor.changePct >= 0 ? kLong : kShort, x, baseline,
                  numtext::leftToRight(corrSigned("%+.2f%%", m_anchor.changePct))) +
             10;
    struct Stat {
        QString label, value;
        QColor colour;
    };
    QList<Stat> stats;
    const Row& a = m_anchor;
    if (corrHasPrice(a, a.open) && corrHasPrice(a, a.prevClose)) {
        const double gap = corrChangePct(a.open, a.prevClose);
        stats.append({tr_("gap"), corrSigned("%+.2f%%", gap), gap >= 0 ? kLong : kShort});
    }
    if (m_hasVwap && corrHasPrice(a, m_vwap) && corrHasPrice(a, a.last)) {
        const double d = corrChangePct(a.last, m_vwap);
        stats.append({tr_("vs vwap\u00b74h"), corrSigned("%+.2f%%", d), d >= 0 ? kLong : kShort});
    }
    if (m_hasFlow)
        stats.append({tr_("\u0394flow\u00b74h"), corrSigned("%+.0f%%", m_flowPct), m_flowPct >= 0 ? kLong : kShort});
    if (corrHasPrice(a, a.low) && corrHasPrice(a, a.high) && a.low < a.high) {
        QString v = QStringLiteral("%1\u2013%2").arg(numtext::number(a.low, 'f', 2), numtext::number(a.high, 'f', 2));
        if (corrHasPrice(a, a.last))
            v += QStringLiteral(" \u00b7 %1%")
                     .arg(std::lround(std::clamp((a.last - a.low) / (a.high - a.low) * 100.0, 0.0, 100.0)));
        stats.append({tr_("range"), v, kTextPrimary});
    }
    if (a.volume > 0) {
        QString v = dense::fmtCompactCount(a.volume);
        double ratio = 0;
        if (a.avgVolume > 0) {
            ratio = a.volume / a.avgVolume;
            v += QStringLiteral(" \u00b7 ") + tr_("%1 rvol").arg(numtext::number(ratio, 'f', 1));
        }
        // The day's volume, not volatility: the short word has its own sense.
        stats.append(
            {trSense(QStringLiteral("vol"), QStringLiteral("vol/day volume")), v, ratio >= 3 ? kAccent : kTextPrimary});
    }
    // A pair that would run past the content's edge is left out whole: a range cut after its low
    // reads as another range.
    const auto fits = [&](int from, const QFont& labelFont, const QString& label, const QFont& valueFont,
                          const QString& value) {
        return check ||
               from + m_stripTexts.advance(labelFont, label) + 4 + m_stripTexts.advance(valueFont, value) <= CW + 10;
    };
    for (const Stat& st : stats) {
        if (st.value.isEmpty() || x >= CW - 20 || !fits(x, small, st.label, smallBold, codeIsolated(st.value)))
            continue;
        x += draw(small, kTextMuted, x, baseline, st.label) + 4;
        x += draw(smallBold, st.colour, x, baseline, codeIsolated(st.value)) + 10;
    }
}

void CorrelatedMarketsWindow::paintBreadthBand(QPainter& p, int W) const {
    ++m_breadthStripsDrawn;
    breadthLine(&p, p.font(), W, nullptr);
}

void CorrelatedMarketsWindow::breadthLine(QPainter* p, const QFont& base, int W, InkCheck* check) const {
    const int CW = W - 20;
    const bool mirrored = isRightToLeft();
    const QFont fonts[] = {corrFont(base, QFont::Normal, 8), corrFont(base, QFont::Bold, 8)};
    const QFont &small = fonts[0], &smallBold = fonts[1];
    const auto draw = [&](const QFont& f, const QColor& c, int x, int baseline, const QString& s) {
        if (check) {
            check->take(f, int(&f - fonts), baseline, s);
            return 0;
        }
        return corrRun(*p, f, c, x, baseline, s, W, mirrored, &m_stripRunsDrawn, m_stripTexts);
    };
    const int baseline = kCorrBreadthTop + 11;
    int x = 10;
    const FundsBreadth::Breadth& b = m_funds.breadth(m_anchor, m_complexRows, m_sectorRows, sectors(), m_complexSerial);
    const Row* leader = b.leader;
    const Row* laggard = b.laggard;
    struct Item {
        QString label, value;
        QColor colour;
    };
    QList<Item> items;
    if (m_dxyRow.last > 0 && m_dxyRow.hasChange)
        items.append({QStringLiteral("USD"),
                      QStringLiteral("%1 %2").arg(numtext::number(m_dxyRow.last, 'f', 2),
                                                  corrSigned("%+.2f%%", m_dxyRow.changePct)),
                      m_dxyRow.changePct >= 0 ? kLong : kShort});
    if (b.up + b.down > 0)
        items.append({QStringLiteral("SECTORS"), QStringLiteral("%1\u2191 %2\u2193").arg(b.up).arg(b.down),
                      b.up < b.down ? kShort : kLong});
    if (leader)
        items.append({QStringLiteral("LEAD"),
                      QStringLiteral("%1 %2").arg(leader->symbol, corrSigned("%+.2f%%", leader->changePct)), kLong});
    if (laggard && laggard != leader)
        items.append({QStringLiteral("LAG"),
                      QStringLiteral("%1 %2").arg(laggard->symbol, corrSigned("%+.2f%%", laggard->changePct)), kShort});
    if (m_anchor.hasChange && b.total > 0)
        items.append({QStringLiteral("CONFIRM"), QStringLiteral("%1/%2").arg(b.agreeing).arg(b.total),
                      2 * b.agreeing < b.total ? kAccent : kTextPrimary});
    // An item that would run past the content's edge is left out whole, as the statistics are.
    const auto fits = [&](const Item& it) {
        const int from = x > 10 ? x + 8 : x;
        return check || from + m_stripTexts.advance(small, tr_(it.label)) + 4 +
                                m_stripTexts.advance(smallBold, codeIsolated(it.value)) <=
                            CW + 10;
    };
    for (const Item& it : items) {
        if (it.value.isEmpty() || x >= CW - 10 || !fits(it))
            continue;
        if (x > 10) {
            draw(small, kTextDimmed, x, baseline, QStringLiteral("\u00b7"));
            x += 8;
        }
        x += draw(small, kTextMuted, x, baseline, tr_(it.label)) + 4;
        x += draw(smallBold, it.colour, x, baseline, codeIsolated(it.value)) + 6;
    }
}

void CorrelatedMarketsWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int W = rect.right() - rect.left() + 1;
    const int CW = W - 20;
    const int bottomLimit = (rect.bottom() - rect.top()) - 16;
    const int64_t now = fixedOrWallNowMs();
    // A right-to-left desk (Arabic) reads the panel from the right, as the panels painted on
    // their widget do: the painter takes the panel's direction, which the shared header, banners
    // and legend follow, and every box below is mirrored.
    const bool mirrored = isRightToLeft();
    p.setLayoutDirection(mirrored ? Qt::RightToLeft : Qt::LeftToRight);
    const auto place = [&](const QRect& box) { return dense::mirroredBox(box, W, mirrored); };

    const int headerH = paintHeaderBand(p, W);
    if (m_complexRows.isEmpty() && m_sectorRows.isEmpty()) {
        dense::honestEmpty(
            p, QRect(QPoint(rect.left() + 16, rect.top() + headerH), QPoint(rect.right() - 16, rect.bottom())),
            tr_("No complex mapped for %1").arg(m_symbol), true);
        return;
    }

    const QFont base = p.font();
    const QFont small = corrFont(base, QFont::Normal, 8);
    const QFont smallBold = corrFont(base, QFont::Bold, 8);
    const QFont body = corrFont(base, QFont::Normal, 9);

    paintStatsBand(p, W);
    paintBreadthBand(p, W);
    int y = kCorrBreadthTop + kCorrBreadthH;
    int x = 10;
    p.fillRect(stripsRule(W), stripsRuleColour());
    y += 3;

    PaintMeasures& m = m_measures;
    m = PaintMeasures{};
    m.nowMs = now;
    m.contentWidth = CW;
    m.mirrored = mirrored;
    m.columns = CorrelatedColumns::forWidth(W);
    struct Column {
        const char* title;
        int width;
        bool shown;
    };
    const Column columns[] = {{QT_TR_NOOP("SYM"), 60, true},
                              {QT_TR_NOOP("Last"), m.columns.lastWidth, true},
                              {"\u0394%", 74, true},
                              {QT_TR_NOOP("REL"), 66, true},
                              {QT_TR_NOOP("R%"), 38, m.columns.range},
                              {QT_TR_NOOP("RVOL"), 44, m.columns.relVolume},
                              {QT_TR_NOOP("VOL"), 58, m.columns.volume},
                              {"r", 40, true},
                              {"r30", 40, m.columns.recent}};
    p.setFont(smallBold);
    p.setPen(kAccentDim);
    x = 10;
    bool first = true;
    for (const Column& c : columns) {
        if (!c.shown)
            continue;
        const QString title = codeIsolated(tr_(c.title));
        if (first)
            p.drawText(place(QRect(QPoint(x, y), QPoint(x + c.width - 1, y + 14))), Qt::AlignLeft | Qt::AlignVCenter,
                       title);
        else
            p.drawText(place(QRect(QPoint(x - 3, y), QPoint(x + c.width - 4, y + 14))),
                       Qt::AlignRight | Qt::AlignVCenter, title);
        first = false;
        x += c.width;
    }
    y += 15;

    measureRows(m, body);
    m_rowFont = body;

    bool flashing = false;
    int index = 0;
    for (const QList<Row>* rows : {&m_complexRows, &m_sectorRows})
        for (const Row& r : *rows)
            r.shown = false;
    if (!m_complexRows.isEmpty()) {
        y = dense::sectionBanner(p, 10, y, CW, QStringLiteral("CORRELATED COMPLEX"), 15) + 1;
        for (const Row& r : m_complexRows)
            y = paintRow(p, r, y, index++, bottomLimit, &flashing);
    }
    if (!m_sectorRows.isEmpty() && y + 34 <= bottomLimit) {
        const QList<const Row*> sorted = m_funds.sectorsByMove(m_symbol, m_sectorRows, m_complexSerial);
        y = dense::sectionBanner(p, 10, y + 2, CW, QStringLiteral("S&P SECTORS \u00b7 by day move"), 15) + 1;
        for (const Row* r : sorted)
            y = paintRow(p, *r, y, index++, bottomLimit, &flashing);
    }

    const int labels = int(m_matrixLabels.size());
    if (labels >= 2 && !m_matrix.isEmpty() && y + 14 * labels + 21 <= bottomLimit) {
        y = dense::sectionBanner(p, 10, y + 2, CW, QStringLiteral("CORRELATION MATRIX \u00b7 1m returns \u00b7 2h"),
                                 15) +
            1;
        bool any = false;
        for (const MatrixCell& c : m_matrix)
            any = any || c.count >= 30;
        if (!any) {
            p.setFont(small);
            p.setPen(kTextDimmed);
            p.drawText(QRect(QPoint(10, y), QPoint(CW + 9, y + 15)), Qt::AlignLeft | Qt::AlignVCenter,
                       tr_("builds after ~30 min of shared 1m history"));
            y += 18;
        } else {
            const int cw = std::min(56, (CW - 52) / (labels - 1));
            p.setFont(small);
            p.setPen(kTextMuted);
            for (int k = 0; k <= labels - 2; ++k)
                p.drawText(place(QRect(QPoint(62 + k * cw, y), QPoint(62 + (k + 1) * cw - 3, y + 13))),
                           Qt::AlignRight | Qt::AlignVCenter, codeIsolated(xmarket::complexRootFor(m_matrixLabels[k])));
            y += 14;
            for (int j = 1; j < labels && y + 14 <= bottomLimit; ++j) {
                p.setFont(small);
                p.setPen(kTextMuted);
                p.drawText(place(QRect(QPoint(10, y), QPoint(57, y + 13))), Qt::AlignLeft | Qt::AlignVCenter,
                           codeIsolated(xmarket::complexRootFor(m_matrixLabels[j])));
                for (int k = 0; k < j; ++k) {
                    const QRect unmirrored(QPoint(62 + k * cw, y), QPoint(62 + (k + 1) * cw - 3, y + 13));
                    const QRect cell = place(unmirrored);
                    const MatrixCell& c = m_matrix[j * labels + k];
                    const QRect textBox = place(unmirrored.adjusted(0, 0, -3, 0));
                    if (c.count < 30) {
                        p.setPen(kTextDimmed);
                        p.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("\u2014"));
                    } else {
                        dense::heatCellSigned(p, cell, c.r, 1.0);
                        p.setFont(small);
                        p.setPen(kTextPrimary);
                        p.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter,
                                   numtext::leftToRight(corrSigned("%+.2f", c.r)));
                    }
                }
                y += 14;
            }
        }
    }

    if (!flashing && m_flashTimer->isActive())
        stopFlashFrames();

    const auto [a, b] = joinedMinutes(m_complexRows, m_sectorRows);
    const QString suffix =
        a >= 30 && b >= 24 ? QString() : tr_(" \u2014 r %1/%2 joined min, r30 %3/%4").arg(a).arg(30).arg(b).arg(24);
    dense::legendFooter(
        p, rect,
        tr_("\u0394% prev close \u00b7 REL vs %1 \u00b7 R% in day range \u00b7 RVOL vs 3m avg \u00b7 r 2h / "
            "r30 30m, 1m returns%2")
            .arg(m_symbol, suffix),
        {{tr_("outperforming"), kLong}, {tr_("lagging"), kShort}}, true);
    m_paintedChrome = chrome();
    m_chromePainted = true;
    m_statsKeptToRows = lineKeepsToItsRows(true, m_paintedChrome);
    m_breadthKeptToRows = lineKeepsToItsRows(false, m_paintedChrome);
}

} // namespace quorvane
