// The per-thread store handles behind livesettings::value; see LiveSettings.h.
#include "core/LiveSettings.h"

#include "core/PreferenceReaders.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

namespace quorvane::livesettings {

namespace {

// Bumped when the store moves, so each thread reopens it at its new place on its next read.
std::atomic<quint64> g_storeMoves{0};

struct Handle {
    std::unique_ptr<QSettings> settings;
    quint64 moves = 0;
    QSettings::Format format = QSettings::NativeFormat;
    QString organization;
    QString application;
};

thread_local Handle t_handle;

bool stale(const Handle& h, quint64 moves) {
    return !h.settings || h.moves != moves || h.format != QSettings::defaultFormat() ||
           h.organization != QCoreApplication::organizationName() ||
           h.application != QCoreApplication::applicationName();
}

void open(Handle& h, quint64 moves) {
    h.settings = std::make_unique<QSettings>();
    h.moves = moves;
    h.format = QSettings::defaultFormat();
    h.organization = QCoreApplication::organizationName();
    h.application = QCoreApplication::applicationName();
}

// The event loop's thread only; thread-local so that it goes (writing what it still holds)
// before the settings library's own statics do.
thread_local Handle t_writer;

// A value read back from the file is text ("true", "3"): it holds a flag or a number written as
// such when it converts to the same.
bool holds(const QVariant& stored, const QVariant& value) {
    if (stored == value)
        return true;
    QVariant converted = stored;
    return stored.metaType() != value.metaType() && converted.convert(value.metaType()) && converted == value;
}

bool onLoopThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Keeps the writer's own request to write itself (a posted event, delivered by any loop that
// turns) while writes are held, and asks again once they are not.
class WriteHold : public QObject {
public:
    int holds = 0;
    bool kept = false;
    QPointer<QSettings> on;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (holds > 0 && watched == on && event->type() == QEvent::UpdateRequest) {
            kept = true;
            return true;
        }
        return false;
    }
};

WriteHold& writeHold() {
    static WriteHold hold;
    return hold;
}

} // namespace

const QSettings& store() {
    Handle& h = t_handle;
    const quint64 moves = g_storeMoves.load(std::memory_order_acquire);
    if (stale(h, moves))
        open(h, moves);
    return *h.settings;
}

QSettings& writer() {
    // Off the loop's thread no turn would write what it holds; write() and remove() serve there.
    Q_ASSERT(onLoopThread());
    Handle& h = t_writer;
    const quint64 moves = g_storeMoves.load(std::memory_order_acquire);
    if (stale(h, moves)) {
        // What the old handle still holds belongs to the store it was opened on.
        if (h.settings)
            h.settings->sync();
        open(h, moves);
        if (QCoreApplication* app = QCoreApplication::instance(); app && onLoopThread()) {
            QSettings* opened = h.settings.get();
            QObject::connect(app, &QCoreApplication::aboutToQuit, opened, [opened] { opened->sync(); });
        }
    }
    return *h.settings;
}

void write(const QString& key, const QVariant& value) {
    if (!onLoopThread()) {
        QSettings().setValue(key, value);
        return;
    }
    QSettings& w = writer();
    if (w.contains(key) && holds(w.value(key), value))
        return;
    w.setValue(key, value);
}

void remove(const QString& key) {
    if (!onLoopThread()) {
        QSettings().remove(key);
        return;
    }
    QSettings& w = writer();
    if (!w.contains(key)) {
        // A group of that name goes too.
        w.beginGroup(key);
        const bool anything = !w.allKeys().isEmpty();
        w.endGroup();
        if (!anything)
            return;
    }
    w.remove(key);
}

bool flushNow() {
    // Any handle's sync writes what every handle of the process set. A handle keeps its first
    // error for good, so the long-lived writer, refused once by a full disk, would say "not
    // written" for ever after; a handle of its own says whether this write reached the disk.
    QSettings own;
    own.sync();
    return own.status() == QSettings::NoError;
}

QVariant value(const QString& key, const QVariant& fallback) { return store().value(key, fallback); }

bool flag(const QString& key, bool fallback) { return prefs::storedFlag(store().value(key), fallback); }

NestedTurnsHoldWrites::NestedTurnsHoldWrites() {
    if (!QCoreApplication::instance() || !onLoopThread())
        return;
    WriteHold& hold = writeHold();
    QSettings* w = &writer();
    if (hold.on != w) {
        if (hold.on)
            hold.on->removeEventFilter(&hold);
        hold.on = w;
        w->installEventFilter(&hold);
    }
    ++hold.holds;
    m_holding = true;
}

NestedTurnsHoldWrites::~NestedTurnsHoldWrites() {
    if (!m_holding)
        return;
    WriteHold& hold = writeHold();
    if (--hold.holds > 0 || !hold.kept)
        return;
    hold.kept = false;
    if (hold.on)
        QCoreApplication::postEvent(hold.on, new QEvent(QEvent::UpdateRequest));
}

void pointUserStoreAt(const QString& iniFolder, const QString& nativeFolder) {
    if (onLoopThread() && t_writer.settings)
        t_writer.settings->sync();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, iniFolder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nativeFolder);
    g_storeMoves.fetch_add(1, std::memory_order_release);
}

void pointUserStoreAt(const QString& folder) { pointUserStoreAt(folder, folder); }

} // namespace quorvane::livesettings
