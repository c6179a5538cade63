/*
 * Drives a real ladder through its keyboard actions and checks both what each call returns and
 * which signals come out. Lambdas connected before the first action record the signals in one
 * KbTradeSignals, and later checks read its running totals and indexes, so the steps depend on
 * their order: refusals while unarmed, arming by a simulated click, limit entries, market orders
 * with brackets, cancels, the disabled surface and last the resize gesture. The harness clock is
 * pinned and moved by hand to age the book. Each verdict goes through KbTradeReport, whose failure
 * count is the exit code.
 */
#include "app/switches/KbTradeSwitch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>

#include <cstdio>
#include <functional>

#include "app/switches/SelfTestSwitch.h"
#include "orderflow/DomClock.h"
#include "orderflow/LadderWidget.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

namespace quorvane::switches {

namespace {

// How long the deferred resize may take to land: a bound for something that must happen, far
// beyond what a loaded machine needs, never the thing checked.
constexpr int kSettleDeadlineMs = 60000;

// Opens, appends and closes the file for each line, so what was checked before an abort is already
// on disk and lines of earlier runs stay. If the file cannot be opened, the line still reaches
// stderr and the failure still counts.
struct KbTradeReport {
    QString path; // each check line is appended there when the value names a file
    int failures = 0;

    void check(bool ok, const char* label) {
        if (!ok)
            ++failures;
        const QByteArray line = QStringLiteral("kbtrade: %1 %2\n")
                                    .arg(ok ? QStringLiteral("PASS") : QStringLiteral("FAIL"), QString::fromUtf8(label))
                                    .toUtf8();
        std::fputs(line.constData(), stderr);
        if (!path.isEmpty()) {
            QFile f(path);
            if (f.open(QIODevice::Append))
                f.write(line);
        }
    }
};

// The lists of one signal grow together, so index n in each of them describes the emission n + 1
// of that kind. total() is what the checks compare to show that a refused action emitted nothing.
struct KbTradeSignals {
    int limits = 0, markets = 0, flattens = 0;
    QList<bool> limitBuy;
    QList<int> limitQty;
    QList<double> limitPrice;
    QList<bool> marketBuy;
    QList<int> marketQty, marketSl, marketTp, marketMode;
    QList<quint64> cancels;
    int total() const { return limits + markets + flattens + int(cancels.size()); }
};

// Forty levels a side: bids from 4511.5 down to 4501.75, asks from 4511.75 up to 4521.5. Quarter
// steps are exact in a double, which is why the price checks can compare with ==.
QJsonObject kbTradeSnapshot() {
    QJsonArray bids, asks;
    for (int i = 0; i < 40; ++i) {
        bids.append(QJsonObject{{"price", 4511.5 - 0.25 * i}, {"size", i + 25}});
        asks.append(QJsonObject{{"price", 4511.75 + 0.25 * i}, {"size", i + 30}});
    }
    return QJsonObject{{"symbol", "ES"}, {"bids", bids}, {"asks", asks}, {"timestamp", 1}};
}

// Cancel-last is judged by two of these fields: the id, where a higher one is newer, and the child
// flag that marks a bracket leg.
PaperOrder kbTradeOrder(quint64 id, double price, bool child) {
    PaperOrder o;
    o.id = id;
    o.price = price;
    o.quantity = 1;
    o.kind = child ? QStringLiteral("LMT") : QStringLiteral("LMT");
    o.bracketChild = child;
    return o;
}

} // namespace

int runKbTradeTest(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("kbtrade"), HarnessIsolation::TemporarySettings);
    KbTradeReport report;
    // Only a value with a slash or backslash is taken as a file; a plain flag such as "1" leaves
    // the path empty and the lines on stderr alone.
    if (run.value.contains(QLatin1Char('/')) || run.value.contains(QLatin1Char('\\')))
        report.path = run.value;
    const int64_t t0 = 1719705600000LL;
    fixedNowMsRef() = t0;

    auto* dom = makeLadder(nullptr, nullptr);
    KbTradeSignals s;
    QObject::connect(dom, &LadderWidget::orderClickRequested,
                     [&](QString, bool buy, int qty, double price, int, int, double, int) {
                         ++s.limits;
                         s.limitBuy << buy;
                         s.limitQty << qty;
                         s.limitPrice << price;
                     });
    // This signal carries the target before the stop, and both are plain ints, so swapping the two
    // parameters would compile and mix up the recorded values.
    QObject::connect(dom, &LadderWidget::marketOrderRequested,
                     [&](QString, bool buy, int qty, int tp, int sl, double, int mode) {
                         ++s.markets;
                         s.marketBuy << buy;
                         s.marketQty << qty;
                         s.marketTp << tp;
                         s.marketSl << sl;
                         s.marketMode << mode;
                     });
    QObject::connect(dom, &LadderWidget::flattenRequested, [&](QString) { ++s.flattens; });
    QObject::connect(dom, &LadderWidget::cancelOrderRequested, [&](qulonglong id) {
        s.cancels << id;
        // The router answers each cancel with a smaller book while the ladder is still looping.
        QList<PaperOrder> left = dom->workingOrders();
        // Works on a copy and hands it back through setWorkingOrders(), which replaces the
        // ladder's orders while its cancel call is still running.
        for (qsizetype i = 0; i < left.size(); ++i)
            if (left[i].id == id) {
                left.removeAt(i);
                break;
            }
        dom->setWorkingOrders(left);
    });

    dom->resize(660, 920);
    dom->show();
    QCoreApplication::processEvents();
    dom->ingestDepthSnapshot(QStringLiteral("ES"), kbTradeSnapshot());
    // The print that trade ingest will deliver: one buy of 3 at the ask, a second ago.
    dom->setLastTradeForTest(4511.75, t0 - 1000, true);

    // While unarmed each action must return false, and the total afterwards must still be zero, so
    // a call that refuses but emits is caught too.
    report.check(!dom->kbBuyBid(), "safe: buy-bid refused");
    report.check(!dom->kbSellAsk(), "safe: sell-ask refused");
    report.check(!dom->kbMarket(true), "safe: market refused");
    report.check(!dom->kbFlatten(), "safe: flatten refused");
    report.check(!dom->kbCancelAll(), "safe: cancel-all refused");
    report.check(!dom->kbCancelLast(), "safe: cancel-last refused");
    report.check(s.total() == 0, "safe: zero trade signals emitted");
    // Accepted without arming because it sends no order. The 5 lots of slot 4 are what the later
    // limit and market checks expect.
    report.check(dom->kbSetQtyPresetSlot(4), "safe: qty preset accepted (QTY chip parity)");
    report.check(!dom->kbSetQtyPresetSlot(0) && !dom->kbSetQtyPresetSlot(6), "qty preset: out-of-range slots refused");

    // The chip's rectangle is filled in by painting, so a frame has to be rendered before it is
    // looked up and clicked.
    dom->renderRasterFrame();
    const QRectF armRect = dom->hitRect(DomLadderTypes::Hit::Arm);
    report.check(armRect.width() > 0 && armRect.height() > 0, "arm chip hit-rect set by paint");
    {
        // Both events are delivered directly to the widget at the middle of the chip. The release
        // reports no buttons held, as the left one is already up by then.
        QMouseEvent press(QEvent::MouseButtonPress, armRect.center(), dom->mapToGlobal(armRect.center()),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dom, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, armRect.center(), dom->mapToGlobal(armRect.center()),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dom, &release);
    }
    report.check(dom->armed(), "arm chip click arms the ladder");

    report.check(dom->kbBuyBid(), "armed: buy-bid accepted");
    report.check(s.limits == 1 && s.limitBuy.value(0), "buy-bid: one buy LIMIT emit");
    report.check(s.limitPrice.value(0) == 4511.5, "buy-bid: priced at best bid");
    report.check(s.limitQty.value(0) == 5, "buy-bid: rides the SAFE-set preset (slot 4 = 5 lots)");
    report.check(dom->kbSellAsk(), "armed: sell-ask accepted");
    // The default of true makes a missing second record fail the check instead of passing as a
    // sell.
    report.check(s.limits == 2 && !s.limitBuy.value(1, true), "sell-ask: one sell LIMIT emit");
    report.check(s.limitPrice.value(1) == 4511.75, "sell-ask: priced at best ask");

    // Ten seconds pass without a new snapshot, so the touch prices are too old to quote. Both
    // calls run before either result is checked, and the limit count must stay at 2.
    fixedNowMsRef() = t0 + 10000;
    const bool staleBuy = dom->kbBuyBid();
    const bool staleSell = dom->kbSellAsk();
    report.check(!staleBuy && !staleSell, "stale book: keyboard limit entries refuse");
    report.check(s.limits == 2, "stale book: zero extra emits");
    // The same book with the same stamp is fed again; what differs is that it arrives at the later
    // clock time.
    dom->ingestDepthSnapshot(QStringLiteral("ES"), kbTradeSnapshot());
    report.check(dom->kbBuyBid(), "fresh snapshot revives buy-bid");
    report.check(s.limits == 3 && s.limitPrice.value(2) == 4511.5, "revived entry emits at best bid");

    dom->kbMarket(true);
    report.check(s.markets == 1 && s.marketBuy.value(0), "market buy emits");
    dom->kbMarket(false);
    report.check(s.markets == 2 && !s.marketBuy.value(1, true), "market sell emits");
    report.check(dom->kbCycleBracketTemplate(), "bracket cycle accepted");
    report.check(dom->kbMarket(true), "market after bracket cycle");
    // Two market orders were emitted before the cycle, so the one with the bracket sits at index
    // 2.
    report.check(s.marketSl.value(2) == 8 && s.marketTp.value(2) == 8 && s.marketMode.value(2) == 0,
                 "bracket template 1 (8t/8t simple bracket) rides the emit");
    report.check(s.marketQty.value(2) == 5, "cycle onto a qty-carrying template does NOT resize");
    bool wrapped = true;
    // With the single step above, these nine make ten, which must lead back to no bracket. The
    // call stands to the left of &&, so the cycling goes on even after a refusal.
    for (int i = 0; i < 9; ++i)
        wrapped = dom->kbCycleBracketTemplate() && wrapped;
    report.check(wrapped, "bracket full-wrap cycles accepted");
    report.check(dom->kbMarket(true), "market after full wrap");
    report.check(s.marketSl.value(3) == 0 && s.marketTp.value(3) == 0 && s.marketQty.value(3) == 5,
                 "full wrap lands on 'No bracket' with qty untouched");

    // Ids 5 and 9 are entries and 12 is a bracket leg, so picking simply the highest id would be
    // wrong; 9 is expected.
    dom->setWorkingOrders(
        {kbTradeOrder(5, 4510.5, false), kbTradeOrder(9, 4512.75, false), kbTradeOrder(12, 4513.75, true)});
    s.cancels.clear();
    report.check(dom->kbCancelLast(), "cancel-last accepted");
    report.check(s.cancels == QList<quint64>{9}, "cancel-last picks newest ENTRY (id 9), skips newer TP leg (id 12)");
    dom->setWorkingOrders({kbTradeOrder(12, 4513.75, true)});
    s.cancels.clear();
    report.check(!dom->kbCancelLast() && s.cancels.isEmpty(), "cancel-last refuses when only bracket legs remain");
    dom->setWorkingOrders(
        {kbTradeOrder(5, 4510.5, false), kbTradeOrder(9, 4512.75, false), kbTradeOrder(12, 4513.75, true)});
    // The connected handler shrinks the order list after each emission. A loop indexing the live
    // list would cancel 5, then find 12 at index 1 and miss 9, so three recorded cancels show that
    // the ladder does not do that.
    const bool all = dom->kbCancelAll();
    report.check(all && s.cancels.size() == 3, "cancel-all emits per order through re-entrant book shrink");
    dom->setWorkingOrders({});
    report.check(!dom->kbCancelAll(), "cancel-all refuses on an empty book");
    report.check(dom->kbFlatten() && s.flattens == 1, "flatten emits");

    // An order is put in the book first, so that the refused cancels below are due to the disabled
    // surface and not to an empty list.
    dom->setWorkingOrders({kbTradeOrder(21, 4511.0, false)});
    dom->setTradingUiEnabled(false);
    report.check(!dom->armed(), "disable clears ARM");
    const int before = s.total();
    // The chain goes on only while each action refuses, so all seven are tried when the ladder
    // behaves; the first accepted one ends it and fails the check.
    const bool anyAccepted = dom->kbBuyBid() || dom->kbSellAsk() || dom->kbMarket(true) || dom->kbFlatten() ||
                             dom->kbCancelAll() || dom->kbCancelLast() || dom->kbCycleBracketTemplate();
    report.check(!anyAccepted, "disabled surface refuses every kb action");
    report.check(s.total() == before, "disabled surface emits nothing");

    // The gesture's window is read off the ladder's resize clock, held here: the pause before
    // the first resize and the instant between the two are what the checks say, however slowly
    // the machine paints. The deferred resize then lands on its own timer, waited for.
    static int64_t resizeClockMs = 0;
    // The held clock starts from the ladder's current reading, so its time does not jump. The
    // variable is static so that the lambda can read it without a capture.
    resizeClockMs = domResizeClockMs();
    setDomResizeClockForTest([] { return resizeClockMs; });
    dom->grab();
    resizeClockMs += 250;
    dom->resize(700, 920);
    dom->grab();
    report.check(dom->resizeSettled(), "resize: single resize applies immediately");
    resizeClockMs += 1;
    dom->resize(740, 920);
    dom->grab();
    report.check(!dom->resizeSettled(), "resize: rapid second resize defers");
    // The held clock would stand still during the wait, so it is removed before the deferred
    // resize is awaited.
    setDomResizeClockForTest(nullptr);
    QDeadlineTimer patience(kSettleDeadlineMs);
    bool settled = dom->resizeSettled();
    // The deferred resize needs running events to land. The loop stops as soon as it has, and the
    // deadline only ends a run in which it never does.
    while (!settled && !patience.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        settled = dom->resizeSettled();
    }
    report.check(settled, "resize: gesture settles to a crisp full-size surface");

    // The connected lambdas refer to the recorder and the pointer in this function, so the ladder
    // is destroyed while both still exist.
    delete dom;
    fixedNowMsRef() = 0;
    const QByteArray summary = QStringLiteral("kbtrade: %1 (%2 failure(s))\n")
                                   .arg(report.failures == 0 ? QStringLiteral("ALL PASS") : QStringLiteral("FAILED"))
                                   .arg(report.failures)
                                   .toUtf8();
    std::fputs(summary.constData(), stderr);
    std::fflush(stderr);
    return report.failures;
}

} // namespace quorvane::switches
