// History in bulk: another platform's exported fills, and the one-time conversion of the old
// settings-based journal. Each is one transaction: a batch that cannot be written in full
// changes nothing, in the file or in memory, and says why.
#include "journal/TradeStore.h"

#include "core/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

std::string tiStd(const QString& s) { return s.toStdString(); }

// Fills between two reports of a batch's progress (and chances to cancel it).
constexpr int kImportProgressStep = 2000;

struct LegacyFill {
    qint64 unixMs = 0;
    QString symbol;
    QString side;
    int qty = 0;
    double price = 0;
};

} // namespace

TradeStore::ImportSummary TradeStore::importFills(QList<ImportedFill> fills, const QString& defaultAccount,
                                                  const QString& tagName, const QString& source,
                                                  const ImportProgress& progress) {
    ImportSummary sum;
    fills.erase(std::remove_if(fills.begin(), fills.end(),
                               [](const ImportedFill& f) {
                                   return f.qty < 1 || !(f.price > 0) || f.timeMs < 1 || f.symbol.trimmed().isEmpty();
                               }),
                fills.end());
    if (fills.isEmpty())
        return sum;
    // Sorting what is in order already (most exports) moved every fill and every trade.
    const auto filledEarlier = [](const ImportedFill& a, const ImportedFill& b) { return a.timeMs < b.timeMs; };
    if (!std::is_sorted(fills.cbegin(), fills.cend(), filledEarlier))
        std::stable_sort(fills.begin(), fills.end(), filledEarlier);
    const auto closedEarlier = [](const RoundTripTrade& a, const RoundTripTrade& b) { return a.closeMs < b.closeMs; };

    // An import is booked once it is in the file: with no file it is refused whole.
    if (!db_.isOpen()) {
        sum.ok = false;
        sum.error = QStringLiteral("The journal is not saving (%1); nothing was imported.").arg(whyNotOpen());
        return sum;
    }
    JournalTransaction tx(db_);
    if (!tx.ok()) {
        sum.ok = false;
        sum.error = QStringLiteral("The journal database is busy (%1); nothing was imported.").arg(db_.lastError());
        return sum;
    }
    const auto refuse = [&](const QString& why) {
        batchMode_ = false;
        batchTagId_ = -1;
        tx.rollback();
        ImportSummary r;
        r.ok = false;
        r.error = why;
        logFormatted(LogLevel::Warn, "Journal CSV import REFUSED — {}", tiStd(why));
        return r;
    };
    int tagId = -1;
    if (!tagName.isEmpty()) {
        for (const JournalTag& t : tags_)
            if (t.name.compare(tagName, Qt::CaseInsensitive) == 0 && t.id >= 0) {
                tagId = t.id;
                break;
            }
        if (tagId < 0)
            tagId = createTag(tagName, JournalTag::Context, 3, 0);
    }
    batchMode_ = true;
    batchTagId_ = tagId;
    const qsizetype closedBefore = closed_.size();
    const QSet<QString> openBefore(open_.keyBegin(), open_.keyEnd());
    const int total = static_cast<int>(fills.size());
    int done = 0;
    for (const ImportedFill& f : fills) {
        if (progress && done++ % kImportProgressStep == 0 && !progress(done - 1, total))
            return refuse(QStringLiteral("the import was cancelled; nothing was imported."));
        const QString account = f.account.trimmed().isEmpty() ? defaultAccount : f.account;
        if (!f.importKey.isEmpty()) {
            const QString id = importKeyId(source, f.importKey);
            if (importedKeys_.contains(id) || pendingImportKeys_.contains(id)) {
                ++sum.duplicates;
                continue;
            }
        }
        if (!recordFillAt(f.symbol, f.side, f.qty, f.price, f.fee, f.orderId, 0.0, account, f.timeMs, source,
                          f.importKey, 0, QString()))
            return refuse(QStringLiteral("a round trip of %1 could not be written to the journal (%2); nothing was "
                                         "imported.")
                              .arg(f.symbol.trimmed().toUpper(), db_.lastError()));
        ++sum.imported;
    }
    // Positions the batch leaves open stay open, checkpointed with their keys: the export that
    // closes them closes them.
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (!openBefore.contains(it.key()))
            ++sum.openPositions;
    sum.roundTrips = static_cast<int>(closed_.size() - closedBefore);
    for (qsizetype i = closedBefore; i < closed_.size(); ++i) {
        RoundTripTrade& t = closed_[i];
        if (tagId <= 0 || t.tagIds.contains(tagId))
            continue;
        t.tagIds.append(tagId);
        if (t.id > 0 && !db_.setTradeTags(t.id, t.tagIds))
            return refuse(
                QStringLiteral("the import tag could not be written (%1); nothing was imported.").arg(db_.lastError()));
    }
    if (!std::is_sorted(closed_.cbegin(), closed_.cend(), closedEarlier))
        std::stable_sort(closed_.begin(), closed_.end(), closedEarlier);
    batchMode_ = false;
    batchTagId_ = -1;
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (!persistOpenTrip(it.key(), it.value()))
            return refuse(QStringLiteral("an open position could not be checkpointed (%1); nothing was imported.")
                              .arg(db_.lastError()));
    const QSet<QString> closing(pendingCloseKeys_.cbegin(), pendingCloseKeys_.cend());
    for (const JournalDb::OpenTripRow& row : db_.loadOpenTrips())
        if (!open_.contains(row.tripKey) && !closing.contains(row.tripKey) && !db_.deleteOpenTrip(row.tripKey))
            return refuse(QStringLiteral("a closed position's checkpoint could not be removed (%1); nothing was "
                                         "imported.")
                              .arg(db_.lastError()));
    if (progress && !progress(total, total))
        return refuse(QStringLiteral("the import was cancelled; nothing was imported."));
    if (tx.ok() && !tx.commit()) {
        ImportSummary r;
        r.ok = false;
        r.error =
            QStringLiteral("The journal could not commit the import (%1); nothing was imported.").arg(db_.lastError());
        logFormatted(LogLevel::Warn, "Journal CSV import REFUSED — {}", tiStd(r.error));
        return r;
    }
    logFormatted(LogLevel::Info,
                 "Journal CSV import — {} fills ({} applied, {} duplicates skipped) → {} round trips ({})",
                 fills.size(), sum.imported, sum.duplicates, sum.roundTrips, tiStd(defaultAccount));
    emit storeReset();
    return sum;
}

bool TradeStore::importLegacySettingsOnce(QString* why) {
    auto say = [why](const QString& text) {
        if (why)
            *why = text;
    };
    QSettings settings;
    if (settings.value(QStringLiteral("journal/legacyImportedV1"), false).toBool())
        return true;
    const QByteArray bytes = settings.value(QStringLiteral("journal/entries")).toByteArray();
    const auto markDone = [&] {
        if (db_.isOpen()) {
            settings.setValue(QStringLiteral("journal/legacyImportedV1"), true);
            settings.sync();
        }
    };
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (bytes.isEmpty() || !doc.isArray()) {
        markDone();
        return true;
    }
    QList<LegacyFill> fills;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QString status = o.value(QLatin1String("status")).toString();
        if (status != QLatin1String("FILLED") && status != QLatin1String("TARGET") &&
            status != QLatin1String("STOPPED"))
            continue;
        LegacyFill f;
        f.unixMs = QDateTime::fromString(o.value(QLatin1String("timestamp")).toString(), Qt::ISODateWithMs)
                       .toMSecsSinceEpoch();
        f.symbol = o.value(QLatin1String("symbol")).toString();
        f.side = o.value(QLatin1String("side")).toString();
        const double q = o.value(QLatin1String("qty")).toDouble();
        f.qty = std::floor(q) == q ? static_cast<int>(q) : 0;
        f.price = o.value(QLatin1String("price")).toDouble();
        if (f.qty >= 1 && f.price > 0 && !f.symbol.isEmpty())
            fills << f;
    }
    if (fills.isEmpty()) {
        markDone();
        return true;
    }
    std::stable_sort(fills.begin(), fills.end(),
                     [](const LegacyFill& a, const LegacyFill& b) { return a.unixMs < b.unixMs; });

    // The old entries are marked converted only once they are in the file.
    if (!db_.isOpen()) {
        say(QStringLiteral("the journal is not saving"));
        return false;
    }
    JournalTransaction tx(db_);
    if (!tx.ok()) {
        say(QStringLiteral("the journal database is busy"));
        return false;
    }
    const auto refuse = [&](const QString& text) {
        batchMode_ = false;
        tx.rollback();
        say(text);
        logFormatted(LogLevel::Warn, "Journal legacy import REFUSED — {}; it runs again at the next start",
                     tiStd(text));
        return false;
    };
    int tagId = -1;
    for (const JournalTag& t : tags_)
        if (t.name == QLatin1String("Legacy import") && t.id >= 0) {
            tagId = t.id;
            break;
        }
    if (tagId < 0)
        tagId = createTag(QStringLiteral("Legacy import"), JournalTag::Context, 3, 0);
    batchMode_ = true;
    const qsizetype closedBefore = closed_.size();
    const QSet<QString> openBefore(open_.keyBegin(), open_.keyEnd());
    for (const LegacyFill& f : fills)
        if (!recordFillAt(f.symbol, f.side, f.qty, f.price, 0.0, QString(), 0.0, QStringLiteral("PAPER"), f.unixMs,
                          QString(), QString(), 0, QString()))
            return refuse(
                QStringLiteral("a round trip of %1 could not be written (%2)").arg(f.symbol, db_.lastError()));
    const QList<QString> keys = open_.keys();
    for (const QString& k : keys)
        if (!openBefore.contains(k))
            eraseOpenTrip(k);
    const auto brackets = pendingBrackets_;
    remember([this, brackets] { pendingBrackets_ = brackets; });
    pendingBrackets_.clear();
    for (qsizetype i = closedBefore; i < closed_.size(); ++i) {
        RoundTripTrade& t = closed_[i];
        if (tagId <= 0 || t.tagIds.contains(tagId))
            continue;
        t.tagIds.append(tagId);
        if (t.id > 0 && !db_.setTradeTags(t.id, t.tagIds))
            return refuse(QStringLiteral("the legacy tag could not be written (%1)").arg(db_.lastError()));
    }
    std::stable_sort(closed_.begin(), closed_.end(),
                     [](const RoundTripTrade& a, const RoundTripTrade& b) { return a.closeMs < b.closeMs; });
    batchMode_ = false;
    const int roundTrips = static_cast<int>(closed_.size() - closedBefore);
    if (tx.ok() && !tx.commit()) {
        say(QStringLiteral("the journal could not commit the conversion (%1)").arg(db_.lastError()));
        return false;
    }
    // The flag follows the commit: a conversion that did not reach the file runs again.
    markDone();
    logFormatted(LogLevel::Info, "Journal legacy import — {} events → {} round trips", fills.size(), roundTrips);
    emit storeReset();
    return true;
}

} // namespace quorvane
