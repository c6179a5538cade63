// What the built-in action commands act on, when it lives on a floor above the shell: the main
// chart's operations, the panel operations per panel class, the ladder's keyboard operations
// and the window operations of later subsystems. A subsystem fills its hooks from its own folder
// (or the entry does, for panels whose folders do not fill them); a hook nobody filled leaves
// its command with the failure handling of its target being absent.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace quorvane {

class AppCore;
class ChartParts;
class ShellHost;
struct ChartTheme;

class ActionTargets : public QObject {
    Q_OBJECT
public:
    // The core's table, made on first use as a child of the core.
    static ActionTargets& of(AppCore& core);
    static ActionTargets* find(const AppCore* core);

    // The main chart: the canvas of the window's chart dock.
    std::function<QString(QWidget* chart)> chartSymbol;
    std::function<QString(QWidget* chart)> chartTimeframe;
    std::function<void(QWidget* chart, const QString& timeframe)> chartSetTimeframe;
    std::function<void(QWidget* chart, int tool)> chartSetDrawTool;
    std::function<void(QWidget* chart, bool locked)> chartSetScaleLocked;
    std::function<void(QWidget* chart)> chartResetView;
    std::function<void(QWidget* chart)> chartCopySnapshot;
    // The chart's studies as a study template document; empty when it carries none.
    std::function<QByteArray(QWidget* chart)> chartExportStudyTemplate;
    std::function<bool(QWidget* chart, const QByteArray& bytes, QString* error)> chartImportStudyTemplate;
    // A company's events on the chart under one source key ("insider", "buyback", "inst13f"):
    // start and end in ms (an end of 0 for a single day) and the kind of event; an empty list
    // takes that key's events off and leaves the other keys as they are.
    struct FilingMark {
        qint64 startMs = 0;
        qint64 endMs = 0;
        int kind = 0; // 0 insider buy, 1 insider sale, 2 buyback, 3 and 4 holdings up and down
    };
    std::function<void(QWidget* chart, const QString& key, const QList<FilingMark>& marks)> chartFilingEvents;
    // The order entries of the primary chart's menu (symbol, buy, price, stop): the trading side
    // takes them; while nobody does, the chart offers none.
    std::function<void(ShellHost& window, const QString& symbol, bool buy, double price, bool stop)> chartOrder;

    // A working paper order drawn on the primary chart, cancelled (a click on its handle) or
    // dragged to a new price by the trader, with the chart's symbol: the paper side takes them
    // while the window has a paper book; true when the book did. A move the book took is also
    // a move for the vitals (orderMoved).
    std::function<bool(ShellHost& window, const QString& symbol, quint64 orderId)> chartCancelOrder;
    std::function<bool(ShellHost& window, const QString& symbol, quint64 orderId, double price)> chartMoveOrder;

    // A rule hit from outside the alerts (a scanner's) for the window's alert log, with what the
    // voice calls it (empty: the detail): the alerts side takes it; while nobody does, the hit is
    // dropped.
    std::function<void(ShellHost& window, const QString& symbol, const QString& detail, const QString& spoken)>
        externalAlert;

    // A line of the automated desk's log ("Desk: " already in front) for the co-pilot dock's
    // transcript, as a plain time-stamped line: the co-pilot takes it; while nobody does, the
    // line goes to the log alone.
    std::function<void(ShellHost& window, const QString& line)> deskLogLine;

    // A working order moved by the trader's hand on a ladder or chart, by symbol: the cockpit
    // vitals count it; while nobody does, a move is only a move.
    std::function<void(ShellHost& window, const QString& symbol)> orderMoved;

    // "panel." commands by id: the class the focused dock's panel must be, and what to do on it.
    struct PanelAction {
        QByteArray className;
        std::function<void(QWidget* panel)> run;
    };
    QHash<QString, PanelAction> panelActions;
    // The panel classes the "panel." commands test for, when no hook says otherwise.
    static QByteArray panelClassFor(const QString& commandId);

    // "trade.dom." commands by id, on the ladder found in the focus chain.
    QHash<QString, std::function<void(QWidget* ladder)>> ladderActions;

    // The film room: a game film or a sim gym drill in a floating dock of its own (symbol,
    // window, sim, caption, blind, the journal trade to re-trade); the film side takes them.
    std::function<void(ShellHost& window, const QString& symbol, qint64 fromMs, qint64 toMs, bool sim,
                       const QString& caption, bool blind, qint64 referenceTradeId)>
        openGameFilm;
    // The film dock alone, not yet started: its film window.
    std::function<QWidget*(ShellHost& window, const QString& symbol, bool sim, const QString& title, bool blind,
                           qint64 referenceTradeId)>
        makeFilmDock;

    // The preferences dialog, opened at the tab of that title (empty: its first tab) and run
    // modally; the preferences side takes it.
    std::function<void(ShellHost& window, const QString& tab)> openPreferencesDialog;
    // The same dialog shown without waiting (the translator's widget report reads its texts
    // while it is open), deleting itself when closed; it returns the dialog.
    std::function<QWidget*(ShellHost& window)> showPreferencesDialog;
    // Makes the theme the window's chart theme and hands it to every chart and themed panel that
    // follows it (a chart with a theme of its own keeps that); the chart side takes it.
    std::function<void(ShellHost& window, const ChartTheme& theme)> applyGlobalChartTheme;
    // The chart's research tools, each in one floating dock of the window: the pattern memory
    // asked about a symbol at a moment (ms) with the caption of the bar it came from, and the
    // wind tunnel aimed at one study (its instance id) of a chart.
    std::function<void(ShellHost& window, const QString& symbol, qint64 timeMs, const QString& caption)>
        openPatternMemory;
    std::function<void(ShellHost& window, ChartParts* chart, quint64 studyId)> openWindTunnel;

    // Window operations of later subsystems, by command id ("journal.simGym", ...).
    QHash<QString, std::function<void(ShellHost&)>> windowActions;

private:
    explicit ActionTargets(QObject* parent);
};

} // namespace quorvane
