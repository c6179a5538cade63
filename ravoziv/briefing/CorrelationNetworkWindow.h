// How a basket moves together: one symbol as the anchor and every other ranked by the strength
// of its correlation with it (rho, a diverging bar, the same 30-session rho rolled back four
// months, beta, R squared and the observations), under a strip of the market's coupling (the
// mean |rho| over every pair). The statistics are the service's; the window picks the anchor,
// ranks, applies the noise band and reveals the rows. A click on a row re-anchors on it.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "render/PerfPanel.h"
#include "render/sheet.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class CorrelationNetworkWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/correlation-matrix";
    static constexpr int kRefreshMs = 60000;
    static constexpr int kTraceMs = 16;

    struct Matrix {
        QStringList symbols;
        QStringList names;
        QStringList groups;
        QList<QList<double>> rho;
        QList<QList<double>> beta; // NaN: no value
        QList<QList<int>> observations;
        QList<QList<double>> rolling; // upper-triangle pair order
        QList<double> coupling;
        QString windowLabel;
    };
    // The document's matrix, or false with the reason: not an object, fewer than two symbols,
    // cells that are not n x n, or pair series that are not one per pair.
    static bool matrixOf(const QByteArray& body, Matrix* out, QString* error);
    // Where the series of the pair {i, j} stands in the upper-triangle order; -1 for i == j or
    // an index outside 0..n-1.
    static int pairIndex(int i, int j, int n);
    // Inside it, a correlation is noise: 1.96 / sqrt(n - 1) from 4 observations, 1 below.
    static double noiseBand(int observations);
    // The sheet's rows against the anchor, in the row order, muted inside the noise band.
    static QList<sheet::Row> sheetRows(const Matrix& matrix, int anchor, const QList<int>& order);
    // The footer over a hovered row: the pair's correlation over its sessions, what it was four
    // months back when the series reaches that far (`was` is NaN when it does not).
    static QString pairCaption(const QString& row, const QString& anchor, double rho, int sessions, double was);

    CorrelationNetworkWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const Matrix& matrix() const { return m_matrix; }
    int anchor() const { return m_anchor; }
    bool anchorPinned() const { return m_anchorPinned; }
    const QList<int>& rowOrder() const { return m_rowOrder; }
    const QString& statusText() const { return m_status; }
    const QString& errorText() const { return m_error; }
    int64_t fetchedAtMs() const { return m_fetchedAt.wallMs; }
    uint64_t signature() const { return m_signature; }
    double traceProgress() const { return m_traceProgress; }
    bool traceRunning() const;
    // How often the reveal was started.
    int traceStarts() const { return m_traceStarts; }
    const QList<QRectF>& rowHits() const { return m_hits; }

public slots:
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& message);
    void setAnchor(int index);

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuildRows();
    uint64_t rankingSignature() const;
    void startTrace();
    void onTraceTick();

    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_traceTimer = nullptr;
    Matrix m_matrix;
    QString m_status = QStringLiteral("LOADING");
    QString m_error;
    OwnStamp m_fetchedAt;
    int m_anchor = -1;
    bool m_anchorPinned = false;
    QList<int> m_rowOrder;
    int m_hovered = -1;
    QList<QRectF> m_hits;
    int64_t m_traceStartMs = 0;
    double m_traceProgress = 1.0;
    double m_traceDurationMs = 1300;
    uint64_t m_signature = 0;
    int m_traceStarts = 0;
};

} // namespace quorvane
