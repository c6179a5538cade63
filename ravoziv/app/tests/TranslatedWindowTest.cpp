// The full window in every language: each menu entry's English text and tips have a row in all
// nine locales, and the window drawn in German, Japanese and Arabic carries its translated menu
// titles whole (ink present, nothing cut off), Arabic shaped and mirrored right to left.
#include "app/Subsystems.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/WindowCommands.h"
#include "shell/menus/MenuChrome.h"

#include "Deadlines.h"
#include "PostedAfter.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSettings>
#include <QTest>

#include <DockWidget.h>
#include <DockWidgetTab.h>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

const char* const kNineLocales[] = {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"};

class TranslatedWindowTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        testkit::TerminalFixture::TearDown();
    }
};

// The English sources the window's menu entries carry, with where each was seen.
QHash<QString, QString> menuSources(QMenuBar* bar) {
    QHash<QString, QString> sources;
    QList<QAction*> actions = bar->actions();
    actions += bar->findChildren<QAction*>();
    for (QAction* a : std::as_const(actions)) {
        if (a->isSeparator() || a->property("i18nDynamic").toBool())
            continue;
        const QString english = a->property("i18nEnglish").toString();
        for (const char* property : {"i18nEnglish", "i18nToolTip", "i18nTip"}) {
            const QString text = a->property(property).toString();
            if (!text.isEmpty() && !sources.contains(text))
                sources.insert(text, english + QStringLiteral(" [") + QLatin1String(property) + QLatin1Char(']'));
        }
    }
    return sources;
}

TEST_F(TranslatedWindowTest, EveryMenuEntryAndTipHasARowInEveryLocale) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    const QHash<QString, QString> sources = menuSources(window.menuBar());
    ASSERT_GT(sources.size(), 500);
    QStringList report;
    for (const char* code : kNineLocales) {
        setCurrentLocale(QString::fromLatin1(code));
        QStringList missing;
        for (auto it = sources.cbegin(); it != sources.cend(); ++it)
            if (!hasTranslationRow(it.key()))
                missing << QStringLiteral("    ") +
                               QString(it.key()).replace(QLatin1Char('\n'), QStringLiteral("\\n")) +
                               QStringLiteral("    (") + it.value() + QLatin1Char(')');
        missing.sort();
        if (!missing.isEmpty())
            report << QStringLiteral("%1: %2 of %3 menu texts without a row\n%4")
                          .arg(QLatin1String(code))
                          .arg(missing.size())
                          .arg(sources.size())
                          .arg(missing.mid(0, 30).join(QLatin1Char('\n')));
    }
    EXPECT_TRUE(report.isEmpty()) << report.join(QLatin1Char('\n')).toStdString();
}

// Pixels of a rectangle that stand out from its most common colour: the strokes of its text.
int inkIn(const QImage& image, const QRect& rect) {
    QHash<QRgb, int> counts;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    const int bg = qGray(background);
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += std::abs(qGray(image.pixel(x, y)) - bg) > 60;
    return ink;
}

QString plainTitle(QString text) {
    text.replace(QLatin1String("&&"), QString(QChar(1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

// A hotkey a trader binds to a panel command of the Add Panel menu is kept under the command's id.
// Harvested from the entries as the desk showed them, the ids were made of the German or Japanese
// words on those desks, or not made at all for a label without Latin letters: a key bound on an
// English desk did nothing after a restart on another. Each desk's window harvests the same ids.
TEST_F(TranslatedWindowTest, HarvestedPanelCommandsKeepTheirIdsOnEveryDesk) {
    const auto harvested = [this](const char* code) {
        CommandRegistry::instance().clearForTest();
        setCurrentLocale(QString::fromLatin1(code));
        AppCore core(&engine, &dispatcher);
        installSubsystems(core);
        const std::unique_ptr<ShellHost> window = testkit::makeShellWindow(&core, nullptr, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isStartupComplete(); }, testkit::kMustHappenMs));
        QStringList ids;
        for (const Command& c : CommandRegistry::instance().all())
            if (c.id.startsWith(QLatin1String("view.panel.menu.")))
                ids << c.id;
        ids.sort();
        return ids;
    };
    const QStringList english = harvested("en");
    ASSERT_FALSE(english.isEmpty());
    for (const char* code : kNineLocales)
        EXPECT_EQ(harvested(code), english) << code;
    CommandRegistry::instance().clearForTest();
}

// In the command palette a harvested Add Panel command says its entry in the desk's language, as
// the desk's menu says it: "Add Panel: Open Funding && Repo Monitor…" stayed English on every
// desk while the table's own commands were translated.
TEST_F(TranslatedWindowTest, HarvestedPanelCommandsReadInTheDesksLanguageInThePalette) {
    for (const char* code : kNineLocales) {
        CommandRegistry::instance().clearForTest();
        setCurrentLocale(QString::fromLatin1(code));
        AppCore core(&engine, &dispatcher);
        installSubsystems(core);
        const std::unique_ptr<ShellHost> window = testkit::makeShellWindow(&core, nullptr, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isStartupComplete(); }, testkit::kMustHappenMs)) << code;
        int harvested = 0;
        QStringList english;
        for (const Command& c : CommandRegistry::instance().all()) {
            if (!c.id.startsWith(QLatin1String("view.panel.menu.")))
                continue;
            ++harvested;
            // An entry may keep an English name ("MACD (12/26/9)"); the command's verb is the desk's.
            const QString shown = CommandPalette::displayTitle(c.title);
            if (shown == c.title || shown.contains(QLatin1String(": Open ")))
                english << c.title;
        }
        EXPECT_GT(harvested, 0) << code;
        EXPECT_TRUE(english.isEmpty()) << code << ": " << english.join(QLatin1Char('\n')).toStdString();
    }
    CommandRegistry::instance().clearForTest();
    setCurrentLocale(QStringLiteral("en"));
}

// A key bound on an earlier build, whose ids were made of the text the desk showed, is moved to
// the English id and works after the upgrade's first start on that desk.
TEST_F(TranslatedWindowTest, AHotkeyBoundToAnAddPanelCommandOnAnEarlierBuildFollowsItsEnglishId) {
    const auto start = [this](const char* code) {
        CommandRegistry::instance().clearForTest();
        setCurrentLocale(QString::fromLatin1(code));
        auto core = std::make_unique<AppCore>(&engine, &dispatcher);
        installSubsystems(*core);
        std::unique_ptr<ShellHost> window = testkit::makeShellWindow(core.get(), nullptr, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isStartupComplete(); }, testkit::kMustHappenMs));
        window.reset();
        core.reset();
    };
    start("en");
    // An entry whose German words make another id than its English.
    QString id, germanId;
    for (const Command& c : CommandRegistry::instance().all()) {
        if (!c.id.startsWith(QLatin1String("view.panel.menu.")))
            continue;
        const QString label = c.title.section(QLatin1String(": Open "), 1);
        setCurrentLocale(QStringLiteral("de"));
        const QString shown = menuSlug(resolveMnemonics(tr_(label)).trimmed());
        setCurrentLocale(QStringLiteral("en"));
        if (!shown.isEmpty() && QLatin1String("view.panel.menu.") + shown != c.id) {
            id = c.id;
            germanId = QLatin1String("view.panel.menu.") + shown;
            break;
        }
    }
    ASSERT_FALSE(id.isEmpty());
    QSettings().setValue(QStringLiteral("hotkeys/") + germanId, QStringLiteral("Ctrl+Alt+Shift+F9"));

    start("de");
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("hotkeys/") + id).toString(), QStringLiteral("Ctrl+Alt+Shift+F9"))
        << id.toStdString() << " from " << germanId.toStdString();
    EXPECT_FALSE(settings.contains(QStringLiteral("hotkeys/") + germanId));
    EXPECT_EQ(CommandRegistry::shortcutOverrides().value(id), QStringLiteral("Ctrl+Alt+Shift+F9"));
    CommandRegistry::instance().clearForTest();
    setCurrentLocale(QStringLiteral("en"));
}

struct TitleShot {
    QString shown;
    QRect box; // in window coordinates
    int ink = 0;
    int needed = 0; // width the title's text takes in the bar's font
};

std::vector<TitleShot> topTitles(ShellHost& window, const QImage& image) {
    std::vector<TitleShot> titles;
    QMenuBar* bar = window.menuBar();
    const QFontMetrics metrics(bar->font());
    for (QAction* a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        TitleShot t;
        t.shown = a->text();
        const QRect inBar = bar->actionGeometry(a);
        t.box = QRect(bar->mapTo(&window, inBar.topLeft()), inBar.size());
        t.ink = inBar.isEmpty() ? 0 : inkIn(image, t.box);
        t.needed = metrics.horizontalAdvance(plainTitle(t.shown));
        titles.push_back(t);
    }
    return titles;
}

QImage shoot(ShellHost& window, const QString& dir, const QString& name) {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // Whatever those turns posted in their turn (relayouts, retranslations) is delivered too.
    EXPECT_TRUE(testkit::ranPostedAfter(&window));
    QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QDir(dir).filePath(name));
    return image;
}

struct WindowShot {
    QImage image;
    std::vector<TitleShot> titles;
    QRect bar;
    bool rightToLeft = false;
    QStringList cutTabs; // dock tabs whose title does not fit and is not elided
    int tabs = 0;
    QStringList translatedSources; // entries whose English source is a translation
};

void checkDockTabs(ShellHost& window, WindowShot& shot) {
    for (ads::CDockWidget* dock : window.findChildren<ads::CDockWidget*>()) {
        ads::CDockWidgetTab* tab = dock->tabWidget();
        if (!tab || !tab->isVisible())
            continue;
        for (QLabel* label : tab->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            ++shot.tabs;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            if (label->width() < needed && !label->text().contains(QChar(0x2026)))
                shot.cutTabs << QStringLiteral("%1 (%2 of %3 px)").arg(label->text()).arg(label->width()).arg(needed);
        }
    }
}

// The full window built in the locale, as a trader who picked the language and restarted sees it.
WindowShot shootWindow(AppCore& core, const QString& code, const QString& dir) {
    setCurrentLocale(code);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    WindowShot shot;
    shot.image = shoot(window, dir, QStringLiteral("main-%1.png").arg(code));
    shot.titles = topTitles(window, shot.image);
    shot.bar = QRect(window.menuBar()->mapTo(&window, QPoint(0, 0)), window.menuBar()->size());
    shot.rightToLeft = window.isRightToLeft();
    checkDockTabs(window, shot);
    // An entry built translated must not keep that text as its English source: the next
    // language switch would have nothing to look up and leave it in this language.
    for (QAction* a : window.menuBar()->findChildren<QAction*>()) {
        const QString source = a->property("i18nEnglish").toString();
        if (!source.isEmpty() && code != QLatin1String("en") && !hasTranslationRow(source) &&
            !englishFor(source).isEmpty())
            shot.translatedSources << source;
    }
    return shot;
}

TEST_F(TranslatedWindowTest, MainWindowInGermanJapaneseAndArabicShowsWholeTranslatedTitles) {
    const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR", sandbox.path(QStringLiteral("shots")));
    QDir().mkpath(dir);
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);

    const WindowShot en = shootWindow(core, QStringLiteral("en"), dir);
    ASSERT_GE(en.titles.size(), 10u);
    EXPECT_FALSE(en.rightToLeft);
    EXPECT_LT(en.titles[0].box.center().x(), en.titles[1].box.center().x()) << "English reads left to right";

    for (const char* code : {"de", "ja", "ar"}) {
        SCOPED_TRACE(code);
        const WindowShot shot = shootWindow(core, QString::fromLatin1(code), dir);
        ASSERT_EQ(shot.titles.size(), en.titles.size()) << "every top-level title is still in the bar";
        EXPECT_GT(shot.tabs, 2);
        EXPECT_TRUE(shot.translatedSources.isEmpty())
            << "translated texts kept as English sources: "
            << shot.translatedSources.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(shot.cutTabs.isEmpty())
            << "dock titles cut off: " << shot.cutTabs.join(QStringLiteral(", ")).toStdString();
        for (size_t i = 0; i < shot.titles.size(); ++i) {
            const TitleShot& t = shot.titles[i];
            SCOPED_TRACE(t.shown.toStdString());
            EXPECT_FALSE(t.box.isEmpty()) << "the title went into the overflow";
            EXPECT_TRUE(shot.bar.contains(t.box)) << "the title runs out of the bar";
            EXPECT_GE(t.box.width(), t.needed) << "the title is cut off";
            EXPECT_GT(t.ink, 15) << "no text drawn";
            // Only a title whose row keeps the English on purpose reads as in English.
            setCurrentLocale(QString::fromLatin1(code));
            if (!isKeptEnglish(en.titles[i].shown))
                EXPECT_TRUE(t.shown != en.titles[i].shown) << "the title is not translated";
        }
        // The menu bar is drawn differently from the English one: the translated words are there.
        const QRect bar = shot.bar.intersected(en.bar);
        EXPECT_NE(shot.image.copy(bar), en.image.copy(bar));
        if (qstrcmp(code, "ar") == 0) {
            // Qt mirrors the window: the first menu stands at the right, the next to its left.
            EXPECT_TRUE(shot.rightToLeft);
            EXPECT_GT(shot.titles[0].box.center().x(), shot.titles[1].box.center().x());
            EXPECT_GT(shot.titles[0].box.center().x(), shot.bar.center().x());
            // Shaping joins the letters: the shaped title is narrower than its letters set apart.
            setCurrentLocale(QStringLiteral("ar"));
            EXPECT_EQ(QApplication::font().styleStrategy() & QFont::PreferNoShaping, 0);
            const QFontMetrics metrics(QApplication::font());
            const QString word = plainTitle(shot.titles[0].shown).section(QLatin1Char('('), 0, 0).trimmed();
            int apart = 0;
            for (const QChar ch : word)
                apart += metrics.horizontalAdvance(ch);
            EXPECT_LT(metrics.horizontalAdvance(word), apart) << word.toStdString();
        } else {
            EXPECT_FALSE(shot.rightToLeft);
            EXPECT_LT(shot.titles[0].box.center().x(), shot.titles[1].box.center().x());
        }
    }
    setCurrentLocale(QStringLiteral("en"));
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
}

} // namespace
} // namespace quorvane
