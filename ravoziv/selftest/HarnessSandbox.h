// Isolation of one self-test run: its own application name, Qt's standard paths in test mode
// and the default settings store inside that test tree, so a run never reads or writes the
// user's real settings, journal or caches.
#pragma once

class QCoreApplication;
class QString;

namespace quorvane {

// Renames the application to "Quorvane Ravoziv/harness/<runName>", switches the standard
// paths to test mode, points the default settings store into the test tree and creates the
// application data folder. Returns false (and changes nothing the run could fall back on)
// when the isolated tree cannot be made: the caller must then fail the run.
bool useHarnessSandbox(QCoreApplication* app, const QString& runName);

// Whether `path` lies inside the standard paths' test tree.
bool isInsideHarnessTree(const QString& path);

} // namespace quorvane
