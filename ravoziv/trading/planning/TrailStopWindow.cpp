// The trailing stop window's state, inputs and modify cycle; its painting is beside it.
#include "trading/planning/TrailStopWindow.h"

#include "core/FigureSpinBox.h"
#include "core/WrapRowLayout.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/fnv1a.h"
#include "core/numtext.h"
#include "market/PriceText.h"
#include "data/BarCache.h"
#include "market/Instruments.h"
#include "shell/SymbolBus.h"
#include "trading/planning/TrailLevels.h"
#include "core/ShownWords.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace quorvane {

namespace {

QLabel* mutedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color:#888;"));
    return label;
}

} // namespace

TrailStopWindow::TrailStopWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine) {
    // Narrow enough for the desk's right column: the controls go on to further lines and a
    // state that has no room beside its name stands under it.
    setMinimumSize(320, 560);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBg);
    setPalette(pal);
    buildUi();
    // The bus is optional; without one the symbol changes through the edit field alone.
    if (bus)
        connect(bus, &SymbolBus::symbolChanged, this, [this](const QString& s) {
            if (!s.trimmed().isEmpty())
                applySymbolChange(s);
        });
    startGatedRecompute(kRecomputeMs, [this] { onTick(); });
    // While armed the trail keeps its level fresh with the dock hidden too: a hidden trail that
    // stopped computing aged into refusals while still reading ARMED.
    m_armedTimer = new QTimer(this);
    m_armedTimer->setInterval(kRecomputeMs);
    // Acts only while hidden, because the gated recompute started above serves the visible panel;
    // without the test an armed, visible panel would tick twice per interval.
    connect(m_armedTimer, &QTimer::timeout, this, [this] {
        if (!isVisible())
            onTick();
    });
    // Comes after buildUi, since a recompute writes to the distance label and can reach the arm
    // checkbox.
    recompute();
}

TrailStopWindow::~TrailStopWindow() = default;

int TrailStopWindow::runTrailGateSelftest() { return runTrailGateCases(); }

// Hashes the bytes as given, so "aapl" and "AAPL" get different ids. The window passes symbols
// already put through trailSymbolKey.
uint64_t TrailStopWindow::symbolIdOf(const QString& symbol) {
    const QByteArray u = symbol.toUtf8();
    return fnv1a64(u.constData(), std::size_t(u.size()));
}

void TrailStopWindow::setBarSourceForTest(BarSource source) {
    m_source = std::move(source);
    recompute();
}

void TrailStopWindow::setClockForTest(Clock clock) { m_clock = std::move(clock); }

int64_t TrailStopWindow::now() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

// The condition groups as (steady clock set, or no test clock). A test that sets only the wall
// clock therefore drives ages and waits with it too.
int64_t TrailStopWindow::steadyNow() const { return m_steady.isSet() || !m_clock ? m_steady() : m_clock(); }

void TrailStopWindow::buildUi() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 43, 10, 10);
    v->setSpacing(6);
    // Each caption keeps to its field, and the pairs go on to a further line where a narrow
    // column (the desk's right one) has no room for them side by side.
    const auto pair = [this](const char* caption, QWidget* field) {
        auto* both = new QWidget(this);
        auto* h = new QHBoxLayout(both);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(mutedLabel(QString::fromUtf8(caption), both));
        h->addWidget(field);
        return both;
    };
    auto* row1 = new WrapRowLayout(6, 6);
    m_symbolEdit = new QLineEdit(m_symbol, this);
    m_symbolEdit->setMaxLength(8);
    m_symbolEdit->setFixedWidth(70);
    row1->addWidget(pair("Symbol", m_symbolEdit));
    // The entry order must match TrailMethod, because the current index is passed on as the method
    // number: entry 0 is AtrK, entry 4 PercentRetrace. A reordered list would silently compute
    // another method.
    m_methodCombo = new QComboBox(this);
    m_methodCombo->setFixedWidth(140);
    // Read by position; the names are shown in the trader's language.
    for (const char* method : {QT_TR_NOOP("ATR × K"), QT_TR_NOOP("Chandelier"), QT_TR_NOOP("Parabolic SAR"),
                               QT_TR_NOOP("Swing-low (N)"), QT_TR_NOOP("% retrace")})
        addWordChoice(m_methodCombo, method);
    row1->addWidget(pair("Method", m_methodCombo));
    // One field with several meanings: an ATR multiple for the first two methods, a percentage for
    // the retrace. Parabolic SAR and the swing method do not read it.
    m_kSpin = new FigureSpinBox(this);
    m_kSpin->setRange(0.1, 20);
    m_kSpin->setDecimals(2);
    m_kSpin->setValue(3.0);
    m_kSpin->setFixedWidth(70);
    row1->addWidget(pair("K / r / N", m_kSpin));
    m_lookbackSpin = new CountSpinBox(this);
    // The top value of 100 needs 105 bars, which fits in the 200 requested by kBarCount. The start
    // values here repeat the members' defaults, so the first recompute agrees with what the
    // controls show.
    m_lookbackSpin->setRange(2, 100);
    m_lookbackSpin->setValue(14);
    m_lookbackSpin->setFixedWidth(60);
    row1->addWidget(pair("Lookback", m_lookbackSpin));
    v->addLayout(row1);

    auto* row2 = new WrapRowLayout(6, 6);
    row2->pinLastRight = true;
    m_longRadio = new QRadioButton(QStringLiteral("Long"), this);
    m_longRadio->setStyleSheet(QStringLiteral("color:#3B82F6;"));
    m_longRadio->setChecked(true);
    m_shortRadio = new QRadioButton(QStringLiteral("Short"), this);
    m_shortRadio->setStyleSheet(QStringLiteral("color:#EF4444;"));
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_longRadio);
    group->addButton(m_shortRadio);
    // The pair helper lays its field out in a QHBoxLayout, which is what makes the cast below
    // valid; the second radio joins the same row under one caption.
    auto* sides = pair("Side", m_longRadio);
    static_cast<QHBoxLayout*>(sides->layout())->addWidget(m_shortRadio);
    row2->addWidget(sides);
    m_trailCheck = new QCheckBox(QStringLiteral("Trail working stop"), this);
    m_trailCheck->setToolTip(
        QStringLiteral("Let this panel move the position's protective stop to the computed level. "
                       "It only ever tightens — never loosens — and it stops on the first refusal."));
    row2->addWidget(m_trailCheck);
    m_distanceLabel = new QLabel(QStringLiteral("Distance: —"), this);
    m_distanceLabel->setStyleSheet(QStringLiteral("color:#C8CCD2;"));
    row2->addWidget(m_distanceLabel);
    v->addLayout(row2);
    // An empty widget that takes the remaining height; it only reserves the room for the painted
    // picture.
    auto* body = new QWidget(this);
    m_body = body;
    body->setMinimumHeight(260);
    v->addWidget(body, 1);

    // Connected after all controls exist and hold their start values: onParamsChanged reads every
    // one of them, so a signal during the set-up would reach pointers still null.
    connect(m_symbolEdit, &QLineEdit::editingFinished, this, &TrailStopWindow::onParamsChanged);
    connect(m_methodCombo, &QComboBox::currentIndexChanged, this, &TrailStopWindow::onParamsChanged);
    connect(m_kSpin, &QDoubleSpinBox::valueChanged, this, &TrailStopWindow::onParamsChanged);
    connect(m_lookbackSpin, &QSpinBox::valueChanged, this, &TrailStopWindow::onParamsChanged);
    // The group is exclusive, so a change of side always toggles the long button; connecting the
    // short one as well would run the handler twice.
    connect(m_longRadio, &QRadioButton::toggled, this, &TrailStopWindow::onParamsChanged);
    connect(m_trailCheck, &QCheckBox::toggled, this, &TrailStopWindow::onTrailArmToggled);
}

QString TrailStopWindow::distanceText() const { return m_distanceLabel->text(); }

// Both symbols are brought to the key form first, so case and outer blanks do not matter. Orders
// and positions that fail this test are ignored by the setters.
bool TrailStopWindow::matchesSymbol(const QString& s) const {
    return sameInstrument(trailSymbolKey(m_symbol), trailSymbolKey(s));
}

// Falls back to the window's own symbol while the position is unknown or flat, so closing a
// position on a dated contract also moves the trail back to the window's bars.
QString TrailStopWindow::barsSymbol() const {
    if (m_positionKnown && m_position.quantity != 0 && !m_positionSymbol.isEmpty())
        return m_positionSymbol;
    return m_symbol;
}

// Reads all controls whichever one changed, and stores them before the branch because both ways
// end in a recompute that uses them. An emptied symbol field becomes AAPL, and " aapl " is written
// back as "AAPL".
void TrailStopWindow::onParamsChanged() {
    QString s = trailSymbolKey(m_symbolEdit->text());
    if (s.isEmpty())
        s = QStringLiteral("AAPL");
    m_method = m_methodCombo->currentIndex();
    m_k = m_kSpin->value();
    m_n = m_lookbackSpin->value();
    m_long = m_longRadio->isChecked();
    if (s == m_symbol) {
        m_symbolEdit->setText(s);
        recompute();
    } else {
        applySymbolChange(s);
    }
}

// Forgets everything learned for the old symbol, including a modify in flight: with both the
// pending and the stopped-on id at 0, noteModifyResult ignores its late answer. The lockout and
// the kill switch stay, as they are not tied to a symbol here, and the disarm reason stays so the
// panel can still tell why the trail went off.
void TrailStopWindow::clearTradeState() {
    m_tradingArmed = false;
    m_bookKnown = false;
    m_positionKnown = false;
    m_orders.clear();
    m_position = PaperPosition{};
    m_positionSymbol.clear();
    m_stopId = 0;
    m_stopPrice = 0;
    m_stopTick = 0;
    m_stopCount = 0;
    m_unclassified = 0;
    m_pendingId = 0;
    m_pendingTarget = 0;
    m_pendingSentAt = 0;
    m_stoppedOn = 0;
    m_refusal.clear();
    m_lateAnswer = false;
    m_lastMovePrice = 0;
    m_lastMoveTime = 0;
    m_lastMoveSteady = 0;
    m_movesSent = 0;
}

// The order matters: the new symbol is stored and the old state cleared before the refresh is
// requested, so an owner that answers inside the emission passes matchesSymbol and its answer is
// not wiped. A blank symbol or the current one causes no disarm.
void TrailStopWindow::applySymbolChange(const QString& text) {
    const QString s = trailSymbolKey(text);
    if (s.isEmpty())
        return;
    const QString old = m_symbol;
    m_symbol = s;
    {
        const QSignalBlocker block(m_symbolEdit);
        m_symbolEdit->setText(s);
    }
    if (s != old) {
        setTrailArmed(false, QStringLiteral(QT_TR_NOOP("symbol changed")));
        clearTradeState();
        emit bookRefreshRequested(m_symbol);
    }
    recompute();
}

// Repeats the request at every tick while armed until both the orders and the position have
// arrived, so one unanswered request does not leave the trail waiting for good.
void TrailStopWindow::onTick() {
    recompute();
    if (m_trailArmed && (!m_bookKnown || !m_positionKnown))
        emit bookRefreshRequested(m_symbol);
}

// The old series and both flags are dropped first, so every early return below leaves no valid
// level; evaluateTrail then sets no target and sends nothing. Each path still runs evaluateTrail,
// which also watches for an unanswered modify.
void TrailStopWindow::recompute() {
    m_closes.clear();
    m_highs.clear();
    m_lows.clear();
    m_trail.clear();
    m_barsLoaded = false;
    m_levelValid = false;
    if (!m_engine && !m_source) {
        evaluateTrail();
        refreshPaintState();
        markContentDirty();
        return;
    }
    std::vector<QuorvaneBar> bars;
    BarCache::Served served;
    const QString symbol = barsSymbol();
    const uint64_t id = symbolIdOf(symbol);
    // Either source may throw. The emptied list then takes the same way out as too short a
    // history, and the exception does not reach the timer or the slot that called.
    try {
        if (m_source)
            bars = BarCache::instance().getWith([this, id] { return m_source(kBarCount, id); }, kBarCount, id,
                                                kMaxAgeMs, &served);
        else
            bars = BarCache::instance().get(m_engine, kBarCount, id, kMaxAgeMs, &served);
    } catch (...) {
        bars.clear();
    }
    // The default lookback of 14 needs 20 bars here.
    if (int(bars.size()) < trailMinimumBars(m_n)) {
        evaluateTrail();
        refreshPaintState();
        markContentDirty();
        return;
    }
    const TrailLevels t = computeTrailLevels(bars, m_method, m_k, m_n, m_long);
    m_closes = t.closes;
    m_highs = t.highs;
    m_lows = t.lows;
    m_trail = t.trail;
    m_lastClose = t.lastClose;
    m_lastBarTime = t.lastBarMs;
    m_barInterval = t.barIntervalMs;
    m_levelValid = t.levelValid;
    m_barsLoaded = true;
    // The cache's stored copy after an engine failure is shown but is no fresh computation:
    // the gate's staleness rail sees it age.
    if (!served.stale) {
        // Two readings of one moment: the wall time is what computedAtMs reports, the steady one
        // is what gateInput measures the level's age from.
        m_computedAt = now();
        m_computedSteady = steadyNow();
    }
    if (m_levelValid) {
        m_trailLevel = t.level;
        m_distance = t.distance;
        m_distancePct = t.distancePercent;
        showLocaleText(m_distanceLabel, LocaleText([a0 = priceDifferenceStr(m_distance, barsSymbol(), m_lastClose),
                                                    a1 = numtext::number(m_distancePct, 'f', 2)] {
                           return tr_("Distance: $%1 (%2%)").arg(a0, a1);
                       }));
    }
    evaluateTrail();
    refreshPaintState();
    // Marked without a condition, because new bars change the picture while the signature in
    // refreshPaintState, which does not contain them, may stay the same.
    markContentDirty();
}

// Finds the one stop the trail may move and leaves its id at 0 in every other case. It must run
// before the target is worked out, which uses the stop's tick, and before the verdict, since it
// can disarm.
void TrailStopWindow::resolveProtectiveStop() {
    const uint64_t previous = m_stopId;
    m_stopId = 0;
    m_stopPrice = 0;
    m_stopTick = 0;
    m_stopCount = 0;
    m_unclassified = 0;
    const int q = m_position.quantity;
    bool chosen = false;
    if (m_positionKnown && q != 0 && m_bookKnown) {
        for (const PaperOrder& o : m_orders) {
            // Only stops that would close the position count: sells for a long, buys for a short.
            if (o.kind != QLatin1String("STP") || o.buy != (q < 0))
                continue;
            ++m_stopCount;
            // A stop with no bracket tie is counted but never chosen, and a single one is enough
            // to withdraw the choice below.
            if (!o.bracketChild && o.bracketGroupId == 0) {
                ++m_unclassified;
            } else if (!chosen) {
                chosen = true;
                m_stopId = o.id;
                m_stopPrice = o.price;
                m_stopTick = o.tick;
            }
        }
    }
    // Two bracket stops give a count of 2 and no id; one bracket stop beside a loose one gives the
    // same. The counts are kept, as the gate and the disarm reason read them.
    if (m_stopCount != 1 || m_unclassified != 0) {
        m_stopId = 0;
        m_stopPrice = 0;
        m_stopTick = 0;
    }
    // Fires only when a stop found earlier is gone or has another id. With no previous stop, as
    // when the trail is armed before the orders arrive, finding the first one is no surprise and
    // the trail stays armed.
    if (m_trailArmed && previous != 0 && previous != m_stopId) {
        if (m_stopId != 0)
            setTrailArmed(false, QStringLiteral(QT_TR_NOOP("the protective stop was replaced")));
        else if (m_stopCount >= 2 || m_unclassified > 0)
            setTrailArmed(false, QStringLiteral(QT_TR_NOOP("the protective stop is no longer the only one")));
        else
            setTrailArmed(false, QStringLiteral(QT_TR_NOOP("the protective stop is no longer working")));
    }
}

// Copies the state into a plain record without changing anything, so the gate can be asked at any
// time.
TrailGateIn TrailStopWindow::gateInput(int64_t nowMs) const {
    TrailGateIn in;
    in.armed = m_trailArmed;
    in.disarmReason = m_disarmReason;
    in.killSwitch = m_killSwitch;
    in.riskLockout = m_riskLockout;
    in.tradingArmed = m_tradingArmed;
    in.positionKnown = m_positionKnown;
    in.positionQty = m_position.quantity;
    in.markValid = m_position.hasMark();
    in.markPrice = m_position.markPrice;
    in.markMs = m_position.lastMs;
    in.bookKnown = m_bookKnown;
    in.stopCount = m_stopCount;
    in.unclassifiedStops = m_unclassified;
    in.pendingModifyId = m_pendingId;
    in.trailLong = m_long;
    in.barsLoaded = m_barsLoaded;
    in.levelValid = m_levelValid;
    // The level's age and the time since the last move are waits, measured on the steady clock
    // and handed to the gate as the instants they make of its now: a machine clock set back an
    // hour left a level computed before it fresh for the hour, to move a stop on.
    const int64_t steady = steadyNow();
    // A level computed 7 000 ms ago on the steady clock becomes nowMs - 7 000, whatever the wall
    // clock did since. A value below 1 means never and passes through; converted, it would look
    // like a real instant.
    in.computedAtMs = m_computedAt < 1 ? m_computedAt : nowMs - (steady - m_computedSteady);
    in.lastBarMs = m_lastBarTime;
    in.barIntervalMs = m_barInterval;
    in.targetValid = m_targetValid;
    in.targetPrice = m_target;
    in.workingStopPrice = m_stopPrice;
    // Must choose the tick as evaluateTrail does, or the gate would judge the target on another
    // grid than the one it was snapped to.
    in.tickSize = m_stopTick > 0 ? m_stopTick : orderPriceRule(m_symbol, m_trailLevel).tick;
    in.lastMoveMs = m_lastMoveTime < 1 ? m_lastMoveTime : nowMs - (steady - m_lastMoveSteady);
    in.nowMs = nowMs;
    if (barsSymbol() != m_symbol)
        in.barsSymbol = barsSymbol();
    return in;
}

QString TrailStopWindow::trailGate(int64_t nowMs) const { return gateTrail(gateInput(nowMs)); }

// The one place that sends a modify. It settles an overdue answer, finds the stop, derives the
// target, asks the gate and then sends; the setters and recompute all end here, so any fresh input
// can trigger a move.
void TrailStopWindow::evaluateTrail() {
    const int64_t t = now();
    const int64_t steady = steadyNow();
    // Exactly 10 000 ms still waits. The id moves from pending to stopped-on and the late flag is
    // set, so noteModifyResult can still recognise an answer that comes afterwards.
    if (m_pendingId != 0 && steady - m_pendingSentAt > kUnansweredMs) {
        m_stoppedOn = m_pendingId;
        m_pendingId = 0;
        m_refusal = QStringLiteral(QT_TR_NOOP("no answer to the modify after %1s")).arg((steady - m_pendingSentAt) / 1000);
        m_lateAnswer = true;
        setTrailArmed(false, QStringLiteral(QT_TR_NOOP("modify went unanswered")));
    }
    resolveProtectiveStop();
    m_target = 0;
    m_targetValid = false;
    const int q = m_position.quantity;
    // No target while the chosen side differs from the position's: a short's level must not be
    // applied to a long's stop.
    if (m_levelValid && m_positionKnown && q != 0 && m_long == (q > 0)) {
        // A stop of no tick of its own trails in the symbol's step at the level: a coin's below
        // the cent, where a cent grid would move its stop to 0 or to a cent.
        const double tick = m_stopTick > 0 ? m_stopTick : orderPriceRule(m_symbol, m_trailLevel).tick;
        // With a tick of 0.25, a level of 4990.13 becomes 4990.00 for a long and 4990.25 for a
        // short. A NaN, or a price of 0 or less, gives no target.
        const double snapped = snapTrailLevel(m_trailLevel, tick, m_long);
        if (std::isfinite(snapped) && snapped > 0) {
            m_target = snapped;
            m_targetValid = true;
        }
    }
    // Asked after the steps above, so it sees a disarm or a changed stop from this same pass.
    m_gateVerdict = trailGate(t);
    if (m_gateVerdict.isEmpty() && m_stopId != 0 && m_targetValid) {
        // Kept so that the answer can be matched by order id, the price recorded as the last move,
        // and the wait measured. Nothing follows the emission, because a re-entrant call may have
        // changed the state by then.
        m_pendingId = m_stopId;
        m_pendingTarget = m_target;
        m_pendingSentAt = steady;
        // Recorded before the emission: an owner that answers inside it re-enters with the
        // modify already in flight.
        emit modifyOrderRequested(m_stopId, m_target);
    }
}

// Replaces the whole list. An empty list is still a known book, one without a stop, which differs
// from never having heard of it.
void TrailStopWindow::setWorkingOrders(const QString& symbol, const QList<PaperOrder>& orders) {
    if (!matchesSymbol(symbol))
        return;
    m_orders = orders;
    m_bookKnown = true;
    evaluateTrail();
    refreshPaintState();
}

void TrailStopWindow::setPosition(const QString& symbol, const PaperPosition& pos) {
    if (!matchesSymbol(symbol))
        return;
    // An unknown position counts as 0, so the first report after arming cannot pass for a flip.
    const int previous = m_positionKnown ? m_position.quantity : 0;
    // Taken before the position is stored; afterwards barsSymbol would already give the new
    // contract and the change would go unnoticed.
    const QString previousBars = barsSymbol();
    m_position = pos;
    m_positionKnown = true;
    m_positionSymbol = trailSymbolKey(symbol);
    // Disarms before evaluateTrail runs, so "position closed" stands as the reason;
    // resolveProtectiveStop would otherwise put the missing stop in its place. Going from long 2
    // to long 1 keeps the trail armed, going to short 1 does not.
    if (m_trailArmed) {
        if (pos.quantity == 0)
            setTrailArmed(false, QStringLiteral(QT_TR_NOOP("position closed")));
        else if (previous != 0 && (pos.quantity > 0) != (previous > 0))
            setTrailArmed(false, QStringLiteral(QT_TR_NOOP("position flipped side")));
    }
    // A position on a dated contract moves the trail onto that contract's bars.
    if (barsSymbol() != previousBars)
        recompute();
    else
        evaluateTrail();
    refreshPaintState();
}

// Repeated values return early. Losing the armed state switches the trail off, and getting it back
// does not switch it on again: that takes a new tick of the checkbox.
void TrailStopWindow::setTradingArmed(bool armed) {
    if (armed == m_tradingArmed)
        return;
    m_tradingArmed = armed;
    if (!armed && m_trailArmed)
        setTrailArmed(false, QStringLiteral(QT_TR_NOOP("trading disarmed")));
    evaluateTrail();
    refreshPaintState();
}

// Disarms before the evaluation, so no modify leaves in the pass that brings the lockout. Lifting
// it does not arm the trail again.
void TrailStopWindow::setRiskLockout(bool on) {
    if (on == m_riskLockout)
        return;
    m_riskLockout = on;
    if (on && m_trailArmed)
        setTrailArmed(false, QStringLiteral(QT_TR_NOOP("risk lockout")));
    evaluateTrail();
    refreshPaintState();
}

// Same pattern as the lockout: engaging disarms first, releasing only renews the verdict.
void TrailStopWindow::setKillSwitch(bool on) {
    if (on == m_killSwitch)
        return;
    m_killSwitch = on;
    if (on && m_trailArmed)
        setTrailArmed(false, QStringLiteral(QT_TR_NOOP("kill switch engaged")));
    evaluateTrail();
    refreshPaintState();
}

// Clears the late flag, so a later success for the same order no longer wipes the refusal; it then
// stays on show until the trail is armed again.
void TrailStopWindow::refusalPath(uint64_t orderId, const QString& reason) {
    m_stoppedOn = orderId;
    m_refusal = reason.trimmed().isEmpty() ? QStringLiteral(QT_TR_NOOP("the modify was refused (no reason given)"))
                                           : reason.trimmed();
    m_lateAnswer = false;
    setTrailArmed(false, QStringLiteral(QT_TR_NOOP("stop move refused")));
}

// An answer counts for the modify in flight or for the order the trail last stopped on; any other
// id is ignored. A refusal takes the same path in both cases.
void TrailStopWindow::noteModifyResult(quint64 orderId, bool ok, const QString& reason) {
    if (m_pendingId != 0 && m_pendingId == orderId) {
        m_pendingId = 0;
        if (ok) {
            // The price that was requested, taken from the stored target, as the answer carries
            // none.
            m_lastMovePrice = m_pendingTarget;
            m_lastMoveTime = now();
            m_lastMoveSteady = steadyNow();
            ++m_movesSent;
        } else {
            refusalPath(orderId, reason);
        }
    } else if (m_stoppedOn != 0 && m_stoppedOn == orderId) {
        if (!ok) {
            refusalPath(orderId, reason);
        } else if (m_lateAnswer) {
            m_stoppedOn = 0;
            m_refusal.clear();
            m_lateAnswer = false;
            // Written directly, because setTrailArmed records a reason only when it goes from
            // armed to disarmed, and the timeout has already disarmed the trail.
            m_disarmReason = QStringLiteral(QT_TR_NOOP("the modify landed late - re-arm to continue"));
        }
    } else {
        return;
    }
    // Renews the verdict without evaluateTrail, so an answer given inside the emission does not
    // send the next modify from this call; that waits for the next evaluation.
    m_gateVerdict = trailGate(now());
    refreshPaintState();
}

// Arming takes the side from an open position, overriding the radio buttons. Their signals are
// blocked, so m_long is set by hand and onParamsChanged does not run halfway through. With a flat
// or unknown position the trader's choice stands.
void TrailStopWindow::onTrailArmToggled(bool on) {
    if (on && m_positionKnown && m_position.quantity != 0) {
        const bool isLong = m_position.quantity > 0;
        const QSignalBlocker a(m_longRadio);
        const QSignalBlocker b(m_shortRadio);
        m_longRadio->setChecked(isLong);
        m_shortRadio->setChecked(!isLong);
        m_long = isLong;
    }
    // Before the recompute, so that its evaluation already sees the new state and may send at
    // once. A disarm by hand carries no reason.
    setTrailArmed(on, QString());
    recompute();
    if (on)
        emit bookRefreshRequested(m_symbol);
    refreshPaintState();
}

void TrailStopWindow::setTrailArmed(bool on, const QString& reason) {
    const bool was = m_trailArmed;
    m_trailArmed = on;
    {
        // Without the block, setting the checkbox from code would call onTrailArmToggled again.
        const QSignalBlocker block(m_trailCheck);
        m_trailCheck->setChecked(on);
    }
    // Symbol and side are locked while armed; method, K and lookback stay open, and a change to
    // them feeds the next level.
    m_longRadio->setEnabled(!on);
    m_shortRadio->setEnabled(!on);
    m_symbolEdit->setEnabled(!on);
    if (on) {
        // Arming starts with a clean slate, but a modify still in flight is kept through arming
        // and disarming, so its answer is still matched.
        m_stoppedOn = 0;
        m_refusal.clear();
        m_lateAnswer = false;
        m_disarmReason.clear();
        m_armedTimer->start();
    } else {
        // Keeps the first reason: a refusal that arrives after "modify went unanswered" does not
        // replace it.
        if (was)
            m_disarmReason = reason;
        m_armedTimer->stop();
    }
}

void TrailStopWindow::refreshPaintState() {
    // The texts go in through a single nine-argument call, which replaces all places at once, so a
    // percent sign and digit inside a verdict or refusal is not taken for a place.
    const QString sig =
        QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
            .arg(QString::number(m_trailArmed ? 1 : 0), QString::number(m_stopId), numtext::number(m_stopPrice, 'f', 4),
                 numtext::number(m_target, 'f', 4), m_gateVerdict, m_refusal, QString::number(m_movesSent),
                 numtext::number(m_lastMovePrice, 'f', 4), QString::number(m_positionKnown ? m_position.quantity : 0));
    // Setters can call this freely, as an unchanged signature asks for no repaint.
    if (sig != m_paintSignature) {
        m_paintSignature = sig;
        markContentDirty();
    }
}

} // namespace quorvane
