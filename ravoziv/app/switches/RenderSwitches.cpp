// The Arabic cases fix the behaviour at the edges the terminal's labels reach: ligatures,
// joining forms, numbers, ranges and bracketed Latin inside right-to-left text, dropped
// marks, an invisible mark and one paragraph per line.
#include "app/switches/RenderSwitches.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/switches/DelegatedSwitches.h"
#include "app/switches/SelfTestSwitch.h"
#include "core/Translation.h"
#include "core/TranslationTables.h"
#include "core/WidgetRetranslation.h"
#include "selftest/HarnessCheckPrinter.h"
#include "render/canvas/arabic_visual.h"
#include "render/canvas/skia_text.h"
#include "render/gpu/GpuPolicy.h"

namespace quorvane::switches {

namespace {

// Input is UTF-32 in reading order with plain letters; expected is the string as drawn from left
// to right, with each Arabic letter already replaced by its joining form. A right-to-left word
// therefore stands reversed in expected, and a new case must be written that way round.
struct ShapeCase {
    const char* label;
    std::u32string_view input;
    std::u32string_view expected;
};

// Read the first case from the end of expected: FE8D is the alone-standing alef, FEDF the lam that
// starts a joined group, FEA0, FEE0 and FEB4 are middle forms and FE94 closes the word. Ligatures
// shorten the text: the eight letters of the "final" case give seven code points, because lam and
// the alef with hamza merge into FEF7. The comparison is exact, so spaces count too, such as the
// double space before n=129.
constexpr ShapeCase kShapeCases[] = {
    {"the session box title word", U"\u0627\u0644\u062C\u0644\u0633\u0629", U"\uFE94\uFEB4\uFEE0\uFEA0\uFEDF\uFE8D"},
    {"joins + slash + trailing flag",
     U"\u0627\u0644\u0631\u0628\u062D/\u0627\u0644\u062E\u0633\u0627\u0631\u0629 \u063A\u064A\u0631 "
     U"\u0627\u0644\u0645\u062D\u0642\u0642\u0629 *",
     U"* \uFE94\uFED8\uFED8\uFEA4\uFEE4\uFEDF\uFE8D \uFEAE\uFEF4\uFECF \uFE93\uFEAD\uFE8E\uFEB4\uFEA8\uFEDF\uFE8D/"
     U"\uFEA2\uFE91\uFEAE\uFEDF\uFE8D"},
    {"lam-alef ligature, isolated", U"\u0644\u0627 \u062E\u0633\u0627\u0626\u0631",
     U"\uFEAE\uFE8B\uFE8E\uFEB4\uFEA7 \uFEFB"},
    {"lam-alef ligature, final", U"\u0627\u0644\u0623\u0641\u0636\u0644\u064A\u0629",
     U"\uFE94\uFEF4\uFEE0\uFEC0\uFED3\uFEF7\uFE8D"},
    {"percent after Arabic reads %25", U"\u0625\u063A\u0644\u0627\u0642 25%", U"%25 \uFED5\uFEFC\uFECF\uFE87"},
    {"a range after Arabic reads 4-1",
     U"\u0627\u0636\u063A\u0637 1-4 \u0644\u0625\u0636\u0627\u0641\u0629 \u0633\u0648\u0642 \u0622\u062E\u0631.",
     U".\uFEAE\uFEA7\uFE81 \uFED5\uFEEE\uFEB3 \uFE94\uFED3\uFE8E\uFEBF\uFEF9 4-1 \uFEC2\uFED0\uFEBF\uFE8D"},
    {"brackets round Latin stay with it",
     U"\u0645\u0624\u0634\u0631 \u0628\u064A\u0648\u062A\u0631\u0648\u0633\u0643\u064A F \u00B7 "
     U"\u062A\u0633\u0639\u0629 \u0627\u062E\u062A\u0628\u0627\u0631\u0627\u062A \u00B7 Piotroski (2000)",
     U"Piotroski (2000) \u00B7 \uFE95\uFE8D\uFEAD\uFE8E\uFE92\uFE98\uFEA7\uFE8D \uFE94\uFECC\uFEB4\uFE97 \u00B7 F "
     U"\uFEF2\uFEDC\uFEB3\uFEED\uFEAE\uFE97\uFEEE\uFEF4\uFE91 \uFEAE\uFEB7\uFE86\uFEE3"},
    {"marks are dropped, n=129 stays Latin", U"\u063A\u064A\u0631 \u0643\u0627\u0641\u064D  n=129",
     U"n=129  \uFED1\uFE8E\uFEDB \uFEAE\uFEF4\uFECF"},
    {"a count inside a sentence",
     U"\u0627\u0644\u0639\u0645\u0648\u0644\u0627\u062A: 129 \u0635\u0641\u0642\u0629 "
     U"\u0645\u0642\u062F\u0651\u0631\u0629 \u0645\u0646 \u062C\u062F\u0648\u0644 \u0631\u0633\u0648\u0645\u0643",
     U"\uFEDA\uFEE3\uFEEE\uFEB3\uFEAD \uFEDD\uFEED\uFEAA\uFE9F \uFEE6\uFEE3 \uFE93\uFEAD\uFEAA\uFED8\uFEE3 "
     U"\uFE94\uFED8\uFED4\uFEBB 129 :\uFE95\uFEFB\uFEEE\uFEE4\uFECC\uFEDF\uFE8D"},
    {"an RLM is resolved, never drawn", U"\u200FP&L \u0627\u0644\u064A\u0648\u0645 ($)",
     U"($) \uFEE1\uFEEE\uFEF4\uFEDF\uFE8D P&L"},
    {"each line is its own paragraph", U"\u0633\u0637\u0631 \u0623\u0648\u0644\n\u0633\u0637\u0631 \u062B\u0627\u0646",
     U"\uFEDD\uFEED\uFE83 \uFEAE\uFEC4\uFEB3\n\uFEE5\uFE8E\uFE9B \uFEAE\uFEC4\uFEB3"},
    {"the Arabic comma",
     U"* \u0627\u0644\u0623\u0641\u0636\u0644\u064A\u0629: 3 \u0645\u0642\u062F\u0651\u0631\u0629\u060C 2 "
     U"\u0628\u0644\u0627 \u0628\u064A\u0627\u0646\u0627\u062A \u0639\u0645\u0648\u0644\u0629 \u2014 "
     U"\u0625\u062C\u0645\u0627\u0644\u064A",
     U"\uFEF2\uFEDF\uFE8E\uFEE4\uFE9F\uFE87 \u2014 \uFE94\uFEDF\uFEEE\uFEE4\uFECB \uFE95\uFE8E\uFEE7\uFE8E\uFEF4\uFE91 "
     U"\uFEFC\uFE91 2 \u060C\uFE93\uFEAD\uFEAA\uFED8\uFEE3 3 :\uFE94\uFEF4\uFEE0\uFEC0\uFED3\uFEF7\uFE8D *"},
};

// Texts without a right-to-left character, for which arabicVisual must return false. The last one
// is Chinese, so leaving ASCII alone is not enough to pass.
constexpr const char* kUntouched[] = {"4511.75", "ES  SESSION", "Delta | Bar", "\u5408\u7EA6\u6570"};

std::string utf8(std::u32string_view text) {
    // The length is passed because fromUcs4 would otherwise read on to a terminating zero, which a
    // string_view does not promise.
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toStdString();
}

} // namespace

int runGpuCapsSwitch(const SelfTestRun& run) {
    // The lambda only adapts the signatures: the wrapper hands over the report by reference, the
    // self test fills it through a pointer.
    return runReportAndVerdict([](QString& report) { return runGpuCapsSelfTest(&report); }, run, false);
}

int runArabicShapeTest(const SelfTestRun&) {
    int failures = 0;
    for (const ShapeCase& c : kShapeCases) {
        const std::string input = utf8(c.input);
        const std::string expected = utf8(c.expected);
        std::string got;
        // Both halves are needed. A false return means "nothing to reorder", which is wrong for
        // each of these inputs, and it stops the comparison before got is read.
        const bool pass = arabicVisual(input.data(), input.size(), got) && got == expected;
        std::fprintf(stderr, "arabicshape: %s %s\n", pass ? "PASS" : "FAIL", c.label);
        if (!pass) {
            ++failures;
            std::fprintf(stderr, "  got      %s\n  expected %s\n", got.c_str(), expected.c_str());
        }
    }
    // Two functions are held to the same rule here: arabicVisual has to decline the text and
    // skiaVisual has to hand it back unchanged. They are counted apart, so one text can add two
    // failures to the exit code.
    for (const char* text : kUntouched) {
        std::string out;
        const bool untouched = !arabicVisual(text, std::strlen(text), out);
        std::fprintf(stderr, "arabicshape: %s untouched: %s\n", untouched ? "PASS" : "FAIL", text);
        failures += untouched ? 0 : 1;
        if (skiaVisual(text) != text) {
            std::fprintf(stderr, "arabicshape: FAIL skiaVisual changed %s\n", text);
            ++failures;
        }
    }
    const QString dumpPath = qEnvironmentVariable("QUORVANE_ARABICSHAPETEST_DUMP");
    // The dump is an extra for looking at the whole Arabic table. It runs only when the variable
    // names a file, and nothing in it changes the failure count.
    if (!dumpPath.isEmpty()) {
        QFile dump(dumpPath);
        if (dump.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // The table is a hash; its keys in sorted order make the dump reproducible.
            const QHash<QString, QString> table = uiStringTable(QStringLiteral("ar"));
            QStringList keys = table.keys();
            keys.sort();
            for (const QString& key : keys) {
                const QByteArray value = table.value(key).toUtf8();
                std::string shaped;
                // A table entry with nothing to reorder, such as a purely Latin value, gets no
                // line, so the dump can be shorter than the table.
                if (!arabicVisual(value.constData(), size_t(value.size()), shaped))
                    continue;
                const QJsonObject line{{QStringLiteral("in"), table.value(key)},
                                       {QStringLiteral("out"), QString::fromStdString(shaped)}};
                // Compact JSON escapes line breaks inside a value, so a label of several lines
                // still takes exactly one line of the dump.
                dump.write(QJsonDocument(line).toJson(QJsonDocument::Compact));
                dump.write("\n");
            }
        }
    }
    std::fprintf(stderr, "arabicshape: %s (%d failure(s))\n", failures == 0 ? "PASSED" : "FAILED", failures);
    std::fflush(stderr);
    return failures;
}

int runPopupI18nTest(const SelfTestRun& run) {
    // Twice on purpose: the second installation must not translate a second time.
    installPopupMenuTranslator(run.app);
    installPopupMenuTranslator(run.app);
    // The menu is built in another language than the current one (German, or English when the
    // interface is German) and must open in the current one, whichever of the ten it is.
    const bool german = currentLocale() == QLatin1String("de");
    const QString groupRows = QStringLiteral("Group rows");
    const QString columns = QStringLiteral("Columns\u2026");
    const QString shortcutSuffix = QStringLiteral("\tCtrl+K");
    // English is the key of the tables and not one of their translations, so it is returned as it
    // is; every other language goes through trProbe. The checks further down refuse an empty
    // answer, so a missing translation cannot pass by matching an empty label.
    const auto shownIn = [](const QString& english) {
        return currentLocale() == QLatin1String("en") ? english : trProbe(english);
    };
    QMenu menu;
    // With an English interface the entry starts as "Zeilen gruppieren" and has to read "Group
    // rows" once the menu is open. With a German one it starts in English and has to become
    // German.
    QAction* catalogue = menu.addAction(german ? groupRows : QStringLiteral("Zeilen gruppieren"));
    QAction* shortcut = menu.addAction((german ? columns : QStringLiteral("Spalten\u2026")) + shortcutSuffix);
    QAction* price = menu.addAction(QStringLiteral("7412.25"));
    QAction* menuBar = menu.addAction(QStringLiteral("Glattstellen"));
    // The property marks the action as one that another translator looks after. Its German text
    // must stay even in an English interface, where "Flatten" would be the right word.
    menuBar->setProperty("i18nEnglish", QStringLiteral("Flatten"));
    // popup returns at once, unlike exec, which would wait for a user. The few rounds of event
    // processing let the menu open and the translator act before the texts are read.
    menu.popup(QPoint(10, 10));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    menu.hide();

    const QString wantedCatalogue = shownIn(groupRows);
    const QString wantedShortcut = shownIn(columns) + shortcutSuffix;
    HarnessCheckPrinter print(QStringLiteral("popupi18n"), QString());
    print.check(!wantedCatalogue.isEmpty() && catalogue->text() == wantedCatalogue,
                QStringLiteral("a catalogue label translates as the menu opens (got '%1')").arg(catalogue->text()));
    // If the translation were empty, the wanted text would shrink to the bare tab and Ctrl+K. The
    // first condition catches that, as the emptiness test does for the entry above.
    print.check(wantedShortcut != shortcutSuffix && shortcut->text() == wantedShortcut,
                QStringLiteral("the shortcut after the tab survives (got '%1')").arg(shortcut->text()));
    print.check(price->text() == QStringLiteral("7412.25"), QStringLiteral("a price is not ours and is left alone"));
    print.check(menuBar->text() == QStringLiteral("Glattstellen"),
                QStringLiteral("a menu-bar action is the menu-bar walk's"));
    std::fprintf(stderr, "popupi18n: %s (%d failure(s))\n", print.failures() == 0 ? "PASSED" : "FAILED",
                 print.failures());
    std::fflush(stderr);
    return print.exitCode();
}

} // namespace quorvane::switches
