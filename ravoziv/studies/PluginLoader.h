// Custom studies as native libraries: finding them, checking their trust and interface
// version, registering a study type per library, and the health records the watchdog reads.
// Every call into a library goes through the crash guards, so a library that faults is
// refused or switched off while the terminal goes on.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvane::studies {

class StudyRegistry;

// What a file held back only for not being on the trust list reads; a file held for another
// reason (a folder others can change, a trust list that could not be read) says that instead.
inline constexpr char kPluginUntrusted[] = "untrusted (not built by you) \u2014 blocked";
// What a file held back for what it did (a load that never finished) reads, its reason put in.
inline constexpr char kPluginHeld[] = "quarantined: %1";

struct LoadedPlugin {
    QString path;
    QString typeId;
    QString displayName;
    bool loaded = false;
    bool quarantined = false;
    QString message;
    // `message` as its fixed English and the values put into it, so a card can show it in the
    // trader's language while the log keeps the English; an empty format leaves `message` as the
    // system said it (a loader error).
    QString reasonFormat;
    QStringList reasonArgs;
    // The file, or a folder holding it, that other users can change, when that is why a file of
    // the application's own folder was asked of the trust list: trusting it would still load what
    // someone else can swap.
    QString openToOthers;
    QString digest; // SHA-256 of the exact bytes that were (or would have been) loaded
    // An admitted file whose trust the list on disk could not take: it runs now and is blocked
    // again at the next start.
    bool trustUnsaved = false;
};

// Why a plug-in study type was switched off, so the trader can be told in words.
enum class PluginFault : uint32_t {
    None = 0,
    CreateFailed, // its create faulted or made no instance
    Crashed,      // its compute faulted
    WroteTooMany, // its compute wrote past the values of an output
    Wedged,       // its compute ran past the watchdog's limit
    DestroyHung,  // its destroy (a chart letting a study go) ran past the watchdog's limit
};

// Shared by a loaded study type and every study made from it.
struct PluginHealth {
    std::atomic<uint32_t> faulted{0};
    // Stored before `faulted` is set: why it was set.
    std::atomic<uint32_t> fault{0};
    // Set once the trader has been told of the fault (the watchdog tells).
    std::atomic<uint32_t> told{0};
    std::string typeId;
    // One running compute of the type. Each compute has a slot of its own: with one start shared
    // by all, a chart whose compute ends would clear the start of another that is wedged on a
    // pool thread, and the watchdog would never see it.
    struct Compute {
        // On the steady clock (0: free): set back an hour, the wall clock would let a wedged
        // compute hold the chart for that hour; set forward, it would switch off a healthy one.
        std::atomic<int64_t> startMs{0};
        // The guard frame of the computing thread, so the watchdog can interrupt it on any thread.
        std::atomic<void*> frame{nullptr};
        // Set while the call is a destroy: the trader is told the study hung while closing, not
        // while computing.
        std::atomic<uint32_t> destroying{0};
    };
    // Computes of one type at once beyond this many run unwatched.
    static constexpr int kComputes = 16;
    Compute computes[kComputes];
};

// A reason's fixed text (English or translated) with its values put in; at most two values.
QString pluginReasonText(const QString& format, const QStringList& args);

QString defaultPluginDir();
// The "studies" folder under the application's resource folder; never created.
QString systemPluginDir(const QString& resourceDir);

std::vector<LoadedPlugin> loadStudyPlugins(StudyRegistry& registry, const QString& folder, bool enforceTrust);
LoadedPlugin loadStudyPluginFile(StudyRegistry& registry, const QString& path, bool replace);
// The single-file load of the trust dialog and the study editor: replacing, and the file's
// digest joins the trusted list only once the load succeeded.
LoadedPlugin admitStudyPluginFile(StudyRegistry& registry, const QString& path);
int promotePendingStudyPlugins(const QString& folder);
void cleanStudySessionCache(const QString& folder);
std::vector<std::shared_ptr<PluginHealth>> snapshotPluginHealth();
// Told, on the loading thread, each time a study type's health record is registered (the
// watchdog starts its thread on the first). Removing a listener waits for a call in progress.
int addPluginHealthListener(std::function<void()> listener);
void removePluginHealthListener(int token);
int testPluginCycle(const QString& paths);

// Test seam: runs between reading the file into its private copy and opening that copy.
void setPluginLoadHookForTest(std::function<void(const QString& path)> hook);

} // namespace quorvane::studies
