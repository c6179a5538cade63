// What the window's self-test hooks read and drive on floors above the shell: each subsystem
// fills the readers of its own surfaces from its own folder. An empty reader is a surface this
// build does not have, and its hook answers with the missing-surface value.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "market/GexLevel.h"

class QWidget;

namespace quorvane {

class AppCore;
class ShellHost;

class TestHookSources : public QObject {
    Q_OBJECT
public:
    explicit TestHookSources(AppCore* core);
    static TestHookSources& of(AppCore& core);
    static TestHookSources* find(const AppCore* core);

    // A chart panel (the primary or an extra chart's widget): its gamma levels, its gamma
    // overlay switch and the last trade it shows.
    std::function<int(QWidget* chart)> chartGexLevelCount;
    std::function<bool(QWidget* chart)> chartGexEnabled;
    std::function<double(QWidget* chart)> chartLastTrade;

    // The window's gamma-level cache: store a symbol's levels as given and fan them out; the
    // count of levels under a symbol's gamma key (none when the symbol has no gamma key).
    std::function<void(ShellHost& window, const QString& symbol, const QList<RavozivGexLevel>& levels)> injectGex;
    std::function<std::optional<int>(ShellHost& window, const QString& symbol)> gexCacheLevelCount;

    // The footprint (tpo false) or TPO window of the window, when it has one.
    struct FlowReading {
        int gexLevels = 0;
        bool gexEnabled = false;
        QString symbol;
    };
    std::function<std::optional<FlowReading>(ShellHost& window, bool tpo)> flowWindow;
    std::function<void(ShellHost& window)> revealFootprint;

    // The Overview panel's symbols, when the panel exists.
    std::function<std::optional<QList<QString>>(ShellHost& window)> overviewSymbols;

    // The chat's command intents (opening a chart, routing a preset): true when one took the
    // text and its answer went into the chat's transcript.
    std::function<bool(ShellHost& window, const QString& text)> submitChatText;
};

} // namespace quorvane
