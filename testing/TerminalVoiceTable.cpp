// Reading the terminal's voice commands; see TerminalVoiceTable.h.
#include "TerminalVoiceTable.h"

#include <QFile>

namespace quorvane::testkit {

// Reads the file line by line, each line split at its tabs: the first field names the kind and the
// number of fields must match that kind exactly. Failure is told only through `error`; the table
// returned beside it can hold what was read before the bad line, so a caller looks at `error`
// before the rest.
TerminalVoiceTable readTerminalVoiceTable(const QString& path) {
    TerminalVoiceTable t;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        t.error = QStringLiteral("cannot read %1").arg(path);
        return t;
    }
    bool universe = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        if (raw.isEmpty())
            continue;
        const QStringList f = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        if (f.at(0) == QLatin1String("universe") && f.size() == 2) {
            t.universe = f.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            universe = true;
        } else if (f.at(0) == QLatin1String("trade-verbs") && f.size() == 2) {
            t.tradeVerbs = f.at(1) == QLatin1String("1");
        } else if (f.at(0) == QLatin1String("command") && f.size() == 4) {
            t.commands.append(VoiceCommand{f.at(1), f.at(2), f.at(3), QString()});
        } else {
            t.error = QStringLiteral("%1: a line of no known kind: %2").arg(path, QString::fromUtf8(raw));
            return t;
        }
    }
    // The flag records that a universe line was met, not that it named a symbol, so a universe
    // line with nothing after its tab passes here.
    if (!universe || t.commands.isEmpty())
        t.error = QStringLiteral("%1 holds no universe or no command").arg(path);
    return t;
}

} // namespace quorvane::testkit
