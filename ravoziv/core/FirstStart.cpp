// The first-start look at the settings store; see FirstStart.h.
#include "core/FirstStart.h"
#include "core/LiveSettings.h"

#include <QSettings>

#include <atomic>

namespace quorvane::firststart {

namespace {

// 0 no look taken, 1 the store held something, 2 it was empty.
std::atomic<int> g_entryLook{0};

bool storeEmptyNow() { return livesettings::store().allKeys().isEmpty(); }

} // namespace

void noteProcessStart() {
    int expected = 0;
    g_entryLook.compare_exchange_strong(expected, storeEmptyNow() ? 2 : 1);
}

bool takeForNewStart() {
    const int look = g_entryLook.exchange(-1);
    if (look > 0)
        return look == 2;
    return storeEmptyNow();
}

void forgetForTest() { g_entryLook.store(0); }

} // namespace quorvane::firststart
