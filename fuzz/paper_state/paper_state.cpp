// Fuzzes the paper book's state reader: any bytes are either refused with a reason and leave
// the book exactly as it was, or accepted; an accepted book writes a file that reads back to
// the same book, and the book then takes prints without breaking its own rules.
#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "selftest/FixedClock.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;

namespace {

void paperFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "paper_state: %s\n", what);
    std::abort();
}

struct PaperFuzzWorld {
    int argc = 1;
    char name[16] = "paper_state";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    PaperFuzzWorld() { fixedNowMsRef() = 1765900800000; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PaperFuzzWorld world;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    PaperTradingEngine engine;
    engine.submit(QStringLiteral("ZZ"), true, 1, 1.0, false);
    const QByteArray before = engine.serializeState();
    QString reason;
    if (!engine.applyState(bytes, &reason)) {
        paperFuzzCheck(!reason.isEmpty(), "a refusal without a reason");
        paperFuzzCheck(engine.serializeState() == before, "a refused file changed the book");
        return 0;
    }
    const QByteArray written = engine.serializeState();
    PaperTradingEngine again;
    QString why;
    paperFuzzCheck(again.applyState(written, &why), "the book's own file was refused");
    paperFuzzCheck(again.serializeState() == written, "a written book read back differently");
    paperFuzzCheck(again.nextId() >= 1 && again.nextGroupId() >= 1, "a counter fell to 0");

    // Prints over the restored book keep every working order whole and every id unique.
    for (const QString& s : engine.symbolsWithExposure()) {
        engine.onLiveTrade(s, 1.0);
        engine.onLiveTrade(s, 1e6);
    }
    for (const QString& s : engine.symbolsWithExposure())
        for (const PaperOrder& o : engine.ordersFor(s))
            paperFuzzCheck(o.quantity >= 1 && o.id != 0 && o.id < engine.nextId(), "a broken working order");
    return 0;
}
