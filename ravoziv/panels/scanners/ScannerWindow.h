// The rule-based scanner: the day's movers or the trader's watchlist, narrowed by change, volume
// and sector, with up to six conditions; a symbol that newly meets them all on a live refresh is
// announced once (toast, cue, scanHit) and not again within five minutes.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "market/SteadyClock.h"
#include "panels/scanners/ScannerModel.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class QVBoxLayout;

namespace quorvane {

class PanelDataFetcher;
class SymbolBus;

class ScannerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxConditions = 6;
    static constexpr int kRefreshMs = 30000;
    static constexpr qint64 kAlertCooldownMs = 300000;

    explicit ScannerWindow(SymbolBus* bus, QWidget* parent = nullptr);

    void refresh();
    void rebuildFromWorkspace();
    void evaluateHits(bool live);
    void ingestScannerRows(const QJsonArray& rows);
    std::vector<ScanCondition> conditionsFromUi() const;
    void addConditionRow(int field, int op, double value);
    static void configureValueSpin(QDoubleSpinBox* box, int field, bool applyDefault);
    QString conditionsSummary() const;
    void persistConditions();
    void restoreConditions();
    static QStringList watchlistSymbols();
    // The batch-quote path for the symbols, each percent-encoded.
    static QString batchQuotePath(const QStringList& symbols);

    // For the tests and the shot harness.
    ScannerModel* model() const { return m_model; }
    ScannerFilterProxy* proxy() const { return m_proxy; }
    QTableView* table() const { return m_table; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* hitLabel() const { return m_hitLabel; }
    QCheckBox* alertBox() const { return m_alertBox; }
    QPushButton* addButton() const { return m_addButton; }
    QComboBox* universeBox() const { return m_universeBox; }
    QComboBox* sectorBox() const { return m_sectorBox; }
    QDoubleSpinBox* minChangeBox() const { return m_minChangeBox; }
    QComboBox* minVolumeBox() const { return m_minVolumeBox; }
    QTimer* refreshTimer() const { return m_timer; }
    PanelDataFetcher* moversFetcher() const { return m_moversFetcher; }
    PanelDataFetcher* quotesFetcher() const { return m_quotesFetcher; }
    bool primed() const { return m_primed; }
    // The steady clock the alert cooldown is measured on, for a test to step.
    void setSteadyClockForTest(std::function<int64_t()> clock) { m_steady.set(std::move(clock)); }
    int conditionRowCount() const { return int(m_conditionRows.size()); }
    // The widgets of condition row i: field box, operator box, value box and remove button.
    QComboBox* conditionFieldBox(int i) const { return m_conditionRows.at(std::size_t(i)).field; }
    QComboBox* conditionOpBox(int i) const { return m_conditionRows.at(std::size_t(i)).op; }
    QDoubleSpinBox* conditionValueBox(int i) const { return m_conditionRows.at(std::size_t(i)).value; }
    QPushButton* conditionRemoveButton(int i) const { return m_conditionRows.at(std::size_t(i)).remove; }

signals:
    void scanHit(const QString& symbols, const QString& message);

public slots:
    void onMinChangeChanged(double value);
    void onMinVolumeChanged(int index);
    void onSectorChanged(const QString& text);
    void onUniverseChanged(int index);
    void onRefresh();
    void onRowClicked(const QModelIndex& index);
    void onAddCondition();
    void onMoversFetched(const QByteArray& bytes);
    void onQuotesFetched(const QByteArray& bytes);
    void onScannerIngested();
    void onConditionsEdited();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct ConditionRow {
        QWidget* row = nullptr;
        QComboBox* field = nullptr;
        QComboBox* op = nullptr;
        QDoubleSpinBox* value = nullptr;
        QPushButton* remove = nullptr;
    };

    void pushFilters();
    void setWatchlistSectorLock(bool locked);
    void announce(const QStringList& newHits, qint64 nowMs);

    ScannerModel* m_model = nullptr;
    ScannerFilterProxy* m_proxy = nullptr;
    QTableView* m_table = nullptr;
    QDoubleSpinBox* m_minChangeBox = nullptr;
    QComboBox* m_minVolumeBox = nullptr;
    QComboBox* m_sectorBox = nullptr;
    QComboBox* m_universeBox = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QLabel* m_status = nullptr;
    PanelDataFetcher* m_moversFetcher = nullptr;
    PanelDataFetcher* m_quotesFetcher = nullptr;
    QPushButton* m_addButton = nullptr;
    QCheckBox* m_alertBox = nullptr;
    QLabel* m_hitLabel = nullptr;
    QVBoxLayout* m_conditionLayout = nullptr;
    std::vector<ConditionRow> m_conditionRows;
    QSet<QString> m_previousMatches;
    // When each symbol last alerted, on the steady clock.
    QHash<QString, qint64> m_lastAlertMs;
    SteadyClockSeam m_steady;
    bool m_primed = false;
    bool m_restoring = false;
    bool m_watchlistUniverse = false;
    SymbolBus* m_bus = nullptr;
    double m_minChange = 0;
    double m_minVolume = 0;
    QString m_sector;
    QTimer* m_timer = nullptr;
};

} // namespace quorvane
