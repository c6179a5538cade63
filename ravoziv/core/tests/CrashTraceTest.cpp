// Redaction of trace records and the ring's ordering and tear-freedom under writers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Sandbox.h"
#include "core/CrashTrace.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

std::string redact(std::string_view in, std::size_t cap = 512) {
    std::string out(cap, '\0');
    out.resize(crash::redactInto(out.data(), cap, in));
    return out;
}

std::vector<std::string> ringLines(std::uint64_t* lost = nullptr, std::uint64_t* records = nullptr) {
    std::vector<std::string> out;
    std::istringstream in(crash::renderLocalRing(lost, records));
    for (std::string line; std::getline(in, line);)
        out.push_back(line.substr(line.find(" t-      ") + 9));
    return out;
}

// Each test sees its own login name and an empty ring.
class CrashTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.setEnv("USER", "qlm");
        crash::resetUserCacheForTesting();
        crash::clearRingForTesting();
    }
    void TearDown() override { crash::resetUserCacheForTesting(); }
    Sandbox sandbox;
};

} // namespace

TEST_F(CrashTraceTest, RedactionTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"password=abcdefg", "password=<redacted:7>"},
        {"Password: 'abcdefg'", "Password:<redacted:7>'"},
        {"login failed password", "login failed password <redacted>"},
        {"Authorization: Bearer abcdefg", "Authorization:<redacted:14>"},
        {"token xyz", "token xyz"},
        {"token=xyz", "token=<redacted:3>"},
        {R"({"access_key":"abcdefgh","region":"us"})", R"({"access_key:<redacted:8>","region":"us"})"},
        {"password_hint=xyz", "password_hint=xyz"},
        {"mytoken=xyz", "mytoken=xyz"},
        {"auth eyJhbGciOiJI.eyJzdWIiOiIx.SflKxwRJ done", "auth <jwt:34> done"},
        {"eyJabcd ok", "eyJabcd ok"},
        {"k aB3dE5gH7jK9mN1pQ2rS4tU6", "k <redacted:24>"},
        {"k aB3dE5gH7jK9mN1pQ2rS4tU", "k aB3dE5gH7jK9mN1pQ2rS4tU"},
        {"k 0123456789abcdef0123456789abcdef", "k <redacted:32>"},
        {"k ghijklmnopqrstuvwxyzghijklmnopqr", "k ghijklmnopqrstuvwxyzghijklmnopqr"},
        {"a\tb\nc\x7f"
         "d",
         "a b c d"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        // The login name goes wherever it stands as a name of its own.
        {"hello qlm there", "hello <user> there"},
        {"\"QLM\",x", "\"<user>\",x"},
        {"path=/home/qlm/.config/x", "path=/home/<user>/.config/x"},
        {"user=qlm", "user=<user>"},
        {"qlmx and xqlm stay", "qlmx and xqlm stay"},
        {"", ""},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(redact(in), expected) << "input: " << in;
}

// Masked text masked again reads the same, whatever the login name: a login that is one of the
// marks' own words ("user", "redacted", "jwt") leaves the marks as they stand.
TEST_F(CrashTraceTest, MaskedTextReadsTheSameMaskedAgain) {
    const std::string texts[] = {
        "hello user there, password=abcdefg",
        "path=/home/user/.config/x token=xyz",
        "user=user; auth eyJhbGciOiJI.eyJzdWIiOiIx.SflKxwRJ done",
        "GET https://user:hunter22@broker.example/api",
        "login failed password",
        "redacted jwt k aB3dE5gH7jK9mN1pQ2rS4tU6",
    };
    for (const char* login : {"user", "redacted", "jwt", "qlm"}) {
        sandbox.setEnv("USER", login);
        crash::resetUserCacheForTesting();
        for (const std::string& text : texts) {
            const std::string once = redact(text);
            EXPECT_EQ(redact(once), once) << "login " << login << ", input: " << text;
        }
    }
}

// Secrets as they reach a log: behind a key that names one, in a signed address, in a header.
TEST_F(CrashTraceTest, SecretsAreMaskedByWhatTheyAre) {
    const std::pair<std::string, std::string> cases[] = {
        {"aws_secret_access_key=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "aws_secret_access_key=<redacted:40>"},
        {R"({"SecretAccessKey": "wJalrXUtnFEMI/K7MDENG", "Region": "us"})",
         R"({"SecretAccessKey:<redacted:21>", "Region": "us"})"},
        {"Broker: X-Api-Key: 1f2e3d4c ok", "Broker: X-Api-Key:<redacted:11>"},
        {"clientSecret=s3cr3t, next", "clientSecret=<redacted:6>, next"},
        {"db.password = hunter22; user", "db.password=<redacted:8>; user"},
        {"okx passphrase: Tr4der!", "okx passphrase:<redacted:7>"},
        {"session-token: 7d9f2c", "session-token:<redacted:6>"},
        {"get /o/x.bin?X-Amz-Credential=AKIAIOSFODNN7EXAMPLE/20261231/us-east-1/s3/aws4_request",
         "get /o/x.bin?X-Amz-Credential=<redacted:55>"},
        {"get https://h.example/x?sig=3q2+7w&se=2026", "get https://h.example/x?sig=<redacted:14>"},
        {"get https://maps.example/api?key=AIzaSyD4x", "get https://maps.example/api?key=<redacted:9>"},
        {"Proxy-Authorization: Basic dXNlcjpwYXNz", "Proxy-Authorization:<redacted:18>"},
        // The password in an address's user part: a broker gateway, a proxy, a database.
        {"GET https://trader:hunter22@broker.example/api", "GET https://trader:<redacted:8>@broker.example/api"},
        {"proxy http://desk7:Tr4der!@10.0.0.5:8080 set", "proxy http://desk7:<redacted:7>@10.0.0.5:8080 set"},
        {"wss://u:p@ss:w0rd@stream.example/feed?x=1", "wss://u:<redacted:9>@stream.example/feed?x=1"},
        {"cache redis://:s3cret@127.0.0.1:6379", "cache redis://:<redacted:6>@127.0.0.1:6379"},
        // A long random run is a secret wherever it stands, also as one name of a path.
        {"k q3Zr8u+Xk9/PqL2mN4bV7cT1yW6eR0sA5dF8gH2jK4M=", "k <redacted:44>"},
        {"hook /services/T0000/B0000/aB3dE5gH7jK9mN1pQ2rS4tU6", "hook /services/T0000/B0000/<redacted:24>"},
        {"cache /tmp/0123456789abcdef0123456789abcdef/x", "cache /tmp/<redacted:32>/x"},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(redact(in), expected) << "input: " << in;
}

// What a log says about the trader's files and the market stays readable, whatever the folder
// names hold: digits, capitals and blanks in the temporary folder, a macOS temporary folder,
// service addresses without credentials, order ids, keys that name no secret.
TEST_F(CrashTraceTest, PathsAddressesAndOrderIdsAreKept) {
    const std::string kept[] = {
        "logging initialized; file=/tmp/Run1-X9tmp/Quorvane Ravoziv-frzbhU/data/Quorvane Trading/Quorvane "
        "Ravoziv/logs/ravoziv.log",
        "dump store=/tmp/Run 2 X9tmp/Quorvane Ravoziv-AbC123/data/Quorvane Trading/Quorvane Ravoziv/crashdumps",
        "imported report -> /tmp/fresh2-tmp/Quorvane Ravoziv-Xy7kQz/logs/crash-2026-09-10T06-59-26.log",
        "sweep /var/folders/x7/k2Jd9s0b4GQ1mT3_/T/Quorvane2Ravoziv/Cache4Dir: removed 0",
        "Journal DB open at /Users/Trader2/Library/Application Support/Quorvane Trading/journal.db",
        "GET http://127.0.0.1:41234/api/chart?symbol=ESZ6&resolution=1m&from=1767139200",
        "ws wss://stream.quorvane.example/v2/feed?channel=ES&depth=10",
        "clone ssh://git@code.example/desk.git; mail ops@desk.example; http://[::1]:8080/x; a://b",
        "order QRV-20261231-000042 filled; broker id 1843920051; ref 3f2b8c9e-1d4a-4b6f-9e2c-7a8b9c0d1e2f",
        "FIX 35=D 11=QV1767139200123ES 55=ESZ6",
        "password_hint=xyz tokens=5 max_tokens=500 token_type=bearer sort_key=ES",
    };
    for (const std::string& line : kept)
        EXPECT_EQ(redact(line), line);
}

TEST_F(CrashTraceTest, ShortLoginNamesAreNotMasked) {
    sandbox.setEnv("USER", "qm");
    crash::resetUserCacheForTesting();
    EXPECT_EQ(redact("hello qm /home/qm"), "hello qm /home/qm");
}

TEST_F(CrashTraceTest, OverlongTextIsCutWithAnEllipsis) {
    std::string msg;
    while (msg.size() < 300)
        msg += "ab ";
    const std::string out = redact(msg, crash::kRecordBytes);
    ASSERT_EQ(out.size(), crash::kRecordBytes);
    EXPECT_EQ(out.substr(out.size() - 3), "...");
    EXPECT_EQ(redact("abc", 0), "");
}

TEST_F(CrashTraceTest, EmptyRingRendersNothing) {
    std::uint64_t lost = 9, records = 9;
    EXPECT_EQ(crash::renderLocalRing(&lost, &records), "");
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(records, 0u);
}

TEST_F(CrashTraceTest, KeepsTheNewest256InOrderAndRedacts) {
    for (int i = 0; i < 300; ++i)
        crash::trace("record " + std::to_string(i) + (i == 299 ? " password=hunter22" : ""));
    std::uint64_t lost = 0, records = 0;
    const std::vector<std::string> lines = ringLines(&lost, &records);
    EXPECT_EQ(records, 256u);
    EXPECT_EQ(lost, 0u);
    ASSERT_EQ(lines.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(lines[i].rfind("record " + std::to_string(44 + i), 0), 0u) << lines[i];
    EXPECT_EQ(lines.back(), "record 299 password=<redacted:8>");
    // "HH:MM:SS.mmm t-      " prefix.
    const std::string raw = crash::renderLocalRing();
    EXPECT_EQ(raw.substr(2, 1) + raw.substr(5, 1) + raw.substr(8, 1), "::.");
    EXPECT_EQ(raw.substr(12, 9), " t-      ");
}

// Eight writers and a renderer: no record is ever shown torn, and once the writers stop
// the newest 256 come out complete, each writer's records in its own order.
TEST_F(CrashTraceTest, ConcurrentWritersNeverTearARecord) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 4000;
    // Record text: "w<t> <seq> " followed by a filler whose letter and length derive from
    // the header, so a mix of two records cannot pass the check (letters past "f" so the
    // filler never reads as a hex secret).
    auto makeRecord = [](int t, int seq) {
        std::string s = "w" + std::to_string(t) + " " + std::to_string(seq) + " ";
        s.append(static_cast<std::size_t>(20 + (seq % 100)), static_cast<char>('g' + (t + seq) % 20));
        return s;
    };
    auto checkRecord = [&](const std::string& line) {
        int t = -1, seq = -1;
        if (std::sscanf(line.c_str(), "w%d %d ", &t, &seq) != 2)
            return false;
        return line == makeRecord(t, seq);
    };
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread renderer([&] {
        while (!stop.load()) {
            for (const std::string& line : ringLines())
                if (!checkRecord(line))
                    torn.fetch_add(1);
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t, &makeRecord] {
            for (int seq = 0; seq < kPerThread; ++seq)
                crash::trace(makeRecord(t, seq));
        });
    for (auto& w : writers)
        w.join();
    stop = true;
    renderer.join();
    EXPECT_EQ(torn.load(), 0);

    std::uint64_t lost = 0, records = 0;
    const std::vector<std::string> lines = ringLines(&lost, &records);
    EXPECT_EQ(lost, 0u);
    ASSERT_EQ(records, 256u);
    std::vector<int> lastSeq(kThreads, -1);
    bool sawFinal = false;
    for (const std::string& line : lines) {
        ASSERT_TRUE(checkRecord(line)) << line;
        int t = 0, seq = 0;
        std::sscanf(line.c_str(), "w%d %d ", &t, &seq);
        EXPECT_GT(seq, lastSeq[t]) << "writer " << t << " out of order";
        lastSeq[t] = seq;
        sawFinal |= seq == kPerThread - 1;
    }
    EXPECT_TRUE(sawFinal);
}
