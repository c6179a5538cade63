// The lookup and its variants on fixture tables, the locale choice (environment, stored,
// first-run seeding), the miss file, dates and the application font's shaping strategy.
#include "TranslationTestSupport.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFont>
#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvane {
namespace {

using testsupport::TranslationScope;

QHash<QString, QHash<QString, QString>> fixtureTables() {
    QHash<QString, QString> es{
        {QStringLiteral("Settings"), QStringLiteral("Ajustes")},
        {QStringLiteral("SETTINGS"), QStringLiteral("AJUSTES")},
        {QStringLiteral("Account"), QStringLiteral("Cuenta")},
        {QStringLiteral("%1 MIN DELAYED"), QStringLiteral("RETRASO %1 MIN")},
        {QStringLiteral("Connect failed — %1"), QStringLiteral("Fallo al conectar: %1")},
        {QStringLiteral("Reconnecting"), QStringLiteral("Reconectando")},
        {QStringLiteral("timeout"), QStringLiteral("tiempo agotado")},
        {QStringLiteral("Feed"), QStringLiteral("Fuente")},
        {QStringLiteral("down/short"), QStringLiteral("baja/corto")},
        {QStringLiteral("DOWN"), QStringLiteral("ABAJO")},
        {QStringLiteral("MMM d"), QStringLiteral("d MMM")},
        {QStringLiteral("Save && Exit"), QStringLiteral("Guardar && salir")},
    };
    QHash<QString, QString> fr{{QStringLiteral("Account"), QStringLiteral("Compte")},
                               {QStringLiteral("MMM d"), QStringLiteral("d MMM")},
                               {QStringLiteral("Tally"), QStringLiteral("Cuenta")},
                               {QStringLiteral("Source"), QStringLiteral("Feed")}};
    QHash<QString, QString> ar{{QStringLiteral("MMM d, yyyy"), QStringLiteral("d MMM yyyy")},
                               {QStringLiteral("Refresh"), QStringLiteral("تحديث")},
                               {QStringLiteral("REFRESH"), QStringLiteral("تحديث")}};
    return {{QStringLiteral("es"), es}, {QStringLiteral("fr"), fr}, {QStringLiteral("ar"), ar}};
}

class TrFixture : public ::testing::Test {
protected:
    TrFixture() : m_scope(fixtureTables()) {}
    TranslationScope m_scope;
};

TEST_F(TrFixture, EnglishByDefaultAndNoMissesRecorded) {
    const QString misses = m_scope.sandbox().path(QStringLiteral("misses.txt"));
    m_scope.sandbox().setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    EXPECT_EQ(currentLocale(), QStringLiteral("en"));
    EXPECT_EQ(tr_("Settings"), QStringLiteral("Settings"));
    EXPECT_EQ(tr_("Nowhere"), QStringLiteral("Nowhere"));
    EXPECT_EQ(tr_(static_cast<const char*>(nullptr)), QString());
    EXPECT_FALSE(QFile::exists(misses));
}

TEST_F(TrFixture, LookupAndItsVariants) {
    setCurrentLocale(QStringLiteral("es"));
    struct Case {
        QString (*fn)(const QString&);
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {&tr_, "Settings", "Ajustes"},
        {&tr_, "SETTINGS", "AJUSTES"},
        {&tr_, "Save && Exit", "Guardar && salir"},
        {&tr_, "Ajustes", "Ajustes"}, // already translated: unchanged
        {&tr_, "Unknown text", "Unknown text"},
        {&trProbe, "Settings", "Ajustes"},
        {&trProbe, "Unknown text", ""},
        {&trNumbered, "5 MIN DELAYED", "RETRASO 5 MIN"},
        {&trNumbered, "1,234.5 MIN DELAYED", "RETRASO 1,234.5 MIN"},
        {&trNumbered, "Settings", "Ajustes"},
        {&trNumbered, "No digits here", "No digits here"},
        {&trNumbered, "7 unknown", "7 unknown"},
        // Pattern head: the tail is translated when it has an entry.
        {&trStatus, "Connect failed — timeout", "Fallo al conectar: tiempo agotado"},
        {&trStatus, "Connect failed — socket 9", "Fallo al conectar: socket 9"},
        // No pattern: head and tail separately.
        {&trStatus, "Reconnecting — timeout", "Reconectando — tiempo agotado"},
        // Split once, at the first separator; the tail is looked up whole.
        {&trStatus, "Feed — Reconnecting — timeout", "Fuente — Reconnecting — timeout"},
        {&trStatus, "No separator", "No separator"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(TrFixture, SenseKeysAndHeadings) {
    EXPECT_EQ(trSense(QStringLiteral("DOWN"), QStringLiteral("down/short")), QStringLiteral("DOWN"));
    setCurrentLocale(QStringLiteral("es"));
    EXPECT_EQ(trSense(QStringLiteral("DOWN"), QStringLiteral("down/short")), QStringLiteral("baja/corto"));
    EXPECT_EQ(trSense(QStringLiteral("DOWN"), QStringLiteral("down/long")), QStringLiteral("ABAJO"));

    registerHeadingTitle(QStringLiteral("ACCOUNT SUMMARY"), QStringLiteral("Account"));
    registerHeadingTitle(QStringLiteral("ORPHAN"), QStringLiteral("No such title"));
    registerHeadingTitle(QStringLiteral("SAME"), QStringLiteral("SAME"));
    EXPECT_EQ(tr_("ACCOUNT SUMMARY"), QStringLiteral("CUENTA"));
    EXPECT_EQ(trProbe(QStringLiteral("ACCOUNT SUMMARY")), QStringLiteral("CUENTA"));
    EXPECT_EQ(tr_("ORPHAN"), QStringLiteral("ORPHAN"));
    EXPECT_EQ(trProbe(QStringLiteral("ORPHAN")), QString());
    // A later registration replaces the earlier one.
    registerHeadingTitle(QStringLiteral("ACCOUNT SUMMARY"), QStringLiteral("Settings"));
    EXPECT_EQ(tr_("ACCOUNT SUMMARY"), QStringLiteral("AJUSTES"));
}

// A shown text is read back to English only when one source gives it. "Cuenta" is the Spanish
// for "Account" and the French for "Tally": read back as either, a switch could show the other's
// word. "Feed" is an English source and the French for "Source": a widget built in English shows
// it as it stands. A source written in capitals and as a caption is one word (Arabic has no
// capitals), read back as the caption.
TEST_F(TrFixture, ReverseLookupReadsBackOnlyTheOneSourceOfAText) {
    const struct {
        const char* shown;
        const char* english;
    } cases[] = {
        {"Cuenta", ""}, {"Compte", "Account"},   {"d MMM", "MMM d"},   {"Account", ""},
        {"Feed", ""},   {"AJUSTES", "SETTINGS"}, {"تحديث", "Refresh"},
    };
    for (const char* code : {"en", "fr"}) {
        setCurrentLocale(QString::fromLatin1(code));
        for (const auto& c : cases)
            EXPECT_EQ(englishFor(QString::fromUtf8(c.shown)), QString::fromUtf8(c.english)) << code << " " << c.shown;
    }
}

TEST_F(TrFixture, LocaleChoice) {
    setCurrentLocale(QStringLiteral("xx"));
    setCurrentLocale(QStringLiteral("ES"));
    setCurrentLocale(QStringLiteral("esp"));
    EXPECT_EQ(currentLocale(), QStringLiteral("en"));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("prefs/language")));

    setCurrentLocale(QStringLiteral("es"));
    EXPECT_EQ(QSettings().value(QStringLiteral("prefs/language")).toString(), QStringLiteral("es"));

    // A stored value is loaded once and not validated.
    i18n_testing::resetProcessState();
    QSettings().setValue(QStringLiteral("prefs/language"), QStringLiteral("klingon"));
    EXPECT_EQ(currentLocale(), QStringLiteral("klingon"));
    EXPECT_EQ(tr_("Settings"), QStringLiteral("Settings"));
}

TEST_F(TrFixture, EnvironmentOverride) {
    struct Case {
        const char* env;
        const char* expected;
    };
    const Case cases[] = {{"fr", "fr"}, {"FR", "es"}, {"fra", "es"}, {"xx", "es"}};
    for (const Case& c : cases) {
        QSettings().setValue(QStringLiteral("prefs/language"), QStringLiteral("es"));
        m_scope.sandbox().setEnv("QUORVANE_LOCALE", c.env);
        i18n_testing::resetProcessState();
        EXPECT_EQ(currentLocale(), QString::fromLatin1(c.expected)) << c.env;
    }
    // The override holds for the whole process, over later choices, which are still stored.
    m_scope.sandbox().setEnv("QUORVANE_LOCALE", "fr");
    i18n_testing::resetProcessState();
    EXPECT_EQ(currentLocale(), QStringLiteral("fr"));
    setCurrentLocale(QStringLiteral("es"));
    EXPECT_EQ(currentLocale(), QStringLiteral("fr"));
    EXPECT_EQ(tr_("Account"), QStringLiteral("Compte"));
    EXPECT_EQ(QSettings().value(QStringLiteral("prefs/language")).toString(), QStringLiteral("es"));
    // Read once: a later change of the variable does not count.
    m_scope.sandbox().setEnv("QUORVANE_LOCALE", "ar");
    EXPECT_EQ(currentLocale(), QStringLiteral("fr"));
}

// A sentence the service sends in " · " parts reads part by part: a part's count (a number that
// stands as a word, never one inside "13E-3" or "$100M") takes its pattern's form for that
// count, a part without a row stays as sent, and a row of the whole sentence wins.
TEST(ServiceSentence, EachPartReadsItsRowOrItsCountsForm) {
    const QHash<QString, QString> ar{
        {QStringLiteral("13E-3 = going-private transaction statement"),
         QStringLiteral("13E-3 = بيان صفقة التحول إلى شركة خاصة")},
        {QStringLiteral("%1 sponsors tracked"), QStringLiteral("%1 جهة راعية قيد المتابعة")},
        {QStringLiteral("%1 sponsors tracked|plural:zero"), QStringLiteral("لا جهات راعية قيد المتابعة")},
        {QStringLiteral("%1 sponsors tracked|plural:one"), QStringLiteral("جهة راعية واحدة قيد المتابعة")},
        {QStringLiteral("%1 sponsors tracked|plural:two"), QStringLiteral("جهتان راعيتان قيد المتابعة")},
        {QStringLiteral("%1 sponsors tracked|plural:few"), QStringLiteral("%1 جهات راعية قيد المتابعة")},
        {QStringLiteral("%1 sponsors tracked|plural:many"), QStringLiteral("%1 جهةً راعيةً قيد المتابعة")},
        {QStringLiteral("13E-3 statements from %1 sponsors"), QStringLiteral("بيانات 13E-3 من %1 جهة راعية")},
        {QStringLiteral("13E-3 statements from %1 sponsors|plural:few"),
         QStringLiteral("بيانات 13E-3 من %1 جهات راعية")},
        {QStringLiteral("last %1 hours"), QStringLiteral("آخر %1 ساعة")},
        {QStringLiteral("last %1 hours|plural:few"), QStringLiteral("آخر %1 ساعات")},
        {QStringLiteral("scanned %1 UTC"), QStringLiteral("فُحص %1 UTC")},
        {QStringLiteral("%1 of %2 legs filled"), QStringLiteral("%1 من %2 ساق منفذة")},
        {QStringLiteral("%1 of %2 legs filled|plural:two"), QStringLiteral("%1 من %2 ساقين منفذتين")},
        {QStringLiteral("%1 of %2 legs filled|plural:few"), QStringLiteral("%1 من %2 سيقان منفذة")},
    };
    const QHash<QString, QString> de{
        {QStringLiteral("%1 filers this week"), QStringLiteral("%1 Emittenten diese Woche")},
        {QStringLiteral("%1 filers this week|plural:one"), QStringLiteral("ein Emittent diese Woche")},
        {QStringLiteral("%1 filer this week"), QStringLiteral("%1 Emittent diese Woche")},
        {QStringLiteral("NT = notification of late filing"), QStringLiteral("NT = Mitteilung verspäteter Einreichung")},
        {QStringLiteral("NT = notification of late filing \u00b7 15-day grace"),
         QStringLiteral("NT = Fristverlängerungsantrag \u00b7 15 Tage Nachfrist")},
    };
    TranslationScope scope({{QStringLiteral("ar"), ar}, {QStringLiteral("de"), de}});
    const QString goingPrivate =
        QStringLiteral("13E-3 = going-private transaction statement \u00b7 %1 sponsors tracked");
    const QString goingPrivateAr = QStringLiteral("13E-3 = بيان صفقة التحول إلى شركة خاصة \u00b7 ");
    struct Case {
        const char* code;
        QString sent;
        QString shown;
    };
    const Case cases[] = {
        {"ar", goingPrivate.arg(0), goingPrivateAr + QStringLiteral("لا جهات راعية قيد المتابعة")},
        {"ar", goingPrivate.arg(1), goingPrivateAr + QStringLiteral("جهة راعية واحدة قيد المتابعة")},
        {"ar", goingPrivate.arg(2), goingPrivateAr + QStringLiteral("جهتان راعيتان قيد المتابعة")},
        {"ar", goingPrivate.arg(3), goingPrivateAr + QStringLiteral("3 جهات راعية قيد المتابعة")},
        {"ar", goingPrivate.arg(11), goingPrivateAr + QStringLiteral("11 جهةً راعيةً قيد المتابعة")},
        {"ar", goingPrivate.arg(100), goingPrivateAr + QStringLiteral("100 جهة راعية قيد المتابعة")},
        // The count of a part is the number standing on its own, not the one inside "13E-3".
        {"ar", QStringLiteral("13E-3 statements from 3 sponsors"), QStringLiteral("بيانات 13E-3 من 3 جهات راعية")},
        // A written fraction reads the fraction's form; a time inside a token is data.
        {"ar", QStringLiteral("last 2.5 hours \u00b7 scanned 06:24 UTC"),
         QStringLiteral("آخر 2.5 ساعة \u00b7 فُحص 06:24 UTC")},
        {"ar", QStringLiteral("last 4 hours"), QStringLiteral("آخر 4 ساعات")},
        // Two counts: each in its place, the form that of the last, which the noun follows (2 of
        // 4 reads the "few" of 4, not the "two" of 2); a written fraction last reads its form.
        {"ar", QStringLiteral("2 of 4 legs filled"), QStringLiteral("2 من 4 سيقان منفذة")},
        {"ar", QStringLiteral("1 of 2 legs filled"), QStringLiteral("1 من 2 ساقين منفذتين")},
        {"ar", QStringLiteral("3 of 2.5 legs filled"), QStringLiteral("3 من 2.5 ساق منفذة")},
        {"ar", QStringLiteral("10b5-1 · 2 of 12 legs filled"), QStringLiteral("10b5-1 · 2 من 12 ساق منفذة")},
        // "$100M" is no count, and a part without a row stays as sent.
        {"de", QStringLiteral("Authorisations above $100M \u00b7 12 filers this week"),
         QStringLiteral("Authorisations above $100M \u00b7 12 Emittenten diese Woche")},
        {"de", QStringLiteral("Authorisations above $100M \u00b7 1 filers this week"),
         QStringLiteral("Authorisations above $100M \u00b7 ein Emittent diese Woche")},
        {"de", QStringLiteral("Authorisations above $100M \u00b7 1 filer this week"),
         QStringLiteral("Authorisations above $100M \u00b7 1 Emittent diese Woche")},
        {"de", QStringLiteral("$1.2B buyback added to programme"), QStringLiteral("$1.2B buyback added to programme")},
        // The whole sentence's row wins over its parts'.
        {"de", QStringLiteral("NT = notification of late filing \u00b7 15-day grace"),
         QStringLiteral("NT = Fristverlängerungsantrag \u00b7 15 Tage Nachfrist")},
        {"de", QStringLiteral("NT = notification of late filing \u00b7 10-day grace"),
         QStringLiteral("NT = Mitteilung verspäteter Einreichung \u00b7 10-day grace")},
        {"en", goingPrivate.arg(3), goingPrivate.arg(3)},
    };
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(trServiceSentence(c.sent).toStdString(), c.shown.toStdString()) << c.code;
    }
}

// The peer comparison's basis line, on the shipped rows: the industry stays as sent, the counts
// stay in their places and the text takes the form of the count of filers (Arabic's six forms,
// French's "one" for 0 and 1, German's one form for both).
TEST(ServiceSentence, ThePeerBasisLineReadsItsTwoCountsInTheFormOfTheFilers) {
    TranslationScope scope;
    const QString basis = QStringLiteral("SIC 3571 \u00b7 Electronic Computers \u00b7 %1 of %2 filers by revenue");
    const QString kept = QStringLiteral("SIC 3571 \u00b7 Electronic Computers \u00b7 ");
    struct Case {
        const char* code;
        int shown;
        int filers;
        const char* reads;
    };
    const Case cases[] = {
        {"ar", 0, 0, "0 من أصل 0 شركة مُفصِحة حسب الإيرادات"},
        {"ar", 1, 1, "1 من أصل 1 شركة مُفصِحة حسب الإيرادات"},
        {"ar", 2, 2, "2 من أصل 2 شركتين مُفصِحتين حسب الإيرادات"},
        {"ar", 2, 3, "2 من أصل 3 شركات مُفصِحة حسب الإيرادات"},
        {"ar", 8, 11, "8 من أصل 11 شركةً مُفصِحةً حسب الإيرادات"},
        {"ar", 12, 100, "12 من أصل 100 شركة مُفصِحة حسب الإيرادات"},
        {"de", 8, 12, "8 von 12 Emittenten nach Umsatz"},
        {"de", 1, 1, "1 von 1 Emittenten nach Umsatz"},
        {"fr", 1, 1, "1 sur 1 émetteur, par chiffre d'affaires"},
        {"fr", 8, 12, "8 sur 12 émetteurs, par chiffre d'affaires"},
        {"ja", 8, 12, "提出企業 12 社中 8 社（売上高順）"},
        {"en", 8, 12, "8 of 12 filers by revenue"},
    };
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(trServiceSentence(basis.arg(c.shown).arg(c.filers)), kept + QString::fromUtf8(c.reads))
            << c.code << " " << c.shown << " of " << c.filers;
    }
}

// A country's name reads its own sense row: the word in another use keeps its row, a code or a
// name without a row is shown as given, and nothing is recorded as missing (the name is data).
TEST(CountryNames, ReadTheirOwnRowsAndLeaveCodesAndUnknownNamesAsGiven) {
    const QHash<QString, QString> ja{
        {QStringLiteral("China"), QStringLiteral("中国株ボード")},
        {countrySenseKey(QStringLiteral("China")), QStringLiteral("中国")},
        {countrySenseKey(QStringLiteral("Euro area")), QStringLiteral("ユーロ圏")},
    };
    TranslationScope scope({{QStringLiteral("ja"), ja}});
    const QString misses = scope.sandbox().path(QStringLiteral("misses.txt"));
    scope.sandbox().setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    struct Case {
        const char* code;
        const char* sent;
        const char* shown;
    };
    const Case cases[] = {
        {"ja", "China", "中国"}, {"ja", "Euro area", "ユーロ圏"}, {"ja", "JPN", "JPN"},
        {"ja", "US", "US"},      {"ja", "Atlantis", "Atlantis"}, {"ja", "", ""},
        {"en", "China", "China"},
    };
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(trCountry(QString::fromUtf8(c.sent)), QString::fromUtf8(c.shown)) << c.code << " " << c.sent;
    }
    setCurrentLocale(QStringLiteral("ja"));
    EXPECT_EQ(tr_("China"), QStringLiteral("中国株ボード")) << "the word in its other use keeps its row";
    EXPECT_FALSE(QFile::exists(misses)) << "a country without a row is data, not a missing text";
}

// Every country and region the service names on the macro boards (the G20, the euro area's
// members, the aggregates) has its row in every language; in the languages of other scripts the
// row is the name as that press writes it, never the English copied.
TEST(CountryNames, EveryNameTheServiceSendsHasItsRowInEveryLanguage) {
    TranslationScope scope;
    const char* const names[] = {
        // the G20 and the aggregates the boards send
        "Argentina", "Australia", "Brazil", "Canada", "China", "France", "Germany", "India", "Indonesia", "Italy",
        "Japan", "Korea", "South Korea", "Mexico", "Russia", "Saudi Arabia", "South Africa", "Turkey", "Türkiye",
        "United Kingdom", "United States", "United States of America", "European Union", "African Union",
        "Euro area", "Euro Area", "Eurozone", "EU27", "World", "Emerging Markets", "Advanced Economies",
        "Developed Markets", "G7", "G20", "OECD", "Asia Pacific", "Latin America", "Middle East", "Europe", "Asia",
        "Africa", "Sub-Saharan Africa", "North America",
        // the euro area's members beyond the G20
        "Austria", "Belgium", "Croatia", "Cyprus", "Estonia", "Finland", "Greece", "Ireland", "Latvia", "Lithuania",
        "Luxembourg", "Malta", "Netherlands", "Portugal", "Slovakia", "Slovenia", "Spain",
        // the other economies the boards and the map's desks name
        "Poland", "Sweden", "Denmark", "Norway", "Switzerland", "Czechia", "Hungary", "Romania", "Bulgaria",
        "Hong Kong", "Singapore", "Taiwan", "New Zealand", "Israel", "Chile", "Colombia", "Peru", "Thailand",
        "Malaysia", "Philippines", "Vietnam", "Egypt", "Nigeria", "United Arab Emirates", "Qatar", "Kuwait",
        "Pakistan", "Ukraine", "Kazakhstan",
    };
    for (int i = 1; i < kLocaleCount; ++i) {
        const QString code = QString::fromLatin1(kLocales[i].code);
        setCurrentLocale(code);
        const bool otherScript = code == QLatin1String("zh") || code == QLatin1String("ja") ||
                                 code == QLatin1String("ko") || code == QLatin1String("ar");
        for (const char* name : names) {
            const QString english = QString::fromUtf8(name);
            const QString row = trProbe(countrySenseKey(english));
            EXPECT_FALSE(row.isEmpty()) << code.toStdString() << ": " << name;
            if (otherScript && english != english.toUpper()) // "G7", "OECD", "EU27" may stay as written
                EXPECT_NE(row, english) << code.toStdString() << ": " << name;
            EXPECT_EQ(trCountry(english), row.isEmpty() ? english : row);
        }
    }
}

TEST(LocaleSeeding, UiLanguageMapping) {
    struct Case {
        const char* tag;
        const char* code;
    };
    const Case cases[] = {
        {"zh-Hans-CN", "zh"}, {"zh-CN", "zh"}, {"zh-Hant-TW", ""}, {"zh-TW", ""},   {"pt-BR", "pt"}, {"en-GB", ""},
        {"en-US", ""},        {"ar-EG", "ar"}, {"de-AT", "de"},    {"fr-CA", "fr"}, {"ja-JP", "ja"}, {"ko-KR", "ko"},
        {"es-MX", "es"},      {"it-IT", "it"}, {"ru-RU", ""},      {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localeCodeForUiLanguage(QString::fromLatin1(c.tag)), QString::fromLatin1(c.code)) << c.tag;
}

TEST(LocaleSeeding, NeverAfterAChoiceOrAnAcceptedAgreement) {
    TranslationScope scope;
    QSettings().setValue(QStringLiteral("eula/acceptedVersion"), QStringLiteral("3"));
    EXPECT_EQ(seedLocaleOnFirstRun(), QString());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("prefs/language")));
    QSettings().remove(QStringLiteral("eula/acceptedVersion"));
    QSettings().setValue(QStringLiteral("prefs/language"), QStringLiteral("en"));
    EXPECT_EQ(seedLocaleOnFirstRun(), QString());
    EXPECT_EQ(QSettings().value(QStringLiteral("prefs/language")).toString(), QStringLiteral("en"));
}

TEST_F(TrFixture, MissFileOncePerTextAndEscaped) {
    const QString path = m_scope.sandbox().path(QStringLiteral("misses.txt"));
    m_scope.sandbox().setEnv("QUORVANE_I18N_MISSES", path.toUtf8());
    setCurrentLocale(QStringLiteral("es"));
    tr_("Missing one");
    tr_("Missing one");
    tr_("Two\nlines");
    tr_("back\\slash");
    tr_("Settings"); // hit
    tr_("Ajustes");  // a translation
    // A translation composed around data and looked up again by a painting helper: no English
    // text holds these scripts, so it is no miss.
    tr_(QStringLiteral("AAPL \u306e\u8db3\u3092\u5f85\u6a5f\u4e2d\u2026"));
    tr_(QStringLiteral("ES \u0645\u0628\u0627\u0634\u0631"));
    tr_(QStringLiteral("\uc2e0\uaddc \uc8fc\ubb38 3"));
    tr_(QString());  // empty
    trProbe(QStringLiteral("Probe miss"));
    trNumbered(QStringLiteral("3 numbered misses"));
    trStatus(QStringLiteral("status — miss"));
    EXPECT_EQ(testkit::Sandbox::readFile(path), QByteArray("Missing one\nTwo\\nlines\nback\\\\slash\n"));
}

TEST_F(TrFixture, MissFileThatCannotBeOpenedIsSkipped) {
    m_scope.sandbox().setEnv("QUORVANE_I18N_MISSES",
                             m_scope.sandbox().path(QStringLiteral("no/such/dir/m.txt")).toUtf8());
    setCurrentLocale(QStringLiteral("es"));
    EXPECT_EQ(tr_("Missing"), QStringLiteral("Missing"));
}

TEST_F(TrFixture, DatesAndDayNames) {
    const QDate date(2026, 3, 7);
    EXPECT_EQ(uiDate(date, QStringLiteral("MMM d")), QStringLiteral("Mar 7"));
    EXPECT_EQ(uiDayName(1), QStringLiteral("MON"));
    EXPECT_EQ(uiDayName(7), QStringLiteral("SUN"));
    EXPECT_EQ(uiDayName(0), QString());
    EXPECT_EQ(uiDayName(8), QString());

    setCurrentLocale(QStringLiteral("es"));
    EXPECT_EQ(uiDate(date, QStringLiteral("MMM d")),
              QLocale(QStringLiteral("es")).toString(date, QStringLiteral("d MMM")));
    EXPECT_EQ(uiDayName(1), QLocale(QStringLiteral("es")).dayName(1, QLocale::ShortFormat).toUpper());

    setCurrentLocale(QStringLiteral("ar"));
    const QString arabic = uiDate(date, QStringLiteral("MMM d, yyyy"));
    EXPECT_TRUE(arabic.contains(QStringLiteral("2026"))) << arabic.toStdString();
    for (QChar ch : arabic) {
        if (ch.isDigit()) {
            EXPECT_LT(ch.unicode(), 0x80) << arabic.toStdString();
        }
    }
    const QString stamp = uiDateTime(QDateTime(date, QTime(9, 45)), QStringLiteral("HH:mm"));
    EXPECT_EQ(stamp, QStringLiteral("09:45"));
}

// A quarter and a fiscal year are written the way each language writes them, with the figures
// in ASCII digits; a quarter that is not one is written as given.
TEST(PeriodNames, QuartersAndFiscalYearsReadInTheTradersLanguage) {
    TranslationScope scope;
    const struct {
        const char* locale;
        const char* quarter;
        const char* year;
    } cases[] = {
        {"en", "Q3 2025", "FY2025"},     {"de", "Q3 2025", "GJ 2025"},
        {"fr", "T3 2025", "Ex. 2025"},   {"ja", "2025年第3四半期", "2025年度"},
        {"zh", "2025年第3季度", "2025财年"}, {"ko", "2025년 3분기", "2025 회계연도"},
        {"ar", "الربع 3 2025", "السنة المالية 2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(uiQuarter(2025, 3), QString::fromUtf8(c.quarter));
        EXPECT_EQ(uiFiscalYear(2025), QString::fromUtf8(c.year));
        EXPECT_EQ(uiQuarter(2025, 5), QStringLiteral("Q5 2025"));
    }
}

// A quarter label a service sent reads in the quarter form of the language when it is one of the
// two forms services write; English and any other label stay as sent.
TEST(PeriodNames, AServicesQuarterLabelReadsInTheTradersLanguage) {
    TranslationScope scope;
    const struct {
        const char* code;
        const char* label;
        const char* shown;
    } cases[] = {
        {"ja", "Q2 2026", "2026年第2四半期"}, {"ja", "2025-Q4", "2025年第4四半期"}, {"fr", "Q3 2025", "T3 2025"},
        {"ar", "Q1 2026", "الربع 1 2026"},    {"en", "Q4 2025", "Q4 2025"},        {"en", "2025-Q4", "2025-Q4"},
        {"ja", "Q5 2026", "Q5 2026"},         {"ja", "Q2 26", "Q2 26"},            {"ja", "H1 2026", "H1 2026"},
        {"ja", "2026-Q0", "2026-Q0"},         {"ja", "", ""},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(uiQuarterShown(QString::fromLatin1(c.label)), QString::fromUtf8(c.shown)) << c.code << " " << c.label;
    }
}

TEST(Bracketed, Split) {
    QString inner = QStringLiteral("untouched");
    EXPECT_FALSE(splitBracketed(QStringLiteral("[  ]"), &inner));
    EXPECT_EQ(inner, QStringLiteral("untouched"));
    EXPECT_TRUE(splitBracketed(QStringLiteral("[ X ]"), &inner));
    EXPECT_EQ(inner, QStringLiteral("X"));
    EXPECT_TRUE(splitBracketed(QStringLiteral("[ BUY MKT ]"), nullptr));
    EXPECT_FALSE(splitBracketed(QStringLiteral("[BUY]"), &inner));
}

TEST_F(TrFixture, ShapingFollowsTheLocale) {
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    const QFont saved = QApplication::font();
    setCurrentLocale(QStringLiteral("ar"));
    EXPECT_EQ(QApplication::font().styleStrategy(), QFont::PreferDefault);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    setCurrentLocale(QStringLiteral("es"));
    EXPECT_EQ(QApplication::font().styleStrategy(), QFont::PreferNoShaping);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    setCurrentLocale(QStringLiteral("zz"));
    EXPECT_EQ(QApplication::font().styleStrategy(), QFont::PreferNoShaping);
    EXPECT_TRUE(localeNeedsShaping(QStringLiteral("ar")));
    EXPECT_FALSE(localeNeedsShaping(QStringLiteral("ja")));
    QApplication::setFont(saved);
}

TEST(LocaleList, OrderAndCodes) {
    const char* const codes[] = {"en", "es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"};
    for (int i = 0; i < kLocaleCount; ++i)
        EXPECT_STREQ(kLocales[i].code, codes[i]);
    EXPECT_EQ(QString::fromUtf8(kLocales[2].label), QStringLiteral("中文"));
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// Worker threads format texts while the GUI thread registers headings and switches the
// locale: every lookup must see a whole table and the tables must build exactly once.
TEST(TranslationThreads, ConcurrentLookupsOnTheCompiledTables) {
    TranslationScope scope;
    setCurrentLocale(QStringLiteral("ko"));
    std::atomic<bool> bad{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&bad, w] {
            for (int i = 0; i < 2000; ++i) {
                const QString text = tr_("STEP %1 OF %2");
                if (text != QStringLiteral("%1 / %2 단계") && text != QStringLiteral("PASO %1 DE %2"))
                    bad = true;
                trStatus(QStringLiteral("Connect failed — ") + QString::number(i + w));
                if (i % 500 == 0 && englishFor(QStringLiteral("PASO %1 DE %2")) != QStringLiteral("STEP %1 OF %2"))
                    bad = true;
                tr_(QStringLiteral("no such text %1").arg(i % 7));
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        registerHeadingTitle(QStringLiteral("HEADING %1").arg(i), QStringLiteral("Vol Cone"));
        setCurrentLocale(i % 2 ? QStringLiteral("ko") : QStringLiteral("es"));
    }
    for (auto& t : workers)
        t.join();
    EXPECT_FALSE(bad);
    setCurrentLocale(QStringLiteral("es"));
    EXPECT_EQ(tr_("HEADING 7"), QStringLiteral("CONO DE VOLATILIDAD"));
}

// A thread keeps the language it read until the language changes: a reader that read before a
// change (the window thread painting, a worker formatting) writes every later text in the new
// language, as a thread reading for the first time does.
TEST(TranslationThreads, AReaderSeesEachChangeAsAFreshReaderDoes) {
    QHash<QString, QHash<QString, QString>> tables = fixtureTables();
    tables[QStringLiteral("de")] = {{QStringLiteral("Account"), QStringLiteral("Konto")}};
    tables[QStringLiteral("ar")][QStringLiteral("Account")] = QStringLiteral("الحساب");
    TranslationScope scope(tables);
    // What a reader writes: the language, a row, and a figure as the reading direction holds it.
    const auto read = [] {
        return QStringList{currentLocale(), tr_("Account"), numtext::leftToRight(QStringLiteral("+1.25"))}.join(
            QLatin1Char('|'));
    };
    // A worker that lives through every change and reads when asked.
    std::mutex mutex;
    std::condition_variable moved;
    int asked = 0, answered = 0;
    bool done = false;
    QString answer;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            moved.wait(lock, [&] { return done || asked > answered; });
            if (done)
                return;
            answer = read();
            ++answered;
            moved.notify_all();
        }
    });
    const auto workerRead = [&] {
        std::unique_lock lock(mutex);
        ++asked;
        moved.notify_all();
        moved.wait(lock, [&] { return answered == asked; });
        return answer;
    };
    const auto freshRead = [&] {
        QString text;
        std::thread([&] { text = read(); }).join();
        return text;
    };
    const struct Step {
        const char* locale; // nullptr: the language as it was
        const char* expected;
    } steps[] = {
        {nullptr, "en|Account|+1.25"},
        {"ar", "ar|الحساب|\u2066+1.25\u2069"},
        {"de", "de|Konto|+1.25"},
        {"en", "en|Account|+1.25"},
        {"ar", "ar|الحساب|\u2066+1.25\u2069"},
        {"ar", "ar|الحساب|\u2066+1.25\u2069"},
    };
    for (const Step& step : steps) {
        if (step.locale)
            setCurrentLocale(QString::fromLatin1(step.locale));
        const QString expected = QString::fromUtf8(step.expected);
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(freshRead(), expected);
        EXPECT_EQ(read(), expected);
        EXPECT_EQ(workerRead(), expected);
    }
    // A fresh start reads the stored choice again, on every thread.
    i18n_testing::resetProcessState();
    QSettings().setValue(QStringLiteral("prefs/language"), QStringLiteral("de"));
    EXPECT_EQ(read(), QStringLiteral("de|Konto|+1.25"));
    EXPECT_EQ(workerRead(), QStringLiteral("de|Konto|+1.25"));
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    moved.notify_all();
    worker.join();
}

// A text that is both a widget's label and a spoken line reads the interface's row in a widget
// and the voice's own row while a line is composed or said: neither borrows the other's words or
// count forms, and the voice's rows end with its scope.
TEST(SpokenAndInterfaceRows, EachReadsItsOwnRow) {
    TranslationScope scope;
    const struct {
        const char* code;
        const char* english;
        const char* shown;
        const char* said;
    } rows[] = {
        {"de", "The cash session is open.", "Die Kassasitzung ist eröffnet.", "Der Kassahandel läuft."},
        {"ja", "%1 ticks", "%1 ティック", "%1ティック"},
        {"ar", "1 minute", "1 دقيقة", "دقيقة واحدة"},
    };
    for (const auto& r : rows) {
        setCurrentLocale(QString::fromLatin1(r.code));
        const QString english = QString::fromUtf8(r.english);
        EXPECT_EQ(tr_(english), QString::fromUtf8(r.shown)) << r.code << " " << r.english;
        {
            const SpokenLookup voice;
            EXPECT_EQ(tr_(english), QString::fromUtf8(r.said)) << r.code << " " << r.english;
        }
        EXPECT_EQ(trProbe(english), QString::fromUtf8(r.shown)) << r.code << " " << r.english;
    }
    // The Arabic interface says one hour in words; the voice's form keeps the figure.
    setCurrentLocale(QStringLiteral("ar"));
    EXPECT_EQ(trCountArg("%1 hour", "%1 hours", 1), QString::fromUtf8("ساعة واحدة"));
    const SpokenLookup voice;
    EXPECT_EQ(trCountArg("%1 hour", "%1 hours", 1), QString::fromUtf8("1 ساعة"));
}

} // namespace
} // namespace quorvane
