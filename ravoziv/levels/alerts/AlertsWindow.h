// The docked "Alerts" panel: the table of every rule with its toolbar, filter, context menu and
// fire-log line, the owner of the alerts model, and the evaluator of the rules. Price rules are
// tested on every live print and, for symbols that have had no print, on a fresh polled close
// once a second; indicator rules once a second on their own bar series, off the GUI thread;
// dealer-book rules on every gamma snapshot through the book tracker. Evaluation runs while the
// window exists, shown or not. Everything else a fire causes belongs to the receivers of
// AlertsModel::alertFired.
#pragma once

#include "data/PanelComputeSlot.h"
#include "levels/alerts/AlertEntry.h"
#include "levels/alerts/BookAlertTracker.h"
#include "quorvane_engine.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace quorvane {

class AlertsModel;
class EngineHandle;
class PanelDataFetcher;
class SymbolBus;
class WrapRowLayout;

namespace alerteval {

struct IndicatorJob {
    QString alertId;
    QString fingerprint;
    QVector<AlertEntry::Condition> conditions;
    std::vector<QuorvaneBar> bars; // oldest first, at most 200
    int sessionRollHour = 0;
};

struct IndicatorVerdict {
    QString alertId;
    QString fingerprint;
    double price = 0;
};

// Changes whenever anything that decides an indicator rule changes.
QString indicatorRuleFingerprint(const AlertEntry& e);
// The batch job of the workspace-build pool: the rules whose conditions held.
std::vector<IndicatorVerdict> evaluateIndicatorJobs(const std::vector<IndicatorJob>& jobs);
// The price test of a rule without conditions: p now, q the previous price of the same source.
bool priceRuleFires(const AlertEntry& e, double p, const double* q);
// A rule whose conditions all watch the price, against one print.
bool priceConditionsHold(const QVector<AlertEntry::Condition>& conditions, double price);
// Whether a print traded at `printMs` (ms since the epoch) may fire the rule: not when it was
// traded before the rule was armed, nor before the end of the re-arm wait of its last fire.
// The exchange's clock and this machine's may differ by this much without a print being lost.
inline constexpr int64_t kPrintClockSlackMs = 1000;
// This machine's time from which the rule takes prints: its arming or the end of its re-arm wait.
int64_t armedFromMs(const AlertEntry& e);
bool printAfterArming(const AlertEntry& e, int64_t printMs);

// How far this machine's clock runs ahead of the exchange's (negative: behind), read off the live
// prints. A print arrives no earlier than it was traded, so arrival minus trade time is the lead
// plus the wire's delay, and the smallest over the last two minutes is the lead. A print sent again
// after a reconnect, or reported late, only looks older and never lowers it. Arming times are this
// machine's, so a print's trade time plus the lead says whether it came after the arming; a PC a few
// minutes fast would otherwise take no print for those minutes after each arming.
class PrintClockLead {
public:
    static constexpr int64_t kBucketMs = 10000;
    static constexpr int64_t kWindowMs = 120000;
    // A backfill that arrives in one go reads as old prints, not as a clock: the lead is trusted
    // once its prints came over at least this long.
    static constexpr int64_t kSpreadMs = 1000;
    // Beyond this a trade time may be a print from the past (history, a stale cache) as well as a
    // clock: such a lead is trusted only once prints carried it over most of the window, as a
    // backfill does not and a live tape does. A PC whose time zone is set wrong runs whole hours
    // off, and without its lead no print would ever count as traded after an arming.
    static constexpr int64_t kMostLeadMs = 30 * 60000;
    static constexpr int64_t kFarSpreadMs = 100000;
    // Time zones lie at most 26 hours apart.
    static constexpr int64_t kFarthestLeadMs = 26 * 3600000LL;

    void note(int64_t localMs, int64_t tradeMs);
    // None until trusted, and after this machine's clock went back (a sync stepping it).
    std::optional<int64_t> leadMs(int64_t localMs) const;

private:
    struct Bucket {
        int64_t startMs;
        int64_t firstMs;
        int64_t leastLeadMs;
    };
    void forget();
    std::vector<Bucket> m_buckets;
    int64_t m_lastLocalMs = 0;
    std::optional<int64_t> m_lead;
};

} // namespace alerteval

class AlertsWindow : public QWidget {
    Q_OBJECT
public:
    AlertsWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~AlertsWindow() override;

    AlertsModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QLineEdit* filterBox() const { return m_filter; }
    QLabel* fireLogLabel() const { return m_fireLogLabel; }
    // While the stream is down, a line says the price alerts wait for it; gone when prints come.
    void setStreamDown(bool down);
    QLabel* streamLine() const { return m_streamLine; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    QTimer* evaluationTimer() const { return m_timer; }
    QList<int> selectedSourceRows() const;
    BookAlertTracker& bookTracker() { return m_bookTracker; }
    uint64_t indicatorJobInFlight() const { return m_indicatorSlot.pendingId(); }
    int barFetchCount() const { return int(m_barFetchers.size()); }
    // Symbols whose last print the crossing rules remember (only those a rule watches).
    int lastPrintEntries() const { return int(m_lastPrint.size()); }
    // How far this machine's clock runs ahead of the prints' trade times, once the prints tell.
    std::optional<int64_t> printClockLeadMs() const { return m_printClockLead.leadMs(now()); }

    static uint64_t alertBarSeed(const QString& symbol, const QString& timeframe);
    void setClock(std::function<int64_t()> clock);

    // The least height the panel needs at a width: its toolbar's rows there, the table at its
    // smallest and the fire-log line. A dock's scroll area asks this and scrolls only past it.
    int heightForWidth(int width) const override;

public slots:
    void onNewAlert();
    void onNewConditionalAlert();
    void onNewBookAlert();
    void onEditSelected();
    void onDeleteSelected();
    void onResetSelected();
    void onDuplicateSelected();
    void onSnoozeSelected();
    void onClearFired();
    void onClearAll();
    void refreshFireLogLabel();

    void evaluateAlerts();
    // `timeUs` is the print's own trade time (0 when it has none): a print older than one
    // already judged for its symbol, or traded before a rule was armed, fires nothing.
    void onLiveTrade(const QString& symbol, double price, int64_t timeUs = 0);
    void onGammaBook(const quorvane::BookSnapshot& snapshot);
    void publishBookState();
    void ensureBarSeries(const QString& symbol, const QString& timeframe);
    void onBarSeriesFetched(const QString& symbol, const QString& timeframe, const QByteArray& body);
    void applyIndicatorVerdicts(const std::vector<quorvane::alerteval::IndicatorVerdict>& verdicts);
    void onAlertsIngested();
    void rebuildFromWorkspace();

signals:
    void modelReloaded();
    // The engine refused the stored rules and the model read them itself, each as far as it
    // stands; `why` is the engine's message.
    void storedRulesReadAsTheyStand(const QString& why);

private:
    int64_t now() const;
    void fireRow(int row, double price, const QString& detail);
    void showContextMenu(const QPoint& pos);

    EngineHandle* m_engine = nullptr;
    QPointer<SymbolBus> m_bus;
    AlertsModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QTableView* m_table = nullptr;
    QLineEdit* m_filter = nullptr;
    WrapRowLayout* m_toolbar = nullptr;
    QLabel* m_fireLogLabel = nullptr;
    QLabel* m_streamLine = nullptr;
    QTimer* m_timer = nullptr;

    // Live prints and polled closes are kept apart: a crossing compares two prices of one
    // source, and the poll prices only symbols that have had no print.
    QHash<QString, double> m_lastPrint;
    // The newest trade time judged per printed symbol: a stream that sends again what it sent
    // before a reconnect hands over prints older than it.
    QHash<QString, int64_t> m_lastPrintUs;
    // The lead to add to a print's trade time for this rule: the one in force when it was armed.
    int64_t armingLead(const AlertEntry& e, std::optional<int64_t> lead);
    alerteval::PrintClockLead m_printClockLead;
    // The lead in force when each rule was armed, by rule id: its arming time is on the clock of
    // that moment, also after a sync stepped the clock since.
    struct ArmingLead {
        int64_t sinceMs;
        int64_t leadMs;
    };
    QHash<QString, ArmingLead> m_armingLead;
    QHash<QString, double> m_lastPolled;
    QHash<QString, int64_t> m_lastPolledBarTime;
    QSet<QString> m_printedRuleSymbols;
    QHash<QString, PanelDataFetcher*> m_barFetchers;
    QHash<QString, int64_t> m_barFetchRequestedMs;
    PanelComputeSlot<std::vector<alerteval::IndicatorVerdict>> m_indicatorSlot;
    BookAlertTracker m_bookTracker;
    QHash<QString, int64_t> m_bookStampMs;
    std::function<int64_t()> m_clock;
};

// The alerts window that evaluates for a window, found among a widget's descendants.
AlertsWindow* findAlertsWindow(QObject* root);

} // namespace quorvane
