// Fuzzes the stored alert rules ("alerts/entries") as a restart reads them: any bytes load into
// rules with an id each, times that name an instant or 0, and a form that survives a second
// round trip unchanged.
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "levels/alerts/AlertsModel.h"

using namespace quorvane;

namespace {

void alertsFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "alerts_json: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    AlertsModel model;
    model.setCommitHook([] {});
    model.loadFromJsonBytes(bytes);
    for (const AlertEntry& e : model.entries()) {
        alertsFuzzCheck(!e.id.isEmpty(), "a rule without an id");
        alertsFuzzCheck(e.firedAtMs >= -9007199254740992LL && e.firedAtMs <= 9007199254740992LL,
                        "a fire time past 2^53");
        alertsFuzzCheck(!e.timeframe.isEmpty(), "a rule without a timeframe");
    }
    const QByteArray once = model.toJsonBytes();
    AlertsModel again;
    again.setCommitHook([] {});
    again.loadFromJsonBytes(once);
    alertsFuzzCheck(again.count() == model.count(), "the round trip lost a rule");
    alertsFuzzCheck(again.toJsonBytes() == once, "the round trip changed a rule");
    return 0;
}
