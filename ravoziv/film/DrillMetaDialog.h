// The name-and-note dialog of a saved drill, shared by SAVE DRILL in the film window and
// "Save current as…" in the sim gym.
#pragma once

#include <QString>

class QWidget;

namespace quorvane {

// Modal. Accepted only with a name that is not blank: the name and note come back trimmed and
// the answer is true. Cancelled: false, both strings as they were.
bool promptDrillMeta(QWidget* parent, const QString& title, QString* name, QString* note);

} // namespace quorvane
