// Thread-sanitizer view of Qt's cross-thread hand-offs.
//
// Qt here is not built with the thread sanitizer. Its mutexes wait on futexes directly and its
// atomics live in the compiled library, so the order they give is invisible: a value our code
// writes before posting to another thread and reads in the slot on that thread looks like a
// race. This unit is linked into the test executables and the application of the thread
// sanitizer build only, and tells the sanitizer where the hand-offs are:
//
//  - every signal emission releases on its sender; delivering a queued call acquires on the
//    sender it came from (queued connections, QThread's started/finished);
//  - posting an event, queueing a call (by name or functor), deleteLater and moveToThread
//    release on the receiver; delivering any event acquires on its receiver;
//  - a function handed to the thread pool acquires what its submitter released before it
//    runs;
//  - the slow paths of QMutex, taken under contention inside the library, release and
//    acquire on the mutex itself (the fast paths are inline, so already visible);
//  - QThread::quit and exit release on the thread object, which the thread acquires when it
//    emits finished; the thread releases again at its true end, after the deletions deferred
//    to it, and QThread::wait acquires what the thread released then;
//  - a connection's slot object (the functor or member pointer a connect or a single-shot
//    timer was given) is built by the connecting thread, then called, compared and freed by
//    whichever thread Qt picks, its lifetime counted by Qt's atomics. Each call, compare and
//    the free acquire what the connecting thread did up to the connect, and the free also
//    acquires the end of every call made through it. Calls are not ordered with each other.
//
// QUORVANE_TSAN_PLAIN_QT=1 in the environment turns every annotation off, to see what the
// sanitizer reports without them.
//
// The entry points called from our code are interposed: the executable defines the exported
// symbol and forwards to the library's one. Calls Qt makes to itself are bound inside the
// library and not seen here; those hand-offs are covered through the signal and event hooks.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QThreadStorage>
#include <QTimer>
#include <QtCore/private/qobject_p.h>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

// The dynamic-annotation entry points of the sanitizer runtime.
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
extern "C" void AnnotateIgnoreSyncBegin(const char* file, int line);
extern "C" void AnnotateIgnoreSyncEnd(const char* file, int line);

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace {

template <typename Fn>
Fn handOffReal(const char* mangled) {
    void* sym = dlsym(RTLD_NEXT, mangled);
    if (!sym) {
        std::fprintf(stderr, "thread-sanitizer hand-offs: %s not found in Qt\n", mangled);
        std::abort();
    }
    return reinterpret_cast<Fn>(sym);
}

const bool g_handOffsOn = qEnvironmentVariableIntValue("QUORVANE_TSAN_PLAIN_QT") == 0;

void handOffRelease(const void* key) {
    if (g_handOffsOn && key)
        __tsan_release(const_cast<void*>(key));
}

void handOffAcquire(const void* key) {
    if (g_handOffsOn && key)
        __tsan_acquire(const_cast<void*>(key));
}

// A thread's work does not end with its finished signal: Qt then runs the deletions that were
// deferred to the thread's end (objects connected to finished through deleteLater), and only
// after those may wait() return. The thread's own storage is torn down next, so a value kept
// there releases on the thread object once more when it is destroyed.
struct HandOffThreadEnd {
    explicit HandOffThreadEnd(QThread* t) : thread(t) {}
    ~HandOffThreadEnd() { handOffRelease(thread); }
    HandOffThreadEnd(const HandOffThreadEnd&) = delete;
    HandOffThreadEnd& operator=(const HandOffThreadEnd&) = delete;
    QThread* const thread;
};

QThreadStorage<HandOffThreadEnd*>& handOffThreadEnds() {
    static QThreadStorage<HandOffThreadEnd*> ends;
    return ends;
}

void handOffSignalBegin(QObject* sender, int, void**) {
    // A thread object's own signals (started, finished) are emitted on that thread as it
    // starts and ends: finished follows whatever asked it to quit.
    if (auto* thread = qobject_cast<QThread*>(sender)) {
        handOffAcquire(sender);
        if (thread == QThread::currentThread() && !handOffThreadEnds().hasLocalData())
            handOffThreadEnds().setLocalData(new HandOffThreadEnd(thread));
    }
    handOffRelease(sender);
}

bool handOffOnNotify(void** data) {
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (receiver)
        handOffAcquire(receiver);
    if (!event)
        return false;
    // Peeking at the event to find its sender is itself a read of memory the poster wrote
    // before any hand-off this side has acquired yet; only the acquire below orders it.
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    const QObject* sender =
        event->type() == QEvent::MetaCall ? static_cast<QAbstractMetaCallEvent*>(event)->sender() : nullptr;
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    if (sender)
        handOffAcquire(sender);
    return false; // observe only: the event is delivered as usual
}

// A queued connection builds its call event and copies the arguments after the emission
// began: releasing again when the emission ends covers that event too, for the signals of
// Qt's own threads (the network access thread's replies) as well as ours.
void handOffSignalEnd(QObject* sender, int) { handOffRelease(sender); }

QSignalSpyCallbackSet g_handOffSpies = {handOffSignalBegin, nullptr, handOffSignalEnd, nullptr};

struct HandOffInstaller {
    HandOffInstaller() {
        if (!g_handOffsOn)
            return;
        qt_register_signal_spy_callbacks(&g_handOffSpies);
        QInternal::registerCallback(QInternal::EventNotifyCallback, handOffOnNotify);
    }
};
const HandOffInstaller g_handOffInstaller;

// A function run elsewhere sees what its submitter did before handing it over. The key is a
// fixed address: reading one out of the wrapper would itself be a read before the hand-off.
char g_poolHandOff = 0;

std::function<void()> handOffWrap(std::function<void()> fn) {
    if (!fn || !g_handOffsOn)
        return fn;
    std::function<void()> wrapped = [fn = std::move(fn)] {
        handOffAcquire(&g_poolHandOff);
        fn();
    };
    handOffRelease(&g_poolHandOff); // after the wrapper is built: the pool thread reads it
    return wrapped;
}

// The event a call is posted in, and the argument copies in it, are written here and read
// and freed on the receiving thread, ordered only by Qt's own queue lock. Those writes are
// left out of the record, so the event starts with no history for the sanitizer. A call that
// runs right here (direct, or automatic on the receiver's own thread) keeps full checking.
struct HandOffPostScope {
    explicit HandOffPostScope(bool queued) : active(queued && g_handOffsOn) {
        if (active)
            AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    }
    ~HandOffPostScope() {
        if (active)
            AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    }
    HandOffPostScope(const HandOffPostScope&) = delete;
    HandOffPostScope& operator=(const HandOffPostScope&) = delete;
    const bool active;
};

bool handOffWillQueue(const QObject* receiver, Qt::ConnectionType type) {
    const auto kind = Qt::ConnectionType(type & 0xf);
    if (kind == Qt::DirectConnection)
        return false;
    if (kind == Qt::AutoConnection)
        return receiver && receiver->thread() != QThread::currentThread();
    return true;
}

// Slot objects: Qt calls one through the function pointer it holds, so that pointer is swapped
// for one that sees each call, compare and the free, and the original kept here by address.
using SlotImpl = void (*)(int which, QtPrivate::QSlotObjectBase* self, QObject* receiver, void** args, bool* ret);
constexpr int kSlotDestroy = 0; // QSlotObjectBase::Operation
constexpr int kSlotCall = 1;

// The pointer is the object's second field, after the reference count.
static_assert(sizeof(QtPrivate::QSlotObjectBase) == 2 * sizeof(void*), "unexpected slot object layout");
SlotImpl& slotImplField(QtPrivate::QSlotObjectBase* slot) {
    return *reinterpret_cast<SlotImpl*>(reinterpret_cast<char*>(slot) + sizeof(void*));
}

// The table is bookkeeping of this unit, not an order between the threads that use it: its
// lock and its memory are kept out of the sanitizer's view, or every slot call would seem to
// follow every other.
struct SlotImplTable {
    std::mutex lock;
    std::unordered_map<const void*, SlotImpl> impls;
};
SlotImplTable& slotImplTable() {
    static SlotImplTable table;
    return table;
}

struct HandOffBookkeeping {
    HandOffBookkeeping() {
        AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
        AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    }
    ~HandOffBookkeeping() {
        AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
        AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
    }
    HandOffBookkeeping(const HandOffBookkeeping&) = delete;
    HandOffBookkeeping& operator=(const HandOffBookkeeping&) = delete;
};

// The end of calls releases on a key of its own inside the object, so calls stay unordered
// with each other; the sanitizer forgets both keys when the object's memory is freed.
const void* slotCallsKey(const QtPrivate::QSlotObjectBase* slot) { return reinterpret_cast<const char*>(slot) + 1; }

void handOffSlotImpl(int which, QtPrivate::QSlotObjectBase* slot, QObject* receiver, void** args, bool* ret) {
    SlotImpl real = nullptr;
    {
        const HandOffBookkeeping quiet;
        SlotImplTable& table = slotImplTable();
        const std::lock_guard<std::mutex> held(table.lock);
        const auto found = table.impls.find(slot);
        if (found != table.impls.end()) {
            real = found->second;
            if (which == kSlotDestroy)
                table.impls.erase(found);
        }
    }
    if (!real) {
        std::fprintf(stderr, "thread-sanitizer hand-offs: slot object %p has no recorded function\n",
                     static_cast<void*>(slot));
        std::abort();
    }
    handOffAcquire(slot);
    if (which == kSlotDestroy)
        handOffAcquire(slotCallsKey(slot));
    real(which, slot, receiver, args, ret);
    if (which == kSlotCall)
        handOffRelease(slotCallsKey(slot));
}

// Called on the connecting thread once the slot object is built, before Qt may hand it on.
void handOffWatchSlot(QtPrivate::QSlotObjectBase* slot) {
    if (!slot || !g_handOffsOn)
        return;
    SlotImpl& field = slotImplField(slot);
    if (field == &handOffSlotImpl)
        return;
    {
        const HandOffBookkeeping quiet;
        SlotImplTable& table = slotImplTable();
        const std::lock_guard<std::mutex> held(table.lock);
        table.impls[slot] = field;
    }
    field = &handOffSlotImpl;
    handOffRelease(slot);
}

} // namespace

// --- Connection slot objects ---------------------------------------------------------------

QMetaObject::Connection QObject::connectImpl(const QObject* sender, void** signal, const QObject* receiver,
                                             void** slotPtr, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                             const int* types, const QMetaObject* senderMetaObject) {
    using Fn = QMetaObject::Connection (*)(const QObject*, void**, const QObject*, void**, QtPrivate::QSlotObjectBase*,
                                           Qt::ConnectionType, const int*, const QMetaObject*);
    static const auto real = handOffReal<Fn>(
        "_ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject");
    handOffWatchSlot(slot);
    return real(sender, signal, receiver, slotPtr, slot, type, types, senderMetaObject);
}

void QTimer::singleShotImpl(int msec, Qt::TimerType timerType, const QObject* receiver,
                            QtPrivate::QSlotObjectBase* slot) {
    static const auto real = handOffReal<void (*)(int, Qt::TimerType, const QObject*, QtPrivate::QSlotObjectBase*)>(
        "_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE");
    handOffWatchSlot(slot);
    real(msec, timerType, receiver, slot);
}

// --- QMutex slow paths ---------------------------------------------------------------------

void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT {
    static const auto real = handOffReal<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    real(this);
    handOffAcquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT {
    static const auto real = handOffReal<bool (*)(QBasicMutex*, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = real(this, timeout);
    if (locked)
        handOffAcquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept {
    static const auto real = handOffReal<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    handOffRelease(this);
    real(this);
}

// --- Posting to another thread -------------------------------------------------------------

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority) {
    static const auto real =
        handOffReal<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    handOffRelease(receiver);
    const HandOffPostScope posting(true);
    real(receiver, event, priority);
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret) {
    static const auto real = handOffReal<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    handOffRelease(object);
    const HandOffPostScope posting(handOffWillQueue(object, type));
    return real(object, slot, type, ret);
}

bool QMetaObject::invokeMethod(QObject* obj, const char* member, Qt::ConnectionType type, QGenericReturnArgument ret,
                               QGenericArgument a0, QGenericArgument a1, QGenericArgument a2, QGenericArgument a3,
                               QGenericArgument a4, QGenericArgument a5, QGenericArgument a6, QGenericArgument a7,
                               QGenericArgument a8, QGenericArgument a9) {
    using Fn = bool (*)(QObject*, const char*, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
                        QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                        QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
    static const auto real =
        handOffReal<Fn>("_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16"
                        "QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
    handOffRelease(obj);
    const HandOffPostScope posting(handOffWillQueue(obj, type));
    return real(obj, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

void QObject::deleteLater() {
    static const auto real = handOffReal<void (*)(QObject*)>("_ZN7QObject11deleteLaterEv");
    handOffRelease(this);
    real(this);
}

void QObject::moveToThread(QThread* target) {
    static const auto real = handOffReal<void (*)(QObject*, QThread*)>("_ZN7QObject12moveToThreadEP7QThread");
    handOffRelease(this);
    real(this, target);
}

// --- Thread pool and thread end ------------------------------------------------------------

QRunnable* QRunnable::create(std::function<void()> functionToRun) {
    static const auto real =
        handOffReal<QRunnable* (*)(std::function<void()>)>("_ZN9QRunnable6createESt8functionIFvvEE");
    return real(handOffWrap(std::move(functionToRun)));
}

void QThreadPool::start(std::function<void()> functionToRun, int priority) {
    static const auto real =
        handOffReal<void (*)(QThreadPool*, std::function<void()>, int)>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    real(this, handOffWrap(std::move(functionToRun)), priority);
}

bool QThreadPool::tryStart(std::function<void()> functionToRun) {
    static const auto real =
        handOffReal<bool (*)(QThreadPool*, std::function<void()>)>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    return real(this, handOffWrap(std::move(functionToRun)));
}

void QThread::quit() {
    static const auto real = handOffReal<void (*)(QThread*)>("_ZN7QThread4quitEv");
    handOffRelease(this);
    real(this);
}

void QThread::exit(int returnCode) {
    static const auto real = handOffReal<void (*)(QThread*, int)>("_ZN7QThread4exitEi");
    handOffRelease(this);
    real(this, returnCode);
}

bool QThread::wait(QDeadlineTimer deadline) {
    static const auto real = handOffReal<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = real(this, deadline);
    if (finished)
        handOffAcquire(this);
    return finished;
}
