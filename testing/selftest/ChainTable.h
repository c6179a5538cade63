// What CI expects of every row of the self-test chain on this machine: how to run it (value,
// options, fixtures, the local stand-in), how to judge it, and the verdict it must reach.
// One record per chain name; a verdict that changes is one edited record.
#pragma once

#include <span>

namespace quorvane::chain {

enum class Expect {
    Pass,     // a built row whose checks all pass here
    NotBuilt, // refused by the terminal as not built in this version
    Partial,  // built, every failing check says "not built (<what>)": exactly `notBuilt`
    Skip,     // ends with `skipCode` here for `reason` (no OpenGL, another platform)
    Excluded, // never run in CI, for `reason`
};

// How a finished run is judged besides its exit code.
enum class Judge {
    Checks,   // exit 0, the `lines` and no FAIL or FAILED line is a pass; FAIL lines that all say
              // "not built" (and a "FAILED (N failure(s))" tally that counts just them) are PARTIAL
    Measured, // a measurement: its report must be complete (`lines`); budgets are not judged
};

// A line the run's output (or its report file) must hold `count` times.
struct ReportRule {
    const char* pattern = nullptr; // a regular expression matched against each line
    int count = 1;
};

// Files the run must leave in its home: `count` non-empty files whose names match `pattern`
// (a wildcard such as "splash-*.png"). A shot that says "saved" over a picture it never wrote
// fails here even when its own line lies.
struct FileRule {
    const char* pattern = nullptr;
    int count = 1;
};

inline constexpr int kMaxOptions = 8;
inline constexpr int kMaxRules = 8;
inline constexpr int kMaxNotBuilt = 16;

struct ChainRowSpec {
    const char* name = nullptr; // "QUORVANE_..."
    Expect expect = Expect::Pass;
    // The switch's value. Placeholders: @HOME@ the row's home folder, @SRC@ the source tree,
    // and any name the runner was given with --define NAME=VALUE.
    const char* value = "1";
    const char* options[kMaxOptions] = {};   // further variables, "NAME=value", same placeholders
    const char* fixtures[kMaxOptions] = {};  // files below @SRC@ copied into the row's home
    bool standin = false;                    // needs the local stand-in's service and gateway
    const char* notBuilt[kMaxNotBuilt] = {}; // Partial: the exact names of the not-built checks
    int skipCode = 0;                        // Skip: the exit code that means "skipped here"
    const char* reason = "";                 // Skip, Excluded, NotBuilt: why, in a few words
    Judge judge = Judge::Checks;
    const char* report = ""; // a report file (relative to the home) read with the output
    // Lines the output and the report must hold: every row that runs names the line(s) that
    // prove its subject ran and passed (its result line, with its count where it prints one),
    // so a run that silently does nothing fails.
    ReportRule lines[kMaxRules] = {};
    FileRule files[kMaxRules] = {}; // files the run must leave in its home
    int timeoutSec = 0;             // 0: the runner's default
    int exitCode = -1;              // the exit code a run must end with; -1: as the judge says
};

// The CI table, in chain order.
std::span<const ChainRowSpec> ciChainTable();

} // namespace quorvane::chain
