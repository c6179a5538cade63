// The manifest's JSON form, its acceptance rules and its description; see ArchiveManifest.h.
#include "journal/archive/ArchiveManifest.h"

#include "journal/archive/JournalArchive.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/jsonnum.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Written by toJson into each manifest for whoever opens the archive by hand. fromJson does not
// read it back, so its wording can change without touching the format.
constexpr char kReadme[] = "journal.db is SQLite. trades.csv is every CLOSED round trip and opens in any spreadsheet. "
                           "captures/ are the chart images the trades reference. This is your record; nothing here "
                           "needs Quorvane to read.";

// The text form of the creation time, for toJson and for describe. A time below 1 ms counts as not
// set and gives an empty string, not a date in 1970. Milliseconds are cut off: 1500 gives
// 1970-01-01T00:00:01Z.
QString createdUtc(qint64 ms) {
    if (ms < 1)
        return QString();
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QLatin1Char('Z');
}

// A missing key and a value that jsonnum::whole gives no number for both read as 0, so a caller
// cannot tell them from a stored 0.
int readInt(const QJsonObject& o, const char* key) { return jsonnum::whole(o.value(QLatin1String(key))).value_or(0); }

// The wide counterpart of readInt, for times and byte counts. What is not a number reads as 0, and
// a fraction is cut toward zero, so 12.9 gives 12.
qint64 readNumber(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return 0;
    const double d = std::trunc(v.toDouble());
    // The limits lie just inside the range of qint64, about 9.22e18. Converting a double beyond
    // that range is undefined in C++, so the check has to come before the cast.
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
        return 0;
    return static_cast<qint64>(d);
}

QString readText(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

// Ties a JSON key to the int member it fills. toJson and fromJson both walk the table below, so a
// new count takes one row and cannot be written without being read.
struct CountField {
    const char* key;
    int ArchiveManifest::*member;
};

// The keys are part of the file format: after a rename, archives already on disk would read that
// count as 0. captureBytes is not listed because it is a 64-bit value and the table holds int
// members, so both directions handle it separately.
constexpr CountField kCounts[] = {
    {"closedTrades", &ArchiveManifest::closedTrades},   {"openTrips", &ArchiveManifest::openTrips},
    {"fills", &ArchiveManifest::fills},                 {"tags", &ArchiveManifest::tags},
    {"tagGroups", &ArchiveManifest::tagGroups},         {"dayNotes", &ArchiveManifest::dayNotes},
    {"playbookLinks", &ArchiveManifest::playbookLinks}, {"playbooks", &ArchiveManifest::playbooks},
    {"levels", &ArchiveManifest::levels},               {"levelsArmed", &ArchiveManifest::levelsArmed},
    {"levelTouches", &ArchiveManifest::levelTouches},   {"captureFiles", &ArchiveManifest::captureFiles},
    {"capturesMissing", &ArchiveManifest::capturesMissing},
    {"pendingCloseWrites", &ArchiveManifest::pendingCloseWrites},
};

} // namespace

// Accepts three exact names, case included, or one file directly inside captures/. All else is
// refused, the empty name first.
bool isAllowedEntry(const QString& name) {
    if (name.isEmpty())
        return false;
    if (name == QLatin1String("journal.db") || name == QLatin1String("trades.csv") ||
        name == QLatin1String("manifest.json"))
        return true;
    if (!name.startsWith(QLatin1String("captures/")))
        return false;
    // 9 is the length of "captures/". What follows must be one plain file name: "captures/a.png"
    // passes, while "captures/", "captures/x/a.png" and "captures/.." do not. The backslash is
    // refused as well, since some systems read it as a folder separator.
    const QString rest = name.mid(9);
    return !rest.isEmpty() && !rest.contains(QLatin1Char('/')) && !rest.contains(QLatin1Char('\\')) &&
           rest != QLatin1String(".") && rest != QLatin1String("..");
}

// One hash over the list of files: each gives a line of its own hash, two spaces and its path, and
// the sorted lines are joined by newlines with none at the end. Sorting makes the result
// independent of the list's order. A changed separator or order would give another hash for the
// same files, and stored ones would no longer match.
QString payloadHash(const QList<ArchiveFile>& files) {
    QStringList lines;
    lines.reserve(files.size());
    for (const ArchiveFile& f : files)
        lines << f.sha256 + QStringLiteral("  ") + f.path;
    // Plain code-unit order, whatever the locale.
    std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return QString::fromLatin1(
        QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Writes the fields as they stand. payloadSha256 is not worked out here, so it has to be set
// before the call, once the file list is final.
QByteArray ArchiveManifest::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("format"), format);
    o.insert(QStringLiteral("formatVersion"), formatVersion);
    o.insert(QStringLiteral("appVersion"), appVersion);
    o.insert(QStringLiteral("schemaVersion"), schemaVersion);
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, far beyond a time in
    // milliseconds. The text form on the next line is for people; fromJson goes by the number.
    o.insert(QStringLiteral("createdUnixMs"), double(createdUnixMs));
    o.insert(QStringLiteral("createdUtc"), createdUtc(createdUnixMs));
    o.insert(QStringLiteral("kind"), kind);
    o.insert(QStringLiteral("capturesIncluded"), capturesIncluded);
    // Left out when empty, like a file's origin below. fromJson reads a missing text as empty, so
    // nothing is lost on the way back.
    if (!capturesSkippedReason.isEmpty())
        o.insert(QStringLiteral("capturesSkippedReason"), capturesSkippedReason);
    QJsonObject counts;
    for (const CountField& c : kCounts)
        counts.insert(QLatin1String(c.key), this->*c.member);
    counts.insert(QStringLiteral("captureBytes"), double(captureBytes));
    o.insert(QStringLiteral("counts"), counts);
    QJsonArray list;
    for (const ArchiveFile& f : files) {
        QJsonObject e;
        e.insert(QStringLiteral("path"), f.path);
        e.insert(QStringLiteral("bytes"), double(f.bytes));
        e.insert(QStringLiteral("sha256"), f.sha256);
        if (!f.origin.isEmpty())
            e.insert(QStringLiteral("origin"), f.origin);
        list.append(e);
    }
    o.insert(QStringLiteral("files"), list);
    o.insert(QStringLiteral("payloadSha256"), payloadSha256);
    o.insert(QStringLiteral("readme"), QLatin1String(kReadme));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

ArchiveManifest ArchiveManifest::fromJson(const QByteArray& json, bool* ok) {
    // Set to false before anything can fail, so each early return already reports failure. `ok`
    // may be null.
    if (ok)
        *ok = false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return ArchiveManifest();
    const QJsonObject o = doc.object();
    ArchiveManifest m;
    m.format = readText(o, "format");
    m.formatVersion = readInt(o, "formatVersion");
    m.appVersion = readText(o, "appVersion");
    m.schemaVersion = readInt(o, "schemaVersion");
    m.createdUnixMs = readNumber(o, "createdUnixMs");
    m.kind = readText(o, "kind");
    m.capturesIncluded = o.value(QLatin1String("capturesIncluded")).toBool(false);
    m.capturesSkippedReason = readText(o, "capturesSkippedReason");
    const QJsonObject counts = o.value(QLatin1String("counts")).toObject();
    // A missing count becomes 0 and does not make the manifest unacceptable; the rules at the end
    // look at other fields.
    for (const CountField& c : kCounts)
        m.*c.member = readInt(counts, c.key);
    m.captureBytes = readNumber(counts, "captureBytes");
    for (const QJsonValue& v : o.value(QLatin1String("files")).toArray()) {
        const QJsonObject e = v.toObject();
        m.files.append(ArchiveFile{readText(e, "path"), readNumber(e, "bytes"), readText(e, "sha256"),
                                   readText(e, "origin")});
    }
    m.payloadSha256 = readText(o, "payloadSha256");
    // The format version must match exactly, so an older or a newer one is turned down too. The
    // payload hash has to be present but is not compared with the files here. When a rule fails
    // the filled manifest is still returned, so a caller must look at `ok` and not at the fields.
    if (ok)
        *ok = m.format == QLatin1String(kFormat) && m.formatVersion == kFormatVersion && m.createdUnixMs >= 1 &&
              !m.files.isEmpty() && !m.payloadSha256.isEmpty();
    return m;
}

QStringList ArchiveManifest::describe() const {
    // Each count reads in the plural form the trader's language gives it, one counted phrase
    // per part of a line, so no sentence carries a count it cannot agree with.
    const QString dot = QStringLiteral(" · ");
    QStringList out;
    QString taken = createdUtc(createdUnixMs);
    taken.replace(QLatin1Char('T'), QLatin1Char(' '));
    out << tr_("Taken %1 UTC").arg(taken);
    out << trCountArg("%1 closed round trip", "%1 closed round trips", closedTrades) + dot +
               trCountArg("%1 fill", "%1 fills", fills) + dot +
               trCountArg("%1 open position", "%1 open positions", openTrips);
    // The plural form follows the number of tags, while the groups arrive as a phrase counted on
    // their own: 3 tags and 1 group read "3 tags in 1 group".
    out << trCount("%1 tag in %2", "%1 tags in %2", tags)
                   .arg(tags)
                   .arg(trCountArg("%1 group", "%1 groups", tagGroups)) +
               dot + trCountArg("%1 day card", "%1 day cards", dayNotes) + dot +
               trCountArg("%1 trade tagged to a playbook step", "%1 trades tagged to a playbook step", playbookLinks);
    // The form follows the number of levels; the armed ones are a bare figure in brackets and need
    // no agreement.
    out << trCountArg("%1 saved playbook", "%1 saved playbooks", playbooks) + dot +
               trCount("%1 saved level (%2 armed)", "%1 saved levels (%2 armed)", levels).arg(levels).arg(levelsArmed) +
               dot + trCountArg("%1 scored level touch", "%1 scored level touches", levelTouches);
    if (capturesIncluded)
        out << trCount("%1 capture image (%2)", "%1 capture images (%2)", captureFiles)
                   .arg(captureFiles)
                   .arg(JournalArchive::humanBytes(captureBytes));
    else
        out << tr_("No capture images in this archive — %1")
                   .arg(capturesSkippedReason.isEmpty() ? tr_("this archive does not record why")
                                                        // Written in English into the file; read in the desk's.
                                                        : tr_(capturesSkippedReason));
    // This line and the next warn of something absent from the archive, so they appear only when
    // there is something to report.
    if (capturesMissing > 0)
        out << trCountArg("%1 capture image a trade still points at was already gone from this machine and could "
                          "not be archived",
                          "%1 capture images a trade still points at were already gone from this machine and could "
                          "not be archived",
                          capturesMissing);
    if (pendingCloseWrites > 0)
        out << trCountArg("%1 just-closed trade had not reached the database yet and is NOT in here",
                          "%1 just-closed trades had not reached the database yet and are NOT in here",
                          pendingCloseWrites);
    // The three values go in through one arg() call, so a percent sign in the build's name cannot
    // be taken for a placeholder. The first 12 characters of the checksum are for reading; the
    // full one stays in the manifest.
    out << tr_("Built by %1 · schema v%2 · checksum %3")
               .arg(appVersion.isEmpty() ? tr_("an unknown build") : appVersion, QString::number(schemaVersion),
                    payloadSha256.left(12));
    return out;
}

} // namespace quorvane
