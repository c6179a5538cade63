// What the language model's tests share: an engine on the scripted helper with a replies file,
// waiting on the event loop with a deadline, and the helper's trace of the frames it read.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include "Deadlines.h"
#include "voice/LlmEngine.h"

namespace quorvane::llmkit {

inline bool waitFor(const std::function<bool()>& done, int ms = testkit::kMustHappenMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline QStringList traceLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A helper with these scripted replies (one a line, fields separated by tabs) and options; its
// trace goes to dir/trace.txt. The model file is one the helper never reads.
struct Peer {
    QTemporaryDir dir;
    QString trace() const { return dir.filePath(QStringLiteral("trace.txt")); }
    QStringList traceLines() const { return llmkit::traceLines(trace()); }
    QString model() const {
        const QString path = dir.filePath(QStringLiteral("model.gguf"));
        QFile f(path);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.write("gguf");
        return path;
    }
    void use(LlmEngine& engine, const QStringList& replies, QStringList options = {}) {
        QFile f(dir.filePath(QStringLiteral("replies.txt")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(replies.join(QLatin1Char('\n')).toUtf8());
        f.close();
        options << QStringLiteral("--replies") << f.fileName() << QStringLiteral("--trace") << trace();
        engine.setHelperForTest(QStringLiteral(QUORVANE_FAKE_LLM_HELPER), options, model());
    }
};

} // namespace quorvane::llmkit
