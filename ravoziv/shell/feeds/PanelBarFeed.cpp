// The panels' asks of the window's bar feed; see PanelBarFeed.h.
#include "shell/feeds/PanelBarFeed.h"

#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

#include "data/feeds/BarFeed.h"
#include "shell/ShellHost.h"
#include "shell/feeds/WindowFeeds.h"

namespace quorvane {

std::function<void()> askBarFeedFor(ShellHost& window, QWidget* panel, NamedSymbols symbols, RunAgain runAgain) {
    WindowFeeds* feeds = WindowFeeds::of(&window);
    BarFeed* feed = feeds ? feeds->barFeed() : nullptr;
    if (!feed || !panel || !symbols)
        return {};
    // Each symbol is asked once per panel: once asked, the feed keeps it in its universe and
    // refreshes it with the rest, so a window's five-second recompute asks nothing again.
    auto asked = std::make_shared<QSet<QString>>();
    QPointer<BarFeed> guard(feed);
    const auto ask = [guard, symbols, asked] {
        if (!guard)
            return;
        for (const QString& raw : symbols()) {
            const QString symbol = raw.trimmed();
            if (symbol.isEmpty() || asked->contains(symbol))
                continue;
            asked->insert(symbol);
            guard->ensureSymbol(symbol);
        }
    };
    ask();
    // The panel's own handler of an edited field was connected first, so by the time this one
    // runs the panel has taken the new symbol. A field filled in for the trader (a stat-arb row
    // opening the spread chart on its pair) is asked for at once; one being typed, when done.
    for (QLineEdit* field : panel->findChildren<QLineEdit*>()) {
        QObject::connect(field, &QLineEdit::editingFinished, panel, ask);
        QObject::connect(field, &QLineEdit::textChanged, panel, [field, ask] {
            if (!field->hasFocus())
                ask();
        });
    }
    if (runAgain)
        QObject::connect(feed, &BarFeed::barsIngested, panel, [symbols, runAgain](const QString& symbol, int) {
            if (symbols().contains(symbol))
                runAgain();
        });
    return ask;
}

} // namespace quorvane
