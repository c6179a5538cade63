// The rules of the crash child's desk: one cash session trading two walls a point either side
// of the tape with tight brackets, so trades open and close every few prints.
#pragma once

#include "trading/autodesk/DeskConfig.h"

namespace quorvane {

inline DeskConfig crashChildRules() {
    DeskConfig rules = DeskConfig::defaults();
    rules.maxTradesPerDay = 50;
    rules.dailyStopPts = -10000;
    rules.armDistancePts = 0.25;
    DeskSession cash;
    cash.id = QStringLiteral("cash");
    DeskLeg wallLeg;
    wallLeg.id = QStringLiteral("wall");
    wallLeg.levels = {QStringLiteral("put_wall"), QStringLiteral("call_wall")};
    wallLeg.offsetPts = 0.25;
    wallLeg.targetPts = 0.5;
    wallLeg.stopPts = 0.75;
    wallLeg.maxTouches = 10;
    wallLeg.retouchPts = 0;
    cash.legs = {wallLeg};
    rules.sessions = {cash};
    return rules;
}

} // namespace quorvane
