// quorvane-voice-table: the voice commands of the whole terminal as a new trader's terminal has
// them, for the recogniser's speaking test and decode bench, which run in processes that cannot
// build the window. It brings the window up offscreen in a home of its own (the sandbox, a
// loopback gateway, the engine), as the window tests do, and writes what its voice desk hands the
// phrase table: the symbol universe, whether trade commands are in, and every registered command
// (id, title and category, one a line, tab-separated).
#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <memory>

#include "PrivateHome.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "voice/VoiceCommands.h"
#include "voice/VoiceEngine.h"
#include "voicedesk/VoiceDesk.h"

using namespace quorvane;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvane-voice-table <output file>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const testkit::PrivateHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
    AppCore::setWindowPanelRows(&installWindowPanelRows);
    QApplication app(argc, argv);

    QByteArray text;
    {
        testkit::TerminalWorld world;
        if (!world.start()) {
            std::fprintf(stderr, "quorvane-voice-table: the loopback gateway could not listen\n");
            return 1;
        }
        AppCore core(&world.engine, &world.dispatcher);
        installSubsystems(core);
        const std::unique_ptr<ShellHost> window = testkit::makeShellWindow(&core, nullptr, false);
        const VoiceDesk* desk = VoiceDesk::of(*window);
        if (!desk || !desk->voiceEngine()) {
            std::fprintf(stderr, "quorvane-voice-table: the window has no voice desk\n");
            return 1;
        }
        const VoiceEngine& engine = *desk->voiceEngine();
        text += "universe\t" + engine.symbolUniverse().join(QLatin1Char(' ')).toUtf8() + '\n';
        text += QByteArray("trade-verbs\t") + (engine.tradeVerbsEnabled() ? "1" : "0") + '\n';
        for (const VoiceCommand& c : voicecommands::all()) {
            const QStringList fields{c.id, c.title, c.category};
            for (const QString& f : fields)
                if (f.contains(QLatin1Char('\t')) || f.contains(QLatin1Char('\n'))) {
                    std::fprintf(stderr, "quorvane-voice-table: command %s holds a tab or a line break\n",
                                 qUtf8Printable(c.id));
                    return 1;
                }
            text += "command\t" + fields.join(QLatin1Char('\t')).toUtf8() + '\n';
        }
    }
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        std::fprintf(stderr, "quorvane-voice-table: cannot write %s\n", qUtf8Printable(out));
        return 1;
    }
    return 0;
}
