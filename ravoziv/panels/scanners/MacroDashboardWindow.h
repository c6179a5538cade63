// Seventeen cross-asset quotes in group bands (currencies, Treasury yields, equity indices,
// volatility, metals, crude, crypto): last, change, percent change, day range and where the last
// sits in it; one batch quote every 20 s while shown; a moved value flashes its row.
#pragma once

#include <QRect>
#include <QString>

#include <vector>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class PanelDataFetcher;
class SymbolBus;

// The value with an explicit sign at max(decimals, 0) decimals, "-" written as U+2212.
QString signedFixed(double value, int decimals);

class MacroDashboardWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Instrument {
        const char* symbol;
        const char* label;
        const char* group;
        const char* format;
        int changeDecimals;
    };
    struct Row {
        double last = 0, prevClose = 0, change = 0, changePct = 0, open = 0, high = 0, low = 0;
        bool hasData = false;
        // Whether the last quote sent the change, its percent and both ends of the day's range
        // as numbers: one left out reads 0 above, and is painted as the missing mark (the range
        // not at all), never as a flat day or a low of 0.
        bool hasChange = false, hasChangePct = false, hasRange = false;
        double flash = 0;
        int flashDir = 0;
        QRect rect;
    };
    static constexpr int kPollTicks = 20;

    MacroDashboardWindow(void* engine, SymbolBus* bus, QWidget* parent = nullptr);

    static const std::vector<Instrument>& instruments();
    QString joinedSymbols() const;
    void fetchQuotes();
    // The row height for a panel height: 14 below the room for 17 rows of 14, else up to 22.
    static int rowHeightFor(int panelHeight);

    const std::vector<Row>& rows() const { return m_rows; }
    QString errorText() const { return m_error; }
    QTimer* tickTimer() const { return m_tickTimer; }

public slots:
    void onQuotes(const QByteArray& bytes);
    void onTick();

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SymbolBus* m_bus = nullptr;
    QTimer* m_tickTimer = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    int m_ticks = 0;
    QString m_error;
    std::vector<Row> m_rows;
};

} // namespace quorvane
