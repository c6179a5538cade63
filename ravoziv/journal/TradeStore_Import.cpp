// History in bulk: another platform's exported fills, and the one-time conversion of the old
// settings-based journal. Each is one transaction: a batch that cannot be written in full
// changes nothing, in the file or in memory, and says why.
#include "journal/TradeStore.h"

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "market/Instruments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

namespace {

std::string tiStd(const QString& s) { return s.toStdString(); }

// Fills between two reports of a batch's progress (and chances to cancel it).
constexpr int kImportProgressStep = 2000;

// Readings of a feed: the first, and the one that starts over in time order.
constexpr int kImportAttempts = 2;

struct LegacyFill {
    qint64 unixMs = 0;
    QString symbol;
    QString side;
    int qty = 0;
    double price = 0;
};

} // namespace

namespace {

// A list already in memory, handed over as one window.
class ListFeed : public TradeStore::ImportFeed {
public:
    explicit ListFeed(QList<TradeStore::ImportedFill> fills) : fills_(std::move(fills)) {}
    Pull next(QList<TradeStore::ImportedFill>* out) override {
        if (given_)
            return Pull::End;
        given_ = true;
        *out = std::move(fills_);
        return Pull::Fills;
    }
    int expected() const override { return given_ ? -1 : static_cast<int>(fills_.size()); }

private:
    QList<TradeStore::ImportedFill> fills_;
    bool given_ = false;
};

bool importable(const TradeStore::ImportedFill& f) {
    return f.qty >= 1 && isMarketPriceOf(f.price, f.symbol) && f.timeMs >= 1 &&
           !f.symbol.trimmed().isEmpty();
}

} // namespace

std::unique_ptr<TradeStore::ImportFeed> TradeStore::listFeed(QList<ImportedFill> fills) {
    fills.erase(std::remove_if(fills.begin(), fills.end(), [](const ImportedFill& f) { return !importable(f); }),
                fills.end());
    // Sorting what is in order already (most exports) moved every fill and every trade.
    const auto filledEarlier = [](const ImportedFill& a, const ImportedFill& b) { return a.timeMs < b.timeMs; };
    if (!std::is_sorted(fills.cbegin(), fills.cend(), filledEarlier))
        std::stable_sort(fills.begin(), fills.end(), filledEarlier);
    return std::make_unique<ListFeed>(std::move(fills));
}

TradeStore::ImportSummary TradeStore::importFills(QList<ImportedFill> fills, const QString& defaultAccount,
                                                  const QString& tagName, const QString& source,
                                                  const ImportProgress& progress) {
    const std::unique_ptr<ImportFeed> feed = listFeed(std::move(fills));
    // No fill to book is no import: nothing is asked of the file.
    if (feed->expected() == 0)
        return {};
    return importFills(*feed, defaultAccount, tagName, source, progress);
}

TradeStore::ImportSummary TradeStore::importFills(ImportFeed& feed, const QString& defaultAccount,
                                                  const QString& tagName, const QString& source,
                                                  const ImportProgress& progress) {
    const auto refused = [](const QString& why) {
        ImportSummary r;
        r.ok = false;
        r.error = why;
        logFormatted(LogLevel::Warn, "Journal CSV import REFUSED — {}", tiStd(why));
        return r;
    };
    // An import is booked once it is in the file: with no file it is refused whole. One with
    // no fill to book is no import at all.
    if (!db_.isOpen()) {
        QList<ImportedFill> window;
        bool any = false;
        for (ImportFeed::Pull p = feed.next(&window); p != ImportFeed::Pull::End && p != ImportFeed::Pull::Failed;
             p = feed.next(&window))
            any = any || std::any_of(window.cbegin(), window.cend(), importable);
        if (!any)
            return {};
        ImportSummary r;
        r.ok = false;
        r.error = QStringLiteral("The journal is not saving (%1); nothing was imported.").arg(whyNotOpen());
        return r;
    }
    footprint_ = {};
    for (int attempt = 1;; ++attempt) {
        JournalTransaction tx(db_);
        if (!tx.ok()) {
            ImportSummary r;
            r.ok = false;
            r.error = QStringLiteral("The journal database is busy (%1); nothing was imported.").arg(db_.lastError());
            return r;
        }
        bool restart = false;
        int kept = 0;
        ImportSummary sum = bookFeed(feed, defaultAccount, tagName, source, progress, &restart, &kept);
        if (restart) {
            // The fills start over: what this attempt booked goes, in the file and here. A feed
            // starts over once, to hand its fills over in time order; more is a feed gone wrong.
            tx.rollback();
            if (oneBatch_)
                reloadForBatch();
            if (attempt >= kImportAttempts)
                return refused(
                    QStringLiteral("the file's fills could not be put in time order; nothing was imported."));
            continue;
        }
        if (!sum.ok) {
            tx.rollback();
            logFormatted(LogLevel::Warn, "Journal CSV import REFUSED — {}", tiStd(sum.error));
            return sum;
        }
        if (kept == 0) {
            tx.rollback();
            return {};
        }
        if (tx.ok() && !tx.commit())
            return refused(QStringLiteral("The journal could not commit the import (%1); nothing was imported.")
                               .arg(db_.lastError()));
        logFormatted(LogLevel::Info,
                     "Journal CSV import — {} fills ({} applied, {} duplicates skipped) → {} round trips ({})", kept,
                     sum.imported, sum.duplicates, sum.roundTrips, tiStd(defaultAccount));
        emit storeReset();
        return sum;
    }
}

TradeStore::ImportSummary TradeStore::bookFeed(ImportFeed& feed, const QString& defaultAccount, const QString& tagName,
                                               const QString& source, const ImportProgress& progress, bool* restart,
                                               int* kept) {
    ImportSummary sum;
    const auto refuse = [&](const QString& why) {
        batchMode_ = false;
        batchTagId_ = -1;
        ImportSummary r;
        r.ok = false;
        r.error = why;
        return r;
    };
    batchMode_ = true;
    batchTagId_ = -1;
    batchClosed_ = 0;
    batchTrips_.clear();
    const qsizetype heldBefore = closedTradesHeld();
    const QSet<QString> openBefore(open_.keyBegin(), open_.keyEnd());
    const int total = feed.expected();
    int done = 0;
    bool tagged = false;
    qint64 lastTime = 0;
    QList<ImportedFill> window;
    for (;;) {
        const ImportFeed::Pull pulled = feed.next(&window);
        if (pulled == ImportFeed::Pull::Restart) {
            batchMode_ = false;
            batchTagId_ = -1;
            *restart = true;
            *kept = 0;
            return sum;
        }
        if (pulled == ImportFeed::Pull::Failed)
            return refuse(
                QStringLiteral("the file could not be read to its end (%1); nothing was imported.").arg(feed.error()));
        if (pulled == ImportFeed::Pull::End)
            break;
        footprint_.fillsWindow = std::max(footprint_.fillsWindow, window.size());
        for (const ImportedFill& f : std::as_const(window)) {
            if (!importable(f))
                continue;
            // The feed hands the fills over in time order: one that goes back in time would be
            // booked after fills it comes before.
            if (f.timeMs < lastTime)
                return refuse(QStringLiteral("the fills came out of time order; nothing was imported."));
            lastTime = f.timeMs;
            if (progress && done++ % kImportProgressStep == 0 && !progress(done - 1, total))
                return refuse(QStringLiteral("the import was cancelled; nothing was imported."));
            ++*kept;
            // The tag of the batch, once there is a fill to carry it.
            if (!tagged) {
                tagged = true;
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
                batchTagId_ = tagId;
            }
            const QString account = f.account.trimmed().isEmpty() ? defaultAccount : f.account;
            batchTrips_.insert(key(account, f.symbol));
            if (!f.importKey.isEmpty() && keyBooked(importKeyId(source, f.importKey), source, f.importKey)) {
                ++sum.duplicates;
                continue;
            }
            if (!bookNewFill(f.symbol, f.side, f.qty, f.price, f.fee, f.orderId, 0.0, account, f.timeMs, source,
                             f.importKey, 0, QString()))
                return refuse(QStringLiteral("a round trip of %1 could not be written to the journal (%2); nothing "
                                             "was imported.")
                                  .arg(f.symbol.trimmed().toUpper(), db_.lastError()));
            ++sum.imported;
            footprint_.openTrips = std::max(footprint_.openTrips, open_.size());
        }
        footprint_.closedHeld = std::max(footprint_.closedHeld, closedTradesHeld() - heldBefore);
    }
    if (*kept == 0) {
        batchMode_ = false;
        batchTagId_ = -1;
        return sum;
    }
    // Positions the batch leaves open stay open, checkpointed with their keys: the export that
    // closes them closes them.
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (!openBefore.contains(it.key()))
            ++sum.openPositions;
    // Each trade went into the file with the batch's tag (closeTrade).
    sum.roundTrips = static_cast<int>(batchClosed_);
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
    if (progress && !progress(*kept, total < 0 ? *kept : total))
        return refuse(QStringLiteral("the import was cancelled; nothing was imported."));
    return sum;
}

void TradeStore::reloadForBatch() {
    open_.clear();
    pendingBrackets_.clear();
    pendingImportKeys_.clear();
    recent_.clear();
    hidden_.clear();
    tags_.clear();
    groups_.clear();
    batchClosed_ = 0;
    load();
}

bool TradeStore::importLegacySettingsOnce(QString* why) {
    auto say = [why](const QString& text) {
        if (why)
            *why = text;
    };
    const QString doneKey = QStringLiteral("journal/legacyImportedV1");
    if (livesettings::flag(doneKey, false))
        return true;
    const QByteArray bytes = livesettings::value(QStringLiteral("journal/entries")).toByteArray();
    // Once entries went into the journal the mark is on disk at once, so a crash cannot bring
    // them in twice; with nothing to bring in it rides with the next write of the store.
    const auto markDone = [&](bool entriesMoved) {
        if (db_.isOpen()) {
            livesettings::write(doneKey, true);
            if (entriesMoved)
                livesettings::flushNow();
        }
    };
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (bytes.isEmpty() || !doc.isArray()) {
        markDone(false);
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
        // Crude's events below zero are fills like any other: dropping one would net the
        // trip's other fills the wrong way round.
        if (f.qty >= 1 && isMarketPriceOf(f.price, f.symbol) && !f.symbol.isEmpty())
            fills << f;
    }
    if (fills.isEmpty()) {
        markDone(false);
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
        batchTagId_ = -1;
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
    // Each converted trade goes into the file with the tag.
    batchTagId_ = tagId;
    batchClosed_ = 0;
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
    batchMode_ = false;
    batchTagId_ = -1;
    const int roundTrips = static_cast<int>(batchClosed_);
    if (tx.ok() && !tx.commit()) {
        say(QStringLiteral("the journal could not commit the conversion (%1)").arg(db_.lastError()));
        return false;
    }
    // The flag follows the commit: a conversion that did not reach the file runs again.
    markDone(true);
    logFormatted(LogLevel::Info, "Journal legacy import — {} events → {} round trips", fills.size(), roundTrips);
    emit storeReset();
    return true;
}

} // namespace quorvane
