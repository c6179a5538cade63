// Fuzzes the crash-trace redaction, which sees every log line: whatever the text, the output
// is bounded, carries no control characters, never shows the login name as a name of its own
// and never shows a token-looking value that followed a credential keyword.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/CrashTrace.h"

using namespace quorvane;

namespace {

// A login name that none of the redaction's own markers contain.
constexpr std::string_view kLogin = "qzfuzzer";

void check(bool ok) {
    if (!ok)
        std::abort();
}

bool isWord(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// The login name standing as a name of its own, in any letter case.
bool showsLogin(std::string_view text) {
    for (std::size_t i = 0; i + kLogin.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < kLogin.size() && same; ++k)
            same = lower(static_cast<unsigned char>(text[i + k])) == static_cast<unsigned char>(kLogin[k]);
        if (!same)
            continue;
        const std::size_t end = i + kLogin.size();
        if ((i == 0 || !isWord(static_cast<unsigned char>(text[i - 1]))) &&
            (end == text.size() || !isWord(static_cast<unsigned char>(text[end]))))
            return true;
    }
    return false;
}

std::string redact(std::string_view text, std::size_t capacity) {
    std::string out(capacity, '\0');
    const std::size_t n = crash::redactInto(out.data(), capacity, text);
    check(n <= capacity);
    out.resize(n);
    for (unsigned char c : out)
        check(c >= 0x20 && c != 0x7F);
    return out;
}

// Large enough that nothing is cut: a marker is at most 20 bytes longer than what it hides.
std::size_t roomFor(std::string_view text) { return text.size() * 21 + 64; }

struct Init {
    Init() {
        setenv("USER", std::string(kLogin).c_str(), 1);
        crash::resetUserCacheForTesting();
        crash::warmRing();
    }
};

constexpr std::string_view kKeywords[] = {
    "authorization", "refresh_token", "client_secret", "private_key", "access_key", "license_key", "licence_key",
    "session_id",    "api_key",       "sessionid",     "password",    "apikey",     "accesskey",   "passwd",
    "secret",        "bearer",        "cookie",        "token",       "jwt",
};
constexpr std::string_view kSeparators[] = {"=", ":", ": ", " = ", "=\"", "\": \"", "='", " : "};
constexpr std::string_view kRunChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-/=_";

// Builds "<prefix> <keyword><separator><secret><suffix>" from the input and checks that the
// secret does not survive, whatever stands around it.
void checkKeywordValue(std::string_view bytes) {
    if (bytes.size() < 4)
        return;
    const auto pick = static_cast<unsigned char>(bytes[0]);
    const auto secretLength = static_cast<std::size_t>(8 + static_cast<unsigned char>(bytes[1]) % 40);
    const std::string_view rest = bytes.substr(2);
    const std::size_t split = rest.empty() ? 0 : static_cast<unsigned char>(bytes[2]) % (rest.size() + 1);

    std::string keyword(kKeywords[pick % std::size(kKeywords)]);
    if (pick & 0x80)
        std::transform(keyword.begin(), keyword.end(), keyword.begin(),
                       [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; });
    const std::string_view sep = kSeparators[(pick >> 3) % std::size(kSeparators)];

    std::string secret;
    for (std::size_t k = 0; k < secretLength; ++k)
        secret +=
            kRunChars[(static_cast<unsigned char>(rest.empty() ? 0 : rest[k % rest.size()]) + k) % kRunChars.size()];
    // An upper-case letter and a digit: no redaction marker contains such a run.
    secret[0] = 'Q';
    secret[1] = '7';

    std::string prefix(rest.substr(0, split));
    std::string suffix(rest.substr(split));
    // The value runs to a stop character; start the suffix with one so the secret is whole.
    suffix.insert(suffix.begin(), ',');
    const std::string text = prefix + " " + keyword + std::string(sep) + secret + suffix;
    if (text.find(secret) != text.rfind(secret))
        return; // the secret also stands elsewhere in the text, not after the keyword
    const std::string out = redact(text, roomFor(text));
    check(out.find(secret) == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Init init;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string full = redact(text, roomFor(text));
    check(!showsLogin(full));

    // The ring's record size and a few tiny buffers: cut output, never an overrun. (A cut
    // may end a longer word right after the login name, so only whole output is checked.)
    for (std::size_t capacity :
         {std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(17), crash::kRecordBytes}) {
        const std::string cut = redact(text, capacity);
        check(cut.size() <= capacity);
    }

    const std::string masked = crash::maskUserName(text);
    check(!showsLogin(masked));

    crash::trace(text);
    std::uint64_t lost = 0, records = 0;
    const std::string ring = crash::renderLocalRing(&lost, &records);
    check(lost == 0 && records >= 1 && records <= crash::kRingSlots);

    checkKeywordValue(text);
    return 0;
}
