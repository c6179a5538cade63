// The replay room's spine: construction and layout, starting and preparing sessions, the
// replay feed's signals and the header texts. See GameFilmWindow.h for the other concerns.
#include "film/GameFilmWindow.h"
#include "services/SharedNetworkAccess.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "chart/ChartParts.h"
#include "chart/GhostMarksLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartSeries.h"
#include "chart/ChartTheme.h"
#include "core/DisplayClock.h"
#include "core/FigureSpinBox.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "film/FilmBook.h"
#include "film/FilmEvaluation.h"
#include "film/FilmKit.h"
#include "journal/TradeStore.h"
#include "market/Instruments.h"
#include "orderflow/LadderWidget.h"
#include "trading/paper/PaperTradingEngine.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "shell/KeptSplitter.h"

namespace quorvane {

namespace {

// Each drill window of the process numbers its paper book once: GF1, GF2, ...
int takeSimOwnerNumber() {
    // Counts up from 1 and does not hand a number out again after its window closes. The number
    // names the owner of a window's pending brackets, so two drills on one symbol clear their own
    // and not each other's.
    static int next = 0;
    return ++next;
}

const char* const kSimBannerText = "●  SIM GYM — SIMULATED HISTORICAL SESSION  ·  recorded tape, not a live market  ·  "
                                   "fills journal to account SIM";
const char* const kPartialTapeText = "PARTIAL TAPE";
const char* const kTapeStripText = "TAPE REPLAY — no historical book · executed flow only";
const char* const kNoTapeText = "NO TAPE FOR THIS WINDOW\nnothing was recorded — nothing to replay";
// The speed chips are built from this list in order, and syncSpeedChips picks a chip by position.
// A changed speed needs its thresholds changed as well.
constexpr double kSpeeds[5] = {1, 2, 4, 8, 16};

QString statusStyle(const char* colour) {
    return QStringLiteral("color:%1; font-size:9px; font-weight:600;").arg(QLatin1String(colour));
}

} // namespace

// Uses the process-wide trade store; the other constructor takes the store as an argument, so a
// window can run on a different one.
GameFilmWindow::GameFilmWindow(EngineHandle* engine, Mode mode, QWidget* parent)
    : GameFilmWindow(engine, mode, TradeStore::instance(), parent) {}

// The order of construction matters. The feed and the drill's engine come first, then the widgets,
// then the book and the evaluation, which are given pointers to those widgets. The signals are
// wired last, because the feed's handlers use both helpers. A plain film gets no simulation
// engine.
GameFilmWindow::GameFilmWindow(EngineHandle* engine, Mode mode, TradeStore& store, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_engine(engine), m_store(store), m_grader(store) {
    setObjectName(QStringLiteral("gameFilmWindow"));
    m_feed = new ReplayFeed(this);
    m_net = new OutsideNetworkAccess(this);
    if (m_mode == Mode::Drill) {
        m_simEngine = new PaperTradingEngine(this);
        m_simOwner = QStringLiteral("GF%1").arg(takeSimOwnerNumber());
        m_simEngine->setQueueAwareFills(true);
        // The drill's book reads the tape's clock: a print's age is tape time, so a paused
        // replay is no stale tape and a market order fills on the last print.
        ReplayFeed* feed = m_feed;
        // The feed's cursor is in microseconds and the engine's clock in milliseconds, so a cursor
        // of 5,000,000 reads as 5,000.
        m_simEngine->setClock([feed] { return feed->cursorUs() / 1000; });
    }
    buildUi();
    m_book = new FilmBook({m_feed, m_ladder, m_chart, m_tapeReplayLabel, m_net}, this);
    FilmEvaluation::Host evalHost{this, m_simEngine, m_feed, m_evalBar, m_evalNextButton, m_runAgainButton,
                                      m_scrubber, m_playButton};
    // The symbol and the tick size are passed as functions and not as values, because each new
    // session changes them while the evaluation lives as long as the window.
    evalHost.symbol = [this] { return m_symbol; };
    evalHost.tick = [this] { return m_tickSize; };
    // An evaluation session goes through the same start as a hand-picked one, so it also gets the
    // full reset in beginSession. It reads m_symbol when called, which is why startEval sets the
    // symbol first.
    evalHost.startSession = [this](qint64 from, qint64 to, const QString& label) { start(m_symbol, from, to, label); };
    m_eval = new FilmEvaluation(std::move(evalHost), this);
    wireFeed();
    if (m_mode == Mode::Drill)
        wireSim();
}

GameFilmWindow::~GameFilmWindow() {
    // Set before the position is closed, while the engine and the store are still connected to
    // this window.
    m_closing = true;
    if (m_mode == Mode::Drill && m_simEngine && !m_symbol.isEmpty()) {
        // Closed at the last print, as the session end does: a market order would rest on a
        // stale tape and the trip would stay open behind the closed window.
        if (m_simEngine->positionFor(m_symbol).quantity != 0)
            m_simEngine->closeAtLastPrint(m_symbol, m_tickSize);
        // Done whether or not a position was open, since a bracket can be pending without one. The
        // owner name limits it to this window's own bracket.
        m_store.clearPendingBracket(m_symbol, QStringLiteral("SIM"), m_simOwner);
    }
    // The children go after this body; nothing they do may reach the half-destroyed window.
    disconnect(&m_store, nullptr, this, nullptr);
    m_feed->disconnect(this);
    if (m_simEngine)
        m_simEngine->disconnect(this);
}

// ---------------------------------------------------------------------------- layout

void GameFilmWindow::buildUi() {
    using namespace film;
    const bool drill = m_mode == Mode::Drill;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    setStyleSheet(QStringLiteral("QWidget#gameFilmWindow { background:%1; }").arg(QLatin1String(kBackground)));
    // A plain QWidget subclass does not paint a style sheet background by itself; this attribute
    // makes it do so. The selector names the object, so the background rule does not spread to the
    // children.
    setAttribute(Qt::WA_StyledBackground, true);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("filmHeader"));
    header->setStyleSheet(QStringLiteral("QWidget#filmHeader { background:%1; }").arg(QLatin1String(kBackground)));
    header->setAttribute(Qt::WA_StyledBackground, true);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(6, 2, 6, 2);
    headerRow->setSpacing(8);
    m_titleLabel = new QLabel(drill ? tr_("SIM GYM") : tr_("GAME FILM"), header);
    m_titleLabel->setStyleSheet(
        QStringLiteral("color:%1; font-weight:700; font-size:10px;").arg(QLatin1String(kOrange)));
    m_contextLabel = new QLabel(header);
    // The text includes a label given by the caller. As plain text, anything in it that looks like
    // markup is shown as typed.
    m_contextLabel->setTextFormat(Qt::PlainText);
    m_contextLabel->setStyleSheet(QStringLiteral("color:%1; font-size:9px;").arg(QLatin1String(kGrey)));
    m_partialBadge = new QLabel(tr_(kPartialTapeText), header);
    m_partialBadge->setStyleSheet(badgeQss(QLatin1String(kOrange)));
    m_partialBadge->setToolTip(film::partialTapeTip(false));
    m_partialBadge->hide();
    m_noTapeBadge = new QLabel(tr_("NO TAPE"), header);
    m_noTapeBadge->setStyleSheet(badgeQss(QLatin1String(kRed)));
    m_noTapeBadge->setToolTip(tr_("No ticks recorded for this window — nothing to replay."));
    m_noTapeBadge->hide();
    m_statusLabel = new QLabel(tr_("IDLE"), header);
    m_statusLabel->setStyleSheet(QStringLiteral("color:%1; font-size:9px;").arg(QLatin1String(kGrey)));
    headerRow->addWidget(m_titleLabel);
    headerRow->addWidget(m_contextLabel, 1);
    headerRow->addWidget(m_partialBadge);
    headerRow->addWidget(m_noTapeBadge);
    headerRow->addWidget(m_statusLabel);
    root->addWidget(header);

    m_simBanner = new QLabel(tr_(kSimBannerText), this);
    m_simBanner->setAlignment(Qt::AlignCenter);
    m_simBanner->setStyleSheet(QStringLiteral("QLabel { background:%1; color:#000000; font-weight:700; font-size:10px; "
                                              "padding:3px 8px; }")
                                   .arg(QLatin1String(kOrange)));
    m_simBanner->setVisible(drill);
    root->addWidget(m_simBanner);

    m_evalBar = new QLabel(this);
    m_evalBar->setAlignment(Qt::AlignCenter);
    m_evalBar->setTextFormat(Qt::PlainText);
    m_evalBar->hide();
    root->addWidget(m_evalBar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    m_chart = partsOf(makeChart(m_engine, split));
    // A film chart: its drawing chrome asks nothing and does nothing.
    m_chart->setChromeLocked(true);
    m_chart->widget()->update();
    auto* ladderPane = new QWidget(split);
    auto* ladderColumn = new QVBoxLayout(ladderPane);
    ladderColumn->setContentsMargins(0, 0, 0, 0);
    ladderColumn->setSpacing(0);
    m_tapeReplayLabel = new QLabel(tr_(kTapeStripText), ladderPane);
    m_tapeReplayLabel->setAlignment(Qt::AlignCenter);
    m_tapeReplayLabel->setStyleSheet(QStringLiteral("QLabel { background:#14110a; color:%1; font-size:9px; padding:2px "
                                                    "4px; border-bottom:1px solid #26262e; }")
                                         .arg(QLatin1String(kOrange)));
    m_ladder = makeLadder(m_engine, ladderPane);
    // A plain film has no simulation engine behind the ladder, so its trading controls are
    // switched off. In a drill, setSession switches them on for each session.
    if (!drill)
        m_ladder->setTradingUiEnabled(false);
    m_ladder->setLiveBackfillEnabled(false);
    m_noTapeOverlay = new QLabel(tr_(kNoTapeText), ladderPane);
    m_noTapeOverlay->setAlignment(Qt::AlignCenter);
    m_noTapeOverlay->setStyleSheet(
        QStringLiteral("QLabel { background:#0a0a0c; color:%1; font-size:10px; font-weight:600; }")
            .arg(QLatin1String(kRed)));
    m_noTapeOverlay->hide();
    // The ladder and the overlay have the same stretch and take turns: onLoaded shows one and
    // hides the other, so the message fills the space the ladder leaves.
    ladderColumn->addWidget(m_tapeReplayLabel);
    ladderColumn->addWidget(m_ladder, 1);
    ladderColumn->addWidget(m_noTapeOverlay, 1);
    // Both panes were created as children of the splitter. Adding them again here fixes their
    // order, chart first and ladder second, which the stretch factors below refer to by index.
    split->addWidget(m_chart->widget());
    split->addWidget(ladderPane);
    // Extra width is shared 3 to 2: of 500 more pixels the chart takes 300 and the ladder 200.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setObjectName(QStringLiteral("filmSplit"));
    keepSplitterSizes(split, QStringLiteral("gameFilm/split"));
    root->addWidget(split, 1);

    // The transport goes into the layout below the splitter. The scorecard is built after it and
    // stays out of the layout: it lies over the window and is placed by hand.
    buildTransport(root);
    if (drill)
        buildScorecard();
}

void GameFilmWindow::buildTransport(QVBoxLayout* root) {
    using namespace film;
    const bool drill = m_mode == Mode::Drill;
    auto* transport = new QWidget(this);
    transport->setObjectName(QStringLiteral("filmTransport"));
    transport->setStyleSheet(QStringLiteral("QWidget#filmTransport { background:%1; border-top:1px solid %2; }")
                                 .arg(QLatin1String(kBackground), QLatin1String(drill ? kOrange : kDivider)));
    transport->setAttribute(Qt::WA_StyledBackground, true);
    auto* bar = new QHBoxLayout(transport);
    bar->setContentsMargins(6, 3, 6, 3);
    bar->setSpacing(6);
    const QString grey = QLatin1String(kGrey), orange = QLatin1String(kOrange);

    m_playButton = makeChip(tr_("▶ PLAY"), transport, orange, QStringLiteral("#14141a"));
    // Play, the scrubber and CLIP start disabled, since there is nothing to replay until onLoaded
    // reports prints.
    m_playButton->setEnabled(false);
    connect(m_playButton, &QPushButton::clicked, this, &GameFilmWindow::onPlayClicked);
    bar->addWidget(m_playButton);

    for (int i = 0; i < 5; ++i) {
        QPushButton* chip =
            makeChip(QStringLiteral("%1x").arg(kSpeeds[i]), transport, grey, QStringLiteral("transparent"));
        chip->setCheckable(true);
        // Auto-exclusive works among checkable siblings that also have it set, so the speed chips
        // release each other while the other toggles on the same bar stay independent.
        chip->setAutoExclusive(true);
        chip->setChecked(i == 0);
        const double speed = kSpeeds[i];
        // Connected to clicked and not to toggled: syncSpeedChips checks a chip to mirror the
        // feed's speed, and that must not set the speed again. The bar replay runs on a timer of
        // its own, so its interval is brought in line as well.
        connect(chip, &QPushButton::clicked, this, [this, speed] {
            m_feed->setSpeed(speed);
            applyBarTimerInterval();
        });
        m_speedChips.append(chip);
        bar->addWidget(chip);
    }

    m_skipDeadChip = makeChip(tr_("SKIP DEAD"), transport, grey, QStringLiteral("transparent"));
    m_skipDeadChip->setCheckable(true);
    m_skipDeadChip->setToolTip(QStringLiteral(
        "Skip flat / no-activity stretches — the clock jumps over silence to the next print. Real prints are never "
        "skipped or fabricated; only the empty wait is removed."));
    connect(m_skipDeadChip, &QPushButton::toggled, this, [this](bool on) { m_feed->setSkipDeadTape(on); });
    bar->addWidget(m_skipDeadChip);

    QSettings settings;
    // The two lane choices are kept in the settings and shared by film windows; a new window
    // starts with the last choice made.
    m_myTapeOn = settings.value(QStringLiteral("gamefilm/mytape"), false).toBool();
    m_myMovesOn = settings.value(QStringLiteral("gamefilm/mymoves"), false).toBool();
    m_myTapeChip = makeChip(tr_("MY TAPE"), transport, grey, QStringLiteral("transparent"));
    m_myTapeChip->setCheckable(true);
    m_myTapeChip->setToolTip(QStringLiteral(
        "Replay my real fills from the journal as ghosts on this window's chart (SIM drill fills and synthetic legs "
        "excluded). Each marker appears when the replay clock reaches its moment — no hindsight. While on, RUN IT "
        "AGAIN keeps this lane instead of last attempt's fills."));
    // Restoring the saved choice must not run the toggle handler, which would write the setting
    // back and load fills before any session exists.
    m_myTapeChip->blockSignals(true);
    m_myTapeChip->setChecked(m_myTapeOn);
    m_myTapeChip->blockSignals(false);
    connect(m_myTapeChip, &QPushButton::toggled, this, &GameFilmWindow::onMyTapeToggled);
    bar->addWidget(m_myTapeChip);
    m_myMovesChip = makeChip(tr_("MY MOVES"), transport, grey, QStringLiteral("transparent"));
    m_myMovesChip->setCheckable(true);
    m_myMovesChip->setToolTip(QStringLiteral(
        "Replay my own moves from this session — arm, orders, flatten, symbol switches — as marks along the top of "
        "the chart. Each appears when the replay clock reaches its moment (no hindsight). Records live sessions "
        "only; drills and replay are never logged."));
    m_myMovesChip->blockSignals(true);
    m_myMovesChip->setChecked(m_myMovesOn);
    m_myMovesChip->blockSignals(false);
    connect(m_myMovesChip, &QPushButton::toggled, this, &GameFilmWindow::onMyMovesToggled);
    bar->addWidget(m_myMovesChip);

    m_scrubber = new QSlider(Qt::Horizontal, transport);
    m_scrubber->setRange(0, 0);
    m_scrubber->setEnabled(false);
    // The drill's chips share the bar: the scrubber keeps room to be taken hold of.
    m_scrubber->setMinimumWidth(80);
    m_scrubber->setToolTip(QStringLiteral(
        "Scrub the replay clock. Skipping forward does not re-play the skipped ticks; seeking BACKWARD resets the "
        "ladder's session stats (volume, delta, POC, VWAP) so a re-watch never double-counts."));
    // While the handle is held, onProgress leaves the slider alone; otherwise the running clock
    // would pull it out of the user's hand. The seek happens once, on release.
    connect(m_scrubber, &QSlider::sliderPressed, this, [this] { m_scrubbing = true; });
    connect(m_scrubber, &QSlider::sliderReleased, this, [this] {
        m_scrubbing = false;
        // The slider holds milliseconds from the session's start, not a time of day. A replay of
        // bars counts from the requested start and a tape from the feed's own, which can differ
        // when the feed clamps the window.
        const int64_t base = m_barReplayActive ? m_fromMs : m_feed->fromMs();
        scrubTo(base + m_scrubber->value());
    });
    bar->addWidget(m_scrubber, 1);

    m_clockLabel = new QLabel(QStringLiteral("0:00 / 0:00"), transport);
    m_clockLabel->setStyleSheet(QStringLiteral("color:%1; font-size:9px;").arg(grey));
    bar->addWidget(m_clockLabel);

    m_clipButton = makeChip(tr_("CLIP"), transport, orange, QStringLiteral("#14141a"));
    m_clipButton->setEnabled(false);
    m_clipButton->setToolTip(tr_("Film a clip from the clock forward: an MP4 of this room at 1x to 8x, your voice "
                                 "notes where you spoke them, watermarked. Key: C"));
    connect(m_clipButton, &QPushButton::clicked, this, &GameFilmWindow::onClipRequested);
    bar->addWidget(m_clipButton);
    // C films from anywhere inside the window, the chart and the ladder included, while CLIP can.
    auto* clipKey = new QShortcut(QKeySequence(Qt::Key_C), this);
    clipKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(clipKey, &QShortcut::activated, this, [this] {
        // A shortcut on the window is not tied to the button's state, so the check is made here.
        // It keeps C without effect before a tape is loaded and in a blind drill.
        if (m_clipButton && m_clipButton->isEnabled())
            onClipRequested();
    });

    if (drill)
        buildDrillControls(bar);
    root->addWidget(transport);
}

void GameFilmWindow::buildDrillControls(QHBoxLayout* bar) {
    using namespace film;
    // The layout is already installed on the transport widget, so its parent widget is the right
    // parent for the chips added here.
    QWidget* transport = bar->parentWidget();
    const QString grey = QLatin1String(kGrey), orange = QLatin1String(kOrange);
    const auto divider = [&] {
        auto* d = new QLabel(QStringLiteral("│"), transport);
        d->setStyleSheet(QStringLiteral("color:#26262e;"));
        bar->addWidget(d);
    };
    divider();
    m_runAgainButton = makeChip(tr_("RUN IT AGAIN"), transport, orange, QStringLiteral("#14141a"));
    m_runAgainButton->setEnabled(false);
    m_runAgainButton->setToolTip(QStringLiteral(
        "Flatten + clear SIM orders, reset the ladder, and replay this window from the start as the next attempt. "
        "Each attempt journals under its own \"SIM <date> <start> #N\" tag — the scorecard shows the "
        "attempt-over-attempt curve."));
    connect(m_runAgainButton, &QPushButton::clicked, this, &GameFilmWindow::runItAgain);
    bar->addWidget(m_runAgainButton);

    m_evalNextButton = makeChip(tr_("NEXT SESSION"), transport, orange, QStringLiteral("#14141a"));
    m_evalNextButton->hide();
    // The evaluation object is created after the widgets, so m_eval is not set yet when this runs.
    // The lambda reads it at the click; connecting to the object directly would need it now.
    connect(m_evalNextButton, &QPushButton::clicked, this,
            [this] { m_eval->startNext(); });
    bar->addWidget(m_evalNextButton);

    m_attemptLabel = new QLabel(tr_("ATTEMPT 1"), transport);
    m_attemptLabel->setStyleSheet(badgeQss(orange));
    m_attemptLabel->setToolTip(
        QStringLiteral("Drill attempt counter — RUN IT AGAIN bumps it; a new session resets it to 1."));
    bar->addWidget(m_attemptLabel);

    m_scorecardChip = makeChip(tr_("SCORECARD"), transport, grey, QStringLiteral("transparent"));
    m_scorecardChip->setCheckable(true);
    // The frame is built after this chip, hence the null check. Showing the card and filling it
    // hang on the chip's toggled signal, so code that wants the card can check the chip and get
    // both.
    connect(m_scorecardChip, &QPushButton::toggled, this, [this](bool on) {
        if (!m_scorecardFrame)
            return;
        m_scorecardFrame->setVisible(on);
        if (on)
            refreshScorecard();
    });
    bar->addWidget(m_scorecardChip);

    m_saveDrillChip = makeChip(tr_("SAVE DRILL"), transport, grey, QStringLiteral("transparent"));
    m_saveDrillChip->setToolTip(QStringLiteral(
        "Save this symbol + window to the Sim Gym scenario library as a named drill — one JSON file you can export "
        "and share as with other traders. Honest caveat: the recorded tape behind a saved drill ages out (~a year; "
        "the ladder book ~1 week) — the library shows each drill's tape state."));
    connect(m_saveDrillChip, &QPushButton::clicked, this, &GameFilmWindow::onSaveDrillClicked);
    bar->addWidget(m_saveDrillChip);

    m_setupChip = makeChip(tr_("SETUP"), transport, grey, QStringLiteral("transparent"));
    m_setupChip->setToolTip(QStringLiteral(
        "Name the setup you are drilling, from your own playbook. Every round trip you open AFTER declaring it is "
        "attributed to that node, and the scorecard grades COMPLIANCE — did I trade my plan — next to P&L. "
        "Declaring later never back-dates a trip you already took."));
    connect(m_setupChip, &QPushButton::clicked, this, &GameFilmWindow::onDeclareSetupClicked);
    bar->addWidget(m_setupChip);
    divider();

    m_qtySpin = new CountSpinBox(transport);
    // A drill order is held to 1 to 10 contracts by the spin box.
    m_qtySpin->setRange(1, 10);
    m_qtySpin->setValue(1);
    m_qtySpin->setPrefix(QStringLiteral("QTY "));
    m_qtySpin->setStyleSheet(QStringLiteral("font-size:9px;"));
    bar->addWidget(m_qtySpin);
    m_buyMktButton =
        makeChip(tr_("BUY MKT"), transport, QStringLiteral("#9ec1ff"), QStringLiteral("#0c1320"));
    m_sellMktButton =
        makeChip(tr_("SELL MKT"), transport, QStringLiteral("#ff9e9e"), QStringLiteral("#200c0c"));
    connect(m_buyMktButton, &QPushButton::clicked, this, [this] { simMarket(true); });
    connect(m_sellMktButton, &QPushButton::clicked, this, [this] { simMarket(false); });
    bar->addWidget(m_buyMktButton);
    bar->addWidget(m_sellMktButton);
    m_flattenButton = makeChip(tr_("FLATTEN"), transport, grey, QStringLiteral("transparent"));
    connect(m_flattenButton, &QPushButton::clicked, this, &GameFilmWindow::simFlattenAll);
    bar->addWidget(m_flattenButton);
    m_positionLabel = new QLabel(QStringLiteral("FLAT"), transport);
    m_positionLabel->setStyleSheet(QStringLiteral("color:%1; font-size:9px;").arg(grey));
    bar->addWidget(m_positionLabel);
    // The readouts whose texts grow give way before the window does: a narrow dock clips them.
    for (QWidget* w : {static_cast<QWidget*>(m_positionLabel), static_cast<QWidget*>(m_attemptLabel),
                       static_cast<QWidget*>(m_setupChip)})
        w->setMinimumWidth(40);
}

void GameFilmWindow::buildScorecard() {
    using namespace film;
    // The frame is a child of the window and in no layout, so it covers the chart and the ladder
    // without moving them. Its position has to be set again on each resize while it is shown.
    m_scorecardFrame = new QFrame(this);
    m_scorecardFrame->setStyleSheet(
        QStringLiteral("QFrame { background:#0a0a0c; border:1px solid %1; } QLabel { border:none; "
                       "background:transparent; }")
            .arg(QLatin1String(kOrange)));
    auto* column = new QVBoxLayout(m_scorecardFrame);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(4);
    m_scorecardTitle = new QLabel(tr_("DRILL SCORECARD"), m_scorecardFrame);
    m_scorecardTitle->setStyleSheet(
        QStringLiteral("color:%1; font-size:9px; font-weight:700;").arg(QLatin1String(kOrange)));
    column->addWidget(m_scorecardTitle);
    auto* gridHost = new QWidget(m_scorecardFrame);
    m_scorecardGrid = new QGridLayout(gridHost);
    m_scorecardGrid->setContentsMargins(0, 0, 0, 0);
    m_scorecardGrid->setHorizontalSpacing(14);
    m_scorecardGrid->setVerticalSpacing(2);
    column->addWidget(gridHost);
    m_ruleLedger = new QWidget(m_scorecardFrame);
    auto* ledger = new QVBoxLayout(m_ruleLedger);
    ledger->setContentsMargins(0, 4, 0, 0);
    ledger->setSpacing(1);
    column->addWidget(m_ruleLedger);
    m_scorecardLegend = new QLabel(QStringLiteral("closed trades only · ΣR over bracketed trades · — = no data\n"
                                                  "COMPLY = rules passed / rules I could read · ? = not evaluable from "
                                                  "what a drill records — never counted as a pass"),
                                   m_scorecardFrame);
    m_scorecardLegend->setStyleSheet(QStringLiteral("color:%1; font-size:8px;").arg(QLatin1String(kGrey)));
    column->addWidget(m_scorecardLegend);
    // Starts hidden to match the unchecked SCORECARD chip.
    m_scorecardFrame->hide();
}

void GameFilmWindow::wireFeed() {
    // The connections are made once per window, not per session: the same feed object serves each
    // session, so connecting again would deliver each print twice.
    connect(m_feed, &ReplayFeed::tick, this, &GameFilmWindow::onTick);
    connect(m_feed, &ReplayFeed::loaded, this, &GameFilmWindow::onLoaded);
    connect(m_feed, &ReplayFeed::progress, this, &GameFilmWindow::onProgress);
    connect(m_feed, &ReplayFeed::stateChanged, this, &GameFilmWindow::onFeedState);
    connect(m_feed, &ReplayFeed::error, this, &GameFilmWindow::onFeedError);
    connect(m_feed, &ReplayFeed::depthSnapshot, this, &GameFilmWindow::onDepthSnapshot);
    connect(m_feed, &ReplayFeed::depthLoaded, this, &GameFilmWindow::onDepthLoaded);
    // The rest of a long session could not be had: the film says so and plays out what it holds.
    connect(m_feed, &ReplayFeed::cutShort, this, [this] {
        // Sets the badge's tip to the cut-short wording; setSession puts the ordinary one back for
        // the next session.
        m_partialBadge->setText(tr_(kPartialTapeText));
        m_partialBadge->setToolTip(film::partialTapeTip(true));
        m_partialBadge->show();
        m_eval->tapeCutShort();
    });
}

// ---------------------------------------------------------------------------- set-up

void GameFilmWindow::setBlindMode(bool on) {
    // A plain film cannot be made blind, whatever the caller passes.
    m_blind = m_mode == Mode::Drill && on;
    // A blind drill's chart tells the time of day only, never the day, and no clip films ahead.
    m_chart->setDatesHidden(m_blind);
    // Blind mode only takes the clip button away here. Giving it back is left to onLoaded, which
    // needs a loaded tape as well as a drill that is not blind.
    if (m_blind)
        m_clipButton->setEnabled(false);
    rebuildContextLabel();
}

void GameFilmWindow::setChartTheme(const ChartTheme& theme) {
    if (m_chart)
        m_chart->setChartTheme(theme);
}

void GameFilmWindow::onDisplayClockChanged() {
    rebuildContextLabel();
    // isHidden asks whether the card itself was hidden, not whether it is on screen, so a card
    // inside a dock tab that is out of view is still refreshed.
    if (m_scorecardFrame && !m_scorecardFrame->isHidden())
        refreshScorecard();
    // The chart answers the clock by name, as the window's other charts do.
    QMetaObject::invokeMethod(m_chart->widget(), "onDisplayClockChanged", Qt::DirectConnection);
}

void GameFilmWindow::setScorecardVisible(bool visible) {
    if (m_mode != Mode::Drill || !m_scorecardFrame)
        return;
    // When the chip disagrees with the wanted state, changing it is enough: its toggled handler
    // shows and fills the card, and the return avoids filling it twice. When the chip already
    // agrees it emits nothing, so the frame is set directly.
    if (m_scorecardChip && m_scorecardChip->isChecked() != visible) {
        m_scorecardChip->setChecked(visible);
        return;
    }
    m_scorecardFrame->setVisible(visible);
    if (visible)
        refreshScorecard();
}

QString GameFilmWindow::chartKeySymbol() const { return m_chartKey; }

// ---------------------------------------------------------------------------- sessions

// What a session started from the service and one started from documents share.
void GameFilmWindow::beginSession(const QString& symbol, int64_t fromMs, int64_t toMs, const QString& label) {
    // These resets come before setSession because it reads them: the attempt number and the held
    // fills decide the attempt label. Cleared fills give a plain "ATTEMPT 1" with no ghost.
    m_attempt = 1;
    m_attemptTagIds.clear();
    m_attemptFills.clear();
    m_lanes.clearFills();
    pushGhostsToChart();
    m_declaredSetup = SetupDecl();
    updateSetupChip();
    m_sessionTripIds.clear();
    // CLIP stays off until the new tape is in, so no clip can be started on a session that is
    // still loading.
    m_clipButton->setEnabled(false);
    m_book->newSession();
    m_filmBars.clear();
    setSession(symbol, fromMs, toMs, label);
}

// The lanes a session starts with: the trader's own fills and moves where their chips are on.
void GameFilmWindow::loadSessionLanes() {
    // Runs after setSession, as the lanes are loaded for the current symbol and window.
    if (m_myTapeOn)
        loadMySessionGhosts();
    if (m_myMovesOn) {
        loadMySessionEvents();
        return;
    }
    // With MY MOVES off, marks still held from an earlier session are dropped and the empty lane
    // is pushed, so the chart does not go on showing them.
    m_lanes.clearMoves();
    pushGhostsToChart();
}

void GameFilmWindow::start(const QString& symbol, int64_t fromMs, int64_t toMs, const QString& label) {
    // The reset and the lanes come before the load, so whatever the feed reports, even an
    // immediate error, meets the new session's state and not the last one's.
    beginSession(symbol, fromMs, toMs, label);
    loadSessionLanes();
    seedChartWindow(fromMs, toMs);
    // Up to the service's 15 minutes in one request; a longer window streams in chunks behind
    // the clock. A reversed or empty window fails in the one-request path.
    if (toMs - fromMs <= ReplayFeed::kMaxPlainWindowMs)
        m_feed->load(m_symbol, fromMs, toMs);
    else
        m_feed->loadSession(m_symbol, fromMs, toMs);
}

bool GameFilmWindow::startFromFixture(const QString& symbol, const QByteArray& tapeJson, const QByteArray& barsJson,
                                      const QByteArray& depthJson) {
    // Unreadable JSON gives an empty object, so both ends become 0 here and it is left to the feed
    // to accept or refuse the tape.
    const QJsonObject tape = QJsonDocument::fromJson(tapeJson).object();
    // Converting a double outside the range of int64_t is undefined, so NaN, infinities and
    // magnitudes from 9e15 up become 0. The limit lies just under 2^53, about 9.007e15, so the
    // whole numbers that pass are still exact.
    const auto whole = [](double v) { return std::isfinite(v) && std::fabs(v) < 9e15 ? int64_t(v) : int64_t(0); };
    const int64_t from = whole(tape.value(QStringLiteral("from")).toDouble());
    const int64_t to = whole(tape.value(QStringLiteral("to")).toDouble());
    beginSession(symbol, from, to, QString());
    // The depth document is given to the book after beginSession, because that call resets the
    // book for the new session.
    m_book->setFixture(depthJson);
    loadSessionLanes();
    m_filmBars.clear();
    if (!barsJson.isEmpty())
        m_filmBars = film::filmBars(QJsonDocument::fromJson(barsJson).object().value(QStringLiteral("ohlc")).toArray());
    // Reveals the bars only as far as the session's start, so the loaded bars do not show what is
    // still to come.
    revealChartThrough(from);
    // The return value speaks for the tape alone. Depth is loaded only on top of an accepted tape,
    // and a refused depth document does not change the answer.
    const bool accepted = m_feed->loadFromJson(m_symbol, tapeJson);
    if (accepted && !depthJson.isEmpty())
        m_feed->loadDepthFromJson(m_symbol, depthJson);
    return accepted;
}

void GameFilmWindow::setSession(const QString& symbol, int64_t fromMs, int64_t toMs, const QString& label) {
    // The symbol is kept in upper case, and the chart's key is derived from it: "es" becomes "ES"
    // with the key "ES.GF". Orders and the journal use the first, the chart's stored bars the
    // second.
    m_symbol = symbol.toUpper();
    m_chartKey = m_symbol + QStringLiteral(".GF");
    if (m_mode == Mode::Drill)
        m_store.clearPendingBracket(m_symbol, QStringLiteral("SIM"), m_simOwner);
    // The requested window is stored as given. The feed may clamp it, so code that follows the
    // tape asks the feed for its start and not these fields.
    m_fromMs = fromMs;
    m_toMs = toMs;
    m_sessionLabel = label;
    // Marks that no print has reached the ladder yet. onFeedError reads it to choose between the
    // failure overlay and keeping what is already shown.
    m_ladderFed = false;
    // Looked up anew for each session, as the price grid is built with the tick size of the
    // current symbol.
    m_tickSize = tickSizeForSymbol(m_symbol);

    // Text and tip are set again and not just hidden, because a cut-short tape replaces them. The
    // overlay's text below is restored for the same reason after a failed load.
    m_partialBadge->setText(tr_(kPartialTapeText));
    m_partialBadge->setToolTip(film::partialTapeTip(false));
    m_partialBadge->hide();
    m_noTapeBadge->hide();

    m_book->resetBook();

    m_ladder->show();
    m_tapeReplayLabel->show();
    m_noTapeOverlay->setText(tr_(kNoTapeText));
    m_noTapeOverlay->hide();

    // A bar replay left running would go on moving the clock of the new session. The flag has to
    // be cleared too: while it is set, onProgress ignores the feed and the play button drives the
    // timer.
    if (m_barTimer)
        m_barTimer->stop();
    m_barReplayActive = false;
    m_tapeMissing = false;
    m_barEnds.clear();
    m_barClockMs = fromMs;

    if (m_mode == Mode::Drill) {
        m_ladder->setTradingUiEnabled(true);
        // Puts the order controls back to enabled whatever state the last session ended in.
        for (QWidget* w : {static_cast<QWidget*>(m_buyMktButton), static_cast<QWidget*>(m_sellMktButton),
                           static_cast<QWidget*>(m_flattenButton), static_cast<QWidget*>(m_qtySpin)})
            if (w)
                w->setEnabled(true);
        m_simBanner->setText(tr_(kSimBannerText));
        m_simEngine->watchSymbol(m_symbol);
        // The position count, the setup tied to the open trip and the grader's remembered
        // playbooks and rules belong to one session. Left over, they would be applied to the new
        // session's trips.
        m_simNetQty = 0;
        m_tripSetup = SetupDecl();
        m_grader.forgetPlaybooks();
        m_grader.forgetRules();
    }

    // On an unchanged symbol the ladder is told to drop its session figures, so volume and delta
    // from the last film do not add to this one.
    if (m_ladder->symbol() == m_symbol)
        m_ladder->resetSessionState();
    else
        m_ladder->setSymbol(m_symbol);
    m_ladder->setTradeModeLabel(m_mode == Mode::Drill ? QStringLiteral("SIM") : QStringLiteral("REPLAY"));

    // The film's bars live under a key of their own, so they never mix with a live chart of the
    // same symbol; the chart shows and prices as the session symbol.
    m_chart->setSymbol(chartKeySymbol());
    m_chart->setDisplaySymbol(m_symbol);
    m_chart->setTimeframe(QStringLiteral("1m"));
    m_chart->series().setFilmMode(true);
    m_chart->series().refreshLiveFoldGate();
    m_chart->widget()->update();

    // No minute has the value -1, so the next reveal cannot take the chart for up to date and skip
    // its work.
    m_revealedMinute = -1;
    m_lastPrice = 0;
    // The chart keeps its key across sessions of one symbol: the last film's price is not this one's.
    m_chart->series().rewindLastTrade(0);

    if (m_mode == Mode::Drill) {
        // Both tag ids are set to 0 before the ensure calls, so this session's trades are not
        // journaled under the tags of the one before. The attempt number must already be right at
        // this point.
        m_simSessionTagId = 0;
        ensureSimSessionTag();
        m_attemptTagId = 0;
        ensureAttemptTag();
        // After beginSession the fills are empty and the plain text is used. When fills are held,
        // the label names the attempt before this one as the ghost: attempt 3 reads "ATTEMPT 3 ·
        // GHOST #2".
        if (m_attemptLabel)
            m_attemptLabel->setText(m_lanes.fills().isEmpty()
                                        ? tr_("ATTEMPT %1").arg(m_attempt)
                                        : tr_("ATTEMPT %1 · GHOST #%2").arg(m_attempt).arg(m_attempt - 1));
        if (m_scorecardFrame && !m_scorecardFrame->isHidden())
            refreshScorecard();
    }
    // Comes last because the text is put together from the symbol, window and label set above.
    rebuildContextLabel();
    // The title is set only when the widget has a parent.
    if (parentWidget())
        setWindowTitle(QStringLiteral("%1 · %2%3")
                           .arg(m_mode == Mode::Drill ? QStringLiteral("Sim Gym") : QStringLiteral("Game Film"),
                                m_symbol, m_blind ? QStringLiteral(" · BLIND") : QString()));
}

// ---------------------------------------------------------------------------- feed slots

void GameFilmWindow::ensureDomGrid(double price, bool force) { m_book->ensureGrid(price, force, m_symbol, m_tickSize); }

void GameFilmWindow::onDepthSnapshot(const QString&, const QJsonObject& payload, qint64 tMs) {
    m_book->takeSnapshot(m_symbol, payload, tMs);
}

void GameFilmWindow::onDepthLoaded(int snapCount, bool) { m_book->takeLoaded(snapCount, m_symbol); }

QJsonArray GameFilmWindow::compactDepthBodyToEpisodes(const QByteArray& body) { return FilmBook::episodesOf(body); }
int64_t GameFilmWindow::cadenceOf(QList<int64_t> samples) { return FilmBook::cadenceOf(std::move(samples)); }
int64_t GameFilmWindow::measuredDepthStepMs() const { return m_book->measuredStepMs(); }
bool GameFilmWindow::depthActive() const { return m_book->loaded(); }
int GameFilmWindow::depthSnapshotsApplied() const { return m_book->snapshotsApplied(); }
int64_t GameFilmWindow::lastSnapshotMs() const { return m_book->lastSnapshotMs(); }
int GameFilmWindow::heatEpisodesSeeded() const { return m_book->heatEpisodesSeeded(); }
double GameFilmWindow::gridCentre() const { return m_book->gridCentre(); }

void GameFilmWindow::onTick(const QString& symbol, double price, double size, bool isBuy, qint64 tMs) {
    m_lastPrice = price;
    // The minute's first print opens its bar, also when the clock showed the minute before it.
    if ((tMs / 60000) * 60 == m_revealedMinute && !m_formingOpensAtPrint)
        m_revealedMinute = -1;
    revealChartThrough(tMs, price, true);
    // The grid is made to cover the price before the ladder takes the print, so there is a row for
    // it to land in.
    ensureDomGrid(price, false);
    m_book->takePrint(tMs);
    // From here on a feed error counts as a failure part way through, and the ladder stays
    // visible.
    m_ladderFed = true;
    m_ladder->ingestTrade(symbol, price, size, isBuy, false);
    // The chart is fed under its private key: the print belongs to that key's forming bar.
    m_chart->setLastTrade(m_chartKey, price, size, isBuy);
}

void GameFilmWindow::onLoaded(int tickCount, bool truncated) {
    // The slider works in int, so the span is held to 2^31 - 1 ms, about 24.8 days; a reversed
    // window gives 0. A session of 6.5 hours is 23,400,000 and passes unchanged.
    const int64_t span = std::clamp<int64_t>(m_feed->toMs() - m_feed->fromMs(), 0, 2147483647);
    m_scrubber->setRange(0, int(span));
    m_scrubber->setValue(0);
    // The evaluation is asked only when the tape is empty. When it answers true it has dealt with
    // the window itself, and the messages and the bar replay below are skipped.
    if (tickCount == 0 && m_eval->loadedEmpty())
        return;
    // The badge covers both ways of holding less than was asked for: the tape was truncated, or
    // the window itself was clamped.
    m_partialBadge->setVisible(truncated || m_feed->isClamped());
    m_noTapeBadge->setVisible(tickCount == 0);
    const bool tape = tickCount != 0;
    m_scrubber->setEnabled(tape);
    m_playButton->setEnabled(tape);
    if (m_runAgainButton)
        m_runAgainButton->setEnabled(tape);
    // The second place that keeps CLIP from a blind drill; without this condition a loaded tape
    // would enable it again.
    m_clipButton->setEnabled(tape && !m_blind);
    m_ladder->setVisible(tape);
    m_tapeReplayLabel->setVisible(tape);
    m_noTapeOverlay->setVisible(!tape);
    syncSpeedChips();
    updateClock(m_feed->fromMs());
    if (tape) {
        // The grid starts at the first print's price. The list is checked even with a nonzero
        // count, and 0 is passed when it holds nothing.
        ensureDomGrid(m_feed->ticks().isEmpty() ? 0.0 : m_feed->ticks().first().price, false);
        // The marker is reset so that the reveal redoes its work from the tape's start, even if
        // the same minute was revealed when the session was set up.
        m_revealedMinute = -1;
        revealChartThrough(m_feed->fromMs());
        // Told last, with the chart, the grid and the controls already in place, so the evaluation
        // can act on the session straight away.
        m_eval->loadedTape(tickCount);
        return;
    }
    m_tapeMissing = true;
    // Without prints the session may still be replayed from its bars. Whether that worked is read
    // from m_barReplayActive, and the red status is shown only when it did not.
    armBarReplay();
    if (!m_barReplayActive) {
        m_statusLabel->setText(tr_("NO TAPE FOR THIS WINDOW"));
        m_statusLabel->setStyleSheet(statusStyle(film::kRed));
    }
}

void GameFilmWindow::onProgress(qint64 nowMs, qint64 fromMs, qint64) {
    // During a bar replay the slider and the clock follow the bar timer, so the feed's reports
    // must not touch them.
    if (m_barReplayActive)
        return;
    if (!m_scrubbing)
        m_scrubber->setValue(int(std::clamp<int64_t>(nowMs - fromMs, 0, 2147483647)));
    // A request that holds for one report. The flag is cleared before the call, so a report
    // arriving during the rewind cannot start another, and the chart is wound back before it is
    // revealed up to the new time.
    if (m_rewindOnProgress) {
        m_rewindOnProgress = false;
        rewindToTape(nowMs);
    }
    revealChartThrough(nowMs);
    // The ghost marks get the same clock as the bars, so a fill or move shows up when the replay
    // reaches its time. The voice notes follow from the same value.
    m_chart->layers().get<GhostMarks>().setClock(nowMs);
    m_lanes.playNotesUpTo(nowMs);
    updateClock(nowMs);
}

void GameFilmWindow::applyFeedStatus(const QString& text, const char* colour) {
    m_statusLabel->setText(text);
    m_statusLabel->setStyleSheet(statusStyle(colour));
}

void GameFilmWindow::onFeedState(ReplayFeed::State state) {
    m_playButton->setText(state == ReplayFeed::Playing ? tr_("PAUSE") : tr_("▶ PLAY"));
    syncSpeedChips();
    // A finished tape ends a drill only; a plain film just changes its status word. The evaluation
    // closes its session first, so the scorecard opened below is filled after that.
    if (state == ReplayFeed::Finished && m_mode == Mode::Drill) {
        SoundEngine::instance().play(SoundEngine::DrillComplete);
        if (SquawkEngine* squawk = SquawkEngine::instance())
            squawk->announceSessionMark(QStringLiteral("Drill complete. Scorecard ready."));
        if (m_eval->sessionOpen())
            m_eval->endSession();
        // A re-trade opens its scorecard by itself. Checking the chip shows and fills the card
        // through the toggled handler; a chip that is already checked emits nothing, so that case
        // is done by hand.
        if (m_hasReference && m_scorecardFrame) {
            if (m_scorecardChip && !m_scorecardChip->isChecked()) {
                m_scorecardChip->setChecked(true);
            } else {
                m_scorecardFrame->show();
                refreshScorecard();
            }
        }
    }
    // The status word of each feed state, and its colour.
    static const struct {
        // The table holds the untranslated words and tr_ is applied when one is shown, so the
        // static table does not fix the language it was first used in.
        ReplayFeed::State state;
        const char* text;
        const char* colour;
    } kStatus[] = {{ReplayFeed::Loading, "LOADING TAPE…", film::kGrey}, {ReplayFeed::Ready, "READY", film::kOrange},
                   {ReplayFeed::Playing, "PLAYING", film::kOrange},     {ReplayFeed::Paused, "PAUSED", film::kGrey},
                   {ReplayFeed::Finished, "FINISHED", film::kOrange},   {ReplayFeed::Error, "ERROR", film::kRed}};
    for (const auto& s : kStatus)
        if (s.state == state) {
            applyFeedStatus(tr_(s.text), s.colour);
            return;
        }
    // Reached by any state that has no row in the table.
    applyFeedStatus(tr_("IDLE"), film::kGrey);
}

void GameFilmWindow::onFeedError(const QString& message) {
    applyFeedStatus(message.toUpper(), film::kRed);
    m_playButton->setEnabled(false);
    if (m_runAgainButton)
        m_runAgainButton->setEnabled(false);
    m_scrubber->setEnabled(false);
    // The evaluation hears of the failure whether or not prints were replayed, before the choice
    // of what to show.
    m_eval->loadFailed();
    // A failure after prints were replayed (a later chunk of a long session) keeps what the
    // ladder already shows.
    if (!m_ladderFed) {
        showLocaleText(m_noTapeOverlay, LocaleText([a0 = message] { return tr_("TAPE LOAD FAILED\n%1").arg(a0); }));
        m_ladder->hide();
        m_tapeReplayLabel->hide();
        m_noTapeOverlay->show();
    }
}

// ---------------------------------------------------------------------------- header and transport

void GameFilmWindow::rebuildContextLabel() {
    // Blind mode leaves before any date is formatted, and it leaves out the caller's session label
    // as well, since that could give the day away.
    if (m_blind) {
        showLocaleText(
            m_contextLabel, LocaleText([a0 = m_symbol] {
                return tr_("%1  ·  ●  BLIND DRILL — date hidden, no peeking · grade on the scorecard").arg(a0);
            }));
        return;
    }
    if (m_symbol.isEmpty()) {
        m_contextLabel->clear();
        return;
    }
    const QDateTime start = displayDateTime(QDateTime::fromMSecsSinceEpoch(m_fromMs));
    const QDateTime end = displayDateTime(QDateTime::fromMSecsSinceEpoch(m_toMs));
    QString from = start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A window over midnight names the day it ends on, and one over a clock change both offsets:
    // "01:30:00 → 01:15:00" alone would read as a window that ends before it starts.
    QString to =
        end.toString(end.date() == start.date() ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The offset is looked up for each end, because a clock change inside the window makes them
    // differ. With equal offsets the label stays short and names neither.
    const long startOffset = displayUtcOffsetSec(long(m_fromMs / 1000));
    const long endOffset = displayUtcOffsetSec(long(m_toMs / 1000));
    if (startOffset != endOffset) {
        from += QLatin1Char(' ') + utcOffsetLabel(startOffset);
        to += QLatin1Char(' ') + utcOffsetLabel(endOffset);
    }
    // All three values go into one arg call, so a percent sign inside one of them is not taken for
    // a place marker of the next.
    QString text = QStringLiteral("%1 · %2 → %3").arg(m_symbol, from, to);
    if (!m_sessionLabel.isEmpty())
        text += QStringLiteral("  ·  ") + m_sessionLabel;
    m_contextLabel->setText(text);
}

void GameFilmWindow::syncSpeedChips() {
    const double x = m_feed->speed();
    // Maps any speed to the chip nearest in the list, with limits between the steps: 5 is under 6
    // and lights 4x, while 6 itself lights 8x. Speeds from 12 up light the last chip.
    const int index = x < 1.5 ? 0 : x < 3 ? 1 : x < 6 ? 2 : x < 12 ? 3 : 4;
    if (index < m_speedChips.size())
        m_speedChips[index]->setChecked(true);
}

void GameFilmWindow::onPlayClicked() {
    if (m_barReplayActive) {
        // No timer yet and a stopped timer both mean the bars are at rest, so the click starts
        // them; a running timer is paused.
        setBarReplayPlaying(!m_barTimer || !m_barTimer->isActive());
        return;
    }
    switch (m_feed->state()) {
    case ReplayFeed::Finished:
        // A finished tape has nothing left ahead of its clock, so it is taken back to the feed's
        // start before playing.
        scrubTo(m_feed->fromMs());
        m_feed->play();
        break;
    case ReplayFeed::Playing:
        m_feed->pause();
        break;
    default:
        m_feed->play();
        break;
    }
}

void GameFilmWindow::showChipTip(QWidget* chip, const QString& text) {
    // The tip is put 28 pixels above the chip's top left corner, so it does not cover the chip
    // just clicked.
    QToolTip::showText(chip->mapToGlobal(QPoint(0, -28)), text, chip);
}

void GameFilmWindow::onMyTapeToggled(bool on) {
    // The choice is saved before loading, so it holds for later sessions even when this window has
    // no fills to show.
    QSettings().setValue(QStringLiteral("gamefilm/mytape"), on);
    m_myTapeOn = on;
    if (!on) {
        m_lanes.clearFills();
        pushGhostsToChart();
        m_myTapeChip->setText(tr_("MY TAPE"));
        return;
    }
    // The tip is held back when no symbol is set: without a session, finding no fills says nothing
    // about the journal.
    if (loadMySessionGhosts() == 0 && !m_symbol.isEmpty())
        showChipTip(m_myTapeChip, tr_("No journaled fills inside this window"));
}

void GameFilmWindow::onMyMovesToggled(bool on) {
    QSettings().setValue(QStringLiteral("gamefilm/mymoves"), on);
    m_myMovesOn = on;
    if (!on) {
        // The voice notes are loaded along with the moves, so they are cleared with them;
        // otherwise they would go on being spoken with the lane switched off.
        m_lanes.clearMoves();
        m_lanes.clearNotes();
        pushGhostsToChart();
        m_myMovesChip->setText(tr_("MY MOVES"));
        return;
    }
    if (loadMySessionEvents() == 0 && !m_symbol.isEmpty())
        showChipTip(m_myMovesChip, tr_("No moves recorded inside this window"));
}

void GameFilmWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the card, so a resize has to place it again. A hidden card is left where
    // it is.
    if (m_scorecardFrame && !m_scorecardFrame->isHidden())
        placeScorecard();
}

// A clip being filmed holds the window: the film grabs it frame by frame and the tape is
// stepped through it, so closing it then would pull both from under the export.
void GameFilmWindow::closeEvent(QCloseEvent* event) {
    if (m_filming) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

QString GameFilmWindow::stripTextForTest() const { return m_tapeReplayLabel->text(); }

// ---------------------------------------------------------------------------- the evaluation

void GameFilmWindow::startEval(const QString& symbol, std::shared_ptr<EvalRun> run, const QList<EvalWindow>& windows,
                               const QStringList& labels, int first) {
    // Windows and labels are matched by index, so lists of different length are refused, as is a
    // first index outside them. With 3 windows, first may be 0 to 2. A refusal changes nothing.
    if (m_mode != Mode::Drill || !run || windows.isEmpty() || windows.size() != labels.size() || first < 0 ||
        first >= windows.size())
        return;
    // Set before the evaluation starts, because its startSession callback takes the symbol from
    // this field and not from an argument.
    m_symbol = symbol.toUpper();
    m_eval->start(std::move(run), windows, labels, first);
}

void GameFilmWindow::attachEvalForTest(std::shared_ptr<EvalRun> run, const QStringList& labels) {
    if (m_mode == Mode::Drill && run)
        m_eval->attachForTest(std::move(run), labels);
}

// These calls pass straight to the evaluation object, which holds the run, the index and the
// report; the window keeps no copy that could fall out of step.
void GameFilmWindow::startEvalSession(int index) { m_eval->startSession(index); }
void GameFilmWindow::endEvalSession() { m_eval->endSession(); }
void GameFilmWindow::enforceEval() { m_eval->enforce(); }
void GameFilmWindow::refreshEvalBar() { m_eval->refreshBar(); }
void GameFilmWindow::showEvalReport() { m_eval->showReport(); }
QString GameFilmWindow::saveEvalReport() { return m_eval->saveReport(); }
QString GameFilmWindow::evalReportText() const { return m_eval->reportText(); }
const std::shared_ptr<EvalRun>& GameFilmWindow::evalRun() const { return m_eval->run(); }
int GameFilmWindow::evalIndex() const { return m_eval->index(); }
bool GameFilmWindow::evalSessionOpen() const { return m_eval->sessionOpen(); }
bool GameFilmWindow::evalRetryPending() const { return m_eval->retryPending(); }
QString GameFilmWindow::evalRefusal() const { return m_eval->refusal(); }
QWidget* GameFilmWindow::evalReportPanel() const { return m_eval->reportPanel(); }
bool GameFilmWindow::evalReportVisibleForTest() const { return m_eval->reportVisible(); }
// Asks whether the button itself was hidden, so the answer does not depend on the window being on
// screen. Without the button, as in a plain film, it is false.
bool GameFilmWindow::evalNextVisibleForTest() const { return m_evalNextButton && !m_evalNextButton->isHidden(); }
QString GameFilmWindow::evalNextTextForTest() const { return m_evalNextButton ? m_evalNextButton->text() : QString(); }
QString GameFilmWindow::evalBarTextForTest() const { return m_evalBar ? m_evalBar->text() : QString(); }

} // namespace quorvane
