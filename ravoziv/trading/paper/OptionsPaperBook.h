// The options paper book: option legs from the strategy builder rest in a book of their own
// (state id "options"), fill when the live chain mid touches their limit, and are journaled on
// the "PAPER" account with the fill source "SIM_THEO". A leg carrying a bracket is refused:
// this book fills from chain mids, which no bracket leg could follow.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvane {

class JournalFillQueue;
class PaperTradingEngine;
class PositionsModel;
class TradeStore;
struct PaperFill;

class OptionsPaperBook : public QObject {
    Q_OBJECT
public:
    explicit OptionsPaperBook(QObject* parent = nullptr, const QString& stateId = QStringLiteral("options"));

    // The book, made, wired and restored from its state file on the first call.
    PaperTradingEngine& ensureEngine();
    PaperTradingEngine* engine() const { return m_engine.data(); }

    // One leg: empty when it rests (and may already have filled at the current mid), else
    // the refusal, which is also shown as a toast.
    QString submitLeg(const QString& legSymbol, const QString& side, int qty, double limitPrice, double tpPrice,
                      double slPrice);
    // The chain mid of a leg symbol; 0 when none is live.
    void setMidProvider(std::function<double(const QString&)> provider) { m_mid = std::move(provider); }
    // Feeds the live mid of every working leg to the book.
    void evaluateLegFills();
    QSet<QString> workingLegs() const { return m_working; }
    // Legs resting from before the restart. Their symbols name no expiry, so no chain can tell
    // their mid: they stay on the book unfilled, and the same leg is not sent beside them.
    QSet<QString> unpricedRestoredLegs() const { return m_unpriced; }

    void setPositionsModel(PositionsModel* model);
    // The journal (the application's when none is set).
    void setJournal(TradeStore* store) { m_journal = store; }

signals:
    void legFilled(const QString& symbol, bool buy, int qty, double price);

private:
    void onFillRecorded(const PaperFill& fill);
    void journal(const PaperFill& fill);

    QString m_stateId;
    QPointer<PaperTradingEngine> m_engine;
    QPointer<PositionsModel> m_positions;
    TradeStore* m_journal = nullptr;
    QPointer<JournalFillQueue> m_journalFills;
    std::function<double(const QString&)> m_mid;
    QSet<QString> m_working;
    QSet<QString> m_unpriced;
};

} // namespace quorvane
