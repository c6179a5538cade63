// The evaluation gym's set-up: the New York session windows it hands the film (from a Saturday,
// across both daylight-saving changes, up to the cut-off; the instants worked out with
// `TZ=America/New_York date -d`), and the dialog's presets, its switch to "Custom" and the
// first session it proposes.
#include "film/EvalGymDialog.h"

#include "Sandbox.h"
#include "selftest/FixedClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

constexpr qint64 kFarFuture = 4102444800000; // 2100-01-01
constexpr qint64 s(qint64 seconds) { return seconds * 1000; }

struct PinnedNow {
    explicit PinnedNow(qint64 ms) { fixedNowMsRef() = ms; }
    ~PinnedNow() { fixedNowMsRef() = 0; }
};

} // namespace

TEST(EvalGymSessions, WindowsStayAtNineThirtyNewYorkThroughTheClockChanges) {
    struct Case {
        const char* name;
        QDate start;
        int kind, count;
        qint64 cutoff;
        QList<QPair<qint64, qint64>> windows;
        QStringList labels;
    };
    const Case cases[] = {
        {"from a Saturday: the Monday after, full sessions",
         QDate(2026, 3, 7),
         EvalGymDialog::FullSession,
         2,
         kFarFuture,
         {{s(1773063000), s(1773086400)}, {s(1773149400), s(1773172800)}},
         {"2026-03-09", "2026-03-10"}},
        {"across the spring change: 14:30 UTC then 13:30 UTC",
         QDate(2026, 3, 5),
         EvalGymDialog::FirstTwoHours,
         3,
         kFarFuture,
         {{s(1772721000), s(1772728200)}, {s(1772807400), s(1772814600)}, {s(1773063000), s(1773070200)}},
         {"2026-03-05", "2026-03-06", "2026-03-09"}},
        {"across the autumn change: 13:30 UTC then 14:30 UTC",
         QDate(2026, 10, 30),
         EvalGymDialog::FirstHour,
         2,
         kFarFuture,
         {{s(1793367000), s(1793370600)}, {s(1793629800), s(1793633400)}},
         {"2026-10-30", "2026-11-02"}},
        {"a first session not over at the cut-off gives nothing",
         QDate(2026, 3, 9),
         EvalGymDialog::FullSession,
         3,
         s(1773086400) - 1,
         {},
         {}},
        {"a session ending at the cut-off counts, the next does not",
         QDate(2026, 3, 9),
         EvalGymDialog::FullSession,
         3,
         s(1773086400),
         {{s(1773063000), s(1773086400)}},
         {"2026-03-09"}},
        {"no count", QDate(2026, 3, 9), EvalGymDialog::FullSession, 0, kFarFuture, {}, {}},
        {"no date", QDate(), EvalGymDialog::FullSession, 3, kFarFuture, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList labels;
        EXPECT_EQ(EvalGymDialog::sessionWindows(c.start, c.kind, c.count, c.cutoff, &labels), c.windows);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(EvalGymDialog::sessionWindows(c.start, c.kind, c.count, c.cutoff), c.windows) << "labels optional";
    }
    // At most 370 calendar days are looked at: the 261 weekdays of 2027 and 3 of 2028.
    const auto many = EvalGymDialog::sessionWindows(QDate(2027, 1, 1), 0, 1000, kFarFuture);
    EXPECT_EQ(many.size(), 264);
}

TEST(EvalGymDialog, PresetsFillTheFieldsAndAnEditMakesTheRulesCustom) {
    testkit::Sandbox box;
    const PinnedNow now(s(1773237600)); // Wednesday 2026-03-11, 10:00 New York
    EvalGymDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Eval Gym — Rehearse a Funded Evaluation"));
    EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text(),
              QStringLiteral("Start the evaluation"));
    EXPECT_GE(dialog.minimumWidth(), 560);
    QStringList accounts;
    for (int i = 0; i < dialog.accountCombo()->count(); ++i)
        accounts << dialog.accountCombo()->itemText(i);
    EXPECT_EQ(accounts, (QStringList{"50K", "100K", "150K", "Custom"}));
    EXPECT_EQ(dialog.symbol(), QStringLiteral("ES"));
    EXPECT_EQ(dialog.symbolCombo()->count(), 4);
    EvalRules r = dialog.rules();
    EXPECT_EQ(r.name, QStringLiteral("50K"));
    EXPECT_DOUBLE_EQ(r.startBalance, 50000);
    EXPECT_DOUBLE_EQ(r.profitTarget, 3000);
    EXPECT_DOUBLE_EQ(r.dailyLossLimit, 1000);
    EXPECT_FALSE(r.dailyLossFails);
    EXPECT_DOUBLE_EQ(r.trailingDrawdown, 2000);
    EXPECT_TRUE(r.trailingIntraday);
    EXPECT_EQ(r.maxContracts, 5);
    EXPECT_EQ(r.minDays, 2);
    EXPECT_EQ(r.sessions, 5);
    EXPECT_EQ(dialog.windowKind(), EvalGymDialog::FullSession);
    // Five weekdays back from yesterday (Tuesday): Tue, Mon, Fri, Thu, Wed.
    EXPECT_EQ(dialog.startDate(), QDate(2026, 3, 4));
    EXPECT_EQ(dialog.firstSessionEdit()->maximumDate(), QDate(2026, 3, 10));
    EXPECT_EQ(dialog.firstSessionEdit()->minimumDate(), QDate(2025, 3, 11));

    // 100K fills its numbers; the first session stays, the session count being the same.
    dialog.accountCombo()->setCurrentIndex(1);
    r = dialog.rules();
    EXPECT_EQ(r.name, QStringLiteral("100K"));
    EXPECT_DOUBLE_EQ(r.startBalance, 100000);
    EXPECT_DOUBLE_EQ(r.profitTarget, 6000);
    EXPECT_DOUBLE_EQ(r.dailyLossLimit, 2000);
    EXPECT_DOUBLE_EQ(r.trailingDrawdown, 3000);
    EXPECT_EQ(r.maxContracts, 10);
    EXPECT_EQ(dialog.startDate(), QDate(2026, 3, 4));

    // Three sessions on a Wednesday: Tuesday, Monday and Friday, so the Friday before.
    dialog.sessionsSpin()->setValue(3);
    EXPECT_EQ(dialog.startDate(), QDate(2026, 3, 6));
    EXPECT_EQ(dialog.accountCombo()->currentText(), QStringLiteral("100K")) << "the count never makes it Custom";

    // The fails-the-run box and the trailing kind keep the preset's name...
    dialog.failsRunCheck()->setChecked(true);
    dialog.trailingKindCombo()->setCurrentIndex(1);
    EXPECT_EQ(dialog.rules().name, QStringLiteral("100K"));
    EXPECT_TRUE(dialog.rules().dailyLossFails);
    EXPECT_FALSE(dialog.rules().trailingIntraday);
    // ...a different target makes it the trader's own, the fields kept as they are.
    dialog.profitTargetSpin()->setValue(6500);
    EXPECT_EQ(dialog.accountCombo()->currentText(), QStringLiteral("Custom"));
    r = dialog.rules();
    EXPECT_EQ(r.name, QStringLiteral("Custom"));
    EXPECT_DOUBLE_EQ(r.profitTarget, 6500);
    EXPECT_DOUBLE_EQ(r.startBalance, 100000);
    EXPECT_EQ(r.sessions, 3);
    // Zero is "none" and means no such rule.
    dialog.dailyLossSpin()->setValue(0);
    dialog.trailingSpin()->setValue(0);
    EXPECT_EQ(dialog.dailyLossSpin()->text(), QStringLiteral("none"));
    EXPECT_EQ(dialog.trailingSpin()->text(), QStringLiteral("none"));
    EXPECT_DOUBLE_EQ(dialog.rules().dailyLossLimit, 0);
    EXPECT_EQ(dialog.startBalanceSpin()->text(), QStringLiteral("$100,000"));

    // Back to 50K: its numbers again, its five sessions moving the first session back.
    dialog.accountCombo()->setCurrentIndex(0);
    r = dialog.rules();
    EXPECT_EQ(r.name, QStringLiteral("50K"));
    EXPECT_DOUBLE_EQ(r.profitTarget, 3000);
    EXPECT_FALSE(r.dailyLossFails);
    EXPECT_TRUE(r.trailingIntraday);
    EXPECT_EQ(dialog.startDate(), QDate(2026, 3, 4));
    EXPECT_EQ(dialog.accountCombo()->currentText(), QStringLiteral("50K")) << "loading a preset is no edit";
    // Editing a preset's value back to its own keeps the name.
    dialog.maxContractsSpin()->setValue(5);
    EXPECT_EQ(dialog.accountCombo()->currentText(), QStringLiteral("50K"));
    dialog.minDaysSpin()->setValue(3);
    EXPECT_EQ(dialog.accountCombo()->currentText(), QStringLiteral("Custom"));
}
