// A panel's typed handle on the workspace build service: submits a computation and hands
// the panel only the result of its latest submission.
#pragma once

#include "data/WorkspaceBuildService.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace quorvane {

template <typename T>
class PanelComputeSlot {
public:
    PanelComputeSlot() = default;
    PanelComputeSlot(const PanelComputeSlot&) = delete;
    PanelComputeSlot& operator=(const PanelComputeSlot&) = delete;
    // A job still running for a closed panel stops at its next check.
    ~PanelComputeSlot() { ++*m_generation; }

    // Handler runs on the GUI thread with the result of this slot's latest job only. The
    // slot must outlive the context (hold it by value in the panel that is the context).
    template <typename Handler>
    void wire(QObject* context, Handler handler) {
        QObject::connect(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built, context,
                         [this, handler = std::move(handler)](quint64 id, const std::shared_ptr<void>& result) {
                             if (m_pendingId == 0 || m_pendingId != id)
                                 return;
                             m_pendingId = 0;
                             if (result)
                                 handler(std::static_pointer_cast<T>(result));
                         });
    }

    template <typename Computation>
    uint64_t submit(Computation computation) {
        ++*m_generation;
        m_pendingId =
            WorkspaceBuildService::instance().submit([computation = std::move(computation)]() -> std::shared_ptr<void> {
                return std::make_shared<T>(computation());
            });
        return m_pendingId;
    }

    // As submit, for a long computation that is handed a check, true once a later submission or
    // the slot's end has overtaken it: it stops between its steps rather than finishing a result
    // nobody will be shown.
    template <typename Computation>
    uint64_t submitStoppable(Computation computation) {
        const std::uint64_t generation = ++*m_generation;
        m_pendingId = WorkspaceBuildService::instance().submit(
            [computation = std::move(computation), generation, current = m_generation]() -> std::shared_ptr<void> {
                const std::function<bool()> overtaken = [&] { return current->load() != generation; };
                return std::make_shared<T>(computation(overtaken));
            });
        return m_pendingId;
    }

    uint64_t pendingId() const { return m_pendingId; }

private:
    uint64_t m_pendingId = 0;
    // Moved on by each submission and by the slot's end; shared with the jobs, which may outlive it.
    std::shared_ptr<std::atomic<std::uint64_t>> m_generation = std::make_shared<std::atomic<std::uint64_t>>(0);
};

} // namespace quorvane
