// The helper's listening in this process, on pocketsphinx's own decoders, where their state can be
// looked at: what one utterance leaves behind for the next.
#include <QString>

#include <gtest/gtest.h>

#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#if defined(QUORVANE_ASR_LISTENING) && defined(QUORVANE_ASR_SPEECH)
#include "SpeechKit.h"
#include "voice/helper/Listening.h"

using namespace quorvane;

namespace {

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

// The two decoders of the helper on a small phrase table with the wake phrase in it.
struct Decoders {
    ps_decoder_t* general = nullptr;
    asrgrammar::CommandDecoder commands;
    Decoders() {
        const std::string m = QUORVANE_ASR_MODEL;
        const asrgrammar::ModelFiles files{m + "/en-us", m + "/en-us.lm.bin", m + "/cmudict-en-us.dict"};
        general = asrgrammar::newDecoder(files, true);
        if (general)
            commands = asrgrammar::loadCommandDecoder(
                files, general, {"hey quorvane", "open watchlist", "close watchlist", "open news"}, 2.0);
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

} // namespace

// Both decoders read each burst once as it arrives; the wake grammar and the answer grammar read a
// burst again on the command search's decoder. A read again must leave that decoder's running
// mean as the burst's live reading left it, the general model's: counted twice, each burst read
// again weighed double in the mean the next utterances are read in, a woman's near miss moved it
// twice as far as a command did, and the two decoders read the next utterance in different rooms.
TEST(AsrListening, ABurstReadAgainCountsOnceInTheMeanTheNextUtteranceIsReadIn) {
    const struct {
        const char* said;
        const char* question; // a question waiting for its answer, or none
        bool wakes;
    } cases[] = {
        {"Hey Quorvane", "", true},
        {"yes", "close watchlist", false},
    };
    speechkit::Speaker speaker{QString()};
    const std::vector<float> first = speaker.say(QStringLiteral("open watchlist"), {"en-us", 175});
    ASSERT_FALSE(first.empty()) << speaker.error().toStdString();
    for (const auto& c : cases) {
        Decoders d;
        ASSERT_TRUE(d.general && d.commands.ok()) << "the model loads";
        asrgrammar::Utterance u(d.general);
        say(u, d, first); // the room's mean, the same in both decoders from here on
        const std::vector<float> audio = speaker.say(QString::fromLatin1(c.said), {"en-us+f3", 175});
        ASSERT_FALSE(audio.empty()) << speaker.error().toStdString();
        const asrgrammar::Utterance::Result r = say(u, d, audio, c.question);
        EXPECT_EQ(r.woke, c.wakes) << c.said << ": heard \"" << r.text << "\"";
        EXPECT_EQ(r.answeredYes, *c.question != '\0') << c.said << ": heard \"" << r.answer << "\"";
        const RunningMean general = runningMean(d.general), commands = runningMean(d.commands.ps);
        EXPECT_EQ(commands.frames, general.frames) << c.said << ": the frames the command search's mean counts";
        ASSERT_EQ(commands.mean.size(), general.mean.size());
        for (size_t i = 0; i < general.mean.size(); ++i) {
            EXPECT_NEAR(commands.mean[i], general.mean[i], 1e-3) << c.said << ": the mean's term " << i;
            EXPECT_NEAR(commands.sum[i], general.sum[i], 1e-3 * std::max(1.0f, std::fabs(general.sum[i])))
                << c.said << ": the sum's term " << i;
        }
    }
}

#endif
