// The process-wide store of the latest raw service JSON that panels and engine workspaces
// read: chart history per symbol and timeframe, options chains and time and sales per
// symbol, and one document each for positions, orders, account, alerts and scanner.
// Thread-safe; readers get implicitly shared copies of the bytes.
#pragma once

#include <QByteArray>
#include <QHash>

#include "data/AnswerPrint.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>

class QJsonObject;

namespace quorvane {

struct SnapshotHistory {
    QString symbol;
    QString timeframe;
    int32_t barCount = 0;
    int64_t lastTimeMs = 0;
    double lastOpen = 0, lastHigh = 0, lastLow = 0, lastClose = 0, lastVolume = 0;
    bool delayed = false;
    int32_t delaySeconds = 0;
    bool staleSource = false;
};

class SnapshotStore : public QObject {
    Q_OBJECT
public:
    struct Key {
        QString symbol;    // upper-cased
        QString timeframe; // as given, case kept
        bool operator==(const Key& o) const { return symbol == o.symbol && timeframe == o.timeframe; }
    };

    static constexpr int kChartCapacity = 48;
    static constexpr int kOptionsCapacity = 16;
    static constexpr int kTimeSalesCapacity = 16;

    static SnapshotStore& instance();

    bool ingestChartJson(const QString& symbol, const QString& timeframe, const QByteArray& bytes);
    // The same for a history its caller has just read or composed: `root` is what `bytes` say,
    // so the bars are not read a second time (a history of a megabyte costs milliseconds to
    // read, and the chart asks for one every few seconds).
    bool ingestChartDocument(const QString& symbol, const QString& timeframe, const QByteArray& bytes,
                             const QJsonObject& root);
    // The same for a history whose caller wrote `bytes` from the members beside the bars
    // (`members`), `barCount` bars and the last of them (`lastBar`), without making them JSON
    // values first. False, and nothing changes, for a history without bars.
    // `lastBarAt`, when given, is where the last bar's text starts in `bytes`: a history whose bytes
    // before it are the ones held for the chart has only the rest packed anew.
    bool ingestChartHistory(const QString& symbol, const QString& timeframe, const QByteArray& bytes,
                            const QJsonObject& members, int barCount, const QJsonObject& lastBar,
                            qsizetype lastBarAt = -1);
    QByteArray rawChartJson(const QString& symbol, const QString& timeframe);
    // What tells the chart held for a key from another without unpacking it: the length and
    // print of its head (all before its last bar) and the bytes after it. A history held whole
    // has no tail, its whole length for the head's and no print.
    struct ChartHeld {
        qsizetype headSize = 0;
        AnswerPrint headPrint;
        QByteArray tail;
        bool operator==(const ChartHeld&) const = default;
    };
    // False, and `held` left alone, when no chart is held for the key; a read like rawChartJson.
    bool chartHeld(const QString& symbol, const QString& timeframe, ChartHeld* held);
    // rawChartJson, with what tells the bytes returned apart (empty bytes: nothing held).
    QByteArray rawChartJson(const QString& symbol, const QString& timeframe, ChartHeld* held);
    // Whether the chart held for the key is `bytes`, byte for byte; a read like rawChartJson
    // (it keeps the chart from eviction). The stored length is compared before anything is
    // unpacked: a fresh answer is mostly several times the length of the trimmed one held.
    bool chartJsonEquals(const QString& symbol, const QString& timeframe, const QByteArray& bytes);
    // Histories unpacked for a reader so far, for the checks that a chart unpacks no head it built from.
    qint64 chartsUnpacked() const { return m_chartsUnpacked.load(std::memory_order_relaxed); }
    // Histories the store has read as JSON itself, for the checks that it reads no history twice.
    qint64 chartDocumentsRead() const { return m_chartDocumentsRead.load(std::memory_order_relaxed); }
    // The record kept beside the chart held for the key (its bars' count, the last bar, the feed's
    // flags), which tells a changed history; false, and `record` left alone, when none is held.
    bool chartRecord(const QString& symbol, const QString& timeframe, SnapshotHistory* record) const;
    bool chartFeedMeta(const QString& symbol, const QString& timeframe, bool* delayed = nullptr,
                       int* delaySeconds = nullptr, bool* staleSource = nullptr) const;

    bool ingestOptionsChainJson(const QString& symbol, const QByteArray& bytes);
    QByteArray rawOptionsChainJson(const QString& symbol);
    bool ingestTimeSalesJson(const QString& symbol, const QByteArray& bytes);
    QByteArray rawTimeSalesJson(const QString& symbol);

    // The account documents a local book publishes (the paper book): {"positions": [...]},
    // {"orders": [...]} and {"account": {...}}. A document of another shape is refused.
    bool ingestPositionsJson(const QByteArray& bytes);
    bool ingestOrdersJson(const QByteArray& bytes);
    bool ingestAccountJson(const QByteArray& bytes);
    QByteArray rawPositionsJson() const;
    QByteArray rawOrdersJson() const;
    QByteArray rawAccountJson() const;
    bool ingestAlertsJson(const QByteArray& bytes);
    QByteArray rawAlertsJson() const;
    bool ingestScannerJson(const QByteArray& bytes);
    QByteArray rawScannerJson() const;

    void clear();
    int chartKeyCount() const;
    // The bytes the stored chart answers hold here, allocated room included (they are kept packed).
    qsizetype chartBytesHeld() const;

    // Why a history asked for did not come: a chart that has no bars of its own says so instead of
    // waiting for ever. A history that is ingested later replaces what was said.
    enum HistoryGap : int {
        NoBars = 1,     // the service has no bars for the symbol (an empty series, a 404)
        Unreadable = 2, // the answer could not be read as a history
        NotAnswered = 3, // the request failed (the service down, an error status); `detail` says how
        NotServed = 4    // the service does not serve bars of the kind asked for; `detail` names them
    };
    void reportHistoryMissing(const QString& symbol, const QString& timeframe, int gap, const QString& detail = {});
    // What a view without bars says for a gap, in the trader's language; empty for none.
    static QString historyGapText(int gap, const QString& symbol, const QString& detail);

signals:
    void historyIngested(const QString& symbol, const QString& timeframe);
    void historyMissing(const QString& symbol, const QString& timeframe, int gap, const QString& detail);
    void optionsChainIngested(const QString& symbol);
    void timeSalesIngested(const QString& symbol);
    void positionsIngested();
    void ordersIngested();
    void accountIngested();
    void alertsIngested();
    void scannerIngested();

private:
    SnapshotStore() = default;

    // Bytes and touch sequence of one symbol-keyed table with LRU eviction.
    struct SymbolTable {
        QHash<QString, QByteArray> payloads;
        QHash<QString, uint64_t> touch;
    };
    bool ingestSymbolDocument(SymbolTable& table, int capacity, const QString& symbol, const QByteArray& bytes,
                              const char* arrayMember);
    QByteArray readSymbolDocument(SymbolTable& table, const QString& symbol);
    bool ingestListDocument(QByteArray& slot, const QByteArray& bytes, const char* arrayMember);

    mutable QMutex m_mutex;
    std::atomic<qint64> m_chartDocumentsRead{0};
    std::atomic<qint64> m_chartsUnpacked{0};
    uint64_t m_touchCounter = 0;
    // A chart's history as held: its head packed, and the bytes after it (the last bar and what
    // closes the document) as they are, with the head's length and print: a poll mostly changes
    // the forming bar alone, and packing the whole document again was most of its ingest.
    struct PackedChart {
        QByteArray packed;
        QByteArray tail;
        qsizetype headSize = 0;
        AnswerPrint headPrint;
    };
    QHash<Key, PackedChart> m_chartPayloads;
    AnswerPrinter m_printOf;
    QHash<Key, SnapshotHistory> m_chartMeta;
    QHash<Key, uint64_t> m_chartTouch;
    SymbolTable m_options;
    SymbolTable m_timeSales;
    QByteArray m_positions, m_orders, m_account, m_alerts, m_scanner;
};

inline size_t qHash(const SnapshotStore::Key& key, size_t seed = 0) {
    return ::qHash(key.symbol, seed) ^ (::qHash(key.timeframe, seed) * 31u);
}

} // namespace quorvane
