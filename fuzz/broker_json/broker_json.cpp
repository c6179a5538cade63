// Fuzzes the two readers of broker.json: any bytes give a configuration that obeys the reading
// rules (a FIX port of 1 to 65535 and a host; a Rithmic schedule with an open day whose hours
// lie inside the day) or none; a Rithmic configuration written back by its writer reads the same;
// and a FIX save over the bytes keeps every key it does not own.
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "services/keychain.h"
#include "trading/fix/FixSessionConfig.h"
#include "trading/sessions/BrokerJson.h"
#include "trading/sessions/RithmicSessionConfig.h"

using namespace quorvane;

namespace {

void bjCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "broker_json: %s\n", what);
    std::abort();
}

class BjKeychain : public keychain::Store {
public:
    std::optional<QString> read(const QString& key, QString*) override {
        const auto it = entries.find(key);
        return it == entries.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool write(const QString& key, const QString& secret, QString*) override {
        entries[key] = secret;
        return true;
    }
    std::map<QString, QString> entries;
};

struct BjWorld {
    int argc = 1;
    char name[16] = "broker_json";
    char* argv[2] = {name, nullptr};
    // The test-mode folder lies under the home folder, which every run of this target on the
    // machine (the replay test included) shares: a save racing another process's save of the
    // same file fails. Each run keeps its broker.json under a home of its own.
    QTemporaryDir home;
    bool homeSet = home.isValid() && qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app{argc, argv};
    BjKeychain keys;
    BjWorld() {
        bjCheck(homeSet, "no scratch home folder");
        QStandardPaths::setTestModeEnabled(true);
        keychain::setStoreForTesting(&keys);
        keys.entries[QStringLiteral("rithmic")] = QStringLiteral("pw");
        keys.entries[QStringLiteral("fix")] = QStringLiteral("pw");
    }
};

void bjPut(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BjWorld world;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = RithmicSessionConfig::defaultConfigPath();
    bjPut(path, bytes);

    if (const auto fix = FixSessionConfig::loadFromFile(path)) {
        bjCheck(!fix->host.isEmpty(), "a FIX configuration without a host");
        bjCheck(fix->port >= 1, "a FIX configuration on port 0");
    }
    bjPut(path, bytes); // the reader may have moved a password out of the file
    const auto rithmic = RithmicSessionConfig::loadFromFile(path);
    if (rithmic) {
        bjCheck(!rithmic->systemName.isEmpty() && !rithmic->user.isEmpty() && !rithmic->orderUrl.isEmpty(),
                "a Rithmic configuration without a required field");
        if (rithmic->sessionSchedule) {
            bool anyOpen = false;
            for (const RithmicDayWindow& d : rithmic->sessionSchedule->days) {
                if (!d.isOpen)
                    continue;
                anyOpen = true;
                bjCheck(d.open >= 0 && d.open < d.close && d.close <= 1440, "a day's hours outside the day");
            }
            bjCheck(anyOpen, "a schedule with no open day");
        }
        // Written back by the writer, it reads the same.
        bjCheck(writeRithmicConfigToBrokerJson(*rithmic), "the writer refused a configuration the reader gave");
        const auto again = RithmicSessionConfig::loadFromFile(path);
        bjCheck(again.has_value(), "the writer's own file gave no configuration");
        bjCheck(rithmicConfigToJson(*again) == rithmicConfigToJson(*rithmic),
                "a written configuration read back differently");
    }

    // A FIX save over the bytes keeps every key it does not own.
    bjPut(path, bytes);
    const QJsonDocument before = QJsonDocument::fromJson(bytes);
    FixSessionConfig c;
    bjCheck(writeFixConfigToBrokerJson(c), "a FIX save failed");
    QFile f(path);
    bjCheck(f.open(QIODevice::ReadOnly), "the saved file cannot be read");
    const QJsonDocument after = QJsonDocument::fromJson(f.readAll());
    bjCheck(after.isObject(), "a FIX save wrote no object");
    if (before.isObject() && bytes.size() < (1 << 20)) {
        static const char* const kOwned[] = {"host",
                                             "port",
                                             "senderCompId",
                                             "targetCompId",
                                             "heartBtIntSecs",
                                             "username",
                                             "password",
                                             "password_keychain",
                                             "sequenceFile",
                                             "reconnectInitialBackoffSecs",
                                             "reconnectMaxBackoffSecs",
                                             "circuitFailures",
                                             "circuitWindowSecs",
                                             "useTls"};
        QJsonObject kept = before.object();
        QJsonObject now = after.object();
        for (const char* k : kOwned) {
            kept.remove(QLatin1String(k));
            now.remove(QLatin1String(k));
        }
        bjCheck(kept == now, "a FIX save changed a key it does not own");
    }
    return 0;
}
