// The quant windows write their notes and verdicts from a run's figures; switched from English to
// German and then to Arabic while open, each paints what the same window opened on that desk
// paints, in the same places, without running again.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <memory>

#include "LanguageSwitch.h"
#include "QuantFixture.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/CointegrationWindow.h"
#include "quant/GrangerCausalityWindow.h"
#include "quant/HurstDfaWindow.h"
#include "quant/KalmanHedgeWindow.h"
#include "quant/PairSpreadWindow.h"
#include "quant/SymbolCompareWindow.h"

using namespace quorvane;
using namespace quanttest;

namespace {

// Runs one parameterised test over a table of named cases, each pairing a function that fills the
// engine's KO and PEP bars with one that opens a quant window on them. The bars go in before the
// test helper opens anything. The helper gets a callable instead of a finished window, so it can
// open the same case again for comparison. The engine belongs to the fixture, which empties both
// legs when a case ends.
struct SwitchedQuantWindow {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    // The legs the engine holds for KO and PEP (and AAPL), by symbol.
    std::function<void(EngineHandle&)> legs;
    // The caller owns the returned window, which keeps the raw engine pointer it was given.
    std::function<std::unique_ptr<QWidget>(EngineHandle*)> open;
};

// Writes both legs on each call, so an empty vector is how a row or TearDown leaves a symbol
// without bars.
void ingestLegs(EngineHandle& engine, const std::vector<QuorvaneBar>& ko, const std::vector<QuorvaneBar>& pep) {
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("KO")), ko);
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("PEP")), pep);
}

void referenceLegs(EngineHandle& engine) {
    const auto bars = fixtureBars();
    ingestLegs(engine, bars.value("KO"), bars.value("PEP"));
}

// Two legs with no day in common: the pair windows' note.
void legsApart(EngineHandle& engine) { ingestLegs(engine, dayBars(0, 80, legA), dayBars(100, 80, legB)); }

// Sizes the window and takes ownership of it, but does not call show().
template <typename Window>
std::unique_ptr<QWidget> shown(Window* window) {
    window->resize(960, 640);
    return std::unique_ptr<QWidget>(window);
}

const SwitchedQuantWindow kSwitchedQuant[] = {
    {"cointegrationNoSharedBars", legsApart, [](EngineHandle* e) { return shown(new CointegrationWindow(e)); }},
    {"cointegrationVerdict", referenceLegs, [](EngineHandle* e) { return shown(new CointegrationWindow(e)); }},
    {"grangerNoSharedBars", legsApart, [](EngineHandle* e) { return shown(new GrangerCausalityWindow(e)); }},
    {"pairSpreadNoOverlap", legsApart, [](EngineHandle* e) { return shown(new PairSpreadWindow(e)); }},
    {"pairSpreadSignal", referenceLegs, [](EngineHandle* e) { return shown(new PairSpreadWindow(e)); }},
    {"kalmanNotEnoughBars", [](EngineHandle& e) { ingestLegs(e, dayBars(0, 12, legA), dayBars(0, 12, legB)); },
     [](EngineHandle* e) { return shown(new KalmanHedgeWindow(e)); }},
    {"hurstWithoutEngine", [](EngineHandle&) {},
     [](EngineHandle*) {
         // With no engine and no cache to read, recompute() is called by hand to bring the window
         // to its empty note.
         auto* window = new HurstDfaWindow(nullptr, nullptr);
         window->recompute();
         return shown(window);
     }},
    {"symbolCompareLeftOut", [](EngineHandle& e) { ingestLegs(e, dayBars(0, 80, legA), {}); },
     [](EngineHandle* e) {
         auto* window = new SymbolCompareWindow(e);
         window->symbolField(0)->setText(QStringLiteral("KO"));
         window->symbolField(1)->setText(QStringLiteral("PEP"));
         // Emptying the third field leaves KO, which has bars, and PEP, which has none and is the
         // one left out.
         window->symbolField(2)->setText(QString());
         // Setting the fields from code is not a user's edit, so the handler is called directly.
         window->onInputsChanged();
         return shown(window);
     }},
};

class QuantLanguageSwitch : public ::testing::TestWithParam<SwitchedQuantWindow> {
protected:
    void TearDown() override { ingestLegs(engine, {}, {}); }
    EngineHandle engine;
};

TEST_P(QuantLanguageSwitch, AWindowOpenAcrossASwitchPaintsAsOneOpenedOnThatDesk) {
    GetParam().legs(engine);
    EngineHandle* e = &engine;
    const auto open = GetParam().open;
    EXPECT_TRUE(
        testkit::followsEachSwitch([open, e] { return open(e); }, {QStringLiteral("de"), QStringLiteral("ar")}, true));
}

INSTANTIATE_TEST_SUITE_P(Windows, QuantLanguageSwitch, ::testing::ValuesIn(kSwitchedQuant),
                         [](const ::testing::TestParamInfo<SwitchedQuantWindow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
