// The card on the daily-loss lock-out overlay: what was lost, the limit, when it was breached
// and when entries unlock, with three actions. It decides nothing about the lock itself.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace quorvane {

// The card is a child of the parent but in no layout; the caller places it.
QWidget* buildRiskLockoutCard(QWidget* parent, std::function<void()> flatten, std::function<void()> viewOnly,
                              std::function<void()> adjust);
// Fills the values; labels that are missing are skipped and a null card is ignored.
void updateRiskLockoutCard(QWidget* card, double sessionPnl, double dailyLimit, int64_t breachedAtMs);

} // namespace quorvane
