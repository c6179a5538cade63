// The drill's own paper book: its fills from the replayed prints, the trader's orders from the
// ladder, the chart and the chips, every fill booked into the journal under account "SIM"
// and the window's owner name, the session and attempt tags of its trips, and RUN IT AGAIN.
#include "film/GameFilmWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "chart/ChartParts.h"
#include "chart/ChartEvents.h"
#include "chart/PaperTradingLayer.h"
#include "chart/ChartLayerList.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "film/FilmBook.h"
#include "film/FilmEvaluation.h"
#include "film/FilmKit.h"
#include "journal/TradeStore.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "orderflow/LadderWidget.h"
#include "selftest/FixedClock.h"
#include "trading/paper/PaperTradingEngine.h"
#include "voice/SoundEngine.h"
#include "core/ShownWords.h"

#include <QDateTime>

namespace quorvane {

namespace {

const QString& simAccount() {
    static const QString account = QStringLiteral("SIM");
    return account;
}

// A finished tape prints nothing more: a closing market order would rest there for ever (and
// fill at the window's first print if the film were played again), so the close is at the
// last print, as the session's end closes.
void flattenOnTape(PaperTradingEngine* engine, const ReplayFeed* feed, const QString& symbol, double tick) {
    if (feed->state() == ReplayFeed::Finished)
        engine->closeAtLastPrint(symbol, tick);
    else
        engine->flatten(symbol, tick);
}

} // namespace

void GameFilmWindow::wireSim() {
    PaperTradingEngine* engine = m_simEngine;
    connect(m_feed, &ReplayFeed::tick, engine,
            [engine](const QString& symbol, double price, double size, bool isBuy, qint64) {
                engine->onReplayTrade(symbol, price, size, isBuy);
            });
    connect(m_feed, &ReplayFeed::tick, this, [this](const QString& symbol, double price, double, bool, qint64 ms) {
        m_store.onTickFor(simAccount(), symbol, price, m_simOwner, ms);
    });
    connect(engine, &PaperTradingEngine::bracketArmed, this, [this](const QString& symbol, double stop, double target) {
        m_store.recordBracket(symbol, stop, target, simAccount(), m_simOwner);
    });
    connect(engine, &PaperTradingEngine::filled, this, &GameFilmWindow::bookSimFill);
    connect(&m_store, &TradeStore::tradeClosed, this, &GameFilmWindow::tagClosedTrip);
    connect(engine, &PaperTradingEngine::orderBookChanged, this, [this](const QString& symbol) {
        const QList<PaperOrder> orders = m_simEngine->ordersFor(symbol);
        m_ladder->setWorkingOrders(orders);
        m_chart->layers().get<PaperTradingLayer>().setOrders(orders);
    });
    connect(engine, &PaperTradingEngine::positionChanged, this, &GameFilmWindow::showSimPosition);
    connect(m_ladder, &LadderWidget::orderClickRequested, this,
            [this](const QString& symbol, bool buy, int qty, double price, int tp, int sl, double tick, int mode) {
                simSubmit(symbol, buy, qty, price, false, tp, sl, tick, mode);
            });
    connect(m_ladder, &LadderWidget::marketOrderRequested, this,
            [this](const QString& symbol, bool buy, int qty, int tp, int sl, double tick, int mode) {
                simSubmit(symbol, buy, qty, 0.0, true, tp, sl, tick, mode);
            });
    connect(m_ladder, &LadderWidget::flattenRequested, this, [this](const QString& symbol) {
        SoundEngine::instance().play(SoundEngine::Flatten);
        // The session's own tick prices the closing order, not a fixed quarter point.
        flattenOnTape(m_simEngine, m_feed, symbol, tickSizeForSymbol(symbol));
    });
    connect(m_ladder, &LadderWidget::cancelOrderRequested, engine, [engine](qulonglong id) { engine->cancel(id); });
    connect(&m_chart->events(), &ChartEvents::cancelOrderRequested, engine,
            [engine](quint64 id) { engine->cancel(id); });
    // After the book and the journal have had the print: an evaluation marks to it.
    connect(m_feed, &ReplayFeed::tick, this,
            [this](const QString&, double price, double, bool, qint64 tMs) { m_eval->onPrint(price, tMs); });
}

void GameFilmWindow::simSubmit(const QString& symbol, bool buy, int qty, double price, bool market, int targetTicks,
                               int stopTicks, double tick, int bracketMode) {
    if (!m_simEngine || qty <= 0 || symbol.isEmpty())
        return;
    if (!m_eval->allows(symbol, buy, qty))
        return;
    SoundEngine::instance().play(SoundEngine::OrderSubmit);
    m_simEngine->submit(symbol, buy, qty, price, market, targetTicks, stopTicks, tick,
                        BracketMode(std::clamp(bracketMode, 0, 2)));
}

void GameFilmWindow::simMarket(bool buy) {
    if (m_mode != Mode::Drill || !m_simEngine)
        return;
    simSubmit(m_symbol, buy, m_qtySpin ? m_qtySpin->value() : 1, 0.0, true, 0, 0, m_tickSize, 0);
}

void GameFilmWindow::simFlattenAll() {
    if (m_mode != Mode::Drill || !m_simEngine)
        return;
    SoundEngine::instance().play(SoundEngine::Flatten);
    flattenOnTape(m_simEngine, m_feed, m_symbol, m_tickSize);
}

void GameFilmWindow::bookSimFill(const QString& symbol, bool buy, int qty, double price, const QString& kind,
                                 bool bracketLeg) {
    const QString side = buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    ensureSimSessionTag();
    ensureAttemptTag();
    // A trip takes the setup declared when it opens; declaring later never re-labels it.
    if (m_simNetQty == 0)
        m_tripSetup = m_declaredSetup;
    // The journal times a drill's fill on the tape, where it traded: the trip reads the replayed
    // day and its hold at the tape's pace, not the moment and speed it was drilled at. A scrub
    // back while the trip is open never makes it close before it opened.
    const int64_t tapeMs = m_feed->cursorUs() / 1000;
    int64_t stampMs = tapeMs > 0 ? tapeMs : fixedOrWallNowMs();
    if (m_simNetQty != 0)
        stampMs = std::max(stampMs, m_lastSimFillMs);
    m_lastSimFillMs = stampMs;
    m_simNetQty += buy ? qty : -qty;
    m_bookingFill = true;
    m_store.recordFillAt(symbol, side, qty, price, 0.0, QString(), 0.0, simAccount(), stampMs, QString(), QString(), 0,
                         m_simOwner);
    m_bookingFill = false;
    m_attemptFills.append({tapeMs, price, qty, buy});
    if (m_closing)
        return;
    m_eval->onFill(buy, qty, price);
    if (bracketLeg && kind == QLatin1String("STP"))
        SoundEngine::instance().play(SoundEngine::OrderStopHit);
    else if (bracketLeg && kind == QLatin1String("LMT"))
        SoundEngine::instance().play(SoundEngine::OrderTargetHit);
    else
        SoundEngine::instance().play(SoundEngine::OrderFilled);
}

void GameFilmWindow::tagClosedTrip(qint64 tradeId) {
    if (!m_bookingFill || m_simSessionTagId <= 0)
        return;
    RoundTripTrade t;
    if (!m_store.trade(tradeId, &t) || t.account.compare(simAccount(), Qt::CaseInsensitive) != 0)
        return;
    m_sessionTripIds.insert(tradeId);
    if (!t.tagIds.contains(m_simSessionTagId))
        m_store.toggleTag(tradeId, m_simSessionTagId);
    if (m_attemptTagId > 0 && !t.tagIds.contains(m_attemptTagId))
        m_store.toggleTag(tradeId, m_attemptTagId);
    if (m_tripSetup.named() && (t.playbookSnapshotId == -1 || t.playbookNodeId == 0))
        m_store.setPlaybookLink(tradeId, m_tripSetup.playbookId, m_tripSetup.nodeId, m_tripSetup.label,
                                m_tripSetup.colorIndex);
    if (!m_closing && m_scorecardFrame && !m_scorecardFrame->isHidden())
        refreshScorecard();
}

void GameFilmWindow::showSimPosition(const QString& symbol) {
    const PaperPosition pos = m_simEngine->positionFor(symbol);
    m_ladder->setPaperPosition(pos);
    m_chart->layers().get<PaperTradingLayer>().setPosition(pos);
    // The readout follows once per turn of the event loop: a burst of replayed prints moves the
    // open points of every one of them, and the trader reads the last.
    if (!m_positionLabel || m_positionLabelQueued)
        return;
    m_positionLabelQueued = true;
    QTimer::singleShot(0, this, [this, symbol] {
        m_positionLabelQueued = false;
        writePositionLabel(symbol);
    });
}

void GameFilmWindow::writePositionLabel(const QString& symbol) {
    const PaperPosition pos = m_simEngine->positionFor(symbol);
    const int d = decimalsForTick(tickSizeForSymbol(symbol));
    if (pos.quantity != 0) {
        const double open = pos.hasMark() ? (pos.markPrice - pos.averagePrice) * pos.quantity : 0.0;
        showLocaleText(m_positionLabel, LocaleText([a0 = pos.quantity > 0 ? QStringLiteral("+") : QString(),
                                                    a1 = pos.quantity, a2 = priceStrForSymbol(pos.averagePrice, symbol),
                                                    a3 = numtext::number(open, 'f', d)] {
                           return tr_("%1%2 @ %3 · u %4pt").arg(a0).arg(a1).arg(a2).arg(a3);
                       }));
        m_positionLabel->setStyleSheet(QStringLiteral("color:%1; font-size:9px; font-weight:600;")
                                           .arg(QLatin1String(pos.quantity > 0 ? film::kBlue : film::kRed)));
        return;
    }
    showLocaleText(m_positionLabel,
                   LocaleText([a0 = numtext::number(pos.realized, 'f', d)] { return tr_("FLAT · r %1pt").arg(a0); }));
    m_positionLabel->setStyleSheet(QStringLiteral("color:%1; font-size:9px;").arg(QLatin1String(film::kGrey)));
}

void GameFilmWindow::pushSimBookToViews() {
    const QList<PaperOrder> orders = m_simEngine->ordersFor(m_symbol);
    const PaperPosition pos = m_simEngine->positionFor(m_symbol);
    m_ladder->setWorkingOrders(orders);
    m_ladder->setPaperPosition(pos);
    m_chart->layers().get<PaperTradingLayer>().setOrders(orders);
    m_chart->layers().get<PaperTradingLayer>().setPosition(pos);
}

int GameFilmWindow::findOrCreateTag(const QString& name) {
    for (const JournalTag& tag : m_store.tags())
        if (tag.name == name)
            return tag.id;
    return m_store.createTag(name, JournalTag::Context, 10, 0);
}

int GameFilmWindow::ensureSimSessionTag() {
    if (m_simSessionTagId > 0)
        return m_simSessionTagId;
    const QString day = QDateTime::fromMSecsSinceEpoch(m_fromMs).toString(QStringLiteral("yyyy-MM-dd"));
    m_simSessionTagId = findOrCreateTag(QStringLiteral("SIM %1").arg(day));
    return m_simSessionTagId;
}

int GameFilmWindow::ensureAttemptTag() {
    if (m_attemptTagId > 0)
        return m_attemptTagId;
    const QString start = QDateTime::fromMSecsSinceEpoch(m_fromMs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    m_attemptTagId = findOrCreateTag(QStringLiteral("SIM %1 #%2").arg(start).arg(m_attempt));
    while (m_attemptTagIds.size() < m_attempt)
        m_attemptTagIds.append(0);
    m_attemptTagIds[m_attempt - 1] = std::max(0, m_attemptTagId);
    return m_attemptTagId;
}

TradeFilter GameFilmWindow::attemptFilter(int attempt) const {
    TradeFilter f;
    f.tagIds = {m_attemptTagIds.value(attempt - 1)};
    f.symbol = m_symbol;
    f.account = simAccount();
    // The same drill drilled again books onto the same tags at the same tape times: this
    // session's trips are the ones this window closed.
    f.ids = m_sessionTripIds;
    f.includeOpen = false;
    return f;
}

void GameFilmWindow::runItAgain() {
    if (m_mode != Mode::Drill || !m_simEngine || m_symbol.isEmpty() || m_barReplayActive)
        return;
    const ReplayFeed::State state = m_feed->state();
    if (state == ReplayFeed::Idle || state == ReplayFeed::Loading || state == ReplayFeed::Error)
        return;
    m_feed->pause();
    // The attempt ends flat at its last print, as a session end does: a market order would rest
    // on a paused or quiet tape, be cancelled with the rest and carry the position, and its open
    // trip, into the next attempt.
    m_simEngine->closeAtLastPrint(m_symbol, m_tickSize);
    ++m_attempt;
    if (!m_myTapeOn)
        m_lanes.setFills(m_attemptFills);
    m_attemptFills.clear();
    pushGhostsToChart();
    setSession(m_symbol, m_fromMs, m_toMs, m_sessionLabel);
    m_partialBadge->setToolTip(film::partialTapeTip(m_feed->isCutShort()));
    m_partialBadge->setVisible(m_feed->isTruncated() || m_feed->isClamped());
    m_noTapeBadge->setVisible(m_feed->ticks().isEmpty());
    onDepthLoaded(int(m_feed->depthSnaps().size()), false);
    pushSimBookToViews();
    const QList<ReplayFeed::DepthSnap>& snaps = m_feed->depthSnaps();
    const bool noBookAtStart = snaps.isEmpty() || snaps.first().tUs / 1000 > m_feed->fromMs();
    ensureDomGrid(m_feed->ticks().isEmpty() ? 0.0 : m_feed->ticks().first().price, m_book->loaded() && noBookAtStart);
    seekFeed(m_feed->fromMs());
    m_feed->play();
}

} // namespace quorvane
