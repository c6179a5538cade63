// The wake phrase matcher's forms and the wake word's cost summary, as the trader reads them.
#include <gtest/gtest.h>

#include "voice/WakeWord.h"

using namespace quorvane;

TEST(WakeWordMatch, FormsLeadWordsAndLengths) {
    const struct {
        const char* heard;
        const char* form; // empty: no match
    } rows[] = {
        {"Hey, Quorvane!", "quorvane"},
        {"hey quor vane", "quorvane"},
        {"okay korvane", "korvane"},
        {"hi quorvine", "quorvane"},
        {"HAY   CORVANE", "corvane"},
        {"yo quorvanee", "quorvanee"},
        {"ok quo rev an", "quorevan"},
        {"hey quorvane\u00a0now", ""},
        {"hey", ""},
        {"hey there quorvane", ""},
        {"hey a b c d", ""},
        {"hello quorvane", ""},
        {"hey quorv", ""},
        {"hey quorvanequorv", ""},
        {"hey  qu0rvane", "quorvane"},
        {"\u00e9h quorvane", ""},
        {"hey korvanne", "corvanne"},
        // Words of ordinary speech whose letters run together come near a form ("corevane" is one
        // letter from "corvane"): only a name heard as one word is matched by its nearness.
        {"hey core vane", ""},
        {"hey core vain", ""},
        {"okay corn vane", ""},
        {"hi cor vane", "corvane"},
    };
    for (const auto& r : rows) {
        QString form;
        const bool hit = WakeWord::matchesWakePhrase(QString::fromUtf8(r.heard), &form);
        EXPECT_EQ(hit, *r.form != 0) << r.heard;
        if (hit)
            EXPECT_EQ(form.toStdString(), r.form) << r.heard;
    }
    EXPECT_EQ(WakeWord::normalizeForMatch("  Hey,\tQuorvane!\u00a0\u2003ok  "), "hey quorvane ok");
    EXPECT_EQ(WakeWord::normalizeForMatch(QString::fromUtf8("Caf\u00c9 42")), QString::fromUtf8("caf\u00e9"));
    EXPECT_EQ(WakeWord::phraseDisplay(), "Hey Quorvane");
    EXPECT_EQ(WakeWord::leadWords().size(), 6);
    EXPECT_EQ(WakeWord::acceptedNameForms().size(), 11);
}

TEST(WakeWordMatch, CostSummary) {
    const QString tail =
        ". Wall time inside the gate, not CPU; excludes the OS capture thread, which this cannot measure.";
    WakeWordStats s;
    EXPECT_EQ(s.summary(),
              "Cost: not measured yet (no audio sampled); no probe has run (nothing reached the recognizer)" + tail);
    s.chunks = 50;
    EXPECT_EQ(s.summary(), "Cost: still sampling (50 of the 100 chunks a gate figure needs); no probe has run (nothing "
                           "reached the recognizer)" +
                               tail);
    s.chunks = 300;
    s.armedMs = 30000;
    s.gateNs = 3'000'000;
    s.probesSent = 3;
    EXPECT_EQ(s.summary(),
              "Gate 0.010% of armed wall time over 30 s (n=300 chunks); 3 probe(s) sent, none returned yet" + tail);
    s.probesReturned = 2;
    s.probeMsTotal = 901;
    s.probeMsMax = 600;
    s.wakes = 1;
    s.budgetRefused = 4;
    s.dictationHeld = 2;
    EXPECT_EQ(s.summary(),
              "Gate 0.010% of armed wall time over 30 s (n=300 chunks); 3 probe(s), 2 returned at 450 ms mean "
              "/ 600 ms max, 1 wake(s); 4 refused by the per-minute budget; 2 candidate(s) refused while your "
              "own dictation was still decoding" +
                  tail);
}
