// The application style sheet as the main window applies it: recoloured for the current theme
// and with its point sizes scaled by the UI text scale.
#pragma once

#include <QString>

namespace quorvane {

QString scaledGlobalStyleSheet();

} // namespace quorvane
