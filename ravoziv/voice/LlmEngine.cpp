// The language-model helper process and its frame reader; see LlmEngine.h.
#include "voice/LlmEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QtEndian>

#include "core/Logging.h"
#include "core/UiPreferences.h"
#include "voice/LlmModelSync.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SoundEngine.h"

namespace quorvane {

namespace {

// The visible ".gguf" of a folder, first in name order; a name that begins with a dot is a
// download still being written.
QString searchFolder(const QString& folder) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return QString();
    const QString name =
        LlmEngine::firstNonTempGguf(dir.entryList({QStringLiteral("*.gguf")}, QDir::Files | QDir::Hidden, QDir::Name));
    return name.isEmpty() ? QString() : dir.absoluteFilePath(name);
}

void appendString(QByteArray& out, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    char count[4];
    qToLittleEndian<quint32>(quint32(utf8.size()), count);
    out.append(count, 4);
    out.append(utf8);
}

} // namespace

LlmEngine::LlmEngine(QObject* parent) : QObject(parent) {}

LlmEngine::~LlmEngine() {
    if (!m_helper)
        return;
    if (m_helper->state() == QProcess::Running) {
        m_helper->disconnect(this);
        writeFrame(Stop, 0);
        m_helper->closeWriteChannel();
        if (!m_helper->waitForFinished(500)) {
            m_helper->kill();
            m_helper->waitForFinished(1000);
        }
    }
    delete m_helper.data();
}

QString LlmEngine::firstNonTempGguf(const QStringList& names) {
    for (const QString& name : names)
        if (!name.startsWith(QLatin1Char('.')))
            return name;
    return QString();
}

QString LlmEngine::resolveModelPath() {
    if (qEnvironmentVariableIsSet("QUORVANE_LLM_MODEL") && !qEnvironmentVariable("QUORVANE_LLM_MODEL").isEmpty()) {
        const QString env = qEnvironmentVariable("QUORVANE_LLM_MODEL");
        return QFileInfo(env).isFile() ? env : QString();
    }
    const QString setting = QSettings().value(QStringLiteral("voice/llm_model_path")).toString();
    if (!setting.isEmpty() && QFileInfo(setting).isFile())
        return setting;
    if (const QString bundled = searchFolder(appResourceDir() + QStringLiteral("/models/llm")); !bundled.isEmpty())
        return bundled;
    // The download names the one file it installed; another ".gguf" in that folder is never taken
    // for it.
    return LlmModelSync::installedModelPath();
}

QString LlmEngine::helperPath() { return helperExePath(QStringLiteral("quorvane-llm-helper")); }

QByteArray LlmEngine::generatePayload(const QString& system, const QString& user, const QString& grammar) {
    QByteArray out;
    appendString(out, system);
    appendString(out, user);
    appendString(out, grammar);
    return out;
}

bool LlmEngine::runtimeAvailable(QString* reason) {
    LlmEngine probe;
    return probe.checkRuntime(reason);
}

bool LlmEngine::checkRuntime(QString* reason) const {
    QString why;
    if (SoundEngine::headlessAudioSilenced())
        why = QStringLiteral("headless/harness run — LLM helper not spawned");
    else if (const QString exe = programPath(); !QFileInfo(exe).isFile())
        why = QStringLiteral("LLM helper not found at %1").arg(exe);
    else if (modelPath().isEmpty())
        why = QStringLiteral("LLM model (.gguf) not found under <exe>/models/llm — provision it "
                             "(scripts/ravoziv/fetch-llm-model.ps1) or set voice/llm_model_path");
    if (why.isEmpty())
        return true;
    if (reason)
        *reason = why;
    return false;
}

QString LlmEngine::programPath() const { return m_testProgram.isEmpty() ? helperPath() : m_testProgram; }

QString LlmEngine::modelPath() const { return m_testProgram.isEmpty() ? resolveModelPath() : m_testModelPath; }

bool LlmEngine::helperAlive() const { return m_helper && m_helper->state() != QProcess::NotRunning; }

bool LlmEngine::ensureHelper(QString* reason) {
    if (helperAlive() && m_helperReady)
        return true;
    if (m_failedHard) {
        if (reason)
            *reason = m_lastError;
        return false;
    }
    if (!checkRuntime(reason))
        return false;
    if (helperAlive())
        return true;
    if (m_helper) {
        m_helper->disconnect(this);
        m_helper->deleteLater();
        m_helper = nullptr;
    }
    const QString model = modelPath();
    auto* process = new QProcess(this);
    process->setProgram(programPath());
    process->setArguments(m_testLeadingArgs + QStringList{QStringLiteral("--model"), model, QStringLiteral("--ctx"),
                                                          QStringLiteral("4096")});
    connect(process, &QProcess::readyReadStandardOutput, this, &LlmEngine::onHelperStdout);
    connect(process, &QProcess::readyReadStandardError, this, &LlmEngine::onHelperStderr);
    connect(process, &QProcess::finished, this, [this] { onHelperDied(false); });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onHelperDied(true);
    });
    m_helper = process;
    m_helperReady = false;
    m_rxBuffer.clear();
    process->start(QIODevice::ReadWrite);
    logFormatted(LogLevel::Info, "LlmEngine: spawning LLM helper ({})", model.toStdString());
    return true;
}

void LlmEngine::warmUp() {
    if (helperAlive())
        return;
    QString reason;
    if (ensureHelper(&reason))
        logFormatted(LogLevel::Info, "LlmEngine: warmUp — loading model in background");
    else
        logFormatted(LogLevel::Info, "LlmEngine: warmUp skipped ({})", reason.toStdString());
}

quint32 LlmEngine::generate(const QString& systemPrompt, const QString& userPrompt, const QString& grammar) {
    QString reason;
    if (!ensureHelper(&reason)) {
        logFormatted(LogLevel::Warn, "LlmEngine: generate refused — {}", reason.toStdString());
        return 0;
    }
    const QByteArray payload = generatePayload(systemPrompt, userPrompt, grammar);
    const quint32 id = ++m_requestCounter;
    if (helperAlive())
        writeFrame(Generate, id, payload);
    return id;
}

void LlmEngine::shutdown() {
    if (!m_helper || m_helper->state() != QProcess::Running)
        return;
    writeFrame(Stop, 0);
    m_helper->closeWriteChannel();
}

void LlmEngine::restart() {
    m_failedHard = false;
    m_lastError.clear();
    m_helperReady = false;
    m_rxBuffer.clear();
    if (helperAlive()) {
        m_helper->kill();
        m_helper->waitForFinished(500);
    }
    logFormatted(LogLevel::Info, "LlmEngine: helper restarted after a wedged turn");
}

void LlmEngine::writeFrame(quint32 type, quint32 id, const QByteArray& payload) {
    if (m_helper)
        m_helper->write(helperframe::encode(kMagic, type, id, payload));
}

void LlmEngine::onHelperStdout() {
    if (!m_helper)
        return;
    m_rxBuffer += m_helper->readAllStandardOutput();
    readFrames();
}

void LlmEngine::feedHelperBytesForTest(const QByteArray& bytes) {
    m_rxBuffer += bytes;
    readFrames();
}

void LlmEngine::readFrames() {
    int desync = helperframe::InSync;
    const std::vector<helperframe::Frame> frames = helperframe::take(m_rxBuffer, kMagic, kMaxPayload, &desync);
    for (const helperframe::Frame& f : frames) {
        switch (f.type) {
        case Ready:
            m_helperReady = true;
            logFormatted(LogLevel::Info, "LlmEngine: helper READY");
            emit ready();
            break;
        case Partial:
            emit partial(f.id, QString::fromUtf8(f.payload));
            break;
        case Final:
            emit finalText(f.id, QString::fromUtf8(f.payload));
            break;
        case Error: {
            const QString text = QString::fromUtf8(f.payload);
            logFormatted(LogLevel::Warn, "LlmEngine: helper error — {}", text.toStdString());
            emit failed(text);
            break;
        }
        default:
            break;
        }
    }
    if (desync == helperframe::InSync)
        return;
    logFormatted(LogLevel::Warn, "LlmEngine: bad/oversized frame — resetting");
    m_rxBuffer.clear();
    if (m_helper)
        m_helper->kill();
}

void LlmEngine::onHelperStderr() {
    if (!m_helper)
        return;
    const QList<QByteArray> lines = m_helper->readAllStandardError().split('\n');
    for (const QByteArray& raw : lines)
        if (const QByteArray line = raw.trimmed(); !line.isEmpty())
            logFormatted(LogLevel::Info, "llm-helper: {}", line.toStdString());
}

void LlmEngine::onHelperDied(bool failedToStart) {
    const bool exited = m_helper && !failedToStart;
    const int code = exited ? m_helper->exitCode() : 0;
    const QString reason = exited ? QStringLiteral("LLM helper exited (code %1)").arg(code)
                                  : QStringLiteral("LLM helper failed to start");
    m_helperReady = false;
    if (exited && code == 2 && m_helper->exitStatus() == QProcess::NormalExit) {
        m_failedHard = true;
        m_lastError = QStringLiteral("LLM model failed to load");
    }
    if (!m_failedHard)
        logFormatted(LogLevel::Info, "LlmEngine: {}", reason.toStdString());
    emit failed(reason);
}

void LlmEngine::setHelperForTest(const QString& program, const QStringList& leadingArgs, const QString& modelPath) {
    m_testProgram = program;
    m_testLeadingArgs = leadingArgs;
    m_testModelPath = modelPath;
}

QProcess* LlmEngine::helperProcessForTest() const { return m_helper.data(); }

bool LlmEngine::waitForHelperExitForTest(int ms) {
    return !m_helper || m_helper->state() == QProcess::NotRunning || m_helper->waitForFinished(ms);
}

} // namespace quorvane
