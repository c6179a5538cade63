#include "trading/sessions/BrokerJson.h"

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "core/Translation.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorvane {

namespace {

// The existing root object, or an empty one for a missing or empty file, or one set aside.
QJsonObject brokerJsonRoot(const QString& path) { return readBrokerJson(path).value_or(QJsonObject()); }

// Moves a refused file out of the way without reading it: rename moves a link itself, never
// what it points at. Returns the new name, or empty with *why when it could not be moved.
QString brokerJsonSetAside(const QString& path, QString* why) {
    QString aside = path + QStringLiteral(".rejected");
    if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
        aside += QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
        return aside;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

bool brokerJsonWrite(const QString& path, const QJsonObject& root, QString* error) {
    return writeStoredFileDurably(path, QJsonDocument(root).toJson(QJsonDocument::Indented), error);
}

// The password goes to the keychain before anything touches the file; a password the keychain
// kept nowhere stops the save. Answers whether the keychain holds it now; an empty password
// asks nothing of the keychain.
bool brokerJsonStorePassword(const QString& entry, const QString& password, QString* error, keychain::Kept* where,
                             QString* keychainReason, bool* inKeychain) {
    *inKeychain = false;
    if (password.isEmpty())
        return true;
    QString why;
    const keychain::Kept kept = keychain::storePassword(entry, password, &why);
    if (where)
        *where = kept;
    if (kept == keychain::Kept::Failed) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("the keychain did not keep the password") : why;
        return false;
    }
    if (kept == keychain::Kept::ThisRunOnly && keychainReason)
        *keychainReason = why.isEmpty() ? QStringLiteral("the keychain did not say why") : why;
    *inKeychain = kept == keychain::Kept::Keychain;
    return true;
}

} // namespace

std::optional<QJsonObject> readBrokerJson(const QString& path, QString* problem, QString* brief) {
    // A file this build does not take is moved aside, never read again nor written over: the
    // next save would replace it with the saving page's settings alone, and the rest (the other
    // broker's, a hand edit with one comma too many) would be gone.
    const auto refuse = [&](const QString& why) -> std::optional<QJsonObject> {
        QString moveError;
        const QString aside = brokerJsonSetAside(path, &moveError);
        logFormatted(LogLevel::Error, "broker.json: {} {}", why.toStdString(),
                     aside.isEmpty() ? "could not be set aside (" + moveError.toStdString() + ")"
                                     : "set aside as " + aside.toStdString());
        // The trader reads the file's name where the log has its path: the folder is the
        // settings folder, and a path cut in a toast says nothing.
        const QString name = QFileInfo(path).fileName();
        const QString reason = QString(why).replace(path, name);
        const QString asideName = QFileInfo(aside).fileName();
        if (problem)
            *problem = aside.isEmpty()
                           ? tr_("%1 It could not be set aside (%2), so it is refused at every start until it is "
                                 "removed.")
                                 .arg(reason, moveError)
                           : tr_("%1 I set it aside as %2 and started without broker settings; save them again in the "
                                 "connections window.")
                                 .arg(reason, asideName);
        if (brief)
            *brief = aside.isEmpty() ? tr_("%1 refused at every start — %2").arg(name, reason)
                                     : tr_("%1 set aside as %2 — %3").arg(name, asideName, reason);
        return std::nullopt;
    };
    QByteArray bytes;
    QString why;
    switch (readStoredFile(path, kBrokerJsonMaxBytes, &bytes, &why)) {
    case StoredFileRead::Missing:
    case StoredFileRead::Unreadable:
        return std::nullopt;
    case StoredFileRead::Refused:
        return refuse(why);
    case StoredFileRead::Ok:
        break;
    }
    // An empty file holds nothing to keep.
    if (bytes.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("%1 is not readable settings (%2 at byte %3).")
                          .arg(path, err.errorString())
                          .arg(err.offset));
    if (!doc.isObject())
        return refuse(QStringLiteral("%1 is not in the form this build reads.").arg(path));
    return doc.object();
}

QString brokerJsonTime(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool writeFixConfigToBrokerJson(const FixSessionConfig& config, QString* error, keychain::Kept* where,
                                QString* keychainReason) {
    const QString path = RithmicSessionConfig::defaultConfigPath();
    QJsonObject root = brokerJsonRoot(path);
    root.insert(QStringLiteral("host"), config.host);
    root.insert(QStringLiteral("port"), static_cast<int>(config.port));
    root.insert(QStringLiteral("senderCompId"), QString::fromUtf8(config.senderCompId));
    root.insert(QStringLiteral("targetCompId"), QString::fromUtf8(config.targetCompId));
    root.insert(QStringLiteral("heartBtIntSecs"), config.heartBtIntSecs);
    root.insert(QStringLiteral("username"), config.username);
    bool inKeychain = false;
    if (!brokerJsonStorePassword(QStringLiteral("fix"), config.password.text(), error, where, keychainReason,
                                 &inKeychain))
        return false;
    // Without a password in hand, where it lives does not change: a keychain that held it (and
    // did not answer when it was read) holds it still.
    if (config.password.isEmpty())
        inKeychain = config.passwordInKeychain && root.value(QStringLiteral("password_keychain")).toBool();
    root.insert(QStringLiteral("password_keychain"), inKeychain);
    root.remove(QStringLiteral("password"));
    if (!config.sequenceFile.isEmpty())
        root.insert(QStringLiteral("sequenceFile"), config.sequenceFile);
    root.insert(QStringLiteral("reconnectInitialBackoffSecs"), config.reconnectInitialBackoffSecs);
    root.insert(QStringLiteral("reconnectMaxBackoffSecs"), config.reconnectMaxBackoffSecs);
    root.insert(QStringLiteral("circuitFailures"), config.circuitFailures);
    root.insert(QStringLiteral("circuitWindowSecs"), config.circuitWindowSecs);
    // The window edits the TLS choice; the session refuses to send a password in the clear to
    // another machine, so what was chosen must survive the save.
    root.insert(QStringLiteral("useTls"), config.useTls);
    return brokerJsonWrite(path, root, error);
}

QJsonObject rithmicConfigToJson(const RithmicSessionConfig& config) {
    QJsonObject r;
    r.insert(QStringLiteral("system_name"), config.systemName);
    r.insert(QStringLiteral("user"), config.user);
    r.insert(QStringLiteral("app_name"), config.appName);
    r.insert(QStringLiteral("app_version"), config.appVersion);
    const auto optional = [&r](const char* key, const QString& value) {
        if (!value.isEmpty())
            r.insert(QLatin1String(key), value);
    };
    optional("order_url", config.orderUrl);
    optional("pnl_url", config.pnlUrl);
    optional("ticker_url", config.tickerUrl);
    optional("history_url", config.historyUrl);
    optional("repository_url", config.repositoryUrl);
    optional("account_id", config.accountId);
    optional("fcm_id", config.fcmId);
    optional("ib_id", config.ibId);
    optional("trade_route", config.tradeRoute);
    r.insert(QStringLiteral("default_exchange"), config.defaultExchange);
    if (config.maxReconnectFailures)
        r.insert(QStringLiteral("max_reconnect_failures"), *config.maxReconnectFailures);
    if (config.sessionGatePollSeconds)
        r.insert(QStringLiteral("session_gate_poll_seconds"), *config.sessionGatePollSeconds);
    if (config.sessionSchedule) {
        static const char* const kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
        QJsonObject days;
        for (int i = 0; i < 7; ++i) {
            const RithmicDayWindow& d = config.sessionSchedule->days[static_cast<size_t>(i)];
            if (!d.isOpen)
                continue;
            days.insert(QLatin1String(kDays[i]), QJsonObject{{QStringLiteral("open"), brokerJsonTime(d.open)},
                                                             {QStringLiteral("close"), brokerJsonTime(d.close)}});
        }
        r.insert(QStringLiteral("session_schedule"),
                 QJsonObject{{QStringLiteral("timezone"), config.sessionSchedule->timezone},
                             {QStringLiteral("days"), days}});
    }
    return r;
}

bool writeRithmicConfigToBrokerJson(const RithmicSessionConfig& config, QString* error, keychain::Kept* where,
                                    QString* keychainReason) {
    const QString path = RithmicSessionConfig::defaultConfigPath();
    QJsonObject root = brokerJsonRoot(path);
    QJsonObject r = rithmicConfigToJson(config);
    bool inKeychain = false;
    if (!brokerJsonStorePassword(QStringLiteral("rithmic"), config.password.text(), error, where, keychainReason,
                                 &inKeychain))
        return false;
    // No password in hand: the marker stays as the file had it.
    if (config.password.isEmpty())
        inKeychain =
            root.value(QStringLiteral("rithmic")).toObject().value(QStringLiteral("password_keychain")).toBool();
    r.insert(QStringLiteral("password_keychain"), inKeychain);
    root.insert(QStringLiteral("rithmic"), r);
    return brokerJsonWrite(path, root, error);
}

} // namespace quorvane
