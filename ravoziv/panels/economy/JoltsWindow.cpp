// The labor turnover panel; see JoltsWindow.h.
#include "panels/economy/JoltsWindow.h"

#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

namespace jolts_panel {

// Keeps the turnover figures of the latest reply as pairs of level and monthly change, and
// supplies the PulsePanel base with a headline, a painted table, a chart and a footer.
// readIndicators() fills the pairs through one helper, and the drawing methods test the presence
// flags before printing a table figure or a change. The headline's ratio is the exception and
// relies on headlinePresent(). A ratio of 1 is the dividing line for the headline's colour, the
// chart's colour and its reference line, so the three must change together.
constexpr PulsePanelFrame kFrame{
    JoltsWindow::kPath,         21600000, {360, 300}, "LABOR TURNOVER", "Couldn't reach the labor-turnover feed",
    "Awaiting JOLTS data\u2026"};

// Level and change are taken separately, so a metric may carry one without the other. A missing
// part keeps its 0 and a false flag, and the flag is what tells it from a real 0.
JoltsWindow::Metric metricOf(const QJsonObject& root, const char* key) {
    const QJsonObject o = root.value(QLatin1String(key)).toObject();
    const pulse::Number value = pulse::numberOf(o, "value");
    const pulse::Number mom = pulse::numberOf(o, "mom");
    JoltsWindow::Metric m;
    if (value.present) {
        m.value = value.value;
        m.valuePresent = true;
    }
    if (mom.present) {
        m.mom = mom.value;
        m.momPresent = true;
    }
    return m;
}

} // namespace jolts_panel

JoltsWindow::JoltsWindow(EngineHandle* engine, QWidget* parent) : PulsePanel(engine, jolts_panel::kFrame, parent) {}

void JoltsWindow::readIndicators(const QJsonObject& root) {
    m_vu = jolts_panel::metricOf(root, "vu_ratio");
    m_openings = jolts_panel::metricOf(root, "openings");
    m_hires = jolts_panel::metricOf(root, "hires");
    m_quits = jolts_panel::metricOf(root, "quits");
    m_layoffs = jolts_panel::metricOf(root, "layoffs");
    m_unemployed = jolts_panel::metricOf(root, "unemployed");
    m_spark = pulse::numbersOf(root, "vu_spark");
}

PulsePanel::Headline JoltsWindow::headline() const {
    Headline h;
    h.value = numtext::asprintf("%.2f", m_vu.value);
    h.colour = m_vu.value >= 1 ? kLong : kShort;
    if (m_vu.momPresent) {
        h.side = tr_("%1 MoM").arg(numtext::asprintfPlusOnZero("%+.2f", m_vu.mom));
        h.sideColour = pulse::signColour(m_vu.mom);
    }
    h.caption = QStringLiteral("openings per unemployed worker \u00b7 Beveridge V/U \u00b7 monthly");
    return h;
}

// Draws the four flows 50 px below y0, where the banner starts, and returns the bottom of the last
// row. The height argument has no name because the table's size is fixed.
int JoltsWindow::paintMiddle(QPainter& p, int W, int, int y0) {
    const int b = dense::sectionBanner(p, 10, y0 + 50, W - 20, QStringLiteral("TURNOVER \u00b7 PER MONTH"), 15);
    struct Row {
        // The label is only marked for translation here and looked up with tr_() when drawn, so
        // the array can hold plain literals.
        const char* label;
        const Metric* metric;
        bool fallIsGood; // layoffs: a fall is the healthy move
    };
    const Row rows[] = {{QT_TR_NOOP("OPENINGS"), &m_openings, false},
                        {QT_TR_NOOP("HIRES"), &m_hires, false},
                        {QT_TR_NOOP("QUITS"), &m_quits, false},
                        {QT_TR_NOOP("LAYOFFS"), &m_layoffs, true}};
    const QFont base = p.font();
    // An Arabic desk reads each flow's name from the right, its level and change at the left.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::LayoutDirection direction = p.layoutDirection();
    // The boxes are already mirrored through side, so the text direction is left to the text
    // itself: a name in Arabic runs right to left, while "+12K" keeps its sign in front. The
    // earlier direction is put back after the loop.
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    for (int i = 0; i < 4; ++i) {
        const Row& row = rows[i];
        const int t = b + 2 + 18 * i;
        dense::zebraRow(p, QRect(10, t, W - 20, 18), i, 0, 0);
        p.setFont(pulse::fontOf(base, 400, 7.5));
        p.setPen(kTextMuted);
        p.drawText(side.box(QRect(16, t, 90, 18)), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_(row.label));
        p.setFont(pulse::fontOf(base, 700, 9));
        p.setPen(kTextPrimary);
        // Levels arrive in thousands, so 7200 is shown as "7.20M". The monthly change is in
        // thousands too and is printed undivided, with a K.
        p.drawText(side.box(QRect(10, t, W - 106, 18)), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   row.metric->valuePresent ? numtext::asprintf("%.2fM", row.metric->value / 1000.0) : pulse::dash());
        p.setFont(pulse::fontOf(base, 700, 8));
        if (row.metric->momPresent) {
            const double c = row.metric->mom;
            // For layoffs no change counts as good along with a fall, so -35 and 0 are both kLong
            // and +35 is kShort. The other flows follow the sign.
            p.setPen(row.fallIsGood ? (c <= 0 ? kLong : kShort) : pulse::signColour(c));
            p.drawText(side.box(QRect(10, t, W - 24, 18)), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       numtext::asprintfPlusOnZero("%+.0fK", c));
        } else {
            p.setPen(kTextDimmed);
            p.drawText(side.box(QRect(10, t, W - 24, 18)), side.align(Qt::AlignRight | Qt::AlignVCenter), pulse::dash());
        }
    }
    p.setLayoutDirection(direction);
    p.setFont(base);
    // The 4 is the number of rows in the loop above; a row added there has to be counted here, or
    // what follows would overlap it.
    return b + 2 + 4 * 18;
}

PulsePanel::Chart JoltsWindow::chart() const {
    Chart c;
    // The colour reads the prints held: a period without one is a gap in the line.
    const QList<double> held = dense::finiteValues(m_spark);
    c.cadence = QStringLiteral("monthly");
    c.guard = 42;
    c.bannerGap = true;
    c.caption = trCountArg("V/U RATIO \u00b7 LAST %1 MONTH", "V/U RATIO \u00b7 LAST %1 MONTHS", m_spark.size());
    c.values = m_spark;
    // The line is coloured by where the latest print stands against 1, not by its direction: a
    // fall from 1.30 to 1.05 is still kLong. With no print held it is kShort.
    c.colour = !held.isEmpty() && held.last() >= 1 ? kLong : kShort;
    c.refLine = 1;
    c.format = [](double v) { return numtext::number(v, 'f', 2); };
    return c;
}

PulsePanel::Footer JoltsWindow::footer(const QString& asOfPart) const {
    // The wording names the colours of the two sides of 1, so it has to follow the choice made in
    // headline() and chart().
    return {tr_("monthly \u00b7 V/U > 1 tight (blue) / < 1 slack (red)%1").arg(asOfPart), {}, true};
}

} // namespace quorvane
