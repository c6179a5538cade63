// The self-test chain as tools read it: one line per chain row with its place, its switch, the
// stretch of the start it runs in and whether this build carries its body. Built from the chain
// tables themselves, so no tool keeps a second copy of the names.
#pragma once

#include <QByteArray>
#include <QString>

#include <span>

namespace quorvane {

struct SelfTestSwitch;
struct SelfTestChainName;

// The command-line argument that prints the listing to standard output and ends the process.
inline constexpr char kListSelfTestChainArgument[] = "--list-selftest-chain";

// "before-services", "after-services" or "after-look".
QString stretchName(int order);

// "<order>\t<name>\t<stretch>\t<built|not-built>\n" per row of `fullChain`, in chain order.
QByteArray selfTestChainListing(std::span<const SelfTestChainName> fullChain, std::span<const SelfTestSwitch> built);

} // namespace quorvane
