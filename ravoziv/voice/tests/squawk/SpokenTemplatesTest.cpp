// Call-outs said in the desk language through the real squawk: the German fill in German words,
// composed lines translated through their template's row, every line of the voice's libraries
// with a row in every language, and no call-out left half in English.
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

#include "Sandbox.h"
#include "SquawkKit.h"
#include "TextCollector.h"
#include "core/Translation.h"
#include "data/DepthBook.h"
#include "journal/analytics/MirrorRead.h"
#include "options/gex/MarketFeedRules.h"
#include "trading/autodesk/AutoDesk.h"
#include "voice/BootVoice.h"
#include "voice/KnowledgeDatabank.h"
#include "voice/SquawkVocabulary.h"
#include "voice/VoiceAssistant.h"
#include "voice/VoiceLines.h"
#include "voice/VoiceTools.h"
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

// English words of the call-out, greeting and tape templates. A desk's own trading jargon ("Stop",
// "Flat", "Fill", "Bid", "Lots", "Ticks") is not among them; names spoken as they are ("S and P" in a Romance sentence, tickers)
// are taken out first.
bool mixesEnglish(const QString& line, QString* word, const char* code = "") {
    static const QRegularExpression kEnglish(
        QStringLiteral("\\b(the|at|is|are|and|of|through|percent|resting|outweigh|heavy|print|large|crossed|"
                       "above|below|leading|following|seconds|took|push|rejected|dropped|reconnected|"
                       "connected|clean|scratched|you're|on|to|one|two|four|buyer|seller|swept|lifted|hit|gone|up|"
                       "down|slightly|sharply|about|half|volatility|session|opens|closes|closed|overview|watch|"
                       "morning|afternoon|evening)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString rest = line;
    rest.remove(QStringLiteral("S and P"));
    // French says "on" for "we" ("On passe.").
    if (qstrcmp(code, "fr") == 0)
        rest.remove(QRegularExpression(QStringLiteral("\\b[Oo]n\\b")));
    const QRegularExpressionMatch m = kEnglish.match(rest);
    if (m.hasMatch() && word)
        *word = m.captured(1);
    return m.hasMatch();
}

} // namespace

tape::Event tapeEvent(int kind, bool buyer, double size, double price, int ticks = 0) {
    tape::Event e;
    e.kind = kind;
    e.buyer = buyer;
    e.size = size;
    e.price = price;
    e.ticks = ticks;
    return e;
}

TEST(SpokenTemplates, AGermanFillIsSaidInGermanWords) {
    SquawkRig rig;
    DeskLocale de("de");
    EXPECT_EQ(rig.say([](SquawkEngine& s) { s.announceFill("ESZ5", true, 2, 6048.75, 0.25); }),
              QString::fromUtf8("Sauberer Fill. Der S und P, zwei bei sechstausendachtundvierzig Komma sieben fünf."));
    // Composed in English from a template without a lookup of its own: said through the row.
    EXPECT_EQ(rig.say([](SquawkEngine& s) { s.announceAlertBreak("ES", 6050, 0.25); }),
              QString::fromUtf8("ES durch sechstausendfünfzig."));
    EXPECT_EQ(rig.say([](SquawkEngine& s) { s.announceFeedState("ibkr", 1); }), QString::fromUtf8("IBKR getrennt."));
    // The narrator's book line, once glued from pieces ("the S and P - groß Bid ruht bei ...").
    ShipWatch watch;
    const QString imbalance = watch.feedImbalancePure(QStringLiteral("ES"), narrationcheck::fixtureBook(60, 10, false), 1000);
    EXPECT_EQ(rig.say([&](SquawkEngine& s) { s.announceShipWatch("imbalance", "ES", imbalance, SquawkEngine::P1); }),
              QString::fromUtf8("Der S und P, Bids überwiegen Offers, sechs zu eins."));
}

// A level the narrator names inside its sentence takes the article the sentence needs, while the
// panels' caption of the same level stays as the interface shows it.
TEST(SpokenTemplates, ACrossedLevelIsNamedWithTheArticleItsSentenceNeeds) {
    SquawkRig rig;
    DeskLocale de("de");
    const QString es = QStringLiteral("ES");
    struct Case {
        const char* label;
        bool up;
        const char* named;
    };
    const Case cases[] = {
        {"the gamma flip", true, "ist über den Gamma-Flip gestiegen."},
        {"the gamma flip", false, "ist unter den Gamma-Flip gefallen."},
        {"the call wall", true, "ist über die Call Wall gestiegen."},
        {"the volatility trigger", false, "ist unter den Vola-Trigger gefallen."},
    };
    for (const Case& c : cases) {
        ShipWatch w;
        w.setTrackedLevels(es, {TrackedLevel{5000, QString::fromLatin1(c.label)}});
        w.feedLevelCrossPure(es, c.up ? 4990 : 5010, 0);
        const QString line = w.feedLevelCrossPure(es, c.up ? 5010 : 4990, 100000);
        EXPECT_TRUE(line.endsWith(QString::fromUtf8(c.named))) << c.label << ": " << line.toStdString();
        const QString said = rig.say([&](SquawkEngine& s) { s.announceShipWatch("level", "ES", line, SquawkEngine::P1); });
        EXPECT_TRUE(said.endsWith(QString::fromUtf8(c.named))) << c.label << ": " << said.toStdString();
    }
    EXPECT_EQ(tr_("the gamma flip"), QStringLiteral("Gamma-Flip")) << "the caption keeps its row";
}

// A narration of two facts says whether they read the same way, in every desk language: the
// narrator's lines are composed in the desk's words, and their lean is read from the English
// they were said from.
TEST(SpokenTemplates, ANarrationSaysWhetherItsFactsAgreeInTheDeskLanguage) {
    const QString es = QStringLiteral("ES");
    const struct {
        const char* code;
        bool crossUp;
        const char* ends;
    } rows[] = {
        {"de", true, "Sie stimmen überein."},
        {"de", false, "Sie widersprechen sich. Das lassen wir aus."},
        {"ja", false, "今回は見送りです。"},
        {"ar", true, nullptr},
        {"ar", false, nullptr},
        {"en", false, "These disagree. This is a pass."},
    };
    for (const auto& r : rows) {
        DeskLocale desk(r.code);
        ShipWatch w;
        const QString bidsHeavy = w.feedImbalancePure(es, narrationcheck::fixtureBook(60, 10, false), 1000);
        w.setTrackedLevels(es, {TrackedLevel{5000, QStringLiteral("the gamma flip")}});
        w.feedLevelCrossPure(es, r.crossUp ? 4990 : 5010, 0);
        const QString crossed = w.feedLevelCrossPure(es, r.crossUp ? 5010 : 4990, 100000);
        ASSERT_FALSE(crossed.isEmpty()) << r.code;
        const QString said = w.narratePure({Observation{QStringLiteral("level"), es, crossed, 3, 1000},
                                            Observation{QStringLiteral("imbalance"), es, bidsHeavy, 2, 1000}},
                                           2000);
        const QString clause = r.crossUp ? tr_("They agree.") : tr_("This is a pass.");
        EXPECT_TRUE(said.endsWith(r.ends ? QString::fromUtf8(r.ends) : clause)) << r.code << ": " << said.toStdString();
        if (qstrcmp(r.code, "en") != 0)
            EXPECT_NE(clause, r.crossUp ? QStringLiteral("They agree.") : QStringLiteral("This is a pass."))
                << r.code << ": the clause has no row";
    }
}

// A line the voice composes in English with a count says it in the form the desk language gives
// that count: Arabic has one form for 3 to 10 (and 103), one for 11 to 99, the dual, the one
// that says 1 in words and the one for round hundreds.
TEST(SpokenTemplates, ACountIsSaidInTheFormItsLanguageGivesIt) {
    const auto absorbed = [](double lots) {
        return tape::composeLine(tapeEvent(tape::Event::Absorption, false, lots, 30824.25), 0.25, false);
    };
    const auto headsUp = [](int seconds) {
        return ShipWatch().feedEconTminusPure(QStringLiteral("d|CPI"), QStringLiteral("CPI"), seconds);
    };
    const QString opensIn = QStringLiteral("The cash session opens in %1 minutes.");
    const struct {
        const char* code;
        QString line;
        const char* said;
    } rows[] = {
        {"ar", absorbed(5), "5 عقود تضرب الطلب"},
        {"ar", absorbed(98), "98 عقدًا تضرب الطلب"},
        {"ar", absorbed(103), "103 عقود تضرب الطلب"},
        {"ar", absorbed(200), "200 عقد تضرب الطلب"},
        {"ar", headsUp(150), "بعد 3 دقائق."},
        {"ar", headsUp(100), "بعد دقيقتين."},
        {"ar", opensIn.arg(1), "تفتح الجلسة النقدية بعد دقيقة واحدة."},
        {"ar", opensIn.arg(2), "تفتح الجلسة النقدية بعد دقيقتين."},
        {"ar", opensIn.arg(12), "تفتح الجلسة النقدية بعد 12 دقيقة."},
        {"ar", opensIn.arg(89), "تفتح الجلسة النقدية بعد 89 دقيقة."},
        {"de", opensIn.arg(1), "Der Kassahandel beginnt in einer Minute."},
        {"de", opensIn.arg(12), "Der Kassahandel beginnt in 12 Minuten."},
        {"fr", opensIn.arg(1), "La séance au comptant ouvre dans 1 minute."},
        // The sentence a single minute is said in has its row in every language.
        {"de", bootvoice::cashSessionCountdown(true, 1), "Der Kassahandel beginnt in einer Minute."},
        {"de", bootvoice::cashSessionCountdown(false, 1), "Der Kassahandel schließt in einer Minute."},
        {"ar", bootvoice::cashSessionCountdown(true, 1), "تفتح الجلسة النقدية بعد دقيقة واحدة."},
        {"fr", bootvoice::cashSessionCountdown(false, 1), "La séance au comptant ferme dans une minute."},
        {"ja", bootvoice::cashSessionCountdown(true, 1), "現物セッションはあと1分で始まります。"},
        {"it", bootvoice::cashSessionCountdown(true, 1), "La sessione cash apre tra un minuto."},
        {"ja", absorbed(98), "98枚が"},
    };
    for (const auto& r : rows) {
        DeskLocale desk(r.code);
        ASSERT_FALSE(r.line.isEmpty()) << r.code;
        const QString said = SquawkEngine::translateLineForDesk(r.line);
        EXPECT_TRUE(said.contains(QString::fromUtf8(r.said)))
            << r.code << ": " << r.line.toStdString() << " -> " << said.toStdString();
    }
}

TEST(SpokenTemplates, CallOutsKeepTheDeskTradingWords) {
    // A call-out composed through its row is the desk's own line: it is not read again as a status
    // line whose head is the word of a button ("Stop" is "Arrêter" on a French dialog) nor matched
    // against another row's words ("Target" is a destination in Italian).
    using S = SquawkEngine;
    const struct {
        const char* code;
        std::function<void(S&)> announce;
        const char* said;
    } rows[] = {
        {"fr", [](S& s) { s.announceStopHit("CL", 3, 75.5, 0.01, false, 0); },
         "Stop — le brut, trois à soixante-quinze virgule cinq zéro."},
        {"fr", [](S& s) { s.announceFlat("ES", -3); }, "À plat — le S and P, moins trois ticks."},
        {"it", [](S& s) { s.announceTargetHit("GC", 1, 2345.6, 0.1, true, 12); }, "Target — l'oro flat, più dodici tick."},
        {"de", [](S& s) { s.announceStopHit("ES", 2, 6048, 0.25, true, -1); }, "Ausgestoppt — minus ein Tick."},
        {"de", [](S& s) { s.announceTargetHit("NQ", 1, 21480, 0.25, false, 0); },
         "Ziel — der Nasdaq, eins bei einundzwanzigtausendvierhundertachtzig."},
        {"ja", [](S& s) { s.announceFill("ES", true, 2, 6048.75, 0.25); },
         "きれいな約定。エスアンドピー、二枚、六千四十八点七五。"},
        {"ko", [](S& s) { s.announceStopHit("CL", 3, 75.5, 0.01, false, 0); }, "손절 — 원유, 삼 계약, 칠십오 점 오 영."},
        {"ar", [](S& s) { s.announceStopHit("CL", 3, 75.5, 0.01, false, 0); },
         "وقف — النفط الخام، ثلاثة عند خمسة وسبعون فاصلة خمسة صفر."},
        {"zh", [](S& s) { s.announceTargetHit("ES", 1, 6050, 0.25, false, 0); }, "止盈 — 标普，一 手，六千零五十。"},
        // The tick count takes its noun's form: one, the dual, three to ten, eleven to ninety-nine.
        {"ar", [](S& s) { s.announceStopHit("ES", 1, 6048, 0.25, true, -1); }, "ضُرب الوقف — ناقص تيك واحد."},
        {"ar", [](S& s) { s.announceFlat("ES", -2); }, "خروج — إس آند بي، ناقص تيكان."},
        {"ar", [](S& s) { s.announceFlat("NQ", 3); }, "خروج — ناسداك، زائد ثلاثة تيكات."},
        {"ar", [](S& s) { s.announceFlat("CL", -12); }, "خروج — النفط الخام، ناقص اثنا عشر تيكًا."},
    };
    for (const auto& r : rows) {
        SquawkRig rig;
        DeskLocale desk(r.code);
        EXPECT_EQ(rig.say(r.announce), QString::fromUtf8(r.said)) << r.code;
    }
}

TEST(SpokenTemplates, EverySentenceOfADeskLineStartsWithACapital) {
    // A name filled in after a sentence, or a figure said in words, opens the next sentence; an
    // abbreviation's stop ends none, and English keeps the lines its desk has always said.
    const struct {
        const char* code;
        const char* line;
        const char* said;
    } rows[] = {
        {"de", "Sauberer Fill. der S und P, zwei bei sechs.", "Sauberer Fill. Der S und P, zwei bei sechs."},
        {"fr", "Attention. l'emploi américain dans cinq minutes.", "Attention. L'emploi américain dans cinq minutes."},
        {"de", "5.25 Punkte. der Nasdaq folgt.", "5.25 Punkte. Der Nasdaq folgt."},
        {"es", "¿qué instrumento? diga un ticker.", "¿Qué instrumento? Diga un ticker."},
        {"es", "El premercado de EE. UU. está abierto.", "El premercado de EE. UU. está abierto."},
        {"de", "Das ist z. B. der Fall.", "Das ist z. B. der Fall."},
        {"ja", "きれいな約定。エスアンドピー、二枚。", "きれいな約定。エスアンドピー、二枚。"},
        {"en", "Clean fill. the S and P, two at seventy-two forty-eight.",
         "Clean fill. the S and P, two at seventy-two forty-eight."},
    };
    for (const auto& r : rows) {
        DeskLocale desk(r.code);
        EXPECT_EQ(spokentemplates::capitalizeSentences(QString::fromUtf8(r.line)), QString::fromUtf8(r.said)) << r.code;
    }
    // Through the squawk: the tape line opens with its size, said in words after it was composed.
    SquawkRig rig;
    DeskLocale es("es");
    const QString absorbed = tape::composeLine(tapeEvent(tape::Event::Absorption, false, 98, 30824.25), 0.25, false);
    EXPECT_EQ(rig.say([&](SquawkEngine& s) { s.announceShipWatch("tape", "NQ", absorbed, SquawkEngine::P2); }),
              QString::fromUtf8("Noventa y ocho contratos golpean la demanda en veinticuatro coma dos cinco, y no la rompen."));
}

TEST(SpokenTemplates, ALineLeftInEnglishKeepsItsDigits) {
    // A headline is the wire's own English: said whole, its figures stay digits for the voice to
    // read, never "a einhundert% tariff".
    SquawkRig rig;
    DeskLocale de("de");
    ShipWatch watch;
    const QString line = watch.feedNewsHeadlinePure(QStringLiteral("h1"), QStringLiteral("Fed cuts rates by 25 basis points"));
    ASSERT_FALSE(line.isEmpty());
    EXPECT_EQ(rig.say([&](SquawkEngine& s) { s.announceShipWatch("news", QString(), line, SquawkEngine::P1); }), line);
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
    EXPECT_EQ(rig.say([](SquawkEngine& s) { s.announceAlertBreak("ES", 6050, 0.25); }), QStringLiteral("ES durch 6050.00."));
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
        EXPECT_EQ(rig.say([&](SquawkEngine& s) { s.announceShipWatch("tape", "ES", r.line, SquawkEngine::P2); }),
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
            said << rig.say(e);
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
            said << rig.say([&](S& s) { s.announceShipWatch("narrate", "ES", line, S::P1); });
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

// The countdown to a release names it as the calendar shows it: by the row of its name where the
// terminal has one, every desk language alike.
TEST(SpokenTemplates, AReleaseCountdownSaysTheReleaseByItsOwnRow) {
    const QString release = QStringLiteral("Industrial Production");
    for (const char* code : kDeskLocales) {
        SquawkRig rig;
        DeskLocale desk(code);
        ASSERT_NE(tr_(release), release) << code << ": the name's row";
        ShipWatch watch;
        const QString line = watch.feedEconTminusPure(QStringLiteral("d|IP"), econSpokenName(release), 290);
        const QString said = rig.say([&](SquawkEngine& s) { s.announceShipWatch("econ", "", line, SquawkEngine::P1); });
        EXPECT_FALSE(said.isEmpty()) << code;
        EXPECT_FALSE(said.contains(release)) << code << ": " << said.toStdString();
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

namespace {

// What the narrator says from the inputs the window's side hands it: the spoken names of the
// indices, the gamma levels and the releases, the megacaps by name, books and prints. Composed
// in the current desk language, as the narrator composes them.
QStringList narratorLines() {
    QStringList out;
    const QString es = QStringLiteral("ES");
    for (const char* label : {"the call wall", "the put wall", "the gamma flip", "the volatility trigger",
                              "yesterday's high", "yesterday's low"}) {
        for (const bool up : {true, false}) {
            ShipWatch w;
            w.setTrackedLevels(es, {TrackedLevel{5000, QString::fromLatin1(label)}});
            w.feedLevelCrossPure(es, up ? 4990 : 5010, 0);
            out << w.feedLevelCrossPure(es, up ? 5010 : 4990, 100000);
        }
    }
    for (const char* release : {"payrolls", "the C P I", "the P C E", "the Fed decision", "G D P", "the I S M",
                                "jobless claims", "retail sales"}) {
        ShipWatch w;
        const QString name = QString::fromLatin1(release);
        out << w.feedEconTminusPure(name, name, 300) << w.feedEconTminusPure(name, name, 60);
    }
    for (const auto& [symbol, spoken] : {std::pair{"ES", "The S and P"}, std::pair{"NQ", "The Nasdaq"},
                                         std::pair{"RTY", "The Russell"}, std::pair{"YM", "The Dow"},
                                         std::pair{"AAPL", "AAPL"}}) {
        ShipWatch up, down;
        out << up.feedMovePure(QString::fromLatin1(symbol), QString::fromLatin1(spoken), 1.6)
            << down.feedMovePure(QString::fromLatin1(symbol), QString::fromLatin1(spoken), -2.1);
    }
    for (const char* symbol : {"ES", "NQ", "CL", "GC", "ZN"}) {
        for (const bool buy : {true, false}) {
            ShipWatch w;
            qint64 t = 0;
            for (int i = 0; i < 25; ++i)
                w.feedTradePure(QString::fromLatin1(symbol), 5000, 6, buy, t += 1000);
            out << w.feedTradePure(QString::fromLatin1(symbol), 5012.25, 200, buy, t += 1000);
        }
    }
    for (const auto& [bid, ask] : {std::pair{60u, 10u}, std::pair{10u, 60u}, std::pair{600u, 10u}, std::pair{10u, 600u}}) {
        ShipWatch w;
        out << w.feedImbalancePure(QStringLiteral("NQ"), narrationcheck::fixtureBook(bid, ask, false), 1000);
    }
    for (const bool bidWall : {true, false}) {
        ShipWatch w;
        DepthBook wall = narrationcheck::fixtureBook(10, 10, false);
        (bidWall ? wall.bids : wall.asks)[3].second = 500;
        out << w.feedDepthBookPure(es, wall, 1000);
    }
    const NamedMoves lifting = {{QStringLiteral("Nvidia"), 0.82}, {QStringLiteral("Apple"), 0.31}, {QStringLiteral("Microsoft"), 0.12}};
    const NamedMoves hitting = {{QStringLiteral("Tesla"), -0.88}, {QStringLiteral("Apple"), -0.2}};
    ShipWatch leadUp, leadDown;
    out << leadUp.feedLeadershipPure(lifting) << leadDown.feedLeadershipPure(hitting);
    const NamedMoves megacaps = {{QStringLiteral("Nvidia"), 0.9}, {QStringLiteral("Apple"), 0.5},
                                 {QStringLiteral("Microsoft"), 0.4}, {QStringLiteral("Amazon"), -0.1}};
    ShipWatch divergence;
    out << divergence.feedDivergencePure(es, QStringLiteral("the S and P"), -0.4, megacaps);
    ShipWatch dragDown, dragUp;
    out << dragDown.feedDragPure(QStringLiteral("NQ"), QStringLiteral("the Nasdaq"), -1.1,
                                 {{QStringLiteral("Nvidia"), -1.9}, {QStringLiteral("Apple"), -0.3}, {QStringLiteral("Meta"), 0.4}})
        << dragUp.feedDragPure(QStringLiteral("NQ"), QStringLiteral("the Nasdaq"), 1.2,
                               {{QStringLiteral("Nvidia"), 2.2}, {QStringLiteral("Apple"), 0.2}});
    // One narration of what the detectors saw together: the weightiest line, the one beside it, and
    // whether the two read the same way.
    ShipWatch joined;
    const QString bidsHeavy = joined.feedImbalancePure(es, narrationcheck::fixtureBook(60, 10, false), 1000);
    joined.setTrackedLevels(es, {TrackedLevel{5000, QStringLiteral("the gamma flip")}});
    joined.feedLevelCrossPure(es, 5010, 0);
    const QString crossedDown = joined.feedLevelCrossPure(es, 4990, 100000);
    const QString movedUp = ShipWatch().feedMovePure(es, QStringLiteral("the S and P"), 1.6);
    for (const QString& second : {crossedDown, movedUp})
        out << joined.narratePure({Observation{QStringLiteral("imbalance"), es, bidsHeavy, 3, 1000},
                                   Observation{QStringLiteral("level"), es, second, 2, 1000}},
                                  2000);
    // Every moment of the trading day, on each weekday and on a holiday morning.
    for (int weekday = 0; weekday < 6; ++weekday) {
        ShipWatch w;
        for (int minute = 0; minute < 1440; ++minute) {
            const QString line = w.feedSessionPure(minute, weekday, 20260105 + weekday, weekday == 2);
            if (!line.isEmpty())
                out << line;
        }
    }
    // The worked checks' lines for the detectors whose inputs need a session or a series (extremes,
    // flow, absorption, session moments, cross-market reads). Their fixture names "E S", "N Q" and
    // "C P I" and their hand-written observations are inputs no window hands over.
    QStringList checked;
    const QString desk = currentLocale();
    setCurrentLocale(QStringLiteral("en"));
    narrationcheck::runShipWatchChecks([](bool, const QString&, const QString&) {}, &checked);
    setCurrentLocale(desk);
    static const QRegularExpression kFixtureOnly(QStringLiteral("\\b(E S|N Q|C P I|the flip|Tech|Energy)\\b"));
    for (const QString& line : checked)
        if (!line.contains(kFixtureOnly) && !line.startsWith(QLatin1String("ES crossed")) &&
            !line.startsWith(QLatin1String("Kelvox")) && !line.startsWith(QLatin1String("Headline")))
            out << line;
    return out;
}

// The co-pilot's spoken answers about the trader's own day, composed in the desk language.
QStringList copilotAnswers() {
    using namespace voicetools;
    const qint64 now = 1767018600000; // 09:30 New York
    const QList<VoiceBookLeg> legs = {{QStringLiteral("ES"), 2, 6048.25, 100}, {QStringLiteral("NQ"), -1, 21480, -50}};
    QList<VoiceBookLeg> many;
    for (int i = 0; i < 6; ++i)
        many << VoiceBookLeg{QStringLiteral("ES"), i + 1, 6048.25, 10};
    VoiceGammaSnapshot stale;
    stale.levels = {RavozivGexLevel{}};
    stale.dataAgeMinutes = 40;
    return {composeCalendarLine({}, now),
            composeCalendarLine({{QStringLiteral("the C P I"), now + 42 * 60000},
                                 {QStringLiteral("jobless claims"), now + 61 * 60000},
                                 {QStringLiteral("payrolls"), now - 60000}},
                                now),
            composeCalendarLine({{QStringLiteral("the Fed decision"), now - 30000}}, now),
            composeMyBookLine(legs, 50, 120, 3, false),
            composeMyBookLine(many, -0.3, 1, 1, false),
            composeMyBookLine({}, 0, 0, 0, false),
            composeMyBookLine({}, 0, -40, 1, true),
            composeMyPositionLine(QStringLiteral("ES"), {}, 0),
            composeMyPositionLine(QStringLiteral("ES"), {{QStringLiteral("ES"), 1, 6048.25, 12.5}}, 12.5),
            composeGammaReadContext(QStringLiteral("ES"), {}),
            composeGammaReadContext(QStringLiteral("ES"), stale)};
}

// The persona's fixed sentences said on the trader's actions (drills, report cards, panels, the
// settings page's test line, the quiet desk), and its lines through the first-run chooser.
const char* const kPersonaLines[] = {
    "Drill armed. Simulated session.", "Drill complete. Scorecard ready.", "Report card ready.", "Day card copied.",
    "Opened that panel.", "Squawk online. Fills, stops and alert breaks are spoken.",
    "I've got your levels. I'll call the crosses.", "All systems nominal.",
    "It has gone quiet. Nothing worth calling yet.", "English it is. I will speak it from here.",
    "Welcome to Quorvane Trading. I am Veylor, the voice on this desk. Please select your language, and I will speak "
    "it from here.",
    "What do you trade? Pick one to start. You can add more after.",
    "Now pick as many as you watch. This orders your market board.",
    "What should be on your desk? Pick none and you get a clean chart. You can add these any time.",
    "That is your desk. Everything here is something you chose."};

} // namespace

namespace {

// What the auto desk says as it arms and as a trade's bracket goes in (on an index and a crude
// tick), and the journal debrief's line for a green, a flat and a red day: both hand their English
// line to the squawk to say.
QStringList deskAndDebriefLines() {
    QStringList out{AutoDesk::spokenArmed(), AutoDesk::spokenBracket(6055.25, 6041.5, 0.25),
                    AutoDesk::spokenBracket(6510, 6497.75, 0.25), AutoDesk::spokenBracket(75.62, 75.1, 0.01)};
    for (const double net : {240.0, 0.0, -80.0}) {
        SessionDebrief day;
        day.trades = 3;
        day.net = net;
        out << debriefSpokenLine(day).text;
    }
    return out;
}

} // namespace

TEST(SpokenTemplates, NoSpeakerSaysALineWithoutItsRow) {
    // Every call-out kind on the markets a desk trades, the narrator's detectors, the tape, the
    // co-pilot's answers, the auto desk's and the journal debrief's lines and the persona's lines,
    // per desk language, with the terminal's record of lookups that found no row. A line the
    // voice can say without its row fails here, named.
    using S = SquawkEngine;
    std::vector<std::function<void(S&)>> callOuts;
    for (const char* root : {"ES", "MESZ5", "NQ", "RTY", "YM", "CL", "GC", "SI", "NG", "HG", "ZB", "ZN", "6E", "6J",
                             "FDAX", "BTC", "SPY", "QQQ", "AAPL", "NVDA", "XYZ"}) {
        const QString s = QString::fromLatin1(root);
        callOuts.push_back([s](S& q) { q.announceFill(s, true, 2, 6048.75, 0.25); });
        callOuts.push_back([s](S& q) { q.announceFill(s, false, 1, 75.5, 0.01); });
        callOuts.push_back([s](S& q) { q.announceStopHit(s, 3, 75.5, 0.01, false, 0); });
        callOuts.push_back([s](S& q) { q.announceStopHit(s, 3, 75.5, 0.01, true, -1); });
        callOuts.push_back([s](S& q) { q.announceTargetHit(s, 1, 2345.6, 0.1, false, 0); });
        callOuts.push_back([s](S& q) { q.announceTargetHit(s, 1, 2345.6, 0.1, true, 12); });
        callOuts.push_back([s](S& q) { q.announceFlat(s, -3); });
        callOuts.push_back([s](S& q) { q.announceReject(s); });
        callOuts.push_back([s](S& q) { q.announceAlertBreak(s, 7250, 0.25); });
        callOuts.push_back([s](S& q) { q.announceAlertBreak(s, 7255, 0.25); }); // said short: "the fifty-five"
        callOuts.push_back([s](S& q) { q.announceAlertSet(s, 7203, true, 0.25); });
    }
    callOuts.push_back([](S& q) { q.announceReject(QString()); });
    callOuts.push_back([](S& q) { q.announceFlat("ES", 0.2); });
    for (const char* feed : {"ibkr", "rithmic", "crypto acct"})
        for (const int state : {0, 1, 2})
            callOuts.push_back([feed, state](S& q) { q.announceFeedState(QString::fromLatin1(feed), state); });
    for (const QString& id : arcvoice::milestoneIds())
        callOuts.push_back([id](S& q) { q.announceMilestone(id, arcvoice::milestoneLine(id)); });
    for (const QString& line : arcvoice::allDayArcLines())
        callOuts.push_back([line](S& q) { q.announceSessionMark(line); });
    QStringList tape;
    for (const tape::Event& e :
         {tapeEvent(tape::Event::Sweep, true, 51, 30819, 10), tapeEvent(tape::Event::Sweep, false, 20, 30803.75, 1),
          tapeEvent(tape::Event::Block, false, 80, 30824.25), tapeEvent(tape::Event::Block, true, 41, 30800),
          tapeEvent(tape::Event::Absorption, false, 98, 30824.25), tapeEvent(tape::Event::Absorption, true, 104, 7786.25)})
        tape << tape::composeLine(e, 0.25, false) << tape::composeLine(e, 0.25, true);

    for (const char* code : kDeskLocales) {
        testkit::Sandbox sandbox;
        const QString misses = sandbox.path(QStringLiteral("misses.txt"));
        sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
        i18n_testing::resetProcessState();
        SquawkRig rig;
        DeskLocale desk(code);
        QStringList said;
        for (const auto& callOut : callOuts)
            said << rig.say(callOut);
        for (const QString& line : narratorLines() + tape) {
            EXPECT_FALSE(line.isEmpty()) << code << ": a detector of the table said nothing";
            said << rig.say([&](S& s) { s.announceShipWatch("narrate", "ES", line, S::P1); });
        }
        QStringList spokenByPersona = copilotAnswers() + VoiceAssistant::fixedReplies() + deskAndDebriefLines();
        for (const char* line : kPersonaLines)
            spokenByPersona << QString::fromUtf8(line);
        for (const QString& line : spokenByPersona)
            said << rig.say([&](S& s) { s.announceShipSpeak(line); });
        for (const QByteArray& missed : testkit::Sandbox::readFile(misses).split('\n'))
            EXPECT_TRUE(missed.isEmpty()) << code << ": said without a row: \"" << missed.toStdString() << "\"";
        for (const QString& line : said) {
            QString word;
            EXPECT_FALSE(line.isEmpty()) << code;
            EXPECT_FALSE(mixesEnglish(line, &word, code)) << code << ": \"" << word.toStdString() << "\" in \"" << line.toStdString() << "\"";
        }
    }
}

TEST(SpokenTemplates, EveryLineTheCodeHandsTheVoiceIsSaidInEveryLanguage) {
    // The lines the sources hand a speaker or keep in a table of spoken lines, as the text
    // collector finds them: a whole line said through the squawk in each desk language, with the
    // terminal's record of lookups that found no row; a template with placeholders has its row.
    testkit::Sandbox listing;
    QString why;
    const auto texts = testkit::collectTexts(listing.path(QStringLiteral("texts.tsv")), &why);
    if (texts.empty() && why.startsWith(QStringLiteral("python3")))
        GTEST_SKIP() << why.toStdString();
    QStringList lines, templates;
    static const QRegularExpression kPlaceholder(QStringLiteral("%\\d"));
    for (const auto& t : texts)
        if (t.kind == QLatin1String("spoken"))
            (t.text.contains(kPlaceholder) ? templates : lines) << t.text;
    ASSERT_GT(lines.size(), 100) << why.toStdString();
    for (const char* code : kDeskLocales) {
        testkit::Sandbox sandbox;
        const QString misses = sandbox.path(QStringLiteral("misses.txt"));
        sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
        i18n_testing::resetProcessState();
        SquawkRig rig;
        DeskLocale desk(code);
        for (const QString& line : templates)
            EXPECT_TRUE(!trProbe(line).isEmpty() || isKeptEnglish(line))
                << code << ": no row for \"" << line.toStdString() << "\"";
        for (const QString& line : lines) {
            const QString said = rig.say([&](SquawkEngine& s) { s.announceShipSpeak(line); });
            // A name said as it is ("Nvidia", "Micro Gold") is a row equal to its English.
            EXPECT_TRUE(said != line || !trProbe(line).isEmpty() || isKeptEnglish(line))
                << code << ": said in English: \"" << line.toStdString() << "\"";
        }
        for (const QByteArray& missed : testkit::Sandbox::readFile(misses).split('\n'))
            EXPECT_TRUE(missed.isEmpty()) << code << ": said without a row: \"" << missed.toStdString() << "\"";
    }
}
