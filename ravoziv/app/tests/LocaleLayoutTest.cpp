// The full window keeps its size in every interface language: a longer translation in the
// status bar must fit or give way where it may, never widen the window the trader sized nor
// cut a caption short.
#include "app/Subsystems.h"
#include "core/Translation.h"
#include "journal/TradeStore.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ReadoutLabel.h"
#include "shell/StatusChip.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <QApplication>

#include <algorithm>
#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class LocaleLayoutTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        testkit::TerminalFixture::TearDown();
    }
};

struct Shown {
    QSize size;
    int statusBarNeeds = 0;
    QStringList cut;      // controls narrower than their text needs
    QStringList unreadable; // chips narrowed past their compact form, or missing
};

// The status bar's chips a trader clicks (the three sound chips and Talk): each must stay on
// the bar with at least its lamp and the first letters of its caption painted readably.
QStringList unreadableChips(ShellHost& window) {
    QStringList unreadable;
    const QList<StatusChip*> chips = window.statusBar()->findChildren<StatusChip*>();
    for (const char* name : {"sfxChip", "mktChip", "squawkChip"})
        if (!window.statusBar()->findChild<StatusChip*>(QLatin1String(name)))
            unreadable << QStringLiteral("%1 missing").arg(QLatin1String(name));
    for (const StatusChip* chip : chips) {
        const QFontMetrics metrics(chip->font());
        const QString shown = chip->shownText();
        const QString compact = chip->compactText();
        // The painted text keeps the compact form's letters, and the chip is wide enough to
        // paint them without the style clipping.
        const bool keepsLetters = shown == chip->text() || shown.size() >= compact.size();
        if (!chip->isVisible() || !keepsLetters || chip->width() < metrics.horizontalAdvance(compact))
            unreadable << QStringLiteral("%1 \"%2\" shows \"%3\" at %4 px (compact \"%5\" needs %6 px)")
                              .arg(chip->objectName(), chip->text(), shown)
                              .arg(chip->width())
                              .arg(compact)
                              .arg(chip->minimumSizeHint().width());
    }
    for (const ReadoutLabel* readout : window.statusBar()->findChildren<ReadoutLabel*>()) {
        const int compactWidth = readout->minimumSizeHint().width();
        if (!readout->isVisible() || readout->width() < compactWidth ||
            readout->shownText().size() < readout->compactText().size())
            unreadable << QStringLiteral("\"%1\" shows \"%2\" at %3 px (compact \"%4\" needs %5 px)")
                              .arg(readout->text(), readout->shownText())
                              .arg(readout->width())
                              .arg(readout->compactText())
                              .arg(compactWidth);
    }
    return unreadable;
}

// Controls of the status bar and the menu bar's corner given less width than they ask for. A
// control set to give way (a minimum below its wish: the engine version, the message) may.
QStringList cutControls(ShellHost& window) {
    QStringList cut;
    QList<QWidget*> controls = window.statusBar()->findChildren<QWidget*>();
    if (QWidget* corner = window.menuBar()->cornerWidget(Qt::TopRightCorner))
        controls += corner->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(controls)) {
        if (!w->isVisible() || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)))
            continue;
        // Chips and readouts with a compact form are held to that form below.
        if (qobject_cast<StatusChip*>(w) || qobject_cast<ReadoutLabel*>(w))
            continue;
        const int wanted = w->sizeHint().width();
        if (w->minimumWidth() > 0 && w->minimumWidth() < wanted)
            continue;
        if (w->width() < wanted) {
            const auto* label = qobject_cast<QLabel*>(w);
            const auto* button = qobject_cast<QAbstractButton*>(w);
            cut << QStringLiteral("%1 (%2 of %3 px)")
                       .arg(label ? label->text() : button->text())
                       .arg(w->width())
                       .arg(wanted);
        }
    }
    // Who took the room: each visible control of the bar at its width, for the failure's text.
    if (!cut.isEmpty()) {
        QStringList bar;
        for (QWidget* w : window.statusBar()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) {
                // A readout's words say whose state it shows: a position or a day's trips
                // another test left behind.
                const auto* label = qobject_cast<QLabel*>(w);
                bar << QStringLiteral("%1:%2%3 %4 px")
                           .arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                                label ? QStringLiteral(" \"%1\"").arg(label->text()) : QString())
                           .arg(w->width());
            }
        cut << QStringLiteral("[the bar: %1]").arg(bar.join(QStringLiteral("; ")));
    }
    return cut;
}

// The window as a trader who picked the language and restarted sees it.
Shown showIn(AppCore& core, const char* code) {
    setCurrentLocale(QString::fromLatin1(code));
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The bar as it stands once its first second has passed: the clock, the session and the
    // readouts written, whatever the load on the machine.
    window.refreshQuickStats();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    Shown shown;
    shown.size = window.size();
    shown.statusBarNeeds = window.statusBar()->minimumSizeHint().width();
    // The phase word changes with the clock (RTH, POST, the maintenance break's CLOSED): the bar
    // fits at every phase, whatever the hour the test runs at.
    if (auto* phase = window.statusBar()->findChild<ReadoutLabel*>(QStringLiteral("sessionPhase"))) {
        const QString now = phase->text();
        for (const char* word : {"CLOSED", "PRE", "RTH", "POST", "GLOBEX"}) {
            phase->setText(tr_(word));
            shown.statusBarNeeds = std::max(shown.statusBarNeeds, window.statusBar()->minimumSizeHint().width());
        }
        phase->setText(now);
    } else {
        ADD_FAILURE() << "the session phase readout is missing from the status bar";
    }
    shown.cut = cutControls(window);
    shown.unreadable = unreadableChips(window);
    if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
        window.grab().save(dir + QStringLiteral("/layout-%1.png").arg(QLatin1String(code)));
    return shown;
}

TEST_F(LocaleLayoutTest, TheWindowKeepsItsSizeInEveryLanguage) {
    // The window a new trader gets: the opening desk's panels, over an empty journal. A day of
    // trips an earlier test of this process closed would widen the status bar's money readouts.
    ASSERT_EQ(TradeStore::instance().countTrades(TradeFilter()), 0) << "an earlier test left its trips in the journal";
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const Shown english = showIn(core, "en");
    EXPECT_EQ(english.size.width(), 1400);
    EXPECT_TRUE(english.cut.isEmpty()) << "cut short: " << english.cut.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(english.unreadable.isEmpty()) << english.unreadable.join(QStringLiteral(", ")).toStdString();
    for (int i = 1; i < kLocaleCount; ++i) {
        const char* code = kLocales[i].code;
        const Shown shown = showIn(core, code);
        EXPECT_EQ(shown.size, english.size) << code << " widened the window";
        EXPECT_LE(shown.statusBarNeeds, english.size.width()) << code << ": the status bar needs more than the window";
        EXPECT_TRUE(shown.cut.isEmpty()) << code
                                         << ": cut short: " << shown.cut.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(shown.unreadable.isEmpty())
            << code << ": " << shown.unreadable.join(QStringLiteral(", ")).toStdString();
    }
}

} // namespace
} // namespace quorvane
