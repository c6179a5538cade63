// What the recogniser's speaking test and measurement say to the terminal: commands of its real
// phrase table as a trader says them (tickers letter by letter), each with the command and slots it
// must reach, and sentences a trader says to the room that must run nothing.
#pragma once

#include <QList>
#include <QStringList>

namespace quorvane::speechkit {

struct SpokenCommand {
    const char* said;
    const char* command;
    const char* action;
    const char* symbol;    // "" when the phrase names none
    const char* timeframe; // "" when the phrase names none
    bool detached;
};

// Thirty-seven commands: panels by title, by alias and with a symbol, the chart with timeframes,
// the near pairs the recogniser confuses ("dom" and "dollar", "pound" and "bonds"), words only the
// synthesiser could pronounce, and commands that wait for a yes.
const QList<SpokenCommand>& spokenCommands();

// Sixty-four sentences of ordinary speech: talk at the desk, questions, and sentences that share
// words with commands ("close the door please", "stop it").
const QStringList& ordinarySentences();

} // namespace quorvane::speechkit
