// The names of the journal's own tags as the trader reads them. The journal stores a tag by its
// English name (a book, an export and a restore must read the same tag in every language), and a
// tag the trader named himself is shown as he wrote it; only the tags the journal seeds read in
// the trader's language.
#pragma once

#include <QString>

namespace quorvane {

// The stored name of a tag as painted: a seeded tag's translation, any other name unchanged.
QString shownTagName(const QString& stored);
// Whether the name is one the journal seeds (exact, case-sensitive: a tag renamed to "breakout"
// is the trader's own word).
bool isSeededTagName(const QString& stored);

} // namespace quorvane
