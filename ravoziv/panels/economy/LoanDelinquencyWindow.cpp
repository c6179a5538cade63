// The loan delinquency panel; see LoanDelinquencyWindow.h.
#include "panels/economy/LoanDelinquencyWindow.h"

#include <QJsonArray>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/economy/HeatTable.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

namespace loan_delinquency_panel {

// Turns one reply about loan delinquency into a headline rate, a heat table by loan type and a
// trend line, on top of the fetch and paint cycle of PulsePanel. The base hands each usable reply
// to readIndicators, which replaces the stored rows and history; the painting overrides then read
// that state and leave it unchanged. Each figure travels with a presence flag from parsing to
// drawing, so a missing one can be shown as a dash. A rise counts as stress, which sets the sign
// and colour choices below.
constexpr PulsePanelFrame kFrame{LoanDelinquencyWindow::kPath,
                                 3600000,
                                 {380, 300},
                                 "LOAN DELINQUENCY",
                                 "Couldn't reach the delinquency feed",
                                 "Awaiting commercial-bank delinquency rates\u2026"};

// The result is filled by position, so the order here must match the fields of Row: label, three
// figures, then their three flags. Swapping two figures would still compile, since they share a
// type.
LoanDelinquencyWindow::Row rowOf(const QJsonValue& value) {
    const pulse::CategoryFigures f = pulse::categoryOf(value, "rate_pct", "qoq_bps", "yoy_bps");
    return {f.label, f.first.value, f.second.value, f.third.value, f.first.present, f.second.present, f.third.present};
}

QString percent2(double v) { return numtext::asprintf("%.2f%%", v); }

} // namespace loan_delinquency_panel

LoanDelinquencyWindow::LoanDelinquencyWindow(EngineHandle* engine, QWidget* parent)
    : PulsePanel(engine, loan_delinquency_panel::kFrame, parent) {}

QColor LoanDelinquencyWindow::stressColour(double changeBps) {
    if (changeBps > 0)
        return kShort;
    return changeBps < 0 ? kLong : kTextMuted;
}

void LoanDelinquencyWindow::readIndicators(const QJsonObject& root) {
    m_headline = loan_delinquency_panel::rowOf(root.value(QLatin1String("headline")));
    // Rows are appended below, so without this clear every refresh would add a second copy of the
    // table.
    m_rows.clear();
    for (const QJsonValue& v : root.value(QLatin1String("rows")).toArray())
        m_rows.append(loan_delinquency_panel::rowOf(v));
    m_spark = pulse::numbersOf(root, "spark");
}

PulsePanel::Headline LoanDelinquencyWindow::headline() const {
    Headline h;
    // No presence check is needed here: the base asks for the headline only while m_live holds,
    // and that requires headlinePresent().
    h.value = loan_delinquency_panel::percent2(m_headline.rate);
    h.colour = kTextPrimary;
    if (m_headline.annualPresent) {
        h.side = tr_("%1 bps YoY").arg(numtext::asprintfPlusOnZero("%+.0f", m_headline.annual));
        h.sideColour = stressColour(m_headline.annual);
    }
    h.caption = QStringLiteral("all commercial-bank loans \u00b7 quarterly");
    return h;
}

int LoanDelinquencyWindow::paintMiddle(QPainter& p, int W, int, int y0) {
    const int b = dense::sectionBanner(p, 10, y0 + 50, W - 20,
                                       QStringLiteral("BY LOAN TYPE \u00b7 quarterly / annual \u0394 (bps)"), 15);
    QList<double> annuals;
    QList<pulse::HeatTableRow> table;
    for (const Row& row : m_rows) {
        // Only annual changes that were sent take part in the heat range, so a placeholder value
        // cannot shift the scale.
        if (row.annualPresent)
            annuals.append(row.annual);
        pulse::HeatTableRow line;
        // The service's loan types are shown in the trader's language where they have a row.
        line.label = trShown(row.label);
        line.level = row.ratePresent ? loan_delinquency_panel::percent2(row.rate) : pulse::dash();
        line.change = row.quarterlyPresent ? numtext::asprintfPlusOnZero("%+.0f", row.quarterly) : pulse::dash();
        line.changeColour = row.quarterlyPresent ? stressColour(row.quarterly) : kTextDimmed;
        // A fall in delinquency sits on the healthy half of the heat scale.
        line.heat = row.annualPresent;
        // The sign is flipped for the heat cell alone. A rise of 12 bps gives a heat value of -12,
        // while the text beside it still reads "+12".
        line.heatValue = -row.annual;
        line.annual = row.annualPresent ? numtext::asprintfPlusOnZero("%+.0f", row.annual) : pulse::dash();
        table.append(line);
    }
    return pulse::paintHeatTable(p, W, b, {tr_("Loan Type"), tr_("Rate"), tr_("QoQ"), tr_("YoY")}, table,
                                 pulse::heatRange(annuals));
}

PulsePanel::Chart LoanDelinquencyWindow::chart() const {
    Chart c;
    // The colour reads the prints held: a period without one is a gap in the line.
    const QList<double> held = dense::finiteValues(m_spark);
    c.cadence = QStringLiteral("quarterly");
    c.guard = 46;
    c.bannerGap = true;
    c.caption = trCountArg("ALL-LOANS DELINQUENCY \u00b7 LAST %1 QTR", "ALL-LOANS DELINQUENCY \u00b7 LAST %1 QTRS",
                           m_spark.size());
    c.values = m_spark;
    // Compares the two ends of the held prints: 1.40 to 1.55 gives kShort, and so does an
    // unchanged rate. A fall, or no prints at all, gives kLong.
    c.colour = !held.isEmpty() && held.last() >= held.first() ? kShort : kLong;
    c.format = loan_delinquency_panel::percent2;
    c.keepPlotWhenHidden = true;
    return c;
}

PulsePanel::Footer LoanDelinquencyWindow::footer(const QString& asOfPart) const {
    // The date part brings its own leading separator and is empty when the reply has no date,
    // hence no space before %1.
    return {tr_("quarterly%1 \u00b7 \u0394 heat: improving \u2192 deteriorating").arg(asOfPart),
            {{tr_("rising/stress"), kShort}, {tr_("falling/healing"), kLong}},
            true};
}

} // namespace quorvane
