// The rules engine of the evaluation rehearsal: a funded-account style rule set (balance,
// profit target, daily loss limit, trailing drawdown, contract limit, minimum days) applied to
// a replayed run after every fill and price. The game film drives it; the journal owns the
// rules so that every caller judges a run the same way.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace quorvane {

struct EvalRules {
    QString name;
    double startBalance = 0;
    double profitTarget = 0;
    double dailyLossLimit = 0; // 0 or less: none
    bool dailyLossFails = false;
    double trailingDrawdown = 0; // 0 or less: none
    bool trailingIntraday = false;
    int maxContracts = 0;
    int minDays = 0;
    int sessions = 0;

    // The "50K" preset, the first of evalPresets(): start 50,000, target 3,000, daily limit
    // 1,000 ending the day, trailing 2,000 intraday, 5 contracts, 2 days, 5 sessions.
    static EvalRules preset50K();
};

// The account presets the evaluation gym offers, shaped like common evaluations: "50K",
// "100K" and "150K", a new list on every call.
QList<EvalRules> evalPresets();

struct EvalDay {
    QString label;
    double pnl = 0;
    double closeEquity = 0;
    double floor = 0;
    double lowEquity = 0;
    int fills = 0;
    bool hitDailyLimit = false;
};

struct EvalEvent {
    qint64 time = 0;
    int session = 0;
    QString text;
    bool alarm = false;
    bool sessionStart = false;
};

class EvalRun {
public:
    enum Outcome { Running = 0, Passed = 1, Failed = 2, Ended = 3 };

    EvalRun(const EvalRules& rules, double multiplier);

    void beginSession(const QString& label, qint64 time);
    void onFill(bool buy, int quantity, double price, qint64 time);
    void endSession(qint64 time);
    // Whether a new order may go: the session must be open and unlocked, and the worst position
    // the order and the working orders (bracket children left out by the caller) could lead to
    // stays within the contract cap. The reason of a refusal goes to `reason` when given.
    bool allowOrder(bool buy, int quantity, int workingBuy, int workingSell, QString* reason) const;

    // The rules at this replay time: after every booked fill and every simulated price.
    void check(qint64 time);
    void event(qint64 time, const QString& text, bool alarm);

    double openPnl() const;
    // Starting balance plus realized P&L, open P&L left out.
    double balance() const;
    double equity() const;
    double floor() const;
    QString outcomeLabel() const;

    // Whole units, half away from zero, grouped by three: $1,235, -$1,500, $0.
    static QString money(double amount);
    // "+" before money above 0.5: +$250, -$250, $0.
    static QString signedMoney(double amount);

    EvalRules rules;
    double multiplier = 1;
    int position = 0;
    double avgPrice = 0;
    double lastPrice = 0;
    double realized = 0;
    double dayRealized = 0;
    double peakEquity = 0;
    int session = 0;
    bool inSession = false;
    bool dayLocked = false;
    bool enforcePending = false;
    bool targetReported = false;
    int daysTraded = 0;
    int outcome = Running;
    QString resultText;
    EvalDay today;
    QList<EvalDay> days;
    QList<EvalEvent> events;
};

} // namespace quorvane
