// The Audio tab: the master switch and volume, the engine-room ambience, the output device, a
// folder of replacement sounds, one mixer row per category and one row per sound the terminal
// makes. The device applies at once; a preview first writes the whole tab (after keeping every
// "audio/" setting, which Cancel puts back) so the trader hears the tab as it stands.
#include "preferences/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/PreferenceReaders.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "voice/SoundEngine.h"
#include "voice/TtsVoice.h"

namespace quorvane {
namespace {

// A row of the audio table tells its kind by the check item in column 0. A category row holds its
// category key under this role; an event row leaves it unset and holds its event number under
// Qt::UserRole instead. Saving, double-clicking and the built-in reset all branch on whether this
// role reads back empty, so an item added to column 0 must keep to that split.
constexpr int kAudioCategoryRole = Qt::UserRole + 1;

// The engine the terminal plays through (a test installs one that mixes into no device).
SoundEngine& audioEngine() { return TtsVoice::sound(); }

// Rounds rather than truncates, so a percent survives being stored and read again. A slider at 29
// is stored as 0.29, and 0.29 * 100.0 comes out just under 29 in binary floating point; a plain
// int cast would show 28, and each save could then creep downwards.
int audioPercent(double fraction) { return int(std::lround(fraction * 100.0)); }

// Ends in a slash so that callers append only "enabled", "file" or "gain". The table, the save and
// the reset build their event keys here, which keeps them on the same settings. The number must be
// a valid event, from 0 to kEventCount - 1, because it is cast without a check.
QString audioEventPrefix(int event) {
    return QStringLiteral("audio/event/%1/").arg(QLatin1String(SoundEngine::eventKey(SoundEngine::Event(event))));
}

// The position is a whole percent. Loading goes through audioPercent and saving divides by 100.0,
// so a change of range here has to be matched in both.
QSlider* audioSlider(QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    return slider;
}

} // namespace

// Creates the widgets and wires them. The switches, the master volume and the folder get their
// values in loadAudioTab, which uses the pointers set here and so must come after; the table rows
// are filled during the build itself. Apart from the device choice, a preview and the built-in
// button, edits stay in the widgets until applyAudioToEngine stores them.
QWidget* SettingsDialog::buildAudioTab() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 8, 0, 0);
    auto* form = new QFormLayout;

    m_audioEnabled = new QCheckBox(QStringLiteral("Enable terminal sounds"), page);
    m_audioEnabled->setObjectName(QStringLiteral("audioEnabled"));
    form->addRow(m_audioEnabled);
    m_masterVolume = audioSlider(page);
    m_masterVolume->setObjectName(QStringLiteral("audioMasterVolume"));
    form->addRow(QStringLiteral("Master volume:"), m_masterVolume);
    m_ambientPersist = new QCheckBox(QStringLiteral("Keep the engine-room ambience playing continuously"), page);
    m_ambientPersist->setObjectName(QStringLiteral("audioAmbientPersist"));
    m_ambientPersist->setToolTip(
        tr_("Off (default): the background hum swells up at launch, then fades to silence so nothing drones during "
            "your session.") +
        QLatin1Char('\n') + tr_("On: the low engine-room hum plays continuously the whole session."));
    form->addRow(m_ambientPersist);

    // Only the device combo's own handler refers to it.
    auto* device = new QComboBox(page);
    device->setObjectName(QStringLiteral("audioDevice"));
    addWordChoice(device, "System default");
    // A device's long description would otherwise set the page's width, pushing the sliders and
    // the table's head out of the dialog; the open list still shows the whole name.
    device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    device->setMinimumContentsLength(18);
    // The selection starts from the device name held by the engine, not from the settings. A name
    // that is no longer among the listed devices matches nothing, and the combo then stays on its
    // first entry, the system default.
    const QString inUse = audioEngine().outputDevice;
    for (const QString& name : SoundEngine::outputDevices()) {
        device->addItem(name);
        if (!inUse.isEmpty() && name == inUse)
            device->setCurrentIndex(device->count() - 1);
    }
    device->setToolTip(tr_("Every sound the terminal makes plays on this device. 'System default' follows Windows; "
                           "picking a device pins the terminal to it (falls back to default if it disappears). Takes "
                           "effect immediately \u2014 you'll hear a click on the new device."));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // preselecting the current device never reopens it. It also fires when the same entry is
    // picked again.
    connect(device, &QComboBox::activated, this, [this, device](int index) {
        Q_UNUSED(device);
        onAudioDeviceChosen(index);
    });
    form->addRow(QStringLiteral("Output device:"), device);

    auto* folderRow = new QHBoxLayout;
    folderRow->setContentsMargins(0, 0, 0, 0);
    m_soundFolder = new QLineEdit(page);
    m_soundFolder->setObjectName(QStringLiteral("audioFolder"));
    // Read-only, so the path can change only through Browse, Clear, a load or the built-in reset,
    // and no half-typed folder can be stored.
    m_soundFolder->setReadOnly(true);
    m_soundFolder->setPlaceholderText(QStringLiteral("optional \u2014 folder with <event>.wav files"));
    folderRow->addWidget(m_soundFolder, 1);
    auto* browse = new QPushButton(QStringLiteral("Browse\u2026"), page);
    browse->setObjectName(QStringLiteral("audioBrowse"));
    folderRow->addWidget(browse);
    auto* clear = new QPushButton(QStringLiteral("Clear"), page);
    clear->setObjectName(QStringLiteral("audioClear"));
    folderRow->addWidget(clear);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, tr_("Sound folder"), m_soundFolder->text(),
                                                              QFileDialog::ShowDirsOnly);
        // A cancelled dialog returns an empty string; the folder already shown is then kept.
        // Emptying it is left to the Clear button.
        if (!dir.isEmpty())
            m_soundFolder->setText(dir);
    });
    // Empties the field only. The stored folder stays as it was until applyAudioToEngine writes
    // the tab.
    connect(clear, &QPushButton::clicked, m_soundFolder, &QLineEdit::clear);
    form->addRow(QStringLiteral("Sound folder:"), folderRow);
    col->addLayout(form);

    // Columns: 0 holds the check box and the row's identity, 1 the label, 2 a volume slider on
    // category rows or the file path on event rows, and 3 the preview button, on event rows only.
    // Code that reads column 2 must know the kind of row first, since a category row has a cell
    // widget there and no item.
    m_audioTable = new QTableWidget(0, 4, page);
    m_audioTable->setObjectName(QStringLiteral("audioEvents"));
    m_audioTable->setHorizontalHeaderLabels(
        {tr_("On"), tr_("Event"), tr_("Sound file (double-click to pick; blank = built-in)"), QString()});
    m_audioTable->verticalHeader()->hide();
    m_audioTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stops typing into the cells, so a path comes from the file picker. The check boxes still
    // toggle, because that depends on the item's checkable flag and not on the edit triggers.
    m_audioTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_audioTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // The file column's head is longer than its column at the dialog's size: read from its start
    // (a centred head lost both ends), and whole in its tip.
    if (QTableWidgetItem* head = m_audioTable->horizontalHeaderItem(2)) {
        head->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        head->setToolTip(head->text());
    }
    // The check column is as wide as its head in the desk's language ("Activado" for On).
    m_audioTable->horizontalHeader()->ensurePolished();
    // Takes the wider of 36 pixels and what the header asks for: a hint of 58 gives 58, a hint of
    // 28 gives 36.
    m_audioTable->setColumnWidth(0, std::max(36, m_audioTable->horizontalHeader()->sectionSizeHint(0)));
    m_audioTable->setColumnWidth(1, 170);
    m_audioTable->setColumnWidth(3, 36);
    fillAudioTable();
    connect(m_audioTable, &QTableWidget::cellDoubleClicked, this, &SettingsDialog::onAudioCellDoubleClicked);
    // The table takes the height the page has left and scrolls its own rows; with its full
    // height asked for, the page ran a few pixels past the dialog and cut its last button.
    m_audioTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // The Ignored policy above discards the table's own size hint, so this floor is what keeps
    // some rows visible when the page is short of height.
    m_audioTable->setMinimumHeight(150);
    col->addWidget(m_audioTable, 1);

    auto* help = new QLabel(
        tr_("<small style='color:%1'>Rows are grouped by CATEGORY \u2014 the bold rows are per-category mixers (enable "
            "+ volume \u00D7 master). Blank file = the built-in cue, or <code>&lt;sound folder&gt;/&lt;event-key&gt;"
            ".wav</code> when a folder is set; events without a built-in stay silent until a file is assigned. "
            "Assigned files are loudness-normalized automatically. The SOUND LAB panel (Add Panel \u2192 Workflow) "
            "browses a whole library, auditions, and bulk-assigns. Sounds you pick load from disk \u2014 they are "
            "yours and are never bundled into the app.</small>")
            .arg(kTextMuted.name()),
        page);
    help->setWordWrap(true);
    col->addWidget(help);
    auto* builtIn = new QPushButton(QStringLiteral("Use the ship's built-in sounds"), page);
    builtIn->setObjectName(QStringLiteral("audioBuiltIn"));
    builtIn->setToolTip(QStringLiteral("Clear every custom sound-file assignment and the sound folder so the built-in "
                                       "ship sound palette plays. Your enables and volumes are kept."));
    connect(builtIn, &QPushButton::clicked, this, &SettingsDialog::useBuiltInSounds);
    col->addWidget(builtIn, 0, Qt::AlignLeft);
    return page;
}

// Appends one mixer row per category, followed by that category's events, reading each value
// straight from the settings. It does not clear the table first, so it must run once on an empty
// table; a second call would list every row twice.
void SettingsDialog::fillAudioTable() {
    QSettings store;
    for (const QString& category : SoundEngine::categoryKeys()) {
        const int row = m_audioTable->rowCount();
        m_audioTable->insertRow(row);
        const QString prefix = QStringLiteral("audio/category/%1/").arg(category);
        auto* on = new QTableWidgetItem;
        on->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // With nothing stored the row starts ticked, so a category is on until the trader turns it
        // off. Event rows use the same default.
        on->setCheckState(prefs::storedFlag(store.value(prefix + QStringLiteral("enabled")), true) ? Qt::Checked
                                                                                         : Qt::Unchecked);
        on->setData(kAudioCategoryRole, category);
        auto* label = new QTableWidgetItem(tr_(SoundEngine::categoryLabel(category)).toUpper());
        label->setData(kEnglishTextRole, SoundEngine::categoryLabel(category));
        label->setFlags(Qt::ItemIsEnabled);
        QFont bold = label->font();
        bold.setWeight(QFont::Bold);
        label->setFont(bold);
        if (category == QLatin1String("ambient")) {
            const QString tip = tr_("The constant low background hum (the engine-room ambience). Lower this "
                                    "slider to soften it, or uncheck the box to silence it. Takes effect "
                                    "immediately.");
            on->setToolTip(tip);
            label->setToolTip(tip);
        }
        m_audioTable->setItem(row, 0, on);
        m_audioTable->setItem(row, 1, label);
        QSlider* volume = audioSlider(m_audioTable);
        // A missing volume counts as 1.0 and shows as 100; a stored 0.35 shows as 35. The bounds
        // of 0.0 and 1.0 match the slider's 0 to 100.
        volume->setValue(audioPercent(prefs::storedFigureWithin(store.value(prefix + QStringLiteral("volume")), 1.0, 0.0, 1.0)));
        volume->setToolTip(tr_("%1 volume (\u00D7 master)").arg(tr_(SoundEngine::categoryLabel(category))));
        m_audioTable->setCellWidget(row, 2, volume);

        // The whole event range is scanned again for each category. That groups the rows under
        // their mixer while keeping the events in numeric order within a group.
        for (int event = 0; event < SoundEngine::kEventCount; ++event) {
            const auto e = SoundEngine::Event(event);
            // Events that are not wired get no row, so saving the tab leaves their settings alone.
            // Row numbers therefore do not match event numbers, and the event has to be read from
            // the row's item.
            if (QLatin1String(SoundEngine::eventCategory(e)) != category || !SoundEngine::eventWired(e))
                continue;
            const int r = m_audioTable->rowCount();
            m_audioTable->insertRow(r);
            const QString eventPrefix = audioEventPrefix(event);
            auto* enabled = new QTableWidgetItem;
            enabled->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            enabled->setCheckState(prefs::storedFlag(store.value(eventPrefix + QStringLiteral("enabled")), true) ? Qt::Checked
                                                                                                     : Qt::Unchecked);
            // This number is how applyAudioToEngine finds the settings of the row. The category
            // role stays unset on purpose, as that marks the row as an event.
            enabled->setData(Qt::UserRole, event);
            auto* name = new QTableWidgetItem(QStringLiteral("    ") + tr_(SoundEngine::eventLabel(e)));
            name->setData(kEnglishTextRole, QString::fromUtf8(SoundEngine::eventLabel(e)));
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (!SoundEngine::eventHasFactoryCue(e))
                name->setToolTip(tr_("No built-in cue \u2014 silent until you assign a file (here or in the Sound Lab)."));
            auto* file = new QTableWidgetItem(store.value(eventPrefix + QStringLiteral("file")).toString());
            file->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_audioTable->setItem(r, 0, enabled);
            m_audioTable->setItem(r, 1, name);
            m_audioTable->setItem(r, 2, file);
            auto* preview = new QPushButton(QStringLiteral("\u203A"), m_audioTable);
            preview->setObjectName(QStringLiteral("audioPreview_%1").arg(QLatin1String(SoundEngine::eventKey(e))));
            preview->setFixedWidth(30);
            // The event number is captured by value, so each button keeps its own event after the
            // loop has moved on and does not depend on its row position.
            connect(preview, &QPushButton::clicked, this, [this, event] { previewAudioEvent(event); });
            m_audioTable->setCellWidget(r, 3, preview);
        }
    }
}

// Fills the controls above the table only; the rows were read when the table was built. The folder
// is shown as stored, and is blank when there is none.
void SettingsDialog::loadAudioTab() {
    QSettings store;
    m_audioEnabled->setChecked(prefs::storedFlag(regv(store, QStringLiteral("audio/enabled"), true), true));
    m_masterVolume->setValue(
        audioPercent(prefs::storedFigureWithin(regv(store, QStringLiteral("audio/master_volume"), 0.8), 0.8, 0.0, 1.0)));
    // The sound engine keeps the engine-room bed playing when nothing is stored: so does the box,
    // or a first OK would store "off" and make the bed fade out once.
    m_ambientPersist->setChecked(prefs::storedFlag(regv(store, QStringLiteral("audio/ambient_persist"), true), true));
    m_soundFolder->setText(store.value(QStringLiteral("audio/folder")).toString());
}

// Writes the whole tab to the settings and then has the engine reload. The inner block ends the
// life of the QSettings object before the reload, so the reload comes after every row has been
// stored. It stores at once, so a caller that wants Cancel to undo it must take the snapshot
// first.
void SettingsDialog::applyAudioToEngine() {
    SoundEngine& engine = audioEngine();
    {
        QSettings store;
        // Stored as doubles of the slider's percent, so a setting at its default reads as that
        // default again (a float's widening would not).
        store.setValue(QStringLiteral("audio/enabled"), m_audioEnabled->isChecked());
        store.setValue(QStringLiteral("audio/master_volume"), m_masterVolume->value() / 100.0);
        store.setValue(QStringLiteral("audio/folder"), m_soundFolder->text());
        store.setValue(QStringLiteral("audio/ambient_persist"), m_ambientPersist->isChecked());
        for (int row = 0; row < m_audioTable->rowCount(); ++row) {
            const QTableWidgetItem* on = m_audioTable->item(row, 0);
            if (!on)
                continue;
            const bool ticked = on->checkState() == Qt::Checked;
            const QString category = on->data(kAudioCategoryRole).toString();
            // A category key means a mixer row: it has an enable and a volume but no file or gain,
            // so the loop moves on before the event part. Without that, its missing event number
            // would read as 0 and overwrite the settings of event 0.
            if (!category.isEmpty()) {
                const QString prefix = QStringLiteral("audio/category/%1/").arg(category);
                store.setValue(prefix + QStringLiteral("enabled"), ticked);
                // The cast gives null if the cell holds no slider, and the stored volume is then
                // left untouched.
                if (auto* volume = qobject_cast<QSlider*>(m_audioTable->cellWidget(row, 2)))
                    store.setValue(prefix + QStringLiteral("volume"), volume->value() / 100.0);
                continue;
            }
            const QString prefix = audioEventPrefix(on->data(Qt::UserRole).toInt());
            store.setValue(prefix + QStringLiteral("enabled"), ticked);
            const QTableWidgetItem* fileItem = m_audioTable->item(row, 2);
            // Surrounding spaces are dropped, so a cell of only spaces counts as blank, which
            // means no assigned file.
            const QString file = fileItem ? fileItem->text().trimmed() : QString();
            // Must be read before the next line overwrites the key, or the comparison below would
            // always find the file unchanged.
            const QString old = store.value(prefix + QStringLiteral("file")).toString();
            store.setValue(prefix + QStringLiteral("file"), file);
            // A file is measured only when it changed: an unchanged assignment keeps its gain.
            if (file != old) {
                // The gain belongs to the file it was measured from. Going from "a.wav" to blank
                // removes it, going from "a.wav" to "b.wav" measures again, and blank to blank
                // touches nothing.
                if (file.isEmpty())
                    store.remove(prefix + QStringLiteral("gain"));
                else
                    store.setValue(prefix + QStringLiteral("gain"), double(SoundEngine::computeNormalizedGain(file)));
            }
        }
    }
    engine.reloadConfig();
}

void SettingsDialog::snapshotAudioSettings() { m_audioSnapshot.take(); }

// The engine reloads only when restore() reports true; otherwise it is left running undisturbed.
void SettingsDialog::restoreAudioSnapshot() {
    // The device the engine has open stays open: only its stored name goes back.
    if (m_audioSnapshot.restore())
        audioEngine().reloadConfig();
}

// The combo is a local of buildAudioTab, so it is looked up by object name; renaming it there
// means renaming it here. Entry 0 is passed on as an empty name instead of its text, because that
// text is a translated caption and not a device. Entry 2, for example, passes its own text, the
// device name. A failed lookup also gives the empty name.
void SettingsDialog::onAudioDeviceChosen(int index) {
    auto* device = findChild<QComboBox*>(QStringLiteral("audioDevice"));
    audioEngine().setOutputDevice(index <= 0 || !device ? QString() : device->itemText(index));
}

void SettingsDialog::onAudioCellDoubleClicked(int row, int column) {
    const QTableWidgetItem* on = m_audioTable->item(row, 0);
    // Only the file cell of an event row opens the picker. On a category row, column 2 belongs to
    // the slider, and the other columns have nothing to pick.
    if (column != 2 || !on || !on->data(kAudioCategoryRole).toString().isEmpty())
        return;
    QTableWidgetItem* file = m_audioTable->item(row, 2);
    if (!file)
        return;
    const QString picked =
        QFileDialog::getOpenFileName(this, tr_("Pick a sound"), file->text(), tr_("Audio (*.wav *.mp3 *.flac)"));
    // Cancelling keeps the present path. A picked one goes into the cell only; it is stored, and
    // its gain measured, when the tab is next applied.
    if (!picked.isEmpty())
        file->setText(picked);
}

// The order matters. The snapshot has to come before the tab is written, or it would hold the new
// values and Cancel would have nothing older to return to; the preview comes last so that it plays
// with the settings just reloaded.
void SettingsDialog::previewAudioEvent(int event) {
    snapshotAudioSettings();
    applyAudioToEngine();
    audioEngine().preview(SoundEngine::Event(event));
}

// Unlike an edit in the table, this changes the stored settings at once. It removes the
// assignments from the settings, blanks the same values in the widgets, then reloads the engine.
// The enabled and volume keys are not touched.
void SettingsDialog::useBuiltInSounds() {
    {
        QSettings store;
        // Runs over every event number and not over the table rows, so an assignment on an event
        // without a row is removed too. File and gain go together, since a gain means nothing
        // without its file.
        for (int event = 0; event < SoundEngine::kEventCount; ++event) {
            const QString prefix = audioEventPrefix(event);
            store.remove(prefix + QStringLiteral("file"));
            store.remove(prefix + QStringLiteral("gain"));
        }
        store.remove(QStringLiteral("audio/folder"));
    }
    // The widgets must be blanked as well: applyAudioToEngine writes whatever they show, so an old
    // folder or path left here would be stored again by the next preview or save.
    m_soundFolder->clear();
    for (int row = 0; row < m_audioTable->rowCount(); ++row) {
        const QTableWidgetItem* on = m_audioTable->item(row, 0);
        if (on && on->data(kAudioCategoryRole).toString().isEmpty())
            if (QTableWidgetItem* file = m_audioTable->item(row, 2))
                file->setText(QString());
    }
    audioEngine().reloadConfig();
}

} // namespace quorvane
