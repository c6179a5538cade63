// The one table of reply limits. A cap is far above the largest answer its kind has a use
// for and far below what would hurt the terminal to hold; a deadline far above a slow line's
// time for such an answer, so only a reply that trickles without end meets it.
#include "services/ReplyKind.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quorvane {
namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;

constexpr std::array<ReplyLimits, std::size_t(ReplyKind::Count)> kLimits{{
    {ReplyKind::PanelReply, "panel reply", 8 * kMiB, 120000},
    {ReplyKind::ChartHistory, "chart history", 32 * kMiB, 120000},
    {ReplyKind::DailyBars, "daily bars", 8 * kMiB, 60000},
    {ReplyKind::BatchQuote, "batch quote", 4 * kMiB, 30000},
    {ReplyKind::VixQuote, "VIX quote", 1 * kMiB, 30000},
    {ReplyKind::HistoricalTicks, "historical ticks", 32 * kMiB, 120000},
    {ReplyKind::OutsideSource, "outside source", 16 * kMiB, 60000},
    {ReplyKind::ReplayTape, "replay tape", 64 * kMiB, 180000},
    {ReplyKind::ReplayDepth, "replay depth", 64 * kMiB, 180000},
    {ReplyKind::FilmBars, "film bars", 16 * kMiB, 60000},
    {ReplyKind::SignIn, "sign-in", 1 * kMiB, 60000},
    {ReplyKind::UpdateManifest, "update manifest", 1 * kMiB, 60000},
    {ReplyKind::UpdateSignature, "update signature", 64 * kKiB, 60000},
    // Streamed to a file, never held; the caller names the size it expects. A download of
    // gigabytes on a slow line has no deadline, but one that stops bringing bytes ends: by the
    // caller's own quiet bound, which says why in its own words, or else by this one above it.
    {ReplyKind::Download, "download", 4096 * kMiB, 0, false, false, 120000},
    {ReplyKind::AssetManifest, "asset manifest", 4 * kMiB, 60000},
    {ReplyKind::Image, "image", 16 * kMiB, 60000},
    // A backtest is computed while the request waits: its answer may be long in coming.
    {ReplyKind::ServiceDocument, "service document", 32 * kMiB, 600000},
    {ReplyKind::BrokerRest, "broker REST", 8 * kMiB, 60000},
    {ReplyKind::Acknowledgement, "acknowledgement", 64 * kKiB, 60000, false, true},
    {ReplyKind::WebhookAnswer, "alert webhook answer", 64 * kKiB, 60000, true, true},
}};

constexpr bool tableInKindOrder() {
    for (std::size_t i = 0; i < kLimits.size(); ++i)
        if (std::size_t(kLimits[i].kind) != i)
            return false;
    return true;
}
static_assert(tableInKindOrder(), "one row per reply kind, in the order of the enumeration");

} // namespace

const ReplyLimits& replyLimits(ReplyKind kind) {
    const auto i = std::size_t(kind);
    return kLimits[i < kLimits.size() ? i : 0];
}

QString replyTooLargeText(qint64 maxBytes) {
    if (maxBytes < kMiB)
        return QStringLiteral("reply too large (over %1 KB)").arg(std::max<qint64>(1, maxBytes / kKiB));
    return QStringLiteral("reply too large (over %1 MB)").arg(maxBytes / kMiB);
}

QString replyTooLargeTogetherText(qint64 budgetBytes) {
    return QStringLiteral("reply too large (over %1 MB with the replies arriving together)")
        .arg(std::max<qint64>(1, budgetBytes / kMiB));
}

QString replyTooSlowText(int deadlineMs) {
    return QStringLiteral("reply too slow (not complete within %1 s)").arg(std::max(1, deadlineMs / 1000));
}

QString replyStalledText(int idleMs) {
    return QStringLiteral("reply stalled (nothing came for %1 s)").arg(std::max(1, idleMs / 1000));
}

bool isReplyTooLargeText(const QString& reason) { return reason.startsWith(QLatin1String("reply too large (over ")); }

} // namespace quorvane
