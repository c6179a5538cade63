// The order-flow gauge's arithmetic, apart from its window: buy and sell aggressor size summed
// into 250 ms samples (at most ten minutes), the window's pressure, delta and imbalance, the
// cumulative delta, and absorption (heavy one-sided size while the price stands still).
#pragma once

#include <QString>

#include <cstddef>
#include <deque>

namespace quorvane {

class OrderflowGauge {
public:
    struct Sample {
        double buy = 0;
        double sell = 0;
        double price = 0;
    };
    struct Figures {
        double buy = 0, sell = 0;
        double ratio = 0.5;
        double delta = 0;
        double imbalance = 0;
        double cumulative = 0;
    };
    static constexpr std::size_t kMaxSamples = 2400;
    static constexpr int kSampleMs = 250;

    QString symbol() const { return m_symbol; }
    bool live() const { return m_live; }
    double lastPrice() const { return m_lastPrice; }
    const std::deque<Sample>& samples() const { return m_samples; }

    // A new symbol (case counts) drops everything collected; the same one keeps it.
    bool setSymbol(const QString& symbol);
    // A print of any symbol: counted when it is the gauge's (tradeSymbolMatches) with size > 0.
    void ingest(const QString& symbol, double price, double size, bool buy);
    // Closes a 250 ms slot while live.
    void sample();

    Figures figures(int windowSec) const;
    // Heavy against light over the last ten seconds (40 samples), with the price still.
    bool absorption() const;

private:
    bool matches(const QString& traded);

    QString m_symbol = QStringLiteral("ES");
    std::deque<Sample> m_samples;
    double m_pendingBuy = 0, m_pendingSell = 0, m_lastPrice = 0;
    bool m_live = false;
    // The last traded text asked about and its answer: a tape repeats a few symbols, so most
    // prints are answered without building anything.
    QString m_lastTraded;
    bool m_lastMatch = false;
};

} // namespace quorvane
