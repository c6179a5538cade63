// The tape research self-test switches; see TapeResearchSwitches.h.
#include "app/switches/TapeResearchSwitches.h"

#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
#include "data/gamma/GexPayload.h"
#include "market/PatternMemoryRoot.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "taperesearch/HedgeCurve.h"
#include "taperesearch/HedgeTapeWindow.h"
#include "taperesearch/PatternMemoryWindow.h"
#include "taperesearch/ResearchFixtures.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

#include <cmath>
#include <cstdio>
#include <functional>

namespace quorvane::switches {
namespace {

// The returned checker keeps a reference to the caller's counter and the bare prefix pointer, so
// both must outlive it. A passing check prints and leaves the counter alone.
std::function<void(bool, const QString&)> researchChecker(const char* prefix, int& failures) {
    return [prefix, &failures](bool ok, const QString& label) {
        std::fprintf(stderr, "%s: %s %s\n", prefix, ok ? "PASS" : "FAIL", qPrintable(label));
        if (!ok)
            ++failures;
    };
}

// Hands the count straight back, so a run can end with this call and return its number of
// failures.
int researchSummary(const char* prefix, int failures) {
    std::fprintf(stderr, "%s: %s (%d failure(s))\n", prefix, failures == 0 ? "PASSED" : "FAILED", failures);
    return failures;
}

// Case is ignored, so "shot.PNG" asks for a picture as well; with another value the run does its
// checks only.
bool researchWantsPicture(const QString& value) { return value.toLower().endsWith(QLatin1String(".png")); }

// Whether the picture was written; a run counts one it could not write as a failure.
bool researchSavePicture(QWidget& w, const QString& path) {
    // The window is shown and the queue drained ten times before the grab, so that layout and
    // paint events posted by showing it are handled first.
    w.show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    return w.grab().save(path, "PNG");
}

// In milliseconds, 14:30 UTC. The minute labels the hedge tape check expects, 14:30 and 14:31, are
// counted from here.
const int64_t kResearchT = QDateTime(QDate(2026, 9, 22), QTime(14, 30), Qt::UTC).toMSecsSinceEpoch();

// The waiting state without a request: a query to nowhere, its request given up at once.
void patternWaiting(PatternMemoryWindow& w) {
    // The address is set before the query and stays set for the rest of the process. Callers then
    // feed answers or failures to the window by hand.
    qputenv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    w.query(QStringLiteral("ES"), kResearchT, QString());
    w.fetcher()->abandon();
}

} // namespace

int runPatternMemoryTest(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("patternmemory"), HarnessIsolation::TemporarySettings);
    int failures = 0;
    const auto check = researchChecker("patternmemory", failures);
    // M2K has to be mapped by name: dropping the M of a micro, as MES to ES allows, would not give
    // RTY. Dated codes lose their month and year first, so MESZ6 ends as ES.
    check(patternMemoryRoot("ES") == "ES" && patternMemoryRoot("MESZ6") == "ES" && patternMemoryRoot("/NQ") == "NQ" &&
              patternMemoryRoot("M2K") == "RTY" && patternMemoryRoot("YMZ26") == "YM",
          QStringLiteral("the four index futures, their micros and dated codes are covered"));
    check(patternMemoryRoot("CL").isEmpty() && patternMemoryRoot("BTCUSD").isEmpty() &&
              patternMemoryRoot("AAPL").isEmpty(),
          QStringLiteral("crude, crypto and stocks are not offered (no dead menu entry)"));
    applyTheme(Theme::Dark);
    PatternMemoryWindow w;
    w.resize(620, 640);
    patternWaiting(w);
    check(w.statusText() == QLatin1String("READING TAPE"), QStringLiteral("a fresh card says it is reading the tape"));
    const int64_t t0 = QDateTime(QDate(2026, 4, 21), QTime(14, 32), Qt::UTC).toSecsSinceEpoch();
    // The fixture takes both times in seconds, which is why the millisecond constant is divided by
    // 1000 while t0 is already in seconds.
    w.onFetched(research::patternAnswerFixture(kResearchT / 1000, t0));
    check(w.matches().size() == 3 && w.statusText() == QLatin1String("3 MATCHES"),
          QStringLiteral("the answer lands: 3 matches (got %1, '%2')").arg(w.matches().size()).arg(w.statusText()));
    // The row is compared as a whole, and its negative numbers carry the typographic minus U+2212,
    // so a plain hyphen in the window's formatting would fail here.
    const QString r1 = w.outcomeRowForTest(1);
    check(r1 == QStringLiteral("+60 MIN | 33% | \u221218.45 | \u22123.00 | +2.33 | 53% | +1.44"),
          QStringLiteral("+60 min reads against ALL DAYS (got '%1')").arg(r1));
    const QString r2 = w.outcomeRowForTest(2);
    check(r2.startsWith(QStringLiteral("BEST CLOSE | \u2014 |")) && r2.endsWith(QStringLiteral("| \u2014 | \u2014")),
          QStringLiteral("best close has no up-share and no baseline, and says so with dashes"));
    int emitted = 0;
    qint64 from = 0, to = 0;
    QString symbol;
    // The handler writes to locals by reference and runs directly inside replayMatch, so the
    // values can be read as soon as that call returns.
    QObject::connect(&w, &PatternMemoryWindow::replayRequested, &w,
                     [&](const QString& s, qint64 f, qint64 t, const QString&) {
                         ++emitted;
                         symbol = s;
                         from = f;
                         to = t;
                     });
    // t0 is 14:32 in seconds and the signal speaks milliseconds: 1,800,000 back gives 14:02, and
    // 3,660,000 on gives 15:33, the hour plus one more minute.
    check(w.replayMatch(0) && emitted == 1 && symbol == QLatin1String("ES") && from == t0 * 1000 - 1800000 &&
              to == t0 * 1000 + 3660000,
          QStringLiteral("a match films the 30 min that matched and the hour after"));
    // Index 3 is one past the last of the three matches. The call must return false and leave the
    // count at 1, so no signal went out.
    check(!w.replayMatch(3) && emitted == 1, QStringLiteral("no row, no film"));
    if (researchWantsPicture(run.value)) {
        // A saved answer can replace the fixture for the picture. If the file does not open, the
        // window is drawn with the fixture answer it already holds.
        QFile body(qEnvironmentVariable("QUORVANE_PATTERNMEMORYTEST_BODY"));
        if (body.open(QIODevice::ReadOnly))
            w.onFetched(body.readAll());
        if (!researchSavePicture(w, run.value))
            check(false, QStringLiteral("could not write %1").arg(run.value));
    }
    // A second window, because the first already holds three matches and the offline check needs
    // an empty list.
    PatternMemoryWindow w2;
    patternWaiting(w2);
    w2.onFailed(400);
    check(w2.message().contains(QLatin1String("ES, NQ, RTY and YM")), QStringLiteral("400 names what is covered"));
    w2.onFailed(422);
    check(w2.message().contains(QLatin1String("clean window")), QStringLiteral("422 names the missing window"));
    // Status 0 means that no HTTP answer came at all, so the text must speak of the connection and
    // not of the request.
    w2.onFailed(0);
    check(w2.message().contains(QLatin1String("Couldn't reach")) && w2.matches().isEmpty(),
          QStringLiteral("offline is an outage, never an empty answer"));
    patternWaiting(w2);
    // This is valid JSON, so parsing alone does not catch it; the absent list of matches has to be
    // noticed.
    w2.onFetched(R"({"error":1})");
    check(w2.statusText() == QLatin1String("NO ANSWER"),
          QStringLiteral("a body without matches is unreadable, not zero matches"));
    return researchSummary("patternmemory", failures);
}

int runHedgeTapeTest(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("hedgetape"), HarnessIsolation::TemporarySettings);
    int failures = 0;
    const auto check = researchChecker("hedgetape", failures);
    // The first curve has the same gamma everywhere. The second rises from negative through zero
    // at 7000 to positive, which gives the checks below a flip to integrate across.
    const HedgeCurve c1 = hedgeCurveFrom(research::hedgeFixtureProjection({100000, 100000, 100000}));
    const HedgeCurve c2 = hedgeCurveFrom(research::hedgeFixtureProjection({-100000, 0, 100000}));
    // The hedge is the negative area under gamma: 100,000 units over one point is -100,000, and at
    // 50 units per ES contract that is -2,000, a sale.
    check(c1.spotAxis.size() >= 2 && c1.unitsPerPoint.size() == c1.spotAxis.size() &&
              std::fabs(hedgeUnits(c1, 7000, 7001) / 50 + 2000) < 1e-6,
          QStringLiteral("long gamma 100k units/pt: +1 pt sells 2,000 ES"));
    check(std::fabs(hedgeUnits(c1, 7001, 7000) / 50 - 2000) < 1e-6, QStringLiteral("the way back buys the same 2,000"));
    // The area from 6950 to 7000 is negative and the equal one from 7000 to 7050 is positive, so
    // the two cancel.
    check(std::fabs(hedgeUnits(c2, 6950, 7050)) < 1e-6,
          QStringLiteral("gamma crossing zero mid-move: a symmetric move hedges to nothing"));
    // Gamma climbs in a line from 0 at 7000 to 100,000 at 7100, a triangle of 100 x 100,000 / 2 =
    // 5,000,000, and the hedge takes the opposite sign.
    check(std::fabs(hedgeUnits(c2, 7000, 7100) + 5000000) < 0.001,
          QStringLiteral("the half above the flip integrates exactly: -g'h^2/2 = -5,000,000 units"));
    // A non-finite result is how the curve says "no answer", so it has to be tested before it is
    // added to a total.
    check(!std::isfinite(hedgeUnits(c1, 7000, 7200)) && !std::isfinite(hedgeGammaAt(c1, 6899)),
          QStringLiteral("off the grid there is no answer, not an extrapolation"));
    // RTY has a root in the pattern memory but none here, so the two lists of covered symbols must
    // not be merged.
    check(hedgeRoot("MESZ6") == "ES" && hedgeRoot("MNQ") == "NQ" && hedgeRoot("RTY").isEmpty() &&
              hedgeRoot("SPY").isEmpty(),
          QStringLiteral("ES and NQ and their micros, nothing else"));
    applyTheme(Theme::Dark);
    HedgeTapeWindow tape;
    tape.setSymbol(QStringLiteral("ES"));
    tape.applyProjection(research::hedgeFixtureProjection({100000, 100000, 100000}));
    // The first print only sets the price to measure from. The second, ten seconds later, moves +1
    // and hedges -2000 in the 14:30 row; the third falls in 14:31, moves -0.5, hedges +1000 and
    // brings the total to -1000.
    tape.onPrint(7000, kResearchT);
    tape.onPrint(7001, kResearchT + 10000);
    tape.onPrint(7000.5, kResearchT + 70000);
    const QString row0 = tape.rowForTest(0), row1 = tape.rowForTest(1);
    check(tape.rows().size() == 2 && row0 == QStringLiteral("14:31 | 7000.50 | \u22120.50 | 1000 | -1000") &&
              row1.startsWith(QStringLiteral("14:30 | 7001.00 | +1.00 | -2000")),
          QStringLiteral("a row a minute, newest first, running total (got '%1' / '%2')").arg(row0, row1));
    // Five seconds after the last print, so it lands in the same 14:31 row. That row gets the mark
    // and the total stays at -1000.
    tape.onPrint(7300, kResearchT + 75000);
    check(tape.rowForTest(0).contains(QLatin1String("OFF GRID")) && std::fabs(tape.runningTotal() + 1000) < 1e-6,
          QStringLiteral("an off-grid print is counted apart and adds nothing"));
    // The tape still held ES rows a moment ago, so the check also proves that the change of symbol
    // leaves none of them behind.
    tape.setSymbol(QStringLiteral("CL"));
    tape.onPrint(70, kResearchT + 90000);
    check(tape.rows().isEmpty(), QStringLiteral("an uncovered symbol starts no tape"));
    if (researchWantsPicture(run.value)) {
        QFile body(qEnvironmentVariable("QUORVANE_HEDGETAPETEST_BODY"));
        QFile prints(qEnvironmentVariable("QUORVANE_HEDGETAPETEST_PRINTS"));
        // The picture needs both files, the grid and the prints; it is drawn and checked only when
        // both open.
        if (body.open(QIODevice::ReadOnly) && prints.open(QIODevice::ReadOnly)) {
            HedgeTapeWindow shot;
            shot.setSymbol(QStringLiteral("ES"));
            shot.applyProjection(parseGexProjection(
                QJsonDocument::fromJson(body.readAll()).object().value(QLatin1String("projection")).toObject()));
            for (const QJsonValue& v : QJsonDocument::fromJson(prints.readAll()).array()) {
                const QJsonArray e = v.toArray();
                // Each entry is a pair, time in milliseconds first and price second, while onPrint
                // takes the price first. JSON numbers are doubles, which hold such times exactly.
                shot.onPrint(e.at(1).toDouble(), int64_t(e.at(0).toDouble()));
            }
            shot.resize(560, 640);
            if (!researchSavePicture(shot, run.value))
                check(false, QStringLiteral("could not write %1").arg(run.value));
            check(!shot.rows().isEmpty(), QStringLiteral("the saved real grid and prints make a tape"));
        }
    }
    return researchSummary("hedgetape", failures);
}

} // namespace quorvane::switches
