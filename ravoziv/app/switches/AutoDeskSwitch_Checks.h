// The frame the automated desk's self-test shares between its two halves (rules and the cash
// session; trading days and the overnight sessions): the check line and report file, the cash
// fixture, fresh cores and lookups into a core's state.
#pragma once

#include <QFile>
#include <QString>

#include <cmath>
#include <cstdio>

#include "trading/autodesk/AutoDeskCore.h"

namespace quorvane::switches {

using DeskOrder = AutoDeskCore::Order;

struct DeskCheck {
    QString reportPath;
    int failures = 0;

    void operator()(bool ok, const char* label) {
        std::fprintf(stderr, "autodesk: %s %s\n", ok ? "PASS" : "FAIL", label);
        if (!ok)
            ++failures;
        if (reportPath.isEmpty())
            return;
        QFile f(reportPath);
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write(QStringLiteral("autodesk: %1 %2\n")
                        .arg(ok ? QStringLiteral("PASS") : QStringLiteral("FAIL"), QString::fromUtf8(label))
                        .toUtf8());
    }
};

inline bool deskNear(double a, double b) { return std::abs(a - b) < 1e-9; }

inline DaySnapshot deskCashFixture() {
    DaySnapshot d;
    d.date = QStringLiteral("2026-09-08");
    d.regime = QStringLiteral("positive");
    d.levels << DeskLevel{QStringLiteral("put_wall"), QStringLiteral("the put wall"), 6500, true}
             << DeskLevel{QStringLiteral("call_wall"), QStringLiteral("the call wall"), 6540, false}
             << DeskLevel{QStringLiteral("on_low"), QStringLiteral("the overnight low"), 6490, true}
             << DeskLevel{QStringLiteral("on_high"), QStringLiteral("the overnight high"), 6530, false};
    d.rangeHigh = 6530;
    d.rangeLow = 6490;
    return d;
}

// A core on the rules, armed, that has begun the named session with the snapshot.
inline AutoDeskCore deskFreshCoreIn(const char* session, const DaySnapshot& day,
                                    const DeskConfig& rules = DeskConfig::defaults()) {
    AutoDeskCore c;
    c.setConfig(rules);
    c.armed = true;
    c.beginSession(rules.sessionIndex(QString::fromLatin1(session)), day);
    return c;
}

inline AutoDeskCore deskFreshCore(const DaySnapshot& day, const DeskConfig& rules = DeskConfig::defaults()) {
    return deskFreshCoreIn("cash", day, rules);
}

inline const AutoDeskCore::LevelState* deskState(const AutoDeskCore& c, int s, const char* key) {
    for (const AutoDeskCore::LevelState& ls : c.states[s].levelStates)
        if (ls.level.key == QLatin1String(key))
            return &ls;
    return nullptr;
}

inline const DeskLeg* deskLeg(const DeskConfig& r, int s, const char* id) {
    for (const DeskLeg& l : r.sessions[s].legs)
        if (l.id == QLatin1String(id))
            return &l;
    return nullptr;
}

// Acknowledges every entry of a list with id = level index + base.
inline int deskAcknowledge(AutoDeskCore& c, const QList<DeskOrder>& orders, int base) {
    int n = 0;
    for (const DeskOrder& o : orders)
        if (o.kind == DeskOrder::Place) {
            c.orderPlaced(o.sessionIdx, o.levelIdx, static_cast<uint64_t>(o.levelIdx + base));
            ++n;
        }
    return n;
}

// The second half: trading days and the overnight sessions, continuing the first cash core.
void runAutoDeskDayChecks(DeskCheck& check, AutoDeskCore& first);

} // namespace quorvane::switches
