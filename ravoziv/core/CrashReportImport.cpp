// Platform crash report import. The report folder sits under the home folder as on the
// platform that writes these reports; elsewhere it is simply absent or filled by tests.
#include "CrashReportImport.h"

#include "CrashLogger.h"
#include "CrashTrace.h"
#include "LiveSettings.h"
#include "Logging.h"
#include "StoredFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace quorvane {
namespace {

// Converts the platform's crash reports for this application into crash files like those written
// in-process. A pass lists recent reports, newest first, skips names remembered in the settings
// and hands each other one to the converter, which checks header, body, application name and
// timestamp before it builds the text. The converter returns an empty path for every kind of
// refusal and flags a failed write separately. From that and the report's age the pass decides
// whether to remember the name or leave the report for the next start.
constexpr int kMaxRemembered = 64;
constexpr int kMaxStackLines = 14;
constexpr int kMaxReasonChars = 400;
// The system writes a report some seconds after the crash; a start that soon after it may meet
// the report half written.
constexpr qint64 kSettlingSecs = 600;
// Holds the file names of reports already dealt with, converted or given up on, from one start to
// the next.
const char* const kSettingsKey = "telemetry/importedIps";

// Reports carry the executable's name: the shipped bundle's and this build's.
const QStringList& appNamePrefixes() {
    // Used twice: as the check on the name inside a report and, with "*.ips" added, as the pattern
    // that finds report files.
    static const QStringList prefixes{QStringLiteral("quorvane-desktop"), QStringLiteral("quorvane-ravoziv")};
    return prefixes;
}

// A prefix match that respects case: "quorvane-ravoziv-selftest" counts as ours,
// "Quorvane-Ravoziv" does not.
bool isOwnAppName(const QString& name) {
    for (const QString& p : appNamePrefixes())
        if (name.startsWith(p))
            return true;
    return false;
}

// An empty object counts as a failure as well, so `ok` promises at least one key. Single keys may
// still be missing, and the readers below fall back to defaults for them.
QJsonObject parseObject(const QByteArray& bytes, bool* ok) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    *ok = err.error == QJsonParseError::NoError && doc.isObject() && !doc.object().isEmpty();
    return doc.object();
}

// Picks the most telling fields. A loader failure gives its list of reasons, another crash its
// exception, such as "EXC_BAD_ACCESS (SIGSEGV)", and a report without an exception the
// termination's namespace and indicator.
QString reasonOf(const QJsonObject& body) {
    const QJsonObject term = body.value(QStringLiteral("termination")).toObject();
    const QString ns = term.value(QStringLiteral("namespace")).toString();
    const QString indicator = term.value(QStringLiteral("indicator")).toString();
    QString reason;
    if (ns == QStringLiteral("DYLD")) {
        QStringList reasons;
        for (const QJsonValue& v : term.value(QStringLiteral("reasons")).toArray())
            reasons << v.toString();
        reason = QStringLiteral("DYLD: %1: %2").arg(indicator, reasons.join(QStringLiteral("; ")));
    } else {
        const QJsonObject ex = body.value(QStringLiteral("exception")).toObject();
        if (ex.isEmpty())
            reason = QStringLiteral("%1: %2").arg(ns, indicator);
        else
            reason =
                QStringLiteral("%1 (%2) %3")
                    .arg(ex.value(QStringLiteral("type")).toString(), ex.value(QStringLiteral("signal")).toString(),
                         ex.value(QStringLiteral("subtype")).toString())
                    .trimmed();
    }
    // Collapses line breaks and runs of blanks, since the reason must stay on one line of the
    // crash file, and then cuts it to 400 characters.
    return reason.simplified().left(kMaxReasonChars);
}

// A report number as a whole number; one beyond 64 bits (or not a number) counts as 0,
// since converting it would be undefined.
qint64 wholeOf(const QJsonValue& v) {
    const double d = v.toDouble(0);
    // The bound lies just below 2^63, about 9.223e18, so any value that passes fits in a `qint64`.
    return std::fabs(d) < 9.2e18 ? static_cast<qint64>(d) : 0;
}

QStringList stackOf(const QJsonObject& body) {
    QStringList lines;
    const QJsonArray threads = body.value(QStringLiteral("threads")).toArray();
    const QJsonArray images = body.value(QStringLiteral("usedImages")).toArray();
    // A report that does not name its faulting thread is read as if thread 0 had crashed.
    const int faulting = body.value(QStringLiteral("faultingThread")).toInt(0);
    // An index outside the list gives an empty stack; the crash file is still written with its
    // other lines.
    if (faulting < 0 || faulting >= threads.size())
        return lines;
    const QJsonArray frames = threads.at(faulting).toObject().value(QStringLiteral("frames")).toArray();
    for (int i = 0; i < frames.size() && lines.size() < kMaxStackLines; ++i) {
        const QJsonObject f = frames.at(i).toObject();
        // Frames refer to their binary by its position in `usedImages`. A missing or out-of-range
        // index keeps the "?" set below.
        const int imageIndex = f.value(QStringLiteral("imageIndex")).toInt(-1);
        QString image = QStringLiteral("?");
        if (imageIndex >= 0 && imageIndex < images.size())
            image = images.at(imageIndex).toObject().value(QStringLiteral("name")).toString(QStringLiteral("?"));
        const QString symbol = f.value(QStringLiteral("symbol")).toString();
        // With a symbol the offset into it is shown in decimal; without one, the offset into the
        // image in hex, so an `imageOffset` of 4660 reads "+0x1234".
        const QString location =
            !symbol.isEmpty()
                ? QStringLiteral("%1 + %2").arg(symbol,
                                                QString::number(wholeOf(f.value(QStringLiteral("symbolLocation")))))
                : QStringLiteral("+0x%1").arg(static_cast<qulonglong>(wholeOf(f.value(QStringLiteral("imageOffset")))),
                                              0, 16);
        // Frame numbers are padded to two digits: frame 3 starts with "  #03".
        lines << QStringLiteral("  #%1 %2 %3").arg(i, 2, 10, QLatin1Char('0')).arg(image, location);
    }
    return lines;
}

// `writeRefused`, when given, is set when the report converted but the crash file could not be
// written (a full disk, a folder without write access): the report itself is sound.
QString importOneIps(const QString& reportPath, const QString& targetDir, bool* writeRefused = nullptr) {
    // Cleared first, so each early return below reads as a problem with the report and not with
    // the disk.
    if (writeRefused)
        *writeRefused = false;
    QFile in(reportPath);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = in.readAll();
    // The first line is the header and the rest is the body. No line break gives -1 and an empty
    // first line gives 0; neither can be a report.
    const qsizetype nl = all.indexOf('\n');
    if (nl <= 0)
        return {};
    bool okHeader = false, okBody = false;
    const QJsonObject header = parseObject(all.left(nl), &okHeader);
    const QJsonObject body = parseObject(all.mid(nl + 1), &okBody);
    // A report cut off in mid-write fails here because its body is not complete JSON. The caller
    // tells it from a broken one by its age.
    if (!okHeader || !okBody)
        return {};

    const QJsonValue appName = header.value(QStringLiteral("app_name"));
    // `app_name` is preferred, and `name` is used when that is missing or not a string.
    const QString name = appName.isString() ? appName.toString() : header.value(QStringLiteral("name")).toString();
    if (!isOwnAppName(name))
        return {};

    QString ts = header.value(QStringLiteral("timestamp")).toString();
    // Drops fractions and the zone: "2026-01-02 03:04:05.00 +0000" becomes "2026-01-02 03:04:05".
    // The time is kept as the report states it, without conversion.
    if (ts.size() >= 20)
        ts.truncate(19);
    // The stamp becomes the file name: only a plain date and time may, never path parts.
    static const QRegularExpression kStamp(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}[ T][0-9]{2}:[0-9]{2}:[0-9]{2}$"));
    if (ts.size() != 19 || !kStamp.match(ts).hasMatch())
        return {};
    // The pattern has ensured that position 10 is the blank or "T" between date and time. `ts`
    // keeps its colons for the text, while `stamp` gets dashes, giving
    // "crash-2026-01-02T03-04-05.log", the same form the in-process handlers use.
    ts[10] = QLatin1Char('T');
    QString stamp = ts;
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    const QString target = targetDir + QStringLiteral("/crash-") + stamp + QStringLiteral(".log");
    // A crash file for that second, from the in-process handlers or an earlier import, is left
    // alone, so a crash both of them caught is not stored twice. The report then counts as not
    // imported.
    if (QFileInfo::exists(target))
        return {};

    QStringList lines;
    // The first three lines follow the order and labels of the in-process header.
    lines << QStringLiteral("Quorvane Ravoziv crash report") << QStringLiteral("timestamp: ") + ts
          << QStringLiteral("reason: ") + reasonOf(body)
          << QStringLiteral("version: ") + header.value(QStringLiteral("app_version")).toString()
          << QStringLiteral("os: ") + header.value(QStringLiteral("os_version")).toString() + QLatin1Char(' ') +
                 body.value(QStringLiteral("cpuType")).toString()
          << QStringLiteral("source: macOS crash report ") + QFileInfo(reportPath).fileName()
          << QStringLiteral("stack (faulting thread):");
    lines << stackOf(body);
    QString text = lines.join(QLatin1Char('\n'));
    text += QLatin1Char('\n');

    // Written aside and renamed into place whole: a crash file cut short by a full disk would
    // stand for the crash, be uploaded as it is, and keep the report from being tried again.
    // Reports name paths under the user's home folder; crash files never carry the login.
    if (!writeStoredFileDurably(target, QByteArray::fromStdString(crash::maskUserName(text.toStdString())),
                                nullptr)) {
        if (writeRefused)
            *writeRefused = true;
        return {};
    }
    // A path is returned only once the file is in place, so callers take a non-empty result as
    // success.
    return target;
}

} // namespace

// Leaves out the write flag, so an empty result here does not tell a bad report from a refused
// write.
QString importIpsFileForTesting(const QString& reportPath, const QString& targetDir) {
    return importOneIps(reportPath, targetDir);
}

int crashReportSelfTest(const QString& scratchDir) {
    int failures = 0;
    // Counts a failure and goes on, so one run reports on every check.
    auto check = [&failures](const char* name, bool ok) {
        std::fprintf(stderr, "crashreport: %-58s %s\n", name, ok ? "PASS" : "FAIL");
        if (!ok)
            ++failures;
    };
    // Deletes the folder with all its contents, here and again at the end, so `scratchDir` must be
    // a folder used for nothing else.
    QDir(scratchDir).removeRecursively();
    const QString reports = scratchDir + QStringLiteral("/reports");
    // Not created here: the first check passes only if writing the crash file makes the folder.
    const QString store = scratchDir + QStringLiteral("/store");
    QDir().mkpath(reports);
    const QString sample = reports + QStringLiteral("/quorvane-ravoziv-selftest.ips");
    {
        // The inner block closes the file, and so flushes it, before the import below opens it.
        QFile f(sample);
        if (f.open(QIODevice::WriteOnly))
            f.write("{\"app_name\":\"quorvane-ravoziv\",\"timestamp\":\"2026-01-02 03:04:05.00 +0000\"}\n"
                    "{\"exception\":{\"type\":\"EXC_BAD_ACCESS\",\"signal\":\"SIGSEGV\"}}\n");
    }
    const QString written = importOneIps(sample, store);
    check("a report of this application becomes a crash file",
          written == store + QStringLiteral("/crash-2026-01-02T03-04-05.log"));
    QFile crash(written);
    // A failed conversion leaves the path empty; the text is then empty too and the next check
    // fails without a read.
    const bool readable = !written.isEmpty() && crash.open(QIODevice::ReadOnly);
    const QByteArray text = readable ? crash.readAll() : QByteArray();
    check("the crash file names the reason", text.contains("reason: EXC_BAD_ACCESS (SIGSEGV)\n"));
    // The second call finds the crash file of the first one and returns an empty path.
    check("the same report is converted only once", importOneIps(sample, store).isEmpty());
    const QString logs = crashLogDir();
    // Tests the real crash folder, not the scratch one, and creates it if it is absent.
    check("the crash store folder can be created", QDir().mkpath(logs) && QFileInfo(logs).isWritable());
    QDir(scratchDir).removeRecursively();
    return failures;
}

QString platformCrashReportDir() { return QDir::homePath() + QStringLiteral("/Library/Logs/DiagnosticReports"); }

int importPlatformCrashReports() {
    const QDir dir(platformCrashReportDir());
    if (!dir.exists())
        return 0;
    QStringList memory = livesettings::value(QString::fromLatin1(kSettingsKey)).toStringList();
    // Reports last changed more than 30 days ago are left out of the pass.
    const QDateTime cutoff = QDateTime::currentDateTime().addDays(-30);

    QStringList patterns;
    for (const QString& p : appNamePrefixes())
        patterns << p + QStringLiteral("*.ips");
    // `QDir::Time` sorts the newest first. The loop below depends on that order when it stops at
    // the first report past the cutoff.
    const QFileInfoList files = dir.entryInfoList(patterns, QDir::Files, QDir::Time);

    int written = 0;
    const QString target = crashLogDir();
    const QDateTime settled = QDateTime::currentDateTime().addSecs(-kSettlingSecs);
    for (const QFileInfo& fi : files) {
        if (fi.lastModified() < cutoff)
            break;
        const QString fileName = fi.fileName();
        if (memory.contains(fileName))
            continue;
        // Remembered before the attempt. The two branches that want another try take the name off
        // again with `removeLast`, which is right only as long as nothing else is appended in
        // between.
        memory << fileName;
        bool writeRefused = false;
        const QString path = importOneIps(fi.absoluteFilePath(), target, &writeRefused);
        if (!path.isEmpty()) {
            logFormatted(LogLevel::Warn, "imported macOS crash report {} -> {}", fileName.toStdString(),
                         path.toStdString());
            ++written;
        } else if (writeRefused) {
            // The report is sound and just the write failed, so its name is forgotten whatever its
            // age.
            memory.removeLast();
            logFormatted(LogLevel::Warn,
                         "macOS crash report {} not imported yet: its crash file could not be written in {} (is "
                         "the disk full?); the next start tries it again",
                         fileName.toStdString(), target.toStdString());
        } else if (fi.lastModified() > settled) {
            // Remembered now, a report still being written would be lost with its crash.
            memory.removeLast();
            logFormatted(LogLevel::Info,
                         "macOS crash report {} not imported yet (it may still be being written); the next start "
                         "tries it again",
                         fileName.toStdString());
        } else {
            // The name stays remembered: a report unchanged for ten minutes that still gives
            // nothing will not change, and trying it at each start would only repeat this line.
            // One changed five minutes ago takes the branch above instead.
            logFormatted(LogLevel::Info, "macOS crash report {} not imported (unparseable or already present)",
                         fileName.toStdString());
        }
    }
    // Drops names from the front of the list, those remembered longest. Should such a report be
    // met again, its existing crash file stops a second conversion.
    while (memory.size() > kMaxRemembered)
        memory.removeFirst();
    // Saved once after the loop, so a pass that is interrupted remembers none of its names; the
    // files it did write are then recognised by their presence.
    livesettings::write(QString::fromLatin1(kSettingsKey), memory);
    return written;
}

} // namespace quorvane
