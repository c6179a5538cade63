// Each crash-import run writes its reports into a temporary folder of its own, so a second run
// never finds the first run's logs and its "imported before" check stays meaningful.
#include "app/switches/FixtureReaderSwitches.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <cstdio>

#include "app/switches/SelfTestSwitch.h"
#include "core/CrashReportImport.h"
#include "core/Theme.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessExit.h"
#include "selftest/HarnessSandbox.h"
#include "panels/CatalogEntries.h"
#include "panels/filings/EdgarSheetWindow.h"
#include "trading/panels/GexExpiriesWindow.h"

namespace quorvane::switches {

namespace {

// Writes a report as two JSON documents, the header on the first line and the body after it.
// Compact JSON holds no line breaks, so the first newline in the file is the border between the
// two. A file already at the path is replaced.
bool writeReport(const QString& path, const QJsonObject& header, const QJsonObject& body) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n' +
            QJsonDocument(body).toJson(QJsonDocument::Compact));
    return true;
}

// A path that can't be opened, the empty one included, gives a null string. An import that
// returned no path therefore shows up below as failed text checks and doesn't stop the run.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The cash close in New York on the New York date `days` after today.
int64_t newYorkCloseMs(int days) {
    // Days are added on the New York calendar and the close time is applied afterwards. A
    // daylight-saving change in between moves the UTC distance but not the wall-clock close, which
    // adding 24-hour blocks would get wrong.
    const QDate today = newYorkDate(fixedOrWallNowMs());
    return newYorkMs(today.addDays(days), regularCloseTime());
}

// Makes one row of a tape reply. An empty ticker or detail stays in the row as an empty string,
// which lets the sheet's fallbacks be tested.
QJsonObject filing(const char* date, const char* ticker, const char* company, const char* detail, bool isNew) {
    return {{"date", date}, {"ticker", ticker}, {"company", company}, {"detail", detail}, {"is_new", isNew}};
}

// Wraps the rows in the reply shape given to onSourceFetched. The total is taken from the rows
// themselves, so the two can't disagree in a fixture.
QByteArray tape(const QJsonArray& rows) {
    return QJsonDocument(QJsonObject{{"rows", rows}, {"total_count", rows.size()}}).toJson(QJsonDocument::Compact);
}

// A source that failed counts as settled just like one that answered, so a refused request ends
// the wait in runEdgarSheetTest early. An empty source list is settled at once.
bool everyTapeAnswered(const EdgarSheetWindow& sheet) {
    for (const EdgarSheetWindow::SourceState& s : sheet.sourceStates())
        if (!s.answered && !s.failed)
            return false;
    return true;
}

} // namespace

// Writes three small reports, imports them through importIpsFileForTesting and checks the logs
// that come out. Result lines are collected first, because the same block goes to both the report
// file and stderr at the end.
int runIpsImportTest(const SelfTestRun& run) {
    QStringList lines;
    int failures = 0;
    // Every check adds exactly one line, pass or fail, and a failure also raises the count that
    // becomes the exit code.
    const auto check = [&](bool pass, const char* label) {
        failures += pass ? 0 : 1;
        lines.append((pass ? QStringLiteral("PASS ") : QStringLiteral("FAIL ")) + QLatin1String(label));
    };
    // The base is tested on its own as well as the folder: given an empty template, QTemporaryDir
    // falls back to its default location and could still be valid.
    const QString base = usableTemporaryPath();
    QTemporaryDir dir(base.isEmpty() ? QString() : base + QStringLiteral("/quorvane-ipsimport-XXXXXX"));
    if (base.isEmpty() || !dir.isValid()) {
        std::fprintf(stderr, "ipsimport: no scratch folder under the temporary folder; refusing to run\n");
        // Leaves before any fixture is written, with a code for a missing sandbox in place of a
        // failure count.
        return harness::kExitSandboxUnavailable;
    }
    const QString segv = dir.filePath(QStringLiteral("quorvane-desktop-2026-09-10-065926.ips"));
    const QString dyld = dir.filePath(QStringLiteral("quorvane-desktop-2026-09-07-101500.ips"));
    const QString other = dir.filePath(QStringLiteral("SomethingElse-2026-09-07-101500.ips"));
    // Frame 0 carries a symbol and a symbolLocation of 20, so it must print as "+ 20". Frame 1 has
    // only an offset, 8192, which must print as 0x2000, and its imageIndex 1 picks the second
    // entry of usedImages, libskia.dylib. Changing the order of the images changes the expected
    // lines.
    writeReport(segv,
                QJsonObject{{"app_name", "quorvane-desktop"},
                            {"timestamp", "2026-09-10 06:59:26.00 +0200"},
                            {"app_version", "1.10.234"},
                            {"os_version", "macOS 26.4 (25E253)"},
                            {"bug_type", "309"}},
                QJsonObject{
                    {"cpuType", "ARM-64"},
                    {"exception", QJsonObject{{"type", "EXC_BAD_ACCESS"},
                                              {"signal", "SIGSEGV"},
                                              {"subtype", "KERN_PROTECTION_FAILURE at 0x000000016f2b7ff0"}}},
                    {"termination", QJsonObject{{"namespace", "SIGNAL"}, {"indicator", "Segmentation fault: 11"}}},
                    {"faultingThread", 0},
                    {"threads", QJsonArray{QJsonObject{
                                    {"frames", QJsonArray{QJsonObject{{"imageOffset", 4242},
                                                                      {"symbol", "quorvane::monoTypeface()"},
                                                                      {"symbolLocation", 20},
                                                                      {"imageIndex", 0}},
                                                          QJsonObject{{"imageOffset", 8192}, {"imageIndex", 1}}}}}}},
                    {"usedImages",
                     QJsonArray{QJsonObject{{"name", "quorvane-desktop"}}, QJsonObject{{"name", "libskia.dylib"}}}},
                });
    // This report has no exception, no frames and no image list. Its reason can only come from the
    // termination block: namespace, indicator, then the first entry of reasons.
    writeReport(
        dyld,
        QJsonObject{{"app_name", "quorvane-desktop"},
                    {"timestamp", "2026-09-07 10:15:00.00 -0500"},
                    {"app_version", "1.10.230"},
                    {"os_version", "macOS 14.6 (23G80)"}},
        QJsonObject{{"cpuType", "ARM-64"},
                    {"termination",
                     QJsonObject{{"namespace", "DYLD"},
                                 {"indicator", "Library missing"},
                                 {"reasons", QJsonArray{"Library not loaded: @rpath/QtCore.framework/Versions/A/QtCore",
                                                        "built for macOS 26.0 which is newer than running OS"}}}},
                    {"faultingThread", 0},
                    {"threads", QJsonArray{QJsonObject{{"frames", QJsonArray{}}}}}});
    // Differs from the other two in its app name, which is what should make the importer pass it
    // by.
    writeReport(other, QJsonObject{{"app_name", "SomethingElse"}, {"timestamp", "2026-09-07 10:15:00.00 -0500"}},
                QJsonObject{{"threads", QJsonArray{}}});

    const QString logs = dir.filePath(QStringLiteral("logs"));
    const QString segvLog = importIpsFileForTesting(segv, logs);
    const QString dyldLog = importIpsFileForTesting(dyld, logs);
    const QString otherLog = importIpsFileForTesting(other, logs);
    // The same report goes into the same folder a second time. This call has to stay after the
    // first import, since its expected empty result depends on the log that import left behind.
    const QString again = importIpsFileForTesting(segv, logs);
    // The logs are read after the repeated import, so the checks see the file as both calls left
    // it.
    const QString segvText = readText(segvLog);
    const QString dyldText = readText(dyldLog);

    // The expected name and timestamp keep the clock time written in the report, 06:59:26 at
    // +0200. A conversion to UTC would give 04:59:26 and fail both checks.
    check(segvLog.endsWith(QStringLiteral("crash-2026-09-10T06-59-26.log")), "segv-file-named-by-crash-time");
    check(segvText.contains(QStringLiteral("timestamp: 2026-09-10T06:59:26")), "segv-header-timestamp");
    check(segvText.contains(QStringLiteral("reason: EXC_BAD_ACCESS (SIGSEGV) KERN_PROTECTION_FAILURE")), "segv-reason");
    check(segvText.contains(QStringLiteral("  #00 quorvane-desktop quorvane::monoTypeface() + 20")),
          "segv-frame-symbol");
    check(segvText.contains(QStringLiteral("  #01 libskia.dylib +0x2000")), "segv-frame-offset");
    check(segvText.contains(QStringLiteral("version: 1.10.234")), "segv-version");
    check(dyldText.contains(QStringLiteral("reason: DYLD: Library missing: Library not loaded")), "dyld-reason");
    check(dyldText.contains(QStringLiteral("macOS 14.6")), "dyld-os");
    // An empty returned path is the importer's sign that no log was written, both for a foreign
    // app and for a repeated report.
    check(otherLog.isEmpty(), "other-app-ignored");
    check(again.isEmpty(), "second-import-is-a-no-op");
    // The summary has to follow the last check, as it freezes the count into text.
    lines.append(QStringLiteral("IPSIMPORTTEST fails=%1").arg(failures));

    const QByteArray block = (lines.join(u'\n') + u'\n').toUtf8();
    // The report file is optional: with an empty value the block goes to stderr alone. Text mode
    // turns line ends into the platform's own in the file.
    if (!run.value.isEmpty()) {
        QFile report(run.value);
        if (report.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            report.write(block);
    }
    std::fwrite(block.constData(), 1, static_cast<size_t>(block.size()), stderr);
    std::fflush(stderr);
    return failures;
}

// Tests the panel at two levels: first the static parser and label on the fixed reply, then a
// window fed the same bytes, whose rows are compared as text.
int runGexExpTest(const SelfTestRun& run) {
    HarnessCheckPrinter print(QStringLiteral("gexexp"), QString());
    // Real closes relative to the current New York date, because the 0DTE label depends on what
    // today is. Fixed dates would stop matching after a day.
    const int64_t today = newYorkCloseMs(0);
    const int64_t tomorrow = newYorkCloseMs(1);
    const int64_t later = newYorkCloseMs(24);
    // The expiries are listed out of order on purpose: 24 days out, today, tomorrow. The parser
    // has to sort them. Tomorrow's put wall and flip are null to test absent values. The times fit
    // a double exactly, being far below 2^53.
    const QJsonObject fixture{{"symbol", "ES"},
                              {"expiries", QJsonArray{QJsonObject{{"exp_ms", double(later)},
                                                                  {"net_gex", 2.1e9},
                                                                  {"share_pct", 46.7},
                                                                  {"call_wall", 6700},
                                                                  {"put_wall", 6500},
                                                                  {"flip", 6590.25}},
                                                      QJsonObject{{"exp_ms", double(today)},
                                                                  {"net_gex", 1.2e9},
                                                                  {"share_pct", 41.3},
                                                                  {"call_wall", 6650},
                                                                  {"put_wall", 6580},
                                                                  {"flip", 6610.5}},
                                                      QJsonObject{{"exp_ms", double(tomorrow)},
                                                                  {"net_gex", -3e8},
                                                                  {"share_pct", 12.0},
                                                                  {"call_wall", 6700},
                                                                  {"put_wall", QJsonValue::Null},
                                                                  {"flip", QJsonValue::Null}}}}};
    const QByteArray reply = QJsonDocument(fixture).toJson(QJsonDocument::Compact);

    const QList<GexExpiriesWindow::Expiry> parsed = GexExpiriesWindow::parseExpiries(reply);
    // The size is tested first, then each neighbouring pair must rise strictly, so two equal
    // expiry times would fail as well.
    bool ordered = parsed.size() == 3;
    for (int i = 1; ordered && i < parsed.size(); ++i)
        ordered = parsed.at(i - 1).exp_ms < parsed.at(i).exp_ms;
    print.check(ordered, QStringLiteral("three expiries, nearest first"));
    // Comes from the same clock as newYorkCloseMs, so a fixed test clock moves the fixture and the
    // label together.
    const int64_t now = fixedOrWallNowMs();
    // The guard keeps at(0) from being reached on an empty list; a parser that returns nothing
    // then fails the check and the run goes on.
    const QString todayLabel = parsed.isEmpty() ? QString() : GexExpiriesWindow::expiryLabel(parsed.at(0).exp_ms, now);
    print.check(todayLabel.endsWith(QStringLiteral("0DTE")),
                QStringLiteral("today's expiry is named 0DTE: ") + todayLabel);
    print.check(parsed.size() > 1 &&
                    !GexExpiriesWindow::expiryLabel(parsed.at(1).exp_ms, now).contains(QStringLiteral("0DTE")),
                QStringLiteral("tomorrow's is not"));

    GexExpiriesWindow window;
    // The reply is handed straight to the handler, so this window's rows depend on the fixture and
    // not on a server.
    window.onFetched(reply);
    // Row 1 is tomorrow's after sorting. Its nulls must read "PW -" and "FLIP -", and its negative
    // net gamma must give a lone "-" in a column of its own.
    const QStringList rows = window.rowsForTest();
    const QString second = rows.size() > 1 ? rows.at(1) : QString();
    print.check(rows.size() == 3 && second.contains(QStringLiteral("PW -")) &&
                    second.contains(QStringLiteral("FLIP -")) && second.contains(QStringLiteral("| - |")),
                QStringLiteral("a wall or flip the book lacks reads as absent, a short book as -: ") + second);
    // Row 0 is today's. The wire values 6650 and 6610.5 must come out with two decimals, as
    // 6650.00 and 6610.50.
    const QString first = rows.isEmpty() ? QString() : rows.at(0);
    print.check(first.contains(QStringLiteral("CW 6650.00")) && first.contains(QStringLiteral("FLIP 6610.50")),
                QStringLiteral("prices at the symbol's own tick precision: ") + first);
    // A fresh window gets valid JSON that has no "expiries" key, so rows left from the first reply
    // can't hide the result.
    GexExpiriesWindow empty;
    empty.onFetched(R"({"symbol":"ES","levels":[]})");
    print.check(empty.rowsForTest().isEmpty(), QStringLiteral("no expiries on the wire: nothing invented"));

    // The picture comes after the checks and adds a line only when saving fails, so a good run
    // prints the same checks with or without it.
    if (run.value.endsWith(QLatin1String(".png"))) {
        applyDarkTheme(run.app);
        window.resize(560, 260);
        window.show();
        // No event loop runs here, so the events behind showing and painting are worked off by
        // hand before the grab.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        if (!window.grab().save(run.value))
            print.check(false, QStringLiteral("could not write %1").arg(run.value));
    }
    print.line(print.failsSummary(QStringLiteral("GEXEXPTEST")));
    return print.exitCode();
}

// Drives one sheet through a sequence of answers, view changes and failures. Each check builds on
// the state the earlier steps left, so the steps can't be reordered on their own.
int runEdgarSheetTest(const SelfTestRun& run) {
    HarnessCheckPrinter print(QStringLiteral("edgarsheet"), QString());
    // The last number puts a source in a view group: 0 for CATALYSTS, 1 for DISTRESS. Since
    // setView(0) shows everything, group 0 is reached with setView(1) and group 1 with setView(2).
    const QList<EdgarSheetSource> sources{{QStringLiteral("BUYBACKS"), QStringLiteral("/api/panels/__harness_a"), 0},
                                          {QStringLiteral("SPIN-OFFS"), QStringLiteral("/api/panels/__harness_b"), 0},
                                          {QStringLiteral("GOING CONCERN"), QStringLiteral("/api/panels/__harness_c"), 1}};
    const QStringList views{QStringLiteral("CATALYSTS"), QStringLiteral("DISTRESS")};
    EdgarSheetWindow sheet(nullptr, QStringLiteral("FILINGS RADAR"), sources, views, QStringLiteral("footer"));
    print.check(sheet.statusForTest() == QLatin1String("OFFLINE") && sheet.rowsForTest().isEmpty(),
                QStringLiteral("nothing answered yet: OFFLINE, no rows"));

    // Two of the three sources answer here. The third stays silent until later, so the counts and
    // the status can be checked with one tape missing.
    sheet.onSourceFetched(0, tape({filing("2026-09-21", "AAPL", "Apple", "$90B repurchase", true),
                                   filing("2026-09-18", "MSFT", "Microsoft", "", false)}));
    sheet.onSourceFetched(1, tape({filing("2026-09-22", "", "Holdco Inc", "separation of the energy unit", true),
                                   filing("2026-09-21", "XYZ", "XYZ Corp", "spin-off record date", true)}));
    QStringList rows = sheet.rowsForTest();
    // On the shared date, 2026-09-21, AAPL must come before XYZ because BUYBACKS is source 0 and
    // SPIN-OFFS is source 1. The Holdco row has no ticker and must show "-" in its place.
    const bool merged = rows.size() == 4 && rows.at(0).startsWith(QStringLiteral("2026-09-22 | SPIN-OFFS | - | NEW")) &&
                        rows.at(1).startsWith(QStringLiteral("2026-09-21 | BUYBACKS | AAPL")) &&
                        rows.at(2).startsWith(QStringLiteral("2026-09-21 | SPIN-OFFS | XYZ")) &&
                        rows.at(3).contains(QStringLiteral("| MSFT | AMD | Microsoft"));
    print.check(merged, QStringLiteral("merged newest first, same day in tape order, empty detail falls back to the "
                                       "company: ") +
                            rows.join(QStringLiteral(" // ")));
    const QString counts = sheet.countsLine();
    print.check(counts == QStringLiteral("BUYBACKS 2 \u00b7 SPIN-OFFS 2 \u00b7 GOING CONCERN -"),
                QStringLiteral("a tape that never answered is '-', not 0: ") + counts);
    print.check(sheet.statusForTest() == QLatin1String("2/3 FEEDS"),
                QStringLiteral("two of three up: ") + sheet.statusForTest());

    // The last silent source answers, which makes 2 + 2 + 1 = 5 rows and turns the status to LIVE.
    sheet.onSourceFetched(2, tape({filing("2026-09-20", "DOOM", "Doom Co", "substantial doubt", true)}));
    print.check(sheet.statusForTest() == QLatin1String("LIVE") && sheet.rowsForTest().size() == 5,
                QStringLiteral("all three up: LIVE, five rows"));
    sheet.setView(2);
    rows = sheet.rowsForTest();
    print.check(rows.size() == 1 && rows.at(0).contains(QStringLiteral("GOING CONCERN | DOOM")),
                QStringLiteral("view 2 = DISTRESS only: ") + rows.join(QStringLiteral(" // ")));
    sheet.setView(1);
    print.check(sheet.rowsForTest().size() == 4, QStringLiteral("view 1 = CATALYSTS only (4 rows)"));
    // There are two named views, so 9 is held to 2 and the single DISTRESS row shows again.
    sheet.setView(9);
    print.check(sheet.rowsForTest().size() == 1, QStringLiteral("a view past the last clamps to the last"));
    // Back to the view of all tapes before the failures, so the five-row checks below cover every
    // source.
    sheet.setView(0);
    sheet.onSourceFailed(0, QStringLiteral("timeout"));
    print.check(sheet.statusForTest() == QLatin1String("2/3 FEEDS") && sheet.rowsForTest().size() == 5,
                QStringLiteral("a tape that drops keeps its last rows and counts as down"));
    // Source 0 is still down from the step before, so this second failure brings the status to
    // 1/3. The five rows stay, because neither failure clears what was fetched earlier.
    sheet.onSourceFetched(1, "not json");
    print.check(sheet.statusForTest() == QLatin1String("1/3 FEEDS") && sheet.rowsForTest().size() == 5,
                QStringLiteral("a bad body is a failure, not an empty tape"));

    if (run.value.endsWith(QLatin1String(".png"))) {
        applyDarkTheme(run.app);
        // A second window takes its title, sources and views from the catalog entry, so the
        // picture shows the real panel and the fixture sheet plays no part in it.
        const EdgarSheetTexts radar = edgarSheetFor(BespokePanel::FilingsSheet);
        EdgarSheetWindow real(nullptr, radar.title, radar.sources, radar.views, radar.legend);
        real.resize(760, 560);
        real.show();
        // Up to 12 s for the live tapes; the picture is taken as soon as every tape has had its
        // answer, so a quick backend does not keep the run waiting.
        QElapsedTimer waited;
        waited.start();
        // Each round handles events for up to 20 ms and then sleeps 20 ms, so replies get through
        // without a busy loop. After 12 s the picture is taken with whatever has arrived.
        while (waited.elapsed() < 12000 && !everyTapeAnswered(real)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (!real.grab().save(run.value))
            print.check(false, QStringLiteral("could not write %1").arg(run.value));
        // Reports how the live tapes stood without checking them: a backend that is down shows in
        // this line but doesn't raise the failure count.
        print.line(QStringLiteral("edgarsheet: real render %1 (%2)").arg(real.statusForTest(), real.countsLine()));
    }
    print.line(print.failsSummary(QStringLiteral("EDGARSHEETTEST")));
    return print.exitCode();
}

} // namespace quorvane::switches
