/*
 * Gives broker sessions their common REST steps: resolve a host, send with a time limit, read the
 * reply as JSON, and word what went wrong. The time limit is stored on the reply when it is sent,
 * and the error text reads it back from there. Rate-limit waits are kept in a deadline the caller
 * owns, which the caller must check before it asks again.
 */
#include "trading/sessions/BrokerHosts.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

#include "data/StreamSilence.h"
#include "services/ReplyReader.h"
#include "services/RetryAfter.h"

namespace quorvane {

namespace {

constexpr int kBrokerRequestTimeoutMs = 15000;

// Returns a reference to one process-wide value, so the testing setter writes through it and later
// requests use the new bound.
int& brokerRequestTimeoutMs() {
    static int ms = kBrokerRequestTimeoutMs;
    return ms;
}

const char* const kBrokerTimeoutProperty = "brokerRequestTimeoutMs";

} // namespace

QUrl brokerHostBase(const QString& name, const QString& publishedDefault, QString* why) {
    QString text = QSettings().value(QStringLiteral("brokerHosts/%1").arg(name), publishedDefault).toString().trimmed();
    // Callers append paths that begin with a slash, so trailing ones are removed here.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http") && scheme != QLatin1String("wss") &&
         scheme != QLatin1String("ws"))) {
        if (why)
            *why = QStringLiteral("the address set for %1 is not usable").arg(name);
        return {};
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) {
        // A host name gives a null QHostAddress, so "localhost" is compared by name and only
        // literal addresses go through isLoopback.
        const QHostAddress host(url.host());
        const bool loopback = url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
        if (!loopback) {
            if (why)
                *why = QStringLiteral("the address set for %1 is not encrypted; only https is used off this machine")
                           .arg(name);
            return {};
        }
    }
    return url;
}

QNetworkReply* sendBrokerRequest(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& method,
                                 const QByteArray& body) {
    // Redirects are not followed, so the key headers are not carried to another host. A 3xx comes
    // back as the reply's own status and fails a 2xx check.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(brokerRequestTimeoutMs());
    QNetworkReply* reply = nullptr;
    // deleteResource takes no body, so a DELETE that has one goes out as a custom request.
    if (method == "GET")
        reply = network.get(request);
    else if (method == "POST")
        reply = network.post(request, body);
    else if (method == "PUT")
        reply = network.put(request, body);
    else if (method == "DELETE" && body.isEmpty())
        reply = network.deleteResource(request);
    else
        reply = network.sendCustomRequest(request, method, body);
    // The sessions never cancel a request of their own, so a cancelled reply is one that ran
    // out of time.
    reply->setProperty(kBrokerTimeoutProperty, brokerRequestTimeoutMs());
    return reply;
}

QString brokerReplyErrorText(const ReplyEnd& end) {
    if (end.refused)
        return end.errorText;
    // Read from the reply rather than the current setting, so the text names the bound this
    // request ran under.
    const QVariant bound = end.reply->property(kBrokerTimeoutProperty);
    if (end.error == QNetworkReply::OperationCanceledError && bound.isValid())
        return noAnswerText(end.reply->url().host(), bound.toInt());
    return end.errorText;
}

QString brokerReplyNotJsonText(const ReplyEnd& end) {
    // Trimmed first, so a body of blanks or line breaks counts as empty.
    const QByteArray body = end.body.trimmed();
    if (body.isEmpty())
        return QStringLiteral("%1 answered with nothing where its data should be").arg(end.reply->url().host());
    const QByteArray type = end.reply->header(QNetworkRequest::ContentTypeHeader).toByteArray().toLower();
    // Either sign is enough: a page sent with the wrong content type is still known by its opening
    // bracket.
    if (body.startsWith('<') || type.contains("html"))
        return QStringLiteral("%1 answered with a web page, not its data (a proxy or a sign-in page in the way?)")
            .arg(end.reply->url().host());
    return QStringLiteral("%1 answered with %2 bytes that are not its data").arg(end.reply->url().host()).arg(body.size());
}

// Any status other than 429 gives 0, which holdForRateLimit reads as no wait.
int brokerRateLimitWaitMs(const ReplyEnd& end) {
    if (end.httpStatus != 429)
        return 0;
    return static_cast<int>(rateLimitWaitMs(end.httpStatus, end.reply->rawHeader("Retry-After")));
}

QString holdForRateLimit(const ReplyEnd& end, QDeadlineTimer& pause, const QString& broker) {
    const int wait = brokerRateLimitWaitMs(end);
    if (wait <= 0)
        return {};
    // The wait only grows. With 20 s left, a reply asking for 5 s changes nothing, while one
    // asking for 60 s moves the end out to 60 s. The text below tells the time that results, not
    // the one this reply asked for.
    if (pause.remainingTime() < wait)
        pause.setRemainingTime(wait);
    return fewerRequestsText(broker, pause.remainingTime());
}

// A body that does not parse reaches `done` as a null document, which is how callers tell it from
// real data.
void readBrokerReply(QNetworkReply* reply, QObject* context,
                     std::function<void(const ReplyEnd& end, const QJsonDocument& doc)> done) {
    replyreader::readParsed(
        reply, ReplyKind::BrokerRest, context, [](const QByteArray& body) { return QJsonDocument::fromJson(body); },
        std::move(done));
}

// Zero or a negative value restores the default of 15000 ms. Replies already sent keep their
// bound.
void setBrokerRequestTimeoutForTesting(int ms) { brokerRequestTimeoutMs() = ms > 0 ? ms : kBrokerRequestTimeoutMs; }

} // namespace quorvane
