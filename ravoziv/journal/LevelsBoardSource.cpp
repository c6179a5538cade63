// The levels board's source; see LevelsBoardSource.h.
#include "journal/LevelsBoardSource.h"

namespace quorvane {

namespace {

LevelsBoardSource& lbsSource() {
    static LevelsBoardSource source;
    return source;
}

} // namespace

void setLevelsBoardSource(LevelsBoardSource source) { lbsSource() = std::move(source); }

LevelsBoardData levelsBoardData() { return lbsSource() ? lbsSource()() : LevelsBoardData{}; }

} // namespace quorvane
