#include "trading/route/LiveRoute.h"

#include "core/LocaleText.h"
#include "core/Logging.h"
#include "core/SessionEventLog.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "engine_bridge/CancelOrderResult.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/ModifyOrderResult.h"
#include "engine_bridge/SubmitOrderResult.h"
#include "trading/panels/OrdersModel.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"
#include "journal/commission.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "market/SessionClock.h"
#include "voice/SquawkEngine.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorvane {

namespace {

std::string lrStd(const QByteArray& b) { return b.toStdString(); }

bool lrSideIsBuy(int side) { return side == 0; }

// A report's own side, for fills on orders this registry never sent.
bool lrFixSideIsBuy(char side) { return side == '1' || side == '3'; }

QString lrSideText(int side) {
    return side == 0 ? QStringLiteral("BUY") : (side == 1 ? QStringLiteral("SELL") : QStringLiteral("SHORT"));
}

// The one-row orders snapshot the engine checks a cancel or a replace against: the route's own
// record is the truth here. A replace also names the time in force it must keep.
QByteArray lrSnapshot(const QString& id, int side, const char* tif) {
    QJsonObject row{{QStringLiteral("id"), id},
                    {QStringLiteral("status"), QStringLiteral("WORKING")},
                    {QStringLiteral("side"), side == 0 ? QStringLiteral("BUY") : QStringLiteral("SELL")}};
    if (tif)
        row.insert(QStringLiteral("tif"), QLatin1String(tif));
    return QJsonDocument(QJsonObject{{QStringLiteral("orders"), QJsonArray{row}}}).toJson(QJsonDocument::Compact);
}

// The trade date a report belongs to: TradeDate(75) when sent, else the futures trade day of
// its TransactTime(60); empty when it says neither, so it never looks like a new day.
QString lrTradeDate(const FixExecution& e) {
    const QByteArray d = e.tradeDate.trimmed();
    if (d.size() == 8 && QDate::fromString(QString::fromLatin1(d), QStringLiteral("yyyyMMdd")).isValid())
        return QString::fromLatin1(d);
    const QString t = QString::fromLatin1(e.transactTime.trimmed());
    QDateTime at = QDateTime::fromString(t, QStringLiteral("yyyyMMdd-HH:mm:ss.zzz"));
    if (!at.isValid())
        at = QDateTime::fromString(t, QStringLiteral("yyyyMMdd-HH:mm:ss"));
    if (!at.isValid())
        return {};
    at.setTimeZone(QTimeZone::utc());
    const auto ymd = futuresTradeDay(at.toSecsSinceEpoch());
    return QDate(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                 static_cast<int>(static_cast<unsigned>(ymd.day())))
        .toString(QStringLiteral("yyyyMMdd"));
}

// An order of ours is keyed by its ClOrdID chain, never by the broker's OrderID alone: the key
// of the booking (and of its journal row) then differs for every order we sent, whatever the
// counterparty's counters did.
ExecutionKey lrKey(const FixExecution& e, const QByteArray& execId, const QByteArray& ourOrder) {
    const QByteArray brokerKey = e.orderId.isEmpty() ? e.clOrdId : e.orderId;
    return ExecutionKey{execId,          ourOrder.isEmpty() ? brokerKey : ourOrder, e.clOrdId, e.origClOrdId,
                        lrTradeDate(e), ourOrder};
}

// Whether a report repeating a booked ExecID says what the booked one said: the same lots at
// the same price with the same filled quantity of the order (unknown for older bookings).
bool lrSaysTheSame(const BookedExecution& booked, const FixExecution& e) {
    const auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)); };
    return booked.qty == static_cast<int>(std::llround(e.lastQty)) && same(booked.price, e.lastPx) &&
           (booked.cumQty < 0 || same(booked.cumQty, e.cumQty));
}

// A reused ExecID on the same order is booked under the id and the filled quantity it brought,
// so its own replay is found again and no booking takes another's place.
ExecutionKey lrRepeatKey(ExecutionKey key, const FixExecution& e) {
    key.execId += "~cum" + QByteArray::number(e.cumQty, 'g', 15);
    return key;
}

// The journal's import key of a fill: the same for a replay of it, different for a reused
// ExecID on another order or another day.
QString lrImportKey(const ExecutionKey& k) {
    QString key = QStringLiteral("FIX:%1@%2").arg(QString::fromUtf8(k.execId), QString::fromUtf8(k.orderKey));
    if (!k.tradeDate.isEmpty())
        key += QLatin1Char('/') + k.tradeDate;
    return key;
}

} // namespace

LiveRoute::LiveRoute(JournalDb& db, TradeStore& store, QObject* parent)
    : QObject(parent), db_(db), store_(store), registry_(db) {
    qRegisterMetaType<quorvane::FixExecution>();
    qRegisterMetaType<quorvane::FixCancelReject>();
    readJournal();
    connect(&store_, &TradeStore::storeReset, this, &LiveRoute::readJournalOpenedLate);
}

void LiveRoute::readJournal() {
    journalRead_ = db_.isOpen();
    book_ = registry_.loadBook();
    // Whatever this book says was built before this run; only a positions check confirms it.
    registry_.setBookVerified(false);
    unknownAtStart_ = registry_.markUnansweredUnknown();
    if (unknownAtStart_ > 0)
        logFormatted(LogLevel::Warn,
                     "LiveRoute: {} order(s) sent before the restart were never answered - marked unknown, not re-sent",
                     unknownAtStart_);
}

void LiveRoute::readJournalOpenedLate() {
    // A journal that could not be opened at the start (another program held it, its folder
    // took no write) is read once it opens: a fill netted into the empty book of the start
    // would write that book over the position the file holds.
    if (journalRead_ || !db_.isOpen())
        return;
    registry_.ensureSchema();
    readJournal();
    logFormatted(LogLevel::Info, "LiveRoute: the journal opened after the start - the live book was read from it");
}

LiveRoute::~LiveRoute() = default;

void LiveRoute::attach(FixSession* session) {
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    session_ = session;
    if (!session)
        return;
    connections_.append(connect(session, &FixSession::executionDetail, this, &LiveRoute::handleExecution));
    connections_.append(connect(session, &FixSession::cancelRejected, this, &LiveRoute::handleCancelReject));
    connections_.append(connect(session, &FixSession::brokerRejected, this, &LiveRoute::handleMessageRejected));
    connections_.append(connect(session, &FixSession::reconciliationCompleted, this, &LiveRoute::handleReconciliation));
    connections_.append(connect(session, &FixSession::stateChanged, this, [this](FixSession::State st) {
        if (st == FixSession::State::Online)
            onLoggedOn();
    }));
    connections_.append(connect(session, &FixSession::unansweredAtLogon, this, &LiveRoute::markUnanswered));
    // A fill the journal could not take while an import or another program held it is asked
    // for once the journal is free, not left off the book until the next logon.
    connections_.append(connect(&store_, &TradeStore::fillsWelcomeAgain, session, &FixSession::askAgainForUnbooked));
    connections_.append(connect(&db_, &JournalDb::writeLockReleased, session, &FixSession::askAgainForUnbooked));
    // So is one the journal could not take at all (no file at the start, a refusal) once writes
    // reach the file again.
    connections_.append(connect(&store_, &TradeStore::journalSavingChanged, session, [session](bool saving) {
        if (saving)
            session->askAgainForUnbooked();
    }));
    QPointer<LiveRoute> self(this);
    session->setLocalOrdersProvider(
        [self] { return self ? self->localWorkingOrders() : QList<FixSession::LocalWorkingOrder>{}; });
    session->setLocalPositionsProvider(
        [self] { return self ? self->localPositions() : QList<FixSession::LocalPosition>{}; });
    forgetSettledQuestions();
}

void LiveRoute::forgetSettledQuestions() {
    if (!session_)
        return;
    for (const QByteArray& id : session_->unansweredOrders()) {
        if (registry_.pending(id))
            continue; // a cancel or change of ours the broker has not answered
        const std::optional<RegisteredOrder> row = registry_.byClOrdId(id);
        if (!row)
            continue; // not an order this route can speak for
        const bool ended = !orderStatusIsOpen(row->status) && row->status != OrderStatus::Unknown;
        const bool answered = row->acked &&
                              (row->status == OrderStatus::Working || row->status == OrderStatus::PartiallyFilled) &&
                              !registry_.hasPendingFor(id);
        if (!ended && !answered)
            continue;
        logFormatted(LogLevel::Info, "LiveRoute: {} is {} here - the session no longer asks about it", lrStd(id),
                     orderStatusText(row->status).toLower().toStdString());
        session_->forgetUnanswered(id);
    }
}

void LiveRoute::setOrdersModel(OrdersModel* model) {
    orders_ = model;
    if (!model)
        return;
    // Every order still open, and every one whose fate is unknown: an order that may be working
    // at the broker is listed until it is settled, whichever way the panel was (re)filled.
    for (const RegisteredOrder& o : registry_.all())
        if (orderStatusIsOpen(o.status) || o.status == OrderStatus::Unknown)
            mirrorToPanel(o);
}

bool LiveRoute::online() const { return session_ && session_->state() == FixSession::State::Online; }

void LiveRoute::alarm(const QString& text) {
    logFormatted(LogLevel::Critical, "LiveRoute: ALARM {}", text.toStdString());
    emit routeAlarm(text);
}

bool LiveRoute::refuseStillWorking(bool cancel, const QByteArray& clOrdId, const QString& reason, QString* why) {
    const QString id = QString::fromUtf8(clOrdId);
    alarm(cancel ? tr_("I did not send that cancel (%1) — %2. YOUR ORDER IS STILL WORKING AT THE BROKER. Nothing is "
                       "queued: take it off on the broker's own screen, or try again.")
                       .arg(id, reason)
                 : tr_("I did not send that change (%1) — %2. THE ORIGINAL ORDER IS UNCHANGED AND STILL WORKING AT "
                       "THE BROKER. Nothing is queued: fix it on the broker's own screen, or try again.")
                       .arg(id, reason));
    if (why)
        *why = cancel ? tr_("Cancel not sent for %1 — %2; the order is still working").arg(id, reason)
                      : tr_("Modify not sent for %1 — %2; the order is unchanged and still working").arg(id, reason);
    return false;
}

void LiveRoute::mirrorToPanel(const RegisteredOrder& row) {
    if (!orders_)
        return;
    const QString id = QString::fromUtf8(row.clOrdId);
    if (!orders_->rowByOrderId(id)) {
        if (!orderStatusIsOpen(row.status) && row.status != OrderStatus::Unknown)
            return;
        OrderRow r;
        r.orderId = id;
        r.symbol = row.symbol;
        r.side = row.side;
        r.status = row.status;
        r.qty = row.qty;
        r.filledQty = row.cumQty;
        r.limitPrice = row.price;
        r.stopPrice = row.stopPx;
        r.avgPrice = row.avgPx;
        r.type = row.ordType;
        r.tif = row.timeInForce; // -1: not recorded, shown blank rather than guessed
        r.placedMs = row.createdMs;
        orders_->upsert(r);
        return;
    }
    orders_->applyStatusUpdate(id, row.status, row.cumQty, row.avgPx);
}

RouteAnswer LiveRoute::submit(const OrderIntent& intent) {
    RouteAnswer a;
    const QString symbol = intent.symbol.trimmed().toUpper();
    if (symbol.isEmpty() || intent.qty < 1) {
        a.refusal = LocaleText::fromEnglish("Order refused — a symbol and a quantity of at least 1 are needed");
        return a;
    }
    if (const auto prior = registry_.byIntentKey(intent.intentKey)) {
        // The same intent twice (a double click, a retried call): the first one stands.
        a.duplicate = true;
        a.clOrdId = prior->clOrdId;
        logFormatted(LogLevel::Warn, "LiveRoute: intent {} already sent as {} - nothing sent again",
                     intent.intentKey.toStdString(), lrStd(prior->clOrdId));
        return a;
    }
    if (const auto unknown = unknownOrderOn(symbol)) {
        // Whatever that order did at the broker is not known: a new one could double the
        // position. The trader settles it, or the broker's answer does.
        a.refusal = LocaleText([id = QString::fromUtf8(unknown->clOrdId), symbol] {
            return tr_("Order refused — order %1 on %2 is unknown (it may be working at the broker). Settle it "
                       "first: the broker's own screen says whether it is working.")
                .arg(id, symbol);
        });
        return a;
    }
    if (entryGate_ && entryGate_(intent.action, symbol, lrSideIsBuy(intent.side), intent.qty)) {
        // The action is the route's English label (the risk gate keys on it); the trader reads it
        // in the desk's language.
        a.refusal =
            LocaleText([action = intent.action] { return tr_("%1 refused by the risk limits").arg(tr_(action)); });
        return a;
    }
    if (!online()) {
        a.refusal = LocaleText::fromEnglish("Broker session offline — order not sent");
        return a;
    }
    const FixSessionConfig& cfg = session_->config();
    RegisteredOrder row;
    QByteArray message;
    {
        JournalTransaction tx(db_);
        const quint64 number = registry_.takeOrderNumber();
        if (!tx.ok() || number == 0) {
            a.refusal = LocaleText::fromEnglish("The order could not be recorded — nothing was sent");
            return a;
        }
        try {
            const QByteArray now = FixSession::fixSendingTimeUtc();
            SubmitOrderResult r = SubmitOrderResult::call(
                symbol.toUtf8(), static_cast<unsigned char>(intent.side), intent.qty, intent.price, intent.stopPx,
                static_cast<unsigned char>(intent.ordType), static_cast<unsigned char>(intent.timeInForce), number,
                cfg.senderCompId, cfg.targetCompId, now, now);
            if (!r || r.status() != 0) {
                a.refusal = LocaleText(
                    [code = r.status()] { return tr_("Order refused by the order rules (code %1)").arg(code); });
                return a;
            }
            message = r.fixMessage();
            row.clOrdId = r.clOrdId();
        } catch (const EngineError& e) {
            // The engine's own words stay as it gave them.
            a.refusal = LocaleText([why = e.message] { return tr_("Order refused — %1").arg(why); });
            return a;
        }
        row.intentKey = intent.intentKey;
        row.symbol = symbol;
        row.side = intent.side;
        row.qty = intent.qty;
        row.ordType = intent.ordType;
        row.price = intent.price;
        row.stopPx = intent.stopPx;
        row.timeInForce = intent.timeInForce;
        row.status = OrderStatus::PendingNew;
        row.createdMs = row.updatedMs = QDateTime::currentMSecsSinceEpoch();
        // The id is on disk before the bytes leave: a crash after the send finds it.
        if (!registry_.insert(row) || !tx.commit()) {
            a.refusal = LocaleText::fromEnglish("The order could not be recorded — nothing was sent");
            return a;
        }
    }
    if (!session_->sendOrder(message, row.clOrdId)) {
        row.status = OrderStatus::Rejected;
        row.acked = true;
        registry_.update(row);
        a.refusal = LocaleText::fromEnglish("Broker session offline — order not sent");
        return a;
    }
    a.sent = true;
    a.clOrdId = row.clOrdId;
    mirrorToPanel(row);
    SessionEventLog::instance().record(SessionEventKind::OrderSubmit, symbol,
                                       QStringLiteral("%1 %2 LIVE %3")
                                           .arg(lrSideText(intent.side))
                                           .arg(intent.qty)
                                           .arg(QString::fromUtf8(row.clOrdId)));
    return a;
}

bool LiveRoute::requestCancel(const QByteArray& clOrdId, QString* why) {
    const QString idText = QString::fromUtf8(clOrdId);
    const auto row = registry_.byClOrdId(clOrdId);
    auto refuse = [&](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (!row)
        return refuse(tr_("Cancel requested for %1 — order not found").arg(idText));
    if (!orderStatusIsOpen(row->status) && row->status != OrderStatus::Unknown)
        return refuse(tr_("Cancel rejected for %1 — order already complete").arg(idText));
    if (!session_)
        return refuse(tr_("Broker session offline — cancel not sent"));
    const FixSessionConfig& cfg = session_->config();
    quint64 number = 0;
    {
        JournalTransaction tx(db_);
        number = registry_.takeOrderNumber();
        if (!tx.commit() || number == 0)
            return refuseStillWorking(true, clOrdId, tr_("the journal could not record it"), why);
    }
    const QByteArray ordersJson = lrSnapshot(idText, row->side, nullptr);
    QByteArray message;
    try {
        const QByteArray now = FixSession::fixSendingTimeUtc();
        CancelOrderResult r =
            CancelOrderResult::call(clOrdId, row->symbol.toUtf8(), static_cast<unsigned char>(row->side), row->qty,
                                    number, cfg.senderCompId, cfg.targetCompId, now, now, ordersJson);
        if (!r)
            return refuseStillWorking(true, clOrdId, tr_("it could not be built"), why);
        switch (r.status()) {
        case 0:
            message = r.fixMessage();
            break;
        case 1:
            return refuse(tr_("Cancel rejected for %1 — order not found").arg(idText));
        case 2:
            return refuse(tr_("Cancel rejected for %1 — order already complete").arg(idText));
        case 3:
            return refuse(tr_("Cancel rejected for %1").arg(idText));
        default:
            return refuseStillWorking(true, clOrdId, tr_("it could not be built"), why);
        }
    } catch (const EngineError&) {
        return refuseStillWorking(true, clOrdId, tr_("it could not be built"), why);
    }
    // The cancel's own id, as the encoder names it: a confirmation without OrigClOrdID(41)
    // carries only this one.
    const QByteArray cancelId = "cxl-" + clOrdId + "-" + QByteArray::number(number);
    registry_.insertPending({cancelId, clOrdId, false, 0, 0});
    if (!session_->sendOrder(message, clOrdId)) {
        registry_.removePending(cancelId);
        return refuse(tr_("Broker session offline — cancel not sent"));
    }
    RegisteredOrder next = *row;
    next.status = OrderStatus::PendingCancel;
    registry_.update(next);
    mirrorToPanel(next);
    if (why)
        *why = tr_("Cancel requested for %1").arg(idText);
    return true;
}

bool LiveRoute::requestModify(const QByteArray& clOrdId, double price, QString* why) {
    const QString idText = QString::fromUtf8(clOrdId);
    const auto row = registry_.byClOrdId(clOrdId);
    auto refuse = [&](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (!row)
        return refuse(tr_("Modify requested for %1 — order not found").arg(idText));
    if (!orderStatusIsOpen(row->status))
        return refuse(tr_("Modify rejected for %1 — order already complete").arg(idText));
    if (row->ordType == 0)
        return refuse(tr_("Modify rejected for %1 — a market order has no price to move").arg(idText));
    if (!isMarketPriceOf(price, row->symbol))
        return refuse(canTradeBelowZero(row->symbol)
                          ? tr_("Modify rejected for %1 — the new price must be above 0 or, as this market "
                                "trades there, below it")
                                .arg(idText)
                          : tr_("Modify rejected for %1 — the new price must be above 0").arg(idText));
    static const char* const kTifTexts[] = {"DAY", "GTC", "IOC", "FOK"};
    if (row->timeInForce < 0 || row->timeInForce > 3)
        return refuse(tr_("Modify rejected for %1 — its time in force was not recorded; cancel it and enter it again")
                          .arg(idText));
    // Refused by the session itself while it is not online, as a cancel is: it is the session
    // that warns the trader the original order is still working at the broker.
    if (!session_)
        return refuse(tr_("Broker session offline — modify not sent"));
    const FixSessionConfig& cfg = session_->config();
    quint64 number = 0;
    {
        JournalTransaction tx(db_);
        number = registry_.takeOrderNumber();
        if (!tx.commit() || number == 0)
            return refuseStillWorking(false, clOrdId, tr_("the journal could not record it"), why);
    }
    // A stop order moves its trigger; a limit or stop-limit order moves its limit.
    const bool stopOnly = row->ordType == 2;
    const double newPrice = stopOnly ? row->price : price;
    const double newStop = stopOnly ? price : row->stopPx;
    const QByteArray ordersJson = lrSnapshot(idText, row->side, kTifTexts[row->timeInForce]);
    QByteArray message;
    try {
        const QByteArray now = FixSession::fixSendingTimeUtc();
        ModifyOrderResult r = ModifyOrderResult::call(
            clOrdId, row->symbol.toUtf8(), static_cast<unsigned char>(row->side), row->qty, newPrice, newStop,
            static_cast<unsigned char>(row->ordType), number, cfg.senderCompId, cfg.targetCompId, now, now, ordersJson);
        if (!r)
            return refuseStillWorking(false, clOrdId, tr_("it could not be built"), why);
        if (r.status() != 0)
            return refuse(tr_("Modify rejected for %1 (code %2)").arg(idText, QString::number(r.status())));
        message = r.fixMessage();
    } catch (const EngineError& e) {
        logFormatted(LogLevel::Warn, "LiveRoute: replace of {} not built: {}", lrStd(clOrdId), e.message.toStdString());
        return refuseStillWorking(false, clOrdId, tr_("it could not be built"), why);
    }
    // The replace's own id, as the encoder names it: the broker's confirmation carries it.
    const QByteArray newId = "rep-" + clOrdId + "-" + QByteArray::number(number);
    registry_.insertPending({newId, clOrdId, true, newPrice, newStop});
    if (!session_->sendOrder(message, newId)) {
        registry_.removePending(newId);
        return refuse(tr_("Broker session offline — modify not sent"));
    }
    logFormatted(LogLevel::Info, "LiveRoute: replace {} of {} sent at {}", lrStd(newId), lrStd(clOrdId), price);
    if (why)
        *why = tr_("Modify requested for %1").arg(idText);
    return true;
}

bool LiveRoute::notBooked(const FixExecution& e, const QString& said) {
    if (e.msgSeqNum == 0 || e.msgSeqNum != heldSeq_)
        alarm(said.arg(QString::fromUtf8(e.clOrdId)));
    heldSeq_ = e.msgSeqNum;
    // The broker is asked for the report again once the journal takes writes, or at the next
    // logon, whichever comes first; its ExecID books it once.
    if (session_)
        session_->keepUnbooked(e.msgSeqNum);
    return false;
}

void LiveRoute::notRecorded(const FixExecution& e) {
    notBooked(e, tr_("Your broker's report on order %1 could not be written to the journal; I ask for it again as "
                     "soon as the journal takes writes again, or at the next logon. Check the order on the broker's "
                     "own screen."));
}

bool LiveRoute::applyFillLocked(const QString& symbol, bool buy, int qty, double price, double fee, int feeSource,
                                const QString& orderId, double intentPrice, const QString& importKey) {
    LiveBookMap next = book_;
    applyLiveFillToBook(&next, symbol, buy, qty, price);
    if (!registry_.saveBookEntry(symbol, next))
        return false;
    if (!store_.recordFillAt(symbol, buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), qty, price, fee, orderId,
                             intentPrice, liveAccount(), QDateTime::currentMSecsSinceEpoch(), QString(), importKey,
                             feeSource, QString()))
        return false;
    book_ = std::move(next);
    return true;
}

bool LiveRoute::bookFill(const FixExecution& e, const RegisteredOrder* row, const QByteArray& importId) {
    const QString symbol = row ? row->symbol : e.symbol.trimmed().toUpper();
    const bool buy = row ? lrSideIsBuy(row->side) : lrFixSideIsBuy(e.side);
    const int qty = static_cast<int>(std::llround(e.lastQty));
    if (symbol.isEmpty() || qty < 1 || !isMarketPriceOf(e.lastPx, symbol))
        return false;
    ExecutionKey key = lrKey(e, importId, row ? registry_.chainRoot(row->clOrdId) : QByteArray());
    const LiveBookMap before = book_;
    const auto refused = [&] {
        return notBooked(e, tr_("A fill on order %1 could not be written to the journal. Check the position on the "
                                "broker's own screen."));
    };
    JournalTransaction tx(db_);
    if (!tx.ok())
        return refused();
    int lots = qty;
    std::optional<BookedExecution> repeated;
    if (const std::optional<BookedExecution> booked = registry_.execution(key)) {
        // The ExecID names a fill already booked on this order. A replay says again what that
        // report said; a counterparty that restarted its counter reuses the id for a new fill
        // of a resting order, and then the order's CumQty shows what is not booked yet.
        const ExecutionKey later = lrRepeatKey(key, e);
        const std::optional<BookedExecution> bookedLater = registry_.execution(later);
        if (lrSaysTheSame(*booked, e) || (bookedLater && lrSaysTheSame(*bookedLater, e))) {
            logFormatted(LogLevel::Info, "LiveRoute: fill {} on {} was booked before - not booked again",
                         lrStd(importId), lrStd(e.clOrdId));
            return false;
        }
        repeated = booked;
        const int onOrder = registry_.bookedOnOrder(key);
        lots = static_cast<int>(std::llround(e.cumQty)) - onOrder;
        const QString orderId = QString::fromUtf8(e.clOrdId);
        // Prices in the symbol's own digits, as the ladder shows them: a coin's 0.00001234
        // never reads "1.234e-05", an ES 5001.5 reads "5001.50".
        const QString said = QStringLiteral("%1 @ %2").arg(qty).arg(priceStrForSymbol(e.lastPx, symbol));
        const QString first = QStringLiteral("%1 @ %2").arg(booked->qty).arg(priceStrForSymbol(booked->price, symbol));
        if (lots < 1) {
            tx.rollback();
            logFormatted(LogLevel::Warn,
                         "LiveRoute: ExecID {} on {} repeated with new quantities ({}, CumQty {}) but nothing "
                         "beyond the {} booked lots - not booked",
                         lrStd(importId), lrStd(e.clOrdId), said.toStdString(), e.cumQty, onOrder);
            alarm(tr_("Your broker reported a fill on order %1 (%2, %3 filled in all) under execution id %4, which it "
                      "had already used on this order for %5. The order's filled quantity shows nothing beyond the "
                      "%6 I had booked, so I booked nothing. Check the order and the position on the broker's own "
                      "screen.")
                      .arg(orderId, said, sizeStr(e.cumQty), QString::fromUtf8(importId), first,
                           QString::number(onOrder)));
            return false;
        }
        key = later;
    }
    const std::optional<BookedExecution> reused = registry_.sameExecIdOnOtherOrder(key);
    const ResolvedFee fee = resolveFillFee(symbol, lots, e.hasCommission, e.commission, loadCommissionSchedule());
    BookedExecution booked{key.execId, e.clOrdId, e.execType, symbol, buy, lots, e.lastPx, {}, false};
    booked.orderKey = key.orderKey;
    booked.tradeDate = key.tradeDate;
    booked.cumQty = e.cumQty;
    const bool ok = registry_.insertExecution(booked) &&
                    applyFillLocked(symbol, buy, lots, e.lastPx, fee.fee, fee.source, QString::fromUtf8(e.clOrdId),
                                    row ? row->price : 0.0, lrImportKey(key));
    if (!ok || !tx.commit()) {
        book_ = before;
        logFormatted(LogLevel::Error, "LiveRoute: fill {} on {} could not be booked", lrStd(importId),
                     lrStd(e.clOrdId));
        return refused();
    }
    if (!row)
        logFormatted(LogLevel::Warn,
                     "LiveRoute: fill {} for an order this route never sent ({}) booked from the report",
                     lrStd(importId), lrStd(e.clOrdId));
    if (repeated) {
        alarm(tr_("Your broker reported a fill on order %1 (%2 %3 @ %4, %5 filled in all) under execution id %6, "
                  "which it had already used on this order for %7 @ %8. Its filled quantity shows %9 more than I "
                  "had booked; I booked those at %4. Check the order and the position on the broker's own screen: "
                  "a broker that restarted its counter reuses ids.")
                  .arg(QString::fromUtf8(e.clOrdId), buy ? QStringLiteral("BUY") : QStringLiteral("SELL"),
                       QString::number(qty), priceStrForSymbol(e.lastPx, symbol), sizeStr(e.cumQty),
                       QString::fromUtf8(importId), QString::number(repeated->qty),
                       priceStrForSymbol(repeated->price, symbol), QString::number(lots)));
    }
    if (reused) {
        // Booked all the same: dropping it would leave the book short of a real fill.
        alarm(tr_("Your broker used execution id %1 for a fill on order %2 (%3 %4 @ %5), but the same id was already "
                  "booked for order %6 (%7 @ %8). I booked the new fill as its own. Check both orders on the broker's "
                  "own screen: a broker that restarted its counter reuses ids.")
                  .arg(QString::fromUtf8(importId), QString::fromUtf8(e.clOrdId),
                       buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), QString::number(qty),
                       priceStrForSymbol(e.lastPx, symbol), QString::fromUtf8(reused->clOrdId),
                       QString::number(reused->qty),
                       priceStrForSymbol(reused->price, reused->symbol.isEmpty() ? symbol : reused->symbol)));
    }
    SessionEventLog::instance().record(SessionEventKind::Fill, symbol,
                                       QStringLiteral("%1 %2 @ %3")
                                           .arg(buy ? QStringLiteral("BUY") : QStringLiteral("SELL"))
                                           .arg(lots)
                                           .arg(QString::number(e.lastPx, 'g', 15)));
    emit fillBooked(symbol, buy, lots, e.lastPx, key.execId);
    return true;
}

bool LiveRoute::reverseFill(const FixExecution& e, bool thenBook, const RegisteredOrder* row) {
    const LiveBookMap before = book_;
    const ExecutionKey key = lrKey(e, e.execId, row ? registry_.chainRoot(row->clOrdId) : QByteArray());
    const auto refusedCorrection = [&] {
        return notBooked(e, tr_("A fill correction on order %1 could not be written. Check the position on the "
                                "broker's own screen."));
    };
    JournalTransaction tx(db_);
    if (!tx.ok())
        return refusedCorrection();
    if (registry_.hasExecution(key))
        return false; // this bust or correction was applied before
    // The fill it names is on the same order; its date may be an earlier one.
    ExecutionKey refKey = key;
    refKey.execId = e.execRefId;
    refKey.tradeDate.clear();
    const auto ref = registry_.execution(refKey);
    const QString symbol = ref ? ref->symbol : (row ? row->symbol : e.symbol.trimmed().toUpper());
    const bool buy = ref ? ref->buy : (row ? lrSideIsBuy(row->side) : lrFixSideIsBuy(e.side));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString orderId = QString::fromUtf8(e.clOrdId);
    bool ok = true;
    if (!ref || ref->reversed || ref->qty < 1) {
        alarm(tr_("The broker %1 a fill (%2) on order %3 that I had not booked; nothing was reversed. Check the "
                  "position on the broker's own screen.")
                  .arg(thenBook ? tr_("corrected") : tr_("cancelled"), QString::fromUtf8(e.execRefId), orderId));
    } else {
        // The journal keeps the fill and books its reversal; the live book is rebuilt from
        // the fills still standing, so its average is as if the busted fill never happened.
        ok = registry_.markReversed(*ref) &&
             store_.recordFillAt(
                 symbol, ref->buy ? QStringLiteral("SELL") : QStringLiteral("BUY"), ref->qty, ref->price, 0.0, orderId,
                 0.0, liveAccount(), now, QString(),
                 QStringLiteral("FIX:%1:reverses:%2").arg(QString::fromUtf8(e.execId), QString::fromUtf8(ref->execId)),
                 0, QString());
    }
    BookedExecution marker{e.execId, e.clOrdId, e.execType, symbol, buy, 0, 0.0, e.execRefId, false};
    marker.orderKey = key.orderKey;
    marker.tradeDate = key.tradeDate;
    const int qty = static_cast<int>(std::llround(e.lastQty));
    if (ok && thenBook && qty >= 1 && !symbol.isEmpty() && isMarketPriceOf(e.lastPx, symbol)) {
        marker.qty = qty;
        marker.price = e.lastPx;
        const ResolvedFee fee = resolveFillFee(symbol, qty, e.hasCommission, e.commission, loadCommissionSchedule());
        ok = store_.recordFillAt(symbol, buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), qty, e.lastPx, fee.fee,
                                 orderId, row ? row->price : 0.0, liveAccount(), now, QString(), lrImportKey(key),
                                 fee.source, QString());
    }
    ok = ok && registry_.insertExecution(marker);
    if (ok && !symbol.isEmpty() && !book_.value(symbol).brokerOwned) {
        LiveBookMap next = book_;
        next.remove(symbol);
        for (const BookedExecution& f : registry_.standingFills(symbol))
            applyLiveFillToBook(&next, symbol, f.buy, f.qty, f.price);
        ok = registry_.saveBookEntry(symbol, next);
        if (ok)
            book_ = std::move(next);
    }
    if (!ok || !tx.commit()) {
        book_ = before;
        return refusedCorrection();
    }
    return true;
}

void LiveRoute::handleExecution(const FixExecution& in) {
    // Another reader of the file may have opened it before the store said so.
    readJournalOpenedLate();
    FixExecution e = in;
    // A replace or cancel confirmation that leaves out OrigClOrdID(41) names only the id the
    // request carried; the pending request says which order it was.
    const std::optional<LiveOrderRegistry::PendingRequest> pendingReq = registry_.pending(e.clOrdId);
    if (e.origClOrdId.isEmpty() && pendingReq && !registry_.byClOrdId(e.clOrdId)) {
        e.origClOrdId = pendingReq->origClOrdId;
        logFormatted(LogLevel::Info, "LiveRoute: report on {} without OrigClOrdID mapped back to {}", lrStd(e.clOrdId),
                     lrStd(e.origClOrdId));
        // The broker answered the request: the session's unanswered list (which may name the
        // order, not the request) must not keep asking about it.
        if (session_)
            session_->forgetUnanswered(pendingReq->origClOrdId);
    }
    std::optional<RegisteredOrder> row = registry_.byClOrdId(e.clOrdId);
    std::optional<RegisteredOrder> replaced;
    if (!row && !e.origClOrdId.isEmpty()) {
        row = registry_.byClOrdId(e.origClOrdId);
        if (row && e.execType == '5') {
            // A replace: the new id continues the order, the old one ends.
            replaced = row;
            RegisteredOrder n = *row;
            n.clOrdId = e.clOrdId;
            n.intentKey.clear();
            n.origClOrdId = row->clOrdId;
            n.replacedBy.clear();
            n.createdMs = QDateTime::currentMSecsSinceEpoch();
            if (pendingReq && pendingReq->replace) {
                n.price = pendingReq->price;
                n.stopPx = pendingReq->stopPx;
            }
            replaced->replacedBy = e.clOrdId;
            replaced->status = OrderStatus::Cancelled;
            replaced->fixStatus = '5';
            replaced->acked = true;
            // The new id and the old one's end are one step: half of it kept would leave the
            // report's replay finding the new row and the old one working for good.
            JournalTransaction tx(db_);
            if (!tx.ok() || !registry_.insert(n) || !registry_.update(*replaced)) {
                notRecorded(e);
                return;
            }
            registry_.removePending(e.clOrdId);
            if (!tx.commit()) {
                notRecorded(e);
                return;
            }
            if (orders_)
                orders_->applyStatusUpdate(QString::fromUtf8(replaced->clOrdId), OrderStatus::Cancelled, -1, 0);
            row = n;
        }
    }
    // A cancel's or a replace's answer that ends the request (done, or refused) drops it, once
    // the order's row took the answer: a held report's replay still needs it to find the order.
    const auto endRequest = [&] {
        if (pendingReq && e.execType != '5' && e.execType != '6' && e.execType != 'E')
            registry_.removePending(e.clOrdId);
    };
    const RegisteredOrder* rowPtr = row ? &*row : nullptr;
    const QString reportSymbol = rowPtr ? rowPtr->symbol : e.symbol.trimmed().toUpper();

    bool booked = false;
    bool fillTried = false;
    switch (e.execType) {
    case 'F':
    case '1':
    case '2':
        if (e.lastQty > 0 && isMarketPriceOf(e.lastPx, reportSymbol) && !e.execId.isEmpty()) {
            fillTried = true;
            booked = bookFill(e, rowPtr, e.execId);
            // The fill that completes the order is called out once, at its average price.
            if (rowPtr && (e.execType == '2' || e.ordStatus == '2')) {
                const double qty = e.cumQty > 0 ? e.cumQty : e.lastQty;
                const double px = isMarketPriceOf(e.avgPx, rowPtr->symbol) ? e.avgPx : e.lastPx;
                SquawkEngine::instance()->announceFill(rowPtr->symbol, rowPtr->side == 0, int(std::lround(qty)), px,
                                                       SquawkEngine::tickFor(rowPtr->symbol, px));
            }
        }
        break;
    case 'H':
        reverseFill(e, false, rowPtr);
        break;
    case 'G':
        reverseFill(e, true, rowPtr);
        break;
    default:
        break; // 0, 4, 5, 6, 8, A, C, D, E, I ...: status only
    }

    OrderStatus status = OrderStatus::Unknown;
    const FixOrdStatusMapping m = mapFixOrdStatus(e.ordStatus);
    if (e.execType == '8') {
        status = OrderStatus::Rejected;
    } else if (!m.known) {
        alarm(tr_("Your broker reported order %1 in a state I do not know (%2). I no longer show it as working — check "
                  "it on the broker's own screen.")
                  .arg(QString::fromUtf8(e.clOrdId), QString(QLatin1Char(e.ordStatus ? e.ordStatus : '?'))));
    } else {
        status = m.status;
        if (e.execType == '5' && !m.ends)
            status = OrderStatus::Working;
    }
    if (!row) {
        logFormatted(LogLevel::Warn, "LiveRoute: report for unknown ClOrdID {} ExecType={} OrdStatus={}",
                     lrStd(e.clOrdId), e.execType ? e.execType : '?', e.ordStatus ? e.ordStatus : '?');
        // A fill on an order this terminal did not send (the broker's desk, another program on
        // the account) moves the position all the same: it is booked, and the trader told.
        // The price in the symbol's own digits and the quantity as the ladder writes it: a
        // 21382.75 never reads "21382.8", a coin's 0.00001234 never "1.234e-05".
        if (booked) {
            const QString shownSymbol = e.symbol.trimmed().toUpper();
            alarm(
                (lrFixSideIsBuy(e.side)
                     ? tr_("Your broker reported a fill on order %1, which this terminal did not send: bought %2 %3 at "
                           "%4. It is in your position; check the order on the broker's own screen.")
                     : tr_("Your broker reported a fill on order %1, which this terminal did not send: sold %2 %3 at "
                           "%4. It is in your position; check the order on the broker's own screen."))
                    .arg(QString::fromUtf8(e.clOrdId), sizeStr(e.lastQty), shownSymbol,
                         priceStrForSymbol(e.lastPx, shownSymbol)));
            foreignTold_.insert(e.clOrdId);
        } else if (!fillTried && orderStatusIsOpen(status) && !foreignTold_.contains(e.clOrdId)) {
            // An order resting at the broker that no panel here shows (sent from the broker's
            // own screen, or before this journal) can trade at any moment: said once. A fill
            // the journal refused was said already, and is asked for again.
            foreignTold_.insert(e.clOrdId);
            const QString shownSymbol = e.symbol.trimmed().toUpper();
            alarm(tr_("Your broker reports order %1 on %2 open at the broker, but this terminal did not send it and "
                      "does not show it. It can still trade: check it on the broker's own screen.")
                      .arg(QString::fromUtf8(e.clOrdId), shownSymbol));
        }
        endRequest();
        return;
    }
    // Re-read: a fill above may not change the row, but keep the latest stored figures.
    RegisteredOrder next = registry_.byClOrdId(row->clOrdId).value_or(*row);
    // A report that arrives after the one that ended the order (the broker's acknowledgement
    // behind its fill, a fill behind the cancel) does not bring the order back: shown working,
    // it would be cancelled or traded against while nothing rests at the broker. Its fill is
    // booked above all the same. A bust or correction does reopen it, and an order-status
    // answer is the broker's word on the order now.
    const bool ended = !orderStatusIsOpen(next.status) && next.status != OrderStatus::Unknown;
    if (ended && orderStatusIsOpen(status) && e.execType != 'H' && e.execType != 'G' && e.execType != 'I') {
        logFormatted(LogLevel::Warn, "LiveRoute: late report on {} (ExecType={} OrdStatus={}) after it ended {}, kept",
                     lrStd(next.clOrdId), e.execType ? e.execType : '?', e.ordStatus ? e.ordStatus : '?',
                     orderStatusText(next.status).toStdString());
        if (e.cumQty > next.cumQty)
            next.cumQty = e.cumQty;
        if (!registry_.update(next)) {
            notRecorded(e);
            return;
        }
        endRequest();
        return;
    }
    next.status = status;
    next.fixStatus = e.ordStatus;
    next.acked = true;
    if (e.cumQty > 0 || e.execType == 'F' || e.execType == '1' || e.execType == '2')
        next.cumQty = e.cumQty;
    if (isMarketPriceOf(e.avgPx, next.symbol))
        next.avgPx = e.avgPx;
    if (!registry_.update(next)) {
        notRecorded(e);
        return;
    }
    endRequest();
    mirrorToPanel(next);
    emit orderStatusChanged(next.clOrdId, status);
}

void LiveRoute::handleCancelReject(const FixCancelReject& r) {
    const std::optional<LiveOrderRegistry::PendingRequest> pendingReq = registry_.pending(r.clOrdId);
    if (r.possDup && !pendingReq) {
        // A resend of a refusal handled before (the request it answered is over): said again, it
        // would call an order that has since filled or ended working.
        logFormatted(LogLevel::Info, "LiveRoute: resent cancel reject {} for {} was handled before", lrStd(r.clOrdId),
                     lrStd(r.origClOrdId));
        return;
    }
    QByteArray orig = r.origClOrdId;
    if (orig.isEmpty() && pendingReq)
        orig = pendingReq->origClOrdId;
    const bool replace = pendingReq ? pendingReq->replace : r.replace;
    QString why = QString::fromUtf8(!r.said.isEmpty() ? r.said : r.text);
    if (why.isEmpty() && !r.reason.trimmed().isEmpty())
        why = tr_("reason code %1").arg(QString::fromUtf8(r.reason.trimmed()));
    if (why.isEmpty())
        why = tr_("no reason given");
    const std::optional<RegisteredOrder> row = registry_.byClOrdId(orig);
    if (!row) {
        logFormatted(LogLevel::Warn, "LiveRoute: cancel reject {} for unknown order {}", lrStd(r.clOrdId), lrStd(orig));
        alarm(tr_("Your broker refused a %1 for order %2 that I do not know (%3). Check your orders on the broker's own "
                  "screen.")
                  .arg(replace ? tr_("change") : tr_("cancel"), QString::fromUtf8(orig.isEmpty() ? r.clOrdId : orig),
                       why));
        return;
    }
    // The refusal leaves the order as the broker says it is; without a readable state it is
    // still the order it was before the request, so it is shown working, never as gone.
    RegisteredOrder next = *row;
    const FixOrdStatusMapping m = mapFixOrdStatus(r.ordStatus);
    if (m.known && m.status != OrderStatus::PendingCancel && m.status != OrderStatus::PendingModify) {
        next.status = m.status;
        next.fixStatus = r.ordStatus;
    } else if (next.status == OrderStatus::PendingCancel || next.status == OrderStatus::PendingModify) {
        next.status = next.cumQty > 0 ? OrderStatus::PartiallyFilled : OrderStatus::Working;
    }
    // The order's row and the end of the request are one step. The request stays while the row
    // is not recorded: the refusal's replay must find it, or it would read as one handled before.
    bool recorded = false;
    {
        JournalTransaction tx(db_);
        if (tx.ok() && registry_.update(next)) {
            if (pendingReq)
                registry_.removePending(r.clOrdId);
            recorded = tx.commit();
        }
    }
    // The panel shows what the alarm below says, recorded or not: a panel still showing the
    // cancel on its way would tell the trader the order is going while it works at the broker.
    mirrorToPanel(next);
    emit orderStatusChanged(next.clOrdId, next.status);
    const QString idText = QString::fromUtf8(next.clOrdId);
    // Told already when the journal first refused it: its replay only records it.
    if (recorded && refusalsTold_.remove(r.clOrdId))
        return;
    if (orderStatusIsOpen(next.status)) {
        alarm(replace ? tr_("Your broker refused to change order %1 (%2). The original order is unchanged and STILL "
                            "WORKING at the broker.")
                            .arg(idText, why)
                      : tr_("Your broker refused to cancel order %1 (%2). The order is STILL WORKING at the broker.")
                            .arg(idText, why));
    } else {
        alarm(tr_("Your broker refused the %1 of order %2 (%3); the order is %4.")
                  .arg(replace ? tr_("change") : tr_("cancel"), idText, why, orderStatusText(next.status).toLower()));
    }
    if (!recorded) {
        // The trader hears what the broker said now; the row follows when the journal takes it.
        refusalsTold_.insert(r.clOrdId);
        FixExecution held;
        held.clOrdId = next.clOrdId;
        held.msgSeqNum = r.msgSeqNum;
        notRecorded(held);
    }
}

void LiveRoute::handleMessageRejected(const QByteArray& id, const QByteArray& text, uint64_t seq) {
    // A cancel or a change the broker refused unread: the order is as it was before it.
    if (const std::optional<LiveOrderRegistry::PendingRequest> req = registry_.pending(id)) {
        FixCancelReject r;
        r.clOrdId = id;
        r.origClOrdId = req->origClOrdId;
        r.replace = req->replace;
        r.text = text;
        r.said = text;
        r.msgSeqNum = seq;
        handleCancelReject(r);
        return;
    }
    // A new order refused unread never reached the book: left pending it would show as an order
    // on its way for good, counted in the exposure and in the way of a flatten. One sent before a
    // restart and unanswered since is unknown, and holds its symbol until this answer.
    const std::optional<RegisteredOrder> row = registry_.byClOrdId(id);
    if (!row || (row->status != OrderStatus::PendingNew && row->status != OrderStatus::Unknown))
        return; // a rejecting ExecutionReport has already ended it, or the id is not ours
    logFormatted(LogLevel::Warn, "LiveRoute: order {} refused by the broker before it was read: {}", lrStd(id),
                 lrStd(text));
    RegisteredOrder next = *row;
    next.status = OrderStatus::Rejected;
    next.fixStatus = '8';
    next.acked = true;
    if (!registry_.update(next)) {
        FixExecution held;
        held.clOrdId = id;
        held.msgSeqNum = seq;
        notRecorded(held);
        return;
    }
    // The answer ends the question: the status request asked at the logon waits for nothing.
    if (session_)
        session_->forgetUnanswered(id);
    mirrorToPanel(next);
    emit orderStatusChanged(next.clOrdId, next.status);
}

std::optional<RegisteredOrder> LiveRoute::unknownOrderOn(const QString& symbol) const {
    const QString key = symbol.trimmed().toUpper();
    for (const RegisteredOrder& o : registry_.all())
        if (o.status == OrderStatus::Unknown && o.symbol.toUpper() == key)
            return o;
    return std::nullopt;
}

QList<RegisteredOrder> LiveRoute::unknownOrders() const {
    QList<RegisteredOrder> out;
    for (const RegisteredOrder& o : registry_.all())
        if (o.status == OrderStatus::Unknown)
            out.append(o);
    return out;
}

bool LiveRoute::settleUnknown(const QByteArray& clOrdId, bool workingAtBroker, QString* why) {
    auto row = registry_.byClOrdId(clOrdId);
    if (!row || row->status != OrderStatus::Unknown) {
        if (why)
            *why = tr_("Order %1 is not unknown — nothing to settle").arg(QString::fromUtf8(clOrdId));
        return false;
    }
    row->status = workingAtBroker ? OrderStatus::Working : OrderStatus::Cancelled;
    row->acked = true;
    registry_.update(*row);
    mirrorToPanel(*row);
    // The trader's word ends the question: no alarm names it again, no status request asks.
    if (session_)
        session_->forgetUnanswered(clOrdId);
    logFormatted(LogLevel::Warn, "LiveRoute: the trader settled unknown order {} as {}", lrStd(clOrdId),
                 workingAtBroker ? "working" : "not working");
    SessionEventLog::instance().record(
        SessionEventKind::Note, row->symbol,
        QStringLiteral("settled %1 as %2")
            .arg(QString::fromUtf8(clOrdId), workingAtBroker ? QStringLiteral("working") : QStringLiteral("gone")));
    emit orderStatusChanged(row->clOrdId, row->status);
    if (why)
        *why = tr_("Order %1 settled").arg(QString::fromUtf8(clOrdId));
    return true;
}

void LiveRoute::askStatus(const RegisteredOrder& row) {
    if (session_)
        session_->requestOrderStatus(row.clOrdId, row.symbol, row.side);
}

void LiveRoute::markUnanswered(const QList<QByteArray>& clOrdIds) {
    // The session has alarmed these; here they become unknown, show so and are asked about.
    for (const QByteArray& id : clOrdIds) {
        auto row = registry_.byClOrdId(id);
        if (!row) {
            // A replace or cancel request: its order is what may have changed.
            if (const auto req = registry_.pending(id))
                row = registry_.byClOrdId(req->origClOrdId);
        }
        if (!row)
            continue;
        if (row->status == OrderStatus::PendingNew || row->status == OrderStatus::Unknown) {
            row->status = OrderStatus::Unknown;
            registry_.update(*row);
        }
        mirrorToPanel(*row);
        askStatus(*row);
    }
}

void LiveRoute::onLoggedOn() {
    forgetSettledQuestions();
    // Orders the start found unanswered that the session's own ledger does not name (it
    // alarms those itself) are alarmed here: every unknown order is named at each logon.
    const QList<QByteArray> named = session_ ? session_->unansweredOrders() : QList<QByteArray>{};
    QStringList ids;
    for (const RegisteredOrder& o : unknownOrders()) {
        mirrorToPanel(o);
        if (named.contains(o.clOrdId))
            continue;
        ids << QStringLiteral("%1 (%2 %3 %4)")
                   .arg(QString::fromUtf8(o.clOrdId), lrSideText(o.side), QString::number(o.qty), o.symbol);
        askStatus(o);
    }
    if (ids.isEmpty())
        return;
    alarm(tr_("These orders were sent before the terminal stopped and nothing has answered them since: %1. I don't "
              "know whether they are working at the broker. They show as unknown in the orders panel, and I send no "
              "new order on their symbols until the broker answers or you settle them.")
              .arg(ids.join(QStringLiteral(", "))));
}

void LiveRoute::handleReconciliation(const FixSession::ReconcileReport& report) {
    if (report.positionsAvailable && report.positionsCompared)
        registry_.setBookVerified(report.posMismatch.isEmpty());
    if (!report.ordersAvailable)
        return;
    for (const FixSession::BrokerWorkingOrder& b : report.brokerWorkingOrders) {
        auto row = registry_.byClOrdId(b.clOrdId);
        if (row && row->status == OrderStatus::Unknown) {
            row->status = OrderStatus::Working;
            row->acked = true;
            registry_.update(*row);
            mirrorToPanel(*row);
            logFormatted(LogLevel::Info, "LiveRoute: book check names {} as working", lrStd(row->clOrdId));
        }
    }
}

QList<FixSession::LocalWorkingOrder> LiveRoute::localWorkingOrders() const {
    QList<FixSession::LocalWorkingOrder> out;
    for (const RegisteredOrder& o : registry_.openOrders())
        out.append(FixSession::LocalWorkingOrder{o.clOrdId, o.symbol, o.qty - o.cumQty});
    return out;
}

QList<FixSession::LocalPosition> LiveRoute::localPositions() const {
    QList<FixSession::LocalPosition> out;
    for (auto it = book_.constBegin(); it != book_.constEnd(); ++it)
        if (it->qty != 0)
            out.append(FixSession::LocalPosition{it.key(), static_cast<double>(it->qty)});
    return out;
}

} // namespace quorvane
