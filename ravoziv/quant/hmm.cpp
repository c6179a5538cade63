// The two-state HMM; see hmm.h.
#include "quant/hmm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace quorvane::hmm {

namespace {

// Fits a two-state Gaussian model to a series of returns and labels each return with a state. fit
// takes starting values from initial and passes the same Model through iterate a fixed number of
// times; viterbi then reads the finished model to find the best path, and pathScore scores a given
// path with the same floored logarithms. State 0 is the one with the smaller sigma after each
// iterate, which is what stationaryCalm relies on. The Model is the only state carried between
// calls, and the floors on probabilities and variances keep divisions and logarithms finite when a
// state gets almost no weight.
constexpr double kSqrt2Pi = 2.5066282746310002;
// The floor turns a probability of 0 into about -690.8 rather than minus infinity, so sums of such
// terms can still be compared.
double lnFloor(double v) { return std::log(std::max(v, 1e-300)); }

} // namespace

// Far from the mean the result underflows to exactly 0 (z = 40 gives exp(-800)), which is why the
// code using it floors its sums and logarithms.
double density(const Model& m, int s, double r) {
    const double sd = std::max(m.sigma[s], 1e-9);
    const double z = (r - m.mu[s]) / sd;
    return std::exp(-0.5 * z * z) / (sd * kSqrt2Pi);
}

Model initial(const std::vector<double>& r) {
    Model m;
    if (r.empty())
        return m;
    std::vector<double> a;
    for (double v : r)
        a.push_back(std::abs(v));
    std::sort(a.begin(), a.end());
    // For an even count this is the upper of the two middle values: sorted 1, 2, 3, 4 gives index
    // 2, the value 3.
    const double median = a[r.size() / 2];
    double sum[2] = {0, 0};
    int count[2] = {0, 0};
    for (double v : r) {
        // The strict comparison sends the median itself to state 1, so that state always has a
        // member. State 0 is empty when all absolute returns are equal, and then gets mean 0 and
        // the smallest sigma, 1e-6.
        const int g = std::abs(v) < median ? 0 : 1;
        sum[g] += v;
        ++count[g];
    }
    for (int s = 0; s < 2; ++s) {
        m.mu[s] = count[s] > 0 ? sum[s] / count[s] : 0.0;
        double ss = 0;
        for (double v : r)
            if ((std::abs(v) < median ? 0 : 1) == s)
                ss += (v - m.mu[s]) * (v - m.mu[s]);
        m.sigma[s] = std::sqrt(std::max(ss / std::max(count[s], 1), 1e-12));
    }
    return m;
}

// One Baum-Welch step: forward and backward passes give the state weights gamma and the expected
// transitions xi, from which every parameter is estimated anew. The new values gather in a
// separate Model because all of these sums must rest on the old one.
void iterate(Model& m, const std::vector<double>& r) {
    const std::size_t T = r.size();
    if (T == 0)
        return;
    std::vector<std::array<double, 2>> alpha(T), beta(T), b(T);
    std::vector<double> c(T);
    for (std::size_t t = 0; t < T; ++t)
        b[t] = {density(m, 0, r[t]), density(m, 1, r[t])};
    const double* A = m.A;
    alpha[0] = {m.pi[0] * b[0][0], m.pi[1] * b[0][1]};
    for (std::size_t t = 0; t < T; ++t) {
        if (t > 0) {
            alpha[t][0] = (alpha[t - 1][0] * A[0] + alpha[t - 1][1] * A[2]) * b[t][0];
            alpha[t][1] = (alpha[t - 1][0] * A[1] + alpha[t - 1][1] * A[3]) * b[t][1];
        }
        // Scaling each day's alpha to sum to 1 keeps a long product of densities from
        // underflowing.
        c[t] = std::max(alpha[t][0] + alpha[t][1], 1e-300);
        alpha[t][0] /= c[t];
        alpha[t][1] /= c[t];
    }
    beta[T - 1] = {1.0, 1.0};
    // The decrement inside the condition makes the first pass T - 2 and the last 0 without
    // wrapping the unsigned index; with one return the loop does not run.
    for (std::size_t t = T - 1; t-- > 0;) {
        // Dividing by the forward pass's own scale keeps alpha times beta close to a sum of 1 on
        // each day.
        beta[t][0] = (A[0] * b[t + 1][0] * beta[t + 1][0] + A[1] * b[t + 1][1] * beta[t + 1][1]) / c[t + 1];
        beta[t][1] = (A[2] * b[t + 1][0] * beta[t + 1][0] + A[3] * b[t + 1][1] * beta[t + 1][1]) / c[t + 1];
    }
    std::vector<std::array<double, 2>> gamma(T);
    for (std::size_t t = 0; t < T; ++t) {
        const double d = std::max(alpha[t][0] * beta[t][0] + alpha[t][1] * beta[t][1], 1e-300);
        gamma[t] = {alpha[t][0] * beta[t][0] / d, alpha[t][1] * beta[t][1] / d};
    }
    double xi[4] = {0, 0, 0, 0}, from[2] = {0, 0};
    // Stops one day early because the last day has no outgoing transition. from covers the same
    // days as xi, so each row of A comes out summing to about 1.
    for (std::size_t t = 0; t + 1 < T; ++t) {
        double e[4];
        double total = 0;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                total += e[2 * i + j] = alpha[t][i] * A[2 * i + j] * b[t + 1][j] * beta[t + 1][j];
        total = std::max(total, 1e-300);
        for (int k = 0; k < 4; ++k)
            xi[k] += e[k] / total;
        from[0] += gamma[t][0];
        from[1] += gamma[t][1];
    }
    Model next;
    for (int s = 0; s < 2; ++s) {
        next.pi[s] = gamma[0][s];
        for (int j = 0; j < 2; ++j)
            next.A[2 * s + j] = xi[2 * s + j] / std::max(from[s], 1e-300);
        double g = 0, gr = 0;
        for (std::size_t t = 0; t < T; ++t) {
            g += gamma[t][s];
            gr += gamma[t][s] * r[t];
        }
        // A state that holds practically no weight gets fixed values instead of a division by
        // nearly zero.
        if (g > 1e-300) {
            next.mu[s] = gr / g;
            double ss = 0;
            for (std::size_t t = 0; t < T; ++t)
                ss += gamma[t][s] * (r[t] - next.mu[s]) * (r[t] - next.mu[s]);
            next.sigma[s] = std::sqrt(std::max(ss / g, 1e-12));
        } else {
            next.mu[s] = 0.0;
            next.sigma[s] = std::sqrt(1e-12);
        }
    }
    // Exchanging the labels means exchanging both rows and columns of A, so the diagonal entries
    // trade places and so do the off-diagonal ones: {0.9, 0.1, 0.05, 0.95} becomes {0.95, 0.05,
    // 0.1, 0.9}.
    if (next.sigma[0] > next.sigma[1]) {
        std::swap(next.mu[0], next.mu[1]);
        std::swap(next.sigma[0], next.sigma[1]);
        std::swap(next.pi[0], next.pi[1]);
        std::swap(next.A[0], next.A[3]);
        std::swap(next.A[1], next.A[2]);
    }
    m = next;
}

Model fit(const std::vector<double>& r, int iterations) {
    Model m = initial(r);
    if (r.empty())
        return m;
    // There is no convergence test; the cost is fixed by the iteration count, and a count of 0
    // gives back the starting values.
    for (int i = 0; i < iterations; ++i)
        iterate(m, r);
    return m;
}

std::vector<int> viterbi(const Model& m, const std::vector<double>& r) {
    const std::size_t T = r.size();
    if (T == 0)
        return {};
    const double lA[4] = {lnFloor(m.A[0]), lnFloor(m.A[1]), lnFloor(m.A[2]), lnFloor(m.A[3])};
    std::vector<std::array<int, 2>> back(T, {0, 0});
    std::array<double, 2> delta = {lnFloor(m.pi[0]) + lnFloor(density(m, 0, r[0])),
                                   lnFloor(m.pi[1]) + lnFloor(density(m, 1, r[0]))};
    for (std::size_t t = 1; t < T; ++t) {
        std::array<double, 2> next{};
        for (int s = 0; s < 2; ++s) {
            const double from0 = std::max(delta[0] + lA[s], -1e300);
            const double from1 = delta[1] + lA[2 + s];
            // Stores the better predecessor of state s on day t, which the walk back from the end
            // needs.
            back[t][std::size_t(s)] = from1 > from0 ? 1 : 0;
            next[std::size_t(s)] = std::max(from0, from1) + lnFloor(density(m, s, r[t]));
        }
        delta = next;
    }
    std::vector<int> path(T);
    path[T - 1] = delta[0] > delta[1] ? 0 : 1;
    // Runs backwards because each earlier state is looked up through the later one just decided.
    for (std::size_t t = T - 1; t > 0; --t)
        path[t - 1] = back[t][std::size_t(path[t])];
    return path;
}

// Needs a non-empty series and a path at least as long, with states 0 or 1; none of this is
// checked here.
double pathScore(const Model& m, const std::vector<double>& r, const std::vector<int>& path) {
    double score = lnFloor(m.pi[path[0]]) + lnFloor(density(m, path[0], r[0]));
    for (std::size_t t = 1; t < r.size(); ++t)
        score += lnFloor(m.A[2 * path[t - 1] + path[t]]) + lnFloor(density(m, path[t], r[t]));
    return score;
}

// In the long run the flow from 0 to 1 equals the flow back, which gives this ratio. The default A
// gives 0.1 / (0.05 + 0.1), about 0.67.
double stationaryCalm(const Model& m) {
    const double d = m.A[1] + m.A[2];
    return d > 1e-9 ? m.A[2] / d : 0.5;
}

} // namespace quorvane::hmm
