// A caption whose text changes many times a second (the feed lamp's drain time) without asking
// its bar for a new layout each time, nor repainting more often than a trader can read it.
#pragma once

#include <QtGlobal>

class QLabel;
class QString;

namespace quorvane {

// Sets the text and fixes the label's size to it. A label whose size may change asks its
// parent's layout to run again at every new text, and a status bar lays out and repaints all of
// itself for it; a label of fixed size repaints alone, and asks for a layout only when the new
// text needs another size (a figure with one more digit, a word in another language). A figure
// still waiting to be shown by setPacedCaption is dropped: this text is newer.
void setSteadyCaption(QLabel* label, const QString& text);

// The same for a figure that comes far more often than it can be read: it shows at once when the
// label's last paced figure is at least `intervalMs` old, and otherwise the newest one shows
// when that interval is up. A transparent label repaints the widgets under it too, so each
// figure not shown saves a repaint of the bar and the window behind it.
void setPacedCaption(QLabel* label, const QString& text, int intervalMs);

// How many new texts took the room their label had without the label laying them out for its
// size: a figure differing from the last in its digits alone, in a font laying digits alike.
quint64& captionHintsSpared();

} // namespace quorvane
