// What the recogniser's tests share: an engine on the scripted helper, waiting on the event loop
// with a deadline, and audio chunks as the microphone delivers them.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <functional>

#include "Deadlines.h"
#include "voice/AsrEngine.h"

namespace quorvane::asrkit {

// Sleeps until the next event between looks: processEvents with a time limit returns at once when
// none is waiting, and a wait on the helper spun a core beside the helper it waited for. A tick
// every 20 ms bounds each sleep, so the deadline holds without any event.
inline bool waitFor(const std::function<bool()>& done, int ms = testkit::kMustHappenMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTimer tick;
        tick.start(20);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A model folder the scripted helper is pointed at (it reads nothing from it).
inline QString fakeModelDir(const QTemporaryDir& dir) {
    const QString folder = dir.filePath(QStringLiteral("model"));
    QDir().mkpath(folder);
    return folder;
}

inline void useFakeHelper(AsrEngine& engine, const QTemporaryDir& dir, const QStringList& args) {
    engine.setHelperForTest(QStringLiteral(QUORVANE_FAKE_ASR_HELPER), args, fakeModelDir(dir));
}

// `ms` milliseconds of 16 kHz float audio: a tone of that RMS (silence at 0).
inline QByteArray tone(int ms, double rms, double hz = 300) {
    const int n = ms * 16;
    QByteArray bytes(n * 4, Qt::Uninitialized);
    auto* s = reinterpret_cast<float*>(bytes.data());
    for (int i = 0; i < n; ++i)
        s[i] = float(rms * std::sqrt(2.0) * std::sin(2 * M_PI * hz * i / 16000.0));
    return bytes;
}

inline QStringList traceLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace quorvane::asrkit
