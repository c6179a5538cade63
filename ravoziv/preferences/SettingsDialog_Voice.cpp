// The Voice tab: push-to-talk commands, the hands-free wake word, the co-pilot and the squawk's
// callouts. The voice groups are written at OK only; the squawk's "Hear the ship" test writes
// its group at once, after keeping every "squawk/" setting for Cancel.
#include "preferences/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cmath>

#include "core/PreferenceReaders.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "voice/AsrEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceCapture.h"
#include "voice/WakeWord.h"

namespace quorvane {
namespace {

// Stands in at both ends: loadVoiceTab() shows it when no key is stored, and writeVoiceTab()
// stores it when the key box is empty. Clearing the box and pressing OK therefore gives Shift+9,
// not "no key".
constexpr char kVoiceDefaultPtt[] = "Shift+9";
// Position of the "local" entry in m_voiceEngine. It holds only as long as buildVoiceTab() adds
// that entry second; another entry put in front of it would be the one greyed out instead.
constexpr int kVoiceLocalItem = 1;

QCheckBox* voiceCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The text must keep its %1 in every translation: the lookup comes first, and the muted text
// colour is filled in afterwards.
QLabel* voiceHelp(QWidget* parent, const char* html) {
    auto* label = new QLabel(tr_(html).arg(kTextMuted.name()), parent);
    label->setWordWrap(true);
    return label;
}

// The range does the clamping for the load code: QSlider pulls a value set outside min and max to
// the nearer end, so callers need not check a stored figure first.
QSlider* voiceSlider(QWidget* parent, const char* name, int min, int max) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(min, max);
    return slider;
}

// An entry of a combo box the trader cannot pick (its model is the standard one).
void voiceDisableItem(QComboBox* box, int index, const QString& tip) {
    // With any other kind of model nothing is disabled, and voiceItemEnabled() then reports the
    // entry as enabled, so the two helpers agree.
    if (auto* model = qobject_cast<QStandardItemModel*>(box->model()))
        if (QStandardItem* item = model->item(index)) {
            item->setEnabled(false);
            item->setToolTip(tip);
        }
}

// Counterpart of voiceDisableItem(). loadVoiceTab() needs it because setCurrentIndex() from code
// can select a disabled entry; only the trader's own picking is blocked.
bool voiceItemEnabled(const QComboBox* box, int index) {
    if (const auto* model = qobject_cast<const QStandardItemModel*>(box->model()))
        if (const QStandardItem* item = model->item(index))
            return item->isEnabled();
    // An index without an item, such as -1 for no selection, also ends up here and counts as
    // enabled.
    return true;
}

// findData() gives -1 for a word that no entry carries. The first entry is shown then, since index
// -1 would leave the box blank and its data empty when OK stores it.
void voiceSelectData(QComboBox* box, const QString& data) {
    const int i = box->findData(data);
    box->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace

// Creates the widgets, but apart from the microphone sets no stored values; loadVoiceTab() does
// that and needs every member assigned here. The page is made without a parent, so the caller has
// to place it in one.
QWidget* SettingsDialog::buildVoiceTab() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 8, 0, 0);

    auto* commands = new QGroupBox(QStringLiteral("Voice commands (push-to-talk)"), page);
    auto* form = new QFormLayout(commands);
    m_voiceEnabled = voiceCheck(commands, "voiceEnabled", QStringLiteral("Enable voice commands (push-to-talk)"));
    form->addRow(m_voiceEnabled);
    m_voiceConfirm = voiceCheck(commands, "voiceConfirm",
                                QStringLiteral("Speak a confirmation when a voice command runs (the ship talks back)"));
    form->addRow(m_voiceConfirm);
    m_voiceEngine = new QComboBox(commands);
    m_voiceEngine->setObjectName(QStringLiteral("voiceEngine"));
    addWordChoice(m_voiceEngine, "Windows (grammar) \u2014 fixed commands", QStringLiteral("sapi"));
    addWordChoice(m_voiceEngine, "Local (free speech, beta)", QStringLiteral("local"));
    QString asrWhy;
    // Asked once per build. When the answer is no, the entry stays in the list, greyed out with
    // the reason as its tip, so the trader sees why it cannot be chosen.
    const bool localAsr = AsrEngine::runtimeAvailable(&asrWhy);
    if (!localAsr)
        voiceDisableItem(m_voiceEngine, kVoiceLocalItem,
                         tr_("Local transcription unavailable: %1").arg(AsrEngine::shownReason(asrWhy)));
    form->addRow(QStringLiteral("Recognition:"), m_voiceEngine);
    // Each entry carries the device id as its data, and the id is what gets stored. The first
    // entry carries an empty id, which stands for the system default both here and in
    // writeVoiceTab().
    m_voiceMic = new QComboBox(commands);
    m_voiceMic->setObjectName(QStringLiteral("voiceMic"));
    addWordChoice(m_voiceMic, "System default", QString());
    for (const VoiceCapture::InputDevice& input : VoiceCapture::enumerateInputs())
        if (input.isDefault)
            addWordChoice(m_voiceMic, LocaleText([name = input.name] { return tr_("%1  (default)").arg(name); }),
                          input.id);
        else
            m_voiceMic->addItem(input.name, input.id); // the device's own name
    // The microphone is read once, when the dialog is built; one that is not connected now
    // leaves the system default selected.
    const QString storedMic = QSettings().value(QStringLiteral("voice/input_device")).toString();
    // Index 0 is the default entry, already selected, and -1 means the stored device is not in the
    // list, so only an index above 0 changes the selection.
    if (!storedMic.isEmpty())
        if (const int i = m_voiceMic->findData(storedMic); i > 0)
            m_voiceMic->setCurrentIndex(i);
    form->addRow(QStringLiteral("Microphone:"), m_voiceMic);
    m_pushToTalk = new QKeySequenceEdit(commands);
    m_pushToTalk->setObjectName(QStringLiteral("voicePushToTalk"));
    // Qt's own hint in the key box, set here in English so the text list carries it; the dialog's
    // retranslation walk shows it in the trader's language.
    if (auto* keyBox = m_pushToTalk->findChild<QLineEdit*>())
        keyBox->setPlaceholderText(QStringLiteral("Press shortcut"));
    // One key combination: the editor records up to four, so the rest is dropped as it comes.
    connect(m_pushToTalk, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& sequence) {
        // Setting the shortened sequence fires this signal again, but with a count of 1, so the
        // second call does nothing and the recursion ends. "Ctrl+K, Ctrl+B" becomes "Ctrl+K". A
        // stored sequence set by loadVoiceTab() passes through here as well.
        if (sequence.count() > 1)
            m_pushToTalk->setKeySequence(QKeySequence(sequence[0]));
    });
    form->addRow(QStringLiteral("Push-to-talk key:"), m_pushToTalk);
    m_tradeVerbs = voiceCheck(commands, "voiceTradeVerbs",
                              QStringLiteral("Allow trade verbs (flatten/arm) \u2014 voice never bypasses ARM"));
    form->addRow(m_tradeVerbs);
    // The slider works in whole percent, while the store holds a fraction: 65 here is 0.65 there.
    // The load and write code convert, and must be changed together with this range.
    m_confidence = voiceSlider(commands, "voiceConfidence", 0, 100);
    form->addRow(QStringLiteral("Confidence threshold:"), m_confidence);
    form->addRow(voiceHelp(commands, "<small style='color:%1'>Hold the key, speak, release \u2014 e.g. \"open dom "
                                     "detached\", \"chart NQ five minute\", \"close watchlist\". Single-word commands "
                                     "are spoken category-qualified (\"file quit\"). The microphone is only open "
                                     "while the key is held.</small>"));
    col->addWidget(commands);

    auto* hands = new QGroupBox(QStringLiteral("Hands-free (wake word)"), page);
    auto* handsForm = new QFormLayout(hands);
    // The caption contains the phrase, so it is translated with its placeholder first and filled
    // in after; a finished caption with the phrase inside would not match a fixed text to
    // translate.
    m_wakeWord = voiceCheck(hands, "voiceWakeWord",
                            tr_("Listen for \"%1\" without holding a key").arg(WakeWord::phraseDisplay()));
    QString wakeWhy;
    // The wake word depends on the same runtime as the "local" engine entry, so both are switched
    // off together, each with its own wording of the reason.
    if (!AsrEngine::runtimeAvailable(&wakeWhy)) {
        // Still shows, and OK still keeps, what is stored.
        m_wakeWord->setEnabled(false);
        m_wakeWord->setToolTip(tr_("Hands-free needs local transcription: %1").arg(AsrEngine::shownReason(wakeWhy)));
    }
    handsForm->addRow(m_wakeWord);
    handsForm->addRow(voiceHelp(
        hands, "<small style='color:%1'>Off by default. With it on, the microphone stays <b>open</b> the whole time "
               "the terminal is running - not recording you, but listening. A red MIC LIVE marker sits on screen for "
               "as long as it is, so you never have to wonder; click that marker to stop.<br><br>Nothing you say "
               "leaves this machine. The audio is checked on-device, against that phrase and nothing else, by the "
               "same local model the push-to-talk key already uses. There is no upload and nothing is written to "
               "disk.<br><br>Saying the phrase does one thing: it opens a listening session, the same one the Talk "
               "button opens. It cannot place, change or cancel an order - and while a ladder is ARMED it switches "
               "itself off entirely, so anything near your money still needs the held key.</small>"));
    col->addWidget(hands);

    auto* copilot = new QGroupBox(QStringLiteral("Voice assistant (AI co-pilot)"), page);
    auto* copilotForm = new QFormLayout(copilot);
    m_assistant = voiceCheck(copilot, "voiceAssistant",
                             QStringLiteral("Enable the AI co-pilot (grounded conversational assistant)"));
    copilotForm->addRow(m_assistant);
    copilotForm->addRow(voiceHelp(
        copilot, "<small style='color:%1'>When a spoken phrase isn't a direct command, the ship answers it with a "
                 "local AI grounded in your live chart data (price, range, trend) and speaks the reply - e.g. \"is NQ "
                 "in an uptrend?\". Runs fully on-device. Enabling this downloads the assistant model once (~2.5 "
                 "GB); it carries over across updates.</small>"));
    col->addWidget(copilot);

    col->addWidget(buildSquawkGroup(page));
    // Takes the spare height below the last group, so the groups stay together at the top of a
    // tall dialog.
    col->addStretch();
    return page;
}

// Kept apart from the voice groups because its settings have a second way into the store: the test
// button writes this whole group before OK, through applySquawkToSettings().
QWidget* SettingsDialog::buildSquawkGroup(QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("Squawk callouts"), parent);
    auto* form = new QFormLayout(group);
    m_squawkEnabled = voiceCheck(group, "squawkEnabled", QStringLiteral("Speak market callouts (squawk)"));
    form->addRow(m_squawkEnabled);
    // English here; the dialog's retranslation walk shows them in the trader's language.
    const char* tiers[3] = {QT_TR_NOOP("Trade callouts \u2014 fills, stops, targets, flat (P0, interrupts everything)"),
                            QT_TR_NOOP("Market callouts \u2014 alert breaks, feed drops, rejects (P1, rate-capped)"),
                            QT_TR_NOOP("Session marks + readbacks (P2, scheduled)")};
    // The index is the tier number everywhere: m_squawkTier[0] is P0, named "squawkP0" and stored
    // under "squawk/p0_enabled". The captions above, the key list in loadVoiceTab() and the writes
    // in applySquawkToSettings() have to keep this order.
    for (int t = 0; t < 3; ++t) {
        m_squawkTier[t] = new QCheckBox(QString::fromUtf8(tiers[t]), group);
        m_squawkTier[t]->setObjectName(QStringLiteral("squawkP%1").arg(t));
        form->addRow(m_squawkTier[t]);
    }
    // Counted in milliseconds, the unit of the stored key, though the row's label speaks of
    // seconds. The step of 250 applies to the arrow keys; dragging can stop on values between the
    // steps.
    m_squawkSpacing = voiceSlider(group, "squawkSpacing", 1000, 8000);
    m_squawkSpacing->setSingleStep(250);
    form->addRow(QStringLiteral("Callout spacing (1\u20138 s):"), m_squawkSpacing);
    m_squawkPace = voiceSlider(group, "squawkPace", -10, 10);
    form->addRow(QStringLiteral("Voice pace:"), m_squawkPace);
    m_squawkVolume = voiceSlider(group, "squawkVolume", 0, 100);
    form->addRow(QStringLiteral("Voice volume:"), m_squawkVolume);
    // The data words, not the captions, are stored, so captions can be reworded or translated
    // freely. "auto" has to stay first, because loadVoiceTab() falls back to index 0.
    m_squawkVoice = new QComboBox(group);
    m_squawkVoice->setObjectName(QStringLiteral("squawkVoice"));
    addWordChoice(m_squawkVoice, "Auto (neural when installed, else Windows SAPI)", QStringLiteral("auto"));
    addWordChoice(m_squawkVoice, "Neural \u2014 local model (helper process)", QStringLiteral("neural"));
    addWordChoice(m_squawkVoice, "Windows SAPI", QStringLiteral("sapi"));
    form->addRow(QStringLiteral("Speech engine:"), m_squawkVoice);
    m_squawkModelDir = new QLineEdit(group);
    m_squawkModelDir->setObjectName(QStringLiteral("squawkModelDir"));
    m_squawkModelDir->setPlaceholderText(tr_("(auto: <app>\\models\\squawk\\vits-piper-en_US-libritts-high)"));
    form->addRow(QStringLiteral("Neural model folder:"), m_squawkModelDir);

    auto* voiceRow = new QHBoxLayout;
    voiceRow->setContentsMargins(0, 0, 0, 0);
    // Serves two purposes: it names the voice the engine reports, and after a failed test it shows
    // the error in the error colour. onTestVoice() sets text and colour together for that reason.
    m_activeVoice = new QLabel(group);
    m_activeVoice->setObjectName(QStringLiteral("squawkActiveVoice"));
    m_activeVoice->setWordWrap(true);
    m_activeVoice->setStyleSheet(QStringLiteral("color:%1").arg(kTextMuted.name()));
    voiceRow->addWidget(m_activeVoice, 1);
    auto* test = new QPushButton(QStringLiteral("Hear the ship \u203A"), group);
    test->setObjectName(QStringLiteral("squawkTest"));
    test->setToolTip(QStringLiteral(
        "Speak a test line through the selected speech engine + voice (uses your current, unsaved pick)."));
    connect(test, &QPushButton::clicked, this, &SettingsDialog::onTestVoice);
    voiceRow->addWidget(test);
    form->addRow(QStringLiteral("Active voice:"), voiceRow);
    form->addRow(voiceHelp(
        group, "<small style='color:%1'>Terse desk-squawk speech: \"Filled \u2014 ES, two at seventy-two forty-eight.\", "
               "\"ES through seventy-two fifty.\" Trade callouts interrupt other speech and are never rate-limited; "
               "market callouts queue behind the spacing above with one callout per market event. Speech ducks the "
               "ambient bed and obeys the master sound switch. Also togglable from the \u266A chip's right-click "
               "menu.</small>"));
    return group;
}

// Fills every control of the tab except the microphone box, which buildVoiceTab() has already set.
// Nothing is written here; a corrected or clamped value reaches the store only through
// writeVoiceTab() or the voice test.
void SettingsDialog::loadVoiceTab() {
    QSettings store;
    m_voiceEnabled->setChecked(prefs::storedFlag(regv(store, QStringLiteral("voice/enabled"), true), true));
    m_voiceConfirm->setChecked(prefs::storedFlag(regv(store, QStringLiteral("voice/confirm_spoken"), true), true));
    voiceSelectData(m_voiceEngine, regv(store, QStringLiteral("voice/engine"), QStringLiteral("local")).toString());
    // A choice that cannot run here shows the fixed grammar, which is what OK will store.
    if (!voiceItemEnabled(m_voiceEngine, m_voiceEngine->currentIndex()))
        m_voiceEngine->setCurrentIndex(0);
    const QString ptt = regv(store, QStringLiteral("voice/push_to_talk_key"), QString::fromLatin1(kVoiceDefaultPtt))
                            .toString();
    // Portable text is what writeVoiceTab() stores, so it is tried first. Native text, with the
    // platform's own or translated modifier names, is tried only if that reading comes out empty.
    // If both are empty the box stays empty, and OK stores the default key.
    QKeySequence sequence = QKeySequence::fromString(ptt, QKeySequence::PortableText);
    if (sequence.isEmpty())
        sequence = QKeySequence::fromString(ptt, QKeySequence::NativeText);
    m_pushToTalk->setKeySequence(sequence);
    m_tradeVerbs->setChecked(prefs::storedFlag(regv(store, QStringLiteral("voice/trade_verbs_enabled"), false), false));
    // Rounded, not cut: 0.29 * 100.0 is 28.999999999999996 in a double, which a plain cast would
    // turn into 28. Each opening and OK could then lower the threshold by one percent.
    m_confidence->setValue(int(std::lround(prefs::voiceConfidenceThreshold() * 100.0)));
    m_assistant->setChecked(prefs::storedFlag(regv(store, QStringLiteral("voice/assistant_enabled"), false), false));
    // Read the way the wake word itself reads it, so the box shows whether it listens.
    m_wakeWord->setChecked(prefs::storedFlag(regv(store, QLatin1String(kWakeWordEnabledKey), false), false));

    // Read as the squawk reads it: a missing key (a restored tab) speaks, so the box shows it on
    // and OK does not switch the callouts off behind the trader's back.
    m_squawkEnabled->setChecked(prefs::storedFlag(regv(store, QStringLiteral("squawk/enabled"), true), true));
    const char* tierKeys[3] = {"squawk/p0_enabled", "squawk/p1_enabled", "squawk/p2_enabled"};
    for (int t = 0; t < 3; ++t)
        m_squawkTier[t]->setChecked(prefs::storedFlag(regv(store, QLatin1String(tierKeys[t]), true), true));
    // The wide limits only keep the rounded figure within what an int can hold; the slider applies
    // the real range. A stored 12000 shows as 8000 and a stored 500 as 1000. The pace and volume
    // below work the same way.
    m_squawkSpacing->setValue(int(std::lround(prefs::storedFigureWithin(regv(store, QStringLiteral("squawk/p1_rate_cap_ms"), 2500), 2500, -1e9, 1e9))));
    m_squawkPace->setValue(int(std::lround(prefs::storedFigureWithin(regv(store, QStringLiteral("squawk/voice_rate"), 0), 0, -1e9, 1e9))));
    m_squawkVolume->setValue(int(std::lround(prefs::storedFigureWithin(regv(store, QStringLiteral("squawk/voice_volume"), 85), 85, -1e9, 1e9))));
    const int engine = m_squawkVoice->findData(regv(store, QStringLiteral("squawk/voice"), QStringLiteral("auto")));
    // An unknown engine word shows as "auto", and that is then what OK stores.
    m_squawkVoice->setCurrentIndex(engine >= 0 ? engine : 0);
    m_squawkModelDir->setText(store.value(QStringLiteral("squawk/model_dir")).toString());
    // Comes from the engine, not from the box above, so the label can differ from the entry
    // selected there.
    m_activeVoice->setText(SquawkEngine::instance()->activeVoiceDescription());
}

void SettingsDialog::writeVoiceTab() {
    {
        // The inner block closes this store before applySquawkToSettings() opens its own, so the
        // voice keys are complete before the squawk keys follow.
        QSettings store;
        store.setValue(QStringLiteral("voice/enabled"), m_voiceEnabled->isChecked());
        store.setValue(QStringLiteral("voice/confirm_spoken"), m_voiceConfirm->isChecked());
        store.setValue(QStringLiteral("voice/engine"), m_voiceEngine->currentData().toString());
        store.setValue(QStringLiteral("voice/input_device"), m_voiceMic->currentData().toString());
        // Portable text does not change with the interface language, so the key still reads back
        // after the trader switches languages.
        const QString ptt = m_pushToTalk->keySequence().toString(QKeySequence::PortableText);
        store.setValue(QStringLiteral("voice/push_to_talk_key"),
                       ptt.isEmpty() ? QString::fromLatin1(kVoiceDefaultPtt) : ptt);
        store.setValue(QStringLiteral("voice/trade_verbs_enabled"), m_tradeVerbs->isChecked());
        // The divisor has to be a double: with integers, 65 / 100 would be 0, and every setting
        // below 100 would be stored as 0.
        store.setValue(QStringLiteral("voice/confidence_threshold"), m_confidence->value() / 100.0);
        store.setValue(QStringLiteral("voice/assistant_enabled"), m_assistant->isChecked());
        store.setValue(QLatin1String(kWakeWordEnabledKey), m_wakeWord->isChecked());
    }
    applySquawkToSettings();
}

// Shared by OK and the voice test. It neither keeps the old values nor tells the engine, so
// onTestVoice() takes the snapshot before calling it and reloads the engine after.
void SettingsDialog::applySquawkToSettings() {
    QSettings store;
    store.setValue(QStringLiteral("squawk/enabled"), m_squawkEnabled->isChecked());
    store.setValue(QStringLiteral("squawk/p0_enabled"), m_squawkTier[0]->isChecked());
    store.setValue(QStringLiteral("squawk/p1_enabled"), m_squawkTier[1]->isChecked());
    store.setValue(QStringLiteral("squawk/p2_enabled"), m_squawkTier[2]->isChecked());
    store.setValue(QStringLiteral("squawk/p1_rate_cap_ms"), m_squawkSpacing->value());
    store.setValue(QStringLiteral("squawk/voice_rate"), m_squawkPace->value());
    store.setValue(QStringLiteral("squawk/voice_volume"), m_squawkVolume->value());
    store.setValue(QStringLiteral("squawk/voice"), m_squawkVoice->currentData().toString());
    // Spaces around a pasted path are dropped, so a box holding only spaces is stored as empty.
    store.setValue(QStringLiteral("squawk/model_dir"), m_squawkModelDir->text().trimmed());
}

// Repeated tests are harmless: take() does nothing while a copy is held, so the copy stays the one
// from before the first test.
void SettingsDialog::snapshotSquawkSettings() { m_squawkSnapshot.take(); }

// The engine is reloaded only if a copy was put back, and only after that, so it picks up the
// restored values. Without a test there is no copy, and neither store nor engine is touched.
void SettingsDialog::restoreSquawkSnapshot() {
    if (m_squawkSnapshot.restore())
        SquawkEngine::instance()->reloadConfig();
}

// The order matters: the snapshot has to come before the write, or Cancel would bring back the
// unsaved picks, and the reload has to come after it, or the test would speak with the earlier
// settings. The written values stay in the store whether or not the speech succeeds.
void SettingsDialog::onTestVoice() {
    snapshotSquawkSettings();
    applySquawkToSettings();
    SquawkEngine* squawk = SquawkEngine::instance();
    squawk->reloadConfig();
    QString error;
    if (squawk->testSpeak(QStringLiteral("All systems nominal."), &error)) {
        m_activeVoice->setText(squawk->activeVoiceDescription());
        // Sets the muted colour again, since an earlier failed test may have left the label in the
        // error colour.
        m_activeVoice->setStyleSheet(QStringLiteral("color:%1").arg(kTextMuted.name()));
        return;
    }
    // A failure without a reason still gets a readable text, so the label never ends after the
    // dash.
    m_activeVoice->setText(tr_("Voice unavailable \u2014 %1")
                               .arg(error.isEmpty() ? tr_("no speech voice") : SquawkEngine::shownReason(error)));
    m_activeVoice->setStyleSheet(QStringLiteral("color:%1").arg(kError.name()));
}

} // namespace quorvane
