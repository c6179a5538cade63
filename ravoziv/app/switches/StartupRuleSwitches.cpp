// The boot sentinel's file has a fixed name; it lives in a folder made for this run below the
// run's temporary folder, so two runs at once never arm each other's sentinel.
#include "app/switches/StartupRuleSwitches.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "app/DirtyBoot.h"
#include "app/switches/SelfTestSwitch.h"
#include "core/UiPreferences.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessExit.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "shell/terminal_polish.h"
#include "voice/BootSequence.h"
#include "voice/SquawkEngine.h"

namespace quorvane::switches {

// Replays short scenarios against the boot sentinel, minimal mode and table copy, and reports each
// expectation as a named check. A HarnessCheckPrinter collects the results in each test and
// supplies the exit code. The sentinel and minimal mode tests carry state from step to step, in a
// scratch ini file and in the application's settings, so their checks can't be reordered: each
// expected value rests on the writes before it. The table test instead works on one small model
// whose cells stay fixed, read first directly and then through a view.
int runBootSentinelTest(const SelfTestRun&) {
    const QString base = usableTemporaryPath();
    std::unique_ptr<QTemporaryDir> folder =
        base.isEmpty() ? nullptr
                       : std::make_unique<QTemporaryDir>(base + QStringLiteral("/quorvane-bootsentinel-XXXXXX"));
    // The null test has to come first: an empty base path leaves the pointer null, while a folder
    // that could not be created gives an object with isValid() false. Returning here means no
    // check line is printed for a run that never started.
    if (!folder || !folder->isValid()) {
        std::fprintf(stderr, "bootsentinel: no scratch folder under the temporary folder; refusing to run\n");
        return harness::kExitSandboxUnavailable;
    }
    const QString path = folder->filePath(QStringLiteral("quorvane-bootsentinel-test.ini"));
    QFile::remove(path);
    HarnessCheckPrinter print(QStringLiteral("bootsentinel"), QString());
    // Every boot opens the file afresh, so it sees only what the boot before it persisted.
    const auto arm = [&path] {
        // The return value is computed first, then the destructor of this local QSettings writes
        // pending changes to the file, which is what lets the next arm() or read() find them.
        QSettings settings(path, QSettings::IniFormat);
        return armDirtyBootSentinel(settings);
    };
    const auto read = [&path](const char* key, const QVariant& fallback) {
        // The fallback comes back when the key is absent. With false, a flag that was never
        // written fails the armed check but passes the cleared one.
        return QSettings(path, QSettings::IniFormat).value(QLatin1String(key), fallback);
    };
    print.check(arm() == 0, QStringLiteral("first-boot-streak-0"));
    print.check(read("boot/in_progress", false).toBool(), QStringLiteral("flag-armed-and-persisted"));
    // No clear has run since the first arm(), so the flag is still set and this boot counts as
    // following a crash. Three arms in a row give 0, 1, 2.
    print.check(arm() == 1, QStringLiteral("crash-then-next-boot-streak-1"));
    print.check(arm() == 2, QStringLiteral("second-consecutive-streak-2"));
    {
        // The inner scope ends the QSettings before the reads below, so the cleared state is on
        // disk by then.
        QSettings settings(path, QSettings::IniFormat);
        clearDirtyBootSentinel(settings);
    }
    print.check(!read("boot/in_progress", false).toBool(), QStringLiteral("clean-boot-clears-flag"));
    print.check(read("boot/dirty_streak", 0).toInt() == 0, QStringLiteral("clean-boot-resets-streak"));
    // Without the clear in between, this fourth arm() would carry on the streak instead of
    // returning 0.
    print.check(arm() == 0, QStringLiteral("clean-then-next-boot-streak-0"));
    QFile::remove(path);
    print.line(print.prefixSummary());
    return print.exitCode();
}

int runMinimalTest(const SelfTestRun& run) {
    // The result is kept in a local until the function returns, so whatever it owns outlives the
    // settings reads and writes below, even though the variable is not used again.
    const auto store = enterHarnessRun(run.app, QStringLiteral("minimal"), HarnessIsolation::TemporarySettings);
    HarnessCheckPrinter print(QStringLiteral("minimal"), QString());
    const auto setMinimal = [](bool on) {
        // A default-constructed QSettings opens the application-wide store, so the change is
        // visible to other code that opens its settings the same way. Only the mode key is
        // touched, never the user's own flags.
        QSettings settings;
        settings.setValue(QStringLiteral("ui/minimal_mode"), on);
        settings.sync();
    };
    {
        // The user flags all start as true and are not written again, so a feature that later
        // reports OFF can only owe that to minimal mode.
        QSettings settings;
        settings.setValue(QStringLiteral("ui/minimal_mode"), false);
        settings.setValue(QStringLiteral("squawk/enabled"), true);
        settings.setValue(QStringLiteral("audio/boot_theater"), true);
        settings.setValue(QStringLiteral("audio/boot_theater_full"), true);
        settings.sync();
    }
    SquawkEngine* squawk = SquawkEngine::instance();
    // Reloading follows the writes so that the engine picks up the flags just stored. It isn't
    // repeated after setMinimal(), so the later enabled() checks also require the mode to take
    // effect without a reload.
    squawk->reloadConfig();
    print.check(!minimalMode(), QStringLiteral("off: minimalMode()==false"));
    print.check(BootSequence::theaterEnabled(), QStringLiteral("off: boot theatre ON"));
    print.check(BootSequence::theaterFullEnabled(), QStringLiteral("off: boot theatre FULL ON"));
    print.check(squawk->enabled(), QStringLiteral("off: squawk reflects user flag (ON)"));

    setMinimal(true);
    print.check(minimalMode(), QStringLiteral("on: minimalMode()==true"));
    print.check(!BootSequence::theaterEnabled(), QStringLiteral("on: boot theatre OFF"));
    print.check(!BootSequence::theaterFullEnabled(), QStringLiteral("on: boot theatre FULL OFF"));
    print.check(!squawk->enabled(), QStringLiteral("on: market squawk OFF"));
    // Reads the stored flag rather than the effective state: enabled() has to be false while this
    // stays true, which shows that the mode masks the preference and doesn't overwrite it.
    print.check(QSettings().value(QStringLiteral("squawk/enabled")).toBool(),
                QStringLiteral("on: user squawk/enabled preserved"));
    print.check(QSettings().value(QStringLiteral("audio/boot_theater")).toBool(),
                QStringLiteral("on: user boot_theater preserved"));

    setMinimal(false);
    print.check(squawk->enabled(), QStringLiteral("restore: squawk ON again"));
    print.check(BootSequence::theaterEnabled(), QStringLiteral("restore: boot theatre ON again"));
    print.line(print.prefixSummary());
    return print.exitCode();
}

int runTableCopyTest(const SelfTestRun& run) {
    HarnessCheckPrinter print(QStringLiteral("tablecopy"), run.value);
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Sym"), QStringLiteral("Qty"), QStringLiteral("P&L")});
    // The last row carries the awkward text for CSV: one cell contains the separator, another
    // contains double quotes.
    const char* cells[3][3] = {{"ES", "2", "+140.50"}, {"NQ", "-1", "-85.00"}, {"GC, spot", "1", "he said \"buy\""}};
    for (int r = 0; r < 3; ++r) {
        // The model takes ownership of each item passed to setItem(), so the items need no delete.
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(QString::fromUtf8(cells[r][c])));
    }

    // Two cells from row 0 and one from row 1: cells of a row are joined by a tab and rows by a
    // newline. The unpicked column 1 leaves no empty field between ES and +140.50.
    const QModelIndexList picked{model.index(0, 0), model.index(0, 2), model.index(1, 0)};
    print.check(tableSelectionTsv(&model, picked) == QStringLiteral("ES\t+140.50\nNQ"),
                QStringLiteral("selection-tsv-groups-rows"));
    // Returning true leaves the column out, in the header line as well as in the data rows.
    const auto column1Hidden = [](int column) { return column == 1; };
    const QString tsv = tableAllText(&model, u'\t', true, column1Hidden);
    print.check(tsv.startsWith(QStringLiteral("Sym\tP&L\n")) && tsv.contains(QStringLiteral("ES\t+140.50")),
                QStringLiteral("all-tsv-headers-and-hidden-skip"));
    const QString csv = tableAllText(&model, u',', true, column1Hidden);
    print.check(csv.contains(QStringLiteral("\"GC, spot\"")), QStringLiteral("csv-quotes-comma-cell"));
    print.check(csv.contains(QStringLiteral("\"he said \"\"buy\"\"\"")), QStringLiteral("csv-doubles-embedded-quotes"));

    // Declared after the model, so it is destroyed first; setModel() does not take ownership.
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(1, true);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.selectRow(0);
    print.check(viewSelectionTsv(&view) == QStringLiteral("ES\t+140.50"), QStringLiteral("view-row-copy-skips-hidden"));
    view.clearSelection();
    // NoUpdate moves the current index without selecting anything. The selection stays empty, so
    // the expected text can only come from the current row, with the hidden -1 left out.
    view.selectionModel()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::NoUpdate);
    print.check(viewSelectionTsv(&view) == QStringLiteral("NQ\t-85.00"), QStringLiteral("view-current-row-fallback"));
    // This view never gets a model, so both helpers have to cope with a null model() and return an
    // empty string.
    QTableView empty;
    print.check(viewSelectionTsv(&empty).isEmpty() && viewAllText(&empty, u'\t', true).isEmpty(),
                QStringLiteral("empty-view-safe"));
    print.check(viewAllText(&view, u'\t', true).startsWith(QStringLiteral("Sym\tP&L\n")),
                QStringLiteral("view-all-respects-hidden"));
    // The summary goes to standard error only; the report file holds the check lines.
    std::fprintf(stderr, "%s\n", print.prefixSummary().toUtf8().constData());
    std::fflush(stderr);
    return print.exitCode();
}

} // namespace quorvane::switches
