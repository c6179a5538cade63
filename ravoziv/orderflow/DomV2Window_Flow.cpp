// The ladder's side of the depth-flow detector: loading and saving its settings and the
// modal editor behind the context menu's "Iceberg / stop-run detection…" entry.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "core/FigureSpinBox.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"

namespace quorvane {

// Gives the ladder window its control over the detector's settings: read them from storage, write
// them back, or edit them in a modal dialog. The live settings are the config held inside the
// detector, and the editor works on a copy that replaces it only when the dialog is accepted.
// Loading and accepting both end the same way: the new config goes in, the detector is cleared and
// a repaint is requested. Accepting also clamps the copy first and saves it afterwards.
void DomV2Window::loadFlowConfig() {
    m_d->flowDetector.config = DomFlowConfig::load();
    // Cleared after the config is replaced, so the detector starts over under the new thresholds.
    m_d->flowDetector.clear();
    m_d->pacing.needsRepaint = true;
    update();
}

// Writes the live config as it stands, so the editor must install its clamped copy before calling
// this.
void DomV2Window::saveFlowConfig() const { m_d->flowDetector.config.save(); }

// The dialog runs its own event loop, so timers and queued events still reach the window while it
// is open; the detector keeps its old settings until the dialog is accepted.
void DomV2Window::openFlowDetectorEditor() {
    DomFlowConfig cfg = m_d->flowDetector.config;
    QDialog dialog(this);
    dialog.setWindowTitle(tr_("Iceberg / stop-run detection"));
    auto* layout = new QVBoxLayout(&dialog);

    // The figures come from the settings as the dialog opens and do not follow the boxes below.
    // Fractions are rounded, not truncated: 0.29 * 100 lands just under 29 in floating point and
    // would otherwise read 28. srPulledPct is already a percentage. Each arg() fills the lowest
    // marker left, so the calls must keep the order of the numbers.
    auto* help = new QLabel(
        tr_("What this reads: the size shown at each price and the prints tagged by aggressor. It cannot see\n"
            "hidden size, who is trading, or orders that never touch the book.\n\n"
            "How a mark looks: a thin spine down the outer edge of the depth lane with its code beside it,\n"
            "IB or SR. FORMING is a dim spine and a dim code, CONFIRMED a full spine with the code on a\n"
            "solid plate, FADED the dimmest spine alone. No colour change, no box.\n\n"
            "IB (iceberg): the size falls to %1% of its peak and comes back to %2% while at least %3% of\n"
            "what left actually printed. FORMING after one such refill; CONFIRMED after %4 refills with\n"
            "printed volume at least %5 x the largest size ever shown.\n\n"
            "SR (stop run): the inside runs through at least %6 levels within %7 ms and %8% of the levels\n"
            "it passed emptied without a print that could be matched to them.\n\n"
            "Limits: a pattern in the data, not a participant. With the BOOK gutter on, the same three\n"
            "weights repeat there as a notch.")
            .arg(std::lround(cfg.ibDrawFrac * 100))
            .arg(std::lround(cfg.ibRefillFrac * 100))
            .arg(std::lround(cfg.ibTradedFrac * 100))
            .arg(cfg.ibMinRefills)
            .arg(numtext::number(cfg.ibConsumedMult, 'f', 1))
            .arg(cfg.srMinLevels)
            .arg(cfg.srWindowMs)
            .arg(cfg.srPulledPct),
        &dialog);
    help->setWordWrap(false);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(help);
    // Wrapping is off, so the width must hold the longest line plus the vertical scroll bar, or
    // the text would also scroll sideways. Height is capped at about 24 lines.
    scroll->setMinimumWidth(help->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 4);
    scroll->setMaximumHeight(24 * help->fontMetrics().lineSpacing() + 8);
    layout->addWidget(scroll);

    auto* enabled = new QCheckBox(tr_("Mark these two patterns on the ladder"), &dialog);
    enabled->setChecked(cfg.enabled);
    layout->addWidget(enabled);

    auto* form = new QFormLayout;
    // The range goes in before the value: a Qt spin box starts at 0 to 99 and bounds what it is
    // given, so 800 ms set first would become 99.
    const auto spin = [&](int lo, int hi, int value, const QString& suffix) {
        auto* box = new CountSpinBox(&dialog);
        box->setRange(lo, hi);
        box->setValue(value);
        box->setSuffix(suffix);
        return box;
    };
    auto* refills = spin(2, 20, cfg.ibMinRefills, QString());
    auto* consumed = new FigureSpinBox(&dialog);
    consumed->setRange(1.5, 20.0);
    consumed->setSingleStep(0.5);
    consumed->setDecimals(2);
    consumed->setValue(cfg.ibConsumedMult);
    // Stored in milliseconds but edited in whole seconds: 45000 shows as 45 and is multiplied back
    // on acceptance.
    auto* window = spin(2, 300, cfg.ibWindowMs / 1000, QStringLiteral(" s"));
    auto* minShow = new FigureSpinBox(&dialog);
    minShow->setRange(1.0, 100000.0);
    minShow->setSingleStep(1.0);
    minShow->setDecimals(2);
    minShow->setValue(cfg.ibMinShow);
    auto* levels = spin(2, 100, cfg.srMinLevels, QStringLiteral(" levels"));
    auto* within = spin(100, 30000, cfg.srWindowMs, QStringLiteral(" ms"));
    auto* pulled = spin(10, 100, cfg.srPulledPct, QStringLiteral(" %"));
    form->addRow(tr_("Iceberg · refills to confirm"), refills);
    form->addRow(tr_("Iceberg · printed ÷ largest size shown"), consumed);
    form->addRow(tr_("Iceberg · window"), window);
    form->addRow(tr_("Iceberg · ignore levels smaller than"), minShow);
    form->addRow(tr_("Stop run · levels swept"), levels);
    form->addRow(tr_("Stop run · within"), within);
    form->addRow(tr_("Stop run · share that emptied without a print"), pulled);
    layout->addLayout(form);

    // These settings are shown without a box to edit them. The two texts are filled separately
    // before being joined, so each numbers its markers from %1.
    const QString fixed =
        tr_("Also fixed — a refill arriving later than %1 s is a new order, not\na refill, and a drawdown that "
            "mostly did NOT print resets instead\nof counting: I read that one as a quote pulled and re-posted, "
            "which\nis the opposite call. A swept level counts toward the share above\nwhen under %2% of the size "
            "resting there printed.")
            .arg(numtext::number(cfg.ibRefillGapMs / 1000.0, 'f', 1))
            .arg(std::lround(cfg.srFilledFrac * 100)) +
        QLatin1Char('\n') +
        tr_("A confirmed iceberg fades after %1 s with no new cycle; a confirmed\nstop run fades after %2 s without "
            "extending. Both clear %3 s after\nthat. At most %4 marks at once. %5 depth frames of evidence\nminimum, "
            "always.")
            .arg(numtext::number(cfg.ibHoldMs / 1000.0, 'f', 1))
            .arg(numtext::number(cfg.srHoldMs / 1000.0, 'f', 1))
            .arg(numtext::number(cfg.fadeMs / 1000.0, 'f', 1))
            .arg(cfg.maxMarks)
            .arg(3);
    layout->addWidget(new QLabel(fixed, &dialog));

    auto* box = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, &dialog);
    bool restore = false;
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // This button has the reset role, which fires neither accepted nor rejected, so it needs its
    // own handler. The flag is set before accept() so the code after exec() can tell it from OK.
    connect(box->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, &dialog, [&] {
        restore = true;
        dialog.accept();
    });
    layout->addWidget(box);
    // Cancelling leaves here with the live config, the detector and the saved settings untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (restore) {
        // Resets every field, including those without a box; the other branch overwrites just the
        // edited ones and keeps the rest from the copy.
        cfg = DomFlowConfig{};
    } else {
        cfg.enabled = enabled->isChecked();
        cfg.ibMinRefills = refills->value();
        cfg.ibConsumedMult = consumed->value();
        cfg.ibWindowMs = window->value() * 1000;
        cfg.ibMinShow = minShow->value();
        cfg.srMinLevels = levels->value();
        cfg.srWindowMs = within->value();
        cfg.srPulledPct = pulled->value();
    }
    // Both branches pass through the clamp before the copy goes live, so the detector and the
    // saved settings hold the same values.
    cfg.clamp();
    m_d->flowDetector.config = cfg;
    m_d->flowDetector.clear();
    saveFlowConfig();
    m_d->pacing.needsRepaint = true;
    update();
}

} // namespace quorvane
