// Fuzzes the language model's manifest: whatever the bytes, a usable plan names a plain visible
// ".gguf" file in the model folder, a lower-case digest and a size that is not negative.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QRegularExpression>

#include "voice/LlmModelSync.h"

using namespace quorvane;

namespace {

void lmFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "llm_manifest: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const LlmModelSync::Manifest m = LlmModelSync::readManifest(bytes);
    static const QRegularExpression plain(QStringLiteral("^[^./\\\\][^/\\\\]*\\.gguf$"));
    lmFuzzCheck(m.file.isEmpty() || plain.match(m.file).hasMatch(), "a file name that is a path or hidden");
    lmFuzzCheck(m.sha256 == m.sha256.toLower(), "a digest that is not lower case");
    lmFuzzCheck(m.bytes >= 0, "a negative size");
    lmFuzzCheck(LlmModelSync::ceilingFor(m.bytes) <= LlmModelSync::kMaxModelBytes, "a ceiling above 5 GiB");
    return 0;
}
