/*
 * Polls one OANDA account over REST and turns the answers into signals. connectAccount stores the
 * credentials, opens a new round and starts the first reads, and a repeating timer then calls the
 * same two fetch methods. Both go through req, which picks the host, tells failures from usable
 * answers and hands the outcome to a callback. The round number ties an answer to the connect it
 * was asked under, and pause_ holds the fetches back while a rate limit lasts. The order body
 * builder stands apart from this and touches no session state.
 */
#include "trading/sessions/OandaSession.h"

#include "core/Translation.h"
#include "services/SharedNetworkAccess.h"
#include "trading/sessions/BrokerHosts.h"
#include "services/ReplyReader.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quorvane {

OandaSession::OandaSession(QObject* parent) : QObject(parent) { qRegisterMetaType<QJsonObject>(); }

// Callers must not count on done being called: it runs before req returns when there is no host,
// later when an answer arrives, and not at all if the session is gone or has connected again by
// then. On failure the error signal goes out first, then done gets false.
void OandaSession::req(const QByteArray& method, const QString& path, const QByteArray& body,
                       const std::function<void(const QJsonObject&, bool)>& done) {
    if (!network_)
        network_ = new OutsideNetworkAccess(this);
    QString why;
    const QUrl base =
        practice_
            ? brokerHostBase(QStringLiteral("oanda_practice"), QStringLiteral("https://api-fxpractice.oanda.com"), &why)
            : brokerHostBase(QStringLiteral("oanda_live"), QStringLiteral("https://api-fxtrade.oanda.com"), &why);
    if (base.isEmpty()) {
        emit errorOccurred(why);
        done({}, false);
        return;
    }
    // The two parts are joined as plain text, so path has to bring its own leading slash.
    QNetworkRequest request(QUrl(base.toString() + path));
    // A copy for the request, which the network thread keeps for as long as the request lives.
    request.setRawHeader("Authorization", QByteArray(bearer_.bytes().constData(), bearer_.bytes().size()));
    request.setRawHeader("Accept-Datetime-Format", "RFC3339");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = sendBrokerRequest(*network_, request, method, body);
    // The pointer turns null if the session is destroyed while the request is under way. The round
    // is copied at sending and compared on arrival: a request sent in round 3 and answered in
    // round 4 is dropped.
    QPointer<OandaSession> self(this);
    readBrokerReply(reply, this, [self, done, round = round_](const ReplyEnd& end, const QJsonDocument& doc) {
        // An answer to an earlier connect (another account, token or host) says nothing of this one.
        if (!self || round != self->round_)
            return;
        const int status = end.httpStatus;
        const QJsonObject obj = doc.isObject() ? doc.object() : QJsonObject();
        const bool netError = !end.ok();
        if (netError || status < 200 || status > 299) {
            // The broker's own message is preferred because it says most, then the transport
            // error, and the bare status is the last resort.
            const QString reason = obj.contains(QStringLiteral("errorMessage"))
                                       ? self->brokerWords(obj.value(QStringLiteral("errorMessage")).toString())
                                   : netError ? brokerReplyErrorText(end)
                                              : QStringLiteral("HTTP %1").arg(status);
            // Only this call can start a wait in pause_; elsewhere the session just reads or
            // clears it.
            emit self->errorOccurred(reason + holdForRateLimit(end, self->pause_, QStringLiteral("OANDA")));
            done(obj, false);
            return;
        }
        if (!doc.isObject()) {
            emit self->errorOccurred(brokerReplyNotJsonText(end));
            done(obj, false);
            return;
        }
        // A 2xx status alone is not success: a body that carries an error message still ends as a
        // failure.
        if (obj.contains(QStringLiteral("errorMessage"))) {
            emit self->errorOccurred(self->brokerWords(obj.value(QStringLiteral("errorMessage")).toString()));
            done(obj, false);
            return;
        }
        if (obj.contains(QStringLiteral("orderRejectTransaction"))) {
            const QJsonValue r =
                obj.value(QStringLiteral("orderRejectTransaction")).toObject().value(QStringLiteral("rejectReason"));
            emit self->errorOccurred(r.isString() ? self->brokerWords(r.toString()) : QStringLiteral("order rejected"));
            done(obj, false);
            return;
        }
        done(obj, true);
    });
}

// The scheme is 7 bytes long, as sizeof also counts the closing zero. "Bearer abc" is 10 bytes, so
// the last three are masked; a header of 7 bytes or fewer holds no token and gives an empty view.
QString OandaSession::brokerWords(const QString& text) const {
    // The broker's own words may echo the request, its token with it (the header less "Bearer ").
    static constexpr qsizetype kScheme = sizeof("Bearer ") - 1;
    const QByteArrayView header(bearer_.bytes());
    return maskedSecrets(text, {}, {header.size() > kScheme ? header.sliced(kScheme) : QByteArrayView()});
}

void OandaSession::connectAccount(const QString& token, const QString& accountId, bool practice,
                                  const QList<QString>& symbols) {
    // A wait one host or token was asked for says nothing of another: the live account after the
    // practice one, or another token, asks at once.
    // The token's own bytes are wiped with the header built from them, not left to the heap.
    QByteArray raw = token.toUtf8();
    QByteArray bearer = "Bearer " + raw;
    std::fill(raw.begin(), raw.end(), '\0');
    // This comparison has to come before the new values are stored, since both members still
    // describe the previous connect. With the same host and token the wait stays, so connecting
    // again does not cut a rate limit short.
    if (practice != practice_ || bearer != bearer_.bytes())
        pause_ = QDeadlineTimer();
    bearer_.set(bearer);
    std::fill(bearer.begin(), bearer.end(), '\0');
    accountId_ = accountId.trimmed();
    practice_ = practice;
    symbols_ = symbols;
    online_ = false;
    failures_ = 0;
    // Raised before the first request below, because req copies the number when it sends.
    ++round_;
    if (!network_)
        network_ = new OutsideNetworkAccess(this);
    emit statusChanged(QStringLiteral("Connecting\u2026"));
    // The wait is rounded up to whole seconds: 1200 ms reads as 2 and 1 ms as 1, so a running wait
    // is not shown as 0. The two fetches then return at once, and the timer asks again after the
    // wait has ended.
    if (!accountId_.isEmpty()) {
        // The same account still under its wait: the row says why nothing is asked yet.
        if (!pause_.hasExpired())
            emit errorOccurred(tr_("%1 asked for fewer requests; the next one goes in %2 s")
                                   .arg(QStringLiteral("OANDA"))
                                   .arg((pause_.remainingTime() + 999) / 1000));
        fetchAccount();
        fetchPositions();
    } else {
        // Without an account id the first one listed is taken. The reads start inside the callback
        // because their paths need that id; until it is known, the timer's fetches return at once.
        req("GET", QStringLiteral("/v3/accounts"), {}, [this](const QJsonObject& o, bool ok) {
            if (!ok)
                return;
            const QJsonArray accounts = o.value(QStringLiteral("accounts")).toArray();
            if (!accounts.isEmpty())
                accountId_ = accounts.first().toObject().value(QStringLiteral("id")).toString();
            if (accountId_.isEmpty()) {
                emit errorOccurred(QStringLiteral("no OANDA account found for this token"));
                return;
            }
            fetchAccount();
            fetchPositions();
        });
    }
    // The timer is built once, so a second connect does not add a second poll. Starting it again
    // restarts the interval, which is also when a changed pollMs_ takes effect.
    if (!pollTimer_) {
        pollTimer_ = new QTimer(this);
        connect(pollTimer_, &QTimer::timeout, this, [this] {
            fetchAccount();
            fetchPositions();
        });
    }
    pollTimer_->start(pollMs_);
}

// The summary alone decides whether the session counts as online. Status is emitted on a change
// only, not on each poll.
void OandaSession::fetchAccount() {
    if (accountId_.isEmpty() || !pause_.hasExpired())
        return;
    req("GET", QStringLiteral("/v3/accounts/%1/summary").arg(accountId_), {}, [this](const QJsonObject& o, bool ok) {
        if (ok) {
            failures_ = 0;
            if (!online_) {
                online_ = true;
                emit statusChanged(QStringLiteral("Live"));
            }
            emit accountUpdate(o.value(QStringLiteral("account")).toObject());
            return;
        }
        // The count before this failure is tested, so the third failure in a row takes the session
        // offline: before is 0, 1, then 2. One good answer sets the count back to 0.
        const int before = failures_++;
        if (before >= 2 && online_) {
            online_ = false;
            emit statusChanged(QStringLiteral("Reconnecting\u2026"));
        }
    });
}

// A failure here leaves the failure count and the online state alone, though req still reports it.
// The whole answer is passed on, whereas the account is unwrapped first.
void OandaSession::fetchPositions() {
    if (accountId_.isEmpty() || !pause_.hasExpired())
        return;
    req("GET", QStringLiteral("/v3/accounts/%1/openPositions").arg(accountId_), {},
        [this](const QJsonObject& o, bool ok) {
            if (ok)
                emit positionUpdate(o);
        });
}

// The sign of units carries the side. The absolute value is taken first, so a sell of 1000 and a
// sell of -1000 both give "-1000". Halves round away from zero: 2.5 becomes "3".
QJsonObject OandaSession::buildOrderBody(const QJsonObject& in) {
    const QString instrument = in.value(QStringLiteral("instrument")).toString();
    const QString side = in.value(QStringLiteral("side")).toString().toLower();
    const bool limit = in.value(QStringLiteral("type")).toString().toLower() == QLatin1String("limit");
    double units = std::fabs(in.value(QStringLiteral("units")).toDouble(0));
    if (side == QLatin1String("sell"))
        units = -units;
    // A limit order rests until cancelled (GTC), while a market order fills completely at once or
    // not at all (FOK).
    QJsonObject order{{QStringLiteral("type"), limit ? QStringLiteral("LIMIT") : QStringLiteral("MARKET")},
                      {QStringLiteral("instrument"), instrument},
                      {QStringLiteral("units"), QString::number(std::round(units), 'f', 0)},
                      {QStringLiteral("timeInForce"), limit ? QStringLiteral("GTC") : QStringLiteral("FOK")},
                      {QStringLiteral("positionFill"), QStringLiteral("DEFAULT")}};
    if (limit)
        order.insert(QStringLiteral("price"), QString::number(in.value(QStringLiteral("price")).toDouble(0), 'f', 5));
    return QJsonObject{{QStringLiteral("order"), order}};
}

// Runs without network or session, because the builder is static. Each case is tried even after
// one fails, so the report is complete; report may be null.
bool OandaSession::runSelfTest(QString* report) {
    struct Case {
        const char* name;
        QJsonObject input;
        std::function<bool(const QJsonObject&)> check;
    };
    const Case cases[] = {
        {"market buy shape",
         QJsonObject{{"instrument", "EUR_USD"}, {"side", "buy"}, {"units", 100}, {"type", "market"}},
         [](const QJsonObject& o) {
             return o["type"] == QLatin1String("MARKET") && o["units"] == QLatin1String("100") &&
                    o["timeInForce"] == QLatin1String("FOK") && o["positionFill"] == QLatin1String("DEFAULT") &&
                    !o.contains(QStringLiteral("price"));
         }},
        {"limit sell signed-units + price",
         QJsonObject{{"instrument", "USD_CAD"}, {"side", "sell"}, {"units", 1000}, {"type", "limit"}, {"price", 1.5}},
         [](const QJsonObject& o) {
             return o["units"] == QLatin1String("-1000") && o["type"] == QLatin1String("LIMIT") &&
                    o["timeInForce"] == QLatin1String("GTC") && o["price"] == QLatin1String("1.50000");
         }},
    };
    QString out;
    bool all = true;
    for (const Case& c : cases) {
        // The checks look at the inner object, so the "order" wrapper is taken off here.
        const bool pass = c.check(buildOrderBody(c.input).value(QStringLiteral("order")).toObject());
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
