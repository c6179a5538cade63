// Drill scenario files; see DrillScenarioStore.h.
#include "shell/commands/DrillScenarioStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <cmath>

#include "market/NewYorkClock.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "selftest/FixedClock.h"
#include "core/StoredFile.h"

namespace quorvane {

namespace {

// Keeps practice scenarios, each a symbol with a time window, as one JSON file apiece in the
// application data folder, and proposes unsaved ones from recent market events. Reading goes
// through fromJson(), which checks the schema marker, the version and then the fields; writing
// goes through save(), which normalises the scenario and replaces the file in one step. The id is
// not stored in the JSON: it is the file's base name, set by save(), load() and list(). rename()
// and importFile() are built from these same steps, so they share their checks.
const QLatin1String kSchema("quorvane.drill-scenario");
constexpr int kVersion = 1;
// 365 days in milliseconds.
constexpr int64_t kYearMs = 31536000000;
// 28 days less one millisecond. Since classify() tests with "greater than", an age of exactly 28
// days already counts as past the horizon.
constexpr int64_t kBookHorizonMs = 2419199999;
constexpr int64_t kOpenWindowMs = 900000;
// 2026-04-11 00:05 UTC. Suggested events before this moment are left out, which excludes the
// January and March 2026 dates of the table.
constexpr int64_t kFirstTapeMs = 1775865900000;

int64_t currentMs() { return fixedOrWallNowMs(); }

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Returns 0 for a value that is missing, not a number, negative or too large. The 9e15 limit lies
// below 2^53, so whole milliseconds are still exact in a double and the cast cannot overflow.
int64_t readTime(const QJsonValue& v) {
    const double d = v.toDouble(0.0);
    if (!std::isfinite(d) || d < 0.0 || d > 9e15)
        return 0;
    return static_cast<int64_t>(d);
}

// Stricter than readTime(): a string "1" or a fraction such as 1.5 gives 0, which fromJson()
// reports as a missing version. The 1e9 bound keeps the cast within int.
int readVersion(const QJsonValue& v) {
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (d != std::trunc(d) || std::fabs(d) > 1e9)
        return 0;
    return static_cast<int>(d);
}

QString filePathFor(const QString& id) { return DrillScenarioStore::dirPath() + u'/' + id + QStringLiteral(".json"); }

// Keeps ASCII letters and digits and turns each run of other characters into one hyphen, with none
// at the front: "ES cash open · Fri Apr 10" becomes "es-cash-open-fri-apr-10". A name with no such
// characters, for example one wholly in Cyrillic, falls back to "drill".
QString slugOf(const QString& name) {
    const QString lower = name.toLower();
    QString out;
    bool previousCopied = false;
    for (const QChar c : lower) {
        const bool ascii = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (ascii) {
            out.append(c);
            previousCopied = true;
        } else {
            if (previousCopied)
                out.append(u'-');
            previousCopied = false;
        }
    }
    while (out.endsWith(u'-'))
        out.chop(1);
    out.truncate(40);
    return out.isEmpty() ? QStringLiteral("drill") : out;
}

// The FOMC statement days the suggestions walk, earliest first.
constexpr int kFomcDates[][3] = {{2026, 1, 28}, {2026, 3, 18}, {2026, 4, 29},  {2026, 6, 17},
                                 {2026, 7, 29}, {2026, 9, 16}, {2026, 10, 28}, {2026, 12, 9},
                                 {2027, 1, 27}, {2027, 3, 17}, {2027, 4, 28},  {2027, 6, 9},
                                 {2027, 7, 28}, {2027, 9, 15}, {2027, 10, 27}, {2027, 12, 8}};

} // namespace

QString DrillScenarioStore::dirPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/scenarios");
}

QList<DrillScenario> DrillScenarioStore::list() {
    QList<DrillScenario> out;
    const QDir dir(dirPath());
    // A folder that does not exist yet yields no entries, so the result is an empty list and not
    // an error.
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable)) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        DrillScenario s;
        QString error;
        if (!fromJson(file.readAll(), &s, &error)) {
            // One damaged or foreign file is logged and passed over, so the others still appear.
            qWarning() << "drill scenario skipped:" << info.fileName() << error;
            continue;
        }
        s.id = info.completeBaseName();
        out.append(s);
    }
    // Newest first. The name and then the id break ties, so scenarios created in the same
    // millisecond keep a fixed order between calls.
    std::sort(out.begin(), out.end(), [](const DrillScenario& a, const DrillScenario& b) {
        if (a.createdMs != b.createdMs)
            return a.createdMs > b.createdMs;
        const int byName = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return QString::compare(a.id, b.id, Qt::CaseSensitive) < 0;
    });
    return out;
}

// Fills out only on success, so a caller's scenario is unchanged after a failure. The id is left
// empty for the caller to set. Both out and error may be null.
bool DrillScenarioStore::fromJson(const QByteArray& bytes, DrillScenario* out, QString* error) {
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        setError(error, QStringLiteral("not a JSON document (%1)").arg(parse.errorString()));
        return false;
    }
    if (!doc.isObject()) {
        setError(error, QStringLiteral("not a JSON document (%1)").arg(QStringLiteral("not an object")));
        return false;
    }
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("schema")).toString() != kSchema) {
        setError(error, QStringLiteral("not a Quorvane drill scenario (missing schema marker)"));
        return false;
    }
    const int version = readVersion(o.value(QStringLiteral("version")));
    if (version < 1) {
        setError(error, QStringLiteral("missing schema version"));
        return false;
    }
    // Checked before the fields, so a file in a later format is reported as such and not as one
    // with missing fields.
    if (version > kVersion) {
        setError(
            error,
            QStringLiteral("written by a newer build (schema v%1; this build reads v%2)").arg(version).arg(kVersion));
        return false;
    }
    DrillScenario s;
    s.name = o.value(QStringLiteral("name")).toString().trimmed();
    s.symbol = o.value(QStringLiteral("symbol")).toString().trimmed().toUpper();
    s.fromMs = readTime(o.value(QStringLiteral("fromMs")));
    s.toMs = readTime(o.value(QStringLiteral("toMs")));
    s.note = o.value(QStringLiteral("note")).toString();
    s.createdMs = readTime(o.value(QStringLiteral("createdMs")));
    // Entries that are not strings or are empty are dropped without failing the file, and a
    // missing or non-array value gives no tags.
    for (const QJsonValue& v : o.value(QStringLiteral("tags")).toArray())
        if (v.isString() && !v.toString().isEmpty())
            s.tags << v.toString();
    if (!s.isValid()) {
        setError(error, QStringLiteral("missing fields: needs symbol and a window with 0 < fromMs < toMs"));
        return false;
    }
    if (out)
        *out = s;
    return true;
}

// Performs no checks; save() validates first. The times go out as doubles, which hold whole
// milliseconds exactly up to 2^53.
QByteArray DrillScenarioStore::toJson(const DrillScenario& s) {
    QJsonObject o;
    o.insert(QStringLiteral("schema"), kSchema);
    o.insert(QStringLiteral("version"), kVersion);
    o.insert(QStringLiteral("name"), s.name);
    o.insert(QStringLiteral("symbol"), s.symbol);
    o.insert(QStringLiteral("fromMs"), static_cast<double>(s.fromMs));
    o.insert(QStringLiteral("toMs"), static_cast<double>(s.toMs));
    o.insert(QStringLiteral("note"), s.note);
    o.insert(QStringLiteral("createdMs"), static_cast<double>(s.createdMs));
    o.insert(QStringLiteral("tags"), QJsonArray::fromStringList(s.tags));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Works on the caller's object: the trimmed fields and the filled-in creation time, name and id
// are written back, and may already be changed when a later step fails. An empty id creates a new
// file, while a set id replaces the file of that name.
bool DrillScenarioStore::save(DrillScenario* s, QString* error) {
    if (!s) {
        setError(error, QStringLiteral("no scenario"));
        return false;
    }
    s->symbol = s->symbol.trimmed().toUpper();
    s->name = s->name.trimmed().left(80);
    if (!s->isValid()) {
        setError(error, QStringLiteral("scenario needs a symbol and a valid window (from < to)"));
        return false;
    }
    // Filled only when absent, so saving again after a rename keeps the creation time and with it
    // the place in list().
    if (s->createdMs < 1)
        s->createdMs = currentMs();
    // The default name shows the window's start in the machine's local time, unlike the
    // suggestions, which work in New York time.
    if (s->name.isEmpty())
        s->name = QStringLiteral("%1 %2").arg(
            s->symbol, QDateTime::fromMSecsSinceEpoch(s->fromMs).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    if (!QDir().mkpath(dirPath())) {
        setError(error, QStringLiteral("could not create the scenarios folder"));
        return false;
    }
    if (s->id.isEmpty()) {
        // The slug is followed by the creation time in base 36, and a counter from 2 resolves
        // clashes. "Fed day" created at 1000000 becomes "fed-day-lfls", and if that file exists,
        // "fed-day-lfls-2".
        const QString base = slugOf(s->name) + u'-' + QString::number(std::max<int64_t>(s->createdMs, 0), 36);
        QString id = base;
        for (int n = 2; QFileInfo::exists(filePathFor(id)); ++n)
            id = base + u'-' + QString::number(n);
        s->id = id;
    }
    const QString path = filePathFor(s->id);
    const QByteArray bytes = toJson(*s);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so leaving early
    // on an error keeps the earlier contents.
    QSaveFile file(path);
    // Unbuffered, so that a short write is caught before the commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(error, QStringLiteral("could not write %1").arg(path));
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        setError(error, QStringLiteral("write failed for %1 — the previous file is untouched").arg(path));
        return false;
    }
    if (!commitWhole(file)) {
        setError(error, QStringLiteral("could not commit %1 — the previous file is untouched").arg(path));
        return false;
    }
    return true;
}

bool DrillScenarioStore::load(const QString& id, DrillScenario* out, QString* error) {
    QFile file(filePathFor(id));
    // The empty id is tested first, as it would otherwise name a file called ".json".
    if (id.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("scenario not found: %1").arg(id));
        return false;
    }
    DrillScenario s;
    if (!fromJson(file.readAll(), &s, error))
        return false;
    s.id = id;
    if (out)
        *out = s;
    return true;
}

bool DrillScenarioStore::rename(const QString& id, const QString& newName, QString* error) {
    const QString name = newName.trimmed();
    // Refused here because save() would not fail on a blank name but replace it with the default
    // one.
    if (name.isEmpty()) {
        setError(error, QStringLiteral("a drill needs a name"));
        return false;
    }
    DrillScenario s;
    if (!load(id, &s, error))
        return false;
    s.name = name;
    // The loaded id is kept, so the same file is rewritten. Its file name still carries the slug
    // of the first name, and other ids pointing at it stay valid.
    return save(&s, error);
}

bool DrillScenarioStore::remove(const QString& id, QString* error) {
    const QString path = filePathFor(id);
    if (id.isEmpty() || !QFileInfo::exists(path)) {
        setError(error, QStringLiteral("scenario not found: %1").arg(id));
        return false;
    }
    if (!QFile::remove(path)) {
        setError(error, QStringLiteral("could not delete %1").arg(id));
        return false;
    }
    return true;
}

bool DrillScenarioStore::importFile(const QString& path, DrillScenario* out, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("could not open the file"));
        return false;
    }
    // Refused before reading: an outside file of any size must not be pulled into memory.
    if (file.size() > kMaxImportBytes) {
        setError(error, QStringLiteral("not a drill scenario file (%1 KB — a drill is under %2 KB)")
                            .arg(file.size() / 1024)
                            .arg(1024));
        return false;
    }
    DrillScenario s;
    // The read is bounded too, in case the file delivers more than the size it reported.
    if (!fromJson(file.read(kMaxImportBytes + 1), &s, error))
        return false;
    // Must come before save(), which would otherwise fill in a name made from symbol and time.
    if (s.name.isEmpty())
        s.name = QFileInfo(path).completeBaseName().trimmed();
    // An empty id makes save() choose a free file name, so an import does not overwrite a stored
    // scenario. Importing a file twice, when it carries its own creation time, gives a second copy
    // with a "-2" suffix.
    s.id.clear();
    if (!save(&s, error))
        return false;
    if (out)
        *out = s;
    return true;
}

bool DrillScenarioStore::exportFile(const QString& id, const QString& destination, QString* error) {
    QFile source(filePathFor(id));
    if (id.isEmpty() || !source.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("scenario not found: %1").arg(id));
        return false;
    }
    // The bytes are copied as stored, without parsing, so the export matches the file on disk
    // exactly.
    const QByteArray bytes = source.readAll();
    QSaveFile file(destination);
    // Unbuffered, so that a short write is caught before the commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(error, QStringLiteral("could not write the file"));
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        setError(error, QStringLiteral("write failed — the export was not saved"));
        return false;
    }
    if (!commitWhole(file)) {
        setError(error, QStringLiteral("could not commit the export"));
        return false;
    }
    return true;
}

// Judged by the start of the window. An age of 10 days is TapeAndDepth, exactly 28 days is
// DepthGone and exactly 365 days is TapeGone. A start in the future has a negative age and counts
// as TapeAndDepth.
DrillScenarioStore::Availability DrillScenarioStore::classify(int64_t fromMs, int64_t nowMs) {
    const int64_t age = nowMs - fromMs;
    if (age < kYearMs)
        return age > kBookHorizonMs ? DepthGone : TapeAndDepth;
    return TapeGone;
}

QString DrillScenarioStore::availabilityLabel(Availability a) {
    switch (a) {
    case TapeAndDepth:
        return QStringLiteral("TAPE OK");
    case DepthGone:
        return QStringLiteral("DEPTH GONE");
    case TapeGone:
        return QStringLiteral("TAPE GONE");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QString DrillScenarioStore::availabilityTip(Availability a) {
    switch (a) {
    case TapeAndDepth:
        return QStringLiteral(
            "Inside the 365-day tape retention AND recent enough (~4 weeks) that the recorded ladder book is a safe "
            "claim too (book history began early July 2026, and only recorded futures carry a book at all). Not a "
            "guarantee: a window nothing recorded loads honestly as NO TAPE.");
    case DepthGone:
        return QStringLiteral(
            "Past the conservative ~4-week book horizon: expect a TAPE-ONLY replay (executed flow against a zero-size "
            "price grid). The book MAY still be there — recorded book history began early July 2026 and deepens "
            "daily — but this chip warns early, never late. The tape itself is kept 365 days (back to mid-April "
            "2026, where the recording begins).");
    case TapeGone:
        return QStringLiteral(
            "Older than the 365-day tape retention: the recorded tape for this window is almost certainly gone "
            "(nothing before mid-April 2026 survives at all). Loading it will show the honest NO TAPE state — "
            "nothing to replay.");
    }
    return {};
}

// A nowMs below 1 means the current time from currentMs(). The results have no id or creation
// time, so passing one to save() stores it as a new scenario.
QList<DrillScenario> DrillScenarioStore::suggestions(int64_t nowMs) {
    const int64_t now = nowMs >= 1 ? nowMs : currentMs();
    // Fixed to English so that day and month names do not follow the system language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QList<DrillScenario> out;

    // The exchange's clock and calendar (market/): the cash open of each session day in New York,
    // weekends and US market holidays left out. The rule needs no time-zone database, so the
    // open is never read on the machine's own clock.
    const QString openNote = QStringLiteral(
        "Auto-suggested recent session open (always inside tape retention). Not saved — pick it, trade it, then SAVE "
        "DRILL if it earns a slot.");
    const QTime cashOpen(kRegularOpenMinute / 60, kRegularOpenMinute % 60);
    QDate day = newYorkDate(now);
    int opens = 0;
    int skipped = 0;
    // Gives up to three entries from two session days: ES and NQ for the latest open, then ES for
    // the one before. On a Monday at 09:40 New York time, with a 09:30 open and no holidays,
    // Monday's window is not over yet, so the list is Friday ES, Friday NQ and Thursday ES.
    while (opens < 3) {
        const int64_t openMs = newYorkMs(day, cashOpen);
        const bool sessionDay = day.dayOfWeek() <= 5 && !isUsMarketHoliday(day.year(), day.month(), day.day());
        // The whole 15 minutes must have passed, so a suggestion never reaches beyond the present.
        if (sessionDay && now >= openMs + kOpenWindowMs) {
            DrillScenario s;
            s.symbol = opens == 1 ? QStringLiteral("NQ") : QStringLiteral("ES");
            s.fromMs = openMs;
            s.toMs = openMs + kOpenWindowMs;
            s.name =
                QStringLiteral("%1 cash open · %2").arg(s.symbol, english.toString(day, QStringLiteral("ddd MMM d")));
            s.note = openNote;
            s.tags = QStringList{QStringLiteral("suggested")};
            out.append(s);
            // The day stays the same after the first entry so that NQ gets the same open; only the
            // second entry moves it back.
            ++opens;
            if (opens == 2)
                day = day.addDays(-1);
        } else {
            day = day.addDays(-1);
            // Bounds the search: after 14 rejected days the loop ends with whatever it has found.
            if (++skipped >= 14)
                break;
        }
    }

    int fomc = 0;
    // Walks the table from its end, newest first, and so relies on the dates being in ascending
    // order.
    for (int i = static_cast<int>(std::size(kFomcDates)) - 1; i >= 0 && fomc < 3; --i) {
        const QDate date(kFomcDates[i][0], kFomcDates[i][1], kFomcDates[i][2]);
        const int64_t t = newYorkMs(date, QTime(14, 0));
        // The window closes 25 minutes after the statement; a meeting still ahead or in progress
        // is passed over in favour of an earlier one.
        if (now < t + 1500000)
            continue;
        // Ends the loop because the remaining dates are older still. On 1 July 2026 the result is
        // 17 June and 29 April, and 18 March stops the walk. The age limit matches the point at
        // which classify() reports TapeGone.
        if (t < kFirstTapeMs || now - (t - 300000) > kYearMs - 1)
            break;
        DrillScenario s;
        s.symbol = QStringLiteral("ES");
        s.fromMs = t - 300000;
        s.toMs = t + 1500000;
        s.name = QStringLiteral("ES FOMC statement · %1").arg(english.toString(date, QStringLiteral("MMM d yyyy")));
        s.note = QStringLiteral(
            "Real FOMC statement window from the Fed's published meeting calendar — the statement drops 14:00 ET; "
            "the drill loads at T-minus-5 so the run-up, the print, and the repricing are all on the tape. Not "
            "saved — pick it, trade it, then SAVE DRILL if it earns a slot.");
        s.tags = QStringList{QStringLiteral("suggested"), QStringLiteral("event")};
        out.append(s);
        ++fomc;
    }
    return out;
}

} // namespace quorvane
