// The stand-in's pattern search; see StandinSimilar.h.
#include "StandinSimilar.h"

#include "HttpService.h"
#include "StandinServer.h"
#include "market/PatternMemoryRoot.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace quorvane::standin {
namespace {

// Finds past sessions whose price shape near the same time of day resembles the minutes before an
// asked moment, and reports what followed them. The request handler validates the query, copies
// the market's minute closes into a gap-aware tape and passes it to similarAnswer, which works
// from that tape and the query alone. Windows are compared as returns relative to their last
// close, so sessions at different price levels compare fairly. A missing minute is NaN, and the
// helpers reject a window or a following hour that contains one.
constexpr int kSimilarSlackMin = 45; // the same time of day, give or take
// With 45 minutes of slack either way, this tries 19 window ends per session.
constexpr int kSimilarStepMin = 5;
constexpr int kSimilarAhead = 60;

// The closest window of one session, `t` being its last minute; the index into `moves` is the
// number of minutes after it.
struct Candidate {
    int64_t t = 0;
    double distance = 0;
    double moves[kSimilarAhead + 1] = {}; // points at the asked price, minute 0 to 60
};

// The k closes ending at `endSec` (its own minute included) over their last close, minus 1;
// false when a minute is missing.
bool similarWindow(const MinuteCloses& tape, int64_t endSec, int k, std::vector<double>& out) {
    out.resize(size_t(k));
    const double last = tape.closeAt(endSec);
    // Written as a negation so that NaN, which fails every comparison, is rejected along with
    // zero.
    if (!(last > 0))
        return false;
    for (int i = 0; i < k; ++i) {
        const double c = tape.closeAt(endSec - int64_t(k - 1 - i) * 60);
        if (!(c > 0))
            return false;
        // Closes 99, 101, 100 become -0.01, 0.01, 0; the last entry is 0 by construction. On a
        // false return `out` may be partly filled and must not be used.
        out[size_t(i)] = c / last - 1;
    }
    return true;
}

// The moves 0..60 minutes after `sec` in points at `price`; false when any minute is missing.
bool similarAhead(const MinuteCloses& tape, int64_t sec, double price, double* moves) {
    const double base = tape.closeAt(sec);
    if (!(base > 0))
        return false;
    for (int m = 0; m <= kSimilarAhead; ++m) {
        const double c = tape.closeAt(sec + int64_t(m) * 60);
        if (!(c > 0))
            return false;
        // The past return is rescaled to today's price: 5000 to 5010 is 0.2%, which at a price of
        // 6000 makes 12 points.
        moves[m] = (c / base - 1) * price;
    }
    return true;
}

// Takes a copy because it sorts. Ranks between two values are interpolated: for 1, 2, 3, 4 and q
// 0.25 the rank is 0.75, giving 1.75. `q` must lie within 0 to 1.
double similarPercentile(std::vector<double> v, double q) {
    if (v.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t lo = size_t(std::floor(at));
    const size_t hi = std::min(v.size() - 1, lo + 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

double similarRound(double x) { return std::round(x * 100) / 100; }

// An empty set yields only the count, which keeps NaN percentiles out of the answer. "up" is the
// share strictly above zero, so an unchanged price does not count as a rise.
QJsonObject similarDistribution(const std::vector<double>& v) {
    if (v.empty())
        return QJsonObject{{"n", 0}};
    const double up = double(std::count_if(v.begin(), v.end(), [](double x) { return x > 0; })) / double(v.size());
    return QJsonObject{{"n", int(v.size())},
                       {"up", similarRound(up)},
                       {"p25", similarRound(similarPercentile(v, 0.25))},
                       {"p50", similarRound(similarPercentile(v, 0.5))},
                       {"p75", similarRound(similarPercentile(v, 0.75))}};
}

} // namespace

double MinuteCloses::closeAt(int64_t sec) const {
    // Needed before the division, which truncates toward zero: one second before the start would
    // otherwise land in slot 0.
    if (sec < firstSec)
        return std::numeric_limits<double>::quiet_NaN();
    const int64_t i = (sec - firstSec) / 60;
    return i < int64_t(closes.size()) ? closes[size_t(i)] : std::numeric_limits<double>::quiet_NaN();
}

QByteArray similarAnswer(const MinuteCloses& tape, const SimilarQuery& q, int* searched) {
    std::vector<double> asked, window;
    const double price = tape.closeAt(q.asOfSec);
    const bool askedClean = similarWindow(tape, q.asOfSec, q.k, asked);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(q.asOfSec, Qt::UTC);
    const int64_t timeOfDay = at.time().msecsSinceStartOfDay() / 1000;
    std::vector<Candidate> best;
    std::vector<double> base15, base60;
    int sessions = 0;
    QDate first, last;
    QDate day = at.date();
    // The walk goes back one calendar day at a time. Weekends and days with gaps use up steps but
    // not sessions, so the second limit ends the search on a sparse tape: 10 sessions allow at
    // most 30 days.
    for (int walked = 0; sessions < q.sessions && walked < q.sessions * 2 + 10; ++walked) {
        day = day.addDays(-1);
        if (day.dayOfWeek() > 5)
            continue;
        const int64_t same = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + timeOfDay;
        // The earliest window tried starts about k + 45 minutes before the same time of day. Once
        // that falls before the tape, older days cannot fit either, hence the break.
        if (same - int64_t(q.k + kSimilarSlackMin) * 60 < tape.firstSec)
            break;
        Candidate c;
        bool any = false;
        // A gap in the asked window rules out matches, but the walk still gathers the baseline.
        if (askedClean)
            for (int off = -kSimilarSlackMin; off <= kSimilarSlackMin; off += kSimilarStepMin) {
                const int64_t t = same + int64_t(off) * 60;
                if (!similarWindow(tape, t, q.k, window))
                    continue;
                double d = 0;
                for (int i = 0; i < q.k; ++i)
                    d += (window[size_t(i)] - asked[size_t(i)]) * (window[size_t(i)] - asked[size_t(i)]);
                d = std::sqrt(d);
                Candidate here;
                // Each session keeps one window, so neighbouring offsets of one day cannot fill
                // the list. A closer window replaces the held one only if its full following hour
                // exists; `here` takes the moves first, so a failed attempt leaves `c` intact.
                if ((!any || d < c.distance) && similarAhead(tape, t, price, here.moves)) {
                    here.t = t;
                    here.distance = d;
                    c = here;
                    any = true;
                }
            }
        double ahead[kSimilarAhead + 1];
        // A day without a full hour after the same time of day is not counted, and any match found
        // on it is dropped too.
        if (!similarAhead(tape, same, price, ahead))
            continue;
        ++sessions;
        // Days come newest first, so `last` is set once and `first` moves back with each counted
        // session.
        last = last.isValid() ? last : day;
        first = day;
        base15.push_back(ahead[15]);
        base60.push_back(ahead[60]);
        if (any)
            best.push_back(c);
    }
    // Stability keeps the newer session ahead when distances are equal.
    std::stable_sort(best.begin(), best.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    if (best.size() > size_t(q.n))
        best.resize(size_t(q.n));
    QJsonArray matches;
    std::vector<double> f15, f60, b60, w60;
    for (const Candidate& c : best) {
        // Minute 0 is left out because its move is 0 by definition; a price that only fell
        // therefore reports a negative best.
        const double hi = *std::max_element(c.moves + 1, c.moves + kSimilarAhead + 1);
        const double lo = *std::min_element(c.moves + 1, c.moves + kSimilarAhead + 1);
        f15.push_back(c.moves[15]);
        f60.push_back(c.moves[60]);
        b60.push_back(hi);
        w60.push_back(lo);
        // Distance 0 scores 1 and distance 0.01 scores 0.5, rounded to three decimals.
        matches.append(QJsonObject{{"t", double(c.t)},
                                   {"score", std::round(1000.0 / (1.0 + 100.0 * c.distance)) / 1000},
                                   {"fwd15", similarRound(c.moves[15])},
                                   {"fwd60", similarRound(c.moves[60])},
                                   {"best60", similarRound(hi)},
                                   {"worst60", similarRound(lo)}});
    }
    QJsonArray path;
    // Percentiles are taken per minute across the matches, so a path line need not follow any
    // single session. Without matches the array stays empty.
    for (int m = 1; m <= kSimilarAhead && !best.empty(); ++m) {
        std::vector<double> at_m;
        for (const Candidate& c : best)
            at_m.push_back(c.moves[m]);
        path.append(QJsonObject{{"m", m},
                                {"p25", similarRound(similarPercentile(at_m, 0.25))},
                                {"p50", similarRound(similarPercentile(at_m, 0.5))},
                                {"p75", similarRound(similarPercentile(at_m, 0.75))}});
    }
    if (searched)
        *searched = sessions;
    // A missing asked close is sent as 0, since JSON has no NaN.
    const QJsonObject doc{
        {"symbol", QString::fromLatin1(q.symbol)},
        {"root", QString::fromLatin1(q.root)},
        {"asOf", double(q.asOfSec)},
        {"k", q.k},
        {"query", QJsonObject{{"close", price > 0 ? price : 0}}},
        {"coverage", QJsonObject{{"sessions", sessions},
                                 {"first", first.isValid() ? first.toString(Qt::ISODate) : QString()},
                                 {"last", last.isValid() ? last.toString(Qt::ISODate) : QString()}}},
        {"matches", matches},
        {"stats", QJsonObject{{"fwd15", similarDistribution(f15)},
                              {"fwd60", similarDistribution(f60)},
                              {"best60", similarDistribution(b60)},
                              {"worst60", similarDistribution(w60)}}},
        {"baseline", QJsonObject{{"fwd15", similarDistribution(base15)}, {"fwd60", similarDistribution(base60)}}},
        {"path", path},
    };
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

testkit::HttpReply StandinServer::similarReply(const testkit::HttpRequestRecord& request) {
    const auto refuse = [](int status, const char* error, QJsonObject extra = {}) {
        extra.insert("error", QString::fromLatin1(error));
        return testkit::HttpReply::json(QJsonDocument(extra).toJson(QJsonDocument::Compact), status);
    };
    const QString symbol = request.queryItem(QStringLiteral("symbol")).trimmed().toUpper();
    const QString root = patternMemoryRoot(symbol);
    if (root.isEmpty())
        return refuse(400, "symbol not covered: the recorded tape covers ES, NQ, RTY and YM");
    // `k` and `n` start as valid because an absent value takes its default without being parsed;
    // `t` has no default.
    bool okT = false, okK = true, okN = true;
    const int64_t t = request.queryItem(QStringLiteral("t")).toLongLong(&okT);
    const QString kText = request.queryItem(QStringLiteral("k"));
    const QString nText = request.queryItem(QStringLiteral("n"));
    const int k = kText.isEmpty() ? 30 : kText.toInt(&okK);
    const int n = nText.isEmpty() ? 25 : nText.toInt(&okN);
    if (!okT || t <= 0 || !okK || k < 5 || k > 240 || !okN || n < 1 || n > 100)
        return refuse(400, "bad query: t is epoch seconds, k 5 to 240 minutes, n 1 to 100");
    const int64_t nowSec =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The last minute that has closed is the tape's edge.
    const int64_t edge = nowSec / 60 * 60 - 60;
    // Rounded down to the start of its minute, so 125 becomes 120 and lines up with the tape's
    // slots.
    const int64_t asOf = t / 60 * 60;
    // The "asOf" in this refusal is the latest minute that can be asked for, not the one that was.
    if (asOf > edge)
        return refuse(422, "past the recorded tape", QJsonObject{{"reason", "past_tape_edge"}, {"asOf", double(edge)}});
    // Like the service's tape, the history reaches back a year: a moment older than that has
    // no window to match, and no earlier session is searched past it.
    const int64_t earliest = nowSec - SymbolMarket::kTapeRetentionMs / 1000;
    if (asOf - int64_t(k) * 60 < earliest)
        return refuse(422, "no clean window at that moment", QJsonObject{{"reason", "no_clean_window"}});
    SimilarQuery q;
    q.symbol = symbol.toLatin1();
    q.root = root.toLatin1();
    q.asOfSec = asOf;
    q.k = k;
    q.n = n;
    pump();
    SymbolMarket& m = m_market->symbol(root);
    m.advanceTo(nowSec * 1000000000LL, nullptr);
    // Enough calendar days for the sessions searched, with the window and the hour after.
    const int64_t from = std::max(earliest, asOf - int64_t(q.sessions * 7 / 5 + 6) * 86400 - 3 * 3600);
    const int64_t to = std::min(edge + 60, asOf + 86400);
    MinuteCloses tape;
    tape.firstSec = from / 60 * 60;
    // Slots begin as NaN so that a minute without a bar reads as missing. The extra slot covers
    // `to` itself: 600 to 900 needs 6.
    tape.closes.assign(size_t((to - tape.firstSec) / 60 + 1), std::numeric_limits<double>::quiet_NaN());
    for (const Bar& b : m.timeBars(60, tape.firstSec, to)) {
        const int64_t i = (b.time - tape.firstSec) / 60;
        // Bars beyond the slots are dropped rather than written outside the vector.
        if (i >= 0 && i < int64_t(tape.closes.size()))
            tape.closes[size_t(i)] = b.close;
    }
    return testkit::HttpReply::json(similarAnswer(tape, q));
}

} // namespace quorvane::standin
