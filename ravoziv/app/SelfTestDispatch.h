// Selection of the one self-test switch a process runs: the first set switch in chain order
// wins, in three stages around the start-up services and the start-up look; a switch-like
// variable that this build's chain does not carry is an error, never a pass.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

class QApplication;

namespace quorvane {

struct SelfTestSwitch;

enum class SwitchStage {
    BeforeServices, // chain rows 1 to 27: no log file, no crash logger, no application fonts
    AfterServices,  // rows 28 to 160
    AfterLook,      // row 161 on: after the start-up look of the normal start
};

SwitchStage stageOfOrder(int order);

using EnvIsSet = std::function<bool(const char* name)>;

// The first switch of `stage` that is set, in chain order; null when none is.
const SelfTestSwitch* firstSetSwitch(std::span<const SelfTestSwitch> chain, SwitchStage stage, const EnvIsSet& isSet);
bool anySwitchSet(std::span<const SelfTestSwitch> chain, const EnvIsSet& isSet);

// "QUORVANE_" names ending in "TEST", "SHOT" or "SELFTEST", except option variables of other modes.
bool looksLikeSwitch(const QString& name);
// The switch-like names among `environmentNames` that `chain` does not carry.
QStringList unknownSwitchNames(const QStringList& environmentNames, std::span<const SelfTestSwitch> chain);

// Names of the process environment, in their listed order.
QStringList processEnvironmentNames();

// Before the first stage: with no known switch set but unknown switch-like variables present,
// prints one FAIL line per name and returns the exit code; otherwise nothing.
std::optional<int> refuseUnknownSwitches(std::span<const SelfTestSwitch> chain, const QStringList& environmentNames);

// Runs the first set switch of `stage` of this build's chain; its exit code, or nothing when none is set.
std::optional<int> runSwitchStage(SwitchStage stage, QApplication* app);

} // namespace quorvane
