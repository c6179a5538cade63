// Screens every SEC filer on figures taken as filed: up to 120 companies with revenue, growth,
// margins, returns, cash flow, leverage, liquidity and two quality scores. The service applies
// the screen and the sort; the chip cycles the screens, a column caption sorts, and a row click
// walks the desk (the symbol bus) to that ticker.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

#include "core/LocaleText.h"
#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;
class SymbolBus;

class StockScreenerWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        QString ticker;
        QString name;
        double revenue, revenueGrowth, grossMargin, opMargin, netMargin, roe, fcf, fcfMargin, debtToEquity,
            currentRatio, cashToAssets, fScore, zDoublePrime;
    };
    struct ScreenDef {
        QString key;
        QString label;
        QString rule;
    };

    static constexpr const char* kPath = "/api/panels/stock-screener";

    StockScreenerWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    const QList<ScreenDef>& screens() const { return m_screens; }
    QString screenKey() const { return m_screenKey; }
    QString screenLabel() const { return m_screenLabel.text(); }
    QString sortKey() const { return m_sortKey; }
    bool descending() const { return m_descending; }
    QString errorText() const { return m_error; }
    // Hit areas of the last paint.
    QRect chipRect() const { return m_chipRect; }
    const QList<QRect>& columnRects() const { return m_columnRects; }
    const QList<QRect>& rowRects() const { return m_rowRects; }
    int hoveredRow() const { return m_hovered; }

public slots:
    void refresh();
    void onRows(const QByteArray& bytes);
    void onFailed(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SymbolBus* m_bus;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    QList<ScreenDef> m_screens;
    QString m_screenKey;
    // The terminal's own words when no screen is applied, the service's otherwise.
    LocaleText m_screenLabel;
    LocaleText m_screenRule;
    QString m_sortKey = QStringLiteral("revenue");
    bool m_descending = true;
    // None where the reply lacks them: read as 0 they said the screen matched nothing.
    std::optional<int> m_matched;
    std::optional<int> m_universe;
    struct Period {
        QString durations; // this year's span, e.g. "CY2025 TTM"
        QString prior;     // the span it is compared with
        QString instants;  // the balance-sheet date's code
    } m_period;
    QRect m_chipRect;
    QList<QRect> m_columnRects;
    QList<QRect> m_rowRects;
    int m_hovered = -1;
    OwnStamp m_lastOk;
    QString m_error;
};

} // namespace quorvane
