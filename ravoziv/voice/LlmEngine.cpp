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
#include "voice/ShownReason.h"

namespace quorvane {

namespace {

// The visible ".gguf" of a folder, first in name order; a name that begins with a dot is a
// download still being written.
QString searchFolder(const QString& folder) {
    const QDir dir(folder);
    // The empty check matters because a QDir built from an empty path stands for the current
    // working directory, which would then be searched for models.
    if (folder.isEmpty() || !dir.exists())
        return QString();
    // QDir::Hidden puts dot-files in the list as well, so it is firstNonTempGguf that keeps
    // downloads in progress out. Sorting by name makes the choice repeatable: of "b.gguf" and
    // "a.gguf", "a.gguf" is taken.
    const QString name =
        LlmEngine::firstNonTempGguf(dir.entryList({QStringLiteral("*.gguf")}, QDir::Files | QDir::Hidden, QDir::Name));
    return name.isEmpty() ? QString() : dir.absoluteFilePath(name);
}

// The count is of UTF-8 bytes, not characters: "hi" becomes 02 00 00 00 68 69, while a single "é"
// counts as 2. An empty string still writes its four zero bytes, so the strings after it keep
// their place.
void appendString(QByteArray& out, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    char count[4];
    qToLittleEndian<quint32>(quint32(utf8.size()), count);
    out.append(count, 4);
    out.append(utf8);
}

// Shared by onHelperStopped, which records it, and shownReason, which looks it up, so the two
// texts cannot drift apart.
const char* const kModelFailedToLoad = QT_TR_NOOP("LLM model failed to load");

const HelperProcess::Profile kLlmHelper{
    .component = "LlmEngine",
    .label = "LLM",
    .stderrTag = "llm-helper",
    .headlessReason = QT_TR_NOOP("headless/harness run — LLM helper not spawned"),
    // What brings a model here: the service's sync at start, a bundled one, or the trader's file.
    .noModelReason = QT_TR_NOOP("LLM model (.gguf) not found under <exe>/models/llm — it syncs at startup when the "
                                "service offers one, or set voice/llm_model_path to a .gguf file"),
    .desyncLine = "bad/oversized frame — resetting",
    .magic = LlmEngine::kMagic,
    .maxPayload = LlmEngine::kMaxPayload,
    .stopFrame = LlmEngine::Stop,
    .stopWaitMs = 500,
};

} // namespace

LlmEngine::LlmEngine(QObject* parent) : HelperProcess(kLlmHelper, parent) {}

QString LlmEngine::firstNonTempGguf(const QStringList& names) {
    for (const QString& name : names)
        if (!name.startsWith(QLatin1Char('.')))
            return name;
    return QString();
}

// The environment variable is final: when it names something that is not a file, the result is
// empty and no other place is tried. A setting that names a missing file is passed over, and the
// search goes on to the bundled folder and then the download.
QString LlmEngine::resolveModelPath() {
    // A variable that is set but empty counts as unset.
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

// Nothing in the payload names the strings, so their order is what tells them apart. "a", "b" and
// an empty grammar give 5 + 5 + 4 = 14 bytes.
QByteArray LlmEngine::generatePayload(const QString& system, const QString& user, const QString& grammar) {
    QByteArray out;
    appendString(out, system);
    appendString(out, user);
    appendString(out, grammar);
    return out;
}

QString LlmEngine::shownReason(const QString& reason) {
    // The helper's reasons carry the label this engine gives them (HelperProcess).
    static const char* const kReasons[] = {QT_TR_NOOP("LLM helper not found at %1"),
                                           QT_TR_NOOP("LLM helper exited (code %1)"),
                                           QT_TR_NOOP("LLM helper failed to start"),
                                           kLlmHelper.noModelReason,
                                           kLlmHelper.headlessReason,
                                           kModelFailedToLoad};
    // The qualification is needed: inside this class the plain name finds the one-argument member
    // and hides the function of the namespace.
    return quorvane::shownReason(reason, kReasons);
}

// Asks a throwaway engine that lives only for this call, so the request counter and helper of an
// engine in use are not touched.
bool LlmEngine::runtimeAvailable(QString* reason) {
    LlmEngine probe;
    return probe.checkRuntime(reason);
}

QStringList LlmEngine::argumentsFor(const QString& model) const {
    return {QStringLiteral("--model"), model, QStringLiteral("--ctx"), QStringLiteral("4096")};
}

// A refusal is only logged here; generate runs ensureHelper again and reports its own refusal to
// the caller.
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
    // Incremented before use, so the first id is 1 and 0 stays free to mean a refusal. A refused
    // request returns earlier and uses up no id.
    const quint32 id = ++m_requestCounter;
    if (helperAlive())
        writeFrame(Generate, id, payload);
    return id;
}

void LlmEngine::shutdown() {
    if (!helper() || helper()->state() != QProcess::Running)
        return;
    // Stop belongs to no request, hence id 0. It must be written before the channel is closed;
    // QProcess closes the channel only once the pending data has gone out.
    writeFrame(Stop, 0);
    helper()->closeWriteChannel();
}

// The request counter is kept, so ids given out after a restart do not repeat those from before
// it.
void LlmEngine::restart() {
    clearFailure();
    killHelper(500);
    logFormatted(LogLevel::Info, "LlmEngine: helper restarted after a wedged turn");
}

// Ids are passed on just as the helper sent them, with no check against requests made, so
// receivers must compare them with the ids they wait for. An Error frame's id is dropped, and
// unknown frame types are ignored.
void LlmEngine::onFrame(const helperframe::Frame& f) {
    switch (f.type) {
    case Ready:
        markReady();
        emit ready();
        break;
    case Partial:
        emit partial(f.id, QString::fromUtf8(f.payload));
        break;
    case Final:
        emit finalText(f.id, QString::fromUtf8(f.payload));
        break;
    case Error:
        helperError(QString::fromUtf8(f.payload), false);
        break;
    default:
        break;
    }
}

void LlmEngine::onHelperStopped(bool exited, int exitCode, bool normalExit) {
    // QProcess gives a meaningful exit code only after a normal exit, so a crash must not be read
    // as code 2. A normal exit with code 1 does not mark the engine as failed.
    if (exited && exitCode == 2 && normalExit)
        markFailedHard(QString::fromUtf8(kModelFailedToLoad));
}

} // namespace quorvane
