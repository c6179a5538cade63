// A language-model helper that keeps the "QLLM" frame contract from a script, so the co-pilot's
// tests drive a real child process over real pipes. It generates nothing: the n-th generate
// request it reads gets the n-th line of the --replies file (tab-separated, "\n" in a text is a
// line break), and the last line repeats:
//   final<TAB>text             one final frame
//   pieces<TAB>a<TAB>b...      a partial frame per piece, then the final of them all
//   open<TAB>a<TAB>b...        partial frames only, no final (a turn the watchdog must end)
//   silent                     no answer at all
//   stale<TAB>text             a final for the previous id first, then this one's
//   error<TAB>text             an error frame
//   exit<TAB>code              exits with that code at once
//   big<TAB>n                  a final of n bytes of "x" (its header says n even above 8 MiB)
// Options: --replies FILE, --no-ready (never loads), --ready-after MS, --exit-at-start CODE (the
// model "fails to load": code 2), --trace FILE (one line per frame read: "<type> <id> <length>",
// and for a generate the three string sizes, the user prompt and the system prompt).
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <string>

#include "voice/HelperFrames.h"

namespace {

constexpr quint32 kMagic = quorvane::helperframe::magicOf("QLLM");
QList<QList<QByteArray>> g_replies;
FILE* g_trace = nullptr;
int g_requests = 0;

void writeAll(const char* p, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(1, p, size_t(size));
        if (n <= 0)
            std::_Exit(3);
        p += n;
        size -= n;
    }
}

void send(quint32 type, quint32 id, const QByteArray& payload = QByteArray()) {
    const QByteArray bytes = quorvane::helperframe::encode(kMagic, type, id, payload);
    writeAll(bytes.constData(), bytes.size());
}

QByteArray unescape(QByteArray text) { return text.replace("\\n", "\n"); }

void loadReplies(const char* path) {
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            g_replies << line.split('\t');
}

// The three strings of a generate payload: their sizes, then the user prompt and a system
// prompt that is not empty, each with its line breaks written as "\n".
void traceGenerate(const QByteArray& p) {
    qsizetype at = 0;
    long long sizes[3] = {-1, -1, -1};
    QByteArray system, user;
    for (int i = 0; i < 3; ++i) {
        if (at + 4 > p.size())
            break;
        sizes[i] = qFromLittleEndian<quint32>(p.constData() + at);
        if (i == 0)
            system = p.mid(at + 4, sizes[i]);
        if (i == 1)
            user = p.mid(at + 4, sizes[i]);
        at += 4 + sizes[i];
    }
    std::fprintf(g_trace, "  strings %lld %lld %lld\n", sizes[0], sizes[1], sizes[2]);
    std::fprintf(g_trace, "  user %s\n", user.replace('\n', "\\n").constData());
    if (!system.isEmpty())
        std::fprintf(g_trace, "  system %s\n", system.replace('\n', "\\n").constData());
}

void answer(quint32 id) {
    if (g_replies.isEmpty())
        return send(12, id, "{}");
    const QList<QByteArray>& r = g_replies.at(std::min<qsizetype>(g_requests, g_replies.size()) - 1);
    const QByteArray kind = r.value(0);
    if (kind == "final") {
        send(12, id, unescape(r.value(1)));
    } else if (kind == "pieces" || kind == "open") {
        QByteArray all;
        for (qsizetype i = 1; i < r.size(); ++i) {
            const QByteArray piece = unescape(r.at(i));
            all += piece;
            send(11, id, piece);
        }
        if (kind == "pieces")
            send(12, id, all);
    } else if (kind == "stale") {
        send(12, id - 1, "stale words");
        send(12, id, unescape(r.value(1)));
    } else if (kind == "error") {
        send(13, 0, unescape(r.value(1)));
    } else if (kind == "exit") {
        std::fflush(nullptr);
        std::_Exit(r.value(1).toInt());
    } else if (kind == "big") {
        const quint32 n = r.value(1).toUInt();
        if (n <= 8388608) {
            send(12, id, QByteArray(qsizetype(n), 'x'));
        } else {
            QByteArray header = quorvane::helperframe::encode(kMagic, 12, id);
            std::memcpy(header.data() + 12, &n, 4);
            writeAll(header.constData(), header.size());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    bool ready = true;
    int readyAfterMs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--replies" && i + 1 < argc)
            loadReplies(argv[++i]);
        else if (a == "--trace" && i + 1 < argc)
            g_trace = std::fopen(argv[++i], "a");
        else if (a == "--no-ready")
            ready = false;
        else if (a == "--ready-after" && i + 1 < argc)
            readyAfterMs = std::atoi(argv[++i]);
        else if (a == "--exit-at-start" && i + 1 < argc)
            return std::atoi(argv[++i]);
    }
    if (g_trace) {
        std::fprintf(g_trace, "start\n");
        std::fflush(g_trace);
    }
    std::fprintf(stderr, "fake llm helper: %lld scripted replies\n", static_cast<long long>(g_replies.size()));
    if (ready) {
        if (readyAfterMs > 0)
            ::usleep(useconds_t(readyAfterMs) * 1000);
        send(10, 0);
    }
    QByteArray buffer;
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
                if (f.type == 1)
                    traceGenerate(f.payload);
                std::fflush(g_trace);
            }
            if (f.type == 3)
                return 0;
            if (f.type == 1) {
                ++g_requests;
                if (ready)
                    answer(f.id);
            }
        }
        if (desync)
            return 4;
    }
}
