// The bank credit panel; see BankCreditWindow.h.
#include "panels/economy/BankCreditWindow.h"

#include <QJsonArray>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/economy/HeatTable.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

namespace bank_credit_panel {

// Turns one bank-credit reply into a headline row, a list of category rows and a series of
// numbers, then hands the PulsePanel base the pieces to show: headline, heat table, chart and
// footer. readIndicators replaces all three members on each reply, and the painting methods only
// read them. A figure travels with a presence flag because an absent one is stored as a plain
// number, so the table code tests the flag before it formats, colours or shades.
constexpr PulsePanelFrame kFrame{BankCreditWindow::kPath,
                                 1800000,
                                 {380, 300},
                                 "BANK CREDIT \u2014 LENDING",
                                 "Couldn't reach the bank-credit feed",
                                 "Awaiting commercial-bank credit data\u2026"};

// The return fills Row by position, so the three keys must stay in the order of Row's fields:
// level, three-month change, annual change, then their flags in the same order.
BankCreditWindow::Row rowOf(const QJsonValue& value) {
    const pulse::CategoryFigures f = pulse::categoryOf(value, "value_b", "chg3m_pct", "yoy_pct");
    return {f.label, f.first.value, f.second.value, f.third.value, f.first.present, f.second.present, f.third.present};
}

} // namespace bank_credit_panel

BankCreditWindow::BankCreditWindow(EngineHandle* engine, QWidget* parent)
    : PulsePanel(engine, bank_credit_panel::kFrame, parent) {}

QString BankCreditWindow::valueText(double billions) { return rates::dollarsBT(billions, 0, true); }

void BankCreditWindow::readIndicators(const QJsonObject& root) {
    m_headline = bank_credit_panel::rowOf(root.value(QLatin1String("headline")));
    // Rows are appended, so the old ones go first. A reply without "rows" yields an empty array
    // and leaves the table empty rather than stale.
    m_rows.clear();
    for (const QJsonValue& v : root.value(QLatin1String("rows")).toArray())
        m_rows.append(bank_credit_panel::rowOf(v));
    m_spark = pulse::numbersOf(root, "spark");
}

PulsePanel::Headline BankCreditWindow::headline() const {
    Headline h;
    h.value = valueText(m_headline.level);
    h.colour = kTextPrimary;
    // Without an annual figure the side text and its colour keep their defaults, so no made-up
    // "+0.0% YoY" appears.
    if (m_headline.annualPresent) {
        h.side = tr_("%1 YoY").arg(numtext::asprintfPlusOnZero("%+.1f%%", m_headline.annual));
        h.sideColour = pulse::signColour(m_headline.annual);
    }
    h.caption = QStringLiteral("total commercial-bank credit \u00b7 weekly");
    return h;
}

int BankCreditWindow::paintMiddle(QPainter& p, int W, int, int y0) {
    const int b = dense::sectionBanner(p, 10, y0 + 50, W - 20,
                                       QStringLiteral("LOAN COMPOSITION \u00b7 weekly / annual growth"), 15);
    QList<double> annuals;
    QList<pulse::HeatTableRow> table;
    for (const Row& row : m_rows) {
        // Only present annual changes shape the heat range. With 4.0, 6.0 and one absent, the
        // range is taken from {4.0, 6.0}; the absent row's stored 0 would otherwise stretch it.
        if (row.annualPresent)
            annuals.append(row.annual);
        pulse::HeatTableRow line;
        // The feed's category ("Consumer") in the trader's language where it has the word.
        line.label = trShown(row.label);
        line.level = row.levelPresent ? valueText(row.level) : pulse::dash();
        line.change = row.change3mPresent ? numtext::asprintfPlusOnZero("%+.1f%%", row.change3m) : pulse::dash();
        line.changeColour = row.change3mPresent ? pulse::signColour(row.change3m) : kTextDimmed;
        // The flag goes along with heatValue because an absent annual change still passes a number
        // there.
        line.heat = row.annualPresent;
        line.heatValue = row.annual;
        line.annual = row.annualPresent ? numtext::asprintfPlusOnZero("%+.1f%%", row.annual) : pulse::dash();
        table.append(line);
    }
    return pulse::paintHeatTable(p, W, b, {tr_("Category"), tr_("Level"), tr_("3M"), tr_("YoY")}, table,
                                 pulse::heatRange(annuals));
}

PulsePanel::Chart BankCreditWindow::chart() const {
    Chart c;
    // The colour reads the prints held: a period without one is a gap in the line.
    const QList<double> held = dense::finiteValues(m_spark);
    c.cadence = QStringLiteral("weekly");
    c.guard = 46;
    c.bannerGap = true;
    c.caption = trCountArg("TOTAL BANK CREDIT \u00b7 LAST %1 WEEK", "TOTAL BANK CREDIT \u00b7 LAST %1 WEEKS", m_spark.size());
    c.values = m_spark;
    // The emptiness test must come first, since first() and last() need a non-empty list. Prints
    // of 100, a gap, then 98 give kShort; a single print equals itself and gives kLong; no prints
    // at all give kShort.
    c.colour = !held.isEmpty() && held.last() >= held.first() ? kLong : kShort;
    c.format = valueText;
    c.keepPlotWhenHidden = true;
    return c;
}

PulsePanel::Footer BankCreditWindow::footer(const QString& asOfPart) const {
    // The date part is joined straight onto "weekly", so asOfPart has to bring its own leading
    // separator.
    return {tr_("weekly%1 \u00b7 YoY heat: contracting \u2192 expanding").arg(asOfPart),
            {{tr_("expanding"), kLong}, {tr_("contracting"), kShort}},
            true};
}

} // namespace quorvane
