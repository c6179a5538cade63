// Every write goes through QSaveFile and is checked before it is committed, so a torn write
// leaves the previous manifest in place; the files are made owner-only as they are written.
#include "studies/StudyTrust.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace quorvane::studies {
namespace {

constexpr QFileDevice::Permissions kTrustOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool trustWriteJson(const QString& path, const QJsonObject& object) {
    if (path.isEmpty())
        return false;
    QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(kTrustOwnerOnly);
    // QSaveFile commits a temporary file that a short write left torn (a full disk, a file-size
    // limit); only a flush that succeeded with every byte on disk may replace the manifest.
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QJsonObject trustReadJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

StudyTrust& StudyTrust::instance() {
    static StudyTrust store;
    return store;
}

QString StudyTrust::fileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString StudyTrust::bytesSha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString StudyTrust::defaultManifestDir() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

void StudyTrust::setManifestDir(const QString& dir) {
    m_manifestPath = QDir(dir).filePath(QStringLiteral("trusted.json"));
    load();
}

QString StudyTrust::unreadableCopyPath() const {
    return m_manifestPath.isEmpty() ? QString() : m_manifestPath + QStringLiteral(".unreadable");
}

QString StudyTrust::sidePath(const char* name) const {
    if (m_manifestPath.isEmpty())
        return {};
    return QFileInfo(m_manifestPath).absoluteDir().filePath(QString::fromLatin1(name));
}

void StudyTrust::load() {
    m_trusted.clear();
    m_lastSaveFailed = false; // what memory holds is what the file holds
    const QString quarantineUnreadable = loadQuarantine();
    m_unreadable.clear();
    if (m_manifestPath.isEmpty())
        return;
    // A list that is there but cannot be read trusts nothing, as a missing one; the trader is told
    // why every custom study waits again, and its bytes are kept before a new trust rewrites it.
    if (QFileInfo::exists(m_manifestPath)) {
        QFile file(m_manifestPath);
        QJsonParseError parse{};
        const QJsonDocument doc =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &parse) : QJsonDocument();
        const QJsonValue list = doc.object().value(QStringLiteral("trusted"));
        if (!file.isOpen())
            m_unreadable = file.errorString();
        else if (parse.error != QJsonParseError::NoError)
            m_unreadable = parse.errorString();
        else if (!list.isArray())
            m_unreadable = QStringLiteral("no \"trusted\" list in it");
        for (const QJsonValue& v : list.toArray())
            m_trusted.insert(v.toString());
        file.close();
    }
    // A quarantine list this build cannot read (torn, another version's shape) may have held back
    // a library that crashed the terminal: nothing is trusted until the trader admits each again,
    // and both lists are kept as they were before a new trust or quarantine writes over them.
    // Kept also when the trust list is torn too (the two are written together): the trader is
    // then told of the trust list, but the quarantine's bytes must outlive its next write as well.
    if (!quarantineUnreadable.isEmpty()) {
        const QString path = sidePath("quarantined.json");
        const QString kept = path + QStringLiteral(".unreadable");
        QFile::remove(kept);
        QFile::copy(path, kept);
        if (m_unreadable.isEmpty())
            m_unreadable = QStringLiteral("the quarantine list %1 beside it could not be read (%2; kept as %3)")
                               .arg(path, quarantineUnreadable, kept);
        m_trusted.clear();
    }
    if (!m_unreadable.isEmpty() && QFileInfo::exists(m_manifestPath)) {
        QFile::remove(unreadableCopyPath());
        QFile::copy(m_manifestPath, unreadableCopyPath());
    }

    // A sentinel still present means the process ended inside a load: hold that file back.
    const QString sentinel = sidePath("plugin-load.sentinel");
    if (QFileInfo::exists(sentinel)) {
        const QJsonObject s = trustReadJson(sentinel);
        const QString digest = s.value(QStringLiteral("digest")).toString();
        quarantine(digest, QStringLiteral("its last load never finished (the terminal stopped while opening %1)")
                               .arg(s.value(QStringLiteral("path")).toString()));
        QFile::remove(sentinel);
    }
}

QString StudyTrust::loadQuarantine() {
    m_quarantine.clear();
    const QString path = sidePath("quarantined.json");
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError)
        return parse.errorString();
    if (!doc.isObject())
        return QStringLiteral("not an object of digests");
    const QJsonObject q = doc.object();
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!it.value().isString())
            return QStringLiteral("the entry \"%1\" holds no reason").arg(it.key().left(80));
        m_quarantine.insert(it.key(), it.value().toString());
    }
    return {};
}

bool StudyTrust::saveQuarantine() const {
    QJsonObject q;
    for (auto it = m_quarantine.begin(); it != m_quarantine.end(); ++it)
        q.insert(it.key(), it.value());
    return trustWriteJson(sidePath("quarantined.json"), q);
}

bool StudyTrust::save() const {
    if (m_manifestPath.isEmpty())
        return false;
    QJsonArray list;
    for (const QString& d : m_trusted)
        list.append(d);
    QJsonObject object;
    object.insert(QStringLiteral("trusted"), list);
    const bool written = trustWriteJson(m_manifestPath, object);
    m_lastSaveFailed = !written;
    return written;
}

bool StudyTrust::isDigestTrusted(const QString& digest) const {
    return !digest.isEmpty() && m_trusted.contains(digest) && !m_quarantine.contains(digest);
}

bool StudyTrust::isTrusted(const QString& path) const { return isDigestTrusted(fileSha256(path)); }

TrustResult StudyTrust::trustDigest(const QString& digest) {
    TrustResult r;
    r.digest = digest;
    if (digest.isEmpty())
        return r;
    // Trusting by hand is how a user lets a quarantined file back in.
    if (m_quarantine.remove(digest) > 0)
        saveQuarantine();
    if (m_trusted.contains(digest)) {
        r.written = !m_manifestPath.isEmpty() && !m_lastSaveFailed;
        return r;
    }
    m_trusted.insert(digest);
    r.added = true;
    r.written = save();
    return r;
}

TrustResult StudyTrust::trust(const QString& path) { return trustDigest(fileSha256(path)); }

bool StudyTrust::revokeDigest(const QString& digest) {
    if (digest.isEmpty() || !m_trusted.remove(digest))
        return false;
    save();
    return true;
}

void StudyTrust::revoke(const QString& path) { revokeDigest(fileSha256(path)); }

void StudyTrust::beginLoad(const QString& digest, const QString& path) {
    QJsonObject s;
    s.insert(QStringLiteral("digest"), digest);
    s.insert(QStringLiteral("path"), path);
    trustWriteJson(sidePath("plugin-load.sentinel"), s);
}

void StudyTrust::endLoad() {
    const QString sentinel = sidePath("plugin-load.sentinel");
    if (!sentinel.isEmpty())
        QFile::remove(sentinel);
}

void StudyTrust::quarantine(const QString& digest, const QString& reason) {
    if (digest.isEmpty())
        return;
    m_quarantine.insert(digest, reason);
    saveQuarantine();
}

QString StudyTrust::quarantineReason(const QString& digest) const { return m_quarantine.value(digest); }

void StudyTrust::clearQuarantine(const QString& digest) {
    if (m_quarantine.remove(digest) > 0)
        saveQuarantine();
}

void StudyTrust::resetForTest() {
    m_manifestPath.clear();
    m_trusted.clear();
    m_quarantine.clear();
    m_unreadable.clear();
    m_lastSaveFailed = false;
}

} // namespace quorvane::studies
