// The study settings dialog over a real chart's studies: each editor's kind, its set-up before
// any change is sent, each change reaching the study at once, the colour swatch and its picker's
// answer, and a study without inputs.
#include "chart/StudyConfigDialog.h"

#include "DeskTestKit.h"
#include "chart/OwnedChart.h"
#include "chart/ChartParts.h"
#include "chart/ChartStudies.h"
#include "engine_bridge/EngineHandle.h"
#include "studies/Study.h"
#include "studies/StudyKit.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

// Reads from the chart's studies and not from the dialog's widgets, so a match shows that an edit
// really arrived there. The search stops at the first row with the key.
studies::InputValue inputOf(const ChartParts& chart, std::uint64_t id, const char* key) {
    for (const studies::InputRow& row : chart.studies().studyInputs(id))
        if (row.spec.key == key)
            return row.value;
    // The non-fatal macro is needed because the fatal ASSERT forms can't be used in a function
    // that returns a value. The test goes on with a default InputValue after the failure is
    // recorded.
    ADD_FAILURE() << "no input " << key;
    return {};
}

// A custom study whose author left its length's bounds undefined.
class UnboundedStudy final : public studies::Study {
public:
    // The registration and the addStudy call further down use this same string, so the three must
    // change together.
    const char* typeId() const override { return "dialog_test_unbounded"; }
    const char* displayName() const override { return "Unbounded"; }
    int defaultTarget() const override { return 1; }
    std::vector<studies::InputSpec> inputs() const override {
        // NaN compares false with every number, so a plain "value < min" test does not notice it.
        // The multiplier's step is undefined too, not just its bounds.
        const double undefined = std::nan("");
        return {studies::kit::intInput("len", "Length", 30, undefined, undefined),
                studies::kit::realInput("mult", "Multiplier", 1.5, undefined, undefined, undefined)};
    }
    void compute(const studies::BarSeries&, size_t, studies::StudyOutput& out) override { out.clear(); }
};

class StudyDialog : public DeskTest {
protected:
    // Members are built in this order and destroyed in reverse: the chart takes the engine's
    // address, and the reference binds to what the owner holds. Moving the engine below the owner
    // would break both ends of that.
    EngineHandle engine;
    const OwnedChart owned{&engine};
    ChartParts& chart = *owned;
};

} // namespace

TEST(StudyDialogDecimals, FromTheStep) {
    // Zero and negative steps fall back to 2 decimals, whole steps need none, and the tiny 1e-9
    // gets 8 rather than 9.
    const struct {
        double step;
        int decimals;
    } cases[] = {{0, 2}, {-1, 2}, {1, 0}, {5, 0}, {0.5, 1}, {0.25, 1}, {0.05, 2}, {0.01, 2}, {0.001, 3}, {1e-9, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(studyInputDecimals(c.step), c.decimals) << c.step;
    // The number is laid out as alpha, red, green, blue: 0x80 is the alpha and ff the red. The
    // style text keeps that order.
    EXPECT_EQ(StudyConfigDialog::swatchStyle(0x80ff0000u).contains(QStringLiteral("background:#80ff0000;")), true);
}

TEST_F(StudyDialog, EachKindReachesTheChartsStudy) {
    const std::uint64_t htf = chart.studies().addStudy(QStringLiteral("htfma"));
    const std::uint64_t rr = chart.studies().addStudy(QStringLiteral("rr"));
    const std::uint64_t sessions = chart.studies().addStudy(QStringLiteral("sessions"));
    ASSERT_NE(htf, 0u);
    {
        StudyConfigDialog dialog(&chart, htf, nullptr);
        const QList<QSpinBox*> ints = dialog.findChildren<QSpinBox*>();
        // Fatal on purpose: the indexing below would run past the list if an editor were missing.
        ASSERT_EQ(ints.size(), 2);
        EXPECT_EQ(ints[0]->value(), 60) << "set up from the current value without sending it";
        EXPECT_EQ(ints[0]->singleStep(), 1);
        // The dialog is still open and nothing was confirmed, so the check that follows sees the
        // effect of the value change itself.
        ints[1]->setValue(34);
        EXPECT_EQ(inputOf(chart, htf, "period").intValue, 34);
        const QList<QComboBox*> combos = dialog.findChildren<QComboBox*>();
        ASSERT_EQ(combos.size(), 2);
        combos[0]->setCurrentIndex(0); // SMA
        EXPECT_EQ(inputOf(chart, htf, "type").intValue, 0);
        // The price source lists its names with their codes; HL2 is code 4.
        QComboBox* source = combos[1];
        // setCurrentIndex takes a position in the list while the study stores a code, so the entry
        // is found by name and its code is checked apart. findText gives -1 when the name is
        // absent.
        const int hl2 = source->findText(QStringLiteral("HL2"));
        ASSERT_GE(hl2, 0);
        EXPECT_EQ(source->itemData(hl2).toInt(), 4);
        source->setCurrentIndex(hl2);
        EXPECT_EQ(inputOf(chart, htf, "source").sourceValue, 4);
    }
    {
        StudyConfigDialog dialog(&chart, rr, nullptr);
        const QList<QDoubleSpinBox*> reals = dialog.findChildren<QDoubleSpinBox*>();
        ASSERT_EQ(reals.size(), 1);
        // A QDoubleSpinBox rounds to its decimals, so with none the 3.5 set below could not be
        // held.
        EXPECT_EQ(reals[0]->decimals(), 1) << "step 0.5";
        reals[0]->setValue(3.5);
        EXPECT_DOUBLE_EQ(inputOf(chart, rr, "ratio").realValue, 3.5);
    }
    {
        StudyConfigDialog dialog(&chart, sessions, nullptr);
        const QList<QCheckBox*> flags = dialog.findChildren<QCheckBox*>();
        ASSERT_FALSE(flags.isEmpty());
        // Reading the state first keeps the check independent of the flag's default.
        const bool before = flags[0]->isChecked();
        flags[0]->click();
        EXPECT_EQ(inputOf(chart, sessions, chart.studies().studyInputs(sessions)[0].spec.key.c_str()).boolValue,
                  !before);
    }
    // Opened and closed untouched: the inputs stay as they were.
    const auto before = chart.studies().studyInputs(htf);
    { StudyConfigDialog untouched(&chart, htf, nullptr); }
    const auto after = chart.studies().studyInputs(htf);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].value.intValue, after[i].value.intValue);
}

// A value stored outside the editor's bounds (a template written elsewhere) is what the study
// computes with, and the dialog shows it as it is rather than the bound: opened and closed it
// changes nothing, and a step moves from it.
TEST_F(StudyDialog, AValueStoredOutsideTheBoundsIsShownAsStored) {
    const std::uint64_t cci = chart.studies().addStudy(QStringLiteral("cci"));
    const std::uint64_t rr = chart.studies().addStudy(QStringLiteral("rr"));
    ASSERT_NE(cci, 0u);
    // Written straight to the study, so no editor gets the chance to limit the value on its way
    // in.
    chart.studies().setStudyInput(cci, "period", studies::InputValue::ofInt(500));
    chart.studies().setStudyInput(rr, "ratio", studies::InputValue::ofReal(250.0));
    {
        StudyConfigDialog dialog(&chart, cci, nullptr);
        const QList<QSpinBox*> ints = dialog.findChildren<QSpinBox*>();
        ASSERT_EQ(ints.size(), 1);
        EXPECT_EQ(ints[0]->value(), 500);
        EXPECT_EQ(inputOf(chart, cci, "period").intValue, 500);
        // From 500 one step down is 499. Had the editor been limited to its bound, the step would
        // have started there instead.
        ints[0]->stepBy(-1);
        EXPECT_EQ(inputOf(chart, cci, "period").intValue, 499);
    }
    {
        StudyConfigDialog dialog(&chart, rr, nullptr);
        const QList<QDoubleSpinBox*> reals = dialog.findChildren<QDoubleSpinBox*>();
        ASSERT_EQ(reals.size(), 1);
        EXPECT_DOUBLE_EQ(reals[0]->value(), 250.0);
    }
    // Read after the dialog is gone, so this covers closing as well as opening.
    EXPECT_DOUBLE_EQ(inputOf(chart, rr, "ratio").realValue, 250.0);
}

// Undefined bounds from a plug-in give an editor that holds the stored value and steps by one.
TEST_F(StudyDialog, UndefinedBoundsFromAPluginStillEditTheValue) {
    // The type has to be registered before addStudy can find it by its id. The registry is a
    // shared instance, and this test does not take the entry out again.
    studies::StudyRegistry::instance().registerStudy(
        {"dialog_test_unbounded", "Unbounded", "Plugin", [] { return std::make_unique<UnboundedStudy>(); }, true},
        false);
    const std::uint64_t id = chart.studies().addStudy(QStringLiteral("dialog_test_unbounded"));
    ASSERT_NE(id, 0u);
    StudyConfigDialog dialog(&chart, id, nullptr);
    const QList<QSpinBox*> ints = dialog.findChildren<QSpinBox*>();
    ASSERT_EQ(ints.size(), 1);
    EXPECT_EQ(ints[0]->value(), 30);
    EXPECT_EQ(ints[0]->singleStep(), 1);
    ints[0]->stepBy(1);
    EXPECT_EQ(inputOf(chart, id, "len").intValue, 31);
    const QList<QDoubleSpinBox*> reals = dialog.findChildren<QDoubleSpinBox*>();
    ASSERT_EQ(reals.size(), 1);
    EXPECT_DOUBLE_EQ(reals[0]->value(), 1.5);
    // With an undefined step the real editor also moves by one: 1.5 becomes 2.5.
    reals[0]->stepBy(1);
    EXPECT_DOUBLE_EQ(inputOf(chart, id, "mult").realValue, 2.5);
}

TEST_F(StudyDialog, NoInputsNoCanvasAndTheColourAnswer) {
    const std::uint64_t sigma = chart.studies().addStudy(QStringLiteral("sigma"));
    StudyConfigDialog empty(&chart, sigma, nullptr);
    bool said = false;
    for (const QLabel* label : empty.findChildren<QLabel*>())
        said = said || label->text() == QStringLiteral("This study has no inputs.");
    EXPECT_TRUE(said);
    EXPECT_EQ(empty.findChildren<QPushButton*>().size(), 1) << "only Close";

    // Without a chart there is no study to receive the colour, so the rest of the test is about
    // the swatch alone.
    StudyConfigDialog none(nullptr, 7, nullptr);
    // The dialog is the parent and deletes the button.
    auto* swatch = new QPushButton(&none);
    const StudyConfigDialog::Row row{4, swatch, QStringLiteral("lineColor")};
    // A default QColor is invalid, which is also what Qt's colour dialog returns on cancel.
    none.pickColour(row, QColor());
    EXPECT_TRUE(swatch->styleSheet().isEmpty()) << "a cancelled picker changes nothing";
    // Alpha 128 is 0x80, hence the leading 80 in the expected style.
    none.pickColour(row, QColor(255, 0, 0, 128));
    EXPECT_TRUE(swatch->styleSheet().contains(QStringLiteral("#80ff0000")));
}
