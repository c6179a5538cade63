// An armed automated desk trading its own paper book from the live gateway tape until it is
// killed. Its clock runs 120 times faster than the wall from a cash morning, so levels are
// touched, traded and re-armed within seconds. Arguments: the desk's state file, the book's
// state file, a folder for its settings. It prints "trading" once its first entry filled.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

#include "data/FeedReceivers.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/SymbolBus.h"
#include "trading/autodesk/AutoDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "CrashRules.h"

using namespace quorvane;

// 2026-09-08 09:40 New York (EDT).
constexpr int64_t kDeskChildBaseMs = 1788874800000;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 4)
        return 2;
    const QByteArray home(argv[3]);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_DATA_HOME", home + "/data");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QElapsedTimer wall;
    wall.start();
    const auto simNow = [&wall] { return kDeskChildBaseMs + wall.elapsed() * 120; };
    fixedNowMsRef() = simNow();

    EngineHandle engine;
    EventDispatcher dispatcher;
    AppCore core(&engine, &dispatcher);

    PaperTradingEngine book;
    book.enablePersistenceAt(QString::fromLocal8Bit(argv[2]));
    AutoDeskHooks hooks;
    hooks.clock = simNow;
    hooks.stateFile = QString::fromLocal8Bit(argv[1]);
    AutoDesk desk(nullptr, hooks);
    desk.core.setConfig(crashChildRules());
    desk.restore();
    desk.snapshotProvider = [](const QString&) {
        DaySnapshot s;
        s.levels << DeskLevel{QStringLiteral("put_wall"), QStringLiteral("the put wall"), 7499, true}
                 << DeskLevel{QStringLiteral("call_wall"), QStringLiteral("the call wall"), 7501, false};
        return s;
    };
    desk.core.armed = true;
    desk.attach(&book);
    bool said = false;
    QObject::connect(&desk, &AutoDesk::logLine, &desk, [&said](const QString& line) {
        if (!said && line.startsWith(QLatin1String("Filled:"))) {
            said = true;
            std::printf("trading\n");
            std::fflush(stdout);
        }
    });
    core.receivers().trades.fill(TradeReceiver::AutoDesk, [&](const TradeTickList& batch) {
        fixedNowMsRef() = simNow();
        for (const TradeTick& t : batch) {
            book.onLiveTrade(t.symbol, t.price);
            desk.onPrint(t.symbol, t.price);
        }
    });
    QTimer clock;
    clock.setInterval(20);
    QObject::connect(&clock, &QTimer::timeout, &desk, [&] {
        fixedNowMsRef() = simNow();
        desk.tick();
    });
    clock.start();
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.startHeadlessFeed();
    return app.exec();
}
