// Call-outs said in the desk language through the real squawk: the German fill in German words,
// composed lines translated through their template's row, every line of the voice's libraries
// with a row in every language, and no call-out left half in English.
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include "SquawkKit.h"
#include "core/Translation.h"
#include "data/DepthBook.h"
#include "voice/BootVoice.h"
#include "voice/KnowledgeDatabank.h"
#include "voice/SquawkVocabulary.h"
#include "voice/VoiceAssistant.h"
#include "voice/VoiceLines.h"
#include "voice/narration/ShipWatch.h"
#include "voice/narration/ShipWatchChecks.h"
#include "voice/narration/TrackedLevel.h"
#include "voice/spokentemplates.h"
#include "voice/tape/TapeLane.h"

using namespace quorvane;
using namespace quorvane::squawktest;

namespace {

const char* const kDeskLocales[] = {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"};

struct DeskLocale {
    explicit DeskLocale(const char* code) { setCurrentLocale(QString::fromLatin1(code)); }
    ~DeskLocale() { setCurrentLocale(QStringLiteral("en")); }
};

template <typename F>
QString say(SquawkRig& rig, F announce) {
    const size_t before = rig.voice->said.size();
    announce(*rig.squawk);
    rig.pumpUntilSaid(before + 1);
    if (rig.voice->said.size() == before)
        return QString();
    rig.voice->finish();
    rig.now += 20000;
    return rig.lastSaid();
}

// English words of the call-out, greeting and tape templates. A desk's own trading jargon ("Stop",
// "Flat", "Fill", "Bid", "Lots", "Ticks") is not among them; names spoken as they are ("S and P" in a Romance sentence, tickers)
// are taken out first.
bool mixesEnglish(const QString& line, QString* word) {
    static const QRegularExpression kEnglish(
        QStringLiteral("\\b(the|at|is|are|and|of|through|percent|resting|outweigh|heavy|print|large|crossed|"
                       "above|below|leading|following|seconds|took|push|rejected|dropped|reconnected|"
                       "connected|clean|scratched|you're|on|to|one|two|four|buyer|seller|swept|lifted|hit|gone|up|"
                       "down|slightly|sharply|about|half|volatility|session|opens|closes|closed|overview|watch|"
                       "morning|afternoon|evening)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString rest = line;
    rest.remove(QStringLiteral("S and P"));
    const QRegularExpressionMatch m = kEnglish.match(rest);
    if (m.hasMatch() && word)
        *word = m.captured(1);
    return m.hasMatch();
}

} // namespace

TEST(SpokenTemplates, AGermanFillIsSaidInGermanWords) {
    SquawkRig rig;
    DeskLocale de("de");
    EXPECT_EQ(say(rig, [](SquawkEngine& s) { s.announceFill("ESZ5", true, 2, 6048.75, 0.25); }),
              QString::fromUtf8("Sauberer Fill. der S und P, zwei bei sechstausendachtundvierzig Komma sieben fünf."));
    // Composed in English from a template without a lookup of its own: said through the row.
    EXPECT_EQ(say(rig, [](SquawkEngine& s) { s.announceAlertBreak("ES", 6050, 0.25); }),
              QString::fromUtf8("ES durch sechstausendfünfzig."));
    EXPECT_EQ(say(rig, [](SquawkEngine& s) { s.announceFeedState("ibkr", 1); }), QString::fromUtf8("IBKR getrennt."));
    // The narrator's book line, once glued from pieces ("the S and P - groß Bid ruht bei ...").
    ShipWatch watch;
    const QString imbalance = watch.feedImbalancePure(QStringLiteral("ES"), narrationcheck::fixtureBook(60, 10, false), 1000);
    EXPECT_EQ(say(rig, [&](SquawkEngine& s) { s.announceShipWatch("imbalance", "ES", imbalance, SquawkEngine::P1); }),
              QString::fromUtf8("der S und P, Bids überwiegen Offers, sechs zu eins."));
}

TEST(SpokenTemplates, TheClipVoiceKeepsDigitsForItsNumberClips) {
    // A voice that says digits with clips of its own is not handed words it has no clips for.
    struct DigitVoice : RecordingVoice {
        bool readsDigits() const override { return true; }
    };
    SquawkRig rig(false);
    auto* v = new DigitVoice;
    rig.squawk->setVoice(v);
    rig.voice = v;
    DeskLocale de("de");
    EXPECT_EQ(say(rig, [](SquawkEngine& s) { s.announceAlertBreak("ES", 6050, 0.25); }), QStringLiteral("ES durch 6050.00."));
}

tape::Event tapeEvent(int kind, bool buyer, double size, double price, int ticks = 0) {
    tape::Event e;
    e.kind = kind;
    e.buyer = buyer;
    e.size = size;
    e.price = price;
    e.ticks = ticks;
    return e;
}

TEST(SpokenTemplates, EveryLibraryLineHasARowInEveryLanguage) {
    using namespace bootvoice;
    QStringList lines = arcvoice::allDayArcLines() + arcvoice::allMilestoneLines() + xmvoice::allPieces();
    for (const SpokenSymbolName& n : spokenSymbolNames())
        lines << QString::fromUtf8(n.spoken);
    lines << QStringLiteral("Clean fill.") << QStringLiteral("Size is on.") << QStringLiteral("Scratched that one.")
          << QStringLiteral("Order rejected.");
    // The start-up voice: welcomes, greetings, the overview's offers, names and volatility reads.
    lines << welcomeVariants() << dayPartGreetings() << standingByOffer() << onWatchOffer() << volatilityLines();
    for (const auto& index : overviewIndices())
        lines << index.second;
    // What the co-pilot says when it explains: each fact's spoken line, or the fact itself, of the
    // compiled-in facts and of the databank the terminal ships.
    QFile shipped(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../resources/databank/databank.json"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QList<DatabankFact> facts = KnowledgeDatabank::seedFacts() + KnowledgeDatabank::parseJson(shipped.readAll());
    ASSERT_GT(facts.size(), KnowledgeDatabank::seedFacts().size());
    for (const DatabankFact& f : facts)
        lines << (f.spoken.isEmpty() ? f.fact : f.spoken);
    lines << KnowledgeDatabank::notFoundReply();
    // The co-pilot's own lines.
    lines << VoiceAssistant::fixedReplies();
    for (const char* code : kDeskLocales) {
        DeskLocale desk(code);
        for (const QString& line : lines)
            // A name said as it is ("Bitcoin") is a row kept in English on purpose.
            EXPECT_TRUE(!trProbe(line).isEmpty() || isKeptEnglish(line)) << code << ": no row for \"" << line.toStdString() << "\"";
        // Every line the squawk says unprompted (the call-out acknowledgements, the session marks,
        // the greetings with their session sentences): said in the desk language, sentence by
        // sentence. A clip phrase that is no sentence ("VIX at") is a piece of a composed line.
        static const QRegularExpression kSentence(QStringLiteral("[.!?]$"));
        for (const QString& line : squawkFixedLines())
            if (line.contains(kSentence))
                EXPECT_TRUE(SquawkEngine::translateLineForDesk(line) != line || isKeptEnglish(line))
                    << code << ": no row for \"" << line.toStdString() << "\"";
    }
}

TEST(SpokenTemplates, ComposedLibraryLinesAreSaidWholeInEveryLanguage) {
    // Lines the voice composes from a template and a name or a number: every greeting with its
    // session sentence, every overview sentence, and the tape's lines in their English words.
    QStringList composed = bootvoice::allGreetOfferVariants() + bootvoice::allOverviewSentences();
    const tape::Event tapeEvents[] = {
        tapeEvent(tape::Event::Sweep, true, 51, 30819, 10),      tapeEvent(tape::Event::Sweep, false, 20, 30803.75, 1),
        tapeEvent(tape::Event::Block, false, 80, 30824.25),      tapeEvent(tape::Event::Block, true, 41, 30800),
        tapeEvent(tape::Event::Absorption, false, 98, 30824.25), tapeEvent(tape::Event::Absorption, true, 104, 7786.25),
    };
    for (const tape::Event& e : tapeEvents)
        composed << tape::composeLine(e, 0.25, false);
    composed << tape::composeLine(tapeEvents[4], 0.25, true);
    for (const char* code : kDeskLocales) {
        DeskLocale desk(code);
        for (const QString& line : composed) {
            const QString said = SquawkEngine::translateLineForDesk(line);
            QString word;
            EXPECT_NE(said, line) << code << ": left in English: \"" << line.toStdString() << "\"";
            EXPECT_FALSE(mixesEnglish(said, &word)) << code << ": \"" << word.toStdString() << "\" in \"" << said.toStdString() << "\"";
        }
    }
}

TEST(SpokenTemplates, ATapeLineIsSaidInTheDeskLanguageWords) {
    SquawkRig rig;
    const QString sweep = tape::composeLine(tapeEvent(tape::Event::Sweep, true, 51, 30819, 10), 0.25, false);
    const QString block = tape::composeLine(tapeEvent(tape::Event::Block, false, 80, 30824.25), 0.25, false);
    const struct {
        const char* code;
        const QString& line;
        const char* said;
    } rows[] = {
        {"de", sweep, "Käufer mit einundfünfzig Lots räumt zehn Ticks ab, hoch bis neunzehn."},
        {"de", block, "Verkäufer mit achtzig Lots gibt in den Bid bei vierundzwanzig Komma zwei fünf."},
        {"ja", sweep, "五十一枚の買いが十ティックを一掃、十九まで上昇。"},
        {"fr", block, "Vendeur de quatre-vingts lots tape dans le bid à vingt-quatre virgule deux cinq."},
        // "até" is no English "at": the Portuguese line still hears its numbers in words.
        {"pt", sweep, "Comprador de cinquenta e um lotes varre dez ticks, sobe até dezenove."},
    };
    for (const auto& r : rows) {
        DeskLocale desk(r.code);
        EXPECT_EQ(say(rig, [&](SquawkEngine& s) { s.announceShipWatch("tape", "ES", r.line, SquawkEngine::P2); }),
                  QString::fromUtf8(r.said))
            << r.code;
    }
}

TEST(SpokenTemplates, TheOverviewSaysItsNamesAtTheStartOfASentence) {
    DeskLocale de("de");
    const QString line = bootvoice::startupBriefing(QStringLiteral("Good morning."), {0.2, -1.0}, 12);
    EXPECT_EQ(SquawkEngine::translateLineForDesk(line),
              QString::fromUtf8("Guten Morgen. Der S und P liegt leicht im Plus. Der Nasdaq liegt etwa ein Prozent im "
                                "Minus. Die Volatilität ist ruhig."));
}

TEST(SpokenTemplates, NoCallOutMixesEnglishIntoTheDeskLanguage) {
    using S = SquawkEngine;
    const std::function<void(S&)> events[] = {
        [](S& s) { s.announceFill("ES", true, 2, 6048.75, 0.25); },
        [](S& s) { s.announceFill("NQ", false, 1, 21480.25, 0.25); },
        [](S& s) { s.announceStopHit("CL", 3, 75.5, 0.01, false, 0); },
        [](S& s) { s.announceStopHit("ES", 2, 6048, 0.25, true, -4); },
        [](S& s) { s.announceTargetHit("GC", 1, 2345.6, 0.1, false, 0); },
        [](S& s) { s.announceTargetHit("NQ", 1, 21480, 0.25, true, 8); },
        [](S& s) { s.announceFlat("ES", 1.2); },
        [](S& s) { s.announceFlat("ES", 0.4); },
        [](S& s) { s.announceReject("CL"); },
        [](S& s) { s.announceReject(""); },
        [](S& s) { s.announceAlertBreak("NQ", 21500, 0.25); },
        [](S& s) { s.announceAlertSet("GC", 2345.6, true, 0); },
        [](S& s) { s.announceFeedState("ibkr", 2); },
        [](S& s) { s.announceMilestone("mile_two_r", arcvoice::milestoneLine("mile_two_r")); },
        [](S& s) { s.announceSessionMark(QStringLiteral("LUNCH"), QString()); },
    };
    for (const char* code : kDeskLocales) {
        SquawkRig rig;
        DeskLocale desk(code);
        QStringList said;
        for (const auto& e : events)
            said << say(rig, e);
        ShipWatch watch;
        // A crossing of yesterday's range, as the narrator hears of it from the chart's bars.
        watch.setTrackedLevels(QStringLiteral("ES"), {TrackedLevel{5000, QStringLiteral("yesterday's high")}});
        watch.feedLevelCrossPure(QStringLiteral("ES"), 4990, 0);
        const QStringList narrated = {
            watch.feedImbalancePure(QStringLiteral("NQ"), narrationcheck::fixtureBook(10, 60, false), 1000),
            watch.feedMovePure(QStringLiteral("ES"), QStringLiteral("the S and P"), -1.8),
            watch.feedEconTminusPure(QStringLiteral("d|CPI"), QStringLiteral("CPI"), 290),
            watch.feedLevelCrossPure(QStringLiteral("ES"), 5010, 100000),
        };
        for (const QString& line : narrated) {
            ASSERT_FALSE(line.isEmpty()) << code;
            said << say(rig, [&](S& s) { s.announceShipWatch("narrate", "ES", line, S::P1); });
        }
        for (const QString& line : said) {
            QString word;
            EXPECT_FALSE(line.isEmpty()) << code;
            EXPECT_FALSE(mixesEnglish(line, &word)) << code << ": \"" << word.toStdString() << "\" in \"" << line.toStdString() << "\"";
            // A text voice hears the numbers in the desk's words; tickers and "2R" stay.
            EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("(?<![A-Za-z0-9])\\d+(?![A-Za-z0-9])"))))
                << code << ": digits in \"" << line.toStdString() << "\"";
        }
    }
}

TEST(SpokenTemplates, AnEnglishPhraseWithoutARowKeepsTheLineWhole) {
    DeskLocale de("de");
    // "Opening %1" has its row, "the frobnicator" none: the line is not glued into "Öffne the
    // frobnicator", it stays English and its piece is the one missing.
    EXPECT_EQ(SquawkEngine::translateLineForDesk(QStringLiteral("Opening the frobnicator")),
              QStringLiteral("Opening the frobnicator"));
    // Names and tickers are said as they are.
    EXPECT_EQ(SquawkEngine::translateLineForDesk(QStringLiteral("Heads up. Kelvox Index in 5 minutes.")),
              QStringLiteral("Achtung. Kelvox Index in 5 Minuten."));
}
