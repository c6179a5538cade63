// The tools and dialogs the window opens over itself: the message monitor, the film room, the
// preferences, the chart's research tools, the co-pilot's chat, the evaluation gym and the help
// dialogs. The main window implements it; each call hands over to the subsystem that owns the
// tool, so a caller needs neither the window nor that subsystem.
#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace quorvane {

class ChartParts;

class WindowTools {
public:
    // Everything the terminal said this session, in a new non-modal monitor.
    virtual void showMessageMonitor() = 0;
    // A game film (sim false) or a sim gym drill of a past window in a floating dock of its
    // own, started at once; makeFilmDock builds the dock and answers its film window without
    // starting it (null while the film room is not there).
    virtual void openGameFilm(const QString& symbol, qint64 fromMs, qint64 toMs, bool sim, const QString& caption,
                              bool blind, qint64 referenceTradeId) = 0;
    virtual QWidget* makeFilmDock(const QString& symbol, bool sim, const QString& title, bool blind,
                                  qint64 referenceTradeId) = 0;
    // The preferences dialog at the tab of that title (empty: its first tab), run modally.
    virtual void openPreferencesDialog(const QString& tab = QString()) = 0;
    // The chart's research tools, each in one floating dock created on first use.
    virtual void openPatternMemory(const QString& symbol, qint64 timeMs, const QString& caption) = 0;
    virtual void openWindTunnel(ChartParts* chart, quint64 studyId) = 0;
    // The wind tunnel for a study of the primary chart, asking which when it carries several.
    virtual void onOpenWindTunnel() = 0;
    virtual void openChatWindow() = 0;
    virtual void onOpenEvalGym() = 0;
    virtual void onShowCommandPalette() = 0;
    virtual void onShowHotkeyCheatSheet() = 0;
    virtual void onShowSymbolSwitcher() = 0;

protected:
    ~WindowTools() = default;
};

} // namespace quorvane
