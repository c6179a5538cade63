// The whole terminal's voice commands as testing/voicetable wrote them at build time (the symbol
// universe, the trade switch and every registered command of a new trader's window), for the
// processes that hear commands through the real phrase table without building the window.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "voice/VoiceCommands.h"

namespace quorvane::testkit {

struct TerminalVoiceTable {
    QList<VoiceCommand> commands;
    QStringList universe;
    bool tradeVerbs = false;
    QString error; // empty when the file was read whole
};

TerminalVoiceTable readTerminalVoiceTable(const QString& path);

} // namespace quorvane::testkit
