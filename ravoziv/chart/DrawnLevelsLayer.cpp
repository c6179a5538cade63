// The drawn-levels row's menu; see DrawnLevelsLayer.h.
#include "chart/DrawnLevelsLayer.h"

#include "core/Translation.h"

namespace quorvane {

// Builds the Drawings submenu from the source's state at the moment of the call, returns nothing
// when the source is not editable, and leaves each edit to a callback into the source.
std::vector<ChartLayerMenuEntry> DrawnLevelsLayer::menuEntries(const ChartLayerView&, float, float) const {
    if (!m_source.editable())
        return {};
    const QString menu = tr_("Drawings");
    const auto entry = [&menu](QString text, std::function<void()> action) {
        ChartLayerMenuEntry e{std::move(text), std::move(action)};
        e.place = ChartMenuPlace::Drawings;
        e.submenu = menu;
        return e;
    };
    // The callbacks are stored in the entries, so they hold the source itself rather than this
    // layer, and it must outlive the menu. The magnet's check mark is fixed here, but its action
    // reads the state again when it runs.
    Source& source = m_source;
    std::vector<ChartLayerMenuEntry> out;
    out.push_back(entry(QStringLiteral("Add ZigZag"), [&source] { source.addZigZag(); }));
    ChartLayerMenuEntry magnet = entry(tr_("Magnet to O/H/L/C"), [&source] { source.setMagnetOn(!source.magnetOn()); });
    magnet.separatorBefore = true;
    magnet.checkable = true;
    magnet.checked = source.magnetOn();
    out.push_back(std::move(magnet));
    const int count = source.count();
    ChartLayerMenuEntry clear =
        entry(count > 0 ? tr_("Clear All Drawings (%1)").arg(count) : QStringLiteral("Clear All Drawings"),
              [&source] { source.clearAll(); });
    clear.separatorBefore = true;
    clear.enabled = count > 0;
    out.push_back(std::move(clear));
    return out;
}

} // namespace quorvane
