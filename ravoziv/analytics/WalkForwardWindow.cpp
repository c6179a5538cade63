// The walk-forward window and its statistics panel; see WalkForwardWindow.h.
#include "analytics/WalkForwardWindow.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "core/FigureSpinBox.h"
#include "core/MonoFont.h"
#include "analytics/AnalyticsPaint.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "engine_bridge/EngineError.h"
#include "market/NewYorkClock.h"
#include "render/TextPlace.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"

namespace quorvane {

using analyticspaint::edges;

namespace {

QColor sharpeColour(double v) { return v >= 0 ? kLong : kShort; }

// A Sharpe ratio as the ledger shows it; a half with too few trading days says so.
QString sharpeText(const std::optional<double>& v) { return v ? numtext::asprintf("%+.2f", *v) : tr_("too few days"); }
QColor sharpeColour(const std::optional<double>& v) { return v ? sharpeColour(*v) : kTextMuted; }

QString levelsText(const barstats::WalkWindow& r) {
    return QStringLiteral("%1 / %2").arg(r.entryLevel).arg(r.exitLevel);
}
std::optional<double> sharpeChange(const barstats::WalkWindow& r) {
    return r.isSharpe && r.oosSharpe ? std::optional<double>(*r.oosSharpe - *r.isSharpe) : std::nullopt;
}

const char* const kWalkForwardStyle =
    "QLabel#inputKey { color:#a0a5aa; font-family:'Tahoma','Verdana','Segoe UI','Arial',"
    "sans-serif; font-size:8pt; }"
    "QSpinBox { background:#0a0a0c; border:1px solid #1a1a1e; border-radius:0; padding:1px "
    "3px; color:#f0f0f0; font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; "
    "font-size:8pt; }"
    "QPushButton { background:#14141a; border:none; border-radius:0; padding:2px 10px; "
    "color:#a0a5aa; font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; "
    "font-size:8pt; }"
    "QPushButton:hover { background:#1e1e25; color:#f0f0f0; }"
    "QFrame#sep { background:#1a1a1e; max-height:1px; }";

} // namespace

// ---- the statistics panel ----

WalkForwardStatsPanel::WalkForwardStatsPanel(QWidget* parent) : QWidget(parent), m_repaintTimer(new QTimer(this)) {
    setMinimumHeight(320);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_repaintTimer->start(1000);
}

void WalkForwardStatsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    analyticspaint::beginPaint(p, rect(), kBgCard);
    const int width = this->width();
    const int height = this->height();
    QString status = tr_("READY");
    QColor statusColour = kTextMuted;
    QList<dense::HeaderField> fields;
    if (agg.hasResults) {
        const dense::StatusText fresh = dense::freshnessOfAge(
            ranAtSteadyMs ? std::optional<int64_t>(steady() - *ranAtSteadyMs) : std::nullopt, true, QString());
        status = QStringLiteral("%1 · %2").arg(tr_(agg.verdict), trStatus(fresh.text));
        statusColour = agg.verdictColor;
        // Without a window whose halves both have a Sharpe there is no average to show: the
        // header's empty value reads "—".
        const bool any = agg.counted > 0;
        // Over an in-sample Sharpe of 0 (a rule that never traded there) the efficiency is no
        // ratio at all: "0.00" would read as an edge that vanished out of sample.
        const bool ratio = any && std::fabs(agg.avgIsSharpe) > 1e-9;
        fields = {
            {tr_("WF EFFICIENCY"), ratio ? numtext::asprintf("%.2f", agg.efficiency) : QString(), agg.verdictColor},
            {tr_("AVG IS SHARPE"), any ? numtext::asprintf("%+.2f", agg.avgIsSharpe) : QString(),
             sharpeColour(agg.avgIsSharpe)},
            {tr_("AVG OOS SHARPE"), any ? numtext::asprintf("%+.2f", agg.avgOosSharpe) : QString(),
             sharpeColour(agg.avgOosSharpe)}};
    }
    const int h = dense::securityHeader(p, width, tr_("WALK-FORWARD"), symbol, fields, status, statusColour);
    if (!agg.hasResults) {
        dense::honestEmpty(p, edges(16, width - 17, h, height - 1),
                           tr_("Run Walk-Forward to analyze in-sample vs out-of-sample robustness across "
                               "rolling windows. No results until a run completes."));
        return;
    }
    const int k = int(agg.windows.size());
    dense::sectionBanner(p, 10, h + 4, width - 20, tr_("PER-WINDOW SHARPE"));
    const int y1 = h + 19;
    const int c = height - 1 - y1 - 16 * std::min(k, 12) - 43;
    int y = y1;
    if (c >= 60) {
        const int ch = std::min(c, 150);
        drawPairedSharpe(p, edges(10, width - 11, y1, y1 + ch - 1));
        y = y1 + ch + 6;
    }
    if (y + 30 < height - 17) {
        dense::sectionBanner(p, 10, y, width - 20, tr_("WINDOW LEDGER"));
        const int y2 = y + 15;
        p.setFont(monoFont(8, false));
        const int rows = std::min(k, (height - 30 - y2) / 16);
        const LedgerColumns cols = ledgerColumns(p, width, rows);
        // A right-to-left language reads the ledger from the right: the columns mirror with it.
        const bool mirrored = p.layoutDirection() == Qt::RightToLeft;
        const auto cell = [&](const QRect& box, int top, int bottom) {
            const QRect r = edges(box.left(), box.right(), top, bottom);
            return mirrored ? QRect(width - r.x() - r.width(), r.y(), r.width(), r.height()) : r;
        };
        const auto put = [&](const QRect& box, int top, int bottom, Qt::Alignment align, const QString& text) {
            dense::fittedCaption(p, cell(box, top, bottom), align | Qt::AlignVCenter, text);
        };
        // A Sharpe keeps its sign in front on either desk; "too few days" reads as words.
        const auto figure = [&](const QRect& box, int top, int bottom, const std::optional<double>& v,
                                const QString& text) {
            if (v)
                dense::fittedFigure(p, cell(box, top, bottom), Qt::AlignRight | Qt::AlignVCenter, text);
            else
                put(box, top, bottom, Qt::AlignRight, text);
        };
        p.setPen(kAccent);
        put(cols.window, y2, y2 + 12, Qt::AlignLeft, tr_("WINDOW"));
        put(cols.levels, y2, y2 + 12, Qt::AlignHCenter, tr_("OS / OB"));
        put(cols.is, y2, y2 + 12, Qt::AlignRight, tr_("IS"));
        put(cols.oos, y2, y2 + 12, Qt::AlignRight, tr_("OOS"));
        put(cols.delta, y2, y2 + 12, Qt::AlignRight, QStringLiteral("Δ"));
        for (int i = 0; i < rows; ++i) {
            const barstats::WalkWindow& r = agg.windows[std::size_t(i)];
            const int top = y2 + 13 + 16 * i;
            dense::zebraRow(p, edges(10, width - 11, top, top + 14), i, 0, 0);
            p.setPen(kTextPrimary);
            put(cols.window, top, top + 14, Qt::AlignLeft, QStringLiteral("W%1").arg(r.index + 1));
            p.setPen(kTextMuted);
            put(cols.levels, top, top + 14, Qt::AlignHCenter, levelsText(r));
            p.setPen(sharpeColour(r.isSharpe));
            figure(cols.is, top, top + 14, r.isSharpe, sharpeText(r.isSharpe));
            p.setPen(sharpeColour(r.oosSharpe));
            figure(cols.oos, top, top + 14, r.oosSharpe, sharpeText(r.oosSharpe));
            const std::optional<double> d = sharpeChange(r);
            p.setPen(sharpeColour(d));
            figure(cols.delta, top, top + 14, d, d ? numtext::asprintf("%+.2f", *d) : QStringLiteral("—"));
        }
    }
    dense::legendFooter(p, rect(), tr_("walk-forward robustness · IS optimise → OOS validate"),
                        {{tr_("gain/held"), kLong}, {tr_("caution"), kWarning}, {tr_("loss/decayed"), kShort}});
}

// The ledger's columns as boxes across the row (inclusive x, before any mirroring): the window at
// the left, its levels centred, the two Sharpe ratios and their change right-aligned at the column
// ends. A column's widest text (a translated heading, "too few days") first moves the centred
// levels to the left; only what still has no room is set smaller or elided, so no column runs into
// its neighbour.
WalkForwardStatsPanel::LedgerColumns WalkForwardStatsPanel::ledgerColumns(const QPainter& p, int width,
                                                                          int rows) const {
    constexpr int kGap = 6;
    const QFontMetricsF fm(p.font());
    double windowNeed = fm.horizontalAdvance(tr_("WINDOW"));
    double levelsNeed = fm.horizontalAdvance(tr_("OS / OB"));
    double isNeed = fm.horizontalAdvance(tr_("IS"));
    for (int i = 0; i < rows; ++i) {
        const barstats::WalkWindow& r = agg.windows[std::size_t(i)];
        windowNeed = std::max(windowNeed, fm.horizontalAdvance(QStringLiteral("W%1").arg(r.index + 1)));
        levelsNeed = std::max(levelsNeed, fm.horizontalAdvance(levelsText(r)));
        isNeed = std::max(isNeed, fm.horizontalAdvance(sharpeText(r.isSharpe)));
    }
    const int left = 14, right = width - 15;
    const int wp = width - 28;
    const int isEnd = 14 + int(std::floor(0.62 * wp)) - 1;
    const int oosEnd = 14 + int(std::floor(0.8 * wp)) - 1;
    const double half = std::ceil(levelsNeed) / 2 + 1;
    double centre = left + wp / 2.0;
    centre = std::min(centre, isEnd + 1 - std::ceil(isNeed) - kGap - half);
    centre = std::max(centre, left + std::ceil(windowNeed) + kGap + half);
    LedgerColumns c;
    const int levelsLeft = std::max(left, int(std::floor(centre - half)));
    const int levelsRight = std::min(isEnd - kGap, int(std::ceil(centre + half)) - 1);
    c.window = edges(left, std::max(left, levelsLeft - kGap - 1), 0, 0);
    c.levels = edges(levelsLeft, std::max(levelsLeft, levelsRight), 0, 0);
    c.is = edges(std::min(isEnd, c.levels.right() + kGap + 1), isEnd, 0, 0);
    c.oos = edges(isEnd + kGap + 1, oosEnd, 0, 0);
    c.delta = edges(oosEnd + kGap + 1, right, 0, 0);
    return c;
}

void WalkForwardStatsPanel::drawPairedSharpe(QPainter& p, const QRect& r) {
    const int k = int(agg.windows.size());
    if (k == 0)
        return;
    const int x1 = r.left();
    const int y1 = r.top();
    const int x2 = r.right();
    const int y2 = r.bottom();
    p.save();
    p.fillRect(r, QColor(0x05, 0x05, 0x08));
    p.setPen(QPen(kBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    double hi = 0.0;
    double lo = 0.0;
    for (const barstats::WalkWindow& w : agg.windows)
        for (const std::optional<double>& v : {w.isSharpe, w.oosSharpe})
            if (v) {
                hi = std::max(hi, *v);
                lo = std::min(lo, *v);
            }
    const double pad = std::max(0.1 * (hi - lo), 0.5);
    double loP = lo - pad;
    double hiP = hi + pad;
    if (hiP - loP < 1e-9)
        hiP = loP + 1;
    const double left = x1 + 46;
    const double pw = x2 - x1 - 55;
    const double ph = y2 - y1 - 27;
    const double base = y1 + 10 + ph;
    const auto yOf = [&](double v) { return base - (v - loP) / (hiP - loP) * ph; };
    const double slot = pw / k;
    p.setFont(monoFont(8, false));
    // The scale's figures and the windows' names stand where the chart's axes put them, on every
    // desk; the key is laid against the chart's corner.
    std::optional<TextPlaceScope> onAxis(std::in_place, p, TextPlaceKind::Axis);
    for (int j = 0; j <= 4; ++j) {
        const double v = hiP - j * (hiP - loP) / 4;
        p.setPen(QPen(kBorder, 1));
        p.drawLine(QPointF(left, yOf(v)), QPointF(left + pw, yOf(v)));
        p.setPen(kTextDimmed);
        // The scale's figures read left to right on either desk, their signs in front.
        const Qt::LayoutDirection desk = p.layoutDirection();
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(QRectF(x1 + 2, yOf(v) - 7, 40, 14), Qt::AlignRight | Qt::AlignVCenter,
                   numtext::asprintf("%+.2f", v));
        p.setLayoutDirection(desk);
    }
    const double y0 = yOf(0.0);
    p.setPen(QPen(kTextDimmed, 1, Qt::DashLine));
    p.drawLine(QPointF(left, y0), QPointF(left + pw, y0));
    const double bw = std::max((slot - 12) / 2, 2.0);
    for (int i = 0; i < k; ++i) {
        const barstats::WalkWindow& w = agg.windows[std::size_t(i)];
        const double x = left + i * slot + 6;
        // A half with too few trading days has no bar.
        if (w.isSharpe) {
            const double yi = yOf(*w.isSharpe);
            p.fillRect(QRectF(x, std::min(y0, yi), bw, std::fabs(yi - y0)), sharpeColour(*w.isSharpe));
        }
        if (w.oosSharpe) {
            const double yo = yOf(*w.oosSharpe);
            p.fillRect(QRectF(x + bw + 2, std::min(y0, yo), bw, std::fabs(yo - y0)),
                       analyticspaint::withAlpha(sharpeColour(*w.oosSharpe), 120));
        }
        p.setPen(kTextMuted);
        p.drawText(QRectF(x, base + 2, 2 * bw + 2, 14), Qt::AlignCenter, QStringLiteral("W%1").arg(i + 1));
    }
    // The key in the top right corner, each caption right of its square also in a right-to-left
    // language, as the bars stand. A longer caption moves the entries left instead of running
    // into the next square.
    onAxis.reset();
    const TextPlaceScope onPlot(p, TextPlaceKind::Plot, QRectF(r));
    const QString isKey = tr_("IS"), oosKey = tr_("OOS");
    const QFontMetricsF fm(p.font());
    const int oosLeft = std::min(x2 - 98, x2 - 9 - int(std::ceil(fm.horizontalAdvance(oosKey))));
    const int isLeft = std::min(x2 - 138, oosLeft - 16 - int(std::ceil(fm.horizontalAdvance(isKey))));
    const Qt::Alignment keyAlign = Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter;
    p.fillRect(edges(isLeft - 12, isLeft - 4, y1 + 6, y1 + 14), kLong);
    p.setPen(kTextMuted);
    dense::fittedCaption(p, edges(isLeft, oosLeft - 17, y1 + 4, y1 + 16), keyAlign, isKey);
    p.fillRect(edges(oosLeft - 12, oosLeft - 4, y1 + 6, y1 + 14), analyticspaint::withAlpha(kLong, 120));
    dense::fittedCaption(p, edges(oosLeft, x2 - 9, y1 + 4, y1 + 16), keyAlign, oosKey);
    p.restore();
}

// ---- the window ----

// The newest bars as they are held, up to the count asked for: the rule's Sharpe is read from
// daily returns and annualised with 252 days. Thinning a coin's 800 days of daily bars to 600
// would merge days into a bar, so a "daily" return would span one or two sessions.
WalkForwardWindow::WalkForwardWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_read(recentBarsOf(engine)), m_bus(bus) {
    buildUi();
    if (bus) {
        m_symbol = bus->symbol();
        connect(bus, &SymbolBus::symbolChanged, this, &WalkForwardWindow::onSymbolChanged);
    }
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("ES");
    m_panel->symbol = m_symbol;
    m_panel->update();
    m_symbolKey = barSymbolId(m_symbol);
    recompute();
}

void WalkForwardWindow::buildUi() {
    setStyleSheet(QString::fromLatin1(kWalkForwardStyle));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* strip = new QWidget(this);
    strip->setFixedHeight(28);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(6);
    auto* windowsKey = new QLabel(QStringLiteral("WINDOWS"), strip);
    windowsKey->setObjectName(QStringLiteral("inputKey"));
    row->addWidget(windowsKey);
    m_windows = new CountSpinBox(strip);
    m_windows->setRange(3, 12);
    m_windows->setValue(6);
    m_windows->setFixedWidth(52);
    row->addWidget(m_windows);
    row->addSpacing(8);
    auto* barsKey = new QLabel(QStringLiteral("TOTAL BARS"), strip);
    barsKey->setObjectName(QStringLiteral("inputKey"));
    row->addWidget(barsKey);
    m_totalBars = new CountSpinBox(strip);
    m_totalBars->setRange(120, 2000);
    m_totalBars->setValue(600);
    m_totalBars->setFixedWidth(64);
    row->addWidget(m_totalBars);
    row->addSpacing(8);
    m_run = new QPushButton(QStringLiteral("RUN WALK-FORWARD"), strip);
    row->addWidget(m_run);
    row->addStretch(1);
    root->addWidget(strip);
    auto* sep = new QFrame(this);
    sep->setObjectName(QStringLiteral("sep"));
    sep->setFrameShape(QFrame::HLine);
    root->addWidget(sep);
    m_panel = new WalkForwardStatsPanel(this);
    root->addWidget(m_panel, 1);
    connect(m_run, &QPushButton::clicked, this, &WalkForwardWindow::onRunClicked);
}

void WalkForwardWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_symbolKey = barSymbolId(symbol);
    m_panel->symbol = symbol;
    m_panel->update();
    recompute();
}

void WalkForwardWindow::onRunClicked() { recompute(); }

void WalkForwardWindow::stopped() {
    if (m_panel->agg.hasResults && m_panel->agg.symbol != m_symbol) {
        m_panel->agg = {};
        m_panel->ranAtMs = 0;
        m_panel->ranAtSteadyMs.reset();
        m_panel->update();
    }
}

void WalkForwardWindow::recompute() {
    if (!m_read)
        return stopped();
    const int windows = m_windows->value();
    const int total = m_totalBars->value();
    std::vector<QuorvaneBar> bars;
    try {
        bars = m_read(std::size_t(total), m_symbolKey);
    } catch (const EngineError&) {
        return stopped();
    }
    if (bars.size() < std::size_t(30 * windows))
        return stopped();
    std::vector<double> closes;
    std::vector<std::int64_t> days;
    closes.reserve(bars.size());
    days.reserve(bars.size());
    const SymbolTradingDays dayOf(m_symbol);
    for (const QuorvaneBar& b : bars) {
        closes.push_back(b.close);
        // The equity's returns are daily whatever the bars' spacing, a day being the symbol's
        // trading day: the UTC date would cut a future's session at 00:00 UTC and make its
        // Sunday evening a sixth day of the week, and the futures' 18:00 turn would move a
        // stock's evening bars (and a Friday's, to a Saturday) onto the next day.
        days.push_back(dayOf(barstats::barSeconds(b.time)));
    }
    const barstats::WalkForward run = barstats::walkForward(closes, windows, days);
    WalkForwardStatsPanel::Agg agg;
    agg.hasResults = !run.windows.empty();
    agg.symbol = m_symbol;
    agg.counted = run.counted;
    agg.efficiency = run.efficiency;
    agg.avgIsSharpe = run.avgIsSharpe;
    agg.avgOosSharpe = run.avgOosSharpe;
    agg.verdict = QString::fromLatin1(barstats::verdictText(run.verdict));
    agg.verdictColor = run.verdict == barstats::Verdict::Robust       ? kLong
                       : run.verdict == barstats::Verdict::Marginal   ? kWarning
                       : run.verdict == barstats::Verdict::TooFewDays ? kTextMuted
                                                                      : kShort;
    agg.windows = run.windows;
    m_panel->agg = agg;
    m_panel->ranAtMs = fixedOrWallNowMs();
    m_panel->ranAtSteadyMs = m_panel->steady();
    m_panel->update();
}

} // namespace quorvane
