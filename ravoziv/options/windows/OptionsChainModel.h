// The options chain table: calls on the left, the strike in the middle, puts on the right,
// read in place from the engine's chain workspace the model owns.
#pragma once

#include "engine_bridge/OptionsChainV2Workspace.h"

#include <QAbstractTableModel>

#include <memory>

namespace quorvane {

class OptionsChainModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 19;
    static constexpr int kStrikeColumn = 9;
    // The raw value of a cell and the row's distance from the at-the-money row.
    static constexpr int RawValueRole = Qt::UserRole + 1;
    static constexpr int AtmDistanceRole = Qt::UserRole + 2;

    explicit OptionsChainModel(QObject* parent = nullptr);
    ~OptionsChainModel() override;

    // Takes the workspace (null empties the table).
    void setWorkspace(std::unique_ptr<OptionsChainV2Workspace> workspace);
    const OptionsChainV2Workspace* workspace() const { return m_workspace.get(); }
    bool hasWorkspace() const { return m_workspace && !m_workspace->isEmpty(); }
    int atmRow() const { return m_atmRow; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::unique_ptr<OptionsChainV2Workspace> m_workspace;
    int m_atmRow = -1;
};

} // namespace quorvane
