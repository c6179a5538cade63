// The anomaly detector window; see AnomalyDetectorWindow.h.
#include "quant/AnomalyDetectorWindow.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "market/PriceSpan.h"
#include "market/PriceText.h"
#include "quant/QuantChart.h"
#include "quant/QuantNotes.h"
#include "quant/QuantStrip.h"

namespace quorvane {

// Scores the recent bars of one symbol for outlier returns and volumes, then paints the scores,
// the flagged bars and a marked price line. Control edits, ticks, the shared symbol and the 5000
// ms timer all end in recompute, which replaces m_kept and m_scan together and marks the content
// dirty. Painting works from those two members and fetches nothing itself. The controls have to be
// built before the symbol bus is followed, because that call is handed m_symbolField, and the
// closing recompute fills the window without waiting for the timer.
AnomalyDetectorWindow::AnomalyDetectorWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine) {
    setMinimumSize(680, 460);
    setAttribute(Qt::WA_OpaquePaintEvent);
    quantstrip::fillBackground(this);
    buildUi();
    quantstrip::followSymbolInto(this, bus, &m_symbol, m_symbolField, [this] { recompute(); });
    startGatedRecompute(5000, [this] { recompute(); });
    recompute();
}

// The boxes start from the member defaults, so the controls and the first scan agree: a window of
// 30 bars and a threshold of 3.00.
void AnomalyDetectorWindow::buildUi() {
    QHBoxLayout* row = quantstrip::addStrip(this);
    QWidget* strip = row->parentWidget();
    quantstrip::addLabel(row, tr_("SYM"));
    m_symbolField = quantstrip::addSymbolField(row, m_symbol, 60);
    quantstrip::addLabel(row, tr_("WINDOW"));
    m_windowBox = new CountSpinBox(strip);
    m_windowBox->setRange(10, 100);
    m_windowBox->setValue(m_window);
    row->addWidget(m_windowBox);
    quantstrip::addLabel(row, QStringLiteral("|z| >="));
    m_thresholdBox = new FigureSpinBox(strip);
    m_thresholdBox->setRange(1, 10);
    m_thresholdBox->setDecimals(2);
    m_thresholdBox->setSingleStep(0.25);
    m_thresholdBox->setValue(m_threshold);
    row->addWidget(m_thresholdBox);
    row->addStretch();
    // Connected last on purpose. setRange(10, 100) lifts a new spin box from 0 to 10, which
    // already emits valueChanged, and onParamsChanged reads all three controls; connected earlier,
    // it would run while m_thresholdBox is still null.
    connect(m_symbolField, &QLineEdit::editingFinished, this, &AnomalyDetectorWindow::onParamsChanged);
    connect(m_windowBox, &QSpinBox::valueChanged, this, &AnomalyDetectorWindow::onParamsChanged);
    connect(m_thresholdBox, &QDoubleSpinBox::valueChanged, this, &AnomalyDetectorWindow::onParamsChanged);
}

// One slot serves all three controls: it rereads the lot whichever one fired, so the scan never
// mixes a new window with an outdated symbol or threshold.
void AnomalyDetectorWindow::onParamsChanged() {
    m_symbol = quantstrip::takeSymbol(m_symbolField);
    m_window = m_windowBox->value();
    m_threshold = m_thresholdBox->value();
    recompute();
}

void AnomalyDetectorWindow::onTick() { recompute(); }

void AnomalyDetectorWindow::recompute() {
    // Both results are cleared before the engine check, so without an engine the window falls back
    // to its no-data state instead of keeping the previous symbol's flags.
    m_scan = anomaly::Scan();
    m_kept = {};
    if (!m_engine) {
        markContentDirty();
        return;
    }
    // The newest 250 bars as held: each bar is scored against the bars before it, and thinning a
    // longer history to 250 sums two or three sessions into a bar, so a bar's volume and return
    // would stand against sums of another size.
    const std::vector<QuorvaneBar> bars =
        BarCache::instance().getRecent(m_engine, 250, EngineHandle::seedForKey(m_symbol), 2000);
    // A log return needs closes above zero, so other bars are left out here. From this point bar
    // positions count kept bars, not bars read.
    m_kept = quantmath::positiveBars(bars);
    // Each flag's index is a position in m_kept.closes. m_scan and m_kept must therefore come from
    // the same pass, or table labels and chart markers would point at the wrong bars.
    m_scan = anomaly::scan(m_kept.closes, m_kept.volumes, m_window, m_threshold);
    markContentDirty();
}

// Whatever is neither Both nor Volume reads as PRICE, so a further kind needs its own branch here
// and in kindColour. The name is returned in English; the table translates it when drawing.
QString AnomalyDetectorWindow::kindName(int kind) {
    return kind == anomaly::Both     ? QStringLiteral("BOTH")
           : kind == anomaly::Volume ? QStringLiteral("VOL")
                                     : QStringLiteral("PRICE");
}

// The footer legend in paintContent repeats these three colours by hand, so a change here has to
// be made there too.
QColor AnomalyDetectorWindow::kindColour(int kind) {
    return kind == anomaly::Both ? kTextPrimary : kind == anomaly::Volume ? kAccentMag : kShort;
}

// The colour is written on both paths without a null check, so the caller must pass a valid
// pointer.
QString AnomalyDetectorWindow::status(QColor* colour) const {
    if (!m_scan.hasData) {
        *colour = kTextMuted;
        return tr_("NO DATA");
    }
    const bool flagged = !m_scan.flags.empty();
    *colour = flagged ? kShort : kAccentMag;
    // The bar count goes in twice: first to choose between singular and plural, then as the number
    // shown. In English, 250 bars with two flags give "FLAGGED · 250 BARS".
    return trCount("%1 · %2 BAR", "%1 · %2 BARS", barsReceived())
        .arg(flagged ? tr_("FLAGGED") : tr_("CALM"))
        .arg(barsReceived());
}

QList<dense::HeaderField> AnomalyDetectorWindow::fields() const {
    if (!m_scan.hasData)
        return {};
    // The largest score among the flags. With no flags the field is given an empty string, since
    // "0.00" would read as a measured peak.
    double peak = 0;
    for (const anomaly::Flag& f : m_scan.flags)
        peak = std::max(peak, f.peak);
    const bool any = !m_scan.flags.empty();
    return {{tr_("ANOMALIES"), QString::number(m_scan.flags.size()), any ? kShort : kTextMuted},
            {tr_("PEAK |z|"), any ? numtext::asprintf("%.2f", peak) : QString(), kAccentMag},
            {tr_("SCANNED"), QString::number(m_scan.scanned), QColor()},
            {QStringLiteral("|z| >="), numtext::asprintf("%.2f", m_threshold), kTextMuted}};
}

// The count needed is the window plus 5, so the default 30 asks for 35. The symbol is substituted
// last, so a percent sign typed into it cannot be taken for one of the earlier placeholders.
QString AnomalyDetectorWindow::emptyText() const {
    return quantnotes::withDroppedBars(
        tr_("NOT ENOUGH BARS (%1/need %2) for %3…").arg(barsReceived()).arg(m_window + 5).arg(m_symbol), m_kept.dropped());
}

void AnomalyDetectorWindow::paintContent(QPainter& p, const QRect& rect) {
    quantstrip::beginPaint(p, rect, kBg);
    const int width = rect.width(), height = rect.height();
    QColor colour;
    const QString text = status(&colour);
    p.save();
    // The header paints from y = 0, so the painter is moved below the control strip for this one
    // call. H is thus the header's height without the strip, and positions further down must allow
    // for the strip themselves.
    p.translate(0, quantstrip::kStripHeight);
    const int H = dense::securityHeader(p, width, tr_("ANOMALY DETECTOR"), m_symbol, fields(), text, colour);
    p.restore();
    if (!m_scan.hasData) {
        dense::honestEmpty(p, QRect(QPoint(0, H + quantstrip::kStripHeight), rect.bottomRight()), emptyText(), true);
        return;
    }
    const std::vector<double>& closes = m_kept.closes;
    const int n = int(closes.size());
    const int B1 = dense::sectionBanner(p, 10, H + 34, width - 20, tr_("OUTLIER SCORE · PEAK |z| PER BAR"), 15);
    // A QRect made from two points includes both corners, so B1 to B1 + 39 is 40 pixels high, and
    // the next banner at B1 + 48 leaves 8 free between them.
    const QRect scoreBox(QPoint(10, B1), QPoint(width - 11, B1 + 39));
    quantchart::chartBox(p, scoreBox, kBgChart, kBorder);
    dense::sparkline(p, QRectF(scoreBox.adjusted(2, 2, -2, -2)),
                     QList<double>(m_scan.scores.begin(), m_scan.scores.end()), kAccentMag, m_threshold, false);
    const int B2 = dense::sectionBanner(p, 10, B1 + 48, width - 20, tr_("FLAGGED ANOMALIES"), 15);
    QFont head = p.font();
    head.setPointSizeF(7.5);
    head.setBold(true);
    p.setFont(head);
    p.setPen(kAccent);
    // Heading cells are 13 pixels high. Their left edges (14, 110, 166, 250, 334) are repeated in
    // the row loop, so a column has to be moved in both places.
    const auto cell = [&](int x0, int x1, int y) { return QRect(QPoint(x0, y), QPoint(x1, y + 12)); };
    p.drawText(cell(14, 105, B2), Qt::AlignLeft | Qt::AlignVCenter, tr_("BAR"));
    p.drawText(cell(110, 161, B2), Qt::AlignLeft | Qt::AlignVCenter, tr_("KIND"));
    p.drawText(cell(166, 245, B2), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("|z|"));
    p.drawText(cell(250, 329, B2), Qt::AlignRight | Qt::AlignVCenter, tr_("PRICE"));
    p.drawText(cell(334, width - 15, B2), Qt::AlignRight | Qt::AlignVCenter, tr_("VOLUME"));
    p.setPen(QPen(kBorder, 1));
    p.drawLine(10, B2 + 14, width - 10, B2 + 14);
    // Limits the table to 62% of the room under the header so the price chart keeps a share. With
    // a height of 460 and H at 40, floor(0.62 × 375) = 232 pixels are allowed below the header and
    // strip.
    const int rowsBottom = H + quantstrip::kStripHeight + int(std::floor(0.62 * (height - 1 - H - 44)));
    int y = B2 + 16;
    if (m_scan.flags.empty()) {
        QFont calm = p.font();
        calm.setPointSizeF(8.5);
        calm.setBold(true);
        p.setFont(calm);
        p.setPen(kAccentMag);
        p.drawText(QRect(QPoint(10, y), QPoint(width - 11, y + 15)), Qt::AlignLeft | Qt::AlignVCenter,
                   tr_("MARKET CALM · no bars breach |z| >= %1.").arg(numtext::number(m_threshold, 'f', 2)));
        // The calm line takes the height of one row, so the chart below starts under it.
        y += 16;
    }
    int index = 0;
    // Walks the flags backwards to put the newest on top, and stops when a whole 16-pixel row no
    // longer fits. Older flags then have no row but still count in the header and keep their chart
    // marker.
    for (auto it = m_scan.flags.rbegin(); it != m_scan.flags.rend() && y + 16 <= rowsBottom; ++it, ++index, y += 16) {
        const QRect row(QPoint(10, y), QPoint(width - 11, y + 15));
        dense::zebraRow(p, row, index);
        QFont f = p.font();
        f.setPointSizeF(8);
        f.setBold(false);
        p.setFont(f);
        p.setPen(kTextMuted);
        // The flag's index counts kept bars only, so the label goes through m_kept to be expressed
        // in terms of the bars read.
        p.drawText(QRect(QPoint(14, y), QPoint(105, y + 15)), Qt::AlignLeft | Qt::AlignVCenter,
                   tr_("%1 (%2 ago)").arg(m_kept.readIndex(it->index)).arg(m_kept.barsAgo(it->index)));
        f.setBold(true);
        p.setFont(f);
        p.setPen(kindColour(it->kind));
        p.drawText(QRect(QPoint(110, y), QPoint(161, y + 15)), Qt::AlignLeft | Qt::AlignVCenter, tr_(kindName(it->kind)));
        // The heat cell goes down before the figure, which would otherwise be covered. The text
        // ends at 243, four pixels inside the cell's edge at 247.
        dense::heatCellSigned(p, QRect(QPoint(166, y), QPoint(247, y + 15)), it->peak, 6);
        p.setPen(kTextPrimary);
        p.drawText(QRect(QPoint(166, y), QPoint(243, y + 15)), Qt::AlignRight | Qt::AlignVCenter,
                   numtext::asprintf("%.2f", it->peak));
        f.setBold(false);
        p.setFont(f);
        p.drawText(QRect(QPoint(250, y), QPoint(329, y + 15)), Qt::AlignRight | Qt::AlignVCenter,
                   priceStrForSymbol(it->close, m_symbol));
        p.setPen(kTextMuted);
        p.drawText(QRect(QPoint(334, y), QPoint(width - 15, y + 15)), Qt::AlignRight | Qt::AlignVCenter,
                   dense::fmtCompactCount(it->volume));
    }
    // y now lies just below the last row. At a height of 460 the chart needs y at 373 or less,
    // since 460 − 373 − 27 = 60. Requiring two closes also keeps minmax_element away from an empty
    // list, whose result could not be dereferenced.
    if (width >= 80 && height - y - 27 >= 60 && n >= 2) {
        const int B3 = dense::sectionBanner(p, 10, y + 6, width - 20, tr_("CLOSE + ANOMALY MARKERS"), 15);
        const QRect box(QPoint(10, B3), QPoint(width - 11, height - 23));
        // Checked again because the banner has used up some of the height; a box under 40 pixels
        // is left out.
        if (box.height() >= 40) {
            quantchart::chartBox(p, box, kBgChart, kBorder);
            const auto [mn, mx] = std::minmax_element(closes.begin(), closes.end());
            double lo = *mn, hi = *mx;
            // Closes without a real spread would give the frame almost no height to scale by, so
            // the span is set to 1.
            if (flatPriceSpan(lo, hi))
                hi = lo + 1;
            // Adds 4% of the span at each end so the extremes stay off the border: closes from 100
            // to 110 are framed from 99.6 to 110.4.
            const double pad = 0.04 * (hi - lo);
            const quantchart::Frame f{box, lo - pad, hi + pad};
            quantchart::line(p, f, closes, kTextMuted, 1);
            p.setPen(Qt::NoPen);
            for (const anomaly::Flag& flag : m_scan.flags) {
                p.setBrush(kindColour(flag.kind));
                // Uses the same index and count as the close line, so the dot sits on its own
                // bar's point.
                p.drawEllipse(QPointF(f.x(std::size_t(flag.index), std::size_t(n)), f.y(flag.close)), 4, 4);
            }
        }
    }
    dense::legendFooter(p, rect, quantnotes::withDroppedBars(tr_("rolling z-score outliers · computed"), m_kept.dropped()),
                        {{QStringLiteral("PRICE"), kShort},
                         {QStringLiteral("VOL"), kAccentMag},
                         {QStringLiteral("BOTH"), kTextPrimary}});
}

} // namespace quorvane
