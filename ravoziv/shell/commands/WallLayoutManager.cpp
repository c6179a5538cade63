// The wall layout store; see WallLayoutManager.h.
#include "shell/commands/WallLayoutManager.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "shell/commands/Command.h"
#include "shell/commands/CommandRegistry.h"

namespace quorvane {
namespace {

// Captures the desk into settings and puts it back on whatever monitors are connected. Capture
// gathers the hooks' answers in one record, picks a slug and writes a settings subgroup; apply
// loads that subgroup, restores the docks, then sends each visible floating window to a matching
// monitor or into the main window. Names are found by reading the stored meta, while slugs key
// both the groups and the commands. Capture, rename and delete take a snapshot before writing and
// touch the command registry only once the store reports success.
constexpr char kWallGroup[] = "wallLayouts";
constexpr char kWallCommandPrefix[] = "layout.wall.";

// Compares code units by hand because QChar's own letter test also accepts letters such as "é",
// which must not reach a slug.
bool wlIsAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

std::string wlText(const QString& s) { return s.toStdString(); }

// Writes one layout's three values in its subgroup and syncs; the store's status after it.
QSettings::Status wlWrite(QSettings& store, const QString& slug, const WallLayoutData& data) {
    store.beginGroup(QLatin1String(kWallGroup));
    store.beginGroup(slug);
    store.setValue(QStringLiteral("meta"),
                   QString::fromUtf8(QJsonDocument(data.metaToJson()).toJson(QJsonDocument::Compact)));
    store.setValue(QStringLiteral("dockState"), data.dockState);
    store.setValue(QStringLiteral("mainGeometry"), data.mainGeometry);
    store.endGroup();
    store.endGroup();
    // Without the sync the values could stay in memory, and the status below would not yet tell
    // whether the file took them.
    store.sync();
    return store.status();
}

QSettings::Status wlRemove(QSettings& store, const QString& slug) {
    store.beginGroup(QLatin1String(kWallGroup));
    // Removes the whole subgroup with every key in it; the group must be open, since the slug is
    // relative to it.
    store.remove(slug);
    store.endGroup();
    store.sync();
    return store.status();
}

// One layout's values as the store holds them before a write. Settings objects of one file
// share their contents in this process: after a failed sync the unwritten change would still be
// what every later read sees, so a failed write puts the snapshot back.
struct WlSnapshot {
    QString slug;
    // False when the subgroup held no keys; restoring then means only removing what the failed
    // write left.
    bool present = false;
    QVariant meta, dockState, mainGeometry;
};

// Must run before the write it protects. Both groups are closed again, so the next helper starts
// from the same level as this one did.
WlSnapshot wlSnapshot(QSettings& store, const QString& slug) {
    WlSnapshot snap;
    snap.slug = slug;
    store.beginGroup(QLatin1String(kWallGroup));
    store.beginGroup(slug);
    snap.present = !store.childKeys().isEmpty();
    snap.meta = store.value(QStringLiteral("meta"));
    snap.dockState = store.value(QStringLiteral("dockState"));
    snap.mainGeometry = store.value(QStringLiteral("mainGeometry"));
    store.endGroup();
    store.endGroup();
    return snap;
}

void wlRestore(QSettings& store, const WlSnapshot& snap) {
    store.beginGroup(QLatin1String(kWallGroup));
    // Clears the subgroup first, so that keys the failed write added do not survive beside the old
    // ones.
    store.remove(snap.slug);
    if (snap.present) {
        store.beginGroup(snap.slug);
        // A value that was missing before stays missing: its invalid variant is skipped and not
        // stored as an empty entry.
        for (const auto& [key, value] : {std::pair{"meta", &snap.meta}, std::pair{"dockState", &snap.dockState},
                                         std::pair{"mainGeometry", &snap.mainGeometry}})
            if (value->isValid())
                store.setValue(QLatin1String(key), *value);
        store.endGroup();
    }
    store.endGroup();
    store.sync();
}

} // namespace

// A hyphen is written only when a kept character follows, so none can stand at either end. "Desk 1
// / Wall!" becomes "desk-1-wall": the space, slash and space give one hyphen, and the final "!"
// gives none. Different names can share a slug, which freshSlug resolves.
QString wallSlugify(const QString& name) {
    const QString text = name.trimmed().toLower();
    QString out;
    bool separatorBefore = false;
    for (const QChar c : text) {
        if (!wlIsAsciiAlnum(c)) {
            separatorBefore = true;
            continue;
        }
        if (!out.isEmpty() && separatorBefore)
            out.append(QLatin1Char('-'));
        out.append(c);
        separatorBefore = false;
    }
    return out.isEmpty() ? QStringLiteral("layout") : out;
}

QJsonObject WallLayoutData::metaToJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("version"), version);
    o.insert(QStringLiteral("name"), name);
    // JSON numbers are doubles; a millisecond time stays far below 2^53, so it survives the round
    // trip exactly.
    o.insert(QStringLiteral("savedAtMs"), static_cast<double>(savedAtMs));
    o.insert(QStringLiteral("panelKeys"), QJsonArray::fromStringList(panelKeys));
    // Empty optional values are left out; metaFromJson reads a missing key back as the same empty
    // value.
    if (!extraPanels.isEmpty())
        o.insert(QStringLiteral("extraPanels"), extraPanels);
    if (!openedAside.isEmpty())
        o.insert(QStringLiteral("openedAside"), openedAside);
    if (!mainScreen.isNull())
        o.insert(QStringLiteral("mainScreen"), mainScreen.toJson());
    QJsonArray floatArray;
    for (const WallFloatRecord& f : floats)
        floatArray.append(f.toJson());
    o.insert(QStringLiteral("floats"), floatArray);
    return o;
}

// Both required fields are checked before anything is assigned, so a refused object leaves *out as
// it was. The two byte arrays are not touched here; loadBySlug fills them in.
bool WallLayoutData::metaFromJson(const QJsonObject& o, WallLayoutData* out, QString* error) {
    if (!out)
        return false;
    auto fail = [error](const char* text) {
        if (error)
            *error = QString::fromLatin1(text);
        return false;
    };
    const QJsonValue version = o.value(QStringLiteral("version"));
    const double v = version.toDouble();
    // The upper bound keeps the cast to int below defined. 1 passes; 0, 1.5 and the string "1" are
    // refused.
    if (!version.isDouble() || v != std::trunc(v) || v <= 0 || v > std::numeric_limits<int32_t>::max())
        return fail("missing or invalid schema version");
    const QJsonValue name = o.value(QStringLiteral("name"));
    if (!name.isString() || name.toString().isEmpty())
        return fail("missing layout name");
    out->version = static_cast<int>(v);
    out->name = name.toString();
    out->savedAtMs = static_cast<int64_t>(std::trunc(o.value(QStringLiteral("savedAtMs")).toDouble(0)));
    // Lists are cleared before filling, so a record that is used again does not keep old entries.
    out->panelKeys.clear();
    for (const QJsonValue& key : o.value(QStringLiteral("panelKeys")).toArray())
        if (const QString text = key.toString(); !text.isEmpty())
            out->panelKeys.append(text);
    out->extraPanels = o.value(QStringLiteral("extraPanels")).toString();
    out->openedAside = o.value(QStringLiteral("openedAside")).toString();
    const QJsonValue screen = o.value(QStringLiteral("mainScreen"));
    // A missing or malformed screen gives a default record instead of failing the whole layout.
    out->mainScreen = screen.isObject() ? WallScreenRecord::fromJson(screen.toObject()) : WallScreenRecord{};
    out->floats.clear();
    for (const QJsonValue& f : o.value(QStringLiteral("floats")).toArray())
        if (f.isObject())
            out->floats.append(WallFloatRecord::fromJson(f.toObject()));
    return true;
}

// The hooks are moved in before the scan, because finding the stored layouts already asks
// m_hooks.openSettings for the store.
WallLayoutManager::WallLayoutManager(WallLayoutHooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)) {
    registerAllCommands();
}

QString WallLayoutManager::commandIdForSlug(const QString& slug) { return QLatin1String(kWallCommandPrefix) + slug; }

// A hook that returns null falls back to the application's default settings, so callers can use
// the result without a check.
std::unique_ptr<QSettings> WallLayoutManager::openStore() const {
    if (m_hooks.openSettings)
        if (std::unique_ptr<QSettings> store = m_hooks.openSettings())
            return store;
    return std::make_unique<QSettings>();
}

// Lists every subgroup, readable or not; callers that need a valid layout must still load it.
// Without a settings hook the slugs are cut out of the full key list, otherwise the store lists
// its child groups.
QStringList WallLayoutManager::storedSlugs() const {
    if (!m_hooks.openSettings) {
        // Read at every start: through the long-lived handle, not a store opened for it.
        QStringList slugs;
        // From "wallLayouts/desk-1/meta" the prefix is cut and the part up to the next slash,
        // "desk-1", is kept. A layout has several keys, so a slug already listed is skipped.
        const QString prefix = QLatin1String(kWallGroup) + u'/';
        for (const QString& key : livesettings::store().allKeys())
            if (key.startsWith(prefix))
                if (const QString slug = key.mid(prefix.size()).section(u'/', 0, 0); !slugs.contains(slug))
                    slugs.append(slug);
        return slugs;
    }
    std::unique_ptr<QSettings> store = openStore();
    store->beginGroup(QLatin1String(kWallGroup));
    return store->childGroups();
}

// The one way from stored values to a record. Scans that need only the name pass withBlobs as
// false and skip the two byte arrays, so such a record must not be written back or applied. The
// error texts also reach the user interface through layoutApplyFailed.
std::optional<WallLayoutData> WallLayoutManager::loadBySlug(const QString& slug, QString* error, bool withBlobs) const {
    auto fail = [error](const QString& text) -> std::optional<WallLayoutData> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (slug.isEmpty())
        return fail(QStringLiteral("empty slug"));
    std::unique_ptr<QSettings> store = openStore();
    store->beginGroup(QLatin1String(kWallGroup));
    store->beginGroup(slug);
    const QString meta = store->value(QStringLiteral("meta")).toString();
    QByteArray dockState;
    QByteArray mainGeometry;
    if (withBlobs) {
        dockState = store->value(QStringLiteral("dockState")).toByteArray();
        mainGeometry = store->value(QStringLiteral("mainGeometry")).toByteArray();
    }
    // Everything needed has been copied out, so the store is closed before the parsing and its
    // early returns.
    store.reset();
    if (meta.isEmpty())
        return fail(QStringLiteral("no stored meta"));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(meta.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("unparseable meta"));
    WallLayoutData data;
    QString metaError;
    if (!WallLayoutData::metaFromJson(doc.object(), &data, &metaError))
        return fail(metaError);
    data.dockState = dockState;
    data.mainGeometry = mainGeometry;
    return data;
}

// Reads the meta of one layout after another until a name matches. The comparison is exact and
// case-sensitive, so "Desk" and "desk" are two layouts; unreadable groups are passed over.
QString WallLayoutManager::slugOfExisting(const QString& name) const {
    for (const QString& slug : storedSlugs())
        if (const auto data = loadBySlug(slug, nullptr, false); data && data->name == name)
            return slug;
    return {};
}

// A known name gets its own slug back, so capturing it again overwrites that layout in place. For
// a new name, "Desk 1" takes "desk-1", and a later "Desk-1" finds that taken and gets "desk-1-2".
QString WallLayoutManager::freshSlug(const QString& name) const {
    if (const QString existing = slugOfExisting(name); !existing.isEmpty())
        return existing;
    const QString base = wallSlugify(name);
    // Taken slugs include groups whose meta cannot be read, so a new layout does not overwrite one
    // of them.
    const QStringList taken = storedSlugs();
    if (!taken.contains(base))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char('-') + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

// The id comes from the slug but the title from the name, so a rename must register again even
// when the slug stays the same.
void WallLayoutManager::registerCommandFor(const QString& name, const QString& slug) {
    Command c;
    c.id = commandIdForSlug(slug);
    c.title = QStringLiteral("Workspace: Wall Layout - %1").arg(name);
    c.category = QStringLiteral("Workspace");
    // The registry can outlive the manager; the QPointer turns the action into a no-op once the
    // manager is destroyed. The slug is captured by value and looked up in the store when the
    // command runs, so the action applies what is stored then.
    c.action = [self = QPointer<WallLayoutManager>(this), slug] {
        if (self)
            self->applyBySlug(slug);
    };
    CommandRegistry::instance().registerCommand(c);
}

// Groups that do not load get no command, though storedSlugs still reports them.
void WallLayoutManager::registerAllCommands() {
    for (const QString& slug : storedSlugs())
        if (const auto data = loadBySlug(slug, nullptr, false))
            registerCommandFor(data->name, slug);
}

QStringList WallLayoutManager::layoutNames() const {
    QStringList names;
    for (const QString& slug : storedSlugs())
        if (const auto data = loadBySlug(slug, nullptr, false))
            names.append(data->name);
    // Names that differ only in case compare equal here; the stable sort keeps them in the order
    // of the store.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool WallLayoutManager::hasLayout(const QString& name) const { return !slugOfExisting(name).isEmpty(); }

QString WallLayoutManager::commandIdFor(const QString& name) const {
    const QString slug = slugOfExisting(name);
    return slug.isEmpty() ? QString() : commandIdForSlug(slug);
}

// The lookup reads only meta; a second read then brings in the byte arrays for the one layout
// found.
std::optional<WallLayoutData> WallLayoutManager::loadLayout(const QString& name) const {
    const QString slug = slugOfExisting(name);
    if (slug.isEmpty())
        return std::nullopt;
    return loadBySlug(slug, nullptr, true);
}

// Refuses before anything is written when the name is blank, the dock hook is missing or the dock
// state is empty. An existing layout of the same name is replaced, and a failed write puts its old
// values back.
bool WallLayoutManager::captureLayout(const QString& rawName) {
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return false;
    if (!m_hooks.saveDockState) {
        logFormatted(LogLevel::Warn, "{}", "wallLayouts: capture without a saveDockState hook");
        return false;
    }
    WallLayoutData data;
    data.version = 1;
    data.name = name;
    data.savedAtMs = QDateTime::currentMSecsSinceEpoch();
    data.dockState = m_hooks.saveDockState();
    // applyBySlug rejects a layout without a dock state, so storing one would replace a usable
    // layout with one that cannot be applied.
    if (data.dockState.isEmpty()) {
        logFormatted(LogLevel::Warn, "wallLayouts: capture \"{}\" refused: empty dock state (dock manager not ready?)",
                     wlText(name));
        return false;
    }
    // From here on a missing hook only leaves its field at the default, and apply skips the
    // matching step.
    if (m_hooks.saveMainGeometry)
        data.mainGeometry = m_hooks.saveMainGeometry();
    if (m_hooks.currentMainScreen)
        data.mainScreen = m_hooks.currentMainScreen();
    if (m_hooks.openPanelKeys)
        data.panelKeys = m_hooks.openPanelKeys();
    if (m_hooks.extraPanels)
        data.extraPanels = m_hooks.extraPanels();
    if (m_hooks.openedAside)
        data.openedAside = m_hooks.openedAside();
    if (m_hooks.floatingWindows)
        data.floats = m_hooks.floatingWindows();
    const QString slug = freshSlug(name);
    std::unique_ptr<QSettings> store = openStore();
    // Taken after the slug is chosen and before the write: it holds the old layout when one is
    // being replaced, or nothing for a new slug.
    const WlSnapshot before = wlSnapshot(*store, slug);
    if (const QSettings::Status status = wlWrite(*store, slug, data); status != QSettings::NoError) {
        wlRestore(*store, before);
        logFormatted(LogLevel::Warn, "wallLayouts: capture \"{}\" failed: settings write error {}", wlText(name),
                     static_cast<int>(status));
        return false;
    }
    // The store is released before listeners run, as they may call back into the manager, which
    // opens its own.
    store.reset();
    registerCommandFor(name, slug);
    logFormatted(LogLevel::Info, "wallLayouts: captured \"{}\" ({} floating, {} panels)", wlText(name),
                 data.floats.size(), data.panelKeys.size());
    emit layoutsChanged();
    return true;
}

bool WallLayoutManager::applyLayout(const QString& name) {
    const QString slug = slugOfExisting(name);
    if (slug.isEmpty()) {
        logFormatted(LogLevel::Warn, "wallLayouts: apply \"{}\" failed: unknown layout", wlText(name));
        // Reports the name as given, since no slug exists to report.
        emit layoutApplyFailed(name, QStringLiteral("unknown layout"));
        return false;
    }
    return applyBySlug(slug);
}

// Shared by applyLayout and the registered commands. Failures before the layout is loaded report
// the slug, later ones the name. The result is true once the docks are restored, even if some
// windows were folded or lost; the signal at the end tells these cases apart.
bool WallLayoutManager::applyBySlug(const QString& slug) {
    // Asked first, before the store is read or the desk touched; without the hook, applying is
    // allowed.
    if (m_hooks.canApply && !m_hooks.canApply()) {
        logFormatted(LogLevel::Warn, "wallLayouts: apply \"{}\" refused: startup in progress", wlText(slug));
        emit layoutApplyFailed(slug, QStringLiteral("startup in progress"));
        return false;
    }
    QString error;
    const std::optional<WallLayoutData> data = loadBySlug(slug, &error, true);
    if (!data) {
        const QString reason = error.isEmpty() ? QStringLiteral("unknown layout") : error;
        logFormatted(LogLevel::Warn, "wallLayouts: apply \"{}\" failed: {}", wlText(slug), wlText(reason));
        emit layoutApplyFailed(slug, reason);
        return false;
    }
    if (data->dockState.isEmpty()) {
        logFormatted(LogLevel::Warn, "wallLayouts: apply \"{}\" failed: empty dock state", wlText(slug));
        emit layoutApplyFailed(
            data->name, QStringLiteral("stored dock state is empty (incomplete capture — re-capture this layout)"));
        return false;
    }
    // Panels are opened before the dock state is restored, so the docks it refers to can already
    // exist.
    if (m_hooks.preopenPanels && !data->panelKeys.isEmpty())
        m_hooks.preopenPanels(data->panelKeys);
    if (m_hooks.restoreExtraPanels && !data->extraPanels.isEmpty())
        m_hooks.restoreExtraPanels(data->extraPanels);
    // A missing hook counts as a failed restore, and the steps below, which build on the restored
    // docks, are not run.
    if (!m_hooks.restoreDockState || !m_hooks.restoreDockState(data->dockState)) {
        emit layoutApplyFailed(data->name, QStringLiteral("dock state restore failed"));
        return false;
    }
    if (m_hooks.restoreOpenedAside && !data->openedAside.isEmpty())
        m_hooks.restoreOpenedAside(data->openedAside);
    if (m_hooks.restoreMainGeometry && !data->mainGeometry.isEmpty())
        m_hooks.restoreMainGeometry(data->mainGeometry);
    // Read once, after the main window's geometry is back, and used for all floating windows.
    QList<WallScreenRecord> screens;
    if (m_hooks.currentScreens) {
        screens = m_hooks.currentScreens();
    } else {
        for (const QScreen* screen : QGuiApplication::screens())
            screens.append(WallScreenRecord::fromScreen(screen));
    }
    int folded = 0;
    int lost = 0;
    for (const WallFloatRecord& f : data->floats) {
        // Hidden windows and records without docks are left alone and count neither as folded nor
        // as lost.
        if (f.docks.isEmpty() || !f.visible)
            continue;
        const int docks = static_cast<int>(f.docks.size());
        // The index points into screens; a negative one means no connected monitor could be
        // matched with enough certainty.
        const int index = wallResolveScreen(f.screen, screens);
        if (index < 0) {
            if (m_hooks.foldIntoMain) {
                const int moved = m_hooks.foldIntoMain(f.docks);
                folded += moved;
                // Counts are docks, not windows: if 2 of 3 docks are moved, folded grows by 2 and
                // lost by 1. The max keeps a hook that reports more than it was given from
                // lowering the total.
                lost += std::max(docks - moved, 0);
            } else {
                lost += docks;
            }
            continue;
        }
        // A window that reached over onto a monitor of the wall not connected now would hang
        // off this one's edge.
        const QMargins frame = m_hooks.floatingFrame ? m_hooks.floatingFrame(f.docks) : QMargins();
        // Scales first, then corrects: the mapping may push an edge off the screen, and the
        // correction needs the final size. On a monitor with unchanged geometry the mapping
        // returns the saved rectangle as it is.
        const QRect target = wallKeepOnScreens(wallMapRect(f.geometry, f.screen.geometry, screens.at(index).geometry),
                                               frame, screens.at(index), screens);
        // A missing hook and a refused placement count alike, with every dock of the window lost.
        if (!m_hooks.placeFloatingWindow || !m_hooks.placeFloatingWindow(f.docks, target))
            lost += docks;
    }
    logFormatted(LogLevel::Info, "wallLayouts: applied \"{}\" ({} folded, {} lost)", wlText(data->name), folded, lost);
    if (folded > 0 || lost > 0)
        emit layoutAppliedWithFallback(data->name, folded, lost);
    else
        emit layoutApplied(data->name);
    return true;
}

// Fails without changes when the new name is blank, unchanged or already used, or the old one is
// unknown. The saved time and contents are kept; only the name and perhaps the slug change.
bool WallLayoutManager::renameLayout(const QString& oldName, const QString& rawNewName) {
    const QString newName = rawNewName.trimmed();
    if (newName.isEmpty() || newName == oldName)
        return false;
    const QString oldSlug = slugOfExisting(oldName);
    if (oldSlug.isEmpty() || hasLayout(newName))
        return false;
    // The byte arrays are needed as well, because the write below stores all three values again.
    std::optional<WallLayoutData> data = loadBySlug(oldSlug, nullptr, true);
    if (!data)
        return false;
    data->name = newName;
    // The layout's own slug counts as taken in freshSlug. Without this check, renaming "Desk 1" to
    // "desk 1" would move it from "desk-1" to "desk-1-2"; with it, the group is rewritten in
    // place.
    const QString newSlug = wallSlugify(newName) == oldSlug ? oldSlug : freshSlug(newName);
    std::unique_ptr<QSettings> store = openStore();
    // Both snapshots come before the first write; when the slug stays the same, they hold the same
    // values.
    const WlSnapshot newBefore = wlSnapshot(*store, newSlug);
    const WlSnapshot oldBefore = wlSnapshot(*store, oldSlug);
    QSettings::Status status = wlWrite(*store, newSlug, *data);
    // The old group goes only once the new one is safely written.
    if (status == QSettings::NoError && newSlug != oldSlug)
        status = wlRemove(*store, oldSlug);
    // Covers a failed write and a failed removal alike. For a fresh slug the first restore deletes
    // the new group; the second brings the old one back.
    if (status != QSettings::NoError) {
        wlRestore(*store, newBefore);
        if (newSlug != oldSlug)
            wlRestore(*store, oldBefore);
    }
    store.reset();
    if (status != QSettings::NoError) {
        logFormatted(LogLevel::Warn, "wallLayouts: rename \"{}\" failed: settings write error {}", wlText(oldName),
                     static_cast<int>(status));
        return false;
    }
    // With an unchanged slug the command id is unchanged too, so there is no old command to
    // remove.
    if (newSlug != oldSlug)
        CommandRegistry::instance().unregister(commandIdForSlug(oldSlug));
    registerCommandFor(newName, newSlug);
    emit layoutsChanged();
    return true;
}

// The command goes only after the store has accepted the removal; on failure the layout is put
// back and its command stays registered.
bool WallLayoutManager::deleteLayout(const QString& name) {
    const QString slug = slugOfExisting(name);
    if (slug.isEmpty())
        return false;
    std::unique_ptr<QSettings> store = openStore();
    const WlSnapshot before = wlSnapshot(*store, slug);
    const QSettings::Status status = wlRemove(*store, slug);
    if (status != QSettings::NoError)
        wlRestore(*store, before);
    store.reset();
    if (status != QSettings::NoError) {
        logFormatted(LogLevel::Warn, "wallLayouts: delete \"{}\" failed: settings write error {}", wlText(name),
                     static_cast<int>(status));
        return false;
    }
    CommandRegistry::instance().unregister(commandIdForSlug(slug));
    emit layoutsChanged();
    return true;
}

} // namespace quorvane
