// Turns of glib's main context from a Qt event loop that is not glib's own. The keychain's
// library on Linux asks the secret service through glib and hands each answer to the calling
// thread's glib context; with Qt's own dispatcher running the thread, nothing turns that
// context, and a keychain job would never answer. While one of these lives, the context's
// sources run from the thread's Qt loop, woken by the context's own descriptors and timeouts.
#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class QSocketNotifier;

namespace quorvane {

class GlibContextTurns : public QObject {
    Q_OBJECT
public:
    // Does nothing where the thread's loop is glib's (it turns the context itself), where another
    // thread holds the context or another of these turns it here already, or where the build has
    // no glib.
    explicit GlibContextTurns(QObject* parent = nullptr);
    ~GlibContextTurns() override;
    GlibContextTurns(const GlibContextTurns&) = delete;
    GlibContextTurns& operator=(const GlibContextTurns&) = delete;

    // Whether this one turns the context.
    bool turnsTheContext() const { return m_context != nullptr; }
    // How many times it has dispatched the context's ready sources.
    int dispatches() const { return m_dispatches; }

private:
    struct Polled;
    void prepare();
    void turn();

    void* m_context = nullptr; // GMainContext
    std::unique_ptr<Polled> m_polled;
    std::vector<std::unique_ptr<QSocketNotifier>> m_notifiers;
    QTimer m_timeout;
    int m_dispatches = 0;
    bool m_turning = false;
};

// A glib context of the thread's own for as long as this lives, on a thread whose Qt loop is
// not glib's: asynchronous glib calls made there answer through it instead of through the
// process's default context, which the window thread may be turning for a job of its own.
// Does nothing where the loop is glib's (it gave the thread a context already) or without glib.
class GlibThreadContext {
public:
    GlibThreadContext();
    ~GlibThreadContext();
    GlibThreadContext(const GlibThreadContext&) = delete;
    GlibThreadContext& operator=(const GlibThreadContext&) = delete;

private:
    void* m_context = nullptr; // GMainContext
};

} // namespace quorvane
