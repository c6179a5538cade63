// What the tests of the panels that read public sources share: a loopback service standing
// for every outside host (the backend is a loopback one, so the default hosts resolve to it),
// no fixture folder, short transfer timeouts, and waiting for a number of answers.
#pragma once

#include <QList>
#include <QObject>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

#include "data/PanelDataFetcher.h"
#include "data/feeds/ByodFetcher.h"
#include "panels/tests/DataPanelTestKit.h"

namespace quorvane::outsidetest {

struct OutsideOnLoopback : paneltest::BackendOnLoopback {
    OutsideOnLoopback() {
        sandbox.setEnv("QUORVANE_BYOD_FIXTURES", {});
        ByodFetcher::forgetFixtureDirForTest();
    }
    ~OutsideOnLoopback() { ByodFetcher::forgetFixtureDirForTest(); }
};

// Every request of the panel gives up after ms; backend retries come within milliseconds.
inline void shortenOutsideTimeouts(QWidget* panel, int ms) {
    for (ByodFetcher* f : panel->findChildren<ByodFetcher*>())
        f->setTransferTimeoutMs(ms);
    PanelDataFetcher::RetryPolicy policy;
    policy.transientBaseMs = 5;
    policy.transientStepMs = 5;
    policy.authDelayMs = 5;
    policy.timeoutCapMs = ms;
    for (PanelDataFetcher* f : panel->findChildren<PanelDataFetcher*>())
        f->setRetryPolicy(policy);
}

// Runs the trigger and waits until the panel's fetchers have answered n times (each answer a
// signal, success or failure).
inline bool answersAfter(QWidget* panel, int n, const std::function<void()>& trigger, int timeoutMs = 60000) {
    auto count = std::make_shared<int>(0);
    QList<QMetaObject::Connection> links;
    for (ByodFetcher* f : panel->findChildren<ByodFetcher*>()) {
        links << QObject::connect(f, &ByodFetcher::fetched, [count](const QString&, const QByteArray&) { ++*count; });
        links << QObject::connect(f, &ByodFetcher::failed, [count](const QString&, const QString&) { ++*count; });
    }
    for (PanelDataFetcher* f : panel->findChildren<PanelDataFetcher*>()) {
        links << QObject::connect(f, &PanelDataFetcher::fetched, [count](const QByteArray&) { ++*count; });
        links << QObject::connect(f, &PanelDataFetcher::failed, [count](const QString&) { ++*count; });
    }
    trigger();
    const bool ok = QTest::qWaitFor([&] { return *count >= n; }, timeoutMs);
    for (const QMetaObject::Connection& c : links)
        QObject::disconnect(c);
    return ok;
}

} // namespace quorvane::outsidetest
