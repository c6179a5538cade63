/*
 * Polls a brokerage account over REST and turns each reply into signals. A connect stores the
 * credentials, raises the round number, asks for account and positions at once, then lets a timer
 * repeat both. The two fetches share one request path, which picks the host, adds the key headers
 * and calls back with parsed JSON and a success flag. A rate limit met by either fetch holds both
 * off until its wait ends. The order body builder and its self-test are static and touch none of
 * this state.
 */
#include "trading/sessions/AlpacaSession.h"

#include "core/Translation.h"
#include "services/SharedNetworkAccess.h"
#include "trading/sessions/BrokerHosts.h"
#include "services/ReplyReader.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace quorvane {

// Registered so the signals that carry a QJsonObject can also cross a queued connection.
AlpacaSession::AlpacaSession(QObject* parent) : QObject(parent) { qRegisterMetaType<QJsonObject>(); }

AlpacaSession::~AlpacaSession() = default;

// Calls `done` once with the outcome, except for a reply whose session is gone or whose round has
// passed: that one is dropped without a call. On failure errorOccurred is emitted before `done`,
// so callers only update their own state.
void AlpacaSession::req(const QByteArray& method, const QString& path, const QByteArray& body,
                        const std::function<void(const QJsonDocument&, bool)>& done) {
    if (!network_)
        network_ = new OutsideNetworkAccess(this);
    QString why;
    // The paper flag picks the setting's name and the default together, so an override for one
    // host leaves the other as it was.
    const QUrl base =
        paper_
            ? brokerHostBase(QStringLiteral("alpaca_paper"), QStringLiteral("https://paper-api.alpaca.markets"), &why)
            : brokerHostBase(QStringLiteral("alpaca_live"), QStringLiteral("https://api.alpaca.markets"), &why);
    // With no usable host nothing is sent and `done` runs before this call returns; fetchAccount
    // counts that as a failure like any other.
    if (base.isEmpty()) {
        emit errorOccurred(why);
        done({}, false);
        return;
    }
    // The base comes back without a trailing slash and each path starts with one, so joining the
    // two texts gives exactly one slash.
    QNetworkRequest request(QUrl(base.toString() + path));
    request.setRawHeader("APCA-API-KEY-ID", keyId_.toUtf8());
    // A copy for the request, which the network thread keeps for as long as the request lives.
    request.setRawHeader("APCA-API-SECRET-KEY", QByteArray(secret_.bytes().constData(), secret_.bytes().size()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = sendBrokerRequest(*network_, request, method, body);
    // The callers' `done` holds a bare pointer to the session, so this guard has to be checked
    // before `done` is touched. The round is copied at sending: a request sent in round 1 and
    // answered in round 2 is ignored.
    QPointer<AlpacaSession> self(this);
    readBrokerReply(reply, this, [self, done, round = round_](const ReplyEnd& end, const QJsonDocument& doc) {
        // An answer to an earlier connect (another account, token or host) says nothing of this one.
        if (!self || round != self->round_)
            return;
        const int status = end.httpStatus;
        // A refused reply is a failure even when its status is 2xx.
        if (!end.refused && status >= 200 && status <= 299) {
            // A null document means the body did not parse, so a 200 that carries a web page still
            // ends as a failure.
            if (!doc.isNull()) {
                done(doc, true);
                return;
            }
            emit self->errorOccurred(brokerReplyNotJsonText(end));
            done(doc, false);
            return;
        }
        // The reason is taken from the most specific source there is: the JSON body's message,
        // then the transport's error, then the bare status.
        const QJsonValue message = doc.object().value(QStringLiteral("message"));
        // The broker's own words may echo the request, its secret key with it.
        const QString reason = message.isString() ? maskedSecrets(message.toString(), {}, {self->secret_.bytes()})
                               : !end.ok()        ? brokerReplyErrorText(end)
                                                  : QStringLiteral("HTTP %1").arg(status);
        // Besides giving the text to append, this call starts or lengthens the wait in pause_.
        // Without a rate limit it adds nothing.
        emit self->errorOccurred(reason + holdForRateLimit(end, self->pause_, QStringLiteral("Alpaca")));
        done(doc, false);
    });
}

// May be called again at any time to switch account or host. The wait shown to the user is rounded
// up to whole seconds: 1200 ms left reads as 2 s, so it never promises too early a request.
void AlpacaSession::connectAccount(const QString& keyId, const QByteArray& secret, bool paper,
                                   const QList<QString>& symbols) {
    // A wait one host or key was asked for says nothing of another: the live account after the
    // paper one, or another key, asks at once.
    if (paper != paper_ || keyId != keyId_)
        pause_ = QDeadlineTimer();
    // Stored only after the comparison above, which needs the previous key and host.
    keyId_ = keyId;
    secret_.set(secret);
    paper_ = paper;
    symbols_ = symbols;
    online_ = false;
    failures_ = 0;
    // Raised before the fetches below, so they carry the new number while replies still on their
    // way keep the old one.
    ++round_;
    if (!network_)
        network_ = new OutsideNetworkAccess(this);
    emit statusChanged(QStringLiteral("Connecting\u2026"));
    // The same account still under its wait: the row says why nothing is asked yet.
    if (!pause_.hasExpired())
        emit errorOccurred(tr_("%1 asked for fewer requests; the next one goes in %2 s")
                               .arg(QStringLiteral("Alpaca"))
                               .arg((pause_.remainingTime() + 999) / 1000));
    // Under a wait both calls return without asking; the timer started below then asks on its
    // first tick after the wait.
    fetchAccount();
    fetchPositions();
    // Made and connected once. A second connect on a new timer or a new connection would double
    // the polling.
    if (!pollTimer_) {
        pollTimer_ = new QTimer(this);
        connect(pollTimer_, &QTimer::timeout, this, [this] {
            fetchAccount();
            fetchPositions();
        });
    }
    // Restarts the interval if the timer is already running. A changed poll interval takes effect
    // here, at the next connect.
    pollTimer_->start(pollMs_);
}

// Only this request moves online_ and failures_; the positions request leaves both alone.
void AlpacaSession::fetchAccount() {
    if (!pause_.hasExpired())
        return;
    req("GET", QStringLiteral("/v2/account"), {}, [this](const QJsonDocument& d, bool ok) {
        if (ok) {
            failures_ = 0;
            // "Live" is announced on the change to online, not on each poll.
            if (!online_) {
                online_ = true;
                emit statusChanged(QStringLiteral("Live"));
            }
            emit accountUpdate(d.isObject() ? d.object() : QJsonObject());
            return;
        }
        // Holds the count before this failure: the first two give 0 and 1 and the session stays
        // live, the third gives 2 and reports the reconnecting state. Polling goes on either way,
        // and one success sets the count back to 0.
        const int before = failures_++;
        if (before >= 2 && online_) {
            online_ = false;
            emit statusChanged(QStringLiteral("Reconnecting\u2026"));
        }
    });
}

void AlpacaSession::fetchPositions() {
    if (!pause_.hasExpired())
        return;
    // The signal carries an object, so the broker's array is wrapped under "items". On failure
    // nothing is emitted here, and listeners keep the positions they had.
    req("GET", QStringLiteral("/v2/positions"), {}, [this](const QJsonDocument& d, bool ok) {
        if (ok)
            emit positionUpdate(QJsonObject{{QStringLiteral("items"), d.isArray() ? d.array() : QJsonArray()}});
    });
}

// Quantity and price go out as strings. The quantity loses its sign, since the side alone gives
// the direction: -10 with "sell" becomes "10" and "sell".
QJsonObject AlpacaSession::buildOrderBody(const QJsonObject& in) {
    const bool limit = in.value(QStringLiteral("type")).toString().toLower() == QLatin1String("limit");
    const QJsonValue tif = in.value(QStringLiteral("tif"));
    QJsonObject o{
        {QStringLiteral("symbol"), in.value(QStringLiteral("symbol")).toString()},
        {QStringLiteral("qty"), QString::number(std::fabs(in.value(QStringLiteral("qty")).toDouble(0)), 'g', 10)},
        {QStringLiteral("side"), in.value(QStringLiteral("side")).toString().toLower()},
        {QStringLiteral("type"), limit ? QStringLiteral("limit") : QStringLiteral("market")},
        {QStringLiteral("time_in_force"), tif.isString() ? tif.toString() : QStringLiteral("day")}};
    // A market order has no limit_price key at all, which the first self-test case checks.
    if (limit)
        o.insert(QStringLiteral("limit_price"), QString::number(in.value(QStringLiteral("price")).toDouble(0), 'f', 2));
    return o;
}

// Runs fixed inputs through buildOrderBody, with no session or network needed. `report` may be
// null; the result is returned either way.
bool AlpacaSession::runSelfTest(QString* report) {
    struct Case {
        const char* name;
        QJsonObject input;
        std::function<bool(const QJsonObject&)> check;
    };
    const Case cases[] = {
        {"market buy shape", QJsonObject{{"symbol", "AAPL"}, {"side", "buy"}, {"qty", 10}, {"type", "market"}},
         [](const QJsonObject& o) {
             // Comparing with strings also pins the JSON type: a numeric 10 would not equal "10".
             return o["symbol"] == QLatin1String("AAPL") && o["qty"] == QLatin1String("10") &&
                    o["side"] == QLatin1String("buy") && o["type"] == QLatin1String("market") &&
                    o["time_in_force"] == QLatin1String("day") && !o.contains(QStringLiteral("limit_price"));
         }},
        {"limit sell + limit_price",
         QJsonObject{{"symbol", "MSFT"}, {"side", "sell"}, {"qty", 5}, {"type", "limit"}, {"price", 400}},
         [](const QJsonObject& o) {
             // An input price of 400 must come out with two decimals.
             return o["type"] == QLatin1String("limit") && o["limit_price"] == QLatin1String("400.00") &&
                    o["side"] == QLatin1String("sell");
         }},
    };
    QString out;
    bool all = true;
    for (const Case& c : cases) {
        const bool pass = c.check(buildOrderBody(c.input));
        // The case has already run by this point, so one failure does not keep later cases from
        // being reported.
        all = all && pass;
        out += QStringLiteral("[%1] %2\n")
                   .arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"), QString::fromLatin1(c.name));
    }
    out += QStringLiteral("RESULT: %1\n").arg(all ? QStringLiteral("ALL PASS") : QStringLiteral("FAILURES"));
    if (report)
        *report = out;
    return all;
}

} // namespace quorvane
