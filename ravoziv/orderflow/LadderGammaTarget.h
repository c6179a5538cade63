// What the gamma feed and the study presets ask of a ladder: the symbol whose root's levels it
// shows, the levels and the feed's state, and the switch that shows them. The ladder implements
// it; code that only feeds or toggles the levels includes this header, not the ladder's.
#pragma once

#include <QList>
#include <QString>

#include "market/GexLevel.h"

namespace quorvane {

class LadderGammaTarget {
public:
    virtual const QString& symbol() const = 0;
    virtual void setGexLevels(const QList<RavozivGexLevel>& levels) = 0;
    virtual void setGexStatus(const QString& status) = 0;
    virtual bool isGexEnabled() const = 0;
    virtual void setGexEnabled(bool on) = 0;

protected:
    ~LadderGammaTarget() = default;
};

} // namespace quorvane
