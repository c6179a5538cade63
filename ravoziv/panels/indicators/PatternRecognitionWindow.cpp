// The pattern recognition window; see PatternRecognitionWindow.h.
#include "panels/indicators/PatternRecognitionWindow.h"

#include "core/FigureSpinBox.h"
#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "market/PriceText.h"
#include "render/TextPlace.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"

#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace quorvane {

namespace {

// Finds swing pivots and double tops and bottoms in a symbol's bars and paints them as a header, a
// table and a map. The symbol bus, the input row and a one-second timer lead to recompute, which
// fetches bars and fills m_closes, m_structure and the stale flags; paintEvent reads these.
// m_hasData joins the two: it is true only after a complete run, and without it the paint stops at
// a note. Pivots that a rerun finds new get a deadline in m_flashUntil, and a faster timer
// repaints until the deadlines pass.
QColor patternTagColour(int label) {
    switch (label) {
    case indicators::HH:
        return kLong;
    case indicators::HL:
        return kChart4;
    case indicators::LH:
        return kAccent;
    case indicators::LL:
        return kShort;
    default:
        return kTextMuted;
    }
}

} // namespace

// Builds the inputs, then the timers, and runs recompute last, as that can start m_flashTimer and
// needs it to exist. The bus may be null: the window then follows its own symbol field alone.
PatternRecognitionWindow::PatternRecognitionWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_engine(engine) {
    setMinimumSize(640, 460);
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, kBg);
    setPalette(pal);
    buildUi();
    if (bus)
        connect(bus, &SymbolBus::symbolChanged, this, [this](const QString& s) {
            if (s.isEmpty())
                return;
            m_symbol = s;
            m_symbolEdit->setText(s);
            recompute();
        });
    m_secondTimer = new QTimer(this);
    m_secondTimer->setInterval(1000);
    connect(m_secondTimer, &QTimer::timeout, this, &PatternRecognitionWindow::secondTick);
    m_secondTimer->start();
    m_flashTimer = new QTimer(this);
    // About 30 repaints a second, and left stopped here: recompute starts it when a flash is due.
    m_flashTimer->setInterval(33);
    connect(m_flashTimer, &QTimer::timeout, this, &PatternRecognitionWindow::flashTick);
    recompute();
}

// The parameter widgets die with the base widget, after this window: a focused edit then
// reports editingFinished, which must not reach a window that is already gone.
PatternRecognitionWindow::~PatternRecognitionWindow() {
    for (QWidget* input : std::initializer_list<QWidget*>{m_symbolEdit, m_pivotBox, m_proxBox, m_windowBox})
        if (input)
            input->disconnect(this);
}

// The top margin of 43 keeps the inputs below the header that paintEvent draws, and the table's
// banner there sits at a fixed y of 77. A taller row or header has to move these numbers too.
void PatternRecognitionWindow::buildUi() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 43, 10, 10);
    outer->setSpacing(6);
    auto* row = new QHBoxLayout;
    const auto label = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("color:#a0a5aa;"));
        return l;
    };
    m_symbolEdit = new QLineEdit(m_symbol, this);
    m_symbolEdit->setMaxLength(8);
    m_symbolEdit->setFixedWidth(70);
    m_pivotBox = new CountSpinBox(this);
    m_pivotBox->setRange(2, 20);
    m_pivotBox->setValue(m_pivotLen);
    m_pivotBox->setFixedWidth(60);
    m_proxBox = new FigureSpinBox(this);
    m_proxBox->setDecimals(2);
    m_proxBox->setRange(0.10, 10.00);
    m_proxBox->setValue(m_proxPct);
    m_proxBox->setFixedWidth(70);
    m_windowBox = new CountSpinBox(this);
    m_windowBox->setRange(5, 200);
    m_windowBox->setValue(m_windowBars);
    m_windowBox->setFixedWidth(70);
    row->addWidget(label(QStringLiteral("Symbol")));
    row->addWidget(m_symbolEdit);
    row->addWidget(label(QStringLiteral("Pivot len")));
    row->addWidget(m_pivotBox);
    row->addWidget(label(QStringLiteral("Prox %")));
    row->addWidget(m_proxBox);
    row->addWidget(label(QStringLiteral("Window")));
    row->addWidget(m_windowBox);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    // Connected last: onParamsChanged reads all four inputs, and a setValue above would otherwise
    // call it before some of them are built.
    connect(m_symbolEdit, &QLineEdit::editingFinished, this, &PatternRecognitionWindow::onParamsChanged);
    connect(m_pivotBox, &QSpinBox::valueChanged, this, &PatternRecognitionWindow::onParamsChanged);
    connect(m_proxBox, &QDoubleSpinBox::valueChanged, this, &PatternRecognitionWindow::onParamsChanged);
    connect(m_windowBox, &QSpinBox::valueChanged, this, &PatternRecognitionWindow::onParamsChanged);
}

int64_t PatternRecognitionWindow::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

bool PatternRecognitionWindow::flashRunning() const { return m_flashTimer->isActive(); }

// Reads all four inputs whichever one changed. Typed " es " becomes "ES", and blank text falls
// back to a default symbol. The tidied text goes back into the field, and setText doesn't emit
// editingFinished, so this isn't entered again.
void PatternRecognitionWindow::onParamsChanged() {
    const QString s = m_symbolEdit->text().trimmed().toUpper();
    m_symbol = s.isEmpty() ? QStringLiteral("AAPL") : s;
    m_symbolEdit->setText(m_symbol);
    m_pivotLen = m_pivotBox->value();
    m_proxPct = m_proxBox->value();
    m_windowBars = m_windowBox->value();
    recompute();
}

// A hidden window does nothing and its count stands still. While shown, four ticks only repaint
// and the fifth fetches again, so the bars are renewed every 5 s.
void PatternRecognitionWindow::secondTick() {
    if (!isVisible())
        return;
    if (m_tickCount++ < 4) {
        update();
        return;
    }
    m_tickCount = 0;
    recompute();
}

// Repaints while at least one deadline is still running. Once none is, a last update clears the
// final tint before the timer stops; without it a row could stay tinted until something else
// repaints.
void PatternRecognitionWindow::flashTick() {
    const int64_t now = nowMs();
    for (auto it = m_flashUntil.cbegin(); it != m_flashUntil.cend(); ++it)
        if (dense::flashRunning(it.value(), now)) {
            update();
            return;
        }
    update();
    m_flashTimer->stop();
}

// Results are emptied first, so each early return leaves m_hasData false and the paint shows a
// note rather than figures of another symbol or setting. m_seenPivots isn't touched until a run
// succeeds, so a failed fetch doesn't make known pivots flash again.
void PatternRecognitionWindow::recompute() {
    ++m_recomputes;
    m_closes.clear();
    m_structure = {};
    m_hasData = false;
    m_stale = false;
    m_staleAgeMs = 0;
    std::vector<QuorvaneBar> bars;
    try {
        bars = IndicatorWindow::fetchBars(m_engine, m_source, m_symbol, 250, &m_stale, &m_staleAgeMs);
    } catch (...) {
        // The fetch may have set the flag before it threw; cleared, a failure reads as NO DATA and
        // not as stale bars.
        m_stale = false;
        update();
        return;
    }
    // Old bars are reported by their age and not analysed. A pivot length of 5 asks for 25 bars,
    // and the input's limit of 20 for 85, well inside the 250 requested.
    if (m_stale || int(bars.size()) < 4 * m_pivotLen + 5) {
        update();
        return;
    }
    m_closes = indicators::closesOf(bars);
    m_structure = indicators::swingStructure(bars, m_pivotLen, m_proxPct, m_windowBars);
    const int64_t now = nowMs();
    QSet<int> seen;
    for (const indicators::SwingPivot& p : m_structure.pivots)
        seen.insert(p.bar);
    // An empty set means there are no earlier pivots to compare with, as on the first run; nothing
    // flashes then, or the whole table would light up on opening.
    if (!m_seenPivots.isEmpty())
        for (const indicators::SwingPivot& p : m_structure.pivots)
            if (!m_seenPivots.contains(p.bar))
                m_flashUntil.insert(p.bar, dense::flashUntil(now));
    // Replaced only after the comparison, which needs the previous run's bars.
    m_seenPivots = seen;
    if (!m_flashUntil.isEmpty() && !m_flashTimer->isActive())
        m_flashTimer->start();
    // paintEvent dereferences the minimum and maximum of m_closes on the strength of this flag, so
    // it must not be true for an empty list.
    m_hasData = !m_closes.empty();
    m_lastComputed = OwnStamp::now();
    update();
}

// Works from top to bottom: header, pivot table, map, footer. A low window shows fewer rows and
// may lose the map, while the footer is drawn whenever there is data.
void PatternRecognitionWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int w = width(), ht = height();
    p.fillRect(rect(), kBg);
    const int64_t now = nowMs();
    const std::vector<indicators::SwingPivot>& pivots = m_structure.pivots;
    QList<dense::HeaderField> fields;
    dense::StatusText status{QStringLiteral("NO DATA"), kTextMuted};
    if (m_stale)
        status = {QStringLiteral("STALE · %1s").arg(m_staleAgeMs / 1000), kLedReconnecting};
    if (m_hasData) {
        status = dense::freshnessStatus(m_lastComputed, true, QString());
        // Labels outside 0 to 3 are skipped, as they would index past the array; such a pivot
        // still counts in PIVOTS.
        int counts[4] = {0, 0, 0, 0};
        for (const indicators::SwingPivot& pv : pivots)
            if (pv.label >= 0 && pv.label < 4)
                ++counts[pv.label];
        const indicators::Trend trend = indicators::structureTrend(pivots);
        // The field's value is our own word, read in the trader's language (a value is painted as given).
        const QString word = tr_(trend == indicators::Trend::Up     ? QT_TR_NOOP("UPTREND")
                                 : trend == indicators::Trend::Down ? QT_TR_NOOP("DOWNTREND")
                                                                    : QT_TR_NOOP("RANGING"));
        const QColor colour = trend == indicators::Trend::Up     ? kLong
                              : trend == indicators::Trend::Down ? kShort
                                                                 : kAccent;
        fields << dense::HeaderField{QStringLiteral("STRUCTURE"), word, colour};
        // Indexed by label value, like counts. A reordered label enum would pair a count with
        // another label's colour here, while patternTagColour, which goes by name, would follow. A
        // count of zero is muted.
        const QColor tagColours[4] = {kLong, kChart4, kAccent, kShort};
        for (int k = 0; k < 4; ++k)
            fields << dense::HeaderField{QLatin1String(indicators::swingLabelText(k)), QString::number(counts[k]),
                                         counts[k] >= 1 ? tagColours[k] : kTextMuted};
        fields << dense::HeaderField{QStringLiteral("PIVOTS"), QString::number(pivots.size()), QColor()};
    }
    const int h = dense::securityHeader(p, w, QStringLiteral("PATTERN RECOGNITION"), m_symbol, fields, status.text,
                                        status.colour, QString());
    if (!m_hasData) {
        const QString note = m_stale ? tr_("Engine unavailable: the last bars of %1 are %2 s old")
                                           .arg(m_symbol, QString::number(m_staleAgeMs / 1000))
                                     : tr_("Awaiting bars for %1...").arg(m_symbol);
        dense::honestEmpty(p, QRect(QPoint(16, h), QPoint(w - 17, ht - 1)), note, true);
        return;
    }
    double lo = *std::min_element(m_closes.begin(), m_closes.end());
    double hi = *std::max_element(m_closes.begin(), m_closes.end());
    if (IndicatorWindow::flatSpan(lo, hi))
        hi = lo + 1;
    const int t = dense::sectionBanner(p, 10, 77, w - 20, QStringLiteral("RECENT SWING PIVOTS"), 15);
    // An Arabic desk reads the pivots from the right, the tag at the right edge and each range bar
    // running from that side.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    p.save();
    p.setFont(monoFont(7.5, true));
    p.setPen(kAccent);
    // The l and r spans given below are repeated in the row loop, so a column moved here has to
    // move there as well.
    const auto head = [&](int l, int r, Qt::Alignment a, const char* text) {
        p.drawText(side.box(QRect(QPoint(l, t), QPoint(r, t + 12))), int(side.align(a | Qt::AlignVCenter)), tr_(text));
    };
    head(14, 65, Qt::AlignLeft, "TAG");
    head(70, 121, Qt::AlignLeft, "SIDE");
    head(126, 177, Qt::AlignRight, "BAR");
    head(182, 257, Qt::AlignRight, "PRICE");
    // Centred over the range bars it heads: from their left end it stood 5 px after the price's
    // head and read as one head, "PRICE RANGE POSITION".
    head(262, w - 19, Qt::AlignHCenter, "RANGE POSITION");
    p.setPen(QPen(kBorder, 1));
    p.drawLine(10, t + 14, w - 10, t + 14);
    p.restore();
    // The table may use 46 percent of the height under the header, and the map gets the rest. With
    // ht 460 and h 40, floor(403 * 0.46) = 185, so rows end by y 225.
    const int limit = h + int(std::floor((ht - 1 - h - 16) * 0.46));
    int y = t + 16;
    int below = t + 32;
    if (pivots.empty()) {
        p.save();
        p.setFont(monoFont(8.5, false));
        p.setPen(kTextMuted);
        p.drawText(QRect(QPoint(10, t + 16), QPoint(w - 11, t + 31)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   tr_("No pivots in the lookback window."));
        p.restore();
    } else {
        int row = 0;
        // Runs from the back of the list and stops before a row would cross limit. Pivots without
        // a row still get their dot and tag if the map is drawn.
        for (auto it = pivots.rbegin(); it != pivots.rend() && y + 16 <= limit; ++it, ++row, y += 16) {
            const indicators::SwingPivot& pv = *it;
            const QColor tag = patternTagColour(pv.label);
            // A deadline of 0 stands for a pivot that has none. The flash goes first so that the
            // row's text lies over it.
            dense::flashRow(p, QRect(QPoint(10, y), QPoint(w - 11, y + 15)), row, m_flashUntil.value(pv.bar, 0),
                            pv.isHigh ? 1 : -1, now);
            p.save();
            p.setFont(monoFont(8, true));
            p.setPen(tag);
            p.drawText(side.box(QRect(QPoint(14, y), QPoint(65, y + 15))), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       QLatin1String(indicators::swingLabelText(pv.label)));
            p.setFont(monoFont(8, false));
            p.setPen(pv.isHigh ? kLong : kShort);
            p.drawText(side.box(QRect(QPoint(70, y), QPoint(121, y + 15))), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       pv.isHigh ? tr_("HIGH") : tr_("LOW"));
            p.setPen(kTextMuted);
            p.drawText(side.box(QRect(QPoint(126, y), QPoint(177, y + 15))), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       QString::number(pv.bar));
            p.setPen(kTextPrimary);
            p.drawText(side.box(QRect(QPoint(182, y), QPoint(257, y + 15))), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       priceStrForSymbol(pv.price, m_symbol));
            p.restore();
            side.paintTurned(p, QRect(QPoint(262, y + 2), QPoint(w - 19, y + 13)),
                             [&](const QRect& bar) { dense::rangeBar(p, bar, lo, hi, pv.price, 0, tag); });
        }
        below = y;
    }
    if (ht - below - 25 >= 60) {
        const int b = dense::sectionBanner(p, 10, below + 4, w - 20, QStringLiteral("CLOSE + SWING MAP"), 15);
        // ht - 22 - b is the height the framed box would get; under 40 px only the banner appears.
        if (ht - 22 - b >= 40) {
            const int left = 10, right = w - 11, top = b, bottom = ht - 23;
            IndicatorWindow::framedBox(p, QRect(QPoint(left, top), QPoint(right, bottom)), kBgChart);
            p.save();
            // The pivots stand at their bars' highs and lows, past the closes: the map's range
            // holds them, or the extreme dots and their doubles' lines fell on the banner above
            // and the key below.
            double mapLo = lo, mapHi = hi;
            for (const indicators::SwingPivot& pv : pivots) {
                mapLo = std::min(mapLo, pv.price);
                mapHi = std::max(mapHi, pv.price);
            }
            const double pad = (mapHi - mapLo) * 0.05;
            // A range of 99 to 101 gets a pad of 0.1 and a map from 98.9 to 101.1. A flat range
            // gets no pad, and the span of 1 set below keeps yOf from dividing by zero.
            double lo2 = mapLo - pad, hi2 = mapHi + pad;
            if (IndicatorWindow::flatSpan(lo2, hi2))
                hi2 = lo2 + 1;
            const int m = int(m_closes.size());
            const int pw = right - left + 1, ph = bottom - top + 1;
            // m - 1 divides, so two closes are the least; recompute refuses runs under 4 * 2 + 5 =
            // 13 bars at the smallest pivot length the input allows. With pw 620 and 250 closes,
            // bar 100 lands at 10 + trunc(248.99) = 258.
            const auto xOf = [&](int i) { return left + int(std::trunc(double(i) / double(m - 1) * pw)); };
            const auto yOf = [&](double v) { return bottom - int(std::trunc((v - lo2) / (hi2 - lo2) * ph)); };
            // The tags are laid first: each names its pivot. A pattern's label then stands over
            // its line (under it for a bottom), else on the line's other side, and is left out
            // where both would meet a tag or another label: pivots a few bars apart make several
            // doubles at one price, whose labels would pile on one another. The latest patterns
            // are labelled first; every pattern keeps its wash and line.
            p.setFont(monoFont(7.5, true));
            // The map keeps time left to right; an Arabic desk reads each tag on the reading side
            // of its dot, ending just before it.
            const bool tagsBefore = dense::readsRightToLeft(p);
            const QFontMetrics tagMetrics(p.font());
            struct Tag {
                QPoint baseline;
                QString text;
                QColor colour;
            };
            // One entry per pivot in the same order: the drawing loop below pairs tags[i] with
            // pivots[i], so no pivot may be skipped here.
            QList<Tag> tags;
            QList<QRectF> taken;
            for (const indicators::SwingPivot& pv : pivots) {
                const int x = xOf(pv.bar), yy = yOf(pv.price);
                const QString text = QLatin1String(indicators::swingLabelText(pv.label));
                const int advance = tagMetrics.horizontalAdvance(text);
                // Within the map: the highest high's tag would rise into the banner over it.
                const int baseline = std::clamp(pv.isHigh ? yy - 4 : yy + 12, top + tagMetrics.ascent() + 1,
                                                bottom - tagMetrics.descent());
                const QPoint at(tagsBefore ? x - 4 - advance : x + 4, baseline);
                tags.append({at, text, patternTagColour(pv.label)});
                // Text is drawn from its baseline but the overlap test needs a box, so the top is
                // the baseline less the ascent: baseline 100 and ascent 9 give a top of 91.
                taken.append(QRectF(at.x(), at.y() - tagMetrics.ascent(), advance, tagMetrics.height()));
            }
            const QFont labelFont = monoFont(7, true);
            const QFontMetricsF labelMetrics(labelFont);
            const QRectF map(QPointF(left, top), QPointF(right + 1, bottom + 1));
            struct Label {
                QRectF box;
                QString text;
                QColor colour;
            };
            QList<Label> labels;
            // Pointers, so the stored order stays as it is for the wash loop; they hold because
            // nothing here alters m_structure during the paint.
            std::vector<const indicators::DoublePattern*> latestFirst;
            for (const indicators::DoublePattern& pat : m_structure.patterns)
                latestFirst.push_back(&pat);
            std::stable_sort(latestFirst.begin(), latestFirst.end(),
                             [](const indicators::DoublePattern* a, const indicators::DoublePattern* b) {
                                 // Larger barB first; the stable sort leaves equal ones in stored
                                 // order, so repaints choose the same labels.
                                 return a->barB > b->barB;
                             });
            for (const indicators::DoublePattern* pat : latestFirst) {
                const QString text = pat->isTop ? tr_("DOUBLE TOP") : tr_("DOUBLE BOTTOM");
                const double advance = labelMetrics.horizontalAdvance(text);
                const double centre = (xOf(pat->barA) + xOf(pat->barB)) / 2.0;
                // A label centred at x 20 and 70 wide would start at -15; the clamp moves it to
                // 12, 2 px inside the map's left edge.
                const double x = std::clamp(centre - advance / 2, map.left() + 2, map.right() - 2 - advance);
                // The same mean price as the dashed line drawn below, so that label and line stay
                // together: 100 and 101 give 100.5.
                const int my = yOf((pat->priceA + pat->priceB) / 2);
                // A top's label over its line, a bottom's under it, then the other side.
                const double over = my - 5 - labelMetrics.ascent(), under = my + 3;
                const double places[2] = {pat->isTop ? over : under, pat->isTop ? under : over};
                for (const double y : places) {
                    const QRectF box(x, y, advance, labelMetrics.height());
                    if (!map.contains(box) || std::any_of(taken.cbegin(), taken.cend(),
                                                          [&box](const QRectF& t) { return t.intersects(box); }))
                        continue;
                    // Claims the space before the next pattern is tried; the break that follows
                    // stops the same label from being placed on both sides.
                    taken.append(box);
                    labels.append({box, text, pat->isTop ? kShort : kLong});
                    break;
                }
            }
            for (const indicators::DoublePattern& pat : m_structure.patterns) {
                const QColor c = pat.isTop ? kShort : kLong;
                QColor wash = c;
                wash.setAlpha(40);
                const int xa = xOf(pat.barA), xb = xOf(pat.barB);
                // At least 2 px wide, since bars close together can fall on one x and would leave
                // no wash.
                p.fillRect(QRect(xa, top, std::max(xb - xa, 2), bottom - top + 1), wash);
                const int my = yOf((pat.priceA + pat.priceB) / 2);
                p.setPen(QPen(c, 1, Qt::DashLine));
                p.drawLine(xa, my, xb, my);
            }
            const Qt::LayoutDirection desk = p.layoutDirection();
            // The labels and tags stand at their pivots' bars and prices, where the map's time
            // puts them on every desk.
            const TextPlaceScope atPivots(p, TextPlaceKind::Axis);
            // Each text is placed by its left edge, on either desk.
            p.setLayoutDirection(Qt::LeftToRight);
            p.setFont(labelFont);
            for (const Label& l : labels) {
                p.setPen(l.colour);
                p.drawText(QPointF(l.box.left(), l.box.top() + labelMetrics.ascent()), l.text);
            }
            p.setLayoutDirection(desk);
            // The close line goes over the washes and labels, and the dots and tags over the line,
            // so the pivots stay readable on top.
            p.setPen(QPen(kAccent, 1.4));
            for (int i = 0; i + 1 < m; ++i)
                p.drawLine(QPointF(xOf(i), yOf(m_closes[std::size_t(i)])),
                           QPointF(xOf(i + 1), yOf(m_closes[std::size_t(i + 1)])));
            p.setFont(monoFont(7.5, true));
            // The dot's place is worked out again from bar and price, as the tag's baseline was
            // shifted and clamped and can't give it back.
            for (qsizetype i = 0; i < tags.size(); ++i) {
                const indicators::SwingPivot& pv = pivots[std::size_t(i)];
                const int x = xOf(pv.bar), yy = yOf(pv.price);
                p.setPen(Qt::NoPen);
                p.setBrush(tags[i].colour);
                p.drawEllipse(QRectF(x - 3, yy - 3, 6, 6));
                p.setPen(tags[i].colour);
                p.setLayoutDirection(Qt::LeftToRight);
                p.drawText(tags[i].baseline, tags[i].text);
                p.setLayoutDirection(desk);
            }
            p.restore();
        }
    }
    dense::legendFooter(p, rect(), QStringLiteral("swing structure + double tops/bottoms - computed"),
                        {{QStringLiteral("HH"), kLong},
                         {QStringLiteral("HL"), kChart4},
                         {QStringLiteral("LH"), kAccent},
                         {QStringLiteral("LL"), kShort}});
}

} // namespace quorvane
