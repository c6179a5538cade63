// Fuzzes the chart history path that takes service JSON and cache files: screening, ingest,
// older-page merging and instant start from a cache file with its identity line. The history
// reader reads every answer as QJsonDocument does. The cache
// name stays a plain file name, a stored history keeps its bounds, what is cached seeds the
// same chart again, and a cache file seeds only the chart its identity line names.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "data/ChartHistoryReader.h"
#include "data/ChartIngestWorker.h"
#include "data/SnapshotStore.h"

using namespace quorvane;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

struct World {
    int argc = 1;
    char name[16] = "chart_ingest";
    char* argv[2] = {name, nullptr};
    QTemporaryDir scratch;
    QCoreApplication* app = nullptr;
    World() {
        check(scratch.isValid());
        // The cache folder lives under the data location; keep it in the scratch folder.
        qputenv("XDG_DATA_HOME", scratch.path().toLocal8Bit());
        app = new QCoreApplication(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
    }
};

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_' ||
              u == '.'))
            return false;
    }
    return name.endsWith(QLatin1String(".json"));
}

QJsonObject parse(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).object(); }

// Whether a chart can draw the bar: a whole time after the epoch, its prices and volume numbers,
// a high not below its low.
bool drawable(const QJsonObject& bar) {
    bool sound = bar.value(QLatin1String("time")).toInteger(0) > 0 &&
                 bar.value(QLatin1String("high")).toDouble() >= bar.value(QLatin1String("low")).toDouble();
    for (const char* field : {"open", "high", "low", "close", "volume"})
        sound = sound && bar.value(QLatin1String(field)).isDouble();
    return sound;
}

// The chart's document when the whole answer is read as JSON: its drawable bars one per time
// (the last the answer holds for it) in time order, trimmed to the newest, each cut to the
// members a stored bar keeps, and written compact.
QByteArray wholeAnswerWay(const QByteArray& answer) {
    QJsonObject root = parse(answer);
    std::map<qint64, QJsonObject> byTime;
    for (const QJsonValue& v : root.value(QLatin1String("ohlc")).toArray())
        if (const QJsonObject bar = v.toObject(); drawable(bar))
            byTime[bar.value(QLatin1String("time")).toInteger(0)] = ChartHistoryReader::normalised(bar);
    QJsonArray kept;
    const qsizetype first = std::max<qsizetype>(0, qsizetype(byTime.size()) - ChartIngestWorker::kKeptBars);
    qsizetype i = 0;
    for (const auto& [time, bar] : byTime)
        if (i++ >= first)
            kept.append(bar);
    root.insert(QLatin1String("ohlc"), kept);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// "symbol\ntimeframe\nflags\npayload": the chart names stay short so cache names stay legal.
struct Input {
    QString symbol, timeframe;
    uint8_t flags = 0;
    QByteArray payload;
};

Input split(const QByteArray& raw) {
    Input in;
    const QList<QByteArray> parts = raw.split('\n');
    // Escaping and case folding can grow a character fifteen-fold; these bounds keep the
    // longest cache name under the usual 255-byte limit.
    in.symbol = QString::fromUtf8(parts.value(0)).left(8);
    in.timeframe = QString::fromUtf8(parts.value(1)).left(16);
    in.flags = parts.size() > 2 && !parts[2].isEmpty() ? uint8_t(parts[2][0]) : 0;
    const qsizetype head = parts.value(0).size() + parts.value(1).size() + parts.value(2).size() + 3;
    in.payload = raw.mid(std::min(head, raw.size()));
    return in;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    (void)world;
    const Input in = split(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    {
        static ChartHistoryReader reader;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(in.payload, &error);
        const bool isObject = error.error == QJsonParseError::NoError && doc.isObject();
        check(reader.read(in.payload) == isObject);
        if (isObject) {
            QJsonObject members = doc.object();
            const QJsonArray bars = members.take(QLatin1String("ohlc")).toArray();
            check(reader.members() == members);
            check(reader.barCount() == bars.size());
            QJsonArray kept;
            for (const QJsonValue& bar : bars)
                kept.append(ChartHistoryReader::normalised(bar.toObject()));
            check(reader.bars(0, reader.barCount()) == kept);
        }
    }
    SnapshotStore& store = SnapshotStore::instance();
    store.clear();

    const QString fileName = ChartIngestWorker::chartCacheFileName(in.symbol, in.timeframe);
    check(isPlainFileName(fileName));
    const QString path = ChartIngestWorker::chartCachePath(in.symbol, in.timeframe);
    QFile::remove(path);

    ChartIngestWorker worker;
    worker.setPersistIntervalMs(0);

    if (in.flags & 1) {
        // The payload as a cache file someone else left: it seeds only the chart it names.
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 0;
            f.write(in.payload);
        }
        worker.seedFromCache(in.symbol, in.timeframe);
        if (!store.rawChartJson(in.symbol, in.timeframe).isEmpty()) {
            const QJsonObject id = parse(in.payload.left(in.payload.indexOf('\n')));
            check(id.value(QLatin1String("symbol")).toString() == in.symbol.toUpper());
            check(id.value(QLatin1String("timeframe")).toString() == in.timeframe);
        }
        QFile::remove(path);
        return 0;
    }

    bool done = false, stored = false;
    QObject::connect(&worker, &ChartIngestWorker::done, [&](const QString&, const QString&, bool ok) {
        done = true;
        stored = ok;
    });
    const QString expectMode = (in.flags & 2) ? QStringLiteral("bars") : QString();
    if (in.flags & 8) {
        // A poll run: the payload up to a byte 0x01 is the first answer, and the second is the first
        // up to its last brace followed by what comes after the 0x01. Whatever the second's end,
        // the chart holds what reading it whole gives, or the first one's document.
        const qsizetype cut = in.payload.indexOf('\x01');
        if (cut >= 0) {
            const QByteArray first = in.payload.left(cut);
            QByteArray second = first.left(std::max<qsizetype>(0, first.lastIndexOf('{')));
            second += in.payload.mid(cut + 1);
            worker.preScreen(in.symbol, in.timeframe, first, expectMode, in.flags & 4);
            const QByteArray before = store.rawChartJson(in.symbol, in.timeframe);
            done = false;
            stored = false;
            worker.preScreen(in.symbol, in.timeframe, second, expectMode, in.flags & 4);
            const QByteArray now = store.rawChartJson(in.symbol, in.timeframe);
            if (done && stored && in.timeframe != QLatin1String("tpo"))
                check(now == wholeAnswerWay(second));
            else
                check(now == before || now == second);
        }
        QFile::remove(path);
        return 0;
    }
    worker.preScreen(in.symbol, in.timeframe, in.payload, expectMode, in.flags & 4);

    if (done && stored) {
        const QByteArray kept = store.rawChartJson(in.symbol, in.timeframe);
        check(!kept.isEmpty());
        if (in.timeframe != QLatin1String("tpo")) {
            const QJsonArray bars = parse(kept).value(QLatin1String("ohlc")).toArray();
            check(!bars.isEmpty() && bars.size() <= ChartIngestWorker::kKeptBars);
            qint64 lastTime = 0;
            for (const QJsonValue& bar : bars) {
                check(drawable(bar.toObject()) && bar.toObject().value(QLatin1String("time")).toInteger() > lastTime);
                lastTime = bar.toObject().value(QLatin1String("time")).toInteger();
            }
            for (const QJsonValue& bar : bars)
                for (const QString& key : bar.toObject().keys())
                    check(key == QLatin1String("time") || key == QLatin1String("open") ||
                          key == QLatin1String("high") || key == QLatin1String("low") ||
                          key == QLatin1String("close") || key == QLatin1String("volume"));
            // Written as the whole answer read as JSON writes it: at first, and again from the
            // text of the document written before.
            const QByteArray whole = wholeAnswerWay(in.payload);
            check(kept == whole);
            worker.ingest(in.symbol, in.timeframe, in.payload);
            check(store.rawChartJson(in.symbol, in.timeframe) == whole);
        }
        // What was cached seeds the same chart on the next start.
        store.clear();
        worker.seedFromCache(in.symbol, in.timeframe);
        check(store.rawChartJson(in.symbol, in.timeframe) == kept);

        // An older page merges below the kept bars within its cap.
        worker.ingestPage(in.symbol, in.timeframe, in.payload, int64_t(in.flags) << 20);
        check(worker.olderBarCount(in.symbol, in.timeframe) <= ChartIngestWorker::kOlderBarsCap);
        const QJsonArray all =
            parse(store.rawChartJson(in.symbol, in.timeframe)).value(QLatin1String("ohlc")).toArray();
        if (in.timeframe != QLatin1String("tpo"))
            check(all.size() <= ChartIngestWorker::kKeptBars + ChartIngestWorker::kOlderBarsCap);
    }

    // The other service documents share the store's screening.
    (void)store.ingestOptionsChainJson(in.symbol, in.payload);
    (void)store.ingestTimeSalesJson(in.symbol, in.payload);
    (void)store.ingestAlertsJson(in.payload);
    (void)store.ingestScannerJson(in.payload);
    QFile::remove(path);
    return 0;
}
