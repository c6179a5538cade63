// The market narrator: decides, unasked, what the squawk says about the focus market. Detectors
// compose one English line each ("Pure": a line or silence, touching only their own memory);
// offers add the settings, the per-category governor and the honesty rail and collect the line
// as an observation; 600 ms after a batch's first observation the strongest fact is spoken with
// at most one supporting fact. Tape lines take their own lane and governor. GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/RecentTable.h"

#include "data/DepthBook.h"
#include "data/TradeTick.h"
#include "market/SteadyClock.h"
#include "voice/narration/TrackedLevel.h"
#include "voice/tape/TapeLane.h"
#include "voice/xmarket/xmarket.h"

namespace quorvane {

class ConcatTtsVoice;
class FrameTimer;
class SquawkEngine;
class TradeBus;
class VoiceAssistant;
class WsStreamClient;

struct Observation {
    QString category;
    QString symbol;
    QString text;
    int weight = 0;
    qint64 atMs = 0;
};

using NamedMoves = QList<QPair<QString, double>>;

class ShipWatch : public QObject {
    Q_OBJECT
public:
    struct ClassGov {
        qint64 lastMs = 0;
        QHash<QString, qint64> lastBySymbol;
        int windowCount = 0;
        qint64 windowStartMs = 0;
    };
    struct Gate {
        int sonarMode = 0;
        bool enabled = true;
        bool dom = true;
        bool level = true;
        bool absorption = true;
        bool extreme = true;
        bool flow = false;
        bool tape = true;
    };
    struct SymState {
        double avgSize = 0;
        int prints = 0;
        qint64 lastHeavyMs = 0;
    };
    struct LevelState {
        QList<TrackedLevel> levels;
        QHash<QString, int> side;
        QHash<QString, qint64> lastCrossMs;
        QHash<QString, bool> inZone;
        QHash<QString, int> pushes;
        // Whether the symbol trades below zero, asked once when its levels are set, not on every
        // print the level feeds read.
        bool belowZero = false;
    };
    struct PendingEnrich {
        QString fallback;
        QString source;
    };
    struct SessionRange {
        double high = 0;
        double low = 0;
        bool seen = false;
    };
    struct FlowState {
        double netFlow = 0;
        double totalFlow = 0;
        qint64 lastMs = 0;
        qint64 firstMs = 0;
        int count = 0;
        int regime = 0;
        int candidate = 0;
        qint64 candidateSinceMs = 0;
    };
    struct CrossStory {
        QString lastKey;
        qint64 lastMs = 0;
    };
    struct DomState {
        QSet<qint64> largeLevels;
    };

    explicit ShipWatch(QObject* parent = nullptr);
    ~ShipWatch() override;

    // The prints, from the trade bus (else the client's own signal). The books come through the
    // feed's depth fan-out with every other reader's (onDepthBook), not a call of their own posted
    // from the stream for each.
    void attach(WsStreamClient* client, TradeBus* bus);
    Gate gate();
    static tape::Thresholds tapeThresholdsFor(const QString& symbol, bool* ok);
    void setFocusSymbol(const QString& symbol);
    QString focus() const { return focusSymbol; }
    void setTrackedLevels(const QString& symbol, const QList<TrackedLevel>& levels);
    bool governorAllows(const QString& category, const QString& symbol, qint64 nowMs);
    void observe(const QString& category, const QString& symbol, const QString& text);
    void narrateNow();
    QString narratePure(const QList<Observation>& observations, qint64 nowMs) const;
    static QString confluenceClause(const QList<Observation>& observations, const QString& symbol);
    static int weightOf(const QString& category);

    // Events: release countdowns, headlines, a public figure's statements, day moves.
    QString feedEconTminusPure(const QString& eventId, const QString& eventName, int secondsToRelease);
    void offerEconTminus(const QString& eventId, const QString& eventName, int secondsToRelease);
    QString feedNewsHeadlinePure(const QString& headlineId, const QString& headline);
    void offerNewsHeadline(const QString& headlineId, const QString& headline);
    QString feedKelvoxStatementPure(const QString& statementId, const QString& text, const QString& verdict,
                                    qint64 postedMs, qint64 nowMs);
    void offerKelvoxStatement(const QString& statementId, const QString& text, const QString& verdict, qint64 postedMs);
    void speakKelvox(const QString& line);
    QString feedMovePure(const QString& symbol, const QString& spokenName, double percent);
    void offerMove(const QString& symbol, const QString& spokenName, double percent);
    static QString bestMarketSentencePure(const QString& text, int maxLength);
    static QString faithfulExtractPure(const QString& source, const QString& candidate);
    static QString truncateSpoken(const QString& text, int maxLength);
    static QString formatKelvoxSpoken(const QString& sentence);

    // Trades and tracked levels.
    QString feedTradePure(const QString& symbol, double price, double size, bool buy, qint64 nowMs);
    QString feedLevelCrossPure(const QString& symbol, double price, qint64 nowMs);

    // Market structure.
    QString feedExtremesPure(const QString& symbol, double price, int minuteOfDay, int date);
    QString feedFlowRegimePure(const QString& symbol, double size, bool buy, qint64 timeMs);
    void offerFlowRegime(const QString& symbol, double size, bool buy, qint64 timeMs);
    QString feedSessionPure(int minuteOfDay, int weekday, int date, bool holiday);
    QString feedAbsorptionPure(const QString& symbol, double price, qint64 timeMs);

    // Relative strength and cross-market reads.
    QString feedDivergencePure(const QString& symbol, const QString& label, double movePct, const NamedMoves& partners);
    void offerDivergence(const QString& symbol, const QString& label, double movePct, const NamedMoves& partners);
    QString feedLeadershipPure(const NamedMoves& legs);
    void offerLeadership(const NamedMoves& legs);
    QString feedDragPure(const QString& symbol, const QString& label, double movePct, const NamedMoves& components);
    void offerDrag(const QString& symbol, const QString& label, double movePct, const NamedMoves& components);
    QString feedCrossPure(const QString& symbol, const xmarket::CrossRead& read, qint64 nowMs);
    void offerCross(const QString& symbol, const xmarket::CrossRead& read);

    // Books and the tape hook.
    QString feedDepthBookPure(const QString& symbol, const DepthBook& book, qint64 nowMs);
    QString feedImbalancePure(const QString& symbol, const DepthBook& book, qint64 nowMs);
    void offerImbalance(const QString& symbol, const DepthBook& book);
    void tapeOffer(qint64 nowMs);
    void speakTape(const tape::Spoken& spoken);
    static bool tapeLineSpeakable(const QString& line, QString* reason = nullptr, ConcatTtsVoice* voice = nullptr);

    VoiceAssistant* assistant = nullptr;

    // ---- Test seam: the wall clock (market time, stamps), the steady clock every gap, cooldown
    // and age is measured on, the squawk spoken to, and the state the checks read --------------
    void setClockForTest(std::function<qint64()> nowMs) { clockOverride = std::move(nowMs); }
    void setSteadyClockForTest(std::function<qint64()> nowMs) { m_steady.set(std::move(nowMs)); }
    void setSquawkForTest(SquawkEngine* engine) { squawkOverride = engine; }
    void setEnrichTimeoutForTest(int ms) { enrichTimeoutMs = ms; }
    void setSquelchDelayForTest(int ms) { squelchDelayMs = ms; }
    bool tapeOkForTest() const { return tapeOk; }
    const tape::Lane& tapeLaneForTest() const { return tapeLane; }
    int pendingObservationsForTest() const { return int(pending.size()); }
    bool narrationScheduledForTest() const { return narrationScheduled; }
    double lastPriceForTest(const QString& symbol) const { return priceOf(symbol).value_or(0.0); }
    QStringList pendingTextsForTest() const {
        QStringList texts;
        for (const Observation& o : pending)
            texts << o.text;
        return texts;
    }
    // How often a print's New York minute and date were read, and the extremes' keys written.
    qint64 newYorkReadsForTest() const { return eastern.reads; }
    qint64 extremeKeysBuiltForTest() const { return extremeKeysBuilt; }

public slots:
    void onTrade(const QString& symbol, double price, double size, bool buy);
    void onTradeEx(const QString& symbol, double price, double size, bool buy, qint64 timestampUs);
    void onDepthBook(const QString& symbol, const quorvane::DepthBookPtr& book);
    void onEnrichmentReady(quint32 requestId, const QString& reply);

private:
    // The wall clock: New York's minute, the cash session, a stamp's age.
    qint64 nowMs() const;
    // The steady clock: the governor's gaps, cooldowns, an observation's age, the tape's waits.
    qint64 steadyMs() const { return m_steady(); }
    SquawkEngine& squawk() const;
    void onTradeBatch(const TradeTickList& trades);
    void onTapeTimer();
    // Whether the clip voice `voice` (none: the desk language alone) can say a tape line.
    static bool speakableWith(const QString& line, QString* reason, ConcatTtsVoice* voice);
    void announceWithCommsSquelch(const QString& category, const QString& symbol, const QString& line);
    // The rail, then the observation; false when the rail refused the line.
    bool railAndObserve(const QString& category, const QString& symbol, const QString& line);
    // The master switch and a category's own switch, read from the settings now.
    static bool switchesOn(const char* ownKey);

    QHash<QString, SymState> symStates;
    QHash<QString, LevelState> levelStates;
    QHash<QString, ClassGov> governor;
    QHash<QString, bool> econMarks;
    QSet<QString> seenNews;
    QSet<QString> seenStatements;
    QHash<quint32, PendingEnrich> pendingEnrich;
    QHash<QString, int> moveBuckets;
    QList<Observation> pending;
    bool narrationScheduled = false;
    QString focusSymbol;
    // The last price of the focus symbol, kept whatever else prints, and of the symbols printed
    // most recently: a feed naming thousands of new symbols a second must not grow a table of
    // every symbol it ever named.
    std::optional<double> focusPrice;
    // The exchange time of the newest stamped print of the focus read so far (0 for none).
    qint64 focusNewestPrintUs = 0;
    RecentTable<QString, double> recentPrices{kRecentPrices};
    static constexpr qsizetype kRecentPrices = 256;
    std::optional<double> priceOf(const QString& symbol) const;
    Gate gateState;
    qint64 lastGateReadMs = 0;
    tape::Detector tapeDetector;
    tape::Lane tapeLane;
    tape::Thresholds tapeThresholds;
    QString tapeSymbol;
    bool tapeOk = false;
    tape::EventList tapeEvents;
    tape::SpokenList tapeSpoken;
    qint64 lastTradeSteadyMs = 0; // when the tape last read a print of the focus
    FrameTimer* tapeTimer = nullptr;

    // The New York minute of the day and date (YYYYMMDD) of the last minute a print was read in.
    struct EasternMinute {
        qint64 minute = 0; // since the epoch
        int minuteOfDay = 0;
        // The futures trade day, the next date from the 18:00 reopen: an overnight session's
        // Asia range is one range, not two halves split at midnight.
        int tradeDate = 0;
        qint64 reads = 0;
    };
    EasternMinute eastern;
    EasternMinute easternMinuteOf(qint64 wallMs);
    // The extremes' range keys of the last symbol, date and session a print was checked in.
    struct ExtremeKeys {
        QString symbol;
        int date = 0;
        const char* session = nullptr;
        QString own, asia, london;
    };
    ExtremeKeys extremeKeys;
    qint64 extremeKeysBuilt = 0;
    QHash<QString, SessionRange> sessionRanges;
    QSet<QString> extremesSaid;
    QHash<QString, FlowState> flowStates;
    QSet<QString> sessionMarksSaid;
    QHash<QString, int> divergenceBuckets;
    QHash<QString, int> leadershipBuckets;
    QHash<QString, int> dragBuckets;
    QHash<QString, CrossStory> crossStories;
    QHash<QString, DomState> domStates;
    QHash<QString, int> imbalanceRatios;

    std::function<qint64()> clockOverride;
    SteadyClockSeam m_steady;
    SquawkEngine* squawkOverride = nullptr;
    int enrichTimeoutMs = 8000;
    int squelchDelayMs = 250;
};

} // namespace quorvane
