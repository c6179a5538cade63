// Fuzzes the reading of stored session journals (one JSON object per line, a file that may
// be torn or edited) and the symbol normaliser their filter and imported trades go through:
// any file gives events within the asked window in time order, and normalising is pure.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "core/SessionEventLog.h"
#include "market/NormalizedSymbol.h"

using namespace quorvane;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

struct World {
    int argc = 1;
    char name[24] = "session_event_log";
    char* argv[2] = {name, nullptr};
    QCoreApplication* app = nullptr;
    QTemporaryDir scratch;
    World() {
        app = new QCoreApplication(argc, argv);
        check(scratch.isValid());
        SessionEventLog::instance().beginSession(1767323045000, scratch.path());
    }
};

bool sameSymbol(const NormalizedSymbol& a, const NormalizedSymbol& b) {
    return a.symbol == b.symbol && a.root == b.root && a.expiry == b.expiry && a.assetClass == b.assetClass &&
           a.simulated == b.simulated;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));

    // The bytes as a stored session file of an earlier run.
    {
        QFile f(world->scratch.filePath(QStringLiteral("session-1767000000000.jsonl")));
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(raw);
    }
    const int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
    const QVector<SessionEvent> all = SessionEventLog::instance().eventsInRange(lo, hi);
    for (qsizetype i = 1; i < all.size(); ++i)
        check(all[i - 1].tMs <= all[i].tMs);
    const int64_t from = 1767000000000, to = 1767999999999;
    for (const SessionEvent& e : SessionEventLog::instance().eventsInRange(from, to))
        check(e.tMs >= from && e.tMs <= to);

    // The first line as a symbol from any platform, on a date taken from the bytes.
    const QString text = QString::fromUtf8(raw.left(raw.indexOf('\n') < 0 ? 64 : raw.indexOf('\n')));
    const auto platform = static_cast<SourcePlatform>(size % 7);
    const QDate asOf = QDate(2020, 1, 1).addDays(size ? data[0] * 16 : 0);
    const NormalizedSymbol once = normalizeSymbol(text, platform, asOf);
    check(sameSymbol(once, normalizeSymbol(text, platform, asOf)));
    if (!once.symbol.isEmpty()) {
        const QVector<SessionEvent> filtered = SessionEventLog::instance().eventsInRange(lo, hi, once.symbol);
        check(filtered.size() <= all.size());
    }
    return 0;
}
