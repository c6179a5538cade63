// The modal preferences dialog: seven tabs (General, Risk, Audio, Voice, Appearance, Hotkeys,
// Hardware) under a filter of their rows, a dot on every tab whose settings differ from their
// defaults, a Restore Defaults per tab, and OK that checks, writes everything and makes sure it
// reached the disk before it tells the window to apply it. A preview (a sound, the test voice, a
// chart theme) applies at once; Cancel takes it back. Built for one opening and destroyed after.
// The static readers forward to the one home of each preference (core, chart).
#pragma once

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "chart/ChartTheme.h"
#include "preferences/SettingsSnapshot.h"

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace quorvane {

class ChartThemeEditor;
class SoundEngine;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    enum Tab : int { General = 0, Risk = 1, Audio = 2, Voice = 3, Appearance = 4, Hotkeys = 5, Hardware = 6 };
    static constexpr int kTabCount = 7;
    // The English a translated table cell was shown from: the search finds it by either text.
    static constexpr int kEnglishTextRole = Qt::UserRole + 2;

    explicit SettingsDialog(QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // The readers of the general preferences, with their defaults applied.
    static bool alertAudioEnabled();
    static bool alertPopFrontEnabled();
    static int newsRefreshSecs();
    static QStringList marqueeSymbols();
    static bool autoOpenChartOnLaunch();
    static QString displayTzModeToken();
    static QString displayTzIana();
    static QString themeName();
    static ChartTheme globalChartTheme();
    static QString stylesheetFor(const QString& themeName);

    // The keys behind a tab's change dot and its Restore Defaults; none for Hotkeys and Hardware.
    static QStringList tabSettingKeys(int tabIndex);
    // A 10 x 10 accent dot, drawn once per process.
    static QIcon changedDotIcon();

    void showTab(const QString& title);
    void refreshTabChangeDots();
    void restoreTabDefaults(int tabIndex);
    void applySettingsFilter(const QString& text);
    // The Appearance tab's interface theme ("Dark" or "Light") as OK found it; empty before.
    QString chosenThemeName() const { return m_chosenThemeName; }
    QTabWidget* tabs() const { return m_tabs; }
    // A tab's own page (the tab widget holds it in a scroll area).
    QWidget* page(int tabIndex) const { return m_pages.value(tabIndex); }

    void loadGeneralTab();
    void loadRiskTab();
    void loadAudioTab();
    void loadVoiceTab();
    void loadAppearanceTab();

    // Audio: the whole tab into the settings and the engine; its snapshot for Cancel.
    void applyAudioToEngine();
    const SettingsSnapshot& audioSnapshot() const { return m_audioSnapshot; }
    const SettingsSnapshot& squawkSnapshot() const { return m_squawkSnapshot; }
    void snapshotAudioSettings();
    void restoreAudioSnapshot();
    // Squawk: the group into the settings (the engine is not reloaded); its snapshot for Cancel.
    void applySquawkToSettings();
    void snapshotSquawkSettings();
    void restoreSquawkSnapshot();
    // Appearance: the stored global chart theme kept before the first Apply, shown again on Cancel.
    void snapshotChartTheme();
    void restoreChartThemeSnapshot();
    // The chart theme block's actions after the file question was answered.
    void exportChartThemeTo(const QString& path);
    void importChartThemeFrom(const QString& path);

    // Hardware.
    void refreshMidiTab();
    void refreshMidiBindings();

signals:
    void preferencesApplied();
    void chartThemeChanged(const ChartTheme& theme);

public slots:
    void onAccept();
    void onTestVoice();

private:
    QWidget* buildGeneralTab();
    QWidget* buildRiskTab();
    QWidget* buildAudioTab();
    QWidget* buildVoiceTab();
    QWidget* buildSquawkGroup(QWidget* parent);
    QWidget* buildAppearanceTab();
    QWidget* buildHotkeysTab();
    QWidget* buildHardwareTab();
    void addRestoreDefaultsRows();
    // At least as wide as the widest page, within the screen the dialog opens on.
    void fitOpeningWidth();
    static constexpr int kMinimumWidth = 560;
    static constexpr int kMinimumHeight = 540;

    bool validateGeneralTab();
    // A number field the trader left unfinished ("1" on the way to "120", "2.5" in a count):
    // the box puts its last value back as focus leaves it, so OK would keep a value the trader
    // did not choose. Seen before the box corrects it, named at OK.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool refuseUnfinishedField();
    void writeGeneralPreferences();
    void writeGeneralServices();
    void writeRiskTab();
    void writeAppearanceTab();
    void writeHotkeysTab();
    void writeVoiceTab();
    void writeGlobalChartTheme(const ChartTheme& theme);
    bool settingsReachedDisk();

    void fillAudioTable();
    void onAudioDeviceChosen(int index);
    void onAudioCellDoubleClicked(int row, int column);
    void previewAudioEvent(int event);
    void useBuiltInSounds();
    void onHotkeyCellChanged(QTableWidgetItem* item);
    void refreshHotkeyClashes();
    void onMidiLearnClicked();
    void onMidiLearned(const QString& token, const QString& display);
    void onMidiUnmap();
    void onMidiClearAll();
    void showImportRefusal(const QString& text);

    QTabWidget* m_tabs = nullptr;
    QList<QWidget*> m_pages;
    QLineEdit* m_filter = nullptr;
    QLabel* m_saveError = nullptr;
    QPointer<QAbstractSpinBox> m_unfinishedBox;
    QString m_unfinishedText;
    QStringList m_tabTitles;
    QString m_chosenThemeName;

    // General.
    QCheckBox* m_alertAudio = nullptr;
    QCheckBox* m_alertPopFront = nullptr;
    QCheckBox* m_autoOpenChart = nullptr;
    QComboBox* m_openingLayout = nullptr;
    QSpinBox* m_newsInterval = nullptr;
    QLineEdit* m_marquee = nullptr;
    QComboBox* m_tzMode = nullptr;
    QLineEdit* m_tzIana = nullptr;
    QLabel* m_tzError = nullptr;
    QCheckBox* m_crashUpload = nullptr;
    QCheckBox* m_discordShare = nullptr;
    QCheckBox* m_discordContext = nullptr;
    QCheckBox* m_localFeed = nullptr;
    QSpinBox* m_localFeedPort = nullptr;
    QLabel* m_localFeedStatus = nullptr;
    QCheckBox* m_webhook = nullptr;
    QLineEdit* m_webhookUrl = nullptr;
    QLabel* m_webhookError = nullptr;

    // Risk.
    QDoubleSpinBox* m_dailyLoss = nullptr;
    QCheckBox* m_lockout = nullptr;
    QCheckBox* m_autoFlatten = nullptr;
    QCheckBox* m_vitals = nullptr;
    QSpinBox* m_maxOrder = nullptr;
    QSpinBox* m_maxPosition = nullptr;
    QPlainTextEdit* m_commission = nullptr;
    // Under the loss limit and each cap: what the settings file held there when it was no figure.
    QLabel* m_riskUnreadable[3] = {};

    // Audio.
    QCheckBox* m_audioEnabled = nullptr;
    QSlider* m_masterVolume = nullptr;
    QCheckBox* m_ambientPersist = nullptr;
    QLineEdit* m_soundFolder = nullptr;
    QTableWidget* m_audioTable = nullptr;
    SettingsSnapshot m_audioSnapshot{QStringLiteral("audio/")};

    // Voice.
    QCheckBox* m_voiceEnabled = nullptr;
    QCheckBox* m_voiceConfirm = nullptr;
    QComboBox* m_voiceEngine = nullptr;
    QComboBox* m_voiceMic = nullptr;
    QKeySequenceEdit* m_pushToTalk = nullptr;
    QCheckBox* m_tradeVerbs = nullptr;
    QSlider* m_confidence = nullptr;
    QCheckBox* m_assistant = nullptr;
    QCheckBox* m_wakeWord = nullptr;

    // Squawk.
    QCheckBox* m_squawkEnabled = nullptr;
    QCheckBox* m_squawkTier[3] = {nullptr, nullptr, nullptr};
    QSlider* m_squawkSpacing = nullptr;
    QSlider* m_squawkPace = nullptr;
    QSlider* m_squawkVolume = nullptr;
    QComboBox* m_squawkVoice = nullptr;
    QLineEdit* m_squawkModelDir = nullptr;
    QLabel* m_activeVoice = nullptr;
    SettingsSnapshot m_squawkSnapshot{QStringLiteral("squawk/")};

    // Appearance.
    QComboBox* m_uiTheme = nullptr;
    QComboBox* m_textSize = nullptr;
    QCheckBox* m_glow = nullptr;
    QSlider* m_glowStrength = nullptr;
    ChartThemeEditor* m_themeEditor = nullptr;
    ChartTheme m_chartThemeSnapshot;
    bool m_chartThemeSnapshotTaken = false;

    // Hotkeys: the table, and each row's text as it was shown when the dialog opened.
    QTableWidget* m_hotkeys = nullptr;
    QStringList m_hotkeysShown;
    // Says which keys the trader gave to a command that another one already runs on.
    QLabel* m_hotkeyClashes = nullptr;

    // Hardware.
    QCheckBox* m_midiEnabled = nullptr;
    QComboBox* m_midiDevice = nullptr;
    QSpinBox* m_midiHold = nullptr;
    QLabel* m_midiStatus = nullptr;
    QComboBox* m_midiAction = nullptr;
    QPushButton* m_midiLearn = nullptr;
    QTableWidget* m_midiBindings = nullptr;
};

} // namespace quorvane
