// Fuzzes the replies the narrator's feeds read: the first byte picks the reply (batch quote,
// chart history, headlines, statements, release calendar) and the rest is its body. The model
// keeps only positive prices on whole minutes within its cap, and the narrator takes whatever
// the parsers give it without crashing.
#include <QCoreApplication>
#include <QDate>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "options/gex/MarketFeedRules.h"
#include "voice/narration/ShipWatch.h"
#include "voice/xmarket/CrossMarketModel.h"

using namespace quorvane;

namespace {

// Aborting is what makes the fuzzer keep the input as a crash, so a broken rule must end here and
// not in a return value.
void replyFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "narration_replies: %s\n", what);
    std::abort();
}

// Keys must be positive multiples of 60: 120 passes, 90 fails. The finite test comes on top of the
// sign test because infinity is also above zero.
void checkSeries(const xmarket::MinuteSeries& s) {
    replyFuzzCheck(s.size() <= CrossMarketModel::kMaxMinutes, "a series beyond its cap");
    for (auto it = s.constBegin(); it != s.constEnd(); ++it) {
        replyFuzzCheck(it.key() > 0 && it.key() % 60 == 0, "a minute that is not a minute");
        replyFuzzCheck(std::isfinite(it.value()) && it.value() > 0, "a price that is not positive");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these are
    // static like the application itself.
    static int argc = 1;
    static char arg0[] = "narration_replies";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 5) {
    case 0:
    case 1: {
        CrossMarketModel model;
        // A fixed clock lets the same bytes give the same result on each run.
        model.setClockForTest([] { return qint64(1790776800000LL); });
        model.setFocus(QStringLiteral("NQ"));
        if (data[0] % 5 == 0)
            model.onQuotes(body);
        else
            model.onHistory(body);
        // Partners are checked along with the focus symbol, since one body may fill several
        // series.
        for (const QString& s : QStringList{QStringLiteral("NQ")} + model.partners())
            checkSeries(model.seriesFor(s));
        // The result is dropped; the call is there to run the reading over whatever the body left
        // in the model.
        model.read();
        break;
    }
    case 2: {
        ShipWatch watch;
        watch.setClockForTest([] { return qint64(1790776800000LL); });
        for (const Headline& h : parseHeadlines(body)) {
            replyFuzzCheck(!h.id.isEmpty() && !h.title.isEmpty(), "an empty headline offered");
            watch.feedNewsHeadlinePure(h.id, h.title);
        }
        break;
    }
    case 3: {
        ShipWatch watch;
        for (const Statement& st : parseStatements(body)) {
            const QString line = watch.feedKelvoxStatementPure(st.id, st.text, st.tier, st.postedMs, 1790776800000LL);
            replyFuzzCheck(line.size() <= 320, "a statement line beyond its length");
        }
        break;
    }
    default: {
        ShipWatch watch;
        // A body that yields no calendar skips the loop. A release 90000 ms after the fixed
        // instant is fed as 90 seconds, an earlier one as a negative count.
        if (const auto list = parseEconCalendar(body, QDate(2026, 9, 30)))
            for (const EconRelease& r : *list)
                watch.feedEconTminusPure(r.key, r.spoken, int((r.atMs - 1790776800000LL) / 1000));
        break;
    }
    }
    return 0;
}
