// Both file-writing runs print nothing on the standard streams: their whole report is the file,
// joined by line feeds with a final one, in the working folder.
#include "app/switches/PanelMeasureSwitches.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/switches/GateTestPanel.h"
#include "app/switches/SelfTestSwitch.h"
#include "app/switches/SoakPanel.h"
#include "app/switches/TestPanel.h"
#include "data/SnapshotStore.h"
#include "selftest/HarnessCheckPrinter.h"
#include "shell/CumulativeFillTracker.h"

namespace quorvane::switches {

namespace {

// Checks that a cached panel repaints its content only when marked or resized, that a gated panel
// stops recomputing while hidden, and that long painting and construction do not grow the
// process's memory. The cache and leak runs gather lines in a CollectedReport and write it once at
// the end; the gate run reports through a printer. The first two memory phases warm up, read a
// base, repeat the work and pass both readings to memoryVerdict, and a third holds memory on
// purpose to prove that the probe sees growth. The last phase fills the shared SnapshotStore and
// empties it before and after.
constexpr int64_t kLeakLineKb = 16384;

// The collected lines of a run whose report is a file: "PASS|FAIL <label>" per check.
struct CollectedReport {
    QStringList lines;
    int failures = 0;

    void check(bool pass, const QString& label) {
        if (!pass)
            ++failures;
        lines.append((pass ? QStringLiteral("PASS ") : QStringLiteral("FAIL ")) + label);
    }
    QString verdictWord() const { return failures == 0 ? QStringLiteral("ALL PASS") : QStringLiteral("FAILED"); }
    void write(const QString& fileName) const {
        QFile file(QDir::current().filePath(fileName));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            file.write((lines.join(u'\n') + u'\n').toUtf8());
    }
};

// The red channel of the pixel at (10, 10), or of the last pixel of a smaller picture.
int redAt10(const QPixmap& grab) {
    const QImage image = grab.toImage();
    // -1 lies outside the 0 to 255 of a colour channel, so a failed grab cannot match an expected
    // red.
    if (image.isNull())
        return -1;
    // A 100 by 80 picture is read at (10, 10), a 5 by 5 one at (4, 4), which keeps the access
    // inside the image.
    return qRed(image.pixel(std::min(10, image.width() - 1), std::min(10, image.height() - 1)));
}

// A phase passes when its growth is on the side of the line it expects. A base of 0 is no
// reading: that passes a phase that wants no leak, and fails the one that must see a leak,
// because a probe that reads nothing proves nothing.
// The process's private memory once the allocator has handed its free pages back: otherwise the
// pages freed by an earlier phase stay counted in a base and are reused by the next one, and a
// deliberate leak could show as half its size (or a freed one not at all).
int64_t settledPrivateKb() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return processPrivateBytesKb();
}

// Growth is end minus base, judged against 16384 KB, which is 16 MB; growth of exactly that much
// still counts as no leak. A base of 100000 and an end of 110000 grow by 10000, which passes a
// phase that wants no leak and fails one that wants it. The line is added here and not through
// check(), since it carries the readings after the label.
void memoryVerdict(CollectedReport& report, const QString& label, int64_t base, int64_t end, bool leakWanted) {
    const int64_t grow = end - base;
    bool pass = true;
    if (base == 0)
        pass = !leakWanted;
    else if (leakWanted)
        pass = grow > kLeakLineKb;
    else
        pass = grow <= kLeakLineKb;
    if (!pass)
        ++report.failures;
    report.lines.append(QStringLiteral("%1 %2: base=%3KB end=%4KB grow=%5KB (want %6)")
                            .arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"), label)
                            .arg(base)
                            .arg(end)
                            .arg(grow)
                            .arg(leakWanted ? QStringLiteral("LEAK-DETECTED") : QStringLiteral("no-leak")));
}

void snapshotStoreLru(CollectedReport& report) {
    SnapshotStore& store = SnapshotStore::instance();
    // Entries from earlier work would count towards the capacity and shift which keys are dropped.
    store.clear();
    const QByteArray chart = R"({"ohlc":[{"time":1752624000,"open":1,"high":2,"low":0.5,"close":1.5,"volume":100}]})";
    bool ingest = store.ingestChartJson(QStringLiteral("KEEPME"), QStringLiteral("1m"), chart);
    // With KEEPME this makes 61 chart keys. If entries are dropped by count, least recently used
    // first, the checks hold together for a capacity from 31 to 60: KEEPME must outlast the 30
    // keys that follow its read, and SOAK0 must still be pushed out. Keep this in mind when
    // changing the capacity or the loop.
    for (int i = 0; i < 60; ++i) {
        // `ingest` stands last so that the call is always made; placed first, one failure would
        // short-circuit the calls after it.
        ingest = store.ingestChartJson(QStringLiteral("SOAK%1").arg(i), QStringLiteral("1m"), chart) && ingest;
        // Read after the thirtieth: the read keeps the first-ingested key recent.
        if (i == 29)
            ingest = !store.rawChartJson(QStringLiteral("KEEPME"), QStringLiteral("1m")).isEmpty() && ingest;
    }
    // Of twenty keys each, the first must be gone and the last still present, so these two stores
    // must hold fewer than twenty entries.
    for (int i = 0; i < 20; ++i) {
        ingest =
            store.ingestOptionsChainJson(QStringLiteral("CH%1").arg(i), R"({"entries":[{"strike":100}]})") && ingest;
        ingest =
            store.ingestTimeSalesJson(QStringLiteral("TS%1").arg(i), R"({"prints":[{"ts":1,"p":1,"s":1,"side":0}]})") &&
            ingest;
    }
    const int keys = store.chartKeyCount();
    const bool fresh = !store.rawChartJson(QStringLiteral("SOAK59"), QStringLiteral("1m")).isEmpty();
    const bool readKept = !store.rawChartJson(QStringLiteral("KEEPME"), QStringLiteral("1m")).isEmpty();
    const bool coldGone = store.rawChartJson(QStringLiteral("SOAK0"), QStringLiteral("1m")).isEmpty();
    // The feed details of a dropped chart must go with it, or they would pile up behind keys that
    // no longer exist.
    const bool metaGone = !store.chartFeedMeta(QStringLiteral("SOAK0"), QStringLiteral("1m"));
    const bool chain = store.rawOptionsChainJson(QStringLiteral("CH0")).isEmpty() &&
                       !store.rawOptionsChainJson(QStringLiteral("CH19")).isEmpty();
    const bool tape = store.rawTimeSalesJson(QStringLiteral("TS0")).isEmpty() &&
                      !store.rawTimeSalesJson(QStringLiteral("TS19")).isEmpty();
    const bool pass =
        keys <= SnapshotStore::kChartCapacity && ingest && fresh && readKept && coldGone && metaGone && chain && tape;
    if (!pass)
        ++report.failures;
    report.lines.append(
        QStringLiteral("%1 L-D snapshot-store LRU: keys=%2 cap=%3 ingest=%4 fresh=%5 readkept=%6 coldgone=%7 meta=%8 "
                       "chain=%9 tape=%10")
            .arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
            .arg(keys)
            .arg(SnapshotStore::kChartCapacity)
            .arg(int(ingest))
            .arg(int(fresh))
            .arg(int(readKept))
            .arg(int(coldGone))
            .arg(int(metaGone))
            .arg(int(chain))
            .arg(int(tape)));
    store.clear();
}

} // namespace

// Text that is no number, and any number below 50, gives 400: "200" stays 200, while "49" and "x"
// become 400.
int leakSoakCycles(const QString& value) {
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok && n >= 50 ? n : 400;
}

// One eighth of the cycles but at least 50: 800 gives 100, and the default 400 gives 50. The
// switch at 408 makes no jump, as 408 / 8 is 51.
int leakSoakWarmup(int cycles) { return cycles >= 408 ? cycles / 8 : 50; }

// Follows one panel through paint, repaint, unmarked change, marked change and resize, reading its
// regeneration count and one red pixel, which is expected to equal `value`. Each step starts from
// the state the last one left, so the steps cannot be reordered.
int runPerfPanelTest(const SelfTestRun&) {
    CollectedReport report;
    TestPanel panel;
    panel.resize(100, 80);
    panel.value = 50;

    int red = redAt10(panel.grab());
    // The first paint may regenerate more than once, so later checks count from this number and
    // not from 1.
    const int first = panel.regenCount();
    report.lines.append(
        QStringLiteral("a: regen=%1 sz=%2x%3 red=%4").arg(first).arg(panel.width()).arg(panel.height()).arg(red));
    report.check(first >= 1, QStringLiteral("first-paint-regens"));
    report.check(red == 50, QStringLiteral("first-paint-content"));

    red = redAt10(panel.grab());
    report.lines.append(QStringLiteral("b: regen=%1 red=%2").arg(panel.regenCount()).arg(red));
    report.check(panel.regenCount() == first, QStringLiteral("no-change-repaint-does-not-regen"));
    report.check(red == 50, QStringLiteral("blit-matches-cache"));

    // Changed without marking: the picture must still show 50, which proves that the grab came
    // from the cache and was not painted anew.
    panel.value = 200;
    red = redAt10(panel.grab());
    report.lines.append(QStringLiteral("c: regen=%1 red=%2").arg(panel.regenCount()).arg(red));
    report.check(panel.regenCount() == first, QStringLiteral("unmarked-change-does-not-regen"));
    report.check(red == 50, QStringLiteral("stale-cache-held (retention proven)"));

    panel.markContentDirty();
    red = redAt10(panel.grab());
    report.lines.append(QStringLiteral("d: regen=%1 red=%2").arg(panel.regenCount()).arg(red));
    report.check(panel.regenCount() == first + 1, QStringLiteral("markContentDirty-regens-once"));
    report.check(red == 200, QStringLiteral("regen-shows-new-content"));

    panel.resize(120, 90);
    // The picture itself is not needed, only the regeneration it sets off. The count then stands
    // two above `first`, one for the mark and one for the resize.
    panel.grab();
    report.lines.append(QStringLiteral("after-resize: regen=%1").arg(panel.regenCount()));
    report.check(panel.regenCount() == first + 2, QStringLiteral("resize-regens"));

    report.lines.append(QStringLiteral("RESULT: %1 (%2 failure(s))").arg(report.verdictWord()).arg(report.failures));
    report.write(QStringLiteral("perfpanel_diag.txt"));
    return report.failures;
}

int runPanelGateTest(const SelfTestRun&) {
    // The value selects nothing here: no report file.
    HarnessCheckPrinter print(QStringLiteral("panelgate"), QString());
    GateTestPanel panel;
    panel.resize(200, 120);
    // Armed before the first show, so the panel has to begin paused.
    panel.arm(60000);
    print.check(!panel.gatedRecomputeActive(), QStringLiteral("hidden-at-arm->paused"));
    print.check(panel.recomputeCount == 0, QStringLiteral("no-recompute-while-hidden"));

    panel.show();
    QCoreApplication::processEvents();
    // Kept as the base for both later steps: hiding must leave the count equal to it, and showing
    // again must raise it.
    const int caughtUp = panel.recomputeCount;
    print.check(panel.gatedRecomputeActive(), QStringLiteral("shown->running"));
    print.check(caughtUp >= 1, QStringLiteral("catch-up-recompute-on-show (fresh, not stale)"));

    panel.hide();
    QCoreApplication::processEvents();
    print.check(!panel.gatedRecomputeActive(), QStringLiteral("hidden->paused (no off-screen recompute burn)"));
    print.check(panel.recomputeCount == caughtUp, QStringLiteral("no-recompute-tick-while-hidden"));

    panel.show();
    QCoreApplication::processEvents();
    print.check(panel.gatedRecomputeActive(), QStringLiteral("re-shown->running (resume)"));
    print.check(panel.recomputeCount > caughtUp,
                QStringLiteral("re-show catch-up recompute (resumes live, no stale freeze)"));
    print.line(print.prefixSummary());
    return print.exitCode();
}

// Each memory phase has its own scope, so its objects are gone before the next phase reads its
// base.
int runLeakSoak(const SelfTestRun& run) {
    const int cycles = leakSoakCycles(run.value);
    const int warmup = leakSoakWarmup(cycles);
    CollectedReport report;

    {
        SoakPanel panel;
        panel.resize(440, 360);
        // Brings caches and allocator pools to their steady level first; otherwise the cost of
        // first use would count as growth.
        for (int j = 0; j < warmup; ++j) {
            panel.value = j;
            panel.markContentDirty();
            panel.grab();
            panel.resize(440 + j % 8, 360 + (j / 8) % 8);
        }
        // Both readings are taken while the panel is alive, so its own memory cancels out.
        const int64_t base = settledPrivateKb();
        for (int j = 0; j < cycles; ++j) {
            panel.value = j;
            panel.markContentDirty();
            panel.grab();
            // The width changes on each step and the height on each sixteenth, giving 256 sizes: j
            // = 17 asks for 441 by 361. The panel therefore has to be painted at a new size on
            // each pass.
            panel.resize(440 + j % 16, 360 + (j / 16) % 16);
        }
        memoryVerdict(report, QStringLiteral("L-B repaint/resize"), base, settledPrivateKb(), false);
    }

    const auto constructAndDestroy = [](int j) {
        auto* panel = new SoakPanel;
        panel->resize(320, 240);
        panel->value = j;
        panel->grab();
        // Only posts the deletion. No event loop runs here, so the panel stays in memory until the
        // DeferredDelete events are sent by hand.
        panel->deleteLater();
    };
    for (int j = 0; j < warmup; ++j)
        constructAndDestroy(j);
    // The warm-up panels must be destroyed before the base is read; counted in it, they would hide
    // real growth.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        const int64_t base = settledPrivateKb();
        for (int j = 0; j < cycles; ++j) {
            constructAndDestroy(j);
            // Draining at j = 0, 32, 64 and so on keeps at most 32 panels waiting, so the peak
            // does not depend on the number of cycles.
            if (j % 32 == 0)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Takes the remainder: with 400 cycles the last drain in the loop is at 384, which leaves
        // 15 panels that would otherwise be read as a leak.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        memoryVerdict(report, QStringLiteral("L-A construct/destroy"), base, settledPrivateKb(), false);
    }

    {
        const int64_t base = settledPrivateKb();
        std::vector<std::unique_ptr<QPixmap>> kept;
        // At 32 bits a pixel, one picture takes 633600 bytes, about 619 KB. The smallest run of 50
        // then holds some 30900 KB and the full 80 some 49500 KB, both well over the leak line.
        // Smaller pictures or fewer of them could fall below it.
        for (int j = 0; j < std::min(cycles, 80); ++j) {
            kept.push_back(std::make_unique<QPixmap>(440, 360));
            // Writes each pixel, since memory that was reserved but not touched may not show in
            // the reading.
            kept.back()->fill(Qt::black);
        }
        // Has to be read inside this scope, while `kept` still owns the pictures.
        memoryVerdict(report, QStringLiteral("L-C deliberate-leak"), base, settledPrivateKb(), true);
    }

    snapshotStoreLru(report);

    report.lines.append(QStringLiteral("leaksoak: %1 (%2 failure(s))").arg(report.verdictWord()).arg(report.failures));
    report.write(QStringLiteral("leaksoak_result.txt"));
    return report.failures;
}

} // namespace quorvane::switches
