// A panel fetch round trip against the local HTTP service, against the peer of a bare
// QNetworkAccessManager GET of the same path.
#include "data/PanelDataFetcher.h"

#include "HttpService.h"
#include "Sandbox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Creates the application object on the first call and does nothing when one already exists, so
// both benchmarks may call it in either order. QCoreApplication keeps references to argc and argv,
// so these are static and live as long as the object.
void ensureApp() {
    static int argc = 1;
    static char name[] = "bench_data";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
}

// Builds 200 rows, with a comma before each row but the first: row 0 gives {"k":"row","v":0}, row
// 1 gives ,{"k":"row","v":1}.
QByteArray panelBody() {
    QByteArray body = R"({"rows":[)";
    for (int i = 0; i < 200; ++i)
        body += (i ? "," : "") + QByteArray(R"({"k":"row","v":)") + QByteArray::number(i) + '}';
    return body + "]}";
}

void BM_PanelFetchRoundTrip(benchmark::State& state) {
    ensureApp();
    quorvane::testkit::Sandbox sandbox;
    quorvane::testkit::HttpService service;
    service.start();
    service.setReply(QStringLiteral("/api/panels/bench"), quorvane::testkit::HttpReply::json(panelBody()));
    // Set before the fetcher is constructed, and after start(), so that baseUrl() is asked of a
    // running service.
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    quorvane::PanelDataFetcher fetcher;
    QEventLoop loop;
    // Either outcome quits the loop; with only the first connection, a failed fetch would leave
    // exec() waiting.
    QObject::connect(&fetcher, &quorvane::PanelDataFetcher::fetched, &loop, &QEventLoop::quit);
    QObject::connect(&fetcher, &quorvane::PanelDataFetcher::failed, &loop, &QEventLoop::quit);
    for (auto _ : state) {
        fetcher.fetch(QStringLiteral("/api/panels/bench"));
        loop.exec();
    }
    service.clearRequests();
}
// Wall time is reported because the thread mostly waits in the event loop, which processor time
// would not show.
BENCHMARK(BM_PanelFetchRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareGetRoundTrip(benchmark::State& state) {
    ensureApp();
    quorvane::testkit::HttpService service;
    service.start();
    service.setReply(QStringLiteral("/api/panels/bench"), quorvane::testkit::HttpReply::json(panelBody()));
    QNetworkAccessManager nam;
    const QUrl url(service.baseUrl() + QStringLiteral("/api/panels/bench"));
    QEventLoop loop;
    for (auto _ : state) {
        QNetworkReply* reply = nam.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // The body is read inside the timed part, so the peer pays for taking its bytes too.
        benchmark::DoNotOptimize(reply->readAll());
        // Deletion is deferred to the event loop, so a reply goes during the next iteration's
        // exec(); the last one goes with nam, its parent.
        reply->deleteLater();
    }
    service.clearRequests();
}
BENCHMARK(BM_BareGetRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
