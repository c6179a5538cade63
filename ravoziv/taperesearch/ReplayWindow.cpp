// The demo replay transport; see ReplayWindow.h.
#include "taperesearch/ReplayWindow.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/DisplayClock.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "selftest/FixedClock.h"

namespace quorvane {
namespace {

// The transport's symbol, or a plain stand-in when the button's font has no such glyph: a
// box where "jump to start" should be tells the trader nothing.
QString replayGlyph(const QWidget* parent, char32_t glyph, const char* fallback) {
    // Tests the parent's font, which the buttons take over unless they are given their own. The
    // fallback is decoded as UTF-8 because it may hold characters outside Latin-1.
    return QFontMetrics(parent->font()).inFontUcs4(glyph) ? QString::fromUcs4(&glyph, 1) : QString::fromUtf8(fallback);
}

// The buttons appear from left to right in the order of these calls. A width of 0 leaves the size
// to the layout, and an empty tip sets none. The parent owns the button; the row only places it.
QPushButton* replayButton(QHBoxLayout* row, const QString& text, const QString& tip, int fixedWidth, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    if (fixedWidth > 0)
        b->setFixedWidth(fixedWidth);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    row->addWidget(b);
    return b;
}

} // namespace

CashSessionSpan demoSessionAt(int64_t nowMs) {
    // A local-clock day back lands an hour off after a daylight-saving change: the day is the UTC
    // day before, and its session the exchange's own, whose hours in UTC follow New York's clock.
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).date();
    // For any time on the 12th in UTC, from 00:00 to 23:59, this asks for the session of the 11th.
    return regularSessionOn(today.addDays(-1));
}

// Fixes the session once, at construction, and puts the clock at its open. The widgets must be
// built before the labels are filled and the signals connected; connecting last also means that
// filling the speed box calls no handler.
ReplayWindow::ReplayWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_tickTimer(new QTimer(this)) {
    const CashSessionSpan session = demoSessionAt(fixedOrWallNowMs());
    m_sessionStart = QDateTime::fromMSecsSinceEpoch(session.openMs, Qt::UTC);
    m_sessionEnd = QDateTime::fromMSecsSinceEpoch(session.closeMs, Qt::UTC);
    m_currentTime = m_sessionStart;
    buildLayout();
    refreshTimeDisplay();
    connect(m_jumpStartButton, &QPushButton::clicked, this, &ReplayWindow::onJumpStart);
    connect(m_stepBackButton, &QPushButton::clicked, this, &ReplayWindow::onStepBackward);
    connect(m_playButton, &QPushButton::clicked, this, &ReplayWindow::onPlay);
    connect(m_pauseButton, &QPushButton::clicked, this, &ReplayWindow::onPause);
    connect(m_stopButton, &QPushButton::clicked, this, &ReplayWindow::onStop);
    connect(m_stepForwardButton, &QPushButton::clicked, this, &ReplayWindow::onStepForward);
    connect(m_jumpEndButton, &QPushButton::clicked, this, &ReplayWindow::onJumpEnd);
    connect(m_speedCombo, &QComboBox::currentIndexChanged, this, &ReplayWindow::onSpeedChanged);
    // Only the trader's drag moves the clock; the clock moving the slider is not a scrub.
    connect(m_scrubber, &QSlider::sliderMoved, this, &ReplayWindow::onScrubberChanged);
    connect(m_tickTimer, &QTimer::timeout, this, &ReplayWindow::tick);
    // The timer runs for the window's whole life. Play, Pause and Stop only change the state, and
    // tick() returns at once unless that is Playing.
    m_tickTimer->start(kTickMs);
    updateStatusLabel();
}

ReplayWindow::~ReplayWindow() = default;

// Runs once, from the constructor. The widgets are children of this window, so Qt deletes them
// with it.
void ReplayWindow::buildLayout() {
    setWindowTitle(QStringLiteral("Replay"));
    setMinimumSize(420, 160);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setStyleSheet(QStringLiteral("QLabel { color:#c0c0c6; font-weight:bold; }"));
    column->addWidget(m_titleLabel);

    auto* transport = new QHBoxLayout;
    transport->setContentsMargins(0, 0, 0, 0);
    transport->setSpacing(4);
    m_jumpStartButton =
        replayButton(transport, replayGlyph(this, 0x23ee, "|\u25c0"), tr_("Jump to session start"), 36, this);
    m_stepBackButton = replayButton(transport, QStringLiteral("\u25c0"), tr_("Step back 1% (pauses)"), 36, this);
    transport->addSpacing(6);
    m_playButton = replayButton(transport, tr_("\u25b6 Play"), QString(), 0, this);
    m_pauseButton =
        replayButton(transport, replayGlyph(this, 0x23f8, "\u2016") + QLatin1Char(' ') + tr_("Pause"), QString(), 0, this);
    m_stopButton = replayButton(transport, tr_("\u25a0 Stop"), QString(), 0, this);
    transport->addSpacing(6);
    m_stepForwardButton = replayButton(transport, QStringLiteral("\u25b6"), tr_("Step forward 1% (pauses)"), 36, this);
    m_jumpEndButton = replayButton(transport, replayGlyph(this, 0x23ed, "\u25b6|"), tr_("Jump to session end"), 36, this);
    transport->addSpacing(12);
    transport->addWidget(new QLabel(tr_("Speed:"), this));
    m_speedCombo = new QComboBox(this);
    // Each factor is stored as the item's data, and onSpeedChanged() reads that number, so a label
    // can change without touching the speed.
    for (const auto& [label, factor] :
         {std::pair{"0.25x", 0.25}, {"0.5x", 0.5}, {"1x", 1.0}, {"2x", 2.0}, {"4x", 4.0}, {"8x", 8.0}, {"16x", 16.0}})
        m_speedCombo->addItem(QString::fromLatin1(label), factor);
    // Index 2 is "1x", counted from zero in the list above; adding a slower speed in front would
    // shift it.
    m_speedCombo->setCurrentIndex(2);
    transport->addWidget(m_speedCombo);
    transport->addStretch();
    column->addLayout(transport);
    // Matches the Stopped state by hand, since enterState() is not called while the window is
    // being built.
    m_pauseButton->setEnabled(false);
    m_stopButton->setEnabled(false);

    m_scrubber = new QSlider(Qt::Horizontal, this);
    // One slider step is a thousandth of the session, or 23.4 seconds in a session of six and a
    // half hours. positionFromClock(), onJumpEnd() and onScrubberChanged() count on the same 1000.
    m_scrubber->setRange(0, 1000);
    m_scrubber->setValue(0);
    m_scrubber->setTickPosition(QSlider::TicksBelow);
    m_scrubber->setTickInterval(100);
    column->addWidget(m_scrubber);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 0, 0);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setStyleSheet(QStringLiteral("QLabel { color:#90909a; }"));
    status->addWidget(m_statusLabel);
    status->addStretch();
    m_timeLabel = new QLabel(this);
    status->addWidget(m_timeLabel);
    status->addSpacing(12);
    m_percentLabel = new QLabel(this);
    status->addWidget(m_percentLabel);
    column->addLayout(status);
    column->addStretch();
}

// The times are turned into strings now and captured, while the sentence around them is made when
// the text is asked for. A change of the display clock therefore needs another call.
void ReplayWindow::refreshTimeDisplay() {
    showLocaleText(m_titleLabel,
                   LocaleText([a0 = displayDateTime(m_sessionStart).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                               a1 = displayDateTime(m_sessionEnd).toString(QStringLiteral("HH:mm"))] {
                       return tr_("Demo Session \u2014 ES \u2014 %1 to %2").arg(a0, a1);
                   }));
    if (m_statusLabel)
        updateStatusLabel();
}

// Shows state, clock and percent as they stand and works nothing out, so it has to be called after
// the position has been updated.
void ReplayWindow::updateStatusLabel() {
    m_statusLabel->setText(m_state == PlayState::Playing  ? tr_("\u25b6 Playing")
                           : m_state == PlayState::Paused ? tr_("\u275a\u275a Paused")
                                                          : tr_("\u25a0 Stopped"));
    m_timeLabel->setText(displayDateTime(m_currentTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_percentLabel->setText(QStringLiteral("%1%").arg(m_progressPercent));
}

// Sets the state and the buttons together: Pause works only while Playing, Play whenever not
// Playing, Stop whenever not Stopped. The position is left alone, so callers that move it refresh
// the labels again.
void ReplayWindow::enterState(PlayState state) {
    m_state = state;
    m_playButton->setEnabled(state != PlayState::Playing);
    m_pauseButton->setEnabled(state == PlayState::Playing);
    m_stopButton->setEnabled(state != PlayState::Stopped);
    updateStatusLabel();
}

int64_t ReplayWindow::spanMs() const { return m_sessionStart.msecsTo(m_sessionEnd); }

// Whole milliseconds over the span in integers: in doubles 29 steps of 1% read "28%" (0.29 * 100
// is 28.999…) and a scrub to 290 of 1000 lands a millisecond short, a second early on the clock.
void ReplayWindow::positionFromClock() {
    const int64_t span = spanMs();
    // In a session of 23,400,000 ms, 29 steps of 234,000 ms make 6,786,000, which gives 29 percent
    // and slider 290 exactly. Division rounds down, so 100 appears only at the very end. An empty
    // or reversed span gives 0.
    const int64_t at = span > 0 ? std::clamp<int64_t>(m_sessionStart.msecsTo(m_currentTime), 0, span) : 0;
    m_progressPercent = span > 0 ? int(at * 100 / span) : 0;
    // If the trader holds the handle while the clock runs, setValue() can emit sliderMoved, and
    // onScrubberChanged() would then pull the clock back to a whole slider step.
    const QSignalBlocker quiet(m_scrubber);
    m_scrubber->setValue(span > 0 ? int(at * 1000 / span) : 0);
}

// Goes on from the current position. Started at the session's end, it stops again on the next
// tick.
void ReplayWindow::onPlay() { enterState(PlayState::Playing); }

void ReplayWindow::onPause() { enterState(PlayState::Paused); }

void ReplayWindow::onStop() {
    enterState(PlayState::Stopped);
    m_progressPercent = 0;
    m_currentTime = m_sessionStart;
    const QSignalBlocker quiet(m_scrubber);
    m_scrubber->setValue(0);
    // enterState() has already filled the labels, but with the old position, so they are written
    // once more after the reset.
    updateStatusLabel();
}

// Rewinds without stopping: Playing becomes Paused, while Paused and Stopped stay as they are.
void ReplayWindow::onJumpStart() {
    m_currentTime = m_sessionStart;
    m_progressPercent = 0;
    {
        const QSignalBlocker quiet(m_scrubber);
        m_scrubber->setValue(0);
    }
    if (m_state == PlayState::Playing)
        enterState(PlayState::Paused);
    updateStatusLabel();
}

// Ends in Stopped, as when tick() reaches the end, but leaves the clock there, where onStop()
// would return it to the start.
void ReplayWindow::onJumpEnd() {
    m_currentTime = m_sessionEnd;
    m_progressPercent = 100;
    {
        const QSignalBlocker quiet(m_scrubber);
        m_scrubber->setValue(1000);
    }
    enterState(PlayState::Stopped);
    updateStatusLabel();
}

void ReplayWindow::onStepBackward() {
    // One percent of a six and a half hour session is 3 minutes 54 seconds. A step that would pass
    // the open is held at the open.
    m_currentTime = std::max(m_sessionStart, m_currentTime.addMSecs(-(spanMs() / 100)));
    positionFromClock();
    if (m_state == PlayState::Playing)
        enterState(PlayState::Paused);
    updateStatusLabel();
}

void ReplayWindow::onStepForward() {
    // Held at the close. Stepping onto the end does not stop the replay: Playing turns to Paused,
    // and another state is kept.
    m_currentTime = std::min(m_sessionEnd, m_currentTime.addMSecs(spanMs() / 100));
    positionFromClock();
    if (m_state == PlayState::Playing)
        enterState(PlayState::Paused);
    updateStatusLabel();
}

// Takes the factor from the selected item and ignores the index. tick() reads m_speed each time,
// so a change made during play counts from the next tick.
void ReplayWindow::onSpeedChanged(int) { m_speed = m_speedCombo->currentData().toDouble(); }

// Called for the trader's drag. The state does not change, so a running replay carries on from the
// new place.
void ReplayWindow::onScrubberChanged(int value) {
    const int64_t v = std::clamp(value, 0, 1000);
    // Multiplies before dividing so that no part of the span is lost; the product needs 64 bits,
    // as 1000 times 23,400,000 is beyond 32. Slider 500 lands 3 hours 15 minutes after the open.
    m_currentTime = m_sessionStart.addMSecs(v * spanMs() / 1000);
    // Rounds down, so slider 295 reads 29%.
    m_progressPercent = int(v / 10);
    updateStatusLabel();
}

void ReplayWindow::tick() {
    if (m_state != PlayState::Playing)
        return;
    // Advances by the timer's nominal interval times the speed, not by measured time, so late
    // ticks make the replay run slower instead of jumping.
    m_currentTime = m_currentTime.addMSecs(int64_t(m_speed * kTickMs));
    // The clock is held at the close before positionFromClock() runs. The labels are refreshed
    // last, because enterState() writes them while the percent is still that of the previous tick.
    if (m_currentTime >= m_sessionEnd) {
        m_currentTime = m_sessionEnd;
        enterState(PlayState::Stopped);
    }
    positionFromClock();
    updateStatusLabel();
}

} // namespace quorvane
