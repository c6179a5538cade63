// The sector funds' breadth and order, gathered and sorted again only when a row's move, the
// rows' lists or the complex changed.
#include "panels/xasset/FundsBreadth.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorvane {

void FundsBreadth::MovesKey::add(const CorrelatedRow& row) {
    moves.append(row.hasChange ? 1.0 : 0.0);
    moves.append(row.changePct);
}

// The moves are compared bit for bit: a hostile quote's NaN, unequal to itself, would only have
// every print gather and sort again, never draw from a stale order.
bool FundsBreadth::MovesKey::operator==(const MovesKey& o) const {
    return complex == o.complex && complexRows == o.complexRows && sectorRows == o.sectorRows &&
           moves.size() == o.moves.size() &&
           std::memcmp(moves.constData(), o.moves.constData(), size_t(moves.size()) * sizeof(double)) == 0;
}

// The keys hold where the lists keep their rows and which complex filled them: the order and
// the leader and laggard point into the rows, so a list rebuilt (or moved when a copy of it was
// written) is read anew.
const FundsBreadth::Breadth& FundsBreadth::breadth(const CorrelatedRow& anchor, const QList<CorrelatedRow>& complex,
                                                   const QList<CorrelatedRow>& sectors,
                                                   const QStringList& fundSymbols, int serial) {
    MovesKey key;
    key.complex = serial;
    key.sectorRows = sectors.constData();
    key.complexRows = complex.constData();
    key.moves.append(anchor.changePct);
    for (const CorrelatedRow& r : complex)
        key.add(r);
    for (const CorrelatedRow& r : sectors)
        key.add(r);
    if (m_gatherings > 0 && key == m_breadthKey)
        return m_breadth;
    m_breadthKey = std::move(key);
    ++m_gatherings;
    Breadth b;
    const auto take = [&](const CorrelatedRow& r) {
        if (!r.hasChange || !fundSymbols.contains(r.symbol))
            return;
        (r.changePct >= 0 ? b.up : b.down) += 1;
        if (!b.leader || r.changePct > b.leader->changePct)
            b.leader = &r;
        if (!b.laggard || r.changePct < b.laggard->changePct)
            b.laggard = &r;
    };
    for (const CorrelatedRow& r : complex)
        take(r);
    for (const CorrelatedRow& r : sectors)
        take(r);
    for (const CorrelatedRow& r : complex) {
        if (!r.hasChange)
            continue;
        ++b.total;
        if ((r.changePct >= 0) == (anchor.changePct >= 0))
            ++b.agreeing;
    }
    m_breadth = b;
    return m_breadth;
}

const QList<const CorrelatedRow*>& FundsBreadth::sectorsByMove(const QString& symbol,
                                                               const QList<CorrelatedRow>& sectors, int serial) {
    MovesKey key;
    key.complex = serial;
    key.sectorRows = sectors.constData();
    for (const CorrelatedRow& r : sectors)
        key.add(r);
    if (m_sorts > 0 && key == m_fundsKey)
        return m_fundsByMove;
    m_fundsKey = std::move(key);
    ++m_sorts;
    QList<const CorrelatedRow*> sorted;
    sorted.reserve(sectors.size());
    for (const CorrelatedRow& r : sectors)
        sorted.append(&r);
    std::stable_sort(sorted.begin(), sorted.end(), [](const CorrelatedRow* a, const CorrelatedRow* b) {
        if (a->hasChange != b->hasChange)
            return a->hasChange;
        if (a->changePct != b->changePct)
            return a->changePct > b->changePct;
        return a->symbol < b->symbol;
    });
    m_fundsByMove = sorted;
    QStringList order;
    order.reserve(sorted.size() + 1);
    order.append(symbol);
    for (const CorrelatedRow* r : sorted)
        order.append(r->symbol);
    m_fundOrder = order;
    return m_fundsByMove;
}

} // namespace quorvane
