// Voice notes and clips of the film room: the trader's notes for a span of tape, the clip
// dialog, and the film itself, made on the GUI thread frame by frame while the tape is stepped
// (1x to 16x), each frame watermarked, the notes mixed in at their moments. The window holds
// itself while it films and the export stops cleanly if the window goes anyway.
#include "film/GameFilmWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/DisplayClock.h"
#include "core/SessionEventLog.h"
#include "core/LocaleText.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/prompt.h"
#include "film/FilmLanes.h"
#include "film/clip/ClipEncoder.h"
#include "market/NormalizedSymbol.h"
#include "voice/SoundEngine.h"
#include "core/Theme.h"

namespace quorvane {

namespace {

constexpr int kClipSampleRate = 48000;
constexpr int kClipVideoKbps = 8000;
constexpr int kMaxClipWidth = 1920;
constexpr int kMinClipSide = 64;
// Together these bound the wait for one frame's tape: at most 400 passes of the event loop, each
// given up to 50 ms. After that the frame is filmed with whatever has loaded.
constexpr int kChunkWaitPasses = 400;
constexpr int kChunkWaitMs = 50;
const char* const kWebDomain = "quorvane.com";

// The mark in the bottom-right corner of every frame: the product word in the room's orange
// and its web domain, on a dark box sized to them.
void watermark(QImage& frame) {
    // The text size follows the frame height, so the mark keeps its proportion: 1080 / 42 gives 25
    // px. Below 462 px of height the floor of 11 holds.
    const int s = std::max(11, frame.height() / 42);
    QFont bold(QStringLiteral("monospace"));
    bold.setStyleHint(QFont::Monospace);
    bold.setPixelSize(s);
    bold.setWeight(QFont::Bold);
    quorvane::setTracking(bold, QFont::AbsoluteSpacing, 0.12 * s);
    QFont plain(QStringLiteral("monospace"));
    plain.setStyleHint(QFont::Monospace);
    plain.setPixelSize(s);
    plain.setWeight(QFont::Normal);
    const QString product = QStringLiteral("QUORVANE");
    const QString domain = QString::fromLatin1(kWebDomain);
    const int productWidth = QFontMetrics(bold).horizontalAdvance(product);
    const int domainWidth = QFontMetrics(plain).horizontalAdvance(domain);
    // One text size plus its even part, used both as the box height and as the total side padding.
    // With s = 25 it is 49: 12 left of the product, 25 between the words and 12 after the domain.
    const int boxHeight = s + (s & ~1);
    const QRect box(frame.width() - s - (productWidth + domainWidth + boxHeight), frame.height() - s - boxHeight,
                    productWidth + domainWidth + boxHeight, boxHeight);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0a, 0x0a, 0x0c, 200));
    p.drawRect(box);
    const QRect productRect(box.left() + s / 2, box.top(), productWidth, box.height());
    p.setFont(bold);
    p.setPen(QColor(0xff, 0x6b, 0x35));
    p.drawText(productRect, Qt::AlignLeft | Qt::AlignVCenter, product);
    p.setFont(plain);
    p.setPen(QColor(0xd0, 0xd0, 0xd0));
    // QRect::right() is the last pixel inside the rectangle, so the + 1 reaches the true edge
    // before the gap of one text size is added.
    p.drawText(QRect(productRect.right() + 1 + s, box.top(), domainWidth + 1, box.height()),
               Qt::AlignLeft | Qt::AlignVCenter, domain);
}

// How long a clip from the clock runs, in ms of film: the length asked for, or less where the
// tape ends first at this speed.
int64_t filmedMs(int lengthSeconds, double speed, int64_t clockMs, int64_t tapeEndMs) {
    // Tape time divided by speed is film time. With 40 s of tape left at 2x, a 30 s request yields
    // min(30000, 20000) = 20000 ms. The speed must be above zero, and the result is negative when
    // the clock stands past the tape's end, so callers have to cope with that.
    return std::min<int64_t>(int64_t(std::max(lengthSeconds, 0)) * 1000, int64_t(double(tapeEndMs - clockMs) / speed));
}

QString clipLengthText(int seconds) {
    // Whole minutes only: 120 reads as "2 min", but 90 would read as "1 min", so a new choice
    // above a minute should be a multiple of 60.
    return seconds < 60 ? trCountArg("%1 second", "%1 seconds", seconds) : tr_("%1 min").arg(seconds / 60);
}

} // namespace

QString GameFilmWindow::notePathOf(const QString& folder, const QString& detail) {
    return FilmLanes::notePathOf(folder, detail);
}

QList<ClipNote> GameFilmWindow::voiceNotesIn(int64_t fromMs, int64_t toMs) const {
    return FilmLanes::notesIn(m_symbol, fromMs, toMs);
}

// Characters that could break a path become dashes, so "BTC/USD" is written "BTC-USD". The stamp
// is the replay clock to the second, in display time, not the moment of filming.
QString GameFilmWindow::clipFileName(const QString& symbol, int64_t clockMs) {
    QString name;
    for (const QChar c : symbol)
        name += c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-')
                    ? c
                    : QLatin1Char('-');
    if (name.isEmpty())
        name = QStringLiteral("tape");
    const QString stamp =
        displayDateTime(QDateTime::fromMSecsSinceEpoch(clockMs)).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QStringLiteral("film-%1-%2.mp4").arg(name, stamp);
}

// The notes a film of `durationMs` from the clock holds: spoken from the clock up to, not at,
// the tape instant its last sample stands for, where the mix takes them.
QList<ClipNote> GameFilmWindow::filmedNotes(int64_t clockMs, double speed, int64_t durationMs) const {
    // 10000 ms of film at 2x covers 20000 ms of tape, so the last instant asked for is clock +
    // 19999. A zero or negative span, as at the end of the tape, gives an empty list.
    const int64_t span = std::llround(speed * double(durationMs));
    return span > 0 ? voiceNotesIn(clockMs, clockMs + span - 1) : QList<ClipNote>();
}

bool GameFilmWindow::clipButtonForTest() const { return m_clipButton && m_clipButton->isEnabled(); }

// Films from the feed's present cursor and returns the written path, or an empty string with the
// reason in `error`, which may be null. `progress` is called after each encoded frame with the
// frames done and the total; returning false stops the film.
QString GameFilmWindow::exportClip(const ClipSpec& spec, QString* error,
                                   const std::function<bool(int, int)>& progress) {
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    if (m_barReplayActive || !m_feed || m_feed->ticks().isEmpty())
        return refuse(tr_("A clip is filmed from recorded tape, and this window has none."));
    // Filming steps the tape forward, which would show a blind drill what its clock has not
    // reached.
    if (m_blind)
        return refuse(tr_("A blind drill is never filmed ahead of its clock."));
    // The loop below pumps events, so a second request can arrive while the first is still on the
    // stack.
    if (m_filming)
        return refuse(tr_("A clip is being filmed already."));
    // Clamped before use, because filmedMs divides by the speed.
    const double speed = std::clamp(spec.speed, 0.25, 16.0);
    const int fps = std::clamp(spec.fps, 10, 60);
    const int64_t clock = m_feed->cursorUs() / 1000;
    const int64_t durationMs = filmedMs(spec.lengthSeconds, speed, clock, m_feed->toMs());
    // The test is on film time: 15 s of tape at 16x makes only 937 ms and is refused.
    if (durationMs <= 999)
        return refuse(tr_("Less than a second of tape is left after the clock. Scrub back, then CLIP."));

    // The feed must not run by itself while the loop places it frame by frame.
    const bool wasPlaying = m_feed->state() == ReplayFeed::Playing;
    m_feed->pause();
    const QSize grabbed = grab().size();
    // Only ever shrinks: a 2560 x 1440 grab gets 0.75 and becomes 1920 x 1080. An empty grab gets
    // 0 and falls to the size check below.
    const double scale = grabbed.width() > 0 ? std::min(double(kMaxClipWidth) / grabbed.width(), 1.0) : 0.0;
    // Clearing the low bit makes both sides even, which video with 4:2:0 chroma needs; 1365
    // becomes 1364.
    const int frameWidth = int(grabbed.width() * scale) & ~1;
    const int frameHeight = int(grabbed.height() * scale) & ~1;
    if (frameWidth < kMinClipSide || frameHeight < kMinClipSide)
        return refuse(tr_("The window is too small to film."));

    // The voice is mixed before the encoder opens, since whether the film has an audio track
    // depends on how many notes were really mixed, not on how many were found.
    std::vector<int16_t> track;
    int mixed = 0;
    if (spec.voiceNotes) {
        const QList<ClipNote> notes = filmedNotes(clock, speed, durationMs);
        if (!notes.isEmpty())
            track = mixClipVoice(notes, clock, speed, durationMs, kClipSampleRate, &mixed);
    }
    ClipEncoder::Params params;
    params.path = spec.path;
    params.width = frameWidth;
    params.height = frameHeight;
    params.fps = fps;
    params.withAudio = mixed > 0;
    params.sampleRate = kClipSampleRate;
    params.videoKbps = kClipVideoKbps;
    // Multiplied in 64 bits, then cut to whole frames: 30 fps over 20000 ms is 600 frames, over
    // 1050 ms it is 31.
    params.totalFrames = int(int64_t(fps) * durationMs / 1000);
    QString openError;
    // Opened before any window state changes, so a failure here has no silence or filming flag to
    // undo.
    std::unique_ptr<ClipEncoder> encoder = ClipEncoder::open(params, &openError);
    if (!encoder)
        return refuse(openError);
    if (mixed > 0)
        encoder->pcm = std::move(track);

    SoundEngine& sound = SoundEngine::instance();
    // From here on no path may return before the silence is lifted after the loop; that is why the
    // loop leaves by break alone.
    sound.holdSilence(true);
    m_filming = true;
    emit filmingChanged(true);
    // The loop pumps events: whatever runs meanwhile may take the window with it. Each pump is
    // followed by a look at this pointer, and nothing of the window is touched once it is null.
    const QPointer<GameFilmWindow> self(this);
    ReplayFeed* feed = m_feed;
    const auto fetching = [feed] { return feed->isSessionMode() && feed->isChunkPending(); };
    // The time of the last loaded print, or 0 when none has loaded, which keeps the wait going.
    const auto loadedUntilMs = [feed] {
        return feed->ticks().isEmpty() ? int64_t(0) : feed->ticks().last().tUs / 1000;
    };
    bool cancelled = false;
    QString failure;
    const int total = params.totalFrames;
    for (int f = 0; f < total; ++f) {
        // Worked out from the frame number rather than added up, so rounding never accumulates: at
        // 2x and 30 fps frame 1 is at +67 ms and frame 30 at exactly +2000 ms.
        const int64_t target = clock + std::llround(speed * f * 1000.0 / fps);
        for (int pass = 0; pass < kChunkWaitPasses && fetching() && loadedUntilMs() < target; ++pass) {
            // User input is held back so that clicks and keys cannot change the picture mid-film.
            // Qt keeps those events for a later pump that admits them.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kChunkWaitMs);
            if (!self)
                break;
        }
        if (!self)
            break;
        feed->advanceTo(target);
        // Lets work queued by the step run before the window is grabbed.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!self)
            break;
        QImage frame = grab().toImage();
        // The encoder was opened for one size, so a window resized during the film, or one wider
        // than the limit, is scaled to it.
        if (frame.size() != QSize(frameWidth, frameHeight))
            frame = frame.scaled(frameWidth, frameHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        frame = frame.convertToFormat(QImage::Format_RGB32);
        watermark(frame);
        if (!encoder->addFrame(frame)) {
            failure = encoder->lastError;
            break;
        }
        if (progress && !progress(f + 1, total)) {
            cancelled = true;
            break;
        }
        // The callback may pump events too, so the window is checked again before the next step.
        if (!self)
            break;
    }
    // The sound engine outlives the window, so its silence is lifted before asking whether the
    // window is still there.
    sound.holdSilence(false);
    if (!self) {
        // The encoder goes with this scope and takes its part file along.
        return refuse(tr_("The window closed while the clip was filmed."));
    }
    // Cleared ahead of the cancel and failure returns, so each outcome with a living window ends
    // the filming state.
    m_filming = false;
    emit filmingChanged(false);
    if (cancelled || !failure.isEmpty())
        return refuse(cancelled ? tr_("Stopped.") : failure);
    if (!encoder->finish())
        return refuse(encoder->lastError);
    if (wasPlaying)
        m_feed->play();
    return encoder->writtenPath;
}

void GameFilmWindow::onClipRequested() {
    if (m_filming || !m_feed)
        return;
    // Paused so that the clock read below, and the note counts based on it, stay true while the
    // dialog is open.
    const bool wasPlaying = m_feed->state() == ReplayFeed::Playing;
    m_feed->pause();
    const int64_t clock = m_barReplayActive ? m_barClockMs : m_feed->cursorUs() / 1000;
    const QPointer<GameFilmWindow> self(this);

    // Owned by pointer: the window may go while the dialog runs its own loop.
    QPointer<QDialog> dialog = new QDialog(this);
    // The choices are read from the dialog's widgets after it closes, so closing must not delete
    // it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(tr_("Film a Clip"));
    auto* column = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    auto* length = new QComboBox(dialog);
    for (int seconds : {15, 30, 60, 120})
        addWordChoice(length, LocaleText([seconds] { return clipLengthText(seconds); }), seconds);
    length->setCurrentIndex(1);
    auto* speed = new QComboBox(dialog);
    for (int x : {1, 2, 4, 8})
        addWordChoice(speed, LocaleText([x] { return tr_("%1x").arg(x); }), x);
    speed->setCurrentIndex(1);
    auto* notes = new QCheckBox(dialog);
    form->addRow(tr_("Length"), length);
    form->addRow(tr_("Speed"), speed);
    form->addRow(QString(), notes);
    column->addLayout(form);
    // Uses the same span arithmetic as exportClip, so the count matches the notes the film will
    // look for: 30 s at 2x counts over 60 s of tape.
    const auto recount = [this, clock, length, speed, notes] {
        const double x = speed->currentData().toInt();
        const qsizetype found =
            filmedNotes(clock, x, filmedMs(length->currentData().toInt(), x, clock, m_feed->toMs())).size();
        notes->setText(found == 0 ? tr_("My voice notes (none in this span)")
                                  : trCountArg("My voice note (%1 in this span)", "My voice notes (%1 in this span)", found));
        notes->setEnabled(found > 0);
        notes->setChecked(found > 0);
    };
    // The default choices were set before the signals are connected, so the first count has to be
    // made by hand.
    recount();
    connect(length, &QComboBox::currentIndexChanged, dialog, recount);
    connect(speed, &QComboBox::currentIndexChanged, dialog, recount);
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/Quorvane");
    auto* where = new QLabel(
        tr_("From the clock forward, watermarked, saved to %1 as an MP4.").arg(QDir::toNativeSeparators(folder)),
        dialog);
    where->setWordWrap(true);
    where->setStyleSheet(QStringLiteral("color:#9aa0a6; font-size:9px;"));
    column->addWidget(where);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    showLocaleText(buttons->button(QDialogButtonBox::Ok), LocaleText::fromEnglish("Film it"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!self || !dialog)
        return;
    ClipSpec spec;
    // Read before the dialog is deleted, since the boxes are its children.
    spec.lengthSeconds = length->currentData().toInt();
    spec.speed = speed->currentData().toInt();
    spec.voiceNotes = notes->isEnabled() && notes->isChecked();
    spec.fps = 30;
    delete dialog;
    if (!accepted) {
        if (wasPlaying)
            m_feed->play();
        return;
    }
    QDir().mkpath(folder);
    spec.path = folder + QLatin1Char('/') + clipFileName(m_symbol, clock);

    // The range of 1 is a placeholder; the first progress call sets the real frame total.
    QPointer<QProgressDialog> meter = new QProgressDialog(tr_("Filming the clip…"), tr_("Stop"), 0, 1, this);
    meter->setWindowModality(Qt::WindowModal);
    meter->setMinimumDuration(0);
    // Without these two, the meter would reset and hide itself at the last frame, while the file
    // is still being finished.
    meter->setAutoClose(false);
    meter->setAutoReset(false);
    meter->show();
    QString reason;
    const QString path = exportClip(spec, &reason, [meter](int done, int total) {
        if (!meter)
            return false;
        meter->setMaximum(total);
        meter->setValue(done);
        // This pump admits user input, so it is where a click on Stop gets through. It may also
        // destroy the meter, hence the second check of the pointer.
        QCoreApplication::processEvents();
        return meter && !meter->wasCanceled();
    });
    if (!self)
        return;
    delete meter;
    if (path.isEmpty()) {
        prompt::alert(this, tr_("Film a Clip"), reason);
        return;
    }
    QMessageBox box(QMessageBox::Information, tr_("Film a Clip"), tr_("Saved %1").arg(QDir::toNativeSeparators(path)),
                    QMessageBox::NoButton, this);
    QPushButton* show = box.addButton(tr_("Show in folder"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Close);
    box.exec();
    if (box.clickedButton() == show)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace quorvane
