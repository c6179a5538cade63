/*
 * Three harness runs over the DOM ladder window: one times trade ingest and painting, one checks
 * how far price strays from the centre row in each follow mode, and one fills the ladder with a
 * made-up market and saves its picture. All of them enter the harness with temporary settings and
 * feed the window synthetic depth and trades directly. The follow and picture runs pin the harness
 * clock to kLadderSwitchT0 and set it back to 0 at the end, while the load run stamps its trades
 * from the system clock. Options are read from environment variables, and each run returns its
 * exit code.
 */
#include "app/switches/LadderSwitches.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "market/CryptoSymbols.h"
#include "market/GexLevel.h"
#include "orderflow/DomV2Window.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

namespace quorvane::switches {

namespace {

constexpr int64_t kLadderSwitchT0 = 1719705600000LL; // 2024-06-30 00:00:00 UTC

// Level 0 is the inside market and prices move away from it by one tick a level. The size function
// is called for the bid and then the ask of each level, nearest first, so one that draws random
// numbers depends on this order. A depth of 0 gives two empty sides.
QJsonObject ladderSnapshot(const QString& symbol, double bestBid, double bestAsk, double tick, int depth,
                           const std::function<double(int, bool)>& size, double stamp) {
    QJsonArray bids, asks;
    for (int k = 0; k < depth; ++k) {
        bids.append(QJsonObject{{"price", bestBid - tick * k}, {"size", size(k, true)}});
        asks.append(QJsonObject{{"price", bestAsk + tick * k}, {"size", size(k, false)}});
    }
    return QJsonObject{{"symbol", symbol}, {"bids", bids}, {"asks", asks}, {"timestamp", stamp}};
}

// 53-bit uniform in [0, 1) from two outputs of the generator.
double ladderUniform(std::mt19937& g) { return std::generate_canonical<double, 53>(g); }

// Reads "700x900" as 700 wide and 900 high. An unset variable or one without exactly two parts
// gives the fallback; a part that is not a number becomes 0.
QSize ladderSizeOption(const char* name, QSize fallback) {
    const QString v = qEnvironmentVariable(name);
    const QStringList parts = v.split(QLatin1Char('x'));
    if (v.isEmpty() || parts.size() != 2)
        return fallback;
    return {parts[0].toInt(), parts[1].toInt()};
}

double ladderMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1000000.0; }

} // namespace

int runDomLoadTest(const SelfTestRun& run) {
    // A ladder writes its renderer and column settings as it runs.
    const auto store = enterHarnessRun(run.app, QStringLiteral("domloadtest"), HarnessIsolation::TemporarySettings);
    // Only the exact value "off" switches this on/off option off.
    const bool mtf = run.value != QLatin1String("off");
    const int n = qEnvironmentVariableIsSet("QUORVANE_DOMLOADTEST_N")
                      ? qEnvironmentVariable("QUORVANE_DOMLOADTEST_N").toInt()
                      : 250000;
    const bool fp = qEnvironmentVariable("QUORVANE_DOMLOADTEST_FP") != QLatin1String("off");
    const QSize size = ladderSizeOption("QUORVANE_DOMLOADTEST_SIZE", QSize(660, 920));
    const int depth = qEnvironmentVariableIsSet("QUORVANE_DOMLOADTEST_DEPTH")
                          ? qEnvironmentVariable("QUORVANE_DOMLOADTEST_DEPTH").toInt()
                          : 350;

    DomV2Window dom(nullptr, nullptr);
    dom.setSymbol(QStringLiteral("ES"));
    dom.setMtfVaEnabled(mtf);
    dom.setFootprintEnabled(fp);
    dom.resize(size);
    // Sizes run from 50 to 249 and repeat every 200 levels. A negative depth is raised to 0 and
    // gives an empty book.
    dom.ingestDepthSnapshot(QStringLiteral("ES"),
                            ladderSnapshot(
                                QStringLiteral("ES"), 4511.5, 4511.75, 0.25, std::max(depth, 0),
                                [](int k, bool) { return double(k % 200 + 50); }, 1.0),
                            false);

    // The fixed seed gives each run the same generator sequence, so timings are taken over a
    // comparable load; only the trade times move with the wall clock.
    std::mt19937 gen(12345);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    double z = 0;
    QElapsedTimer clock;
    clock.start();
    // The centre z drifts by at most a quarter tick a trade and is held within 400 ticks, and each
    // price scatters around it with a deviation of three ticks. Sizes are whole numbers from 1 to
    // 8.
    for (int i = 0; i < n; ++i) {
        const double w = uniform(gen);
        const double h = z + 0.5 * (w - 0.5);
        const double e = normal(gen);
        const double s = uniform(gen);
        const double u = uniform(gen);
        z = std::clamp(h, -400.0, 400.0);
        const long ticks = std::lround(z + 3 * e);
        // Spreads the trades evenly, oldest first, over the 1750 seconds before now. With the
        // default 250000 trades they are 7 ms apart.
        const int64_t t = now - int64_t((1.0 - double(i) / double(n)) * 1750000.0);
        dom.ingestTradeAtTime(QStringLiteral("ES"), 4511.5 + 0.25 * double(ticks), 1 + std::floor(8 * s), u < 0.5, t,
                              false);
    }
    // The time includes drawing the random numbers, not just the ingest calls.
    const double ingest = ladderMs(clock);

    clock.restart();
    // The first paint after the whole ingest, so it bears any work the window has put off until it
    // is drawn.
    dom.grab();
    const double cold = ladderMs(clock);

    uint64_t regen0 = dom.gridRebuilds();
    clock.restart();
    // Each round adds one trade within three ticks of the bid and then paints, so the average
    // covers both. The counter difference tells how many of the twenty paints rebuilt the grid.
    for (int k = 0; k < 20; ++k) {
        dom.ingestTradeAtTime(QStringLiteral("ES"), 4511.5 + 0.25 * double(k % 7 - 3), 3, k % 2 == 1, now + k, false);
        dom.grab();
    }
    const double warm = ladderMs(clock) / 20;
    const uint64_t warmRegen = dom.gridRebuilds() - regen0;

    regen0 = dom.gridRebuilds();
    const uint64_t inval0 = dom.layoutInvalidations();
    clock.restart();
    // Now the whole book changes before each paint: every size depends on j, and the stamps
    // continue from 2 after the first book's 1.
    for (int j = 0; j < 20; ++j) {
        dom.ingestDepthSnapshot(QStringLiteral("ES"),
                                ladderSnapshot(
                                    QStringLiteral("ES"), 4511.5, 4511.75, 0.25, 60,
                                    [j](int k, bool) { return double(j + k + 40); }, double(j + 2)),
                                false);
        dom.grab();
    }
    const double warmFull = ladderMs(clock) / 20;
    const uint64_t fullRegen = dom.gridRebuilds() - regen0;
    const uint64_t fullInval = dom.layoutInvalidations() - inval0;

    regen0 = dom.gridRebuilds();
    clock.restart();
    // Nothing is fed between these paints, so they show the cost of drawing unchanged content and
    // whether the grid is rebuilt without need.
    for (int k = 0; k < 20; ++k)
        dom.grab();
    const double idle = ladderMs(clock) / 20;
    const uint64_t idleRegen = dom.gridRebuilds() - regen0;

    // Each arg() call fills the lowest-numbered marker left, so the calls follow the marker
    // numbers and not their place in the text: %13 is printed before %11 but supplied last. Total
    // milliseconds become microseconds per trade, so 500 ms over 250000 trades prints 2.000. The
    // bodyRegen figure is the difference between the depth and trade rounds, and timing noise can
    // make it negative.
    QString line = QStringLiteral("DOMLOADTEST mtf=%1 N=%2 : ingest=%3ms (%4 us/trade)  coldPaint=%5ms  warmPaint=%6ms "
                                  "(regen %7/20)  warmFull=%8ms (regen %9/20, S3-inval %13/20)  idle=%11ms (regen "
                                  "%12/20)  bodyRegen~=%10ms")
                       .arg(mtf ? QStringLiteral("on") : QStringLiteral("off"))
                       .arg(n)
                       .arg(ingest, 0, 'f', 0)
                       .arg(n > 0 ? ingest * 1000.0 / n : 0.0, 0, 'f', 3)
                       .arg(cold, 0, 'f', 1)
                       .arg(warm, 0, 'f', 2)
                       .arg(warmRegen)
                       .arg(warmFull, 0, 'f', 2)
                       .arg(fullRegen)
                       .arg(warmFull - warm, 0, 'f', 2)
                       .arg(idle, 0, 'f', 2)
                       .arg(idleRegen)
                       .arg(fullInval);
    QStringList lines{line};
    if (const QString prof = dom.profSummary(); !prof.isEmpty())
        lines << QStringLiteral("  DOMPROF  ") + prof;
    for (const QString& l : lines)
        std::fprintf(stderr, "%s\n", l.toUtf8().constData());
    // The figures are appended to the file the run names, so runs can be compared side by side;
    // never beside the executable, which another build or run shares.
    const QString path = qEnvironmentVariable("QUORVANE_DOMLOADTEST_OUT");
    // Without a named file the figures stay on stderr and the run succeeds; no timing, however
    // slow, fails it.
    if (path.isEmpty())
        return 0;
    QFile out(path);
    QByteArray text;
    for (const QString& l : lines)
        text += (l + QLatin1Char('\n')).toUtf8();
    // The flush is part of the condition because a buffered write can be accepted in full and fail
    // only when it reaches the disk.
    if (!out.open(QIODevice::Append | QIODevice::Text) || out.write(text) != text.size() || !out.flush()) {
        std::fprintf(stderr, "DOMLOADTEST: FAIL could not append to %s\n", path.toUtf8().constData());
        return 1;
    }
    std::fprintf(stderr, "DOMLOADTEST: appended to %s\n", path.toUtf8().constData());
    return 0;
}

namespace {

// The verdict comes in as ok; the value is only printed beside it so that a failure shows by how
// much. Lines are kept as well for the optional result file.
struct FollowReport {
    QStringList lines;
    int failures = 0;
    void check(bool ok, const char* label, double value) {
        if (!ok)
            ++failures;
        std::fprintf(stderr, "domfollow: %s %-36s offset=%.2f rows\n", ok ? "PASS" : "FAIL", label, value);
        lines << QStringLiteral("%1 %2 offset=%3 rows")
                     .arg(ok ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
                     .arg(QString::fromUtf8(label), -36)
                     .arg(value, 0, 'f', 2);
    }
};

// Twenty levels a side with the best bid at base and the best ask one tick above, so the mid is
// base + 0.125. Moving base shifts the whole market.
QJsonObject followBook(double base) {
    QJsonArray bids, asks;
    for (int i = 0; i < 20; ++i) {
        bids.append(QJsonObject{{"price", base - 0.25 * i}, {"size", 100 + i}});
        asks.append(QJsonObject{{"price", base + 0.25 + 0.25 * i}, {"size", 100 + i}});
    }
    return QJsonObject{{"bids", bids}, {"asks", asks}, {"tick", 0.25}};
}

// Distance between price and the centre of the view, counted in rows. The last trade is used if
// there is one, else the book's mid. With a tick of 0.25 grouped by 2 a row is 0.5, so a trade at
// 5001.5 over a centre of 5000 is 3 rows off. A missing tick counts as 0.25 and a group below 1 as
// 1, which keeps the divisor positive.
double followOffset(const DomV2Window& dom) {
    const double shown = dom.lastTradePrice() > 0 ? dom.lastTradePrice() : dom.bookMid();
    const double row = (dom.tickSize() > 0 ? dom.tickSize() : 0.25) * std::max(dom.tickGroup(), 1);
    return std::fabs(shown - dom.centerPrice()) / row;
}

// Lifts the book one tick every 100 ms of pinned time for 900 steps, from 5000.25 to 5225, and
// returns the largest offset seen. Each probe has its own window, so no mode inherits the centre
// of another.
double followProbe(bool follow, bool pinned) {
    fixedNowMsRef() = kLadderSwitchT0;
    DomV2Window dom(nullptr, nullptr);
    dom.setSymbol(QStringLiteral("ES"));
    dom.resize(700, 900);
    dom.setFollowMode(follow, pinned);
    double worst = 0;
    for (int k = 0; k < 900; ++k) {
        fixedNowMsRef() = kLadderSwitchT0 + 100LL * k;
        dom.ingestDepthSnapshot(QStringLiteral("ES"), followBook(5000.0 + 0.25 * (k + 1)));
        if (k == 0)
            dom.setFollowMode(follow, pinned);
        // The first eleven steps are not judged, which gives the view about a second of pinned
        // time to take up its position.
        if (k >= 11)
            worst = std::max(worst, followOffset(dom));
    }
    return worst;
}

} // namespace

int runDomFollowTest(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("domfollowtest"), HarnessIsolation::TemporarySettings);
    FollowReport report;
    const double center = followProbe(true, true);
    report.check(center <= 1.5, "CENTER pins price to centre", center);
    const double follow = followProbe(true, false);
    report.check(follow <= 20, "FOLLOW stays bounded by its band", follow);
    // The counter-check for the two above: with following off, the rising market must leave the
    // view. If this offset stayed small too, the probe would not be moving price enough to prove
    // anything.
    const double lock = followProbe(false, false);
    report.check(lock > 50, "LOCK freezes (price must leave)", lock);

    fixedNowMsRef() = kLadderSwitchT0;
    {
        DomV2Window dom(nullptr, nullptr);
        dom.setSymbol(QStringLiteral("ES"));
        dom.resize(700, 900);
        // Depth stops at 5000 after these five books, while the 600 trades below climb to 5150,
        // 600 ticks away. A ladder that followed only its book would lose the price.
        for (int j = 0; j < 5; ++j)
            dom.ingestDepthSnapshot(QStringLiteral("ES"), followBook(5000.0));
        for (int k = 1; k <= 600; ++k) {
            fixedNowMsRef() = kLadderSwitchT0 + 500 + 100LL * (k - 1);
            dom.ingestTrade(QStringLiteral("ES"), 5000.0 + 0.25 * k, 1, true);
            // The invariant is pumped by hand after each print, as no event loop runs inside this
            // loop.
            dom.domshotPumpFollowInvariant();
        }
        const double offset = followOffset(dom);
        report.check(offset <= 30, "depth stalls, tape prints: price stays on ladder", offset);
        // Makes sure the small offset comes from recentering and not from a view that happened to
        // be in the right place.
        report.check(dom.recenterCount() != 0, "invariant actually fired", double(dom.recenterCount()));
    }
    fixedNowMsRef() = 0;
    std::fprintf(stderr, "domfollow: %d failure(s)\n", report.failures);
    // A single character such as "1" is a plain flag; anything longer is the path of a file that
    // is overwritten with the lines of this run.
    if (run.value.size() >= 2) {
        QFile f(run.value);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            f.write((report.lines.join(QLatin1Char('\n')) + QStringLiteral("\n%1 failure(s)\n").arg(report.failures))
                        .toUtf8());
    }
    return report.failures;
}

namespace {

// Key levels around the reference price, two of them beyond the visible rows.
QList<RavozivGexLevel> domshotGexLevels(double reference, double tick) {
    // Offsets are in ticks from the reference, so the same set suits both instruments: 11 ticks is
    // 4514.25 on the default ladder. The two at 90 ticks also lie beyond the 40 levels of the
    // generated book.
    const auto level = [&](int ticks, const char* label, int kind) {
        RavozivGexLevel l;
        l.price = reference + ticks * tick;
        l.label = QString::fromLatin1(label);
        l.kind = kind;
        return l;
    };
    return {level(11, "Call Wall", 0), level(6, "Vol Trigger", 4), level(1, "Gamma Flip", 2), level(-7, "Max Pain", 3),
            level(-12, "Put Wall", 1), level(90, "Call Wall", 0),  level(-90, "Put Wall", 1)};
}

void domshotFeedRenko(DomV2Window& dom, const QString& path) {
    QFile file(path);
    // A file that cannot be read is reported, and the picture is then taken without the reply.
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "domshot: cannot read renko reply %s\n", path.toUtf8().constData());
        return;
    }
    const QByteArray bytes = file.readAll();
    // A missing field or invalid JSON reads as 0, which the next line turns into a brick of 1.0.
    // The brick is set before the reply is handed over.
    const double brick = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("bar_brick")).toDouble();
    dom.setFootprintBrick(brick > 0 ? brick : 1.0);
    dom.onRenkoFetched(bytes);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Scroll steps with a repaint after each: how many paints and grid regenerations a glide costs.
void domshotGlide(DomV2Window& dom, int steps, const QString& outPath) {
    // repaint() draws at once, whereas queued updates could merge several steps into one paint and
    // spoil the count. The figures are differences, so paints from before the glide do not enter.
    const uint64_t paints0 = dom.frameCount(), regens0 = dom.gridRebuilds();
    for (int k = 1; k <= steps; ++k) {
        dom.domshotApplyScroll(k);
        dom.repaint();
    }
    const auto paints = static_cast<unsigned long long>(dom.frameCount() - paints0);
    const auto regens = static_cast<unsigned long long>(dom.gridRebuilds() - regens0);
    std::fprintf(stderr, "domshot-glide: steps=%d paints=%llu regens=%llu\n", steps, paints, regens);
    QFile counts(outPath + QStringLiteral(".counts"));
    if (counts.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        counts.write(QStringLiteral("steps=%1 paints=%2 regens=%3").arg(steps).arg(paints).arg(regens).toUtf8());
}

// 31 an empty column, 32 no inside row on either side, 33 the asks and 34 the bids shrinking
// away from the inside market.
int domshotCumDepthCode(const DomV2Window& dom) {
    // Rows run from the asks at the top to the bids at the bottom, and both indexes stay -1 for a
    // side without an inside row.
    int firstBid = -1, lastAsk = -1;
    const std::vector<double> cum = DomV2Window::cumulativeDepth(dom.rows(), firstBid, lastAsk);
    if (!dom.isCumDepthEnabled() || std::none_of(cum.begin(), cum.end(), [](double v) { return v > 0; }))
        return 31;
    if (firstBid < 0 && lastAsk < 0)
        return 32;
    // Walks up from the inside ask, where the running sum may only grow: 30, 61, 93 passes and 30,
    // 61, 60 returns 33. The small tolerance absorbs rounding, and without an ask row the loop
    // does not run.
    for (int i = lastAsk - 1; i >= 0; --i)
        if (cum[size_t(i)] < cum[size_t(i + 1)] - 1e-9)
            return 33;
    // The guard matters: an index of -1 converted to size_t and increased by one wraps to 0, and
    // the loop would then read the element before the first.
    if (firstBid >= 0)
        for (size_t i = size_t(firstBid) + 1; i < cum.size(); ++i)
            if (cum[i] < cum[i - 1] - 1e-9)
                return 34;
    return 0;
}

} // namespace

// Returns 0 for a saved picture and 1 for one that was not; a cumulative depth code of 31 to 34
// takes precedence over both, though the picture is still attempted.
int runDomShot(const SelfTestRun& run) {
    // The run reads and writes none of the trader's ladder settings.
    const auto store = enterHarnessRun(run.app, QStringLiteral("domshot"), HarnessIsolation::TemporarySettings);
    const QString outPath = run.value;
    applyTheme(Theme::Dark);
    fixedNowMsRef() = kLadderSwitchT0;

    const QString ladderSymbol = qEnvironmentVariableIsSet("QUORVANE_DOMSHOT_SYM")
                                     ? qEnvironmentVariable("QUORVANE_DOMSHOT_SYM").trimmed().toUpper()
                                     : QStringLiteral("ES");
    // The window is set to the name as typed, but depth and trades arrive under its canonical
    // form, so the run also exercises the matching of the two.
    const QString feedSymbol = canonicalUserSymbol(ladderSymbol);
    const bool crypto = isCryptoSymbol(ladderSymbol);
    const double bestBid = crypto ? 67000.0 : 4511.5;
    const double tick = crypto ? 1.0 : 0.25;
    const double bestAsk = crypto ? 67001.0 : 4511.75;

    auto* dom = new DomV2Window(nullptr, nullptr);
    dom->setFootprintEnabled(true);
    // The options differ in their defaults: minimal mode needs an explicit "1", while the mag7
    // part is on unless the value is "0".
    dom->setMinimalMode(qEnvironmentVariable("QUORVANE_DOMSHOT_MINIMAL") == QLatin1String("1"));
    dom->setMag7Enabled(qEnvironmentVariable("QUORVANE_DOMSHOT_MAG7") != QLatin1String("0"));
    const bool cumDepth = qEnvironmentVariable("QUORVANE_DOMSHOT_CUMDEPTH") == QLatin1String("1");
    dom->setCumDepthEnabled(cumDepth);
    // The buckets variable has an effect only together with cumulative depth.
    if (cumDepth && qEnvironmentVariableIsSet("QUORVANE_DOMSHOT_BUCKETS"))
        dom->setVolumeBucketsEnabled(true);
    dom->resize(ladderSizeOption("QUORVANE_DOMSHOT_SIZE", QSize(660, 920)));
    dom->setSymbol(ladderSymbol);
    if (qEnvironmentVariableIsSet("QUORVANE_DOMSHOT_GROUP"))
        dom->setTickGroup(qEnvironmentVariable("QUORVANE_DOMSHOT_GROUP").toInt());
    const bool fptf = qEnvironmentVariableIsSet("QUORVANE_DOMSHOT_FPTF");
    if (fptf)
        dom->setFootprintTimeframe(qEnvironmentVariable("QUORVANE_DOMSHOT_FPTF").toInt());
    if (qEnvironmentVariableIsSet("QUORVANE_DOMSHOT_RTAPE"))
        dom->setReconTapeEnabled(true);

    // Sizes are between 22 and 142, and about one level in ten gets another 240 to 670 and stands
    // out as a large one. The returned function holds copies of both generators, since the
    // originals end with this call, and one generator a side keeps bids and asks independent.
    const auto sizes = [&](uint32_t bidSeed, uint32_t askSeed) {
        std::mt19937 bidGen(bidSeed), askGen(askSeed);
        return [=](int, bool bid) mutable {
            std::mt19937& g = bid ? bidGen : askGen;
            double s = 22 + 120 * ladderUniform(g);
            if (ladderUniform(g) < 0.1)
                s += 240 + 430 * ladderUniform(g);
            return std::max(1.0, std::round(s));
        };
    };
    dom->ingestDepthSnapshot(feedSymbol,
                             ladderSnapshot(feedSymbol, bestBid, bestAsk, tick, 40, sizes(1337, 2468), 1.0));

    std::mt19937 tape(5150);
    std::normal_distribution<double> normal(0.0, 1.0);
    // Cuts the time down to a whole minute, so the generated minutes line up with clock minutes.
    const int64_t minuteNow = kLadderSwitchT0 / 60000 * 60000;
    double e = 0;
    // Builds sixteen minutes of tape, or thirty-four when a footprint timeframe is set, oldest
    // first. From minute to minute the centre drifts by up to 3 ticks within a band of 22, and the
    // share of buys is drawn anew between 0.38 and 0.64.
    for (int m = fptf ? 33 : 15; m >= 0; --m) {
        e = std::clamp(e + (ladderUniform(tape) - 0.5) * 6, -22.0, 22.0);
        const int c = 160 + int(std::floor(220 * ladderUniform(tape)));
        const double spacing = 60000.0 / c;
        const double p = 0.38 + 0.26 * ladderUniform(tape);
        for (int k = 0; k < c; ++k) {
            // Block m fills the minute that ends m minutes before minuteNow. With m = 0 and 200
            // trades the spacing is 300 ms, the first lies 60 seconds back and the last 300 ms, so
            // times rise across blocks.
            const int64_t t = minuteNow - int64_t(m) * 60000 - int64_t(spacing * (c - k));
            long off = std::lround(3.2 * normal(tape) + e);
            if (ladderUniform(tape) < 0.05)
                off += (ladderUniform(tape) < 0.5 ? -1 : 1) * (3 + long(std::floor(6 * ladderUniform(tape))));
            // The product of two uniform draws favours small values, so most sizes sit at the low
            // end of 1 to 11; about three in a hundred are raised by 18 to 73.
            double size = std::floor(ladderUniform(tape) * ladderUniform(tape) * 11) + 1;
            if (ladderUniform(tape) < 0.03)
                size += 18 + 55 * ladderUniform(tape);
            dom->ingestTradeAtTime(feedSymbol, bestBid + double(off) * tick, size, ladderUniform(tape) < p, t, false);
        }
    }
    // Closes the tape with a sell at the bid and a buy at the ask, so the last price shown is the
    // best ask whatever the random part did.
    dom->ingestTradeAtTime(feedSymbol, bestBid, 7, false, minuteNow, false);
    dom->ingestTradeAtTime(feedSymbol, bestAsk, 4, true, minuteNow, false);
    // The second book has the same prices but other seeds and a later stamp, so sizes change
    // against the first one after the tape is in.
    dom->ingestDepthSnapshot(feedSymbol,
                             ladderSnapshot(feedSymbol, bestBid, bestAsk, tick, 40, sizes(4242, 8585), 2.0));

    const auto order = [&](quint64 id, bool buy, int qty, double price, const char* kind, quint64 group, bool child) {
        PaperOrder o;
        o.id = id;
        o.buy = buy;
        o.quantity = qty;
        o.price = price;
        o.kind = QString::fromLatin1(kind);
        o.bracketGroupId = group;
        o.bracketChild = child;
        return o;
    };
    // On the default ladder this is a buy limit at 4510.5 and, as the two legs of group 7, a sell
    // limit at 4513.75 and a sell stop at 4509.5 around the long position set below.
    QList<PaperOrder> orders{order(1, true, 2, bestBid - 4 * tick, "LMT", 0, false),
                             order(2, false, 1, bestAsk + 8 * tick, "LMT", 7, true),
                             order(3, false, 1, bestBid - 8 * tick, "STP", 7, true)};
    // Puts two more sells at the price of the stop, one an entry and one a leg, so three orders
    // have to share a row.
    if (qEnvironmentVariable("QUORVANE_DOMSHOT_COLLIDE") == QLatin1String("1")) {
        orders << order(11, false, 3, bestBid - 8 * tick, "LMT", 7, false);
        orders << order(12, false, 5, bestBid - 8 * tick, "LMT", 7, true);
    }
    dom->setWorkingOrders(orders);
    PaperPosition pos;
    pos.quantity = 1;
    pos.averagePrice = bestBid - 2 * tick;
    pos.markPrice = bestBid;
    dom->setPaperPosition(pos);
    if (qEnvironmentVariable("QUORVANE_DOMSHOT_STATS") != QLatin1String("0")) {
        // No journal store exists yet, so the record holds the position's exposure and no
        // round trips.
        SessionStatsRequest request;
        request.symbol = ladderSymbol;
        // The session starts six hours before the pinned time.
        request.sessionStartMs = kLadderSwitchT0 - 21600000;
        request.excludeAccount = QStringLiteral("SIM");
        request.excludeSource = QStringLiteral("SIM_THEO");
        request.exposure.hasOpenPosition = true;
        request.exposure.hasOpenPnl = true;
        request.exposure.openQty = 1;
        // One contract bought at 4511.0 and marked at 4511.5 gives 0.5 * 50 = 25 on the default
        // ladder.
        request.exposure.openPnl = (pos.markPrice - pos.averagePrice) * 50;
        dom->setSessionStats(computeSymbolSessionStats(request, nullptr));
    }
    if (qEnvironmentVariableIsSet("QUORVANE_DOMSHOT_GEX"))
        dom->setGexLevels(domshotGexLevels(bestBid, tick));
    if (qEnvironmentVariableIsSet("QUORVANE_DOMSHOT_RENKO"))
        domshotFeedRenko(*dom, qEnvironmentVariable("QUORVANE_DOMSHOT_RENKO"));
    if (qEnvironmentVariableIsSet("QUORVANE_DOMSHOT_SCROLL"))
        dom->domshotApplyScroll(qEnvironmentVariable("QUORVANE_DOMSHOT_SCROLL").toInt());

    dom->show();
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents();
    if (qEnvironmentVariableIsSet("QUORVANE_DOMSHOT_FRAC")) {
        // The fraction is applied after the event rounds and repainted at once, so it is what the
        // grab below starts from.
        dom->domshotApplyFrac(qEnvironmentVariable("QUORVANE_DOMSHOT_FRAC").toDouble());
        dom->repaint();
    }
    // An unset or non-numeric value reads as 0, which skips the glide.
    const int glide = qEnvironmentVariable("QUORVANE_DOMSHOT_GLIDE").toInt();
    if (glide >= 1)
        domshotGlide(*dom, glide, outPath);
    const int cumDepthCode =
        qEnvironmentVariable("QUORVANE_DOMSHOT_CUMDEPTH_CHECK") == QLatin1String("1") ? domshotCumDepthCode(*dom) : 0;
    if (cumDepthCode != 0)
        std::fprintf(stderr, "cumdepth: exit %d\n", cumDepthCode);
    const QImage picture = dom->grab().toImage();
    // An empty output path counts as a failed save and so as a failed run.
    const bool saved = !outPath.isEmpty() && !picture.isNull() && picture.save(outPath);
    std::fprintf(stderr, "domshot: %s -> %s [ladder=%s feed=%s crypto=%s]\n", saved ? "saved" : "FAILED",
                 outPath.toUtf8().constData(), ladderSymbol.toUtf8().constData(), feedSymbol.toUtf8().constData(),
                 crypto ? "yes" : "no");
    // The window is destroyed while the clock is still pinned, and only then does the clock go
    // back to 0.
    delete dom;
    fixedNowMsRef() = 0;
    if (cumDepthCode != 0)
        return cumDepthCode;
    // A picture that could not be written is a failed run, not a silent success.
    return saved ? 0 : 1;
}

} // namespace quorvane::switches
