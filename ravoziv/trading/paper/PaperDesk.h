// The main window's paper route: it owns the window's paper book (made on first use), takes
// the live prints to it, and carries each fill to the positions panel, the journal, the
// ladders, the status bar and a toast. A child of the window named "paperDesk": the ladder,
// which sits beside this group, reaches it by that name and its invokable calls alone.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

namespace quorvane {

class AppCore;
class HeldTradeStreams;
class JournalFillQueue;
class ShellHost;
class PaperBookPublisher;
class PaperTradingEngine;
class PositionsWindow;
struct PaperFill;

// The stored paper hedging switch ("trading/paper_hedging_allowed", false unless set).
bool paperHedgingAllowed();

// Tells the trader, once, which of a paper book's resting market orders its restart cancelled.
// Every paper book (the ticket's, the auto desk's, the options legs') connects it before it
// loads its file: a notice only in the log is one the trader never sees.
void sayMarketOrdersNotRestored(PaperTradingEngine& engine);

class PaperDesk : public QObject {
    Q_OBJECT
public:
    static PaperDesk& ensure(ShellHost& window);
    static PaperDesk* of(const ShellHost& window);

    explicit PaperDesk(ShellHost& window);
    ~PaperDesk() override;

    // The book, made, wired and restored on the first call; the state file is `stateId`'s
    // (tests give their own id).
    PaperTradingEngine& ensurePaperEngine();
    PaperTradingEngine* engine() const;
    // What publishes the book as the "PAPER" account (made with the book).
    PaperBookPublisher* publisher() const;
    void setStateId(const QString& id) { m_stateId = id; }
    // The book's fills the journal could not write yet, in their order (made with the first fill).
    JournalFillQueue* journalFills() const;

    void setPositionsWindow(PositionsWindow* window);
    PositionsWindow* positionsWindow() const;

    // Scale out, close or reverse a paper position (the positions panel's buttons, the
    // ladder's reverse request).
    Q_INVOKABLE void onScaleOrReverseRequested(const QString& symbol, int percent, bool reverse);
    // A plain market order; true when it was placed.
    Q_INVOKABLE bool submitMarketOrder(const QString& side, int qty, const QString& symbol, bool exitOnly);

    // The ladder's requests. Each returns the order id left resting (0 when it filled at once
    // or was refused).
    Q_INVOKABLE qulonglong ladderLimit(const QString& symbol, bool buy, int qty, double price, int tpTicks, int slTicks,
                                       double tick, int mode);
    Q_INVOKABLE qulonglong ladderMarket(const QString& symbol, bool buy, int qty, int tpTicks, int slTicks, double tick,
                                        int mode);
    Q_INVOKABLE qulonglong ladderStop(const QString& symbol, bool buy, int qty, double stopPrice, int tpTicks,
                                      int slTicks, double tick);
    Q_INVOKABLE void ladderFlatten(const QString& symbol);
    Q_INVOKABLE bool ladderCancel(qulonglong id);
    Q_INVOKABLE bool ladderModify(qulonglong id, double price);
    Q_INVOKABLE bool toggleHedging();
    Q_INVOKABLE bool hedgingAllowed() const;
    // A ladder that shows this book's orders and position for its symbol.
    Q_INVOKABLE void attachLadder(QWidget* ladder);
    Q_INVOKABLE void refreshLadder(QWidget* ladder);

    // Live prints of one trade batch, in order.
    void onLivePrints(const QList<QString>& symbols, const QList<double>& prices);
    // Holds the trade stream of every symbol the book has working orders or an open position
    // in, so that they fill and stay marked with no chart, ladder or watchlist on the symbol.
    void holdBookStreams();

private:
    void onFilled(const QString& symbol, bool buy, int qty, double price, const QString& kind, bool child);
    void onFillRecorded(const PaperFill& fill);
    void journal(const PaperFill& fill);
    void pushToLadders(const QString& symbol);
    void status(const QString& text, int ms) const;
    // An order the book would not value: said on the status bar and as a toast.
    void refused(const QString& symbol, const QString& reason) const;
    bool entryGateStops(const QString& label, const QString& symbol, bool buy, int qty) const;

    ShellHost& m_window;
    // The core may go before the window's children do; a guarded pointer knows.
    QPointer<AppCore> m_core;
    QPointer<PaperTradingEngine> m_engine;
    QPointer<PaperBookPublisher> m_publisher;
    QPointer<PositionsWindow> m_positions;
    QPointer<JournalFillQueue> m_journalFills;
    QList<QPointer<QWidget>> m_ladders;
    std::unique_ptr<HeldTradeStreams> m_streams;
    QString m_stateId = QStringLiteral("paper");
    double m_lastFillRealized = 0.0;
    double m_lastFillOrderPrice = 0.0;
};

// The window's table positions and the book's receivers; one line in app/Subsystems.cpp.
void registerPaper(AppCore& core);

} // namespace quorvane
