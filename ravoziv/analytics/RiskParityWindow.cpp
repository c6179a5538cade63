// The risk parity calculator; see RiskParityWindow.h.
#include "analytics/RiskParityWindow.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "analytics/barstats.h"
#include "analytics/AnalyticsPaint.h"
#include "market/Instruments.h"
#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "engine_bridge/EngineError.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

using analyticspaint::edges;

namespace {

const char* const kParityStyle =
    "QWidget { background:#0E1014; color:#D8DCE2; }QLabel#title { color:#E8ECF2; font-size:13pt; font-weight:700; "
    "}QLabel#statKey { color:#80868F; font-size:9.5pt; }QLineEdit, QDoubleSpinBox { background:#1A1E25;   "
    "border:1px solid #2A2F36; padding:3px 6px; color:#D8DCE2; }QFrame#sep { background:#26262e; max-height:1px; }";

} // namespace

// The last 60 bars as they are held: each return is a day's, as the √252 annualises it. Thinning
// the bar feed's two years of daily bars to 60 would make each return span nine or more sessions
// and the σ column read three times what the legs move (ES's 15 % as about 45 %), and would
// date a leg by the first day of its last thinned bar.
RiskParityWindow::RiskParityWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_read(recentBarsOf(engine)) {
    setMinimumSize(720, 420);
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildUi();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &RiskParityWindow::onTick);
    m_timer->start(kPeriodMs);
    recompute();
}

void RiskParityWindow::buildUi() {
    setStyleSheet(QString::fromLatin1(kParityStyle));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 10, 12, 10);
    root->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Risk Parity Calculator"), this);
    title->setObjectName(QStringLiteral("title"));
    root->addWidget(title);
    auto* sep = new QFrame(this);
    sep->setObjectName(QStringLiteral("sep"));
    sep->setFrameShape(QFrame::HLine);
    root->addWidget(sep);

    auto* inputs = new QHBoxLayout;
    auto* symbolsKey = new QLabel(QStringLiteral("Symbols (comma-sep):"), this);
    symbolsKey->setObjectName(QStringLiteral("statKey"));
    inputs->addWidget(symbolsKey);
    m_symbols = new QLineEdit(QStringLiteral("ES, NQ, GC, CL, BTC"), this);
    m_symbols->setMaxLength(120);
    inputs->addWidget(m_symbols, 1);
    auto* totalKey = new QLabel(QStringLiteral("Total $:"), this);
    totalKey->setObjectName(QStringLiteral("statKey"));
    inputs->addWidget(totalKey);
    m_total = new FigureSpinBox(this);
    m_total->setRange(1000, 1000000000);
    m_total->setDecimals(0);
    m_total->setValue(100000);
    m_total->setPrefix(QStringLiteral("$ "));
    m_total->setSingleStep(10000);
    inputs->addWidget(m_total);
    root->addLayout(inputs);

    auto* results = new QHBoxLayout;
    auto* basketKey = new QLabel(QStringLiteral("Basket σ (ann):"), this);
    basketKey->setObjectName(QStringLiteral("statKey"));
    results->addWidget(basketKey);
    m_basketLabel = new QLabel(QStringLiteral("—"), this);
    m_basketLabel->setStyleSheet(QStringLiteral("color:#FF6B35; font-size:11pt; font-weight:700;"));
    results->addWidget(m_basketLabel);
    results->addSpacing(20);
    auto* divKey = new QLabel(QStringLiteral("Diversification:"), this);
    divKey->setObjectName(QStringLiteral("statKey"));
    results->addWidget(divKey);
    m_diversificationLabel = new QLabel(QStringLiteral("—"), this);
    m_diversificationLabel->setStyleSheet(QStringLiteral("color:#3B82F6; font-size:11pt; font-weight:700;"));
    results->addWidget(m_diversificationLabel);
    results->addStretch(1);
    root->addLayout(results);
    root->addStretch(1);

    connect(m_symbols, &QLineEdit::textChanged, this, &RiskParityWindow::onInputsChanged);
    connect(m_total, &QDoubleSpinBox::valueChanged, this, &RiskParityWindow::onInputsChanged);
}

void RiskParityWindow::onTick() {
    if (!isVisible())
        return;
    recompute();
    markContentDirty();
}

void RiskParityWindow::onInputsChanged() {
    recompute();
    markContentDirty();
}

QStringList RiskParityWindow::basket() const {
    QStringList symbols;
    for (const QString& piece : m_symbols->text().split(QLatin1Char(','))) {
        const QString s = piece.trimmed().toUpper();
        if (!s.isEmpty())
            symbols.append(s);
    }
    return symbols;
}

double RiskParityWindow::diversification() const { return m_basketSigma > 1e-9 ? m_avgLegSigma / m_basketSigma : 0.0; }

void RiskParityWindow::clearLabels() {
    // A basket that gives no legs shows nothing of the one before it.
    m_basketLabel->setText(QStringLiteral("—"));
    m_diversificationLabel->setText(QStringLiteral("—"));
    m_diversificationLabel->setStyleSheet(QStringLiteral("color:#3B82F6; font-size:11pt; font-weight:700;"));
}

void RiskParityWindow::recompute() {
    m_rows.clear();
    m_basketSigma = 0.0;
    m_avgLegSigma = 0.0;
    if (!m_read) {
        clearLabels();
        return;
    }
    const QStringList symbols = basket();
    int unavailable = 0;
    int64_t oldest = std::numeric_limits<int64_t>::max();
    // A leg dropped in silence would hand its share of the total to the others while the trader
    // reads the table as the whole basket: each is named with its reason, in English here and in
    // the desk's language whenever the note is read.
    std::vector<std::pair<QString, const char*>> leftOut;
    for (const QString& symbol : symbols) {
        std::vector<QuorvaneBar> bars;
        try {
            bars = m_read(kBarCount, barSymbolId(symbol));
        } catch (const EngineError&) {
            ++unavailable;
            leftOut.emplace_back(symbol, QT_TR_NOOP("read refused"));
            continue;
        }
        std::vector<double> closes;
        closes.reserve(bars.size());
        for (const QuorvaneBar& b : bars)
            closes.push_back(b.close);
        const std::optional<double> sigma = barstats::annualisedSigma(closes);
        if (!sigma) {
            // A leg whose closes never move has no volatility to weigh it by: 1/σ would take
            // the whole total.
            const bool tooFew = barstats::whyNoSigma(closes) == barstats::NoSigma::TooFew;
            leftOut.emplace_back(symbol, bars.empty() ? QT_TR_NOOP("no bars")
                                         : tooFew     ? QT_TR_NOOP("too few bars")
                                                      : QT_TR_NOOP("no price move"));
            continue;
        }
        Row row;
        row.symbol = symbol;
        row.sigma = *sigma;
        row.invSigma = 1.0 / *sigma;
        row.price = bars.back().close;
        const int64_t t = bars.back().time;
        oldest = std::min(oldest, t <= 1000000000000LL ? t * 1000 : t / 1000 * 1000);
        m_rows.append(row);
    }
    const QString status =
        // English says "1/5 symbols" for every count; elsewhere the symbols and their adjective agree
        // with the ones missing ("1/5 symbole indisponible").
        unavailable > 0 ? trCount("%1/%2 symbols unavailable", "%1/%2 symbols unavailable", unavailable)
                              .arg(unavailable)
                              .arg(symbols.size())
                        : QString();
    m_leftOut = leftOut.empty() ? LocaleText() : LocaleText([leftOut] {
        QStringList parts;
        for (const auto& [symbol, why] : leftOut)
            parts.append(tr_("%1 left out: %2").arg(symbol, tr_(why)));
        return parts.join(QStringLiteral("  ·  "));
    });
    if (m_rows.isEmpty()) {
        if (unavailable > 0)
            m_statusText = status;
        clearLabels();
        return;
    }
    m_oldestBarMs = oldest;
    m_statusText = status;
    std::vector<double> sigmas;
    std::vector<double> unitValues;
    for (Row& r : m_rows) {
        sigmas.push_back(r.sigma);
        // A contract's units are its point value in dollars, not its price: the default basket's
        // ES at 5000 is 250 000 dollars a contract, and $20 000 buys 0.08 of one, not 4.
        const std::optional<double> unit = dollarValueOfUnit(r.symbol, r.price);
        r.unitsKnown = unit.has_value();
        unitValues.push_back(unit.value_or(0.0));
    }
    const barstats::ParityAllocation a = barstats::riskParity(sigmas, unitValues, m_total->value());
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i].weight = a.weight[std::size_t(i)];
        m_rows[i].alloc = a.alloc[std::size_t(i)];
        m_rows[i].shares = a.shares[std::size_t(i)];
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& x, const Row& y) { return x.weight > y.weight; });
    m_avgLegSigma = a.avgLegSigma;
    m_basketSigma = a.basketSigma;
    m_basketLabel->setText(numtext::asprintf("%.2f%%", m_basketSigma * 100.0));
    const double d = a.diversification;
    m_diversificationLabel->setText(numtext::asprintf("%.2fx", d));
    const char* colour = d >= 1.5 ? "#3b82f6" : (d >= 1.2 ? "#ff6b35" : "#e09a6f");
    m_diversificationLabel->setStyleSheet(
        QStringLiteral("color:%1; font-size:11pt; font-weight:700;").arg(QLatin1String(colour)));
}

void RiskParityWindow::paintContent(QPainter& p, const QRect& rect) {
    analyticspaint::beginPaint(p, rect, kBg);
    const int width = rect.width();
    const int height = rect.height();
    if (m_rows.isEmpty()) {
        // A typed basket none of whose legs can be weighed says why, not that nothing was typed.
        dense::honestEmpty(p, edges(12, width - 13, 122, height - 1),
                           m_leftOut.isEmpty() ? tr_("Enter symbols above...") : m_leftOut.text());
        return;
    }
    // The banner's band, its words painted with the status beside them: painted over the banner, a
    // failure's long reason ran over "PORTFOLIO RISK" and lost its own word off the edge.
    dense::sectionBanner(p, 12, 122, width - 24, QString(), 15, true);
    // Placed left to right once; an Arabic desk reads the tiles and the allocation from the right,
    // the symbol first, each bar growing the way its row reads.
    const dense::TableSpan side = dense::tableSpan(p, 0, width);
    const dense::StatusText fresh = dense::freshnessStatus(m_oldestBarMs, true, m_statusText, fixedOrWallNowMs());
    QFont status = p.font();
    status.setPointSizeF(8.5);
    status.setWeight(QFont::Normal);
    dense::titleWithStatus(p, side, edges(20, width - 13, 122, 136),
                           {tr_("PORTFOLIO RISK"), dense::sectionBannerFont(p.font()), kSpark,
                            dense::statusTranslation(fresh.text), status, fresh.colour});
    p.setFont(status);

    const int tile = (width - 36) / 3;
    const double d = diversification();
    dense::statTile(p, side.box(QRect(12, 139, tile, 38)), tr_("BASKET SIGMA (ANN)"),
                    numtext::asprintf("%.2f%%", m_basketSigma * 100.0), kTextPrimary);
    dense::statTile(p, side.box(QRect(12 + tile + 6, 139, tile, 38)), tr_("DIVERSIFICATION"),
                    numtext::asprintf("%.2fx", d), d >= 1.5 ? kLong : (d >= 1.2 ? kAccent : kShort));
    dense::statTile(p, side.box(QRect(12 + 2 * (tile + 6), 139, tile, 38)), tr_("AVG LEG SIGMA"),
                    numtext::asprintf("%.2f%%", m_avgLegSigma * 100.0), kTextMuted);
    dense::sectionBanner(p, 12, 181, width - 24, tr_("INVERSE-VOL ALLOCATION"));

    QFont head = p.font();
    head.setPointSizeF(8.5);
    head.setWeight(QFont::Bold);
    p.setFont(head);
    p.setPen(kAccent);
    p.drawText(side.box(edges(12, 76, 196, 211)), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Symbol"));
    const struct {
        int x1, x2;
        QString text;
    } cols[] = {{80, 154, tr_("Sigma")},
                {158, 218, tr_("1/Sigma")},
                {222, 334, tr_("Weight %")},
                {338, 452, tr_("$ Alloc")},
                {456, 544, tr_("Shares")}};
    for (const auto& c : cols)
        p.drawText(side.box(edges(c.x1, c.x2, 196, 211)), side.align(Qt::AlignRight | Qt::AlignVCenter), c.text);
    p.setPen(QPen(kBorder, 1));
    const QRect underHeads = side.box(edges(12, 548, 212, 212));
    p.drawLine(underHeads.left(), 212, underHeads.right(), 212);

    double maxSigma = 0.0;
    double maxWeight = 0.0;
    for (const Row& r : m_rows) {
        maxSigma = std::max(maxSigma, r.sigma);
        maxWeight = std::max(maxWeight, r.weight);
    }
    if (!(maxSigma > 1e-9))
        maxSigma = 1.0;
    QFont body = head;
    body.setWeight(QFont::Normal);
    int nextY = 215;
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = 215 + 16 * i;
        if (y + 16 > height - 17)
            break;
        nextY = y + 16;
        const Row& r = m_rows[i];
        dense::zebraRow(p, side.box(edges(12, 547, y, y + 15)), i);
        const auto cell = [&](int x1, int x2, const QString& text, const QColor& c, Qt::Alignment align) {
            p.setPen(c);
            p.drawText(side.box(edges(x1, x2, y, y + 15)), side.align(align | Qt::AlignVCenter), text);
        };
        p.setFont(head);
        cell(12, 76, r.symbol.left(7), kAccent, Qt::AlignLeft);
        p.setFont(body);
        dense::heatCell(p, side.box(edges(80, 157, y, y + 15)), std::clamp(1.0 - r.sigma / maxSigma, 0.0, 1.0));
        cell(80, 154, numtext::asprintf("%.1f%%", r.sigma * 100.0), kTextPrimary, Qt::AlignRight);
        cell(158, 218, numtext::asprintf("%.3f", r.invSigma), kTextMuted, Qt::AlignRight);
        side.paintTurned(p, edges(224, 335, y + 2, y + 13), [&](const QRect& bar) {
            dense::dataBar(p, bar, maxWeight > 0 ? r.weight / maxWeight : 0.0, kAccent);
        });
        p.setFont(head);
        cell(222, 334, numtext::asprintf("%.1f%%", r.weight * 100.0), kTextPrimary, Qt::AlignRight);
        cell(338, 452, dense::fmtCompactDollars(r.alloc), kLong, Qt::AlignRight);
        p.setFont(body);
        cell(456, 544,
             !r.unitsKnown       ? QStringLiteral("—")
             : r.shares >= 100 ? numtext::asprintf("%.0f", r.shares)
                               : numtext::asprintf("%.2f", r.shares),
             kTextSecondary, Qt::AlignRight);
    }
    if (!m_leftOut.isEmpty() && nextY + 18 <= height - 17) {
        p.setFont(body);
        p.setPen(kSpark);
        p.drawText(side.box(edges(12, width - 13, nextY + 2, nextY + 17)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   m_leftOut.text());
    }
    dense::legendFooter(p, rect,
                        tr_("inverse-vol weighting: w ~ 1/sigma - diversification >= 1.5x = "
                            "well-diversified - sorted by weight"),
                        {{tr_("low vol"), kLong}, {tr_("high vol"), kShort}, {tr_("weight"), kAccent}});
}

} // namespace quorvane
