// Asynchronous tool runs for the update install; see UpdateTool.h.
#include "services/UpdateTool.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace quorvane::update {

namespace {

constexpr int kUtKillGraceMs = 2000;
constexpr int kUtStderrChars = 200;

struct UtRun {
    std::function<void(bool, const QString&)> done;
    bool reported = false;
    void report(bool ok, const QString& error) {
        if (reported)
            return;
        reported = true;
        if (done)
            done(ok, error);
    }
};

} // namespace

void runTool(QObject* context, const QString& program, const QStringList& arguments, int timeoutMs,
             std::function<void(bool ok, const QString& error)> done) {
    const QString name = QFileInfo(program).fileName();
    const QString timedOut = QStringLiteral("%1 timed out").arg(name);
    auto run = std::make_shared<UtRun>();
    run->done = std::move(done);
    auto* process = new QProcess(context);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardOutputFile(QProcess::nullDevice());
    auto* deadline = new QTimer(process);
    deadline->setSingleShot(true);
    QPointer<QProcess> guard(process);

    QObject::connect(process, &QProcess::errorOccurred, context, [run, guard, timedOut](QProcess::ProcessError e) {
        // A program that cannot start is a program that never finished: reported at once.
        if (e != QProcess::FailedToStart || !guard)
            return;
        run->report(false, timedOut);
        guard->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, context,
                     [run, guard, name, timedOut](int code, QProcess::ExitStatus status) {
                         if (!guard)
                             return;
                         if (guard->property("killed").toBool()) {
                             run->report(false, timedOut);
                         } else if (status == QProcess::NormalExit && code == 0) {
                             run->report(true, QString());
                         } else {
                             const QString err =
                                 QString::fromUtf8(guard->readAllStandardError()).trimmed().left(kUtStderrChars);
                             run->report(false, QStringLiteral("%1: %2").arg(name, err));
                         }
                         guard->deleteLater();
                     });
    QObject::connect(deadline, &QTimer::timeout, context, [run, guard, timedOut] {
        if (!guard)
            return;
        guard->setProperty("killed", true);
        guard->kill();
        // A process that does not go even when killed is reported all the same.
        QTimer::singleShot(kUtKillGraceMs, guard.data(), [run, guard, timedOut] {
            run->report(false, timedOut);
            if (guard)
                guard->deleteLater();
        });
    });
    deadline->start(timeoutMs);
    process->start();
    // A tool that reads its input sees its end at once instead of waiting for the time-out.
    process->closeWriteChannel();
}

} // namespace quorvane::update
