// The symbol profile; see SymbolProfileWindow.h. One request at start, one per symbol change
// and one every 30 minutes, shown or not.
#include "briefing/SymbolProfileWindow.h"

#include <QDateTime>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "briefing/BriefingKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace symbol_profile {

// Turns the service's fundamentals document into a painted sheet, with absent figures kept apart
// from zeros the whole way. A symbol change or the timer leads to refresh(), and the fetcher's
// signals lead to onFetched() or onFetchFailed(). These two set the profile, status and error that
// paintContent() later reads, so painting requests nothing itself. m_hasData links the steps: it
// decides between a stale sheet and an offline note, and whether the sheet is drawn at all. The
// status text is state as well, since paintContent() compares it with fixed words.
SymbolProfileWindow::Figure figure(const QJsonObject& section, const char* key) {
    const QJsonValue v = section.value(QLatin1String(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return {};
    return {v.toDouble(), true};
}

// Missing keys, nulls and numbers all come back as an empty string, which the painter treats as
// nothing to show.
QString textOf(const QJsonObject& section, const char* key) {
    const QJsonValue v = section.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// The format must take exactly one double, because the value goes to a printf-style call. Percent
// figures are printed as sent, not multiplied: 1.25 with "%.2f%%" reads "1.25%".
QString fixed(const SymbolProfileWindow::Figure& f, const char* format) {
    return f.present ? numtext::asprintf(format, f.value) : QStringLiteral("-");
}

} // namespace symbol_profile
using namespace symbol_profile;

// Works on partial documents. A section that is missing or is not an object becomes an empty
// QJsonObject, so its reads yield absent figures and empty texts instead of an error. Whether
// enough arrived is decided afterwards by hasData().
SymbolProfileWindow::Profile SymbolProfileWindow::profileOf(const QJsonObject& root) {
    const QJsonObject overview = root.value(QLatin1String("overview")).toObject();
    const QJsonObject valuation = root.value(QLatin1String("valuation")).toObject();
    const QJsonObject profitability = root.value(QLatin1String("profitability")).toObject();
    const QJsonObject consensus = root.value(QLatin1String("consensus")).toObject();
    Profile p;
    p.name = textOf(overview, "name");
    p.sector = textOf(overview, "sector");
    p.exchange = textOf(overview, "exchange");
    p.marketCap = figure(overview, "market_cap");
    p.beta = figure(overview, "beta");
    p.high52 = figure(overview, "week_52_high");
    p.low52 = figure(overview, "week_52_low");
    p.avgVolume = figure(overview, "avg_volume_30d");
    p.pe = figure(valuation, "pe_ttm");
    p.forwardPe = figure(valuation, "pe_forward");
    p.dividendYield = figure(valuation, "dividend_yield_pct");
    p.pb = figure(valuation, "pb");
    p.ps = figure(valuation, "ps");
    p.eps = figure(profitability, "eps_ttm");
    p.revenue = figure(profitability, "revenue_ttm");
    p.netMargin = figure(profitability, "net_margin_pct");
    p.roe = figure(profitability, "roe_pct");
    p.debtToEquity = figure(profitability, "debt_to_equity");
    p.rating = textOf(consensus, "rating_label");
    p.price = figure(consensus, "current_price");
    p.target = figure(consensus, "target_price");
    p.analysts = figure(consensus, "analyst_count");
    return p;
}

SymbolProfileWindow::SymbolProfileWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_bus(bus), m_fetcher(new PanelDataFetcher(this)), m_timer(new QTimer(this)),
      m_status(QStringLiteral("Connecting\u2026")) {
    setMinimumSize(640, 460);
    // Promises Qt that each paint covers the whole widget, so Qt does not erase the background
    // first. The full fill at the start of paintContent() keeps that promise; without it old
    // pixels could remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &SymbolProfileWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &SymbolProfileWindow::onFetchFailed);
    // The bus may be null. A missing bus and a bus without a symbol both fall back to the default
    // below, so the first request has a symbol to ask for.
    m_symbol = bus ? bus->symbol() : QString();
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("AAPL");
    if (bus)
        connect(bus, &SymbolBus::symbolChanged, this, &SymbolProfileWindow::onSymbolChanged);
    connect(m_timer, &QTimer::timeout, this, &SymbolProfileWindow::refresh);
    m_timer->start(kRefreshMs);
    // Comes last because the request needs m_symbol, and its outcome needs the two fetcher
    // connections made above.
    refresh();
}

void SymbolProfileWindow::refresh() {
    // Both place markers are filled by one arg() call. With two chained calls, a percent sequence
    // in the encoded symbol could be taken for a marker by the second.
    m_fetcher->fetch(QStringLiteral("%1?symbol=%2").arg(QLatin1String(kPath), briefing::pathValue(m_symbol)),
                     briefing::kServiceTimeoutMs);
}

// A reply that arrives but cannot be used takes the same route as a failed transfer, so the
// previous profile and its fetch time stay untouched. A usable reply replaces the whole profile: a
// figure it leaves out becomes absent and does not keep its former value.
void SymbolProfileWindow::onFetched(const QByteArray& body) {
    QString failure;
    const auto root = briefing::replyOrFailure(body, &failure);
    if (!root) {
        onFetchFailed(failure);
        return;
    }
    m_profile = profileOf(*root);
    // Must follow the new profile and precede the status, which is chosen from it. A well-formed
    // document without price, market capitalisation or trailing P/E gives "NO DATA".
    m_hasData = m_profile.hasData();
    m_status = m_hasData ? QStringLiteral("LIVE") : QStringLiteral("NO DATA");
    m_lastFetch = OwnStamp::now();
    m_error.clear();
    markContentDirty();
}

// Keeps m_profile and m_hasData as they are. After a good reply the sheet stays up under "STALE -
// ..."; before one, paintContent() shows the "OFFLINE - ..." text in place of the sheet.
void SymbolProfileWindow::onFetchFailed(const QString& message) {
    m_error = message;
    m_status = (m_hasData ? QStringLiteral("STALE - %1") : QStringLiteral("OFFLINE - %1")).arg(message);
    markContentDirty();
}

void SymbolProfileWindow::onSymbolChanged(const QString& symbol) {
    // An empty symbol cannot be asked for, and a repeat of the current one would blank a good
    // sheet for nothing.
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    // The old figures remain in m_profile, but with this flag down paintContent() returns before
    // drawing them under the new symbol's name. It also makes a failure that follows read as
    // offline and not as stale.
    m_hasData = false;
    m_status = QStringLiteral("Connecting...");
    markContentDirty();
    refresh();
}

// Lays the sheet out from top to bottom, each block starting where the one before it ended. The
// header is drawn in every state; the rest needs m_hasData. Optional blocks depend on their
// figures being present or on the height left above the footer.
void SymbolProfileWindow::paintContent(QPainter& p, const QRect& rect) {
    const int w = rect.width();
    const int h = rect.height();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const Profile& f = m_profile;

    QString status = m_status;
    QColor statusColour = kTextMuted;
    // The match is on the literal set in onFetched(), so the two must change together. While live,
    // the text and colour come from the age of the last fetch; other statuses are shown as stored,
    // in the muted colour.
    if (m_hasData && m_status == QLatin1String("LIVE")) {
        const dense::StatusText fresh = dense::freshnessStatus(m_lastFetch, true, m_error);
        status = fresh.text;
        statusColour = fresh.colour;
    }
    QList<dense::HeaderField> fields;
    if (m_hasData) {
        // An absent header figure is passed as an empty string, whereas the tables below print
        // "-".
        fields.append(
            {QStringLiteral("LAST"), f.price.present ? numtext::number(f.price.value, 'f', 2) : QString(), {}});
        fields.append({QStringLiteral("MKT CAP"),
                       f.marketCap.present ? dense::fmtCompactDollars(f.marketCap.value) : QString(),
                       {}});
    }
    // The returned height is the base for the blocks below, so the header has to be drawn before
    // they can be placed.
    const int H = dense::securityHeader(p, w, QStringLiteral("SYMBOL PROFILE"), m_symbol, fields, status, statusColour);
    if (!m_hasData) {
        // The offline status is English and looked up; the waiting note has the symbol filled in.
        const bool offline = m_status.startsWith(QLatin1String("OFFLINE"));
        dense::honestEmpty(p, briefing::edges(rect.left() + 16, rect.top() + H, rect.right() - 16, rect.bottom()),
                           offline ? m_status : tr_("Awaiting fundamentals for %1...").arg(m_symbol), !offline);
        return;
    }

    // The sector is a word of the service's fixed list and reads in the trader's language; the
    // company and its exchange are names and stay as sent.
    QStringList parts;
    // An empty sector skips the translation lookup. Empty parts are then dropped, so a missing
    // sector leaves no doubled separator between name and exchange.
    for (const QString& s : {f.name, f.sector.isEmpty() ? f.sector : trShown(f.sector), f.exchange})
        if (!s.isEmpty())
            parts.append(s);
    if (!parts.isEmpty()) {
        QFont sub = uiFont(8);
        sub.setPointSizeF(8.5);
        p.setFont(sub);
        p.setPen(kTextMuted);
        p.drawText(briefing::edges(12, H + 4, w - 13, H + 19), int(Qt::AlignLeft | Qt::AlignVCenter),
                   parts.join(QStringLiteral("  -  ")));
    }
    // The subtitle's strip is reserved even when there was nothing to write in it, so the blocks
    // below do not shift with the name.
    int y = H + 22;
    // The strict low < high test keeps the division below from having a zero divisor and also
    // drops a reversed range. Without a price there is no marker to place, so the whole block is
    // left out.
    if (f.high52.present && f.low52.present && f.low52.value < f.high52.value && f.price.present) {
        const int b = dense::sectionBanner(p, 10, y, w - 20, QStringLiteral("52-WEEK RANGE"), 15);
        p.setFont(uiFont(8));
        const QRect line = briefing::edges(12, b + 2, w - 13, b + 15);
        p.setPen(kShort);
        p.drawText(line, int(Qt::AlignLeft | Qt::AlignVCenter), numtext::asprintf("%.2f", f.low52.value));
        p.setFont(uiFont(8, QFont::Bold));
        p.setPen(kTextPrimary);
        p.drawText(line, int(Qt::AlignHCenter | Qt::AlignVCenter), numtext::asprintf("%.2f", f.price.value));
        p.setFont(uiFont(8));
        p.setPen(kLong);
        p.drawText(line, int(Qt::AlignRight | Qt::AlignVCenter), numtext::asprintf("%.2f", f.high52.value));
        // Position of the price within the range, 0 at the low and 1 at the high. With a low of
        // 100, a high of 200 and a price of 160 it is 0.6, so the bar takes kLong; below 0.5 it
        // takes kShort. A price outside the range still gets a colour, as only the halfway test
        // matters here.
        const double where = (f.price.value - f.low52.value) / (f.high52.value - f.low52.value);
        dense::rangeBar(p, briefing::edges(12, b + 16, w - 13, b + 25), f.low52.value, f.high52.value, f.price.value, 0,
                        where >= 0.5 ? kLong : kShort);
        y = b + 30;
    }

    struct Row {
        const char* label;
        QString value;
        QColor colour;
    };
    // Two equal columns with margins of 10 and a gap of 10. At a width of 640 each is 305 wide:
    // the left starts at 10, the right at 325 and ends at 630.
    const int cw = (w - 30) / 2;
    // Captures y by reference and does not move it, so both tables start level. It returns the y
    // just under its last row, which places the consensus block.
    const auto table = [&](int x, const char* title, const QList<Row>& rows) {
        int ry = dense::sectionBanner(p, x, y, cw, QString::fromLatin1(title), 15);
        for (int i = 0; i < rows.size(); ++i) {
            const QRect r(x, ry, cw, 16);
            dense::zebraRow(p, r, i);
            dense::kvRow(p, r, QString::fromLatin1(rows[i].label), rows[i].value, rows[i].colour);
            ry += 16;
        }
        return ry;
    };
    const int leftEnd = table(
        10, "VALUATION",
        {{"P/E (TTM)", fixed(f.pe, "%.1f"), kTextPrimary},
         {"Fwd P/E", fixed(f.forwardPe, "%.1f"), kTextPrimary},
         {"P/B", fixed(f.pb, "%.2f"), kTextPrimary},
         {"P/S", fixed(f.ps, "%.2f"), kTextPrimary},
         {"Div Yield", fixed(f.dividendYield, "%.2f%%"),
          f.dividendYield.present && f.dividendYield.value > 0 ? kLong : kTextPrimary},
         {"Beta", fixed(f.beta, "%.2f"), f.beta.present && std::fabs(f.beta.value) > 1.2 ? kAccent : kTextPrimary}});
    // Zero counts as a gain. An absent figure would too, so the callers test presence first and
    // use the neutral colour for it.
    const auto signedColour = [](const Figure& v) { return v.present && v.value < 0 ? kShort : kLong; };
    const int rightEnd = table(
        cw + 20, "PROFITABILITY",
        {{"EPS (TTM)", fixed(f.eps, "$%.2f"), kTextPrimary},
         {"Revenue", f.revenue.present ? dense::fmtCompactDollars(f.revenue.value) : QStringLiteral("-"), kTextPrimary},
         {"Net Margin", fixed(f.netMargin, "%.1f%%"), f.netMargin.present ? signedColour(f.netMargin) : kTextPrimary},
         {"ROE", fixed(f.roe, "%.1f%%"), f.roe.present ? signedColour(f.roe) : kTextPrimary},
         {"Debt/Eq", fixed(f.debtToEquity, "%.2f"),
          f.debtToEquity.present && f.debtToEquity.value > 2 ? kAccent : kTextPrimary},
         {"Avg Vol 30D", f.avgVolume.present ? dense::fmtCompactCount(f.avgVolume.value) : QStringLiteral("-"),
          kTextMuted}});

    const int E = std::min(leftEnd, rightEnd);
    // The 36 covers the gap of 4, the 15 given to the banner and one row of 16, so the heading
    // does not appear without room for a row. The 17 at the bottom is kept for the legend.
    if (E + 36 < h - 17) {
        int ry = dense::sectionBanner(p, 10, E + 4, w - 20, QStringLiteral("CONSENSUS"), 15);
        const QString rating = f.rating.isEmpty() ? QStringLiteral("-") : f.rating;
        // Matches part of the raw service word, so "STRONG BUY" is coloured like "BUY". The test
        // must stay on the untranslated rating, as a translated one need not contain these words.
        const QColor ratingColour =
            rating.contains(QLatin1String("BUY")) ? kLong : (rating.contains(QLatin1String("SELL")) ? kShort : kChart4);
        // The service's consensus word ("HOLD", "BUY") in the trader's language where it has it.
        const QString ratingShown = trShown(rating);
        QString target = QStringLiteral("-");
        QColor targetColour = kTextPrimary;
        if (f.target.present) {
            target = numtext::number(f.target.value, 'f', 2);
            // The percentage needs a positive price to divide by; otherwise the target stands
            // alone. A target of 110 against a price of 100 reads "110.00  (+10%)".
            if (f.price.present && f.price.value > 0) {
                const double upside = (f.target.value / f.price.value - 1) * 100;
                target += numtext::asprintf("  (%+.0f%%)", upside);
                targetColour = upside >= 0 ? kLong : kShort;
            }
        }
        // The bound comes before the cast because converting a double too large for the integer
        // type is undefined. Fractions are cut, so 12.7 shows as 12.
        const QString analysts = f.analysts.present && std::fabs(f.analysts.value) < 1e9
                                     ? QString::number(static_cast<long long>(f.analysts.value))
                                     : QStringLiteral("-");
        const Row rows[] = {{"Rating", ratingShown, ratingColour},
                            {"Price Target", target, targetColour},
                            {"Analysts", analysts, kTextPrimary}};
        for (int i = 0; i < 3; ++i) {
            // Rows that would run into the footer are dropped whole, the last ones first.
            if (ry + 16 > h - 17)
                break;
            const QRect r(10, ry, w - 20, 16);
            dense::zebraRow(p, r, i);
            dense::kvRow(p, r, QString::fromLatin1(rows[i].label), rows[i].value, rows[i].colour);
            ry += 16;
        }
    }
    dense::legendFooter(p, rect, QStringLiteral("per-symbol fundamentals"),
                        {{QStringLiteral("gain/buy"), kLong},
                         {QStringLiteral("loss/sell"), kShort},
                         {QStringLiteral("watch"), kAccent}});
}

} // namespace quorvane
