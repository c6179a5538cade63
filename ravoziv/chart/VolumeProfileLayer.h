// Where volume traded, as the passes the chart layer records: the visible range's profile at the
// right edge (with its value area and point of control), one profile per regular session over its
// own bars, the developing value area and the naked points of control. It owns the four switches
// and what the last paint found (the visible point of control, the naked rays); the chart hands it
// the bars and the view before each paint, and keys its cached layer on the switches.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class SkCanvas;
struct QuorvaneChartV2HaBar;

namespace quorvane {

struct ChartTheme;
struct CoordinateMapper;
struct SessionTemplate;

// The volume of the bars in view by price row.
struct VisibleVolumeProfile {
    int rows = 0; // 0: no profile
    double lowPrice = 0;
    double rowHeight = 0;
    double pocVolume = 0;
    std::vector<double> volume, buyVolume, sellVolume;
    int pocRow = -1, valRow = -1, vahRow = -1;
};

// A naked point of control the last session pass drew: where its line starts and its price.
struct NakedPocRay {
    float y = 0;
    float startX = 0;
    double price = 0;
};

class VolumeProfileLayer {
public:
    using VisibleProfile = VisibleVolumeProfile;

    // What the chart hands the passes for a paint.
    struct Inputs {
        const QuorvaneChartV2HaBar* rows = nullptr;
        uint64_t rowCount = 0;
        uint64_t workspaceGeneration = 0, dataGeneration = 0;
        uint64_t visibleFirst = 0, visibleCount = 0;
        double shownLo = 0, shownHi = 1;
        float plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
        const SessionTemplate* sessions = nullptr; // the symbol's trading hours
        double tickSize = 0;
        int decimals = 2; // of a price at the tick
        bool liveFoldGate = false; // the newest bar is the forming one
        const ChartTheme* theme = nullptr;
        float profileRight = 0; // the right edge of the visible profile's lane
    };

    void setInputs(const Inputs& inputs) { m_in = inputs; }

    bool visibleEnabled() const { return m_visibleEnabled; }
    bool sessionsEnabled() const { return m_sessionsEnabled; }
    bool nakedPocEnabled() const { return m_nakedPocEnabled; }
    bool developingVaEnabled() const { return m_developingVaEnabled; }
    // Each false when the switch already stood so. Without the visible profile there is no point
    // of control to show. A switch that moved tells the chart (setOnSwitch), whose recorded layer
    // the passes are part of.
    bool setVisibleEnabled(bool on);
    bool setSessionsEnabled(bool on);
    bool setNakedPocEnabled(bool on);
    bool setDevelopingVaEnabled(bool on);
    void setOnSwitch(std::function<void()> switched) { m_onSwitch = std::move(switched); }

    // The 70 % value area around `poc` over `volume` (ties grow upward); `lo` and `hi` the bounds.
    static void valueAreaOf(const std::vector<double>& volume, int poc, double total, int& lo, int& hi);
    // Rows of one session's point-of-control profile: one per tick, at least 32, at most 2,048.
    static int sessionPocRowCount(double range, double tick);

    VisibleProfile computeVisibleProfile() const;
    // The same, kept while the bars, the rows in view and the price range stay: the gamma plates
    // read it on every frame.
    const VisibleProfile& visibleProfile() const;

    // The passes, in the chart layer's coordinates.
    void drawVisibleProfile(SkCanvas* canvas, const CoordinateMapper& mapper) const;
    void drawSessionProfiles(SkCanvas* canvas, const CoordinateMapper& mapper) const;
    void drawSessionPocOverlays(SkCanvas* canvas, const CoordinateMapper& mapper) const;

    // The visible profile's point of control as last painted; 0 when none.
    double visiblePocPrice() const { return m_visiblePocPrice; }
    void setVisiblePocPrice(double price) { m_visiblePocPrice = price; }
    const std::vector<NakedPocRay>& nakedPocRays() const { return m_nakedPocRays; }

private:
    Inputs m_in;
    bool m_visibleEnabled = true;
    bool m_sessionsEnabled = false;
    bool m_nakedPocEnabled = false;
    bool m_developingVaEnabled = false;
    std::function<void()> m_onSwitch;
    bool switched();
    mutable double m_visiblePocPrice = 0; // written by the visible pass while the layer is drawn
    mutable std::vector<NakedPocRay> m_nakedPocRays;
    struct VisibleProfileMemo {
        uint64_t workspace = ~0ull, data = 0, first = 0, count = 0;
        double lo = 0, hi = 0;
        float plotHeight = -1;
        VisibleProfile profile;
    };
    mutable VisibleProfileMemo m_memo;
};

} // namespace quorvane
