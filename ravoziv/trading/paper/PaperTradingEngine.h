// The simulated broker: one book of working paper orders and paper positions per symbol that
// fills against trade prints instead of sending anything, with brackets, netting and a state
// file that a crash cannot tear. Several engines live side by side, one per book.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

#include "market/PaperTypes.h"

namespace quorvane {

enum class BracketMode : int { Single = 0, TwoTargetsBreakEven = 1, TwoTargetsCommonStop = 2 };

// One fill as the book booked it: numbered once per book, kept for the trade date, so a
// consumer that saves the last number it took gets each fill exactly once after a restart.
struct PaperFill {
    uint64_t seq = 0;
    uint64_t orderId = 0; // the resting order it filled; 0 for an order that filled on entry
    int64_t ms = 0;
    QString symbol;
    bool buy = true;
    int qty = 0;
    double price = 0.0;
    QString kind;
    bool child = false;
    double realized = 0.0; // this fill's closed result in points times quantity
    double fee = 0.0;      // the commission the book charged it, in the account's currency
    bool feeKnown = false; // the fee model priced it (a 0 then is a real zero, not an unknown)
    // The resting order's limit or trigger price, 0 for an order that filled on entry: a stop
    // the market gapped through fills at the print it met, and is said so. Not kept in the file.
    double orderPrice = 0.0;
};

class PaperTradingEngine : public QObject {
    Q_OBJECT
public:
    struct BracketSpec {
        int tpTicks = 0;
        int slTicks = 0;
        double tick = 0.25;
        BracketMode mode = BracketMode::Single;
        double tpAbs = 0.0; // 0: no take-profit (a crude target may be below zero)
        double slAbs = 0.0; // 0: no stop-loss
    };
    struct BracketGroup {
        QString symbol;
        double entry = 0.0;
        bool be = false;
        bool moved = false;
    };

    explicit PaperTradingEngine(QObject* parent = nullptr);
    ~PaperTradingEngine() override;

    // Order entry. Both return 0 for a refused order and for an order that filled at once; a
    // refusal of what the book cannot value is also sent as `orderRefused`.
    uint64_t submit(const QString& symbol, bool buy, int qty, double price, bool market, int tpTicks = 0,
                    int slTicks = 0, double tick = 0.0, BracketMode mode = BracketMode::Single);
    uint64_t submitAbs(const QString& symbol, bool buy, int qty, double price, bool market, bool stop, double tpAbs,
                       double slAbs, double tick = 0.0);
    // A stop entry whose bracket is given in ticks: the legs are measured from the price the
    // stop fills at, which a gap carries past its trigger.
    uint64_t submitStop(const QString& symbol, bool buy, int qty, double stopPrice, int tpTicks, int slTicks,
                        double tick = 0.0);
    // Whether the book can take an order in `symbol` at `price`: a market order needs none, a
    // limit or a stop a finite price the market trades at (below zero too for crude and the
    // other futures that went there; never 0, the "no price" of every field). Both entries
    // refuse the rest, with no word of their own.
    static bool takesPrice(const QString& symbol, bool market, double price);
    // Whether an exit level of a bracket given in prices is set: 0 is "none", as the ticket's
    // fields write it; any other value must be a price of `symbol`.
    static bool exitLevelSet(double level) { return level != 0 && !std::isnan(level); }
    bool modify(uint64_t id, double newPrice);
    bool cancel(uint64_t id);
    int cancelAll(const QString& symbol);
    void flatten(const QString& symbol, double tick = 0.0);
    bool closeAtLastPrint(const QString& symbol, double tick = 0.0);

    void ingestPrint(const QString& symbol, double price, double size, bool isBuy, bool queueAware);
    // Follows a symbol's prints before anything is traded in it, so its first market order
    // fills at the last print instead of waiting for the next one.
    void watchSymbol(const QString& symbol);

    QList<PaperOrder> ordersFor(const QString& symbol) const;
    PaperPosition positionFor(const QString& symbol) const;
    QStringList symbolsWithExposure() const;
    // Every book key the book knows (flat ones too), sorted.
    QStringList bookKeys() const;
    // The dated contract a bare-root book has bound to (empty until its first dated print).
    QString boundContract(const QString& symbol) const;

    // Why the book would refuse an order in `symbol` whatever its size and price (a future the
    // contract table does not hold: its result would be booked at a guessed multiplier); empty
    // when the book takes it.
    static QString refusalOf(const QString& symbol);

    static bool symbolMatches(const QString& bookKey, const QString& printSymbol);

    bool hedgingAllowed() const { return m_hedgingAllowed; }
    void setHedgingAllowed(bool allowed);
    bool queueAwareFills() const { return m_queueAwareFills; }
    void setQueueAwareFills(bool on) { m_queueAwareFills = on; }
    // The clock the book reads in ms since the epoch: the age of the last print, the time of a
    // fill. A book that trades a replay reads the replay's tape time, so a paused replay is no
    // stale tape; unset, it is the pinned test clock or the wall clock.
    void setClock(std::function<int64_t()> clockMs) { m_clock = std::move(clockMs); }
    // The commission of a fill of `qty` in `symbol`, in the account's currency, charged to the
    // cash as the fill is booked, or none where the model has no price for the symbol; unset,
    // fills are free.
    using FeeModel = std::function<std::optional<double>(const QString& symbol, int qty)>;
    void setFeeModel(FeeModel feeFor) { m_feeFor = std::move(feeFor); }
    uint64_t nextId() const { return m_nextId; }
    uint64_t nextGroupId() const { return m_nextGroupId; }
    QHash<uint64_t, BracketGroup> groups() const { return m_groups; }
    bool hasPendingBracket(uint64_t orderId) const { return m_pendingBrackets.contains(orderId); }

    // The booked fills kept (the last few trade dates) after `seq`, oldest first: a consumer
    // that saved the last number it took gets the rest whatever the day.
    QList<PaperFill> fillsSince(uint64_t seq) const;
    // The fills of the current trade date, oldest first.
    QList<PaperFill> fillsOfTradeDay() const;
    uint64_t lastFillSeq() const { return m_nextSeq - 1; }
    // Whether the trade date's fills hold one of resting order `orderId`.
    bool hasFillOf(uint64_t orderId) const;

    // The running cash ledger, kept in the book file across restarts and trade dates: the
    // starting balance it began with, every realised result in currency and the fees.
    struct CashLedger {
        double start = 0; // 0 until the book first took its starting balance
        double realized = 0;
        double fees = 0;
        uint64_t entries = 0;
        // Results of contracts priced in another currency (FDAX's euros), per currency: a
        // balance of its own, as a broker keeps a euro cash line, never added into the dollars.
        QMap<QString, double> foreignRealized;
    };
    const CashLedger& cashLedger() const { return m_cash; }
    // The starting balance of a book that has none yet; a book with one keeps its own.
    void setCashStartIfUnset(double start);
    double cashBalance() const { return m_cash.start + m_cash.realized - m_cash.fees; }

    // Bounds of what the book file may hold; anything outside refuses the file.
    static constexpr double kMaxStoredId = 9007199254740991.0; // 2^53 - 1: a JSON number holds it exactly
    static constexpr int kMaxStoredQty = 10000000;
    static constexpr double kMaxStoredPrice = 1e12;
    static constexpr qint64 kMaxStateFileBytes = 16 * 1024 * 1024;
    // Fills kept for consumers that catch up after a restart.
    static constexpr int kFillRetentionDays = 7;
    static constexpr int kMaxKeptFills = 20000;

    // Persistence.
    bool enablePersistence(const QString& id);
    // The same over an explicit file (tests, the crash child).
    bool enablePersistenceAt(const QString& path);
    static QString stateFilePathFor(const QString& id);
    QByteArray serializeState() const;
    bool applyState(const QByteArray& bytes, QString* reason);
    void persistNow();
    void emitRestoredState();
    QString stateFilePath() const { return m_statePath; }
    QString lastStateError() const { return m_lastStateError; }
    QStringList restoredSymbols() const { return m_restored; }

    // Check sets of the brackets and netting; each prints its lines and returns its failures.
    static int runBracketRecordSelftest();
    static int runHedgingSelftest();

    // The given tick, else the symbol's step at `level` (a price of the order; 0 reads the last
    // price): a coin or a share below 1 moves in finer steps than the cent it trades in above.
    double tickFor(const QString& key, double given, double level = 0.0) const;

public slots:
    void onLiveTrade(const QString& symbol, double price);
    void onReplayTrade(const QString& symbol, double price, double size, bool isBuy);

signals:
    void orderBookChanged(const QString& symbol);
    void filled(const QString& symbol, bool buy, int qty, double price, const QString& kind, bool wasBracketChild);
    void positionChanged(const QString& symbol);
    void hedgingChanged(bool allowed);
    void bracketArmed(const QString& symbol, double stopPx, double targetPx);
    // Just before `filled`: the same fill with its sequence number and closed result.
    void fillRecorded(const quorvane::PaperFill& fill);
    void stateRestored(const QStringList& symbols);
    void stateRejected(const QString& reason);
    // Resting market orders a restored file held (side, quantity and symbol): cancelled by the
    // restart, never filled at the first price after it. Plain values: the notice words them in
    // the trader's language.
    void marketOrdersNotRestored(const QList<PaperOrder>& orders);
    void orderRefused(const QString& symbol, const QString& reason);

private:
    friend class PaperEngineProbe;

    int64_t nowMs() const;
    bool tapeFresh(const PaperPosition& pos) const;
    // True, after saying why, when the book refuses every order in `key`.
    bool refuses(const QString& key);
    // Whether an entry of `qty` in `key` at `price` may be placed at all (refusals said).
    bool admits(const QString& key, int qty, bool market, double price);
    BracketSpec tickBracket(const QString& key, int tpTicks, int slTicks, double tick, double level,
                            BracketMode mode) const;
    bool printReaches(const QString& key, const QString& printSymbol);
    QStringList routeKeys(const QString& printSymbol);
    uint64_t placeOrder(const QString& key, bool buy, int qty, double price, bool market, bool stop, double tick,
                        const BracketSpec* bracket, bool logAbs);
    // Books one fill (position, realised result, fill log, netting) without saving or
    // notifying; returns the quantity it opened.
    int bookFill(const QString& key, bool buy, int qty, double price, const QString& kind, bool child,
                 uint64_t orderId = 0, double orderPrice = 0.0);
    void sendNotes();
    void spawnBracket(const QString& key, bool buy, int qty, double entryPrice, const BracketSpec& spec);
    void handleBracketLegFill(const QString& key, const PaperOrder& leg);
    bool enforceNettingDiscipline(const QString& key, bool wasLong, int closedQty, bool flatOrFlipped);
    void dropEmptyGroups(const QString& key);
    void pruneFillLog(int64_t now);
    bool setAsideRefusedFile(const QString& reason);

    QHash<QString, QList<PaperOrder>> m_orders;
    QHash<QString, PaperPosition> m_positions;
    QHash<uint64_t, BracketSpec> m_pendingBrackets;
    QHash<uint64_t, BracketGroup> m_groups;
    QHash<QString, QString> m_boundContract;
    // Print symbol -> the book keys it can reach, valid for the key counts beside it.
    QHash<QString, QStringList> m_routes;
    qsizetype m_routePositions = -1;
    qsizetype m_routeOrders = -1;
    QList<PaperFill> m_fills; // the last few trade dates' fills, oldest first
    int64_t m_fillDay = 0;    // the current trade date as days since the epoch
    CashLedger m_cash;
    // Notifications of the change under way, sent only once the book and its file agree.
    QList<std::function<void()>> m_notes;
    uint64_t m_nextId = 1;
    // Set while `flatten` submits its close: the order it leaves resting is marked as closing
    // before the book is first written with it.
    bool m_submittingClose = false;
    uint64_t m_nextGroupId = 1;
    uint64_t m_nextSeq = 1;
    bool m_queueAwareFills = false;
    bool m_hedgingAllowed = false;

    QString m_statePath;
    QStringList m_restored;
    QString m_lastStateError;
    QList<PaperOrder> m_marketNotRestored;
    bool m_restoring = false;
    std::function<int64_t()> m_clock;
    FeeModel m_feeFor;
};

// Orders a restart cancelled as the trader placed them, "BUY 2 ES, SELL 1 NQ": in the desk's
// language for the notice the trader reads, in English for the log.
QString paperOrderWords(const QList<PaperOrder>& orders, bool translated);

} // namespace quorvane
