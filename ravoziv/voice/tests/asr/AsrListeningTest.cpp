// The helper's decoders built in this process, where what they were built from can be looked at.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <pocketsphinx.h>

#include <string>
#include <vector>

#if defined(QUORVANE_ASR_LISTENING) && defined(QUORVANE_ASR_MODEL) && defined(QUORVANE_ASR_RECORDING)
#include "voice/helper/CommandSearch.h"
#include "voice/helper/Listening.h"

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
// options, and the free-speech words must be those a separate reading of the model ranks first.
TEST(AsrListening, TheGeneralModelReadOnceHearsAsItsOwnReadingAndGivesTheSameFreeSpeechWords) {
    const std::string m = QUORVANE_ASR_MODEL;
    const asrgrammar::ModelFiles files{m + "/en-us", m + "/en-us.lm.bin", m + "/cmudict-en-us.dict"};
    QFile recording(QStringLiteral(QUORVANE_ASR_RECORDING));
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
    const QByteArray pcm = recording.readAll();

    std::vector<std::string> free;
    ps_decoder_t* general = asrgrammar::newDecoder(files, true, &free);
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
        [general](const std::string& w) { return asrgrammar::dictionaryPhones(general, w); }, files.lm.c_str());
    EXPECT_EQ(free.size(), size_t(asrgrammar::kFreeSpeechWords));
    EXPECT_EQ(free, readAgain);
    ps_free(own);
    ps_free(general);
}

#endif
