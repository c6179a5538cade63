/*
 * The panel base gets a callback that bumps recomputeCount whenever it runs.
 */
#include "app/switches/GateTestPanel.h"

namespace quorvane {

void GateTestPanel::arm(int intervalMs) {
    startGatedRecompute(intervalMs, [this] { ++recomputeCount; });
}

void GateTestPanel::paintContent(QPainter&, const QRect&) {}

} // namespace quorvane
