// The indicator window frame; see IndicatorWindow.h.
#include "panels/indicators/IndicatorWindow.h"
#include "panels/indicators/indicators.h"

#include "core/FigureSpinBox.h"
#include "core/MonoFont.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WrapRowLayout.h"
#include "core/numtext.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "market/PriceText.h"
#include "render/TextPlace.h"
#include "shell/SymbolBus.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

// Keeps one symbol's bars turned into a subclass's results and paints them under a strip of
// inputs. Symbol edits, parameter changes, bus messages and ticks all end in recompute, which
// empties the old results, fetches bars and passes them to computeFrom; painting only reads what
// that left behind. The constructor neither builds the strip nor fetches: recompute calls pure
// virtuals that no subclass can answer while its base is still under construction, so start does
// both later. The static helpers turn slots and values into pixels for the bodies.
IndicatorWindow::IndicatorWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent, const QString& title,
                                 const QList<Param>& params, QSize minimumSize)
    : PerfPanel(parent), m_engine(engine), m_bus(bus), m_title(title), m_params(params) {
    setMinimumSize(minimumSize);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, kBg);
    setPalette(pal);
}

// The strip's widgets die with the base widget, after this window: a focused edit then
// reports editingFinished, which must not reach a window that is already gone.
IndicatorWindow::~IndicatorWindow() {
    // Null when start() never ran; m_inputs is empty then too.
    if (m_symbolEdit)
        m_symbolEdit->disconnect(this);
    for (QWidget* input : m_inputs)
        input->disconnect(this);
}

// To be called once, when the subclass is ready for clearResults, minimumBars and computeFrom,
// since the first recompute runs before this returns. The strip comes first because the bus
// handler writes into m_symbolEdit.
void IndicatorWindow::start() {
    buildUi();
    if (m_bus)
        connect(m_bus, &SymbolBus::symbolChanged, this, [this](const QString& s) {
            // An empty symbol from the bus leaves the window as it is, whereas an emptied edit
            // falls back to AAPL in adoptSymbol.
            if (s.isEmpty())
                return;
            m_symbol = s;
            // setText does not emit editingFinished, so a bus change recomputes once, not twice.
            m_symbolEdit->setText(s);
            recompute();
        });
    startGatedRecompute(kRecomputeMs, [this] { recompute(); });
    recompute();
}

uint64_t IndicatorWindow::symbolIdOf(const QString& symbol) { return EngineHandle::seedForKey(symbol); }

// QList::value gives a null pointer for an index outside the strip.
QWidget* IndicatorWindow::paramInput(int index) const { return m_inputs.value(index); }

// Takes effect at the next recompute and from then on goes before the engine, even when there is
// one.
void IndicatorWindow::setBarSourceForTest(BarSource source) { m_source = std::move(source); }

// Fills m_inputs in the order of m_params; onParamsChanged pairs the two by index, so each
// parameter must add exactly one input.
void IndicatorWindow::buildUi() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The parameters wrap into further rows where the window is narrow (the desk's right
    // column): one row held Auto S/R to 560 px, wider than the column it opens in. Each caption
    // stays on the row of its field.
    m_strip = new QWidget(this);
    m_strip->setMinimumHeight(kStripHeight);
    dense::applyParamStrip(m_strip);
    auto* row = new WrapRowLayout(6, 2);
    row->setContentsMargins(8, 3, 8, 3);
    m_strip->setLayout(row);
    m_symbolEdit = new QLineEdit(m_symbol, m_strip);
    m_symbolEdit->setMaxLength(8);
    m_symbolEdit->setFixedWidth(60);
    // With parameters, leaving the symbol field re-reads the whole strip; without them the shorter
    // slot does. Either way the symbol is adopted and one recompute follows.
    if (m_params.isEmpty())
        connect(m_symbolEdit, &QLineEdit::editingFinished, this, &IndicatorWindow::onSymbolEdited);
    else
        connect(m_symbolEdit, &QLineEdit::editingFinished, this, &IndicatorWindow::onParamsChanged);
    row->addLabelledField(QStringLiteral("SYM"), m_symbolEdit);
    for (const Param& p : m_params) {
        QWidget* input = nullptr;
        if (p.kind == ParamKind::Choice) {
            auto* box = new QComboBox(m_strip);
            // The choice is read back by index, so the items show in the trader's language.
            for (const QString& choice : p.choices)
                addWordChoice(box, choice);
            // Here and in the branches below the starting value is set before the signal is
            // connected. Otherwise building the strip would run onParamsChanged, and so a
            // recompute, while later inputs do not exist yet.
            box->setCurrentIndex(int(p.value));
            connect(box, &QComboBox::currentIndexChanged, this, &IndicatorWindow::onParamsChanged);
            input = box;
        } else if (p.kind == ParamKind::Decimal) {
            auto* box = new FigureSpinBox(m_strip);
            // Decimals go before the range, because QDoubleSpinBox rounds its limits to the
            // decimals in force: at the default two, a minimum of 0.001 would become 0.
            box->setDecimals(p.decimals);
            box->setRange(p.minimum, p.maximum);
            box->setSingleStep(p.step);
            box->setValue(p.value);
            connect(box, &QDoubleSpinBox::valueChanged, this, &IndicatorWindow::onParamsChanged);
            input = box;
        } else {
            auto* box = new CountSpinBox(m_strip);
            box->setRange(int(p.minimum), int(p.maximum));
            box->setSingleStep(int(p.step));
            // Set after the range, since a spin box clamps its value to the limits it has: under
            // QSpinBox's default 0 to 99, a period of 200 would end as 99.
            box->setValue(int(p.value));
            connect(box, &QSpinBox::valueChanged, this, &IndicatorWindow::onParamsChanged);
            input = box;
        }
        input->setFixedWidth(p.width);
        row->addLabelledField(p.caption, input);
        m_inputs << input;
    }
    outer->addWidget(m_strip, 0);
    // An empty widget takes all remaining height, which holds the strip at the top; the body is
    // painted by paintContent, not by a child.
    outer->addWidget(new QWidget(this), 1);
}

// Falls back to one row before buildUi has made the strip, and never reports less than that, so
// the extra height in paintContent cannot go negative.
int IndicatorWindow::stripHeight() const { return m_strip ? std::max(m_strip->height(), kStripHeight) : kStripHeight; }

// " msft " becomes "MSFT" and blank text becomes "AAPL". The result is written back so that the
// field shows the symbol in use.
void IndicatorWindow::adoptSymbol(const QString& text) {
    const QString s = text.trimmed().toUpper();
    m_symbol = s.isEmpty() ? QStringLiteral("AAPL") : s;
    m_symbolEdit->setText(m_symbol);
}

// A hidden window still recomputes here unless its subclass overrides tickOnlyWhenVisible.
void IndicatorWindow::onTick() {
    if (tickOnlyWhenVisible() && !isVisible())
        return;
    recompute();
}

void IndicatorWindow::onSymbolEdited() {
    adoptSymbol(m_symbolEdit->text());
    recompute();
}

// Reads every input again, whichever one changed, so m_params matches the strip before the
// recompute.
void IndicatorWindow::onParamsChanged() {
    adoptSymbol(m_symbolEdit->text());
    for (int i = 0; i < m_inputs.size(); ++i) {
        if (auto* combo = qobject_cast<QComboBox*>(m_inputs[i]))
            m_params[i].value = combo->currentIndex();
        else if (auto* dbl = qobject_cast<QDoubleSpinBox*>(m_inputs[i]))
            m_params[i].value = dbl->value();
        else if (auto* spin = qobject_cast<QSpinBox*>(m_inputs[i]))
            m_params[i].value = spin->value();
    }
    recompute();
}

// If the fetch throws, stale and ageMs keep what the caller put there, so callers set them
// beforehand as recompute does.
std::vector<QuorvaneBar> IndicatorWindow::fetchBars(EngineHandle* engine, const BarSource& source,
                                                    const QString& symbol, int count, bool* stale, int64_t* ageMs) {
    BarCache::Served served;
    std::vector<QuorvaneBar> bars;
    const uint64_t id = symbolIdOf(symbol);
    if (source)
        bars = BarCache::instance().getWith([&source, count, id] { return source(count, id); }, count, id, kMaxAgeMs,
                                            &served);
    else if (engine)
        bars = BarCache::instance().get(engine, count, id, kMaxAgeMs, &served);
    *stale = served.stale;
    *ageMs = served.ageMs;
    return bars;
}

// Results are cleared before anything can fail, so each early return leaves an empty window and
// not the previous symbol's figures. Every return marks the content dirty, or the old picture
// would stay on screen.
void IndicatorWindow::recompute() {
    // Counts attempts, including those that end without bars.
    ++m_recomputes;
    m_closes.clear();
    clearResults();
    m_stale = false;
    m_staleAgeMs = 0;
    if (!m_engine && !m_source) {
        markContentDirty();
        return;
    }
    std::vector<QuorvaneBar> bars;
    try {
        bars = fetchBars(m_engine, m_source, m_symbol, barCount(), &m_stale, &m_staleAgeMs);
    } catch (...) {
        // A fetch that throws reads as no data: the body shows the empty note, not the stale one.
        m_stale = false;
        markContentDirty();
        return;
    }
    // Stale bars are dropped here: m_closes stays empty and m_barsTimeMs keeps the time of the
    // last real computation.
    if (m_stale) {
        markContentDirty();
        return;
    }
    // minimumBars must be at least 1, because bars.back() below needs a bar.
    if (int(bars.size()) < minimumBars()) {
        noteTooFewBars(int(bars.size()));
        markContentDirty();
        return;
    }
    // Filled before computeFrom, so a subclass can already use closes() there.
    m_closes.resize(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i)
        m_closes[i] = bars[i].close;
    computeFrom(bars);
    const int64_t t = bars.back().time;
    // Bar times may come in seconds or milliseconds, and size tells them apart: 1700000000 is
    // multiplied to 1700000000000, while 1700000000000 is kept.
    m_barsTimeMs = t > 1'000'000'000'000LL ? t : t * 1000;
    markContentDirty();
}

QString IndicatorWindow::priceText(double price) const { return priceStrForSymbol(price, m_symbol); }

QString IndicatorWindow::differenceText(double value, double level) const {
    return priceDifferenceStr(value, m_symbol, level);
}

int IndicatorWindow::priceDecimals(double level) const { return priceRuleForSymbol(m_symbol, level).decimals; }

double IndicatorWindow::priceTick(double level) const { return priceRuleForSymbol(m_symbol, level).tick; }

dense::StatusText IndicatorWindow::emptyStatus() const { return {m_symbol + QStringLiteral(" · —"), kTextMuted}; }

QString IndicatorWindow::emptyNote() const { return tr_("Awaiting bars for %1").arg(m_symbol) + QStringLiteral("…"); }

dense::StatusText IndicatorWindow::headerStatus() const {
    // Stale goes first, since hasStatus would only see cleared results. The age is cut to whole
    // seconds: 7900 ms shows as 7.
    if (m_stale)
        return {tr_("%1 · STALE · %2s").arg(m_symbol, QString::number(m_staleAgeMs / 1000)), kLedReconnecting};
    return hasStatus() ? dataStatus() : emptyStatus();
}

QString IndicatorWindow::bodyNote() const {
    if (m_stale)
        return tr_("Engine unavailable: the last bars of %1 are %2 s old")
            .arg(m_symbol, QString::number(m_staleAgeMs / 1000));
    // Empty text tells paintContent to paint the body, so an emptyNote override must not return an
    // empty string, or paintBody would run without results.
    return hasBody() ? QString() : emptyNote();
}

void IndicatorWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);
    const dense::StatusText status = headerStatus();
    const int strip = stripHeight();
    p.save();
    // panelHeader draws from y 0, so the painter is moved below the strip first. The h it returns
    // leaves the strip out, which is why the note below starts at h + strip.
    p.translate(0, strip);
    const int h = dense::panelHeader(p, rect.width(), m_title, status.text, status.colour, QString(), false);
    p.restore();
    const QString note = bodyNote();
    if (!note.isEmpty()) {
        dense::honestEmpty(p, QRect(QPoint(0, h + strip), rect.bottomRight()), note, true);
        return;
    }
    // The bodies are laid out under a strip of kStripHeight: a wrapped strip's further rows move
    // the body down and take their height from it.
    const int extra = strip - kStripHeight;
    p.save();
    p.translate(0, extra);
    // With a strip of 54 and a window 400 high, extra is 26: the body gets 374 pixels, drawn 26
    // lower, and still ends at 400.
    paintBody(p, QRect(rect.topLeft(), QSize(rect.width(), rect.height() - extra)), h);
    p.restore();
}

// ---- painting helpers ----

double IndicatorWindow::slotX(const graph::Plot& plot, double i, int slotCount) {
    // The first slot lies on the left edge and the last on the right: four slots over 300 pixels
    // stand at 0, 100, 200 and 300. Fewer than two would divide by zero or less.
    return slotCount < 2 ? plot.x : plot.x + plot.w * i / double(slotCount - 1);
}

double IndicatorWindow::valueY(const graph::Plot& plot, double v) {
    // A range without height puts every value on the middle line instead of dividing by zero.
    if (plot.hi <= plot.lo)
        return plot.y + plot.h / 2.0;
    // Pixels grow downward, so the value is subtracted from the bottom: 25 on a 0 to 100 scale 200
    // high lies 150 below the top. Nothing is clamped; a value outside the range lands outside the
    // plot.
    return plot.y + plot.h - (v - plot.lo) / (plot.hi - plot.lo) * plot.h;
}

void IndicatorWindow::drawLine(QPainter& p, const graph::Plot& plot, const std::vector<double>& v, int first, int last,
                               int slotCount, const QColor& colour, double width, Qt::PenStyle style,
                               bool wholePixels) {
    p.save();
    QPen pen(colour, width, style);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const auto at = [&](int i) {
        QPointF pt(slotX(plot, i, slotCount), valueY(plot, v[std::size_t(i)]));
        if (wholePixels)
            pt = QPointF(std::trunc(pt.x()), std::trunc(pt.y()));
        return pt;
    };
    // Stops one short of last because each step draws to its right neighbour; bounds beyond the
    // vector are cut.
    for (int i = std::max(first, 0); i < last && i + 1 < int(v.size()); ++i) {
        // A non-finite value breaks the line on both sides, so a single number between two gaps
        // draws nothing.
        if (!std::isfinite(v[std::size_t(i)]) || !std::isfinite(v[std::size_t(i + 1)]))
            continue;
        p.drawLine(at(i), at(i + 1));
    }
    p.restore();
}

void IndicatorWindow::fillBand(QPainter& p, const graph::Plot& plot, const std::vector<double>& upper,
                               const std::vector<double>& lower, int first, int last, int slotCount,
                               const QColor& colour) {
    // One slot has no width to fill. Beyond this check, first to last must lie inside both vectors
    // and hold finite values, since neither is tested here as it is in drawLine.
    if (last <= first)
        return;
    QPainterPath path;
    path.moveTo(slotX(plot, first, slotCount), valueY(plot, upper[std::size_t(first)]));
    for (int i = first + 1; i <= last; ++i)
        path.lineTo(slotX(plot, i, slotCount), valueY(plot, upper[std::size_t(i)]));
    // Walking back from right to left closes the outline along the lower edge without crossing the
    // band.
    for (int i = last; i >= first; --i)
        path.lineTo(slotX(plot, i, slotCount), valueY(plot, lower[std::size_t(i)]));
    path.closeSubpath();
    p.fillPath(path, colour);
}

void IndicatorWindow::framedBox(QPainter& p, const QRect& box, const QColor& fill) {
    p.fillRect(box, fill);
    p.save();
    p.setPen(QPen(kBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    p.restore();
}

namespace {

// Whether a series' pixels meet `box`: the envelope of its values over the slots whose lines or
// bars reach into the box's columns (a slot on either side, for the segments that cross them).
bool meetsSeries(const IndicatorWindow::Drawn& d, const QRectF& box) {
    if (!d.values || d.slotCount < 1 || d.values->empty())
        return false;
    const graph::Plot& s = d.scale;
    const int last = std::min(d.slotCount, int(d.values->size())) - 1;
    // A single slot counts as the plot's whole width, which avoids dividing by zero.
    const double step = d.slotCount < 2 ? s.w : s.w / double(d.slotCount - 1);
    // With slots 10 pixels apart from x 0, a box from 205 to 255 checks slots 19 to 27.
    const int from = std::max(0, int(std::floor((box.left() - s.x) / step)) - 1);
    const int to = std::min(last, int(std::ceil((box.right() - s.x) / step)) + 1);
    // Only the highest and lowest pixels are kept, so a box lying in a hollow between a peak and a
    // dip counts as met.
    double top = 1e300, bottom = -1e300;
    for (int i = from; i <= to; ++i) {
        const double v = (*d.values)[std::size_t(i)];
        if (!std::isfinite(v))
            continue;
        const double y = IndicatorWindow::valueY(s, v);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Still reversed when no slot here held a number: the box is free. This must precede the zero
    // step, which would otherwise make a gap look like a bar.
    if (top > bottom)
        return false;
    // A bar covers everything between its value and zero, so the zero line joins the envelope.
    if (d.fromZero) {
        const double zero = IndicatorWindow::valueY(s, 0);
        top = std::min(top, zero);
        bottom = std::max(bottom, zero);
    }
    // The line's own width and a pixel of air.
    return top - 2 < box.bottom() && bottom + 2 > box.top();
}

bool meetsAny(const std::vector<IndicatorWindow::Drawn>& drawn, const QRectF& box) {
    return std::any_of(drawn.begin(), drawn.end(),
                       [&](const IndicatorWindow::Drawn& d) { return meetsSeries(d, box); });
}

} // namespace

QRectF IndicatorWindow::legendBox(QPainter& p, const graph::Plot& plot, const QString& text, QPointF offset,
                                  const std::vector<Drawn>& drawn) {
    p.save();
    // Must be the font drawLegend and closePanel write in, since they recover the baseline by
    // adding its ascent to the box's top.
    p.setFont(monoFont(8, false));
    // An Arabic desk reads the key at the plot's right edge; the plot keeps time running left to right.
    const QFontMetrics fm = p.fontMetrics();
    const int advance = fm.horizontalAdvance(tr_(text));
    const bool fromRight = dense::readsRightToLeft(p);
    p.restore();
    const double left = std::trunc(plot.x) + offset.x();
    const double topBaseline = std::trunc(plot.y) + offset.y();
    const auto at = [&](double x, double baseline) { return QRectF(x, baseline - fm.ascent(), advance, fm.height()); };
    // Mirrors the left offset: for a plot from 8 to 308, an offset of 5 and a text 60 wide, right
    // is 243 and left is 13.
    const double right = std::trunc(plot.x + plot.w) - offset.x() - advance;
    const QRectF corner = at(fromRight ? right : left, topBaseline);
    // On an English desk the key stands over the oldest bars; only the right corner needs a look.
    if (!fromRight || drawn.empty() || !meetsAny(drawn, corner))
        return corner;
    // The bottom corner stands as far from the plot's bottom as the top one from its top.
    const double bottomBaseline = std::trunc(plot.y + plot.h) - (offset.y() - fm.ascent()) - fm.descent() - 1;
    // At least 4 pixels, so the search always moves on and ends.
    const double stepX = std::max(4.0, double(fm.averageCharWidth()));
    // At each x the top place is tried before the bottom one, so the key changes height before it
    // moves left. A text too wide for the plot makes right smaller than left, and the loop is
    // skipped.
    for (double x = right; x >= left; x -= stepX) {
        for (const double baseline : {topBaseline, bottomBaseline}) {
            const QRectF box = at(x, baseline);
            // In a shallow plot the bottom place could rise above the plot's top; such a box is
            // refused.
            if (box.top() >= plot.y && !meetsAny(drawn, box))
                return box;
        }
    }
    return at(left, topBaseline);
}

void IndicatorWindow::drawLegend(QPainter& p, const graph::Plot& plot, const QString& text, QPointF offset,
                                 const std::vector<Drawn>& drawn) {
    const QRectF box = legendBox(p, plot, text, offset, drawn);
    p.save();
    p.setFont(monoFont(8, false));
    p.setPen(kTextDimmed);
    // The key stands at its plot's edge, not the panel's (a pane under another, a plot beside a
    // scale): the places report measures it from there.
    const TextPlaceScope atPlot(p, TextPlaceKind::Plot, QRectF(plot.x, plot.y, plot.w, plot.h));
    // The panel's cached picture is painted with no direction of its own: an Arabic key that starts
    // with a code ("Δ", "CI", "%R") would be laid left to right, its code at the far end, read last.
    if (dense::readsRightToLeft(p))
        p.setLayoutDirection(Qt::RightToLeft);
    // An Arabic key's "±1σ" keeps its sign in front.
    p.drawText(QPointF(box.x(), box.y() + p.fontMetrics().ascent()), numtext::figuresLeftToRight(tr_(text)));
    // Also puts back the layout direction, so a right-to-left key does not affect what is drawn
    // next.
    p.restore();
}

void IndicatorWindow::drawHorizontal(QPainter& p, const graph::Plot& plot, double value, const QColor& colour,
                                     Qt::PenStyle style, bool wholePixels) {
    p.save();
    p.setPen(QPen(colour, 1, style));
    // Truncated as in drawLine, so a level and a line at the same value share a pixel row when
    // both ask for whole pixels.
    const double y = wholePixels ? std::trunc(valueY(plot, value)) : valueY(plot, value);
    p.drawLine(QPointF(plot.x, y), QPointF(plot.x + plot.w, y));
    p.restore();
}

bool IndicatorWindow::flatSpan(double lo, double hi) { return indicators::flatSpan(lo, hi); }

void IndicatorWindow::rangeOf(const std::vector<const std::vector<double>*>& series, int first, int last, double* lo,
                              double* hi, double margin) {
    double a = 1e300, b = -1e300;
    for (const std::vector<double>* s : series)
        for (int i = std::max(first, 0); i <= last && i < int(s->size()); ++i) {
            const double v = (*s)[std::size_t(i)];
            if (!std::isfinite(v))
                continue;
            a = std::min(a, v);
            b = std::max(b, v);
        }
    // No finite value at all gives 0 to 1, so the plot still has a scale.
    if (a > b)
        a = 0, b = 1;
    if (flatSpan(a, b))
        b = a + 1;
    // Taken after the flat span is widened: 90 to 110 with margin 0.1 gives 88 to 112, and a
    // constant 50 gives 49.9 to 51.1.
    const double pad = (b - a) * margin;
    *lo = a - pad;
    *hi = b + pad;
}

} // namespace quorvane
