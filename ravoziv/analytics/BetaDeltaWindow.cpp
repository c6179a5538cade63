// The beta-weighted delta window; see BetaDeltaWindow.h.
#include "analytics/BetaDeltaWindow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "analytics/BookFollow.h"
#include "analytics/BookLegs.h"
#include "analytics/barstats.h"
#include "analytics/portfolio.h"
#include "analytics/AnalyticsPaint.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "market/Instruments.h"
#include "market/PairedSeries.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "trading/panels/PositionsModel.h"

namespace quorvane {

namespace {

constexpr int64_t kDayMs = 86400000;

QString money(double v) { return numtext::dollars(analyticspaint::wholeDollars(v)); }

QColor betaSignColour(double v) { return v > 1e-9 ? kLong : (v < -1e-9 ? kShort : kTextMuted); }

} // namespace

BetaDeltaWindow::BetaDeltaWindow(EngineHandle* engine, PositionsModel* model, QWidget* parent)
    : QWidget(parent), m_read(recentBarsOf(engine)), m_model(model) {
    setMinimumSize(320, 440);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_follow = new BookFollow(this, model, kPeriodMs, [this] { recompute(); });
    // A beta taken as 1 for want of bars is measured again once they may have arrived.
    m_follow->setRetry(
        [this] { return std::any_of(m_legs.cbegin(), m_legs.cend(), [](const Leg& l) { return !l.betaEstimated; }); });
    recompute();
}

double BetaDeltaWindow::grossBetaDollars() const {
    double gross = 0.0;
    for (const Leg& l : m_legs)
        gross += std::fabs(l.betaDollars);
    return gross;
}

std::int64_t BetaDeltaWindow::neutralisingShares() const {
    return portfolio::neutralisingShares(m_net, m_referenceLast);
}

void BetaDeltaWindow::recompute() {
    m_legs.clear();
    m_unknown.clear();
    m_net = 0.0;
    if (!m_model || m_model->rowCount() == 0 || !m_read) {
        m_referenceLast = 0.0;
        update();
        return;
    }
    const int64_t day = fixedOrWallNowMs() / kDayMs;
    const auto read = [this](const QString& symbol, std::size_t count) -> std::vector<QuorvaneBar> {
        ++m_barReads;
        try {
            return m_read(count, barSymbolId(symbol));
        } catch (...) { // any failure reads as no bars
            return {};
        }
    };
    const QVector<PositionLegSnapshot> snapshot = m_model->legSnapshot();
    const auto needsBars = [&](const QString& underlying) {
        const auto it = m_betas.constFind(underlying);
        return it == m_betas.cend() || it->day != day;
    };
    bool fresh = false;
    for (const PositionLegSnapshot& s : snapshot)
        fresh = fresh || (s.qty != 0 && needsBars(optionUnderlyingSymbol(s.symbol)));

    // The whole reference history only when some beta has to be measured; its last close
    // otherwise.
    const QString reference = QString::fromLatin1(kReference);
    const std::vector<QuorvaneBar> refBars = read(reference, fresh ? kBarCount : 1);
    m_referenceLast = refBars.empty() ? 0.0 : refBars.back().close;
    const std::vector<TimedValue> refSeries = fresh ? barstats::closeSeries(refBars) : std::vector<TimedValue>{};

    for (const PositionLegSnapshot& s : snapshot) {
        if (s.qty == 0)
            continue;
        // A future of no known point value, or an option whose greeks could not be worked out, holds an
        // unknown amount: left out and named.
        if (const QString name = leftOutName(s); !name.isEmpty()) {
            m_unknown.append(name);
            continue;
        }
        Leg leg;
        leg.label = legLabel(s);
        leg.underlying = optionUnderlyingSymbol(s.symbol);
        leg.qty = s.qty;
        if (const auto it = m_betas.constFind(leg.underlying); it != m_betas.cend() && it->day == day) {
            leg.beta = it->beta;
            leg.betaEstimated = true;
        } else if (!refSeries.empty()) {
            const std::vector<TimedValue> legSeries = barstats::closeSeries(read(leg.underlying, kBarCount));
            const PairedSeries aligned = tailOf(pairByTime(refSeries, legSeries, JoinGrid::Day), portfolio::kBetaTail);
            const portfolio::BetaEstimate estimate = portfolio::betaToReference(aligned);
            leg.beta = estimate.beta;
            leg.betaEstimated = estimate.estimated;
            if (estimate.estimated)
                m_betas.insert(leg.underlying, {day, estimate.beta});
        }
        leg.dollarDelta = s.underlying * s.delta * s.multiplier;
        leg.betaDollars = leg.beta * leg.dollarDelta;
        m_net += leg.betaDollars;
        m_legs.append(leg);
    }
    update();
}

void BetaDeltaWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    analyticspaint::beginPaint(p, rect(), kBg);
    const int w = width();
    const QString title = tr_("Beta-Weighted Delta");
    if (m_legs.isEmpty() && m_unknown.isEmpty()) {
        const int h = dense::securityHeader(p, w, title, QString(), {}, tr_("NO LIVE FEED"), kTextMuted);
        dense::honestEmpty(p, QRect(16, h, w - 32, height() - h), tr_("No live feed — awaiting positions…"));
        return;
    }
    const dense::StatusText status = dense::freshnessStatus(m_follow->lastChange(), true, QString());
    const double per1 = m_net * 0.01;
    // A book of no leg counted (every one left out) has no net to state, never a flat $0.
    const bool counted = !m_legs.isEmpty();
    const auto figure = [counted](double v) { return counted ? money(v) : numtext::missing(); };
    QList<dense::HeaderField> fields{{tr_("NET $DELTA-SPY"), figure(m_net), betaSignColour(m_net)},
                                     {tr_("GROSS"), figure(grossBetaDollars()), QColor()},
                                     {tr_("PER 1% SPY"), figure(per1), betaSignColour(per1)}};
    if (!m_unknown.isEmpty())
        fields.append({tr_("LEFT OUT"), unknownLegsText(m_unknown), kWarning});
    // Every figure of the book's exposure shows: in the desk's right column the last ones go on a
    // second line.
    const int h = dense::securityHeader(p, w, title, QString(), fields, status.text, status.colour, QString(), false,
                                        true);
    const auto span = [](int x1, int x2, int y, int hh) { return QRect(QPoint(x1, y), QPoint(x2, y + hh - 1)); };
    // The value stands under its key where the column has no room for both on a line.
    QString neutralize = tr_("SPY reference unavailable");
    QColor neutralizeColour = kTextMuted;
    if (m_referenceLast > 1e-6 && counted) {
        const std::int64_t shares = neutralisingShares();
        neutralize = tr_("%1 %2 SPY @ $%3 to neutralize")
                         .arg(shares < 0 ? tr_("LONG") : tr_("SHORT"))
                         .arg(std::llabs(shares))
                         .arg(numtext::number(m_referenceLast, 'f', 2));
        neutralizeColour = kAccentMag;
    } else if (!counted) {
        neutralize = numtext::missing();
    }
    const QString neutralizeKey = tr_("Neutralize");
    const int neutralizeHeight = std::max(17, dense::kvBlockHeight(p, w - 20, neutralizeKey, neutralize, true));
    dense::kvBlock(p, span(10, w - 11, h + 4, neutralizeHeight), neutralizeKey, neutralize, neutralizeColour, true);
    const int banner = h + 8 + neutralizeHeight;
    dense::sectionBanner(p, 10, banner, w - 20, tr_("BOOK LEDGER"));
    const int y0 = banner + 15;
    // The symbol column keeps 105 px where the panel has the room and a third of the row in a
    // narrower column (the desk's right one); the four figures share what is left.
    const int symbolEnd = 12 + std::min(105, (w - 24) / 3);
    const int base = symbolEnd + 3;
    const int c = (w - 10 - base) / 4;
    // Column k's text box, and its cell (bars and heat fill the cell to the next column's edge).
    // An Arabic desk reads the ledger from the right: the symbol at the right edge, each column
    // mirrored with its alignment; each text's own letters set its direction, so a figure keeps
    // its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    const auto symbolCell = [&](int right, int y) { return side.box(span(12, right, y, 17)); };
    const auto text = [&](int k, int y) { return side.box(span(base + k * c, base - 5 + (k + 1) * c, y, 17)); };
    const auto fill = [&](int k, int y) { return side.box(span(base + k * c, base - 1 + (k + 1) * c, y, 17)); };
    const Qt::Alignment leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment trailing = side.align(Qt::AlignRight | Qt::AlignVCenter);
    p.save();
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    QFont head = p.font();
    head.setPointSizeF(8);
    head.setWeight(QFont::Bold);
    p.setFont(head);
    p.setPen(kAccent);
    dense::fittedCaption(p, symbolCell(symbolEnd, y0), leading, tr_("SYMBOL"));
    dense::fittedCaption(p, text(0, y0), trailing, tr_("QTY"));
    dense::fittedCaption(p, text(1, y0), trailing, tr_("BETA"));
    dense::fittedCaption(p, text(2, y0), trailing, tr_("$DELTA"));
    dense::fittedCaption(p, text(3, y0), trailing, tr_("$D-SPY"));

    double scale = 1e-9;
    bool anyAssumed = false;
    for (const Leg& l : m_legs) {
        scale = std::max(scale, std::fabs(l.betaDollars));
        anyAssumed = anyAssumed || !l.betaEstimated;
    }
    const QString note = anyAssumed
                             ? tr_("beta-weighted book Δ in SPY-equivalents · * too little history: beta taken as 1")
                             : tr_("beta-weighted book Δ in SPY-equivalents");
    const QList<dense::LegendKey> keys{{tr_("long"), kLong}, {tr_("short"), kShort}, {tr_("beta"), kAccentMag}};
    const int footerExtra = 14 * (dense::wholeLegendFooterLines(p, rect(), note, keys, true) - 1);
    const int shown = std::min<int>(std::max(0, (height() - y0 - 40 - footerExtra) / 17), int(m_legs.size()));
    QFont label = p.font();
    label.setPointSizeF(8.5);
    label.setWeight(QFont::Bold);
    QFont body = label;
    body.setWeight(QFont::Normal);
    for (int i = 0; i < shown; ++i) {
        const Leg& l = m_legs[i];
        const int y = y0 + 17 + 17 * i;
        dense::zebraRow(p, span(10, w - 11, y, 17), i);
        p.setFont(label);
        p.setPen(kTextPrimary);
        dense::fittedCaption(p, symbolCell(symbolEnd - 2, y), leading, l.label);
        p.setFont(body);
        p.setPen(kTextMuted);
        dense::fittedFigure(p, text(0, y), trailing, sizeStr(l.qty));
        dense::heatCellSigned(p, fill(1, y), l.beta - 1.0, 1.5);
        // A beta taken as 1 for want of history says so.
        p.setPen(l.betaEstimated ? kTextPrimary : kWarning);
        dense::fittedFigure(p, text(1, y), trailing,
                            numtext::number(l.beta, 'f', 2) + (l.betaEstimated ? QString() : QStringLiteral("*")));
        p.setPen(betaSignColour(l.dollarDelta));
        dense::fittedFigure(p, text(2, y), trailing, money(l.dollarDelta));
        dense::divergingBar(p, fill(3, y), l.betaDollars / scale);
        p.setPen(betaSignColour(l.betaDollars));
        dense::fittedFigure(p, text(3, y), trailing, money(l.betaDollars));
    }
    p.restore();
    if (shown < m_legs.size()) {
        QFont more = body;
        more.setPointSizeF(8);
        p.setFont(more);
        p.setPen(kTextMuted);
        p.drawText(span(10, w - 11, y0 + 17 + 17 * shown, 17), Qt::AlignLeft | Qt::AlignVCenter,
                   trCountArg("+%1 more...", "+%1 more...", qint64(m_legs.size() - shown)));
    }
    dense::wholeLegendFooter(p, rect(), note, keys, true);
}

} // namespace quorvane
