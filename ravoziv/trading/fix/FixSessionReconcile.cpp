// Broker-book reconciliation: ask for the broker's working orders and positions after a
// logon and hold them against the local book. It only reports; nothing is adopted or dropped.
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "trading/fix/FixSession.h"

#include <QDate>
#include <QDateTime>
#include <QTimer>

#include <cmath>
#include <optional>

namespace quorvane {

using fix::buildFixFrame;
using fix::fieldAsDouble;
using Fields = QHash<int, QByteArray>;

namespace {
std::string fixRecStd(const QString& s) { return s.toStdString(); }
const char* fixRecBool(bool b) { return b ? "true" : "false"; }
} // namespace

// Opens a new pass. The flags, counters and lists are cleared before anything is sent, because
// sendRequestForPositions can close its own leg at once when the settings don't allow the
// question, and a later reset would wipe that result. The pass can't finish inside this call on
// that account: the orders leg is still open, so either the broker's records or the deadline ends
// it.
void FixSession::beginReconciliation() {
    reconcileInProgress_ = true;
    ++reconcilePass_;
    ordersLegDone_ = false;
    positionsLegDone_ = false;
    report_ = ReconcileReport{};
    brokerOrders_.clear();
    brokerPositions_.clear();
    knownOrderIds_.clear();
    // Minus one means the broker has not declared a count yet. Zero can't serve for that, since a
    // declared zero is a real answer and completes a leg.
    declaredOrderReports_ = -1;
    declaredPositionReports_ = -1;
    orderReportsSeen_ = 0;
    positionReportsSeen_ = 0;
    clearingDateAsked_.clear();
    const QByteArray stamp = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    // The pass number and the clock make each request id differ from the last pass's: the third
    // pass asks under "ms-3-" and "ps-3-" plus the milliseconds. A position answer that still
    // names an earlier pass's id is then ignored instead of being counted into this one.
    massStatusReqId_ = "ms-" + QByteArray::number(reconcilePass_) + "-" + stamp;
    posReqId_ = "ps-" + QByteArray::number(reconcilePass_) + "-" + stamp;
    logFormatted(LogLevel::Info, "fix_session: reconciliation pass {} starting (massStatusReqId={} posReqId={})",
                 reconcilePass_, massStatusReqId_.toStdString(), posReqId_.toStdString());
    sendOrderMassStatusRequest();
    sendRequestForPositions();
    // The wait is never shorter than five seconds: a setting of 2, 0 or a negative number gives
    // 5000 ms, a setting of 30 gives 30000 ms. This timer is what closes a leg whose request was
    // not written or whose answer never completes.
    reconcileTimer_->start(std::max(config_.reconcileTimeoutSecs, 5) * 1000);
}

// Asks for the status of the orders under this pass's id. The answers come back as
// ExecutionReports, and handleExecutionReport hands them to handleMassStatusReport while the pass
// is running.
void FixSession::sendOrderMassStatusRequest() {
    bool persisted = false;
    const uint64_t seq = takeOutSeq(&persisted);
    const QByteArray now = fixSendingTimeUtc();
    // The body is built apart from the session fields because keepForResend takes the body alone,
    // with the message type, the time and the request id beside it, while the frame on the wire
    // needs both parts.
    const fix::FieldList body{{584, massStatusReqId_}, {585, "7"}};
    fix::FieldList fields{{49, config_.senderCompId},
                          {56, config_.targetCompId},
                          {34, QByteArray::number(static_cast<qulonglong>(seq))},
                          {52, now}};
    fields.append(body);
    // As in writeOrderBytes, a number that could not be persisted is not put on the wire. The leg
    // is left open here, so onReconcileDeadline later reports it as unavailable.
    if (!persisted)
        return;
    keepForResend(seq, "AF", body, now, massStatusReqId_);
    writeGuarded(buildFixFrame("AF", fields));
}

// Sends the position request only when the settings give it an account and a usable clearing date.
// Otherwise it closes the positions leg itself with a reason marked as coming from the settings,
// which finishReconciliation uses to avoid repeating the same alarm on later passes. The orders
// leg goes on either way.
void FixSession::sendRequestForPositions() {
    const QString account = config_.brokerAccount.trimmed();
    if (account.isEmpty()) {
        markReconcileLegUnavailable(
            false,
            QString::fromUtf8(QT_TR_NOOP("no broker account number is configured, so I cannot ask for your positions")),
            true);
        return;
    }
    const QString dateText = config_.positionsClearingDate.trimmed();
    if (dateText.isEmpty()) {
        markReconcileLegUnavailable(
            false,
            QString::fromUtf8(QT_TR_NOOP("I don't know which clearing session your broker would answer for, "
                                         "so I won't ask a question whose answer I can't scope")),
            true);
        return;
    }
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyyMMdd"));
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // The date may be at most one day away from today in UTC, on either side, which leaves room
    // for a clearing day that differs from the UTC day. If today is the 10th, then the 9th, 10th
    // and 11th pass, while the 8th and 12th are refused. Text that is not eight digits forming a
    // real date gives an invalid QDate and is refused too.
    if (!date.isValid() || std::abs(date.daysTo(today)) >= 2) {
        const char* why = QT_TR_NOOP("the clearing session date in your broker settings (%1) isn't one I can use "
                                     "today, so I won't ask for positions under it");
        // The reason keeps the source wording for the log and the report, and the translated
        // wording goes along separately. It has to be translated before the date is filled in,
        // because a text that already holds the date no longer matches its translation key.
        markReconcileLegUnavailable(false, QString::fromUtf8(why).arg(dateText), true, tr_(why).arg(dateText));
        return;
    }
    // Set only once the request is really going to be asked. handlePositionReport compares each
    // report's date with it and gives up the leg on a different one.
    clearingDateAsked_ = dateText.toUtf8();
    bool persisted = false;
    const uint64_t seq = takeOutSeq(&persisted);
    const QByteArray now = fixSendingTimeUtc();
    const fix::FieldList body{{710, posReqId_}, {724, "0"}, {263, "0"},           {1, account.toUtf8()},
                              {581, "1"},       {715, clearingDateAsked_}, {60, now}};
    fix::FieldList fields{{49, config_.senderCompId},
                          {56, config_.targetCompId},
                          {34, QByteArray::number(static_cast<qulonglong>(seq))},
                          {52, now}};
    fields.append(body);
    if (!persisted)
        return;
    keepForResend(seq, "AN", body, now, posReqId_);
    writeGuarded(buildFixFrame("AN", fields));
}

// Closes one leg as failed. The first outcome stands: if the leg is already done, whether
// completed or failed, the call changes nothing, which is why onReconcileDeadline can call it for
// both legs without checking. It does not end the pass, so a caller that handles broker input must
// call finishIfBothLegsDone afterwards. Without a separate shown text, the reason itself is looked
// up for translation.
void FixSession::markReconcileLegUnavailable(bool ordersLeg, const QString& reason, bool fromSettings,
                                             const QString& shown) {
    bool& done = ordersLeg ? ordersLegDone_ : positionsLegDone_;
    if (done)
        return;
    done = true;
    if (ordersLeg) {
        report_.ordersAvailable = false;
        report_.ordersUnavailableReason = reason;
        report_.ordersUnavailableShown = shown.isEmpty() ? tr_(reason) : shown;
        report_.ordersUnavailableForSetup = fromSettings;
    } else {
        report_.positionsAvailable = false;
        report_.positionsUnavailableReason = reason;
        report_.positionsUnavailableShown = shown.isEmpty() ? tr_(reason) : shown;
        report_.positionsUnavailableForSetup = fromSettings;
    }
    logFormatted(LogLevel::Warn, "fix_session: reconciliation {} leg unavailable — {}",
                 ordersLeg ? "orders" : "positions", fixRecStd(reason));
}

// Ends the pass early, ahead of the timer, as soon as both legs have an outcome, good or bad.
// Calling it when a leg is still open, or after the pass has ended, does nothing.
void FixSession::finishIfBothLegsDone() {
    if (reconcileInProgress_ && ordersLegDone_ && positionsLegDone_)
        finishReconciliation(false);
}

void FixSession::completeOrdersLeg() {
    ordersLegDone_ = true;
    report_.ordersAvailable = true;
    logFormatted(LogLevel::Info,
                 "fix_session: order snapshot complete — {} report(s) (declared {}), {} working, {} "
                 "known ids",
                 orderReportsSeen_, declaredOrderReports_, brokerOrders_.size(), knownOrderIds_.size());
    finishIfBothLegsDone();
}

// Takes one order record of the snapshot and decides whether the list is now complete. A declared
// total (911) takes precedence over the last-record mark (912): with a total, the count must be
// reached; without one, only the mark can complete the leg.
void FixSession::handleMassStatusReport(const Fields& fields) {
    if (!reconcileInProgress_ || ordersLegDone_) {
        logFormatted(LogLevel::Warn,
                     "fix_session: order-status snapshot arrived outside a reconciliation pass, ignoring (too late "
                     "to use)");
        // This can happen only while the positions leg keeps the pass open. A list that was
        // declared complete and then grew can't be relied on, so the leg is turned back to
        // unavailable directly: markReconcileLegUnavailable would return at once because the leg
        // is already done. With a declared total of 3, the third record completes the leg and a
        // fourth withdraws it.
        if (reconcileInProgress_ && report_.ordersAvailable) {
            report_.ordersAvailable = false;
            report_.ordersUnavailableForSetup = false;
            const char* why = QT_TR_NOOP("your broker sent more order records after telling me the list was finished, "
                                         "so I can't tell where the list ends");
            report_.ordersUnavailableReason = QString::fromUtf8(why);
            report_.ordersUnavailableShown = tr_(why);
            logFormatted(LogLevel::Warn,
                         "fix_session: order snapshot continued past its own completion marker — orders leg withdrawn");
        }
        return;
    }
    ++orderReportsSeen_;
    const QByteArray clOrdId = fields.value(11);
    const QByteArray orig = fields.value(41);
    // Ids are collected from records of every status, closed orders included, before the working
    // filter below. finishReconciliation uses them to tell whether an order that was in flight at
    // a disconnect is known to the broker, and a filled or refused order counts as known just as
    // well as a working one.
    if (!clOrdId.isEmpty())
        knownOrderIds_.insert(clOrdId);
    if (!orig.isEmpty())
        knownOrderIds_.insert(orig);
    const QByteArray status = fields.value(39);
    // Only orders that can still trade are kept: new, partially filled, pending cancel, pending
    // new and pending replace. A filled, cancelled or rejected order still counts as a record
    // seen, but would otherwise show up as an order missing from the local book.
    if (status.size() == 1 && QByteArray("016AE").contains(status.at(0))) {
        BrokerWorkingOrder o;
        o.clOrdId = clOrdId;
        o.origClOrdId = orig;
        o.orderId = fields.value(37);
        o.symbol = QString::fromUtf8(fields.value(55));
        const QByteArray side = fields.value(54);
        o.side = side.size() == 1 ? side.at(0) : 0;
        o.hasOrderQty = fieldAsDouble(fields, 38, &o.orderQty);
        o.hasLeavesQty = fieldAsDouble(fields, 151, &o.leavesQty);
        o.hasPrice = fieldAsDouble(fields, 44, &o.price);
        brokerOrders_.append(o);
    }
    // The 4096th record is still accepted and the 4097th fails the leg, so a flood of records
    // can't grow the lists without limit. The records already held are not compared, because
    // finishReconciliation copies them only when the leg is available.
    if (brokerOrders_.size() > 4096 || orderReportsSeen_ > 4096) {
        markReconcileLegUnavailable(
            true, QString::fromUtf8(QT_TR_NOOP("your broker sent more open orders than I can check in one pass")),
            false);
        finishIfBothLegsDone();
        return;
    }
    const bool last = fields.value(912) == "Y";
    bool ok = false;
    const int declared = fields.value(911).trimmed().toInt(&ok);
    // The total may come on any record, and the latest readable one is kept. A broker with no
    // orders may send a single record with a total of 0: one record seen is at least 0, so the leg
    // completes, and the list stays empty if that record has no working status.
    if (ok && declared >= 0)
        declaredOrderReports_ = declared;
    if (declaredOrderReports_ >= 0) {
        if (orderReportsSeen_ >= declaredOrderReports_) {
            completeOrdersLeg();
        } else if (last) {
            const char* why = QT_TR_NOOP("your broker said there would be %1 order records and finished after %2, so "
                                         "I can't tell if I have the whole list");
            markReconcileLegUnavailable(true, QString::fromUtf8(why).arg(declaredOrderReports_).arg(orderReportsSeen_),
                                        false, tr_(why).arg(declaredOrderReports_).arg(orderReportsSeen_));
            finishIfBothLegsDone();
        }
    } else if (last) {
        completeOrdersLeg();
    }
}

// Handles the broker's first answer to the position request. It may settle the leg alone, as when
// there are no positions or the request is refused, or only tell how many reports to expect. An
// acknowledgement without a request id is accepted; one with a different id is ignored.
void FixSession::handleRequestForPositionsAck(const Fields& fields) {
    if (!reconcileInProgress_ || positionsLegDone_)
        return;
    if (!posReqId_.isEmpty() && fields.contains(710) && fields.value(710) != posReqId_)
        return;
    const QByteArray result = fields.value(728);
    if (result.isEmpty() || result == "0") {
        bool ok = false;
        const int total = fields.value(727).trimmed().toInt(&ok);
        if (ok) {
            declaredPositionReports_ = total;
            // The reports may overtake the acknowledgement, so the count is checked here as well
            // as in handlePositionReport. If two reports are already in and the total is 2, no
            // further report will come to close the leg, and this is the only place left to do it.
            if (positionReportsSeen_ >= total) {
                positionsLegDone_ = true;
                report_.positionsAvailable = true;
            }
        }
    } else if (result == "2") {
        positionsLegDone_ = true;
        report_.positionsAvailable = true;
    } else {
        const QByteArray text = fields.value(58);
        markReconcileLegUnavailable(false,
                                    text.isEmpty()
                                        ? QString::fromUtf8(QT_TR_NOOP("your broker declined the position request"))
                                        : QString::fromUtf8(text),
                                    false);
    }
    finishIfBothLegsDone();
}

// Turns one position report into a net quantity. The table holds one value per tag, so the amounts
// group is read from the raw frame, where repeated tags keep their order. A single report that
// can't be used closes the whole leg, since a list with a gap would produce false differences.
void FixSession::handlePositionReport(const Fields& fields, const QByteArray& frame) {
    if (!reconcileInProgress_ || positionsLegDone_)
        return;
    if (fields.contains(710) && !posReqId_.isEmpty() && fields.value(710) != posReqId_)
        return;
    const QByteArray reportDate = fields.value(715);
    // A report that carries no clearing date is let through; only a date that is present and
    // different fails the leg.
    if (!clearingDateAsked_.isEmpty() && fields.contains(715) && reportDate != clearingDateAsked_) {
        markReconcileLegUnavailable(false,
                                    QStringLiteral("your broker answered for a different clearing session (%1) than "
                                                   "the one I asked about (%2), so those numbers aren't comparable to "
                                                   "what's on screen")
                                        .arg(QString::fromUtf8(reportDate), QString::fromUtf8(clearingDateAsked_)),
                                    false);
        finishIfBothLegsDone();
        return;
    }
    if (fields.value(728) == "2") {
        positionsLegDone_ = true;
        report_.positionsAvailable = true;
        finishIfBothLegsDone();
        return;
    }
    ++positionReportsSeen_;
    const QString symbol = QString::fromUtf8(fields.value(55));

    // The position amounts are a repeating group (702: PosType 703, LongQty 704, ShortQty 705);
    // every entry is read, not only the last one.
    struct Amount {
        QByteArray type;
        bool hasLong = false, hasShort = false;
        double longQty = 0, shortQty = 0;
    };
    QList<Amount> amounts;
    int declaredAmounts = -1;
    const fix::FieldList list = frame.isEmpty() ? fix::FieldList{} : fix::parseFixFieldList(frame);
    for (const auto& [tag, value] : list) {
        if (tag == 702) {
            bool ok = false;
            declaredAmounts = value.trimmed().toInt(&ok);
            if (!ok)
                declaredAmounts = -1;
        } else if (tag == 703) {
            amounts.append(Amount{value});
        } else if (tag == 704 || tag == 705) {
            // A quantity normally belongs to the entry its type opened. If there is no entry yet,
            // or the last one already has this side, a new entry without a type is started so that
            // an earlier amount is not overwritten.
            if (amounts.isEmpty() || (tag == 704 ? amounts.last().hasLong : amounts.last().hasShort))
                amounts.append(Amount{});
            Fields one{{tag, value}};
            double v = 0;
            if (fieldAsDouble(one, tag, &v)) {
                (tag == 704 ? amounts.last().hasLong : amounts.last().hasShort) = true;
                (tag == 704 ? amounts.last().longQty : amounts.last().shortQty) = v;
            }
        }
    }
    if (frame.isEmpty()) { // called with a table only: one entry from the table
        Amount a;
        a.hasLong = fieldAsDouble(fields, 704, &a.longQty);
        a.hasShort = fieldAsDouble(fields, 705, &a.shortQty);
        amounts.append(a);
    }
    const Amount* chosen = nullptr;
    // If the group declares more or fewer entries than were read, none of them is used. A missing
    // count is not held against the report.
    bool groupReadable = declaredAmounts < 0 || declaredAmounts == amounts.size();
    if (groupReadable && amounts.size() == 1) {
        chosen = &amounts.first();
    } else if (groupReadable) {
        // Several amounts: the final quantity when the broker sends one, else the day's
        // transactions on top of the start of day.
        for (const Amount& a : amounts)
            if (a.type == "FIN")
                chosen = &a;
        // With SOD at 100 long and TQ at 20 long and 50 short, the sum is 120 long and 50 short, a
        // net of 70. Entries of other types are left out, and if neither type has a readable
        // quantity the report is treated as unreadable.
        if (!chosen) {
            Amount sum;
            for (const Amount& a : amounts) {
                if (a.type != "SOD" && a.type != "TQ")
                    continue;
                sum.hasLong = sum.hasLong || a.hasLong;
                sum.hasShort = sum.hasShort || a.hasShort;
                sum.longQty += a.longQty;
                sum.shortQty += a.shortQty;
            }
            if (sum.hasLong || sum.hasShort) {
                // The sum is appended to the list because chosen is a pointer and sum goes out of
                // scope with this block. Nothing may be appended to amounts after this, or the
                // pointer could be left dangling.
                amounts.append(sum);
                chosen = &amounts.last();
            } else {
                groupReadable = false;
            }
        }
    }
    if (symbol.isEmpty()) {
        markReconcileLegUnavailable(false,
                                    QStringLiteral("your broker sent a position I can't tell the instrument for, so I "
                                                   "can't line the list up against yours"),
                                    false);
        finishIfBothLegsDone();
        return;
    }
    if (!groupReadable || !chosen || (!chosen->hasLong && !chosen->hasShort)) {
        markReconcileLegUnavailable(false,
                                    QStringLiteral("your broker sent a position in %1 with no quantity I can read, so "
                                                   "I can't line the list up against yours")
                                        .arg(symbol),
                                    false);
        finishIfBothLegsDone();
        return;
    }
    BrokerPosition p;
    p.symbol = symbol;
    // Short positions come out negative: 30 short with no long quantity gives -30. A side that is
    // absent counts as zero, which is sound only because the check above made sure at least one
    // side was read.
    p.netQty = (chosen->hasLong ? chosen->longQty : 0.0) - (chosen->hasShort ? chosen->shortQty : 0.0);
    p.hasSettlPrice = fieldAsDouble(fields, 730, &p.settlPrice);
    brokerPositions_.append(p);
    if (brokerPositions_.size() > 4096) {
        markReconcileLegUnavailable(
            false, QStringLiteral("your broker sent more positions than I can check in one pass"), false);
        finishIfBothLegsDone();
        return;
    }
    bool ok = false;
    const int total = fields.value(727).trimmed().toInt(&ok);
    if (ok)
        declaredPositionReports_ = total;
    // Without a declared total, from the acknowledgement or from a report, the leg stays open
    // however many positions arrive, and the deadline closes it as incomplete.
    if (declaredPositionReports_ >= 0 && positionReportsSeen_ >= declaredPositionReports_) {
        positionsLegDone_ = true;
        report_.positionsAvailable = true;
    }
    finishIfBothLegsDone();
}

// Time is up: legs still open are closed with a reason that tells a partial answer from silence,
// and legs already done keep their outcome. The pass then finishes with whatever was completed.
void FixSession::onReconcileDeadline() {
    if (!reconcileInProgress_)
        return;
    markReconcileLegUnavailable(
        true,
        orderReportsSeen_ > 0
            ? QString::fromUtf8(QT_TR_NOOP("your broker sent part of the list and never marked it finished, "
                                           "so I can't tell if I have all of it"))
            : QString::fromUtf8(QT_TR_NOOP("your broker never answered")),
        false);
    markReconcileLegUnavailable(
        false,
        positionReportsSeen_ > 0
            ? QString::fromUtf8(QT_TR_NOOP("your broker sent some positions and never said how many to "
                                           "expect, so I can't tell if I have all of them"))
            : QString::fromUtf8(QT_TR_NOOP("your broker never answered")),
        false);
    finishReconciliation(true);
}

// Compares the completed legs with the local book, raises the alarms and closes the pass.
// Comparison, alarms and signal all work on the local copy r, so the shared state can be cleared
// before the signal goes out.
void FixSession::finishReconciliation(bool timedOut) {
    if (!reconcileInProgress_)
        return;
    reconcileInProgress_ = false;
    reconcileTimer_->stop();
    ReconcileReport r = report_;
    // An empty optional means there was no local book to compare with, which is not the same as an
    // empty book. With an empty list the comparison runs and each broker order is listed as
    // unknown here; with no list the leg counts as not compared.
    std::optional<QList<LocalWorkingOrder>> localOrders;
    std::optional<QList<LocalPosition>> localPositions;
    if (localOrdersProvider_)
        localOrders = localOrdersProvider_();
    if (localPositionsProvider_)
        localPositions = localPositionsProvider_();
    if (r.ordersAvailable)
        r.brokerWorkingOrders = brokerOrders_;
    if (r.positionsAvailable)
        r.brokerPositions = brokerPositions_;

    r.ordersCompared = r.ordersAvailable && localOrders.has_value();
    if (r.ordersCompared) {
        QSet<QByteArray> localIds;
        for (const LocalWorkingOrder& o : *localOrders)
            if (!o.clOrdId.isEmpty())
                localIds.insert(o.clOrdId);
        QSet<QByteArray> brokerIds;
        for (const BrokerWorkingOrder& b : brokerOrders_) {
            if (!b.clOrdId.isEmpty())
                brokerIds.insert(b.clOrdId);
            if (!b.origClOrdId.isEmpty())
                brokerIds.insert(b.origClOrdId);
            // An order matches by its current id or by the one it replaced, since either side may
            // be a step behind on a change. If the broker shows B2 replacing B1 and the local book
            // still has B1, neither side is reported.
            const bool known = (!b.clOrdId.isEmpty() && localIds.contains(b.clOrdId)) ||
                               (!b.origClOrdId.isEmpty() && localIds.contains(b.origClOrdId));
            if (!known)
                r.brokerOnly.append(b);
        }
        for (const LocalWorkingOrder& o : *localOrders)
            if (!o.clOrdId.isEmpty() && !brokerIds.contains(o.clOrdId))
                r.localOnly.append(o);
    }
    if (r.ordersAvailable) {
        // Only orders that were unanswered when the link dropped are judged by the snapshot;
        // others stay with the ack watchdog. This must run before the loop below that takes these
        // entries off the ledger.
        for (const PendingAck& p : pendingAcks_) {
            if (!p.inFlightAtDisconnect)
                continue;
            (knownOrderIds_.contains(p.clOrdId) ? r.unackedSeenByBroker : r.unackedUnknown).append(p.clOrdId);
        }
    }
    r.positionsCompared = r.positionsAvailable && localPositions.has_value();
    if (r.positionsCompared) {
        QHash<QString, double> local;
        for (const LocalPosition& p : *localPositions)
            local.insert(p.symbol.trimmed().toUpper(), p.qty);
        QSet<QString> brokerKeys;
        for (const BrokerPosition& b : brokerPositions_) {
            const QString key = b.symbol.trimmed().toUpper();
            brokerKeys.insert(key);
            // A symbol missing locally counts as zero, so a flat broker row is no mismatch while a
            // broker row of 100 is. Symbols are trimmed and upper-cased on both sides first. The
            // tolerance absorbs floating-point rounding.
            if (std::abs(b.netQty - local.value(key, 0.0)) > 1e-9)
                r.posMismatch.append(b);
        }
        // The loop above sees only the broker's symbols, so local positions the broker did not
        // mention are found here. Flat local ones are skipped, and the added row carries just the
        // symbol.
        for (auto it = local.constBegin(); it != local.constEnd(); ++it) {
            if (brokerKeys.contains(it.key()) || std::abs(it.value()) <= 1e-9)
                continue;
            BrokerPosition row;
            row.symbol = it.key();
            r.posMismatch.append(row);
        }
    }
    // If the orders leg failed, the entries stay on the ledger for a later pass. The loop runs
    // backwards so that removing one entry does not shift those still to be visited, and the dirty
    // flag makes the next watchdog tick save the ledger.
    if (r.ordersAvailable) {
        // Resolved or reported: neither named again nor asked about again, in this run or the next.
        for (qsizetype i = pendingAcks_.size() - 1; i >= 0; --i)
            if (pendingAcks_.at(i).inFlightAtDisconnect) {
                statusAsked_.remove(pendingAcks_.at(i).clOrdId);
                pendingAcks_.removeAt(i);
                ledgerDirty_ = true;
            }
    }
    const bool differences = r.hasDifferences();
    const char* verdict = differences ? "differences" : (r.verifiedClean() ? "verified-clean" : "NOT-VERIFIED");
    logFormatted(LogLevel::Info,
                 "fix_session: reconciliation done — VERDICT={} (timedOut={} ordersAvail={} posAvail={} "
                 "ordersCompared={} posCompared={} brokerOnly={} localOnly={} posMismatch={} unackedUnknown={})",
                 verdict, fixRecBool(timedOut), fixRecBool(r.ordersAvailable), fixRecBool(r.positionsAvailable),
                 fixRecBool(r.ordersCompared), fixRecBool(r.positionsCompared), r.brokerOnly.size(), r.localOnly.size(),
                 r.posMismatch.size(), r.unackedUnknown.size());

    if (!(r.ordersCompared && r.positionsCompared)) {
        QStringList parts;
        bool brokerFault = false;
        if (r.ordersAvailable && !r.ordersCompared)
            parts << tr_("open orders (I got their list but had nothing of my own to check it against)");
        else if (!r.ordersAvailable) {
            parts << tr_("open orders (%1)")
                         .arg(r.ordersUnavailableShown.isEmpty() ? tr_("no answer") : r.ordersUnavailableShown);
            brokerFault = brokerFault || !r.ordersUnavailableForSetup;
        }
        if (r.positionsAvailable && !r.positionsCompared)
            parts << tr_("positions (I got their numbers but had nothing of my own to check them against)");
        else if (!r.positionsAvailable) {
            parts << tr_("positions (%1)")
                         .arg(r.positionsUnavailableShown.isEmpty() ? tr_("no answer") : r.positionsUnavailableShown);
            brokerFault = brokerFault || !r.positionsUnavailableForSetup;
        }
        // A gap that comes only from the settings or from having no local book would recur on each
        // pass, so it raises the alarm once and is only logged after that. A gap on the broker's
        // side raises it each time and does not use up that one notice. beginReconciliation leaves
        // the flag alone, so it carries over between passes.
        if (!brokerFault && setupNoticeGiven_) {
            logFormatted(LogLevel::Info,
                         "fix_session: reconciliation still unverified for setup reasons ({}) — notice already given "
                         "this session",
                         fixRecStd(parts.join(QStringLiteral("; "))));
        } else {
            if (!brokerFault)
                setupNoticeGiven_ = true;
            raiseAlarm(Alarm::ReconcileUnavailable,
                       tr_("I could not check your book against the broker's: %1. What you see here is what "
                           "I have, not what they have — if the session has just come back after a drop, "
                           "verify against the broker's own screen before you trade.")
                           .arg(parts.size() == 2 ? tr_("%1 and %2").arg(parts.at(0), parts.at(1)) : parts.value(0)),
                       QStringLiteral("reconciliation incomplete (timedOut=%1 brokerFault=%2)")
                           .arg(timedOut ? 1 : 0)
                           .arg(brokerFault ? 1 : 0));
        }
    }
    // Separate from the check above, so a pass with one leg unavailable can still report what the
    // other leg found.
    if (differences) {
        QStringList parts;
        if (!r.brokerOnly.isEmpty())
            parts << trCountArg("%1 working order at the broker that I don't have",
                                "%1 working orders at the broker that I don't have", r.brokerOnly.size());
        if (!r.localOnly.isEmpty())
            parts << trCountArg("%1 order I show as working that the broker doesn't",
                                "%1 orders I show as working that the broker doesn't", r.localOnly.size());
        if (!r.posMismatch.isEmpty())
            parts << trCountArg("%1 position that doesn't match", "%1 positions that don't match",
                                r.posMismatch.size());
        if (!r.unackedUnknown.isEmpty())
            parts << trCountArg("%1 order the broker's snapshot doesn't mention (it either never reached the desk or "
                                "already closed — I can't tell which from here)",
                                "%1 orders the broker's snapshot doesn't mention (they either never reached the desk "
                                "or already closed — I can't tell which from here)",
                                r.unackedUnknown.size());
        raiseAlarm(Alarm::ReconcileMismatch,
                   tr_("Your broker's book and mine disagree: %1. I have not changed anything on my side — nothing "
                       "was adopted and nothing was dropped. Look at both screens before you trade.")
                       .arg(parts.join(QStringLiteral("; "))),
                   QStringLiteral("reconciliation mismatch"));
    } else if (r.verifiedClean()) {
        logFormatted(LogLevel::Info,
                     "fix_session: broker book matches ours (both legs answered AND both were compared)");
    } else {
        logFormatted(LogLevel::Warn, "fix_session: broker book was NOT verified — an empty diff here means nothing was "
                                     "compared, not that nothing differed");
    }
    massStatusReqId_.clear();
    posReqId_.clear();
    clearingDateAsked_.clear();
    brokerOrders_.clear();
    brokerPositions_.clear();
    knownOrderIds_.clear();
    declaredOrderReports_ = -1;
    declaredPositionReports_ = -1;
    report_ = ReconcileReport{};
    // Emitted last, when the pass is closed and its state is empty, so a directly connected slot
    // does not meet a half-finished pass.
    emit reconciliationCompleted(r);
}

} // namespace quorvane
