// The window's own panels by key: their dock members, the slots' open-or-show rule, opening
// by key for restores and layouts, the workspace ledger, the dock lookup for voice and presets,
// the scanner preset docks, and the dock-state restore preparation. Every one of them reads the
// key table (PanelKeyTable), so what the ledger lists, opening by key recreates and the lookup
// finds. The dock manager owns the docks; the members here only point at them.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class MainShellWindow;
struct KeyedPanel;

class KeyedDocks : public QObject {
    Q_OBJECT
public:
    explicit KeyedDocks(MainShellWindow& window);
    ~KeyedDocks() override;

    // The dock member of a panel: null until the panel is first created, never cleared after.
    ads::CDockWidget* dock(const KeyedPanel& row) const;
    ads::CDockWidget* dockByStem(const char* stem) const;

    // The panel's final dock, unplaced: title, object name, delete-on-close off, and the content
    // from the builder registered under the row's log key, else the window's own content for
    // the few panels the shell builds, else a placeholder. It does not touch the dock member.
    ads::CDockWidget* createDock(const KeyedPanel& row);
    ads::CDockWidget* createDockByStem(const char* stem);

    // The menu slot of the row: creates, stores and places the dock the first time, then
    // brings it forward as the row says. Unknown stems do nothing.
    void open(const KeyedPanel& row);
    void openByStem(const char* stem);

    void dispatchOpenPanel(const QString& key);
    void panelLedger(QList<QString>* all, QList<QString>* visible) const;
    ads::CDockWidget* dockForKey(const QString& key);
    void ensureKitchenSinkDockForState(const QByteArray& state);
    static QString resolvePanelKey(const QString& text);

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
    ads::CDockWidget* ensureSlot(const KeyedPanel& row, bool* created) { return ensureDock(row, created); }

private:
    void place(const KeyedPanel& row, ads::CDockWidget* dock);
    void show(const KeyedPanel& row, ads::CDockWidget* dock);
    void openVoice(const KeyedPanel& row);
    void openChartStudy(const KeyedPanel& row);
    QWidget* ownContent(const KeyedPanel& row, ads::CDockWidget* dock);
    ads::CDockWidget* ensureDock(const KeyedPanel& row, bool* created);

    MainShellWindow& m_window;
    QHash<const KeyedPanel*, QPointer<ads::CDockWidget>> m_docks;
    QHash<QString, QPointer<ads::CDockWidget>> m_presetDocks;
};

} // namespace quorvane
