// Fuzzes the stand-in's backtest runner with any bytes as the strategy script: reading and
// running must never crash, every refusal must name a line, the reply must be JSON, and the
// same request over the same bars must give the same bytes twice.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BacktestRunner.h"

using namespace quorvane::standin::backtest;

namespace {

// Built on the first call and kept for the process, so both runs of an input, and later inputs
// too, read one identical series. The 120 bars step by 900 seconds, matching the request's "15m",
// and end inside its start and end dates.
const std::vector<RunBar>& fuzzBars() {
    static const std::vector<RunBar> bars = [] {
        std::vector<RunBar> out;
        double price = 100;
        for (int i = 0; i < 120; ++i) {
            // Six steps of +0.25 cancel one of -1.5 and the sine swings both ways, so the price
            // hovers near 100 instead of drifting off. Bar 0 goes from 100 to 98.5, with 100.5 and
            // 98.0 as its extremes.
            const double next = price + std::sin(i * 0.37) * 2 + (i % 7 == 0 ? -1.5 : 0.25);
            out.push_back({1767225600 + 900 * i, price, std::max(price, next) + 0.5, std::min(price, next) - 0.5, next,
                           100.0 + i});
            price = next;
        }
        return out;
    }();
    return bars;
}

[[noreturn]] void stop(const char* what, const std::string& detail) {
    std::fprintf(stderr, "backtest_script: %s: %s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunRequest request;
    // The explicit length keeps zero bytes inside the script.
    request.source.assign(reinterpret_cast<const char*>(data), size);
    request.params = {{"fast_len", 3}, {"slow_len", 8}};
    request.symbol = "ES";
    request.timeframe = "15m";
    request.start = "2026-01-01";
    request.end = "2026-01-03";
    request.multiplier = 50;
    request.terms.slippageBps = 1;
    request.terms.hasFillModel = true;
    request.terms.fillModel = "next_open";

    const RunOutcome first = runBacktest(request, fuzzBars());
    const std::string reply = backtestReplyJson(request, first);
    if (!first.ok) {
        const std::string text = first.error.text();
        // rfind from position 0 can match only at the very start, so this is a prefix test.
        if (first.error.line < 1 || text.rfind("line ", 0) != 0 || first.error.message.empty())
            stop("a refusal without its line", text);
    } else if (first.equity.empty() || !std::isfinite(first.summary.finalEquity)) {
        stop("a run without a curve", reply.substr(0, 200));
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(reply), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        stop("the reply is not JSON", reply.substr(0, 200));
    // A missing or non-array "errors" reads as an empty array, so a refusal must list at least one
    // entry, while a good run may leave the member out.
    if (first.ok != doc.object().value(QStringLiteral("errors")).toArray().isEmpty())
        stop("errors and outcome disagree", reply.substr(0, 200));
    // Comparing the serialised replies also catches state that the first run left behind.
    const RunOutcome second = runBacktest(request, fuzzBars());
    if (backtestReplyJson(request, second) != reply)
        stop("two runs differ", reply.substr(0, 200));
    return 0;
}
