// A caption whose text changes many times a second (the feed lamp's drain time) without asking
// its bar for a new layout each time.
#pragma once

class QLabel;
class QString;

namespace quorvane {

// Sets the text and fixes the label's size to it. A label whose size may change asks its
// parent's layout to run again at every new text, and a status bar lays out and repaints all of
// itself for it; a label of fixed size repaints alone, and asks for a layout only when the new
// text needs another size (a figure with one more digit, a word in another language).
void setSteadyCaption(QLabel* label, const QString& text);

} // namespace quorvane
