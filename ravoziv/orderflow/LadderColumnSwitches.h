// The display switches of a ladder's optional columns, strips and panels, as the menus, the
// study presets, the display commands and the self-tests turn them. The ladder implements it;
// code that only turns them includes this header, not the ladder's.
#pragma once

namespace quorvane {

class LadderColumnSwitches {
public:
    virtual void setVolumeBucketsEnabled(bool on) = 0;
    virtual bool isVolumeBucketsEnabled() const = 0;
    virtual void setTapeStripEnabled(bool on) = 0;
    virtual bool isTapeStripEnabled() const = 0;
    virtual void setReconTapeEnabled(bool on) = 0;
    // 0 phosphor etch, 1 blocks, 2 comet streaks; not saved (the menu saves its choice).
    virtual void setReconTapeStyle(int style) = 0;
    virtual void setCumDepthEnabled(bool on) = 0;
    virtual bool isCumDepthEnabled() const = 0;
    virtual void setDepthProfileEnabled(bool on) = 0;
    virtual bool isDepthProfileEnabled() const = 0;
    virtual void setFootprintEnabled(bool on) = 0;
    virtual bool isFootprintEnabled() const = 0;
    virtual void setMtfVaEnabled(bool on) = 0;
    virtual void setMag7Enabled(bool on) = 0;
    virtual void setClusterBubblesEnabled(bool on) = 0;
    virtual bool isClusterBubblesEnabled() const = 0;

protected:
    ~LadderColumnSwitches() = default;
};

} // namespace quorvane
