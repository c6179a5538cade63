// A symbol's daily history read from a chart answer; see DailyBars.h.
#include "data/feeds/DailyBars.h"

#include "data/ChartHistoryReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace quorvane {

namespace {

namespace dom = simdjson::dom;

// In the order dailyBar takes them.
constexpr std::string_view kBarMembers[8] = {"time", "open", "high", "low", "close", "volume", "buy_volume",
                                             "sell_volume"};

QuorvaneBar dailyBar(double time, double open, double high, double low, double close, double volume,
                     double buyVolume, double sellVolume) {
    // Truncation toward zero; a time outside the 64-bit range is kept as 0 rather than
    // converted with undefined behaviour.
    const int64_t at = std::isfinite(time) && std::fabs(time) < 9.2e18 ? static_cast<int64_t>(time) : 0;
    return feedBar(at, open, high, low, close, volume, buyVolume, sellVolume);
}

// A JSON number as QJsonValue::toDouble(0.0) reads it; anything else is 0. QJsonDocument keeps a
// whole double as an integer, so a negative zero ("-0", "-0.0", "-0e3") comes out as 0.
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
        return 0.0;
    }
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
        out.bars.push_back(dailyBar(
            o.value(QLatin1String("time")).toDouble(0.0), o.value(QLatin1String("open")).toDouble(0.0),
            o.value(QLatin1String("high")).toDouble(0.0), o.value(QLatin1String("low")).toDouble(0.0),
            o.value(QLatin1String("close")).toDouble(0.0), o.value(QLatin1String("volume")).toDouble(0.0),
            // The aggressor split, where the service has one: the volume delta reads it, and a bar
            // without it keeps 0 in both, which readers take as "no split".
            o.value(QLatin1String("buy_volume")).toDouble(0.0), o.value(QLatin1String("sell_volume")).toDouble(0.0)));
    }
    return out;
}

namespace {

// One parser of whole answers per reader thread, its buffers kept for the next minute's answers. A
// history is three levels deep; a deeper document is QJsonDocument's to judge, whose limit
// differs. Made when a whole answer is first read: a thread that reads only answers' rests never
// holds its buffers.
dom::parser& wholeAnswerParser() {
    static thread_local dom::parser parser = [] {
        dom::parser made;
        // Without the room now, the first parse asks for it, with simdjson's own depth limit.
        if (made.allocate(1 << 18, 64) != simdjson::SUCCESS)
            made = dom::parser();
        return made;
    }();
    return parser;
}

// The parser of answers' rests: a bar or two, in buffers of their size, under the whole answer's
// depth limit (the rest is read as deep in its document as in the answer).
dom::parser& restParser() {
    static thread_local dom::parser parser = [] {
        dom::parser made;
        if (made.allocate(4096, 64) != simdjson::SUCCESS)
            made = dom::parser();
        return made;
    }();
    return parser;
}

void appendBars(dom::array list, std::vector<QuorvaneBar>& out) {
    for (const dom::element item : list) {
        double v[8] = {};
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
        out.push_back(dailyBar(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
    }
}

constexpr char kRestOpening[] = "{\"ohlc\":[";

// The bars of an answer's rest, the text from a bar's opening brace that follows a comma in the
// bars list on: it holds them exactly when it reads as the rest of a list that is an object's only
// member, with a bar in it at least. Nothing is appended otherwise.
bool readRest(QByteArrayView rest, std::vector<QuorvaneBar>& bars) {
    QByteArray text;
    text.reserve(qsizetype(sizeof kRestOpening) + rest.size());
    text.append(kRestOpening).append(rest);
    dom::element root;
    dom::object top;
    if (qtMightReadJsonNumbersOtherwise(text) ||
        restParser().parse(text.constData(), size_t(text.size())).get(root) != simdjson::SUCCESS ||
        root.get_object().get(top) != simdjson::SUCCESS || top.size() != 1)
        return false;
    const dom::key_value_pair only = *top.begin();
    dom::array list;
    if (only.key != "ohlc" || only.value.get_array().get(list) != simdjson::SUCCESS || list.size() == 0)
        return false;
    appendBars(list, bars);
    return true;
}

// Where the last bar of an answer just read begins, and what the bytes before hold: the last
// opening brace after a comma whose rest reads as the answer's last bars (a brace inside the bar or
// its text fails that, and the one before it is tried, within the answer's last 64 kB). Null when
// there is no such place. `known`: a head of this answer whose print was taken already.
std::shared_ptr<const DailyHead> headOf(const QByteArray& body, const std::vector<QuorvaneBar>& bars,
                                        const AnswerPrinter& printOf, const DailyHead* known = nullptr) {
    if (bars.size() < 2)
        return nullptr;
    qsizetype at = body.size();
    const qsizetype nearest = std::max<qsizetype>(1, body.size() - (64 << 10));
    std::vector<QuorvaneBar> last;
    for (int checks = 0; checks < 3;) {
        while (--at >= nearest && body.at(at) != '{') {
        }
        if (at < nearest)
            return nullptr;
        qsizetype before = at;
        while (--before > 0 && (body.at(before) == ' ' || body.at(before) == '\t' || body.at(before) == '\n' ||
                                body.at(before) == '\r')) {
        }
        if (body.at(before) != ',')
            continue;
        ++checks;
        last.clear();
        const QByteArrayView rest = QByteArrayView(body).sliced(at);
        // The rest's bars are the answer's last ones, bit for bit: the head then holds the others.
        if (!readRest(rest, last) || last.size() >= bars.size() ||
            std::memcmp(last.data(), bars.data() + (bars.size() - last.size()), last.size() * sizeof(QuorvaneBar)) != 0)
            continue;
        auto head = std::make_shared<DailyHead>();
        head->at = at;
        head->print = known && known->at == at ? known->print : printOf(QByteArrayView(body).first(at));
        head->bars.assign(bars.begin(), bars.end() - std::ptrdiff_t(last.size()));
        head->rest = rest.toByteArray();
        return head;
    }
    return nullptr;
}

} // namespace

DailyBars readDailyBars(const QByteArray& body, const AnswerPrinter& printOf, const AnswerPrint& last,
                        const std::shared_ptr<const DailyHead>& lastHead) {
    DailyBars out;
    // The head the last answer left: an answer that starts with the same bytes is the same answer
    // when its rest is, and otherwise is read from its rest on. Its print is then not needed: an
    // answer with another head is another answer.
    if (lastHead && lastHead->at < body.size() && body.at(lastHead->at) == '{' &&
        printOf(QByteArrayView(body).first(lastHead->at)) == lastHead->print) {
        const QByteArrayView rest = QByteArrayView(body).sliced(lastHead->at);
        if (rest == QByteArrayView(lastHead->rest)) {
            out.unchanged = true;
            out.print = last;
            out.head = lastHead;
            return out;
        }
        std::vector<QuorvaneBar> restBars;
        if (readRest(rest, restBars)) {
            out.object = true;
            out.restRead = true;
            out.bars.reserve(lastHead->bars.size() + restBars.size());
            out.bars.assign(lastHead->bars.begin(), lastHead->bars.end());
            out.bars.insert(out.bars.end(), restBars.begin(), restBars.end());
            out.head = headOf(body, out.bars, printOf, lastHead.get());
            return out;
        }
    }
    // Told by its print, under an instruction a byte: a cryptographic digest costs some 80 a byte
    // of a 130 kB answer, for every symbol every minute.
    out.print = printOf(body);
    out.unchanged = !body.isEmpty() && out.print == last;
    if (out.unchanged)
        return out;
    dom::element root;
    if (qtMightReadJsonNumbersOtherwise(body) ||
        wholeAnswerParser().parse(body.constData(), size_t(body.size())).get(root) != simdjson::SUCCESS) {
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
    appendBars(list, out.bars);
    out.head = headOf(body, out.bars, printOf);
    return out;
}

} // namespace quorvane
