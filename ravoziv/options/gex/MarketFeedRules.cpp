// The narrator's feed decisions; see MarketFeedRules.h.
#include "options/gex/MarketFeedRules.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "market/NewYorkClock.h"
#include "market/SessionClock.h"

#include <algorithm>

namespace quorvane {

// Turns clock readings, switches and raw reply bytes into plain answers for the narrator: which
// feeds to request, whether a quiet line is due, and which releases, headlines, statements and
// levels to hand on. Nothing is remembered between calls, so the caller passes in every earlier
// time and stores the new ones itself. The parsers drop unusable entries one by one and keep the
// rest in feed order. The calendar parser alone tells an unreadable reply from an empty one.
ShipWatchPollPlan shipWatchPollPlan(bool narrationOn, bool kelvoxOn, int64_t nowMs, int64_t lastCalendarMs) {
    ShipWatchPollPlan plan;
    if (!narrationOn) {
        plan.deactivateCrossMarket = true;
        return plan;
    }
    plan.news = true;
    plan.kelvox = kelvoxOn;
    plan.calendar = lastCalendarMs == 0 || nowMs - lastCalendarMs >= 3600001;
    return plan;
}

namespace {

// The first member stays value-initialised, so a check given this time can rely on the weekday and
// the minute only. The weekday counts from Sunday as 0, as std::chrono::weekday does.
NewYorkTime quietLineClock(int minute, int weekday) {
    return NewYorkTime{{}, std::chrono::weekday{static_cast<unsigned>(weekday)}, minute};
}

} // namespace

// Not while the futures market is shut: the weekend close and the daily break (market/).
bool quietLineClockAllows(int minute, int weekday) {
    const NewYorkTime t = quietLineClock(minute, weekday);
    return !isWeekendClose(t) && !isDailyBreak(t);
}

bool quietLineDue(const QuietLineInputs& in) {
    if (!quietLineClockAllows(in.minuteOfDay, in.weekday) || !in.squawkEnabled)
        return false;
    // The regular session needs ten minutes of silence, any other phase thirty.
    const bool rth = sessionPhaseAt(quietLineClock(in.minuteOfDay, in.weekday), false, nullptr) == PhaseRegular;
    const int64_t k = rth ? 600000 : 1800000;
    // Silence counts from the later of the last spoken line and the first check, so a fresh start
    // is not taken for a long silence. With a first check at 1000000 and nothing spoken, a
    // regular-session line is refused at 1600000 and possible from 1600001. The second test keeps
    // quiet lines themselves the same distance apart.
    return in.nowMs - std::max(in.lastSpokenMs, in.firstQuietCheckMs) > k && in.nowMs - in.lastQuietLineMs > k;
}

QString econSpokenName(const QString& name) {
    const struct {
        const char* word;
        const char* spoken;
    } rows[] = {{"Payroll", "payrolls"},
                {"CPI", "the C P I"},
                {"PCE", "the P C E"},
                {"FOMC", "the Fed decision"},
                {"GDP", "G D P"},
                {"ISM", "the I S M"},
                {"Jobless", "jobless claims"},
                {"Unemployment", "jobless claims"},
                {"Retail Sales", "retail sales"}};
    // The first matching row wins and case counts: a name holding both "Payroll" and
    // "Unemployment" is spoken as "payrolls". A name that matches no row is spoken as it came.
    for (const auto& r : rows)
        if (name.contains(QLatin1String(r.word)))
            return QString::fromLatin1(r.spoken);
    return name;
}

std::optional<QList<EconRelease>> parseEconCalendar(const QByteArray& body, const QDate& today) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    QList<EconRelease> out;
    // An object without an "events" array gives an empty list, not nullopt, so the caller replaces
    // its old releases with nothing.
    for (const QJsonValue& v : doc.object().value(QLatin1String("events")).toArray()) {
        const QJsonObject e = v.toObject();
        const QString name = e.value(QLatin1String("name")).toString();
        if (name.isEmpty() || e.value(QLatin1String("importance")).toString() != QLatin1String("high"))
            continue;
        const QString dateText = e.value(QLatin1String("date")).toString();
        const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid() || date != today)
            continue;
        // The key joins date and name, so the same release on another day has another key. The
        // time comes from the release's name, not from the feed.
        out.append(EconRelease{dateText + QLatin1Char('|') + name, econSpokenName(name),
                               newYorkMs(today, usReleaseTime(name))});
    }
    return out;
}

QList<TrackedLevel> narratorGammaLevels(const QList<RavozivGexLevel>& levels) {
    QList<TrackedLevel> out;
    for (const RavozivGexLevel& l : levels) {
        // Written as a negated test so that a NaN price is dropped along with zero and negative
        // ones.
        if (!(l.price > 0))
            continue;
        const char* spoken = nullptr;
        switch (l.kind) {
        case 0:
            spoken = "the call wall";
            break;
        case 1:
            spoken = "the put wall";
            break;
        case 2:
            spoken = "the gamma flip";
            break;
        case 4:
            spoken = "the volatility trigger";
            break;
        // Any other kind, 3 among them, has no spoken name and is left out.
        default:
            break;
        }
        if (spoken)
            out.append(TrackedLevel{l.price, QString::fromLatin1(spoken)});
    }
    return out;
}

QList<Headline> parseHeadlines(const QByteArray& body) {
    QList<Headline> out;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return out;
    for (const QJsonValue& v : doc.object().value(QStringLiteral("headlines")).toArray()) {
        const QJsonObject o = v.toObject();
        Headline h{o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("title")).toString()};
        // A number in place of a string reads as empty here, so such an entry is dropped too.
        if (!h.id.isEmpty() && !h.title.isEmpty())
            out.append(h);
    }
    return out;
}

QList<Statement> parseStatements(const QByteArray& body) {
    QList<Statement> out;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return out;
    for (const QJsonValue& v : doc.object().value(QStringLiteral("statements")).toArray()) {
        const QJsonObject o = v.toObject();
        Statement st{o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("text")).toString(),
                     o.value(QStringLiteral("tier")).toString(), 0};
        if (st.id.isEmpty() || st.text.isEmpty())
            continue;
        const QString created = o.value(QStringLiteral("createdAt")).toString();
        if (!created.isEmpty()) {
            QDateTime dt = QDateTime::fromString(created, Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime::fromString(created, Qt::ISODate);
            // An unreadable time costs the statement only its time: it is still appended, with 0.
            st.postedMs = dt.isValid() ? dt.toMSecsSinceEpoch() : 0;
        }
        out.append(st);
    }
    return out;
}

} // namespace quorvane
