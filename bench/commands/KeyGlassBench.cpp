// Key press to the next paint of the command palette in the real terminal, against its 20 ms p95
// budget: the terminal's own QUORVANE_KEYGLASSTEST switch run offscreen in a fresh home, its p50
// and p95 read from its report. Its peer is the same phrase typed into a bare line edit here, so
// the figure says what the palette adds to Qt's own echo. The iteration time is the p95; the
// budget is a counter beside it, for the machine the figure was taken on.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "selftest/PaintSpy.h"

namespace {

constexpr double kBudgetMs = 20.0;

struct GlassRun {
    bool ok = false;
    double p50 = 0;
    double p95 = 0;
    QString why;
};

// One run of the switch, as the CTest case runs it but with its figures kept.
GlassRun runTerminalOnce() {
    GlassRun run;
    QTemporaryDir home;
    if (!home.isValid()) {
        run.why = QStringLiteral("no temporary home");
        return run;
    }
    const QString report = home.filePath(QStringLiteral("keyglass.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, const char*> folders[] = {{"HOME", ""},
                                                           {"XDG_CONFIG_HOME", "/config"},
                                                           {"XDG_DATA_HOME", "/data"},
                                                           {"XDG_CACHE_HOME", "/cache"},
                                                           {"XDG_STATE_HOME", "/state"},
                                                           {"TMPDIR", ""}};
    for (const auto& [name, sub] : folders)
        env.insert(QString::fromLatin1(name), home.path() + QLatin1String(sub));
    // A runtime folder is the user's alone, or Qt refuses it.
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVANE_KEYGLASSTEST"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUORVANE_KEYGLASS_OUT"), report);
    env.insert(QStringLiteral("QUORVANE_WS_URL"), QStringLiteral("ws://127.0.0.1:9"));
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.setWorkingDirectory(home.path());
    terminal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    terminal.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    if (!terminal.waitForFinished(-1) || terminal.exitStatus() != QProcess::NormalExit) {
        run.why = QStringLiteral("the terminal did not finish");
        return run;
    }
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly)) {
        run.why = QStringLiteral("no report");
        return run;
    }
    static const QRegularExpression verdict(QStringLiteral("^keyglass (PASS|FAIL) p50=([0-9.]+) p95=([0-9.]+) "),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = verdict.match(QString::fromUtf8(file.readAll()));
    if (!m.hasMatch()) {
        run.why = QStringLiteral("no verdict line");
        return run;
    }
    run.ok = true;
    run.p50 = m.captured(2).toDouble();
    run.p95 = m.captured(3).toDouble();
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_KeyToPaint_Palette(benchmark::State& state) {
    std::vector<double> p50, p95;
    for (auto _ : state) {
        const GlassRun run = runTerminalOnce();
        if (!run.ok) {
            state.SkipWithError(run.why.toUtf8().constData());
            return;
        }
        p50.push_back(run.p50);
        p95.push_back(run.p95);
        state.SetIterationTime(run.p95 / 1000.0);
    }
    state.counters["p50_ms"] = median(p50);
    state.counters["p95_ms"] = median(p95);
    state.counters["budget_ms"] = kBudgetMs;
}
BENCHMARK(BM_KeyToPaint_Palette)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the switch's phrase and Backspaces into a shown line edit, key press to its paint,
// the p95 over the pass as the iteration time.
void BM_KeyToPaint_BareLineEdit(benchmark::State& state) {
    QLineEdit edit;
    edit.resize(600, 30);
    edit.show();
    quorvane::PaintSpy spy;
    edit.installEventFilter(&spy);
    const QString phrase = QStringLiteral("gamma profile dom levels film journal");
    std::vector<double> p95;
    for (auto _ : state) {
        edit.clear();
        QCoreApplication::processEvents();
        std::vector<double> samples;
        const auto stroke = [&](int key, const QString& text) {
            spy.painted = false;
            QElapsedTimer timer;
            timer.start();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(&edit, &press);
            QCoreApplication::sendEvent(&edit, &release);
            while (!spy.painted)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            samples.push_back(timer.nsecsElapsed() / 1e6);
        };
        for (const QChar c : phrase)
            stroke(c.unicode(), QString(c));
        for (int i = 0; i < 4; ++i)
            stroke(Qt::Key_Backspace, QString());
        std::sort(samples.begin(), samples.end());
        const double at95 = samples[std::min(samples.size() - 1, std::size_t(0.95 * (samples.size() - 1) + 0.5))];
        p95.push_back(at95);
        state.SetIterationTime(at95 / 1000.0);
    }
    state.counters["p95_ms"] = median(p95);
    state.counters["budget_ms"] = kBudgetMs;
}
BENCHMARK(BM_KeyToPaint_BareLineEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
