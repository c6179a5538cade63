// Workspace value helpers: the committed-snapshot bytes, the "qv:" value codec and the
// keys that never travel in a workspace export.
#include "core/workspace.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QSettings>
#include <QtEndian>

namespace quorvane::workspace {

namespace {
constexpr auto kStreamVersion = QDataStream::Qt_6_0; // version 20
const QString kPrefix = QStringLiteral("qv:");
} // namespace

QByteArray serializeMap(const QMap<QString, QVariant>& map) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream << map;
    return bytes;
}

QString encodeVariant(const QVariant& value) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream << value;
    return kPrefix + QString::fromLatin1(bytes.toBase64());
}

QVariant decodeVariant(const QString& text, bool* ok) {
    if (ok)
        *ok = false;
    if (!text.startsWith(kPrefix))
        return {};
    const QByteArray bytes = QByteArray::fromBase64(text.mid(kPrefix.size()).toLatin1());
    QDataStream stream(bytes);
    stream.setVersion(kStreamVersion);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return {};
    // A type this build does not know reads back as an invalid value with a good stream
    // status; only an encoded invalid value (type id 0) may decode to one.
    if (!value.isValid() && (bytes.size() < 4 || qFromBigEndian<quint32>(bytes.constData()) != 0))
        return {};
    if (ok)
        *ok = true;
    return value;
}

bool isPortableWorkspaceKey(const QString& key) {
    static const char* const kPrefixes[] = {"authfallback/", "eula/", "render/", "boot/"};
    static const char* const kExact[] = {"shell/wsWriteGen", "shell/wsCommitGen",
                                         "shell/wsCommittedSnapshot", "risk/lockout_trade_day",
                                         "risk/lockout_breached_at_ms"};
    for (const char* prefix : kPrefixes)
        if (key.startsWith(QLatin1String(prefix)))
            return false;
    for (const char* exact : kExact)
        if (key == QLatin1String(exact))
            return false;
    return true;
}

QStringList tornResetKeys() {
    return {QStringLiteral("shell/mainGeometry"), QStringLiteral("shell/mainState"),
            QStringLiteral("shell/dockState"), QStringLiteral("shell/workspaceVersion")};
}

bool backupForRollback(QSettings& settings, const QString& backupName, int fromVersion, int toVersion) {
    const QVariant snapshot = settings.value(QStringLiteral("shell/wsCommittedSnapshot"));
    if (!snapshot.isValid() || snapshot.toByteArray().isEmpty())
        return false;
    settings.beginGroup(backupName);
    settings.setValue(QStringLiteral("blob"), snapshot.toByteArray());
    settings.setValue(QStringLiteral("fromVersion"), fromVersion);
    settings.setValue(QStringLiteral("toVersion"), toVersion);
    settings.setValue(QStringLiteral("savedAtMs"), QDateTime::currentMSecsSinceEpoch());
    settings.endGroup();
    settings.sync();
    return true;
}

} // namespace quorvane::workspace
