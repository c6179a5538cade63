// The manifest reader and the version order; see UpdateManifest.h.
#include "services/UpdateManifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <algorithm>

namespace quorvane::update {

namespace {

// Turns the manifest's JSON and its version texts into plain values, without touching files,
// network or shared state. compareVersions parses both texts with parseSemVer, compares the three
// numbers and falls back to umTagPart for the pre-release tags. Input that cannot be read does not
// stop the parsing: a bad number becomes 0 and a field of the wrong type becomes empty.
// readManifest reports through its outcome whether there was a usable object and an entry for the
// platform, and leaves judging the entry's fields to its caller.
int umPiece(const QStringList& pieces, int index) {
    if (index >= pieces.size())
        return 0;
    bool ok = false;
    const int value = pieces.at(index).toInt(&ok, 10);
    return ok ? value : 0;
}

// One dot-separated part of two pre-release tags: parts of digits only are numbers (beta.10 is
// after beta.2; compared by their digits, so no length overflows), a number ranks below a word,
// and words compare as plain strings.
int umTagPart(const QString& a, const QString& b) {
    // ASCII digits only. An empty part, as between the dots of "beta..1", counts as a word.
    const auto digits = [](const QString& s) {
        return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    const bool na = digits(a), nb = digits(b);
    if (na && nb) {
        // Drops leading zeros but keeps the last digit, so "000" becomes "0" and "007" ranks equal
        // to "7".
        const auto strip = [](const QString& s) {
            qsizetype i = 0;
            while (i + 1 < s.size() && s.at(i) == u'0')
                ++i;
            return s.mid(i);
        };
        const QString x = strip(a), y = strip(b);
        // Without leading zeros the longer number is the larger: "10" against "2" is two digits
        // against one and gives 1. At equal length, string order is the same as numeric order.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        const int c = QString::compare(x, y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (na != nb)
        return na ? -1 : 1;
    // Digits inside a word are not read as a number: "beta10" sorts before "beta2" because "1"
    // comes before "2". Only a part of its own, as in "beta.10", compares by value.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A missing key and a value of another type both give an empty string, so a version written as the
// number 2 reads as no version.
QString umText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

// "v1.4.0-beta.2+77" loses the "v", then "+77", and splits into the core "1.4.0" and the tag
// "beta.2". Empty text, or a lone "v", gives 0.0.0 without a tag.
SemVer parseSemVer(const QString& text) {
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1Char('v')) || rest.startsWith(QLatin1Char('V')))
        rest.remove(0, 1);
    SemVer v;
    if (rest.isEmpty())
        return v;
    // Cut before the dash is looked for, since build metadata may hold one: "1.2.0+a-b" would
    // otherwise get the tag "b".
    if (const qsizetype plus = rest.indexOf(QLatin1Char('+')); plus >= 0)
        rest.truncate(plus);
    QString core = rest;
    // The first dash splits, later ones stay in the tag: "1.0.0-rc-1" has the tag "rc-1".
    if (const qsizetype dash = rest.indexOf(QLatin1Char('-')); dash >= 0) {
        v.tag = rest.mid(dash + 1);
        core = rest.left(dash);
    }
    const QStringList pieces = core.split(QLatin1Char('.'));
    v.major = umPiece(pieces, 0);
    v.minor = umPiece(pieces, 1);
    v.patch = umPiece(pieces, 2);
    return v;
}

int compareVersions(const QString& a, const QString& b) {
    const SemVer x = parseSemVer(a);
    const SemVer y = parseSemVer(b);
    if (x.major != y.major)
        return x.major < y.major ? -1 : 1;
    if (x.minor != y.minor)
        return x.minor < y.minor ? -1 : 1;
    if (x.patch != y.patch)
        return x.patch < y.patch ? -1 : 1;
    // Reached only with equal numbers. An empty tag means a release, so "1.4.0" against
    // "1.4.0-beta.1" gives 1, and "1.4.0-beta" against "1.4.0-beta.1" gives -1 at the end.
    if (x.tag.isEmpty() && y.tag.isEmpty())
        return 0;
    if (x.tag.isEmpty())
        return 1;
    if (y.tag.isEmpty())
        return -1;
    // Part by part, as semantic versions rank pre-releases: a publisher's tenth beta is newer than
    // its second, where a plain string comparison kept a trader on beta.2 from ever being offered
    // beta.10. With every shared part equal, the tag with more parts is the later.
    const QStringList px = x.tag.split(QLatin1Char('.'));
    const QStringList py = y.tag.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::min(px.size(), py.size()); ++i)
        if (const int c = umTagPart(px.at(i), py.at(i)); c != 0)
            return c;
    return px.size() == py.size() ? 0 : (px.size() < py.size() ? -1 : 1);
}

// Notes, mandatory and kind come from the top level and apply to every platform; version, url and
// sha256 come from the platform's own entry. The shared fields are filled first, so they are set
// even when the outcome is NoEntry.
ManifestReading readManifest(const QByteArray& body, const QString& platformKey) {
    ManifestReading r;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        r.outcome = ManifestRead::Malformed;
        r.error = error.error != QJsonParseError::NoError ? error.errorString()
                                                          : QStringLiteral("the manifest is not a JSON object");
        return r;
    }
    const QJsonObject root = doc.object();
    r.info.notes = umText(root, "notes");
    const QJsonValue mandatory = root.value(QLatin1String("mandatory"));
    // Only a JSON true counts; the text "true" or the number 1 leaves the update optional.
    r.info.mandatory = mandatory.isBool() && mandatory.toBool();
    const QJsonValue kind = root.value(QLatin1String("kind"));
    r.info.kind = kind.isString() ? kind.toString() : QStringLiteral("installer");
    // toObject gives an empty object for a missing key or a wrong type, so each gap along the path
    // ends in NoEntry. An empty platform key skips the lookup, so an entry stored under "" is not
    // picked up.
    const QJsonObject entry =
        platformKey.isEmpty() ? QJsonObject() : root.value(QLatin1String("platforms")).toObject().value(platformKey).toObject();
    if (entry.isEmpty()) {
        r.outcome = ManifestRead::NoEntry;
        return r;
    }
    r.info.version = umText(entry, "version");
    r.info.url = umText(entry, "url");
    r.info.sha256 = umText(entry, "sha256");
    r.outcome = ManifestRead::Entry;
    return r;
}

bool isSafeVersionForFileName(const QString& version) {
    if (version.isEmpty())
        return false;
    for (const QChar c : version) {
        // Compared against ASCII ranges because QChar's own letter test would also accept letters
        // such as "é".
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                        u == u'.' || u == u'+' || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace quorvane::update
