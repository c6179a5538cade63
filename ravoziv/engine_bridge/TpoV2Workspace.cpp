// TpoV2Workspace: version check once per process, input checks, one engine call, views.
#include "engine_bridge/TpoV2Workspace.h"

#include "engine_bridge/EngineResult.h"

#include <utility>

namespace quorvane {

namespace {

constexpr const char* kTpoWhere = "TpoV2Workspace::computeFromJson";

// Marked noreturn because it always throws; the code after a failed check is never reached.
[[noreturn]] void fail(const QString& reason) { throw engineInputError(kTpoWhere, reason); }

// Read once; a function-local static is initialised safely under concurrent first calls.
std::uint32_t engineTpoVersion() {
    static const std::uint32_t version = quorvane_tpo_v2_abi_version();
    return version;
}

} // namespace

// A null result leaves an empty handle without views. Otherwise each view points into the engine's
// session array, and the last one is live: with three sessions, i = 2 gives 3 == 3.
TpoV2Workspace::TpoV2Workspace(QuorvaneTpoV2Workspace* result) : result_(result) {
    if (!result_)
        return;
    views_.reserve(result_->session_count);
    for (std::size_t i = 0; i < result_->session_count; ++i)
        views_.push_back({&result_->sessions[i], i + 1 == result_->session_count});
}

TpoV2Workspace::~TpoV2Workspace() { release(); }

// The moved views stay valid because they point into the engine record, which does not move. The
// source ends with neither result nor views, so its destructor frees nothing.
TpoV2Workspace::TpoV2Workspace(TpoV2Workspace&& other) noexcept
    : result_(std::exchange(other.result_, nullptr)), views_(std::move(other.views_)) {
    other.views_.clear();
}

TpoV2Workspace& TpoV2Workspace::operator=(TpoV2Workspace&& other) noexcept {
    // Without this test a self-move would free the very result it is meant to keep.
    if (this != &other) {
        release();
        result_ = std::exchange(other.result_, nullptr);
        views_ = std::move(other.views_);
        other.views_.clear();
    }
    return *this;
}

// Setting the pointer to null turns a second call into a no-op. The views must go as well, since
// they point into the freed record.
void TpoV2Workspace::release() noexcept {
    if (result_) {
        quorvane_tpo_v2_free_workspace(result_);
        result_ = nullptr;
    }
    views_.clear();
}

void TpoV2Workspace::checkAbiVersion(std::uint32_t engineVersion) {
    // Only an equal version passes; a newer engine is refused just like an older one.
    if (engineVersion == QUORVANE_TPO_V2_ABI_VERSION)
        return;
    fail(QStringLiteral("engine-ffi TPO V2 ABI mismatch (header v%1, binary v%2) \u2014 rebuild the engine "
                        "interface (engine-ffi) before the desktop application")
             .arg(QUORVANE_TPO_V2_ABI_VERSION)
             .arg(engineVersion));
}

TpoV2Workspace TpoV2Workspace::computeFromJson(const QString& symbol, const QByteArray& chartJson, double tickSize,
                                               int numSessions, float targetHeightPx, float minRowPx, int sessionKind) {
    // Runs before anything is sent, because with another version the header's structs may not
    // describe the records that come back.
    checkAbiVersion(engineTpoVersion());
    requireTickSize(kTpoWhere, tickSize);
    // Must stand before the unsigned cast below, where -1 would turn into 4294967295 sessions.
    if (numSessions < 1)
        fail(QStringLiteral("numSessions must be >= 1"));
    const QByteArray sym = requireSymbol(kTpoWhere, symbol);
    requireJson(kTpoWhere, chartJson, "chart");
    // A negative sessionKind is sent as 0 instead of wrapping to a huge unsigned value; 2 stays 2.
    QuorvaneTpoV2Workspace* r = quorvane_tpo_v2_compute_workspace_from_json(
        sym.constData(), chartJson.constData(), tickSize, static_cast<std::uint32_t>(numSessions), targetHeightPx,
        minRowPx, static_cast<std::uint32_t>(sessionKind < 0 ? 0 : sessionKind));
    // The constructor accepts null, so without this check a failed computation would come back as
    // an empty handle instead of an error.
    if (!r)
        throw engineResultError(kTpoWhere);
    return TpoV2Workspace(r);
}

std::span<const QuorvaneTpoV2VapRow> TpoV2Workspace::vapRows(const QuorvaneTpoV2Session& s) noexcept {
    // The rows belong to the engine result, so `s` must come from a workspace that has not been
    // released.
    return engineRows(s.vap_rows, s.vap_row_count);
}

std::span<const QuorvaneTpoV2TpoRow> TpoV2Workspace::tpoRows(const QuorvaneTpoV2Session& s) noexcept {
    return engineRows(s.tpo_rows, s.tpo_row_count);
}

} // namespace quorvane
