// Sound cues for events (errors, fills, alerts). No audio output exists yet, so play()
// reports that nothing started; callers never wait on it.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace quorvane {

class SoundEngine : public QObject {
    Q_OBJECT
public:
    // Event numbers are stable (settings and cue tables key on them); new events append.
    enum Event : int {
        Error = 9,
        UiClick = 40,
        UiTab = 41,
        UiMenu = 42,
        SessionPreOpen = 43,
        SessionCashOpen = 44,
        SessionLunch = 45,
        SessionLastHour = 46,
        SessionClose = 47,
        SessionSettle = 48,
    };
    // The cue key of an event ("ui_click", "session_close", ...), and back; false for a key
    // this engine does not know.
    static const char* keyOf(Event event);
    static bool eventForKey(const QString& key, Event* out);

    static SoundEngine& instance();

    // Plays the event's cue unless muted or switched off; returns whether a sound started.
    // Never blocks.
    bool play(Event event);

    // How often each event was asked for (tests and the sound lab read it).
    int requestCount(Event event) const;

    // A recorded clip (a resource path such as "sfx/quorvane-arm.wav") at a gain, through the
    // voice category. Nothing is audible yet on this platform; the request is counted.
    void playClip(const QString& path, double gain);
    int clipRequestCount(const QString& path) const;

private:
    explicit SoundEngine(QObject* parent = nullptr);
    QHash<int, int> m_requests;
    QHash<QString, int> m_clipRequests;
};

} // namespace quorvane
