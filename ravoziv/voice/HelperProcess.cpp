// The shared helper process of the voice layer's engines; see HelperProcess.h.
#include "voice/HelperProcess.h"

#include <QFileInfo>
#include <QProcess>

#include "core/Logging.h"
#include "voice/SoundEngine.h"

namespace quorvane {

// Runs one helper program as a child process and cuts its output into frames for the engine built
// on top. A request calls ensureHelper, which starts the process without waiting for it, then
// writeFrame; replies gather in m_rxBuffer and reach the engine through onFrame. Readiness is
// separate from running: markReady sets it, and a death or kill drops it. A death or failed start
// passes through onHelperDied, which emits failed, while a hard failure blocks new starts until
// clearFailure.
HelperProcess::HelperProcess(const Profile& profile, QObject* parent) : QObject(parent), m_profile(profile) {}

HelperProcess::~HelperProcess() {
    if (!m_helper)
        return;
    // The engine on top is gone by now: nothing the helper still says may reach its frame handler.
    m_helper->disconnect(this);
    // A running helper gets the stop frame, then end of input, then stopWaitMs to leave by itself
    // before it is killed.
    if (m_helper->state() == QProcess::Running) {
        writeFrame(m_profile.stopFrame, 0);
        m_helper->closeWriteChannel();
        if (!m_helper->waitForFinished(m_profile.stopWaitMs)) {
            m_helper->kill();
            m_helper->waitForFinished(1000);
        }
    }
    delete m_helper.data();
}

// Stops at the first obstacle, in the order headless run, missing program, missing model, so
// `reason` names just that one; on success it is left untouched.
bool HelperProcess::checkRuntime(QString* reason) const {
    QString why;
    if (SoundEngine::headlessAudioSilenced())
        why = QString::fromUtf8(m_profile.headlessReason);
    else if (const QString exe = programPath(); !QFileInfo(exe).isFile())
        why = QStringLiteral("%1 helper not found at %2").arg(QLatin1String(m_profile.label), exe);
    else if (modelPath().isEmpty())
        why = QString::fromUtf8(m_profile.noModelReason);
    if (why.isEmpty())
        return true;
    if (reason)
        *reason = why;
    return false;
}

QString HelperProcess::programPath() const { return m_testProgram.isEmpty() ? defaultProgram() : m_testProgram; }

QString HelperProcess::modelPath() const { return m_testProgram.isEmpty() ? resolveModel() : m_testModel; }

bool HelperProcess::helperAlive() const { return m_helper && m_helper->state() != QProcess::NotRunning; }

bool HelperProcess::ensureHelper(QString* reason) {
    if (helperAlive() && m_helperReady)
        return true;
    if (m_failedHard) {
        if (reason)
            *reason = m_lastError;
        return false;
    }
    if (!checkRuntime(reason))
        return false;
    // A helper that runs but is not ready yet is left alone, since starting again would make two.
    // A true result therefore does not promise readiness; helperReady tells that.
    if (helperAlive())
        return true;
    if (m_helper) {
        // A dead helper's last signals must not reach the one that replaces it.
        m_helper->disconnect(this);
        // Deletion waits for the event loop because this call may come from a slot of `failed`,
        // still inside a signal of the old process.
        m_helper->deleteLater();
        m_helper = nullptr;
    }
    beforeHelperStart();
    const QString model = modelPath();
    auto* process = new QProcess(this);
    process->setProgram(programPath());
    process->setArguments(m_testLeadingArgs + argumentsFor(model));
    connect(process, &QProcess::readyReadStandardOutput, this, &HelperProcess::onHelperStdout);
    connect(process, &QProcess::readyReadStandardError, this, &HelperProcess::onHelperStderr);
    connect(process, &QProcess::finished, this, [this] { onHelperDied(false); });
    // A crash raises both errorOccurred and finished, a failed start errorOccurred alone; letting
    // only FailedToStart through reports each of them once.
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onHelperDied(true);
    });
    // Stored before the start, because a start that fails at once may call onHelperDied from
    // within it. The buffer is emptied too, or half a frame from the last helper would be read as
    // the new one's first header.
    m_helper = process;
    m_helperReady = false;
    m_rxBuffer.clear();
    process->start(QIODevice::ReadWrite);
    logFormatted(LogLevel::Info, "{}: spawning {} helper ({})", m_profile.component, m_profile.label,
                 model.toStdString());
    return true;
}

void HelperProcess::markReady() {
    m_helperReady = true;
    logFormatted(LogLevel::Info, "{}: helper READY", m_profile.component);
}

void HelperProcess::helperError(const QString& text, bool hard) {
    logFormatted(LogLevel::Warn, "{}: helper error — {}", m_profile.component, text.toStdString());
    // Marked before the signal, so a slot that asks for a new helper at once finds the failure
    // already recorded.
    if (hard)
        markFailedHard(text);
    emit failed(text);
}

void HelperProcess::markFailedHard(const QString& reason) {
    m_failedHard = true;
    m_lastError = reason;
}

void HelperProcess::clearFailure() {
    m_failedHard = false;
    m_lastError.clear();
}

void HelperProcess::killHelper(int waitMs) {
    m_helperReady = false;
    m_rxBuffer.clear();
    if (helperAlive()) {
        // The wait can itself deliver `finished`, so onHelperDied and its `failed` signal may run
        // before this returns.
        m_helper->kill();
        m_helper->waitForFinished(waitMs);
    }
}

void HelperProcess::writeFrame(quint32 type, quint32 id, const QByteArray& payload) {
    if (m_helper)
        m_helper->write(helperframe::encode(m_profile.magic, type, id, payload));
}

void HelperProcess::onHelperStdout() {
    if (!m_helper)
        return;
    m_rxBuffer += m_helper->readAllStandardOutput();
    readFrames();
}

void HelperProcess::feedHelperBytesForTest(const QByteArray& bytes) {
    m_rxBuffer += bytes;
    readFrames();
}

void HelperProcess::readFrames() {
    int desync = helperframe::InSync;
    // Whole frames ahead of a bad header are still returned and handled. The stream cannot be
    // aligned again after it, so the helper is then killed.
    const std::vector<helperframe::Frame> frames =
        helperframe::take(m_rxBuffer, m_profile.magic, m_profile.maxPayload, &desync);
    for (const helperframe::Frame& f : frames)
        onFrame(f);
    if (desync == helperframe::InSync)
        return;
    logFormatted(LogLevel::Warn, "{}: {}", m_profile.component, m_profile.desyncLine);
    m_rxBuffer.clear();
    if (m_helper)
        m_helper->kill();
}

void HelperProcess::onHelperStderr() {
    if (!m_helper)
        return;
    const QList<QByteArray> lines = m_helper->readAllStandardError().split('\n');
    for (const QByteArray& raw : lines)
        if (const QByteArray line = raw.trimmed(); !line.isEmpty())
            logFormatted(LogLevel::Info, "{}: {}", m_profile.stderrTag, line.toStdString());
}

void HelperProcess::onHelperDied(bool failedToStart) {
    // A program that never started has no exit code to report.
    const bool exited = m_helper && !failedToStart;
    const int code = exited ? m_helper->exitCode() : 0;
    const QString label = QLatin1String(m_profile.label);
    const QString reason = exited ? QStringLiteral("%1 helper exited (code %2)").arg(label).arg(code)
                                  : QStringLiteral("%1 helper failed to start").arg(label);
    m_helperReady = false;
    // Runs before the log line, so an engine that marks the failure hard here keeps the plain exit
    // line out of the log; `failed` is emitted either way.
    onHelperStopped(exited, code, exited && m_helper->exitStatus() == QProcess::NormalExit);
    if (!m_failedHard)
        logFormatted(LogLevel::Info, "{}: {}", m_profile.component, reason.toStdString());
    emit failed(reason);
}

void HelperProcess::setHelperForTest(const QString& program, const QStringList& leadingArgs, const QString& model) {
    m_testProgram = program;
    m_testLeadingArgs = leadingArgs;
    m_testModel = model;
}

QProcess* HelperProcess::helper() const { return m_helper.data(); }

QProcess* HelperProcess::helperProcessForTest() const { return m_helper.data(); }

bool HelperProcess::waitForHelperExitForTest(int ms) {
    // An ended process is tested for first, because waitForFinished returns false for one that is
    // not running.
    return !m_helper || m_helper->state() == QProcess::NotRunning || m_helper->waitForFinished(ms);
}

} // namespace quorvane
