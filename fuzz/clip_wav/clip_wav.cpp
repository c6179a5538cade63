// Fuzzes the reading of voice-note WAV files (the user's own files, possibly torn or edited)
// and their mixing into a clip's sound track: any bytes give a refusal or samples that lie
// inside the file, the file and byte readers agree, and mixing stays inside its track.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "film/clip/ClipVoice.h"

using namespace quorvane;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

struct World {
    int argc = 1;
    char name[16] = "clip_wav";
    char* argv[2] = {name, nullptr};
    QCoreApplication* app = nullptr;
    QTemporaryDir scratch;
    World() {
        app = new QCoreApplication(argc, argv);
        check(scratch.isValid());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<int16_t> samples{7};
    int rate = -1;
    const bool ok = readWavMono16(bytes, &samples, &rate);
    if (!ok) {
        check(samples.empty());
    } else {
        check(rate >= 1);
        check(samples.size() * 2 <= size);
    }

    const QString path = world->scratch.filePath(QStringLiteral("note.wav"));
    {
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), bytes.size());
    }
    std::vector<int16_t> fromFile;
    int fileRate = -1;
    check(readWavMono16(path, &fromFile, &fileRate) == ok);
    if (ok) {
        check(fromFile == samples);
        check(fileRate == rate);
    }

    // Two copies of the note, one at the start and one half way, into 200 ms at 8 kHz at 2x.
    int mixed = -1;
    const std::vector<int16_t> track = mixClipVoice({{1000, path}, {1200, path}}, 1000, 2.0, 200, 8000, &mixed);
    check(track.size() == 1600);
    check(mixed == ((ok && !samples.empty()) ? 2 : 0));
    if (!ok || samples.empty())
        for (int16_t s : track)
            check(s == 0);
    return 0;
}
