// The narrator's outside material, decided as plain functions: which feeds one 30-second poll
// requests, when the "gone quiet" line may be offered, today's high-importance releases of the
// economic calendar with their release time and spoken name, and the gamma levels the narrator
// watches.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

#include "market/GexLevel.h"
#include "voice/narration/TrackedLevel.h"

namespace quorvane {

struct ShipWatchPollPlan {
    bool news = false, kelvox = false, calendar = false;
    bool deactivateCrossMarket = false;
};
// lastCalendarMs 0: never asked.
ShipWatchPollPlan shipWatchPollPlan(bool narrationOn, bool kelvoxOn, int64_t nowMs, int64_t lastCalendarMs);

struct QuietLineInputs {
    int minuteOfDay = 0; // New York
    int weekday = 0;     // 0 Sunday .. 6 Saturday
    bool squawkEnabled = true;
    // On one steady clock: a wall clock set back would hold the quiet line for the hour.
    int64_t nowMs = 0, lastSpokenMs = 0, firstQuietCheckMs = 0, lastQuietLineMs = 0;
};
// Whether the New York clock allows a quiet line at all (steps before the interval check).
bool quietLineClockAllows(int minuteOfDay, int weekday);
bool quietLineDue(const QuietLineInputs& in);

struct EconRelease {
    QString key, spoken;
    int64_t atMs = 0;
    bool operator==(const EconRelease&) const = default;
};
// Today's (New York date `today`) high-importance releases in feed order; none when the reply
// is not a JSON object (the previous list stays).
std::optional<QList<EconRelease>> parseEconCalendar(const QByteArray& body, const QDate& today);
QString econSpokenName(const QString& name);

// The headlines of a news reply ("headlines": id, title), both non-empty; none when the reply
// is not a JSON object.
struct Headline {
    QString id, title;
};
QList<Headline> parseHeadlines(const QByteArray& body);
// The statements of the tracked figure's feed ("statements": id, text, tier, createdAt), id and
// text non-empty; the time is 0 when "createdAt" is empty or not an ISO 8601 time.
struct Statement {
    QString id, text, tier;
    int64_t postedMs = 0;
};
QList<Statement> parseStatements(const QByteArray& body);

// The walls, the flip and the volatility trigger with positive prices, in level order.
QList<TrackedLevel> narratorGammaLevels(const QList<RavozivGexLevel>& levels);

} // namespace quorvane
