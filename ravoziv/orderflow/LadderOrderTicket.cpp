// The ladder's order ticket and its tables: the quantity presets, the bracket tick presets and
// the ten bracket templates.
#include "orderflow/LadderOrderTicket.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

#include "orderflow/DomLadderRules.h"

namespace quorvane {

namespace {

// Keeps the state of the order being prepared: quantity, take-profit and stop distances in ticks,
// bracket mode and the template they came from. Setters report whether anything changed, so a
// caller can tell when there is something to update. Applying a template fills both distances and
// the mode together; adjusting one distance by hand sets the template index to -1, which reads as
// CUSTOM.
constexpr int kQtyPresets[5] = {1, 2, 3, 5, 10};
// Must stay ascending, because stepBracket takes the first entry above the current value.
constexpr int kBracketPresets[10] = {0, 2, 4, 8, 12, 16, 20, 24, 32, 40};

struct DomBracketTemplate {
    const char* name;
    const char* chip;
    int tp;
    int sl;
    int mode;
    int qty;
};

// Rows are addressed by position. Columns run take-profit before stop, as in 25 / 15. Too many
// rows fail to compile, but a missing one would be zero-filled and leave null texts.
const DomBracketTemplate kDomBracketTemplates[LadderOrderTicket::kTemplateCount] = {
    {QT_TR_NOOP("No bracket (raw order)"), QT_TR_NOOP("BRKT \u2014"), 0, 0, 0, 0},
    {QT_TR_NOOP("Simple bracket \u00b7 TP 8t / SL 8t"), QT_TR_NOOP("SIMPLE"), 8, 8, 0, 1},
    {QT_TR_NOOP("1 contract \u00b7 TP 25t / SL 15t"), QT_TR_NOOP("1C 25/15"), 25, 15, 0, 1},
    {QT_TR_NOOP("Scalp 2t (stop 15t)"), QT_TR_NOOP("SCLP 2t"), 2, 15, 0, 0},
    {QT_TR_NOOP("Scalp 4t (stop 15t)"), QT_TR_NOOP("SCLP 4t"), 4, 15, 0, 0},
    {QT_TR_NOOP("Scalp 8t (stop 15t)"), QT_TR_NOOP("SCLP 8t"), 8, 15, 0, 0},
    {QT_TR_NOOP("Scalp 12t (stop 15t)"), QT_TR_NOOP("SCLP 12t"), 12, 15, 0, 0},
    {QT_TR_NOOP("2 contracts \u00b7 T1 25t / T2 50t \u00b7 SL 15t"), QT_TR_NOOP("2C 25/50"), 25, 15, 2, 2},
    {QT_TR_NOOP("2 targets \u00b7 break-even stop"), QT_TR_NOOP("2TGT BE"), 5, 5, 1, 2},
    {QT_TR_NOOP("2 targets \u00b7 common stop"), QT_TR_NOOP("2TGT CMN"), 5, 15, 2, 2},
};

} // namespace

const char* domBracketChipLabel(int index) {
    return (index >= 0 && index < LadderOrderTicket::kTemplateCount) ? kDomBracketTemplates[index].chip
                                                                     : QT_TR_NOOP("CUSTOM");
}

// Slots count from 1: slot 1 gives 1 and slot 5 gives 10. Nothing checks the range, so the caller
// must pass 1 to 5.
int LadderOrderTicket::presetQty(int slot) { return kQtyPresets[slot - 1]; }

// Needs an index from 0 to 9; the -1 of a custom bracket has no name here.
const char* LadderOrderTicket::templateName(int index) { return kDomBracketTemplates[index].name; }

bool LadderOrderTicket::setLockedOut(bool on) {
    if (on == m_lockedOut)
        return false;
    m_lockedOut = on;
    return true;
}

bool LadderOrderTicket::setUiEnabled(bool on) {
    if (on == m_uiEnabled)
        return false;
    m_uiEnabled = on;
    return true;
}

bool LadderOrderTicket::setQty(int qty) {
    if (qty == m_qty)
        return false;
    m_qty = qty;
    return true;
}

// An empty label is ignored and the previous one stays.
bool LadderOrderTicket::setModeLabel(const QString& mode) {
    if (mode.isEmpty() || mode == m_modeLabel)
        return false;
    m_modeLabel = mode;
    return true;
}

// `cap` must be at least 1, as std::clamp needs ordered bounds. With a cap of 5, 12 becomes 5 and
// 0 becomes 1.
void LadderOrderTicket::clampQty(int cap) {
    if (m_qty <= 0)
        m_qty = 1;
    m_qty = std::clamp(m_qty, 1, cap);
}

// On a list of 1, 2, 3, 5, 10 a quantity of 5 moves to 10, 10 wraps to 1, and 4, which is not
// listed, goes up to 5. Past the largest entry it restarts at the first, so the list must not be
// empty.
int LadderOrderTicket::nextPresetQty(int cap) const {
    const std::vector<int> ladder = qtyPresetLadder(kQtyPresets, 5, cap);
    for (size_t i = 0; i < ladder.size(); ++i)
        if (ladder[i] == m_qty)
            return ladder[(i + 1) % ladder.size()];
    for (int v : ladder)
        if (v > m_qty)
            return v;
    return ladder.front();
}

// Returns the template's quantity and leaves m_qty alone; using it is up to the caller.
int LadderOrderTicket::applyTemplate(int index) {
    const DomBracketTemplate& t = kDomBracketTemplates[index];
    m_templateIndex = index;
    m_tpTicks = t.tp;
    m_slTicks = t.sl;
    m_bracketMode = t.mode;
    return t.qty;
}

// From a custom bracket, (-1 + 1 + 10) % 10 starts at template 0; template 9 wraps there too.
void LadderOrderTicket::cycleTemplate() {
    int next = (m_templateIndex + 1 + kTemplateCount) % kTemplateCount;
    if (next < 0)
        next = 0;
    applyTemplate(next);
}

// Moves to the next preset above the value, so 8 gives 12 and a nudged 25 gives 32. From 40 up it
// returns to 0.
void LadderOrderTicket::stepBracket(bool tp) {
    int& v = tp ? m_tpTicks : m_slTicks;
    int next = 0;
    if (v >= 0 && v < 40)
        for (int p : kBracketPresets)
            if (p > v) {
                next = p;
                break;
            }
    v = next;
    m_templateIndex = -1;
}

// Moves one tick whatever the size of `dy`: 1 or more raises, anything else lowers. The range of 0
// to 80 reaches beyond the presets.
void LadderOrderTicket::nudgeBracket(bool tp, int dy) {
    int& v = tp ? m_tpTicks : m_slTicks;
    v = std::clamp(v + (dy >= 1 ? 1 : -1), 0, 80);
    m_templateIndex = -1;
}

} // namespace quorvane
