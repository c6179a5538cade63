// The ordered layer list and the default answers of a layer that draws nothing to hit.
#include "chart/ChartLayerList.h"

#include "chart/FrameKey.h"
#include "chart/Viewport.h"
#include "core/Translation.h"
#include "render/canvas/FrameDamage.h"

#include <QHash>

#include <algorithm>

namespace quorvane {

// Everything here that can change a layer's picture goes into one hash. The rows count by address,
// count and generation, not by their contents, so rows rewritten in place give the same key unless
// the generation moves with them. `moving` is left out, and `cacheValid` tests it on its own.
uint64_t chartLayerViewKey(const ChartLayerView& v) {
    FrameKey k;
    k.add(uint64_t(v.width)).add(uint64_t(v.height)).addD(v.deviceScale);
    k.addD(v.plotLeft).addD(v.plotTop).addD(v.plotWidth).addD(v.plotHeight);
    k.add(uint64_t(reinterpret_cast<uintptr_t>(v.bars.rows))).add(v.bars.count).add(v.bars.generation);
    k.flag(v.bars.real, 0x52).add(v.rowCount).add(v.visibleFirst).add(v.visibleCount);
    // The shift goes through a signed type first, so -3 becomes 2^64 - 3 and cannot be taken for a
    // shift of 3.
    k.addD(v.firstPos).addD(v.slotWidth).add(uint64_t(int64_t(v.scrollShiftPx)));
    k.addD(v.shownLo).addD(v.shownHi).add(v.themeSignature).flag(v.overBase, 0x0B);
    // Layers write words in the language of the moment.
    k.add(qHash(currentLocale()));
    // A view without a mapper adds nothing here, and with one only these four scale values count.
    if (v.mapper)
        k.addD(v.mapper->priceHi)
            .addD(v.mapper->priceSpan)
            .flag(v.mapper->logScale, 0x4C)
            .flag(v.mapper->inverted, 0x49);
    return k.h;
}

uint64_t ChartLayer::paintKey(const ChartLayerView& view) const {
    FrameKey k;
    k.add(chartLayerViewKey(view)).add(contentKey(view)).add(uint64_t(pass()));
    // Zero is kept to mean that nothing has been painted, which `cacheValid` relies on, so a hash
    // that comes out as 0 is handed on as 1.
    return k.h == 0 ? 1 : k.h;
}

bool ChartLayer::cacheValid(const ChartLayerView& view) const {
    // The cheap tests come first, so a moving view or an empty cache never pays for hashing the
    // view.
    return !view.moving && m_paintedKey != 0 && m_paintedKey == paintKey(view);
}

// A layer that keeps this answer is keyed by the view and its pass alone. One that also draws from
// state of its own must override it, or its key stays the same when that state changes.
uint64_t ChartLayer::contentKey(const ChartLayerView&) const { return 0; }

void ChartLayer::paintUnderTail(SkCanvas*, const ChartLayerView&) {}

bool ChartLayer::hitTest(const ChartLayerView&, float, float) const { return false; }

std::vector<ChartLayerMenuEntry> ChartLayer::menuEntries(const ChartLayerView&, float, float) const { return {}; }

ChartLayerList::ChartLayerList() = default;
ChartLayerList::~ChartLayerList() = default;

ChartLayer& ChartLayerList::add(std::unique_ptr<ChartLayer> layer) {
    const int rank = chartPassRank(layer->pass());
    // The search stops at the first strictly greater rank, so equals keep their order of arrival:
    // with ranks 1, 2, 2, 3 a new 2 goes in just before the 3.
    const auto at = std::find_if(m_layers.begin(), m_layers.end(),
                                 [rank](const auto& l) { return chartPassRank(l->pass()) > rank; });
    // The callback holds this list's address, which is why `take` has to clear it before a layer
    // leaves.
    layer->setOnChanged([this](ChartLayerChange what) { notifyChanged(what); });
    return **m_layers.insert(at, std::move(layer));
}

// `get` dereferences its pointer straight after this call, so it must not return.
void ChartLayerList::missing(const char* type) { qFatal("ChartLayerList: no %s on the chart", type); }

std::unique_ptr<ChartLayer> ChartLayerList::take(const ChartLayer* layer) {
    const auto it = std::find_if(m_layers.begin(), m_layers.end(), [layer](const auto& l) { return l.get() == layer; });
    if (it == m_layers.end())
        return nullptr;
    // Ownership moves out before the erase, which would otherwise destroy the layer.
    std::unique_ptr<ChartLayer> out = std::move(*it);
    m_layers.erase(it);
    // The layer may outlive the list from here on, so it must no longer report to it.
    out->setOnChanged({});
    return out;
}

ChartLayer* ChartLayerList::find(ChartPass pass) const {
    for (const auto& l : m_layers)
        if (l->pass() == pass)
            return l.get();
    return nullptr;
}

void ChartLayerList::paint(ChartPass pass, SkCanvas* canvas, const ChartLayerView& view) const {
    paintRange(pass, pass, canvas, view);
}

std::array<uint64_t, ChartLayerList::kKeptParts>
ChartLayerList::partKeys(const ChartLayerView& view, std::array<QRectF, kKeptParts>* reaches) const {
    std::array<uint64_t, kKeptParts> keys{};
    if (reaches)
        *reaches = {};
    size_t part = 0;
    // Layers with key 0 take no slot: keys 0, 7, 0, 9 give {7, 9, 0, 0}. Once the slots are full,
    // no further layer is asked for its key.
    for (const auto& l : m_layers)
        if (const uint64_t key = part < keys.size() ? l->keptKey(view) : 0; key != 0) {
            // The reach is stored before `part` moves on, so both arrays use the same index for
            // one layer.
            if (reaches)
                (*reaches)[part] = l->keptReach(view);
            keys[part++] = key;
        }
    return keys;
}

void ChartLayerList::paintRange(ChartPass first, ChartPass last, SkCanvas* canvas, const ChartLayerView& view) const {
    const int from = chartPassRank(first), to = chartPassRank(last);
    // The parts are numbered over the whole list, as `partKeys` numbers them.
    int part = 0;
    for (const auto& l : m_layers) {
        // This runs for layers outside the asked passes too. If the first kept layer belongs to an
        // earlier pass, the second is still part 2 here, as in `partKeys`. Without frame parts, or
        // past the fourth part, the key is 0 and the layer paints straight onto the canvas.
        const uint64_t kept = m_frameParts && part < kKeptParts ? l->keptKey(view) : 0;
        const int number = kept != 0 ? ++part : 0;
        if (const int rank = chartPassRank(l->pass()); rank >= from && rank <= to) {
            // Asked before the paint, so `notePainted` learns whether the cache matched the view
            // going in, whatever the paint itself changes.
            const bool held = l->cacheValid(view);
            if (number != 0)
                m_frameParts->drawPart(canvas, number, kept, [&](SkCanvas* c) { l->paint(c, view); });
            else
                l->paint(canvas, view);
            l->notePainted(view, held);
        }
    }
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
    // The list is in paint order, so walking it backwards meets the topmost layer first.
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
                if (e.place == ChartMenuPlace::UnderPointer)
                    out.push_back(std::move(e));
    return out;
}

std::vector<ChartLayerMenuEntry> ChartLayerList::placedMenuEntries(const ChartLayerView& view, float x, float y) const {
    std::vector<ChartLayerMenuEntry> out;
    // No hit test here: layers away from the point are asked as well. Entries for under the
    // pointer are left to `menuEntries`, so no entry comes out of both.
    for (const auto& l : m_layers)
        for (ChartLayerMenuEntry& e : l->menuEntries(view, x, y))
            if (e.place != ChartMenuPlace::UnderPointer)
                out.push_back(std::move(e));
    return out;
}

} // namespace quorvane
