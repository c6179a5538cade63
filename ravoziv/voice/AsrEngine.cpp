// The local recogniser's helper process and frame reader; see AsrEngine.h.
#include "voice/AsrEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <utility>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/StoredFile.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "voice/AsrModelSync.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/ShownReason.h"

namespace quorvane {

namespace {

// Folder name of the second bundled model that resolveModelDir tries, after the sync's default
// model.
constexpr const char* kPocketsphinxModel = "pocketsphinx-en-us";

// Fixed settings handed to the HelperProcess base. The two reason texts are also entries in the
// table of shownReason, which refers to these fields, so a changed wording stays matched there.
const HelperProcess::Profile kAsrHelper{
    .component = "AsrEngine",
    .label = "ASR",
    .stderrTag = "asr-helper",
    .headlessReason = QT_TR_NOOP("headless/harness run — ASR helper never spawned"),
    // What brings a model here: the service's sync at start, the Debian package the build links
    // its bundled model from, or a folder of the trader's own.
    .noModelReason = QT_TR_NOOP("ASR model not found (it syncs at startup when the service offers one; install the "
                                "pocketsphinx-en-us package, or set voice/asr_model_dir to a model folder such as "
                                "/usr/share/pocketsphinx/model/en-us)"),
    .desyncLine = "bad/oversized frame from helper — resetting",
    .magic = AsrEngine::kMagic,
    .maxPayload = AsrEngine::kMaxPayload,
    .stopFrame = AsrEngine::Stop,
    .stopWaitMs = 300,
};

} // namespace

AsrEngine::AsrEngine(QObject* parent) : HelperProcess(kAsrHelper, parent) {}

bool AsrEngine::modelFolderValid(const QString& folder) { return AsrModelSync::modelQualifies(folder); }

// All three files must be present: the acoustic model's mdef, the language model and the
// dictionary. The empty name is refused first because the joined paths would otherwise start at
// the file system's root.
bool AsrEngine::pocketsphinxLayout(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/en-us/mdef")).isFile() &&
           QFileInfo(folder + QStringLiteral("/en-us.lm.bin")).isFile() &&
           QFileInfo(folder + QStringLiteral("/cmudict-en-us.dict")).isFile();
}

// Looks in a fixed order: environment, setting, bundled models, synced model. Returns an empty
// string when no folder qualifies.
QString AsrEngine::resolveModelDir() {
    const QString env = qEnvironmentVariable("QUORVANE_ASR_MODEL_DIR");
    // A variable that is set decides alone: if its folder does not qualify the result is empty,
    // with no fall back to another model. A bad setting, in contrast, just moves on to the next
    // place.
    if (!env.isEmpty())
        return modelFolderValid(env) ? env : QString();
    const QString setting = livesettings::value(QStringLiteral("voice/asr_model_dir")).toString();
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

// Takes half the processor's threads, held between 2 and 6: 4 gives 2, 8 gives 4, 13 gives 6 and
// 32 gives 6. Even a single-thread machine gets 2.
int AsrEngine::helperThreadCount(int n) {
    if (n <= 5)
        return 2;
    if (n <= 13)
        return n / 2;
    return 6;
}

// The score is passed only together with a hotwords file; an empty path leaves both options out.
QStringList AsrEngine::helperArguments(const QString& modelDir, int threads, const QString& hotwordsFile) {
    QStringList args{QStringLiteral("--model-dir"), modelDir, QStringLiteral("--threads"), QString::number(threads)};
    if (!hotwordsFile.isEmpty())
        args << QStringLiteral("--hotwords-file") << hotwordsFile << QStringLiteral("--hotwords-score")
             << QStringLiteral("2.0");
    return args;
}

QString AsrEngine::shownReason(const QString& reason) {
    // The helper's reasons with the label this engine gives them, each with its one variable
    // part (the path looked at, the exit code) kept as it came.
    static const char* const kReasons[] = {
        QT_TR_NOOP("ASR helper not found at %1"), QT_TR_NOOP("ASR helper exited (code %1)"),
        QT_TR_NOOP("ASR helper failed to start"), kAsrHelper.noModelReason, kAsrHelper.headlessReason};
    return quorvane::shownReason(reason, kReasons);
}

// The check belongs to an instance, so a short-lived engine is made for it and destroyed on
// return.
bool AsrEngine::runtimeAvailable(QString* reason) {
    AsrEngine probe;
    return probe.checkRuntime(reason);
}

// Stored as UTF-8 with a newline after each phrase, the form written to the hotwords file: "a" and
// "b" become "a\nb\n". An empty list gives empty bytes, which the other methods read as no
// hotwords.
void AsrEngine::setHotwords(const QStringList& phrases) {
    m_hotwordsText = phrases.isEmpty() ? QByteArray() : (phrases.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    // The conversion reserves three bytes a character, and the text is kept for every helper
    // start: held at its size, not at three times it.
    m_hotwordsText.squeeze();
}

QStringList AsrEngine::hotwords() const {
    // The final newline makes split return one extra empty item, which is removed below. Empty
    // text also splits into a single empty item, so removeLast has something to remove and the
    // result is an empty list.
    QStringList phrases = QString::fromUtf8(m_hotwordsText).split(QLatin1Char('\n'));
    phrases.removeLast();
    return phrases;
}

// Returns the path written, or an empty string when there are no hotwords or any step fails. The
// helper then starts without them instead of not starting.
QString AsrEngine::writeHotwordsFile() const {
    if (m_hotwordsText.isEmpty())
        return QString();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    const QString path = folder + QStringLiteral("/asr-hotwords.txt");
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the previous list whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_hotwordsText) != m_hotwordsText.size() || !commitWhole(file))
        return QString();
    return path;
}

// Asks the source only while no hotwords are held. What it returns is kept, so later starts reuse
// it; an empty answer means the source is asked again next time.
void AsrEngine::beforeHelperStart() {
    if (m_hotwordsText.isEmpty() && m_hotwordSource)
        setHotwords(m_hotwordSource());
}

// Besides building the arguments this rewrites the hotwords file, so a new helper gets the list as
// it stands now.
QStringList AsrEngine::argumentsFor(const QString& modelDir) const {
    return helperArguments(modelDir, helperThreadCount(QThread::idealThreadCount()), writeHotwordsFile());
}

bool AsrEngine::beginUtterance() {
    QString reason;
    if (!ensureHelper(&reason)) {
        logFormatted(LogLevel::Warn, "AsrEngine: local STT refused — {}", reason.toStdString());
        return false;
    }
    // The new id comes before any frame is sent. Replies to an earlier utterance carry the old id,
    // and onFrame can tell them apart.
    ++m_utteranceId;
    m_inUtterance = true;
    m_notSure.clear();
    m_finalNotSure.clear();
    // The question goes out under the new id and ahead of the audio, since pushPcm sends nothing
    // until this method has set the flag.
    if (!m_question.isEmpty() && helperAlive())
        writeFrame(Answer, m_utteranceId, m_question.toUtf8());
    emit utteranceBegan(m_utteranceId);
    return true;
}

// Audio outside an utterance, empty chunks and audio without a live helper are dropped silently,
// so callers need not check first.
void AsrEngine::pushPcm(const QByteArray& chunk) {
    if (!m_inUtterance || chunk.isEmpty() || !helperAlive())
        return;
    writeFrame(Audio, m_utteranceId, chunk);
}

void AsrEngine::endUtterance() {
    if (!m_inUtterance)
        return;
    // Cleared first, so a second call does nothing. The id is left alone, because the final
    // transcript usually arrives after this and must still match it.
    m_inUtterance = false;
    if (helperAlive())
        writeFrame(EndOfUtterance, m_utteranceId);
    emit utteranceEnded(m_utteranceId);
}

// Partial, NotSure and Final count only if they carry the current id; Ready and Error are handled
// whatever their id. Unknown types are ignored.
void AsrEngine::onFrame(const helperframe::Frame& f) {
    switch (f.type) {
    case Ready:
        markReady();
        break;
    case Partial:
        if (f.id == m_utteranceId)
            emit partialTranscript(QString::fromUtf8(f.payload));
        break;
    case NotSure:
        if (f.id == m_utteranceId)
            m_notSure = QString::fromUtf8(f.payload);
        break;
    case Final:
        if (f.id == m_utteranceId) {
            // A mark belongs to the one final after it: a later final of the same id is sure.
            m_finalNotSure = std::exchange(m_notSure, QString());
            emit finalTranscript(QString::fromUtf8(f.payload));
        } else
            logFormatted(LogLevel::Info, "AsrEngine: dropping stale FINAL (id {} != current {})", f.id, m_utteranceId);
        break;
    case Error:
        helperError(QString::fromUtf8(f.payload), true);
        break;
    default:
        break;
    }
}

// After a stop, pushPcm and endUtterance do nothing until the next beginUtterance, so
// utteranceEnded is not emitted for an utterance cut off this way.
void AsrEngine::onHelperStopped(bool, int, bool) { m_inUtterance = false; }

} // namespace quorvane
