// Journal notes by voice: which utterances ask for a note and what the note is, which trade it
// belongs to, and how it joins the notes already there.
#include "voicedesk/JournalDictation.h"

#include <gtest/gtest.h>

using namespace quorvane;

// Runs the three functions of journal_dictation on literal inputs, with no window, clock or
// storage. parse decides whether an utterance asks for a note and hands the note out through an
// optional pointer, pickTarget answers with an index into a list of round-trip trades or -1, and
// appendNote returns the joined text. The tests share no state, so their order does not matter.
TEST(JournalDictation, WhichUtterancesAskForANote) {
    struct Case {
        const char* utterance;
        bool accepted;
        const char* note;
    };
    const Case cases[] = {
        {"Veylor, add this to my journal", true, ""},
        {"hey veylor add this to my journal", true, ""},
        {"Okay Veylor, log this trade in my journal:   held the flip", true, "held the flip"},
        {"Okay, Veylor, log this trade in my journal: held", false, ""},
        {"JOURNAL NOTE the put wall held", true, "the put wall held"},
        {"why I took this trade was the reclaim", true, "why I took this trade was the reclaim"},
        {"why did I take this trade", false, ""},
        {"so log this in my journal please", false, ""},
        {"add it to the journal", false, ""},
        {"write it down in the journal - tape slowed", true, "tape slowed"},
        {"make a note on my last trade: sized too big", true, "sized too big"},
        {"add a journal note to this trade", true, ""},
        {"add to the journal", true, ""},
    };
    for (const Case& c : cases) {
        // The marker is a word and not an empty string because an accepted utterance can carry an
        // empty note. A refusal must leave the caller's string as it was.
        QString note = QStringLiteral("untouched");
        EXPECT_EQ(journal_dictation::parse(QString::fromUtf8(c.utterance), &note), c.accepted) << c.utterance;
        EXPECT_EQ(note, c.accepted ? QString::fromUtf8(c.note) : QStringLiteral("untouched")) << c.utterance;
        EXPECT_EQ(journal_dictation::parse(QString::fromUtf8(c.utterance)), c.accepted) << c.utterance;
    }
}

TEST(JournalDictation, TheTradeANoteBelongsTo) {
    const qint64 dayStart = 1800000000000;
    // A close of 0 means the trade is still open.
    const auto trip = [](const char* account, qint64 open, qint64 close) {
        RoundTripTrade t;
        t.account = QLatin1String(account);
        t.openMs = open;
        t.closeMs = close;
        return t;
    };
    // All four are open and began within the day, so only the account rules them out: SIM in
    // either case, a name beginning with "Replay-", and one of spaces only.
    EXPECT_EQ(journal_dictation::pickTarget({trip("SIM", dayStart + 1, 0), trip("sim", dayStart + 2, 0),
                                             trip("Replay-3", dayStart + 3, 0), trip("  ", dayStart + 4, 0)},
                                            dayStart),
              -1);
    const QList<RoundTripTrade> day{trip("PAPER", dayStart + 1000, dayStart + 5000),
                                    trip("PAPER", dayStart - 604800000, 0),
                                    trip("PAPER", dayStart + 2000, dayStart + 9000)};
    EXPECT_EQ(journal_dictation::pickTarget(day, dayStart), 1) << "an open trade from last week beats today's close";
    // Among closed trades the close at +9000 beats the one at +5000. The index counts in the list
    // passed in, so day[2] comes back as 1.
    EXPECT_EQ(journal_dictation::pickTarget({day[0], day[2]}, dayStart), 1);
    EXPECT_EQ(journal_dictation::pickTarget({trip("PAPER", dayStart - 1, dayStart + 9000)}, dayStart), -1)
        << "opened before the trading day";
    // Equal closes go to the first in the list, even though the second opened later.
    EXPECT_EQ(journal_dictation::pickTarget({trip("LIVE", dayStart + 1, dayStart + 50), trip("LIVE", dayStart + 2, dayStart + 50)},
                                            dayStart),
              0);
    // Two open trades compare by their opening time, and a tie again keeps the first.
    EXPECT_EQ(journal_dictation::pickTarget({trip("LIVE", dayStart + 5, 0), trip("LIVE", dayStart + 5, 0)}, dayStart), 0);
    EXPECT_EQ(journal_dictation::pickTarget({trip("LIVE", dayStart + 5, 0), trip("LIVE", dayStart + 9, 0)}, dayStart), 1);
}

TEST(JournalDictation, NotesJoinWithOneEmptyLine) {
    EXPECT_EQ(journal_dictation::appendNote("  first  ", "  second "), "first\n\nsecond");
    // Joining trims both sides, but a blank addition returns the existing note untouched, outer
    // spaces included.
    EXPECT_EQ(journal_dictation::appendNote("  first  ", "   "), "  first  ");
    EXPECT_EQ(journal_dictation::appendNote("", "  held the flip "), "held the flip");
    EXPECT_EQ(journal_dictation::appendNote("A+ setup", "held the flip"), "A+ setup\n\nheld the flip");
}
