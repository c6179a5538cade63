// The order ticket: the far-from-market question (a table around 5000 and near 1.08), the
// median-clip question over a real journal file (simulated trades left out, one clip per
// order), what `orderSubmitted` carries, the order it describes, the FIX preview read back by the
// FIX session's own reader, price decimals, bracket support and sizing; the edge chip over
// the journal; and the ticket through the paper route into the orders panel: a buy limit
// WORKING, modified, cancelled; the pending row never listed twice.
#include "trading/panels/OrderEntryWindow.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "TerminalWorld.h"
#include "ToastCards.h"
#include "PanelShots.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "data/SnapshotStore.h"
#include "selftest/FixedClock.h"
#include "trading/fix/FixFrame.h"
#include "trading/panels/EntryClips.h"
#include "trading/panels/OrdersModel.h"
#include "trading/panels/OrdersWindow.h"
#include "trading/panels/TradingPanels.h"
#include "trading/paper/PaperBookPublisher.h"
#include "trading/paper/PaperTradingEngine.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"

using namespace quorvane;

namespace {

// A paper book publishing its orders, and an orders panel following it, as the desk wires them.
struct PaperBookAndOrders {
    PaperTradingEngine book;
    PaperBookPublisher pub{book, true};
    OrdersWindow orders;
    PaperBookAndOrders() { connectOrdersToPaperBook(orders, book); }
};

class OrderEntryTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        db = std::make_unique<JournalDb>(sandbox.path(QStringLiteral("journal/journal.db")));
        store = std::make_unique<TradeStore>(*db);
        OrderEntryWindow::setConfirmHook([this](QWidget*, const QString& title, const QString& text) {
            questions.append({title, text});
            return answer;
        });
    }
    void TearDown() override { OrderEntryWindow::setConfirmHook({}); }

    std::unique_ptr<OrderEntryWindow> ticket() {
        auto t = std::make_unique<OrderEntryWindow>(&engine);
        t->setJournal(store.get());
        return t;
    }
    // A sell limit typed key by key into the ticket and placed with a click.
    static void placeTypedSellLimit(OrderEntryWindow& t, const char* typed) {
        t.typeBox()->setCurrentIndex(1);
        t.sellRadio()->setChecked(true);
        t.limitBox()->setFocus();
        t.limitBox()->selectAll();
        QTest::keyClicks(t.limitBox(), QString::fromLatin1(typed));
        QTest::mouseClick(t.placeButton(), Qt::LeftButton);
    }
    // A ticket shown on `symbol`, its orders going to the paper book and its orders panel.
    std::unique_ptr<OrderEntryWindow> ticketOnPaper(PaperBookAndOrders& paper, const QString& symbol) {
        auto t = ticket();
        connectTicketToPaperBook(*t, paper.book, [&paper] { return &paper.orders; });
        t->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(t.get()));
        t->symbolBox()->setCurrentText(symbol);
        return t;
    }
    // One closed round trip of `qty` on a symbol, entered in `parts` fills of one order.
    void trip(const char* account, const char* symbol, int qty, int parts = 1, const char* orderId = "O",
              const char* source = nullptr, double exitPx = 5001.0) {
        const QString acct = QString::fromLatin1(account);
        const QString src = source ? QString::fromLatin1(source) : acct;
        const QString oid = QStringLiteral("%1-%2").arg(QLatin1String(orderId)).arg(++n);
        for (int i = 0; i < parts; ++i)
            ASSERT_TRUE(store->recordFillAt(symbol, "BUY", qty / parts, 5000, 0, orderId ? oid : QString(), 0, acct,
                                            1000 + n * 10 + i, src, QStringLiteral("k%1-%2").arg(n).arg(i), 1, {}));
        ASSERT_TRUE(store->recordFillAt(symbol, "SELL", qty, exitPx, 0, QString(), 0, acct, 2000 + n * 10, src,
                                        QStringLiteral("x%1").arg(n), 1, {}));
    }

    // The journal's net result over its closed trips, which the edge averages.
    double closedNet() const {
        TradeFilter all;
        all.includeOpen = false;
        double net = 0;
        for (const RoundTripTrade& r : store->trades(all))
            net += r.netPnl;
        return net;
    }

    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;
    QList<QPair<QString, QString>> questions;
    bool answer = false;
    int n = 0;
};

TEST_F(OrderEntryTest, FarFromMarketTable) {
    const struct {
        double market;
        double price;
        bool far;
    } cases[] = {
        {5000, 5000, false},   {5000, 4800, false},   {5000, 5200, false}, {5000, 5250, false}, {5000, 4750, false},
        {5000, 5250.25, true}, {5000, 4749.75, true}, {5000, 500, true},   {5000, 50000, true}, {1.08, 1.08005, false},
        {1.08, 1.2, true},     {1.08, 0.96, true},    {0, 5000, false},    {5000, 0, false},    {5000, -3, true},
        // Crude below zero is weighed by the market's size, whichever side of zero it stands.
        {-37, -38, false},     {-37, -36, false},     {-37, -30, true},    {-37, 37, true},     {-37, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrderEntryWindow::farFromMarket(c.price, c.market), c.far) << c.market << " " << c.price;

    auto t = ticket();
    t->setMarketPrice(5000);
    t->typeBox()->setCurrentIndex(1);
    t->limitBox()->setValue(500);
    QSignalSpy sent(t.get(), &OrderEntryWindow::orderSubmitted);
    answer = false;
    t->onPlaceOrder();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].first, QStringLiteral("Price is far from the market"));
    EXPECT_EQ(questions[0].second,
              QStringLiteral("BUY ES at 500.00 is 90.0% away from the last trade (5000.00).\n\nSend it anyway?"));
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(t->logText().contains(QStringLiteral("[HELD] BUY ES — 500.00 is 90.0% from the market; not sent.")));
    EXPECT_EQ(t->submitSeq(), 1) << "a held order uses up its number";

    // Stop limit: one question, quoting the limit.
    questions.clear();
    t->symbolBox()->setEditText(QStringLiteral("AAPL"));
    t->setMarketPrice(100);
    t->typeBox()->setCurrentIndex(3);
    t->limitBox()->setValue(110);
    t->stopBox()->setValue(104);
    answer = true;
    t->onPlaceOrder();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].second.contains(QStringLiteral("at 110.00 is 10.0% away")))
        << questions[0].second.toStdString();
    ASSERT_EQ(sent.count(), 1);
    const QList<QVariant> args = sent.takeFirst();
    EXPECT_EQ(args.at(0).toString(), QStringLiteral("AAPL"));
    EXPECT_EQ(args.at(1).toString(), QStringLiteral("BUY"));
    EXPECT_DOUBLE_EQ(args.at(3).toDouble(), 110.0);
    EXPECT_DOUBLE_EQ(args.at(4).toDouble(), 104.0);
    EXPECT_EQ(args.at(5).toString(), QStringLiteral("STOP_LIMIT"));
    EXPECT_EQ(args.at(6).toString(), QStringLiteral("DAY"));
}

// The ticket's boxes show the trader's language, while the order it describes and the FIX
// preview keep the English words (the wire values).
TEST_F(OrderEntryTest, TranslatedBoxesStillDescribeTheOrderInEnglish) {
    sandbox.setEnv("QUORVANE_LOCALE", {});
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("Market"), QStringLiteral("Bestens")},
                                    {QStringLiteral("Stop Limit"), QStringLiteral("Stopp-Limit")},
                                    {QStringLiteral("GTC"), QStringLiteral("GTC-DE")}}}});
    setCurrentLocale(QStringLiteral("de"));
    {
        auto t = ticket();
        EXPECT_EQ(t->typeBox()->itemText(0), QStringLiteral("Bestens"));
        EXPECT_EQ(t->tifBox()->itemText(1), QStringLiteral("GTC-DE"));
        t->symbolBox()->setEditText(QStringLiteral("ES"));
        t->typeBox()->setCurrentIndex(3);
        t->tifBox()->setCurrentIndex(1);
        const QJsonObject spec = QJsonDocument::fromJson(t->buildOrderSpecJson()).object();
        EXPECT_EQ(spec.value(QStringLiteral("orderType")).toString(), QStringLiteral("STOP_LIMIT"));
        EXPECT_EQ(spec.value(QStringLiteral("timeInForce")).toString(), QStringLiteral("GTC"));
        QSignalSpy sent(t.get(), &OrderEntryWindow::orderSubmitted);
        t->limitBox()->setValue(5001.25);
        t->stopBox()->setValue(5000);
        t->onPlaceOrder();
        ASSERT_EQ(sent.count(), 1);
        EXPECT_EQ(sent.at(0).at(5).toString(), QStringLiteral("STOP_LIMIT"));
        EXPECT_EQ(sent.at(0).at(6).toString(), QStringLiteral("GTC"));
        EXPECT_TRUE(t->logText().contains(QStringLiteral("|59=1|"))) << t->logText().toStdString();
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
}

// With the compiled rows: the Orders column heads and the ticket's order types read as order
// words in French, where the plain "Stop" is a halt button's "Arrêter".
TEST_F(OrderEntryTest, OrderWordsKeepTheirOrderSenseInFrench) {
    sandbox.setEnv("QUORVANE_LOCALE", {});
    i18n_testing::resetProcessState();
    setCurrentLocale(QStringLiteral("fr"));
    {
        ASSERT_EQ(tr_("Stop"), QStringLiteral("Arr\u00eater"));
        OrdersModel model;
        EXPECT_EQ(model.headerData(OrdersModel::ColStop, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QStringLiteral("Stop"));
        EXPECT_EQ(model.headerData(OrdersModel::ColLimit, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QStringLiteral("Limite"));
        auto t = ticket();
        EXPECT_EQ(t->typeBox()->itemText(2), QStringLiteral("Stop"));
        EXPECT_EQ(t->typeBox()->itemData(2).toString(), QStringLiteral("Stop"));
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

TEST_F(OrderEntryTest, MedianClipTableOverTheJournal) {
    const struct {
        QList<int> clips;
        double median;
    } medians[] = {{{}, 0}, {{2, 2, 3, 2}, 0}, {{2, 2, 3, 2, 50}, 2}, {{1, 2, 3, 4, 5, 6}, 3.5}};
    for (const auto& c : medians)
        EXPECT_DOUBLE_EQ(OrderEntryWindow::medianClip(c.clips), c.median);

    // Four real trades of 2 and 3, one order in three fills of 1 (one clip of 3), and trades
    // that never count: the SIM account in any case, a SIM_THEO fill, another symbol.
    trip("PAPER", "ES", 2);
    trip("LIVE", "ES", 2);
    trip("PAPER", "ES", 3, 3);
    trip("PAPER", "es", 2);
    trip("sim", "ES", 400);
    trip("PAPER", "ES", 300, 1, "O", "SIM_THEO");
    trip("PAPER", "NQ", 100);
    EXPECT_EQ(entryClipsFor(*store, QStringLiteral("ES")).size(), 4) << "under 5 clips: no verdict";
    auto t = ticket();
    t->qtyBox()->setValue(50);
    t->onPlaceOrder();
    EXPECT_TRUE(questions.isEmpty());

    trip("PAPER", "ES", 2);
    QList<int> clips = entryClipsFor(*store, QStringLiteral("ES"));
    std::sort(clips.begin(), clips.end());
    EXPECT_EQ(clips, (QList<int>{2, 2, 2, 2, 3}));
    // Fills without an order id are one clip each.
    trip("PAPER", "CL", 3, 3, nullptr);
    EXPECT_EQ(entryClipsFor(*store, QStringLiteral("CL")), (QList<int>{1, 1, 1}));

    t->qtyBox()->setValue(9);
    t->onPlaceOrder();
    EXPECT_TRUE(questions.isEmpty()) << "9 is under five times 2";
    t->qtyBox()->setValue(10);
    answer = false;
    t->onPlaceOrder();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].first, QStringLiteral("Size is far from your normal clip"));
    EXPECT_EQ(questions[0].second,
              QStringLiteral("BUY ES for 10 is 5.0x your median entry clip on this symbol (2).\n\nSend it anyway?"));
    EXPECT_TRUE(t->logText().contains(QStringLiteral("[HELD] BUY ES — qty 10 is 5.0x the median clip (2); not sent.")));
}

TEST_F(OrderEntryTest, SpecificationFixPreviewAndForm) {
    auto t = ticket();
    QSignalSpy sent(t.get(), &OrderEntryWindow::orderSubmitted);
    t->symbolBox()->setEditText(QStringLiteral("   "));
    t->onPlaceOrder();
    EXPECT_TRUE(t->logText().contains(QStringLiteral("[ERR] Symbol is required")));
    EXPECT_EQ(t->submitSeq(), 0);

    t->symbolBox()->setEditText(QStringLiteral(" es "));
    t->sellRadio()->setChecked(true);
    t->qtyBox()->setValue(3);
    t->tifBox()->setCurrentIndex(3); // FOK
    const QJsonObject market = QJsonDocument::fromJson(t->buildOrderSpecJson()).object();
    EXPECT_FALSE(market.contains(QStringLiteral("limitPrice")));
    EXPECT_FALSE(market.contains(QStringLiteral("stopPrice")));
    EXPECT_FALSE(market.contains(QStringLiteral("takeProfit")));
    EXPECT_EQ(market.value(QStringLiteral("symbol")).toString(), QStringLiteral("ES"));
    EXPECT_EQ(market.value(QStringLiteral("orderType")).toString(), QStringLiteral("MARKET"));

    t->typeBox()->setCurrentIndex(1);
    t->limitBox()->setValue(5001.25);
    t->takeProfitBox()->setValue(4990);
    t->onPlaceOrder();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(5).toString(), QStringLiteral("LIMIT"));
    EXPECT_DOUBLE_EQ(sent.at(0).at(7).toDouble(), 4990.0);
    EXPECT_DOUBLE_EQ(sent.at(0).at(8).toDouble(), 0.0);

    // The preview, read back by the FIX session's own frame reader.
    const QString logText = t->logText();
    const qsizetype at = logText.indexOf(QStringLiteral("FIX 4.4 ("));
    ASSERT_GE(at, 0) << logText.toStdString();
    QString shown = logText.mid(logText.indexOf(QStringLiteral("): "), at) + 3).section(QLatin1Char('\n'), 0, 0);
    QByteArray wire = shown.toLatin1();
    wire.replace('|', fix::kSoh);
    fix::FixFrameReader reader;
    reader.append(wire);
    QByteArray frame;
    ASSERT_EQ(reader.next(&frame), fix::FixFrameReader::Status::Frame);
    const fix::FieldTable f = fix::parseFixFields(frame);
    EXPECT_EQ(f.value(35), QByteArray("D"));
    EXPECT_EQ(f.value(49), QByteArray("QUORVANE"));
    EXPECT_EQ(f.value(56), QByteArray("BROKER"));
    EXPECT_EQ(f.value(11), QByteArray("quorvane-000001"));
    EXPECT_EQ(f.value(55), QByteArray("ES"));
    EXPECT_EQ(f.value(54), QByteArray("2"));
    EXPECT_EQ(f.value(40), QByteArray("2"));
    EXPECT_EQ(f.value(59), QByteArray("4")) << "FOK";
    double px = 0;
    ASSERT_TRUE(fix::fieldAsDouble(f, 44, &px));
    EXPECT_DOUBLE_EQ(px, 5001.25);

    // Decimals by tick.
    const struct {
        double tick;
        int decimals;
    } ticks[] = {{0.25, 2},     {1, 0},       {5, 0},         {0.1, 2},  {0.001, 3}, {1.0 / 32, 5},
                 {1.0 / 64, 6}, {0.00005, 5}, {0.0000005, 7}, {0.01, 2}, {0, 2}};
    for (const auto& c : ticks)
        EXPECT_EQ(OrderEntryWindow::priceDecimalsForTick(c.tick), c.decimals) << c.tick;
    t->symbolBox()->setEditText(QStringLiteral("ZB"));
    EXPECT_EQ(t->limitBox()->decimals(), 5);
    // A symbol typed again key by key after its price passes through coarser symbols ("6" on the
    // way to "6J"): the limit comes out whole at the finished symbol's digits.
    t->symbolBox()->setEditText(QStringLiteral("6J"));
    t->limitBox()->setValue(0.0066455);
    t->symbolBox()->lineEdit()->selectAll();
    QTest::keyClicks(t->symbolBox()->lineEdit(), QStringLiteral("6J"));
    EXPECT_EQ(t->symbolBox()->currentText(), QStringLiteral("6J"));
    EXPECT_DOUBLE_EQ(t->limitBox()->value(), 0.0066455);
    t->symbolBox()->setEditText(QStringLiteral("ZB"));

    // Brackets the route cannot carry, then can again; a repeat changes nothing.
    EXPECT_TRUE(t->bracketFieldsEnabled());
    t->setBracketSupport(false, QStringLiteral("FIX carries no bracket"));
    EXPECT_FALSE(t->bracketFieldsEnabled());
    EXPECT_DOUBLE_EQ(t->takeProfitBox()->value(), 0.0);
    EXPECT_EQ(t->stopLossBox()->toolTip(), QStringLiteral("FIX carries no bracket"));
    EXPECT_FALSE(t->routeNotice()->isHidden());
    t->setBracketSupport(true, QString());
    EXPECT_TRUE(t->bracketFieldsEnabled());
    EXPECT_TRUE(t->stopLossBox()->toolTip().isEmpty());
    t->setLiveRoutingUnavailable(true, QString());
    EXPECT_FALSE(t->placeButton()->isEnabled());
    EXPECT_EQ(t->placeButton()->text(), QStringLiteral("LIVE ROUTING UNAVAILABLE"));
    t->setLiveRoutingUnavailable(false, QString());
    EXPECT_EQ(t->placeButton()->text(), QStringLiteral("PLACE SELL ORDER"));
    // The place button wears the side's colour: red for a sell, blue for a buy (pixels).
    const auto buttonColour = [&] {
        t->placeButton()->resize(240, 44);
        const QImage img = t->placeButton()->grab().toImage();
        return img.pixelColor(6, img.height() / 2);
    };
    EXPECT_EQ(buttonColour(), QColor(0xef, 0x44, 0x44));
    t->buyRadio()->setChecked(true);
    EXPECT_EQ(buttonColour(), QColor(0x3b, 0x82, 0xf6));

    t->applySizedQuantity(12000, QStringLiteral("Sizing"));
    EXPECT_EQ(t->qtyBox()->value(), 9999);
    EXPECT_TRUE(t->logText().contains(QStringLiteral("[SIZED] qty -> 9999 (Sizing sized 12000; box caps at 9999)")));
    t->applySizedQuantity(0, QStringLiteral("Position Calc"));
    EXPECT_EQ(t->qtyBox()->value(), 9999);
    // A future may trade below zero; a share never does, so its ticket keeps no market there.
    t->setMarketPrice(-5);
    EXPECT_DOUBLE_EQ(t->marketPrice(), -5.0);
    t->symbolBox()->setEditText(QStringLiteral("AAPL"));
    t->setMarketPrice(-5);
    EXPECT_DOUBLE_EQ(t->marketPrice(), 0.0);
}

// The ticket's price step is the contract's own; a future of a root the contract table does not
// hold has none to offer (it stepped by a guessed cent), says so and sends nothing, as the paper
// book refuses it. A known symbol typed after it is sendable again.
TEST_F(OrderEntryTest, AnUnknownFutureOffersNoStepAndIsNotSent) {
    auto t = ticket();
    QSignalSpy sent(t.get(), &OrderEntryWindow::orderSubmitted);
    const struct {
        const char* symbol;
        double step; // 0: none offered
    } cases[] = {{"ES", 0.25}, {"ZBZ6", 1.0 / 32}, {"AAPL", 0.01}, {"ZRH6", 0}, {"XYZZ5", 0}, {"SR3H7", 0.005}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        t->symbolBox()->setEditText(QString::fromLatin1(c.symbol));
        const bool unknown = c.step == 0;
        EXPECT_DOUBLE_EQ(t->limitBox()->singleStep(), c.step);
        EXPECT_DOUBLE_EQ(t->stopBox()->singleStep(), c.step);
        EXPECT_EQ(t->placeButton()->isEnabled(), !unknown);
        EXPECT_EQ(t->placeButton()->text() == QLatin1String("CONTRACT UNKNOWN"), unknown);
        EXPECT_EQ(t->routeNotice()->isHidden(), !unknown);
        if (unknown)
            EXPECT_TRUE(t->routeNotice()->text().contains(QStringLiteral("contract unknown")))
                << t->routeNotice()->text().toStdString();
        const int before = int(sent.count());
        t->onPlaceOrder();
        EXPECT_EQ(int(sent.count()), before + (unknown ? 0 : 1));
        if (unknown)
            EXPECT_TRUE(t->logText().contains(QStringLiteral("[REFUSED] %1: contract unknown").arg(c.symbol)));
    }
}

// A limit or a stop sent to the paper book with its price left at the box's 0.00: the book keeps
// no such order, and the trader is told so on a card instead of the ticket's "WOULD SUBMIT" line
// being the last word on an order that went nowhere.
TEST_F(OrderEntryTest, APaperOrderWithoutItsPriceIsRefusedOnACard) {
    PaperBookAndOrders paper;
    PaperTradingEngine& book = paper.book;
    OrdersWindow& orders = paper.orders;
    auto t = ticket();
    connectTicketToPaperBook(*t, book, [&orders] { return &orders; });
    QWidget desk;
    desk.resize(900, 600);
    ToastManager::instance().setAnchor(&desk);
    book.onLiveTrade(QStringLiteral("ES"), 5000.0);
    t->setMarketPrice(5000.0);
    const struct {
        int type; // the ticket's order type: 1 limit, 2 stop
        const char* what;
    } cases[] = {{1, "a limit at 0.00"}, {2, "a stop at 0.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t->typeBox()->setCurrentIndex(c.type);
        t->limitBox()->setValue(0.0);
        t->stopBox()->setValue(0.0);
        const QList<ToastWidget*> before = ToastManager::instance().cards();
        t->onPlaceOrder();
        EXPECT_TRUE(book.ordersFor(QStringLiteral("ES")).isEmpty());
        EXPECT_TRUE(book.fillsOfTradeDay().isEmpty()) << "nothing filled either";
        EXPECT_EQ(orders.model()->rowCount(), 0);
        const QStringList shown = testkit::newCardTexts(before);
        EXPECT_TRUE(shown.contains(QStringLiteral("Paper book"))) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [](const QString& text) {
            return text.contains(QLatin1String("price above 0"));
        })) << shown.join(QLatin1Char('|')).toStdString();
    }
    // The refusal comes from the paper route itself, so every caller of it hears it.
    QString refusal;
    EXPECT_EQ(routeTicketOrderToPaper(book, &orders, QStringLiteral("ES"), QStringLiteral("SELL"), 1, 0, 0,
                                      QStringLiteral("LIMIT"), QStringLiteral("DAY"), 0, 0, &refusal),
              0u);
    EXPECT_FALSE(refusal.isEmpty());
    ToastManager::instance().setAnchor(nullptr);
}

// What the trader types into the ticket, clicked through to the paper book on a German desk:
// a price with a decimal comma goes as that price; a count or a price the ticket cannot take
// ("2.5" contracts, "12000", "-3", "0", "4,990" that may be either reading, more decimals than
// the tick has, a price between two ticks) sends nothing, says which field and keeps the typed
// text in it. A plain spin box dropped the keystroke or the text instead and sent 25, 1200, 3,
// 1 or 499025, and a limit between two ticks rested at a price no trade can print.
TEST_F(OrderEntryTest, WhatTheTraderTypesIsSentOrTheFieldIsRefusedByName) {
    sandbox.setEnv("QUORVANE_LOCALE", {});
    i18n_testing::resetProcessState();
    setCurrentLocale(QStringLiteral("de"));
    {
        PaperTradingEngine book;
        OrdersWindow orders;
        auto t = ticket();
        connectTicketToPaperBook(*t, book, [&orders] { return &orders; });
        t->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(t.get()));
        book.onLiveTrade(QStringLiteral("ES"), 5000.0);
        t->setMarketPrice(5000.0);
        QSignalSpy sent(t.get(), &OrderEntryWindow::orderSubmitted);
        const struct {
            bool qty; // typed into the quantity, else into the limit price of a buy limit
            const char* typed;
            double sends; // the quantity or limit price that goes; 0 when nothing may go
            bool pasted = false; // pasted whole from the clipboard, else typed key by key
        } cases[] = {
            {true, "3", 3},
            {true, "0", 0},
            {true, "2.5", 0},
            {true, "12000", 0},
            {true, "-3", 0},
            {false, "4990.25", 4990.25},
            {false, "4990,25", 4990.25},
            {false, "4990,5", 4990.5},
            {false, "4,990", 0},
            {false, "4990.125", 0},
            {false, "4990.10", 0},
            {true, "0,25", 0},
            {true, "1e-4", 0},
            {true, "1e-4", 0, true},
            {true, "0.00012", 0, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            t->onCancel();
            t->typeBox()->setCurrentIndex(c.qty ? 0 : 1);
            t->limitBox()->setValue(4980.0);
            QAbstractSpinBox* box = c.qty ? static_cast<QAbstractSpinBox*>(t->qtyBox()) : t->limitBox();
            box->setFocus();
            box->selectAll();
            if (c.pasted) {
                QGuiApplication::clipboard()->setText(QString::fromLatin1(c.typed));
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(box, QString::fromLatin1(c.typed));
            }
            const qsizetype before = book.ordersFor(QStringLiteral("ES")).size() + book.fillsOfTradeDay().size();
            sent.clear();
            QTest::mouseClick(t->placeButton(), Qt::LeftButton);
            if (c.sends > 0) {
                ASSERT_EQ(sent.count(), 1) << t->logText().toStdString();
                EXPECT_DOUBLE_EQ(sent.front().at(c.qty ? 2 : 3).toDouble(), c.sends);
                EXPECT_EQ(book.ordersFor(QStringLiteral("ES")).size() + book.fillsOfTradeDay().size(), before + 1);
                continue;
            }
            EXPECT_EQ(sent.count(), 0) << "sent " << (sent.isEmpty() ? 0.0 : sent.front().at(c.qty ? 2 : 3).toDouble());
            EXPECT_EQ(book.ordersFor(QStringLiteral("ES")).size() + book.fillsOfTradeDay().size(), before);
            const QString said = c.qty ? QStringLiteral("[ERR] Quantity \"%1\"").arg(QLatin1String(c.typed))
                                       : QStringLiteral("[ERR] Limit Price \"%1\"").arg(QLatin1String(c.typed));
            EXPECT_TRUE(t->logText().contains(said)) << t->logText().toStdString();
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed)) << "the field keeps what was typed";
            EXPECT_TRUE(box->hasFocus());
            t->onCancel();
            EXPECT_TRUE(box->hasAcceptableInput()) << "the reset clears it: " << box->text().toStdString();
        }
        EXPECT_EQ(t->submitSeq(), 4) << "a refused field uses up no number";
        EXPECT_TRUE(t->logText().contains(
            QStringLiteral("[ERR] Limit Price \"4990.10\" is not on the 0.25 tick of ES (4990.00 or 4990.25)")))
            << t->logText().toStdString();
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

// A stop on the wrong side of the last trade, or a take-profit or stop-loss on the wrong side of
// the entry, does something else than the trader asked: the buy stop at 4990 under a 5000 market
// went at once as a market order at 5000, and a buy with its exits swapped was closed at the
// first print. The ticket refuses them by name and sends nothing; the same prices on the right
// side go to the paper book.
TEST_F(OrderEntryTest, APriceOnTheWrongSideOfTheMarketIsRefusedByName) {
    PaperBookAndOrders paper;
    auto t = ticketOnPaper(paper, QStringLiteral("ES"));
    QSignalSpy sent(t.get(), &OrderEntryWindow::orderSubmitted);
    const struct {
        double market; // the last trade the ticket knows; 0 for none
        bool buy;
        int type;     // 0 market, 1 limit, 2 stop
        double price; // the limit or stop price
        double tp, sl;
        const char* refused; // what the log says; nullptr when the order goes
    } cases[] = {
        {5000, true, 2, 4990, 0, 0, "Stop Price 4990.00 is at or below the last trade 5000.00: a buy stop there"},
        {5000, true, 2, 5000, 0, 0, "Stop Price 5000.00 is at or below the last trade 5000.00"},
        {5000, true, 2, 5010, 0, 0, nullptr},
        {5000, false, 2, 5010, 0, 0, "Stop Price 5010.00 is at or above the last trade 5000.00: a sell stop there"},
        {5000, false, 2, 4990, 0, 0, nullptr},
        {0, true, 2, 4990, 0, 0, nullptr}, // no last trade: no verdict on the stop
        {5000, true, 1, 4990, 4980, 0, "Take Profit 4980.00 is not above the buy's entry 4990.00"},
        {5000, true, 1, 4990, 0, 5000, "Stop Loss 5000.00 is not below the buy's entry 4990.00"},
        {5000, true, 1, 4990, 5010, 4980, nullptr},
        {5000, false, 1, 5010, 5020, 0, "Take Profit 5020.00 is not below the sell's entry 5010.00"},
        {5000, false, 1, 5010, 4990, 5030, nullptr},
        {5000, true, 0, 0, 4990, 0, "Take Profit 4990.00 is not above the buy's entry 5000.00"},
        {5000, true, 2, 5010, 5005, 0, "Take Profit 5005.00 is not above the buy's entry 5010.00"},
        {0, true, 0, 0, 4990, 5010, "Take Profit 4990.00 and Stop Loss 5010.00 are the wrong way round for a buy"},
        {0, true, 0, 0, 5010, 4990, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.buy ? "buy " : "sell ") << c.type << " " << c.price << " tp " << c.tp
                                        << " sl " << c.sl << " market " << c.market);
        t->onCancel();
        t->symbolBox()->setCurrentText(QStringLiteral("ES"));
        t->setMarketPrice(c.market);
        (c.buy ? t->buyRadio() : t->sellRadio())->setChecked(true);
        t->typeBox()->setCurrentIndex(c.type);
        (c.type == 2 ? t->stopBox() : t->limitBox())->setValue(c.price);
        t->takeProfitBox()->setValue(c.tp);
        t->stopLossBox()->setValue(c.sl);
        const int seq = t->submitSeq();
        sent.clear();
        QTest::mouseClick(t->placeButton(), Qt::LeftButton);
        if (!c.refused) {
            EXPECT_EQ(sent.count(), 1) << t->logText().toStdString();
            continue;
        }
        EXPECT_EQ(sent.count(), 0);
        EXPECT_EQ(t->submitSeq(), seq) << "a refused price uses up no number";
        const QString said = QStringLiteral("[ERR] %1").arg(QLatin1String(c.refused));
        EXPECT_TRUE(t->logText().contains(said)) << t->logText().toStdString();
        EXPECT_TRUE(t->logText().endsWith(QStringLiteral("; not sent."))) << t->logText().toStdString();
    }
    EXPECT_TRUE(paper.book.fillsOfTradeDay().isEmpty()) << "no order went at once as a market order";
}

// The trader types a symbol and places: the order is for the symbol typed. The symbol box
// completed the typing inline from its list, so "T" (AT&T) became TSLA, "C" (Citigroup) CL
// crude, "A" AAPL and "G" GC gold, the completion merely highlighted, and the order went for
// that symbol.
TEST_F(OrderEntryTest, TheOrderGoesForTheSymbolTypedNotOneTheListCompletes) {
    auto t = ticket();
    t->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.get()));
    QSignalSpy sent(t.get(), &OrderEntryWindow::orderSubmitted);
    for (const char* typed : {"T", "C", "A", "G", "SP", "NVDA", "es"}) {
        SCOPED_TRACE(typed);
        QLineEdit* edit = t->symbolBox()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(typed)) << "the box shows what was typed";
        sent.clear();
        QTest::mouseClick(t->placeButton(), Qt::LeftButton);
        ASSERT_EQ(sent.count(), 1) << t->logText().toStdString();
        EXPECT_EQ(sent.front().at(0).toString(), QString::fromLatin1(typed).toUpper());
    }
}

// A trader double-clicks the place button: one order reaches the paper book, not two of the
// same size a few milliseconds apart. Two clicks apart are two orders.
TEST_F(OrderEntryTest, ADoubleClickOnPlaceSendsOneOrder) {
    PaperTradingEngine book;
    auto t = ticket();
    connectTicketToPaperBook(*t, book, {});
    t->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.get()));
    t->typeBox()->setCurrentIndex(1);
    t->limitBox()->setValue(4990.0);
    QSignalSpy sent(t.get(), &OrderEntryWindow::orderSubmitted);
    // As the window system delivers a double click: press, release, the double-click press,
    // release.
    QTest::mouseClick(t->placeButton(), Qt::LeftButton);
    QTest::mouseDClick(t->placeButton(), Qt::LeftButton);
    QTest::mouseRelease(t->placeButton(), Qt::LeftButton);
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(book.ordersFor(QStringLiteral("ES")).size(), 1);
    QTest::mouseClick(t->placeButton(), Qt::LeftButton);
    QTest::mouseClick(t->placeButton(), Qt::LeftButton);
    EXPECT_EQ(sent.count(), 3);
    EXPECT_EQ(book.ordersFor(QStringLiteral("ES")).size(), 3);
}

TEST_F(OrderEntryTest, EdgeChipCountsClosedTradesOfTheSide) {
    auto t = ticket();
    const auto chipTexts = [&] {
        QStringList texts;
        for (QLabel* l : t->findChildren<QLabel*>())
            if (!l->isHidden() || !l->text().isEmpty())
                texts << l->text();
        return texts.join('\n');
    };
    // The chip is refreshed a moment after each change; wait for the text it should come to.
    const auto chipComesTo = [&](const QString& text) {
        return QTest::qWaitFor([&] { return chipTexts().contains(text); }, 10000);
    };
    ASSERT_TRUE(chipComesTo(QStringLiteral("nothing closed on ES long yet — no edge to show"))) << chipTexts().toStdString();
    EXPECT_TRUE(chipTexts().contains(QStringLiteral("EDGE · ES LONG · ALL MY CLOSED FILLS")));
    EXPECT_TRUE(chipTexts().contains(QStringLiteral("nothing closed on ES long yet — no edge to show")));
    for (int i = 0; i < 3; ++i)
        trip("PAPER", "ES", 1);
    t->scheduleEdgeRefresh();
    EXPECT_TRUE(chipComesTo(QStringLiteral("not enough trades — n=3; I don't quote an edge under 5")))
        << chipTexts().toStdString();
    trip("LIVE", "ES", 1, 1, "O", nullptr, 4990.0);
    trip("LIVE", "ES", 1);
    t->scheduleEdgeRefresh();
    // Four winners and one larger loser: the expectancy is the journal's mean net result.
    const double net = closedNet();
    ASSERT_LT(net, 0.0);
    const QString want = QStringLiteral("-$%1 per trade · 80% won · n=5 · includes simulated (paper)")
                             .arg(QString::number(std::fabs(net) / 5, 'f', 2));
    EXPECT_TRUE(chipComesTo(want)) << chipTexts().toStdString();
}

// Six closed ES longs that net a cent below nothing (four ticks won, a point lost, a wash that
// paid a cent of fees): the edge reads "$0.00 per trade" in the muted colour, never "-$0.00" in the loss's red.
TEST_F(OrderEntryTest, AnEdgeUnderACentPerTradeReadsAsZero) {
    auto t = ticket();
    for (int i = 0; i < 4; ++i)
        trip("PAPER", "ES", 1, 1, "O", nullptr, 5000.25);
    trip("PAPER", "ES", 1, 1, "O", nullptr, 4999.0);
    ASSERT_TRUE(store->recordFillAt("ES", "BUY", 1, 5000, 0.01, QStringLiteral("fee-1"), 0, QStringLiteral("PAPER"),
                                    5000, QStringLiteral("PAPER"), QStringLiteral("kf"), 1, {}));
    ASSERT_TRUE(store->recordFillAt("ES", "SELL", 1, 5000, 0, QString(), 0, QStringLiteral("PAPER"), 5010,
                                    QStringLiteral("PAPER"), QStringLiteral("xf"), 1, {}));
    const double net = closedNet();
    ASSERT_LT(net, 0.0);
    ASSERT_LT(std::fabs(net) / 6, 0.005);
    t->scheduleEdgeRefresh();
    QLabel* detail = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QLabel* l : t->findChildren<QLabel*>())
                if (l->text().contains(QLatin1String("per trade")))
                    detail = l;
            return detail != nullptr;
        },
        10000));
    EXPECT_TRUE(detail->text().startsWith(QLatin1String("$0.00 per trade"))) << detail->text().toStdString();
    EXPECT_EQ(detail->palette().color(QPalette::WindowText), kTextMuted);
}

// The ticket through the paper route: a buy limit rests and is listed once (pending, then the
// book's WORKING row under the same id), "Modify..." moves it in the book, Cancel removes it.
TEST_F(OrderEntryTest, TicketLimitThroughThePaperBookIntoTheOrdersPanel) {
    fixedNowMsRef() = 1765900800000;
    SnapshotStore::instance().clear();
    PaperBookAndOrders paper;
    PaperTradingEngine& book = paper.book;
    OrdersWindow& orders = paper.orders;
    auto t = ticket();
    connectTicketToPaperBook(*t, book, [&orders] { return &orders; });
    setModifyPriceAsker([](QWidget*, const OrderRow&, double* price) {
        *price = 4995.0;
        return true;
    });
    book.onLiveTrade(QStringLiteral("ES"), 5000.0);
    t->setMarketPrice(5000.0);
    t->typeBox()->setCurrentIndex(1);
    t->limitBox()->setValue(4990.0);
    t->qtyBox()->setValue(2);
    t->onPlaceOrder();
    ASSERT_EQ(book.ordersFor(QStringLiteral("ES")).size(), 1);
    const QString id = QString::number(book.ordersFor(QStringLiteral("ES")).front().id);
    ASSERT_EQ(orders.model()->rowCount(), 1);
    EXPECT_EQ(orders.model()->rowByOrderId(id)->status, OrderStatus::PendingNew);
    QCoreApplication::processEvents();
    ASSERT_EQ(orders.model()->rowCount(), 1) << "the book's row replaced the pending one";
    EXPECT_EQ(orders.model()->rowByOrderId(id)->status, OrderStatus::Working);
    EXPECT_EQ(orders.model()->index(0, OrdersModel::ColStatus).data().toString(), QStringLiteral("WORKING"));

    emit orders.modifyRequested(id);
    EXPECT_DOUBLE_EQ(book.ordersFor(QStringLiteral("ES")).front().price, 4995.0);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(orders.model()->rowByOrderId(id)->limitPrice, 4995.0);

    emit orders.cancelRequested(id);
    EXPECT_TRUE(book.ordersFor(QStringLiteral("ES")).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(orders.model()->rowByOrderId(id)->status, OrderStatus::Cancelled);

    // A stop limit is refused by the paper route rather than changed into a plain stop.
    QString refusal;
    EXPECT_EQ(routeTicketOrderToPaper(book, &orders, QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5010, 5005,
                                      QStringLiteral("STOP_LIMIT"), QStringLiteral("DAY"), 0, 0, &refusal),
              0u);
    EXPECT_FALSE(refusal.isEmpty());

    t->resize(460, 640);
    panelshots::saveBoth(*t, QStringLiteral("ticket"));
    setModifyPriceAsker({});
    SnapshotStore::instance().clear();
    fixedNowMsRef() = 0;
}

// Crude at -37: the trader types a buy limit at -38 with its take-profit at -30 and stop-loss at
// -40. The ticket took no figure below zero (its fields stopped at 0), the paper route refused a
// limit there, the bracket read exits at or below 0 as none and the orders panel showed a dash.
// Now the order rests at -38 with its exits, both arm where typed when it fills, a move to -38.50
// is taken, and a price typed without its sign (37) is asked about as far from the market. A
// share's price below zero is still refused by name, in the ticket and on the paper route.
TEST_F(OrderEntryTest, CrudeBelowZeroIsTypedAndRestsWithItsExitsWhereTyped) {
    fixedNowMsRef() = 1765900800000;
    SnapshotStore::instance().clear();
    PaperBookAndOrders paper;
    PaperTradingEngine& book = paper.book;
    auto t = ticketOnPaper(paper, QStringLiteral("CL"));
    book.watchSymbol(QStringLiteral("CL"));
    book.onLiveTrade(QStringLiteral("CL"), -37.0);
    t->setMarketPrice(-37.0);
    EXPECT_EQ(t->takeProfitBox()->text(), QStringLiteral("(none)")) << "no exit reads as none below zero too";
    QSignalSpy sent(t.get(), &OrderEntryWindow::orderSubmitted);
    const auto type = [](QAbstractSpinBox* box, const char* typed) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(typed));
    };
    t->typeBox()->setCurrentIndex(1);
    t->buyRadio()->setChecked(true);
    type(t->limitBox(), "-38.00");
    type(t->takeProfitBox(), "-30.00");
    type(t->stopLossBox(), "-40.00");
    QTest::mouseClick(t->placeButton(), Qt::LeftButton);
    ASSERT_EQ(sent.count(), 1) << t->logText().toStdString();
    EXPECT_TRUE(questions.isEmpty()) << "-38 is near a -37 market";
    ASSERT_EQ(book.ordersFor(QStringLiteral("CL")).size(), 1) << t->logText().toStdString();
    const PaperOrder entry = book.ordersFor(QStringLiteral("CL")).front();
    EXPECT_DOUBLE_EQ(entry.price, -38.0);
    EXPECT_TRUE(book.hasPendingBracket(entry.id));
    QCoreApplication::processEvents();
    ASSERT_EQ(paper.orders.model()->rowCount(), 1);
    EXPECT_EQ(paper.orders.model()->index(0, OrdersModel::ColLimit).data().toString(), QStringLiteral("-38.00"));

    setModifyPriceAsker([](QWidget*, const OrderRow&, double* price) {
        *price = -38.5;
        return true;
    });
    emit paper.orders.modifyRequested(QString::number(entry.id));
    setModifyPriceAsker({});
    ASSERT_EQ(book.ordersFor(QStringLiteral("CL")).size(), 1);
    EXPECT_DOUBLE_EQ(book.ordersFor(QStringLiteral("CL")).front().price, -38.5);

    book.onLiveTrade(QStringLiteral("CL"), -38.6);
    EXPECT_EQ(book.positionFor(QStringLiteral("CL")).quantity, 1);
    const QList<PaperOrder> exits = book.ordersFor(QStringLiteral("CL"));
    ASSERT_EQ(exits.size(), 2);
    for (const PaperOrder& o : exits)
        EXPECT_DOUBLE_EQ(o.price, o.kind == QLatin1String("STP") ? -40.0 : -30.0) << o.kind.toStdString();

    // The sign left off: 37 against a -37 market is asked about, and held when the trader says no.
    t->onCancel();
    t->symbolBox()->setCurrentText(QStringLiteral("CL"));
    t->setMarketPrice(-37.0);
    t->typeBox()->setCurrentIndex(1);
    type(t->limitBox(), "37.00");
    sent.clear();
    answer = false;
    QTest::mouseClick(t->placeButton(), Qt::LeftButton);
    EXPECT_EQ(sent.count(), 0);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].second.contains(QStringLiteral("200.0% away"))) << questions[0].second.toStdString();

    // A share never trades below zero: the ticket says so by name, and the route refuses it too.
    t->onCancel();
    t->symbolBox()->setCurrentText(QStringLiteral("AAPL"));
    t->typeBox()->setCurrentIndex(1);
    type(t->limitBox(), "-1.00");
    QTest::mouseClick(t->placeButton(), Qt::LeftButton);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(t->logText().contains(QStringLiteral("[ERR] Limit Price \"-1.00\"")))
        << t->logText().toStdString();
    QString refusal;
    EXPECT_EQ(routeTicketOrderToPaper(book, &paper.orders, QStringLiteral("AAPL"), QStringLiteral("BUY"), 1, -1.0, 0,
                                      QStringLiteral("LIMIT"), QStringLiteral("DAY"), 0, 0, &refusal),
              0u);
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_TRUE(book.ordersFor(QStringLiteral("AAPL")).isEmpty());
    SnapshotStore::instance().clear();
    fixedNowMsRef() = 0;
}

// A coin under a cent (SHIB at 0.00001234), a share under a dollar and a currency pair trade in
// steps finer than the cent: the ticket takes their prices, a market order fills half of that
// step through the print (never half a cent, 400 times SHIB's price, 50 pips on EURUSD), and a
// modified limit keeps its digits rather than rounding to a cent grid's 0. A contract keeps its
// own tick.
TEST_F(OrderEntryTest, ACoinUnderACentIsPricedInItsOwnSteps) {
    fixedNowMsRef() = 1765900800000;
    SnapshotStore::instance().clear();
    const struct {
        const char* symbol;
        double last;
        double fillsAt; // a market buy, half a step through the last print
        const char* typed; // a sell limit typed into the ticket
        double rests;
        double modifiedTo;
    } cases[] = {
        {"SHIBUSDT", 0.00001234, 0.000012345, "0.00001290", 0.0000129, 0.00001295},
        {"DOGEUSDT", 0.1234, 0.12345, "0.1290", 0.129, 0.1291},
        {"SNDL", 0.5, 0.50005, "0.5200", 0.52, 0.5201},
        {"EURUSD", 1.08765, 1.087655, "1.08800", 1.088, 1.0881},
        {"ES", 5000.0, 5000.125, "5010.25", 5010.25, 5011.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        PaperBookAndOrders paper;
        PaperTradingEngine& book = paper.book;
        auto t = ticketOnPaper(paper, symbol);
        book.watchSymbol(symbol);
        book.onLiveTrade(symbol, c.last);
        t->setMarketPrice(c.last);

        t->typeBox()->setCurrentIndex(0);
        t->qtyBox()->setValue(1);
        t->onPlaceOrder();
        const QList<PaperFill> fills = book.fillsOfTradeDay();
        ASSERT_EQ(fills.size(), 1) << t->logText().toStdString();
        EXPECT_NEAR(fills.front().price, c.fillsAt, c.last * 1e-9);

        placeTypedSellLimit(*t, c.typed);
        const QList<PaperOrder> working = book.ordersFor(symbol);
        ASSERT_EQ(working.size(), 1) << t->logText().toStdString();
        EXPECT_NEAR(working.front().price, c.rests, c.rests * 1e-9);

        setModifyPriceAsker([&c](QWidget*, const OrderRow&, double* price) {
            *price = c.modifiedTo;
            return true;
        });
        QCoreApplication::processEvents();
        emit paper.orders.modifyRequested(QString::number(working.front().id));
        ASSERT_EQ(book.ordersFor(symbol).size(), 1);
        EXPECT_NEAR(book.ordersFor(symbol).front().price, c.modifiedTo, c.modifiedTo * 1e-9);
        setModifyPriceAsker({});
    }
    // An order that rests on a cent grid (a book kept from before, a caller that gave the cent)
    // is not moved to 0, where a sell limit sells at any price.
    PaperTradingEngine book;
    const uint64_t id = book.submit(QStringLiteral("SHIBUSDT"), false, 1, 0.000015, false, 0, 0, 0.01);
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(book.modify(id, 0.000016));
    ASSERT_EQ(book.ordersFor(QStringLiteral("SHIBUSDT")).size(), 1);
    EXPECT_DOUBLE_EQ(book.ordersFor(QStringLiteral("SHIBUSDT")).front().price, 0.000015);
    SnapshotStore::instance().clear();
    fixedNowMsRef() = 0;
}

// A coin the terminal does not name trades far below a hundredth of a cent: once its price is
// known the ticket writes and steps its prices in the coin's own digits, where a share's four
// wrote its 0.000000001523 as "0.0000" and a typed limit rested at 0, selling at any price.
TEST_F(OrderEntryTest, ACoinTheTerminalDoesNotNameIsPricedInItsOwnDigits) {
    fixedNowMsRef() = 1765900800000;
    SnapshotStore::instance().clear();
    const QString symbol = QStringLiteral("BABYDOGEUSD");
    PaperBookAndOrders paper;
    auto t = ticketOnPaper(paper, symbol);
    paper.book.watchSymbol(symbol);
    paper.book.onLiveTrade(symbol, 0.000000001523);
    t->setMarketPrice(0.000000001523);
    EXPECT_EQ(t->limitBox()->decimals(), 12);
    EXPECT_DOUBLE_EQ(t->limitBox()->singleStep(), 1e-12);
    EXPECT_EQ(t->limitBox()->textFromValue(0.000000001523), QStringLiteral("0.000000001523"));
    t->qtyBox()->setValue(1);
    placeTypedSellLimit(*t, "0.000000001590");
    const QList<PaperOrder> working = paper.book.ordersFor(symbol);
    ASSERT_EQ(working.size(), 1) << t->logText().toStdString();
    EXPECT_NEAR(working.front().price, 0.00000000159, 1e-18);
    SnapshotStore::instance().clear();
    fixedNowMsRef() = 0;
}

// A coin's ticket before the coin's first trade is known: the coin may trade at 90,000 or under a
// cent, so a price of either is taken as typed, and the box fits to the coin's step when the
// trade comes, keeping what was typed.
TEST_F(OrderEntryTest, ACoinsPriceIsTakenAsTypedBeforeItsFirstTrade) {
    fixedNowMsRef() = 1765900800000;
    SnapshotStore::instance().clear();
    const struct {
        const char* symbol;
        const char* typed;
        double rests;
        double last;     // the first trade, after the order
        int decimals;    // the box's then
    } cases[] = {
        {"SHIBUSDT", "0.00001290", 0.0000129, 0.00001234, 8},
        {"BTCUSDT", "90000.50", 90000.5, 90010.0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        PaperBookAndOrders paper;
        PaperTradingEngine& book = paper.book;
        auto t = ticketOnPaper(paper, symbol);
        t->qtyBox()->setValue(1);
        placeTypedSellLimit(*t, c.typed);
        const QList<PaperOrder> working = book.ordersFor(symbol);
        ASSERT_EQ(working.size(), 1) << t->logText().toStdString();
        EXPECT_NEAR(working.front().price, c.rests, c.rests * 1e-9);

        t->setMarketPrice(c.last);
        EXPECT_EQ(t->limitBox()->decimals(), c.decimals);
        EXPECT_NEAR(t->limitBox()->value(), c.rests, c.rests * 1e-9) << "the typed price is kept";
    }
    SnapshotStore::instance().clear();
    fixedNowMsRef() = 0;
}

// "Modify..." on a working paper limit whose print comes while the new price is asked: the
// order fills in the book, and its row must say FILLED afterwards, not WORKING again with its
// Cancel and Modify offered on an order that is gone.
TEST_F(OrderEntryTest, AnOrderThatFillsWhileItsNewPriceIsAskedIsListedFilled) {
    fixedNowMsRef() = 1765900800000;
    SnapshotStore::instance().clear();
    PaperBookAndOrders paper;
    PaperTradingEngine& book = paper.book;
    OrdersWindow& orders = paper.orders;
    orders.resize(900, 300);
    orders.show();
    auto t = ticket();
    connectTicketToPaperBook(*t, book, [&orders] { return &orders; });
    book.onLiveTrade(QStringLiteral("ES"), 5000.0);
    t->setMarketPrice(5000.0);
    t->typeBox()->setCurrentIndex(1);
    t->limitBox()->setValue(4990.0);
    t->onPlaceOrder();
    ASSERT_EQ(book.ordersFor(QStringLiteral("ES")).size(), 1);
    const QString id = QString::number(book.ordersFor(QStringLiteral("ES")).front().id);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const OrderRow* row = orders.model()->rowByOrderId(id);
        return row && row->status == OrderStatus::Working;
    }));
    // The print reaches the book while the price dialog is open, and its publication is taken
    // in the dialog's own event loop.
    setModifyPriceAsker([&](QWidget*, const OrderRow&, double* price) {
        book.onLiveTrade(QStringLiteral("ES"), 4989.75);
        QTest::qWaitFor([&] {
            const OrderRow* row = orders.model()->rowByOrderId(id);
            return row && row->status == OrderStatus::Filled;
        });
        *price = 4985.0;
        return true;
    });
    const QPoint at = orders.table()->visualRect(orders.model()->index(0, OrdersModel::ColSymbol)).center();
    std::unique_ptr<QMenu> menu(orders.contextMenuAt(at));
    ASSERT_TRUE(menu);
    QAction* modify = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Modify..."))
            modify = a;
    ASSERT_TRUE(modify && modify->isEnabled());
    modify->trigger();
    EXPECT_TRUE(book.ordersFor(QStringLiteral("ES")).isEmpty());
    ASSERT_TRUE(book.hasFillOf(id.toULongLong()));
    const OrderRow* row = orders.model()->rowByOrderId(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, OrderStatus::Filled) << OrdersModel::statusText(row->status).toStdString();
    const auto& rows = orders.model()->rows();
    const auto it = std::find_if(rows.cbegin(), rows.cend(), [&id](const OrderRow& r) { return r.orderId == id; });
    const QModelIndex actions = orders.model()->index(int(it - rows.cbegin()), OrdersModel::ColActions);
    EXPECT_FALSE(actions.data(OrdersModel::kCanCancelRole).toBool());
    EXPECT_FALSE(actions.data(OrdersModel::kCanModifyRole).toBool());
    setModifyPriceAsker({});
    SnapshotStore::instance().clear();
    fixedNowMsRef() = 0;
}

} // namespace

// The ticket's time in force on the paper book: an IOC or FOK order is filled at once or not at
// all. The book rested an IOC limit below the market as it rests a DAY one, so an order the
// trader meant to die unfilled was filled minutes later when the market came down to it; a stop
// cannot be immediate at all and is refused by name. DAY and GTC orders rest as before.
TEST_F(OrderEntryTest, AnImmediateOrderOnPaperFillsAtOnceOrNotAtAll) {
    fixedNowMsRef() = 1765900800000;
    QWidget desk;
    desk.resize(900, 600);
    ToastManager::instance().setAnchor(&desk);
    PaperBookAndOrders paper;
    auto t = ticketOnPaper(paper, QStringLiteral("ES"));
    const struct {
        const char* tif;
        int type; // 0 market, 1 limit, 2 stop
        double price;
        int rests;  // orders left working in the book
        int fills;  // fills booked at once
        const char* said; // what the ticket's log says after REFUSED; nullptr when the order went
    } cases[] = {
        {"DAY", 1, 4990, 1, 0, nullptr},
        {"GTC", 1, 4990, 1, 0, nullptr},
        {"IOC", 1, 4990, 0, 0, "IOC"},
        {"FOK", 1, 4990, 0, 0, "FOK"},
        {"IOC", 1, 5000.25, 0, 1, nullptr},
        {"FOK", 1, 5000.25, 0, 1, nullptr},
        {"IOC", 0, 0, 0, 1, nullptr},
        {"IOC", 2, 5010, 0, 0, "stop"},
        {"FOK", 2, 5010, 0, 0, "stop"},
        {"DAY", 2, 5010, 1, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tif << " type " << c.type << " at " << c.price);
        for (const PaperOrder& o : paper.book.ordersFor(QStringLiteral("ES")))
            paper.book.cancel(o.id);
        paper.book.onLiveTrade(QStringLiteral("ES"), 5000.0);
        t->setMarketPrice(5000.0);
        t->typeBox()->setCurrentIndex(c.type);
        (c.type == 2 ? t->stopBox() : t->limitBox())->setValue(c.price);
        t->tifBox()->setCurrentText(QString::fromLatin1(c.tif));
        const qsizetype fillsBefore = paper.book.fillsOfTradeDay().size();
        const QList<ToastWidget*> cardsBefore = ToastManager::instance().cards();
        QTest::mouseClick(t->placeButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(paper.book.ordersFor(QStringLiteral("ES")).size(), c.rests) << t->logText().toStdString();
        EXPECT_EQ(paper.book.fillsOfTradeDay().size() - fillsBefore, c.fills);
        const QString lastLine = t->logText().section(QLatin1Char('\n'), -1);
        if (!c.said) {
            EXPECT_FALSE(t->logText().section(QLatin1Char('\n'), -2).contains(QLatin1String("REFUSED")))
                << t->logText().toStdString();
            continue;
        }
        EXPECT_TRUE(t->logText().section(QLatin1Char('\n'), -2, -2).contains(QLatin1String("REFUSED, NOT SENT")))
            << t->logText().toStdString();
        EXPECT_TRUE(lastLine.contains(QLatin1String(c.said))) << lastLine.toStdString();
        const QStringList shown = testkit::newCardTexts(cardsBefore);
        EXPECT_TRUE(shown.contains(QStringLiteral("Paper book"))) << shown.join(QLatin1Char('|')).toStdString();
    }
    // Nothing an immediate order left behind fills later, when the market reaches its price.
    for (const PaperOrder& o : paper.book.ordersFor(QStringLiteral("ES")))
        paper.book.cancel(o.id);
    const qsizetype fillsBefore = paper.book.fillsOfTradeDay().size();
    paper.book.onLiveTrade(QStringLiteral("ES"), 4985.0);
    paper.book.onLiveTrade(QStringLiteral("ES"), 5015.0);
    EXPECT_EQ(paper.book.fillsOfTradeDay().size(), fillsBefore);
    ToastManager::instance().setAnchor(nullptr);
    fixedNowMsRef() = 0;
}
