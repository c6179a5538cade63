// The replay clock of the film window: the clock label, seeks in either direction, and the
// one-minute bar replay that stands in for a window whose tape has no prints.
#include "film/GameFilmWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

#include "chart/ChartParts.h"
#include "chart/GhostMarksLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartSeries.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "film/FilmBook.h"
#include "film/FilmKit.h"
#include "orderflow/LadderWidget.h"
#include "trading/paper/PaperTradingEngine.h"
#include "voice/SoundEngine.h"

namespace quorvane {

namespace {

constexpr int kMinBarStepMs = 30;

} // namespace

int64_t GameFilmWindow::barReplayBarsRevealed() const {
    return std::upper_bound(m_barEnds.cbegin(), m_barEnds.cend(), m_barClockMs) - m_barEnds.cbegin();
}

void GameFilmWindow::armBarReplay() {
    if (!m_tapeMissing || m_barReplayActive || m_filmBars.isEmpty() || m_fromMs >= m_toMs)
        return;
    m_barEnds.clear();
    for (const QJsonObject& bar : std::as_const(m_filmBars)) {
        const int64_t start = int64_t(bar.value(QStringLiteral("time")).toDouble()) * 1000;
        if (start >= m_fromMs && start <= m_toMs)
            m_barEnds.append(start + 60000);
    }
    if (m_barEnds.isEmpty())
        return;
    std::sort(m_barEnds.begin(), m_barEnds.end());
    m_barReplayActive = true;
    m_tapeMissing = false;
    if (!m_barTimer) {
        m_barTimer = new QTimer(this);
        connect(m_barTimer, &QTimer::timeout, this, &GameFilmWindow::stepBar);
    }
    m_statusLabel->setText(tr_("BAR REPLAY — NO TAPE"));
    m_statusLabel->setStyleSheet(
        QStringLiteral("color:%1; font-size:9px; font-weight:600;").arg(QLatin1String(film::kOrange)));
    m_noTapeBadge->setToolTip(QStringLiteral(
        "No ticks were recorded for this window — an imported trade on a symbol the data plane never taped is the "
        "usual reason. The film falls back to replaying the 1-minute BARS from chart history: no prints, no book, "
        "no fills."));
    m_playButton->setEnabled(true);
    m_playButton->setText(tr_("▶ PLAY"));
    const int64_t range = std::clamp<int64_t>(m_barEnds.last() - m_fromMs, 0, 2147483647);
    m_scrubber->setEnabled(true);
    m_scrubber->setRange(0, int(range));
    m_scrubber->setValue(0);
    m_scrubber->setToolTip(tr_("Scrub the BAR clock. Seeking backward hides the bars past the new position "
                               "— the reveal clips both ways, exactly as it does on tape."));
    const bool partial = m_toMs >= m_barEnds.last() + 60000;
    if (partial) {
        m_partialBadge->setText(tr_("PARTIAL BARS"));
        m_partialBadge->setToolTip(
            trCount("Chart history runs out before this window does: %1 one-minute bar covers the first %2 of the %3 "
                    "minutes this film asked for. The replay ends where the bars end — nothing after that was recorded "
                    "to replay.",
                    "Chart history runs out before this window does: %1 one-minute bars cover the first %2 of the %3 "
                    "minutes this film asked for. The replay ends where the bars end — nothing after that was recorded "
                    "to replay.",
                    qint64(m_barEnds.size()))
                .arg(m_barEnds.size())
                .arg(range / 60000)
                .arg((m_toMs - m_fromMs) / 60000));
    }
    m_partialBadge->setVisible(partial);
    m_noTapeBadge->show();
    m_ladder->hide();
    m_tapeReplayLabel->hide();
    m_noTapeOverlay->setText(tr_("NO TAPE FOR THIS WINDOW\nBAR REPLAY — 1-minute bars from chart history\n"
                                 "no prints, no book: this is not the tape\nMY TAPE puts your journaled "
                                 "fills on the bars"));
    m_noTapeOverlay->show();
    if (m_mode == Mode::Drill) {
        // Nothing prints in a bar replay, so nothing could fill: order entry is off.
        m_ladder->setTradingUiEnabled(false);
        for (QWidget* w : {static_cast<QWidget*>(m_buyMktButton), static_cast<QWidget*>(m_sellMktButton),
                           static_cast<QWidget*>(m_flattenButton), static_cast<QWidget*>(m_qtySpin)})
            if (w)
                w->setEnabled(false);
        m_simBanner->setText(tr_("●  SIM GYM — BAR REPLAY, NO TAPE  ·  review only: there are no prints to fill "
                                 "against, so order entry is off"));
    }
    m_revealedMinute = -1;
    setBarClock(m_fromMs);
}

void GameFilmWindow::setBarClock(int64_t ms) {
    if (!m_barReplayActive || m_barEnds.isEmpty())
        return;
    const int64_t latest = std::max(m_barEnds.last(), m_fromMs);
    const int64_t clock = std::clamp(ms, m_fromMs, latest);
    if (clock < m_barClockMs)
        m_revealedMinute = -1;
    m_barClockMs = clock;
    revealChartThrough(clock);
    m_chart->layers().get<GhostMarks>().setClock(clock);
    if (m_scrubber && !m_scrubbing)
        m_scrubber->setValue(int(std::clamp<int64_t>(clock - m_fromMs, 0, m_scrubber->maximum())));
    updateClock(clock);
}

int GameFilmWindow::barStepIntervalMs(double speed) {
    // One minute per second at 1x; never slower than 0.25x, never faster than one bar per 30 ms.
    return std::max(kMinBarStepMs, int(1000.0 / std::max(speed, 0.25)));
}

int GameFilmWindow::barStepIntervalMs() const { return m_barTimer ? m_barTimer->interval() : 0; }

void GameFilmWindow::applyBarTimerInterval() {
    if (!m_barReplayActive || !m_barTimer)
        return;
    m_barTimer->setInterval(barStepIntervalMs(m_feed ? m_feed->speed() : 1.0));
}

void GameFilmWindow::setBarReplayPlaying(bool play) {
    if (!m_barReplayActive || !m_barTimer)
        return;
    if (play) {
        if (barReplayBarsRevealed() >= m_barEnds.size())
            setBarClock(m_fromMs);
        applyBarTimerInterval();
        m_barTimer->start();
        m_playButton->setText(tr_("PAUSE"));
        m_statusLabel->setText(tr_("BAR REPLAY · PLAYING"));
        return;
    }
    m_barTimer->stop();
    m_playButton->setText(tr_("▶ PLAY"));
    m_statusLabel->setText(tr_("BAR REPLAY · PAUSED"));
}

void GameFilmWindow::stepBar() {
    const int64_t n = barReplayBarsRevealed();
    if (n < m_barEnds.size()) {
        setBarClock(m_barEnds.at(n));
        return;
    }
    if (m_barTimer)
        m_barTimer->stop();
    m_playButton->setText(tr_("▶ PLAY"));
    m_statusLabel->setText(tr_("BAR REPLAY · FINISHED"));
}

void GameFilmWindow::updateClock(int64_t ms) {
    if (m_barReplayActive) {
        const int64_t shown = barReplayBarsRevealed();
        m_clockLabel->setText(m_blind ? tr_("BAR %1 / --").arg(shown)
                                      : tr_("BAR %1 / %2").arg(shown).arg(m_barEnds.size()));
        return;
    }
    const QString now = film::fmtMmSs(ms - m_feed->fromMs());
    m_clockLabel->setText(m_blind
                              ? QStringLiteral("+%1 / --:--").arg(now)
                              : QStringLiteral("+%1 / %2").arg(now, film::fmtMmSs(m_feed->toMs() - m_feed->fromMs())));
}

void GameFilmWindow::scrubTo(int64_t ms) {
    if (m_blind) {
        // A blind drill can only go back.
        if (m_barReplayActive) {
            setBarClock(std::min(ms, m_barClockMs));
            return;
        }
        ms = std::min<int64_t>(ms, m_feed->cursorUs() / 1000);
    } else if (m_barReplayActive) {
        setBarClock(ms);
        return;
    }
    if (m_lanes.hasNotes()) {
        SoundEngine::instance().stopAllVoices();
        m_lanes.recountNotes(ms);
    }
    if (ms < m_feed->cursorUs() / 1000) {
        // Backward: the ladder starts over, so a re-watch never counts a print twice; the chart
        // loses the bars past the new position when the feed reports it (rewindToTape).
        m_ladder->resetSessionState();
        m_book->forgetGrid();
        const QList<ReplayFeed::DepthSnap>& snaps = m_feed->depthSnaps();
        const bool noBookYet = snaps.isEmpty() || snaps.first().tUs / 1000 > ms;
        ensureDomGrid(m_feed->ticks().isEmpty() ? 0.0 : m_feed->ticks().first().price, m_book->loaded() && noBookYet);
        if (m_mode == Mode::Drill && m_simEngine) {
            m_ladder->setWorkingOrders(m_simEngine->ordersFor(m_symbol));
            m_ladder->setPaperPosition(m_simEngine->positionFor(m_symbol));
        }
    }
    m_book->skipNextStep();
    seekFeed(ms);
}

void GameFilmWindow::seekFeed(int64_t ms) {
    m_rewindOnProgress = true;
    m_feed->seek(ms);
    m_rewindOnProgress = false;
}

// A seek in either direction shows the tape as it stood at the new position, never the moment it
// left: the last print before it prices the chart's header, axis and the ladder, and the forming
// bar is the one playing there would have grown: flat at the minute's first print (at the last
// price while the minute has printed nothing), then that minute's prints up to there, handed to
// the chart one by one as the tape plays them. The feed has already placed its cursor, so the
// prints before its next one are exactly those a watcher would have seen.
void GameFilmWindow::rewindToTape(int64_t ms) {
    const QList<ReplayFeed::ReplayTick>& ticks = m_feed->ticks();
    const int played = std::clamp(m_feed->tickIndex(), 0, int(ticks.size()));
    const int64_t minuteUs = (ms / 60000) * 60000 * 1000;
    int first = played;
    while (first > 0 && ticks.at(first - 1).tUs >= minuteUs)
        --first;
    const bool printed = played > 0;
    m_lastPrice = printed ? ticks.at(played - 1).price : 0;
    m_chart->series().rewindLastTrade(m_lastPrice);
    m_ladder->showReplayedLastTrade(m_lastPrice, printed && ticks.at(played - 1).isBuy);
    m_revealedMinute = -1;
    const bool minutePrinted = first < played;
    revealChartThrough(ms, minutePrinted ? ticks.at(first).price : 0, minutePrinted);
    for (int i = first; i < played; ++i) {
        const ReplayFeed::ReplayTick& t = ticks.at(i);
        m_chart->setLastTrade(m_chartKey, t.price, t.size, t.isBuy);
    }
}

} // namespace quorvane
