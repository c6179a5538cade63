// Studies that compute nothing: they carry the inputs of drawings the chart paints from
// its own data, so those drawings are added, listed, edited and saved like studies.
#include "studies/ChartDrawnStudies.h"

#include "studies/BuiltinStudies.h"
#include "studies/Study.h"
#include "studies/StudyKit.h"

#include <algorithm>

namespace quorvane::studies {
namespace {

// Defines the studies whose output stays empty, together with the readers that turn their stored
// inputs into drawing values. A factory at the end builds a study, its `inputs()` declares what
// can be edited, and `label()` reads the stored values back for the legend. The structure and
// forecast labels go through the same `chart...` functions that are exported to the painters, so a
// stored value out of range is resolved in one place. The order of this table is part of the
// stored data: a choice is saved as an index into it, so a name inserted in the middle would shift
// the later choices.
constexpr const char* kStructureNames[] = {
    QT_TR_NOOP("Long Call"),        QT_TR_NOOP("Long Put"),        QT_TR_NOOP("Straddle"),   QT_TR_NOOP("Strangle"),
    QT_TR_NOOP("Bull Call Spread"), QT_TR_NOOP("Bear Put Spread"), QT_TR_NOOP("Iron Condor")};
// Taken from the table, so the clamp in `chartStructureKind` and the range test in
// `chartStructureName` follow when a name is added.
constexpr int kStructureCount = int(std::size(kStructureNames));

// Copies the table in order, which keeps the position in the choice list equal to the index
// `chartStructureKind` reads.
std::vector<std::string> structureChoices() { return {std::begin(kStructureNames), std::end(kStructureNames)}; }

// Everything the family shares: an overlay target and a computation that only empties
// the output.
class ChartDrawnStudy : public Study {
public:
    int defaultTarget() const override { return 0; }
    // Neither the bars nor the start index matters, since nothing carries over from one pass to
    // the next. The target is set after `clear()`, so it holds whatever `clear()` leaves there.
    void compute(const BarSeries&, size_t, StudyOutput& out) override {
        out.clear();
        out.target = 0;
    }
};

class VolConeStudy final : public ChartDrawnStudy {
public:
    const char* typeId() const override { return "cone"; }
    const char* displayName() const override { return QT_TR_NOOP("Vol Cone"); }
    std::vector<InputSpec> inputs() const override { return {}; }
    std::string label() const override { return QT_TR_NOOP("Vol Cone"); }
};

class ForecastConeStudy final : public ChartDrawnStudy {
public:
    const char* typeId() const override { return "algocone"; }
    const char* displayName() const override { return QT_TR_NOOP("Forecast Cone"); }
    // The order of the choices matters: EWMA is the second entry, index 1, the one value
    // `chartForecastModel` tests for.
    std::vector<InputSpec> inputs() const override {
        return {
            kit::choiceInput("model", QT_TR_NOOP("Model"), 0, 0, 0, {QT_TR_NOOP("GARCH(1,1)"), QT_TR_NOOP("EWMA")})};
    }
    // Asks `chartForecastModel` instead of reading the input, so a stray stored value such as 5
    // reads as GARCH here and in the picture alike. The first literal is wrapped in `std::string`
    // because two plain literals cannot be joined with `+`.
    std::string label() const override {
        return std::string(QT_TR_NOOP("Forecast Cone")) + ": " +
               (chartForecastModel(*this) == 1 ? "EWMA" : QT_TR_NOOP("GARCH"));
    }
};

class SigmaBandsStudy final : public ChartDrawnStudy {
public:
    const char* typeId() const override { return "sigma"; }
    const char* displayName() const override { return QT_TR_NOOP("Sigma Bands"); }
    std::vector<InputSpec> inputs() const override { return {}; }
    std::string label() const override { return QT_TR_NOOP("Sigma Bands"); }
};

class RrPlannerStudy final : public ChartDrawnStudy {
public:
    const char* typeId() const override { return "rr"; }
    const char* displayName() const override { return QT_TR_NOOP("R:R Planner"); }
    std::vector<InputSpec> inputs() const override {
        return {kit::choiceInput("dir", QT_TR_NOOP("Direction"), 0, 0, 0, {QT_TR_NOOP("Long"), QT_TR_NOOP("Short")}),
                kit::realInput("ratio", QT_TR_NOOP("Reward ratio"), 2.0, 0.5, 10.0, 0.5)};
    }
    // Zero alone reads as long; any other stored value, such as 2, reads as short.
    std::string label() const override {
        return input("dir").intValue == 0 ? QT_TR_NOOP("R:R LONG") : QT_TR_NOOP("R:R SHORT");
    }
};

class GreeksProfileStudy final : public ChartDrawnStudy {
public:
    const char* typeId() const override { return "greeks"; }
    const char* displayName() const override { return QT_TR_NOOP("Greeks Profile"); }
    // Two independent flags, not a choice: both curves can be on, or neither.
    std::vector<InputSpec> inputs() const override {
        InputSpec delta = kit::boolInput("delta", QT_TR_NOOP("Show Delta"), true);
        InputSpec vega = kit::boolInput("vega", QT_TR_NOOP("Show Vega"), false);
        return {delta, vega};
    }
    std::string label() const override { return QT_TR_NOOP("Greeks Profile"); }
};

// The three structure studies differ only in identity and legend prefix.
class StructureStudy final : public ChartDrawnStudy {
public:
    // Keeps the three pointers without copying the text, so they must outlive the study. The
    // factories below pass string literals, which last for the whole program.
    StructureStudy(const char* type, const char* name, const char* prefix)
        : m_type(type), m_name(name), m_prefix(prefix) {}
    const char* typeId() const override { return m_type; }
    const char* displayName() const override { return m_name; }
    std::vector<InputSpec> inputs() const override {
        return {kit::choiceInput("structure", QT_TR_NOOP("Structure"), 0, 0, 0, structureChoices())};
    }
    // A stored choice of 4 becomes kind 5, which the name lookup turns back into index 4, giving
    // "Payoff: Bull Call Spread" for the payoff study.
    std::string label() const override {
        return std::string(m_prefix) + ": " + chartStructureName(chartStructureKind(*this));
    }

private:
    const char* m_type;
    const char* m_name;
    const char* m_prefix;
};

} // namespace

// Expects a study that declares a "structure" input. The clamp runs on the 64-bit value before it
// is narrowed to `int`, so a huge stored number ends at the last structure instead of wrapping to
// an arbitrary one: -3 gives kind 1, 99 gives kind 7.
int chartStructureKind(const Study& study) {
    const int64_t stored = study.input("structure").intValue;
    return int(std::clamp<int64_t>(stored, 0, kStructureCount - 1)) + 1;
}

int chartForecastModel(const Study& study) { return study.input("model").intValue == 1 ? 1 : 0; }

// A kind outside the table yields a dash instead of reading past the array. The text is static, so
// the caller must not free it.
const char* chartStructureName(int kind) {
    return (kind >= 1 && kind <= kStructureCount) ? kStructureNames[kind - 1] : "\u2014";
}

std::unique_ptr<Study> makeVolConeStudy() { return std::make_unique<VolConeStudy>(); }
std::unique_ptr<Study> makeForecastConeStudy() { return std::make_unique<ForecastConeStudy>(); }
std::unique_ptr<Study> makeSigmaBandsStudy() { return std::make_unique<SigmaBandsStudy>(); }
std::unique_ptr<Study> makeRrPlannerStudy() { return std::make_unique<RrPlannerStudy>(); }
std::unique_ptr<Study> makeGreeksProfileStudy() { return std::make_unique<GreeksProfileStudy>(); }
// The arguments are type key, display name and legend prefix; here the prefix is shorter than the
// name, while the two cones below use one text for both.
std::unique_ptr<Study> makeOptionPayoffStudy() {
    return std::make_unique<StructureStudy>("payoff", QT_TR_NOOP("Option Payoff"), QT_TR_NOOP("Payoff"));
}
std::unique_ptr<Study> makeDeltaConeStudy() {
    return std::make_unique<StructureStudy>("deltacone", QT_TR_NOOP("Delta Cone"), QT_TR_NOOP("Delta Cone"));
}
std::unique_ptr<Study> makeVegaConeStudy() {
    return std::make_unique<StructureStudy>("vegacone", QT_TR_NOOP("Vega Cone"), QT_TR_NOOP("Vega Cone"));
}

} // namespace quorvane::studies
