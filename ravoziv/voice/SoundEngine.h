// Sound cues for events (errors, fills, alerts). No audio output exists yet, so play()
// reports that nothing started; callers never wait on it.
#pragma once

#include <QHash>
#include <QObject>

namespace quorvane {

class SoundEngine : public QObject {
    Q_OBJECT
public:
    // Event numbers are stable (settings and cue tables key on them); new events append.
    enum Event : int {
        Error = 9,
    };

    static SoundEngine& instance();

    // Plays the event's cue unless muted or switched off; returns whether a sound started.
    // Never blocks.
    bool play(Event event);

    // How often each event was asked for (tests and the sound lab read it).
    int requestCount(Event event) const;

private:
    explicit SoundEngine(QObject* parent = nullptr);
    QHash<int, int> m_requests;
};

} // namespace quorvane
