// The symbol search checks and the palette key-to-paint measurement; see CommandSwitches.h.
#include "app/switches/CommandSwitches.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "selftest/PaintSpy.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "shell/MainWindowMaker.h"
#include "shell/ShellHost.h"
#include "shell/commands/CommandPalette.h"
#include "market/SymbolUniverse.h"

namespace quorvane::switches {

namespace {

// An unset variable, text that is not a number, zero and a negative value all give the fallback,
// so a budget cannot be switched off by setting it to 0.
double envNumber(const char* name, double fallback) {
    bool ok = false;
    const double v = qEnvironmentVariable(name).toDouble(&ok);
    return ok && v > 0.0 ? v : fallback;
}

// Nearest-rank percentile without interpolation: x is a fraction from 0 to 1, scaled to the last
// index and rounded. With 41 samples, 0.95 * 40 + 0.5 = 38.5 picks index 38, the third largest
// value, so two slow strokes in one pass do not decide p95.
double percentile(QList<double> samples, double x) {
    if (samples.isEmpty())
        return 0.0;
    // The list came by value, so sorting leaves the caller's samples in stroke order.
    std::sort(samples.begin(), samples.end());
    const qsizetype n = samples.size();
    const qsizetype i = std::clamp<qsizetype>(static_cast<qsizetype>(x * (n - 1) + 0.5), 0, n - 1);
    return samples[i];
}

} // namespace

int runSymSearchTest(const SelfTestRun&) {
    struct Check {
        const char* label;
        std::function<bool()> pass;
    };
    // Tests membership in the hits, not their rank; the 'es' row is the one that pins an order.
    const auto contains = [](const char* query, const char* symbol) {
        return searchSymbols(QString::fromLatin1(query)).contains(QString::fromLatin1(symbol));
    };
    const Check checks[] = {
        {"name 'apple' -> AAPL", [&] { return contains("apple", "AAPL"); }},
        {"name 'nasdaq' -> NQ", [&] { return contains("nasdaq", "NQ"); }},
        {"name 'gold' -> GC", [&] { return contains("gold", "GC"); }},
        {"prefix 'es' ranks ES first",
         [] {
             const QStringList hits = searchSymbols(QStringLiteral("es"));
             // first() needs a non-empty list, so an empty result has to fail here before it is
             // read.
             return !hits.isEmpty() && hits.first() == QLatin1String("ES");
         }},
        {"fuzzy 'nfx' -> NFLX", [&] { return contains("nfx", "NFLX"); }},
        {"nonsense 'qzxj' -> empty", [] { return searchSymbols(QStringLiteral("qzxj")).isEmpty(); }},
        {"empty query -> full universe", [] { return searchSymbols(QString()).size() == symbolUniverse().size(); }},
        {"description ES", [] { return symbolDescription(QStringLiteral("ES")) == QLatin1String("E-mini S&P 500"); }},
        {"unknown ticker -> empty description", [] { return symbolDescription(QStringLiteral("nope")).isEmpty(); }},
    };
    int failures = 0;
    for (const Check& c : checks) {
        const bool pass = c.pass();
        failures += pass ? 0 : 1;
        std::fprintf(stderr, "symsearch: %s %s\n", pass ? "PASS" : "FAIL", c.label);
    }
    std::fprintf(stderr, "symsearch: %s (%d failure(s))\n", failures == 0 ? "ALL PASS" : "FAILED", failures);
    std::fflush(stderr);
    return failures;
}

int runKeyGlassTest(const SelfTestRun& run) {
    // Entered before the theme and the window exist, and held in a named local so that it outlives
    // the window deleted at the end.
    const auto store =
        enterHarnessRun(run.app, QStringLiteral("keyglass"), HarnessIsolation::SandboxAndTemporarySettings);
    applyTheme(Theme::Dark);
    std::unique_ptr<QFile> report;
    const QString outPath = qEnvironmentVariable("QUORVANE_KEYGLASS_OUT");
    if (!outPath.isEmpty()) {
        report = std::make_unique<QFile>(outPath);
        // A report file that cannot be opened is dropped; the run goes on and its verdict still
        // reaches stderr.
        if (!report->open(QIODevice::WriteOnly | QIODevice::Truncate))
            report.reset();
    }
    const auto mark = [&](const QByteArray& line) {
        if (report) {
            report->write(line + '\n');
            // Flushed at each stage, so after a hang or crash the last line in the file tells how
            // far the run came.
            report->flush();
        }
    };
    mark("boot");
    bool repeatOk = false;
    int repeat = qEnvironmentVariableIntValue("QUORVANE_KEYGLASS_REPEAT", &repeatOk);
    if (!repeatOk || repeat < 1)
        repeat = 1;
    const double budget = envNumber("QUORVANE_KEYGLASS_BUDGET_MS", 20.0);

    EngineHandle engine;
    EventDispatcher dispatcher;
    // Owned here through a raw pointer: both exits below delete it, while engine and dispatcher,
    // declared earlier, are still alive.
    ShellHost* window = makeMainWindow(&engine, &dispatcher, nullptr, false);
    window->resize(1400, 900);
    window->show();
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents();
    mark("shell-up");
    // The slot is found by name and runs before the call returns. Its result is not read; a
    // palette that did not open is caught by the visibility test below.
    QMetaObject::invokeMethod(window, "onShowCommandPalette", Qt::DirectConnection);
    mark("invoke-done");
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    mark("pump-done");

    auto* palette = window->findChild<CommandPalette*>();
    QLineEdit* edit = palette ? palette->findChild<QLineEdit*>() : nullptr;
    if (!palette || !edit || !palette->isVisible()) {
        std::fprintf(stderr, "keyglass: FAIL palette did not open\n");
        delete window;
        return 1;
    }
    PaintSpy spy;
    palette->installEventFilter(&spy);
    // An event filter sees the events of the one object it is installed on, so each present child
    // gets it too. Widgets created later are not watched.
    for (QWidget* child : palette->findChildren<QWidget*>())
        child->installEventFilter(&spy);
    mark("palette-open");

    QList<double> samples;
    // Times one key from just before the press until a watched widget paints. The flag must be
    // cleared before the press is sent, since sendEvent runs the edit's handlers at once.
    const auto stroke = [&](QChar c, bool backspace) {
        spy.painted = false;
        QElapsedTimer timer;
        timer.start();
        // The line edit inserts the event's text; backspace carries no text and is recognised by
        // its key code.
        const int key = backspace ? int(Qt::Key_Backspace) : int(c.unicode());
        const QString text = backspace ? QString() : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
        QCoreApplication::sendEvent(edit, &release);
        // A stroke that causes no paint ends after about 500 ms and is recorded with that time, so
        // it counts against p95 instead of hanging the run.
        while (!spy.painted && timer.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = timer.nsecsElapsed() / 1e6;
        samples.append(ms);
        if (report)
            report->write(QStringLiteral("stroke %1 '%2' %3ms\n")
                              .arg(samples.size() - 1)
                              .arg(backspace ? QStringLiteral("<bs>") : QString(c))
                              .arg(ms, 0, 'f', 2)
                              .toUtf8());
    };
    const QString phrase = QStringLiteral("gamma profile dom levels film journal");
    const auto pass = [&] {
        for (const QChar c : phrase)
            stroke(c, false);
        for (int i = 0; i < 4; ++i)
            stroke(QChar(), true);
    };
    const auto clearEdit = [&] {
        // The events are pumped after clearing so that its own repaint is not taken for the paint
        // of the next stroke.
        edit->clear();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    pass();
    // The first full pass and the "gam" strokes only warm up; their times are discarded so that
    // first-use costs stay out of the percentiles.
    samples.clear();
    clearEdit();
    for (const QChar c : QStringLiteral("gam"))
        stroke(c, false);
    clearEdit();
    samples.clear();
    mark("warmup-done");
    // One pass gives 41 samples, 37 characters and 4 backspaces. The edit is not cleared in
    // between, so a second pass types after the 33 characters left by the first.
    for (int r = 0; r < repeat; ++r)
        pass();
    mark("typed");

    const double p50 = percentile(samples, 0.5);
    const double p95 = percentile(samples, 0.95);
    // A p95 equal to the budget still passes.
    const bool passed = p95 <= budget;
    std::fprintf(stderr,
                 "keyglass: %s p50=%.2fms p95=%.2fms budget=%.1fms n=%d (real registry, palette echo key->paint)\n",
                 passed ? "PASS" : "FAIL", p50, p95, budget, static_cast<int>(samples.size()));
    std::fflush(stderr);
    if (report)
        report->write(QStringLiteral("keyglass %1 p50=%2 p95=%3 budget=%4 n=%5\n")
                          .arg(passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
                          .arg(p50, 0, 'f', 2)
                          .arg(p95, 0, 'f', 2)
                          .arg(budget, 0, 'f', 1)
                          .arg(samples.size())
                          .toUtf8());
    window->close();
    delete window;
    // Written after the delete, so this line proves that the window's destructor returned.
    mark("teardown-ok");
    return passed ? 0 : 1;
}

} // namespace quorvane::switches
