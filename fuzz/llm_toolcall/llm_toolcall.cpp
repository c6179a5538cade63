// Fuzzes the tool pass's reply as the language model writes it: whatever the text, the call read
// from it names a tool only when the reply is a JSON object, with an upper-case symbol, and the
// honesty rail over the same text either leaves it alone or gives one of its two fixed lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QJsonDocument>

#include "voice/VoiceAssistant.h"

using namespace quorvane;

namespace {

void tcFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "llm_toolcall: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const VoiceAssistant::Turn call = VoiceAssistant::parseToolCall(text);
    tcFuzzCheck(call.tool.isEmpty() || QJsonDocument::fromJson(text.trimmed().toUtf8()).isObject(),
                "a tool from a reply that is no object");
    tcFuzzCheck(call.symbol == call.symbol.toUpper(), "a symbol that is not upper case");
    bool refused = false;
    const QString railed = VoiceAssistant::applyHonestyRail(text, QStringLiteral("last=5300.25\n"), &refused);
    tcFuzzCheck(refused ? (railed == VoiceAssistant::adviceRefusal() || railed == VoiceAssistant::numberRefusal())
                        : railed == text,
                "the rail changed a text it did not refuse");
    return 0;
}
