// A divider inside a panel (a table beside its editor, a tree beside its page) where the trader
// left it, kept across a quit and a new start under a settings key of the panel's own.
#pragma once

class QSplitter;
class QString;

namespace quorvane {

// Call once the splitter holds its parts and its opening sizes are set: the stored sizes are put
// over them as shares, and every drag of the trader's is stored. A part he collapsed comes back
// collapsed where the splitter lets it collapse. A stored value that does not fit the splitter
// (another build's parts, a torn value) leaves the opening sizes.
void keepSplitterSizes(QSplitter* splitter, const QString& key);

} // namespace quorvane
