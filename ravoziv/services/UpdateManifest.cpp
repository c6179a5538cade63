// The manifest reader and the version order; see UpdateManifest.h.
#include "services/UpdateManifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

namespace quorvane::update {

namespace {

int umPiece(const QStringList& pieces, int index) {
    if (index >= pieces.size())
        return 0;
    bool ok = false;
    const int value = pieces.at(index).toInt(&ok, 10);
    return ok ? value : 0;
}

QString umText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

SemVer parseSemVer(const QString& text) {
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1Char('v')) || rest.startsWith(QLatin1Char('V')))
        rest.remove(0, 1);
    SemVer v;
    if (rest.isEmpty())
        return v;
    if (const qsizetype plus = rest.indexOf(QLatin1Char('+')); plus >= 0)
        rest.truncate(plus);
    QString core = rest;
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
    if (x.tag.isEmpty() && y.tag.isEmpty())
        return 0;
    if (x.tag.isEmpty())
        return 1;
    if (y.tag.isEmpty())
        return -1;
    const int c = QString::compare(x.tag, y.tag, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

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
    r.info.mandatory = mandatory.isBool() && mandatory.toBool();
    const QJsonValue kind = root.value(QLatin1String("kind"));
    r.info.kind = kind.isString() ? kind.toString() : QStringLiteral("installer");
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
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                        u == u'.' || u == u'+' || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace quorvane::update
