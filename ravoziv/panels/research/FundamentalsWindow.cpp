// The company fundamentals sheet; see FundamentalsWindow.h.
#include "panels/research/FundamentalsWindow.h"

#include <QJsonObject>
#include <QPainter>
#include <QStringList>

#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/filings.h"
#include "panels/research/CompanyFollow.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

namespace fundamentals_panel {

using F = FundamentalsWindow::Figure;

// Addresses one number in the reply: object names the top-level section and key the member inside
// it. onFetched walks kKeys by index and stores entry i as Figure i, so this table and the enum
// must change together. Swapping two entries would put one company value under another's label
// with no error, and a missing last entry would leave null pointers.
struct Key {
    const char* object;
    const char* key;
};

// In the order of FundamentalsWindow::Figure.
constexpr Key kKeys[F::FigureCount] = {
    {"overview", "market_cap"},
    {"overview", "float_shares"},
    {"overview", "avg_volume_30d"},
    {"overview", "beta"},
    {"overview", "short_interest_pct"},
    {"overview", "week_52_high"},
    {"overview", "week_52_low"},
    {"overview", "employees"},
    {"valuation", "pe_ttm"},
    {"valuation", "pe_forward"},
    {"valuation", "peg"},
    {"valuation", "pb"},
    {"valuation", "ps"},
    {"valuation", "ev_ebitda"},
    {"valuation", "dividend_yield_pct"},
    {"valuation", "payout_ratio_pct"},
    {"profitability", "revenue_ttm"},
    {"profitability", "revenue_growth_yoy_pct"},
    {"profitability", "eps_growth_yoy_pct"},
    {"profitability", "eps_ttm"},
    {"profitability", "gross_margin_pct"},
    {"profitability", "operating_margin_pct"},
    {"profitability", "net_margin_pct"},
    {"profitability", "roe_pct"},
    {"profitability", "roa_pct"},
    {"profitability", "debt_to_equity"},
    {"profitability", "current_ratio"},
    {"consensus", "rating_numeric"},
    {"consensus", "target_price"},
    {"consensus", "current_price"},
    {"consensus", "analyst_count"},
};

// How a number is written. The two percent forms only append the sign: a figure of 3.4 is already
// 3.4 percent and is not multiplied by 100.
enum class Form { Fixed2, Pct1, SignedPct1, Dollars, Count, Fixed0 };
// Which rule picks the value's colour in tinted; Primary has no rule and stays in the ordinary
// text colour.
enum class Tint { Primary, Growth, ShortInterest };

// One printed line of a block. The label goes through tr_ when it is drawn, so its English wording
// doubles as the lookup text for the translation.
struct Row {
    const char* label;
    F figure;
    Form form;
    Tint tint;
};

// Lines appear in array order at 21 pixels each. With the 22 pixels of the title, these eight end
// 190 pixels below the top of the block.
constexpr Row kValuation[] = {
    {"P/E (ttm)", F::PeTtm, Form::Fixed2, Tint::Primary},
    {"P/E (fwd)", F::PeForward, Form::Fixed2, Tint::Primary},
    {"PEG", F::Peg, Form::Fixed2, Tint::Primary},
    {"P/B", F::Pb, Form::Fixed2, Tint::Primary},
    {"P/S", F::Ps, Form::Fixed2, Tint::Primary},
    {"EV/EBITDA", F::EvEbitda, Form::Fixed2, Tint::Primary},
    {"Div Yield", F::DividendYieldPct, Form::Pct1, Tint::Primary},
    {"Payout", F::PayoutRatioPct, Form::Pct1, Tint::Primary},
};
// The longest block: 22 + 11 * 21 = 253 pixels from its top. Adding lines here is what first
// presses on the footer, because the blocks neither scroll nor clip.
constexpr Row kProfitability[] = {
    {"Revenue (ttm)", F::RevenueTtm, Form::Dollars, Tint::Primary},
    {"Rev Growth YoY", F::RevenueGrowthYoyPct, Form::SignedPct1, Tint::Growth},
    {"EPS (ttm)", F::EpsTtm, Form::Fixed2, Tint::Primary},
    {"EPS Growth YoY", F::EpsGrowthYoyPct, Form::SignedPct1, Tint::Growth},
    {"Gross Margin", F::GrossMarginPct, Form::Pct1, Tint::Primary},
    {"Oper Margin", F::OperatingMarginPct, Form::Pct1, Tint::Primary},
    {"Net Margin", F::NetMarginPct, Form::Pct1, Tint::Primary},
    {"ROE", F::RoePct, Form::Pct1, Tint::Primary},
    {"ROA", F::RoaPct, Form::Pct1, Tint::Primary},
    {"Debt/Equity", F::DebtToEquity, Form::Fixed2, Tint::Primary},
    {"Current Ratio", F::CurrentRatio, Form::Fixed2, Tint::Primary},
};
// Drawn below the analyst lines in the third column, so its position depends on how many lines
// come before it there.
constexpr Row kProfile[] = {
    {"Short % Float", F::ShortInterestPct, Form::Pct1, Tint::ShortInterest},
    {"Float", F::FloatShares, Form::Count, Tint::Primary},
    {"Avg Vol 30d", F::AvgVolume30d, Form::Count, Tint::Primary},
    {"Employees", F::Employees, Form::Count, Tint::Primary},
};

// NaN gives an empty string rather than a dash. The line lambda in paintContent turns an empty
// value into a dash, so a missing figure never prints as "nan".
QString formatted(double v, Form form) {
    if (std::isnan(v))
        return QString();
    // There is no default case, and each enumerator returns by itself. The return after the switch
    // serves only a value outside the enumeration.
    switch (form) {
    case Form::Fixed2:
        return numtext::asprintf("%.2f", v);
    case Form::Pct1:
        return numtext::asprintf("%.1f%%", v);
    case Form::SignedPct1:
        return numtext::asprintfPlusOnZero("%+.1f%%", v);
    case Form::Dollars:
        return dense::fmtCompactDollars(v);
    case Form::Count:
        return dense::fmtCompactCount(v);
    case Form::Fixed0:
        return numtext::asprintf("%.0f", v);
    }
    return QString();
}

// Chooses a colour from the number itself, not from its text; a missing figure keeps the primary
// colour.
QColor tinted(double v, Tint tint) {
    if (std::isnan(v))
        return kTextPrimary;
    switch (tint) {
    case Tint::Growth:
        // Coloured as written: a growth that writes as "+0.0%" is none.
        v = numtext::asShown(v, 1);
        // The value was rounded to one decimal just before: 0.04 becomes 0.0 and stays neutral,
        // while 0.4 is coloured as growth and -0.4 as decline.
        return v > 0 ? kLong : v < 0 ? kShort : kTextPrimary;
    case Tint::ShortInterest:
        // The limit is inclusive: 10.0 percent takes the accent colour, 9.9 does not.
        return v >= 10.0 ? kAccent : kTextPrimary;
    case Tint::Primary:
        break;
    }
    return kTextPrimary;
}

// Looks for a case-sensitive part of the word, so "STRONG BUY" counts as a buy. It needs the label
// as the service sent it; a translated label would match neither word and come out muted.
QColor ratingColour(const QString& label) {
    if (label.contains(QLatin1String("BUY")))
        return kLong;
    if (label.contains(QLatin1String("SELL")))
        return kShort;
    return kTextMuted;
}

// Sets only the path; the other rules keep the defaults of FollowRules.
company::FollowRules followRules() {
    company::FollowRules rules;
    rules.path = FundamentalsWindow::kPath;
    return rules;
}

} // namespace fundamentals_panel

FundamentalsWindow::FundamentalsWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine),
      m_follow(new company::CompanyFollow(this, fundamentals_panel::followRules())) {
    // The third column starts at x 560 and is w - 574 wide, which leaves it 226 pixels at the
    // minimum width of 800. A much narrower panel would squeeze its labels into its values.
    setMinimumSize(800, 470);
    // Tells Qt not to clear the background before painting, so paintContent has to fill its whole
    // rectangle first or old pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A request ends in one of these two signals, and both slots finish by marking the content for
    // repainting.
    connect(m_follow, &company::CompanyFollow::replied, this, &FundamentalsWindow::onFetched);
    connect(m_follow, &company::CompanyFollow::failed, this, &FundamentalsWindow::onFetchFailed);
}

// The symbol lives in the follower alone; the panel keeps no copy that could fall out of step with
// it.
QString FundamentalsWindow::symbol() const { return m_follow->symbol(); }

// Does nothing when the follower reports no change. Otherwise the repaint is marked here and not
// left to refresh, which marks one only if askOrRefuse returns true.
void FundamentalsWindow::setSymbol(const QString& symbol) {
    if (!m_follow->change(symbol, m_hasData, m_statusText))
        return;
    markContentDirty();
    refresh();
}

// Starts the request and repaints only if askOrRefuse returns true. The figures themselves arrive
// through onFetched.
void FundamentalsWindow::refresh() {
    if (m_follow->askOrRefuse(m_hasData, m_statusText))
        markContentDirty();
}

// Overwrites every text and figure on a readable reply, including those the reply lacks, so
// nothing of the previous company stays beside the new one. A body that gives no document takes
// the failure path before any field is touched.
void FundamentalsWindow::onFetched(const QByteArray& body) {
    QString failure;
    const std::optional<QJsonObject> doc = m_follow->document(body, &failure);
    if (!doc) {
        onFetchFailed(failure);
        return;
    }
    // A missing section reads as an empty object, so a reply without "consensus" still loads and
    // only the figures of that section become NaN.
    const auto object = [&doc](const char* name) { return doc->value(QLatin1String(name)).toObject(); };
    const QJsonObject overview = object("overview");
    m_name = overview.value(QLatin1String("name")).toString();
    m_sector = overview.value(QLatin1String("sector")).toString();
    m_industry = overview.value(QLatin1String("industry")).toString();
    m_exchange = overview.value(QLatin1String("exchange")).toString();
    m_ratingLabel = object("consensus").value(QLatin1String("rating_label")).toString();
    for (int i = 0; i < FigureCount; ++i) {
        const QJsonValue v =
            object(fundamentals_panel::kKeys[i].object).value(QLatin1String(fundamentals_panel::kKeys[i].key));
        // Only a JSON number is accepted. A null, a string or an absent key becomes NaN and prints
        // as a dash, while a reported 0 stays a real zero.
        m_figures[size_t(i)] = v.isDouble() ? v.toDouble() : filings::kNaN;
    }
    // One of these four figures is enough to count as data. The other figures alone are not: a
    // reply with just a beta must also carry a proper company name.
    const bool keyFigure = !std::isnan(figure(MarketCap)) || !std::isnan(figure(CurrentPrice)) ||
                           !std::isnan(figure(PeTtm)) || !std::isnan(figure(RevenueTtm));
    // A reply whose name merely echoes the symbol is a service that knows nothing of it.
    m_hasData = keyFigure || (!m_name.isEmpty() && m_name != symbol());
    m_statusText = feed::replyStatus(m_hasData);
    markContentDirty();
}

// Changes the status and leaves m_hasData and the figures alone, so a sheet already loaded stays
// on screen under the failure status.
void FundamentalsWindow::onFetchFailed(const QString& reason) {
    m_statusText = m_follow->failureStatus(m_hasData, reason);
    markContentDirty();
}

// A target of 120 against a price of 100 gives (120 / 100 - 1) * 100 and prints "+20.0%".
QString FundamentalsWindow::upsideText() const {
    const double target = figure(TargetPrice);
    const double price = figure(CurrentPrice);
    // Written as !(price > 0) so that NaN fails it as well as zero and negatives. It also covers
    // the time before the first reply, when the figures are still zero, and keeps the division
    // below from a zero price.
    if (std::isnan(target) || !(price > 0))
        return QStringLiteral("\u2014");
    return numtext::asprintfPlusOnZero("%+.1f%%", (target / price - 1.0) * 100.0);
}

QColor FundamentalsWindow::upsideColour() const {
    const double target = figure(TargetPrice);
    const double price = figure(CurrentPrice);
    // The same test as the text's: without a target or a positive price there is no upside.
    if (std::isnan(target) || !(price > 0))
        return kTextPrimary;
    // Rounded as the text is, so the colour agrees with the printed number: a target of 100.04
    // over a price of 100 prints "+0.0%" and stays neutral.
    const double u = numtext::asShown((target / price - 1.0) * 100.0, 1);
    return u > 0 ? kLong : u < 0 ? kShort : kTextPrimary;
}

// Draws from the top down: background, header, then either a centred note or the sheet. The header
// returns y0, and the name, the rule and the blocks are all placed from it.
void FundamentalsWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);
    const int w = rect.width();
    const int h = rect.height();
    const QString sym = symbol();
    QList<dense::HeaderField> fields;
    if (m_hasData) {
        const double lo = figure(Week52Low);
        const double hi = figure(Week52High);
        // A range needs both ends; with one missing the field is left empty rather than showing
        // half a range.
        const QString range = std::isnan(lo) || std::isnan(hi) ? QString() : numtext::asprintf("%.2f-%.2f", lo, hi);
        fields = {{QStringLiteral("LAST"),
                   fundamentals_panel::formatted(figure(CurrentPrice), fundamentals_panel::Form::Fixed2), QColor()},
                  {QStringLiteral("MCAP"),
                   fundamentals_panel::formatted(figure(MarketCap), fundamentals_panel::Form::Dollars), QColor()},
                  {QStringLiteral("52W"), range, QColor()},
                  {QStringLiteral("BETA"),
                   fundamentals_panel::formatted(figure(Beta), fundamentals_panel::Form::Fixed2), QColor()},
                  {QStringLiteral("P/E"),
                   fundamentals_panel::formatted(figure(PeTtm), fundamentals_panel::Form::Fixed2), QColor()},
                  {QStringLiteral("FWD"),
                   fundamentals_panel::formatted(figure(PeForward), fundamentals_panel::Form::Fixed2), QColor()},
                  {QStringLiteral("DIV"),
                   fundamentals_panel::formatted(figure(DividendYieldPct), fundamentals_panel::Form::Pct1), QColor()},
                  {QStringLiteral("SHORT"),
                   fundamentals_panel::formatted(figure(ShortInterestPct), fundamentals_panel::Form::Pct1), QColor()},
                  {QStringLiteral("FLOAT"),
                   fundamentals_panel::formatted(figure(FloatShares), fundamentals_panel::Form::Count), QColor()}};
    }
    const int y0 = dense::securityHeader(p, w, QStringLiteral("FUNDAMENTALS"), sym, fields, m_statusText,
                                         m_statusText == QLatin1String("LIVE") ? kLedLive : kTextMuted,
                                         QStringLiteral("view.panel.fundamentals"));
    if (!m_hasData) {
        // A note about the symbol itself comes first; the request's status is used only when there
        // is none.
        QString note = company::CompanyFollow::symbolNote(sym);
        if (note.isEmpty()) {
            // The status as the header shows it: by its pattern with the symbol in it ("Loading
            // %1…"), else its row or its failure's head and reason.
            const QString byPattern = dense::symbolStatus(m_statusText, sym);
            note = byPattern != m_statusText ? byPattern : dense::noteTranslation(m_statusText);
        }
        QFont f = p.font();
        f.setPointSizeF(10);
        p.setFont(f);
        p.setPen(kTextMuted);
        p.drawText(rect, Qt::AlignCenter, note);
        return;
    }

    // The name, the blocks and their lines are placed left to right once; an Arabic desk reads
    // them from the right (the valuation block at the right edge, each label before its value).
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    // Both alignments pass through side, as the boxes do. Mirroring a box without its alignment
    // would leave the text at the wrong end of it.
    const Qt::Alignment leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment trailing = side.align(Qt::AlignRight | Qt::AlignVCenter);
    QFont nameFont = p.font();
    nameFont.setWeight(QFont::Bold);
    nameFont.setPointSizeF(11);
    p.setFont(nameFont);
    p.setPen(kTextPrimary);
    p.drawText(side.box(filings::span(14, y0 + 12, w - 15, y0 + 29)), leading, m_name);
    // Empty parts are left out before joining, so a missing industry does not leave two separators
    // in a row.
    QStringList classes;
    // The sector reads by its row, as the symbol profile and the security master name it; the
    // industry is the filer's SIC wording and stays as filed.
    for (const QString& part : {trServiceSentence(m_sector), m_industry, m_exchange})
        if (!part.isEmpty())
            classes << part;
    QFont classFont = p.font();
    classFont.setWeight(QFont::Normal);
    classFont.setPointSizeF(9);
    p.setFont(classFont);
    p.setPen(kTextMuted);
    p.drawText(side.box(filings::span(14, y0 + 32, w - 15, y0 + 47)), leading,
               classes.join(QStringLiteral("  \u00b7  ")));
    p.setPen(kBorder);
    // Has equal margins of 14 pixels on both sides, so it needs no mirroring.
    p.drawLine(14, y0 + 54, w - 14, y0 + 54);

    QFont titleFont = p.font();
    titleFont.setWeight(QFont::Bold);
    titleFont.setPointSizeF(9);
    quorvane::setTracking(titleFont, QFont::PercentageSpacing, 110);
    QFont rowFont = p.font();
    rowFont.setWeight(QFont::Normal);
    rowFont.setPointSizeF(9.5);
    // Takes y by reference and moves it 22 pixels, 16 for the title and 6 of space, so calls in
    // sequence stack downwards.
    const auto block = [&](int x, int width, int& y, const QString& title) {
        p.setFont(titleFont);
        p.setPen(kAccent);
        p.drawText(side.box(QRect(x, y, width, 16)), leading, tr_(title));
        y += 22;
    };
    // Label and value share one rectangle and are told apart by alignment alone, so a long pair in
    // a narrow column would overlap. Moves y on by 21.
    const auto line = [&](int x, int width, int& y, const QString& label, const QString& value, const QColor& colour) {
        const QRect r = side.box(QRect(x, y, width, 21));
        p.setFont(rowFont);
        p.setPen(kTextMuted);
        p.drawText(r, leading, tr_(label));
        p.setPen(colour);
        // Drawn left to right in its place, so a figure keeps its sign before it ("+12.4%").
        const Qt::LayoutDirection desk = p.layoutDirection();
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(r, trailing, value.isEmpty() ? QStringLiteral("\u2014") : value);
        // Restores the desk's direction; without this the labels and titles that follow would be
        // drawn left to right as well.
        p.setLayoutDirection(desk);
        y += 21;
    };
    // The table is taken as a generic reference so that it stays an array of known length, which
    // the range loop needs; the three tables differ in length.
    const auto rows = [&](int x, int width, int& y, const auto& table) {
        for (const fundamentals_panel::Row& r : table)
            line(x, width, y, QString::fromLatin1(r.label), fundamentals_panel::formatted(figure(r.figure), r.form),
                 fundamentals_panel::tinted(figure(r.figure), r.tint));
    };
    // Each column has its own running y from the same start, so the length of one does not push
    // the others down.
    int y1 = y0 + 66;
    block(14, 250, y1, QStringLiteral("VALUATION"));
    rows(14, 250, y1, fundamentals_panel::kValuation);
    int y2 = y0 + 66;
    block(282, 255, y2, QStringLiteral("PROFITABILITY & HEALTH"));
    rows(282, 255, y2, fundamentals_panel::kProfitability);
    int y3 = y0 + 66;
    // Makes the column end at 560 + w - 574 = w - 14, level with the rule above; it alone takes up
    // extra panel width.
    const int w3 = w - 574;
    block(560, w3, y3, QStringLiteral("ANALYST CONSENSUS"));
    QString rating = QStringLiteral("\u2014");
    if (!m_ratingLabel.isEmpty()) {
        // An empty result means there is no translation, and the service's own label is shown
        // instead.
        const QString translated = trProbe(m_ratingLabel);
        rating = translated.isEmpty() ? m_ratingLabel : translated;
    }
    line(560, w3, y3, QStringLiteral("Rating"), rating,
         m_ratingLabel.isEmpty() ? kTextMuted : fundamentals_panel::ratingColour(m_ratingLabel));
    line(560, w3, y3, QStringLiteral("Mean (1-5)"),
         fundamentals_panel::formatted(figure(RatingNumeric), fundamentals_panel::Form::Fixed2), kTextPrimary);
    line(560, w3, y3, QStringLiteral("Target"),
         fundamentals_panel::formatted(figure(TargetPrice), fundamentals_panel::Form::Fixed2), kTextPrimary);
    line(560, w3, y3, QStringLiteral("Upside"), upsideText(), upsideColour());
    line(560, w3, y3, QStringLiteral("# Analysts"),
         fundamentals_panel::formatted(figure(AnalystCount), fundamentals_panel::Form::Fixed0), kTextPrimary);
    // Space between the two blocks of this column: the second title starts at y0 + 66 + 22 + 5 *
    // 21 + 10 = y0 + 203.
    y3 += 10;
    block(560, w3, y3, QStringLiteral("PROFILE & RISK"));
    rows(560, w3, y3, fundamentals_panel::kProfile);

    QFont footFont = p.font();
    footFont.setWeight(QFont::Normal);
    footFont.setPointSizeF(8.5);
    quorvane::setTracking(footFont, QFont::PercentageSpacing, 100);
    p.setFont(footFont);
    p.setPen(kTextMuted);
    // Placed from the bottom edge rather than below the blocks, so it stays put whatever the
    // column lengths.
    p.drawText(side.box(filings::span(14, h - 18, w - 15, h - 5)), leading,
               tr_("Fundamentals \u00b7 follows the active chart symbol"));
}

} // namespace quorvane
