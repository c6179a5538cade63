// Market breadth: the screener's stocks within a few percent of their 52-week high or low, in
// four distance bands and eleven sectors, a risk-on/off read of the counts and the headline
// index strip; a click on a stock or a sector cell makes it the current symbol.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QTimer;

namespace quorvane::dense {
struct TableSpan;
}

namespace quorvane {

class PanelDataFetcher;
class SymbolBus;

class BreadthScannerWindow : public QWidget {
    Q_OBJECT
public:
    struct Stock {
        QString symbol;
        QString sector;
        double price = 0;
        double changePercent = 0;
        double distance = 0; // fraction to the extreme, never below 0
        // False when the reply carried no "changePercent" number: the change reads 0 and is
        // painted as the missing mark, not as a flat day.
        bool hasChange = true;
    };
    struct SectorBreadth {
        QString label;
        QString etf;
        int highs = 0;
        int lows = 0;
    };
    struct Idx {
        QString symbol;
        double last = 0;
        double changePct = 0;
        bool showLevel = false;
        // False when the reply measured no change (see feed::IndexElement): `changePct` is 0
        // and the strip paints the missing mark.
        bool hasChange = true;
    };
    struct RowHit {
        QRect rect;
        QString symbol;
    };

    static constexpr int kTickMs = 1000;
    static constexpr int kScreenerEveryTicks = 60;
    static constexpr int kIndicesEveryTicks = 30;

    explicit BreadthScannerWindow(SymbolBus* bus, QWidget* parent = nullptr);

    // The band of a distance: 0 up to 0.005, 1 up to 0.02, 2 up to 0.05, else 3.
    static int bandOf(double distance);
    // "RISK-ON", "RISK-OFF" or "NEUTRAL" of the band sums.
    static QString regimeOf(int highs, int lows);

    const std::vector<Stock>& nearHighs() const { return m_nearHighs; }
    const std::vector<Stock>& nearLows() const { return m_nearLows; }
    const std::vector<Idx>& indices() const { return m_indices; }
    const std::vector<SectorBreadth>& sectors() const { return m_sectors; }
    const std::array<int, 4>& highBands() const { return m_highBands; }
    const std::array<int, 4>& lowBands() const { return m_lowBands; }
    unsigned universe() const { return m_universe; }
    QString status() const { return m_status; }
    const std::vector<RowHit>& rowHits() const { return m_rowHits; }
    QTimer* tickTimer() const { return m_tickTimer; }
    // The footer's note as last painted: its box, and whether it was cut to fit before the count.
    QRect footerNoteBox() const { return m_footerNoteBox; }
    bool footerNoteCut() const { return m_footerNoteCut; }

public slots:
    void refreshScreener();
    void refreshIndices();
    void onScreenerFetched(const QByteArray& bytes);
    void onIndicesFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& reason);
    void recompute(const QByteArray& bytes);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onTick();
    void paintList(class QPainter& p, const dense::TableSpan& side, int x, int top, int width,
                   const std::vector<Stock>& list, const QColor& colour, const char* title);

    SymbolBus* m_bus = nullptr;
    PanelDataFetcher* m_screenerFetcher = nullptr;
    PanelDataFetcher* m_indicesFetcher = nullptr;
    QTimer* m_tickTimer = nullptr;
    int m_screenerTicks = 0;
    int m_indicesTicks = 0;
    std::vector<Stock> m_nearHighs;
    std::vector<Stock> m_nearLows;
    std::vector<Idx> m_indices;
    std::vector<SectorBreadth> m_sectors;
    std::array<int, 4> m_highBands{};
    std::array<int, 4> m_lowBands{};
    unsigned m_universe = 0;
    QString m_status;
    std::vector<RowHit> m_rowHits;
    QString m_footerNote;
    QRect m_footerNoteBox;
    bool m_footerNoteCut = false;
};

} // namespace quorvane
