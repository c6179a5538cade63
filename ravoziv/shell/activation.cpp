// Usage events; see activation.h.
#include "shell/activation.h"

#include "core/Logging.h"
#include "core/LiveSettings.h"
#include "data/ServiceRequest.h"
#include "services/AuthToken.h"
#include "services/SharedNetworkAccess.h"
#include "services/ReplyReader.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

namespace quorvane::activation {
namespace {

// Milliseconds without progress after which Qt aborts a transfer. It is not a cap on the whole
// request, so a slow reply that keeps moving can last longer.
constexpr int kTransferTimeoutMs = 8000;
// Counted in UTF-16 units, as QString::left does: a detail of 250 units is sent as its first 200.
constexpr int kDetailLimit = 200;
constexpr int kPlatformTextLimit = 80;

// Shared by both reports. It adds no sign-in token: mark() attaches one itself, while launchPing()
// posts the request as it is and so also reports when nobody is signed in.
QNetworkRequest baseRequest(const char* userAgent) {
    QNetworkRequest request(QUrl(backendBaseUrl() + QStringLiteral("/api/panels/activation")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(userAgent));
    request.setRawHeader("Origin", "https://quorvane.com");
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

QString version() { return QCoreApplication::applicationVersion(); }

} // namespace

QString backendBaseUrl() { return serviceBaseUrl(); }

// The thread's shared manager: a manager of its own would start a network thread of its own at
// the launch ping.
QNetworkAccessManager* nam() { return sharedNetworkAccess(); }

// Created on first use and stored, so later calls and later launches report the same id. It shares
// the "activation/" prefix with the milestone flags, so no event may be named "installId": mark()
// would find or write its flag on this key.
QString installId() {
    const QString key = QStringLiteral("activation/installId");
    QString id = livesettings::value(key).toString();
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        livesettings::write(key, id);
    }
    return id;
}

void markBootPhase(const char* phase, bool flushNow) {
    livesettings::write(QStringLiteral("boot/lastPhase"), phase ? QString::fromUtf8(phase) : QString());
    // The phase tells the next launch how far this one got before a crash: on disk before
    // whatever comes next can crash.
    if (flushNow)
        livesettings::flushNow();
}

// The stored flag makes each event name a one-time matter, whatever its detail: a second call with
// the same event and another detail returns early.
void mark(const QString& event, const QString& detail) {
    if (event.isEmpty())
        return;
    const QString key = QStringLiteral("activation/") + event;
    if (livesettings::flag(key, false))
        return;
    // Written before the sign-in check and the post, so an event counts as used even when nothing
    // is sent. A milestone first reached while signed out, or whose delivery fails, is not sent
    // later.
    livesettings::write(key, true);
    if (currentAuthToken().isEmpty())
        return;

    QNetworkRequest request = baseRequest("QuorvaneRavoziv/Activation");
    // The token goes only where it cannot be read off the wire (https or this machine);
    // a milestone that cannot carry it is not sent at all.
    if (!attachBearer(request))
        return;
    QJsonObject body{{QStringLiteral("event"), event},
                     {QStringLiteral("version"), version()},
                     {QStringLiteral("install"), installId()}};
    if (!detail.isEmpty())
        body.insert(QStringLiteral("detail"), detail.left(kDetailLimit));
    QNetworkReply* reply = nam()->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // The event is captured by value because the reply ends after mark() has returned and the
    // caller's string may be gone.
    replyreader::read(reply, ReplyKind::Acknowledgement, nam(), [event](const ReplyEnd& end) {
        if (!end.ok())
            logFormatted(LogLevel::Info, "activation: {} not delivered ({})", event.toStdString(),
                         end.errorText.toStdString());
    });
}

void launchPing() {
    // Must be read before markBootPhase("start") overwrites it. If the last launch stored "shell",
    // this report carries "shell" as prev_phase; on a first launch it is empty and logged as
    // "n/a".
    const QString previous = livesettings::value(QStringLiteral("boot/lastPhase")).toString();
    markBootPhase("start");
    const QJsonObject body{
        {QStringLiteral("event"), QStringLiteral("launch")},
        {QStringLiteral("version"), version()},
        {QStringLiteral("install"), installId()},
        {QStringLiteral("os"), QSysInfo::prettyProductName().left(kPlatformTextLimit)},
        {QStringLiteral("kernel"),
         (QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion()).left(kPlatformTextLimit)},
        {QStringLiteral("arch"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("build_arch"), QSysInfo::buildCpuArchitecture()},
        {QStringLiteral("wine"), false},
        {QStringLiteral("prev_phase"), previous},
    };
    QNetworkReply* reply =
        nam()->post(baseRequest("QuorvaneRavoziv/Launch"), QJsonDocument(body).toJson(QJsonDocument::Compact));
    replyreader::read(reply, ReplyKind::Acknowledgement, nam(), [previous](const ReplyEnd& end) {
        if (!end.ok())
            logFormatted(LogLevel::Info, "launch ping not delivered ({})", end.errorText.toStdString());
        else
            logFormatted(LogLevel::Info, "launch ping delivered (previous launch reached: {})",
                         previous.isEmpty() ? std::string("n/a") : previous.toStdString());
    });
}

} // namespace quorvane::activation
