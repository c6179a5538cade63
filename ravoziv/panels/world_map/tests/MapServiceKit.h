// The world map tests' loopback service: the stand-in's own answers on a service whose
// request log a test reads, with paths made to fail or answered with a test's own bytes.
#pragma once

#include <QHash>
#include <QNetworkReply>
#include <QTest>

#include <set>

#include "HttpService.h"
#include "Sandbox.h"
#include "StandinServer.h"
#include "data/PanelDataFetcher.h"
#include "panels/world_map/WorldMapWindow.h"
#include "services/AuthToken.h"

namespace quorvane::maptest {

using namespace quorvane::testkit;

struct MapService {
    Sandbox sandbox;
    HttpService service;
    standin::StandinServer standin{standin::StandinOptions{}};
    std::set<QString> failing;
    QHash<QString, QByteArray> answers;
    MapService() {
        service.setDefaultHandler([this](const HttpRequestRecord& r) {
            if (failing.count(r.path))
                return HttpReply::json(R"({"error":"gone"})", 404);
            if (answers.contains(r.path))
                return HttpReply::json(answers.value(r.path));
            if (r.path == QLatin1String("/api/panels/macro-indices"))
                return standin.screenReply(r);
            return standin.panelReply(r);
        });
        // The map asks for the index board among its feeds: built now, its first build never
        // holds up the map's other answers.
        standin.prepareBoard();
        EXPECT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
        setCurrentAuthToken({});
    }
    int count(const char* path) const { return int(service.requestsFor(QLatin1String(path)).size()); }
};

// Waits until none of the map's requests is on the wire and every reply has been parsed. The
// bound is for a machine loaded many times over: the map asks for every feed at once and parses
// each apart, and a settled map returns at once however long the bound.
inline bool settled(WorldMapWindow& map, int timeoutMs = 120000) {
    return QTest::qWaitFor(
        [&] {
            for (const QNetworkReply* reply : map.findChildren<QNetworkReply*>())
                if (!reply->isFinished())
                    return false;
            return map.parsesInFlight() == 0;
        },
        timeoutMs);
}

inline void shortRetries(WorldMapWindow& map) {
    PanelDataFetcher::RetryPolicy policy;
    policy.transientBaseMs = 5;
    policy.transientStepMs = 5;
    policy.authDelayMs = 5;
    for (PanelDataFetcher* f : map.findChildren<PanelDataFetcher*>())
        f->setRetryPolicy(policy);
}

} // namespace quorvane::maptest
