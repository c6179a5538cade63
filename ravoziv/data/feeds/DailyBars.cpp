// A symbol's daily history read from a chart answer; see DailyBars.h.
#include "data/feeds/DailyBars.h"

#include "data/ChartHistoryReader.h"
#include "engine_bridge/ChartReplyBars.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

namespace quorvane {

namespace {

namespace dom = simdjson::dom;

// In the order dailyBar takes them.
constexpr std::string_view kBarMembers[8] = {"time", "open", "high", "low", "close", "volume", "buy_volume",
                                             "sell_volume"};

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The bar of these numbers (kBarMembers' order, NaN for a member that was no number), or none: a
// bar without its time or one of its prices is left out (a low read as 0 broke every level below
// the market). Its volumes are 0 where none was a number: a bar without the aggressor split keeps
// 0 in both, which the volume delta reads as "no split".
bool dailyBar(const double (&v)[8], std::vector<QuorvaneBar>& bars) {
    if (!chartBarSound(v[0], v[1], v[2], v[3], v[4]))
        return false;
    const auto volume = [](double d) { return std::isnan(d) ? 0.0 : d; };
    bars.push_back(
        feedBar(static_cast<int64_t>(v[0]), v[1], v[2], v[3], v[4], volume(v[5]), volume(v[6]), volume(v[7])));
    return true;
}

// A JSON number as QJsonValue::toDouble reads it; anything else is none (NaN). QJsonDocument keeps
// a whole double as an integer, so a negative zero ("-0", "-0.0", "-0e3") comes out as 0.
double barNumber(dom::element v) {
    switch (v.type()) {
    case dom::element_type::INT64:
        return double(v.get_int64().value_unsafe());
    case dom::element_type::UINT64:
        return double(v.get_uint64().value_unsafe());
    case dom::element_type::DOUBLE: {
        const double d = v.get_double().value_unsafe();
        return d == 0.0 ? 0.0 : d;
    }
    default:
        return kNone;
    }
}

// The history oldest first with each bar time once: readers take the last bar as the day and the
// one before as the previous close, so a service that lists a day twice (a stale copy beside the
// fresh one) or out of order gave the day as its own previous close or an old day as today. A
// time listed twice keeps its last listing, as a repeated member keeps its last value.
void inSessionOrder(std::vector<QuorvaneBar>& bars) {
    std::stable_sort(bars.begin(), bars.end(),
                     [](const QuorvaneBar& a, const QuorvaneBar& b) { return a.time < b.time; });
    size_t kept = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (kept > 0 && bars[kept - 1].time == bars[i].time)
            bars[kept - 1] = bars[i];
        else
            bars[kept++] = bars[i];
    }
    bars.resize(kept);
}

} // namespace

QuorvaneBar feedBar(int64_t time, double open, double high, double low, double close, double volume,
                    double buyVolume, double sellVolume) {
    QuorvaneBar b{};
    b.time = time;
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    b.volume = volume;
    b.buy_volume = buyVolume;
    b.sell_volume = sellVolume;
    return b;
}

DailyBars readDailyBarsReference(const QByteArray& body) {
    DailyBars out;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    out.object = doc.isObject();
    if (!out.object)
        return out;
    const QJsonArray ohlc = doc.object().value(QLatin1String("ohlc")).toArray();
    out.bars.reserve(size_t(ohlc.size()));
    for (const QJsonValue& v : ohlc) {
        const QJsonObject o = v.toObject();
        double n[8];
        for (int k = 0; k < 8; ++k)
            n[k] = chartBarNumber(o.value(QLatin1String(kBarMembers[k].data(), qsizetype(kBarMembers[k].size()))));
        if (!dailyBar(n, out.bars))
            ++out.unpriced;
    }
    inSessionOrder(out.bars);
    return out;
}

DailyBars readDailyBars(const QByteArray& body, const AnswerPrinter& printOf, const AnswerPrint& last) {
    DailyBars out;
    // Told by its print, under an instruction a byte: a cryptographic digest costs some 80 a byte
    // of a 130 kB answer, for every symbol every minute.
    out.print = printOf(body);
    out.unchanged = !body.isEmpty() && out.print == last;
    if (out.unchanged)
        return out;
    // One parser per reader thread, its buffers kept for the next minute's answers. A history is
    // three levels deep; a deeper document is QJsonDocument's to judge, whose limit differs.
    static thread_local dom::parser parser = [] {
        dom::parser made;
        // Without the room now, the first parse asks for it, with simdjson's own depth limit.
        if (made.allocate(1 << 18, 64) != simdjson::SUCCESS)
            made = dom::parser();
        return made;
    }();
    dom::element root;
    if (qtMightReadJsonNumbersOtherwise(body) || parser.parse(body.constData(), size_t(body.size())).get(root) != simdjson::SUCCESS) {
        DailyBars slow = readDailyBarsReference(body);
        slow.print = out.print;
        return slow;
    }
    dom::object top;
    out.object = root.get_object().get(top) == simdjson::SUCCESS;
    if (!out.object)
        return out;
    // Every member is looked at, so a repeated one ends with its last value, as in QJsonDocument.
    dom::element ohlc;
    bool haveBars = false;
    for (const dom::key_value_pair field : top) {
        if (field.key == "ohlc") {
            ohlc = field.value;
            haveBars = true;
        }
    }
    dom::array list;
    if (!haveBars || ohlc.get_array().get(list) != simdjson::SUCCESS)
        return out;
    out.bars.reserve(list.size());
    for (const dom::element item : list) {
        double v[8];
        std::fill(std::begin(v), std::end(v), kNone);
        dom::object fields;
        if (item.get_object().get(fields) == simdjson::SUCCESS) {
            for (const dom::key_value_pair field : fields) {
                const std::string_view key = field.key;
                int k = 0;
                while (k < 8 && key != kBarMembers[k])
                    ++k;
                if (k < 8)
                    v[k] = barNumber(field.value);
            }
        }
        if (!dailyBar(v, out.bars))
            ++out.unpriced;
    }
    inSessionOrder(out.bars);
    return out;
}

} // namespace quorvane
