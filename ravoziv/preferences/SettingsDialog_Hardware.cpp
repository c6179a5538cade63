// The Hardware tab: the MIDI deck's switch, device, dead-man hold ceiling and pad mappings. Each
// change goes straight into the deck, which saves its own file, so OK and Cancel leave it alone;
// the tab refuses to learn while nothing is listening and never offers an arming command.
#include "preferences/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "shell/ShownText.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/MidiDeck.h"
#include "core/ShownWords.h"

namespace quorvane {
namespace {

// Shared by the tab's builder and by the two handlers that put the button back once a learn ends
// or is cancelled, so the idle caption has one source.
constexpr char kMidiLearnCaption[] = "Learn pad\u2026";

// Builds a snapshot in two parts: the device state, then the dead-man state. With a pad mapped and
// up it reads like: Listening on "X".  Dead-man: <pad> — released. Nothing here updates itself, so
// the label is only as fresh as the last refreshMidiTab().
QString midiStatusLine(const MidiDeck& deck) {
    QString line = deck.isDeviceOpen() ? tr_("Listening on \"%1\".").arg(deck.openDeviceName())
                                       : tr_("Not listening \u2014 %1.").arg(shellShownText(deck.statusText()));
    MidiSignal pad;
    // The call both answers whether a dead-man pad is mapped and fills pad, so pad is read only in
    // the true branch.
    if (deck.deadManSignal(&pad))
        line += QLatin1String("  ") +
                tr_("Dead-man: %1 \u2014 %2.").arg(pad.display(), deck.isDeadManHeld() ? tr_("HELD") : tr_("released"));
    else
        line += QLatin1String("  ") + tr_("No dead-man pad mapped \u2014 order pads stay inert until one is.");
    return line;
}

// Linear search by id. An empty result means no registered command has that id, and
// refreshMidiBindings() relies on that to show the raw id instead.
QString midiCommandTitle(const QString& id) {
    for (const Command& command : CommandRegistry::instance().all())
        if (command.id == id)
            return CommandPalette::displayTitle(command.title);
    return {};
}

} // namespace

// Creates the widgets empty, connects them, then lets the two refresh methods fill them from the
// deck. The combo box for devices and the table have no content until those calls at the end.
QWidget* SettingsDialog::buildHardwareTab() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 8, 0, 0);
    auto* form = new QFormLayout;
    m_midiEnabled = new QCheckBox(QStringLiteral("Listen to a MIDI controller"), page);
    m_midiEnabled->setObjectName(QStringLiteral("midiEnabled"));
    form->addRow(QStringLiteral("MIDI input"), m_midiEnabled);
    auto* deviceRow = new QHBoxLayout;
    m_midiDevice = new QComboBox(page);
    m_midiDevice->setObjectName(QStringLiteral("midiDevice"));
    deviceRow->addWidget(m_midiDevice, 1);
    auto* rescan = new QPushButton(QStringLiteral("Rescan"), page);
    rescan->setObjectName(QStringLiteral("midiRescan"));
    deviceRow->addWidget(rescan);
    form->addRow(QStringLiteral("Device"), deviceRow);
    m_midiHold = new CountSpinBox(page);
    m_midiHold->setObjectName(QStringLiteral("midiHold"));
    // Whole seconds, while the deck works in milliseconds. The range also clamps what
    // refreshMidiTab() loads: a ceiling of 1500 ms divides down to 1 and shows as 2, and since
    // signals are blocked there, the deck's own value is not rewritten.
    m_midiHold->setRange(2, 300);
    m_midiHold->setSuffix(QStringLiteral(" s"));
    m_midiHold->setToolTip(tr_("A hold this long with no release is treated as a stuck pad and let go. A taped-down "
                               "pad, a dropped note-off and a real long hold look identical on the wire."));
    form->addRow(QStringLiteral("Dead-man hold ceiling"), m_midiHold);
    col->addLayout(form);

    m_midiStatus = new QLabel(page);
    m_midiStatus->setObjectName(QStringLiteral("midiStatus"));
    m_midiStatus->setWordWrap(true);
    col->addWidget(m_midiStatus);
    auto* note = new QLabel(
        tr_("<small style='color:%1'>Pick what the pad should do, press Learn, then hit the pad. A pad runs the command "
            "exactly the way clicking it does \u2014 every ARM, risk cap and lockout still applies, and no pad can "
            "arm anything. Order pads additionally need the dead-man pad held down; it lets go the moment you do, if "
            "the controller is unplugged, or if it is held past the ceiling. Mappings save as you make them \u2014 "
            "there is no OK to press on this tab.</small>")
            .arg(kTextMuted.name()),
        page);
    note->setWordWrap(true);
    col->addWidget(note);

    auto* actionRow = new QHBoxLayout;
    m_midiAction = new QComboBox(page);
    m_midiAction->setObjectName(QStringLiteral("midiAction"));
    // The empty data string is the marker for the dead-man role; onMidiLearned() tests for it to
    // choose between bindDeadMan() and bind(). The entries below carry a command id instead.
    addWordChoice(m_midiAction, "\u2014 DEAD-MAN PAD (hold to enable order pads) \u2014", QString());
    // No pad can be mapped to arming: those commands are never offered.
    for (const Command& command : CommandRegistry::instance().all())
        if (!MidiDeck::isArmCommand(command.id))
            addWordChoice(m_midiAction,
                          LocaleText([title = command.title] { return CommandPalette::displayTitle(title); }),
                          command.id);
    actionRow->addWidget(m_midiAction, 1);
    m_midiLearn = new QPushButton(QString::fromUtf8(kMidiLearnCaption), page);
    m_midiLearn->setObjectName(QStringLiteral("midiLearn"));
    auto* unmap = new QPushButton(QStringLiteral("Unmap"), page);
    unmap->setObjectName(QStringLiteral("midiUnmap"));
    auto* clearAll = new QPushButton(QStringLiteral("Clear all"), page);
    clearAll->setObjectName(QStringLiteral("midiClearAll"));
    actionRow->addWidget(m_midiLearn);
    actionRow->addWidget(unmap);
    actionRow->addWidget(clearAll);
    col->addLayout(actionRow);

    m_midiBindings = new QTableWidget(0, 3, page);
    m_midiBindings->setObjectName(QStringLiteral("midiBindings"));
    setWordHeaders(m_midiBindings, {"Control", "Role", "Does"});
    m_midiBindings->verticalHeader()->hide();
    m_midiBindings->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_midiBindings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_midiBindings->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_midiBindings->setColumnWidth(0, 150);
    m_midiBindings->setColumnWidth(1, 90);
    col->addWidget(m_midiBindings, 1);

    MidiDeck& deck = MidiDeck::instance();
    connect(m_midiEnabled, &QCheckBox::toggled, this, [this](bool on) {
        // The refresh that follows sets the box again from isEnabled(), so it shows the state the
        // deck reports and not merely the click.
        MidiDeck::instance().setEnabled(on);
        refreshMidiTab();
    });
    connect(rescan, &QPushButton::clicked, this, &SettingsDialog::refreshMidiTab);
    connect(m_midiDevice, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString name = m_midiDevice->itemData(index).toString();
        // Empty for the "no devices" placeholder and for index -1, neither of which names a device
        // to hand to the deck.
        if (name.isEmpty())
            return;
        MidiDeck::instance().setDeviceName(name);
        refreshMidiTab();
    });
    // Seconds to milliseconds: 30 becomes 30000, and the top of the range, 300000, fits an int
    // easily.
    connect(m_midiHold, &QSpinBox::valueChanged, this,
            [](int seconds) { MidiDeck::instance().setHoldCeilingMs(seconds * 1000); });
    connect(m_midiLearn, &QPushButton::clicked, this, &SettingsDialog::onMidiLearnClicked);
    // The deck is a singleton shared beyond this dialog. Passing this as receiver makes Qt drop
    // the connection when the dialog is destroyed.
    connect(&deck, &MidiDeck::learned, this, &SettingsDialog::onMidiLearned);
    connect(unmap, &QPushButton::clicked, this, &SettingsDialog::onMidiUnmap);
    connect(clearAll, &QPushButton::clicked, this, &SettingsDialog::onMidiClearAll);
    // Devices can open or close without any click on this tab, so the deck's own signals trigger
    // the refresh too.
    connect(&deck, &MidiDeck::deviceOpened, this, &SettingsDialog::refreshMidiTab);
    connect(&deck, &MidiDeck::deviceClosed, this, &SettingsDialog::refreshMidiTab);
    refreshMidiTab();
    refreshMidiBindings();
    return page;
}

// Pulls the switch, ceiling, device list and status from the deck into the widgets and writes
// nothing back. It doubles as the Rescan action, because the device list is asked for anew on each
// call.
void SettingsDialog::refreshMidiTab() {
    const MidiDeck& deck = MidiDeck::instance();
    {
        // Without these blockers the code below would act like user input: setChecked() would call
        // setEnabled() on the deck, and the first item added to the cleared combo box would become
        // current and be stored as the chosen device. The handlers also call this method, so they
        // would re-enter it.
        const QSignalBlocker a(m_midiEnabled), b(m_midiHold), c(m_midiDevice);
        m_midiEnabled->setChecked(deck.isEnabled());
        m_midiHold->setValue(deck.holdCeilingMs() / 1000);
        m_midiDevice->clear();
        const QStringList devices = deck.availableInputDevices();
        if (devices.isEmpty()) {
            m_midiDevice->setEnabled(false);
            addWordChoice(m_midiDevice, "No MIDI input devices detected", QString());
        } else {
            m_midiDevice->setEnabled(true);
            const QString name = deck.deviceName();
            // A chosen device that is unplugged stays in the list, marked, with its plain name as
            // data. With "B" chosen and only "A" present, the list is "B  (not connected)", "A",
            // and B stays selected.
            if (!name.isEmpty() && !devices.contains(name))
                addWordChoice(m_midiDevice,
                              LocaleText([name] { return QStringLiteral("%1  (%2)").arg(name, tr_("not connected")); }),
                              name);
            for (const QString& device : devices)
                m_midiDevice->addItem(device, device);
            // Looks up by data, not by label, so the marked entry is found as well. If nothing
            // matches, the first entry is shown, but the deck is not told of it.
            const int i = m_midiDevice->findData(name);
            m_midiDevice->setCurrentIndex(i >= 0 ? i : 0);
        }
    }
    // Overwrites whatever message the label held, so a handler with its own message must set it
    // after calling this method.
    m_midiStatus->setText(midiStatusLine(deck));
}

void SettingsDialog::refreshMidiBindings() {
    const MidiDeck& deck = MidiDeck::instance();
    // Rebuilds from nothing; dropping the rows deletes their old items, so no item pointer may be
    // kept across this call.
    m_midiBindings->setRowCount(0);
    for (const MidiBinding& binding : deck.bindings()) {
        const int row = m_midiBindings->rowCount();
        m_midiBindings->insertRow(row);
        auto* control = new QTableWidgetItem(binding.signal.display());
        // The token is the machine-readable form that onMidiUnmap() turns back into a signal; the
        // visible text is for reading only.
        control->setData(Qt::UserRole, binding.signal.token());
        auto* role = new QTableWidgetItem(binding.deadMan ? tr_("DEAD-MAN") : tr_("COMMAND"));
        QTableWidgetItem* does = nullptr;
        if (binding.deadMan) {
            role->setForeground(kAccent);
            does = new QTableWidgetItem(tr_("hold to enable order pads"));
        } else {
            // A binding whose command is not registered is still listed under its id, so it can be
            // selected and unmapped.
            const QString title = midiCommandTitle(binding.command);
            does = new QTableWidgetItem(
                title.isEmpty() ? tr_("%1  \u2014 not a command in this build").arg(binding.command) : title);
            if (MidiDeck::isTradeCommand(binding.command)) {
                does->setForeground(kWarning);
                does->setToolTip(
                    tr_("Order command \u2014 sends only while the dead-man pad is held AND a DOM ladder is armed."));
            }
        }
        m_midiBindings->setItem(row, 0, control);
        m_midiBindings->setItem(row, 1, role);
        m_midiBindings->setItem(row, 2, does);
    }
}

// One button starts and cancels a learn, depending on the deck's state. The result arrives later
// through the learned signal, in onMidiLearned().
void SettingsDialog::onMidiLearnClicked() {
    MidiDeck& deck = MidiDeck::instance();
    if (deck.isLearning()) {
        deck.cancelLearn();
        m_midiLearn->setText(tr_(kMidiLearnCaption));
        return;
    }
    if (!deck.isDeviceOpen()) {
        showLocaleText(m_midiStatus, LocaleText([a0 = shellShownText(deck.statusText())] {
                           return tr_("Not listening \u2014 %1.").arg(a0);
                       }));
        return;
    }
    // The chosen action is not passed along here. onMidiLearned() reads the combo box when the pad
    // is hit, so changing the choice while waiting changes what gets mapped.
    deck.beginLearn();
    m_midiLearn->setText(tr_("Press a pad\u2026  (cancel)"));
}

void SettingsDialog::onMidiLearned(const QString& token, const QString& display) {
    // Done before any early return, so the button is back to its idle caption even when the
    // mapping is refused.
    m_midiLearn->setText(tr_(kMidiLearnCaption));
    bool ok = false;
    const MidiSignal control = MidiSignal::fromToken(token, &ok);
    if (!ok)
        return;
    MidiDeck& deck = MidiDeck::instance();
    const QString id = m_midiAction->currentData().toString();
    bool bound = false;
    if (id.isEmpty()) {
        QString why;
        // Not every control qualifies as a dead-man pad. The deck supplies the reason, and
        // returning without a refresh keeps it on the status line.
        if (!MidiDeck::canBeDeadMan(control, &why)) {
            m_midiStatus->setText(shellShownText(why));
            return;
        }
        bound = deck.bindDeadMan(control);
    } else {
        bound = deck.bind(control, id);
    }
    if (!bound) {
        m_midiStatus->setText(tr_("That control could not be mapped to that command."));
        return;
    }
    refreshMidiBindings();
    refreshMidiTab();
    // Must come after refreshMidiTab(), which would otherwise replace this confirmation with the
    // ordinary status line.
    showLocaleText(m_midiStatus, LocaleText([a0 = display] { return tr_("Mapped %1.").arg(a0); }));
}

void SettingsDialog::onMidiUnmap() {
    const int row = m_midiBindings->currentRow();
    // With no current row the index is -1, so control stays null and the click does nothing.
    const QTableWidgetItem* control = row >= 0 ? m_midiBindings->item(row, 0) : nullptr;
    if (!control)
        return;
    bool ok = false;
    // Rebuilds the signal from the token stored by refreshMidiBindings(); a token that does not
    // parse leaves the mappings untouched.
    const MidiSignal signal = MidiSignal::fromToken(control->data(Qt::UserRole).toString(), &ok);
    if (!ok)
        return;
    MidiDeck::instance().unbind(signal);
    refreshMidiBindings();
    // Needed besides the table refresh because the removed mapping may have been the dead-man pad,
    // which the status line reports.
    refreshMidiTab();
}

void SettingsDialog::onMidiClearAll() {
    if (!prompt::confirm(this, tr_("Clear MIDI mappings"), tr_("Remove every pad mapping, including the dead-man pad?"),
                         tr_("CLEAR"), QString()))
        return;
    MidiDeck::instance().clearBindings();
    refreshMidiBindings();
    refreshMidiTab();
}

} // namespace quorvane
