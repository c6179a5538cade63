// A table's columns as the trader arranged them (widths, order, the column sorted by), kept
// across a quit and a new start under a settings key of the table's own.
#pragma once

class QHeaderView;
class QString;

namespace quorvane {

enum class KeptColumns {
    // The header's whole state: the widths the trader dragged, the order, the sort.
    Arrangement,
    // The column sorted by and its direction only, for a table that sizes its own columns to
    // what they show: its widths are its own, not the trader's.
    SortOnly,
};

// Call once the header's model is set and its opening widths and sort are in place: what is
// stored is put over them, and every later change of it is stored, with the burst of writes the
// turn makes. A stored value the header cannot take (another build's columns, a torn value)
// leaves the opening arrangement.
void keepHeaderLayout(QHeaderView* header, const QString& key, KeptColumns kept = KeptColumns::Arrangement);

} // namespace quorvane
