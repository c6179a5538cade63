// The trading panels' table of live figures (the watchlist, the positions): a change repaints only
// the cells it reaches, and the viewport paints every pixel it covers, so a price or a wash step
// repaints those cells and nothing behind them.
#pragma once

#include <QList>
#include <QRect>
#include <QTableView>
#include <QVarLengthArray>

class QAbstractItemView;
class QChildEvent;

namespace quorvane {

class LiveTable : public QTableView {
    Q_OBJECT
public:
    explicit LiveTable(QWidget* parent = nullptr);

    // A change of this role alone is a wash step: a selected cell shows no wash, and a cell whose
    // painter paints none shows none either, so both are left.
    void setWashRole(int role);
    // The viewport repaints the changes' cells asked for so far, for the table's own checks that
    // a row's cells are asked for together.
    qint64 cellRepaints() const { return m_cellRepaints; }
    // The times the part of the viewport its holders show was worked out: once for each change
    // that repaints cells, however many cells it reaches.
    qint64 holderWalks() const { return m_holderWalks; }
    // The times the views laid over the viewport were read for where they cover it: once for
    // each change that reaches a shown cell.
    qint64 overWalks() const { return m_overWalks; }
    // The cells whose rectangle was asked of the view: a row's first shown cell in a change, the
    // others placed in its height.
    qint64 cellRectsAsked() const { return m_cellRectsAsked; }

protected:
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    void childEvent(QChildEvent* event) override;

private:
    using OverRects = QVarLengthArray<QRect, 4>;
    const QList<QAbstractItemView*>& overViews() const;
    OverRects overRects() const;
    static bool coveredWhole(const QRect& cell, const OverRects& over);
    QRect insideHolders() const;

    int m_washRole = -1;
    mutable QList<QAbstractItemView*> m_overViews;
    mutable bool m_overViewsKnown = false;
    qint64 m_cellRepaints = 0;
    mutable qint64 m_holderWalks = 0;
    mutable qint64 m_overWalks = 0;
    qint64 m_cellRectsAsked = 0;
};

} // namespace quorvane
