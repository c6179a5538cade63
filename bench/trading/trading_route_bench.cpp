// The live route's two directions. Intent to bytes on the socket: a ClOrdID taken and
// committed, the engine's encoding, the session's stamp, its sequence file and the write to a
// loopback acceptor; the peer is the engine's encoder alone. Report to state, by stage: the
// session's reading of a fill, then the route's booking (ExecID, live book and journal in one
// SQLite commit) and the status of a report that books nothing.
#include "FixAcceptor.h"
#include "engine_bridge/SubmitOrderResult.h"
#include "trading/fix/FixExecution.h"
#include "trading/fix/FixFrame.h"
#include "trading/fix/FixSession.h"
#include "trading/route/LiveRoute.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

struct RouteBenchWorld {
    RouteBenchWorld() : db(dir.path() + QStringLiteral("/journal.db")), store(db), route(db, store) {
        acceptor.sendHeartbeats = false;
        FixSessionConfig c;
        c.port = acceptor.listen();
        c.heartBtIntSecs = 30;
        c.orderAckTimeoutSecs = 0;
        c.sequenceFile = dir.path() + QStringLiteral("/seq.dat");
        session = std::make_unique<FixSession>(c);
        route.attach(session.get());
        session->connectToBroker();
        online = QTest::qWaitFor([&] { return session->state() == FixSession::State::Online; }, 3000);
    }
    QTemporaryDir dir;
    testkit::FixAcceptor acceptor;
    JournalDb db;
    TradeStore store;
    LiveRoute route;
    std::unique_ptr<FixSession> session;
    bool online = false;
};

void BM_RouteIntentToSocket(benchmark::State& state) {
    RouteBenchWorld w;
    if (!w.online) {
        state.SkipWithError("no logon");
        return;
    }
    OrderIntent in;
    in.symbol = QStringLiteral("ESZ6");
    in.qty = 1;
    in.price = 5000.25;
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.route.submit(in).sent);
        if (++n % 64 == 0)
            QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteIntentToSocket)->Unit(benchmark::kMicrosecond);

// The peer: the engine's encoder alone, through the same wrapper the route calls.
void BM_EngineEncodeAlone(benchmark::State& state) {
    uint64_t seq = 1;
    for (auto _ : state) {
        SubmitOrderResult r = SubmitOrderResult::call("ESZ6", 0, 1, 5000.25, 0, 1, 0, seq++, "QUORVANE", "BROKER",
                                                      "20260807-12:00:00.000", "20260807-12:00:00.000");
        benchmark::DoNotOptimize(r.status());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineEncodeAlone)->Unit(benchmark::kMicrosecond);

// Stage 1: reading one fill report off the wire.
void BM_ReportParse(benchmark::State& state) {
    const QByteArray frame = fix::buildFixFrame("8", {{49, "BROKER"},
                                                      {56, "QUORVANE"},
                                                      {34, "9"},
                                                      {52, "20260807-12:00:00.000"},
                                                      {37, "B-1"},
                                                      {11, "quorvane-1"},
                                                      {17, "E-1"},
                                                      {150, "F"},
                                                      {39, "1"},
                                                      {55, "ESZ6"},
                                                      {54, "1"},
                                                      {14, "1"},
                                                      {6, "5000.25"},
                                                      {31, "5000.25"},
                                                      {32, "1"}});
    for (auto _ : state) {
        fix::FixFrameReader r;
        r.append(frame);
        QByteArray f;
        r.next(&f);
        benchmark::DoNotOptimize(fix::parseFixFields(f).value(17));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReportParse)->Unit(benchmark::kMicrosecond);

// Stage 2: booking a fill durably (a new ExecID each time).
void BM_ReportBookFill(benchmark::State& state) {
    RouteBenchWorld w;
    FixExecution e;
    e.clOrdId = "quorvane-1";
    e.execType = 'F';
    e.ordStatus = '1';
    e.symbol = QStringLiteral("ESZ6");
    e.side = '1';
    e.lastQty = 1;
    e.lastPx = 5000.25;
    qint64 n = 0;
    for (auto _ : state) {
        e.execId = "E-" + QByteArray::number(++n);
        e.side = (n % 2) ? '1' : '2';
        w.route.handleExecution(e);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReportBookFill)->Unit(benchmark::kMicrosecond);

// Stage 2 without a fill: a replayed ExecID, which must cost a lookup and book nothing.
void BM_ReportReplayedExecId(benchmark::State& state) {
    RouteBenchWorld w;
    FixExecution e;
    e.clOrdId = "quorvane-1";
    e.execType = 'F';
    e.ordStatus = '1';
    e.symbol = QStringLiteral("ESZ6");
    e.side = '1';
    e.lastQty = 1;
    e.lastPx = 5000.25;
    e.execId = "E-1";
    w.route.handleExecution(e);
    for (auto _ : state)
        w.route.handleExecution(e);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReportReplayedExecId)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
