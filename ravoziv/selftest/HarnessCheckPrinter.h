// The verdict printer every check switch shares: one "<prefix>: PASS|FAIL <label>" line per
// check on standard error as soon as it is decided, an optional copy in a report file, a
// failure count that becomes the exit code, and the closing summary line.
#pragma once

#include <QString>

namespace quorvane {

class HarnessCheckPrinter {
public:
    // How the switch's report file (when its value names one) receives the lines.
    enum class ReportFile {
        AppendWhenPathLike, // value contains "/" or "\": each line is appended
        ReplaceUnlessOne,   // value neither empty nor "1": the file is replaced by this run's lines
    };

    HarnessCheckPrinter(const QString& prefix, const QString& switchValue,
                        ReportFile mode = ReportFile::AppendWhenPathLike);

    // Prints the verdict line and counts a failure; returns `pass`.
    bool check(bool pass, const QString& label, const QString& detail = QString());
    bool operator()(bool pass, const QString& label) { return check(pass, label); }
    // A check whose subsystem this build lacks: "<prefix>: FAIL <label>: not built (<what>)",
    // counted as a failure. Never a pass and never skipped, so the run reads as partial.
    void notBuilt(const QString& label, const QString& what);
    // Any other line of the run (headers, measured values, summaries), through the same sinks.
    void line(const QString& text);

    // "<prefix>: ALL PASS (0 failure(s))" or "<prefix>: FAILED (<n> failure(s))".
    QString prefixSummary() const;
    // "<SWITCH> fails=<n>".
    QString failsSummary(const QString& upperName) const;
    // "<SWITCH>: <passed>/<total> passed".
    QString passedSummary(const QString& upperName) const;

    int failures() const { return m_failures; }
    int checks() const { return m_checks; }
    // The exit code of a check set: the number of failed checks.
    int exitCode() const { return m_failures; }
    QString reportPath() const { return m_reportPath; }

    // The report file a switch value names under `mode`; empty when it names none.
    static QString reportPathFor(const QString& switchValue, ReportFile mode);
    // Writes a whole report (delegated self-tests) to the file the value names, replacing it;
    // a path that cannot be opened is skipped. Returns whether a file was written.
    static bool replaceReportFile(const QString& switchValue, const QByteArray& report);

private:
    void emitLine(const QByteArray& utf8);

    QString m_prefix;
    QString m_reportPath;
    ReportFile m_mode;
    bool m_reportStarted = false;
    int m_failures = 0;
    int m_checks = 0;
};

// The printer of one switch: prefix (short lower-case name) and the switch's environment value.
HarnessCheckPrinter harnessCheckPrinter(const QString& prefix, const char* switchName);

} // namespace quorvane
