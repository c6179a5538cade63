// The trend architect's single pass: momentum, flow and regime readings per bar, a quartic
// trend line with two ratcheting volatility rails, and the optimiser that grades the flips
// of three test lookbacks and leans the lookback in force towards the best of them.
#include "studies/TrendArchitectStudy.h"

#include "market/PriceSpan.h"
#include "studies/BuiltinStudies.h"
#include "studies/StudyKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace quorvane::studies {
namespace {

constexpr int kTaRibbon[19] = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 100};
constexpr size_t kTaMaxGrades = 20;

int taRound5(double x) { return std::max(5, int(5.0 * std::round(x / 5.0))); }

} // namespace

// The normal equations' sums of the quartic fit, built point by point in the order the fit
// adds them: the newest close comes last, so the sums over a window's older closes are kept
// while the newest one is revised.
struct TaFitSums {
    double powers[9] = {};
    double b[5] = {};

    void add(double x, double y) {
        double p = 1.0;
        for (int k = 0; k < 9; ++k) {
            powers[k] += p;
            if (k < 5)
                b[k] += y * p;
            p *= x;
        }
    }
};

namespace {

void taSolve(const TaFitSums& sums, double coefficients[5]) {
    double b[5];
    for (int k = 0; k < 5; ++k)
        b[k] = sums.b[k];
    double a[5][5];
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 5; ++k)
            a[r][k] = sums.powers[r + k];
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 5; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        }
        if (pivot != col) {
            std::swap(a[pivot], a[col]);
            std::swap(b[pivot], b[col]);
        }
        if (std::fabs(a[col][col]) > 1e-10) {
            for (int r = col + 1; r < 5; ++r) {
                const double f = a[r][col] / a[col][col];
                for (int k = col; k < 5; ++k)
                    a[r][k] -= f * a[col][k];
                b[r] -= f * b[col];
            }
        }
    }
    for (int r = 4; r >= 0; --r) {
        double sum = b[r];
        for (int k = r + 1; k < 5; ++k)
            sum -= a[r][k] * coefficients[k];
        coefficients[r] = std::fabs(a[r][r]) > 1e-10 ? sum / a[r][r] : 0.0;
    }
}

} // namespace

// What every fit over w closes shares, whatever the closes: the powers of x its older points add,
// as add() makes them, their sums, and the elimination the solve makes on the sums with the
// newest point added at x = 1. A pass fits three test lengths and the trend's at every bar, so
// these are made once per length and each fit adds only its closes' terms, in add()'s order.
struct TaFitLength {
    size_t w = 0;
    std::vector<double> xp; // per older point: x^0 .. x^4
    double powers[9] = {};  // summed over the older points
    int pivots[4] = {};
    bool eliminated[4] = {};
    double factors[5][4] = {}; // [row][column] of the elimination
    double upper[5][5] = {};   // the matrix as the elimination leaves it

    void build(size_t len) {
        w = len;
        xp.assign(5 * (len - 1), 0.0);
        std::fill(std::begin(powers), std::end(powers), 0.0);
        const double span = double(len - 1);
        for (size_t i = 0; i + 1 < len; ++i) {
            const double x = double(i) / span;
            double p = 1.0;
            for (int k = 0; k < 9; ++k) {
                powers[k] += p;
                if (k < 5)
                    xp[5 * i + size_t(k)] = p;
                p *= x;
            }
        }
        // The newest point sits at x = 1: every power it adds is 1.
        double a[5][5];
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 5; ++k)
                a[r][k] = powers[r + k] + 1.0;
        for (int col = 0; col < 4; ++col) {
            int pivot = col;
            for (int r = col + 1; r < 5; ++r) {
                if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                    pivot = r;
            }
            if (pivot != col)
                std::swap(a[pivot], a[col]);
            pivots[col] = pivot;
            eliminated[col] = std::fabs(a[col][col]) > 1e-10;
            if (eliminated[col]) {
                for (int r = col + 1; r < 5; ++r) {
                    const double f = a[r][col] / a[col][col];
                    factors[r][col] = f;
                    for (int k = col; k < 5; ++k)
                        a[r][k] -= f * a[col][k];
                }
            }
        }
        std::memcpy(upper, a, sizeof a);
    }

    // The sums over the w closes ending at bar y, all but the newest: the oldest sits at x = 0.
    TaFitSums older(const std::vector<double>& closes, size_t y) const {
        TaFitSums sums;
        std::copy(std::begin(powers), std::end(powers), sums.powers);
        const double* c = closes.data() + (y + 1 - w);
        const double* p = xp.data();
        for (size_t i = 0; i + 1 < w; ++i, p += 5) {
            const double v = c[i];
            sums.b[0] += v * p[0];
            sums.b[1] += v * p[1];
            sums.b[2] += v * p[2];
            sums.b[3] += v * p[3];
            sums.b[4] += v * p[4];
        }
        return sums;
    }

    // The fit's value at the newest close, from the sums over the older ones: the solve of
    // taSolve, its elimination on the matrix taken as made.
    double value(const TaFitSums& olderSums, double newest) const {
        double b[5];
        for (int k = 0; k < 5; ++k)
            b[k] = olderSums.b[k] + newest;
        for (int col = 0; col < 4; ++col) {
            if (pivots[col] != col)
                std::swap(b[pivots[col]], b[col]);
            if (eliminated[col])
                for (int r = col + 1; r < 5; ++r)
                    b[r] -= factors[r][col] * b[col];
        }
        double c[5];
        for (int r = 4; r >= 0; --r) {
            double sum = b[r];
            for (int k = r + 1; k < 5; ++k)
                sum -= upper[r][k] * c[k];
            c[r] = std::fabs(upper[r][r]) > 1e-10 ? sum / upper[r][r] : 0.0;
        }
        return c[0] + c[1] + c[2] + c[3] + c[4];
    }
};

// The last grades of a test length, oldest first, in place: the running state is copied for
// every revision of the forming bar, and a queue of its own would allocate on each copy.
struct TaGrades {
    std::array<int, kTaMaxGrades> ring{};
    size_t head = 0, count = 0;

    size_t size() const { return count; }
    int operator[](size_t i) const { return ring[(head + i) % kTaMaxGrades]; }
    void push(int grade) {
        if (count < kTaMaxGrades) {
            ring[(head + count) % kTaMaxGrades] = grade;
            ++count;
        } else {
            ring[head] = grade;
            head = (head + 1) % kTaMaxGrades;
        }
    }
};

namespace {

template <class Grades>
double taFlipScore(const Grades& grades) {
    const double n = double(grades.size());
    double num = 0.0, den = 0.0;
    for (size_t i = 0; i < grades.size(); ++i) {
        const double w = (double(i + 1) / n) * (double(i + 1) / n);
        num += w * grades[i];
        den += w;
    }
    return den > 0 ? num / den : 0.0;
}

constexpr size_t kTaNoBar = size_t(-1);

} // namespace

// Every window that ends at a bar, summed over the bars before it, each in the order the whole
// window is summed. A revision of the forming bar leaves the bars before it as they were, so a
// pass over it takes these from the pass before and adds only the forming bar's own terms.
struct TaWindows {
    size_t bar = kTaNoBar;
    double fastW = 0, slowW = 0, fastLast = 0, slowLast = 0; // Gaussian weights: all, and the newest's
    double fastSum = 0, slowSum = 0;
    double flowPos = 0, flowNeg = 0;
    double cciSum = 0; // the CCI window's closes as moves from its first
    std::array<double, 19> ribbonVol{};
    double longVol = 0, erVol = 0;
    double rangeA = 0, rangeS = 0;
    int trendLen = 0; // the length the trend fit below was summed for
    TaFitSums trendFit;
    std::array<TaFitSums, 3> testFits;
};

// The weights of the fast and slow Gaussian averages over a window of n closes.
struct TaGaussWeights {
    size_t n = 0;
    std::array<double, 20> fast{}, slow{};

    void make(size_t count) {
        n = count;
        for (size_t i = 0; i < count; ++i) {
            const double sigma = double(count) / 6.0;
            const double df = (double(i) - 0.85 * double(count - 1)) / sigma;
            const double ds = (double(i) - 0.77 * double(count - 1)) / sigma;
            fast[i] = std::exp(-0.5 * df * df);
            slow[i] = std::exp(-0.5 * ds * ds);
        }
    }
};

// One ratcheting volatility rail around a centre value; direction -1 bullish, 1 bearish.
struct TaRail {
    bool started = false;
    double upper = 0.0, lower = 0.0, prevCentre = 0.0;
    int dir = 1;

    void step(double v, double factor, double meanRange) {
        const double nu = v + factor * meanRange;
        const double nl = v - factor * meanRange;
        if (!started) {
            started = true;
            upper = nu;
            lower = nl;
            dir = 1;
        } else {
            const double u = (nu < upper || prevCentre > upper) ? nu : upper;
            const double l = (nl > lower || prevCentre < lower) ? nl : lower;
            // The trailing level was the upper band exactly while the direction was bearish.
            if (dir == 1)
                dir = v > u ? -1 : 1;
            else
                dir = v < l ? 1 : -1;
            upper = u;
            lower = l;
        }
        prevCentre = v;
    }
};

struct TaTestLength {
    TaRail a, s;
    int prevA = 1, prevS = 1;
    double entry = 0.0, entryAtr = 0.0;
    int side = 0;
    size_t entryBar = 0;
    int grade = 0;
    TaGrades grades;

    void open(double close, double atr, int sd, size_t y) {
        entry = close;
        entryAtr = atr;
        side = sd;
        entryBar = y;
        grade = 0;
    }
};

// The running values of the pass after one bar: what a later pass resumes from.
struct TaState {
    double atr = 0.0, trSum = 0.0, gainSum = 0.0, lossSum = 0.0, avgGain = 0.0, avgLoss = 0.0;
    std::array<double, 19> ribbon{};
    double accel = 0.0, hurst = 0.5, er = 0.0;
    double fastG = 0.0, slowG = 0.0, kaBull = 0.0, kaBear = 0.0;
    bool bull = false, bear = false;
    TaRail trendA, trendS;
    int biasState = 1;
    int eff = 0;
    bool warming = true;
    std::array<TaTestLength, 3> tests;
};

// The lookbacks a pass ran with; a saved state only fits a pass with the same ones.
struct TaParams {
    int base = 0;
    double spread = 0.0;
    bool adaptive = false, autoOpt = false;
    int L = 0, railA = 0, railS = 0;
    std::array<int, 3> lens{};
    bool operator==(const TaParams&) const = default;
};

// Per-bar series of the pass (the bars up to the checkpoint stay as they were computed) and the
// state saved at the last closed bar.
struct TrendArchitectStudy::TaRun {
    TaParams params;
    TaState saved;
    std::vector<double> closes, tr, ohlc4, ohlc4Step, closeStep, rsi, raw, k, cco, deltaPct, rank, cci, rib20, w;
    // The windows of the newest bar as the last pass summed them.
    TaWindows windows;
    // What the fits of the three test lengths and the trend line's share, by length.
    std::array<TaFitLength, 3> testFitLengths;
    TaFitLength trendFitLength;
    // The Gaussian weights of a full window, and of the shorter one of the first bars.
    TaGaussWeights fullWindow, partWindow;
    // The bar spacing's scale, for the count and newest bar time it was read at.
    size_t spacingCount = 0;
    int64_t spacingNewest = 0;
    double spacingScale = 1.0;
};

TrendArchitectStudy::TrendArchitectStudy() = default;
TrendArchitectStudy::~TrendArchitectStudy() = default;

void TrendArchitectStudy::clearBespokeMembers() {
    panel = TrendArchitectPanel{};
    dropCheckpoint();
}

bool polyRegression(const double* values, size_t count, double coefficients[5]) {
    if (!values)
        return false;
    TaFitSums sums;
    const double span = count > 1 ? double(count - 1) : 1.0;
    for (size_t i = 0; i < count; ++i)
        sums.add(double(i) / span, values[count - 1 - i]);
    taSolve(sums, coefficients);
    return true;
}

double trendFlipScore(const std::deque<int>& grades) { return taFlipScore(grades); }

std::vector<InputSpec> TrendArchitectStudy::inputs() const {
    return {kit::intInput("base_len", QT_TR_NOOP("ORVIX Base Lookback"), 40, 10, 200),
            kit::realInput("ao_spread", QT_TR_NOOP("Auto-Optimizer Spread %"), 50, 0, 95, 1),
            kit::boolInput("adaptive", QT_TR_NOOP("ORVIX Adaptive (timeframe scaling)"), true),
            kit::boolInput("auto_opt", QT_TR_NOOP("Enable Auto-Optimizer"), true)};
}

void TrendArchitectStudy::compute(const BarSeries& series, size_t index, StudyOutput& out) {
    size_t start = beginPass(series, index, out, 0);
    out.clear();
    out.target = 0;
    panel = TrendArchitectPanel{};
    const size_t n = series.count;
    if (n == 0) {
        dropCheckpoint();
        return;
    }
    const Bar* bars = series.bars;
    const int base = int(std::clamp<int64_t>(input("base_len").intValue, 10, 200));
    const double spread = std::clamp(input("ao_spread").realValue, 0.0, 95.0) / 100.0;
    const bool adaptive = input("adaptive").boolValue;
    const bool autoOpt = input("auto_opt").boolValue;

    if (!m_run)
        m_run = std::make_unique<TaRun>();
    TaRun& run = *m_run;
    // Timeframe scaling from the median bar spacing, in the stored unit. A pass that resumes at the
    // newest bar has the bars before it as the last pass read them: with the same count and newest
    // time the spacing is the one read then.
    double f = 1.0;
    if (n >= 3 && adaptive && start > 0 && start + 1 >= n && run.spacingCount == n &&
        run.spacingNewest == bars[n - 1].time) {
        f = run.spacingScale;
    } else if (n >= 3 && adaptive) {
        std::vector<int64_t> gaps;
        const size_t pairs = std::min<size_t>(n - 1, 300);
        for (size_t k = n - pairs; k < n; ++k) {
            const int64_t d = bars[k].time - bars[k - 1].time;
            if (d > 0)
                gaps.push_back(d);
        }
        double m = 0.0;
        if (!gaps.empty()) {
            std::sort(gaps.begin(), gaps.end());
            m = std::max<double>(double(gaps[gaps.size() / 2]), 1.0);
        }
        if (m > 0 && m < 120)
            f = std::pow(120.0 / m, 0.45);
        run.spacingCount = n;
        run.spacingNewest = bars[n - 1].time;
        run.spacingScale = f;
    }
    const int L = taRound5(f * base);
    const int railA = taRound5(f * 10);
    const int railS = taRound5(f * 20);
    const std::array<int, 3> lens = {taRound5((1.0 - spread) * L), L, taRound5((1.0 + spread) * L)};

    const TaParams params{base, spread, adaptive, autoOpt, L, railA, railS, lens};
    // The lookbacks follow the bar spacing: when they moved, no saved state fits.
    if (start > 0 && !(run.params == params)) {
        start = 0;
        dropCheckpoint();
    }
    run.params = params;
    TaState st = start > 0 ? run.saved : TaState{};
    if (start == 0)
        st.eff = L;
    for (std::vector<double>* v : {&run.closes, &run.tr, &run.ohlc4, &run.ohlc4Step, &run.closeStep, &run.rsi, &run.raw,
                                   &run.k, &run.cco, &run.deltaPct, &run.rank, &run.cci, &run.rib20, &run.w})
        v->resize(n);
    std::vector<double>& closes = run.closes;
    std::vector<double>& tr = run.tr;
    std::vector<double>& ohlc4 = run.ohlc4;
    std::vector<double>& ohlc4Step = run.ohlc4Step;
    std::vector<double>& closeStep = run.closeStep;
    std::vector<double>& rsi = run.rsi;
    std::vector<double>& raw = run.raw;
    std::vector<double>& k = run.k;
    std::vector<double>& cco = run.cco;
    std::vector<double>& deltaPct = run.deltaPct;
    std::vector<double>& rank = run.rank;
    std::vector<double>& cci = run.cci;
    std::vector<double>& rib20 = run.rib20;
    std::vector<double>& w = run.w;
    double &atr = st.atr, &trSum = st.trSum, &gainSum = st.gainSum, &lossSum = st.lossSum, &avgGain = st.avgGain,
           &avgLoss = st.avgLoss;
    std::array<double, 19>& ribbon = st.ribbon;
    double &accel = st.accel, &hurst = st.hurst, &er = st.er;
    double &fastG = st.fastG, &slowG = st.slowG, &kaBull = st.kaBull, &kaBear = st.kaBear;
    bool &bull = st.bull, &bear = st.bear;
    TaRail &trendA = st.trendA, &trendS = st.trendS;
    int& biasState = st.biasState;
    int& eff = st.eff;
    bool& warming = st.warming;
    std::array<TaTestLength, 3>& tests = st.tests;
    const double composite = 1.2 + 0.8 + 0.9;
    const size_t closed = closedCount(series);

    // The windows kept from the last pass hold for the bar this pass resumes at, whose older bars
    // it left as they were; every other bar sums its own.
    const bool windowsHold = start > 0 && run.windows.bar == start;
    std::array<const TaFitLength*, 3> testFit{};
    for (size_t t = 0; t < 3; ++t) {
        TaFitLength& table = run.testFitLengths[t];
        if (lens[t] >= 5 && table.w != size_t(lens[t]))
            table.build(size_t(lens[t]));
        testFit[t] = &table;
    }
    // The trend's length follows the optimiser: mostly one of the test lengths, else the one
    // made last for it.
    const auto fitLength = [&](size_t len) -> const TaFitLength& {
        for (const TaFitLength& table : run.testFitLengths)
            if (table.w == len)
                return table;
        if (run.trendFitLength.w != len)
            run.trendFitLength.build(len);
        return run.trendFitLength;
    };
    for (size_t y = start; y < n; ++y) {
        const Bar& b = bars[y];
        const double c = b.close;
        closes[y] = c;
        // Average true range, a plain mean over the first 14 bars.
        tr[y] = y == 0 ? b.high - b.low
                       : std::max(b.high - b.low,
                                  std::max(std::fabs(b.high - closes[y - 1]), std::fabs(b.low - closes[y - 1])));
        if (y < 14) {
            trSum += tr[y];
            atr = trSum / double(y + 1);
        } else {
            atr = (atr * 13.0 + tr[y]) / 14.0;
        }
        const double atrUsed = std::max(atr, 0.0001);
        ohlc4[y] = (b.open + b.high + b.low + c) / 4.0;
        // The steps the volatility windows sum, each taken once.
        ohlc4Step[y] = y == 0 ? 0.0 : std::fabs(ohlc4[y] - ohlc4[y - 1]);
        closeStep[y] = y == 0 ? 0.0 : std::fabs(c - closes[y - 1]);
        const int effLen = autoOpt ? eff : L;
        const bool trendRuns = y + 1 >= size_t(effLen) && y >= size_t(railA) && y >= size_t(railS);
        const size_t trendLen = std::min<size_t>(y + 1, size_t(effLen));
        const bool testsRun = autoOpt && y >= 1 && y >= size_t(std::max(railA, railS));
        TaWindows& win = run.windows;
        if (!(windowsHold && y == start)) {
            win = TaWindows{};
            win.bar = y;
            // Gaussian-weighted averages of the last 20 closes; a full window's weights are the
            // same at every bar.
            const size_t N = std::min<size_t>(y + 1, 20);
            const TaGaussWeights& g = N == 20 ? run.fullWindow : run.partWindow;
            if (g.n != N)
                (N == 20 ? run.fullWindow : run.partWindow).make(N);
            for (size_t i = 0; i < N; ++i) {
                const double gf = g.fast[i];
                const double gs = g.slow[i];
                if (i + 1 < N) {
                    const double x = closes[y + 1 - N + i];
                    win.fastSum += gf * x;
                    win.slowSum += gs * x;
                } else {
                    win.fastLast = gf;
                    win.slowLast = gs;
                }
                win.fastW += gf;
                win.slowW += gs;
            }
            // Money flow over 14 bars.
            if (y >= 14) {
                for (size_t j = y - 13; j < y; ++j) {
                    const double tp = (bars[j].high + bars[j].low + bars[j].close) / 3.0;
                    const double prev = (bars[j - 1].high + bars[j - 1].low + bars[j - 1].close) / 3.0;
                    if (tp > prev)
                        win.flowPos += tp * bars[j].volume;
                    else if (tp < prev)
                        win.flowNeg += tp * bars[j].volume;
                }
            }
            if (y >= 19)
                for (size_t j = y - 19; j < y; ++j)
                    win.cciSum += closes[j] - closes[y - 19];
            for (int r = 0; r < 19; ++r) {
                const size_t p = size_t(kTaRibbon[r]);
                if (y >= p)
                    for (size_t j = y + 1 - p; j < y; ++j)
                        win.ribbonVol[size_t(r)] += ohlc4Step[j];
            }
            if (y >= 100)
                for (size_t j = y - 99; j < y; ++j)
                    win.longVol += closeStep[j];
            if (y >= 14)
                for (size_t j = y - 13; j < y; ++j)
                    win.erVol += closeStep[j];
            const size_t cntA = std::min<size_t>(y, size_t(railA - 1)) + 1;
            for (size_t j = y + 1 - cntA; j < y; ++j)
                win.rangeA += tr[j];
            const size_t cntS = std::min<size_t>(y, size_t(railS - 1)) + 1;
            for (size_t j = y + 1 - cntS; j < y; ++j)
                win.rangeS += tr[j];
            win.trendLen = -1;
            if (testsRun)
                for (size_t t = 0; t < 3; ++t)
                    if (y + 1 >= size_t(lens[t]) && lens[t] >= 5)
                        win.testFits[t] = testFit[t]->older(closes, y);
        }
        // The trend fit's length follows the optimiser, which a resumed pass starts from as saved.
        if (trendRuns && trendLen >= 5 && win.trendLen != int(trendLen)) {
            win.trendFit = fitLength(trendLen).older(closes, y);
            win.trendLen = int(trendLen);
        }
        fastG = (win.fastSum + win.fastLast * c) / win.fastW;
        slowG = (win.slowSum + win.slowLast * c) / win.slowW;
        // Wilder RSI of the close.
        if (y == 0) {
            rsi[y] = 50.0;
        } else {
            const double d = c - closes[y - 1];
            const double g = d > 0 ? d : 0.0;
            const double l = d < 0 ? -d : 0.0;
            if (y <= 14) {
                gainSum += g;
                lossSum += l;
                avgGain = gainSum / double(y);
                avgLoss = lossSum / double(y);
            } else {
                avgGain = (avgGain * 13.0 + g) / 14.0;
                avgLoss = (avgLoss * 13.0 + l) / 14.0;
            }
            rsi[y] = avgLoss > 0 ? 100.0 - 100.0 / (avgGain / avgLoss + 1.0) : (avgGain > 0 ? 100.0 : 50.0);
        }
        // Stochastic RSI.
        raw[y] = 50.0;
        if (y >= 14) {
            const auto [lo, hi] =
                std::minmax_element(rsi.begin() + std::ptrdiff_t(y - 13), rsi.begin() + std::ptrdiff_t(y + 1));
            // A halted symbol's RSI stands still but for the last bits of its two decaying
            // averages, and that jitter over itself read 0 or 100.
            if (*hi - *lo > 1e-9)
                raw[y] = (rsi[y] - *lo) * 100.0 / (*hi - *lo);
        }
        k[y] = y >= 2 ? (raw[y] + raw[y - 1] + raw[y - 2]) / 3.0 : 50.0;
        // Money flow over 14 bars.
        double mfi = 50.0;
        if (y >= 14) {
            double pos = win.flowPos, neg = win.flowNeg;
            const double tp = (b.high + b.low + b.close) / 3.0;
            const double prev = (bars[y - 1].high + bars[y - 1].low + bars[y - 1].close) / 3.0;
            if (tp > prev)
                pos += tp * b.volume;
            else if (tp < prev)
                neg += tp * b.volume;
            mfi = neg > 0 ? 100.0 - 100.0 / (pos / neg + 1.0) : (pos > 0 ? 100.0 : 50.0);
        }
        // CCI of the close and its percentile rank.
        cci[y] = 0.0;
        if (y >= 19) {
            // The mean as the window's first close plus the mean move from it: a halted symbol's
            // mean is then its price to the last bit, where twenty closes of 587006.02 summed and
            // divided are a hair off and that hair over its own deviation read ±66.67. The floor
            // follows the price, so a coin under a cent keeps its real deviation.
            const double base = closes[y - 19];
            const double mean = base + (win.cciSum + (c - base)) / 20.0;
            double dev = 0;
            for (size_t j = y - 19; j <= y; ++j)
                dev += std::fabs(closes[j] - mean);
            dev /= 20.0;
            cci[y] = dev > pricePoints(1e-10, c) ? (c - mean) / (0.015 * dev) : 0.0;
        }
        double cciRank = 50.0;
        if (y > 0) {
            const size_t cn = std::min<size_t>(y, 100);
            size_t at = 0;
            for (size_t j = y - cn; j < y; ++j)
                at += cci[j] <= cci[y] ? 1 : 0;
            cciRank = 100.0 * double(at) / double(cn);
        }
        cco[y] = (1.2 * cciRank + 0.8 * k[y] + 0.9 * mfi) / composite;
        // Delta strength, from the recorded split or the bar's shape.
        {
            double buy = b.buyVolume, sell = b.sellVolume;
            if (!(buy + sell > 0)) {
                const double wick = (b.high - std::max(b.open, c)) + (std::min(b.open, c) - b.low);
                const double body = std::fabs(c - b.open);
                const double total = std::max(body + wick, 1e-10);
                const double buyShare = 0.5 * wick / total + (c >= b.open ? body / total : 0.0);
                const double sellShare = 0.5 * wick / total + (c < b.open ? body / total : 0.0);
                buy = b.volume * std::max(buyShare, 0.5);
                sell = b.volume * std::max(sellShare, 0.5);
            }
            deltaPct[y] = b.volume > 0 ? std::fabs(buy - sell) / b.volume * 100.0 : 0.0;
            rank[y] = 0.0;
            if (y >= 50) {
                size_t at = 0;
                for (size_t j = y - 50; j < y; ++j)
                    at += deltaPct[j] <= deltaPct[y] ? 1 : 0;
                rank[y] = 2.0 * double(at);
            }
        }
        // Adaptive-average ribbon of OHLC4.
        for (int r = 0; r < 19; ++r) {
            const size_t p = size_t(kTaRibbon[r]);
            double e = 0.0;
            if (y >= p) {
                const double vol = win.ribbonVol[size_t(r)] + ohlc4Step[y];
                if (vol > 0)
                    e = std::fabs(ohlc4[y] - ohlc4[y - p]) / vol;
            }
            const double sc = (0.6015 * e + 0.0645) * (0.6015 * e + 0.0645);
            ribbon[r] += sc * (ohlc4[y] - ribbon[r]);
        }
        rib20[y] = ribbon[3];
        int up = 0, down = 0;
        for (int r = 0; r < 18; ++r) {
            up += ribbon[r] > ribbon[r + 1] ? 1 : 0;
            down += ribbon[r] < ribbon[r + 1] ? 1 : 0;
        }
        kaBull = up / 18.0;
        kaBear = down / 18.0;
        // Long-term adaptive average of the close.
        {
            double e = 0.0;
            if (y >= 100) {
                const double vol = win.longVol + closeStep[y];
                if (vol > 0)
                    e = std::fabs(c - closes[y - 100]) / vol;
            }
            const double sc = y < 100 ? 0.00416025 : (0.6015 * e + 0.0645) * (0.6015 * e + 0.0645);
            const double prev = y > 0 ? w[y - 1] : 0.0;
            w[y] = prev + sc * (c - prev);
        }
        // Acceleration of the long-term average in ATR units.
        {
            double rawAccel = 0.0;
            if (y >= 2)
                rawAccel = ((w[y] - w[y - 1]) - (w[y - 1] - w[y - 2])) / atrUsed;
            else if (y == 1)
                rawAccel = (w[1] - w[0]) / atrUsed;
            accel = y == 0 ? rawAccel : accel + (rawAccel - accel) / 3.0;
        }
        // Hurst exponent every fifth bar from 50.
        if (y >= 50 && (y - 50) % 5 == 0) {
            // Moves from the window's first close and a floor by the price, as the CCI's above.
            const double first = closes[y - 49];
            double mean = 0.0;
            for (size_t j = y - 49; j <= y; ++j)
                mean += closes[j] - first;
            mean = first + mean / 50.0;
            double run = 0.0, hi = -INFINITY, lo = INFINITY, sq = 0.0;
            for (size_t j = y - 49; j <= y; ++j) {
                const double d = closes[j] - mean;
                run += d;
                hi = std::max(hi, run);
                lo = std::min(lo, run);
                sq += d * d;
            }
            const double s = std::sqrt(sq / 50.0);
            const double rs = s > pricePoints(1e-10, c) ? (hi - lo) / s : 0.0;
            hurst = rs > 0 ? std::clamp(std::log(rs) / 3.912023005428146, 0.0, 1.0) : 0.5;
        }
        const bool wRose = y > 0 && w[y] > w[y - 1];
        const bool wFell = y > 0 && w[y] < w[y - 1];
        bull = int(hurst > 0.55) + int(kaBull >= 0.72) + int(wRose && accel > 0) >= 2;
        bear = int(hurst > 0.55) + int(kaBear >= 0.72) + int(wFell && accel < 0) >= 2;

        // Mean true ranges of the two rails.
        const double rangeA = (win.rangeA + tr[y]) / double(std::min<size_t>(y, size_t(railA - 1)) + 1);
        const double rangeS = (win.rangeS + tr[y]) / double(std::min<size_t>(y, size_t(railS - 1)) + 1);
        if (trendRuns) {
            const double u = trendLen < 5 ? c : fitLength(trendLen).value(win.trendFit, c);
            trendA.step(u, 0.2, rangeA);
            trendS.step(u, 0.5, rangeS);
            if (trendA.dir == -1 && trendS.dir == -1)
                biasState = -1;
            else if (trendA.dir == 1 && trendS.dir == 1)
                biasState = 1;
        }
        if (autoOpt && y >= 1) {
            double weights[3];
            double total = 0.0;
            for (size_t t = 0; t < 3; ++t) {
                TaTestLength& tl = tests[t];
                const int len = lens[t];
                bool bullFlip = false, bearFlip = false;
                if (y < size_t(std::max(railA, railS)) || y + 1 < size_t(len)) {
                    tl.prevA = tl.prevS = 1;
                } else {
                    const double v = len < 5 ? c : testFit[t]->value(win.testFits[t], c);
                    tl.a.step(v, 0.2, rangeA);
                    tl.s.step(v, 0.5, rangeS);
                    bullFlip = tl.a.dir == -1 && tl.s.dir == -1 && !(tl.prevA == -1 && tl.prevS == -1);
                    bearFlip = tl.a.dir == 1 && tl.s.dir == 1 && !(tl.prevA == 1 && tl.prevS == 1);
                    tl.prevA = tl.a.dir;
                    tl.prevS = tl.s.dir;
                }
                const bool flip = bullFlip || bearFlip;
                if (tl.entry == 0.0) {
                    if (flip)
                        tl.open(c, atrUsed, bullFlip ? 1 : -1, y);
                } else {
                    const double excursion = tl.side == 1 ? b.high - tl.entry : tl.entry - b.low;
                    if (excursion >= 2.5 * tl.entryAtr)
                        tl.grade = 3;
                    else if (excursion >= 1.5 * tl.entryAtr)
                        tl.grade = std::max(tl.grade, 2);
                    else if (excursion >= 0.75 * tl.entryAtr)
                        tl.grade = std::max(tl.grade, 1);
                    if (tl.grade == 3 || y - tl.entryBar >= 7 || flip) {
                        tl.grades.push(tl.grade);
                        tl.entry = 0.0;
                        if (flip)
                            tl.open(c, atrUsed, bullFlip ? 1 : -1, y);
                    }
                }
                const double score = taFlipScore(tl.grades);
                weights[t] = std::max(score * score * score * double(tl.grades.size()), 0.0);
                total += weights[t];
            }
            if (total > 0) {
                eff = int(std::round((weights[0] * lens[0] + weights[1] * lens[1] + weights[2] * lens[2]) / total));
                warming = false;
            } else {
                eff = L;
                warming = true;
            }
        }
        // Efficiency ratio of the last 14 closes.
        if (y == 0) {
            er = 1.0;
        } else if (y < 14) {
            er = 0.0;
        } else {
            const double vol = win.erVol + closeStep[y];
            er = vol > 0 ? std::fabs(c - closes[y - 14]) / vol : 0.0;
        }
        keepCheckpoint(y, closed, run.saved, st);
    }

    const size_t y = n - 1;
    TrendArchitectPanel& p = panel;
    p.bias = biasState == -1;
    p.st = fastG > slowG;
    p.mt = n > 1 && rib20[y] > rib20[y - 1];
    p.lt = p.slopeUp = n > 1 && w[y] > w[y - 1];
    p.delta = (rank[y] + (y >= 1 ? rank[y - 1] : 0.0) + (y >= 2 ? rank[y - 2] : 0.0)) / 3.0;
    p.srsiK = k[y];
    p.srsiKPrev = y >= 1 ? k[y - 1] : k[y];
    const size_t m = std::min<size_t>(n, 3);
    double sum = 0.0;
    for (size_t j = n - m; j < n; ++j)
        sum += cco[j];
    p.cco = sum / double(m);
    p.er = er;
    p.supSell = bull;
    p.supBuy = bear;
    p.hurst = hurst;
    p.kaBull = kaBull;
    p.kaBear = kaBear;
    p.kaThreshold = 0.72;
    p.accel = accel;
    p.adaptive = adaptive;
    p.ns = false;
    p.base = base;
    p.railA = railA;
    p.railS = railS;
    p.railBase = 10;
    p.effLen = autoOpt ? eff : L;
    p.autoOpt = autoOpt;
    p.active = autoOpt && !warming;
    p.lens = {lens[0], lens[1], lens[2]};
    p.eff = autoOpt ? eff : L;
    for (size_t t = 0; t < 3; ++t) {
        const double score = autoOpt ? taFlipScore(tests[t].grades) : 0.0;
        p.scores[t] = score;
        p.samples[t] = int32_t(tests[t].grades.size());
        p.weights[t] = std::max(score * score * score * double(tests[t].grades.size()), 0.0);
    }
    p.maxSamples = 20;
    p.valid = true;
}

std::unique_ptr<Study> makeTrendArchitectStudy() { return std::make_unique<TrendArchitectStudy>(); }

} // namespace quorvane::studies
