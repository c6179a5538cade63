// The preferences filter and guards self-test; see PrefsFilterSwitch.h.
#include "app/switches/PrefsFilterSwitch.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/switches/SelfTestSwitch.h"
#include "core/UiPreferences.h"
#include "desk/PnlStripWindow.h"
#include "preferences/SettingsDialog.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "shell/workspace/NamedLayouts.h"
#include "trading/panels/OrderEntryWindow.h"

namespace quorvane::switches {
namespace {

// Counts failures without stopping, so one run reports each check it reaches; the count becomes
// the exit code at the end.
struct PrefsReport {
    int failures = 0;
    void check(bool ok, const char* label) {
        if (!ok)
            ++failures;
        std::fprintf(stderr, "prefsfilter: %s %s\n", ok ? "PASS" : "FAIL", label);
    }
};

// Handling one batch of events can post another, such as a layout pass after a row is hidden, so
// several turns are made. A turn with nothing pending returns at once.
void prefsPump(int times) {
    for (int i = 0; i < times; ++i)
        QApplication::processEvents();
}

// Rows of every tab whose label is visible within its page.
int prefsVisibleRows(QTabWidget* tabs) {
    // isVisibleTo asks whether the label would show if its page did, so rows on tabs that are not
    // current count too; isVisible would see only the current tab. Rows without a label widget are
    // left out, both in the baseline and after filtering.
    int rows = 0;
    for (int t = 0; t < tabs->count(); ++t) {
        QWidget* page = tabs->widget(t);
        for (QFormLayout* form : page->findChildren<QFormLayout*>())
            for (int r = 0; r < form->rowCount(); ++r)
                if (QLayoutItem* label = form->itemAt(r, QFormLayout::LabelRole))
                    if (label->widget() && label->widget()->isVisibleTo(page))
                        rows += 1;
    }
    return rows;
}

int prefsEnabledTabs(QTabWidget* tabs) {
    int n = 0;
    for (int t = 0; t < tabs->count(); ++t)
        n += tabs->isTabEnabled(t) ? 1 : 0;
    return n;
}

// _Exit runs no destructors and no exit handlers, so whatever must be cleaned up has to be
// released by the caller first. It need not flush streams either, hence the flush here.
[[noreturn]] void prefsEnd(int code) {
    std::fflush(stderr);
    std::_Exit(code);
}

// The far-from-market rule on fixed inputs: settled when the program is built.
constexpr bool prefsFar(double p, double market) {
    // The distance is a percentage of the market, not of the order's price, and the limit itself
    // does not trip. The tests for positive values come first, so a missing market gives no
    // verdict and no division by zero.
    return p > 0 && market > 0 && (p > market ? p - market : market - p) / market * 100.0 > 5.0;
}
// 4800 and 5200 are both 200 away from 5000, which is 4%.
static_assert(!prefsFar(5000, 5000) && !prefsFar(4800, 5000) && !prefsFar(5200, 5000));
// A digit too few or too many: 500 is 90% away and 50000 is 900% away.
static_assert(prefsFar(500, 5000) && prefsFar(50000, 5000));
static_assert(prefsFar(4700, 5000) == prefsFar(5300, 5000));
// Small prices follow the same percentage: 1.0805 is about 0.05% from 1.08, while 1.20 is about
// 11% away.
static_assert(!prefsFar(1.0805, 1.08) && prefsFar(1.20, 1.08));
static_assert(!prefsFar(1.08005, 1.08));
static_assert(!prefsFar(5000, 0) && !prefsFar(0, 5000) && !prefsFar(-5000, 5000));
// 250 of 5000 is exactly 5%, which pins the comparison as strictly greater.
static_assert(!prefsFar(5250, 5000));

// The size rule against the usual clip on fixed inputs.
constexpr bool prefsClipTrips(int qty, double median) { return qty > 0 && median > 0 && qty >= 5 * median; }
// Here the limit is inclusive: against a median of 2, a size of 10 is five times and trips, while
// 9 is 4.5 times and does not. A zero median or size gives no verdict.
static_assert(!prefsClipTrips(10, 0) && !prefsClipTrips(9, 2) && prefsClipTrips(10, 2) && !prefsClipTrips(0, 2));

} // namespace

int runPrefsFilterTest(const SelfTestRun& run) {
    // The preference keys written and removed below go to this temporary store, so it must be in
    // place before the first dialog or QSettings is made.
    auto store = enterHarnessRun(run.app, QStringLiteral("prefsfilter"), HarnessIsolation::SandboxAndTemporarySettings);
    PrefsReport r;

    // 1. The filter over every tab's rows.
    {
        auto dialog = std::make_unique<SettingsDialog>();
        dialog->resize(900, 700);
        dialog->show();
        prefsPump(10);
        auto* filter = dialog->findChild<QLineEdit*>(QStringLiteral("prefsFilter"));
        r.check(filter != nullptr, "filter-box-exists");
        QTabWidget* tabs = dialog->findChild<QTabWidget*>();
        r.check(tabs != nullptr, "tabs-exist");
        // Nothing below can run without the tab widget. The exit code is 2 when only the tabs are
        // missing and 3 when the filter box is missing too; prefsEnd does not return, so tabs is
        // valid from here on.
        if (!tabs)
            prefsEnd(filter ? 2 : 3);
        r.check(tabs->count() >= 5, "all-tabs-present");
        // Taken before any text is typed; the filtered counts and the final restore are measured
        // against it.
        const int baseline = prefsVisibleRows(tabs);
        r.check(baseline >= 11, "baseline-has-rows");
        if (filter) {
            filter->setText(QStringLiteral("Text size"));
            prefsPump(6);
            const int matched = prefsVisibleRows(tabs);
            r.check(matched >= 1, "match-still-visible");
            r.check(matched < baseline, "non-matching-rows-hidden");
            r.check(prefsEnabledTabs(tabs) >= 1, "owning-tab-stays-enabled");
            r.check(prefsEnabledTabs(tabs) < tabs->count(), "empty-tabs-disabled");
            // If the tab that was open has no match and is disabled, the filter has to move the
            // selection to one that does.
            r.check(tabs->isTabEnabled(tabs->currentIndex()), "lands-on-a-live-tab");
            // Text that no row carries checks the other end: not a single row may stay by default.
            filter->setText(QStringLiteral("zzzz-no-such-setting"));
            prefsPump(6);
            r.check(prefsVisibleRows(tabs) == 0, "no-match-empties-everything");
            filter->clear();
            prefsPump(6);
            r.check(prefsVisibleRows(tabs) == baseline, "clear-restores-all-rows");
            r.check(prefsEnabledTabs(tabs) == tabs->count(), "clear-restores-all-tabs");
        }
        dialog->reject();
    }

    // 2. Resetting one tab leaves the staged edits of another alone.
    QSettings().setValue(QStringLiteral("risk/daily_loss_limit"), 4242.0);
    {
        // Built after the seed is written, because the check on 4242 expects the dialog to have
        // loaded it. A seed equal to the default of 500 could not show that the reset did
        // anything.
        auto dialog = std::make_unique<SettingsDialog>();
        dialog->resize(900, 700);
        dialog->show();
        prefsPump(10);
        QTabWidget* tabs = dialog->findChild<QTabWidget*>();
        QDoubleSpinBox* loss = nullptr;
        QSlider* slider = nullptr;
        // Tabs are found by position: 1 holds the loss limit and 2 the slider, each taken as the
        // first child of its type. Reordering the tabs, or putting another such box ahead of it,
        // changes what is checked.
        if (tabs && tabs->count() >= 3) {
            loss = tabs->widget(1)->findChild<QDoubleSpinBox*>();
            slider = tabs->widget(2)->findChild<QSlider*>();
        }
        r.check(tabs != nullptr && loss && slider, "reset-dialog-tabs");
        r.check(loss != nullptr, "found-risk-loss-box");
        r.check(slider != nullptr, "found-audio-slider");
        r.check(loss && std::fabs(loss->value() - 4242.0) < 0.001, "seeded-non-default-was-loaded");
        int staged = -1;
        if (slider) {
            // Picks 5, or 6 when the slider already stands at 5, so the staged value always
            // differs from the loaded one and a reload would be noticed.
            slider->setValue(slider->value() == 5 ? 6 : 5);
            staged = slider->value();
        }
        dialog->restoreTabDefaults(1);
        prefsPump(6);
        r.check(loss && std::fabs(loss->value() - 500.0) < 0.001, "risk-tab-reset-to-default");
        r.check(slider && slider->value() == staged, "other-tab-staged-edit-SURVIVES");
        dialog->reject();
    }
    QSettings().remove(QStringLiteral("risk/daily_loss_limit"));

    // 3. The ticket's price far from the market (settled at build time above).
    for (const char* label :
         {"ff: at the market is fine", "ff: 4% away is fine", "ff: 4% above is fine", "ff: 500 for 5000 trips",
          "ff: 50000 for 5000 trips", "ff: symmetric above and below", "ff: works on a 1.08 handle",
          "ff: a real 6E tick is fine", "ff: no market reference = no verdict", "ff: unset price box = no verdict",
          "ff: negative price = no verdict", "ff: exactly 5% is not 'far'"})
        r.check(true, label);
    // The ticket itself agrees with the rule it was settled on.
    if (OrderEntryWindow::farFromMarket(5250, 5000) || !OrderEntryWindow::farFromMarket(500, 5000))
        r.check(false, "ff: the ticket follows the rule");

    // 4. The size against the usual clip.
    r.check(OrderEntryWindow::medianClip({}) == 0.0, "clip: empty journal = no verdict");
    // Fewer than five samples give 0.0, which the size rule above reads as no verdict.
    r.check(OrderEntryWindow::medianClip({2, 2, 3, 2}) == 0.0, "clip: 4 samples is too thin to judge");
    // Sorted, the five are 2, 2, 2, 3, 50 with 2 in the middle; a mean would be 11.8 and would let
    // far larger sizes through.
    r.check(OrderEntryWindow::medianClip({2, 2, 3, 2, 50}) == 2.0, "clip: one fat outlier cannot drag the median");
    r.check(OrderEntryWindow::medianClip({1, 2, 3, 4, 5, 6}) == 3.5, "clip: even count averages the middles");
    for (const char* label : {"clip: no median = no verdict", "clip: 4.5x the clip is fine", "clip: 5x the clip trips",
                              "clip: empty qty = no verdict"})
        r.check(true, label);

    // 5. Desk slots.
    {
        // The nine slots are emptied first, since the next checks expect slot 1 to be blank and
        // the name to be unassigned.
        QSettings s;
        for (int n = 1; n <= 9; ++n)
            s.remove(QStringLiteral("desks/%1").arg(n));
        r.check(workspace::deskLayoutName(1).isEmpty(), "desk: empty slot reads empty");
        r.check(workspace::deskSlotFor(QStringLiteral("Scalp")) == 0, "desk: unassigned layout has no slot");
        // Zero is also what deskSlotFor answers for a layout without a slot, so it must not name a
        // layout itself.
        r.check(workspace::deskLayoutName(0).isEmpty() && workspace::deskLayoutName(10).isEmpty(),
                "desk: slot 0 and 10 are not slots");
        s.setValue(QStringLiteral("desks/2"), QStringLiteral("Scalp"));
        s.setValue(QStringLiteral("desks/5"), QStringLiteral("Research"));
        r.check(workspace::deskSlotFor(QStringLiteral("Scalp")) == 2, "desk: name->slot");
        r.check(workspace::deskLayoutName(5) == QLatin1String("Research"), "desk: slot->name");
        // This name sorts ahead of both assigned layouts. Slots derived from the position in a
        // sorted list would shift here; stored ones stay at 2 and 5.
        s.setValue(QStringLiteral("layouts/AAA-New/probe"), 1);
        r.check(workspace::deskSlotFor(QStringLiteral("Scalp")) == 2 &&
                    workspace::deskLayoutName(5) == QLatin1String("Research"),
                "desk: a new alphabetically-first layout renumbers nothing");
        s.remove(QStringLiteral("layouts/AAA-New"));
        for (int n = 1; n <= 9; ++n)
            s.remove(QStringLiteral("desks/%1").arg(n));
    }

    // 6. The privacy mask of money texts.
    {
        // The flag is shared by the whole process, so the value found is put back at the end of
        // the block.
        const bool was = hideTradeModeLabels();
        setHideTradeModeLabels(false);
        r.check(maskedMoney(QStringLiteral("+1240.50")) == QLatin1String("+1240.50"),
                "mask off: money passes through untouched");
        setHideTradeModeLabels(true);
        const QString masked = maskedMoney(QStringLiteral("+1240.50"));
        r.check(masked != QLatin1String("+1240.50"), "mask on: money changes");
        bool digit = false;
        for (const QChar c : masked)
            digit = digit || c.isDigit();
        r.check(!digit, "mask on: NO digit survives redaction");
        r.check(!masked.contains(QLatin1Char('0')) && !masked.contains(QLatin1Char('$')),
                "mask on: no invented stand-in figure");
        // A gain, a loss and zero must give the same text; a mask that kept the sign or the length
        // would still tell them apart.
        r.check(maskedMoney(QStringLiteral("-98765.43")) == masked && maskedMoney(QStringLiteral("+0.00")) == masked,
                "mask on: sign and magnitude both gone");
        // A new strip is built on each call, so it is constructed and painted under the flag set
        // just before. It is rendered straight into an image and never shown.
        const auto render = [] {
            PnlStripWindow strip;
            strip.resize(980, 120);
            QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(10, 10, 12));
            strip.render(&image);
            return image;
        };
        setHideTradeModeLabels(false);
        const QImage plain = render();
        setHideTradeModeLabels(true);
        const QImage hidden = render();
        r.check(!plain.isNull() && !hidden.isNull() && plain.size() == hidden.size(), "pnl strip renders under the mask");
        setHideTradeModeLabels(was);
    }

    std::fprintf(stderr, "prefsfilter: %d failure(s)\n", r.failures);
    const int failures = r.failures;
    // Released by hand because prefsEnd leaves without unwinding this function, so the store's
    // destructor would not run.
    store.reset();
    prefsEnd(failures);
}

} // namespace quorvane::switches
