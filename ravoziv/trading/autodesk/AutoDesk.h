// The automated paper level-trading desk: runs its decision core on the New York clock, feeds
// it the desk instrument's tape, carries its orders out on the desk's own paper book, books
// that book's fills back, keeps a crash-safe state file and exports a track record. It speaks
// and logs through its signals; it never talks to the network or to a live route.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

#include "trading/autodesk/AutoDeskCore.h"

namespace quorvane {

class PaperTradingEngine;
struct PaperFill;

// What a test or a child process changes about a desk before it reads its state.
struct AutoDeskHooks {
    std::function<int64_t()> clock; // ms since the epoch; empty: the pinned or wall clock
    QString stateFile;              // empty: "autodesk.json" in the application data folder
};

class AutoDesk : public QObject {
    Q_OBJECT
public:
    struct Ranges {
        double overnightHigh = 0.0;
        double overnightLow = 0.0;
        double asiaHigh = 0.0;
        double asiaLow = 0.0;
        double yesterdayHigh = 0.0;
        double yesterdayLow = 0.0;
        double yesterdayClose = 0.0;
    };

    explicit AutoDesk(QObject* parent = nullptr, const AutoDeskHooks& hooks = {});
    ~AutoDesk() override;

    // The lines the desk speaks, in English for the squawk to say in the desk's language: the
    // bracket of a new trade at its prices, and the word that it is armed.
    static QString spokenBracket(double target, double stop, double tick);
    static QString spokenArmed();

    int diskTradeCount = -1;
    bool allowEmptyWrite = false;
    AutoDeskCore core;
    std::function<DaySnapshot(const QString& symbol)> snapshotProvider;
    std::function<void(const QString& symbol, const QString& tradeDate)> rangeRequester;
    // Whether the trader's daily loss lockout holds: the desk is not armed while it does.
    std::function<bool()> riskLocked;
    int lastSnapshotMinute = -1;
    QTimer timer;
    QString exportPath;
    QString rangeAskedFor;
    bool rangeReady = false;
    Ranges ranges;
    int64_t lastExportMs = 0;
    bool exportDirty = false;
    QString levelFingerprint;
    int waitTicks = 0;
    // The book's number of the last fill the desk booked; fills after it are booked at attach.
    uint64_t lastFillSeq = 0;

    void attach(PaperTradingEngine* engine);
    PaperTradingEngine* engine() const;
    void setArmed(bool on);
    // The daily loss limit was hit: an armed desk disarms (its resting entries go, an open
    // trade keeps its bracket) and stays so until the trader arms it after the lock lifts.
    void standDownForLockout();
    void onPrint(const QString& symbol, double price);
    void supplyRange(const QString& date, const Ranges& ranges);
    QString statusLine() const;
    // A begun session's tape counts as quiet once its last print (or, before one, the arming)
    // is this old: the window says so, and the first print after it says the tape is back.
    static constexpr int64_t kQuietTapeMs = 15000;
    // How long the desk's tape has been quiet, as "1:30"; empty while it is not.
    QString quietTapeAge(int64_t now) const;
    // On a US half day, from this many minutes before its 13:00 cash close, the sessions of the
    // day close (entries cancelled, an open trade flattened): the orders of those closes.
    static constexpr int kHalfDayCloseLeadMin = 5;
    QList<AutoDeskCore::Order> halfDayCloses(int minute, const QString& date);
    // The New York minute from which a half day's sessions are closed; -1 on a full day.
    static int halfDayCutoffMinute(const QString& date);
    // The same line in the trader's language, for the panel.
    QString shownStatusLine() const;

    bool resetRecord();
    void exportNow();
    QJsonObject recordJson() const;
    QString stateFile() const;
    void persist();
    void restore();
    bool stateWritesBlocked() const { return m_noStateWrites; }
    // Why the state file was refused at the last restore, as an English sentence for the log;
    // empty when it was read (or there was none).
    QString stateProblem() const { return m_stateProblem; }
    // The same words in the trader's language, for the start-up notice.
    QString shownStateProblem() const { return m_stateProblemShown; }
    // The format of the state file this version writes.
    static constexpr int kStateFileVersion = 2;

    // The most a state file may hold; a larger one, or a device, is refused unread.
    static constexpr qint64 kMaxStateFileBytes = 32 * 1024 * 1024;
    // Reads a state document strictly: the root an object, "trades" and "sessions" arrays of
    // objects, "fillSeq" a whole number a double holds exactly. False with the reason otherwise;
    // a refused document is never taken in part.
    static bool readStateDocument(const QByteArray& bytes, QJsonObject* root, QList<DeskTrade>* trades,
                                  uint64_t* fillSeq, QString* problem);

    static int etMinuteNow(qint64 ms, QString* date, int* weekday);
    static void tradeDateFor(const DeskSession& session, int minute, const QString& date, int weekday,
                             QString* tradeDate, int* tradeWeekday);
    static DeskConfig applySessionAllowList(DeskConfig rules, const QString& list);
    // Whether a print or fill symbol is the desk's instrument: the book's rule, one dated
    // contract per root.
    bool symbolIsDesks(const QString& symbol);

    void reloadSettings();
    void tick();
    void applyOrders(const QList<AutoDeskCore::Order>& orders);
    void onEngineFill(const QString& symbol, bool buy, int qty, double price, const QString& kind,
                      bool wasBracketChild);
    void maybeBeginSessions(int minute, qint64 ms);
    DaySnapshot rangeLevelsFor(const DeskSession& session, const QString& tradeDate) const;

    int64_t nowMs() const;

signals:
    void changed();
    // `text` as the desk's log keeps it (English: the log file and its readers); `shown` the same
    // line in the trader's language, for the desk window and the co-pilot's transcript.
    void logLine(const QString& text, const QString& shown);
    void speak(const QString& text);
    void tradeClosed(const quorvane::DeskTrade& trade);

private:
    QString composeStatusLine(bool shown) const;
    void say(const QString& text, const QString& shown);
    // A line whose arguments read the same in every language (prices, symbols, session ids):
    // its English and its shown form come from the one format.
    void sayLine(const char* format) { say(QString::fromUtf8(format), shownFormat(format)); }
    template <typename... Args> void sayLine(const char* format, const Args&... args) {
        say(QString::fromUtf8(format).arg(args...), shownFormat(format).arg(args...));
    }
    static QString shownFormat(const char* format);
    // "%1 levels in: %2." with the levels as the log keeps them and as the trader reads them.
    void sayLevelsIn(const QString& sessionId, const QString& levels, const QString& shownLevels);
    void onBookFill(const PaperFill& fill);
    void bookFill(const QString& symbol, bool buy, int qty, double price, const QString& kind, bool child,
                  int positionAfter, int64_t timeMs, uint64_t orderId = 0);
    void reconcileOpenTrades();
    void restoreSession(int sessionIdx, const QJsonObject& saved, const QString& tradeDate);
    DaySnapshot wallSnapshot(const DeskSession& session) const;

    QPointer<PaperTradingEngine> m_engine;
    std::function<int64_t()> m_clock;
    QString m_stateFileOverride;
    QString m_boundContract;
    bool m_noStateWrites = false;
    QString m_stateProblem;
    QString m_stateProblemShown;
    // Saved sessions of earlier trade dates, for fills of theirs booked only by the book.
    QList<QJsonObject> m_earlierSessions;
    int m_position = 0; // the desk book's position of the desk's symbol after the last fill heard
    // The instrument the state file's trades were last on, when the rules now name another.
    QString m_priorSymbol;
    // An open desk trade on that instrument, left by a move of the rules to another, with the
    // book's position of it: its bracket's fills are still the trade's exits.
    QString m_openTradeSymbol;
    int m_openTradePosition = 0;
    // When the desk's last print came, or since when one is awaited; and the quiet age the
    // window was last told of, so it hears once a second while the tape stays quiet.
    int64_t m_tapeSinceMs = 0;
    QString m_quietShown;
};

} // namespace quorvane
