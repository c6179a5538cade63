/*
 * Keeps fixed English lines in two static tables and answers lookups by scanning them. Day-arc ids
 * may repeat, so one mark yields several variants, while a milestone id yields a single line. The
 * functions that list everything read the same tables as the lookups, so the two can't drift apart
 * as rows change. There is no mutable state and no required call order, and each call builds a
 * fresh result.
 */
#include "voice/VoiceLines.h"

namespace quorvane {

namespace {

// Both pointers refer to string literals, so rows own nothing and stay valid for the whole run.
// Ids are read as Latin-1 and lines as UTF-8, so only the line may hold non-ASCII text.
struct Row {
    const char* id;
    const char* line;
};

// Rows sharing an id are the variants of one mark, and their order here is the order callers
// receive. PRE has three rows, SETTLEMENT has one.
const Row kDayArc[] = {
    {"PRE", "Pre-market's breathing. Cash opens soon."},
    {"PRE", "Early tape only. Thin liquidity, wide spreads."},
    {"PRE", "The overnight session is running. Get your levels set."},
    {"RTH_AM", "Good morning. The bridge is lit and the book is open."},
    {"RTH_AM", "Morning. Systems are warm and the tape is live."},
    {"RTH_AM", "Cash is open. Here we go."},
    {"LUNCH", "Lunch hour. The pit's gone quiet and liquidity's thinning."},
    {"LUNCH", "Midday lull. Size is stepping back."},
    {"LAST_HOUR", "Last hour. This is where the day gets decided."},
    {"LAST_HOUR", "Into the final hour. Watch the close."},
    {"POST", "New York's closed. The session's logged."},
    {"POST", "That's the bell. The day is done."},
    {"POST", "Books are flat. Go review the film."},
    {"SETTLEMENT", "Settlement's in. That's the official mark."},
    {"AFTER_HOURS", "After hours now. Only the overnight tape runs."},
    {"WEEKEND", "Markets are closed for the weekend. Rest up."},
    {"HOLIDAY", "US cash markets are closed today. The walls are yesterday's, and the futures tape runs thin."},
    {"GLOBEX_OPEN", "Globex is back. The futures tape reopens and the overnight session starts here."},
    {"GLOBEX_OPEN", "Evening. The reopen is in and the first half hour sets the tone for the night."},
    {"GLOBEX_OPEN", "Futures are live again. Thin for now, and the range has not been drawn yet."},
    {"GLOBEX_RANGE", "The opening range is set. That is the night's first real level."},
    {"GLOBEX_RANGE", "Globex has drawn its range. Both edges are on the board now."},
    {"ASIA", "Asia has the tape now. Most nights this is a range, and the edges are where it matters."},
    {"ASIA", "Asia session. Quieter book, so it takes less to move the price."},
    {"ASIA", "Overnight and running. Nothing here has to be traded, but the levels still form."},
    {"LONDON", "Good morning from London. Europe is at the desk and the volume steps up from here."},
    {"LONDON", "London is open. This is where the overnight range usually gets tested."},
    {"LONDON", "Morning. London has the tape, and the American session is still hours away."},
    {"US_PRE", "The US pre-market is open. Cash follows in a few hours."},
    {"US_PRE", "American pre-market only. Thin liquidity, wide spreads."},
    {"US_PRE", "US early tape. Europe has been trading for hours, so get your levels set."},
};

// A second list that has to be kept in step with the ids in kDayArc. A row whose id is absent here
// is still found by dayArcVariants but drops out of allDayArcLines; a mark without rows is listed
// yet has no variants.
const char* const kMarks[] = {"PRE",     "RTH_AM",      "LUNCH",        "LAST_HOUR", "POST",
                              "SETTLEMENT", "AFTER_HOURS", "WEEKEND",   "HOLIDAY",   "GLOBEX_OPEN",
                              "GLOBEX_RANGE", "ASIA",      "LONDON",       "US_PRE"};

// Ids must stay unique here, unlike in kDayArc: milestoneLine stops at the first match, so a
// second row with the same id would be listed by allMilestoneLines but never returned by id.
const Row kMilestones[] = {
    {"mile_one_r", "That's one R."},
    {"mile_two_r", "Two R on that one."},
    {"mile_three_r", "Three R. Clean trade."},
    {"mile_green_day", "You're green on the day."},
    {"mile_back_to_even", "Back to even."},
    {"mile_new_high", "New equity high on the session."},
    {"mile_recovered", "You've dug out of the drawdown."},
    {"mile_first_win", "First green trade of the day."},
    {"mile_streak_three", "That's three winners in a row."},
    {"mile_scratch_day", "Flat day. No harm done."},
    {"mile_target_run", "Full target run. Nicely done."},
    {"mile_stopped_small", "Stopped for a small one. Move on."},
};

} // namespace

namespace arcvoice {

QStringList dayArcMarkIds() {
    QStringList out;
    for (const char* m : kMarks)
        out << QLatin1String(m);
    return out;
}

// Compares the whole id, case included: "PRE" gives its three lines and none of those under
// "US_PRE", while "pre" gives an empty list.
QStringList dayArcVariants(const QString& markId) {
    QStringList out;
    for (const Row& r : kDayArc)
        if (markId == QLatin1String(r.id))
            out << QString::fromUtf8(r.line);
    return out;
}

// Walks the marks rather than the rows, so the lines come out grouped in kMarks order even if
// kDayArc were shuffled.
QStringList allDayArcLines() {
    QStringList out;
    for (const QString& mark : dayArcMarkIds())
        out << dayArcVariants(mark);
    return out;
}

QStringList milestoneIds() {
    QStringList out;
    for (const Row& r : kMilestones)
        out << QLatin1String(r.id);
    return out;
}

// "mile_two_r" returns "Two R on that one."; an id that matches no row falls through to a null
// string.
QString milestoneLine(const QString& milestoneId) {
    for (const Row& r : kMilestones)
        if (milestoneId == QLatin1String(r.id))
            return QString::fromUtf8(r.line);
    return QString();
}

QStringList allMilestoneLines() {
    QStringList out;
    for (const Row& r : kMilestones)
        out << QString::fromUtf8(r.line);
    return out;
}

} // namespace arcvoice

namespace xmvoice {

// Five of these start in lower case and only continue a sentence; the last one stands alone.
// Punctuation is part of each piece.
QStringList allPieces() {
    return {QStringLiteral("is leading,"),  QStringLiteral("in the last half hour."),
            QStringLiteral("is following it."), QStringLiteral("has come off"),
            QStringLiteral("over the last half hour."), QStringLiteral("It is moving on its own.")};
}

} // namespace xmvoice

} // namespace quorvane
