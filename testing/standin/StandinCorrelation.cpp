// "/api/panels/correlation-matrix": twelve markets whose correlations come from a few shared
// drivers (equities, bonds, the dollar, commodities, crypto) with slowly wandering exposures,
// so every matrix is a consistent one; with per-pair betas, four months of rolling history
// per pair and the basket's mean absolute correlation over the same span.
#include "StandinDocuments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cmath>

namespace quorvane::standin {

namespace {

// Derives correlations from a factor model: each market has exposures to shared drivers plus a
// risk of its own, and two markets correlate as far as their exposures overlap. correlationsAt()
// rebuilds the whole matrix for any instant from the seed alone, so the document calls it once for
// the present and again for each step of the history, with nothing stored between requests.
// Symbols, cells and pair series carry no labels linking them; they match only by the order of the
// market table.
constexpr int kFactors = 5;
constexpr int kRollingPoints = 24;
// Twenty-four points five days apart reach back 115 days from the newest one.
constexpr int64_t kRollingStepMs = 5LL * 86400000LL;

struct CorrMarket {
    const char* symbol;
    const char* name;
    const char* group;
    std::array<double, kFactors> loadings; // equities, bonds, dollar, commodities, crypto
    // Risk shared with no other market. It enters the norm but not the dot product, so a larger
    // value pulls all of the market's correlations towards zero.
    double idiosyncratic;
    // Used only as a ratio between two markets, in beta.
    double vol; // daily, percent
};

// The row order fixes the order of symbols, cells and series in the document; kCorrCount and the
// matrix sizes follow the number of rows.
const CorrMarket kCorrMarkets[] = {
    {"ES", "E-mini S&P 500", "Equity index", {0.95, -0.10, -0.10, 0.10, 0.20}, 0.15, 1.0},
    {"NQ", "E-mini Nasdaq-100", "Equity index", {0.92, -0.15, -0.10, 0.00, 0.30}, 0.25, 1.3},
    {"RTY", "E-mini Russell 2000", "Equity index", {0.85, -0.20, -0.05, 0.15, 0.20}, 0.35, 1.5},
    {"YM", "E-mini Dow", "Equity index", {0.90, -0.05, -0.10, 0.15, 0.10}, 0.25, 0.9},
    {"ZN", "10-Year T-Note", "Rates", {-0.20, 0.95, -0.10, -0.10, 0.00}, 0.15, 0.4},
    {"ZB", "30-Year T-Bond", "Rates", {-0.25, 0.90, -0.10, -0.15, 0.00}, 0.25, 0.8},
    {"CL", "WTI Crude", "Energy", {0.30, -0.20, -0.20, 0.85, 0.00}, 0.50, 2.2},
    {"GC", "Gold", "Metals", {0.05, 0.35, -0.60, 0.50, 0.10}, 0.45, 1.0},
    {"6E", "Euro FX", "FX", {0.15, 0.10, -0.90, 0.10, 0.00}, 0.30, 0.5},
    {"6J", "Japanese Yen", "FX", {-0.35, 0.40, -0.70, -0.10, 0.00}, 0.40, 0.6},
    {"BTC", "Bitcoin", "Crypto", {0.45, -0.05, -0.15, 0.05, 0.85}, 0.50, 3.0},
    {"VIX", "Cboe Volatility Index", "Volatility", {-0.90, 0.20, 0.05, -0.10, -0.10}, 0.35, 5.0},
};
constexpr int kCorrCount = int(std::size(kCorrMarkets));

using CorrMatrix = std::array<std::array<double, kCorrCount>, kCorrCount>;

// Without drift, ES and NQ have a dot product of 0.959 and norms of about 0.997 and 1.016, which
// gives a correlation near 0.947.
CorrMatrix correlationsAt(uint64_t seed, int64_t nowMs) {
    std::array<std::array<double, kFactors>, kCorrCount> load{};
    std::array<double, kCorrCount> norm{};
    for (int i = 0; i < kCorrCount; ++i) {
        // Starting from the market's own variance keeps the norm above zero and longer than the
        // exposures alone, so two different markets stay strictly between -1 and 1.
        double sum = kCorrMarkets[i].idiosyncratic * kCorrMarkets[i].idiosyncratic;
        for (int f = 0; f < kFactors; ++f) {
            // Adding the factor's number gives each exposure its own wander. The key comes from
            // the symbol, so moving a row in the table does not change its history.
            const uint64_t key = docnoise::keyOf(kCorrMarkets[i].symbol) + uint64_t(f);
            load[size_t(i)][size_t(f)] = kCorrMarkets[i].loadings[size_t(f)] + 0.18 * docnoise::drift(seed, key, nowMs);
            sum += load[size_t(i)][size_t(f)] * load[size_t(i)][size_t(f)];
        }
        norm[size_t(i)] = std::sqrt(sum);
    }
    CorrMatrix rho{};
    for (int i = 0; i < kCorrCount; ++i)
        for (int j = 0; j < kCorrCount; ++j) {
            double dot = 0;
            for (int f = 0; f < kFactors; ++f)
                dot += load[size_t(i)][size_t(f)] * load[size_t(j)][size_t(f)];
            // The diagonal is set by hand because the dot product lacks the market's own risk; for
            // ES without drift the formula would give about 0.977.
            rho[size_t(i)][size_t(j)] = i == j ? 1.0 : dot / (norm[size_t(i)] * norm[size_t(j)]);
        }
    return rho;
}

int observationsOf(uint64_t seed, int i, int j) {
    if (i == j)
        return 60;
    // Ordering the indices gives (i, j) and (j, i) the same count. The key a * 64 + b is distinct
    // per pair as long as there are at most 64 markets.
    const int a = std::min(i, j), b = std::max(i, j);
    return 60 - int(docnoise::unit(seed, uint64_t(a * 64 + b), 5) * 6.0);
}

} // namespace

QByteArray correlationMatrixJson(const DocumentClock& clock) {
    const CorrMatrix rho = correlationsAt(clock.seed, clock.nowMs);
    QJsonArray symbols;
    for (const CorrMarket& m : kCorrMarkets)
        symbols.append(QJsonObject{{QStringLiteral("symbol"), QString::fromLatin1(m.symbol)},
                                   {QStringLiteral("display_name"), QString::fromLatin1(m.name)},
                                   {QStringLiteral("group"), QString::fromLatin1(m.group)}});
    // Cells run row by row over the full square, so with twelve markets row 4, column 6 (ZN, CL)
    // is cell 54.
    QJsonArray cells;
    double sumAbs = 0;
    int pairs = 0;
    // Both searches start from the first pair, and the strict comparisons keep the earlier pair on
    // a tie.
    int posA = 0, posB = 1, negA = 0, negB = 1;
    for (int i = 0; i < kCorrCount; ++i)
        for (int j = 0; j < kCorrCount; ++j) {
            const double r = rho[size_t(i)][size_t(j)];
            // Beta is that of the row market on the column market, so it is not symmetric: at a
            // correlation of 0.5, BTC on ES is 1.5 while ES on BTC is 0.1667.
            cells.append(QJsonObject{
                {QStringLiteral("rho"), docnoise::rounded(r, 4)},
                {QStringLiteral("n_obs"), observationsOf(clock.seed, i, j)},
                {QStringLiteral("beta"), docnoise::rounded(r * kCorrMarkets[i].vol / kCorrMarkets[j].vol, 4)},
            });
            // Counts each pair once, 66 in all, and leaves out the diagonal, whose 1.0 would win
            // as strongest pair and inflate the mean.
            if (j > i) {
                sumAbs += std::fabs(r);
                ++pairs;
                if (r > rho[size_t(posA)][size_t(posB)]) {
                    posA = i;
                    posB = j;
                }
                if (r < rho[size_t(negA)][size_t(negB)]) {
                    negA = i;
                    negB = j;
                }
            }
        }
    // Pair series in upper-triangle order, oldest first; the last point is the current value.
    QJsonArray rolling;
    QJsonArray coupling;
    std::array<CorrMatrix, kRollingPoints> history{};
    // The last step has an offset of zero and the same seed, so it equals the matrix behind the
    // cells and each series ends on the value shown there.
    for (int k = 0; k < kRollingPoints; ++k)
        history[size_t(k)] = correlationsAt(clock.seed, clock.nowMs - int64_t(kRollingPoints - 1 - k) * kRollingStepMs);
    // ES with NQ is series 0, ES with VIX is series 10 and NQ with RTY is series 11.
    for (int i = 0; i < kCorrCount; ++i)
        for (int j = i + 1; j < kCorrCount; ++j) {
            QJsonArray series;
            for (const CorrMatrix& m : history)
                series.append(docnoise::rounded(m[size_t(i)][size_t(j)], 4));
            rolling.append(series);
        }
    // Uses the pair count from the cell loop, so it has to follow it. The last value equals
    // avg_abs_rho in the summary.
    for (const CorrMatrix& m : history) {
        double s = 0;
        for (int i = 0; i < kCorrCount; ++i)
            for (int j = i + 1; j < kCorrCount; ++j)
                s += std::fabs(m[size_t(i)][size_t(j)]);
        coupling.append(docnoise::rounded(s / double(pairs), 4));
    }
    const QJsonObject summary{
        {QStringLiteral("avg_abs_rho"), docnoise::rounded(sumAbs / double(pairs), 4)},
        {QStringLiteral("strongest_pos_a"), QString::fromLatin1(kCorrMarkets[posA].symbol)},
        {QStringLiteral("strongest_pos_b"), QString::fromLatin1(kCorrMarkets[posB].symbol)},
        {QStringLiteral("strongest_pos_rho"), docnoise::rounded(rho[size_t(posA)][size_t(posB)], 4)},
        {QStringLiteral("strongest_neg_a"), QString::fromLatin1(kCorrMarkets[negA].symbol)},
        {QStringLiteral("strongest_neg_b"), QString::fromLatin1(kCorrMarkets[negB].symbol)},
        {QStringLiteral("strongest_neg_rho"), docnoise::rounded(rho[size_t(negA)][size_t(negB)], 4)},
    };
    const QJsonObject root{{QStringLiteral("window_label"), QStringLiteral("60D")},
                           {QStringLiteral("symbols"), symbols},
                           {QStringLiteral("cells"), cells},
                           {QStringLiteral("rolling"), rolling},
                           {QStringLiteral("coupling"), coupling},
                           {QStringLiteral("summary"), summary},
                           {QStringLiteral("as_of_ms"), double(clock.nowMs)}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
