// The two ways an update's work leaves the GUI thread: an outside program run as an
// asynchronous process with a time-out, and file work run on a worker thread. Each reports
// back on the GUI thread through a callback that runs at most once, and never after
// `context` is gone.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

namespace quorvane::update {

// Starts `program`. `done` receives true on a normal exit with code 0; otherwise false and
// "%1 timed out" (the program's file name) when it could not start or ran past the time-out
// (it is killed, and given 2 000 ms more to go), or "%1: %2" with its standard error, trimmed
// and cut to 200 characters. Standard output is discarded.
void runTool(QObject* context, const QString& program, const QStringList& arguments, int timeoutMs,
             std::function<void(bool ok, const QString& error)> done);

// Runs `work` on the worker pool and hands its result to `then` on the context's thread.
template <typename T>
void offThread(QObject* context, std::function<T()> work, std::function<void(T)> then) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, context, [watcher, then = std::move(then)] {
        T result = watcher->result();
        watcher->deleteLater();
        then(std::move(result));
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace quorvane::update
