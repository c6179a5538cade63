// Verdict lines go out unbuffered and one at a time, so a crash in a later check leaves the
// earlier verdicts on the stream.
#include "selftest/HarnessCheckPrinter.h"

#include <QFile>

#include <cstdio>

namespace quorvane {

// Turns check results into verdict lines, counts them, and sends each line to standard error and,
// when the switch value names one, to a report file. check() and notBuilt() update the counters
// first and then go through line() to emitLine(), which writes to both places. The summaries only
// build strings from the counters, so a caller has to pass them to line() itself. The report path
// is settled once, at construction, by reportPathFor().
HarnessCheckPrinter::HarnessCheckPrinter(const QString& prefix, const QString& switchValue, ReportFile mode)
    : m_prefix(prefix), m_reportPath(reportPathFor(switchValue, mode)), m_mode(mode) {}

QString HarnessCheckPrinter::reportPathFor(const QString& switchValue, ReportFile mode) {
    switch (mode) {
    case ReportFile::AppendWhenPathLike:
        // A bare name is not enough in this mode: "report.txt" gives an empty path, "./report.txt"
        // gives itself.
        return (switchValue.contains(u'/') || switchValue.contains(u'\\')) ? switchValue : QString();
    case ReportFile::ReplaceUnlessOne:
        return (switchValue.isEmpty() || switchValue == QLatin1String("1")) ? QString() : switchValue;
    }
    return {};
}

bool HarnessCheckPrinter::replaceReportFile(const QString& switchValue, const QByteArray& report) {
    const QString path = reportPathFor(switchValue, ReportFile::ReplaceUnlessOne);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    // A short write and the -1 of a failed one both differ from the size, so either returns false.
    return file.write(report) == report.size();
}

bool HarnessCheckPrinter::check(bool pass, const QString& label, const QString& detail) {
    ++m_checks;
    if (!pass)
        ++m_failures;
    QString text =
        m_prefix + QStringLiteral(": ") + (pass ? QStringLiteral("PASS") : QStringLiteral("FAIL")) + u' ' + label;
    if (!detail.isEmpty())
        text += u' ' + detail;
    line(text);
    return pass;
}

void HarnessCheckPrinter::notBuilt(const QString& label, const QString& what) {
    ++m_checks;
    ++m_failures;
    // One arg() call with three strings fills the markers in a single pass, so a "%1" inside a
    // label stays plain text.
    line(QStringLiteral("%1: FAIL %2: not built (%3)").arg(m_prefix, label, what));
}

void HarnessCheckPrinter::line(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    if (!utf8.endsWith('\n'))
        utf8 += '\n';
    emitLine(utf8);
}

void HarnessCheckPrinter::emitLine(const QByteArray& utf8) {
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stderr);
    std::fflush(stderr);
    if (m_reportPath.isEmpty())
        return;
    // The file is opened and closed again for each line, so a line is handed over before the next
    // check starts.
    QFile file(m_reportPath);
    QIODevice::OpenMode openMode = QIODevice::WriteOnly | QIODevice::Text;
    // A replaced report starts empty with this run's first line; later lines are appended.
    if (m_mode == ReportFile::ReplaceUnlessOne && !m_reportStarted)
        openMode |= QIODevice::Truncate;
    else
        openMode |= QIODevice::Append;
    // When opening fails the line still stands on standard error, and m_reportStarted stays false,
    // so a replacing printer tries to truncate again on its next line.
    if (file.open(openMode)) {
        file.write(utf8);
        m_reportStarted = true;
    }
}

QString HarnessCheckPrinter::prefixSummary() const {
    return QStringLiteral("%1: %2 (%3 failure(s))")
        .arg(m_prefix, m_failures == 0 ? QStringLiteral("ALL PASS") : QStringLiteral("FAILED"))
        .arg(m_failures);
}

QString HarnessCheckPrinter::failsSummary(const QString& upperName) const {
    return QStringLiteral("%1 fails=%2").arg(upperName).arg(m_failures);
}

QString HarnessCheckPrinter::passedSummary(const QString& upperName) const {
    return QStringLiteral("%1: %2/%3 passed").arg(upperName).arg(m_checks - m_failures).arg(m_checks);
}

HarnessCheckPrinter harnessCheckPrinter(const QString& prefix, const char* switchName) {
    // An unset variable reads as an empty string, which names no report file; the mode is left at
    // appending.
    return HarnessCheckPrinter(prefix, qEnvironmentVariable(switchName));
}

} // namespace quorvane
