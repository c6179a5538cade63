// The desk's state file ("autodesk.json": the trade record, today's session and level states
// and the last book fill booked) and its track record export.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>

#include "core/StoredFile.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "trading/autodesk/AutoDesk.h"

#include <cmath>

namespace quorvane {

namespace {

// Saves, restores and exports what the desk knows. restore checks the whole file through
// readStateDocument before it touches the desk, then loads the trades, and then rebuilds through
// restoreSession the sessions whose trade date is still current. persist writes the same structure
// back, unless the run has been barred from writing or an empty ledger would replace a filled one.
// exportNow is a separate path: it writes the summary built by recordJson, which restore does not
// read. Trades are referred to by their index in the ledger, so the ledger and the level states
// must stay in step.
QString stateSessionId(const DeskConfig& c, int idx) {
    return idx >= 0 && idx < c.sessions.size() ? c.sessions[idx].id : QString();
}

// Gives the leg's id rather than its index, so that a saved level state can be matched to its leg
// by name after the rules have been reordered. An index outside the config gives an empty string.
QString stateLegId(const DeskConfig& c, int sessionIdx, int legIdx) {
    if (sessionIdx < 0 || sessionIdx >= c.sessions.size())
        return QString();
    const DeskSession& s = c.sessions[sessionIdx];
    return legIdx >= 0 && legIdx < s.legs.size() ? s.legs[legIdx].id : QString();
}

// The order of the checks decides the text when several flags are set: a closed session hides
// everything else, and a level in a trade says so even if it is also marked done. Only a level
// with no flag set shows its own reason.
QString stateLevelText(const DeskConfig& c, const AutoDeskCore::SessionState& st, const AutoDeskCore::LevelState& ls) {
    if (st.closed)
        return QStringLiteral("session closed");
    if (ls.inTrade)
        return QStringLiteral("in trade");
    if (ls.resting)
        return QStringLiteral("resting");
    if (ls.done)
        return QStringLiteral("done");
    Q_UNUSED(c);
    return ls.reason;
}

} // namespace

// The override is returned as it stands, without creating its folder. Only the standard location
// has its folder made first.
QString AutoDesk::stateFile() const {
    if (!m_stateFileOverride.isEmpty())
        return m_stateFileOverride;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return dir + QStringLiteral("/autodesk.json");
}

// Checks everything before handing anything out: the output pointers are written only at the end,
// so a refused file leaves the caller's variables as they were. An output passed as null is
// skipped.
bool AutoDesk::readStateDocument(const QByteArray& bytes, QJsonObject* root, QList<DeskTrade>* trades,
                                 uint64_t* fillSeq, QString* problem) {
    const auto fail = [problem](const QString& text) {
        if (problem)
            *problem = text;
        return false;
    };
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError)
        return fail(QStringLiteral("it does not parse: %1").arg(err.errorString()));
    if (!doc.isObject())
        return fail(QStringLiteral("it is not a JSON object"));
    const QJsonObject o = doc.object();
    // Read leniently, a "trades" object would be an empty ledger that the next save writes over
    // the real trades: every key has its one type or the file is refused.
    const auto arrayOfObjects = [&o](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        // A missing key passes and later reads as an empty list, while a key that is present with
        // another type, null included, refuses the file.
        if (v.isUndefined())
            return true;
        if (!v.isArray())
            return false;
        for (const QJsonValue& e : v.toArray())
            if (!e.isObject())
                return false;
        return true;
    };
    for (const char* key : {"trades", "sessions"})
        if (!arrayOfObjects(key))
            return fail(QStringLiteral("\"%1\" is not a list of records").arg(QLatin1String(key)));
    if (o.contains(QLatin1String("day")) && !o.value(QLatin1String("day")).isObject())
        return fail(QStringLiteral("\"day\" is not a record"));
    uint64_t seq = 0;
    const QJsonValue fs = o.value(QLatin1String("fillSeq"));
    if (!fs.isUndefined()) {
        // Never an unchecked cast: -1 would read as a huge number and every later fill would
        // look already booked; 1e300 is undefined behaviour.
        const double d = fs.toDouble(-1.0);
        // The upper bound is 2^53 - 1, up to which a double holds each whole number exactly. Thus
        // 41 passes, while 41.5, -1, "41" as text and anything above the bound are refused before
        // the cast.
        if (!fs.isDouble() || !std::isfinite(d) || d < 0 || d > 9007199254740991.0 || d != std::trunc(d))
            return fail(QStringLiteral("\"fillSeq\" is not a fill number"));
        seq = static_cast<uint64_t>(d);
    }
    QList<DeskTrade> read;
    const QJsonArray tradeRecords = o.value(QLatin1String("trades")).toArray();
    for (qsizetype i = 0; i < tradeRecords.size(); ++i) {
        const QJsonObject record = tradeRecords[i].toObject();
        // The trade number meets the fill number's check: 1e300 or -1 would be rewritten as
        // a different trade number by the next save.
        const QJsonValue ts = record.value(QLatin1String("seq"));
        if (!ts.isUndefined()) {
            const double d = ts.toDouble(-1.0);
            // A single bad trade refuses the whole file instead of being left out, because the
            // next save would otherwise lose it. The position in the message counts from 1.
            if (!ts.isDouble() || !std::isfinite(d) || d < 0 || d > 9007199254740991.0 || d != std::trunc(d))
                return fail(QStringLiteral("trade %1 has a \"seq\" that is not a trade number").arg(i + 1));
        }
        read << DeskTrade::fromJson(record);
    }
    if (root)
        *root = o;
    if (trades)
        *trades = read;
    if (fillSeq)
        *fillSeq = seq;
    return true;
}

// Runs in a fixed order: read the bytes, check them, keep a copy where needed, load the ledger,
// then the sessions. Whenever the file on disk would be the only good copy, m_noStateWrites is set
// and persist does nothing for the rest of the run.
void AutoDesk::restore() {
    const QString path = stateFile();
    m_stateProblem.clear();
    m_stateProblemShown.clear();
    // What went wrong with the file, in English for the log and in the trader's language for the
    // notice; each argument is put in once, whatever it holds.
    const auto sayProblem = [this](const char* format, const QString& a, const QString& b = QString()) {
        // The two-argument form of arg fills both places in one pass. Chained calls would search
        // the inserted text again, and a path or error text containing "%2" would be altered.
        m_stateProblem = b.isNull() ? QString::fromUtf8(format).arg(a) : QString::fromUtf8(format).arg(a, b);
        m_stateProblemShown = b.isNull() ? tr_(format).arg(a) : tr_(format).arg(a, b);
        qWarning() << "autodesk:" << m_stateProblem;
    };
    QByteArray bytes;
    QString readError;
    switch (readStoredFile(path, kMaxStateFileBytes, &bytes, &readError)) {
    case StoredFileRead::Missing:
        // With no file there is no ledger to protect, so a zero count lets persist write an empty
        // record.
        diskTradeCount = 0;
        return;
    case StoredFileRead::Refused:
    case StoredFileRead::Unreadable:
        // A device, an oversized blob or a file that cannot be opened is not copied (a copy of
        // /dev/zero never ends): it stays where it is and this run writes nothing over it.
        sayProblem("The desk's state file was not used: %1 The desk starts with an empty record and does not "
                   "save this session, so the file stays as it was.",
                   readError);
        m_noStateWrites = true;
        return;
    case StoredFileRead::Ok:
        break;
    }
    // The bytes already read are the copy: the file is kept aside whole, never re-read, and never
    // over an earlier copy (two starts in one second get two names). Empty when no copy could be
    // made.
    const auto keepAside = [&](const QString& kind) {
        // The time is in UTC, so a clock change cannot repeat a name. A first copy ends in
        // something like ".unreadable-20240305-143000" and a second one in the same second adds
        // "-1". After 100 taken names it gives up and returns an empty string.
        const QString stamped =
            path + kind +
            QDateTime::fromMSecsSinceEpoch(nowMs(), QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd-hhmmss"));
        for (int n = 0; n < 100; ++n) {
            const QString copy = n == 0 ? stamped : stamped + QLatin1Char('-') + QString::number(n);
            if (QFileInfo::exists(copy))
                continue;
            QFile out(copy);
            // NewOnly makes the open fail if a file of that name appeared after the check above,
            // so an existing copy is not overwritten.
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return QString();
            // A short write or a failed flush counts as no copy, and the partial file is removed.
            // The callers then stop saving, so a truncated copy is not mistaken for a backup.
            const bool copied = out.write(bytes) == bytes.size() && out.flush();
            out.close();
            if (copied)
                return copy;
            QFile::remove(copy);
            return QString();
        }
        return QString();
    };
    QJsonObject root;
    QList<DeskTrade> trades;
    uint64_t fillSeq = 0;
    QString problem;
    if (!readStateDocument(bytes, &root, &trades, &fillSeq, &problem)) {
        const QString copy = keepAside(QStringLiteral(".unreadable-"));
        const bool copied = !copy.isEmpty();
        // The refused file is the only copy of the ledger while no copy could be made: it stays
        // untouched for this run.
        if (!copied)
            m_noStateWrites = true;
        if (copied)
            sayProblem("The desk's state file was refused (%1). A copy is at %2; the desk record starts empty.",
                       problem, copy);
        else
            sayProblem("The desk's state file was refused (%1). No copy could be made, so the desk does not save "
                       "this session and the file stays as it was.",
                       problem);
        return;
    }
    // A newer version's file holds what this one does not know and would drop at its first save:
    // kept aside whole for that version, and the trader told where.
    const int version = root.value(QLatin1String("v")).toInt(kStateFileVersion);
    if (version > kStateFileVersion) {
        const QString copy = keepAside(QStringLiteral(".v%1-").arg(version));
        if (copy.isEmpty())
            m_noStateWrites = true;
        if (copy.isEmpty())
            sayProblem("The desk's state file was written by a newer version (format %1) and no copy could be made, "
                       "so the desk does not save this session and the file stays as it was.",
                       QString::number(version));
        else
            sayProblem("The desk's state file was written by a newer version (format %1). A copy is at %2; the desk "
                       "reads what it knows of it and saves in its own format.",
                       QString::number(version), copy);
    }
    // The ledger must be in place before the sessions are restored, because restoreSession checks
    // each saved trade index against core.trades.
    core.trades = trades;
    diskTradeCount = static_cast<int>(trades.size());
    lastFillSeq = fillSeq;

    QString date;
    int weekday = 0;
    const int minute = etMinuteNow(nowMs(), &date, &weekday);

    QJsonArray sessions = root.value(QLatin1String("sessions")).toArray();
    // A file with a single "day" record and no session list is turned into a list of one, under
    // the id "cash". Its level states stand at the top level of the file and are moved into that
    // record, so the loop below can treat both layouts alike.
    if (sessions.isEmpty() && root.value(QLatin1String("day")).isObject()) {
        QJsonObject day = root.value(QLatin1String("day")).toObject();
        day.insert(QStringLiteral("id"), QStringLiteral("cash"));
        day.insert(QStringLiteral("levelStates"), root.value(QLatin1String("levelStates")));
        sessions.append(day);
    }
    m_earlierSessions.clear();
    // The saved days are the levels of the instrument the file was written for: a desk whose
    // rules moved to another begins its days on that one's own levels.
    const QJsonValue savedSymbol = root.value(QLatin1String("symbol"));
    // Only the sessions are dropped on a change of instrument; the trades stay in the ledger. The
    // comparison ignores case, and a file that names no symbol keeps its sessions.
    if (savedSymbol.isString() && savedSymbol.toString().compare(core.config.symbol, Qt::CaseInsensitive) != 0) {
        sessions = QJsonArray();
        m_priorSymbol = savedSymbol.toString().toUpper();
    }
    // An open trade on an instrument of still earlier rules, not closed before this start.
    const QString openSymbol = root.value(QLatin1String("openTradeSymbol")).toString().toUpper();
    // This comes after the check above, so the symbol of a trade still open takes precedence over
    // the symbol the file was saved under.
    if (!openSymbol.isEmpty() && openSymbol != core.config.symbol.toUpper())
        m_priorSymbol = openSymbol;
    for (const QJsonValue& v : sessions) {
        const QJsonObject so = v.toObject();
        // A saved session whose id is no longer in the config has nowhere to go and is skipped.
        const int si = core.config.sessionIndex(so.value(QLatin1String("id")).toString());
        if (si < 0)
            continue;
        QString tradeDate;
        int tradeWeekday = 0;
        // The date is worked out for each session separately, since at the same moment two
        // sessions can belong to different trade dates.
        tradeDateFor(core.config.sessions[si], minute, date, weekday, &tradeDate, &tradeWeekday);
        const QString savedDate = so.value(QLatin1String("date")).toString();
        if (savedDate != tradeDate) {
            // An earlier day's session: kept aside, so a fill of it that the book holds and the
            // desk never booked (a kill between the two writes) still finds its level at attach.
            if (!savedDate.isEmpty() && savedDate < tradeDate)
                m_earlierSessions.append(so);
            continue;
        }
        restoreSession(si, so, tradeDate);
    }
    // The ranges themselves are not in the file. Clearing the key makes the desk ask for them
    // again after a restart, even though persist saved the key.
    rangeAskedFor.clear();
}

// Rebuilds the session in two steps: the core begins it from the saved levels, then the saved
// progress is laid over the level states that now exist. The reverse order would leave nothing to
// lay it on. A saved state that matches no level and leg is ignored.
void AutoDesk::restoreSession(int si, const QJsonObject& so, const QString& tradeDate) {
    DaySnapshot snap;
    snap.date = tradeDate;
    snap.regime = so.value(QLatin1String("regime")).toString();
    for (const QJsonValue& lv : so.value(QLatin1String("levels")).toArray()) {
        const QJsonObject lo = lv.toObject();
        snap.levels << DeskLevel{lo.value(QLatin1String("key")).toString(), lo.value(QLatin1String("label")).toString(),
                                 lo.value(QLatin1String("price")).toDouble(),
                                 lo.value(QLatin1String("buy")).toBool(false)};
    }
    core.beginSession(si, snap);
    AutoDeskCore::SessionState& st = core.states[si];
    st.closed = so.value(QLatin1String("closed")).toBool(false);
    // The session's first print was seen last run: no opening range is built from a
    // restart's later prints.
    st.ibDone = so.value(QLatin1String("ibDone")).toBool(false);
    for (const QJsonValue& ev : so.value(QLatin1String("levelStates")).toArray()) {
        const QJsonObject eo = ev.toObject();
        const QString key = eo.value(QLatin1String("key")).toString();
        const QJsonValue legValue = eo.value(QLatin1String("leg"));
        for (AutoDeskCore::LevelState& ls : st.levelStates) {
            if (ls.level.key != key)
                continue;
            // Saved states name their leg: two legs on one level each get their own.
            if (legValue.isString() && legValue.toString() != stateLegId(core.config, si, ls.legIdx))
                continue;
            ls.touches = eo.value(QLatin1String("touches")).toInt(0);
            ls.inTrade = eo.value(QLatin1String("inTrade")).toBool(false);
            ls.tradeIdx = eo.value(QLatin1String("tradeIdx")).toInt(-1);
            ls.needAway = eo.value(QLatin1String("needAway")).toBool(false);
            ls.done = eo.value(QLatin1String("done")).toBool(false);
            ls.awayMinute = -1;
            // The entry resting at the book when the state was written; attach decides
            // whether it still is.
            const double orderId = eo.value(QLatin1String("orderId")).toDouble(0.0);
            // The number is checked before the cast, because converting a negative or oversized
            // double to an unsigned integer is undefined. Anything outside the range becomes 0,
            // which stands for no order.
            ls.orderId = std::isfinite(orderId) && orderId >= 1 && orderId <= 9007199254740991.0
                             ? static_cast<uint64_t>(orderId)
                             : 0;
            // Keeps the two fields in step: a resting level has an order number, and one that is
            // not resting has 0. A saved order 812 with "resting" false therefore loses its
            // number, and "resting" true without a valid number becomes false.
            ls.resting = ls.orderId != 0 && eo.value(QLatin1String("resting")).toBool(false);
            if (!ls.resting)
                ls.orderId = 0;
            ls.placedTarget = eo.value(QLatin1String("target")).toDouble();
            ls.placedStop = eo.value(QLatin1String("stop")).toDouble();
            // A level may only be in a trade that exists and is still open. With three trades in
            // the ledger, a saved index of 3 is out of range, and an index of 1 whose trade has an
            // exit time is over; both release the level.
            if (ls.inTrade &&
                (ls.tradeIdx < 0 || ls.tradeIdx >= core.trades.size() || core.trades[ls.tradeIdx].exitAt != 0)) {
                ls.inTrade = false;
                ls.tradeIdx = -1;
            }
        }
    }
}

// Writes the full state each time, not just what changed. The two guards come first, so a run that
// must not write, or one that has lost its ledger, leaves the file alone.
void AutoDesk::persist() {
    if (m_noStateWrites)
        return;
    // diskTradeCount is what the last successful read or write left on disk. An empty ledger in
    // memory against a filled one on disk is treated as a loss, except while resetRecord sets
    // allowEmptyWrite.
    if (core.trades.isEmpty() && diskTradeCount > 0 && !allowEmptyWrite) {
        qWarning() << "autodesk: refusing to write an empty record over" << diskTradeCount << "trade(s) on disk";
        say(QStringLiteral("Refusing to write an empty record over %1 trade(s) on disk — the ledger is not in memory. "
                           "The state file is untouched; the journal holds every trade regardless.")
                .arg(diskTradeCount),
            trCountArg("Refusing to write an empty record over %1 trade on disk — the ledger is not in memory. The "
                       "state file is untouched; the journal holds every trade regardless.",
                       "Refusing to write an empty record over %1 trades on disk — the ledger is not in memory. The "
                       "state file is untouched; the journal holds every trade regardless.",
                       diskTradeCount));
        return;
    }
    QJsonArray sessions;
    for (const AutoDeskCore::SessionState& st : core.states) {
        QJsonArray levels;
        for (const DeskLevel& l : st.day.levels) {
            QJsonObject lo;
            lo.insert(QStringLiteral("key"), l.key);
            lo.insert(QStringLiteral("label"), l.label);
            lo.insert(QStringLiteral("price"), l.price);
            lo.insert(QStringLiteral("buy"), l.buy);
            levels.append(lo);
        }
        QJsonArray states;
        // The level states are saved apart from the day's levels because several legs can share
        // one level. Key and leg id together identify a state when it is read back.
        for (const AutoDeskCore::LevelState& ls : st.levelStates) {
            QJsonObject eo;
            eo.insert(QStringLiteral("key"), ls.level.key);
            eo.insert(QStringLiteral("leg"), stateLegId(core.config, st.sessionIdx, ls.legIdx));
            eo.insert(QStringLiteral("touches"), ls.touches);
            eo.insert(QStringLiteral("inTrade"), ls.inTrade);
            eo.insert(QStringLiteral("tradeIdx"), ls.tradeIdx);
            eo.insert(QStringLiteral("needAway"), ls.needAway);
            eo.insert(QStringLiteral("done"), ls.done);
            eo.insert(QStringLiteral("resting"), ls.resting);
            // JSON numbers are doubles, so the order number is stored as one. restoreSession
            // applies the matching bounds when it reads it back.
            eo.insert(QStringLiteral("orderId"), static_cast<double>(ls.orderId));
            eo.insert(QStringLiteral("target"), ls.placedTarget);
            eo.insert(QStringLiteral("stop"), ls.placedStop);
            states.append(eo);
        }
        QJsonObject so;
        so.insert(QStringLiteral("id"), stateSessionId(core.config, st.sessionIdx));
        so.insert(QStringLiteral("date"), st.day.date);
        so.insert(QStringLiteral("regime"), st.day.regime);
        so.insert(QStringLiteral("closed"), st.closed);
        so.insert(QStringLiteral("ibDone"), st.ibDone);
        so.insert(QStringLiteral("levels"), levels);
        so.insert(QStringLiteral("levelStates"), states);
        sessions.append(so);
    }
    QJsonArray trades;
    for (const DeskTrade& t : core.trades)
        trades.append(t.toJson());
    QJsonObject root;
    root.insert(QStringLiteral("v"), kStateFileVersion);
    root.insert(QStringLiteral("symbol"), core.config.symbol);
    if (!m_openTradeSymbol.isEmpty())
        root.insert(QStringLiteral("openTradeSymbol"), m_openTradeSymbol);
    root.insert(QStringLiteral("sessions"), sessions);
    root.insert(QStringLiteral("rangeAskedFor"), rangeAskedFor);
    root.insert(QStringLiteral("fillSeq"), static_cast<double>(lastFillSeq));
    root.insert(QStringLiteral("trades"), trades);

    const QString path = stateFile();
    // Flushed to the disk with its folder before it replaces the old file, so a power cut
    // leaves one whole record or the other.
    QString why;
    // On failure diskTradeCount keeps its old value, so the guard against an empty write still
    // goes by what the file really holds.
    if (!writeStoredFileDurably(path, QJsonDocument(root).toJson(QJsonDocument::Compact), &why)) {
        sayLine("Could not write the desk state (%1) — the record on disk is now behind.", why);
        return;
    }
    diskTradeCount = static_cast<int>(core.trades.size());
}

// Refuses while a trade is open, since clearing the ledger would remove the entry that the trade's
// level and its later exit refer to. The count for the message is taken before the list is
// cleared.
bool AutoDesk::resetRecord() {
    if (core.openTradeIdx() >= 0) {
        sayLine("The record is not reset while a trade is open.");
        return false;
    }
    const qsizetype n = core.trades.size();
    core.trades.clear();
    // Level states that pointed into the old record point nowhere now.
    for (AutoDeskCore::SessionState& st : core.states)
        for (AutoDeskCore::LevelState& ls : st.levelStates)
            ls.tradeIdx = ls.inTrade ? ls.tradeIdx : -1;
    // The permission covers this one write only. Left on, it would disable the protection against
    // overwriting a filled ledger by accident.
    allowEmptyWrite = true;
    persist();
    allowEmptyWrite = false;
    exportDirty = true;
    exportNow();
    say(QStringLiteral("Record reset: %1 trade(s) cleared; the count starts again from here.").arg(n),
        trCountArg("Record reset: %1 trade cleared; the count starts again from here.",
                   "Record reset: %1 trades cleared; the count starts again from here.", n));
    emit changed();
    return true;
}

// The dirty flag and the time are updated before anything can fail, so a failed export is not
// tried again until something marks the record as changed.
void AutoDesk::exportNow() {
    exportDirty = false;
    lastExportMs = nowMs();
    if (exportPath.isEmpty())
        return;
    QSaveFile file(exportPath);
    if (!file.open(QIODevice::WriteOnly)) {
        sayLine("Could not write the record to %1.", exportPath);
        // Forgetting the path turns the export off after a failed open, so the same message is not
        // repeated with each later attempt.
        exportPath.clear();
        return;
    }
    // A record past the file's buffer goes straight to the disk, where a full disk cuts it short
    // with no error set: the count tells, and the good record stays.
    const QByteArray bytes = QJsonDocument(recordJson()).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size() || !commitWhole(file))
        sayLine("Could not write the record to %1.", exportPath);
}

// Builds the summary from the ledger and the session states without changing either. The clock is
// read once, so the trade date, the active session and the time stamp all describe the same
// moment.
QJsonObject AutoDesk::recordJson() const {
    const int64_t now = nowMs();
    QString date;
    int weekday = 0;
    const int minute = etMinuteNow(now, &date, &weekday);
    const int si = core.activeSession(minute);
    // Inside a session, today means that session's trade date, which may not be the calendar date.
    // Outside one, the calendar date is used.
    QString today = date;
    if (si >= 0) {
        int tw = 0;
        tradeDateFor(core.config.sessions[si], minute, date, weekday, &today, &tw);
    }

    QJsonArray levels;
    QString regime;
    for (const AutoDeskCore::SessionState& st : core.states) {
        // States left from another trade date are skipped, so their levels do not appear under
        // today.
        if (st.day.date != today)
            continue;
        // The first session of the day with a known regime supplies it; later ones do not replace
        // it.
        if (regime.isEmpty())
            regime = st.day.regime;
        const QString sid = stateSessionId(core.config, st.sessionIdx);
        for (const AutoDeskCore::LevelState& ls : st.levelStates) {
            QJsonObject lo;
            lo.insert(QStringLiteral("session"), sid);
            lo.insert(QStringLiteral("key"), ls.level.key);
            lo.insert(QStringLiteral("label"), ls.level.label);
            lo.insert(QStringLiteral("price"), ls.level.price);
            lo.insert(QStringLiteral("side"), ls.level.buy ? QStringLiteral("buy") : QStringLiteral("sell"));
            lo.insert(QStringLiteral("entry"), ls.entryPx);
            lo.insert(QStringLiteral("touches"), ls.touches);
            lo.insert(QStringLiteral("leg"), stateLegId(core.config, st.sessionIdx, ls.legIdx));
            lo.insert(QStringLiteral("state"), stateLevelText(core.config, st, ls));
            levels.append(lo);
        }
    }
    QJsonArray todayTrades;
    double todayPts = 0;
    double todayUsd = 0;
    int todayWins = 0;
    int todayLosses = 0;
    for (const DeskTrade& t : core.trades) {
        if (t.date != today)
            continue;
        todayTrades.append(t.toJson());
        // An open trade is listed among today's trades but adds nothing to the points, money or
        // counts, which cover closed trades only.
        if (t.exitAt == 0)
            continue;
        todayPts += t.pts;
        todayUsd += t.usd;
        // A trade that ends at exactly 0 points is neither a win nor a loss, so the two counts can
        // add up to less than the number of closed trades.
        todayWins += t.pts > 0 ? 1 : 0;
        todayLosses += t.pts < 0 ? 1 : 0;
    }
    QJsonObject todayObj;
    todayObj.insert(QStringLiteral("date"), today);
    todayObj.insert(QStringLiteral("session"), si >= 0 ? core.config.sessions[si].id : QString());
    todayObj.insert(QStringLiteral("levels"), levels);
    todayObj.insert(QStringLiteral("regime"), regime);
    todayObj.insert(QStringLiteral("trades"), todayTrades);
    todayObj.insert(QStringLiteral("pts"), todayPts);
    todayObj.insert(QStringLiteral("usd"), todayUsd);
    todayObj.insert(QStringLiteral("wins"), todayWins);
    todayObj.insert(QStringLiteral("losses"), todayLosses);

    // One pass over the closed trades.
    int n = 0;
    int wins = 0;
    int losses = 0;
    double sum = 0;
    double usd = 0;
    double peak = 0;
    double drawdown = 0;
    QStringList dates;
    QHash<QString, double> byDate;
    QStringList sessionIds;
    struct SessionStats {
        int trades = 0;
        int wins = 0;
        double pts = 0;
    };
    QHash<QString, SessionStats> bySession;
    for (const DeskTrade& t : core.trades) {
        if (t.exitAt == 0)
            continue;
        ++n;
        wins += t.pts > 0 ? 1 : 0;
        losses += t.pts < 0 ? 1 : 0;
        sum += t.pts;
        usd += t.usd;
        // The peak must be raised before the drawdown is taken. Trades of +10, -4, -8 and +5 give
        // sums of 10, 6, -2 and 3 against a peak of 10, so the drawdown ends at -12. The peak
        // starts at 0, so a loss on the first trade counts too.
        peak = std::max(peak, sum);
        drawdown = std::min(drawdown, sum - peak);
        // The list keeps the days in the order the ledger first shows them; the hash alone has no
        // fixed order.
        if (!byDate.contains(t.date))
            dates << t.date;
        byDate[t.date] += t.pts;
        // Trades without a session id are counted under "cash", the same id restore gives to a
        // single saved day.
        const QString sid = t.session.isEmpty() ? QStringLiteral("cash") : t.session;
        SessionStats& ss = bySession[sid];
        ++ss.trades;
        ss.wins += t.pts > 0 ? 1 : 0;
        ss.pts += t.pts;
    }
    int green = 0;
    double best = 0;
    double worst = 0;
    QJsonArray byDay;
    for (const QString& d : dates) {
        const double p = byDate.value(d);
        green += p > 0 ? 1 : 0;
        // Both values start at 0, so the best day is not below zero and the worst is not above it:
        // with days of +6 and +2 points the worst stays 0.
        best = std::max(best, p);
        worst = std::min(worst, p);
        QJsonObject o;
        o.insert(QStringLiteral("date"), d);
        o.insert(QStringLiteral("pts"), p);
        // Worked out from the day's points with the current config, not summed from the trades. At
        // 50 per point and a quantity of 2, a day of 3.5 points gives 350.
        o.insert(QStringLiteral("usd"), core.config.pointValue * p * core.config.qty);
        byDay.append(o);
    }
    QJsonObject sessionsObj;
    for (auto it = bySession.cbegin(); it != bySession.cend(); ++it) {
        QJsonObject o;
        o.insert(QStringLiteral("trades"), it->trades);
        o.insert(QStringLiteral("wins"), it->wins);
        o.insert(QStringLiteral("pts"), it->pts);
        o.insert(QStringLiteral("winRate"), it->trades > 0 ? double(it->wins) / it->trades : 0.0);
        sessionsObj.insert(it.key(), o);
    }
    QJsonObject record;
    record.insert(QStringLiteral("days"), static_cast<int>(dates.size()));
    record.insert(QStringLiteral("greenDays"), green);
    record.insert(QStringLiteral("trades"), n);
    record.insert(QStringLiteral("wins"), wins);
    record.insert(QStringLiteral("losses"), losses);
    // A share between 0 and 1, not a percentage: 7 wins in 10 closed trades give 0.7. Trades at 0
    // points count in the total, and an empty ledger gives 0 instead of a division by zero.
    record.insert(QStringLiteral("winRate"), n > 0 ? double(wins) / n : 0.0);
    record.insert(QStringLiteral("pts"), sum);
    record.insert(QStringLiteral("usd"), usd);
    record.insert(QStringLiteral("maxDrawdownPts"), drawdown);
    record.insert(QStringLiteral("bestDayPts"), best);
    record.insert(QStringLiteral("worstDayPts"), worst);
    record.insert(QStringLiteral("byDay"), byDay);
    record.insert(QStringLiteral("bySession"), sessionsObj);

    QJsonArray recent;
    // Takes the last 60 ledger entries, open ones included: with 75 trades it starts at index 15,
    // with 40 at index 0. The signed type lets the subtraction go below zero before max corrects
    // it.
    for (qsizetype i = std::max<qsizetype>(0, core.trades.size() - 60); i < core.trades.size(); ++i)
        recent.append(core.trades[i].toJson());

    const int open = core.openTradeIdx();
    QJsonObject o;
    o.insert(QStringLiteral("v"), 1);
    o.insert(QStringLiteral("book"), QStringLiteral("SIM"));
    o.insert(QStringLiteral("symbol"), core.config.symbol);
    o.insert(QStringLiteral("updatedAt"),
             QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                 QLatin1Char('Z'));
    o.insert(QStringLiteral("armed"), core.armed);
    o.insert(QStringLiteral("status"), statusLine());
    o.insert(QStringLiteral("costs"), core.config.costPts > 0
                                          ? QStringLiteral("%1 pt per round trip").arg(core.config.costPts, 0, 'g', 6)
                                          : QStringLiteral("none"));
    o.insert(QStringLiteral("config"), core.config.toJson());
    o.insert(QStringLiteral("today"), todayObj);
    // JSON null marks that no trade is open, so the key is present either way.
    o.insert(QStringLiteral("open"), open >= 0 ? QJsonValue(core.trades[open].toJson()) : QJsonValue());
    o.insert(QStringLiteral("record"), record);
    o.insert(QStringLiteral("recent"), recent);
    return o;
}

} // namespace quorvane
