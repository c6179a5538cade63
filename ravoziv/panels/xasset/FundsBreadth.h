// The sector funds' breadth and order for the correlated markets panel: how many funds are up
// and down, the leader and the laggard, how many partners move with the symbol, and the funds
// sorted by their day move. Both are kept with what they read of the rows (each row's move, the
// lists' storage and the complex they were built for): a print that moves no row's change
// finds them as they were.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include "panels/xasset/CorrelatedRow.h"

namespace quorvane {

class FundsBreadth {
public:
    struct Breadth {
        int up = 0, down = 0, agreeing = 0, total = 0;
        const CorrelatedRow* leader = nullptr;
        const CorrelatedRow* laggard = nullptr;
    };
    // The breadth of the funds among `complex` and `sectors` (a fund is a row whose symbol is
    // one of `fundSymbols`) and how many of the complex move the way `anchor` does. `serial`
    // names the complex the lists were built for.
    const Breadth& breadth(const CorrelatedRow& anchor, const QList<CorrelatedRow>& complex,
                           const QList<CorrelatedRow>& sectors, const QStringList& fundSymbols, int serial);
    // The sector rows by day move, those with a move first, the largest first, then by symbol.
    const QList<const CorrelatedRow*>& sectorsByMove(const QString& symbol, const QList<CorrelatedRow>& sectors,
                                                     int serial);
    // The symbol, then the funds in the order last sorted.
    const QStringList& fundOrder() const { return m_fundOrder; }

    int gatherings() const { return m_gatherings; }
    int sorts() const { return m_sorts; }

private:
    struct MovesKey {
        int complex = -1;
        const CorrelatedRow* complexRows = nullptr;
        const CorrelatedRow* sectorRows = nullptr;
        QVarLengthArray<double, 40> moves;
        void add(const CorrelatedRow& row);
        bool operator==(const MovesKey& o) const;
    };

    MovesKey m_breadthKey;
    Breadth m_breadth;
    int m_gatherings = 0;
    MovesKey m_fundsKey;
    QList<const CorrelatedRow*> m_fundsByMove;
    QStringList m_fundOrder;
    int m_sorts = 0;
};

} // namespace quorvane
