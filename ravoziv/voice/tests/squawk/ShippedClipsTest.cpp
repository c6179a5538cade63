// The clips the build ships: every line the terminal says unprompted in the persona's voice
// resolves wholly to them (library lines, trade call-outs for every named instrument, feed and
// alert lines), each library line to one clip of its family, and a line said from them sounds.
#ifdef QUORVANE_SHIPPED_CLIPS
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "SquawkKit.h"
#include "voice/ConcatTtsVoice.h"
#include "voice/KnowledgeDatabank.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkVocabulary.h"
#include "voice/VoiceLines.h"
#include "voice/narration/ShipWatchChecks.h"

using namespace quorvane;
using namespace quorvane::squawktest;

namespace {
struct Shipped {
    Shipped() { ConcatTtsVoice::setFragDirForTest(QStringLiteral(QUORVANE_SHIPPED_CLIPS)); }
    ~Shipped() { ConcatTtsVoice::setFragDirForTest(QString()); }
};
} // namespace

TEST(ShippedClips, EveryUnpromptedLineIsSaidFromClips) {
    Shipped shipped;
    ConcatTtsVoice voice;
    ASSERT_TRUE(voice.manifestLoaded());
    EXPECT_EQ(voice.phraseCount(), int(squawkClipPhrases().size()));
    for (const auto& [key, text] : squawkClipPhrases())
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(QUORVANE_SHIPPED_CLIPS "/") + key + QStringLiteral(".mp3"))) << key.toStdString();

    QStringList lines = squawkFixedLines();
    for (const SpokenSymbolName& s : spokenSymbolNames()) {
        const QString root = QLatin1String(s.root);
        lines << SquawkEngine::fillCalloutText(root, 2, 7248, 0.25, 0) << SquawkEngine::fillCalloutText(root, 2, 7248, 0.25, 1)
              << SquawkEngine::stopCalloutText(root, 2, 7244, 0.25, true, -4)
              << SquawkEngine::stopCalloutText(root, 2, 7244, 0.25, false, 0)
              << SquawkEngine::targetCalloutText(root, 2, 7256, 0.25, true, 8)
              << SquawkEngine::targetCalloutText(root, 2, 7256, 0.25, false, 0)
              << SquawkEngine::flatCalloutText(root, 3) << SquawkEngine::flatCalloutText(root, 0.4);
    }
    lines << "ES through seventy-two fifty." << "ES through the fifty-five." << "IBKR dropped." << "IBKR reconnected."
          << "Alert set — GC twenty-three forty-five point six." << "Rejected — crude." << "Order rejected."
          << "the S and P up 0.4 percent." << "7504.25";
    for (const QString& line : lines) {
        QString reason;
        EXPECT_TRUE(voice.resolveLineBranded(line, nullptr, &reason)) << line.toStdString() << " at " << reason.toStdString();
    }
    for (const QString& line : arcvoice::allDayArcLines()) {
        QStringList keys;
        ASSERT_TRUE(voice.resolveToKeys(line, &keys)) << line.toStdString();
        EXPECT_EQ(keys.size(), 1) << line.toStdString();
        EXPECT_TRUE(keys.front().startsWith("brief_") || keys.front().startsWith("night_")) << keys.front().toStdString();
    }
    for (const QString& id : arcvoice::milestoneIds()) {
        QStringList keys;
        ASSERT_TRUE(voice.resolveToKeys(arcvoice::milestoneLine(id), &keys));
        EXPECT_EQ(keys, QStringList{id});
    }
    QStringList acks;
    ASSERT_TRUE(voice.resolveToKeys("Clean fill.", &acks));
    EXPECT_EQ(acks, QStringList{"ack_clean_fill"});
}

// Every line the narrator says in its worked checks (prints, levels, countdowns, headlines,
// statements, moves, flow, session moments, book walls, cross-market reads) is said from clips,
// but for the outside world's words a headline or a statement quotes after its lead.
TEST(ShippedClips, EveryLineTheNarratorSaysIsSaidFromClips) {
    Shipped shipped;
    ConcatTtsVoice voice;
    QStringList said;
    narrationcheck::runShipWatchChecks([](bool, const QString&, const QString&) {}, &said);
    ASSERT_GT(said.size(), 20);
    for (const QString& line : said) {
        QString own = line;
        for (const char* lead : {"Headline. ", "Kelvox on Ostrel. "})
            if (line.startsWith(QLatin1String(lead)))
                own = QLatin1String(lead).trimmed();
        QString reason;
        EXPECT_TRUE(voice.resolveLineBranded(own, nullptr, &reason)) << line.toStdString() << " at " << reason.toStdString();
    }
}

// The co-pilot says a fact's spoken line in the persona's voice only when one clip holds it.
TEST(ShippedClips, EverySpokenFactOfTheShippedDatabankIsOneClip) {
    Shipped shipped;
    ConcatTtsVoice voice;
    QFile bank(QStringLiteral(QUORVANE_SHIPPED_DATABANK));
    ASSERT_TRUE(bank.open(QIODevice::ReadOnly));
    int spoken = 0;
    for (const DatabankFact& fact : KnowledgeDatabank::parseJson(bank.readAll())) {
        if (fact.spoken.isEmpty())
            continue;
        ++spoken;
        QStringList keys;
        QString token;
        EXPECT_TRUE(voice.resolveToKeys(fact.spoken, &keys, &token)) << fact.id.toStdString() << " at " << token.toStdString();
        EXPECT_EQ(keys, QStringList{QStringLiteral("fact_") + fact.id}) << fact.spoken.toStdString();
    }
    EXPECT_GT(spoken, 0);
}

// The short words whose ends are soft (a plosive's release, a fricative) keep them however quietly
// their clip was recorded: the trim cuts a clip at the same place at its own level and 26 dB under.
TEST(ShippedClips, AQuietClipKeepsTheSoftEndsOfItsWord) {
    for (const char* key : {"ph_up", "w_off", "num_07", "w_heads"}) {
        int rate = 0;
        std::vector<float> clip =
            SoundEngine::decodeMonoFloat(QStringLiteral(QUORVANE_SHIPPED_CLIPS "/") + QLatin1String(key) + ".mp3", &rate);
        ASSERT_FALSE(clip.empty()) << key;
        const size_t kept = ConcatTtsVoice::trimSilenceForTest(clip, rate).size();
        for (float& s : clip)
            s *= 0.05f;
        const size_t keptQuiet = ConcatTtsVoice::trimSilenceForTest(clip, rate).size();
        const size_t window = size_t(rate / 100);
        EXPECT_LE(kept, keptQuiet + 2 * window) << key << ": " << (kept - keptQuiet) * 1000 / size_t(rate)
                                                << " ms of the word cut from the quiet clip";
        EXPECT_LT(kept, clip.size()) << key << ": the room tone is cut";
    }
}

TEST(ShippedClips, ALineSaidFromShippedClipsSounds) {
    Shipped shipped;
    SquawkRig rig(false);
    auto* voice = new ConcatTtsVoice;
    rig.squawk->setVoice(voice);
    QList<QStringList> groups;
    ASSERT_TRUE(voice->resolveLineBranded("7504.25", &groups));
    std::vector<float> pcm;
    int rate = 0;
    ASSERT_TRUE(voice->stitchKeys(groups, &pcm, &rate));
    EXPECT_GT(rate, 0);
    EXPECT_GT(pcm.size(), size_t(rate)) << "more than a second";
    QSignalSpy finished(voice, &TtsVoice::speechFinished);
    rig.squawk->announceFill("ES", true, 2, 7248, 0.25);
    ASSERT_TRUE(rig.runPump());
    EXPECT_EQ(rig.squawk->linesSpoken, 1);
    EXPECT_TRUE(voice->speaking());
    const std::vector<float> out = soundtest::render(*rig.sound.engine, 48000);
    EXPECT_GT(soundtest::leftRms(out), 0.01);
}
#endif
