// Ranked command search: fixed title and id-leaf rules, a compactness rule for scattered
// letters and rapidfuzz's weighted ratio, sorted into quality tiers that the use history can
// reorder within but never across.
#pragma once

#include <QList>
#include <QString>

namespace quorvane {

namespace command_search {
inline constexpr double kTitlePrefix = 96;
inline constexpr double kTitleSubstring = 82;
inline constexpr double kLeafPrefix = 90;
inline constexpr double kLeafSubstring = 78;
inline constexpr double kCompactBase = 68;
inline constexpr double kCompactRange = 24;
inline constexpr double kCutOff = 58;
inline constexpr double kTier3 = 90;
inline constexpr double kTier2 = 78;
inline constexpr double kTier1 = 68;
inline constexpr double kTierWeight = 1000;
inline constexpr double kFrecencyWeight = 40;
// An exact title stands above every other hit of its tier, however often those ran: typing
// "positions" opens Positions, never a used "FLATTEN ALL positions" beside it.
inline constexpr double kExactTitleBonus = kFrecencyWeight;

// The part of a title the search matches: after the first ": ", without a leading "Toggle ".
// `offset` receives how many characters were dropped from the front.
QString matchedTitle(const QString& title, int* offset);
// Match score of a query against a command, before tiers and the use boost; below the
// cut-off it is not a hit.
double matchScore(const QString& trimmedQuery, const QString& title, const QString& id);
int tierOf(double matchScore);
} // namespace command_search

// Greedy leftmost positions of the query's characters in the target, compared lower-cased;
// empty unless every query character was found.
QList<int> subsequenceSpans(const QString& query, const QString& target);

} // namespace quorvane
