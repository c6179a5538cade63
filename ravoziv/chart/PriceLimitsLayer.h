// The one-line price-limit notice at the bottom left of the price pane as a layer: it names the
// daily limit rule of the symbol and says that no limit lines are drawn, in the longest of its
// four versions that fits.
#pragma once

#include "chart/ChartLayer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace quorvane {

// Whether a symbol is an equity-index future under the daily limit rule the chart can name.
bool priceLimitRuleForSymbol(const QString& symbol);

class PriceLimitsLayer final : public ChartLayer {
public:
    // What the chart hands the notice for a frame.
    struct Inputs {
        bool shown = false;
        QString symbol;
        int64_t nowMs = 0;
        float left = 0, right = 0; // the room along the bottom of the plot
    };

    ChartPass pass() const override { return ChartPass::PriceLimits; }
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    // The texts are made again on the next paint.
    void dropCache() override { m_textsKey = 0; }

    void setInputs(const Inputs& inputs) { m_in = inputs; }
    // The trader's switch of the notice (off by default); false when it was already so. The
    // notice's texts are made anew after a switch.
    bool setEnabled(bool on) {
        if (on == m_enabled)
            return false;
        m_enabled = on;
        dropCache();
        changed();
        return true;
    }
    bool enabled() const { return m_enabled; }
    // The notice's versions as last made for the symbol and minute.
    const QList<QByteArray>& texts() const { return m_texts; }
    // The notice's four versions, longest first, for a symbol at an instant.
    static QList<QByteArray> textsFor(const QString& symbol, int64_t utcSec);

private:
    void refreshTexts();

    Inputs m_in;
    bool m_enabled = false;
    uint64_t m_textsKey = 0;
    QList<QByteArray> m_texts;
};

} // namespace quorvane
