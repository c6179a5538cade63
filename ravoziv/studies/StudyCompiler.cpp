// Success is a normal exit with code 0 and the library on disk: a compiler killed by a signal
// may leave a half-written file and an exit code of 0 in its status, and that must not load.
// A compiler that cannot be started reports a failure and leaves the compiler idle.
#include "studies/StudyCompiler.h"

#include "studies/PluginLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace quorvane::studies {
namespace {

// Turns the text of one study into a shared library by running a compiler as a child process.
// compile settles the SDK folder and the compiler, writes the source, clears the output path and
// starts the process; onProcFinished or onProcError reports the outcome later, while a failure
// before the start is reported from inside compile itself. m_process doubles as the busy flag, and
// both handlers clear it before they emit, so a slot on finished may start the next build at once.
// The resource folder is one static string shared by the compiler objects, and it has to be set
// before findClang first runs, because that answer is cached.
QString& compilerResourceDir() {
    static QString dir;
    return dir;
}

// The header itself must be there, so a folder that exists without it falls through to the next
// candidate. The empty test comes first because QDir takes an empty path for the current
// directory, which would then be searched by accident.
bool compilerSdkQualifies(const QString& dir) {
    return !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(QStringLiteral("quorvane_study_sdk.h")));
}

// Prefers clang++ to c++ within one folder. A directory of that name or a file without execute
// permission is passed over, and an empty string means neither was usable.
QString compilerIn(const QString& folder) {
    if (folder.isEmpty())
        return {};
    for (const char* name : {"clang++", "c++"}) {
        const QString candidate = QDir(folder).filePath(QString::fromLatin1(name));
        const QFileInfo fi(candidate);
        if (fi.isFile() && fi.isExecutable())
            return QDir::toNativeSeparators(fi.absoluteFilePath());
    }
    return {};
}

} // namespace

StudyCompiler::StudyCompiler(QObject* parent) : QObject(parent) {
    // Lets a CompileResult travel through a queued connection, which looks the type up by the
    // qualified name used in the signal.
    qRegisterMetaType<CompileResult>("quorvane::studies::CompileResult");
}

StudyCompiler::~StudyCompiler() {
    if (m_process) {
        // Cut the signals before the kill, or the end of the process would call back into an
        // object that is being destroyed.
        m_process->disconnect(this);
        m_process->kill();
        // The wait is bounded to two seconds so that closing cannot hang on a stubborn child.
        m_process->waitForFinished(2000);
    }
}

void StudyCompiler::setResourceDir(const QString& dir) { compilerResourceDir() = dir; }

QString StudyCompiler::studySdkDir() {
    const QString res = compilerResourceDir();
    // The order is the priority: the environment first, then the resource folder, then two and
    // three levels above it. With /opt/app/share/res the last two are /opt/app/sdk and /opt/sdk.
    // Unset values become empty strings, which the check below turns down.
    const QStringList candidates = {
        qEnvironmentVariable("QUORVANE_SDK_DIR"),
        res.isEmpty() ? QString() : QDir(res).filePath(QStringLiteral("sdk")),
        res.isEmpty() ? QString() : QDir(res).filePath(QStringLiteral("../../sdk")),
        res.isEmpty() ? QString() : QDir(res).filePath(QStringLiteral("../../../sdk")),
    };
    for (const QString& c : candidates)
        if (compilerSdkQualifies(c))
            return QDir::cleanPath(QFileInfo(c).absoluteFilePath());
    return {};
}

// Probes once and keeps the answer, even an empty one, so toolchainReady stays cheap to ask. A
// compiler installed later is seen only after recheckToolchain.
QString StudyCompiler::findClang() {
    if (m_probed)
        return m_toolchain;
    m_probed = true;
    m_toolchain.clear();
    // The variable counts as set by having text at all, so "0" switches the toolchain off too.
    if (!qEnvironmentVariable("QUORVANE_FORCE_NO_TOOLCHAIN").isEmpty())
        return m_toolchain;
    const QString t = qEnvironmentVariable("QUORVANE_STUDY_TOOLCHAIN");
    if (!t.isEmpty()) {
        // The value may name the compiler itself or a folder. For /opt/llvm, /opt/llvm/bin is
        // tried before /opt/llvm.
        const QFileInfo direct(t);
        if (direct.isFile() && direct.isExecutable()) {
            m_toolchain = QDir::toNativeSeparators(direct.absoluteFilePath());
            return m_toolchain;
        }
        m_toolchain = compilerIn(QDir(t).filePath(QStringLiteral("bin")));
        if (m_toolchain.isEmpty())
            m_toolchain = compilerIn(t);
        // A toolchain named by the user is the only one tried: building with another
        // compiler than the one asked for would surprise more than it helps.
        return m_toolchain;
    }
    const QString res = compilerResourceDir();
    if (!res.isEmpty())
        m_toolchain = compilerIn(QDir(res).filePath(QStringLiteral("toolchain/bin")));
    // The shipped toolchain had nothing, so the search path decides; a clang++ anywhere on it wins
    // over a c++ that stands earlier.
    if (m_toolchain.isEmpty())
        m_toolchain = QStandardPaths::findExecutable(QStringLiteral("clang++"));
    if (m_toolchain.isEmpty())
        m_toolchain = QStandardPaths::findExecutable(QStringLiteral("c++"));
    m_toolchain = QDir::toNativeSeparators(m_toolchain);
    return m_toolchain;
}

// Makes a name fit for a file and a folder: "3 bar/avg" becomes "3_bar_avg", then "_3_bar_avg"
// because of the leading digit. Letters outside ASCII stay. Different names can meet, as "a b" and
// "a/b" both give "a_b" and share a source folder.
QString StudyCompiler::studyFileName(const QString& name) {
    QString out;
    for (const QChar c : name) {
        const bool ascii = c.unicode() < 128;
        const bool keep = ascii ? (c.isLetterOrNumber() || c == QLatin1Char('_')) : c.isLetterOrNumber();
        out.append(keep ? c : QLatin1Char('_'));
    }
    if (out.isEmpty())
        return QStringLiteral("study");
    if (out.at(0).isDigit())
        out.prepend(QLatin1Char('_'));
    return out;
}

// The result keeps its defaults apart from the log, so ok is false, the library path is empty and
// errorLine 0 tells the editor to leave the cursor alone.
void StudyCompiler::fail(const QString& log) {
    CompileResult r;
    r.log = log;
    emit finished(r);
}

// A call during a build is dropped without a finished signal, so a caller that waits for one must
// ask busy() first.
void StudyCompiler::compile(const QString& source, const QString& name) {
    if (m_process)
        return;
    // Trimming first lets a name of blanks end up as "study" instead of a row of underscores.
    const QString s = studyFileName(name.trimmed());
    const QString p = defaultPluginDir();
    const QString sdk = studySdkDir();
    if (sdk.isEmpty()) {
        fail(QStringLiteral(
            "Study SDK header not found (quorvane_study_sdk.h). Set QUORVANE_SDK_DIR or ship sdk/ next to the app."));
        return;
    }
    const QString compiler = findClang();
    if (compiler.isEmpty()) {
        fail(QStringLiteral("No C++ compiler found. Install clang++ (or set QUORVANE_STUDY_TOOLCHAIN) to build "
                            "studies."));
        return;
    }
    const QString srcDir = QDir(p).filePath(QStringLiteral("src/") + s);
    QDir().mkpath(srcDir);
    m_sourceFileName = s + QStringLiteral(".cpp");
    const QString srcPath = QDir(srcDir).filePath(m_sourceFileName);
    QFile out(srcPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("Could not write source to %1").arg(srcPath));
        return;
    }
    out.write(source.toUtf8());
    out.close();

    const QString session = QDir(p).filePath(QStringLiteral("_session"));
    QDir().mkpath(session);
    // The counter runs across study names, so "sma" then "rsi" build sma__h1.so and rsi__h2.so. A
    // rebuild gets a fresh path and leaves the library of the build before it, which may still be
    // loaded, untouched.
    ++m_builds;
    m_outputPath = QDir(session).filePath(QStringLiteral("%1__h%2.so").arg(s).arg(m_builds));
    m_pendingPath = QDir(p).filePath(s + QStringLiteral(".so.pending"));
    // A library left under this name by another compiler object must not pass for this
    // build's output when the compiler writes nothing.
    QFile::remove(m_outputPath);

    m_process = new QProcess(this);
    m_process->setWorkingDirectory(QFileInfo(session).absoluteFilePath());
    // Compilers write diagnostics to standard error; merged, a single readAll gets them together
    // with the rest.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // The error's place is read from the compiler's own words ("file:line:col: error:"), which a
    // translated message catalogue would change ("Fehler:"): the compiler speaks C.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANGUAGE"));
    m_process->setProcessEnvironment(env);
    // Both handlers are connected before the start so that an early failure is not missed.
    connect(m_process, &QProcess::finished, this, &StudyCompiler::onProcFinished);
    connect(m_process, &QProcess::errorOccurred, this, &StudyCompiler::onProcError);
    // A failed start may reach onProcError before this call returns and null m_process, so nothing
    // after it may use the pointer.
    m_process->start(compiler,
                     {QStringLiteral("-shared"), QStringLiteral("-fPIC"), QStringLiteral("-O2"),
                      QStringLiteral("-std=c++20"), QStringLiteral("-I"), QDir::toNativeSeparators(sdk),
                      QStringLiteral("-o"), QDir::toNativeSeparators(m_outputPath), QDir::toNativeSeparators(srcPath)},
                     QIODevice::ReadWrite);
}

void StudyCompiler::onProcError(QProcess::ProcessError error) {
    // After a crash QProcess still emits finished, and onProcFinished reports it; handling it here
    // as well would emit twice. A process that never started sends no finished, so this is the one
    // place to clean up.
    if (error != QProcess::FailedToStart || !m_process)
        return;
    const QString why = m_process->errorString();
    const QString program = m_process->program();
    // The process is still emitting the signal that led here, so it may only be deleted once
    // control is back in the event loop.
    m_process->deleteLater();
    m_process = nullptr;
    fail(QStringLiteral("Could not start the compiler %1: %2").arg(program, why));
}

void StudyCompiler::placeFirstError(const QString& log, const QString& sourceFileName, CompileResult& result) {
    // A path may hold colons of its own (a drive letter, a folder named so): the place is the
    // last "<line>:<column>: error:" on the line, and the file what comes before it.
    static const QRegularExpression place(QStringLiteral("^(.*):(\\d+):(\\d+): (?:fatal )?error: (.*)$"),
                                          QRegularExpression::MultilineOption);
    for (auto it = place.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (QFileInfo(m.captured(1).trimmed()).fileName() != sourceFileName)
            continue;
        result.errorLine = m.captured(2).toInt();
        result.errorColumn = m.captured(3).toInt();
        result.errorText = m.captured(4).trimmed();
        return;
    }
}

void StudyCompiler::onProcFinished(int exitCode, QProcess::ExitStatus status) {
    if (!m_process)
        return;
    // The output has to be read while the process object is still held, before it is released
    // below.
    const QString log = QString::fromLocal8Bit(m_process->readAll());
    m_process->deleteLater();
    m_process = nullptr;
    if (status != QProcess::NormalExit) {
        fail(log.trimmed().isEmpty() ? QStringLiteral("The compiler stopped before it finished.") : log);
        return;
    }
    // The file test means something because compile removed what lay at this path. A link error
    // names no source position, so its log arrives with errorLine 0.
    if (exitCode != 0 || !QFileInfo::exists(m_outputPath)) {
        CompileResult r;
        r.log = log;
        placeFirstError(log, m_sourceFileName, r);
        emit finished(r);
        return;
    }
    // QFile::copy refuses to overwrite, so the earlier pending copy has to go first or it would
    // outlive this build.
    QFile::remove(m_pendingPath);
    QFile::copy(m_outputPath, m_pendingPath);
    CompileResult r;
    r.ok = true;
    r.dllPath = m_outputPath;
    r.log = log.trimmed().isEmpty() ? QStringLiteral("Compiled OK.") : log;
    emit finished(r);
}

// The text is a raw string, so quotes and line breaks stand as the editor shows them. Its average
// keeps a running sum: with period 3 and closes 1, 2, 3, 4, bars 0 and 1 have no value, bar 2
// shows 6 / 3 = 2 and bar 3 shows (6 + 4 - 1) / 3 = 3.
QString StudyCompiler::templateSource() {
    return QString::fromUtf8(R"SRC(// A custom study — compiles to a library against ONLY the Quorvane Study SDK.
// Click "Compile & Load" to build it and add it under Custom Studies > Add Study.
#include "quorvane_study_sdk.h"

#include <new>

namespace {
struct Inst {
    int calls = 0;
};
} // namespace

extern "C" {

QUORVANE_STUDY_API int quorvane_study_v1_abi_version(void) { return QUORVANE_STUDY_ABI_VERSION; }

QUORVANE_STUDY_API void quorvane_study_v1_describe(XqStudyDesc* desc) {
    desc->type_id = "my_sma";
    desc->display_name = "My SMA (editor)";
    desc->category = "Trend";
    desc->target = XQ_TARGET_OVERLAY;
}

QUORVANE_STUDY_API int quorvane_study_v1_inputs(XqInputSpec* out, int max) {
    if (max < 1)
        return 1;
    out[0].type = XQ_IN_INT;
    out[0].key = "period";
    out[0].label = "Period";
    out[0].def_i = 20;
    out[0].min = 2;
    out[0].max = 400;
    out[0].step = 1;
    return 1;
}

QUORVANE_STUDY_API void* quorvane_study_v1_create(void) { return new (std::nothrow) Inst; }

QUORVANE_STUDY_API void quorvane_study_v1_destroy(void* instance) { delete static_cast<Inst*>(instance); }

QUORVANE_STUDY_API void quorvane_study_v1_compute(void* instance, const XqSeries* series, uint64_t, const XqInput* inputs,
                                                  int count, XqSink* sink, const XqSinkApi* api) {
    static_cast<Inst*>(instance)->calls++;
    long long period = 20;
    for (int i = 0; i < count; ++i)
        if (inputs[i].key && inputs[i].key[0] == 'p')
            period = inputs[i].ival;
    if (period < 2)
        period = 2;
    XqBuf line = api->subgraph(sink, "SMA", XQ_STYLE_LINE, 0xFF5AA9E6u, 1.4f);
    if (!line.ptr)
        return;
    const uint64_t n = series->count < line.len ? series->count : line.len;
    double sum = 0;
    for (uint64_t i = 0; i < n; ++i) {
        sum += series->bars[i].close;
        if (i >= (uint64_t)period)
            sum -= series->bars[i - period].close;
        line.ptr[i] = i + 1 >= (uint64_t)period ? sum / (double)period : XQ_NOVALUE;
    }
}

QUORVANE_STUDY_API void quorvane_study_v1_shutdown(void) {}

} // extern "C"
)SRC");
}

} // namespace quorvane::studies
