// The alert rules as the rows of the alerts table, the log of past fires, and both stored forms:
// the alerts JSON ("alerts/entries", written with the workspace) and the fire log
// ("alerts/fireLog", at most 200 records). Every change of the rules and every fire is committed
// at once through the owner's commit hook (the workspace's guard in the terminal), so a kill
// neither loses a rule nor lets a one-shot that fired fire again. GUI thread only.
#pragma once

#include "core/LocaleText.h"
#include "levels/alerts/AlertEntry.h"
#include "market/SteadyClock.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

class QJsonObject;
class QJsonValue;

namespace quorvane {

class AlertsV2Workspace;

struct AlertFireRecord {
    QString symbol;
    QString what;
    double price = 0;
    int64_t whenMs = 0;
    QString detail;
    bool operator==(const AlertFireRecord&) const = default;
};

class AlertsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColSymbol = 0, ColOp, ColThreshold, ColBasis, ColOn, ColStatus, ColCreated, ColNote, ColumnCount };

    struct BookFeed {
        int32_t state = 0; // 0 nothing arrived, 1 live, 2 stale or without a usable stamp
        int64_t asOfMs = 0;
        bool operator==(const BookFeed&) const = default;
    };

    static constexpr int kFireLogCap = 200;

    explicit AlertsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void addAlert(AlertEntry entry);
    bool updateById(const AlertEntry& edited);
    void removeAlert(int row);
    void clearFired();
    void clearAll();
    void setArmed(int row, bool armed);
    void setThreshold(int row, double value);
    void setFired(int row, double price, const QString& detail);
    void setUnfired(int row);
    void snooze(int row, int seconds);
    void refreshTransientStatus();

    static QString barBasisKey(const QString& symbol, const QString& timeframe);
    void setBarBasisCounts(const QHash<QString, int32_t>& counts);
    void setBookState(const QHash<QString, BookFeed>& feeds, const QHash<QString, int32_t>& holds);
    // The symbols of armed price rules that no print and no close has reached: those rules
    // cannot fire, and the Basis column says so.
    void setUnpricedSymbols(const QSet<QString>& symbols);
    const QSet<QString>& unpricedSymbols() const { return m_unpriced; }
    // While the stream is down no print comes, so no price rule is checked: their Status says
    // they wait for it, as the panel's line and the readout do, rather than "armed".
    void setStreamDown(bool down);
    QSet<QString> armedBookSymbols() const;
    const AlertEntry* entryAt(int row) const;
    int count() const { return int(m_entries.size()); }
    const QVector<AlertEntry>& entries() const { return m_entries; }
    // The fire log's last fire, in the desk's words; empty when nothing has fired.
    QString lastFireSummary() const;
    // The same line, or that nothing has fired, kept so that a language switch writes it again.
    LocaleText lastFireLine() const;
    // `spoken` is what the voice calls the hit when the detail is not for saying (the log's
    // line with figures); empty means the detail itself.
    void recordExternalFire(const QString& symbol, const QString& detail, const QString& spoken = {});

    QByteArray toJsonBytes() const;
    void loadFromJsonBytes(const QByteArray& bytes);
    // The rules from the engine's alerts workspace, completed from the JSON it was computed
    // from (element i of "alerts" is row i): ids, symbols, operators and the last fire are taken
    // from the JSON, so ids and symbols longer than the engine's fields come back whole.
    void setRowsFromWorkspace(const AlertsV2Workspace& workspace, const QByteArray& bytes);

    const QList<AlertFireRecord>& fireLog() const { return m_fireLog; }
    void loadFireLog();
    void persistFireLog() const;
    QByteArray fireLogBytes() const;

    // Called after every change of the rules or the log, before alertFired reaches anyone.
    // Without a hook the two keys are written to the settings and synced.
    void setCommitHook(std::function<void()> hook) { m_commitHook = std::move(hook); }
    void commitNow();

    // Many rules firing on one print: inside a batch the fires are marked at once and written
    // in one commit when the outermost batch ends, and only then does alertFired reach anyone
    // (once per fire, in firing order). A commit is a whole store write, so forty of them on
    // one print froze the window for seconds.
    void beginFireBatch() { ++m_fireBatchDepth; }
    void endFireBatch();
    // Emits alertFired now, or at the end of the batch that is open.
    void announceFired(const AlertEntry& entry, double price);
    class FireBatch {
    public:
        explicit FireBatch(AlertsModel& model) : m_model(model) { m_model.beginFireBatch(); }
        ~FireBatch() { m_model.endFireBatch(); }
        FireBatch(const FireBatch&) = delete;
        FireBatch& operator=(const FireBatch&) = delete;

    private:
        AlertsModel& m_model;
    };
    void setClock(std::function<int64_t()> clock) {
        m_clock = std::move(clock);
        watchClockFromNow();
    }
    int64_t nowMs() const;
    // The steady clock a cooldown or snooze is waited out on (a test steps its own).
    void setSteadyClock(std::function<int64_t()> clock) {
        m_steady.set(std::move(clock));
        watchClockFromNow();
    }
    // How long the rule still waits out its cooldown or snooze (0: none). The file keeps the
    // wall-clock instant it ends at, so a restart keeps it; within a run the wait follows the
    // steady clock, which a machine clock set back an hour does not stretch by the hour.
    int64_t waitLeftMs(const AlertEntry& e) const;
    // Armed, not fired, and past its wait: a print may fire it.
    bool eligible(const AlertEntry& e) const { return e.armed && !e.fired && waitLeftMs(e) == 0; }

    const QHash<QString, int32_t>& barBasisCounts() const { return m_barBasisCounts; }
    const QHash<QString, BookFeed>& bookFeeds() const { return m_bookFeeds; }
    const QHash<QString, int32_t>& bookHolds() const { return m_bookHolds; }

signals:
    void alertFired(const quorvane::AlertEntry& entry, double price);
    void externalAlertFired(const QString& symbol, const QString& detail, const QString& spoken);

private:
    QString statusText(const AlertEntry& e) const;
    bool waitsForTheStream(const AlertEntry& e) const;
    QString basisText(const AlertEntry& e) const;
    QVariant basisForeground(const AlertEntry& e) const;
    QString basisTooltip(const AlertEntry& e) const;
    void repaintRow(int row, int firstColumn = 0, int lastColumn = ColumnCount - 1, const QList<int>& roles = {});
    void appendFire(const AlertFireRecord& record);
    // Every row's cells of the columns that show what the feeds hand in (Basis, Status).
    void repaintFeedState(int firstColumn, int lastColumn);
    // A clock step moved a wait's end to endMs on the wall clock: the arming it gives moves there.
    static void moveArmingToWaitEnd(AlertEntry& e, int64_t endMs);
    // A wait of `ms` from now: its wall-clock end on the rule, its steady end beside it.
    void startWait(AlertEntry& e, int64_t ms);
    // Moves the arming of every rule that waits for nothing by a set-back of the machine's clock
    // seen since the last look; true when one moved.
    bool followClockSetBack();
    void watchClockFromNow() { m_wallLessSteadyMs = nowMs() - m_steady(); }

    QVector<AlertEntry> m_entries;
    QList<AlertFireRecord> m_fireLog;
    // The stored fire log as it was when it could not be read, until it is kept aside; held: it
    // could not be kept, and nothing is written over it.
    mutable QByteArray m_unreadFireLog;
    mutable bool m_unreadFireLogHeld = false;
    bool fireLogMayBeWritten() const;
    QHash<QString, int32_t> m_barBasisCounts;
    QHash<QString, BookFeed> m_bookFeeds;
    QHash<QString, int32_t> m_bookHolds;
    QSet<QString> m_unpriced;
    bool m_streamDown = false;
    std::function<void()> m_commitHook;
    std::function<int64_t()> m_clock;
    SteadyClockSeam m_steady;
    // Each waiting rule's wall-clock end (as the rule holds it) and its end on the steady clock,
    // taken when the model first sees that end (started here, or read from a file or a dialog).
    struct SteadyWait {
        int64_t wallMs = 0;
        int64_t steadyMs = 0;
    };
    mutable QHash<QString, SteadyWait> m_waits;
    // The wall clock less the steady clock at the last look: a change is a step of the machine's clock.
    int64_t m_wallLessSteadyMs = 0;
    int m_fireBatchDepth = 0;
    bool m_fireBatchCommitDue = false;
    QList<std::pair<AlertEntry, double>> m_fireBatchAnnounced;
};

// The alerts JSON pieces the model reads and writes (also the fuzz targets' entry points).
namespace alerts_json {
QJsonObject ruleToJson(const AlertEntry& e);
// A rule from one object, built from the defaults and the keys present.
AlertEntry ruleFromJson(const QJsonObject& o, bool* hadId = nullptr);
QString timeframeFromWire(const QString& text);
// A stored time: a JSON number within ±2^53 and finite, cut to an integer; otherwise 0.
int64_t exactMs(const QJsonValue& v);
QList<AlertFireRecord> fireLogFromBytes(const QByteArray& bytes);
} // namespace alerts_json

} // namespace quorvane
