// The volatility cone's statistics and painting; see VolConeWindow.h.
#include "options/windows/VolConeWindow.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/fnv1a.h"
#include "core/numtext.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorvane {
namespace {

uint64_t coneHashSymbol(const QString& symbol) {
    const QByteArray utf8 = symbol.toUtf8();
    return fnv1a64(utf8.constData(), std::size_t(utf8.size()));
}

struct ConeWindowVol {
    double vol = 0;
    double variance = 0;
};

// Annualised close-to-close volatility of the returns at indices s .. e-1; none with fewer
// than two existing returns.
std::optional<ConeWindowVol> coneWindowVol(const std::vector<double>& closes, size_t s, size_t e) {
    double sum = 0;
    int k = 0;
    std::vector<double> rs;
    rs.reserve(e - s);
    for (size_t j = std::max<size_t>(s, 1); j < e && j < closes.size(); ++j)
        if (closes[j] > 0 && closes[j - 1] > 0) {
            const double r = std::log(closes[j] / closes[j - 1]);
            rs.push_back(r);
            sum += r;
            ++k;
        }
    if (k < 2)
        return std::nullopt;
    const double mean = sum / k;
    double ss = 0;
    for (double r : rs)
        ss += (r - mean) * (r - mean);
    const double variance = ss / (k - 1);
    return ConeWindowVol{std::sqrt(variance * 252), variance};
}

double conePercentile(const std::vector<double>& sorted, double q) {
    const double pos = q * double(sorted.size() - 1);
    const size_t i = size_t(std::floor(pos));
    const double frac = pos - double(i);
    return sorted[i] * (1 - frac) + sorted[std::min(i + 1, sorted.size() - 1)] * frac;
}

QColor conePinColour(double rank) { return rank >= 0.75 ? kShort : rank <= 0.25 ? kLong : kAccentMag; }

} // namespace

VolConeWindow::VolConeWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_symbolBus(bus) {
    setMinimumSize(560, 280);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (bus) {
        m_symbol = bus->symbol();
        connect(bus, &SymbolBus::symbolChanged, this, &VolConeWindow::onSymbolChanged);
    }
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("ES");
    m_symbolKey = coneHashSymbol(m_symbol);
    startGatedRecompute(1500, [this] {
        recompute();
        markContentDirty();
    });
    recompute();
}

VolConeWindow::~VolConeWindow() = default;

void VolConeWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_symbolKey = coneHashSymbol(symbol);
    recompute();
    markContentDirty();
}

std::vector<VolConeWindow::LookbackRow> VolConeWindow::coneRowsFor(const std::vector<double>& closes) {
    std::vector<LookbackRow> rows;
    const size_t n = closes.size();
    if (n < 30)
        return rows;
    for (int lookback : kLookbacks) {
        const size_t L = size_t(lookback);
        if (n < L + 30)
            continue;
        LookbackRow row;
        row.lookback = lookback;
        if (const auto cur = coneWindowVol(closes, n - L, n))
            row.currentVol = cur->vol;
        std::vector<double> history;
        for (size_t i = L; i + L < n; ++i)
            if (const auto v = coneWindowVol(closes, i, i + L); v && v->variance > 0)
                history.push_back(v->vol);
        if (history.size() < 10)
            continue;
        std::sort(history.begin(), history.end());
        row.minVol = history.front();
        row.maxVol = history.back();
        row.p25 = conePercentile(history, 0.25);
        row.p50 = conePercentile(history, 0.5);
        row.p75 = conePercentile(history, 0.75);
        const auto below = std::count_if(history.begin(), history.end(), [&](double v) { return v < row.currentVol; });
        row.pctRank = double(below) / double(history.size());
        rows.push_back(row);
    }
    return rows;
}

void VolConeWindow::recompute() {
    m_coneRows.clear();
    if (!m_engine)
        return;
    // The last 240 bars as they are held. Each return is one bar, annualised as a day's; thinning
    // a longer daily history to 240 would merge two or three days into a bar and overstate the
    // volatility by the root of that (ES's 15 % read about 23 % on two years of daily bars).
    std::vector<QuorvaneBar> bars;
    try {
        bars = m_engine->getRecentBars(240, m_symbolKey);
    } catch (const EngineError&) {
        return;
    }
    std::vector<double> closes;
    closes.reserve(bars.size());
    for (const QuorvaneBar& b : bars)
        closes.push_back(b.close);
    m_coneRows = coneRowsFor(closes);
}

QString VolConeWindow::statusText() const {
    if (m_coneRows.empty())
        return m_symbol + QStringLiteral(" \u00b7 \u2014");
    const LookbackRow* top = &m_coneRows.front();
    for (const LookbackRow& r : m_coneRows)
        if (r.pctRank > top->pctRank)
            top = &r;
    const QString word = top->pctRank >= 0.75   ? tr_("STRETCHED")
                         : top->pctRank <= 0.25 ? tr_("COMPRESSED")
                                                : tr_("MID-BAND");
    return trCount("%1 \u00b7 %2 \u00b7 %3% \u03c3 \u00b7 P%4 \u00b7 %5 lookback",
                   "%1 \u00b7 %2 \u00b7 %3% \u03c3 \u00b7 P%4 \u00b7 %5 lookbacks", qint64(m_coneRows.size()))
        .arg(m_symbol, word, numtext::number(top->currentVol * 100, 'f', 1),
             numtext::number(top->pctRank * 100, 'f', 0))
        // Isolated, the count stands beside its word in an Arabic line, not beside the P before it.
        .arg(numtext::leftToRight(QString::number(m_coneRows.size())));
}

void VolConeWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);
    const int W = rect.width(), H = rect.height();
    QColor statusColour = kTextMuted;
    if (!m_coneRows.empty()) {
        const LookbackRow* top = &m_coneRows.front();
        for (const LookbackRow& r : m_coneRows)
            if (r.pctRank > top->pctRank)
                top = &r;
        statusColour = conePinColour(top->pctRank);
    }
    const int h = dense::panelHeader(p, W, tr_("VOLATILITY CONE"), statusText(), statusColour);
    if (m_coneRows.empty()) {
        dense::honestEmpty(p, QRect(rect.left(), rect.top() + h, W, H - h),
                           tr_("Awaiting history for %1").arg(m_symbol) + QStringLiteral("\u2026"), true);
        return;
    }
    if (W < 206)
        return;
    double lo = 1e18, hi = -1e18;
    for (const LookbackRow& r : m_coneRows) {
        lo = std::min({lo, r.minVol, r.currentVol});
        hi = std::max({hi, r.maxVol, r.currentVol});
    }
    const double pad = std::max((hi - lo) * 0.05, 0.0001);
    const double lo2 = lo - pad;
    const double hi2 = hi + pad > lo2 ? hi + pad : lo2 + 0.001;
    const int x0 = rect.left();
    auto X = [&](double v) { return x0 + int((v - lo2) / (hi2 - lo2) * (W - 156)) + 80; };
    const int rh = std::clamp((H - h - 27) / int(m_coneRows.size()), 20, 38);
    const int m = rh / 2;
    const QColor box = currentThemeRef() == Theme::Light ? QColor(0xa8, 0x3a, 0x7c, 102)
                                                         : QColor(kAccentMag.red(), kAccentMag.green(), kAccentMag.blue(), 64);
    // The cone keeps its vol axis low to high from the left, as a chart's; a right-to-left desk
    // reads each row's labels from the right: the lookback at the right edge, the current vol
    // and its rank at the left, written left to right.
    const dense::TableSpan side = dense::tableSpan(p, x0, W);
    int y = rect.top() + h + 8;
    for (const LookbackRow& r : m_coneRows) {
        const int mid = y + m;
        p.setFont(monoFont(8, false));
        p.setPen(kTextMuted);
        // Set smaller where the language's word is longer than its 66 px ("barra de 10").
        dense::fittedCaption(p, side.box(QRect(QPoint(x0 + 8, y), QPoint(x0 + 73, y + rh - 1))),
                             side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("%1-bar").arg(r.lookback));
        p.fillRect(QRect(QPoint(X(r.p25), mid - 8), QPoint(X(r.p75) - 1, mid + 7)), box);
        p.setPen(QPen(kTextDimmed, 1));
        p.drawLine(X(r.minVol), mid, X(r.p25), mid);
        p.drawLine(X(r.p75), mid, X(r.maxVol), mid);
        p.drawLine(X(r.minVol), mid - 4, X(r.minVol), mid + 4);
        p.drawLine(X(r.maxVol), mid - 4, X(r.maxVol), mid + 4);
        p.setPen(QPen(kTextPrimary, 1.5));
        p.drawLine(QPointF(X(r.p50), mid - 8), QPointF(X(r.p50), mid + 8));
        const QColor pin = conePinColour(r.pctRank);
        p.setPen(QPen(pin, 2.5));
        p.drawLine(QPointF(X(r.currentVol), mid - 10), QPointF(X(r.currentVol), mid + 10));
        p.setPen(Qt::NoPen);
        p.setBrush(pin);
        p.drawEllipse(QPointF(X(r.currentVol), mid), 4, 4);
        p.setBrush(Qt::NoBrush);
        p.setFont(monoFont(8, true));
        p.setPen(pin);
        // Set smaller where it is wider than the margin ("100.0%  (P100)"), never cut at the edge.
        dense::fittedFigure(p, side.box(QRect(QPoint(x0 + W - 72, y), QPoint(x0 + W - 1, y + rh - 1))),
                            side.align(Qt::AlignLeft | Qt::AlignVCenter),
                            numtext::leftToRight(QStringLiteral("%1%  (P%2)")
                                                     .arg(numtext::number(r.currentVol * 100, 'f', 1),
                                                          numtext::number(r.pctRank * 100, 'f', 0))));
        y += rh;
    }
    p.setFont(monoFont(8, false));
    p.setPen(kTextDimmed);
    // Set smaller, then elided, where a language's words run longer than the panel is wide: it
    // was cut mid-word at the edge.
    dense::fittedCaption(
        p, QRect(QPoint(x0 + 8, rect.top() + H - 17), QPoint(x0 + W - 8, rect.top() + H - 2)),
        side.align(Qt::AlignLeft | Qt::AlignVCenter),
        tr_("Cone: p25..p75 \u00b7 Whiskers: min..max \u00b7 Pin: current vol \u00b7 Red=\u2265p75 \u00b7 "
            "Blue=\u2264p25 \u00b7 Annualized close-to-close log-return \u03c3"));
}

} // namespace quorvane
