// The preference reads a fired alert makes (alert sound, bring the Alerts panel forward), each a
// settings object made on the spot so an edit applies at once, against the same reads from a
// settings object kept open; and building the preferences dialog a trader opens.
#include <QSettings>
#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "Sandbox.h"
#include "core/PreferenceReaders.h"
#include "preferences/SettingsDialog.h"

using namespace quorvane;

namespace {

// A store the size of a trader's: a few hundred keys over the usual groups.
struct SettingsWorld {
    testkit::Sandbox sandbox;
    SettingsWorld() {
        QSettings s;
        for (int i = 0; i < 60; ++i) {
            s.setValue(QStringLiteral("audio/event/e%1/enabled").arg(i), true);
            s.setValue(QStringLiteral("hotkeys/cmd.%1").arg(i), QStringLiteral("Ctrl+Shift+%1").arg(i % 10));
            s.setValue(QStringLiteral("layouts/L%1/state").arg(i), QByteArray(512, 'x'));
            s.setValue(QStringLiteral("studies/s%1").arg(i), QStringLiteral("rsi,14"));
        }
        s.setValue(QStringLiteral("prefs/alert_audio"), true);
        s.setValue(QStringLiteral("prefs/alert_pop_front"), false);
        s.sync();
    }
};

SettingsWorld& world() {
    static SettingsWorld w;
    return w;
}

void BM_FiredAlertPreferenceReads(benchmark::State& state) {
    world();
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefs::alertAudioEnabled());
        benchmark::DoNotOptimize(prefs::alertPopFrontEnabled());
    }
}

void BM_FiredAlertPreferenceReads_PeerKeptSettings(benchmark::State& state) {
    world();
    QSettings kept;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kept.value(QStringLiteral("prefs/alert_audio"), true).toBool());
        benchmark::DoNotOptimize(kept.value(QStringLiteral("prefs/alert_pop_front"), true).toBool());
    }
}

void BM_OpenPreferencesDialog(benchmark::State& state) {
    testkit::ensureBenchApplication("bench_settings");
    world();
    for (auto _ : state) {
        SettingsDialog dialog;
        benchmark::DoNotOptimize(dialog.tabs());
    }
}

} // namespace

BENCHMARK(BM_FiredAlertPreferenceReads);
BENCHMARK(BM_FiredAlertPreferenceReads_PeerKeptSettings);
BENCHMARK(BM_OpenPreferencesDialog)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    testkit::ensureBenchApplication("bench_settings");
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
