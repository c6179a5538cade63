// The service's pairwise correlation matrix of a basket as a lower-triangular heat map: rho in
// each cell, muted inside the noise band of its sample size, bold when strong, the symbols on
// the diagonal. A click on a painted cell makes its row's symbol the workspace symbol.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "panels/kit/FeedStatus.h"
#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;
class SymbolBus;

class CorrelationMatrixWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/correlation-matrix";

    CorrelationMatrixWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QStringList& symbols() const { return m_symbols; }
    const QList<QList<double>>& rho() const { return m_rho; }
    const QList<QList<int>>& observations() const { return m_nObs; }
    double averageAbsRho() const { return m_avgAbsRho; }
    QString windowLabel() const { return m_windowLabel; }
    QString statusText() const { return m_status; }
    QString lastError() const { return m_lastError; }
    int64_t lastUpdateMs() const { return m_lastUpdate.wallMs; }
    // The grid as last painted: its top-left, cell size (0 when none is painted) and the
    // number of symbols shown.
    QRect gridCell(int row, int column) const;
    int shownSymbols() const { return m_shown; }

    // The band inside which a coefficient from n paired observations is noise: 2/√n from three
    // observations on, else the whole range.
    static double noiseBand(int observations);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool hasMatrix() const { return !m_symbols.isEmpty() && !m_rho.isEmpty(); }

    EngineHandle* m_engine;
    SymbolBus* m_bus;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QStringList m_symbols;
    QList<QList<double>> m_rho;
    QList<QList<int>> m_nObs;
    double m_avgAbsRho = -1;
    QString m_posA, m_posB, m_negA, m_negB;
    double m_posRho = 0;
    double m_negRho = 0;
    QString m_windowLabel;
    QString m_status = feed::connectingText();
    OwnStamp m_lastUpdate;
    QString m_lastError;
    int m_gridLeft = 0;
    int m_gridTop = 0;
    int m_cellW = 0;
    int m_cellH = 0;
    int m_shown = 0;
    bool m_mirrored = false;
    int m_paintedWidth = 0;
};

} // namespace quorvane
