// Gateway prints reach a plug-in study's tape take through the window's fan-out: the wiring
// publishes each batch into the plug-in feed, and two threads computing the study for two
// symbols each see only their own instrument.
#include "app/StudyPluginWiring.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "shell/AppCore.h"
#include "shell/SymbolBus.h"
#include "studies/PluginLoader.h"
#include "studies/StudyManager.h"
#include "studies/StudyMarketFeed.h"
#include "studies/StudyRegistry.h"
#include "studies/StudySymbolScope.h"
#include "studies/StudyTrust.h"

#include "panels/CatalogRegistration.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "core/Translation.h"
#include "shell/menus/MenuBar.h"

#include "LocaleScope.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <thread>

namespace quorvane {
namespace {

using StudyPluginWiringTest = testkit::TerminalFixture;
using testkit::WsGateway;

double pluginWiringTapeCount(const std::string& typeId, const QString& symbol) {
    std::vector<studies::Bar> bars(20);
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i] = studies::Bar{1700000000 + int64_t(i) * 60, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    studies::BarSeries series;
    series.bars = bars.data();
    series.count = bars.size();
    studies::StudySymbolScope scope(symbol);
    studies::StudyManager mgr;
    const uint64_t id = mgr.add(typeId);
    mgr.computeAll(series, true);
    const studies::StudyInstance* inst = mgr.find(id);
    if (!inst || inst->output.subgraphs.empty())
        return -100;
    return inst->output.subgraphs[0].values.back();
}

TEST_F(StudyPluginWiringTest, GatewayPrintsReachAPluginTapeTakePerSymbol) {
    studies::StudyMarketFeed::instance().reset();
    AppCore core(&engine, &dispatcher);
    registerStudyPlugins(core);
    EXPECT_TRUE(core.receivers().trades.isFilled(TradeReceiver::StudyMarketFeed));
    EXPECT_TRUE(core.receivers().depth.isFilled(DepthReceiver::StudyMarketFeed));

    const studies::LoadedPlugin tape =
        studies::loadStudyPluginFile(studies::StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_TAPE, true);
    ASSERT_TRUE(tape.loaded) << tape.message.toStdString();
    ASSERT_TRUE(studies::StudyMarketFeed::instance().gateOpen());
    const std::string type = tape.typeId.toStdString();
    EXPECT_EQ(pluginWiringTapeCount(type, QStringLiteral("ES")), -3.0) << "nothing published yet";

    TradeTickList seen;
    core.receivers().trades.fill(TradeReceiver::AlertsWindow, [&](const TradeTickList& t) { seen += t; });
    core.symbolBus()->setSymbol(QStringLiteral("es"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return gateway.frameTexts().join(QLatin1Char(' ')).contains(QLatin1String("trades:ES")); }, 5000));
    for (int i = 0; i < 3; ++i)
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":2,"side":"buy"}})")
                .arg(5000 + i));
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"CL","price":71.5,"size":1,"side":"sell"}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return seen.size() >= 4; }, 5000));

    double es = 0, cl = 0;
    std::thread a([&] { es = pluginWiringTapeCount(type, QStringLiteral("ES")); });
    std::thread b([&] { cl = pluginWiringTapeCount(type, QStringLiteral("CL")); });
    a.join();
    b.join();
    EXPECT_EQ(es, 3.0);
    EXPECT_EQ(cl, 1.0);

    core.feed()->shutdown();
    studies::StudyMarketFeed::instance().closeGate();
    studies::StudyMarketFeed::instance().reset();
}

// A plug-in study that crashes in its compute goes dark on every chart; the window's watchdog
// names it to the trader in a card that stays until read, instead of leaving an empty pane that
// reads as a quiet market.
TEST_F(StudyPluginWiringTest, APluginStudyThatCrashesIsNamedToTheTraderInACard) {
    AppCore core(&engine, &dispatcher);
    buildPanelCatalog(core);
    menus::registerMenus(core);
    registerStudyPlugins(core);
    std::unique_ptr<ShellHost> w = testkit::makeShellWindow(&core, nullptr, true);
    const studies::LoadedPlugin crash =
        studies::loadStudyPluginFile(studies::StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_CRASH_COMPUTE, true);
    ASSERT_TRUE(crash.loaded) << crash.message.toStdString();
    EXPECT_EQ(pluginWiringTapeCount(crash.typeId.toStdString(), QStringLiteral("ES")), -100) << "it drew nothing";
    const auto told = [] {
        for (ToastWidget* card : ToastManager::instance().cards())
            for (QLabel* label : card->findChildren<QLabel*>())
                if (label->text().contains(QStringLiteral("Test Plugin SMA was switched off: it crashed while computing.")))
                    return true;
        return false;
    };
    // The watchdog sweeps every 5 s on its own thread.
    EXPECT_TRUE(WsGateway::waitFor(told, 20000));
}

QString pluginWiringCardTexts() {
    QStringList out;
    for (ToastWidget* card : ToastManager::instance().cards())
        for (QLabel* label : card->findChildren<QLabel*>())
            out.append(label->text());
    return out.join(QLatin1Char('\n'));
}

// A start that finds plug-ins it cannot load says which and why in a card kept until read (a
// file name with a blank and letters outside ASCII among them), names the files waiting for the
// trader's trust, says which one is held back for taking the terminal down in its last load, and
// a trust list it cannot read says so instead of holding every study back without a word.
TEST_F(StudyPluginWiringTest, AStartSaysWhichPluginsDidNotLoadAndWhichWaitForTrust) {
    const QString folder = studies::defaultPluginDir();
    const QString crash = QDir(folder).filePath(QString::fromUtf8("crash describe \u0394.so"));
    const QString oldAbi = QDir(folder).filePath(QStringLiteral("bad_abi.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANE_TEST_PLUGIN_CRASH_DESCRIBE), crash));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANE_TEST_PLUGIN_BAD_ABI), oldAbi));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANE_TEST_PLUGIN_SCAN), QDir(folder).filePath("stranger.so")));
    studies::StudyTrust& trust = studies::StudyTrust::instance();
    trust.setManifestDir(studies::StudyTrust::defaultManifestDir());
    ASSERT_TRUE(trust.trust(crash).written);
    ASSERT_TRUE(trust.trust(oldAbi).written);
    trust.resetForTest();
    const auto start = [this] {
        auto core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
        menus::registerMenus(*core);
        registerStudyPlugins(*core);
        std::unique_ptr<ShellHost> w = testkit::makeShellWindow(core.get(), nullptr, true);
        const QString cards = pluginWiringCardTexts();
        w.reset();
        return cards;
    };

    const QString first = start();
    EXPECT_TRUE(first.contains(QString::fromUtf8("crash describe \u0394.so: describe faulted"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("bad_abi.so: This plugin was built for a different app version")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Waiting for your trust: stranger.so.")) ) << first.toStdString();

    QFile torn(trust.manifestPath());
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly | QIODevice::Truncate));
    torn.write("{\"trusted\": [\"3f");
    torn.close();
    const QString second = start();
    EXPECT_TRUE(second.contains(QStringLiteral("couldn't be read"))) << second.toStdString();
    EXPECT_TRUE(second.contains(trust.unreadableCopyPath())) << second.toStdString();
    EXPECT_TRUE(second.contains(QString::fromUtf8("Waiting for your trust: bad_abi.so, crash describe \u0394.so, "
                                                  "stranger.so.")))
        << second.toStdString();

    // The terminal died inside the load of one of them: the next start says so, not only that
    // it waits for trust.
    trust.setManifestDir(studies::StudyTrust::defaultManifestDir());
    trust.beginLoad(studies::StudyTrust::fileSha256(crash), crash);
    trust.resetForTest();
    const QString third = start();
    EXPECT_TRUE(third.contains(QString::fromUtf8("crash describe \u0394.so: quarantined: its last load never finished")))
        << third.toStdString();
    EXPECT_TRUE(third.contains(QStringLiteral("Waiting for your trust: bad_abi.so, stranger.so."))) << third.toStdString();
    trust.resetForTest();
}

// A plug-in that never answers while it is asked what it is (one spinning in its inputs step, one
// asleep in describe with every signal blocked, so nothing can end it) costs the start a bounded
// wait, not the terminal: the good plug-in beside them loads, the start completes, and a card
// kept until read names each file with its reason. The next start on the same files holds them
// back without running them again, until the trader trusts them again.
TEST_F(StudyPluginWiringTest, APluginThatNeverAnswersIsHeldBackAndTheStartGoesOn) {
    const QString folder = studies::defaultPluginDir();
    const QString inputs = QDir(folder).filePath(QStringLiteral("hang inputs.so"));
    const QString describe = QDir(folder).filePath(QStringLiteral("hang_describe.so"));
    const QString good = QDir(folder).filePath(QStringLiteral("scan.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANE_TEST_PLUGIN_HANG_INPUTS), inputs));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANE_TEST_PLUGIN_HANG_DESCRIBE), describe));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANE_TEST_PLUGIN_SCAN), good));
    studies::StudyTrust& trust = studies::StudyTrust::instance();
    trust.setManifestDir(studies::StudyTrust::defaultManifestDir());
    for (const QString& file : {inputs, describe, good})
        ASSERT_TRUE(trust.trust(file).written);
    trust.resetForTest();
    std::vector<studies::LoadedPlugin> reports;
    const auto start = [&] {
        auto core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
        menus::registerMenus(*core);
        registerStudyPlugins(*core);
        // Reports as the start made them, for the second start's check that nothing was opened.
        studies::setPluginLoadHookForTest([&](const QString& path) { reports.push_back({path}); });
        std::unique_ptr<ShellHost> w = testkit::makeShellWindow(core.get(), nullptr, true);
        studies::setPluginLoadHookForTest({});
        const QString cards = pluginWiringCardTexts();
        w.reset();
        return cards;
    };
    const auto registered = [](const char* typeId) {
        for (const studies::StudyMeta& meta : studies::StudyRegistry::instance().catalog())
            if (meta.typeId == typeId)
                return true;
        return false;
    };
    const auto namesBoth = [](const QString& cards) {
        return cards.contains(
                   QStringLiteral("hang inputs.so: quarantined: it did not answer within 5 s while listing its inputs")) &&
               cards.contains(
                   QStringLiteral("hang_describe.so: quarantined: it did not answer within 5 s while describing itself"));
    };

    const QString first = start();
    EXPECT_TRUE(registered("test_plugin_scan")) << first.toStdString();
    EXPECT_FALSE(registered("test_plugin_hang_inputs"));
    EXPECT_FALSE(registered("test_plugin_hang_describe"));
    EXPECT_TRUE(namesBoth(first)) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("scan.so"))) << first.toStdString();
    EXPECT_EQ(reports.size(), 3u) << "each file was opened once";

    reports.clear();
    trust.resetForTest();
    const QString second = start();
    EXPECT_TRUE(namesBoth(second)) << second.toStdString();
    ASSERT_EQ(reports.size(), 1u) << "only the good plug-in is opened again";
    EXPECT_TRUE(reports[0].path.endsWith(QStringLiteral("/scan.so")));

    // The reason kept in the quarantine list reads in the trader's language.
    i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    trust.setManifestDir(studies::StudyTrust::defaultManifestDir());
    const std::vector<studies::LoadedPlugin> held =
        studies::loadStudyPlugins(studies::StudyRegistry::instance(), folder, true);
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(shownStudyPluginReason(held[0]),
              QString::fromUtf8("unter Quarantäne: es hat nicht innerhalb von 5 s geantwortet, als es seine Eingaben "
                                "auflisten sollte"));
    trust.resetForTest();
}

// The application's own folder is loaded without asking the trust list, unless others can change
// it: then a file not yet trusted is held back for that, and the start names it with that reason
// among the files not loaded, not only as one waiting for trust (trusting it would load what
// someone else can swap). The loader's fixed reasons read in the trader's language. The system
// folder lies in the installed program, so the scan is of a sandboxed folder opened to the group,
// and its reports go to the start's cards.
TEST_F(StudyPluginWiringTest, AFileOthersCanChangeIsNamedWithItsReasonInTheTradersLanguage) {
    i18n_testing::EnglishAfterScope english;
    AppCore core(&engine, &dispatcher);
    buildPanelCatalog(core);
    menus::registerMenus(core);
    registerStudyPlugins(core);
    std::unique_ptr<ShellHost> w = testkit::makeShellWindow(&core, nullptr, true);
    const QString shared =
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("shared-studies"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0775), 0);
    const QString stranger = QDir(shared).filePath(QStringLiteral("stranger.so"));
    const QString oldAbi = QDir(shared).filePath(QStringLiteral("bad_abi.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANE_TEST_PLUGIN_SCAN), stranger));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANE_TEST_PLUGIN_BAD_ABI), oldAbi));
    studies::StudyTrust& trust = studies::StudyTrust::instance();
    ASSERT_TRUE(trust.trust(oldAbi).written);
    const QString where = QFileInfo(shared).canonicalFilePath();

    const std::vector<studies::LoadedPlugin> reports =
        studies::loadStudyPlugins(studies::StudyRegistry::instance(), shared, false);
    ASSERT_EQ(reports.size(), 2u);
    const studies::LoadedPlugin& held = reports[1];
    EXPECT_TRUE(held.quarantined);
    EXPECT_EQ(held.openToOthers, where);

    tellStudyPluginStartup(trust, reports);
    const QString shown = pluginWiringCardTexts();
    EXPECT_TRUE(shown.contains(QStringLiteral("stranger.so: untrusted (%1 can be changed by other users)").arg(where)))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Waiting for your trust: stranger.so"))) << shown.toStdString();

    setCurrentLocale(QStringLiteral("de"));
    tellStudyPluginStartup(trust, reports);
    const QString german = pluginWiringCardTexts();
    EXPECT_TRUE(german.contains(
        QString::fromUtf8("stranger.so: nicht vertrauenswürdig (%1 kann von anderen Benutzern geändert werden)")
            .arg(where)))
        << german.toStdString();
    EXPECT_TRUE(german.contains(QString::fromUtf8("bad_abi.so: Dieses Plugin wurde für eine andere App-Version erstellt")))
        << german.toStdString();
    trust.resetForTest();
}

} // namespace
} // namespace quorvane
