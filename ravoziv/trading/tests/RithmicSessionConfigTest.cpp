// The "rithmic" section of broker.json, the front-contract rule and the exchange rule, as
// tables; a clear-text password leaves the file for the keychain.
#include "Sandbox.h"
#include "services/keychain.h"
#include "trading/sessions/RithmicSessionConfig.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>

using namespace quorvane;

namespace {

// Keeps secrets in a map the tests can seed, inspect and empty directly. Reads and writes never
// report an error, so the error argument is left untouched.
class MemoryKeychain : public keychain::Store {
public:
    std::optional<QString> read(const QString& key, QString*) override {
        const auto it = entries.find(key);
        // An absent key gives nullopt, which stays distinct from a stored empty secret.
        return it == entries.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool write(const QString& key, const QString& secret, QString*) override {
        entries[key] = secret;
        return true;
    }
    std::map<QString, QString> entries;
};

// Puts the in-memory store in place for one test. The store member is built before the
// constructor's body runs and destroyed after the destructor's, so the registered pointer never
// outlives it.
struct KeychainScope {
    KeychainScope() { keychain::setStoreForTesting(&store); }
    ~KeychainScope() { keychain::setStoreForTesting(nullptr); }
    MemoryKeychain store;
};

std::optional<RithmicSessionConfig> load(testkit::Sandbox& box, const QByteArray& rithmic) {
    const QString path = box.writeFile("broker.json", "{\"rithmic\":" + rithmic + "}");
    return RithmicSessionConfig::loadFromFile(path);
}

// Holds the required fields without braces or a password, so each case adds the opening brace, its
// own fields after a comma, and the closing brace.
const QByteArray kBase = R"("system_name":"Rithmic 01","user":"u","order_url":"wss://o")";

} // namespace

TEST(RithmicConfig, RequiredFieldsDefaultsAndLimits) {
    testkit::Sandbox box;
    KeychainScope kc;
    auto c = load(box, "{" + kBase + R"(,"password":"pw"})");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->appName, QStringLiteral("QuorvaneRavoziv"));
    EXPECT_EQ(c->appVersion, QStringLiteral("0.1.0"));
    EXPECT_EQ(c->defaultExchange, QStringLiteral("CME"));
    EXPECT_FALSE(c->sessionSchedule.has_value());
    EXPECT_EQ(kc.store.entries[QStringLiteral("rithmic")], QStringLiteral("pw"));
    const QByteArray file = testkit::Sandbox::readFile(box.path("broker.json"));
    EXPECT_FALSE(file.contains("\"pw\"")) << "the password left the file";
    EXPECT_TRUE(file.contains("password_keychain"));
    // Calls the loader directly, because load() would write the clear-text section over the file
    // that the first load changed.
    c = RithmicSessionConfig::loadFromFile(box.path("broker.json"));
    ASSERT_TRUE(c.has_value()) << "read back through the keychain";
    EXPECT_EQ(c->password.text(), QStringLiteral("pw"));

    EXPECT_FALSE(load(box, R"({"system_name":"s","user":"u","password":"p"})").has_value()) << "no order_url";
    // The first load left "pw" in the store; unless it is emptied, the next case would find a
    // secret. With password_keychain set, the clear-text "p" beside it does not stand in for the
    // missing entry.
    kc.store.entries.clear();
    EXPECT_FALSE(load(box, "{" + kBase + R"(,"password":"p","password_keychain":true})").has_value())
        << "the keychain is asked, and it holds nothing";

    // Zero, a fraction and a quoted number leave the limit unset while the rest of the section
    // still loads; only the whole number 3 is kept.
    struct Limit {
        const char* json;
        std::optional<int> want;
    } limits[] = {{"0", std::nullopt}, {"2.5", std::nullopt}, {"\"3\"", std::nullopt}, {"3", 3}};
    for (const Limit& l : limits) {
        kc.store.entries[QStringLiteral("rithmic")] = QStringLiteral("p");
        c = load(box, "{" + kBase + R"(,"password_keychain":true,"max_reconnect_failures":)" + l.json + "}");
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->maxReconnectFailures, l.want) << l.json;
    }
}

TEST(RithmicConfig, Schedules) {
    testkit::Sandbox box;
    KeychainScope kc;
    // With a secret in place, the schedule is the only thing that varies between cases.
    kc.store.entries[QStringLiteral("rithmic")] = QStringLiteral("p");
    // A schedule is kept whole or not at all: the valid Monday is lost when "sat" is a number. A
    // close before the open, a null day and a schedule with no days are dropped too.
    struct Case {
        const char* schedule;
        bool kept;
    } cases[] = {
        {R"({"days":{"mon":{"open":"09:30","close":"16:00"}}})", true},
        {R"({"days":{"mon":{"open":"16:00","close":"09:30"}}})", false},
        {R"({"days":{"mon":{"open":"09:30","close":"16:00"},"sat":5}})", false},
        {R"({"days":{"mon":null}})", false},
        {R"({"timezone":"Europe/Berlin"})", false},
    };
    for (const Case& c : cases) {
        const auto cfg = load(box, "{" + kBase + R"(,"password_keychain":true,"session_schedule":)" + c.schedule + "}");
        ASSERT_TRUE(cfg.has_value()) << "a bad schedule drops only the schedule";
        EXPECT_EQ(cfg->sessionSchedule.has_value(), c.kept) << c.schedule;
        if (c.kept) {
            // Times are minutes from midnight: 09:30 is 9 * 60 + 30 = 570 and 16:00 is 960. Monday
            // sits at index 1; index 0, which the case does not list, stays closed, and the
            // timezone is filled in by default.
            EXPECT_EQ(cfg->sessionSchedule->days[1].open, 570);
            EXPECT_EQ(cfg->sessionSchedule->days[1].close, 960);
            EXPECT_FALSE(cfg->sessionSchedule->days[0].isOpen);
            EXPECT_EQ(cfg->sessionSchedule->timezone, QStringLiteral("America/New_York"));
        }
    }
    // 24:00 is accepted as the end of the day, 1440, but nothing beyond it. The hour may have one
    // digit; minute 60, a third part, empty text and letters give nullopt.
    struct Hhmm {
        const char* text;
        std::optional<int> want;
    } times[] = {{"9:30", 570},          {"09:30", 570},          {"24:00", 1440},    {"24:30", std::nullopt},
                 {"7:60", std::nullopt}, {"7:5:0", std::nullopt}, {"", std::nullopt}, {"ab:cd", std::nullopt}};
    for (const Hhmm& t : times)
        EXPECT_EQ(parseHhMm(QString::fromLatin1(t.text)), t.want) << t.text;
}

TEST(RithmicConfig, ContractsAndExchanges) {
    // ES moves from the December contract (Z6) to March of the next year (H7) between 10 and 11
    // December 2026. Lower-case "es", "6E" and an empty symbol come back unchanged.
    struct Case {
        const char* symbol;
        QDate day;
        const char* want;
    } cases[] = {
        {"ES", QDate(2026, 12, 10), "ESZ6"}, {"ES", QDate(2026, 12, 11), "ESH7"}, {"MNQ", QDate(2026, 1, 2), "MNQH6"},
        {"es", QDate(2026, 12, 10), "es"},   {"6E", QDate(2026, 12, 10), "6E"},   {"", QDate(2026, 12, 10), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rithmicContractFor(QString::fromLatin1(c.symbol), c.day), QString::fromLatin1(c.want)) << c.symbol;
    // The leading space and lower case do not prevent the match, and EUREX must come from the
    // symbol, since the exchange passed in is CME.
    EXPECT_EQ(exchangeForSymbol(QStringLiteral(" fdaxz6"), QStringLiteral("CME")), QStringLiteral("EUREX"));
    EXPECT_EQ(exchangeForSymbol(QStringLiteral("ESH7"), QStringLiteral("CME")), QStringLiteral("CME"));
}
