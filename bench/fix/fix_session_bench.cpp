// The broker session's hot paths: inbound frames per second through the checked reader on whole
// and on split buffers, and sendOrder to a loopback acceptor with and without the sequence file
// flushed to disk; the peer is the engine's encoder alone on the same order.
#include "FixAcceptor.h"
#include "quorvane_engine.h"
#include "trading/fix/FixFrame.h"
#include "trading/fix/FixSession.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// Measures both directions of a FIX session. benchStream joins numbered frames into one buffer;
// the inbound benchmarks feed it to a FixFrameReader, at once or in chunks, and readAll takes out
// and parses what is complete. The outbound pair goes through sendOrderBench, which logs a
// FixSession on to a local acceptor and then sends one prepared order repeatedly. main creates the
// QCoreApplication first, because the logon wait runs on its event loop.
QByteArray benchStream(int frames) {
    QByteArray out;
    for (int i = 0; i < frames; ++i)
        out += fix::buildFixFrame("8", {{49, "BROKER"},
                                        {56, "QUORVANE"},
                                        {34, QByteArray::number(i + 1)},
                                        {52, "20260807-12:00:00.000"},
                                        {37, "B-1"},
                                        {11, "ORD-" + QByteArray::number(i)},
                                        {17, "E-" + QByteArray::number(i)},
                                        {150, "F"},
                                        {39, "1"},
                                        {55, "ESZ6"},
                                        {54, "1"},
                                        {14, "1"},
                                        {6, "4500.25"},
                                        {31, "4500.25"},
                                        {32, "1"}});
    return out;
}

// Drains the reader until next returns anything other than Frame. The count goes through a pointer
// so one total runs across calls: in the split benchmark a chunk may complete no frame or several.
void readAll(fix::FixFrameReader& r, int64_t* frames) {
    QByteArray f;
    while (r.next(&f) == fix::FixFrameReader::Status::Frame) {
        const auto fields = fix::parseFixFields(f);
        benchmark::DoNotOptimize(fix::fieldAsSeq(fields, 34));
        ++*frames;
    }
}

void BM_FixInboundWhole(benchmark::State& state) {
    const QByteArray stream = benchStream(1000);
    int64_t frames = 0;
    for (auto _ : state) {
        // A new reader per pass, since the stream starts again at sequence 1 and must not meet
        // bytes or state from the pass before.
        fix::FixFrameReader r;
        r.append(stream);
        readAll(r, &frames);
    }
    // The frame total already covers every pass, while the byte figure has to be multiplied by the
    // passes.
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_FixInboundWhole);

void BM_FixInboundSplit(benchmark::State& state) {
    const QByteArray stream = benchStream(1000);
    const qsizetype chunk = state.range(0);
    int64_t frames = 0;
    for (auto _ : state) {
        fix::FixFrameReader r;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            // The last chunk is cut to what is left: 3000 bytes in chunks of 1460 would go in as
            // 1460, 1460 and 80. The reader lives across chunks so that a cut frame can be
            // completed.
            r.append(stream.constData() + at, std::min(chunk, stream.size() - at));
            readAll(r, &frames);
        }
    }
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(state.iterations() * stream.size());
}
// Each frame is longer than 64 bytes, so the small chunk always spreads it over two or more
// appends; 1460 bytes hold several frames.
BENCHMARK(BM_FixInboundSplit)->Arg(64)->Arg(1460);

QByteArray benchOrder() {
    uint8_t* data = nullptr;
    size_t len = 0;
    quorvane_fix_encode_new_order_single("QUORVANE", "BROKER", 1, "20260807-12:00:00.000", "quorvane-123456", "ESZ6",
                                         '1', 2, 5000.25, 0, '2', '0', "20260807-12:00:00.000", &data, &len);
    // Copies the bytes before the engine's buffer is released; the QByteArray owns its own memory.
    QByteArray out(reinterpret_cast<const char*>(data), static_cast<qsizetype>(len));
    quorvane_fix_free_message(data, len);
    return out;
}

void sendOrderBench(benchmark::State& state, bool sync) {
    // Declared first and so destroyed last: the directory holding the sequence file outlasts the
    // session.
    QTemporaryDir dir;
    testkit::FixAcceptor acceptor;
    acceptor.sendHeartbeats = false;
    FixSessionConfig c;
    c.port = acceptor.listen();
    c.heartBtIntSecs = 30;
    c.orderAckTimeoutSecs = 0;
    c.sequenceFile = dir.path() + QStringLiteral("/seq.dat");
    c.syncSequenceFile = sync;
    FixSession s(c);
    s.connectToBroker();
    // Without a logon in three seconds the benchmark ends as an error, and no send is timed.
    if (!QTest::qWaitFor([&] { return s.state() == FixSession::State::Online; }, 3000)) {
        state.SkipWithError("no logon");
        return;
    }
    const QByteArray order = benchOrder();
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.sendOrder(order, "quorvane-123456"));
        // Events are handled after sends 256, 512 and so on, inside the timing, so their cost is
        // spread over the sends.
        if (++n % 256 == 0)
            QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SendOrderLoopbackFsync(benchmark::State& state) { sendOrderBench(state, true); }
BENCHMARK(BM_SendOrderLoopbackFsync)->Unit(benchmark::kMicrosecond);

void BM_SendOrderLoopbackNoFsync(benchmark::State& state) { sendOrderBench(state, false); }
BENCHMARK(BM_SendOrderLoopbackNoFsync)->Unit(benchmark::kMicrosecond);

// The peer: the engine's encoder alone on the same order.
void BM_EngineEncodeOrderAlone(benchmark::State& state) {
    // Encoding and release are both timed, but not the copy that benchOrder makes.
    for (auto _ : state) {
        uint8_t* data = nullptr;
        size_t len = 0;
        quorvane_fix_encode_new_order_single("QUORVANE", "BROKER", 1, "20260807-12:00:00.000", "quorvane-123456",
                                             "ESZ6", '1', 2, 5000.25, 0, '2', '0', "20260807-12:00:00.000", &data,
                                             &len);
        benchmark::DoNotOptimize(data);
        quorvane_fix_free_message(data, len);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineEncodeOrderAlone)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
