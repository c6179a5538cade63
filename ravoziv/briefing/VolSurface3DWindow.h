// The implied-volatility surface of the current symbol's option chain as a field of 3-D
// columns: strikes across, expiries in depth, height and colour by implied volatility. The
// field turns slowly about its vertical axis and rises row by row when a surface first lands.
// An index future is shown through the chain of the fund that tracks the same index.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;
class SymbolBus;

class VolSurface3DWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/vol-surface";
    static constexpr int kTimeoutMs = 30000;
    static constexpr int kRefreshMs = 60000;
    static constexpr int kAnimationMs = 33;
    static constexpr double kBuildMs = 1100;
    static constexpr int kMaxStrikes = 15;

    // The option chain a symbol is shown through: index futures (and their dated contracts)
    // through their funds, anything else as itself.
    static QString chainSymbolFor(const QString& symbol);
    // The strike positions drawn: the quoted strikes thinned to at most 15, keeping the anchor
    // nearest the money.
    static QList<int> selectStrikes(const QList<double>& strikes, const QList<QList<double>>& grid, double spot);

    struct Surface {
        bool warmingUp = false;
        double spot = 0;
        QList<double> strikes;
        QList<int> days;
        QList<QList<double>> grid;
    };
    // A reply's surface, or false with the reason when the document cannot be one: not an
    // object, an "error", or a grid whose rows do not answer the expiries.
    static bool surfaceOf(const QByteArray& body, Surface* out, QString* error);

    VolSurface3DWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const QString& chainSymbol() const { return m_chainSymbol; }
    const Surface& surface() const { return m_surface; }
    double buildProgress() const { return m_progress; }
    double angle() const { return m_angle; }
    const QString& errorText() const { return m_error; }
    int64_t lastUpdateMs() const { return m_lastUpdate.wallMs; }
    // Pins the rise and the turn, for pictures and benchmarks.
    void setPose(double progress, double angle);

public slots:
    void refresh();
    void onSurface(const QByteArray& body);
    void onSurfaceFailed(const QString& message);
    void onSymbolChanged(const QString& symbol);
    void startBuild();

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void onAnimationTick();

    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_animationTimer = nullptr;
    QString m_symbol;
    QString m_chainSymbol;
    Surface m_surface;
    int64_t m_buildStartMs = 0;
    double m_progress = 1.0;
    double m_angle = 0.0;
    OwnStamp m_lastUpdate;
    QString m_error;
};

} // namespace quorvane
