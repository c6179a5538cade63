// See JournalDebriefView.h.
#include "journal/analytics/JournalDebriefView.h"

#include "core/DeskDay.h"
#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "journal/JournalTagNames.h"
#include "journal/ReportCardRenderer.h"
#include "journal/TradeStore.h"
#include "journal/analytics/AnalyticsFormat.h"
#include "journal/analytics/AnalyticsFormat.h"
#include "journal/window/JournalPeriod.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "voice/SquawkEngine.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Paints one desk day as a debrief: the session's figures, the month's mirror below them and a row
// that can speak a summary. Changes of filter or day only mark the view dirty; the store is read
// in the next paint, which composes all the texts before drawing. Drawing also records the
// clickable rectangles, and a mouse press is matched against those of the latest paint. While the
// view follows today, a one-shot timer moves it to the new day after the desk's midnight.
QFont dbFont(const QFont& base, double points) {
    QFont f = base;
    f.setPointSizeF(points);
    return f;
}

// Zero takes the neutral colour, and so does NaN, since both comparisons fail.
QColor dbSign(double v) { return v > 0 ? kLong : v < 0 ? kShort : kTextPrimary; }

// Both corners belong to the box, as QRect counts them: dbBox(0, 0, 9, 9) is ten pixels wide.
QRect dbBox(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

// Returns an empty string when the line was handed to the engine, otherwise the reason it was not.
// mousePressEvent shows that reason, so any replacement speaker must keep to the same rule.
QString dbSquawkSpeak(const QString& line) {
    SquawkEngine* squawk = SquawkEngine::instance();
    const QString why = squawk->speechUnavailableReason();
    if (why.isEmpty())
        squawk->announceShipSpeak(line);
    return why;
}

} // namespace

// The timer is only prepared here. The first followToday, from setClock, refresh or showEvent,
// starts it.
JournalDebriefView::JournalDebriefView(QWidget* parent)
    : QWidget(parent), day_(journalToday()), speaker_(dbSquawkSpeak) {
    setMinimumSize(560, 460);
    midnight_ = new QTimer(this);
    midnight_->setSingleShot(true);
    connect(midnight_, &QTimer::timeout, this, &JournalDebriefView::followToday);
}

// Follows at once, so that the shown day and the midnight timer both go by the new clock. An empty
// function returns the view to the ordinary time source.
void JournalDebriefView::setClock(std::function<qint64()> nowMs) {
    clock_ = std::move(nowMs);
    followToday();
}

QDate JournalDebriefView::today() const {
    return clock_ ? deskDateOf(clock_()) : journalToday();
}

// Moves the day only while the view follows today, but arms the timer in every case, so following
// can resume later without another start. The time is read once, so the date and the delay agree.
void JournalDebriefView::followToday() {
    const qint64 nowMs = clock_ ? clock_() : fixedOrWallNowMs();
    const QDate day = deskDateOf(nowMs);
    if (followsToday_ && day_ != day)
        setDay(day);
    // A journal left open overnight on its day board: the next day's plan goes on the next
    // day's card. The desk's midnight is read afresh each day, so a clock change moves it.
    const qint64 next = deskDayStartMs(day.addDays(1));
    // The extra half second lands past midnight, when the date has changed. At 23:59:59.900 the
    // sum is 600 ms and is raised to one second. The upper bound of 25 hours covers a day on which
    // the clocks go back, and a timer that fires early simply arms itself again.
    midnight_->start(int(std::clamp<qint64>(next - nowMs + 500, 1000, 25 * 3600 * 1000LL)));
}

// Keeps a pointer and takes no ownership, so the given store must outlive the view. Without one,
// store() falls back to the shared instance.
JournalDebriefView::JournalDebriefView(TradeStore& store, QWidget* parent) : JournalDebriefView(parent) {
    store_ = &store;
}

TradeStore& JournalDebriefView::store() const { return store_ ? *store_ : TradeStore::instance(); }

// A hidden view asks for no paint; dirty_ remembers the change and showEvent catches up.
void JournalDebriefView::scheduleRepaint() {
    if (isVisible())
        update();
}

// The dates and the open-trade flag of this filter do not reach the board: recompute replaces them
// with its own for the day and the month.
void JournalDebriefView::setFilter(const TradeFilter& filter) {
    filter_ = filter;
    dirty_ = true;
    scheduleRepaint();
}

void JournalDebriefView::setDay(const QDate& day) {
    if (!day.isValid())
        return;
    // Set before the early return below, so choosing today while it is already shown turns
    // following on, and choosing any other day turns it off.
    followsToday_ = day == today();
    if (day == day_)
        return;
    day_ = day;
    dirty_ = true;
    voiceNote_.clear();
    // Sent after the fields are updated, so a listener that reads the view sees the new day, and
    // one that calls setDay with the same day returns early instead of looping.
    emit dayChanged(day_);
    scheduleRepaint();
}

// Marks the data dirty even when the day stays the same, because the store's contents may have
// changed.
void JournalDebriefView::refresh() {
    followToday();
    dirty_ = true;
    scheduleRepaint();
}

void JournalDebriefView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followToday();
    if (dirty_)
        update();
}

// Reads the store for the day and then for its month. The order matters: the debrief needs the
// day's trades, and the spoken line needs the debrief.
void JournalDebriefView::recompute() {
    ++recomputes_;
    TradeStore& s = store();
    TradeFilter f = filter_;
    f.includeOpen = false;
    f.from = journalDayStart(day_);
    f.to = journalDayEnd(day_);
    dayTrades_ = s.trades(f);
    debrief_ = computeSessionDebrief(tripsWithKnownMoney(dayTrades_), s.tags(), day_);
    line_ = debriefSpokenLine(debrief_);
    // Built from the day's full list, while the debrief above gets the list that
    // tripsWithKnownMoney returns.
    feeNote_ = ReportCardRenderer::feeHonestyLabel(dayTrades_);
    dayRecord_ = s.day(day_);
    const QDate first(day_.year(), day_.month(), 1);
    TradeFilter month = filter_;
    month.includeOpen = false;
    month.from = journalDayStart(first);
    // Reaches the last day of the month whichever day is shown: for February 2024 the first plus
    // 28 days gives the 29th.
    month.to = journalDayEnd(first.addDays(first.daysInMonth() - 1));
    mirror_ = computeMirrorRead(tripsWithKnownMoney(s.trades(month)), s.tags(), day_);
    // Cleared only after everything is composed. The locale is stored next to it because
    // paintEvent compares both.
    dirty_ = false;
    composedLocale_ = currentLocale();
}

void JournalDebriefView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), kBg);
    // The mirror's sentences and the fee note are written in the desk's language when they are
    // read: after a language switch they are read again, or they keep the old desk's words.
    if (dirty_ || composedLocale_ != currentLocale())
        recompute();
    // Emptied before drawing because the boards append to it; old rectangles would otherwise stay
    // clickable after the layout moved.
    hits_.clear();
    const int w = width(), h = height();
    // The session board returns the first free y below its content, and the mirror starts 4 pixels
    // lower, so the session board has to be drawn first.
    const int b = drawSessionBoard(p, dbBox(4, 4, w - 5, h - 49));
    drawMirrorBoard(p, dbBox(4, b + 4, w - 5, h - 50));
    drawVoiceRow(p, dbBox(4, h - 45, w - 5, h - 6));
}

// Draws downward from the banner and returns where it stopped, which varies with the number of
// rows that fitted.
int JournalDebriefView::drawSessionBoard(QPainter& p, const QRect& r) {
    p.save();
    const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    dense::sectionBanner(p, L, T, R - L + 1,
                         tr_("THE DEBRIEF — %1").arg(uiDate(day_, QStringLiteral("ddd dd MMM yyyy")).toUpper()), 15);
    const int y0 = T + 15;
    p.setFont(dbFont(p.font(), 9));
    // The board cannot step past today: the forward arrow is then drawn as disabled and gets no
    // click area.
    const bool canStepOn = day_ < today();
    // A right-to-left desk reads the board from the right: the day arrows stand at its left,
    // clear of the banner's text, and the TAGS row puts its caption at the right.
    const dense::TableSpan side = dense::tableSpan(p, L, R - L + 1);
    const QRect prev = side.box(dbBox(R - 40, T, R - 23, T + 14));
    const QRect next = side.box(dbBox(R - 20, T, R - 3, T + 14));
    p.setPen(kAccent);
    // Each arrow points the way its day lies on the desk: back is to the right when it reads so.
    const QString back = side.mirrored ? QStringLiteral("▶") : QStringLiteral("◀");
    const QString on = side.mirrored ? QStringLiteral("◀") : QStringLiteral("▶");
    p.drawText(prev, Qt::AlignCenter, back);
    p.setPen(canStepOn ? kAccent : kTextDisabled);
    p.drawText(next, Qt::AlignCenter, on);
    // The second value is the action mousePressEvent takes: 0 goes a day back, 1 a day forward and
    // 2 speaks the line.
    hits_.append({prev, 0});
    if (canStepOn)
        hits_.append({next, 1});
    const SessionDebrief& d = debrief_;
    if (d.trades < 1) {
        // The message takes at most 60 pixels, which leaves the rest of the height to the mirror.
        const int e = std::min(60, B - y0);
        dense::honestEmpty(p, dbBox(L, y0, R, y0 + e - 1), tr_("no closed trades this session — nothing to read back"));
        p.restore();
        return y0 + e;
    }
    // Five tiles with four gaps of 4 pixels. With L = 4 and R = 555 each tile is (551 - 15) / 5 =
    // 107 wide, and together they cover 551 of the 552 pixels.
    const int t = (R - L - 15) / 5;
    // With no R-counted trade the average is NaN, not zero, so it cannot pass for a break-even
    // result; its tile is dimmed.
    const double avgR = d.countR > 0 ? d.sumR / d.countR : std::nan("");
    const QString wl = d.scratches == 0 ? QStringLiteral("%1-%2").arg(d.wins).arg(d.losses)
                                        : QStringLiteral("%1-%2-%3").arg(d.wins).arg(d.losses).arg(d.scratches);
    const struct {
        QString caption, value;
        QColor colour;
    } tiles[5] = {
        {tr_("TRADES"), QString::number(d.trades), kTextPrimary},
        {trSense(QStringLiteral("NET"), QStringLiteral("NET P&L")) +
             (feeNote_.isEmpty() ? QString() : QStringLiteral("*")),
         fmtSignedCompact(d.netMoney), dbSign(d.netMoney.sign())},
        {trSense(QStringLiteral("GROSS"), QStringLiteral("GROSS P&L")), fmtSignedCompact(d.grossMoney),
         dbSign(d.grossMoney.sign())},
        {d.scratches == 0 ? tr_("WIN-LOSS") : tr_("W-L-SCRATCH"), wl,
         d.wins > d.losses   ? kLong
         : d.losses > d.wins ? kShort
                             : kTextPrimary},
        {tr_("EXPECTANCY R"),
         fmtR(avgR), std::isnan(avgR) ? kTextDimmed : dbSign(numtext::asShown(avgR, 2))},
    };
    for (int i = 0; i < 5; ++i) {
        const int x = L + i * (t + 4);
        dense::statTile(p, dbBox(x, y0, x + t - 1, y0 + 33), tiles[i].caption, tiles[i].value, tiles[i].colour);
    }
    const QFont rowFont = dbFont(p.font(), 9);
    int y = y0 + 38;
    int drawn = 0;
    // Draws one row, or returns false when it would cross the bottom. A refused row leaves y where
    // it was, so the later rows of this height are refused too and the list is cut at its end, not
    // in the middle. The drawn counter is shared with the TAGS row to keep the bands alternating.
    const auto row = [&](const QString& key, const QString& value, const QColor& colour) {
        if (B < y + 17)
            return false;
        const QRect band = dbBox(L, y, R, y + 16);
        dense::zebraRow(p, band, drawn++, 0, 0);
        p.setFont(rowFont);
        dense::kvRow(p, band.adjusted(4, 0, -4, 0), key, value, colour);
        y += 17;
        return true;
    };
    const auto tradeLine = [](const QString& symbol, qint64 closeMs, const MoneyByCurrency& net) {
        // The closing time is stored as UTC milliseconds and converted to the display clock before
        // formatting.
        return QStringLiteral("%1  %2  %3")
            .arg(symbol,
                 displayDateTime(QDateTime::fromMSecsSinceEpoch(closeMs, QTimeZone::utc())).toString(QStringLiteral("HH:mm")),
                 fmtSignedCompact(net));
    };
    if (d.hasBestWorst) {
        row(trSense(QStringLiteral("BEST"), QStringLiteral("BEST TRADE")),
            tradeLine(d.bestSymbol, d.bestCloseMs, d.bestNetMoney), dbSign(d.bestNet));
        row(trSense(QStringLiteral("WORST"), QStringLiteral("WORST TRADE")),
            tradeLine(d.worstSymbol, d.worstCloseMs, d.worstNetMoney), dbSign(d.worstNet));
    }
    const qint64 hold = d.trades > 0 ? d.totalHoldMs / d.trades : 0;
    QString holdText = QStringLiteral("—");
    // An average of 5400000 ms reads "1h 30m". Anything from 1 ms to just under a minute reads
    // "0m", and zero keeps the dash.
    if (hold >= 3600000)
        holdText = QStringLiteral("%1h %2m").arg(hold / 3600000).arg(hold / 60000 % 60);
    else if (hold >= 1)
        holdText = QStringLiteral("%1m").arg(hold / 60000);
    row(tr_("AVG HOLD"), holdText, kTextSecondary);
    row(tr_("R-COUNTED"), trCount("%1 of %2 (bracket stop)", "%1 of %2 (bracket stop)", d.trades).arg(d.countR).arg(d.trades),
        d.countR == 0 ? kTextDimmed : kTextSecondary);
    row(tr_("SETUP LINKED"), tr_("%1 of %2").arg(d.playbookLinked).arg(d.trades),
        d.playbookLinked == 0 ? kTextDimmed : kTextSecondary);
    // Drawn by hand because each tag has its own colour, which the row helper cannot do. It
    // therefore repeats the helper's height test and its step of 17 pixels.
    if (B >= y + 17) {
        const QRect band = dbBox(L, y, R, y + 16);
        dense::zebraRow(p, band, drawn++, 0, 0);
        p.setFont(rowFont);
        p.setPen(kTextMuted);
        const Qt::Alignment leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
        p.drawText(side.box(dbBox(L + 4, y, L + 90, y + 16)), leading, tr_("TAGS"));
        const QFontMetrics fm(rowFont);
        int x = L + 92;
        if (d.tagCounts.isEmpty()) {
            p.setPen(kTextDimmed);
            p.drawText(side.box(dbBox(x, y, R - 4, y + 16)), leading, tr_("none applied"));
        }
        for (const DebriefTagCount& c : d.tagCounts) {
            const QString text = QStringLiteral("%1 x%2").arg(shownTagName(c.name), QString::number(c.count));
            const int adv = fm.horizontalAdvance(text);
            // Ends at the first tag that does not fit, without trying shorter ones after it, so
            // the order of tagCounts decides which tags stay.
            if (x + adv + 10 > R)
                break; // a narrow board drops the chips that do not fit rather than wrapping
            p.setPen(c.color);
            p.drawText(side.box(QRect(x, y, adv + 10, 17)), leading, text);
            x += adv + 10;
        }
        y += 17;
    }
    const TradingDay& day = dayRecord_;
    // One filled field is enough for the plan to count as written, and the same goes for the
    // review.
    const bool plan =
        !day.planBias.isEmpty() || !day.planLevels.isEmpty() || !day.planRisk.isEmpty() || !day.planSetups.isEmpty();
    const bool review = !day.reviewMistake.isEmpty() || !day.reviewStrength.isEmpty() || !day.reviewLesson.isEmpty();
    row(tr_("DAY CARD"),
        QStringLiteral("%1 · %2 · %3")
            .arg(plan ? tr_("plan written") : tr_("no plan"), review ? tr_("review written") : tr_("no review"),
                 day.rating < 1 ? tr_("unrated") : tr_("rated %1/3").arg(day.rating)),
        plan || review ? kTextSecondary : kTextDimmed);
    // Explains the asterisk on the NET tile. It needs only 13 pixels, so it may still fit where a
    // full row did not.
    if (!feeNote_.isEmpty() && B >= y + 13) {
        p.setFont(dbFont(p.font(), 8));
        p.setPen(kTextDimmed);
        p.drawText(dbBox(L + 4, y, R - 4, y + 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("* ") + feeNote_);
        y += 13;
    }
    p.restore();
    return y;
}

void JournalDebriefView::drawMirrorBoard(QPainter& p, const QRect& r) {
    // Gets whatever height the session board left. That can be negative on a short window, and
    // this test ends the method then as well.
    if (r.height() < 30)
        return;
    p.save();
    const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    // Falls back to the shown day's month when the mirror read carries no valid month of its own.
    const QDate month = mirror_.month.isValid() ? mirror_.month : QDate(day_.year(), day_.month(), 1);
    dense::sectionBanner(p, L, T, R - L + 1,
                         tr_("THE MIRROR — %1").arg(uiDate(month, QStringLiteral("MMMM yyyy")).toUpper()), 15);
    int y = T + 15;
    if (mirror_.closedTrades > 0) {
        p.setFont(dbFont(p.font(), 9));
        p.setPen(kTextSecondary);
        for (const QString& line : mirror_.lines) {
            // Sentences that do not fit are left out from the end; none is wrapped.
            if (B < y + 17)
                break;
            p.drawText(dbBox(L + 6, y, R - 6, y + 16), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += 17;
        }
    } else {
        dense::honestEmpty(p, dbBox(L, y, R, B - 1), tr_("no closed trades this month yet"));
    }
    p.restore();
}

void JournalDebriefView::drawVoiceRow(QPainter& p, const QRect& r) {
    p.save();
    const int L = r.left(), T = r.top(), R = r.right();
    // The button and its click area exist only when there is a line to speak, so a session without
    // one shows just the note.
    if (line_.speakable()) {
        const QFont f = dbFont(p.font(), 9);
        p.setFont(f);
        const QString text = tr_("▶ SPEAK");
        const int a = QFontMetrics(f).horizontalAdvance(text);
        const QRect button = dbBox(L, T + 2, L + a + 17, T + 21);
        p.fillRect(button, kBgInput);
        p.setPen(QPen(kAccent, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws a rectangle one pixel beyond its width and height, so the outline
        // is shrunk to stay on the filled box.
        p.drawRect(button.adjusted(0, 0, -1, -1));
        p.drawText(button, Qt::AlignCenter, text);
        hits_.append({button, 2});
        p.setPen(kTextSecondary);
        p.drawText(dbBox(button.right() + 8, T + 2, R - 1, T + 21), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("\"%1\"").arg(line_.text));
    }
    p.setFont(dbFont(p.font(), 8));
    QString note = line_.speakable()
                       ? tr_("the ship speaks only lines its voice actually holds; your numbers stay on the board")
                       : tr_("the ship has no line for this session — the numbers above are the debrief");
    QColor colour = kTextDimmed;
    // A reason left by a failed attempt replaces the standing note until a later click speaks or
    // the day changes.
    if (!voiceNote_.isEmpty()) {
        note = voiceNote_;
        colour = kWarning;
    }
    p.setPen(colour);
    p.drawText(dbBox(L + 4, T + 24, R - 4, T + 37), Qt::AlignLeft | Qt::AlignVCenter, note);
    p.restore();
}

// Acts on the first recorded rectangle that holds the point, then stops. A press outside them all
// goes to the base class.
void JournalDebriefView::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const QPoint at(int(std::round(pos.x())), int(std::round(pos.y())));
    for (const Hit& h : std::as_const(hits_)) {
        if (!h.rect.contains(at))
            continue;
        if (h.kind == 0 || h.kind == 1) {
            const QDate d = day_.addDays(h.kind == 0 ? -1 : 1);
            if (d.isValid() && d != day_) {
                // Stepping back from today ends the following, so midnight will not pull the
                // reader away from an older day; stepping forward onto today resumes it.
                followsToday_ = d == today();
                day_ = d;
                dirty_ = true;
                voiceNote_.clear();
                emit dayChanged(day_);
            }
        } else if (h.kind == 2 && line_.speakable()) {
            // A click that cannot be heard says so instead of doing nothing.
            const QString why = speaker_ ? speaker_(line_.text) : tr_("no voice is connected");
            // An empty reason means the line was handed over, and it also clears the warning of an
            // earlier attempt.
            voiceNote_ =
                why.isEmpty() ? QString() : tr_("Speech is not available: %1.").arg(SquawkEngine::shownReason(why));
        }
        // Needed for both kinds of click: a new day has to be composed, and a changed voice note
        // has to be drawn.
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace quorvane
