// The chart's ordered list of layers: kept in pass order (a layer added later for an earlier
// pass still paints before the later passes), layers of one pass in the order they came. Owners
// find a layer (or a part the layers draw from) by its type and talk to it; a layer's change
// reaches the chart through the list.
#pragma once

#include "chart/ChartLayer.h"

#include <array>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace quorvane {

class FrameDamage;

class ChartLayerList {
public:
    ChartLayerList();
    ~ChartLayerList();
    ChartLayerList(const ChartLayerList&) = delete;
    ChartLayerList& operator=(const ChartLayerList&) = delete;

    ChartLayer& add(std::unique_ptr<ChartLayer> layer);
    template <typename T>
    T& add(std::unique_ptr<T> layer) {
        return static_cast<T&>(add(std::unique_ptr<ChartLayer>(std::move(layer))));
    }
    // Keeps a part that rows draw from but that is no row itself (the data the gamma rows share,
    // the passes recorded inside the chart layer), found as the rows are.
    template <typename T>
    T& keep(std::unique_ptr<T> part) {
        T& kept = *part;
        m_parts.push_back({std::type_index(typeid(T)), std::shared_ptr<void>(std::move(part))});
        return kept;
    }
    // The part of that type, or else the first layer of it; null when there is none.
    template <typename T>
    T* find() const {
        for (const Part& part : m_parts)
            if (part.type == std::type_index(typeid(T)))
                return static_cast<T*>(part.object.get());
        if constexpr (std::is_base_of_v<ChartLayer, T>)
            for (const auto& layer : m_layers)
                if (auto* typed = dynamic_cast<T*>(layer.get()))
                    return typed;
        return nullptr;
    }
    // The same for what the chart always holds (its own rows and parts).
    template <typename T>
    T& get() const {
        T* found = find<T>();
        if (!found)
            missing(typeid(T).name());
        return *found;
    }
    // Hears every change a layer in the list reports.
    void setOnChanged(ChartLayerChanged onChanged) { m_onChanged = std::move(onChanged); }
    void notifyChanged(ChartLayerChange what) const {
        if (m_onChanged)
            m_onChanged(what);
    }
    // Removes and hands back the layer; null when it is not in the list.
    std::unique_ptr<ChartLayer> take(const ChartLayer* layer);
    // The first layer of the pass, or null.
    ChartLayer* find(ChartPass pass) const;
    const std::vector<std::unique_ptr<ChartLayer>>& layers() const { return m_layers; }
    bool has(ChartPass pass) const { return find(pass) != nullptr; }

    // Paints the pass's layers, in list order.
    void paint(ChartPass pass, SkCanvas* canvas, const ChartLayerView& view) const;
    // Paints the layers of the passes from `first` to `last` (both included), in list order.
    void paintRange(ChartPass first, ChartPass last, SkCanvas* canvas, const ChartLayerView& view) const;
    // Over a frame kept from the one before, the first kKeptParts layers with a kept key
    // (ChartLayer::keptKey) are the frame's parts 1 to kKeptParts, in list order: `partKeys`
    // names them for the frame to come, and while `parts` is set they are drawn through it.
    static constexpr int kKeptParts = 4;
    // With `reaches`, each part's `keptReach` too.
    std::array<uint64_t, kKeptParts> partKeys(const ChartLayerView& view,
                                              std::array<QRectF, kKeptParts>* reaches = nullptr) const;
    void setFrameParts(FrameDamage* parts) { m_frameParts = parts; }
    // Every layer's part under the tail (ChartLayer::paintUnderTail), in list order.
    void paintUnderTail(SkCanvas* canvas, const ChartLayerView& view) const;
    void dropCaches() const;
    // The topmost layer (the last painted) that holds the point; null when none does.
    ChartLayer* hitTest(const ChartLayerView& view, float x, float y) const;
    // The entries of every layer under the point placed under the pointer, topmost layer first.
    std::vector<ChartLayerMenuEntry> menuEntries(const ChartLayerView& view, float x, float y) const;
    // The entries every layer places in the chart's menu wherever the click is, in pass order.
    std::vector<ChartLayerMenuEntry> placedMenuEntries(const ChartLayerView& view, float x, float y) const;

private:
    struct Part {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    [[noreturn]] static void missing(const char* type);

    // Parts outlive the rows, which may hold references to them.
    std::vector<Part> m_parts;
    std::vector<std::unique_ptr<ChartLayer>> m_layers;
    ChartLayerChanged m_onChanged;
    FrameDamage* m_frameParts = nullptr;
};

} // namespace quorvane
