// The ladder's column list and its standing order: cumulative delta, the indicator and delta
// history bands, bid sizes, sell volume, price, buy volume, ask sizes, cumulative depth, the
// pressure strip, the last five seconds, the reconstructed tape and the traded volume.
#include "orderflow/LadderColumnList.h"

#include <cstring>

#include "orderflow/LadderCumDeltaColumn.h"
#include "orderflow/LadderCumDepthColumn.h"
#include "orderflow/LadderFlowColumn.h"
#include "orderflow/LadderPressureColumn.h"
#include "orderflow/LadderPriceColumn.h"
#include "orderflow/LadderRecentColumn.h"
#include "orderflow/LadderReconTapeColumn.h"
#include "orderflow/LadderSideColumn.h"
#include "orderflow/LadderSizeColumn.h"
#include "orderflow/LadderSpacerColumn.h"
#include "orderflow/LadderTapeDeltaColumn.h"
#include "orderflow/LadderTapeStrip.h"
#include "orderflow/LadderVolumeBucketsStrip.h"

namespace quorvane {

LadderColumnList LadderColumnList::standard() {
    LadderColumnList list;
    list.append(std::make_unique<LadderCumDeltaColumn>());
    list.append(std::make_unique<LadderSpacerColumn>("ind", 0.05f, 18.0f, 22.0f, QT_TR_NOOP("IND"), 1.0f));
    list.append(
        std::make_unique<LadderSpacerColumn>("deltaHist", 0.11f, 44.0f, 54.0f, QT_TR_NOOP("\u0394HIST"), 2.0f));
    list.append(std::make_unique<LadderSizeColumn>(true));
    list.append(std::make_unique<LadderFlowColumn>(true));
    list.append(std::make_unique<LadderPriceColumn>());
    list.append(std::make_unique<LadderFlowColumn>(false));
    list.append(std::make_unique<LadderSizeColumn>(false));
    list.append(std::make_unique<LadderCumDepthColumn>());
    list.append(std::make_unique<LadderPressureColumn>());
    list.append(std::make_unique<LadderRecentColumn>());
    list.append(std::make_unique<LadderReconTapeColumn>());
    list.append(std::make_unique<LadderTapeDeltaColumn>());
    return list;
}

LadderColumnList LadderColumnList::sideColumns() {
    LadderColumnList list;
    list.append(std::make_unique<LadderSideColumn>());
    return list;
}

LadderColumnList LadderColumnList::gutterStrips() {
    LadderColumnList list;
    list.append(std::make_unique<LadderVolumeBucketsStrip>());
    list.append(std::make_unique<LadderTapeStrip>());
    return list;
}

void LadderColumnList::append(std::unique_ptr<LadderColumn> column) { m_columns.push_back(std::move(column)); }

void LadderColumnList::insertBefore(const char* id, std::unique_ptr<LadderColumn> column) {
    auto it = m_columns.begin();
    while (it != m_columns.end() && std::strcmp((*it)->id(), id) != 0)
        ++it;
    m_columns.insert(it, std::move(column));
}

LadderColumn* LadderColumnList::find(const char* id) const {
    for (const auto& c : m_columns)
        if (std::strcmp(c->id(), id) == 0)
            return c.get();
    return nullptr;
}

std::vector<const char*> LadderColumnList::ids() const {
    std::vector<const char*> out;
    out.reserve(m_columns.size());
    for (const auto& c : m_columns)
        out.push_back(c->id());
    return out;
}

float LadderColumnList::wantedWidth(const LadderFrameView& view) const {
    float used = 0;
    for (const auto& c : m_columns)
        used += c->width(view, used);
    return used;
}

float LadderColumnList::layout(const LadderFrameView& view, float x0, float room) {
    const float wanted = room > 0 ? wantedWidth(view) : 0;
    const float scale = room > 0 && wanted > room ? room / wanted : 1.0f;
    float x = x0;
    float used = 0; // as the columns ask, so each width keeps its own rule
    for (const auto& c : m_columns) {
        const float w = c->width(view, used);
        used += w;
        c->setPlace({x, w * scale});
        x += w * scale;
    }
    return x;
}

LadderColumn* LadderColumnList::columnAt(const QPointF& pos, const LadderFrameView& view) const {
    for (const auto& c : m_columns)
        if (c->hitTest(pos, view))
            return c.get();
    return nullptr;
}

QRectF LadderColumnList::areaRect(LadderClickArea area, const LadderFrameView& view) const {
    if (area == LadderClickArea::None)
        return {};
    float x0 = 0, w = 0; // the widths summed left to right, as the columns stand without gaps
    bool any = false;
    for (const auto& c : m_columns) {
        const DomCol& place = c->place();
        if (c->clickArea() != area || place.w <= 0)
            continue;
        if (!any)
            x0 = place.x;
        w += place.w;
        any = true;
    }
    if (!any)
        return {};
    return QRectF(x0, view.rowsTop, w, view.rowHeight * float(view.rowCount));
}

LadderClickArea LadderColumnList::areaAt(const QPointF& pos, const LadderFrameView& view) const {
    const LadderColumn* column = columnAt(pos, view);
    return column ? column->clickArea() : LadderClickArea::None;
}

LadderColumn* LadderColumnList::firstOfArea(LadderClickArea area) const {
    for (const auto& c : m_columns)
        if (c->clickArea() == area && c->place().w > 0)
            return c.get();
    return nullptr;
}

} // namespace quorvane
