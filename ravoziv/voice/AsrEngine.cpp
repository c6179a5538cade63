// The local recogniser's helper process and frame reader; see AsrEngine.h.
#include "voice/AsrEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include "core/Logging.h"
#include "core/UiPreferences.h"
#include "voice/AsrModelSync.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SoundEngine.h"

namespace quorvane {

namespace {

constexpr const char* kPocketsphinxModel = "pocketsphinx-en-us";

} // namespace

AsrEngine::AsrEngine(QObject* parent) : QObject(parent) {}

AsrEngine::~AsrEngine() {
    if (!m_helper)
        return;
    if (m_helper->state() == QProcess::Running) {
        m_helper->disconnect(this);
        writeFrame(Stop, 0);
        m_helper->closeWriteChannel();
        if (!m_helper->waitForFinished(300)) {
            m_helper->kill();
            m_helper->waitForFinished(1000);
        }
    }
    delete m_helper.data();
}

bool AsrEngine::modelFolderValid(const QString& folder) { return AsrModelSync::modelQualifies(folder); }

bool AsrEngine::pocketsphinxLayout(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/en-us/mdef")).isFile() &&
           QFileInfo(folder + QStringLiteral("/en-us.lm.bin")).isFile() &&
           QFileInfo(folder + QStringLiteral("/cmudict-en-us.dict")).isFile();
}

QString AsrEngine::resolveModelDir() {
    const QString env = qEnvironmentVariable("QUORVANE_ASR_MODEL_DIR");
    if (!env.isEmpty())
        return modelFolderValid(env) ? env : QString();
    const QString setting = QSettings().value(QStringLiteral("voice/asr_model_dir")).toString();
    if (modelFolderValid(setting))
        return setting;
    const QString resources = appResourceDir() + QStringLiteral("/models/asr/");
    for (const QString& name : {AsrModelSync::defaultModelName(), QString::fromLatin1(kPocketsphinxModel)})
        if (const QString folder = resources + name; modelFolderValid(folder))
            return folder;
    const QString synced = AsrModelSync::syncedModelDir();
    return modelFolderValid(synced) ? synced : QString();
}

QString AsrEngine::helperPath() { return helperExePath(QStringLiteral("quorvane-asr-helper")); }

int AsrEngine::helperThreadCount(int n) {
    if (n <= 5)
        return 2;
    if (n <= 13)
        return n / 2;
    return 6;
}

QStringList AsrEngine::helperArguments(const QString& modelDir, int threads, const QString& hotwordsFile) {
    QStringList args{QStringLiteral("--model-dir"), modelDir, QStringLiteral("--threads"), QString::number(threads)};
    if (!hotwordsFile.isEmpty())
        args << QStringLiteral("--hotwords-file") << hotwordsFile << QStringLiteral("--hotwords-score")
             << QStringLiteral("2.0");
    return args;
}

bool AsrEngine::runtimeAvailable(QString* reason) {
    AsrEngine probe;
    return probe.checkRuntime(reason);
}

bool AsrEngine::checkRuntime(QString* reason) const {
    QString why;
    if (SoundEngine::headlessAudioSilenced())
        why = QStringLiteral("headless/harness run — ASR helper never spawned");
    else if (const QString exe = programPath(); !QFileInfo(exe).isFile())
        why = QStringLiteral("ASR helper not found at %1").arg(exe);
    else if (modelDir().isEmpty())
        why = QStringLiteral("ASR model not found (it syncs at startup; run scripts/ravoziv/fetch-asr-model.ps1 or set "
                             "voice/asr_model_dir)");
    if (why.isEmpty())
        return true;
    if (reason)
        *reason = why;
    return false;
}

QString AsrEngine::programPath() const { return m_testProgram.isEmpty() ? helperPath() : m_testProgram; }

QString AsrEngine::modelDir() const { return m_testProgram.isEmpty() ? resolveModelDir() : m_testModelDir; }

bool AsrEngine::helperAlive() const { return m_helper && m_helper->state() != QProcess::NotRunning; }

QString AsrEngine::writeHotwordsFile() const {
    if (m_hotwords.isEmpty())
        return QString();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    const QString path = folder + QStringLiteral("/asr-hotwords.txt");
    const QByteArray text = (m_hotwords.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return QString();
    return path;
}

bool AsrEngine::ensureHelper(QString* reason) {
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
        m_helper->deleteLater();
        m_helper = nullptr;
    }
    const QString folder = modelDir();
    auto* process = new QProcess(this);
    process->setProgram(programPath());
    process->setArguments(m_testLeadingArgs +
                          helperArguments(folder, helperThreadCount(QThread::idealThreadCount()), writeHotwordsFile()));
    connect(process, &QProcess::readyReadStandardOutput, this, &AsrEngine::onHelperStdout);
    connect(process, &QProcess::readyReadStandardError, this, &AsrEngine::onHelperStderr);
    connect(process, &QProcess::finished, this, [this] { onHelperDied(false); });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onHelperDied(true);
    });
    m_helper = process;
    m_helperReady = false;
    m_rxBuffer.clear();
    process->start(QIODevice::ReadWrite);
    logFormatted(LogLevel::Info, "AsrEngine: spawning ASR helper ({})", folder.toStdString());
    return true;
}

bool AsrEngine::beginUtterance() {
    QString reason;
    if (!ensureHelper(&reason)) {
        logFormatted(LogLevel::Warn, "AsrEngine: local STT refused — {}", reason.toStdString());
        return false;
    }
    ++m_utteranceId;
    m_inUtterance = true;
    emit utteranceBegan(m_utteranceId);
    return true;
}

void AsrEngine::pushPcm(const QByteArray& chunk) {
    if (!m_inUtterance || chunk.isEmpty() || !helperAlive())
        return;
    writeFrame(Audio, m_utteranceId, chunk);
}

void AsrEngine::endUtterance() {
    if (!m_inUtterance)
        return;
    m_inUtterance = false;
    if (helperAlive())
        writeFrame(EndOfUtterance, m_utteranceId);
    emit utteranceEnded(m_utteranceId);
}

void AsrEngine::writeFrame(quint32 type, quint32 id, const QByteArray& payload) {
    if (m_helper)
        m_helper->write(helperframe::encode(kMagic, type, id, payload));
}

void AsrEngine::onHelperStdout() {
    if (!m_helper)
        return;
    m_rxBuffer += m_helper->readAllStandardOutput();
    readFrames();
}

void AsrEngine::feedHelperBytesForTest(const QByteArray& bytes) {
    m_rxBuffer += bytes;
    readFrames();
}

void AsrEngine::readFrames() {
    int desync = helperframe::InSync;
    const std::vector<helperframe::Frame> frames = helperframe::take(m_rxBuffer, kMagic, kMaxPayload, &desync);
    for (const helperframe::Frame& f : frames) {
        switch (f.type) {
        case Ready:
            m_helperReady = true;
            logFormatted(LogLevel::Info, "AsrEngine: helper READY");
            break;
        case Partial:
            if (f.id == m_utteranceId)
                emit partialTranscript(QString::fromUtf8(f.payload));
            break;
        case Final:
            if (f.id == m_utteranceId)
                emit finalTranscript(QString::fromUtf8(f.payload));
            else
                logFormatted(LogLevel::Info, "AsrEngine: dropping stale FINAL (id {} != current {})", f.id,
                             m_utteranceId);
            break;
        case Error: {
            const QString text = QString::fromUtf8(f.payload);
            logFormatted(LogLevel::Warn, "AsrEngine: helper error — {}", text.toStdString());
            m_failedHard = true;
            m_lastError = text;
            emit failed(text);
            break;
        }
        default:
            break;
        }
    }
    if (desync == helperframe::InSync)
        return;
    logFormatted(LogLevel::Warn, "AsrEngine: bad/oversized frame from helper — resetting");
    m_rxBuffer.clear();
    if (m_helper)
        m_helper->kill();
}

void AsrEngine::onHelperStderr() {
    if (!m_helper)
        return;
    const QList<QByteArray> lines = m_helper->readAllStandardError().split('\n');
    for (const QByteArray& raw : lines)
        if (const QByteArray line = raw.trimmed(); !line.isEmpty())
            logFormatted(LogLevel::Info, "asr-helper: {}", line.toStdString());
}

void AsrEngine::onHelperDied(bool failedToStart) {
    // A program that never started has no exit code to report.
    const QString reason = m_helper && !failedToStart
                               ? QStringLiteral("ASR helper exited (code %1)").arg(m_helper->exitCode())
                               : QStringLiteral("ASR helper failed to start");
    m_helperReady = false;
    m_inUtterance = false;
    if (!m_failedHard)
        logFormatted(LogLevel::Info, "AsrEngine: {}", reason.toStdString());
    emit failed(reason);
}

void AsrEngine::setHelperForTest(const QString& program, const QStringList& leadingArgs, const QString& modelDir) {
    m_testProgram = program;
    m_testLeadingArgs = leadingArgs;
    m_testModelDir = modelDir;
}

QProcess* AsrEngine::helperProcessForTest() const { return m_helper.data(); }

bool AsrEngine::waitForHelperExitForTest(int ms) {
    return !m_helper || m_helper->state() == QProcess::NotRunning || m_helper->waitForFinished(ms);
}

} // namespace quorvane
