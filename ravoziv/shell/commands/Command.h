// A named action of the terminal: what the palette lists, hotkeys bind and every other
// launcher (MIDI deck, voice, mnemonic bar) runs by id through the command registry.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace quorvane {

// Commands that open a panel carry this prefix before the panel's key.
inline constexpr QLatin1String kPanelCommandPrefix("view.panel.");

struct Command {
    QString id;       // dotted lower camel case, unique in the registry
    QString title;    // "Area: Action"; search and translation treat the halves separately
    QString category; // groups the listing
    QString shortcut; // default key sequence text, or empty
    std::function<void()> action;
};

enum class SearchScope : int {
    All = 0,
    Panels = 1, // ids beginning with "view.panel." (case-sensitive)
};

// One hit of the ranked search: the command, its score (higher is better) and the positions
// of the title characters the query matched, as UTF-16 indices into the full title.
struct RankedCommand {
    Command command;
    double score = 0.0;
    QList<int> spans;
};

} // namespace quorvane
