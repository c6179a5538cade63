// The off-thread half of chart history: screens downloaded payloads, trims them to the
// newest 1500 bars, keeps older bars (trimmed ones and older pages) per chart, stores
// the composed document in SnapshotStore, and keeps a disk copy per chart from which
// the next start fills a chart at once. Lives on the "chart-ingest" thread.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "data/AnswerPrint.h"
#include "data/ChartHistoryReader.h"
#include "market/SteadyClock.h"

namespace quorvane {

class ChartIngestWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int kKeptBars = 1500;
    static constexpr int kOlderBarsCap = 4500;
    static constexpr int kOlderKeysCap = 6;
    static constexpr int kScreenedCap = 12;

    enum ScreenCode { Unchanged = 0, Delayed = 1, WrongBarMode = 2 };

    explicit ChartIngestWorker(QObject* parent = nullptr);

    static QString keyFor(const QString& symbol, const QString& timeframe);
    // One file per chart key. The name is injective, also on disks that ignore case:
    // the symbol keeps [A-Z0-9-], the timeframe keeps [a-z0-9-], every other character
    // becomes "_" and four lower-case hex digits of its UTF-16 code.
    static QString chartCacheFileName(const QString& symbol, const QString& timeframe);
    static QString chartCacheDir();
    static QString chartCachePath(const QString& symbol, const QString& timeframe);
    static int64_t barTimeOf(const QJsonObject& bar);

    // What the screen of a history's bars found wrong with them.
    struct BarScreen {
        int unordered = 0; // bars earlier than a bar before them
        int repeated = 0;  // bars of a time that comes again later in the answer
        int broken = 0;    // bars without a time, a price or the volume, or with a high below the low
        bool any() const { return unordered || repeated || broken; }
        bool operator==(const BarScreen&) const = default;
    };
    // The bars a chart can draw, in time order, one per time (the last the answer holds for it);
    // `bars` itself when nothing is wrong with them.
    static QJsonArray screenBars(const QJsonArray& bars, BarScreen* found);

    // Shortest gap between two cache writes of one chart (60 s; tests shorten it).
    void setPersistIntervalMs(int64_t ms) { m_persistIntervalMs = ms; }
    // The steady clock (ms) that gap is measured on; the machine's own unless a test sets one.
    void setSteadyClockForTest(std::function<int64_t()> clock) { m_steady.set(std::move(clock)); }
    int olderBarCount(const QString& symbol, const QString& timeframe) const;
    // Histories read as JSON so far, for the checks that an answer is read once.
    qint64 documentsRead() const { return m_documentsRead; }
    // Bytes of answers read as JSON so far, for the checks that an answer is read only where new.
    qint64 bytesRead() const { return m_bytesRead; }

public slots:
    void ingest(const QString& symbol, const QString& timeframe, const QByteArray& bytes);
    void preScreen(const QString& symbol, const QString& timeframe, const QByteArray& bytes,
                   const QString& expectBarMode, bool realtimeExpected);
    void seedFromCache(const QString& symbol, const QString& timeframe);
    void ingestPage(const QString& symbol, const QString& timeframe, const QByteArray& bytes, qint64 before);

signals:
    void done(const QString& symbol, const QString& timeframe, bool ok);
    // Before a `done` that stored nothing: whether the answer was a history without bars (true)
    // or could not be read as one (false).
    void refused(const QString& symbol, const QString& timeframe, bool noBars);
    void pageDone(const QString& symbol, const QString& timeframe, int added);
    void seeded(const QString& symbol, const QString& timeframe);
    void screened(const QString& symbol, const QString& timeframe, int code);

private:
    // Ingests `bytes`; `read`: the reader holds them already, as the screens read them.
    void ingestRead(const QString& symbol, const QString& timeframe, const QByteArray& bytes, bool read);
    // The document to store for a history the reader holds, written from the text of the same
    // bars in the chart's last document where they are the same bars; false when the answer
    // takes the general way (not read by simdjson, a bar that is no object of numbers, an older
    // prefix, members that hide where the bars go).
    bool writeKeptBars(const QString& key, const QByteArray& bytes, int from, int to, QByteArray* payload,
                       int* barCount, QJsonObject* lastBar);
    // Reads a history answer: only its newest bars when all before them is the chart's last
    // answer's, byte for byte (m_tailRead), else the whole answer.
    bool readHistoryOf(const QString& key, const QByteArray& bytes);
    // The members beside the bars of the answer read last.
    const QJsonObject& answerMembers() const;
    // Where the last bar of a whole answer just read starts, when the answer ends with its bars and
    // the text from there on reads as those bars alone: the head before it is what a later answer
    // that starts with the same bytes need not be read for. -1 when there is no such place.
    qsizetype headOfAnswer(const QByteArray& bytes, int barCount);
    // Lets the reader go of the answer, keeping its buffers for the next one unless it was long.
    void letGoOfAnswer(qsizetype answerBytes);
    bool readAnswer(const QByteArray& bytes, QJsonObject* out);
    bool readHistory(const QByteArray& bytes);
    void persistPayload(const QString& symbol, const QString& timeframe, const QByteArray& payload);
    // Logs what the screen mended in a chart's answer, once for as long as it stays the same.
    void noteScreen(const QString& symbol, const QString& timeframe, const BarScreen& found);
    void absorbTrimmedBars(const QString& key, const QJsonArray& trimmed);
    QJsonArray composeWithOlder(const QString& key, const QJsonArray& bars) const;
    void touchOlderKey(const QString& key);

    // The print of the last answer screened per chart, not the answer: a history the chart
    // asks for again every few seconds is a megabyte that would otherwise be held twice, once
    // as it came and once as the store keeps it. The print is the answer's length and two
    // hashes of it under seeds drawn for this worker (a cryptographic digest took a fifth of the
    // whole ingest); an answer told wrongly for unchanged stays so until the chart's next answer.
    AnswerPrinter m_printOf;
    QHash<QString, AnswerPrint> m_lastScreenedPrint;
    // Per chart, the document last written by writeKeptBars, where each of its bars' text
    // starts and ends in it, and the bars' keys: a poll's answer differs from the last one in
    // its newest bars mostly, and the others' text is taken as it was written.
    // It also keeps the head of the answer it was written from: the answer's bytes up to its last
    // bar (their length and print), the bars and members in them, and the answer's index of the
    // first kept bar. A poll's answer whose head is the same is read from there on only.
    struct KeptText {
        QByteArray payload;
        std::vector<uint32_t> begins, ends;
        std::vector<ChartHistoryReader::BarKey> keys;
        int first = 0;
        qsizetype headAt = -1;
        AnswerPrint headPrint;
        int headBars = 0;
        QJsonObject members;
    };
    static constexpr int kKeptTextCap = 4;
    // An answer longer than this has the reader's buffers freed after it, not kept.
    static constexpr qsizetype kKeptReaderBytes = 4 << 20;
    QHash<QString, KeptText> m_keptText;
    std::vector<ChartHistoryReader::BarKey> m_keys; // the answer's, reused
    QHash<QString, int64_t> m_lastWrite; // per chart, its last cache write on the steady clock
    SteadyClockSeam m_steady;
    QHash<QString, BarScreen> m_saidScreens; // per chart, what the log last said was mended
    QHash<QString, QJsonArray> m_older;
    QStringList m_olderKeys;
    int64_t m_persistIntervalMs = 60000;
    qint64 m_documentsRead = 0;
    qint64 m_bytesRead = 0;
    ChartHistoryReader m_reader; // the answer being ingested
    // The newest bars of an answer whose head is known, read as the only member of an object.
    ChartHistoryReader m_tail;
    QByteArray m_tailText;
    bool m_tailRead = false;
    int m_tailFrom = 0; // the answer's index of the first bar m_tail holds
    QJsonObject m_tailMembers; // the head's members, for a tail read
    std::vector<ChartHistoryReader::BarKey> m_tailKeys;
};

} // namespace quorvane
