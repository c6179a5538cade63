// See voicepacks.h.
#include "voice/voicepacks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>

namespace quorvane::voicepacks {

namespace {

// Finds recorded clips on disk, remembers per language whether there are any, and unpacks or
// builds pack files. Lookups try the given folder and then packRoot(), while clipsAvailable()
// keeps its answers in the static hash returned here until forgetAvailability() or
// setAvailability() changes them. unpackPack() reads the layout that buildPack() writes, staging
// each clip as a ".part" file before it takes its final name. parseIndexEntry() yields the address
// that packDownloadAddress() can then accept or refuse. The hash has no lock, so callers must not
// use it from two threads at once.
QHash<QString, bool>& vpAvailability() {
    static QHash<QString, bool> cache;
    return cache;
}

// A folder that does not exist lists nothing and so counts as having no clips.
bool vpFolderHasClips(const QString& folder, const QString& language) {
    return !QDir(folder).entryList({language + QStringLiteral("_*.mp3")}, QDir::Files).isEmpty();
}

// A clip's size as the header gives it: a JSON number within 0..16 MiB, checked before it is
// turned into an integer (a huge or fractional number must not wrap or truncate into range).
qint64 vpClipSize(const QJsonValue& value) {
    // A string or a missing value ends here; -1 is what unpackPack() treats as a bad size.
    if (!value.isDouble())
        return -1;
    const double d = value.toDouble();
    // 16777216 passes and 16777217 gives -1.
    if (!std::isfinite(d) || d < 0.0 || d > double(kMaxClipBytes))
        return -1;
    return qint64(d);
}

struct VpStaged {
    QString name;
    QString part;
};

void vpDropStaged(const QList<VpStaged>& staged) {
    for (const VpStaged& s : staged)
        QFile::remove(s.part);
}

} // namespace

const QStringList& packLanguages() {
    static const QStringList languages{QStringLiteral("zh"), QStringLiteral("ko"), QStringLiteral("es"),
                                       QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("ja"),
                                       QStringLiteral("pt"), QStringLiteral("it"), QStringLiteral("ar")};
    return languages;
}

QString packRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/voice/frag");
}

QStringList builtInClipFolders() {
    const QString exe = QCoreApplication::applicationDirPath();
    return {exe + QStringLiteral("/audio/voice/frag"), exe + QStringLiteral("/../Resources/audio/voice/frag")};
}

QString resolveClip(const QString& folder, const QString& key) {
    const QString first = folder + QLatin1Char('/') + key + QStringLiteral(".mp3");
    if (QFileInfo::exists(first))
        return first;
    const QString packed = packRoot() + QLatin1Char('/') + key + QStringLiteral(".mp3");
    if (QFileInfo::exists(packed))
        return packed;
    return first;
}

bool clipsAvailable(const QString& language) {
    // Any code outside the pack list, unknown ones included, answers true without touching disk or
    // cache.
    if (language == QLatin1String("en") || !packLanguages().contains(language))
        return true;
    auto& cache = vpAvailability();
    const auto it = cache.constFind(language);
    // A cached false is an answer too, so a pack installed later stays unseen until the entry is
    // removed or set.
    if (it != cache.constEnd())
        return it.value();
    bool available = false;
    for (const QString& folder : builtInClipFolders())
        available = available || vpFolderHasClips(folder, language);
    // Downloaded clips count through a marker file such as ".pack-de", not through the clips
    // themselves. unpackPack() writes no marker, so its caller has to.
    available = available || QFileInfo::exists(packRoot() + QStringLiteral("/.pack-") + language);
    cache.insert(language, available);
    return available;
}

void forgetAvailability(const QString& language) { vpAvailability().remove(language); }

void setAvailability(const QString& language, bool available) { vpAvailability().insert(language, available); }

int unpackPack(const QString& packPath, const QString& destination, QString* language, QString* error) {
    // Gives every failure the same exit: the reason goes to `error` when the caller passed one,
    // and -1 comes back.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    QFile pack(packPath);
    if (!pack.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open the pack"));
    // The length limit keeps a file without line breaks from being read whole. The line break is
    // part of the match.
    if (pack.readLine(16) != QByteArray("QVPK1\n"))
        return fail(QStringLiteral("not a voice pack"));
    // A header longer than the limit is cut, fails to parse and becomes an empty object, which the
    // language check below then refuses.
    const QJsonObject header = QJsonDocument::fromJson(pack.readLine(8388608)).object();
    const QString lang = header.value(QStringLiteral("lang")).toString();
    if (!packLanguages().contains(lang))
        return fail(QStringLiteral("unknown pack language"));
    const QJsonArray files = header.value(QStringLiteral("files")).toArray();
    if (files.isEmpty())
        return fail(QStringLiteral("empty pack"));
    // Set before the clips are checked, so the caller can hold a language even when the result is
    // -1.
    if (language)
        *language = lang;
    QDir().mkpath(destination);

    // Neither a slash nor a second dot fits the pattern, so a name cannot point outside the
    // destination: "de_hello-1.mp3" matches, "de_../x.mp3" does not.
    static const QRegularExpression clipName(QStringLiteral("^[a-z]{2}_[A-Za-z0-9_\\-]+\\.mp3$"));
    const QString prefix = lang + QLatin1Char('_');
    QList<VpStaged> staged;
    QSet<QString> seen;
    for (const QJsonValue& element : files) {
        const QJsonObject entry = element.toObject();
        const QString name = entry.value(QStringLiteral("name")).toString();
        const qint64 size = entry.contains(QStringLiteral("size")) ? vpClipSize(entry.value(QStringLiteral("size"))) : -1;
        // The prefix ties each clip to the header's language, so "fr_x.mp3" fails in a "de" pack.
        // A repeated name is refused because both clips would share one ".part" file.
        if (!name.startsWith(prefix) || !clipName.match(name).hasMatch() || size < 0 || size > kMaxClipBytes ||
            seen.contains(name)) {
            vpDropStaged(staged);
            return fail(QStringLiteral("bad entry %1").arg(name.left(80)));
        }
        seen.insert(name);
        // Nothing separates the clips, so they must be read in header order with exact sizes; a
        // short read means the file ended early.
        const QByteArray bytes = pack.read(size);
        if (bytes.size() != size) {
            vpDropStaged(staged);
            return fail(QStringLiteral("truncated at %1").arg(name));
        }
        // Staging in the destination folder itself lets the later rename stay within one
        // directory.
        const QString part = destination + QLatin1Char('/') + name + QStringLiteral(".part");
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
            // This clip is not in `staged` yet, so its partial file needs its own removal.
            out.close();
            QFile::remove(part);
            vpDropStaged(staged);
            return fail(QStringLiteral("cannot write %1").arg(name));
        }
        out.close();
        staged.append({name, part});
    }
    // Bytes the header does not account for fail the pack while its clips are still only staged.
    if (!pack.atEnd()) {
        vpDropStaged(staged);
        return fail(QStringLiteral("trailing bytes after the last clip"));
    }
    int count = 0;
    for (int i = 0; i < staged.size(); ++i) {
        const QString target = destination + QLatin1Char('/') + staged[i].name;
        // QFile::rename() does not overwrite, so an older clip of the same name has to go first.
        QFile::remove(target);
        if (!QFile::rename(staged[i].part, target)) {
            // Parts before i have already been renamed, so only those from i on still exist under
            // their staged names.
            vpDropStaged(staged.mid(i));
            return fail(QStringLiteral("cannot place %1").arg(staged[i].name));
        }
        ++count;
    }
    return count;
}

QByteArray buildPack(const QString& language, const QList<std::pair<QString, QByteArray>>& clips) {
    QJsonArray files;
    QByteArray body;
    for (const auto& clip : clips) {
        // Sizes come from the bytes themselves, so header and body agree. Names, language and size
        // limit are not checked here; unpackPack() does that when reading.
        files.append(QJsonObject{{QStringLiteral("name"), clip.first}, {QStringLiteral("size"), clip.second.size()}});
        body += clip.second;
    }
    // Compact JSON holds no line break, so the first one after the magic line ends the header for
    // readLine().
    const QJsonObject header{{QStringLiteral("files"), files}, {QStringLiteral("lang"), language}};
    return QByteArray("QVPK1\n") + QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n' + body;
}

bool parseIndexEntry(const QByteArray& indexJson, const QString& language, QString* sha256, QString* url) {
    // A missing or wrongly typed level turns into an empty object, so bad JSON and an unlisted
    // language both end in the same false below.
    const QJsonObject entry = QJsonDocument::fromJson(indexJson)
                                  .object()
                                  .value(QStringLiteral("packs"))
                                  .toObject()
                                  .value(language)
                                  .toObject();
    const QString sha = entry.value(QStringLiteral("sha256")).toString();
    const QString address = entry.value(QStringLiteral("url")).toString();
    // Only the length of the digest is checked, not its characters. On false neither output is
    // written.
    if (sha.size() != 64 || address.isEmpty())
        return false;
    if (sha256)
        *sha256 = sha;
    if (url)
        *url = address;
    return true;
}

QString packDownloadAddress(const QString& indexUrl, const QString& serviceBase) {
    // The test is a plain, case-sensitive prefix: "packs/de.qvpk" is joined to the service base,
    // while "http-packs/de.qvpk" counts as absolute and is refused below for having no host.
    if (!indexUrl.startsWith(QLatin1String("http")))
        return serviceBase + indexUrl;
    const QUrl url(indexUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    if (url.scheme() == QLatin1String("https"))
        return indexUrl;
    if (url.scheme() == QLatin1String("http")) {
        const QString host = url.host();
        const QHostAddress address(host);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
            (!address.isNull() && address.isLoopback()))
            return indexUrl;
    }
    return QString();
}

} // namespace quorvane::voicepacks
