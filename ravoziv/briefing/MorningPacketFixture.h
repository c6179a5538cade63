// A desk as it stands on a trading morning, for the packet's screenshot run and its tests: three
// weekdays of closed "ES" trips and two open positions in the journal, three sessions of
// 30-minute bars of "ES" and "NQ" and two daily quotes of "RTY" in the engine, resting paper
// orders, armed and fired alerts, the week's releases and three scored levels with their
// overnight touches. Each piece seeds one store, so a check can take only what it needs.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

#include "quorvane_engine.h"

namespace quorvane {

class AlertsModel;
class EngineHandle;
class LevelsStore;
class PaperTradingEngine;
class TradeStore;

namespace packetfixture {

// The weekdays before `today`, oldest first.
QList<QDate> weekdaysBefore(const QDate& today, int count);
// One session of 30-minute bars from the day start (UTC seconds): bar i opens at
// base + step * i + 4 sin(0.7 i) and closes at base + step * (i + 1) - 2 sin(0.7 i), 2.5 points of
// wick each side, volume 1200 + 400 sin(0.45 i) + 50 (i mod 5). The same volume profile every
// day, so the overnight volume is exactly the earlier days' at the same elapsed time.
std::vector<QuorvaneBar> sessionBars(int64_t dayStartSec, int count, double base, double step);

// Nine closed "ES" trips on the three weekdays before `today` (newest results +, +, - ...), and
// open "ES" (2 at 6004, marked 6010) and "GC" (1 at 3301, marked 3305.5) positions, account
// "PAPER", 1.1 of fees a fill.
void seedJournal(TradeStore& store, const QDate& today, int64_t nowMs);
// "ES" and "NQ" on the two weekdays before today and today (UTC days) under their symbol ids;
// "RTY" a flat daily quote on the weekday before and a ranged one today.
void seedBars(EngineHandle& engine, int64_t todayUtcDay);
// "ES" buy 1 at 5985 and sell 1 at 6045, "GC" buy 1 at 3280, all resting.
void seedOrders(PaperTradingEngine& paper);
// "fix-1" ES >= 6050 and "fix-2" NQ >= 21800 armed, "fix-3" ES >= 7000 fired.
void seedAlerts(AlertsModel& model);
// Levels 90001 at 6000, 90002 at 5950 and 90003 at 6100 created two days back; at 03:00 UTC today
// 90001 held (14 ticks) and 90002 broke.
void seedLevels(LevelsStore& store, int64_t todayUtcDay);
// Today CPI (high) and ISM Manufacturing PMI (med), PPI tomorrow, Retail Sales in six days and
// the FOMC statement in eight, all "high" but the ISM.
QByteArray calendarJson(const QDate& today, int64_t nowMs);

} // namespace packetfixture
} // namespace quorvane
