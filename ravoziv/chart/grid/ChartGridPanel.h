// Several charts at once, laid out by a template picked from a row of buttons (one chart up to
// a wall of eighteen). Panes keep their own symbol and studies and share the panel's timeframe,
// theme and overlay settings; panes of one link group follow each other's symbol and crosshair.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

#include "chart/ChartTheme.h"
#include "data/TradeTick.h"

class QJsonObject;
class QSplitter;

namespace quorvane {

class ChartParts;
class ChartLinkBus;
class EngineHandle;

class ChartGridPanel : public QWidget {
    Q_OBJECT
public:
    enum GridTemplate : int {
        Single = 0,
        TwoHorizontal = 1,
        TwoVertical = 2,
        Three = 3,
        TwoByTwo = 4,
        ThreeByTwo = 5,
        SixByThree = 6,
    };
    // The button label and pane count of a template; values outside the table count as one pane.
    static const char* templateLabel(int t);
    static int templatePaneCount(int t);
    // The symbol a pane made at this index starts on.
    static QString defaultPaneSymbol(int index);

    ChartGridPanel(EngineHandle* engine, QWidget* parent = nullptr);
    ~ChartGridPanel() override;

    void applyTemplate(int t);
    int gridTemplate() const { return m_gridTemplate; }
    ChartParts* pane(int index) const;
    int paneCount() const { return int(m_panes.size()); }
    // The symbols the panes show, each once.
    QSet<QString> paneSymbols() const;
    ChartParts* activePane() const { return m_activePane; }
    QSplitter* tree() const { return m_tree; }
    // The tree's dividers, the outer splitter first and then its rows or columns in order.
    QList<QSplitter*> splitters() const;
    ChartLinkBus* linkBus() const { return m_linkBus; }
    QString timeframe() const { return m_timeframe; }
    const ChartTheme& chartTheme() const { return m_theme; }

    QByteArray serializeStudies() const;
    void restoreStudies(const QByteArray& bytes);
    // What the trader arranged besides the studies: the template, the pane on which the active
    // symbol lands, each pane's symbol, timeframe and link group, and where the dividers stand.
    QJsonObject saveLayout() const;
    // Applies a saved arrangement; a missing or wrong-typed field leaves that part as it is.
    // False when there is nothing to apply.
    bool restoreLayout(const QJsonObject& saved);
    void applySymbols(const QStringList& symbols);
    // Hands every pane, those there now and those a later template makes, to `wire`: what the
    // window connects to each chart it shows.
    void wireEveryPane(std::function<void(ChartParts*)> wire);

public slots:
    void setActiveSymbol(const QString& symbol);
    void setActiveTimeframe(const QString& tf);
    void applyTimeframeToAll(const QString& tf);
    void setChartTheme(const ChartTheme& theme);
    void onDisplayClockChanged();
    void noteOlderHistoryResult(const QString& symbol, const QString& timeframe, int count);
    void onLiveTrades(const quorvane::TradeTickList& trades);

signals:
    void activeSymbolChanged(const QString& symbol);
    void historyRequested(const QString& symbol, const QString& timeframe);
    void olderHistoryRequested(const QString& symbol, const QString& timeframe, qint64 beforeSec);
    // A pane moved to another symbol, or panes came or went with a template.
    void paneSymbolsChanged();

private:
    ChartParts* makePane(const QString& symbol);
    void wirePane(ChartParts* pane);
    QSplitter* buildTree(int t);
    void makeActive(ChartParts* pane);
    void giveTheme(ChartParts* pane) const;

    EngineHandle* m_engine;
    QWidget* m_paneHost = nullptr;
    QSplitter* m_tree = nullptr;
    std::vector<ChartParts*> m_panes;
    ChartParts* m_activePane = nullptr;
    ChartLinkBus* m_linkBus = nullptr;
    int m_gridTemplate = TwoByTwo;
    QString m_timeframe = QStringLiteral("1m");
    ChartTheme m_theme;
    std::function<void(ChartParts*)> m_wirePane;
    // The divider sizes last restored, kept for the next save while the tree was never laid out.
    QJsonArray m_restoredSplits;
    // While the panel itself asks every pane for history, the panes' own identical requests
    // are not relayed: one request per pane reaches the fetcher.
    bool m_askingAll = false;
};

} // namespace quorvane
