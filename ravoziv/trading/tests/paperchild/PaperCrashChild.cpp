// A paper book that trades from the live gateway tape until it is killed: it restores the
// book at the path it is given, takes every print of the stream through the feed's trade
// receiver, and keeps placing, moving and cancelling orders. The crash test kills it at
// random moments and reads what it left behind. It prints "filling" once it has filled.
#include <QApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>

#include "data/FeedReceivers.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/SymbolBus.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    // One trade date for every run, and a tape that is always fresh.
    fixedNowMsRef() = 1765900800000;
    EngineHandle engine;
    EventDispatcher dispatcher;
    AppCore core(&engine, &dispatcher);

    PaperTradingEngine book;
    book.enablePersistenceAt(QString::fromLocal8Bit(argv[1]));
    bool said = false;
    QObject::connect(&book, &PaperTradingEngine::filled, &book, [&said] {
        if (!said) {
            said = true;
            std::printf("filling\n");
            std::fflush(stdout);
        }
    });
    core.receivers().trades.fill(TradeReceiver::PaperBook, [&book](const TradeTickList& batch) {
        for (const TradeTick& t : batch)
            book.onLiveTrade(t.symbol, t.price);
    });

    QRandomGenerator rng(static_cast<quint32>(QCoreApplication::applicationPid()));
    QTimer orders;
    orders.setInterval(1);
    QObject::connect(&orders, &QTimer::timeout, &book, [&] {
        const QString es = QStringLiteral("ES");
        const double last = book.positionFor(es).markPrice > 0 ? book.positionFor(es).markPrice : 7500.0;
        const bool buy = rng.bounded(2) == 0;
        const int qty = 1 + int(rng.bounded(3));
        switch (rng.bounded(6)) {
        case 0:
            book.submit(es, buy, qty, 0.0, true, int(rng.bounded(3)) * 4, int(rng.bounded(3)) * 4, 0.25,
                        static_cast<BracketMode>(rng.bounded(3)));
            break;
        case 1:
        case 2:
            book.submit(es, buy, qty, last + (buy ? -1.0 : 1.0) * 0.25 * (1 + rng.bounded(4)), false, 4, 4, 0.25);
            break;
        case 3:
            book.submitAbs(es, buy, qty, last + (buy ? 1.0 : -1.0), false, true, 0, 0, 0.25);
            break;
        case 4: {
            const QList<PaperOrder> working = book.ordersFor(es);
            if (!working.isEmpty())
                book.cancel(working[int(rng.bounded(int(working.size())))].id);
            break;
        }
        default: {
            const QList<PaperOrder> working = book.ordersFor(es);
            if (!working.isEmpty())
                book.modify(working.front().id, last + (rng.bounded(2) ? 0.5 : -0.5));
            break;
        }
        }
    });
    orders.start();
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.startHeadlessFeed();
    return app.exec();
}
