// An alerts window firing rules on the live gateway tape until it is killed. It restores the
// rules and the fire log stored in the settings folder it is given, as the terminal restores
// them at start, reports what it found ("restored <rules> <fired> <log>"), adds this run's
// one-shot rules, says "ready" once they are committed, and "fired" at its first fire. The
// crash test kills it at random moments and reads what it left behind.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cstdio>

#include "data/FeedReceivers.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWindow.h"
#include "shell/AppCore.h"
#include "shell/SymbolBus.h"

using namespace quorvane;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvaneCrash"));
    QCoreApplication::setApplicationName(QStringLiteral("alerts"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(argv[1]));
    const int run = QByteArray(argv[2]).toInt();

    EngineHandle engine;
    EventDispatcher dispatcher;
    AppCore core(&engine, &dispatcher);
    AlertsWindow window(&engine, core.symbolBus());
    AlertsModel& model = *window.model();

    const QByteArray stored = QSettings().value(QStringLiteral("alerts/entries")).toByteArray();
    if (!stored.isEmpty()) {
        const QJsonArray rules = QJsonDocument::fromJson(stored).array();
        SnapshotStore::instance().ingestAlertsJson(
            QJsonDocument(QJsonObject{{QStringLiteral("alerts"), rules}}).toJson(QJsonDocument::Compact));
        window.rebuildFromWorkspace();
    }
    int fired = 0;
    for (const AlertEntry& e : model.entries())
        fired += e.fired ? 1 : 0;
    std::printf("restored %d %d %d\n", model.count(), fired, int(model.fireLog().size()));
    std::fflush(stdout);

    // Eight one-shot rules a run, each on a tick of its own inside the tape's swing.
    for (int i = 0; i < 8; ++i) {
        AlertEntry e;
        e.id = QStringLiteral("r%1-%2").arg(run).arg(i);
        e.symbol = QStringLiteral("ES");
        e.op = i % 2 == 0 ? AlertEntry::CrossesUp : AlertEntry::CrossesDown;
        e.threshold = 7491.0 + (run * 8 + i) * 0.25;
        model.addAlert(e);
    }
    std::printf("ready\n");
    std::fflush(stdout);

    bool said = false;
    QObject::connect(&model, &AlertsModel::alertFired, &window, [&said](const AlertEntry&, double) {
        if (!said) {
            said = true;
            std::printf("fired\n");
            std::fflush(stdout);
        }
    });
    core.receivers().trades.fill(TradeReceiver::AlertsWindow, [&window](const TradeTickList& batch) {
        for (const TradeTick& t : batch)
            window.onLiveTrade(t.symbol, t.price);
    });
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.startHeadlessFeed();
    return app.exec();
}
