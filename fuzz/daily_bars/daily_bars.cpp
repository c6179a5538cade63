// Fuzzes the bar feed's reading of a daily history: whatever the service sends, the simdjson
// reading is the QJsonDocument reading bit for bit, and a body is taken as unchanged when it is the
// body its print came from (an empty body never is) or has the head and rest of the one before; a
// body with that head and another rest reads as the QJsonDocument reading of it too.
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
    dailyBarsCheck(!fast.unchanged && fast.object == reference.object && fast.bars.size() == reference.bars.size());
    if (!fast.bars.empty())
        dailyBarsCheck(std::memcmp(fast.bars.data(), reference.bars.data(), fast.bars.size() * sizeof(QuorvaneBar)) == 0);
    dailyBarsCheck(readDailyBars(body, printOf, fast.print).unchanged == !body.isEmpty());
    if (fast.head) {
        dailyBarsCheck(readDailyBars(body, printOf, {}, fast.head).unchanged);
        QByteArray other = body;
        const qsizetype at = fast.head->at + (body.size() - fast.head->at) / 2;
        other[at] = char(other[at] ^ 0x01);
        const DailyBars next = readDailyBars(other, printOf, {}, fast.head);
        const DailyBars nextReference = readDailyBarsReference(other);
        dailyBarsCheck(!next.unchanged && next.object == nextReference.object &&
                       next.bars.size() == nextReference.bars.size());
        if (!next.bars.empty())
            dailyBarsCheck(std::memcmp(next.bars.data(), nextReference.bars.data(),
                                       next.bars.size() * sizeof(QuorvaneBar)) == 0);
    }
    return 0;
}
