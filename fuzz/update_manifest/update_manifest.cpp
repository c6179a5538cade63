// Fuzzes the update manifest the service sends: any bytes are refused or read into one build
// of the manifest's installer kind, its version either names a file inside the update folder or
// is refused for a download, and the version order stays an order (reflexive, antisymmetric)
// on whatever version it carries.
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/UpdateChecker.h"
#include "services/UpdateManifest.h"

using namespace quorvane;

namespace {

void umFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "update_manifest: %s\n", what);
    std::abort();
}

int umSign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* platform : {"linux-x86_64", "macos-arm64", ""}) {
        const update::ManifestReading r = update::readManifest(bytes, QString::fromLatin1(platform));
        if (r.outcome == update::ManifestRead::Malformed) {
            umFuzzCheck(!r.error.isEmpty(), "a refusal without a reason");
            continue;
        }
        // The kind is the manifest's own text where it gives one, "installer" otherwise. An empty
        // text stays empty: like every kind but "portable" it installs from a disk image.
        const QJsonValue given = QJsonDocument::fromJson(bytes).object().value(QLatin1String("kind"));
        umFuzzCheck(r.info.kind == (given.isString() ? given.toString() : QStringLiteral("installer")),
                    "an installer kind the manifest does not give");
        if (*platform == '\0')
            umFuzzCheck(r.outcome == update::ManifestRead::NoEntry, "a build for no platform");
        if (r.outcome != update::ManifestRead::Entry)
            continue;
        const QString& v = r.info.version;
        umFuzzCheck(update::compareVersions(v, v) == 0, "a version ranks apart from itself");
        for (const char* other : {"0.0.0", "1.10.242", "1.10.242-beta.2", "v2"}) {
            const QString o = QString::fromLatin1(other);
            umFuzzCheck(umSign(update::compareVersions(v, o)) == -umSign(update::compareVersions(o, v)),
                        "the version order is not antisymmetric");
        }
        if (update::isSafeVersionForFileName(v)) {
            const QString folder = QStringLiteral("/nonexistent-update-folder");
            const QString name = QStringLiteral("quorvane-update-") + v + QStringLiteral(".dmg");
            // A version of dots ("..") is no path step here: it is only part of the file's name,
            // and the name stays inside the folder; that is what is checked.
            umFuzzCheck(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                            QFileInfo(folder + QLatin1Char('/') + name).absolutePath() == folder,
                        "a download name leaves the update folder");
        }
    }
    return 0;
}
