// Numbers in the words of the desk language, for voices that read text: a German desk hears
// "sechstausendachtundvierzig Komma sieben fünf", a Japanese one "六千四十八点七五". Whole
// parts are cardinals of the language; decimals are read digit by digit after the language's
// decimal word, as a desk reads a price. The recorded-clip voice reads digits with clips of its
// own and is handed the digits.
#pragma once

#include <QString>

namespace quorvane::desknumbers {

// The cardinal of n (0 up to 999 999 999) in the language of the locale code, English ("en")
// as it writes a count ("twenty-one", "one hundred five"); outside that range, and for a
// language without words here, the decimal digits.
QString cardinal(qint64 n, const QString& locale);

// The language's word for one decimal digit, as read after the decimal word.
QString digitWord(int digit, const QString& locale);

// Every number written in digits in the line ("2", "6048.75", "21,500", "-3") in the locale's
// words; digits glued to letters ("ESZ5", "6E", "R2") are names and stay. English lines and
// lines without digits come back unchanged.
QString spellNumbers(const QString& line, const QString& locale);

// The digits of a number said in English words, the way the tape reads sizes and prices
// ("Fifty-one" is "51", "the twenty-four point two five" is "24.25", "the oh three" is "03",
// "the seventy-eight hundred" is "7800"); empty when the text is anything else. A line composed
// in English words hands its numbers to the desk language this way.
QString digitsOfEnglishWords(const QString& words);

} // namespace quorvane::desknumbers
