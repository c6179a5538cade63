// The trailing stop window against a scripted owner on a pinned clock: one modify per
// improvement even when the answer comes inside the request, refusals, silence and a late
// answer, a replaced or doubled stop, the position closing or flipping, a symbol change, the
// held contract's bars, a stale cache copy, a hidden window that keeps computing; and its
// picture by pixels.
#include "trading/planning/TrailStopWindow.h"

#include <gtest/gtest.h>

#include "KeptPictures.h"
#include "PaintedCaptionFit.h"
#include "app/switches/PaintedTextReport.h"
#include "LocalZone.h"
#include "Sandbox.h"
#include "TraderLook.h"
#include "core/Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFile>
#include <QTimer>

#include "core/Theme.h"
#include "render/tests/TextRecorder.h"
#include "data/BarCache.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

using namespace quorvane;

namespace {

// This instant is 22:13:20 UTC. The rigs start from it, so ages and time stamps in the tests are
// exact.
constexpr int64_t kTrailNow = 1'700'000'000'000LL;
// The panel header's title band, over the facts line.
constexpr int kHeaderBand = 22;

// Thirty one-minute bars ending now whose lows are all `low`: the swing-low trail (method 3)
// sits exactly at `low`.
std::vector<QuorvaneBar> flatLowBars(double low, int64_t nowMs) {
    // The last bar is stamped at nowMs and the close stands 5 over the low. With the rig's default
    // low of 4992 the close is 4997, so a long trail has room under the price.
    std::vector<QuorvaneBar> bars;
    for (int i = 0; i < 30; ++i) {
        QuorvaneBar b{};
        b.time = nowMs / 1000 - 60 * (29 - i);
        b.low = low;
        b.close = low + 5;
        b.open = low + 5;
        b.high = low + 6;
        bars.push_back(b);
    }
    return bars;
}

// The defaults describe a bracket's protective stop: a child order in group 9. Passing group 0 and
// child false gives a stop that belongs to no bracket. The tick of 0.25 is the step a trail level
// is snapped to before it is sent.
PaperOrder stopOrder(uint64_t id, bool buy, double price, uint64_t group = 9, bool child = true) {
    PaperOrder o;
    o.id = id;
    o.buy = buy;
    o.quantity = 1;
    o.price = price;
    o.kind = QStringLiteral("STP");
    o.bracketGroupId = group;
    o.bracketChild = child;
    o.tick = 0.25;
    return o;
}

// lastMs is the time of the mark. A test that advances the clock has to send a new position as
// well, or the mark ages along with the trail.
PaperPosition position(int qty, double mark, int64_t ms) {
    PaperPosition p;
    p.quantity = qty;
    p.averagePrice = mark;
    p.markPrice = mark;
    p.lastMs = ms;
    return p;
}

// A window on ES with its bars from a settable low, a pinned clock, and an owner that answers
// inside the request (moving the stop and announcing the book first) unless told otherwise.
struct TrailRig {
    // The window's clock reads this field through a lambda, so adding to it moves the window's
    // time at once, with no waiting.
    int64_t now = kTrailNow;
    double low = 4992;
    // Every modify the window asks for is recorded here before it is answered, including those
    // that are refused or left without an answer.
    std::vector<std::pair<quint64, double>> requests;
    bool answerInline = true;
    bool refuse = false;
    // The blanks at both ends are deliberate: the refusal test expects the text without them.
    QString refusal = QStringLiteral("  price outside the band  ");
    QList<PaperOrder> book;
    bool barsFail = false;
    // Declared last, so it is destroyed first, while the fields its callbacks refer to still
    // exist.
    TrailStopWindow window{nullptr, nullptr};

    TrailRig() {
        // The bar cache is shared by the whole process. Without this a rig could be served bars
        // that an earlier one left there.
        BarCache::instance().clearForTest();
        window.setClockForTest([this] { return now; });
        // The owner runs inside the window's own emit. A success reaches the window twice before
        // the emit returns: first as a new book, then as the answer.
        QObject::connect(&window, &TrailStopWindow::modifyOrderRequested, &window, [this](quint64 id, double price) {
            requests.emplace_back(id, price);
            if (!answerInline)
                return;
            if (!refuse) {
                for (PaperOrder& o : book)
                    if (o.id == id)
                        o.price = price;
                // The book arrives while the modify is still pending, so the window sees its stop
                // at the new price before it knows the move succeeded. This must not lead to a
                // second request.
                window.setWorkingOrders(QStringLiteral("ESM6"), book);
            }
            window.noteModifyResult(id, !refuse, refuse ? refusal : QString());
        });
        // The source throws to play a failed engine. It reads low and now at each call, so
        // changing a field is enough to change the next bars fetched.
        window.setBarSourceForTest([this](int, uint64_t) {
            if (barsFail)
                throw std::runtime_error("engine down");
            return flatLowBars(low, now);
        });
        window.symbolEdit()->setText(QStringLiteral("es"));
        // QLineEdit does not emit editingFinished on setText, so the signal is raised by hand to
        // make the window take the symbol.
        emit window.symbolEdit()->editingFinished();
        window.methodCombo()->setCurrentIndex(3);
    }
    // A long ESM6 position with its one bracket stop at 4990, the ladder armed, trailing on.
    void arm(double stop = 4990) {
        book = {stopOrder(11, false, stop)};
        window.setTradingArmed(true);
        window.setPosition(QStringLiteral("ESM6"), position(1, 5000, now));
        window.setWorkingOrders(QStringLiteral("ESM6"), book);
        // Trailing is switched on last, when the position, the book and the ladder already allow a
        // move. The first request, from 4990 to 4992, therefore goes out before arm() returns.
        window.trailCheck()->setChecked(true);
    }
    // The same with `count` bracket stops working from the start: the trail has none to walk.
    void armWithStops(int count) {
        book.clear();
        // The stops get the ids 11, 12 and so on, each a point lower than the one before, all in
        // the same bracket group.
        for (int i = 0; i < count; ++i)
            book.append(stopOrder(uint64_t(11 + i), false, 4990 - i));
        window.setTradingArmed(true);
        window.setPosition(QStringLiteral("ESM6"), position(1, 5000, now));
        window.setWorkingOrders(QStringLiteral("ESM6"), book);
        window.trailCheck()->setChecked(true);
    }
    void recomputeAt(double newLow, int64_t advanceMs) {
        low = newLow;
        now += advanceMs;
        // Without clearing the cache, a step shorter than its 2000 ms could be answered with the
        // bars of the old low.
        BarCache::instance().clearForTest();
        // The mark is stamped with the new time, so the verdict that follows depends on the level
        // and the cooldown and not on an old mark.
        window.setPosition(QStringLiteral("ESM6"), position(1, 5000, now));
        window.recompute();
    }
};

TEST(TrailStopWindow, WalksTheStopUpOneModifyPerImprovementNeverLower) {
    TrailRig rig;
    rig.arm();
    EXPECT_EQ(rig.window.barsSymbol(), QStringLiteral("ESM6")) << "the held contract's bars";
    ASSERT_EQ(rig.requests.size(), 1u) << rig.window.gateVerdict().toStdString();
    EXPECT_EQ(rig.requests[0], (std::pair<quint64, double>{11, 4992}));
    EXPECT_EQ(rig.window.movesSent(), 1);
    // The answer came inside the request, so nothing is left pending when arm() returns.
    EXPECT_EQ(rig.window.pendingModifyId(), 0u);
    EXPECT_EQ(rig.window.gateVerdict(), QStringLiteral("trail has not improved on the working stop"))
        << "the book moved the stop to the level";

    // Each step builds on the ones before it: advance is added to the running clock, and requests
    // is the total so far, not the number the step sends.
    struct Step {
        double low;
        int64_t advance;
        std::size_t requests;
        const char* verdict;
    };
    // The cooldown is 2000 ms: 1999 ms after the first move 4995 has to wait, and 1 ms later it is
    // sent. A fall to 4993 sends nothing. The last step advances by 0 and may still send, because
    // the two steps before it already put 5000 ms behind the second move. After a move the verdict
    // is the missing improvement and not the cooldown, since the book already holds the new price.
    const Step steps[] = {
        {4995, 1999, 1, "cooling down after the last move"},
        {4995, 1, 2, "trail has not improved on the working stop"},
        {4993, 2500, 2, "trail has not improved on the working stop"},
        {4995.1, 2500, 2, "trail has not improved on the working stop"}, // snaps down to 4995
        {4995.25, 0, 3, "trail has not improved on the working stop"},
    };
    for (const Step& s : steps) {
        rig.recomputeAt(s.low, s.advance);
        EXPECT_EQ(rig.requests.size(), s.requests) << s.low;
        EXPECT_EQ(rig.window.gateVerdict(), QString::fromLatin1(s.verdict)) << s.low;
    }
    EXPECT_EQ(rig.requests.back().second, 4995.25);
    // Starting from the initial stop of 4990, each price sent must be strictly higher than the
    // previous one, so a repeat of the same price fails as well.
    double last = 4990;
    for (const auto& r : rig.requests) {
        EXPECT_GT(r.second, last);
        last = r.second;
    }
    EXPECT_EQ(rig.window.movesSent(), 3);
    EXPECT_TRUE(rig.window.trailArmed());
}

// The last move's time is on the desk's clock: 17:13:20 in New York, not 07:13:20 the next morning
// on a machine in Tokyo.
TEST(TrailStopWindow, TheLastMoveIsStampedOnTheDesksClock) {
    // The zone is set before the rig exists, so whatever the window reads of the machine's zone is
    // already Tokyo's.
    const testkit::LocalZone machine("Asia/Tokyo");
    TrailRig rig;
    rig.arm();
    ASSERT_EQ(rig.window.movesSent(), 1);
    rig.window.resize(rig.window.minimumSize());
    QStringList texts;
    for (const testkit::PaintedRun& run : testkit::paintedPage(&rig.window).runs)
        texts << run.text;
    // The move's line ends in its time, so comparing the end of the text finds it whatever is
    // written before it.
    const auto stamped = [&](const char* time) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const QString& t) { return t.endsWith(QStringLiteral(" at ") + QLatin1String(time)); });
    };
    // 22:13:20 UTC is 17:13:20 in New York and 07:13:20 in Tokyo, so the two checks cannot both
    // hold by accident.
    EXPECT_TRUE(stamped("17:13:20")) << texts.join('|').toStdString();
    EXPECT_FALSE(stamped("07:13:20"));
}

TEST(TrailStopWindow, RefusalSilenceAndALateAnswer) {
    {
        SCOPED_TRACE("a refusal switches trailing off and names the order");
        TrailRig rig;
        // Set before arm(), because the first request is already answered inside it.
        rig.refuse = true;
        rig.arm();
        ASSERT_EQ(rig.requests.size(), 1u);
        EXPECT_FALSE(rig.window.trailArmed());
        EXPECT_FALSE(rig.window.trailCheck()->isChecked());
        EXPECT_EQ(rig.window.stoppedOnOrderId(), 11u);
        EXPECT_EQ(rig.window.refusalText(), QStringLiteral("price outside the band"));
        EXPECT_EQ(rig.window.gateVerdict(), QStringLiteral("off - stop move refused"));
        // 4996 is better than the stop and 5000 ms is past the cooldown, so the only thing that
        // can hold the request back is that trailing is off.
        rig.recomputeAt(4996, 5000);
        EXPECT_EQ(rig.requests.size(), 1u) << "nothing more after a refusal";
    }
    {
        SCOPED_TRACE("10 001 ms of silence, then a late success");
        TrailRig rig;
        rig.answerInline = false;
        rig.arm();
        ASSERT_EQ(rig.requests.size(), 1u);
        EXPECT_EQ(rig.window.pendingModifyId(), 11u);
        // The limit is exclusive: at exactly 10 000 ms the modify still counts as in flight, and
        // one millisecond more ends the wait.
        rig.now += 10000;
        rig.window.evaluateTrail();
        EXPECT_TRUE(rig.window.trailArmed()) << "10 000 ms is still waiting";
        EXPECT_EQ(rig.window.gateVerdict(), QStringLiteral("modify in flight - waiting for the answer"));
        rig.now += 1;
        rig.window.evaluateTrail();
        EXPECT_FALSE(rig.window.trailArmed());
        EXPECT_EQ(rig.window.disarmReason(), QStringLiteral("modify went unanswered"));
        EXPECT_EQ(rig.window.refusalText(), QStringLiteral("no answer to the modify after 10s"));
        // The window still matches an answer to the order it gave up on. A late success replaces
        // the reason and clears the refusal text, but trailing stays off until the trader arms it
        // again.
        rig.window.noteModifyResult(11, true, QString());
        EXPECT_EQ(rig.window.disarmReason(), QStringLiteral("the modify landed late - re-arm to continue"));
        EXPECT_TRUE(rig.window.refusalText().isEmpty());
        EXPECT_EQ(rig.window.movesSent(), 0) << "a late success is not counted";
        EXPECT_EQ(rig.requests.size(), 1u);
        // An answer for an order the window did not ask about must leave its state alone.
        rig.window.noteModifyResult(99, false, QStringLiteral("other order"));
        EXPECT_EQ(rig.window.disarmReason(), QStringLiteral("the modify landed late - re-arm to continue"));
    }
    {
        SCOPED_TRACE("a late refusal is recorded on the order");
        TrailRig rig;
        rig.answerInline = false;
        rig.arm();
        rig.now += 10001;
        rig.window.evaluateTrail();
        // A refusal with an empty reason gets a text of its own, so the trader is not shown a
        // blank.
        rig.window.noteModifyResult(11, false, QString());
        EXPECT_EQ(rig.window.refusalText(), QStringLiteral("the modify was refused (no reason given)"));
        EXPECT_EQ(rig.window.disarmReason(), QStringLiteral("modify went unanswered")) << "the first reason stays";
    }
}

TEST(TrailStopWindow, TheBookAndThePositionSwitchItOff) {
    struct Case {
        const char* name;
        std::function<void(TrailRig&)> change;
        const char* reason;
    };
    // Each change starts from a rig with stop 11 already walked to 4992. Some rows send that stop
    // unchanged at 4992, so what disarms there is the second stop and not a price difference.
    const Case cases[] = {
        {"stop replaced",
         [](TrailRig& r) { r.window.setWorkingOrders(QStringLiteral("ESM6"), {stopOrder(12, false, 4992)}); },
         "the protective stop was replaced"},
        {"two stops",
         [](TrailRig& r) {
             r.window.setWorkingOrders(QStringLiteral("ESM6"),
                                       {stopOrder(11, false, 4992), stopOrder(12, false, 4980)});
         },
         "the protective stop is no longer the only one"},
        {"an unclassified stop beside it",
         [](TrailRig& r) {
             // Group 0 without the child flag ties this stop to no bracket, yet it counts as
             // protective. The window cannot tell which of the two to walk, so it stops.
             r.window.setWorkingOrders(QStringLiteral("ESM6"),
                                       {stopOrder(11, false, 4992), stopOrder(13, false, 4970, 0, false)});
         },
         "the protective stop is no longer the only one"},
        {"stop gone", [](TrailRig& r) { r.window.setWorkingOrders(QStringLiteral("ESM6"), {}); },
         "the protective stop is no longer working"},
        {"position closed", [](TrailRig& r) { r.window.setPosition(QStringLiteral("ESM6"), position(0, 5000, r.now)); },
         "position closed"},
        {"position flipped",
         [](TrailRig& r) { r.window.setPosition(QStringLiteral("ESM6"), position(-1, 5000, r.now)); },
         "position flipped side"},
        {"ladder disarmed", [](TrailRig& r) { r.window.setTradingArmed(false); }, "trading disarmed"},
        {"lockout", [](TrailRig& r) { r.window.setRiskLockout(true); }, "risk lockout"},
        {"kill switch", [](TrailRig& r) { r.window.setKillSwitch(true); }, "kill switch engaged"},
    };
    // A fresh rig for each row, since a trail that is already off keeps its first reason and would
    // hide the next one.
    for (const Case& c : cases) {
        TrailRig rig;
        rig.arm();
        ASSERT_TRUE(rig.window.trailArmed()) << c.name;
        c.change(rig);
        EXPECT_FALSE(rig.window.trailArmed()) << c.name;
        EXPECT_EQ(rig.window.disarmReason(), QString::fromLatin1(c.reason)) << c.name;
        EXPECT_EQ(rig.window.gateVerdict(), QStringLiteral("off - %1").arg(QString::fromLatin1(c.reason))) << c.name;
    }
    {
        SCOPED_TRACE("orders of another instrument are not this window's");
        TrailRig rig;
        rig.arm();
        // An empty book for ESM6 would read as the stop being gone, and a position of 0 as closed.
        // Under these symbols both must be ignored. ESX is the harder one: it begins with ES but
        // is no contract of it.
        rig.window.setWorkingOrders(QStringLiteral("NQM6"), {});
        rig.window.setPosition(QStringLiteral("ESX"), position(0, 1, 1));
        EXPECT_TRUE(rig.window.trailArmed());
    }
    {
        SCOPED_TRACE("a symbol change disarms, resets and asks for the new book");
        TrailRig rig;
        rig.arm();
        // The spy is connected after arm(), so requests for the book made while arming are not
        // counted.
        QSignalSpy refresh(&rig.window, &TrailStopWindow::bookRefreshRequested);
        rig.window.symbolEdit()->setEnabled(true);
        // The blanks and the lower case show that the input is trimmed and raised to NQ before it
        // is used.
        rig.window.symbolEdit()->setText(QStringLiteral(" nq "));
        emit rig.window.symbolEdit()->editingFinished();
        EXPECT_EQ(rig.window.symbol(), QStringLiteral("NQ"));
        EXPECT_EQ(rig.window.disarmReason(), QStringLiteral("symbol changed"));
        EXPECT_EQ(rig.window.movesSent(), 0);
        ASSERT_EQ(refresh.count(), 1);
        EXPECT_EQ(refresh.at(0).at(0).toString(), QStringLiteral("NQ"));
        // An emptied field does not leave the window without a symbol: it falls back to AAPL.
        rig.window.symbolEdit()->setText(QString());
        emit rig.window.symbolEdit()->editingFinished();
        EXPECT_EQ(rig.window.symbol(), QStringLiteral("AAPL"));
    }
}

// The gate's verdict stays English (the self-test and the log read it); the panel shows it
// translated, the disarm reason inside it too.
TEST(TrailStopWindow, TheVerdictIsShownInTheTradersLanguage) {
    testkit::Sandbox box;
    box.setEnv("QUORVANE_LOCALE", {});
    // The sentence and the reason are separate entries. Translating the finished English text
    // would find neither, so the reason has to be looked up by itself and then placed in the
    // translated sentence.
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("off - %1"), QStringLiteral("aus - %1")},
                                    {QStringLiteral("position closed"), QStringLiteral("Position geschlossen")}}}});
    setCurrentLocale(QStringLiteral("de"));
    {
        TrailRig rig;
        rig.arm();
        rig.window.setPosition(QStringLiteral("ESM6"), position(0, 5000, rig.now));
        EXPECT_EQ(rig.window.gateVerdict(), QStringLiteral("off - position closed"));
        EXPECT_EQ(rig.window.shownGateVerdict(), QStringLiteral("aus - Position geschlossen"));
    }
    // The locale and the tables belong to the process. They are put back once the rig is gone, so
    // later tests read English again.
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
}

// What the panel paints reads in the trader's language in every state a trader meets: the
// empty panel, a walked stop with its last move, a refusal, a modify left unanswered, two stops,
// a stale mark, each method on the short side. In Japanese and Arabic no Latin word is left but
// the symbols and the methods' formula letters; and at the panel's smallest size nothing is cut
// short in Japanese, German or Arabic.
TEST(TrailStopWindow, EveryPaintedWordReadsInTheTradersLanguage) {
    testkit::Sandbox box;
    box.setEnv("QUORVANE_LOCALE", {});
    struct State {
        const char* name;
        std::function<void(TrailRig&)> reach;
    };
    const State states[] = {
        {"no bars",
         [](TrailRig& rig) {
             // The constructor already loaded bars, and a failing engine is covered by a cached
             // copy. The cache has to be emptied for the panel to be really without bars.
             rig.barsFail = true;
             BarCache::instance().clearForTest();
             rig.window.recompute();
         }},
        {"a walked stop and its last move", [](TrailRig& rig) { rig.arm(); }},
        {"a refusal without a reason",
         [](TrailRig& rig) {
             rig.refuse = true;
             rig.refusal.clear();
             rig.arm();
         }},
        {"a modify left unanswered",
         [](TrailRig& rig) {
             rig.answerInline = false;
             rig.arm();
             // One millisecond past the 10 000 ms limit, so the recompute gives the modify up and
             // the panel shows it as unanswered.
             rig.now += 10001;
             rig.window.recompute();
         }},
        {"two protective stops", [](TrailRig& rig) { rig.armWithStops(2); }},
        {"a stale mark",
         [](TrailRig& rig) {
             rig.arm();
             // The clock passes the 2000 ms cooldown, and the mark is then dated 35 s before the
             // new time.
             rig.now += 2500;
             rig.window.setPosition(QStringLiteral("ESM6"), position(1, 5000, rig.now - 35000));
         }},
        {"short, ATR",
         [](TrailRig& rig) {
             // These states stay unarmed: they set the short side by hand, with no position to
             // derive it from.
             rig.window.shortRadio()->setChecked(true), rig.window.methodCombo()->setCurrentIndex(0);
         }},
        {"short, Chandelier",
         [](TrailRig& rig) {
             rig.window.shortRadio()->setChecked(true), rig.window.methodCombo()->setCurrentIndex(1);
         }},
        {"short, Parabolic SAR",
         [](TrailRig& rig) {
             rig.window.shortRadio()->setChecked(true), rig.window.methodCombo()->setCurrentIndex(2);
         }},
        {"short, retrace",
         [](TrailRig& rig) {
             rig.window.shortRadio()->setChecked(true), rig.window.methodCombo()->setCurrentIndex(4);
         }},
    };
    // Data and formula letters a trader reads as they are in any language.
    const QStringList kept = {QStringLiteral("ES"),  QStringLiteral("ESM6"), QStringLiteral("ATR"), QStringLiteral("K"),
                              QStringLiteral("SAR"), QStringLiteral("N"),    QStringLiteral("VS")};
    // The search takes runs of plain Latin letters, so digits, signs and the letters of Japanese
    // and Arabic do not count as words.
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]+"));
    for (const char* locale : {"ja", "de", "ar"}) {
        setCurrentLocale(QString::fromLatin1(locale));
        // The faces and style the terminal starts with in that language.
        const testkit::TraderLook look;
        for (const State& state : states) {
            SCOPED_TRACE(std::string(locale) + ", " + state.name);
            // A new rig is built under each locale, so its widgets are created in that language
            // and not translated from the previous one.
            TrailRig rig;
            state.reach(rig);
            // Its least width is the desk's right column, where the states stand under their
            // names and the notes take more lines; the header's title gives way there as every
            // panel's does in a narrow dock, and reads whole at the panel's former 640 px.
            for (const int width : {640, rig.window.minimumWidth()}) {
                SCOPED_TRACE(width);
                rig.window.resize(width, rig.window.minimumHeight());
                const testkit::PaintedPage page = testkit::paintedPage(&rig.window);
                // Without painted text the checks below would have nothing to look at and would
                // pass.
                ASSERT_FALSE(page.runs.isEmpty());
                QStringList cut;
                // The character is the ellipsis that elided text ends in. At 640 px no run may
                // carry it; at the least width a run may, provided it starts inside the header
                // band.
                for (const testkit::PaintedRun& run : page.runs)
                    if (run.text.contains(QChar(0x2026)) && (width == 640 || run.box.top() >= kHeaderBand))
                        cut << run.text;
                EXPECT_TRUE(cut.isEmpty()) << "cut short: " << cut.join(u'|').toStdString();
                EXPECT_TRUE(testkit::misfitRuns(page).isEmpty())
                    << testkit::misfitRuns(page).join(u'\n').toStdString();
                // The picture is kept for a person to look at. No check depends on it.
                QImage picture(rig.window.size(), QImage::Format_ARGB32);
                QPainter onto(&picture);
                rig.window.paintContentOnto(onto);
                onto.end();
                testkit::keepPicture(picture, QStringLiteral("trail-%1-%2-%3.png")
                                                  .arg(QLatin1String(locale), QString::fromUtf8(state.name))
                                                  .arg(width)
                                                  .replace(QLatin1Char(' '), QLatin1Char('-')));
            }
            const testkit::PaintedPage page = testkit::paintedPage(&rig.window);
            QStringList painted;
            for (const testkit::PaintedRun& run : page.runs)
                painted << run.text;
            // The separator keeps the last word of one run from joining the first word of the
            // next.
            const QString all = painted.join(QLatin1Char('|'));
            // German is written in Latin letters, so this search cannot tell its words from
            // English ones. For German the checks above on cut and misfitting text are what
            // counts.
            if (qstrcmp(locale, "de") == 0)
                continue;
            QStringList english;
            for (auto it = latinWord.globalMatch(all); it.hasNext();) {
                const QString word = it.next().captured();
                if (!kept.contains(word))
                    english << word;
            }
            EXPECT_TRUE(english.isEmpty()) << english.join(u' ').toStdString() << " in " << all.toStdString();
        }
    }
    // The language setting is removed along with the locale, so a later test does not start in the
    // last language tried here.
    QSettings().remove(QStringLiteral("prefs/language"));
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

// The stops that keep the trail from walking are counted in the trader's language: Arabic says
// two of them, three to ten and eleven on each in a form of its own.
TEST(TrailStopWindow, TheStopCountReadsInItsPluralForm) {
    testkit::Sandbox box;
    box.setEnv("QUORVANE_LOCALE", {});
    const struct {
        const char* locale;
        int stops;
        const char* shown;
    } cases[] = {
        {"ar", 2,
         "\u0623\u0645\u0631\u0627 \u0648\u0642\u0641 \u062d\u0645\u0627\u064a\u0629 "
         "\u0639\u0627\u0645\u0644\u0627\u0646"},
        {"ar", 3, "3 \u0623\u0648\u0627\u0645\u0631 \u0648\u0642\u0641"},
        {"ar", 11, "11 \u0623\u0645\u0631\u064e \u0648\u0642\u0641"},
        {"de", 2, "2 Schutz-Stops aktiv"},
        {"ja", 3, "3 \u4ef6"},
    };
    // The English verdict keeps the plain number in one fixed sentence for each count, while the
    // shown one has to choose its form by the count. The shown text is searched for a fragment, so
    // the words around it may change freely.
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        TrailRig rig;
        rig.armWithStops(c.stops);
        ASSERT_EQ(rig.window.gateVerdict(),
                  QStringLiteral("%1 protective stops working - trailing needs exactly one").arg(c.stops));
        EXPECT_TRUE(rig.window.shownGateVerdict().contains(QString::fromUtf8(c.shown)))
            << c.locale << " " << c.stops << ": " << rig.window.shownGateVerdict().toStdString();
    }
    QSettings().remove(QStringLiteral("prefs/language"));
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

TEST(TrailStopWindow, BarsFreshnessAndTheHeldContract) {
    {
        SCOPED_TRACE("no bars for the held contract: the gate names it, nothing is sent");
        TrailRig rig;
        // Set before arm(), so the constructor's bars for ES exist but those for ESM6 do not. The
        // bars of ES must not stand in for the held contract's.
        rig.barsFail = true;
        BarCache::instance().clearForTest();
        rig.arm();
        EXPECT_TRUE(rig.requests.empty());
        EXPECT_EQ(rig.window.gateVerdict(), QStringLiteral("no bars for ESM6"));
    }
    {
        SCOPED_TRACE("a stale cache copy does not renew the computation time");
        TrailRig rig;
        rig.arm();
        ASSERT_EQ(rig.requests.size(), 1u);
        const int64_t computed = rig.window.computedAtMs();
        // The cache's copy is older than its 2000 ms, the engine fails: the copy comes back stale.
        int64_t monoNs = 0;
        // The cache gets its own clock in nanoseconds, separate from the rig's milliseconds, so a
        // copy can be aged without moving the window's time.
        BarCache::instance().setClockForTest([&monoNs] { return monoNs; });
        BarCache::instance().clearForTest();
        // Fills the emptied cache at cache time 0. The rig's clock has not moved, so the
        // computation time is still the one noted above.
        rig.window.recompute();
        monoNs += 5'000'000'000LL;
        rig.barsFail = true;
        rig.now += 25000;
        // The mark is renewed at the new time, which leaves the 25 s old trail as the reason the
        // gate reports.
        rig.window.setPosition(QStringLiteral("ESM6"), position(1, 5000, rig.now));
        rig.window.recompute();
        EXPECT_TRUE(rig.window.barsLoaded());
        EXPECT_EQ(rig.window.computedAtMs(), computed + 0) << "only a fresh answer renews it";
        EXPECT_EQ(rig.window.gateVerdict(), QStringLiteral("trail is 25s old - too stale to move a stop on"));
        // The clock lambda refers to a local of this block, and the cache outlives it. Left in
        // place, it would read a variable that no longer exists.
        BarCache::instance().setClockForTest(nullptr);
    }
    {
        SCOPED_TRACE("fewer than twenty bars: nothing computed, nothing sent");
        TrailRig rig;
        rig.window.setBarSourceForTest([&rig](int, uint64_t) {
            std::vector<QuorvaneBar> b = flatLowBars(rig.low, rig.now);
            // Cuts the thirty bars to the first nineteen, one short of the smallest number a level
            // can be computed from.
            b.resize(19);
            return b;
        });
        rig.arm();
        EXPECT_FALSE(rig.window.barsLoaded());
        EXPECT_TRUE(rig.requests.empty());
    }
}

TEST(TrailStopWindow, AnArmedTrailKeepsComputingWhileHidden) {
    TrailRig rig;
    rig.arm();
    ASSERT_FALSE(rig.window.isVisible());
    QTimer* armed = nullptr;
    // The window may own several timers, so the right one is picked by being active and having the
    // recompute interval.
    for (QTimer* t : rig.window.findChildren<QTimer*>())
        if (t->isActive() && t->interval() == TrailStopWindow::kRecomputeMs)
            armed = t;
    ASSERT_NE(armed, nullptr) << "an armed trail has a running timer while hidden";
    rig.low = 4996;
    // 3000 ms is past the cooldown, and the new position and the emptied cache below remove the
    // other reasons to hold the move back.
    rig.now += 3000;
    rig.window.setPosition(QStringLiteral("ESM6"), position(1, 5000, rig.now));
    BarCache::instance().clearForTest();
    // QTimer's timeout is a private signal that outside code cannot emit directly, so it is
    // invoked by name. The test then need not wait for the interval to pass.
    QMetaObject::invokeMethod(armed, "timeout");
    ASSERT_EQ(rig.requests.size(), 2u);
    EXPECT_EQ(rig.requests.back().second, 4996);
    rig.window.trailCheck()->setChecked(false);
    EXPECT_FALSE(armed->isActive()) << "off, a hidden trail costs nothing";
}

// Share of pixels in the band whose colour is near `c`.
double shareNear(const QImage& img, const QRect& band, const QColor& c) {
    // A pixel counts as near when its red, green and blue differences add up to less than 60. This
    // takes in the softened edges of lines and letters, but it also means one pixel can be near
    // two similar colours. The band has to lie inside the picture.
    int near = 0, all = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x, ++all) {
            const QColor p = img.pixelColor(x, y);
            near += std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 60;
        }
    return all ? double(near) / all : 0;
}

QImage render(TrailStopWindow& w, QSize size) {
    w.resize(size);
    QImage img(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. The fill gives any spot the window leaves unpainted a
    // known colour, so the shares do not vary from run to run.
    img.fill(Qt::black);
    QPainter p(&img);
    w.paintContentOnto(p);
    return img;
}

// The low end, the close and the high end over the close-against-trail bar stand over their own
// prices, the lower at the left on every desk: the places report marks them as that bar's scale, so
// a comparison of an Arabic picture with the English one leaves them out; the banner over them
// is laid against the panel.
TEST(TrailStopWindow, TheRangeBarsPricesAreMarkedAsItsScale) {
    TrailRig rig;
    rig.arm();
    ASSERT_TRUE(rig.window.levelValid());
    rig.window.resize(640, 700);
    rig.window.show(); // the report reads a panel as a trader has it open
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trail.places"));
    ASSERT_TRUE(switches::writePaintedPlaces(&rig.window, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QStringList> runs;
    // A report line has seven fields separated by tabs, and lines of another shape are skipped.
    // The checks below use the second field to find runs on the same line, the sixth for the kind
    // of place and the seventh for the text.
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        if (const QStringList parts = line.split('\t'); parts.size() == 7)
            runs << parts;
    const auto find = [&](const QString& text) {
        return std::find_if(runs.cbegin(), runs.cend(), [&](const QStringList& r) { return r[6] == text; });
    };
    const auto banner = find(tr_("CLOSE VS TRAIL"));
    ASSERT_NE(banner, runs.cend());
    EXPECT_EQ((*banner)[5].toStdString(), "panel");
    const auto level = find(QString::asprintf("%.2f", rig.window.trailLevel()));
    ASSERT_NE(level, runs.cend()) << "the trail level over its bar";
    // Matches bare numbers with two decimals. Prices with a currency sign and percentages do not
    // fit, so they are not counted among the bar's three.
    const QRegularExpression price(QStringLiteral("^[0-9]+\\.[0-9]{2}$"));
    int prices = 0;
    for (const QStringList& r : runs) {
        if (r[1] != (*level)[1] || !price.match(r[6]).hasMatch())
            continue;
        ++prices;
        EXPECT_EQ(r[5].toStdString(), "axis") << r[6].toStdString() << " at " << r[0].toStdString();
    }
    // The count matters as much as the kind: if the prices moved to different lines, the loop
    // alone would still pass with just the level.
    EXPECT_EQ(prices, 3) << "the low end, the close and the high end on one line";
}

// A 6E position trails in its 0.00005 steps: the level, the working stop and the close read with
// their fifth decimal, where two decimals wrote a trail at 1.08125 and a stop at 1.08050 alike as
// $1.08.
TEST(TrailStopWindow, PricesReadWithTheDecimalsOfTheTradedContract) {
    BarCache::instance().clearForTest();
    TrailStopWindow window{nullptr, nullptr};
    window.setClockForTest([] { return kTrailNow; });
    // The bars are built here because the shared helper sets the close 5 over the low, far too
    // wide for a price near 1.08.
    window.setBarSourceForTest([](int, uint64_t) {
        std::vector<QuorvaneBar> bars;
        for (int i = 0; i < 30; ++i) {
            QuorvaneBar b{};
            b.time = kTrailNow / 1000 - 60 * (29 - i);
            b.low = 1.08125;
            b.open = b.close = 1.083;
            b.high = 1.0835;
            bars.push_back(b);
        }
        return bars;
    });
    window.symbolEdit()->setText(QStringLiteral("6e"));
    emit window.symbolEdit()->editingFinished();
    window.methodCombo()->setCurrentIndex(3); // the swing low: the lows' 1.08125
    PaperOrder stop = stopOrder(11, false, 1.0805);
    // Replaces the helper's 0.25 with the contract's own step, so the level of 1.08125 lies
    // exactly on a tick.
    stop.tick = 0.00005;
    window.setPosition(QStringLiteral("6EM6"), position(1, 1.083, kTrailNow));
    window.setWorkingOrders(QStringLiteral("6EM6"), {stop});
    window.recompute();
    ASSERT_TRUE(window.levelValid());
    EXPECT_DOUBLE_EQ(window.trailLevel(), 1.08125);
    window.resize(640, 700);
    // The text is recorded as it is drawn instead of being read from pixels, so the exact digits
    // can be compared.
    testing_support::TextRecorder recorder(window.width(), window.height());
    {
        QPainter p(&recorder);
        window.paintContentOnto(p);
    }
    const testing_support::RecordedTexts texts = recorder.snapshot();
    // The close is padded to $1.08300, so all prices carry five decimals. $0.00175 is the distance
    // from the close to the trail, 1.083 - 1.08125, which two decimals would show as zero.
    for (const char* price : {"$1.08125", "$1.08300", "$1.08050", "$0.00175"})
        EXPECT_TRUE(texts.says(QString::fromLatin1(price))) << price << " among " << texts.all().join('|').toStdString();
    BarCache::instance().clearForTest();
}

TEST(TrailStopWindow, PaintingByPixels) {
    {
        SCOPED_TRACE("narrower than 100 pixels: the background only");
        TrailRig rig;
        // The window's own minimum is wider than 90 pixels and would hold the resize back, so it
        // is lifted first.
        rig.window.setMinimumSize(0, 0);
        const QImage img = render(rig.window, QSize(90, 560));
        EXPECT_GT(shareNear(img, img.rect(), kBg), 0.99);
    }
    {
        SCOPED_TRACE("armed with a walk: the trail-walk plot shows the close line and the dashed stop");
        TrailRig rig;
        // Closes that wander, so neither line sits on the plot's edge.
        rig.window.setBarSourceForTest([&rig](int, uint64_t) {
            // The close swings 3 points either side of low + 5, and high and low follow it by one
            // point. The sine runs through about one and a half waves over the thirty bars.
            std::vector<QuorvaneBar> bars = flatLowBars(rig.low, rig.now);
            for (std::size_t i = 0; i < bars.size(); ++i) {
                bars[i].close = rig.low + 5 + 3 * std::sin(double(i) / 3);
                bars[i].high = bars[i].close + 1;
                bars[i].low = bars[i].close - 1;
            }
            return bars;
        });
        rig.arm();
        ASSERT_TRUE(rig.window.levelValid());
        const QImage img = render(rig.window, QSize(640, 700));
        if (qEnvironmentVariableIsSet("QUORVANE_TRAIL_SHOT"))
            img.save(qEnvironmentVariable("QUORVANE_TRAIL_SHOT"));
        // The rectangles in this test are fixed pixel positions for a window of 640 by 700. A
        // change in the layout moves the rows out of them, and they have to be measured again.
        const QRect plot(12, 500, 620, 190);
        // The fill covers most of the plot, while the lines are a pixel or so wide and the dashed
        // one has gaps. This is why the limits for the lines are so much smaller.
        EXPECT_GT(shareNear(img, plot, kBgChart), 0.3) << "the plot's fill";
        EXPECT_GT(shareNear(img, plot, kAccent), 0.002) << "the close line";
        EXPECT_GT(shareNear(img, plot, kLong), 0.0003) << "the long trail, dashed";
        EXPECT_GT(shareNear(img, QRect(10, 133, 620, 200), kShort), 0.0) << "the low end of close vs trail";
    }
    {
        SCOPED_TRACE("no bars: the empty note, no plot");
        TrailRig rig;
        rig.barsFail = true;
        BarCache::instance().clearForTest();
        rig.window.recompute();
        ASSERT_FALSE(rig.window.barsLoaded());
        const QImage img = render(rig.window, QSize(640, 700));
        // Subtracting the background's share cancels the pixels that count as near both colours,
        // so what remains is plot fill that the bare background cannot explain.
        EXPECT_LT(shareNear(img, QRect(12, 500, 620, 170), kBgChart) - shareNear(img, QRect(12, 500, 620, 170), kBg),
                  0.5);
    }
    {
        SCOPED_TRACE("after a refusal the state row is painted in the short colour");
        TrailRig rig;
        // The same rig is painted before and after, so short-coloured pixels that were there from
        // the start do not pass for the refusal.
        const QImage before = render(rig.window, QSize(640, 700));
        rig.refuse = true;
        rig.arm();
        const QImage after = render(rig.window, QSize(640, 700));
        const QRect liveRows(10, 220, 620, 110);
        EXPECT_GT(shareNear(after, liveRows, kShort), shareNear(before, liveRows, kShort));
    }
}

TEST(TrailStopWindow, TheDistanceRowTakesItsColourFromTheDistance) {
    struct Case {
        const char* name;
        bool longSide;
        double close, low, high;
        QColor colour;
    };
    // Swing method: the long trail is the lowest low, the short one the highest high.
    const Case cases[] = {
        {"long 1.2 % under the close", true, 100, 98.8, 101, kAccent},
        {"long 2 % under the close", true, 100, 98, 101, kLong},
        {"short level 3 % below the close", false, 100, 96, 97, kShort},
    };
    for (const Case& c : cases) {
        TrailRig rig;
        // The constructor cached bars around 4992 for the same symbol. They are dropped before the
        // case's own source is set, so they cannot be served in its place.
        BarCache::instance().clearForTest();
        rig.window.setBarSourceForTest([&rig, &c](int, uint64_t) {
            std::vector<QuorvaneBar> bars = flatLowBars(c.low, rig.now);
            for (QuorvaneBar& b : bars) {
                b.close = b.open = c.close;
                b.high = c.high;
            }
            return bars;
        });
        if (!c.longSide)
            rig.window.shortRadio()->setChecked(true);
        ASSERT_TRUE(rig.window.levelValid()) << c.name;
        const QImage img = render(rig.window, QSize(640, 700));
        // The value side of the "Distance to stop" row, the third of TRAIL STATE.
        const QRect value(330, 182, 300, 12);
        const QColor others[] = {kAccent, kLong, kShort};
        // The expected colour must be present and also outweigh the other two. Presence alone
        // could come from a neighbouring mark or from softened letter edges.
        const double own = shareNear(img, value, c.colour);
        EXPECT_GT(own, 0.01) << c.name;
        for (const QColor& o : others)
            if (o != c.colour)
                EXPECT_GT(own, shareNear(img, value, o)) << c.name;
    }
}

} // namespace

// The trail's level ages and its modify waits on the steady clock: with the machine's clock set
// back an hour a level computed 25 s before read fresh enough to move a stop on for the hour,
// and set forward an hour a modify sent 5 s before was given up as unanswered at once.
TEST(TrailStopWindow, TheLevelsAgeAndAnUnansweredModifyKeepToTheSteadyClockWhenTheMachineClockIsSet) {
    {
        SCOPED_TRACE("set back");
        TrailRig rig;
        int64_t steady = 1'000'000;
        // Set before arm(), so the level and the modify are stamped on this clock from the start.
        // In the tests that set no steady clock, advancing the pinned clock is what ages them.
        rig.window.setSteadyClockForTest([&steady] { return steady; });
        rig.arm();
        ASSERT_EQ(rig.window.movesSent(), 1) << rig.window.gateVerdict().toStdString();
        // The machine's clock ends 3575 s behind where it started, while the steady clock has gone
        // 25 s forward. Only the second gives the age in the verdict.
        rig.now -= 3600000;
        rig.now += 25000;
        steady += 25000;
        // The mark is dated on the machine's clock as it now reads, so it is current and does not
        // take the verdict for itself. A new position is enough to judge the gate again, without a
        // recompute.
        rig.window.setPosition(QStringLiteral("ESM6"), position(1, 5000, rig.now));
        EXPECT_EQ(rig.window.gateVerdict(), QStringLiteral("trail is 25s old - too stale to move a stop on"));
    }
    {
        SCOPED_TRACE("set forward");
        TrailRig rig;
        int64_t steady = 1'000'000;
        rig.window.setSteadyClockForTest([&steady] { return steady; });
        rig.answerInline = false;
        rig.arm();
        ASSERT_EQ(rig.requests.size(), 1u) << rig.window.gateVerdict().toStdString();
        ASSERT_NE(rig.window.pendingModifyId(), 0u);
        // By the machine's clock 3605 s have passed since the request, far over the limit of ten
        // seconds. By the steady clock it is 5 s, so the modify must still be waiting.
        rig.now += 3600000 + 5000;
        steady += 5000;
        rig.window.setPosition(QStringLiteral("ESM6"), position(1, 5000, rig.now));
        EXPECT_NE(rig.window.pendingModifyId(), 0u) << "5 s is no unanswered modify";
        EXPECT_TRUE(rig.window.trailArmed());
        // Another 6 s make 11 on the steady clock, past the limit. The refusal text gives the time
        // actually waited, 11s, and not the limit itself.
        rig.now += 6000;
        steady += 6000;
        rig.window.setPosition(QStringLiteral("ESM6"), position(1, 5000, rig.now));
        EXPECT_FALSE(rig.window.trailArmed());
        EXPECT_EQ(rig.window.refusalText(), QStringLiteral("no answer to the modify after 11s"));
    }
}
