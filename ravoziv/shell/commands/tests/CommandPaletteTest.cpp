// The command palette offscreen: scopes, the "Recent" section and category headers, keyboard
// movement over inert headers, running commands and symbols, translated titles, shortcut
// suffixes, and the highlighted characters checked by pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/PanelCommandTable.h"
#include "shell/commands/CommandFrecency.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/PaletteItemDelegate.h"
#include "ui/PlatformCompositing.h"
#include "voice/KnowledgeDatabank.h"

using namespace quorvane;

namespace {

// Where the injected clock starts. The tests rely on the order of the times it hands out, not on
// the date.
constexpr int64_t kNow = 1780000000000;

// Registry, use counts and knowledge databank are process-wide singletons, so each test starts
// from a cleared registry and cleared counts and leaves all three cleared. Otherwise a command or
// fact from one test would turn up in the rows of the next.
class CommandPaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        reg().clearForTest();
        freq().clear();
        // Puts the use counts in the sandbox, so that runs made here do not mix with counts kept
        // elsewhere.
        freq().setFilePathForTest(sandbox.path(QStringLiteral("data/command_frecency.json")));
        // Every reading is one higher than the last. Two commands run back to back therefore never
        // share a time, and which one is the more recent does not depend on the speed of the
        // machine.
        freq().setClock([this] { return ++clock; });
        // From here a run through the registry also counts as a use. This is called before every
        // test, yet one run must still count once, which ScopesAndSearch checks.
        connectFrecencyToRegistry();
        // The commands are registered out of order on purpose: Replay before Panels, Quit before
        // About. The sorted rows expected below cannot come from registration order.
        add("app.quit", "App: Quit", "App", "Ctrl+Q");
        add("app.about", "App: About", "App");
        add("replay.instant", "Replay: Instant replay (last 5 minutes)", "Replay");
        add("view.panel.menu.creditBoard", "Macro: Toggle Credit Board (table)", "Panels");
        add("view.panel.gex", "Options: Toggle Gamma Exposure", "Panels");
        add("table.export", "Table: Export CSV", "Table");
    }
    void TearDown() override {
        reg().clearForTest();
        freq().clear();
        // The clock lambda holds a pointer to this fixture, and the frecency singleton outlives
        // it. Dropping the lambda here keeps a later reading from reaching into a destroyed
        // object.
        freq().setClock({});
        freq().setFilePathForTest({});
        KnowledgeDatabank::instance().clear();
    }
    // The title, category and shortcut are copied into QStrings, but the callback keeps the bare
    // id pointer. The characters behind id must therefore stay alive for as long as the command
    // can still be run.
    void add(const char* id, const char* title, const char* category, const char* shortcut = "") {
        reg().registerCommand(Command{QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(category),
                                      QString::fromUtf8(shortcut), [this, id] { ran << QString::fromUtf8(id); }});
    }
    static CommandRegistry& reg() { return CommandRegistry::instance(); }
    static CommandFrecency& freq() { return CommandFrecency::instance(); }
    // Takes the texts as listed, headers included, so an index into the result is also a row
    // number of the list.
    static QStringList rows(const CommandPalette& p) {
        QStringList out;
        for (int i = 0; i < p.listWidget()->count(); ++i)
            out << p.listWidget()->item(i)->text();
        return out;
    }
    // The row of a command in the list, -1 when it is not listed.
    static int rowOf(const CommandPalette& p, const char* id) {
        // The first match wins, so a command listed under both Recent and its category gives its
        // Recent row. A header carries no id and reads as an empty string, which matches no real
        // id.
        for (int i = 0; i < p.listWidget()->count(); ++i)
            if (p.listWidget()->item(i)->data(CommandPalette::CommandIdRole).toString() == QLatin1String(id))
                return i;
        return -1;
    }
    // Sends the key to the palette itself, not to the search field or the list. sendEvent delivers
    // before it returns, so the outcome can be checked on the next line.
    static void key(CommandPalette& p, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&p, &press);
    }

    testkit::Sandbox sandbox;
    int64_t clock = kNow;
    // Ids in the order their callbacks ran; a command run twice appears twice.
    QStringList ran;
};

} // namespace

TEST_F(CommandPaletteTest, OpeningShowsRecentThenCategoriesWithInertHeaders) {
    // Quit is run last and so leads the Recent section, ahead of the export.
    for (const char* id : {"table.export", "app.quit"})
        reg().exec(QString::fromUtf8(id));
    // The two runs above are recorded as well. Emptying the list makes the later check speak only
    // of the Return key.
    ran.clear();
    QWidget parent;
    CommandPalette palette(&parent);
    palette.showAndFocus();
    // Categories come in alphabetical order, and so do the titles within one. A recently used
    // command is listed twice, under RECENT and again in its own category.
    EXPECT_EQ(rows(palette), (QStringList{"RECENT", "App: Quit   (Ctrl+Q)", "Table: Export CSV", "APP", "App: About",
                                          "App: Quit   (Ctrl+Q)", "PANELS", "Macro: Toggle Credit Board (table)",
                                          "Options: Toggle Gamma Exposure", "REPLAY",
                                          "Replay: Instant replay (last 5 minutes)", "TABLE", "Table: Export CSV"}));
    QListWidget* list = palette.listWidget();
    EXPECT_EQ(list->currentRow(), 0) << "opening leaves the header current";
    EXPECT_EQ(list->item(0)->flags(), Qt::NoItemFlags);
    EXPECT_FALSE(list->item(0)->data(CommandPalette::CommandIdRole).isValid());
    key(palette, Qt::Key_Return);
    EXPECT_TRUE(ran.isEmpty()) << "a header cannot be run";
    EXPECT_TRUE(palette.isVisible());

    key(palette, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    key(palette, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 1) << "no selectable row above";
    // From row 1 the first press reaches row 2, the export. The second passes row 3, the header
    // APP, and lands on row 4.
    key(palette, Qt::Key_Down);
    key(palette, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 4) << "the header APP is skipped";
    // At the last row Down stays put and does not wrap to the top.
    list->setCurrentRow(list->count() - 1);
    key(palette, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), list->count() - 1);

    // Recent holds at most eight.
    for (int i = 0; i < 12; ++i) {
        // The buffer lives to the end of this pass, which covers the one run of the command just
        // below. These commands must not be run after the loop.
        const QByteArray id = "tools.t" + QByteArray::number(i);
        add(id.constData(), ("Tools: T" + QByteArray::number(i)).constData(), "Tools");
        reg().exec(QString::fromLatin1(id));
    }
    palette.refreshList(QString());
    // Row 0 is RECENT and rows 1 to 8 are its commands, which puts the next header at 9, although
    // fourteen commands have been used by now.
    EXPECT_EQ(rows(palette).indexOf("APP"), 9);
}

TEST_F(CommandPaletteTest, ScopesAndSearch) {
    QWidget parent;
    CommandPalette palette(&parent);
    palette.showAndFocus();
    // A bare scope sign, with or without blanks after it, lists the scope under its header. Once
    // there is text to search for, the hits come without headers.
    const QStringList panels = {"PANELS", "Macro: Toggle Credit Board (table)", "Options: Toggle Gamma Exposure"};
    palette.queryEdit()->setText(QStringLiteral("#"));
    EXPECT_EQ(rows(palette), panels);
    palette.queryEdit()->setText(QStringLiteral("#   "));
    EXPECT_EQ(rows(palette), panels);
    palette.queryEdit()->setText(QStringLiteral("#gamma"));
    EXPECT_EQ(rows(palette), QStringList{"Options: Toggle Gamma Exposure"});
    palette.queryEdit()->setText(QStringLiteral(">quit"));
    EXPECT_EQ(rows(palette), QStringList{"App: Quit   (Ctrl+Q)"});
    EXPECT_EQ(palette.listWidget()->currentRow(), 0) << "a search makes the first hit current";
    // With no hit the list is empty and has no current row, so Return must find nothing to run.
    palette.queryEdit()->setText(QStringLiteral("qqqqzz"));
    EXPECT_TRUE(rows(palette).isEmpty());
    key(palette, Qt::Key_Return);
    EXPECT_TRUE(ran.isEmpty());

    palette.queryEdit()->setText(QStringLiteral("credit"));
    ASSERT_EQ(rowOf(palette, "view.panel.menu.creditBoard"), 0) << "the title prefix ranks first";
    const QVariantList spans = palette.listWidget()->item(0)->data(CommandPalette::SpansRole).toList();
    // Spans are character positions in the row text. "Macro: " and "Toggle " take seven characters
    // each, so "Credit" covers 14 to 19.
    EXPECT_EQ(spans, (QVariantList{14, 15, 16, 17, 18, 19}));
    key(palette, Qt::Key_Return);
    EXPECT_EQ(ran, QStringList{"view.panel.menu.creditBoard"});
    EXPECT_FALSE(palette.isVisible());
    EXPECT_EQ(freq().entry(QStringLiteral("view.panel.menu.creditBoard")).count, 1u) << "a run counts as a use";
}

// The title typed in full is what Enter runs, however often the trader ran a command whose longer
// title holds the word: "positions" after two emergency flattens still opens Positions, never
// FLATTEN ALL again. Among the other hits use still reorders.
TEST_F(CommandPaletteTest, TheTitleTypedInFullRunsAboveEveryOftenUsedHit) {
    add("trade.flattenAll", "Trade: FLATTEN ALL positions (emergency close)", "Trade");
    add("view.panel.positions", "View: Toggle Positions", "View");
    add("view.panel.positionSizing", "View: Toggle Position Sizing (risk calculator)", "View");
    QWidget parent;
    CommandPalette palette(&parent);
    // Types the query one character at a time, as a trader would, then presses Return. Each call
    // opens the palette again because a run closes it, and relies on the search field starting out
    // empty.
    const auto run = [&](const char* typed) {
        palette.showAndFocus();
        QTest::keyClicks(palette.queryEdit(), QString::fromLatin1(typed));
        key(palette, Qt::Key_Return);
        return ran.isEmpty() ? QString() : ran.last();
    };
    // Reads the top row without running it, so looking does not change the use counts. The query
    // must have at least one hit, since row 0 is used unchecked.
    const auto first = [&](const char* typed) {
        palette.showAndFocus();
        QTest::keyClicks(palette.queryEdit(), QString::fromLatin1(typed));
        return palette.listWidget()->item(0)->data(CommandPalette::CommandIdRole).toString();
    };
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(run("flatten all"), QStringLiteral("trade.flattenAll"));
    EXPECT_EQ(first("positions"), QStringLiteral("view.panel.positions")) << "two flattens put FLATTEN ALL first";
    // Thirty uses against none for Positions: if use alone decided, Position Sizing would lead the
    // next query.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(run("position sizing"), QStringLiteral("view.panel.positionSizing"));
    EXPECT_EQ(run("positions"), QStringLiteral("view.panel.positions"));
    EXPECT_EQ(run("Positions "), QStringLiteral("view.panel.positions")) << "case and blanks aside";
    // Both view titles continue with "posit" after "Toggle ". Position Sizing has thirty runs and
    // Positions two, so use decides here.
    EXPECT_EQ(first("posit"), QStringLiteral("view.panel.positionSizing"))
        << "no title is typed in full: the most used prefix hit leads";
}

TEST_F(CommandPaletteTest, SymbolsScopeSetsTheBusOrJustCloses) {
    QWidget parent;
    SymbolBus bus;
    CommandPalette palette(&parent);
    palette.setSymbolBus(&bus);
    palette.showAndFocus();
    palette.queryEdit()->setText(QStringLiteral("@"));
    EXPECT_EQ(palette.listWidget()->count(), 41) << "header and at most 40 symbols";
    EXPECT_EQ(palette.listWidget()->item(0)->text(), "SYMBOLS");
    // The blanks round the word are ignored. Neither GC nor GLD contains "gold", so the search
    // looks at more than the symbol itself.
    palette.queryEdit()->setText(QStringLiteral("@ gold "));
    EXPECT_EQ(rows(palette), (QStringList{"SYMBOLS", "GC", "GLD"}));
    // Here the first symbol under the header is current, so Return acts at once. When the palette
    // opens without a query, the header is current instead.
    EXPECT_EQ(palette.listWidget()->currentRow(), 1);
    EXPECT_EQ(palette.listWidget()->item(1)->data(CommandPalette::RowKindRole).toInt(), 1);
    // Attached after the typing, so the single change counted below is the one made by Return.
    QSignalSpy changed(&bus, &SymbolBus::symbolChanged);
    key(palette, Qt::Key_Return);
    EXPECT_EQ(bus.symbol(), "GC");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(palette.isVisible());

    // This palette is never given a bus. The symbol on the first one has to stay GC.
    CommandPalette loose(&parent);
    loose.showAndFocus();
    loose.queryEdit()->setText(QStringLiteral("@es"));
    key(loose, Qt::Key_Return);
    EXPECT_FALSE(loose.isVisible()) << "without a bus the row still closes the popup";
    EXPECT_EQ(bus.symbol(), "GC");
}

TEST_F(CommandPaletteTest, TranslatedTitlesShortcutOverridesAndFacts) {
    // A tiny German table in place of the compiled rows, so the test does not depend on their
    // wording. It holds an area, a panel name, the toggle pattern and one whole title.
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("Macro"), QStringLiteral("Makro")},
                                    {QStringLiteral("Credit Board"), QStringLiteral("Kreditbrett")},
                                    {QStringLiteral("Toggle %1"), QStringLiteral("%1 umschalten")},
                                    {QStringLiteral("App: About"), QStringLiteral("Über")}}}});
    setCurrentLocale(QStringLiteral("de"));
    // The parts are translated one by one: "Macro" becomes "Makro", "Credit Board" becomes
    // "Kreditbrett" and goes into "%1 umschalten", and the bracketed suffix is added back
    // unchanged.
    EXPECT_EQ(CommandPalette::displayTitle(QStringLiteral("Macro: Toggle Credit Board (table)")),
              "Makro: Kreditbrett umschalten (table)");
    // A row for the whole title is used as it stands, so no area is left in front.
    EXPECT_EQ(CommandPalette::displayTitle(QStringLiteral("App: About")), "Über");
    EXPECT_EQ(CommandPalette::displayTitle(QStringLiteral("Replay: Instant replay (last 5 minutes)")),
              "Replay: Instant replay (last 5 minutes)")
        << "an untranslated area and action keep the whole title, suffix included";
    // With nothing before the colon there is no area to translate, and the title comes back as it
    // was.
    EXPECT_EQ(CommandPalette::displayTitle(QStringLiteral(": odd")), ": odd");

    QWidget parent;
    CommandPalette palette(&parent);
    palette.showAndFocus();
    // "Kreditbrett" does not contain "credit", so this hit comes from the English title: both
    // languages can be typed.
    palette.queryEdit()->setText(QStringLiteral("credit"));
    ASSERT_EQ(rowOf(palette, "view.panel.menu.creditBoard"), 0);
    EXPECT_EQ(palette.listWidget()->item(0)->text(), "Makro: Kreditbrett umschalten (table)");
    // Positions 14 to 19, right for the English title, would mark "rett u" in the German one.
    EXPECT_FALSE(palette.listWidget()->item(0)->data(CommandPalette::SpansRole).isValid())
        << "a translated title is not highlighted";
    // The trader types what the palette shows.
    palette.queryEdit()->setText(QStringLiteral("brett umsch"));
    EXPECT_EQ(rowOf(palette, "view.panel.menu.creditBoard"), 0) << rows(palette).join('|').toStdString();
    // Back to untranslated titles before the shortcut checks, which expect "App: About" and not
    // "Über".
    QSettings().remove(QStringLiteral("prefs/language"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();

    {
        // The block ends the QSettings object, whose destructor writes pending changes, before the
        // palette is shown again.
        QSettings s;
        s.setValue(QStringLiteral("hotkeys/app.quit"), QString());
        // Stored in lower case, yet the row is expected to show it as Ctrl+Shift+A.
        s.setValue(QStringLiteral("hotkeys/app.about"), QStringLiteral("ctrl+shift+a"));
    }
    DatabankFact gexFact;
    gexFact.fact = QStringLiteral("Dealer gamma by strike.");
    gexFact.commonTrap = QStringLiteral("Not a price target.");
    // The key is the last part of the command id view.panel.gex.
    KnowledgeDatabank::instance().setFactForPanelKey(QStringLiteral("gex"), gexFact);
    palette.showAndFocus();
    const QStringList shown = rows(palette);
    EXPECT_TRUE(shown.contains("App: Quit")) << "an empty override hides the default shortcut";
    EXPECT_TRUE(shown.contains("App: About   (Ctrl+Shift+A)"));
    for (int i = 0; i < palette.listWidget()->count(); ++i) {
        const QListWidgetItem* item = palette.listWidget()->item(i);
        if (item->data(CommandPalette::CommandIdRole).toString() == QLatin1String("view.panel.gex")) {
            EXPECT_EQ(item->toolTip(), "Dealer gamma by strike.\n\nNot a price target.");
        }
    }
}

// With the compiled rows, in Japanese: every title of the action and panel tables shows in the
// trader's language, and a title with an explanation in brackets through its own whole row
// (the palette would keep the explanation in English otherwise).
TEST_F(CommandPaletteTest, EveryTableTitleShowsInJapanese) {
    i18n_testing::resetProcessState();
    setCurrentLocale(QStringLiteral("ja"));
    reg().clearForTest();
    QStringList titles;
    for (const ActionCommandRow& row : actionCommandRows())
        titles << QString::fromUtf8(row.title);
    for (const PanelCommandRow& row : panelCommandRows())
        titles << QString::fromUtf8(row.title);
    // Guards the loop below, which would pass without checking anything if the tables were empty.
    ASSERT_GE(titles.size(), 69);
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        const QString shown = CommandPalette::displayTitle(title);
        EXPECT_NE(shown, title);
        // As the German test shows, a title put together from its parts keeps its bracketed text
        // in English. Equality with the looked-up whole row proves that this path was not taken.
        if (title.endsWith(QLatin1Char(')')) && title.contains(QLatin1String(" (")))
            EXPECT_EQ(shown, trProbe(title));
    }
    int n = 0;
    for (const ActionCommandRow& row : actionCommandRows())
        if (n++ < 12)
            add(row.id, row.title, row.category);
    QWidget parent;
    CommandPalette palette(&parent);
    palette.resize(620, 420);
    palette.showAndFocus();
    QApplication::processEvents();
    if (const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR"); !dir.isEmpty())
        palette.grab().save(dir + QStringLiteral("/palette_ja.png"));
    QSettings().remove(QStringLiteral("prefs/language"));
    i18n_testing::resetProcessState();
}

TEST_F(CommandPaletteTest, HighlightedSpansArePaintedInTheAccent) {
    // Pairs are start and length, and the second argument is the text length. The run -2, -1, 0 is
    // dropped whole, 0 included; 3, 4, 5 gives (3, 3); 9, 10, 11 is cut at 10 and leaves (9, 1).
    EXPECT_EQ(PaletteItemDelegate::spanRanges({-2, -1, 0, 3, 4, 5, 9, 10, 11}, 10),
              (QList<QPair<int, int>>{{3, 3}, {9, 1}}))
        << "a run starting below zero is skipped, one past the end cut";

    QWidget parent;
    CommandPalette palette(&parent);
    palette.resize(620, 300);
    palette.showAndFocus();
    // Leaves a single command, so the list has exactly one row to measure once the query below
    // rebuilds it.
    reg().clearForTest();
    add("view.panel.menu.creditBoard", "Macro: Toggle Credit Board (table)", "Panels");
    palette.queryEdit()->setText(QStringLiteral("credit"));
    QListWidget* list = palette.listWidget();
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(-1); // unselected: only the highlighted characters use the accent
    list->clearSelection();
    QApplication::processEvents();

    // The image has the size of the viewport, so the row rectangle can be used directly as pixel
    // coordinates. Black is far from the accent test, so unpainted pixels count for nothing.
    QImage image(list->viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    list->viewport()->render(&image);
    // Kept for a look when a folder is named; the sandbox is removed with the test.
    if (const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR"); !dir.isEmpty())
        image.save(dir + QStringLiteral("/palette_spans.png"));

    QStyleOptionViewItem opt;
    opt.initFrom(list->viewport());
    opt.rect = list->visualItemRect(list->item(0));
    opt.text = list->item(0)->text();
    opt.font = list->font();
    // Without this flag the style takes the row as having no text, and the text rectangle would
    // not match the drawn one.
    opt.features |= QStyleOptionViewItem::HasDisplay;
    const QRect textRect = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, list);
    const QFontMetrics fm(list->font());
    const QString title = list->item(0)->text();
    QFont bold = list->font();
    bold.setBold(true);
    // The 14 characters before the word are measured in the normal font and the word itself in
    // bold, the way the row draws them. Measuring both in one font would shift the right edge.
    const int spanLeft = textRect.left() + fm.horizontalAdvance(title.left(14));
    const int spanRight = spanLeft + QFontMetrics(bold).horizontalAdvance(QStringLiteral("Credit"));

    // The tolerance of 40 per channel lets in the softened edges of letters. The last condition
    // keeps out dark pixels, whatever the accent is.
    const auto isAccent = [](QRgb p) {
        const QColor c(p);
        return std::abs(c.red() - kAccent.red()) < 40 && std::abs(c.green() - kAccent.green()) < 40 &&
               std::abs(c.blue() - kAccent.blue()) < 40 && c.red() + c.green() > 120;
    };
    int inside = 0;
    int outside = 0;
    const QRect row = list->visualItemRect(list->item(0));
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            if (!isAccent(image.pixel(x, y)))
                continue;
            // Three pixels of slack on either side allow for smoothing and for strokes that reach
            // past the measured width.
            if (x >= spanLeft - 3 && x <= spanRight + 3)
                ++inside;
            else
                ++outside;
        }
    EXPECT_GT(inside, 20) << "the matched word is drawn in the accent";
    EXPECT_EQ(outside, 0) << "nothing else in the row is";
}

// Without a compositor (the headless platform reports none) a translucent top-level would
// show black wherever it left a pixel unpainted: the palette paints every pixel, opaque and
// in its own background colour, even when something asked it to be translucent.
TEST_F(CommandPaletteTest, WithoutACompositorThePaletteIsOpaqueEverywhere) {
    ASSERT_FALSE(platformComposites()) << "the offscreen platform composites nothing";
    QWidget parent;
    CommandPalette palette(&parent);
    // Set before the palette is shown, so showing it has to take the attribute back.
    palette.setAttribute(Qt::WA_TranslucentBackground, true); // as a style or theme might ask
    palette.showAndFocus();
    QApplication::processEvents();
    EXPECT_TRUE(palette.drawnOpaque());
    EXPECT_FALSE(palette.testAttribute(Qt::WA_TranslucentBackground));

    // Converted so that every pixel has an alpha value to read, whatever format the grab comes in.
    const QImage shot = palette.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // An image without pixels would give a count of zero and pass the check below unseen.
    ASSERT_FALSE(shot.isNull());
    int seeThrough = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            seeThrough += qAlpha(shot.pixel(x, y)) < 255 ? 1 : 0;
    EXPECT_EQ(seeThrough, 0) << "pixels a non-compositing screen would show as black";
    // The margin round the search field and the list is the palette's own dark background.
    const QColor margin = shot.pixelColor(3, shot.height() / 2);
    // rgb() carries the alpha in its top byte, so an opaque pixel reads 0xff0a0a0c. The mask
    // leaves only the colour to compare.
    EXPECT_EQ(margin.rgb() & 0xffffff, 0x0a0a0cu) << margin.name().toStdString();
}
