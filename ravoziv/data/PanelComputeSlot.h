// A panel's typed handle on the workspace build service: submits a computation and hands
// the panel only the result of its latest submission.
#pragma once

#include "data/WorkspaceBuildService.h"

#include <memory>
#include <utility>

namespace quorvane {

template <typename T>
class PanelComputeSlot {
public:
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
        m_pendingId =
            WorkspaceBuildService::instance().submit([computation = std::move(computation)]() -> std::shared_ptr<void> {
                return std::make_shared<T>(computation());
            });
        return m_pendingId;
    }

    uint64_t pendingId() const { return m_pendingId; }

private:
    uint64_t m_pendingId = 0;
};

} // namespace quorvane
