// The event log writes into a temporary folder of the run, never into the trader's sessions;
// the message log is cleared before and after, so the run leaves nothing in either.
#include "app/switches/SessionLogSwitch.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/switches/SelfTestSwitch.h"
#include "core/MessageLog.h"
#include "core/SessionEventLog.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessExit.h"
#include "selftest/HarnessSandbox.h"

namespace quorvane::switches {

int runSessionLogTest(const SelfTestRun&) {
    const QString base = usableTemporaryPath();
    QTemporaryDir dir(base.isEmpty() ? QString() : base + QStringLiteral("/quorvane-sessionlog-XXXXXX"));
    if (base.isEmpty() || !dir.isValid()) {
        std::fprintf(stderr, "sessionlogtest: no scratch folder under the temporary folder; refusing to run\n");
        return harness::kExitSandboxUnavailable;
    }
    HarnessCheckPrinter print(QStringLiteral("sessionlogtest"), QString());
    SessionEventLog& log = SessionEventLog::instance();
    const QString folder = dir.filePath(QStringLiteral("sessions"));
    log.beginSession(1000, folder);
    print.check(QDir(log.sessionDir()).exists() && log.sessionDir().startsWith(folder),
                QStringLiteral("session dir created"));

    const auto event = [](int64_t t, SessionEventKind kind, const char* sym, const char* detail, double last) {
        SessionEvent e;
        e.tMs = t;
        e.kind = kind;
        e.sym = QString::fromLatin1(sym);
        e.detail = QString::fromUtf8(detail);
        e.ctx.last = last;
        return e;
    };
    const double nan = std::nan("");
    log.record(event(1000, SessionEventKind::Arm, "ES", "armed", nan));
    log.record(event(2000, SessionEventKind::OrderSubmit, "ES", "BUY 2 @ 5001.25", 5001.25));
    log.record(event(3000, SessionEventKind::SymbolSwitch, "NQ", "-> NQ", nan));
    log.record(event(4000, SessionEventKind::Flatten, "ES", "flat", nan));
    print.check(log.eventsInRange(0, 10000).size() == 4, QStringLiteral("4 events recorded"));
    const QVector<SessionEvent> es = log.eventsInRange(0, 10000, QStringLiteral("ES"));
    print.check(es.size() == 3, QStringLiteral("ES root filter -> 3 (arm/order/flatten, not NQ)"));
    print.check(std::is_sorted(es.cbegin(), es.cend(),
                               [](const SessionEvent& a, const SessionEvent& b) { return a.tMs < b.tMs; }),
                QStringLiteral("events sorted ascending by tMs"));
    print.check(log.eventsInRange(1500, 3500).size() == 2,
                QStringLiteral("window [1500,3500] -> 2 (order + symbol switch)"));
    const auto order = std::find_if(es.cbegin(), es.cend(),
                                    [](const SessionEvent& e) { return e.kind == SessionEventKind::OrderSubmit; });
    print.check(order != es.cend() && std::fabs(order->ctx.last - 5001.25) <= 1e-6,
                QStringLiteral("ctx.last round-trips"));
    print.check(order != es.cend() && std::isnan(order->ctx.bid) && std::isnan(order->ctx.ask),
                QStringLiteral("absent ctx stays NaN (not fabricated to 0)"));
    print.check(sessionEventKindKey(SessionEventKind::OrderSubmit) == QLatin1String("order_submit"),
                QStringLiteral("kind key stable"));
    print.check(sessionEventKindFromKey(QStringLiteral("flatten")) == SessionEventKind::Flatten,
                QStringLiteral("kind key round-trips"));

    MessageLog& messages = MessageLog::instance();
    messages.clear();
    messages.append(MessageLog::Kind::Error, QStringLiteral("Broker session error"));
    messages.append(MessageLog::Kind::Error, QString());
    messages.append(MessageLog::Kind::Error, QStringLiteral("   "));
    print.check(messages.entries().size() == 1, QStringLiteral("msglog: blank + whitespace flashes dropped"));
    messages.append(MessageLog::Kind::Error, QStringLiteral("Broker session error"));
    print.check(messages.entries().size() == 1, QStringLiteral("msglog: immediate exact repeat collapsed"));
    messages.append(MessageLog::Kind::Warn, QStringLiteral("Feed slow"));
    messages.append(MessageLog::Kind::Error, QStringLiteral("Broker session error"));
    print.check(messages.entries().size() == 3, QStringLiteral("msglog: repeat after other traffic kept"));
    messages.clear();
    for (int i = 0; i < 750; ++i)
        messages.append(MessageLog::Kind::Info, QStringLiteral("line %1").arg(i));
    const QList<MessageLog::Entry> kept = messages.entries();
    print.check(kept.size() == MessageLog::kCap && MessageLog::kCap == 500, QStringLiteral("msglog: bounded at kCap"));
    print.check(!kept.isEmpty() && kept.last().text == QStringLiteral("line 749"),
                QStringLiteral("msglog: newest survives the cap"));
    print.check(!kept.isEmpty() && kept.first().text == QStringLiteral("line 250"),
                QStringLiteral("msglog: oldest is the one dropped"));
    messages.clear();
    std::fprintf(stderr, "sessionlogtest: %d failure(s)\n", print.failures());
    std::fflush(stderr);
    return print.exitCode();
}

} // namespace quorvane::switches
