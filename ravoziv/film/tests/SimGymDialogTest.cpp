// The sim gym's picker over a sandboxed scenario library on the pinned clock: every row's tape
// state at the 28- and 365-day edges, what the form says about a window in the future or past
// the retention, windows the form cannot hold exactly, the blind pick and the library's edits.
#include "film/tests/FilmTestKit.h"

#include "core/DeskDay.h"
#include "film/SimGymDialog.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"
#include "shell/commands/DrillScenarioStore.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::filmtest;

namespace {

constexpr int64_t kDayMs = 86400000;

// The id is read after the save, which takes the scenario by pointer. The failure check is an
// EXPECT because gtest's ASSERT macros return without a value and cannot be used in a function
// that returns one.
QString saveScenario(const QString& name, int64_t from, int64_t to, const QString& symbol = "ES") {
    DrillScenario s;
    s.name = name;
    s.symbol = symbol;
    s.fromMs = from;
    s.toMs = to;
    QString error;
    EXPECT_TRUE(DrillScenarioStore::save(&s, &error)) << error.toStdString();
    return s.id;
}

// Headings and drills are siblings at the top level of the tree, so one flat scan covers both. It
// matches the name under NameRole, not the visible text, and returns null when no row has it,
// which the rename and removal checks use as proof that a row is gone.
QTreeWidgetItem* rowNamed(const SimGymDialog& d, const QString& name) {
    QTreeWidget* tree = d.libraryTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, SimGymDialog::NameRole).toString() == name)
            return tree->topLevelItem(i);
    return nullptr;
}

} // namespace

TEST(SimGymDialog, EveryRowSaysWhatItsRecordedDataCanStillBe) {
    FilmWorld world;
    struct Row {
        const char* name;
        int64_t ageMs;
        const char* tape;
        const char* age;
    };
    // Each edge is tried one millisecond inside and exactly on it: 28 days less 1 ms still reads
    // TAPE OK, at 28 days the depth is gone. Older rows give their age in whole weeks, so the
    // first row has 27 full days, 27 / 7 = 3, and reads 3w, while 364 and 365 full days both give
    // 52w. Nine days still read as 9d.
    const Row rows[] = {{"just inside book retention", 28 * kDayMs - 1, "TAPE OK", "3w"},
                        {"at the book-retention edge", 28 * kDayMs, "DEPTH GONE", "4w"},
                        {"just inside tape retention", 365 * kDayMs - 1, "DEPTH GONE", "52w"},
                        {"at the tape-retention edge", 365 * kDayMs, "TAPE GONE", "52w"},
                        {"twenty days", 20 * kDayMs, "TAPE OK", "2w"},
                        {"this morning", 3600000, "TAPE OK", "today"},
                        {"last week", 9 * kDayMs, "TAPE OK", "9d"}};
    for (const Row& r : rows)
        saveScenario(r.name, kNowMs - r.ageMs, kNowMs - r.ageMs + 600000);
    SimGymDialog dialog;
    for (const Row& r : rows) {
        QTreeWidgetItem* row = rowNamed(dialog, r.name);
        ASSERT_NE(row, nullptr) << r.name;
        EXPECT_EQ(row->text(4), QLatin1String(r.tape)) << r.name;
        EXPECT_EQ(row->text(3), QLatin1String(r.age)) << r.name;
        EXPECT_TRUE(row->text(2).endsWith(" · 10m")) << r.name;
    }
    EXPECT_TRUE(dialog.libraryTree()->topLevelItem(0)->text(0).startsWith("SAVED DRILLS (7)"));
    // Loading the edge rows into the form: the date widens to hold them, the label says why.
    dialog.libraryTree()->setCurrentItem(rowNamed(dialog, "at the tape-retention edge"));
    // isHidden reports the label's own flag. The dialog is never shown here, so isVisible would be
    // false whatever the form decided.
    EXPECT_FALSE(dialog.honestyLabel()->isHidden());
    EXPECT_TRUE(dialog.honestyLabel()->text().startsWith("⚠ "));
    EXPECT_LE(std::llabs(dialog.fromMs() - (kNowMs - 365 * kDayMs)), 1000);
    EXPECT_EQ(dialog.contextLine(), QStringLiteral("DRILL · at the tape-retention edge"));
    EXPECT_TRUE(dialog.exportButton()->isEnabled());
    // Going back to a row whose data is intact must clear the warning left by the row before.
    dialog.libraryTree()->setCurrentItem(rowNamed(dialog, "just inside book retention"));
    EXPECT_TRUE(dialog.honestyLabel()->isHidden());
}

TEST(SimGymDialog, AFutureWindowAndWindowsTheFormCannotHoldAreSaidSo) {
    FilmWorld world;
    saveScenario("Clock-skew homework — future window", kNowMs + 3 * kDayMs, kNowMs + 3 * kDayMs + 600000);
    saveScenario("ninety seconds", kNowMs - kDayMs, kNowMs - kDayMs + 90000);
    saveScenario("five hundred minutes", kNowMs - kDayMs, kNowMs - kDayMs + 500 * 60000);
    SimGymDialog dialog;
    const QDate today = deskDateOf(kNowMs);
    dialog.libraryTree()->setCurrentItem(rowNamed(dialog, "Clock-skew homework — future window"));
    EXPECT_LE(std::llabs(dialog.fromMs() - (kNowMs + 3 * kDayMs)), 1000) << "a future date is not snapped";
    EXPECT_TRUE(dialog.honestyLabel()->text().contains("FUTURE"));
    EXPECT_FALSE(dialog.honestyLabel()->isHidden());
    EXPECT_EQ(dialog.dateEdit()->minimumDate(), today.addDays(-365)) << "the widening is not sticky";

    dialog.libraryTree()->setCurrentItem(rowNamed(dialog, "ninety seconds"));
    // The length box holds whole minutes: 90000 ms is 1.5 minutes and loads as 2, hence the
    // adjustment the label speaks of. The box is looked up by type alone, so this relies on it
    // being the first QSpinBox found in the dialog.
    EXPECT_EQ(dialog.findChild<QSpinBox*>()->value(), 2);
    EXPECT_TRUE(dialog.honestyLabel()->text().contains("adjusted to fit"));
    // The value has to differ from the 2 already there: QSpinBox signals valueChanged only on a
    // real change, so setting 2 again would be no edit.
    dialog.findChild<QSpinBox*>()->setValue(3);
    EXPECT_EQ(dialog.contextLine(), QStringLiteral("SIM DRILL")) << "an edit forgets the drill's name";
    EXPECT_TRUE(dialog.honestyLabel()->isHidden());

    dialog.libraryTree()->setCurrentItem(rowNamed(dialog, "five hundred minutes"));
    // 500 minutes is more than the box takes, so the length is cut to 390.
    EXPECT_EQ(dialog.findChild<QSpinBox*>()->value(), 390);
    EXPECT_TRUE(dialog.honestyLabel()->text().contains("adjusted to fit"));
}

TEST(SimGymDialog, ABlindDrillPlaysARandomSuggestionUnderNoName) {
    FilmWorld world;
    const QList<DrillScenario> pool = DrillScenarioStore::suggestions(kNowMs);
    ASSERT_FALSE(pool.isEmpty());
    // The pick is random, so each run builds a new dialog and checks only that its window belongs
    // to the pool, not which one it is.
    for (int run = 0; run < 4; ++run) {
        SimGymDialog dialog;
        dialog.blindCheck()->setChecked(true);
        dialog.startDrill();
        ASSERT_TRUE(dialog.blind());
        EXPECT_EQ(dialog.contextLine(), QStringLiteral("BLIND DRILL"));
        const bool fromPool = std::any_of(pool.cbegin(), pool.cend(), [&](const DrillScenario& s) {
            return s.fromMs == dialog.fromMs() && s.toMs == dialog.toMs();
        });
        EXPECT_TRUE(fromPool) << "whatever the form shows";
    }
    // With the blind box left alone, startDrill keeps the form's own window, ten minutes long by
    // default.
    SimGymDialog plain;
    plain.startDrill();
    EXPECT_FALSE(plain.blind());
    EXPECT_EQ(plain.toMs() - plain.fromMs(), 10 * 60000);
}

TEST(SimGymDialog, TheLibraryFollowsItsEdits) {
    FilmWorld world;
    const QString id = saveScenario("opening drive", kNowMs - 2 * kDayMs, kNowMs - 2 * kDayMs + 900000);
    SimGymDialog dialog;
    dialog.selectRowById(id);
    EXPECT_EQ(dialog.contextLine(), QStringLiteral("DRILL · opening drive"));
    QString error;
    // The edits go straight to the store and the dialog is then told to reload. The id survives
    // the rename, so the removal below can still use it.
    ASSERT_TRUE(DrillScenarioStore::rename(id, "renamed drill", &error));
    dialog.reloadLibrary();
    ASSERT_NE(rowNamed(dialog, "renamed drill"), nullptr);
    EXPECT_EQ(rowNamed(dialog, "opening drive"), nullptr);
    ASSERT_TRUE(DrillScenarioStore::remove(id, &error));
    dialog.reloadLibrary();
    EXPECT_EQ(rowNamed(dialog, "renamed drill"), nullptr);
    EXPECT_TRUE(dialog.libraryTree()->topLevelItem(0)->text(0).startsWith("SAVED DRILLS — none yet"));
    // Suggestions carry no library id: they can be started, not exported.
    QTreeWidget* tree = dialog.libraryTree();
    // With the library empty, the first row holding a start time is a suggestion. Headings are
    // passed over because a role with no data converts to 0.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, SimGymDialog::FromRole).toLongLong() > 0) {
            tree->setCurrentItem(tree->topLevelItem(i));
            break;
        }
    EXPECT_FALSE(dialog.exportButton()->isEnabled());
}

// Two hours after UTC's midnight it is still yesterday evening in New York: the form's today,
// its default start and a saved drill loaded into it read as the desk's clock and the library's
// WINDOW column show them, whatever zone the machine is in.
TEST(SimGymDialog, TheFormKeepsTheDesksClockAfterUtcMidnight) {
    FilmWorld world;
    // Set before the dialog is built, because the form's date and start are checked as the
    // constructor left them.
    fixedNowMsRef() = kNowMs + 2 * 3600000; // 2024-06-30 02:00 UTC, 22:00 on 29 June in New York
    const QDate deskToday(2024, 6, 29);
    // 09:30 in New York on this summer day is 13:30 UTC, so a form that read UTC would show
    // another time below.
    const int64_t open = newYorkMs(QDate(2024, 6, 28), QTime(9, 30));
    saveScenario("friday open", open, open + 600000);
    SimGymDialog dialog;
    auto* time = dialog.findChild<QTimeEdit*>();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(dialog.dateEdit()->date(), deskToday);
    EXPECT_EQ(dialog.dateEdit()->maximumDate(), deskToday) << "tomorrow on the desk has no tape";
    EXPECT_EQ(time->time(), QTime(21, 30));
    // Exact to the millisecond, without the one-second allowance the edge and future windows get:
    // 21:30 is a whole minute, so the form has nothing to round off.
    EXPECT_EQ(dialog.fromMs(), fixedNowMsRef() - 30 * 60000);
    bool labelled = false;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        labelled = labelled || l->text() == QLatin1String("Start (ET)");
    EXPECT_TRUE(labelled) << "the field names the clock it reads";

    QTreeWidgetItem* row = rowNamed(dialog, "friday open");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->text(2).startsWith("2024-06-28 09:30")) << row->text(2).toStdString();
    dialog.libraryTree()->setCurrentItem(row);
    EXPECT_EQ(dialog.dateEdit()->date(), QDate(2024, 6, 28));
    EXPECT_EQ(time->time(), QTime(9, 30));
    EXPECT_EQ(dialog.fromMs(), open);
    EXPECT_EQ(dialog.toMs(), open + 600000);
    EXPECT_EQ(dialog.contextLine(), QStringLiteral("DRILL · friday open")) << "held exactly, no adjustment";
    // Every WINDOW reads to its length: none is cut short by its column.
    QTreeWidget* tree = dialog.libraryTree();
    const QFontMetrics metrics(tree->font());
    // An item view keeps a focus frame's margin and a pixel clear on each side of a cell's text.
    const int margins = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    // Rows with no window text, such as headings, are skipped. The rest must fit with the margins
    // added to the width measured in the tree's own font.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* r = tree->topLevelItem(i); !r->text(2).isEmpty())
            EXPECT_LE(metrics.horizontalAdvance(r->text(2)) + margins, tree->columnWidth(2)) << r->text(2).toStdString();
}
