// The bar feed behind the windows that read the engine's bars of the symbols they name (the
// quant and analytics windows, the spread chart): the engine holds a symbol's bars only once the
// window's bar feed has fetched them. A window opened on symbols outside the feed's start-up
// universe (the two-leg defaults, a typed leg or basket, a scanner's fixed pairs) asks the feed
// for them when it opens and after every edit of a symbol field, and runs again when the bars of
// one of its symbols arrive, so it computes without a second edit. A typed leg is fetched like a
// chosen one.
#pragma once

#include <QStringList>

#include <functional>

class QWidget;

namespace quorvane {

class ShellHost;

// The symbols the panel reads now (blank ones are skipped) and how it runs again.
using NamedSymbols = std::function<QStringList()>;
using RunAgain = std::function<void()>;

// Without a bar feed in the window (a bare core) nothing is asked and nothing is wired. Returns
// the ask (empty without a feed), for a panel whose symbols change by other roads than its
// fields (the open book's underlyings).
std::function<void()> askBarFeedFor(ShellHost& window, QWidget* panel, NamedSymbols symbols, RunAgain runAgain);

} // namespace quorvane
