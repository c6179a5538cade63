// The chart's record of recent prints, the tape the readouts read back: it grows by appending
// up to kTapeCapacity prints and from then on is a ring of exactly that many, overwriting the
// oldest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane {

class ChartTape {
public:
    struct TapePrint {
        int64_t time = 0;
        double price = 0;
        double size = 0;
        bool buy = false;
    };
    static constexpr int kTapeCapacity = 16384;

    // A print without a time is not recorded.
    void record(int64_t timeMs, double price, double size, bool isBuy) {
        if (timeMs <= 0)
            return;
        const TapePrint print{timeMs, price, size, isBuy};
        if (int(m_prints.size()) < kTapeCapacity) {
            if (m_prints.capacity() < std::size_t(kTapeCapacity))
                m_prints.reserve(kTapeCapacity);
            m_prints.push_back(print);
            if (m_oldestMs == 0)
                m_oldestMs = timeMs;
            return;
        }
        m_prints[std::size_t(m_head)] = print;
        m_head = (m_head + 1) % kTapeCapacity;
        m_wrapped = true;
        m_oldestMs = m_prints[std::size_t(m_head)].time;
    }
    void clear();
    // Another tape in place of this one, in time order (tests).
    void assignForTest(const std::vector<TapePrint>& prints);

    const std::vector<TapePrint>& tapePrints() const { return m_prints; }
    // The next slot to overwrite once the ring has turned.
    int tapeHead() const { return m_head; }
    bool tapeWrapped() const { return m_wrapped; }
    // The time of the oldest print kept.
    int64_t tapeOldestMs() const { return m_oldestMs; }

private:
    std::vector<TapePrint> m_prints;
    int m_head = 0;
    bool m_wrapped = false;
    int64_t m_oldestMs = 0;
};

} // namespace quorvane
