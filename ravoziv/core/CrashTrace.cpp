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

bool isWord(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isRun(unsigned char c) { return isWord(c) || c == '+' || c == '-' || c == '/' || c == '=' || c == '_'; }
bool isToken(unsigned char c) { return isRun(c) || c == '.'; }
bool isGap(unsigned char c) { return c == '\t' || c == ' ' || c == '"' || c == '\'' || c == '=' || c == ':'; }
bool isStop(unsigned char c) { return c == ')' || c == ',' || c == ';' || c == ']' || c == '|' || c == '}'; }
bool isTrim(unsigned char c) { return c == '\t' || c == ' ' || c == '"' || c == '\''; }
bool isHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool startsWithCI(std::string_view s, std::size_t at, std::string_view word) {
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

// Copies s[from, to) sanitised, masking the login name wherever it stands as a name.
void copyMasked(Out& out, const UserCache& u, std::string_view s, std::size_t from, std::size_t to) {
    for (std::size_t j = from; j < to;) {
        if (userNameAt(u, s, j) && j + u.length <= to) {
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
        char sep = 0;
        std::size_t j = after;
        while (j < s.size() && isGap(static_cast<unsigned char>(s[j]))) {
            if (!sep && (s[j] == '=' || s[j] == ':'))
                sep = s[j];
            ++j;
        }
        out.text(s.substr(i, kw.word.size()));
        if (!sep && !kw.masksWithoutSeparator)
            return after;
        std::size_t end = j;
        while (end < s.size() && !isStop(static_cast<unsigned char>(s[end])))
            ++end;
        while (end > j && isTrim(static_cast<unsigned char>(s[end - 1])))
            --end;
        out.put(sep ? sep : ' ');
        if (end > j) {
            out.marker(end - j);
            return end;
        }
        out.text("<redacted>");
        return j;
    }
    return std::string_view::npos;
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

std::size_t longTokenRule(Out& out, const UserCache& u, std::string_view s, std::size_t i) {
    if (!isRun(static_cast<unsigned char>(s[i])))
        return std::string_view::npos;
    std::size_t end = i;
    bool upper = false, low = false, digit = false, allHex = true;
    while (end < s.size() && isRun(static_cast<unsigned char>(s[end]))) {
        const unsigned char c = static_cast<unsigned char>(s[end]);
        upper |= (c >= 'A' && c <= 'Z');
        low |= (c >= 'a' && c <= 'z');
        digit |= (c >= '0' && c <= '9');
        allHex &= isHex(c);
        ++end;
    }
    const std::size_t len = end - i;
    if ((len > 23 && upper && low && digit) || (len > 31 && allHex))
        out.marker(len);
    else
        copyMasked(out, u, s, i, end);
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
