// "broker.json" over the defaults, the password's move into the keychain, and a password that
// never reaches the log, the settings or the file.
#include "FixTestWorld.h"

#include "core/Logging.h"
#include "services/keychain.h"
#include "trading/sessions/RithmicSessionConfig.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::fixtest;

namespace {

// An in-memory store, so no test touches the real keychain of the machine. Setting failWrites
// imitates a locked keychain: nothing is stored, and the reason is reported if the caller asked
// for one.
struct MemoryKeychain : keychain::Store {
    QHash<QString, QString> secrets;
    bool failWrites = false;
    std::optional<QString> read(const QString& key, QString*) override {
        const auto it = secrets.constFind(key);
        return it == secrets.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    bool write(const QString& key, const QString& secret, QString* error) override {
        if (failWrites) {
            if (error)
                *error = QStringLiteral("locked");
            return false;
        }
        secrets.insert(key, secret);
        return true;
    }
};

// The keychain holds a plain pointer to this store. The destructor's body clears it before the
// member is destroyed, so the pointer never outlives the store.
struct KeychainScope {
    MemoryKeychain store;
    KeychainScope() { keychain::setStoreForTesting(&store); }
    ~KeychainScope() { keychain::setStoreForTesting(nullptr); }
};

} // namespace

TEST(FixSessionConfig, ReadsKeysOverTheDefaults) {
    testkit::Sandbox box;
    KeychainScope kc;
    // Each row is a file's content, whether it loads, and an optional check of the result. Rows
    // that must be refused have no check.
    struct Case {
        const char* json;
        bool loads;
        std::function<void(const FixSessionConfig&)> check;
    } cases[] = {
        {R"({"port": 4001})", true,
         [](const FixSessionConfig& c) {
             // Only the port was in the file, so the other values here are the defaults that the
             // later rows fall back to.
             EXPECT_EQ(c.host, QStringLiteral("127.0.0.1"));
             EXPECT_EQ(c.port, 4001);
             EXPECT_EQ(c.senderCompId, "QUORVANE");
             EXPECT_EQ(c.heartBtIntSecs, 30);
             EXPECT_EQ(c.circuitFailures, 3);
         }},
        {R"({"port": 65536})", false, nullptr},
        {R"({"port": 70000})", false, nullptr}, // not read as 70000 mod 65536
        {R"({"port": -1})", false, nullptr},
        {R"({"port": 1e300, "heartBtIntSecs": 1e30})", true, [](const FixSessionConfig& c) {
             // Numbers far too large for an integer are treated like a wrong type and give the
             // default. A port that is an integer but out of range, such as 65536, refuses the
             // file instead.
             EXPECT_EQ(c.port, 9876);
             EXPECT_EQ(c.heartBtIntSecs, 30);
         }},
        {R"({"port": 65535})", true, [](const FixSessionConfig& c) { EXPECT_EQ(c.port, 65535); }},
        {R"({"host": ""})", false, nullptr},
        {R"({"senderCompId": 12})", false, nullptr}, // an empty CompID is refused, not guessed
        {R"({"targetCompId": ""})", false, nullptr},
        {R"({"heartBtIntSecs": "45"})", true, [](const FixSessionConfig& c) { EXPECT_EQ(c.heartBtIntSecs, 30); }},
        {R"({"heartBtIntSecs": 0, "reconnectInitialBackoffSecs": -4, "reconcileTimeoutSecs": 2})", true,
         [](const FixSessionConfig& c) {
             // Integers below a field's minimum are raised to it and do not refuse the file: 0 and
             // -4 become 1, and a timeout of 2 becomes 5.
             EXPECT_EQ(c.heartBtIntSecs, 1);
             EXPECT_EQ(c.reconnectInitialBackoffSecs, 1);
             EXPECT_EQ(c.reconcileTimeoutSecs, 5);
         }},
        {R"({"useTls": true, "tlsPeerName": "gw.example", "brokerAccount": 5, "reconcileOnLogon": "yes"})", true,
         [](const FixSessionConfig& c) {
             EXPECT_TRUE(c.useTls);
             EXPECT_EQ(c.tlsPeerName, QStringLiteral("gw.example"));
             // Members of the wrong type are ignored. The number 5 gives no account, and the text
             // "yes" is not a boolean, so the check at logon keeps its default, which is off
             // without an account.
             EXPECT_TRUE(c.brokerAccount.isEmpty());
             EXPECT_FALSE(c.reconcileOnLogon);
         }},
        // With an account to ask about, the book is checked at logon unless the file says no.
        {R"({"brokerAccount": "ACC1"})", true, [](const FixSessionConfig& c) { EXPECT_TRUE(c.reconcileOnLogon); }},
        {R"({"brokerAccount": "ACC1", "reconcileOnLogon": false})", true,
         [](const FixSessionConfig& c) { EXPECT_FALSE(c.reconcileOnLogon); }},
        {R"({"brokerAccount": "  "})", true, [](const FixSessionConfig& c) { EXPECT_FALSE(c.reconcileOnLogon); }},
        {R"({"reconcileOnLogon": true})", true, [](const FixSessionConfig& c) { EXPECT_TRUE(c.reconcileOnLogon); }},
        {R"([1, 2])", false, nullptr},
        {R"({"port": )", false, nullptr},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The counter gives each row a file of its own, so a load cannot pick up what an earlier
        // row left behind.
        const QString path = box.writeFile(QStringLiteral("b%1.json").arg(i++), c.json);
        const auto cfg = FixSessionConfig::loadFromFile(path);
        ASSERT_EQ(cfg.has_value(), c.loads) << c.json;
        if (cfg && c.check)
            c.check(*cfg);
    }
    EXPECT_FALSE(FixSessionConfig::loadFromFile(box.path(QStringLiteral("missing.json"))).has_value());
}

TEST(FixSessionConfig, PasswordMovesIntoTheKeychain) {
    testkit::Sandbox box;
    KeychainScope kc;
    const QString path = box.writeFile(QStringLiteral("broker.json"),
                                       R"({"port": 4001, "username": "trader", "password": "pw-secret-1"})");
    const auto first = FixSessionConfig::loadFromFile(path);
    ASSERT_TRUE(first);
    // The load that moves the password still returns it, so the first start after the move can log
    // on without reading the file again.
    EXPECT_EQ(first->password.text(), QStringLiteral("pw-secret-1"));
    EXPECT_EQ(kc.store.secrets.value(QStringLiteral("fix")), QStringLiteral("pw-secret-1"));
    const QByteArray rewritten = testkit::Sandbox::readFile(path);
    EXPECT_FALSE(rewritten.contains("pw-secret-1"));
    // Only the password member is exchanged for the marker; the user name shows that the other
    // settings survive the rewrite.
    const QJsonObject o = QJsonDocument::fromJson(rewritten).object();
    EXPECT_TRUE(o.value(QStringLiteral("password_keychain")).toBool());
    EXPECT_EQ(o.value(QStringLiteral("username")).toString(), QStringLiteral("trader"));
    // The file no longer holds the secret, so this load has to get it from the keychain through
    // the marker.
    const auto second = FixSessionConfig::loadFromFile(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->password.text(), QStringLiteral("pw-secret-1"));

    // A keychain that cannot keep it leaves the file as it was rather than lose the secret.
    kc.store.failWrites = true;
    const QString other = box.writeFile(QStringLiteral("other.json"), R"({"port": 4001, "password": "pw-2"})");
    const auto kept = FixSessionConfig::loadFromFile(other);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->password.text(), QStringLiteral("pw-2"));
    // The rewrite must depend on the keychain's write succeeding. If the file were changed first,
    // a locked keychain would leave the password nowhere.
    EXPECT_TRUE(testkit::Sandbox::readFile(other).contains("pw-2"));

    // The keychain marker wins over a stray password member, even with no entry.
    kc.store.secrets.clear();
    const QString marked =
        box.writeFile(QStringLiteral("marked.json"), R"({"port": 4001, "password_keychain": true, "password": "x"})");
    const auto m = FixSessionConfig::loadFromFile(marked);
    ASSERT_TRUE(m);
    // The load succeeds with an empty password: neither the missing entry nor the "x" in the file
    // is taken as a password or as an error.
    EXPECT_TRUE(m->password.isEmpty());
}

// A value pasted with its field separator, line break or tab would split or forge a field of
// every message: the file is refused and named to the trader, and left exactly as it was (a
// clear-text password is not moved, so nothing of the trader's is lost or rewritten).
TEST(FixSessionConfig, ASettingWithAControlCharacterRefusesTheFileAndKeepsIt) {
    testkit::Sandbox box;
    KeychainScope kc;
    const struct {
        const char* key;
        const char* json;
    } cases[] = {
        {"host", R"({"host": "fix.broker.example\u0001", "password": "pw-1"})"},
        {"senderCompId", R"({"senderCompId": "DESK\u00017", "password": "pw-1"})"},
        {"targetCompId", R"({"targetCompId": "CME\r\n", "password": "pw-1"})"},
        {"username", R"({"username": "trader\u0001553=root", "password": "pw-1"})"},
        {"password", R"({"username": "trader", "password": "pw\u00011"})"},
        {"brokerAccount", R"({"brokerAccount": "ACC\t1"})"},
        {"positionsClearingDate", R"({"positionsClearingDate": "20270104\u0001"})"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString path = box.writeFile(QStringLiteral("ctl%1.json").arg(i++), c.json);
        // The bytes are read before the load, since comparing them afterwards is what shows that
        // the file was not rewritten.
        const QByteArray before = testkit::Sandbox::readFile(path);
        QString problem, brief;
        EXPECT_FALSE(FixSessionConfig::loadFromFile(path, &problem, &brief).has_value());
        // Both the long and the short message must name the setting by its key in quotes, so the
        // trader can find the member to correct.
        const QString quoted = QStringLiteral("\"%1\"").arg(QLatin1String(c.key));
        EXPECT_TRUE(problem.contains(quoted)) << problem.toStdString();
        EXPECT_TRUE(brief.contains(quoted)) << brief.toStdString();
        EXPECT_EQ(testkit::Sandbox::readFile(path), before);
        // Several rows carry a clear-text password. The empty store shows that the control
        // characters are checked before any secret is moved.
        EXPECT_TRUE(kc.store.secrets.isEmpty());
    }
    // The same for a password the keychain gives back with one in it.
    kc.store.secrets.insert(QStringLiteral("fix"), QStringLiteral("pw\x01" "2"));
    const QString marked = box.writeFile(QStringLiteral("marked.json"), R"({"password_keychain": true})");
    QString problem;
    EXPECT_FALSE(FixSessionConfig::loadFromFile(marked, &problem).has_value());
    EXPECT_TRUE(problem.contains(QStringLiteral("\"password\""))) << problem.toStdString();
    // A clean value next to them still loads.
    EXPECT_TRUE(FixSessionConfig::loadFromFile(
                    box.writeFile(QStringLiteral("clean.json"), R"({"senderCompId": "DESK-7 é", "username": "t r"})"))
                    .has_value());
}

TEST(FixSessionConfig, APasswordNeverReachesTheLogSettingsOrFile) {
    // The level is set before logging starts, so the session's frames are written to the log. At a
    // quieter level the search for the secret could pass just because nothing was logged.
    qputenv("QUORVANE_LOG_LEVEL", "debug");
    initLogging();
    FixWorld w;
    KeychainScope kc;
    const QByteArray secret = "pw-never-logged-9";
    const QString brokerJson =
        w.box.writeFile(QStringLiteral("broker.json"),
                        QByteArray(R"({"host": "127.0.0.1", "port": )") + QByteArray::number(w.port) +
                            R"(, "heartBtIntSecs": 1, "username": "trader", "password": ")" + secret + R"("})");
    auto loaded = FixSessionConfig::loadFromFile(brokerJson);
    ASSERT_TRUE(loaded);
    // The file does not name a sequence file here, so the test world's own is carried over before
    // the loaded settings replace its configuration.
    loaded->sequenceFile = w.config.sequenceFile;
    w.config = *loaded;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    // value(0) gives an empty table when no logon arrived, so a missing message fails the
    // expectations below instead of crashing the test.
    const auto logon = w.acceptor.receivedOfType("A").value(0);
    EXPECT_EQ(logon.value(553), "trader") << "credentials go in the logon over loopback";
    EXPECT_EQ(logon.value(554), secret);
    // The session goes first, then the settings are flushed and the log is closed. Anything they
    // still had to write is on disk before the search begins.
    s.reset();
    QSettings().sync();
    shutdownLogging();

    EXPECT_FALSE(testkit::Sandbox::readFile(brokerJson).contains(secret));
    // The search covers the application's data and configuration folders, the general
    // configuration folder and the sandbox, with all their subfolders.
    const QStringList roots = {QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation),
                               QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), w.box.root()};
    int filesRead = 0;
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            ++filesRead;
            EXPECT_FALSE(testkit::Sandbox::readFile(f).contains(secret)) << f.toStdString();
        }
    }
    // With no file found the loop would pass without checking anything, so at least one must have
    // been read.
    EXPECT_GT(filesRead, 0);
    const QString log = QString::fromStdString(logFilePath());
    ASSERT_FALSE(log.isEmpty());
    const QByteArray logText = testkit::Sandbox::readFile(log);
    // The masked field proves that the logon was logged, which gives the absence of the secret in
    // the same file its meaning.
    EXPECT_TRUE(logText.contains("554=***")) << "frames are logged, with the password masked";
    EXPECT_FALSE(logText.contains(secret));
}

// The FIX and Rithmic settings are copied by value (the file's reading, the session's own, the
// connections form's): a copy that shared the password's buffer would keep it readable after the
// holder that wiped its own had gone.
TEST(FixSessionConfig, EveryCopyOfThePasswordHoldsABufferOfItsOwn) {
    const QString typed = QStringLiteral("pw-typed-in-the-form");
    FixSessionConfig fix;
    fix.password = typed;
    RithmicSessionConfig rithmic;
    rithmic.password = typed;
    // The pointers are compared, not the texts. Qt strings share one buffer when copied, so a
    // plain QString member would show the same address here.
    EXPECT_NE(fix.password.rawText(), typed.constData()) << "the typed text's buffer is not shared";
    EXPECT_NE(rithmic.password.rawText(), typed.constData());

    const FixSessionConfig fixCopy = fix;
    // The trip through QVariant copies the settings by way of the meta-type system, so both that
    // and direct copying must give the password a new buffer.
    const QVariant carried = QVariant::fromValue(rithmic); // as a saved-settings signal carries it
    const RithmicSessionConfig rithmicCopy = carried.value<RithmicSessionConfig>();
    EXPECT_EQ(fixCopy.password.text(), typed);
    EXPECT_EQ(rithmicCopy.password.text(), typed);
    EXPECT_NE(fixCopy.password.rawText(), fix.password.rawText());
    EXPECT_NE(rithmicCopy.password.rawText(), rithmic.password.rawText());

    // Given its own value again (a form saved twice), the password survives; cleared, it is gone.
    fix = fixCopy;
    // The password is given back its own text. An assignment that wiped the old buffer before
    // copying from it would end up with nothing, or with zeros.
    fix.password = fix.password.text();
    EXPECT_EQ(fix.password.text(), typed);
    fix.password.clear();
    EXPECT_TRUE(fix.password.isEmpty());
    EXPECT_EQ(fixCopy.password.text(), typed) << "clearing one copy leaves the others";
}

TEST(FixSessionConfig, CredentialsStayOffAPlainLinkToAnotherHost) {
    // Not connected anywhere: only the warning and the refusal to put them on the wire.
    FixSessionConfig c;
    // The host is neither loopback nor reachable, and useTls stays at its default. With a user
    // name and password set, that is the combination the session has to warn about.
    c.host = QStringLiteral("192.0.2.10");
    c.username = QStringLiteral("trader");
    c.password = QStringLiteral("pw");
    testkit::Sandbox box;
    // The sequence file is placed in the sandbox, so the session does not touch the trader's real
    // one.
    c.sequenceFile = box.path(QStringLiteral("seq.dat"));
    FixSession s(c);
    QList<FixSession::Alarm> alarms;
    QString text;
    // The connection has no receiver object, so the lambda runs directly on the emitting thread
    // while the signal is being sent.
    QObject::connect(&s, &FixSession::sessionAlarm, [&](FixSession::Alarm k, const QString& t) {
        alarms << k;
        text = t;
    });
    s.connectToBroker();
    // No event loop runs between the call and this check, so the warning has to come from within
    // connectToBroker itself, and exactly once.
    ASSERT_EQ(alarms.size(), 1);
    EXPECT_EQ(alarms[0], FixSession::Alarm::CredentialsOverPlaintext);
    EXPECT_TRUE(text.contains(QStringLiteral("leaving your login out")));
}
