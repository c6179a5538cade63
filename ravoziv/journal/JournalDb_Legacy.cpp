// The one-time move of an older "trading.sqlite" (trips and fills in one table pair, the live
// route's tables beside them) into the journal: closed trips become round trips with their
// fills, open ones become checkpoints, the route's tables move over as they are. All of it is
// one transaction; only after it commits is the old file set aside, so an interrupted move
// leaves the old file where it was and runs again at the next start.
#include "journal/CheckpointFills.h"
#include "journal/JournalDb.h"

#include "core/Logging.h"
#include "market/Instruments.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QVariant>

#include <cmath>

namespace quorvane {

namespace {

std::string jlStd(const QString& s) { return s.toStdString(); }

// The older store named the account as the source of the terminal's own fills; only a real
// import source (and the options book's theoretical marker) stays a source.
QString jlSource(const QString& source, const QString& account) {
    const QString s = source.trimmed();
    if (s.isEmpty() || s.compare(account, Qt::CaseInsensitive) == 0 || s == QLatin1String("LIVE") ||
        s == QLatin1String("PAPER"))
        return QString();
    return s;
}

// A stop or target of the old file: 0 was its "none"; a level below zero is a real one where
// the market trades there (crude's stops in April 2020).
double jlOptional(const QVariant& v, const QString& symbol) {
    const double d = v.isNull() ? 0.0 : v.toDouble();
    return isMarketPriceOf(d, symbol) ? d : std::numeric_limits<double>::quiet_NaN();
}

bool jlTableExists(QSqlDatabase db, const QString& schema, const QString& table) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type='table' AND name=?").arg(schema));
    q.addBindValue(table);
    return q.exec() && q.next();
}

QStringList jlColumns(QSqlDatabase db, const QString& schema, const QString& table) {
    QStringList out;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, table)))
        while (q.next())
            out << q.value(1).toString();
    return out;
}

} // namespace

void JournalDb::convertLeastFormFile() {
    const QString legacy = QFileInfo(path_).absoluteDir().filePath(QStringLiteral("trading.sqlite"));
    if (!QFileInfo::exists(legacy) || QFileInfo(legacy).absoluteFilePath() == QFileInfo(path_).absoluteFilePath())
        return;
    QSqlDatabase db = database();
    // The mark of a finished move lives in the journal itself, written in the move's own
    // transaction: a file that could not be set aside is never moved twice.
    QSqlQuery(db).exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS journal_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL "
                       "DEFAULT '')"));
    {
        QSqlQuery done(db);
        if (done.exec(QStringLiteral("SELECT 1 FROM journal_meta WHERE key='least_form_converted'")) && done.next())
            return;
    }
    {
        QSqlQuery attach(db);
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS legacy"));
        attach.addBindValue(legacy);
        if (!attach.exec()) {
            logFormatted(LogLevel::Warn, "Journal DB: cannot read {} — {}", jlStd(legacy),
                         jlStd(attach.lastError().text()));
            return;
        }
    }
    int trades = 0;
    int open = 0;
    int tables = 0;
    QString failure;
    {
        JournalTransaction tx(*this);
        auto fail = [&](const QString& what, const QSqlQuery& q) {
            if (failure.isEmpty())
                failure = what + QStringLiteral(" — ") + q.lastError().text();
        };
        if (!tx.ok())
            failure = QStringLiteral("no transaction — ") + lastError_;
        if (failure.isEmpty() && jlTableExists(db, QStringLiteral("legacy"), QStringLiteral("trips"))) {
            QSqlQuery trips(db);
            if (!trips.exec(QStringLiteral(
                    "SELECT id, account, symbol, tag, direction, position, avg_price, max_qty, gross, fees, open_ms, "
                    "close_ms, closed, entry_context, black_box, screenshots, planned_stop, planned_target FROM "
                    "legacy.trips ORDER BY close_ms, id")))
                fail(QStringLiteral("reading trips"), trips);
            while (failure.isEmpty() && trips.next()) {
                RoundTripTrade t;
                const qint64 oldId = trips.value(0).toLongLong();
                t.account = trips.value(1).toString().trimmed().toUpper();
                t.symbol = trips.value(2).toString().trimmed().toUpper();
                const QString scope = trips.value(3).toString();
                t.direction = trips.value(4).toInt();
                const int position = trips.value(5).toInt();
                t.qtyMax = trips.value(7).toDouble();
                // A future the contract table cannot price (a spread of two roots) has no point
                // value: 0 keeps it out of every result figure, as a trip booked here is kept.
                t.multiplier = pricedMultiplier(t.symbol).value_or(0.0);
                // The old file's gross of such a trip counted a dollar a point: it is booked as
                // a trip booked here is, 0 in every sum, its points kept in its fills.
                t.grossPnl = t.multiplier > 0 ? trips.value(8).toDouble() : 0.0;
                t.fees = trips.value(9).toDouble();
                t.netPnl = t.grossPnl - t.fees;
                t.openMs = trips.value(10).toLongLong();
                t.closeMs = trips.value(11).toLongLong();
                const bool closed = trips.value(12).toInt() != 0;
                t.contextJson = trips.value(14).toString();
                t.screenshots = trips.value(15).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                t.plannedStop = jlOptional(trips.value(16), t.symbol);
                t.plannedTarget = jlOptional(trips.value(17), t.symbol);
                QSqlQuery fills(db);
                fills.prepare(
                    QStringLiteral("SELECT side, qty, price, fee, fee_source, order_id, intent_price, source, "
                                   "time_ms, import_key FROM legacy.fills WHERE trip_id=? ORDER BY id"));
                fills.addBindValue(oldId);
                if (!fills.exec()) {
                    fail(QStringLiteral("reading fills"), fills);
                    break;
                }
                while (fills.next()) {
                    TradeFill f;
                    const int q = std::abs(fills.value(1).toInt());
                    f.qty = fills.value(0).toString() == QLatin1String("BUY") ? q : -q;
                    f.price = fills.value(2).toDouble();
                    f.fee = fills.value(3).toDouble();
                    f.feeSource = static_cast<FeeSource>(fills.value(4).toInt());
                    f.orderId = fills.value(5).toString();
                    f.intentPrice = fills.value(6).toDouble();
                    f.source = jlSource(fills.value(7).toString(), t.account);
                    f.unixMs = fills.value(8).toLongLong();
                    f.importKey = fills.value(9).toString();
                    // A fill the old file held at a price its market trades at comes across,
                    // crude's below zero too: dropping it would lose the trip's fills.
                    if (f.qty == 0 || !std::isfinite(f.price) || !isMarketPriceOf(f.price, t.symbol))
                        continue;
                    // Entry fills carry the trip's own direction.
                    ((f.qty > 0) == (t.direction > 0) ? t.entryFills : t.exitFills).append(f);
                }
                for (const TradeFill& f : t.entryFills + t.exitFills) {
                    t.feesEstimated = t.feesEstimated || f.feeSource == FeeSource::Estimated;
                    t.feesUnverified = t.feesUnverified || f.feeSource == FeeSource::Unverified;
                }
                if (closed) {
                    if (insertTrade(t) < 1)
                        failure = QStringLiteral("writing trade %1 — %2").arg(oldId).arg(lastError_);
                    else
                        ++trades;
                    continue;
                }
                if (position == 0 || t.entryFills.isEmpty() || t.account == QLatin1String("SIM"))
                    continue;
                OpenTripRow row;
                row.trade = t;
                row.tripKey = checkpointTripKey(t.account, t.symbol, scope);
                row.posQty = position;
                row.avgOpenPx = trips.value(6).toDouble();
                // The points already taken off the table. Without a point value the old gross
                // tells none; the fills do: all they paid and took, less what the open rest cost.
                if (t.multiplier > 0) {
                    row.realizedPts = t.grossPnl / t.multiplier;
                } else {
                    row.realizedPts = row.posQty * row.avgOpenPx;
                    for (const TradeFill& f : t.entryFills + t.exitFills)
                        row.realizedPts -= f.qty * f.price;
                }
                row.fillsJson = checkpointFillsJson(t.entryFills, t.exitFills);
                row.entryJson = trips.value(13).toString();
                if (!saveOpenTrip(row))
                    failure = QStringLiteral("writing open trip %1 — %2").arg(row.tripKey, lastError_);
                else
                    ++open;
            }
        }
        // Every other table of the old file (the live route's order registry, its executions
        // and the live book) moves over as it is, with its indexes.
        if (failure.isEmpty()) {
            QSqlQuery objects(db);
            if (!objects.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM legacy.sqlite_master WHERE sql IS "
                                             "NOT NULL ORDER BY CASE type WHEN 'table' THEN 0 ELSE 1 END")))
                fail(QStringLiteral("reading the old schema"), objects);
            static const QSet<QString> kOwn{QStringLiteral("trips"), QStringLiteral("fills"),
                                            QStringLiteral("sqlite_sequence")};
            while (failure.isEmpty() && objects.next()) {
                const QString type = objects.value(0).toString();
                const QString name = objects.value(1).toString();
                const QString table = objects.value(2).toString();
                const QString sql = objects.value(3).toString();
                if (kOwn.contains(table) || name.startsWith(QLatin1String("sqlite_")))
                    continue;
                if (type == QLatin1String("table")) {
                    QSqlQuery make(db);
                    if (!jlTableExists(db, QStringLiteral("main"), name) && !make.exec(sql)) {
                        fail(QStringLiteral("creating %1").arg(name), make);
                        break;
                    }
                    const QStringList have = jlColumns(db, QStringLiteral("main"), name);
                    QStringList cols;
                    for (const QString& c : jlColumns(db, QStringLiteral("legacy"), name))
                        if (have.contains(c))
                            cols << c;
                    QSqlQuery copy(db);
                    if (!copy.exec(QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) SELECT %2 FROM legacy.%1")
                                       .arg(name, cols.join(QLatin1Char(','))))) {
                        fail(QStringLiteral("copying %1").arg(name), copy);
                        break;
                    }
                    ++tables;
                } else if (type == QLatin1String("index")) {
                    QString ddl = sql;
                    ddl.replace(QRegularExpression(QStringLiteral("^CREATE (UNIQUE )?INDEX ")),
                                QStringLiteral("CREATE \\1INDEX IF NOT EXISTS "));
                    QSqlQuery(db).exec(ddl);
                }
            }
        }
        if (failure.isEmpty()) {
            QSqlQuery mark(db);
            mark.prepare(
                QStringLiteral("INSERT OR REPLACE INTO journal_meta(key, value) VALUES('least_form_converted', ?)"));
            mark.addBindValue(QString::number(QDateTime::currentMSecsSinceEpoch()));
            if (!mark.exec())
                fail(QStringLiteral("marking the move"), mark);
        }
        if (failure.isEmpty() && !tx.commit())
            failure = QStringLiteral("commit — ") + lastError_;
    }
    QSqlQuery(db).exec(QStringLiteral("DETACH DATABASE legacy"));
    if (!failure.isEmpty()) {
        legacyNote_ = failure;
        logFormatted(LogLevel::Warn,
                     "Journal DB: {} not converted ({}); it stays in place and is tried again at the "
                     "next start",
                     jlStd(legacy), jlStd(failure));
        return;
    }
    QString aside = legacy + QStringLiteral(".converted");
    if (QFileInfo::exists(aside))
        aside += QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
    bool moved = QFile::rename(legacy, aside);
    for (const char* companion : {"-wal", "-shm"}) {
        const QString c = legacy + QLatin1String(companion);
        if (QFileInfo::exists(c))
            QFile::rename(c, aside + QLatin1String(companion));
    }
    legacyNote_ = QStringLiteral("%1 trades, %2 open trips, %3 route tables").arg(trades).arg(open).arg(tables);
    logFormatted(LogLevel::Info, "Journal DB: converted {} ({}) and set it aside as {}", jlStd(legacy),
                 jlStd(legacyNote_), jlStd(moved ? aside : QStringLiteral("(rename failed)")));
}

} // namespace quorvane
