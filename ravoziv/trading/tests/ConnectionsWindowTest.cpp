// The connections window, offscreen over sandboxed settings and a test keychain: the frame,
// the pages' first values and restore rules, Save and Test page by page, the IBKR probe against
// a loopback gateway over TLS, and pictures of the window in both themes.
#include "HttpService.h"
#include "PanelShots.h"
#include "LocaleScope.h"
#include "LoopbackPorts.h"
#include "Sandbox.h"
#include "fix/TestCertificates.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "services/keychain.h"
#include "trading/connections/ConnectionsWindow.h"
#include "trading/fix/FixSession.h"
#include "trading/sessions/BrokerJson.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTimeEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace quorvane;

namespace {

class WindowKeychain : public keychain::Store {
public:
    std::optional<QString> read(const QString& key, QString*) override {
        reads.push_back(key);
        const auto it = entries.find(key);
        return it == entries.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool write(const QString& key, const QString& secret, QString* error) override {
        if (refuse) {
            if (error)
                *error = QStringLiteral("no keychain service");
            return false;
        }
        if (secret.isEmpty())
            entries.erase(key);
        else
            entries[key] = secret;
        return true;
    }
    std::map<QString, QString> entries;
    std::vector<QString> reads; // every entry asked for, in order
    bool refuse = false;
};

struct World {
    World() {
        QSettings().clear();
        keychain::setStoreForTesting(&keys);
    }
    ~World() {
        keychain::setStoreForTesting(nullptr);
        QSettings().clear();
    }
    testkit::Sandbox box;
    WindowKeychain keys;
};

template <typename T>
T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void show(ConnectionsWindow& w, int page) { child<QComboBox>(w, "brokerCombo")->setCurrentIndex(page); }
QString result(ConnectionsWindow& w) { return child<QLabel>(w, "resultLine")->text(); }
bool resultIsRed(ConnectionsWindow& w) { return child<QLabel>(w, "resultLine")->styleSheet().contains(kShort.name()); }
void save(ConnectionsWindow& w) { ASSERT_TRUE(QMetaObject::invokeMethod(&w, "onSave")); }
void test(ConnectionsWindow& w) { ASSERT_TRUE(QMetaObject::invokeMethod(&w, "onTestConnection")); }
void type(ConnectionsWindow& w, const char* name, const QString& text) {
    QLineEdit* e = child<QLineEdit>(w, name);
    e->setText(text);
    emit e->textEdited(text);
}

// Every signal a Save may emit, counted.
struct Requests {
    explicit Requests(ConnectionsWindow& w)
        : ibkr(&w, &ConnectionsWindow::ibkrConnectRequested),
          ironbeam(&w, &ConnectionsWindow::ironbeamConnectRequested),
          crypto(&w, &ConnectionsWindow::cryptoConnectRequested),
          cryptoTrade(&w, &ConnectionsWindow::cryptoTradeConnectRequested),
          mt(&w, &ConnectionsWindow::mtConnectRequested), oanda(&w, &ConnectionsWindow::oandaConnectRequested),
          alpaca(&w, &ConnectionsWindow::alpacaConnectRequested),
          tasty(&w, &ConnectionsWindow::tastytradeConnectRequested), fix(&w, &ConnectionsWindow::fixConfigSaved),
          rithmic(&w, &ConnectionsWindow::configSaved) {}
    int total() const {
        return ibkr.count() + ironbeam.count() + crypto.count() + cryptoTrade.count() + mt.count() + oanda.count() +
               alpaca.count() + tasty.count() + fix.count() + rithmic.count();
    }
    QSignalSpy ibkr, ironbeam, crypto, cryptoTrade, mt, oanda, alpaca, tasty, fix, rithmic;
};

std::unique_ptr<ConnectionsWindow> makeWindow(FixSessionConfig fix = {}, RithmicSessionConfig rithmic = {}) {
    return std::make_unique<ConnectionsWindow>(rithmic, fix, nullptr, nullptr);
}

bool settingsHold(const QString& secret) {
    QSettings s;
    for (const QString& k : s.allKeys())
        if (s.value(k).toString().contains(secret))
            return true;
    return false;
}

// Answers every question a window asks on top of the connections window, as the trader at the
// screen would: discarding or keeping the edits. Each question's text is kept; one nobody
// expected is answered too (discarding), so a test fails on it rather than waiting forever.
struct Questions {
    explicit Questions(QWidget& window) : window(&window) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* asked = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!asked || asked == this->window || !asked->isVisible())
                return;
            QStringList words;
            for (const QLabel* l : asked->findChildren<QLabel*>())
                words << l->text();
            texts << words.join(QLatin1Char(' '));
            auto* box = asked->findChild<QDialogButtonBox*>();
            box->button(keep ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)->click();
        });
        timer.start();
    }
    QWidget* window;
    QTimer timer;
    QStringList texts;
    bool keep = false; // the answer: keep editing, or discard
};

} // namespace

TEST(ConnectionsWindow, FramePagesLockAndResultLine) {
    World world;
    auto w = makeWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("BROKER CONNECTIONS"));
    auto* combo = child<QComboBox>(*w, "brokerCombo");
    ASSERT_EQ(combo->count(), ConnectionsWindow::PageCount);
    EXPECT_EQ(combo->currentIndex(), 0);
    auto* primary = child<QPushButton>(*w, "primaryButton");
    auto* testButton = child<QPushButton>(*w, "testButton");
    auto* disconnect = child<QPushButton>(*w, "disconnectButton");
    auto* strip = child<QWidget>(*w, "noticeStrip");
    auto* settings = child<QStackedWidget>(*w, "settingsStack");
    w->show();

    const struct {
        int page;
        const char* entry;
        const char* primary;
        const char* badge;
    } pages[] = {
        {1, "Ironbeam (Futures)", "Connect", "MARKET DATA"},
        {2, "Crypto (Market Data)", "Connect", "MARKET DATA"},
        {3, "Crypto (Account Trading)", "Connect", "EXECUTION — COMING SOON"},
        {4, "MetaTrader (MT4/5)", "Connect", "EXECUTION — COMING SOON"},
        {5, "OANDA (Forex)", "Connect", "EXECUTION — COMING SOON"},
        {6, "Alpaca (Stocks / Options)", "Connect", "EXECUTION — COMING SOON"},
        {7, "FIX (Advanced)", "Save && Reconnect", "EXECUTION — COMING SOON"},
        {8, "Rithmic (Advanced / ISV-pending)", "Save && Reconnect", "EXECUTION — COMING SOON"},
        {9, "Tastytrade (Options)", "Connect", "MARKET DATA"},
        {0, "IBKR (Equity / Futures)", "Connect", "MARKET DATA"}, // back to the first page
    };
    for (const auto& p : pages) {
        // A result left by the page before is cleared by the switch.
        child<QLabel>(*w, "resultLine")->setText(QStringLiteral("old error"));
        show(*w, p.page);
        EXPECT_EQ(combo->itemText(p.page), QString::fromUtf8(p.entry));
        EXPECT_EQ(settings->currentIndex(), p.page);
        EXPECT_TRUE(result(*w).isEmpty()) << p.page;
        EXPECT_EQ(primary->text(), QString::fromUtf8(p.primary)) << p.page;
        auto* scroll = qobject_cast<QScrollArea*>(settings->currentWidget());
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->widget()->findChild<QLabel*>(QStringLiteral("capabilityBadge"))->text(),
                  QString::fromUtf8(p.badge));
        const bool locked = p.page == 8;
        EXPECT_EQ(strip->isVisible(), locked) << p.page;
        EXPECT_EQ(testButton->isEnabled(), !locked) << p.page;
        EXPECT_EQ(primary->isEnabled(), !locked) << p.page;
        EXPECT_EQ(scroll->widget()->isEnabled(), !locked) << p.page;
        if (locked) {
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(scroll->graphicsEffect());
            ASSERT_NE(effect, nullptr);
            EXPECT_TRUE(effect->isEnabled());
            EXPECT_DOUBLE_EQ(effect->opacity(), 0.35);
        }
        EXPECT_EQ(disconnect->isVisible(), p.page == 0) << p.page;
        EXPECT_FALSE(disconnect->isEnabled()) << "no IBKR session, page " << p.page;
    }
    // Without sessions: the IBKR card is offline with no detail, the FIX card keeps its placeholder.
    EXPECT_EQ(child<QLabel>(*w, "ibkrValue")->text(), QStringLiteral("OFFLINE"));
    EXPECT_TRUE(child<QLabel>(*w, "ibkrDetail")->text().isEmpty());

    // Cancel emits and stores nothing.
    Requests r(*w);
    child<QPushButton>(*w, "cancelButton")->click();
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(r.total(), 0);
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
}

TEST(ConnectionsWindow, PlantRowsFollowTheStateTexts) {
    World world;
    auto w = makeWindow();
    const struct {
        const char* plant;
        const char* state;
        int attempt;
        const char* row;
        const char* text;
    } cases[] = {
        {"Pnl", "Reconnecting", 3, "plantAccount", "RECONNECTING 3"},
        {"Order", "Reconnecting", 0, "plantOrder", "RECONNECTING"},
        {"Ticker", "Connected", 0, "plantMarket", "LIVE"},
        {"History", "Disconnected", 0, "plantHistory", "OFFLINE"},
        {"History", "connected", 0, "plantHistory", "—"},
    };
    for (const auto& k : cases) {
        w->setPlantStatus(QLatin1String(k.plant), QLatin1String(k.state), k.attempt);
        EXPECT_EQ(child<QLabel>(*w, k.row)->text(), QString::fromUtf8(k.text)) << k.plant << " " << k.state;
    }
    const QString before = child<QLabel>(*w, "plantOrder")->text();
    w->setPlantStatus(QStringLiteral("Account"), QStringLiteral("Connected"), 0); // not a plant name
    EXPECT_EQ(child<QLabel>(*w, "plantOrder")->text(), before);
}

TEST(ConnectionsWindow, FirstOpeningRestoreRulesAndTags) {
    World world;
    {
        auto w = makeWindow();
        EXPECT_EQ(child<QLineEdit>(*w, "ibkrGateway")->text(), QStringLiteral("https://127.0.0.1:5000/v1/api"));
        EXPECT_EQ(child<QLineEdit>(*w, "ibkrSymbol")->text(), QStringLiteral("AAPL"));
        EXPECT_EQ(child<QLineEdit>(*w, "ibkrExchange")->text(), QStringLiteral("NASDAQ"));
        EXPECT_EQ(child<QLineEdit>(*w, "ironSymbols")->text(), QStringLiteral("XCME:ES.Z25"));
        EXPECT_TRUE(child<QCheckBox>(*w, "ironDemo")->isChecked());
        EXPECT_EQ(child<QComboBox>(*w, "cryptoVenue")->count(), 21);
        EXPECT_EQ(child<QLineEdit>(*w, "cryptoSymbols")->text(), QStringLiteral("BTCUSDT,ETHUSDT"));
        EXPECT_EQ(child<QComboBox>(*w, "tradeVenue")->currentText(), QStringLiteral("Bybit"));
        EXPECT_EQ(child<QLineEdit>(*w, "mtPort")->text(), QStringLiteral("9070"));
        EXPECT_TRUE(child<QLineEdit>(*w, "mtToken")->text().isEmpty());
        EXPECT_EQ(child<QLineEdit>(*w, "oandaSymbols")->text(), QStringLiteral("EUR_USD"));
        EXPECT_EQ(child<QLineEdit>(*w, "alpacaSymbols")->text(), QStringLiteral("AAPL,MSFT"));
        EXPECT_EQ(child<QLineEdit>(*w, "ttSymbol")->text(), QStringLiteral("SPY"));
        // The venue rule: choosing a venue replaces the symbols with its defaults.
        child<QComboBox>(*w, "cryptoVenue")->setCurrentIndex(3);
        EXPECT_EQ(child<QLineEdit>(*w, "cryptoSymbols")->text(), QStringLiteral("BTC/USD,ETH/USD"));

        // Account tags.
        const struct {
            const char* id;
            const char* tag;
        } tags[] = {{"DU123456", "PAPER ACCOUNT"},
                    {" du9 ", "PAPER ACCOUNT"},
                    {"U1234567", "LIVE ACCOUNT"},
                    {"u1", "LIVE ACCOUNT"},
                    {"U", ""},
                    {"X123", ""},
                    {"", ""}};
        for (const auto& t : tags) {
            child<QLineEdit>(*w, "ibkrAccount")->setText(QLatin1String(t.id));
            EXPECT_EQ(child<QLabel>(*w, "ibkrAccountTag")->text(), QLatin1String(t.tag)) << t.id;
        }
    }
    // IBKR keeps a saved empty exchange; other pages keep defaults for empty saved texts.
    QSettings s;
    s.setValue("brokerConnections/ibkr/exchange", QString());
    s.setValue("brokerConnections/ironbeam/symbols", QString());
    s.setValue("brokerConnections/cryptoMkt/venue", 5);
    s.setValue("brokerConnections/cryptoMkt/symbols", QStringLiteral("ETH-PERPETUAL"));
    world.keys.entries[QStringLiteral("mt-bridge-token")] = QStringLiteral("0123456789abcdef0123456789abcdef");
    {
        auto w = makeWindow();
        EXPECT_TRUE(child<QLineEdit>(*w, "ibkrExchange")->text().isEmpty());
        EXPECT_EQ(child<QLineEdit>(*w, "ironSymbols")->text(), QStringLiteral("XCME:ES.Z25"));
        EXPECT_EQ(child<QComboBox>(*w, "cryptoVenue")->currentText(), QStringLiteral("Deribit"));
        EXPECT_EQ(child<QLineEdit>(*w, "cryptoSymbols")->text(), QStringLiteral("ETH-PERPETUAL"));
        EXPECT_TRUE(child<QLineEdit>(*w, "mtToken")->text().isEmpty()) << "no saved port: the token is not read";
    }
    s.remove("brokerConnections/cryptoMkt/symbols");
    s.setValue("brokerConnections/mt/port", QStringLiteral("9071"));
    {
        auto w = makeWindow();
        EXPECT_EQ(child<QLineEdit>(*w, "cryptoSymbols")->text(), QStringLiteral("BTC-PERPETUAL"));
        EXPECT_EQ(child<QLineEdit>(*w, "mtPort")->text(), QStringLiteral("9071"));
        EXPECT_EQ(child<QLineEdit>(*w, "mtToken")->text(), QStringLiteral("0123456789abcdef0123456789abcdef"));
    }
}

TEST(ConnectionsWindow, GenerateGivesAFreshHundredTwentyEightBitToken) {
    World world;
    auto w = makeWindow();
    show(*w, ConnectionsWindow::MetaTrader);
    QString last;
    for (int i = 0; i < 20; ++i) {
        child<QPushButton>(*w, "mtGenerate")->click();
        const QString token = child<QLineEdit>(*w, "mtToken")->text();
        ASSERT_EQ(token.size(), 32) << token.toStdString();
        for (QChar c : token)
            EXPECT_TRUE((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                        (c >= QLatin1Char('a') && c <= QLatin1Char('f')));
        EXPECT_NE(token, last);
        last = token;
    }
    EXPECT_EQ(child<QLineEdit>(*w, "mtToken")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(world.keys.entries.empty()) << "nothing is stored before Save";
}

TEST(ConnectionsWindow, SaveChecksStoresAndAsksPageByPage) {
    EXPECT_EQ(ConnectionsWindow::symbolList(QStringLiteral(",ES, ,NQ,")),
              (QStringList{QStringLiteral("ES"), QString(), QStringLiteral("NQ")}));

    struct Case {
        const char* name;
        int page;
        std::vector<std::pair<const char*, QString>> fields;
        std::vector<std::pair<const char*, bool>> boxes;
        const char* message; // empty: accepted
        std::vector<std::pair<const char*, const char*>> entries;
    };
    const std::vector<Case> cases = {
        {"ibkr no account", 0, {}, {}, "Cannot connect: account ID required", {}},
        {"ibkr conid 12a",
         0,
         {{"ibkrAccount", "DU1"}, {"ibkrConid", "12a"}},
         {},
         "Contract ID must be numeric — leave blank to auto-resolve a listed stock",
         {}},
        // Pasted from a mail with its line break, or with a blank: the depth command would carry it.
        {"ibkr account with a line break",
         0,
         {{"ibkrAccount", "DU12\n3456"}},
         {},
         "Cannot connect: account ID \"DU12 3456\" holds more than letters and digits — write it as IBKR shows it "
         "(U1234567 or DU123456)",
         {}},
        {"ibkr account with a plus",
         0,
         {{"ibkrAccount", "DU1+ubd"}},
         {},
         "Cannot connect: account ID \"DU1+ubd\" holds more than letters and digits — write it as IBKR shows it "
         "(U1234567 or DU123456)",
         {}},
        {"ibkr login in the gateway",
         0,
         {{"ibkrAccount", " DU123456\n"}, {"ibkrGateway", "https://me:hunter2@localhost:5000/v1/api"}},
         {},
         "Cannot connect: remove the user name and password from the gateway URL — the gateway signs in through its "
         "browser login",
         {}},
        {"ironbeam no user", 1, {{"ironUser", "  "}}, {}, "Cannot save: username required", {}},
        {"ironbeam",
         1,
         {{"ironUser", " trader "}, {"ironPassword", "ib-pass"}, {"ironApiKey", "ib-key"}},
         {},
         "",
         {{"ironbeam-password", "ib-pass"}, {"ironbeam-api-key", "ib-key"}}},
        {"crypto blank pieces", 2, {{"cryptoSymbols", " , ,"}}, {}, "", {}}, // blank pieces are entries
        {"crypto empty", 2, {{"cryptoSymbols", ",,"}}, {}, "Cannot save: at least one symbol required", {}},
        {"trade blank key",
         3,
         {{"tradeApiKey", "  "}, {"tradeSecret", "s"}},
         {},
         "Cannot save: API key + secret required",
         {}},
        {"trade blank secret passes",
         3,
         {{"tradeApiKey", "k"}, {"tradeSecret", "  "}},
         {{"tradeTestnet", false}},
         "",
         {{"bybit-api-secret", "  "}, {"bybit-api-key", "k"}}},
        {"mt 1023", 4, {{"mtPort", "1023"}, {"mtToken", "t"}}, {}, "Cannot save: port must be 1024-65535", {}},
        {"mt 65536", 4, {{"mtPort", "65536"}, {"mtToken", "t"}}, {}, "Cannot save: port must be 1024-65535", {}},
        {"mt empty port first", 4, {{"mtPort", ""}}, {}, "Cannot save: port must be 1024-65535", {}},
        {"mt no token", 4, {{"mtPort", "1024"}}, {}, "Cannot save: Generate a token first", {}},
        {"mt 65535", 4, {{"mtPort", "65535"}, {"mtToken", " tok "}}, {}, "", {{"mt-bridge-token", "tok"}}},
        {"oanda none", 5, {}, {}, "Cannot save: Personal Access Token required", {}},
        {"oanda live", 5, {{"oandaToken", " pat "}}, {{"oandaPractice", false}}, "", {{"oanda-token", "pat"}}},
        {"oanda practice", 5, {{"oandaToken", "pat"}}, {}, "", {{"oanda-practice-token", "pat"}}},
        {"alpaca none", 6, {{"alpacaKey", "k"}}, {}, "Cannot save: API key + secret required", {}},
        {"alpaca paper",
         6,
         {{"alpacaKey", " k "}, {"alpacaSecret", " s "}},
         {},
         "",
         {{"alpaca-paper-api-secret", "s"}, {"alpaca-paper-api-key", "k"}}},
        {"fix blank host", 7, {{"fixHost", "   "}}, {}, "Cannot save: FIX host + port are required", {}},
        // Pasted whole from a broker's sheet, the address would be saved and then never resolve.
        {"fix host with scheme",
         7,
         {{"fixHost", "tcp://fix.broker.example"}},
         {},
         "Cannot save: FIX host \"tcp://fix.broker.example\" is not a host — write the name or address only (the "
         "port has its own field)",
         {}},
        {"fix host with port",
         7,
         {{"fixHost", "fix.broker.example:9876"}},
         {},
         "Cannot save: FIX host \"fix.broker.example:9876\" is not a host — write the name or address only (the "
         "port has its own field)",
         {}},
        // The field separator would only fail the name lookup at every reconnect; it is refused as
        // it is in the other settings, not as a host with a scheme or a port.
        {"fix host with a field separator",
         7,
         {{"fixHost", QStringLiteral("fix.broker.example\x01")}},
         {},
         "Cannot save: FIX Host holds a control character (a line break, tab or field separator, often pasted "
         "along with it) — type it again without it",
         {}},
        {"fix blank sender", 7, {{"fixSender", " "}}, {}, "Cannot save: FIX Sender + Target Comp ID are required", {}},
        {"fix blank target", 7, {{"fixTarget", ""}}, {}, "Cannot save: FIX Sender + Target Comp ID are required", {}},
        // Pasted with a field separator or a line break, every message would carry a split field.
        {"fix sender with a field separator",
         7,
         {{"fixSender", QStringLiteral("DESK\x01" "7")}},
         {},
         "Cannot save: FIX Sender Comp ID holds a control character (a line break, tab or field separator, often "
         "pasted along with it) — type it again without it",
         {}},
        {"fix user with a field separator",
         7,
         {{"fixUser", QStringLiteral("trader\x01" "553=root")}},
         {},
         "Cannot save: FIX Username holds a control character (a line break, tab or field separator, often pasted "
         "along with it) — type it again without it",
         {}},
        {"fix password with a line break",
         7,
         {{"fixPassword", "fix-pass\r\n"}},
         {},
         "Cannot save: FIX Password holds a control character (a line break, tab or field separator, often pasted "
         "along with it) — type it again without it",
         {}},
        {"tasty none", 9, {{"ttLogin", "me"}}, {}, "Cannot save: login + password required", {}},
        {"tasty",
         9,
         {{"ttLogin", " me "}, {"ttPassword", " pw "}},
         {},
         "",
         {{"tastytrade-password", " pw "}, {"tastytrade-login", "me"}}},
    };
    for (const Case& k : cases) {
        World world;
        auto w = makeWindow();
        Requests r(*w);
        show(*w, k.page);
        for (const auto& [name, value] : k.fields)
            type(*w, name, value);
        for (const auto& [name, on] : k.boxes)
            child<QCheckBox>(*w, name)->setChecked(on);
        save(*w);
        if (*k.message) {
            EXPECT_EQ(result(*w), QString::fromUtf8(k.message)) << k.name;
            EXPECT_TRUE(resultIsRed(*w)) << k.name;
            EXPECT_EQ(r.total(), 0) << k.name;
            EXPECT_NE(w->result(), QDialog::Accepted) << k.name;
            EXPECT_TRUE(world.keys.entries.empty()) << k.name;
            EXPECT_TRUE(QSettings().allKeys().isEmpty()) << k.name;
        } else {
            EXPECT_EQ(w->result(), QDialog::Accepted) << k.name << ": " << result(*w).toStdString();
            EXPECT_EQ(r.total(), 1) << k.name;
            for (const auto& [entry, value] : k.entries)
                EXPECT_EQ(world.keys.entries[QLatin1String(entry)], QString::fromUtf8(value)) << k.name << " " << entry;
            EXPECT_EQ(world.keys.entries.size(), k.entries.size()) << k.name;
            for (const auto& [entry, value] : k.entries)
                if (!QString::fromLatin1(entry).endsWith(QLatin1String("-api-key")) &&
                    !QString::fromLatin1(entry).endsWith(QLatin1String("-login")) &&
                    !QString::fromUtf8(value).trimmed().isEmpty())
                    EXPECT_FALSE(settingsHold(QString::fromUtf8(value).trimmed()))
                        << k.name << ": a secret in the settings";
        }
    }
}

TEST(ConnectionsWindow, SaveSignalsCarryTheFormAndNoSecret) {
    World world;
    {
        auto w = makeWindow();
        Requests r(*w);
        show(*w, ConnectionsWindow::Ironbeam);
        type(*w, "ironUser", QStringLiteral(" trader "));
        type(*w, "ironPassword", QStringLiteral("ib-pass"));
        type(*w, "ironSymbols", QStringLiteral(",ES, ,NQ,"));
        save(*w);
        ASSERT_EQ(r.ironbeam.count(), 1);
        const QList<QVariant> args = r.ironbeam.at(0);
        EXPECT_EQ(args.at(0).toString(), QStringLiteral("trader"));
        EXPECT_TRUE(args.at(1).toBool());
        EXPECT_EQ(args.at(2).toStringList(), (QStringList{QStringLiteral("ES"), QString(), QStringLiteral("NQ")}));
        for (const QVariant& a : args)
            EXPECT_FALSE(a.toString().contains(QStringLiteral("ib-pass")));
        EXPECT_EQ(QSettings().value("brokerConnections/ironbeam/username").toString(), QStringLiteral("trader"));
    }
    {
        // OKX on testnet: three entries under the testnet prefix; the venue key and key id travel.
        auto w = makeWindow();
        Requests r(*w);
        show(*w, ConnectionsWindow::CryptoTrade);
        child<QComboBox>(*w, "tradeVenue")->setCurrentIndex(1);
        type(*w, "tradeApiKey", QStringLiteral("okx-key"));
        type(*w, "tradeSecret", QStringLiteral("okx-secret"));
        save(*w);
        EXPECT_EQ(result(*w), QStringLiteral("Cannot save: OKX requires a passphrase"));
        type(*w, "tradePassphrase", QStringLiteral("okx-pp"));
        save(*w);
        ASSERT_EQ(r.cryptoTrade.count(), 1);
        EXPECT_EQ(r.cryptoTrade.at(0).at(0).toString(), QStringLiteral("okx"));
        EXPECT_EQ(world.keys.entries[QStringLiteral("okx-testnet-api-secret")], QStringLiteral("okx-secret"));
        EXPECT_EQ(world.keys.entries[QStringLiteral("okx-testnet-api-key")], QStringLiteral("okx-key"));
        EXPECT_EQ(world.keys.entries[QStringLiteral("okx-testnet-api-passphrase")], QStringLiteral("okx-pp"));
        EXPECT_EQ(w->saveNote(), QStringLiteral("Credentials stored in your OS keychain."));
    }
    {
        // IBKR: -5 parses; a handler that reports failure keeps the dialog open.
        auto w = makeWindow();
        Requests r(*w);
        type(*w, "ibkrAccount", QStringLiteral("DU42"));
        type(*w, "ibkrConid", QStringLiteral("-5"));
        QObject::connect(w.get(), &ConnectionsWindow::ibkrConnectRequested, w.get(),
                         [&w] { w->reportConnectResult(false, QString()); });
        save(*w);
        ASSERT_EQ(r.ibkr.count(), 1);
        EXPECT_EQ(r.ibkr.at(0).at(3).toLongLong(), -5);
        EXPECT_EQ(result(*w), QStringLiteral("Connect failed — gateway unreachable"));
        EXPECT_NE(w->result(), QDialog::Accepted);
    }
    {
        // Nobody reports yet (the gateway is reached off the GUI thread): the window waits, says
        // so, and closes once the connect is reported done.
        auto w = makeWindow();
        type(*w, "ibkrAccount", QStringLiteral("U7"));
        type(*w, "ibkrConid", QStringLiteral("   "));
        Requests r(*w);
        save(*w);
        ASSERT_EQ(r.ibkr.count(), 1);
        EXPECT_EQ(r.ibkr.at(0).at(3).toLongLong(), 0);
        EXPECT_TRUE(w->isConnecting());
        EXPECT_NE(w->result(), QDialog::Accepted);
        w->reportConnectResult(true, QString());
        EXPECT_FALSE(w->isConnecting());
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
}

TEST(ConnectionsWindow, ARefusedKeychainIsSaidNotCalledStored) {
    World world;
    world.keys.refuse = true;
    auto w = makeWindow();
    Requests r(*w);
    show(*w, ConnectionsWindow::Oanda);
    type(*w, "oandaToken", QStringLiteral("pat-123"));
    save(*w);
    // The secret is kept for this run only: the request goes out, but the window stays open
    // and says so instead of claiming the OS keychain has it.
    EXPECT_EQ(r.oanda.count(), 1);
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_TRUE(result(*w).contains(QStringLiteral("kept for this session only"))) << result(*w).toStdString();
    EXPECT_FALSE(result(*w).contains(QStringLiteral("stored in your OS keychain")));
    EXPECT_FALSE(settingsHold(QStringLiteral("pat-123")));
}

// A venue account saved once: the next opening says the keychain holds its key, secret and
// passphrase for that venue and network, and a Connect with the fields left blank asks for the
// same account. A secret the keychain refused is asked for again.
TEST(ConnectionsWindow, ASavedVenueAccountIsOfferedBackForItsVenueAndNetwork) {
    World world;
    const QString kept = QStringLiteral("stored in keychain — leave blank to keep it");
    {
        auto w = makeWindow();
        show(*w, ConnectionsWindow::CryptoTrade);
        child<QComboBox>(*w, "tradeVenue")->setCurrentIndex(1);
        type(*w, "tradeApiKey", QStringLiteral("okx-key"));
        type(*w, "tradeSecret", QStringLiteral("okx-secret"));
        type(*w, "tradePassphrase", QStringLiteral("okx-pp"));
        save(*w);
        ASSERT_EQ(w->result(), QDialog::Accepted) << result(*w).toStdString();
    }
    keychain::forgetThisRunForTesting();
    auto w = makeWindow();
    show(*w, ConnectionsWindow::CryptoTrade);
    const char* fields[] = {"tradeApiKey", "tradeSecret", "tradePassphrase"};
    for (const char* f : fields) {
        EXPECT_EQ(child<QLineEdit>(*w, f)->placeholderText(), kept) << f;
        EXPECT_TRUE(child<QLineEdit>(*w, f)->text().isEmpty()) << f;
    }
    // Bybit's testnet account, or OKX's live one, was never saved.
    child<QComboBox>(*w, "tradeVenue")->setCurrentIndex(0);
    EXPECT_EQ(child<QLineEdit>(*w, "tradeSecret")->placeholderText(),
              QStringLiteral("API secret (stored in your OS keychain)"));
    child<QComboBox>(*w, "tradeVenue")->setCurrentIndex(1);
    child<QCheckBox>(*w, "tradeTestnet")->setChecked(false);
    EXPECT_EQ(child<QLineEdit>(*w, "tradeSecret")->placeholderText(),
              QStringLiteral("API secret (stored in your OS keychain)"));
    save(*w);
    EXPECT_EQ(result(*w), QStringLiteral("Cannot save: API key + secret required"));
    child<QCheckBox>(*w, "tradeTestnet")->setChecked(true);
    EXPECT_EQ(child<QLineEdit>(*w, "tradeSecret")->placeholderText(), kept);
    Requests r(*w);
    save(*w);
    ASSERT_EQ(r.cryptoTrade.count(), 1) << result(*w).toStdString();
    EXPECT_EQ(r.cryptoTrade.at(0).at(0).toString(), QStringLiteral("okx"));
    EXPECT_EQ(r.cryptoTrade.at(0).at(1).toString(), QStringLiteral("okx-key"));
    EXPECT_EQ(world.keys.entries[QStringLiteral("okx-testnet-api-secret")], QStringLiteral("okx-secret"));
    EXPECT_EQ(world.keys.entries[QStringLiteral("okx-testnet-api-passphrase")], QStringLiteral("okx-pp"));
    EXPECT_FALSE(settingsHold(QStringLiteral("okx-secret")));
    EXPECT_FALSE(settingsHold(QStringLiteral("okx-pp")));

    // The keychain refuses: the token lives for this run only, and the next start asks for it.
    world.keys.refuse = true;
    {
        auto o = makeWindow();
        show(*o, ConnectionsWindow::Oanda);
        type(*o, "oandaToken", QStringLiteral("pat-9"));
        save(*o);
        EXPECT_TRUE(result(*o).contains(QStringLiteral("kept for this session only"))) << result(*o).toStdString();
    }
    keychain::forgetThisRunForTesting();
    auto o = makeWindow();
    show(*o, ConnectionsWindow::Oanda);
    EXPECT_EQ(child<QLineEdit>(*o, "oandaToken")->placeholderText(),
              QStringLiteral("Personal Access Token (stored in your OS keychain)"));
    Requests ro(*o);
    save(*o);
    EXPECT_EQ(result(*o), QStringLiteral("Cannot save: Personal Access Token required"));
    EXPECT_EQ(ro.total(), 0);
}

// Each keychain read on Save is a wait on the desk's thread (and, on some desktops, a prompt):
// a venue that signs without a passphrase never has one asked for.
TEST(ConnectionsWindow, ASaveOfAKeptBybitAccountAsksTheKeychainOnlyForWhatBybitUses) {
    World world;
    {
        auto w = makeWindow();
        show(*w, ConnectionsWindow::CryptoTrade);
        child<QComboBox>(*w, "tradeVenue")->setCurrentIndex(0);
        type(*w, "tradeApiKey", QStringLiteral("bybit-key"));
        type(*w, "tradeSecret", QStringLiteral("bybit-secret"));
        save(*w);
        ASSERT_EQ(w->result(), QDialog::Accepted) << result(*w).toStdString();
    }
    auto w = makeWindow();
    show(*w, ConnectionsWindow::CryptoTrade);
    child<QComboBox>(*w, "tradeVenue")->setCurrentIndex(0);
    world.keys.reads.clear();
    Requests r(*w);
    save(*w);
    ASSERT_EQ(r.cryptoTrade.count(), 1) << result(*w).toStdString();
    EXPECT_EQ(r.cryptoTrade.at(0).at(1).toString(), QStringLiteral("bybit-key"));
    const auto asked = [&](const QString& tail) {
        return std::any_of(world.keys.reads.begin(), world.keys.reads.end(),
                           [&](const QString& k) { return k.endsWith(tail); });
    };
    EXPECT_TRUE(asked(QStringLiteral("-api-secret")));
    EXPECT_FALSE(asked(QStringLiteral("-api-passphrase")));
}

TEST(ConnectionsWindow, FixPageKeepsTheStoredPasswordAndRefusesItInClear) {
    World world;
    FixSessionConfig c;
    c.host = QStringLiteral("fix.example");
    c.password = QStringLiteral("kept-secret");
    c.circuitWindowSecs = 5; // below the editor's range: shown and saved as 10
    auto w = makeWindow(c);
    show(*w, ConnectionsWindow::Fix);
    auto* pw = child<QLineEdit>(*w, "fixPassword");
    EXPECT_TRUE(pw->text().isEmpty()) << "a stored password is never shown back";
    EXPECT_EQ(pw->placeholderText(), QStringLiteral("stored in keychain"));
    EXPECT_EQ(child<QSpinBox>(*w, "fixCircuitWindow")->value(), 10);
    // A key typed and taken back: the field is empty again, and Save would now remove the stored
    // password, so it no longer reads "stored in keychain".
    QTest::keyClicks(pw, QStringLiteral("x"));
    QTest::keyClick(pw, Qt::Key_Backspace);
    EXPECT_TRUE(pw->text().isEmpty());
    EXPECT_EQ(pw->placeholderText(), QStringLiteral("none — Save removes the stored password"));
    QTest::keyClicks(pw, QStringLiteral("kept-secret"));

    Requests r(*w);
    save(*w);
    EXPECT_EQ(result(*w), QStringLiteral("Cannot save: the password would cross the network in clear text — tick Use "
                                         "TLS for a host off this machine"));
    EXPECT_EQ(r.total(), 0);
    EXPECT_FALSE(QFile::exists(RithmicSessionConfig::defaultConfigPath()));

    child<QCheckBox>(*w, "fixTls")->setChecked(true);
    save(*w);
    ASSERT_EQ(r.fix.count(), 1) << result(*w).toStdString();
    const auto saved = r.fix.at(0).at(0).value<FixSessionConfig>();
    EXPECT_EQ(saved.password.text(), QStringLiteral("kept-secret"));
    EXPECT_TRUE(saved.useTls);
    EXPECT_EQ(saved.circuitWindowSecs, 10);
    EXPECT_EQ(world.keys.entries[QStringLiteral("fix")], QStringLiteral("kept-secret"));
    const QJsonObject root =
        QJsonDocument::fromJson(testkit::Sandbox::readFile(RithmicSessionConfig::defaultConfigPath())).object();
    EXPECT_TRUE(root.value(QStringLiteral("useTls")).toBool());
    EXPECT_EQ(root.value(QStringLiteral("circuitWindowSecs")).toInt(), 10);
    EXPECT_FALSE(testkit::Sandbox::readFile(RithmicSessionConfig::defaultConfigPath()).contains("kept-secret"));

    // On this machine the password may go without TLS; a typed one replaces the stored one.
    auto local = makeWindow(c);
    show(*local, ConnectionsWindow::Fix);
    type(*local, "fixHost", QStringLiteral("127.0.0.1"));
    type(*local, "fixPassword", QStringLiteral("new-secret"));
    Requests r2(*local);
    save(*local);
    ASSERT_EQ(r2.fix.count(), 1) << result(*local).toStdString();
    EXPECT_EQ(world.keys.entries[QStringLiteral("fix")], QStringLiteral("new-secret"));
}

TEST(ConnectionsWindow, RithmicFormPullsScheduleAndTunables) {
    World world;
    RithmicSessionConfig c;
    c.user = QStringLiteral("r-user");
    c.password = QStringLiteral("r-pass");
    c.orderUrl = QStringLiteral("wss://o.example.invalid:443");
    auto w = makeWindow({}, c);
    show(*w, ConnectionsWindow::Rithmic);
    QWidget* page = qobject_cast<QScrollArea*>(child<QStackedWidget>(*w, "settingsStack")->currentWidget())->widget();
    auto edits = page->findChildren<QTimeEdit*>();
    ASSERT_EQ(edits.size(), 4);
    auto* gate = page->findChildren<QCheckBox*>().at(1);
    ASSERT_EQ(gate->text(), QStringLiteral("Enable off-hours reconnect gate"));
    gate->setChecked(true);
    edits[1]->setTime(QTime(23, 59)); // Sunday close
    edits[3]->setTime(QTime(23, 59)); // Friday close
    auto spins = page->findChildren<QSpinBox*>();
    ASSERT_EQ(spins.size(), 2);
    spins[0]->setValue(10);
    spins[1]->setValue(61);
    Requests r(*w);
    save(*w);
    ASSERT_EQ(r.rithmic.count(), 1) << result(*w).toStdString();
    const auto saved = r.rithmic.at(0).at(0).value<RithmicSessionConfig>();
    ASSERT_TRUE(saved.sessionSchedule.has_value());
    EXPECT_EQ(saved.sessionSchedule->days[0].close, 1440);
    EXPECT_EQ(saved.sessionSchedule->days[5].close, 1439);
    EXPECT_TRUE(saved.sessionSchedule->days[1].isOpen);
    EXPECT_FALSE(saved.sessionSchedule->days[6].isOpen);
    EXPECT_FALSE(saved.maxReconnectFailures.has_value());
    EXPECT_EQ(saved.sessionGatePollSeconds, 61);
    EXPECT_EQ(saved.password.text(), QStringLiteral("r-pass")) << "the stored password is kept";

    // A zone the platform does not know is refused and nothing is written.
    auto bad = makeWindow({}, c);
    show(*bad, ConnectionsWindow::Rithmic);
    QWidget* badPage =
        qobject_cast<QScrollArea*>(child<QStackedWidget>(*bad, "settingsStack")->currentWidget())->widget();
    badPage->findChildren<QCheckBox*>().at(1)->setChecked(true);
    const auto lines = badPage->findChildren<QLineEdit*>();
    for (QLineEdit* e : lines)
        if (e->text() == QLatin1String("America/New_York"))
            e->setText(QStringLiteral("America/NewYork"));
    QFile::remove(RithmicSessionConfig::defaultConfigPath());
    Requests r2(*bad);
    save(*bad);
    EXPECT_EQ(result(*bad), QStringLiteral("Cannot save: invalid timezone \"America/NewYork\" — use an IANA name like "
                                           "America/New_York"));
    EXPECT_EQ(r2.total(), 0);
    EXPECT_FALSE(QFile::exists(RithmicSessionConfig::defaultConfigPath()));
}

TEST(ConnectionsWindow, TestSaysWhatIsMissingPageByPage) {
    const struct {
        int page;
        std::vector<std::pair<const char*, const char*>> fields;
        const char* text;
        bool ok;
    } cases[] = {
        {1, {{"ironUser", ""}}, "Username required", false},
        {1, {{"ironUser", "u"}, {"ironSymbols", " "}}, "At least one symbol required", false},
        {1, {{"ironUser", "u"}}, "Ready — press Save to authenticate + stream depth.", true},
        {2, {}, "Public feed — press Save to connect (no credentials).", true},
        {3, {{"tradeApiKey", "k"}, {"tradeSecret", "  "}}, "API key + secret required", false},
        {4, {{"mtPort", "80"}}, "Port must be 1024-65535", false},
        {4, {{"mtToken", "t"}}, "Ready — Save starts the loopback server; then start the EA.", true},
        {5, {}, "Personal Access Token required", false},
        {6,
         {{"alpacaKey", "k"}, {"alpacaSecret", "s"}},
         "Ready — Save stores the keys in your OS keychain and connects (paper by default).",
         true},
        {7, {{"fixHost", " "}}, "FIX config invalid — host + port are required", false},
        {7, {}, "FIX config structurally valid. Press Save to apply + reconnect.", true},
        {7, {{"fixHost", "::1"}}, "FIX config structurally valid. Press Save to apply + reconnect.", true},
        {7, {{"fixHost", " fix-gw.broker.example "}}, "FIX config structurally valid. Press Save to apply + reconnect.",
         true},
        {7,
         {{"fixHost", "https://fix-gw.broker.example/fix"}},
         "FIX config invalid — \"https://fix-gw.broker.example/fix\" is not a host: write the name or address only (the "
         "port has its own field)",
         false},
        {7, {{"fixTarget", "  "}}, "FIX config invalid — Sender + Target Comp ID are required", false},
        {7,
         {{"fixHost", "fix-gw.broker.example\x01"}},
         "FIX config invalid — Host holds a control character (a line break, tab or field separator, often pasted "
         "along with it)",
         false},
        {7,
         {{"fixTarget", "CME\x01" "GW"}},
         "FIX config invalid — Target Comp ID holds a control character (a line break, tab or field separator, often "
         "pasted along with it)",
         false},
        {9, {{"ttLogin", "me"}}, "Login + password required", false},
    };
    for (const auto& k : cases) {
        World world;
        auto w = makeWindow();
        show(*w, k.page);
        for (const auto& [name, value] : k.fields)
            type(*w, name, QString::fromUtf8(value));
        test(*w);
        EXPECT_EQ(result(*w), QString::fromUtf8(k.text)) << k.page;
        EXPECT_EQ(resultIsRed(*w), !k.ok) << k.page;
        EXPECT_TRUE(world.keys.entries.empty());
        EXPECT_TRUE(QSettings().allKeys().isEmpty());
    }
}

TEST(ConnectionsWindow, GatewayProbeOverTls) {
    World world;
    const testkit::TestPki pki = testkit::makeTestPki();
    ASSERT_FALSE(pki.caCertPem.isEmpty());
    // The probe verifies the standard way; the per-run CA joins the trust list for this test.
    QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificates(QSslCertificate::fromData(pki.caCertPem));
    QSslConfiguration::setDefaultConfiguration(trusting);

    testkit::HttpService gateway;
    gateway.setTls(pki.serverCertPem, pki.serverKeyPem);
    ASSERT_TRUE(gateway.start());
    const QString base = QStringLiteral("https://localhost:%1/v1/api").arg(gateway.port());

    const quint16 closedPort = testkit::portNothingListensOn();
    // A gateway whose certificate no trusted authority signed (a self-signed one, as a gateway
    // ships with), and a plain web server, which answers a TLS hello with an HTTP error.
    const testkit::TestPki stranger = testkit::makeTestPki();
    testkit::HttpService untrusted;
    untrusted.setTls(stranger.serverCertPem, stranger.serverKeyPem);
    ASSERT_TRUE(untrusted.start());
    untrusted.setReply(QStringLiteral("/v1/api/tickle"), testkit::HttpReply::json("{}"));
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    QObject::connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
        while (QTcpSocket* s = plain.nextPendingConnection())
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                s->disconnectFromHost();
            });
    });

    const struct {
        const char* name;
        testkit::HttpReply reply;
        QString url;
        const char* symbol;
        QString want;
        bool ok;
    } cases[] = {
        {"live", testkit::HttpReply::json("{}"), base, " es ",
         "Gateway session live — Connect streams ES depth into the DOM.", true},
        {"live no symbol", testkit::HttpReply::json("{}"), base + QLatin1Char('/'), "",
         "Gateway session live — Connect streams contract depth into the DOM.", true},
        {"401", testkit::HttpReply::withStatus(401), base, "ES",
         "Gateway is running but not signed in — finish the browser login, then retry.", false},
        {"403", testkit::HttpReply::withStatus(403), base, "ES",
         "Gateway is running but not signed in — finish the browser login, then retry.", false},
        {"refused",
         {},
         QStringLiteral("https://127.0.0.1:%1/v1/api").arg(closedPort),
         "ES",
         "Gateway not running — start your local gateway, sign in, then retry.",
         false},
        {"silent",
         [] {
             testkit::HttpReply r;
             r.delayMs = 5000;
             return r;
         }(),
         base, "ES", "No response from the gateway — check the URL and port.", false},
        {"500", testkit::HttpReply::withStatus(500), base, "ES", "Gateway probe failed — ", false},
        {"empty", {}, QString(), "ES", "Gateway URL invalid", false},
        {"untrusted certificate", {}, QStringLiteral("https://localhost:%1/v1/api").arg(untrusted.port()), "ES",
         "Gateway's certificate is not trusted (", false},
        {"https to a plain server", {}, QStringLiteral("https://localhost:%1/v1/api").arg(plain.serverPort()), "ES",
         "Gateway does not answer over https at this address — if it serves plain http, begin the URL with http://, "
         "then retry.",
         false},
        {"http to a tls gateway", testkit::HttpReply::json("{}"), QStringLiteral("http://localhost:%1/v1/api").arg(gateway.port()),
         "ES", "Gateway closed the connection without an answer — if it serves https, begin the URL with https://, then "
         "retry.",
         false},
        {"login in the url", {}, QStringLiteral("https://me:hunter2@localhost:%1/v1/api").arg(gateway.port()), "ES",
         "Gateway URL invalid — remove the user name and password; the gateway signs in through its browser login",
         false},
    };
    for (const auto& k : cases) {
        gateway.setReply(QStringLiteral("/v1/api/tickle"), k.reply);
        auto w = makeWindow();
        // Only the silent gateway is meant to run into the probe's bound; one that answers over
        // TLS is never outrun by it, however slow a loaded machine makes the handshake.
        w->setProbeTimeoutForTesting(QString(k.name) == QLatin1String("silent") ? 300 : 120000);
        type(*w, "ibkrGateway", k.url);
        type(*w, "ibkrSymbol", QString::fromUtf8(k.symbol));
        const qsizetype asked = gateway.requests().size();
        test(*w);
        auto* button = child<QPushButton>(*w, "testButton");
        const bool sent = !k.url.isEmpty() && !k.url.contains(QLatin1Char('@'));
        EXPECT_FALSE(result(*w).contains(QLatin1String("hunter2"))) << k.name;
        if (!sent) {
            EXPECT_EQ(gateway.requests().size(), asked) << k.name << ": nothing goes out";
        } else {
            EXPECT_FALSE(button->isEnabled()) << k.name;
            EXPECT_EQ(result(*w), QStringLiteral("TESTING…"));
            ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 150000)) << k.name;
        }
        EXPECT_TRUE(result(*w).startsWith(k.want)) << k.name << ": " << result(*w).toStdString();
        EXPECT_FALSE(result(*w).contains(QLatin1String("hunter2"))) << k.name;
        EXPECT_EQ(resultIsRed(*w), !k.ok) << k.name;
        if (QString(k.name) == QLatin1String("live no symbol"))
            EXPECT_EQ(gateway.requests().last().path, QStringLiteral("/v1/api/tickle"));
    }
    QSslConfiguration::setDefaultConfiguration(before);
}

TEST(ConnectionsWindow, PicturesInBothThemes) {
    World world;
    const struct {
        int page;
        const char* name;
    } shots[] = {
        {0, "connections-ibkr"}, {7, "connections-fix"}, {8, "connections-rithmic"}, {3, "connections-crypto"}};
    for (const auto& s : shots) {
        auto w = makeWindow();
        w->resize(900, 640);
        show(*w, s.page);
        w->show();
        QCoreApplication::processEvents();
        const auto pictures = panelshots::saveBoth(*w, QLatin1String(s.name));
        for (std::size_t look = 0; look < pictures.size(); ++look) {
            const QImage& img = pictures[look];
            const char* theme = look == 0 ? "dark" : "light";
            ASSERT_FALSE(img.isNull()) << s.name;
            EXPECT_GE(img.width(), 820);
            // The settings page's own background (#0a0a0c) fills a good part of the picture; on
            // the locked page the notice strip is drawn in its dark amber (#1a1206).
            int page = 0, strip = 0;
            for (int y = 0; y < img.height(); y += 2)
                for (int x = 0; x < img.width(); x += 2) {
                    const QColor c = img.pixelColor(x, y);
                    if (c.red() < 16 && c.green() < 16 && c.blue() < 20)
                        ++page;
                    if (qAbs(c.red() - 0x1a) <= 2 && qAbs(c.green() - 0x12) <= 2 && qAbs(c.blue() - 0x06) <= 2)
                        ++strip;
                }
            EXPECT_GT(page, img.width() * img.height() / 40) << s.name << " " << theme;
            EXPECT_EQ(strip > 200, s.page == 8) << s.name << " " << theme << " strip " << strip;
        }
    }
}

TEST(ConnectionsWindow, FixCardFollowsTheSessionsState) {
    World world;
    FixSessionConfig config;
    FixSession session(config);
    ConnectionsWindow w(RithmicSessionConfig{}, config, &session, nullptr);
    auto* value = child<QLabel>(w, "fixValue");
    EXPECT_EQ(value->text(), QStringLiteral("OFFLINE")) << "a session that has not started";
    const struct {
        FixSession::State state;
        const char* text;
    } cases[] = {
        {FixSession::State::Connecting, "RECONNECTING"},
        {FixSession::State::LoggingIn, "RECONNECTING"},
        {FixSession::State::Online, "LIVE"},
        {FixSession::State::LoggingOut, "OFFLINE"},
        {FixSession::State::Reconnecting, "RECONNECTING"},
        {FixSession::State::CircuitOpen, "OFFLINE"},
        {FixSession::State::OffLine, "OFFLINE"},
    };
    for (const auto& k : cases) {
        emit session.stateChanged(k.state);
        EXPECT_EQ(value->text(), QLatin1String(k.text)) << static_cast<int>(k.state);
    }
}

namespace {

// QtKeychain on a machine where no keychain service answers (no session bus): every job ends
// at once with the library's own words.
class NoKeychainBackend : public keychain::Backend {
public:
    void start(keychain::JobKind kind, const QString& key, const QString&,
               std::function<void(const keychain::JobResult&)> done) override {
        static const char* const kKinds[] = {"read", "write", "delete"};
        jobs << QStringLiteral("%1 %2").arg(QLatin1String(kKinds[int(kind)]), key);
        keychain::JobResult r;
        r.code = 7; // QKeychain::OtherError
        r.errorString = QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY");
        done(r);
    }
    QStringList jobs;
};

} // namespace

TEST(ConnectionsWindow, AFixSaveWithNoKeychainSavesAndTheFileSaysTruthfullyWhereThePasswordIs) {
    testkit::Sandbox box;
    QSettings().clear();
    NoKeychainBackend backend;
    keychain::setBackendForTesting(&backend);
    keychain::forgetThisRunForTesting();
    FixSessionConfig c;
    c.host = QStringLiteral("127.0.0.1");
    const QString path = RithmicSessionConfig::defaultConfigPath();
    const auto root = [&] { return QJsonDocument::fromJson(testkit::Sandbox::readFile(path)).object(); };

    // No password: saved and asked for, with nothing asked of the keychain.
    {
        auto w = makeWindow(c);
        show(*w, ConnectionsWindow::Fix);
        Requests r(*w);
        save(*w);
        ASSERT_EQ(r.fix.count(), 1) << result(*w).toStdString();
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_TRUE(backend.jobs.isEmpty()) << backend.jobs.join(", ").toStdString();
        EXPECT_TRUE(root().contains(QStringLiteral("password_keychain")));
        EXPECT_FALSE(root().value(QStringLiteral("password_keychain")).toBool());
        EXPECT_FALSE(root().contains(QStringLiteral("password")));
        const auto back = FixSessionConfig::loadFromFile(path);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(back->password.isEmpty());
        EXPECT_TRUE(backend.jobs.isEmpty()) << "the next start asks nothing of the keychain either";
    }

    // A password the keychain cannot take: this run's session has it, the trader is told why it
    // is kept for this run only, and the file does not claim the keychain holds it.
    {
        auto w = makeWindow(c);
        show(*w, ConnectionsWindow::Fix);
        type(*w, "fixPassword", QStringLiteral("run-only-secret"));
        Requests r(*w);
        save(*w);
        ASSERT_EQ(r.fix.count(), 1) << result(*w).toStdString();
        EXPECT_EQ(r.fix.at(0).at(0).value<FixSessionConfig>().password.text(), QStringLiteral("run-only-secret"));
        EXPECT_NE(w->result(), QDialog::Accepted) << "the window stays open to say so";
        EXPECT_TRUE(result(*w).contains(QStringLiteral("kept for this session only"))) << result(*w).toStdString();
        EXPECT_TRUE(result(*w).contains(QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY")))
            << "the keychain's reason: " << result(*w).toStdString();
        EXPECT_EQ(backend.jobs, QStringList{QStringLiteral("write fix")});
        EXPECT_FALSE(root().value(QStringLiteral("password_keychain")).toBool());
        EXPECT_TRUE(box.fileHolding("run-only-secret").isEmpty()) << box.fileHolding("run-only-secret").toStdString();
        const auto back = FixSessionConfig::loadFromFile(path);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(back->password.isEmpty()) << "after a restart the trader is asked again";
        EXPECT_EQ(backend.jobs.size(), 1) << "and the start did not wait on the keychain";
    }
    keychain::setBackendForTesting(nullptr);
    keychain::forgetThisRunForTesting();
}

// The keychain holds the FIX password but does not answer at the start: a save of another field
// leaves the password where it is, and the FIX card says where it is after every save.
TEST(ConnectionsWindow, AKeychainThatDoesNotAnswerNeverLosesTheFixPasswordAndTheCardSaysWhereItIs) {
    testkit::Sandbox box;
    QSettings().clear();
    NoKeychainBackend backend;
    keychain::setBackendForTesting(&backend);
    keychain::forgetThisRunForTesting();
    const QString path = RithmicSessionConfig::defaultConfigPath();
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"host":"127.0.0.1","port":9876,"senderCompId":"QUORVANE","targetCompId":"BROKER",)"
                R"("password_keychain":true})");
    }
    const auto root = [&] { return QJsonDocument::fromJson(testkit::Sandbox::readFile(path)).object(); };
    const auto note = [](ConnectionsWindow& w) { return child<QLabel>(w, "fixSecretNote")->text(); };

    // The start: the keychain was asked and did not answer.
    const std::optional<FixSessionConfig> started = FixSessionConfig::loadFromFile(path);
    ASSERT_TRUE(started.has_value());
    EXPECT_TRUE(started->password.isEmpty());
    EXPECT_TRUE(started->passwordInKeychain) << "the file says where it is";
    {
        auto w = makeWindow(*started);
        show(*w, ConnectionsWindow::Fix);
        EXPECT_TRUE(note(*w).contains(QStringLiteral("lives in your OS keychain"))) << note(*w).toStdString();
        EXPECT_FALSE(child<QLineEdit>(*w, "fixPassword")->placeholderText().isEmpty());
        // Another field changed, the password not typed again.
        type(*w, "fixUser", QStringLiteral("desk-7"));
        backend.jobs.clear();
        Requests r(*w);
        save(*w);
        ASSERT_EQ(r.fix.count(), 1) << result(*w).toStdString();
        EXPECT_TRUE(backend.jobs.isEmpty()) << "no password, no keychain operation";
        EXPECT_TRUE(root().value(QStringLiteral("password_keychain")).toBool()) << "the keychain still holds it";
        EXPECT_EQ(root().value(QStringLiteral("username")).toString(), QStringLiteral("desk-7"));
        EXPECT_TRUE(note(*w).contains(QStringLiteral("lives in your OS keychain")));
    }

    // A password the keychain refuses: kept for this session only, and the card says so.
    const std::optional<FixSessionConfig> again = FixSessionConfig::loadFromFile(path);
    ASSERT_TRUE(again.has_value());
    {
        auto w = makeWindow(*again);
        show(*w, ConnectionsWindow::Fix);
        type(*w, "fixPassword", QStringLiteral("typed-again"));
        save(*w);
        EXPECT_FALSE(root().value(QStringLiteral("password_keychain")).toBool());
        EXPECT_FALSE(note(*w).contains(QStringLiteral("keychain.")));
        EXPECT_TRUE(note(*w).contains(QStringLiteral("for this session only"))) << note(*w).toStdString();
    }

    // The trader empties the password: none is kept anywhere, and the card says that.
    {
        FixSessionConfig kept = *started;
        auto w = makeWindow(kept);
        show(*w, ConnectionsWindow::Fix);
        type(*w, "fixPassword", QString());
        save(*w);
        EXPECT_FALSE(root().value(QStringLiteral("password_keychain")).toBool());
        EXPECT_TRUE(note(*w).contains(QStringLiteral("no password is stored"))) << note(*w).toStdString();
    }
    keychain::setBackendForTesting(nullptr);
    keychain::forgetThisRunForTesting();
}

// Every page's section heads, field captions and bracket buttons read in the trader's language:
// the FIX page's connection and recovery fields, the Rithmic page's schedule, the MT bridge's
// buttons, and the frame's Test and Disconnect.
TEST(ConnectionsWindow, ItsHeadsCaptionsAndButtonsReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        std::vector<const char*> labels;  // as the window shows them, in capitals
        std::vector<const char*> buttons; // "[ %1 ]" around the capitals
    };
    const Said cases[] = {
        {"de",
         {"ZUGANGSDATEN", "WIEDERHERSTELLUNGSPARAMETER", "ANFÄNGLICHE WARTEZEIT", "SENDER-COMP-ID", "ÖFFNUNG SONNTAG",
          "SITZUNGSPLAN (SPERRE AUSSERHALB DER HANDELSZEIT)"},
         {"[ TESTEN ]", "[ TRENNEN ]", "[ ERZEUGEN ]", "[ PFAD DES MITGELIEFERTEN EA KOPIEREN ]"}},
        {"ja",
         {"認証情報", "復旧の調整値", "初回の待機", "送信側 COMP ID", "日曜の寄付き",
          "セッションの予定（時間外のゲート）"},
         {"[ テスト ]", "[ 切断 ]", "[ 生成 ]", "[ 同梱の EA のパスをコピー ]"}},
        {"ar",
         {"بيانات الدخول", "ضوابط الاستعادة", "مهلة التراجع الأولى", "معرّف المرسل (SENDER COMP ID)", "افتتاح الأحد",
          "جدول الجلسة (حاجز خارج ساعات التداول)"},
         {"[ اختبار ]", "[ قطع الاتصال ]", "[ إنشاء ]", "[ نسخ مسار المستشار الخبير المرفق ]"}},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(c.locale);
        World world;
        setCurrentLocale(QString::fromLatin1(c.locale));
        auto w = makeWindow();
        QStringList labels, buttons;
        for (const QLabel* l : w->findChildren<QLabel*>())
            labels << l->text();
        for (const QPushButton* b : w->findChildren<QPushButton*>())
            buttons << b->text();
        for (const char* text : c.labels)
            EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
        for (const char* text : c.buttons)
            EXPECT_TRUE(buttons.contains(QString::fromUtf8(text))) << text;
        setCurrentLocale(QStringLiteral("en"));
    }
}

TEST(ConnectionsWindow, EditsNotSavedAreNeverDroppedUnasked) {
    World world;
    QSettings().setValue(QStringLiteral("brokerConnections/ibkr/accountId"), QStringLiteral("DU1111"));
    const auto open = [] {
        auto w = makeWindow();
        w->show();
        return w;
    };
    {
        // Looked at, shown a secret, typed and typed back, the language switched and back:
        // nothing to lose, so Cancel closes at once.
        const i18n_testing::EnglishAfterScope english;
        auto w = open();
        Questions asked(*w);
        show(*w, ConnectionsWindow::Alpaca);
        const QString symbols = child<QLineEdit>(*w, "alpacaSymbols")->text();
        type(*w, "alpacaSymbols", QStringLiteral("AAPL"));
        type(*w, "alpacaSymbols", symbols);
        show(*w, ConnectionsWindow::CryptoTrade);
        child<QCheckBox>(*w, "tradeShow")->setChecked(true);
        for (const char* code : {"de", "en"}) {
            setCurrentLocale(QString::fromLatin1(code));
            retranslateWidgetTree();
        }
        child<QPushButton>(*w, "cancelButton")->click();
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(asked.texts.isEmpty()) << asked.texts.join(QLatin1Char('|')).toStdString();
    }
    {
        // An account id typed over the kept one, a token generated and not yet saved: Cancel and the
        // close box ask; keeping the edits goes back to a page that holds them, with every field as typed.
        auto w = open();
        Questions asked(*w);
        Requests r(*w);
        type(*w, "ibkrAccount", QStringLiteral("DU2222"));
        show(*w, ConnectionsWindow::MetaTrader);
        child<QPushButton>(*w, "mtGenerate")->click();
        const QString token = child<QLineEdit>(*w, "mtToken")->text();
        show(*w, ConnectionsWindow::Oanda);
        asked.keep = true;
        child<QPushButton>(*w, "cancelButton")->click();
        ASSERT_EQ(asked.texts.size(), 1);
        EXPECT_TRUE(asked.texts[0].contains(
            QStringLiteral("Discard the unsaved changes on IBKR (Equity / Futures), MetaTrader (MT4/5)?")))
            << asked.texts[0].toStdString();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(child<QComboBox>(*w, "brokerCombo")->currentIndex(), ConnectionsWindow::Ibkr);
        EXPECT_EQ(child<QLineEdit>(*w, "ibkrAccount")->text(), QStringLiteral("DU2222"));
        EXPECT_EQ(child<QLineEdit>(*w, "mtToken")->text(), token);
        w->close();
        EXPECT_EQ(asked.texts.size(), 2);
        EXPECT_TRUE(w->isVisible()) << "the close box asks as Cancel does";
        asked.keep = false;
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_EQ(asked.texts.size(), 3);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_EQ(r.total(), 0);
        EXPECT_EQ(QSettings().value(QStringLiteral("brokerConnections/ibkr/accountId")).toString(),
                  QStringLiteral("DU1111"));
        EXPECT_TRUE(world.keys.entries.empty());
    }
    {
        // A Save on one page while another holds edits connects the one saved and stays open,
        // saying where the rest is; saving that page too closes the window without a question.
        auto w = open();
        Questions asked(*w);
        Requests r(*w);
        type(*w, "ibkrAccount", QStringLiteral("DU3333"));
        show(*w, ConnectionsWindow::CryptoMarketData);
        type(*w, "cryptoSymbols", QStringLiteral("BTCUSDT"));
        save(*w);
        EXPECT_EQ(r.crypto.count(), 1);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(result(*w), QStringLiteral("Saved. Unsaved changes remain on IBKR (Equity / Futures) — press "
                                             "Connect there, or Cancel to discard them."));
        show(*w, ConnectionsWindow::Ibkr);
        QObject::connect(w.get(), &ConnectionsWindow::ibkrConnectRequested, w.get(),
                         [&w] { w->reportConnectResult(true, QString()); });
        save(*w);
        EXPECT_EQ(r.ibkr.count(), 1);
        EXPECT_EQ(w->result(), QDialog::Accepted);
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(asked.texts.isEmpty());
    }
}

namespace {

// The OANDA practice token saved once through the window, as a first Connect keeps it.
void connectOandaPracticeOnce() {
    auto w = makeWindow();
    show(*w, ConnectionsWindow::Oanda);
    type(*w, "oandaToken", QStringLiteral("pat-practice"));
    save(*w);
    ASSERT_EQ(w->result(), QDialog::Accepted) << result(*w).toStdString();
}

} // namespace

TEST(ConnectionsWindow, ForgetTakesTheShownAccountsSecretsOffThisComputer) {
    World world;
    // Connected once: the OANDA practice token and the paper Alpaca keys are in the keychain.
    ASSERT_NO_FATAL_FAILURE(connectOandaPracticeOnce());
    {
        auto w = makeWindow();
        show(*w, ConnectionsWindow::Alpaca);
        type(*w, "alpacaKey", QStringLiteral("AKPAPER"));
        type(*w, "alpacaSecret", QStringLiteral("paper-secret"));
        save(*w);
        ASSERT_EQ(w->result(), QDialog::Accepted) << result(*w).toStdString();
    }
    ASSERT_EQ(world.keys.entries.size(), 3u);

    // The window opened again, as after a restart.
    auto w = makeWindow();
    w->show();
    Questions asked(*w);
    auto* forget = child<QPushButton>(*w, "forgetButton");
    for (int page : {ConnectionsWindow::Ibkr, ConnectionsWindow::CryptoMarketData, ConnectionsWindow::Fix}) {
        show(*w, page);
        EXPECT_FALSE(forget->isVisible()) << page << ": a page that keeps no secret of its own";
    }
    show(*w, ConnectionsWindow::Oanda);
    ASSERT_TRUE(forget->isVisible());
    auto* token = child<QLineEdit>(*w, "oandaToken");
    const QString offered = token->placeholderText();

    asked.keep = true; // asked first: keeping them removes nothing
    forget->click();
    ASSERT_EQ(asked.texts.size(), 1);
    EXPECT_TRUE(asked.texts[0].contains(QStringLiteral("Remove the OANDA (Forex) credentials saved on this computer")))
        << asked.texts[0].toStdString();
    EXPECT_EQ(world.keys.entries.count(QStringLiteral("oanda-practice-token")), 1u);

    asked.keep = false;
    forget->click();
    EXPECT_EQ(world.keys.entries.count(QStringLiteral("oanda-practice-token")), 0u);
    EXPECT_EQ(world.keys.entries.size(), 2u) << "the Alpaca keys stay";
    EXPECT_EQ(result(*w), QStringLiteral("Forgotten: the OANDA (Forex) credentials are no longer on this computer."));
    EXPECT_FALSE(resultIsRed(*w));
    EXPECT_NE(token->placeholderText(), offered) << "the field no longer says a token is kept";
    EXPECT_FALSE(QSettings().contains(QStringLiteral("brokerConnections/keychain/oanda-practice-token")));
    // A Connect with the field left blank now asks for the token instead of finding one.
    save(*w);
    EXPECT_EQ(result(*w), QStringLiteral("Cannot save: Personal Access Token required"));

    // A keychain that refuses the removal: said in red, the entry and its mark stay.
    show(*w, ConnectionsWindow::Alpaca);
    world.keys.refuse = true;
    forget->click();
    EXPECT_TRUE(result(*w).startsWith(QStringLiteral("Keychain remove failed — alpaca-paper-api-secret: no keychain "
                                                     "service")))
        << result(*w).toStdString();
    EXPECT_TRUE(resultIsRed(*w));
    EXPECT_EQ(world.keys.entries.size(), 2u);
    EXPECT_TRUE(QSettings().value(QStringLiteral("brokerConnections/keychain/alpaca-paper-api-secret")).toBool());
    world.keys.refuse = false;
    forget->click();
    EXPECT_TRUE(world.keys.entries.empty());

    // Nothing typed is left behind: Cancel closes without a question.
    const qsizetype questions = asked.texts.size();
    child<QPushButton>(*w, "cancelButton")->click();
    EXPECT_EQ(asked.texts.size(), questions);
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

// Forget takes only the secrets: an account id typed on the same page and not saved stays an
// edit, and Cancel still asks about it (Forget marked the whole page saved, so Cancel dropped it).
TEST(ConnectionsWindow, ForgetLeavesThePagesOtherEditsUnsaved) {
    World world;
    ASSERT_NO_FATAL_FAILURE(connectOandaPracticeOnce());
    auto w = makeWindow();
    w->show();
    Questions asked(*w);
    show(*w, ConnectionsWindow::Oanda);
    type(*w, "oandaAccount", QStringLiteral("101-004-1234567-001"));
    child<QPushButton>(*w, "forgetButton")->click();
    ASSERT_EQ(asked.texts.size(), 1) << "Forget asks first";
    ASSERT_EQ(world.keys.entries.count(QStringLiteral("oanda-practice-token")), 0u);
    asked.keep = true;
    child<QPushButton>(*w, "cancelButton")->click();
    ASSERT_EQ(asked.texts.size(), 2) << "the account id typed is asked about";
    EXPECT_TRUE(asked.texts[1].contains(QStringLiteral("Discard the unsaved changes on OANDA (Forex)")))
        << asked.texts[1].toStdString();
    EXPECT_TRUE(w->isVisible()) << "kept editing";
    EXPECT_EQ(child<QLineEdit>(*w, "oandaAccount")->text(), QStringLiteral("101-004-1234567-001"));
}

// A gateway probe is bounded from its start and belongs to the IBKR page. A gateway that trickles
// its answer a byte at a time held the probe (the Test button disabled) for a minute, the
// transfer bound reset by every byte; and a probe left behind when the trader went to the FIX
// page kept its connection and put its answer under the FIX form.
TEST(ConnectionsWindow, AGatewayProbeIsBoundedFromItsStartAndEndsWithItsPage) {
    World world;
    QTcpServer gateway;
    ASSERT_TRUE(gateway.listen(QHostAddress::LocalHost));
    bool trickle = true;
    int closed = 0;
    QObject::connect(&gateway, &QTcpServer::newConnection, &gateway, [&] {
        while (QTcpSocket* s = gateway.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, &gateway, [&closed] { ++closed; });
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, &trickle] {
                s->readAll();
                if (!trickle)
                    return; // heard, never answered
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
                auto* drip = new QTimer(s);
                QObject::connect(drip, &QTimer::timeout, s, [s] { s->write(" "); });
                drip->start(20);
            });
        }
    });
    const QString url = QStringLiteral("http://127.0.0.1:%1/v1/api").arg(gateway.serverPort());

    auto w = makeWindow();
    w->show();
    show(*w, ConnectionsWindow::Ibkr);
    w->setProbeTimeoutForTesting(300);
    type(*w, "ibkrGateway", url);
    auto* button = child<QPushButton>(*w, "testButton");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(result(*w), QStringLiteral("TESTING…"));
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 150000));
    EXPECT_EQ(result(*w), QStringLiteral("No response from the gateway — check the URL and port."));
    EXPECT_TRUE(resultIsRed(*w));

    // A gateway that never answers, and the trader goes to the FIX page meanwhile.
    trickle = false;
    w->setProbeTimeoutForTesting(120000);
    const int closedBefore = closed;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(result(*w), QStringLiteral("TESTING…"));
    show(*w, ConnectionsWindow::Fix);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed > closedBefore; }, 20000)) << "the probe is given up";
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(result(*w), QString());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(result(*w).startsWith(QStringLiteral("FIX config"))) << "the FIX page's own test: "
                                                                     << result(*w).toStdString();
}
