// quorvane-selftest-chain: runs a terminal build's whole self-test chain against the CI table
// and writes "selftest-chain-report.txt"; exit 0 when every row has the table's verdict.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <cstdio>

#include "ChainRunner.h"
#include "ChainTable.h"

using namespace quorvane::chain;

// Turns the command line into a RunnerConfig, hands it to one ChainRunner and reports through
// standard output and the exit code. Options must be parsed before any value is read, and the run
// blocks until its result is ready. The exit code is 0 when the result holds no problems, 1 when
// it holds some and 2 when no terminal was named.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs the self-test chain of a terminal build as one check."));
    parser.addHelpOption();
    const QCommandLineOption terminal(QStringLiteral("terminal"), QStringLiteral("The terminal executable."),
                                      QStringLiteral("path"));
    const QCommandLineOption standin(QStringLiteral("standin"), QStringLiteral("The local stand-in executable."),
                                     QStringLiteral("path"));
    const QCommandLineOption source(QStringLiteral("source"), QStringLiteral("The source tree (fixtures)."),
                                    QStringLiteral("dir"), QDir::currentPath());
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output folder (emptied first)."),
                                 QStringLiteral("dir"), QDir::currentPath() + QStringLiteral("/selftest-chain"));
    // Half the ideal thread count, but at least one: 8 threads give 4 jobs, while a single thread
    // gives 1 / 2 = 0, raised to 1.
    const QCommandLineOption jobs(QStringLiteral("jobs"), QStringLiteral("Rows run at once."), QStringLiteral("n"),
                                  QString::number(std::max(1, QThread::idealThreadCount() / 2)));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Default seconds per row."),
                                     QStringLiteral("s"), QStringLiteral("300"));
    const QCommandLineOption define(QStringLiteral("define"), QStringLiteral("A placeholder @NAME@ of the table."),
                                    QStringLiteral("NAME=value"));
    const QCommandLineOption only(QStringLiteral("only"), QStringLiteral("Run this row alone (repeatable)."),
                                  QStringLiteral("QUORVANE_NAME"));
    parser.addOptions({terminal, standin, source, out, jobs, timeout, define, only});
    // Ends the process itself on --help or an unknown option, so nothing below runs then.
    parser.process(app);
    if (!parser.isSet(terminal)) {
        std::fprintf(stderr, "selftest-chain: --terminal is required\n");
        return 2;
    }

    RunnerConfig config;
    config.terminal = parser.value(terminal);
    config.standin = parser.value(standin);
    // Made absolute because rows run in working folders of their own, where a relative path would
    // point elsewhere.
    config.sourceDir = QDir(parser.value(source)).absolutePath();
    config.outDir = QDir(parser.value(out)).absolutePath();
    // toInt() yields 0 for text that is not a number, so such input, zero and negatives all become
    // 1, not the option's default.
    config.jobs = std::max(1, parser.value(jobs).toInt());
    config.defaultTimeoutSec = std::max(1, parser.value(timeout).toInt());
    // Splits at the first '=' only: "A=b=c" defines A as "b=c", and "A" alone defines it as empty.
    // A repeated name keeps its last value.
    for (const QString& pair : parser.values(define))
        config.defines.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    config.only = parser.values(only);
    // The span does not own the records, so the table must outlive the run.
    config.table = ciChainTable();

    const ChainResult result = ChainRunner(config).run();
    std::fwrite(result.reportText.constData(), 1, static_cast<size_t>(result.reportText.size()), stdout);
    std::printf("report: %s\n", qPrintable(result.reportPath));
    std::fflush(stdout);
    return result.ok() ? 0 : 1;
}
