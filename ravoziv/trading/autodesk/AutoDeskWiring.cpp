#include "trading/autodesk/AutoDeskWiring.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <DockWidget.h>

#include "core/Logging.h"
#include "data/FeedReceivers.h"
#include "data/PanelDataFetcher.h"
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/MainShellWindow.h"
#include "shell/ToastManager.h"
#include "shell/ShellTables.h"
#include "trading/autodesk/AutoDeskWindow.h"
#include "trading/paper/PaperTradingEngine.h"

namespace quorvane {

namespace {

constexpr const char* kAutoDeskName = "autoDesk";
constexpr const char* kAutoDeskBookName = "autoDeskBook";
constexpr const char* kAutoDeskRangeFetcher = "autoDeskRangeFetcher";
constexpr const char* kAutoDeskProperty = "quorvaneAutoDesk";

std::string wiringStd(const QString& s) { return s.toStdString(); }

} // namespace

std::function<const GexCache*(MainShellWindow&)>& autoDeskGammaSource() {
    static std::function<const GexCache*(MainShellWindow&)> source;
    return source;
}

DaySnapshot deskSnapshotFromGex(const GexCache* cache, const QString& symbol) {
    DaySnapshot snap;
    const QString g = gexSymbolFor(symbol);
    if (g.isEmpty() || !cache)
        return snap;
    snap.regime = cache->gexSummaryCache.value(g).regime.trimmed().toLower();
    for (const RavozivGexLevel& l : cache->gexLevelCache.value(g)) {
        if (!(l.price > 0))
            continue;
        switch (l.kind) {
        case 0:
            snap.levels << DeskLevel{QStringLiteral("call_wall"), QStringLiteral("the call wall"), l.price, false};
            break;
        case 1:
            snap.levels << DeskLevel{QStringLiteral("put_wall"), QStringLiteral("the put wall"), l.price, true};
            break;
        case 2:
            snap.levels << DeskLevel{QStringLiteral("gex_flip_buy"), QStringLiteral("the gamma flip"), l.price, true}
                        << DeskLevel{QStringLiteral("gex_flip_sell"), QStringLiteral("the gamma flip"), l.price, false};
            break;
        default:
            break;
        }
    }
    return snap;
}

bool parseSessionRange(const QByteArray& body, QString* date, AutoDesk::Ranges* r) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    const QJsonObject on = o.value(QLatin1String("overnight")).toObject();
    const QJsonObject asia = o.value(QLatin1String("asia")).toObject();
    const QJsonObject yd = o.value(QLatin1String("yesterday")).toObject();
    r->overnightHigh = on.value(QLatin1String("high")).toDouble();
    r->overnightLow = on.value(QLatin1String("low")).toDouble();
    r->asiaHigh = asia.value(QLatin1String("high")).toDouble();
    r->asiaLow = asia.value(QLatin1String("low")).toDouble();
    r->yesterdayHigh = yd.value(QLatin1String("high")).toDouble();
    r->yesterdayLow = yd.value(QLatin1String("low")).toDouble();
    r->yesterdayClose = yd.value(QLatin1String("close")).toDouble();
    *date = o.value(QLatin1String("date")).toString();
    return true;
}

AutoDesk* autoDeskOf(const MainShellWindow& window) {
    return window.findChild<AutoDesk*>(QLatin1String(kAutoDeskName), Qt::FindDirectChildrenOnly);
}

PaperTradingEngine* autoDeskBookOf(const MainShellWindow& window) {
    return window.findChild<PaperTradingEngine*>(QLatin1String(kAutoDeskBookName), Qt::FindDirectChildrenOnly);
}

AutoDesk& ensureAutoDesk(MainShellWindow& window) {
    if (AutoDesk* d = autoDeskOf(window))
        return *d;
    auto* desk = new AutoDesk(&window);
    desk->setObjectName(QLatin1String(kAutoDeskName));
    // A refused state file is said where the trader looks, not only in the log.
    if (!desk->stateProblem().isEmpty()) {
        logFormatted(LogLevel::Warn, "autodesk: {}", wiringStd(desk->stateProblem()));
        ToastManager::instance().push(ToastManager::Warn, QStringLiteral("Auto desk"), desk->stateProblem());
    }
    // The feed's trade receiver finds the desk through the core.
    if (AppCore* core = window.core())
        core->setProperty(kAutoDeskProperty, QVariant::fromValue<QObject*>(desk));
    QPointer<MainShellWindow> w(&window);
    desk->snapshotProvider = [w](const QString& symbol) {
        const auto& source = autoDeskGammaSource();
        return deskSnapshotFromGex(w && source ? source(*w) : nullptr, symbol);
    };
    auto* fetcher = window.findChild<PanelDataFetcher*>(QLatin1String(kAutoDeskRangeFetcher));
    if (!fetcher) {
        fetcher = new PanelDataFetcher(&window);
        fetcher->setObjectName(QLatin1String(kAutoDeskRangeFetcher));
    }
    QObject::connect(fetcher, &PanelDataFetcher::fetched, desk, [desk](const QByteArray& body) {
        QString date;
        AutoDesk::Ranges r;
        if (parseSessionRange(body, &date, &r))
            desk->supplyRange(date, r);
    });
    QObject::connect(fetcher, &PanelDataFetcher::failed, desk, [](const QString& error) {
        logFormatted(LogLevel::Info, "autodesk: session-range fetch failed: {}", wiringStd(error));
    });
    QPointer<PanelDataFetcher> f(fetcher);
    desk->rangeRequester = [f](const QString& symbol, const QString& date) {
        if (!f)
            return;
        const auto enc = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
        f->fetch(QStringLiteral("/api/live/session-range?symbol=%1&date=%2").arg(enc(symbol), enc(date)), 12000);
    };
    QObject::connect(desk, &AutoDesk::logLine, desk,
                     [](const QString& text) { logFormatted(LogLevel::Info, "autodesk: {}", wiringStd(text)); });
    // Speech is not built yet: a spoken line goes to the log as said.
    QObject::connect(desk, &AutoDesk::speak, desk,
                     [](const QString& text) { logFormatted(LogLevel::Info, "autodesk: says: {}", wiringStd(text)); });

    // The journal annotation's place: the journal keeps no trade notes or day notes yet, so a
    // closed desk trade is written to the log with its note, where the journal will take it.
    QObject::connect(desk, &AutoDesk::tradeClosed, desk, [](const DeskTrade& t) {
        logFormatted(LogLevel::Info, "autodesk: closed {} {}: {}", wiringStd(t.date), wiringStd(t.result),
                     wiringStd(t.note));
    });

    // The desk's own book: a session close never flattens the trader's position, and no fill of
    // the trader's ever reaches a desk trade.
    auto* book = autoDeskBookOf(window);
    if (!book) {
        book = new PaperTradingEngine(&window);
        book->setObjectName(QLatin1String(kAutoDeskBookName));
        book->enablePersistence(QStringLiteral("autodesk"));
    }
    desk->attach(book);
    return *desk;
}

void registerAutoDesk(AppCore& core) {
    AppCore* owner = &core;
    core.receivers().trades.fill(TradeReceiver::AutoDesk, [owner](const TradeTickList& batch) {
        auto* desk = qobject_cast<AutoDesk*>(owner->property(kAutoDeskProperty).value<QObject*>());
        if (!desk)
            return;
        PaperTradingEngine* book = desk->engine();
        for (const TradeTick& t : batch) {
            // The book fills first, then the desk decides on the same print.
            if (book)
                book->onLiveTrade(t.symbol, t.price);
            desk->onPrint(t.symbol, t.price);
        }
    });
    core.tables().wire.fill(WireStep::AutoDesk, [](MainShellWindow& w) {
        if (!QSettings().value(QStringLiteral("autodesk/armed"), false).toBool())
            return;
        QPointer<MainShellWindow> guard(&w);
        QTimer::singleShot(4000, &w, [guard] {
            if (guard)
                ensureAutoDesk(*guard);
        });
    });
    core.dockBuilders().set(QStringLiteral("autoDesk"),
                            [](MainShellWindow& window, ads::CDockWidget* dock) -> QWidget* {
                                if (!dock)
                                    return nullptr;
                                auto* view = new AutoDeskWindow(&ensureAutoDesk(window), dock);
                                dock->setWidget(view);
                                return view;
                            });
}

} // namespace quorvane
