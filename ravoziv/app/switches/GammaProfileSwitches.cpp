// The gamma profile panel's switches: QUORVANE_GEXPROFILESHOT renders the panel over a
// synthetic book of an index future around 7535 (or a captured payload), optionally with a
// wheel-and-drag check; QUORVANE_GEXPROJTEST holds the projection reader and the panel's
// admission of a projection to their checks. Both keep their settings in a temporary folder.
#include "app/switches/GammaSwitches.h"

#include "core/StoredFile.h"
#include "core/Theme.h"
#include "data/gamma/GexPayload.h"
#include "engine_bridge/EngineHandle.h"
#include "market/SessionClock.h"
#include "options/gex/GexProfileRules.h"
#include "options/gex/GexProfileWindow.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPixmap>
#include <QSaveFile>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace quorvane::switches {
namespace {

// Works off pending events for a number of rounds, as these runs have no event loop of their own.
// Showing, painting and reacting to input need it before a grab.
void profileShotPump(int times) {
    for (int i = 0; i < times; ++i)
        QApplication::processEvents();
}

// Everything the shot hands to the panel, gathered first so that a captured payload can replace
// part of it before the panel sees any of it.
struct ProfileShotBook {
    QList<GexStrike> strikes;
    QList<GexPriorWindow> priors;
    QList<GexMaxChange> changes;
    QList<RavozivGexLevel> levels;
    QList<QPointF> path;
    QList<GexWallPoint> trail;
    GexSummary summary;
};

// Builds the book from formulas, a fixed random seed and constants; the clock decides only which
// day the times fall on. Prices are shaped around a spot of 7535, a call wall at 7589, a put wall
// at 7528 and a flip at 7541.
ProfileShotBook profileShotSyntheticBook() {
    ProfileShotBook b;
    for (int i = 0; i < 39; ++i) {
        // 39 strikes from 7270 to 7707 in steps of 11.5. The level prices given further down fall
        // between these strikes, so nothing here may rely on a level matching a strike exactly.
        const double K = 7270 + 11.5 * i;
        // X falls off on both sides of the flip. O, Pu and A are bumps that reach 1 at the call
        // wall, the put wall and the spot.
        const double h = K - 7541, X = std::exp(-std::fabs(h) / 95), O = std::exp(-std::pow((K - 7589) / 30, 2)),
                     Pu = std::exp(-std::pow((K - 7528) / 34, 2)), A = std::exp(-std::pow((K - 7535) / 42, 2));
        const double D = 1500000 + 5500000 * X, I = 0.25 + 0.55 * A, s = std::tanh(h / 60), M = 1 + 2 * X;
        GexStrike g;
        g.strike = K;
        // The favoured side gets full weight and the other 35 percent: calls from the flip upward,
        // puts below it. Net gamma therefore changes sign there, from negative at strike 7534.5 to
        // positive at 7546.
        g.callGex = (h >= 0 ? 1 : 0.35) * D + 5000000 * O;
        g.putGex = (h < 0 ? 1 : 0.35) * D + 5000000 * Pu;
        // Put gamma is stored as a positive size, so the net is a difference here.
        g.netGex = g.callGex - g.putGex;
        g.callGexVol = g.callGex * I;
        g.putGexVol = g.putGex * I;
        g.netGexVol = g.callGexVol - g.putGexVol;
        g.zeroDteGex = A * 0.5 * g.netGex;
        // The two shares add up to 1, so the net comes to 100000 * M * s: negative below the flip,
        // positive above it.
        g.callDex = 100000 * M * (0.5 + 0.5 * s);
        g.putDex = -100000 * M * (0.5 - 0.5 * s);
        // Put delta already carries its minus sign, so the net is a sum, unlike the gamma net
        // above. Mixing up the two conventions would turn the bars around.
        g.netDex = g.callDex + g.putDex;
        g.callDexVol = g.callDex * I;
        g.putDexVol = g.putDex * I;
        g.netDexVol = g.callDexVol + g.putDexVol;
        g.callOi = 1500 + 18000 * O + 6000 * X;
        g.putOi = 1500 + 21000 * Pu + 6000 * X;
        // Vanna and charm both pass through zero at 7535, positive below it and negative above.
        g.vanna = -420000 * std::tanh((K - 7535) / 55) * (0.35 + X);
        g.charm = 1900000 * std::tanh((7535 - K) / 48) * (0.3 + A);
        b.strikes.append(g);
    }
    // Each earlier window is the present net gamma scaled down, more for longer windows and most
    // near 7589. For 30 minutes the factor is about 0.82 far from the wall, but at strike 7592 it
    // is 1 - 30 * 0.0337, about -0.01, so nearly all gamma there looks newly built.
    for (int m : {1, 5, 10, 15, 30}) {
        GexPriorWindow w;
        w.windowMin = m;
        for (const GexStrike& g : b.strikes)
            w.strikes.append(
                {g.strike, g.netGex * (1 - m * (0.006 + 0.028 * std::exp(-std::pow((g.strike - 7589) / 30, 2))))});
        b.priors.append(w);
    }
    b.changes = {{1, 7589, 420000, "oi"},
                 {5, 7589, 1150000, "oi"},
                 {10, 7589, 1900000, "oi"},
                 {15, 7528, -1360000, "oi"},
                 {30, 7528, -2600000, "oi"}};
    // The last number is the level's kind. It has to agree with the table in profileShotApplyLive
    // and with the tests for kinds 0, 1 and 3 in runGexProfileShot.
    b.levels = {{7589, "Call Wall", 0},
                {7528, "Put Wall", 1},
                {7541, "Gamma Flip", 2},
                {7550, "Max Pain", 3},
                {7565, "Vol Trigger", 4},
                {7573, "EM+", 5},
                {7497, QString::fromUtf8("EM\u2212"), 6},
                {7561, "Vanna", 7},
                {7517, "Charm", 8}};
    const double T0 = double(gexprofile::newYorkEightAmOf(QDateTime::currentMSecsSinceEpoch()));
    // A fixed seed gives the same price path on every run with the same standard library, so
    // pictures can be compared.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> U(-1.0, 1.0);
    double price = 7549;
    for (int i = 0; i <= 158; ++i) {
        // Each minute moves the price by up to 2.4 either way and pulls it back 1 percent of its
        // distance from 7535; at 7549 that pull is 0.14. Without it the walk could drift away from
        // the strikes.
        price = price + 2.4 * U(rng) - 0.01 * (price - 7535);
        b.path.append(QPointF(T0 + 60000.0 * i, price));
    }
    // The closing point, minute 159, is set to 7535 by hand, so the path ends exactly at the
    // summary's spot.
    b.path.append(QPointF(T0 + 9540000.0, 7535));
    // One wall point for each minute from 0 to 159, the same span as the path. The walls move in
    // steps, the call wall at minutes 55 and 110 and the put wall at 40 and 100, so the trail has
    // jumps to draw.
    for (int i = 0; i < 160; ++i)
        b.trail.append(GexWallPoint{T0 + 60000.0 * i,
                                    i < 55    ? 7580.0
                                    : i < 110 ? 7589.0
                                              : 7595.0,
                                    i < 40    ? 7532.0
                                    : i < 100 ? 7528.0
                                              : 7522.0,
                                    7536 + 0.05 * i, i < 70 ? 7568.0 : 7583.0, i < 50 ? 7538.0 : 7530.0});
    // Has to follow the path, since each window is dated back from its last point: the 30-minute
    // one lies at minute 129.
    for (GexPriorWindow& w : b.priors)
        w.t = b.path.last().x() - w.windowMin * 60000.0;
    b.summary.regime = "negative";
    b.summary.zeroDtePct = 42;
    b.summary.spot = 7535;
    // The update time is also the path's end and not the clock, which keeps the whole book at one
    // moment.
    b.summary.updatedAt =
        QDateTime::fromMSecsSinceEpoch(qint64(b.path.last().x()), Qt::UTC).toString(Qt::ISODateWithMs);
    return b;
}

// Replaces the synthetic strikes, levels, spot and regime with a captured payload's.
bool profileShotApplyLive(ProfileShotBook& b, const QByteArray& bytes) {
    // Unreadable JSON becomes an empty object, which has no strikes and so ends in the early
    // return below.
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    QList<GexStrike> strikes;
    for (const QJsonValue& v : o.value("strikes").toArray()) {
        const QJsonObject s = v.toObject();
        GexStrike g;
        // A missing or non-numeric key reads as 0, so a row without a usable strike is dropped by
        // the test at the end of the loop. Delta, open interest, vanna and charm aren't taken from
        // the payload.
        g.strike = s.value("strike").toDouble();
        g.callGex = s.value("call_gex").toDouble();
        g.putGex = s.value("put_gex").toDouble();
        g.netGex = s.value("net_gex").toDouble();
        g.callGexVol = s.value("call_gex_vol").toDouble();
        g.putGexVol = s.value("put_gex_vol").toDouble();
        g.netGexVol = s.value("net_gex_vol").toDouble();
        g.zeroDteGex = s.value("zero_dte_gex").toDouble();
        if (g.strike > 0)
            strikes.append(g);
    }
    // Returns before the book is touched, so a payload without strikes leaves the synthetic one
    // whole.
    if (strikes.isEmpty())
        return false;
    // Turns the wire names into the kind numbers used by the synthetic levels. A level type not
    // listed here is dropped, and one that is listed keeps its wire name as its label.
    static const struct {
        const char* type;
        int kind;
    } kinds[] = {{"call_wall", 0},          {"put_wall", 1},         {"flip", 2}, {"max_pain", 3}, {"vol_trigger", 4},
                 {"expected_move_high", 5}, {"expected_move_low", 6}};
    QList<RavozivGexLevel> levels;
    for (const QJsonValue& v : o.value("levels").toArray()) {
        const QJsonObject l = v.toObject();
        const QString type = l.value("level_type").toString();
        for (const auto& k : kinds)
            if (type == QLatin1String(k.type))
                levels.append({l.value("price").toDouble(), type, k.kind});
    }
    // The strikes are replaced outright, the levels only if at least one was recognised; otherwise
    // the synthetic levels stay.
    b.strikes = strikes;
    if (!levels.isEmpty())
        b.levels = levels;
    // The spot is replaced only by a positive price, while the regime is taken as it comes, even
    // when empty.
    const QJsonObject summary = o.value("summary").toObject();
    if (summary.value("spot_price").toDouble() > 0)
        b.summary.spot = summary.value("spot_price").toDouble();
    b.summary.regime = summary.value("regime").toString();
    // The earlier windows were scaled from the synthetic strikes and would be compared with
    // foreign ones. The path, the wall trail and the largest changes stay synthetic.
    b.priors.clear();
    int walls = 0;
    for (const RavozivGexLevel& l : b.levels)
        if (l.kind <= 1)
            ++walls;
    std::fprintf(stderr, "gexprofileshot: LIVE payload %d strikes, %d walls, spot %.2f\n", int(b.strikes.size()), walls,
                 b.summary.spot);
    return true;
}

// Any other text, the empty one included, gives view 0. View 5 has no name here; runGexProjTest
// sets it by number.
int profileShotView(const QString& text) {
    static const struct {
        const char* name;
        int view;
    } views[] = {{"full", 1}, {"levels", 2}, {"pos", 3}, {"delta", 4}, {"oi", 6}, {"vanna", 7}, {"charm", 8}};
    for (const auto& v : views)
        if (text == QLatin1String(v.name))
            return v.view;
    return 0;
}

} // namespace

// Fills the panel from the book, saves one picture and, if asked, works the wheel and the mouse
// and saves a second. Apart from the optional files named in the environment, the panel's data is
// made here.
int runGexProfileShot(const SelfTestRun& run) {
    // Entered before the engine and the panel exist, so that they start out on the temporary
    // settings, and held in a local until the run returns.
    const auto store = enterHarnessRun(run.app, QStringLiteral("gexprofileshot"), HarnessIsolation::TemporarySettings);
    const QString out = run.value;
    EngineHandle engine;
    GexProfileWindow panel(&engine, nullptr);
    QSize size(360, 900);
    // Expects width and height as in "900x620". An unset variable doesn't split into two parts and
    // leaves 360 by 900.
    const QStringList dims = qEnvironmentVariable("QUORVANE_GEXPROFILESHOT_SIZE").split(QLatin1Char('x'));
    if (dims.size() == 2)
        size = QSize(dims[0].toInt(), dims[1].toInt());
    panel.resize(size);

    ProfileShotBook b = profileShotSyntheticBook();
    if (const QString live = qEnvironmentVariable("QUORVANE_GEXPROFILESHOT_LIVEJSON"); !live.isEmpty()) {
        QFile f(live);
        if (f.open(QIODevice::ReadOnly))
            profileShotApplyLive(b, f.readAll());
    }
    // Summed after a captured payload may have replaced the strikes, so the total belongs to the
    // bars that are drawn.
    double total = 0;
    for (const GexStrike& g : b.strikes)
        total += g.netGex;
    b.summary.totalGex = total;
    b.summary.hasTotalGex = true;
    // Strikes that sit on a call wall, a put wall or max pain are left out of the ranking. In the
    // synthetic book none does, so all 39 compete; a captured payload is where this matters.
    QList<GexStrike> ranked;
    for (const GexStrike& g : b.strikes) {
        bool atLevel = false;
        for (const RavozivGexLevel& l : b.levels)
            if ((l.kind == 0 || l.kind == 1 || l.kind == 3) && std::fabs(l.price - g.strike) <= 1e-6)
                atLevel = true;
        if (!atLevel)
            ranked.append(g);
    }
    // Ranked by size whatever the sign. The stable sort keeps strikes of equal size in book order,
    // so the choice of the top five doesn't vary between runs.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const GexStrike& x, const GexStrike& y) { return std::fabs(x.netGex) > std::fabs(y.netGex); });
    QList<QPointF> tops;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, ranked.size()); ++i)
        tops.append(QPointF(ranked[i].strike, ranked[i].netGex));
    GexPositioning pos;
    pos.asOfMs = 1752600000000LL;
    pos.delayedMin = 15;
    // Every third strike, starting with the first, gets a negative net. The two parts are 60 and
    // 40 percent of it: for the first strike u is 0, which gives -240, -160, -400 and a last value
    // of 960.
    for (qsizetype j = 0; j < b.strikes.size(); ++j) {
        const double u = std::sin(1.3 * double(j));
        const double w = j % 3 == 0 ? -400 - 260 * u : 400 + 260 * u;
        pos.strikes.append(
            GexPositioningStrike{b.strikes[j].strike, 0.6 * w, 0.4 * w, w, 2.4 * std::fabs(400 + 260 * u)});
    }

    panel.setProfile(b.strikes, b.levels, QString());
    panel.setSummary(b.summary);
    panel.setWallTrail(b.trail);
    panel.setPriors(b.priors);
    panel.setMaxChange(b.changes);
    panel.setTopStrikes(tops);
    panel.setPositioning(pos);
    panel.injectShotPath(b.path);
    // The last trade repeats the spot, so the panel's price agrees with its summary. The constant
    // steps in if the spot isn't positive.
    panel.setLastTrade(QStringLiteral("ES"), b.summary.spot > 0 ? b.summary.spot : 7535, 0, true);
    // The call flips the lens, so it is made only while the lens is off; otherwise asking for it
    // could switch it off.
    if (qEnvironmentVariable("QUORVANE_GEXPROFILESHOT_LENS") == QLatin1String("1") && !panel.zeroDteLens())
        panel.toggleZeroDteLens();
    panel.setView(profileShotView(qEnvironmentVariable("QUORVANE_GEXPROFILESHOT_VIEW")));
    panel.clearHover();
    panel.markContentDirty();
    // An optional saved reply is fed through the panel's own handler. The symbol is noted first,
    // so the reply counts as the answer to a request for the symbol now shown.
    if (const QString hist = qEnvironmentVariable("QUORVANE_GEXPROFILESHOT_POSHIST"); !hist.isEmpty()) {
        QFile f(hist);
        if (f.open(QIODevice::ReadOnly)) {
            panel.notePosHistRequestSymbol(panel.symbol());
            panel.onPosHistFetched(f.readAll());
        }
    }
    panel.show();
    profileShotPump(10);
    // With no output path nothing is grabbed, and the run reports FAILED.
    const bool saved = !out.isEmpty() && panel.grab().toImage().save(out);
    std::fprintf(stderr, "gexprofileshot: %s -> %s (%d strikes, %d path)\n", saved ? "saved" : "FAILED",
                 qPrintable(out), int(b.strikes.size()), int(b.path.size()));
    if (qEnvironmentVariable("QUORVANE_GEXPROFILESHOT_INTERACT") != QLatin1String("1"))
        return saved ? 0 : 1;

    // One wheel notch, 120 units in Qt's measure, turned over the middle of the panel. sendEvent
    // delivers it before returning, so the zoom is in place when the drag begins.
    const QPointF centre(panel.width() / 2.0, panel.height() / 2.0);
    QWheelEvent wheel(centre, panel.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&panel, &wheel);
    profileShotPump(2);
    const QPointF below = centre + QPointF(0, 60);
    QMouseEvent press(QEvent::MouseButtonPress, centre, panel.mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&panel, &press);
    // A move names no button as its cause but lists the left one as held, as Qt does in a real
    // drag. A panel that looks at the held buttons would otherwise not take this for dragging.
    QMouseEvent move(QEvent::MouseMove, below, panel.mapToGlobal(below), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, below, panel.mapToGlobal(below), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&panel, &release);
    profileShotPump(6);
    const QString interactPicture = out + QStringLiteral(".interact.png");
    const bool interactSaved = panel.grab().toImage().save(interactPicture);
    // The wheel must have changed the zoom and the 60-pixel drag must have shifted the pan. Both
    // are needed, along with the panel's own flag for a view the user has changed.
    const bool pass = panel.zoomed() && panel.zoom() != 1 && panel.pan() != 0;
    // The verdict is said where the run's other lines are: a run that ends 1 after "saved" and
    // nothing else leaves whoever ran it to guess which part failed.
    std::fprintf(stderr, "gexprofileshot: interaction %s zoom=%s pan=%s userView=%d\n", pass ? "PASS" : "FAIL",
                 qPrintable(QString::number(panel.zoom(), 'g')), qPrintable(QString::number(panel.pan(), 'g')),
                 panel.zoomed() ? 1 : 0);
    std::fprintf(stderr, "gexprofileshot: interaction picture %s -> %s\n", interactSaved ? "saved" : "FAILED",
                 qPrintable(interactPicture));
    // Holds the same figures as the stderr line, for a caller that reads files. QSaveFile puts the
    // file in place only on commit, so a half-written verdict never appears under this name.
    QSaveFile txt(out + QStringLiteral(".interact.txt"));
    if (txt.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        txt.write(QStringLiteral("zoom=%1 pan=%2 userView=%3 verdict=%4\n")
                      .arg(QString::number(panel.zoom(), 'g'), QString::number(panel.pan(), 'g'))
                      .arg(panel.zoomed() ? 1 : 0)
                      .arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
                      .toUtf8());
        commitWhole(txt);
    }
    // Zero needs both pictures saved and the interaction passed; the text file has no part in the
    // result.
    return saved && interactSaved && pass ? 0 : 1;
}

// Checks the projection in two stages: what the reader makes of the JSON, then what the panel
// accepts from the reader. The returned value is the number of failed checks.
int runGexProjTest(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("gexproj"), HarnessIsolation::TemporarySettings);
    int failures = 0;
    const auto check = [&failures](bool ok, const QString& label) {
        std::fprintf(stderr, "gexproj: %s %s\n", ok ? "PASS" : "FAIL", qPrintable(label));
        if (!ok)
            ++failures;
    };
    // Two horizons by three spot prices: net_gex has a row for each horizon and in it a value for
    // each spot. The second flip is null on purpose.
    const QByteArray fixture =
        R"({"kind":"model_projection","iv_source":"chain_iv_held_constant","oi_basis":"frozen_at_cycle",)"
        R"("greeks_assumptions":{"risk_free":0.045,"dividend_yield":0.013,"stale":false},"contracts":120,)"
        R"("total_oi":50000,"spot_ref":7000,"spot_axis":[6900,7000,7100],"horizons_min":[0,30],)"
        R"("net_gex":[[-1e12,2e12,5e12],[-5e11,1e12,3e12]],"flip":[6950.5,null],"live_contracts":[120,100],)"
        R"("expired_oi_share":[0,0.2]})";
    const QJsonObject P = QJsonDocument::fromJson(fixture).object();
    const GexProjection p = parseGexProjection(P);
    check(p.present && p.spotAxis.size() == 3 && p.horizonsMin == QList<int>({0, 30}) && p.netGex.size() == 2 &&
              p.netGex[1].size() == 3 && p.netGex[1][2] == 3e12 && p.contracts == 120 && p.totalOi == 50000,
          QStringLiteral("the grid reads whole"));
    // In the parsed list 0 stands for "no crossing", so code that draws flips has to treat it as
    // absent and not as a price.
    check(p.flip.size() == 2 && p.flip[0] == 6950.5 && p.flip[1] == 0,
          QStringLiteral("a null flip reads as no crossing, never a price"));
    check(p.ratesStated && p.riskFree == 0.045 && p.dividendYield == 0.013 && !p.stale &&
              p.ivSource == QLatin1String("chain_iv_held_constant") && p.oiBasis == QLatin1String("frozen_at_cycle"),
          QStringLiteral("the stated assumptions come along"));
    check(!parseGexProjection(QJsonObject()).present, QStringLiteral("no object, no projection"));

    applyTheme(Theme::Dark);
    EngineHandle engine;
    GexProfileWindow panel(&engine, nullptr);
    // The valid grid goes in first. The refusals that follow must therefore also clear an accepted
    // projection, not merely leave an empty panel empty.
    panel.setProjection(p);
    check(panel.projection().present, QStringLiteral("a well-formed grid passes the door"));
    // Starts from a copy of the valid object and shortens one row to two values against three spot
    // prices. The panel must drop the whole grid and explain why in its note.
    QJsonObject shortColumn = P;
    shortColumn.insert("net_gex", QJsonArray{QJsonArray{1, 2, 3}, QJsonArray{1, 2}});
    panel.setProjection(parseGexProjection(shortColumn));
    check(!panel.projection().present && panel.projection().note.contains(QLatin1String("malformed")),
          QStringLiteral("a short column is refused whole, and says so"));
    // Copied from the valid object again, not from the damaged one, so the missing basis is the
    // only thing wrong and the note has to name it.
    QJsonObject noBasis = P;
    noBasis.remove("oi_basis");
    panel.setProjection(parseGexProjection(noBasis));
    check(!panel.projection().present && panel.projection().note.contains(QLatin1String("basis")),
          QStringLiteral("an unstated OI basis is refused, and says so"));

    const QString out = run.value;
    // The picture needs both a ".png" value and a saved body that can be opened. Without either
    // this part is skipped, and the checks above alone decide the result.
    if (out.endsWith(QLatin1String(".png"))) {
        QFile body(qEnvironmentVariable("QUORVANE_GEXPROJTEST_BODY"));
        if (body.open(QIODevice::ReadOnly)) {
            const QJsonObject doc = QJsonDocument::fromJson(body.readAll()).object();
            QList<GexStrike> strikes;
            for (const QJsonValue& v : doc.value("strikes").toArray()) {
                const QJsonObject s = v.toObject();
                GexStrike g;
                g.strike = s.value("strike").toDouble();
                g.callGex = s.value("call_gex").toDouble();
                g.putGex = s.value("put_gex").toDouble();
                g.netGex = s.value("net_gex").toDouble();
                if (g.strike > 0)
                    strikes.append(g);
            }
            panel.setPinnedSymbol(QStringLiteral("ES"));
            panel.setProfile(strikes, {}, QStringLiteral("live"));
            panel.setProjection(parseGexProjection(doc.value("projection").toObject()));
            // Set by number, since view 5 isn't among the names that profileShotView knows.
            panel.setView(5);
            panel.clearHover();
            panel.markContentDirty();
            panel.resize(900, 620);
            panel.show();
            profileShotPump(10);
            if (!panel.grab().toImage().save(out))
                check(false, QStringLiteral("could not write %1").arg(out));
            // Comes after the picture, so a payload that the panel refuses still leaves an image
            // of how the refusal looks.
            check(panel.projection().present, QStringLiteral("the saved real payload's grid passes the door"));
        }
    }
    std::fprintf(stderr, "gexproj: %s (%d failure(s))\n", failures == 0 ? "PASSED" : "FAILED", failures);
    return failures;
}

} // namespace quorvane::switches
