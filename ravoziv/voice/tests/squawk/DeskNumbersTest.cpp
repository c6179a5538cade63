// Numbers in the words of each desk language, and a line's digits rewritten into them while
// tickers and contract codes keep theirs.
#include <gtest/gtest.h>

#include "SquawkKit.h"
#include "voice/desknumbers.h"

using namespace quorvane;

// Numbers are turned into words by the rules of each language, not by a shared template. German
// writes 21480 as one word, 21 thousand then 480, but sets Millionen apart. A value of 1000000000
// comes back as digits in the two languages tried, while 2000000 is still spelled, so callers must
// expect digits for large values.
TEST(DeskNumbers, CardinalsOfEveryLanguage) {
    struct Row {
        const char* locale;
        qint64 n;
        const char* words;
    };
    // The rows sit where a language bends its own pattern. French 80 ends in an s that it loses
    // before mille. Italian 23 carries an accent that 23000 drops. Chinese 10005 says a zero for
    // the skipped places, while Japanese 6048 skips its empty hundreds silently. Korean 10000 has
    // no leading one, Japanese 10000 has it.
    const Row rows[] = {
        {"de", 0, "null"}, {"de", 1, "eins"}, {"de", 21, "einundzwanzig"}, {"de", 101, "einhunderteins"},
        {"de", 1000, "eintausend"}, {"de", 6048, "sechstausendachtundvierzig"}, {"de", 21480, "einundzwanzigtausendvierhundertachtzig"},
        {"de", 2000000, "zwei Millionen"},
        {"fr", 71, "soixante et onze"}, {"fr", 80, "quatre-vingts"}, {"fr", 91, "quatre-vingt-onze"}, {"fr", 200, "deux cents"},
        {"fr", 6048, "six mille quarante-huit"}, {"fr", 80000, "quatre-vingt mille"},
        {"es", 100, "cien"}, {"es", 101, "ciento uno"}, {"es", 21000, "veintiún mil"}, {"es", 6048, "seis mil cuarenta y ocho"},
        {"pt", 6048, "seis mil e quarenta e oito"}, {"pt", 2301, "dois mil trezentos e um"}, {"pt", 100, "cem"},
        {"it", 21, "ventuno"}, {"it", 23, "ventitré"}, {"it", 108, "centotto"}, {"it", 6048, "seimilaquarantotto"},
        {"it", 23000, "ventitremila"},
        {"zh", 10, "十"}, {"zh", 15, "十五"}, {"zh", 110, "一百一十"}, {"zh", 6048, "六千零四十八"}, {"zh", 10005, "一万零五"},
        {"ja", 6048, "六千四十八"}, {"ja", 1100, "千百"}, {"ja", 10000, "一万"}, {"ja", 0, "ゼロ"},
        {"ko", 6048, "육천사십팔"}, {"ko", 10000, "만"}, {"ko", 15, "십오"},
        {"ar", 6048, "ستة آلاف وثمانية وأربعون"}, {"ar", 2000, "ألفان"}, {"ar", 12, "اثنا عشر"},
        {"en", 42, "forty-two"}, {"en", 5, "five"}, {"en", 20, "twenty"}, {"en", 105, "one hundred five"},
        {"en", 6048, "six thousand forty-eight"}, {"en", 2000000, "two million"}, {"en", 1000000000, "1000000000"},
        {"de", 1000000000, "1000000000"},
    };
    // The locale codes are plain ASCII, but the expected words are UTF-8 and must be read as such.
    for (const Row& r : rows)
        EXPECT_EQ(desknumbers::cardinal(r.n, QString::fromLatin1(r.locale)), QString::fromUtf8(r.words))
            << r.locale << " " << r.n;
}

// Whole parts are said as cardinals and decimals digit by digit, so 6048.75 ends in "sieben fünf"
// and not in seventy-five. An English line passes through unchanged.
TEST(DeskNumbers, LinesSayTheirNumbersAndKeepTheirNames) {
    struct Row {
        const char* locale;
        const char* line;
        const char* said;
    };
    // What must survive matters as much as what changes. ESZ5, 6E and the placeholder %1 keep
    // their digits. The comma in 21,500 groups thousands, so the number is read whole. A minus is
    // spoken before -3, but 3-4 is a range and stays as written. Chinese 2 becomes 两 before a
    // measure word. Italian picks "un" before ES but "uno" before SPY, because of the s followed
    // by a consonant.
    const Row rows[] = {
        {"de", "der S und P, 2 bei 6048.75.", "der S und P, zwei bei sechstausendachtundvierzig Komma sieben fünf."},
        {"de", "ESZ5 und 6E bei 1.0834", "ESZ5 und 6E bei eins Komma null acht drei vier"},
        {"de", "21,500 Kontrakte, -3 Ticks, 3-4 Mal", "einundzwanzigtausendfünfhundert Kontrakte, minus drei Ticks, 3-4 Mal"},
        {"fr", "le Nasdaq à 21480.25", "le Nasdaq à vingt et un mille quatre cent quatre-vingts virgule deux cinq"},
        {"ja", "S&P、2枚、6048.75。", "S&P、二枚、六千四十八点七五。"},
        {"zh", "标普, 2 手, 价格 6048.5", "标普, 两 手, 价格 六千零四十八点五"},
        {"ko", "%1 2 계약, 0.5", "%1 이 계약, 영 점 오"},
        {"en", "two at 6048.75", "two at 6048.75"},
        // "One" agrees with the noun it counts, and stays a number where it counts nothing.
        {"de", "plus 1 Dollar, 1 Minute, 101 Kontrakte, Level 1 bei 1", "plus ein Dollar, eine Minute, einhundertein Kontrakte, Level eins bei eins"},
        {"es", "1 dólar, 1 hora, 21 contratos, 1 de 5", "un dólar, una hora, veintiún contratos, uno de cinco"},
        {"it", "1 dollaro, 1 posizione, 1 di 5", "un dollaro, una posizione, uno di cinque"},
        {"it", "long 1 ES, short 1 SPY, su 1 trade, 1 per cento", "long un ES, short uno SPY, su un trade, uno per cento"},
        {"fr", "1 minute, 21 contrats", "une minute, vingt et un contrats"},
        {"pt", "1 hora, 1 contrato", "uma hora, um contrato"},
    };
    // Both sides are compared as UTF-8 bytes, so spacing and punctuation around the numbers must
    // match exactly too.
    for (const Row& r : rows)
        EXPECT_EQ(desknumbers::spellNumbers(QString::fromUtf8(r.line), QString::fromLatin1(r.locale)).toStdString(), r.said)
            << r.locale << " " << r.line;
}

// A Korean desk says its units with Sino-Korean numbers (contracts, ticks, minutes, months) and
// counts hours, pieces and people with the native ones up to 99.
TEST(DeskNumbers, KoreanCountsTakeTheNumbersOfTheirCounter) {
    struct Row {
        const char* line;
        const char* said;
    };
    // The counter after the number chooses the series: 3 before 시간 is native 세, while 5 before 틱
    // is Sino-Korean 오. 개월 must be recognised before the shorter 개, or 3개월물 would take the native
    // form. 100개 is past 99 and falls back to 백, and a decimal such as 2.5시간 stays Sino-Korean. A
    // space before the counter is kept and does not hide it.
    const Row rows[] = {
        {"1계약 매수", "일계약 매수"},
        {"3계약, 5틱", "삼계약, 오틱"},
        {"지난 30분 동안.", "지난 삼십분 동안."},
        {"1개월물, 3개월물", "일개월물, 삼개월물"},
        {"3시간", "세시간"},
        {"1시간봉", "한시간봉"},
        {"24 시간", "스물네 시간"},
        {"20개", "스무개"},
        {"11명", "열한명"},
        {"100개", "백개"},
        {"2.5시간", "이 점 오시간"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(desknumbers::spellNumbers(QString::fromUtf8(r.line), QStringLiteral("ko")).toStdString(), r.said) << r.line;
}

// An empty result means that the text is not a number as a whole. A leading "the" is dropped, and
// a multiplier applies to what stands before it, so seventy-eight hundred is 78 x 100 = 7800. "oh
// three" keeps its zero as 03. "ten ticks" fails on the extra word, "hundred" has nothing to
// multiply, and "twenty point" lacks its decimals.
TEST(DeskNumbers, EnglishNumberWordsBecomeDigits) {
    // The tape's English sizes and elided prices, and texts that only look like numbers.
    const std::pair<const char*, const char*> rows[] = {
        {"Fifty-one", "51"},
        {"the nineteen", "19"},
        {"the twenty-four point two five", "24.25"},
        {"the oh three point seven five", "03.75"},
        {"the eight hundred", "800"},
        {"the seventy-eight hundred", "7800"},
        {"the thirty-one thousand", "31000"},
        {"One hundred four", "104"},
        {"zero", "0"},
        {"the S and P", ""},
        {"ten ticks", ""},
        {"point five", ""},
        {"hundred", ""},
        {"the twenty point", ""},
        {"", ""},
    };
    for (const auto& [words, digits] : rows)
        EXPECT_EQ(desknumbers::digitsOfEnglishWords(QString::fromLatin1(words)), QLatin1String(digits)) << words;
}
