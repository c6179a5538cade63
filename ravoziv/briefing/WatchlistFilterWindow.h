// A scanner over a fixed list of 20 symbols: the trader stacks predicates (a metric, "<" or ">",
// a threshold), all of which must hold, and a scan lists the symbols that pass with six
// indicator values each, from the engine's bars. Double-clicking a result routes its symbol to
// the workspace.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

#include "quorvane_engine.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class WatchlistFilterWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinBars = 55;
    static constexpr int kBarsAsked = 100;

    struct Predicate {
        int metric = 0;
        int comparison = 0; // 0 "<", 1 ">"
        double threshold = 0;
    };
    // RSI(14), %change_5, vol_z, dist_MA20 %, dist_MA50 %, ATR %, in the metric table's order.
    struct Metrics {
        double values[6] = {0, 0, 0, 0, 0, 0};
    };
    // At least kMinBars bars, oldest first.
    static Metrics metricsOf(const std::vector<QuorvaneBar>& bars);
    static bool holds(const Predicate& predicate, const Metrics& metrics);
    static const QStringList& scanList();

    WatchlistFilterWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QList<Predicate>& predicates() const { return m_predicates; }
    QTableWidget* results() const { return m_results; }
    QListWidget* predicateList() const { return m_list; }
    QLabel* resultsLabel() const { return m_resultsLabel; }
    QComboBox* metricBox() const { return m_metric; }
    QComboBox* comparisonBox() const { return m_comparison; }
    QDoubleSpinBox* thresholdBox() const { return m_threshold; }

public slots:
    void onAddPredicate();
    void onRemovePredicate();
    void onScan();
    void onPredicateSelected(int row);

private:
    void buildUi();
    void routeRow(int row);

    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    QComboBox* m_metric = nullptr;
    QComboBox* m_comparison = nullptr;
    QDoubleSpinBox* m_threshold = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_scan = nullptr;
    QListWidget* m_list = nullptr;
    QTableWidget* m_results = nullptr;
    QLabel* m_resultsLabel = nullptr;
    QList<Predicate> m_predicates;
};

} // namespace quorvane
