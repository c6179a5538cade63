// "/api/backtest/run" of the stand-in; see StandinBacktest.h. A request that cannot be read is
// answered with an HTTP error and an "error" sentence; a script that cannot run is answered 200
// with "errors", as the service does.
#include "StandinBacktest.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "HttpService.h"
#include "StandinServer.h"
#include "StandinTradeDay.h"
#include "market/Instruments.h"
#include "market/Timeframe.h"

namespace quorvane::standin {
namespace {

using testkit::HttpReply;
using testkit::HttpRequestRecord;

// Serves one backtest request from raw body to JSON reply. backtestReply turns away requests on
// cheap checks first, then readBacktestRequest validates the body member by member into a
// RunRequest and two dates. Only after that is the simulated market brought up to the present, so
// its history is ready when backtestBars picks the closed bars of the window. The runner gets the
// request and those bars, and its outcome is written out together with the request. The readers
// share one convention: they return false and leave a sentence in the error string, which becomes
// the 400 reply.
HttpReply backtestError(int status, const QString& message) {
    return HttpReply::json(
        QJsonDocument(QJsonObject{{QStringLiteral("error"), message}}).toJson(QJsonDocument::Compact), status);
}

// Accepts ASCII letters, digits and underscores with no leading digit: "len_2" passes, "2len" does
// not. The word "let" is refused because scripts use it to open a binding.
bool isParamName(const QString& name) {
    if (name.isEmpty() || name.size() > qsizetype(backtest::kMaxNameLength) || name == QLatin1String("let"))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

bool readDay(const QJsonObject& o, const char* key, QDate* day, QString* error) {
    // A missing or non-string member becomes an empty string here and fails the length test below.
    // That test also stops longer text such as "2024-01-05T00:00", since the ISO date parser can
    // accept characters after the day.
    const QString text = o.value(QLatin1String(key)).toString();
    *day = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    if (!day->isValid()) {
        *error = QStringLiteral("\"%1\" must be a day written yyyy-MM-dd.").arg(QLatin1String(key));
        return false;
    }
    return true;
}

// An optional number member: absent leaves `present` false; present must be finite and within
// [low, high].
bool readTerm(const QJsonObject& o, const char* key, double low, double high, bool* present, double* value,
              QString* error) {
    // An explicit null counts as absent, and then the value is left untouched, so the caller's
    // default stands.
    const QJsonValue v = o.value(QLatin1String(key));
    *present = !v.isUndefined() && !v.isNull();
    if (!*present)
        return true;
    const double d = v.toDouble(std::nan(""));
    if (!v.isDouble() || !std::isfinite(d) || d < low || d > high) {
        *error = QStringLiteral("\"%1\" must be a number from %2 to %3.").arg(QLatin1String(key)).arg(low).arg(high);
        return false;
    }
    *value = d;
    return true;
}

} // namespace

// Fills the outputs as it goes, so after a false return they may be partly written. Params are
// appended, so the caller should pass a fresh request.
bool readBacktestRequest(const QByteArray& body, backtest::RunRequest* out, QDate* start, QDate* end, QString* error) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("The request is not a JSON object.");
        return false;
    }
    const QJsonObject o = doc.object();
    // The type is tested rather than the text, so an empty script passes here.
    if (!o.value(QLatin1String("source")).isString()) {
        *error = QStringLiteral("\"source\" must be the strategy script as a string.");
        return false;
    }
    out->source = o.value(QLatin1String("source")).toString().toStdString();
    const QString symbol = o.value(QLatin1String("symbol")).toString().trimmed();
    if (symbol.isEmpty() || symbol.size() > 32) {
        *error = QStringLiteral("\"symbol\" must name an instrument.");
        return false;
    }
    out->symbol = symbol.toStdString();
    const QString timeframe = o.value(QLatin1String("timeframe")).toString();
    if (timeframeBucketSeconds(timeframe) < 60) {
        *error = QStringLiteral("\"timeframe\" must be a bar length the service keeps (1m and longer).");
        return false;
    }
    out->timeframe = timeframe.toStdString();
    // The short circuit keeps the error about "start" from being overwritten by one about "end".
    if (!readDay(o, "start", start, error) || !readDay(o, "end", end, error))
        return false;
    // The end day is exclusive, so equal days would make an empty window.
    if (*end <= *start) {
        *error = QStringLiteral("\"end\" must come after \"start\".");
        return false;
    }
    if (start->daysTo(*end) > kMaxBacktestRangeDays) {
        *error = QStringLiteral("The window is longer than %1 days.").arg(kMaxBacktestRangeDays);
        return false;
    }
    out->start = start->toString(Qt::ISODate).toStdString();
    out->end = end->toString(Qt::ISODate).toStdString();

    const QJsonValue params = o.value(QLatin1String("params"));
    if (!params.isUndefined() && !params.isNull()) {
        if (!params.isObject()) {
            *error = QStringLiteral("\"params\" must be an object of numbers.");
            return false;
        }
        const QJsonObject p = params.toObject();
        // The object holds each key once and iterates in key order, so the runner receives params
        // sorted by name, not in the order they were sent.
        for (auto it = p.begin(); it != p.end(); ++it) {
            const double v = it.value().toDouble(std::nan(""));
            if (!isParamName(it.key()) || !it.value().isDouble() || !std::isfinite(v)) {
                *error = QStringLiteral("\"params\".\"%1\" must be a script name bound to a number.").arg(it.key());
                return false;
            }
            out->params.emplace_back(it.key().toStdString(), v);
        }
    }

    backtest::RunTerms& t = out->terms;
    // Only the slippage has no presence flag in the terms; this local satisfies readTerm and is
    // then dropped.
    bool slippage = false;
    // The lower bound of 1e-9 keeps the starting equity above zero, while fees and slippage may be
    // zero. The slippage ceiling of 10000 basis points equals 100%.
    if (!readTerm(o, "initial_equity", 1e-9, 1e15, &t.hasInitialEquity, &t.initialEquity, error) ||
        !readTerm(o, "fees_per_share", 0, 1e9, &t.hasFeesPerUnit, &t.feesPerUnit, error) ||
        !readTerm(o, "slippage_bps", 0, 10000, &slippage, &t.slippageBps, error))
        return false;
    const QJsonValue fill = o.value(QLatin1String("fill_model"));
    if (!fill.isUndefined() && !fill.isNull()) {
        if (!fill.isString() || fill.toString() != QLatin1String("next_open")) {
            *error = QStringLiteral("\"fill_model\" \"%1\" is not served; the runner fills \"next_open\".")
                         .arg(fill.toString());
            return false;
        }
        t.hasFillModel = true;
        t.fillModel = "next_open";
    }
    return true;
}

std::vector<backtest::RunBar> backtestBars(const SymbolMarket& market, int64_t bucketSec, const QDate& start,
                                           const QDate& end, int64_t nowSec) {
    const QTimeZone utc = QTimeZone::utc();
    // Day bars are the instrument's trading days, so the dates name trading days: noon UTC of a
    // date lies in that date's trading day for every kind of instrument.
    const bool days = bucketSec == SymbolMarket::kDaySec;
    // Turns a date into the first second of its window: the trading day's start for day bars,
    // midnight UTC for the rest.
    const auto dayStart = [&](const QDate& date) {
        return days ? tradeDayOf(market.kind(), QDateTime(date, QTime(12, 0), utc).toSecsSinceEpoch()).startSec
                    : date.startOfDay(utc).toSecsSinceEpoch();
    };
    const int64_t fromSec = dayStart(start);
    // A window reaching into the future is cut at now; one that starts in the future ends up empty
    // and returns below.
    const int64_t closedBy = std::min<int64_t>(dayStart(end), nowSec);
    std::vector<backtest::RunBar> out;
    if (closedBy <= fromSec)
        return out;
    for (const Bar& b : market.timeBars(bucketSec, fromSec, closedBy)) {
        // A day bar's end is looked up from its trading day rather than computed from the bucket
        // length. With now at 12:00:30, the minute bar opened at 12:00:00 ends at 12:01:00 and is
        // left out as still forming.
        const int64_t barEnd = days ? tradeDayOf(market.kind(), b.time).endSec : b.time + bucketSec;
        if (b.time >= fromSec && barEnd <= closedBy)
            out.push_back({b.time, b.open, b.high, b.low, b.close, b.volume});
    }
    // Bars are oldest first, so the surplus is erased from the front.
    if (out.size() > backtest::kMaxRunBars)
        out.erase(out.begin(), out.end() - std::ptrdiff_t(backtest::kMaxRunBars));
    return out;
}

// The checks run from cheapest to dearest, and the size limit comes before any JSON is parsed.
HttpReply StandinServer::backtestReply(const HttpRequestRecord& request) {
    if (m_options.refuseAuth && request.hasHeader("authorization"))
        return backtestError(401, QStringLiteral("invalid or expired token"));
    if (request.method != "POST")
        return backtestError(405, QStringLiteral("Post the strategy to run as JSON."));
    if (request.body.size() > kMaxBacktestBodyBytes)
        return backtestError(413, QStringLiteral("The request is larger than %1 bytes.").arg(kMaxBacktestBodyBytes));
    backtest::RunRequest run;
    QDate start, end;
    QString why;
    // Reading comes before the pump, so a malformed request does not advance the market.
    if (!readBacktestRequest(request.body, &run, &start, &end, &why))
        return backtestError(400, why);
    // Markets with subscribers are brought up to now through the pump, like the chart answer.
    pump();
    using namespace std::chrono;
    const int64_t nowNs = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    const QString symbol = QString::fromStdString(run.symbol);
    SymbolMarket& m = m_market->symbol(symbol);
    // The requested symbol may have no subscribers, so it is advanced here itself. The same nowNs
    // later limits the bars, which keeps the history and the cut-off at one instant.
    m.advanceTo(nowNs, nullptr);
    // The multiplier comes from the symbol, not from the request body.
    run.multiplier = contractMultiplier(symbol);
    const std::vector<backtest::RunBar> bars =
        backtestBars(m, timeframeBucketSeconds(QString::fromStdString(run.timeframe)), start, end, nowNs / 1000000000);
    const backtest::RunOutcome outcome = backtest::runBacktest(run, bars);
    return HttpReply::json(QByteArray::fromStdString(backtest::backtestReplyJson(run, outcome)));
}

} // namespace quorvane::standin
