// Cumulative fill clips; see CumulativeFillTracker.h.
#include "shell/CumulativeFillTracker.h"

#include <cstdio>

#if defined(__APPLE__)
#include <mach/mach.h>
#endif

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// Growth at or below this share of the order's size is floating-point noise from the
// broker's own sums, not a fill.
constexpr double kRelativeNoise = 1e-9;

bool isGrowth(double prevQty, double newQty) {
    const double delta = newQty - prevQty;
    const double noise = kRelativeNoise * std::max(1.0, std::abs(newQty));
    return std::isfinite(delta) && delta > noise;
}

double clipPrice(double prevQty, double prevAvg, double newQty, double newAvg) {
    if (prevQty > 0.0 && prevAvg > 0.0)
        return std::fma(newAvg, newQty, -(prevQty * prevAvg)) / (newQty - prevQty);
    return newAvg;
}

} // namespace

bool fillClipFromCumulative(double prevQty, double prevAvg, double newQty, double newAvg, double* outQty,
                            double* outPrice) {
    if (!isGrowth(prevQty, newQty) || !(newAvg > 0.0))
        return false;
    const double price = clipPrice(prevQty, prevAvg, newQty, newAvg);
    if (!(price > 0.0) || !std::isfinite(price))
        return false;
    if (outQty)
        *outQty = newQty - prevQty;
    if (outPrice)
        *outPrice = price;
    return true;
}

FillClip CumulativeFillTracker::onCumulative(const QString& orderId, double cumQty, double avgPrice) {
    if (orderId.isEmpty())
        return {};
    Cum& entry = m_orders[orderId];
    double qty = 0.0;
    double price = 0.0;
    if (!fillClipFromCumulative(entry.filledQty, entry.avgPrice, cumQty, avgPrice, &qty, &price))
        return {};
    entry.filledQty = cumQty;
    entry.avgPrice = avgPrice;
    return FillClip{qty, price};
}

void CumulativeFillTracker::forget(const QString& orderId) { m_orders.remove(orderId); }

#if defined(__linux__)
// Private_Dirty + Swap of the whole process: the memory only this process has written, which is
// what grows when it leaks, unlike the resident size that shared libraries inflate. Clean private
// pages are left out: they are file-backed copies the kernel drops and reads back at will under
// page-cache pressure, so counting them made a measured growth shrink on a busy machine.
int64_t processPrivateBytesKb() {
    std::FILE* file = std::fopen("/proc/self/smaps_rollup", "r");
    if (!file)
        return 0;
    int64_t total = 0;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        long long kb = 0;
        if (std::sscanf(line, "Private_Dirty: %lld kB", &kb) == 1 || std::sscanf(line, "Swap: %lld kB", &kb) == 1)
            total += kb;
    }
    std::fclose(file);
    return total;
}
#elif defined(__APPLE__)
// The task's private footprint, as the system's memory tools report it.
int64_t processPrivateBytesKb() {
    task_vm_info_data_t info{};
    mach_msg_type_number_t count = TASK_VM_INFO_COUNT;
    if (task_info(mach_task_self(), TASK_VM_INFO, reinterpret_cast<task_info_t>(&info), &count) != KERN_SUCCESS)
        return 0;
    return static_cast<int64_t>(info.phys_footprint / 1024);
}
#else
int64_t processPrivateBytesKb() { return 0; }
#endif

} // namespace quorvane
