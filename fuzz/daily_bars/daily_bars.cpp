// Fuzzes the bar feed's reading of a daily history: whatever the service sends, the simdjson
// reading is the QJsonDocument reading bit for bit, and a body is taken as unchanged when it is the
// body its print came from (an empty body never is).
#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/feeds/DailyBars.h"

using namespace quorvane;

namespace {

void dailyBarsCheck(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    static const AnswerPrinter printOf;
    const DailyBars fast = readDailyBars(body, printOf, {});
    const DailyBars reference = readDailyBarsReference(body);
    dailyBarsCheck(!fast.unchanged && fast.object == reference.object && fast.unpriced == reference.unpriced &&
                   fast.bars.size() == reference.bars.size());
    if (!fast.bars.empty())
        dailyBarsCheck(std::memcmp(fast.bars.data(), reference.bars.data(), fast.bars.size() * sizeof(QuorvaneBar)) == 0);
    dailyBarsCheck(readDailyBars(body, printOf, fast.print).unchanged == !body.isEmpty());
    return 0;
}
