// What each announcement says, its key and tier, the day-arc rotation, translation for the desk
// language (all or nothing), and the line libraries.
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "SquawkKit.h"
#include "core/Translation.h"
#include "voice/CalloutLog.h"
#include "voice/VoiceLines.h"

using namespace quorvane;
using namespace quorvane::squawktest;

namespace {
// What the voice was given for one announcement, "<nothing>" when it said nothing.
template <typename F>
QString say(SquawkRig& rig, F announce) {
    // A visible placeholder lets silent announcements share one table with spoken ones and makes a
    // failure message readable.
    const QString said = rig.say(announce);
    return said.isEmpty() ? QStringLiteral("<nothing>") : said;
}
} // namespace

TEST(CalloutTexts, AnnouncementsSayTheDeskWords) {
    using S = SquawkEngine;
    struct Row {
        const char* name;
        std::function<void(S&)> announce;
        const char* text;
        // The expected tier of the spoken line; -1 marks a row that says nothing, where there is
        // no tier to compare.
        int tier;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The stop and target rows come in pairs: with the flag true, the quantity and price give way
    // to the result in ticks. A result of 0.6 ticks is a scratch, while 1.2 is said as one tick.
    // Market codes work in either case, and a hit's market and text are trimmed first. A blank hit
    // or milestone is silent, but a blank reject still says "Order rejected." A NaN price or tick
    // size silences the whole announcement.
    const Row rows[] = {
        {"stop", [](S& s) { s.announceStopHit("ES", 2, 7248, 0, false, 0); }, "Stop — the S and P, two at seventy-two forty-eight.", 0},
        {"stop flat", [](S& s) { s.announceStopHit("ES", 2, 7248, 0.25, true, -4); }, "You're out. Stop — minus four ticks.", 0},
        {"target", [](S& s) { s.announceTargetHit("nq", 1, 21480, 0, false, 0); }, "Target — the Nasdaq, one at two fourteen eighty.", 0},
        {"target flat", [](S& s) { s.announceTargetHit("NQ", 1, 21480, 0, true, 8); }, "Target — flat the Nasdaq, plus eight ticks.", 0},
        {"scratch", [](S& s) { s.announceFlat("ES", 0.6); }, "Scratched that one.", 0},
        {"flat", [](S& s) { s.announceFlat("ES", 1.2); }, "Flat — the S and P, plus one tick.", 0},
        {"reject", [](S& s) { s.announceReject("CL"); }, "Rejected — crude.", 1},
        {"reject blank", [](S& s) { s.announceReject(""); }, "Order rejected.", 1},
        {"break", [](S& s) { s.announceAlertBreak("es", 7250, 0); }, "ES through seventy-two fifty.", 1},
        {"hit", [](S& s) { s.announceHit(" nq ", " call wall "); }, "NQ — call wall.", 1},
        {"hit market", [](S& s) { s.announceHit("", "VIX spike"); }, "VIX spike.", 1},
        {"hit blank", [](S& s) { s.announceHit("ES", "   "); }, "<nothing>", -1},
        {"alert set", [](S& s) { s.announceAlertSet("gc", 2345.6, true, 0); }, "Alert set — GC twenty-three forty-five point six.", 2},
        {"feed dropped", [](S& s) { s.announceFeedState("ibkr", 1); }, "IBKR dropped.", 1},
        {"feed back", [](S& s) { s.announceFeedState("ibkr", 2); }, "IBKR reconnected.", 1},
        {"feed other", [](S& s) { s.announceFeedState("ibkr", 7); }, "IBKR connected.", 1},
        {"session line", [](S& s) { s.announceSessionMark(QStringLiteral("Lunch.")); }, "Lunch.", 2},
        {"milestone", [](S& s) { s.announceMilestone("mile_one_r", "  That's one R. "); }, "That's one R.", 2},
        {"milestone blank", [](S& s) { s.announceMilestone("mile_one_r", "  "); }, "<nothing>", -1},
        {"watch", [](S& s) { s.announceShipWatch("econ", "es", "CPI in five.", S::P1); }, "CPI in five.", 1},
        {"nan fill", [nan](S& s) { s.announceFill("ES", true, 1, nan, 0.25); }, "<nothing>", -1},
        {"nan tick", [nan](S& s) { s.announceAlertBreak("ES", 7250, nan); }, "<nothing>", -1},
    };
    for (const Row& r : rows) {
        // A fresh rig for each row keeps the wording rotation and the merging of close
        // announcements from carrying over into the next one.
        SquawkRig rig;
        EXPECT_EQ(say(rig, r.announce), QString::fromUtf8(r.text)) << r.name;
        // The text check above does not stop the test, so the emptiness guard is needed: back() on
        // an empty list is undefined.
        if (r.tier >= 0 && !rig.voice->said.empty())
            EXPECT_EQ(rig.voice->said.back().tier, r.tier) << r.name;
    }
}

// A winning and a losing trade on every desk: the sign is said in the desk's own word, the word
// its voice says before any signed figure ("más ocho", not an English "plus ocho" in a Spanish
// sentence).
TEST(CalloutTexts, AResultsSignIsSaidInTheDesksWord) {
    const struct {
        const char* locale;
        const char* plus;
        const char* minus;
    } desks[] = {{"de", "plus", "minus"},    {"fr", "plus", "moins"}, {"es", "más", "menos"},
                 {"pt", "mais", "menos"},    {"it", "più", "meno"},   {"zh", "正", "负"},
                 {"ja", "プラス", "マイナス"}, {"ko", "플러스", "마이너스"}, {"ar", "زائد", "ناقص"}};
    for (const auto& d : desks) {
        SCOPED_TRACE(d.locale);
        // Set before the rig is built, so that the engine starts and speaks under the desk's
        // locale.
        setCurrentLocale(QString::fromLatin1(d.locale));
        SquawkRig rig;
        const QString won = say(rig, [](SquawkEngine& s) { s.announceTargetHit("NQ", 1, 21480, 0, true, 8); });
        const QString lost = say(rig, [](SquawkEngine& s) { s.announceFlat("ES", -6); });
        EXPECT_TRUE(won.contains(QString::fromUtf8(d.plus))) << won.toStdString();
        // German and French use "plus" themselves, so the English word is refused only where the
        // desk's own word differs: for "es" a line with "plus" fails, for "de" it passes.
        EXPECT_FALSE(won.contains(QLatin1String("plus")) && std::strcmp(d.plus, "plus") != 0) << won.toStdString();
        EXPECT_TRUE(lost.contains(QString::fromUtf8(d.minus))) << lost.toStdString();
    }
    // The locale is process-wide, and later tests expect English wording.
    setCurrentLocale(QStringLiteral("en"));
}

TEST(CalloutTexts, FillsTakeTurnsAndAFollowUpMerges) {
    SquawkRig rig;
    EXPECT_EQ(say(rig, [](SquawkEngine& s) { s.announceFill("ES", true, 2, 7248, 0); }),
              "Clean fill. the S and P, two at seventy-two forty-eight.");
    // The second fill on the same rig takes the second wording. There are two, and they alternate.
    EXPECT_EQ(say(rig, [](SquawkEngine& s) { s.announceFill("NQ", false, 1, 21480, 0.25); }),
              "Size is on. the Nasdaq, one at two fourteen eighty.");
    EXPECT_EQ(say(rig,
                  [&rig](SquawkEngine& s) {
                      s.announceFill("CL", true, 1, 75.5, 0);
                      // The stop follows while the fill is still waiting to be said, so the voice
                      // gets the stop alone. A fill that had already been spoken could not be
                      // merged.
                      rig.now += 100;
                      s.announceStopHit("CL", 1, 75.4, 0, false, 0);
                  }),
              "Stop — crude, one at seventy-five point four zero.");
    // Two fills and one stop were spoken; the merged fill added no line of its own.
    EXPECT_EQ(rig.voice->said.size(), 3u);
    // This is fill turn 2, counting from 0, which comes round to the first wording. Had the merged
    // fill used up a turn, this would be turn 3 and say "Size is on."
    EXPECT_EQ(say(rig, [](SquawkEngine& s) { s.announceFill("ES", true, 3, 7250, 0); }),
              "Clean fill. the S and P, three at seventy-two fifty.")
        << "a merged fill composed no text and did not advance the lane";
    // A 105-lot fill is said "one oh-five": "one five" is heard as fifteen lots.
    EXPECT_EQ(SquawkEngine::fillCalloutText("es", 105, 5850.25, 0, 0),
              "Clean fill. the S and P, one oh-five at fifty-eight fifty point two five.");
    // The static composers need no rig and keep no turn: the last argument picks the wording, 0
    // for "Clean fill." and 1 for "Size is on." They must give the same words as the announcements
    // above.
    EXPECT_EQ(SquawkEngine::fillCalloutText("es", 2, 7248, 0, 1), "Size is on. the S and P, two at seventy-two forty-eight.");
    EXPECT_EQ(SquawkEngine::stopCalloutText("es", 2, 7248, 0, true, -4), "You're out. Stop — minus four ticks.");
    EXPECT_EQ(SquawkEngine::targetCalloutText("es", 2, 7248, 0, false, 0), "Target — the S and P, two at seventy-two forty-eight.");
    // The scratch rule goes by size, not sign: -0.9 ticks is a scratch just as 0.6 is.
    EXPECT_EQ(SquawkEngine::flatCalloutText("es", -0.9), "Scratched that one.");
}

TEST(CalloutTexts, SessionMarksRotateLogAndSignal) {
    SquawkRig rig;
    CalloutLog* log = CalloutLog::instance();
    // Connected before the first mark, so the count checked further down covers the whole test.
    // Drawing lines with nextDayArcLine does not add to it.
    QSignalSpy reached(rig.squawk.get(), &SquawkEngine::sessionMarkReached);
    const QStringList variants = arcvoice::dayArcVariants(QStringLiteral("POST"));
    ASSERT_EQ(variants.size(), 3);
    QString previous;
    // Twelve draws from three variants go well past one round, so the step from one round to the
    // next is also checked for repeats.
    for (int i = 0; i < 12; ++i) {
        const QString l = rig.squawk->nextDayArcLine(QStringLiteral("POST"));
        EXPECT_TRUE(variants.contains(l));
        EXPECT_NE(l, previous) << "never the same variant twice in a row";
        previous = l;
    }
    // A mark with a single variant has to repeat it; the rule against repeats must not leave it
    // silent.
    EXPECT_EQ(rig.squawk->nextDayArcLine(QStringLiteral("HOLIDAY")), arcvoice::dayArcVariants("HOLIDAY").front());
    // Mark ids are matched with their case: "PRE" has variants, "pre" has none.
    EXPECT_TRUE(rig.squawk->nextDayArcLine(QStringLiteral("pre")).isEmpty());

    // The log is shared by the whole process, so entries are counted from here rather than from
    // zero.
    const int logged = log->count();
    // "NOPE" has no variants, so the text passed along with it is what gets said.
    EXPECT_EQ(say(rig, [](SquawkEngine& s) { s.announceSessionMark("NOPE", "Bell in five."); }), "Bell in five.");
    ASSERT_EQ(log->count(), logged + 1);
    EXPECT_EQ(log->at(log->count() - 1).kind, "session");
    EXPECT_EQ(log->at(log->count() - 1).line, "Bell in five.");
    // With neither variants nor a text there is nothing to say, and nothing is logged either: the
    // total below rises by two, for "Bell in five." and the lunch line.
    EXPECT_EQ(say(rig, [](SquawkEngine& s) { s.announceSessionMark("NOPE", ""); }), "<nothing>");
    EXPECT_EQ(reached.count(), 2) << "the signal fires even when nothing is said";

    // Logged even when the squawk is off.
    rig.squawk->setEnabled(false);
    rig.squawk->announceSessionMark(QStringLiteral("LUNCH"), QString());
    EXPECT_EQ(log->count(), logged + 2);
    EXPECT_TRUE(arcvoice::dayArcVariants("LUNCH").contains(log->at(log->count() - 1).line));
}

TEST(CalloutTexts, DeskTranslationIsAllOrNothing) {
    testkit::Sandbox sandbox;
    const QString misses = sandbox.path(QStringLiteral("misses.txt"));
    sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    // The reset follows the environment change so that the translation state starts afresh with
    // the misses file in place.
    i18n_testing::resetProcessState();
    EXPECT_EQ(SquawkEngine::translateLineForDesk("Cash is open. Here we go."), "Cash is open. Here we go.");
    // These rows are the whole Spanish table for this test, so a sentence outside them is certain
    // to be a miss.
    i18n_testing::overrideTables({{QStringLiteral("es"),
                                   {{QStringLiteral("Cash is open."), QStringLiteral("Abre el contado.")},
                                    {QStringLiteral("Here we go."), QStringLiteral("Vamos.")},
                                    {QStringLiteral("Whole line."), QStringLiteral("Línea entera.")},
                                    {QStringLiteral("Opens in %1 minutes."), QStringLiteral("Abre en %1 minutos.")}}}});
    setCurrentLocale(QStringLiteral("es"));
    EXPECT_EQ(SquawkEngine::translateLineForDesk("Cash is open. Here we go."), "Abre el contado. Vamos.");
    // Two of the three sentences have rows, but one gap returns the entire line in English, so a
    // callout never mixes languages.
    EXPECT_EQ(SquawkEngine::translateLineForDesk("Cash is open. Here we go. Untranslated."),
              "Cash is open. Here we go. Untranslated.");
    EXPECT_EQ(SquawkEngine::translateLineForDesk("Whole line."), "Línea entera.");
    // A sentence with a count finds its numbered row, alone or inside a line.
    EXPECT_EQ(SquawkEngine::translateLineForDesk("Opens in 12 minutes."), "Abre en 12 minutos.");
    EXPECT_EQ(SquawkEngine::translateLineForDesk("Cash is open. Opens in 3 minutes."), "Abre el contado. Abre en 3 minutos.");
    // Only the sentence without a row is a miss: a row for the composed line would never be made.
    EXPECT_EQ(testkit::Sandbox::readFile(misses), QByteArray("Untranslated.\n"));
    setCurrentLocale(QStringLiteral("en"));
    // Tables and process state are dropped together with the locale, or later tests would still
    // find these Spanish rows.
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
}

TEST(CalloutTexts, SpeaksInDeskLanguage) {
    SquawkRig rig(false);
    EXPECT_TRUE(rig.squawk->speaksInDeskLanguage("Anything at all."));
    QSettings().setValue(QStringLiteral("squawk/voice_migrated_branded"), true);
    QSettings().setValue(QStringLiteral("squawk/voice"), QStringLiteral("neural"));
    // The settings were written behind the engine's back; without the reload it would go on using
    // the voice it started with.
    rig.squawk->reloadConfig();
    setCurrentLocale(QStringLiteral("es"));
    // The same line is accepted in the first check and refused here, with the "neural" voice
    // stored and a Spanish desk.
    EXPECT_FALSE(rig.squawk->speaksInDeskLanguage("Anything at all."));
    setCurrentLocale(QStringLiteral("en"));
}

TEST(VoiceLines, LibrariesListEveryLine) {
    QStringList joined;
    for (const QString& mark : arcvoice::dayArcMarkIds())
        joined << arcvoice::dayArcVariants(mark);
    // List equality covers order as well: the full list must follow the marks in the order of
    // their ids, variant by variant.
    EXPECT_EQ(arcvoice::allDayArcLines(), joined);
    EXPECT_EQ(arcvoice::allDayArcLines().size(), 31);
    EXPECT_EQ(arcvoice::dayArcMarkIds().size(), 14);
    // Ids are not trimmed, so a trailing space makes an unknown mark, which gives an empty list.
    EXPECT_TRUE(arcvoice::dayArcVariants("PRE ").isEmpty());
    EXPECT_TRUE(arcvoice::dayArcVariants("").isEmpty());
    EXPECT_EQ(arcvoice::dayArcVariants("HOLIDAY").size(), 1);
    EXPECT_TRUE(arcvoice::allDayArcLines().contains("Early tape only. Thin liquidity, wide spreads."));
    EXPECT_TRUE(arcvoice::allDayArcLines().contains("American pre-market only. Thin liquidity, wide spreads."));
    EXPECT_TRUE(arcvoice::milestoneLine("mile_nope").isEmpty());
    EXPECT_EQ(arcvoice::milestoneLine("mile_two_r"), "Two R on that one.");
    // One line for each id; together with the loop below, a milestone id added without its words
    // fails here.
    EXPECT_EQ(arcvoice::allMilestoneLines().size(), arcvoice::milestoneIds().size());
    for (const QString& l : arcvoice::allMilestoneLines())
        EXPECT_FALSE(l.isEmpty());
    EXPECT_EQ(xmvoice::allPieces().front(), "is leading,");
}
