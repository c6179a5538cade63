// Microphone capture through miniaudio; see VoiceCapture.h.
#include "voice/VoiceCapture.h"

#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <miniaudio.h>

#include "core/Logging.h"

namespace quorvane {

namespace {

// Runs one microphone through miniaudio and turns its blocks of samples into levelled chunks.
// start() opens a context and a device, captureCallback hands each block to onCaptureFrames(), and
// that gathers samples until a chunk is due, then emits a level and passes the samples to
// emitChunk() for gain and limiting. The audio thread fills m_pending while the device runs, so
// stop() shuts the device down before it flushes the remainder. initCaptureContext() picks the
// backend for both capture and device listing.
std::function<bool()>& wineProbe() {
    static std::function<bool()> probe;
    return probe;
}

void captureCallback(ma_device* device, void*, const void* input, ma_uint32 frames) {
    if (auto* self = static_cast<VoiceCapture*>(device->pUserData))
        self->onCaptureFrames(static_cast<const float*>(input), frames);
}

} // namespace

// ma_backend_null doubles as "no choice made": an unset, unknown or differently cased value leaves
// it in place and leads to the library's list.
int initCaptureContext(ma_context* context) {
    const QByteArray choice = qgetenv("QUORVANE_VOICE_BACKEND");
    ma_backend one = ma_backend_null;
    if (choice == "wasapi")
        one = ma_backend_wasapi;
    else if (choice == "dsound")
        one = ma_backend_dsound;
    else if (choice == "winmm")
        one = ma_backend_winmm;
    // A named backend is tried alone, so its failure is reported instead of falling through to
    // another one.
    if (one != ma_backend_null)
        return ma_context_init(&one, 1, nullptr, context);
    ma_backend backends[MA_BACKEND_COUNT];
    size_t count = 0;
    ma_backend enabled[MA_BACKEND_COUNT];
    size_t enabledCount = 0;
    if (ma_get_enabled_backends(enabled, MA_BACKEND_COUNT, &enabledCount) != MA_SUCCESS)
        return MA_ERROR;
    for (size_t i = 0; i < enabledCount; ++i)
        if (enabled[i] != ma_backend_null)
            backends[count++] = enabled[i];
    if (count == 0)
        return MA_NO_BACKEND;
    return ma_context_init(backends, ma_uint32(count), nullptr, context);
}

VoiceCapture::VoiceCapture(QObject* parent) : QObject(parent) {}

VoiceCapture::~VoiceCapture() { stop(); }

bool VoiceCapture::runningUnderWine() { return wineProbe() ? wineProbe()() : false; }

void VoiceCapture::setWineProbeForTest(std::function<bool()> probe) { wineProbe() = std::move(probe); }

// The gain goes back to 1 too, so a new session does not begin with the boost the last one ended
// on.
void VoiceCapture::resetState() {
    m_pending.clear();
    // Fewer than 1600 samples wait between blocks, so a block of up to 1600 fits into 3200 without
    // reallocating on the audio thread.
    m_pending.reserve(kChunkSamples * 2);
    m_levelSumSquares = 0;
    m_levelCount = 0;
    m_gain = 1.0f;
}

bool VoiceCapture::start() {
    if (m_running.load())
        return true;
    resetState();
    auto* context = new ma_context;
    if (initCaptureContext(context) != MA_SUCCESS) {
        delete context;
        emit error(QStringLiteral("audio backend could not be initialized"));
        return false;
    }
    // Declared outside the search below because the config keeps a pointer to it until
    // ma_device_init() has run.
    ma_device_id chosenId{};
    bool chosen = false;
    const QString wanted = QSettings().value(QStringLiteral("voice/input_device")).toString();
    if (!wanted.isEmpty() && wanted != QLatin1String("System default")) {
        ma_device_info* infos = nullptr;
        ma_uint32 infoCount = 0;
        // Matching is by exact name and the first hit wins, so of two microphones with one name
        // the earlier is opened.
        if (ma_context_get_devices(context, nullptr, nullptr, &infos, &infoCount) == MA_SUCCESS)
            for (ma_uint32 i = 0; i < infoCount && !chosen; ++i)
                if (QString::fromUtf8(infos[i].name) == wanted) {
                    chosenId = infos[i].id;
                    chosen = true;
                }
        if (!chosen)
            logFormatted(LogLevel::Info, "VoiceCapture: chosen mic '{}' not found - using default",
                         wanted.toStdString());
    }
    ma_device_config config = ma_device_config_init(ma_device_type_capture);
    config.capture.format = ma_format_f32;
    config.capture.channels = 1;
    config.capture.pDeviceID = chosen ? &chosenId : nullptr;
    config.sampleRate = kSampleRate;
    config.resampling.algorithm = ma_resample_algorithm_linear;
    // Going down to 16 000 Hz folds sound above 8 000 Hz back into the speech band; the order-8
    // low-pass filter removes most of it first.
    config.resampling.linear.lpfOrder = 8;
    config.dataCallback = captureCallback;
    config.pUserData = this;
    auto* device = new ma_device;
    if (ma_device_init(context, &config, device) != MA_SUCCESS) {
        delete device;
        ma_context_uninit(context);
        delete context;
        emit error(QStringLiteral("No microphone could be opened. Plug in a mic - or, on a remote/virtualized desktop, "
                                  "enable microphone input for the app - then click Talk again."));
        return false;
    }
    // The flag goes up before the device runs, so its very first block is kept.
    m_running.store(true);
    // The members are still unset here, so this path frees its own locals, the device before the
    // context it was opened on.
    if (ma_device_start(device) != MA_SUCCESS) {
        m_running.store(false);
        ma_device_uninit(device);
        delete device;
        ma_context_uninit(context);
        delete context;
        emit error(QStringLiteral("the microphone could not be started"));
        return false;
    }
    m_context = context;
    m_device = device;
    const ma_uint32 nativeRate = device->capture.internalSampleRate;
    logFormatted(
        LogLevel::Info,
        "VoiceCapture: started backend '{}' | device native {} Hz / {} / {}ch -> {} Hz f32 mono ({}, lpfOrder={})",
        ma_get_backend_name(context->backend), nativeRate, ma_get_format_name(device->capture.internalFormat),
        device->capture.internalChannels, kSampleRate,
        nativeRate == ma_uint32(kSampleRate) ? "no resample" : "resampling w/ HQ anti-alias", 8);
    return true;
}

// stop() comes first so that a real device is released and its pending samples are delivered
// before resetState() drops them.
void VoiceCapture::startSyntheticForTest() {
    stop();
    resetState();
    m_synthetic = true;
    m_running.store(true);
}

void VoiceCapture::stop() {
    // The members are emptied before anything is emitted, so a receiver that calls stop() again
    // from the last chunk finds nothing left to release.
    ma_context* context = m_context;
    ma_device* device = m_device;
    const bool synthetic = m_synthetic;
    m_context = nullptr;
    m_device = nullptr;
    m_synthetic = false;
    m_running.store(false);
    if (device || synthetic) {
        if (device) {
            ma_device_uninit(device); // no callback runs after this
            delete device;
        }
        // Reading m_pending here is sound only because the device is gone and its thread no longer
        // appends. The last chunk is emitted on the thread that called stop().
        if (!m_pending.empty()) {
            emitChunk(m_pending);
            m_pending.clear();
        }
        m_levelSumSquares = 0;
        m_levelCount = 0;
    }
    if (context) {
        ma_context_uninit(context);
        delete context;
    }
}

void VoiceCapture::onCaptureFrames(const float* samples, quint32 count) {
    if (!samples || count == 0 || !m_running.load())
        return;
    m_pending.insert(m_pending.end(), samples, samples + count);
    for (quint32 i = 0; i < count; ++i)
        m_levelSumSquares += double(samples[i]) * double(samples[i]);
    // This count matches the size of m_pending, as both are reset together, so the level covers
    // the same samples as the chunk.
    m_levelCount += count;
    if (m_pending.size() < size_t(kChunkSamples))
        return;
    // The root mean square times 6, capped at 1: 0.1 shows as 0.6, and from about 0.167 the meter
    // is full.
    emit level(float(std::min(std::sqrt(m_levelSumSquares / double(m_levelCount)) * 6.0, 1.0)));
    m_levelSumSquares = 0;
    m_levelCount = 0;
    // What has gathered goes out whole, not cut to 1600: 1500 waiting samples and a block of 480
    // make one chunk of 1980.
    emitChunk(m_pending);
    m_pending.clear();
}

void VoiceCapture::emitChunk(const std::vector<float>& samples) {
    if (samples.empty())
        return;
    double sum = 0;
    for (float s : samples)
        sum += double(s) * double(s);
    const double rms = std::sqrt(sum / double(samples.size()));
    if (rms > 0.05) {
        // Aims at a loudness of 0.22 but neither attenuates nor boosts beyond 4 times. At 0.1 the
        // target is 2.2, and a gain of 1.0 moves 15% of the way, to 1.18.
        const float target = std::clamp(float(0.22 / rms), 1.0f, 4.0f);
        m_gain += 0.15f * (target - m_gain);
    } else {
        // At 0.05 or below the chunk counts as quiet, and the gain drifts back to 1 instead of
        // rising to amplify background noise: 2.0 becomes 1.95.
        m_gain += 0.05f * (1.0f - m_gain);
    }
    QByteArray bytes(qsizetype(samples.size() * sizeof(float)), Qt::Uninitialized);
    auto* out = reinterpret_cast<float*>(bytes.data());
    // tanh keeps the boosted samples within -1 to 1 by bending peaks instead of cutting them: 0.5
    // at gain 2 becomes about 0.76.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = std::tanh(samples[i] * m_gain);
    emit pcmChunk(bytes);
}

QList<VoiceCapture::InputDevice> VoiceCapture::enumerateInputs() {
    QList<InputDevice> out;
    ma_context context;
    if (initCaptureContext(&context) != MA_SUCCESS)
        return out;
    ma_device_info* infos = nullptr;
    ma_uint32 count = 0;
    if (ma_context_get_devices(&context, nullptr, nullptr, &infos, &count) == MA_SUCCESS)
        for (ma_uint32 i = 0; i < count; ++i) {
            QString name = QString::fromUtf8(infos[i].name);
            if (name.isEmpty())
                name = QStringLiteral("Microphone");
            // The name serves as the id as well, since start() looks the saved choice up by device
            // name.
            out.append({name, name, infos[i].isDefault != 0});
        }
    ma_context_uninit(&context);
    return out;
}

} // namespace quorvane
