// Runs the whole self-test chain of a terminal build as one check: asks the terminal for its
// chain, runs every row the CI table does not exclude in a home of its own (HOME, XDG folders,
// TMPDIR, working folder) with bounded parallelism and a timeout per row, one local stand-in
// for the rows that need it, judges each run, holds the verdict to the table and writes one
// report read at a glance.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <span>

#include "ChainTable.h"

namespace quorvane::chain {

// One row of the terminal's own chain listing.
struct ListedRow {
    int order = 0;
    QString name;
    QString stretch;
    bool built = false;
};

enum class Verdict { Pass, Fail, NotBuilt, Partial, Skip, Excluded, Timeout, NoEntry };

QString verdictText(Verdict verdict);

// What one finished process left behind.
struct RunRecord {
    bool started = false;
    bool timedOut = false;
    bool crashed = false;
    int exitCode = -1;
    double seconds = 0.0;
    QByteArray output; // standard output and error, interleaved
    QByteArray report; // the row's report file, when the table names one
    bool reportFound = false;
    QMap<QString, int> files; // each of the table's file patterns: the non-empty files left that match
};

struct RowOutcome {
    ListedRow row;
    const ChainRowSpec* spec = nullptr;
    Verdict verdict = Verdict::Fail;
    int exitCode = -1; // -1: not run, timed out or crashed
    double seconds = 0.0;
    QString detail;          // the first FAIL line, or why (skip, exclusion, missing report line)
    QStringList notBuiltNow; // the checks this run printed as not built
    QString problem;         // empty when the verdict is the table's
    QString home;            // kept for a failing row, removed for a passing one
};

struct ChainResult {
    QList<RowOutcome> rows; // in chain order
    QStringList problems;   // every reason the target fails
    QString reportPath;     // "selftest-chain-report.txt" in the output folder
    QString runDir;         // this run's own folder in it: "rows/<row>" homes and "logs/<row>.log"
    QByteArray reportText;
    bool ok() const { return problems.isEmpty(); }
};

struct RunnerConfig {
    QString terminal;
    QStringList listArguments{QStringLiteral("--list-selftest-chain")};
    QString standin; // empty: rows that need the stand-in fail
    QStringList standinArguments{QStringLiteral("--quiet"), QStringLiteral("--exit-with-parent")};
    QString sourceDir;
    QString outDir;
    int jobs = 2;
    int defaultTimeoutSec = 300;
    QMap<QString, QString> defines; // @NAME@ placeholders besides @HOME@ and @SRC@
    QStringList only;               // when not empty: these rows alone (one CTest case a row)
    std::span<const ChainRowSpec> table;
};

// "<order>\t<name>\t<stretch>\t<built|not-built>" lines; malformed lines are skipped.
QList<ListedRow> parseListing(const QByteArray& listing);

// The verdict of one finished run, before it is held to the table.
struct Judgement {
    Verdict verdict = Verdict::Fail;
    QString detail;
    QStringList notBuilt;
};
Judgement judgeRun(const ListedRow& row, const ChainRowSpec& spec, const RunRecord& record);

// Why `judgement` is not what the table expects of `row`; empty when it is.
QString tableMismatch(const ListedRow& row, const ChainRowSpec& spec, const Judgement& judgement);

// The problems of the two lists themselves: a chain name without a CI entry, a CI entry the
// chain lacks, a name listed twice, a row that runs but requires no line of its output.
QStringList tableProblems(const QList<ListedRow>& listing, std::span<const ChainRowSpec> table);

// The names of the non-empty files in `dir` that match `pattern`.
QStringList filesLike(const QString& dir, const QString& pattern);

// The report: a line per chain row, then the totals and the problems.
QByteArray formatReport(const ChainResult& result);
// Whether `report` names every row of `listing` once and its totals add up; empty when so.
QString checkReport(const QByteArray& report, const QList<ListedRow>& listing);

class ChainRunner {
public:
    explicit ChainRunner(RunnerConfig config);
    // Runs everything in a run folder of its own inside the output folder (the folders of runs
    // that have ended are removed first) and writes "selftest-chain-report.txt" beside it.
    ChainResult run();

private:
    RunnerConfig m_config;
};

} // namespace quorvane::chain
