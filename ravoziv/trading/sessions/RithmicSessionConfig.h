// The "rithmic" section of "broker.json": the system, the user, the plants' addresses, the
// order-routing identity and an optional weekly schedule. No Rithmic session is created in this
// program; the configuration is read and checked so the connections window can show and save it.
#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>

#include <array>
#include <optional>

#include "data/crypto/CryptoSecret.h"

namespace quorvane {

struct RithmicDayWindow {
    int open = 0;  // minutes after midnight
    int close = 0; // 0 to 1440
    bool isOpen = false;
};

struct RithmicSessionSchedule {
    QString timezone = QStringLiteral("America/New_York");
    std::array<RithmicDayWindow, 7> days; // Sunday first
};

struct RithmicSessionConfig {
    QString systemName = QStringLiteral("Rithmic Test");
    QString user;
    SecretText password; // in memory only; kept in the keychain entry "rithmic"
    QString appName = QStringLiteral("QuorvaneRavoziv");
    QString appVersion = QStringLiteral("0.1.0");
    QString orderUrl;
    QString tickerUrl;
    QString historyUrl;
    QString pnlUrl;
    QString repositoryUrl;
    QString accountId;
    QString fcmId;
    QString ibId;
    QString tradeRoute;
    QString defaultExchange = QStringLiteral("CME");
    std::optional<RithmicSessionSchedule> sessionSchedule;
    std::optional<int> maxReconnectFailures;
    std::optional<int> sessionGatePollSeconds;

    static QString defaultConfigPath();
    // None when the file, its "rithmic" section or a required field is missing. A path that is
    // no regular file or a file far too large is set aside unread, with the trader's sentence in
    // *problem. A clear-text "password" is moved into the keychain and the file rewritten
    // without it.
    static std::optional<RithmicSessionConfig> loadFromFile(const QString& path, QString* problem = nullptr);
};

// "9:30" -> 570, "24:00" -> 1440; anything else none.
std::optional<int> parseHhMm(const QString& text);

// The front quarterly contract of the equity-index roots on a day ("ES" on 10 Dec 2026 ->
// "ESZ6", on 11 Dec -> "ESH7"); any other text unchanged.
QString rithmicContractFor(const QString& symbol, const QDate& today);

// "EUREX" for the Eurex index and bund futures, else the default given.
QString exchangeForSymbol(const QString& symbol, const QString& defaultExchange);

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::RithmicSessionConfig)
