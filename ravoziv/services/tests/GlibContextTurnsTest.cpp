// Glib's context turned from Qt's own event loop: what the keychain's library hands back through
// it (a source attached by the thread that asked, one attached from its worker thread, a timeout)
// runs on the asking thread while a GlibContextTurns lives there.
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "services/GlibContextTurns.h"

#if QUORVANE_HAVE_GLIB
#include <glib.h>

using namespace quorvane;

namespace {

struct Ran {
    QEventLoop* loop = nullptr;
    Qt::HANDLE owner = nullptr;
    bool ran = false;
    bool onTheOwner = false;
};

gboolean noteRun(gpointer data) {
    auto* ran = static_cast<Ran*>(data);
    // Too late: its case has ended.
    if (!ran->loop)
        return G_SOURCE_REMOVE;
    ran->ran = true;
    ran->onTheOwner = QThread::currentThreadId() == ran->owner;
    ran->loop->quit();
    return G_SOURCE_REMOVE;
}

void attach(GSource* source, GMainContext* context, Ran* ran) {
    g_source_set_callback(source, noteRun, ran, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
}

enum class From { ThisThreadWhileWaiting, AnotherThread, ATimeout };

} // namespace

TEST(GlibContextTurns, TheContextsSourcesRunOnQtsOwnLoopFromThisThreadAnotherAndATimeout) {
    // A thread of Qt's own loop, whatever loop the test kit gave the application's thread.
    const bool hadNoGlib = qEnvironmentVariableIsSet("QT_NO_GLIB");
    const QByteArray noGlib = qgetenv("QT_NO_GLIB");
    qputenv("QT_NO_GLIB", "1");
    struct Case {
        const char* what;
        From from;
        bool turned = false;
        Ran ran;
    };
    Case cases[] = {
        // glib wakes nobody for a source the context's owner attaches itself: the loop must look
        // before it blocks.
        {"attached on this thread while the turns wait", From::ThisThreadWhileWaiting},
        {"attached from another thread", From::AnotherThread},
        {"a timeout", From::ATimeout},
    };
    bool qtsOwn = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        qtsOwn = !QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib");
        // The context a glib call made on this thread answers through.
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        for (Case& c : cases) {
            QEventLoop loop;
            c.ran.loop = &loop;
            c.ran.owner = QThread::currentThreadId();
            const GlibContextTurns turns;
            c.turned = turns.turnsTheContext();
            std::thread worker;
            switch (c.from) {
            case From::ThisThreadWhileWaiting:
                QTimer::singleShot(0, &loop, [&] { attach(g_idle_source_new(), context, &c.ran); });
                break;
            case From::AnotherThread:
                worker = std::thread([&] { attach(g_idle_source_new(), context, &c.ran); });
                break;
            case From::ATimeout:
                attach(g_timeout_source_new(30), context, &c.ran);
                break;
            }
            // Bounds a source that never runs; the case then fails.
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
            c.ran.loop = nullptr;
            if (worker.joinable())
                worker.join();
            // What did not run is not left behind for the next case.
            while (g_main_context_iteration(context, FALSE)) {
            }
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }));
    thread->start();
    thread->wait();
    if (hadNoGlib)
        qputenv("QT_NO_GLIB", noGlib);
    else
        qunsetenv("QT_NO_GLIB");

    ASSERT_TRUE(qtsOwn);
    for (const Case& c : cases) {
        EXPECT_TRUE(c.turned) << c.what;
        EXPECT_TRUE(c.ran.ran) << c.what;
        EXPECT_TRUE(c.ran.onTheOwner) << c.what;
    }
}

#endif
