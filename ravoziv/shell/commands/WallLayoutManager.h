// Named snapshots of the whole desk across monitors, kept in the settings group "wallLayouts"
// (one subgroup per layout, named by its slug), each with a "layout.wall.<slug>" command, and
// applied again after the monitors changed: every floating window finds its monitor by
// identity, is re-placed proportionally on it, or folds into the main window when it is gone.
// The manager knows nothing of the window: everything it reads from or does to the desk goes
// through its hooks. Every operation reads the store afresh; nothing is cached.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "shell/commands/WallScreenRecord.h"

class QSettings;

namespace quorvane {

// The slug base of a layout name: ASCII letters and digits, lower case, runs of anything else
// as one hyphen inside, "layout" when nothing is left.
QString wallSlugify(const QString& name);

struct WallLayoutData {
    int version = 0;
    QString name;
    int64_t savedAtMs = 0;
    QStringList panelKeys;
    QString extraPanels;
    // Which docks stand in the side column they opened in, so a panel opened later joins it;
    // empty in a layout captured before it was kept, which then leaves the marks alone.
    QString openedAside;
    WallScreenRecord mainScreen;
    QList<WallFloatRecord> floats;
    QByteArray dockState;
    QByteArray mainGeometry;

    // Every field but the two byte arrays.
    QJsonObject metaToJson() const;
    // Lenient on everything but a whole positive "version" and a non-empty "name".
    static bool metaFromJson(const QJsonObject& object, WallLayoutData* out, QString* error = nullptr);
};

// What the manager may read from and do to the desk. Each hook may be empty; the manager
// then does the documented least (refuses a capture, fails an apply, counts windows lost...).
struct WallLayoutHooks {
    std::function<QByteArray()> saveDockState;
    std::function<bool(const QByteArray&)> restoreDockState;
    std::function<QByteArray()> saveMainGeometry;
    std::function<bool(const QByteArray&)> restoreMainGeometry;
    std::function<WallScreenRecord()> currentMainScreen;
    std::function<QStringList()> openPanelKeys;
    std::function<QString()> extraPanels;
    std::function<void(const QString&)> restoreExtraPanels;
    std::function<QString()> openedAside;
    // Called after the dock state is restored: the marks name docks of that state.
    std::function<void(const QString&)> restoreOpenedAside;
    std::function<void(const QStringList&)> preopenPanels;
    std::function<QList<WallFloatRecord>()> floatingWindows;
    std::function<bool(const QStringList& docks, const QRect& rect)> placeFloatingWindow;
    // What the window system draws around the floating window of these docks (its title bar on
    // top), so a window brought onto a screen keeps its title bar on it; none when unset.
    std::function<QMargins(const QStringList& docks)> floatingFrame;
    std::function<int(const QStringList& docks)> foldIntoMain;
    std::function<bool()> canApply;
    std::function<QList<WallScreenRecord>()> currentScreens;
    std::function<std::unique_ptr<QSettings>()> openSettings;
};

class WallLayoutManager : public QObject {
    Q_OBJECT
public:
    // Registers one command per readable stored layout.
    explicit WallLayoutManager(WallLayoutHooks hooks, QObject* parent = nullptr);

    // Names of all readable layouts, sorted case-insensitively.
    QStringList layoutNames() const;
    bool hasLayout(const QString& name) const;
    // "layout.wall.<slug>", or empty for an unknown name.
    QString commandIdFor(const QString& name) const;
    bool captureLayout(const QString& name);
    std::optional<WallLayoutData> loadLayout(const QString& name) const;
    bool applyLayout(const QString& name);
    // Never overwrites another layout; a failed write keeps the old one.
    bool renameLayout(const QString& oldName, const QString& newName);
    bool deleteLayout(const QString& name);

    static QString commandIdForSlug(const QString& slug);

signals:
    void layoutsChanged();
    void layoutApplied(const QString& name);
    void layoutAppliedWithFallback(const QString& name, int folded, int lost);
    void layoutApplyFailed(const QString& nameOrSlug, const QString& reason);

private:
    std::unique_ptr<QSettings> openStore() const;
    QStringList storedSlugs() const;
    std::optional<WallLayoutData> loadBySlug(const QString& slug, QString* error, bool withBlobs) const;
    QString slugOfExisting(const QString& name) const;
    QString freshSlug(const QString& name) const;
    void registerCommandFor(const QString& name, const QString& slug);
    void registerAllCommands();
    bool applyBySlug(const QString& slug);

    WallLayoutHooks m_hooks;
};

} // namespace quorvane
