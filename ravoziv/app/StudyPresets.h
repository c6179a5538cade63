// Chart presets and the study catalog of the Add Study submenu: seven built-in presets, the
// trader's own saved in settings, saving and deleting them, and every study type by category.
// Each acts on the window's primary chart, made and surfaced first when there is none.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QMenu;

namespace quorvane {

class Chart;
class ChartParts;
class ShellHost;

struct StudyPresetInput {
    const char* key;
    double value;
    int kind; // 0 integer, 1 real, 2 or more boolean
};

struct StudyPresetMember {
    const char* typeId;
    QList<StudyPresetInput> inputs;
};

struct StudyPreset {
    const char* id;
    const char* name;
    const char* timeframe; // empty keeps the chart's
    QList<StudyPresetMember> members;
    int volumeProfile; // -1 as is, 0 off, 1 on
    int gex;
    int heatmap;
    bool replaceStudies;
    const char* companionPanel; // empty opens nothing
};

// The seven built-in presets, in menu order.
const QList<StudyPreset>& builtinStudyPresets();

inline constexpr char kUserStudyPresetsKey[] = "studies/userPresets";
inline constexpr char kTrendArchitectDismissedKey[] = "studies/trendArchitectDismissed";
inline constexpr char kTrendArchitectSeededKey[] = "studies/trendArchitectSeeded";

// The window's presets and Add Study submenu, a child of the window.
class StudyPresetsMenu : public QObject {
    Q_OBJECT
public:
    explicit StudyPresetsMenu(ShellHost& window);
    static StudyPresetsMenu& ensure(ShellHost& window);

    // The submenu this fills; rebuilt at once.
    void attach(QMenu* addStudyMenu);
    QMenu* addStudyMenu() const;

    void loadUserStudyPresets();
    void rebuildStudiesMenu();
    void applyStudyPreset(const StudyPreset& preset);
    void applyUserStudyPreset(const QJsonObject& preset);
    void onSaveChartPreset();
    void onManageChartPresets();
    void syncOverlayToggleActions();
    QByteArray userStudyPresets() const { return m_userStudyPresets; }

    // Trend Architect onto a chart that lacks it, unless the trader removed it once.
    void maybeSeedTrendArchitect(ChartParts* chart);
    // The studies the first-run chooser offered and the trader wanted (never in a harness run).
    void seedWelcomeStudies(ChartParts* chart);
    // A study taken off any chart: removing Trend Architect stops its seeding.
    void onStudyRemoved(const QString& typeId);
    // Every sign-in report: the menu is rebuilt; the first report of a signed-in trader seeds
    // the window's charts once per settings store.
    void onSignInReport(bool signedIn);

private:
    // What every chart of the window is hooked to when it is made: its removals, its studies
    // button (the primary chart's pops the Custom Studies menu) and the seeding.
    void takeChart(Chart* chart, bool primary);
    ChartParts* ensurePrimaryChart();
    void storeUserPresets(const QByteArray& json);
    void flashStatus(const QString& english, const QString& name);

    ShellHost& m_window;
    QPointer<QMenu> m_menu;
    QByteArray m_userStudyPresets;
};

} // namespace quorvane
