// quorvane-squawk-helper: the squawk's speech synthesiser, a separate program so a crash or a
// wedge in the synthesiser never takes the terminal with it. It speaks the "SQWK" frames on its
// standard input and output: one ready frame once the voice is loaded, then for each speak frame
// a begin frame, samples frames (mono float) and an end frame with the same request id (its
// payload: 0 when the utterance ran to its end, 1 when it was stopped). A stop
// frame abandons the current and queued utterances; a quit frame or the end of input ends it.
// It exits with 1 when the model folder is missing and 2 when the synthesiser cannot start.
// The voice is espeak-ng's: this platform packages no neural voice.
#include <espeak-ng/speak_lib.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kMagic = 0x4B575153;
constexpr uint32_t kMaxPayload = 16777216;

std::mutex g_writeLock;
std::atomic<bool> g_cancel{false};
uint32_t g_currentId = 0;
std::vector<char> g_pending;

struct Job {
    uint32_t id;
    int32_t speaker;
    float speed;
    std::string text;
};
std::mutex g_jobLock;
std::condition_variable g_jobReady;
std::deque<Job> g_jobs;
bool g_inputClosed = false;

void put32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}

uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool writeAll(const char* p, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(1, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

void sendFrame(uint32_t type, uint32_t id, const char* payload, size_t size) {
    std::vector<char> header;
    put32(header, kMagic);
    put32(header, type);
    put32(header, id);
    put32(header, uint32_t(size));
    std::lock_guard<std::mutex> guard(g_writeLock);
    if (!writeAll(header.data(), header.size()) || (size && !writeAll(payload, size)))
        std::_Exit(0); // the terminal has gone away
}

void sendError(const std::string& text) { sendFrame(14, 0, text.data(), text.size()); }

// espeak-ng hands over 16-bit samples as it synthesises; they go out as float frames at once.
int onSamples(short* wav, int count, espeak_EVENT*) {
    if (g_cancel.load())
        return 1;
    if (wav && count > 0) {
        std::vector<float> samples(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            samples[size_t(i)] = float(wav[i]) / 32768.0f;
        sendFrame(12, g_currentId, reinterpret_cast<const char*>(samples.data()), samples.size() * 4);
    }
    return 0;
}

bool readExact(void* out, size_t size) {
    char* p = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t n = ::read(0, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

void readInput() {
    for (;;) {
        unsigned char header[16];
        if (!readExact(header, 16) || get32(header) != kMagic)
            break;
        const uint32_t type = get32(header + 4);
        const uint32_t id = get32(header + 8);
        const uint32_t length = get32(header + 12);
        if (length > kMaxPayload)
            break;
        std::vector<char> payload(length);
        if (length && !readExact(payload.data(), length))
            break;
        if (type == 3)
            break;
        if (type == 2) {
            std::lock_guard<std::mutex> guard(g_jobLock);
            g_jobs.clear();
            g_cancel.store(true);
            continue;
        }
        if (type != 1 || length < 12)
            continue;
        Job job;
        job.id = id;
        std::memcpy(&job.speaker, payload.data(), 4);
        std::memcpy(&job.speed, payload.data() + 4, 4);
        job.text.assign(payload.data() + 12, payload.size() - 12);
        std::lock_guard<std::mutex> guard(g_jobLock);
        g_jobs.push_back(std::move(job));
        g_jobReady.notify_one();
    }
    std::lock_guard<std::mutex> guard(g_jobLock);
    g_inputClosed = true;
    g_jobs.clear();
    g_cancel.store(true);
    g_jobReady.notify_one();
}

} // namespace

int main(int argc, char** argv) {
    std::string modelDir;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--model-dir") == 0)
            modelDir = argv[i + 1];
    struct stat st {};
    if (modelDir.empty() || ::stat((modelDir + "/tokens.txt").c_str(), &st) != 0) {
        sendError("voice model folder has no tokens.txt: " + modelDir);
        return 1;
    }
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, 0);
    if (rate <= 0 || espeak_SetVoiceByName("en-us") != EE_OK) {
        sendError("espeak-ng could not start");
        return 2;
    }
    espeak_SetSynthCallback(onSamples);
    std::vector<char> ready;
    put32(ready, uint32_t(rate));
    put32(ready, 1);
    sendFrame(10, 0, ready.data(), ready.size());

    std::thread reader(readInput);
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(g_jobLock);
            g_jobReady.wait(lock, [] { return !g_jobs.empty() || g_inputClosed; });
            if (g_jobs.empty())
                break;
            job = std::move(g_jobs.front());
            g_jobs.pop_front();
            g_cancel.store(false);
        }
        g_currentId = job.id;
        std::vector<char> begin;
        put32(begin, uint32_t(rate));
        sendFrame(11, job.id, begin.data(), begin.size());
        const float speed = std::isfinite(job.speed) ? std::fmin(std::fmax(job.speed, 0.5f), 2.0f) : 1.0f;
        espeak_SetParameter(espeakRATE, int(175 * speed), 0);
        espeak_Synth(job.text.c_str(), job.text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        // The end frame says whether the utterance ran to its end (0) or was stopped (1).
        std::vector<char> status;
        put32(status, g_cancel.load() ? 1u : 0u);
        sendFrame(13, job.id, status.data(), status.size());
    }
    reader.join();
    espeak_Terminate();
    return 0;
}
