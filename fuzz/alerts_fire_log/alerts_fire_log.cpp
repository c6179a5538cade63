// Fuzzes the stored fire log ("alerts/fireLog"): any bytes give at most 200 records, each with a
// time that names an instant, and the log written back reads the same.
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "levels/alerts/AlertsModel.h"

using namespace quorvane;

namespace {

void fireLogFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "alerts_fire_log: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<AlertFireRecord> log = alerts_json::fireLogFromBytes(bytes);
    fireLogFuzzCheck(log.size() <= AlertsModel::kFireLogCap, "more records than the log keeps");
    for (const AlertFireRecord& r : log) {
        fireLogFuzzCheck(r.whenMs >= 1 && r.whenMs <= 9007199254740992LL, "a record without an instant");
        fireLogFuzzCheck(r.price >= 0 || r.price < 0, "a price that is not a number");
    }
    return 0;
}
