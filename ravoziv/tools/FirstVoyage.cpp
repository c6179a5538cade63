// The first-run tour, its ring and card, and the two other ways the welcome chooser opens.
#include "tools/FirstVoyage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QPainter>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegion>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/ShownRect.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "render/dense.h"
#include "tools/OnboardingPicks.h"
#include "tools/WelcomeChooser.h"

namespace quorvane {

namespace {

// The chooser sits centred over its window, never over the window's menu bar (a chooser left
// at the top-left corner covered it on a restored desk).
void fvPlaceChooser(QWidget* parent, QWidget* chooser) {
    // The floor for y. QRect::bottom() is the last pixel row inside the menu bar, so adding 9
    // leaves eight clear rows: a bar filling rows 0 to 23 gives a top of 32. Without a visible
    // menu bar, or when the parent is no QMainWindow, it stays 0.
    int top = 0;
    if (const auto* main = qobject_cast<const QMainWindow*>(parent); main && main->menuWidget() &&
                                                                     main->menuWidget()->isVisible())
        top = main->menuWidget()->geometry().bottom() + 9;
    // A chooser wider than its parent starts at the left edge rather than at a negative x, which
    // would cut off its left side.
    const int x = std::max((parent->width() - chooser->width()) / 2, 0);
    // The menu bar wins over centring: in a parent 700 high, a chooser 680 high centres at 10 and
    // is pushed down to a top of 32, even if its foot then runs past the window.
    const int y = std::max((parent->height() - chooser->height()) / 2, top);
    chooser->move(x, y);
}

// The one chooser open in the process, shared by the tour, the menu's Welcome and the extras
// question. The QPointer clears itself when the chooser is destroyed, but deleteLater() keeps the
// object alive until control is back in the event loop. The callbacks that close it therefore
// reset the pointer themselves, or a request in between would find a chooser that is on its way
// out.
QPointer<WelcomeChooser>& fvSharedChooser() {
    static QPointer<WelcomeChooser> chooser;
    return chooser;
}

// Empty means "ask the environment"; a value set through setHarnessSessionForTesting() wins over
// it, and setting nullopt restores the environment's answer.
std::optional<bool>& fvHarnessOverride() {
    static std::optional<bool> harness;
    return harness;
}

// The environment is scanned once per process, on the first call, so a later change to it goes
// unseen. The override is read on each call and takes effect at once.
bool fvHarnessCached() {
    static const bool harness = FirstVoyage::harnessByEnvironment();
    return fvHarnessOverride().value_or(harness);
}

// Without focus the tour's buttons leave the keyboard with whichever panel the trader was using,
// so a click on NEXT does not take typing away from it.
void fvPrepareButton(QAbstractButton* b) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
}

// The inner rectangle of the ring: the hole, else the widget inset by 6 (invalid when too small).
QRect fvInner(const QRect& hole, const QSize& size) {
    if (hole.isValid())
        return hole;
    // The same 6 pixel margin reposition() leaves around a panel. The corners are inclusive, so a
    // widget 100 wide gives columns 6 to 93, and one under 13 pixels in either direction has no
    // inner rectangle left.
    const QRect inset(QPoint(6, 6), QPoint(size.width() - 7, size.height() - 7));
    return inset.right() >= 6 && inset.bottom() >= 6 ? inset : QRect();
}

} // namespace

// ---- ring ----

VoyageRing::VoyageRing(QWidget* parent) : QWidget(parent) {
    // The ring lies over a live panel and must not swallow its clicks; it is decoration and
    // handles no input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

QRect VoyageRing::innerRect() const { return fvInner(m_hole, size()); }

void VoyageRing::setHole(const QRect& hole) {
    if (hole == m_hole)
        return;
    // The hole is stored before the mask is rebuilt, since applyMask() reads it back through
    // innerRect().
    m_hole = hole;
    applyMask();
    update();
}

// Cuts the inner rectangle out of the widget itself, so the panel below shows through and the ring
// covers just its margin. A ring under 16 pixels, or one with no inner rectangle, goes without a
// mask.
void VoyageRing::applyMask() {
    const QRect inner = innerRect();
    if (width() >= 16 && height() >= 16 && inner.isValid())
        setMask(QRegion(rect()).subtracted(QRegion(inner)));
    else
        clearMask();
}

// The mask is built from the widget's own rectangle, and without a hole the inset follows the size
// too. setHole() returns early on an equal hole, so a resize has to rebuild the mask here.
void VoyageRing::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyMask();
}

void VoyageRing::paintEvent(QPaintEvent*) {
    const QRect in = innerRect();
    if (!in.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kAccent, 1));
    p.setBrush(Qt::NoBrush);
    // A one pixel pen draws its right and bottom lines one pixel past the QRect it is given.
    // Starting one pixel outside the hole and ending on its last pixel therefore puts all four
    // lines just outside it, where the mask still lets them show.
    p.drawRect(QRect(QPoint(in.left() - 1, in.top() - 1), QPoint(in.right(), in.bottom())));
    const int l = in.left(), t = in.top(), r = in.right(), b = in.bottom();
    const auto bracket = [&](int x0, int y0, int x1, int y1) {
        p.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), kAccentLift);
    };
    // Each corner is two bars, 14 pixels long and 2 thick, lying in the 6 pixel margin around the
    // hole. Where the window's edge has clipped the ring, that margin is gone and the bars on that
    // side fall outside the widget.
    bracket(l - 6, t - 6, l + 7, t - 5);
    bracket(l - 6, t - 6, l - 5, t + 7);
    bracket(r - 7, t - 6, r + 6, t - 5);
    bracket(r + 5, t - 6, r + 6, t + 7);
    bracket(l - 6, b + 5, l + 7, b + 6);
    bracket(l - 6, b - 7, l - 5, b + 6);
    bracket(r - 7, b + 5, r + 6, b + 6);
    bracket(r + 5, b - 7, r + 6, b + 6);
}

// ---- card ----

VoyageCard::VoyageCard(QWidget* parent, std::function<void()> onAction, std::function<void()> onNext,
                       std::function<void()> onSkip)
    : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    m_action = new QPushButton(this);
    m_next = new QPushButton(this);
    m_skip = new QToolButton(this);
    m_skip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_skip->setText(tr_("SKIP"));
    m_skip->setToolTip(tr_("Close this for good - it does not come back"));
    // The casts give the list one element type; a braced list of QPushButton and QToolButton
    // pointers would not deduce.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_action), static_cast<QAbstractButton*>(m_next),
                               static_cast<QAbstractButton*>(m_skip)})
        fvPrepareButton(b);
    connect(m_action, &QPushButton::clicked, this, [f = std::move(onAction)] {
        if (f)
            f();
    });
    connect(m_next, &QPushButton::clicked, this, [f = std::move(onNext)] {
        if (f)
            f();
    });
    connect(m_skip, &QToolButton::clicked, this, [f = std::move(onSkip)] {
        if (f)
            f();
    });
    // Starts hidden, as it has no text or size yet. showStep() fills it and reposition() shows it.
    hide();
}

// Widths follow the translated captions but keep a minimum, so short words still make a
// comfortable target. isHidden() is asked rather than isVisible(): while the card itself is still
// hidden none of its children is visible, and the first layout would drop the action button. A
// hidden action button counts as 0 wide.
VoyageCard::ButtonWidths VoyageCard::buttonWidths() const {
    return {m_action->isHidden() ? 0 : std::max(m_action->sizeHint().width(), 88),
            std::max(m_next->sizeHint().width(), 64), std::max(m_skip->sizeHint().width(), 48)};
}

// The row is 22 high and ends 12 pixels above the card's foot. The action and NEXT run from the
// left, and SKIP is set from the right so that its last pixel is at w - 13, the same edge the text
// uses. Without an action button NEXT moves to x = 12.
void VoyageCard::relayoutChildren() {
    const int w = width(), h = height();
    const int top = h - 34;
    const ButtonWidths bw = buttonWidths();
    int x = 12;
    if (bw.action > 0) {
        m_action->setGeometry(x, top, bw.action, 22);
        x += bw.action + 6;
    }
    m_next->setGeometry(x, top, bw.next, 22);
    m_skip->setGeometry(w - 13 - bw.skip + 1, top, bw.skip, 22);
}

// The least card width at which the row fits, with kButtonGap between NEXT and SKIP. With all
// three buttons at their minimum it is 12 + 88 + 6 + 64 + 48 + 12 = 230 plus the gap. It must add
// up the same pieces relayoutChildren() places.
int VoyageCard::buttonRowWidth() const {
    const ButtonWidths bw = buttonWidths();
    return 12 + (bw.action > 0 ? bw.action + 6 : 0) + bw.next + kButtonGap + bw.skip + 12;
}

void VoyageCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayoutChildren();
}

void VoyageCard::paintEvent(QPaintEvent*) {
    if (onLanguageSwitched && filledGeneration != localeGeneration()) {
        // Marked as handled before the call is queued, so a second paint arriving first does not
        // queue the layout twice. showStep() sets the same number when it fills the card.
        filledGeneration = localeGeneration();
        // Not from inside the paint: the step is laid out again, the card resized and moved.
        QMetaObject::invokeMethod(this, onLanguageSwitched, Qt::QueuedConnection);
    }
    QPainter p(this);
    const int w = width(), h = height();
    p.fillRect(rect(), kBgCard);
    p.setPen(QPen(kBorderStrong, 1));
    p.setBrush(Qt::NoBrush);
    // The frame is one short of the widget on both sides because drawRect() draws its far lines
    // one pixel further out; with the full rectangle they would be clipped away.
    p.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
    p.fillRect(QRect(QPoint(0, 0), QPoint(1, h - 1)), kAccent);

    QFont head = uiFont(8, QFont::DemiBold);
    quorvane::setTracking(head, QFont::AbsoluteSpacing, 1.0);
    p.setFont(head);
    const QRect headRow(QPoint(12, 12), QPoint(w - 13, 23));
    p.setPen(kAccent);
    p.drawText(headRow, Qt::AlignLeft | Qt::AlignVCenter, tr_("FIRST VOYAGE"));
    p.setPen(kTextDimmed);
    p.drawText(headRow, Qt::AlignRight | Qt::AlignVCenter, counter);
    p.fillRect(QRect(QPoint(12, 28), QPoint(w - 13, 28)), kBorder);

    p.setFont(uiFont(12, QFont::Bold));
    p.setPen(kTextPrimary);
    p.drawText(QRect(QPoint(12, 36), QPoint(w - 13, 52)), Qt::AlignLeft | Qt::AlignVCenter, title);

    // First row of the body text: 56, or 74 below the symbol line. showStep() allows for these 18
    // pixels in the card's height (118 against 100), so the two have to change together.
    int y0 = 56;
    if (showsSymbol) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(uiFont(9));
        const bool none = symbol.isEmpty();
        dense::kvRow(p, QRect(QPoint(4, 56), QPoint(w - 5, 70)), tr_("SYMBOL"), none ? QStringLiteral("--") : symbol,
                     none ? kTextDimmed : kTextPrimary);
        y0 = 74;
    }
    p.setFont(uiFont(9));
    p.setPen(kTextSecondary);
    // One line each 14 pixels, as wrapBody() broke them. A card of 3 lines without the symbol is
    // 142 high: the text ends at row 97 and the buttons start at 108.
    for (int k = 0; k < int(lines.size()); ++k)
        p.drawText(QRect(QPoint(12, y0 + 14 * k), QPoint(w - 13, y0 + 14 * k + 13)), Qt::AlignLeft | Qt::AlignVCenter,
                   lines.at(k));
}

// ---- the tour ----

bool FirstVoyage::forcedByEnvironment() {
    // The variable has to be set, and 0, no, off and false turn it off in any case and with blanks
    // around them. Any other value forces the tour, an empty one included.
    if (!qEnvironmentVariableIsSet(kForceEnv))
        return false;
    const QString v = QString::fromUtf8(qgetenv(kForceEnv)).trimmed().toLower();
    return !(v == QLatin1String("0") || v == QLatin1String("no") || v == QLatin1String("off") ||
             v == QLatin1String("false"));
}

bool FirstVoyage::harnessByEnvironment() {
    // The explicit switches of a harness run; a start without a screen is a trader's start.
    if (qEnvironmentVariableIsSet("QUORVANE_SILENT") || qEnvironmentVariableIsSet("QUORVANE_NO_LIVE_REFRESH"))
        return true;
    // The names alone decide, not the values: a matching variable set to 0 still marks a harness
    // run.
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys())
        if (name.startsWith(QLatin1String("QUORVANE_")) &&
            (name.endsWith(QLatin1String("SHOT")) || name.endsWith(QLatin1String("TEST"))))
            return true;
    return false;
}

bool FirstVoyage::isHarnessSession() { return fvHarnessCached(); }

void FirstVoyage::setHarnessSessionForTesting(std::optional<bool> harness) { fvHarnessOverride() = harness; }

WelcomeChooser* FirstVoyage::sharedChooser() { return fvSharedChooser().data(); }

// Stores the sentinel at which maybeStart() returns without a tour. finish() calls it for DONE and
// SKIP alike.
void FirstVoyage::retire() { QSettings().setValue(QLatin1String(kSentinelKey), QLatin1String(kDone)); }

// The texts are translated at the time of the call, so calling it again after a language switch
// gives the same steps in the new language. A step with a panel key needs that panel on screen and
// is passed over otherwise. The last one has no key, so the arc has a step to end on whatever
// panels are open.
QList<VoyageStep> FirstVoyage::planFor() {
    return {
        {QStringLiteral("chart"), tr_("YOUR SYMBOL"),
         tr_("Put the symbol you actually trade on the chart. The ladder, the tape and every linked panel "
             "follow the same one - you set it once, here."),
         tr_("PICK A SYMBOL"), true},
        {QStringLiteral("dom"), tr_("THE LADDER"),
         tr_("Resting bid and ask size, one row per price, straight off the depth feed. It starts SAFE: "
             "arming it is a deliberate click on the ARM chip, so nothing fires while you are still "
             "reading it."),
         QString(), false},
        {QStringLiteral("gexProfile"), tr_("THE GAMMA WALLS"),
         tr_("Dealer gamma by strike. The tall stacks are where hedging piles up - the levels price keeps "
             "stalling into. When the data is delayed or the session is closed I stamp it and say so "
             "rather than draw you a guess."),
         QString(), false},
        {QString(), tr_("THAT'S THE LOOP"),
         tr_("The rest is keys. Ctrl+P is the command palette - type a panel name and it opens. F1 lists "
             "every shortcut. The ? on any panel's title bar explains that panel. I will not ask again."),
         QString(), false},
    };
}

// Breaks with the font paintEvent() draws the body in. A change of that font has to be made in
// both places, or lines overrun the card or break too early.
QStringList FirstVoyage::wrapBody(const QString& body) {
    return dense::brokenLines(body.simplified(), uiFont(9), kBodyWidth);
}

// Picks the card's top-left corner from a ranked list: beside the panel, below, above, inside its
// corners, then the window's corners. Take a window of 1000 by 800, a card of 340 by 170 and a
// panel at (600, 100) sized 380 by 300. To the right x would be 995, which does not fit; to the
// left it is 600 - 340 - 16 = 244, which does, and with no control covered (244, 100) is taken.
QPoint FirstVoyage::cardPosition(const QRect& a, const QSize& card, const QSize& window,
                                 const QList<QRect>& controls) {
    const int cw = card.width(), ch = card.height(), W = window.width(), H = window.height();
    QList<QPoint> candidates;
    if (a.isValid()) {
        candidates = {{a.right() + 16, a.top()},
                      {a.left() - cw - 16, a.top()},
                      {a.left(), a.bottom() + 16},
                      {a.left(), a.top() - ch - 16}};
        // Inside the anchor: its corners, bottom-left first.
        candidates += {{a.left() + 10, a.bottom() - ch - 10},
                       {a.right() - cw - 10, a.bottom() - ch - 10},
                       {a.right() - cw - 10, a.top() + 10},
                       {a.left() + 10, a.top() + 10}};
    }
    const QPoint fallback(W - 1 - cw - 10, H - 1 - ch - 40);
    candidates.append(fallback);
    // The window's other corners, for a card that would cover a control where it usually goes.
    candidates += {{10, H - 1 - ch - 40}, {W - 1 - cw - 10, 40}, {10, 40}};
    const QRect win(0, 0, W, H);
    const auto coveredControls = [&controls](const QRect& r) {
        int n = 0;
        for (const QRect& control : controls)
            n += r.intersects(control) ? 1 : 0;
        return n;
    };
    // The first place that fits the window and covers the fewest controls.
    QPoint pick = fallback;
    int fewest = -1;
    for (const QPoint& c : std::as_const(candidates)) {
        if (!win.contains(QRect(c, card)))
            continue;
        const int covered = coveredControls(QRect(c, card));
        // Strictly fewer, so on a tie the earlier, preferred place stays. If no candidate fits the
        // window, the fallback stands and the clamp below deals with it.
        if (fewest < 0 || covered < fewest) {
            pick = c;
            fewest = covered;
        }
    }
    // Keeps 10 pixels from the window's edges: for a 340 card in a 1000 window x lies between 10
    // and 650. When the window is too small for card and margins the upper limit becomes 10 as
    // well, so the card's top-left corner stays in view.
    const auto clampTo = [](int p, int s, int L) { return p < 10 ? 10 : std::min(p, std::max(L - s, 20) - 10); };
    return {clampTo(pick.x(), cw, W), clampTo(pick.y(), ch, H)};
}

FirstVoyage* FirstVoyage::maybeStart(QWidget* parent, const FirstVoyageHooks& hooks) {
    if (!parent)
        return nullptr;
    // Read at each start, as the sentinel is: a tour is started once a window, and a remembered
    // first answer would hold every later window of the process to it.
    if (forcedByEnvironment()) {
        logFormatted(
            LogLevel::Info,
            "first voyage: forced by QUORVANE_FIRST_VOYAGE - running the arc, profile sentinel left untouched");
        return new FirstVoyage(parent, hooks, true);
    }
    // A harness run or minimal mode gets no tour, and since this comes before the settings are
    // touched, the sentinel stays as it was.
    if (fvHarnessCached() || minimalMode())
        return nullptr;
    QSettings& settings = livesettings::writer();
    const QString state = settings.value(QLatin1String(kSentinelKey)).toString();
    if (state == QLatin1String(kDone))
        return nullptr;
    // Neither done nor pending means this profile has not met the tour. If it has been launched
    // before, it belongs to somebody who knows the desk, so it is marked done without a tour.
    if (state != QLatin1String(kPending)) {
        if (settings.value(QLatin1String(kLaunchedKey), false).toBool()) {
            settings.setValue(QLatin1String(kSentinelKey), QLatin1String(kDone));
            return nullptr;
        }
        // Written before anything is shown. A session closed mid-tour leaves "pending" behind, and
        // the next start then resumes the tour although the launched flag may be set by that time.
        settings.setValue(QLatin1String(kSentinelKey), QLatin1String(kPending));
    }
    return new FirstVoyage(parent, hooks, false);
}

FirstVoyage::FirstVoyage(QWidget* window, const FirstVoyageHooks& hooks, bool forced)
    : QObject(window), m_window(window), m_hooks(hooks), m_forced(forced) {
    // Nothing is shown from the constructor: the window may not be up yet, so tick() polls until
    // it is and then calls begin() once.
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(kTickMs);
    connect(m_tickTimer, &QTimer::timeout, this, &FirstVoyage::tick);
    m_tickTimer->start();
}

FirstVoyage::~FirstVoyage() {
    // A tour deleted before its card and ring (the window going down) takes them along.
    if (m_ring)
        m_ring->deleteLater();
    if (m_card)
        m_card->deleteLater();
}

void FirstVoyage::tick() {
    if (!m_window) {
        deleteLater();
        return;
    }
    // A chooser already open over the window (the Welcome from the menu) is answered first:
    // the tour's own would stand over it. The trader is there, reading it, however long that
    // takes, so those polls do not count towards giving up: the budget is for a window that
    // never comes up.
    if (m_window->isVisible() && fvSharedChooser())
        return;
    // Counts the polls spent on a hidden window, a modal dialog or an account that is not ready.
    // Giving up here does not go through finish(), so the sentinel stays pending and the next
    // start tries again.
    if (m_ticks++ >= kMaxPolls) {
        m_tickTimer->stop();
        deleteLater();
        return;
    }
    if (!m_window->isVisible() || QApplication::activeModalWidget())
        return;
    // Counts polls with the window up and no modal dialog in front. An account that is not ready
    // holds the tour back for four of them; at the fifth it starts regardless.
    ++m_readyPolls;
    if (m_hooks.accountReady && !m_hooks.accountReady() && m_readyPolls < 5)
        return;
    m_tickTimer->stop();
    begin();
}

void FirstVoyage::begin() {
    if (!m_window || m_running)
        return;
    // A start after one that was left mid-tour goes on with the arc: the Welcome was answered
    // then, and asking again put the answer at risk (waving the repeat off stored its cancel
    // over the markets and symbols picked).
    const bool answered = !m_forced && QSettings().contains(QLatin1String(kArchetypeKey));
    // The chooser is shown only if its picks can be applied to the desk; without the preset hook
    // the arc starts directly. A forced run asks even when an answer is stored.
    if (m_hooks.applyDeskPreset && !m_chooser && !answered) {
        m_running = true;
        // The chooser is a child of the window, not of the tour, and can outlive it. Its callbacks
        // hold a guarded pointer and do nothing once the tour is gone.
        QPointer<FirstVoyage> self(this);
        auto* chooser = new WelcomeChooser(
            m_window,
            [self](bool light) {
                if (self && self->m_hooks.chooseTheme)
                    self->m_hooks.chooseTheme(light);
            },
            [self](const QStringList& markets, const QStringList& instruments, const QString& style) {
                if (self)
                    self->onPicks(markets, instruments, style);
            },
            [self](const QString& line) {
                if (self && self->m_hooks.speakLine)
                    self->m_hooks.speakLine(line);
            });
        m_chooser = chooser;
        // The menu's Welcome raises this one while it is open rather than opening another.
        fvSharedChooser() = chooser;
        fvPlaceChooser(m_window, chooser);
        chooser->show();
        chooser->raise();
        return;
    }
    beginArc();
}

void FirstVoyage::onPicks(const QStringList& markets, const QStringList& instruments, const QString& style) {
    if (m_chooser) {
        if (fvSharedChooser() == m_chooser)
            fvSharedChooser() = nullptr;
        // The picks arrive from the chooser's own callback, so it must not be deleted while it is
        // still on the call stack.
        m_chooser->deleteLater();
    }
    m_chooser = nullptr;
    if (!m_forced) {
        // begin() tests whether this key exists, not what it holds, so an answer without any
        // market counts as answered too. A forced run stores none of the picks.
        QSettings().setValue(QLatin1String(kArchetypeKey), markets.join(QLatin1Char(',')));
        onboarding::rememberStockStyle(style);
        onboarding::rememberInstruments(instruments);
    }
    const QString preset = onboarding::presetForPicks(markets);
    if (!preset.isEmpty() && m_hooks.applyDeskPreset)
        m_hooks.applyDeskPreset(preset);
    const QString symbol = onboarding::openingSymbolFor(instruments);
    onboarding::traceAllocation(markets, instruments, style, preset, symbol);
    if (!symbol.isEmpty() && m_hooks.switchSymbol)
        m_hooks.switchSymbol(symbol);
    // begin() set the flag while the chooser was open, and beginArc() returns at once when it is
    // set. Without this line the steps would never follow the Welcome.
    m_running = false;
    beginArc();
}

void FirstVoyage::beginArc() {
    if (!m_window || m_running)
        return;
    m_running = true;
    m_steps = planFor();
    m_ring = new VoyageRing(m_window);
    QPointer<FirstVoyage> self(this);
    m_card = new VoyageCard(
        m_window,
        [self] {
            if (self && self->m_hooks.askForSymbol)
                self->m_hooks.askForSymbol();
            // The question may have changed the desk's symbol, so the card is refreshed straight
            // away instead of at the next one-second poll. The tour may also have ended meanwhile,
            // hence the second check.
            if (self)
                self->refreshSymbol();
        },
        [self] {
            if (!self)
                return;
            if (self->m_index + 1 < int(self->m_steps.size()))
                self->showStep(self->m_index + 1);
            else
                self->finish();
        },
        [self] {
            if (self)
                self->finish();
        });
    m_symbolTimer = new QTimer(this);
    m_symbolTimer->setInterval(1000);
    connect(m_symbolTimer, &QTimer::timeout, this, &FirstVoyage::refreshSymbol);
    // A language switched while a step is shown: the step's texts again, in the new language.
    m_card->onLanguageSwitched = [self] {
        if (!self || !self->m_running || !self->m_card)
            return;
        self->m_steps = planFor();
        self->showStep(self->m_index);
    };
    // The card and ring are placed in window coordinates, so they have to be laid out again when
    // the window changes size. finish() removes this filter.
    m_window->installEventFilter(this);
    showStep(0);
}

// Shows the first step from index on whose panel can be pointed at, and finishes when there is
// none. The counter keeps the plan's numbers: with the ladder unavailable the card goes from STEP
// 1 OF 4 to STEP 3 OF 4.
void FirstVoyage::showStep(int index) {
    if (!m_window || !m_card) {
        finish();
        return;
    }
    // Leaving a step gives the desk back as it was before the step showed its panel; the same
    // step laid out again (a language switch) keeps its panel in front.
    if (index != m_index && m_hooks.putBackAnchors)
        m_hooks.putBackAnchors();
    int i = index;
    QWidget* anchor = nullptr;
    for (; i < int(m_steps.size()); ++i) {
        const VoyageStep& step = m_steps.at(i);
        if (step.panelKey.isEmpty())
            break;
        QWidget* w = m_hooks.anchorFor ? m_hooks.anchorFor(step.panelKey) : nullptr;
        // The hook runs the desk's code, which may take the window or the card down, so both are
        // checked again before they are used.
        if (!m_window || !m_card) {
            finish();
            return;
        }
        // A panel that is hidden, or floats in another top-level window, cannot carry a ring drawn
        // inside this one; its step is passed over.
        if (w && w->isVisible() && w->window() == m_window->window()) {
            anchor = w;
            break;
        }
    }
    if (i >= int(m_steps.size())) {
        finish();
        return;
    }
    m_index = i;
    watchAnchor(anchor);
    const VoyageStep& step = m_steps.at(i);
    m_card->title = step.title;
    m_card->counter = tr_("STEP %1 OF %2").arg(i + 1).arg(m_steps.size());
    m_card->showsSymbol = step.showsSymbol;
    m_card->symbol = m_hooks.deskSymbol ? m_hooks.deskSymbol().trimmed() : QString();
    m_card->lines = wrapBody(step.body);
    m_card->filledGeneration = localeGeneration();
    m_card->actionButton()->setText(step.actionLabel);
    m_card->actionButton()->setVisible(m_hooks.askForSymbol && !step.actionLabel.isEmpty());
    m_card->nextButton()->setText(i == int(m_steps.size()) - 1 ? tr_("DONE") : tr_("NEXT"));
    const int lines = int(m_card->lines.size());
    // The card is 340 wide unless its buttons need more: in German, French or Portuguese the
    // three captions overran it and SKIP lay over NEXT, cutting both.
    m_card->resize(std::max(340, m_card->buttonRowWidth()), 14 * lines + (step.showsSymbol ? 118 : 100));
    // Called outright because a resize to the same size sends no resize event, while the captions,
    // and with them the button widths, may have changed.
    m_card->relayoutChildren();
    m_card->update();
    if (step.showsSymbol)
        m_symbolTimer->start();
    else
        m_symbolTimer->stop();
    reposition();
}

void FirstVoyage::watchAnchor(QWidget* anchor) {
    // The old panel is let go first, or its moves would go on triggering reposition() for a step
    // that has passed.
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    m_anchor = anchor;
    if (anchor)
        anchor->installEventFilter(this);
}

void FirstVoyage::reposition() {
    if (!m_window || !m_card || m_card->width() <= 0 || m_card->height() <= 0)
        return;
    // What of the panel shows: one taller than its dock sits in a scroller there, and the ring
    // around all of it reached over the panels below.
    QRect a;
    if (m_anchor && m_anchor->isVisible())
        a = shownRectIn(m_anchor, m_window);
    const QRect win(0, 0, m_window->width(), m_window->height());
    if (m_ring) {
        if (a.isValid()) {
            // A panel at (100, 50) sized 400 by 300 gets a ring at (94, 44) sized 412 by 312 with
            // its hole at (6, 6). For a panel touching the window's left edge the ring is clipped
            // there and the hole starts at x = 0.
            const QRect ringRect = a.adjusted(-6, -6, 6, 6).intersected(win);
            m_ring->setGeometry(ringRect);
            m_ring->setHole(a.translated(-ringRect.topLeft()));
            m_ring->show();
            m_ring->raise();
        } else {
            m_ring->hide();
        }
    }
    // The named buttons on screen in the window (the panels' own, like the journal's BACKUP &
    // EXPORT; not the docks' bare icon buttons), which the card keeps off where it can.
    QList<QRect> controls;
    for (const QAbstractButton* b : m_window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().trimmed().isEmpty() || m_card->isAncestorOf(b))
            continue;
        const QRect shown = shownRectIn(b, m_window);
        if (shown.isValid())
            controls.append(shown);
    }
    // Placed even without a panel: the invalid rectangle makes cardPosition() go straight to the
    // window's corners. The card is raised after the ring, so it stays on top where they overlap.
    m_card->move(cardPosition(a, m_card->size(), m_window->size(), controls));
    m_card->show();
    m_card->raise();
}

bool FirstVoyage::eventFilter(QObject* watched, QEvent* event) {
    // Moving the card or the ring sends no event to the window or the panel watched here, so
    // reposition() does not set itself off again. The event is passed on, not consumed.
    if ((watched == m_window.data() || (m_anchor && watched == m_anchor.data())) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show ||
         event->type() == QEvent::Hide))
        reposition();
    return QObject::eventFilter(watched, event);
}

void FirstVoyage::refreshSymbol() {
    if (!m_running || !m_card || !m_card->showsSymbol)
        return;
    // The symbol is polled because it can be switched elsewhere on the desk while the step is
    // shown; a repaint follows only when it differs.
    const QString s = m_hooks.deskSymbol ? m_hooks.deskSymbol().trimmed() : QString();
    if (s != m_card->symbol) {
        m_card->symbol = s;
        m_card->update();
    }
}

// The one way out of a running arc. Filters and timers are stopped first, then the desk is put
// back and the card and ring are hidden at once. They and the tour go through deleteLater(), since
// this usually runs inside a click on one of the card's own buttons.
void FirstVoyage::finish() {
    if (!m_forced)
        retire();
    m_running = false;
    if (m_symbolTimer)
        m_symbolTimer->stop();
    m_tickTimer->stop();
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    m_anchor = nullptr;
    if (m_window && m_hooks.putBackAnchors)
        m_hooks.putBackAnchors();
    if (m_card) {
        m_card->hide();
        m_card->deleteLater();
    }
    if (m_ring) {
        m_ring->hide();
        m_ring->deleteLater();
    }
    deleteLater();
}

void FirstVoyage::maybeAskExtrasOnce(QWidget* parent) {
    if (!parent || fvHarnessCached() || minimalMode() || fvSharedChooser())
        return;
    // Asked of a profile that has launched before and does not have the asked flag set; a new
    // profile is left to the tour.
    const QSettings& settings = livesettings::store();
    if (settings.value(QStringLiteral("prefs/extras_asked"), false).toBool() ||
        !settings.value(QLatin1String(kLaunchedKey), false).toBool())
        return;
    // Only the extras page matters here, so theme and picks are ignored and the answer merely
    // closes the chooser.
    auto* chooser = new WelcomeChooser(
        parent, [](bool) {},
        [](const QStringList&, const QStringList&, const QString&) {
            if (WelcomeChooser* c = fvSharedChooser().data())
                c->deleteLater();
            fvSharedChooser() = nullptr;
        },
        {});
    chooser->setExtrasOnly(true);
    chooser->setPage(WelcomeChooser::Page::Extras);
    chooser->relayout();
    chooser->restartAnim();
    fvSharedChooser() = chooser;
    // Centring uses the chooser's size at this moment, so it comes after the page is chosen and
    // laid out.
    fvPlaceChooser(parent, chooser);
    chooser->show();
    chooser->raise();
}

void FirstVoyage::promptWelcome(QWidget* parent, std::function<void(const QString&)> onPreset,
                                std::function<void(const QString&)> onSymbol, std::function<void(bool)> onTheme) {
    if (!parent)
        return;
    // A chooser that is already open, the tour's own included, is brought forward with the
    // callbacks it was made with; the ones passed in now are dropped.
    if (WelcomeChooser* open = fvSharedChooser().data()) {
        open->raise();
        return;
    }
    auto* chooser =
        new WelcomeChooser(parent, std::move(onTheme),
                           [onPreset = std::move(onPreset), onSymbol = std::move(onSymbol)](
                               const QStringList& markets, const QStringList& instruments, const QString& style) {
                               if (WelcomeChooser* c = fvSharedChooser().data())
                                   c->deleteLater();
                               fvSharedChooser() = nullptr;
                               onboarding::rememberStockStyle(style);
                               onboarding::rememberInstruments(instruments);
                               const QString preset = onboarding::presetForPicks(markets);
                               // No preset for the picks, or no opening symbol, leaves that part
                               // of the desk as it is. The preset goes first, so the symbol is
                               // switched on the desk it leaves behind.
                               if (!preset.isEmpty() && onPreset)
                                   onPreset(preset);
                               const QString symbol = onboarding::openingSymbolFor(instruments);
                               onboarding::traceAllocation(markets, instruments, style, preset, symbol);
                               if (!symbol.isEmpty() && onSymbol)
                                   onSymbol(symbol);
                           },
                           {});
    fvSharedChooser() = chooser;
    fvPlaceChooser(parent, chooser);
    chooser->show();
    chooser->raise();
}

} // namespace quorvane
