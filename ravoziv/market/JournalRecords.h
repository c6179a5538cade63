// The journal's value records: one round trip, one fill, the filter that selects round trips,
// tags, a trading day and the small results of the store's queries. Plain copyable values that
// the store, the windows, the ladder and the panels pass around; every optional price is a NaN.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <optional>

#include "market/MoneyByCurrency.h"

class QJsonObject;

namespace quorvane {

// Where a fill's fee came from. Stored as its integer.
enum class FeeSource : int {
    Unverified = 0, // no fee data: the net is not certified
    Reported = 1,   // the broker reported it (a reported 0 is a real zero)
    Estimated = 2,  // computed from the trader's commission schedule
};

struct TradeFill {
    qint64 unixMs = 0;
    double price = 0;
    int qty = 0; // signed: positive bought
    double fee = 0;
    QString orderId;
    double intentPrice = 0;
    // The import source of an imported fill; empty for the terminal's own fills, whose keys
    // (ExecIDs, paper fill numbers) still de-duplicate under the empty source.
    QString source;
    QString importKey;
    FeeSource feeSource = FeeSource::Unverified;
};

struct RoundTripTrade {
    qint64 id = 0;
    QString account;
    QString symbol;
    int direction = 0;
    QList<TradeFill> entryFills;
    QList<TradeFill> exitFills;
    double qtyMax = 0;
    double multiplier = 1.0;
    double grossPnl = 0;
    double fees = 0;
    double netPnl = 0;
    bool feesEstimated = false;
    bool feesUnverified = false;
    qint64 openMs = 0;
    qint64 closeMs = 0;
    double plannedStop = std::numeric_limits<double>::quiet_NaN();
    double plannedTarget = std::numeric_limits<double>::quiet_NaN();
    double initialRisk = std::numeric_limits<double>::quiet_NaN();
    double rMultiple = std::numeric_limits<double>::quiet_NaN();
    double mfe = 0;
    double mae = 0;
    qint64 timeToMfeMs = 0;
    qint64 timeToMaeMs = 0;
    QList<int> tagIds;
    int rating = 0;
    QString note;
    QStringList screenshots;
    QString contextJson;
    qint64 playbookSnapshotId = -1;
    int playbookNodeId = 0;
    QString playbookLabel;
    int playbookColorIndex = -1;
    int gammaSign = 0;
    double gammaZeroDte = std::numeric_limits<double>::quiet_NaN();
    double gammaWallDist = std::numeric_limits<double>::quiet_NaN();

    // Quantity-weighted; 0 without fills.
    double avgEntryPx() const;
    double avgExitPx() const;
    bool isOpen() const { return closeMs <= 0; }
};

// A money amount of the journal as a statement writes it. Decimal prices are not exact in
// binary, so a sum of prices times quantities keeps a residue (70.01 + 70.03 - 2 x 70.02 is
// -2.8e-14, a thousand times that on CL): a scratch would count as a loss or a win of a
// billionth of a cent in every win rate, streak and day. Amounts are kept to a millionth of
// the currency, finer than any tick value the contract table holds (7.8125, 20.835, 0.625).
double journalMoney(double amount);
// An R multiple to a billionth of R, for the same reason: $0.30 won on $0.10 at risk is 3R
// (the histogram's "3+"), not the 2.9999999999999996R a division of the two leaves.
double journalR(double r);

// Whether a trip's result in money is known. A future the contract table cannot price books a
// point value of 0 (journals keep it so): its gross is not 0 but unknown and its net is only the
// fees, so it is neither a loss nor a scratch. The blotter says "unknown" on its row.
bool tripMoneyKnown(const RoundTripTrade& trade);
// A trip's result by currency. A contract priced in another currency earns its gross in it (an
// FDAX trip's points are euros) while its fees are the account's dollars; a dollar trip's net is
// all dollars. `amount` is the trip's gross or an excursion of it (MFE, MAE): all in the trip's
// own currency.
MoneyByCurrency tripNetMoney(const RoundTripTrade& trade);
MoneyByCurrency tripGrossMoney(const RoundTripTrade& trade, double amount);
// The trips whose money is known, in their order: what every result figure (win rate, P&L,
// R, streaks, days, the debrief) is computed from. The same list, unshared, when all are.
QList<RoundTripTrade> tripsWithKnownMoney(const QList<RoundTripTrade>& trades);

// Practice rather than the trader's own trading: the account "SIM" (the sim gym's drills and the
// evaluation rehearsals book there) or an account naming a replay, in any case and ignoring
// blanks around it. The one rule every view of the trader's own results and risk asks.
bool isDrillAccount(const QString& account);
// A trip of a drill account, or one with a theoretical fill (source "SIM_THEO") among its fills.
bool isDrillTrade(const RoundTripTrade& trade);

struct TradeFilter {
    QList<int> tagIds;
    bool requireAllTags = false;
    QString symbol;
    QString account;
    QString excludeAccount;
    QString excludeSource;
    int direction = 0;
    QDateTime from;
    QDateTime to;
    int minRating = 0;
    bool includeOpen = true;
    // Above 0: only trips with a fill at or after this time (ms), so a reader of one day never
    // copies the whole journal.
    qint64 fillsSinceMs = 0;
    // Leaves drill trips out (isDrillTrade): set by every view of the trader's own performance.
    bool excludeDrills = false;
    // Set: only the trips of these ids. A view of the trips it booked itself (a drill's attempts,
    // whose tape-time stamps recur each time the same tape is drilled) asks by id.
    std::optional<QSet<qint64>> ids;

    bool matches(const RoundTripTrade& trade) const;
};

struct JournalTag {
    enum Kind : int { Setup = 0, Mistake = 1, Emotion = 2, Context = 3 };
    int id = 0;
    QString name;
    int groupId = 0;
    int colorIndex = 3;
    int score = 0;
    Kind kind = Setup;
    int level = 0;
};

struct TagGroup {
    int id = 0;
    QString name;
    bool exclusive = false;
};

struct TradingDay {
    QDate date;
    QList<int> dayTagIds;
    int rating = 0;
    QString note;
    QString planBias;
    QString planLevels;
    QString planRisk;
    QString planSetups;
    QString reviewMistake;
    QString reviewStrength;
    QString reviewLesson;
    bool matchedPlan = false;
};

// The curves are the account's dollars (a contract priced in another currency adds its dollar fees):
// one money axis cannot carry euros beside dollars, so what other currencies made is `apart`.
struct EquityCurves {
    QList<qint64> closeTimesMs;
    QList<double> equity;
    QHash<int, QList<double>> byTag;
    MoneyByCurrency apart;
};

struct DayAggregate {
    double net = 0;
    // `net` as a trader reads it: the dollars and each other currency apart.
    MoneyByCurrency netMoney;
    int trades = 0;
    int wins = 0;
    int losses = 0;
};

struct TradeStats {
    int trades = 0;
    int wins = 0;
    int losses = 0;
    double net = 0;
    // `net` as a trader reads it: the dollars and each other currency apart.
    MoneyByCurrency netMoney;
    double grossWin = 0;
    double grossLoss = 0;
    double sumR = 0;
    int countR = 0;
    qint64 totalHoldMs = 0;
    int closed = 0;
};

struct EntryGamma {
    int gammaSign = 0;
    double gammaZeroDte = std::numeric_limits<double>::quiet_NaN();
    double gammaWallDist = std::numeric_limits<double>::quiet_NaN();
};

// The "gamma" object of an entry context: regime sign, zero-DTE share and wall distance.
EntryGamma parseEntryGamma(const QJsonObject& entryContext);

} // namespace quorvane

// A trade and a fill are values of plain numbers and implicitly shared texts and lists: a list of
// a book's half a million trades moves them as bytes when it grows or takes in a batch, rather
// than one member at a time.
Q_DECLARE_TYPEINFO(quorvane::TradeFill, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(quorvane::RoundTripTrade, Q_RELOCATABLE_TYPE);
