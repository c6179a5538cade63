// What a TPO or footprint build job hands back: the workspace, or the engine's error text so
// the window can say why the profile did not change.
#pragma once

#include <QString>

#include <memory>

namespace quorvane {

template <typename Workspace>
struct FlowBuildResult {
    std::unique_ptr<Workspace> workspace;
    QString error;
};

} // namespace quorvane
