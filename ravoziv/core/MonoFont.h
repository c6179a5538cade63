// The data panels' figure font: the interface family list at a fractional point size.
#pragma once

#include <QFont>

namespace quorvane {

QFont monoFont(double pointSize, bool bold);

} // namespace quorvane
