// The order-planning tools' place in the window: their dock builders, and the trailing stop's
// feeds (the paper book's orders and position, the ladder's armed state, the daily-loss
// lockout) and the road of its modifies, which is the paper desk's own modify and no other.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

namespace quorvane {

class AppCore;
class ShellHost;
class PaperTradingEngine;
class TrailStopWindow;

// Joins one trailing stop window to the window's paper book, ladders and lockout. A child of
// the trail window. No kill switch exists in the terminal, so the trail's kill-switch input is
// left alone.
class TrailStopWiring : public QObject {
    Q_OBJECT
public:
    TrailStopWiring(ShellHost& window, TrailStopWindow& trail);

    // The ladders of the trail's instrument, armed or not (any armed one arms the trail).
    bool laddersArmed();
    // Answers a book refresh: armed state, working orders, position, in that order.
    void answerRefresh(const QString& symbol);
    // The book key the trail reads for its symbol: the one holding a position, else the
    // symbol's own, else the first of the instrument; empty when the book knows none.
    QString bookKeyFor(const QString& symbol) const;

    // The trail's modify request, on the paper desk's own modify; refused without it under the
    // lockout or when the desk is gone. Answered exactly once.
    void onModify(quint64 orderId, double price);

signals:
    void modifyAnswered(quint64 orderId, bool ok, const QString& reason);

public slots:
    void onLadderArmedChanged();

private:
    PaperTradingEngine* book() const;

    QPointer<ShellHost> m_window;
    QPointer<TrailStopWindow> m_trail;
    QSet<QObject*> m_ladders;
};

void registerPlanning(AppCore& core);

} // namespace quorvane
