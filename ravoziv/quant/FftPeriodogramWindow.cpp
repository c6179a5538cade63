// The FFT periodogram window; see FftPeriodogramWindow.h.
#include "quant/PositiveBars.h"
#include "quant/QuantNotes.h"
#include "quant/FftPeriodogramWindow.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>

#include "core/FigureSpinBox.h"
#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/QuantChart.h"
#include "quant/QuantStrip.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"

namespace quorvane {

// Turns one symbol's newest closes into a power spectrum and paints it as bars, naming the two
// strongest cycle lengths. Edits, the shared symbol and the gated timer lead to recompute(), which
// resets m_spectrum, m_still and m_dropped and fills them from a single read; status() and
// paintContent() only read them. m_still lets the empty panel tell a price that did not move from
// a shortage of bars. buildUi() has to come before followSymbolInto(), which is handed the field
// it creates.
FftPeriodogramWindow::FftPeriodogramWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine) {
    setMinimumSize(640, 460);
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildUi();
    quantstrip::followSymbolInto(this, bus, &m_symbol, m_symbolField, [this] { recompute(); });
    startGatedRecompute(8000, [this] { recompute(); });
    recompute();
}

void FftPeriodogramWindow::buildUi() {
    QHBoxLayout* row = quantstrip::addStrip(this);
    quantstrip::addLabel(row, tr_("SYM"));
    m_symbolField = quantstrip::addSymbolField(row, m_symbol, 60);
    quantstrip::addLabel(row, tr_("N (BARS)"));
    m_lengthBox = new CountSpinBox(row->parentWidget());
    m_lengthBox->setRange(16, 256);
    // The step of 16 governs only the arrows: a typed 100 is accepted too, so m_length need not be
    // a multiple of 16 or a power of two.
    m_lengthBox->setSingleStep(16);
    m_lengthBox->setValue(m_length);
    m_lengthBox->setFixedWidth(60);
    row->addWidget(m_lengthBox);
    row->addStretch();
    // The signals are connected once the boxes hold their starting values, so building the strip
    // starts no run of its own.
    connect(m_symbolField, &QLineEdit::editingFinished, this, &FftPeriodogramWindow::onParamsChanged);
    connect(m_lengthBox, &QSpinBox::valueChanged, this, &FftPeriodogramWindow::onParamsChanged);
}

void FftPeriodogramWindow::onParamsChanged() {
    m_symbol = quantstrip::takeSymbol(m_symbolField);
    m_length = m_lengthBox->value();
    recompute();
}

void FftPeriodogramWindow::onTick() {
    // A tick on a hidden panel is skipped, while an edit or a direct call to recompute() runs
    // whether the panel is shown or not.
    if (isVisible())
        recompute();
}

void FftPeriodogramWindow::recompute() {
    // Everything the painter reads is reset first, so a return without an engine cannot leave the
    // last symbol's spectrum or its dropped count on show.
    m_spectrum = {};
    m_still = false;
    m_dropped = 0;
    if (!m_engine) {
        markContentDirty();
        return;
    }
    // The newest bars as held: a cycle is told in bars, and thinning a longer history to the
    // length wanted would stretch a bar over several sessions.
    const std::vector<QuorvaneBar> bars =
        BarCache::instance().getRecent(m_engine, m_length + 5, EngineHandle::seedForKey(m_symbol), 2000);
    const quantmath::PositiveBars kept = quantmath::positiveBars(bars);
    // The read asks for five bars more than the length. At 128 that is 133 bars, while 128 returns
    // take 129 closes, so up to four can be dropped without shortening the series.
    m_dropped = kept.dropped();
    const std::vector<double>& closes = kept.closes;
    m_spectrum = periodogram::compute(closes, m_length);
    // n returns are made of n + 1 closes, so only that tail is examined: with n = 128 and 133
    // closes kept it starts at index 4. The cap at the size keeps the iterator from passing the
    // beginning.
    const auto used = closes.end() - std::min<std::ptrdiff_t>(m_spectrum.n + 1, std::ptrdiff_t(closes.size()));
    // The test for n > 0 matters because a tail of one close, or of none, would pass all_of() and
    // report an unmoved price on no evidence.
    m_still = m_spectrum.n > 0 && std::all_of(used, closes.end(), [&](double c) { return c == closes.back(); });
    markContentDirty();
}

QString FftPeriodogramWindow::verdictFor(double share, QColor* colour) {
    // The bounds are strict and tested from the top down: a share of exactly 25 reads as moderate
    // and exactly 10 as near-flat.
    if (share > 25) {
        *colour = kLong;
        return tr_("STRONG CYCLE");
    }
    if (share > 10) {
        *colour = kAccentMag;
        return tr_("MODERATE");
    }
    *colour = kTextMuted;
    return tr_("NEAR-FLAT");
}

QString FftPeriodogramWindow::status(QColor* colour) const {
    const periodogram::Spectrum& s = m_spectrum;
    // Frequency 0 is no cycle, so a peak below 1 means none was found. paintContent() makes the
    // same test, which keeps the dash in the header and the empty note together.
    if (s.peak < 1 || s.power.size() < 4) {
        *colour = kTextMuted;
        return m_symbol + QStringLiteral(" · —");
    }
    const QString verdict = verdictFor(s.share, colour);
    // The cycle's length is a count written with a decimal: its noun takes the form that number reads with.
    const double cycle = periodogram::period(s.n, s.peak);
    const QString sep = QStringLiteral(" · ");
    return m_symbol + sep + verdict + sep +
           trCountDecimal("%1 bar (k=%2)", "%1 bars (k=%2)", cycle, 1).arg(numtext::number(cycle, 'f', 1)).arg(s.peak) +
           sep + tr_("%1% power").arg(numtext::number(s.share, 'f', 1)) + sep + QStringLiteral("N=%1").arg(s.n);
}

void FftPeriodogramWindow::paintContent(QPainter& p, const QRect& rect) {
    quantstrip::beginPaint(p, rect, kBgCard);
    const int width = rect.width();
    const int height = rect.height();
    QColor statusColour;
    const QString text = status(&statusColour);
    p.save();
    p.translate(0, quantstrip::kStripHeight);
    const int h = dense::panelHeader(p, width, tr_("FFT PERIODOGRAM"), text, statusColour);
    p.restore();
    const periodogram::Spectrum& s = m_spectrum;
    if (s.power.size() < 4 || s.peak < 1) {
        // Bars that were read and did not move (a halted or untraded symbol) are no wait for
        // more bars: the trader is told there is nothing to find rather than to keep waiting.
        const QString note = m_still ? tr_("%1 has not moved: no cycle to find").arg(m_symbol)
                                     : tr_("Awaiting bars for %1").arg(m_symbol) + QStringLiteral("…");
        dense::honestEmpty(p, QRect(QPoint(0, h + quantstrip::kStripHeight), rect.bottomRight()), quantnotes::withDroppedBars(note, m_dropped),
                           true);
        return;
    }
    const QRect chart(QPoint(8, h + 34), QPoint(width - 9, height - 31));
    if (width < 76 || chart.height() < 50)
        return;
    p.fillRect(chart, QColor(0x05, 0x05, 0x08));
    p.save();
    p.setPen(QPen(kBorder, 1));
    p.drawRect(chart);
    p.restore();
    const double top = *std::max_element(s.power.begin(), s.power.end());
    // A spectrum with practically no power is divided by 1 instead, so the bars stay flat and
    // nothing is divided by zero.
    const double max = top < 1e-15 ? 1.0 : top;
    const int K = int(s.power.size());
    const int W = chart.width();
    const int Hc = chart.height();
    // The slot width is rounded down but xAt() is not built from it, so the rounding does not add
    // up. With W = 640 and K = 65 a slot is 9 pixels; the last bar starts at 630, where whole
    // slots would put it at 576 and leave the right side bare. Slots of two pixels or less get
    // bars one pixel wide.
    const int slot = W / K;
    const int b = slot > 2 ? slot - 2 : 0;
    const auto xAt = [&](int k) { return chart.left() + int(double(k) * W / K); };
    int peakTop = chart.bottom();
    QColor other = kTextDimmed;
    other.setAlpha(190);
    for (int k = 1; k < K; ++k) {
        const int barTop = chart.bottom() - int(s.power[std::size_t(k)] / max * Hc);
        // The peak is tested before the second. A bar without height ends one row above its own
        // top, so nothing is drawn for it.
        const QColor fill = k == s.peak ? kAccentMag : k == s.second ? kLong : other;
        p.fillRect(QRect(QPoint(xAt(k), barTop), QPoint(xAt(k) + b, chart.bottom() - 1)), fill);
        if (k == s.peak)
            peakTop = barTop;
    }
    p.save();
    p.setPen(QPen(kAccentMag, 1, Qt::DashLine));
    p.drawLine(xAt(s.peak), chart.top(), xAt(s.peak), chart.bottom());
    const QFont bold = monoFont(8, true);
    const QFont plain = monoFont(8, false);
    const double peak = periodogram::period(s.n, s.peak);
    const QString label = trCountDecimal("%1 bar", "%1 bars", peak, 1).arg(numtext::number(peak, 'f', 1));
    p.setFont(bold);
    const int tw = QFontMetrics(bold).horizontalAdvance(label);
    p.setPen(kAccentMag);
    // The label is centred on the peak and held two pixels inside the chart; if it is too wide for
    // both sides, the left edge wins. The baseline sits just above the bar but at least 12 pixels
    // below the chart's top, since the tallest bar reaches that top and would push the text out.
    p.drawText(QPoint(std::max(chart.left() + 2, std::min(chart.right() - tw - 2, xAt(s.peak) - tw / 2)),
                      std::max(chart.top() + 12, peakTop - 4)),
               label);
    // Set before keyAt() is called, because keyAt() measures its text with the painter's current
    // font.
    p.setFont(plain);
    p.setPen(kTextDimmed);
    // The key and the second peak's line read from the chart's reading side.
    const auto keyAt = [&](int baseline, const QString& text) {
        p.drawText(
            QPoint(quantchart::keyLeft(p, chart, 5, p.fontMetrics().horizontalAdvance(text)), chart.top() + baseline),
            text);
    };
    keyAt(13, tr_("|X(k)|² vs frequency (k = cycles per N)"));
    if (s.second >= 1) {
        p.setPen(kLong);
        keyAt(26,
              // The period is written with one decimal, so it takes the form of a written fraction.
              trCountDecimal("2nd: %1 bar (k=%2)", "2nd: %1 bars (k=%2)", periodogram::period(s.n, s.second), 1)
                  .arg(numtext::number(periodogram::period(s.n, s.second), 'f', 1))
                  .arg(s.second));
    }
    p.setPen(kTextDimmed);
    p.drawText(QPoint(chart.left(), chart.bottom() + 14), tr_("low freq"));
    const QString nyquist = tr_("Nyquist");
    // Set back by its measured width so that the word ends at the chart's right edge, under the
    // highest frequency drawn.
    p.drawText(QPoint(chart.right() + 1 - QFontMetrics(plain).horizontalAdvance(nyquist), chart.bottom() + 14),
               nyquist);
    p.restore();
    dense::legendFooter(p, QRect(QPoint(8, height - 20), QPoint(width - 9, height - 3)),
                        quantnotes::withDroppedBars(
                            tr_("Magenta=dominant cycle · Blue=secondary · naive DFT on demeaned log-returns"),
                            m_dropped),
                        {{tr_("PEAK"), kAccentMag}, {tr_("2ND"), kLong}}, true);
}

} // namespace quorvane
