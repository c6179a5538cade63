// The recon tape: the live trades of one symbol, newest on top, at most 500, with their arrival
// time in the display clock, price, size and aggressor side, filtered by a minimum size and side.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QSortFilterProxyModel>
#include <QString>
#include <QWidget>

#include <deque>

class QComboBox;
class QSpinBox;
class QTableView;

namespace quorvane {

class EngineHandle;
class SymbolBus;

struct TapeRecord {
    QDateTime time;
    QString symbol;
    double price = 0.0;
    double size = 0.0;
    bool buy = false;
};

class TapeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kCapacity = 500;

    explicit TapeModel(QObject* parent = nullptr);

    void pushRecord(const TapeRecord& record);
    void clear();
    void refreshTimeColumn();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::deque<TapeRecord> m_records;
};

class TapeFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    int minSize = 0;
    int sideMode = 0; // 0 all, 1 buys, 2 sells
    void refilter() { invalidate(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

class ReconTapeWindow : public QWidget {
    Q_OBJECT
public:
    ReconTapeWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    TapeModel* model() const { return m_model; }
    TapeFilterProxy* proxy() const { return m_proxy; }
    QTableView* view() const { return m_view; }
    QSpinBox* minSizeBox() const { return m_minSize; }
    QComboBox* sideBox() const { return m_side; }
    QString symbol() const { return m_symbol; }

public slots:
    void ingestTrade(const QString& symbol, double price, double size, bool buy);
    void setSymbol(const QString& symbol);
    void onMinSizeChanged(int value);
    void onSideFilterChanged(int index);

private:
    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    TapeModel* m_model = nullptr;
    TapeFilterProxy* m_proxy = nullptr;
    QTableView* m_view = nullptr;
    QSpinBox* m_minSize = nullptr;
    QComboBox* m_side = nullptr;
    QString m_symbol;
    bool m_belowZero = false; // the symbol prints below zero (crude, a calendar spread)
};

} // namespace quorvane
