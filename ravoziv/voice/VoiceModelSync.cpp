// The speech voice's hosted model: manifest, archive and the shared install worker; see VoiceModelSync.h.
#include "voice/VoiceModelSync.h"
#include "services/SharedNetworkAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/Logging.h"
#include "services/ReplyReader.h"
#include "services/ServiceAddress.h"

namespace quorvane {

namespace {

// Used both as the folder name under hostedModelDir and as the layout's model name, so the lookup
// path and the install settings change together.
constexpr const char* kVmsModel = "vits-piper-en_US-libritts-high";

// The manifest names an archive file beside it on the service, never a path.
bool vmsPlainName(const QString& name) {
    // The name is appended directly to the service URL in fetchArchive. "voice.tar.bz2" passes;
    // "a/b", "..", and "c:x" are refused, as is an empty name.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char(':'));
}

} // namespace

// Joining on aboutToQuit ends the install worker while the application object still exists. With
// no application instance, only the destructor joins.
VoiceModelSync::VoiceModelSync(QObject* parent) : QObject(parent) {
    net = new OutsideNetworkAccess(this);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &VoiceModelSync::joinInstallWorker);
}

// The worker is joined before any member is destroyed. After a normal quit this is a second join,
// so joining has to stay repeatable.
VoiceModelSync::~VoiceModelSync() { joinInstallWorker(); }

QString VoiceModelSync::hostedModelDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/squawk-hosted");
}

QString VoiceModelSync::syncedLibrittsDir() { return hostedModelDir() + QLatin1Char('/') + QLatin1String(kVmsModel); }

QString VoiceModelSync::readMarker() { return modelinstall::readMarker(hostedModelDir()); }

void VoiceModelSync::writeMarker(const QString& sha) { modelinstall::writeMarker(hostedModelDir(), sha); }

// Both the downloaded and the fixture install take their rules from here, so a change to the
// folder, the qualifying test or the unpacked limit reaches both.
modelinstall::Layout VoiceModelSync::layout() {
    modelinstall::Layout l;
    l.hostedDir = hostedModelDir();
    l.modelName = QLatin1String(kVmsModel);
    l.qualifies = &VoiceModelSync::modelQualifies;
    l.notAModel = QStringLiteral("extracted tree missing tokens.txt — not a valid voice model");
    l.notCommitted = QStringLiteral("committed model missing tokens.txt");
    l.maxUnpackedBytes = kMaxUnpackedBytes;
    l.component = "VoiceModelSync";
    return l;
}

// The empty check matters because an empty folder would otherwise test "/tokens.txt" at the
// filesystem root. A directory named tokens.txt does not count.
bool VoiceModelSync::modelQualifies(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/tokens.txt")).isFile();
}

// Allows 25 percent over the announced size, up to the fixed cap: 80,000,000 announced gives
// 100,000,000 if the cap is higher. A size below 1 means unknown, and the cap alone applies.
qint64 VoiceModelSync::sizeCeiling(qint64 expected) {
    if (expected < 1)
        return kMaxArchiveBytes;
    return std::min<qint64>(qint64(double(expected) * 1.25), kMaxArchiveBytes);
}

bool VoiceModelSync::helperCanUseHostedModel() { return false; }

// Only one sync runs at a time: a call made while running is set returns without effect. Each way
// a sync ends must therefore clear the flag, or later calls would do nothing.
void VoiceModelSync::start() {
    if (running)
        return;
    running = true;
    QNetworkRequest request(QUrl(serviceBaseUrl() + QStringLiteral("/models/squawk/manifest.json")));
    request.setTransferTimeout(15000);
    // A manifest is a few lines; a larger answer is not one.
    replyreader::read(
        net->get(request), ReplyKind::AssetManifest, this,
        [this](const ReplyEnd& end) {
            // A failed manifest request ends the sync with a log entry only; neither error nor
            // modelReady is emitted.
            if (!end.ok()) {
                logFormatted(LogLevel::Info,
                             "VoiceModelSync: manifest unavailable ({}) — keeping synced model / SAPI fallback",
                             end.errorText.toStdString());
                running = false;
                return;
            }
            onManifest(end.body);
        },
        ReplyBounds{1024 * 1024});
}

// Malformed JSON turns into an empty object, so it is caught by the same empty-field test as a
// manifest that lacks the archive or digest. The digest is lower-cased so that letter case alone
// can't make it differ from the stored marker.
void VoiceModelSync::onManifest(const QByteArray& bytes) {
    const QJsonObject m = QJsonDocument::fromJson(bytes).object();
    const QString archive = m.value(QStringLiteral("archive")).toString();
    const QString sha = m.value(QStringLiteral("sha256")).toString().toLower();
    const double size = m.value(QStringLiteral("bytes")).toDouble(0);
    if (archive.isEmpty() || sha.isEmpty() || !vmsPlainName(archive)) {
        logFormatted(LogLevel::Warn, "VoiceModelSync: manifest parse failed or empty");
        running = false;
        return;
    }
    // Both tests are needed: a matching marker whose folder has lost tokens.txt leads to a new
    // download. The flag is cleared before the signal, so a directly connected slot may call start
    // again.
    if (readMarker() == sha && modelQualifies(syncedLibrittsDir())) {
        logFormatted(LogLevel::Info, "VoiceModelSync: hosted voice model up to date");
        running = false;
        emit modelReady(syncedLibrittsDir());
        return;
    }
    archiveName = archive;
    expectedSha = sha;
    // Converting NaN or an out-of-range double to an integer is undefined, so such sizes become 0,
    // which sizeCeiling treats as unknown. The 9.0e15 bound also stays below 2^53, where doubles
    // still hold whole numbers exactly.
    expectedBytes = std::isfinite(size) && size > 0 && size < 9.0e15 ? qint64(size) : 0;
    logFormatted(LogLevel::Info, "VoiceModelSync: fetching voice model {} (~{} bytes)", archive.toStdString(),
                 expectedBytes);
    fetchArchive();
}

void VoiceModelSync::fetchArchive() {
    QNetworkRequest request(QUrl(serviceBaseUrl() + QStringLiteral("/models/squawk/") + archiveName));
    // The install callback captures this copy instead of the object, so it checks against the
    // digest this download began with and touches no member.
    const QString sha = expectedSha;
    modelinstall::fetchAndInstall(
        this, net->get(request), sizeCeiling(expectedBytes), "VoiceModelSync", worker,
        QStringLiteral("voice-model-install"),
        [sha](const QByteArray& body, QString* why, std::atomic<bool>* cancel) {
            return verifyAndInstall(body, sha, kMinimumModelBytes, why, cancel);
        },
        [this] { running = false; },
        [this](bool ok, const QString& why) {
            // Cleared before either signal goes out, so a slot reacting to success or failure can
            // start another sync.
            running = false;
            if (ok) {
                logFormatted(LogLevel::Info, "VoiceModelSync: voice model installed at {}",
                             syncedLibrittsDir().toStdString());
                emit modelReady(syncedLibrittsDir());
            } else {
                logFormatted(LogLevel::Warn, "VoiceModelSync: install rejected — {}", why.toStdString());
                emit error(why);
            }
        });
}

// Installs from bytes in memory within the call, without the network or the running flag. Failure
// is reported through the return value and reason, not the error signal.
bool VoiceModelSync::syncFromFixture(const QByteArray& manifest, const QByteArray& archive, QString* reason) {
    if (!modelinstall::installFromFixture(layout(), syncedLibrittsDir(), manifest, archive, reason))
        return false;
    emit modelReady(syncedLibrittsDir());
    return true;
}

bool VoiceModelSync::verifyAndInstall(const QByteArray& archive, const QString& sha, qint64 minimumBytes,
                                      QString* reason, std::atomic<bool>* cancel) {
    return modelinstall::verifyAndInstall(layout(), archive, sha, minimumBytes, reason, cancel);
}

void VoiceModelSync::joinInstallWorker() { worker.join(); }

} // namespace quorvane
