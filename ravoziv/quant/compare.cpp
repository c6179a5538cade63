// The symbol compare figures; see compare.h.
#include "quant/compare.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quorvane::compare {

std::array<std::vector<double>, 3> rebase(const std::array<TimedCloses, 3>& legs, int n) {
    std::array<std::vector<double>, 3> curves;
    std::vector<std::map<std::int64_t, double>> byTime;
    std::vector<int> active;
    for (int s = 0; s < 3; ++s) {
        if (legs[std::size_t(s)].size() < 2)
            continue;
        std::map<std::int64_t, double> m;
        for (const auto& [t, c] : legs[std::size_t(s)])
            m[t] = c; // a time held twice keeps the later close
        byTime.push_back(std::move(m));
        active.push_back(s);
    }
    if (active.empty())
        return curves;
    std::vector<std::int64_t> common;
    for (const auto& [t, c] : byTime.front()) {
        bool everywhere = true;
        for (std::size_t k = 1; k < byTime.size() && everywhere; ++k)
            everywhere = byTime[k].count(t) > 0;
        if (everywhere)
            common.push_back(t);
    }
    if (common.size() > std::size_t(std::max(n, 0)))
        common.erase(common.begin(), common.end() - std::max(n, 0));
    if (common.size() < 2)
        return curves;
    for (std::size_t k = 0; k < active.size(); ++k) {
        const double base = byTime[k].at(common.front());
        if (!(base > 0))
            continue;
        std::vector<double>& curve = curves[std::size_t(active[k])];
        for (std::int64_t t : common)
            curve.push_back(100.0 * byTime[k].at(t) / base);
    }
    return curves;
}

std::optional<double> pearson(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t m = std::min(a.size(), b.size());
    if (m < 2)
        return std::nullopt;
    const double* x = a.data() + (a.size() - m);
    const double* y = b.data() + (b.size() - m);
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < m; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(m);
    my /= double(m);
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < m; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    if (!(sxx > 0) || !(syy > 0))
        return std::nullopt;
    const double r = sxy / std::sqrt(sxx * syy);
    if (std::isnan(r))
        return std::nullopt;
    return r;
}

Summary summarise(const std::array<std::vector<double>, 3>& curves) {
    Summary s;
    for (int i = 0; i < 3; ++i) {
        const std::vector<double>& c = curves[std::size_t(i)];
        if (c.size() < 2)
            continue;
        ++s.shown;
        const double change = c.back() - 100.0;
        if (s.leader < 0 || change > curves[std::size_t(s.leader)].back() - 100.0)
            s.leader = i;
        if (s.laggard < 0 || change < curves[std::size_t(s.laggard)].back() - 100.0)
            s.laggard = i;
    }
    for (const auto& [i, j] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
        if (curves[std::size_t(i)].size() < 2 || curves[std::size_t(j)].size() < 2)
            continue;
        const std::optional<double> r = pearson(curves[std::size_t(i)], curves[std::size_t(j)]);
        if (r && (!s.minCorr || *r < *s.minCorr)) {
            s.minCorr = r;
            s.pair = {i, j};
        }
    }
    return s;
}

} // namespace quorvane::compare
