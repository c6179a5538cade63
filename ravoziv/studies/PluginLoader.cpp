// Loading reads a library file once into a sealed in-memory copy, hashes that copy and opens
// exactly it, so the bytes the trust list vouched for are the bytes that run: a file swapped
// on disk between the check and the open changes nothing. A sentinel in the trust folder
// brackets opening and describing; a process that dies there quarantines the file at the next
// start instead of dying again.
#include "studies/PluginLoader.h"

#include "market/SteadyClock.h"

#include "studies/PluginGuard.h"
#include "studies/PluginSink.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "studies/StudyMarketFeed.h"
#include "studies/StudyRegistry.h"
#include "studies/StudyTrust.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::studies {
namespace {

const char kPluginPlatformRefusal[] =
    "Custom studies aren't available on this platform yet \u2014 I can't isolate a crash in one, and a study "
    "that takes the terminal down mid-session isn't a trade I'm willing to make for you.";

QString pluginFaultCode(uint64_t code) { return QStringLiteral("%1").arg(code & 0xffffffffu, 8, 16, QLatin1Char('0')); }

// The reason as the log reads it, and kept as its fixed English and values for a card to translate.
void pluginReason(LoadedPlugin& r, const char* format, const QStringList& args = {}) {
    r.reasonFormat = QString::fromUtf8(format);
    r.reasonArgs = args;
    r.message = pluginReasonText(r.reasonFormat, args);
}

// --- the sealed copy -------------------------------------------------------------------------

struct PluginSealed {
    int fd = -1;
    QString digest;
    QString error;
};

PluginSealed pluginSeal(const QString& path) {
    PluginSealed s;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        s.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return s;
    }
    const int fd = memfd_create("quorvane-study", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        s.error = QStringLiteral("cannot make a private copy of %1").arg(path);
        return s;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buf[1 << 16];
    for (;;) {
        const qint64 n = file.read(buf, sizeof buf);
        if (n < 0) {
            ::close(fd);
            s.error = QStringLiteral("cannot read %1").arg(path);
            return s;
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buf, n));
        qint64 off = 0;
        while (off < n) {
            const ssize_t w = ::write(fd, buf + off, static_cast<size_t>(n - off));
            if (w <= 0) {
                ::close(fd);
                s.error = QStringLiteral("cannot make a private copy of %1").arg(path);
                return s;
            }
            off += w;
        }
    }
    if (fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
        ::close(fd);
        s.error = QStringLiteral("cannot seal the private copy of %1").arg(path);
        return s;
    }
    s.fd = fd;
    s.digest = QString::fromLatin1(hash.result().toHex());
    return s;
}

std::function<void(const QString&)>& pluginLoadHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// --- health registry -------------------------------------------------------------------------

struct PluginHealthRegistry {
    std::mutex lock;
    std::vector<std::weak_ptr<PluginHealth>> records;
    // Apart from `lock`: a listener may take a snapshot of the records.
    std::mutex listenerLock;
    std::map<int, std::function<void()>> listeners;
    int nextToken = 1;
};

PluginHealthRegistry& pluginHealthRegistry() {
    static auto* r = new PluginHealthRegistry; // lives for the whole process
    return *r;
}

// --- the study type --------------------------------------------------------------------------

struct PluginLibrary {
    void* handle = nullptr;
    int fd = -1; // kept open: the name "/proc/self/fd/N" must never be reused for another copy
};

struct PluginFns {
    XqDescribeFn describe = nullptr;
    XqInputsFn inputs = nullptr;
    XqCreateFn create = nullptr;
    XqComputeFn compute = nullptr;
    XqDestroyFn destroy = nullptr;
    XqShutdownFn shutdown = nullptr;
};

struct PluginShared {
    std::shared_ptr<PluginLibrary> library;
    PluginFns fns;
    std::string typeId;
    std::string displayName;
    int target = 0;
    std::vector<InputSpec> inputs;
    std::vector<uint32_t> kinds;
    std::shared_ptr<PluginHealth> health;
};

// A call into a study's library that the watchdog may end: it holds a compute slot of the type
// for its length, and marks this thread's guarded calls as the type's.
class PluginWatched {
public:
    explicit PluginWatched(PluginHealth& health, bool destroying = false) {
        const int64_t startMs = std::max<int64_t>(steadyClockMs(), 1);
        for (PluginHealth::Compute& c : health.computes) {
            int64_t idle = 0;
            if (c.startMs.compare_exchange_strong(idle, startMs)) {
                m_slot = &c;
                break;
            }
        }
        if (m_slot) {
            m_slot->destroying.store(destroying ? 1 : 0);
            m_slot->frame.store(guard::currentFrame());
        }
        guard::setCallTag(&health);
    }
    ~PluginWatched() {
        guard::setCallTag(nullptr);
        if (m_slot) {
            m_slot->frame.store(nullptr);
            m_slot->startMs.store(0);
        }
    }
    PluginWatched(const PluginWatched&) = delete;
    PluginWatched& operator=(const PluginWatched&) = delete;

private:
    PluginHealth::Compute* m_slot = nullptr;
};

class PluginStudy final : public Study {
public:
    explicit PluginStudy(std::shared_ptr<const PluginShared> shared) : m_shared(std::move(shared)) {}
    ~PluginStudy() override {
        if (m_instance && !m_shared->health->faulted.load() && m_shared->fns.destroy) {
            // Runs wherever the chart lets the study go, the GUI thread included: one that never
            // returns is ended by the watchdog like a wedged compute.
            const PluginWatched watched(*m_shared->health, true);
            uint64_t fault = 0;
            xq_guard_destroy(m_shared->fns.destroy, m_instance, &fault);
        }
    }

    const char* typeId() const override { return m_shared->typeId.c_str(); }
    const char* displayName() const override { return m_shared->displayName.c_str(); }
    int defaultTarget() const override { return m_shared->target; }
    std::vector<InputSpec> inputs() const override { return m_shared->inputs; }
    void compute(const BarSeries& series, size_t index, StudyOutput& out) override;

private:
    void fault(StudyOutput& out, PluginFault why) {
        m_shared->health->fault.store(static_cast<uint32_t>(why));
        m_shared->health->faulted.store(1);
        out.clear();
        out.target = static_cast<uint8_t>(m_shared->target);
    }

    std::shared_ptr<const PluginShared> m_shared;
    void* m_instance = nullptr;
    uint32_t m_sequence = 0;
    std::vector<XqBar> m_bars;
    std::vector<XqInput> m_inputs;
    std::vector<std::string> m_keys;
    StudyMarketArena m_arena;
};

void PluginStudy::compute(const BarSeries& series, size_t index, StudyOutput& out) {
    out.clear();
    out.target = static_cast<uint8_t>(m_shared->target);
    PluginHealth& health = *m_shared->health;
    if (health.faulted.load())
        return;
    const PluginWatched watched(health);

    uint64_t faultCode = 0;
    if (!m_instance) {
        void* created = nullptr;
        if (xq_guard_create(m_shared->fns.create, &created, &faultCode) != 0 || !created) {
            health.fault.store(static_cast<uint32_t>(PluginFault::CreateFailed));
            health.faulted.store(1);
            return;
        }
        m_instance = created;
    }

    m_bars.resize(series.count);
    for (size_t i = 0; i < series.count; ++i) {
        const Bar& b = series.bars[i];
        m_bars[i] = XqBar{b.time,   b.open,      b.high,       b.low,        b.close, b.rawClose,
                          b.volume, b.buyVolume, b.sellVolume, b.climaxTier, 0};
    }
    XqSeries xs{};
    xs.size = sizeof xs;
    xs.bars = m_bars.data();
    xs.count = series.count;
    xs.tick_size = series.tickSize;

    const size_t n = m_shared->inputs.size();
    m_keys.resize(n);
    m_inputs.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const InputSpec& spec = m_shared->inputs[i];
        const InputValue v = input(spec.key);
        m_keys[i] = spec.key;
        XqInput& x = m_inputs[i];
        x = XqInput{};
        x.size = sizeof(XqInput);
        x.kind = m_shared->kinds[i];
        x.key = m_keys[i].c_str();
        x.real = v.realValue;
        switch (static_cast<InputKind>(x.kind)) {
        case InputKind::Int:
        case InputKind::Choice:
            x.ival = v.intValue;
            break;
        case InputKind::Bool:
            x.ival = v.boolValue ? 1 : 0;
            break;
        case InputKind::Source:
            x.ival = v.sourceValue;
            break;
        default:
            x.ival = 0;
            break;
        }
        x.color = v.colorValue;
    }

    XqSink sink;
    sink.live = kSinkLive;
    sink.sequence = ++m_sequence;
    sink.output = &out;
    sink.barCount = series.count;
    sink.arena = &m_arena;
    m_arena.begin();
    const int rc = xq_guard_compute(m_shared->fns.compute, m_instance, &xs, index, m_inputs.data(), static_cast<int>(n),
                                    &sink, &pluginSinkApi(), &faultCode);
    sink.live = 0;
    if (rc != 0) {
        fault(out, PluginFault::Crashed);
        return;
    }
    for (Subgraph& g : out.subgraphs) {
        if (g.values.size() >= series.count + kCanaryValues && !canaryIntact(g.values.data() + series.count)) {
            fault(out, PluginFault::WroteTooMany);
            return;
        }
    }
    for (Subgraph& g : out.subgraphs)
        if (g.values.size() >= series.count + kCanaryValues)
            g.values.resize(series.count);
}

InputSpec pluginTranslateInput(const XqInputSpec& x, uint32_t& kind) {
    InputSpec s;
    s.key = boundedPluginString(x.key);
    s.label = boundedPluginString(x.label);
    kind = x.type <= 5 ? x.type : 0;
    s.min = x.min;
    s.max = x.max;
    s.step = x.step;
    InputValue& d = s.defaultValue;
    d.kind = static_cast<InputKind>(kind);
    switch (kind) {
    case 0:
        d.intValue = x.def_i;
        break;
    case 1:
        d.realValue = x.def_r;
        break;
    case 2:
        d.boolValue = x.def_i != 0;
        break;
    case 3:
        d.intValue = x.def_i;
        if (x.choices && x.choice_count)
            for (uint32_t i = 0; i < std::min<uint32_t>(x.choice_count, 64); ++i)
                s.choices.push_back(boundedPluginString(x.choices[i]));
        break;
    case 4:
        d.colorValue = x.def_color;
        break;
    case 5:
        d.sourceValue = static_cast<uint8_t>(x.def_i & 0xff);
        break;
    }
    return s;
}

// --- asking a library what it is ----------------------------------------------------------

// How long a library may take to give its version, its description and its inputs: a few lines
// of code that return constants, so anything near this is a library that will never answer.
constexpr std::chrono::milliseconds kPluginAnswerLimit{5000};
// After the interrupt, how long the unwinding may take before the call is left where it is.
constexpr std::chrono::milliseconds kPluginUnwindLimit{1000};

// What the helper thread learns, owned jointly with it: a thread left stuck in the library keeps
// it alive, so nothing it writes later lands in memory the loader has moved on from.
struct PluginIntroduction {
    enum Step : int { Version, Describe, Inputs };
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false; // under `lock`
    bool answered = false; // the loader's verdict; the fields below are read only then
    std::atomic<int> step{Version};
    void* frame = nullptr; // under `lock`
    bool abiFaulted = false;
    bool describeFaulted = false;
    bool inputsFaulted = false;
    uint64_t fault = 0;
    int version = 0;
    XqStudyDesc desc{};
    std::string typeId;
    std::vector<XqInputSpec> specs;
    int count = 0;
};

// Kept as the reason in the quarantine list, so each reads the same in the trader's language at
// every later start.
const char* pluginStuckReason(int step) {
    return step == PluginIntroduction::Inputs ? "it did not answer within 5 s while listing its inputs"
                                              : "it did not answer within 5 s while describing itself";
}

void pluginIntroduceSteps(PluginIntroduction& in, XqAbiVersionFn abi, const PluginFns& fns, bool complete) {
    uint64_t fault = 0;
    if (xq_guard_abi_version(abi, &in.version, &fault) != 0) {
        in.abiFaulted = true;
        in.fault = fault;
        return;
    }
    if (in.version != QUORVANE_STUDY_ABI_VERSION || !complete)
        return;
    in.step.store(PluginIntroduction::Describe);
    in.desc.size = sizeof in.desc;
    if (xq_guard_describe(fns.describe, &in.desc, &fault) != 0) {
        in.describeFaulted = true;
        in.fault = fault;
        return;
    }
    in.typeId = boundedPluginString(in.desc.type_id);
    if (in.typeId.empty())
        return;
    in.step.store(PluginIntroduction::Inputs);
    in.specs.resize(64);
    for (XqInputSpec& spec : in.specs)
        spec.size = sizeof(XqInputSpec);
    if (xq_guard_inputs(fns.inputs, in.specs.data(), 64, &in.count, &fault) != 0)
        in.inputsFaulted = true;
}

// Asks the library for its version, description and inputs on a thread of its own, so a library
// that never answers costs the start its time limit instead of the terminal: past the limit the
// guarded call is interrupted, and one that cannot be (it blocks signals, or is stuck in the
// kernel) is left on its detached thread for the rest of the process. The library is never
// unmapped, so that thread never runs into freed code.
std::shared_ptr<const PluginIntroduction> pluginIntroduce(XqAbiVersionFn abi, const PluginFns& fns, bool complete) {
    auto in = std::make_shared<PluginIntroduction>();
    std::thread([in, abi, fns, complete] {
        guard::setCallTag(in.get());
        {
            std::lock_guard lock(in->lock);
            in->frame = guard::currentFrame();
        }
        pluginIntroduceSteps(*in, abi, fns, complete);
        guard::setCallTag(nullptr);
        {
            std::lock_guard lock(in->lock);
            in->finished = true;
        }
        in->ended.notify_all();
    }).detach();
    std::unique_lock lock(in->lock);
    const auto done = [&in] { return in->finished; };
    if (in->ended.wait_for(lock, kPluginAnswerLimit, done)) {
        in->answered = true;
        return in;
    }
    void* frame = in->frame;
    lock.unlock();
    if (frame)
        guard::interrupt(frame, in.get());
    lock.lock();
    // Unwound or not, it did not answer in time; the wait only spares a thread when it can.
    in->ended.wait_for(lock, kPluginUnwindLimit, done);
    return in;
}

LoadedPlugin pluginLoadSealed(StudyRegistry& registry, const QString& path, bool replace, PluginSealed sealed) {
    LoadedPlugin r;
    r.path = path;
    r.digest = sealed.digest;
    auto refuse = [&](const char* format, const QStringList& args = {}) {
        r.loaded = false;
        pluginReason(r, format, args);
        return r;
    };

    StudyTrust& trust = StudyTrust::instance();
    trust.beginLoad(sealed.digest, path);
    struct PluginSentinelEnd {
        StudyTrust& t;
        ~PluginSentinelEnd() { t.endLoad(); }
    } sentinelEnd{trust};

    guard::install();
    if (pluginLoadHook())
        pluginLoadHook()(path);
    const QByteArray procPath = QByteArray("/proc/self/fd/") + QByteArray::number(sealed.fd);
    void* handle = dlopen(procPath.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* err = dlerror();
        ::close(sealed.fd);
        r.message =
            QString::fromLocal8Bit(err ? err : "cannot open library").replace(QString::fromLatin1(procPath), path);
        return r;
    }
    auto library = std::make_shared<PluginLibrary>();
    library->handle = handle;
    library->fd = sealed.fd;
    auto unload = [&] { dlclose(handle); };

    auto abi = reinterpret_cast<XqAbiVersionFn>(dlsym(handle, "quorvane_study_v1_abi_version"));
    if (!abi) {
        unload();
        return refuse("missing abi_version export");
    }
    PluginFns fns;
    fns.describe = reinterpret_cast<XqDescribeFn>(dlsym(handle, "quorvane_study_v1_describe"));
    fns.inputs = reinterpret_cast<XqInputsFn>(dlsym(handle, "quorvane_study_v1_inputs"));
    fns.create = reinterpret_cast<XqCreateFn>(dlsym(handle, "quorvane_study_v1_create"));
    fns.compute = reinterpret_cast<XqComputeFn>(dlsym(handle, "quorvane_study_v1_compute"));
    fns.destroy = reinterpret_cast<XqDestroyFn>(dlsym(handle, "quorvane_study_v1_destroy"));
    fns.shutdown = reinterpret_cast<XqShutdownFn>(dlsym(handle, "quorvane_study_v1_shutdown"));
    const bool complete = fns.describe && fns.inputs && fns.create && fns.compute;

    const std::shared_ptr<const PluginIntroduction> intro = pluginIntroduce(abi, fns, complete);
    if (!intro->answered) {
        // Held back for good, not only for this start: a library that wedges the loader once does
        // so every time, and the trader says when it may try again (by trusting it again).
        unload();
        const QString why = QString::fromUtf8(pluginStuckReason(intro->step.load()));
        StudyTrust::instance().quarantine(sealed.digest, why);
        r.quarantined = true;
        pluginReason(r, kPluginHeld, {why});
        return r;
    }
    if (intro->abiFaulted) {
        unload();
        return refuse("abi_version faulted (SEH 0x%1)", {pluginFaultCode(intro->fault)});
    }
    if (intro->version != QUORVANE_STUDY_ABI_VERSION) {
        qWarning("study plugin version mismatch: plugin=%d host=%d", intro->version, QUORVANE_STUDY_ABI_VERSION);
        unload();
        return refuse("This plugin was built for a different app version and can't be loaded.");
    }
    if (!complete) {
        unload();
        return refuse("missing required export(s)");
    }
    if (intro->describeFaulted) {
        unload();
        return refuse("describe faulted (SEH 0x%1)", {pluginFaultCode(intro->fault)});
    }
    const XqStudyDesc& desc = intro->desc;
    const std::string& typeId = intro->typeId;
    const std::string displayName = boundedPluginString(desc.display_name);
    std::string category = boundedPluginString(desc.category);
    if (typeId.empty()) {
        unload();
        return refuse("empty type_id");
    }
    if (intro->inputsFaulted) {
        unload();
        return refuse("inputs faulted");
    }
    const std::vector<XqInputSpec>& specs = intro->specs;
    int count = intro->count;
    count = std::clamp(count, 0, 64);

    auto shared = std::make_shared<PluginShared>();
    shared->library = library;
    shared->fns = fns;
    shared->typeId = typeId;
    shared->displayName = displayName;
    shared->target = desc.target != XQ_TARGET_OVERLAY ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        uint32_t kind = 0;
        shared->inputs.push_back(pluginTranslateInput(specs[static_cast<size_t>(i)], kind));
        shared->kinds.push_back(kind);
    }
    shared->health = std::make_shared<PluginHealth>();
    shared->health->typeId = typeId;
    {
        PluginHealthRegistry& hr = pluginHealthRegistry();
        {
            std::lock_guard lock(hr.lock);
            hr.records.push_back(shared->health);
        }
        std::lock_guard lock(hr.listenerLock);
        for (const auto& [token, listener] : hr.listeners)
            listener();
    }

    StudyMeta meta;
    meta.typeId = typeId;
    meta.displayName = displayName;
    meta.category = category.empty() ? std::string("Plugin") : category;
    std::shared_ptr<const PluginShared> frozen = shared;
    meta.factory = [frozen]() -> std::unique_ptr<Study> { return std::make_unique<PluginStudy>(frozen); };
    meta.replaceable = true;
    const bool registered = registry.registerStudy(std::move(meta), replace);
    r.typeId = QString::fromStdString(typeId);
    r.displayName = QString::fromStdString(displayName);
    r.loaded = registered;
    if (registered)
        StudyMarketFeed::instance().openGate();
    else
        pluginReason(r, "typeId '%1' already registered (built-in wins)", {r.typeId});
    return r;
}

// The application's own folder is loaded without the trust list because only whoever installed
// the terminal can change it. Where that does not hold (the file, its folder or a folder above
// them owned by another account or writable by others; a link followed to where it leads) anyone
// could drop or change a library there, so it is asked of the trust list like the trader's own
// folder. Returns the first such path, or an empty string. A folder above may be shared when it
// is sticky (as /tmp is): only the owner of what lies in it can then move or replace it.
QString pluginOpenToOthers(const QString& path) {
    const auto exposed = [](const QString& p, bool above) {
        struct stat st {};
        if (::stat(QFile::encodeName(p).constData(), &st) != 0)
            return true;
        if (st.st_uid != 0 && st.st_uid != ::geteuid())
            return true;
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
            return false;
        return !(above && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX));
    };
    const auto chain = [&exposed](const QString& folder) -> QString {
        if (exposed(folder, false))
            return folder;
        for (QDir up(folder); !up.isRoot() && up.cdUp();)
            if (exposed(up.absolutePath(), true))
                return up.absolutePath();
        return {};
    };
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    const QString listed = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (real.isEmpty() || listed.isEmpty())
        return path;
    if (exposed(real, false))
        return real;
    const QString where = chain(QFileInfo(real).absolutePath());
    return where.isEmpty() ? chain(listed) : where;
}

} // namespace

void setPluginLoadHookForTest(std::function<void(const QString& path)> hook) { pluginLoadHook() = std::move(hook); }

QString defaultPluginDir() {
    const QByteArray env = qgetenv("QUORVANE_STUDIES_DIR");
    QString dir = !env.isEmpty() ? QString::fromLocal8Bit(env)
                                 : QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                       .filePath(QStringLiteral("studies"));
    QDir().mkpath(dir);
    return QFileInfo(dir).absoluteFilePath();
}

QString pluginReasonText(const QString& format, const QStringList& args) {
    // One pass, so a value that holds a "%2" of its own (a path) is never filled in again.
    switch (args.size()) {
    case 0:
        return format;
    case 1:
        return format.arg(args[0]);
    default:
        return format.arg(args[0], args[1]);
    }
}

QString systemPluginDir(const QString& resourceDir) { return QDir(resourceDir).filePath(QStringLiteral("studies")); }

LoadedPlugin loadStudyPluginFile(StudyRegistry& registry, const QString& path, bool replace) {
    LoadedPlugin r;
    r.path = path;
    if (xq_guard_has_seh() == 0) {
        pluginReason(r, kPluginPlatformRefusal);
        return r;
    }
    PluginSealed sealed = pluginSeal(path);
    if (sealed.fd < 0) {
        r.message = sealed.error;
        return r;
    }
    r.digest = sealed.digest;
    const QString held = StudyTrust::instance().quarantineReason(sealed.digest);
    if (!held.isEmpty()) {
        ::close(sealed.fd);
        r.quarantined = true;
        pluginReason(r, kPluginHeld, {held});
        return r;
    }
    return pluginLoadSealed(registry, path, replace, sealed);
}

LoadedPlugin admitStudyPluginFile(StudyRegistry& registry, const QString& path) {
    StudyTrust& trust = StudyTrust::instance();
    // The user's explicit admission lifts an earlier quarantine of these bytes; the digest is
    // trusted only after the library loaded.
    const QString digest = StudyTrust::fileSha256(path);
    const QString held = trust.quarantineReason(digest);
    if (!held.isEmpty())
        trust.clearQuarantine(digest);
    LoadedPlugin r = loadStudyPluginFile(registry, path, true);
    if (r.loaded)
        r.trustUnsaved = !trust.trustDigest(r.digest).written;
    return r;
}

std::vector<LoadedPlugin> loadStudyPlugins(StudyRegistry& registry, const QString& folder, bool enforceTrust) {
    std::vector<LoadedPlugin> out;
    QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.so")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    StudyTrust& trust = StudyTrust::instance();
    for (const QFileInfo& fi : files) {
        const QString path = fi.absoluteFilePath();
        const QString openTo = enforceTrust ? QString() : pluginOpenToOthers(path);
        if (!enforceTrust && openTo.isEmpty()) {
            out.push_back(loadStudyPluginFile(registry, path, false));
            continue;
        }
        LoadedPlugin r;
        r.path = path;
        r.openToOthers = openTo;
        const auto untrusted = [&] {
            r.quarantined = true;
            if (!openTo.isEmpty())
                pluginReason(r, "untrusted (%1 can be changed by other users) \u2014 blocked", {openTo});
            else if (!trust.unreadableReason().isEmpty())
                pluginReason(r, "untrusted (the trust list %1 could not be read: %2) \u2014 blocked",
                             {trust.manifestPath(), trust.unreadableReason()});
            else
                pluginReason(r, kPluginUntrusted);
        };
        if (xq_guard_has_seh() == 0) {
            // The trust check still comes first, so an untrusted file is reported as such.
            if (!trust.isTrusted(path))
                untrusted();
            else
                pluginReason(r, kPluginPlatformRefusal);
            out.push_back(r);
            continue;
        }
        PluginSealed sealed = pluginSeal(path);
        if (sealed.fd < 0) {
            r.message = sealed.error;
            out.push_back(r);
            continue;
        }
        r.digest = sealed.digest;
        const QString held = trust.quarantineReason(sealed.digest);
        if (!held.isEmpty() || !trust.isDigestTrusted(sealed.digest)) {
            ::close(sealed.fd);
            if (held.isEmpty()) {
                untrusted();
            } else {
                r.quarantined = true;
                pluginReason(r, kPluginHeld, {held});
            }
            out.push_back(r);
            continue;
        }
        out.push_back(pluginLoadSealed(registry, path, false, sealed));
    }
    return out;
}

int promotePendingStudyPlugins(const QString& folder) {
    QDir dir(folder);
    int moved = 0;
    const QFileInfoList pending =
        dir.entryInfoList({QStringLiteral("*.so.pending")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : pending) {
        const QString from = fi.absoluteFilePath();
        // Only a build the user's own compiler produced (and so trusted) replaces a library.
        if (!StudyTrust::instance().isTrusted(from))
            continue;
        const QString to = from.left(from.size() - 8);
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
            ++moved;
    }
    return moved;
}

void cleanStudySessionCache(const QString& folder) {
    QDir(QDir(folder).filePath(QStringLiteral("_session"))).removeRecursively();
}

std::vector<std::shared_ptr<PluginHealth>> snapshotPluginHealth() {
    PluginHealthRegistry& hr = pluginHealthRegistry();
    std::lock_guard lock(hr.lock);
    std::vector<std::shared_ptr<PluginHealth>> out;
    std::vector<std::weak_ptr<PluginHealth>> keep;
    for (auto& w : hr.records) {
        if (auto s = w.lock()) {
            out.push_back(s);
            keep.push_back(w);
        }
    }
    hr.records.swap(keep);
    return out;
}

int addPluginHealthListener(std::function<void()> listener) {
    PluginHealthRegistry& hr = pluginHealthRegistry();
    std::lock_guard lock(hr.listenerLock);
    const int token = hr.nextToken++;
    hr.listeners.emplace(token, std::move(listener));
    return token;
}

void removePluginHealthListener(int token) {
    PluginHealthRegistry& hr = pluginHealthRegistry();
    std::lock_guard lock(hr.listenerLock);
    hr.listeners.erase(token);
}

int testPluginCycle(const QString& paths) {
    int failures = 0;
    auto fail = [&](const char* message) {
        std::fprintf(stderr, "PLUGINTEST FAIL: %s\n", message);
        ++failures;
    };
    const QStringList parts = paths.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        fail("need two dll paths 'v1;v2'");
        return failures;
    }
    StudyRegistry& registry = StudyRegistry::instance();
    const LoadedPlugin v1 = loadStudyPluginFile(registry, parts[0], true);
    if (!v1.loaded) {
        fail("v1 load failed");
        return failures;
    }
    StudyManager manager;
    const uint64_t first = manager.add(v1.typeId.toStdString());
    if (first == 0) {
        fail("add v1 failed");
        return failures;
    }
    std::vector<Bar> bars(300);
    for (int i = 0; i < 300; ++i) {
        const double b = 5000 + 25 * std::sin(0.1 * i) + 0.05 * i;
        const double v = 100 + 10 * (i % 7);
        bars[static_cast<size_t>(i)] =
            Bar{1700000000 + 60LL * i, b, b + 2, b - 2, b + 1, b + 1, v, 0.6 * v, 0.4 * v, 0};
    }
    BarSeries series;
    series.bars = bars.data();
    series.count = bars.size();
    series.tickSize = 0.25;
    auto valueOf = [&](uint64_t id, double& value) {
        const StudyInstance* inst = manager.find(id);
        if (!inst || inst->output.subgraphs.empty() || inst->output.subgraphs[0].values.size() != 300)
            return false;
        value = inst->output.subgraphs[0].values[250];
        return value > 0;
    };
    manager.computeAll(series, true);
    double a = 0;
    if (!valueOf(first, a))
        fail("v1 compute produced no value");
    const LoadedPlugin v2 = loadStudyPluginFile(registry, parts[1], true);
    if (!v2.loaded || v2.typeId != v1.typeId)
        fail("v2 hot-swap failed");
    manager.computeAll(series, true);
    double old = 0;
    if (!valueOf(first, old))
        fail("old-instance compute after hot-swap failed");
    manager.remove(first);
    const uint64_t second = manager.add(v1.typeId.toStdString());
    if (second == 0) {
        fail("re-add after swap failed");
        return failures;
    }
    if (manager.instances.size() != 1)
        fail("reload stacked a duplicate instance");
    manager.computeAll(series, true);
    double b = 0;
    if (!valueOf(second, b))
        fail("v2 compute produced no value");
    else if (std::abs(b - 2 * a) > std::max(std::abs(a), 1.0) * 1e-9)
        fail("v2 output does not reflect the recompiled code (expected exactly 2x)");
    const LoadedPlugin again = loadStudyPluginFile(registry, parts[0], true);
    if (!again.loaded) {
        fail("v1 re-swap failed");
    } else {
        manager.computeAll(series, true);
        double c = 0;
        if (!valueOf(second, c))
            fail("old-v2-instance compute after re-swap failed");
    }
    std::vector<StudyConfigItem> config = manager.snapshotConfig();
    std::vector<StudyComputed> results = computeStudyOutputs(config, series);
    if (results.size() != 1 || results[0].output.subgraphs.empty() ||
        results[0].output.subgraphs[0].values.size() != 300)
        fail("worker-path computeStudyOutputs failed for the plugin");
    if (failures == 0)
        std::fprintf(stdout, "PLUGINTEST PASSED\n");
    return failures;
}

} // namespace quorvane::studies
