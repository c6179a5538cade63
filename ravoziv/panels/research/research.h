// Small rules the company research panels share: how their documents' numbers are read, the
// 13F periods and manager categories, the dates their chart marks are made of.
#pragma once

#include <QDate>
#include <QJsonValue>
#include <QString>

#include "core/jsonnum.h"

#include <cstdint>
#include <optional>

namespace quorvane::research {

// A JSON number, else the fallback (a number sent as a string included).
inline double number(const QJsonValue& v, double fallback = 0.0) { return v.isDouble() ? v.toDouble() : fallback; }
// A JSON number without a fractional part inside the 32-bit range, else 0.
inline int wholeNumber(const QJsonValue& v) { return jsonnum::whole(v).value_or(0); }
// A count the panel shows: none where the reply lacks it (missing, null, text, not whole or
// below zero), so that it reads as missing and never as a count.
inline std::optional<int> countOf(const QJsonValue& v) { return jsonnum::count(v); }
// The count's decimal text, or the missing mark.
QString countText(const std::optional<int>& count);
// A count in its plural form (trCountArg), the missing mark in the count's place where the reply
// lacks it (every language's forms keep the count's place).
QString countArg(const char* one, const char* other, const std::optional<int>& count);

// The last day of a 13F period "YYYY-Qn" (an upper-case Q, n 1 to 4, a year 1900 to 2999);
// an invalid date for any other text.
QDate quarterEnd(const QString& period);
// A calendar date "YYYY-MM-DD"; an invalid date for any other text.
QDate isoDate(const QString& text);
// Milliseconds since the epoch at 00:00 UTC of the date; 0 for an invalid date.
int64_t utcMidnightMs(const QDate& date);

// The label of a 13F manager category code ("PASSIVE" reads "Passive"; unknown codes "Other").
QString managerKindLabel(const QString& kind);
// A period-end date of a quarter end ("2024-09-30") as "2024-Q3"; any other text unchanged.
QString quarterLabel(const QString& text);

} // namespace quorvane::research
