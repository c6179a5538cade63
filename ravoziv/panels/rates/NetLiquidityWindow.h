// Net liquidity: the central bank's balance sheet less the Treasury's cash account less the
// overnight reverse repo, its weekly change, each component's weekly impact coloured by whether
// it adds or drains, and the weekly trend with a read-out of the point under the pointer. Shows
// a net figure only when the service marks the data live. Asks every 30 minutes, shown or not.
#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class NetLiquidityWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Comp {
        double value = 0;
        double wow = 0;
        bool valid = false;
    };
    enum class Component { BalanceSheet, TreasuryAccount, ReverseRepo };

    static constexpr const char* kPath = "/api/panels/net-liquidity";

    NetLiquidityWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    const Comp& net() const { return m_net; }
    const Comp& balanceSheet() const { return m_balanceSheet; }
    const Comp& tga() const { return m_tga; }
    const Comp& rrp() const { return m_rrp; }
    const QList<double>& spark() const { return m_spark; }
    const QString& statusText() const { return m_statusText; }
    const QString& errorText() const { return m_errorText; }
    bool isLive() const { return m_isLive; }
    bool isPartial() const { return m_isPartial; }
    int hoverIndex() const { return m_hoverIndex; }
    // The chart's rectangle and the plot the chart drew its line in, as last painted.
    QRect chartRect() const { return m_chartRect; }
    QRectF plotRect() const { return m_plotRect; }

    // "$%.2fT" from a magnitude of 1000 billions, else "$%.0fB".
    static QString amountText(double billions);
    // A weekly change in billions, "%+.1fB"; a change the reply lacks (NaN) is a dash.
    static QString changeText(double billions);
    // A weekly change's colour: the balance sheet adds liquidity when it grows, the Treasury
    // account and the reverse repo drain it; a change under 1e-9, or one the reply lacks, is muted.
    static QColor componentChangeColour(Component component, double wow);
    // The observation under x in a plot of n points spread from its left edge to its right.
    static int indexUnder(const QRectF& plot, qsizetype n, double x);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(int index);

    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    Comp m_net;
    Comp m_balanceSheet;
    Comp m_tga;
    Comp m_rrp;
    QList<double> m_spark;
    QString m_asOf;
    QString m_statusText;
    OwnStamp m_lastFetch;
    QString m_errorText;
    bool m_isLive = false;
    bool m_isPartial = false;
    QRect m_chartRect;
    QRectF m_plotRect;
    int m_hoverIndex = -1;
};

} // namespace quorvane
