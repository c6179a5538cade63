// One drain of TickCoalescer: its events in queue order, handed to receivers in one signal.
// Copies share the events, so a queued receiver keeps its copy without copying 8,192 events;
// the events never change once handed out (the coalescer writes a batch's storage again only
// when nobody else holds it).
#pragma once

#include <QMetaType>
#include <QtGlobal>
#include <memory>

#include "data/TickEvent.h"

namespace quorvane {

class TickBatch {
public:
    TickBatch() = default;

    qsizetype size() const noexcept { return m_size; }
    bool isEmpty() const noexcept { return m_size == 0; }
    const TickEvent* begin() const noexcept { return m_events.get(); }
    const TickEvent* end() const noexcept { return m_events.get() + m_size; }
    const TickEvent& operator[](qsizetype i) const noexcept { return m_events[static_cast<size_t>(i)]; }

private:
    friend class TickCoalescer;
    std::shared_ptr<TickEvent[]> m_events;
    qsizetype m_size = 0;
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::TickBatch)
