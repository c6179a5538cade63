// Which way a table a panel paints reads: the centre of its first column's head against its last
// column's, as the panel's own painters put them down (testkit::paintedPage). An English desk has
// the first head at the left, an Arabic desk at the right.
#pragma once

#include <QString>

#include <cmath>
#include <optional>

#include "PaintedCaptionFit.h"

namespace quorvane::testkit {

// The first head's centre minus the last head's, both found on one line; nothing when either is
// not painted. Positive: the table reads from the right.
inline std::optional<double> headsApart(QWidget* panel, const QString& firstHead, const QString& lastHead) {
    const PaintedPage page = paintedPage(panel);
    for (const PaintedRun& first : page.runs) {
        if (first.text.trimmed() != firstHead)
            continue;
        for (const PaintedRun& last : page.runs)
            if (last.text.trimmed() == lastHead && std::abs(last.box.center().y() - first.box.center().y()) < 3)
                return first.box.center().x() - last.box.center().x();
    }
    return std::nullopt;
}

} // namespace quorvane::testkit
