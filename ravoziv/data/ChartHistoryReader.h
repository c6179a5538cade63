// A chart history answer as the ingest reads it: the members beside the bars, and the bars
// ("ohlc") each with only the six members a stored bar keeps, read only for the stretch the
// ingest asks for (it keeps the newest 1,500 of a longer answer). Read with simdjson; an answer
// simdjson refuses, or one whose numbers it might read otherwise, is read by QJsonDocument, so
// what comes out is always what QJsonDocument reads.
#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class QByteArray;

namespace quorvane {

// Whether QJsonDocument might read a number of `bytes` otherwise than simdjson does, so that a
// reader taking simdjson's reading for QJsonDocument's must leave the body to QJsonDocument: Qt
// refuses a number too small for a double (1e-400, or a point followed by hundreds of zeros)
// where simdjson reads it as zero. Cheap on answers of prices: a history holds hardly any minus
// signs, and the long run of zeros is looked for only past a point, where no price or volume the
// service writes has twenty.
bool qtMightReadJsonNumbersOtherwise(const QByteArray& bytes);

class ChartHistoryReader {
public:
    ChartHistoryReader();
    ~ChartHistoryReader();
    ChartHistoryReader(const ChartHistoryReader&) = delete;
    ChartHistoryReader& operator=(const ChartHistoryReader&) = delete;

    // Reads `bytes`; false when they are no JSON object. The bars stay readable until the next read.
    bool read(const QByteArray& bytes);
    // The members other than "ohlc".
    const QJsonObject& members() const { return m_members; }
    // The bars in "ohlc" (none when it is no array).
    int barCount() const;
    // Bars [from, to) with only their time, open, high, low, close and volume; an entry that is no
    // object is an empty bar.
    QJsonArray bars(int from, int to) const;
    // One bar's kept members exactly as read, without making them JSON values: two bars with
    // equal keys are equal bars, and are written as the same text.
    struct BarKey {
        uint8_t kinds[6] = {}; // per kept member: 0 absent, else what the number was read as
        uint64_t bits[6] = {};
        bool operator==(const BarKey& o) const {
            return std::memcmp(kinds, o.kinds, sizeof kinds) == 0 && std::memcmp(bits, o.bits, sizeof bits) == 0;
        }
    };
    // The keys of bars [from, to), which keyedBar then reads; false when the answer was not read
    // by simdjson, or one of these bars is no object or keeps a member that is no number (such
    // a stretch is only ever written afresh).
    bool barKeys(int from, int to, std::vector<BarKey>* out);
    // Bar `k` of the stretch last keyed, as bars() gives it.
    QJsonObject keyedBar(int k) const;
    // Lets go of the last answer and of the parser's buffers. The ingest keeps them instead:
    // the chart's next poll comes seconds later with an answer as long, and buffers of
    // megabytes made afresh each time are page faults on every answer.
    void release();
    // Whether the last read was simdjson's, for the reader's own checks.
    bool readFast() const { return m_fastRead; }
    // Of simdjson's last read: the members of the object, "ohlc" and repeated ones counted, and
    // whether "ohlc" was its last member.
    int memberCount() const { return m_memberCount; }
    bool barsLast() const { return m_barsLast; }

    // A bar with only the members a stored bar keeps.
    static QJsonObject normalised(const QJsonObject& bar);

private:
    struct Fast;
    std::unique_ptr<Fast> m_fast; // simdjson's parser, kept with its buffers, and its last document
    bool m_fastRead = false;
    int m_memberCount = 0;
    bool m_barsLast = false;
    QJsonObject m_members;
    QJsonArray m_slowBars; // QJsonDocument's bars, when simdjson's reading was not taken
};

} // namespace quorvane
