// Workspace value helpers: the committed-snapshot bytes, the "qv:" value codec and the
// keys that never travel in a workspace export.
#include "core/workspace.h"

#include "core/Logging.h"
#include "core/StoredFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QDataStream>
#include <QDateTime>
#include <QFont>
#include <QIODevice>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QSettings>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <iterator>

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

    // A workspace map: a count, then each key (a string) and its value.
    bool map() {
        return repeat(9, [this] { return string() && value(0); });
    }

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
    // The families must not be empty: Qt writes a font back starting with its first family.
    bool font() {
        quint32 families = 0;
        if (!string() || !string() || !skip(31) || !peekU32(families) || families == 0)
            return false;
        return repeat(4, [this] { return string(); });
    }
    bool peekU32(quint32& v) const {
        if (left() < 4)
            return false;
        v = qFromBigEndian<quint32>(m_p + m_at);
        return true;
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
    if (value.typeId() == QMetaType::QFont && value.value<QFont>().families().isEmpty()) {
        // Qt writes a font starting with its first family, so one without any (read from a
        // stream that had none) would be read through an empty list. Its family stands in,
        // and what decodes from the result is a font like any other.
        QFont font = value.value<QFont>();
        font.setFamilies({font.family()});
        stream << QVariant(font);
    } else {
        stream << value;
    }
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
    // "autodesk/export_path" names a file the terminal writes on its own, by a path of this
    // machine: one read from someone's desk file would have it overwrite whatever that names here.
    static const char* const kExact[] = {"shell/wsWriteGen",         "shell/wsCommitGen",
                                         "shell/wsCommittedSnapshot", "shell/safetyCopyGen",
                                         "risk/lockout_trade_day",    "risk/lockout_breached_at_ms",
                                         "autodesk/export_path"};
    for (const char* prefix : kPrefixes)
        if (key.startsWith(QLatin1String(prefix)))
            return false;
    for (const char* exact : kExact)
        if (key == QLatin1String(exact))
            return false;
    // Sign-in material is bound to this machine and this person: a desk file neither
    // carries it away nor overwrites it.
    if (key.startsWith(QLatin1String("auth/")) ||
        key.section(QLatin1Char('/'), -1).contains(QLatin1String("token"), Qt::CaseInsensitive))
        return false;
    return true;
}

QStringList tornResetKeys() {
    return {QStringLiteral("shell/mainGeometry"), QStringLiteral("shell/mainState"), QStringLiteral("shell/dockState"),
            QStringLiteral("shell/workspaceVersion")};
}

namespace {
const QString kWriteGen = QStringLiteral("shell/wsWriteGen");
const QString kCommitGen = QStringLiteral("shell/wsCommitGen");
const QString kSnapshot = QStringLiteral("shell/wsCommittedSnapshot");
const QString kSafetyGen = QStringLiteral("shell/safetyCopyGen");
// Version 1 held the desk alone; version 2 adds the safety keys, with their own generation
// and checksum, so a damaged half never takes the other with it.
constexpr char kCopyMagicV1[] = "quorvane-workspace-copy 1\n";
constexpr char kCopyMagic[] = "quorvane-workspace-copy 2\n";
constexpr qint64 kMaxCopyBytes = 64 * 1024 * 1024;

void writeMap(QSettings& settings, const QMap<QString, QVariant>& map) {
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

// The keys every commit writes: a committed store that lacks one lost part of its file.
const char* const kOwnedKeys[] = {"shell/workspaceVersion",
                                  "shell/mainGeometry",
                                  "shell/mainState",
                                  "shell/dockState",
                                  "shell/floatScreens",
                                  "workspace/open_panels",
                                  "workspace/open_panels_visible",
                                  "workspace/extra_panels"};

// A committed value the store no longer holds as it was written. Binary values (the dock
// state, the window geometry) are compared byte for byte: a file cut inside one leaves text
// that no longer reads as the blob. Text values may have been edited by hand on purpose, so
// only their absence counts.
bool lostInStore(QSettings& settings, const QString& key, const QVariant& committed) {
    if (!settings.contains(key))
        return true;
    return committed.typeId() == QMetaType::QByteArray && settings.value(key).toByteArray() != committed.toByteArray();
}

struct SecondCopy {
    bool valid = false;
    int generation = 0;
    QByteArray snapshot;
    QMap<QString, QVariant> map;
    // The safety half: the keys whose loss would undo a decision the trader made.
    bool safetyValid = false;
    int safetyGeneration = 0;
    QByteArray safety;
    QMap<QString, QVariant> safetyMap;
};

QByteArray sha1Hex(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(); }

// The next line of the header from `at`, moving `at` past it; false when there is none.
bool headerLine(const QByteArray& bytes, qsizetype* at, QByteArray* line) {
    const qsizetype end = bytes.indexOf('\n', *at);
    if (end < 0)
        return false;
    *line = bytes.mid(*at, end - *at);
    *at = end + 1;
    return true;
}

SecondCopy readSecondCopy(const QSettings& settings) {
    SecondCopy copy;
    const QString path = secondCopyPath(settings);
    QByteArray bytes;
    if (path.isEmpty() || readStoredFile(path, kMaxCopyBytes, &bytes, nullptr) != StoredFileRead::Ok)
        return copy;
    const bool v2 = bytes.startsWith(kCopyMagic);
    if (!v2 && !bytes.startsWith(kCopyMagicV1))
        return copy;
    qsizetype at = qsizetype(sizeof kCopyMagic - 1);
    QByteArray gen, sum, length, safetyGen, safetySum;
    if (!headerLine(bytes, &at, &gen) || !headerLine(bytes, &at, &sum))
        return copy;
    qsizetype snapshotEnd = bytes.size();
    bool safetyOk = false;
    if (v2) {
        if (!headerLine(bytes, &at, &length) || !headerLine(bytes, &at, &safetyGen) ||
            !headerLine(bytes, &at, &safetySum))
            return copy;
        bool ok = false;
        const qint64 n = length.toLongLong(&ok);
        if (!ok || n < 0 || n > bytes.size() - at)
            return copy;
        snapshotEnd = at + qsizetype(n);
        copy.safetyGeneration = safetyGen.toInt(&safetyOk);
        copy.safety = bytes.mid(snapshotEnd);
    }
    bool ok = false;
    copy.generation = gen.toInt(&ok);
    copy.snapshot = bytes.mid(at, snapshotEnd - at);
    if (ok && sum == sha1Hex(copy.snapshot)) {
        copy.map = deserializeMap(copy.snapshot, &ok);
        copy.valid = ok && !copy.map.isEmpty();
    }
    if (!copy.valid) {
        copy.generation = 0;
        copy.snapshot.clear();
        copy.map.clear();
    }
    if (safetyOk && !copy.safety.isEmpty() && safetySum == sha1Hex(copy.safety)) {
        copy.safetyMap = deserializeMap(copy.safety, &ok);
        copy.safetyValid = ok && !copy.safetyMap.isEmpty();
    }
    if (!copy.safetyValid) {
        copy.safety.clear();
        copy.safetyMap.clear();
    }
    return copy;
}

// The store's safety keys as the copy holds them; empty bytes when the store has none.
QByteArray safetyBytesOf(const QSettings& settings) {
    QMap<QString, QVariant> map;
    for (const QString& key : settings.allKeys())
        if (isSafetyKey(key))
            map.insert(key, settings.value(key));
    return map.isEmpty() ? QByteArray() : serializeMap(map);
}

// The safety half last written for each copy file by this process: an autosave whose keys did
// not change reads and writes nothing.
QHash<QString, QPair<QByteArray, int>>& writtenSafety() {
    static QHash<QString, QPair<QByteArray, int>> written;
    return written;
}

// Writes the copy with the desk snapshot given (empty: the desk half is left empty) and the
// store's safety keys as they are now; returns the safety generation written (0: none). A
// change of those keys moves that generation on; the store is marked with it (markSafety), so
// a store found behind its copy is known to have lost them.
int writeSecondCopy(const QSettings& settings, int generation, const QByteArray& snapshot, const SecondCopy& old) {
    const QString path = secondCopyPath(settings);
    if (path.isEmpty())
        return 0;
    const QByteArray safety = safetyBytesOf(settings);
    const int stored = settings.value(kSafetyGen, 0).toInt();
    const int safetyGen = (old.safetyValid && old.safety == safety) ? old.safetyGeneration
                                                                     : std::max(old.safetyGeneration, stored) + 1;
    if (snapshot.isEmpty() && safety.isEmpty()) {
        QFile::remove(path);
        writtenSafety().remove(path);
        return 0;
    }
    const QByteArray bytes = QByteArray(kCopyMagic) + QByteArray::number(generation) + '\n' + sha1Hex(snapshot) +
                             '\n' + QByteArray::number(snapshot.size()) + '\n' + QByteArray::number(safetyGen) +
                             '\n' + sha1Hex(safety) + '\n' + snapshot + safety;
    QString why;
    if (!writeStoredFileDurably(path, bytes, &why)) {
        logFormatted(LogLevel::Warn, "workspace: the second copy of the desk was not written ({})", why.toStdString());
        writtenSafety().remove(path);
        return 0;
    }
    writtenSafety().insert(path, {safety, safetyGen});
    return safetyGen;
}

void markSafety(QSettings& settings, int safetyGen) {
    if (safetyGen <= 0 || settings.value(kSafetyGen, 0).toInt() == safetyGen)
        return;
    settings.setValue(kSafetyGen, safetyGen);
    settings.sync();
}

// Whether a store whose generations agree lost what its last commit wrote.
bool lostCommittedKeys(QSettings& settings, int commitGen, const SecondCopy& copy) {
    if (commitGen > copy.generation)
        return false; // the copy is the older one (its write failed): the store stands
    if (commitGen < copy.generation)
        return true;
    if (settings.value(kSnapshot).toByteArray() != copy.snapshot)
        return true;
    for (const char* name : kOwnedKeys) {
        const QString key = QLatin1String(name);
        const auto it = copy.map.constFind(key);
        if (it != copy.map.cend() && lostInStore(settings, key, *it))
            return true;
    }
    return false;
}

void healFromCopy(QSettings& settings, const SecondCopy& copy, int writeGen) {
    writeMap(settings, copy.map);
    settings.setValue(kSnapshot, copy.snapshot);
    const int gen = std::max(writeGen, copy.generation);
    settings.setValue(kWriteGen, gen);
    settings.setValue(kCommitGen, gen);
    settings.sync();
    if (gen != copy.generation)
        markSafety(settings, writeSecondCopy(settings, gen, copy.snapshot, copy));
}
} // namespace

QString secondCopyPath(const QSettings& settings) {
    const QString file = settings.fileName();
    return file.isEmpty() ? QString() : file + QStringLiteral(".committed");
}

void forgetSecondCopy(const QSettings& settings) {
    const QString path = secondCopyPath(settings);
    if (path.isEmpty())
        return;
    writtenSafety().remove(path);
    // The desk half goes; the safety keys stay, or a damaged file after an import would
    // take the agreement and the risk limits with it. The store is not marked: a store behind
    // this copy gets back only keys it holds now.
    writeSecondCopy(settings, 0, {}, readSecondCopy(settings));
}

bool isSafetyKey(const QString& key) {
    static const char* const kPrefixes[] = {"eula/",          "risk/",         "brokerHosts/",
                                            "brokerConnections/", "cryptoVenues/", "cryptoTrade/"};
    // Sign-in material never leaves the keychain layer, whatever group it was put under.
    const QString leaf = key.section(QLatin1Char('/'), -1);
    if (leaf.contains(QLatin1String("token"), Qt::CaseInsensitive) ||
        leaf.contains(QLatin1String("secret"), Qt::CaseInsensitive) ||
        leaf.contains(QLatin1String("password"), Qt::CaseInsensitive))
        return false;
    for (const char* prefix : kPrefixes)
        if (key.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

void keepSafetyKeys(QSettings& settings) {
    const QString path = secondCopyPath(settings);
    if (path.isEmpty())
        return;
    const QByteArray safety = safetyBytesOf(settings);
    const auto it = writtenSafety().constFind(path);
    if (it != writtenSafety().cend() && it->first == safety && settings.value(kSafetyGen, 0).toInt() == it->second &&
        QFile::exists(path))
        return;
    const SecondCopy old = readSecondCopy(settings);
    if (old.safetyValid && old.safety == safety && settings.value(kSafetyGen, 0).toInt() == old.safetyGeneration) {
        writtenSafety().insert(path, {safety, old.safetyGeneration});
        return;
    }
    if (safety.isEmpty() && !old.safetyValid)
        return;
    markSafety(settings, writeSecondCopy(settings, old.generation, old.snapshot, old));
}

QStringList restoreSafetyKeys(QSettings& settings) {
    const SecondCopy copy = readSecondCopy(settings);
    if (!copy.safetyValid || settings.value(kSafetyGen, 0).toInt() >= copy.safetyGeneration)
        return {};
    QStringList restored;
    for (auto it = copy.safetyMap.cbegin(); it != copy.safetyMap.cend(); ++it) {
        if (!isSafetyKey(it.key()) || settings.contains(it.key()))
            continue;
        settings.setValue(it.key(), it.value());
        restored << it.key();
    }
    settings.setValue(kSafetyGen, copy.safetyGeneration);
    settings.sync();
    return restored;
}

QMap<QString, QVariant> deserializeMap(const QByteArray& bytes, bool* ok) {
    if (ok)
        *ok = false;
    // The bytes come from a file that may have been torn or edited: they are walked before
    // Qt's reader trusts their counts and lengths.
    StreamCheck check(bytes);
    if (bytes.isEmpty() || !check.map() || !check.atEnd())
        return {};
    QDataStream stream(bytes);
    stream.setVersion(kStreamVersion);
    QMap<QString, QVariant> map;
    stream >> map;
    if (stream.status() != QDataStream::Ok)
        return {};
    if (ok)
        *ok = true;
    return map;
}

namespace {
// Whether the settings file's folder takes `bytes` more now. The store's own write cannot be
// trusted on a full disk: a write the disk cuts short is not reported, and the file cut there
// replaces the whole one. So room for more than the file will take is tried first, with a file
// of that size beside it, before any key of the commit is touched.
bool roomToWrite(const QSettings& settings, qint64 bytes, QString* why) {
    if (settings.fileName().isEmpty())
        return true;
    const QString path = settings.fileName() + QStringLiteral(".room");
    // A store never written yet has no folder; its first sync would make it, so this does too.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = probe.errorString();
        return false;
    }
    const QByteArray block(64 * 1024, '\0');
    qint64 left = bytes;
    bool ok = true;
    while (ok && left > 0) {
        const qint64 n = std::min<qint64>(left, block.size());
        ok = probe.write(block.constData(), n) == n;
        left -= n;
    }
    ok = ok && probe.flush();
    if (!ok)
        *why = probe.errorString();
    probe.close();
    QFile::remove(path);
    return ok;
}
} // namespace

bool commitAtomic(QSettings& settings, const QMap<QString, QVariant>& map, const QByteArray& snapshot,
                  const std::function<void(int)>& afterStep) {
    // The file after the commit: what it holds now, the keys and the snapshot again, each byte
    // of a binary value written as up to four characters.
    const qint64 needed = QFileInfo(settings.fileName()).size() + 8 * qint64(snapshot.size()) + 4096;
    if (QString why; !roomToWrite(settings, needed, &why)) {
        logFormatted(LogLevel::Warn, "workspace: no room to save the desk beside {} ({}) — nothing was written",
                     settings.fileName().toStdString(), why.toStdString());
        return false;
    }
    const auto step = [&](int n) {
        if (afterStep)
            afterStep(n);
    };
    const int gen = settings.value(kWriteGen, 0).toInt() + 1;
    settings.setValue(kWriteGen, gen);
    settings.sync();
    step(1);
    writeMap(settings, map);
    step(2);
    settings.setValue(kSnapshot, snapshot);
    settings.sync();
    step(3);
    settings.setValue(kCommitGen, gen);
    settings.sync();
    step(4);
    // The second copy, outside the settings file: a file cut short loses the desk with it.
    markSafety(settings, writeSecondCopy(settings, gen, snapshot, readSecondCopy(settings)));
    return settings.status() == QSettings::NoError;
}

HealOutcome healIfTorn(QSettings& settings) {
    const int w = settings.value(kWriteGen, 0).toInt();
    const int c = settings.value(kCommitGen, 0).toInt();
    const SecondCopy copy = readSecondCopy(settings);
    if (w == c) {
        if (copy.valid && lostCommittedKeys(settings, c, copy)) {
            healFromCopy(settings, copy, w);
            return HealOutcome::RecoveredFromCopy;
        }
        return HealOutcome::Clean;
    }
    bool ok = false;
    const QMap<QString, QVariant> map = deserializeMap(settings.value(kSnapshot).toByteArray(), &ok);
    if (ok && !map.isEmpty()) {
        writeMap(settings, map);
        settings.setValue(kCommitGen, w);
        settings.sync();
        return HealOutcome::Healed;
    }
    if (copy.valid) {
        healFromCopy(settings, copy, w);
        return HealOutcome::RecoveredFromCopy;
    }
    for (const QString& key : tornResetKeys())
        settings.remove(key);
    settings.setValue(kCommitGen, w);
    settings.sync();
    return HealOutcome::ResetToDefault;
}

bool hasBackup(QSettings& settings, const QString& backupName) {
    settings.beginGroup(backupName);
    const QByteArray blob = settings.value(QStringLiteral("blob")).toByteArray();
    settings.endGroup();
    return !blob.isEmpty();
}

int restoreBackup(QSettings& settings, const QString& backupName) {
    settings.beginGroup(backupName);
    const QByteArray blob = settings.value(QStringLiteral("blob")).toByteArray();
    settings.endGroup();
    if (blob.isEmpty())
        return 0;
    bool ok = false;
    const QMap<QString, QVariant> map = deserializeMap(blob, &ok);
    if (!ok || map.isEmpty())
        return 0;
    writeMap(settings, map);
    settings.setValue(kSnapshot, blob);
    const int gen = settings.value(kWriteGen, 0).toInt() + 1;
    settings.setValue(kWriteGen, gen);
    settings.setValue(kCommitGen, gen);
    settings.sync();
    markSafety(settings, writeSecondCopy(settings, gen, blob, readSecondCopy(settings)));
    return int(map.size());
}

void clearGuard(QSettings& settings) {
    settings.remove(kWriteGen);
    settings.remove(kCommitGen);
    settings.remove(kSnapshot);
    forgetSecondCopy(settings);
}

QByteArray snapshotOfStore(QSettings& settings) {
    QMap<QString, QVariant> map;
    for (const QString& key : settings.allKeys())
        map.insert(key, settings.value(key));
    return serializeMap(map);
}

bool backupStore(QSettings& settings, const QString& backupName, int fromVersion, int toVersion) {
    QMap<QString, QVariant> map;
    for (const QString& key : settings.allKeys())
        if (isPortableWorkspaceKey(key) && !key.startsWith(backupName + QLatin1Char('/')))
            map.insert(key, settings.value(key));
    if (map.isEmpty())
        return false;
    settings.beginGroup(backupName);
    settings.setValue(QStringLiteral("blob"), serializeMap(map));
    settings.setValue(QStringLiteral("fromVersion"), fromVersion);
    settings.setValue(QStringLiteral("toVersion"), toVersion);
    settings.setValue(QStringLiteral("savedAtMs"), QDateTime::currentMSecsSinceEpoch());
    settings.endGroup();
    settings.sync();
    return true;
}

QJsonObject exportToJson(QSettings& settings, const QString& appVersion) {
    QJsonObject keys;
    for (const QString& key : settings.allKeys()) {
        if (!isPortableWorkspaceKey(key))
            continue;
        const QVariant value = settings.value(key);
        if (value.isValid())
            keys.insert(key, encodeVariant(value));
    }
    QJsonObject doc;
    doc.insert(QStringLiteral("_format"), QStringLiteral("quorvane-workspace-v2"));
    doc.insert(QStringLiteral("_appVersion"), appVersion);
    doc.insert(QStringLiteral("_savedAtMs"), double(QDateTime::currentMSecsSinceEpoch()));
    doc.insert(QStringLiteral("_keyCount"), keys.size());
    doc.insert(QStringLiteral("keys"), keys);
    return doc;
}

int documentFormat(const QJsonObject& doc) {
    static const QLatin1String stem("quorvane-workspace-v");
    const QString format = doc.value(QStringLiteral("_format")).toString();
    if (!format.startsWith(stem))
        return 0;
    bool ok = false;
    const int n = format.mid(stem.size()).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QMap<QString, QVariant> decodeDocument(const QJsonObject& doc, QStringList* unreadable) {
    QMap<QString, QVariant> out;
    if (documentFormat(doc) > kDocumentFormat)
        return out;
    const auto cannotRead = [unreadable](const QString& key) {
        if (unreadable)
            unreadable->append(key);
    };
    const bool v2 = doc.value(QStringLiteral("_format")).toString() == QLatin1String("quorvane-workspace-v2") ||
                    doc.contains(QStringLiteral("keys"));
    if (v2) {
        const QJsonObject keys = doc.value(QStringLiteral("keys")).toObject();
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            if (!isPortableWorkspaceKey(it.key()))
                continue;
            bool ok = false;
            const QVariant value = decodeVariant(it.value().toString(), &ok);
            if (ok && value.isValid())
                out.insert(it.key(), value);
            else
                cannotRead(it.key());
        }
        return out;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const QString key = it.key();
        if (key.startsWith(QLatin1Char('_')) || !isPortableWorkspaceKey(key))
            continue;
        const QJsonValue v = it.value();
        if (v.isString()) {
            const QString text = v.toString();
            if (text.startsWith(QLatin1String("qv:"))) {
                bool ok = false;
                const QVariant value = decodeVariant(text, &ok);
                if (ok && value.isValid())
                    out.insert(key, value);
                else
                    cannotRead(key);
            } else if (text.startsWith(QLatin1String("base64:"))) {
                out.insert(key, QByteArray::fromBase64(text.mid(7).toLatin1()));
            } else {
                out.insert(key, text);
            }
        } else if (v.isBool()) {
            out.insert(key, v.toBool());
        } else if (v.isDouble()) {
            // Out of the integer range the conversion is undefined: such a number is skipped.
            const double d = v.toDouble();
            if (std::isfinite(d) && std::abs(d) < 9.2e18)
                out.insert(key, qint64(d));
        }
    }
    return out;
}

int importFromJson(QSettings& settings, const QJsonObject& doc) {
    // The whole document is decoded before the store is touched: a document of which nothing
    // decodes leaves the trader's desk as it was.
    QMap<QString, QVariant> incoming = decodeDocument(doc);
    // The backup slot belongs to this machine: the import's own backup must survive it.
    for (auto it = incoming.begin(); it != incoming.end();)
        it = it.key().startsWith(QLatin1String("workspacebak/")) ? incoming.erase(it) : std::next(it);
    if (incoming.isEmpty())
        return 0;
    // The desk changes behind the guard: the second copy of the old one must not bring it
    // back at the next start.
    forgetSecondCopy(settings);
    for (const QString& key : settings.allKeys())
        if (isPortableWorkspaceKey(key) && !key.startsWith(QLatin1String("workspacebak/")))
            settings.remove(key);
    writeMap(settings, incoming);
    settings.sync();
    // The imported risk limits are the ones a damaged file must not lose now.
    keepSafetyKeys(settings);
    return int(incoming.size());
}

QStringList replacedGroups(const QMap<QString, QVariant>& incoming) {
    QStringList groups;
    for (auto it = incoming.cbegin(); it != incoming.cend(); ++it) {
        const QString group =
            it.key().contains(QLatin1Char('/')) ? it.key().section(QLatin1Char('/'), 0, 0) : QStringLiteral("general");
        if (!groups.contains(group))
            groups.append(group);
    }
    return groups;
}

bool backupForRollback(QSettings& settings, const QString& backupName, int fromVersion, int toVersion) {
    const QVariant snapshot = settings.value(kSnapshot);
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
