/*
 * Formats a scenario's summary line and sends lines to their outputs. The path from
 * perfScenarioOutputPath is what perfScenarioEmit expects, an empty one meaning no file. The
 * run-once flag is the sole state kept here.
 */
#include "chart/perf/ChartPerfScenarios.h"

#include <QFile>

#include <atomic>
#include <cstdio>

#include "chart/perf/ChartFrameStats.h"
#include "core/Logging.h"

namespace quorvane {

QString perfScenarioLine(const char* name, int64_t durationMs, uint64_t events, const ChartFrameStats& s,
                         PerfScenarioCounters c) {
    const auto ms = [](double ns) { return ns / 1000000.0; };
    // An average over the whole scenario, unlike the windowed rate in the statistics: 90 paints in
    // 3000 ms give 30. The lower bound of 1 avoids dividing by zero.
    const double fps = double(s.paints) * 1000.0 / double(std::max<int64_t>(durationMs, 1));
    char buf[768];
    std::snprintf(buf, sizeof buf,
                  "QUORVANE_PERF scenario=%s dur=%lldms events=%llu paints=%llu draws=%llu blits=%llu layerRec=%llu "
                  "imgRaster=%llu studyCompute=%llu updates=%llu idleTicks=%llu chromeHit=%llu chromeMiss=%llu "
                  "geomMs=%.1f recMs=%.1f rastMs=%.1f blitMs=%.1f sgridMs=%.1f slayerMs=%.1f soverMs=%.1f "
                  "schromeMs=%.1f sdynMs=%.1f p50=%.2fms p95=%.2fms jitter=%.2fms fps=%.1f",
                  name, (long long)durationMs, (unsigned long long)events, (unsigned long long)s.paints,
                  (unsigned long long)s.draws, (unsigned long long)s.blits, (unsigned long long)s.layerRec,
                  (unsigned long long)s.imgRaster, (unsigned long long)s.studyCompute,
                  (unsigned long long)c.updates, (unsigned long long)c.idleTicks, (unsigned long long)s.chromeHit,
                  (unsigned long long)s.chromeMiss, ms(s.geometryNs), ms(s.recordNs), ms(s.rasterNs), ms(s.blitNs),
                  ms(s.gridNs), ms(s.layerNs), ms(s.overlayNs), ms(s.chromeNs), ms(s.dynamicNs), s.percentile(50),
                  s.percentile(95), s.jitterMs(), fps);
    return QString::fromUtf8(buf);
}

QString perfScenarioOutputPath(const QString& value) {
    // A plain value such as "1" starts the script without a file.
    return value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\')) ? value : QString();
}

void perfScenarioEmit(const QString& line, const QString& path, bool warn, bool toFile) {
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    logFormatted(warn ? LogLevel::Warn : LogLevel::Info, "{}", bytes.toStdString());
    if (!toFile || path.isEmpty())
        return;
    // Opened in append mode for each line, so earlier runs are kept and lines already written
    // survive a later abort.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(bytes + '\n');
}

bool claimPerfScenarioRun() {
    static std::atomic<bool> ran{false};
    // exchange returns the old value in one atomic step, so just one caller gets true even when
    // two threads race.
    return !ran.exchange(true);
}

} // namespace quorvane
