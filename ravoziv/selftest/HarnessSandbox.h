// Isolation of one self-test run: its own application name, Qt's standard paths in test mode
// and the default settings store inside that test tree, so a run never reads or writes the
// user's real settings, journal or caches.
#pragma once

// Whole, not declared: every caller destroys the store the run hands back.
#include "selftest/TemporarySettingsStore.h"

#include <memory>

class QCoreApplication;
class QString;

namespace quorvane {

// What a switch isolates before it builds anything: the sandbox tree, a temporary settings
// store, or both. A switch that builds the whole shell needs both: the shell writes its trading
// database, session journal and broker files into the data folder.
enum class HarnessIsolation { Sandbox, TemporarySettings, SandboxAndTemporarySettings };

// Renames the application to "Quorvane Ravoziv/harness/<runName>", switches the standard
// paths to test mode, points the default settings store into the test tree and creates the
// application data folder. Returns false (and changes nothing the run could fall back on)
// when the isolated tree cannot be made: the caller must then fail the run.
bool useHarnessSandbox(QCoreApplication* app, const QString& runName);

// The one entry of a switch into its isolated world: makes what `isolation` asks for, or says
// why not on standard error and ends the process at once with exit code 4, before the run can
// read or write the user's real settings or data. The returned store (null for the sandbox
// alone) must outlive everything the run builds.
std::unique_ptr<TemporarySettingsStore> enterHarnessRun(QCoreApplication* app, const QString& runName,
                                                        HarnessIsolation isolation);

// Whether this process entered a harness run (enterHarnessRun): what a trader's start does by
// itself (the packet opening on a weekday) stays out of a run that checks something else.
bool inHarnessRun();

// The temporary folder when it is an existing folder, else empty. Qt answers an unusable
// TMPDIR with an empty temporary path, and a name built below an empty path lands in the root
// folder: a run's scratch folder is made only below what this returns.
QString usableTemporaryPath();

// Whether `path` lies inside the standard paths' test tree.
bool isInsideHarnessTree(const QString& path);

} // namespace quorvane
