// A recognition helper that keeps the "QASR" frame contract from a script chosen on its command
// line, so the recogniser's tests drive a real child process over real pipes. It decodes nothing:
// each utterance's final is the text given by --say (or "heard N samples"), after one partial.
// Scripts: "normal", "split" (every frame written in pieces of 5 bytes), "merged" (partial, final
// and the next partial in one write), "maxframe" (a final of exactly 8 MiB), "oversize" (a header
// announcing one byte more), "badmagic", "stale" (a final of the previous utterance first),
// "error-before-ready" (an error frame and no ready frame), "error-after-ready", "silent" (ready,
// then never answers), "exit-on-end" (exits with code 7 at the first end of utterance).
// "--trace FILE" appends one line per frame received ("<type> <id> <length>").
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <string>

#include "voice/HelperFrames.h"

namespace {

constexpr quint32 kMagic = quorvane::helperframe::magicOf("QASR");
std::string g_script = "normal";
QByteArray g_say;
FILE* g_trace = nullptr;

void writeAll(const char* p, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(1, p, size_t(size));
        if (n <= 0)
            std::_Exit(3);
        p += n;
        size -= n;
    }
}

void send(const QByteArray& bytes) {
    if (g_script != "split") {
        writeAll(bytes.constData(), bytes.size());
        return;
    }
    for (qsizetype i = 0; i < bytes.size(); i += 5) {
        writeAll(bytes.constData() + i, std::min<qsizetype>(5, bytes.size() - i));
        ::usleep(300);
    }
}

QByteArray frame(quint32 type, quint32 id, const QByteArray& payload = QByteArray()) {
    return quorvane::helperframe::encode(kMagic, type, id, payload);
}

void finishUtterance(quint32 id, qint64 samples) {
    const QByteArray text = g_say.isEmpty() ? QByteArray("heard ") + QByteArray::number(samples) + " samples" : g_say;
    if (g_script == "silent")
        return;
    if (g_script == "exit-on-end")
        std::_Exit(7);
    if (g_script == "maxframe") {
        send(frame(12, id, QByteArray(8388608, 'x')));
        return;
    }
    if (g_script == "oversize") {
        QByteArray header = frame(12, id);
        const quint32 length = 8388609;
        std::memcpy(header.data() + 12, &length, 4);
        send(header);
        return;
    }
    if (g_script == "badmagic") {
        QByteArray bad = frame(12, id, text);
        bad[0] = 'X';
        send(bad);
        return;
    }
    if (g_script == "stale")
        send(frame(12, id - 1, "stale words"));
    if (g_script == "merged") {
        send(frame(11, id, text.left(4)) + frame(12, id, text) + frame(11, id, "late partial"));
        return;
    }
    send(frame(11, id, text.left(4)));
    send(frame(12, id, text));
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--script" && i + 1 < argc)
            g_script = argv[++i];
        else if (a == "--say" && i + 1 < argc)
            g_say = argv[++i];
        else if (a == "--trace" && i + 1 < argc)
            g_trace = std::fopen(argv[++i], "a");
    }
    std::fprintf(stderr, "fake asr helper: script %s\n  \n", g_script.c_str());
    if (g_script == "error-before-ready")
        send(frame(13, 0, "model refused to load"));
    else
        send(frame(10, 0));
    if (g_script == "error-after-ready")
        send(frame(13, 0, "decoder lost its mind"));

    QByteArray buffer;
    qint64 samples = 0;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0)
            return 0;
        buffer.append(chunk, n);
        int desync = 0;
        for (const auto& f : quorvane::helperframe::take(buffer, kMagic, 16777216, &desync)) {
            if (g_trace) {
                std::fprintf(g_trace, "%u %u %lld\n", f.type, f.id, static_cast<long long>(f.payload.size()));
                std::fflush(g_trace);
            }
            if (f.type == 1)
                samples += f.payload.size() / 4;
            else if (f.type == 2) {
                finishUtterance(f.id, samples);
                samples = 0;
            } else if (f.type == 3)
                return 0;
        }
        if (desync)
            return 4;
    }
}
