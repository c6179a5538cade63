// Runs the text collector of tools/i18n over the source tree and reads its list back.
#include "TextCollector.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "Deadlines.h"

namespace quorvane::testkit {

QString unescapeListed(const QString& line) {
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        // The backslash and the character after it are consumed together, so an escaped backslash
        // followed by an n gives a backslash and an n, not a newline. A backslash that ends the
        // line has no partner and is kept as it is.
        if (line[i] == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar n = line[++i];
            out += n == QLatin1Char('n') ? QChar(u'\n') : n == QLatin1Char('t') ? QChar(u'\t') : n;
        } else {
            out += line[i];
        }
    }
    return out;
}

// On success `why` is left untouched, so the caller clears it beforehand to tell a list that is
// really empty from a failed run.
std::vector<CollectedText> collectTexts(const QString& outPath, QString* why, const QString& countsPath) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        *why = QStringLiteral("python3 is not installed");
        return {};
    }
    const QString root = QStringLiteral(QUORVANE_TESTKIT_SOURCE_ROOT);
    QProcess run;
    // The arguments go to the process as a list, with no shell between, so a path with spaces
    // needs no quoting.
    QStringList args{root + QStringLiteral("/tools/i18n/collect_texts.py"),
                     QStringLiteral("--root"),
                     root,
                     QStringLiteral("--kinds"),
                     QStringLiteral("-o"),
                     outPath};
    if (!countsPath.isEmpty())
        args << QStringLiteral("--counts") << countsPath;
    run.start(python, args);
    // The wait is false both when the process never started and when it ran past the deadline; the
    // exit code catches a run that ended by itself with an error.
    if (!run.waitForFinished(kMustHappenMs) || run.exitCode() != 0) {
        *why = QStringLiteral("the collector failed: ") + QString::fromUtf8(run.readAllStandardError());
        return {};
    }
    QFile file(outPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *why = QStringLiteral("no collector output");
        return {};
    }
    std::vector<CollectedText> texts;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // The kind stands after the last tab: "Buy", a tab and "ui" has its tab at 3 and gives the
        // text "Buy" of kind "ui". A line with no tab, or with nothing before it, is skipped,
        // which also drops the empty piece after the final newline.
        const qsizetype tab = line.lastIndexOf(QLatin1Char('\t'));
        if (tab > 0)
            texts.push_back({unescapeListed(line.left(tab)), line.mid(tab + 1)});
    }
    return texts;
}

} // namespace quorvane::testkit
