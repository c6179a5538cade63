// An ES price alert placed from the ladder's "Alert at" in a real window, fired by gateway prints
// through the feed's receivers: the chart draws its line (checked in pixels) while it is armed,
// the fire reaches the status line, the alerts readout and a toast, asks for the alert cue once,
// and that cue renders sound through the engine's mix without an output device. Later prints
// across the line fire nothing more.
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "ToastCards.h"
#include "Deadlines.h"
#include "LoopbackPorts.h"
#include "WsGateway.h"
#include "chart/ChartParts.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDrawTool.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartDock.h"
#include "chart/ChartDrawings.h"
#include "chart/menus/ChartContextMenu.h"
#include "market/PriceText.h"
#include "data/SnapshotStore.h"
#include "levels/LevelsStore.h"
#include "levels/alerts/AddAlertDialog.h"
#include "levels/alerts/AlertEntry.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWindow.h"
#include "levels/alerts/AlertsWiring.h"
#include "orderflow/DomDocks.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "shell/docks/PanelDocks.h"
#include "tools/MnemonicBar.h"
#include "tools/ToolsWiring.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/TtsVoice.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

// One-minute bars of `symbol` around `base` (ES around 5000) ending now, in the service's chart
// document form.
QByteArray esBars(int n, int64_t lastStartSec, const char* symbol = "ES", double base = 5000.0) {
    QJsonArray bars;
    for (int i = 0; i < n; ++i) {
        const double mid = base + 8.0 * std::sin(i * 0.2);
        const double open = std::round((mid - 0.5) * 4) / 4;
        const double close = std::round((mid + 0.5) * 4) / 4;
        bars.append(QJsonObject{{"time", qint64(lastStartSec - int64_t(n - 1 - i) * 60)},
                                {"open", open},
                                {"high", close + 0.75},
                                {"low", open - 0.75},
                                {"close", close},
                                {"volume", 100.0},
                                {"buy_volume", 50.0},
                                {"sell_volume", 50.0}});
    }
    return QJsonDocument(QJsonObject{{"symbol", symbol}, {"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

// Takes the squawk's lines as a synthesiser would and says each at once.
class HeardVoice : public TtsVoice {
public:
    bool speak(const QString& text, int) override {
        heard << text;
        return true;
    }
    void stop() override {}
    bool available(QString* = nullptr) override { return true; }
    bool speaking() const override { return false; }
    QStringList heard;
};

} // namespace

// A window with the alerts registered and its alerts panel open, as the three tests below
// start from.
struct AlertsDesk {
    AlertsDesk(EngineHandle& engine, EventDispatcher& dispatcher) : core(&engine, &dispatcher) {
        registerAlertsAndLevels(core);
        window = testkit::makeShellWindow(&core, nullptr, true);
        model = AlertsWiring::of(*window)->ensureModel();
    }
    void addPriceRule(const char* symbol, AlertEntry::Op op, double threshold, int cooldownSecs = 0) {
        AlertEntry rule;
        rule.symbol = QString::fromLatin1(symbol);
        rule.op = op;
        rule.threshold = threshold;
        rule.cooldownSecs = cooldownSecs;
        model->addAlert(rule);
    }
    // Starts the feed and tells the window it is connected, as the stream does.
    bool connectTo(WsGateway& gateway) {
        core.startHeadlessFeed();
        if (!gateway.waitForConnections(1))
            return false;
        core.tables().connected.call(*window);
        return true;
    }
    AppCore core;
    std::unique_ptr<ShellHost> window;
    AlertsModel* model = nullptr;
};

class AlertsEndToEndTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        SnapshotStore::instance().clear();
        LevelsStore::instance().clearForTest();
    }
    void TearDown() override {
        LevelsStore::instance().clearForTest();
        SnapshotStore::instance().clear();
    }
    QWidget* build(AppCore& core, ShellHost& window, const char* key, const char* objectName) {
        ads::CDockWidget* dock = window.panelDocks()->newDock(QString::fromLatin1(key));
        dock->setObjectName(QString::fromLatin1(objectName));
        const DockBuilder* builder = core.dockBuilders().find(QString::fromLatin1(key));
        EXPECT_NE(builder, nullptr) << key;
        return builder ? (*builder)(window, dock) : nullptr;
    }
    // The chart dock at the size it opens, on one-minute bars of `symbol` around `base` that the
    // service answered with; null when it does not come up.
    ChartParts* chartOn(AppCore& core, ShellHost& window, const char* symbol, double base) {
        auto* chart = dynamic_cast<ChartParts*>(build(core, window, "chartV3", "chartCanvasV3"));
        EXPECT_NE(chart, nullptr);
        if (!chart)
            return nullptr;
        chart->widget()->resize(900, 520);
        chart->setSymbol(QString::fromLatin1(symbol));
        chart->setTimeframe(QStringLiteral("1m"));
        const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / 60 * 60;
        EXPECT_TRUE(SnapshotStore::instance().ingestChartJson(QString::fromLatin1(symbol), "1m",
                                                              esBars(120, lastStart, symbol, base)));
        const bool built = WsGateway::waitFor([&] { return chart->series().barCountForTest() == 120u; }, 5000);
        EXPECT_TRUE(built);
        return built ? chart : nullptr;
    }
    // The chart of `symbol` around `base` with the feed up and its trades asked for; null when not.
    ChartParts* streamingChart(AppCore& core, ShellHost& window, const char* symbol, double base) {
        ChartParts* chart = chartOn(core, window, symbol, base);
        if (!chart)
            return nullptr;
        core.symbolBus()->setSymbol(QString::fromLatin1(symbol));
        core.startHeadlessFeed();
        const QString channel = QStringLiteral("trades:%1").arg(QLatin1String(symbol));
        const bool subscribed = gateway.waitForConnections(1) && WsGateway::waitFor([&] {
            return gateway.frameTexts().join(' ').contains(channel);
        }, 5000);
        EXPECT_TRUE(subscribed);
        return subscribed ? chart : nullptr;
    }
    ChartParts* crudeChart(AppCore& core, ShellHost& window) { return streamingChart(core, window, "CL", -10.0); }
    // One CL print from the gateway, true once the window has taken it.
    bool crudePrint(const ShellHost& window, double price) {
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:CL","data":{"symbol":"CL","price":%1,"size":1,"side":"sell"}})")
                .arg(price, 0, 'f', 2));
        return WsGateway::waitFor([&] { return window.lastTradePrice(QStringLiteral("CL")) == price; }, 5000);
    }
    void print(double price) {
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":1,"side":"buy"}})")
                .arg(price, 0, 'f', 2));
    }
    // Waits until the feed has handed a print at `price` to its receivers. Prints come on one
    // socket and each batch goes through the whole receiver table at once (the last-print table
    // and the alerts in it), so by then every print sent before it has been evaluated too.
    static bool printTaken(const ShellHost& window, double price) {
        return WsGateway::waitFor([&] { return window.lastTradePrice(QStringLiteral("ES")) == price; }, 5000);
    }
    // A level at the foot of the plot, under every bar, drawn with the tool.
    static void drawLevelAtTheFoot(ChartParts& chart) {
        chart.scene().renderSceneToImage();
        const ChartView::Layout& lay = chart.view().layout();
        const QPointF at(lay.plotLeft + lay.plotWidth / 2, lay.plotTop + lay.plotHeight - 3);
        chart.drawings().setDrawTool(ChartDrawTool::Horizontal);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, chart.widget()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(chart.widget(), &e);
        }
    }
    // Pixels of the alert line's amber along a row of the plot.
    // An ES alert three quarters up the chart's shown range, its line pushed to the chart: the
    // rule's id, empty when not.
    QString alertLineOn(ShellHost& window, ChartParts* chart, double& line) {
        const ChartView::Layout& lay = chart->view().layout();
        line = std::round((lay.shownPriceLo + (lay.shownPriceHi - lay.shownPriceLo) * 0.75) * 4) / 4;
        AlertsModel* model = addPriceAlert(window, QStringLiteral("ES"), line, true) ? AlertsWiring::of(window)->model()
                                                                                      : nullptr;
        if (!model || model->count() != 1)
            return {};
        const bool pushed = WsGateway::waitFor([&] { return chart->drawings().alertLines().size() == 1; }, 3000);
        return pushed ? model->entryAt(0)->id : QString();
    }
    static int amberOnRow(const QImage& img, int y, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 170 && c.green() > 110 && c.green() < 190 && c.blue() < 80;
        }
        return n;
    }
};

// The trader takes the chart's alert line and drags it to a new price. The chart drew the line
// but took no press on it: the drag panned the chart and the rule stayed at its old price, armed
// where the trader no longer wanted it. The line follows the pointer and the rule moves to the
// tick let go at, still armed; a click on the line alone moves nothing.
TEST_F(AlertsEndToEndTest, AnAlertLineDraggedOnTheChartMovesItsRuleToThePriceLetGo) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerAlertsAndLevels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ChartParts* chart = chartOn(core, window, "ES", 5000.0);
    ASSERT_NE(chart, nullptr);
    chart->scene().renderSceneToImage();
    const ChartView::Layout& lay = chart->view().layout();
    double line = 0;
    const QString id = alertLineOn(window, chart, line);
    ASSERT_FALSE(id.isEmpty());
    AlertsModel* model = AlertsWiring::of(window)->model();
    chart->scene().renderSceneToImage();
    const float y = chart->drawings().alertLineYForTest(id);
    ASSERT_GT(y, lay.plotTop);
    const double x = lay.plotLeft + lay.plotWidth / 2;
    const auto mouse = [&](QEvent::Type type, double atY, Qt::MouseButtons held) {
        const QPointF at(x, atY);
        QMouseEvent e(type, at, chart->widget()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(chart->widget(), &e);
    };
    // A click on the line moves nothing.
    mouse(QEvent::MouseButtonPress, y, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, y, Qt::NoButton);
    EXPECT_EQ(model->entryAt(0)->threshold, line);

    const float to = y + 40;
    const double expected = chart->drawings().levelPriceAtY(to);
    ASSERT_NE(expected, line);
    QList<ToastWidget*> before = ToastManager::instance().cards();
    mouse(QEvent::MouseButtonPress, y, Qt::LeftButton);
    mouse(QEvent::MouseMove, y + 20, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    EXPECT_EQ(chart->drawings().alertLines().front().second, expected) << "the line follows the pointer";
    const QImage held = chart->scene().renderSceneToImage();
    const float heldY = chart->drawings().alertLineYForTest(id);
    EXPECT_NEAR(heldY, to, 4);
    const int x0 = int(lay.plotLeft) + 20, x1 = int(lay.plotLeft + lay.plotWidth) - 20;
    EXPECT_GT(amberOnRow(held, int(heldY), x0, x1), (x1 - x0) / 5) << "the held line is drawn where it is";
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    const AlertEntry* moved = model->entryAt(0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->threshold, expected);
    EXPECT_DOUBLE_EQ(std::fmod(moved->threshold, 0.25), 0.0) << "on the tick";
    EXPECT_TRUE(moved->armed);
    EXPECT_FALSE(moved->fired);
    EXPECT_EQ(chart->drawings().alertLines().front().second, expected);
    QStringList shown = testkit::newCardTexts(before);
    EXPECT_TRUE(shown.contains(QStringLiteral("Alert moved to %1").arg(priceStrForSymbol(expected, QStringLiteral("ES")))))
        << shown.join(QLatin1Char('|')).toStdString();

    // The rule fires while its line is in the hand: the line goes, and letting it go moves
    // nothing, so the one-shot rule is not armed again somewhere else.
    const float again = chart->drawings().alertLineYForTest(id);
    mouse(QEvent::MouseButtonPress, again, Qt::LeftButton);
    mouse(QEvent::MouseMove, again + 30, Qt::LeftButton);
    model->setFired(0, expected, QString());
    ASSERT_TRUE(WsGateway::waitFor([&] { return chart->drawings().alertLines().isEmpty(); }, 3000));
    mouse(QEvent::MouseMove, again + 50, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, again + 50, Qt::NoButton);
    EXPECT_TRUE(model->entryAt(0)->fired) << "a fired rule stays fired";
    EXPECT_EQ(model->entryAt(0)->threshold, expected);

    // The card names the move in the symbol's own digits: two decimals told a euro line moved to
    // 1.08455 as moved to 1.08.
    ASSERT_TRUE(addPriceAlert(window, QStringLiteral("6E"), 1.08405, true));
    int euro = -1;
    for (int row = 0; row < model->count(); ++row)
        euro = model->entryAt(row)->symbol == QLatin1String("6E") ? row : euro;
    ASSERT_GE(euro, 0);
    before = ToastManager::instance().cards();
    moveChartAlert(window, model->entryAt(euro)->id, 1.08455);
    EXPECT_EQ(model->entryAt(euro)->threshold, 1.08455);
    shown = testkit::newCardTexts(before);
    EXPECT_TRUE(shown.contains(QStringLiteral("Alert moved to 1.08455"))) << shown.join(QLatin1Char('|')).toStdString();
}

// The trader wants an alert off the chart without opening the alerts panel: the line's price tag
// at the right edge is its close button. The chart drew the bare line with no tag, so there was
// nothing to press. The tag shows the price, a press on it disarms the rule (kept in the panel to
// re-arm) and takes the line off; presses beside it disarm nothing.
TEST_F(AlertsEndToEndTest, AnAlertLinesPriceTagIsItsCloseButtonAndDisarmsTheRule) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerAlertsAndLevels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ChartParts* chart = chartOn(core, window, "ES", 5000.0);
    ASSERT_NE(chart, nullptr);
    const QImage bare = chart->scene().renderSceneToImage();
    const ChartView::Layout& lay = chart->view().layout();
    double line = 0;
    const QString id = alertLineOn(window, chart, line);
    ASSERT_FALSE(id.isEmpty());
    AlertsModel* model = AlertsWiring::of(window)->model();
    const QImage shown = chart->scene().renderSceneToImage();
    const int y = int(chart->drawings().alertLineYForTest(id));
    ASSERT_GT(y, lay.plotTop);
    ASSERT_EQ(chart->drawings().alertTagHits().size(), 1);
    EXPECT_EQ(chart->drawings().alertTagHits().front().second, id);
    const QRectF tag = chart->drawings().alertTagHits().front().first.adjusted(3, 3, -3, -3);
    const int right = int(lay.plotLeft + lay.plotWidth);
    EXPECT_LE(tag.right(), right) << "the tag sits inside the plot at its right edge";
    EXPECT_GT(tag.left(), right - 120);
    EXPECT_LT(tag.bottom(), y + 1) << "above the line";
    // The tag's orange price on its dark ground, over what the chart showed there before.
    const auto orange = [&](const QImage& img) {
        int n = 0;
        for (int py = int(tag.top()); py < int(tag.bottom()); ++py)
            for (int px = int(tag.left()); px < int(tag.right()); ++px) {
                const QColor c = img.pixelColor(px, py);
                n += c.red() > 150 && c.green() > 40 && c.green() < 130 && c.blue() < 80 && c.red() > c.green() * 2;
            }
        return n;
    };
    EXPECT_GT(orange(shown), orange(bare) + 20) << "the tag's price is drawn";

    const auto click = [&](QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, chart->widget()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(chart->widget(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, chart->widget()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart->widget(), &release);
        chart->scene().renderSceneToImage();
    };
    // Beside the tag: left of it on its rows, above it, and on the line left of it.
    const QRectF hit = chart->drawings().alertTagHits().front().first;
    for (const QPointF at : {QPointF(hit.left() - 6, tag.center().y()), QPointF(tag.center().x(), hit.top() - 6),
                             QPointF(lay.plotLeft + lay.plotWidth / 2, y)}) {
        click(at);
        EXPECT_TRUE(model->entryAt(0)->armed) << at.x() << "," << at.y();
        EXPECT_EQ(model->entryAt(0)->threshold, line);
        ASSERT_EQ(chart->drawings().alertLines().size(), 1);
    }

    const QList<ToastWidget*> before = ToastManager::instance().cards();
    click(chart->drawings().alertTagHits().front().first.center());
    EXPECT_FALSE(model->entryAt(0)->armed);
    ASSERT_EQ(model->count(), 1) << "disarmed, not deleted";
    EXPECT_EQ(model->entryAt(0)->threshold, line);
    EXPECT_TRUE(chart->drawings().alertLines().isEmpty());
    EXPECT_TRUE(chart->drawings().alertTagHits().isEmpty());
    const QStringList cards = testkit::newCardTexts(before);
    EXPECT_TRUE(cards.contains(QStringLiteral("Alert at %1 disarmed").arg(priceStrForSymbol(line, QStringLiteral("ES")))))
        << cards.join(QLatin1Char('|')).toStdString();
}

TEST_F(AlertsEndToEndTest, ALadderAlertFiresOnGatewayPrintsOnceWithLineReadoutToastAndCue) {
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    registerChartDock(core);
    registerAlertsAndLevels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;

    ChartParts* chart = chartOn(core, window, "ES", 5000.0);
    ASSERT_NE(chart, nullptr);
    auto* dom = qobject_cast<LadderWidget*>(build(core, window, "domV2", "dom-v2-panel"));
    ASSERT_NE(dom, nullptr);

    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return gateway.frameTexts().join(' ').contains(QLatin1String("trades:ES")); }, 5000));

    // "Alert at" a price inside the chart's range, above the tape.
    chart->scene().renderSceneToImage();
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    ASSERT_LT(lo, hi);
    const double line = std::round((lo + (hi - lo) * 0.75) * 4) / 4;
    emit dom->alertAtPriceRequested(QStringLiteral("ES"), line, true);
    AlertsWiring* wiring = AlertsWiring::of(window);
    AlertsModel* model = wiring->model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->count(), 1);
    const QString id = model->entryAt(0)->id;
    ASSERT_TRUE(WsGateway::waitFor([&] { return chart->drawings().alertLines().size() == 1; }, 3000));
    EXPECT_EQ(chart->drawings().alertLines().front().second, line);
    const QImage armed = chart->scene().renderSceneToImage();
    const float y = chart->drawings().alertLineYForTest(id);
    ASSERT_GT(y, chart->view().layout().plotTop);
    const int x0 = int(chart->view().layout().plotLeft) + 20,
              x1 = int(chart->view().layout().plotLeft + chart->view().layout().plotWidth) - 20;
    EXPECT_GT(amberOnRow(armed, int(y), x0, x1), (x1 - x0) / 5) << "the alert line is not drawn";
    EXPECT_EQ(amberOnRow(armed, int(y) - 12, x0, x1), 0);

    // The squawk calls the break out in desk words.
    SquawkEngine::instance()->setEnabled(true);
    auto* voice = new HeardVoice;
    SquawkEngine::instance()->setVoice(voice);

    // The tape comes up to the line and touches it.
    print(line - 2.0);
    print(line - 1.0);
    ASSERT_TRUE(printTaken(window, line - 1.0));
    ASSERT_FALSE(model->entryAt(0)->fired);
    print(line);
    ASSERT_TRUE(WsGateway::waitFor([&] { return model->entryAt(0)->fired; }, 5000));
    EXPECT_EQ(model->entryAt(0)->firedPrice, line);
    EXPECT_EQ(model->fireLog().size(), 1);
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith(QStringLiteral("ALERT  ES")))
        << window.statusBar()->currentMessage().toStdString();
    ASSERT_NE(window.alertsReadout(), nullptr);
    EXPECT_TRUE(window.alertsReadout()->text().contains(QStringLiteral("LAST ES @ %1").arg(line, 0, 'f', 2)))
        << window.alertsReadout()->text().toStdString();
    bool toast = false;
    for (ToastWidget* card : ToastManager::instance().cards())
        for (const QLabel* label : card->findChildren<QLabel*>())
            toast = toast || label->text() == QLatin1String("Alert");
    EXPECT_TRUE(toast) << "no toast titled Alert";
    EXPECT_EQ(wiring->cueRequests(), 1);
    EXPECT_TRUE(WsGateway::waitFor([&] { return voice->heard.join(' ').contains(QLatin1String("ES through")); }, 5000))
        << voice->heard.join(QLatin1String(" | ")).toStdString();
    const QString cue = wiring->lastCueKey();
    EXPECT_TRUE(cue == QLatin1String("alert_info") || cue == QLatin1String("alert")) << cue.toStdString();

    // The cue the fire asked for sounds through the engine's own mix, no device needed.
    std::unique_ptr<SoundEngine> offline = SoundEngine::createOfflineForTest();
    offline->reloadConfig();
    SoundEngine::Event event{};
    ASSERT_TRUE(SoundEngine::eventForKey(cue, &event));
    offline->play(event);
    bool sounded = false;
    float out[2 * 256];
    for (int block = 0; block < 400 && !sounded; ++block) {
        offline->renderForTest(out, 256);
        for (const float s : out)
            sounded = sounded || s != 0.0f;
    }
    EXPECT_TRUE(sounded) << "the alert cue rendered silence";

    // A one-shot: the tape crossing again fires nothing more, and its line goes.
    for (const double p : {line - 1.0, line, line + 1.0, line - 1.0, line})
        print(p);
    print(line - 3.0);
    ASSERT_TRUE(printTaken(window, line - 3.0));
    EXPECT_EQ(wiring->cueRequests(), 1);
    EXPECT_EQ(model->fireLog().size(), 1);
    EXPECT_EQ(voice->heard.filter(QLatin1String("ES through")).size(), 1);

    // A hit from outside the alert table is called out by its label, with no number.
    model->recordExternalFire(QStringLiteral("ES"), QStringLiteral("squeeze setup"));
    EXPECT_TRUE(WsGateway::waitFor([&] { return voice->heard.contains(QStringLiteral("ES — squeeze setup.")); }, 5000))
        << voice->heard.join(QLatin1String(" | ")).toStdString();
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("squeeze setup"));
    SquawkEngine::instance()->setVoice(nullptr);
}

// Crude below zero, as in April 2020: the stream dropped every print not above zero, so the chart
// stood at its last price above zero, and a level drawn under the market could not be placed nor
// armed. From the gateway's prints to the chart, the level drawn with the tool, its alert armed
// for the fall, and the fire when the tape falls to it.
TEST_F(AlertsEndToEndTest, ALevelDrawnUnderCrudeBelowZeroFiresWhenTheTapeFallsToIt) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerAlertsAndLevels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ChartParts* chart = crudeChart(core, window);
    ASSERT_NE(chart, nullptr);
    const auto crude = [&](double price) { return crudePrint(window, price); };
    ASSERT_TRUE(crude(-10.25));
    EXPECT_EQ(chart->series().lastTradePrice(), -10.25) << "the chart follows the tape below zero";

    drawLevelAtTheFoot(*chart);
    const QList<LevelObject> levels = LevelsStore::instance().forSymbol(QStringLiteral("CL"));
    ASSERT_EQ(levels.size(), 1) << "the level is placed";
    const double level = levels.front().price1;
    EXPECT_LT(level, -18);
    AlertsModel* model = AlertsWiring::of(window)->model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->count(), 1) << "its alert is armed";
    EXPECT_EQ(model->entryAt(0)->threshold, level);
    EXPECT_EQ(model->entryAt(0)->op, AlertEntry::Below) << "it waits for the fall";

    ASSERT_TRUE(crude(level + 1));
    EXPECT_FALSE(model->entryAt(0)->fired);
    ASSERT_TRUE(crude(level - 0.5));
    ASSERT_TRUE(WsGateway::waitFor([&] { return model->entryAt(0)->fired; }, 5000));
    EXPECT_EQ(model->entryAt(0)->firedPrice, level - 0.5);

    // A fired alert's lines say its prices in the symbol's own digits: a coin's are not "0.00".
    AlertEntry coin = *model->entryAt(0);
    coin.symbol = QStringLiteral("SHIBUSDT");
    coin.op = AlertEntry::Above;
    coin.threshold = 0.00001234;
    emit model->alertFired(coin, 0.0000124);
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("0.00001234")))
        << window.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(window.alertsReadout()->text().contains(QStringLiteral("LAST SHIBUSDT @ 0.0000124")))
        << window.alertsReadout()->text().toStdString();
}

// The feed has not printed ES yet (the session not open, the stream slow to come up) while the
// chart shows its bars around 5000. A support level drawn under them waits for the fall to it: it
// was armed as "at or above", the side taken from a last print of 0, and the first print of the
// session fired it at once at a price the market never came down to.
TEST_F(AlertsEndToEndTest, ALevelDrawnUnderTheChartBeforeTheFirstPrintWaitsForTheFall) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerAlertsAndLevels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ChartParts* chart = streamingChart(core, window, "ES", 5000.0);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(window.lastTradePrice(QStringLiteral("ES")), 0.0) << "no ES print yet";

    drawLevelAtTheFoot(*chart);
    const QList<LevelObject> levels = LevelsStore::instance().forSymbol(QStringLiteral("ES"));
    ASSERT_EQ(levels.size(), 1) << "the level is placed";
    const double level = levels.front().price1;
    ASSERT_LT(level, 4993.0) << "the level is not under the bars";
    AlertsModel* model = AlertsWiring::of(window)->model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->count(), 1) << "its alert is armed";
    EXPECT_EQ(model->entryAt(0)->op, AlertEntry::Below) << "it waits for the fall";

    // The session's first prints stand where the chart does: nothing fires.
    print(5000.0);
    print(4999.75);
    ASSERT_TRUE(printTaken(window, 4999.75));
    EXPECT_FALSE(model->entryAt(0)->fired) << "the first print above the level fired it";
    EXPECT_EQ(model->fireLog().size(), 0);
    // The fall to the level fires it, at the print that reached it.
    const double fall = std::round((level - 0.5) * 4) / 4;
    print(fall);
    ASSERT_TRUE(WsGateway::waitFor([&] { return model->entryAt(0)->fired; }, 5000));
    EXPECT_EQ(model->entryAt(0)->firedPrice, fall);
}

// "ALERT ES 4950" on the command line under a market at 5000 arms the alert that waits for the
// fall: armed "at or above" it fired at once, at a price the market never came down to. Before
// ES's first print the side comes from the price the chart shows; a line at the market fires.
TEST_F(AlertsEndToEndTest, TheCommandLinesAlertUnderTheMarketWaitsForTheFall) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerAlertsAndLevels(core);
    registerTools(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* bar = window.findChild<MnemonicBar*>(QStringLiteral("mnemonicBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(streamingChart(core, window, "ES", 5000.0), nullptr);
    AlertsModel* model = AlertsWiring::of(window)->ensureModel();
    ASSERT_NE(model, nullptr);
    const auto byId = [&](const QString& id) -> const AlertEntry* {
        for (int row = 0; row < model->count(); ++row)
            if (model->entryAt(row)->id == id)
                return model->entryAt(row);
        return nullptr;
    };
    // The id of the alert `line` armed; empty when it armed none.
    const auto armedBy = [&](const char* line) {
        QStringList before;
        for (int row = 0; row < model->count(); ++row)
            before << model->entryAt(row)->id;
        EXPECT_TRUE(bar->tryExecute(QString::fromLatin1(line))) << line;
        for (int row = 0; row < model->count(); ++row)
            if (!before.contains(model->entryAt(row)->id))
                return model->entryAt(row)->id;
        return QString();
    };

    // No print yet: the chart shows ES around 5000.
    ASSERT_EQ(window.lastTradePrice(QStringLiteral("ES")), 0.0);
    const QString earlyId = armedBy("alert es 4950");
    ASSERT_NE(byId(earlyId), nullptr);
    EXPECT_EQ(byId(earlyId)->op, AlertEntry::Below) << "before the first print";

    print(5000.0);
    ASSERT_TRUE(printTaken(window, 5000.0));
    const QString underId = armedBy("alert es 4940"), overId = armedBy("alert es 5050");
    ASSERT_TRUE(byId(underId) && byId(overId));
    EXPECT_EQ(byId(underId)->op, AlertEntry::Below);
    EXPECT_EQ(byId(overId)->op, AlertEntry::Above);

    print(4999.75);
    ASSERT_TRUE(printTaken(window, 4999.75));
    EXPECT_EQ(model->fireLog().size(), 0) << "an alert under the market fired at a print above it";
    // The fall to 4950 fires the first, at the print that reached it, and nothing else.
    print(4950.0);
    ASSERT_TRUE(WsGateway::waitFor([&] { return byId(earlyId)->fired; }, 5000));
    EXPECT_EQ(byId(earlyId)->firedPrice, 4950.0);
    EXPECT_FALSE(byId(underId)->fired);
    EXPECT_FALSE(byId(overId)->fired);

    // A line at the market is reached: it fires as a price alert does.
    const QString atId = armedBy("alert es 4950");
    ASSERT_NE(byId(atId), nullptr);
    EXPECT_EQ(byId(atId)->op, AlertEntry::Above);
    print(4950.0);
    ASSERT_TRUE(WsGateway::waitFor([&] { return byId(atId)->fired; }, 5000));
}

// "Alert at" from the crude chart's menu, at a price under zero, the way a trader sets one when
// CL trades at -10: the entry is offered, the line is armed below the tape and the fall fires it.
// A share's line under zero is refused with a word, not armed and not dropped in silence.
TEST_F(AlertsEndToEndTest, AnAlertSetFromTheCrudeChartsMenuBelowZeroArmsAndFires) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerAlertsAndLevels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ChartParts* chart = crudeChart(core, window);
    ASSERT_NE(chart, nullptr);
    const auto crude = [&](double price) { return crudePrint(window, price); };
    ASSERT_TRUE(crude(-10.25));

    chart->scene().renderSceneToImage();
    const ChartView::Layout& lay = chart->view().layout();
    const QPoint at(int(lay.plotLeft + lay.plotWidth / 2), int(lay.plotTop + lay.plotHeight - 3));
    const double line = chart->drawings().levelPriceAtY(float(at.y()));
    ASSERT_LT(line, -12) << "the foot of the plot is not under zero";
    QStringList offered;
    ChartContextMenu::setExecHookForTest([&](QMenu& m) {
        QAction* pick = nullptr;
        for (QAction* a : m.actions()) {
            offered.append(a->text());
            if (a->text().startsWith(QLatin1String("Alert at ")))
                pick = a;
        }
        return pick;
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, chart->widget()->mapToGlobal(at));
    QCoreApplication::sendEvent(chart->widget(), &event);
    ChartContextMenu::setExecHookForTest({});
    EXPECT_TRUE(offered.contains(QStringLiteral("Alert at %1").arg(priceStrForSymbol(line, QStringLiteral("CL")))))
        << offered.join(QLatin1String(" | ")).toStdString();
    AlertsModel* model = AlertsWiring::of(window)->model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->count(), 1) << "the alert is not armed";
    EXPECT_EQ(model->entryAt(0)->symbol, QStringLiteral("CL"));
    EXPECT_EQ(model->entryAt(0)->threshold, line);
    EXPECT_EQ(model->entryAt(0)->op, AlertEntry::Below) << "it waits for the fall";

    ASSERT_TRUE(crude(line + 1));
    EXPECT_FALSE(model->entryAt(0)->fired);
    ASSERT_TRUE(crude(line - 0.5));
    ASSERT_TRUE(WsGateway::waitFor([&] { return model->entryAt(0)->fired; }, 5000));
    EXPECT_EQ(model->entryAt(0)->firedPrice, line - 0.5);

    EXPECT_FALSE(addPriceAlert(window, QStringLiteral("AAPL"), -5.0, false));
    EXPECT_EQ(model->count(), 1);
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Alert not armed: AAPL does not trade at %1")
                                                        .arg(priceStrForSymbol(-5.0, QStringLiteral("AAPL"))));
}

// The alert dialog that the co-pilot's "set an alert" opens, filled in with what it heard,
// confirmed the trader's way with its OK button: with the price left at 0 or the symbol cleared
// it stays open and says why under the form (a rule "above 0" fires at the first print, and
// closing the form as if saved dropped what the trader had typed); once the trader mends the
// field the same form arms the alert.
TEST_F(AlertsEndToEndTest, APrefilledAlertArmsOnlyWithASymbolAndAPriceAboveZero) {
    AlertsDesk desk(engine, dispatcher);
    ShellHost& window = *desk.window;
    AlertsModel* model = desk.model;
    ASSERT_NE(model, nullptr);
    const struct {
        const char* what;
        double price;
        bool clearSymbol;
        const char* refusal; // null: it arms at once
    } cases[] = {
        {"no price heard", 0.0, false, "Set the price the alert fires at: 0 is no price."},
        {"the symbol cleared", 5000.0, true, "Type the symbol the alert watches."},
        {"a symbol and a price", 5010.25, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = model->count();
        openPrefilledAlertDialog(window, QStringLiteral("ES"), c.price);
        AddAlertDialog* dialog = nullptr;
        for (AddAlertDialog* d : window.findChildren<AddAlertDialog*>())
            if (d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr);
        if (c.clearSymbol)
            dialog->symbolEdit()->clear();
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        if (c.refusal) {
            ASSERT_TRUE(dialog->isVisible()) << "the refused form closed as if saved";
            EXPECT_EQ(dialog->problemText(), QString::fromUtf8(c.refusal));
            EXPECT_EQ(model->count(), before);
            // The trader mends the field the form named; what else was typed is still there.
            if (c.clearSymbol)
                QTest::keyClicks(dialog->symbolEdit(), QStringLiteral("ES"));
            else
                dialog->thresholdSpin()->setValue(5012.5);
            EXPECT_EQ(dialog->problemText(), QString()) << "the reason stays after the field was mended";
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        ASSERT_FALSE(dialog->isVisible());
        ASSERT_EQ(model->count(), before + 1);
        EXPECT_EQ(model->entryAt(0)->symbol, QStringLiteral("ES"));
        EXPECT_EQ(model->entryAt(0)->threshold, c.refusal && !c.clearSymbol ? 5012.5 : c.price);
        EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Alert armed."));
    }
}

// "Alert me when ES drops to 4950" (the voice, the co-pilot) opens the form on the side the market
// travels to reach it: it opened on "at or above", and confirmed as offered the alert fired at the
// next print, at a price the market never came down to.
TEST_F(AlertsEndToEndTest, APrefilledAlertOpensOnTheSideTheMarketTravelsToItsLevel) {
    AlertsDesk desk(engine, dispatcher);
    ShellHost& window = *desk.window;
    AlertsModel* model = desk.model;
    ASSERT_NE(model, nullptr);
    desk.core.symbolBus()->setSymbol(QStringLiteral("ES"));
    ASSERT_TRUE(desk.connectTo(gateway));
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return gateway.frameTexts().join(' ').contains(QLatin1String("trades:ES")); }, 5000));
    print(5000.0);
    ASSERT_TRUE(printTaken(window, 5000.0));
    const struct {
        double level;
        AlertEntry::Op side;
    } cases[] = {{4950.0, AlertEntry::Below}, {5050.0, AlertEntry::Above}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        openPrefilledAlertDialog(window, QStringLiteral("ES"), c.level);
        AddAlertDialog* dialog = nullptr;
        for (AddAlertDialog* d : window.findChildren<AddAlertDialog*>())
            if (d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->opCombo()->currentData().toInt(), int(c.side));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        ASSERT_FALSE(dialog->isVisible());
    }
    print(4999.75);
    ASSERT_TRUE(printTaken(window, 4999.75));
    EXPECT_EQ(model->fireLog().size(), 0) << "an alert confirmed as offered fired on a level not reached";
}

// Forty rules under one gateway print: all fire on it, in the table's order, each announced once
// on the GUI thread, written in one commit before anyone hears of them, with one cue and one toast
// more that counts the rest. How long the GUI thread goes without a frame meanwhile is measured
// by bench/alerts (BM_OnePrintFiringRules_LongestGuiGap).
TEST_F(AlertsEndToEndTest, FortyAlertsFiringOnOnePrintFireInOrderOnTheGuiThreadWithOneCommitAndOneCue) {
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    registerAlertsAndLevels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ASSERT_NE(build(core, window, "domV2", "dom-v2-panel"), nullptr);
    AlertsWiring* wiring = AlertsWiring::of(window);
    AlertsModel* model = wiring->ensureModel();
    ASSERT_NE(model, nullptr);
    for (int i = 0; i < 40; ++i) {
        AlertEntry e;
        e.symbol = QStringLiteral("ES");
        e.op = AlertEntry::Above;
        e.threshold = 4990.0 + 0.25 * i;
        model->addAlert(e);
    }
    ASSERT_EQ(model->count(), 40);
    QStringList tableOrder;
    for (int row = 0; row < model->count(); ++row)
        tableOrder << model->entryAt(row)->id;

    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return gateway.frameTexts().join(' ').contains(QLatin1String("trades:ES")); }, 60000));
    print(4980.0);
    ASSERT_TRUE(printTaken(window, 4980.0));
    ASSERT_TRUE(model->fireLog().isEmpty());

    const auto alertToasts = [] {
        QStringList texts;
        for (ToastWidget* card : ToastManager::instance().cards()) {
            bool alert = false;
            QString body;
            for (const QLabel* label : card->findChildren<QLabel*>()) {
                alert = alert || label->text() == QLatin1String("Alert");
                body += label->text() + u' ';
            }
            if (alert)
                texts << body;
        }
        return texts;
    };
    const int commitsBefore = wiring->commits();
    const int toastsBefore = int(alertToasts().size());
    // Who heard of each fire, on which thread, and whether its commit was already written.
    QStringList announced;
    bool allOnGuiThread = true;
    bool committedBeforeAnnounced = true;
    QObject::connect(model, &AlertsModel::alertFired, model, [&](const AlertEntry& e, double) {
        announced << e.id;
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
        committedBeforeAnnounced = committedBeforeAnnounced && wiring->commits() == commitsBefore + 1;
    });
    print(5005.0);
    ASSERT_TRUE(WsGateway::waitFor([&] { return announced.size() == 40; }, 60000)) << announced.size();
    ASSERT_TRUE(WsGateway::waitFor([&] { return int(alertToasts().size()) >= toastsBefore + 2; }, 60000));

    EXPECT_EQ(announced, tableOrder) << "fired out of the table's order, or one twice";
    EXPECT_TRUE(allOnGuiThread) << "a fire was announced off the GUI thread";
    EXPECT_TRUE(committedBeforeAnnounced) << "a fire was heard of before its one commit";
    EXPECT_EQ(model->fireLog().size(), 40);
    for (int row = 0; row < model->count(); ++row)
        EXPECT_TRUE(model->entryAt(row)->fired) << row;
    EXPECT_EQ(wiring->commits(), commitsBefore + 1);
    EXPECT_EQ(wiring->cueRequests(), 1);
    const QStringList toasts = alertToasts();
    EXPECT_EQ(toasts.size(), toastsBefore + 2) << toasts.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(toasts.join(u' ').contains(QLatin1String("39 more alerts fired"))) << toasts.join(u' ').toStdString();
    // What a trader saw last is the last rule fired.
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith(QStringLiteral("ALERT  ES")));
}

// An alert on a symbol no chart, ladder or watchlist streams: the armed rule holds the symbol's
// stream, so the gateway's print fires it; a rule that fired for good, was disarmed or was
// removed lets the stream go. Before, no subscription was made and the alert never fired.
TEST_F(AlertsEndToEndTest, AnArmedAlertHoldsItsSymbolsStreamUntilItFiresIsDisarmedOrIsRemoved) {
    AlertsDesk desk(engine, dispatcher);
    ShellHost& window = *desk.window;
    AlertsModel* model = desk.model;
    ASSERT_NE(model, nullptr);
    desk.core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    desk.core.tables().connected.call(window);
    const auto frames = [&](const char* type, const QString& symbol) {
        const QString channel = QStringLiteral("\"trades:%1\"").arg(symbol);
        int n = 0;
        for (const QString& f : gateway.frameTexts())
            n += f.contains(QStringLiteral("\"%1\"").arg(QLatin1String(type))) && f.contains(channel) ? 1 : 0;
        return n;
    };
    const auto rowOf = [&](const QString& symbol) {
        for (int row = 0; row < model->count(); ++row)
            if (model->entryAt(row)->symbol == symbol)
                return row;
        return -1;
    };
    const auto add = [&](const QString& symbol, double above) {
        AlertEntry e;
        e.symbol = symbol;
        e.op = AlertEntry::Above;
        e.threshold = above;
        model->addAlert(e);
    };

    // Fired for good: the print through the line fires it, and the stream is let go.
    add(QStringLiteral("ZB"), 118.0);
    ASSERT_TRUE(WsGateway::waitFor([&] { return frames("subscribe", QStringLiteral("ZB")) == 1; }, 5000))
        << gateway.frameTexts().join('\n').toStdString();
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ZB","data":{"symbol":"ZB","price":117.5,"size":1,"side":"buy"}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return window.lastTradePrice(QStringLiteral("ZB")) == 117.5; }, 5000));
    EXPECT_FALSE(model->entryAt(rowOf(QStringLiteral("ZB")))->fired);
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ZB","data":{"symbol":"ZB","price":118.25,"size":1,"side":"buy"}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return model->entryAt(rowOf(QStringLiteral("ZB")))->fired; }, 5000));
    EXPECT_TRUE(WsGateway::waitFor([&] { return frames("unsubscribe", QStringLiteral("ZB")) == 1; }, 5000));

    // Disarmed, then armed again: let go, then held again.
    add(QStringLiteral("HG"), 5.0);
    ASSERT_TRUE(WsGateway::waitFor([&] { return frames("subscribe", QStringLiteral("HG")) == 1; }, 5000));
    model->setArmed(rowOf(QStringLiteral("HG")), false);
    EXPECT_TRUE(WsGateway::waitFor([&] { return frames("unsubscribe", QStringLiteral("HG")) == 1; }, 5000));
    model->setArmed(rowOf(QStringLiteral("HG")), true);
    EXPECT_TRUE(WsGateway::waitFor([&] { return frames("subscribe", QStringLiteral("HG")) == 2; }, 5000));

    // Two rules on one symbol hold one subscription; the stream goes with the last of them.
    add(QStringLiteral("SI"), 40.0);
    add(QStringLiteral("SI"), 41.0);
    ASSERT_TRUE(WsGateway::waitFor([&] { return frames("subscribe", QStringLiteral("SI")) == 1; }, 5000));
    model->removeAlert(rowOf(QStringLiteral("SI")));
    model->removeAlert(rowOf(QStringLiteral("HG")));
    ASSERT_TRUE(WsGateway::waitFor([&] { return frames("unsubscribe", QStringLiteral("HG")) == 1 + 1; }, 5000));
    EXPECT_EQ(frames("unsubscribe", QStringLiteral("SI")), 0) << "the second SI rule still holds it";
    model->removeAlert(rowOf(QStringLiteral("SI")));
    EXPECT_TRUE(WsGateway::waitFor([&] { return frames("unsubscribe", QStringLiteral("SI")) == 1; }, 5000));
    EXPECT_EQ(frames("subscribe", QStringLiteral("SI")), 1);
    QCoreApplication::processEvents();
}

// The prints' trade times run five minutes behind this machine's clock (a desk PC running fast),
// or ahead of it. An ES rule armed while NQ streams takes the next ES print traded after the arming
// and not one traded five seconds before it.
static void armOnAClockOff(EngineHandle& engine, EventDispatcher& dispatcher, WsGateway& gateway, int64_t leadMs) {
    AlertsDesk desk(engine, dispatcher);
    ShellHost& window = *desk.window;
    AlertsModel* model = desk.model;
    ASSERT_NE(model, nullptr);
    desk.addPriceRule("NQ", AlertEntry::Above, 99999);
    desk.addPriceRule("ES", AlertEntry::Above, 5000);
    ASSERT_TRUE(desk.connectTo(gateway));
    ASSERT_TRUE(WsGateway::waitFor(
        [&] {
            const QString sent = gateway.frameTexts(0).join(' ');
            return sent.contains(QLatin1String("trades:ES")) && sent.contains(QLatin1String("trades:NQ"));
        },
        5000));
    const auto frame = [&](const char* symbol, double price, int64_t tradedMs) {
        return QStringLiteral(
                   R"({"channel":"trades:%1","data":{"symbol":"%1","price":%2,"size":1,"side":"buy","timestamp":"%3"}})")
            .arg(QLatin1String(symbol))
            .arg(price, 0, 'f', 2)
            .arg(QDateTime::fromMSecsSinceEpoch(tradedMs, QTimeZone::utc()).toString(Qt::ISODateWithMs));
    };
    const auto exchangeNow = [&] { return QDateTime::currentMSecsSinceEpoch() - leadMs; };
    AlertsWindow* alerts = AlertsWiring::of(window)->alertsWindow();
    ASSERT_NE(alerts, nullptr);
    // NQ trades on until its prints tell the lead.
    double nq = 20000;
    ASSERT_TRUE(WsGateway::waitFor(
        [&] {
            nq += 0.25;
            gateway.sendToAll(frame("NQ", nq, exchangeNow()));
            return WsGateway::waitFor([&] { return window.lastTradePrice(QStringLiteral("NQ")) == nq; }, 5000) &&
                   alerts->printClockLeadMs().has_value();
        },
        10000));
    // The trader arms the ES rule now.
    int es = -1;
    for (int row = 0; row < model->count(); ++row)
        if (model->entryAt(row)->symbol == QLatin1String("ES"))
            es = row;
    ASSERT_GE(es, 0);
    model->setArmed(es, false);
    model->setArmed(es, true);
    const int64_t armedExchangeMs = exchangeNow();
    gateway.sendToAll(frame("ES", 5010, armedExchangeMs - 5000));
    ASSERT_TRUE(WsGateway::waitFor([&] { return window.lastTradePrice(QStringLiteral("ES")) == 5010.0; }, 5000));
    EXPECT_EQ(model->fireLog().size(), 0) << "a print traded before the arming fired";
    gateway.sendToAll(frame("ES", 5020, exchangeNow()));
    EXPECT_TRUE(WsGateway::waitFor([&] { return model->fireLog().size() == 1; }, 5000))
        << "the print after the arming did not fire";
    if (model->fireLog().size() == 1) {
        EXPECT_EQ(model->fireLog().last().symbol, QStringLiteral("ES"));
        EXPECT_EQ(model->fireLog().last().price, 5020.0);
    }
}

TEST_F(AlertsEndToEndTest, AnAlertArmedOnAPcFiveMinutesFastFiresOnTheNextPrint) {
    armOnAClockOff(engine, dispatcher, gateway, 5 * 60000);
}

TEST_F(AlertsEndToEndTest, AnAlertArmedOnAPcFiveMinutesSlowTakesNoPrintFromBeforeTheArming) {
    armOnAClockOff(engine, dispatcher, gateway, -5 * 60000);
}

// The gateway drops the connection and, once the terminal is back, sends the tape it had sent
// before. A re-arming ES alert that fired on those prints does not fire on them again, though its
// wait is over and they cross its line once more; the live tape after the reconnect fires it.
// The gateway drops and comes back. While the stream is down no print comes and no price alert is
// checked, and the panel and the readout said nothing: the trader read his alerts as watching.
// They say the alerts wait for the stream, through the reconnect that carries no print yet, and
// the words go once prints come back, with the readout as it was.
TEST_F(AlertsEndToEndTest, WhileTheStreamIsDownThePanelAndTheReadoutSayTheAlertsWaitForIt) {
    AlertsDesk desk(engine, dispatcher);
    ShellHost& window = *desk.window;
    ASSERT_NE(desk.model, nullptr);
    AlertsWindow* panel = AlertsWiring::of(window)->alertsWindow();
    ASSERT_NE(panel, nullptr);
    QLabel* readout = window.alertsReadout();
    ASSERT_NE(readout, nullptr);
    desk.addPriceRule("ES", AlertEntry::Above, 5100);
    ASSERT_TRUE(desk.connectTo(gateway));
    const auto subscribed = [&](int connection) {
        return WsGateway::waitFor(
            [&] { return gateway.frameTexts(connection).join(' ').contains(QLatin1String("trades:ES")); }, 5000);
    };
    ASSERT_TRUE(subscribed(0));
    print(5000.0);
    ASSERT_TRUE(printTaken(window, 5000.0));
    const QString before = readout->text();
    const auto waiting = [&] {
        return !panel->streamLine()->isHidden() && readout->text().contains(QLatin1String("WAITING FOR THE STREAM"));
    };
    EXPECT_FALSE(waiting());

    gateway.dropAll();
    ASSERT_TRUE(WsGateway::waitFor(waiting, 5000)) << readout->text().toStdString();
    EXPECT_EQ(panel->streamLine()->text(), tr_("Price alerts are waiting for the stream: it is down, and no price "
                                               "alert is checked until its prints come back."));
    EXPECT_EQ(readout->text(), QStringLiteral("ALERTS  1 ARMED  -  WAITING FOR THE STREAM"));
    // The rule's own Status agrees with the line above it: "armed" there read as watching.
    const QModelIndex status = desk.model->index(0, AlertsModel::ColStatus);
    EXPECT_EQ(status.data().toString(), tr_("waiting for the stream"));
    EXPECT_EQ(status.data(Qt::ForegroundRole), QVariant(kLedReconnecting));
    // Connected again, no print yet: still waiting.
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() == 2; }, 10000));
    ASSERT_TRUE(subscribed(1));
    EXPECT_TRUE(waiting());

    print(5001.0);
    ASSERT_TRUE(printTaken(window, 5001.0));
    ASSERT_TRUE(WsGateway::waitFor([&] { return panel->streamLine()->isHidden(); }, 5000));
    EXPECT_EQ(readout->text(), before);
    EXPECT_EQ(status.data().toString(), tr_("armed"));
}

// A trader who starts the terminal with the gateway unreachable learns at once that the alerts
// wait for the stream; once the gateway takes the connection the wait ends though no print comes,
// since a quiet first connection is a closed market as often as not (a weekend start).
TEST_F(AlertsEndToEndTest, AGatewayUnreachableFromTheStartSaysTheAlertsWaitUntilItIsReached) {
    // Below the range sockets bound to port 0 draw from, so no test beside this one takes it
    // before the gateway is started on it.
    const quint16 port = testkit::portNothingListensOn();
    sandbox.setEnv("QUORVANE_WS_URL", QStringLiteral("ws://127.0.0.1:%1").arg(port).toUtf8());
    AlertsDesk desk(engine, dispatcher);
    ShellHost& window = *desk.window;
    AlertsWindow* panel = AlertsWiring::of(window)->alertsWindow();
    ASSERT_NE(panel, nullptr);
    QLabel* readout = window.alertsReadout();
    ASSERT_NE(readout, nullptr);
    desk.addPriceRule("ES", AlertEntry::Above, 5100);
    const QString before = readout->text();
    const auto waiting = [&] {
        return !panel->streamLine()->isHidden() && readout->text().contains(QLatin1String("WAITING FOR THE STREAM"));
    };
    EXPECT_FALSE(waiting());

    desk.core.startHeadlessFeed();
    ASSERT_TRUE(WsGateway::waitFor(waiting, testkit::kMustHappenMs)) << readout->text().toStdString();
    EXPECT_EQ(readout->text(), QStringLiteral("ALERTS  1 ARMED  -  WAITING FOR THE STREAM"));

    WsGateway reached;
    ASSERT_TRUE(reached.listen(port));
    ASSERT_TRUE(reached.waitForConnections(1));
    ASSERT_TRUE(WsGateway::waitFor([&] { return panel->streamLine()->isHidden(); }, testkit::kMustHappenMs));
    EXPECT_EQ(readout->text(), before);
}

TEST_F(AlertsEndToEndTest, AReconnectThatSendsTheTapeAgainFiresNoAlertTwice) {
    AlertsDesk desk(engine, dispatcher);
    ShellHost& window = *desk.window;
    AlertsModel* model = desk.model;
    ASSERT_NE(model, nullptr);
    desk.addPriceRule("ES", AlertEntry::CrossesUp, 5000, 1);
    ASSERT_TRUE(desk.connectTo(gateway));
    const auto subscribed = [&](int connection) {
        return WsGateway::waitFor(
            [&] { return gateway.frameTexts(connection).join(' ').contains(QLatin1String("trades:ES")); }, 5000);
    };
    ASSERT_TRUE(subscribed(0));
    const auto frame = [](double price, const QDateTime& at) {
        return QStringLiteral(
                   R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":1,"side":"buy","timestamp":"%2"}})")
            .arg(price, 0, 'f', 2)
            .arg(at.toUTC().toString(Qt::ISODateWithMs));
    };
    const QDateTime first = QDateTime::currentDateTimeUtc();
    const QStringList tape = {frame(4999.0, first), frame(5001.0, first.addMSecs(200))};
    for (const QString& f : tape)
        gateway.sendToAll(f);
    ASSERT_TRUE(WsGateway::waitFor([&] { return model->fireLog().size() == 1; }, 5000));
    // The window clears the re-arm wait once it is over.
    ASSERT_TRUE(WsGateway::waitFor([&] { return model->entryAt(0)->nextEligibleMs == 0; }, 5000));

    gateway.dropAll();
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() == 2; }, 10000));
    ASSERT_TRUE(subscribed(1));
    for (const QString& f : tape)
        gateway.sendToAll(f);
    gateway.sendToAll(frame(4990.0, QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(printTaken(window, 4990.0));
    EXPECT_EQ(model->fireLog().size(), 1) << "a print sent again fired the alert again";

    gateway.sendToAll(frame(5002.0, QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(WsGateway::waitFor([&] { return model->fireLog().size() == 2; }, 5000));
    EXPECT_EQ(model->entryAt(0)->firedPrice, 5002.0);
}
