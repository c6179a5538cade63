// Fuzzes the recognition model's manifest: whatever the bytes, the plan read from them names an
// archive only as a plain file name, a folder only as one plain path segment, and only files whose
// names stay inside the model folder and carry a digest.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "voice/AsrModelSync.h"
#include "voice/ModelInstall.h"

using namespace quorvane;

namespace {

void amFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "asr_manifest: %s\n", what);
    std::abort();
}

bool plainSegment(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String(".."));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const AsrModelSync::ManifestPlan plan = AsrModelSync::readManifest(bytes);
    amFuzzCheck(plan.sha256 == plan.sha256.toLower(), "a digest that is not lower case");
    amFuzzCheck(plan.bytes >= 0, "a negative size");
    amFuzzCheck(plan.archive.isEmpty() || (plainSegment(plan.archive) && !plan.archive.startsWith(QLatin1Char('.'))),
                "an archive that is a path");
    amFuzzCheck(plainSegment(plan.unpackDir), "a folder that is a path");
    amFuzzCheck(!plan.files.isEmpty() ? plan.listsFiles : true, "files from a manifest that lists none");
    for (const AsrModelSync::PendingFile& f : plan.files) {
        amFuzzCheck(!f.name.isEmpty() && !f.sha256.isEmpty(), "a file without a name or a digest");
        amFuzzCheck(modelinstall::entryPathFault(f.name).isEmpty(), "a file that leaves the model folder");
        amFuzzCheck(f.bytes >= 0, "a file of negative size");
    }
    return 0;
}
