// The wake phrase matcher's forms and the wake word's cost summary, as the trader reads them.
#include <gtest/gtest.h>

#include "core/Translation.h"
#include "voice/WakeWord.h"
#include "Sandbox.h"
#include "SettingsText.h"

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
              "Gate 0.010% of armed wall time over 30 s (n=300 chunks); 3 probes sent, none returned yet" + tail);
    s.probesReturned = 2;
    s.probeMsTotal = 901;
    s.probeMsMax = 600;
    s.wakes = 1;
    s.budgetRefused = 4;
    s.dictationHeld = 2;
    EXPECT_EQ(s.summary(),
              "Gate 0.010% of armed wall time over 30 s (n=300 chunks); 3 probes, 2 returned at 450 ms mean "
              "/ 600 ms max, 1 wake; 4 candidates refused by the per-minute budget; 2 candidates refused while your "
              "own dictation was still decoding" +
                  tail);
}

namespace {
struct LocaleScope {
    explicit LocaleScope(const char* code) { setCurrentLocale(QString::fromLatin1(code)); }
    ~LocaleScope() { setCurrentLocale(QStringLiteral("en")); }
};
} // namespace

TEST(WakeWordMatch, TheCostSummaryCountsInTheFormsOfEachDeskLanguage) {
    // The MIC LIVE card's tooltip: each count in the form its language gives it (Arabic says one
    // and two in words and has its own forms for three to ten and eleven to ninety-nine).
    const struct {
        const char* code;
        int sent;
        const char* said;
    } counts[] = {{"en", 1, "; 1 probe sent, none returned yet."},
                  {"en", 3, "; 3 probes sent, none returned yet."},
                  {"de", 1, "1 Probe gesendet, noch keine zurück"},
                  {"de", 3, "3 Proben gesendet, noch keine zurück"},
                  {"fr", 1, "1 sonde envoyée"},
                  {"fr", 2, "2 sondes envoyées"},
                  {"es", 1, "1 prueba enviada"},
                  {"it", 4, "4 sonde inviate"},
                  {"pt", 1, "1 sondagem enviada"},
                  {"ja", 1, "プローブ 1 件を送信"},
                  {"zh", 5, "已发送 5 次探测"},
                  {"ko", 1, "프로브 1개 전송"},
                  {"ar", 1, "فحص واحد مُرسل"},
                  {"ar", 2, "فحصان مُرسلان"},
                  {"ar", 3, "3 فحوص مُرسلة"},
                  {"ar", 11, "11 فحصًا مُرسلًا"},
                  {"ar", 100, "100 فحص مُرسل"}};
    for (const auto& c : counts) {
        const LocaleScope desk(c.code);
        WakeWordStats s;
        s.chunks = 300;
        s.armedMs = 30000;
        s.gateNs = 3'000'000;
        s.probesSent = c.sent;
        EXPECT_TRUE(s.summary().contains(QString::fromUtf8(c.said)))
            << c.code << " " << c.sent << ": " << s.summary().toStdString();
    }
    // Every part of the line in the desk's words: none of the English is left.
    for (const char* code : {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"}) {
        const LocaleScope desk(code);
        WakeWordStats s;
        s.chunks = 300;
        s.armedMs = 30000;
        s.gateNs = 3'000'000;
        s.probesSent = 3;
        s.probesReturned = 2;
        s.probeMsTotal = 900;
        s.probeMsMax = 600;
        s.wakes = 2;
        s.budgetRefused = 1;
        s.dictationHeld = 2;
        WakeWordStats early;
        early.chunks = 50;
        for (const QString& line : {s.summary(), early.summary(), WakeWordStats().summary()})
            for (const char* english : {"probe", "wake", "refused", "Cost:", "Wall time", "returned", "chunks"})
                EXPECT_FALSE(line.contains(QLatin1String(english))) << code << ": " << line.toStdString();
        EXPECT_TRUE(s.summary().contains(QLatin1String("450")) && s.summary().contains(QLatin1String("600")))
            << code << ": " << s.summary().toStdString();
    }
}

// Hands-free listening as a hand-edited settings file holds its switch: "off" or "no" keeps the
// microphone closed, where Qt's own reading took those words as on.
TEST(WakeWordMatch, HandsFreeSwitchesWrittenByHandInTheSettingsFileReadAsMeant) {
    const struct {
        const char* value;
        bool expected;
    } rows[] = {{"off", false}, {"no", false}, {"OFF", false}, {"false", false}, {"0", false},
                {"on", true},   {"yes", true}, {"true", true}};
    for (const auto& row : rows) {
        testkit::Sandbox sandbox;
        testkit::writeSettingsText("[voice]\nwake_word_enabled=" + QByteArray(row.value) + "\n");
        EXPECT_EQ(WakeWord::enabledInSettings(), row.expected) << row.value;
    }
}
