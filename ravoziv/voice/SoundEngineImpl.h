// The miniaudio side of SoundEngine, shared by the engine's own sources only: the graph's
// records, the custom data source that carries streamed speech and the ticker's clicks, and
// the small helpers the sources have in common.
#pragma once

#include <miniaudio.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "voice/SoundEngine.h"

namespace quorvane {

// The engine plus the flags the device's notification callback raises from the audio thread.
// Standard layout with the engine first, so the callback finds the record from the engine
// pointer miniaudio hands it as the device's user data.
struct SoundEngineCore {
    ma_engine engine;
    std::atomic<int> tearingDown;
    std::atomic<int> deviceLost;
};

// The header the data-source callbacks receive: miniaudio's base first, then the owner.
struct SpeechStreamHeader {
    ma_data_source_base base;
    SoundEngine::SpeechStream* owner;
};

struct SoundEngine::SpeechStream {
    SpeechStreamHeader header{};
    std::mutex lock;
    std::deque<float> sampleQueue;
    ma_uint32 sampleRate = 48000;
    ma_uint32 channels = 1;
    bool endMarked = false;
    ma_uint64 cursor = 0;
    // Ring mode (the ticker): samples written only by the GUI thread, read only by the audio
    // thread; each side publishes its counter with release and loads the other's with acquire.
    std::unique_ptr<float[]> ring;
    ma_uint64 ringSize = 0;
    std::atomic<ma_uint64> ringWritten{0};
    std::atomic<ma_uint64> ringRead{0};

    bool ringMode() const { return ring != nullptr; }
};

struct SoundEngine::Impl {
    std::unique_ptr<SoundEngineCore> core;
    bool engineStarted = false;
    // The context of a real device (never miniaudio's null backend); null in the offline mix.
    std::unique_ptr<ma_context> context;
    bool contextReady = false;

    ma_sound_group groups[kCategoryCount]{};
    bool groupReady[kCategoryCount]{};

    struct OneShot {
        ma_sound* sound;
        QByteArray path;
    };
    std::vector<OneShot> oneShots; // oldest first
    float lastOneShotVolume = 0;
    float lastOneShotPitch = 1;

    ma_sound ambientSound{};
    bool ambientPlaying = false;
    ma_sound engineRoomSound{};
    bool engineRoomPlaying = false;

    std::unique_ptr<SpeechStream> tickerStream;
    ma_sound tickerSound{};
    bool tickerRunning = false;

    std::unique_ptr<SpeechStream> speechStream;
    std::unique_ptr<ma_sound> speechSound;
    bool speechOpen = false;
    // Lines cut short while sounding: each plays out a few milliseconds of fade, so a barge-in
    // or a stop never clicks, and is let go once it has stopped.
    struct FadingSpeech {
        std::unique_ptr<ma_sound> sound;
        std::unique_ptr<SpeechStream> stream;
    };
    std::vector<FadingSpeech> fadingSpeech;

    ma_engine* engine() { return core ? &core->engine : nullptr; }
    void reapFinished();
    void stopAllOneShots();
    void stopSpeech();      // at once, with every fading line: the graph is going away
    void fadeOutSpeech();   // the line on the air fades out over a few milliseconds
    void releaseFadedSpeech(bool all);
    void stopTickerVoice();
};

// The category groups and the endpoint: the group of a category index when it is ready, else
// null (which miniaudio reads as the engine's endpoint).
ma_sound_group* soundGroupFor(SoundEngine::Impl* impl, int categoryIndex);

// A sound that could not be made because its file would not open or decode still holds the data
// source miniaudio allocated for it (miniaudio frees it only when a later step fails); it is
// freed here. The sound must have been zeroed before the attempt.
void freeFailedSoundSource(SoundEngine::Impl* impl, ma_sound* failed);

// A sound that could not be made from a file leaves miniaudio's resource manager holding the
// file's failed entry, so the same path would keep failing after the file was fixed or
// replaced; the entry is released here unless one of the engine's live sounds uses the path.
void releaseFailedSoundFile(SoundEngine::Impl* impl, const QByteArray& path, const QByteArray& bedPathA,
                            const QByteArray& bedPathB);

// The data-source callback table of SpeechStream, queue and ring mode alike.
const ma_data_source_vtable* speechStreamVTable();
// Makes a stream's miniaudio base; false when miniaudio refuses it.
bool initSpeechStreamSource(SoundEngine::SpeechStream* stream);

// The backends a device may be opened on: every one this build has, never the null backend,
// so that a machine without audio fails (and is retried) instead of playing into silence.
std::vector<ma_backend> soundDeviceBackends();

// The resource folder the shipped sound content is read from.
QString soundResourceDir();

// UTF-8 bytes of a path as miniaudio's file functions take them on this platform.
QByteArray soundPathBytes(const QString& path);

// A regular file, directly or through links. A path a setting, a workspace or a folder hands in
// may name a pipe, a device or a folder: a decoder's open of a pipe waits for a writer that
// never comes, and a device never ends, either of which would hold the GUI thread for good.
bool soundFileAt(const QString& path);

} // namespace quorvane
