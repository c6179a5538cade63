/*
 * Shoots a whole suite's panels in one batch and deals the outcomes out to its cases one at a
 * time. Between calls they wait in a static table keyed by suite and case name. The table has no
 * lock, so calls belong on one thread. A case with no entry there starts a new batch.
 */
#include "PanelShotSuite.h"

#include <QHash>

#include <gtest/gtest.h>

namespace quorvane::testkit {

namespace {

QString caseNameOf(const ::testing::TestInfo& info) {
    const QString name = QString::fromStdString(info.name());
    // "Draws/chart" gives "chart"; with no '/', lastIndexOf returns -1 and mid(0) keeps the whole
    // name.
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// Outcomes not yet handed to their case, by suite and case name.
QHash<QString, QHash<QString, PanelShotOutcome>>& waitingOutcomes() {
    static QHash<QString, QHash<QString, PanelShotOutcome>> outcomes;
    return outcomes;
}

} // namespace

QStringList PanelShotSuite::selectedCases() {
    QStringList names;
    const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    if (!suite)
        return names;
    for (int i = 0; i < suite->total_test_count(); ++i)
        if (const ::testing::TestInfo* info = suite->GetTestInfo(i); info && info->should_run())
            names.append(caseNameOf(*info));
    return names;
}

PanelShotOutcome PanelShotSuite::outcome(const ShotOf& shotOf, const Shoot& shoot) {
    const ::testing::TestInfo* current = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!current)
        return {};
    const QString suite = QString::fromStdString(current->test_suite_name());
    const QString name = caseNameOf(*current);
    auto& all = waitingOutcomes();
    // Shot at the suite's first case, and again when a repeated run comes back to a case whose
    // outcome was handed over.
    if (!all.value(suite).contains(name)) {
        // Outcomes left from an earlier batch go first, so the suite's entries all come from one
        // batch.
        all.remove(suite);
        QStringList names;
        QList<switches::PanelShotBatchLine> lines;
        for (const QString& selected : selectedCases())
            if (std::optional<switches::PanelShotBatchLine> line = shotOf(selected)) {
                // Both lists grow together: index i pairs a case with its line and later its
                // outcome.
                names.append(selected);
                lines.append(*line);
            }
        const QList<PanelShotOutcome> shot = lines.isEmpty() ? QList<PanelShotOutcome>() : shoot(lines);
        QHash<QString, PanelShotOutcome>& mine = all[suite];
        // If fewer outcomes than lines come back, the remaining cases get no entry.
        for (qsizetype i = 0; i < names.size() && i < shot.size(); ++i)
            mine.insert(names[i], shot[i]);
    }
    PanelShotOutcome outcome = all[suite].take(name);
    // For an absent entry, take() returns a default outcome, exitCode -1 with no output; the text
    // makes that failure readable.
    if (outcome.exitCode == -1 && outcome.standardError.isEmpty())
        outcome.standardError = QStringLiteral("panelshot suite: no shot was taken for %1.%2\n").arg(suite, name);
    return outcome;
}

} // namespace quorvane::testkit
