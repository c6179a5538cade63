// Cardinals of the nine desk languages, one function per language family, and the rewrite of a
// spoken line's digits into them.
#include "voice/desknumbers.h"

#include <QRegularExpression>
#include <QStringList>

#include <initializer_list>

namespace quorvane::desknumbers {

namespace {

// Upper bound for spelling a number in words. The cardinals split n into millions, thousands and
// rest and look each up by table index, so a millions part above 999 would run past the hundreds
// tables. cardinal and spellNumbers both test against this limit before they call a language
// function; the language functions do not check it themselves.
constexpr qint64 kLimit = 999999999;

// The word tables are narrow strings with accented, CJK and Arabic letters, so they must be
// decoded as UTF-8. Reading them as Latin-1 would garble every letter outside ASCII.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// ---- German: compounds written as one word ("achtundvierzig", "sechstausend") ------------------

const char* const kDeOnes[] = {"null",     "eins",     "zwei",     "drei",     "vier",
                               "fünf",     "sechs",    "sieben",   "acht",     "neun",
                               "zehn",     "elf",      "zwölf",    "dreizehn", "vierzehn",
                               "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
// Indexed by n / 10. Slots 0 and 1 stay blank because numbers below 20 come from the ones table;
// they hold the places so that 2 finds "zwanzig".
const char* const kDeTens[] = {"", "", "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};

// Expects 0 to 99. The unit is said before the ten and joined with "und": 48 gives unit 8 and tens
// "vierzig", so "achtundvierzig".
QString deBelow100(int n) {
    if (n < 20)
        return u(kDeOnes[n]);
    const int unit = n % 10;
    const QString tens = u(kDeTens[n / 10]);
    if (unit == 0)
        return tens;
    // "eins" drops its s inside a compound: 21 is "einundzwanzig".
    return (unit == 1 ? QStringLiteral("ein") : u(kDeOnes[unit])) + QStringLiteral("und") + tens;
}

QString deBelow1000(int n) {
    const int h = n / 100, r = n % 100;
    QString out;
    if (h)
        out = (h == 1 ? QStringLiteral("ein") : u(kDeOnes[h])) + QStringLiteral("hundert");
    // The remainder is said when it is not zero, or when there are no hundreds at all. So 200 ends
    // after "zweihundert", while 0 still yields "null".
    if (r || !h)
        out += deBelow100(r);
    return out;
}

// "eins" loses its s in front of a multiplier: "eintausend", "hunderteintausend".
QString deMultiplier(int n) {
    // Works on the finished word, so it also catches a 1 at the end of a larger group: 101 gives
    // "einhunderteins", which becomes "einhundertein" before "tausend". 21 ends in "zwanzig" and
    // is left alone.
    QString w = deBelow1000(n);
    if (w.endsWith(QLatin1String("eins")))
        w.chop(1);
    return w;
}

// Millions are separate words, while thousands and rest grow into one word in `low`. For 2006048
// the list holds "zwei Millionen" and "sechstausendachtundvierzig", joined by a blank.
QString deCardinal(qint64 n) {
    const int millions = int(n / 1000000), thousands = int(n / 1000 % 1000), rest = int(n % 1000);
    QStringList words;
    if (millions)
        words << (millions == 1 ? QStringLiteral("eine Million") : deBelow1000(millions) + QStringLiteral(" Millionen"));
    QString low;
    if (thousands)
        low = deMultiplier(thousands) + QStringLiteral("tausend");
    // Zero must still say "null", but a round 2000000 must not end in it, so an empty rest is
    // spelled only when both higher groups are empty too.
    if (rest || (!thousands && !millions))
        low += deBelow1000(rest);
    if (!low.isEmpty())
        words << low;
    return words.join(QLatin1Char(' '));
}

// ---- French -------------------------------------------------------------------------------------

const char* const kFrOnes[] = {"zéro", "un",    "deux",     "trois",    "quatre",  "cinq",     "six",
                               "sept", "huit",  "neuf",     "dix",      "onze",    "douze",    "treize",
                               "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
// Ends at sixty because 70 to 99 have no tens word of their own here; frBelow100 builds them on
// "soixante" and "quatre-vingt". Indexing it with 7 or more would read past the end.
const char* const kFrTens[] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

// Counts by tens up to 69 and by twenties from there: 75 is "soixante-" plus the word for 15, and
// 97 is "quatre-vingt-" plus the word for 17. That is why the ones table must reach 19.
QString frBelow100(int n) {
    if (n < 20)
        return u(kFrOnes[n]);
    const int t = n / 10, unit = n % 10;
    if (t <= 6) {
        const QString tens = u(kFrTens[t]);
        if (unit == 0)
            return tens;
        if (unit == 1)
            return tens + QStringLiteral(" et un");
        return tens + QLatin1Char('-') + u(kFrOnes[unit]);
    }
    // 71 takes "et" like 21 to 61, while 81 and 91 take a hyphen in the branches below.
    if (t == 7)
        return unit == 1 ? QStringLiteral("soixante et onze") : QStringLiteral("soixante-") + u(kFrOnes[10 + unit]);
    if (t == 8)
        return unit == 0 ? QStringLiteral("quatre-vingts") : QStringLiteral("quatre-vingt-") + u(kFrOnes[unit]);
    return QStringLiteral("quatre-vingt-") + u(kFrOnes[10 + unit]);
}

// `last`: nothing follows, so "cents" and "quatre-vingts" keep their plural s.
QString frBelow1000(int n, bool last) {
    const int h = n / 100, r = n % 100;
    QString out;
    if (h) {
        out = h == 1 ? QStringLiteral("cent") : u(kFrOnes[h]) + QStringLiteral(" cent");
        // The plural s needs more than one hundred, nothing after the hundreds inside this group,
        // and no later word: 200 is "deux cents", 201 is "deux cent un" and 200000 is "deux cent
        // mille".
        if (h > 1 && r == 0 && last)
            out += QLatin1Char('s');
    }
    if (r || !h) {
        QString low = frBelow100(r);
        // frBelow100 gives 80 its plural s without knowing what follows, so the s is taken off
        // again here: 80000 becomes "quatre-vingt mille". The test is on the value 80 because
        // other words, such as "trois", end in an s that belongs to them.
        if (!last && r == 80)
            low.chop(1);
        out = out.isEmpty() ? low : out + QLatin1Char(' ') + low;
    }
    return out;
}

// Higher groups are spelled with `last` false and the final group with `last` true. A thousands
// group of 1 is plain "mille", without "un". An empty word list means n was 0, and the last step
// then adds "zéro".
QString frCardinal(qint64 n) {
    const int millions = int(n / 1000000), thousands = int(n / 1000 % 1000), rest = int(n % 1000);
    QStringList words;
    if (millions)
        words << (millions == 1 ? QStringLiteral("un million") : frBelow1000(millions, false) + QStringLiteral(" millions"));
    if (thousands)
        words << (thousands == 1 ? QStringLiteral("mille") : frBelow1000(thousands, false) + QStringLiteral(" mille"));
    if (rest || words.isEmpty())
        words << frBelow1000(rest, true);
    return words.join(QLatin1Char(' '));
}

// ---- Spanish ------------------------------------------------------------------------------------

const char* const kEsBelow30[] = {
    "cero",       "uno",        "dos",        "tres",        "cuatro",     "cinco",     "seis",      "siete",
    "ocho",       "nueve",      "diez",       "once",        "doce",       "trece",     "catorce",   "quince",
    "dieciséis",  "diecisiete", "dieciocho",  "diecinueve",  "veinte",     "veintiuno", "veintidós", "veintitrés",
    "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
// Slots 0 to 2 are placeholders: numbers below 30 are single words in the table above, so this one
// is first read at 3.
const char* const kEsTens[] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
const char* const kEsHundreds[] = {"",           "ciento",      "doscientos", "trescientos", "cuatrocientos",
                                   "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};

QString esBelow100(int n) {
    if (n < 30)
        return u(kEsBelow30[n]);
    const QString tens = u(kEsTens[n / 10]);
    return n % 10 ? tens + QStringLiteral(" y ") + u(kEsBelow30[n % 10]) : tens;
}

// Exactly 100 is "cien", and any remainder switches it to "ciento": 101 is "ciento uno". In front
// of "mil" the same rule gives "cien mil" for 100000.
QString esBelow1000(int n) {
    const int h = n / 100, r = n % 100;
    if (h == 1 && r == 0)
        return QStringLiteral("cien");
    if (!h)
        return esBelow100(r);
    return r ? u(kEsHundreds[h]) + QLatin1Char(' ') + esBelow100(r) : u(kEsHundreds[h]);
}

// "uno" shortens in front of "mil" and "millones": "veintiún mil", "treinta y un mil".
QString esApocope(QString w) {
    // The longer ending has to be tested first, since "veintiuno" also ends in "uno" and would
    // otherwise lose just its o and miss the accent. Cutting three letters leaves "veinti", and
    // "ún" completes it.
    if (w.endsWith(QLatin1String("veintiuno")))
        w = w.left(w.size() - 3) + u("ún");
    else if (w.endsWith(QLatin1String("uno")))
        w.chop(1);
    return w;
}

// The apocope is applied to the groups in front of "mil" and "millones", not to the rest: 21021 is
// "veintiún mil veintiuno". A group of 1 is handled apart, so 1000 is "mil" with no number before
// it.
QString esCardinal(qint64 n) {
    const int millions = int(n / 1000000), thousands = int(n / 1000 % 1000), rest = int(n % 1000);
    QStringList words;
    if (millions)
        words << (millions == 1 ? u("un millón") : esApocope(esBelow1000(millions)) + QStringLiteral(" millones"));
    if (thousands)
        words << (thousands == 1 ? QStringLiteral("mil") : esApocope(esBelow1000(thousands)) + QStringLiteral(" mil"));
    if (rest || words.isEmpty())
        words << esBelow1000(rest);
    return words.join(QLatin1Char(' '));
}

// ---- Portuguese ---------------------------------------------------------------------------------

const char* const kPtOnes[] = {"zero",     "um",        "dois",      "três",     "quatro",   "cinco",  "seis",
                               "sete",     "oito",      "nove",      "dez",      "onze",     "doze",   "treze",
                               "catorze",  "quinze",    "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kPtTens[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const kPtHundreds[] = {"",           "cento",      "duzentos",   "trezentos", "quatrocentos",
                                   "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

QString ptBelow100(int n) {
    if (n < 20)
        return u(kPtOnes[n]);
    const QString tens = u(kPtTens[n / 10]);
    return n % 10 ? tens + QStringLiteral(" e ") + u(kPtOnes[n % 10]) : tens;
}

// "cem" stands for exactly 100 and "cento" for 101 to 199. Hundreds, tens and units are all linked
// by "e": 148 is "cento e quarenta e oito".
QString ptBelow1000(int n) {
    const int h = n / 100, r = n % 100;
    if (h == 1 && r == 0)
        return QStringLiteral("cem");
    if (!h)
        return ptBelow100(r);
    return r ? u(kPtHundreds[h]) + QStringLiteral(" e ") + ptBelow100(r) : u(kPtHundreds[h]);
}

QString ptCardinal(qint64 n) {
    const int millions = int(n / 1000000), thousands = int(n / 1000 % 1000), rest = int(n % 1000);
    QString out;
    if (millions)
        out = millions == 1 ? u("um milhão") : ptBelow1000(millions) + u(" milhões");
    if (thousands) {
        const QString t = thousands == 1 ? QStringLiteral("mil") : ptBelow1000(thousands) + QStringLiteral(" mil");
        out = out.isEmpty() ? t : out + QLatin1Char(' ') + t;
    }
    if (rest || out.isEmpty()) {
        // "seis mil e quarenta e oito", "dois mil e trezentos", but "dois mil trezentos e um".
        const QString low = ptBelow1000(rest);
        // The link before the last group depends on its shape. "e" goes in front of a rest below
        // 100 or a round hundred; a rest such as 301, which already holds an "e" of its own,
        // follows after a plain blank.
        if (out.isEmpty())
            out = low;
        else
            out += (rest < 100 || rest % 100 == 0 ? QStringLiteral(" e ") : QStringLiteral(" ")) + low;
    }
    return out;
}

// ---- Italian: compounds written as one word ("seimilaquarantotto") ------------------------------

const char* const kItOnes[] = {"zero",     "uno",      "due",     "tre",         "quattro",  "cinque",   "sei",
                               "sette",    "otto",     "nove",    "dieci",       "undici",   "dodici",   "tredici",
                               "quattordici", "quindici", "sedici", "diciassette", "diciotto", "diciannove"};
const char* const kItTens[] = {"", "", "venti", "trenta", "quaranta", "cinquanta", "sessanta", "settanta", "ottanta", "novanta"};

// Expects 0 to 99. Tens and unit fuse into one word, with changes at the seam: 21 and 28 drop the
// final vowel of the ten ("ventuno", "ventotto"), and 23 gets an accent ("ventitré"), which a bare
// 3 does not have.
QString itBelow100(int n) {
    if (n < 20)
        return u(kItOnes[n]);
    QString tens = u(kItTens[n / 10]);
    const int unit = n % 10;
    if (unit == 0)
        return tens;
    if (unit == 1 || unit == 8)
        tens.chop(1);
    return tens + (unit == 3 ? u("tré") : u(kItOnes[unit]));
}

QString itBelow1000(int n) {
    const int h = n / 100, r = n % 100;
    QString out;
    if (h)
        out = h == 1 ? QStringLiteral("cento") : u(kItOnes[h]) + QStringLiteral("cento");
    if (r || !h) {
        const QString low = itBelow100(r);
        // Of the words below 100, those for 8 and for 80 to 89 start with o, and they swallow the
        // last o of "cento". 101 keeps both vowels: "centouno".
        if (h && low.startsWith(QLatin1Char('o')))
            out.chop(1); // "centotto", "centottanta"
        out += low;
    }
    return out;
}

// A number in front of "mila" or "milioni" drops the accent of "tré": "ventitremila".
QString itMultiplier(int n) {
    QString w = itBelow1000(n);
    if (w.endsWith(u("tré")))
        w = w.left(w.size() - 1) + QLatin1Char('e');
    return w;
}

// "mille" is used for one thousand and "mila" for more, glued to the rest: 6048 is
// "seimilaquarantotto". Millions stand apart as separate words. Zero reaches itBelow1000 because
// neither higher group is set.
QString itCardinal(qint64 n) {
    const int millions = int(n / 1000000), thousands = int(n / 1000 % 1000), rest = int(n % 1000);
    QStringList words;
    if (millions)
        words << (millions == 1 ? QStringLiteral("un milione") : itMultiplier(millions) + QStringLiteral(" milioni"));
    QString low;
    if (thousands)
        low = thousands == 1 ? QStringLiteral("mille") : itMultiplier(thousands) + QStringLiteral("mila");
    if (rest || (!thousands && !millions))
        low += itBelow1000(rest);
    if (!low.isEmpty())
        words << low;
    return words.join(QLatin1Char(' '));
}

// ---- Chinese, Japanese, Korean: myriad groups (万, 億/亿) -----------------------------------------

struct CjkNumerals {
    const char* digits[10];
    const char* ten;
    const char* hundred;
    const char* thousand;
    const char* myriad;
    const char* hundredMillion;
    const char* gapZero;     // Chinese says 零 over a gap ("六千零四十八"); null elsewhere
    bool leadingOne;         // whether 1 is said in front of 万 (Japanese 一万; Korean 만)
};

// The initialisers follow the field order of the struct. gapZero also acts as the switch for
// Chinese rules: cjkBelow10000 reads a null there as "leave the 1 before 千, 百 and 十 silent".
// Giving Japanese or Korean a gap word would change how they say 1 as well.
const CjkNumerals kZh{{"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"}, "十", "百", "千", "万", "亿", "零", true};
const CjkNumerals kJa{{"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"}, "十", "百", "千", "万", "億", nullptr, true};
const CjkNumerals kKo{{"영", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"}, "십", "백", "천", "만", "억", nullptr, false};

// 1 to 9999; `inner`: a higher group stands in front (Chinese then says 一十, not 十).
QString cjkBelow10000(int n, const CjkNumerals& c, bool inner) {
    const char* const units[] = {c.thousand, c.hundred, c.ten, ""};
    const int digits[] = {n / 1000, n / 100 % 10, n / 10 % 10, n % 10};
    QString out;
    bool started = false, gap = false;
    for (int i = 0; i < 4; ++i) {
        const int d = digits[i];
        if (d == 0) {
            // A zero is remembered only once a digit has been said, so leading zeros leave no
            // trace. The gap word is written when a later digit appears: 6008 gets one 零 for its
            // two zeros, and 6000 gets none.
            gap = started;
            continue;
        }
        if (gap && c.gapZero)
            out += u(c.gapZero);
        gap = false;
        // The leading 1 of 千, 百 and 十 is silent in Japanese and Korean ("千", "百", "十五");
        // Chinese says it except for a 十 that opens the number ("十五", but "一百一十").
        const bool silentOne = d == 1 && i < 3 && (!c.gapZero || (i == 2 && !started && !inner));
        if (!silentOne)
            out += u(c.digits[d]);
        out += u(units[i]);
        started = true;
    }
    return out;
}

// Splits n into groups of four digits, not three: 60048 has groups 0, 6 and 48 and reads 六万零四十八 in
// Chinese. Zero has no group to say and is answered first.
QString cjkCardinal(qint64 n, const CjkNumerals& c) {
    if (n == 0)
        return u(c.digits[0]);
    const int groups[] = {int(n / 100000000), int(n / 10000 % 10000), int(n % 10000)};
    const char* const names[] = {c.hundredMillion, c.myriad, ""};
    QString out;
    bool started = false;
    bool pendingZero = false;
    for (int i = 0; i < 3; ++i) {
        const int g = groups[i];
        if (g == 0) {
            pendingZero = started;
            continue;
        }
        // Chinese marks a hole between groups in two cases: a whole group was zero, as in
        // 100000005 (一亿零五), or this group has no thousands digit, as in 10005 (一万零五).
        // cjkBelow10000 ignores its own leading zeros, so the second case has to be caught here.
        if (started && c.gapZero && (pendingZero || g < 1000))
            out += u(c.gapZero);
        pendingZero = false;
        // Korean says 10000 as 만 without 일. The exception covers just the myriad group when it is
        // exactly 1; 20000 and the 억 group go through the normal path.
        if (g == 1 && i == 1 && !c.leadingOne)
            out += u(names[i]);
        else
            out += cjkBelow10000(g, c, started) + u(names[i]);
        started = true;
    }
    return out;
}

// ---- Arabic: groups joined by "و", the counted noun in its number form --------------------------

const char* const kArOnes[] = {"صفر",  "واحد", "اثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة",
                               "عشرة", "أحد عشر", "اثنا عشر"};
const char* const kArTens[] = {"", "", "عشرون", "ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
const char* const kArHundreds[] = {"",       "مئة",    "مئتان",  "ثلاثمئة", "أربعمئة",
                                   "خمسمئة", "ستمئة",  "سبعمئة", "ثمانمئة", "تسعمئة"};

// 0 to 12 are table entries, 13 to 19 are the unit followed by the word for ten, and from 20 the
// unit comes before the ten with "و" between them, the reverse of most languages here.
QString arBelow100(int n) {
    if (n <= 12)
        return u(kArOnes[n]);
    if (n < 20)
        return u(kArOnes[n - 10]) + u(" عشر");
    const QString tens = u(kArTens[n / 10]);
    return n % 10 ? u(kArOnes[n % 10]) + u(" و") + tens : tens;
}

QString arBelow1000(int n) {
    const int h = n / 100, r = n % 100;
    if (!h)
        return arBelow100(r);
    return r ? u(kArHundreds[h]) + u(" و") + arBelow100(r) : u(kArHundreds[h]);
}

// One, two, three to ten, and eleven onwards each count a thousand or a million differently.
QString arScaled(int n, const char* one, const char* two, const char* few, const char* many) {
    if (n == 1)
        return u(one);
    if (n == 2)
        return u(two);
    if (n <= 10)
        return arBelow1000(n) + QLatin1Char(' ') + u(few);
    return arBelow1000(n) + QLatin1Char(' ') + u(many);
}

// Each group that is not zero becomes a part, and the separator ends in "و" with no blank after
// it, so the conjunction attaches to the next word. For 0 the list is still empty and the word for
// zero is added.
QString arCardinal(qint64 n) {
    const int millions = int(n / 1000000), thousands = int(n / 1000 % 1000), rest = int(n % 1000);
    QStringList parts;
    if (millions)
        parts << arScaled(millions, "مليون", "مليونان", "ملايين", "مليون");
    if (thousands)
        parts << arScaled(thousands, "ألف", "ألفان", "آلاف", "ألف");
    if (rest || parts.isEmpty())
        parts << arBelow1000(rest);
    return parts.join(u(" و"));
}

// ---- The language table -------------------------------------------------------------------------

struct Language {
    const char* code;
    QString (*cardinal)(qint64);
    const char* decimal; // the word between the whole part and the digits read one by one
    const char* minus;
    const char* plus;
    bool spaced; // words parted by blanks (every language here but Chinese and Japanese)
};

// The table holds plain functions that take just the number, so these three bind cjkCardinal to
// its set of numerals.
QString zhCardinal(qint64 n) { return cjkCardinal(n, kZh); }
QString jaCardinal(qint64 n) { return cjkCardinal(n, kJa); }
QString koCardinal(qint64 n) { return cjkCardinal(n, kKo); }

// English has no row, so the lookup returns null for it: spellNumbers hands such lines back as
// they are, and cardinal has to test for "en" before it looks here. A new language needs a row
// with all its words, and rules for nouns or counters go into the functions below.
const Language kLanguages[] = {
    {"de", deCardinal, "Komma", "minus", "plus", true},
    {"fr", frCardinal, "virgule", "moins", "plus", true},
    {"es", esCardinal, "coma", "menos", "más", true},
    {"pt", ptCardinal, "vírgula", "menos", "mais", true},
    {"it", itCardinal, "virgola", "meno", "più", true},
    {"zh", zhCardinal, "点", "负", "正", false},
    {"ja", jaCardinal, "点", "マイナス", "プラス", false},
    {"ko", koCardinal, "점", "마이너스", "플러스", true},
    {"ar", arCardinal, "فاصلة", "سالب", "موجب", true},
};

// The code must match exactly, in lower case and without a region: "de" is found, "de_DE" is not.
// The pointer leads into a static table, so callers do not own it.
const Language* languageOf(const QString& locale) {
    for (const Language& l : kLanguages)
        if (locale == QLatin1String(l.code))
            return &l;
    return nullptr;
}

// Chinese counts two of something with 两 ("两手", "两千"), the digit two otherwise.
QString zhTwoBeforeMeasure(const QString& words, QChar next) {
    // Compares the whole number word, so 2 before 手 becomes 两手 while 12 stays 十二手. `next` is the
    // first character after the number that is not a blank.
    static const QString kMeasures = QStringLiteral("手个次分秒天张倍份");
    if (words == QString::fromUtf8("二") && kMeasures.contains(next))
        return QString::fromUtf8("两");
    return words;
}

// Korean counts with two sets of numbers. The desk's own units take the Sino-Korean ones:
// contracts (이 계약), ticks (오 틱), points, shares (백 주), minutes (삼십 분), seconds, days,
// months (삼 개월), percent. Hours, pieces and people take the native ones up to 99 (세 시간,
// 두 개, 다섯 명, 스무 개); from 100 on the count is Sino-Korean again.
QString koNativeBeforeCounter(const QString& words, qint64 n, const QString& rest) {
    static const char* const kNativeCounters[] = {"시간", "개", "명"};
    bool counted = false;
    for (const char* c : kNativeCounters)
        counted = counted || rest.startsWith(QString::fromUtf8(c));
    // 개월 (months) begins with 개 and would pass as the counter for pieces, so it is excluded by
    // name. Both tests need just two characters of `rest`.
    if (!counted || rest.startsWith(QString::fromUtf8("개월")) || n < 1 || n > 99)
        return words;
    static const char* const kOnes[] = {"", "한", "두", "세", "네", "다섯", "여섯", "일곱", "여덟", "아홉"};
    static const char* const kTens[] = {"", "열", "스물", "서른", "마흔", "쉰", "예순", "일흔", "여든", "아흔"};
    // Tens and ones are simply joined, with a blank entry where one is missing: 21 is 스물 plus 한,
    // and 3 is 세 alone.
    const int tens = int(n / 10), ones = int(n % 10);
    if (tens == 2 && ones == 0)
        return QString::fromUtf8("스무"); // 스물 drops its last sound before a counter
    return QString::fromUtf8(kTens[tens]) + QString::fromUtf8(kOnes[ones]);
}

// "One" before a noun agrees with it: "ein Dollar" and "eine Minute", not "eins Dollar"; "un
// dólar", "una hora", "veintiún contratos"; "un dollaro", "una posizione"; "une minute"; "uma
// hora". A German noun is known by its capital; elsewhere only the desk's own nouns are taken,
// so "uno de cinco" stays as it is said.
QString oneBeforeNoun(const QString& words, const QString& locale, const QString& rest) {
    // Takes the run of letters and apostrophes at the start of `rest` as the noun. If a digit, a
    // sign or the end of the line comes first, there is nothing to agree with and the number
    // stays.
    qsizetype end = 0;
    while (end < rest.size() && (rest.at(end).isLetter() || rest.at(end) == u'\''))
        ++end;
    const QString noun = rest.left(end);
    if (noun.isEmpty())
        return words;
    const auto among = [&noun](std::initializer_list<const char*> list) {
        for (const char* w : list)
            if (noun.compare(QString::fromUtf8(w), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (locale == QLatin1String("de")) {
        // Tests the end of the word, so 101 agrees too: "einhunderteins" before "Dollar" becomes
        // "einhundertein". Capitalised nouns outside the feminine list get the form without e.
        if (!words.endsWith(QLatin1String("eins")) || !noun.at(0).isUpper())
            return words;
        const bool feminine = among({"Minute", "Stunde", "Sekunde", "Aktie", "Order", "Position", "Woche", "Kerze",
                                     "Million", "Milliarde", "Einheit", "Prozentstelle"});
        return words.chopped(1) + (feminine ? QStringLiteral("e") : QString());
    }
    if (locale == QLatin1String("es")) {
        if (!words.endsWith(QLatin1String("uno")))
            return words;
        // Replacing the last o covers compound numbers as well: 21 before "horas" is "veintiuna",
        // and 31 is "treinta y una".
        if (among({"acción", "acciones", "hora", "horas", "orden", "órdenes", "posición", "posiciones", "semana",
                   "semanas", "operación", "operaciones", "vela", "velas", "barra", "barras"}))
            return words.chopped(1) + QLatin1Char('a');
        if (!among({"dólar", "dólares", "contrato", "contratos", "tick", "ticks", "punto", "puntos", "lote", "lotes",
                    "minuto", "minutos", "segundo", "segundos", "día", "días", "mes", "meses", "año", "años",
                    "nivel", "niveles", "euro", "euros"}))
            return words;
        return words == QLatin1String("veintiuno") ? QString::fromUtf8("veintiún") : words.chopped(1);
    }
    if (locale == QLatin1String("it")) {
        // Unlike the other languages, Italian changes just the bare 1; "ventuno" and larger
        // numbers keep their form before a noun.
        if (words != QLatin1String("uno"))
            return words;
        // The order matters: feminine nouns first, then known masculine ones, then the small words
        // that are not nouns. What is left is treated as a noun and judged by its sound, so a
        // feminine noun must be in this first list to get "una".
        if (among({"azione", "ora", "posizione", "settimana", "operazione", "candela", "barra"}))
            return QStringLiteral("una");
        if (among({"dollaro", "contratto", "tick", "punto", "lotto", "minuto", "secondo", "giorno", "mese", "anno",
                   "livello", "euro"}))
            return QStringLiteral("un");
        // Any other noun, a ticker included ("long un ES", "su un trade"), takes "un" as its
        // article does, but "uno" before s and a consonant, z, gn, ps, x and y ("uno SPY"); a
        // word that counts nothing ("uno di cinque", "uno per cento") keeps the number.
        if (among({"a", "e", "o", "di", "da", "in", "su", "per", "con", "tra", "fra", "contro", "virgola"}))
            return words;
        // The sound rule looks at the first two letters in lower case: "SPY" has s and then a
        // consonant and keeps "uno", "ES" begins with a vowel and takes "un".
        const QString n = noun.toLower();
        const bool impure = (n.size() > 1 && n.at(0) == u's' && !QStringLiteral("aeiou").contains(n.at(1))) ||
                            n.startsWith(u'z') || n.startsWith(QLatin1String("gn")) || n.startsWith(QLatin1String("ps")) ||
                            n.startsWith(u'x') || n.startsWith(u'y');
        return impure ? words : QStringLiteral("un");
    }
    if (locale == QLatin1String("fr")) {
        if (!words.endsWith(QLatin1String("un")))
            return words;
        return among({"minute", "minutes", "heure", "heures", "action", "actions", "position", "positions", "semaine",
                      "semaines", "opération", "opérations", "seconde", "secondes", "bougie", "bougies", "barre",
                      "barres"})
                   ? words + QLatin1Char('e')
                   : words;
    }
    if (locale == QLatin1String("pt")) {
        if (!words.endsWith(QLatin1String("um")))
            return words;
        return among({"ação", "ações", "hora", "horas", "ordem", "ordens", "posição", "posições", "semana", "semanas",
                      "operação", "operações", "barra", "barras", "vela", "velas"})
                   ? words.chopped(1) + QStringLiteral("ma")
                   : words;
    }
    return words;
}

// English number words, by value: 0 to 19, then the tens.
const char* const kEnOnes[] = {"zero",    "one",     "two",     "three",     "four",     "five",    "six",
                               "seven",   "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                               "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kEnTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// Returns -1 for an unknown word, since 0 is a real value ("zero"). The second loop starts at 2
// because ten and the teens are in the first table.
int englishValue(const QString& word) {
    for (int i = 0; i < 20; ++i)
        if (word == QLatin1String(kEnOnes[i]))
            return i;
    for (int i = 2; i < 10; ++i)
        if (word == QLatin1String(kEnTens[i]))
            return i * 10;
    return -1;
}

} // namespace

// Reads tokens from left to right. `current` collects the group being said and `total` the
// finished thousands: "six thousand forty-eight" moves 6000 into `total`, then adds 40 and 8.
// Spaces and hyphens split alike. An unknown word, "million" and "and" among them, makes the whole
// result empty.
QString digitsOfEnglishWords(const QString& words) {
    QString text = words.trimmed().toLower();
    if (text.startsWith(QLatin1String("the ")))
        text = text.mid(4);
    const QStringList tokens = text.split(QRegularExpression(QStringLiteral("[ -]+")), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return QString();
    qint64 total = 0, current = 0;
    bool any = false, leadingZero = false, inFraction = false;
    QString fraction;
    for (const QString& t : tokens) {
        if (inFraction) {
            const int v = englishValue(t);
            // After "point" each word must be a single digit; "twenty" there rejects the text. The
            // digits are kept as text, so the zero in "point zero five" survives as "05".
            if (v < 0 || v > 9)
                return QString();
            fraction += QChar(u'0' + v);
            continue;
        }
        if (t == QLatin1String("point")) {
            if (!any)
                return QString();
            inFraction = true;
        } else if (t == QLatin1String("oh") && !any) {
            // "oh" counts as a leading zero only before the first number word, and does not set
            // `any`, so "oh" by itself gives an empty result. After a number it falls through to
            // englishValue, which does not know it.
            leadingZero = true;
        } else if (t == QLatin1String("hundred") && any) {
            // Multiplies what has been said so far, so counts above nine work: "seventy-eight
            // hundred" is 78 × 100 = 7800. Without a number in front, "hundred" reaches
            // englishValue and the text is rejected.
            current *= 100;
        } else if (t == QLatin1String("thousand") && any) {
            total += current * 1000;
            current = 0;
        } else {
            const int v = englishValue(t);
            if (v < 0)
                return QString();
            current += v;
            any = true;
        }
    }
    // Rejects a text with no number word and one that stops right after "point".
    if (!any || (inFraction && fraction.isEmpty()))
        return QString();
    QString out = (leadingZero ? QStringLiteral("0") : QString()) + QString::number(total + current);
    return fraction.isEmpty() ? out : out + QLatin1Char('.') + fraction;
}

namespace {

// As English writes a count: "twenty-one", "one hundred five", "six thousand forty-eight".
QString enCardinal(qint64 n) {
    // Expects n from 0 to kLimit, which cardinal ensures; a negative n would index in front of the
    // table.
    if (n < 20)
        return QLatin1String(kEnOnes[n]);
    if (n < 100)
        return n % 10 ? QStringLiteral("%1-%2").arg(QLatin1String(kEnTens[n / 10]), QLatin1String(kEnOnes[n % 10]))
                      : QString(QLatin1String(kEnTens[n / 10]));
    // Recurses on the count of units and on the remainder, both smaller than v: 6048 gives "six
    // thousand" and then "forty-eight". No "and" is inserted, so digitsOfEnglishWords can read
    // counts below a million back.
    const auto part = [](qint64 v, qint64 unit, const char* name) {
        const qint64 rest = v % unit;
        const QString head = enCardinal(v / unit) + QLatin1Char(' ') + QLatin1String(name);
        return rest ? head + QLatin1Char(' ') + enCardinal(rest) : head;
    };
    if (n < 1000)
        return part(n, 100, "hundred");
    if (n < 1000000)
        return part(n, 1000, "thousand");
    return part(n, 1000000, "million");
}

} // namespace

QString cardinal(qint64 n, const QString& locale) {
    // Must come before the dispatch: the language functions narrow the groups to int and index
    // tables with them, relying on this range.
    if (n < 0 || n > kLimit)
        return QString::number(n);
    if (locale == QLatin1String("en"))
        return enCardinal(n);
    const Language* l = languageOf(locale);
    return l ? l->cardinal(n) : QString::number(n);
}

QString digitWord(int digit, const QString& locale) {
    if (digit < 0 || digit > 9)
        return QString();
    // English has no row here, so its digit comes back as a figure, unlike in cardinal.
    const Language* l = languageOf(locale);
    if (!l)
        return QString::number(digit);
    if (locale == QLatin1String("zh"))
        return u(kZh.digits[digit]);
    if (locale == QLatin1String("ja"))
        return u(kJa.digits[digit]);
    if (locale == QLatin1String("ko"))
        return u(kKo.digits[digit]);
    return l->cardinal(digit);
}

QString spellNumbers(const QString& line, const QString& locale) {
    // Works through the line match by match. The cardinal is formed first, then fitted to the
    // counter or noun that follows, then the fraction and the sign are put around it. The fitting
    // steps compare against the bare cardinal, so they must run before anything is added to it.
    const Language* l = languageOf(locale);
    if (!l)
        return line;
    // A sign only when it touches the digits; thousands commas only in groups of three; a
    // placeholder ("%1") and a range ("3-4") are not numbers to say.
    static const QRegularExpression kNumber(
        QStringLiteral("(?<![A-Za-z0-9_.,%\\-])([-+\\x{2212}]?)(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.(\\d+))?(?![A-Za-z0-9_]|-\\d)"));
    // `at` is the position up to which the line has been copied. A match that is skipped with
    // `continue` leaves it alone, so the skipped text is carried over unchanged with the next
    // copy.
    QString out;
    qsizetype at = 0;
    auto it = kNumber.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString sign = m.captured(1);
        if (!sign.isEmpty() && m.capturedStart(1) > 0 && !line.at(m.capturedStart(1) - 1).isSpace() &&
            line.at(m.capturedStart(1) - 1) != u'(')
            continue; // a hyphen inside a word or a range ("3-4") is not a sign
        QString whole = m.captured(2);
        whole.remove(QLatin1Char(','));
        bool ok = false;
        const qint64 value = whole.toLongLong(&ok);
        // toLongLong reports failure for a digit run too long for 64 bits. Such a number, like one
        // above kLimit, stays in digits.
        if (!ok || value > kLimit)
            continue;
        const QString sep = l->spaced ? QStringLiteral(" ") : QString();
        QString words = l->cardinal(value);
        // Native numbers are for plain counts, so a sign or a decimal part rules them out. Blanks
        // are skipped, and two characters are passed on, the length of the longest counter: both
        // "3시간" and "3 시간" match.
        if (locale == QLatin1String("ko") && m.captured(3).isEmpty() && sign.isEmpty()) {
            qsizetype k = m.capturedEnd(0);
            while (k < line.size() && line.at(k).isSpace())
                ++k;
            words = koNativeBeforeCounter(words, value, line.mid(k, 2));
        }
        // Agreement needs a whole number and at least one blank before the noun. A written ".00"
        // also prevents it, although those zeros are not spoken later. 24 characters are enough
        // for the listed nouns.
        if (m.captured(3).isEmpty()) {
            qsizetype k = m.capturedEnd(0);
            while (k < line.size() && line.at(k) == u' ')
                ++k;
            if (k > m.capturedEnd(0))
                words = oneBeforeNoun(words, locale, line.mid(k, 24));
        }
        if (locale == QLatin1String("zh") && m.captured(3).isEmpty()) {
            const qsizetype after = m.capturedEnd(0);
            qsizetype k = after;
            while (k < line.size() && line.at(k).isSpace())
                ++k;
            if (k < line.size())
                words = zhTwoBeforeMeasure(words, line.at(k));
        }
        // A fraction of zeros only is not said ("6050.00" is "sechstausendfünfzig"), as an English
        // desk says no "point" for it; any other fraction is read digit by digit.
        const bool fraction = m.captured(3).contains(QRegularExpression(QStringLiteral("[1-9]")));
        // In German ".75" adds " Komma sieben fünf"; in Chinese and Japanese `sep` is empty and
        // the words run together. Once one digit is not zero, all are read, so ".50" is "fünf
        // null".
        if (fraction) {
            QStringList digits;
            for (QChar c : m.captured(3))
                digits << digitWord(c.digitValue(), locale);
            words += sep + u(l->decimal) + sep + digits.join(sep);
        }
        // A sign that is neither plus nor empty is a hyphen or the minus sign U+2212, and both are
        // read with the same word.
        if (sign == QLatin1String("+"))
            words = u(l->plus) + sep + words;
        else if (!sign.isEmpty())
            words = u(l->minus) + sep + words;
        out += line.mid(at, m.capturedStart(0) - at) + words;
        at = m.capturedEnd(0);
    }
    // A replaced number moves `at` past at least one digit, so 0 here means that nothing was
    // replaced.
    if (at == 0)
        return line;
    out += line.mid(at);
    return out;
}

} // namespace quorvane::desknumbers
