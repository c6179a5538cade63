// The public order-book stream of one crypto venue for a list of symbols: REST preparation,
// the socket, keepalive, frame routing and reconnecting with a doubling delay. Everything runs
// on the thread that owns the session (the GUI thread); books leave through
// marketDepthReceived as the JSON book the depth ladder reads.
#pragma once

#include "data/crypto/CryptoDepthFeed.h"
#include "data/crypto/CryptoExchange.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QTimer;
class QWebSocket;

namespace quorvane {

class StreamSilence;

class CryptoDepthSession : public QObject, public CryptoDepthVenues {
    Q_OBJECT
public:
    using Book = CryptoBook;

    explicit CryptoDepthSession(QObject* parent = nullptr);
    ~CryptoDepthSession() override;

    void connectExchange(Exchange venue, const QList<QString>& symbols);
    static bool runDepthSelfTest(QString* report);
    QString wsUrl() const;

    Exchange venue() const { return m_venue; }
    const QList<QString>& symbols() const { return m_symbols; }
    bool isConnected() const { return m_connected; }
    int reconnectDelayMs() const { return m_reconnectDelayMs; }
    // The keepalive's period while it runs (on the scaled clock), 0 while it is stopped.
    int keepaliveIntervalMs() const;
    const QHash<QString, Book>& books() const { return m_feed.books(); }
    const QHash<QString, double>& contractSizes() const { return m_feed.contractSizes(); }

    // Divides every wait (keepalive, reconnect) so tests run the schedule on a scaled clock.
    void setClockDivisor(int divisor) { m_clockDivisor = divisor > 0 ? divisor : 1; }

    static constexpr int kKeepaliveMs = 18000;
    static constexpr int kFirstReconnectMs = 1000;
    static constexpr int kMaxReconnectMs = 30000;
    // A connection starts the reconnect series again only once it has brought a book and held
    // this long: a venue that takes the socket and closes it at once (a ban, a limit on
    // connections) or breaks its stream at once would otherwise be called every second for good.
    static constexpr int kSteadyMs = 30000;
    // A stream that is connected but has brought no book for one of its symbols this long says
    // which: the venue answers a symbol it does not list (renamed, delisted, mistyped) with
    // silence on most streams, and its ladder would stay empty under a "Live" row for good.
    // With no book at all the row goes offline; with books for the others it stays live.
    static constexpr int kFirstBookMs = 15000;
    // Replaces that wait for this session, on the real clock (0 or less restores it); for tests.
    void setFirstBookWaitForTesting(int ms) { m_firstBookMs = ms > 0 ? ms : kFirstBookMs; }
    // A stream that has not opened by then (a host that takes the connection and never answers
    // the upgrade) is given up, said, and tried again like a drop.
    static constexpr int kOpenDeadlineMs = 10000;
    // Replaces the open deadline for every session (0 or less restores it); for tests.
    static void setOpenDeadlineForTesting(int ms);
    // A live stream from which nothing at all arrives this long (no frame, and no answer to the
    // two pings the keepalive sent meanwhile) is taken for dead: a venue that stopped, or a link
    // that went away without a close. It is said and connected again like a drop, where the
    // ladder would otherwise show the last book as live for good.
    static constexpr int kSilenceMs = 45000;

signals:
    void statusChanged(const QString& status);
    void marketDepthReceived(const QString& symbol, const QJsonObject& book);
    void errorOccurred(const QString& text);
    // Every book of the stream stands still while the socket itself may stay open: a rebuild
    // on a new stream, a maintenance. A drop says "Offline" instead. A venue refusing one
    // subscription is neither: the other symbols keep streaming.
    void booksHalted();
    // Something the trader should read while the stream itself stays live (a symbol among
    // several that brings no book).
    void noticeOccurred(const QString& text);

public slots:
    void onConnected();
    void onTextMessage(const QString& text);
    void onBinaryMessage(const QByteArray& bytes);
    void onDisconnected();

private:
    // A connect, by the trader or a step of the reconnect series.
    void openRoute(Exchange venue, const QList<QString>& symbols);
    void fetchContractInfo();
    // Reads the contract lists in turn, then goes on to the stream (failures: why lists read so
    // far could not be).
    void fetchContractLists(QStringList paths, QStringList failures);
    void fetchKucoinBullet();
    // Says which symbols' sizes stay in contracts after the contract list (failure: why it
    // could not be read, empty when it was).
    void sayMissingContractSizes(const QString& failure);
    void fetchDepthSnapshot();
    void openWebSocket();
    void sendSubscribe();
    void sendGreetingSubscribe();
    void sendKeepalive();
    void scheduleReconnect();
    // Ends the socket without its disconnect reaching the session, and the timers that watch it.
    void dropSocket();
    void stopWatching();
    void sendText(const QString& text);
    void giveUpOpening();
    void giveUpSilent();
    void sayNoBook();
    // The session's symbols that have no book yet, in the trader's order.
    QStringList symbolsWithoutBook() const;
    QNetworkAccessManager* network();

    QWebSocket* m_socket = nullptr;
    QTimer* m_keepalive = nullptr;
    QTimer* m_openDeadline = nullptr;
    QTimer* m_steady = nullptr; // runs from a connection's first book; when it ends, the series restarts
    QTimer* m_firstBook = nullptr; // runs from the connect until every symbol has a book
    bool m_saidNoBook = false;     // the row was told offline for want of a book
    int m_firstBookMs = kFirstBookMs;
    StreamSilence* m_silence = nullptr; // watches the stream while it is connected
    Exchange m_venue = Binance;
    QList<QString> m_symbols;
    bool m_connected = false;
    int m_reconnectDelayMs = kFirstReconnectMs;
    CryptoDepthFeed m_feed;
    QNetworkAccessManager* m_network = nullptr;
    QString m_kucoinAddress;
    QString m_saidSizes; // the missing-contract-size notice last said on this connect
    int m_clockDivisor = 1;
    quint64 m_route = 0; // counts accepted connects, so replies of an older route are ignored
};

} // namespace quorvane
