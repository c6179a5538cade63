/*
 * Reads the Rithmic settings from a JSON file shared with other settings, and maps symbols to
 * contracts and exchanges. loadFromFile copies the text fields, settles whether the password comes
 * from the file or the keychain, reads the limits and the weekly schedule, and gives a result only
 * if the login essentials are there. The schedule reader relies on parseHhMm for its times. The
 * two symbol functions at the end need no loaded configuration.
 */
#include "trading/sessions/RithmicSessionConfig.h"

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "core/jsonnum.h"
#include "market/FuturesSymbols.h"
#include "services/keychain.h"
#include "trading/sessions/BrokerJson.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>


namespace quorvane {

// Gives minutes since midnight: "17:30" becomes 1050. "24:00" is accepted as 1440 so that a window
// can run to the end of the day, but "24:01" is refused. Leading zeros are not required.
std::optional<int> parseHhMm(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool okH = false, okM = false;
    const int h = parts[0].toInt(&okH, 10);
    const int m = parts[1].toInt(&okM, 10);
    if (!okH || !okM || h < 0 || h > 24 || m < 0 || m > 59 || (h == 24 && m != 0))
        return std::nullopt;
    return h * 60 + m;
}

// The folder is created here so that a later write finds it. Without a known location the bare
// name is used, which resolves against the working directory.
QString RithmicSessionConfig::defaultConfigPath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty())
        return QStringLiteral("broker.json");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/broker.json");
}

namespace {

std::optional<int> rcPositiveWhole(const QJsonValue& v) {
    const std::optional<int> n = jsonnum::whole(v);
    return n && *n >= 1 ? n : std::nullopt;
}

// One malformed day rejects the whole schedule, so a typing error cannot pass for a closed day.
std::optional<RithmicSessionSchedule> rcSchedule(const QJsonObject& s) {
    if (!s.value(QStringLiteral("days")).isObject())
        return std::nullopt;
    RithmicSessionSchedule out;
    const QString tz = s.value(QStringLiteral("timezone")).toString();
    if (!tz.isEmpty())
        out.timezone = tz;
    const QJsonObject days = s.value(QStringLiteral("days")).toObject();
    // Sunday is index 0, which matches QDate::dayOfWeek() % 7. The order of these names fixes the
    // meaning of days[i].
    static const char* const kNames[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    bool anyOpen = false;
    for (int i = 0; i < 7; ++i) {
        const QJsonValue v = days.value(QLatin1String(kNames[i]));
        // A day that is missing or null counts as closed and keeps its default entry.
        if (v.isUndefined() || v.isNull())
            continue;
        if (!v.isObject())
            return std::nullopt;
        const auto open = parseHhMm(v.toObject().value(QStringLiteral("open")).toString());
        const auto close = parseHhMm(v.toObject().value(QStringLiteral("close")).toString());
        // A window must end on the day it starts: 18:00 to 24:00 passes as 1080 to 1440, while
        // 17:00 to 16:00 is refused.
        if (!open || !close || *open >= *close)
            return std::nullopt;
        out.days[i] = RithmicDayWindow{*open, *close, true};
        anyOpen = true;
    }
    if (!anyOpen)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<RithmicSessionConfig> RithmicSessionConfig::loadFromFile(const QString& path, QString* problem) {
    // Through the bounded reader, as the FIX settings in the same file.
    const std::optional<QJsonObject> read = readBrokerJson(path, problem);
    if (!read || !read->contains(QStringLiteral("rithmic")))
        return std::nullopt;
    // The whole document is copied, not just this section, because a rewrite below must keep the
    // other settings in the file.
    QJsonObject root = *read;
    const QJsonObject r = root.value(QStringLiteral("rithmic")).toObject();
    RithmicSessionConfig c;
    // A value that is missing or not a string leaves the field at its default.
    const auto text = [&r](const char* key, QString* field) {
        const QJsonValue v = r.value(QLatin1String(key));
        if (v.isString())
            *field = v.toString();
    };
    text("system_name", &c.systemName);
    text("user", &c.user);
    text("app_name", &c.appName);
    text("app_version", &c.appVersion);
    text("order_url", &c.orderUrl);
    text("ticker_url", &c.tickerUrl);
    text("history_url", &c.historyUrl);
    text("pnl_url", &c.pnlUrl);
    text("repository_url", &c.repositoryUrl);
    text("account_id", &c.accountId);
    text("fcm_id", &c.fcmId);
    text("ib_id", &c.ibId);
    text("trade_route", &c.tradeRoute);
    text("default_exchange", &c.defaultExchange);
    // The flag wins over a password written in the file. If the keychain has no entry, the
    // password stays empty and the check at the end refuses the configuration.
    if (r.value(QStringLiteral("password_keychain")).toBool()) {
        c.password = keychain::readPassword(QStringLiteral("rithmic")).value_or(QString());
    } else if (r.value(QStringLiteral("password")).isString()) {
        c.password = r.value(QStringLiteral("password")).toString();
        // A password never stays in a file: it moves into the keychain, the file keeps a pointer.
        QString why;
        // The password is taken out of the file only after the keychain confirms that it holds it;
        // the other order could lose the only copy.
        if (!c.password.isEmpty() &&
            keychain::storePassword(QStringLiteral("rithmic"), c.password.text(), &why) == keychain::Kept::Keychain) {
            QJsonObject rewritten = r;
            rewritten.remove(QStringLiteral("password"));
            rewritten.insert(QStringLiteral("password_keychain"), true);
            root.insert(QStringLiteral("rithmic"), rewritten);
            QString writeError;
            // A failed write is only logged, as the password is already in memory. The file then
            // still has it, and the next load tries the move again.
            if (!writeStoredFileDurably(path, QJsonDocument(root).toJson(), &writeError))
                logFormatted(LogLevel::Warn, "RithmicSession: broker.json could not be rewritten without the password "
                                             "({})",
                             writeError.toStdString());
        } else if (!c.password.isEmpty()) {
            logFormatted(LogLevel::Warn,
                         "RithmicSession: the keychain did not keep the password ({}); it stays in "
                         "broker.json until the keychain works",
                         why.toStdString());
        }
    }
    c.maxReconnectFailures = rcPositiveWhole(r.value(QStringLiteral("max_reconnect_failures")));
    c.sessionGatePollSeconds = rcPositiveWhole(r.value(QStringLiteral("session_gate_poll_seconds")));
    if (r.contains(QStringLiteral("session_schedule")))
        c.sessionSchedule = rcSchedule(r.value(QStringLiteral("session_schedule")).toObject());
    // This check comes after the password move, so the move happens even when another required
    // field is missing.
    if (c.systemName.isEmpty() || c.user.isEmpty() || c.password.isEmpty() || c.orderUrl.isEmpty())
        return std::nullopt;
    return c;
}

QString rithmicContractFor(const QString& symbol, const QDate& today) {
    // The market's roll rule; any other text goes to the plant as it is.
    const QString contract = frontQuarterlyContract(symbol, today);
    return contract.isEmpty() ? symbol : contract;
}

// Matching is by prefix on a trimmed, upper-case copy, so " fdaxh6" is found through FDAX and goes
// to EUREX. Other symbols get the caller's default unchanged.
QString exchangeForSymbol(const QString& symbol, const QString& defaultExchange) {
    const QString s = symbol.trimmed().toUpper();
    for (const char* p : {"FDAX", "FESX", "FGBL", "FDXM", "FDXS"})
        if (s.startsWith(QLatin1String(p)))
            return QStringLiteral("EUREX");
    return defaultExchange;
}

} // namespace quorvane
