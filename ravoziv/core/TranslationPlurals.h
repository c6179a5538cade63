// Texts with a count in the plural form the current locale gives that count (the CLDR
// cardinal rules): Arabic has six forms, Japanese, Chinese and Korean one, the European
// languages two (and a "many" for round millions in the Romance ones).
#pragma once

#include <QString>

namespace quorvane {

enum class PluralCategory { Zero, One, Two, Few, Many, Other };

// The cardinal category of a whole count in a locale (a code that is no supported locale
// follows English).
PluralCategory pluralCategory(const QString& code, qint64 count);
// "zero", "one", "two", "few", "many", "other".
const char* pluralCategoryName(PluralCategory category);

// The marker that keys a form row: the English plural text followed by it and the category's
// name ("%1 trades|plural:few"). The "other" form is the English plural's own row. A count of
// exactly 1 reads the "|plural:one" form where the language's "one" is 1 alone (Arabic,
// German, Spanish, Italian), else the English singular's own row; in French and Portuguese
// "|plural:one" serves 0 ("0 essai"). A missing form row falls back to the plural's row.
inline constexpr char kPluralMarker[] = "|plural:";

// The text for a count in the current locale, its placeholders left for the caller's arg():
// `one` is the English for a count of 1, `other` the English for every other count (and the
// key of the forms). Like tr_, a text without any row is shown in English. A text whose English
// reads the same for every count ("%1 of %2 armed a stop") has one row for both: there a count
// of 1 reads the "|plural:one" form in every language that has one.
QString trCount(const QString& one, const QString& other, qint64 count);
QString trCount(const char* one, const char* other, qint64 count);

// The same for a text whose only placeholder is its count, with the count put in: `shown` as
// the count is written (the plain number when null). A form of a count said in words ("رمزان",
// "صفقة واحدة") has no placeholder, and arg() on it would warn and misplace.
QString trCountArg(const QString& one, const QString& other, qint64 count, const QString& shown = QString());
QString trCountArg(const char* one, const char* other, qint64 count, const QString& shown = QString());

// The whole count a plural form is picked by for a count that came from outside as a double:
// rounded, and a value that is no number or lies beyond any count (1e308) reads as a large one,
// so the text takes its plural rather than a form picked by an undefined conversion.
qint64 pluralCountOf(double count);

// The cardinal category of a number written with `decimals` digits after the point ("12.5
// bars", "2.0 ticks"), as CLDR gives it for such numbers: a written fraction is "other" in
// English, German, Italian, Arabic and the East Asian languages; French and Portuguese read
// every number below 2 as "one" ("1,5 barre"); a whole value keeps its own category in Arabic
// ("3.0" reads as 3) and Spanish ("1,0" reads as 1).
PluralCategory pluralCategoryOfDecimal(const QString& code, double value, int decimals);

// The text for a count written with decimals, picked by that category, its placeholders left
// for the caller (whose forms keep the number: a written fraction is never said in words).
QString trCountDecimal(const char* one, const char* other, double value, int decimals);

} // namespace quorvane
