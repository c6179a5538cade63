// Chart history reader; see ChartHistoryReader.h.
#include "data/ChartHistoryReader.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace quorvane {

namespace {

namespace dom = simdjson::dom;

constexpr std::string_view kBarsMember = "ohlc";
// The place in this table is the index into BarKey's kinds and bits, so time is 0, high is 2 and
// low is 3. keysInOrderAndSound in the ingest worker reads keys by these places, and reordering
// the table would make it compare the wrong members.
const QLatin1String kBarFields[] = {QLatin1String("time"), QLatin1String("open"),  QLatin1String("high"),
                                    QLatin1String("low"),  QLatin1String("close"), QLatin1String("volume")};

// The lengths are compared first, so memcmp never reads past a shorter key. A member that is not
// kept gives an empty string, which callers test by its size.
QLatin1String keptBarField(std::string_view key) {
    for (const QLatin1String& field : kBarFields)
        if (key.size() == size_t(field.size()) && std::memcmp(key.data(), field.data(), key.size()) == 0)
            return field;
    return {};
}

QString textOf(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

// A value as QJsonDocument reads it: an integer that fits 64 bits stays an integer, any other
// number is a double; where an object repeats a member, its last value stands.
QJsonValue valueOf(dom::element e) {
    switch (e.type()) {
    case dom::element_type::INT64:
        return QJsonValue(qint64(int64_t(e.get_int64().value_unsafe())));
    case dom::element_type::UINT64:
        // simdjson gives this type only to integers above the signed range, such as
        // 9223372036854775808. QJsonValue holds no unsigned integer, so they become doubles.
        return QJsonValue(double(e.get_uint64().value_unsafe()));
    case dom::element_type::DOUBLE:
        return QJsonValue(e.get_double().value_unsafe());
    case dom::element_type::STRING:
        return QJsonValue(textOf(e.get_string().value_unsafe()));
    case dom::element_type::BOOL:
        return QJsonValue(e.get_bool().value_unsafe());
    case dom::element_type::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    case dom::element_type::ARRAY: {
        QJsonArray out;
        const dom::array items = e.get_array().value_unsafe();
        for (dom::element item : items)
            out.append(valueOf(item));
        return out;
    }
    case dom::element_type::OBJECT: {
        QJsonObject out;
        const dom::object fields = e.get_object().value_unsafe();
        for (dom::key_value_pair field : fields)
            out.insert(textOf(field.key), valueOf(field.value));
        return out;
    }
    }
    return {};
}

int keptFieldIndex(std::string_view key) {
    for (int i = 0; i < 6; ++i)
        if (key.size() == size_t(kBarFields[i].size()) &&
            std::memcmp(key.data(), kBarFields[i].data(), key.size()) == 0)
            return i;
    return -1;
}

} // namespace

// Jumps from one minus sign to the next and stops at one that follows an exponent letter after a
// digit or a point, as in 1e-400. The minus signs of "2024-01-02" do not match. A match inside a
// text, or on a harmless 1e-5, only sends the body to the slower parser.
bool qtMightReadJsonNumbersOtherwise(const QByteArray& bytes) {
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    for (const char* p = begin; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '-', size_t(end - p)));
        if (!p)
            break;
        if (p - begin >= 2 && (p[-1] == 'e' || p[-1] == 'E') && ((p[-2] >= '0' && p[-2] <= '9') || p[-2] == '.'))
            return true;
    }
    return bytes.contains(".00000000000000000000");
}

// bars and keyed are views into the document that parser owns. They hold only until it parses
// again or is destroyed, so the three are kept and replaced together.
struct ChartHistoryReader::Fast {
    dom::parser parser;
    dom::array bars;
    bool hasBars = false;
    std::vector<dom::element> keyed; // the stretch barKeys read last
};

ChartHistoryReader::ChartHistoryReader() : m_fast(std::make_unique<Fast>()) {}
// Defined here because destroying the unique_ptr needs the complete Fast, which the header only
// declares.
ChartHistoryReader::~ChartHistoryReader() = default;

// An absent member stays absent, and values are copied without a check of their type.
QJsonObject ChartHistoryReader::normalised(const QJsonObject& bar) {
    QJsonObject out;
    for (const QLatin1String& field : kBarFields) {
        const auto it = bar.constFind(field);
        if (it != bar.constEnd())
            out.insert(field, it.value());
    }
    return out;
}

bool ChartHistoryReader::read(const QByteArray& bytes) {
    m_members = {};
    m_slowBars = {};
    // The parser reuses its buffers, so the last answer's views must be dropped before the next
    // parse. With everything reset first, a failed read also leaves no members and no bars behind.
    m_fast->hasBars = false;
    m_fast->keyed.clear();
    m_fastRead = false;
    m_memberCount = 0;
    m_barsLast = false;
    dom::element root;
    dom::object top;
    if (!qtMightReadJsonNumbersOtherwise(bytes) &&
        m_fast->parser.parse(bytes.constData(), size_t(bytes.size())).get(root) == simdjson::SUCCESS &&
        root.get_object().get(top) == simdjson::SUCCESS) {
        for (dom::key_value_pair field : top) {
            ++m_memberCount;
            // Set again for each member, so after the loop it tells of the last one only.
            m_barsLast = field.key == kBarsMember;
            if (m_barsLast) {
                m_members.remove(QLatin1String(kBarsMember.data(), qsizetype(kBarsMember.size())));
                // Of a repeated "ohlc" the last stands: when that one is no array there are no
                // bars, even if an earlier one was a list.
                m_fast->hasBars = field.value.get_array().get(m_fast->bars) == simdjson::SUCCESS;
            } else {
                m_members.insert(textOf(field.key), valueOf(field.value));
            }
        }
        m_fastRead = true;
        return true;
    }
    // Also reached when simdjson read the bytes but the root is no object; isObject then refuses
    // them here.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    m_members = doc.object();
    // take moves the bars out of the members, so members() is without "ohlc" on this path too.
    // toArray gives an empty list for any other type.
    m_slowBars = m_members.take(QLatin1String(kBarsMember.data(), qsizetype(kBarsMember.size()))).toArray();
    return true;
}

void ChartHistoryReader::release() {
    m_fast = std::make_unique<Fast>();
    m_fastRead = false;
    m_memberCount = 0;
    m_barsLast = false;
    m_members = {};
    m_slowBars = {};
}

int ChartHistoryReader::barCount() const {
    if (!m_fastRead)
        return int(m_slowBars.size());
    return m_fast->hasBars ? int(m_fast->bars.size()) : 0;
}

// After a false return, out and keyed may hold the first part of the stretch, so the caller must
// use neither. The range is clamped to the answer, and an empty one succeeds with no keys.
bool ChartHistoryReader::barKeys(int from, int to, std::vector<BarKey>* out) {
    out->clear();
    m_fast->keyed.clear();
    if (!m_fastRead)
        return false;
    from = std::max(from, 0);
    to = std::min(to, barCount());
    if (from >= to)
        return true;
    out->reserve(size_t(to - from));
    m_fast->keyed.reserve(size_t(to - from));
    int i = 0;
    // The array is walked from its front, as simdjson's arrays have no direct index. For the range
    // 2 to 4, entries 0 and 1 are skipped, 2 and 3 are taken, and the loop stops once i is 4.
    for (dom::element item : m_fast->bars) {
        if (i >= to)
            break;
        if (i++ < from)
            continue;
        dom::object fields;
        if (item.get_object().get(fields) != simdjson::SUCCESS)
            return false;
        BarKey key;
        for (dom::key_value_pair field : fields) {
            const int k = keptFieldIndex(field.key);
            if (k < 0)
                continue;
            // A repeated member's last value stands, as in valueOf.
            switch (field.value.type()) {
            case dom::element_type::INT64:
                // The kind is part of the comparison: 100 is kind 1 and 100.0 is kind 3, so their
                // keys differ. Such a bar is merely written afresh instead of being copied from
                // the last document.
                key.kinds[k] = 1;
                key.bits[k] = uint64_t(field.value.get_int64().value_unsafe());
                break;
            case dom::element_type::UINT64:
                key.kinds[k] = 2;
                key.bits[k] = field.value.get_uint64().value_unsafe();
                break;
            case dom::element_type::DOUBLE: {
                const double d = field.value.get_double().value_unsafe();
                key.kinds[k] = 3;
                // The double's bits are copied, not its value converted, so 0.0 and -0.0 give
                // different keys.
                std::memcpy(&key.bits[k], &d, sizeof d);
                break;
            }
            default:
                return false;
            }
        }
        out->push_back(key);
        // Added in step with out, so that index k means the same bar in the keys and in keyedBar.
        m_fast->keyed.push_back(item);
    }
    return true;
}

// k counts from the start of the keyed stretch, not of the answer: after barKeys(500, 2000),
// keyedBar(0) is the answer's bar 500. An index outside the stretch gives an empty bar.
QJsonObject ChartHistoryReader::keyedBar(int k) const {
    QJsonObject bar;
    dom::object fields;
    if (k < 0 || size_t(k) >= m_fast->keyed.size() ||
        m_fast->keyed[size_t(k)].get_object().get(fields) != simdjson::SUCCESS)
        return bar;
    for (dom::key_value_pair field : fields) {
        const QLatin1String kept = keptBarField(field.key);
        if (kept.size() > 0)
            bar.insert(kept, valueOf(field.value));
    }
    return bar;
}

QJsonArray ChartHistoryReader::bars(int from, int to) const {
    QJsonArray out;
    from = std::max(from, 0);
    to = std::min(to, barCount());
    if (!m_fastRead) {
        for (int i = from; i < to; ++i)
            out.append(normalised(m_slowBars.at(i).toObject()));
        return out;
    }
    int i = 0;
    for (dom::element item : m_fast->bars) {
        if (i >= to)
            break;
        if (i++ < from)
            continue;
        QJsonObject bar;
        dom::object fields;
        if (item.get_object().get(fields) == simdjson::SUCCESS) {
            for (dom::key_value_pair field : fields) {
                const QLatin1String kept = keptBarField(field.key);
                if (kept.size() > 0)
                    bar.insert(kept, valueOf(field.value));
            }
        }
        // Appended even when the entry was no object, so the result's bar i stays the answer's bar
        // from + i.
        out.append(bar);
    }
    return out;
}

} // namespace quorvane
