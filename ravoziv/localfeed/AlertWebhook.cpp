// The alert webhook; see AlertWebhook.h.
#include "localfeed/AlertWebhook.h"

#include "core/Translation.h"

#include "localfeed/CollectionGate.h"
#include "localfeed/LocalFeeds.h"
#include "localfeed/LocalMarketCache.h"
#include "market/Instruments.h"
#include "services/SharedNetworkAccess.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <utility>

#include "services/ReplyReader.h"
#include "core/LiveSettings.h"

namespace quorvane {

namespace {

// Turns a fired alert into a JSON body and hands it to a receiver on this machine. postAlertFired
// checks the switch and the url, builds the body at once and queues it; a zero-delay timer then
// runs pump, which gives bodies to dispatch while a slot in m_inFlight is free. onReplyEnded frees
// the slot, records the outcome and pumps again, so the queue drains from one answer to the next.
// applyPreferences has to follow a change of the stored settings, and shutdown ends what is still
// open. The latest problem is kept in two forms, English and translated, which are set and cleared
// together.
const char* const kAwhEnabledKey = "localfeed/webhook_enabled";
const char* const kAwhUrlKey = "localfeed/webhook_url";
const char* const kAwhTimedOut = "quorvaneWebhookTimedOut";

// Parts of the payload that have nothing to show share this shape, so a reader can test
// "available" first and find the reason beside it.
QJsonObject awhUnavailable(const QString& reason) {
    return QJsonObject{{QStringLiteral("available"), false}, {QStringLiteral("reason"), reason}};
}

// Reads the resting sizes at the alert's price. Book alerts and multi-condition rules are turned
// away first, because neither names one price to look up.
QJsonObject awhAtLevel(const AlertEntry& entry, bool book, double firedPrice, const LocalMarketCache& cache) {
    if (book)
        return awhUnavailable(QStringLiteral("This alert watches the dealer book, not a price level, so there is no "
                                             "level to read the ladder at."));
    if (!entry.conditions.isEmpty())
        return awhUnavailable(QStringLiteral("This is a multi-condition rule — it names no single price level to read "
                                             "the ladder at."));
    const double level = entry.threshold > 0 ? entry.threshold : firedPrice;
    if (!(level > 0))
        return awhUnavailable(QStringLiteral("This alert has no single price level to read the ladder at."));
    // The cache fills the sizes and the book's time on success, or the reason on failure, and that
    // reason goes out unchanged.
    double bid = 0, ask = 0;
    int64_t bookMs = 0;
    QString why;
    if (!cache.sizesAtLevel(entry.symbol, level, &bid, &ask, &bookMs, &why))
        return awhUnavailable(why);
    return QJsonObject{{QStringLiteral("available"), true},
                       {QStringLiteral("price"), level},
                       {QStringLiteral("bidSize"), bid},
                       {QStringLiteral("askSize"), ask},
                       {QStringLiteral("asOfMs"), qint64(bookMs)}};
}

// The "orderFlow" part: only what the terminal's own cache recorded for the symbol.
QJsonObject buildOrderFlow(const AlertEntry& entry, bool book, double firedPrice, int64_t firedAtMs,
                           const LocalMarketCache* cache) {
    // The symbol goes in before the checks below, so it is present in the answer even when nothing
    // else is.
    QJsonObject flow{{QStringLiteral("symbol"), entry.symbol}};
    // Adds the refusal to the object begun above and returns a copy of it, which lets each early
    // exit be a single return.
    const auto unavailable = [&flow](const QString& reason) {
        flow.insert(QStringLiteral("available"), false);
        flow.insert(QStringLiteral("reason"), reason);
        return flow;
    };
    // A null cache is allowed and gives a payload that says so, instead of failing the whole
    // alert.
    if (!cache)
        return unavailable(QStringLiteral("No market data was available to read when this fired."));
    // Quote and tape are looked up apart, since a symbol may have one without the other. Either is
    // enough to go on, and the entry pointer may be null from here, so it is tested before use.
    LocalQuote q;
    const bool quoted = cache->quote(entry.symbol, &q);
    const LocalMarketCache::Entry* e = cache->entry(entry.symbol);
    if (!quoted && !(e && e->tapeStarted))
        return unavailable(QStringLiteral("I have no tape and no depth book for %1 this session, so there is no order "
                                          "flow to attach.")
                               .arg(entry.symbol));
    flow.insert(QStringLiteral("available"), true);

    // Book and tape carry their own "available" flag, so one can be missing while the part as a
    // whole is available.
    QJsonObject bookPart;
    if (quoted && q.hasBook) {
        bookPart = QJsonObject{{QStringLiteral("available"), true}};
        // The book's age is counted to the moment of firing, not to the moment of posting, so time
        // spent in the queue does not make it look older.
        stampAge(bookPart, q.bookMs, firedAtMs, AlertWebhook::kBookStaleAfterMs);
        insertBestQuote(bookPart, q, "bestBid", "bestBidSize", "bestAsk", "bestAskSize");
        // Written only for a crossed book; a reader takes a missing key as not crossed.
        if (q.crossed)
            bookPart.insert(QStringLiteral("crossedFrame"), true);
        bookPart.insert(QStringLiteral("atLevel"), awhAtLevel(entry, book, firedPrice, *cache));
        // Up to ten levels a side are asked for, and the number really used is sent along. With
        // none used the key is left out, so sums of zero are not sent as if they had been
        // measured.
        double bidSum = 0, askSum = 0;
        int used = 0;
        if (cache->topOfBook(entry.symbol, 10, &bidSum, &askSum, &used, nullptr) && used >= 1)
            bookPart.insert(QStringLiteral("topOfBook"), QJsonObject{{QStringLiteral("levelsPerSide"), used},
                                                                     {QStringLiteral("bidSize"), bidSum},
                                                                     {QStringLiteral("askSize"), askSum}});
    } else {
        bookPart = awhUnavailable(
            QStringLiteral("No depth book for %1 has reached the terminal this session.").arg(entry.symbol));
    }
    flow.insert(QStringLiteral("book"), bookPart);

    QJsonObject tape;
    // A started tape without a print counts as no tape, so zero volumes are not reported as a
    // reading.
    if (e && e->tapeStarted && e->prints > 0) {
        // Times are relative to the firing. With a tape begun at 1000, a last print at 4500 and a
        // firing at 5000, windowMs is 4000 and lastPrintAgeMs is 500; 120 bought against 80 sold
        // gives a delta of 40.
        tape = QJsonObject{
            {QStringLiteral("available"), true},
            {QStringLiteral("delta"), e->buyVolume - e->sellVolume},
            {QStringLiteral("buyVolume"), e->buyVolume},
            {QStringLiteral("sellVolume"), e->sellVolume},
            {QStringLiteral("prints"), qint64(e->prints)},
            {QStringLiteral("sinceMs"), qint64(e->tapeSinceMs)},
            {QStringLiteral("windowMs"), qint64(firedAtMs - e->tapeSinceMs)},
            {QStringLiteral("lastPrintMs"), qint64(e->tapeLastMs)},
            {QStringLiteral("lastPrintAgeMs"), qint64(firedAtMs - e->tapeLastMs)},
            {QStringLiteral("basis"),
             QStringLiteral("Cumulative buy minus sell volume over the prints this terminal received in the window "
                            "above. It is my own tape, not an exchange-published delta.")},
        };
        // The last trade comes from the quote and not from the tape entry, so it needs its own
        // check.
        if (quoted && q.hasTrade) {
            tape.insert(QStringLiteral("last"), q.lastPrice);
            tape.insert(QStringLiteral("lastSize"), q.lastSize);
            tape.insert(QStringLiteral("lastAtMs"), qint64(q.lastTradeMs));
        }
    } else {
        tape = awhUnavailable(QStringLiteral("No prints for %1 have reached the terminal this session.")
                                  .arg(e ? e->symbol : entry.symbol));
    }
    flow.insert(QStringLiteral("tape"), tape);
    return flow;
}

} // namespace

// Built at the first call and shared from then on. The constructor is private, so the queue and
// the counters exist once.
AlertWebhook& AlertWebhook::instance() {
    static AlertWebhook hook;
    return hook;
}

// Off until a value is stored. The setters below write the setting and do nothing more: queue,
// error and collection follow when applyPreferences runs.
bool AlertWebhook::prefEnabled() { return livesettings::value(QLatin1String(kAwhEnabledKey), false).toBool(); }
void AlertWebhook::setPrefEnabled(bool on) { QSettings().setValue(QLatin1String(kAwhEnabledKey), on); }
QString AlertWebhook::prefUrl() { return livesettings::value(QLatin1String(kAwhUrlKey)).toString(); }
// Trimmed on the way in, so blanks pasted around the url are not stored.
void AlertWebhook::setPrefUrl(const QString& url) { QSettings().setValue(QLatin1String(kAwhUrlKey), url.trimmed()); }

// Runs from the cheapest test to the most specific and stops at the first refusal, so one reason
// is reported. It is asked when settings are applied, when an alert fires and again just before
// the post. Both out parameters may be null.
bool AlertWebhook::validateWebhookUrl(const QString& input, QString* error, LocaleText* shown) {
    // The closure keeps the sentence pointer and translates when it runs, so the sentence has to
    // be a string literal or something else that lives as long. The same English text serves as
    // the error and as the translation key.
    const auto refuse = [error, shown](const char* sentence, const QString& arg = QString()) {
        // A null argument means the sentence has no placeholder, and arg() is then not called on
        // it.
        const auto fill = [arg](const QString& text) { return arg.isNull() ? text : text.arg(arg); };
        if (error)
            *error = fill(QString::fromUtf8(sentence));
        if (shown)
            *shown = LocaleText([sentence, fill] { return fill(tr_(sentence)); });
        return false;
    };
    const QString text = input.trimmed();
    if (text.isEmpty())
        return refuse(QT_TR_NOOP("Give me a url first, e.g. http://127.0.0.1:9000/quorvane."));
    // Strict mode refuses malformed text instead of repairing it, so what is judged here is what
    // was typed.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return refuse(QT_TR_NOOP("That isn't a url I can parse."));
    // An url without a scheme fails here too, since an empty scheme is not http.
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return refuse(QT_TR_NOOP("Plain http only. A receiver on your own machine has no certificate I could "
                                 "verify, so https here would be theatre."));
    if (!url.userInfo().isEmpty() || !url.password().isEmpty())
        return refuse(QT_TR_NOOP("Take the username and password out of the url — I never send credentials "
                                 "anywhere, including to you."));
    // QUrl gives an IPv6 host without its brackets, which is the form setAddress parses below.
    const QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty())
        return refuse(QT_TR_NOOP("The url has no host. Point it at 127.0.0.1."));
    QHostAddress address;
    // setAddress parses literal addresses and asks no name server, so the name localhost is
    // refused here as well.
    if (!address.setAddress(host))
        return refuse(QT_TR_NOOP("Use the literal address 127.0.0.1 (or ::1) rather than a hostname — a name can "
                                 "be re-pointed off this machine later, and your alerts would follow it."));
    if (!address.isLoopback())
        return refuse(QT_TR_NOOP("%1 isn't on this machine. Alert webhooks go to loopback only."), url.host());
    // QUrl answers -1 when no port is written, and an explicit 0 is refused with it. Port 80 has
    // to be spelled out, because the http default is not assumed.
    if (url.port() <= 0)
        return refuse(QT_TR_NOOP("Add the port your receiver listens on, e.g. http://127.0.0.1:9000/quorvane."));
    return true;
}

// Fills the sentence once for the English text and again inside the closure for the translated
// one. The closure outlives this call, so it holds the argument by value and needs a sentence of
// static lifetime.
void AlertWebhook::setLastError(const char* sentence, const QString& arg) {
    const auto fill = [arg](const QString& text) { return arg.isNull() ? text : text.arg(arg); };
    setLastError(fill(QString::fromUtf8(sentence)), LocaleText([sentence, fill] { return fill(tr_(sentence)); }));
}

// Both forms are replaced in one place, so the notice and the English text describe the same
// problem. The caller emits statusChanged.
void AlertWebhook::setLastError(const QString& english, const LocaleText& shown) {
    m_lastError = english;
    m_lastErrorShown = shown;
}

void AlertWebhook::clearLastError() {
    m_lastError.clear();
    m_lastErrorShown.clear();
}

// Adds first and then drops from the front, so the newest body is kept. With a bound of 32 and 32
// waiting, the queue grows to 33, the oldest goes and the dropped count rises by one. A null queue
// or a bound below one adds nothing and counts nothing.
void AlertWebhook::pushBounded(QQueue<QByteArray>* queue, const QByteArray& body, int bound, uint64_t* dropped) {
    if (!queue || bound <= 0)
        return;
    queue->enqueue(body);
    while (queue->size() > bound) {
        queue->dequeue();
        if (dropped)
            ++*dropped;
    }
}

// Uses nothing but its arguments and what it reads from the cache, and changes no state of the
// webhook. Where a price or detail is missing it writes null with a reason, so a reader can tell a
// missing value from a zero.
QJsonObject AlertWebhook::buildPayload(const AlertEntry& entry, double firedPrice, int64_t firedAtMs,
                                       const LocalMarketCache* cache) {
    const bool book = AlertEntry::isBookAlert(entry);
    QJsonObject alert{{QStringLiteral("id"), entry.id},
                      {QStringLiteral("symbol"), entry.symbol},
                      {QStringLiteral("kind"), book ? QStringLiteral("book") : QStringLiteral("price")},
                      {QStringLiteral("rule"), AlertEntry::ruleSummary(entry)},
                      {QStringLiteral("basis"), AlertEntry::basisLabel(entry)}};
    if (!entry.note.isEmpty())
        alert.insert(QStringLiteral("note"), entry.note);
    QJsonObject trigger;
    // A book alert has no tripping price, so price is an explicit null and the before and after
    // values travel in "detail" instead.
    if (book) {
        trigger.insert(QStringLiteral("price"), QJsonValue::Null);
        if (entry.firedDetail.isEmpty()) {
            trigger.insert(QStringLiteral("detail"), QJsonValue::Null);
            trigger.insert(QStringLiteral("reason"),
                           QStringLiteral("This book alert reached me without its before/after values."));
        } else {
            trigger.insert(QStringLiteral("detail"), entry.firedDetail);
        }
    } else {
        // A future trades below zero (CL at -37.63): its print there is the price that tripped the
        // alert, and its line there the threshold.
        if (isMarketPriceOf(firedPrice, entry.symbol)) {
            trigger.insert(QStringLiteral("price"), firedPrice);
        } else {
            trigger.insert(QStringLiteral("price"), QJsonValue::Null);
            trigger.insert(QStringLiteral("reason"),
                           QStringLiteral("The evaluator didn't hand me the price that tripped this one."));
        }
        // A rule with several conditions has no single threshold, so the key is left out; the rule
        // text above still describes the alert.
        if (entry.conditions.isEmpty() && isMarketPriceOf(entry.threshold, entry.symbol))
            trigger.insert(QStringLiteral("threshold"), entry.threshold);
    }
    return QJsonObject{{QStringLiteral("event"), QStringLiteral("alert.fired")},
                       {QStringLiteral("schema"), 1},
                       {QStringLiteral("source"), QStringLiteral("quorvane-desktop")},
                       {QStringLiteral("firedAtMs"), qint64(firedAtMs)},
                       {QStringLiteral("alert"), alert},
                       {QStringLiteral("trigger"), trigger},
                       {QStringLiteral("orderFlow"), buildOrderFlow(entry, book, firedPrice, firedAtMs, cache)}};
}

// Returns without waiting for the network. The body is built here and not at dispatch, so an alert
// that waits in the queue still carries the order flow of the moment it fired.
void AlertWebhook::postAlertFired(const AlertEntry& entry, double firedPrice) {
    if (!prefEnabled())
        return;
    QString error;
    LocaleText shown;
    if (!validateWebhookUrl(prefUrl(), &error, &shown)) {
        // Repeated alerts against the same bad url would repeat the same notice, so the signal
        // goes out when the reason changes. These alerts are neither queued nor counted as failed.
        if (error != m_lastError) {
            setLastError(error, shown);
            emit statusChanged();
        }
        return;
    }
    const int64_t firedAtMs = QDateTime::currentMSecsSinceEpoch();
    const QByteArray body = QJsonDocument(buildPayload(entry, firedPrice, firedAtMs, &LocalMarketCache::instance()))
                                .toJson(QJsonDocument::Compact);
    // The bound covers waiting bodies; a post already open has left the queue and cannot be
    // dropped by it.
    pushBounded(&m_queue, body, kQueueBound, &m_dropped);
    // Several alerts fired in one pass of the event loop share one pump. The flag is cleared
    // before pump runs, so an alert that arrives later can schedule the next one.
    if (!m_pumpScheduled) {
        m_pumpScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_pumpScheduled = false;
            pump();
        });
    }
}

// Reached from the zero timer and after an ended post. The first test makes it harmless to call
// with nothing waiting or with the slot taken.
void AlertWebhook::pump() {
    if (m_queue.isEmpty() || m_inFlight.size() >= kMaxInFlight)
        return;
    // The url is read now, so bodies queued before a change of address go to the new one.
    const QString url = prefUrl();
    // dispatch adds to m_inFlight only when a post has started. If the url is refused the loop
    // therefore goes on and empties the queue: five waiting bodies become five failures, not a
    // queue that is stuck.
    while (!m_queue.isEmpty() && m_inFlight.size() < kMaxInFlight)
        dispatch(m_queue.dequeue(), url);
}

void AlertWebhook::dispatch(const QByteArray& body, const QString& url) {
    QString error;
    LocaleText shown;
    // The setting may have changed since the alert was queued, so it is checked again before
    // anything is sent.
    if (!validateWebhookUrl(url, &error, &shown)) {
        ++m_failed;
        setLastError(error, shown);
        emit statusChanged();
        return;
    }
    // Created at the first post, and again after a shutdown has dropped it. Without a proxy the
    // body goes straight to the loopback address.
    if (!m_nam) {
        m_nam = new OutsideNetworkAccess(this);
        m_nam->setProxy(QNetworkProxy::NoProxy);
    }
    QNetworkRequest request(QUrl(url.trimmed(), QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Following a redirect could carry the alert to an address that validateWebhookUrl has not
    // seen. A 3xx therefore arrives as a plain status and counts as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A receiver's cookie would otherwise come back with the next alert: nothing is stored or sent.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = m_nam->post(request, body);
    if (!reply) {
        ++m_failed;
        setLastError(QT_TR_NOOP("I couldn't start the post at all."));
        emit statusChanged();
        return;
    }
    // Recorded before the reader is attached, so onReplyEnded finds the slot it has to free.
    m_inFlight.insert(reply);
    // The timer is a child of the reply and dies with it, so it cannot fire on a deleted reply.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply] {
        // The abort reads as a cancel; the trader is told the receiver took too long.
        reply->setProperty(kAwhTimedOut, true);
        reply->abort();
    });
    timer->start(kPostTimeoutMs);
    // Only the answer's status counts: the reader ends the post once it is in, so a body sent
    // without end, or held open, costs neither memory nor the alerts queued behind it.
    replyreader::read(reply, ReplyKind::WebhookAnswer, this, [this](const ReplyEnd& end) { onReplyEnded(end); });
}

void AlertWebhook::onReplyEnded(const ReplyEnd& end) {
    // The slot has to be free before pump runs below; with one post allowed at a time, the next
    // alert would otherwise not start.
    m_inFlight.remove(end.reply);
    // The status is the receiver's answer: a 2xx has taken the alert, whatever the body would
    // have done after it.
    const int status = end.httpStatus;
    // With no answer the status is below 1 and falls in here too. A 302 is reported as the
    // receiver's answer, while a missing status leads on to the timeout or the network error.
    if (status < 200 || status > 299) {
        ++m_failed;
        const bool timedOut = end.reply && end.reply->property(kAwhTimedOut).toBool();
        if (status >= 1) {
            setLastError(QT_TR_NOOP("Your receiver answered %1."), QString::number(status));
        } else if (timedOut) {
            const QString seconds = QString::number(kPostTimeoutMs / 1000);
            // The English text is one sentence, while the translated one is put together from two,
            // so its outer part is shared with the network error below. kPostTimeoutMs of 2000
            // gives "2" here.
            setLastError(QStringLiteral("Couldn't reach your receiver — no answer within %1 s.").arg(seconds),
                         LocaleText([seconds] {
                             return tr_("Couldn't reach your receiver — %1.")
                                 .arg(tr_("no answer within %1 s").arg(seconds));
                         }));
        } else {
            // The network layer's own words for what went wrong are kept as it gave them.
            setLastError(QT_TR_NOOP("Couldn't reach your receiver — %1."), end.errorText);
        }
    } else {
        ++m_sent;
        // A delivered alert clears the earlier problem, so the error describes the latest outcome
        // and not the history; m_failed keeps the count.
        clearLastError();
    }
    emit statusChanged();
    pump();
}

// Brings the webhook in line with the stored settings. The collection gate comes first because it
// depends on the switch alone, so collection follows it even when the url is refused.
void AlertWebhook::applyPreferences() {
    refreshCollectionGate();
    if (prefEnabled()) {
        QString error;
        LocaleText shown;
        if (validateWebhookUrl(prefUrl(), &error, &shown)) {
            clearLastError();
        } else {
            setLastError(error, shown);
            // Waiting bodies have nowhere to go with a refused url. They are discarded here
            // without being added to the dropped or failed counts.
            m_queue.clear();
        }
        emit statusChanged();
        return;
    }
    const bool hadQueued = !m_queue.isEmpty();
    // pump does not look at the switch, so emptying the queue is what keeps waiting alerts from
    // going out after it is turned off. A post already open runs to its end.
    m_queue.clear();
    clearLastError();
    if (hadQueued)
        emit statusChanged();
}

// The queue is emptied before the aborts, so an ended reply that comes back through onReplyEnded
// finds nothing more to post.
void AlertWebhook::shutdown() {
    m_queue.clear();
    // The set is moved out first, so the loop runs over its own copy while onReplyEnded may remove
    // from the member.
    const QSet<QNetworkReply*> inFlight = std::exchange(m_inFlight, {});
    for (QNetworkReply* reply : inFlight)
        reply->abort();
    if (m_nam) {
        // Deleted from the event loop and not at once, as its replies may still be finishing. The
        // null pointer lets a later dispatch create a new one.
        m_nam->deleteLater();
        m_nam = nullptr;
    }
}

} // namespace quorvane
