// Crash trace ring: a seqlock per slot so the renderer never shows a half-written record,
// and the redaction that keeps credentials and the login name out of crash files.
#include "CrashTrace.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace quorvane::crash {
namespace {

constexpr std::size_t kWords = kRecordBytes / sizeof(std::uint64_t);
static_assert(kRecordBytes % sizeof(std::uint64_t) == 0);

// Payload fields are atomics read and written relaxed: the sequence word orders them, and
// a racing overwrite must be a detectable torn read, not undefined behaviour.
struct Slot {
    std::atomic<std::uint64_t> seq{0};
    std::atomic<std::int64_t> timeMs{0};
    std::atomic<std::uint32_t> length{0};
    std::atomic<std::uint64_t> text[kWords];
};

struct Ring {
    alignas(64) std::atomic<std::uint64_t> counter{0};
    alignas(64) Slot cells[kRingSlots];
};

Ring& ring() {
    static Ring r;
    return r;
}

// --- login name cache -------------------------------------------------------------------

struct UserCache {
    std::atomic<int> state{0}; // 0 unread, 1 being read, 2 ready
    char name[64] = {};
    std::size_t length = 0;
};

UserCache& userCache() {
    static UserCache c;
    return c;
}

void fillUserCache(UserCache& c) {
    const char* v = std::getenv("USER");
    char pwbuf[1024];
    if (!v) {
        // Without USER the login name still exists; find it so it can still be masked.
        v = std::getenv("LOGNAME");
        if (!v) {
            passwd pw{};
            passwd* res = nullptr;
            if (getpwuid_r(geteuid(), &pw, pwbuf, sizeof pwbuf, &res) == 0 && res)
                v = res->pw_name;
        }
    }
    std::size_t n = v ? std::strlen(v) : 0;
    if (n > 63)
        n = 63;
    if (n < 3)
        n = 0;
    if (n)
        std::memcpy(c.name, v, n);
    c.name[n] = 0;
    c.length = n;
}

const UserCache& user() {
    UserCache& c = userCache();
    int s = c.state.load(std::memory_order_acquire);
    if (s == 2)
        return c;
    int expected = 0;
    if (c.state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
        fillUserCache(c);
        c.state.store(2, std::memory_order_release);
        return c;
    }
    while (c.state.load(std::memory_order_acquire) != 2)
        std::this_thread::yield();
    return c;
}

// --- character classes ------------------------------------------------------------------
// Inline so that even an unoptimised build scans a record without a call per byte.

constexpr bool isWord(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isRun(unsigned char c) { return isWord(c) || c == '+' || c == '-' || c == '/' || c == '=' || c == '_'; }
constexpr bool isToken(unsigned char c) { return isRun(c) || c == '.'; }
constexpr bool isGap(unsigned char c) { return c == '\t' || c == ' ' || c == '"' || c == '\'' || c == '=' || c == ':'; }
constexpr bool isStop(unsigned char c) { return c == ')' || c == ',' || c == ';' || c == ']' || c == '|' || c == '}'; }
constexpr bool isTrim(unsigned char c) { return c == '\t' || c == ' ' || c == '"' || c == '\''; }
constexpr bool isUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isHex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

inline bool startsWithCI(std::string_view s, std::size_t at, std::string_view word) {
    if (s.size() - at < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (lower(static_cast<unsigned char>(s[at + k])) != lower(static_cast<unsigned char>(word[k])))
            return false;
    return true;
}

struct Keyword {
    std::string_view word;
    bool masksWithoutSeparator;
};

// Table order decides which keyword wins when one is the prefix of another.
constexpr Keyword kSecretKeywords[] = {
    {"authorization", true}, {"refresh_token", true}, {"client_secret", true}, {"private_key", true},
    {"access_key", true},    {"license_key", true},   {"licence_key", true},   {"session_id", false},
    {"api_key", true},       {"sessionid", false},    {"password", true},      {"apikey", true},
    {"accesskey", true},     {"passwd", true},        {"secret", true},        {"bearer", true},
    {"cookie", false},       {"token", false},        {"jwt", false},
};

struct Out {
    char* d;
    std::size_t cap;
    std::size_t n = 0;
    bool truncated = false;
    void put(char c) {
        if (n < cap)
            d[n++] = c;
        else
            truncated = true;
    }
    void sanitized(unsigned char c) { put((c <= 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c)); }
    void text(std::string_view s) {
        for (char c : s)
            put(c);
    }
    void number(std::size_t v) {
        char tmp[24];
        int k = 0;
        do {
            tmp[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        while (k)
            put(tmp[--k]);
    }
    void marker(std::size_t len) {
        text("<redacted:");
        number(len);
        put('>');
    }
};

// The login name at `at` as a name of its own within a path, an assignment or a word list:
// bounded by anything but letters and digits.
bool userNameAt(const UserCache& u, std::string_view s, std::size_t at) {
    if (u.length == 0 || !startsWithCI(s, at, std::string_view(u.name, u.length)))
        return false;
    if (at > 0 && isWord(static_cast<unsigned char>(s[at - 1])))
        return false;
    const std::size_t end = at + u.length;
    return end == s.size() || !isWord(static_cast<unsigned char>(s[end]));
}

std::size_t markAt(std::string_view s, std::size_t at);

// Copies s[from, to) sanitised, masking the login name wherever it stands as a name.
void copyMasked(Out& out, const UserCache& u, std::string_view s, std::size_t from, std::size_t to) {
    for (std::size_t j = from; j < to;) {
        if (const std::size_t mark = s[j] == '<' ? markAt(s, j) : 0; mark && j + mark <= to) {
            out.text(s.substr(j, mark));
            j += mark;
        } else if (userNameAt(u, s, j) && j + u.length <= to) {
            out.text("<user>");
            j += u.length;
        } else {
            out.sanitized(static_cast<unsigned char>(s[j]));
            ++j;
        }
    }
}

// Tries the keyword rule at i; returns the position to continue at, or npos.
// For each first letter, the keywords that start with it (bit k = table entry k), so a
// token start costs one lookup instead of a pass over the whole table.
constexpr auto kKeywordsByLetter = [] {
    std::array<std::uint32_t, 26> masks{};
    for (std::size_t k = 0; k < std::size(kSecretKeywords); ++k)
        masks[static_cast<std::size_t>(kSecretKeywords[k].word[0] - 'a')] |= 1u << k;
    return masks;
}();

// The gap after a key that ends at `after`: where the value starts and the first "=" or ":"
// passed over (0 when there is none).
struct Gap {
    std::size_t valueStart;
    char separator;
};

Gap scanGap(std::string_view s, std::size_t after) {
    Gap g{after, 0};
    while (g.valueStart < s.size() && isGap(static_cast<unsigned char>(s[g.valueStart]))) {
        if (!g.separator && (s[g.valueStart] == '=' || s[g.valueStart] == ':'))
            g.separator = s[g.valueStart];
        ++g.valueStart;
    }
    return g;
}

// The length of a mark this redaction writes ("<redacted>", "<redacted:12>", "<jwt:120>",
// "<user>") when one starts at `at`, else 0. A mark is left as it stands: redacted again, text
// redacted once reads the same (also for a trader whose login is "user"), and a text that holds
// one is still redacted everywhere else.
std::size_t markAt(std::string_view s, std::size_t at) {
    if (s.compare(at, 10, "<redacted>") == 0)
        return 10;
    if (s.compare(at, 6, "<user>") == 0)
        return 6;
    std::size_t digits = at;
    if (s.compare(at, 10, "<redacted:") == 0)
        digits += 10;
    else if (s.compare(at, 5, "<jwt:") == 0)
        digits += 5;
    else
        return 0;
    std::size_t end = digits;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9')
        ++end;
    return end > digits && end < s.size() && s[end] == '>' ? end + 1 - at : 0;
}

// Masks the value behind a key's gap; returns where to continue.
std::size_t maskValue(Out& out, std::string_view s, Gap g) {
    const std::size_t j = g.valueStart;
    std::size_t end = j;
    while (end < s.size() && !isStop(static_cast<unsigned char>(s[end])))
        ++end;
    while (end > j && isTrim(static_cast<unsigned char>(s[end - 1])))
        --end;
    out.put(g.separator ? g.separator : ' ');
    if (end > j && markAt(s, j) == end - j) {
        out.text(s.substr(j, end - j));
        return end;
    }
    if (end > j) {
        out.marker(end - j);
        return end;
    }
    out.text("<redacted>");
    return j;
}

std::size_t keywordRule(Out& out, std::string_view s, std::size_t i) {
    const unsigned char first = lower(static_cast<unsigned char>(s[i]));
    if (first < 'a' || first > 'z')
        return std::string_view::npos;
    for (std::uint32_t mask = kKeywordsByLetter[first - 'a']; mask; mask &= mask - 1) {
        const Keyword& kw = kSecretKeywords[__builtin_ctz(mask)];
        if (!startsWithCI(s, i, kw.word))
            continue;
        const std::size_t after = i + kw.word.size();
        if (after < s.size()) {
            const unsigned char b = static_cast<unsigned char>(s[after]);
            if (isWord(b) || b == '+' || b == '-' || b == '/' || b == '_')
                continue;
        }
        const Gap gap = scanGap(s, after);
        out.text(s.substr(i, kw.word.size()));
        if (!gap.separator && !kw.masksWithoutSeparator)
            return after;
        return maskValue(out, s, gap);
    }
    return std::string_view::npos;
}

// --- keys that name a secret ------------------------------------------------------------

// How a key made of several words ends when it names a secret: "aws_secret_access_key",
// "X-Api-Key", "clientSecret", "db.password", "X-Amz-Signature". `before` is the word in front
// of the last one where it takes two ("api" "key"); `inQuery` endings name a secret only as a
// parameter of an address ("?key=", "&sig="), where a bare "key" is an API key.
struct SecretKeyEnding {
    std::string_view last;
    std::string_view before = {};
    bool inQuery = false;
};

constexpr SecretKeyEnding kSecretKeyEndings[] = {
    {"password"},       {"passwd"},        {"passphrase"},     {"secret"},         {"token"},
    {"credential"},     {"credentials"},   {"signature"},      {"authorization"},  {"cookie"},
    {"apikey"},         {"accesskey"},     {"secretkey"},      {"privatekey"},     {"key", "api"},
    {"key", "access"},  {"key", "secret"}, {"key", "private"}, {"key", "signing"}, {"key", "license"},
    {"key", "licence"}, {"key", {}, true}, {"sig", {}, true},
};

// The lengths of the endings' last words (bit n = some last word has n letters): a key whose
// last word has another length names no secret, and the table is not read for it.
constexpr std::uint32_t kEndingLengths = [] {
    std::uint32_t mask = 0;
    for (const SecretKeyEnding& e : kSecretKeyEndings)
        mask |= 1u << e.last.size();
    return mask;
}();

bool isKeyChar(unsigned char c) { return isWord(c) || c == '_' || c == '-' || c == '.'; }

bool equalsCI(std::string_view a, std::string_view b) { return a.size() == b.size() && startsWithCI(a, 0, b); }

// A key at i whose ending names a secret, followed by "=" or ":": the key stays, its value is
// masked. A word that merely ends in a secret's name ("mytoken") names none.
std::size_t secretKeyRule(Out& out, std::string_view s, std::size_t i) {
    std::size_t keyEnd = i;
    while (keyEnd < s.size() && isKeyChar(static_cast<unsigned char>(s[keyEnd])))
        ++keyEnd;
    if (keyEnd < s.size() && isRun(static_cast<unsigned char>(s[keyEnd])) && s[keyEnd] != '=')
        return std::string_view::npos; // "+" or "/": part of a longer run, not a key
    // Most words are followed by no "=" or ":": they name nothing, whatever their words.
    const Gap gap = scanGap(s, keyEnd);
    if (!gap.separator)
        return std::string_view::npos;
    // The key's words: split at "_", "-", "." and where lower case turns to upper case
    // ("apiKey", "APIKey"). Only the last two matter.
    std::string_view last, before;
    std::size_t wordStart = i;
    const auto endWord = [&](std::size_t at) {
        if (at > wordStart) {
            before = last;
            last = s.substr(wordStart, at - wordStart);
        }
    };
    for (std::size_t k = i; k < keyEnd; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        if (c == '_' || c == '-' || c == '.') {
            endWord(k);
            wordStart = k + 1;
            continue;
        }
        const unsigned char p = k > wordStart ? static_cast<unsigned char>(s[k - 1]) : 0;
        const unsigned char n = k + 1 < keyEnd ? static_cast<unsigned char>(s[k + 1]) : 0;
        if (k > wordStart && isUpper(c) && (isLower(p) || (isUpper(p) && isLower(n)))) {
            endWord(k);
            wordStart = k;
        }
    }
    endWord(keyEnd);
    if (last.size() >= 32 || !(kEndingLengths >> last.size() & 1u))
        return std::string_view::npos;
    const bool inQuery = i > 0 && (s[i - 1] == '?' || s[i - 1] == '&');
    for (const SecretKeyEnding& e : kSecretKeyEndings) {
        if ((!e.inQuery || inQuery) && equalsCI(last, e.last) && (e.before.empty() || equalsCI(before, e.before))) {
            out.text(s.substr(i, keyEnd - i));
            return maskValue(out, s, gap);
        }
    }
    return std::string_view::npos;
}

// The password in the user part of an address ("https://trader:pw@broker", a proxy's
// "http://user:pw@proxy:8080", "redis://:pw@host"): the user stays readable, the password is
// masked. Tried at the "://", before anything else, since the scheme's letters would otherwise
// carry the address along as one token.
constexpr bool endsAuthority(unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '/' || c == '?' || c == '#' || c == '"' || c == '\'' || c == '<' ||
           c == '>' || c == '\\';
}

std::size_t userInfoRule(Out& out, const UserCache& u, std::string_view s, std::size_t i) {
    if (s.compare(i, 3, "://") != 0)
        return std::string_view::npos;
    const std::size_t from = i + 3;
    std::size_t end = from;
    while (end < s.size() && !endsAuthority(static_cast<unsigned char>(s[end])))
        ++end;
    const std::string_view authority = s.substr(from, end - from);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return std::string_view::npos;
    const std::size_t colon = authority.substr(0, at).find(':');
    if (colon == std::string_view::npos || colon + 1 == at)
        return std::string_view::npos; // a user without a password names no secret here
    out.text("://");
    copyMasked(out, u, s, from, from + colon);
    out.put(':');
    out.marker(at - colon - 1);
    out.put('@');
    return from + at + 1;
}

std::size_t jwtRule(Out& out, std::string_view s, std::size_t i) {
    if (!startsWithCI(s, i, "eyJ"))
        return std::string_view::npos;
    std::size_t end = i;
    while (end < s.size() && isRun(static_cast<unsigned char>(s[end])))
        ++end;
    if (end - i < 11)
        return std::string_view::npos;
    while (end + 1 < s.size() && s[end] == '.' && isRun(static_cast<unsigned char>(s[end + 1]))) {
        ++end;
        while (end < s.size() && isRun(static_cast<unsigned char>(s[end])))
            ++end;
    }
    out.text("<jwt:");
    out.number(end - i);
    out.put('>');
    return end;
}

// A random-looking run: long, with capitals, small letters and digits, or long and all hex.
bool looksSecret(std::string_view run) {
    bool upper = false, low = false, digit = false, allHex = true;
    for (const char ch : run) {
        const unsigned char c = static_cast<unsigned char>(ch);
        upper |= isUpper(c);
        low |= isLower(c);
        digit |= (c >= '0' && c <= '9');
        allHex &= isHex(c);
    }
    return (run.size() > 23 && upper && low && digit) || (run.size() > 31 && allHex);
}

// A long run is judged whole, as a key or token stands. A path or an address
// ("/tmp/Run1-X9tmp/Quorvane", "file=/home/...", what follows the blank in "Run 2 X9tmp/logs")
// gets its length from joining short names and words ("crash-2026-09-10T06-59-26"), so it is
// judged word by word between its "/", "=", "-" and "_": folders with digits and capitals stay
// readable, a random name inside one is still masked. Standard base64 ("+" or "=" padding)
// holds "/" as a letter and stays whole.
std::size_t longTokenRule(Out& out, const UserCache& u, std::string_view s, std::size_t i) {
    if (!isRun(static_cast<unsigned char>(s[i])))
        return std::string_view::npos;
    std::size_t end = i;
    while (end < s.size() && isRun(static_cast<unsigned char>(s[end])))
        ++end;
    const std::string_view run = s.substr(i, end - i);
    if (run.size() <= 23) { // too short to be taken for a secret, whole or in pieces
        copyMasked(out, u, s, i, end);
        return end;
    }
    const bool path =
        run.find('/') != std::string_view::npos && run.find('+') == std::string_view::npos && run.back() != '=';
    if (!path) {
        if (looksSecret(run))
            out.marker(run.size());
        else
            copyMasked(out, u, s, i, end);
        return end;
    }
    for (std::size_t from = i; from < end;) {
        std::size_t to = from;
        while (to < end && s[to] != '/' && s[to] != '=' && s[to] != '-' && s[to] != '_')
            ++to;
        if (looksSecret(s.substr(from, to - from)))
            out.marker(to - from);
        else
            copyMasked(out, u, s, from, to);
        if (to < end)
            out.put(s[to]);
        from = to + 1;
    }
    return end;
}

} // namespace

std::size_t redactInto(char* dest, std::size_t capacity, std::string_view s) noexcept {
    if (!dest || capacity == 0 || s.empty())
        return 0;
    const UserCache& u = user();
    Out out{dest, capacity};
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            if (const std::size_t mark = markAt(s, i)) {
                out.text(s.substr(i, mark));
                i += mark;
                continue;
            }
        }
        if (s[i] == ':') {
            const std::size_t afterUserInfo = userInfoRule(out, u, s, i);
            if (afterUserInfo != std::string_view::npos) {
                i = afterUserInfo;
                continue;
            }
        }
        if (i > 0 && isToken(static_cast<unsigned char>(s[i - 1]))) {
            // Inside a token nothing is recognised except the login name, which must not
            // survive even inside a home-folder path.
            if (userNameAt(u, s, i)) {
                out.text("<user>");
                i += u.length;
            } else {
                out.sanitized(static_cast<unsigned char>(s[i]));
                ++i;
            }
            continue;
        }
        std::size_t next = keywordRule(out, s, i);
        if (next == std::string_view::npos)
            next = secretKeyRule(out, s, i);
        if (next == std::string_view::npos)
            next = jwtRule(out, s, i);
        if (next == std::string_view::npos && u.length && startsWithCI(s, i, {u.name, u.length}) &&
            (i + u.length == s.size() || !isToken(static_cast<unsigned char>(s[i + u.length])))) {
            out.text("<user>");
            next = i + u.length;
        }
        if (next == std::string_view::npos)
            next = longTokenRule(out, u, s, i);
        if (next == std::string_view::npos) {
            out.sanitized(static_cast<unsigned char>(s[i]));
            next = i + 1;
        }
        i = next;
    }
    if (out.truncated && capacity > 3) {
        std::memcpy(dest + capacity - 3, "...", 3);
        return capacity;
    }
    return out.n;
}

std::string redact(std::string_view source) {
    // Markers can be longer than what they replace; grow until nothing was cut.
    std::string out(source.size() + source.size() / 2 + 32, '\0');
    for (;;) {
        const std::size_t n = redactInto(out.data(), out.size(), source);
        if (n < out.size()) {
            out.resize(n);
            return out;
        }
        out.resize(out.size() * 2);
    }
}

void trace(std::string_view message) noexcept {
    using namespace std::chrono;
    const std::int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    Ring& r = ring();
    const std::uint64_t n = r.counter.fetch_add(1, std::memory_order_relaxed);
    Slot& slot = r.cells[n % kRingSlots];

    alignas(8) char buf[kRecordBytes];
    const std::size_t len = redactInto(buf, sizeof buf, message);
    if (len < sizeof buf)
        std::memset(buf + len, 0, sizeof buf - len);

    // Claim the slot for this record alone. Record n shares its slot with n - 256 and n + 256;
    // under contention two of them can be in flight at once, and two writers filling one
    // slot leave a stable even sequence word over mixed text. So a writer only ever takes a
    // slot that no one is filling and that holds nothing newer than its own record; otherwise
    // its record gives way (never waiting: the crash paths store here too).
    std::uint64_t current = slot.seq.load(std::memory_order_relaxed);
    for (;;) {
        if ((current & 1) != 0 || current > 2 * n + 2)
            return;
        if (slot.seq.compare_exchange_weak(current, 2 * n + 1, std::memory_order_relaxed))
            break;
    }
    std::atomic_thread_fence(std::memory_order_release);
    slot.timeMs.store(now, std::memory_order_relaxed);
    slot.length.store(static_cast<std::uint32_t>(len), std::memory_order_relaxed);
    for (std::size_t w = 0; w < kWords; ++w) {
        std::uint64_t word;
        std::memcpy(&word, buf + w * 8, 8);
        slot.text[w].store(word, std::memory_order_relaxed);
    }
    slot.seq.store(2 * n + 2, std::memory_order_release);
}

std::string renderLocalRing(std::uint64_t* lostOut, std::uint64_t* recordsOut) {
    struct Snapshot {
        std::uint64_t record;
        std::int64_t timeMs;
        std::uint32_t length;
        char text[kRecordBytes];
    };
    std::vector<Snapshot> snaps;
    snaps.reserve(kRingSlots);
    std::uint64_t lost = 0;
    Ring& r = ring();
    for (Slot& slot : r.cells) {
        const std::uint64_t s1 = slot.seq.load(std::memory_order_acquire);
        if (s1 == 0)
            continue;
        if (s1 & 1) {
            ++lost;
            continue;
        }
        Snapshot snap;
        snap.timeMs = slot.timeMs.load(std::memory_order_relaxed);
        snap.length = std::min<std::uint32_t>(slot.length.load(std::memory_order_relaxed),
                                              static_cast<std::uint32_t>(kRecordBytes));
        for (std::size_t w = 0; w < kWords; ++w) {
            const std::uint64_t word = slot.text[w].load(std::memory_order_relaxed);
            std::memcpy(snap.text + w * 8, &word, 8);
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.seq.load(std::memory_order_relaxed) != s1) {
            ++lost;
            continue;
        }
        snap.record = s1 / 2 - 1;
        snaps.push_back(snap);
    }
    std::sort(snaps.begin(), snaps.end(), [](const Snapshot& a, const Snapshot& b) { return a.record < b.record; });

    std::string out;
    out.reserve(snaps.size() * 64);
    for (const Snapshot& s : snaps) {
        const std::time_t secs = static_cast<std::time_t>(s.timeMs / 1000);
        std::tm tmv{};
        localtime_r(&secs, &tmv);
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "%02d:%02d:%02d.%03d t%-6s ", tmv.tm_hour, tmv.tm_min, tmv.tm_sec,
                      static_cast<int>(s.timeMs % 1000), "-");
        out += prefix;
        out.append(s.text, s.length);
        out += '\n';
    }
    if (lostOut)
        *lostOut = lost;
    if (recordsOut)
        *recordsOut = snaps.size();
    return out;
}

void warmRing() noexcept { (void)user(); }

std::string maskUserName(std::string_view text) {
    const UserCache& u = user();
    std::string out;
    out.reserve(text.size());
    for (std::size_t j = 0; j < text.size();) {
        if (userNameAt(u, text, j)) {
            out += "<user>";
            j += u.length;
        } else {
            out += text[j++];
        }
    }
    return out;
}

void clearRingForTesting() noexcept {
    Ring& r = ring();
    for (Slot& slot : r.cells) {
        slot.seq.store(0, std::memory_order_relaxed);
        slot.length.store(0, std::memory_order_relaxed);
    }
    r.counter.store(0, std::memory_order_release);
}

void resetUserCacheForTesting() noexcept { userCache().state.store(0, std::memory_order_release); }

} // namespace quorvane::crash
