// The helper's decoders built in this process, where what they were built from can be looked at.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#if defined(__linux__)
#include <unistd.h>
#endif

#if defined(QUORVANE_ASR_LISTENING) && defined(QUORVANE_ASR_MODEL) && defined(QUORVANE_ASR_RECORDING)
#if defined(QUORVANE_ASR_SPEECH)
#include "SpeechKit.h"
#endif
#include "voice/helper/CommandSearch.h"
#include "voice/helper/Dither.h"
#include "voice/helper/Listening.h"
#include "voice/helper/PhoneLoop.h"

using namespace quorvane;

namespace listeningtest {

struct Decoded {
    std::string hyp;
    int32 score = 0;
};

Decoded decodeRecording(ps_decoder_t* ps, const QByteArray& pcm) {
    Decoded h;
    ps_start_utt(ps);
    ps_process_raw(ps, reinterpret_cast<const int16*>(pcm.constData()), size_t(pcm.size()) / 2, FALSE, TRUE);
    ps_end_utt(ps);
    const char* hyp = ps_get_hyp(ps, &h.score);
    h.hyp = hyp ? hyp : "";
    return h;
}

} // namespace listeningtest

// The general decoder takes the language model it read for the free-speech words: it must hear a
// recording word for word and score for score as a decoder that reads its own "-lm" with the same
// options and the whole dictionary, and the free-speech words must be those a separate reading of
// the model ranks first. So too when its dictionary holds only the model's words, each of them
// with every pronunciation the file gives it, and no word the model cannot name.
TEST(AsrListening, TheGeneralModelReadOnceHearsAsItsOwnReadingAndGivesTheSameFreeSpeechWords) {
    const std::string m = QUORVANE_ASR_MODEL;
    const asrgrammar::ModelFiles files{m + "/en-us", m + "/en-us.lm.bin", m + "/cmudict-en-us.dict"};
    QFile recording(QStringLiteral(QUORVANE_ASR_RECORDING));
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
    const QByteArray pcm = recording.readAll();
    const asrgrammar::DictionaryFile whole(files.dict);
    ASSERT_TRUE(whole.ok());

    for (const asrgrammar::DictionaryFile* dictionary :
         {static_cast<const asrgrammar::DictionaryFile*>(nullptr), &whole}) {
        SCOPED_TRACE(dictionary ? "the model's words only" : "the whole dictionary");
        std::vector<std::string> free;
        ps_decoder_t* general = asrgrammar::newDecoder(files, true, &free, dictionary);
        ASSERT_NE(general, nullptr);
        cmd_ln_t* config =
            cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", files.hmm.c_str(), "-lm", files.lm.c_str(), "-dict",
                        files.dict.c_str(), "-fwdflat", "no", "-maxhmmpf", "2000", "-maxwpf", "10", "-beam", "1e-35",
                        "-pbeam", "1e-35", "-wbeam", "1e-25", "-logfn", "/dev/null", nullptr);
        ASSERT_NE(config, nullptr);
        ps_decoder_t* own = ps_init(config);
        cmd_ln_free_r(config);
        ASSERT_NE(own, nullptr);

        const listeningtest::Decoded once = listeningtest::decodeRecording(general, pcm),
                                     reference = listeningtest::decodeRecording(own, pcm);
        EXPECT_FALSE(reference.hyp.empty());
        EXPECT_EQ(once.hyp, reference.hyp);
        EXPECT_EQ(once.score, reference.score);

        const std::vector<std::string> readAgain = asrgrammar::commonWords(
            [own](const std::string& w) { return asrgrammar::dictionaryPhones(own, w); }, files.lm.c_str());
        EXPECT_EQ(free.size(), size_t(asrgrammar::kFreeSpeechWords));
        EXPECT_EQ(free, readAgain);

        if (dictionary) {
            ngram_model_t* lm = ngram_model_read(nullptr, files.lm.c_str(), NGRAM_AUTO, ps_get_logmath(general));
            ASSERT_NE(lm, nullptr);
            int differ = 0, known = 0;
            for (int32 id = 0; id < ngram_model_get_counts(lm)[0]; ++id) {
                const std::string w = ngram_word(lm, id);
                if (w.empty() || w[0] == '<')
                    continue; // the sentence marks, which the decoder's fillers pronounce
                for (int alt = 1; alt <= 12; ++alt) {
                    const std::string name = alt == 1 ? w : w + "(" + std::to_string(alt) + ")";
                    const std::string filed = whole.phones(name);
                    if (filed.empty() && alt > 1)
                        break;
                    known += filed.empty() ? 0 : 1;
                    if (asrgrammar::dictionaryPhones(general, name) != filed && ++differ <= 5)
                        ADD_FAILURE() << name << ": \"" << asrgrammar::dictionaryPhones(general, name)
                                      << "\", the file \"" << filed << "\"";
                }
            }
            EXPECT_GT(known, 70000) << "the model's words the file pronounces";
            EXPECT_EQ(differ, 0);
            // In the file, not in the model: a word only the command search could want.
            ASSERT_FALSE(whole.phones("aaa").empty());
            ASSERT_EQ(ngram_wid(lm, "aaa"), ngram_unknown_wid(lm));
            EXPECT_EQ(asrgrammar::dictionaryPhones(general, "aaa"), "");
            ngram_model_free(lm);
        }
        ps_free(own);
        ps_free(general);
    }
}

// The command search is pronounced from the dictionary's file read whole rather than from a
// decoder on it: every word, and every alternate pronunciation ("word(2)"), must come back with
// the phones the decoder gives it, and a word the file lacks with none.
TEST(AsrListening, TheDictionaryFileGivesEveryWordThePhonesADecoderOnItGives) {
    const std::string m = QUORVANE_ASR_MODEL;
    const asrgrammar::ModelFiles files{m + "/en-us", m + "/en-us.lm.bin", m + "/cmudict-en-us.dict"};
    const asrgrammar::DictionaryFile whole(files.dict);
    ASSERT_TRUE(whole.ok());
    ps_decoder_t* ps = asrgrammar::newDecoder(files, false);
    ASSERT_NE(ps, nullptr);
    QFile file(QString::fromStdString(files.dict));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int words = 0, differ = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        const std::string w = fields.front().toStdString();
        ++words;
        if (whole.phones(w) != asrgrammar::dictionaryPhones(ps, w) && ++differ <= 5)
            ADD_FAILURE() << w << ": \"" << whole.phones(w) << "\", the decoder \""
                          << asrgrammar::dictionaryPhones(ps, w) << "\"";
    }
    EXPECT_GT(words, 130000);
    EXPECT_EQ(differ, 0);
    for (const char* absent : {"quorvane", "zzyzzx", "", "cusum(2)", "a(9)"}) {
        EXPECT_EQ(whole.phones(absent), "") << absent;
        EXPECT_EQ(asrgrammar::dictionaryPhones(ps, absent), "") << absent;
    }
    ps_free(ps);
}

#if defined(QUORVANE_PS_INTERNALS_5PREALPHA)
namespace listeningtest {

// What a phone loop heard: its hypothesis and score, and each segment's phone, frames and scores.
std::string phonesHeard(ps_decoder_t* ps, const QByteArray& pcm, size_t samples) {
    ps_start_utt(ps);
    ps_process_raw(ps, reinterpret_cast<const int16*>(pcm.constData()), samples, FALSE, TRUE);
    ps_end_utt(ps);
    int32 score = 0;
    const char* hyp = ps_get_hyp(ps, &score);
    std::ostringstream out;
    out << (hyp ? hyp : "(none)") << " (" << score << ")";
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        int sf = 0, ef = 0;
        int32 ascr = 0, lscr = 0, lback = 0;
        ps_seg_frames(seg, &sf, &ef);
        ps_seg_prob(seg, &ascr, &lscr, &lback);
        out << "\n" << ps_seg_word(seg) << " " << sf << "-" << ef << " " << ascr << " " << lscr;
    }
    return out.str();
}

} // namespace listeningtest

// The name's onset check hears with the helper's own phone loop, whose nodes share their links,
// in place of the library's, which holds two million links a heap block each: on the same
// recording, whole and cut where a burst's onset window would end, it must hear the same phones
// over the same frames with the same scores, and with the helper's beams and with wider ones; its
// network must be the library's (its log: "29324 nodes, 1958591 links") in a fraction of the
// entries.
TEST(AsrListening, TheHelpersPhoneLoopHearsPhoneForPhoneAsTheLibrarysOwnInAFractionOfItsLinks) {
    const std::string m = QUORVANE_ASR_MODEL;
    QFile recording(QStringLiteral(QUORVANE_ASR_RECORDING));
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
    const QByteArray pcm = recording.readAll();
    const size_t whole = size_t(pcm.size()) / 2;
    for (const char* beam : {"1e-12", "1e-20"}) {
        SCOPED_TRACE(std::string("beams ") + beam);
        const auto decoder = [&] {
            cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (m + "/en-us").c_str(), "-dict",
                                           (m + "/cmudict-en-us.dict").c_str(), "-beam", beam, "-pbeam", beam,
                                           "-fwdflat", "no", "-bestpath", "no", "-logfn", "/dev/null", nullptr);
            ps_decoder_t* ps = config ? ps_init(config) : nullptr;
            cmd_ln_free_r(config);
            return ps;
        };
        ps_decoder_t* library = decoder();
        ps_decoder_t* own = decoder();
        ASSERT_NE(library, nullptr);
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(ps_set_allphone(library, "phones", nullptr), 0);
        ASSERT_EQ(ps_set_search(library, "phones"), 0);
        asrgrammar::PhoneLoopSize size;
        ASSERT_TRUE(asrgrammar::addPhoneLoop(own, "phones", &size));
        ASSERT_EQ(ps_set_search(own, "phones"), 0);
        EXPECT_FALSE(asrgrammar::addPhoneLoop(own, "phones")) << "a second loop by the same name";
        EXPECT_EQ(size.nodes, 29324u);
        EXPECT_EQ(size.links, 1958591u);
        EXPECT_LT(size.stored, size.links / 4);
        for (const size_t samples : {whole, size_t(32000), size_t(20000)}) {
            const std::string heard = listeningtest::phonesHeard(library, pcm, std::min(samples, whole));
            EXPECT_GT(heard.size(), 40u) << samples << " samples: " << heard;
            EXPECT_EQ(listeningtest::phonesHeard(own, pcm, std::min(samples, whole)), heard) << samples << " samples";
        }
        ps_free(own);
        ps_free(library);
    }
}
#endif

#if defined(QUORVANE_ASR_SPEECH)
namespace listeningtest {

// A decoder's running cepstral mean: the mean it reads the next utterance in, and what it sums.
struct RunningMean {
    std::vector<float> mean, sum;
    int frames = 0;
};
RunningMean runningMean(ps_decoder_t* ps) {
    RunningMean m;
    const cmn_t* cmn = ps_get_feat(ps)->cmn_struct;
    for (int i = 0; i < cmn->veclen; ++i) {
        m.mean.push_back(float(cmn->cmn_mean[i]));
        m.sum.push_back(float(cmn->sum[i]));
    }
    m.frames = cmn->nframe;
    return m;
}

// The helper's decoders as it builds them, on a small phrase table with the wake phrase in it.
struct Decoders {
    ps_decoder_t* general = nullptr;
    asrgrammar::CommandDecoder commands;
    Decoders() {
        const std::string m = QUORVANE_ASR_MODEL;
        const asrgrammar::ModelFiles files{m + "/en-us", m + "/en-us.lm.bin", m + "/cmudict-en-us.dict"};
        const asrgrammar::DictionaryFile whole(files.dict);
        std::vector<std::string> freeSpeech;
        general = asrgrammar::newDecoder(files, true, &freeSpeech, &whole);
        if (general)
            commands = asrgrammar::loadCommandDecoder(
                files, whole.lookup(), {"hey quorvane", "open watchlist", "close watchlist", "open news"}, 2.0,
                freeSpeech);
    }
    ~Decoders() {
        asrgrammar::release(commands);
        if (general)
            ps_free(general);
    }
    Decoders(const Decoders&) = delete;
    Decoders& operator=(const Decoders&) = delete;
};

asrgrammar::Utterance::Result say(asrgrammar::Utterance& u, const Decoders& d, const std::vector<float>& audio,
                                  const std::string& question = std::string()) {
    u.begin();
    if (!question.empty())
        u.awaitAnswer(question);
    for (size_t at = 0; at < audio.size(); at += 1600)
        u.hear(audio.data() + at, std::min<size_t>(1600, audio.size() - at), &d.commands);
    asrgrammar::Utterance::Result r = u.finish(&d.commands);
    u.settle();
    return r;
}

} // namespace listeningtest

// The answer grammar reads the answer to a waiting question again on the command search's
// decoder, after its live reading. That second reading must leave the decoder's running mean as
// it was without the question: counted twice, each answer weighed double in the mean the next
// utterances are read in, and the command search's mean drifted from the general model's.
TEST(AsrListening, AnAnswerReadAgainCountsOnceInTheMeanTheNextUtteranceIsReadIn) {
    speechkit::Speaker speaker{QStringLiteral(QUORVANE_SPEECH_CACHE)};
    const std::vector<float> first = speaker.say(QStringLiteral("open watchlist"), {"en-us", 175});
    const std::vector<float> answer = speaker.say(QStringLiteral("yes"), {"en-us+f3", 175});
    ASSERT_FALSE(first.empty() || answer.empty()) << speaker.error().toStdString();
    listeningtest::Decoders asked, unasked;
    ASSERT_TRUE(asked.general && asked.commands.ok() && unasked.general && unasked.commands.ok()) << "the model loads";
    asrgrammar::Utterance u(asked.general), v(unasked.general);
    listeningtest::say(u, asked, first); // the room's mean
    listeningtest::say(v, unasked, first);
    const asrgrammar::Utterance::Result r = listeningtest::say(u, asked, answer, "close watchlist");
    listeningtest::say(v, unasked, answer);
    EXPECT_TRUE(r.answeredYes) << "heard \"" << r.answer << "\"";
    const listeningtest::RunningMean withQuestion = listeningtest::runningMean(asked.commands.ps),
                                     without = listeningtest::runningMean(unasked.commands.ps);
    EXPECT_EQ(withQuestion.frames, without.frames) << "the frames the command search's mean counts";
    ASSERT_EQ(withQuestion.mean.size(), without.mean.size());
    for (size_t i = 0; i < without.mean.size(); ++i) {
        EXPECT_NEAR(withQuestion.mean[i], without.mean[i], 1e-3) << "the mean's term " << i;
        EXPECT_NEAR(withQuestion.sum[i], without.sum[i], 1e-3 * std::max(1.0f, std::fabs(without.sum[i])))
            << "the sum's term " << i;
    }
}

// The answer grammar's reading must also leave the command search's front end as the answer's
// live reading left it: a front end carries its noise estimate on from every burst it reads, and
// read through the decoder's own, an answer said in a noisy room came into the features of the
// next utterances a second time. Two helpers' decoders hear the same bursts, one with a question
// waiting for the answer; the next command must then be heard alike, score for score.
TEST(AsrListening, AnAnswerReadAgainLeavesTheNextCommandHeardAsWithoutTheQuestion) {
    speechkit::Speaker speaker{QStringLiteral(QUORVANE_SPEECH_CACHE)};
    const std::vector<float> room = speaker.say(QStringLiteral("open watchlist"), {"en-us", 175});
    const std::vector<float> next = speaker.say(QStringLiteral("close watchlist"), {"en-us+m3", 160});
    ASSERT_FALSE(room.empty() || next.empty()) << speaker.error().toStdString();
    const struct {
        const char* said;
        speechkit::Voice voice;
        speechkit::Noise noise;
    } cases[] = {
        {"yes", {"en-us+f3", 175}, speechkit::Noise::Clean},
        {"yes", {"en-us", 175}, speechkit::Noise::Babble},
        {"no", {"en-gb-x-rp", 160}, speechkit::Noise::Pink},
    };
    for (const auto& c : cases) {
        const std::string said = "after \"" + std::string(c.said) + "\" in " + c.voice.name.toStdString() + " (" +
                                 speechkit::noiseName(c.noise) + ")";
        const std::vector<float> answer = speaker.say(QString::fromUtf8(c.said), c.voice, c.noise);
        ASSERT_FALSE(answer.empty()) << speaker.error().toStdString();
        listeningtest::Decoders asked, unasked;
        ASSERT_TRUE(asked.general && asked.commands.ok() && unasked.general && unasked.commands.ok())
            << "the model loads";
        asrgrammar::Utterance u(asked.general), v(unasked.general);
        listeningtest::say(u, asked, room);
        listeningtest::say(v, unasked, room);
        const asrgrammar::Utterance::Result r = listeningtest::say(u, asked, answer, "close watchlist");
        listeningtest::say(v, unasked, answer);
        ASSERT_FALSE(r.answer.empty()) << said << ": the answer grammar read it";
        const asrgrammar::Utterance::Result a = listeningtest::say(u, asked, next),
                                            b = listeningtest::say(v, unasked, next);
        EXPECT_EQ(a.heardCommand, b.heardCommand) << said;
        EXPECT_EQ(a.frames, b.frames) << said;
        EXPECT_EQ(a.margin, b.margin) << said << ": the command's score over free speech";
        EXPECT_EQ(a.acousticMargin, b.acousticMargin) << said << ": the sound's";
        const listeningtest::RunningMean withQuestion = listeningtest::runningMean(asked.commands.ps),
                                         without = listeningtest::runningMean(unasked.commands.ps);
        EXPECT_EQ(withQuestion.frames, without.frames) << said << ": the frames the mean counts";
        EXPECT_EQ(withQuestion.mean, without.mean) << said << ": the command search's mean";
    }
}

// A near miss of the name that the wake grammar took for the name: "hey swore vane" differs from
// "hey quorvane" only in its first sound, and with nothing in the grammar that spells it, the name
// was the nearest of what the grammar held. Spelled beside the name, the words win when they are
// what was said; the name, said in the same voice after the same history, is still heard as the
// name.
TEST(AsrWakeGrammar, ANearMissSpelledBesideTheNameIsHeardAsItself) {
    speechkit::Speaker speaker{QStringLiteral(QUORVANE_SPEECH_CACHE)};
    const struct {
        const char* said;
        speechkit::Voice voice;
        const char* word; // what the wake grammar hears in place of the name
    } cases[] = {
        {"hey swore vane", {"en-us+m3", 190}, "swore"},
        // In this voice the model hears a burst before the W, as in "squawk", which is then
        // nearer than "swore"; still not the name.
        {"hey swore vane", {"en-gb-scotland+m4", 150}, "squawk"},
        {"hey sworn vane", {"en-029+f5", 158}, "sworn"},
        // The name's own K W and vowel, then another sound: nearer to a word that says the same
        // onset than to the name.
        {"hey squaw vane", {"en-029+m4", 183}, "squawk"},
        {"hey squall vane", {"en-029+m4", 183}, "squawk"},
        {"hey quart vane", {"en-gb-x-rp+m6", 153}, "quarts"},
    };
    for (const auto& c : cases) {
        const std::string in =
            std::string(c.said) + " in " + c.voice.name.toStdString() + "@" + std::to_string(c.voice.wpm);
        const std::vector<float> room = speaker.say(QStringLiteral("open watchlist"), {"en-us", 175});
        const std::vector<float> nearMiss = speaker.say(QString::fromUtf8(c.said), c.voice);
        const std::vector<float> name = speaker.say(QStringLiteral("Hey Quorvane"), c.voice);
        ASSERT_FALSE(room.empty() || nearMiss.empty() || name.empty()) << speaker.error().toStdString();
        for (const bool sayTheName : {false, true}) {
            listeningtest::Decoders d;
            ASSERT_TRUE(d.general && d.commands.ok()) << "the model loads";
            asrgrammar::Utterance u(d.general);
            listeningtest::say(u, d, room);
            const asrgrammar::Utterance::Result r = listeningtest::say(u, d, sayTheName ? name : nearMiss);
            if (sayTheName) {
                EXPECT_TRUE(asrgrammar::callsTheTerminal(r.wake))
                    << "the name " << in << ": the wake grammar heard \"" << r.wake << "\"";
                continue;
            }
            EXPECT_FALSE(r.woke) << in << ": the wake grammar heard \"" << r.wake << "\", the phones \"" << r.nameSounds
                                 << "\"";
            EXPECT_NE((" " + r.wake + " ").find(std::string(" ") + c.word + " "), std::string::npos)
                << in << ": the wake grammar heard \"" << r.wake << "\"";
        }
    }
}

// Near misses that open on the S of "squ-" before the name's own K W and vowel ("hey squall
// vane"): nothing in the wake grammar was nearer to them than the name, and the
// name's onset check let the S through as the K's hiss. Heard past "hey" as a hiss and then a
// burst, they are refused; the name in the same voice, after the same history, still wakes.
TEST(AsrWakeGrammar, ANearMissThatHissesBeforeTheNamesKIsRefused) {
    speechkit::Speaker speaker{QStringLiteral(QUORVANE_SPEECH_CACHE)};
    const struct {
        const char* said;
        speechkit::Voice voice;
    } cases[] = {
        {"hey squall vane", {"en-us", 150}},
        {"hey squall vane", {"en-us", 175}},
    };
    for (const auto& c : cases) {
        const std::string in =
            std::string(c.said) + " in " + c.voice.name.toStdString() + "@" + std::to_string(c.voice.wpm);
        const std::vector<float> room = speaker.say(QStringLiteral("open watchlist"), {"en-us", 175});
        const std::vector<float> nearMiss = speaker.say(QString::fromUtf8(c.said), c.voice);
        const std::vector<float> name = speaker.say(QStringLiteral("Hey Quorvane"), c.voice);
        ASSERT_FALSE(room.empty() || nearMiss.empty() || name.empty()) << speaker.error().toStdString();
        for (const bool sayTheName : {false, true}) {
            listeningtest::Decoders d;
            ASSERT_TRUE(d.general && d.commands.ok()) << "the model loads";
            ASSERT_TRUE(d.commands.hasPhoneLoop()) << "the onset check's loop is built";
            asrgrammar::Utterance u(d.general);
            listeningtest::say(u, d, room);
            const asrgrammar::Utterance::Result r = listeningtest::say(u, d, sayTheName ? name : nearMiss);
            if (sayTheName)
                EXPECT_TRUE(r.woke) << "the name " << in << ": the wake grammar heard \"" << r.wake
                                    << "\", the phones \"" << r.nameSounds << "\"";
            else
                EXPECT_FALSE(r.woke) << in << ": the wake grammar heard \"" << r.wake << "\", the phones \""
                                     << r.nameSounds << "\"";
        }
    }
}

// Near misses that say the name's own K W and vowel and part from it after the vowel ("hey quaff
// vane", "hey qualm vane"): the wake grammar took them for the name, and their onset is the
// name's. Heard past the vowel with a sound the name never makes there (a fricative, a voiceless
// burst, the lips closing straight after it, or any nasal or stop straight after it, where the
// name's R comes first), they are refused; the name in the same voice, after the same history,
// still wakes.
TEST(AsrWakeGrammar, ANearMissThatPartsFromTheNameAfterItsVowelIsRefused) {
    speechkit::Speaker speaker{QStringLiteral(QUORVANE_SPEECH_CACHE)};
    const struct {
        const char* said;
        speechkit::Voice voice;
    } cases[] = {
        {"hey quaff vane", {"en-us", 150}},
        {"hey quaff vane", {"en-us", 175}},
        {"hey quaff vane", {"en-us+f3", 200}},
        {"hey qualm vane", {"en-us", 150}},
        {"hey qualm vane", {"en-us+f3", 200, 1}},
        // A nasal or a stop straight after the vowel, where the name has its R first.
        {"hey quad vane", {"en-029+f3", 168}},
        {"hey quad vane", {"en-029+f3", 168, 1}},
        {"hey quad vane", {"en-029+f5", 158, 1}},
        {"hey swore vane", {"en-029+f3", 168, 1}},
        // The hiss of "quash" past a W the loop heard for the vowel too.
        {"hey quash vane", {"en+m2", 192}},
    };
    for (const auto& c : cases) {
        const std::string in = std::string(c.said) + " in " + c.voice.name.toStdString() + "@" +
                               std::to_string(c.voice.wpm) + " take " + std::to_string(c.voice.take);
        const std::vector<float> room = speaker.say(QStringLiteral("open watchlist"), {"en-us", 175});
        const std::vector<float> nearMiss = speaker.say(QString::fromUtf8(c.said), c.voice);
        const std::vector<float> name = speaker.say(QStringLiteral("Hey Quorvane"), c.voice);
        ASSERT_FALSE(room.empty() || nearMiss.empty() || name.empty()) << speaker.error().toStdString();
        for (const bool sayTheName : {false, true}) {
            listeningtest::Decoders d;
            ASSERT_TRUE(d.general && d.commands.ok()) << "the model loads";
            ASSERT_TRUE(d.commands.hasPhoneLoop()) << "the onset check's loop is built";
            asrgrammar::Utterance u(d.general);
            listeningtest::say(u, d, room);
            const asrgrammar::Utterance::Result r = listeningtest::say(u, d, sayTheName ? name : nearMiss);
            if (sayTheName)
                EXPECT_TRUE(r.woke) << "the name " << in << ": the wake grammar heard \"" << r.wake
                                    << "\", the phones \"" << r.nameSounds << "\"";
            else
                EXPECT_FALSE(r.woke) << in << ": the wake grammar heard \"" << r.wake << "\", the phones \""
                                     << r.nameSounds << "\"";
        }
    }
}
#endif

#if defined(QUORVANE_ASR_SPEECH)
// The name in a voice the wake grammar hears it in but the onset check refused: in this fast
// voice the loop hears no W after the K's burst, only the vowel the rounding lips make ("K UW L
// OW"), and the check read the L after it as the onset of "hey core vane", or, with the end of
// "hey" heard before the K, the K as a burst past the name's vowel. After the same history as
// the near misses above, the name wakes.
TEST(AsrWakeGrammar, TheNameWhoseWTheLoopHeardAsAVowelWakes) {
    speechkit::Speaker speaker{QStringLiteral(QUORVANE_SPEECH_CACHE)};
    const speechkit::Voice voices[] = {
        {"en-gb-x-rp+m5", 205},
        {"en-gb-x-rp+m5", 205, 1},
    };
    const std::vector<float> room = speaker.say(QStringLiteral("open watchlist"), {"en-us", 175});
    ASSERT_FALSE(room.empty()) << speaker.error().toStdString();
    for (const speechkit::Voice& voice : voices) {
        const std::string in =
            voice.name.toStdString() + "@" + std::to_string(voice.wpm) + " take " + std::to_string(voice.take);
        const std::vector<float> name = speaker.say(QStringLiteral("Hey Quorvane"), voice);
        ASSERT_FALSE(name.empty()) << speaker.error().toStdString();
        listeningtest::Decoders d;
        ASSERT_TRUE(d.general && d.commands.ok()) << "the model loads";
        ASSERT_TRUE(d.commands.hasPhoneLoop()) << "the onset check's loop is built";
        asrgrammar::Utterance u(d.general);
        listeningtest::say(u, d, room);
        const asrgrammar::Utterance::Result r = listeningtest::say(u, d, name);
        EXPECT_TRUE(asrgrammar::callsTheTerminal(r.wake)) << in << ": the wake grammar heard \"" << r.wake << "\"";
        EXPECT_TRUE(r.woke) << in << ": the wake grammar heard \"" << r.wake << "\", the phones \"" << r.nameSounds
                            << "\"";
    }
}
#endif

#if defined(QUORVANE_ASR_SPEECH) && defined(QUORVANE_PS_INTERNALS_5PREALPHA) && defined(__linux__)
namespace listeningtest {

// How many times the process has the acoustic model's definition mapped: once for each decoder
// that read the model.
int modelReadings() {
    const QString mdef = QFileInfo(QStringLiteral(QUORVANE_ASR_MODEL "/en-us/mdef")).canonicalFilePath();
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (mdef.isEmpty() || !maps.open(QIODevice::ReadOnly))
        return -1;
    int n = 0;
    for (const QByteArray& line : maps.readAll().split('\n'))
        n += line.endsWith(mdef.toLocal8Bit()) ? 1 : 0;
    return n;
}

// The samples as the helper hands them to its decoders: the microphone's floats, with the lowest
// bit of noise an utterance's own dither gives.
std::vector<short> asTheHelperHearsIt(const std::vector<float>& audio) {
    std::vector<short> pcm;
    asrgrammar::Dither dither;
    for (float s : audio)
        pcm.push_back(dither(int16(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f))));
    return pcm;
}

} // namespace listeningtest

// The name's onset check is a search of the command search's decoder, so the acoustic model is
// read once for both: a loop on a decoder of its own read it a second time, and held the command
// search back at start by as long. Sharing the decoder, it must still hear as that decoder of its
// own did, which only ever read the loop's windows: the same phones over the name's frames after
// commands, wakes and near misses, whatever the command search's front end and running mean have
// taken in meanwhile.
TEST(AsrListening, TheOnsetLoopReadsTheCommandSearchsModelAndHearsAsOnADecoderOfItsOwn) {
    const int before = listeningtest::modelReadings();
    ASSERT_GE(before, 0);
    listeningtest::Decoders d;
    ASSERT_TRUE(d.general && d.commands.ok()) << "the model loads";
    ASSERT_TRUE(d.commands.hasPhoneLoop());
    EXPECT_EQ(listeningtest::modelReadings() - before, 2) << "the general model's and the command search's decoders";

    // The loop as on a decoder of its own: the model's phones as its words, the helper's beams.
    const std::string m = QUORVANE_ASR_MODEL;
    QTemporaryFile words;
    ASSERT_TRUE(words.open());
    for (const asrgrammar::PhoneWord& p : asrgrammar::phoneWords())
        words.write(QByteArray::fromStdString(p.word + " " + p.phone + "\n"));
    ASSERT_TRUE(words.flush());
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (m + "/en-us").c_str(), "-dict",
                                   words.fileName().toLocal8Bit().constData(), "-beam", "1e-12", "-pbeam", "1e-12",
                                   "-fwdflat", "no", "-bestpath", "no", "-logfn", "/dev/null", nullptr);
    ps_decoder_t* own = config ? ps_init(config) : nullptr;
    cmd_ln_free_r(config);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(asrgrammar::addPhoneLoop(own, "phones"));
    ASSERT_EQ(ps_set_search(own, "phones"), 0);
    const auto ownPhones = [own](const std::vector<short>& burst, int from, int to) {
        const size_t upTo = std::min(burst.size(), size_t(from + 60) * 160); // the name's onset and 60 frames
        ps_start_utt(own);
        ps_process_raw(own, burst.data(), upTo, FALSE, TRUE);
        ps_end_utt(own);
        std::string phones;
        int first = -1;
        for (ps_seg_t* seg = ps_seg_iter(own); seg; seg = ps_seg_next(seg)) {
            int sf = 0, ef = 0;
            ps_seg_frames(seg, &sf, &ef);
            if (first < 0)
                first = sf;
            if (ef - first >= from && sf - first <= to)
                phones += (phones.empty() ? "" : " ") + std::string(ps_seg_word(seg));
        }
        return phones;
    };

    const struct {
        const char* said;
        speechkit::Voice voice;
    } bursts[] = {
        {"open watchlist", {"en-us", 175}},   {"Hey Quorvane", {"en-us+f3", 175}},
        {"hey gore vane", {"en-us", 175}},    {"close watchlist", {"en-us+m3", 160}},
        {"Hey Quorvane", {"en-us+m4", 130}},  {"hey more vane", {"en", 175}},
        {"hey gore vane", {"en+m3", 160}},    {"open news", {"en-gb-x-rp", 175}},
        {"Hey Quorvane", {"en-us+f4", 160}},  {"hey for vane", {"en-us+f4", 145}},
        {"hey for vane", {"en+m1", 145}},     {"Hey Quorvane", {"en+m1", 160}},
        {"hey more vane", {"en-us+m8", 145}}, {"Hey Quorvane", {"en-us+m6", 175}},
    };
    // And the command search must hear each burst as a twin without the loop does, in the same
    // running mean.
    listeningtest::Decoders twin;
    ASSERT_TRUE(twin.general && twin.commands.ok()) << "the model loads";
    fe_free(twin.commands.loopFrontEnd);
    twin.commands.loopFrontEnd = nullptr;
    speechkit::Speaker speaker{QStringLiteral(QUORVANE_SPEECH_CACHE)};
    asrgrammar::Utterance u(d.general), without(twin.general);
    int checked = 0;
    for (const auto& b : bursts) {
        const std::vector<float> audio = speaker.say(QString::fromLatin1(b.said), b.voice);
        ASSERT_FALSE(audio.empty()) << speaker.error().toStdString();
        const asrgrammar::Utterance::Result r = listeningtest::say(u, d, audio);
        const asrgrammar::Utterance::Result t = listeningtest::say(without, twin, audio);
        const std::string said = std::string(b.said) + " in " + b.voice.name.toStdString();
        EXPECT_EQ(r.heardCommand, t.heardCommand) << said;
        EXPECT_EQ(r.wake, t.wake) << said;
        EXPECT_EQ(r.frames, t.frames) << said;
        const listeningtest::RunningMean with = listeningtest::runningMean(d.commands.ps),
                                         alone = listeningtest::runningMean(twin.commands.ps);
        EXPECT_EQ(with.frames, alone.frames) << said << ": the frames the command search's mean counts";
        for (size_t i = 0; i < with.mean.size() && i < alone.mean.size(); ++i)
            EXPECT_NEAR(with.mean[i], alone.mean[i], 1e-3) << said << ": the mean's term " << i;
        if (r.nameFrom < 0)
            continue;
        ++checked;
        EXPECT_EQ(r.nameSounds, ownPhones(listeningtest::asTheHelperHearsIt(audio), r.nameFrom, r.nameTo))
            << b.said << " in " << b.voice.name.toStdString() << "@" << b.voice.wpm;
    }
    EXPECT_GE(checked, 5) << "bursts whose name's onset the loop read";
    ps_free(own);
}
#endif

#if defined(QUORVANE_ASR_SPEECH) && defined(QUORVANE_PS_INTERNALS_5PREALPHA)
// A refused wake burst is read again through the command search's warped front end. The library
// holds one warp for the whole process, and the second command search built in it (as the decode
// bench and these tests build them) got a front end that read exactly as the plain one: every
// search built in the process reads the same recording through its warped front end otherwise
// than through its plain one, and as the first search's warped front end did.
TEST(AsrListening, EveryCommandSearchBuiltInTheProcessReadsItsWarpedFrontEndWarped) {
    QFile recording(QStringLiteral(QUORVANE_ASR_RECORDING));
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
    const QByteArray pcm = recording.read(2 * 16000 * 2); // two seconds of its speech
    const auto features = [&pcm](fe_t* fe) {
        const int width = fe_get_output_size(fe);
        std::vector<mfcc_t> block(size_t(width) * 256);
        std::vector<mfcc_t*> rows(256);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = block.data() + i * size_t(width);
        std::vector<float> out;
        fe_start_utt(fe);
        const int16* at = reinterpret_cast<const int16*>(pcm.constData());
        size_t left = size_t(pcm.size()) / 2;
        while (left > 0) {
            int32 count = int32(rows.size());
            if (fe_process_frames(fe, &at, &left, rows.data(), &count, nullptr) < 0 || count == 0)
                break;
            for (int f = 0; f < count; ++f)
                out.insert(out.end(), rows[size_t(f)], rows[size_t(f)] + width);
        }
        int32 last = 0;
        fe_end_utt(fe, rows[0], &last);
        return out;
    };
    std::vector<float> firstWarped;
    for (int built = 1; built <= 2; ++built) {
        SCOPED_TRACE("command search " + std::to_string(built) + " built in this process");
        listeningtest::Decoders d;
        ASSERT_TRUE(d.general && d.commands.ok()) << "the model loads";
        ASSERT_TRUE(d.commands.warpedFrontEnd && d.commands.plainFrontEnd);
        const std::vector<float> warped = features(d.commands.warpedFrontEnd);
        const std::vector<float> plain = features(d.commands.plainFrontEnd);
        ASSERT_FALSE(warped.empty());
        EXPECT_NE(warped, plain) << "the warped front end reads as the plain one";
        if (built == 1)
            firstWarped = warped;
        else
            EXPECT_EQ(warped, firstWarped) << "the same warp reads otherwise in a later search";
    }
}
#endif

#if defined(__linux__)
// The wake grammar's search is built again for every burst that calls the terminal, all day: each
// build must give back what the one before it held, or the helper grows without end (this
// pocketsphinx's own call lost some 8 kB of parsed grammar a build). The process's resident memory
// after hundreds of builds of the same grammar is what it was after the first few.
TEST(AsrListening, AGrammarSearchBuiltAgainAndAgainHoldsNoMoreMemoryThanOnce) {
    const std::string m = QUORVANE_ASR_MODEL;
    ps_decoder_t* ps = asrgrammar::newDecoder({m + "/en-us", m + "/en-us.lm.bin", m + "/cmudict-en-us.dict"}, false);
    ASSERT_NE(ps, nullptr);
    const std::string grammar = "#JSGF V1.0;\ngrammar wake;\npublic <heard> = (hey there | go forward ten meters) | "
                                "(okay | hey) (go | away | over | forward | cover | core | vein)+;\n";
    const auto residentKb = [] {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0LL;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0LL;
    };
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(asrgrammar::setGrammarSearch(ps, "wake", grammar), 0);
    ASSERT_EQ(ps_set_search(ps, "wake"), 0);
    const long long settled = residentKb();
    ASSERT_GT(settled, 0);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(asrgrammar::setGrammarSearch(ps, "wake", grammar), 0);
    ASSERT_EQ(ps_set_search(ps, "wake"), 0);
    EXPECT_LT(residentKb() - settled, 1024) << "kB more resident after 500 builds of the wake search";
    ps_free(ps);
}
#endif

#endif
