// A chart row whose whole picture follows one key its owner hands it each frame: the cache holds
// while the key does, and a key of 0 means the pass follows something unkeyed (the pointer, a
// preview), so it is drawn anew.
#pragma once

#include "chart/ChartLayer.h"

#include <cstdint>

namespace quorvane {

class KeyedChartLayer : public ChartLayer {
public:
    struct Inputs {
        uint64_t key = 0;
    };

    bool cacheValid(const ChartLayerView& view) const override { return m_in.key != 0 && ChartLayer::cacheValid(view); }
    uint64_t contentKey(const ChartLayerView&) const override { return m_in.key; }

    void setInputs(const Inputs& inputs) { m_in = inputs; }

private:
    Inputs m_in;
};

} // namespace quorvane
