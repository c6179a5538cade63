// "/api/panels/central-banks": recent policy speeches, newest first, a few a week across the
// Fed's governors and presidents and other central banks, each with an https link to its text.
#include "StandinDocuments.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace quorvane::standin {

namespace {

struct Speaker {
    const char* name;
    const char* site; // where the bank publishes its speeches
};

const Speaker kSpeakers[] = {
    {"Chair Powell", "https://www.federalreserve.gov/newsevents/speech/"},
    {"Vice Chair Jefferson", "https://www.federalreserve.gov/newsevents/speech/"},
    {"Governor Waller", "https://www.federalreserve.gov/newsevents/speech/"},
    {"Governor Bowman", "https://www.federalreserve.gov/newsevents/speech/"},
    {"President Williams (NY)", "https://www.newyorkfed.org/newsevents/speeches/"},
    {"President Logan (Dallas)", "https://www.dallasfed.org/news/speeches/"},
    {"President Goolsbee (Chicago)", "https://www.chicagofed.org/publications/speeches/"},
    {"ECB President Lagarde", "https://www.ecb.europa.eu/press/key/date/"},
    {"BoE Governor Bailey", "https://www.bankofengland.co.uk/speech/"},
    {"BoJ Governor Ueda", "https://www.boj.or.jp/en/about/press/koen/"},
};

const char* const kTopics[] = {
    "Economic outlook and monetary policy",
    "Balance sheet normalisation and money-market plumbing",
    "Inflation expectations and the labour market",
    "Bank capital, liquidity and supervision",
    "The standing repo facility and reserve scarcity",
    "Financial stability in a higher-rate world",
    "Payments innovation and tokenised deposits",
    "Productivity, AI and the neutral rate",
    "Lessons from the 2023 banking stress",
    "Forward guidance when data are noisy",
};

} // namespace

QByteArray centralBanksJson(const DocumentClock& clock) {
    constexpr int kSpeeches = 30;
    const uint64_t key = docnoise::keyOf("speeches");
    // A new speech every 2.5 days on a fixed grid, so rows keep their identity as time passes.
    constexpr int64_t kEveryMs = 60LL * 3600000LL;
    const int64_t latest = clock.nowMs / kEveryMs;
    QJsonArray speeches;
    for (int back = 0; back < kSpeeches; ++back) {
        const int64_t slot = latest - back;
        // Strides prime to the lists' lengths: every speaker and topic comes round before one repeats.
        const uint64_t start = docnoise::mix(clock.seed, key);
        const Speaker& s = kSpeakers[(start + 3 * uint64_t(slot)) % std::size(kSpeakers)];
        const char* topic = kTopics[(start / 7 + 7 * uint64_t(slot)) % std::size(kTopics)];
        const QDate day = QDateTime::fromMSecsSinceEpoch(slot * kEveryMs, QTimeZone::utc()).date();
        speeches.append(QJsonObject{
            {QStringLiteral("speaker"), QString::fromLatin1(s.name)},
            {QStringLiteral("topic"), QString::fromLatin1(topic)},
            {QStringLiteral("date"), day.toString(QStringLiteral("MM-dd"))},
            {QStringLiteral("link"),
             QString::fromLatin1(s.site) +
                 QStringLiteral("%1-%2.htm").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(slot % 97)},
        });
    }
    return QJsonDocument(
               QJsonObject{{QStringLiteral("speeches"), speeches}, {QStringLiteral("as_of_ms"), double(clock.nowMs)}})
        .toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
