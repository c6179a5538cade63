// A chart held past the call that handed it (a menu's entries, a dialog's edits): it reads as null
// once the chart's widget is gone, as a QPointer to the chart would, without the chart's header.
#pragma once

#include "chart/ChartParts.h"

#include <QPointer>
#include <QWidget>

namespace quorvane {

class ChartPartsPointer {
public:
    // None: a holder that may be bound later (a tool window before its chart).
    ChartPartsPointer() = default;
    explicit ChartPartsPointer(ChartParts& chart) : m_chart(&chart), m_widget(chart.widget()) {}

    ChartParts* get() const { return m_widget ? m_chart : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    ChartParts* operator->() const { return get(); }
    ChartParts& operator*() const { return *get(); }

private:
    ChartParts* m_chart = nullptr;
    QPointer<QWidget> m_widget;
};

} // namespace quorvane
