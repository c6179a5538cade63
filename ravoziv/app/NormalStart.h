// The interactive start from the first-run services to process exit: single instance, splash
// child, engine and dispatcher, crash-loop guard, main window, activation channel, event loop
// and the ordered teardown.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

class TimedApplication;

int runNormalStart(TimedApplication& app, const QStringList& arguments);

} // namespace quorvane
