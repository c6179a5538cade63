// Every event here is invented; names are the stand-in's own made-up equities where a ticker
// shows, and plain invented firms elsewhere. Times are New York wall-clock times.
#include "StandinWires.h"
#include "StandinJson.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "market/NewYorkClock.h"
#include "market/OptionsExpirations.h"
#include "market/UsMarketCalendar.h"

namespace quorvane::standin {
namespace {

// Turns fixed tables of invented events into compact JSON documents, one function for each feed.
// The tables hold offsets rather than dates: minutes back from nowMs, or days counted from its New
// York date, so the same rows look fresh at any clock. The functions keep nothing between calls,
// and those built on a table send its rows in table order. The options calendar alone has no
// table: it works out its dates from the expiration rules and sorts them.
constexpr int64_t kWireMinuteMs = 60000;

QString isoDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// New York wall-clock time of an instant, to the second.
QTime nyTime(int64_t ms) {
    const QDate day = newYorkDate(ms);
    // The instant's distance from its own New York midnight becomes the time of day; it is less
    // than two days of milliseconds, so it fits an int.
    return QTime(0, 0).addMSecs(int(ms - newYorkMs(day, QTime(0, 0))));
}

QString nyDateTime(int64_t ms) {
    // The text carries no offset or zone, so a reader has to take it as New York time.
    return isoDate(newYorkDate(ms)) + QLatin1Char('T') + nyTime(ms).toString(QStringLiteral("HH:mm:ss"));
}

// Qt numbers the weekdays from Monday as 1 to Sunday as 7, so up to 5 means Monday to Friday.
bool isBusinessDay(const QDate& d) { return d.dayOfWeek() <= 5 && !isUsMarketHoliday(d.year(), d.month(), d.day()); }

// n business days after (or before, for n < 0) the day; 0 is the day itself.
QDate businessDaysFrom(QDate d, int n) {
    // The day moves one calendar day at a time, but only landing on a business day uses up a step.
    // From a Friday, 1 gives the Monday after, or the Tuesday if that Monday is a market holiday.
    // With n at 0 the loop does not run, so a Saturday comes back as that Saturday.
    const int step = n < 0 ? -1 : 1;
    for (int left = n < 0 ? -n : n; left > 0;) {
        d = d.addDays(step);
        if (isBusinessDay(d))
            --left;
    }
    return d;
}

QDate lastBusinessDayBefore(QDate d) {
    // Stepping before testing means the given day is never the answer, even when it is a business
    // day itself: a Tuesday gives Monday, and a Monday gives the Friday before, holidays aside.
    do
        d = d.addDays(-1);
    while (!isBusinessDay(d));
    return d;
}

// A trading halt placed by its age. The resumption counts from the halt and not from now:
// minutesAgo 23 with resumesAfter 5 means trading resumed 18 minutes ago.
struct Halt {
    const char* symbol;
    const char* reason;
    const char* kind;
    int minutesAgo;
    int resumesAfter; // minutes after the halt; -1 while none is known
};
// Rows run from the newest halt to the oldest, and haltsJson keeps that order. Since it drops a
// halt 30 minutes after its resumption, the rows for QRXN, OPTQ and AXQR are filtered out at any
// clock: QRXN, for one, resumed 57 - 15 = 42 minutes ago.
constexpr Halt kHalts[] = {
    {"CRVX", "News pending", "NEWS", 4, -1},
    {"FLXN", "Volatility trading pause (LULD)", "VOL", 9, 5},
    {"MRKQ", "Volatility trading pause (LULD)", "VOL", 23, 5},
    {"JLTX", "Additional information requested", "REG", 41, -1},
    {"QRXN", "News released", "NEWS", 57, 15},
    {"OPTQ", "Volatility trading pause (LULD)", "VOL", 88, 10},
    {"AXQR", "Market-wide circuit breaker test", "MKT", 131, 15},
};

// A filing placed by its age in minutes. The ticker is an empty string, not null, for a filer
// shown without one, and goes out as an empty string.
struct Filing {
    const char* ticker;
    const char* company;
    const char* form;
    const char* item;
    const char* kind;
    int minutesAgo;
};
constexpr Filing kFilings[] = {
    {"EZRX", "Ezrax Biologics Inc.", "424B5", "Prospectus supplement: at-the-market offering", "DILUTION", 3},
    {"HVRN", "Haverin Systems Corp.", "8-K", "Item 1.01 Entry into a Material Definitive Agreement", "MATERIAL", 11},
    {"", "Northgate Capital Partners LP", "SC 13D", "Beneficial ownership above 5%", "OWNERSHIP", 19},
    {"KYRO", "Kyro Motors Ltd.", "6-K", "Quarterly delivery update", "MATERIAL", 27},
    {"LUMX", "Lumix Media Group", "S-1", "Registration of 12,000,000 shares", "DILUTION", 36},
    {"DYNQ", "Dynaquartz Mining Inc.", "8-K", "Item 2.02 Results of Operations", "EARNINGS", 52},
    {"CRVX", "Corvex Therapeutics", "8-K", "Item 8.01 Other Events", "MATERIAL", 64},
    {"GRVT", "Gravitas Energy Corp.", "SC 13G", "Passive stake reported", "OWNERSHIP", 83},
    {"NOVX", "Novex Metals Corp.", "424B3", "Resale prospectus", "DILUTION", 97},
    {"", "Harbor Peak Acquisition Corp.", "425", "Business combination communication", "MERGER", 118},
};

// A corporate action placed by its age. The action is the text for display and kind is a short
// code for the same thing, so the two have to be changed together.
struct CorpAction {
    const char* symbol;
    const char* company;
    const char* action;
    const char* kind;
    int minutesAgo;
};
constexpr CorpAction kCorpActions[] = {
    {"BLZR", "Blazer Energy Holdings", "Merger", "mna", 6},
    {"MRKQ", "Markquest Digital Inc.", "1:20 split", "revsplit", 18},
    {"PLZM", "Plazma Power Corp.", "Div $0.06", "dist", 33},
    {"NOVX", "Novex Metals Corp.", "New CUSIP", "cusip", 47},
    {"KYRO", "Kyro Motors Ltd.", "3:1 split", "fwdsplit", 71},
    {"", "Westbrook Industrial Trust", "Renamed", "name", 95},
    {"OPTQ", "Optiq Labs Inc.", "Rights", "rights", 124},
};

// A listing event placed by business days from today, negative for the past. As in the other
// tables, an empty ticker stands for a company shown without one.
struct Listing {
    const char* ticker;
    const char* company;
    const char* event;
    const char* kind;
    int dayOffset; // business days
};
// These rows are not in date order: future offsets 2 and 5 stand among past ones, and
// ipoPipelineJson does not sort them.
constexpr Listing kListings[] = {
    {"SLTE", "Slate Robotics Inc.", "Priced $14", "ipo", 0},
    {"HVRN", "Haverin Systems Corp.", "Acquired", "ma", -1},
    {"ARBX", "Arbex Logistics", "S-1 filed", "ipo", -2},
    {"GRVT", "Gravitas Energy Corp.", "Spin-off", "spinoff", -3},
    {"", "Tidewater Foods Co.", "Withdrawn", "withdrawn", -4},
    {"QNTA", "Quanta Grid Holdings", "Expected", "ipo", 2},
    {"CRVX", "Corvex Therapeutics", "Vote", "ma", 5},
    {"", "Pinecrest Biosciences", "Postponed", "postponed", -6},
};

// dayOffset here counts calendar days, unlike the one in Listing, so an event can fall on a
// weekend or a holiday.
struct FdaEvent {
    const char* kind;
    const char* label;
    const char* company;
    const char* detail;
    int dayOffset;
};
constexpr FdaEvent kFdaEvents[] = {
    {"NEW_DRUG", "New drug", "Ezrax Biologics Inc.", "EZX-101 for moderate plaque psoriasis", 0},
    {"RECALL_I", "Recall I", "Meridian Infusion Systems", "Infusion pump occlusion alarm failure", 0},
    {"NEW_INDICATION", "New indication", "Corvex Therapeutics", "CVX-7 extended to adolescent patients", -1},
    {"APPROVAL", "Supplement", "Halden Pharma Ltd.", "Labeling revision", -1},
    {"RECALL_II", "Recall II", "Brightwell Nutrition", "Undeclared allergen in protein bars", -2},
    {"RECALL_III", "Recall III", "Coastline Labs", "Carton print error", -3},
    {"NEW_DRUG", "New drug", "Lumis Neuro Inc.", "LNR-44 for refractory migraine", -4},
    {"LABEL", "Label change", "Ardent Cardio", "Boxed warning update", -5},
};

// A stopped trial, placed by calendar days before today; daysAgo is positive and is negated when
// the date is made.
struct TrialSetback {
    const char* phase;
    const char* status;
    const char* sponsor;
    const char* title;
    int daysAgo;
};
// trialSetbacksJson finds late phases by looking for the short forms P2, P3 and P4 in the phase
// text. A new late-phase row needs one of those forms, as a spelling like "Phase 3" would not be
// counted.
constexpr TrialSetback kTrials[] = {
    {"P3", "TERMINATED", "Corvex Therapeutics", "CVX-9 in metastatic pancreatic cancer", 1},
    {"P2", "SUSPENDED", "Ezrax Biologics Inc.", "EZX-220 dose-escalation study", 2},
    {"P1", "TERMINATED", "Halden Pharma Ltd.", "HP-3 first-in-human study", 4},
    {"P2/P3", "TERMINATED", "Lumis Neuro Inc.", "LNR-12 in treatment-resistant depression", 6},
    {"Phase 1", "SUSPENDED", "Northfield Bio", "NFB-1 safety study", 9},
    {"P4", "TERMINATED", "Ardent Cardio", "Post-marketing outcomes study", 13},
    {"P3", "SUSPENDED", "Meridian Oncology", "MO-5 adjuvant study", 17},
    {"P2", "TERMINATED", "Brightline Genomics", "BG-40 gene therapy study", 24},
};

// The confluence is the sum of the parts named in why, as in 30 + 22 + 18 + 12 = 82 for the first
// row. Nothing in the code adds them up, so a change to one has to be carried to the other by
// hand.
struct Signal {
    const char* symbol;
    int confluence;
    const char* rating;
    const char* why;
};
constexpr Signal kSignals[] = {
    {"NVDA", 82, "Strong buy", "trend 30 + momentum 22 + volume 18 + breadth 12"},
    {"KYRO", 71, "Buy", "trend 25 + momentum 20 + volume 16 + news 10"},
    {"AAPL", 64, "Buy", "trend 24 + momentum 18 + volume 12 + breadth 10"},
    {"GRVT", 58, "Watch", "trend 20 + momentum 16 + volume 14 + breadth 8"},
    {"MSFT", 47, "Watch", "trend 18 + momentum 12 + volume 9 + breadth 8"},
    {"BLZR", 41, "Neutral", "trend 14 + momentum 12 + volume 10 + breadth 5"},
    {"TSLA", 33, "Neutral", "trend 10 + momentum 9 + volume 9 + breadth 5"},
    {"FLXN", 19, "Avoid", "trend 4 + momentum 5 + volume 7 + breadth 3"},
};

// An expected or recent earnings report. The time of day is passed on as written, and the table
// holds more than one spelling for the same slot, such as AMC and AFTERCLOSE.
struct Report {
    const char* symbol;
    const char* company;
    int days; // business days from today, distinct: the panel sorts by them
    const char* timeOfDay;
    double eps;
    double revenue;
    double marketCap;
};
constexpr Report kReports[] = {
    {"KYRO", "Kyro Motors Ltd.", -2, "AMC", -0.11, 2.1e8, 5.9e8},
    {"NVDA", "NVIDIA Corp.", -1, "AMC", 0.84, 3.51e10, 3.4e12},
    {"AAPL", "Apple Inc.", 0, "AMC", 1.62, 9.47e10, 3.45e12},
    {"DYNQ", "Dynaquartz Mining Inc.", 1, "BMO", 0.07, 4.4e7, 7.9e8},
    {"MSFT", "Microsoft Corp.", 2, "AMC", 3.22, 6.88e10, 3.27e12},
    {"GRVT", "Gravitas Energy Corp.", 3, "BMO", 0.0, 1.2e8, 1.16e9},
    {"META", "Meta Platforms Inc.", 4, "AMC", 6.75, 4.23e10, 1.57e12},
    {"TSLA", "Tesla Inc.", 6, "AMC", 0.71, 2.58e10, 1.35e12},
    {"BLZR", "Blazer Energy Holdings", 7, "BEFOREOPEN", 0.02, 6.1e7, 3.3e8},
    {"AMZN", "Amazon.com Inc.", 8, "AFTERCLOSE", 1.49, 1.87e11, 2.37e12},
    {"NOVX", "Novex Metals Corp.", 9, "TNS", -0.03, 1.9e7, 2.4e8},
    {"PLZM", "Plazma Power Corp.", 12, "BMO", 0.05, 3.3e7, 8.7e8},
};

// A prediction market question. yesMid is the price of a yes between 0 and 1, around which
// predictionMarketsJson moves it; the two amounts are sent unchanged. The category may be empty.
struct Contract {
    const char* venue;
    const char* title;
    const char* category;
    double yesMid;
    double volume; // distinct: the panel sorts by it
    double liquidity;
};
constexpr Contract kContracts[] = {
    {"Kalshi", "Fed cuts rates at the next meeting?", "Economics", 0.38, 4.82e6, 1.9e6},
    {"Polymarket", "US CPI above 3% this month?", "Economics", 0.56, 3.11e6, 1.2e6},
    {"Polymarket", "Bitcoin above $100k at month end?", "Crypto", 0.47, 2.64e6, 9.8e5},
    {"Kalshi", "Recession declared this year?", "Economics", 0.21, 1.93e6, 7.4e5},
    {"Polymarket", "Government shutdown before the deadline?", "Politics", 0.62, 1.57e6, 6.1e5},
    {"Kalshi", "S&P 500 closes the year higher?", "Markets", 0.71, 1.22e6, 5.5e5},
    {"Polymarket", "Ether above $4k at month end?", "Crypto", 0.33, 8.9e5, 3.2e5},
    {"Kalshi", "Atlantic hurricane makes US landfall this week?", "", 0.14, 4.1e5, 1.5e5},
};

} // namespace

QByteArray haltsJson(int64_t nowMs) {
    QJsonArray halts;
    for (const Halt& h : kHalts) {
        const int64_t at = nowMs - h.minutesAgo * kWireMinuteMs;
        // For a halt with no known resumption this value means nothing (one minute before the
        // halt), which is why both uses below test resumesAfter first.
        const int64_t resumes = at + h.resumesAfter * kWireMinuteMs;
        // A halt whose resumption has passed is no longer active.
        if (h.resumesAfter >= 0 && resumes <= nowMs - 30 * kWireMinuteMs)
            continue;
        // resume_time is an empty string while no resumption is known. A halt that has resumed
        // within the last 30 minutes is still sent, with a resume_time in the past.
        halts.append(QJsonObject{
            {"symbol", h.symbol},
            {"reason", h.reason},
            {"kind", h.kind},
            {"halt_time", nyTime(at).toString(QStringLiteral("HH:mm:ss"))},
            {"resume_time", h.resumesAfter < 0 ? QString() : nyTime(resumes).toString(QStringLiteral("HH:mm:ss"))}});
    }
    return compactJson(QJsonObject{{"halts", halts}});
}

QByteArray catalystsJson(int64_t nowMs) {
    QJsonArray events;
    // The full date goes with the time, so filings from before New York midnight keep their own
    // day.
    for (const Filing& f : kFilings)
        events.append(QJsonObject{{"ticker", f.ticker},
                                  {"company", f.company},
                                  {"form", f.form},
                                  {"item", f.item},
                                  {"kind", f.kind},
                                  {"time", nyDateTime(nowMs - f.minutesAgo * kWireMinuteMs)}});
    return compactJson(QJsonObject{{"events", events}});
}

QByteArray corpActionsFeedJson(int64_t nowMs) {
    QJsonArray rows;
    for (const CorpAction& c : kCorpActions)
        rows.append(
            QJsonObject{{"time", nyTime(nowMs - c.minutesAgo * kWireMinuteMs).toString(QStringLiteral("HH:mm"))},
                        {"symbol", c.symbol},
                        {"company", c.company},
                        {"action", c.action},
                        {"kind", c.kind}});
    return compactJson(QJsonObject{{"rows", rows}});
}

QByteArray ipoPipelineJson(int64_t nowMs) {
    const QDate today = newYorkDate(nowMs);
    QJsonArray rows;
    // Offset 0 is today even on a weekend or holiday, while the other offsets land on business
    // days.
    for (const Listing& l : kListings)
        rows.append(QJsonObject{{"date", isoDate(businessDaysFrom(today, l.dayOffset))},
                                {"ticker", l.ticker},
                                {"company", l.company},
                                {"event", l.event},
                                {"kind", l.kind}});
    return compactJson(QJsonObject{{"rows", rows}});
}

QByteArray fdaCatalystsJson(int64_t nowMs) {
    const QDate today = newYorkDate(nowMs);
    QJsonArray events;
    for (const FdaEvent& e : kFdaEvents)
        events.append(QJsonObject{{"kind", e.kind},
                                  {"label", e.label},
                                  {"date", isoDate(today.addDays(e.dayOffset))},
                                  {"company", e.company},
                                  {"detail", e.detail}});
    return compactJson(QJsonObject{{"events", events}});
}

QByteArray trialSetbacksJson(int64_t nowMs) {
    const QDate today = newYorkDate(nowMs);
    QJsonArray rows;
    // Counts the rows in phase 2 or later. The tests are joined by "or", so a "P2/P3" row counts
    // once; the table gives 6 of its 8 rows, and the fixed additions below make that 17 setbacks
    // in all, 10 of them late.
    int late = 0;
    for (const TrialSetback& t : kTrials) {
        const QString phase = QString::fromLatin1(t.phase);
        if (phase.contains(QLatin1String("P2")) || phase.contains(QLatin1String("P3")) ||
            phase.contains(QLatin1String("P4")))
            ++late;
        rows.append(QJsonObject{{"date", isoDate(today.addDays(-t.daysAgo))},
                                {"phase", phase},
                                {"status", t.status},
                                {"sponsor", t.sponsor},
                                {"title", t.title}});
    }
    // The count covers the whole 30 days; the list only the most recent setbacks.
    return compactJson(QJsonObject{{"rows", rows}, {"count", int(rows.size()) + 9}, {"phase_late", late + 4}});
}

QByteArray intelScreenJson(int64_t nowMs, const QHash<QString, double>& previousCloses) {
    // The trailing underscore is needed because Qt defines signals as a macro, which would replace
    // a variable of that name.
    QJsonArray signals_;
    // A symbol missing from previousCloses gets a close of 0, the default that QHash::value
    // returns for a double, and its row is still sent.
    for (const Signal& s : kSignals)
        signals_.append(QJsonObject{{"symbol", s.symbol},
                                    {"confluence", s.confluence},
                                    {"close", previousCloses.value(QString::fromLatin1(s.symbol))},
                                    {"rating", s.rating},
                                    {"why", s.why}});
    return compactJson(QJsonObject{{"day", isoDate(lastBusinessDayBefore(newYorkDate(nowMs)))}, {"signals", signals_}});
}

// The options market's expected move through the report, a fraction: a fixed 2 to 9 % per name.
static double impliedMoveOf(const char* symbol) {
    // The symbol is hashed in base 31, and the remainder by 71 gives 0 to 70, so the result runs
    // from 0.020 to 0.090. KYRO hashes to 2322475, whose remainder is 65, giving 0.085. Unsigned
    // arithmetic wraps without harm on long symbols, and the cast to unsigned char gives the same
    // hash whether or not char is signed.
    unsigned sum = 0;
    for (const char* c = symbol; *c; ++c)
        sum = sum * 31u + unsigned(static_cast<unsigned char>(*c));
    return double(20u + sum % 71u) / 1000.0;
}

QByteArray earningsCalendarJson(int64_t nowMs) {
    const QDate today = newYorkDate(nowMs);
    QJsonArray entries;
    for (const Report& r : kReports) {
        // Companies report on trading days.
        const QDate date = businessDaysFrom(today, r.days);
        // days_to_report counts calendar days, while the table counts business days: on a Friday,
        // an offset of 1 gives Monday and is sent as 3. It is negative for a report already out.
        entries.append(QJsonObject{{"symbol", r.symbol},
                                   {"company_name", r.company},
                                   {"report_date", isoDate(date)},
                                   {"days_to_report", int(today.daysTo(date))},
                                   {"implied_move", impliedMoveOf(r.symbol)},
                                   {"time_of_day", r.timeOfDay},
                                   {"eps_estimate", r.eps},
                                   {"revenue_estimate", r.revenue},
                                   {"market_cap_usd", r.marketCap}});
    }
    return compactJson(QJsonObject{{"entries", entries}});
}

namespace {

// One scheduled US release. Both calendar functions read this table, so a row with days at 0 shows
// up in each of them, and the same importance is sent as "importance" by one and as "impact" by
// the other.
struct Release {
    int days; // from today's New York date
    const char* name;
    const char* importance;
};
constexpr Release kReleases[] = {
    {-1, "Initial Jobless Claims", "medium"},
    {0, "CPI", "high"},
    {0, "Existing Home Sales", "medium"},
    {0, "FOMC Statement", "high"},
    {1, "Industrial Production", "medium"},
    {1, "Michigan Sentiment", "medium"},
    {2, "Retail Sales", "high"},
    {3, "ISM Manufacturing", "high"},
    {4, "Job Openings", "medium"},
    {5, "Beige Book", "medium"},
    {6, "Nonfarm Payrolls", "high"},
    {8, "Consumer Confidence", "medium"},
    {9, "PPI", "medium"},
};

} // namespace

QByteArray econCalendarJson(int64_t nowMs) {
    const QDate today = newYorkDate(nowMs);
    QJsonArray events;
    for (const Release& r : kReleases)
        events.append(
            QJsonObject{{"date", isoDate(today.addDays(r.days))}, {"name", r.name}, {"importance", r.importance}});
    return compactJson(QJsonObject{{"events", events}});
}

QByteArray todaysCalendarJson(int64_t nowMs) {
    QJsonArray events;
    // Rows of day 0 are today's at any clock, so no date needs working out. The time is looked up
    // by the release's name, which means that renaming a row can change the time shown.
    for (const Release& r : kReleases)
        if (r.days == 0)
            events.append(
                QJsonObject{{"time", usReleaseTime(QString::fromLatin1(r.name)).toString(QStringLiteral("HH:mm"))},
                            {"event", r.name},
                            {"impact", r.importance}});
    return compactJson(QJsonObject{{"events", events}});
}

QByteArray predictionMarketsJson(int64_t nowMs) {
    QJsonArray contracts;
    // Shifts the phase of the sine from row to row, so the contracts do not all rise and fall
    // together.
    int i = 0;
    for (const Contract& c : kContracts) {
        // The prices breathe a little with the clock, the order by volume never changes.
        const double drift = 0.02 * std::sin(double(nowMs / kWireMinuteMs) / 7.0 + i++);
        contracts.append(QJsonObject{{"venue", c.venue},
                                     {"title", c.title},
                                     {"category", c.category},
                                     {"yes_mid", std::clamp(c.yesMid + drift, 0.01, 0.99)},
                                     {"volume_24h_usd", c.volume},
                                     {"liquidity_usd", c.liquidity}});
    }
    return compactJson(
        QJsonObject{{"contracts", contracts}, {"live_count", int(contracts.size())}, {"data_state", "live"}});
}

QByteArray opexJson(int64_t nowMs) {
    using namespace std::chrono;
    const QDate today = newYorkDate(nowMs);
    // Counting in year_month lets the loop below add months across a year's end: November plus 3
    // is February of the next year.
    const year_month first{year{today.year()}, month{unsigned(today.month())}};
    struct Dated {
        QDate date;
        QString label;
        QString kind;
    };
    std::vector<Dated> events;
    // A chrono month or day converts only to unsigned, not straight to int, hence the double
    // casts.
    const auto toQDate = [](const year_month_day& d) {
        return QDate(int(d.year()), int(unsigned(d.month())), int(unsigned(d.day())));
    };
    // Seven months are needed for six ahead, because the current month's dates may already have
    // passed; those are left out when the output is built.
    for (int k = 0; k < 7; ++k) {
        const year_month ym = first + months{k};
        const bool quad = isQuarterlyExpirationMonth(ym.month());
        events.push_back({toQDate(monthlyOptionsExpiration(ym)),
                          quad ? QStringLiteral("Quad witching") : QStringLiteral("Monthly OPEX"),
                          quad ? QStringLiteral("quad") : QStringLiteral("monthly")});
        events.push_back({toQDate(vixExpiration(ym)), QStringLiteral("VIX expiration"), QStringLiteral("vix")});
    }
    // Each month adds its options expiration and then its VIX one, whichever comes first in the
    // calendar, so the list has to be put in date order here.
    std::sort(events.begin(), events.end(), [](const Dated& a, const Dated& b) { return a.date < b.date; });
    QJsonArray out;
    // An expiration falling today is kept, with days at 0.
    for (const Dated& e : events)
        if (e.date >= today)
            out.append(QJsonObject{
                {"date", isoDate(e.date)}, {"label", e.label}, {"kind", e.kind}, {"days", int(today.daysTo(e.date))}});
    return compactJson(QJsonObject{{"events", out}});
}

} // namespace quorvane::standin
