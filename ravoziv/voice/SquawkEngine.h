// The squawk: trading events and narration lines spoken as a desk says them, through one speech
// voice. Trade call-outs are held 300 ms so a follow-up for the same symbol merges into one line
// and are never cut by the next trade line; timely alerts (P1) and background lines (P2) wait in
// one short queue, paced by a rate cap, a debounce, a maximum age and per-kind cool-downs. Texts
// arrive as providers composed only when the line is about to be spoken, so merged or dropped
// entries never cost a composition and a line reflects the state of that moment.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <array>
#include <functional>

class QTimer;

namespace quorvane {

class TtsVoice;
class VoiceModelSync;

class SquawkEngine : public QObject {
    Q_OBJECT
public:
    enum Tier : int { P0 = 0, P1 = 1, P2 = 2 };
    enum Type : int {
        Fill = 0,
        StopHit = 1,
        TargetHit = 2,
        Flat = 3,
        Reject = 4,
        AlertBreak = 5,
        FeedState = 6,
        SessionMark = 7,
        AlertSet = 8,
        Narration = 9,
        ShipSpeak = 10,
        Milestone = 11,
        Hit = 12,
    };
    static constexpr int kTypeCount = 13;
    using TextProvider = std::function<QString()>;

    struct QueueItem {
        Type type = SessionMark;
        Tier tier = P2;
        QString key;
        TextProvider text;
        qint64 enqueuedAtMs = 0;
    };
    struct PendingP0 {
        Type type = Fill;
        QString key;
        TextProvider text;
        qint64 dueAtMs = 0;
        qint64 touchedAtMs = 0;
    };
    struct HandleMemo {
        qint64 handle = -1;
        qint64 timeMs = -1;
    };

    // The process-wide engine, built on first use and destroyed at process exit.
    static SquawkEngine* instance();
    // Tests build engines of their own; only the latest built owns the sound engine's mute hook.
    explicit SquawkEngine(QObject* parent = nullptr);
    ~SquawkEngine() override;

    bool enabled();
    void setEnabled(bool on);
    void reloadConfig();
    TtsVoice* voice();
    void setVoice(TtsVoice* v);
    QString activeVoiceDescription();
    int brandedVocabCount() const;
    void submit(Type type, Tier tier, const QString& key, TextProvider provider);
    void stopTalking() { hardStop(); }
    // Drops every queued and pending call-out, stops the voice at once and lifts the ducking.
    void hardStop();

    // Announcements: each builds its key, captures its arguments in a provider and submits.
    void announceFill(const QString& symbol, bool isBuy, int quantity, double price, double tick);
    void announceStopHit(const QString& symbol, int quantity, double price, double tick, bool flat,
                         double resultTicks);
    void announceTargetHit(const QString& symbol, int quantity, double price, double tick, bool flat,
                           double resultTicks);
    void announceFlat(const QString& symbol, double resultTicks);
    void announceReject(const QString& symbol);
    void announceAlertBreak(const QString& symbol, double level, double tick);
    void announceHit(const QString& symbol, const QString& label);
    void announceAlertSet(const QString& symbol, double price, bool above, double tick);
    void announceFeedState(const QString& feedName, int state);
    void announceSessionMark(const QString& line);
    void announceSessionMark(const QString& markId, const QString& fallbackLine);
    void announceMilestone(const QString& milestoneId, const QString& line);
    void announceShipWatch(const QString& category, const QString& symbol, const QString& line, Tier tier);
    // Withdraws the narration of a symbol still waiting to be said: the narrator's focus moved on
    // and news of the old market would come to the trader as news of the one he now watches.
    void withdrawShipWatch(const QString& symbol);
    // What a ship line is to the trader: a line said to him, or a question the desk waits on for
    // his answer ("Say yes to close the chart.").
    enum class ShipLine { Said, Question };
    // The ship's own line, said before any queued call-out once the voice is free; a newer one
    // takes the place of one not yet said. A question is never dropped by a later line, since the
    // desk waits for the answer to it: it is said first, and the latest other line after it; only
    // a newer question takes its place. Its number (counting up from 1), which shipLineEnded
    // reports once it is said, cut short or dropped unsaid; 0 when it is not taken at all.
    quint64 announceShipSpeak(const QString& line, ShipLine kind = ShipLine::Said);
    // The question that waits on a yes, in the English the co-pilot's tools and the desk compose
    // it in ("Say yes to change the layout."), and whether a line is one.
    static QString yesQuestionLine(const QString& what);
    static bool isYesQuestion(const QString& line);
    // The number of the latest question taken (0 for none yet).
    quint64 lastShipQuestion() const { return lastQuestionSerial; }
    // Why a line handed to announceShipSpeak now would not be heard (sound muted, minimal mode,
    // no voice that can speak here); empty when it would be.
    QString speechUnavailableReason();
    // Speaks a test line now for the settings page: whether the voice took it, and if not why.
    bool testSpeak(const QString& text, QString* reason);
    // A reason of the two above or of a voice (English, as the log keeps it) in the desk's
    // language, its variable part (a path) kept as it came.
    static QString shownReason(const QString& reason);

    static QString fillCalloutText(const QString& symbol, int quantity, double price, double tick, int lane);
    static QString stopCalloutText(const QString& symbol, int quantity, double price, double tick, bool flat,
                                   double resultTicks);
    static QString targetCalloutText(const QString& symbol, int quantity, double price, double tick, bool flat,
                                     double resultTicks);
    static QString flatCalloutText(const QString& symbol, double resultTicks);
    static QString fillLaneText(const QString& spokenSym, const QString& spokenQty, const QString& spokenPx, int lane);
    static QString translateLineForDesk(const QString& line);
    // The same, telling whether the line came out in the desk language; a line left whole in
    // English (a headline, a sentence without its row) is false, and its numbers stay digits.
    static QString translateLineForDesk(const QString& line, bool* saidInDesk);
    bool speaksInDeskLanguage(const QString& line);
    QString nextDayArcLine(const QString& markId);

    // Desk words for numbers, prices, tick results and symbols. On a desk whose language is not
    // English numbers stay digits; the sentence is translated as a whole later.
    static QString spokenNumber(int n);
    static QString spokenPrice(double price, double tick);
    static QString spokenTickResult(double ticks);
    static QString spokenSymbol(const QString& symbol);
    // The symbol's step: the contract table's tick, or, at a price `level` below 1, the finer
    // step a coin or a share trades in there (SHIB at 0.00001234 in hundred-millionths).
    static double tickFor(const QString& symbol, double level = 0.0);
    // A price that may be shortened to "the fifty-five" when the same handle was spoken for the
    // symbol within two minutes; the handle memo it prepares is kept only if the line is spoken.
    QString priceWithElision(const QString& symbol, double price, double tick, bool full);

    // Diagnostics read by the self-tests.
    int linesSpoken = 0;
    int clicksPlayed = 0;
    QString lastLine;
    // How long ago (ms, on the engine's own steady clock) the last line went to the voice; -1
    // before the first. The quiet line waits on this, not on a wall-clock stamp a set-back holds.
    qint64 msSinceLastLine() const { return lastLineAtMs < 0 ? -1 : std::max<qint64>(nowMs() - lastLineAtMs, 0); }
    int lastTier = -1;

    // Called once per accepted line with its first 80 characters; the shell installs its usage
    // milestone here (the voice floor sits below the shell).
    static std::function<void(const QString&)>& firstLineMarker();

    // ---- Test seam -------------------------------------------------------------------------
    void setClockForTest(std::function<qint64()> nowMs) { clockOverride = std::move(nowMs); }
    void pumpForTest() { pump(); }
    // Milliseconds (engine clock) until the pump runs, or -1 when it is not armed.
    qint64 pumpArmedInForTest() const;
    int queuedForTest() const { return int(queue.size()); }
    int pendingP0ForTest() const { return int(pendingP0.size()); }
    // The ship line to be said next: the waiting question, else the waiting line.
    QString personaLineForTest() const { return shipQuestion.text.isEmpty() ? shipSpeak.text : shipQuestion.text; }
    bool handleMemoForTest(const QString& symbol, HandleMemo* out) const;
    VoiceModelSync* modelSyncForTest() const { return modelSync; }

signals:
    void sessionMarkReached(const QString& markId);
    // A ship line of announceShipSpeak is over: said to its end, cut short by another line or a
    // stop, or dropped unsaid (replaced, muted, no voice).
    void shipLineEnded(quint64 line);

private:
    qint64 nowMs() const;
    void submitTradeP0(Type type, const QString& key, TextProvider provider);
    qsizetype overflowVictim() const;
    void schedulePump(qint64 ms);
    void pump();
    void dispatch(int tier, const TextProvider& provider, Type type);
    void onSpeechFinished();
    void ensureConfig() {
        if (!configLoaded)
            reloadConfig();
    }
    void dropVoice();
    static double cooldownMs(Type type);

    QPointer<TtsVoice> currentVoice;
    VoiceModelSync* modelSync = nullptr;
    QList<QueueItem> queue;
    QList<PendingP0> pendingP0;
    struct WaitingShipLine {
        QString text;
        quint64 serial = 0;
    };
    WaitingShipLine shipQuestion; // said first
    WaitingShipLine shipSpeak;
    quint64 shipSerial = 0;
    quint64 lastQuestionSerial = 0;
    quint64 speakingShipLine = 0; // the ship line the voice is saying
    void endShipLine(quint64& line);
    void dropWaitingShipLines();
    QTimer* pumpTimer = nullptr;
    qint64 pumpDueMs = -1;
    QElapsedTimer clock;
    std::function<qint64()> clockOverride;
    bool tradeLineSpeaking = false;
    qint64 lastTradeFinishedMs = -1;
    qint64 lastLineAtMs = -1;
    qint64 lastNonP0SpokenMs = -1;
    std::array<qint64, kTypeCount> lastSpokenMs;
    QHash<QString, HandleMemo> handleMemos;
    QString pendingMemoKey;
    HandleMemo pendingMemo;
    bool memoPending = false;
    QHash<QString, int> dayArcLastIndex;
    int fillLane = 0;
    bool configLoaded = false;
    bool enabledSetting = false;
    bool tierEnabled[3] = {true, true, true};
    int p1RateCapMs = 2500;
    int p1DebounceMs = 220;
    int p1MaxAgeMs = 10000;
    double cooldownScale = 1.0;
    int voiceRate = 0;
    int voiceVolume = 85;
    QString voiceChoice = QStringLiteral("auto");
    bool voiceAutoPicked = false;
    QString clickCuePath;
    bool clickCueShort = false;
    bool firstLineMarked = false;
};

} // namespace quorvane
