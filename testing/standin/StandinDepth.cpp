// "/api/depth": the books the stand-in recorded while its markets ran, as the service answers a
// request for the recorded book around a fill: snapshots of the top of book, or of up to 20
// levels, in a window of at most fifteen minutes. Nothing was recorded before the run's start,
// so an earlier window is an empty list.
#include "StandinServer.h"

#include "HttpService.h"

#include <algorithm>
#include <chrono>

namespace quorvane::standin {

namespace {

constexpr int64_t kMaxDepthWindowMs = 15 * 60 * 1000;
constexpr size_t kMaxDepthSnapshots = 4000;

int64_t depthNowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

testkit::HttpReply depthError(int status, const char* message) {
    return testkit::HttpReply::json(QByteArray("{\"error\":\"") + message + "\"}", status);
}

} // namespace

testkit::HttpReply StandinServer::depthReply(const testkit::HttpRequestRecord& request) {
    if (m_options.refuseAuth && request.hasHeader("authorization"))
        return depthError(401, "invalid or expired token");
    const QString symbol = request.queryItem(QStringLiteral("symbol"));
    if (symbol.isEmpty())
        return depthError(400, "missing symbol");
    bool fromOk = false, toOk = false;
    const int64_t from = request.queryItem(QStringLiteral("from")).toLongLong(&fromOk);
    const int64_t to = request.queryItem(QStringLiteral("to")).toLongLong(&toOk);
    if (!fromOk || !toOk || from <= 0 || to < from)
        return depthError(400, "bad window");
    if (to - from > kMaxDepthWindowMs)
        return depthError(400, "window longer than 15 minutes");
    const int levels = std::clamp(request.queryItem(QStringLiteral("levels")).toInt(), 1, BookRecord::kLevels);
    pump();
    SymbolMarket& m = m_market->symbol(symbol);
    m.advanceTo(depthNowNs(), nullptr);
    const int pd = m.priceDecimals();
    const int sd = m.sizeDecimals();
    const auto side = [&](QByteArray& out, const int64_t* steps, const int32_t* lots, int count) {
        out += '[';
        for (int i = 0; i < std::min(count, levels); ++i) {
            if (i)
                out += ',';
            out += "{\"p\":" + decimalText(m.priceOf(steps[i]), pd) +
                   ",\"s\":" + decimalText(double(lots[i]) * m.lotSize(), sd) + '}';
        }
        out += ']';
    };
    QByteArray body = "{\"levels\":" + QByteArray::number(levels) + ",\"snapshots\":[";
    bool first = true;
    for (const BookRecord* r : m.bookRecords(from, to, kMaxDepthSnapshots)) {
        if (!first)
            body += ',';
        first = false;
        body += "{\"t\":" + QByteArray::number(static_cast<qlonglong>(r->timeMs)) + ",\"bids\":";
        side(body, r->bidSteps, r->bidLots, r->bidCount);
        body += ",\"asks\":";
        side(body, r->askSteps, r->askLots, r->askCount);
        body += '}';
    }
    body += "]}";
    return testkit::HttpReply::json(body);
}

} // namespace quorvane::standin
