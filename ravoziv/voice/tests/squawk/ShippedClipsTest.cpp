// The clips the build ships: every line the terminal says unprompted in the persona's voice
// resolves wholly to them (library lines, trade call-outs for every named instrument, feed and
// alert lines), each library line to one clip of its family, and a line said from them sounds.
#ifdef QUORVANE_SHIPPED_CLIPS
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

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

namespace {

double windowRms(const std::vector<float>& x, size_t from, size_t count, double gain = 1.0) {
    double sum = 0;
    for (size_t k = from; k < from + count && k < x.size(); ++k)
        sum += double(x[k]) * double(x[k]);
    return gain * std::sqrt(sum / double(std::max<size_t>(1, count)));
}

// Where the 512 samples around the clip's loudest sit in the line, searched from `from` over one clip and
// a gap: the offset of the
// clip's first sample in the line (negative when its start was cut away) and the gain it got.
std::pair<qint64, double> placeIn(const std::vector<float>& line, size_t from, const std::vector<float>& clip,
                                  size_t longestGap) {
    size_t peak = 0;
    for (size_t k = 0; k < clip.size(); ++k)
        if (std::fabs(clip[k]) > std::fabs(clip[peak]))
            peak = k;
    const size_t half = 256;
    const size_t t0 = peak > half ? peak - half : 0;
    const size_t t1 = std::min(clip.size(), t0 + 2 * half);
    double energy = 0;
    for (size_t k = t0; k < t1; ++k)
        energy += double(clip[k]) * double(clip[k]);
    double best = -1;
    qint64 at = -1;
    double gain = 0;
    const auto tryAt = [&](size_t p) {
        if (p + (t1 - t0) > line.size())
            return;
        double dot = 0, own = 0;
        for (size_t k = t0; k < t1; ++k) {
            dot += double(line[p + k - t0]) * double(clip[k]);
            own += double(line[p + k - t0]) * double(line[p + k - t0]);
        }
        const double score = own > 0 ? dot / std::sqrt(own * energy) : 0;
        if (score > best) {
            best = score;
            at = qint64(p) - qint64(t0);
            gain = dot / energy;
        }
    };
    for (size_t p = from, end = from + t0 + clip.size() + longestGap; p < end; ++p)
        tryAt(p);
    return {at, gain};
}

} // namespace

// A stitched line keeps every word whole at its joins: each clip's voice (every 10 ms of it down to
// 46 dB under its loudest, the soft release of "up" and the f of "off" among it) is in the line at
// the clip's one gain, neither cut by the trim nor faded at the join, and the words are parted by
// a quiet gap instead of running into each other. The clips are the shipped ones, judged by their
// own envelopes: a recogniser hears too few of a stitched line's short words to judge it.
TEST(ShippedClips, AStitchedLineKeepsEachWordWholeAtItsJoins) {
    Shipped shipped;
    ConcatTtsVoice voice;
    QList<QStringList> groups{{"ph_up", "w_off", "num_07", "w_heads"}};
    ASSERT_TRUE(voice.resolveLineBranded("7504.25", &groups)); // numbers joined closer, a new group
    QList<QStringList> all{groups.front()};
    all.append(groups.mid(1));
    std::vector<float> line;
    int rate = 0;
    ASSERT_TRUE(voice.stitchKeys(all, &line, &rate));
    const size_t window = size_t(rate / 100);
    size_t cursor = 0;
    qint64 previousEnd = -1;
    for (const QStringList& group : all)
        for (const QString& key : group) {
            int clipRate = 0;
            const std::vector<float> clip = SoundEngine::decodeMonoFloat(
                QStringLiteral(QUORVANE_SHIPPED_CLIPS "/") + key + QStringLiteral(".mp3"), &clipRate);
            ASSERT_FALSE(clip.empty()) << key.toStdString();
            ASSERT_EQ(clipRate, rate) << key.toStdString() << ": the shipped clips share one rate";
            const auto [at, gain] = placeIn(line, cursor, clip, size_t(rate) * 2 / 5);
            ASSERT_GT(gain, 0) << key.toStdString() << " is in the line";
            double loudest = 0;
            for (size_t w = 0; w + window <= clip.size(); w += window)
                loudest = std::max(loudest, windowRms(clip, w, window));
            qint64 first = -1, last = -1;
            for (size_t w = 0; w + window <= clip.size(); w += window) {
                if (windowRms(clip, w, window) < loudest / 200)
                    continue;
                first = first < 0 ? qint64(w) : first;
                last = qint64(w + window);
                const qint64 there = at + qint64(w);
                ASSERT_GE(there, 0) << key.toStdString() << ": its start is cut";
                const double kept = windowRms(line, size_t(there), window);
                EXPECT_GE(kept, 0.9 * windowRms(clip, w, window, gain))
                    << key.toStdString() << ": " << w * 1000 / size_t(rate) << " ms into the clip is cut or faded ("
                    << kept << " of " << windowRms(clip, w, window, gain) << ")";
            }
            ASSERT_GE(first, 0) << key.toStdString();
            if (previousEnd >= 0) {
                const qint64 gapStart = previousEnd, gapEnd = at + first;
                EXPECT_GE(gapEnd - gapStart, qint64(rate) * 40 / 1000)
                    << key.toStdString() << " runs into the word before it";
            }
            previousEnd = at + last;
            cursor = size_t(std::max<qint64>(0, at + last));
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
