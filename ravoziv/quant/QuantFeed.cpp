// The quant windows' asks of the bar feed; see QuantFeed.h.
#include "quant/QuantFeed.h"

#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

#include "data/feeds/BarFeed.h"
#include "shell/MainShellWindow.h"
#include "shell/feeds/WindowFeeds.h"

namespace quorvane {

void askBarFeedFor(MainShellWindow& window, QWidget* panel, NamedSymbols symbols, RunAgain runAgain) {
    WindowFeeds* feeds = WindowFeeds::of(&window);
    BarFeed* feed = feeds ? feeds->barFeed() : nullptr;
    if (!feed || !panel || !symbols)
        return;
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
    // runs the panel has taken the new symbol.
    for (QLineEdit* field : panel->findChildren<QLineEdit*>())
        QObject::connect(field, &QLineEdit::editingFinished, panel, ask);
    if (runAgain)
        QObject::connect(feed, &BarFeed::barsIngested, panel, [symbols, runAgain](const QString& symbol, int) {
            if (symbols().contains(symbol))
                runAgain();
        });
}

} // namespace quorvane
