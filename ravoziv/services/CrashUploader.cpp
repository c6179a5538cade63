// Crash logs into scrubbed reports, the consent pass and the upload; see CrashUploader.h.
#include "services/CrashUploader.h"
#include "services/SharedNetworkAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSysInfo>
#include <QUrl>
#include <QWidget>

#include "core/CrashLogger.h"
#include "core/CrashTrace.h"
#include "core/StoredFile.h"
#include "services/HeadlessRun.h"
#include "services/ReplyReader.h"
#include "services/ServiceAddress.h"
#include "services/crash_prompt.h"

namespace quorvane {

namespace {

constexpr char kCuEnabledKey[] = "telemetry/crashUploadEnabled";
constexpr char kCuConsentedKey[] = "telemetry/crashPromptConsented";
constexpr char kCuDismissedKey[] = "telemetry/crashPromptDismissed";
constexpr char kCuRefusedKey[] = "telemetry/crashUploadRefused";
constexpr int kCuTransferTimeoutMs = 12000;
// A crash log is a few kilobytes; the log ring makes it a few hundred at most.
constexpr qint64 kCuMaxLogBytes = 8 * 1024 * 1024;

CrashUploader::Asker& cuAsker() {
    static CrashUploader::Asker asker;
    return asker;
}

// The crash logs in the folder, newest first.
QFileInfoList cuCrashLogs() {
    const QDir dir(crashLogDir());
    if (!dir.exists())
        return {};
    return dir.entryInfoList({QStringLiteral("crash-*.log")}, QDir::Files | QDir::NoSymLinks, QDir::Time);
}

QString cuLoginNamePattern(const QString& name) { return QRegularExpression::escape(name); }

// The writer masks the secrets of a reason as it writes it. A log left by a build that did not
// holds them in the clear, and would send them, unasked when automatic sending is on: every
// reason is masked here by the same rule, which leaves the writer's own marks as they stand.
// Whether a reason was masked is never guessed from its text: an old build's reason may quote
// a mark-like text beside a secret in the clear.
QString cuMaskedReason(const QString& reason) { return QString::fromStdString(crash::redact(reason.toStdString())); }

} // namespace

CrashUploader::CrashUploader(const QString& appVersion, QObject* parent)
    : QObject(parent), m_appVersion(appVersion), m_network(new OutsideNetworkAccess(this)) {}

bool CrashUploader::isEnabled() { return QSettings().value(QLatin1String(kCuEnabledKey), false).toBool(); }

void CrashUploader::setEnabled(bool on) {
    QSettings settings;
    settings.setValue(QLatin1String(kCuEnabledKey), on);
    settings.sync();
}

void CrashUploader::markDismissed(const QList<QString>& fileNames) { remember(kCuDismissedKey, fileNames); }

void CrashUploader::setAskerForTesting(Asker asker) { cuAsker() = std::move(asker); }

QStringList CrashUploader::rememberedList(const char* key) { return QSettings().value(QLatin1String(key)).toStringList(); }

void CrashUploader::remember(const char* key, const QStringList& names) {
    if (names.isEmpty())
        return;
    QStringList list = rememberedList(key);
    for (const QString& name : names)
        if (!name.isEmpty() && !list.contains(name))
            list.append(name);
    while (list.size() > kMaxRemembered)
        list.removeFirst();
    QSettings settings;
    settings.setValue(QLatin1String(key), list);
    settings.sync();
}

QString CrashUploader::scrub(const QString& text) {
    QString out = text;
    // The home folder first, as a whole: "~" keeps the path readable.
    const QString home = QDir::homePath();
    if (home.size() > 1 && home != QLatin1String("/")) {
        const QRegularExpression homeAt(QRegularExpression::escape(home) + QStringLiteral("(?=[/\\\\\\s'\":]|$)"));
        out.replace(homeAt, QStringLiteral("~"));
    }
    // The account's names, wherever they appear, in any letter case.
    for (const char* variable : {"USERNAME", "USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (name.size() > 1)
            out.replace(QRegularExpression(cuLoginNamePattern(name), QRegularExpression::CaseInsensitiveOption),
                        QStringLiteral("<user>"));
    }
    // Other users' folders, and paths of a machine whose home is not this one's.
    static const QRegularExpression windowsUsers(QStringLiteral("([A-Za-z]:[\\\\/]+Users[\\\\/]+)[^\\\\/]+"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unixHomes(QStringLiteral("(/(?:home|Users)/)[^/\\s'\":]+"));
    out.replace(windowsUsers, QStringLiteral("\\1<user>"));
    out.replace(unixHomes, QStringLiteral("\\1<user>"));
    return out;
}

std::optional<CrashUploader::Report> CrashUploader::readReportText(const QByteArray& bytes) {
    QString reason;
    QString time;
    QStringList frames;
    Report report;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("reason: "))) {
            reason = cuMaskedReason(line.mid(8).trimmed());
        } else if (line.startsWith(QLatin1String("timestamp: "))) {
            time = line.mid(11).trimmed();
        } else if (line.startsWith(QLatin1String("harness: "))) {
            report.harness = true;
        } else if (line.startsWith(QLatin1String("  #"))) {
            if (frames.size() < kMaxFrames)
                frames.append(line.trimmed());
        }
    }
    if (reason.isEmpty() && frames.isEmpty())
        return std::nullopt;
    const qsizetype colon = reason.indexOf(QLatin1Char(':'));
    QString type = (colon >= 0 ? reason.left(colon) : reason).trimmed();
    if (type.isEmpty())
        type = QStringLiteral("crash");
    report.crashType = scrub(type).left(kMaxCrashType);
    QString message = QStringLiteral("reason: %1").arg(reason);
    if (!time.isEmpty())
        message += QStringLiteral("\ncrash-time: %1").arg(time);
    if (!frames.isEmpty())
        message += QStringLiteral("\nstack:\n%1").arg(frames.join(QLatin1Char('\n')));
    report.message = scrub(message).left(kMaxMessage);
    report.crashTime = time;
    return report;
}

std::optional<CrashUploader::Report> CrashUploader::buildReport(const QString& path) {
    QByteArray bytes;
    QString error;
    if (readStoredFile(path, kCuMaxLogBytes, &bytes, &error) != StoredFileRead::Ok)
        return std::nullopt;
    return readReportText(bytes);
}

QList<CrashUploader::Pending> CrashUploader::pendingCrashes(bool includeDismissed) {
    QList<Pending> result;
    if (isHarnessRun() || !QDir(crashLogDir()).exists())
        return result;
    const QStringList dismissedList = rememberedList(kCuDismissedKey);
    const QSet<QString> dismissed(dismissedList.cbegin(), dismissedList.cend());
    const QStringList refusedList = rememberedList(kCuRefusedKey);
    const QSet<QString> refused(refusedList.cbegin(), refusedList.cend());
    for (const QFileInfo& log : cuCrashLogs()) {
        if (result.size() >= kMaxLogs)
            break;
        const std::optional<Report> report = buildReport(log.absoluteFilePath());
        // A critical Qt message is recorded here but never offered.
        if (!report || report->harness || report->crashType == QLatin1String("qCritical"))
            continue;
        const bool turnedDown = refused.contains(log.fileName());
        if (!includeDismissed && (turnedDown || dismissed.contains(log.fileName())))
            continue;
        result.append(Pending{log.absoluteFilePath(), log.fileName(),
                              report->crashTime.isEmpty() ? log.fileName() : report->crashTime, report->crashType,
                              report->message, turnedDown});
    }
    return result;
}

QString CrashUploader::osName() {
    QString name = QSysInfo::prettyProductName();
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name.trimmed();
}

QString CrashUploader::payloadPreview(const QList<Pending>& entries, const QString& appVersion) {
    QString text;
    const QString os = osName();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        if (entries.size() > 1)
            text += QStringLiteral("--- report %1 of %2 ---\n").arg(i + 1).arg(entries.size());
        text += QStringLiteral("crashType:  %1\n").arg(entries.at(i).crashType);
        text += QStringLiteral("appVersion: %1\n").arg(appVersion);
        text += QStringLiteral("os:         %1\n").arg(os);
        text += QStringLiteral("message:\n%1\n").arg(entries.at(i).message);
    }
    return text;
}

QString CrashUploader::uploadUrl() { return serviceBaseUrl() + QStringLiteral("/api/support/ravoziv-crash"); }

void CrashUploader::scanAndUpload() {
    if (isHarnessRun())
        return;
    const QFileInfoList logs = cuCrashLogs();
    for (qsizetype i = 0; i < logs.size(); ++i) {
        const QString path = logs.at(i).absoluteFilePath();
        if (i >= kMaxLogs) {
            QFile::remove(path);
            continue;
        }
        const std::optional<Report> report = buildReport(path);
        if (!report || report->harness)
            QFile::remove(path);
    }
    const QList<Pending> pending = pendingCrashes(false);
    if (pending.isEmpty())
        return;
    if (isEnabled()) {
        for (const Pending& entry : pending)
            uploadOne(entry);
        return;
    }
    const QStringList consentedList = rememberedList(kCuConsentedKey);
    const QSet<QString> consented(consentedList.cbegin(), consentedList.cend());
    QList<Pending> toAsk;
    for (const Pending& entry : pending) {
        if (consented.contains(entry.fileName))
            uploadOne(entry); // agreed earlier; the file is still here because the send failed
        else
            toAsk.append(entry);
    }
    if (toAsk.isEmpty())
        return;
    QWidget* parentWidget = qobject_cast<QWidget*>(parent());
    const int answer =
        cuAsker() ? cuAsker()(toAsk, m_appVersion, parentWidget) : crash_prompt::ask(toAsk, m_appVersion, parentWidget);
    QStringList names;
    for (const Pending& entry : toAsk)
        names.append(entry.fileName);
    if (answer == 0) {
        remember(kCuDismissedKey, names);
        return;
    }
    if (answer == 2)
        setEnabled(true);
    remember(kCuConsentedKey, names);
    for (const Pending& entry : toAsk)
        uploadOne(entry);
}

bool CrashUploader::refusedForGood(int httpStatus) {
    // Only answers that judge the report itself: a 401, 403, 404 or 407 comes as readily from a
    // hotel's sign-in page, a proxy wanting a login or an endpoint mid-deploy, and passes.
    return httpStatus == 400 || httpStatus == 413 || httpStatus == 415 || httpStatus == 422;
}

void CrashUploader::uploadOne(const Pending& entry) {
    const QJsonObject payload{{QStringLiteral("kind"), QStringLiteral("ravoziv-crash")},
                              {QStringLiteral("crashType"), entry.crashType},
                              {QStringLiteral("message"), entry.message},
                              {QStringLiteral("appVersion"), m_appVersion},
                              {QStringLiteral("os"), osName()}};
    QNetworkRequest request{QUrl(uploadUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("QuorvaneRavoziv/%1").arg(m_appVersion));
    request.setRawHeader("Origin", defaultServiceBaseUrl().toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kCuTransferTimeoutMs);
    QNetworkReply* reply = m_network->post(request, QJsonDocument(payload).toJson(QJsonDocument::Compact));
    ++m_inFlight;
    const QString path = entry.path;
    const QString name = entry.fileName;
    replyreader::read(reply, ReplyKind::Acknowledgement, this, [this, path, name](const ReplyEnd& end) {
        --m_inFlight;
        const bool accepted = end.ok() && end.httpStatus == 200;
        // Anything but an acceptance leaves the log. A passing fault (no network, a time-out, a
        // server error, a rate limit) sends it again at the next start; a report the service
        // turned down for good is kept for a bug report but never sent again, or every start
        // would post the same refused report for as long as the log stays among the newest.
        if (accepted)
            QFile::remove(path);
        else if (refusedForGood(end.httpStatus))
            remember(kCuRefusedKey, {name});
        emit uploadFinished(name, accepted);
    });
}

} // namespace quorvane
