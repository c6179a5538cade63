// The 13F books of the tracked institutional managers: a roster of funds with their reported
// book value on the left, the selected fund's latest holdings table on the right (tiles, the
// quarter's change counts and one row per position). The roster and one book at a time come
// from the same service path; asks only while shown, every 30 minutes and on every show.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <limits>
#include <optional>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class FundBrowserWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Fund {
        QString cik;
        QString name;
        double bookValueUsd = 0;
    };
    struct Holding {
        QString issuer;
        QString state;
        double shares = 0;
        double valueUsd = 0;
        double bookPct = -1;
        double changePct = 0;
        bool hasChange = false;
    };
    struct Excluded {
        QString name;
    };

    static constexpr const char* kPath = "/api/panels/fund-holdings";
    static constexpr int kRefreshMs = 1800000;

    FundBrowserWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Fund>& funds() const { return m_funds; }
    const QList<Holding>& holdings() const { return m_holdings; }
    const QList<Excluded>& excluded() const { return m_excluded; }
    const QList<QRect>& rosterRowRects() const { return m_rosterRowRects; }
    int selectedFund() const { return m_selectedFund; }
    int rosterScroll() const { return m_rosterScroll; }
    int holdingsScroll() const { return m_holdingsScroll; }
    bool rosterLoaded() const { return m_rosterLoaded; }
    bool expectingBook() const { return m_expectingBook; }
    bool notReporting() const { return m_notReporting; }
    const QString& statusText() const { return m_statusText; }
    const QString& bookName() const { return m_bookName; }
    // The book of the selected fund, when there is one.
    void fetchBook();

public slots:
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& reason);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void select(int index);
    void readBook(const QJsonObject& o);
    void readRoster(const QJsonObject& o);
    int paintRoster(QPainter& p, int W, int H, int T, int Hgt);
    void paintBook(QPainter& p, const QRect& rect, int H, int T, int Hgt);

    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Fund> m_funds;
    QList<Excluded> m_excluded;
    QList<Holding> m_holdings;
    QList<QRect> m_rosterRowRects;
    int m_selectedFund = 0;
    int m_rosterScroll = 0;
    int m_holdingsScroll = 0;
    bool m_rosterLoaded = false;
    bool m_expectingBook = false;
    bool m_notReporting = false;
    QString m_reason;
    QString m_newestHoldings;
    QString m_statusText = QStringLiteral("LOADING");
    QString m_bookName, m_bookKind, m_bookQuarter, m_bookQuarterPrior;
    bool m_hasPrior = true;
    // NaN or none (a dash) where the book lacks the figure.
    // No figure until a book gives one: the tile read "$0" beside no positions while the first
    // book was on its way or its request failed.
    double m_bookValueUsd = std::numeric_limits<double>::quiet_NaN();
    double m_top10Pct = -1;
    std::optional<int> m_positions, m_newCount, m_addedCount, m_reducedCount, m_exitedCount;
};

} // namespace quorvane
