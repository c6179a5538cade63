// The volume-bucket strip beside the side column: the last four buckets of traded volume
// (each a few bars of prints) as columns of net volume at each row, the busiest rows brightest.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <deque>

#include "orderflow/LadderColumn.h"

namespace quorvane {

// Placed by the host beside the side column while it is switched on and there is room; painted
// on every frame over the rows.
class LadderVolumeBucketsStrip final : public LadderColumn {
public:
    const char* id() const override { return "volBuckets"; }
    float width(const LadderFrameView&, float) const override { return 176; }
    // Drawn again whenever a frame is (its prints do not say when their picture changes).
    uint64_t prepareOverlay(const LadderFrameView&) override { return 0; }
    void paintOverlay(SkCanvas* c, const LadderFrameView& view) override;

    // A print of `whole` contracts at the price key, signed by side, into the forming bucket;
    // a bucket closes at perBucket contracts and the last three closed ones are kept.
    void addPrint(qint64 key, int32_t signedSize, int32_t whole, int64_t perBucket);
    void clear();
    // Switched on (its column preference); off by default. A hidden strip gathers no prints.
    bool shown() const { return m_shown; }
    void setShown(bool on) { m_shown = on; }
    const std::deque<DomLadderTypes::VolumeBucket>& buckets() const { return m_buckets; }
    const DomLadderTypes::VolumeBucket& openBucket() const { return m_open; }

private:
    bool m_shown = false;
    std::deque<DomLadderTypes::VolumeBucket> m_buckets;
    DomLadderTypes::VolumeBucket m_open;
};

} // namespace quorvane
