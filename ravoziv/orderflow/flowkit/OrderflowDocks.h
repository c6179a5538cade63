// Puts the TPO and footprint windows into their docks ("tpoV2", "footprintV2") and feeds them
// the per-symbol print summaries of every batch.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace quorvane {

class AppCore;
class FootprintV2Window;
class TpoV2Window;

// The open order-flow windows, a child of the core; closed windows drop out by themselves.
class OrderflowWindowList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void addTpo(TpoV2Window* w);
    void addFootprint(FootprintV2Window* w);
    QList<TpoV2Window*> tpoWindows();
    QList<FootprintV2Window*> footprintWindows();

private:
    QList<QPointer<TpoV2Window>> m_tpo;
    QList<QPointer<FootprintV2Window>> m_footprint;
};

void registerOrderflowWindows(AppCore& core);
OrderflowWindowList* orderflowWindows(const AppCore& core);

} // namespace quorvane
