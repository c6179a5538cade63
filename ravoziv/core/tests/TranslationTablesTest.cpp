// Table building: row selection per code, precedence between sources, and the key variants
// (upper case, mnemonics, "&&", trailing parentheticals), on fixture rows and on the real data.
#include "core/TranslationTables.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

constexpr TranslationRow kSpoken[] = {
    {"Gold", "es", "Gold"}, // spoken unchanged: kept
    {"Good morning.", "es", "Buenos días."},
    {"Good morning.", "es", "¡Buenos días!"}, // later row wins within one array
    {"Good morning.", "de", "Guten Morgen."},
    {"Cash open.", "de", "Der Kassahandel läuft."}, // also a widget's label, with a row of its own
};
constexpr TranslationRow kUi[] = {
    {"Open orders", "es", "Órdenes abiertas"},
    {"Settings", "es", "Ajustes"},             // also in the menu rows: the UI row wins
    {"Unchanged", "es", "Unchanged"},          // equal to its English: skipped
    {"NEW ORDER", "es", "NUEVA ORDEN"},        // exists in its own right
    {"New order", "es", "Nueva orden"},        // its upper variant must not replace the row above
    {"STEP %1 OF %2", "es", "ETAPA %1 DE %2"}, // the base pair wins
    {"Empty cell", "es", ""},
    {"Open orders", "ko", "미체결 주문"},
    {"Cash open.", "de", "Kassasitzung eröffnet."},
};
constexpr TranslationRow kMenu[] = {
    {"Settings", "es", "Preferencias"},
    {"&Trading", "es", "Opera&tiva"},
    {"&File", "es", "&Archivo"},
};
constexpr TranslationRowSource kSource{kSpoken, kUi, kMenu};
constexpr const TranslationRowSource* kSources[] = {&kSource};

constexpr PanelTitleRow kSetA[] = {
    {"Vol Cone", "Cono de volatilidad", "波动率锥", "변동성 콘"},
    {"Account", "Cuenta", nullptr, ""},
};
constexpr PanelTitleRow kSetC[] = {
    {"NET P&&L", "P&&G NETO", "净盈亏", "순손익"},
    {"Calm", "Calma", "平静", "평온"},
};
constexpr PanelTitleRow kSetD[] = {
    {"&Trading", "&Operativa", "交易(&T)", "거래(&T)"},
    {"Position &Sizing (risk calculator)", "Dimen&sionamiento (calculadora de riesgo)", "仓位规模(&S)（风险计算器）",
     "포지션 크기(&S) (리스크 계산기)"},
    {"Save && &Close", "Guardar && &cerrar", "保存并关闭(&C)", "저장 후 닫기(&C)"},
};
constexpr TranslationPair kBase[] = {{"STEP %1 OF %2", "PASO %1 DE %2"}};

class FixtureRows : public ::testing::Test {
protected:
    void SetUp() override {
        m_fixture.sources = kSources;
        m_fixture.panels = PanelTitleSets{kSetA, {}, kSetC, kSetD};
        m_fixture.basePairs = kBase;
        i18n_testing::overrideRows(&m_fixture);
    }
    void TearDown() override { i18n_testing::overrideRows(nullptr); }
    i18n_testing::RowFixture m_fixture;
};

TEST_F(FixtureRows, RowsAreTakenPerCodeWithTheirOwnRules) {
    const auto spoken = spokenLineTable(QStringLiteral("es"));
    EXPECT_EQ(spoken.value(QStringLiteral("Gold")), QStringLiteral("Gold"));
    EXPECT_EQ(spoken.value(QStringLiteral("Good morning.")), QStringLiteral("¡Buenos días!"));
    EXPECT_EQ(spoken.size(), 2);
    EXPECT_TRUE(spokenLineTable(QStringLiteral("en")).isEmpty());
    EXPECT_TRUE(spokenLineTable(QString()).isEmpty());

    const auto ui = uiStringTable(QStringLiteral("es"));
    EXPECT_FALSE(ui.contains(QStringLiteral("Unchanged")));
    EXPECT_FALSE(ui.contains(QStringLiteral("Empty cell")));
    EXPECT_EQ(ui.value(QStringLiteral("OPEN ORDERS")), QStringLiteral("ÓRDENES ABIERTAS"));
    // An upper-case variant never replaces an entry that exists in its own right.
    EXPECT_EQ(ui.value(QStringLiteral("NEW ORDER")), QStringLiteral("NUEVA ORDEN"));
    EXPECT_TRUE(uiStringTable(QStringLiteral("en")).isEmpty());
    EXPECT_TRUE(menuStringTable(QStringLiteral("en")).isEmpty());
    EXPECT_EQ(uiStringTable(QStringLiteral("ko")).value(QStringLiteral("Open orders")), QStringLiteral("미체결 주문"));
}

TEST_F(FixtureRows, PanelTitlesOnlyForTheirThreeLocales) {
    EXPECT_TRUE(panelTitleTable(QStringLiteral("de")).isEmpty());
    EXPECT_TRUE(panelTitleTable(QStringLiteral("en")).isEmpty());
    const auto ko = panelTitleTable(QStringLiteral("ko"));
    EXPECT_FALSE(ko.contains(QStringLiteral("Account"))); // empty cell
    EXPECT_FALSE(panelTitleTable(QStringLiteral("zh")).contains(QStringLiteral("Account")));
}

TEST_F(FixtureRows, PanelVariants) {
    struct Case {
        const char* code;
        const char* key;
        const char* expected; // nullptr: absent
    };
    const Case cases[] = {
        // Set A gets upper-case variants; later sets do not.
        {"es", "VOL CONE", "CONO DE VOLATILIDAD"},
        {"es", "CALM", nullptr},
        // Mnemonics stripped from key and value.
        {"es", "Trading", "Operativa"},
        {"zh", "Trading", "交易"},
        {"es", "Position Sizing (risk calculator)", "Dimensionamiento (calculadora de riesgo)"},
        {"zh", "Position Sizing (risk calculator)", "仓位规模（风险计算器）"},
        // Trailing parenthetical cut from the stripped forms (ASCII and full-width).
        {"es", "Position Sizing", "Dimensionamiento"},
        {"zh", "Position Sizing", "仓位规模"},
        {"ko", "Position Sizing", "포지션 크기"},
        // "&&" is a literal ampersand, not a mnemonic.
        {"es", "NET P&L", "P&G NETO"},
        {"es", "Save & Close", "Guardar & cerrar"},
        {"zh", "Save & Close", "保存并关闭"},
    };
    for (const Case& c : cases) {
        const auto table = panelTitleTable(QString::fromLatin1(c.code));
        const QString key = QString::fromUtf8(c.key);
        if (c.expected == nullptr)
            EXPECT_FALSE(table.contains(key)) << c.code << " " << c.key;
        else
            EXPECT_EQ(table.value(key), QString::fromUtf8(c.expected)) << c.code << " " << c.key;
    }
}

TEST_F(FixtureRows, EarlierSourceWinsWhenCompleting) {
    const auto es = makeEs();
    EXPECT_EQ(es.value(QStringLiteral("STEP %1 OF %2")), QStringLiteral("PASO %1 DE %2"));
    EXPECT_EQ(es.value(QStringLiteral("Settings")), QStringLiteral("Ajustes"));
    // The menu row beats the panel-title row; the variant comes from the panel rows only
    // where no array already has its key.
    EXPECT_EQ(es.value(QStringLiteral("&Trading")), QStringLiteral("Opera&tiva"));
    EXPECT_EQ(es.value(QStringLiteral("&File")), QStringLiteral("&Archivo"));
    // Base pairs are only for es, zh and ko.
    EXPECT_FALSE(withPanels({}, "de").contains(QStringLiteral("STEP %1 OF %2")));
    EXPECT_EQ(withPanels({}, "de").value(QStringLiteral("Good morning.")), QStringLiteral("Guten Morgen."));
}

// A text that is a spoken line and a widget's label: the lookup's table gives the widget its
// row, the voice's table gives the voice its own.
TEST_F(FixtureRows, TheInterfaceAndTheVoiceEachReadTheirOwnRow) {
    const auto de = withPanels({}, "de");
    EXPECT_EQ(de.value(QStringLiteral("Cash open.")), QStringLiteral("Kassasitzung eröffnet."));
    EXPECT_EQ(de.value(QStringLiteral("Good morning.")), QStringLiteral("Guten Morgen.")) << "a spoken row alone";
    const auto voice = withSpokenRows(de, QStringLiteral("de"));
    EXPECT_EQ(voice.value(QStringLiteral("Cash open.")), QStringLiteral("Der Kassahandel läuft."));
    EXPECT_EQ(voice.size(), de.size());
}

// The compiled data: the rows that decide behaviour elsewhere.
TEST(TranslationTablesData, TellingRows) {
    struct Case {
        const char* code;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"es", "%1 %2 %3 %4 %5", "%1 %2 %4 %3 %5"},
        {"de", "%1 %2 %3 %4 %5", "%1 %2 %4 %3 %5"},
        {"zh", "%1 %2 %3 %4 %5", "%1 %4 %2 %3 %5"},
        {"ko", "%1 %2 %3 %4 %5", "%1 %4 %3 %2 %5"},
        {"ja", "%1 %2 %3 %4 %5", "%1 %4 %3 %2 %5"},
        {"ar", "%1 %2 %3 %4 %5", "%1 %2 %3 %4 %5"},
        {"es", "%1 through %2.", "%1 atraviesa %2."},
        {"zh", "%1 through %2.", "%1 突破 %2。"},
        {"es", "MMM d", "d MMM"},
        {"zh", "MMM d", "M月d日"},
        {"de", "MMM d", "d. MMM"},
        {"ko", "MMM d, yyyy", "yyyy년 M월 d일"},
        {"zh", "down/short", "跌／空"},
        {"es", "&Trading", "Opera&tiva"},
        {"de", "&Trading", "&Handel"},
        {"ja", "&Trading", "取引(&T)"},
        {"ar", "&Trading", "التداول(&T)"},
        {"ko", "Vol Cone", "변동성 콘"},
        {"es", "Vol Cone", "Cono de volatilidad"},
        {"es", "STEP %1 OF %2", "PASO %1 DE %2"},
        {"zh", "STEP %1 OF %2", "第 %1 步 / 共 %2 步"},
        {"ko", "STEP %1 OF %2", "%1 / %2 단계"},
        {"es", "Position Sizing", "Dimensionamiento"},
        {"zh", "Position Sizing", "仓位规模"},
    };
    for (const Case& c : cases) {
        const char* code = c.code;
        const QHash<QString, QString> table = qstrcmp(code, "es") == 0   ? makeEs()
                                              : qstrcmp(code, "zh") == 0 ? makeZh()
                                              : qstrcmp(code, "ko") == 0 ? makeKo()
                                                                         : withPanels({}, code);
        EXPECT_EQ(table.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.code << " " << c.key;
    }
}

TEST(TranslationTablesData, OnboardingBasePairs) {
    for (const char* code : {"es", "zh", "ko"}) {
        const auto pairs = onboardingBasePairs(code);
        EXPECT_EQ(pairs.size(), 35u) << code;
        const QHash<QString, QString> table = qstrcmp(code, "es") == 0   ? makeEs()
                                              : qstrcmp(code, "zh") == 0 ? makeZh()
                                                                         : makeKo();
        for (const TranslationPair& pair : pairs)
            EXPECT_EQ(table.value(QString::fromUtf8(pair.english)), QString::fromUtf8(pair.translation));
    }
    EXPECT_TRUE(onboardingBasePairs("de").empty());
    EXPECT_TRUE(onboardingBasePairs(nullptr).empty());
}

// Whether a form row's category holds a single count in its language (Arabic 0, 1 and 2; the
// German, Spanish and Italian 1), so its form may say the count in words.
bool holdsASingleCount(const TranslationRow& row) {
    const QByteArray english(row.english);
    const qsizetype marker = english.indexOf("|plural:");
    if (marker < 0 || !row.translation)
        return false;
    const QByteArray category = english.mid(marker + 8);
    const QByteArray code(row.code);
    return code == "ar" ? (category == "zero" || category == "one" || category == "two")
                        : (code == "de" || code == "es" || code == "it") && category == "one";
}

// Such a form row, for a text whose count is its only placeholder, with no placeholder left:
// the count is said in words.
bool saysItsCountInWords(const TranslationRow& row) {
    if (!holdsASingleCount(row) || QByteArray(row.translation).contains('%'))
        return false;
    const QByteArray english(row.english);
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    QSet<QString> marks;
    for (auto it = placeholder.globalMatch(QString::fromUtf8(english.left(english.indexOf("|plural:")))); it.hasNext();)
        marks.insert(it.next().captured());
    return marks.size() == 1;
}

TEST(TranslationTablesData, EveryRowIsWellFormed) {
    static const char* const kCodes[] = {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"};
    for (const TranslationRowSource* source : translationRowSources()) {
        for (auto rows : {source->spoken, source->ui, source->menu}) {
            for (const TranslationRow& row : rows) {
                ASSERT_NE(row.english, nullptr);
                ASSERT_NE(row.code, nullptr);
                EXPECT_TRUE(std::any_of(std::begin(kCodes), std::end(kCodes),
                                        [&](const char* c) { return qstrcmp(c, row.code) == 0; }))
                    << row.english << " has code " << row.code;
                // Placeholders must survive translation or the filled text loses values; only a
                // count said in words ("صفقتان") leaves out its number.
                if (saysItsCountInWords(row))
                    continue;
                // A spoken line may say its count in words in place of its last placeholder ("بعد
                // دقيقتين"): the voice fills its lines by number.
                const char* last = QByteArray(row.english).contains("%3")   ? "%3"
                                   : QByteArray(row.english).contains("%2") ? "%2"
                                                                            : "%1";
                const bool spoken = rows.data() == source->spoken.data();
                for (const char* ph : {"%1", "%2", "%3"}) {
                    if (spoken && qstrcmp(ph, last) == 0 && holdsASingleCount(row))
                        continue;
                    if (row.translation && row.translation[0])
                        EXPECT_EQ(QByteArray(row.english).contains(ph), QByteArray(row.translation).contains(ph))
                            << row.english << " -> " << row.translation;
                }
            }
        }
    }
}

} // namespace
} // namespace quorvane
