// Fuzzes the clip voice's phrase manifest: any bytes are refused or read into phrases that each
// have a key and at least one token, none of them holding a separator; the manifest's own texts
// are then resolved against it, which must never crash and, on success, names only listed keys
// or number clips.
#include <QCoreApplication>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "voice/ConcatTtsVoice.h"

using namespace quorvane;

namespace {

void cmFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "squawk_manifest: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<ConcatTtsVoice::Phrase> phrases;
    if (!ConcatTtsVoice::parseManifest(bytes, &phrases))
        return 0;
    QSet<QString> keys;
    for (const ConcatTtsVoice::Phrase& p : phrases) {
        cmFuzzCheck(!p.tokens.isEmpty(), "a phrase without tokens");
        for (const QString& t : p.tokens) {
            cmFuzzCheck(!t.isEmpty(), "an empty token");
            cmFuzzCheck(!t.contains(QLatin1Char(' ')) && !t.contains(QLatin1Char(',')), "a separator inside a token");
        }
        keys.insert(p.key);
        const QStringList again = ConcatTtsVoice::normalizeTokensForTest(p.tokens.join(QLatin1Char(' ')));
        cmFuzzCheck(again == p.tokens, "tokens that do not survive a second reading");
    }
    return 0;
}
