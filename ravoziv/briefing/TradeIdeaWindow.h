// Ranked trade ideas from four sources: statistical-arbitrage signals on six fixed pairs from
// the engine's daily closes, large gappers from the movers feed, today's earnings reports, and
// the volatility regime from VIX. The ten best by score, one row each; a click makes the row's
// symbol (a pair's first leg) the workspace symbol.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <vector>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;
class SymbolBus;

class TradeIdeaWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr const char* kMoversPath = "/api/panels/market-movers";
    static constexpr const char* kEarningsPath = "/api/panels/earnings-calendar";
    static constexpr int kShownIdeas = 10;

    struct Idea {
        QString symbol;
        int kind = 0; // 0 stat-arb, 1 gapper, 2 earnings, 3 macro
        QString trigger;
        QString action;
        QString expiry;
        double score = 0;
        // The trigger as its English pattern ("gap %1") and the value put in, so that it is
        // shown in the trader's language; null for a trigger that has no words ("z = +2.46σ").
        const char* triggerPattern = nullptr;
        QString triggerValue;
    };
    struct Pair {
        const char* first;
        const char* second;
    };
    static const Pair kPairs[6];

    // The replies' ideas; an empty list replaces nothing.
    static QList<Idea> gapperIdeas(const QJsonObject& root);
    static QList<Idea> earningsIdeas(const QJsonObject& root);
    // The spread of a pair's aligned closes against its own mean: an idea when |z| >= 2.
    static bool pairIdea(const QString& first, const QString& second, const std::vector<double>& closesA,
                         const std::vector<double>& closesB, Idea* out);
    // The pair signals, the held feed ideas and the VIX regime, best first, at most ten.
    static QList<Idea> rankIdeas(EngineHandle* engine, const QList<Idea>& gappers, const QList<Idea>& earnings);
    // The text a click publishes: a pair's first leg.
    static QString publishedSymbol(const Idea& idea);
    // The trigger, action and expiry as painted: the idea keeps them in English (the action's
    // side picks the colour), the picture reads them in the trader's language.
    static QString shownTrigger(const Idea& idea);
    static QString shownAction(const Idea& idea);
    static QString shownExpiry(const Idea& idea);

    TradeIdeaWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    void refreshFeeds();
    void recompute();
    const QList<Idea>& ranked() const { return m_ranked; }
    const QList<Idea>& heldGapperIdeas() const { return m_gapperIdeas; }
    const QList<Idea>& heldEarningsIdeas() const { return m_earningsIdeas; }
    QString gappersError() const { return m_gappersError; }
    QString earningsError() const { return m_earningsError; }
    int listTop() const { return m_listTop; }
    int rowHeight() const { return m_rowHeight; }

public slots:
    void onTick();
    void onGappersFetched(const QByteArray& body);
    void onEarningsFetched(const QByteArray& body);

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& painter, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    QTimer* m_timer = nullptr;
    PanelDataFetcher* m_moversFetcher = nullptr;
    PanelDataFetcher* m_earningsFetcher = nullptr;
    QList<Idea> m_ranked;
    QList<Idea> m_gapperIdeas;
    QList<Idea> m_earningsIdeas;
    int m_tickCounter = 0;
    QString m_gappersError;
    QString m_earningsError;
    int m_listTop = 0;
    int m_rowHeight = 0;
};

} // namespace quorvane
