// Commits a workspace into the INI store given and dies right after the step given, as a
// power cut or a kill would, so the guard's healing is tested on a store a real process tore.
//   core_commit_child <ini path> <step 1..4, 0 = never>
#include <QCoreApplication>
#include <QSettings>

#include <cstdlib>
#include <unistd.h>

#include "core/workspace.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QSettings store(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    const int dieAfter = std::atoi(argv[2]);
    const QMap<QString, QVariant> map{{QStringLiteral("shell/dockState"), QByteArray("new\0dock", 8)},
                                      {QStringLiteral("shell/workspaceVersion"), 3},
                                      {QStringLiteral("workspace/bus_symbol"), QStringLiteral("NQ")}};
    quorvane::workspace::commitAtomic(store, map, quorvane::workspace::serializeMap(map), [dieAfter](int step) {
        if (step == dieAfter)
            ::_exit(7);
    });
    return 0;
}
