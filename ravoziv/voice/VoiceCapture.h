// The microphone as the recogniser takes it: mono 32-bit float at 16 000 samples a second in
// chunks of about a tenth of a second, with a light automatic gain and soft limiting, and an input
// level for the meters beside each chunk. Each instance opens its own audio context and capture
// device when started and releases both when stopped; chunks and levels leave on the audio
// library's device thread, so receivers on the GUI thread get them queued.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

struct ma_context;
struct ma_device;

namespace quorvane {

class VoiceCapture : public QObject {
    Q_OBJECT
public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kChunkSamples = 1600;

    struct InputDevice {
        QString id;
        QString name;
        bool isDefault = false;
    };

    explicit VoiceCapture(QObject* parent = nullptr);
    ~VoiceCapture() override;

    // True when capturing (also when it already was); otherwise the error signal has told why.
    bool start();
    // Delivers what is pending as one last chunk (without a level) and releases the device.
    void stop();
    bool running() const { return m_running.load(); }
    float gain() const { return m_gain; }

    static QList<InputDevice> enumerateInputs();
    // Whether the program runs under the Wine compatibility layer; never on this platform unless a
    // test says so.
    static bool runningUnderWine();
    static void setWineProbeForTest(std::function<bool()> probe);

    // The audio thread's handler of one block of captured frames (public for the capture callback).
    void onCaptureFrames(const float* samples, quint32 count);

    // ---- Test seam -------------------------------------------------------------------------
    // Capturing without a device: blocks are then handed in through onCaptureFrames.
    void startSyntheticForTest();

signals:
    void pcmChunk(const QByteArray& chunk);
    void level(float level);
    void error(const QString& text);

private:
    void resetState();
    void emitChunk(const std::vector<float>& samples);

    ma_context* m_context = nullptr;
    ma_device* m_device = nullptr;
    bool m_synthetic = false;
    std::atomic<bool> m_running{false};
    std::vector<float> m_pending;
    double m_levelSumSquares = 0;
    quint64 m_levelCount = 0;
    float m_gain = 1.0f;
};

// A context with the backend QUORVANE_VOICE_BACKEND names ("wasapi", "dsound", "winmm"), else the
// library's own order without its null backend, which would pass silence off as a microphone.
// The library's result code, 0 for success.
int initCaptureContext(ma_context* context);

} // namespace quorvane
