// The ordered layer list and the default answers of a layer that draws nothing to hit.
#include "chart/ChartLayerList.h"

#include <algorithm>

namespace quorvane {

void ChartLayer::paintUnderTail(SkCanvas*, const ChartLayerView&) {}

bool ChartLayer::hitTest(const ChartLayerView&, float, float) const { return false; }

std::vector<ChartLayerMenuEntry> ChartLayer::menuEntries(const ChartLayerView&, float, float) const { return {}; }

ChartLayerList::ChartLayerList() = default;
ChartLayerList::~ChartLayerList() = default;

ChartLayer& ChartLayerList::add(std::unique_ptr<ChartLayer> layer) {
    const int rank = chartPassRank(layer->pass());
    const auto at = std::find_if(m_layers.begin(), m_layers.end(),
                                 [rank](const auto& l) { return chartPassRank(l->pass()) > rank; });
    return **m_layers.insert(at, std::move(layer));
}

std::unique_ptr<ChartLayer> ChartLayerList::take(const ChartLayer* layer) {
    const auto it = std::find_if(m_layers.begin(), m_layers.end(), [layer](const auto& l) { return l.get() == layer; });
    if (it == m_layers.end())
        return nullptr;
    std::unique_ptr<ChartLayer> out = std::move(*it);
    m_layers.erase(it);
    return out;
}

ChartLayer* ChartLayerList::find(ChartPass pass) const {
    for (const auto& l : m_layers)
        if (l->pass() == pass)
            return l.get();
    return nullptr;
}

void ChartLayerList::paint(ChartPass pass, SkCanvas* canvas, const ChartLayerView& view) const {
    for (const auto& l : m_layers)
        if (l->pass() == pass)
            l->paint(canvas, view);
}

void ChartLayerList::paintUnderTail(SkCanvas* canvas, const ChartLayerView& view) const {
    for (const auto& l : m_layers)
        l->paintUnderTail(canvas, view);
}

void ChartLayerList::dropCaches() const {
    for (const auto& l : m_layers)
        l->dropCache();
}

ChartLayer* ChartLayerList::hitTest(const ChartLayerView& view, float x, float y) const {
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it)
        if ((*it)->hitTest(view, x, y))
            return it->get();
    return nullptr;
}

std::vector<ChartLayerMenuEntry> ChartLayerList::menuEntries(const ChartLayerView& view, float x, float y) const {
    std::vector<ChartLayerMenuEntry> out;
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it)
        if ((*it)->hitTest(view, x, y))
            for (ChartLayerMenuEntry& e : (*it)->menuEntries(view, x, y))
                out.push_back(std::move(e));
    return out;
}

} // namespace quorvane
