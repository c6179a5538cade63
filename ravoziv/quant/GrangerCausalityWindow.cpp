// The Granger causality window; see GrangerCausalityWindow.h.
#include "quant/GrangerCausalityWindow.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/QuantChart.h"
#include "quant/QuantNotes.h"
#include "quant/TwoLegDays.h"
#include "quant/QuantStrip.h"
#include "render/TextPlace.h"
#include "render/dense.h"

namespace quorvane {

// Tests whether the past returns of one symbol help to predict the other's, in both directions at
// the chosen lag and again at each shorter lag. onRun() does all the computing: it pairs the days
// of the two symbols, then either stores a reason for refusing or fills the F results, the
// critical value and the list by lag. m_hasResult decides which of the two paintContent() shows.
// buildUi() has to come before onRun(), which reads the fields, and nothing here starts a timer,
// so figures change only on an edit, the button or a new bar source.
GrangerCausalityWindow::GrangerCausalityWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_messageColour(kTextMuted) {
    if (m_engine)
        m_read = recentBarsOf(*m_engine);
    setMinimumSize(560, 420);
    setAttribute(Qt::WA_OpaquePaintEvent);
    quantstrip::fillBackground(this);
    buildUi();
    onRun();
}

void GrangerCausalityWindow::setBarSource(RecentBarsRead read) {
    m_read = std::move(read);
    // Run again at once, so the figures on show do not outlive the source they were read from.
    onRun();
}

void GrangerCausalityWindow::buildUi() {
    QHBoxLayout* row = quantstrip::addStrip(
        this,
        QStringLiteral("QLabel{font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;}QLineEdit,"
                       "QSpinBox{background:#0a0a0c;color:#f0f0f0;border:1px solid #1a1a1e;border-radius:0;font-family:"
                       "'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;padding:1px 3px;}"),
        380);
    QWidget* strip = row->parentWidget();
    quantstrip::addStyledLabel(row, QStringLiteral("X"), QStringLiteral("color:%1;font-weight:600;").arg(kLong.name()));
    m_fieldX = quantstrip::addSymbolField(row, m_x, 64);
    quantstrip::addStyledLabel(row, QStringLiteral("Y"),
                               QStringLiteral("color:%1;font-weight:600;").arg(kShort.name()));
    m_fieldY = quantstrip::addSymbolField(row, m_y, 64);
    quantstrip::addStyledLabel(row, tr_("LAG p"), QStringLiteral("color:%1;").arg(kTextMuted.name()));
    m_lagBox = new CountSpinBox(strip);
    m_lagBox->setRange(1, 10);
    m_lagBox->setValue(m_p);
    m_lagBox->setFixedWidth(52);
    row->addWidget(m_lagBox);
    QPushButton* run = quantstrip::addRunButton(row, strip);
    row->addStretch();
    // Qt can emit editingFinished when a field loses the focus as well as on Return, so moving to
    // the next field may already run the test.
    connect(m_fieldX, &QLineEdit::editingFinished, this, &GrangerCausalityWindow::onRun);
    connect(m_fieldY, &QLineEdit::editingFinished, this, &GrangerCausalityWindow::onRun);
    connect(m_lagBox, &QSpinBox::valueChanged, this, &GrangerCausalityWindow::onRun);
    connect(run, &QPushButton::clicked, this, &GrangerCausalityWindow::onRun);
}

int GrangerCausalityWindow::bestLag() const {
    if (!m_hasResult || m_fByLag.isEmpty())
        return 0;
    // Index 0 holds lag 1, hence the added one, and 0 is left to mean no result. max_element()
    // returns the first of equal values, so a tie goes to the shorter lag: F values of 1.2, 4.0
    // and 4.0 give 2.
    return 1 + int(std::max_element(m_fByLag.begin(), m_fByLag.end()) - m_fByLag.begin());
}

void GrangerCausalityWindow::onRun() {
    // Cleared before any of the early returns, so a refused run cannot show the bars or the
    // verdict of the one before it.
    m_fByLag.clear();
    m_hasResult = false;
    if (!m_read) {
        markContentDirty();
        return;
    }
    m_x = m_fieldX->text().trimmed().toUpper();
    m_y = m_fieldY->text().trimmed().toUpper();
    // The cleaned symbol is written back so that the field shows what was read. setText() does not
    // emit editingFinished, so this does not call onRun() again.
    m_fieldX->setText(m_x);
    m_fieldY->setText(m_y);
    m_p = m_lagBox->value();
    // A refusal stores its reason in the neutral colour and repaints. m_hasResult is already
    // false, and each use returns at once, so no figure is computed after it.
    const auto fail = [this](const LocaleText& message) {
        m_message = message;
        m_messageColour = kTextMuted;
        markContentDirty();
    };
    const TwoLegDays legs = readTwoLegDays(m_read, EngineHandle::seedForKey(m_x), EngineHandle::seedForKey(m_y));
    // Stored before the state is examined, so the count belongs to this read even when the run is
    // refused.
    m_dropped = legs.dropped;
    switch (legs.state) {
    case TwoLegState::EngineError:
        return fail(LocaleText::fromEnglish("ENGINE ERROR"));
    case TwoLegState::NoOverlap:
        return fail(LocaleText::fromEnglish("NO SHARED BARS"));
    case TwoLegState::LowCoverage:
        // The message is kept as a function so that it can be written again in another language.
        // It captures the coverage by value because legs is gone by then; a coverage of 0.425
        // reads as 42.5%.
        return fail(LocaleText([coverage = legs.coverage] {
            return tr_("ONLY %1% OF BARS SHARED").arg(numtext::number(coverage * 100.0, 'f', 1));
        }));
    // An empty leg is not refused here but goes on to the length check below, together with
    // properly paired days.
    case TwoLegState::EmptyLeg:
    case TwoLegState::Paired:
        break;
    }
    // The regression carries p lags of each series, so the closes it needs grow by two with each
    // lag: 22 at p = 1 and 40 at p = 10.
    if (int(legs.closesA.size()) < 2 * m_p + 20)
        return fail(LocaleText::fromEnglish("NOT ENOUGH BARS"));
    const granger::Returns r = granger::pairedLogReturns(legs.closesA, legs.closesB);
    m_n = int(r.x.size());
    // The first argument is the series being explained and the second the one tested for leading
    // it, so the X to Y figure passes y first. Swapping them would turn the arrow in the verdict
    // round.
    m_fXY = granger::grangerF(r.y, r.x, m_p);
    m_fYX = granger::grangerF(r.x, r.y, m_p);
    m_crit = granger::criticalValue(m_p);
    // Each lag is fitted again in both directions and only the larger F is kept, so the list tells
    // how strong a lag is but not which way it points. The last entry equals the larger of m_fXY.f
    // and m_fYX.f. The lag box starts at 1, so the list is not empty after a full run.
    for (int k = 1; k <= m_p; ++k)
        m_fByLag.append(std::max(granger::grangerF(r.y, r.x, k).f, granger::grangerF(r.x, r.y, k).f));
    // Strictly above: an F equal to the critical value does not count as leading.
    const bool xLeads = m_fXY.f > m_crit;
    const bool yLeads = m_fYX.f > m_crit;
    if (xLeads && !yLeads) {
        // Two symbols and an arrow have nothing to translate, so the text is given as it is.
        m_message = LocaleText::asGiven(QStringLiteral("%1 → %2").arg(m_x, m_y));
        m_messageColour = kLong;
    } else if (yLeads && !xLeads) {
        m_message = LocaleText::asGiven(QStringLiteral("%1 → %2").arg(m_y, m_x));
        m_messageColour = kLong;
    } else if (xLeads && yLeads) {
        m_message = LocaleText::fromEnglish("BIDIRECTIONAL");
        m_messageColour = kAccentMag;
    } else {
        // Neither series leads: not the "none" of an empty list.
        m_message =
            LocaleText([] { return trSense(QStringLiteral("NONE"), QStringLiteral("NONE (neither series leads)")); });
        m_messageColour = kTextMuted;
    }
    // Set only once all the figures are in place, since it is what lets the painter and bestLag()
    // use them.
    m_hasResult = true;
    markContentDirty();
}

// The reason is already in the trader's language when the symbols join it: the composed note
// has no row of its own, so it is painted as it is.
QString GrangerCausalityWindow::emptyText() const {
    // The message is still empty when no run has stored one, as when there was no bar source; the
    // waiting text below covers that case.
    if (!m_message.isEmpty())
        return QStringLiteral("%1 — %2 / %3").arg(m_message.text(), m_x, m_y);
    return tr_("Awaiting bars for %1 / %2…").arg(m_x, m_y);
}

namespace {

// The font and baseline to draw the verdict with when it cannot stay centred in its box. They
// belong together, since a smaller font also moves the baseline.
struct VerdictLine {
    QFont font;
    int baseline = 0;
};
// The first and last pixel rows a text's glyphs ink, counted from its baseline, as a painter
// draws them: the fallback face a Japanese or Arabic text is drawn in included, whose extent the
// requested font's metrics do not tell.
std::pair<int, int> inkRows(const QFont& font, const QString& text) {
    const QFontMetricsF fm(font);
    // The text is drawn white on black with a margin of two pixels, and the rows are then searched
    // for light. Counting from the baseline makes rows above it negative: with the baseline at 16
    // and ink in rows 5 to 18 the answer is -11 and 2.
    const int baseline = 2 + int(std::ceil(fm.ascent()));
    QImage scratch(int(std::ceil(fm.horizontalAdvance(text))) + 4, baseline + int(std::ceil(fm.descent())) + 4,
                   QImage::Format_RGB32);
    scratch.fill(Qt::black);
    {
        // The braces end the painter before the image's rows are read.
        QPainter q(&scratch);
        q.setRenderHint(QPainter::TextAntialiasing);
        q.setFont(font);
        q.setPen(Qt::white);
        q.drawText(QPointF(2, baseline), text);
    }
    // A last row before the first means no ink has been found yet, so the first inked row sets
    // both. A blank text leaves them that way round.
    int first = 0, last = -1;
    for (int y = 0; y < scratch.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        // Very dark pixels are ignored, so the faint fringe of antialiasing does not count as part
        // of a glyph.
        if (std::any_of(row, row + scratch.width(), [](QRgb c) { return qGray(c) > 12; })) {
            if (last < first)
                first = y;
            last = y;
        }
    }
    return {first - baseline, last - baseline};
}
// Where the verdict goes when its glyphs would meet those of the small caption above it: a script
// whose glyphs stand taller than Latin capitals (Japanese, Korean, Chinese, Arabic) in either
// line. The verdict moves down, and is set smaller where the card's floor leaves it no room, so
// a clear pixel row parts the two; nothing when it stands clear where it is.
std::optional<VerdictLine> verdictBelowCaption(const QFont& captionFont, const QString& caption, int captionBaseline,
                                               const QFont& font, const QString& verdict, const QRect& box, int floor) {
    if (caption.isEmpty() || verdict.isEmpty())
        return std::nullopt;
    // Two rows past the caption's lowest ink, which leaves one empty row between the lines: with a
    // baseline of 100 and ink down to 101, the verdict may start at 103.
    const int clearRow = captionBaseline + inkRows(captionFont, caption).second + 2;
    const QFontMetricsF fm(font);
    // The baseline of the line vertically centred in the box, where it stands when clear.
    const int centred = int(std::lround(box.top() + (box.height() - fm.height()) / 2 + fm.ascent()));
    std::pair<int, int> ink = inkRows(font, verdict);
    if (centred + ink.first >= clearRow && centred + ink.second <= floor)
        return std::nullopt;
    // Places the topmost ink exactly on the first permitted row: a clear row of 103 and ink from
    // -11 put the baseline at 114.
    VerdictLine out{font, clearRow - ink.first};
    // A font sized in pixels reports a negative point size and cannot be scaled this way, so it is
    // only moved down.
    if (out.baseline + ink.second > floor && font.pointSizeF() > 0) {
        const int room = floor - clearRow + 1;
        const int tall = ink.second - ink.first + 1;
        // Starts slightly above the ratio that should fit and shrinks by 0.05 until the ink ends
        // at the floor. With 10 rows of room for 14 rows of ink it tries about 0.76, 0.71, 0.66
        // and 0.61. The ink is measured afresh for each size because glyphs do not scale evenly.
        // The limit just under 0.6 still lets a rounded 0.6 be tried.
        for (double scale = std::min(0.95, double(room) / tall + 0.05);
             scale > 0.599 && out.baseline + ink.second > floor; scale -= 0.05) {
            out.font.setPointSizeF(font.pointSizeF() * scale);
            ink = inkRows(out.font, verdict);
            out.baseline = clearRow - ink.first;
        }
    }
    return out;
}

} // namespace

void GrangerCausalityWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int W = rect.width();
    const int H = rect.height();
    p.fillRect(rect, kBgCard);
    const QString subtitle =
        m_hasResult ? tr_("%1 · p %2 · n %3").arg(m_message.text(), QString::number(m_p), QString::number(m_n))
        : m_message.isEmpty() ? QStringLiteral("NO DATA")
                              : m_message.text();
    // Each direction is coloured by its own test, so one can read as leading while the other does
    // not. Without a result these colours are not used.
    const QColor xyColour = m_fXY.f > m_crit ? kLong : kShort;
    const QColor yxColour = m_fYX.f > m_crit ? kLong : kShort;
    QList<dense::HeaderField> fields;
    if (m_hasResult)
        // A direction's label is its two tickers: data, painted as it is.
        fields << dense::HeaderField{QStringLiteral("%1→%2 F").arg(m_x, m_y), numtext::number(m_fXY.f, 'f', 3),
                                     xyColour, true}
               << dense::HeaderField{QStringLiteral("%1→%2 F").arg(m_y, m_x), numtext::number(m_fYX.f, 'f', 3),
                                     yxColour, true}
               << dense::HeaderField{QStringLiteral("CRIT"), numtext::number(m_crit, 'f', 2), QColor()}
               << dense::HeaderField{tr_("BEST LAG"), QString::number(bestLag()), QColor()};
    p.save();
    p.translate(0, quantstrip::kStripHeight);
    const int Hh = dense::securityHeader(p, W, tr_("GRANGER CAUSALITY"), QStringLiteral("%1 / %2").arg(m_x, m_y),
                                         fields, subtitle, m_hasResult ? m_messageColour : kTextMuted);
    p.restore();
    if (!m_hasResult) {
        dense::honestEmpty(
            p, QRect(QPoint(rect.left() + 16, rect.top() + Hh + quantstrip::kStripHeight), QPoint(rect.right() - 16, rect.bottom() - 17)),
            emptyText(), true);
        return;
    }
    const QRect card(QPoint(10, Hh + 32), QPoint(W - 11, Hh + 61));
    quantchart::chartBox(p, card, kBgChart, kBorder);
    p.save();
    const QString caption = tr_("LEAD-LAG VERDICT");
    p.setFont(uiFont(7, QFont::Normal));
    p.setPen(kTextDimmed);
    p.drawText(QPoint(16, Hh + 43), caption);
    const QRect verdictBox(QPoint(16, Hh + 42), QPoint(W - 17, Hh + 59));
    const QFont verdictFont = uiFont(13, QFont::Bold);
    // Set before the branch, because both ways of drawing the verdict rely on this pen.
    p.setPen(m_messageColour);
    // p.font() is still the caption's font here, and the ink measurement depends on that; choosing
    // the verdict's font any earlier would measure the caption wrongly.
    if (const std::optional<VerdictLine> moved =
            verdictBelowCaption(p.font(), caption, Hh + 43, verdictFont, m_message.text(), verdictBox, Hh + 59)) {
        p.setFont(moved->font);
        // Measured for the device being painted on, so the shortened text fits the width it really
        // takes there.
        const QFontMetricsF fm(moved->font, p.device());
        p.drawText(QPointF(verdictBox.left(), moved->baseline),
                   fm.elidedText(m_message.text(), Qt::ElideRight, verdictBox.width()));
    } else {
        p.setFont(verdictFont);
        p.drawText(verdictBox, Qt::AlignLeft | Qt::AlignVCenter, m_message.text());
    }
    p.restore();
    const QRect row0(QPoint(10, Hh + 68), QPoint(W - 11, Hh + 83));
    dense::zebraRow(p, row0, 0);
    dense::kvRow(p, row0, tr_("%1→%2  df").arg(m_x, m_y), QStringLiteral("(%1, %2)").arg(m_fXY.dfNum).arg(m_fXY.dfDen),
                 xyColour, true);
    const QRect row1(QPoint(10, Hh + 84), QPoint(W - 11, Hh + 99));
    dense::zebraRow(p, row1, 1);
    dense::kvRow(p, row1, tr_("%1→%2  df").arg(m_y, m_x), QStringLiteral("(%1, %2)").arg(m_fYX.dfNum).arg(m_fYX.dfDen),
                 yxColour, true);
    const int B = dense::sectionBanner(
        p, 10, Hh + 106, W - 20, tr_("F-STAT BY LAG  (max direction · crit %1)").arg(numtext::number(m_crit, 'f', 2)),
        15, true);
    const QRect box(QPoint(10, B + 2), QPoint(W - 11, H - 22));
    // A panel too small for the chart leaves out only the bars; the verdict, the rows and the
    // footer are still drawn.
    if (W >= 80 && box.height() >= 40)
        paintBars(p, box);
    dense::legendFooter(p, rect,
                        quantnotes::withDroppedDays(tr_("F past crit ⇒ that series LEADS; both ⇒ feedback"), m_dropped),
                        {{tr_("lead"), kLong}, {tr_("crit"), kAccentMag}, {tr_("none"), kTextMuted}}, true);
}

void GrangerCausalityWindow::paintBars(QPainter& p, const QRect& box) {
    quantchart::chartBox(p, box, QColor(5, 5, 8), kBorder);
    // The scale starts from the critical value, so its line stays inside the plot even when no lag
    // reaches it.
    double top = m_crit;
    for (double f : m_fByLag)
        top = std::max(top, f);
    if (top < 1e-6)
        top = 1;
    const int x1 = box.left(), x2 = box.right(), y1 = box.top(), y2 = box.bottom();
    // The caption heads the chart and the lag numbers foot it; the bars and the critical line
    // keep to the band between them, so no bar is ever drawn under either text. The caption's
    // lowest ink is read as drawn, since a Japanese or Arabic face hangs lower than the Latin one.
    const QString caption = tr_("F by lag · crit magenta · clears = blue");
    const QFont captionFont = uiFont(8, QFont::Normal);
    const int captionBaseline = y1 + 13;
    const int plotTop = captionBaseline + inkRows(captionFont, caption).second + 3;
    const QFont lagFont = uiFont(7, QFont::Normal);
    const QRect lagRow(QPoint(x1, y2 - 12), QPoint(x2, y2 - 2));
    const QFontMetricsF lagMetrics(lagFont);
    const int lagTop = int(std::floor(lagRow.top() + (lagRow.height() - lagMetrics.height()) / 2.0));
    // At least one row is kept below plotTop, so the band does not turn upside down in a low box.
    const int plotBottom = std::max(plotTop + 1, lagTop - 2);
    // Zero falls on plotBottom and the largest value on plotTop. With a top of 4 and a band from
    // 120 to 220, an F of 3 is drawn up to row 145.
    const auto v = [&](double f) { return plotBottom - int(f / top * double(plotBottom - plotTop)); };
    p.save();
    p.setFont(captionFont);
    p.setPen(kTextDimmed);
    p.drawText(QPoint(x1 + 6, captionBaseline),
               QFontMetricsF(captionFont).elidedText(caption, Qt::ElideRight, std::max(0, x2 - x1 - 12)));
    p.setPen(QPen(kAccentMag, 1, Qt::DashLine));
    p.drawLine(x1 + 1, v(m_crit), x2 - 1, v(m_crit));
    const int lags = int(m_fByLag.size());
    // Every lag gets an equal slot in whole pixels, and the remainder stays free at the right. A
    // bar is 6 pixels narrower than its slot but at least 2 wide: 380 pixels and 5 lags give slots
    // of 76 and bars of 70.
    const int s = lags > 0 ? (x2 - x1 + 1) / lags : 0;
    const int b = std::max(s, 8) - 6;
    p.setFont(lagFont);
    for (int k = 1; k <= lags; ++k) {
        const double f = m_fByLag[k - 1];
        const int slot = x1 + (k - 1) * s;
        QColor fill = f > m_crit ? kLong : kTextDimmed;
        fill.setAlpha(220);
        // A value too small to rise by a pixel is left out, since the rectangle includes its
        // bottom row and would show a line for an F of zero.
        if (v(f) < plotBottom)
            p.fillRect(QRect(QPoint(slot + s / 2 - b / 2, v(f)), QPoint(slot + s / 2 - b / 2 + b - 1, plotBottom)),
                       fill);
        p.setPen(kTextDimmed);
        // The lags run from the shortest at the left on every desk, as a chart's time does: each
        // number stands under its own bar.
        const TextPlaceScope underBar(p, TextPlaceKind::Axis);
        p.drawText(QRect(QPoint(slot, lagRow.top()), QPoint(slot + s - 1, lagRow.bottom())), Qt::AlignCenter,
                   QString::number(k));
    }
    p.restore();
}

} // namespace quorvane
