// What the co-pilot's window tests share: the whole terminal's window over the test world, its
// service pointed at the local stand-in, a pinned clock for the co-pilot and the squawk, and a
// voice that keeps what was said.
#pragma once

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <memory>
#include <ostream>

#include "Deadlines.h"
#include "RecordingVoice.h"
#include "ShellWindows.h"
#include "StandinService.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "copilot/CopilotDesk.h"
#include "core/MessageLog.h"
#include "services/AuthToken.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "voice/AsrEngine.h"
#include "voice/HelperFrames.h"
#include "voice/SquawkEngine.h"
#include "voicedesk/VoiceDesk.h"

// Failures show the text, not its bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quorvane::copilotkit {

// UTC milliseconds of a New York wall time.
inline qint64 nyMs(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("America/New_York")).toMSecsSinceEpoch();
}

inline bool toasted(const QString& text) {
    for (const MessageLog::Entry& e : MessageLog::instance().entries())
        if (e.text.contains(text))
            return true;
    return false;
}

class CopilotFixture : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        server = standin::startStandinService(sandbox);
        ASSERT_TRUE(server);
        MessageLog::instance().clear();
        squawk = SquawkEngine::instance();
        voice = new testkit::RecordingVoice;
        squawk->setVoice(voice);
        squawk->setClockForTest([this] { return squawkNow; });
    }
    void TearDown() override {
        window.reset();
        core.reset();
        squawk->setVoice(nullptr);
        squawk->setClockForTest({});
        server.reset();
    }
    // Without the engine the window has no bars to read: the quote tools must say so.
    void makeWindow(bool withEngine = true) {
        core = std::make_unique<AppCore>(withEngine ? &engine : nullptr, &dispatcher);
        installSubsystems(*core);
        // As the terminal starts: a dock's body waits until the desk shows it, so the voice dock
        // is built after the voice desk and its line is the one the assistant's answers reach.
        core->setDeferUnshownPanels(true);
        window = testkit::makeShellWindow(core.get(), nullptr, false);
        window->resize(1400, 900);
        window->show();
        copilot = CopilotDesk::of(*window);
        copilot->setClockForTest([this] { return now; });
        // A new trader's desk introduces the voice dock; its body comes on the loop's first turns.
        VoiceDesk* voiceDesk = VoiceDesk::of(*window);
        ASSERT_NE(voiceDesk, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([voiceDesk] { return voiceDesk->transcriptLabel() != nullptr; },
                                    testkit::kMustHappenMs))
            << "the voice desk never took the dock's line";
    }
    // A panel the desk has just shown: its body is built on the event loop's next turn, as in the
    // terminal.
    template <class T>
    T* shownPanel(const QString& name = QString()) {
        T* found = nullptr;
        QTest::qWaitFor([&] { return (found = window->findChild<T*>(name)) != nullptr; }, testkit::kMustHappenMs);
        return found;
    }
    // A final transcript from the recogniser, as the voice road takes one.
    void hear(const QString& text) {
        VoiceDesk* desk = VoiceDesk::of(*window);
        desk->asr()->feedHelperBytesForTest(
            helperframe::encode(AsrEngine::kMagic, AsrEngine::Final, desk->asr()->utteranceId(), text.toUtf8()));
    }
    void speakAll() {
        for (int i = 0; i < 10 && squawk->pumpArmedInForTest() >= 0; ++i) {
            squawkNow += squawk->pumpArmedInForTest();
            squawk->pumpForTest();
        }
    }

    std::unique_ptr<standin::StandinServer> server;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    CopilotDesk* copilot = nullptr;
    SquawkEngine* squawk = nullptr;
    testkit::RecordingVoice* voice = nullptr;
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 squawkNow = 1'800'000'000'000;
};

} // namespace quorvane::copilotkit
