// Fuzzes the chrome-state restore: any text either restores (and then its snapshot
// restores to the same count) or fails with its own last-error text and keeps the state.
#include "quorvane_engine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::size_t count = 0;
    const QuorvaneResult rc = quorvane_restore_chrome_state(reinterpret_cast<const char*>(data), size, &count);
    if (rc != QUORVANE_OK) {
        if (count != 0 || quorvane_last_error_message()[0] == '\0')
            std::abort();
        return 0;
    }
    char* snap = quorvane_get_chrome_state_json();
    if (!snap)
        std::abort();
    const std::string s(snap);
    quorvane_free_string(snap);
    std::size_t again = 0;
    if (quorvane_restore_chrome_state(s.data(), s.size(), &again) != QUORVANE_OK || again != count)
        std::abort();
    return 0;
}
