// Fuzzes the conversion of one platform crash report (".ips") into a crash file: any bytes
// in the report file are converted or refused without a crash, a crash file is only ever
// written straight into the target folder under a "crash-<date>T<time>.log" name, and it
// never carries the login name.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/CrashReportImport.h"
#include "core/CrashTrace.h"

using namespace quorvane;

namespace {

// A login name that the report text can name, so the masking is exercised.
constexpr char kLogin[] = "qzfuzzer";

void check(bool ok) {
    if (!ok)
        std::abort();
}

struct World {
    int argc = 1;
    char name[24] = "crash_report_import";
    char* argv[2] = {name, nullptr};
    QCoreApplication* app = nullptr;
    QTemporaryDir scratch;
    QString report;
    QString target;
    World() {
        setenv("USER", kLogin, 1);
        crash::resetUserCacheForTesting();
        app = new QCoreApplication(argc, argv);
        check(scratch.isValid());
        report = scratch.filePath(QStringLiteral("quorvane-ravoziv-2026-01-02-030405.ips"));
        target = scratch.filePath(QStringLiteral("store"));
    }
};

bool showsLogin(const QByteArray& text) {
    const QByteArray lower = text.toLower();
    for (qsizetype at = lower.indexOf(kLogin); at >= 0; at = lower.indexOf(kLogin, at + 1)) {
        const qsizetype end = at + qsizetype(sizeof kLogin - 1);
        const auto word = [&](qsizetype i) {
            return QChar::fromLatin1(lower[i]).isLetterOrNumber() && uchar(lower[i]) < 128;
        };
        if ((at == 0 || !word(at - 1)) && (end == lower.size() || !word(end)))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    {
        QFile f(world->report);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    const QString written = importIpsFileForTesting(world->report, world->target);
    if (!written.isEmpty()) {
        static const QRegularExpression kName(
            QStringLiteral("^crash-\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2}\\.log$"));
        const QFileInfo info(written);
        check(info.exists() && info.isFile());
        check(info.absolutePath() == QDir(world->target).absolutePath());
        check(kName.match(info.fileName()).hasMatch());
        QFile f(written);
        check(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        check(text.startsWith("Quorvane Ravoziv crash report\n"));
        check(!showsLogin(text));
        // The same report is converted once only.
        check(importIpsFileForTesting(world->report, world->target).isEmpty());
    }
    // Whatever was written, the next input starts from an empty folder.
    QDir(world->target).removeRecursively();
    return 0;
}
