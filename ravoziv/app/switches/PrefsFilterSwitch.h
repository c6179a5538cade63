// QUORVANE_PREFSFILTERTEST: the preferences dialog's search filter and its per-tab reset, the
// order ticket's size sanity rules, the desk slots and the privacy mask of money texts.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// "prefsfilter: PASS|FAIL <check>" per check, then "prefsfilter: <n> failure(s)"; the process
// ends at once with the count (2 without a tab widget, 3 without the search box either).
int runPrefsFilterTest(const SelfTestRun& run);

} // namespace quorvane::switches
