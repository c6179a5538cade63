// The table of built-in workspace presets (layouts the main window can apply in one step).
#pragma once

#include <vector>

namespace quorvane {

struct WorkspacePresetDef {
    const char* id;          // lower-case, unique; what settings, menus and commands store
    const char* title;       // display name
    const char* category;    // one of nine category words
    const char* description; // menu tooltip
};

// Read-only, built once; 83 records in menu order.
const std::vector<WorkspacePresetDef>& workspacePresets();

} // namespace quorvane
