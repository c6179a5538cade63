// An Alpaca trading account over its REST interface: the account and the open positions at
// once and every 5 seconds. Account figures only; the order body builder and its self-test
// are kept with it, nothing sends an order. The secret is wiped when the session goes.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <functional>

#include "data/crypto/CryptoSecret.h"

class QNetworkAccessManager;
class QTimer;

namespace quorvane {

class AlpacaSession : public QObject {
    Q_OBJECT
public:
    explicit AlpacaSession(QObject* parent = nullptr);
    ~AlpacaSession() override;

    void connectAccount(const QString& keyId, const QByteArray& secret, bool paper, const QList<QString>& symbols);
    void fetchAccount();
    void fetchPositions();

    static QJsonObject buildOrderBody(const QJsonObject& input);
    static bool runSelfTest(QString* report);

    bool online() const { return online_; }
    int failures() const { return failures_; }
    void setPollIntervalMs(int ms) { pollMs_ = ms; }

signals:
    void statusChanged(const QString& state);
    void errorOccurred(const QString& reason);
    void accountUpdate(const QJsonObject& account);
    void positionUpdate(const QJsonObject& positions);
    void orderUpdate(const QJsonObject& order);

private:
    void req(const QByteArray& method, const QString& path, const QByteArray& body,
             const std::function<void(const QJsonDocument&, bool)>& done);

    QNetworkAccessManager* network_ = nullptr;
    QTimer* pollTimer_ = nullptr;
    QString keyId_;
    CryptoSecret secret_;
    bool paper_ = true;
    bool online_ = false;
    int failures_ = 0;
    QList<QString> symbols_;
    int pollMs_ = 5000;
    QDeadlineTimer pause_; // a rate limit's wait: nothing is asked before it ends
    quint64 round_ = 0;    // counts connects: an answer to an earlier one is not this account's
};

} // namespace quorvane
