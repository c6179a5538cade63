// One row of the self-test chain: where it stands, the environment variable that selects it
// and the body that runs it and returns the process exit code.
#pragma once

#include <QString>

#include <span>

class QApplication;

namespace quorvane {

struct SelfTestRun {
    QApplication* app = nullptr;
    QString value; // the switch's value ("1", a path or prefix, or empty)
};

struct SelfTestSwitch {
    int order;        // place in the chain; only the first set switch in this order runs
    const char* name; // "QUORVANE_..."
    int (*run)(const SelfTestRun& run);
};

// The chain of this build, in chain order. A switch whose subsystem is not built has no row.
std::span<const SelfTestSwitch> selfTestChain();

// A place of the full chain: every switch the product has, built in this version or not.
struct SelfTestChainName {
    int order;
    const char* name;
};

// The full chain, in chain order (rows 1 to 161).
std::span<const SelfTestChainName> fullSelfTestChain();

} // namespace quorvane
