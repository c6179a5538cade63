// Builds the source of one study into a plug-in library by running a C++ compiler as a child
// process against the SDK header. One build at a time; every outcome arrives through
// `finished`. The library lands in the build cache "_session" of the user's plug-in folder and
// a copy beside the libraries as "<name>.so.pending", which the next start promotes once the
// editor has trusted it.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QProcess>
#include <QString>

class QProcess;

namespace quorvane::studies {

struct CompileResult {
    bool ok = false;
    QString dllPath; // the built library; empty unless ok
    QString log;
    // The first error the compiler placed in the study's own source, so the editor can put the
    // cursor on it: 1-based line and column as the compiler counts them (bytes of the UTF-8
    // line), 0 when the failure names no place in the source.
    int errorLine = 0;
    int errorColumn = 0;
    QString errorText;
};

class StudyCompiler : public QObject {
    Q_OBJECT
public:
    explicit StudyCompiler(QObject* parent = nullptr);
    ~StudyCompiler() override;

    bool busy() const { return m_process != nullptr; }
    // The application's resource folder, where a shipped SDK and toolchain would be.
    static void setResourceDir(const QString& dir);
    static QString studySdkDir();
    QString findClang();
    bool toolchainReady() { return !findClang().isEmpty(); }
    void recheckToolchain() { m_probed = false; }
    static QString studyFileName(const QString& name);
    // The source a new study starts from: a 20-bar simple moving average of the close.
    static QString templateSource();
    // Reads the first "<file>:<line>:<column>: error: <text>" of a compiler's output that names
    // the file `sourceFileName` into `result`; a fatal error counts too.
    static void placeFirstError(const QString& log, const QString& sourceFileName, CompileResult& result);

    void compile(const QString& source, const QString& name);

signals:
    void finished(const quorvane::studies::CompileResult& result);

private:
    void onProcFinished(int exitCode, QProcess::ExitStatus status);
    void onProcError(QProcess::ProcessError error);
    void fail(const QString& log);

    QProcess* m_process = nullptr;
    QString m_toolchain;
    bool m_probed = false;
    int m_builds = 0;
    QString m_outputPath;
    QString m_pendingPath;
    QString m_sourceFileName; // "<name>.cpp" of the current build
};

} // namespace quorvane::studies

Q_DECLARE_METATYPE(quorvane::studies::CompileResult)
