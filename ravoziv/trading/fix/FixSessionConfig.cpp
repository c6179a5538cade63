// Reading "broker.json" over the session defaults.
#include "trading/fix/FixSessionConfig.h"

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "core/Translation.h"
#include "services/keychain.h"
#include "trading/sessions/BrokerJson.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

namespace quorvane {

namespace {

QString fixConfigDataFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty())
        return QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

void fixConfigReadInt(const QJsonObject& o, const char* key, int* field) {
    const auto it = o.constFind(QLatin1StringView(key));
    if (it == o.constEnd() || !it->isDouble())
        return;
    const double v = it->toDouble();
    // Converting a number beyond the int range is undefined; such a value is no setting.
    if (!(v >= -2147483648.0 && v <= 2147483647.0) || v != static_cast<double>(static_cast<qint64>(v)))
        return;
    *field = static_cast<int>(static_cast<qint64>(v));
}

QString fixConfigText(const QJsonObject& o, const char* key, const QString& current) {
    const auto it = o.constFind(QLatin1StringView(key));
    if (it == o.constEnd())
        return current;
    return it->isString() ? it->toString() : QString();
}

void fixConfigReadBool(const QJsonObject& o, const char* key, bool* field) {
    const auto it = o.constFind(QLatin1StringView(key));
    if (it != o.constEnd() && it->isBool())
        *field = it->toBool();
}

// A zero or negative interval would spin timers or never reconnect; the smallest sane value
// stands in and the log says so.
void fixConfigClamp(int* field, int least, const char* name) {
    if (*field >= least)
        return;
    logFormatted(LogLevel::Warn, "FixSessionConfig: {} {} is not usable, using {}", name, *field, least);
    *field = least;
}

} // namespace

std::optional<FixSessionConfig> FixSessionConfig::loadFromFile(const QString& path, QString* problem, QString* brief,
                                                               FixSessionConfig* refused) {
    // Never a plain open and read: a pipe there would stall the start, a huge file swamp it.
    const std::optional<QJsonObject> root = readBrokerJson(path, problem, brief);
    if (!root)
        return std::nullopt;
    QJsonObject o = *root;

    FixSessionConfig c;
    if (const auto it = o.constFind(QLatin1StringView("host")); it != o.constEnd() && it->isString())
        c.host = it->toString();
    int port = c.port;
    fixConfigReadInt(o, "port", &port);
    // A port past 65535 names no port; cutting it to 16 bits would dial a stranger's service.
    if (port < 1 || port > 65535)
        return std::nullopt;
    c.port = static_cast<uint16_t>(port);
    if (o.contains(QLatin1StringView("senderCompId")))
        c.senderCompId = fixConfigText(o, "senderCompId", {}).toUtf8();
    if (o.contains(QLatin1StringView("targetCompId")))
        c.targetCompId = fixConfigText(o, "targetCompId", {}).toUtf8();
    fixConfigReadInt(o, "heartBtIntSecs", &c.heartBtIntSecs);
    c.username = fixConfigText(o, "username", c.username);
    c.sequenceFile = fixConfigText(o, "sequenceFile", c.sequenceFile);
    fixConfigReadInt(o, "reconnectInitialBackoffSecs", &c.reconnectInitialBackoffSecs);
    fixConfigReadInt(o, "reconnectMaxBackoffSecs", &c.reconnectMaxBackoffSecs);
    fixConfigReadInt(o, "circuitFailures", &c.circuitFailures);
    fixConfigReadInt(o, "circuitWindowSecs", &c.circuitWindowSecs);
    fixConfigReadBool(o, "useTls", &c.useTls);
    c.tlsCaFile = fixConfigText(o, "tlsCaFile", c.tlsCaFile);
    c.tlsPeerName = fixConfigText(o, "tlsPeerName", c.tlsPeerName);
    fixConfigReadInt(o, "orderAckTimeoutSecs", &c.orderAckTimeoutSecs);
    fixConfigReadBool(o, "reconcileOnLogon", &c.reconcileOnLogon);
    fixConfigReadInt(o, "reconcileTimeoutSecs", &c.reconcileTimeoutSecs);
    c.brokerAccount = fixConfigText(o, "brokerAccount", c.brokerAccount);
    c.positionsClearingDate = fixConfigText(o, "positionsClearingDate", c.positionsClearingDate);
    // With an account to ask about, the broker's book is checked at every logon unless the file
    // switches it off: after a drop or a crash it is the only word on what really stands.
    if (!o.contains(QLatin1StringView("reconcileOnLogon")) || !o.value(QLatin1StringView("reconcileOnLogon")).isBool())
        c.reconcileOnLogon = !c.brokerAccount.trimmed().isEmpty();

    const bool fromKeychain = o.value(QLatin1StringView("password_keychain")).toBool(false);
    c.passwordInKeychain = fromKeychain;
    if (fromKeychain) {
        QString why;
        c.password = keychain::readPassword(QStringLiteral("fix"), &why).value_or(QString());
        if (c.password.isEmpty() && !why.isEmpty())
            logFormatted(LogLevel::Warn,
                         "FixSessionConfig: the keychain did not give the FIX password ({}); it stays there and the "
                         "session has none this run",
                         why.toStdString());
    } else if (o.contains(QLatin1StringView("password"))) {
        c.password = fixConfigText(o, "password", {});
    }
    // Refused before anything is moved or rewritten: the trader corrects the value where it is.
    if (const QString key = c.fieldWithControlCharacter(); !key.isEmpty()) {
        logFormatted(LogLevel::Error, "FixSessionConfig: {} holds a control character in {} — refusing the file",
                     path.toStdString(), key.toStdString());
        // Broker Connections edits the ids and the login; the account and the clearing date are
        // kept only in the file, so only the file can clear them.
        if (problem)
            *problem = !formLabelOf(key).isEmpty()
                           ? tr_("Your broker settings in %1 were not used: \"%2\" holds a control character (a "
                                 "field separator, line break or tab, often pasted along with the value), which "
                                 "would corrupt every message to your broker. The broker session stays offline and "
                                 "the file is left as it is: correct the value in Broker Connections and Save.")
                                 .arg(path, key)
                           : tr_("Your broker settings in %1 were not used: \"%2\" holds a control character (a "
                                 "field separator, line break or tab, often pasted along with the value), which "
                                 "would corrupt every message to your broker. The broker session stays offline and "
                                 "the file is left as it is: open %1 in a text editor, correct \"%2\" there and "
                                 "start the terminal again.")
                                 .arg(path, key);
        if (brief)
            *brief = tr_("Broker settings not used: \"%1\" holds a control character").arg(key);
        if (refused)
            *refused = c;
        return std::nullopt;
    }
    if (!fromKeychain && o.contains(QLatin1StringView("password"))) {
        // A password in the file moves to the keychain; the file keeps only the marker. When
        // the keychain cannot keep it, the file stays as it was rather than lose the secret.
        QString why;
        if (!c.password.isEmpty() &&
            keychain::storePassword(QStringLiteral("fix"), c.password.text(), &why) == keychain::Kept::Keychain) {
            o.remove(QLatin1StringView("password"));
            o.insert(QLatin1StringView("password_keychain"), true);
            c.passwordInKeychain = true;
            QString writeError;
            if (writeStoredFileDurably(path, QJsonDocument(o).toJson(QJsonDocument::Indented), &writeError))
                logFormatted(LogLevel::Info, "FixSessionConfig: password moved from {} into the keychain",
                             path.toStdString());
            else
                logFormatted(LogLevel::Warn, "FixSessionConfig: {}", writeError.toStdString());
        } else if (!c.password.isEmpty()) {
            logFormatted(LogLevel::Warn,
                         "FixSessionConfig: the keychain did not take the password ({}); it stays "
                         "in {}",
                         why.toStdString(), path.toStdString());
        }
    }

    if (c.host.isEmpty() || c.port == 0)
        return std::nullopt;
    if (c.senderCompId.isEmpty() || c.targetCompId.isEmpty()) {
        logFormatted(LogLevel::Error, "FixSessionConfig: {} names an empty {} — refusing the file", path.toStdString(),
                     c.senderCompId.isEmpty() ? "senderCompId" : "targetCompId");
        return std::nullopt;
    }
    fixConfigClamp(&c.heartBtIntSecs, 1, "heartBtIntSecs");
    fixConfigClamp(&c.reconnectInitialBackoffSecs, 1, "reconnectInitialBackoffSecs");
    fixConfigClamp(&c.reconnectMaxBackoffSecs, c.reconnectInitialBackoffSecs, "reconnectMaxBackoffSecs");
    fixConfigClamp(&c.circuitFailures, 1, "circuitFailures");
    fixConfigClamp(&c.circuitWindowSecs, 1, "circuitWindowSecs");
    fixConfigClamp(&c.reconcileTimeoutSecs, 5, "reconcileTimeoutSecs");
    return c;
}

QString FixSessionConfig::fieldWithControlCharacter() const {
    // A control character is one byte below 0x20 or 0x7F in UTF-8 and the same code unit in
    // UTF-16, so the texts are read as they are held: the password is never copied to be read.
    const auto control = [](auto unit) {
        const auto c = static_cast<unsigned>(unit);
        return c < 0x20 || c == 0x7F;
    };
    const auto controlInBytes = [&](const QByteArray& bytes) {
        return std::any_of(bytes.begin(), bytes.end(),
                           [&](char ch) { return control(static_cast<unsigned char>(ch)); });
    };
    const auto controlInText = [&](const QString& text) {
        return std::any_of(text.begin(), text.end(), [&](QChar ch) { return control(ch.unicode()); });
    };
    const struct {
        const char* key;
        bool control;
    } fields[] = {
        {"host", controlInText(host)},
        {"senderCompId", controlInBytes(senderCompId)},
        {"targetCompId", controlInBytes(targetCompId)},
        {"username", controlInText(username)},
        {"password", controlInText(password.text())},
        {"brokerAccount", controlInText(brokerAccount)},
        {"positionsClearingDate", controlInText(positionsClearingDate)},
    };
    for (const auto& f : fields)
        if (f.control)
            return QString::fromLatin1(f.key);
    return {};
}

QString FixSessionConfig::formLabelOf(const QString& key) {
    static const struct {
        const char* key;
        const char* label;
    } kInTheForm[] = {{"host", "Host"},
                      {"senderCompId", "Sender Comp ID"},
                      {"targetCompId", "Target Comp ID"},
                      {"username", "Username"},
                      {"password", "Password"}};
    for (const auto& f : kInTheForm)
        if (key == QLatin1String(f.key))
            return QString::fromLatin1(f.label);
    return {};
}

QString FixSessionConfig::defaultSequenceFile() { return fixConfigDataFolder() + QStringLiteral("/broker_seq.dat"); }

QString FixSessionConfig::defaultSequenceFileFor(const FixSessionConfig& config) {
    QByteArray identity = config.senderCompId + '_' + config.targetCompId + '_' + config.host.toUtf8() + '_' +
                          QByteArray::number(config.port);
    for (char& ch : identity) {
        const bool keep = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                          ch == '.' || ch == '-' || ch == '_';
        if (!keep)
            ch = '_';
    }
    return fixConfigDataFolder() + QStringLiteral("/broker_seq-") + QString::fromLatin1(identity) +
           QStringLiteral(".dat");
}

} // namespace quorvane
