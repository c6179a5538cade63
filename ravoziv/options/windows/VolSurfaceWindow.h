// The docked implied-volatility surface: strikes down, days to expiry across, each cell the
// service's implied volatility on a heat colour. Futures index symbols have no chain of their
// own here, so their fund's surface is shown ("ES" shows "SPY") and the title says so.
#pragma once

#include "render/PerfPanel.h"

#include <QList>
#include <QString>

#include <cstdint>

#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;
class SymbolBus;

// The symbol whose surface serves a linked symbol: a futures index root (or one of its dated
// contracts) maps to its fund; anything else is itself, trimmed and upper-cased.
QString volSurfaceChainSymbolFor(const QString& symbol);

class VolSurfaceWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 60000;

    VolSurfaceWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~VolSurfaceWindow() override;

    void refresh();

    QString symbol() const { return m_symbol; }
    QString chainSymbol() const { return m_chainSymbol; }
    double spot() const { return m_spot; }
    const QList<double>& strikes() const { return m_strikes; }
    const QList<int>& dtes() const { return m_dtes; }
    const QList<QList<double>>& ivGrid() const { return m_ivGrid; }
    bool warmingUp() const { return m_warmingUp; }
    QString errorText() const { return m_errorText; }
    QString titleText() const;

    // Where a cell and a strike label are painted, for the owner's hit tests and tests.
    int rowHeight(const QRect& rect) const;
    int columnWidth(const QRect& rect) const;

public slots:
    void onSymbolChanged(const QString& s);
    void onSurface(const QByteArray& body);
    void onSurfaceFailed(const QString& reason);

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    SymbolBus* m_symbolBus = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QString m_symbol;
    QString m_chainSymbol;
    double m_spot = 0;
    QList<double> m_strikes;
    QList<int> m_dtes;
    QList<QList<double>> m_ivGrid;
    bool m_warmingUp = false;
    OwnStamp m_lastUpdate;
    QString m_errorText;
};

} // namespace quorvane
