// The voice co-pilot's engine. For now it carries the spoken-symbol table that chat and
// voice requests share; recognition and speaking join it later.
#pragma once

#include <QHash>
#include <QString>

namespace quorvane {

class VoiceEngine {
public:
    // Lower-case spoken phrases of one to three words to symbols ("the nasdaq" -> "NQ",
    // "spooz" -> "ES", and the usual mis-hearings). Built once; safe to read from any thread.
    static const QHash<QString, QString>& symbolAliases();
};

} // namespace quorvane
