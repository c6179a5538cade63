// The results view's painted summary; see BacktestStatsPanel.h. Rectangles below are written
// by their inclusive edges, as the layout was drawn.
#include "panels/backtest/BacktestStatsPanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/backtest/backtests.h"
#include "render/TextPlace.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {
namespace {

QRect edges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

// An infinite ratio is a real reading (a run that lost on no trade has an unbounded profit
// factor) and shows as the window's own table shows it; "-" is kept for a ratio with no value.
QString ratioText(double v) {
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("\u221E") : QStringLiteral("\u2212\u221E");
    if (std::isnan(v))
        return QStringLiteral("-");
    return numtext::asprintf("%.2f", v);
}

// A percentage tile's text; the panel's "-" for a figure the runner did not send.
QString percentText(const char* format, double v) {
    return std::isnan(v) ? QStringLiteral("-") : numtext::asprintf(format, v);
}

QColor ratioColour(double v) {
    if (std::isnan(v))
        return kTextMuted;
    if (v >= 1)
        return kLong;
    if (v < 0)
        return kShort;
    return kTextPrimary;
}

// An average win or loss; "-" without trade statistics or without a trade of its kind.
QString averageText(bool stats, const char* format, double v) {
    return stats && !std::isnan(v) ? numtext::asprintf(format, std::fabs(v)) : QStringLiteral("-");
}

// An equity that rounds to nothing reads "$0", not "-$0".
QString dollars(double v) { return numtext::dollars(numtext::asprintf("%.0f", v)); }

// The average hold with one decimal in the form the language gives that number ("1,5 barre");
// a form that says a whole count in words ("شمعتان") keeps no place for it.
QString heldBars(double bars) {
    const QString form = trCountDecimal("%1 bar", "%1 bars", bars, 1);
    return form.contains(QLatin1String("%1")) ? form.arg(numtext::asprintf("%.1f", bars)) : form;
}

} // namespace

BacktestStatsPanel::BacktestStatsPanel(QWidget* parent) : QWidget(parent), ticker(new QTimer(this)) {
    setMinimumHeight(320);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ticker->setInterval(1000);
    QObject::connect(ticker, &QTimer::timeout, this, [this] {
        if (hasResult || running)
            update();
    });
    ticker->start();
}

BacktestStatsPanel::~BacktestStatsPanel() = default;

void BacktestStatsPanel::showResult(const BacktestRunSnapshot& snapshot) {
    result = snapshot;
    hasResult = true;
    running = false;
    failure.clear();
    update();
}

void BacktestStatsPanel::showFailure(const QString& text) {
    hasResult = false;
    running = false;
    result = BacktestRunSnapshot{};
    failure = text;
    update();
}

void BacktestStatsPanel::showIdle() { showFailure(QString()); }

void BacktestStatsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintStats(p, width(), height());
}

void BacktestStatsPanel::paintStats(QPainter& p, int W, int H) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(QRect(0, 0, W, H), kBg);

    QString status;
    QColor statusColour = kTextMuted;
    if (running) {
        status = QStringLiteral("RUNNING");
        statusColour = kWarning;
    } else if (!failure.isEmpty()) {
        status = QStringLiteral("FAILED");
        statusColour = kError;
    } else if (hasResult) {
        status = backtests::ranAgoText(steady() - result.ranAtSteadyMs);
    } else {
        status = QStringLiteral("NO RUN");
    }
    QList<dense::HeaderField> fields;
    if (hasResult)
        fields.append({QStringLiteral("NET P&L"),
                       std::isnan(result.finalEquity) ? QString() // the header's "—"
                                                      : dollars(result.finalEquity - result.initialEquity),
                       QColor()});
    const QString subtitle =
        hasResult ? QStringLiteral("%1 %2").arg(result.symbol, result.timeframe).trimmed() : symbol;
    const int h0 =
        dense::securityHeader(p, W, hasResult ? QStringLiteral("BACKTEST") : QStringLiteral("BACKTEST RESULTS"),
                              subtitle, fields, status, statusColour, QString());

    if (!hasResult) {
        QString note;
        if (running && !runningSymbol.isEmpty())
            note = tr_("Running %1 on the backtest runner. The result lands here when it returns.").arg(runningSymbol);
        else if (running)
            note = tr_("Running on the backtest runner. The result lands here when it returns.");
        else if (!failure.isEmpty())
            note = tr_("The last backtest did not produce a result.\n\n%1\n\nNothing is shown until a run returns real "
                       "numbers.")
                       .arg(failure);
        else
            note = tr_("No backtest has been run in this session.\n\nOpen the Backtest panel, pick or write a strategy "
                       "and hit Run. It goes to the backtest runner and the result lands here.\n\nI never fill this in "
                       "with a sample run.");
        dense::honestEmpty(p, edges(16, h0, W - 17, H - 9), note, true);
        p.restore();
        return;
    }

    const BacktestRunSnapshot& r = result;
    const int t0 = dense::sectionBanner(p, 10, h0 + 4, W - 20, QStringLiteral("PERFORMANCE"), 15);
    const double calmar =
        r.hasCagr && r.maxDrawdownPct > 0 ? r.cagr / r.maxDrawdownPct : std::numeric_limits<double>::quiet_NaN();
    struct Tile {
        const char* caption;
        QString value;
        QColor colour;
    };
    const Tile tiles[8] = {
        {"TOTAL RET", percentText("%.2f%%", r.totalReturnPct),
         std::isnan(r.totalReturnPct) ? kTextMuted
         : r.totalReturnPct >= 0      ? kLong
                                      : kShort},
        {"SHARPE", ratioText(r.sharpe), ratioColour(r.sharpe)},
        {"SORTINO", ratioText(r.sortino), ratioColour(r.sortino)},
        {"CALMAR", ratioText(calmar), ratioColour(calmar)},
        {"MAX DD",
         r.maxDrawdownPct > 0 ? numtext::asprintf("-%.2f%%", r.maxDrawdownPct)
                              : percentText("%.2f%%", r.maxDrawdownPct),
         std::isnan(r.maxDrawdownPct) ? kTextMuted : kShort},
        // A run without trades has no win rate: its 0 % would read as a run of losers.
        {"WIN RATE", r.trades > 0 ? percentText("%.1f%%", r.winRatePct) : QStringLiteral("-"),
         r.trades <= 0 || std::isnan(r.winRatePct) ? kTextMuted
         : r.winRatePct >= 50                      ? kLong
                                                   : kShort},
        {"PROF FAC", ratioText(r.profitFactor),
         std::isnan(r.profitFactor) ? kTextMuted
         : r.profitFactor >= 1      ? kLong
                                    : kShort},
        {"# TRADES", QString::number(r.trades), kTextPrimary},
    };
    const int tileWidth = (W - 35) / 4;
    for (int i = 0; i < 8; ++i) {
        const int column = i % 4, row = i / 4;
        dense::statTile(p, QRect(10 + column * (tileWidth + 5), t0 + row * 43, tileWidth, 38),
                        QString::fromLatin1(tiles[i].caption), tiles[i].value, tiles[i].colour);
    }

    const int r0 = dense::sectionBanner(p, 10, t0 + 87, W - 20, QStringLiteral("TRADE QUALITY"), 15);
    const bool stats = r.hasTradeStats;
    struct Row {
        const char* caption;
        QString value;
        QColor colour;
    };
    const Row rows[5] = {
        {"Start Equity", dollars(r.initialEquity), kTextPrimary},
        {"Final Equity", std::isnan(r.finalEquity) ? QStringLiteral("-") : dollars(r.finalEquity),
         std::isnan(r.finalEquity)          ? kTextMuted
         : r.initialEquity <= r.finalEquity ? kLong
                                            : kShort},
        {"Avg Win", averageText(stats, "+$%.2f", r.avgWin), stats && !std::isnan(r.avgWin) ? kLong : kTextMuted},
        {"Avg Loss", averageText(stats, "-$%.2f", r.avgLoss), stats && !std::isnan(r.avgLoss) ? kShort : kTextMuted},
        {"Avg Hold", stats ? heldBars(r.avgBarsHeld) : QStringLiteral("-"), stats ? kTextPrimary : kTextMuted},
    };
    int y = r0;
    for (int j = 0; j < 5; ++j) {
        if (y + 16 > H - 17)
            break;
        const QRect row = edges(10, y, W - 11, y + 15);
        dense::zebraRow(p, row, j, 0, 0);
        dense::kvRow(p, row, QString::fromLatin1(rows[j].caption), rows[j].value, rows[j].colour);
        y += 16;
    }

    if (r.equity.size() >= 2 && y + 66 < H - 17) {
        const int e0 = dense::sectionBanner(p, 10, y + 6, W - 20, QStringLiteral("EQUITY CURVE"), 15);
        const int room = H - 17 - e0;
        if (room >= 31) {
            const int span = std::min(room, 88);
            const QColor curve = r.equity.back() >= 0 ? kLong : kShort;
            // Repainted every second: a long run's curve is drawn as the plot's columns show it.
            const QRect plot = edges(12, e0 + 2, W - 13, e0 + span - 17);
            const std::vector<double> drawn = backtests::drawnCurve(r.equity, std::max(1, plot.width()));
            const QList<double> values(drawn.begin(), drawn.end());
            dense::sparkline(p, QRectF(plot), values, curve, std::numeric_limits<double>::quiet_NaN(), false, QColor());
            const auto [lowIt, highIt] = std::minmax_element(r.equity.begin(), r.equity.end());
            if (*highIt > *lowIt) {
                QFont font = p.font();
                font.setWeight(QFont::Normal);
                font.setPointSizeF(8);
                p.setFont(font);
                const QRect labels = edges(12, e0 + span - 14, W - 13, e0 + span - 3);
                // The figures stand at the ends of the range bar below them, which runs from the
                // low at the left on either desk, and keep their signs in front.
                const Qt::LayoutDirection desk = p.layoutDirection();
                const TextPlaceScope onScale(p, TextPlaceKind::Axis);
                p.setLayoutDirection(Qt::LeftToRight);
                p.setPen(kShort);
                p.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, numtext::asprintf("%.0f", *lowIt));
                p.setPen(kLong);
                p.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, numtext::asprintf("%.0f", *highIt));
                p.setLayoutDirection(desk);
                dense::rangeBar(p, edges(12, e0 + span - 2, W - 13, e0 + span + 5), *lowIt, *highIt, r.equity.back(), 0,
                                curve);
            }
        }
    }

    // The note carries the run's symbol, so it is looked up before the symbol goes in.
    dense::legendFooter(p, QRect(0, 0, W, H), tr_("real run - %1 %2").arg(r.symbol, r.timeframe).trimmed(),
                        {{tr_("good/gain"), kLong}, {tr_("bad/loss"), kShort}}, true);
    p.restore();
}

} // namespace quorvane
