// The industry peer comparison table; see PeerComparisonWindow.h.
#include "panels/research/PeerComparisonWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "panels/filings/filings.h"
#include "panels/research/CompanyFollow.h"
#include "panels/research/research.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"

namespace quorvane {

namespace peer_comparison_panel {

// Turns the service's peer reply into one flat list of rows and paints it as a table of fixed
// width. Symbol changes, the timer and each show all end in refresh, which leaves the request to
// the follow object; the outcome comes back through onFetched or onFetchFailed. A good reply
// replaces rows, basis and notice together, while a failed one changes the error text alone, so
// the last table stays on screen under a new status. The fetch stamp and the error text together
// decide that status.
company::FollowRules peerRules() {
    company::FollowRules rules;
    rules.path = PeerComparisonWindow::kPath;
    rules.equitiesOnly = false;
    rules.whileVisible = true;
    rules.errorKeyFails = false;
    rules.fixedQuery = {{QStringLiteral("limit"), QStringLiteral("10")}};
    return rules;
}

// A JSON number into the row's field and its flag.
void read(const QJsonValue& v, double& value, bool& has) {
    // Zero is a real figure here, so the flag alone tells a missing value. A null, an absent key
    // or a number sent as text such as "12" all leave it false.
    has = v.isDouble();
    value = has ? v.toDouble() : 0;
}

// Serves the subject and the peers alike; the caller marks the subject afterwards. A figure the
// object lacks leaves its flag false and is painted as a dash.
PeerComparisonWindow::Row companyRow(const QJsonObject& o) {
    PeerComparisonWindow::Row r;
    r.symbol = LocaleText::asGiven(o.value(QLatin1String("symbol")).toString());
    r.name = LocaleText::asGiven(o.value(QLatin1String("name")).toString());
    r.financial = o.value(QLatin1String("financial")).toBool(false);
    read(o.value(QLatin1String("revenue")), r.revenue, r.hasRevenue);
    read(o.value(QLatin1String("gross_margin")), r.grossMargin, r.hasGrossMargin);
    read(o.value(QLatin1String("rev_growth")), r.revGrowth, r.hasRevGrowth);
    read(o.value(QLatin1String("cash_conversion")), r.cashConversion, r.hasCashConversion);
    read(o.value(QLatin1String("f_score")), r.fScore, r.hasFScore);
    read(o.value(QLatin1String("z_double_prime")), r.zDoublePrime, r.hasZDoublePrime);
    return r;
}

} // namespace peer_comparison_panel

PeerComparisonWindow::PeerComparisonWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_bus(bus),
      m_follow(new company::CompanyFollow(this, peer_comparison_panel::peerRules())),
      m_errorText(feed::connectingText()) {
    // The table is 692 pixels wide from x 8 whatever the panel's width: at 560 its last three
    // columns (cash conversion, F-score, Z'') lay outside the panel.
    setMinimumSize(708, 220);
    // Qt no longer clears the background with this attribute, so paintContent has to fill its
    // whole rectangle before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_follow, &company::CompanyFollow::replied, this, &PeerComparisonWindow::onFetched);
    connect(m_follow, &company::CompanyFollow::failed, this, &PeerComparisonWindow::onFetchFailed);
    if (m_bus) {
        // The signal reports later changes only, so the symbol already on the bus is adopted
        // first.
        m_follow->adopt(m_bus->symbol());
        connect(m_bus, &SymbolBus::symbolChanged, this, &PeerComparisonWindow::setSymbol);
    }
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &PeerComparisonWindow::refresh);
    m_refreshTimer->start(kRefreshMs);
    refresh();
}

QString PeerComparisonWindow::symbol() const { return m_follow->symbol(); }

// The old rows go before the new request is sent; otherwise the last company's peers would stand
// under the new symbol until the reply came.
void PeerComparisonWindow::setSymbol(const QString& symbol) {
    if (!m_follow->take(symbol))
        return;
    m_rows.clear();
    m_peerBasis.clear();
    m_notice.clear();
    markContentDirty();
    refresh();
}

void PeerComparisonWindow::refresh() { m_follow->ask(); }

// A tick that fell while the panel was hidden brought no data, so every show asks anew instead of
// waiting up to 15 minutes.
void PeerComparisonWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

// The unit goes by the magnitude, so a negative figure scales like a positive one: -3.2e9 is
// divided by 1e9 and reads -3.2B. Below a million the figure is written whole, without a unit.
QString PeerComparisonWindow::revenueText(double v) {
    const double a = std::fabs(v);
    if (a >= 1e12)
        return QStringLiteral("%1T").arg(numtext::number(v / 1e12, 'f', 2));
    if (a >= 1e9)
        return QStringLiteral("%1B").arg(numtext::number(v / 1e9, 'f', 1));
    if (a >= 1e6)
        return QStringLiteral("%1M").arg(numtext::number(v / 1e6, 'f', 1));
    return numtext::number(v, 'f', 0);
}

// Rows are appended in display order, subject, median, then peers, and paintContent draws them in
// that order without sorting.
void PeerComparisonWindow::onFetched(const QByteArray& body) {
    QString failure;
    const std::optional<QJsonObject> doc = m_follow->document(body, &failure);
    if (!doc) {
        m_errorText = failure;
        markContentDirty();
        return;
    }
    // Cleared only once the document has proved readable, which is what keeps the last table
    // through a bad reply.
    m_rows.clear();
    m_notice.clear();
    m_peerBasis = doc->value(QLatin1String("peer_basis")).toString();
    struct Notice {
        const char* state;
        const char* text;
    };
    // A state outside this table leaves the notice empty, and the empty panel then shows its
    // waiting text. The notice is painted only when there are no rows.
    static constexpr Notice kNotices[] = {
        {"no_such_symbol", "No SEC filer matches this symbol."},
        {"no_peers", "No other filer shares this company's SIC code."},
        {"awaiting_feed", "The fundamentals table has not been built."},
        {"no_fundamentals", "No scored annual filing for this company yet."},
        {"stale", "The fundamentals table is stale."},
    };
    const QString state = doc->value(QLatin1String("data_state")).toString();
    for (const Notice& n : kNotices)
        if (state == QLatin1String(n.state))
            m_notice = LocaleText::fromEnglish(n.text);
    const QJsonObject subject = doc->value(QLatin1String("subject")).toObject();
    if (!subject.isEmpty()) {
        Row r = peer_comparison_panel::companyRow(subject);
        r.isSubject = true;
        m_rows.append(r);
    }
    const QJsonObject medians = doc->value(QLatin1String("medians")).toObject();
    if (!medians.isEmpty()) {
        Row m;
        m.isMedian = true;
        // The medians use other keys than the company rows ("cashConv" for "cash_conversion") and
        // wrap each figure in an object with its value and count. No revenue is read, so that cell
        // of the median row shows a dash.
        const auto median = [&medians](const char* key, double& value, bool& has) {
            peer_comparison_panel::read(medians.value(QLatin1String(key)).toObject().value(QLatin1String("value")),
                                        value, has);
        };
        median("grossMargin", m.grossMargin, m.hasGrossMargin);
        median("revGrowth", m.revGrowth, m.hasRevGrowth);
        median("cashConv", m.cashConversion, m.hasCashConversion);
        median("f", m.fScore, m.hasFScore);
        median("zpp", m.zDoublePrime, m.hasZDoublePrime);
        // The count comes from the gross margin median and also decides whether the row appears:
        // with n = 0 it is left out.
        const int n =
            research::wholeNumber(medians.value(QLatin1String("grossMargin")).toObject().value(QLatin1String("n")));
        m.symbol = LocaleText::fromEnglish("MEDIAN");
        // The count is captured by value because the text is made again after a language switch,
        // long after this function has returned.
        m.name = LocaleText([n] { return trCountArg("of %1 peer", "of %1 peers", n); });
        if (n >= 1)
            m_rows.append(m);
    }
    for (const QJsonValue& v : doc->value(QLatin1String("peers")).toArray())
        m_rows.append(peer_comparison_panel::companyRow(v.toObject()));
    m_lastFetch = OwnStamp::now();
    m_errorText.clear();
    markContentDirty();
}

void PeerComparisonWindow::onFetchFailed(const QString& reason) {
    m_errorText = reason;
    markContentDirty();
}

QString PeerComparisonWindow::headerStatus() const {
    // Both conditions are needed: a failure before the first reply replaces the connecting text
    // and must show as a failure though no stamp was taken. paintContent repeats this test, so the
    // two have to change together.
    if (!m_lastFetch.taken() && m_errorText == feed::connectingText())
        return m_errorText;
    return dense::freshnessStatus(m_lastFetch, m_errorText.isEmpty(), m_errorText).text;
}

void PeerComparisonWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);
    const int w = rect.width();
    const int h = rect.height();
    // Before the first answer the panel is connecting, not offline.
    dense::StatusText status{feed::connectingText(), kTextMuted};
    if (!(!m_lastFetch.taken() && m_errorText == feed::connectingText()))
        status = dense::freshnessStatus(m_lastFetch, m_errorText.isEmpty(), m_errorText);
    const int R = dense::securityHeader(p, w, QStringLiteral("PEER COMPARISON"), symbol(), {}, status.text,
                                        status.colour, QStringLiteral("view.panel.peerComparison"));
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, filings::span(16, R, w - 17, h - 1),
                           m_notice.isEmpty() ? tr_("Awaiting peer data...") : m_notice.text());
        return;
    }
    // The basis line, when there is one, pushes the table down 15 pixels, from R + 2 to R + 17.
    int y = R + 2;
    if (!m_peerBasis.isEmpty()) {
        p.setFont(uiFont(8, QFont::Normal));
        p.setPen(kTextDimmed);
        // The service's basis line ("SIC 3571 · Electronic Computers · 8 of 12 filers by revenue")
        // reads in the locale, each count in its form; the industry name stays as sent. A line
        // that holds Arabic is laid out right to left, so its parts read in their order.
        dense::fittedCaption(p, filings::span(10, R + 2, w - 11, R + 14), Qt::AlignLeft | Qt::AlignVCenter,
                             trServiceSentence(m_peerBasis));
        y = R + 17;
    }
    // These add up to 692, the width given to the column headers. A changed column also affects
    // that figure, the row band's right edge at 699 and the minimum width.
    const QList<int> widths = {70, 190, 92, 78, 82, 84, 40, 56};
    QList<Qt::Alignment> align(widths.size(), Qt::AlignRight);
    align[0] = align[1] = Qt::AlignLeft;
    const QStringList labels = {tr_("Symbol"),   tr_("Company"),   tr_("Revenue"), tr_("Gross %"),
                                tr_("Growth %"), tr_("Cash conv"), tr_("F"),       tr_("Z")};
    // A right-to-left desk reads the peers from the panel's right edge: the symbol there, the
    // Z score at the left.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    int rowY =
        dense::columnHeaders(p, side.left(8, 692), y, 692, labels, widths, -1, true, align, 6, 4, side.mirrored) + 2;
    // Left edges as a running sum from x 8: 8, 78, 268, 360 and so on to 644, where the last
    // column's 56 pixels end the table at 700.
    QList<int> colX;
    for (int x = 8, i = 0; i < widths.size(); x += widths[i], ++i)
        colX << x;
    for (int i = 0; i < m_rows.size(); ++i, rowY += 18) {
        // The bottom 18 pixels are kept for the footer, and rows that don't fit are dropped. At a
        // height of 220 the last row may start no lower than y 184.
        if (rowY + 18 > h - 18)
            break;
        const Row& r = m_rows.at(i);
        const QRect band = side.box(filings::span(8, rowY - 1, 699, rowY + 16));
        if (r.isSubject)
            p.fillRect(band, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 40));
        else if (r.isMedian)
            p.fillRect(band, kBgInput);
        else
            dense::zebraRow(p, band, i, 0.0, 0);
        const QFont font = uiFont(9, r.isSubject || r.isMedian ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        // Cells are given in left-to-right coordinates and mirrored here, so the drawing below
        // needs no case for a right-to-left desk.
        const auto at = [&](int col, int dx1, int dx2) {
            return side.box(filings::span(colX[col] + dx1, rowY, colX[col] + dx2, rowY + 17));
        };
        p.setPen(r.isMedian ? kTextMuted : kTextPrimary);
        p.drawText(at(0, 6, 69), side.align(Qt::AlignLeft | Qt::AlignVCenter), r.symbol);
        p.setPen(r.isMedian ? kTextDimmed : kTextMuted);
        p.drawText(at(1, 6, 185), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(font).elidedText(r.name.text(), Qt::ElideRight, widths[1] - 12));
        // The text is formatted before the flag is tested: a missing margin arrives as "0.0%" made
        // from its placeholder zero, and is discarded for a dimmed dash.
        const auto number = [&](int col, bool has, const QString& text, const QColor& colour) {
            p.setPen(has ? colour : kTextDimmed);
            dense::fittedFigure(p, at(col, 0, widths[col] - 5), side.align(Qt::AlignRight | Qt::AlignVCenter),
                                has ? text : QStringLiteral("-"));
        };
        number(2, r.hasRevenue && !r.isMedian, revenueText(r.revenue), kTextPrimary);
        number(3, r.hasGrossMargin, QStringLiteral("%1%").arg(numtext::number(r.grossMargin, 'f', 1)), kTextPrimary);
        // The colour follows the growth as rounded for display, so -0.04 counts as zero and takes
        // kLong, not kShort.
        number(4, r.hasRevGrowth, QStringLiteral("%1%").arg(numtext::number(r.revGrowth, 'f', 1)),
               numtext::asShown(r.revGrowth, 1) >= 0 ? kLong : kShort);
        number(5, r.hasCashConversion, numtext::number(r.cashConversion, 'f', 2), kTextPrimary);
        number(6, r.hasFScore, numtext::number(r.fScore, 'f', 0), kTextPrimary);
        // Withheld for a row the service flags as financial, even when the reply carries the
        // figure.
        number(7, r.hasZDoublePrime && !r.financial, numtext::number(r.zDoublePrime, 'f', 2), kTextPrimary);
    }
    dense::legendFooter(p, rect,
                        tr_("As-filed SEC annuals - peers by the filer's own SIC code - a dash is a figure the filing "
                            "did not carry"),
                        {}, false);
}

} // namespace quorvane
