// The replay room: one window that replays the recorded tape and book of a past window on a
// chart and a depth ladder of its own, never showing what the replay clock has not reached.
// As a drill it also trades the replay on a paper book of its own, attempt after attempt, every
// fill journaled under account "SIM", with a scorecard graded against the declared setup.
// As an evaluation rehearsal it replays a run of past sessions under an account's rules with a
// report card at the end, and any stretch of it can be filmed into an MP4 clip.
// The class is split by concern: GameFilmWindow.cpp (layout, sessions, the feed's slots),
// _Chart.cpp (bars, reveal, lanes), _Clock.cpp (clock, seeks, bar replay), _Sim.cpp (the paper
// book and the journal), _Scorecard.cpp, _Drills.cpp (saved scenarios), _Compliance.cpp
// (declared setups and grading) and _Clip.cpp (voice notes and clip export); the recorded book
// is FilmBook's, the evaluation sessions and their report card FilmEvaluation's.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "data/replay/ReplayFeed.h"
#include "film/DrillGrader.h"
#include "film/FilmLanes.h"
#include "film/clip/ClipVoice.h"
#include "market/JournalRecords.h"

class QCloseEvent;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QVBoxLayout;

namespace quorvane {

class ChartParts;
class FilmBook;
class FilmEvaluation;
class LadderWidget;
class EngineHandle;
class EvalRun;
class PaperTradingEngine;
class TradeStore;
struct ChartTheme;

class GameFilmWindow : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Film = 0, Drill = 1 };

    // A fill as a ghost on the chart or of an attempt; a recorded action of the trader's session.
    using AttemptFill = FilmLanes::Fill;
    using SessionMove = FilmLanes::Move;
    // One clip to film from the replay clock forward.
    struct ClipSpec {
        int lengthSeconds = 30; // the longest film to make
        double speed = 2.0;     // tape seconds per film second, 0.25 to 16
        bool voiceNotes = true;
        int fps = 30; // 10 to 60
        QString path;
    };
    // A session window of an evaluation: start and end in ms since the epoch.
    using EvalWindow = QPair<qint64, qint64>;
    // The setup the trader drills, a node of one of the saved playbooks.
    struct SetupDecl {
        qint64 playbookId = -1;
        int nodeId = 0;
        QString label;
        int colorIndex = -1;
        bool named() const { return playbookId >= 0 && nodeId > 0; }
    };
    // How an attempt kept to the rules and the declared setup's conditions.
    using ComplianceRule = DrillGrader::Rule;
    using ComplianceGrade = DrillGrader::Grade;

    // The window books drill fills into `store`; the other constructor uses the process journal.
    GameFilmWindow(EngineHandle* engine, Mode mode, QWidget* parent = nullptr);
    GameFilmWindow(EngineHandle* engine, Mode mode, TradeStore& store, QWidget* parent = nullptr);
    ~GameFilmWindow() override;

    // Set-up by the dock factory.
    void setBlindMode(bool on);
    bool setReferenceTrade(qint64 tradeId);
    void setChartTheme(const ChartTheme& theme);
    Q_INVOKABLE void onDisplayClockChanged();
    void setScorecardVisible(bool visible);

    // Sessions.
    void start(const QString& symbol, int64_t fromMs, int64_t toMs, const QString& label);
    bool startFromFixture(const QString& symbol, const QByteArray& tapeJson, const QByteArray& barsJson,
                          const QByteArray& depthJson);
    void setSession(const QString& symbol, int64_t fromMs, int64_t toMs, const QString& label);
    QString chartKeySymbol() const;

    // The replay clock: the bar clock while the bars stand in for a missing tape, else the
    // tape's position.
    int64_t replayClockMs() const;
    void scrubTo(int64_t ms);
    int64_t barReplayBarsRevealed() const;
    bool barReplayActive() const { return m_barReplayActive; }
    int barCount() const { return int(m_barEnds.size()); }
    void setBarReplayPlaying(bool play);
    void stepBar();
    static int barStepIntervalMs(double speed);
    int barStepIntervalMs() const;

    // The drill's paper book.
    void simSubmit(const QString& symbol, bool buy, int qty, double price, bool market, int targetTicks, int stopTicks,
                   double tick, int bracketMode);
    void simMarket(bool buy);
    void simFlattenAll();
    void runItAgain();

    // Drill scenarios, declared setups and grading.
    QString saveDrillScenario(const QString& name, const QString& note, QString* error);
    // What SAVE DRILL offers as the name: the symbol and the session's start, no day in a blind
    // drill.
    QString saveDrillDefaultName() const;
    bool declareSetup(qint64 playbookId, int nodeId);
    ComplianceGrade gradeAttempt(int attempt);
    QStringList playbookRulesFor(qint64 playbookId, int nodeId);

    // The recorded depth.
    static QJsonArray compactDepthBodyToEpisodes(const QByteArray& body);
    // The cadence of the recorded book in ms (0 when irregular or unknown) from its intervals.
    static int64_t cadenceOf(QList<int64_t> samples);
    int64_t measuredDepthStepMs() const;

    // What the window holds, for its owner and the self-tests.
    Mode mode() const { return m_mode; }
    ReplayFeed* feed() const { return m_feed; }
    ChartParts* chart() const { return m_chart; }
    LadderWidget* ladder() const { return m_ladder; }
    PaperTradingEngine* simEngine() const { return m_simEngine; }
    QString simOwner() const { return m_simOwner; }
    QString symbol() const { return m_symbol; }
    int64_t fromMs() const { return m_fromMs; }
    int64_t toMs() const { return m_toMs; }
    double tickSize() const { return m_tickSize; }
    bool isBlind() const { return m_blind; }
    int attempt() const { return m_attempt; }
    const QList<AttemptFill>& attemptFills() const { return m_attemptFills; }
    const QList<AttemptFill>& ghostFills() const { return m_lanes.fills(); }
    const QList<SessionMove>& sessionMoves() const { return m_lanes.moves(); }
    const QList<int>& attemptTagIds() const { return m_attemptTagIds; }
    bool hasReference() const { return m_hasReference; }
    const RoundTripTrade& referenceTrade() const { return m_referenceTrade; }
    const SetupDecl& declaredSetup() const { return m_declaredSetup; }
    bool depthActive() const;
    int depthSnapshotsApplied() const;
    int64_t lastSnapshotMs() const;
    int heatEpisodesSeeded() const;
    double gridCentre() const;
    int chartUpdates() const { return m_chartUpdates; }
    QString scorecardCellForTest(int row, int column) const;
    QString stripTextForTest() const;

    // The evaluation rehearsal (FilmEvaluation): a run of past sessions, one after another, under
    // an account's rules, in drill mode only.
    // `first` is the window a resumed run goes on from (0 for a new run).
    void startEval(const QString& symbol, std::shared_ptr<EvalRun> run, const QList<EvalWindow>& windows,
                   const QStringList& labels, int first = 0);
    void startEvalSession(int index);
    void endEvalSession();
    void enforceEval();
    void refreshEvalBar();
    void showEvalReport();
    // Saves the report card as a PNG and copies it to the clipboard; the path, empty when the
    // save failed.
    QString saveEvalReport();
    // The report card's text, as the card shows it.
    QString evalReportText() const;
    const std::shared_ptr<EvalRun>& evalRun() const;
    int evalIndex() const;
    bool evalSessionOpen() const;
    bool evalRetryPending() const;
    QString evalRefusal() const;
    QWidget* evalReportPanel() const;
    // Self-test accessors.
    void attachEvalForTest(std::shared_ptr<EvalRun> run, const QStringList& labels);
    bool evalNextVisibleForTest() const;
    QString evalNextTextForTest() const;
    QString evalBarTextForTest() const;
    bool evalReportVisibleForTest() const;

    // Voice notes and clips (_Clip.cpp).
    // The trader's voice notes spoken in [from, to] for this symbol whose files are there.
    QList<ClipNote> voiceNotesIn(int64_t fromMs, int64_t toMs) const;
    // CLIP and the key C: the clip dialog, then the film.
    void onClipRequested();
    // Films the window from the replay clock forward into `spec.path` (or the first free name
    // beside it) and returns the path written; empty with the reason in `error` otherwise. The
    // callback gets (frames done, total) after every frame and stops the film by answering false.
    QString exportClip(const ClipSpec& spec, QString* error, const std::function<bool(int, int)>& progress = {});
    bool clipButtonForTest() const;
    bool filming() const { return m_filming; }
    // The clip's file name: "film-<symbol>-<clock as yyyyMMdd-HHmmss>.mp4" in the display zone.
    static QString clipFileName(const QString& symbol, int64_t clockMs);
    // A note's WAV file in the session log's folder from the file name the log gives, empty
    // when the name is no plain file name there or the file is missing.
    static QString notePathOf(const QString& folder, const QString& detail);

signals:
    // While a clip is filmed the window must stay: its dock holds its close button meanwhile.
    void filmingChanged(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onTick(const QString& symbol, double price, double size, bool isBuy, qint64 tMs);
    void onLoaded(int tickCount, bool truncated);
    void onProgress(qint64 nowMs, qint64 fromMs, qint64 toMs);
    void onFeedState(quorvane::ReplayFeed::State state);
    void onFeedError(const QString& message);
    void onDepthSnapshot(const QString& symbol, const QJsonObject& payload, qint64 tMs);
    void onDepthLoaded(int snapCount, bool truncated);

private:
    // Construction and layout (GameFilmWindow.cpp).
    void buildUi();
    void buildTransport(QVBoxLayout* root);
    void buildDrillControls(QHBoxLayout* bar);
    void buildScorecard();
    void wireFeed();
    void rebuildContextLabel();
    void syncSpeedChips();
    void onPlayClicked();
    void onMyTapeToggled(bool on);
    void onMyMovesToggled(bool on);
    void showChipTip(QWidget* chip, const QString& text);
    void beginSession(const QString& symbol, int64_t fromMs, int64_t toMs, const QString& label);
    void loadSessionLanes();
    void applyFeedStatus(const QString& text, const char* colour);

    // The voice notes a clip of `durationMs` from the clock at `speed` mixes in (_Clip.cpp).
    QList<ClipNote> filmedNotes(int64_t clockMs, double speed, int64_t durationMs) const;

    // The replay chart (_Chart.cpp).
    void seedChartWindow(int64_t fromMs, int64_t toMs);
    // The forming bar handed over is flat, at `flatAt` when above 0, else at the last price;
    // `opensAtPrint` says it opens at a print of its own minute. The prints of the minute grow
    // it on the chart, one by one, whichever way the clock came there (the chart's fold is the
    // one builder of a forming bar).
    void revealChartThrough(int64_t ms, double flatAt = 0, bool opensAtPrint = false);
    void pushGhostsToChart();
    int64_t ghostCursorMs() const;
    int loadMySessionGhosts();
    int loadMySessionEvents();

    // The clock, seeks and bar replay (_Clock.cpp).
    void armBarReplay();
    void setBarClock(int64_t ms);
    // Seeks the feed; the progress it reports first rebuilds the views from the tape (rewindToTape).
    void seekFeed(int64_t ms);
    void rewindToTape(int64_t ms);
    void updateClock(int64_t ms);
    void applyBarTimerInterval();

    // The recorded book and heat (FilmBook).
    void ensureDomGrid(double price, bool force);

    // The drill's paper book and the journal (_Sim.cpp).
    void wireSim();
    void bookSimFill(const QString& symbol, bool buy, int qty, double price, const QString& kind, bool bracketLeg);
    void tagClosedTrip(qint64 tradeId);
    void showSimPosition(const QString& symbol);
    void writePositionLabel(const QString& symbol);
    void pushSimBookToViews();
    void flattenSim();
    int ensureSimSessionTag();
    int ensureAttemptTag();
    int findOrCreateTag(const QString& name);
    TradeFilter attemptFilter(int attempt) const;

    // The scorecard (_Scorecard.cpp).
    void refreshScorecard();
    void placeScorecard();

    // Drill scenarios (_Drills.cpp).
    void onSaveDrillClicked();

    // Declared setups and grading (_Compliance.cpp).
    void onDeclareSetupClicked();
    void updateSetupChip();
    void rebuildRuleLedger(const ComplianceGrade& grade);

    const Mode m_mode;
    EngineHandle* m_engine;
    TradeStore& m_store;
    ReplayFeed* m_feed = nullptr;
    ChartParts* m_chart = nullptr;
    LadderWidget* m_ladder = nullptr;
    PaperTradingEngine* m_simEngine = nullptr;
    QNetworkAccessManager* m_net = nullptr;
    QString m_simOwner;
    QString m_symbol;
    QString m_chartKey; // the session symbol followed by ".GF", made once per session
    int64_t m_fromMs = 0;
    int64_t m_toMs = 0;
    QString m_sessionLabel;
    double m_tickSize = 0.25;
    bool m_scrubbing = false;
    bool m_blind = false;
    double m_lastPrice = 0;
    bool m_myTapeOn = false;
    bool m_myMovesOn = false;
    int m_attempt = 1;
    bool m_closing = false;

    // The replay chart.
    QList<QJsonObject> m_filmBars;
    int64_t m_revealedMinute = -1;
    // The forming bar of that minute was handed over at a print of the minute, not flat at the
    // price before it: until then the minute's first print hands it over again, opening there.
    bool m_formingOpensAtPrint = false;
    bool m_rewindOnProgress = false;
    int64_t m_chartSeedGen = 0;
    int m_chartUpdates = 0;
    FilmLanes m_lanes;

    // The clock and bar replay.
    bool m_barReplayActive = false;
    bool m_tapeMissing = false;
    int64_t m_barClockMs = 0;
    QList<int64_t> m_barEnds;
    QTimer* m_barTimer = nullptr;

    // The recorded book, and whether the ladder had a print of the session.
    FilmBook* m_book = nullptr;
    bool m_ladderFed = false;

    // The drill.
    QList<AttemptFill> m_attemptFills;
    QList<int> m_attemptTagIds;
    int m_simSessionTagId = 0;
    int m_attemptTagId = 0;
    int m_simNetQty = 0;
    bool m_bookingFill = false;
    bool m_positionLabelQueued = false;
    QSet<qint64> m_sessionTripIds;
    int64_t m_lastSimFillMs = 0;
    SetupDecl m_declaredSetup;
    SetupDecl m_tripSetup;
    RoundTripTrade m_referenceTrade;
    bool m_hasReference = false;
    DrillGrader m_grader;

    // The evaluation.
    FilmEvaluation* m_eval = nullptr;

    // Clips.
    bool m_filming = false;

    // Widgets.
    QLabel* m_titleLabel = nullptr;
    QLabel* m_contextLabel = nullptr;
    QLabel* m_partialBadge = nullptr;
    QLabel* m_noTapeBadge = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_simBanner = nullptr;
    QLabel* m_tapeReplayLabel = nullptr;
    QLabel* m_noTapeOverlay = nullptr;
    QPushButton* m_playButton = nullptr;
    QList<QPushButton*> m_speedChips;
    QPushButton* m_skipDeadChip = nullptr;
    QPushButton* m_myTapeChip = nullptr;
    QPushButton* m_myMovesChip = nullptr;
    QSlider* m_scrubber = nullptr;
    QLabel* m_clockLabel = nullptr;
    QPushButton* m_clipButton = nullptr;
    QPushButton* m_runAgainButton = nullptr;
    QPushButton* m_evalNextButton = nullptr;
    QLabel* m_evalBar = nullptr;
    QLabel* m_attemptLabel = nullptr;
    QPushButton* m_scorecardChip = nullptr;
    QPushButton* m_saveDrillChip = nullptr;
    QPushButton* m_setupChip = nullptr;
    QSpinBox* m_qtySpin = nullptr;
    QPushButton* m_buyMktButton = nullptr;
    QPushButton* m_sellMktButton = nullptr;
    QPushButton* m_flattenButton = nullptr;
    QLabel* m_positionLabel = nullptr;
    QFrame* m_scorecardFrame = nullptr;
    QLabel* m_scorecardTitle = nullptr;
    QGridLayout* m_scorecardGrid = nullptr;
    QWidget* m_ruleLedger = nullptr;
    QLabel* m_scorecardLegend = nullptr;
};

} // namespace quorvane
