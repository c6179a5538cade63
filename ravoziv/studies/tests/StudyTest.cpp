// The study base: input lookup, defaults, the default label, output clearing, and the
// thread's bound symbol.
#include "studies/Study.h"
#include "studies/StudySymbolScope.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace quorvane::studies {
namespace {

// Exercises the base class through Probe, whose declared inputs are a public vector that a test
// can change at will. Declared specs and stored inputValues can thus be set apart, which shows
// which of the two label(), input() and initDefaults() go by. The symbol scope is tested without a
// study, by nesting scopes and looking at the bound symbol from inside, after an exception and
// from a second thread.
class Probe final : public Study {
public:
    std::vector<InputSpec> specs;
    const char* typeId() const override { return "probe"; }
    const char* displayName() const override { return "Probe"; }
    int defaultTarget() const override { return 1; }
    std::vector<InputSpec> inputs() const override { return specs; }
    void compute(const BarSeries&, size_t, StudyOutput&) override {}
};

InputSpec spec(const char* key, InputValue def) {
    InputSpec s;
    s.key = key;
    s.defaultValue = def;
    return s;
}

TEST(StudyTest, DefaultLabelUsesTheFirstIntegerInput) {
    Probe p;
    EXPECT_EQ(p.label(), "Probe");
    p.specs = {spec("flag", InputValue::ofBool(true)), spec("len", InputValue::ofInt(7)),
               spec("other", InputValue::ofInt(9))};
    // Nothing is stored yet, so 7 is the declared default. The flag is passed over because it is a
    // Bool, and 9 because it comes later.
    EXPECT_EQ(p.label(), "Probe(7)");
    p.inputValues["len"] = InputValue::ofInt(-3);
    EXPECT_EQ(p.label(), "Probe(-3)");
}

TEST(StudyTest, InputsReadStoredThenDeclaredThenZero) {
    Probe p;
    p.specs = {spec("a", InputValue::ofInt(4)), spec("b", InputValue::ofReal(2.5))};
    p.inputValues["a"] = InputValue::ofInt(11);
    // Cleared first, so that the check below can see initDefaults() set it.
    p.dirty = false;
    p.initDefaults();
    EXPECT_TRUE(p.dirty);
    // Filling in defaults keeps what is stored: a stays 11 and not 4, while b, which had no value,
    // gets 2.5.
    EXPECT_EQ(p.inputValues.at("a").intValue, 11);
    EXPECT_EQ(p.inputValues.at("b").realValue, 2.5);
    const InputValue none = p.input("missing");
    EXPECT_EQ(none.kind, InputKind::Int);
    EXPECT_EQ(none.intValue, 0);
    // A stored value of another kind comes back as stored.
    p.inputValues["b"] = InputValue::ofBool(true);
    EXPECT_EQ(p.input("b").kind, InputKind::Bool);
}

TEST(StudyTest, ClearKeepsTargetAndRange) {
    StudyOutput out;
    out.target = 0;
    out.fixedRange = true;
    out.rangeMin = -1;
    out.rangeMax = 1;
    out.subgraphs.resize(2);
    out.levels.resize(1);
    out.clear();
    EXPECT_TRUE(out.subgraphs.empty());
    EXPECT_TRUE(out.levels.empty());
    // The flag is dropped but both limits stay, so they mean something only while fixedRange is
    // set.
    EXPECT_FALSE(out.fixedRange);
    EXPECT_EQ(out.target, 0);
    EXPECT_EQ(out.rangeMin, -1);
    EXPECT_EQ(out.rangeMax, 1);
}

TEST(StudyTest, SymbolScopeRestoresThePreviousSymbolAlsoWhenUnwinding) {
    EXPECT_TRUE(studyBoundSymbolRef().isEmpty());
    {
        StudySymbolScope outer(QStringLiteral("ESZ6"));
        EXPECT_EQ(studyBoundSymbolRef(), QStringLiteral("ESZ6"));
        try {
            // An empty symbol is a binding too: it hides ESZ6 instead of falling back to it.
            StudySymbolScope inner{QString()};
            EXPECT_TRUE(studyBoundSymbolRef().isEmpty());
            throw std::runtime_error("unwind");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(studyBoundSymbolRef(), QStringLiteral("ESZ6"));
        // A starting text that is not empty shows that the other thread really wrote its answer.
        QString seenElsewhere = QStringLiteral("unset");
        std::thread([&] { seenElsewhere = studyBoundSymbolRef(); }).join();
        EXPECT_TRUE(seenElsewhere.isEmpty()); // per thread
    }
    EXPECT_TRUE(studyBoundSymbolRef().isEmpty());
}

} // namespace
} // namespace quorvane::studies
