// The places on the voice road that the co-pilot takes: its assistant's hooks and signals, the
// co-pilot dock log, journal dictation, the chart and preset intents, the hand-over of a sentence
// to the assistant and the dock a panel command names. Each is a named position of one table on
// the application core; until the co-pilot fills one, the road goes past it (an unmatched sentence
// then ends in the say-again toast, a panel command's dock is found by its key).
#pragma once

#include <QObject>
#include <QString>

#include "data/OrderedTable.h"

namespace ads {
class CDockWidget;
}

namespace quorvane {

class AppCore;
class VoiceDesk;

enum class CopilotPosition {
    Assistant,        // the assistant's hooks and signals, once, when the desk is set up
    ShipDockLine,     // a heard line into the co-pilot dock log (text)
    JournalDictation, // may take a final transcript (text; taken)
    ChartIntent,      // an unmatched line that opens a chart (text; taken, reply spoken)
    PresetIntent,     // an unmatched line that lays out a preset (text, dryRun; taken, reply spoken)
    Escalation,       // a sentence for the assistant (text; taken)
    DockForCommand,   // the dock a panel command opens or names (commandId, existingOnly; dock)
    Count
};

struct CopilotCall {
    QString text;
    QString commandId;
    bool existingOnly = false;
    // An intent that would change the desk only says whether it takes the line (and its reply),
    // so that voice can ask for a yes first.
    bool dryRun = false;
    bool taken = false;
    QString reply;
    ads::CDockWidget* dock = nullptr;
};

class VoiceRoad : public QObject {
    Q_OBJECT
public:
    static VoiceRoad& of(AppCore& core);
    static VoiceRoad* find(const AppCore* core);

    OrderedTable<CopilotPosition, VoiceDesk&, CopilotCall&> positions{"voice road"};

    // Runs one position; false when nobody filled it.
    bool call(CopilotPosition position, VoiceDesk& desk, CopilotCall& c) const;

private:
    explicit VoiceRoad(AppCore* core);
};

} // namespace quorvane
