// The option book summary's rows; see OptionBookRows.h.
#include "data/feeds/OptionBookRows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <string_view>

namespace quorvane {

namespace {

// A JSON number as QJsonValue::toDouble reads it; anything else is 0.
double bookNumber(simdjson::dom::element v) {
    // The type is tested first so that text such as "55.2", a boolean or null reads as 0.
    // get_double then also converts the integer forms, so 55 gives 55.0.
    double d = 0;
    if (v.is_double() || v.is_int64() || v.is_uint64())
        return v.get_double().get(d) == simdjson::SUCCESS ? d : 0.0;
    return 0.0;
}

} // namespace

// Qt yields an empty object or array for each missing or mistyped step, so a bad body ends as no
// rows without an error check. An element that is no object still gives a row, with an empty name
// and zeros.
std::vector<OptionBookRow> readOptionBookRowsReference(const QByteArray& body) {
    std::vector<OptionBookRow> rows;
    const QJsonArray result = QJsonDocument::fromJson(body).object().value(QLatin1String("result")).toArray();
    rows.reserve(size_t(result.size()));
    for (const QJsonValue& v : result) {
        const QJsonObject o = v.toObject();
        rows.push_back({o.value(QLatin1String("instrument_name")).toString(),
                        o.value(QLatin1String("mark_iv")).toDouble(),
                        o.value(QLatin1String("open_interest")).toDouble(),
                        o.value(QLatin1String("underlying_price")).toDouble()});
    }
    return rows;
}

std::vector<OptionBookRow> readOptionBookRows(const QByteArray& body) {
    // One parser for the GUI thread, which is where books are read; its buffers are kept for
    // the next minute's book.
    static thread_local simdjson::dom::parser parser;
    // The element points into the parser's buffers, which the next parse on this thread
    // overwrites; the rows therefore copy out all they keep.
    simdjson::dom::element root;
    if (parser.parse(body.constData(), size_t(body.size())).get(root) != simdjson::SUCCESS)
        return readOptionBookRowsReference(body);
    simdjson::dom::object top;
    if (root.get_object().get(top) != simdjson::SUCCESS)
        return {};
    simdjson::dom::element result;
    bool haveResult = false;
    // The walk goes to the end because the last "result" counts. If that one is no array, the
    // answer is empty even when an earlier one was.
    for (const simdjson::dom::key_value_pair field : top) {
        if (field.key == "result") {
            result = field.value;
            haveResult = true;
        }
    }
    simdjson::dom::array list;
    if (!haveResult || result.get_array().get(list) != simdjson::SUCCESS)
        return {};
    std::vector<OptionBookRow> rows;
    rows.reserve(list.size());
    for (const simdjson::dom::element item : list) {
        OptionBookRow row;
        simdjson::dom::object o;
        if (item.get_object().get(o) == simdjson::SUCCESS) {
            // Every member is looked at, so a repeated one ends with its last value, as in
            // QJsonDocument.
            for (const simdjson::dom::key_value_pair field : o) {
                const std::string_view key = field.key;
                if (key == "instrument_name") {
                    std::string_view text;
                    // A name that is not text clears one read earlier from the same element, so
                    // "A" followed by 5 under the same key ends empty, as toString() gives in the
                    // reference.
                    row.instrument = field.value.get_string().get(text) == simdjson::SUCCESS
                                         ? QString::fromUtf8(text.data(), qsizetype(text.size()))
                                         : QString();
                } else if (key == "mark_iv") {
                    row.markIv = bookNumber(field.value);
                } else if (key == "open_interest") {
                    row.openInterest = bookNumber(field.value);
                } else if (key == "underlying_price") {
                    row.underlying = bookNumber(field.value);
                }
            }
        }
        // Pushed even when the element was no object, so rows match the array's elements one for
        // one, as in the reference reading.
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace quorvane
