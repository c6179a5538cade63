#include "trading/autodesk/AutoDeskWiring.h"

#include "core/DisplayClock.h"
#include "core/KeptObjectProperty.h"
#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"
#include "core/Translation.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <DockWidget.h>

#include "core/Logging.h"
#include "data/FeedReceivers.h"
#include "data/HeldTradeStreams.h"
#include "data/PanelDataFetcher.h"
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"
#include "trading/paper/PaperDesk.h"
#include "shell/ShellTables.h"
#include "shell/commands/ActionTargets.h"
#include "journal/JournalFillQueue.h"
#include "journal/TradeStore.h"
#include "journal/commission.h"
#include "trading/TradingDesk.h"
#include "trading/autodesk/AutoDeskWindow.h"
#include "trading/paper/PaperTradingEngine.h"
#include "voice/CalloutLog.h"
#include "voice/SquawkEngine.h"

namespace quorvane {

namespace {

constexpr const char* kAutoDeskName = "autoDesk";
constexpr const char* kAutoDeskBookName = "autoDeskBook";
constexpr const char* kAutoDeskRangeFetcher = "autoDeskRangeFetcher";
constexpr const char* kAutoDeskProperty = "quorvaneAutoDesk";
constexpr const char* kDeskStreamHoldName = "autoDeskStreamHold";

std::string wiringStd(const QString& s) { return s.toStdString(); }

// The desk's own book journals under its own scope, so its trips never net with the trader's
// paper trips of the same symbol, and each fill once by its fill number, across kills too.
constexpr const char* kAutoDeskScope = "autodesk";

QString deskFillKey(const PaperFill& f) { return QStringLiteral("paper:autodesk:%1:%2").arg(f.seq).arg(f.ms); }

// The desk book's fills reach the journal in their order: a refused one waits in its place and
// holds the later fills of its symbol behind it. One queue per desk book, its child.
void journalDeskFill(PaperTradingEngine* book, const PaperFill& f) {
    TradeStore& store = TradeStore::instance();
    const QString key = deskFillKey(f);
    if (store.isImported(QString(), key))
        return;
    auto* queue = book->findChild<JournalFillQueue*>(QString(), Qt::FindDirectChildrenOnly);
    if (!queue)
        queue = new JournalFillQueue(store, book);
    const ResolvedFee fee = resolveFillFee(f.symbol, f.qty, false, 0.0, loadCommissionSchedule());
    queue->submit({f.symbol, f.buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), f.qty, f.price, fee.fee,
                   QString(), 0.0, QStringLiteral("PAPER"), f.ms, QString(), key, fee.source,
                   QLatin1String(kAutoDeskScope)});
}

// The desk's tape, held while the desk is armed or its book has working orders or a position:
// with no chart or ladder on the desk's symbol its entries would never fill and an open trade's
// stop never trigger. A child of the desk, so the hold goes with it.
class DeskStreamHold : public QObject {
public:
    DeskStreamHold(AutoDesk& desk, PaperTradingEngine& book, MarketFeed* feed)
        : QObject(&desk), m_desk(desk), m_book(&book), m_streams(feed) {
        setObjectName(QLatin1String(kDeskStreamHoldName));
        connect(&desk, &AutoDesk::changed, this, &DeskStreamHold::refresh);
        connect(&book, &PaperTradingEngine::orderBookChanged, this, &DeskStreamHold::refresh);
        connect(&book, &PaperTradingEngine::filled, this, &DeskStreamHold::refresh);
        refresh();
    }
    void refresh() {
        QSet<QString> wanted;
        if (m_desk.core.armed)
            wanted.insert(m_desk.core.config.symbol.toUpper());
        if (m_book)
            for (const QString& symbol : m_book->symbolsWithExposure())
                wanted.insert(symbol);
        m_streams.hold(std::move(wanted));
    }

private:
    AutoDesk& m_desk;
    QPointer<PaperTradingEngine> m_book;
    HeldTradeStreams m_streams;
};

} // namespace

qint64 autoDeskJournalTradeFor(const DeskTrade& t) {
    if (t.exitAt == 0)
        return 0;
    TradeFilter f;
    f.account = QStringLiteral("PAPER");
    f.includeOpen = false;
    const QString prefix = QStringLiteral("paper:autodesk:");
    for (const RoundTripTrade& r : TradeStore::instance().trades(f)) {
        if (r.closeMs != t.exitAt)
            continue;
        for (const TradeFill& fill : r.exitFills)
            if (fill.importKey.startsWith(prefix))
                return r.id;
    }
    return 0;
}

void annotateAutoDeskTrade(const DeskTrade& t) {
    TradeStore& store = TradeStore::instance();
    // The desk's own round trip, found by the desk book's fill keys and the exit time: never
    // whichever trade happened to close last.
    if (const qint64 id = autoDeskJournalTradeFor(t); id != 0 && !t.note.isEmpty())
        store.setNote(id, t.note);
    const QDate date = QDate::fromString(t.date, Qt::ISODate);
    if (!date.isValid())
        return;
    const QString line = QStringLiteral("%1 — %2")
                             .arg(displayDateTime(QDateTime::fromMSecsSinceEpoch(t.exitAt)).toString(QStringLiteral("HH:mm")),
                                  t.note);
    const QString old = store.day(date).note;
    store.setDayNote(date, old.isEmpty() ? line : old + QLatin1Char('\n') + line);
}

std::function<const GexCache*(ShellHost&)>& autoDeskGammaSource() {
    static std::function<const GexCache*(ShellHost&)> source;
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
            snap.levels << DeskLevel{QStringLiteral("call_wall"), QStringLiteral(QT_TR_NOOP("the call wall")), l.price, false};
            break;
        case 1:
            snap.levels << DeskLevel{QStringLiteral("put_wall"), QStringLiteral(QT_TR_NOOP("the put wall")), l.price, true};
            break;
        case 2:
            snap.levels << DeskLevel{QStringLiteral("gex_flip_buy"), QStringLiteral(QT_TR_NOOP("the gamma flip")), l.price, true}
                        << DeskLevel{QStringLiteral("gex_flip_sell"), QStringLiteral(QT_TR_NOOP("the gamma flip")), l.price, false};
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

AutoDesk* autoDeskOf(const ShellHost& window) {
    return window.findChild<AutoDesk*>(QLatin1String(kAutoDeskName), Qt::FindDirectChildrenOnly);
}

PaperTradingEngine* autoDeskBookOf(const ShellHost& window) {
    return window.findChild<PaperTradingEngine*>(QLatin1String(kAutoDeskBookName), Qt::FindDirectChildrenOnly);
}

AutoDesk& ensureAutoDesk(ShellHost& window) {
    if (AutoDesk* d = autoDeskOf(window))
        return *d;
    auto* desk = new AutoDesk(&window);
    desk->setObjectName(QLatin1String(kAutoDeskName));
    // A refused state file is said where the trader looks, not only in the log.
    if (!desk->stateProblem().isEmpty()) {
        logFormatted(LogLevel::Warn, "autodesk: {}", wiringStd(desk->stateProblem()));
        ToastManager::instance().push(ToastManager::Warn, tr_("Auto desk"), desk->shownStateProblem());
    }
    // The feed's trade receiver finds the desk through the core.
    if (AppCore* core = window.core())
        core->setProperty(kAutoDeskProperty, QVariant::fromValue<QObject*>(desk));
    QPointer<ShellHost> w(&window);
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
    // The transcript shows the line in the trader's language; the log file keeps its English.
    QObject::connect(desk, &AutoDesk::logLine, desk, [w](const QString& text, const QString& shown) {
        const ActionTargets* targets = w ? ActionTargets::find(w->core()) : nullptr;
        if (targets && targets->deskLogLine)
            targets->deskLogLine(*w, tr_("Desk: %1").arg(shown));
        logFormatted(LogLevel::Info, "autodesk: {}", wiringStd(text));
    });
    QObject::connect(desk, &AutoDesk::speak, desk, [](const QString& text) {
        CalloutLog::instance()->record(QStringLiteral("desk"), QString(), 0, text);
        SquawkEngine::instance()->announceShipSpeak(text);
    });

    // A closed desk trade's note goes onto its own journal round trip and into that day's note.
    QObject::connect(desk, &AutoDesk::tradeClosed, desk, [](const DeskTrade& t) {
        logFormatted(LogLevel::Info, "autodesk: closed {} {}: {}", wiringStd(t.date), wiringStd(t.result),
                     wiringStd(t.note));
        annotateAutoDeskTrade(t);
    });

    // The desk's own book: a session close never flattens the trader's position, and no fill of
    // the trader's ever reaches a desk trade.
    auto* book = autoDeskBookOf(window);
    if (!book) {
        book = new PaperTradingEngine(&window);
        book->setObjectName(QLatin1String(kAutoDeskBookName));
        sayMarketOrdersNotRestored(*book);
        book->enablePersistence(QStringLiteral("autodesk"));
        // Connected before the desk hears the fill: the round trip is in the journal when the
        // desk's trade closes and its note looks for it.
        QObject::connect(book, &PaperTradingEngine::fillRecorded, book,
                         [book](const PaperFill& f) { journalDeskFill(book, f); });
        QObject::connect(book, &PaperTradingEngine::bracketArmed, book,
                         [](const QString& symbol, double stop, double target) {
                             TradeStore::instance().recordBracket(symbol, stop, target, QStringLiteral("PAPER"),
                                                                  QLatin1String(kAutoDeskScope));
                         });
        // Fills the book saved after the journal's last one (a kill between the two writes).
        for (const PaperFill& f : book->fillsSince(0))
            journalDeskFill(book, f);
    }
    desk->attach(book);
    if (AppCore* core = window.core(); core && core->feed())
        new DeskStreamHold(*desk, *book, core->feed());
    // The daily loss lockout stops the desk as it stops the trader: no new entry while it holds,
    // also for a desk that resumes armed after a start on a locked trade day.
    if (TradingDesk* trading = TradingDesk::of(window)) {
        QPointer<TradingDesk> guard(trading);
        desk->riskLocked = [guard] { return guard && guard->riskLocked(); };
        QObject::connect(trading, &TradingDesk::riskLockChanged, desk, [desk](bool locked) {
            if (locked)
                desk->standDownForLockout();
        });
        if (trading->riskLocked())
            desk->standDownForLockout();
    }
    return *desk;
}

void registerAutoDesk(AppCore& core) {
    // Runs on every print batch.
    auto* keptDesk = new KeptObjectProperty<AutoDesk>(&core, kAutoDeskProperty);
    core.receivers().trades.fill(TradeReceiver::AutoDesk, [keptDesk](const TradeTickList& batch) {
        AutoDesk* desk = keptDesk->get();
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
    core.tables().connected.fill(ConnectedReceiver::AutoDeskSymbol, [](ShellHost& w) {
        if (AutoDesk* desk = autoDeskOf(w))
            if (QObject* hold = desk->findChild<QObject*>(QLatin1String(kDeskStreamHoldName), Qt::FindDirectChildrenOnly))
                static_cast<DeskStreamHold*>(hold)->refresh();
    });
    core.tables().wire.fill(WireStep::AutoDesk, [](ShellHost& w) {
        if (!livesettings::flag(QStringLiteral("autodesk/armed"), false))
            return;
        QPointer<ShellHost> guard(&w);
        QTimer::singleShot(4000, &w, [guard] {
            if (guard)
                ensureAutoDesk(*guard);
        });
    });
    core.dockBuilders().set(QStringLiteral("autoDesk"), [](DockHost& host, ads::CDockWidget* dock) -> QWidget* {
        ShellHost& window = host.shellWindow();
        if (!dock)
            return nullptr;
        auto* view = new AutoDeskWindow(&ensureAutoDesk(window), dock);
        dock->setWidget(view, ads::CDockWidget::AutoScrollArea);
        // Closing the panel only hides it: the desk trades on unseen.
        dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
        return view;
    });
}

} // namespace quorvane
