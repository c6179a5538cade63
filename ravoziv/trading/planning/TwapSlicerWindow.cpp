// The slicer's schedule, run states and picture.
#include "trading/planning/TwapSlicerWindow.h"

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "render/dense.h"
#include "shell/ToastManager.h"
#include "core/ShownWords.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorvane {

namespace {

// Set on a row widget, these rules cascade to the controls inside it, so a control added to a
// strip needs no styling of its own. Qt type selectors also match subclasses, which is how the
// spin box rules reach derived spin boxes.
const char* const kStripStyle =
    "QLabel { color:#a0a5aa; font-size:8pt; font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; }"
    "QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox { background:#0a0a0c; color:#f0f0f0; border:1px solid #1a1a1e; "
    "border-radius:0px; font-size:8pt; font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; padding:1px 3px; }"
    "QPushButton { background:#14141a; color:#a0a5aa; border:none; border-radius:0px; "
    "font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; padding:1px 8px; }"
    "QPushButton:hover { background:#1e1e25; color:#f0f0f0; }"
    "QPushButton:disabled { color:#3a3a40; background:#0a0a0c; }";

// The index is the algorithm combo's current index, so this order has to follow the order in which
// the constructor adds the items. Anything but 1 or 2, including the -1 of a combo with no
// selection, reads as TWAP.
const char* algoWord(int index) { return index == 1 ? "VWAP" : index == 2 ? "POV%" : "TWAP"; }

} // namespace

// Shares a quantity over the slices by largest remainder: each slice gets the whole part of its
// weighted share, then the units still missing go one each to the largest fractions. The results
// therefore add up to the quantity exactly. Ten over three equal slices gives shares of 3.33,
// whole parts 3, 3, 3, and one unit left for the first slice: 4, 3, 3. Fewer than one slice
// returns an empty list, and a negative quantity is split as zero.
std::vector<int32_t> TwapSlicerWindow::splitQuantity(int64_t quantity, int slices, Algo algo) {
    std::vector<int32_t> out;
    if (slices < 1)
        return out;
    std::vector<double> w(std::size_t(slices), 1.0);
    // Anything but Twap gets a curve that is heavy at both ends and light in the middle. Four
    // slices weigh about 1.117, 0.576, 0.576 and 1.117, so 100 splits into 33, 17, 17, 33. The
    // sine does not exceed 1, so no weight falls below 0.5 and the sum used as divisor below stays
    // positive.
    if (algo != Twap)
        for (int i = 0; i < slices; ++i)
            w[std::size_t(i)] = 1.5 - std::sin(3.14159265 * (i + 0.5) / slices);
    const double sum = std::accumulate(w.begin(), w.end(), 0.0);
    const int64_t q = std::max<int64_t>(quantity, 0);
    std::vector<double> rest(std::size_t(slices), 0.0);
    int64_t assigned = 0;
    out.resize(std::size_t(slices));
    for (int i = 0; i < slices; ++i) {
        const double exact = w[std::size_t(i)] * double(q) / sum;
        // The small allowance keeps a share that is whole in exact arithmetic but lands a hair
        // under it in floating point, such as 499.9999999999, from losing a unit here.
        const double whole = std::floor(exact + 1e-9);
        out[std::size_t(i)] = int32_t(whole);
        rest[std::size_t(i)] = exact - whole;
        assigned += int64_t(whole);
    }
    // Slice numbers are sorted rather than the quantities, so the output keeps its time order
    // while the remainders are ranked.
    std::vector<int> order(std::size_t(slices), 0);
    std::iota(order.begin(), order.end(), 0);
    // Equal remainders (a symmetric curve) up to rounding noise go to the earlier slice.
    std::stable_sort(order.begin(), order.end(),
                     [&rest](int a, int b) { return rest[std::size_t(a)] > rest[std::size_t(b)] + 1e-9; });
    // Each fraction is below one, so fewer units are missing than there are slices and one pass
    // over the ranking is enough.
    for (int k = 0; k < slices && assigned < q; ++k, ++assigned)
        ++out[std::size_t(order[std::size_t(k)])];
    return out;
}

TwapSlicerWindow::TwapSlicerWindow(QWidget* parent) : QWidget(parent) {
    setMinimumSize(660, 480);
    // With this attribute Qt does not clear the background before painting, so paintEvent has to
    // fill the whole widget itself, as its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // A strip of controls 28 px high: the order's fields, then its buttons.
    const auto stripRow = [this](QWidget** row) {
        *row = new QWidget(this);
        (*row)->setFixedHeight(28);
        (*row)->setStyleSheet(QString::fromLatin1(kStripStyle));
        auto* layout = new QHBoxLayout(*row);
        layout->setContentsMargins(8, 2, 8, 2);
        layout->setSpacing(6);
        return layout;
    };
    QWidget* strip = nullptr;
    QHBoxLayout* h = stripRow(&strip);
    auto label = [&](const char* text) { h->addWidget(new QLabel(QString::fromLatin1(text), strip)); };
    // The range goes in before the value because a spin box clamps to its current range: the
    // default maximum of 99 would cut the starting quantity of 10,000.
    auto spin = [&](int lo, int hi, int value, int step, int width) {
        auto* s = new CountSpinBox(strip);
        s->setRange(lo, hi);
        s->setValue(value);
        s->setSingleStep(step);
        s->setFixedWidth(width);
        h->addWidget(s);
        return s;
    };
    label("SYM");
    m_symbol = new QLineEdit(QStringLiteral("AAPL"), strip);
    m_symbol->setMaxLength(8);
    m_symbol->setFixedWidth(60);
    h->addWidget(m_symbol);
    label("SIDE");
    m_side = new QComboBox(strip);
    // The items show the trader's language; the side is read from the item's data.
    for (const char* side : {QT_TR_NOOP("BUY"), QT_TR_NOOP("SELL")})
        addWordChoice(m_side, side, QString::fromLatin1(side));
    m_side->setFixedWidth(60);
    h->addWidget(m_side);
    label("QTY");
    m_qty = spin(1, 10'000'000, 10'000, 100, 86);
    label("DUR(m)");
    m_duration = spin(1, 720, 10, 1, 56);
    label("SLICES");
    // The lower limit of 2 also keeps buildSchedule's division by the slice count valid.
    m_slices = spin(2, 500, 20, 1, 56);
    label("ALGO");
    m_algo = new QComboBox(strip);
    // The item's position is what buildSchedule casts to Algo and what algoWord and paintEvent
    // read, so inserting or reordering an item here means changing those as well.
    for (const char* algo : {QT_TR_NOOP("TWAP"), QT_TR_NOOP("VWAP"), QT_TR_NOOP("POV%")})
        addWordChoice(m_algo, algo, QString::fromLatin1(algo));
    m_algo->setFixedWidth(66);
    h->addWidget(m_algo);
    label("POV%");
    m_pov = new FigureSpinBox(strip);
    m_pov->setRange(1, 50);
    m_pov->setValue(10);
    m_pov->setSuffix(QStringLiteral("%"));
    m_pov->setFixedWidth(64);
    h->addWidget(m_pov);
    h->addStretch();
    v->addWidget(strip);
    // The buttons get a row of their own: beside the order's fields a longer language's
    // "CANCEL" ("STORNIERUNG") was cut in a window of an on-demand panel's width.
    QWidget* actions = nullptr;
    QHBoxLayout* a = stripRow(&actions);
    // Looked up as they are made: an English "START" left to the window's walk reads back as
    // another language's word for "Opening" and shows that in the trader's language.
    m_start = new QPushButton(tr_("START"), actions);
    m_pause = new QPushButton(tr_("PAUSE"), actions);
    m_cancel = new QPushButton(tr_("CANCEL"), actions);
    m_pause->setEnabled(false);
    m_cancel->setEnabled(false);
    for (QPushButton* b : {m_start, m_pause, m_cancel})
        a->addWidget(b);
    a->addStretch();
    v->addWidget(actions);
    auto* body = new QWidget(this);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    v->addWidget(body, 1);

    // The timer is only set up here; onPause starts it. Its interval sets how often the state is
    // refreshed, not how time is measured: onTick reads the clock, so a late tick causes no drift.
    m_timer = new QTimer(this);
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &TwapSlicerWindow::onTick);
    connect(m_start, &QPushButton::clicked, this, &TwapSlicerWindow::onStart);
    connect(m_pause, &QPushButton::clicked, this, &TwapSlicerWindow::onPause);
    connect(m_cancel, &QPushButton::clicked, this, &TwapSlicerWindow::onCancel);
    // Connected after the controls exist and hold their starting values. Earlier, a setValue
    // during construction would have called onParamsChanged, which reads controls that might not
    // have been created yet. The first schedule is built explicitly below instead.
    connect(m_symbol, &QLineEdit::editingFinished, this, &TwapSlicerWindow::onParamsChanged);
    connect(m_side, &QComboBox::currentIndexChanged, this, &TwapSlicerWindow::onParamsChanged);
    connect(m_algo, &QComboBox::currentIndexChanged, this, &TwapSlicerWindow::onParamsChanged);
    for (QSpinBox* s : {m_qty, m_duration, m_slices})
        connect(s, &QSpinBox::valueChanged, this, &TwapSlicerWindow::onParamsChanged);
    connect(m_pov, &QDoubleSpinBox::valueChanged, this, &TwapSlicerWindow::onParamsChanged);
    setStatus(QStringLiteral("IDLE"), kTextMuted);
    buildSchedule();
}

// Stores the text and colour for the next paint without asking for one, so a caller has to follow
// it with update() or with something that calls it, such as buildSchedule.
void TwapSlicerWindow::setStatus(const QString& text, const QColor& colour) {
    m_status = text;
    m_statusColour = colour;
}

// Rebuilds the schedule from the controls, with no slice done. A slice comes due at the end of its
// interval, not the start: 20 slices over 10 minutes arrive at 30,000 ms, 60,000 ms and so on, the
// last at exactly 600,000 ms. Arrivals never decrease from one slice to the next, which onTick
// depends on when it stops at the first one not yet due.
void TwapSlicerWindow::buildSchedule() {
    m_schedule.clear();
    const int n = m_slices->value();
    const std::vector<int32_t> quantities = splitQuantity(m_qty->value(), n, Algo(m_algo->currentIndex()));
    const double durationMs = double(m_duration->value()) * 60000.0;
    for (int i = 0; i < n; ++i)
        m_schedule.append(
            Slice{quantities[std::size_t(i)], int64_t(std::trunc(double(i + 1) / n * durationMs)), false});
    // A new schedule is a new run: its slices come due from when it next runs.
    m_runBegun = false;
    update();
}

// Edits during a run leave its schedule alone. A paused run does not count as running, so an edit
// then replaces the schedule and clears m_runBegun, and resuming starts the new one from zero
// rather than from the held time.
void TwapSlicerWindow::onParamsChanged() {
    if (m_running)
        return;
    QString s = m_symbol->text().trimmed().toUpper();
    if (s.isEmpty())
        s = QStringLiteral("AAPL");
    // Writing the normalised symbol back does not emit editingFinished, so this does not call
    // itself again.
    m_symbol->setText(s);
    buildSchedule();
}

// Changes the status and shows a warning only; m_running, the schedule, the timer and the buttons
// stay as they are.
void TwapSlicerWindow::onStart() {
    if (m_running)
        return;
    setStatus(QStringLiteral("LIVE ROUTING UNAVAILABLE"), kSpark);
    update();
    ToastManager::instance().push(ToastManager::Warn, tr_("Slicer"),
                                  tr_("TWAP/VWAP routing requires a live data source (coming soon)."));
}

// One handler serves both directions by flipping m_running. On resume the start time moves forward
// by the length of the pause: a run begun at 1,000 ms, paused at 5,000 and resumed at 9,000 gets a
// start of 5,000, so its elapsed time is still the 4,000 ms it had when paused.
void TwapSlicerWindow::onPause() {
    m_running = !m_running;
    const int64_t now = m_steady();
    if (m_running) {
        // The run's clock starts when the schedule first runs (START begins none): read from an
        // unset start, every slice was an epoch overdue and the first tick reported the whole
        // parent filled. A pause holds the schedule: its time does not bring slices due.
        if (!m_runBegun)
            m_runStartMs = now;
        else
            m_runStartMs += now - m_pausedAtMs;
        m_runBegun = true;
        // Pausing leaves the timer running and onTick returns early meanwhile, so on resume it is
        // usually still active and its interval is not restarted.
        if (!m_timer->isActive())
            m_timer->start();
        setStatus(QStringLiteral("RUNNING"), kLedLive);
        m_pause->setText(tr_("PAUSE"));
    } else {
        // The resume branch needs this moment to work out how long the pause lasted.
        m_pausedAtMs = now;
        setStatus(QStringLiteral("PAUSED"), kTextMuted);
        m_pause->setText(tr_("RESUME"));
    }
    update();
}

// Clearing m_runBegun makes a later run take a fresh start time instead of adding a pause to the
// old one. The slices' done flags are left alone, because the count of remaining slices below is
// taken from them.
void TwapSlicerWindow::onCancel() {
    m_running = false;
    m_runBegun = false;
    m_timer->stop();
    setStatus(QStringLiteral("CANCELLED"), kShort);
    m_start->setEnabled(true);
    m_pause->setEnabled(false);
    m_cancel->setEnabled(false);
    update();
    const auto remaining =
        std::count_if(m_schedule.cbegin(), m_schedule.cend(), [](const Slice& s) { return !s.done; });
    ToastManager::instance().push(
        ToastManager::Warn, tr_("Slicer"),
        trCountArg("Cancelled — %1 slice remaining", "Cancelled — %1 slices remaining", remaining));
}

// Marks the slices that have come due, then either reports the countdown to the next one or closes
// the run. With the default schedule at 61,500 ms, the slices at 30,000 and 60,000 are done and
// the next is due at 90,000, so the status reads 2/20 and 28.5 seconds.
void TwapSlicerWindow::onTick() {
    if (!m_running)
        return;
    const int64_t elapsed = m_steady() - m_runStartMs;
    int done = 0;
    const Slice* next = nullptr;
    // One tick can mark several slices if it comes late. The loop may stop at the first slice not
    // yet due because the arrivals are in ascending order.
    for (Slice& s : m_schedule) {
        if (!s.done && s.arrivalMs <= elapsed)
            s.done = true;
        if (s.done) {
            ++done;
        } else if (!next) {
            next = &s;
            break;
        }
    }
    if (next) {
        setStatus(tr_("RUNNING · %1/%2 · next %3s")
                      .arg(done)
                      .arg(m_schedule.size())
                      .arg(numtext::number(double(next->arrivalMs - elapsed) / 1000.0, 'f', 1)),
                  kLedLive);
        update();
        return;
    }
    // Reached only when no slice is waiting, so this sum is the whole scheduled quantity.
    int64_t filled = 0;
    for (const Slice& s : m_schedule)
        filled += s.done ? s.quantity : 0;
    m_running = false;
    m_runBegun = false;
    m_timer->stop();
    setStatus(trCountArg("COMPLETE · %1 sh", "COMPLETE · %1 sh", filled), kLong);
    m_start->setEnabled(true);
    m_pause->setEnabled(false);
    m_cancel->setEnabled(false);
    ToastManager::instance().push(
        ToastManager::Info, tr_("Slicer"),
        trCountArg("Parent order complete — %1 sh filled", "Parent order complete — %1 sh filled", filled));
    update();
}

void TwapSlicerWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width();
    const int H = height();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect(), kBgCard);
    int64_t total = 0;
    // The largest slice is the full scale for both the picture's bars and the table's bars. It can
    // be zero, so both places check it before dividing.
    int32_t largest = 0;
    for (const Slice& s : m_schedule) {
        total += s.quantity;
        largest = std::max(largest, s.quantity);
    }
    const int n = int(m_schedule.size());
    // Seconds between slices: 10 minutes over 20 slices gives 30.0.
    const double interval = n > 0 ? m_duration->value() * 60.0 / n : 0.0;
    const bool buying = m_side->currentData().toString() == QLatin1String("BUY");
    const QColor side = buying ? kLong : kShort;
    const QString algo = QString::fromLatin1(algoWord(m_algo->currentIndex()));
    p.save();
    p.translate(0, 28);
    const int hh = dense::securityHeader(
        p, W, QStringLiteral("TWAP / VWAP Slicer"), QString(),
        {{QStringLiteral("TOTAL QTY"), dense::fmtCompactCount(double(total)), {}},
         {QStringLiteral("SLICES"), QString::number(n), side},
         {QStringLiteral("INTERVAL"), tr_("%1s").arg(numtext::number(interval, 'f', 1)), {}},
         {QStringLiteral("PARTICIPATION"),
          m_algo->currentIndex() == Pov ? QStringLiteral("%1%").arg(numtext::number(m_pov->value(), 'f', 0))
                                        : tr_(algo),
          kAccentMag}},
        m_status, m_statusColour);
    p.restore();
    const int top = hh + 28;
    if (n == 0) {
        dense::honestEmpty(p, QRect(QPoint(10, top), QPoint(W - 11, H - 18)),
                           tr_("Set parent qty, duration and slice count to plan a schedule."));
    } else {
        int y = hh + 32;
        // The picture is left out when the window is too short for it, and the table then starts
        // in its place at y.
        if (largest > 0 && hh + 88 < H - 97) {
            const int yb = dense::sectionBanner(p, 10, hh + 32, W - 20, tr_("QTY OVER TIME"), 15);
            const QRect box(QPoint(12, yb), QPoint(W - 13, yb + 47));
            p.fillRect(box, kBgChart);
            p.setPen(QPen(kBorder, 1));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            const double slot = double(W - 28) / n;
            QColor fill = side;
            fill.setAlpha(200);
            for (int i = 0; i < n; ++i) {
                const int x = 14 + int(slot * i);
                // Up to 60 slices, a pixel is taken off each bar to leave a gap; beyond that the
                // bars use the slot's full whole width. At a window width of 660, 20 slices have
                // slots of 31.6 and bars 30 wide, while 500 slices have slots of 1.26 and bars of
                // 1, the minimum.
                const int w = n <= 60 ? std::max(int(slot) - 1, 1) : std::max(int(slot), 1);
                // The largest slice stands 42 pixels high and the others in proportion, with at
                // least one pixel so that a tiny or zero slice still leaves a mark.
                const int h = std::max(int(double(m_schedule[i].quantity) / largest * 42), 1);
                p.fillRect(QRect(x, yb + 47 - 2 - h, w, h), fill);
            }
            y = yb + 51;
        }
        const int ys = dense::sectionBanner(p, 10, y, W - 20, tr_("SLICE SCHEDULE"), 15);
        // The schedule reads from the right on an Arabic desk, the slice's number first; the
        // picture above it runs forward in time, left to right on either desk.
        const dense::TableSpan span = dense::tableSpan(p, 0, W);
        QFont f = p.font();
        f.setBold(true);
        f.setPointSizeF(8);
        p.setFont(f);
        p.setPen(kAccent);
        p.drawText(span.box(QRect(QPoint(12, ys), QPoint(51, ys + 16))), span.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QStringLiteral("#"));
        p.drawText(span.box(QRect(QPoint(54, ys), QPoint(145, ys + 16))), span.align(Qt::AlignRight | Qt::AlignVCenter),
                   tr_("ETA"));
        p.drawText(span.box(QRect(QPoint(150, ys), QPoint(W - 111, ys + 16))),
                   span.align(Qt::AlignRight | Qt::AlignVCenter), tr_("QTY"));
        p.drawText(span.box(QRect(QPoint(W - 106, ys), QPoint(W - 15, ys + 16))),
                   span.align(Qt::AlignRight | Qt::AlignVCenter), tr_("CUM %"));
        f.setBold(false);
        f.setPointSizeF(8.5);
        p.setFont(f);
        // Integer division drops a row that would fit only in part: with H at 480 and ys at 200,
        // 246 / 17 gives 14 rows. The outer max turns the negative result of a very short window
        // into no rows.
        const int visible = std::max(0, ((H - 1) - ys - 33) / 17);
        int64_t cumulative = 0;
        const int shown = std::min(visible, n);
        const QString arrivalPattern = tr_("T+%1s");
        for (int i = 0; i < shown; ++i) {
            const Slice& s = m_schedule[i];
            // Added before the row is drawn, so a row's percentage includes its own slice: with 20
            // slices of 500 in 10,000, the third row shows 15.0 and the last 100.0.
            cumulative += s.quantity;
            const int ry = ys + 17 + 17 * i;
            dense::zebraRow(p, span.box(QRect(QPoint(10, ry), QPoint(W - 11, ry + 16))), i);
            p.setPen(kTextDimmed);
            p.drawText(span.box(QRect(QPoint(12, ry), QPoint(51, ry + 16))),
                       span.align(Qt::AlignLeft | Qt::AlignVCenter), QString::number(i + 1));
            p.setPen(kTextMuted);
            p.drawText(span.box(QRect(QPoint(54, ry), QPoint(145, ry + 16))),
                       span.align(Qt::AlignRight | Qt::AlignVCenter),
                       arrivalPattern.arg(numtext::number(double(s.arrivalMs) / 1000.0, 'f', 1)));
            // Drawn before the quantity so that the figure stays readable on top of its bar.
            if (largest > 0)
                span.paintTurned(p, QRect(QPoint(150, ry), QPoint(W - 107, ry + 16)),
                                 [&](const QRect& bar) { dense::dataBar(p, bar, double(s.quantity) / largest, side); });
            p.setPen(kTextPrimary);
            p.drawText(span.box(QRect(QPoint(150, ry), QPoint(W - 111, ry + 16))),
                       span.align(Qt::AlignRight | Qt::AlignVCenter), QString::number(s.quantity));
            p.setPen(kAccentMag);
            p.drawText(span.box(QRect(QPoint(W - 106, ry), QPoint(W - 15, ry + 16))),
                       span.align(Qt::AlignRight | Qt::AlignVCenter),
                       QStringLiteral("%1%").arg(
                           numtext::number(total >= 1 ? double(cumulative) / total * 100 : 0.0, 'f', 1)));
        }
        // With 20 slices and room for 14, this line says that 6 more follow. When not even one row
        // fits, it is left out too.
        if (visible >= 1 && shown < n) {
            const int ry = ys + 17 + 17 * shown;
            p.setPen(kTextDimmed);
            p.drawText(QRect(QPoint(10, ry), QPoint(W - 11, ry + 16)), Qt::AlignCenter,
                       trCountArg("… +%1 more slice", "… +%1 more slices", n - shown));
        }
    }
    // The combo's text is already in the trader's language, so it goes into the note as it is,
    // while the algorithm's word still has to be looked up.
    const QString sideText = m_side->currentText();
    dense::legendFooter(
        p, rect(), tr_("%1 · %2 — planned child-slice schedule (no fills until live routing)").arg(sideText, tr_(algo)),
        {{buying ? tr_("buy") : tr_("sell"), side}, {tr_("cum%"), kAccentMag}}, true);
}

} // namespace quorvane
