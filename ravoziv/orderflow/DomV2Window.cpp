// The ladder's spine: construction, the settings it keeps, the simple setters, the column
// preferences, the frame pacing and the paint entry. Ingest, layout, order entry and the
// scene live in the DomV2Window_*.cpp files beside this one.
#include "market/Instruments.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "orderflow/LadderCumDepthColumn.h"
#include "orderflow/LadderGexBand.h"
#include "orderflow/LadderPressureColumn.h"
#include "orderflow/LadderReconTapeColumn.h"
#include "orderflow/LadderColumnList.h"
#include "orderflow/LadderSideColumn.h"
#include "orderflow/LadderTapeStrip.h"
#include "orderflow/LadderVolumeBucketsStrip.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/FrameClock.h"
#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomRowGeometry.h"
#include "orderflow/PanelHeader.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkSurface.h"
#include "render/gpu/GpuProbe.h"
#include "render/gpu/SkiaGlCanvas.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace {

struct DomColumnDef {
    const char* id;
    const char* label;
    bool visible;
};

constexpr DomColumnDef kDomColumnDefs[] = {
    {"depthProfile", QT_TR_NOOP("Depth Profile (right gutter)"), true},
    {"gexLevels", QT_TR_NOOP("Gamma Levels overlay"), true},
    {"volumeBuckets", QT_TR_NOOP("Volume Buckets"), false},
    {"tapeStrip", QT_TR_NOOP("Tape (last trades)"), false},
    {"reconTape", QT_TR_NOOP("Reconstructed tape (beta)"), false},
    {"cumDepth", QT_TR_NOOP("Cumulative depth (\u03a3 from inside)"), false},
};

} // namespace

// ---------------------------------------------------------------------------------------
// Free functions.

int tradeQtyCap() {
    const int v = prefs::riskQuantityCap("risk/max_order_qty");
    return v <= 0 ? 10 : v;
}

std::vector<int> qtyPresetLadder(const int* presets, int count, int cap) {
    if (cap < 2)
        cap = 1;
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        if (presets[i] > 0 && presets[i] < cap)
            out.push_back(presets[i]);
    out.push_back(cap);
    return out;
}

// ---------------------------------------------------------------------------------------
// Profiling.

bool DomV2Window::profilingEnabled() {
    static const bool on = qEnvironmentVariableIsSet("QUORVANE_DOMPROF");
    return on;
}

QString DomV2Window::profSummary() const { return m_d->sectionTimes.summary(); }

// ---------------------------------------------------------------------------------------
// Construction.

DomV2Window::State::State(DomV2Window* window)
    : owner(window), seed([this](const HistoricalTick& t) { foldSeedTick(t); }, window),
      footprint([this] { return rowWin.tickSize; }, window),
      renko([this] { return !minimalMode && owner->isVisible(); }, [this] { return rowWin.tickSize; }, nullptr) {}

DomV2Window::DomV2Window(EngineHandle* engine, QWidget* parent)
    : LadderWidget(parent), m_d(std::make_unique<State>(this)) {
    m_d->engine = engine;
    connect(&m_d->renko, &LadderRenkoFeed::changed, this, [this] {
        m_d->pacing.needsRepaint = true;
        update();
    });
    connect(&m_d->footprint, &LadderFootprintBars::historyArrived, this,
            [this](const QString& symbol, const QList<HistoricalTick>& ticks) { m_d->foldFootprintHistory(symbol, ticks); });
    connect(&m_d->footprint, &LadderFootprintBars::changed, this, [this] {
        m_d->session.markDirty();
        m_d->pacing.needsRepaint = true;
        update();
    });
    connect(&m_d->seed, &LadderSessionSeed::folded, this, [this] { m_d->session.updateVwap(); });
    connect(&m_d->seed, &LadderSessionSeed::changed, this, [this] {
        m_d->session.markDirty();
        m_d->pacing.needsRepaint = true;
        update();
    });
    const bool light = currentThemeRef() == Theme::Light;
    applyDomPalette(light);
    hdr::applyHeaderPalette(light);

    setWindowTitle(tr_("DOM"));
    // A small floor only: the ladder lays its rows out in whatever height its dock gives it,
    // and a large minimum would make the dock scroll it to its top, away from the market.
    setMinimumSize(kDomMinimumWidth, kDomMinimumHeight);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_d->header.setStreamMasked(hideTradeModeLabels());
    m_d->readSettings();
    m_d->applySymbolConstants();
    m_d->seed.setLiveStartMs(domNowMs());
    // A stored renko brick starts its refresh once the ladder is up (and, usually, shown).
    if (m_d->footprintPanel.brick() > 0)
        QTimer::singleShot(0, this, [this] { restartRenko(); });

    m_d->rowWin.rows.assign(static_cast<size_t>(m_d->rowWin.rowCount), LadderRow{});
    m_d->rowWin.layoutValid = false;
    m_d->session.markDirty();

    buildActionButtons();

    // The pacing's timer, armed for the moment the next frame may be due rather than beating at
    // 16 ms: most beats found nothing to paint, each a wake of the window thread.
    m_d->pacing.frameTimer = new FrameTimer(this);
    m_d->pacing.frameTimer->setSingleShot(true);
    connect(m_d->pacing.frameTimer, &FrameTimer::timeout, this, &DomV2Window::frameTick);
    m_d->pacing.needsRepaint.onRaise([this] { scheduleFrame(); });

    maybeStartGpuRender();
    connect(GpuProbe::notifier(), &GpuProbeNotifier::verdictReady, this, [this](bool usable) {
        if (usable)
            maybeStartGpuRender();
    });

    m_d->loadColumnPrefs();
    loadFlowConfig();
    // Nothing is on screen yet: the first show paints, the frame timer has nothing to do.
    m_d->pacing.needsRepaint = false;
    scheduleFrame();
}

LadderWidget* makeLadder(EngineHandle* engine, QWidget* parent) { return new DomV2Window(engine, parent); }

DomV2Window::~DomV2Window() {
    m_d->pacing.needsRepaint.onRaise(nullptr);
    // A closing ladder hands the seed slot on to the next one waiting.
    m_d->seed.stop();
    if (m_d->gpuActive)
        QSettings().setValue(QStringLiteral("render/dom_gpu_init_crashed"), false);
    m_d->surface.release();
    m_d->grid.release();
}

void DomV2Window::State::readSettings() {
    const QSettings& s = livesettings::store();
    const QString sym = symbol;
    rowWin.tickGroup = std::max(1, s.value(QStringLiteral("dom/tick_group/") + sym, 1).toInt());
    const int tf = s.value(QStringLiteral("dom/fp_tf/") + sym, 1).toInt();
    footprintPanel.setMinutes((tf == 1 || tf == 3 || tf == 5) ? tf : 1);
    const double brick = s.value(QStringLiteral("dom/fp_brick/") + sym, 0.0).toDouble();
    footprintPanel.setBrick((brick == 1.0 || brick == 2.0 || brick == 4.0) ? brick : 0.0);
    // Switches and choices as a hand edit may leave them: "no" or "off" is off (Qt's own reading
    // takes both as on) and "2.0" is the choice 2 (Qt's own reading makes it 0).
    const auto choice = [&](const char* key, int def, int lo, int hi) {
        return static_cast<int>(std::lround(prefs::storedFigureWithin(s.value(QLatin1String(key)), def, lo, hi)));
    };
    book.setSizePercentile(choice("dom/size_pct", 90, 0, 100));
    prints.setPacedFade(prefs::storedFlag(s.value(QStringLiteral("dom/feel/tape_paced_fade")), false));
    if (auto* recon = column<LadderReconTapeColumn>("recon"))
        recon->setStyle(choice("dom/rtape/style", 1, 0, 2));
    rowWin.keepCentered = prefs::storedFlag(s.value(QStringLiteral("dom/keep_centered")), false);
    statsBox.setPlacement(choice("dom/stats_box/placement", 1, 0, 3));
}

// ---------------------------------------------------------------------------------------
// Columns.

QList<DomV2Window::DomColumnPref> DomLadderRules::defaultColumns() {
    QList<DomColumnPref> out;
    for (const DomColumnDef& d : kDomColumnDefs)
        out.append({QString::fromLatin1(d.id), d.visible});
    return out;
}

QString DomLadderRules::serializeColumns(const QList<DomColumnPref>& columns) {
    QStringList parts;
    for (const DomColumnPref& c : columns)
        parts << c.id + (c.visible ? QStringLiteral(":1") : QStringLiteral(":0"));
    return parts.join(QLatin1Char('|'));
}

QList<DomV2Window::DomColumnPref> DomLadderRules::parseColumns(const QString& text,
                                                               QList<QPair<qsizetype, QString>>* unknown) {
    const QList<DomColumnPref> defaults = defaultColumns();
    QList<DomColumnPref> out;
    QList<QString> taken, unknownIds;
    const auto known = [&](const QString& id) {
        for (const DomColumnPref& d : defaults)
            if (d.id == id)
                return true;
        return false;
    };
    for (const QString& part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString id = part.left(colon);
        if (!known(id)) {
            if (unknown && !unknownIds.contains(id)) {
                unknownIds.append(id);
                unknown->append({out.size(), part});
            }
            continue;
        }
        if (taken.contains(id))
            continue;
        out.append({id, part.mid(colon + 1) == QLatin1String("1")});
        taken.append(id);
    }
    for (const DomColumnPref& d : defaults)
        if (!taken.contains(d.id))
            out.append(d);
    return out;
}

bool DomV2Window::columnVisible(const QString& id) const { return m_d->columnPrefs.visible(id); }

void DomV2Window::State::applyColumnVisibility() {
    owner->setDepthProfileEnabled(owner->columnVisible(QStringLiteral("depthProfile")));
    const bool gex = owner->columnVisible(QStringLiteral("gexLevels"));
    if (auto* gexBand = band<LadderGexBand>("gexLevels"); gexBand && gex != gexBand->shown()) {
        gexBand->setShown(gex);
        owner->update();
    }
    const bool vb = owner->columnVisible(QStringLiteral("volumeBuckets"));
    if (auto* buckets = strip<LadderVolumeBucketsStrip>("volBuckets"); buckets && vb != buckets->shown()) {
        buckets->setShown(vb);
        session.markDirty();
        owner->update();
    }
    const bool ts = owner->columnVisible(QStringLiteral("tapeStrip"));
    if (auto* tape = strip<LadderTapeStrip>("tapeStrip"); tape && ts != tape->shown()) {
        tape->setShown(ts);
        owner->update();
    }
    const bool rt = owner->columnVisible(QStringLiteral("reconTape"));
    if (auto* recon = column<LadderReconTapeColumn>("recon"); recon && rt != recon->shown()) {
        recon->setShown(rt);
        rowWin.layoutValid = false;
        owner->update();
    }
    const bool cd = owner->columnVisible(QStringLiteral("cumDepth"));
    if (auto* cum = column<LadderCumDepthColumn>("cumDepth"); cum && cd != cum->shown()) {
        cum->setShown(cd);
        rowWin.layoutValid = false;
        owner->update();
    }
}

void DomV2Window::State::loadColumnPrefs() {
    columnPrefs.load();
    applyColumnVisibility();
    rowWin.layoutValid = false;
    owner->update();
}

void DomV2Window::applyColumnConfig(const QList<DomColumnPref>& columns, bool save) {
    m_d->columnPrefs.set(columns);
    m_d->applyColumnVisibility();
    if (save)
        m_d->columnPrefs.save();
    m_d->rowWin.layoutValid = false;
    update();
}

void DomV2Window::State::toggleColumn(const QString& id) {
    columnPrefs.toggle(id);
    applyColumnVisibility();
    columnPrefs.save();
    rowWin.layoutValid = false;
    owner->update();
}

void DomV2Window::openColumnEditor() {
    QDialog dialog(this);
    dialog.setWindowTitle(tr_("DOM Columns"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(
        tr_("Tick to show a column; use Up/Down to reorder the\nright-edge columns. Saved with your workspace."),
        &dialog));
    auto* list = new QListWidget(&dialog);
    for (const DomColumnPref& c : m_d->columnPrefs.list()) {
        QString label;
        for (const DomColumnDef& d : kDomColumnDefs)
            if (c.id == QLatin1String(d.id))
                label = tr_(d.label);
        auto* item = new QListWidgetItem(label, list);
        item->setData(Qt::UserRole, c.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto* row = new QHBoxLayout;
    auto* up = new QPushButton(tr_("Move Up"), &dialog);
    auto* down = new QPushButton(tr_("Move Down"), &dialog);
    row->addWidget(up);
    row->addWidget(down);
    row->addStretch();
    layout->addLayout(row);
    connect(up, &QPushButton::clicked, list, [list] {
        const int r = list->currentRow();
        if (r <= 0 || r >= list->count())
            return;
        QListWidgetItem* item = list->takeItem(r);
        list->insertItem(r - 1, item);
        list->setCurrentRow(r - 1);
    });
    connect(down, &QPushButton::clicked, list, [list] {
        const int r = list->currentRow();
        if (r < 0 || r + 1 >= list->count())
            return;
        QListWidgetItem* item = list->takeItem(r);
        list->insertItem(r + 1, item);
        list->setCurrentRow(r + 1);
    });
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QList<DomColumnPref> next;
    for (int i = 0; i < list->count(); ++i)
        next.append({list->item(i)->data(Qt::UserRole).toString(), list->item(i)->checkState() == Qt::Checked});
    applyColumnConfig(next, true);
}

// ---------------------------------------------------------------------------------------
// Setters.

void DomV2Window::setSymbol(const QString& symbol) {
    const QString s = symbol.trimmed();
    if (s.isEmpty())
        return;
    if (s != m_d->symbol) {
        // One-click trading was armed for the instrument the trader was looking at; a ladder
        // turned by the bus, a link group or a pick must not send the next click to another.
        // Disarmed while it still names the old symbol: whoever hears armedChanged (the
        // routing's log line) reads the instrument that was armed.
        disarmAudibly();
        m_d->symbol = s;
        resetSessionState();
        if (!m_d->minimalMode)
            backfillFootprintHistory();
        emit symbolChanged(s);
    } else if (!m_d->minimalMode && m_d->footprint.backfillSymbol() != m_d->symbol) {
        backfillFootprintHistory();
    }
    armSessionSeed();
}

void DomV2Window::setTickGroup(int ticks) {
    if (ticks < 2)
        ticks = 1;
    if (ticks == m_d->rowWin.tickGroup)
        return;
    m_d->rowWin.tickGroup = ticks;
    QSettings().setValue(QStringLiteral("dom/tick_group/") + m_d->symbol, m_d->rowWin.tickGroup);
    if (m_d->rowWin.centred)
        m_d->rowWin.centerPrice =
            snapPriceToRowGrid(m_d->rowWin.centerPrice, m_d->effectiveTick(), m_d->rowWin.tickGroup);
    m_d->rowWin.layoutValid = false;
    if (m_d->market.hasBook)
        rebuildLadderWindow();
    update();
}

void DomV2Window::setSizePercentile(int pct) {
    if (!m_d->book.setSizePercentile(pct))
        return;
    QSettings().setValue(QStringLiteral("dom/size_pct"), m_d->book.sizePercentile());
    // The emphasis is drawn into the cached rows: they are laid out and painted again.
    m_d->rowWin.layoutValid = false;
    m_d->pacing.needsRepaint = true;
    update();
}

void DomV2Window::refreshPalette() {
    // Both side-column layers were painted in the old palette; their keys do not know it.
    for (const auto& column : m_d->sideColumns.columns())
        if (auto* side = dynamic_cast<LadderSideColumn*>(column.get()))
            side->invalidateLayers();
    m_d->rowWin.layoutValid = false;
    m_d->pacing.needsRepaint = true;
    update();
}

void DomV2Window::setFollowMode(bool follow, bool pinned) {
    m_d->rowWin.followPrice = follow;
    m_d->rowWin.keepCentered = pinned;
    m_d->rowWin.layoutValid = false;
    update();
}

void DomV2Window::setMinimalMode(bool on) {
    if (on == m_d->minimalMode)
        return;
    m_d->minimalMode = on;
    m_d->rowWin.layoutValid = false;
    update();
}

void DomV2Window::setFeedAuthState(int state) {
    if (!m_d->feedBanner.setState(state))
        return;
    if (!m_d->market.hasBook)
        update();
}

void DomV2Window::setVolumeBucketsEnabled(bool on) {
    auto* buckets = m_d->strip<LadderVolumeBucketsStrip>("volBuckets");
    if (!buckets || on == buckets->shown())
        return;
    buckets->setShown(on);
    m_d->session.markDirty();
    update();
}

void DomV2Window::setTapeStripEnabled(bool on) {
    auto* tape = m_d->strip<LadderTapeStrip>("tapeStrip");
    if (!tape || on == tape->shown())
        return;
    tape->setShown(on);
    update();
}

void DomV2Window::setReconTapeEnabled(bool on) {
    auto* recon = m_d->column<LadderReconTapeColumn>("recon");
    if (!recon || on == recon->shown())
        return;
    recon->setShown(on);
    m_d->rowWin.layoutValid = false;
    update();
}

void DomV2Window::setCumDepthEnabled(bool on) {
    auto* cum = m_d->column<LadderCumDepthColumn>("cumDepth");
    if (!cum || on == cum->shown())
        return;
    cum->setShown(on);
    m_d->rowWin.layoutValid = false;
    update();
}

void DomV2Window::setDepthProfileEnabled(bool on) {
    if (on == m_d->book.depthProfileEnabled())
        return;
    m_d->book.setDepthProfileEnabled(on);
    m_d->rowWin.layoutValid = false;
    update();
}

void DomV2Window::setGexEnabled(bool on) {
    auto* gex = m_d->band<LadderGexBand>("gexLevels");
    if (!gex || on == gex->shown())
        return;
    gex->setShown(on);
    update();
}

void DomV2Window::setFootprintEnabled(bool on) {
    if (on == m_d->footprintPanel.enabled())
        return;
    m_d->footprintPanel.setEnabled(on);
    m_d->rowWin.layoutValid = false;
    update();
}

void DomV2Window::setMtfVaEnabled(bool on) {
    if (on == m_d->valueAreaPanel.enabled())
        return;
    m_d->valueAreaPanel.setEnabled(on);
    m_d->rowWin.layoutValid = false;
    update();
}

void DomV2Window::setMag7Enabled(bool on) {
    auto* pressure = m_d->column<LadderPressureColumn>("ps");
    if (!pressure || on == pressure->basketShown())
        return;
    pressure->setBasketShown(on);
    m_d->rowWin.layoutValid = false;
    update();
}

void DomV2Window::setClusterBubblesEnabled(bool on) {
    if (on == m_d->footprintPanel.bubbles())
        return;
    m_d->footprintPanel.setBubbles(on);
    m_d->pacing.needsRepaint = true;
    update();
}

void DomV2Window::setTradeModeLabel(const QString& label) {
    // Kept in English: the ladder decides on the mode by it, and the header shows it in the
    // language of the moment. Callers may hand it in already translated.
    // Only a process that showed another language can hand one in; tracing an English label
    // back would build every other language's table for nothing.
    const QString english = translationShownInProcess() ? englishFor(label) : QString();
    const QString mode = (!english.isEmpty() && tr_(english) == label) ? english : label;
    if (!m_d->ticket.setModeLabel(mode))
        return;
    update();
}

void DomV2Window::applyStreamMask() {
    m_d->header.setStreamMasked(hideTradeModeLabels());
    update();
}

void DomV2Window::setHedgingAllowed(bool on) {
    m_d->ticket.setHedgingAllowed(on);
    m_d->buttons.setHedging(on);
}

void DomV2Window::setLastTradeForTest(double price, int64_t atMs, bool buy) {
    m_d->lastTrade.price = price;
    m_d->lastTrade.atMs = atMs;
    m_d->lastTrade.buy = buy;
    m_d->pacing.needsRepaint = true;
}

void DomV2Window::showReplayedLastTrade(double price, bool buy) {
    m_d->lastTrade.price = isMarketPrice(price, m_d->rowWin.belowZero) ? price : 0.0;
    m_d->lastTrade.buy = buy;
    m_d->pacing.needsRepaint = true;
    update();
}

QPushButton* DomV2Window::orderButton(int index) const { return m_d->buttons.at(index); }

// ---------------------------------------------------------------------------------------
// Frame pacing.

int64_t DomV2Window::State::columnsAnimateUntilMs() const {
    int64_t until = 0;
    for (const auto& column : columns.columns())
        until = std::max(until, column->animateUntilMs());
    return until;
}

// What the pacing table reads of the ladder at `t`.
LadderFramePacing::Inputs DomV2Window::State::frameInputsAt(int64_t t) const {
    LadderFramePacing::Inputs in;
    // The order flash and the banner fade on the age clock.
    const int64_t age = domAgeMs();
    const bool flash = orders.lastFlashMs() >= 1 && age - orders.lastFlashMs() < 1600;
    in.live = (lastTrade.atMs >= 1 && t - lastTrade.atMs < 30000) || flash;
    in.recentActivity = (lastTrade.atMs >= 1 && t - lastTrade.atMs < 2000) || flash;
    in.nudged = armingBanner.stampMs() >= 1 && age - armingBanner.stampMs() < LadderArmingBanner::kShowMs;
    in.atRest =
        rowWin.scrollTicks == 0 && rowWin.rowHeight > 0 && std::fabs(rowWin.scrollFrac) * rowWin.rowHeight <= 0.01;
    in.gpu = !gpuCanvas.isNull();
    in.needsRepaint = pacing.needsRepaint;
    const int64_t until = columnsAnimateUntilMs();
    in.animating = until >= 1 && t < until;
    in.latchDue = session.latchDue(t);
    in.bookAgeMs = market.bookAgeMs(age);
    return in;
}

// The least time between frames the pacing table gives for the ladder's state at `t`, or -1
// when no frame is due at all; `neither` tells that the last row of the table applied.
int64_t DomV2Window::State::frameIntervalAt(int64_t t, bool& neither) const {
    return LadderFramePacing::intervalFor(frameInputsAt(t), neither);
}

// The next frame may be due when the ladder changed (as soon as the table lets it through),
// when the clock turns over something the last frame drew, or when a resting ladder's book grows
// old; the timer sleeps until then, a second at most. A pinned clock (a paused replay, a
// self-test's "now") moves without a word to the ladder: the timer beats at 16 ms and each tick
// reads it.
void DomV2Window::scheduleFrame() {
    FrameTimer* timer = m_d->pacing.frameTimer;
    if (!timer)
        return;
    if (fixedNowMsRef() != 0) {
        if (!timer->isActive() || timer->isSingleShot()) {
            timer->stop();
            timer->setSingleShot(false);
            timer->setOnFrames(false); // the pinned clock's beat has no frames to keep to
            timer->start(16);
        }
        return;
    }
    if (!timer->isSingleShot()) {
        timer->stop();
        timer->setSingleShot(true);
        timer->setOnFrames(true);
    }
    const int64_t t = domNowMs();
    // One reading of the frame clock for the wait and the frame it goes to: a turn taken from the
    // thread between two readings (a loaded machine) put the frame a whole frame late.
    const int64_t now = FrameClock::nowMs();
    const LadderFramePacing::Inputs in = m_d->frameInputsAt(t);
    bool neither = false;
    const int64_t interval = LadderFramePacing::intervalFor(in, neither);
    int64_t wait = 0;
    if (interval < 0) {
        wait = LadderFramePacing::restMsFor(in);
        if (wait < 0) {
            timer->stop();
            return;
        }
    } else {
        int64_t due = m_d->pacing.lastTickMs + interval;
        if (!m_d->pacing.needsRepaint)
            due = std::max(due, m_d->pacing.clockDueMs);
        wait = due - now;
    }
    // A pace of 33 ms and slower keeps to the whole frames the washes step on, a faster one to
    // every frame; the frame a wait goes to is still within the second.
    const bool whole = interval < 0 || interval >= frames::kFrameMs;
    wait = std::clamp<int64_t>(wait, 0, 1000 - (whole ? frames::kFrameMs : frames::kHalfFrameMs + 1));
    // Already on the frame this wait goes to: left there. A timer due sooner is moved on as well
    // as one due later: a frame drawn since it was armed (a print batch's, a basket's) leaves it
    // nothing to paint before then, and a tick then is a wake of the thread that paints nothing.
    const int64_t asked = now + wait;
    const int64_t frame = whole ? frames::wholeAtOrAfter(asked) : frames::atOrAfter(asked);
    if (timer->isActive() && timer->wholeFrames() == whole && timer->dueMs() == frame)
        return;
    timer->setWholeFrames(whole);
    timer->startAt(asked, int(wait));
}

// Prints are what the trader watches: a batch runs the tick at once when the table lets a
// frame through now, and otherwise exactly when it will, instead of at the 16 ms timeout after
// that. Either way the table alone decides how often the ladder paints.
void DomV2Window::tickForPrints() {
    if (!m_d->pacing.needsRepaint)
        return;
    const int64_t t = domNowMs();
    bool neither = false;
    const int64_t interval = m_d->frameIntervalAt(t, neither);
    if (interval < 0)
        return;
    const int64_t wait = m_d->pacing.lastTickMs + interval - LadderFramePacing::clockMs();
    if (wait <= 0) {
        frameTick();
        return;
    }
    // The raised flag armed the frame timer for that moment; a pinned clock's beat is not.
    if (fixedNowMsRef() == 0)
        return;
    if (!m_d->pacing.printTick) {
        m_d->pacing.printTick = new QTimer(this);
        m_d->pacing.printTick->setSingleShot(true);
        m_d->pacing.printTick->setTimerType(Qt::PreciseTimer);
        connect(m_d->pacing.printTick, &QTimer::timeout, this, &DomV2Window::frameTick);
    }
    if (!m_d->pacing.printTick->isActive())
        m_d->pacing.printTick->start(int(wait));
}

void DomV2Window::frameTick() {
    // Whatever this tick does, the timer is armed again for the next frame that may be due.
    struct Rearm {
        DomV2Window* ladder;
        ~Rearm() { ladder->scheduleFrame(); }
    } rearm{this};
    const int64_t t = domNowMs();
    const bool atRest = m_d->rowWin.scrollTicks == 0 && m_d->rowWin.rowHeight > 0 &&
                        std::fabs(m_d->rowWin.scrollFrac) * m_d->rowWin.rowHeight <= 0.01;
    bool neither = false;
    const int64_t interval = m_d->frameIntervalAt(t, neither);
    if (interval < 0)
        return;
    // The wait since the last frame is read on the pace's clock: on the wall clock's, one set back
    // an hour held every frame for the hour while prints and book changes came in.
    const int64_t pace = LadderFramePacing::clockMs();
    if (pace - m_d->pacing.lastTickMs < interval)
        return;
    // The table caps how often the ladder may paint; a tick that finds nothing new, before
    // anything the last frame drew from the clock turns over, has nothing to paint.
    if (!m_d->pacing.needsRepaint && pace < m_d->pacing.clockDueMs)
        return;

    // A tick the frame clock runs counts from its frame, so the next comes the pace's frames on,
    // however late in the frame this turn came; a pinned clock is not the frame clock's.
    const int64_t frame = fixedNowMsRef() == 0 ? FrameClock::runningFrameMs() : 0;
    m_d->pacing.lastTickMs = frame > 0 && frame <= pace && pace - frame < frames::kFrameMs ? frame : pace;
    m_d->pacing.needsRepaint = false;

    // A view off its rows holds a layer drawn from the book around them, laid out again on a
    // cadence; a centred one (at rest) repaints the rows whose cells changed and keeps the rest.
    if (!atRest) {
        int64_t cadence = m_d->pointer.scrolling(domAgeMs()) ? 80 : 50;
        cadence = std::max<int64_t>(cadence, static_cast<int64_t>(3.0 * m_d->grid.rebuildCostMs()));
        if (pace - m_d->pacing.lastLayoutInvalidateMs >= cadence) {
            m_d->rowWin.layoutValid = false;
            m_d->pacing.lastLayoutInvalidateMs = pace;
            ++m_d->pacing.layoutInvalidations;
        }
    }
    domshotPumpFollowInvariant();
    m_d->repaintCanvas();
}

void DomV2Window::domshotPumpFollowInvariant() {
    if (!m_d->rowWin.followPrice || !m_d->rowWin.centred || m_d->rowWin.tickSize <= 0)
        return;
    double p = m_d->lastTrade.price != 0 ? m_d->lastTrade.price : m_d->market.bookMid;
    const int g = m_d->rowWin.tickGroup > 1 ? m_d->rowWin.tickGroup : 1;
    const double step = m_d->rowWin.tickSize * g;
    if (p == 0 || step <= 0)
        return;
    const int limit = std::max(m_d->rowWin.rowCount / 2, 6) - 2;
    if (std::fabs(p - m_d->rowWin.centerPrice) / step <= limit + 1e-9)
        return;
    if (m_d->rowWin.tickGroup >= 2)
        p = step * std::floor(p / step + 1e-9);
    m_d->rowWin.centerPrice = p;
    m_d->rowWin.scrollTicks = 0;
    m_d->rowWin.layoutValid = false;
    ++m_d->pacing.recenterCount;
    if (m_d->market.hasBook)
        rebuildLadderWindow();
}

// ---------------------------------------------------------------------------------------
// Paint entry.

void DomV2Window::paintEvent(QPaintEvent* e) {
    if (m_d->gpuCanvas && m_d->gpuActive) {
        m_d->gpuCanvas->update();
        return;
    }
    if (!m_d->surface.has() || m_d->surface.width() <= 0 || m_d->surface.height() <= 0)
        return;
    const int ch = m_d->canvasHeight();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect canvas(0, 0, width(), std::max(ch, 1));
    if (m_d->surface.width() == width() && m_d->surface.height() == ch) {
        // A frame the tick drew is shown where it changed; any other paint (an expose, a change
        // that asked for the widget) draws the scene first.
        if (!m_d->showPending || !(e->region() - m_d->pendingShow).isEmpty()) {
            renderScene(m_d->surface.canvas());
            m_d->surface.endPainting();
        }
        // A rectangle at a time: under the widget's clip, which leaves out the order strip's
        // buttons, one copy of a tall region goes through Qt's span blending, which splits it
        // over its image threads and waits for them.
        const QImage& image = m_d->surface.image();
        for (const QRect& r : e->region() & canvas) {
            painter.setClipRect(r);
            painter.drawImage(r.topLeft(), image, r);
        }
        painter.setClipping(false);
        m_d->rowsShown = m_d->rowsDrawn;
    } else {
        painter.drawImage(QRectF(canvas), m_d->surface.image());
    }
    m_d->pendingShow = QRegion();
    m_d->showPending = false;
    if (ch < height()) {
        painter.fillRect(QRect(0, ch, width(), height() - ch), QColor::fromRgba(dom_cells::pal(7)));
    }
}

bool DomV2Window::renderRasterFrame() {
    if (!m_d->surface.has() || !resizeSettled())
        return false;
    renderScene(m_d->surface.canvas());
    m_d->surface.endPainting();
    m_d->rowsShown = m_d->rowsDrawn; // a paint would copy it to the screen whole
    return true;
}

void DomV2Window::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    m_d->ticket.clampQty(tradeQtyCap());
    maybeStartGpuRender();
}

} // namespace quorvane
