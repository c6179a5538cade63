// The blueprint's clusters and text rules as pure functions: legal forms, jurisdiction codes,
// distinctive words, the jurisdiction order, the company map's clusters and limits, the focus
// view's families, and the place rows of every jurisdiction the filings name.
#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/BlueprintClusters.h"
#include "panels/filings/CorporateBlueprintWindow.h"

#include <QRegularExpression>

using namespace quorvane;
using namespace quorvane::blueprint;

namespace {

// Matches the start of a title because counts and quarters follow the head, as in "HOLDERS ·
// 6/3100 · 2026Q2". The first match wins. The pointer goes into the caller's list, so that list
// must outlive it, and null means no such cluster.
const Cluster* clusterTitled(const QList<Cluster>& clusters, const QString& prefix) {
    for (const Cluster& c : clusters)
        if (c.title.startsWith(prefix))
            return &c;
    return nullptr;
}

// A text as the trader reads it: an Arabic one carries left-to-right isolates round its filing
// codes ("10-K"), which the layout needs and the eye does not see.
QString read(QString text) {
    // The class covers U+2066 to U+2069, the three directional isolates and the mark that closes
    // them. Without this step an Arabic label would differ from the expected text by characters
    // nobody can see in the failure message.
    text.remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]")));
    return text;
}

// Keeps the chips' order and number, so comparing the result with a whole list also catches a chip
// that is extra, missing or moved.
QStringList labels(const Cluster& c) {
    QStringList out;
    for (const Chip& chip : c.chips)
        out << read(chip.label);
    return out;
}

// Covers the text helpers the clusters are built on. The tables hold the edge cases: a form in
// lower case, a name that is nothing but a form, and a place name in another case.
TEST(BlueprintText, LegalFormsCodesAndWords) {
    const struct {
        const char* name;
        const char* base;
        const char* form;
    } forms[] = {
        {"NVIDIA International, Inc.", "NVIDIA International", "Inc."},
        {"Acme Singapore Pte. Ltd.", "Acme Singapore Pte.", "Ltd."},
        {"Acme Capital Holdings LLC", "Acme Capital Holdings", "LLC"},
        {"Mellanox Technologies Ltd", "Mellanox Technologies", "Ltd"},
        {"Beta GmbH", "Beta", "GmbH"},
        {"Gamma B.V.", "Gamma", "B.V."},
        {"Delta llc", "Delta", "LLC"},
        {"LLC", "LLC", ""},
        {"Plain Name", "Plain Name", ""},
        {"Oy", "Oy", ""},
    };
    // Only the last form comes off, so "Acme Singapore Pte. Ltd." keeps "Pte." in its base. "Delta
    // llc" gives the form in its usual spelling, "LLC", which lets the focus view group both
    // spellings. "LLC" and "Oy" alone stay whole, since splitting them would leave an empty name.
    for (const auto& f : forms) {
        const auto [base, form] = splitLegalForm(QString::fromUtf8(f.name));
        EXPECT_EQ(base, QString::fromUtf8(f.base)) << f.name;
        EXPECT_EQ(form, QString::fromUtf8(f.form)) << f.name;
    }
    // The lookup ignores case, as the two Cayman rows show. The codes are the panel's own and not
    // all two letters long: Germany is GER and Curaçao is CUR, so they can't be swapped for a list
    // of ISO country codes.
    const struct {
        const char* jurisdiction;
        const char* code;
    } codes[] = {{"Cayman Islands", "KY"}, {"cayman islands", "KY"}, {"Cura\u00e7ao", "CUR"},
                 {"Germany", "GER"},       {"Korea", "KR"},          {"Oz", "OZ"},
                 {"Belgium", "BE"}};
    for (const auto& c : codes)
        EXPECT_EQ(jurisdictionCode(QString::fromUtf8(c.jurisdiction)), QString::fromUtf8(c.code)) << c.jurisdiction;
    // Words come back in lower case, without general company words such as "capital", "holdings"
    // and "global". "AB" yields nothing at all, so callers have to cope with an empty list; the
    // focus view of "AB Ltd" below relies on that. Hyphens and brackets separate words, while
    // "ventures" and "asia" still count as distinctive.
    EXPECT_EQ(distinctiveWords(QStringLiteral("Acme Capital Holdings")), QStringList{QStringLiteral("acme")});
    EXPECT_TRUE(distinctiveWords(QStringLiteral("AB")).isEmpty());
    EXPECT_EQ(distinctiveWords(QStringLiteral("Orion-Star Global Ventures (Asia)")),
              (QStringList{QStringLiteral("orion"), QStringLiteral("star"), QStringLiteral("ventures"),
                           QStringLiteral("asia")}));
    // The limit includes the ellipsis: ten letters cut to 5 become four letters and the mark. A
    // text of exactly 5 is left alone.
    EXPECT_EQ(shortened(QStringLiteral("abcdefghij"), 5), QStringLiteral("abcd\u2026"));
    EXPECT_EQ(shortened(QStringLiteral("abcde"), 5), QStringLiteral("abcde"));

    // Ireland and Delaware have three entities each and Ireland is filed first, yet Delaware must
    // lead, so a tie goes by name and not by filing order. Cayman Islands, with one entity, comes
    // last although its name sorts before both, so the name does not outrank the count.
    const QList<Jurisdiction> order = jurisdictionsOf({{"a", "Ireland"},
                                                       {"b", "Delaware"},
                                                       {"c", "Cayman Islands", true},
                                                       {"d", "Ireland"},
                                                       {"e", "Delaware"},
                                                       {"f", "Ireland"},
                                                       {"g", "Delaware"}});
    ASSERT_EQ(order.size(), 3);
    EXPECT_EQ(order.at(0).name, QStringLiteral("Delaware"));
    EXPECT_EQ(order.at(1).name, QStringLiteral("Ireland"));
    EXPECT_EQ(order.at(2).name, QStringLiteral("Cayman Islands"));
    EXPECT_TRUE(order.at(2).offshore);
}

// Every jurisdiction an EX-21 names in the code table (US states, England and Wales, the
// offshore centres among them) has its place row in every language, so no cluster title or card
// falls back to the filed English; in the languages of other scripts the row is never the
// English copied.
TEST(BlueprintText, EveryFiledJurisdictionHasItsPlaceRowInEveryLanguage) {
    // Declared before the first change of locale, so its destructor runs on any way out of the
    // test, a failed assertion included. Other tests here compare English text without setting a
    // locale, and a language left behind would break them.
    const i18n_testing::EnglishAfterScope backToEnglish;
    const char* const places[] = {
        // the states and the sub-national jurisdictions
        "Delaware", "California", "Nevada", "Texas", "New York", "Florida", "Washington", "Massachusetts",
        "Virginia", "England and Wales",
        // the offshore centres
        "Cayman Islands", "Bermuda", "British Virgin Islands", "Jersey", "Guernsey", "Luxembourg",
        "Cura\u00e7ao",
        // the countries
        "United Kingdom", "Netherlands", "Germany", "Ireland", "Singapore", "Hong Kong", "Japan", "China", "India",
        "Canada", "Australia", "France", "Switzerland", "Israel", "South Korea", "Korea", "Taiwan", "Brazil",
        "Mexico", "Spain", "Italy", "Sweden", "Denmark", "Norway", "Poland", "Austria", "Belgium",
    };
    // The loop starts at 1, so a locale placed at index 0 of the table would not be checked here.
    for (int i = 1; i < kLocaleCount; ++i) {
        const QString code = QString::fromLatin1(kLocales[i].code);
        setCurrentLocale(code);
        // Languages in Latin script may rightly spell a place as English does, such as "Texas" in
        // German, so only these four must differ from it. A new locale in another script has to be
        // added here, or copied English rows would pass.
        const bool otherScript = code == QLatin1String("zh") || code == QLatin1String("ja") ||
                                 code == QLatin1String("ko") || code == QLatin1String("ar");
        for (const char* place : places) {
            const QString english = QString::fromUtf8(place);
            // Probes the key itself, since the translated name can't settle it: in a Latin-script
            // language a missing row that falls back to English looks the same as a row with the
            // same spelling.
            EXPECT_FALSE(trProbe(countrySenseKey(english)).isEmpty()) << code.toStdString() << ": " << place;
            if (otherScript)
                EXPECT_NE(trCountry(english), english) << code.toStdString() << ": " << place;
        }
    }
}

// Builds a filing from place, count and offshore flag. Units are numbered from 0 within each
// place, so {"Ireland", 4, false} gives "Ireland Unit 0 LLC" to "Ireland Unit 3 LLC". Each name
// ends in LLC, which gives the tests a known legal form to look for.
Data structure(const QList<std::tuple<const char*, int, bool>>& places) {
    Data d;
    d.loaded = true;
    for (const auto& [where, count, offshore] : places)
        for (int i = 0; i < count; ++i)
            d.subsidiaries << Subsidiary{QStringLiteral("%1 Unit %2 LLC").arg(QString::fromUtf8(where)).arg(i),
                                         QString::fromUtf8(where), offshore};
    // The offshore total and the jurisdiction list are derived from the subsidiaries, so they must
    // be filled in after the loop above. A test that adds subsidiaries to the result later would
    // have to redo both.
    for (const Subsidiary& s : d.subsidiaries)
        d.offshoreCount += s.offshore ? 1 : 0;
    d.jurisdictions = jurisdictionsOf(d.subsidiaries);
    return d;
}

// An empty third argument asks for the company map; an entity's name there asks for the focus
// view. With nothing but subsidiaries filled in, no identity, holder, mention or profile cluster
// may appear.
TEST(BlueprintClusters, CompanyMapOfAStructureOnly) {
    const Data d = structure({{"Delaware", 9, false},
                              {"Ireland", 4, false},
                              {"Cayman Islands", 2, true},
                              {"Japan", 1, false},
                              {"Cura\u00e7ao", 1, true}});
    const QList<Cluster> clusters = buildClusters(d, QStringLiteral("NVDA"), {});
    QStringList titles;
    for (const Cluster& c : clusters)
        titles << c.title;
    // The three largest places get a cluster each. Cayman Islands is also counted in the offshore
    // cluster, which joins its 2 entities with the 1 from Curaçao to make 3. The order of the
    // titles is part of the check.
    EXPECT_EQ(titles, (QStringList{"Delaware \u00b7 \u00d79", "Ireland \u00b7 \u00d74",
                                   "Cayman Islands \u00b7 \u00d72 \u00b7 OFC", "OFFSHORE \u00b7 \u00d73",
                                   "OTHER JURISDICTIONS"}));
    EXPECT_EQ(clusters.at(2).colour, kAccent);
    EXPECT_EQ(clusters.at(0).colour, bp_paint::LANE_BLUE);
    // Nine entities make five chips: four names and a muted one for the remaining 9 - 4 = 5.
    EXPECT_EQ(clusters.at(0).chips.size(), 5);
    EXPECT_EQ(clusters.at(0).chips.last().label, QStringLiteral("+5 more"));
    EXPECT_TRUE(clusters.at(0).chips.last().muted);
    // The entity field keeps the full filed name, legal form included, because that is the text
    // the focus view is asked for; a shortened label would not find the entity again. The card's
    // third line, index 2, is the legal form, after the name and the place.
    EXPECT_EQ(clusters.at(0).chips.first().entity, QStringLiteral("Delaware Unit 0 LLC"));
    EXPECT_EQ(clusters.at(0).chips.first().lines.at(2), QStringLiteral("Legal form: LLC"));
    // Only Japan is left for this cluster. Curaçao has no cluster of its own either, but it
    // already counts as offshore and must not be counted twice.
    EXPECT_EQ(labels(clusters.at(4)), QStringList{QStringLiteral("+1 jurisdictions \u00b7 1 entities")});
    const Cluster& off = clusters.at(3);
    // Offshore chips drop the legal form and end in the jurisdiction code, since entities from
    // several places share this cluster.
    EXPECT_TRUE(labels(off).contains(QStringLiteral("Cura\u00e7ao Unit 0 \u00b7 CUR")));
    EXPECT_TRUE(labels(off).contains(QStringLiteral("Cayman Islands Unit 0 \u00b7 KY")));
    EXPECT_DOUBLE_EQ(off.angle, 270);
}

// Overfills each list by a known amount, so that the caps and the numbers in the "more" chips can
// be worked out by hand. The single place keeps the subsidiary clusters out of the way.
TEST(BlueprintClusters, CompanyMapLimits) {
    Data d = structure({{"Delaware", 7, false}});
    d.name = QStringLiteral("Acme Corp");
    d.sicDescription = QStringLiteral("Semiconductors");
    d.incorporated = QStringLiteral("DE");
    d.formerNames = {QStringLiteral("Old Acme"), QStringLiteral("Older Acme")};
    for (int i = 0; i < 7; ++i)
        d.mentions << Mention{QStringLiteral("Peer %1").arg(i), QStringLiteral("P%1").arg(i), 7 - i};
    for (int i = 0; i < 5; ++i)
        d.concentrations << Concentration{QStringLiteral("customer"), 12.345, QStringLiteral("revenue")};
    // The third value is the earlier holding. Manager 0 went from 105 to 100, a change of -5, and
    // has the smallest holding of the twelve, so finding it on the first chip below shows that
    // holders keep the order they were given in.
    for (int i = 0; i < 12; ++i)
        d.holders << Holder{QStringLiteral("Manager number %1 with a long name").arg(i), 100.0 + i, 105,
                            i == 0 ? 2.5 : -1};
    d.institutionsCount = 3100;
    d.quarter = QStringLiteral("2026Q2");
    d.lei = QStringLiteral("LEI123");
    // With no children and a total of 0, the LEI cluster is expected to hold the identifier's own
    // chip and no chip for children.
    d.leiChildrenTotal = 0;
    const QList<Cluster> clusters = buildClusters(d, QStringLiteral("ACME"), {});

    const Cluster* named = clusterTitled(clusters, QStringLiteral("NAMED IN THE 10-K"));
    ASSERT_NE(named, nullptr);
    // Nine chips are six of the seven mentions, one chip for the mention left over, and two of the
    // five concentrations. That puts the "more" chip at index 6 and the first concentration at 7,
    // where 12.345 is shown with one decimal.
    EXPECT_EQ(named->chips.size(), 9);
    EXPECT_EQ(named->chips.at(6).label, QStringLiteral("+1 more named"));
    EXPECT_EQ(named->chips.at(7).label, QStringLiteral("customer \u00b7 12.3% of revenue"));
    EXPECT_EQ(named->chips.at(0).symbol, QStringLiteral("P0"));

    const Cluster* holders = clusterTitled(clusters, QStringLiteral("HOLDERS"));
    ASSERT_NE(holders, nullptr);
    // The two numbers come from different sources: 6 is how many holders are shown and 3100 is the
    // institutions count. The "more" chip counts the rest of the list on hand, 12 - 6 = 6, and not
    // the rest of the 3100.
    EXPECT_EQ(holders->title, QStringLiteral("HOLDERS \u00b7 6/3100 \u00b7 2026Q2"));
    EXPECT_EQ(holders->chips.size(), 7);
    EXPECT_EQ(holders->chips.last().label, QStringLiteral("+6 more filers"));
    EXPECT_TRUE(holders->chips.first().label.startsWith(QStringLiteral("\u2193 ")));
    EXPECT_TRUE(holders->chips.first().lines.contains(QStringLiteral("Percent of float: 2.50%")));
    // The sign is U+2212, the true minus, and not the hyphen on the keyboard, so a change to the
    // number formatting can fail here while looking the same on screen.
    EXPECT_TRUE(holders->chips.first().lines.contains(QStringLiteral("Change: \u22125")));
    // The cap of 26 characters includes the arrow and its space, which is why the managers have
    // long names.
    EXPECT_LE(holders->chips.first().label.size(), 26);

    const Cluster* identity = clusterTitled(clusters, QStringLiteral("IDENTITY"));
    ASSERT_NE(identity, nullptr);
    // The industry is put in lower case, and only the first of the two former names reaches a
    // label; the card behind that chip has three lines.
    EXPECT_EQ(labels(*identity), (QStringList{"semiconductors", "inc. DE", "was Old Acme"}));
    EXPECT_EQ(identity->chips.last().lines.size(), 3);

    const Cluster* lei = clusterTitled(clusters, QStringLiteral("LEI TREE"));
    ASSERT_NE(lei, nullptr);
    EXPECT_EQ(labels(*lei), QStringList{QStringLiteral("LEI LEI123")});
    EXPECT_EQ(clusterTitled(clusters, QStringLiteral("PROFILE")), nullptr) << "no Wikidata id";
}

TEST(BlueprintClusters, FocusViewFamilies) {
    // Filled by hand without the jurisdiction list or the offshore total, so the focus view has to
    // work from the subsidiaries alone. "Other Capital Ltd" is a trap: it shares "Capital" with
    // the focused entity, which is no distinctive word and must not make it a sibling.
    Data d;
    d.name = QStringLiteral("Acme Corp");
    d.subSource = QStringLiteral("10-K \u00b7 filed 2026-02-21");
    d.subsidiaries = {{"Acme Capital Holdings LLC", "Delaware", false},
                      {"Acme Europe B.V.", "Netherlands", false},
                      {"Acme Cloud llc", "Delaware", false},
                      {"Zen Services LLC", "Delaware", false},
                      {"Other Capital Ltd", "Bermuda", true},
                      {"AB Ltd", "Bermuda", true}};
    // The focused entity is left out of its own groups. Its word "acme" finds Acme Europe and Acme
    // Cloud; Delaware has Acme Cloud and Zen Services besides it; and the form LLC finds the same
    // two, because "llc" and "LLC" count as one form.
    const QList<Cluster> acme = buildClusters(d, QStringLiteral("ACME"), QStringLiteral("Acme Capital Holdings LLC"));
    ASSERT_EQ(acme.size(), 4);
    EXPECT_EQ(acme.at(0).title, QStringLiteral("NAME FAMILY \u00b7 2"));
    EXPECT_EQ(labels(acme.at(0)), (QStringList{"Acme Europe", "Acme Cloud"}));
    EXPECT_EQ(acme.at(1).title, QStringLiteral("Delaware \u00b7 2 more"));
    EXPECT_EQ(acme.at(2).title, QStringLiteral("FORM \u00b7 LLC \u00b7 2"));
    EXPECT_EQ(labels(acme.at(2)), (QStringList{"Acme Cloud", "Zen Services"}));
    EXPECT_EQ(acme.at(3).title, QStringLiteral("PARENT"));
    // The parent's chip carries the root entity and not the company's name, so it leads back to
    // the company and not to a subsidiary of that name.
    EXPECT_EQ(acme.at(3).chips.first().entity, rootEntity());
    EXPECT_EQ(acme.at(3).chips.size(), 2);

    // "AB" has no distinctive word, so the family cluster stays and holds a note in place of
    // siblings. Bermuda counts one more, Other Capital Ltd, and keeps the offshore mark and colour
    // in this view too.
    const QList<Cluster> ab = buildClusters(d, QStringLiteral("ACME"), QStringLiteral("AB Ltd"));
    EXPECT_EQ(labels(ab.at(0)), QStringList{QStringLiteral("no name siblings filed")});
    EXPECT_EQ(ab.at(1).title, QStringLiteral("Bermuda \u00b7 1 more \u00b7 OFC"));
    EXPECT_EQ(ab.at(1).colour, kAccent);

    // This name is not among the subsidiaries, so there is no place to group by and no place
    // cluster. The family stays with a count of 0, although Zen Services LLC shares the word
    // "Zen", and the form cluster is dropped when it would be empty.
    const QList<Cluster> stranger = buildClusters(d, QStringLiteral("ACME"), QStringLiteral("Nowhere Zen Inc."));
    QStringList titles;
    for (const Cluster& c : stranger)
        titles << c.title;
    EXPECT_EQ(titles, (QStringList{"NAME FAMILY \u00b7 0", "PARENT"})) << "no sibling is an Inc.";
}

// The clusters' heads and notes are the panel's own words and read in the trader's language,
// with each count in its plural form (Arabic three to ten, two, one) and the holders' quarter as
// the language writes a quarter; the places, names, tickers and codes inside them stay data.
TEST(BlueprintClusters, HeadsAndNotesReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    // The counts are picked so that the derived numbers fall into different plural forms. Offshore
    // shows 4 of 6 and leaves 2; Germany and Japan fall outside the three largest places and leave
    // 2 jurisdictions with 2 + 1 = 3 entities; seven mentions leave 1; twelve holders leave 6.
    Data d = structure({{"Delaware", 9, false},
                        {"Cayman Islands", 6, true},
                        {"Ireland", 4, false},
                        {"Germany", 2, false},
                        {"Japan", 1, false}});
    d.name = QStringLiteral("Acme Corp");
    d.sicDescription = QStringLiteral("Semiconductors");
    for (int i = 0; i < 12; ++i)
        d.holders << Holder{QStringLiteral("Manager %1").arg(i), 100.0, 90.0, -1};
    d.institutionsCount = 3880;
    d.quarter = QStringLiteral("2026-Q3");
    d.wikidataId = QStringLiteral("Q312");
    // The chip shows the year alone, "founded 1976"; the full date belongs to the card, which the
    // next test checks.
    d.founded = QStringLiteral("1976-04-01");
    d.employees = 74500;
    d.ceo = QStringLiteral("Tim Cook");
    d.brands = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
    for (int i = 0; i < 7; ++i)
        d.mentions << Mention{QStringLiteral("Peer %1").arg(i), QStringLiteral("P%1").arg(i), 7 - i};
    d.concentrations << Concentration{QStringLiteral("customer"), 16, QStringLiteral("revenue")};
    d.lei = QStringLiteral("LEI123");
    // Three children are listed out of a total of 9, so the chip must say +6.
    d.leiChildren = {QStringLiteral("Child A"), QStringLiteral("Child B"), QStringLiteral("Child C")};
    d.leiChildrenTotal = 9;

    // A second filing for the focus view. The form and the filing date are given on their own as
    // well as inside the English source sentence, and the parent's source chip has to read in each
    // language. AB Ltd is the only entity in Bermuda here, which brings up the note that nothing
    // else is filed there.
    Data filed;
    filed.name = QStringLiteral("Acme Corp");
    filed.subForm = QStringLiteral("10-K");
    filed.subFiled = QStringLiteral("2026-02-21");
    filed.subSource = QStringLiteral("10-K \u00b7 filed 2026-02-21");
    filed.subsidiaries = {{"Acme Capital Holdings LLC", "Delaware", false},
                          {"Acme Europe B.V.", "Netherlands", false},
                          {"Acme Cloud llc", "Delaware", false},
                          {"Zen Services LLC", "Delaware", false},
                          {"AB Ltd", "Bermuda", true}};

    // Each case: the company map's heads and notes, then the focus view's (with %1 the place the
    // focused entity is filed in, as the language names it).
    const struct {
        // The rows below are filled by position and each field is a plain string, so two swapped
        // entries still compile and show up only as a failed comparison. A new field needs its
        // text at the same place in each row.
        const char* code;
        const char* identity;
        const char* holders;
        const char* moreFilers;
        const char* profile;
        const char* founded;
        const char* employees;
        const char* ceo;
        const char* brands;
        const char* named;
        const char* moreNamed;
        const char* concentration;
        const char* lei;
        const char* children;
        const char* offshore;
        const char* moreOffshore;
        const char* other;
        const char* otherNote;
        const char* family;
        const char* here;
        const char* form;
        const char* parent;
        const char* source;
        const char* noSiblings;
        const char* onlyOne;
    } cases[] = {
        {"ja",
         "基本情報",
         "保有者 · 6/3880 · 2026年第3四半期",
         "さらに +6 提出者",
         "プロフィール · WIKIDATA",
         "創業 1976",
         "従業員 74.5K 人",
         "最高経営責任者 Tim Cook",
         "既知ブランド +3",
         "10-K で言及",
         "さらに +1 社言及",
         "顧客 · 売上高の16%",
         "LEI ツリー · GLEIF",
         "登録子会社 +6",
         "オフショア · ×6",
         "さらに +2 オフショア",
         "その他の法域",
         "+2 法域 · 3 社",
         "同名グループ · 2",
         "%1 · ほか 2 社",
         "法人形態 · LLC · 2",
         "親会社",
         "10-K · 2026-02-21 提出",
         "同名の兄弟会社の届出なし",
         "ここでの届出はこの1社のみ"},
        {"de",
         "IDENTITÄT",
         "HALTER · 6/3880 · Q3 2026",
         "+6 weitere Melder",
         "PROFIL · WIKIDATA",
         "gegründet 1976",
         "74.5K Mitarbeiter",
         "Vorstandschef Tim Cook",
         "+3 bekannte Marken",
         "IM 10-K GENANNT",
         "+1 weitere genannt",
         "Kunde · Umsatz: 16%",
         "LEI-BAUM · GLEIF",
         "+6 registrierte Töchter",
         "OFFSHORE · ×6",
         "+2 weitere Offshore",
         "WEITERE RECHTSORDNUNGEN",
         "+2 Rechtsräume · 3 Einheiten",
         "NAMENSFAMILIE · 2",
         "%1 · 2 weitere",
         "RECHTSFORM · LLC · 2",
         "MUTTER",
         "10-K · eingereicht 2026-02-21",
         "keine namensgleichen Schwestern gemeldet",
         "die einzige hier gemeldete"},
        {"ar",
         "الهوية",
         "الحائزون · 6/3880 · الربع 3 2026",
         "+6 جهات مُفصِحة أخرى",
         "الملف التعريفي · WIKIDATA",
         "تأسست عام 1976",
         "74.5K موظف",
         "الرئيس التنفيذي Tim Cook",
         "+3 علامات تجارية معروفة",
         "المذكورة في 10-K",
         "+1 شركة أخرى مذكورة",
         "عميل · 16% من الإيرادات",
         "شجرة LEI · GLEIF",
         "+6 كيانات تابعة مسجلة",
         "خارجية · ×6",
         "+2 كيانان خارجيان آخران",
         "ولايات قضائية أخرى",
         "+2 ولايتان قضائيتان · 3 كيانات",
         "عائلة الاسم · 2",
         "%1 · 2 أخرى",
         "الشكل القانوني · LLC · 2",
         "الشركة الأم",
         "10-K · أُودع في 2026-02-21",
         "لا كيانات شقيقة بالاسم نفسه",
         "الكيان الوحيد المسجل هنا"},
        {"en",
         "IDENTITY",
         "HOLDERS · 6/3880 · 2026-Q3",
         "+6 more filers",
         "PROFILE · WIKIDATA",
         "founded 1976",
         "74.5K employees",
         "CEO Tim Cook",
         "+3 known brands",
         "NAMED IN THE 10-K",
         "+1 more named",
         "customer · 16% of revenue",
         "LEI TREE · GLEIF",
         "+6 registered children",
         "OFFSHORE · ×6",
         "+2 more offshore",
         "OTHER JURISDICTIONS",
         "+2 jurisdictions · 3 entities",
         "NAME FAMILY · 2",
         "%1 · 2 more",
         "FORM · LLC · 2",
         "PARENT",
         "10-K · filed 2026-02-21",
         "no name siblings filed",
         "the only one filed here"},
    };
    const auto u = [](const char* text) { return QString::fromUtf8(text); };
    // Unlike the prefix search above, this compares the whole title, so a wrong count or quarter
    // after the head is caught too. The isolates are removed first, for the Arabic titles that
    // contain codes.
    const auto titled = [](const QList<Cluster>& clusters, const QString& title) -> const Cluster* {
        for (const Cluster& c : clusters)
            if (read(c.title) == title)
                return &c;
        return nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The locale must be set before the clusters are built: titles and labels are finished
        // strings, and a map built earlier would stay in the previous language.
        setCurrentLocale(u(c.code));
        const QList<Cluster> map = buildClusters(d, QStringLiteral("ACME"), {});
        QStringList titles;
        for (const Cluster& cluster : map)
            titles << cluster.title;
        // An assertion that fails inside this lambda leaves only the lambda, so the other notes of
        // the same language are still checked. The one on the identity title below stands in the
        // test body and ends the whole test, later languages included.
        const auto noteOf = [&](const char* title, const char* note) {
            const Cluster* cluster = titled(map, u(title));
            ASSERT_NE(cluster, nullptr) << titles.join('|').toStdString();
            EXPECT_TRUE(labels(*cluster).contains(u(note))) << labels(*cluster).join('|').toStdString();
        };
        ASSERT_NE(titled(map, u(c.identity)), nullptr) << titles.join('|').toStdString();
        noteOf(c.holders, c.moreFilers);
        noteOf(c.profile, c.founded);
        noteOf(c.profile, c.employees);
        noteOf(c.profile, c.ceo);
        noteOf(c.profile, c.brands);
        noteOf(c.named, c.moreNamed);
        noteOf(c.named, c.concentration);
        noteOf(c.lei, c.children);
        noteOf(c.offshore, c.moreOffshore);
        noteOf(c.other, c.otherNote);

        // Titles are compared here without removing isolates, so these heads must not contain any,
        // even in Arabic with "LLC" inside. The labels still go through the helper that strips
        // them.
        const QList<Cluster> acme =
            buildClusters(filed, QStringLiteral("ACME"), QStringLiteral("Acme Capital Holdings LLC"));
        ASSERT_EQ(acme.size(), 4);
        EXPECT_EQ(acme.at(0).title, u(c.family));
        // The expected title takes the place from the same translation the panel uses, so this
        // checks the words and the count around it; the place rows have their own test.
        EXPECT_EQ(acme.at(1).title, u(c.here).arg(trCountry(QStringLiteral("Delaware"))));
        EXPECT_EQ(acme.at(2).title, u(c.form));
        EXPECT_EQ(acme.at(3).title, u(c.parent));
        EXPECT_EQ(labels(acme.at(3)), (QStringList{QStringLiteral("Acme Corp"), u(c.source)}));
        EXPECT_EQ(filed.subSource, QStringLiteral("10-K \u00b7 filed 2026-02-21")) << "the kept source stays English";
        // Both groups of AB Ltd are empty, for different reasons: its name has no distinctive
        // word, and no other entity is filed in Bermuda. Each must say so in a single note.
        const QList<Cluster> ab = buildClusters(filed, QStringLiteral("ACME"), QStringLiteral("AB Ltd"));
        EXPECT_EQ(labels(ab.at(0)), QStringList{u(c.noSiblings)});
        EXPECT_EQ(labels(ab.at(1)), QStringList{u(c.onlyOne)});
    }
}

// The hover cards are the panel's words too: a member's place, legal form, reason and click
// line, a holder's figures, the profile's source and the parent's lines read in the trader's
// language (the click line still leads with its arrow, which colours it), around filed data.
TEST(BlueprintClusters, CardsReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    // Two entities in one place are enough: the first is the card under test and is focused at the
    // end. The holding of 1200 shares must read 1.2K on the card.
    Data d = structure({{"Delaware", 2, false}});
    d.name = QStringLiteral("Acme Corp");
    d.holders << Holder{QStringLiteral("Vanguard Group Inc"), 1200, 1000, -1};
    d.quarter = QStringLiteral("2026-Q3");
    d.wikidataId = QStringLiteral("Q312");
    d.founded = QStringLiteral("1976-04-01");
    const struct {
        const char* code;
        const char* place; // %1 the place as the language names it
        const char* form;
        const char* reason;
        const char* click;
        const char* held;
        const char* founded;
        const char* source;
        // The parent text is looked up as a whole entry of the card's lines and not as part of
        // one, so each row must give a complete line as the card breaks it. The German text stops
        // in the middle of its sentence for that reason.
        const char* parent;
    } cases[] = {
        {"ja", "法域：%1", "法人形態：LLC", "最新の10-KのEX-21に記載", "→ クリックでこの法人のつながりを表示",
         "保有株数：1.2K", "創業：1976-04-01", "Wikidata (CC0) — コミュニティが管理", "この法人を届け出た登録会社"},
        {"de", "Rechtsordnung: %1", "Rechtsform: LLC", "Im EX-21 des letzten 10-K aufgeführt",
         "→ klicken, um die Verbindungen dieser Einheit zu zeigen", "Gehaltene Aktien: 1.2K", "Gegründet: 1976-04-01",
         "Wikidata (CC0) — von der Community gepflegt", "Der Melder, der diese Einheit"},
        {"ar", "الولاية القضائية: %1", "الشكل القانوني: LLC", "مدرجة في EX-21 من أحدث 10-K",
         "← انقر لعرض روابط هذا الكيان", "الأسهم المملوكة: 1.2K", "تأسست في 1976-04-01",
         "Wikidata (CC0) — يحررها المجتمع", "الجهة المسجلة التي أفصحت عن هذا الكيان"},
    };
    const auto u = [](const char* text) { return QString::fromUtf8(text); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(u(c.code));
        const QList<Cluster> map = buildClusters(d, QStringLiteral("ACME"), {});
        // The title starts with the translated place and goes on with the count, so the prefix
        // search works in any of the languages once it is given the translated name.
        const Cluster* place = clusterTitled(map, trCountry(QStringLiteral("Delaware")));
        ASSERT_NE(place, nullptr);
        // A copy, because the loop below rewrites each line without its isolates and the cluster
        // itself is const.
        QStringList member = place->chips.first().lines;
        for (QString& line : member)
            line = read(line);
        // Fixes the order of the card as well as its words: the filed name, the place, the legal
        // form, the reason and last the click line. The name is filed data and stays the same in
        // each language.
        EXPECT_EQ(member, (QStringList{QStringLiteral("Delaware Unit 0 LLC"),
                                       u(c.place).arg(trCountry(QStringLiteral("Delaware"))), u(c.form), u(c.reason),
                                       u(c.click)}));
        // The click line's arrow points the way the desk reads, on to the words it leads.
        EXPECT_TRUE(
            member.last().startsWith(qstrcmp(c.code, "ar") == 0 ? QStringLiteral("\u2190") : QStringLiteral("\u2192")));
        // The head is translated, so the cluster is found by the first line of its first card, the
        // holder's name, which is data. Asking for value(0) gives an empty string for a card
        // without lines, where at(0) would fail.
        const Cluster* holders = nullptr;
        for (const Cluster& cluster : map)
            if (!cluster.chips.isEmpty() &&
                cluster.chips.first().lines.value(0) == QStringLiteral("Vanguard Group Inc"))
                holders = &cluster;
        ASSERT_NE(holders, nullptr);
        EXPECT_TRUE(holders->chips.first().lines.contains(u(c.held)))
            << holders->chips.first().lines.join('|').toStdString();
        // Looks through the chips of all clusters for a card of exactly these two lines, the full
        // founding date and the source. An extra line on that card would make this fail.
        bool founded = false;
        for (const Cluster& cluster : map)
            for (const Chip& chip : cluster.chips)
                founded = founded || chip.lines == QStringList{u(c.founded), u(c.source)};
        EXPECT_TRUE(founded);
        // Focuses the entity whose card was just read. The parent comes last in this view, and the
        // check for an empty list has to stand before last(), which needs at least one cluster.
        const QList<Cluster> focus = buildClusters(d, QStringLiteral("ACME"), QStringLiteral("Delaware Unit 0 LLC"));
        ASSERT_FALSE(focus.isEmpty());
        EXPECT_TRUE(focus.last().chips.first().lines.contains(u(c.parent)))
            << focus.last().chips.first().lines.join('|').toStdString();
    }
}

} // namespace
