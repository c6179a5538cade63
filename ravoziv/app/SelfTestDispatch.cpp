// The dispatcher only selects and runs; every switch's body lives in app/switches.
#include "app/SelfTestDispatch.h"

#include <QApplication>

#include <cstdio>

#include "app/switches/SelfTestSwitch.h"
#include "core/Logging.h"
#include "selftest/HarnessExit.h"

extern char** environ;

namespace quorvane {

namespace {

constexpr int kLastServicesFreeRow = 27;
constexpr int kLastRowBeforeLook = 160;

// Options that happen to end like a switch: read by the splash child, the main window or a
// switch, they select nothing themselves.
constexpr const char* kNonSwitchNames[] = {
    "QUORVANE_SPLASH_SHOT", // output path of the splash child's own shot
    "QUORVANE_FIX_TEST",    // the main window auto-connects the test FIX broker
    "QUORVANE_DECKSHOT",    // picture option of the chart-open check
    "QUORVANE_EULASHOT",    // the normal start renders the agreement dialog into this picture
};

bool realIsSet(const char* name) { return qEnvironmentVariableIsSet(name); }

} // namespace

SwitchStage stageOfOrder(int order) {
    if (order <= kLastServicesFreeRow)
        return SwitchStage::BeforeServices;
    if (order <= kLastRowBeforeLook)
        return SwitchStage::AfterServices;
    return SwitchStage::AfterLook;
}

const SelfTestSwitch* firstSetSwitch(std::span<const SelfTestSwitch> chain, SwitchStage stage, const EnvIsSet& isSet) {
    const SelfTestSwitch* first = nullptr;
    for (const SelfTestSwitch& row : chain) {
        if (stageOfOrder(row.order) != stage || !isSet(row.name))
            continue;
        if (!first || row.order < first->order)
            first = &row;
    }
    return first;
}

const SelfTestChainName* firstSetChainSwitch(std::span<const SelfTestChainName> fullChain, const EnvIsSet& isSet) {
    const SelfTestChainName* first = nullptr;
    for (const SelfTestChainName& row : fullChain) {
        if (isSet(row.name) && (!first || row.order < first->order))
            first = &row;
    }
    return first;
}

bool looksLikeSwitch(const QString& name) {
    if (!name.startsWith(QLatin1String("QUORVANE_")))
        return false;
    if (!name.endsWith(QLatin1String("TEST")) && !name.endsWith(QLatin1String("SHOT")))
        return false; // "SELFTEST" ends in "TEST"
    for (const char* option : kNonSwitchNames) {
        if (name == QLatin1String(option))
            return false;
    }
    return true;
}

QStringList unknownSwitchNames(const QStringList& environmentNames, std::span<const SelfTestChainName> fullChain) {
    QStringList unknown;
    for (const QString& name : environmentNames) {
        if (!looksLikeSwitch(name))
            continue;
        bool known = false;
        for (const SelfTestChainName& row : fullChain)
            known = known || name == QLatin1String(row.name);
        if (!known && !unknown.contains(name))
            unknown.append(name);
    }
    return unknown;
}

QStringList processEnvironmentNames() {
    QStringList names;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray line(*entry);
        const qsizetype eq = line.indexOf('=');
        names.append(QString::fromLocal8Bit(eq < 0 ? line : line.left(eq)));
    }
    return names;
}

std::optional<int> refuseSwitches(std::span<const SelfTestChainName> fullChain, std::span<const SelfTestSwitch> built,
                                  const QStringList& environmentNames) {
    // An unknown name is refused first, whatever else is set: it is most often a mistyped
    // switch, and running a neighbour in its place would report a pass for a check that never
    // ran.
    const QStringList unknown = unknownSwitchNames(environmentNames, fullChain);
    if (!unknown.isEmpty()) {
        for (const QString& name : unknown)
            std::fprintf(stderr, "selftest: FAIL unknown switch %s (not in this build's self-test chain)\n",
                         name.toUtf8().constData());
        std::fprintf(stderr, "selftest: FAILED (%d unknown switch(es))\n", static_cast<int>(unknown.size()));
        std::fflush(stderr);
        return harness::kExitUnknownSwitch;
    }
    const EnvIsSet isSet = [&environmentNames](const char* name) {
        return environmentNames.contains(QLatin1String(name));
    };
    const SelfTestChainName* first = firstSetChainSwitch(fullChain, isSet);
    if (!first)
        return std::nullopt;
    for (const SelfTestSwitch& row : built) {
        if (qstrcmp(row.name, first->name) == 0)
            return std::nullopt;
    }
    std::fprintf(stderr,
                 "selftest: FAIL %s is not built in this version (chain row %d); no later switch runs in its place\n",
                 first->name, first->order);
    std::fprintf(stderr, "selftest: FAILED (switch not built)\n");
    std::fflush(stderr);
    return harness::kExitUnknownSwitch;
}

std::optional<int> runSwitchStage(SwitchStage stage, QApplication* app) {
    const SelfTestSwitch* row = firstSetSwitch(selfTestChain(), stage, &realIsSet);
    if (!row)
        return std::nullopt;
    logFormatted(LogLevel::Info, "SelfTest: running {}", row->name);
    SelfTestRun run;
    run.app = app;
    run.value = qEnvironmentVariable(row->name);
    const int code = row->run(run);
    logFormatted(LogLevel::Info, "SelfTest: {} finished with exit code {}", row->name, code);
    return code;
}

} // namespace quorvane
