// Fuzzes the depth-book parser and the wire timestamp readers on their own: a book keeps the
// usable levels in the order received, its best prices, tick, crossed flag and mid agree with
// its levels, and the RFC 3339 reader agrees with itself and with the calendar of QDate.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "data/DepthBook.h"
#include "data/WireTime.h"

using namespace quorvane;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// Prices of the levels the parser must keep: a finite price above 0, in input order.
std::vector<double> usablePrices(const QJsonArray& side) {
    std::vector<double> out;
    for (const QJsonValue& v : side) {
        const double price = v.toObject().value(QLatin1String("price")).toDouble(0.0);
        if (price > 0.0 && std::isfinite(price))
            out.push_back(price);
    }
    return out;
}

// The parsed side's prices stand in the input's order, leaving out only rejected levels.
bool isOrderedSubset(const QVector<DepthBook::Level>& levels, const std::vector<double>& input) {
    std::size_t at = 0;
    for (const auto& level : levels) {
        while (at < input.size() && input[at] != level.first)
            ++at;
        if (at == input.size())
            return false;
        ++at;
    }
    return true;
}

void checkTick(const DepthBook& book) {
    check(book.tick >= 0.0 && std::isfinite(book.tick));
    bool seen = book.tick == 0.0;
    for (const auto* side : {&book.bids, &book.asks}) {
        for (qsizetype i = 1; i < side->size(); ++i) {
            const double gap = std::fabs((*side)[i].first - (*side)[i - 1].first);
            if (gap > 1e-9) {
                check(book.tick > 0.0 && book.tick <= gap);
                seen |= gap == book.tick;
            }
        }
    }
    check(seen);
}

void checkBook(const QJsonObject& data) {
    const DepthBook book = parseDepthBookFromJson(data);
    const std::vector<double> bidsIn = usablePrices(data.value(QLatin1String("bids")).toArray());
    const std::vector<double> asksIn = usablePrices(data.value(QLatin1String("asks")).toArray());

    const std::vector<double>& bidSource = book.swapped ? asksIn : bidsIn;
    const std::vector<double>& askSource = book.swapped ? bidsIn : asksIn;
    check(isOrderedSubset(book.bids, bidSource) && isOrderedSubset(book.asks, askSource));
    check(std::size_t(book.bids.size() + book.asks.size()) + book.rejectedLevels == bidsIn.size() + asksIn.size());

    // A kept size is what was sent: a count that is neither negative nor too large to be exact.
    for (const auto* side : {&book.bids, &book.asks})
        for (const auto& level : *side)
            check(level.second >= 0.0 && level.second < kMaxDepthLevelSize);

    double maxBid = 0.0, minAsk = 0.0;
    for (const auto& level : book.bids)
        maxBid = std::max(maxBid, level.first);
    for (const auto& level : book.asks)
        minAsk = minAsk == 0.0 ? level.first : std::min(minAsk, level.first);
    check(book.bestBid == maxBid && book.bestAsk == minAsk);

    // A swapped book was wholly inverted, so it cannot be crossed once put right.
    check(!book.swapped || !book.crossed);
    check(book.crossed == (book.bestBid > 0.0 && book.bestAsk > 0.0 && book.bestBid >= book.bestAsk));
    checkTick(book);

    check(std::isfinite(book.mid));
    if (book.bestBid > 0.0 && book.bestAsk > 0.0)
        check(book.mid >= std::min(book.bestBid, book.bestAsk) && book.mid <= std::max(book.bestBid, book.bestAsk));
    else
        check(book.mid == book.bestBid + book.bestAsk);

    check(book.orderKeyKind <= DepthBook::KeySequence);
    if (book.orderKeyKind == DepthBook::KeyTimestampMs)
        check(book.orderKey >= 1);
    if (book.orderKeyKind == DepthBook::KeyNone)
        check(book.orderKey == 0);
}

int digits(std::string_view s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t k = 0; k < n; ++k)
        v = v * 10 + (s[at + k] - '0');
    return v;
}

void checkRfc3339(std::string_view text) {
    const int64_t us = parseRfc3339Us(text);
    // Each byte read as one Latin-1 character must give the same answer.
    const QString latin = QString::fromLatin1(text.data(), qsizetype(text.size()));
    check(parseRfc3339Us(QStringView(latin)) == us);
    if (us == 0 || text.size() < 20)
        return;
    // An accepted text has the fixed layout; check the value against Qt's own calendar.
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    check(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 60);
    const QDate first(year, month, 1);
    if (!first.isValid())
        return;
    const QDateTime base(first, QTime(0, 0), Qt::UTC);
    int64_t secs = base.toSecsSinceEpoch() + int64_t(day - 1) * 86400 + hour * 3600 + minute * 60 + second;
    std::size_t i = 19;
    int64_t frac = 0;
    if (text[i] == '.') {
        std::size_t n = 0;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++n)
            if (n < 6)
                frac = frac * 10 + (text[i] - '0');
        for (; n < 6; ++n)
            frac *= 10;
    }
    if (text[i] == '+' || text[i] == '-') {
        const int64_t offset = digits(text, i + 1, 2) * 3600 + digits(text, i + 4, 2) * 60;
        secs -= text[i] == '-' ? -offset : offset;
    }
    check(us == secs * 1000000 + frac);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkRfc3339(bytes);

    const QByteArray raw = QByteArray::fromRawData(bytes.data(), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(raw);
    if (doc.isObject()) {
        const QJsonObject obj = doc.object();
        checkBook(obj);
        const int64_t ms = parseWireTimestampMs(obj.value(QLatin1String("timestamp")));
        check(ms >= 0 || obj.value(QLatin1String("timestamp")).isString());
    } else if (doc.isArray()) {
        for (const QJsonValue& v : doc.array())
            if (v.isObject())
                checkBook(v.toObject());
    }
    // The bytes as a timestamp string of their own.
    (void)parseWireTimestampMs(QJsonValue(QString::fromUtf8(raw)));
    return 0;
}
