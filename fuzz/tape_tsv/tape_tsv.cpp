// Fuzzes the tape replay's reading of a recorded tape file: any bytes, written to a file and
// replayed with the NQ thresholds, are read without crashing; every line the replay says it
// would speak is stamped and non-empty, and the counts agree with each other.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "voice/tape/TapeReplay.h"

using namespace quorvane;

namespace {

void tapeFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "tape_tsv: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tape.tsv"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    tape::Thresholds th;
    tape::measuredDefaults(QStringLiteral("NQ"), &th);
    tape::ReplayStats st;
    QString error;
    tapeFuzzCheck(tape::replayFile(path, th, &st, &error), "a written file did not open");
    tapeFuzzCheck(st.rows >= 0 && st.untimedPrints >= 0 && st.cashHours >= 0 && st.offHours >= 0, "negative counts");
    tapeFuzzCheck(st.lines.size() == st.spoken[0] + st.spoken[1], "spoken counts disagree with the lines");
    for (const QString& l : st.lines)
        tapeFuzzCheck(l.contains(QLatin1String(" ET  ")) && !l.endsWith(QLatin1String(" ET  ")), "an empty spoken line");
    return 0;
}
