// A caption whose text changes many times a second (the feed lamp's drain time) without asking
// its bar for a new layout each time.
#pragma once

class QLabel;
class QString;

namespace quorvane {

// Sets the text and fixes the label's size, which only ever grows, to the room the widest text
// so far has needed (a larger font or a longer word in another language widens it again at its
// next text). A label whose size may change asks its parent's layout to run again at every new
// text, and a status bar lays out and repaints all of itself for it; a label of fixed size
// repaints alone.
void setSteadyCaption(QLabel* label, const QString& text);

} // namespace quorvane
