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
QString displayZoneHeaderToken();
QDateTime displayDateTime(const QDateTime& dt);

long sessionUtcOffsetSec(SessionTz zone, long utcSeconds);
// The exchange clock's New York offset: the current US rule from 2007, the older before.
long newYorkOffsetSec(long utcSeconds);

} // namespace quorvane
