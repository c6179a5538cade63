// Session event log: files are opened per event (a crash loses at most the event being
// written), pruned to the newest 60 sessions together with their voice notes.
#include "SessionEventLog.h"

#include "market/NormalizedSymbol.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// Appends each recorded event as one line of JSON to the running session's file, and reads events
// back from the session files in the folder by time window and symbol. beginSession() has to come
// first: it picks the folder, removes old sessions and sets the path; until then record() drops
// events and eventsInRange() returns nothing. Writer and reader share the kind table below. The
// reader passes over lines it can't parse, so a line cut short costs only its own event.
constexpr int kKeptSessions = 60;

struct KindKey {
    SessionEventKind kind;
    const char* key;
};

// These words are what the files hold. Renaming one makes events already stored under the old word
// read back as Unknown, which has no row and is what an unmatched word turns into.
constexpr KindKey kKindKeys[] = {
    {SessionEventKind::Arm, "arm"},
    {SessionEventKind::Disarm, "disarm"},
    {SessionEventKind::OrderSubmit, "order_submit"},
    {SessionEventKind::OrderCancel, "order_cancel"},
    {SessionEventKind::Flatten, "flatten"},
    {SessionEventKind::SymbolSwitch, "symbol_switch"},
    {SessionEventKind::TfSwitch, "tf_switch"},
    {SessionEventKind::PanelFocus, "panel_focus"},
    {SessionEventKind::Note, "note"},
    {SessionEventKind::Fill, "fill"},
    {SessionEventKind::QtyChange, "qty_change"},
    {SessionEventKind::OrderModify, "order_modify"},
};

QStringList sessionFiles(const QDir& dir, QDir::SortFlags sort) {
    return dir.entryList({QStringLiteral("session-*.jsonl")}, QDir::Files, sort);
}

} // namespace

QString sessionEventKindKey(SessionEventKind kind) {
    for (const KindKey& k : kKindKeys)
        if (k.kind == kind)
            return QString::fromLatin1(k.key);
    return QStringLiteral("unknown");
}

SessionEventKind sessionEventKindFromKey(const QString& key) {
    for (const KindKey& k : kKindKeys)
        if (key == QLatin1String(k.key))
            return k.kind;
    return SessionEventKind::Unknown;
}

SessionEventLog& SessionEventLog::instance() {
    // Never deleted, so code that still records while statics are destroyed at exit finds a live
    // log.
    static SessionEventLog* log = new SessionEventLog;
    return *log;
}

void SessionEventLog::ensureDir() const {
    if (!m_dir.isEmpty())
        QDir().mkpath(m_dir);
}

void SessionEventLog::pruneOldSessions() const {
    if (m_dir.isEmpty())
        return;
    QDir dir(m_dir);
    // Newest first by modification time, so of 62 files those at 60 and 61 go. This runs before
    // the new session has a file, which then comes on top of the 60 kept.
    const QStringList files = sessionFiles(dir, QDir::Time);
    for (int i = kKeptSessions; i < files.size(); ++i) {
        const QString& name = files.at(i);
        dir.remove(name);
        // sizeof counts the closing zero, so this cuts 6 characters: session-1700000000000.jsonl
        // gives session-1700000000000, the start of its notes' names.
        const QString stem = name.left(name.size() - int(sizeof(".jsonl") - 1));
        for (const QString& note : dir.entryList({stem + QStringLiteral("-note-*.wav")}, QDir::Files))
            dir.remove(note);
    }
}

void SessionEventLog::beginSession(int64_t startMs, const QString& folderOverride) {
    m_dir = !folderOverride.isEmpty()
                ? folderOverride
                : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sessions");
    ensureDir();
    pruneOldSessions();
    // Only the name is set here; the first record() creates the file, so a session without events
    // leaves none.
    m_path = m_dir + QStringLiteral("/session-%1.jsonl").arg(startMs);
    m_startMs = startMs;
    m_count = 0;
    m_lineCut = false;
}

void SessionEventLog::record(const SessionEvent& event) {
    if (m_path.isEmpty())
        return;
    QJsonObject o;
    o.insert(QStringLiteral("tMs"), static_cast<double>(event.tMs));
    o.insert(QStringLiteral("type"), sessionEventKindKey(event.kind));
    o.insert(QStringLiteral("sym"), event.sym);
    if (!event.detail.isEmpty())
        o.insert(QStringLiteral("detail"), event.detail);
    QJsonObject ctx;
    // An unknown price is left out: JSON has no NaN, Qt would write null, and eventsInRange()
    // would read that back as a price of 0.
    if (!std::isnan(event.ctx.last))
        ctx.insert(QStringLiteral("last"), event.ctx.last);
    if (!std::isnan(event.ctx.bid))
        ctx.insert(QStringLiteral("bid"), event.ctx.bid);
    if (!std::isnan(event.ctx.ask))
        ctx.insert(QStringLiteral("ask"), event.ctx.ask);
    if (!ctx.isEmpty())
        o.insert(QStringLiteral("ctx"), ctx);

    // Compact output has no line breaks and those inside detail are escaped, so one event is one
    // line, as the reader needs.
    QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact);
    line += '\n';
    // After a write the disk cut short, the file ends inside that event's line: a line break
    // first keeps this event off it, so it reads back whole (an empty line is skipped).
    if (m_lineCut)
        line.prepend('\n');
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // flush() hands the buffered bytes to the system, so a full disk shows here. A refused write
    // isn't counted and marks the line as cut; a failed open above returns early and leaves that
    // mark as it was.
    const bool written = f.write(line) == line.size() && f.flush();
    f.close();
    m_lineCut = !written;
    if (written)
        ++m_count;
}

void SessionEventLog::record(SessionEventKind kind, const QString& sym, const QString& detail,
                             const SessionEventCtx& ctx) {
    record(SessionEvent{QDateTime::currentMSecsSinceEpoch(), kind, sym, detail, ctx});
}

QVector<SessionEvent> SessionEventLog::eventsInRange(int64_t fromMs, int64_t toMs, const QString& symbolFilter) const {
    QVector<SessionEvent> out;
    const QString folder = m_dir;
    if (toMs < fromMs || folder.isEmpty())
        return out;
    const QString filter = symbolFilter.trimmed();
    const QDir dir(folder);
    for (const QString& name : sessionFiles(dir, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (line.isEmpty())
                continue;
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
            if (err.error != QJsonParseError::NoError || !doc.isObject())
                continue;
            const QJsonObject o = doc.object();
            // A missing or non-numeric time becomes 0, which passes only a window that includes 0.
            const double tRaw = std::trunc(o.value(QStringLiteral("tMs")).toDouble(0));
            // A time beyond 64 bits is no event's; converting it would be undefined.
            if (!(std::fabs(tRaw) < 9.2e18))
                continue;
            const int64_t t = static_cast<int64_t>(tRaw);
            if (t < fromMs || t > toMs)
                continue;
            SessionEvent e;
            e.tMs = t;
            e.kind = sessionEventKindFromKey(o.value(QStringLiteral("type")).toString());
            e.sym = o.value(QStringLiteral("sym")).toString();
            e.detail = o.value(QStringLiteral("detail")).toString();
            const QJsonObject ctx = o.value(QStringLiteral("ctx")).toObject();
            if (ctx.contains(QStringLiteral("last")))
                e.ctx.last = ctx.value(QStringLiteral("last")).toDouble();
            if (ctx.contains(QStringLiteral("bid")))
                e.ctx.bid = ctx.value(QStringLiteral("bid")).toDouble();
            if (ctx.contains(QStringLiteral("ask")))
                e.ctx.ask = ctx.value(QStringLiteral("ask")).toDouble();
            if (!filter.isEmpty()) {
                // An event without a symbol can't match, so a filter leaves it out even when its
                // time fits.
                if (e.sym.isEmpty())
                    continue;
                // Only the stored symbol is normalized; the filter is merely trimmed, so callers
                // pass the canonical form, in upper or lower case.
                const QString canonical = normalizeSymbol(e.sym, SourcePlatform::Generic, QDate()).symbol;
                if (canonical.compare(filter, Qt::CaseInsensitive) != 0)
                    continue;
            }
            out.push_back(e);
        }
    }
    // Sessions may overlap in time, so the whole result is sorted; a stable sort keeps events of
    // the same millisecond in file and line order.
    std::stable_sort(out.begin(), out.end(),
                     [](const SessionEvent& a, const SessionEvent& b) { return a.tMs < b.tMs; });
    return out;
}

} // namespace quorvane
