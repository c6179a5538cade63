// The gate in front of the docking library and the detached restore; see DockStateRestore.h.
#include "shell/workspace/DockStateRestore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <DockManager.h>
#include <DockWidget.h>

#include <algorithm>

#include "core/Logging.h"
#include "core/Translation.h"
#include "core/numtext.h"

namespace quorvane::workspace {

// Each screen's virtual geometry spans its whole virtual desktop, so monitors side by side count
// together. Three of 3840 px reach 11520 and give 46080, while two of 1920 px would give 15360 and
// are lifted to the floor of 30720.
int dockSizeBound() {
    int reach = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect all = s->virtualGeometry();
        reach = std::max({reach, all.width(), all.height()});
    }
    // Without a screen (a headless start) the bound of an 8K wall still applies.
    return std::max(4 * reach, 4 * 7680);
}

// The checks run from cheap to costly, and p.state is filled only at the end, so each early return
// leaves it empty. Callers tell "nothing stored" from "refused" by the refused flag.
PreparedDockState prepareDockState(const QByteArray& stored, const QString& who, bool repairWrappers) {
    PreparedDockState p;
    if (stored.isEmpty())
        return p;
    const std::string label = who.toStdString();
    // Tested before anything parses the bytes, so an oversized state costs no reading time. A
    // state of exactly the limit still passes.
    if (stored.size() > kMaxStoredDockStateBytes) {
        p.refused = true;
        p.reason = tr_("the saved panel layout is %1 MB, more than a layout can be (%2 MB)")
                       .arg(numtext::number(double(stored.size()) / (1024.0 * 1024.0), 'f', 1))
                       .arg(kMaxStoredDockStateBytes / (1024 * 1024));
        logFormatted(LogLevel::Warn, "{}: dock state of {} bytes refused (more than {}) — not applied", label,
                     stored.size(), kMaxStoredDockStateBytes);
        return p;
    }
    QByteArray state = stored;
    if (repairWrappers && !qEnvironmentVariableIsSet("QUORVANE_NO_DOCKSTATE_SANITIZE"))
        state = sanitizeDockStateBlob(state, &p.stats);
    DockStateSizesCheck sizes;
    const int bound = dockSizeBound();
    // Runs on the output of the wrapper repairs, so what is handed on has been checked in its
    // final form.
    state = repairDockStateSizes(state, bound, &sizes);
    if (!sizes.readable) {
        p.refused = true;
        p.reason = tr_("the saved panel layout cannot be read");
        logFormatted(LogLevel::Warn,
                     "{}: dock state of {} bytes refused (not a dock state that reads to its end, or splitters "
                     "nested deeper than {}) — not applied",
                     label, stored.size(), kMaxDockStateSplitterDepth);
        return p;
    }
    // Repaired sizes and refitted splitters are both logged and reported to the caller; dropped
    // repeats and strays only reach the log.
    if (sizes.repaired > 0) {
        p.sizesRepaired = sizes.repaired;
        logFormatted(LogLevel::Warn,
                     "{}: dock state repaired — {} of {} splitter size(s) were not whole numbers from 0 to {}", label,
                     sizes.repaired, sizes.entries, bound);
    }
    if (sizes.droppedRepeats > 0)
        logFormatted(LogLevel::Warn, "{}: dock state repaired — {} later mention(s) of a panel already placed dropped",
                     label, sizes.droppedRepeats);
    if (sizes.droppedStrays > 0)
        logFormatted(LogLevel::Warn,
                     "{}: dock state repaired — {} element(s) inside a panel area that name no panel dropped", label,
                     sizes.droppedStrays);
    if (sizes.refitted > 0) {
        p.splittersRefitted = sizes.refitted;
        logFormatted(LogLevel::Warn,
                     "{}: dock state repaired — {} splitter(s) listed a count or a number of sizes other than "
                     "the panels they hold, or no orientation",
                     label, sizes.refitted);
    }
    p.state = state;
    return p;
}

// Works in three timed steps: take the bodies out, let the library restore, put the bodies back.
// The bodies go back whether or not the restore succeeded, so its result is held in ok until the
// end.
bool restoreDockState(ads::CDockManager& manager, const QByteArray& state, bool detach, DockRestoreTimings* timings) {
    DockRestoreTimings local;
    DockRestoreTimings& t = timings ? *timings : local;
    t = DockRestoreTimings{};
    t.detached = detach;
    QElapsedTimer clock;
    clock.start();

    // Guarded pointers, because a dock or a body may be destroyed while the library rebuilds the
    // tree; the loop below then finds null instead of a dangling address.
    struct Detached {
        QPointer<ads::CDockWidget> dock;
        QPointer<QWidget> body;
        bool scrolled = false;
    };
    QList<Detached> bodies;
    QList<QPointer<QWidget>> standIns;
    if (detach) {
        for (ads::CDockWidget* d : manager.dockWidgetsMap()) {
            if (!d || !d->widget())
                continue;
            // A body the dock wrapped in a scroll area sits in its viewport, not in the dock.
            const bool scrolled = d->widget()->parentWidget() != d;
            QWidget* body = d->takeWidget();
            if (!body)
                continue;
            auto* standIn = new QWidget;
            d->setWidget(standIn, ads::CDockWidget::ForceNoScrollArea);
            standIns.append(standIn);
            bodies.append({d, body, scrolled});
        }
    }
    t.bodies = int(bodies.size());
    t.detachMs = clock.elapsed();
    const bool ok = manager.restoreState(state, 0);
    // The clock is never restarted, so earlier steps are subtracted: readings of 12, 50 and 60 ms
    // give 12 for detaching, 38 for restoring and 10 for reattaching.
    t.restoreMs = clock.elapsed() - t.detachMs;
    for (const Detached& b : bodies) {
        if (!b.body)
            continue;
        // The dock went during the restore and nothing else owns the body that was taken out of
        // it, so it is deleted here.
        if (!b.dock) {
            b.body->deleteLater();
            continue;
        }
        b.dock->setWidget(b.body, b.scrolled ? ads::CDockWidget::ForceScrollArea : ads::CDockWidget::ForceNoScrollArea);
    }
    // setWidget hands a replaced stand-in back without a parent; one a dock still holds (its
    // body went away meanwhile) is the dock's, and one whose dock went is gone with it.
    for (const QPointer<QWidget>& s : standIns)
        if (s && !s->parentWidget())
            delete s.data();
    t.reattachMs = clock.elapsed() - (t.detachMs + t.restoreMs);
    return ok;
}

} // namespace quorvane::workspace
