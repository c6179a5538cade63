// The eleven sector funds ranked by their one-day move, with cap weights, longer changes and
// strength against SPY, the regime word and the cap-weighted index move; a moved one-day change
// flashes its row, the first rows trace in and a new order slides them into place.
#pragma once

#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class QTimer;

namespace quorvane {

class PanelDataFetcher;
class SymbolBus;

class SectorTreemapWindow : public QWidget {
    Q_OBJECT
public:
    enum class Trace : int { None = 0, Intro = 1, Reorder = 2 };
    struct Sector {
        QString name;
        QString etf;
        double weight = 0;
        bool cyclical = false;
        double price, change1d, change5d, change1mo, change3mo, change6mo, rs1mo, rs3mo;
        bool hasData = false;
        QRectF hitRect;
    };

    explicit SectorTreemapWindow(SymbolBus* bus, QWidget* parent = nullptr);

    void startTrace(Trace kind);
    void pinTraceForTest(double phase);
    std::vector<int> sortedOrder() const;

    const std::vector<Sector>& sectors() const { return m_sectors; }
    QString status() const { return m_status; }
    QString regime() const { return m_regime; }
    bool live() const { return m_live; }
    int64_t asOfMs() const { return m_asOfMs; }
    Trace traceKind() const { return m_traceKind; }
    double tracePhase() const { return m_tracePhase; }
    double traceDurationMs() const { return m_traceDurationMs; }
    int64_t flashUntil(const QString& etf) const { return m_flashUntil.value(etf, 0); }
    int flashDir(const QString& etf) const { return m_flashDir.value(etf, 0); }
    int previousRank(const QString& etf) const { return m_previousRank.value(etf, -1); }
    QTimer* flashTimer() const { return m_flashTimer; }
    // The cap-weighted one-day move of the sectors with a finite one.
    double indexMove() const;

public slots:
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& reason);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fetch();
    bool anyData() const;

    SymbolBus* m_bus = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_tickTimer = nullptr;
    QTimer* m_flashTimer = nullptr;
    std::vector<Sector> m_sectors;
    QString m_status;
    QString m_regime;
    bool m_live = false;
    int m_ticks = 0;
    int64_t m_asOfMs = 0;
    double m_spyChange1mo;
    double m_spyChange3mo;
    QHash<QString, double> m_lastChange1d;
    QHash<QString, int64_t> m_flashUntil;
    QHash<QString, int> m_flashDir;
    QTimer* m_traceTimer = nullptr;
    int64_t m_traceStartMs = 0;
    double m_tracePhase = 1.0;
    double m_traceDurationMs = 900;
    Trace m_traceKind = Trace::None;
    QStringList m_lastOrder;
    QHash<QString, int> m_previousRank;
};

} // namespace quorvane
