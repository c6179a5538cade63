// The Broker menu of a real window opens the connections window; a FIX save there rebuilds the
// desk's session from broker.json's new settings against a loopback port, the password only in
// the keychain. The backfill window's request, its echo of the replies and its refusals.
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "services/keychain.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuBar.h"
#include "trading/TradingDesk.h"
#include "trading/connections/BackfillWindow.h"
#include "trading/connections/ConnectionsWindow.h"
#include "trading/connections/ConnectionsWiring.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

#include "LocaleScope.h"
#include "core/Translation.h"

using namespace quorvane;

namespace {

// Adds nothing to the shared fixture; the name of its own only groups this test in the report. The
// engine, dispatcher and sandbox used below are inherited from it.
class ConnectionsWiringTest : public testkit::TerminalFixture {};

// A history plant played in the test: it records each request and answers as told.
class PlayedHistory : public RithmicHistorySource {
public:
    // The request is recorded before accept is looked at, so a refused request is counted too. On
    // refusal the reason goes into the inherited lastError, which the window is expected to read
    // once it gets false back.
    bool historyRequestBars(const QJsonObject& request) override {
        requests.append(request);
        if (!accept)
            lastError = QStringLiteral("history plant not logged in");
        return accept;
    }
    QList<QJsonObject> requests;
    // Read on each call, so a test can flip it between two clicks on the same window.
    bool accept = true;
};

// Widgets are looked up by object name, and the result is used without a null check. Renaming a
// widget in the window therefore crashes these tests rather than failing an expectation. The text
// comes back as one string with '\n' between lines, which is why callers split it.
QString streamText(BackfillWindow& w) {
    return w.findChild<QPlainTextEdit*>(QStringLiteral("backfillStream"))->toPlainText();
}
QString statusText(BackfillWindow& w) { return w.findChild<QLabel*>(QStringLiteral("backfillStatus"))->text(); }

} // namespace

TEST_F(ConnectionsWiringTest, TheBrokerMenuOpensTheWindowAndAFixSaveRebuildsTheSession) {
    // Settings outlive a single test, so they are emptied first. A broker choice or field saved
    // earlier could otherwise prefill the form and change what the save writes.
    QSettings().clear();
    AppCore core(&engine, &dispatcher);
    // Both registrations come before the window is made, because the menu entries are looked up in
    // its menu bar straight after it is built.
    menus::registerMenus(core);
    registerConnections(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    JournalDb db(sandbox.path(QStringLiteral("conn/journal.db")));
    TradeStore store(db);
    auto* desk = new TradingDesk(window, db, store);

    QAction* open = window.menuBar()->findChild<QAction*>(QStringLiteral("brokerConnectionsAction"));
    ASSERT_NE(open, nullptr) << "the Broker menu has its Connections entry";
    EXPECT_TRUE(open->isEnabled());
    EXPECT_NE(window.menuBar()->findChild<QAction*>(QStringLiteral("brokerBackfillAction")), nullptr);

    QTcpServer acceptor; // the counterparty's port; the session's logon is not the point here
    // No port is given, so the system picks a free one and serverPort() tells which. That keeps
    // parallel runs from colliding and gives the form a port number that cannot be mistaken for a
    // default.
    ASSERT_TRUE(acceptor.listen(QHostAddress::LocalHost));
    bool sawWindow = false;
    // The menu entry opens a modal window, so the code after trigger() waits until that window
    // closes. A zero timer queued beforehand fires inside the modal event loop, where the window
    // can be found as the active modal widget, filled in and saved.
    QTimer::singleShot(0, &window, [&] {
        auto* cw = qobject_cast<ConnectionsWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(cw, nullptr);
        sawWindow = true;
        cw->findChild<QComboBox*>(QStringLiteral("brokerCombo"))->setCurrentIndex(ConnectionsWindow::Fix);
        cw->findChild<QLineEdit*>(QStringLiteral("fixHost"))->setText(QStringLiteral("127.0.0.1"));
        cw->findChild<QSpinBox*>(QStringLiteral("fixPort"))->setValue(acceptor.serverPort());
        cw->findChild<QLineEdit*>(QStringLiteral("fixSender"))->setText(QStringLiteral("TRADER1"));
        // QLineEdit::setText emits textChanged but not textEdited, which Qt sends only for a
        // user's typing. The signal is emitted by hand so that the form takes the password as
        // typed rather than as prefilled text.
        auto* pw = cw->findChild<QLineEdit*>(QStringLiteral("fixPassword"));
        pw->setText(QStringLiteral("fix-wire-pass"));
        emit pw->textEdited(pw->text());
        // Clicking the primary button runs the real save path. A good save closes the window,
        // which ends the modal loop and lets trigger() return.
        cw->findChild<QPushButton*>(QStringLiteral("primaryButton"))->click();
        if (cw->isVisible()) // a failed save leaves it open: end it past the unsaved-edits question so the test goes on
            cw->done(QDialog::Rejected);
    });
    open->trigger();
    // An ASSERT inside the lambda leaves only the lambda, not the test. This flag stops the test
    // when the window never came up, before the session is read.
    ASSERT_TRUE(sawWindow);

    // The session exists because the save made the desk build one. The expectations below read its
    // configuration only, so they hold whether or not a logon was ever answered.
    ASSERT_NE(desk->session(), nullptr);
    EXPECT_EQ(desk->session()->config().host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(desk->session()->config().port, acceptor.serverPort());
    EXPECT_EQ(desk->session()->config().senderCompId, QByteArray("TRADER1"));
    // The handler says the save; once the window has closed, where the password went is said.
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Credentials stored in your OS keychain."));
    // The FIX settings are read back from the path that the Rithmic configuration names: both
    // brokers share the one broker.json.
    const QByteArray file = testkit::Sandbox::readFile(RithmicSessionConfig::defaultConfigPath());
    EXPECT_FALSE(file.contains("fix-wire-pass"));
    // The marker takes the place of the password in the file. It tells a later load to ask the
    // keychain, where the secret is stored under the key "fix".
    EXPECT_TRUE(QJsonDocument::fromJson(file).object().value(QStringLiteral("password_keychain")).toBool());
    EXPECT_EQ(keychain::readPassword(QStringLiteral("fix")), QStringLiteral("fix-wire-pass"));

    // The next opening starts from the live session's settings, the password never shown back.
    std::unique_ptr<ConnectionsWindow> again = makeConnectionsWindow(window);
    // The sender shows that the form was filled from the session built above, not from defaults.
    // The password field stays empty and only its placeholder says that a secret is stored.
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("fixSender"))->text(), QStringLiteral("TRADER1"));
    EXPECT_TRUE(again->findChild<QLineEdit*>(QStringLiteral("fixPassword"))->text().isEmpty());
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("fixPassword"))->placeholderText(),
              QStringLiteral("stored in keychain"));
    // A request whose secret the keychain does not hold says so and makes no session.
    emit again->cryptoTradeConnectRequested(QStringLiteral("okx"), QStringLiteral("key"), true,
                                            {QStringLiteral("BTC")});
    // The signal is emitted directly on a window that was never shown, so this covers the wiring
    // behind it and not the crypto form. Nothing stored a secret for okx, so the handler stops at
    // the keychain lookup with this message.
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("okx: no secret found in keychain"));
    // The child is searched by object name under the window; finding none shows that the handler
    // gave up before creating a session.
    EXPECT_EQ(window.findChild<QObject*>(QStringLiteral("cryptoTradeSession")), nullptr);
    again.reset();
}

TEST(BackfillWindow, RequestEchoAndRefusals) {
    {
        // A null history source is a valid state, meaning that no broker is set up. The symbol is
        // filled in so that the click gets past the symbol check and the missing source is what
        // gets reported.
        BackfillWindow none(nullptr);
        none.findChild<QLineEdit*>(QStringLiteral("backfillSymbol"))->setText(QStringLiteral("ESM6"));
        none.findChild<QPushButton*>(QStringLiteral("backfillRequest"))->click();
        EXPECT_EQ(statusText(none), QStringLiteral("No broker session configured"));
        EXPECT_EQ(none.windowTitle(), QStringLiteral("HISTORICAL BAR BACKFILL"));
    }
    PlayedHistory plant;
    BackfillWindow w(&plant);
    auto* request = w.findChild<QPushButton*>(QStringLiteral("backfillRequest"));
    EXPECT_EQ(w.findChild<QSpinBox*>(QStringLiteral("backfillPeriod"))->value(), 1);
    EXPECT_EQ(w.findChild<QSpinBox*>(QStringLiteral("backfillCount"))->value(), 500);
    // The spin box clamps to its maximum, so 60000 becomes 50000 without any message. The value is
    // set back to 500 because the request compared below carries it.
    w.findChild<QSpinBox*>(QStringLiteral("backfillCount"))->setValue(60000);
    EXPECT_EQ(w.findChild<QSpinBox*>(QStringLiteral("backfillCount"))->value(), 50000);
    w.findChild<QSpinBox*>(QStringLiteral("backfillCount"))->setValue(500);

    // Spaces alone count as no symbol, since the text is trimmed before the check. The refusal
    // comes before the plant is called, so its request list stays empty.
    w.findChild<QLineEdit*>(QStringLiteral("backfillSymbol"))->setText(QStringLiteral("   "));
    request->click();
    EXPECT_EQ(statusText(w), QStringLiteral("Symbol is required"));
    EXPECT_TRUE(plant.requests.isEmpty());

    // Trimming and upper-casing turn " esm6 " into "ESM6". The emptied exchange field falls back
    // to "CME" instead of going out as an empty string.
    w.findChild<QLineEdit*>(QStringLiteral("backfillSymbol"))->setText(QStringLiteral(" esm6 "));
    w.findChild<QLineEdit*>(QStringLiteral("backfillExchange"))->setText(QString());
    request->click();
    ASSERT_EQ(plant.requests.size(), 1);
    // The whole object is compared, so a member added to or dropped from the request fails here.
    // Period and count must go out as numbers, not as text.
    EXPECT_EQ(plant.requests[0], (QJsonObject{{QStringLiteral("symbol"), QStringLiteral("ESM6")},
                                              {QStringLiteral("exchange"), QStringLiteral("CME")},
                                              {QStringLiteral("bar_type"), QStringLiteral("minute")},
                                              {QStringLiteral("bar_type_period"), 1},
                                              {QStringLiteral("count"), 500}}));
    EXPECT_EQ(statusText(w), QStringLiteral("Requested — awaiting bars"));
    EXPECT_TRUE(streamText(w).startsWith(QStringLiteral("REQUEST — {")));

    // The plant's signals are emitted by hand in place of a network reply. 120 bars are enough to
    // pass two of the fiftieth-bar marks and to end between marks.
    for (int i = 0; i < 120; ++i)
        emit plant.historyBarReceived(QJsonObject{{QStringLiteral("close"), 5000 + i}});
    EXPECT_EQ(statusText(w), QStringLiteral("Receiving — 120 bars"));
    const QStringList lines = streamText(w).split(QLatin1Char('\n'));
    QStringList bars;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String("bar #")))
            bars << l;
    // The stream names the first five bars and then each fiftieth, so 120 bars leave seven lines:
    // 1 to 5, 50 and 100. The status still counts all 120, which keeps a long backfill from
    // flooding the view.
    EXPECT_EQ(bars, (QStringList{"bar #1", "bar #2", "bar #3", "bar #4", "bar #5", "bar #50", "bar #100"}));
    // The first bar had a close of 5000, so that number would appear here if a bar's JSON were
    // echoed.
    EXPECT_FALSE(streamText(w).contains(QStringLiteral("5000"))) << "a bar's content is not shown";
    emit plant.historyCompleteReceived(QJsonObject{{QStringLiteral("rp_code"), QStringLiteral("0")}});
    // The closing line carries the broker's reply as compact JSON followed by the window's own
    // count. The reply holds no count, so the 120 comes from the signals received.
    EXPECT_TRUE(streamText(w).endsWith(QStringLiteral("COMPLETE — {\"rp_code\":\"0\"} (120 bars total)")));
    EXPECT_EQ(statusText(w), QStringLiteral("Complete — 120 bars"));
    emit plant.historyErrorReceived(QJsonObject{{QStringLiteral("text"), QStringLiteral("no data")}});
    EXPECT_TRUE(streamText(w).endsWith(QStringLiteral("ERROR — {\"text\":\"no data\"}")));
    // An error that arrives after completion still takes over the status; the window does not
    // treat a completed request as closed.
    EXPECT_EQ(statusText(w), QStringLiteral("Request error"));

    // A second request clears only the counter.
    plant.accept = false;
    // The plant now refuses. The window adds the refusal to the stream and shows lastError in the
    // status, while the lines of the first request stay where they are.
    request->click();
    EXPECT_EQ(statusText(w), QStringLiteral("Request failed: history plant not logged in"));
    EXPECT_TRUE(streamText(w).contains(QStringLiteral("bar #100")));
    EXPECT_TRUE(streamText(w).endsWith(QStringLiteral("REQUEST FAILED — history plant not logged in")));
    emit plant.historyBarReceived({});
    // The count restarts at 1 rather than going on to 121, so the click reset it even though the
    // request was refused. An empty bar object counts like any other, and the singular form is
    // used.
    EXPECT_EQ(statusText(w), QStringLiteral("Receiving — 1 bar"));

    // The stream keeps its last 500 lines.
    for (int i = 0; i < 700; ++i)
        emit plant.historyErrorReceived(QJsonObject{{QStringLiteral("n"), i}});
    const QStringList kept = streamText(w).split(QLatin1Char('\n'));
    // The 700 errors are numbered 0 to 699 and each takes one line. Keeping the last 500 leaves
    // 200 to 699, so all the older bar and request lines have been pushed out.
    EXPECT_EQ(kept.size(), BackfillWindow::kStreamLines);
    EXPECT_EQ(kept.last(), QStringLiteral("ERROR — {\"n\":699}"));
    EXPECT_EQ(kept.first(), QStringLiteral("ERROR — {\"n\":200}"));
}

// The stream's closing line counts the bars received in the trader's language, and the broker's
// message in it is shown as it came, even one holding a "%2".
TEST(BackfillWindow, TheClosingLineCountsItsBarsInTheTradersLanguage) {
    // The locale is state shared beyond one window, so a guard covers the whole test besides the
    // reset at the end of each pass. Later tests compare English texts and would fail if German or
    // Arabic were left set.
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        int bars;
        const char* locale;
        const char* line;
    };
    // The counts are chosen for the plural forms of each language. Arabic has different forms for
    // 1, 2, 5 and 11, German separates only 1 from the rest, and Japanese has a single form, so 1
    // and 11 differ there only in the number.
    const Said cases[] = {
        {1, "en", "COMPLETE \u2014 {\"text\":\"%2\"} (1 bar total)"},
        {11, "en", "COMPLETE \u2014 {\"text\":\"%2\"} (11 bars total)"},
        {1, "de", "ABGESCHLOSSEN \u2014 {\"text\":\"%2\"} (1 Bar insgesamt)"},
        {2, "de", "ABGESCHLOSSEN \u2014 {\"text\":\"%2\"} (2 Bars insgesamt)"},
        {5, "de", "ABGESCHLOSSEN \u2014 {\"text\":\"%2\"} (5 Bars insgesamt)"},
        {11, "de", "ABGESCHLOSSEN \u2014 {\"text\":\"%2\"} (11 Bars insgesamt)"},
        {1, "ar",
         "\u0627\u0643\u062a\u0645\u0644 \u2014 {\"text\":\"%2\"} (1 \u0634\u0645\u0639\u0629 "
         "\u0625\u062c\u0645\u0627\u0644\u064b\u0627)"},
        {2, "ar",
         "\u0627\u0643\u062a\u0645\u0644 \u2014 {\"text\":\"%2\"} (2 \u0634\u0645\u0639\u062a\u0627\u0646 "
         "\u0625\u062c\u0645\u0627\u0644\u064b\u0627)"},
        {5, "ar",
         "\u0627\u0643\u062a\u0645\u0644 \u2014 {\"text\":\"%2\"} (5 \u0634\u0645\u0648\u0639 "
         "\u0625\u062c\u0645\u0627\u0644\u064b\u0627)"},
        {11, "ar",
         "\u0627\u0643\u062a\u0645\u0644 \u2014 {\"text\":\"%2\"} (11 \u0634\u0645\u0639\u0629\u064b "
         "\u0625\u062c\u0645\u0627\u0644\u064b\u0627)"},
        {1, "ja", "\u5b8c\u4e86 \u2014 {\"text\":\"%2\"} (\u5408\u8a08 1 \u672c)"},
        {11, "ja", "\u5b8c\u4e86 \u2014 {\"text\":\"%2\"} (\u5408\u8a08 11 \u672c)"},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.bars));
        // The locale is set before the window is made, so texts fixed at construction and texts
        // built later are in the same language.
        setCurrentLocale(QString::fromLatin1(c.locale));
        PlayedHistory plant;
        BackfillWindow w(&plant);
        w.findChild<QLineEdit*>(QStringLiteral("backfillSymbol"))->setText(QStringLiteral("ESM6"));
        w.findChild<QPushButton*>(QStringLiteral("backfillRequest"))->click();
        for (int i = 0; i < c.bars; ++i)
            emit plant.historyBarReceived(QJsonObject{{QStringLiteral("close"), 5000 + i}});
        // With chained QString::arg calls, a "%2" brought in with the message would be taken for
        // the next placeholder and replaced by the count. The line must therefore be filled in one
        // step, or in an order that leaves inserted text alone.
        emit plant.historyCompleteReceived(QJsonObject{{QStringLiteral("text"), QStringLiteral("%2")}});
        EXPECT_EQ(streamText(w).split(QLatin1Char('\n')).last(), QString::fromUtf8(c.line));
        setCurrentLocale(QStringLiteral("en"));
    }
}

// Every line of the stream reads in the trader's language, not only its closing count: the
// request as sent, each numbered bar, a refused request and the broker's error, their JSON as
// it came.
TEST(BackfillWindow, EveryStreamLineReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        const char* request;
        const char* firstBar;
        const char* error;
        const char* failed;
    };
    // Only the words around the JSON change with the language. The JSON itself and the plant's own
    // refusal text stay in English in each row, because they are passed through as received.
    const Said cases[] = {
        {"de", "ANFRAGE — {", "Bar Nr. 1", "FEHLER — {\"text\":\"no data\"}",
         "ANFRAGE FEHLGESCHLAGEN — history plant not logged in"},
        {"ja", "リクエスト — {", "1 本目", "エラー — {\"text\":\"no data\"}",
         "リクエスト失敗 — history plant not logged in"},
        {"ar", "طلب — {", "الشمعة رقم 1", "خطأ — {\"text\":\"no data\"}", "فشل الطلب — history plant not logged in"},
        {"fr", "REQUÊTE — {", "barre n° 1", "ERREUR — {\"text\":\"no data\"}",
         "ÉCHEC DE LA REQUÊTE — history plant not logged in"},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        PlayedHistory plant;
        BackfillWindow w(&plant);
        w.findChild<QLineEdit*>(QStringLiteral("backfillSymbol"))->setText(QStringLiteral("ESM6"));
        auto* request = w.findChild<QPushButton*>(QStringLiteral("backfillRequest"));
        request->click();
        // Only the start is compared, up to the opening brace, since the request's JSON follows
        // it. The stream is printed on failure to show which language came out.
        EXPECT_TRUE(streamText(w).startsWith(QString::fromUtf8(c.request))) << streamText(w).toStdString();
        // One bar is enough for a numbered line, because the first five bars are each written to
        // the stream.
        emit plant.historyBarReceived(QJsonObject{{QStringLiteral("close"), 5000}});
        EXPECT_EQ(streamText(w).split(QLatin1Char('\n')).last(), QString::fromUtf8(c.firstBar));
        emit plant.historyErrorReceived(QJsonObject{{QStringLiteral("text"), QStringLiteral("no data")}});
        EXPECT_EQ(streamText(w).split(QLatin1Char('\n')).last(), QString::fromUtf8(c.error));
        // Flipping the plant between clicks gets an accepted and a refused request from the same
        // window, so both lines are checked in one stream.
        plant.accept = false;
        request->click();
        EXPECT_EQ(streamText(w).split(QLatin1Char('\n')).last(), QString::fromUtf8(c.failed));
        setCurrentLocale(QStringLiteral("en"));
    }
}
