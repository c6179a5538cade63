// Workspace value helpers: the committed-snapshot bytes, the "qv:" value codec and the
// keys that never travel in a workspace export.
#include "core/workspace.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QMetaType>
#include <QSettings>
#include <QtEndian>

namespace quorvane::workspace {

namespace {
constexpr auto kStreamVersion = QDataStream::Qt_6_0; // version 20
const QString kPrefix = QStringLiteral("qv:");

// Walks one value of the version 20 stream before Qt reads it. Qt's readers trust the sizes
// they find (a bit array claiming 2^55 bits crashes the process), so imported bytes are
// only handed over when every value is of a kind settings hold (custom hotkeys and fonts
// among them) and every count and length fits in the bytes that are left.
class StreamCheck {
public:
    explicit StreamCheck(const QByteArray& bytes)
        : m_p(reinterpret_cast<const uchar*>(bytes.constData())), m_n(size_t(bytes.size())) {}

    bool value(int depth) {
        quint32 type = 0;
        if (depth > 32 || !u32(type) || !skip(1)) // type id, null flag
            return false;
        switch (type) {
        case QMetaType::UnknownType:
            return true;
        case QMetaType::Bool:
            return skip(1);
        case QMetaType::QChar:
            return skip(2);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::QTime:
            return skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::QDate:
        case QMetaType::QSize:
        case QMetaType::QPoint:
            return skip(8);
        case QMetaType::QColor:
            return skip(11);
        case QMetaType::QRect:
        case QMetaType::QSizeF:
        case QMetaType::QLine:
        case QMetaType::QPointF:
        case QMetaType::QUuid:
            return skip(16);
        case QMetaType::QRectF:
        case QMetaType::QLineF:
            return skip(32);
        case QMetaType::QString:
            return string();
        case QMetaType::QByteArray:
        case QMetaType::QUrl:
            return bytes();
        case QMetaType::QDateTime:
            return dateTime();
        case QMetaType::QStringList:
            return repeat(4, [this] { return string(); });
        case QMetaType::QByteArrayList:
            return repeat(4, [this] { return bytes(); });
        case QMetaType::QVariantList:
            return repeat(5, [&] { return value(depth + 1); });
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            return repeat(9, [&] { return string() && value(depth + 1); });
        case QMetaType::QKeySequence:
            return keySequence();
        case QMetaType::QFont:
            return font();
        default:
            return false;
        }
    }

    bool atEnd() const { return m_at == m_n; }

private:
    size_t left() const { return m_n - m_at; }
    bool skip(size_t k) {
        if (left() < k)
            return false;
        m_at += k;
        return true;
    }
    bool u32(quint32& v) {
        if (left() < 4)
            return false;
        v = qFromBigEndian<quint32>(m_p + m_at);
        m_at += 4;
        return true;
    }
    bool bytes() {
        quint32 len = 0;
        return u32(len) && (len == 0xFFFFFFFFu || skip(len));
    }
    bool string(QString* out = nullptr) {
        quint32 len = 0;
        if (!u32(len))
            return false;
        if (len == 0xFFFFFFFFu)
            return true;
        if (len % 2 != 0 || left() < len)
            return false;
        if (out)
            for (quint32 k = 0; k < len; k += 2)
                *out += QChar(qFromBigEndian<quint16>(m_p + m_at + k));
        m_at += len;
        return true;
    }
    // A count, then that many items each at least `minItem` bytes long.
    template <typename Item>
    bool repeat(size_t minItem, Item item) {
        quint32 count = 0;
        if (!u32(count) || count > left() / minItem)
            return false;
        for (quint32 k = 0; k < count; ++k)
            if (!item())
                return false;
        return true;
    }
    // A count of at most four keys (Qt reads no more), then each key as 32 bits.
    bool keySequence() {
        quint32 count = 0;
        return u32(count) && count <= 4 && skip(size_t(count) * 4);
    }
    // Family and style name; point size (double) and pixel size; style hint, strategy,
    // weight, bits, stretch, extended bits, letter and word spacing, hinting, capitalisation
    // (31 bytes at this stream version); then the list of families.
    bool font() {
        return string() && string() && skip(31) && repeat(4, [this] { return string(); });
    }
    bool dateTime() {
        if (!skip(12) || left() < 1) // date, time, then the time spec
            return false;
        const uchar spec = m_p[m_at++];
        if (spec == Qt::LocalTime || spec == Qt::UTC)
            return true;
        if (spec == Qt::OffsetFromUTC)
            return skip(4);
        if (spec != Qt::TimeZone)
            return false;
        // A zone is its id, or for a fixed offset the id "OffsetFromUtc" and its fields.
        QString id;
        if (!string(&id))
            return false;
        return id != QLatin1String("OffsetFromUtc") ||
               (string() && skip(4) && string() && string() && skip(4) && string());
    }

    const uchar* m_p;
    size_t m_n;
    size_t m_at = 0;
};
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
    StreamCheck check(bytes);
    if (!check.value(0) || !check.atEnd()) // one value, nothing after it
        return {};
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
    static const char* const kExact[] = {"shell/wsWriteGen", "shell/wsCommitGen", "shell/wsCommittedSnapshot",
                                         "risk/lockout_trade_day", "risk/lockout_breached_at_ms"};
    for (const char* prefix : kPrefixes)
        if (key.startsWith(QLatin1String(prefix)))
            return false;
    for (const char* exact : kExact)
        if (key == QLatin1String(exact))
            return false;
    return true;
}

QStringList tornResetKeys() {
    return {QStringLiteral("shell/mainGeometry"), QStringLiteral("shell/mainState"), QStringLiteral("shell/dockState"),
            QStringLiteral("shell/workspaceVersion")};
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
