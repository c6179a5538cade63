// What the preferences tests share: a sandboxed settings store, the real sound engine mixing into
// no device, a squawk voice that records what it was handed, the MIDI deck without devices and
// its own file, and a way to answer the modal questions the dialog asks.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <functional>
#include <memory>

#include "RecordingVoice.h"
#include "Sandbox.h"
#include "shell/commands/MidiDeck.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/TtsVoice.h"

namespace quorvane::prefstest {

struct PrefsWorld {
    testkit::Sandbox sandbox;
    std::unique_ptr<SoundEngine> sound = SoundEngine::createOfflineForTest();
    testkit::RecordingVoice* voice = new testkit::RecordingVoice;

    PrefsWorld() {
        sandbox.setEnv("QUORVANE_MIDIDECK_FILE", sandbox.path(QStringLiteral("mideck.json")).toUtf8());
        TtsVoice::setSoundEngineForTest(sound.get());
        SquawkEngine::instance()->setVoice(voice);
        SquawkEngine::instance()->reloadConfig();
        MidiDeck::instance().clearBindings();
        MidiDeck::instance().cancelLearn();
    }
    ~PrefsWorld() {
        MidiDeck::instance().clearBindings();
        MidiDeck::instance().setEnabled(false);
        SquawkEngine::instance()->setVoice(nullptr);
        TtsVoice::setSoundEngineForTest(nullptr);
    }
};

// The words a modal dialog showed (its labels joined), for the question it asked.
inline QString dialogText(QDialog* dialog) {
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

// Runs `answer` on the next modal dialog that opens (polled every 5 ms); the dialog text is kept
// in `seen` when given.
inline void answerNextDialog(std::function<void(QDialog*)> answer, QString* seen = nullptr) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        if (seen)
            *seen = dialogText(dialog);
        answer(dialog);
    });
    poll->start();
}

// Presses the dialog's button of that caption (a question's accept button, "RESTORE", "CLEAR").
inline void pressButton(QDialog* dialog, const QString& caption) {
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == caption) {
            button->click();
            return;
        }
    dialog->reject();
}

inline void acceptNext(const QString& caption, QString* seen = nullptr) {
    answerNextDialog([caption](QDialog* d) { pressButton(d, caption); }, seen);
}
inline void declineNext(QString* seen = nullptr) {
    answerNextDialog([](QDialog* d) { d->reject(); }, seen);
}

} // namespace quorvane::prefstest
