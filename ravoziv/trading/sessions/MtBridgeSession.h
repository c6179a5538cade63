// A MetaTrader terminal running the bridge script streams quotes, depth, account and position
// rows into the terminal over newline-delimited JSON on 127.0.0.1. This side is the server:
// one terminal at a time, admitted by the token its first line carries. Nothing is routed to
// MetaTrader; the only lines sent are the welcome and the subscription.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include "data/crypto/CryptoSecret.h"

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace quorvane {

class MtBridgeSession : public QObject {
    Q_OBJECT
public:
    struct AutoListen {
        bool listen = false;
        bool tell = false;
        quint16 port = 0;
        QString message;
    };

    // A partial line longer than this closes the connection: a peer cannot grow memory
    // without bound.
    static constexpr qsizetype kMaxLineBytes = 1 << 20;
    // A connection that has not said its hello with the token by then is closed: one terminal is
    // let in at a time, so a local program that connects and says nothing would keep the
    // trader's own terminal out for good.
    static constexpr int kHelloDeadlineMs = 10000;

    explicit MtBridgeSession(QObject* parent = nullptr);
    ~MtBridgeSession() override;

    bool listen(quint16 port, const QString& token, const QStringList& symbols);
    quint16 listeningPort() const;
    bool isLive() const { return live_; }
    // The hello's wait; tests shorten it.
    void setHelloDeadlineMsForTesting(int ms) { helloDeadlineMs_ = ms; }

    static AutoListen planAutoListen(const QString& portText, const QString& tokenText);
    static QString autoListen(MtBridgeSession* session, const QString& portText, const QString& tokenText,
                              const QStringList& symbols, bool* listening = nullptr);
    static bool runSelfTest(QString* report = nullptr);

signals:
    void statusChanged(const QString& state);
    void marketDepthReceived(const QString& symbol, const QJsonObject& depth);
    void tickReceived(const QString& symbol, const QJsonObject& tick);
    void orderUpdate(const QJsonObject& row);
    void positionUpdate(const QJsonObject& row);
    void accountUpdate(const QJsonObject& row);
    void errorOccurred(const QString& reason);

private slots:
    void onNewConnection();
    void onReadyRead();
    void onDisconnected();

private:
    void handleLine(const QByteArray& line);
    void send(const QJsonObject& message);

    QTcpServer* server_ = nullptr;
    QTcpSocket* client_ = nullptr;
    QByteArray lineBuffer_;
    CryptoSecret expectedToken_; // wiped when replaced and when the session goes
    QStringList wantedSymbols_;
    bool live_ = false;
    QTimer* helloDeadline_ = nullptr;
    int helloDeadlineMs_ = kHelloDeadlineMs;
};

} // namespace quorvane
