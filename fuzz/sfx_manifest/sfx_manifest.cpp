// Fuzzes the hosted sound manifest: any bytes are refused or read into downloads whose names
// can only become files inside the hosted folder, each with a file, a lower-case digest and a
// name the manifest lists.
#include <QCoreApplication>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "voice/SfxSync.h"

using namespace quorvane;

namespace {

void sfxFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "sfx_manifest: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    SfxSync::Manifest manifest;
    if (!SfxSync::parseManifest(bytes, &manifest))
        return 0;
    sfxFuzzCheck(!manifest.listed.isEmpty(), "an accepted manifest lists nothing");
    const QSet<QString> listed(manifest.listed.cbegin(), manifest.listed.cend());
    for (const SfxSync::Pending& p : manifest.entries) {
        sfxFuzzCheck(SfxSync::isPlainCueName(p.key), "a download would leave the hosted folder");
        sfxFuzzCheck(!p.key.contains(QLatin1Char('/')) && !p.key.contains(QLatin1Char('\\')) && p.key != QLatin1String("..") &&
                         p.key != QLatin1String("."),
                     "a path separator in a cue name");
        sfxFuzzCheck(!p.file.isEmpty() && !p.sha256.isEmpty(), "a download without a file or digest");
        sfxFuzzCheck(p.sha256 == p.sha256.toLower(), "a digest that is not lower case");
        sfxFuzzCheck(listed.contains(p.key), "a download the manifest does not list");
    }
    return 0;
}
