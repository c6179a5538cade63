// The session statistics box (relative volume, VIX, average range, volatility) in the top right
// of the price pane (the top left on a plot too narrow for that corner) as a layer. It computes
// the figures from the bars it is handed, once a minute or when the bars change, and keeps the
// box as painted in an image of its own: the box changes with its figures, not with the prints
// under it.
#pragma once

#include "chart/ChartLayer.h"
#include "render/canvas/SkRefCnt.h"

#include <QByteArray>
#include <QRectF>
#include <QStringList>

#include <array>
#include <cstdint>

class SkImage;
struct QuorvaneChartV2HaBar;

namespace quorvane {

class SessionStatsLayer final : public ChartLayer {
public:
    struct Figures {
        double relativeVolume = -1; // percent; -1 not available
        double averageRangeTicks = -1;
        double volatilityPct = -1;
    };
    // What the chart hands the box for a frame.
    struct Inputs {
        bool shown = false; // the box is switched on and there are bars to read
        const QuorvaneChartV2HaBar* rows = nullptr;
        uint64_t rowCount = 0;
        double tickSize = 0;
        uint64_t dataGeneration = 0;
        int64_t nowMs = 0;
        double vix = 0; // <= 0: none
        bool folded = false;
        float right = 0; // the x the box's room ends at (the plot's right edge or the gamma lane)
        float left = 0;  // the x the room begins at (the plot's left edge or a gamma lane there)
    };

    SessionStatsLayer();
    ~SessionStatsLayer() override;

    ChartPass pass() const override { return ChartPass::SessionStats; }
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    // The box changes with its figures, its place and the theme, never with a print.
    uint64_t keptKey(const ChartLayerView& view) const override;
    void dropCache() override;
    bool hitTest(const ChartLayerView& view, float x, float y) const override;

    void setInputs(const Inputs& inputs) { m_in = inputs; }
    // The trader's switch of the box (on by default); false when it was already so.
    bool setEnabled(bool on) {
        if (on == m_enabled)
            return false;
        m_enabled = on;
        changed();
        return true;
    }
    bool enabled() const { return m_enabled; }
    // Where the box stands with the inputs handed and that plot, as the box() below; false when
    // it is not shown. The chart places it as it feeds the frame, so that what keeps clear of the
    // box reads where this frame draws it, not where the last one did.
    bool place(float plotLeft, float plotTop, float plotWidth, float plotHeight);
    // The box as last placed or painted: left, top, right, bottom (all 0 when none), and its
    // title row, which folds the box with a click.
    const float* box() const { return m_box; }
    QRectF titleRect() const { return m_title; }

    // The session day of a bar start (seconds): days that begin at 18:00 New York time.
    static int64_t sessionDayOf(int64_t startSec);
    // The same for bar after bar: a day's two 18:00 bounds are found once, and every bar start
    // inside them is placed by two comparisons instead of a reading of the New York clock.
    class SessionDays {
    public:
        int64_t dayOf(int64_t startSec);

    private:
        int64_t m_day = 0;
        int64_t m_from = 1, m_to = 0; // [from, to) of m_day; empty until a day is found
    };
    static Figures computeFigures(const QuorvaneChartV2HaBar* rows, uint64_t count, double tickSize);
    // The four rows' values as shown ("—" where a figure is not available); vix <= 0 is none.
    static QStringList values(const Figures& figures, double vix);

private:
    static constexpr float kTitleHeight = 17;
    Inputs m_in;
    bool m_enabled = true;
    float m_box[4] = {0, 0, 0, 0};
    float m_width = 0, m_height = 0; // of the box placed, as its corners were worked out from
    QRectF m_title;
    uint64_t m_figuresKey = 0;
    Figures m_figures;
    // The rows as written for the figures, the VIX and the language of `key`, with their widths.
    struct Text {
        bool valid = false;
        uint64_t key = 0;
        QByteArray title;
        std::array<QByteArray, 4> labels, values;
        float labelWidth = 0, valueWidth = 0, titleWidth = 0;
        uint64_t hash = 0; // of the words, for the image's key
    };
    Text m_text;
    sk_sp<SkImage> m_image; // the box at the canvas's device scale and whole-pixel origin
    uint64_t m_imageKey = 0;
};

} // namespace quorvane
