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
#include <ostream>

#include "RecordingVoice.h"
#include "Sandbox.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/MidiDeck.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/TtsVoice.h"

// Failures print texts as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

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

// A registry of a few commands of our own for the life of a test.
struct Commands {
    Commands() {
        CommandRegistry& r = CommandRegistry::instance();
        r.clearForTest();
        r.registerCommand({QStringLiteral("chart.reset"), QStringLiteral("Chart: Reset View"), QStringLiteral("Chart"),
                           QStringLiteral("Ctrl+R"), {}});
        r.registerCommand({QStringLiteral("chart.snap"), QStringLiteral("Chart: Copy Snapshot"), QStringLiteral("Chart"),
                           QString(), {}});
        r.registerCommand({QStringLiteral("app.palette"), QStringLiteral("App: Command Palette"), QStringLiteral("App"),
                           QStringLiteral("Ctrl+P"), {}});
        r.registerCommand({QStringLiteral("trade.buyMarket"), QStringLiteral("Trade: Buy Market"),
                           QStringLiteral("Trade"), QString(), {}});
        r.registerCommand({QStringLiteral("trade.armLadder"), QStringLiteral("Trade: Arm Ladder"),
                           QStringLiteral("Trade"), QString(), {}});
    }
    ~Commands() { CommandRegistry::instance().clearForTest(); }
};

// A control of the dialog by its object name.
template <typename T>
T* child(const QObject& dialog, const char* name) {
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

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
