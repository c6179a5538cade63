// The alerts model: rows, cells, run state and the stored forms; see AlertsModel.h.
#include "levels/alerts/AlertsModel.h"

#include "core/DisplayClock.h"
#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "engine_bridge/AlertsV2Workspace.h"
#include "levels/alerts/AlertConditions.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "shell/StoredTextAside.h"

#include <QDateTime>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <utility>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorvane {

namespace {

// Settings key for the rules, stored as a compact JSON array. commitNow writes it only when no
// commit hook has taken over saving.
const char* const kAmEntriesKey = "alerts/entries";
const char* const kAmFireLogKey = "alerts/fireLog";

QString amNewId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The stored "op": "above" for a number no operator has, and Above for a text that names none.
QString amOpWire(int op) {
    const alertconditions::OpKind* k = alertconditions::findOpKind(op);
    return QString::fromLatin1((k ? k : alertconditions::findOpKind(AlertEntry::Above))->wire);
}

AlertEntry::Op amOpFromWire(const QString& s) { return alertconditions::opKindOfWire(s).op; }

// An unknown metric gives an empty string, so ruleToJson calls this only for rules whose metric is
// not None.
QString amBookWire(int metric) {
    const alertconditions::BookKind* k = alertconditions::findBookKind(metric);
    return k ? QString::fromLatin1(k->wire) : QString();
}

// Whether a fire carries its price. 0 is the stored form's "none"; a future fires below zero
// (CL at -37.63), and that price is kept and shown as any other.
bool amHasPrice(double price) { return price != 0 && std::isfinite(price); }

QString amTime(int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss")); }

// Reads conditions leniently: elements that are not objects are skipped, a missing value reads as
// 0, and a missing or unknown "comb" reads as And, since only the exact text "OR" gives Or.
QVector<AlertEntry::Condition> amConditionsFromJson(const QJsonArray& arr) {
    QVector<AlertEntry::Condition> out;
    for (const QJsonValue& v : arr) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        AlertEntry::Condition c;
        const QString field = o.value(QStringLiteral("field")).toString();
        // The mere presence of "studyTypeId" marks a study condition, whatever "field" says, so an
        // element without "field" still keeps its study instead of going through fieldFromString.
        if (field == QLatin1String("study") || o.contains(QStringLiteral("studyTypeId")))
            c.field = AlertEntry::Study;
        else
            c.field = AlertEntry::fieldFromString(field);
        if (c.field == AlertEntry::Study) {
            c.studyTypeId = o.value(QStringLiteral("studyTypeId")).toString();
            c.studyOutput = o.value(QStringLiteral("studyOutput")).toInt(0);
            c.studyLabel = o.value(QStringLiteral("studyLabel")).toString();
        }
        c.op = amOpFromWire(o.value(QStringLiteral("op")).toString());
        c.value = o.value(QStringLiteral("value")).toDouble(0.0);
        c.comb = o.value(QStringLiteral("comb")).toString() == QLatin1String("OR") ? AlertEntry::Or : AlertEntry::And;
        out.append(c);
    }
    return out;
}

// The inverse of amConditionsFromJson. The three study keys are written for study conditions only:
// a stray "studyTypeId" on another field would turn it into a study when read back.
QJsonArray amConditionsToJson(const QVector<AlertEntry::Condition>& conditions) {
    QJsonArray arr;
    for (const AlertEntry::Condition& c : conditions) {
        QJsonObject o;
        if (c.field == AlertEntry::Study) {
            o.insert(QStringLiteral("field"), QStringLiteral("study"));
            o.insert(QStringLiteral("studyTypeId"), c.studyTypeId);
            o.insert(QStringLiteral("studyOutput"), c.studyOutput);
            o.insert(QStringLiteral("studyLabel"), c.studyLabel);
        } else {
            o.insert(QStringLiteral("field"), QString::fromLatin1(alertconditions::fieldKind(c.field).wire));
        }
        o.insert(QStringLiteral("op"), amOpWire(c.op));
        o.insert(QStringLiteral("value"), c.value);
        o.insert(QStringLiteral("comb"), c.comb == AlertEntry::Or ? QStringLiteral("OR") : QStringLiteral("AND"));
        arr.append(o);
    }
    return arr;
}

} // namespace

namespace alerts_json {

// Reads a stored instant, with 0 standing for "none". A missing key, a string or a number that is
// too large gives 0, and a fraction is cut off, so 1500.9 becomes 1500. Negative numbers pass
// through, which is why the callers test for values below 1 or above 0 instead of comparing with
// 0.
int64_t exactMs(const QJsonValue& v) {
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // Past 2^53 a double no longer names one instant; not finite names none.
    if (!std::isfinite(d) || std::fabs(d) > 9007199254740992.0)
        return 0;
    return int64_t(d);
}

// Blanks around the text are ignored, so " 5m " matches "5m" if that is supported. Empty or
// unsupported text becomes "1D", so a rule that has been read carries a timeframe from the
// supported list or "1D".
QString timeframeFromWire(const QString& text) {
    const QString t = text.trimmed();
    return AlertEntry::supportedTimeframes().contains(t) ? t : QStringLiteral("1D");
}

// Optional fields are left out when they hold their "none" value, and ruleFromJson puts the same
// value back when the key is missing. A new field needs both halves, or it is lost at the next
// save. The armed and fired flags are written even when false, because a missing "armed" reads as
// true.
QJsonObject ruleToJson(const AlertEntry& e) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), e.id);
    o.insert(QStringLiteral("symbol"), e.symbol);
    o.insert(QStringLiteral("op"), amOpWire(e.op));
    o.insert(QStringLiteral("threshold"), e.threshold);
    o.insert(QStringLiteral("armed"), e.armed);
    o.insert(QStringLiteral("fired"), e.fired);
    if (e.firedAtMs > 0)
        o.insert(QStringLiteral("firedAtMs"), double(e.firedAtMs));
    if (amHasPrice(e.firedPrice))
        o.insert(QStringLiteral("firedPrice"), e.firedPrice);
    if (e.bookMetric != AlertEntry::None)
        o.insert(QStringLiteral("book_metric"), amBookWire(e.bookMetric));
    if (!e.firedDetail.isEmpty())
        o.insert(QStringLiteral("firedDetail"), e.firedDetail);
    // An invalid creation time is written as 0, which ruleFromJson replaces with the time of
    // reading.
    o.insert(QStringLiteral("created_ms"), qint64(e.created.isValid() ? e.created.toMSecsSinceEpoch() : 0));
    o.insert(QStringLiteral("note"), e.note);
    o.insert(QStringLiteral("timeframe"), e.timeframe.isEmpty() ? QStringLiteral("1D") : e.timeframe);
    if (e.cooldownSecs > 0)
        o.insert(QStringLiteral("cooldown_secs"), e.cooldownSecs);
    if (e.nextEligibleMs > 0)
        o.insert(QStringLiteral("next_eligible_ms"), qint64(e.nextEligibleMs));
    if (!e.conditions.isEmpty())
        o.insert(QStringLiteral("conditions"), amConditionsToJson(e.conditions));
    if (e.armedSinceMs > 0)
        o.insert(QStringLiteral("armed_ms"), qint64(e.armedSinceMs));
    return o;
}

namespace {

// A price rule whose stored threshold is gone or is no number (a hand edit, another tool's
// write) would read as "above 0" and fire at the first print: it comes back disarmed, as the
// dialogs refuse to arm a rule without a price, and is kept for the trader to mend. True when
// this disarmed it.
bool disarmIfThresholdLost(AlertEntry& e, const QJsonObject& o) {
    // Asks the JSON object and not e.threshold, because a lost threshold has already become 0.0
    // there and looks like a real number. Book rules and rules with conditions are let through, as
    // they do not depend on the stored threshold. A rule that is already disarmed gives false, so
    // a caller that logs on true stays quiet about it.
    if (!e.armed || e.bookMetric != AlertEntry::None || !e.conditions.isEmpty() ||
        o.value(QStringLiteral("threshold")).isDouble())
        return false;
    e.armed = false;
    return true;
}

} // namespace

// Builds a rule from its stored object, filling each gap with a usable default. hadId may be null;
// otherwise it tells whether the id was stored, since a fresh one is made when it was not and the
// caller could not tell the two apart.
AlertEntry ruleFromJson(const QJsonObject& o, bool* hadId) {
    AlertEntry e;
    e.id = o.value(QStringLiteral("id")).toString();
    if (hadId)
        *hadId = !e.id.isEmpty();
    if (e.id.isEmpty())
        e.id = amNewId();
    e.symbol = o.value(QStringLiteral("symbol")).toString();
    e.op = amOpFromWire(o.value(QStringLiteral("op")).toString());
    e.threshold = o.value(QStringLiteral("threshold")).toDouble(0.0);
    // A rule stored without "armed" comes back armed; the threshold check further down can still
    // switch it off.
    e.armed = o.value(QStringLiteral("armed")).toBool(true);
    e.fired = o.value(QStringLiteral("fired")).toBool(false);
    e.firedAtMs = exactMs(o.value(QStringLiteral("firedAtMs")));
    e.firedPrice = o.value(QStringLiteral("firedPrice")).toDouble(0.0);
    if (!std::isfinite(e.firedPrice))
        e.firedPrice = 0;
    e.bookMetric = AlertEntry::bookMetricFromWire(o.value(QStringLiteral("book_metric")).toString());
    e.firedDetail = o.value(QStringLiteral("firedDetail")).toString();
    const int64_t created = exactMs(o.value(QStringLiteral("created_ms")));
    e.created = created < 1 ? QDateTime::currentDateTimeUtc() : QDateTime::fromMSecsSinceEpoch(created, Qt::UTC);
    e.note = o.value(QStringLiteral("note")).toString();
    e.timeframe = timeframeFromWire(o.value(QStringLiteral("timeframe")).toString());
    e.cooldownSecs = o.value(QStringLiteral("cooldown_secs")).toInt(0);
    e.nextEligibleMs = exactMs(o.value(QStringLiteral("next_eligible_ms")));
    if (o.contains(QStringLiteral("conditions")))
        e.conditions = amConditionsFromJson(o.value(QStringLiteral("conditions")).toArray());
    // Must come after the metric and the conditions have been read: with both still at their
    // defaults, an armed book or indicator rule stored without a threshold would be disarmed as if
    // it were a price rule.
    disarmIfThresholdLost(e, o);
    // A rule stored before its arming time was kept has been armed at least since it was made.
    e.armedSinceMs = exactMs(o.value(QStringLiteral("armed_ms")));
    // e.created is valid by now, so this gives the stored creation time, or the time of reading
    // when that was missing too.
    if (e.armedSinceMs < 1)
        e.armedSinceMs = e.created.toMSecsSinceEpoch();
    return e;
}

// Gives an empty list for empty bytes or for anything but a JSON array; loadFireLog checks the
// shape again to tell an unreadable log from an empty one.
QList<AlertFireRecord> fireLogFromBytes(const QByteArray& bytes) {
    QList<AlertFireRecord> out;
    if (bytes.isEmpty())
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isArray())
        return out;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        AlertFireRecord r;
        r.symbol = o.value(QStringLiteral("symbol")).toString();
        r.what = o.value(QStringLiteral("what")).toString();
        r.price = o.value(QStringLiteral("price")).toDouble(0.0);
        if (!std::isfinite(r.price))
            r.price = 0;
        r.detail = o.value(QStringLiteral("detail")).toString();
        r.whenMs = exactMs(o.value(QStringLiteral("whenMs")));
        // A record without a usable time is dropped. This also removes elements that are not
        // objects, since they read as an empty object whose time is 0.
        if (r.whenMs >= 1)
            out.append(r);
    }
    // Records are appended as they happen, so the oldest stand first and are the ones to go when
    // the log is over its cap.
    while (out.size() > AlertsModel::kFireLogCap)
        out.removeFirst();
    return out;
}

} // namespace alerts_json

// Loads the fire log but no rules: those come in later through loadFromJsonBytes or
// setRowsFromWorkspace. Registering AlertEntry lets it travel through queued signal connections.
AlertsModel::AlertsModel(QObject* parent) : QAbstractTableModel(parent) {
    qRegisterMetaType<AlertEntry>();
    watchClockFromNow();
    loadFireLog();
}

// The wall clock, or the clock set in m_clock if there is one. Times kept in rules and in the log
// are on this clock, while waits are measured on m_steady.
int64_t AlertsModel::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

// Time left in a cooldown or snooze, counted on the steady clock so that a change of the wall
// clock neither shortens nor stretches it. The steady end is worked out once and kept in m_waits:
// with an end at wall 100000, wall now 40000 and steady now 5000, it is 65000, and at steady 25000
// there are 40000 ms left whatever the wall clock says.
int64_t AlertsModel::waitLeftMs(const AlertEntry& e) const {
    if (e.nextEligibleMs <= 0)
        return 0;
    const int64_t steady = m_steady();
    auto it = m_waits.find(e.id);
    // A kept wait counts only for the wall end it was made from. A rule loaded from storage or
    // given another end gets a new one, and an end already in the past becomes a wait of zero.
    if (it == m_waits.end() || it->wallMs != e.nextEligibleMs)
        it = m_waits.insert(e.id, SteadyWait{e.nextEligibleMs, steady + std::max<int64_t>(e.nextEligibleMs - nowMs(), 0)});
    return std::max<int64_t>(it->steadyMs - steady, 0);
}

// endMs is the wall instant at which the wait really ends, and e.nextEligibleMs must still hold
// the old end, so callers change that field only afterwards. Example: a 60 s cooldown fired at
// 10:00:00 and is due at 10:01:00; the clock goes back an hour, endMs is 09:01:00, the arming
// moves to 09:01:00 and the fire's stamp to 09:00:00.
void AlertsModel::moveArmingToWaitEnd(AlertEntry& e, int64_t endMs) {
    // Without a step the end is where the wall clock put it, and the arming stays where it is.
    if (e.nextEligibleMs == 0 || std::abs(endMs - e.nextEligibleMs) <= 1000)
        return;
    const bool cooldown = e.cooldownSecs >= 1 && e.firedAtMs >= 1;
    // A snoozed rule is recognised by an arming exactly equal to the wait's end, as snooze sets
    // it. A cooldown's arming normally lies before the end. An arming later than the end belongs
    // to neither case and stays.
    if (e.armedSinceMs == e.nextEligibleMs || (cooldown && e.armedSinceMs < e.nextEligibleMs))
        e.armedSinceMs = endMs;
    if (cooldown)
        e.firedAtMs += endMs - e.nextEligibleMs;
}

// Records the end on both clocks at the same moment, so waitLeftMs finds a matching wait and does
// not have to derive one from a wall clock that may have been changed in between. An earlier wait
// of the same rule is replaced.
void AlertsModel::startWait(AlertEntry& e, int64_t ms) {
    e.nextEligibleMs = nowMs() + ms;
    m_waits.insert(e.id, SteadyWait{e.nextEligibleMs, m_steady() + ms});
}

int AlertsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

int AlertsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(ColumnCount); }

// The first match wins: a fired one-shot, then the last fire of a cooldown rule, then disabled,
// then a running wait, and only then the reasons an armed rule may be idle. A price is added to a
// fire only if amHasPrice accepts it.
QString AlertsModel::statusText(const AlertEntry& e) const {
    const auto fireText = [&e](const char* word) {
        const QString shown = tr_(word);
        if (e.firedAtMs < 1)
            return shown;
        if (amHasPrice(e.firedPrice))
            return QStringLiteral("%1 %2 @ %3")
                .arg(shown, amTime(e.firedAtMs), priceStrForSymbol(e.firedPrice, e.symbol));
        return QStringLiteral("%1 %2").arg(shown, amTime(e.firedAtMs));
    };
    if (e.fired)
        return fireText(QT_TR_NOOP("FIRED"));
    if (e.cooldownSecs >= 1 && e.firedAtMs >= 1)
        return fireText(QT_TR_NOOP("last"));
    if (!e.armed)
        return tr_("disabled");
    const int64_t left = waitLeftMs(e);
    if (left == 0) {
        if (AlertEntry::isBookAlert(e)) {
            // A book change must hold for two updates before it fires, so a count of 1 shows as
            // "confirming 1/2". A symbol or rule without an entry counts as 0.
            const int holds = m_bookHolds.value(e.id);
            if (holds > 0)
                return tr_("confirming %1/%2").arg(holds).arg(2);
        }
        if (waitsForTheStream(e))
            return tr_("waiting for the stream");
        return tr_("armed");
    }
    // Both roundings go up, so a running wait does not show as 0: 1 ms left is 1 s, and 61000 ms
    // is 61 s, which a snooze shows as 2m.
    const int64_t secs = (left + 999) / 1000;
    if (e.cooldownSecs < 1)
        return tr_("snoozed %1m").arg((secs + 59) / 60);
    return tr_("re-arms in %1s").arg(secs);
}

// Adds what keeps an armed rule from being evaluated to its basis. Rules that are disarmed or have
// fired show the plain basis, because missing data does not matter to them.
QString AlertsModel::basisText(const AlertEntry& e) const {
    // The basis is a timeframe ("5m", kept as written) or a word shown in the trader's language.
    const QString label = AlertEntry::basisLabel(e);
    const QString b = AlertEntry::usesBarSeries(e) && !AlertEntry::isBookAlert(e) ? label : tr_(label);
    if (!e.armed || e.fired)
        return b;
    if (AlertEntry::isBookAlert(e)) {
        const int state = m_bookFeeds.value(e.symbol).state;
        if (state == 0)
            return tr_("%1 \u00b7 no data").arg(b);
        if (state == 2)
            return tr_("%1 \u00b7 stale").arg(b);
        return b;
    }
    if (AlertEntry::usesBarSeries(e)) {
        // The count has three meanings: below zero, no such series exists for the symbol; zero,
        // nothing is loaded yet; above zero, the number of bars. A key not reported so far reads
        // as 0 and shows "no bars".
        const int c = m_barBasisCounts.value(barBasisKey(e.symbol, e.timeframe));
        if (c < 0)
            return tr_("%1 \u00b7 unavailable").arg(b);
        if (c == 0)
            return tr_("%1 \u00b7 no bars").arg(b);
        return b;
    }
    if (m_unpriced.contains(e.symbol))
        return tr_("%1 \u00b7 no prints").arg(b);
    return b;
}

// Has to follow the same conditions as basisText, so that the warning colour appears exactly when
// a reason is appended. A bar count below 1 covers both "no bars" and "unavailable", and a book
// state other than 1 covers both "no data" and "stale".
QVariant AlertsModel::basisForeground(const AlertEntry& e) const {
    if (e.armed && !e.fired) {
        if (AlertEntry::usesBarSeries(e) && !AlertEntry::isBookAlert(e) &&
            m_barBasisCounts.value(barBasisKey(e.symbol, e.timeframe)) < 1)
            return kLedReconnecting;
        if (AlertEntry::isBookAlert(e) && m_bookFeeds.value(e.symbol).state != 1)
            return kLedReconnecting;
        if (!AlertEntry::isBookAlert(e) && !AlertEntry::usesBarSeries(e) && m_unpriced.contains(e.symbol))
            return kLedReconnecting;
    }
    return kTextMuted;
}

// Explains the basis in full: book rules first, then price rules, then bar rules. Unlike the cell
// text, the book branch speaks of the feed's state even when the rule is disarmed or has fired.
QString AlertsModel::basisTooltip(const AlertEntry& e) const {
    if (AlertEntry::isBookAlert(e)) {
        const BookFeed f = m_bookFeeds.value(e.symbol);
        const int64_t age = nowMs() - f.asOfMs;
        // An as-of stamp that is missing or lies ahead of the wall clock gives no age, and the
        // text without a number is used. An age of 125000 ms reads as 125s for a current book and
        // as 2 minutes for a stale one.
        const bool hasAge = f.asOfMs >= 1 && age >= 0;
        switch (f.state) {
        case 0:
            return tr_("No dealer-book payload has arrived for %1, so this alert is NOT being evaluated. "
                       "Nothing is inferred from an absent book.")
                .arg(e.symbol);
        case 1:
            if (!hasAge)
                return tr_("Evaluated against the %1 dealer book.").arg(e.symbol);
            return tr_("Evaluated against the %1 dealer book, %2s old. A change must hold across %3 "
                       "consecutive updates before it fires.")
                .arg(e.symbol, QString::number(age / 1000), QString::number(2));
        case 2:
            if (!hasAge)
                return tr_("The %1 gamma payload carries no usable as-of stamp, so this alert is HOLDING "
                           "rather than firing off a book of unknown age.")
                    .arg(e.symbol);
            return trCount("The %1 gamma payload is %2 minute old \u2014 past the %3-minute window \u2014 so "
                           "this alert is HOLDING rather than firing off walls that are no longer being "
                           "published.",
                           "The %1 gamma payload is %2 minutes old \u2014 past the %3-minute window \u2014 so "
                           "this alert is HOLDING rather than firing off walls that are no longer being "
                           "published.",
                           age / 60000)
                .arg(e.symbol, QString::number(age / 60000), QStringLiteral("5"));
        default:
            return QString();
        }
    }
    if (!AlertEntry::usesBarSeries(e) && e.armed && !e.fired && m_unpriced.contains(e.symbol))
        return tr_("No print and no close of %1 has reached the terminal, so this alert is NOT being evaluated. "
                   "A symbol that never trades here (mistyped, renamed, or a contract that has expired) never "
                   "fires it.")
            .arg(e.symbol);
    if (!AlertEntry::usesBarSeries(e))
        return tr_("Compared against the last trade price \u2014 on every live print, and once a second "
                   "from the last known price when no print has arrived. No bar timeframe applies to a "
                   "price threshold.");
    // Must precede the bar count lookup: without this, a rule that is not armed could be told that
    // its bars are missing although none are being fetched for it.
    if (!e.armed || e.fired)
        return tr_("Indicator conditions would be computed on %1 bars. Nothing is fetched for it while the "
                   "alert is not armed.")
            .arg(e.timeframe);
    const int c = m_barBasisCounts.value(barBasisKey(e.symbol, e.timeframe));
    if (c > 0)
        return trCount("Indicator conditions are computed on %1 bars for %2 (%3 loaded).",
                       "Indicator conditions are computed on %1 bars for %2 (%3 loaded).", c)
            .arg(e.timeframe, e.symbol, QString::number(c));
    if (c == 0)
        return tr_("No %1 bars loaded for %2 yet \u2014 this alert is NOT being evaluated, and it will "
                   "never fall back to a different timeframe.")
            .arg(e.timeframe, e.symbol);
    return tr_("No intraday series exists for %1 \u2014 its bare ticker resolves to a different instrument "
               "on the per-symbol chart route. This alert is NOT being evaluated. Switch it to %2 to run "
               "it.")
        .arg(e.symbol, QStringLiteral("1D"));
}

// Serves the view for one cell. Rows out of range give an empty value. Reading the status text or
// colour may record a wait in m_waits through waitLeftMs, but it does not change the rule.
QVariant AlertsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return QVariant();
    const AlertEntry& e = m_entries[index.row()];
    const int col = index.column();
    const bool book = AlertEntry::isBookAlert(e);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (col) {
        case ColSymbol:
            return e.symbol;
        case ColOp:
            return book ? AlertEntry::shownBookOpLabel(e) : AlertEntry::shownOpLabel(e.op);
        case ColThreshold:
            return book ? AlertEntry::bookThresholdText(e) : priceStrForSymbol(e.threshold, e.symbol);
        case ColBasis:
            return basisText(e);
        case ColStatus:
            return statusText(e);
        case ColCreated:
            return e.created.isValid() ? displayDateTime(e.created).toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                       : QString();
        case ColNote:
            return e.note;
        default:
            return QVariant();
        }
    }
    if (role == Qt::CheckStateRole && col == ColOn)
        return e.armed ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::FontRole && col == ColSymbol) {
        QFont f;
        f.setWeight(QFont::Bold);
        return f;
    }
    if (role == Qt::TextAlignmentRole) {
        if (col == ColOp || col == ColBasis || col == ColStatus)
            return int(Qt::AlignCenter);
        if (col == ColThreshold)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    if (role == Qt::ForegroundRole) {
        if (col == ColBasis)
            return basisForeground(e);
        if (col == ColStatus) {
            if (e.fired)
                return kAccentLift;
            // A wait or a stream that is down takes the colour away from "live" even though the
            // rule is armed, since it cannot fire at that moment. A rule that has fired was dealt
            // with above.
            if (e.armed && (waitLeftMs(e) > 0 || waitsForTheStream(e)))
                return kLedReconnecting;
            if (e.armed)
                return kLedLive;
            return kTextDimmed;
        }
        return QVariant();
    }
    if (role == Qt::ToolTipRole) {
        // Relies on the column order: Symbol, Op and Threshold come first, so this one comparison
        // gives the rule's description on those three cells.
        if (book && col <= ColThreshold)
            return AlertEntry::bookRuleDescription(e);
        if (col == ColBasis)
            return basisTooltip(e);
        if (col == ColStatus && book && !e.firedDetail.isEmpty())
            return e.firedDetail;
    }
    return QVariant();
}

// The "On" box is the only thing that can be changed through the view. Any value other than
// Checked, a partly checked box included, disarms the rule.
bool AlertsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != ColOn)
        return false;
    setArmed(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant AlertsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // Indexed by column number, so the entries must stay in the order of the column enum and cover
    // ColumnCount of them; the bounds check below trusts that length.
    static const char* const headers[] = {"Symbol", "Op", "Threshold", "Basis", "On", "Status", "Created", "Note"};
    if (section < 0 || section >= ColumnCount)
        return QVariant();
    return tr_(headers[section]);
}

Qt::ItemFlags AlertsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == ColOn)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void AlertsModel::repaintRow(int row, int firstColumn, int lastColumn, const QList<int>& roles) {
    emit dataChanged(index(row, firstColumn), index(row, lastColumn), roles);
}

// Saves the rules and the fire log as one step. A commit hook replaces the settings entirely and
// then has to store both itself. Otherwise sync pushes them out at once instead of leaving it to
// Qt's own later write.
void AlertsModel::commitNow() {
    if (m_commitHook) {
        m_commitHook();
        return;
    }
    QSettings settings;
    settings.setValue(QLatin1String(kAmEntriesKey), toJsonBytes());
    if (fireLogMayBeWritten())
        settings.setValue(QLatin1String(kAmFireLogKey), fireLogBytes());
    settings.sync();
}

// Fills in what the caller left open and puts the rule at row 0, so the row numbers of the
// existing rules grow by one. Ids, unlike rows, survive this.
void AlertsModel::addAlert(AlertEntry entry) {
    if (entry.id.isEmpty())
        entry.id = amNewId();
    if (!entry.created.isValid())
        entry.created = QDateTime::currentDateTimeUtc();
    if (entry.armedSinceMs < 1)
        entry.armedSinceMs = nowMs();
    beginInsertRows(QModelIndex(), 0, 0);
    m_entries.prepend(entry);
    endInsertRows();
    commitNow();
}

// Replaces the whole rule found by id and gives false if there is none. The old creation time is
// kept when the edit carries none. An edited cooldown rule drops its wait and is ready at once,
// while a one-shot takes the fired flag from the edit.
bool AlertsModel::updateById(const AlertEntry& edited) {
    for (int row = 0; row < m_entries.size(); ++row) {
        AlertEntry& e = m_entries[row];
        if (e.id != edited.id)
            continue;
        const QDateTime created = e.created;
        e = edited;
        if (!e.created.isValid())
            e.created = created;
        if (e.cooldownSecs > 0) {
            e.fired = false;
            e.nextEligibleMs = 0;
        }
        // What the rule watches may have changed: it judges the market from now on.
        e.armedSinceMs = nowMs();
        repaintRow(row);
        commitNow();
        return true;
    }
    return false;
}

void AlertsModel::removeAlert(int row) {
    if (row < 0 || row >= m_entries.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    commitNow();
}

void AlertsModel::clearFired() {
    bool any = false;
    // Runs from the bottom up, because removing a row shifts those below it and a downward walk
    // would skip the next one. The commit is made once, after the last removal.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row) {
        if (!m_entries[row].fired)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_entries.removeAt(row);
        endRemoveRows();
        any = true;
    }
    if (any)
        commitNow();
}

void AlertsModel::clearAll() {
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
    commitNow();
}

void AlertsModel::setArmed(int row, bool armed) {
    if (row < 0 || row >= m_entries.size())
        return;
    AlertEntry& e = m_entries[row];
    // Only the change from off to on sets a new arming time; ticking a rule that is already armed
    // must not move it forward past prints it should still judge. The fired flag is left alone, so
    // a one-shot that has fired does not become ready merely by being switched on.
    if (armed && !e.armed)
        e.armedSinceMs = nowMs();
    e.armed = armed;
    repaintRow(row, 0, ColumnCount - 1, {Qt::DisplayRole, Qt::CheckStateRole});
    commitNow();
}

// Moves the threshold and makes the rule ready to fire again from now on. Refused are values that
// are not finite, an unchanged value, zero, and a negative price for a symbol that cannot trade
// there: -5 is taken only if canTradeBelowZero agrees, 0 for no symbol.
void AlertsModel::setThreshold(int row, double value) {
    if (row < 0 || row >= m_entries.size())
        return;
    AlertEntry& e = m_entries[row];
    // A dragged line keeps the rule's side of zero: below it only for a symbol that trades there.
    if (!std::isfinite(value) || value == e.threshold || !(value > 0 || (value < 0 && canTradeBelowZero(e.symbol))))
        return;
    e.threshold = value;
    e.fired = false;
    e.armedSinceMs = nowMs();
    repaintRow(row, 0, ColumnCount - 1, {Qt::DisplayRole});
    commitNow();
}

void AlertsModel::appendFire(const AlertFireRecord& record) {
    m_fireLog.append(record);
    while (m_fireLog.size() > kFireLogCap)
        m_fireLog.removeFirst();
}

// Records a fire in the rule and the log and saves both, but does not tell listeners: that is
// announceFired's part. Inside a batch the save is only marked as due and endFireBatch makes it,
// so several fires share one write.
void AlertsModel::setFired(int row, double price, const QString& detail) {
    if (row < 0 || row >= m_entries.size())
        return;
    AlertEntry& e = m_entries[row];
    const int64_t now = nowMs();
    e.firedAtMs = now;
    if (amHasPrice(price))
        e.firedPrice = price;
    if (!detail.isEmpty())
        e.firedDetail = detail;
    // Built after the rule's own fields are set, because the time and the detail are read back
    // from them.
    AlertFireRecord record;
    record.symbol = e.symbol;
    record.what = AlertEntry::ruleSummary(e);
    record.price = amHasPrice(price) ? price : e.firedPrice;
    record.detail = e.firedDetail;
    record.whenMs = e.firedAtMs;
    // The log goes out with the rule's new state in the one commit below: written alone first,
    // a kill between the two writes would leave a logged fire on a rule still armed, and the
    // one-shot would fire again after the restart.
    appendFire(record);
    bool repaint = true;
    if (e.cooldownSecs < 1) {
        if (e.fired)
            repaint = false;
        else
            e.fired = true;
    } else {
        // A cooldown rule goes into a wait instead of being marked as fired. The widening comes
        // before the multiplication: 30 days are 2592000 s, or 2592000000 ms, more than a 32-bit
        // int holds.
        startWait(e, int64_t(e.cooldownSecs) * 1000);
    }
    // The fire and the rule's new state reach the file together, before anyone hears of it.
    if (m_fireBatchDepth > 0)
        m_fireBatchCommitDue = true;
    else
        commitNow();
    if (repaint)
        repaintRow(row);
}

// Closes one level of a batch. Inner levels only count down; the outermost one saves first and
// then announces, so a listener hears of a fire only after the commit was made. A call without an
// open batch does nothing.
void AlertsModel::endFireBatch() {
    if (m_fireBatchDepth <= 0 || --m_fireBatchDepth > 0)
        return;
    if (std::exchange(m_fireBatchCommitDue, false))
        commitNow();
    // The list is taken out of the member before the signals go out, so a slot that announces
    // further fires or opens a new batch cannot change the list being walked.
    const QList<std::pair<AlertEntry, double>> announced = std::exchange(m_fireBatchAnnounced, {});
    for (const auto& [entry, price] : announced)
        emit alertFired(entry, price);
}

// Within a batch a copy of the rule is queued, so listeners get it as it was at the fire even if
// its row is edited, moved or removed before the batch ends.
void AlertsModel::announceFired(const AlertEntry& entry, double price) {
    if (m_fireBatchDepth > 0)
        m_fireBatchAnnounced.append({entry, price});
    else
        emit alertFired(entry, price);
}

// Ends a fire or a wait and does nothing, not even a save, when there is neither. The new arming
// time keeps prints from before this moment from firing the rule again; the armed flag itself is
// not touched.
void AlertsModel::setUnfired(int row) {
    if (row < 0 || row >= m_entries.size())
        return;
    AlertEntry& e = m_entries[row];
    if (!e.fired && e.nextEligibleMs == 0)
        return;
    e.fired = false;
    e.nextEligibleMs = 0;
    e.armedSinceMs = nowMs();
    repaintRow(row);
    commitNow();
}

// Clears the fire and holds the rule for the given seconds; fewer than one is ignored. With the
// clock at 1000000 ms, 300 s put both the wait's end and the arming at 1300000.
void AlertsModel::snooze(int row, int seconds) {
    if (row < 0 || row >= m_entries.size() || seconds < 1)
        return;
    AlertEntry& e = m_entries[row];
    e.fired = false;
    startWait(e, int64_t(seconds) * 1000);
    // Must follow startWait, which sets the end, and must be exactly equal to it:
    // moveArmingToWaitEnd knows a snooze by that equality.
    e.armedSinceMs = e.nextEligibleMs;
    repaintRow(row);
    commitNow();
}

// Compares wall time minus steady time with the value kept from before; it stays constant unless
// the wall clock was changed. Set back an hour, the difference falls by 3600000, and that amount
// is added to the arming times. Returns whether a rule was moved and so needs saving.
bool AlertsModel::followClockSetBack() {
    const int64_t wallLessSteady = nowMs() - m_steady();
    const int64_t step = wallLessSteady - m_wallLessSteadyMs;
    // Within a second is the clock's own drift, kept to add up until it is a step.
    if (std::abs(step) <= 1000)
        return false;
    m_wallLessSteadyMs = wallLessSteady;
    // An arming is an instant on the wall clock, and a print is read against it on this machine's
    // clock: set back an hour, the clock reads every print after the arming as traded an hour
    // before it, and the rule took none for that hour, in this run and after a restart. A waiting
    // rule's arming moves at its wait's end. A step forward leaves the arming behind the prints,
    // where every print after it still counts.
    if (step >= 0)
        return false;
    bool moved = false;
    for (AlertEntry& e : m_entries) {
        // Waiting rules are left out because moveArmingToWaitEnd shifts them, and doing both would
        // move them twice. Disarmed and fired rules get a new arming time when setArmed or
        // setUnfired makes them ready again.
        if (!e.armed || e.fired || e.nextEligibleMs != 0)
            continue;
        e.armedSinceMs += step;
        // The stamp of a cooldown's last fire moves by the same amount, so that it keeps its
        // distance from the arming.
        if (e.cooldownSecs >= 1 && e.firedAtMs >= 1)
            e.firedAtMs += step;
        moved = true;
    }
    if (moved)
        repaintFeedState(ColStatus, ColStatus);
    return moved;
}

// Has to be called repeatedly: it advances the countdown texts and is what ends a wait whose time
// has run out.
void AlertsModel::refreshTransientStatus() {
    // Must run before the loop. A wait that ends in the loop gets its arming on the changed clock
    // and its end set to 0; if the step were applied afterwards, that rule would no longer count
    // as waiting and would be shifted a second time.
    bool cleared = followClockSetBack();
    for (int row = 0; row < m_entries.size(); ++row) {
        AlertEntry& e = m_entries[row];
        if (e.nextEligibleMs == 0)
            continue;
        if (waitLeftMs(e) == 0) {
            // A snooze arms the rule at its end. The end was reckoned on the wall clock when the
            // snooze began; a step of the machine's clock since then moved the wall instant the
            // wait really ended at, and the arming goes there, on the clock the prints are read on.
            // A cooldown arms the rule at its end as well, read off its fire's stamp and the
            // arming before it, which the step left on the old clock: both move with the end, or
            // the rule took no print until the old clock's end came round (an hour for a clock
            // set back an hour).
            const auto wait = m_waits.constFind(e.id);
            // Goes back from now by the time that has passed since the steady end. With the end at
            // steady 65000, steady now 65400 and wall now 900400, the wait ended at wall 900000.
            // The wait is found here because waitLeftMs has just looked it up or made it.
            if (wait != m_waits.constEnd())
                moveArmingToWaitEnd(e, nowMs() - (m_steady() - wait->steadyMs));
            e.nextEligibleMs = 0;
            m_waits.remove(e.id);
            cleared = true;
        }
        // Repainted on each pass, even while the wait is still running, since the remaining time
        // in the text changes.
        repaintRow(row, ColStatus, ColStatus, {Qt::DisplayRole, Qt::ForegroundRole});
    }
    if (cleared)
        commitNow();
}

// Builds the key into the bar counts, such as "ES|5m", with an empty timeframe read as "1D".
// Whoever fills setBarBasisCounts must build the keys the same way, or the rule shows "no bars".
QString AlertsModel::barBasisKey(const QString& symbol, const QString& timeframe) {
    return symbol + QLatin1Char('|') + (timeframe.isEmpty() ? QStringLiteral("1D") : timeframe);
}

// Feed state is not part of a stored rule, so it is repainted but not committed. An unchanged set
// returns early, which spares the views a repaint of each row when the same counts are reported
// again.
void AlertsModel::setBarBasisCounts(const QHash<QString, int32_t>& counts) {
    if (counts == m_barBasisCounts)
        return;
    m_barBasisCounts = counts;
    repaintFeedState(ColBasis, ColBasis);
}

void AlertsModel::setBookState(const QHash<QString, BookFeed>& feeds, const QHash<QString, int32_t>& holds) {
    if (feeds == m_bookFeeds && holds == m_bookHolds)
        return;
    m_bookFeeds = feeds;
    m_bookHolds = holds;
    // The feed state appears in the basis and the hold count in the status, so the range runs
    // across both, with the "On" column in between.
    repaintFeedState(ColBasis, ColStatus);
}

void AlertsModel::setUnpricedSymbols(const QSet<QString>& symbols) {
    if (symbols == m_unpriced)
        return;
    m_unpriced = symbols;
    repaintFeedState(ColBasis, ColBasis);
}

void AlertsModel::setStreamDown(bool down) {
    if (down == m_streamDown)
        return;
    m_streamDown = down;
    repaintFeedState(ColStatus, ColStatus);
}

bool AlertsModel::waitsForTheStream(const AlertEntry& e) const {
    // Book rules read the dealer book and bar rules their series; a price rule reads prints only.
    return m_streamDown && e.armed && !e.fired && !AlertEntry::isBookAlert(e) && !AlertEntry::usesBarSeries(e);
}

void AlertsModel::repaintFeedState(int firstColumn, int lastColumn) {
    // One signal covers the rows from first to last. Without rows the last index would be -1 and
    // the range invalid.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, firstColumn), index(int(m_entries.size()) - 1, lastColumn),
                         {Qt::DisplayRole, Qt::ForegroundRole, Qt::ToolTipRole});
}

// The symbols whose dealer book is needed now. Rules that are switched off or have fired drop out,
// while a snoozed or cooling rule stays in, because only the armed and fired flags are looked at.
QSet<QString> AlertsModel::armedBookSymbols() const {
    QSet<QString> out;
    for (const AlertEntry& e : m_entries)
        if (AlertEntry::isBookAlert(e) && e.armed && !e.fired && !e.symbol.isEmpty())
            out.insert(e.symbol);
    return out;
}

// The pointer leads into the model's own list and is good only until rules are added, removed or
// reloaded; a caller that needs the rule for longer must copy it.
const AlertEntry* AlertsModel::entryAt(int row) const {
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

QString AlertsModel::lastFireSummary() const { return m_fireLog.isEmpty() ? QString() : lastFireLine().text(); }

LocaleText AlertsModel::lastFireLine() const {
    if (m_fireLog.isEmpty())
        return LocaleText::fromEnglish("No alert has fired yet.");
    // The record and the count are captured by value, so the line can be put into words again
    // later, in another language, without reaching back to the model, and it keeps describing this
    // fire when newer ones arrive.
    return LocaleText([n = m_fireLog.last(), logged = m_fireLog.size()] {
        const QString price =
            amHasPrice(n.price) ? QStringLiteral(" @ %1").arg(priceStrForSymbol(n.price, n.symbol)) : QString();
        const QString detail = n.detail.isEmpty() ? QString() : QStringLiteral(" \u2014 %1").arg(n.detail);
        // The five texts go in through one call: chained calls would take a "%1" inside a rule's
        // text or detail for a placeholder.
        return tr_("Last fire: %1%2%3 at %4  \u00b7  %5 logged")
            .arg(n.what, price, detail, amTime(n.whenMs), QString::number(logged));
    });
}

// Logs and announces a fire that belongs to no rule in the table. It does not join a batch: it
// saves and signals right away. A blank detail is ignored, and a blank spoken text falls back to
// the detail.
void AlertsModel::recordExternalFire(const QString& symbol, const QString& detail, const QString& spoken) {
    if (detail.trimmed().isEmpty())
        return;
    beginResetModel();
    AlertFireRecord r;
    r.symbol = symbol;
    r.what = detail;
    r.whenMs = nowMs();
    appendFire(r);
    endResetModel();
    commitNow();
    emit externalAlertFired(symbol, detail, spoken.trimmed().isEmpty() ? detail : spoken);
}

QByteArray AlertsModel::toJsonBytes() const {
    QJsonArray arr;
    const int64_t wall = nowMs();
    for (const AlertEntry& e : m_entries) {
        // A wait whose wall-clock end a clock step has moved off its steady end is written at
        // the wall instant it now ends at, so a restart after the step waits what is left.
        const int64_t left = waitLeftMs(e);
        // Example: a wait was to end at 10:10, the clock was set back an hour, and at 09:05 five
        // minutes are left, so 09:10 is written. Differences up to a second are rounding and
        // drift, and the stored end stays as it is.
        if (left > 0 && std::abs(wall + left - e.nextEligibleMs) > 1000) {
            // Only this copy is adjusted. The rule in memory keeps its old end, to which its entry
            // in m_waits is tied.
            AlertEntry moved = e;
            // A snooze's or a cooldown's arming at the wait's end moves with it.
            moveArmingToWaitEnd(moved, wall + left);
            // Set after moveArmingToWaitEnd, which compares the new end with the old one still in
            // the field.
            moved.nextEligibleMs = wall + left;
            arr.append(alerts_json::ruleToJson(moved));
            continue;
        }
        arr.append(alerts_json::ruleToJson(e));
    }
    return QJsonDocument(arr).toJson(QJsonDocument::Compact);
}

// Replaces all the rules, or leaves the present ones alone if the bytes are not a JSON array. A
// valid empty array does clear the table. Nothing is saved here, as the rules have just come from
// storage.
void AlertsModel::loadFromJsonBytes(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return;
    beginResetModel();
    m_entries.clear();
    for (const QJsonValue& v : doc.array())
        if (v.isObject())
            m_entries.append(alerts_json::ruleFromJson(v.toObject()));
    endResetModel();
}

// Joins two readings of the same workspace: the engine's rows decide how many rules there are and
// whether each is armed or fired, and the JSON elements supply the fields the rows do not carry.
// If the bytes are no JSON object, the rows alone are used.
void AlertsModel::setRowsFromWorkspace(const AlertsV2Workspace& workspace, const QByteArray& bytes) {
    // The engine reads the "alerts" array element by element, so row i is element i.
    QJsonArray elements;
    {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        if (doc.isObject())
            elements = doc.object().value(QStringLiteral("alerts")).toArray();
    }
    beginResetModel();
    m_entries.clear();
    const std::size_t n = workspace.rowCount();
    for (std::size_t i = 0; i < n; ++i) {
        const AlertsV2RowView row = workspace.row(i);
        // A row beyond the end of the array gets an empty object and is built from the engine's
        // fields below.
        const QJsonObject o = qsizetype(i) < elements.size() ? elements.at(qsizetype(i)).toObject() : QJsonObject();
        AlertEntry e;
        if (!o.isEmpty()) {
            bool hadId = false;
            e = alerts_json::ruleFromJson(o, &hadId);
            // ruleFromJson has already made up an id for an element without one; the engine's id
            // takes its place, so that both sides name the rule alike.
            if (!hadId && !row.id.isEmpty())
                e.id = row.id;
            if (!o.contains(QStringLiteral("symbol")))
                e.symbol = row.symbol;
            if (!o.contains(QStringLiteral("threshold")))
                e.threshold = row.threshold;
            if (!row.hasConditions)
                e.conditions.clear();
        } else {
            e.id = row.id.isEmpty() ? amNewId() : row.id;
            e.symbol = row.symbol;
            // Only 0 to 3 are taken over as operators; a higher number becomes Above, since
            // casting it would give a value outside that range.
            e.op = row.op <= 3 ? static_cast<AlertEntry::Op>(row.op) : AlertEntry::Above;
            e.threshold = row.threshold;
            e.created = row.createdMs < 1 ? QDateTime::currentDateTimeUtc()
                                          : QDateTime::fromMSecsSinceEpoch(row.createdMs, Qt::UTC);
            e.armedSinceMs = e.created.toMSecsSinceEpoch();
        }
        // Armed and fired come from the state the engine read.
        switch (row.state) {
        case 1:
        case 3:
        case 4:
            e.armed = true;
            e.fired = true;
            break;
        case 2:
            // Switched off tells nothing of a fire: a one-shot that fired and was then switched
            // off keeps its stored fire, or ticking "On" after a restart would fire it again.
            e.armed = false;
            break;
        // The engine's word outweighs the stored flags: a rule the JSON calls fired or disarmed
        // becomes armed and unfired here.
        default:
            e.armed = true;
            e.fired = false;
            break;
        }
        // Repeats the check ruleFromJson has made, because the switch above may have armed the
        // rule again. It also catches a rule whose conditions were cleared above and which is now
        // judged as a price rule. The engine's threshold does not help, as the stored object is
        // what is asked.
        if (!o.isEmpty() && alerts_json::disarmIfThresholdLost(e, o))
            logFormatted(LogLevel::Warn, "Alerts: rule {} on {} has no stored threshold — kept, disarmed",
                         e.id.toStdString(), e.symbol.toStdString());
        m_entries.append(e);
    }
    endResetModel();
}

// Leaves out a missing price and an empty detail, which fireLogFromBytes reads back as 0 and
// empty. The time is written as a double, exact up to the 2^53 that exactMs accepts.
QByteArray AlertsModel::fireLogBytes() const {
    QJsonArray arr;
    for (const AlertFireRecord& r : m_fireLog) {
        QJsonObject o;
        o.insert(QStringLiteral("symbol"), r.symbol);
        o.insert(QStringLiteral("what"), r.what);
        if (amHasPrice(r.price))
            o.insert(QStringLiteral("price"), r.price);
        if (!r.detail.isEmpty())
            o.insert(QStringLiteral("detail"), r.detail);
        o.insert(QStringLiteral("whenMs"), double(r.whenMs));
        arr.append(o);
    }
    return QJsonDocument(arr).toJson(QJsonDocument::Compact);
}

void AlertsModel::loadFireLog() {
    const QByteArray stored = livesettings::value(QLatin1String(kAmFireLogKey)).toByteArray();
    m_fireLog = alerts_json::fireLogFromBytes(stored);
    // Read as no fire at all, a log cut short or of another shape would go under the next fire's.
    m_unreadFireLog = stored.trimmed().isEmpty() || QJsonDocument::fromJson(stored).isArray() ? QByteArray() : stored;
    m_unreadFireLogHeld = false;
}

// Asked before each write of the log. An unreadable stored log is first put aside; once that has
// worked, the bytes are dropped and later writes go straight through. If it fails, later calls are
// refused without trying again until loadFireLog runs anew.
bool AlertsModel::fireLogMayBeWritten() const {
    if (m_unreadFireLog.isEmpty())
        return true;
    if (m_unreadFireLogHeld)
        return false;
    if (!keepUnreadableBeforeWritingOver(QStringLiteral("alerts-fire-log"), tr_("Alerts"), m_unreadFireLog, false)) {
        // Told once: the stored log stays as it is, and the session's fires are not written.
        m_unreadFireLogHeld = true;
        return false;
    }
    m_unreadFireLog.clear();
    return true;
}

// Writes the log alone, without the rules and without a sync. A fire must therefore go through
// commitNow, which stores the log together with the rule's new state.
void AlertsModel::persistFireLog() const {
    if (fireLogMayBeWritten())
        QSettings().setValue(QLatin1String(kAmFireLogKey), fireLogBytes());
}

} // namespace quorvane
