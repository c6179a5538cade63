// The replay tool and the worked examples of the tape reader.
#include "voice/tape/TapeReplay.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTextStream>

#include <chrono>
#include <cmath>

#include "core/numtext.h"
#include "data/WireTime.h"
#include "market/FloorDiv.h"
#include "market/NewYorkClock.h"
#include "market/SessionClock.h"

namespace quorvane::tape {

namespace {

// Whether the cash session trades at an instant (ms); the replay's lines are stamped on New
// York's wall clock.
bool cashAt(int64_t ms) { return isCashSessionAt(floorDiv(ms, int64_t(1000))); }
QString nyStamp(int64_t ms) { return newYorkDateTime(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace

// Session 1 is the cash session and 0 the remaining time, the same indices replayFile fills. A
// session with no hours gives a rate of 0 instead of a division by zero, and the range test runs
// before session is used as an array index.
double ReplayStats::rawPerHour(int session) const {
    const double hours = session == 1 ? cashHours : offHours;
    if (!(hours > 0) || session < 0 || session > 1)
        return 0;
    return double(raw[session][0] + raw[session][1] + raw[session][2]) / hours;
}

// Counts lines that got past the governor, while rawPerHour counts events before it, so the two
// rates together show how much the lane holds back.
double ReplayStats::spokenPerHour(int session) const {
    const double hours = session == 1 ? cashHours : offHours;
    if (!(hours > 0) || session < 0 || session > 1)
        return 0;
    return double(spoken[session]) / hours;
}

QString kinds(const EventList& events) {
    QStringList parts;
    for (const Event& e : events) {
        const char* k = e.kind == Event::Block ? "block" : e.kind == Event::Sweep ? "sweep" : "absorb";
        parts << QStringLiteral("%1:%2@%3")
                     .arg(QLatin1String(k), shortNumber(e.size))
                     .arg(numtext::number(e.price, 'f', 2));
    }
    return parts.join(QLatin1Char(' '));
}

// Each row is tab-separated: time in microseconds, price, size, and a side that starts with b for
// a buyer. The detector appends to events, and offerAt hands them to the lane and empties the
// list. stats is written on success alone and error when the open fails; either may be null.
bool replayFile(const QString& path, const Thresholds& thresholds, ReplayStats* stats, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    Detector det;
    det.reset();
    det.configure(thresholds);
    Lane lane;
    // The lane needs the same thresholds as the detector, because it words prices by their tick
    // and uses their through distance to drop a waiting absorption.
    lane.thresholds = thresholds;
    lane.reset();
    EventList events;
    events.reserve(16);
    SpokenList spoken;
    double lastPrice = 0;
    ReplayStats st;
    QSet<int64_t> cashMinutes;
    QSet<int64_t> offMinutes;
    bool havePrevMinute = false;
    int64_t prevMinute = 0;

    // Takes milliseconds, while the rows carry microseconds. Raw counts are taken before the lane
    // decides, so an event the governor refuses is still counted, and the session at m also sets
    // the lane's pace.
    auto offerAt = [&](int64_t m) {
        const int session = cashAt(m) ? 1 : 0;
        for (const Event& e : events) {
            if (e.kind >= 0 && e.kind <= 2)
                ++st.raw[session][e.kind];
        }
        // The zero says there was no other narration, so in a replay the gap is counted from the
        // lane's own lines alone.
        lane.offer(events, m, session == 1, lastPrice, 0, &spoken);
        events.clear();
        for (const Spoken& s : spoken) {
            ++st.spoken[session];
            st.lines << QStringLiteral("%1 ET  %2").arg(nyStamp(m), s.text);
        }
        // Both lists are reused between calls; left filled, they would offer and count the same
        // items again.
        spoken.clear();
    };

    QTextStream in(&f);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A short row is skipped and left out of the row count. A number that fails to parse
        // becomes 0 instead, and its row still goes to the detector.
        if (fields.size() < 4)
            continue;
        bool ok = false;
        int64_t t = fields[0].toLongLong(&ok);
        if (!ok)
            t = 0;
        double price = fields[1].toDouble(&ok);
        if (!ok)
            price = 0;
        double size = fields[2].toDouble(&ok);
        if (!ok)
            size = 0;
        const bool buyer = fields[3].startsWith(QLatin1Char('b'));
        ++st.rows;
        const int64_t minute = t / 60000000;
        // Rows of one minute usually come together, so comparing with the previous minute saves a
        // session lookup and a set insert on nearly every row.
        if (!havePrevMinute || minute != prevMinute) {
            (cashAt(t / 1000) ? cashMinutes : offMinutes).insert(minute);
            prevMinute = minute;
            havePrevMinute = true;
        }
        det.feed(price, size, buyer, t, &events, 0);
        // Set before the lane is called, so that a waiting absorption is tested against the price
        // of this very print.
        lastPrice = price;
        // A waiting absorption needs a call on each print even without a new event, because
        // offer() is where it is spoken, dropped by price or timed out.
        if (!events.isEmpty() || lane.hasPending)
            offerAt(t / 1000);
    }
    // After the last row no later print can close an open order or settle an absorption, so the
    // clock is moved a minute on and the outcome offered once more. Lines from this step are
    // stamped with the end time.
    const int64_t end = det.nowMs() + 60000;
    det.advance(end, &events);
    offerAt(end);
    st.untimedPrints = det.untimedPrints();
    // Hours are distinct minutes that had a row, divided by 60: 90 such minutes make 1.5 hours,
    // and a minute without rows adds nothing.
    st.cashHours = double(cashMinutes.size()) / 60.0;
    st.offHours = double(offMinutes.size()) / 60.0;
    if (stats)
        *stats = st;
    return true;
}

// The environment variable wins over the built-in path, so a run can point elsewhere without a
// rebuild. An empty result means neither is set, which runSelftest reports as a failed check.
QString fixtureDir() {
    const QString env = qEnvironmentVariable("QUORVANE_TAPE_FIXTURE_DIR");
    if (!env.isEmpty())
        return env;
#ifdef QUORVANE_TAPE_FIXTURE_BUILTIN
    return QStringLiteral(QUORVANE_TAPE_FIXTURE_BUILTIN);
#else
    return QString();
#endif
}

namespace {

// Microseconds of 2026-09-30 18:MM:SS.mmm UTC (14:MM New York daylight time).
int64_t at(int minute, int second, int ms) {
    // Midnight is found by taking 18 h, 26 min, 21 s and 129 ms off a known stamp of that day. So
    // at(26, 21, 129) gives back 1790792781129000, the value the timestamp check below expects.
    const int64_t day = 1790792781129000LL - ((26 * 60 + 21) * 1000000LL + 129000LL) - 18 * 3600000000LL;
    return day + 18 * 3600000000LL + (minute * 60 + second) * 1000000LL + ms * 1000LL;
}

// Gives a case a detector with no history, so prints from an earlier case cannot add to its sizes.
Detector freshDetector(const char* root) {
    Detector d;
    d.reset();
    Thresholds th;
    measuredDefaults(QLatin1String(root), &th);
    d.configure(th);
    return d;
}

Thresholds measured(const char* root) {
    Thresholds th;
    measuredDefaults(QLatin1String(root), &th);
    return th;
}

int countKind(const EventList& ev, int kind) {
    int n = 0;
    for (const Event& e : ev)
        n += e.kind == kind ? 1 : 0;
    return n;
}

} // namespace

// Returns the number of failed checks, so 0 is a full pass, and a failure does not stop the later
// ones. From the block case to the repeat at 27:10 one detector is fed throughout, so those steps
// depend on their order and on times that keep rising.
int runSelftest(const CaseReport& report) {
    int failures = 0;
    auto check = [&](bool pass, const char* name, const QString& detail = QString()) {
        if (!pass)
            ++failures;
        report(pass, QLatin1String(name), detail);
    };

    // Covers lower case and a two-digit year, and makes sure MNQ is not shortened to NQ and a
    // symbol without a month code passes unchanged.
    check(rootOf(QStringLiteral("NQZ6")) == QLatin1String("NQ") && rootOf(QStringLiteral("esh27")) == QLatin1String("ES") &&
              rootOf(QStringLiteral("NQ")) == QLatin1String("NQ") &&
              rootOf(QStringLiteral("MNQZ6")) == QLatin1String("MNQ") &&
              rootOf(QStringLiteral("BTC-PERP")) == QLatin1String("BTC-PERP"),
          "root-of-dated-and-bare-symbols");

    {
        Thresholds nq, es, other;
        const bool n = measuredDefaults(QStringLiteral("NQ"), &nq);
        const bool e = measuredDefaults(QStringLiteral("ES"), &es);
        bool none = true;
        // One struct is passed for these four roots, so the comparison with Thresholds{} below
        // also shows that a refused root leaves it untouched.
        for (const char* r : {"MNQ", "MES", "CL", "YM"})
            none = none && !measuredDefaults(QLatin1String(r), &other);
        check(n && e && none && nq.blockMin == 40 && nq.sweepMin == 50 && nq.sweepMinPrices == 10 &&
                  nq.absorbMin == 30 && es.blockMin == 150 && es.sweepMin == 100 && es.sweepMinPrices == 4 &&
                  es.absorbMin == 500 && other == Thresholds{},
              "measured-defaults-nq-es-only");
    }

    // An offset of -04:00 must give the same instant as Z, and six decimals keep their
    // microseconds. Text without a zone yields 0, the time that the detector treats as untimed.
    check(parseRfc3339Us(QStringView(u"2026-09-30T18:26:21.129Z")) == 1790792781129000LL &&
              parseRfc3339Us(QStringView(u"2026-09-30T18:26:21.129004Z")) == 1790792781129004LL &&
              parseRfc3339Us(QStringView(u"2026-09-30T14:26:21.129-04:00")) == 1790792781129000LL &&
              parseRfc3339Us(QStringView(u"2026-09-30T18:26:21Z")) == 1790792781000000LL &&
              parseRfc3339Us(QStringView(u"")) == 0 && parseRfc3339Us(QStringView(u"not a time at all, honest")) == 0 &&
              parseRfc3339Us(QStringView(u"2026-09-30T18:26:21.129")) == 0,
          "rfc3339-timestamp-parse");

    {
        const bool ok = tapePriceWords(30819, 0.25) == QLatin1String("the nineteen") &&
                        tapePriceWords(30824.25, 0.25) == QLatin1String("the twenty-four point two five") &&
                        tapePriceWords(30824.5, 0.25) == QLatin1String("the twenty-four point five") &&
                        tapePriceWords(30803.75, 0.25) == QLatin1String("the oh three point seven five") &&
                        tapePriceWords(30800, 0.25) == QLatin1String("the eight hundred") &&
                        tapePriceWords(7800, 0.25) == QLatin1String("the seventy-eight hundred") &&
                        tapePriceWords(31000, 0.25) == QLatin1String("the thirty-one thousand");
        check(ok, "price-words-last-two-digits",
              tapePriceWords(30803.75, 0.25) + QStringLiteral(" | ") + tapePriceWords(30800, 0.25));
    }
    check(lotWords(51) == QLatin1String("fifty-one") && lotWords(80) == QLatin1String("eighty") &&
              lotWords(120) == QLatin1String("one hundred twenty") && lotWords(500) == QLatin1String("five hundred") &&
              lotWords(1500) == QLatin1String("1500"),
          "lot-words");

    // The sweep: 51 one-lot buys in one millisecond over eleven prices.
    Detector d = freshDetector("NQ");
    EventList ev;
    // The 51 prints are a microsecond apart, so they stay inside one millisecond. Prices cycle
    // from 30816.50 to 30819, which is eleven prices and ten ticks; the last print is at 30818,
    // yet the line must name the far end.
    for (int i = 0; i < 51; ++i)
        d.feed(30816.5 + 0.25 * (i % 11), 1, true, at(26, 21, 129) + i, &ev, 0);
    check(ev.isEmpty(), "order-stays-open-inside-its-ms", kinds(ev));
    // A print in a later millisecond closes the order, even though it is on the other side.
    d.feed(30819, 1, false, at(26, 21, 131), &ev, 0);
    const bool sweepOk = ev.size() == 1 && ev[0].kind == Event::Sweep && ev[0].buyer && ev[0].size == 51 &&
                         ev[0].ticks == 10 && ev[0].prices == 11;
    check(sweepOk, "example-sweep-detected", kinds(ev));
    {
        const QString l = ev.isEmpty() ? QString() : composeLine(ev[0], 0.25, false);
        check(l == QLatin1String("Fifty-one lot buyer swept ten ticks, up to the nineteen."), "example-sweep-line", l);
    }

    // The block, then the absorption at its price.
    d = freshDetector("NQ");
    ev.clear();
    // Two sells of 6 are each far below the block minimum of 40, but they count toward the
    // absorption total checked further on.
    d.feed(30824.25, 6, false, at(26, 40, 129), &ev, 0);
    d.feed(30824.25, 6, false, at(26, 41, 129), &ev, 0);
    d.feed(30824.5, 1, true, at(26, 42, 129), &ev, 0);
    for (int i = 0; i < 80; ++i)
        d.feed(30824.25, 1, false, at(26, 43, 330), &ev, 0);
    // Closes the 80-lot order; without a later print it would still be open and ev would hold no
    // block.
    d.feed(30824.5, 1, true, at(26, 43, 429), &ev, 0);
    Event block;
    bool haveBlock = false;
    for (const Event& e : ev) {
        if (e.kind == Event::Block && !e.buyer && e.size == 80 && std::fabs(e.price - 30824.25) < 1e-9) {
            block = e;
            haveBlock = true;
        }
    }
    check(haveBlock, "example-block-detected", kinds(ev));
    {
        const QString l = haveBlock ? composeLine(block, 0.25, false) : QString();
        check(l == QLatin1String("Eighty lot seller hit the bid at the twenty-four point two five."), "example-block-line", l);
    }
    ev.clear();
    // Brings the sells at this price to 6 + 6 + 80 + 6 = 98, the size the absorption must report.
    d.feed(30824.25, 6, false, at(26, 45, 129), &ev, 0);
    const double ups[] = {30825, 30825.25, 30825.5};
    // Seventeen seconds of buys three to five ticks above the price let the absorption stand. The
    // division carries seconds past 59 into the minute, so s = 62 becomes 27:02.
    for (int s = 46, i = 0; s <= 62; ++s, ++i)
        d.feed(ups[i % 3], 1, true, at(26 + s / 60, s % 60, 129), &ev, 0);
    Event absorb;
    bool haveAbsorb = false;
    for (const Event& e : ev) {
        if (e.kind == Event::Absorption && !e.buyer && e.size == 98 && std::fabs(e.price - 30824.25) < 1e-9) {
            absorb = e;
            haveAbsorb = true;
        }
    }
    check(haveAbsorb, "example-absorption-confirmed", kinds(ev));
    {
        // The block at 26:43 and the absorption share side and price and lie within 90 s, so the
        // short line applies.
        const bool follow = haveAbsorb && haveBlock && isHoldingFollowUp(absorb, block, 0.25);
        const QString l = composeLine(absorb, 0.25, true);
        check(follow && l == QLatin1String("It is holding."), "example-holding-follow-up", l);
        const QString full = composeLine(absorb, 0.25, false);
        check(haveAbsorb &&
                  full == QLatin1String("Ninety-eight lots hit the bid at the twenty-four point two five, and it has not gone through."),
              "absorption-full-line", full);
    }
    ev.clear();
    // Forty more sells exceed the minimum of 30 at a price already reported, and no second
    // absorption may follow. Spaced a millisecond apart, they are separate one-lot orders and not
    // a block.
    for (int i = 0; i < 40; ++i)
        d.feed(30824.25, 1, false, at(27, 10, 129) + i * 1000, &ev, 0);
    d.advance(at(27, 40, 129) / 1000, &ev);
    check(countKind(ev, Event::Absorption) == 0, "absorption-dedup-per-price", kinds(ev));

    // Sells 40 lots at 30800 within four seconds, then prints once at the given price. The feed
    // takes microseconds but advance takes milliseconds, hence the division by 1000 at the calls.
    auto throughCase = [&](double last, int64_t advanceTo) {
        Detector x = freshDetector("NQ");
        EventList out;
        for (int i = 0; i < 40; ++i)
            x.feed(30800, 1, false, at(26, 21, 129) + int64_t(i) * 100000, &out, 0);
        x.feed(last, 1, false, at(26, 29, 129), &out, 0);
        x.advance(advanceTo, &out);
        return out;
    };
    // 30799.25 is three ticks below 30800 and cancels; 30799.50 in the next case is two ticks
    // below and still holds.
    ev = throughCase(30799.25, at(27, 1, 129) / 1000);
    check(countKind(ev, Event::Absorption) == 0, "absorption-cancelled-when-it-goes-through", kinds(ev));
    ev = throughCase(30799.5, at(27, 1, 129) / 1000);
    check(countKind(ev, Event::Absorption) == 1, "absorption-two-ticks-through-still-holds", kinds(ev));

    {
        Detector x = freshDetector("NQ");
        EventList out;
        // At one lot a second, a 15 s window never holds much more than fifteen lots, so the
        // minimum of 30 is not met although 40 trade in total.
        for (int i = 0; i < 40; ++i)
            x.feed(30800, 1, false, at(26, 21, 129) + int64_t(i) * 1000000, &out, 0);
        x.advance(at(27, 51, 129) / 1000, &out);
        check(countKind(out, Event::Absorption) == 0, "absorption-window-is-15s", kinds(out));
    }
    {
        Detector x = freshDetector("NQ");
        EventList out;
        for (int i = 0; i < 39; ++i)
            x.feed(30810, 1, true, at(26, 21, 129), &out, 0);
        // The fortieth lot comes 5 ms later, so it belongs to another order and cannot lift the
        // first 39 to the block minimum of 40.
        x.feed(30810, 1, true, at(26, 21, 134), &out, 0);
        const double p3[] = {30811, 30811.25, 30811.5};
        // These 45 lots would be enough for a block at one price, but they are spread over three,
        // and a sweep needs 50 lots and ten prices.
        for (int i = 0; i < 45; ++i)
            x.feed(p3[i % 3], 1, true, at(26, 21, 138), &out, 0);
        x.advance(at(26, 22, 129) / 1000, &out);
        check(countKind(out, Event::Block) == 0 && countKind(out, Event::Sweep) == 0,
              "below-threshold-and-three-prices-are-silent", kinds(out));
    }
    {
        Detector x = freshDetector("NQ");
        EventList out;
        for (int i = 0; i < 25; ++i)
            x.feed(30812, 1, false, at(26, 21, 129), &out, 0);
        // A buy in the middle of the same millisecond must not split the sells, which still add up
        // to one order of 25 + 25 = 50.
        x.feed(30812.25, 2, true, at(26, 21, 129), &out, 0);
        for (int i = 0; i < 25; ++i)
            x.feed(30812, 1, false, at(26, 21, 129), &out, 0);
        check(out.isEmpty(), "split-order-still-open", kinds(out));
        // By the clock alone the order stays open 50 ms after its prints and is closed by 500 ms,
        // whereas a later print closes it at once.
        x.advance(at(26, 21, 179) / 1000, &out);
        check(out.isEmpty(), "advance-waits-past-the-ms", kinds(out));
        x.advance(at(26, 21, 629) / 1000, &out);
        check(out.size() == 1 && out[0].kind == Event::Block && !out[0].buyer && out[0].size == 50,
              "interleaved-sides-group-per-side", kinds(out));
    }
    {
        Detector x = freshDetector("NQ");
        EventList out;
        const int64_t before = x.untimedPrints();
        // Sixty single lots with time 0 would pass the minimum of 40 if they were grouped, so
        // silence here shows that each is judged alone.
        for (int i = 0; i < 60; ++i)
            x.feed(30815, 1, true, 0, &out, 1000000 + i);
        check(countKind(out, Event::Block) == 0 && countKind(out, Event::Sweep) == 0 && x.untimedPrints() - before == 60,
              "untimed-prints-never-grouped", kinds(out));
        // The check above looks at blocks and sweeps alone, while the next one needs exactly one
        // event, so the list has to start empty.
        out.clear();
        x.feed(30816, 60, true, 0, &out, 1000100);
        check(out.size() == 1 && out[0].kind == Event::Block && out[0].size == 60, "untimed-single-print-judged-alone",
              kinds(out));
    }
    {
        Detector x = freshDetector("ES");
        EventList out;
        // 120 lots at one price would be a block under the NQ minimum of 40 but stay below the ES
        // minimum of 150.
        for (int i = 0; i < 120; ++i)
            x.feed(7785.5, 1, true, at(26, 21, 129), &out, 0);
        const double p4[] = {7785.5, 7785.75, 7786, 7786.25};
        // Four prices of 26 lots make 104, just over the ES sweep minimum of 100, and the four
        // prices span three ticks.
        for (double p : p4) {
            for (int i = 0; i < 26; ++i)
                x.feed(p, 1, true, at(26, 21, 131), &out, 0);
        }
        x.advance(at(26, 24, 129) / 1000, &out);
        const bool one = out.size() == 1 && out[0].kind == Event::Sweep && out[0].ticks == 3;
        check(one, "es-thresholds-own-shape", kinds(out));
        const QString l = one ? composeLine(out[0], 0.25, false) : QString();
        check(l == QLatin1String("One hundred four lot buyer swept three ticks, up to the eighty-six point two five."),
              "es-sweep-line", l);
    }
    {
        Governor busy;
        // A gap of 19.999 s is refused and one of exactly 20 s passes. At 1045000 the lane's own
        // gap is 25 s, but the other narration is 15 s old and refuses the line.
        bool ok = busy.allow(1000000, true, 0) && !busy.allow(1019999, true, 0) && busy.allow(1020000, true, 0) &&
                  !busy.allow(1045000, true, 1030000);
        Governor quiet;
        ok = ok && quiet.allow(1000000, false, 0) && !quiet.allow(1030000, false, 0) && quiet.allow(1045000, false, 0);
        Governor cap;
        int allowed = 0;
        // A hundred tries 20 s apart span 33 minutes, all inside one window, so the floor passes
        // each and the cap alone stops the count at 20.
        for (int i = 0; i < 100; ++i)
            allowed += cap.allow(1000000 + int64_t(i) * 20000, true, 0) ? 1 : 0;
        using std::chrono::Saturday, std::chrono::Tuesday, std::chrono::Wednesday;
        // 600 is ten in the morning in minutes of the day. The closing minute itself counts as
        // outside the session, and 25 December 2026 is a Friday, so it tests the holiday and not
        // the weekend.
        ok = ok && allowed == 20 && isCashSessionAt(NewYorkTime{{}, Wednesday, 600}) &&
             !isCashSessionAt(NewYorkTime{{}, Saturday, 600}) &&
             !isCashSessionAt(NewYorkTime{{}, Tuesday, kRegularOpenMinute - 10}) &&
             !isCashSessionAt(NewYorkTime{{}, Tuesday, kRegularCloseMinute}) &&
             !isCashSessionAt(newYorkInstant(std::chrono::year{2026} / 12 / 25, 600));
        check(ok, "governor-20s-floor-hourly-cap-quieter-overnight");
    }
    {
        const QString dir = fixtureDir();
        if (dir.isEmpty()) {
            // Without a fixture directory the check fails instead of being skipped, so a run
            // cannot pass without the recorded tape.
            check(false, "recorded-minute-replay", QStringLiteral("no fixture dir (build define or QUORVANE_TAPE_FIXTURE_DIR)"));
        } else {
            ReplayStats st;
            QString err;
            const bool opened = replayFile(dir + QLatin1Char('/') + QLatin1String(kWorkedTapeFile), measured("NQ"), &st, &err);
            // The lines lie about 22, 20 and 47 s apart, so the first two gaps would fail the
            // quiet 45 s floor. A change to the pacing, the thresholds or the wording can change
            // this list.
            const QStringList want = {
                QStringLiteral("2026-09-30 14:26:21 ET  Fifty-one lot buyer swept ten ticks, up to the nineteen."),
                QStringLiteral("2026-09-30 14:26:43 ET  Eighty lot seller hit the bid at the twenty-four point two five."),
                QStringLiteral("2026-09-30 14:27:03 ET  It is holding."),
                QStringLiteral("2026-09-30 14:27:50 ET  Fifty-one lot seller hit the bid at the twenty-four."),
            };
            check(opened && st.rows == 2399 && st.lines == want, "recorded-minute-replay",
                  opened ? st.lines.join(QStringLiteral(" | ")) : err);
        }
    }
    return failures;
}

} // namespace quorvane::tape
