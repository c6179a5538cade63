// KitchenSinkWindow: every engine call reachable by hand, each click logged with what came
// back. Two timers keep the engine talking (heartbeat, document pushes) so the event
// counters move even when nobody clicks.
#include "ui/KitchenSinkWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The document rotation position, shared by every diagnostics window of the process so two
// open panels keep stepping through the setters instead of repeating each other.
int tick = 0;

// The fragment ends with a semicolon, so callers append further declarations such as a size or
// colour directly after it.
const QString kFontFamily = QStringLiteral("font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;");
// An empty JSON object is the payload of every setter button, of the rotation timer and of
// restoreChromeState. It exercises the call path and carries no data of its own.
const QByteArray kEmptyDocument = QByteArrayLiteral("{}");

QString fixed(double value, int decimals) { return numtext::number(value, 'f', decimals); }

// Returns the box and hands its layout back through grid, which must not be null. The box starts
// without a parent: buildUi puts it in a layout, and the window takes ownership once that layout
// joins the root layout.
QGroupBox* makeGroup(const QString& title, QGridLayout** grid) {
    auto* box = new QGroupBox(title);
    *grid = new QGridLayout(box);
    (*grid)->setContentsMargins(10, 14, 10, 10);
    (*grid)->setSpacing(6);
    return box;
}

// The minimum width keeps short captions from producing narrow buttons; the parent owns the
// result.
QPushButton* makeButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setMinimumWidth(140);
    return button;
}

} // namespace

// The order of the three steps matters. The signal handlers write to the labels and the log that
// buildUi creates, and the timers provoke engine traffic, so they start last. The engine must be
// non-null because buildUi asks it for its version at once; the dispatcher may be null.
KitchenSinkWindow::KitchenSinkWindow(EngineHandle* engine, EventDispatcher* dispatcher, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_dispatcher(dispatcher) {
    Q_ASSERT(m_engine);
    setWindowTitle(tr_("Engine Diagnostics"));
    setMinimumSize(900, 600);
    buildUi();
    wireSignals();
    startTimers();
}

// Nothing is released by hand: labels, log and timers are children of the window and go with it,
// and so do the connections that use it as their context.
KitchenSinkWindow::~KitchenSinkWindow() = default;

// Builds the panel from top to bottom: title, engine version, event counters, button groups, call
// log. The regular buttons come from tables, so adding an engine call of a known shape means
// adding one table row. Calls that take special arguments or need their own formatting go through
// addMisc instead.
void KitchenSinkWindow::buildUi() {
    // The name serves as both button caption and log label. Each table has its own return type
    // because each is paired with a log method of the matching signature; actions share this type
    // since they return nothing either.
    struct SetterEntry {
        const char* name;
        std::function<void()> call;
    };
    struct GetterEntry {
        const char* name;
        std::function<QString()> call;
    };
    struct BoolEntry {
        const char* name;
        std::function<bool()> call;
    };
    using ActionEntry = SetterEntry;

    // The call lambdas copy this local pointer, so the table entries depend on the engine and not
    // on the window.
    EngineHandle* e = m_engine;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 16, 20, 16);
    root->setSpacing(10);

    auto* title = new QLabel(tr_("Quorvane Engine Control Panel"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 600;"));
    root->addWidget(title);

    auto* version = new QLabel(tr_("Engine: %1").arg(e->engineVersion()), this);
    version->setAlignment(Qt::AlignCenter);
    // Selectable text lets the user copy the version string out of the panel.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    version->setStyleSheet(themeStyleSheet(kFontFamily + QStringLiteral(" font-size: 11pt; color: #00a050;")));
    root->addWidget(version);

    auto* counters = new QHBoxLayout;
    // Both counter labels hold their waiting text until the first matching signal arrives. Without
    // a dispatcher they keep it.
    m_heartbeatLabel = new QLabel(tr_("Heartbeat: 0   (waiting for first signal...)"), this);
    m_heartbeatLabel->setStyleSheet(themeStyleSheet(kFontFamily + QStringLiteral(" font-size: 10pt; color: #c08000;")));
    m_dataRefreshedLabel = new QLabel(tr_("DataRefreshed: 0   (waiting for first signal...)"), this);
    m_dataRefreshedLabel->setStyleSheet(
        themeStyleSheet(kFontFamily + QStringLiteral(" font-size: 10pt; color: #b040c0;")));
    counters->addWidget(m_heartbeatLabel, 1);
    counters->addWidget(m_dataRefreshedLabel, 1);
    root->addLayout(counters);

    // The tables are locals and die when buildUi returns. That works because fill copies each name
    // and callable into the button's connection.
    const std::vector<SetterEntry> setters = {
        {"setFundamentals", [e] { e->setFundamentalsJson(kEmptyDocument); }},
        {"setEarnings", [e] { e->setEarningsJson(kEmptyDocument); }},
        {"setMacroIndices", [e] { e->setMacroIndicesJson(kEmptyDocument); }},
        {"setVolSurface", [e] { e->setVolSurfaceJson(kEmptyDocument); }},
        {"setOptionsChain", [e] { e->setOptionsChain(kEmptyDocument); }},
        {"setDepthSnapshot", [e] { e->setDepthSnapshot(kEmptyDocument); }},
        {"setWorkspace", [e] { e->setWorkspaceJson(kEmptyDocument); }},
        {"setAlerts", [e] { e->setAlertsJson(kEmptyDocument); }},
        {"setGexLevels", [e] { e->setGexLevels(kEmptyDocument); }},
    };
    const std::vector<GetterEntry> getters = {
        {"getChromeState", [e] { return e->getChromeStateJson(); }},
        {"getRenderBackend", [e] { return e->getRenderBackend(); }},
        {"getFrameProfile", [e] { return e->getFrameProfile(); }},
        {"getReplayStatus", [e] { return e->getReplayStatus(); }},
        {"getDrawings", [e] { return e->getDrawingsJson(); }},
    };
    const std::vector<BoolEntry> bools = {
        {"isLiveTradingArmed", [e] { return e->isLiveTradingArmed(); }},
        {"isChartGpuCandles", [e] { return e->isChartGpuCandles(); }},
        {"isHeatmapOiMode", [e] { return e->isHeatmapOiMode(); }},
    };
    const std::vector<ActionEntry> actions = {
        {"clearChartData", [e] { e->clearChartData(); }},
        {"toggleHelpPanel", [e] { e->toggleHelpPanel(); }},
        {"resetCandleRenderStats", [e] { e->resetCandleRenderStats(); }},
        {"toggleHeatmapOiMode", [e] { e->toggleHeatmapOiMode(); }},
        {"requestAllChartsRefetch", [e] { e->requestAllChartsRefetch(); }},
    };

    // Three buttons per row; each click hands the entry to the group's log operation.
    auto fill = [this](QGroupBox* box, QGridLayout* grid, const auto& entries, auto logOp) {
        // The index gives the cell: with the five getters, index 4 lands in row 1, column 1, and
        // the second row stays one button short.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const QString name = QLatin1String(entries[i].name);
            // A copy, not a reference, since the click comes long after the table is gone.
            auto call = entries[i].call;
            QPushButton* button = makeButton(name, box);
            grid->addWidget(button, int(i / 3), int(i % 3));
            // logOp is a pointer to the member function that suits this group's return type, so
            // one generic lambda serves every table. Pairing a table with a log method of another
            // signature fails to compile.
            connect(button, &QPushButton::clicked, this, [this, name, call, logOp] { (this->*logOp)(name, call); });
        }
    };

    auto* groups = new QGridLayout;
    groups->setHorizontalSpacing(12);
    groups->setVerticalSpacing(12);
    // Equal stretch gives the two columns an equal share of any extra width, whatever the captions
    // need.
    groups->setColumnStretch(0, 1);
    groups->setColumnStretch(1, 1);

    // Both pointers are reused for one group after another, so each group must be filled and
    // placed before the next makeGroup call overwrites them.
    QGridLayout* grid = nullptr;
    QGroupBox* box = makeGroup(tr_("Setters — push JSON, fire data_refreshed"), &grid);
    fill(box, grid, setters, &KitchenSinkWindow::logSetterCall);
    groups->addWidget(box, 0, 0);

    box = makeGroup(tr_("Getters — pull JSON / status strings"), &grid);
    fill(box, grid, getters, &KitchenSinkWindow::logGetterCall);
    groups->addWidget(box, 0, 1);

    box = makeGroup(tr_("Bools — read engine flags"), &grid);
    fill(box, grid, bools, &KitchenSinkWindow::logBoolCall);
    groups->addWidget(box, 1, 0);

    box = makeGroup(tr_("Actions — fire-and-forget side effects"), &grid);
    fill(box, grid, actions, &KitchenSinkWindow::logActionCall);
    groups->addWidget(box, 1, 1);

    box = makeGroup(tr_("Misc — hand-ported (not macro-shaped)"), &grid);
    const QString misc = QStringLiteral("Misc");
    // Captures box and grid by value, so it has to be defined after makeGroup has set them to the
    // Misc group. Unlike fill, it takes an explicit cell, and the callable does its own logging
    // and error handling.
    auto addMisc = [this, box, grid](int row, int column, const QString& caption, std::function<void()> run) {
        QPushButton* button = makeButton(caption, box);
        grid->addWidget(button, row, column);
        connect(button, &QPushButton::clicked, this, std::move(run));
    };

    addMisc(0, 0, QStringLiteral("liveTagPrice(\"ES\", 5500)"), [this, e, misc] {
        const double price = e->liveTagPrice(QStringLiteral("ES"), 5500.0);
        appendLog(misc, QStringLiteral("liveTagPrice(\"ES\", 5500.0) → %1").arg(fixed(price, 4)));
    });
    // A default-constructed QString is null as well as empty, which is what the caption refers to.
    addMisc(0, 1, QStringLiteral("liveTagPrice(null, 1.23)"), [this, e, misc] {
        const double price = e->liveTagPrice(QString(), 1.23);
        appendLog(misc, QStringLiteral("liveTagPrice(null, 1.23) → %1   (empty QString routes to engine None path)")
                            .arg(fixed(price, 4)));
    });
    addMisc(0, 2, QStringLiteral("wallClockMs()"), [this, e, misc] {
        // The engine reports epoch milliseconds as a double, which holds present-day values
        // exactly. The log shows the raw number next to the same instant in local time, so a wrong
        // unit or offset stands out.
        const double ms = e->wallClockMs();
        const QString local = QDateTime::fromMSecsSinceEpoch(qint64(ms)).toString(Qt::ISODateWithMs);
        appendLog(misc, QStringLiteral("wallClockMs() → %1 (=%2)").arg(fixed(ms, 0), local));
    });
    addMisc(1, 0, QStringLiteral("restoreChromeState({})"), [this, e, misc] {
        // The error is caught inside the slot because an exception must not travel through Qt's
        // event loop. Logging it keeps the failed click visible.
        try {
            const int count = e->restoreChromeState(kEmptyDocument);
            appendLog(misc, QStringLiteral("restoreChromeState({}) → %1 entries").arg(count));
        } catch (const EngineError& err) {
            appendLog(misc, QStringLiteral("restoreChromeState({}) → %1").arg(err.toString()));
        }
    });
    addMisc(1, 1, QStringLiteral("getDemoSource(\"unknown\")"), [this, e, misc] {
        try {
            const QString source = e->getDemoSource(QStringLiteral("unknown"));
            // An empty answer is reported as a missing catalog entry rather than as 0 bytes.
            // Otherwise the size is counted in UTF-8 bytes, which exceeds the character count once
            // the text leaves ASCII.
            const QString shown = source.isEmpty() ? QStringLiteral("(empty — not in catalog)")
                                                   : QStringLiteral("%1 bytes").arg(source.toUtf8().size());
            appendLog(misc, QStringLiteral("getDemoSource(\"unknown\") → %1").arg(shown));
        } catch (const EngineError& err) {
            appendLog(misc, QStringLiteral("getDemoSource(\"unknown\") → %1").arg(err.toString()));
        }
    });
    addMisc(2, 0, QStringLiteral("Greeks: ATM ES 30d, vol 20%"), [this, e, misc] {
        try {
            // Thirty days are passed as a fraction of a year, 30 / 365 or about 0.082. The caption
            // and the log text repeat these inputs by hand, so a changed argument needs both texts
            // changed too.
            const QuorvaneGreeks g = e->computeGreeks(5827.25, 5825.0, 30.0 / 365.0, 0.20, 0.05, true);
            // Gamma gets five decimals because at this price level it is only around 0.001; two
            // decimals, as used for vega and rho, would print it as zero.
            appendLog(misc,
                      QStringLiteral("Greeks ES 5825C 30d -> delta=%1 gamma=%2 theta=%3/day vega=%4 rho=%5 NPV=%6")
                          .arg(fixed(g.delta, 4), fixed(g.gamma, 5), fixed(g.theta, 3), fixed(g.vega, 2),
                               fixed(g.rho, 2), fixed(g.price, 2)));
        } catch (const EngineError& err) {
            appendLog(misc, QStringLiteral("Greeks -> %1").arg(err.toString()));
        }
    });
    addMisc(2, 1, QStringLiteral("Solve IV: ES 5800C @ $50"), [this, e, misc] {
        try {
            // The result is a fraction, and the log prints it both ways: 0.1234 appears as 12.34%
            // (0.1234).
            const double iv = e->solveIv(5827.25, 5800.0, 30.0 / 365.0, 0.05, true, 50.0);
            appendLog(
                misc,
                QStringLiteral("Solve IV ES 5800C @ $50 30d -> iv=%1% (%2)").arg(fixed(iv * 100.0, 2), fixed(iv, 4)));
        } catch (const EngineError& err) {
            appendLog(misc, QStringLiteral("Solve IV -> %1").arg(err.toString()));
        }
    });
    // The Misc group spans both columns below the two-by-two block of table groups.
    groups->addWidget(box, 2, 0, 1, 2);
    // Adding the layout to the root is what makes the window the parent of the group boxes.
    root->addLayout(groups);

    m_callLog = new QPlainTextEdit(this);
    m_callLog->setReadOnly(true);
    // Once 500 lines are reached the oldest are dropped, so an open panel cannot grow without
    // limit. Heartbeat lines count too: at one a second they alone turn the log over in a little
    // more than eight minutes.
    m_callLog->setMaximumBlockCount(500);
    m_callLog->setMinimumHeight(180);
    m_callLog->setStyleSheet(themeStyleSheet(
        QStringLiteral("QPlainTextEdit {  background-color: #1a1a1a;  color: #e0e0e0;  "
                       "font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;  font-size: 9pt;  "
                       "border: 1px solid #404040;}")));
    m_callLog->setPlaceholderText(tr_("Click any button above. Each call's result + every engine event lands "
                                      "here, newest at the bottom."));
    // The log is the only root item with a stretch factor, so it takes the extra height when the
    // window grows.
    root->addWidget(m_callLog, 1);
}

// Without a dispatcher the buttons and timers still work, but no event is counted or logged.
// Passing the window as context ends each connection when the window dies, although the dispatcher
// lives on, and queues signals raised on another thread to the window's own.
void KitchenSinkWindow::wireSignals() {
    if (!m_dispatcher)
        return;
    connect(m_dispatcher, &EventDispatcher::heartbeatReceived, this, [this](const QDateTime& time) {
        ++m_heartbeatCount;
        const QString count = QString::number(m_heartbeatCount);
        const QString ts = time.toString(Qt::ISODateWithMs);
        m_heartbeatLabel->setText(tr_("Heartbeat: %1   last engine ts %2").arg(count, ts));
        appendLog(QStringLiteral("Event"), QStringLiteral("heartbeat #%1 ts=%2").arg(count, ts));
    });
    // A refresh updates the label only and writes no log line, so frequent refreshes do not push
    // call results out of the bounded log.
    connect(m_dispatcher, &EventDispatcher::dataRefreshed, this, [this](const QString& key) {
        ++m_dataRefreshedCount;
        m_dataRefreshedLabel->setText(
            tr_("DataRefreshed: %1   last key \"%2\"").arg(QString::number(m_dataRefreshedCount), key));
    });
    // For an event type the dispatcher does not know, only the payload's size is logged, as
    // nothing here can tell how to read its contents.
    connect(m_dispatcher, &EventDispatcher::unknownEvent, this, [this](const QString& type, const QByteArray& payload) {
        appendLog(QStringLiteral("UnknownEvt"),
                  QStringLiteral("type=\"%1\" payload_len=%2").arg(type, QString::number(payload.size())));
    });
}

void KitchenSinkWindow::startTimers() {
    // Failures of these unattended calls are dropped: the log is for what the user clicked
    // and for what the engine says back.
    auto* heartbeat = new QTimer(this);
    // The first beat goes out one second after construction, not at once.
    heartbeat->setInterval(1000);
    connect(heartbeat, &QTimer::timeout, this, [this] {
        try {
            // The counter is not raised here. It moves when the dispatcher signals a heartbeat, so
            // a label that stands still shows that nothing is coming back.
            m_engine->heartbeat();
        } catch (const EngineError&) {
        }
    });
    heartbeat->start();

    auto* rotation = new QTimer(this);
    rotation->setInterval(2000);
    connect(rotation, &QTimer::timeout, this, [this] {
        try {
            // Four documents take turns, one every two seconds, so a single window completes a
            // round in eight seconds. For example, tick 6 gives 2 and pushes the macro indices.
            // With two windows firing alternately, each takes every other step.
            switch (tick % 4) {
            case 0:
                m_engine->setFundamentalsJson(kEmptyDocument);
                break;
            case 1:
                m_engine->setEarningsJson(kEmptyDocument);
                break;
            case 2:
                m_engine->setMacroIndicesJson(kEmptyDocument);
                break;
            default:
                m_engine->setVolSurfaceJson(kEmptyDocument);
                break;
            }
        } catch (const EngineError&) {
        }
        // Stands outside the try block so that a setter that throws still uses up its turn;
        // otherwise the rotation would retry the same one forever.
        ++tick;
    });
    rotation->start();
}

// Needs the log widget, so it must not run before buildUi. The category is padded to ten
// characters: "Misc" gains six spaces, "UnknownEvt" fills the field exactly, and a longer one
// would be kept whole.
void KitchenSinkWindow::appendLog(const QString& category, const QString& text) {
    // All three values go into a single arg call. Chained calls would treat a "%1" inside engine
    // text as another placeholder.
    const QString line = QStringLiteral("%1  [%2]  %3")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")),
                                  category.leftJustified(10, QLatin1Char(' ')), text);
    // Plain-text append shows any markup in engine output literally.
    m_callLog->appendPlainText(line);
    // Moving the cursor scrolls to the newest line. It also clears a selection the user has made
    // in the log.
    m_callLog->moveCursor(QTextCursor::End);
}

// "Ok" means only that the call returned without throwing; whatever the engine does with the
// document shows up through its events.
void KitchenSinkWindow::logSetterCall(const QString& name, const std::function<void()>& call) {
    const QString category = QStringLiteral("Setter");
    try {
        call();
        appendLog(category, QStringLiteral("%1 → Ok").arg(name));
    } catch (const EngineError& err) {
        appendLog(category, QStringLiteral("%1 → %2").arg(name, err.toString()));
    }
}

void KitchenSinkWindow::logGetterCall(const QString& name, const std::function<QString()>& call) {
    const QString category = QStringLiteral("Getter");
    try {
        const QString result = call();
        // The size is in UTF-8 bytes, while the preview limit below counts UTF-16 units, so the
        // two numbers can differ for the same text.
        const qsizetype bytes = result.toUtf8().size();
        // A result of up to 80 units is shown whole. A longer one is cut to 77 plus three dots, so
        // the preview never exceeds 80.
        QString preview = result.size() > 80 ? result.left(77) + QStringLiteral("...") : result;
        // Line breaks become spaces so that one result stays on one log line, which matters
        // because the log's limit counts lines.
        preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
        appendLog(category, QStringLiteral("%1 → %2 bytes — \"%3\"").arg(name, QString::number(bytes), preview));
    } catch (const EngineError& err) {
        appendLog(category, QStringLiteral("%1 → %2").arg(name, err.toString()));
    }
}

void KitchenSinkWindow::logBoolCall(const QString& name, const std::function<bool()>& call) {
    const bool value = call();
    appendLog(QStringLiteral("Bool"),
              QStringLiteral("%1 → %2").arg(name, value ? QStringLiteral("true") : QStringLiteral("false")));
}

// Same contract as logSetterCall; only the category differs, which keeps side effects apart from
// document pushes in the log.
void KitchenSinkWindow::logActionCall(const QString& name, const std::function<void()>& call) {
    const QString category = QStringLiteral("Action");
    try {
        call();
        appendLog(category, QStringLiteral("%1 → Ok").arg(name));
    } catch (const EngineError& err) {
        appendLog(category, QStringLiteral("%1 → %2").arg(name, err.toString()));
    }
}

} // namespace quorvane
