// A row's verdict is read from what it printed, never from its exit code alone: the terminal's
// refusal of a switch it does not build exits 3, and so does a screenshot whose grab came back
// empty; only the refusal line tells the two apart.
#include "ChainRunner.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace quorvane::chain {

namespace {

constexpr char kReportName[] = "selftest-chain-report.txt";
// Two locks with different lifetimes: the setup lock sits in the output folder and is held just
// while a run folder is made, the run lock sits inside each run folder and is held until that run
// ends. removeEndedRuns tells a live run from an ended one by the second.
constexpr char kRunLockName[] = ".run.lock";
constexpr char kSetupLockName[] = ".setup.lock";
constexpr int kRefusalExitCode = 3;
// The closed loopback port rows that need no stand-in are pointed at: nothing leaves the machine.
constexpr char kClosedBackend[] = "http://127.0.0.1:9";
constexpr char kClosedGateway[] = "ws://127.0.0.1:9";

// A line's verdict is its first verdict word: "x: PASS ... (the old code would FAIL)" passes,
// "x: FAILED -> path" fails as "x: FAIL" does.
bool isFailLine(const QString& line) {
    // The word boundaries make the match whole-word, and the match is case-sensitive, so "failed"
    // or "FAILURE" gives no verdict. A line with none of the four words is not a failure.
    static const QRegularExpression re(QStringLiteral("\\b(PASS|PASSED|FAIL|FAILED)\\b"));
    const QRegularExpressionMatch m = re.match(line);
    return m.hasMatch() && m.captured(1).startsWith(QLatin1String("FAIL"));
}

// "x: FAILED (3 failure(s), ...)": a run's tally of its failed checks, which the FAIL lines
// before it must account for.
const QRegularExpression& tallyPattern() {
    // Capture 1 is the count. In "FAILED (3 failure(s), ...)" the closing boundary is met right
    // after "failure", since there is none between ")" and ",".
    static const QRegularExpression re(QStringLiteral("\\bFAILED \\((\\d+) failures?(?:\\(s\\))?\\b"));
    return re;
}

// "FAIL <check>: not built (<what>)"; the check is everything between.
const QRegularExpression& notBuiltPattern() {
    // The first capture is lazy but the pattern is anchored at the line's end, so "FAIL a: b: not
    // built (x)" yields "a: b". Text after "not built" other than one bracketed part makes the
    // line an ordinary failure in judgeRun.
    static const QRegularExpression re(QStringLiteral("\\bFAIL:? (.+?): not built(?: \\((.*)\\))?\\s*$"));
    return re;
}

// Splits into lines, dropping blank ones and one trailing carriage return. Other white space
// stays, because parseListing counts tab-separated fields and checkReport matches leading spaces.
QStringList linesOf(const QByteArray& text) {
    QStringList lines;
    for (const QByteArray& line : text.split('\n')) {
        QString l = QString::fromUtf8(line);
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (!l.trimmed().isEmpty())
            lines.append(l);
    }
    return lines;
}

QString shortName(const QString& name) {
    QString s = name;
    // 9 is the length of the prefix tested above; change both together.
    if (s.startsWith(QLatin1String("QUORVANE_")))
        s = s.mid(9);
    return s.toLower();
}

// Row 7 named QUORVANE_ABC gets "007-abc", so the folders sort in chain order. The width of 3 is a
// minimum: order 1000 keeps its four digits.
QString rowFolderName(const ListedRow& row) {
    return QStringLiteral("%1-%2").arg(row.order, 3, 10, QLatin1Char('0')).arg(shortName(row.name));
}

QString expectText(const ChainRowSpec& spec) {
    switch (spec.expect) {
    case Expect::Pass:
        return QStringLiteral("PASS");
    case Expect::NotBuilt:
        return QStringLiteral("NOT BUILT");
    case Expect::Partial:
        return QStringLiteral("PARTIAL");
    case Expect::Skip:
        return QStringLiteral("SKIP");
    case Expect::Excluded:
        return QStringLiteral("EXCLUDED");
    }
    return {};
}

// Null entries are unused slots of the table's array and are passed over. The result is in table
// order; tableMismatch sorts it before comparing.
QStringList tableNotBuilt(const ChainRowSpec& spec) {
    QStringList checks;
    for (const char* check : spec.notBuilt) {
        if (check)
            checks.append(QString::fromUtf8(check));
    }
    return checks;
}

// This text must agree with what the terminal prints when it refuses a row. If the two drift
// apart, judgeRun no longer recognises a refusal and a not-built row ends as "not refused".
QString refusalLine(const ListedRow& row) {
    return QStringLiteral("FAIL %1 is not built in this version").arg(row.name);
}

// Replaces each @KEY@ with its value, so "@HOME@/a.txt" becomes a path in the row's home. Keys are
// taken in the map's sorted order, so a value that itself holds a later key's token is expanded
// too. A token with no key stays in the text as it is.
QString substitute(QString text, const QMap<QString, QString>& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(u'@' + it.key() + u'@', it.value());
    return text;
}

} // namespace

// formatReport also builds the names in the totals line from these texts, lowercased and with
// spaces turned to dashes ("NOT BUILT" becomes "not-built"). checkReport splits that line at
// spaces, so no space may survive there.
QString verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass:
        return QStringLiteral("PASS");
    case Verdict::Fail:
        return QStringLiteral("FAIL");
    case Verdict::NotBuilt:
        return QStringLiteral("NOT BUILT");
    case Verdict::Partial:
        return QStringLiteral("PARTIAL");
    case Verdict::Skip:
        return QStringLiteral("SKIP");
    case Verdict::Excluded:
        return QStringLiteral("EXCLUDED");
    case Verdict::Timeout:
        return QStringLiteral("TIMEOUT");
    case Verdict::NoEntry:
        return QStringLiteral("NO ENTRY");
    }
    return {};
}

// Reads lines of four tab-separated fields: order, name, stretch, and "built" or "not-built". A
// line of any other shape is passed over without an error, so the terminal may print other text
// around its listing. Rows come back sorted by order; rows that share an order have no fixed
// sequence between them.
QList<ListedRow> parseListing(const QByteArray& listing) {
    QList<ListedRow> rows;
    for (const QString& line : linesOf(listing)) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() != 4)
            continue;
        bool ok = false;
        ListedRow row;
        row.order = parts.at(0).toInt(&ok);
        if (!ok || !parts.at(1).startsWith(QLatin1String("QUORVANE_")))
            continue;
        row.name = parts.at(1);
        row.stretch = parts.at(2);
        if (parts.at(3) == QLatin1String("built"))
            row.built = true;
        else if (parts.at(3) != QLatin1String("not-built"))
            continue;
        rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), [](const ListedRow& a, const ListedRow& b) { return a.order < b.order; });
    return rows;
}

// Turns one run into a verdict, and the order of the tests is the rule: the first that applies
// decides. Start, timeout, crash and refusal come first, then the table's lines and files, then
// skip, exit code and measured rows, and last the FAIL lines. A path that sets just the detail
// leaves the verdict at the initial value of Judgement.
Judgement judgeRun(const ListedRow& row, const ChainRowSpec& spec, const RunRecord& record) {
    Judgement j;
    if (!record.started) {
        j.detail = QStringLiteral("did not start");
        return j;
    }
    if (record.timedOut) {
        j.verdict = Verdict::Timeout;
        j.detail = QStringLiteral("no end within the row's timeout");
        return j;
    }
    const QStringList output = linesOf(record.output);
    const QStringList report = linesOf(record.report);
    QStringList failLines;
    // The report file is scanned as well as the output, so a failure written in just one of them
    // still counts. Output lines come first, which decides what failLines.first() and last() quote
    // below.
    for (const QStringList* lines : {&output, &report}) {
        for (const QString& line : *lines) {
            if (isFailLine(line))
                failLines.append(line.trimmed());
        }
    }
    // Tested after the FAIL lines are gathered so that the detail can quote the last one, and
    // before the exit code is used, since finish records -1 for a crashed run.
    if (record.crashed) {
        j.detail =
            failLines.isEmpty() ? QStringLiteral("crashed") : QStringLiteral("crashed after: ") + failLines.last();
        return j;
    }
    const QString refusal = refusalLine(row);
    // Searched by containment, so a prefix before the refusal text does not matter, and in the
    // output alone, not in the report file.
    const bool refused =
        std::any_of(output.cbegin(), output.cend(), [&refusal](const QString& line) { return line.contains(refusal); });
    // Both signs are needed. The refusal line with exit 1 is no refusal: a row listed not built is
    // then reported with "wrong code", and a built row goes on to the checks below, where that
    // line can count as a failure because it begins with FAIL.
    if (refused && record.exitCode == kRefusalExitCode) {
        j.verdict = Verdict::NotBuilt;
        j.detail = QStringLiteral("refused: not built in this version");
        return j;
    }
    // A row listed as not built must have been refused above, so whatever else it printed or
    // returned does not matter.
    if (!row.built) {
        j.detail = QStringLiteral("not refused (exit %1%2)")
                       .arg(record.exitCode)
                       .arg(refused ? QStringLiteral(", wrong code") : QStringLiteral(", no refusal line"));
        return j;
    }
    // Lines the table asks for, read from the report file when it names one. A skip row's lines
    // are the skip's reason: a run that did not skip is held to the table without them.
    const QString source = QString::fromUtf8(spec.report);
    const QStringList& ruleLines = source.isEmpty() ? output : report;
    // Example for a skip row with skip code 3: after exit 3 its lines are required, after exit 0
    // they are ignored and the run is judged by its files, exit code and FAIL lines.
    const bool linesApply = spec.expect != Expect::Skip || record.exitCode == spec.skipCode;
    QString missing;
    // A report file that cannot be opened matters here just when the table asks for a line in it.
    if (linesApply && !source.isEmpty() && !record.reportFound && spec.lines[0].pattern)
        missing = QStringLiteral("no report %1").arg(source);
    // Rules are packed from the front of the array: the first null pattern ends the loop, so a
    // rule placed after a gap would not be applied. The loop also stops at the first shortfall,
    // which keeps the first reason in "missing".
    for (const ReportRule& rule : spec.lines) {
        if (!linesApply || !rule.pattern || !missing.isEmpty())
            break;
        const QRegularExpression re(QString::fromUtf8(rule.pattern));
        const auto found = std::count_if(ruleLines.cbegin(), ruleLines.cend(),
                                         [&re](const QString& line) { return re.match(line).hasMatch(); });
        // The count is exact, not a minimum. With a count of 1, two matching lines fail as surely
        // as none, and a count of 0 forbids the pattern.
        if (found != rule.count)
            missing = QStringLiteral("report incomplete: %1 line(s) of /%2/, %3 wanted")
                          .arg(found)
                          .arg(QString::fromUtf8(rule.pattern))
                          .arg(rule.count);
    }
    // File rules hold whether or not a skip row skipped, unlike the line rules. The key is the
    // pattern as the table writes it, the same text finish uses when it fills record.files; a
    // pattern without an entry reads as 0 files.
    for (const FileRule& rule : spec.files) {
        if (!rule.pattern || !missing.isEmpty())
            break;
        const QString pattern = QString::fromUtf8(rule.pattern);
        const int found = record.files.value(pattern);
        if (found != rule.count)
            missing = QStringLiteral("output missing: %1 non-empty file(s) like %2 in the row's home, %3 wanted")
                          .arg(found)
                          .arg(pattern)
                          .arg(rule.count);
    }

    // A skip code that is also the code of a failure is a skip only with the lines that say why.
    if (spec.expect == Expect::Skip && record.exitCode == spec.skipCode) {
        // A skip is settled here, before any FAIL line is weighed. With the reason's lines absent,
        // the exit code alone is not accepted as a skip.
        if (!missing.isEmpty()) {
            j.detail = QStringLiteral("exit %1 without the skip's reason: %2").arg(record.exitCode).arg(missing);
            return j;
        }
        j.verdict = Verdict::Skip;
        j.detail = QString::fromUtf8(spec.reason);
        return j;
    }

    // A negative code in the table makes no demand at this point. An earlier shortfall is kept in
    // preference to this one, as it says more about what went wrong.
    if (spec.exitCode >= 0 && record.exitCode != spec.exitCode && missing.isEmpty())
        missing = QStringLiteral("exit %1, the table wants %2").arg(record.exitCode).arg(spec.exitCode);

    // A measured row prints FAIL when a figure is over its budget, and that does not count against
    // it: it passes if its lines, files and exit code are as the table wants. The first FAIL line
    // is still carried into the detail so that the report shows it.
    if (spec.judge == Judge::Measured) {
        if (missing.isEmpty()) {
            j.verdict = Verdict::Pass;
            j.detail = failLines.isEmpty() ? QString() : QStringLiteral("(budget, not judged) ") + failLines.first();
        } else {
            j.detail = missing;
        }
        return j;
    }

    // Sorts the FAIL lines into three kinds: checks that are not built, tallies, and real
    // failures, of which the first is kept. Names go into a set, while lines are counted apart
    // from it because a tally counts lines, not distinct names.
    QSet<QString> notBuilt;
    int notBuiltLines = 0;
    QString otherFailure;
    QString tallyLine; // a tally that counts more than the not-built lines printed
    for (const QString& line : failLines) {
        if (const QRegularExpressionMatch m = notBuiltPattern().match(line); m.hasMatch()) {
            notBuilt.insert(m.captured(1).trimmed());
            ++notBuiltLines;
        } else if (!tallyPattern().match(line).hasMatch() && otherFailure.isEmpty()) {
            otherFailure = line;
        }
    }
    // This needs a second pass, because a tally can be weighed only once all not-built lines are
    // counted. With 2 of them, "FAILED (2 failures)" is fully explained, while "FAILED (3
    // failures)" means one failure was never named. A count of 0 contradicts the word FAILED and
    // is kept as a failure; toInt also gives 0 for a number too large for an int.
    for (const QString& line : failLines) {
        const QRegularExpressionMatch t = tallyPattern().match(line);
        const int counted = t.hasMatch() ? t.captured(1).toInt() : -1;
        if (t.hasMatch() && (counted == 0 || counted > notBuiltLines) && tallyLine.isEmpty())
            tallyLine = notBuiltLines == 0 ? line
                                           : QStringLiteral("%1 (%2 not-built check(s) printed, the rest unnamed)")
                                                 .arg(line)
                                                 .arg(notBuiltLines);
    }
    j.notBuilt = QStringList(notBuilt.cbegin(), notBuilt.cend());
    // A set has no fixed order, and tableMismatch compares this list element by element with a
    // sorted one.
    j.notBuilt.sort();
    if (otherFailure.isEmpty())
        otherFailure = tallyLine;
    // A named failure outranks missing lines, and both outrank a partial verdict, so not-built
    // checks cannot cover up a real failure in the same run.
    if (!otherFailure.isEmpty()) {
        // A switch that prints a failure and still ends 0 hides it from anything that reads
        // only its exit code: say so.
        j.detail = record.exitCode == 0 ? QStringLiteral("exit 0 after a failure: ") + otherFailure : otherFailure;
        return j;
    }
    if (!missing.isEmpty()) {
        j.detail = missing;
        return j;
    }
    // Reached when the not-built checks explain every FAIL line. The exit code is not tested
    // again, so a row may end non-zero because of its not-built checks and still be partial,
    // provided the table's own code, if it sets one, was met.
    if (!notBuilt.isEmpty()) {
        j.verdict = Verdict::Partial;
        j.detail = failLines.first();
        return j;
    }
    // A non-zero end that no line explains is not a pass, even when every line and file the table
    // wants is there.
    if (record.exitCode != 0) {
        j.detail = QStringLiteral("exit %1 without a FAIL line").arg(record.exitCode);
        return j;
    }
    j.verdict = Verdict::Pass;
    return j;
}

// Compares a verdict with what the table expects and returns the complaint, or an empty string
// when they agree. It complains about good news too: a row that is now built, or a partial row
// that now passes, needs its table entry changed, otherwise a later step back would go unnoticed.
QString tableMismatch(const ListedRow& row, const ChainRowSpec& spec, const Judgement& judgement) {
    const Verdict v = judgement.verdict;
    switch (spec.expect) {
    case Expect::Excluded:
        return {};
    case Expect::NotBuilt:
        if (row.built)
            return QStringLiteral("now built: update the table (it says NOT BUILT, the run was %1)")
                .arg(verdictText(v));
        return v == Verdict::NotBuilt ? QString() : QStringLiteral("not-built row not refused: ") + judgement.detail;
    case Expect::Pass:
    case Expect::Partial:
    case Expect::Skip:
        break;
    }
    if (!row.built)
        return QStringLiteral("the table says %1 but the chain lists it not built").arg(expectText(spec));
    // Tested ahead of the comparisons by expectation, so that a failing row is reported with its
    // own cause and not as a row that merely differs from the table.
    if (v == Verdict::Fail || v == Verdict::Timeout)
        return QStringLiteral("built row failed: ") + judgement.detail;
    if (spec.expect == Expect::Pass && v != Verdict::Pass)
        return QStringLiteral("the table says PASS, the run was %1: %2").arg(verdictText(v), judgement.detail);
    if (spec.expect == Expect::Skip && v != Verdict::Skip)
        return QStringLiteral("the table says SKIP (exit %1), the run was %2: update the table")
            .arg(spec.skipCode)
            .arg(verdictText(v));
    if (spec.expect == Expect::Partial) {
        // Any difference counts, in either direction: a table of {a, b} against a run with {a} has
        // drifted just as {a} against {a, b} has. The run's names are distinct, so a check named
        // twice in the table could never match.
        QStringList want = tableNotBuilt(spec);
        want.sort();
        if (v == Verdict::Pass)
            return QStringLiteral("every check is built now: update the table (it lists %1)").arg(want.join(u'|'));
        if (v != Verdict::Partial)
            return QStringLiteral("the table says PARTIAL, the run was %1").arg(verdictText(v));
        if (judgement.notBuilt != want)
            return QStringLiteral("PARTIAL drifted: not built now {%1}, the table lists {%2}")
                .arg(judgement.notBuilt.join(u'|'), want.join(u'|'));
    }
    return {};
}

// Checks that chain and table name the same rows, each once, and that each entry meant to run
// demands some output. It needs the whole chain: given a part of it, each table entry outside that
// part would be reported as lacking, which is why run does not call it when rows are picked by
// name.
QStringList tableProblems(const QList<ListedRow>& listing, std::span<const ChainRowSpec> table) {
    QStringList problems;
    QSet<QString> listed;
    for (const ListedRow& row : listing) {
        if (listed.contains(row.name))
            problems.append(QStringLiteral("the chain lists %1 twice").arg(row.name));
        listed.insert(row.name);
        const bool inTable = std::any_of(table.begin(), table.end(), [&row](const ChainRowSpec& spec) {
            return row.name == QLatin1String(spec.name);
        });
        if (!inTable)
            problems.append(row.built ? QStringLiteral("built row without a CI entry: %1").arg(row.name)
                                      : QStringLiteral("chain row without a CI entry: %1").arg(row.name));
    }
    QSet<QString> named;
    for (const ChainRowSpec& spec : table) {
        const QString name = QString::fromUtf8(spec.name);
        if (named.contains(name))
            problems.append(QStringLiteral("the CI table names %1 twice").arg(name));
        named.insert(name);
        if (!listed.contains(name))
            problems.append(QStringLiteral("the CI table names %1, which the chain lacks").arg(name));
        // A row that runs proves its subject ran by a line it must print; a rule that only
        // forbids lines (count 0) is met by a run that printed nothing.
        const bool runs = spec.expect == Expect::Pass || spec.expect == Expect::Partial || spec.expect == Expect::Skip;
        const bool proved = std::any_of(std::begin(spec.lines), std::end(spec.lines),
                                        [](const ReportRule& rule) { return rule.pattern && rule.count > 0; });
        if (runs && !proved)
            problems.append(QStringLiteral("the CI table's %1 requires no line of its output").arg(name));
    }
    return problems;
}

QStringList filesLike(const QString& dir, const QString& pattern) {
    const int slash = pattern.lastIndexOf(u'/');
    const QDir folder(slash < 0 ? dir : QDir(dir).filePath(pattern.left(slash)));
    QStringList names;
    for (const QFileInfo& info :
         folder.entryInfoList({pattern.mid(slash + 1)}, QDir::Files | QDir::Hidden, QDir::Name)) {
        if (info.size() > 0)
            names.append(info.fileName());
    }
    return names;
}

// checkReport parses this text back: it relies on the order, two spaces and the name at the start
// of a row's line, and on the "totals: rows=" line. Change the two functions together.
QByteArray formatReport(const ChainResult& result) {
    QByteArray out;
    out += "# self-test chain: order  name  verdict  exit  seconds  first FAIL line (or why)\n";
    QMap<Verdict, int> totals;
    for (const RowOutcome& o : result.rows) {
        ++totals[o.verdict];
        // finish records -1 for a run that timed out or crashed, and such a negative code is shown
        // as "-".
        const QString exit = o.exitCode < 0 ? QStringLiteral("-") : QString::number(o.exitCode);
        QString line = QStringLiteral("%1  %2  %3  exit=%4  %5s")
                           .arg(o.row.order, 3)
                           .arg(o.row.name, -32)
                           .arg(verdictText(o.verdict), -9)
                           .arg(exit, -3)
                           .arg(o.seconds, 6, 'f', 1);
        if (!o.detail.isEmpty())
            line += QStringLiteral("  ") + o.detail;
        if (!o.problem.isEmpty())
            line += QStringLiteral("  <-- ") + o.problem;
        out += line.toUtf8() + '\n';
    }
    // The list must hold each verdict a row can end with. One left out would make the sum smaller
    // than the number of rows, and checkReport would call the totals wrong.
    const Verdict order[] = {Verdict::Pass,     Verdict::Partial, Verdict::NotBuilt, Verdict::Skip,
                             Verdict::Excluded, Verdict::Fail,    Verdict::Timeout,  Verdict::NoEntry};
    QStringList parts;
    for (Verdict v : order)
        parts.append(QStringLiteral("%1=%2").arg(verdictText(v).toLower().replace(u' ', u'-')).arg(totals.value(v)));
    out += QStringLiteral("totals: rows=%1 %2\n").arg(result.rows.size()).arg(parts.join(u' ')).toUtf8();
    for (const QString& problem : result.problems)
        out += QStringLiteral("problem: %1\n").arg(problem).toUtf8();
    out += QStringLiteral("result: %1 (%2 problem(s))\n")
               .arg(result.ok() ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
               .arg(result.problems.size())
               .toUtf8();
    return out;
}

// Reads the finished report back and holds it against the listing, so that a lost or doubled row
// cannot go unseen. Each listed row must appear once, no other row may appear, and the verdict
// counts must add up: "rows=3 pass=2 fail=1" gives a sum of 3. An empty result means the report is
// sound.
QString checkReport(const QByteArray& report, const QList<ListedRow>& listing) {
    static const QRegularExpression rowLine(QStringLiteral("^\\s*(\\d+)  (QUORVANE_\\S+)\\s"));
    static const QRegularExpression totalsLine(QStringLiteral("^totals: rows=(\\d+) (.*)$"));
    QMap<QString, int> seen;
    // Starting at -1 makes a report without a totals line fail, even against an empty listing.
    int rowsTotal = -1;
    int sum = 0;
    for (const QString& line : linesOf(report)) {
        const QRegularExpressionMatch row = rowLine.match(line);
        if (row.hasMatch()) {
            ++seen[row.captured(2)];
            continue;
        }
        const QRegularExpressionMatch totals = totalsLine.match(line);
        if (totals.hasMatch()) {
            rowsTotal = totals.captured(1).toInt();
            for (const QString& part : totals.captured(2).split(u' ', Qt::SkipEmptyParts))
                sum += part.section(u'=', 1).toInt();
        }
    }
    for (const ListedRow& row : listing) {
        if (seen.value(row.name) != 1)
            return QStringLiteral("the report names %1 %2 time(s)").arg(row.name).arg(seen.value(row.name));
    }
    if (seen.size() != listing.size())
        return QStringLiteral("the report names %1 rows, the chain has %2").arg(seen.size()).arg(listing.size());
    if (rowsTotal != listing.size() || sum != rowsTotal)
        return QStringLiteral("the totals do not add up (rows=%1, sum of verdicts %2, chain %3)")
            .arg(rowsTotal)
            .arg(sum)
            .arg(listing.size());
    return {};
}

ChainRunner::ChainRunner(RunnerConfig config) : m_config(std::move(config)) {
    // Rows start in their own homes: a relative program path would name nothing there.
    if (!m_config.terminal.isEmpty())
        m_config.terminal = QFileInfo(m_config.terminal).absoluteFilePath();
    // An empty path stays empty, because Standin::start takes it as "none given" and returns false
    // at once.
    if (!m_config.standin.isEmpty())
        m_config.standin = QFileInfo(m_config.standin).absoluteFilePath();
}

namespace {

// The index stays valid because run fills the outcome list completely before the first row starts.
// The spec points into the configured table, which must outlive the run.
struct PendingRow {
    int index = 0; // into the outcome list
    const ChainRowSpec* spec = nullptr;
    ListedRow row;
};

// The run's own environment: nothing of the caller's QUORVANE_ variables leaks into a row.
QProcessEnvironment rowEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // keys() returns a separate list, so removing entries while looping over it is sound. XDG_
    // variables go too, so that one not set again below cannot lead a row to the caller's own
    // folders.
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("QUORVANE_")) || key.startsWith(QLatin1String("XDG_")))
            env.remove(key);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    // The folders named here are the ones makeHome creates; keep the two lists alike.
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    return env;
}

// Also creates the home itself and its parents, and succeeds for folders that already exist. On
// false, run records the row as one that did not start.
bool makeHome(const QString& home) {
    for (const char* sub : {"tmp", "config", "data", "cache", "runtime"}) {
        if (!QDir().mkpath(home + u'/' + QLatin1String(sub)))
            return false;
    }
    // Qt refuses a runtime folder others can read.
    return QFile::setPermissions(home + QStringLiteral("/runtime"),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// What lies beside the terminal: a row writes only in its home, so anything new or changed in
// the terminal's own folder was written by a row that ran meanwhile. Folders count by name
// (their times move with what is inside them); files by size and time.
using FolderState = QMap<QString, QString>;

// The output folder is skipped because it may lie beside the terminal and this program writes
// there itself. It is matched by its absolute path, so the caller must pass it in that form.
FolderState folderState(const QString& dir, const QString& skip) {
    FolderState state;
    for (const QFileInfo& info :
         QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (info.absoluteFilePath() == skip)
            continue;
        state.insert(info.fileName(),
                     info.isDir()
                         ? QStringLiteral("folder")
                         : QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    return state;
}

// Names what is new or differs; something that has disappeared is not reported. A name absent
// before reads as an empty string, which no recorded state equals.
QStringList appearedSince(const FolderState& before, const FolderState& now) {
    QStringList names;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            names.append(it.key());
    }
    return names;
}

// The run folders of earlier runs over this output folder whose runner has ended (its lock gone,
// or left by a process that is gone): the last run's homes and logs stay for a look until the
// next run. A folder whose lock is held belongs to a run going on now. Called while holding the
// output folder's setup lock, under which every run makes its folder and takes its lock.
void removeEndedRuns(const QString& outDir) {
    for (const QFileInfo& info : QDir(outDir).entryInfoList({QStringLiteral("run-*")}, QDir::Dirs)) {
        QLockFile lock(info.absoluteFilePath() + u'/' + QLatin1String(kRunLockName));
        lock.setStaleLockTime(0); // a live run may take longer than any age; only a dead owner frees it
        // No waiting: a lock that cannot be had at once means the folder is left alone. The lock
        // is given back before the removal, as its file lies inside the folder being removed.
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        QDir(info.absoluteFilePath()).removeRecursively();
    }
}

// The report is replaced whole: a reader, or a second run ending at the same time, never sees
// half of one.
bool writeReport(const QString& path, const QByteArray& text) {
    QSaveFile f(path);
    // The new text takes the old file's place at commit. If opening or writing fails, or fewer
    // bytes are taken than given, commit is not reached and the earlier report stays.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
}

// The local stand-in, started once for every row that needs it.
class Standin {
public:
    bool start(const QString& program, const QStringList& arguments) {
        if (program.isEmpty())
            return false;
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray seen;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 && (backend.isEmpty() || gateway.isEmpty())) {
            if (!m_process.waitForReadyRead(500) && m_process.state() != QProcess::Running)
                break;
            seen += m_process.readAllStandardOutput();
            for (const QString& line : linesOf(seen)) {
                // section from field 1 keeps everything after the first "=", so "KEY=x?a=b" gives
                // "x?a=b" with its own equals sign intact.
                if (line.startsWith(QLatin1String("QUORVANE_BACKEND_URL=")))
                    backend = line.section(u'=', 1);
                if (line.startsWith(QLatin1String("QUORVANE_WS_URL=")))
                    gateway = line.section(u'=', 1);
            }
        }
        return !backend.isEmpty() && !gateway.isEmpty();
    }
    // Asks the process to end and kills it if it has not done so after 5 seconds. The object is
    // local to run and declared before the rows' processes, so it outlives them.
    ~Standin() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString backend;
    QString gateway;

private:
    QProcess m_process;
};

} // namespace

// Works in stages: make and lock a run folder, ask the terminal for its chain, check the chain
// against the table, run the rows, then write and re-read the report. Rows run as processes driven
// by one event loop on this thread, so the shared lists need no lock. Problems are gathered in the
// result, and just the first two stages end the run early.
ChainResult ChainRunner::run() {
    ChainResult result;
    const QDir out(m_config.outDir);
    QDir().mkpath(m_config.outDir);
    // This run's homes and logs, in a folder of its own that it holds locked while it runs: two
    // runs over one build (two ctest runs at once) never share a home, nor empty each other's.
    QLockFile setup(out.filePath(QLatin1String(kSetupLockName)));
    setup.setStaleLockTime(0);
    std::unique_ptr<QTemporaryDir> runFolder;
    std::unique_ptr<QLockFile> runLock;
    // Removing old folders, making the new one and locking it must happen under one hold of the
    // setup lock. Otherwise another run could find the new folder before its run lock is taken and
    // delete it as ended.
    if (setup.tryLock(30000)) {
        removeEndedRuns(m_config.outDir);
        runFolder = std::make_unique<QTemporaryDir>(out.filePath(QStringLiteral("run-XXXXXX")));
        // The homes and logs must remain after this run for inspection; removeEndedRuns clears
        // them on a later run.
        runFolder->setAutoRemove(false);
        if (runFolder->isValid()) {
            runLock = std::make_unique<QLockFile>(runFolder->filePath(QLatin1String(kRunLockName)));
            runLock->setStaleLockTime(0);
            if (!runLock->tryLock(0))
                runLock.reset();
        }
        setup.unlock();
    }
    // Also reached when the setup lock could not be had in 30 seconds. The report path is not set
    // yet, so this outcome is returned as text and no file is written.
    if (!runLock) {
        result.problems.append(QStringLiteral("cannot make a run folder in %1").arg(m_config.outDir));
        result.reportText = formatReport(result);
        return result;
    }
    result.runDir = runFolder->path();
    QDir().mkpath(result.runDir + QStringLiteral("/rows"));
    QDir().mkpath(result.runDir + QStringLiteral("/logs"));
    // The report lies outside the run folder, under one name for all runs over this output folder,
    // so the run that ends last leaves its own there.
    result.reportPath = out.filePath(QLatin1String(kReportName));

    // The chain as the terminal lists it.
    QProcess lister;
    lister.setProgram(m_config.terminal);
    lister.setArguments(m_config.listArguments);
    lister.start();
    QList<ListedRow> listing;
    if (lister.waitForStarted(10000) && lister.waitForFinished(30000) && lister.exitStatus() == QProcess::NormalExit &&
        lister.exitCode() == 0)
        listing = parseListing(lister.readAllStandardOutput());
    // An empty chain is a problem in its own right. Without this, a terminal that failed to start
    // or exited non-zero would look like a run with nothing to do.
    if (listing.isEmpty()) {
        result.problems.append(QStringLiteral("the terminal listed no chain (%1 %2)")
                                   .arg(m_config.terminal, m_config.listArguments.join(u' ')));
        result.reportText = formatReport(result);
        writeReport(result.reportPath, result.reportText);
        return result;
    }
    if (!m_config.only.isEmpty()) {
        // Some rows alone: the rest of the chain is neither run nor reported.
        QList<ListedRow> picked;
        for (const ListedRow& row : listing) {
            if (m_config.only.contains(row.name))
                picked.append(row);
        }
        // A requested name the chain lacks is reported, so a misspelt name does not pass as a
        // shorter run.
        for (const QString& name : m_config.only) {
            if (std::none_of(picked.cbegin(), picked.cend(), [&name](const ListedRow& r) { return r.name == name; }))
                result.problems.append(QStringLiteral("the chain has no row %1").arg(name));
        }
        listing = picked;
        for (const ListedRow& row : listing) {
            if (std::none_of(m_config.table.begin(), m_config.table.end(),
                             [&row](const ChainRowSpec& spec) { return row.name == QLatin1String(spec.name); }))
                result.problems.append(QStringLiteral("chain row without a CI entry: %1").arg(row.name));
        }
    } else {
        // A plain assignment loses nothing here, since the earlier stages return as soon as they
        // add a problem.
        result.problems = tableProblems(listing, m_config.table);
    }

    QList<PendingRow> pending;
    bool wantStandin = false;
    for (const ListedRow& row : listing) {
        RowOutcome o;
        o.row = row;
        // The loop does not stop at a match, so if the table names a row twice the later entry is
        // used.
        for (const ChainRowSpec& spec : m_config.table) {
            if (row.name == QLatin1String(spec.name))
                o.spec = &spec;
        }
        if (!o.spec) {
            o.verdict = Verdict::NoEntry;
            o.detail = QStringLiteral("no CI entry");
            o.problem = QStringLiteral("no CI entry");
        } else if (o.spec->expect == Expect::Excluded) {
            o.verdict = Verdict::Excluded;
            o.detail = QString::fromUtf8(o.spec->reason);
        } else {
            // The index is the list's size before this row is appended below, which is the place
            // it will get: with 4 rows in the list, this one becomes index 4. Rows listed not
            // built are run too, because their refusal is what gets checked.
            pending.append(PendingRow{int(result.rows.size()), o.spec, row});
            wantStandin = wantStandin || (row.built && o.spec->standin);
        }
        result.rows.append(o);
    }

    Standin standin;
    const bool standinUp = wantStandin && standin.start(m_config.standin, m_config.standinArguments);
    if (wantStandin && !standinUp)
        result.problems.append(QStringLiteral("the local stand-in did not start (%1)").arg(m_config.standin));

    // One running row. The running list holds the lasting reference and the slots keep weak ones,
    // so the process and its connections do not keep each other alive.
    struct Live {
        PendingRow row;
        std::unique_ptr<QProcess> process;
        std::unique_ptr<QTimer> timer;
        QElapsedTimer clock;
        QString home;
        QString log;
        bool timedOut = false;
    };
    QList<std::shared_ptr<Live>> running;
    QEventLoop loop;
    int next = 0;
    int done = 0;
    const QString terminalDir = QFileInfo(m_config.terminal).absolutePath();
    const QString outPath = QFileInfo(m_config.outDir).absoluteFilePath();
    FolderState beside = folderState(terminalDir, outPath);

    // Closes one row: gathers its record, has it judged, compares it with the table and fills its
    // outcome. The caller must already have taken the row off the running list. With started false
    // the process is not touched, as it may not exist.
    const auto finish = [&](const std::shared_ptr<Live>& live, bool started) {
        RowOutcome& o = result.rows[live->row.index];
        RunRecord record;
        record.started = started;
        record.timedOut = live->timedOut;
        record.seconds = live->clock.elapsed() / 1000.0;
        if (started) {
            record.output = live->process->readAll();
            // A run killed for its timeout also ends abnormally, so it has to be left out here or
            // it would count as a crash as well.
            record.crashed = !live->timedOut && live->process->exitStatus() != QProcess::NormalExit;
            record.exitCode = (record.timedOut || record.crashed) ? -1 : live->process->exitCode();
        }
        for (const FileRule& rule : live->row.spec->files) {
            if (rule.pattern)
                record.files.insert(QString::fromUtf8(rule.pattern),
                                    int(filesLike(live->home, QString::fromUtf8(rule.pattern)).size()));
        }
        if (const QString report = QString::fromUtf8(live->row.spec->report); !report.isEmpty()) {
            // A relative report path is looked up in the row's home, while one made absolute by
            // @HOME@ or @SRC@ is used as it is.
            QFile f(QDir(live->home)
                        .filePath(substitute(report, {{QStringLiteral("HOME"), live->home},
                                                      {QStringLiteral("SRC"), m_config.sourceDir}})));
            record.reportFound = f.open(QIODevice::ReadOnly);
            if (record.reportFound)
                record.report = f.readAll();
        }
        // The log lies outside the home, so it survives when a good row's home is removed below.
        QFile log(live->log);
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            log.write(record.output);

        const Judgement j = judgeRun(live->row.row, *live->row.spec, record);
        o.verdict = j.verdict;
        o.detail = j.detail;
        o.notBuiltNow = j.notBuilt;
        o.exitCode = record.exitCode;
        o.seconds = record.seconds;
        if (live->row.spec->standin && live->row.row.built && !standinUp && j.verdict != Verdict::Pass)
            o.detail = QStringLiteral("the stand-in did not start; ") + o.detail;
        o.problem = tableMismatch(live->row.row, *live->row.spec, j);
        const FolderState nowBeside = folderState(terminalDir, outPath);
        if (const QStringList appeared = appearedSince(beside, nowBeside); !appeared.isEmpty()) {
            // Suspects are this row and those still running. A row that ended earlier had its own
            // comparison then. When this row ran alone the blame goes to it, otherwise the run as
            // a whole gets a problem naming them all.
            QStringList rows{live->row.row.name};
            for (const auto& other : running)
                rows.append(other->row.row.name);
            const QString what = QStringLiteral("wrote beside the terminal (%1): %2")
                                     .arg(terminalDir, appeared.join(QStringLiteral(", ")));
            if (rows.size() == 1)
                o.problem += (o.problem.isEmpty() ? QString() : QStringLiteral("; ")) + what;
            else
                result.problems.append(QStringLiteral("one of %1 %2").arg(rows.join(QStringLiteral(", ")), what));
        }
        // Moving the baseline on reports each change once, at the first row that ends after it.
        beside = nowBeside;
        // A passing row leaves nothing behind; a failing one keeps its home for a look.
        if (o.problem.isEmpty() && j.verdict != Verdict::Fail && j.verdict != Verdict::Timeout)
            QDir(live->home).removeRecursively();
        else
            o.home = live->home;
        std::fprintf(stdout, "%3d %-32s %s%s\n", o.row.order, qPrintable(o.row.name),
                     qPrintable(verdictText(o.verdict)), o.problem.isEmpty() ? "" : "  <-- table");
        std::fflush(stdout);
        ++done;
    };

    std::function<void()> startMore;
    // Fills the free places up to the job limit. It is called at the start and again whenever a
    // row ends. It is kept in a std::function because the slots made inside it call it again.
    startMore = [&]() {
        // At least one job is allowed: with 0 nothing would start and the pending rows would go
        // unjudged.
        while (running.size() < std::max(1, m_config.jobs) && next < pending.size()) {
            auto live = std::make_shared<Live>();
            live->row = pending.at(next++);
            const QString folder = rowFolderName(live->row.row);
            live->home = result.runDir + QStringLiteral("/rows/") + folder;
            live->log = result.runDir + QStringLiteral("/logs/") + folder + QStringLiteral(".log");
            live->clock.start();
            // HOME and SRC are put in after the configured values, so they win over defines of the
            // same name.
            QMap<QString, QString> values = m_config.defines;
            values.insert(QStringLiteral("HOME"), live->home);
            values.insert(QStringLiteral("SRC"), m_config.sourceDir);
            const ChainRowSpec& spec = *live->row.spec;
            if (!makeHome(live->home)) {
                finish(live, false);
                continue;
            }
            for (const char* fixture : spec.fixtures) {
                if (!fixture)
                    continue;
                const QString from = QDir(m_config.sourceDir).filePath(substitute(QString::fromUtf8(fixture), values));
                QFile::copy(from, QDir(live->home).filePath(QFileInfo(from).fileName()));
            }
            // Later entries replace earlier ones: the cleared base first, then the two addresses,
            // then the table's options, and last the row's own variable. An option may therefore
            // redirect an address, but not change the row's value.
            QProcessEnvironment env = rowEnvironment(live->home);
            const bool useStandin = spec.standin && standinUp;
            env.insert(QStringLiteral("QUORVANE_BACKEND_URL"),
                       useStandin ? standin.backend : QString::fromLatin1(kClosedBackend));
            env.insert(QStringLiteral("QUORVANE_WS_URL"),
                       useStandin ? standin.gateway : QString::fromLatin1(kClosedGateway));
            for (const char* option : spec.options) {
                if (!option)
                    continue;
                // Split at the first "=" alone, so "A=b=c" sets A to "b=c".
                const QString text = substitute(QString::fromUtf8(option), values);
                env.insert(text.section(u'=', 0, 0), text.section(u'=', 1));
            }
            // The variable named after the row is what selects it; the terminal is started without
            // arguments.
            env.insert(live->row.row.name, substitute(QString::fromUtf8(spec.value), values));

            live->process = std::make_unique<QProcess>();
            // Both streams go into one output, so a FAIL or refusal line is seen whichever stream
            // it was printed on.
            live->process->setProcessChannelMode(QProcess::MergedChannels);
            live->process->setProcessEnvironment(env);
            live->process->setWorkingDirectory(live->home);
            live->timer = std::make_unique<QTimer>();
            live->timer->setSingleShot(true);
            const int timeoutSec = spec.timeoutSec > 0 ? spec.timeoutSec : m_config.defaultTimeoutSec;
            std::weak_ptr<Live> weak = live;
            QObject::connect(live->timer.get(), &QTimer::timeout, live->process.get(), [weak]() {
                if (const auto self = weak.lock()) {
                    // The flag is set before the kill, because finish reads it to tell a timeout
                    // from a crash once the process has ended.
                    self->timedOut = true;
                    self->process->kill();
                }
            });
            // The local reference keeps the row alive after it leaves the list, until this slot
            // returns. Taking it off first frees its place for startMore and keeps finish from
            // naming it twice among the suspects.
            const auto ended = [&, weak]() {
                const auto self = weak.lock();
                if (!self)
                    return;
                self->timer->stop();
                running.removeOne(self);
                finish(self, true);
                startMore();
                if (running.isEmpty() && next >= pending.size())
                    loop.quit();
            };
            // Queued, so that the row and its process are not destroyed inside the process's own
            // signal. The locals captured by reference are still there, as run stays in the loop
            // until the last row has ended.
            QObject::connect(live->process.get(), &QProcess::finished, &loop, ended, Qt::QueuedConnection);
            QObject::connect(
                live->process.get(), &QProcess::errorOccurred, &loop,
                [&, weak](QProcess::ProcessError error) {
                    const auto self = weak.lock();
                    // A process that failed to start sends no finished signal, so it is closed
                    // here. Other errors are left to the finished slot; handling a crash here too
                    // would close the row twice.
                    if (!self || error != QProcess::FailedToStart)
                        return;
                    self->timer->stop();
                    running.removeOne(self);
                    finish(self, false);
                    startMore();
                    if (running.isEmpty() && next >= pending.size())
                        loop.quit();
                },
                Qt::QueuedConnection);
            // Listed before the start, since the slots look the row up through weak references and
            // nothing else would hold it once this pass of the loop ends.
            running.append(live);
            live->process->start(m_config.terminal, {});
            live->timer->start(timeoutSec * 1000);
        }
    };
    startMore();
    // If no home could be made, nothing is running and no slot would ever end the loop. A start
    // that fails at once is still covered: its slot is queued and runs inside the loop.
    if (!running.isEmpty())
        loop.exec();

    for (const RowOutcome& o : result.rows) {
        // Rows without a table entry are left out because the comparison of chain and table has
        // already reported them.
        if (!o.problem.isEmpty() && o.verdict != Verdict::NoEntry)
            result.problems.append(QStringLiteral("%1: %2").arg(o.row.name, o.problem));
    }
    result.reportText = formatReport(result);
    // The listing here is the picked one when rows were chosen by name. A fault found in the
    // report becomes a problem itself, so the text is made again to show it.
    if (const QString broken = checkReport(result.reportText, listing); !broken.isEmpty()) {
        result.problems.append(QStringLiteral("report: ") + broken);
        result.reportText = formatReport(result);
    }
    // A failed write can be told only through the returned result, as the text was already
    // complete.
    if (!writeReport(result.reportPath, result.reportText))
        result.problems.append(QStringLiteral("cannot write %1").arg(result.reportPath));
    return result;
}

} // namespace quorvane::chain
