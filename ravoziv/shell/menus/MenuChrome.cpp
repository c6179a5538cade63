// Closing passes of the menu build and the run-time switches of theme and language.
#include "shell/menus/MenuChrome.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSet>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

#include <DockManager.h>
#include <DockWidget.h>

#include "core/AppVersion.h"
#include "core/GlobalStyleSheet.h"
#include "core/InlineStyleSheets.h"
#include "core/Logging.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/StyleSheetHold.h"
#include "shell/commands/ActionTargets.h"
#include "shell/menus/LazySubMenu.h"
#include "shell/menus/MenuRetranslation.h"
#include "voice/SquawkEngine.h"
#include "voice/VoicePackManager.h"

namespace quorvane::menus {
namespace {

constexpr char kMcLangLabel[] = "langLabel";
constexpr char kMcThemeLabel[] = "themeLabel";

// The menu bar sets its corner at the top at the corner's own height, so the captions would
// stand above the menu titles' line (and against the bar's top edge with a taller script): the
// corner is made as tall as a menu title, its captions centred in it. Run after every change of
// language, script or theme, and whenever the bar is resized (the titles' height changes with
// them).
void mcFitCorner(ShellHost& w) {
    QMenuBar* bar = w.menuBar();
    QLabel* label = w.findChild<QLabel*>(QLatin1String(kMcLangLabel));
    QWidget* corner = bar ? bar->cornerWidget(Qt::TopRightCorner) : nullptr;
    if (!label || !corner || label->parentWidget() != corner || bar->actions().isEmpty())
        return;
    const int titles = bar->actionGeometry(bar->actions().first()).height();
    if (titles > 0 && corner->minimumHeight() != titles)
        corner->setMinimumHeight(titles);
}

// Refits the corner whenever the bar itself is laid out anew at another size.
class CornerFit : public QObject {
public:
    CornerFit(ShellHost& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            mcFitCorner(m_window);
        return false;
    }

private:
    ShellHost& m_window;
};

// Left-button releases on the corner labels: the language menu and the theme toggle.
class CornerClicks : public QObject {
public:
    CornerClicks(ShellHost& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        if (watched->objectName() == QLatin1String(kMcLangLabel)) {
            cycleLanguage(m_window);
            return true;
        }
        if (watched->objectName() == QLatin1String(kMcThemeLabel)) {
            setUiTheme(m_window, currentThemeRef() != Theme::Light, true);
            return true;
        }
        return false;
    }

private:
    ShellHost& m_window;
};

QLabel* mcCornerLabel(ShellHost& w, const char* name, int right, const char* tip, QObject* filter) {
    auto* label = new QLabel(&w);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setObjectName(QString::fromLatin1(name));
    label->setContentsMargins(10, 0, right, 0);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(tr_(tip));
    label->setProperty("i18nTip", QString::fromUtf8(tip));
    label->installEventFilter(filter);
    return label;
}

void mcBuildCorner(ShellHost& w) {
    auto* filter = new CornerClicks(w);
    auto* corner = new QWidget(&w);
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(mcCornerLabel(w, kMcLangLabel, 4,
                                 "Language. Panels, menus, column headings and the chrome are translated; tickers and "
                                 "exchange codes stay as they are, as does the English desk jargon that a language's "
                                 "traders use themselves.",
                                 filter));
    row->addWidget(mcCornerLabel(w, kMcThemeLabel, 10,
                                 "Switch between dark and light chrome (Ctrl+Shift+L). Dark is the default; your "
                                 "choice is remembered.",
                                 filter));
    w.menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
    w.menuBar()->installEventFilter(new CornerFit(w));
    refreshLangLabel(w);
    refreshThemeLabel(w);
}

// The knowledge databank does not exist yet: the tool-tip pass only turns tool tips on, so
// the tips the tables give are shown.
void mcToolTipPass(QMenu* addPanel) {
    if (!addPanel)
        return;
    addPanel->setToolTipsVisible(true);
    for (QMenu* sub : addPanel->findChildren<QMenu*>())
        sub->setToolTipsVisible(true);
}

bool mcPoisoned(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x1100 && u <= 0x11FF) || (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) ||
            (u >= 0xF900 && u <= 0xFAFF))
            return true;
    }
    return false;
}

QString mcMenuName(QAction* action) {
    for (QObject* object : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(object)) {
            // A sub-menu made when first opened keeps its English title on itself.
            QVariant english = menu->property("i18nEnglish");
            if (!english.isValid())
                english = menu->menuAction()->property("i18nEnglish");
            return english.isValid() ? english.toString() : menu->title();
        }
        if (qobject_cast<QMenuBar*>(object))
            return QStringLiteral("(menubar)");
    }
    // An entry of a sub-menu not opened yet waits below the sub-menu's own entry.
    if (auto* entry = qobject_cast<QAction*>(action->parent()); entry && opensSubMenu(entry))
        return entry->property("i18nEnglish").toString();
    return {};
}

} // namespace

QLabel* langLabel(const ShellHost& w) { return w.findChild<QLabel*>(QLatin1String(kMcLangLabel)); }
QLabel* themeLabel(const ShellHost& w) { return w.findChild<QLabel*>(QLatin1String(kMcThemeLabel)); }

void closeMenuBar(ShellHost& w, QMenu* addPanel) {
    mcToolTipPass(addPanel);
    mcBuildCorner(w);
    // The theme toggle owns this key; the alerts entry and command moved to a free one.
    auto* toggle = new QShortcut(QKeySequence(QString::fromLatin1(kThemeShortcut)), &w);
    toggle->setObjectName(QStringLiteral("themeShortcut"));
    QObject::connect(toggle, &QShortcut::activated, &w,
                     [&w] { setUiTheme(w, currentThemeRef() != Theme::Light, true); });

    rememberMenuSources(w.menuBar());
    retranslateMenuTree(w.menuBar());
    quorvane::retranslateWidgetTree();
    installPopupMenuTranslator(qApp);
    const QString dump = qEnvironmentVariable("QUORVANE_I18N_DUMP");
    if (!dump.isEmpty()) {
        writeMenuDump(w.menuBar(), dump);
        // The settings dialog's pages hold most of the window's texts that no menu shows.
        if (qEnvironmentVariableIsSet("QUORVANE_I18N_DUMP_DIALOGS")) {
            const ActionTargets* targets = ActionTargets::find(w.core());
            if (targets && targets->showPreferencesDialog)
                targets->showPreferencesDialog(w);
        }
        QTimer::singleShot(8000, &w, [dump] { writeWidgetDump(dump + QStringLiteral(".widgets.tsv")); });
    }
}

// The world map's outlines are Natural Earth's, converted by the world-atlas package; its ISC
// licence asks for its copyright and permission notice in every copy, so the program carries it.
QString mapDataNotice() {
    return QStringLiteral(
        "<p style='margin-top:14px; color:#8a8a92; font-size:8pt'><b>Map data</b><br>"
        "Made with Natural Earth. Free vector and raster map data @ naturalearthdata.com.</p>"
        "<p style='color:#8a8a92; font-size:8pt'>Country outlines from world-atlas 2.0.2, ISC License:<br>"
        "Copyright 2013-2019 Michael Bostock<br>"
        "Permission to use, copy, modify, and/or distribute this software for any purpose with or without fee "
        "is hereby granted, provided that the above copyright notice and this permission notice appear in all "
        "copies.<br>"
        "THE SOFTWARE IS PROVIDED \"AS IS\" AND THE AUTHOR DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS "
        "SOFTWARE INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL THE AUTHOR "
        "BE LIABLE FOR ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES WHATSOEVER "
        "RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER "
        "TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.</p>");
}

QString aboutBoxText() {
    // Set verbatim, never translated: support reads the version and build time off a
    // screenshot in any language.
    return QStringLiteral(
               "<h2 style='margin-bottom:0; color:#f0f0f0'>Quorvane Ravoziv</h2>"
               "<p style='color:#ff6b35; margin-top:4px'>One terminal for futures, stocks, options and crypto.</p>"
               "<table style='font-size:10pt'><tr><td><b>Version</b></td><td>&nbsp;%1</td></tr>"
               "<tr><td><b>Build</b></td><td>&nbsp;%2</td></tr></table>"
               "<p style='margin-top:14px'>Native charting, footprint and market profile, a depth-of-market ladder "
               "with the live liquidity heatmap, and per-minute dealer gamma on the same chart as the flow.</p>"
               "<p style='margin-top:8px'>Company research built from the filings &mdash; as-filed financials, "
               "corporate structure, institutional ownership and insider activity. An options workspace with "
               "per-strike Greeks and the vol surface, a macro board, the screener, session replay and the trade "
               "journal.</p>"
               "<p style='margin-top:8px'>One terminal, one data spine.</p>"
               "<p style='margin-top:14px; color:#8a8a92'>&copy; Quorvane. Market data and analytics are for "
               "information only; trading carries risk of loss.</p>")
               .arg(QLatin1String(kAppVersion), QStringLiteral(__DATE__ " " __TIME__)) +
           mapDataNotice();
}

void showAboutBox(ShellHost& w) {
    QMessageBox box(&w);
    box.setWindowTitle(tr_("About Quorvane Ravoziv"));
    box.setTextFormat(Qt::RichText);
    box.setStandardButtons(QMessageBox::Ok);
    box.setStyleSheet(QStringLiteral(
        "QMessageBox { background-color: #0a0a0c; }QMessageBox QLabel { color: #f0f0f0; background: transparent; "
        "}QPushButton { background-color: #14141a; color: #f0f0f0; border: 1px solid #1a1a1e; padding: 4px 18px; "
        "}QPushButton:hover { border-color: #ff6b35; color: #ff6b35; }"));
    box.setText(aboutBoxText());
    box.exec();
}

void refreshThemeLabel(ShellHost& w) {
    if (QLabel* label = themeLabel(w))
        label->setText(currentThemeRef() == Theme::Light ? tr_("◑ LIGHT") : tr_("◐ DARK"));
    mcFitCorner(w);
}

void setUiTheme(ShellHost& w, bool light, bool persist) {
    applyTheme(light ? Theme::Light : Theme::Dark);
    if (AppCore* core = w.core())
        core->tables().themeSwitch.call(w, light);
    seedAppPalette(qApp);
    if (qApp)
        StyleSheetHold::setApplicationSheet(scaledGlobalStyleSheet());
    if (persist)
        QSettings(QStringLiteral("Quorvane"), QStringLiteral("Terminal"))
            .setValue(QStringLiteral("ui/theme"), light ? QStringLiteral("light") : QStringLiteral("dark"));
    refreshThemeLabel(w);
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops)
        retintInlineStyleSheets(top);
    for (QWidget* widget : QApplication::allWidgets())
        if (QStyle* style = widget->style()) {
            style->unpolish(widget);
            style->polish(widget);
        }
    if (ads::CDockManager* manager = w.dockManager(); manager && !manager->styleSheet().isEmpty())
        manager->setStyleSheet(QString());
    for (QWidget* top : tops) {
        top->update();
        for (QWidget* child : top->findChildren<QWidget*>())
            child->update();
    }
    logFormatted(LogLevel::Info, "Menus: interface theme {}", light ? "light" : "dark");
}

void refreshLangLabel(ShellHost& w) {
    QLabel* label = langLabel(w);
    if (!label)
        return;
    const QString code = currentLocale();
    QString text = QStringLiteral("EN");
    for (const LocaleInfo& info : kLocales)
        if (code == QLatin1String(info.code))
            text = QString::fromUtf8(info.label);
    label->setText(text + QStringLiteral(" ▾"));
    mcFitCorner(w);
}

void retranslateChrome(ShellHost& w) {
    retranslateMenuTree(w.menuBar());
    // The corner's tips were looked up when the corner was built: a switch looks them up again
    // from the English each keeps.
    for (QLabel* label : {langLabel(w), themeLabel(w)})
        if (label && label->property("i18nTip").isValid())
            label->setToolTip(tr_(label->property("i18nTip").toString()));
    mcFitCorner(w);
    retranslateDockTitles(&w);
    // Panels built their buttons, labels and placeholders in the language of the moment; the
    // texts they paint follow the repaint below, these are traced back to English and looked up
    // again, so a switch reaches the whole desk and not only its chrome.
    quorvane::retranslateWidgetTree();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        top->update();
        for (QWidget* child : top->findChildren<QWidget*>())
            child->update();
    }
}

bool switchLanguage(ShellHost& w, const QString& code) {
    if (code == currentLocale())
        return false;
    setCurrentLocale(code);
    // The recorded clips of the new language are fetched when missing; the spoken
    // confirmation joins with the squawk.
    voicepacks::Manager::instance().ensure(code);
    refreshLangLabel(w);
    refreshThemeLabel(w);
    retranslateChrome(w);
    return true;
}

bool chooseLanguage(ShellHost& w, const QString& code) {
    if (!switchLanguage(w, code))
        return false;
    // Said in English and spoken through the desk's line table, so the trader hears the
    // confirmation in the language just chosen.
    SquawkEngine::instance()->announceSessionMark(QString::fromLatin1(kLanguageConfirmationLine));
    return true;
}

void cycleLanguage(ShellHost& w) {
    QLabel* label = langLabel(w);
    if (!label)
        return;
    QMenu menu(&w);
    const QString current = currentLocale();
    for (const LocaleInfo& info : kLocales) {
        QAction* action = menu.addAction(QString::fromUtf8(info.label));
        action->setCheckable(true);
        action->setChecked(current == QLatin1String(info.code));
        action->setData(QString::fromLatin1(info.code));
        action->setProperty("i18nDynamic", true);
    }
    if (QAction* chosen = menu.exec(label->mapToGlobal(QPoint(0, label->height()))))
        chooseLanguage(w, chosen->data().toString());
}

bool writeMenuDump(QMenuBar* bar, const QString& path) {
    if (!bar)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << "# Quorvane desktop — strings shown in locale: " << currentLocale() << "\n";
    out << "# english\tshown\tstatus\n";
    out << "# POISONED-KEY = the english column is not english\n";
    QList<QAction*> actions = bar->actions();
    actions += bar->findChildren<QAction*>();
    int translated = 0;
    int english = 0;
    for (QAction* action : std::as_const(actions)) {
        if (action->isSeparator() || !action->property("i18nEnglish").isValid())
            continue;
        const QString source = action->property("i18nEnglish").toString();
        const QString shown = action->text();
        // A row that keeps the English on purpose ("VWAP", a symbol) is a translation too.
        const bool stillEnglish = shown == source && !isKeptEnglish(source);
        (stillEnglish ? english : translated)++;
        const QString menu = mcMenuName(action);
        const char* status = mcPoisoned(source) ? "POISONED-KEY" : (stillEnglish ? "UNTRANSLATED" : "ok");
        out << source << '\t' << shown << '\t' << status << '\t' << menu << '\n';
        if (const QVariant tip = action->property("i18nToolTip"); tip.isValid()) {
            const QString tipSource = tip.toString();
            const QString tipShown = action->toolTip();
            const bool tipEnglish = tipShown == tipSource && !isKeptEnglish(tipSource);
            (tipEnglish ? english : translated)++;
            out << tipSource << '\t' << tipShown << '\t' << (tipEnglish ? "UNTRANSLATED" : "ok") << '\t' << menu
                << " [tooltip]\n";
        }
    }
    out << "# menu strings translated: " << translated << "  still english: " << english << "\n";
    return true;
}

bool writeWidgetDump(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << "# Quorvane desktop — widget chrome in locale: " << currentLocale() << "\n";
    out << "# shown\tkind\tstatus\n";
    QSet<QString> written;
    int ok = 0;
    int missing = 0;
    auto item = [&](const QString& raw, const char* kind) {
        const QString text = raw.trimmed();
        if (text.isEmpty() || text.size() > 240 || written.contains(text))
            return;
        written.insert(text);
        const char* status = !englishFor(text).isEmpty() || isKeptEnglish(text) ? "ok"
                             : !trProbe(text).isEmpty()                         ? "STRANDED"
                                                                                : "NOT-IN-CATALOGUE";
        (qstrcmp(status, "ok") == 0 ? ok : missing)++;
        out << text << '\t' << kind << '\t' << status << '\n';
    };
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QWidgetList widgets{top};
        widgets += top->findChildren<QWidget*>();
        for (QWidget* widget : std::as_const(widgets)) {
            // A dock's title is read whole off the dock; its tab's label holds the copy cut to the
            // tab's width, which no row can match.
            if (auto* dock = qobject_cast<ads::CDockWidget*>(widget))
                item(dock->windowTitle(), "dock");
            if (widget->inherits("ads::CElidingLabel"))
                continue;
            if (auto* label = qobject_cast<QLabel*>(widget))
                item(label->text(), "label");
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                item(button->text(), "button");
            else if (auto* edit = qobject_cast<QLineEdit*>(widget))
                item(edit->placeholderText(), "placeholder");
            else if (auto* tabs = qobject_cast<QTabWidget*>(widget))
                for (int i = 0; i < tabs->count(); ++i)
                    item(tabs->tabText(i), "tab");
            item(widget->toolTip(), "tooltip");
        }
    }
    out << "# widget strings translated: " << ok << "  not in catalogue: " << missing << "\n";
    return true;
}

} // namespace quorvane::menus
