// Use history of commands; see CommandFrecency.h.
#include "shell/commands/CommandFrecency.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "shell/commands/CommandRegistry.h"

namespace quorvane {

namespace {

constexpr double kMsPerDay = 86400000.0;

// Oldest first: the entry an over-full store gives up.
bool usedEarlier(const QString& aId, const FrecencyEntry& a, const QString& bId, const FrecencyEntry& b) {
    if (a.lastUsedMs != b.lastUsedMs)
        return a.lastUsedMs < b.lastUsedMs;
    return QString::compare(aId, bId, Qt::CaseSensitive) > 0;
}

} // namespace

CommandFrecency& CommandFrecency::instance() {
    static CommandFrecency store;
    return store;
}

int64_t CommandFrecency::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

QString CommandFrecency::filePath() const {
    if (!m_pathOverride.isEmpty())
        return m_pathOverride;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty())
        return QStringLiteral("command_frecency.json");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/command_frecency.json");
}

void CommandFrecency::load() {
    m_entries.clear();
    // Read bounded: a damaged or foreign file (a link to a device, a pipe, a blob of many
    // megabytes) is refused unread, and the next use writes a fresh history over it.
    QByteArray bytes;
    QString error;
    const StoredFileRead read = readStoredFile(filePath(), kMaxFrecencyFileBytes, &bytes, &error);
    if (read == StoredFileRead::Refused || read == StoredFileRead::Unreadable)
        logFormatted(LogLevel::Warn, "CommandFrecency: {} - the use history starts afresh", error.toStdString());
    if (read != StoredFileRead::Ok)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonValue listed = doc.object().value(QStringLiteral("commands"));
    if (!doc.isObject() || !(listed.isObject() || listed.isUndefined())) {
        // A history cut short or edited by hand (a stray comma) is the trader's: the next use
        // writes a fresh one over it, so it is kept as it was first.
        if (!bytes.trimmed().isEmpty()) {
            const QString kept = keepUnreadableStoredText(QStringLiteral("command_frecency"), bytes);
            logFormatted(LogLevel::Warn, "CommandFrecency: {} could not be read - {}", filePath().toStdString(),
                         kept.isEmpty() ? std::string("it could not be kept aside")
                                        : "kept unchanged as " + kept.toStdString());
        }
        return;
    }
    const QJsonObject commands = listed.toObject();
    for (auto it = commands.begin(); it != commands.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const double count = o.value(QStringLiteral("count")).toDouble(0.0);
        const double last = o.value(QStringLiteral("lastUsedMs")).toDouble(0.0);
        FrecencyEntry e;
        // NaN, negatives and values beyond the integer range read as 0 rather than as
        // undefined conversions.
        e.count = (std::isfinite(count) && count > 0.0 && count < 1.8e19) ? static_cast<uint64_t>(count) : 0;
        e.lastUsedMs = (std::isfinite(last) && std::fabs(last) < 9.2e18) ? static_cast<int64_t>(last) : 0;
        m_entries.insert(it.key(), e);
    }
    trimToLimit();
}

void CommandFrecency::trimToLimit() {
    if (m_entries.size() <= kMaxFrecencyEntries)
        return;
    // Only the oldest go: the most recent kMaxFrecencyEntries carry every boost that still
    // counts and the whole Recent list.
    QList<QPair<QString, FrecencyEntry>> all;
    all.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        all.append({it.key(), it.value()});
    const qsizetype drop = all.size() - kMaxFrecencyEntries;
    std::nth_element(all.begin(), all.begin() + (drop - 1), all.end(), [](const auto& a, const auto& b) {
        return usedEarlier(a.first, a.second, b.first, b.second);
    });
    for (qsizetype i = 0; i < drop; ++i)
        m_entries.remove(all[i].first);
}

bool CommandFrecency::save() {
    QJsonObject commands;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        QJsonObject o;
        o.insert(QStringLiteral("count"), static_cast<double>(it->count));
        o.insert(QStringLiteral("lastUsedMs"), static_cast<double>(it->lastUsedMs));
        commands.insert(it.key(), o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("commands"), commands);
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);

    // Through a save-file: a crash mid-write leaves the previous history, not a torn file
    // that would load as empty.
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Unbuffered: a short write must be seen before the commit, which would otherwise take a
    // partly written temporary file for a whole one.
    const bool ok =
        file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && commitWhole(file);
    if (!ok && !m_writeFailureLogged) {
        m_writeFailureLogged = true;
        logFormatted(LogLevel::Warn, "CommandFrecency: cannot write {} ({})", path.toStdString(),
                     file.errorString().toStdString());
    }
    return ok;
}

void CommandFrecency::recordUse(const QString& id) {
    if (id.isEmpty())
        return;
    FrecencyEntry& e = m_entries[id];
    ++e.count;
    e.lastUsedMs = nowMs();
    // A new id beyond the limit pushes out the oldest, so the file rewritten after every use
    // stays small.
    if (m_entries.size() > kMaxFrecencyEntries) {
        auto oldest = m_entries.cend();
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            if (it.key() != id &&
                (oldest == m_entries.cend() || usedEarlier(it.key(), it.value(), oldest.key(), oldest.value())))
                oldest = it;
        m_entries.erase(oldest);
    }
    save();
}

double CommandFrecency::boost(const QString& id, int64_t now) const {
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd() || it->count == 0)
        return 0.0;
    const double days = static_cast<double>(std::max<int64_t>(now - it->lastUsedMs, 0)) / kMsPerDay;
    const double decayed = std::pow(0.9, days) * static_cast<double>(it->count);
    return decayed / (decayed + 4.0);
}

QStringList CommandFrecency::topRecent(int n) const {
    struct Used {
        QString id;
        int64_t last;
    };
    QList<Used> used;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it->count != 0)
            used.append({it.key(), it->lastUsedMs});
    std::sort(used.begin(), used.end(), [](const Used& a, const Used& b) {
        if (a.last != b.last)
            return a.last > b.last;
        return QString::compare(a.id, b.id, Qt::CaseSensitive) < 0;
    });
    QStringList out;
    const qsizetype keep = n < 0 ? 0 : std::min<qsizetype>(n, used.size());
    out.reserve(keep);
    for (qsizetype i = 0; i < keep; ++i)
        out.append(used[i].id);
    return out;
}

void connectFrecencyToRegistry() {
    static const bool connected = [] {
        CommandRegistry& registry = CommandRegistry::instance();
        QObject::connect(&registry, &CommandRegistry::commandExecuted, &registry,
                         [](const QString& id) { CommandFrecency::instance().recordUse(id); });
        return true;
    }();
    (void)connected;
}

} // namespace quorvane
