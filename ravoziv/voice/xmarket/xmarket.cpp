// The cross-market tables and reads.
#include "voice/xmarket/xmarket.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "market/FuturesMonthCodes.h"
#include "market/SessionClock.h"

namespace quorvane::xmarket {

// Maps symbols to market roots and partner lists, and reads minute series for moves and
// correlation. complexRootFor() reduces a symbol to the root that the tables are keyed by, and
// crossPartnersFor() turns that root and a session into partners. For the reads, halfHourMove()
// and joinedR() measure each partner against the focus, and crossReadPure() picks at most one
// partner from the results. Series are keyed by minute start in seconds, and the only state is
// constant tables. Unused partner slots in the array below hold nullptr.
const Complex kComplexes[15] = {
    {"NQ", {"QQQ", "XLK", "SPY", "NVDA", "AAPL", "MSFT"}},
    {"ES", {"SPY", "QQQ", "NQ", "YM", "RTY", "VIX"}},
    {"YM", {"DIA", "SPY", "ES", "RTY", "VIX", nullptr}},
    {"RTY", {"IWM", "SPY", "ES", "VIX", nullptr, nullptr}},
    {"CL", {"XLE", "NG", "DXY", "6E", "SPY", nullptr}},
    {"NG", {"CL", "XLE", "DXY", nullptr, nullptr, nullptr}},
    {"GC", {"SI", "DXY", "6E", "GLD", "TLT", nullptr}},
    {"SI", {"GC", "SLV", "DXY", "6E", nullptr, nullptr}},
    {"6E", {"DXY", "6B", "GC", "ES", nullptr, nullptr}},
    {"6B", {"DXY", "6E", "ES", nullptr, nullptr, nullptr}},
    {"BTC", {"ETH-PERP", "SOL-PERP", "NQ", "QQQ", nullptr, nullptr}},
    {"ETH", {"BTC-PERP", "SOL-PERP", "NQ", "QQQ", nullptr, nullptr}},
    {"SOL", {"BTC-PERP", "ETH-PERP", "NQ", nullptr, nullptr, nullptr}},
    {"FDAX", {"ES", "NQ", "6E", "FGBL", nullptr, nullptr}},
    {"FGBL", {"FDAX", "6E", "GC", "TLT", nullptr, nullptr}},
};

const char* const kDefaultComplex[6] = {"SPY", "QQQ", "VIX", "NQ", nullptr, nullptr};

namespace {

using Table = QHash<QString, QStringList>;

// Partners are split on bare commas without trimming, so rows must not contain spaces. A root
// listed twice would keep its later row.
Table buildTable(std::initializer_list<std::pair<const char*, const char*>> rows) {
    Table t;
    for (const auto& [root, partners] : rows)
        t.insert(QLatin1String(root), QString::fromLatin1(partners).split(QLatin1Char(',')));
    return t;
}

// A root without a row, such as SOL, has no partners. List order matters slightly: crossReadPure()
// keeps the earlier partner when two tie on the longer correlation.
const Table& allDayTable() {
    static const Table t = buildTable({{"NQ", "ES,RTY,YM"},
                                       {"ES", "NQ,RTY,YM"},
                                       {"YM", "ES,NQ,RTY"},
                                       {"RTY", "ES,NQ,YM"},
                                       {"CL", "NG,6E,ES"},
                                       {"NG", "CL"},
                                       {"GC", "SI,6E,ES"},
                                       {"SI", "GC,6E"},
                                       {"6E", "6B,GC,ES"},
                                       {"6B", "6E,ES"},
                                       {"BTC", "ETH,NQ"},
                                       {"ETH", "BTC,NQ"},
                                       {"FDAX", "ES,NQ,6E"},
                                       {"FGBL", "FDAX,6E,GC"}});
    return t;
}

// Roots missing from a session's table, such as NG, fall back to the all-day table in
// crossPartnersFor().
struct SessionTables {
    Table london;
    Table asia;
};

const SessionTables& sessionTables() {
    // The two tables are filled by position, london first and asia second; swapping them would
    // still compile.
    static const SessionTables t{
        buildTable({{"NQ", "FDAX,FGBL,ES,6E,RTY"},
                    {"ES", "FDAX,FGBL,NQ,6E,RTY"},
                    {"YM", "FDAX,ES,NQ,6E"},
                    {"RTY", "FDAX,ES,NQ,6E"},
                    {"CL", "6E,ES,FDAX,GC"},
                    {"GC", "6E,SI,FGBL,ES"},
                    {"SI", "GC,6E"},
                    {"6E", "6B,FGBL,FDAX,ES"},
                    {"6B", "6E,FDAX,ES"},
                    {"BTC", "ETH,NQ,FDAX"},
                    {"ETH", "BTC,NQ"},
                    {"FDAX", "FGBL,ES,NQ,6E"},
                    {"FGBL", "FDAX,6E,GC"}}),
        buildTable({{"NQ", "ES,FDAX,6E,GC,RTY"},
                    {"ES", "NQ,FDAX,6E,GC,RTY"},
                    {"YM", "ES,NQ,FDAX"},
                    {"RTY", "ES,NQ,FDAX"},
                    {"CL", "6E,ES,GC"},
                    {"GC", "SI,6E,ES,FDAX"},
                    {"SI", "GC,6E"},
                    {"6E", "6B,FDAX,ES,GC"},
                    {"6B", "6E,ES,FDAX"},
                    {"BTC", "ETH,NQ"},
                    {"ETH", "BTC,NQ"},
                    {"FDAX", "ES,NQ,6E,FGBL"},
                    {"FGBL", "FDAX,6E,GC"}}),
    };
    return t;
}

const QHash<QString, QString>& spokenNames() {
    static const QHash<QString, QString> t = {
        {QStringLiteral("ES"), QStringLiteral("the S and P")}, {QStringLiteral("NQ"), QStringLiteral("the Nasdaq")},
        {QStringLiteral("RTY"), QStringLiteral("the Russell")}, {QStringLiteral("YM"), QStringLiteral("the Dow")},
        {QStringLiteral("CL"), QStringLiteral("crude")},        {QStringLiteral("NG"), QStringLiteral("natural gas")},
        {QStringLiteral("GC"), QStringLiteral("gold")},         {QStringLiteral("SI"), QStringLiteral("silver")},
        {QStringLiteral("6E"), QStringLiteral("the euro")},     {QStringLiteral("6B"), QStringLiteral("the pound")},
        {QStringLiteral("BTC"), QStringLiteral("Bitcoin")},     {QStringLiteral("ETH"), QStringLiteral("Ethereum")},
        {QStringLiteral("FDAX"), QStringLiteral("the DAX")},    {QStringLiteral("FGBL"), QStringLiteral("the Bund")},
        {QStringLiteral("FESX"), QStringLiteral("the Euro Stoxx")}, {QStringLiteral("6J"), QStringLiteral("the yen")},
    };
    return t;
}

// Accepts the root alone or the root followed by a contract tail, so a longer ticker that merely
// begins with the same letters is not taken for it.
bool matchesRoot(const QString& text, const char* root) {
    const QLatin1String r(root);
    if (text == r)
        return true;
    if (!text.startsWith(r))
        return false;
    return isContractTail(QStringView(text).mid(r.size()));
}

// The newest minute at or before `limit`, or the end iterator.
MinuteSeries::const_iterator atOrBefore(const MinuteSeries& s, int64_t limit) {
    // upperBound() finds the first minute after the limit, so the one before it is wanted. With
    // minutes 60, 120 and 240, a limit of 180 gives 120 and a limit of 30 gives the end iterator.
    auto it = s.upperBound(limit);
    if (it == s.constBegin())
        return s.constEnd();
    return std::prev(it);
}

// The move over the last half hour on a series' own newest minute; false when it does not cover.
bool halfHourMove(const MinuteSeries& s, double* pct) {
    if (s.size() < 2)
        return false;
    const auto newest = std::prev(s.constEnd());
    const auto ref = atOrBefore(s, newest.key() - 1800);
    // Gaps may push the reference further back than the half hour, but not beyond an hour. With
    // the newest minute at 7200, the target is 5400 and anything older than 3600 is refused.
    if (ref == s.constEnd() || !(ref.value() > 0) || !(newest.value() > 0) || newest.key() - ref.key() > 3600)
        return false;
    *pct = (newest.value() / ref.value() - 1.0) * 100.0;
    return true;
}

// One partner's measurements. The zero counts it starts with fail each threshold in
// crossReadPure(), so an unfilled candidate can't be chosen. alignedMovePct is positive when the
// partner moved the same way as the focus.
struct Cand {
    QString symbol;
    double partnerMovePct = 0;
    double alignedMovePct = 0;
    double r30 = 0;
    int count30 = 0;
    double r120 = 0;
    int count120 = 0;
};

} // namespace

QString complexRootFor(const QString& symbol) {
    QString s = symbol.trimmed().toUpper();
    const int dot = s.indexOf(QLatin1Char('.'));
    // Cuts an exchange-style suffix at the first dot; a dot in first place is kept, since cutting
    // there would leave nothing.
    if (dot > 0)
        s = s.left(dot);
    // For these a prefix is enough, with no contract tail needed: "BTC-PERP" becomes BTC.
    for (const char* crypto : {"BTC", "ETH", "SOL"}) {
        if (s.startsWith(QLatin1String(crypto)))
            return QLatin1String(crypto);
    }
    static const std::pair<const char*, const char*> kMicros[] = {{"MES", "ES"}, {"MNQ", "NQ"}, {"MYM", "YM"},
                                                                   {"M2K", "RTY"}, {"MGC", "GC"}, {"MCL", "CL"}};
    // Micro contracts share the full-size root, so MNQ and NQ lead to the same partners and
    // series.
    for (const auto& [micro, full] : kMicros) {
        if (matchesRoot(s, micro))
            return QLatin1String(full);
    }
    for (const Complex& c : kComplexes) {
        if (matchesRoot(s, c.root))
            return QLatin1String(c.root);
    }
    // An unknown symbol becomes its own root, trimmed, upper-cased and cut at the dot. An empty
    // one stays empty.
    return s;
}

// Expects a root as complexRootFor() returns it, since the comparison is exact. The result points
// into the constant table, or is null for a root outside it.
const Complex* complexFor(const QString& root) {
    for (const Complex& c : kComplexes) {
        if (root == QLatin1String(c.root))
            return &c;
    }
    return nullptr;
}

double pearson(const std::vector<double>& x, const std::vector<double>& y) {
    // Values are paired from the front, and the surplus of the longer vector is ignored.
    const size_t n = std::min(x.size(), y.size());
    if (n < 2)
        return 0;
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(n);
    my /= double(n);
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = x[i] - mx;
        const double dy = y[i] - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    // A side that never varies would mean dividing by zero. The negated test also sends NaN sums
    // to 0.
    if (!(sxx > 0) || !(syy > 0))
        return 0;
    // For x = 1, 2, 3 and y = 2, 4, 6 the sums are 4, 2 and 8, giving 4 / sqrt(16) = 1.
    return sxy / std::sqrt(sxx * syy);
}

// Correlates the last `window` steps between minutes both series hold, and returns the coefficient
// with the number of steps used. A count of 0 means there was no usable reading, which callers
// must tell apart from a measured 0.
std::pair<double, int> joinedR(const MinuteSeries& a, const MinuteSeries& b, int window, int minimum) {
    if (a.size() < 2 || b.size() < 2)
        return {0, 0};
    // The last window + 1 minutes both series hold, with both prices, walked back from the two
    // ends at once: the correlated panel joins a day of minutes for every row each few seconds,
    // and a look-up of each minute in the other series (and of each price again) was most of it.
    struct Joined {
        double a, b;
    };
    std::vector<Joined> common;
    // One more price than steps is needed: a window of 30 takes 31 shared minutes. A negative
    // window takes none.
    const size_t wanted = window >= 0 ? size_t(window) + 1 : 0;
    common.reserve(std::min(wanted, size_t(std::min(a.size(), b.size()))));
    auto ia = a.constEnd(), ib = b.constEnd();
    while (common.size() < wanted && ia != a.constBegin() && ib != b.constBegin()) {
        const auto pa = std::prev(ia), pb = std::prev(ib);
        // The side with the newer minute steps back until both agree. With a at 60, 120, 180 and b
        // at 60, 180, minute 180 joins, 120 is skipped and 60 joins, so one step can span a gap.
        if (pa.key() > pb.key()) {
            ia = pa;
        } else if (pb.key() > pa.key()) {
            ib = pb;
        } else {
            common.push_back({pa.value(), pb.value()});
            ia = pa;
            ib = pb;
        }
    }
    // The walk collected the newest first, while each step below runs from the older price to the
    // newer.
    std::reverse(common.begin(), common.end());
    // The `<=` is deliberate: 24 steps need 25 prices.
    if (int(common.size()) <= minimum)
        return {0, 0};
    // A series that stands below zero anywhere in the window (crude in April 2020, a calendar
    // spread through flat) has no log return there: it is read in point changes, which a
    // correlation weighs alike at any level. A series above zero throughout keeps its log returns.
    // A price of zero or NaN is no price: the returns on either side of it are left out, where
    // its infinite log return made the coefficient 0 over a full count.
    const bool aPoints = std::any_of(common.begin(), common.end(), [](const Joined& j) { return j.a < 0; });
    const bool bPoints = std::any_of(common.begin(), common.end(), [](const Joined& j) { return j.b < 0; });
    const auto noPrice = [](double p) { return !(p > 0 || p < 0); };
    // The choice is made once for a whole series, so a single coefficient never mixes point
    // changes with log returns.
    const auto step = [](bool points, double p0, double p1) { return points ? p1 - p0 : std::log(p1 / p0); };
    std::vector<double> ra, rb;
    ra.reserve(common.size());
    rb.reserve(common.size());
    for (size_t i = 1; i < common.size(); ++i) {
        const double a0 = common[i - 1].a, a1 = common[i].a;
        const double b0 = common[i - 1].b, b1 = common[i].b;
        // A bad price on either side drops the step from both, which keeps ra and rb aligned index
        // by index.
        if (noPrice(a0) || noPrice(a1) || noPrice(b0) || noPrice(b1))
            continue;
        const double da = step(aPoints, a0, a1), db = step(bPoints, b0, b1);
        if (!std::isfinite(da) || !std::isfinite(db))
            continue;
        ra.push_back(da);
        rb.push_back(db);
    }
    // Checked again because dropped steps may have brought the count below the minimum.
    if (int(ra.size()) < minimum)
        return {0, 0};
    const bool aFlat = std::all_of(ra.begin(), ra.end(), [](double v) { return v == 0; });
    const bool bFlat = std::all_of(rb.begin(), rb.end(), [](double v) { return v == 0; });
    // Without this, an unmoving series would return 0 over a full count, and crossReadPure() could
    // take that for a partner that has come loose from the focus.
    if (aFlat || bFlat)
        return {0, 0};
    return {pearson(ra, rb), int(ra.size())};
}

// Takes the minute of the New York day. Each bound belongs to the session it starts: the regular
// open is already Cash, and the regular close is already Asia.
Bucket bucketForEtMinutes(int m) {
    // The evening gap after the cash close rides with Asia.
    if (m < kLondonSessionOpenMinute || m >= kRegularCloseMinute)
        return Asia;
    if (m < kRegularOpenMinute)
        return London;
    return Cash;
}

const char* bucketName(Bucket bucket) {
    if (bucket == Asia)
        return "asia";
    if (bucket == London)
        return "london";
    return "cash";
}

// Looks up the root exactly, apart from case; a symbol with a contract tail finds nothing unless
// it goes through complexRootFor() first.
QStringList crossPartnersFor(const QString& symbol) { return allDayTable().value(symbol.toUpper()); }

QStringList crossPartnersFor(const QString& symbol, Bucket bucket) {
    // Cash has no table of its own and uses the all-day one.
    if (bucket != Asia && bucket != London)
        return crossPartnersFor(symbol);
    const QString s = symbol.toUpper();
    const SessionTables& t = sessionTables();
    const QStringList found = (bucket == London ? t.london : t.asia).value(s);
    // NG in London has no session row, so it gets its all-day partner CL.
    return found.isEmpty() ? crossPartnersFor(s) : found;
}

QString spokenMarketName(const QString& root) { return spokenNames().value(root.toUpper()); }

double moveOverPure(const MinuteSeries& series, int minutes, bool* covered) {
    // Cleared first so that each early return reports no coverage; only `covered` separates a true
    // move of 0 from missing data.
    if (covered)
        *covered = false;
    if (series.isEmpty() || minutes <= 0 || series.size() < 2)
        return 0;
    const auto newest = std::prev(series.constEnd());
    const auto ref = atOrBefore(series, newest.key() - 60LL * minutes);
    if (ref == series.constEnd())
        return 0;
    // The reference may be up to twice as old as asked: for 15 minutes it is sought 900 seconds
    // back and refused beyond 1800.
    if (!(ref.value() > 0) || !(newest.value() > 0) || newest.key() - ref.key() > 120LL * minutes)
        return 0;
    if (covered)
        *covered = true;
    // From 100 to 101 this gives 1.0, a percentage and not a fraction.
    return (newest.value() / ref.value() - 1.0) * 100.0;
}

// Looks first for a partner moving further than the focus in the same direction (kind 1), then for
// one that usually follows it but has stopped doing so (kind 2). If neither is found, the focus
// move is still returned without a partner.
CrossRead crossReadPure(const MinuteSeries& focus, const QList<PartnerSeries>& partners) {
    CrossRead read;
    double focusMove = 0;
    // Without a half-hour move of the focus there is nothing to compare with, so the read goes
    // back untouched.
    if (focus.size() < 2 || !halfHourMove(focus, &focusMove))
        return read;
    if (partners.isEmpty())
        return read;
    read.focusMovePct = focusMove;
    const int64_t focusNewest = std::prev(focus.constEnd()).key();
    std::vector<Cand> cands;
    cands.reserve(size_t(partners.size()));
    for (const PartnerSeries& p : partners) {
        Cand c;
        c.symbol = p.symbol;
        // A partner more than three minutes behind the focus is stale and stays a blank candidate.
        // At exactly 180 seconds it is still measured.
        if (p.series.isEmpty() || std::prev(p.series.constEnd()).key() < focusNewest - 180) {
            cands.push_back(c);
            continue;
        }
        double move = 0;
        if (halfHourMove(p.series, &move)) {
            c.partnerMovePct = move;
            // Turns the sign so that positive means with the focus: if the focus fell 0.5 and the
            // partner fell 0.8, this is +0.8.
            c.alignedMovePct = focusMove >= 0 ? move : -move;
        }
        // The short reading needs 24 of 30 steps and the long one 60 of 120. Below that the count
        // is 0 and the tests further down skip the partner.
        std::tie(c.r30, c.count30) = joinedR(focus, p.series, 30, 24);
        std::tie(c.r120, c.count120) = joinedR(focus, p.series, 120, 60);
        cands.push_back(c);
    }
    // Points into `cands`, which must not grow from here on or the pointer would dangle.
    const Cand* chosen = nullptr;
    // A focus that did not move has no direction for a partner to lead in.
    if (focusMove != 0 && !std::isnan(focusMove) && !cands.empty()) {
        double best = 0, second = 0;
        const Cand* lead = nullptr;
        for (const Cand& c : cands) {
            if (c.count30 < 24 || c.r30 < 0.6)
                continue;
            // Since best starts at 0, a partner moving against the focus cannot lead. The
            // displaced best becomes the runner-up, needed for the margin test below.
            if (c.alignedMovePct > best) {
                second = best;
                best = c.alignedMovePct;
                lead = &c;
            } else if (c.alignedMovePct > second) {
                second = c.alignedMovePct;
            }
        }
        // With the focus at 0.30, the leader needs at least 0.36. A leader at 0.50 with a
        // runner-up at 0.30 passes, being 0.20 ahead where 0.15 is required.
        if (lead && best >= 0.25 && best >= 1.2 * std::fabs(focusMove) && best - second >= 0.15) {
            chosen = lead;
            read.kind = 1;
        }
    }
    // Tried only when no leader was found, and only when the focus itself moved enough for a split
    // to mean something.
    if (!chosen && std::fabs(focusMove) >= 0.25 && !cands.empty()) {
        const Cand* top = nullptr;
        for (const Cand& c : cands) {
            if (c.count120 < 60)
                continue;
            if (!top || c.r120 > top->r120)
                top = &c;
        }
        // Only the partner with the strongest long correlation is tested; if it still moves in
        // step, weaker ones are not tried. An r120 of 0.82 with an r30 of 0.10 qualifies.
        if (top && top->r120 >= 0.7 && top->count30 >= 24 && top->r30 <= 0.3) {
            chosen = top;
            read.kind = 2;
        }
    }
    if (chosen) {
        read.partner = chosen->symbol;
        // The partner's own signed move is reported, not the aligned one. It is 0 if its half hour
        // was not covered, which can happen for kind 2.
        read.partnerMovePct = chosen->partnerMovePct;
        read.r30 = chosen->r30;
        read.r120 = chosen->r120;
    }
    return read;
}

} // namespace quorvane::xmarket
