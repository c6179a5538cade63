// Where the REST and stream services of the broker sessions live: the published hosts, or a
// setting "brokerHosts/<name>" over them so tests and private gateways can point elsewhere.
// A credential never travels in clear: a plain "http" address is taken only for loopback.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QDeadlineTimer;
class QJsonDocument;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace quorvane {

struct ReplyEnd;

// The base address (no trailing slash), or an empty URL with *why when the setting names a
// clear-text address off this machine.
QUrl brokerHostBase(const QString& name, const QString& publishedDefault, QString* why = nullptr);

// Sends one request of a broker's REST service. The request carries credentials in its
// headers, so a redirect is never followed (it would hand them to whatever host it names),
// and every request is bounded so a silent host becomes an ordinary failure.
QNetworkReply* sendBrokerRequest(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& method,
                                 const QByteArray& body);

// Reads a reply of sendBrokerRequest through the reply reader under the broker's cap; `done`
// hears how it ended and its body as JSON, read on the reader's pool (an empty document when
// the reply failed or was refused).
void readBrokerReply(QNetworkReply* reply, QObject* context,
                     std::function<void(const ReplyEnd& end, const QJsonDocument& doc)> done);

// The transport's reason for a failed reply of sendBrokerRequest. A request the host never
// answered in time is "no answer from <host> within <n> s": the network layer calls it
// "Operation canceled", which tells the trader nothing. A refused reply says why it was.
QString brokerReplyErrorText(const ReplyEnd& end);

// What a trader is told of a successful reply whose body is not JSON, which a broker's API never
// sends: a web page (a proxy's, a hotel's or a sign-in page in the way), an empty body or one cut
// short. Such a reply is a failure, never an account with nothing in it.
QString brokerReplyNotJsonText(const ReplyEnd& end);

// The pause a broker's "429 Too Many Requests" asks for, in ms: its Retry-After in whole seconds
// (at most ten minutes), else 30 s; 0 for any other reply. A session asks nothing until it is over,
// where polling on would keep the limit on, or turn it into a ban.
int brokerRateLimitWaitMs(const ReplyEnd& end);
// Holds `pause` for the wait a 429 asks (never shortening a longer one) and returns what the
// trader reads after the broker's own reason; empty for any other reply.
QString holdForRateLimit(const ReplyEnd& end, QDeadlineTimer& pause, const QString& broker);

// The bound of every request (15 s); tests shorten it. A value of 0 or less restores it.
void setBrokerRequestTimeoutForTesting(int ms);

} // namespace quorvane
