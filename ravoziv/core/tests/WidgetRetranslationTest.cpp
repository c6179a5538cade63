// A live language switch over a real widget tree, a menu and a dialog, offscreen: texts
// follow the current locale from their remembered English sources or by relocalisation.
#include "TranslationTestSupport.h"

#include "core/PopupMenuTranslator.h"
#include "core/WidgetRetranslation.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testsupport::TranslationScope;

// Builds one locale's table, keyed by the English source. The literals go through fromUtf8 because
// the translations hold accented and Korean characters, which a Latin-1 conversion would garble.
// QHash::insert replaces an existing key, so if an English text is listed twice the later row
// wins.
QHash<QString, QString> pairs(std::initializer_list<std::pair<const char*, const char*>> list) {
    QHash<QString, QString> table;
    for (const auto& [english, translated] : list)
        table.insert(QString::fromUtf8(english), QString::fromUtf8(translated));
    return table;
}

// Fixture rows by locale code, then by English source. Keys are the bare words: no brackets for
// "BUY", no mnemonic for "Settings", one ampersand in "Profit & Loss". The gaps and clashes are
// used by the tests: Spanish gives "Refresh" and "REFRESH" the same word where Korean keeps two,
// and French has only two rows. Changing a row can leave a test passing without testing its case.
QHash<QString, QHash<QString, QString>> tables() {
    return {
        {QStringLiteral("es"), pairs({{"Account", "Cuenta"},
                                      {"BUY", "COMPRAR"},
                                      {"Risk", "Riesgo"},
                                      {"Search symbol", "Buscar símbolo"},
                                      {"Orders", "Órdenes"},
                                      {"Positions", "Posiciones"},
                                      {"Shows your balances", "Muestra tus saldos"},
                                      {"Settings", "Ajustes"},
                                      {"Profit & Loss", "Pérdidas & ganancias"},
                                      {"Close", "Cerrar"},
                                      {"Open the settings", "Abrir los ajustes"},
                                      {"down/short", "baja/corto"},
                                      {"Refresh", "Actualizar"},
                                      {"REFRESH", "Actualizar"}})},
        {QStringLiteral("ko"), pairs({{"Account", "계좌"},
                                      {"BUY", "매수"},
                                      {"Risk", "리스크"},
                                      {"Search symbol", "심볼 검색"},
                                      {"Orders", "주문"},
                                      {"Positions", "포지션"},
                                      {"Shows your balances", "잔고를 표시합니다"},
                                      {"Settings", "설정"},
                                      {"Close", "닫기"},
                                      {"down/short", "하락/숏"},
                                      {"Refresh", "새로고침"},
                                      {"REFRESH", "갱신"}})},
        {QStringLiteral("fr"), pairs({{"Account", "Compte"}, {"Close", "Fermer"}})},
    };
}

// One widget for each kind of text a switch has to handle, plus some with nothing to translate.
// root is declared first because members are initialised in declaration order and each child takes
// its address. The children belong to root, whose destructor deletes them, so Tree has no deletes
// of its own.
struct Tree {
    QWidget root;
    QLabel* label = new QLabel(QStringLiteral("Account"), &root);
    QLabel* rich = new QLabel(&root);
    QLabel* picture = new QLabel(&root);
    QLabel* empty = new QLabel(&root);
    QPushButton* bracketed = new QPushButton(QStringLiteral("[ BUY ]"), &root);
    QGroupBox* box = new QGroupBox(QStringLiteral("Risk"), &root);
    QLineEdit* search = new QLineEdit(&root);
    QTabWidget* tabs = new QTabWidget(&root);

    Tree() {
        label->setToolTip(QStringLiteral("Shows your balances"));
        // The format is set explicitly because "Account" holds no tags: under the default
        // automatic detection it would count as plain text and the rich text case would not be
        // covered.
        rich->setTextFormat(Qt::RichText);
        rich->setText(QStringLiteral("Account"));
        rich->setToolTip(QStringLiteral("Shows your balances"));
        QPixmap pm(8, 8);
        pm.fill(Qt::red);
        picture->setPixmap(pm);
        search->setPlaceholderText(QStringLiteral("Search symbol"));
        // The pages are created without a parent because addTab hands them to the tab widget. The
        // third caption is empty on purpose, so that index 2 stands for a tab with nothing to
        // remember.
        tabs->addTab(new QWidget, QStringLiteral("Orders"));
        tabs->addTab(new QWidget, QStringLiteral("Positions"));
        tabs->addTab(new QWidget, QString());
        auto* layout = new QVBoxLayout(&root);
        const QList<QWidget*> all{label, rich, picture, empty, bracketed, box, search, tabs};
        for (QWidget* w : all)
            layout->addWidget(w);
    }
};

// Googletest builds a new fixture for each test, so each one starts with these tables and a reset
// locale state. A translator installed on qApp would outlive the test, which is why the destructor
// has work beyond what m_scope undoes.
class Retranslation : public ::testing::Test {
protected:
    Retranslation() : m_scope(tables()) {}
    ~Retranslation() override {
        // The translator lives on the application object; remove it so later tests are
        // not relocalised.
        for (QObject* child : qApp->children())
            if (dynamic_cast<PopupMenuTranslator*>(child))
                delete child;
        // Setting an invalid QVariant removes a dynamic property, so the application object keeps
        // no trace of the deleted translator.
        qApp->setProperty("i18nPopupTranslator", QVariant());
    }
    // Destroyed after the destructor body has run, so the fixture tables are still in force while
    // the translator is being removed.
    TranslationScope m_scope;
};

TEST_F(Retranslation, TreeFollowsEverySwitchFromItsEnglishSources) {
    Tree t;
    translateWidgetTree(&t.root); // English: remembers the sources, shows them unchanged
    EXPECT_EQ(t.label->text(), QStringLiteral("Account"));
    // An empty label gets no remembered source: reading a property that was never set gives an
    // invalid QVariant.
    EXPECT_EQ(t.empty->property("i18nEnglish"), QVariant());

    setCurrentLocale(QStringLiteral("es"));
    translateWidgetTree(&t.root);
    EXPECT_EQ(t.label->text(), QStringLiteral("Cuenta"));
    EXPECT_EQ(t.label->toolTip(), QStringLiteral("Muestra tus saldos"));
    // The brackets are not part of the key: "BUY" is looked up and the result is put back between
    // them.
    EXPECT_EQ(t.bracketed->text(), QStringLiteral("[ COMPRAR ]"));
    EXPECT_EQ(t.box->title(), QStringLiteral("Riesgo"));
    EXPECT_EQ(t.search->placeholderText(), QStringLiteral("Buscar símbolo"));
    EXPECT_EQ(t.tabs->tabText(0), QStringLiteral("Órdenes"));
    EXPECT_EQ(t.tabs->tabText(1), QStringLiteral("Posiciones"));
    EXPECT_EQ(t.tabs->tabText(2), QString());
    // Tab sources are remembered on the tab widget under a name ending in the tab's index, and the
    // empty caption leaves none.
    EXPECT_FALSE(t.tabs->property("i18nTab2").isValid());
    // Rich text and pixmaps keep their text; their tool tips still follow.
    EXPECT_EQ(t.rich->text(), QStringLiteral("Account"));
    EXPECT_EQ(t.rich->toolTip(), QStringLiteral("Muestra tus saldos"));
    EXPECT_FALSE(t.picture->pixmap().isNull());
    EXPECT_EQ(t.empty->text(), QString());

    // Korean from the stored English, also where the Spanish text has no reverse entry.
    setCurrentLocale(QStringLiteral("ko"));
    translateWidgetTree(&t.root);
    EXPECT_EQ(t.label->text(), QStringLiteral("계좌"));
    EXPECT_EQ(t.bracketed->text(), QStringLiteral("[ 매수 ]"));
    EXPECT_EQ(t.box->title(), QStringLiteral("리스크"));
    EXPECT_EQ(t.search->placeholderText(), QStringLiteral("심볼 검색"));
    EXPECT_EQ(t.tabs->tabText(1), QStringLiteral("포지션"));
    EXPECT_EQ(t.label->toolTip(), QStringLiteral("잔고를 표시합니다"));

    setCurrentLocale(QStringLiteral("en"));
    translateWidgetTree(&t.root);
    EXPECT_EQ(t.label->text(), QStringLiteral("Account"));
    EXPECT_EQ(t.bracketed->text(), QStringLiteral("[ BUY ]"));

    // The widgets really show the new texts: the Korean caption renders differently.
    t.root.resize(320, 240);
    // Paints the button into an image of its current size. A new QImage has undefined contents, so
    // it is filled first; otherwise two grabs could differ through leftover memory alone.
    auto grab = [&] {
        QImage image(t.bracketed->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        t.bracketed->render(&image);
        return image;
    };
    // Taken while the button still reads "[ BUY ]", so it has to come before the switch to Korean.
    const QImage english = grab();
    setCurrentLocale(QStringLiteral("ko"));
    translateWidgetTree(&t.root);
    EXPECT_NE(grab(), english);
}

// Here no English source was remembered beforehand: the shown text itself is traced back. "Compte"
// leads through the French row to "Account" and on to the Korean "계좌", though French was never the
// current locale.
TEST_F(Retranslation, RelocalisationMapsShownTextsThroughEnglish) {
    setCurrentLocale(QStringLiteral("ko"));
    QLabel french(QStringLiteral("Compte"));
    relocaliseWidget(&french);
    EXPECT_EQ(french.text(), QStringLiteral("계좌"));
    QLabel unknown(QStringLiteral("Nothing known"));
    relocaliseWidget(&unknown);
    EXPECT_EQ(unknown.text(), QStringLiteral("Nothing known"));
    QPushButton button(QStringLiteral("[ COMPRAR ]"));
    relocaliseWidget(&button);
    EXPECT_EQ(button.text(), QStringLiteral("[ 매수 ]"));
    // A null widget must be accepted; there is nothing to compare, the call just has to return.
    relocaliseWidget(nullptr);

    setCurrentLocale(QStringLiteral("en"));
    EXPECT_EQ(relocalisedText(QStringLiteral("Cuenta")), QStringLiteral("Account"));
    // An empty result means there is nothing to replace, so a caller must keep the text it has and
    // not show the result. Unknown, blank and bracketed unknown texts all give it.
    EXPECT_EQ(relocalisedText(QStringLiteral("Plain English")), QString());
    EXPECT_EQ(relocalisedText(QStringLiteral("   ")), QString());
    EXPECT_EQ(relocalisedText(QStringLiteral("[ 매수 ]")), QStringLiteral("[ BUY ]"));
    EXPECT_EQ(relocalisedText(QStringLiteral("[ Unknown ]")), QString());
}

// Two English sources can share a translation (Spanish "Actualizar" is both "Refresh" and
// "REFRESH"): each widget keeps the source it was traced from, through every later switch and
// home to English, while a text the code sets in between is traced afresh.
TEST_F(Retranslation, RelocalisationKeepsEachWidgetsSourceThroughSharedTranslations) {
    QPushButton lower(QStringLiteral("Refresh"));
    QPushButton upper(QStringLiteral("REFRESH"));
    QLabel label(QStringLiteral("Account"));
    // The locale is switched before the widgets are visited, since relocaliseWidget works towards
    // the current one. The casts give the braced list a single element type.
    const auto walk = [&](const char* code) {
        setCurrentLocale(QString::fromLatin1(code));
        for (QWidget* w : {static_cast<QWidget*>(&lower), static_cast<QWidget*>(&upper), static_cast<QWidget*>(&label)})
            relocaliseWidget(w);
    };
    // The step from Spanish to Korean is the telling one: both buttons show "Actualizar", yet must
    // part into "새로고침" and "갱신", which the shown text alone cannot decide.
    const struct {
        const char* code;
        const char* lower;
        const char* upper;
    } steps[] = {{"es", "Actualizar", "Actualizar"}, {"ko", "새로고침", "갱신"}, {"es", "Actualizar", "Actualizar"},
                 {"en", "Refresh", "REFRESH"}, {"ko", "새로고침", "갱신"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        walk(step.code);
        EXPECT_EQ(lower.text(), QString::fromUtf8(step.lower));
        EXPECT_EQ(upper.text(), QString::fromUtf8(step.upper));
    }
    // The code shows another text: the next switch follows it, not the source kept before.
    walk("es");
    EXPECT_EQ(label.text(), QStringLiteral("Cuenta"));
    // Up to here the label was traced from "Account". If that source still counted, the Korean
    // step would show "계좌" and not "리스크".
    label.setText(tr_("Risk"));
    walk("ko");
    EXPECT_EQ(label.text(), QStringLiteral("리스크"));
    walk("en");
    EXPECT_EQ(label.text(), QStringLiteral("Risk"));
}

TEST_F(Retranslation, SensedTextsFollowTheLocale) {
    QLabel label;
    // The second text is the English shown, the third the key for the tables: "DOWN" has no row of
    // its own, while "down/short" gives "baja/corto" in Spanish. Both translateWidgetTree and
    // relocaliseWidget must go by the key.
    setSensedText(&label, QStringLiteral("DOWN"), QStringLiteral("down/short"));
    EXPECT_EQ(label.text(), QStringLiteral("DOWN"));
    setCurrentLocale(QStringLiteral("es"));
    translateWidgetTree(&label);
    EXPECT_EQ(label.text(), QStringLiteral("baja/corto"));
    // The ordinary source property stays unset, so the label is not also treated as a plain text.
    EXPECT_FALSE(label.property("i18nEnglish").isValid());
    setCurrentLocale(QStringLiteral("ko"));
    relocaliseWidget(&label);
    EXPECT_EQ(label.text(), QStringLiteral("하락/숏"));
    EXPECT_EQ(sensedText(nullptr), QString());
}

TEST_F(Retranslation, PopupTranslatorReexpressesMenusAndDialogs) {
    installPopupMenuTranslator(qApp);
    // The second call is deliberate: installing again must not add another translator, as the
    // count below checks.
    installPopupMenuTranslator(qApp);
    int translators = 0;
    for (QObject* child : qApp->children())
        translators += dynamic_cast<PopupMenuTranslator*>(child) != nullptr;
    EXPECT_EQ(translators, 1);

    QMenu menu;
    // The lookup has to ignore the mnemonic and the shortcut after the tab. "Settings" becomes
    // "Ajustes", the shortcut is put back and the mnemonic is dropped.
    QAction* settings = menu.addAction(QStringLiteral("&Settings\tCtrl+,"));
    // In a menu text "&&" stands for one literal ampersand. It is reduced to "Profit & Loss" for
    // the lookup and doubled again in the result, or Qt would read the single one as a mnemonic.
    QAction* pnl = menu.addAction(QStringLiteral("Profit && Loss"));
    QAction* owned = menu.addAction(QStringLiteral("Account"));
    // An action that carries its own English source, like the one marked i18nDynamic below, is
    // left alone by the translator even though the Spanish table has a row for its text.
    owned->setProperty("i18nEnglish", QStringLiteral("Account"));
    QAction* dynamic = menu.addAction(QStringLiteral("Close"));
    dynamic->setProperty("i18nDynamic", true);
    menu.addSeparator();
    QAction* tipped = menu.addAction(QStringLiteral("Risk"));
    tipped->setToolTip(QStringLiteral("Open the settings"));

    setCurrentLocale(QStringLiteral("es"));
    // popup() returns at once, unlike exec(), so the texts can be checked while the menu is open.
    menu.popup(QPoint(0, 0));
    EXPECT_EQ(settings->text(), QStringLiteral("Ajustes\tCtrl+,"));
    EXPECT_EQ(pnl->text(), QStringLiteral("Pérdidas && ganancias")); // no mnemonic
    EXPECT_EQ(owned->text(), QStringLiteral("Account"));
    EXPECT_EQ(dynamic->text(), QStringLiteral("Close"));
    EXPECT_EQ(tipped->text(), QStringLiteral("Riesgo"));
    EXPECT_EQ(tipped->toolTip(), QStringLiteral("Abrir los ajustes"));
    menu.hide();

    // Shown again in Korean: relocalised from the Spanish it shows now.
    setCurrentLocale(QStringLiteral("ko"));
    menu.popup(QPoint(0, 0));
    EXPECT_EQ(settings->text(), QStringLiteral("설정\tCtrl+,"));
    menu.hide();

    QDialog dialog;
    auto* title = new QLabel(QStringLiteral("Account"), &dialog);
    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    setCurrentLocale(QStringLiteral("en"));
    dialog.show();
    EXPECT_EQ(title->text(), QStringLiteral("Account"));
    // Hidden before the next show because showing a visible dialog again sends no new show event,
    // and the texts are re-expressed as it appears.
    dialog.hide();
    setCurrentLocale(QStringLiteral("es"));
    dialog.show();
    EXPECT_EQ(title->text(), QStringLiteral("Cuenta"));
    EXPECT_EQ(close->text(), QStringLiteral("Cerrar"));
    dialog.hide();
}

// A lone Latin letter is a name (a pair's legs, a cadence mark) and keeps its place through a
// switch, though other languages hold it as the translation of a word (Spanish "Y" for "AND", a
// German "J" whose English is "A"); a word beside it is still traced and looked up.
TEST(RetranslationOfLetters, ALoneLetterIsLookedUpAsEnglishOnly) {
    // These tables set the traps: tracing "Y" back through Spanish would give "AND" and then the
    // German "UND", while "A" has a German row of its own, "J", and no Spanish one.
    TranslationScope scope({{QStringLiteral("es"), pairs({{"AND", "Y"}, {"Account", "Cuenta"}})},
                            {QStringLiteral("de"), pairs({{"AND", "UND"}, {"A", "J"}, {"Account", "Konto"}})}});
    QLabel legY(QStringLiteral("Y"));
    QLabel legX(QStringLiteral("X"));
    QLabel legA(QStringLiteral("A"));
    QLabel word(QStringLiteral("Account"));
    // The Spanish step must bring the third label from "J" back to "A": with no Spanish row for
    // it, the English source is shown. The repeated German step checks that this source is still
    // known afterwards.
    const struct {
        const char* code;
        const char* y;
        const char* a;
        const char* word;
    } steps[] = {
        {"de", "Y", "J", "Konto"}, {"es", "Y", "A", "Cuenta"}, {"de", "Y", "J", "Konto"}, {"en", "Y", "A", "Account"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        setCurrentLocale(QString::fromLatin1(step.code));
        for (QLabel* label : {&legY, &legX, &legA, &word})
            relocaliseWidget(label);
        EXPECT_EQ(legY.text(), QString::fromLatin1(step.y)) << "not the German AND of Spanish Y";
        // "X" is in neither table, so it stays the same at each step.
        EXPECT_EQ(legX.text(), QStringLiteral("X"));
        EXPECT_EQ(legA.text(), QString::fromLatin1(step.a)) << "its own English row only";
        EXPECT_EQ(word.text(), QString::fromUtf8(step.word));
    }
}

} // namespace
} // namespace quorvane
