// Hands the voice self-check commands (or another list) to the voice layer as its command
// source for the life of one test.
#pragma once

#include <QList>

#include "voice/VoiceCommands.h"

namespace quorvane::testkit {

struct VoiceCommandScope {
    explicit VoiceCommandScope(QList<VoiceCommand> commands = voicecommands::selfCheckCommands()) {
        voicecommands::setSource([commands] { return commands; });
    }
    ~VoiceCommandScope() { voicecommands::setSource({}); }
};

} // namespace quorvane::testkit
