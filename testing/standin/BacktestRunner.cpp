// The backtest runner; see BacktestRunner.h for the conventions. The script's functions are one
// table of records; the fill model and the statistics are plain loops over the bars.
#include "BacktestRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace quorvane::standin::backtest {
namespace {

// Runs a trading script over a span of price bars and turns the outcome into JSON text.
// runBacktest has the script parsed into nodes, and an Evaluator walks its statements in order,
// reaching the built-in functions through their table. The backtest call simulates the trades
// first and then summarises the curve and trades that the simulation left in the shared
// RunOutcome. A failure stores one line and message there and travels back up as false, so
// evaluation stops at the first error. backtestReplyJson then writes either that error or the full
// result.
constexpr double kSecondsPerYear = 365.25 * 86400.0;
// Stands for "no value": the bars before a rolling mean has filled its window, and ratios whose
// divisor is missing. Comparisons treat it as false and the JSON writer turns it into null.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class ValueKind { Number, Text, Bars, Series, Signal, Result };

// The kind decides which of the other fields mean anything. Bars are a window into the run's input
// rather than a copy, and series and signals sit behind shared pointers to const data, so copying
// a named value stays cheap and cannot alter the original. A Result carries no data: its numbers
// are in the RunOutcome.
struct Value {
    ValueKind kind = ValueKind::Number;
    double number = 0;
    std::string text;
    size_t offset = 0; // bars: the first bar of the run's input that the value holds
    size_t count = 0;  // bars, series and signals: their length
    std::shared_ptr<const std::vector<double>> series;
    std::shared_ptr<const std::vector<uint8_t>> signal;
};

const char* kindWord(ValueKind kind) {
    switch (kind) {
    case ValueKind::Number:
        return "a number";
    case ValueKind::Text:
        return "a string";
    case ValueKind::Bars:
        return "bars";
    case ValueKind::Series:
        return "a series";
    case ValueKind::Signal:
        return "a signal";
    case ValueKind::Result:
        return "a backtest result";
    }
    return "a value";
}

// Error texts reuse the JSON number form, but a NaN or an infinity would read as "null" there, so
// it gets words instead.
std::string numberWord(double v) {
    std::string s = jsonNumber(v);
    return s == "null" ? std::string("a number out of range") : s;
}

// The finite test matters for infinity, which equals its own floor and would otherwise pass as
// whole.
bool isWhole(double v) { return std::isfinite(v) && v == std::floor(v); }

class Evaluator;
using FunctionBody = bool (*)(Evaluator& e, const Node& call, const std::vector<Value>& args, Value* result);

// callFunction checks a call against arity and the first arity entries of params before it runs
// body, so a body can index args and read the field of the declared kind without testing again. A
// new function needs its record here to be callable.
struct ScriptFunction {
    const char* name;
    const char* signature; // for the texts: "(symbol, timeframe, count)"
    int arity;
    ValueKind params[kMaxArguments];
    FunctionBody body;
};

bool feedBars(Evaluator& e, const Node& call, const std::vector<Value>& args, Value* result);
bool rollingMean(Evaluator& e, const Node& call, const std::vector<Value>& args, Value* result);
bool backtestWithBars(Evaluator& e, const Node& call, const std::vector<Value>& args, Value* result);

// What a script can call. Anything else is an unknown function.
constexpr ScriptFunction kScriptFunctions[] = {
    {"feed::bars", "(symbol, timeframe, count)", 3, {ValueKind::Text, ValueKind::Text, ValueKind::Number}, &feedBars},
    {"ts::rolling_mean", "(series, length)", 2, {ValueKind::Series, ValueKind::Number}, &rollingMean},
    {"bt::backtest_with_bars",
     "(bars, signal, initial_equity, fee_per_unit, fill_model)",
     5,
     {ValueKind::Bars, ValueKind::Signal, ValueKind::Number, ValueKind::Number, ValueKind::Text},
     &backtestWithBars},
};

// A member pointer lets one loop in Evaluator::field copy whichever column was named.
struct BarField {
    const char* name;
    double RunBar::*member;
};

constexpr BarField kBarFields[] = {
    {"open", &RunBar::open},   {"high", &RunBar::high},     {"low", &RunBar::low},
    {"close", &RunBar::close}, {"volume", &RunBar::volume},
};

class Evaluator {
public:
    // The request, the script and the outcome are held by reference or pointer and the bars as a
    // span, so all of them must outlive the evaluator.
    Evaluator(const RunRequest& request, std::span<const RunBar> bars, const Script& script, RunOutcome* out)
        : request(request), bars(bars), m_script(script), out(out) {}

    // Request parameters become names before any statement runs, so a script can read them but a
    // let of the same name is refused.
    bool run() {
        for (const auto& [name, value] : request.params) {
            Value v;
            v.number = value;
            m_names[name] = std::move(v);
        }
        for (size_t i = 0; i < m_script.statements.size(); ++i) {
            const Statement& s = m_script.statements[i];
            // Checked before the expression is evaluated, so a redefinition fails without running
            // anything. m_lets serves the message alone: it tells an earlier let from a request
            // parameter.
            if (!s.name.empty() && m_names.count(s.name))
                return fail(s.line, "'" + s.name + "' is already defined" +
                                        (m_lets.count(s.name) ? "" : " (a request parameter)"));
            Value v;
            if (!eval(s.expression, &v))
                return false;
            if (s.name.empty()) {
                m_last = std::move(v);
            } else {
                // The name is stored after its expression has been evaluated, so a let that
                // mentions itself fails as an unknown name.
                m_names[s.name] = std::move(v);
                m_lets.insert(s.name);
            }
        }
        const Statement& last = m_script.statements.back();
        // Both tests are needed. m_last keeps the value of the latest unnamed statement, so a
        // backtest call followed by a let would still leave a Result in it; the name of the last
        // statement shows that the script did not end there.
        if (!last.name.empty() || m_last.kind != ValueKind::Result)
            return fail(last.line, "the script must end with bt::backtest_with_bars(...)");
        return true;
    }

    // Returns false in every case, so a caller can record the error and leave with a single
    // return.
    bool fail(int line, std::string message) {
        out->error.line = line;
        out->error.message = std::move(message);
        return false;
    }

    const RunRequest& request;
    std::span<const RunBar> bars;
    // Set by backtestWithBars. A second run would append its trades and fills to those of the
    // first in the same outcome.
    bool ranBacktest = false;

private:
    // Evaluates the node at an index and recurses into its children. It writes the fields that
    // belong to the resulting kind and relies on the caller passing a fresh Value.
    bool eval(int index, Value* v) {
        const Node& n = m_script.nodes[size_t(index)];
        switch (n.kind) {
        case NodeKind::Number:
            v->kind = ValueKind::Number;
            v->number = n.number;
            return true;
        case NodeKind::Text:
            v->kind = ValueKind::Text;
            v->text = n.text;
            return true;
        case NodeKind::Name: {
            const auto it = m_names.find(n.text);
            if (it == m_names.end())
                return fail(n.line, "unknown name '" + n.text + "' (neither a let above nor a request parameter)");
            *v = it->second;
            return true;
        }
        case NodeKind::Field:
            return field(n, v);
        case NodeKind::Compare:
            return compare(n, v);
        case NodeKind::Call:
            return callFunction(n, v);
        }
        return fail(n.line, "unreadable expression");
    }

    // Copies one column of the bars' window into a new series. Index 0 of the series is the
    // window's first bar, not the input's: with an offset of 800, element 0 comes from bars[800].
    bool field(const Node& n, Value* v) {
        Value object;
        if (!eval(n.children[0], &object))
            return false;
        if (object.kind != ValueKind::Bars)
            return fail(n.line, "'." + n.text + "' needs bars, not " + kindWord(object.kind));
        for (const BarField& f : kBarFields) {
            if (n.text != f.name)
                continue;
            auto values = std::make_shared<std::vector<double>>(object.count);
            for (size_t i = 0; i < object.count; ++i)
                (*values)[i] = bars[object.offset + i].*f.member;
            v->kind = ValueKind::Series;
            v->count = object.count;
            v->series = std::move(values);
            return true;
        }
        return fail(n.line, "bars have no field '" + n.text + "' (open, high, low, close, volume)");
    }

    // Compares element by element and yields a signal of 0s and 1s. A number on either side is
    // held against each element of the series on the other, so close > 100 over closes 99, 101,
    // 100 gives 0, 1, 0.
    bool compare(const Node& n, Value* v) {
        Value a, b;
        if (!eval(n.children[0], &a) || !eval(n.children[1], &b))
            return false;
        const char* op = compareOpText(n.op);
        for (const Value* side : {&a, &b})
            if (side->kind != ValueKind::Series && side->kind != ValueKind::Number)
                return fail(n.line,
                            std::string("'") + op + "' compares series and numbers, not " + kindWord(side->kind));
        // Two numbers have no length to give the signal.
        if (a.kind == ValueKind::Number && b.kind == ValueKind::Number)
            return fail(n.line, std::string("'") + op + "' between two numbers gives no signal; compare a series");
        // Equal length is enough to line the sides up: each window made by feedBars ends at the
        // newest bar, and field and rollingMean keep the length, so two series of the same count
        // cover the same bars.
        if (a.kind == ValueKind::Series && b.kind == ValueKind::Series && a.count != b.count)
            return fail(n.line, std::string("the two sides of '") + op + "' have " + std::to_string(a.count) + " and " +
                                    std::to_string(b.count) + " values");
        const size_t count = a.kind == ValueKind::Series ? a.count : b.count;
        auto flags = std::make_shared<std::vector<uint8_t>>(count);
        for (size_t i = 0; i < count; ++i) {
            const double x = a.kind == ValueKind::Series ? (*a.series)[i] : a.number;
            const double y = b.kind == ValueKind::Series ? (*b.series)[i] : b.number;
            bool on = false;
            // NaN has to be ruled out first because NaN != y is true in floating point. Without
            // this test, "!=" would switch the signal on throughout a rolling mean's warm-up.
            if (!std::isnan(x) && !std::isnan(y)) {
                switch (n.op) {
                case CompareOp::Greater:
                    on = x > y;
                    break;
                case CompareOp::Less:
                    on = x < y;
                    break;
                case CompareOp::GreaterEqual:
                    on = x >= y;
                    break;
                case CompareOp::LessEqual:
                    on = x <= y;
                    break;
                case CompareOp::Equal:
                    on = x == y;
                    break;
                case CompareOp::NotEqual:
                    on = x != y;
                    break;
                }
            }
            (*flags)[i] = on ? 1 : 0;
        }
        v->kind = ValueKind::Signal;
        v->count = count;
        v->signal = std::move(flags);
        return true;
    }

    // The argument count is checked before anything is evaluated, and each argument's kind right
    // after its own evaluation, so the first bad argument is the one reported. Positions in the
    // message count from 1.
    bool callFunction(const Node& n, Value* v) {
        const ScriptFunction* fn = nullptr;
        for (const ScriptFunction& f : kScriptFunctions)
            if (n.text == f.name)
                fn = &f;
        if (!fn)
            return fail(n.line, "unknown function '" + n.text + "'");
        if (int(n.children.size()) != fn->arity)
            return fail(n.line, std::string(fn->name) + " takes " + std::to_string(fn->arity) + " arguments " +
                                    fn->signature + ", not " + std::to_string(n.children.size()));
        std::vector<Value> args(n.children.size());
        for (size_t i = 0; i < n.children.size(); ++i) {
            if (!eval(n.children[i], &args[i]))
                return false;
            if (args[i].kind != fn->params[i])
                return fail(n.line, std::string(fn->name) + fn->signature + ": argument " + std::to_string(i + 1) +
                                        " is " + kindWord(args[i].kind) + ", not " + kindWord(fn->params[i]));
        }
        return fn->body(*this, n, args, v);
    }

    const Script& m_script;

public:
    RunOutcome* out;

private:
    // Holds request parameters and lets together; m_lets lists the lets among them.
    std::map<std::string, Value> m_names;
    std::set<std::string> m_lets;
    Value m_last;
};

// Selects the newest bars of the run as a window. With 1000 bars and a count of 200 the offset is
// 800; a count above what is available yields all of them without an error. The first two
// arguments are checked for kind but their values are not used.
bool feedBars(Evaluator& e, const Node& call, const std::vector<Value>& args, Value* result) {
    const double count = args[2].number;
    // This and the upper limit below are tested on the double, because converting a negative, NaN
    // or huge double to size_t is undefined.
    if (!isWhole(count) || count < 1)
        return e.fail(call.line,
                      "the bar count of feed::bars must be a whole number of at least 1, not " + numberWord(count));
    if (count > double(kMaxRunBars))
        return e.fail(call.line, "feed::bars asks for " + numberWord(count) + " bars; a run takes at most " +
                                     std::to_string(kMaxRunBars));
    if (e.bars.empty())
        return e.fail(call.line, "no closed " + e.request.symbol + " " + e.request.timeframe + " bars from " +
                                     e.request.start + " up to " + e.request.end);
    // The request's symbol and timeframe hold over the script's: the bars are the request's.
    const size_t take = std::min(e.bars.size(), size_t(count));
    result->kind = ValueKind::Bars;
    result->offset = e.bars.size() - take;
    result->count = take;
    return true;
}

// Keeps a running sum, so the cost does not grow with the length. The result is as long as the
// input, with NaN until the window is full: length 3 over 1, 2, 3, 4 gives NaN, NaN, 2, 3.
bool rollingMean(Evaluator& e, const Node& call, const std::vector<Value>& args, Value* result) {
    const Value& series = args[0];
    const double length = args[1].number;
    if (!isWhole(length) || length < 1)
        return e.fail(call.line,
                      "the length of ts::rolling_mean must be a whole number of at least 1, not " + numberWord(length));
    // Guarantees at least one real mean, and refuses an empty series too since the length is 1 or
    // more.
    if (length > double(series.count))
        return e.fail(call.line, "ts::rolling_mean over " + numberWord(length) + " bars needs at least " +
                                     numberWord(length) + " bars; the run has " + std::to_string(series.count));
    const size_t n = size_t(length);
    const std::vector<double>& in = *series.series;
    auto mean = std::make_shared<std::vector<double>>(in.size(), kNaN);
    double sum = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        sum += in[i];
        // The value leaving the window goes before the division. In the example above, at index 3
        // the sum is 10 - 1 = 9, and 9 / 3 = 3.
        if (i >= n)
            sum -= in[i - n];
        if (i + 1 >= n)
            (*mean)[i] = sum / double(n);
    }
    result->kind = ValueKind::Series;
    result->count = in.size();
    result->series = std::move(mean);
    return true;
}

// Settles the terms, simulates, then summarises. Nothing is written to the outcome's results until
// all the checks have passed.
bool backtestWithBars(Evaluator& e, const Node& call, const std::vector<Value>& args, Value* result) {
    if (e.ranBacktest)
        return e.fail(call.line, "a script runs bt::backtest_with_bars once");
    const Value& barsValue = args[0];
    const Value& signal = args[1];
    if (signal.count != barsValue.count)
        return e.fail(call.line, "the signal has " + std::to_string(signal.count) + " values and the bars " +
                                     std::to_string(barsValue.count) + "; build the signal from the same bars");
    if (barsValue.count < 2)
        return e.fail(call.line, "a backtest needs at least 2 bars; the run has " + std::to_string(barsValue.count));
    const RunTerms& terms = e.request.terms;
    // A term set in the request wins over the script's argument. The checks below see the value
    // that won, so a bad script argument is ignored when the request replaces it. Slippage has no
    // script argument and comes from the request alone.
    const double equity = terms.hasInitialEquity ? terms.initialEquity : args[2].number;
    const double fee = terms.hasFeesPerUnit ? terms.feesPerUnit : args[3].number;
    const std::string fill = terms.hasFillModel ? terms.fillModel : args[4].text;
    if (!(std::isfinite(equity) && equity > 0))
        return e.fail(call.line, "the initial equity must be above 0, not " + numberWord(equity));
    if (!(std::isfinite(fee) && fee >= 0))
        return e.fail(call.line, "the fee per unit must be 0 or more, not " + numberWord(fee));
    if (fill != "next_open")
        return e.fail(call.line, "the fill model \"" + fill + "\" is not served; the runner fills \"next_open\"");
    e.ranBacktest = true;
    RunOutcome* out = e.out;
    out->initialEquity = equity;
    out->feesPerUnit = fee;
    out->slippageBps = terms.slippageBps;
    out->fillModel = fill;
    // The bars are cut to the same window the signal was built from, so signal[i] belongs to bar i
    // of the span. summarise has to follow, since it reads the times, equity and trades filled in
    // here.
    simulateNextOpen(e.bars.subspan(barsValue.offset, barsValue.count), *signal.signal, equity, fee, terms.slippageBps,
                     e.request.multiplier, out);
    out->summary = summarise(equity, out->times, out->equity, out->trades);
    result->kind = ValueKind::Result;
    return true;
}

// Fixed notation where it stays short, the shortest round-trip form otherwise.
void appendJsonNumber(std::string& out, double value) {
    // JSON has no NaN or infinity.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Negative zero also compares equal to 0, so it is written as 0 and not -0.
    if (value == 0) {
        out += '0';
        return;
    }
    char buf[64];
    const double a = std::fabs(value);
    // Fixed form is asked for because to_chars left to itself picks the shorter text, which would
    // write 100000 as 1e+05. The range keeps fixed text well inside the buffer: a value near 1e300
    // would need some 300 digits.
    const auto r = a >= 1e-6 && a < 1e21 ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                                         : std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// A small JSON text builder: the reply's bytes depend only on the values written.
class JsonText {
public:
    // The text so far. m_fresh says that the next item follows an opening bracket or a key's colon
    // and so takes no comma. Brackets are not matched against each other; the caller must close
    // what it opened.
    std::string s;
    void raw(const char* text) { s += text; }
    void key(const char* k) {
        comma();
        quoted(k);
        s += ':';
        // The value that follows belongs to this key, so it must not be preceded by a comma.
        m_fresh = true;
    }
    void number(double v) {
        comma();
        appendJsonNumber(s, v);
    }
    void integer(int64_t v) {
        comma();
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        s.append(buf, r.ptr);
    }
    void string(const std::string& v) {
        comma();
        quoted(v);
    }
    void open(char c) {
        comma();
        s += c;
        m_fresh = true;
    }
    void close(char c) {
        s += c;
        // A closed object or array counts as a written item, so its next sibling gets a comma.
        m_fresh = false;
    }

private:
    // Runs before each item and leaves m_fresh false. For {"a":1,"b":2}, key a follows the bracket
    // and 1 follows the colon, so neither gets a comma; key b comes after a finished value and
    // does.
    void comma() {
        if (!m_fresh && !s.empty() && s.back() != '{' && s.back() != '[')
            s += ',';
        m_fresh = false;
    }
    void quoted(const std::string& v) {
        s += '"';
        for (const char c : v) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                s += '\\';
                s += c;
            } else if (u < 0x20) {
                static const char hex[] = "0123456789abcdef";
                s += "\\u00";
                s += hex[u >> 4];
                s += hex[u & 15];
            } else {
                s += c;
            }
        }
        s += '"';
    }
    bool m_fresh = true;
};

void writeHead(JsonText& j, const RunRequest& r) {
    j.key("symbol");
    j.string(r.symbol);
    j.key("timeframe");
    j.string(r.timeframe);
    j.key("start");
    j.string(r.start);
    j.key("end");
    j.string(r.end);
}

} // namespace

std::string jsonNumber(double value) {
    std::string s;
    appendJsonNumber(s, value);
    return s;
}

// Holds either nothing or one long unit. The signal of a bar is acted on at the open of the next,
// so no trade uses a close that was not yet known. The signal must cover the bars. Times and
// equity are resized to fit, while trades and fills are appended, so the outcome should arrive
// with those empty.
void simulateNextOpen(std::span<const RunBar> bars, std::span<const uint8_t> signal, double initialEquity,
                      double feesPerUnit, double slippageBps, double multiplier, RunOutcome* out) {
    const size_t n = bars.size();
    out->times.resize(n);
    out->equity.resize(n);
    // Slippage worsens both sides: 5 basis points turn an open of 100 into a buy at 100.05 or a
    // sell at 99.95.
    const double buyFactor = 1.0 + slippageBps / 10000.0;
    const double sellFactor = 1.0 - slippageBps / 10000.0;
    bool long_ = false;
    double entryPrice = 0;
    size_t entryIndex = 0;
    double realised = 0;
    // Books the round trip with both fees, while each fill carries its own single fee. Entry at
    // 100, exit at 103, multiplier 1 and fee 0.5 give 3 - 1 = 2. The prices passed in already
    // include slippage.
    auto closeTrade = [&](int64_t time, double price, int held) {
        RunTrade t;
        t.entryTime = bars[entryIndex].time;
        t.exitTime = time;
        t.entryPrice = entryPrice;
        t.exitPrice = price;
        t.fees = 2 * feesPerUnit;
        t.pnl = (price - entryPrice) * multiplier - t.fees;
        t.barsHeld = held;
        out->trades.push_back(t);
        out->fills.push_back({time, false, price, feesPerUnit});
        realised += t.pnl;
        long_ = false;
    };
    for (size_t i = 0; i < n; ++i) {
        // The first bar has no earlier signal, so nothing can trade there. In the same way the
        // last bar's signal is never read, as no open follows it.
        if (i > 0) {
            const bool want = signal[i - 1] != 0;
            if (want && !long_) {
                entryPrice = bars[i].open * buyFactor;
                entryIndex = i;
                long_ = true;
                out->fills.push_back({bars[i].time, true, entryPrice, feesPerUnit});
            } else if (!want && long_) {
                closeTrade(bars[i].time, bars[i].open * sellFactor, int(i - entryIndex));
            }
        }
        out->times[i] = bars[i].time;
        // Written after the bar's trade, so it reflects the position held at the close. An open
        // position is valued at that close less the entry fee; the exit fee and exit slippage show
        // up once it is sold.
        out->equity[i] =
            initialEquity + realised + (long_ ? (bars[i].close - entryPrice) * multiplier - feesPerUnit : 0.0);
    }
    // A position still open after the last bar is sold at that bar's close. Since it was held
    // through that whole bar, the count is one higher than for an exit at its open: entered at
    // index 3 of 6 bars, it is 3 here and would be 2 there.
    if (long_ && n > 0) {
        closeTrade(bars[n - 1].time, bars[n - 1].close * sellFactor, int(n - entryIndex));
        // Replaces the valuation made in the loop, so the curve ends at the initial equity plus
        // the sum of all trade results.
        out->equity[n - 1] = initialEquity + realised;
    }
}

// Derives the statistics from the curve and the trades. times must be as long as equity. Win rate
// is a fraction from 0 to 1, while return, drawdown and growth are percentages.
RunSummary summarise(double initialEquity, std::span<const int64_t> times, std::span<const double> equity,
                     std::span<const RunTrade> trades) {
    RunSummary s;
    s.initialEquity = initialEquity;
    s.finalEquity = equity.empty() ? initialEquity : equity.back();
    s.totalReturnPct = initialEquity != 0 ? (s.finalEquity - initialEquity) / initialEquity * 100.0 : 0.0;

    s.trades = int(trades.size());
    int wins = 0;
    double grossWin = 0, grossLoss = 0, net = 0;
    for (const RunTrade& t : trades) {
        net += t.pnl;
        // A trade that breaks even counts as a win.
        if (t.pnl >= 0) {
            ++wins;
            grossWin += t.pnl;
        } else {
            grossLoss += t.pnl;
        }
    }
    s.winRate = trades.empty() ? 0.0 : double(wins) / double(trades.size());
    // grossLoss is a sum of negative results, hence the sign change. Without a losing trade there
    // is nothing to divide by and the factor stays undefined.
    s.profitFactor = grossLoss < 0 ? grossWin / -grossLoss : kNaN;
    s.expectancy = trades.empty() ? 0.0 : net / double(trades.size());

    // Starting from the initial equity makes a loss on the very first bars count as drawdown. The
    // result is zero or negative: from 100, a curve of 110 then 99 gives (99 - 110) / 110, or -10
    // percent.
    double peak = initialEquity;
    double deepest = 0;
    for (const double v : equity) {
        peak = std::max(peak, v);
        if (peak > 0)
            deepest = std::min(deepest, (v - peak) / peak * 100.0);
    }
    s.maxDrawdownPct = deepest;

    const size_t n = equity.size();
    const double span = n >= 2 ? double(times[n - 1] - times[0]) : 0.0;
    const double years = span / kSecondsPerYear;
    // n bars span n - 1 intervals, so the rate comes from the actual times, gaps included: 253
    // bars over exactly one year give 252. Times are in seconds.
    s.barsPerYear = span > 0 ? double(n - 1) / years : 0.0;
    double sum = 0;
    // The first return is measured against the initial equity, so there are as many returns as
    // curve values.
    double prev = initialEquity;
    std::vector<double> returns(n);
    for (size_t i = 0; i < n; ++i) {
        returns[i] = prev != 0 ? equity[i] / prev - 1.0 : 0.0;
        prev = equity[i];
        sum += returns[i];
    }
    // These stay undefined for a curve that is too short, or whose deviation is zero, such as a
    // run that never trades.
    s.sharpe = kNaN;
    s.sortino = kNaN;
    if (n >= 2 && s.barsPerYear > 0) {
        const double mean = sum / double(n);
        double squares = 0, downside = 0;
        for (const double r : returns) {
            squares += (r - mean) * (r - mean);
            // Losses are measured from zero rather than from the mean, and are later averaged over
            // all bars, not just the losing ones.
            if (r < 0)
                downside += r * r;
        }
        const double sd = std::sqrt(squares / double(n - 1));
        const double dd = std::sqrt(downside / double(n));
        // Per-bar ratios are brought to a yearly scale by the square root of the bars in a year.
        const double scale = std::sqrt(s.barsPerYear);
        if (sd > 0)
            s.sharpe = mean / sd * scale;
        if (dd > 0)
            s.sortino = mean / dd * scale;
    }
    if (years > 0 && initialEquity > 0 && s.finalEquity > 0) {
        const double cagr = (std::pow(s.finalEquity / initialEquity, 1.0 / years) - 1.0) * 100.0;
        // Short runs can overflow: 10 percent gained in one hour is raised to the power 8766,
        // which is infinite in a double. The growth rate is then left out.
        if (std::isfinite(cagr)) {
            s.hasCagr = true;
            s.cagr = cagr;
        }
    }
    return s;
}

RunOutcome runBacktest(const RunRequest& request, std::span<const RunBar> bars) {
    RunOutcome out;
    Script script;
    if (!readScript(request.source, &script, &out.error))
        return out;
    // With too many bars the newest are kept. The evaluator writes straight into out, so a
    // successful run needs no copying afterwards.
    Evaluator evaluator(request, bars.size() > kMaxRunBars ? bars.last(kMaxRunBars) : bars, script, &out);
    if (!evaluator.run()) {
        // A script can fail after its backtest has run, for instance when another statement
        // follows the call. The partial curve and trades are dropped so that a failed outcome
        // carries none.
        out.times.clear();
        out.equity.clear();
        out.trades.clear();
        out.fills.clear();
        return out;
    }
    out.ok = true;
    return out;
}

// Both kinds of reply start with the request's symbol, timeframe and range and have an errors
// array: one entry on failure, empty on success. A failed reply ends there.
std::string backtestReplyJson(const RunRequest& request, const RunOutcome& outcome) {
    JsonText j;
    // A rough size estimate that spares repeated growth; the text may exceed it without harm.
    j.s.reserve(outcome.ok ? 256 + outcome.equity.size() * 32 + outcome.trades.size() * 160 : 256);
    j.open('{');
    writeHead(j, request);
    if (!outcome.ok) {
        j.key("errors");
        j.open('[');
        j.open('{');
        j.key("message");
        j.string(outcome.error.text());
        j.key("line");
        j.integer(outcome.error.line);
        j.close('}');
        j.close(']');
        j.close('}');
        return j.s;
    }
    const RunSummary& s = outcome.summary;
    j.key("bars");
    j.integer(int64_t(outcome.equity.size()));
    j.key("multiplier");
    j.number(request.multiplier);
    j.key("terms");
    j.open('{');
    // These are the terms the run used, after the request's values replaced the script's.
    j.key("initial_equity");
    j.number(outcome.initialEquity);
    j.key("fees_per_share");
    j.number(outcome.feesPerUnit);
    j.key("slippage_bps");
    j.number(outcome.slippageBps);
    j.key("fill_model");
    j.string(outcome.fillModel);
    j.close('}');
    j.key("errors");
    j.open('[');
    j.close(']');
    j.key("summary");
    j.open('{');
    j.key("initial_equity");
    j.number(s.initialEquity);
    j.key("final_equity");
    j.number(s.finalEquity);
    j.key("total_return_pct");
    j.number(s.totalReturnPct);
    j.key("n_trades");
    j.integer(s.trades);
    j.key("win_rate");
    j.number(s.winRate);
    j.key("max_drawdown_pct");
    j.number(s.maxDrawdownPct);
    j.key("sharpe");
    // An undefined ratio keeps its key and is written as null, unlike cagr below, whose key is
    // omitted when there is no value.
    j.number(s.sharpe);
    j.key("sortino");
    j.number(s.sortino);
    j.key("profit_factor");
    j.number(s.profitFactor);
    j.key("expectancy");
    j.number(s.expectancy);
    if (s.hasCagr) {
        j.key("cagr");
        j.number(s.cagr);
    }
    j.key("bars_per_year");
    j.number(s.barsPerYear);
    j.close('}');
    j.key("equity_curve");
    j.open('{');
    // Times and values are parallel arrays: entry i of each describes the same bar.
    j.key("times");
    j.open('[');
    for (const int64_t t : outcome.times)
        j.integer(t);
    j.close(']');
    j.key("values");
    j.open('[');
    for (const double v : outcome.equity)
        j.number(v);
    j.close(']');
    j.close('}');
    j.key("trades");
    j.open('[');
    for (const RunTrade& t : outcome.trades) {
        j.open('{');
        j.key("entry_time");
        j.integer(t.entryTime);
        j.key("exit_time");
        j.integer(t.exitTime);
        j.key("entry_price");
        j.number(t.entryPrice);
        j.key("exit_price");
        j.number(t.exitPrice);
        j.key("fees");
        j.number(t.fees);
        j.key("pnl");
        j.number(t.pnl);
        j.key("bars_held");
        j.integer(t.barsHeld);
        j.close('}');
    }
    j.close(']');
    // Each trade appears here as two fills, a buy and then a sell, whose fees add up to the
    // trade's fees.
    j.key("fills");
    j.open('[');
    for (const RunFill& f : outcome.fills) {
        j.open('{');
        j.key("time");
        j.integer(f.time);
        j.key("side");
        j.string(f.buy ? "buy" : "sell");
        j.key("price");
        j.number(f.price);
        j.key("fee");
        j.number(f.fee);
        j.close('}');
    }
    j.close(']');
    j.close('}');
    return j.s;
}

} // namespace quorvane::standin::backtest
