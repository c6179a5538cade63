// The feeds of the loopback server and the rules every payload passes: the removal of
// credential-shaped keys, the provenance classes of fills, the "quotes" producer over the local
// market cache and the "fills" producer over the trade journal.
#pragma once

#include "localfeed/LocalFeedResult.h"
#include "market/JournalRecords.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>

namespace quorvane {

class LocalMarketCache;
class TradeJournalStore;
struct LocalQuote;

inline constexpr int kQuotesStaleAfterMs = 15000;
inline constexpr int kFillsRowCap = 1000;
inline constexpr int kRedactMaxDepth = 32;

// A cleaned copy of the value: every credential-shaped key is left out and anything nested
// deeper than 32 levels becomes null; each removal adds one to the counter.
QJsonValue redactWalk(const QJsonValue& value, int& counter, int depth);

// The age of data of time asOfMs at nowMs: "asOfMs" and "ageMs"; with a limit above 0 also
// "staleAfterMs" and "stale" (older than the limit, or from the future); "clockDisagreement"
// when the data's time is later than now.
void stampAge(QJsonObject& object, int64_t asOfMs, int64_t nowMs, int staleAfterMs);
// The quote's best bid and ask with their sizes under the given keys, each only above 0.
void insertBestQuote(QJsonObject& object, const LocalQuote& quote, const char* bidKey, const char* bidSizeKey,
                     const char* askKey, const char* askSizeKey);

QString localFeedProvenanceClass(const QString& account, const QString& source);
bool localFeedIsSimulated(const QString& account, const QString& source);

// "quotes": the cache's symbols, most recently noted first, each with its own age.
LocalFeedResult produceQuotesFeed(const LocalMarketCache& cache, int64_t nowMs);

// "fills": the fills of the trade day that holds nowMs, drill and synthetic fills left out. The
// filter reads only trips with a fill at or after windowStartMs (above 0).
TradeFilter fillsFeedFilter(int64_t windowStartMs = 0);
// Its rows come as compact JSON text (`dataJson`).
LocalFeedResult produceFillsFeed(const TradeJournalStore& store, int64_t nowMs);

} // namespace quorvane
