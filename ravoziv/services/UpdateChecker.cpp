// The manifest check and the download, verification and install of an offered build; the
// update's files and the rollback are in UpdateChecker_Files.cpp.
#include "services/UpdateChecker.h"
#include "services/SharedNetworkAccess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include "core/Logging.h"
#include "services/ReplyReader.h"
#include "services/ServiceAddress.h"
#include "services/UpdateInstaller.h"
#include "services/UpdateManifest.h"
#include "services/UpdateSignature.h"
#include "services/UpdateTool.h"
#include "core/StoredFile.h"

namespace quorvane {

namespace {

// Drives one update from manifest check to restart as a chain of asynchronous steps that share a
// handful of member flags. checkForUpdates ends in a signal, and downloadAndApply then runs
// onDownloadEnded, verifyDigest, fetchSignature, verifySignature and applyArtifact in that order,
// each starting the next after its own check has passed. Failures from the moment the attempt is
// in flight go through failAttempt, and a requested cancel is noticed by cancelledNow at the end
// of each step before the install. m_downloadInFlight keeps a second attempt out, while
// m_installing marks the point after which a cancel is ignored.
constexpr int kUcCheckTimeoutMs = 15000;

// Holds the replacement for quitting the application. It stays empty unless a test sets it, and
// quitApplication then ends the real event loop.
std::function<void()>& ucQuit() {
    static std::function<void()> quit;
    return quit;
}

// A borrowed pointer, null by default, which selects default-built tools. The install routes copy
// what it points to when they begin, so the object has to live at least until then.
const BundleTools*& ucTools() {
    static const BundleTools* tools = nullptr;
    return tools;
}

// Shared by the manifest, artifact and signature requests, so all three follow the same redirect
// rule: a redirect from https to plain http is refused, while one that stays on https is followed.
QNetworkRequest ucRequest(const QUrl& url, const QString& version) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("QuorvaneRavoziv/%1").arg(version));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

std::string ucStd(const QString& s) { return s.toStdString(); }

} // namespace

UpdateChecker::UpdateChecker(const QString& currentVersion, QObject* parent)
    : QObject(parent), m_currentVersion(currentVersion), m_network(new OutsideNetworkAccess(this)) {
    // The name is the qualified one used in the signal's declaration, so an UpdateInfo can also
    // travel through a queued connection.
    qRegisterMetaType<UpdateInfo>("quorvane::UpdateInfo");
}

// The transfer is stopped before the file goes. If the abort runs the end handler at once, that
// handler has already deleted the file and set the pointer to null, and deleting null does
// nothing.
UpdateChecker::~UpdateChecker() {
    if (m_download)
        m_download->abort();
    delete m_saveFile;
}

QString UpdateChecker::manifestUrl() const { return serviceBaseUrl() + QStringLiteral("/ravoziv/updates/latest.json"); }

bool UpdateChecker::autoChecksDisabled() {
    // Asked separately because reading an unset variable and an empty one both give empty text,
    // and here the two mean opposite things.
    if (!qEnvironmentVariableIsSet("QUORVANE_NO_SELF_UPDATE"))
        return false;
    return qEnvironmentVariable("QUORVANE_NO_SELF_UPDATE").trimmed() != QLatin1String("0");
}

int UpdateChecker::compareVersions(const QString& a, const QString& b) { return update::compareVersions(a, b); }

void UpdateChecker::setBundleToolsForTesting(const BundleTools* tools) { ucTools() = tools; }

void UpdateChecker::setQuitForTesting(std::function<void()> quit) { ucQuit() = std::move(quit); }

// Ends both a finished install and a rollback. The quit waits for the next turn of the event loop,
// so the calling handler, or rollbackToPrevious with its return value, finishes first.
void UpdateChecker::quitApplication() {
    if (ucQuit()) {
        ucQuit()();
        return;
    }
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// With silent set, failures and "up to date" are logged at most and send no signal, while a newer
// version is announced either way. A call made during a running check is dropped, and the running
// check keeps its own silent value.
void UpdateChecker::checkForUpdates(bool silent) {
    if (m_checkInFlight)
        return;
    m_checkInFlight = true;
    QNetworkRequest request = ucRequest(QUrl(manifestUrl()), m_currentVersion);
    // Asks for a fresh copy, since a cached manifest could hide a release published after it was
    // stored.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(kUcCheckTimeoutMs);
    replyreader::readParsed(
        m_network->get(request), ReplyKind::UpdateManifest, this,
        [](const QByteArray& body) { return update::readManifest(body, QString::fromLatin1(update::kPlatformKey)); },
        [this, silent](const ReplyEnd& end, const update::ManifestReading& manifest) {
            onCheckEnded(end, manifest, silent);
        });
}

// Clears the in-flight flag before anything else, so every way out, including a slot that answers
// one of the signals, can start another check.
void UpdateChecker::onCheckEnded(const ReplyEnd& end, const update::ManifestReading& manifest, bool silent) {
    m_checkInFlight = false;
    if (!end.ok()) {
        logFormatted(LogLevel::Warn, "update check failed: {}", ucStd(end.errorText));
        if (!silent)
            emit checkFailed(end.errorText);
        return;
    }
    switch (manifest.outcome) {
    case update::ManifestRead::Malformed:
        logFormatted(LogLevel::Warn, "update manifest parse error: {}", ucStd(manifest.error));
        if (!silent)
            emit checkFailed(QStringLiteral("Malformed update manifest."));
        return;
    // A readable manifest without a build for this platform is not an error: there is nothing to
    // move to, so the user is told the current version is up to date.
    case update::ManifestRead::NoEntry:
        logFormatted(LogLevel::Info, "no {} artifact in the manifest — staying put", update::kPlatformLabel);
        if (!silent)
            emit upToDate(m_currentVersion);
        return;
    case update::ManifestRead::Entry:
        break;
    }
    const UpdateInfo& info = manifest.info;
    // An empty version could neither be ordered against the running one nor name the download
    // file, so it is turned away before the comparison.
    if (info.version.isEmpty()) {
        if (!silent)
            emit checkFailed(QStringLiteral("Update manifest missing version."));
        return;
    }
    // Equal and older versions both stop here. With 1.5.0 running, a manifest offering 1.5.0 or
    // 1.4.0 reports "up to date", and 1.6.0 goes on to updateAvailable.
    if (compareVersions(info.version, m_currentVersion) <= 0) {
        logFormatted(LogLevel::Info, "up to date: {} (latest {})", ucStd(m_currentVersion), ucStd(info.version));
        if (!silent)
            emit upToDate(m_currentVersion);
        return;
    }
    logFormatted(LogLevel::Info, "update available: {} (current {})", ucStd(info.version), ucStd(m_currentVersion));
    emit updateAvailable(info);
}

// The common end of a failed attempt. The file is removed and the flags are reset before the
// signal goes out, so a slot of applyFailed may call downloadAndApply again at once. An empty
// removeFile leaves the disk alone.
void UpdateChecker::failAttempt(const QString& message, const QString& removeFile) {
    if (!removeFile.isEmpty())
        QFile::remove(removeFile);
    m_downloadInFlight = false;
    m_installing = false;
    m_cancelRequested = false;
    emit applyFailed(message);
}

// Called when each asynchronous step before the install ends. It consumes the request, ends the
// attempt and announces it, and a true result obliges the caller to remove its file and return
// without starting the next step.
bool UpdateChecker::cancelledNow() {
    if (!m_cancelRequested)
        return false;
    m_cancelRequested = false;
    m_downloadInFlight = false;
    logFormatted(LogLevel::Info, "update: download cancelled — nothing was installed");
    emit downloadCancelled();
    return true;
}

void UpdateChecker::cancelDownload() {
    // Once applyArtifact has set m_installing, files of the installed application may be in the
    // middle of being replaced, so the request is ignored.
    if (!m_downloadInFlight || m_installing)
        return;
    // Set before the abort, because the end handler reads it to tell the user's cancel from a
    // stalled server.
    m_cancelRequested = true;
    // A running transfer ends at once; verification ends at its next step.
    if (m_download)
        m_download->abort();
}

// Starts an attempt. Calls made while one is running are ignored, and an offer without a URL or
// checksum is refused before any flag, file or request is touched.
void UpdateChecker::downloadAndApply(const UpdateInfo& info) {
    if (m_downloadInFlight)
        return;
    if (info.url.isEmpty()) {
        emit applyFailed(QStringLiteral("No download URL."));
        return;
    }
    if (info.sha256.trimmed().isEmpty()) {
        emit applyFailed(QStringLiteral("This update has no integrity checksum — refusing to install it.\n"
                                        "Please download it manually from the website."));
        return;
    }
    m_downloadInFlight = true;
    m_cancelRequested = false;
    // onDownloadEnded looks at this text first, so one left from an earlier attempt would fail a
    // good download.
    m_writeFailure.clear();
    emit updateStatus(QStringLiteral(QT_TR_NOOP("Downloading update…")));
    // The version names the download file: a version that could leave the folder, or that
    // the sweep would not recognise, is refused.
    const QString target = update::isSafeVersionForFileName(info.version) ? artifactPath(info.version) : QString();
    // Empty for either of two reasons: the version was refused, or there is no usable temporary
    // folder. The first is logged here, since tempDir logs a folder it refuses.
    if (target.isEmpty()) {
        if (!update::isSafeVersionForFileName(info.version))
            logFormatted(LogLevel::Warn, "update: refusing a version that cannot name a file: {}", ucStd(info.version));
        failAttempt(QStringLiteral("Couldn't create the download file."));
        return;
    }
    // Has to run before the new file is opened: the sweep's pattern also matches the name of the
    // download being written, and would take it for a leftover.
    sweepStaleTempFiles();
    // The sweep leaves links and files it could not delete. A link under this name is itself
    // removed here, not what it points to.
    QFile::remove(target);
    // Bytes go to a temporary file beside the target, and the target's name appears when the file
    // is committed. A broken transfer therefore leaves no partial build under the final name.
    m_saveFile = new QSaveFile(target);
    if (!m_saveFile->open(QIODevice::WriteOnly)) {
        delete m_saveFile;
        m_saveFile = nullptr;
        failAttempt(QStringLiteral("Couldn't create the download file."));
        return;
    }
    QNetworkRequest request = ucRequest(QUrl(info.url), m_currentVersion);
    // No data for this long ends the download: a stalled server never holds the update open.
    request.setTransferTimeout(m_stallMs);
    QNetworkReply* reply = m_network->get(request);
    // Kept so that cancelDownload, a failed write and the destructor can abort the transfer. The
    // guarded pointer turns null by itself if the reply is deleted.
    m_download = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateChecker::downloadProgress);
    replyreader::stream(
        reply, ReplyKind::Download, this,
        [this](const QByteArray& chunk) {
            // After the first refused write, chunks that still arrive before the abort are
            // dropped, which keeps the first reason for the message.
            if (!m_saveFile || !m_writeFailure.isEmpty())
                return;
            // A short write counts as a failure too: if 16384 bytes arrive and 10000 are taken,
            // the file already has a gap.
            if (m_saveFile->write(chunk) == chunk.size())
                return;
            // A full disk refuses every byte that follows: downloading the rest would only
            // make the trader wait for the same failure.
            m_writeFailure = writeRefusal(*m_saveFile);
            // Queued so that the reply is not aborted from inside its own chunk callback. The
            // pointer is tested again when the call runs, because the transfer may have ended by
            // then.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_download)
                        m_download->abort();
                },
                Qt::QueuedConnection);
        },
        [this, info, target](const ReplyEnd& end) { onDownloadEnded(end, info, target); });
}

// Finds the one cause to report, settles the file, and then either ends the attempt or begins
// verification. The order of the tests matters, because one event can show up as several symptoms.
void UpdateChecker::onDownloadEnded(const ReplyEnd& end, const UpdateInfo& info, const QString& target) {
    m_download = nullptr;
    QString failure;
    // Comes first because a refused write ends in an abort, which would otherwise be reported as a
    // silent server.
    if (!m_writeFailure.isEmpty()) {
        failure = QStringLiteral("couldn't save the file (%1)").arg(m_writeFailure);
        logFormatted(LogLevel::Warn, "update: the download of {} could not be written: {}", ucStd(info.version),
                     ucStd(m_writeFailure));
    } else if (end.refused) {
        failure = end.errorText;
    } else if (end.error != QNetworkReply::NoError) {
        // The transfer time-out ends a reply with the same error code as an abort. With no cancel
        // requested and write failures handled above, the stall limit is what remains: 60000 ms is
        // shown as "60 s".
        if (end.error == QNetworkReply::OperationCanceledError && !m_cancelRequested)
            failure = QStringLiteral("the server sent nothing for %1 s").arg(m_stallMs / 1000.0);
        else
            failure = end.errorText;
    } else if (m_saveFile) {
        if (!commitWhole(*m_saveFile))
            failure = QStringLiteral("couldn't save the file");
    }
    delete m_saveFile; // uncommitted, it leaves nothing behind
    m_saveFile = nullptr;
    // Tested ahead of the failure text, since a cancelled transfer also carries an error and would
    // be announced as a failed download. The cancel may also arrive after the commit, hence the
    // removal of the target.
    if (cancelledNow()) {
        QFile::remove(target);
        return;
    }
    if (!failure.isEmpty()) {
        failAttempt(QStringLiteral("Download failed: %1").arg(failure), target);
        return;
    }
    emit updateStatus(QStringLiteral(QT_TR_NOOP("Verifying…")));
    verifyDigest(info, target);
}

// Hashes the committed file as it lies on disk, not the bytes as they arrived, so damage done
// while saving is found as well. The worker's function captures just the path and touches no
// member of the checker.
void UpdateChecker::verifyDigest(const UpdateInfo& info, const QString& target) {
    update::offThread<QByteArray>(
        this, [target] { return update::sha256OfFile(target); },
        [this, info, target](const QByteArray& hex) {
            // A worker cannot be aborted like a transfer, so a cancel made during hashing takes
            // effect here, when the result arrives.
            if (cancelledNow()) {
                QFile::remove(target);
                return;
            }
            if (!update::digestMatches(info.sha256, hex)) {
                logFormatted(LogLevel::Warn, "update: checksum mismatch for {} — the download is removed",
                             ucStd(info.version));
                failAttempt(QStringLiteral("Update verification failed (checksum mismatch). Nothing was installed."),
                            target);
                return;
            }
            fetchSignature(info, target);
        });
}

// Runs after the digest has matched, so no signature is requested for a damaged download. The
// signature stays in memory and is not written beside the artifact.
void UpdateChecker::fetchSignature(const UpdateInfo& info, const QString& target) {
    // The signature's address is the artifact's with a suffix: a build at "app.dmg" has its
    // signature at "app.dmg.sig".
    QNetworkRequest request = ucRequest(QUrl(info.url + QStringLiteral(".sig")), m_currentVersion);
    request.setTransferTimeout(m_stallMs);
    QNetworkReply* reply = m_network->get(request);
    // The same member that held the artifact's transfer, so cancelDownload can abort this request
    // too.
    m_download = reply;
    // A signature is a few hundred bytes; anything far larger is not one.
    const ReplyBounds bounds{update::kMaxSignatureBytes};
    replyreader::read(
        reply, ReplyKind::UpdateSignature, this,
        [this, info, target](const ReplyEnd& end) {
            m_download = nullptr;
            if (cancelledNow()) {
                QFile::remove(target);
                return;
            }
            const int status = end.httpStatus;
            const QByteArray& signature = end.body;
            // A completed reply is not enough: a 404 with an error page has a body as well, and a
            // 200 may be empty. Both refuse the update.
            if (!end.ok() || status != 200 || signature.isEmpty()) {
                logFormatted(LogLevel::Warn, "update: no signature for the download ({}) — refusing the artifact",
                             !end.ok() ? ucStd(end.errorText) : "HTTP " + std::to_string(status));
                failAttempt(QStringLiteral("Update signature could not be verified. Nothing was installed."), target);
                return;
            }
            verifySignature(info, target, signature);
        },
        bounds);
}

// The last check before the install. Path, signature and key are captured by value, because the
// reply's body belongs to a callback that returns before the worker is done.
void UpdateChecker::verifySignature(const UpdateInfo& info, const QString& target, const QByteArray& signature) {
    const QByteArray key = update::trustedPublicKeyPem();
    update::offThread<QString>(
        this,
        [target, signature, key] {
            QString why;
            return update::verifyFileSignature(target, signature, key, &why) ? QString() : why;
        },
        [this, info, target](const QString& why) {
            // The last point at which a cancel is honoured; applyArtifact closes that door.
            if (cancelledNow()) {
                QFile::remove(target);
                return;
            }
            if (!why.isEmpty()) {
                logFormatted(LogLevel::Warn, "signature check rejected the downloaded update: {}", ucStd(why));
                failAttempt(QStringLiteral("Update signature could not be verified. Nothing was installed."), target);
                return;
            }
            applyArtifact(info, target);
        });
}

// Checks a file whose signature is already stored beside it, and does so on the calling thread.
// The download route does not pass through here. A signature that is missing, unreadable or over
// the size limit gives false.
bool UpdateChecker::verifyAuthenticode(const QString& path) {
    QByteArray signature;
    QString error;
    if (readStoredFile(path + QStringLiteral(".sig"), update::kMaxSignatureBytes, &signature, &error) !=
        StoredFileRead::Ok) {
        logFormatted(LogLevel::Warn, "signature check rejected the downloaded update: no signature beside {}",
                     ucStd(path));
        return false;
    }
    if (!update::verifyFileSignature(path, signature, update::trustedPublicKeyPem(), &error)) {
        logFormatted(LogLevel::Warn, "signature check rejected the downloaded update: {}", ucStd(error));
        return false;
    }
    return true;
}

void UpdateChecker::applyArtifact(const UpdateInfo& info, const QString& artifact) {
    // Set before the signal, so a slot that answers it with cancelDownload can no longer stop the
    // attempt.
    m_installing = true;
    emit aboutToApplyUpdate();
    {
        // Stored now because a successful install ends this process. The sync writes them out
        // before the restarted build could look for them.
        QSettings settings;
        settings.setValue(QStringLiteral("update/pendingNotes"), info.notes);
        settings.setValue(QStringLiteral("update/pendingNotesVersion"), info.version);
        settings.sync();
    }
    // Any kind other than "portable" takes the bundle route below.
    if (info.kind == QLatin1String("portable")) {
        auto* installer = new PortableInstaller(executablePath(), m_currentVersion, this);
        // The installer is the sender of this signal, so it is deleted later and not inside its
        // own callback. The artifact is removed on success and failure alike, unlike in the bundle
        // route.
        connect(installer, &UpdateInstaller::finished, this, [this, installer, artifact](bool ok, const QString& error) {
            installer->deleteLater();
            QFile::remove(artifact);
            if (!ok) {
                failAttempt(error);
                return;
            }
            m_downloadInFlight = false;
            emit updateStatus(QStringLiteral(QT_TR_NOOP("Restarting…")));
            quitApplication();
        });
        installer->install(artifact, true);
        return;
    }
    emit updateStatus(QStringLiteral(QT_TR_NOOP("Installing the update…")));
    // A copy, also captured by the handler below, which needs the tools after this method has
    // returned.
    const BundleTools tools = ucTools() ? *ucTools() : BundleTools();
    auto* installer = new BundleInstaller(tools, runningBundlePath(), tempDir(), m_currentVersion, this);
    connect(installer, &UpdateInstaller::finished, this,
            [this, installer, artifact, tools](bool ok, const QString& error) {
                installer->deleteLater();
                if (ok) {
                    QFile::remove(artifact);
                    m_downloadInFlight = false;
                    emit updateStatus(QStringLiteral(QT_TR_NOOP("Restarting…")));
                    quitApplication();
                    return;
                }
                // failAttempt is called below without a file to remove, which is what leaves the
                // disk image in place. The sweep of a later download clears it.
                logFormatted(LogLevel::Warn, "mac update: in-place install failed ({}) — opening the disk image",
                             ucStd(error));
                // The download stays for the trader, shown by the system.
                if (QProcess::startDetached(tools.open, {artifact}))
                    failAttempt(QStringLiteral("I couldn't replace the app in place (%1).\nThe new version is open in "
                                               "Finder: drag Quorvane Ravoziv into Applications, then start it again.")
                                    .arg(error));
                else
                    failAttempt(QStringLiteral("I couldn't replace the app in place (%1).\nThe new version was "
                                               "downloaded to %2; install it from there, then start it again.")
                                    .arg(error, artifact));
            });
    installer->install(artifact, true);
}

// Turns the asynchronous installer into a blocking call with a local event loop. It leaves the
// in-flight flags alone and does not quit the application; that is left to the caller.
bool UpdateChecker::installMacBundleFromDmg(const QString& dmgPath, QString* error, bool relaunch) {
    const BundleTools tools = ucTools() ? *ucTools() : BundleTools();
    BundleInstaller installer(tools, runningBundlePath(), tempDir(), m_currentVersion);
    bool done = false;
    bool ok = false;
    QString why;
    QEventLoop loop;
    connect(&installer, &UpdateInstaller::finished, &loop, [&](bool success, const QString& e) {
        done = true;
        ok = success;
        why = e;
        loop.quit();
    });
    installer.install(dmgPath, relaunch);
    // The installer may finish inside install(). Quitting a loop that is not yet running has no
    // effect, so entering it then would wait for a signal that has already gone.
    if (!done)
        loop.exec();
    // error may be null. On success it is emptied, so text from an earlier call does not linger.
    if (error)
        *error = ok ? QString() : why;
    return ok;
}

} // namespace quorvane
