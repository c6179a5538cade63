// The process-wide display clock every shown time goes through (exchange, local or a named
// zone), its zone suffixes, and fixed-rule UTC offsets of exchange session zones.
#pragma once

#include <QString>

#include <ctime>

class QByteArray;
class QDateTime;

namespace quorvane {

enum class DisplayTzMode : int { Exchange = 0, Local = 1, Custom = 2 };

enum class SessionTz : int { NewYork = 0, CentralEurope = 1 };

void setDisplayClock(DisplayTzMode mode, const QByteArray& ianaId);
// Bumped by every setDisplayClock; painters fold it into cached time texts.
int displayClockGeneration();
DisplayTzMode displayClockMode();

void displayTm(long utcSeconds, std::tm* out);
char* displaySuffix(long utcSeconds, char* buf, unsigned long size);
QString displaySuffixQ(long utcSeconds);
// How far the display clock's wall time is from UTC at the instant, in seconds.
long displayUtcOffsetSec(long utcSeconds);
// An offset from UTC as the clock names it: "UTC-4", "UTC+5:30".
QString utcOffsetLabel(long offsetSec);
QString displayZoneHeaderToken();
QDateTime displayDateTime(const QDateTime& dt);

long sessionUtcOffsetSec(SessionTz zone, long utcSeconds);
// The exchange clock's New York offset: the current US rule from 2007, the older before.
long newYorkOffsetSec(long utcSeconds);

} // namespace quorvane
