// The longest turn of the window's event loop while a fetcher of outside bytes takes a 50 MB
// body (past every cap: refused while it streams) or a body that trickles in, for each fetcher
// the terminal runs, against the peer of a bare QNetworkAccessManager that reads the same 50 MB
// and throws it away. The goal is a turn under a frame (16 ms). The service runs on a thread of
// its own, so the loop measured is the taker's alone.
#include "data/HistoricalTickFetcher.h"
#include "data/LiveChartFetcher.h"
#include "data/PanelDataFetcher.h"
#include "data/SnapshotStore.h"
#include "data/feeds/BarFeed.h"
#include "data/feeds/VixFetcher.h"
#include "engine_bridge/EngineHandle.h"
#include "services/ReplyReader.h"

#include "BenchApp.h"
#include "HttpServiceThread.h"
#include "Sandbox.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>

namespace {

using quorvane::ReplyKind;
using quorvane::testkit::HttpReply;

const QByteArray kPad(1024, 'x');

// The loop's longest turn: a precise 1 ms timer notes the longest wait between two of its ticks.
class TurnProbe {
public:
    TurnProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start() {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double stopMs() {
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

HttpReply fiftyMegabytes() { return HttpReply::generated(R"({"pad":")", kPad, 50 << 20, R"("})"); }

HttpReply trickling() {
    HttpReply r =
        HttpReply::generated(R"({"pad":")", kPad, 256 * kPad.size(), R"(","quotes":[],"ohlc":[],"ticks":[]})");
    r.trickleMs = 1;
    r.sliceBytes = kPad.size();
    return r;
}

// Starts one fetcher on the body and runs the loop until it has heard the end of its answer.
using Fetch = std::function<void(quorvane::EngineHandle& engine, QEventLoop& loop)>;

struct Env {
    quorvane::testkit::Sandbox sandbox;
    quorvane::testkit::HttpServiceThread service;
    quorvane::EngineHandle engine;
    Env() {
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        QSettings().setValue(QLatin1String(quorvane::VixFetcher::kPrimaryHostKey), service.baseUrl());
        QSettings().setValue(QLatin1String(quorvane::VixFetcher::kFallbackHostKey), service.baseUrl());
    }
};

void endsOnReaderStats(ReplyKind kind, qint64 replies, QEventLoop& loop) {
    const qint64 before = quorvane::replyreader::stats(kind).replies;
    auto* poll = new QTimer(&loop);
    QObject::connect(poll, &QTimer::timeout, &loop, [kind, before, replies, &loop] {
        if (quorvane::replyreader::stats(kind).replies >= before + replies)
            loop.quit();
    });
    poll->start(5);
}

void runFetch(benchmark::State& state, bool trickle, const Fetch& fetch) {
    quorvane::testkit::ensureBenchApplication("bench_data");
    Env env;
    env.service.answerAll(trickle ? trickling() : fiftyMegabytes());
    TurnProbe probe;
    const auto once = [&] {
        QEventLoop loop;
        probe.start();
        fetch(env.engine, loop);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        return probe.stopMs();
    };
    // The first fetch of a process starts its threads (the network's, the reader's pool, the
    // chart's ingest): a cost of the start, not of the body.
    once();
    double longest = 0;
    for (auto _ : state)
        longest = std::max(longest, once());
    quorvane::SnapshotStore::instance().clear();
    state.counters["longest_turn_ms"] = longest;
}

void BM_DailyBars(benchmark::State& state) {
    runFetch(state, state.range(0), [](quorvane::EngineHandle& engine, QEventLoop& loop) {
        auto* feed = new quorvane::BarFeed(&engine, &loop);
        endsOnReaderStats(ReplyKind::DailyBars, 1, loop);
        feed->ensureSymbol(QStringLiteral("ESZ9"));
    });
}

void BM_BatchQuote(benchmark::State& state) {
    runFetch(state, state.range(0), [](quorvane::EngineHandle& engine, QEventLoop& loop) {
        auto* feed = new quorvane::BarFeed(&engine, &loop);
        feed->setUniverse({QStringLiteral("DXY")});
        endsOnReaderStats(ReplyKind::BatchQuote, 1, loop);
        feed->start();
    });
}

void BM_QuotePoll(benchmark::State& state) {
    runFetch(state, state.range(0), [](quorvane::EngineHandle&, QEventLoop& loop) {
        auto* fetcher = new quorvane::PanelDataFetcher(&loop);
        QObject::connect(fetcher, &quorvane::PanelDataFetcher::fetched, &loop, &QEventLoop::quit);
        QObject::connect(fetcher, &quorvane::PanelDataFetcher::failed, &loop, &QEventLoop::quit);
        fetcher->fetch(QStringLiteral("/api/panels/batch-quote?symbols=ES,NQ"));
    });
}

void BM_VolatilityIndex(benchmark::State& state) {
    runFetch(state, state.range(0), [](quorvane::EngineHandle& engine, QEventLoop& loop) {
        auto* vix = new quorvane::VixFetcher(&engine, &loop);
        // The primary source and, after it fails, the fallback.
        endsOnReaderStats(ReplyKind::VixQuote, 2, loop);
        vix->fetchYahoo();
    });
}

void BM_HistoricalTicks(benchmark::State& state) {
    runFetch(state, state.range(0), [](quorvane::EngineHandle&, QEventLoop& loop) {
        auto* ticks = new quorvane::HistoricalTickFetcher(&loop);
        QObject::connect(ticks, &quorvane::HistoricalTickFetcher::windowReady, &loop, &QEventLoop::quit);
        QObject::connect(ticks, &quorvane::HistoricalTickFetcher::windowFailed, &loop, &QEventLoop::quit);
        ticks->fetchWindow(QStringLiteral("ES"), 1700000000000, 1700000900000);
    });
}

void BM_ChartHistory(benchmark::State& state) {
    runFetch(state, state.range(0), [](quorvane::EngineHandle&, QEventLoop& loop) {
        auto* chart = new quorvane::LiveChartFetcher(&loop);
        QObject::connect(chart, &quorvane::LiveChartFetcher::historyArrived, &loop, &QEventLoop::quit);
        QObject::connect(chart, &quorvane::LiveChartFetcher::historyFailed, &loop, &QEventLoop::quit);
        chart->fetchHistory(QStringLiteral("ES"), QStringLiteral("1m"));
    });
}

// The peer: a bare manager reads the same body as it comes and throws it away.
void BM_BareManagerDiscards(benchmark::State& state) {
    runFetch(state, state.range(0), [](quorvane::EngineHandle&, QEventLoop& loop) {
        auto* manager = new QNetworkAccessManager(&loop);
        QNetworkReply* reply =
            manager->get(QNetworkRequest(QUrl(quorvane::PanelDataFetcher::backendBaseUrl() + QStringLiteral("/peer"))));
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [reply] { benchmark::DoNotOptimize(reply->readAll()); });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    });
}

// What the window's thread spends taking one 400 KB body (the desk polls bodies of 130 KB to
// 900 KB: daily histories, the chart's four days of minutes) as the network hands it over,
// through the reader against the peer of a bare manager that reads it once at its end: the
// thread's own processor time, in microseconds a body. The service sends it at once (0) or in
// 4 KB slices a millisecond apart (1).
double windowThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

HttpReply chartSizedBody(bool sliced) {
    HttpReply r = HttpReply::generated(R"({"pad":")", kPad, 400 * kPad.size(), R"("})");
    r.announceLength = true;
    if (sliced) {
        r.trickleMs = 1;
        r.sliceBytes = 4 * 1024;
    }
    return r;
}

void runBodyTake(benchmark::State& state, const std::function<void(QNetworkAccessManager&, QEventLoop&)>& fetch) {
    quorvane::testkit::ensureBenchApplication("bench_data");
    Env env;
    env.service.answerAll(chartSizedBody(state.range(0) != 0));
    QNetworkAccessManager manager;
    const auto once = [&] {
        QEventLoop loop;
        fetch(manager, loop);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        const double before = windowThreadCpuUs();
        loop.exec();
        return windowThreadCpuUs() - before;
    };
    once(); // the network's threads start
    double spent = 0;
    for (auto _ : state)
        spent += once();
    state.counters["window_cpu_us"] = benchmark::Counter(spent / double(state.iterations()));
}

QNetworkRequest bodyRequest() {
    return QNetworkRequest(QUrl(quorvane::PanelDataFetcher::backendBaseUrl() + QStringLiteral("/body")));
}

void BM_BodyTakenByTheReader(benchmark::State& state) {
    runBodyTake(state, [](QNetworkAccessManager& manager, QEventLoop& loop) {
        quorvane::replyreader::read(manager.get(bodyRequest()), ReplyKind::ChartHistory, &loop,
                                    [&loop](const quorvane::ReplyEnd& end) {
                                        benchmark::DoNotOptimize(end.body.size());
                                        loop.quit();
                                    });
    });
}

void BM_BodyReadOnceAtItsEnd(benchmark::State& state) {
    runBodyTake(state, [](QNetworkAccessManager& manager, QEventLoop& loop) {
        QNetworkReply* reply = manager.get(bodyRequest());
        QObject::connect(reply, &QNetworkReply::finished, &loop, [reply, &loop] {
            benchmark::DoNotOptimize(reply->readAll().size());
            reply->deleteLater();
            loop.quit();
        });
    });
}

BENCHMARK(BM_BodyTakenByTheReader)->ArgName("sliced")->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BodyReadOnceAtItsEnd)->ArgName("sliced")->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// 0: the 50 MB body, 1: the trickle.
#define OUTSIDE_BODY_BENCH(fn)                                                                                         \
    BENCHMARK(fn)->ArgName("trickle")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()
OUTSIDE_BODY_BENCH(BM_DailyBars);
OUTSIDE_BODY_BENCH(BM_BatchQuote);
OUTSIDE_BODY_BENCH(BM_QuotePoll);
OUTSIDE_BODY_BENCH(BM_VolatilityIndex);
OUTSIDE_BODY_BENCH(BM_HistoricalTicks);
OUTSIDE_BODY_BENCH(BM_ChartHistory);
OUTSIDE_BODY_BENCH(BM_BareManagerDiscards);

} // namespace
