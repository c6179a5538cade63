// See JournalTagNames.h.
#include "journal/JournalTagNames.h"

#include "core/Translation.h"

namespace quorvane {

namespace {

// The seeded tags (JournalDb::defaultTaxonomy, then the gallery's) with their sense: "Breakout" the setup is not
// the chart's breakout signal, "Neutral" the mood not the bias, "Chop" the day's context.
constexpr struct {
    const char* name;
    const char* senseKey;
} kSeededTags[] = {
    {"Breakout", "Breakout (journal setup tag)"},
    {"Pullback", "Pullback (journal setup tag)"},
    {"Reversal", "Reversal (journal setup tag)"},
    {"Range Fade", "Range Fade (journal setup tag)"},
    {"Trend Follow", "Trend Follow (journal setup tag)"},
    {"News Play", "News Play (journal setup tag)"},
    {"Chased", "Chased (journal mistake tag)"},
    {"Early Entry", "Early Entry (journal mistake tag)"},
    {"Late Exit", "Late Exit (journal mistake tag)"},
    {"Oversized", "Oversized (journal mistake tag)"},
    {"Moved Stop", "Moved Stop (journal mistake tag)"},
    {"Revenge Trade", "Revenge Trade (journal mistake tag)"},
    {"Confident", "Confident (journal emotion tag)"},
    {"Neutral", "Neutral (journal emotion tag)"},
    {"Fearful", "Fearful (journal emotion tag)"},
    {"FOMO", "FOMO (journal emotion tag)"},
    {"Tilt", "Tilt (journal emotion tag)"},
    {"Trend Day", "Trend Day (journal context tag)"},
    {"Chop", "Chop (journal context tag)"},
    {"High Vol", "High Vol (journal context tag)"},
    {"News Day", "News Day (journal context tag)"},
    // The context tags the gallery makes on first use from what a round trip proves.
    {"Gave it back", "Gave it back (journal context tag)"},
    {"At my level", "At my level (journal context tag)"},
    {"Into the wall", "Into the wall (journal context tag)"},
};

} // namespace

bool isSeededTagName(const QString& stored) {
    for (const auto& t : kSeededTags)
        if (stored == QLatin1String(t.name))
            return true;
    return false;
}

QString shownTagName(const QString& stored) {
    for (const auto& t : kSeededTags)
        if (stored == QLatin1String(t.name))
            return trSense(stored, QString::fromLatin1(t.senseKey));
    return stored;
}

} // namespace quorvane
