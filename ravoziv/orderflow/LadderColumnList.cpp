// The ladder's column list and its standing order: cumulative delta, the indicator and delta
// history bands, bid sizes, sell volume, price, buy volume, ask sizes, cumulative depth, the
// pressure strip, the last five seconds, the reconstructed tape and the traded volume.
#include "orderflow/LadderColumnList.h"

#include <algorithm>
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

namespace {

// The order in which a narrow ladder drops its columns, first to go first: the indicator and
// delta-history bands, the cumulative delta, the traded volume, the reconstructed tape, the
// cumulative depth, the pressure strip, the last five seconds and the volume at bid and ask.
// What is left is what a trader trades from: bid sizes, price, ask sizes.
struct GiveWay {
    const char* id;
    int rank;
};
constexpr GiveWay kGiveWay[] = {
    {"ind", 100},     {"deltaHist", 95}, {"cumDelta", 90}, {"tapeDelta", 85}, {"recon", 80},
    {"cumDepth", 75}, {"ps", 70},        {"b2", 65},       {"bidFlow", 60},   {"askFlow", 60},
};

} // namespace

LadderColumnList LadderColumnList::standard() {
    LadderColumnList list;
    list.append(std::make_unique<LadderCumDeltaColumn>());
    list.append(std::make_unique<LadderSpacerColumn>("ind", 0.05f, 18.0f, 22.0f, QT_TR_NOOP("IND"), 1.0f));
    list.append(std::make_unique<LadderSpacerColumn>("deltaHist", 0.11f, 44.0f, 54.0f, QT_TR_NOOP("\u0394HIST"), 2.0f));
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
    for (const GiveWay& g : kGiveWay)
        if (LadderColumn* c = list.find(g.id))
            c->setGivesWay(g.rank);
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
    const size_t n = m_columns.size();
    std::vector<bool> aside(n, false);
    // The widths as the columns ask, each after what the shown columns left of it took, so each
    // keeps its own rule (the traded column takes what is left).
    std::vector<float> widths(n, 0.0f);
    const auto ask = [&] {
        float used = 0;
        for (size_t i = 0; i < n; ++i) {
            widths[i] = aside[i] ? 0.0f : m_columns[i]->width(view, used);
            used += widths[i];
        }
        return used;
    };
    float wanted = ask();
    if (room > 0 && wanted > room) {
        std::vector<size_t> order;
        for (size_t i = 0; i < n; ++i)
            if (m_columns[i]->givesWay() > 0 && widths[i] > 0)
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return m_columns[a]->givesWay() > m_columns[b]->givesWay(); });
        for (size_t i : order) {
            if (wanted <= room)
                break;
            aside[i] = true;
            wanted = ask();
        }
    }
    const float scale = room > 0 && wanted > room ? room / wanted : 1.0f;
    float x = x0;
    for (size_t i = 0; i < n; ++i) {
        m_columns[i]->setPlace({x, widths[i] * scale});
        x += widths[i] * scale;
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

void LadderColumnList::labelLane(float& x0, float& x1) const {
    x0 = x1 = 0;
    float runX0 = 0, runX1 = 0;
    bool inRun = false;
    for (const auto& c : m_columns) {
        const DomCol& place = c->place();
        if (place.w <= 0)
            continue;
        if (c->clickArea() != LadderClickArea::None) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runX0 = place.x;
        runX1 = place.right();
        inRun = true;
        if (runX1 - runX0 > x1 - x0) {
            x0 = runX0;
            x1 = runX1;
        }
    }
}

LadderColumn* LadderColumnList::firstOfArea(LadderClickArea area) const {
    for (const auto& c : m_columns)
        if (c->clickArea() == area && c->place().w > 0)
            return c.get();
    return nullptr;
}

} // namespace quorvane
