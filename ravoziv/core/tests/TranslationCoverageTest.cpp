// The compiled rows against the texts the terminal shows: every text the collector finds in
// the sources has a row in every locale; numbered, status and sensed texts resolve as the
// lookup resolves them; popup menus translate as they open.
#include "TextCollector.h"
#include "TranslationTestSupport.h"

#include "core/PopupMenuTranslator.h"
#include "core/Translation.h"
#include "core/TranslationTables.h"
#include "core/WidgetRetranslation.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

using testsupport::TranslationScope;

const char* const kNineLocales[] = {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"};

using testkit::collectTexts;
using testkit::unescapeListed;

class TranslationCoverageTest : public ::testing::Test {
protected:
    TranslationScope m_scope;
};

TEST_F(TranslationCoverageTest, EveryCollectedTextHasARowInEveryLocale) {
    QString why;
    const auto texts = collectTexts(m_scope.sandbox().path(QStringLiteral("texts.tsv")), &why);
    if (texts.empty() && why.startsWith(QStringLiteral("python3")))
        GTEST_SKIP() << why.toStdString();
    ASSERT_GT(texts.size(), 1000u) << why.toStdString();
    int senses = 0;
    for (const auto& t : texts)
        senses += t.kind == QLatin1String("sense");
    EXPECT_GT(senses, 0) << "the collector found no sense keys";

    QStringList report;
    for (const char* code : kNineLocales) {
        setCurrentLocale(QString::fromLatin1(code));
        QStringList missing;
        for (const auto& t : texts) {
            // A sense key answers only through its own row; the word alone would not say the sense.
            const bool has = t.kind == QLatin1String("sense") ? !trProbe(t.text).isEmpty() || isKeptEnglish(t.text)
                                                              : hasTranslationRow(t.text);
            if (!has)
                missing << t.text;
        }
        if (!missing.isEmpty()) {
            QStringList shown = missing.mid(0, 25);
            for (QString& s : shown)
                s = QStringLiteral("    ") + s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            report << QStringLiteral("%1: %2 of %3 texts without a row\n%4")
                          .arg(QLatin1String(code))
                          .arg(missing.size())
                          .arg(texts.size())
                          .arg(shown.join(QLatin1Char('\n')));
        }
    }
    EXPECT_TRUE(report.isEmpty()) << report.join(QLatin1Char('\n')).toStdString();
}

// A text with a count needs more than its singular and plural rows where the language's
// categories split the counts further: Arabic's zero, dual, 3-10 and 11-99, and the zero that
// French and Portuguese say in the singular. Without them the plural row answers every count.
TEST_F(TranslationCoverageTest, EveryTextWithACountHasItsFormsInEveryLocale) {
    QString why;
    const QString countsPath = m_scope.sandbox().path(QStringLiteral("counts.tsv"));
    const auto texts = collectTexts(m_scope.sandbox().path(QStringLiteral("texts.tsv")), &why, countsPath);
    if (texts.empty() && why.startsWith(QStringLiteral("python3")))
        GTEST_SKIP() << why.toStdString();
    QFile file(countsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << why.toStdString();
    QStringList plurals;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            plurals << unescapeListed(line.left(tab));
    }
    ASSERT_FALSE(plurals.isEmpty()) << "the collector found no text with a count";
    struct Needed {
        const char* code;
        std::vector<const char*> categories;
    };
    const Needed needed[] = {{"ar", {"zero", "two", "few", "many"}}, {"fr", {"one"}}, {"pt", {"one"}}};
    QStringList report;
    for (const Needed& n : needed) {
        setCurrentLocale(QString::fromLatin1(n.code));
        for (const QString& plural : plurals)
            for (const char* category : n.categories)
                if (trProbe(plural + QLatin1String("|plural:") + QLatin1String(category)).isEmpty())
                    report << QStringLiteral("%1: %2|plural:%3").arg(QLatin1String(n.code), plural, QLatin1String(category));
    }
    EXPECT_TRUE(report.isEmpty()) << report.size() << " forms missing\n"
                                  << report.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// Rows kept in English on purpose count as rows, but the lookup still shows the English text.
TEST_F(TranslationCoverageTest, KeptEnglishRowsCountWithoutEnteringTheTable) {
    static constexpr TranslationRow kUi[] = {{"VWAP", "de", "VWAP"}, {"Orders", "de", "Orders"}};
    static constexpr TranslationRow kMenu[] = {{"&Orders", "de", "&Orders"}, {"&File", "de", "&Datei"}};
    static constexpr TranslationRowSource kSource{{}, kUi, kMenu};
    static constexpr const TranslationRowSource* kSources[] = {&kSource};
    i18n_testing::RowFixture fixture;
    fixture.sources = kSources;
    i18n_testing::overrideRows(&fixture);
    // A kept row's capitals are kept as well: no upper-case variant is made from it.
    EXPECT_EQ(keptEnglishRows(QStringLiteral("de")),
              (QSet<QString>{"VWAP", "Orders", "ORDERS", "&Orders", "&ORDERS"}));
    EXPECT_FALSE(uiStringTable(QStringLiteral("de")).contains(QStringLiteral("ORDERS")));
    EXPECT_TRUE(keptEnglishRows(QStringLiteral("fr")).isEmpty());
    EXPECT_FALSE(uiStringTable(QStringLiteral("de")).contains(QStringLiteral("VWAP")));
    i18n_testing::overrideRows(nullptr);
}

TEST_F(TranslationCoverageTest, AKeptEnglishRowIsNoMiss) {
    const QString misses = m_scope.sandbox().path(QStringLiteral("misses.txt"));
    m_scope.sandbox().setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    setCurrentLocale(QStringLiteral("de"));
    ASSERT_TRUE(isKeptEnglish(QStringLiteral("Chart")));
    EXPECT_EQ(tr_("Chart"), QStringLiteral("Chart"));
    EXPECT_EQ(tr_("No row for this text"), QStringLiteral("No row for this text"));
    QFile file(misses);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("No row for this text\n"));
}

struct ResolvedRow {
    const char* code;
    const char* english;
    const char* sense; // null: a numbered or status text, else the sense key of the word
    const char* expected;
};

// Rows of the compiled data, resolved through the numbered, status and sensed lookups.
constexpr ResolvedRow kResolvedRows[] = {
    {"de", "12 MIN DELAYED", nullptr, nullptr},
    {"ja", "12 MIN DELAYED", nullptr, nullptr},
    {"ar", "12 MIN DELAYED", nullptr, nullptr},
    {"de", "NET", "NET P&L", "NETTO"},
    {"ja", "NET", "NET P&L", "純"},
    {"ar", "NET", "NET P&L", "الصافي"},
    {"de", "HOLD", "HOLD TIME", "HALTEDAUER"},
    {"ja", "HOLD", "HOLD TIME", "保有"},
    {"ar", "CLOSE", "CLOSE POSITION", "إغلاق"},
    {"de", "High", "High importance", "Hoch"},
    {"ja", "RATING", "TRADE RATING", "評価"},
    {"ar", "BEST", "BEST TRADE", "الأفضل"},
};

TEST_F(TranslationCoverageTest, NumberedAndSensedRowsResolveInThreeLocales) {
    for (const ResolvedRow& row : kResolvedRows) {
        SCOPED_TRACE(std::string(row.code) + " " + row.english);
        setCurrentLocale(QString::fromLatin1(row.code));
        const QString english = QString::fromUtf8(row.english);
        if (row.sense != nullptr) {
            const QString sensed = trSense(english, QString::fromUtf8(row.sense));
            EXPECT_EQ(sensed, QString::fromUtf8(row.expected));
            // The word alone is another row: the sense is what chose this one.
            EXPECT_NE(sensed, english);
            continue;
        }
        // A number in the text is put through its pattern's row and comes back unchanged.
        const QString pattern = QString(english).replace(QStringLiteral("12"), QStringLiteral("%1"));
        const QString patternRow = trProbe(pattern);
        ASSERT_FALSE(patternRow.isEmpty()) << "no row for " << pattern.toStdString();
        const QString shown = trNumbered(english);
        EXPECT_EQ(shown, QString(patternRow).replace(QStringLiteral("%1"), QStringLiteral("12")));
        EXPECT_TRUE(shown.contains(QStringLiteral("12")));
        EXPECT_NE(shown, english);
        EXPECT_TRUE(hasTranslationRow(english));
    }
}

// A word that means one thing on an order and another on a dialog has a row per sense: the
// order's word through its sense key, the dialog's through the word itself.
TEST_F(TranslationCoverageTest, OrderWordsAndDialogWordsAreTwoRows) {
    const struct {
        const char* code;
        const char* word;
        const char* sense;
        const char* orderWord;
        const char* dialogWord;
    } cases[] = {
        {"fr", "Stop", "Stop order type", "Stop", "Arr\u00eater"},
        {"ja", "Stop", "Stop order type", "\u9006\u6307\u5024", "\u505c\u6b62"},
        {"de", "Cancel", "Cancel an order", "Stornieren", "Abbrechen"},
        {"zh", "Cancel", "Cancel an order", "\u64a4\u5355", "\u53d6\u6d88"},
        {"ja", "Cancel", "Cancel an order", "\u53d6\u6d88", "\u30ad\u30e3\u30f3\u30bb\u30eb"},
        {"ar", "Limit", "Limit order type", "\u0645\u062d\u062f\u062f", "\u062d\u062f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.word);
        setCurrentLocale(QString::fromLatin1(c.code));
        const QString word = QString::fromLatin1(c.word);
        EXPECT_EQ(trSense(word, QString::fromLatin1(c.sense)), QString::fromUtf8(c.orderWord));
        EXPECT_EQ(tr_(word), QString::fromUtf8(c.dialogWord));
    }
}

TEST_F(TranslationCoverageTest, StatusLinesTranslateHeadAndTailKeepingTheSeparator) {
    const QString line = QStringLiteral("Order refused \u2014 OFFLINE");
    for (const char* code : {"de", "ja", "ar"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        const QString head = trProbe(QStringLiteral("Order refused \u2014 %1"));
        // A status word may keep its English on purpose; then it is shown as it is.
        const QString tail =
            isKeptEnglish(QStringLiteral("OFFLINE")) ? QStringLiteral("OFFLINE") : trProbe(QStringLiteral("OFFLINE"));
        ASSERT_FALSE(head.isEmpty());
        ASSERT_FALSE(tail.isEmpty());
        EXPECT_EQ(trStatus(line), QString(head).replace(QStringLiteral("%1"), tail));
        EXPECT_TRUE(hasTranslationRow(line));
    }
}

// Popup menus of panels are translated from the compiled rows as they open, in two locales.
TEST_F(TranslationCoverageTest, PopupMenusTranslateFromTheRowsInTwoLocales) {
    installPopupMenuTranslator(qApp);
    for (const char* code : {"de", "ja"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        const QString copy = trProbe(QStringLiteral("Copy ticker"));
        const QString orders = trProbe(QStringLiteral("Refresh"));
        ASSERT_FALSE(copy.isEmpty());
        ASSERT_FALSE(orders.isEmpty());
        QMenu menu;
        QAction* a = menu.addAction(QStringLiteral("Copy ticker\tCtrl+C"));
        QAction* b = menu.addAction(QStringLiteral("Refresh"));
        QAction* price = menu.addAction(QStringLiteral("7412.25"));
        menu.popup(QPoint(10, 10));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        menu.hide();
        EXPECT_EQ(a->text(), copy + QStringLiteral("\tCtrl+C"));
        EXPECT_EQ(b->text(), orders);
        EXPECT_EQ(price->text(), QStringLiteral("7412.25"));
        EXPECT_NE(copy, QStringLiteral("Copy ticker"));
    }
}

} // namespace
} // namespace quorvane
