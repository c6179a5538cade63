// The window's side of the wall layout store and the MIDI deck: the store made over the
// window's dock manager (so stored layouts have their commands from the start), and the deck
// loaded with the window's trade gate, its fired commands in the status bar and its refusals
// and dead-man releases as toasts.
#pragma once

#include <QString>

class QObject;
class QWidget;

namespace quorvane {

class ShellHost;
class MidiDeck;
class WallLayoutManager;

// Creates the window's store (a child of the window) and registers one command per stored
// layout; every capture, rename or delete rebuilds the window's key map.
WallLayoutManager* installWallLayouts(ShellHost& window);
WallLayoutManager* wallLayoutsOf(const ShellHost& window);

// True when `object` sits inside a game film: its ladder trades the film's own book on the
// tape's clock, so its arming never stands for the window's trading.
bool insideGameFilm(const QObject* object);

// True when at least one depth ladder below root is armed and is not part of a game film;
// otherwise the reason says to arm one. The command id plays no part.
bool windowTradeGate(const QWidget* root, QString* reason);

void installMidiDeck(ShellHost& window, MidiDeck& deck);

} // namespace quorvane
