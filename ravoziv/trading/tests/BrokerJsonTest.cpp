// The two writers of broker.json on real files: what each keeps of the other's keys, where the
// password goes, what a reader sees after a restart, and that a failed write leaves the old file.
#include "Sandbox.h"
#include "services/keychain.h"
#include "trading/fix/FixSessionConfig.h"
#include "trading/sessions/BrokerJson.h"
#include "trading/sessions/RithmicSessionConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>

using namespace quorvane;

namespace {

// A keychain held in a map, with refuse playing a locked one. Reads ignore refuse, so secrets
// stored earlier can still be found while writes fail.
class BrokerJsonKeychain : public keychain::Store {
public:
    std::optional<QString> read(const QString& key, QString*) override {
        const auto it = entries.find(key);
        return it == entries.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool write(const QString& key, const QString& secret, QString* error) override {
        // Checked before the map is touched, so a refused write or removal leaves the earlier
        // entry as it was.
        if (refuse) {
            if (error)
                *error = QStringLiteral("The keychain is locked");
            return false;
        }
        // An empty secret erases the entry, which is what lets remove be a write of an empty
        // string.
        if (secret.isEmpty())
            entries.erase(key);
        else
            entries[key] = secret;
        return true;
    }
    bool remove(const QString& key, QString* error) override { return write(key, QString(), error); }
    std::map<QString, QString> entries;
    bool refuse = false;
};

// Puts the map keychain in place of the real one for the life of a test. The store is registered
// by pointer, so the destructor takes it back before the member it points to is destroyed. Two of
// these must not overlap, since the first to go would unregister the other's store.
struct BrokerJsonWorld {
    BrokerJsonWorld() { keychain::setStoreForTesting(&keys); }
    ~BrokerJsonWorld() { keychain::setStoreForTesting(nullptr); }
    QString path() const { return RithmicSessionConfig::defaultConfigPath(); }
    // gtest's ASSERT macros need a function returning void, and a failure here leaves put but not
    // the test that called it.
    void put(const QByteArray& bytes) const {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray bytes() const { return testkit::Sandbox::readFile(path()); }
    // Parsed anew from disk at each call, so it shows what the last save wrote. Text that is not a
    // JSON object comes back as an empty object.
    QJsonObject root() const { return QJsonDocument::fromJson(bytes()).object(); }
    testkit::Sandbox box;
    BrokerJsonKeychain keys;
};

// A form complete enough to be read back after a save. Its password is distinctive text, so a
// search of the sandbox's files for it cannot hit anything else.
RithmicSessionConfig rithmicForm() {
    RithmicSessionConfig c;
    c.systemName = QStringLiteral("Rithmic 01");
    c.user = QStringLiteral("trader7");
    c.password = QStringLiteral("s3cret-rithmic");
    c.orderUrl = QStringLiteral("wss://order.example.invalid:443");
    c.accountId = QStringLiteral("ACC1");
    return c;
}

} // namespace

TEST(BrokerJson, FixSaveKeepsTheRestAndSendsThePasswordToTheKeychain) {
    BrokerJsonWorld w;
    // The old file mixes what the save must treat differently: the other broker's object, a
    // clear-text password to be removed, an old host to be replaced, and keys the form below does
    // not fill in.
    w.put(R"({"rithmic":{"system_name":"Rithmic 04","user":"u","order_url":"wss://o","password_keychain":true},
              "host":"old","password":"in-the-clear","useTls":true,"brokerAccount":"ACC-9",
              "sequenceFile":"/keep/seq.dat","tlsPeerName":"fix.example"})");
    const QJsonObject rithmicBefore = w.root().value(QStringLiteral("rithmic")).toObject();

    FixSessionConfig c;
    c.host = QStringLiteral("fix.example");
    c.port = 9443;
    c.senderCompId = "ME";
    c.targetCompId = "THEM";
    c.username = QStringLiteral("fixuser");
    c.password = QStringLiteral("fix-pass-1");
    c.useTls = true;
    c.sequenceFile.clear(); // an empty sequence file leaves the file's value
    QString error;
    // Starts as Failed, so the Keychain value expected below can only have been set by the call.
    keychain::Kept where = keychain::Kept::Failed;
    ASSERT_TRUE(writeFixConfigToBrokerJson(c, &error, &where)) << error.toStdString();
    EXPECT_EQ(where, keychain::Kept::Keychain);

    const QJsonObject root = w.root();
    EXPECT_EQ(root.value(QStringLiteral("rithmic")).toObject(), rithmicBefore);
    EXPECT_EQ(root.value(QStringLiteral("host")).toString(), QStringLiteral("fix.example"));
    EXPECT_EQ(root.value(QStringLiteral("port")).toInt(), 9443);
    EXPECT_EQ(root.value(QStringLiteral("senderCompId")).toString(), QStringLiteral("ME"));
    EXPECT_TRUE(root.value(QStringLiteral("password_keychain")).toBool());
    EXPECT_FALSE(root.contains(QStringLiteral("password")));
    EXPECT_TRUE(root.value(QStringLiteral("useTls")).toBool());
    // The form gives no account and an empty sequence file, so ACC-9 here and the path below can
    // only come from the old file.
    EXPECT_EQ(root.value(QStringLiteral("brokerAccount")).toString(), QStringLiteral("ACC-9"));
    EXPECT_EQ(root.value(QStringLiteral("tlsPeerName")).toString(), QStringLiteral("fix.example"));
    EXPECT_EQ(root.value(QStringLiteral("sequenceFile")).toString(), QStringLiteral("/keep/seq.dat"));
    EXPECT_EQ(w.keys.entries[QStringLiteral("fix")], QStringLiteral("fix-pass-1"));
    // An empty result means that no file in the sandbox contains the text, which covers leftovers
    // beside broker.json too.
    EXPECT_EQ(w.box.fileHolding("fix-pass-1"), QString());
    EXPECT_EQ(w.box.fileHolding("in-the-clear"), QString()) << "the old clear-text password left the file";

    // The written document is indented with sorted keys, and the next start reads it back,
    // password from the keychain.
    const QByteArray text = w.bytes();
    // QJsonObject keeps its keys sorted, so brokerAccount comes before host whatever order they
    // were set in.
    EXPECT_LT(text.indexOf("\"brokerAccount\""), text.indexOf("\"host\""));
    EXPECT_TRUE(text.contains("\n    \"host\""));
    // Drops the secrets remembered in this process, as a restart would. The map keychain keeps its
    // entries, so the password read next has to come from there.
    keychain::forgetThisRunForTesting();
    const auto back = FixSessionConfig::loadFromFile(w.path());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->host, QStringLiteral("fix.example"));
    EXPECT_EQ(back->port, 9443);
    EXPECT_EQ(back->password.text(), QStringLiteral("fix-pass-1"));
    EXPECT_TRUE(back->useTls);
    EXPECT_EQ(back->brokerAccount, QStringLiteral("ACC-9"));
}

TEST(BrokerJson, RithmicSaveReplacesOnlyItsObject) {
    BrokerJsonWorld w;
    w.put(R"({"host":"fix.example","port":9443,"useTls":true,"brokerAccount":"ACC-9","orderAckTimeoutSecs":12,
              "rithmic":{"system_name":"Old","user":"old","password":"old-pw","history_url":"wss://h","extra":1}})");
    const QJsonObject before = w.root();

    RithmicSessionConfig c = rithmicForm();
    c.maxReconnectFailures = 11;
    RithmicSessionSchedule s;
    // Times are minutes since midnight and day 0 is Sunday: 17 * 60 = 1020 is written as 17:00 and
    // 1440 as 24:00. Days 5 and 6 are not set and stay closed.
    s.days[0] = {17 * 60, 1440, true};
    for (int d = 1; d <= 4; ++d)
        s.days[static_cast<size_t>(d)] = {0, 1440, true};
    c.sessionSchedule = s;
    QString error;
    ASSERT_TRUE(writeRithmicConfigToBrokerJson(c, &error)) << error.toStdString();

    const QJsonObject root = w.root();
    // Walks the keys of the old file, so a key that was lost is caught as well as one that was
    // changed.
    for (const QString& key : before.keys())
        if (key != QLatin1String("rithmic"))
            EXPECT_EQ(root.value(key), before.value(key)) << key.toStdString();
    const QJsonObject r = root.value(QStringLiteral("rithmic")).toObject();
    EXPECT_FALSE(r.contains(QStringLiteral("extra"))) << "the object is built new, not merged";
    EXPECT_FALSE(r.contains(QStringLiteral("history_url")));
    EXPECT_FALSE(r.contains(QStringLiteral("password")));
    EXPECT_FALSE(r.contains(QStringLiteral("session_gate_poll_seconds")));
    EXPECT_TRUE(r.value(QStringLiteral("password_keychain")).toBool());
    EXPECT_EQ(r.value(QStringLiteral("max_reconnect_failures")).toInt(), 11);
    // The form never set an exchange, so CME is the configuration's own default written out.
    EXPECT_EQ(r.value(QStringLiteral("default_exchange")).toString(), QStringLiteral("CME"));
    const QJsonObject days =
        r.value(QStringLiteral("session_schedule")).toObject().value(QStringLiteral("days")).toObject();
    EXPECT_EQ(days.value(QStringLiteral("sun")).toObject(),
              (QJsonObject{{QStringLiteral("open"), QStringLiteral("17:00")},
                           {QStringLiteral("close"), QStringLiteral("24:00")}}));
    for (const char* d : {"mon", "tue", "wed", "thu"})
        EXPECT_EQ(days.value(QLatin1String(d)).toObject().value(QStringLiteral("close")).toString(),
                  QStringLiteral("24:00"));
    // A closed day is left out of the object instead of being written as closed, and the reader
    // turns the missing day back into isOpen false further down.
    EXPECT_FALSE(days.contains(QStringLiteral("fri")));
    EXPECT_FALSE(days.contains(QStringLiteral("sat")));
    EXPECT_EQ(w.box.fileHolding("s3cret-rithmic"), QString());

    // Without this the password could come from this run's memory, and the check would say nothing
    // about the keychain.
    keychain::forgetThisRunForTesting();
    const auto back = RithmicSessionConfig::loadFromFile(w.path());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->password.text(), QStringLiteral("s3cret-rithmic"));
    EXPECT_EQ(back->systemName, QStringLiteral("Rithmic 01"));
    ASSERT_TRUE(back->sessionSchedule.has_value());
    EXPECT_EQ(back->sessionSchedule->days[0].close, 1440);
    EXPECT_FALSE(back->sessionSchedule->days[5].isOpen);

    // Without an order URL the key is not written and the reader gives no configuration.
    c.orderUrl.clear();
    ASSERT_TRUE(writeRithmicConfigToBrokerJson(c, &error));
    EXPECT_FALSE(w.root().value(QStringLiteral("rithmic")).toObject().contains(QStringLiteral("order_url")));
    // The save itself succeeded, so an incomplete form is not an error for the writer; it is the
    // reader that insists on the order URL.
    EXPECT_FALSE(RithmicSessionConfig::loadFromFile(w.path()).has_value());
}

// A file this build cannot read (a hand edit with one comma too many, another form) is kept
// aside byte for byte, and the start says where; the next save writes a new one. Before, the
// save wrote over it and the other broker's settings in it were gone for good.
TEST(BrokerJson, UnusableOldFilesAreKeptAsideAndReplacedByAnObject) {
    // Three of the rows hold bytes that are not a JSON object: an array, a trailing comma and a
    // bare number. The empty file has nothing worth keeping, so it gives neither a problem text
    // nor a copy.
    const struct {
        const char* name;
        QByteArray old;
        bool keptAside;
    } cases[] = {
        {"array root", R"([{"host":"x"}])", true},
        {"not json", R"({"host": "fix.example", "port": 9443,})", true},
        {"empty file", "", false},
        {"number", "42", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new sandbox for each row, so a copy set aside by one row cannot satisfy the next.
        BrokerJsonWorld w;
        w.put(k.old);
        QString problem;
        // It is this read that sets the file aside. It happens before any save, so the old bytes
        // are already kept when the writer runs.
        EXPECT_FALSE(FixSessionConfig::loadFromFile(w.path(), &problem).has_value());
        const QString aside = w.path() + QStringLiteral(".rejected");
        if (k.keptAside) {
            EXPECT_TRUE(problem.contains(QStringLiteral("set it aside as broker.json.rejected")))
                << problem.toStdString();
            EXPECT_EQ(testkit::Sandbox::readFile(aside), k.old);
        } else {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            EXPECT_FALSE(QFileInfo::exists(aside));
        }
        ASSERT_TRUE(writeRithmicConfigToBrokerJson(rithmicForm()));
        const QJsonDocument doc = QJsonDocument::fromJson(w.bytes());
        ASSERT_TRUE(doc.isObject());
        // The single key shows that the save started from an empty object and took nothing over
        // from the rejected text.
        EXPECT_EQ(doc.object().keys(), QStringList{QStringLiteral("rithmic")});
        if (k.keptAside)
            EXPECT_EQ(testkit::Sandbox::readFile(aside), k.old) << "the save leaves what was kept aside";
    }
}

TEST(BrokerJson, AFailedSaveLeavesThePreviousFileWhole) {
    BrokerJsonWorld w;
    // It claims a password in the keychain, a flag that the save without a password further down
    // has to turn off.
    const QByteArray old = R"({"host":"fix.example","port":9443,"password_keychain":true})";
    w.put(old);
    FixSessionConfig c;
    c.password = QStringLiteral("p");

    // The replacement cannot be written: the old file stays byte for byte.
    ASSERT_TRUE(QDir().mkpath(w.path() + QStringLiteral(".tmp")));
    QString error;
    // A directory now stands where the replacement file would be written, so the save fails before
    // the old file is touched.
    EXPECT_FALSE(writeFixConfigToBrokerJson(c, &error));
    EXPECT_TRUE(error.contains(w.path())) << error.toStdString();
    EXPECT_EQ(w.bytes(), old);
    // The second writer meets the same obstacle and must fail in the same way, whichever broker's
    // part is being saved.
    EXPECT_FALSE(writeRithmicConfigToBrokerJson(rithmicForm(), &error));
    EXPECT_EQ(w.bytes(), old);
    // With the directory gone the saves below can succeed, so what they show is the keychain's
    // part alone.
    QDir(w.path() + QStringLiteral(".tmp")).removeRecursively();

    // No password asks nothing of a keychain that refuses everything: the save goes through and
    // the file says no keychain holds a password.
    w.keys.refuse = true;
    c.password.clear();
    keychain::Kept where = keychain::Kept::Keychain;
    ASSERT_TRUE(writeFixConfigToBrokerJson(c, &error, &where)) << error.toStdString();
    // The old file said true, so a value carried over would fail here; the flag has to follow the
    // password of this save.
    EXPECT_FALSE(QJsonDocument::fromJson(w.bytes()).object().value(QStringLiteral("password_keychain")).toBool());

    // A keychain that refuses a real secret keeps it for this run only: the file is written
    // (never with the secret, nor claiming the keychain has it) and the caller is told where it
    // went and why.
    RithmicSessionConfig r = rithmicForm();
    where = keychain::Kept::Keychain;
    QString reason;
    ASSERT_TRUE(writeRithmicConfigToBrokerJson(r, &error, &where, &reason));
    // The save returns true even though the secret was not stored, so a caller has to look at this
    // value to learn that the password will be gone after a restart.
    EXPECT_EQ(where, keychain::Kept::ThisRunOnly);
    EXPECT_EQ(reason, QStringLiteral("The keychain is locked"));
    EXPECT_FALSE(QJsonDocument::fromJson(w.bytes())
                     .object()
                     .value(QStringLiteral("rithmic"))
                     .toObject()
                     .value(QStringLiteral("password_keychain"))
                     .toBool());
    EXPECT_EQ(w.box.fileHolding("s3cret-rithmic"), QString());
}

// Checks both directions on the same pairs: 510 is 8 * 60 + 30 and gives 08:30. The end of the day
// is 1440, written 24:00, and stays distinct from 0, so a session that closes at midnight does not
// read as closing when the day starts.
TEST(BrokerJson, TimesAreTwoDigitPairs) {
    const struct {
        int minutes;
        const char* text;
    } cases[] = {{0, "00:00"}, {5, "00:05"}, {510, "08:30"}, {1439, "23:59"}, {1440, "24:00"}};
    for (const auto& k : cases) {
        EXPECT_EQ(brokerJsonTime(k.minutes), QLatin1String(k.text));
        EXPECT_EQ(parseHhMm(QLatin1String(k.text)), k.minutes);
    }
}

// A real GNOME keyring on a private session bus (see keyring-session.sh): a FIX save puts the
// password into the keyring, and a fresh read of the file after a restart finds it there.
TEST(BrokerJsonGnomeKeyring, FixSaveAndReadBackThroughTheKeyring) {
    if (!qEnvironmentVariableIsSet("QUORVANE_KEYRING_SESSION"))
        GTEST_SKIP() << "run by the trading keyring case under dbus-run-session";
    // Only the sandbox is used here, not the world with the map keychain, so the save goes to the
    // real store.
    testkit::Sandbox box;
    keychain::forgetThisRunForTesting();
    FixSessionConfig c;
    c.password = QStringLiteral("keyring-fix-pass");
    QString error;
    keychain::Kept where = keychain::Kept::Failed;
    ASSERT_TRUE(writeFixConfigToBrokerJson(c, &error, &where)) << error.toStdString();
    // A save also succeeds when the secret is kept for this run only, so the return value alone
    // would not show that the keyring took it.
    EXPECT_EQ(where, keychain::Kept::Keychain) << error.toStdString();
    EXPECT_EQ(box.fileHolding("keyring-fix-pass"), QString());
    // Forgets the remembered password, so the read below has to fetch it from the keyring.
    keychain::forgetThisRunForTesting();
    const auto back = FixSessionConfig::loadFromFile(RithmicSessionConfig::defaultConfigPath());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->password.text(), QStringLiteral("keyring-fix-pass"));
    // The entry lives in the keyring and not in the sandbox, so it is removed by hand; a later
    // read in the same session would otherwise still find it.
    keychain::deletePassword(QStringLiteral("fix"));
}
