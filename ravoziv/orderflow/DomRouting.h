// The ladder's order routing seam on the main window's side. Until a broker session or the
// paper engine routes orders, every request a ladder emits is answered honestly: one warning
// that nothing was sent, and the arm chip flashes. Routing later replaces only the answer.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QObject>
#include <QSet>
#include <QString>

namespace quorvane {

class LadderWidget;
class ShellHost;

// The text every unrouted order request answers with.
QString domNoRouteMessage();

// Connects every order, arm, quantity, alert and session signal of the ladder and
// sets its trade-mode label ("NO BROKER" while nothing routes), lockout and hedging state.
void wireDomTrading(ShellHost& window, LadderWidget* dom);

// Hands a broker's own book to the window's trading ladders (those `wireDomTrading` wired) that
// show that instrument
// (`tradeSymbolMatches`); in each, the book holds back the gateway's depth for a while. A
// ladder on another symbol, or on none yet, never takes it, so its gateway depth flows on.
// A ladder the window did not wire (a film's replay ladder) never takes it: a live book there
// would stand in for the replayed one. Returns how many ladders took it.
int deliverBrokerDepth(ShellHost& window, const QString& symbol, const QJsonObject& book);
// The broker session that delivered `symbol`'s book lost its stream: the ladders showing that
// instrument dim its last book as old until a book comes again. Returns how many were marked.
int markBrokerDepthDown(ShellHost& window, const QString& symbol);

// The window's child "domBrokerDepth", made with the first ladder: the broker sessions, in a
// group beside this one, reach the ladders by its name and this one call. It holds the ladders
// wired for trading, the only ones a live book is for.
class DomBrokerDepthSink : public QObject {
    Q_OBJECT
public:
    explicit DomBrokerDepthSink(ShellHost& window);
    Q_INVOKABLE int deliver(const QString& symbol, const QJsonObject& book);
    Q_INVOKABLE int feedDown(const QString& symbol);
    void add(LadderWidget* dom);
    // The wired ladders still open.
    QList<LadderWidget*> ladders();

private:
    // The broker book a ladder shows, among those of its instrument, while its symbol is this.
    struct Source {
        QString ladderSymbol;
        QString book;
        QSet<QString> leftOut; // said once each
        bool bookDown = false;     // the shown book's feed dropped; it is kept until it is back
        QSet<QString> droppedWith; // the ladder's other books that dropped with it: the same stream
    };
    QList<QPointer<LadderWidget>> ladders_;
    QHash<const LadderWidget*, Source> sources_;
};

} // namespace quorvane
