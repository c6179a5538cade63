/*
 * Stores one evaluation run, with its list of windows and the index of the next one, as a single
 * JSON file, and reads it back. keepEval replaces whatever was kept before; keptEval checks the
 * file's kind and version, rebuilds the run field by field and returns it only if it is still
 * running and has a window to go on with. The two share no state but the file, so a key renamed in
 * one must be renamed in the other. forgetKeptEval deletes the file.
 */
#include "film/KeptEval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

#include "journal/gallery/EvalRun.h"
#include "core/StoredFile.h"

namespace quorvane {

namespace {

const QLatin1String kKeptSchema("quorvane.eval-run");
// The reader accepts this exact number only, so raising it also turns away runs kept under the
// earlier one.
constexpr int kKeptVersion = 1;
// A run holds a few sessions; a file far larger than any run is not one.
constexpr qint64 kKeptMaxBytes = 4 * 1024 * 1024;

// A missing value or one of another type, such as the string "12", gives the fallback, and so does
// a number that is not finite. This keeps NaN and infinity out of the run's money fields.
double finiteOr(const QJsonValue& v, double fallback) {
    const double d = v.toDouble(fallback);
    return std::isfinite(d) ? d : fallback;
}

// The daily-limit flag is stored under "locked", and dayOf reads it by that key.
QJsonObject dayJson(const EvalDay& d) {
    return {{"label", d.label},         {"pnl", d.pnl},     {"closeEquity", d.closeEquity}, {"floor", d.floor},
            {"lowEquity", d.lowEquity}, {"fills", d.fills}, {"locked", d.hitDailyLimit}};
}

EvalDay dayOf(const QJsonObject& o) {
    EvalDay d;
    d.label = o.value("label").toString();
    d.pnl = finiteOr(o.value("pnl"), 0);
    d.closeEquity = finiteOr(o.value("closeEquity"), 0);
    d.floor = finiteOr(o.value("floor"), 0);
    d.lowEquity = finiteOr(o.value("lowEquity"), 0);
    d.fills = o.value("fills").toInt();
    d.hitDailyLimit = o.value("locked").toBool();
    return d;
}

} // namespace

QString keptEvalPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/eval-run.json");
}

// Without a run this returns false and leaves the error text untouched; the reason is filled in
// only when the file could not be written.
bool keepEval(const KeptEval& kept, QString* error) {
    if (!kept.run)
        return false;
    const EvalRun& run = *kept.run;
    const EvalRules& r = run.rules;
    QJsonArray days;
    for (const EvalDay& d : run.days)
        days.append(dayJson(d));
    QJsonArray events;
    // JSON numbers are read back as doubles, which hold whole numbers exactly up to 2^53, so times
    // in milliseconds survive the round trip.
    for (const EvalEvent& e : run.events)
        events.append(QJsonObject{{"time", double(e.time)},
                                  {"session", e.session},
                                  {"text", e.text},
                                  {"alarm", e.alarm},
                                  {"sessionStart", e.sessionStart}});
    QJsonArray windows;
    // Each window becomes a two-element array, start first. Its position matters: labels and the
    // next index refer to windows by it.
    for (const auto& [from, to] : kept.windows)
        windows.append(QJsonArray{double(from), double(to)});
    const QJsonObject doc{
        {"schema", kKeptSchema},
        {"version", kKeptVersion},
        {"symbol", kept.symbol},
        {"rules",
         QJsonObject{{"name", r.name},
                     {"startBalance", r.startBalance},
                     {"profitTarget", r.profitTarget},
                     {"dailyLossLimit", r.dailyLossLimit},
                     {"dailyLossFails", r.dailyLossFails},
                     {"trailingDrawdown", r.trailingDrawdown},
                     {"trailingIntraday", r.trailingIntraday},
                     {"maxContracts", r.maxContracts},
                     {"minDays", r.minDays},
                     {"sessions", r.sessions}}},
        {"multiplier", run.multiplier},
        {"realized", run.realized},
        {"peakEquity", run.peakEquity},
        {"session", run.session},
        {"targetReported", run.targetReported},
        {"daysTraded", run.daysTraded},
        {"outcome", run.outcome},
        {"resultText", run.resultText},
        {"days", days},
        {"events", events},
        {"windows", windows},
        {"labels", QJsonArray::fromStringList(kept.labels)},
        {"next", kept.next},
    };
    const QString path = keptEvalPath();
    // The application's data folder may not exist yet, and QSaveFile does not create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(doc).toJson(QJsonDocument::Compact);
    // The steps run in order and stop at the first failure. After a failed open or a short write
    // nothing is committed, and QSaveFile then leaves the previously kept run in place.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && commitWhole(file))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

std::optional<KeptEval> keptEval() {
    QFile file(keptEvalPath());
    // The size is tested before reading, so an oversized file is never loaded into memory. A
    // missing file has size 0, passes that test and is turned away by the open.
    if (file.size() > kKeptMaxBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Text that does not parse yields an empty object, which then fails the schema test, so broken
    // JSON needs no branch of its own.
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    // A file of another kind, or one a newer build wrote, is left as it is and not offered.
    if (o.value("schema").toString() != kKeptSchema || o.value("version").toInt() != kKeptVersion)
        return std::nullopt;
    const QJsonObject ro = o.value("rules").toObject();
    EvalRules rules;
    rules.name = ro.value("name").toString();
    rules.startBalance = finiteOr(ro.value("startBalance"), 0);
    rules.profitTarget = finiteOr(ro.value("profitTarget"), 0);
    rules.dailyLossLimit = finiteOr(ro.value("dailyLossLimit"), 0);
    rules.dailyLossFails = ro.value("dailyLossFails").toBool();
    rules.trailingDrawdown = finiteOr(ro.value("trailingDrawdown"), 0);
    rules.trailingIntraday = ro.value("trailingIntraday").toBool();
    rules.maxContracts = ro.value("maxContracts").toInt();
    rules.minDays = ro.value("minDays").toInt();
    rules.sessions = ro.value("sessions").toInt();
    KeptEval kept;
    kept.symbol = o.value("symbol").toString().trimmed().toUpper();
    for (const QJsonValue& w : o.value("windows").toArray()) {
        const QJsonArray pair = w.toArray();
        // A pair with too few elements reads as zeros but is still appended, which keeps later
        // windows lined up with their labels.
        kept.windows.append({qint64(finiteOr(pair.at(0), 0)), qint64(finiteOr(pair.at(1), 0))});
    }
    for (const QJsonValue& l : o.value("labels").toArray())
        kept.labels.append(l.toString());
    // The fallback of -1 makes a missing index fail the range test below instead of restarting the
    // run at window 0.
    kept.next = o.value("next").toInt(-1);
    // With five windows the index may be 0 to 4; 5 would mean that none is left to play. Equal
    // list sizes let the same index serve windows and labels.
    if (kept.symbol.isEmpty() || rules.sessions < 1 || kept.windows.isEmpty() ||
        kept.windows.size() != kept.labels.size() || kept.next < 0 || kept.next >= kept.windows.size())
        return std::nullopt;
    auto run = std::make_shared<EvalRun>(rules, finiteOr(o.value("multiplier"), 1));
    run->realized = finiteOr(o.value("realized"), 0);
    // A missing peak falls back to the starting balance, not to zero as the realized amount does.
    run->peakEquity = finiteOr(o.value("peakEquity"), rules.startBalance);
    run->session = o.value("session").toInt();
    run->targetReported = o.value("targetReported").toBool();
    run->daysTraded = o.value("daysTraded").toInt();
    run->outcome = o.value("outcome").toInt();
    run->resultText = o.value("resultText").toString();
    for (const QJsonValue& d : o.value("days").toArray())
        run->days.append(dayOf(d.toObject()));
    for (const QJsonValue& v : o.value("events").toArray()) {
        const QJsonObject e = v.toObject();
        // The values are matched to the fields by position. The last two are both booleans, so
        // swapping them would still compile.
        run->events.append(EvalEvent{qint64(finiteOr(e.value("time"), 0)), e.value("session").toInt(),
                                     e.value("text").toString(), e.value("alarm").toBool(),
                                     e.value("sessionStart").toBool()});
    }
    // A run with a final outcome is not resumed, nor is one whose session count is used up: with
    // five sessions, 5 is already past the end.
    if (run->outcome != EvalRun::Running || run->session >= rules.sessions)
        return std::nullopt;
    // Set after the last check, so a returned value always carries a run.
    kept.run = std::move(run);
    return kept;
}

// Removing a file that is not there merely fails, and the result is ignored, so this may be called
// when nothing is kept.
void forgetKeptEval() { QFile::remove(keptEvalPath()); }

} // namespace quorvane
