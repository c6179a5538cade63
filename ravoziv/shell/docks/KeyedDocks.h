// The window's own panels by key: their dock members, the openers' open-or-show rule, opening
// by key for restores and layouts, the workspace ledger, the dock lookup for voice and presets,
// the scanner preset docks, and the dock-state restore preparation. Every one of them reads the
// core's panel catalog (the rows with an opener), so what the ledger lists, opening by key
// recreates and the lookup finds. The dock manager owns the docks; the members here only point
// at them.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPair>
#include <QString>

class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class ShellHost;
class PanelCatalog;
struct PanelRow;

class KeyedDocks : public QObject {
    Q_OBJECT
public:
    explicit KeyedDocks(ShellHost& window);
    ~KeyedDocks() override;

    // The window panel of the opener onAdd + stem + Panel; null when the catalog has none.
    const PanelRow* rowByStem(const char* stem) const;

    // The dock member of a panel: null until the panel is first created, never cleared after.
    ads::CDockWidget* dock(const PanelRow& row) const;
    ads::CDockWidget* dockByStem(const char* stem) const;

    // The panel's final dock, unplaced: title, object name, delete-on-close off, and the content
    // from the builder registered under the row's log key, else the row's own factory, else a
    // placeholder. It does not touch the dock member.
    ads::CDockWidget* createDock(const PanelRow& row);
    ads::CDockWidget* createDockByStem(const char* stem);

    // The row's opener: creates, stores and places the dock the first time, then
    // brings it forward as the row says. Unknown stems do nothing.
    void open(const PanelRow& row);
    void openByStem(const char* stem);

    void dispatchOpenPanel(const QString& key);
    // Whether this build has a panel, or a rule, for a saved key: a panel of the catalog or of
    // the window, a scanner preset, a retired key or one the skip switch names. A key saved by a
    // newer build is none of them.
    bool knowsPanelKey(const QString& key) const;
    void panelLedger(QList<QString>* all, QList<QString>* visible) const;
    ads::CDockWidget* dockForKey(const QString& key);
    void ensureKitchenSinkDockForState(const QByteArray& state);
    static QString resolvePanelKey(const QString& text);

    // The keys older workspaces may still list for panels that no longer exist.
    static bool isRetiredPanelKey(const QString& key);
    // The small-cap scanner's preset lists (key, title), each opened as its own "scanner-<key>" dock.
    static const QList<QPair<QString, QString>>& scannerPresets();
    static constexpr char kScannerPresetPrefix[] = "scanner-";

    // One dock per preset key, titled as given, shown again on every later request.
    void openScannerPreset(const QString& key, const QString& title);
    ads::CDockWidget* scannerPresetDock(const QString& key) const;

    // The status bar's turret keys: 0 voice, 1 alerts, 2 daily briefing, 3 economic calendar.
    void pressTurret(int channel);
    // The start-up engine diagnostics dock, under the developer switch: a tab of the main
    // chart's area when the chart is docked, else the centre.
    void addInitialDiagnostics();

    // Whether QUORVANE_DEV is set (an empty value counts), read once per process.
    static bool developerSwitch();

    // The panel's dock member, created and stored when it is empty (then *created is true), but
    // neither placed nor shown: for the panel commands, which place a new dock by their own rule.
    ads::CDockWidget* ensureSlot(const PanelRow& row, bool* created) { return ensureDock(row, created); }

private:
    const PanelCatalog& catalog() const;
    const PanelRow* windowPanel(const QString& key, bool aliases) const;
    void place(const PanelRow& row, ads::CDockWidget* dock);
    void show(const PanelRow& row, ads::CDockWidget* dock);
    void openVoice(const PanelRow& row);
    void openChartStudy(const PanelRow& row);
    ads::CDockWidget* ensureDock(const PanelRow& row, bool* created);

    ShellHost& m_window;
    // By the row's key: a dock stays its panel's however the catalog grows.
    QHash<QString, QPointer<ads::CDockWidget>> m_docks;
    QHash<QString, QPointer<ads::CDockWidget>> m_presetDocks;
};

} // namespace quorvane
