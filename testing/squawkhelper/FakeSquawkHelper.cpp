// A speech helper that keeps the "SQWK" frame contract from a script chosen on its command line,
// so the neural voice's tests drive a real child process over real pipes. It synthesises nothing:
// each utterance is a short tone. Scripts: "normal", "split" (every frame written in small
// pieces), "merged" (a whole utterance in one write), "maxframe" (one samples frame of exactly
// 16 MiB), "oversize" (a header announcing one byte more), "badmagic", "error-exit2", "crash-after"
// (dies after N frames, N from --frames), "silent" (ready, then never answers), "mute" (never
// ready), "nan" (samples that are not numbers). Work is done as each speak frame arrives, so a
// stop frame finds nothing left to abandon. "--trace FILE" appends the type of every frame
// received, one per line, so a test can see what the application sent.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string g_script = "normal";
int g_crashAfter = 3;
int g_framesSent = 0;
FILE* g_trace = nullptr;

void writeAll(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(1, p, size);
        if (n <= 0)
            std::_Exit(3);
        p += n;
        size -= size_t(n);
    }
}

void put32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}

std::vector<char> frame(uint32_t type, uint32_t id, const std::vector<char>& payload) {
    std::vector<char> out;
    put32(out, 0x4B575153);
    put32(out, type);
    put32(out, id);
    put32(out, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

void send(const std::vector<char>& bytes) {
    if (g_script == "split") {
        for (size_t i = 0; i < bytes.size(); i += 5) {
            writeAll(bytes.data() + i, std::min<size_t>(5, bytes.size() - i));
            ::usleep(200);
        }
    } else {
        writeAll(bytes.data(), bytes.size());
    }
    if (g_script == "crash-after" && ++g_framesSent >= g_crashAfter)
        std::abort();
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

uint32_t get32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::vector<char> tone(int count, float amplitude) {
    std::vector<char> out(size_t(count) * 4);
    for (int k = 0; k < count; ++k) {
        float s = amplitude * float(std::sin(2 * M_PI * 440.0 * k / 22050.0));
        if (g_script == "nan" && k % 2 == 0)
            s = std::nanf("");
        std::memcpy(out.data() + size_t(k) * 4, &s, 4);
    }
    return out;
}

void utterance(uint32_t id) {
    std::vector<char> rate;
    put32(rate, 22050);
    std::vector<char> all = frame(11, id, rate);
    if (g_script == "maxframe") {
        send(all);
        send(frame(12, id, std::vector<char>(16777216, 0)));
        send(frame(12, id, tone(2205, 0.3f)));
        send(frame(13, id, {}));
        return;
    }
    if (g_script == "oversize") {
        send(all);
        std::vector<char> header;
        put32(header, 0x4B575153);
        put32(header, 12);
        put32(header, id);
        put32(header, 16777217);
        send(header);
        return;
    }
    if (g_script == "badmagic") {
        send(all);
        send(std::vector<char>{'J', 'U', 'N', 'K', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        return;
    }
    std::vector<char> samples = frame(12, id, tone(11025, 0.3f));
    std::vector<char> end = frame(13, id, {});
    if (g_script == "merged") {
        all.insert(all.end(), samples.begin(), samples.end());
        all.insert(all.end(), end.begin(), end.end());
        send(all);
        return;
    }
    send(all);
    send(samples);
    send(end);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--script") == 0)
            g_script = argv[i + 1];
        else if (std::strcmp(argv[i], "--frames") == 0)
            g_crashAfter = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--trace") == 0)
            g_trace = std::fopen(argv[i + 1], "a");
    }
    if (g_script == "error-exit2") {
        const std::string text = "model file is corrupt";
        send(frame(14, 0, std::vector<char>(text.begin(), text.end())));
        return 2;
    }
    if (g_script != "mute") {
        std::vector<char> ready;
        put32(ready, 22050);
        put32(ready, 1);
        send(frame(10, 0, ready));
    }
    std::vector<uint32_t> queued;
    for (;;) {
        unsigned char header[16];
        if (!readExact(header, 16))
            return 0;
        const uint32_t type = get32(header + 4);
        const uint32_t id = get32(header + 8);
        std::vector<char> payload(get32(header + 12));
        if (!payload.empty() && !readExact(payload.data(), payload.size()))
            return 0;
        if (g_trace) {
            std::fprintf(g_trace, "%u\n", type);
            std::fflush(g_trace);
        }
        if (type == 3)
            return 0;
        if (type != 1 || g_script == "silent" || g_script == "mute")
            continue;
        utterance(id);
        // A corrupt stream is marked in the trace once it is all in the pipe, so a test can
        // know the voice has it to read before it moves its clock.
        if (g_trace && (g_script == "oversize" || g_script == "badmagic")) {
            std::fprintf(g_trace, "sent\n");
            std::fflush(g_trace);
        }
    }
}
