// The last source tier of the twelve oldest cues: when a cue's file fails to play, the engine
// reduces it to one of three classes and asks here. This platform has no tone output of its
// own, so nothing sounds and the cue keeps its cooldown free; the tier also persists the
// sound switch "audio/enabled" whenever the engine applies or changes its muted state.
#pragma once

#include <QObject>

namespace quorvane {

class SoundManager : public QObject {
    Q_OBJECT
public:
    enum Cue : int { Alert = 0, Notice = 1, Warning = 2 };

    static SoundManager& instance();

    // Writes "audio/enabled" in the default settings store.
    void setEnabled(bool on);
    // Plays nothing and reports the cue as not played.
    bool play(Cue cue);
    // How often a class was asked for (tests).
    int playRequests(Cue cue) const;

private:
    explicit SoundManager(QObject* parent = nullptr);
    int m_requests[3] = {0, 0, 0};
};

} // namespace quorvane
