// Stored text of the trader's that this build cannot read (cut short, another version's shape, a
// hand edit), kept aside before a save writes its own reading over it.
#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

// Keeps `stored` unchanged as "<name>.unreadable-<time>.json" in the data folder when it is not
// empty and `readable` is false, logs where and tells the trader under `title`. True when the
// caller may write over it: nothing needed keeping, or it was kept. False when it could not be
// kept: the trader is told nothing was saved over it, and the caller must not write.
bool keepUnreadableBeforeWritingOver(const QString& name, const QString& title, const QByteArray& stored,
                                     bool readable);

} // namespace quorvane
