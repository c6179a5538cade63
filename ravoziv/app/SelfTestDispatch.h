// Selection of the one self-test switch a process runs: the first set switch in chain order
// wins, in three stages around the start-up services and the start-up look. A set switch that
// this version does not build, or a switch-like variable no chain carries, is an error, never
// a pass and never a reason to start the interactive terminal.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

class QApplication;

namespace quorvane {

struct SelfTestSwitch;
struct SelfTestChainName;

enum class SwitchStage {
    BeforeServices, // chain rows 1 to 27: no log file, no crash logger, no application fonts
    AfterServices,  // rows 28 to 160
    AfterLook,      // row 161 on: after the start-up look of the normal start
};

SwitchStage stageOfOrder(int order);

using EnvIsSet = std::function<bool(const char* name)>;

// The first switch of `stage` that is set, in chain order; null when none is.
const SelfTestSwitch* firstSetSwitch(std::span<const SelfTestSwitch> chain, SwitchStage stage, const EnvIsSet& isSet);
// The first switch of the full chain that is set, in chain order, whatever its stage; null when none is.
const SelfTestChainName* firstSetChainSwitch(std::span<const SelfTestChainName> fullChain, const EnvIsSet& isSet);

// "QUORVANE_" names ending in "TEST", "SHOT" or "SELFTEST", except option variables of other
// modes: the shape of a mistyped or future switch, which must not start the terminal either.
bool looksLikeSwitch(const QString& name);
// The switch-like names among `environmentNames` that the full chain does not list.
QStringList unknownSwitchNames(const QStringList& environmentNames, std::span<const SelfTestChainName> fullChain);

// Names of the process environment, in their listed order.
QStringList processEnvironmentNames();

// Before the first stage. When the first set switch of the full chain is not in `built`, prints a
// FAIL line for it and returns the exit code: a later built switch does not run in its place.
// When no chain switch is set but switch-like variables are, prints one FAIL line per name and
// returns the exit code. Otherwise nothing: the stages run the first set switch, or none is set.
std::optional<int> refuseSwitches(std::span<const SelfTestChainName> fullChain, std::span<const SelfTestSwitch> built,
                                  const QStringList& environmentNames);

// Runs the first set switch of `stage` of this build's chain; its exit code, or nothing when none is set.
std::optional<int> runSwitchStage(SwitchStage stage, QApplication* app);

} // namespace quorvane
