#include "trading/risk/CockpitVitalsWatch.h"
#include "trading/TradingDesk.h"

#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "levels/LevelsStore.h"
#include "core/SessionEventLog.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "data/MarketFeed.h"
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/TimeframeBus.h"
#include "shell/ToastManager.h"
#include "shell/windows/RiskLockoutCard.h"
#include "trading/autodesk/AutoDeskWiring.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "trading/risk/RiskLockout.h"
#include "trading/sessions/BrokerSessions.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/CommandRegistry.h"
#include "trading/route/LiveRoute.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"
#include "journal/JournalWiring.h"
#include "journal/window/JournalWindow.h"
#include "trading/panels/OrderEntryWindow.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>

#include <tuple>

namespace quorvane {

namespace {

// The paper book keys by root or contract, as the ticket or the ladder named the symbol: ES and
// ESH7 are one market to the trader, and one exposure to the caps.
QStringList tdPaperKeysOf(const PaperTradingEngine& engine, const QString& symbol) {
    const QString key = symbol.trimmed().toUpper();
    QStringList out;
    if (key.isEmpty())
        return out;
    for (const QString& k : engine.bookKeys())
        if (PaperTradingEngine::symbolMatches(k, key) || PaperTradingEngine::symbolMatches(key, k))
            out << k;
    return out;
}

} // namespace

TradingDesk::TradingDesk(ShellHost& window, JournalDb& db, TradeStore& store)
    : QObject(&window), window_(window), store_(store) {
    setObjectName(QStringLiteral("tradingDesk"));
    route_ = new LiveRoute(db, store, this);
    lockout_ = new RiskLockout(this);
    lockout_->setLiveRoute(route_);
    route_->setEntryGate([this](const QString& action, const QString& symbol, bool buy, int qty) {
        return entryRefused(action, symbol, buy, qty, RiskLockout::Book::Live);
    });
    RiskLockout::Hooks hooks;
    hooks.applyToLadders = [this](bool locked) { applyRiskLockoutToLadders(locked); };
    hooks.flattenAll = [this] { return flattenAllPositions(); };
    hooks.cancelPaperRiskIncreasing = [this] { return cancelPaperRiskIncreasingOrders(); };
    // The max position weighs the paper book too: what it holds and what it has working.
    hooks.paperPosition = [this](const QString& symbol) {
        const PaperDesk* paper = PaperDesk::of(window_);
        int q = 0;
        if (paper && paper->engine())
            for (const QString& k : tdPaperKeysOf(*paper->engine(), symbol))
                q += paper->engine()->positionFor(k).quantity;
        return q;
    };
    hooks.paperWorking = [this](const QString& symbol, bool buy) {
        const PaperDesk* paper = PaperDesk::of(window_);
        int q = 0;
        if (paper && paper->engine())
            for (const QString& k : tdPaperKeysOf(*paper->engine(), symbol))
                for (const PaperOrder& o : paper->engine()->ordersFor(k))
                    q += !o.bracketChild && o.buy == buy ? o.quantity : 0;
        return q;
    };
    hooks.showOverlay = [this](double dayPnl, double limit) { showOverlay(dayPnl, limit); };
    hooks.hideOverlay = [this] {
        if (lockButton_)
            lockButton_->hide();
        if (overlay_)
            overlay_->hide();
    };
    hooks.toast = [](int severity, const QString& title, const QString& text) {
        ToastManager::instance().push(static_cast<ToastManager::Severity>(severity), title, text);
    };
    lockout_->setHooks(hooks);
    connect(lockout_, &RiskLockout::lockChanged, this, &TradingDesk::riskLockChanged);
    // What the route cannot book or does not know is the same kind of news as the session's
    // critical alarms: it stays on screen until acknowledged.
    connect(route_, &LiveRoute::routeAlarm, this,
            [this](const QString& text) { onAlarm(FixSession::Alarm::RouteAlarm, text); });
    // A journal that cannot write is news of the same weight: a fill the trader believes booked
    // would not be there tomorrow.
    connect(&store_, &TradeStore::journalSavingChanged, this, &TradingDesk::onJournalSaving);
    if (!store_.saving())
        onJournalSaving(false, store_.notSavingReason());
    // A quit (the menu, the window's close, SIGTERM at a logout of the machine) ends a live
    // session in order: the broker sees a Logout, not a dropped socket it may read as a fault.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { logoutForQuit(kQuitLogoutMs); });
    // What the trader holds or has working, live and on paper: the feed keeps their marks (the
    // risk limit prices the open positions with them) whatever else a feed names.
    if (AppCore* core = window.core(); core && core->feed())
        core->feed()->symbolsInUse().add(this, [this](QSet<QString>& out) {
            const LiveBookMap& book = route_->liveBook();
            for (auto it = book.constBegin(); it != book.constEnd(); ++it)
                out.insert(it.key());
            if (const PaperDesk* paper = PaperDesk::of(window_))
                if (const PaperTradingEngine* engine = paper->engine())
                    for (const QString& key : engine->bookKeys())
                        out.insert(key);
        });
}

bool TradingDesk::logoutForQuit(int timeoutMs) {
    FixSession* session = session_;
    if (!session)
        return false;
    const FixSession::State before = session->state();
    if (before != FixSession::State::Online && before != FixSession::State::LoggingIn)
        return false;
    logFormatted(LogLevel::Info, "TradingDesk: logging the broker session out before quitting");
    session->logout(QByteArrayLiteral("terminal closing"));
    if (session->state() == FixSession::State::LoggingOut) {
        // Bounded: a broker that never answers must not hold the quit.
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(session, &FixSession::stateChanged, &loop, [&loop](FixSession::State s) {
            if (s != FixSession::State::LoggingOut)
                loop.quit();
        });
        connect(session, &QObject::destroyed, &loop, &QEventLoop::quit);
        guard.start(std::max(1, timeoutMs));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const bool answered = session_ && session_->state() != FixSession::State::LoggingOut;
    if (!answered)
        logFormatted(LogLevel::Warn, "TradingDesk: broker did not answer the Logout within {} ms; quitting anyway",
                     timeoutMs);
    return answered;
}

QWidget* TradingDesk::primaryChartWidget() const {
    if (chartGrabber_)
        return chartGrabber_();
    // The chart group sits beside this one; its canvas is found by class name.
    for (QWidget* w : window_.findChildren<QWidget*>())
        if (qstrcmp(w->metaObject()->className(), "quorvane::ChartCanvasV3") == 0)
            return w;
    return nullptr;
}

CaptureInputs TradingDesk::gatherCaptureInputs(const QString& tripSymbol) const {
    CaptureInputs in;
    in.nowMs = QDateTime::currentMSecsSinceEpoch();
    if (primaryChartWidget()) {
        in.hasChart = true;
        in.chartSymbol = window_.onScreenFocusSymbol();
        if (TimeframeBus* tf = window_.timeframeBus())
            in.chartTimeframe = tf->timeframe();
    }
    for (const QString& sym : {tripSymbol.toUpper(), in.chartSymbol.toUpper()}) {
        BookImbalanceSnap snap;
        if (!sym.isEmpty() && window_.core()->feed()->bookSnap(sym, &snap))
            in.books.insert(sym, snap);
    }
    // A contract's gamma and levels are its root's: "ESM6" is traded, "ES" carries the walls.
    in.gexSymbol = gexSymbolFor(tripSymbol);
    if (const auto& source = autoDeskGammaSource(); source && !in.gexSymbol.isEmpty()) {
        if (const GexCache* cache = source(window_)) {
            in.gexLevels = cache->gexLevelCache.value(in.gexSymbol);
            in.gexSummary = cache->gexSummaryCache.value(in.gexSymbol);
        }
    }
    const auto levelsOf = [](const QString& symbol) {
        QList<CaptureLevel> out;
        const QString key = isFuturesContractSymbol(symbol) ? gexSymbolFor(symbol) : symbol.toUpper();
        if (key.isEmpty())
            return out;
        for (const LevelObject& l : LevelsStore::instance().forSymbol(key))
            out.append(CaptureLevel{l.id, static_cast<int>(l.kind), l.price1, l.price2, l.note});
        return out;
    };
    in.tripLevels = levelsOf(tripSymbol);
    if (in.hasChart && !in.chartSymbol.isEmpty())
        in.chartLevels = levelsOf(in.chartSymbol);
    if (const EconSource& econ = econSource())
        in.hasEconPanel = econ(window_, &in.econ);
    return in;
}

TradingDesk::EconSource& TradingDesk::econSource() {
    static EconSource source;
    return source;
}

void TradingDesk::captureEntrySnapshot(qint64 tripId, const QStringList& vitals) {
    RoundTripTrade trip;
    if (tripId == 0 || !store_.trade(tripId, &trip) || !tripGetsCapture(trip.account))
        return;
    QJsonObject snap = buildEntrySnapshot(trip, gatherCaptureInputs(trip.symbol));
    if (!vitals.isEmpty())
        snap.insert(QStringLiteral("vitals"), QJsonArray::fromStringList(vitals));
    store_.setEntryContext(tripId, QString::fromUtf8(QJsonDocument(snap).toJson(QJsonDocument::Compact)));
}

void TradingDesk::captureBlackBox(qint64 tripId) {
    RoundTripTrade trip;
    // A trade whose write is still pending (a negative id) gets its black box in memory; the
    // retry writes it with the trade.
    if (tripId == 0 || !store_.trade(tripId, &trip) || !tripGetsCapture(trip.account))
        return;
    QJsonObject ctx = buildBlackBoxContext(trip, gatherCaptureInputs(trip.symbol));
    const TradeStore::ClosedEntryContext entry = store_.takeEntryContext(tripId);
    const QString entryText = entry.entryJson;
    const bool entryLost = entry.entryContextUnavailable;
    if (!entryText.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(entryText.toUtf8());
        ctx.insert(QStringLiteral("entry"), doc.isObject() ? doc.object() : QJsonObject());
    } else if (entryLost) {
        ctx.insert(QStringLiteral("entry"), QJsonObject{{QStringLiteral("unavailable"), true},
                                                        {QStringLiteral("reason"), QStringLiteral("restart")}});
    }
    QStringList shots;
    if (QWidget* chart = primaryChartWidget()) {
        const QString dir = TradeStore::blackBoxDir();
        QDir().mkpath(dir);
        const QImage image = chart->grab().toImage();
        const QString path = dir + QStringLiteral("/trade_%1.png").arg(tripId);
        if (!image.isNull() && image.save(path, "PNG"))
            shots << path;
    }
    store_.setBlackBox(tripId, shots, QString::fromUtf8(QJsonDocument(ctx).toJson(QJsonDocument::Compact)));
}

TradingDesk::~TradingDesk() = default;

TradingDesk* TradingDesk::of(const ShellHost& window) {
    return window.findChild<TradingDesk*>(QStringLiteral("tradingDesk"), Qt::FindDirectChildrenOnly);
}

TradingDesk& TradingDesk::ensure(ShellHost& window) {
    if (TradingDesk* d = of(window))
        return *d;
    TradeStore& store = TradeStore::instance();
    return *new TradingDesk(window, store.database(), store);
}

bool TradingDesk::riskLocked() const { return lockout_->locked(); }

bool TradingDesk::liveBrokerRoutingOnline() const { return session_ && session_->state() == FixSession::State::Online; }

bool TradingDesk::liveBrokerRouteAttached() const { return session_ && session_->state() != FixSession::State::OffLine; }

bool TradingDesk::brokerEndedSession() const {
    return brokerLoggedOut_ && session_ && session_->state() == FixSession::State::OffLine;
}

void TradingDesk::statusMessage(const QString& text, int ms) const {
    if (QStatusBar* bar = window_.statusBar())
        bar->showMessage(text, ms);
}

QString TradingDesk::brokerFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/broker.json");
}

void TradingDesk::setupFixSessionFromFile() {
    QString problem;
    QString brief;
    FixSessionConfig refused;
    const auto fromFile = FixSessionConfig::loadFromFile(brokerFilePath(), &problem, &brief, &refused);
    // A file refused for a control character still holds the trader's other settings: the session
    // keeps them undialled, so Broker Connections opens on them and a Save keeps them.
    const bool wasRefused =
        !fromFile && !problem.isEmpty() && !refused.host.isEmpty() && !refused.fieldWithControlCharacter().isEmpty();
    // A file set aside unread (a pipe, something far too large) is said where the trader looks.
    if (!problem.isEmpty()) {
        ToastManager::instance().push(ToastManager::Warn, tr_("Broker settings"), problem);
        statusMessage(brief.isEmpty() ? problem : brief, 8000);
    }
    const bool fixTest = qEnvironmentVariable("QUORVANE_FIX_TEST") == QLatin1String("1");
    if (wasRefused) {
        setupFixSession(refused, false);
        return;
    }
    setupFixSession(fromFile.value_or(FixSessionConfig{}), fromFile.has_value() || fixTest);
}

void TradingDesk::setupFixSession(const FixSessionConfig& config, bool autoConnect) {
    if (session_) {
        route_->attach(nullptr);
        session_->deleteLater();
        session_ = nullptr;
    }
    fixSessionLive_ = false;
    brokerLoggedOut_ = false;
    session_ = new FixSession(config, this);
    connect(session_, &FixSession::stateChanged, this, &TradingDesk::onStateChanged);
    connect(session_, &FixSession::sessionAlarm, this, &TradingDesk::onAlarm, Qt::QueuedConnection);
    connect(session_, &FixSession::reconciliationCompleted, this, &TradingDesk::onReconciliation);
    connect(session_, &FixSession::brokerRejected, this, [this](const QByteArray& id, const QByteArray& reason) {
        const auto row = route_->registry().byClOrdId(id);
        const QString why = QString::fromUtf8(reason);
        SquawkEngine::instance()->announceReject(row ? row->symbol : QString());
        if (row)
            statusMessage(tr_("Order rejected for %1 — %2")
                              .arg(row->symbol, why.isEmpty() ? tr_("broker rejected request") : why),
                          5000);
        else
            statusMessage(why.isEmpty() ? tr_("Broker rejected request") : tr_("Broker rejected request — %1").arg(why),
                          5000);
    });
    route_->attach(session_);
    emit routeStateChanged();
    if (autoConnect)
        session_->connectToBroker();
    else
        logFormatted(LogLevel::Info, "FixSession: constructed without auto-connect (no broker configured)");
}

void TradingDesk::onStateChanged(FixSession::State state) {
    const QString logoutText = session_ ? session_->peerLogoutText() : QString();
    if (state == FixSession::State::OffLine && !logoutText.isEmpty()) {
        // The broker's own words say how to get back on ("MsgSeqNum too low, expecting 55"). The
        // status bar cuts them short: they stand whole in the session's alarm and on the
        // connections window's FIX card until the next logon.
        statusMessage(
            tr_("%1 — the broker logged the session out: %2").arg(tr_(FixSession::customerStateText(state)), logoutText),
            4000);
    } else {
        statusMessage(tr_(FixSession::customerStateText(state)), 4000);
    }
    fixSessionLive_ = state == FixSession::State::Online;
    if (state != FixSession::State::OffLine)
        brokerLoggedOut_ = false;
    // The journal's AUTO-JOURNAL strip says whether live fills are journaling now.
    for (JournalWindow* journal : window_.findChildren<JournalWindow*>())
        journal->setBrokerSessionLive(fixSessionLive_);
    emit routeStateChanged();
}

void TradingDesk::onAlarm(FixSession::Alarm kind, const QString& text) {
    if (kind == FixSession::Alarm::BrokerLoggedOut && session_ && session_->state() == FixSession::State::OffLine) {
        brokerLoggedOut_ = true;
        emit routeStateChanged();
    }
    if (!FixSession::alarmIsCritical(kind)) {
        statusMessage(text, 8000);
        return;
    }
    openCriticalBox(tr_("Broker session"), text, QStringLiteral("broker-alarm"));
}

void TradingDesk::openCriticalBox(const QString& title, const QString& text, const QString& objectName) {
    SoundEngine::instance().play(SoundEngine::Error);
    // Window-modal and opened without a nested event loop, so a headless run never blocks; it
    // stays until the trader presses OK.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, &window_);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    alarmBoxes_.append(box);
    box->open();
}

void TradingDesk::onJournalSaving(bool saving, const QString& reason) {
    if (saving) {
        if (journalChip_)
            journalChip_->hide();
        if (journalAlarmed_)
            statusMessage(tr_("Journal: saving again"), 8000);
        journalAlarmed_ = false;
        return;
    }
    if (!journalChip_) {
        journalChip_ = new QPushButton(tr_("JOURNAL NOT SAVING"));
        journalChip_->setObjectName(QStringLiteral("journal-saving-chip"));
        journalChip_->setFlat(true);
        journalChip_->setCursor(Qt::PointingHandCursor);
        journalChip_->setFont(uiFont(9, QFont::Bold));
        journalChip_->setStyleSheet(
            QStringLiteral("QPushButton { color:%1; background:%2; border:none; border-radius:0; padding:1px 8px; }")
                .arg(kTextPrimary.name(QColor::HexRgb), kShortEdge.name(QColor::HexRgb)));
        connect(journalChip_, &QPushButton::clicked, this, [this] {
            if (!store_.saving())
                statusMessage(tr_("Journal not saving: %1").arg(store_.notSavingReason()), 8000);
        });
        if (QStatusBar* bar = window_.statusBar())
            bar->addPermanentWidget(journalChip_);
    }
    journalChip_->setToolTip(tr_("The journal is not saving: %1. Fills are held and retried in their order; none "
                                 "is counted as booked until it is in the file.")
                                 .arg(reason));
    journalChip_->show();
    if (journalAlarmed_)
        return;
    journalAlarmed_ = true;
    openCriticalBox(tr_("Journal"),
                    tr_("The journal is not saving: %1.\n\nFills are held and retried in their order; none is "
                        "counted as booked until it is in the file. The status bar shows JOURNAL NOT SAVING until "
                        "writing works again.")
                        .arg(reason),
                    QStringLiteral("journal-alarm"));
}

int TradingDesk::settleUnknownOrders() {
    int settled = 0;
    const QList<RegisteredOrder> unknown = route_->unknownOrders();
    if (unknown.isEmpty()) {
        statusMessage(tr_("No live order is unknown"), 4000);
        return 0;
    }
    for (const RegisteredOrder& o : unknown) {
        QMessageBox ask(QMessageBox::Question, tr_("Settle an unknown order"),
                        tr_("Order %1 (%2 %3 %4) may or may not be working at the broker. Look it up on the broker's "
                            "own screen: is it working there?")
                            .arg(QString::fromUtf8(o.clOrdId),
                                 o.side == 0 ? QStringLiteral("BUY") : QStringLiteral("SELL"), QString::number(o.qty),
                                 o.symbol),
                        QMessageBox::NoButton, &window_);
        QPushButton* working = ask.addButton(tr_("Working at the broker"), QMessageBox::YesRole);
        QPushButton* gone = ask.addButton(tr_("Not at the broker"), QMessageBox::NoRole);
        ask.addButton(tr_("Leave it unknown"), QMessageBox::RejectRole);
        ask.exec();
        if (ask.clickedButton() != working && ask.clickedButton() != gone)
            continue;
        QString why;
        if (route_->settleUnknown(o.clOrdId, ask.clickedButton() == working, &why))
            ++settled;
        statusMessage(why, 4000);
    }
    return settled;
}

QList<QWidget*> TradingDesk::openAlarms() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& b : alarmBoxes_)
        if (b && b->isVisible())
            out.append(b);
    return out;
}

bool TradingDesk::resetFixSequenceStore(bool confirm) {
    if (!session_)
        return false;
    if (confirm &&
        QMessageBox::question(
            &window_, tr_("Reset broker message numbers"),
            tr_("Reset this session's FIX message numbers to 1? Do this only after your broker has agreed to reset "
                "its side too; otherwise the broker will refuse or misread the next messages. The old file is kept "
                "beside the new one.")) != QMessageBox::Yes)
        return false;
    QString why;
    if (!session_->resetSequenceStore(&why)) {
        statusMessage(why, 8000);
        return false;
    }
    statusMessage(tr_("Broker message numbers reset to 1 — the old file is kept beside the new one"), 8000);
    return true;
}

void TradingDesk::onReconciliation(const FixSession::ReconcileReport& report) {
    if (report.verifiedClean()) {
        statusMessage(tr_("Broker book checked — it matches mine"), 4000);
        return;
    }
    if (!report.hasDifferences())
        return;
    QStringList lines;
    for (const auto& o : report.brokerOnly)
        lines << QStringLiteral("  working at the broker, not in my book: %1 %2")
                     .arg(QString::fromUtf8(o.clOrdId), o.symbol);
    for (const auto& o : report.localOnly)
        lines << QStringLiteral("  I show working, the broker doesn't: %1 %2")
                     .arg(QString::fromUtf8(o.clOrdId), o.symbol);
    for (const auto& p : report.posMismatch)
        lines << QStringLiteral("  %1 — the broker says %2").arg(p.symbol, sizeStr(p.netQty));
    for (const auto& id : report.unackedUnknown)
        lines << QStringLiteral("  %1 — not in the broker's snapshot (never sent, or already closed)")
                     .arg(QString::fromUtf8(id));
    QPointer<ShellHost> win(&window_);
    const QString details = lines.join(QLatin1Char('\n'));
    QTimer::singleShot(0, this, [win, details] {
        if (!win)
            return;
        auto* box =
            new QMessageBox(QMessageBox::Warning, QStringLiteral("Broker book check"),
                            QStringLiteral("Your broker's book and mine don't agree. I haven't changed anything "
                                           "— nothing was adopted, nothing was dropped."),
                            QMessageBox::Ok, win);
        box->setDetailedText(details);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

RiskLockout::DayMoney TradingDesk::riskOpenPnl() const {
    // The open figure the status bar's DAY readout adds in: the paper book's positions as well as
    // the live ones, or a paper trader $1,000 under water on an open position stayed unlocked
    // under a $500 limit until the loss was taken.
    const BookFigures f = openFigures();
    RiskLockout::DayMoney open;
    open.dollars = f.openPnl;
    open.foreign = f.foreignOpen;
    return open;
}

QVariantMap TradingDesk::openExposure(const QString& symbol) const {
    QVariantMap out{{QStringLiteral("hasPosition"), false},
                    {QStringLiteral("hasPnl"), false},
                    {QStringLiteral("openPnl"), 0.0},
                    {QStringLiteral("qty"), 0}};
    const QString key = symbol.trimmed().toUpper();
    if (key.isEmpty())
        return out;
    const LiveBookMap& book = route_->liveBook();
    if (const auto it = book.constFind(key); it != book.constEnd() && it->qty != 0) {
        out[QStringLiteral("hasPosition")] = true;
        out[QStringLiteral("qty")] = it->qty;
        const double mark = window_.lastTradePrice(key);
        if (it->hasBrokerPnl) {
            out[QStringLiteral("hasPnl")] = true;
            out[QStringLiteral("openPnl")] = it->brokerOpenPnl;
        } else if (const bool belowZero = canTradeBelowZero(key);
                   isMarketPrice(mark, belowZero) && isMarketPrice(it->avgPrice, belowZero) && !isUnpricedFuture(key)) {
            out[QStringLiteral("hasPnl")] = true;
            out[QStringLiteral("openPnl")] = contractMultiplier(key) * (mark - it->avgPrice) * it->qty;
        }
        return out;
    }
    const PaperDesk* paper = PaperDesk::of(window_);
    PaperTradingEngine* engine = paper ? paper->engine() : nullptr;
    if (!engine)
        return out;
    // The paper book keys by root or contract; the ladder may show either.
    for (const QString& k : tdPaperKeysOf(*engine, key)) {
        const PaperPosition p = engine->positionFor(k);
        if (p.quantity == 0)
            continue;
        out[QStringLiteral("hasPosition")] = true;
        out[QStringLiteral("qty")] = p.quantity;
        double mark = window_.lastTradePrice(key);
        if (!isMarketPrice(mark, canTradeBelowZero(key)))
            mark = p.markPrice;
        if (mark != 0 && p.averagePrice != 0 && !isUnpricedFuture(k)) {
            out[QStringLiteral("hasPnl")] = true;
            out[QStringLiteral("openPnl")] = contractMultiplier(k) * (mark - p.averagePrice) * p.quantity;
        }
        break;
    }
    return out;
}

TradingDesk::BookFigures TradingDesk::openFigures() const {
    BookFigures f;
    QSet<QString> counted;
    const LiveBookMap& live = route_->liveBook();
    for (auto it = live.constBegin(); it != live.constEnd(); ++it)
        if (it->qty != 0)
            counted.insert(it.key());
    if (const PaperDesk* paper = PaperDesk::of(window_); paper && paper->engine())
        for (const QString& k : paper->engine()->bookKeys())
            if (paper->engine()->positionFor(k).quantity != 0)
                counted.insert(k.toUpper());
    f.positions = static_cast<int>(counted.size());
    for (const QString& k : counted) {
        const QVariantMap exposure = openExposure(k);
        if (!exposure.value(QStringLiteral("hasPnl")).toBool()) {
            ++f.unpriced;
            continue;
        }
        const double open = exposure.value(QStringLiteral("openPnl")).toDouble();
        if (const QString currency = foreignCurrencyOf(k); !currency.isEmpty()) {
            f.foreignOpen[currency] += open;
        } else {
            f.openPnl += open;
            f.dollarPositions = true;
        }
    }
    return f;
}

TradingDesk::BookFigures TradingDesk::bookFigures() const {
    BookFigures f = openFigures();
    const qint64 now = lockout_->nowMs();
    // The session's realised result already holds what open trips realised by partial exits.
    f.foreignDay = f.foreignOpen;
    QMap<QString, double> foreignRealised;
    QList<RoundTripTrade> trips;
    double realised = RiskLockout::realizedThisSession(store_, now, nullptr, &foreignRealised, &trips);
    for (auto it = foreignRealised.constBegin(); it != foreignRealised.constEnd(); ++it) {
        realised -= it.value();
        f.foreignDay[it.key()] += it.value();
    }
    f.dayPnl = journalMoney(realised) + f.openPnl;
    // Drawdown over the trade day's closed trips in close order: the largest fall from a running
    // peak. The same day and trips as the day figure and the loss limit (from 18:00 New York,
    // wherever the desk is): from the machine's midnight it dropped the evening's trips, and on a
    // desk in Tokyo it turned in the middle of the New York morning.
    // The trips the day figure just counted, in close order.
    std::reverse(trips.begin(), trips.end());
    double run = 0;
    double peak = 0;
    for (const RoundTripTrade& t : trips) {
        // A trip of another currency brings only its fees, which are the account's.
        run += foreignCurrencyOf(t.symbol).isEmpty() ? t.netPnl : -t.fees;
        peak = std::max(peak, run);
        f.drawdown = std::max(f.drawdown, peak - run);
    }
    return f;
}

void TradingDesk::refreshAccountReadouts() {
    QLabel* pos = window_.positionReadout();
    if (!pos)
        return;
    const BookFigures f = bookFigures();
    // The captions in the trader's language, the figure as the terminal writes money.
    // Each other currency follows the dollars as a figure of its own ("+$120.00 +€450.00"); a
    // book of euro contracts alone reads in euros only.
    const auto money = [](const char* head, double v, const QMap<QString, double>& foreign, bool dollars) {
        const auto figure = [](double amount, const QString& currency) {
            return QLatin1Char(' ') + numtext::signedMoney(amount, currency);
        };
        QString text = tr_(head);
        if (dollars || foreign.isEmpty())
            text += figure(v, QString());
        for (auto it = foreign.constBegin(); it != foreign.constEnd(); ++it)
            text += figure(it.value(), it.key());
        return text;
    };
    const auto colour = [](QLabel* l, const QColor& c) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    };
    // The colour follows the figure the trader reads first, as the positions panel's total does:
    // a book of one other currency alone is painted by that figure, not by the empty dollars
    // ("OPEN -€250.00" in the long colour read as a winner).
    const auto shownSign = [](double dollars, const QMap<QString, double>& foreign, bool dollarsShown) {
        return (dollarsShown && dollars != 0) || foreign.size() != 1 ? dollars : foreign.first();
    };
    showLocaleText(pos, LocaleText([a0 = f.positions] { return tr_("Pos %1").arg(a0); }));
    // A position without a price yet (a book restored at a new start before its first print)
    // has no open figure: "+$0.00" read as a flat trade while it could be far under water.
    const auto unknown = [&](QLabel* l, const char* head) {
        l->setText(tr_(head) + QStringLiteral(" —"));
        colour(l, kTextMuted);
    };
    if (QLabel* open = window_.openPnlReadout()) {
        if (f.unpriced > 0) {
            unknown(open, QT_TR_NOOP("OPEN"));
        } else {
            open->setText(money(QT_TR_NOOP("OPEN"), f.openPnl, f.foreignOpen, f.dollarPositions));
            colour(open, shownSign(f.openPnl, f.foreignOpen, f.dollarPositions) >= 0 ? kLong : kShort);
        }
    }
    if (QLabel* day = window_.dayPnlReadout()) {
        if (f.unpriced > 0) {
            unknown(day, QT_TR_NOOP("DAY"));
        } else {
            const bool dayDollars = f.dollarPositions || std::fabs(f.dayPnl) > 1e-9;
            day->setText(money(QT_TR_NOOP("DAY"), f.dayPnl, f.foreignDay, dayDollars));
            colour(day, shownSign(f.dayPnl, f.foreignDay, dayDollars) >= 0 ? kLong : kShort);
        }
    }
    if (QLabel* dd = window_.drawdownReadout()) {
        // A drawdown is a loss from the peak; none at all reads "$0.00", not a loss of nothing.
        dd->setText(tr_("DD") + QLatin1Char(' ') + numtext::signedMoney(-f.drawdown, QString()));
        colour(dd, f.drawdown > 1e-9 ? kShort : kTextMuted);
    }
}

void TradingDesk::evaluateRiskLockout() {
    lockout_->evaluate(RiskLockout::realizedMoneyThisSession(store_, lockout_->nowMs()), riskOpenPnl());
}

void TradingDesk::restoreRiskLockout() {
    lockout_->restoreAtStart(RiskLockout::realizedMoneyThisSession(store_, lockout_->nowMs()));
}

int TradingDesk::cancelPaperRiskIncreasingOrders() {
    PaperDesk* paper = PaperDesk::of(window_);
    PaperTradingEngine* engine = paper ? paper->engine() : nullptr;
    if (!engine)
        return 0;
    int cancelled = 0;
    for (const QString& symbol : engine->symbolsWithExposure()) {
        // A bracket's legs protect the position and stay; the rest are weighed as the live
        // route's are: on a flat symbol either side opens a position, and an exit larger than the
        // position reverses it.
        QList<uint64_t> ids;
        QList<RiskLockout::WorkingOrder> working;
        for (const PaperOrder& o : engine->ordersFor(symbol)) {
            if (o.bracketChild)
                continue;
            ids << o.id;
            working.append({o.buy, double(o.quantity)});
        }
        for (const qsizetype i : RiskLockout::ordersAddingRisk(engine->positionFor(symbol).quantity, working))
            cancelled += engine->cancel(ids[i]) ? 1 : 0;
    }
    return cancelled;
}

int TradingDesk::flattenAllPositions() {
    // Only the paper book is flattened here; live broker positions are never closed by it, and
    // a session on its way back still holds them.
    const bool brokerLive = liveBrokerRouteAttached();
    // As the window records its own session events: only once start-up is over.
    if (window_.isStartupComplete())
        SessionEventLog::instance().record(SessionEventKind::Flatten, QString(), QStringLiteral("flatten all"));
    int closes = 0;
    int cancelOnly = 0;
    if (PaperDesk* paper = PaperDesk::of(window_); paper && paper->engine()) {
        PaperTradingEngine& engine = *paper->engine();
        for (const QString& symbol : engine.symbolsWithExposure()) {
            if (engine.positionFor(symbol).quantity != 0)
                ++closes;
            else
                ++cancelOnly;
            // The book's own step for the symbol: a coin's below the cent.
            engine.flatten(symbol, 0.0);
        }
    }
    const QString suffix =
        brokerLive
            ? QStringLiteral(" ") + tr_("— LIVE broker positions NOT touched (live flatten routing is not wired; use "
                                        "the broker)")
            : QString();
    if (closes + cancelOnly == 0) {
        statusMessage(tr_("Flatten All — paper book already clean%1").arg(suffix), brokerLive ? 8000 : 3000);
        return 0;
    }
    const QString body =
        closes == 0
            ? trCountArg("working orders cancelled on %1 symbol — no open positions",
                         "working orders cancelled on %1 symbols — no open positions", cancelOnly)
            : tr_("close orders submitted %1%2; fills confirm on tape")
                  .arg(trCountArg("for %1 position", "for %1 positions", closes),
                       cancelOnly >= 1 ? trCountArg(", working orders cancelled on %1 more",
                                                    ", working orders cancelled on %1 more", cancelOnly)
                                       : QString());
    statusMessage(tr_("Flatten All — %1%2").arg(body, suffix), brokerLive ? 8000 : 5000);
    logFormatted(LogLevel::Info,
                 "Flatten All — {} position close(s), {} cancel-only symbol(s) off the engine book (brokerLive={})",
                 closes, cancelOnly, brokerLive);
    return closes + cancelOnly;
}

void TradingDesk::applyRiskLockoutToLadders(bool locked) {
    // The ladders live in a group beside this one; they take the flag by name.
    for (QWidget* w : window_.findChildren<QWidget*>()) {
        if (qstrcmp(w->metaObject()->className(), "quorvane::DomV2Window") == 0)
            QMetaObject::invokeMethod(w, "setRiskLockout", Qt::DirectConnection, Q_ARG(bool, locked));
    }
}

void TradingDesk::layoutOverlay() {
    if (overlay_ && overlay_->isVisible()) {
        overlay_->setGeometry(window_.rect());
        overlay_->raise();
    }
}

void TradingDesk::showOverlay(double dayPnl, double limit) {
    if (!lockButton_) {
        lockButton_ = new QPushButton(tr_("LOSS LIMIT · LOCKED"));
        lockButton_->setObjectName(QStringLiteral("risk-lock-button"));
        lockButton_->setFlat(true);
        lockButton_->setCursor(Qt::PointingHandCursor);
        lockButton_->setFont(uiFont(9, QFont::Bold));
        lockButton_->setStyleSheet(
            QStringLiteral("QPushButton { color:%1; background:%2; border:none; border-radius:0; padding:1px 8px; }")
                .arg(kTextPrimary.name(QColor::HexRgb), kShortEdge.name(QColor::HexRgb)));
        connect(lockButton_, &QPushButton::clicked, this, [this] {
            evaluateRiskLockout();
            // A new trade day may have lifted the lock: the overlay is for a lock still on.
            if (!lockout_->locked())
                return;
            showOverlay(RiskLockout::dayResult(RiskLockout::realizedMoneyThisSession(store_, lockout_->nowMs()),
                                               riskOpenPnl()),
                        prefs::dailyLossLimit());
        });
        if (QStatusBar* bar = window_.statusBar())
            bar->addPermanentWidget(lockButton_);
    }
    lockButton_->show();
    if (!overlay_) {
        overlay_ = new QWidget(&window_);
        overlay_->setObjectName(QStringLiteral("risk-lockout-overlay"));
        overlay_->setAttribute(Qt::WA_StyledBackground, true);
        overlay_->setStyleSheet(QStringLiteral("#risk-lockout-overlay { background:rgba(8,8,12,205); }"));
        auto* col = new QVBoxLayout(overlay_);
        auto* row = new QHBoxLayout();
        QWidget* card = buildRiskLockoutCard(
            overlay_, [this] { flattenAllPositions(); },
            [this] {
                if (overlay_)
                    overlay_->hide();
            },
            [this] { window_.openPreferencesDialog(QStringLiteral("Risk")); });
        row->addStretch();
        row->addWidget(card);
        row->addStretch();
        col->addStretch();
        col->addLayout(row);
        col->addStretch();
    }
    if (QWidget* card = overlay_->findChild<QWidget*>(QStringLiteral("risk-lockout-card")))
        updateRiskLockoutCard(card, dayPnl, limit,
                              QSettings().value(QStringLiteral("risk/lockout_breached_at_ms"), 0).toLongLong());
    overlay_->setGeometry(window_.rect());
    overlay_->raise();
    overlay_->show();
    const QString unattended = qEnvironmentVariable("QUORVANE_UNATTENDED");
    if (!unattended.isEmpty() && unattended != QLatin1String("0")) {
        bool ok = false;
        const int secs = unattended.toInt(&ok);
        QPointer<QWidget> o(overlay_);
        QTimer::singleShot(ok && secs > 0 ? secs * 1000 : 30000, this, [o] {
            if (o)
                o->hide();
        });
    }
}

bool TradingDesk::entryRefused(const QString& action, const QString& symbol, bool buy, int qty,
                               RiskLockout::Book book) {
    // The day is weighed once a second; a fill or a print since then may have taken it past the
    // limit, and the entry sent in that second (the one right after a stop-out) is weighed on the
    // day as it stands now, not as it stood.
    evaluateRiskLockout();
    return lockout_->entryRefused(action, symbol, buy, qty, book);
}

int TradingDesk::ladderEntryVerdict(const QString& action, const QString& symbol, bool buy, int qty) {
    // Asked by the paper roads (the ladder, the ticket and chart on paper, the market line): an
    // exit is one of the paper position.
    if (entryRefused(action, symbol, buy, qty, RiskLockout::Book::Paper))
        return LadderRefusedByRisk;
    // A session on its way back still owns the orders: none of them lands on the paper book.
    if (liveBrokerRouteAttached())
        return LadderLiveRouteAttached;
    return LadderPass;
}

void registerTrading(AppCore& core) {
    setBrokerSessionLiveSource([](ShellHost& w) {
        const TradingDesk* desk = TradingDesk::of(w);
        return desk && desk->fixSessionLive();
    });
    ShellTables& t = core.tables();
    // The window's answers to the journal's signals that belong to this floor: the black box
    // of a closed trip, the entry snapshot of an opened one, the ticket's edge after a close.
    TradeStoreReactions& reactions = tradeStoreReactions(core);
    const auto deskOf = [](ShellHost& w) -> TradingDesk* {
        TradingDesk* d = TradingDesk::of(w);
        return d && &d->store() == &TradeStore::instance() ? d : nullptr;
    };
    reactions.closed.fill(TradeClosedReaction::BlackBox, [deskOf](ShellHost& w, qint64 id) {
        if (TradingDesk* d = deskOf(w))
            d->captureBlackBox(id);
    });
    reactions.closed.fill(TradeClosedReaction::EdgeRefresh, [](ShellHost& w, qint64) {
        for (OrderEntryWindow* ticket : w.findChildren<OrderEntryWindow*>())
            ticket->scheduleEdgeRefresh();
    });
    reactions.opened.fill(TradeOpenedReaction::EntrySnapshot, [deskOf](ShellHost& w, qint64 id) {
        CockpitVitalsWatch* vitals = CockpitVitalsWatch::of(w);
        const QStringList lines = vitals ? QStringList(vitals->takeLinesAtOpen(id)) : QStringList();
        if (TradingDesk* d = deskOf(w))
            d->captureEntrySnapshot(id, lines);
    });
    t.finalize.fill(FinalizeStep::FixSession, [](ShellHost& w) {
        TradingDesk& desk = TradingDesk::ensure(w);
        desk.setupFixSessionFromFile();
        // The broker sessions' home; no session is made until the trader asks for one.
        ensureBrokerSessions(w);
        // The restore waits for the start-up to settle, as the other deferred kicks do.
        QPointer<TradingDesk> guard(&desk);
        QTimer::singleShot(0, &desk, [guard] {
            if (guard)
                guard->restoreRiskLockout();
        });
    });
    // The trader's ways out of a stuck live route: settling unknown orders, and resetting a
    // refused sequence store once the broker has agreed.
    for (const auto& [id, title, run] :
         {std::tuple<const char*, const char*, void (*)(TradingDesk&)>{"broker.settleUnknownOrders",
                                                                       "Broker: settle unknown live orders",
                                                                       [](TradingDesk& d) { d.settleUnknownOrders(); }},
          std::tuple<const char*, const char*, void (*)(TradingDesk&)>{
              "broker.fixResetSequence", "Broker: reset the FIX message numbers (agreed with the broker)",
              [](TradingDesk& d) { d.resetFixSequenceStore(true); }}}) {
        Command command;
        command.id = QString::fromLatin1(id);
        command.title = QString::fromLatin1(title);
        command.category = QStringLiteral("Trading");
        QPointer<AppCore> corePtr(&core);
        // Bindings are copied through an init-capture: clang 14 refuses to capture them.
        command.action = [corePtr, run = run] {
            if (!corePtr)
                return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* win = qobject_cast<ShellHost*>(w); win && win->core() == corePtr)
                    if (TradingDesk* desk = TradingDesk::of(*win))
                        run(*desk);
        };
        CommandRegistry::instance().registerCommand(command);
    }
    // F2: the emergency close of the paper book.
    ActionTargets::of(core).windowActions.insert(QStringLiteral("trade.flattenAll"),
                                                 [](ShellHost& w) { TradingDesk::ensure(w).flattenAllPositions(); });
    t.quickStats.fill(QuickStatsStep::RiskLockout, [](ShellHost& w) {
        if (TradingDesk* desk = TradingDesk::of(w))
            desk->evaluateRiskLockout();
    });
    // The status bar's account readouts read the same books as the ladders' session box.
    t.quickStats.fill(QuickStatsStep::AccountReadouts, [](ShellHost& w) {
        if (TradingDesk* desk = TradingDesk::of(w))
            desk->refreshAccountReadouts();
    });
    t.resize.fill(ResizeStep::LockoutOverlay, [](ShellHost& w) {
        if (TradingDesk* desk = TradingDesk::of(w))
            desk->layoutOverlay();
    });
}

} // namespace quorvane
