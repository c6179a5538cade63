// An OANDA account over its REST interface: finds the account when none is given, then reads
// the summary and the open positions at once and every 5 seconds. It reads account figures
// only; the order body builder and its self-test are kept with it, nothing sends an order.
// The token's copy it polls with is its own and wiped when replaced and when the session goes.
#pragma once

#include <QByteArray>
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

class OandaSession : public QObject {
    Q_OBJECT
public:
    explicit OandaSession(QObject* parent = nullptr);

    void connectAccount(const QString& token, const QString& accountId, bool practice, const QList<QString>& symbols);
    void fetchAccount();
    void fetchPositions();

    static QJsonObject buildOrderBody(const QJsonObject& input);
    static bool runSelfTest(QString* report);

    bool online() const { return online_; }
    int failures() const { return failures_; }
    QString accountId() const { return accountId_; }
    // Tests poll faster than the 5 s the service is asked at.
    void setPollIntervalMs(int ms) { pollMs_ = ms; }

signals:
    void statusChanged(const QString& state);
    void errorOccurred(const QString& reason);
    void accountUpdate(const QJsonObject& account);
    void positionUpdate(const QJsonObject& positions);
    void orderUpdate(const QJsonObject& order);

private:
    void req(const QByteArray& method, const QString& path, const QByteArray& body,
             const std::function<void(const QJsonObject&, bool)>& done);
    QString brokerWords(const QString& text) const;

    QNetworkAccessManager* network_ = nullptr;
    QTimer* pollTimer_ = nullptr;
    CryptoSecret bearer_; // the Authorization header's value, "Bearer " and the token
    QString accountId_;
    bool practice_ = true;
    bool online_ = false;
    int failures_ = 0;
    QList<QString> symbols_;
    int pollMs_ = 5000;
    QDeadlineTimer pause_; // a rate limit's wait: nothing is asked before it ends
    quint64 round_ = 0;    // counts connects: an answer to an earlier one is not this account's
};

} // namespace quorvane
