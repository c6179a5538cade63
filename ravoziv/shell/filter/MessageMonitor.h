// The message monitor: everything the terminal said in this session (status-line messages
// and toasts from the message log), oldest first, so a flash the trader missed is findable.
#pragma once

#include <QList>
#include <QString>

#include "core/MessageLog.h"

class QDialog;
class QWidget;

namespace quorvane::filter {

// One line per entry ("HH:mm:ss", the kind's tag, the text), or the empty-log note.
QString messageMonitorText(const QList<MessageLog::Entry>& entries);

// A new non-modal monitor over a copy of the log, deleted when closed.
QDialog* openMessageMonitor(QWidget* parent);

} // namespace quorvane::filter
