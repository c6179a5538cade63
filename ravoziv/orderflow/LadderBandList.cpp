// The ladder's band list: the gamma levels over the rows, the five-second tape-delta strip along
// the bottom and the rows' resting peaks under it.
#include "orderflow/LadderBandList.h"

#include <cstring>

#include "orderflow/LadderGexBand.h"
#include "orderflow/LadderTsDeltaBand.h"

namespace quorvane {

// Builds and serves an ordered, owning list of bands: a frame asks for one stage, and the bands of
// that stage are painted or hashed in the order they were appended. Append order is therefore
// paint order within a stage, and it also shapes the combined key.
LadderBandList LadderBandList::standard() {
    LadderBandList list;
    list.append(std::make_unique<LadderGexBand>());
    list.append(std::make_unique<LadderTsDeltaBand>());
    list.append(std::make_unique<LadderFooterPeaksBand>());
    return list;
}

void LadderBandList::append(std::unique_ptr<LadderBand> band) { m_bands.push_back(std::move(band)); }

// Compares the text of the ids, and the first match wins. The list keeps ownership of the band
// returned.
LadderBand* LadderBandList::find(const char* id) const {
    for (const auto& b : m_bands)
        if (std::strcmp(b->id(), id) == 0)
            return b.get();
    return nullptr;
}

std::vector<const char*> LadderBandList::ids() const {
    std::vector<const char*> out;
    out.reserve(m_bands.size());
    for (const auto& b : m_bands)
        out.push_back(b->id());
    return out;
}

void LadderBandList::paint(LadderBandStage stage, SkCanvas* canvas, const LadderFrameView& view) const {
    for (const auto& b : m_bands)
        if (b->stage() == stage)
            b->paint(canvas, view);
}

uint64_t LadderBandList::drawKey(LadderBandStage stage, const LadderFrameView& view) const {
    uint64_t key = 14695981039346656037ull;
    for (const auto& band : m_bands) {
        if (band->stage() != stage)
            continue;
        const uint64_t k = band->drawKey(view);
        // One band that cannot tell makes the whole stage unknown, so its pixels are not wrongly
        // kept.
        if (k == 0)
            return 0;
        key = (key ^ k) * 1099511628211ull;
    }
    // 0 is reserved for "cannot tell", so a hash that lands on it becomes 1.
    return key ? key : 1;
}

} // namespace quorvane
