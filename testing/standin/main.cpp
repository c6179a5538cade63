// quorvane-standin: a local service backend and stream gateway with a simulated market, so
// the terminal runs live on any machine. Prints the two addresses to point the terminal at,
// then serves until it is stopped.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "StandinDocuments.h"
#include "StandinServer.h"
#include "data/PanelDataFetcher.h"

#include <QDateTime>
#include <QFile>

using quorvane::standin::StandinOptions;
using quorvane::standin::StandinServer;

namespace {

// Set by the signal handler and read by the timer in main. The language lets a handler write this
// type while other code reads it. It goes from 0 to 1 once and is never cleared, so a signal that
// arrives before the event loop runs is still seen at the first tick.
volatile std::sig_atomic_t g_stopRequested = 0;

// Only a flag is safe in a signal handler; a timer turns it into a clean quit.
void requestStop(int) { g_stopRequested = 1; }

} // namespace

// Runs in one of two modes: with --write-documents it writes files and returns without opening a
// port, otherwise it starts the server and stays in the event loop. Returns 1 when a file cannot
// be written or the server does not start.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for the service backend and the stream gateway."));
    parser.addHelpOption();
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the simulated market."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Multiplier of every market's event rate."),
                                  QStringLiteral("x"), QStringLiteral("1"));
    const QCommandLineOption sessions(QStringLiteral("sessions"),
                                      QStringLiteral("Follow real session hours (closed markets stay quiet)."));
    const QCommandLineOption httpPort(QStringLiteral("http-port"), QStringLiteral("Service port (0: a free one)."),
                                      QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption wsPort(QStringLiteral("ws-port"), QStringLiteral("Gateway port (0: a free one)."),
                                    QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption fixtures(QStringLiteral("fixtures"), QStringLiteral("Folder of panel fixtures."),
                                      QStringLiteral("dir"), QStringLiteral(QUORVANE_STANDIN_FIXTURES));
    const QCommandLineOption dropEvery(QStringLiteral("drop-every"),
                                       QStringLiteral("Drop every gateway connection every n seconds."),
                                       QStringLiteral("s"), QStringLiteral("0"));
    const QCommandLineOption latency(QStringLiteral("latency"), QStringLiteral("Added latency in milliseconds."),
                                     QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption refuseAuth(QStringLiteral("refuse-auth"),
                                        QStringLiteral("Refuse every bearer token (sign-in refused)."));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("No connection and rate lines."));
    const QCommandLineOption exitWithParent(QStringLiteral("exit-with-parent"),
                                            QStringLiteral("Quit when the process that started this one ends."));
    const QCommandLineOption writeDocuments(
        QStringLiteral("write-documents"),
        QStringLiteral("Write every generated document, as served now, into a folder (named as fixtures) and exit."),
        QStringLiteral("dir"));
    parser.addOptions({seed, rate, sessions, httpPort, wsPort, fixtures, dropEvery, latency, refuseAuth, quiet,
                       exitWithParent, writeDocuments});
    // On --help or an unknown option this call ends the process itself, so the code below sees
    // only a command line that parsed.
    parser.process(app);

    if (parser.isSet(writeDocuments)) {
        const QDir out(parser.value(writeDocuments));
        // An existing folder counts as success here, so repeated runs can write to the same place.
        if (!QDir().mkpath(out.absolutePath()))
            return 1;
        // One clock for the whole loop: every document is made from the same seed and the same
        // millisecond, however long the writing takes.
        const quorvane::standin::DocumentClock clock{parser.value(seed).toULongLong(),
                                                     QDateTime::currentMSecsSinceEpoch()};
        for (const auto& doc : quorvane::standin::generatedDocuments()) {
            QFile file(out.filePath(quorvane::fixtureNameFor(QString::fromLatin1(doc.path))));
            // Truncating replaces a file left by an earlier run. The first failure ends the run,
            // and files already written stay in the folder.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(doc.make(clock)) < 0)
                return 1;
            std::printf("%s\n", qPrintable(file.fileName()));
        }
        return 0;
    }

    StandinOptions options;
    options.market.seed = parser.value(seed).toULongLong();
    // Keeps the rate above zero: 0, a negative number or text that is not a number (read as 0) all
    // become 0.001.
    options.market.rateMultiplier = std::max(0.001, parser.value(rate).toDouble());
    options.market.followSessions = parser.isSet(sessions);
    options.httpPort = static_cast<quint16>(parser.value(httpPort).toUInt());
    options.wsPort = static_cast<quint16>(parser.value(wsPort).toUInt());
    // Made absolute against the folder the process was started in, so a relative argument keeps
    // its meaning.
    options.fixturesDir = QDir(parser.value(fixtures)).absolutePath();
    options.dropEverySec = parser.value(dropEvery).toInt();
    options.latencyMs = parser.value(latency).toInt();
    options.refuseAuth = parser.isSet(refuseAuth);
    options.verbose = !parser.isSet(quiet);

    StandinServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "standin: cannot listen on 127.0.0.1\n");
        return 1;
    }
    // Installed only once the server has started; until then these signals keep their default
    // action and end the process at once.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGHUP, requestStop);

    // With --exit-with-parent, a parent that dies without stopping us (killed outright) still
    // leaves no orphan: we notice being handed to another parent and quit.
    const bool watchParent = parser.isSet(exitWithParent);
    // Taken once, as the value that later ticks compare with.
    const pid_t parent = getppid();
    QTimer watch;
    // Quitting from the event loop lets exec return, so main ends normally and the server's
    // destructor runs.
    QObject::connect(&watch, &QTimer::timeout, &app, [watchParent, parent] {
        if (g_stopRequested || (watchParent && getppid() != parent))
            QCoreApplication::quit();
    });
    // A stop request or a lost parent is noticed within about 200 ms.
    watch.start(200);

    // Comes after start because port 0 leaves the choice of port to the system, so the number is
    // known only once the server listens.
    std::printf("QUORVANE_BACKEND_URL=%s\nQUORVANE_WS_URL=%s\n", qPrintable(server.backendUrl()),
                qPrintable(server.gatewayUrl()));
    // Into a pipe, stdout is buffered in blocks and exec does not return until the stop, so
    // without the flush a launching process would wait for these lines.
    std::fflush(stdout);
    return app.exec();
}
