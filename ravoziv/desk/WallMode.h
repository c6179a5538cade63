// Which monitors are armed for wall mode, kept across restarts as records under
// "wallMode/screens": a version and the screen's identity, matched again to a live screen by
// its serial, model, geometry or name.
#pragma once

#include <QJsonObject>
#include <QList>

#include "shell/commands/WallScreenRecord.h"

class QSettings;

namespace quorvane {

struct WallModeRecord {
    int version = 1;
    WallScreenRecord screen;

    QJsonObject toJson() const;
    static WallModeRecord fromJson(const QJsonObject& object);
};

// Records of version 1 that describe a screen; an unreadable value reads as none.
QList<WallModeRecord> wallModeLoadArmed(QSettings& settings);
// True when the settings store took the list.
bool wallModeSaveArmed(QSettings& settings, const QList<WallModeRecord>& records);
// The index in `screens` of the record's screen, or -1 (always for a record of no screen).
int wallModeResolveScreen(const WallModeRecord& record, const QList<WallScreenRecord>& screens);

} // namespace quorvane
