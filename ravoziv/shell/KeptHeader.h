// A table's columns as the trader arranged them (widths, order, the column sorted by), kept
// across a quit and a new start under a settings key of the table's own.
#pragma once

class QHeaderView;
class QString;

namespace quorvane {

// Call once the header's model is set and its opening widths and sort are in place: a stored
// arrangement is put over them, and every later resize, move or sort is stored. A stored state
// the header refuses (another build's columns, a torn value) leaves the opening arrangement.
void keepHeaderLayout(QHeaderView* header, const QString& key);

} // namespace quorvane
