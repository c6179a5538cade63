// Fuzzes the automated desk's state reader: any bytes are either refused with a reason (and
// nothing of them taken) or read; a read document's fill number is one a double holds exactly,
// its trades write back to a document that reads the same, and a desk restored from the bytes
// on disk either takes them whole or refuses them and keeps the file aside.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "selftest/FixedClock.h"
#include "trading/autodesk/AutoDesk.h"

using namespace quorvane;

namespace {

void deskFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "desk_state: %s\n", what);
    std::abort();
}

struct DeskFuzzWorld {
    int argc = 1;
    char name[16] = "desk_state";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    DeskFuzzWorld() {
        QStandardPaths::setTestModeEnabled(true);
        fixedNowMsRef() = 1788874860000; // 2026-09-08, a Tuesday, 09:41 New York
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DeskFuzzWorld world;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QJsonObject root;
    QList<DeskTrade> trades;
    uint64_t fillSeq = 77;
    QString problem;
    if (!AutoDesk::readStateDocument(bytes, &root, &trades, &fillSeq, &problem)) {
        deskFuzzCheck(!problem.isEmpty(), "a refusal without a reason");
        deskFuzzCheck(trades.isEmpty() && fillSeq == 77, "a refused document was taken in part");
    } else {
        deskFuzzCheck(fillSeq <= 9007199254740991ULL, "a fill number past what a double holds");
        QJsonArray again;
        for (const DeskTrade& t : trades)
            again.append(t.toJson());
        QJsonObject written{{QStringLiteral("trades"), again}, {QStringLiteral("fillSeq"), double(fillSeq)}};
        QList<DeskTrade> back;
        uint64_t seqBack = 0;
        deskFuzzCheck(AutoDesk::readStateDocument(QJsonDocument(written).toJson(), nullptr, &back, &seqBack, nullptr),
                      "the desk's own document was refused");
        deskFuzzCheck(back.size() == trades.size() && seqBack == fillSeq, "a written record read back differently");
    }

    // Through the real restore, on a file.
    const QString path = world.dir.path() + QStringLiteral("/autodesk.json");
    for (const QString& old : QDir(world.dir.path()).entryList(QDir::Files))
        QFile::remove(world.dir.path() + QLatin1Char('/') + old);
    {
        QFile f(path);
        deskFuzzCheck(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), "the scratch file");
    }
    AutoDeskHooks hooks;
    hooks.stateFile = path;
    hooks.clock = [] { return int64_t(1788874860000); };
    AutoDesk desk(nullptr, hooks);
    desk.timer.stop();
    if (desk.stateProblem().isEmpty()) {
        deskFuzzCheck(desk.lastFillSeq <= 9007199254740991ULL, "a restored fill number out of range");
    } else {
        deskFuzzCheck(desk.core.trades.isEmpty(), "a refused file left trades behind");
        QFile kept(QDir(world.dir.path())
                       .entryInfoList({QStringLiteral("autodesk.json.unreadable-*")})
                       .value(0)
                       .absoluteFilePath());
        deskFuzzCheck(kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes, "the refused file was not kept aside");
    }
    return 0;
}
