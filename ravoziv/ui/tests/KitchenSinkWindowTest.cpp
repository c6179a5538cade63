// The engine diagnostics window against the real engine: buttons clicked as a user would,
// engine events arriving through the real dispatcher, the shared document rotation, and the
// rendered panel checked by its pixels.
#include "ui/KitchenSinkWindow.h"

#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"

#include "quorvane_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace quorvane;

// Failures show the log text itself rather than its UTF-16 units.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The search goes by type alone and takes the first QPlainTextEdit below the window, so the log
// helpers built on it rely on the call log being that widget.
QPlainTextEdit* callLog(KitchenSinkWindow& w) { return w.findChild<QPlainTextEdit*>(); }

// Skipping empty parts makes an empty log give an empty list instead of a list with one empty
// string, so counts taken from it start at zero.
QStringList logLines(KitchenSinkWindow& w) {
    return callLog(w)->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The text of each line after its time stamp and padded category, for one category only;
// the window's own timers may add event lines at any moment.
QStringList logTexts(KitchenSinkWindow& w, const QString& category) {
    // The category is padded to ten characters as in the log itself, so Getter becomes "  [Getter
    // ]  ", 16 characters with the spaces around it. A name of ten characters such as UnknownEvt
    // gets no padding.
    const QString tag = QStringLiteral("  [%1]  ").arg(category.leftJustified(10, QLatin1Char(' ')));
    QStringList out;
    for (const QString& line : logLines(w)) {
        // A stamp like 12:34:56.789 is 12 characters long, so a real category tag starts at index
        // 12 and the text at 12 + 16 = 28. A tag found anywhere else belongs to some message and
        // is ignored.
        const qsizetype at = line.indexOf(tag);
        if (at == 12)
            out << line.mid(at + tag.size());
    }
    return out;
}

// The caption must match exactly, letter case and punctuation included. The result is null when no
// button carries it, which click turns into a test failure.
QPushButton* button(KitchenSinkWindow& w, const QString& caption) {
    const QList<QPushButton*> all = w.findChildren<QPushButton*>();
    const auto it = std::find_if(all.begin(), all.end(), [&](QPushButton* b) { return b->text() == caption; });
    return it == all.end() ? nullptr : *it;
}

// Clicks a button and returns the lines its click added under the category.
QStringList click(KitchenSinkWindow& w, const QString& caption, const QString& category) {
    QPushButton* b = button(w, caption);
    // ADD_FAILURE marks the test as failed without leaving it, because the fatal ASSERT macros
    // need a function that returns void. The empty list then fails the caller's own comparison as
    // well.
    if (!b) {
        ADD_FAILURE() << "no button " << caption.toStdString();
        return {};
    }
    // The number of lines already under the category marks where the new ones begin. This holds
    // while the log is below its 500 line limit: past that, old lines drop off the front and the
    // count no longer points at the new text.
    const qsizetype before = logTexts(w, category).size();
    // The press and release are delivered before this call returns, so what the button's handler
    // logs directly can be read at once, with no turn of the event loop.
    QTest::mouseClick(b, Qt::LeftButton);
    return logTexts(w, category).mid(before);
}

// Matching by prefix finds a counter label whatever its count and tail are at the moment. Tests
// keep the pointer and read the changing text through it; null means that no label starts this
// way.
QLabel* labelStarting(KitchenSinkWindow& w, const char* prefix) {
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->text().startsWith(QLatin1String(prefix)))
            return l;
    return nullptr;
}

// Timers are told apart by their interval: 1000 ms is the one that asks for heartbeats, 2000 ms
// the one that rotates the documents. Changing an interval in the window means changing it in the
// tests too.
QTimer* timerEvery(KitchenSinkWindow& w, int ms) {
    for (QTimer* t : w.findChildren<QTimer*>())
        if (t->interval() == ms)
            return t;
    return nullptr;
}

// One timeout of a window timer, as if its interval had elapsed.
void fire(QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection); }

// Three rounds give handlers that queue further work a chance to have it delivered as well.
// Nothing here waits for events still to come, and timers that are due run too, so tests that
// count events stop the window's timers first.
void drainEvents() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The arrow lies outside Latin-1, so it is kept as a QString and joined to the captions, which are
// plain QLatin1String text.
const QString kArrow = QStringLiteral(" → ");

} // namespace

TEST(KitchenSinkWindow, BuildsTheGroupsThreeButtonsPerRow) {
    EngineHandle engine;
    EventDispatcher dispatcher;
    KitchenSinkWindow w(&engine, &dispatcher);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Engine Diagnostics"));
    EXPECT_EQ(w.minimumSize(), QSize(900, 600));

    struct Group {
        const char* title;
        QStringList captions; // in entry order
    };
    const Group groups[] = {
        {"Setters — push JSON, fire data_refreshed",
         {"setFundamentals", "setEarnings", "setMacroIndices", "setVolSurface", "setOptionsChain", "setDepthSnapshot",
          "setWorkspace", "setAlerts", "setGexLevels"}},
        {"Getters — pull JSON / status strings",
         {"getChromeState", "getRenderBackend", "getFrameProfile", "getReplayStatus", "getDrawings"}},
        {"Bools — read engine flags", {"isLiveTradingArmed", "isChartGpuCandles", "isHeatmapOiMode"}},
        {"Actions — fire-and-forget side effects",
         {"clearChartData", "toggleHelpPanel", "resetCandleRenderStats", "toggleHeatmapOiMode",
          "requestAllChartsRefetch"}},
    };
    const QList<QGroupBox*> boxes = w.findChildren<QGroupBox*>();
    // Four groups come from the table above and the fifth is Misc, which is checked separately
    // because its cells are not filled in a plain sequence.
    ASSERT_EQ(boxes.size(), 5);
    for (const Group& g : groups) {
        const QString title = QString::fromUtf8(g.title);
        const auto box = std::find_if(boxes.begin(), boxes.end(), [&](QGroupBox* b) { return b->title() == title; });
        ASSERT_NE(box, boxes.end()) << g.title;
        auto* grid = qobject_cast<QGridLayout*>((*box)->layout());
        ASSERT_NE(grid, nullptr);
        // An equal count rules out extra widgets in the group, which the walk over the expected
        // captions alone would not notice.
        ASSERT_EQ(grid->count(), g.captions.size()) << g.title;
        for (int i = 0; i < g.captions.size(); ++i) {
            // Entry i sits in row i / 3, column i % 3. For example getDrawings is entry 4 of its
            // group, so it is expected in row 1, column 1.
            auto* b = qobject_cast<QPushButton*>(grid->itemAtPosition(i / 3, i % 3)->widget());
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text(), g.captions[i]) << g.title;
            EXPECT_GE(b->minimumWidth(), 140);
        }
    }
    const auto misc = std::find_if(boxes.begin(), boxes.end(), [](QGroupBox* b) {
        return b->title() == QStringLiteral("Misc — hand-ported (not macro-shaped)");
    });
    ASSERT_NE(misc, boxes.end());
    auto* miscGrid = qobject_cast<QGridLayout*>((*misc)->layout());
    // The QPoint holds row and column, in that order, not pixel x and y: {2, 1} is the second cell
    // of the third row. Cell (2, 0) is left out here and checked by itself below.
    const std::pair<QPoint, const char*> miscPlaces[] = {
        {{0, 0}, "liveTagPrice(\"ES\", 5500)"},
        {{0, 1}, "liveTagPrice(null, 1.23)"},
        {{0, 2}, "wallClockMs()"},
        {{1, 0}, "restoreChromeState({})"},
        {{1, 1}, "getDemoSource(\"unknown\")"},
        {{2, 1}, "Solve IV: ES 5800C @ $50"},
    };
    for (const auto& [place, caption] : miscPlaces) {
        auto* b = qobject_cast<QPushButton*>(miscGrid->itemAtPosition(place.x(), place.y())->widget());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
    }
    // Reading the caption through the property system needs no cast to a button class, and looking
    // for one word leaves the rest of this caption free to change.
    EXPECT_TRUE(
        miscGrid->itemAtPosition(2, 0)->widget()->property("text").toString().contains(QLatin1String("Greeks")));

    const QList<QLabel*> labels = w.findChildren<QLabel*>();
    auto hasLabel = [&](const QString& text) {
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == text; });
    };
    // Labels are compared by their whole text. No event loop runs in this test, so neither timer
    // can have fired and both counters must still show their starting text.
    EXPECT_TRUE(hasLabel(QStringLiteral("Quorvane Engine Control Panel")));
    EXPECT_TRUE(hasLabel(QStringLiteral("Engine: %1").arg(engine.engineVersion())));
    EXPECT_TRUE(hasLabel(QStringLiteral("Heartbeat: 0   (waiting for first signal...)")));
    EXPECT_TRUE(hasLabel(QStringLiteral("DataRefreshed: 0   (waiting for first signal...)")));
    EXPECT_TRUE(callLog(w)->isReadOnly());
    EXPECT_TRUE(callLog(w)->toPlainText().isEmpty());
}

TEST(KitchenSinkWindow, EachListButtonLogsOneLineWithItsResult) {
    EngineHandle engine;
    EventDispatcher dispatcher;
    KitchenSinkWindow w(&engine, &dispatcher);
    // The getChromeState case below expects exactly this two byte snapshot, so it has to be in
    // place before the clicks begin.
    engine.restoreChromeState("{}");
    // The starting value of the flag is read rather than assumed, and the expected texts are built
    // from it, so the test works whichever way the flag stands.
    const bool oiMode = engine.isHeatmapOiMode();

    struct Case {
        const char* caption;
        const char* category;
        QString logged;
    };
    // The size in a getter line is that of the whole result: "unknown" gives 7 bytes, and an empty
    // result still prints its pair of quotes after 0 bytes. toggleHeatmapOiMode is left out of the
    // table because it would change what the isHeatmapOiMode case has to log.
    const Case cases[] = {
        {"setFundamentals", "Setter", "setFundamentals → Ok"},
        {"setGexLevels", "Setter", "setGexLevels → Ok"},
        {"getChromeState", "Getter", "getChromeState → 2 bytes — \"{}\""},
        {"getRenderBackend", "Getter", "getRenderBackend → 7 bytes — \"unknown\""},
        {"getFrameProfile", "Getter", "getFrameProfile → 2 bytes — \"{}\""},
        {"getReplayStatus", "Getter", "getReplayStatus → 0 bytes — \"\""},
        {"getDrawings", "Getter", "getDrawings → 0 bytes — \"\""},
        {"isLiveTradingArmed", "Bool", "isLiveTradingArmed → false"},
        {"isChartGpuCandles", "Bool", "isChartGpuCandles → true"},
        {"isHeatmapOiMode", "Bool", oiMode ? "isHeatmapOiMode → true" : "isHeatmapOiMode → false"},
        {"clearChartData", "Action", "clearChartData → Ok"},
        {"toggleHelpPanel", "Action", "toggleHelpPanel → Ok"},
        {"resetCandleRenderStats", "Action", "resetCandleRenderStats → Ok"},
        {"requestAllChartsRefetch", "Action", "requestAllChartsRefetch → Ok"},
    };
    // Comparing whole lists checks the number of lines too, so a button that logged twice would
    // fail even with the right text.
    for (const Case& c : cases)
        EXPECT_EQ(click(w, QLatin1String(c.caption), QLatin1String(c.category)), QStringList{c.logged}) << c.caption;

    // The toggle button reaches the engine: the flag reads back inverted, also through its own button.
    EXPECT_EQ(click(w, QStringLiteral("toggleHeatmapOiMode"), QStringLiteral("Action")),
              QStringList{QStringLiteral("toggleHeatmapOiMode → Ok")});
    EXPECT_EQ(engine.isHeatmapOiMode(), !oiMode);
    EXPECT_EQ(click(w, QStringLiteral("isHeatmapOiMode"), QStringLiteral("Bool")),
              QStringList{QStringLiteral("isHeatmapOiMode → %1").arg(!oiMode ? "true" : "false")});
    // A second toggle returns the flag to the value read at the start of the test.
    engine.toggleHeatmapOiMode();

    // Every line carries the time stamp and the padded category.
    const QRegularExpression shape(
        QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}  \[(Setter|Getter|Bool|Action|Event) *\]  .+$)"));
    for (const QString& line : logLines(w))
        EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
}

TEST(KitchenSinkWindow, SetterButtonsPushTheirOwnDocument) {
    EngineHandle engine;
    EventDispatcher dispatcher;
    KitchenSinkWindow w(&engine, &dispatcher);
    // drainEvents below lets due timers run, and a timeout of the rotation would push a document
    // of its own, adding a key to the spy and one to the label's count.
    timerEvery(w, 2000)->stop();
    QSignalSpy refreshed(&dispatcher, &EventDispatcher::dataRefreshed);
    // The prefix includes the 0, so this also checks that no document has been counted before the
    // first click.
    QLabel* label = labelStarting(w, "DataRefreshed: 0");
    ASSERT_NE(label, nullptr);

    // The engine announces only some documents; the others are stored silently.
    const std::pair<const char*, const char*> cases[] = {
        {"setFundamentals", "fundamentals"}, {"setEarnings", "earnings"},  {"setMacroIndices", "macro_indices"},
        {"setVolSurface", "vol_surface"},    {"setOptionsChain", nullptr}, {"setDepthSnapshot", nullptr},
        {"setWorkspace", "workspace"},       {"setAlerts", "alerts"},      {"setGexLevels", nullptr},
    };
    int announced = 0;
    for (const auto& [caption, key] : cases) {
        // The spy is emptied for each button while the label keeps counting, so the keys show what
        // one click caused and the label shows the running total.
        refreshed.clear();
        EXPECT_EQ(click(w, QLatin1String(caption), QStringLiteral("Setter")),
                  QStringList{QLatin1String(caption) + kArrow + QStringLiteral("Ok")});
        // The Ok line is there as soon as the click returns, but the announcement is looked for
        // only after the event loop has had its turn. The same wait gives a silent setter time to
        // show that nothing arrives.
        drainEvents();
        QStringList keys;
        for (const QList<QVariant>& args : refreshed)
            keys << args.at(0).toString();
        if (key) {
            EXPECT_EQ(keys, QStringList{QLatin1String(key)}) << caption;
            EXPECT_TRUE(label->text().endsWith(QStringLiteral("   last key \"%1\"").arg(QLatin1String(key))))
                << label->text().toStdString();
            ++announced;
        } else {
            EXPECT_TRUE(keys.isEmpty()) << caption;
        }
    }
    // Six of the nine setters announce a document, so the label ends at 6. The last click,
    // setGexLevels, is silent and therefore leaves "alerts" as the last key.
    EXPECT_EQ(label->text(), QStringLiteral("DataRefreshed: %1   last key \"alerts\"").arg(announced));
}

TEST(KitchenSinkWindow, MiscButtonsLogResultsOrTheEngineError) {
    EngineHandle engine;
    EventDispatcher dispatcher;
    KitchenSinkWindow w(&engine, &dispatcher);
    const QString misc = QStringLiteral("Misc");

    EXPECT_EQ(click(w, QStringLiteral("liveTagPrice(\"ES\", 5500)"), misc),
              QStringList{QStringLiteral("liveTagPrice(\"ES\", 5500.0) → 5500.0000")});
    EXPECT_EQ(
        click(w, QStringLiteral("liveTagPrice(null, 1.23)"), misc),
        QStringList{QStringLiteral("liveTagPrice(null, 1.23) → 1.2300   (empty QString routes to engine None path)")});

    // The number in this line changes from run to run, so its shape is matched and the parts are
    // checked: the milliseconds must lie within 5 seconds of the system clock.
    const QStringList clock = click(w, QStringLiteral("wallClockMs()"), misc);
    ASSERT_EQ(clock.size(), 1);
    const QRegularExpression clockShape(QStringLiteral(R"(^wallClockMs\(\) → (\d+) \(=(\S+)\)$)"));
    const QRegularExpressionMatch cm = clockShape.match(clock[0]);
    ASSERT_TRUE(cm.hasMatch()) << clock[0].toStdString();
    const qint64 ms = cm.captured(1).toLongLong();
    EXPECT_LE(std::abs(ms - QDateTime::currentMSecsSinceEpoch()), 5000);
    // The date in brackets must be the same instant as the number before it, written in local time
    // with milliseconds, so it is rebuilt from the captured number.
    EXPECT_EQ(cm.captured(2), QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODateWithMs));

    // A valid but empty snapshot restores nothing and succeeds.
    EXPECT_EQ(click(w, QStringLiteral("restoreChromeState({})"), misc),
              QStringList{QStringLiteral("restoreChromeState({}) → 0 entries")});

    // The figures are compared as printed, so a change to the pricing inputs, the model or the
    // number of decimals shows up here.
    const QStringList greeks = click(w, QStringLiteral("Greeks: ATM ES 30d, vol 20%"), misc);
    EXPECT_EQ(greeks, QStringList{QStringLiteral(
                          "Greeks ES 5825C 30d -> delta=0.5426 gamma=0.00119 theta=-2.622/day vega=662.67 rho=247.86 "
                          "NPV=146.46")});

    // 50 is below the discounted intrinsic value: the engine finds no volatility.
    EXPECT_EQ(click(w, QStringLiteral("Solve IV: ES 5800C @ $50"), misc),
              QStringList{QStringLiteral("Solve IV -> EngineError(NotFound): solveIv: quorvane_solve_iv: no IV "
                                         "solution (arb or out of bounds)")});

    // The catalog has no such entry; whether the handle reads that as empty or as the
    // thread's earlier engine text, the click logs one line and nothing escapes.
    const QStringList demo = click(w, QStringLiteral("getDemoSource(\"unknown\")"), misc);
    ASSERT_EQ(demo.size(), 1);
    EXPECT_TRUE(demo[0] == QStringLiteral("getDemoSource(\"unknown\") → (empty — not in catalog)") ||
                demo[0].startsWith(QStringLiteral("getDemoSource(\"unknown\") → EngineError(")))
        << demo[0].toStdString();
}

TEST(KitchenSinkWindow, LogOperationsReportFailuresAndShortenPreviews) {
    EngineHandle engine;
    // With no dispatcher the window gets no engine events through one. The log functions are
    // called directly instead of through buttons, which lets the test hand them calls that fail or
    // return chosen text.
    KitchenSinkWindow w(&engine, nullptr);

    // A real setter failure: bytes that are not UTF-8.
    w.logSetterCall(QStringLiteral("setEarnings"), [&] { engine.setEarningsJson(QByteArray("\xc3", 1)); });
    // The byte 0xC3 opens a two byte UTF-8 sequence and nothing follows it, so the text is
    // invalid. The end of the message is left open and only the code and the name of the call are
    // compared.
    const QStringList setter = logTexts(w, QStringLiteral("Setter"));
    ASSERT_EQ(setter.size(), 1);
    EXPECT_TRUE(setter[0].startsWith(QStringLiteral("setEarnings → EngineError(InvalidUtf8): setEarningsJson: ")))
        << setter[0].toStdString();

    const auto fails = [] { throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("boom")); };
    w.logActionCall(QStringLiteral("toggleHelpPanel"), fails);
    EXPECT_EQ(logTexts(w, QStringLiteral("Action")),
              QStringList{QStringLiteral("toggleHelpPanel → EngineError(InternalError): boom")});
    // The lambda names its return type so that it counts as a getter giving a QString, although
    // the throw means the return is not reached.
    w.logGetterCall(QStringLiteral("getDrawings"), [&]() -> QString {
        fails();
        return {};
    });
    EXPECT_EQ(logTexts(w, QStringLiteral("Getter")),
              QStringList{QStringLiteral("getDrawings → EngineError(InternalError): boom")});

    struct Preview {
        QString result;
        QString logged;
    };
    // This separates the two measures in a preview line: the size counts UTF-8 bytes, 200 x 2 =
    // 400, while the cut counts characters and keeps 77 of them.
    const QString e200(200, QChar(0xe9)); // two UTF-8 bytes each
    // 76 letters and the b make 77 characters, then come the line feed and 6 more, 84 in all. That
    // is over the limit of 80, and the line feed is the first character to be cut away.
    const QString lfLate = QString(76, QLatin1Char('a')) + QStringLiteral("b\ncdefgh");
    // Up to 80 characters are shown whole. From 81 on, the first 77 are kept and three dots added,
    // which makes 80 again. Line feeds inside the kept part become spaces, so "one\ntwo\nthree"
    // stays on one line at 13 bytes.
    const Preview previews[] = {
        {e200, QStringLiteral("g → 400 bytes — \"%1...\"").arg(QString(77, QChar(0xe9)))},
        {QStringLiteral("one\ntwo\nthree"), QStringLiteral("g → 13 bytes — \"one two three\"")},
        {QString(80, QLatin1Char('x')), QStringLiteral("g → 80 bytes — \"%1\"").arg(QString(80, QLatin1Char('x')))},
        {QString(81, QLatin1Char('x')), QStringLiteral("g → 81 bytes — \"%1...\"").arg(QString(77, QLatin1Char('x')))},
        // The cut comes first, so a line feed past it never reaches the log.
        {lfLate, QStringLiteral("g → 84 bytes — \"%1b...\"").arg(QString(76, QLatin1Char('a')))},
    };
    for (const Preview& p : previews) {
        // Each log line is one text block, so a line feed that slipped through would add more than
        // one. Counting from here works because the log already has lines: an empty document also
        // reports one block, and its first line would not raise the number.
        const int blocks = callLog(w)->blockCount();
        w.logGetterCall(QStringLiteral("g"), [&] { return p.result; });
        EXPECT_EQ(callLog(w)->blockCount(), blocks + 1);
        EXPECT_EQ(logTexts(w, QStringLiteral("Getter")).last(), p.logged);
    }

    w.logBoolCall(QStringLiteral("flag"), [] { return true; });
    EXPECT_EQ(logTexts(w, QStringLiteral("Bool")), QStringList{QStringLiteral("flag → true")});
}

TEST(KitchenSinkWindow, CallLogKeepsTheNewest500Lines) {
    EngineHandle engine;
    KitchenSinkWindow w(&engine, nullptr);
    for (int i = 1; i <= 501; ++i)
        w.appendLog(QStringLiteral("Test"), QStringLiteral("line %1").arg(i));
    QPlainTextEdit* log = callLog(w);
    EXPECT_EQ(log->blockCount(), 500);
    // The stamp differs on every run, so the comparison covers the end of the line, from the
    // category padded to ten characters onward.
    EXPECT_TRUE(log->document()->firstBlock().text().endsWith(QLatin1String("  [Test      ]  line 2")));
    EXPECT_TRUE(log->document()->lastBlock().text().endsWith(QLatin1String("line 501")));
    // The newest line is where the cursor is, so it stays in view.
    EXPECT_EQ(log->textCursor().blockNumber(), 499);
    // A category longer than the pad is kept whole.
    w.appendLog(QStringLiteral("UnknownEvtX"), QStringLiteral("t"));
    EXPECT_TRUE(log->document()->lastBlock().text().endsWith(QLatin1String("  [UnknownEvtX]  t")));
}

TEST(KitchenSinkWindow, HeartbeatsCountOnlyWhenTheEngineAnswers) {
    EngineHandle engine;
    EventDispatcher dispatcher;
    KitchenSinkWindow w(&engine, &dispatcher);
    QLabel* heartbeat = labelStarting(w, "Heartbeat: ");
    ASSERT_NE(heartbeat, nullptr);
    const QString initial = QStringLiteral("Heartbeat: 0   (waiting for first signal...)");
    ASSERT_EQ(heartbeat->text(), initial);
    QTimer* timer = timerEvery(w, 1000);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // Timeouts are fired by hand until the last step, which lets the timer run by itself.
    timer->stop();

    // Nobody listens to the engine: the window keeps asking, the label keeps its text.
    quorvane_clear_event_callback();
    // The callback is cleared and set without naming a handle, so this cuts off the dispatcher
    // made above until the handler is registered again further down.
    fire(timer);
    drainEvents();
    EXPECT_EQ(heartbeat->text(), initial);
    EXPECT_TRUE(logTexts(w, QStringLiteral("Event")).isEmpty());

    // From here the engine has a listener again, and the next timeout is answered with an event.
    quorvane_set_event_callback(&EventDispatcher::onEvent, nullptr);
    fire(timer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heartbeat->text() != initial; }, 2000));
    // The count must be 1 although the timer has fired twice: the timeout that got no answer was
    // not counted.
    const QRegularExpression shape(QStringLiteral(R"(^Heartbeat: 1   last engine ts (\S+)$)"));
    const QRegularExpressionMatch m = shape.match(heartbeat->text());
    ASSERT_TRUE(m.hasMatch()) << heartbeat->text().toStdString();
    const QDateTime ts = QDateTime::fromString(m.captured(1), Qt::ISODateWithMs);
    EXPECT_LE(std::abs(ts.msecsTo(QDateTime::currentDateTime())), 5000);
    // The call log and the label must show the same count and the same time stamp for one
    // heartbeat.
    EXPECT_EQ(logTexts(w, QStringLiteral("Event")),
              QStringList{QStringLiteral("heartbeat #1 ts=%1").arg(m.captured(1))});

    // The engine's heartbeat from another caller counts too; and the window's own timer
    // keeps the count moving without help.
    std::thread([] { quorvane_heartbeat(); }).join();
    // The join only ensures that the engine call has returned; the label changes when the event
    // loop delivers the event, hence the wait. The space after the 2 keeps a count such as 20 from
    // matching.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heartbeat->text().startsWith(QLatin1String("Heartbeat: 2 ")); }, 2000));
    timer->start();
    // The timer needs a full second for its first timeout, so 2500 ms leaves room for a slow
    // machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heartbeat->text().startsWith(QLatin1String("Heartbeat: 3 ")); }, 2500));
    const QStringList events = logTexts(w, QStringLiteral("Event"));
    // The timer is still running and may have added further lines, so at least three are required
    // and the third is then picked by its index.
    ASSERT_GE(events.size(), 3);
    EXPECT_TRUE(events[2].startsWith(QLatin1String("heartbeat #3 ts=")));
}

TEST(KitchenSinkWindow, UnknownTopicsAreLoggedWithTheirSize) {
    EngineHandle engine;
    EventDispatcher dispatcher;
    KitchenSinkWindow w(&engine, &dispatcher);
    const QByteArray payload("{\"a\":1}");
    EventDispatcher::onEvent("broker_status", reinterpret_cast<const std::uint8_t*>(payload.constData()),
                             std::size_t(payload.size()), nullptr);
    // Spelled with a capital, this topic must land among the unknown ones rather than count as a
    // heartbeat. It also covers a null payload, which is logged with length 0.
    EventDispatcher::onEvent("Heartbeat", nullptr, 0, nullptr);
    drainEvents();
    // The extra brackets around the list keep the preprocessor from taking its commas as
    // separators between macro arguments.
    EXPECT_EQ(logTexts(w, QStringLiteral("UnknownEvt")),
              (QStringList{QStringLiteral("type=\"broker_status\" payload_len=7"),
                           QStringLiteral("type=\"Heartbeat\" payload_len=0")}));
}

TEST(KitchenSinkWindow, RotationStepsThroughFourSettersAcrossWindows) {
    EngineHandle engine;
    EventDispatcher dispatcher;
    KitchenSinkWindow first(&engine, &dispatcher);
    KitchenSinkWindow second(&engine, &dispatcher);
    QTimer* a = timerEvery(first, 2000);
    QTimer* b = timerEvery(second, 2000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->isActive());
    // Only the fired timeouts below may push documents while this test watches.
    a->stop();
    b->stop();
    // Anything still queued is delivered before the spy is attached, so the first key it records
    // comes from the first timeout fired below.
    drainEvents();
    QSignalSpy refreshed(&dispatcher, &EventDispatcher::dataRefreshed);

    // The position is shared: alternating windows still step through the four setters.
    for (QTimer* t : {a, b, a, b, a, b, a, b})
        fire(t);
    drainEvents();
    QStringList keys;
    for (const QList<QVariant>& args : refreshed)
        keys << args.at(0).toString();
    const QStringList order = {QStringLiteral("fundamentals"), QStringLiteral("earnings"),
                               QStringLiteral("macro_indices"), QStringLiteral("vol_surface")};
    ASSERT_EQ(keys.size(), 8);
    // The rotation does not start afresh with each window, so the first key may be any of the
    // four. Its place in the order becomes the starting point for the rest.
    const qsizetype start = order.indexOf(keys[0]);
    ASSERT_GE(start, 0) << keys[0].toStdString();
    // Eight timeouts make two full turns. With a start of 2, for instance, the keys run
    // macro_indices, vol_surface, then (2 + 2) % 4 = 0, fundamentals again.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(keys[i], order[(start + i) % 4]) << i;
    // Each window counts every document the engine announces, not only its own pushes.
    for (KitchenSinkWindow* w : {&first, &second}) {
        QLabel* label = labelStarting(*w, "DataRefreshed: ");
        ASSERT_NE(label, nullptr);
        // Each window fired four of the eight pushes, yet both labels must read 8 and name the
        // same last key.
        EXPECT_EQ(label->text(), QStringLiteral("DataRefreshed: 8   last key \"%1\"").arg(keys.last()));
    }
    // The rotation never writes to the call log.
    EXPECT_TRUE(logTexts(first, QStringLiteral("Setter")).isEmpty());
}

TEST(KitchenSinkWindow, RendersTheCountersAndTheDarkCallLog) {
    EngineHandle engine;
    EventDispatcher dispatcher;
    KitchenSinkWindow w(&engine, &dispatcher);
    w.resize(1000, 720);
    w.show();
    // The picture is taken once the window is on screen, when its layout has given the log and the
    // labels their final places.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    click(w, QStringLiteral("getRenderBackend"), QStringLiteral("Getter"));
    click(w, QStringLiteral("Solve IV: ES 5800C @ $50"), QStringLiteral("Misc"));
    const QImage shot = w.grab().toImage();
    // The picture is written to disk only when the variable names a folder; otherwise the test
    // works on the image in memory alone.
    if (const QByteArray dir = qgetenv("QUORVANE_TEST_PNG_DIR"); !dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("kitchen-sink.png")));

    // The call log's box is painted in its near-black background.
    QPlainTextEdit* log = callLog(w);
    // The point lies 20 pixels in from the bottom right corner, away from the frame and from the
    // two lines logged at the top left, so it hits plain background.
    const QPoint inLog = log->mapTo(&w, QPoint(log->width() - 20, log->height() - 20));
    // Widget positions are in logical pixels and the picture is in device pixels, so the point is
    // scaled: at a ratio of 2, (100, 50) is read at (200, 100).
    const QColor bg = shot.pixelColor(inLog * shot.devicePixelRatio());
    EXPECT_LE(std::max({bg.red(), bg.green(), bg.blue()}), 0x30) << bg.name().toStdString();

    // Each counter draws its text in its own hue: amber for the heartbeat, violet for the documents.
    auto countHue = [&](QLabel* label, auto isHue) {
        // The label's place and size are both scaled to device pixels. QRect's right and bottom
        // are the last pixels inside it, which is why the loops run up to and including them.
        const QRect r(label->mapTo(&w, QPoint(0, 0)) * shot.devicePixelRatio(),
                      label->size() * shot.devicePixelRatio());
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += isHue(shot.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    // The bounds are wide because smoothed letter edges blend into the ground. The two hues still
    // cannot be confused: amber needs blue below 60, violet needs it above 130.
    const int amber = countHue(labelStarting(w, "Heartbeat: "),
                               [](const QColor& c) { return c.red() > 140 && c.green() > 80 && c.blue() < 60; });
    const int violet = countHue(labelStarting(w, "DataRefreshed: "),
                                [](const QColor& c) { return c.red() > 120 && c.blue() > 130 && c.green() < 100; });
    // More than 20 matching pixels are asked for, so a few stray ones do not pass as drawn text,
    // while the exact number may vary with the font.
    EXPECT_GT(amber, 20);
    EXPECT_GT(violet, 20);
}
