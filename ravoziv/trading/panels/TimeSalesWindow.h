// The docked tape of one symbol: a minimum-size filter, a statistics line (the live count or
// a stored snapshot's figures, with prints per second), an empty-tape overlay, keys and a
// context menu that step the filter and clear the tape.
#pragma once

#include <QWidget>

#include <cstdint>
#include <deque>

#include "trading/panels/TimeSalesModel.h"

class QLabel;
class QSortFilterProxyModel;
class QSpinBox;
class QStackedLayout;
class QTableView;
class QTimer;

namespace quorvane {

class TimeSalesWindow : public QWidget {
    Q_OBJECT
public:
    explicit TimeSalesWindow(QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // One live print; `timeMs` is its own time (0: stamped on arrival).
    void addTrade(const QString& symbol, double price, double size, TradeSide side, int64_t timeMs = 0);
    void setMinSizeFilter(int v);
    int minSizeFilter() const { return m_minSize; }
    void clearTape();
    void refreshTimeDisplay();

    TimeSalesModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QLabel* statsLabel() const { return m_stats; }
    QLabel* overlayLabel() const { return m_overlay; }
    double printsPerSecond() const { return m_pps; }
    int livePrints() const { return m_livePrints; }
    int visibleRowCountForTest() const;
    void addTradeAtForTest(double price, double size, TradeSide side, int64_t t);

public slots:
    void onTimeSalesIngested(const QString& symbol);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildUi();
    void rebuildWorkspace();
    void notePrintTime(int64_t t);
    void prunePrintTimes(int64_t now);
    void refreshChrome();

    TimeSalesModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_stats = nullptr;
    QLabel* m_overlay = nullptr;
    QSpinBox* m_spin = nullptr;
    QTimer* m_meter = nullptr;
    QStackedLayout* m_stack = nullptr;
    QString m_symbol = QStringLiteral("ES");
    int m_livePrints = 0;
    int m_minSize = 0;
    double m_pps = 0.0;
    std::deque<int64_t> m_printTimes;
    double m_cvd = 0.0, m_volume = 0.0, m_low = 0.0, m_high = 0.0;
    int m_snapshotPrints = 0;
};

} // namespace quorvane
