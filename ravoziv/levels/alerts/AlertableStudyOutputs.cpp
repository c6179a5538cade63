// Study outputs as alert sources; see AlertableStudyOutputs.h.
#include "levels/alerts/AlertableStudyOutputs.h"

#include "studies/Study.h"
#include "studies/StudyRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace quorvane {

namespace alertstudies {

// Makes a random walk of 256 bars from a fixed seed. Each call returns the same series, which lets
// the enumeration and the self-test build it separately and still see the same study outputs.
std::vector<studies::Bar> syntheticSeries() {
    std::mt19937 gen(20240817u);
    std::normal_distribution<double> n(0.0, 1.0);
    std::vector<studies::Bar> bars;
    bars.reserve(256);
    double prev = 5300.0;
    for (int i = 0; i < 256; ++i) {
        // All four draws are made up front in a fixed order, so each figure keeps its place in the
        // random sequence whatever is done with it below.
        const double z1 = n(gen), z2 = n(gen), z3 = n(gen), z4 = n(gen);
        studies::Bar b;
        b.time = 1700000000 + 60 * i;
        b.open = prev;
        b.close = b.open + 2.0 * z1;
        b.rawClose = b.close;
        // The wicks are absolute values, so high and low always enclose open and close: open 5300
        // with z1 = 1 closes at 5302, and z2 = -2 puts the high at 5305.
        b.high = std::max(b.open, b.close) + 1.5 * std::fabs(z2);
        b.low = std::min(b.open, b.close) - 1.5 * std::fabs(z3);
        // Never below 500, so every bar has volume and the no-volume test in
        // resolveStudyOutputValue does not apply to this series. Buy and sell volume below split
        // it 55 to 45.
        b.volume = 500.0 + 800.0 * std::fabs(z4);
        b.buyVolume = 0.55 * b.volume;
        b.sellVolume = 0.45 * b.volume;
        b.climaxTier = 0;
        bars.push_back(b);
        prev = b.close;
    }
    return bars;
}

} // namespace alertstudies

namespace {

studies::BarSeries asoSeries(const std::vector<studies::Bar>& bars, int rollHour) {
    studies::BarSeries s;
    // The series only points into the vector, which must outlive it and must not be resized while
    // a study computes.
    s.bars = bars.data();
    s.count = bars.size();
    s.tickSize = 0.25;
    s.lastBarClosed = true;
    s.sessionHourUtc = rollHour;
    return s;
}

bool asoCompute(const std::string& typeId, const std::vector<studies::Bar>& bars, int rollHour,
                studies::StudyOutput& out) {
    // A new study for each call, so nothing computed for one series can leak into the next.
    std::unique_ptr<studies::Study> study = studies::createStudy(typeId);
    if (!study)
        return false;
    study->compute(asoSeries(bars, rollHour), 0, out);
    // True means the study exists and ran. It may still have produced no subgraphs, so callers
    // check for that themselves.
    return true;
}

double asoLast(const studies::Subgraph& g) {
    // NaN for an empty line lets callers treat it and a line undefined at the last bar with the
    // same isfinite test.
    return g.values.empty() ? std::numeric_limits<double>::quiet_NaN() : g.values.back();
}

} // namespace

std::vector<AlertableStudyOutput> enumerateAlertableStudyOutputs() {
    std::vector<AlertableStudyOutput> out;
    const std::vector<studies::Bar> bars = alertstudies::syntheticSeries();
    // Each study is actually run, because the number and names of its lines are read from its
    // output.
    for (const studies::StudyMeta& meta : studies::StudyRegistry::instance().catalog()) {
        studies::StudyOutput output;
        // Studies that cannot be created or that draw no line offer nothing to alert on and are
        // left out.
        if (!asoCompute(meta.typeId, bars, 0, output) || output.subgraphs.empty())
            continue;
        const QString name = QString::fromStdString(meta.displayName);
        for (size_t i = 0; i < output.subgraphs.size(); ++i) {
            AlertableStudyOutput o;
            o.studyTypeId = QString::fromStdString(meta.typeId);
            o.studyName = name;
            o.outputName = QString::fromStdString(output.subgraphs[i].name);
            // The position in subgraphs is the line's identity: resolveStudyOutputValue looks it
            // up by the same index, so reordering a study's lines would point a saved condition at
            // another one.
            o.outputIndex = int(i);
            // A study with one line goes by its name alone; with several, the line's name is added
            // to tell them apart.
            o.label = output.subgraphs.size() == 1 ? name : QStringLiteral("%1 \u00b7 %2").arg(name, o.outputName);
            out.push_back(o);
        }
    }
    return out;
}

double resolveStudyOutputValue(const std::vector<studies::Bar>& bars, const QString& studyTypeId, int outputIndex,
                               bool* ok, int sessionRollHour) {
    // Cleared first, so every early return below reports failure without setting it again. A null
    // ok is allowed.
    if (ok)
        *ok = false;
    // Negative indexes are refused here, before the casts to size_t below would turn them into
    // huge ones.
    if (outputIndex < 0 || bars.empty() || studyTypeId.isEmpty())
        return 0;
    studies::StudyOutput output;
    if (!asoCompute(studyTypeId.toStdString(), bars, sessionRollHour, output))
        return 0;
    // The upper bound is known only once the study has run, since that is when its lines exist.
    if (size_t(outputIndex) >= output.subgraphs.size())
        return 0;
    const double v = asoLast(output.subgraphs[size_t(outputIndex)]);
    // A line still warming up, or with a gap at the newest bar, has no reading; no older value is
    // used in its place.
    if (!std::isfinite(v))
        return 0;
    // A series on which no bar carries volume (an index) gives a line built from volume a 0
    // that is no reading (Volume, OBV): the line is asked again with a volume on every bar,
    // and a line that moves with it has nothing to say here. A line that weighs such bars
    // on its own (the VWAP) reads the same and keeps its value.
    if (std::none_of(bars.begin(), bars.end(), [](const studies::Bar& b) { return b.volume > 0; })) {
        // A copy, since the caller's bars are const. Only volume is changed; buy and sell volume
        // stay as they were.
        std::vector<studies::Bar> weighed = bars;
        for (studies::Bar& b : weighed)
            b.volume = 1;
        studies::StudyOutput probe;
        // The comparison is exact on purpose: a line that ignores volume goes through the same
        // arithmetic twice and gives the same value. An average of closes passes, a volume line
        // going from 0 to 1 is refused, and so is a NaN, which equals nothing.
        if (!asoCompute(studyTypeId.toStdString(), weighed, sessionRollHour, probe) ||
            size_t(outputIndex) >= probe.subgraphs.size() || asoLast(probe.subgraphs[size_t(outputIndex)]) != v)
            return 0;
    }
    if (ok)
        *ok = true;
    return v;
}

// Self-test of the two functions above. It prints a line per check and returns the number of
// failures, 0 when all pass.
int testAlertsStudyCoverage() {
    int failures = 0;
    const auto line = [&failures](bool good, const char* label) {
        std::printf("ALERTSTUDYTEST %s: %s\n", good ? "ok" : "FAIL", label);
        if (!good)
            ++failures;
    };
    const std::vector<studies::Bar> bars = alertstudies::syntheticSeries();
    const std::vector<AlertableStudyOutput> list = enumerateAlertableStudyOutputs();
    const std::vector<studies::StudyMeta> catalog = studies::StudyRegistry::instance().catalog();
    int studiesWithLines = 0;
    size_t linesCounted = 0;
    bool allFound = true;
    for (const studies::StudyMeta& meta : catalog) {
        studies::StudyOutput output;
        // The same filter as in enumerateAlertableStudyOutputs, applied again here so that the
        // list is compared with an independent count.
        if (!asoCompute(meta.typeId, bars, 0, output) || output.subgraphs.empty())
            continue;
        ++studiesWithLines;
        for (size_t i = 0; i < output.subgraphs.size(); ++i) {
            ++linesCounted;
            bool found = false;
            for (const AlertableStudyOutput& o : list)
                if (o.studyTypeId == QString::fromStdString(meta.typeId) && o.outputIndex == int(i)) {
                    found = true;
                    break;
                }
            allFound = allFound && found;
        }
    }
    std::printf("ALERTSTUDYTEST: %d studies, %zu alertable outputs\n", studiesWithLines, list.size());
    line(!list.empty(), "enumeration non-empty");
    // Both halves are needed: allFound shows that no line is missing, the equal counts that the
    // list holds no extra ones.
    line(allFound && linesCounted == list.size(), "covers every study output with >=1 subgraph");
    {
        const char* reference = nullptr;
        double expected = 0;
        // The first of these studies with a finite last value becomes the reference. If none has
        // one, reference stays null and the check fails.
        for (const char* id : {"rsi", "sma", "ema"}) {
            studies::StudyOutput output;
            if (!asoCompute(id, bars, 0, output) || output.subgraphs.empty())
                continue;
            const double v = asoLast(output.subgraphs[0]);
            if (std::isfinite(v)) {
                reference = id;
                expected = v;
                break;
            }
        }
        bool ok = false;
        const double resolved =
            reference ? resolveStudyOutputValue(bars, QString::fromLatin1(reference), 0, &ok, 0) : 0.0;
        const bool good = reference && ok && std::fabs(resolved - expected) < 1e-9;
        std::printf("ALERTSTUDYTEST %s: real-output match [%s] expected=%.10f resolved=%.10f\n", good ? "ok" : "FAIL",
                    reference ? reference : "none", expected, resolved);
        if (!good)
            ++failures;
    }
    const auto notOk = [&](const std::vector<studies::Bar>& series, const char* id, int index) {
        // Starts as true, so the check passes only if the resolver really clears it.
        bool ok = true;
        const double v = resolveStudyOutputValue(series, QString::fromLatin1(id), index, &ok, 0);
        return !ok && v == 0.0;
    };
    line(notOk(bars, "__nope__", 0), "unknown typeId -> ok=false");
    line(notOk(bars, "rsi", 9999), "out-of-range output -> ok=false");
    line(notOk(std::vector<studies::Bar>(bars.begin(), bars.begin() + 2), "rsi", 0),
         "warmup (insufficient bars) -> ok=false");
    std::vector<studies::Bar> holes = bars, tail = bars;
    // Clears bars 4, 9, 14 and so on up to 254, so the newest bar, 255, stays whole; the tail
    // series clears just that one. Volume itself is kept, so the resolver's no-volume branch stays
    // out of this sweep.
    for (size_t i = 4; i < holes.size(); i += 5)
        holes[i].buyVolume = holes[i].sellVolume = 0;
    tail.back().buyVolume = tail.back().sellVolume = 0;
    int swept = 0, undefined = 0, mismatches = 0;
    const std::pair<const char*, const std::vector<studies::Bar>*> sets[] = {
        {"full", &bars}, {"holes", &holes}, {"tail", &tail}};
    for (const auto& [name, series] : sets) {
        for (const studies::StudyMeta& meta : catalog) {
            studies::StudyOutput output;
            if (!asoCompute(meta.typeId, *series, 0, output))
                continue;
            for (size_t i = 0; i < output.subgraphs.size(); ++i) {
                ++swept;
                const double last = asoLast(output.subgraphs[i]);
                bool ok = false;
                const double got =
                    resolveStudyOutputValue(*series, QString::fromStdString(meta.typeId), int(i), &ok, 0);
                bool good;
                if (std::isfinite(last)) {
                    // Exact equality is fair here, as both values come from the same calculation
                    // on the same bars.
                    good = ok && got == last;
                } else {
                    ++undefined;
                    good = !ok && got == 0.0;
                }
                // Each mismatch is printed with its details but adds only to mismatches; the whole
                // sweep counts as one failure at most.
                if (!good) {
                    ++mismatches;
                    std::printf("ALERTSTUDYTEST gap FAIL [%s] %s#%zu last=%f got=%f ok=%d\n", name, meta.typeId.c_str(),
                                i, last, got, ok ? 1 : 0);
                }
            }
        }
    }
    std::printf("ALERTSTUDYTEST: gap sweep %d outputs, %d undefined at the last bar\n", swept, undefined);
    line(mismatches == 0, "resolver reads the last bar, never an older value");
    // Without at least one undefined line the sweep would never have tried the refusing branch,
    // and the check before this one would prove less than it says.
    line(undefined > 0, "sweep reaches a line undefined at the last bar");
    std::printf("ALERTSTUDYTEST: %d failure(s)\n", failures);
    std::fflush(stdout);
    return failures;
}

} // namespace quorvane
