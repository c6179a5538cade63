// Fuzzes the voice-pack unpacker: any bytes are refused with a reason and leave the folder
// empty, or unpack into clips that all carry the pack's language, match the clip-name rule and
// stay inside the folder; no ".part" file is ever left behind.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "voice/voicepacks.h"

using namespace quorvane;

namespace {

void qvpkFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "voicepack_qvpk: %s\n", what);
    std::abort();
}

// Members are built in declaration order, and QCoreApplication keeps references to argc and argv,
// so both must come before app and live as long as it does.
struct QvpkFuzzWorld {
    int argc = 1;
    char name[16] = "voicepack_qvpk";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QvpkFuzzWorld world;
    const QString pack = world.dir.filePath(QStringLiteral("input.qvpk"));
    const QString root = world.dir.filePath(QStringLiteral("frag"));
    // The world is static and its folder outlives each run, so clips from the previous input would
    // otherwise be counted against this one.
    QDir(root).removeRecursively();
    {
        // The inner scope closes the file, which flushes it, before the unpacker opens it by path.
        QFile f(pack);
        qvpkFuzzCheck(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input");
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString language, error;
    const int clips = voicepacks::unpackPack(pack, root, &language, &error);
    // A missing folder lists as empty, so a refusal that never created it also passes the check
    // below.
    const QStringList files = QDir(root).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList beside = QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // The clip folder is a directory and so is not listed; the input must be the one file here.
    qvpkFuzzCheck(beside == QStringList{QStringLiteral("input.qvpk")}, "a file written beside the pack folder");
    if (clips < 0) {
        qvpkFuzzCheck(clips == -1, "a negative count other than -1");
        qvpkFuzzCheck(!error.isEmpty(), "a refusal without a reason");
        qvpkFuzzCheck(files.isEmpty(), "a refused pack left files behind");
        return 0;
    }
    // A count of 0 gets past the refusal branch and aborts here.
    qvpkFuzzCheck(clips >= 1, "an accepted pack with no clip");
    qvpkFuzzCheck(files.size() == clips, "the clip count differs from the files written");
    qvpkFuzzCheck(voicepacks::packLanguages().contains(language), "an accepted pack of no pack language");
    static const QRegularExpression rule(QStringLiteral("^[a-z]{2}_[A-Za-z0-9_\\-]+\\.mp3$"));
    for (const QString& f : files) {
        qvpkFuzzCheck(rule.match(f).hasMatch(), "a clip name outside the rule");
        // The rule takes any two lowercase letters: with language "en", "de_a.mp3" matches it but
        // fails here.
        qvpkFuzzCheck(f.startsWith(language + QLatin1Char('_')), "a clip of another language");
        qvpkFuzzCheck(!f.endsWith(QLatin1String(".part")), "a part file left behind");
    }
    return 0;
}
