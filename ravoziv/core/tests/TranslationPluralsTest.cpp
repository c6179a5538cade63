// Plural forms of texts with a count: the CLDR category of a count per locale, and the shipped
// rows a count picks in Arabic (six categories), Spanish (one and other) and Japanese (none).
#include "TranslationTestSupport.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"

#include <QStringList>
#include <QtGlobal>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// pluralCategory takes the locale code as an argument, so this test needs neither a
// TranslationScope nor a current locale.
TEST(TranslationPlurals, CategoriesFollowTheLocalesCardinalRules) {
    using C = PluralCategory;
    struct Case {
        const char* code;
        qint64 count;
        C category;
    };
    // Arabic goes by the last two digits once past the small counts: 103 ends in 03 and is Few,
    // 111 ends in 11 and is Many, while 100 and 102 end in 00 and 02 and are Other, although 0 and
    // 2 themselves are Zero and Two. The sign is dropped, so -3 counts as 3. Spanish and Italian
    // add Many for whole millions, which is why 1000000 and 2000000 are listed beside the small
    // counts.
    const Case cases[] = {
        {"ar", 0, C::Zero},    {"ar", 1, C::One},        {"ar", 2, C::Two},    {"ar", 3, C::Few},
        {"ar", 10, C::Few},    {"ar", 11, C::Many},      {"ar", 99, C::Many},  {"ar", 100, C::Other},
        {"ar", 102, C::Other}, {"ar", 103, C::Few},      {"ar", 111, C::Many}, {"ar", -3, C::Few},
        {"ja", 1, C::Other},   {"zh", 1, C::Other},      {"ko", 0, C::Other},  {"de", 1, C::One},
        {"de", 0, C::Other},   {"es", 1, C::One},        {"es", 0, C::Other},  {"es", 1000000, C::Many},
        {"fr", 0, C::One},     {"fr", 1, C::One},        {"fr", 2, C::Other},  {"pt", 0, C::One},
        {"it", 0, C::Other},   {"it", 2000000, C::Many}, {"en", 1, C::One},    {"en", 0, C::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pluralCategory(QString::fromLatin1(c.code), c.count), c.category) << c.code << " " << c.count;
}

// A count from a reply (the dark-pool prints of a week) picks its form by its rounded value; one
// that is no number or beyond any count reads as a plural, never as a form an undefined
// conversion happened to give.
TEST(TranslationPlurals, ACountFromOutsideIsRoundedOrReadAsMany) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double count;
        qint64 whole;
    } cases[] = {{1.0, 1}, {1.4, 1}, {0.6, 1}, {2.5, 3}, {0.0, 0}, {-3.0, -3}, {1e308, 1000000000000000},
                 {-1e308, 1000000000000000}, {nan, 1000000000000000}, {1e15, 1000000000000000},
                 {std::numeric_limits<double>::infinity(), 1000000000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(pluralCountOf(c.count), c.whole) << c.count;
    // trCount returns the chosen text with its %1 still open, so the marker is part of what is
    // expected here. 1e308 becomes 1e15 and takes the plural; 1.2 rounds to 1 and takes the
    // singular. The test sets no locale of its own and expects the English texts back, so it
    // relies on English being current.
    EXPECT_EQ(trCount("%1 print", "%1 prints", pluralCountOf(1e308)), QStringLiteral("%1 prints"));
    EXPECT_EQ(trCount("%1 print", "%1 prints", pluralCountOf(1.2)), QStringLiteral("%1 print"));
}

// These expectations quote the shipped rows word for word, so rewording one of those rows means
// changing the text here too.
TEST(TranslationPlurals, ShippedRowsGiveEachCountItsForm) {
    testsupport::TranslationScope scope;
    struct Case {
        const char* code;
        qint64 count;
        const char* shown; // the text for the count, after arg()
    };
    // Each Arabic count stands for one category: 0 Zero, 1 One, 2 Two, 3 Few, 11 Many, 100 Other.
    // For 1 and 2 the row holds no figure at all, since the noun already says the number. Japanese
    // gives 1 and 3 the same sentence, and English reads 0 as a plural.
    const Case cases[] = {
        // Arabic: zero and the hundreds take the singular, one and two say the count in words,
        // 3-10 the plural, 11-99 the singular in the accusative.
        {"ar", 0, "أغلقت 0 صفقة"},
        {"ar", 1, "أغلقت صفقة واحدة"},
        {"ar", 2, "أغلقت صفقتين"},
        {"ar", 3, "أغلقت 3 صفقات"},
        {"ar", 11, "أغلقت 11 صفقةً"},
        {"ar", 100, "أغلقت 100 صفقة"},
        {"ja", 1, "1 件のトレードを決済しました"},
        {"ja", 3, "3 件のトレードを決済しました"},
        {"en", 1, "You closed 1 trade"},
        {"en", 0, "You closed 0 trades"},
    };
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        // trCountArg picks the row and fills the count in one step, and it copes with a row that
        // has no %1. That matters for the Arabic 1 and 2, where a plain arg() on the chosen row
        // would find no marker to replace.
        EXPECT_EQ(trCountArg("You closed %1 trade", "You closed %1 trades", c.count), QString::fromUtf8(c.shown))
            << c.code << " " << c.count;
    }
    // Spanish had one form for every count of a level's tests.
    setCurrentLocale(QStringLiteral("es"));
    // The index is the count: spanish[0] is the text for 0. Spanish takes One for 1 alone, so 0
    // reads "pruebas" like 2. These three rows keep their %1, which is what lets the loop call
    // arg(n) on the result of trCount directly.
    const char* const spanish[] = {"0 pruebas", "1 prueba", "2 pruebas"};
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(trCount("%1 test", "%1 tests", n).arg(n), QString::fromUtf8(spanish[n])) << n;
    // French and Portuguese read zero in the singular; a study's count of matches said "0
    // CORRESPONDANCES".
    const Case zeroSingular[] = {
        {"fr", 0, "0 CORRESPONDANCE"},  {"fr", 1, "1 CORRESPONDANCE"},   {"fr", 2, "2 CORRESPONDANCES"},
        {"pt", 0, "0 CORRESPONDÊNCIA"}, {"pt", 2, "2 CORRESPONDÊNCIAS"}, {"ar", 2, "تطابقان"},
    };
    // For 0 the French and Portuguese category is One, so the text is looked up in the singular
    // form although English would say "0 MATCHES". The Arabic 2 is again a single word without a
    // figure.
    for (const Case& c : zeroSingular) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(trCountArg("%1 MATCH", "%1 MATCHES", c.count), QString::fromUtf8(c.shown))
            << c.code << " " << c.count;
    }
    // A text shown for two or more only keeps its one plural English and still takes the
    // Arabic dual and the 11-99 form.
    setCurrentLocale(QStringLiteral("ar"));
    // The same pointer is passed as singular and plural, so the English gives no hint of the count
    // and the form has to come from the category's row. The marker %1 stands twice in the text;
    // one arg() call would fill both places, but the checks below look at the unfilled text and
    // therefore begin with "%1".
    const char* selected = "%1 trades selected — the editor edits the current row only. Right-click to tag all %1, "
                           "or Ctrl+D to copy the row above's tags.";
    EXPECT_TRUE(trCount(selected, selected, 2).startsWith(QString::fromUtf8("%1 صفقتان"))) << "dual";
    EXPECT_TRUE(trCount(selected, selected, 11).startsWith(QString::fromUtf8("%1 صفقةً"))) << "11-99";
    // The space at the end of this prefix is needed. The 11-99 form is the same word followed by a
    // combining vowel mark, so without the space the prefix would match that form too and the
    // check could not tell 100 from 11.
    EXPECT_TRUE(trCount(selected, selected, 100).startsWith(QString::fromUtf8("%1 صفقة "))) << "hundreds";
}

// Count texts whose message had a form left empty: a count of that category read another
// form's words ("1 Schutz-Stops aktiv", an Arabic dual of days read "2 يوم").
TEST(TranslationPlurals, EveryFormOfAShippedCountTextHasItsWords) {
    testsupport::TranslationScope scope;
    // English has one wording here whatever the count, so it is passed as both singular and
    // plural. German, Spanish and Italian still need a wording of their own for 1: "1 Schutz-Stop
    // aktiv", not "Schutz-Stops".
    const char* const stops = "%1 protective stops working - trailing needs exactly one";
    const struct {
        const char* code;
        const char* singular;
        const char* plural;
        qint64 count;
        const char* shown;
    } cases[] = {
        {"de", stops, stops, 1, "1 Schutz-Stop aktiv - Trailing braucht genau einen"},
        {"es", stops, stops, 1, "1 stop de protección activo - el trailing necesita exactamente uno"},
        {"it", stops, stops, 1, "1 stop di protezione attivo - il trailing ne richiede esattamente uno"},
        {"ar", "%1 DAY", "%1 DAY", 2, "يومان"},
        {"ar", "%1 DAY", "%1 DAY", 3, "3 أيام"},
        {"ar", "%1 DAY", "%1 DAY", 11, "11 يومًا"},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        // The left side is a std::string, so == compares characters although the right side is a
        // const char*. As UTF-8 text gtest can also print it readably when a case fails.
        EXPECT_EQ(trCountArg(c.singular, c.plural, c.count).toStdString(), c.shown) << c.code << " " << c.plural;
    }
    // Ends on English, so that a locale chosen in the loop is not the last one set by this test.
    setCurrentLocale(QStringLiteral("en"));
}

// Texts of the panels that count things, with the rows the terminal ships: Arabic's six
// categories, French's singular zero, Japanese's one form.
TEST(TranslationPlurals, PanelCountsTakeTheirLocalesForms) {
    testsupport::TranslationScope scope;
    // A singular and plural pair exactly as a panel passes it. The English strings are lookup
    // keys, so a changed space or separator here would no longer find its row and the English text
    // would be compared with the translation.
    struct Text {
        const char* one;
        const char* other;
    };
    const Text symbols{"%1 SYMBOL", "%1 SYMBOLS"};
    const Text speeches{"%1 speech", "%1 speeches"};
    // The count sits inside the phrase, not at its start. Arabic folds it into the noun for 1 and
    // 2 ("last week", "last two weeks") and writes the figure from 3 on, so the same text is shown
    // with and without a number.
    const Text weeks{"TREND \u00b7 LAST %1 WEEK", "TREND \u00b7 LAST %1 WEEKS"};
    const Text slices{"Cancelled \u2014 %1 slice remaining", "Cancelled \u2014 %1 slices remaining"};
    const Text hours{"%1 hour", "%1 hours"};
    // Counted phrases a sentence with two counts is built from, each count in its own form.
    const Text panels{"%1 panel", "%1 panels"};
    const Text monitors{"across %1 monitor", "across %1 monitors"};
    // The preposition belongs to the counted phrase and not to the sentence around it, because
    // some languages join it to the noun. Arabic writes it as a prefix of the noun for 1 and 2,
    // but as a separate piece before the figure for 11, so no fixed "for" in an outer row could
    // serve all three.
    const Text positions{"for %1 position", "for %1 positions"};
    const Text images{"%1 image", "%1 images"};
    // The English singular spells its 1 out and has no marker, while the plural has %1. Both must
    // lead to the same family of rows: Arabic says 1 and 2 in words, and 4 is Few and gets its
    // figure back.
    const Text bricks{"Renko, 1 point bricks", "Renko, %1 point bricks"};
    struct Case {
        // Points at one of the pairs declared above, so those must stay alive, and in place, for
        // as long as the table is read. Sharing them keeps the keys of many rows identical.
        const Text* text;
        const char* code;
        qint64 count;
        const char* shown;
    };
    // The Arabic blocks run through 0, 1, 2, 3, 11 and 100 to reach each of the six categories
    // once. French needs 0, 1 and 2, since 0 and 1 share a form; German needs a one and a many;
    // Japanese gets two counts to show that its form does not change.
    const Case cases[] = {
        {&symbols, "ar", 0, "0 رمز"},
        {&symbols, "ar", 1, "رمز واحد"},
        {&symbols, "ar", 2, "رمزان"},
        {&symbols, "ar", 3, "3 رموز"},
        {&symbols, "ar", 11, "11 رمزًا"},
        {&symbols, "ar", 100, "100 رمز"},
        {&speeches, "ar", 0, "0 خطاب"},
        {&speeches, "ar", 1, "خطاب واحد"},
        {&speeches, "ar", 2, "خطابان"},
        {&speeches, "ar", 3, "3 خطابات"},
        {&speeches, "ar", 11, "11 خطابًا"},
        {&speeches, "ar", 100, "100 خطاب"},
        {&weeks, "ar", 0, "الاتجاه · آخر 0 أسبوع"},
        {&weeks, "ar", 1, "الاتجاه · آخر أسبوع"},
        {&weeks, "ar", 2, "الاتجاه · آخر أسبوعين"},
        {&weeks, "ar", 3, "الاتجاه · آخر 3 أسابيع"},
        {&weeks, "ar", 11, "الاتجاه · آخر 11 أسبوعًا"},
        {&weeks, "ar", 100, "الاتجاه · آخر 100 أسبوع"},
        {&symbols, "fr", 0, "0 SYMBOLE"},
        {&symbols, "fr", 1, "1 SYMBOLE"},
        {&symbols, "fr", 2, "2 SYMBOLES"},
        {&slices, "fr", 0, "Annulé — 0 tranche restante"},
        {&slices, "fr", 1, "Annulé — 1 tranche restante"},
        {&slices, "fr", 2, "Annulé — 2 tranches restantes"},
        {&hours, "fr", 0, "0 heure"},
        {&hours, "fr", 2, "2 heures"},
        {&symbols, "ja", 1, "1 銘柄"},
        {&symbols, "ja", 5, "5 銘柄"},
        {&hours, "ja", 1, "1 時間"},
        {&hours, "ja", 5, "5 時間"},
        {&slices, "de", 1, "Storniert — 1 Slice verbleibend"},
        {&slices, "de", 4, "Storniert — 4 Slices verbleibend"},
        {&panels, "ar", 1, "لوحة واحدة"},
        {&panels, "ar", 2, "لوحتان"},
        {&panels, "ar", 11, "11 لوحةً"},
        {&monitors, "ar", 1, "عبر شاشة واحدة"},
        {&monitors, "ar", 2, "عبر شاشتين"},
        {&monitors, "ar", 11, "عبر 11 شاشةً"},
        {&positions, "ar", 1, "لمركز واحد"},
        {&positions, "ar", 2, "لمركزين"},
        {&positions, "ar", 11, "لـ 11 مركزًا"},
        {&images, "ar", 1, "صورة واحدة"},
        {&images, "ar", 2, "صورتان"},
        {&images, "ar", 11, "11 صورةً"},
        {&bricks, "ar", 1, "رينكو، قوالب بنقطة واحدة"},
        {&bricks, "ar", 2, "رينكو، قوالب بنقطتين"},
        {&bricks, "ar", 4, "رينكو، قوالب بـ 4 نقاط"},
        {&panels, "fr", 0, "0 panneau"},
        {&panels, "fr", 2, "2 panneaux"},
        {&monitors, "fr", 0, "sur 0 écran"},
        {&monitors, "fr", 2, "sur 2 écrans"},
        {&positions, "fr", 0, "pour 0 position"},
        {&positions, "fr", 2, "pour 2 positions"},
        {&images, "fr", 0, "0 image"},
        {&images, "fr", 2, "2 images"},
        {&panels, "de", 1, "1 Panel"},
        {&panels, "de", 2, "2 Panels"},
        {&monitors, "de", 1, "auf 1 Monitor"},
        {&monitors, "de", 2, "auf 2 Monitoren"},
        {&positions, "de", 1, "für 1 Position"},
        {&positions, "de", 2, "für 2 Positionen"},
        {&images, "de", 1, "1 Bild"},
        {&images, "de", 2, "2 Bilder"},
    };
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(trCountArg(c.text->one, c.text->other, c.count), QString::fromUtf8(c.shown))
            << c.code << " " << c.count << " " << c.text->other;
    }
}

// A sentence with two counts takes each count's form from its own counted phrase (the dual of
// one beside the plural of the other), and a text that counts "N of M" agrees with the total
// while both numbers stay figures.
TEST(TranslationPlurals, ASentenceWithTwoCountsGivesEachItsForm) {
    testsupport::TranslationScope scope;
    // The two counts are resolved separately and then put into a translated frame, so each keeps
    // its own category: 11 panels on 3 monitors takes Many for the first phrase and Few for the
    // second. The frame is a row as well, which lets German move its verb to the end: "2 Panels
    // auf 1 Monitor abgedockt". The two-argument arg() replaces both markers in one pass, so text
    // from the first phrase is not scanned again for markers.
    const auto detached = [](qint64 panels, qint64 monitors) {
        return tr_("Detached %1 %2")
            .arg(trCountArg("%1 panel", "%1 panels", panels),
                 trCountArg("across %1 monitor", "across %1 monitors", monitors));
    };
    // Only the total chooses the form; the part is just a figure. trCount is used instead of
    // trCountArg because two numbers have to be filled, and both go in as strings in a single
    // arg() call. The chosen row must keep %1 and %2 in each form, including the Arabic dual,
    // which therefore reads "1 of 2" in figures beside a dual noun.
    const auto booking = [](qint64 done, qint64 total) {
        return trCount("booking… %1 of %2 fill", "booking… %1 of %2 fills", total)
            .arg(QString::number(done), QString::number(total));
    };
    struct Case {
        const char* code;
        qint64 first;  // panels; fills booked
        qint64 second; // monitors; fills in the file
        const char* shown;
    };
    // Mixed counts show that neither number leaks into the other's form. For Arabic 1 and 11 the
    // first phrase has no figure and the second has one; were a single category used for the whole
    // sentence, one of the two nouns would be wrong.
    const Case detachedCases[] = {
        {"en", 5, 1, "Detached 5 panels across 1 monitor"},
        {"en", 1, 2, "Detached 1 panel across 2 monitors"},
        {"de", 2, 1, "2 Panels auf 1 Monitor abgedockt"},
        {"de", 1, 3, "1 Panel auf 3 Monitoren abgedockt"},
        {"ar", 2, 2, "فُصلت لوحتان عبر شاشتين"},
        {"ar", 11, 3, "فُصلت 11 لوحةً عبر 3 شاشات"},
        {"ar", 1, 11, "فُصلت لوحة واحدة عبر 11 شاشةً"},
    };
    for (const Case& c : detachedCases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(detached(c.first, c.second), QString::fromUtf8(c.shown)) << c.code;
    }
    // The pairs are chosen so that part and total fall into different categories. In German 0 of 1
    // must read "Fill": the total 1 is One, while the part 0 would give the plural "Fills". In
    // Arabic 1 of 2 must take the dual of the total, not the singular of the part.
    const Case bookingCases[] = {
        {"en", 0, 1, "booking… 0 of 1 fill"},
        {"de", 0, 1, "buche… 0 von 1 Fill"},
        {"de", 1, 2, "buche… 1 von 2 Fills"},
        {"ar", 0, 1, "جارٍ التسجيل… 0 من 1 عملية تنفيذ"},
        {"ar", 1, 2, "جارٍ التسجيل… 1 من 2 عمليتي تنفيذ"},
        {"ar", 3, 5, "جارٍ التسجيل… 3 من 5 عمليات تنفيذ"},
    };
    for (const Case& c : bookingCases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(booking(c.first, c.second), QString::fromUtf8(c.shown)) << c.code;
    }
}

// A text whose English reads the same for every count has one row for both; French and
// Portuguese, whose "one" holds 0 and 1, read that form for a count of 1 as well, never the
// plural row ("1 AMBIGUS").
TEST(TranslationPlurals, ATextWithOneEnglishForEveryCountReadsItsOneFormForOne) {
    // This shows the shape of the row keys: the plural English alone is the general row, and the
    // same text followed by "|plural:" and a category name is the form for that category. With one
    // English text for both numbers, the singular's own key and the plural's key are the same, so
    // finding a row under it does not prove that the row is the singular.
    const QHash<QString, QString> fr{
        {QStringLiteral("%1 AMBIGUOUS"), QStringLiteral("%1 AMBIGUS")},
        {QStringLiteral("%1 AMBIGUOUS|plural:one"), QStringLiteral("%1 AMBIGU")},
    };
    const QHash<QString, QString> de{
        {QStringLiteral("%1 AMBIGUOUS"), QStringLiteral("%1 MEHRDEUTIGE")},
        {QStringLiteral("%1 AMBIGUOUS|plural:one"), QStringLiteral("%1 MEHRDEUTIGER")},
    };
    // The scope is given rows per locale code, so the outcome depends on these tables and not on
    // the shipped texts. No table is passed for English, and its case expects the English text
    // with the count filled in.
    testsupport::TranslationScope scope({{QStringLiteral("fr"), fr}, {QStringLiteral("de"), de}});
    struct Case {
        const char* code;
        qint64 count;
        const char* shown;
    };
    // French 1 is the telling case. A lookup that tried the singular's own key first would find
    // the general row and show "1 AMBIGUS"; the "|plural:one" row has to win because the two
    // English texts are equal. French 0 reaches the same row through its category, and 2 falls to
    // the general one.
    const Case cases[] = {
        {"fr", 0, "0 AMBIGU"},       {"fr", 1, "1 AMBIGU"},      {"fr", 2, "2 AMBIGUS"},
        {"de", 1, "1 MEHRDEUTIGER"}, {"de", 2, "2 MEHRDEUTIGE"}, {"en", 1, "1 AMBIGUOUS"},
    };
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(trCountArg("%1 AMBIGUOUS", "%1 AMBIGUOUS", c.count), QString::fromUtf8(c.shown))
            << c.code << " " << c.count;
    }
}

// A count written with decimals takes CLDR's category for such a number: a written fraction is
// "other" in Arabic, German and English, French and Portuguese read everything below 2 as
// "one", and a whole value written "3.0" keeps its own Arabic category.
TEST(TranslationPlurals, AWrittenFractionTakesItsLanguagesFractionForm) {
    using C = PluralCategory;
    struct Category {
        const char* code;
        double value;
        C category;
    };
    // With one decimal the category is that of the number as written, not as stored: 11.04 is
    // shown as "11.0", counts as a whole 11 and is Many, while 12.5 has a visible fraction and is
    // Other. Languages differ on a written "1.0": Spanish looks at the value and says One, but
    // German, Italian and English want a 1 without decimals and say Other. French and Portuguese
    // look at the whole part, so 1.5 and 1.9 are One.
    const Category categories[] = {
        {"ar", 12.5, C::Other}, {"ar", 2.5, C::Other}, {"ar", 3.0, C::Few},   {"ar", 2.0, C::Two},
        {"ar", 11.04, C::Many}, {"fr", 0.5, C::One},   {"fr", 1.5, C::One},   {"fr", 2.0, C::Other},
        {"pt", 1.9, C::One},    {"de", 1.0, C::Other}, {"de", 1.5, C::Other}, {"es", 1.0, C::One},
        {"es", 1.5, C::Other},  {"it", 1.0, C::Other}, {"ja", 1.0, C::Other}, {"en", 1.0, C::Other},
    };
    for (const Category& c : categories)
        EXPECT_EQ(pluralCategoryOfDecimal(QString::fromLatin1(c.code), c.value, 1), c.category)
            << c.code << " " << c.value;
    // Written with no decimals the number is whole.
    EXPECT_EQ(pluralCategoryOfDecimal(QStringLiteral("de"), 1.0, 0), C::One);

    // The periodogram's second period, through the shipped rows.
    testsupport::TranslationScope scope;
    // The period is stored as a double and written with one decimal in each case, so "3.0" and
    // "12.5" both test what the reader sees on screen.
    struct Case {
        const char* code;
        double period;
        const char* shown;
    };
    // Arabic 3.0 and 16.0 keep the forms of 3 and 16, while 12.5 falls back to the form for
    // fractions. French changes between 1.5 ("barre") and 2.5 ("barres"). German 1.0 reads "Bars"
    // where Spanish 1.0 reads "barra", as their categories for a written 1.0 differ.
    const Case cases[] = {
        {"ar", 12.5, "الثاني: 12.5 شمعة (k=4)"}, {"ar", 3.0, "الثاني: 3.0 شموع (k=4)"},
        {"ar", 16.0, "الثاني: 16.0 شمعةً (k=4)"}, {"fr", 1.5, "2e : 1.5 barre (k=4)"},
        {"fr", 2.5, "2e : 2.5 barres (k=4)"},    {"de", 1.0, "2.: 1.0 Bars (k=4)"},
        {"es", 1.0, "2.º: 1.0 barra (k=4)"},     {"ja", 2.5, "第2: 2.5 本 (k=4)"},
        {"en", 1.0, "2nd: 1.0 bars (k=4)"},
    };
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        // The 1 passed as decimals and the 1 in QString::number must agree, as the first picks the
        // form and the second writes the figure. With 0 decimals German would choose the form for
        // a plain 1 while the text still said "1.0". The chained arg() calls fill the lowest open
        // marker first: the period takes %1, then 4 takes %2.
        EXPECT_EQ(trCountDecimal("2nd: %1 bar (k=%2)", "2nd: %1 bars (k=%2)", c.period, 1)
                      .arg(QString::number(c.period, 'f', 1))
                      .arg(4),
                  QString::fromUtf8(c.shown))
            << c.code << " " << c.period;
    }
}

// Texts of the panels that were written in one form for every count, through the shipped rows
// and composed as the panels compose them: a sentence with several counts (the import summary,
// the sound pack's result), "N of M" whose verb agrees with the part and whose noun with the
// total (the drill's compliance), the sound lab's former "(s)" texts, and the counts of the symbol
// search, the gamma throttle, the debrief, the wind tunnel and the journal's boards, the
// back-test sweep, the dark pool's footer, the CSV import's one-sided warning and the activist
// filings' total.
TEST(TranslationPlurals, FormerlyFixedCountTextsTakeEachLocalesForms) {
    testsupport::TranslationScope scope;
    // One n drives four separate counts, and the row around them holds just the separators and the
    // full stop. Each phrase is looked up on its own, so the verb can change with the noun: the
    // Arabic rows use one verb form for 0 and another for 3. The four strings go in through one
    // arg() call, which fills the markers in a single pass.
    const auto imported = [](qint64 n) {
        return tr_("%1 · %2 · %3 · %4.")
            .arg(trCountArg("%1 fill imported", "%1 fills imported", n),
                 trCountArg("%1 duplicate skipped", "%1 duplicates skipped", n),
                 trCountArg("%1 round trip formed", "%1 round trips formed", n),
                 trCountArg("%1 open position", "%1 open positions", n));
    };
    const auto armed = [](qint64 n) {
        // With n = 0 the total becomes 2, giving "0 of 2 trips"; for other counts the total equals
        // n. That makes the two categories differ in the zero case: the outer text takes Zero in
        // Arabic while the inner phrase takes the dual.
        const qint64 total = n == 0 ? 2 : n; // every trip armed one, or none of two
        // Two lookups are nested. The outer one agrees with n, the trips that armed, and carries
        // the verb; the inner one agrees with the total and carries the noun. German 1 needs
        // "hatte" and 2 needs "hatten", and the inner phrase turns "Trip" into "Trips" by itself.
        return trCount("%1 %2 armed a protective stop", "%1 %2 armed a protective stop", n)
            .arg(QString::number(n), trCountArg("of %1 trip", "of %1 trips", total));
    };
    const auto manifest = [](qint64 n) {
        // The second phrase has one English wording for both numbers, yet it still needs forms:
        // French writes "ignorée ou rejetée" for 0 and the plural for 2. German happens to use the
        // same words for 1 and 2 there, so its first phrase is the one that shows the change.
        return tr_("Manifest applied: %1, %2.")
            .arg(trCountArg("%1 mapping written", "%1 mappings written", n),
                 trCountArg("%1 skipped or rejected", "%1 skipped or rejected", n));
    };
    const auto library = [](qint64 n) {
        // %2 is a slot for an optional ending and is filled with an empty string here. Because the
        // arg() calls are chained, each fills the lowest marker still open. A form that dropped %1
        // would send the count into %2 and leave nothing for the ending, so the Arabic rows keep
        // the figure even for 1 and 2 ("2" beside the dual noun), unlike the texts filled by
        // trCountArg.
        return trCount("%1 file in the library%2.", "%1 files in the library%2.", n).arg(n).arg(QString());
    };
    // The symbol search's status: the part agrees with its verb, the built-in total stays a figure.
    const auto matching = [](qint64 n) { return trCount("%1 of %2 match", "%1 of %2 match", n).arg(n).arg(69); };
    // The throttle's note counts its samples by the window of 120.
    const auto samples = [](qint64 window) {
        // The part is always one less than the window, so 120 reads "119 of 120". The noun goes by
        // the window: 120 ends in 20 and is Many in Arabic, 5 is Few. Three chained arg() calls
        // fill part, window and minutes in marker order.
        return trCount("%1 of %2 price samples in %3m", "%1 of %2 price samples in %3m", window)
            .arg(window - 1)
            .arg(window)
            .arg(15);
    };
    // The debrief's R-counted row agrees with the trade count.
    const auto bracket = [](qint64 trades) {
        // The part is fixed at 1 and the trades alone choose the form. English names no noun, but
        // German and Italian do, so 1 and 4 trades differ there: "1 von 1 Trade" against "1 von 4
        // Trades".
        return trCount("%1 of %2 (bracket stop)", "%1 of %2 (bracket stop)", trades).arg(1).arg(trades);
    };
    // The wind tunnel's look-ahead warning agrees with the firings that differed (of 20 re-run).
    const auto lookAhead = [](qint64 differed) {
        const char* const text = "LOOK-AHEAD: %1 of %2 sampled firings came out different on only the bars up to "
                                 "them. The study repaints or depends on how much history is loaded, so these "
                                 "results overstate what you would have seen live.";
        // section() with 0, 0 keeps what comes before the first full stop, so the comparison
        // covers the sentence that holds the count and leaves out the advice after it. The form
        // follows the first number, the firings that differed, while 20 is plain: German says
        // "fiel" for 1 and "fielen" for 3.
        return trCount(text, text, differed).arg(differed).arg(20).section(QLatin1Char('.'), 0, 0);
    };
    // An abbreviation that does not change in English, and not in German either ("2 TRD"), but
    // Arabic spells the noun out and Japanese adds a counter. The forms therefore hang on the
    // category rows alone.
    const auto trades = [](qint64 n) { return trCountArg("%1 TRD", "%1 TRD", n); };
    const auto skipped = [](qint64 n) {
        // The thing counted is not named in English. French still shows its gender and number in
        // the participles, and the Arabic row for 2 names it and drops the figure, which
        // trCountArg allows.
        return trCountArg("%1 already imported — skipped", "%1 already imported — skipped", n);
    };
    const auto extremes = [](qint64 n) {
        // The verb agrees with n, the first number; the total of 8 and the "52W" label are fixed
        // fillers. German moves from "liegt" to "liegen" between 1 and 2, and the Arabic verb
        // takes its dual for 2 while the figure stays, since three markers are filled in a chain.
        return trCount("%1 of %2 sitting at a %3 extreme", "%1 of %2 sitting at a %3 extreme", n)
            .arg(n)
            .arg(8)
            .arg(QStringLiteral("52W"));
    };
    // The journal boards' notes under their tables.
    const auto untracked = [](qint64 n) {
        // The remark in brackets has to agree as well as the main word: French 4 puts both
        // "IMPORTÉS" and "marqués" in the plural, so the whole line is one row per form instead of
        // a count joined to a fixed remark.
        return trCountArg("%1 IMPORTED (never tick-marked)", "%1 IMPORTED (never tick-marked)", n);
    };
    // Portuguese 0 is the case to watch: its category is One, so it reads the singular "EXCLUÍDO".
    const auto excluded = [](qint64 n) { return trCountArg("%1 NO-R EXCLUDED", "%1 NO-R EXCLUDED", n); };
    const auto more = [](qint64 n) { return trCountArg("+%1 MORE", "+%1 MORE", n); };
    // The macro sheet's status: series past their release and series whose fetch failed (never a
    // price going down), and the scanner's hits.
    const auto overdue = [](qint64 n) { return trCountArg("%1 OVERDUE", "%1 OVERDUE", n); };
    const auto down = [](qint64 n) { return trCountArg("%1 DOWN", "%1 DOWN", n); };
    const auto hits = [](qint64 n) { return trCountArg("%1 HIT", "%1 HIT", n); };
    // The alert list's delete-all confirmation, the replay clip's voice-note box, the status
    // bar's alert readout, the crash prompt, the book alert's hold rule, the slicer's fills, the
    // world map's open sessions and the market board's truncation.
    const auto deleteAll = [](qint64 n) {
        // The two English texts are different sentences, and the singular has no %1. trCountArg
        // accepts that, so the caller need not treat 1 apart. Arabic goes further and gives 2 a
        // sentence of its own without a figure ("both your alerts"), then brings the number back
        // in brackets from 3 on.
        return trCountArg("Delete your only alert? This cannot be undone.",
                          "Delete every alert (%1 total)? This cannot be undone.", n);
    };
    const auto voiceNotes = [](qint64 n) {
        // Here the singular keeps its %1, so English and German show "(1 ...)" for one note. In
        // Arabic the heading stays the same and the words in the brackets change with the count.
        return trCountArg("My voice note (%1 in this span)", "My voice notes (%1 in this span)", n);
    };
    const auto armedReadout = [](qint64 n) {
        const char* const text = "ALERTS  %1 ARMED  -  LAST %2 BOOK";
        // French 0 and 1 both read "ARMÉE" and 2 reads "ARMÉES". The symbol is inserted as given
        // and the word after it comes from the row, so Spanish shows "ES LIBRO" and French "ES
        // BOOK".
        return trCount(text, text, n).arg(n).arg(QStringLiteral("ES"));
    };
    const auto crashes = [](qint64 n) {
        // The count is a phrase of its own ("3 times") placed in a longer row, so that Arabic can
        // say "twice" in one word. The cut at the first ASCII full stop keeps the opening
        // sentence, and the date has no full stop to upset it. The Japanese row ends its sentences
        // with a different character, so there the cut removes nothing and the expected text is
        // the entire message.
        return tr_("Quorvane Ravoziv has closed unexpectedly %1 that I haven't asked you about. The newest was on "
                   "%2. I'd like to see why.")
            .arg(trCountArg("%1 time", "%1 times", n), QStringLiteral("2026-12-29"))
            .section(QLatin1Char('.'), 0, 0);
    };
    const auto holdRule = [](qint64 n) {
        // Two counted phrases are joined by a slash that is written in the code and is the same in
        // each language. Both use n, but each has its own rows: German says the first in words for
        // 1 ("ein Gamma-Update") and keeps the figure in the second ("1 Minute").
        return trCountArg("%1 consecutive gamma update", "%1 consecutive gamma updates", n) + QStringLiteral(" / ") +
               trCountArg("1 minute", "%1 minutes", n);
    };
    const auto sliceDone = [](qint64 n) {
        // Large Arabic counts go by their last two digits: 500 ends in 00 and takes the form of
        // the hundreds, 40 takes the 11-99 form and 5 the plural. The verb before the number
        // changes with them, which is why the whole sentence is the row.
        return trCountArg("Parent order complete — %1 sh filled", "Parent order complete — %1 sh filled", n);
    };
    const auto sessionsOpen = [](qint64 n) { return trCount("%1/%2 OPEN", "%1/%2 OPEN", n).arg(n).arg(12); };
    // A form may change more than an ending: Italian says "top 1" but "primi 25". The total of 500
    // has no part in the choice.
    const auto topRows = [](qint64 n) { return trCount("top %1 of %2", "top %1 of %2", n).arg(n).arg(500); };
    // The chart's level dossier: tests, holds and breaks each in their own count's form (one held
    // of three tests), and the candle autopsy's prints kept and listed.
    const auto dossier = [](qint64 n) {
        // The tests are fixed at 3, and those that did not hold are the rest, so n = 1 gives 1
        // held and 2 broke. The two results thus take different forms in one line: French reads "1
        // tenu" beside "2 cassés", and n = 2 turns that round. The three pieces are looked up one
        // by one and joined by a separator from the code.
        return trCountArg("%1 test", "%1 tests", 3) + QStringLiteral(" · ") + trCountArg("%1 held", "%1 held", n) +
               QStringLiteral(" · ") + trCountArg("%1 broke", "%1 broke", 3 - n);
    };
    // The footprint's counts under its plot, the back-test's result and the local feed's status.
    const auto footprintCounts = [](qint64 n) {
        // The bar count is fixed at 30, which is Many in Arabic and plural in German, so the
        // second half stays the same within a language while the first half follows n.
        return trCountArg("%1 imbalance", "%1 imbalances", n) + QStringLiteral("  -  ") +
               trCountArg("1 bar", "%1 bars", 30);
    };
    const auto backtestDone = [](qint64 n) {
        // The figure "4.2" has a full stop of its own, so the cut keeps pieces 0 to 1: "Done — 1
        // trade, 4" and "2% return" are joined again with their dot. Keeping piece 0 alone would
        // end the text inside the number. French 0 takes the singular "trade".
        return trCount("Done — %1 trade, %2% return. Real run on recorded data.",
                       "Done — %1 trades, %2% return. Real run on recorded data.", n)
            .arg(n)
            .arg(QStringLiteral("4.2"))
            .section(QLatin1Char('.'), 0, 1);
    };
    const auto served = [](qint64 n) {
        // The address filled into %1 holds three full stops, so the first sentence spans pieces 0
        // to 3. The feeds are fixed at 2, which makes Arabic use its dual word without a figure,
        // and the requests follow n. All three strings are filled in one arg() call.
        return tr_("Serving read-only JSON on %1 — %2, %3. Any program of any account on this machine can read it.")
            .arg(QStringLiteral("http://127.0.0.1:8765"), trCountArg("%1 feed", "%1 feeds", 2),
                 trCountArg("%1 request answered", "%1 requests answered", n))
            .section(QLatin1Char('.'), 0, 3);
    };
    const auto printsKept = [](qint64 n) { return trCountArg("PRINTS  ·  %1 held", "PRINTS  ·  %1 held", n); };
    const auto printsListed = [](qint64 n) {
        const char* const text =
            "Showing the last %1 of %2 prints (nearest the close). The checksum below counts all %2.";
        // n is the second number in the text but it decides the form, because the noun belongs to
        // the total. 2005 ends in 05 and is Few in Arabic, 2050 is Many and 2500 is Other. %2
        // stands twice in the text and one arg() call fills both. Cutting before the bracket
        // leaves a space at the end, which the expected texts therefore carry too.
        return trCount(text, text, n).arg(2000).arg(n).section(QLatin1Char('('), 0, 0);
    };
    // The back-test sweep's result: the verb agrees with the values that ran, the noun with the
    // values tried (all of them ran, or n of four).
    static const auto sweep = [](qint64 ran, qint64 tried) {
        const char* const text = "Sweep done: best slow=%1 \u2192 %2% return (%3 %4 ran). Curve shows the winner. Real "
                                 "data, no fabrication.";
        // The arguments go in marker order: 32, the return as "1.00" (width 0, two decimals), the
        // number that ran, and last the counted phrase for the values tried. The % printed after
        // the return is followed by a space, so later arg() calls do not take it for a marker. The
        // cut stops before the closing bracket, which ends the text just after the verb.
        return trCount(text, text, ran)
            .arg(32)
            .arg(1.0, 0, 'f', 2)
            .arg(ran)
            .arg(trCountArg("of %1 value", "of %1 values", tried))
            .section(QLatin1Char(')'), 0, 0);
    };
    // The case table stores plain function pointers, and a lambda converts to one only if it
    // captures nothing. sweep is declared static so that this lambda and the next can call it
    // without a capture; as an ordinary local it would have to be captured and the table would not
    // compile.
    const auto sweepAll = [](qint64 n) { return sweep(n, n); };
    // The tried values are fixed at 4 here, which separates the two agreements: German 1 of 4
    // reads "Werten" with the singular verb "lief", and 3 of 4 changes the verb to "liefen" while
    // the noun stays.
    const auto sweepOfFour = [](qint64 n) { return sweep(n, 4); };
    // The dark pool's footer counts the week's prints, written compact past a thousand.
    const auto darkPool = [](qint64 n) {
        // The figure and the category come from different values. 1234 and 1200 are both written
        // "1.2K", but the form is chosen from the full n: 1234 ends in 34 and is Many in Arabic,
        // 1200 ends in 00 and is Other. Below a thousand the number is written as it is.
        const QString shown = n >= 1000 ? QString::number(n / 1000.0, 'f', 1) + QLatin1Char('K') : QString::number(n);
        // The abbreviated figure cannot be filled by a helper that writes n itself, so trCount
        // just selects the row and arg() puts in the two ready strings. The text is then cut to
        // its first two pieces between the dots, which drops the remark on volume.
        return trCount(
                   "FINRA weekly ATS \u00b7 %1 print, %2 \u00b7 share is of THIS SYMBOL'S off-exchange volume, never "
                   "of tape",
                   "FINRA weekly ATS \u00b7 %1 prints, %2 \u00b7 share is of THIS SYMBOL'S off-exchange volume, never "
                   "of tape",
                   n)
            .arg(shown, QStringLiteral("$5.0M"))
            .section(QStringLiteral(" \u00b7 "), 0, 1);
    };
    // The CSV import's warning when every fill reads as one side, with that side in words.
    const auto oneSided = [](qint64 n) {
        const char* const text = "\u26a0 ALL %1 fills read as %2 \u2014 the Buy/Sell column may not be recognized, so "
                                 "nothing pairs into a trade. Raw side values we read: %3. Check the SIDE mapping.";
        // The first arg() fills the count, and the second takes two strings for %2 and %3 at once.
        // The side is itself looked up by its sense, so German reads "KAUF" inside the sentence.
        // The Arabic rows for 1 and 2 say the number in words and still keep it in brackets:
        // without %1 the count would land in the marker meant for the side.
        return trCount(text, text, n)
            .arg(n)
            .arg(trSense(QStringLiteral("BUY"), QStringLiteral("BUY (the side a fill was read as)")),
                 QStringLiteral("'Buy'"))
            .section(QStringLiteral(" \u2014 "), 0, 0);
    };
    const auto activist = [](qint64 n) {
        // The text already contains figures ("13D", "21"), which belong to the wording and play no
        // part in the choice. The total comes last, and trCountArg lets Arabic say 1 and 2 there
        // without a digit.
        return trCountArg("activist 13D filings \u00b7 last 21 days \u00b7 %1 total",
                          "activist 13D filings \u00b7 last 21 days \u00b7 %1 total", n);
    };
    // Counts of things in the panels' N-of-M and parenthesised lines: the watchlist filter's
    // matches, the market board's and the speeches' names shown, the drill grade's rules, the
    // level dossier's decided tests, the loaded bars, the halted trials, the risk board's
    // excluded trades, the commissions' trades, the crash reports, the autopsy's ledger, the
    // flatten's other symbols, the beta book's further legs, the ruin horizon, the classified
    // bars and the breadth toast's large caps.
    const auto filterMatches = [](qint64 n) { return trCount("%1 / %2 match", "%1 / %2 match", n).arg(n).arg(50); };
    const auto boardShown = [](qint64 n) {
        const char* const text = "%1 \u00b7 %2 of %3 shown \u00b7 click a name to follow it \u00b7 right-click to edit "
                                 "MY LIST \u00b7 V for rows \u00b7 type to filter, +/- to add or drop";
        // The count is the second marker, behind the board's name. The form follows the number
        // shown, not the 40 it is out of: French writes "affiché" for 1 and "affichés" for 12. The
        // cut keeps two pieces, the name and the count, and leaves the mouse and key hints out.
        return trCount(text, text, n)
            .arg(QStringLiteral("US"))
            .arg(n)
            .arg(40)
            .section(QStringLiteral(" \u00b7 "), 0, 1);
    };
    // A tail to be added to another line, so the separator and the space before it are part of the
    // key and of each expected text.
    const auto speechesShown = [](qint64 n) { return trCountArg(" \u00b7 %1 shown", " \u00b7 %1 shown", n); };
    const auto attempt = [](qint64 passed) {
        // Three agreements meet in one line: the outer text follows the rules passed, one inner
        // phrase the readable rules and the other those not evaluable. The last is 1 when none
        // passed and 2 otherwise, so Arabic shows its singular in the first case and its dual in
        // the rest. Attempt number and passed count are filled first, then both phrases together.
        // The colon and line break at the end belong to the row.
        return trCount("Attempt %1 \u2014 %2 passed %3, %4:\n", "Attempt %1 \u2014 %2 passed %3, %4:\n", passed)
            .arg(2)
            .arg(passed)
            .arg(trCountArg("of %1 readable rule", "of %1 readable rules", passed),
                 trCountArg("%1 not evaluable", "%1 not evaluable", passed == 0 ? 1 : 2));
    };
    const auto decided = [](qint64 n) {
        const char* const text = " \u00b7 \u2014% held (%1 decided; I do not quote a rate under %2)";
        // The two numbers are filled in a chain, so each form keeps its figure, Arabic 2 included.
        // The 5 is the least number of tests for a rate and does not affect the form. The % after
        // the dash is followed by a space and is no marker.
        return trCount(text, text, n).arg(n).arg(5);
    };
    const auto loaded = [](qint64 n) {
        // The times are plain strings and go in with the count in one call. The arrow is part of
        // the row: the Arabic texts use one that points left, to suit their reading direction, so
        // the times themselves keep their order in the string.
        return trCount("%1 bar \u00b7 %2 \u2192 %3", "%1 bars \u00b7 %2 \u2192 %3", n)
            .arg(QString::number(n), QStringLiteral("09:30"), QStringLiteral("16:00"));
    };
    const auto halted = [](qint64 n) {
        const char* const text = "terminated / suspended \u00b7 last 30 days \u00b7 %1 mid/late-phase";
        // Picks the third piece between the dots, the one with the count. The cut depends on the
        // translations keeping the same two separators as the English; a row that joined its
        // pieces otherwise would give an empty or different text here.
        return trCountArg(text, text, n).section(QStringLiteral(" \u00b7 "), 2, 2);
    };
    const auto withoutStops = [](qint64 n) {
        // Arabic puts the verb first and makes it agree with the noun that follows, and it names
        // that noun, which English leaves out. French and German show a single participle for 1.
        return trCountArg("%1 without stops excluded", "%1 without stops excluded", n);
    };
    const auto commissions = [](qint64 n) {
        // Both phrases use the same n but have separate rows, since a language may inflect one and
        // not the other: French changes "estimée" to "estimées" while "sans données de frais"
        // stays as it is.
        return tr_("Commissions: %1, %2 (those nets are gross)")
            .arg(trCountArg("%1 estimated", "%1 estimated", n),
                 trCountArg("%1 with no fee data", "%1 with no fee data", n));
    };
    const auto crashReports = [](qint64 n) {
        const char* const text = "%1 crash reports are on this machine, the newest from %2. Attach them and I get the "
                                 "stacks that failed instead of guessing. They go into the box above first, so you see "
                                 "them before you send them.";
        // The count and the date are filled in a chain. The Arabic form for 2 says the number in
        // words but keeps a "(2)"; without that marker the count would fill the place of the date.
        // The cut at the first full stop leaves the opening sentence.
        return trCount(text, text, n).arg(n).arg(QStringLiteral("2026-12-29")).section(QLatin1Char('.'), 0, 0);
    };
    const auto ledger = [](qint64 n) {
        // The noun and the participle after it both follow n: Arabic 11 and 100 differ in the two
        // words. The date is a ready string with two spaces inside, and it is compared as it
        // stands.
        return trCount("LEDGER \u00b7 %1 print held, oldest %2.", "LEDGER \u00b7 %1 prints held, oldest %2.", n)
            .arg(n)
            .arg(QStringLiteral("29 Dec  09:30:00"));
    };
    const auto cancelledOnMore = [](qint64 n) {
        // A clause added to the end of another sentence, so the row starts with the comma. That
        // comma is translated too: the Arabic rows begin with their own comma sign.
        return trCountArg(", working orders cancelled on %1 more", ", working orders cancelled on %1 more", n);
    };
    // This key and the "+%1 MORE" text above are different rows: letter case and the dots at the
    // end are part of the key. Arabic keeps the plus sign even where the number is said in words.
    const auto moreLegs = [](qint64 n) { return trCountArg("+%1 more...", "+%1 more...", n); };
    const auto ruinHorizon = [](qint64 n) {
        // The target of 3 fills %1 and the trades fill %2, so the form follows the second number.
        // As the two are filled in a chain, Arabic 2 keeps its figure beside the dual noun; a form
        // without %2 would leave the last arg() without a marker.
        return trCount("P(reach %1R target / %2 trade)", "P(reach %1R target / %2 trades)", n).arg(3).arg(n);
    };
    const auto classified = [](qint64 n) {
        const char* const text = "%1 classified \u00b7 trend %2  weak %3  range %4  volatile %5";
        // Five markers are filled, the last four with 0, before the text is cut at the dot. What
        // remains is the count and its word, which Arabic extends with a noun that agrees in
        // number.
        return trCount(text, text, n).arg(n).arg(0).arg(0).arg(0).arg(0).section(QStringLiteral(" \u00b7 "), 0, 0);
    };
    const auto largeCaps = [](qint64 n) {
        // The wanted piece lies in the middle, so it is cut out in steps: the part after the
        // opening bracket, then up to the first comma, then up to the Arabic comma (U+060C) that
        // the Arabic row uses instead. For 1 in English "1 large cap, not the NYSE-wide index)"
        // becomes "1 large cap". Two strings fill %1 and %2 first, which leaves %3 for the count.
        return trCount("Arms %1 \u2014 %2 (%3 large cap, not the NYSE-wide index)",
                       "Arms %1 \u2014 %2 (%3 large caps, not the NYSE-wide index)", n)
            .arg(QStringLiteral("0.85"), QStringLiteral("x"))
            .arg(n)
            .section(QLatin1Char('('), 1, 1)
            .section(QLatin1Char(','), 0, 0)
            .section(QChar(0x060c), 0, 0);
    };
    // The film's partial-bars tip: the bars and their verb agree with the bar count.
    const auto filmBars = [](qint64 n) {
        // The text after the colon is kept and then cut before " 7 ", the minutes covered. The
        // expected texts therefore begin with a space and end with the word before that number,
        // which varies by language: "covers the first" but "couvre les". The counts in the table
        // avoid 7, as the cut would then fall at the bar count. Noun and verb both follow n.
        return trCount("Chart history runs out before this window does: %1 one-minute bar covers the first %2 of the "
                       "%3 minutes this film asked for. The replay ends where the bars end \u2014 nothing after that "
                       "was recorded to replay.",
                       "Chart history runs out before this window does: %1 one-minute bars cover the first %2 of the "
                       "%3 minutes this film asked for. The replay ends where the bars end \u2014 nothing after that "
                       "was recorded to replay.",
                       n)
            .arg(n)
            .arg(7)
            .arg(390)
            .section(QLatin1Char(':'), 1, 1)
            .section(QStringLiteral(" 7 "), 0, 0);
    };
    // The ownership panels' position changes, each kind counted in its own form (one new, n
    // added), and the world map's hot spots.
    const auto holderMoves = [](qint64 n) {
        // The first phrase is fixed at 1 and the other three use n, so a line mixes a singular
        // with plurals, as in "+1 nouv. · +3 renforcées". The signs are part of the keys, which
        // makes "+%1 new" a different row from a text without the plus.
        return QStringList{trCountArg("+%1 new", "+%1 new", 1), trCountArg("+%1 added", "+%1 added", n),
                           trCountArg("-%1 reduced", "-%1 reduced", n), trCountArg("%1 sold out", "%1 sold out", n)}
            .join(QStringLiteral(" \u00b7 "));
    };
    const auto fundMoves = [](qint64 n) {
        // Joined with two spaces on either side of the dot, unlike the line above it, and the
        // expected texts follow that spacing.
        return QStringList{trCountArg("-%1 cut", "-%1 cut", n), trCountArg("-%1 exited", "-%1 exited", n)}.join(
            QStringLiteral("  \u00b7  "));
    };
    const auto hotSpots = [](qint64 n) { return trCountArg("(%1 hot)", "(%1 hot)", n); };
    // The insider footer's buys and sells are each counted: one noun cannot agree with both.
    const auto insiderFilings = [](qint64 n) {
        // The frame is built in the code and is not looked up, so the order of buys and sells is
        // the same in each language. The rows may still share a noun between the halves: German
        // writes "1 Kauf- / 1 Verkaufsmeldung" and French names "dépôt" in the first half alone.
        return QStringLiteral("%1 / %2").arg(trCountArg("%1 buy", "%1 buy", n),
                                             trCountArg("%1 sell filing", "%1 sell filings", n));
    };
    using Text = QString (*)(qint64);
    // Each lambda above converts to the function pointer type of the first field, so that texts
    // built in quite different ways can be run by one loop. A new entry has to take one qint64 and
    // capture nothing.
    struct Case {
        Text text;
        const char* code;
        qint64 count;
        const char* shown;
    };
    // For texts with many Arabic cases the counts 0, 1, 2, 3, 11 and 100 reach the six categories.
    // The other locales are listed where their wording changes with the count. Some texts are cut
    // to the part that agrees with the count, so a case does not vouch for the words after the
    // cut.
    const Case cases[] = {
        {imported, "ar", 0, "استُورد 0 عملية تنفيذ · تُخطّي 0 مكرر · تكوّنت 0 صفقة ذهابًا وإيابًا · 0 مركز مفتوح."},
        {imported, "ar", 1,
         "استُوردت عملية تنفيذ واحدة · تُخطّي مكرر واحد · تكوّنت صفقة واحدة ذهابًا وإيابًا · مركز مفتوح واحد."},
        {imported, "ar", 2, "استُوردت عمليتا تنفيذ · تُخطّي مكرران · تكوّنت صفقتان ذهابًا وإيابًا · مركزان مفتوحان."},
        {imported, "ar", 3, "استُوردت 3 عمليات تنفيذ · تُخطّيت 3 مكررات · تكوّنت 3 صفقات ذهابًا وإيابًا · 3 مراكز مفتوحة."},
        {imported, "ar", 11, "استُوردت 11 عمليةَ تنفيذ · تُخطّي 11 مكررًا · تكوّنت 11 صفقةً ذهابًا وإيابًا · 11 مركزًا مفتوحًا."},
        {imported, "ar", 100,
         "استُوردت 100 عملية تنفيذ · تُخطّي 100 مكرر · تكوّنت 100 صفقة ذهابًا وإيابًا · 100 مركز مفتوح."},
        {imported, "fr", 0, "0 exécution importée · 0 doublon ignoré · 0 aller-retour formé · 0 position ouverte."},
        {imported, "fr", 1, "1 exécution importée · 1 doublon ignoré · 1 aller-retour formé · 1 position ouverte."},
        {imported, "fr", 2,
         "2 exécutions importées · 2 doublons ignorés · 2 allers-retours formés · 2 positions ouvertes."},
        {imported, "de", 1, "1 Fill importiert · 1 Duplikat übersprungen · 1 Round Trip gebildet · 1 offene Position."},
        {imported, "de", 2,
         "2 Fills importiert · 2 Duplikate übersprungen · 2 Round Trips gebildet · 2 offene Positionen."},
        {imported, "ja", 1,
         "1 件の約定をインポート · 重複 1 件をスキップ · 往復トレード 1 件を作成 · 未決済ポジション 1 件。"},
        {imported, "ja", 5,
         "5 件の約定をインポート · 重複 5 件をスキップ · 往復トレード 5 件を作成 · 未決済ポジション 5 件。"},
        {imported, "en", 1, "1 fill imported · 1 duplicate skipped · 1 round trip formed · 1 open position."},
        {armed, "ar", 0, "0 من صفقتين فعّلت وقف حماية"},
        {armed, "ar", 1, "1 من صفقة واحدة فعّلت وقف حماية"},
        {armed, "ar", 2, "2 من صفقتين فعّلتا وقف حماية"},
        {armed, "ar", 3, "3 من 3 صفقات فعّلت وقف حماية"},
        {armed, "ar", 11, "11 من 11 صفقةً فعّلت وقف حماية"},
        {armed, "ar", 100, "100 من 100 صفقة فعّلت وقف حماية"},
        {armed, "fr", 0, "0 aller-retour sur 2 a armé un stop de protection"},
        {armed, "fr", 1, "1 aller-retour sur 1 a armé un stop de protection"},
        {armed, "fr", 2, "2 allers-retours sur 2 ont armé un stop de protection"},
        {armed, "de", 1, "1 von 1 Trip hatte einen Schutz-Stop aktiv"},
        {armed, "de", 2, "2 von 2 Trips hatten einen Schutz-Stop aktiv"},
        {armed, "ja", 1, "1 件中 1 件のトレードで保護ストップを設定"},
        {armed, "ja", 5, "5 件中 5 件のトレードで保護ストップを設定"},
        {armed, "en", 0, "0 of 2 trips armed a protective stop"},
        {manifest, "ar", 0, "طُبّق ملف البيان: كُتب 0 تعيين، تُخطّي أو رُفض 0."},
        {manifest, "ar", 1, "طُبّق ملف البيان: كُتب تعيين واحد، تُخطّي أو رُفض تعيين واحد."},
        {manifest, "ar", 2, "طُبّق ملف البيان: كُتب تعيينان، تُخطّي أو رُفض تعيينان."},
        {manifest, "ar", 3, "طُبّق ملف البيان: كُتبت 3 تعيينات، تُخطّيت أو رُفضت 3 تعيينات."},
        {manifest, "ar", 11, "طُبّق ملف البيان: كُتب 11 تعيينًا، تُخطّي أو رُفض 11 تعيينًا."},
        {manifest, "ar", 100, "طُبّق ملف البيان: كُتب 100 تعيين، تُخطّي أو رُفض 100 تعيين."},
        {manifest, "fr", 0, "Manifeste appliqué : 0 association écrite, 0 ignorée ou rejetée."},
        {manifest, "fr", 2, "Manifeste appliqué : 2 associations écrites, 2 ignorées ou rejetées."},
        {manifest, "de", 1, "Manifest angewendet: 1 Zuordnung geschrieben, 1 übersprungen oder abgelehnt."},
        {manifest, "de", 2, "Manifest angewendet: 2 Zuordnungen geschrieben, 2 übersprungen oder abgelehnt."},
        {manifest, "en", 1, "Manifest applied: 1 mapping written, 1 skipped or rejected."},
        {library, "ar", 1, "1 ملف في المكتبة."},
        {library, "ar", 2, "2 ملفان في المكتبة."},
        {library, "ar", 3, "3 ملفات في المكتبة."},
        {library, "ar", 11, "11 ملفًا في المكتبة."},
        {library, "fr", 0, "0 fichier dans la bibliothèque."},
        {library, "fr", 1, "1 fichier dans la bibliothèque."},
        {library, "fr", 2, "2 fichiers dans la bibliothèque."},
        {library, "de", 1, "1 Datei in der Bibliothek."},
        {library, "de", 2, "2 Dateien in der Bibliothek."},
        {library, "ja", 5, "ライブラリ内のファイル 5 件。"},
        {library, "en", 1, "1 file in the library."},
        {library, "en", 2, "2 files in the library."},
        {matching, "de", 1, "1 von 69 passt"},
        {matching, "de", 3, "3 von 69 passen"},
        {matching, "fr", 0, "0 sur 69 correspond"},
        {matching, "fr", 2, "2 sur 69 correspondent"},
        {matching, "es", 1, "1 de 69 coincide"},
        {matching, "ar", 2, "2 مطابقتان من أصل 69"},
        {matching, "ar", 5, "5 مطابقات من أصل 69"},
        {matching, "ar", 12, "12 مطابقةً من أصل 69"},
        {matching, "ja", 4, "69 件中 4 件一致"},
        {matching, "en", 1, "1 of 69 match"},
        {samples, "ar", 120, "119 من 120 عينةً سعرية في 15m"},
        {samples, "ar", 5, "4 من 5 عينات سعرية في 15m"},
        {samples, "de", 120, "119 von 120 Preisproben in 15m"},
        {samples, "en", 120, "119 of 120 price samples in 15m"},
        {bracket, "de", 1, "1 von 1 Trade (Bracket-Stop)"},
        {bracket, "de", 4, "1 von 4 Trades (Bracket-Stop)"},
        {bracket, "it", 4, "1 di 4 operazioni (stop del bracket)"},
        {bracket, "ar", 2, "1 من 2 صفقتين (وقف ضمن أمر مركّب)"},
        {bracket, "ar", 7, "1 من 7 صفقات (وقف ضمن أمر مركّب)"},
        {bracket, "ar", 40, "1 من 40 صفقةً (وقف ضمن أمر مركّب)"},
        {bracket, "en", 4, "1 of 4 (bracket stop)"},
        {lookAhead, "de", 1, "LOOK-AHEAD: 1 von 20 Stichproben-Auslösungen fiel nur mit den Bars bis dahin anders aus"},
        {lookAhead, "de", 3,
         "LOOK-AHEAD: 3 von 20 Stichproben-Auslösungen fielen nur mit den Bars bis dahin anders aus"},
        {lookAhead, "fr", 1,
         "LOOK-AHEAD : 1 des 20 déclenchements échantillonnés est sorti différent avec seulement les barres jusqu'à "
         "lui"},
        {lookAhead, "ar", 2, "النظر المسبق: 2 من 20 إطلاقات في العينة جاءا مختلفين عند استخدام الشموع حتى لحظتهما فقط"},
        {lookAhead, "en", 1, "LOOK-AHEAD: 1 of 20 sampled firings came out different on only the bars up to them"},
        {trades, "ar", 1, "صفقة واحدة"},
        {trades, "ar", 2, "صفقتان"},
        {trades, "ar", 3, "3 صفقات"},
        {trades, "ar", 11, "11 صفقةً"},
        {trades, "ar", 100, "100 صفقة"},
        {trades, "de", 2, "2 TRD"},
        {trades, "ja", 2, "2 件"},
        {skipped, "fr", 1, "1 déjà importée — ignorée"},
        {skipped, "fr", 3, "3 déjà importées — ignorées"},
        {skipped, "pt", 1, "1 já importada — ignorada"},
        {skipped, "ar", 2, "عمليتا تنفيذ مستوردتان مسبقًا — تم تخطيهما"},
        {extremes, "de", 1, "1 von 8 liegt an einem 52W-Extrem"},
        {extremes, "de", 2, "2 von 8 liegen an einem 52W-Extrem"},
        {extremes, "it", 1, "1 di 8 si trova a un estremo 52W"},
        {extremes, "ar", 2, "2 من 8 يقعان عند طرف 52W"},
        {untracked, "fr", 1, "1 IMPORTÉ (jamais marqué au tick)"},
        {untracked, "fr", 4, "4 IMPORTÉS (jamais marqués au tick)"},
        {untracked, "ar", 2, "صفقتان مستوردتان (لم تُعلَّما بالتيك قط)"},
        {untracked, "ar", 4, "4 صفقات مستوردة (لم تُعلَّم بالتيك قط)"},
        {excluded, "es", 1, "1 SIN R EXCLUIDO"},
        {excluded, "pt", 0, "0 SEM R EXCLUÍDO"},
        {excluded, "ar", 1, "صفقة واحدة بلا R مستبعدة"},
        {more, "it", 1, "+1 ALTRO"},
        {more, "it", 5, "+5 ALTRI"},
        {overdue, "es", 2, "2 ATRASADOS"},
        {overdue, "ar", 2, "مؤشران متأخران"},
        {down, "ja", 2, "2 件取得失敗"},
        {down, "zh", 3, "3 项获取失败"},
        {down, "it", 1, "1 NON DISPONIBILE"},
        {down, "ar", 5, "5 مؤشرات متوقفة"},
        {hits, "fr", 1, "1 RÉSULTAT"},
        {hits, "fr", 7, "7 RÉSULTATS"},
        {hits, "ar", 12, "12 نتيجةً"},
        {deleteAll, "ar", 1, "حذف تنبيهك الوحيد؟ لا يمكن التراجع عن ذلك."},
        {deleteAll, "ar", 2, "حذف تنبيهيك كليهما؟ لا يمكن التراجع عن ذلك."},
        {deleteAll, "ar", 7, "حذف كل التنبيهات (7 تنبيهات إجمالًا)؟ لا يمكن التراجع عن ذلك."},
        {deleteAll, "ar", 30, "حذف كل التنبيهات (30 تنبيهًا إجمالًا)؟ لا يمكن التراجع عن ذلك."},
        {deleteAll, "de", 1, "Ihren einzigen Alarm löschen? Dies kann nicht rückgängig gemacht werden."},
        {deleteAll, "fr", 1, "Supprimer votre seule alerte ? Cette action est irréversible."},
        {deleteAll, "en", 1, "Delete your only alert? This cannot be undone."},
        {deleteAll, "en", 4, "Delete every alert (4 total)? This cannot be undone."},
        {voiceNotes, "ar", 1, "ملاحظاتي الصوتية (ملاحظة واحدة في هذا المدى)"},
        {voiceNotes, "ar", 2, "ملاحظاتي الصوتية (ملاحظتان في هذا المدى)"},
        {voiceNotes, "ar", 3, "ملاحظاتي الصوتية (3 ملاحظات في هذا المدى)"},
        {voiceNotes, "ar", 11, "ملاحظاتي الصوتية (11 ملاحظةً في هذا المدى)"},
        {voiceNotes, "ar", 100, "ملاحظاتي الصوتية (100 ملاحظة في هذا المدى)"},
        {voiceNotes, "de", 1, "Meine Sprachnotiz (1 in diesem Abschnitt)"},
        {voiceNotes, "es", 1, "Mi nota de voz (1 en este tramo)"},
        {voiceNotes, "fr", 1, "Ma note vocale (1 sur cet intervalle)"},
        {voiceNotes, "ja", 1, "マイ ボイスメモ (この範囲に 1 件)"},
        {voiceNotes, "en", 1, "My voice note (1 in this span)"},
        {armedReadout, "fr", 0, "ALERTES  0 ARMÉE  -  DERNIÈRE ES BOOK"},
        {armedReadout, "fr", 1, "ALERTES  1 ARMÉE  -  DERNIÈRE ES BOOK"},
        {armedReadout, "fr", 2, "ALERTES  2 ARMÉES  -  DERNIÈRE ES BOOK"},
        {armedReadout, "es", 1, "ALERTAS  1 ARMADA  -  ÚLTIMA ES LIBRO"},
        {armedReadout, "it", 1, "ALERT  1 ATTIVO  -  ULTIMO ES BOOK"},
        {armedReadout, "ar", 2, "التنبيهات  2 مفعّلان  -  الأخير ES BOOK"},
        {armedReadout, "ar", 11, "التنبيهات  11 مفعّلًا  -  الأخير ES BOOK"},
        {armedReadout, "en", 1, "ALERTS  1 ARMED  -  LAST ES BOOK"},
        {crashes, "ar", 2, "أُغلق Quorvane Ravoziv بشكل غير متوقع مرتين لم أسألك عنها"},
        {crashes, "ar", 3, "أُغلق Quorvane Ravoziv بشكل غير متوقع 3 مرات لم أسألك عنها"},
        {crashes, "ar", 12, "أُغلق Quorvane Ravoziv بشكل غير متوقع 12 مرةً لم أسألك عنها"},
        {crashes, "de", 4, "Quorvane Ravoziv wurde 4-mal unerwartet beendet, ohne dass ich Sie danach gefragt habe"},
        {crashes, "ja", 2,
         "Quorvane Ravoziv は、まだお尋ねしていない予期しない終了が 2 回ありました。最新は 2026-12-29 "
         "です。原因を確認したいと思います。"},
        {crashes, "en", 3, "Quorvane Ravoziv has closed unexpectedly 3 times that I haven't asked you about"},
        {holdRule, "ar", 2, "تحديثَي غاما متتاليين / دقيقتان"},
        {holdRule, "ar", 5, "5 تحديثات غاما متتالية / 5 دقائق"},
        {holdRule, "de", 1, "ein Gamma-Update / 1 Minute"},
        {holdRule, "fr", 2, "2 mises à jour gamma consécutives / 2 minutes"},
        {holdRule, "en", 2, "2 consecutive gamma updates / 2 minutes"},
        {sliceDone, "ar", 1, "اكتمل الأمر الأصلي — نُفّذ سهم واحد"},
        {sliceDone, "ar", 2, "اكتمل الأمر الأصلي — نُفّذ سهمان"},
        {sliceDone, "ar", 5, "اكتمل الأمر الأصلي — نُفّذت 5 أسهم"},
        {sliceDone, "ar", 40, "اكتمل الأمر الأصلي — نُفّذ 40 سهمًا"},
        {sliceDone, "ar", 500, "اكتمل الأمر الأصلي — نُفّذ 500 سهم"},
        {sliceDone, "pt", 1, "Ordem-mãe concluída — 1 ação executada"},
        {sliceDone, "fr", 1, "Ordre parent terminé — 1 act. exécutée"},
        {sliceDone, "de", 1, "Mutterorder abgeschlossen — 1 Stk. ausgeführt"},
        {sessionsOpen, "fr", 1, "1/12 OUVERT"},
        {sessionsOpen, "fr", 5, "5/12 OUVERTS"},
        {sessionsOpen, "es", 1, "1/12 ABIERTO"},
        {sessionsOpen, "ar", 2, "2/12 مفتوحتان"},
        {sessionsOpen, "en", 1, "1/12 OPEN"},
        {topRows, "it", 1, "top 1 di 500"},
        {topRows, "it", 25, "primi 25 di 500"},
        {topRows, "ar", 7, "أعلى 7 رموز من أصل 500"},
        {topRows, "ar", 25, "أعلى 25 رمزًا من أصل 500"},
        {dossier, "fr", 1, "3 tests · 1 tenu · 2 cassés"},
        {dossier, "fr", 2, "3 tests · 2 tenus · 1 cassé"},
        {dossier, "es", 1, "3 pruebas · 1 sostenida · 2 rotas"},
        {dossier, "pt", 2, "3 testes · 2 seguraram · 1 rompeu"},
        {dossier, "ar", 1, "3 اختبارات · 1 صمد · 2 كُسرا"},
        {dossier, "en", 1, "3 tests · 1 held · 2 broke"},
        {printsKept, "fr", 1, "TRANSACTIONS  ·  1 conservée"},
        {printsKept, "ar", 2, "الصفقات  ·  صفقتان محفوظتان"},
        {printsKept, "ar", 7, "الصفقات  ·  7 صفقات محفوظة"},
        {footprintCounts, "ar", 2, "اختلالان  -  30 شمعةً"},
        {footprintCounts, "de", 1, "1 Ungleichgewicht  -  30 Bars"},
        {footprintCounts, "ja", 47, "インバランス 47  -  30 本"},
        {footprintCounts, "en", 1, "1 imbalance  -  30 bars"},
        {backtestDone, "fr", 1, "Terminé — 1 trade, 4.2% de rendement"},
        {backtestDone, "fr", 0, "Terminé — 0 trade, 4.2% de rendement"},
        {backtestDone, "ar", 11, "تم — 11 صفقةً، عائد 4.2%"},
        {backtestDone, "en", 1, "Done — 1 trade, 4.2% return"},
        {served, "de", 1, "JSON (nur lesend) auf http://127.0.0.1:8765 — 2 Feeds, 1 Anfrage beantwortet"},
        {served, "ar", 2, "يُقدَّم JSON للقراءة فقط على http://127.0.0.1:8765 — تغذيتان، تمت الإجابة على طلبين"},
        {printsListed, "ar", 2005, "عرض آخر 2000 من 2005 صفقات "},
        {printsListed, "ar", 2050, "عرض آخر 2000 من 2050 صفقةً "},
        {printsListed, "ar", 2500, "عرض آخر 2000 من 2500 صفقة "},
        {sweepAll, "ar", 0, "اكتمل المسح: أفضل slow=32 ← عائد 1.00% (شُغّلت 0 من 0 قيمة"},
        {sweepAll, "ar", 1, "اكتمل المسح: أفضل slow=32 ← عائد 1.00% (شُغّلت 1 من قيمة واحدة"},
        {sweepAll, "ar", 2, "اكتمل المسح: أفضل slow=32 ← عائد 1.00% (شُغّلت 2 من قيمتين"},
        {sweepAll, "ar", 3, "اكتمل المسح: أفضل slow=32 ← عائد 1.00% (شُغّلت 3 من 3 قيم"},
        {sweepAll, "ar", 11, "اكتمل المسح: أفضل slow=32 ← عائد 1.00% (شُغّلت 11 من 11 قيمةً"},
        {sweepAll, "ar", 100, "اكتمل المسح: أفضل slow=32 ← عائد 1.00% (شُغّلت 100 من 100 قيمة"},
        {sweepAll, "de", 1, "Sweep fertig: bester slow=32 → 1.00% Rendite (1 von 1 Wert lief"},
        {sweepOfFour, "de", 1, "Sweep fertig: bester slow=32 → 1.00% Rendite (1 von 4 Werten lief"},
        {sweepOfFour, "de", 3, "Sweep fertig: bester slow=32 → 1.00% Rendite (3 von 4 Werten liefen"},
        {sweepOfFour, "fr", 1, "Balayage terminé : meilleure lente=32 → 1.00% de rendement (1 valeur sur 4 exécutée"},
        {sweepOfFour, "fr", 3, "Balayage terminé : meilleure lente=32 → 1.00% de rendement (3 valeurs sur 4 exécutées"},
        {sweepOfFour, "es", 1, "Barrido terminado: mejor lenta=32 → 1.00% de rendimiento (se ejecutó 1 de 4 valores"},
        {sweepOfFour, "ja", 3, "スイープ完了: 最良 slow=32 → リターン 1.00% (4 個中 3 個を実行"},
        {sweepOfFour, "en", 1, "Sweep done: best slow=32 → 1.00% return (1 of 4 values ran"},
        {sweepAll, "en", 1, "Sweep done: best slow=32 → 1.00% return (1 of 1 value ran"},
        {darkPool, "ar", 0, "FINRA ATS الأسبوعي · 0 صفقة، $5.0M"},
        {darkPool, "ar", 1, "FINRA ATS الأسبوعي · 1 صفقة، $5.0M"},
        {darkPool, "ar", 2, "FINRA ATS الأسبوعي · 2 صفقتان، $5.0M"},
        {darkPool, "ar", 3, "FINRA ATS الأسبوعي · 3 صفقات، $5.0M"},
        {darkPool, "ar", 11, "FINRA ATS الأسبوعي · 11 صفقةً، $5.0M"},
        {darkPool, "ar", 100, "FINRA ATS الأسبوعي · 100 صفقة، $5.0M"},
        {darkPool, "ar", 1234, "FINRA ATS الأسبوعي · 1.2K صفقةً، $5.0M"},
        {darkPool, "ar", 1200, "FINRA ATS الأسبوعي · 1.2K صفقة، $5.0M"},
        {darkPool, "fr", 0, "FINRA ATS hebdo · 0 transaction, $5.0M"},
        {darkPool, "fr", 1, "FINRA ATS hebdo · 1 transaction, $5.0M"},
        {darkPool, "fr", 1234, "FINRA ATS hebdo · 1.2K transactions, $5.0M"},
        {darkPool, "de", 1, "FINRA-ATS wöchentlich · 1 Print, $5.0M"},
        {darkPool, "ja", 1234, "FINRA 週次 ATS · 1.2K 件の約定、$5.0M"},
        {darkPool, "en", 1, "FINRA weekly ATS · 1 print, $5.0M"},
        {darkPool, "en", 1234, "FINRA weekly ATS · 1.2K prints, $5.0M"},
        {oneSided, "ar", 0, "⚠ قُرئت كل الـ 0 عملية تنفيذ على أنها شراء"},
        {oneSided, "ar", 1, "⚠ قُرئت عملية التنفيذ الوحيدة (1) على أنها شراء"},
        {oneSided, "ar", 2, "⚠ قُرئت عمليتا التنفيذ (2) كلتاهما على أنهما شراء"},
        {oneSided, "ar", 3, "⚠ قُرئت كل الـ 3 عمليات تنفيذ على أنها شراء"},
        {oneSided, "ar", 11, "⚠ قُرئت كل الـ 11 عمليةَ تنفيذ على أنها شراء"},
        {oneSided, "ar", 100, "⚠ قُرئت كل الـ 100 عملية تنفيذ على أنها شراء"},
        {oneSided, "fr", 10, "⚠ LES 10 exécutions ont toutes été lues comme ACHAT"},
        {oneSided, "de", 10, "⚠ ALLE 10 Fills wurden als KAUF gelesen"},
        {oneSided, "ja", 10, "⚠ 全 10 件の約定が 買い として読み込まれました"},
        {oneSided, "en", 10, "⚠ ALL 10 fills read as BUY"},
        {activist, "ar", 0, "إفصاحات 13D للناشطين · آخر 21 يومًا · 0 إفصاح إجمالًا"},
        {activist, "ar", 1, "إفصاحات 13D للناشطين · آخر 21 يومًا · إفصاح واحد إجمالًا"},
        {activist, "ar", 2, "إفصاحات 13D للناشطين · آخر 21 يومًا · إفصاحان إجمالًا"},
        {activist, "ar", 3, "إفصاحات 13D للناشطين · آخر 21 يومًا · 3 إفصاحات إجمالًا"},
        {activist, "ar", 11, "إفصاحات 13D للناشطين · آخر 21 يومًا · 11 إفصاحًا إجمالًا"},
        {activist, "ar", 100, "إفصاحات 13D للناشطين · آخر 21 يومًا · 100 إفصاح إجمالًا"},
        {activist, "de", 1, "Aktivisten-13D-Meldungen · letzte 21 Tage · 1 Meldung insgesamt"},
        {activist, "de", 4, "Aktivisten-13D-Meldungen · letzte 21 Tage · 4 Meldungen insgesamt"},
        {activist, "fr", 0, "dépôts 13D d'activistes · 21 derniers jours · 0 dépôt au total"},
        {activist, "it", 1, "depositi 13D attivisti · ultimi 21 giorni · 1 deposito in totale"},
        {activist, "en", 1, "activist 13D filings · last 21 days · 1 total"},
        {filterMatches, "ar", 0, "0 مطابقة / 50"},
        {filterMatches, "ar", 1, "1 مطابقة / 50"},
        {filterMatches, "ar", 2, "2 مطابقتان / 50"},
        {filterMatches, "ar", 3, "3 مطابقات / 50"},
        {filterMatches, "ar", 11, "11 مطابقةً / 50"},
        {filterMatches, "ar", 100, "100 مطابقة / 50"},
        {filterMatches, "fr", 1, "1 / 50 correspond"},
        {filterMatches, "fr", 3, "3 / 50 correspondent"},
        {filterMatches, "pt", 0, "0 / 50 corresponde"},
        {filterMatches, "en", 1, "1 / 50 match"},
        {boardShown, "fr", 1, "US · 1 sur 40 affiché"},
        {boardShown, "fr", 12, "US · 12 sur 40 affichés"},
        {boardShown, "it", 1, "US · 1 di 40 mostrato"},
        {boardShown, "ar", 2, "US · عرض 2 من 40"},
        {speechesShown, "ar", 0, " · 0 خطاب معروض"},
        {speechesShown, "ar", 1, " · خطاب واحد معروض"},
        {speechesShown, "ar", 2, " · خطابان معروضان"},
        {speechesShown, "ar", 3, " · 3 خطابات معروضة"},
        {speechesShown, "ar", 11, " · 11 خطابًا معروضًا"},
        {speechesShown, "ar", 100, " · 100 خطاب معروض"},
        {speechesShown, "fr", 1, " · 1 affiché"},
        {speechesShown, "es", 1, " · 1 mostrado"},
        {attempt, "ar", 0, "المحاولة 2 — نجحت 0 من 0 قاعدة مقروءة، وقاعدة واحدة غير قابلة للتقييم:\n"},
        {attempt, "ar", 1, "المحاولة 2 — نجحت 1 من قاعدة مقروءة واحدة، وقاعدتان غير قابلتين للتقييم:\n"},
        {attempt, "ar", 2, "المحاولة 2 — نجحت 2 من قاعدتين مقروءتين، وقاعدتان غير قابلتين للتقييم:\n"},
        {attempt, "ar", 3, "المحاولة 2 — نجحت 3 من 3 قواعد مقروءة، وقاعدتان غير قابلتين للتقييم:\n"},
        {attempt, "ar", 11, "المحاولة 2 — نجحت 11 من 11 قاعدةً مقروءةً، وقاعدتان غير قابلتين للتقييم:\n"},
        {attempt, "ar", 100, "المحاولة 2 — نجحت 100 من 100 قاعدة مقروءة، وقاعدتان غير قابلتين للتقييم:\n"},
        {attempt, "fr", 1, "Tentative 2 — 1 règle lisible réussie sur 1, 2 non évaluables :\n"},
        {attempt, "fr", 3, "Tentative 2 — 3 règles lisibles réussies sur 3, 2 non évaluables :\n"},
        {attempt, "de", 1, "Versuch 2 — 1 von 1 lesbaren Regel bestanden, 2 nicht auswertbar:\n"},
        {attempt, "es", 1, "Intento 2 — 1 de 1 regla legible superada, 2 no evaluables:\n"},
        {attempt, "ja", 3, "試行 2 — 読み取れたルール 3 件中 3 件合格、2 件は評価不可:\n"},
        {attempt, "en", 1, "Attempt 2 — 1 passed of 1 readable rule, 2 not evaluable:\n"},
        {decided, "ar", 1, " · —% صمدت (1 اختبار محسوم؛ لا أذكر نسبة تحت 5)"},
        {decided, "ar", 2, " · —% صمدت (2 اختباران محسومان؛ لا أذكر نسبة تحت 5)"},
        {decided, "ar", 3, " · —% صمدت (3 اختبارات محسومة؛ لا أذكر نسبة تحت 5)"},
        {decided, "fr", 1, " · —% tenu (1 décidé ; je ne donne pas de taux sous 5)"},
        {decided, "fr", 4, " · —% tenu (4 décidés ; je ne donne pas de taux sous 5)"},
        {decided, "it", 1, " · —% tenuti (1 deciso; non indico una percentuale sotto 5)"},
        {decided, "en", 1, " · —% held (1 decided; I do not quote a rate under 5)"},
        {loaded, "ar", 0, "0 شمعة · 09:30 ← 16:00"},
        {loaded, "ar", 1, "1 شمعة · 09:30 ← 16:00"},
        {loaded, "ar", 2, "2 شمعتان · 09:30 ← 16:00"},
        {loaded, "ar", 3, "3 شموع · 09:30 ← 16:00"},
        {loaded, "ar", 11, "11 شمعةً · 09:30 ← 16:00"},
        {loaded, "ar", 100, "100 شمعة · 09:30 ← 16:00"},
        {loaded, "de", 1, "1 Bar · 09:30 → 16:00"},
        {loaded, "fr", 0, "0 barre · 09:30 → 16:00"},
        {loaded, "en", 1, "1 bar · 09:30 → 16:00"},
        {halted, "ar", 1, "تجربة واحدة في المراحل المتوسطة/المتأخرة"},
        {halted, "ar", 2, "تجربتان في المراحل المتوسطة/المتأخرة"},
        {halted, "ar", 3, "3 تجارب في المراحل المتوسطة/المتأخرة"},
        {halted, "ar", 11, "11 تجربةً في المراحل المتوسطة/المتأخرة"},
        {halted, "en", 2, "2 mid/late-phase"},
        {withoutStops, "ar", 0, "استُبعدت 0 صفقة بلا إيقاف"},
        {withoutStops, "ar", 1, "استُبعدت صفقة واحدة بلا إيقاف"},
        {withoutStops, "ar", 2, "استُبعدت صفقتان بلا إيقاف"},
        {withoutStops, "ar", 3, "استُبعدت 3 صفقات بلا إيقاف"},
        {withoutStops, "ar", 11, "استُبعدت 11 صفقةً بلا إيقاف"},
        {withoutStops, "ar", 100, "استُبعدت 100 صفقة بلا إيقاف"},
        {withoutStops, "fr", 1, "1 sans stop exclu"},
        {withoutStops, "de", 1, "1 ohne Stop ausgeschlossen"},
        {withoutStops, "en", 1, "1 without stops excluded"},
        {commissions, "ar", 1, "العمولات: صفقة واحدة تقديرية، صفقة واحدة بلا بيانات رسوم (تلك الصافيات إجمالية)"},
        {commissions, "ar", 2, "العمولات: صفقتان تقديريتان، صفقتان بلا بيانات رسوم (تلك الصافيات إجمالية)"},
        {commissions, "ar", 3, "العمولات: 3 صفقات تقديرية، 3 صفقات بلا بيانات رسوم (تلك الصافيات إجمالية)"},
        {commissions, "ar", 11, "العمولات: 11 صفقةً تقديرية، 11 صفقةً بلا بيانات رسوم (تلك الصافيات إجمالية)"},
        {commissions, "fr", 1, "Commissions : 1 estimée, 1 sans données de frais (ces nets sont bruts)"},
        {commissions, "fr", 2, "Commissions : 2 estimées, 2 sans données de frais (ces nets sont bruts)"},
        {commissions, "es", 1, "Comisiones: 1 estimada, 1 sin datos de tarifas (esos netos son brutos)"},
        {commissions, "en", 2, "Commissions: 2 estimated, 2 with no fee data (those nets are gross)"},
        {crashReports, "ar", 2, "يوجد على هذا الجهاز تقريرا أعطال (2)، أحدثهما من 2026-12-29"},
        {crashReports, "ar", 3, "يوجد على هذا الجهاز 3 تقارير أعطال، أحدثها من 2026-12-29"},
        {crashReports, "ar", 11, "يوجد على هذا الجهاز 11 تقريرًا عن أعطال، أحدثها من 2026-12-29"},
        {crashReports, "ar", 100, "يوجد على هذا الجهاز 100 تقرير أعطال، أحدثها من 2026-12-29"},
        {crashReports, "en", 2, "2 crash reports are on this machine, the newest from 2026-12-29"},
        {ledger, "ar", 2, "السجل · 2 صفقتان محفوظتان، الأقدم 29 Dec  09:30:00."},
        {ledger, "ar", 11, "السجل · 11 صفقةً محفوظةً، الأقدم 29 Dec  09:30:00."},
        {ledger, "ar", 100, "السجل · 100 صفقة محفوظة، الأقدم 29 Dec  09:30:00."},
        {ledger, "fr", 1, "REGISTRE · 1 transaction conservée, la plus ancienne 29 Dec  09:30:00."},
        {ledger, "it", 5, "REGISTRO · 5 eseguiti conservati, il più vecchio 29 Dec  09:30:00."},
        {ledger, "en", 1, "LEDGER · 1 print held, oldest 29 Dec  09:30:00."},
        {cancelledOnMore, "ar", 1, "، وأُلغيت الأوامر المعلقة على رمز آخر"},
        {cancelledOnMore, "ar", 2, "، وأُلغيت الأوامر المعلقة على رمزين آخرين"},
        {cancelledOnMore, "ar", 3, "، وأُلغيت الأوامر المعلقة على 3 رموز أخرى"},
        {cancelledOnMore, "ar", 11, "، وأُلغيت الأوامر المعلقة على 11 رمزًا آخر"},
        {cancelledOnMore, "ar", 100, "، وأُلغيت الأوامر المعلقة على 100 رمز آخر"},
        {cancelledOnMore, "de", 1, ", offene Orders auf 1 weiterem Symbol storniert"},
        {cancelledOnMore, "fr", 1, ", ordres en cours annulés sur 1 symbole de plus"},
        {cancelledOnMore, "fr", 3, ", ordres en cours annulés sur 3 symboles de plus"},
        {cancelledOnMore, "en", 1, ", working orders cancelled on 1 more"},
        {moreLegs, "ar", 1, "+مركز واحد آخر..."},
        {moreLegs, "ar", 2, "+مركزان آخران..."},
        {moreLegs, "ar", 4, "+4 مراكز أخرى..."},
        {moreLegs, "ar", 12, "+12 مركزًا آخر..."},
        {moreLegs, "it", 1, "+1 altro..."},
        {moreLegs, "it", 3, "+3 altri..."},
        {ruinHorizon, "ar", 2, "P(بلوغ هدف 3R / 2 صفقتان)"},
        {ruinHorizon, "ar", 3, "P(بلوغ هدف 3R / 3 صفقات)"},
        {ruinHorizon, "ar", 50, "P(بلوغ هدف 3R / 50 صفقةً)"},
        {ruinHorizon, "ar", 100, "P(بلوغ هدف 3R / 100 صفقة)"},
        {ruinHorizon, "de", 1, "P(3R-Ziel erreichen / 1 Trade)"},
        {ruinHorizon, "en", 1, "P(reach 3R target / 1 trade)"},
        {classified, "ar", 2, "2 شمعتان مصنفتان"},
        {classified, "ar", 5, "5 شموع مصنفة"},
        {classified, "ar", 60, "60 شمعةً مصنفةً"},
        {classified, "fr", 1, "1 classée"},
        {classified, "es", 1, "1 clasificada"},
        {classified, "en", 1, "1 classified"},
        {largeCaps, "ar", 2, "2 شركتان كبيرتان"},
        {largeCaps, "ar", 3, "3 شركات كبيرة"},
        {largeCaps, "ar", 40, "40 شركةً كبيرة"},
        {largeCaps, "fr", 1, "1 grande capitalisation"},
        {largeCaps, "de", 1, "1 Large Cap"},
        {largeCaps, "en", 1, "1 large cap"},
        {largeCaps, "en", 40, "40 large caps"},
        {filmBars, "ar", 2, " 2 شمعتان من فئة الدقيقة تغطيان أول"},
        {filmBars, "ar", 3, " 3 شموع من فئة الدقيقة تغطي أول"},
        {filmBars, "ar", 11, " 11 شمعةً من فئة الدقيقة تغطي أول"},
        {filmBars, "de", 1, " 1 Ein-Minuten-Bar deckt die ersten"},
        {filmBars, "fr", 1, " 1 barre d'une minute couvre les"},
        {filmBars, "en", 1, " 1 one-minute bar covers the first"},
        {holderMoves, "fr", 1, "+1 nouv. · +1 renforcée · -1 allégée · 1 soldée"},
        {holderMoves, "fr", 3, "+1 nouv. · +3 renforcées · -3 allégées · 3 soldées"},
        {holderMoves, "es", 1, "+1 nueva · +1 aumentada · -1 reducida · 1 liquidada"},
        {holderMoves, "it", 2, "+1 nuova · +2 aumentate · -2 ridotte · 2 azzerate"},
        {holderMoves, "ar", 11, "+1 جديدة · +11 مضافة · -11 مخفضة · 11 مُباعة بالكامل"},
        {holderMoves, "en", 2, "+1 new · +2 added · -2 reduced · 2 sold out"},
        {fundMoves, "pt", 1, "-1 reduzida  ·  -1 encerrada"},
        {fundMoves, "pt", 4, "-4 reduzidas  ·  -4 encerradas"},
        {fundMoves, "en", 1, "-1 cut  ·  -1 exited"},
        {hotSpots, "fr", 1, "(1 chaud)"},
        {hotSpots, "fr", 2, "(2 chauds)"},
        {hotSpots, "es", 1, "(1 caliente)"},
        {hotSpots, "ar", 3, "(3 ساخنة)"},
        {insiderFilings, "ar", 2, "2 إفصاحَي شراء / 2 إفصاحَي بيع"},
        {insiderFilings, "ar", 3, "3 إفصاحات شراء / 3 إفصاحات بيع"},
        {insiderFilings, "ar", 11, "11 إفصاحًا للشراء / 11 إفصاحًا للبيع"},
        {insiderFilings, "de", 1, "1 Kauf- / 1 Verkaufsmeldung"},
        {insiderFilings, "fr", 1, "1 dépôt d'achat / 1 de vente"},
        {insiderFilings, "fr", 3, "3 dépôts d'achat / 3 de vente"},
        {insiderFilings, "en", 3, "3 buy / 3 sell filings"},
    };
    for (const Case& c : cases) {
        // The locale has to be set before the lambda runs, because the lookup happens inside the
        // call. Each case sets its own, so cases can be added or moved freely.
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(c.text(c.count).toStdString(), std::string(c.shown)) << c.code << " " << c.count;
    }
}

// A form row missing in a locale falls back to the plural's row, never to the singular, and
// a count of one whose singular names no number still reads that singular.
TEST(TranslationPlurals, AMissingFormFallsBackToThePluralRow) {
    // The table has the general row, a Few form and the singular's own row, and leaves out Two and
    // Many on purpose. A count in one of the absent categories has to find its way to the general
    // row.
    const QHash<QString, QString> ar{
        {QStringLiteral("%1 lots"), QStringLiteral("%1 عقد")},
        {QStringLiteral("%1 lots|plural:few"), QStringLiteral("%1 عقود")},
        {QStringLiteral("one lot"), QStringLiteral("عقد واحد")},
    };
    testsupport::TranslationScope scope({{QStringLiteral("ar"), ar}});
    setCurrentLocale(QStringLiteral("ar"));
    // The singular names its number in words and has its own row, so 1 reads that row although no
    // "|plural:one" form exists for the plural text.
    EXPECT_EQ(trCount("one lot", "%1 lots", 1), QStringLiteral("عقد واحد"));
    // 4 is Few and has its form; 2 and 12 are Two and Many, have none, and take the general row
    // with the figure filled in. The singular's row would be wrong for them, as it says "one lot"
    // and has no place for a number.
    EXPECT_EQ(trCount("one lot", "%1 lots", 4).arg(4), QStringLiteral("4 عقود"));
    EXPECT_EQ(trCount("one lot", "%1 lots", 2).arg(2), QStringLiteral("2 عقد")) << "no dual row";
    EXPECT_EQ(trCount("one lot", "%1 lots", 12).arg(12), QStringLiteral("12 عقد")) << "no many row";
}

// Counts said in words: the Arabic singular and dual (and the German "one") leave the number
// out, and filling the count then neither warns nor spills the number onto the text. French
// keeps the singular's own row for 1, since its "one" serves 0 as well.
QStringList* g_warnings = nullptr;
// qInstallMessageHandler takes a plain function, so the handler reaches the test's local list
// through the global pointer. While it is installed it keeps warnings and drops messages of other
// types. With a null pointer it does nothing.
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (g_warnings && type == QtWarningMsg)
        *g_warnings << message;
}

TEST(TranslationPlurals, ACountSaidInWordsTakesNoNumber) {
    // The singular's own row and the "|plural:one" form differ here: the first keeps a figure, the
    // second says "one lot" in words. The expected text for 1 is the one in words, so the
    // category's form goes before the singular's row.
    const QHash<QString, QString> ar{
        {QStringLiteral("%1 lot"), QStringLiteral("%1 عقد")},
        {QStringLiteral("%1 lots"), QStringLiteral("%1 عقد")},
        {QStringLiteral("%1 lots|plural:zero"), QStringLiteral("%1 عقد")},
        {QStringLiteral("%1 lots|plural:one"), QStringLiteral("عقد واحد")},
        {QStringLiteral("%1 lots|plural:two"), QStringLiteral("عقدان")},
        {QStringLiteral("%1 lots|plural:few"), QStringLiteral("%1 عقود")},
        {QStringLiteral("%1 lots|plural:many"), QStringLiteral("%1 عقدًا")},
    };
    // French is the opposite case. Its One form must carry a figure because it also serves 0, so
    // for a count of 1 it would lose the meaning of "this lot". The singular has its own wording
    // and its own row, and that row is expected for 1, while 0 takes the One form and reads "0
    // lot".
    const QHash<QString, QString> fr{
        {QStringLiteral("this lot"), QStringLiteral("ce lot")},
        {QStringLiteral("%1 lots"), QStringLiteral("%1 lots")},
        {QStringLiteral("%1 lots|plural:one"), QStringLiteral("%1 lot")},
    };
    // German has a One form in words as well, so 1 must read "ein Kontrakt" and not the singular
    // row's "%1 Kontrakt".
    const QHash<QString, QString> de{
        {QStringLiteral("%1 lot"), QStringLiteral("%1 Kontrakt")},
        {QStringLiteral("%1 lots"), QStringLiteral("%1 Kontrakte")},
        {QStringLiteral("%1 lots|plural:one"), QStringLiteral("ein Kontrakt")},
    };
    testsupport::TranslationScope scope(
        {{QStringLiteral("ar"), ar}, {QStringLiteral("fr"), fr}, {QStringLiteral("de"), de}});
    QStringList warnings;
    g_warnings = &warnings;
    // The pointer is set before the handler is installed, so that no warning arrives without a
    // list to go to. The former handler is kept to be put back at the end.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    struct Case {
        const char* code;
        const char* one;
        qint64 count;
        const char* shown;
    };
    const Case cases[] = {
        {"ar", "%1 lot", 0, "0 عقد"},        {"ar", "%1 lot", 1, "عقد واحد"},    {"ar", "%1 lot", 2, "عقدان"},
        {"ar", "%1 lot", 3, "3 عقود"},       {"ar", "%1 lot", 11, "11 عقدًا"},    {"ar", "%1 lot", 100, "100 عقد"},
        {"fr", "this lot", 1, "ce lot"},     {"fr", "this lot", 0, "0 lot"},     {"fr", "this lot", 2, "2 lots"},
        {"de", "%1 lot", 1, "ein Kontrakt"}, {"de", "%1 lot", 2, "2 Kontrakte"},
    };
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        // QString::arg() logs a warning when the text has no marker left. Rows such as the Arabic
        // 1 and 2 have none, so filling them blindly would show up in the collected list even
        // though the text itself looked right.
        EXPECT_EQ(trCountArg(c.one, "%1 lots", c.count), QString::fromUtf8(c.shown)) << c.code << " " << c.count;
    }
    // The count as the caller writes it.
    setCurrentLocale(QStringLiteral("ar"));
    // The number picks the form and the string is what gets printed: 1200 ends in 00 and takes the
    // general row, and "1,200" goes into its marker with the caller's grouping.
    EXPECT_EQ(trCountArg("%1 lot", "%1 lots", 1200, QStringLiteral("1,200")), QStringLiteral("1,200 عقد"));
    // The handler goes back before the pointer is cleared and before the list goes out of scope;
    // otherwise a later warning would be written to a dead object. The checks above are EXPECTs,
    // which carry on after a failure. An ASSERT there could return early and skip this clean-up.
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
