// Chart ingest worker and chart cache; see ChartIngestWorker.h.
//
// A cache file starts with one line naming the chart it belongs to, then the payload.
// Instant start shows a file only when that line names the requested chart, so a file
// left by an older build or reached through a clashing name never shows wrong bars.
#include "data/ChartIngestWorker.h"

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "data/ChartHistoryReader.h"
#include "data/SnapshotStore.h"

#include <QByteArrayView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace quorvane {
namespace {

constexpr char kCacheMarker[] = "quorvane_chart_cache";

bool parseObject(const QByteArray& bytes, QJsonObject* out) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *out = doc.object();
    return true;
}

QByteArray compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

void appendEscaped(QString& out, QChar c) {
    out += u'_';
    out += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
}

QByteArray identityLine(const QString& symbol, const QString& timeframe) {
    QJsonObject id;
    id.insert(QLatin1String(kCacheMarker), 1);
    id.insert(QLatin1String("symbol"), symbol.toUpper());
    id.insert(QLatin1String("timeframe"), timeframe);
    return compact(id) + '\n';
}

// A bar the chart can draw: a whole time after the epoch, its four prices and its volume
// numbers, and a high not below its low. One bar without them (a null where a service had no
// value, a high below the low) made the chart's build refuse the whole history.
bool barSound(const QJsonObject& bar) {
    if (ChartIngestWorker::barTimeOf(bar) <= 0)
        return false;
    static const QLatin1String kNumbers[] = {QLatin1String("open"), QLatin1String("high"), QLatin1String("low"),
                                             QLatin1String("close"), QLatin1String("volume")};
    for (const QLatin1String& name : kNumbers)
        if (!bar.value(name).isDouble())
            return false;
    return bar.value(QLatin1String("high")).toDouble() >= bar.value(QLatin1String("low")).toDouble();
}

// The number a bar's key holds for one member (the reader's kinds: 1 signed, 2 unsigned, 3 double).
bool keyNumber(const ChartHistoryReader::BarKey& key, int member, double* out) {
    switch (key.kinds[member]) {
    case 1:
        *out = double(int64_t(key.bits[member]));
        return true;
    case 2:
        *out = double(key.bits[member]);
        return true;
    case 3:
        std::memcpy(out, &key.bits[member], sizeof *out);
        return true;
    default:
        return false;
    }
}

// Whether the bars of these keys are sound and each later than the one before, as barSound
// and the screen would leave them. Members by the reader's order: time, open, high, low,
// close, volume.
bool keysInOrderAndSound(const std::vector<ChartHistoryReader::BarKey>& keys) {
    double lastTime = 0.0;
    for (const ChartHistoryReader::BarKey& key : keys) {
        double v[6];
        for (int m = 0; m < 6; ++m)
            if (!keyNumber(key, m, &v[m]))
                return false;
        // A time that is no whole number reads as none.
        if (!(v[0] > lastTime) || v[0] != std::trunc(v[0]) || !(v[2] >= v[3]))
            return false;
        lastTime = v[0];
    }
    return true;
}

// An answer the store refused is read once more, on this rare path, to tell the trader which of
// two things happened: a history with an empty (or null) bar list is the service saying it has no
// bars for the symbol; anything else could not be read as a history at all.
bool answerHasNoBars(const QByteArray& bytes) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return false;
    const QJsonValue bars = doc.object().value(QLatin1String("ohlc"));
    return bars.isNull() || (bars.isArray() && bars.toArray().isEmpty());
}

std::string threadName() {
    const QThread* t = QThread::currentThread();
    return t ? t->objectName().toStdString() : std::string();
}

} // namespace

ChartIngestWorker::ChartIngestWorker(QObject* parent) : QObject(parent) {}

QString ChartIngestWorker::keyFor(const QString& symbol, const QString& timeframe) {
    return symbol.toUpper() + u'|' + timeframe;
}

QString ChartIngestWorker::chartCacheFileName(const QString& symbol, const QString& timeframe) {
    QString name;
    for (const QChar c : symbol.toUpper()) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-')
            name += c;
        else
            appendEscaped(name, c);
    }
    name += u'.';
    for (const QChar c : timeframe) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-')
            name += c;
        else
            appendEscaped(name, c);
    }
    return name + QStringLiteral(".json");
}

namespace {

QString cacheFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("chart_cache"));
}

} // namespace

QString ChartIngestWorker::chartCacheDir() {
    const QString dir = cacheFolder();
    QDir().mkpath(dir);
    return dir;
}

QString ChartIngestWorker::chartCachePath(const QString& symbol, const QString& timeframe) {
    return QDir(chartCacheDir()).filePath(chartCacheFileName(symbol, timeframe));
}

int64_t ChartIngestWorker::barTimeOf(const QJsonObject& bar) { return bar.value(QLatin1String("time")).toInteger(0); }

QJsonArray ChartIngestWorker::screenBars(const QJsonArray& bars, BarScreen* found) {
    BarScreen seen;
    std::vector<std::pair<int64_t, int>> order; // time, place in the answer
    order.reserve(size_t(bars.size()));
    int64_t last = 0;
    for (int i = 0; i < bars.size(); ++i) {
        const QJsonObject bar = bars.at(i).toObject();
        if (!barSound(bar)) {
            ++seen.broken;
            continue;
        }
        const int64_t time = barTimeOf(bar);
        if (time < last)
            ++seen.unordered;
        last = std::max(last, time);
        order.emplace_back(time, i);
    }
    if (found)
        *found = seen;
    if (seen.broken == 0 && seen.unordered == 0) {
        bool repeated = false;
        for (size_t k = 1; k < order.size() && !repeated; ++k)
            repeated = order[k].first == order[k - 1].first;
        if (!repeated)
            return bars;
    }
    // In time order; of the answers for one time, the last the service wrote (a correction).
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonArray out;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + 1 < order.size() && order[k + 1].first == order[k].first) {
            ++seen.repeated;
            continue;
        }
        out.append(bars.at(order[k].second));
    }
    if (found)
        *found = seen;
    return out;
}

void ChartIngestWorker::noteScreen(const QString& symbol, const QString& timeframe, const BarScreen& found) {
    const QString key = keyFor(symbol, timeframe);
    const auto said = m_saidScreens.constFind(key);
    if (!found.any()) {
        if (said != m_saidScreens.cend())
            m_saidScreens.erase(said);
        return;
    }
    // A chart polled every few seconds says it again only when what was wrong changes.
    if (said != m_saidScreens.cend() && *said == found)
        return;
    if (said == m_saidScreens.cend() && m_saidScreens.size() >= kScreenedCap)
        m_saidScreens.clear();
    m_saidScreens.insert(key, found);
    logFormatted(LogLevel::Warn,
                 "chart ingest: {}|{} history mended - {} bars out of order put in order, {} sent again "
                 "(the later kept), {} that cannot be drawn left out",
                 symbol.toStdString(), timeframe.toStdString(), found.unordered, found.repeated, found.broken);
}

bool ChartIngestWorker::readAnswer(const QByteArray& bytes, QJsonObject* out) {
    ++m_documentsRead;
    return parseObject(bytes, out);
}

bool ChartIngestWorker::readHistory(const QByteArray& bytes) {
    ++m_documentsRead;
    m_bytesRead += bytes.size();
    return m_reader.read(bytes);
}

int ChartIngestWorker::olderBarCount(const QString& symbol, const QString& timeframe) const {
    return int(m_older.value(keyFor(symbol, timeframe)).size());
}

void ChartIngestWorker::preScreen(const QString& symbol, const QString& timeframe, const QByteArray& bytes,
                                  const QString& expectBarMode, bool realtimeExpected) {
    const auto letGo = qScopeGuard([this, &bytes] { letGoOfAnswer(bytes.size()); });
    // Both checks read the parsed members: a byte search would miss "delayed": true
    // written with a blank and would let delayed data through.
    // What the screens read, the ingest reads on: the answer is read once.
    const QString key = keyFor(symbol, timeframe);
    bool parsed = false;
    if (realtimeExpected || !expectBarMode.isEmpty()) {
        parsed = readHistoryOf(key, bytes);
        const QJsonObject& root = answerMembers();
        if (realtimeExpected && parsed && root.value(QLatin1String("delayed")).toBool(false)) {
            emit screened(symbol, timeframe, Delayed);
            return;
        }
        if (!expectBarMode.isEmpty() &&
            (!parsed || root.value(QLatin1String("bar_mode")).toString() != expectBarMode)) {
            emit screened(symbol, timeframe, WrongBarMode);
            return;
        }
    }
    if (SnapshotStore::instance().chartJsonEquals(symbol, timeframe, bytes)) {
        emit screened(symbol, timeframe, Unchanged);
        return;
    }
    const AnswerPrint print = m_printOf(bytes);
    const auto last = m_lastScreenedPrint.constFind(key);
    if (last != m_lastScreenedPrint.cend() && last.value() == print) {
        emit screened(symbol, timeframe, Unchanged);
        return;
    }
    if (last == m_lastScreenedPrint.cend() && m_lastScreenedPrint.size() >= kScreenedCap)
        m_lastScreenedPrint.clear();
    m_lastScreenedPrint.insert(key, print);
    ingestRead(symbol, timeframe, bytes, parsed);
}

void ChartIngestWorker::ingest(const QString& symbol, const QString& timeframe, const QByteArray& bytes) {
    const auto letGo = qScopeGuard([this, &bytes] { letGoOfAnswer(bytes.size()); });
    ingestRead(symbol, timeframe, bytes, false);
}

void ChartIngestWorker::ingestRead(const QString& symbol, const QString& timeframe, const QByteArray& bytes,
                                   bool read) {
    QElapsedTimer timer;
    timer.start();
    const QString key = keyFor(symbol, timeframe);
    QByteArray payload = bytes;
    QByteArray composed;
    QJsonObject root;
    bool parsed = false;
    // A volume profile is kept as it came, not trimmed: its record is read from the answer by
    // the reader the screens used, which keeps its buffers from one poll to the next.
    const bool whole = timeframe == QLatin1String("tpo");
    if (!whole)
        parsed = read || readHistoryOf(key, bytes);
    else
        parsed = (read && !m_tailRead) || readHistory(bytes);
    int keptCount = 0;
    QJsonObject lastBar;
    bool written = false;
    if (parsed && !whole && m_tailRead) {
        const int n = m_tailFrom + m_tail.barCount();
        const int t = n > kKeptBars ? n - kKeptBars : 0;
        written = !m_older.contains(key) && writeKeptBars(key, bytes, t, n, &payload, &keptCount, &lastBar);
        if (!written) {
            // The newest bars alone do not make the document: the whole answer is read after all.
            m_tailRead = false;
            parsed = readHistory(bytes);
        }
    }
    if (parsed && !whole && !written) {
        const int n = m_reader.barCount();
        const int t = n > kKeptBars ? n - kKeptBars : 0;
        written = !m_older.contains(key) && writeKeptBars(key, bytes, t, n, &payload, &keptCount, &lastBar);
        if (!written)
            m_keptText.remove(key);
    }
    if (parsed && !whole && !written) {
        // Only the bars that are kept are read out of the answer, and the trimmed ones only when
        // an older prefix takes them.
        root = m_reader.members();
        const int n = m_reader.barCount();
        int t = n > kKeptBars ? n - kKeptBars : 0;
        BarScreen found;
        QJsonArray kept = screenBars(m_reader.bars(t, n), &found);
        QJsonArray trimmed;
        if (found.any() && t > 0) {
            // The newest bars are the newest by time only once the whole answer is in order.
            const QJsonArray all = screenBars(m_reader.bars(0, n), &found);
            t = std::max<int>(0, int(all.size()) - kKeptBars);
            for (int i = 0; i < all.size(); ++i)
                (i < t ? trimmed : kept).append(all.at(i));
            kept = QJsonArray();
            for (int i = t; i < all.size(); ++i)
                kept.append(all.at(i));
        } else if (t > 0 && m_older.contains(key)) {
            trimmed = m_reader.bars(0, t);
        }
        noteScreen(symbol, timeframe, found);
        if (!trimmed.isEmpty() && m_older.contains(key))
            absorbTrimmedBars(key, trimmed);
        root.insert(QLatin1String("ohlc"), kept);
        payload = compact(root);
        const QJsonArray full = composeWithOlder(key, kept);
        if (full.size() > kept.size()) {
            root.insert(QLatin1String("ohlc"), full);
            composed = compact(root);
        }
    }
    // The store is handed the document it keeps as read here, `root` ending as the bytes it takes.
    SnapshotStore& store = SnapshotStore::instance();
    const QByteArray& keep = composed.isEmpty() ? payload : composed;
    qsizetype lastBarAt = -1; // where the written document's last bar starts
    if (written) {
        const auto kept = m_keptText.constFind(key);
        if (kept != m_keptText.cend() && !kept->begins.empty())
            lastBarAt = kept->begins.back();
    }
    if (whole && parsed) {
        keptCount = m_reader.barCount();
        if (keptCount > 0)
            lastBar = m_reader.bars(keptCount - 1, keptCount).first().toObject();
        // The windows that show the profile ask for it every five seconds, and mostly only the
        // forming bar has traded since: the store keeps the packed bytes before the last bar when
        // they come again alike. The bars carry their levels, so the last one is found by its time,
        // which the service writes first; a split anywhere else only packs the whole answer anew.
        if (keptCount >= 2)
            lastBarAt = bytes.lastIndexOf("{\"time\":");
    }
    const bool stored = whole ? parsed && store.ingestChartHistory(symbol, timeframe, keep, m_reader.members(),
                                                                   keptCount, lastBar, lastBarAt)
                        : written ? store.ingestChartHistory(symbol, timeframe, keep, answerMembers(), keptCount,
                                                             lastBar, lastBarAt)
                        : parsed  ? store.ingestChartDocument(symbol, timeframe, keep, root)
                                  : store.ingestChartJson(symbol, timeframe, keep);
    if (stored)
        persistPayload(symbol, timeframe, payload);
    else
        m_lastScreenedPrint.remove(key);
    if (!stored)
        emit refused(symbol, timeframe, answerHasNoBars(bytes));
    logFormatted(LogLevel::Info, "chart ingest [{}]: {}|{} {} bytes in {}ms off-thread ({})", stored ? "ok" : "FAIL",
                 symbol.toStdString(), timeframe.toStdString(), bytes.size(), timer.elapsed(), threadName());
    emit done(symbol, timeframe, stored);
}

bool ChartIngestWorker::readHistoryOf(const QString& key, const QByteArray& bytes) {
    m_tailRead = false;
    const auto last = m_keptText.constFind(key);
    if (last != m_keptText.cend() && last->headAt > 0 && last->headAt < bytes.size() &&
        bytes.at(last->headAt) == '{' && !m_older.contains(key) &&
        m_printOf(QByteArrayView(bytes).first(last->headAt)) == last->headPrint) {
        // The head ends inside the bars list, after a comma, outside any text: what follows
        // reads as the answer's newest bars exactly when it reads as the rest of a list that is
        // an object's only member, and is not empty.
        m_tailText.clear();
        m_tailText.append("{\"ohlc\":[");
        m_tailText.append(bytes.constData() + last->headAt, bytes.size() - last->headAt);
        m_bytesRead += m_tailText.size();
        if (m_tail.read(m_tailText) && m_tail.readFast() && m_tail.memberCount() == 1 && m_tail.members().isEmpty() &&
            m_tail.barCount() >= 1) {
            ++m_documentsRead;
            m_tailRead = true;
            m_tailFrom = last->headBars;
            m_tailMembers = last->members;
            return true;
        }
    }
    return readHistory(bytes);
}

const QJsonObject& ChartIngestWorker::answerMembers() const {
    return m_tailRead ? m_tailMembers : m_reader.members();
}

qsizetype ChartIngestWorker::headOfAnswer(const QByteArray& bytes, int barCount) {
    if (!m_reader.readFast() || !m_reader.barsLast() || barCount < 2)
        return -1;
    // The last bar's opening brace is mostly the last brace of the answer after a comma; a brace
    // inside the bar or its text fails the check below and the one before it is tried, within
    // the answer's last 64 kB.
    qsizetype at = bytes.size();
    const qsizetype nearest = std::max<qsizetype>(1, bytes.size() - (64 << 10));
    int checks = 0;
    while (checks < 3) {
        while (--at >= nearest && bytes.at(at) != '{') {
        }
        if (at < nearest)
            return -1;
        qsizetype before = at;
        while (--before > 0 && (bytes.at(before) == ' ' || bytes.at(before) == '\t' || bytes.at(before) == '\n' ||
                                bytes.at(before) == '\r')) {
        }
        if (bytes.at(before) != ',')
            continue;
        ++checks;
        m_tailText.clear();
        m_tailText.append("{\"ohlc\":[");
        m_tailText.append(bytes.constData() + at, bytes.size() - at);
        m_bytesRead += m_tailText.size();
        if (m_tail.read(m_tailText) && m_tail.readFast() && m_tail.memberCount() == 1 && m_tail.members().isEmpty() &&
            m_tail.barCount() >= 1 && m_tail.barCount() < barCount)
            return at;
    }
    return -1;
}

bool ChartIngestWorker::writeKeptBars(const QString& key, const QByteArray& bytes, int from, int to,
                                      QByteArray* payload, int* barCount, QJsonObject* lastBar) {
    const auto last = m_keptText.constFind(key);
    const KeptText* before = last == m_keptText.cend() ? nullptr : &last.value();
    const bool tail = m_tailRead;
    // Bars before this index come from the last document, the others from m_tail (tail reads).
    const int headBars = tail ? m_tailFrom : from;
    if (tail) {
        // The head's bars are the last document's, at the same places in the answer.
        if (!before || from < before->first || from > headBars ||
            size_t(headBars - before->first) > before->keys.size())
            return false;
        m_keys.assign(before->keys.begin() + (from - before->first), before->keys.begin() + (headBars - before->first));
        if (!m_tail.barKeys(0, to - headBars, &m_tailKeys))
            return false;
        m_keys.insert(m_keys.end(), m_tailKeys.begin(), m_tailKeys.end());
    } else if (!m_reader.barKeys(from, to, &m_keys)) {
        return false;
    }
    // A history with a bar out of order, sent twice or that cannot be drawn is mended the general way.
    if (!keysInOrderAndSound(m_keys))
        return false;
    // The members are written as the general way writes them, around an empty "ohlc" that
    // the bars then fill.
    static const QByteArray kEmptyBars = QByteArrayLiteral("\"ohlc\":[]");
    QJsonObject frame = tail ? before->members : m_reader.members();
    frame.insert(QLatin1String("ohlc"), QJsonArray());
    const QByteArray framed = compact(frame);
    const qsizetype at = framed.indexOf(kEmptyBars);
    if (at < 0 || framed.indexOf(kEmptyBars, at + 1) >= 0)
        return false;
    const qsizetype open = at + kEmptyBars.size() - 1; // the bars go before "]"

    // Where this answer's first bar stood in the last document: the bars after it mostly follow
    // in the same order, one bar further on with each bar that opened since.
    size_t shift = 0;
    bool aligned = false;
    if (tail) {
        shift = size_t(from - before->first);
        aligned = true;
    } else if (before && !m_keys.empty()) {
        for (size_t j = 0; j < before->keys.size(); ++j) {
            if (before->keys[j] == m_keys.front()) {
                shift = j;
                aligned = true;
                break;
            }
        }
    }
    KeptText next;
    const size_t count = m_keys.size();
    const size_t fromTail = size_t(headBars - from); // the first bar read from m_tail
    next.begins.reserve(count);
    next.ends.reserve(count);
    QByteArray& out = next.payload;
    out.reserve(before ? before->payload.size() + 256 : framed.size() + qsizetype(count) * 96);
    out.append(framed.constData(), open);
    for (size_t k = 0; k < count; ++k) {
        if (k > 0)
            out.append(',');
        const size_t j = shift + k;
        next.begins.push_back(uint32_t(out.size()));
        if (aligned && j < before->keys.size() && before->keys[j] == m_keys[k]) {
            out.append(before->payload.constData() + before->begins[j], before->ends[j] - before->begins[j]);
        } else if (!tail) {
            out.append(QJsonDocument(m_reader.keyedBar(int(k))).toJson(QJsonDocument::Compact));
        } else if (k >= fromTail) {
            out.append(QJsonDocument(m_tail.keyedBar(int(k - fromTail))).toJson(QJsonDocument::Compact));
        } else {
            return false; // a head bar not in the last document: not met, as the head is its answer's
        }
        next.ends.push_back(uint32_t(out.size()));
    }
    out.append(framed.constData() + open, framed.size() - open);
    next.keys = m_keys;
    next.first = from;
    if (tail) {
        next.headAt = before->headAt;
        next.headPrint = before->headPrint;
        next.headBars = before->headBars;
        next.members = before->members;
    } else {
        next.headAt = headOfAnswer(bytes, to);
        if (next.headAt > 0) {
            next.headPrint = m_printOf(QByteArrayView(bytes).first(next.headAt));
            next.headBars = to - m_tail.barCount();
            next.members = m_reader.members();
        }
    }

    *barCount = int(count);
    if (count == 0)
        *lastBar = QJsonObject();
    else
        *lastBar = tail ? m_tail.keyedBar(int(count - 1 - fromTail)) : m_reader.keyedBar(int(count - 1));
    *payload = out;
    if (!before && m_keptText.size() >= kKeptTextCap)
        m_keptText.clear();
    m_keptText.insert(key, std::move(next));
    return true;
}

void ChartIngestWorker::letGoOfAnswer(qsizetype answerBytes) {
    if (answerBytes > kKeptReaderBytes)
        m_reader.release();
}

void ChartIngestWorker::absorbTrimmedBars(const QString& key, const QJsonArray& trimmed) {
    std::map<int64_t, QJsonObject> byTime;
    for (const QJsonValue& v : m_older.value(key)) {
        const QJsonObject bar = v.toObject();
        byTime[barTimeOf(bar)] = bar;
    }
    for (const QJsonValue& v : trimmed) {
        const QJsonObject bar = v.toObject();
        if (barSound(bar))
            byTime[barTimeOf(bar)] = bar;
    }
    while (byTime.size() > size_t(kOlderBarsCap))
        byTime.erase(byTime.begin());
    QJsonArray out;
    for (const auto& [time, bar] : byTime)
        out.append(bar);
    m_older.insert(key, out);
}

QJsonArray ChartIngestWorker::composeWithOlder(const QString& key, const QJsonArray& bars) const {
    const auto it = m_older.constFind(key);
    if (it == m_older.cend() || bars.isEmpty())
        return bars;
    const int64_t first = barTimeOf(bars.first().toObject());
    QJsonArray out;
    for (const QJsonValue& v : it.value()) {
        if (barTimeOf(v.toObject()) < first)
            out.append(v);
    }
    if (out.isEmpty())
        return bars;
    for (const QJsonValue& v : bars)
        out.append(v);
    return out;
}

void ChartIngestWorker::touchOlderKey(const QString& key) {
    m_olderKeys.removeAll(key);
    m_olderKeys.append(key);
    while (m_olderKeys.size() > kOlderKeysCap) {
        const QString dropped = m_olderKeys.takeFirst();
        if (dropped != key)
            m_older.remove(dropped);
    }
}

void ChartIngestWorker::ingestPage(const QString& symbol, const QString& timeframe, const QByteArray& bytes,
                                   qint64 before) {
    const QString key = keyFor(symbol, timeframe);
    const int beforeCount = int(m_older.value(key).size());
    int added = 0;
    QJsonObject page;
    if (readAnswer(bytes, &page)) {
        std::map<int64_t, QJsonObject> byTime;
        for (const QJsonValue& v : page.value(QLatin1String("ohlc")).toArray()) {
            const QJsonObject bar = v.toObject();
            const int64_t time = barTimeOf(bar);
            if (time >= 1 && time <= before - 1 && barSound(bar))
                byTime[time] = ChartHistoryReader::normalised(bar);
        }
        for (const QJsonValue& v : m_older.value(key)) {
            const QJsonObject bar = v.toObject();
            byTime[barTimeOf(bar)] = bar;
        }
        while (byTime.size() > size_t(kOlderBarsCap))
            byTime.erase(byTime.begin());
        QJsonArray older;
        for (const auto& [time, bar] : byTime)
            older.append(bar);
        added = std::max(0, int(older.size()) - beforeCount);
        if (older.isEmpty()) {
            m_older.remove(key);
            m_olderKeys.removeAll(key);
        } else {
            m_older.insert(key, older);
            touchOlderKey(key);
        }
        if (added > 0) {
            QJsonObject stored;
            if (readAnswer(SnapshotStore::instance().rawChartJson(symbol, timeframe), &stored)) {
                stored.insert(QLatin1String("ohlc"),
                              composeWithOlder(key, stored.value(QLatin1String("ohlc")).toArray()));
                SnapshotStore::instance().ingestChartDocument(symbol, timeframe, compact(stored), stored);
            }
        }
    }
    logFormatted(LogLevel::Info, "chart page: {}|{} +{} older bars (prefix now {})", symbol.toStdString(),
                 timeframe.toStdString(), added, m_older.value(key).size());
    emit pageDone(symbol, timeframe, added);
}

void ChartIngestWorker::persistPayload(const QString& symbol, const QString& timeframe, const QByteArray& payload) {
    const QString key = keyFor(symbol, timeframe);
    // On the steady clock: set back an hour, the wall clock would leave the file unwritten for
    // that hour, and a restart would draw the chart from bars an hour old.
    const int64_t now = m_steady();
    if (const auto last = m_lastWrite.constFind(key);
        last != m_lastWrite.constEnd() && now - *last < m_persistIntervalMs)
        return;
    m_lastWrite.insert(key, now);
    // Written through a save file: a failed write leaves the previous cache as it was.
    QSaveFile file(chartCachePath(symbol, timeframe));
    if (!file.open(QIODevice::WriteOnly)) {
        logFormatted(LogLevel::Warn, "chart cache: cannot write {}|{}: {}", symbol.toStdString(),
                     timeframe.toStdString(), file.errorString().toStdString());
        return;
    }
    const QByteArray header = identityLine(symbol, timeframe);
    const bool written = file.write(header) == header.size() && file.write(payload) == payload.size();
    if (!written) {
        file.cancelWriting();
        logFormatted(LogLevel::Warn, "chart cache: write failed for {}|{}: {}", symbol.toStdString(),
                     timeframe.toStdString(), file.errorString().toStdString());
        return;
    }
    if (!commitWhole(file))
        logFormatted(LogLevel::Warn, "chart cache: commit failed for {}|{}: {}", symbol.toStdString(),
                     timeframe.toStdString(), file.errorString().toStdString());
}

void ChartIngestWorker::seedFromCache(const QString& symbol, const QString& timeframe) {
    if (SnapshotStore::instance().chartFeedMeta(symbol, timeframe))
        return;
    // A read makes no folder: the profile's data folder may be gone by the time a queued seed
    // runs (a profile moved away, a home torn down), and a read must not make it again.
    const QString path = QDir(cacheFolder()).filePath(chartCacheFileName(symbol, timeframe));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    const qsizetype newline = bytes.indexOf('\n');
    if (newline < 0)
        return;
    QJsonObject id;
    if (!parseObject(bytes.left(newline), &id) || id.value(QLatin1String(kCacheMarker)).toInt() != 1 ||
        id.value(QLatin1String("symbol")).toString() != symbol.toUpper() ||
        id.value(QLatin1String("timeframe")).toString() != timeframe) {
        logFormatted(LogLevel::Warn, "chart instant-on: {} does not belong to {}|{} - ignored", path.toStdString(),
                     symbol.toStdString(), timeframe.toStdString());
        return;
    }
    if (!SnapshotStore::instance().ingestChartJson(symbol, timeframe, bytes.mid(newline + 1)))
        return;
    logFormatted(LogLevel::Info, "chart instant-on: seeded {}|{} from disk cache ({} bytes, {}ms) - refresh in flight",
                 symbol.toStdString(), timeframe.toStdString(), bytes.size(), timer.elapsed());
    emit seeded(symbol, timeframe);
}

} // namespace quorvane
