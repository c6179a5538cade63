// Fuzzes the co-pilot's knowledge file: whatever the bytes, every fact read from them has a
// title and a fact text, and a question asked of them finds one of them or none.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "voice/KnowledgeDatabank.h"

using namespace quorvane;

namespace {

void dbFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "databank_json: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<DatabankFact> facts = KnowledgeDatabank::parseJson(bytes);
    for (const DatabankFact& f : facts)
        dbFuzzCheck(!f.title.isEmpty() && !f.fact.isEmpty(), "a fact without a title or a text");
    for (const char* question : {"footprint", "what is gamma exposure", "", "what is that"}) {
        const int at = KnowledgeDatabank::matchIndexPure(facts, QString::fromUtf8(question));
        dbFuzzCheck(at >= -1 && at < facts.size(), "a match outside the facts");
    }
    return 0;
}
