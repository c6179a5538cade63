// See GlibContextTurns.h.
#include "services/GlibContextTurns.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <algorithm>

#if QUORVANE_HAVE_GLIB
#include <glib.h>
#endif

namespace quorvane {

#if QUORVANE_HAVE_GLIB

struct GlibContextTurns::Polled {
    std::vector<GPollFD> fds;
};

namespace {
GMainContext* contextOf(void* context) { return static_cast<GMainContext*>(context); }
// One turns a thread's context at a time: two preparing and checking the same sources would
// each see half of what the other polled.
thread_local const GlibContextTurns* t_turning = nullptr;
} // namespace

GlibContextTurns::GlibContextTurns(QObject* parent) : QObject(parent), m_polled(std::make_unique<Polled>()) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || dispatcher->inherits("QEventDispatcherGlib") || t_turning)
        return;
    // The context an asynchronous glib call made on this thread answers through.
    GMainContext* context = g_main_context_ref_thread_default();
    if (!g_main_context_acquire(context)) {
        g_main_context_unref(context);
        return;
    }
    m_context = context;
    t_turning = this;
    m_timeout.setSingleShot(true);
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, &GlibContextTurns::turn);
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &GlibContextTurns::turn);
    turn();
}

GlibContextTurns::~GlibContextTurns() {
    m_notifiers.clear();
    if (GMainContext* context = contextOf(m_context)) {
        t_turning = nullptr;
        g_main_context_release(context);
        g_main_context_unref(context);
    }
}

// Dispatches what is ready, then waits on what the context would poll: a notifier per
// descriptor and its timeout. Run before each time the thread's loop blocks as well, since a
// source this thread attaches (an answer handed back on the thread that asked) wakes nobody: glib
// takes it that the context's owner is about to look anyway.
void GlibContextTurns::turn() {
    // A source's callback that turns a Qt loop of its own leaves the context to this turn.
    if (m_turning)
        return;
    m_turning = true;
    GMainContext* context = contextOf(m_context);
    // A bounded number of rounds: a source that is always ready must not hold the thread.
    for (int round = 0; round < 16 && g_main_context_iteration(context, FALSE); ++round)
        ++m_dispatches;
    prepare();
    m_turning = false;
}

void GlibContextTurns::prepare() {
    GMainContext* context = contextOf(m_context);
    gint priority = 0;
    const bool ready = g_main_context_prepare(context, &priority);
    std::vector<GPollFD>& fds = m_polled->fds;
    std::vector<GPollFD> was = fds;
    gint timeout = -1;
    fds.resize(std::max<size_t>(fds.size(), 4));
    gint count = g_main_context_query(context, priority, &timeout, fds.data(), gint(fds.size()));
    if (count > gint(fds.size())) {
        fds.resize(size_t(count));
        count = g_main_context_query(context, priority, &timeout, fds.data(), count);
    }
    fds.resize(size_t(count));
    const bool same = was.size() == fds.size() &&
                      std::equal(was.begin(), was.end(), fds.begin(), [](const GPollFD& a, const GPollFD& b) {
                          return a.fd == b.fd && a.events == b.events;
                      });
    if (!same) {
        m_notifiers.clear();
        for (const GPollFD& fd : fds) {
            const auto watch = [this, &fd](QSocketNotifier::Type type) {
                auto notifier = std::make_unique<QSocketNotifier>(fd.fd, type);
                connect(notifier.get(), &QSocketNotifier::activated, this, &GlibContextTurns::turn);
                m_notifiers.push_back(std::move(notifier));
            };
            if (fd.events & (G_IO_IN | G_IO_PRI | G_IO_HUP | G_IO_ERR))
                watch(QSocketNotifier::Read);
            if (fd.events & G_IO_OUT)
                watch(QSocketNotifier::Write);
        }
    }
    if (ready)
        m_timeout.start(0);
    else if (timeout >= 0)
        m_timeout.start(timeout);
    else
        m_timeout.stop();
}

GlibThreadContext::GlibThreadContext() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher && dispatcher->inherits("QEventDispatcherGlib"))
        return;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    m_context = context;
}

GlibThreadContext::~GlibThreadContext() {
    if (GMainContext* context = contextOf(m_context)) {
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }
}

#else

struct GlibContextTurns::Polled {};
GlibThreadContext::GlibThreadContext() = default;
GlibThreadContext::~GlibThreadContext() = default;

GlibContextTurns::GlibContextTurns(QObject* parent) : QObject(parent) {}
GlibContextTurns::~GlibContextTurns() = default;
void GlibContextTurns::prepare() {}
void GlibContextTurns::turn() {}

#endif

} // namespace quorvane
