// The trading panels' table of live figures (the watchlist, the positions): a change repaints only
// the cells it reaches, and the viewport paints every pixel it covers, so a price or a wash step
// repaints those cells and nothing behind them.
#pragma once

#include <QList>
#include <QRegion>
#include <QTableView>

namespace quorvane {

class LiveTable : public QTableView {
    Q_OBJECT
public:
    explicit LiveTable(QWidget* parent = nullptr);

    // A change of this role alone is a wash step: a selected cell shows no wash, and a cell whose
    // painter paints none shows none either, so both are left.
    void setWashRole(int role);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    QRegion coveredCells() const;

    int m_washRole = -1;
};

} // namespace quorvane
