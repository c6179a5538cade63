// Application handle of a TPO workspace: market profiles of the most recent sessions, with one
// view per session (the last one live), read in place until released.
#pragma once

#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace quorvane {

// One session of a TPO result; points into the engine result and dies with it.
struct TpoV2SessionView {
    const QuorvaneTpoV2Session* session = nullptr;
    bool isLive = false; // the most recent session
};

class TpoV2Workspace {
public:
    TpoV2Workspace() noexcept = default;
    // Takes ownership of an engine result (may be null) and builds the session views.
    explicit TpoV2Workspace(QuorvaneTpoV2Workspace* result);
    ~TpoV2Workspace();
    TpoV2Workspace(TpoV2Workspace&& other) noexcept;
    TpoV2Workspace& operator=(TpoV2Workspace&& other) noexcept;
    TpoV2Workspace(const TpoV2Workspace&) = delete;
    TpoV2Workspace& operator=(const TpoV2Workspace&) = delete;

    // Throws EngineError (code 100, "TpoV2Workspace::computeFromJson: ...") on any failure,
    // first of all when the engine's TPO interface version is not the one built against.
    static TpoV2Workspace computeFromJson(const QString& symbol, const QByteArray& chartJson, double tickSize,
                                          int numSessions, float targetHeightPx, float minRowPx, int sessionKind);

    // Throws the version mismatch error unless `engineVersion` is QUORVANE_TPO_V2_ABI_VERSION.
    static void checkAbiVersion(std::uint32_t engineVersion);

    // Frees the engine result and empties the views; safe to call repeatedly.
    void release() noexcept;

    bool isEmpty() const noexcept { return result_ == nullptr; }
    const QuorvaneTpoV2Workspace* raw() const noexcept { return result_; }
    const std::vector<TpoV2SessionView>& sessions() const noexcept { return views_; }

    static std::span<const QuorvaneTpoV2VapRow> vapRows(const QuorvaneTpoV2Session& s) noexcept;
    static std::span<const QuorvaneTpoV2TpoRow> tpoRows(const QuorvaneTpoV2Session& s) noexcept;

private:
    QuorvaneTpoV2Workspace* result_ = nullptr;
    std::vector<TpoV2SessionView> views_;
};

} // namespace quorvane
