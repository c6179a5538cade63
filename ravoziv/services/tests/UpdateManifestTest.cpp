// The version order and the manifest reading: pure rules, a table each.
#include <gtest/gtest.h>

#include "services/UpdateChecker.h"
#include "services/UpdateManifest.h"

using namespace quorvane;

namespace {

// `sign` is the expected order of `a` against `b`: -1 when `a` is older, 0 when they rank the
// same, 1 when it is newer.
struct VersionCase {
    const char* a;
    const char* b;
    int sign;
};

// Reduces a comparison result to its sign, so the table does not depend on how large the returned
// number is.
int signOf(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

} // namespace

TEST(UpdateVersions, CompareVersionsTable) {
    // The core is three numbers: a missing or unreadable one counts as 0 and a fourth is dropped.
    // A tag ranks below no tag, and what follows "+" is ignored. Numeric tag parts compare by
    // value even past 64 bits, so twenty nines come before a one with twenty zeros. Letters
    // compare by character code, which puts "RC1" before "beta".
    const VersionCase cases[] = {
        {"1.10.241", "1.10.242", -1},
        {"v1.10.242", "1.10.242", 0},
        {" 1.10.242 ", "1.10.242", 0},
        {"V2.0.0", "2.0.0", 0},
        {"1.2", "1.2.0", 0},
        {"1.2.3.9", "1.2.3", 0},
        {"1.x.3", "1.0.3", 0},
        {"", "0.0.0", 0},
        {"   ", "0.0.0", 0},
        {"1.2.3-beta", "1.2.3", -1},
        {"1.2.3", "1.2.3-rc.1", 1},
        {"1.2.3+build.7", "1.2.3", 0},
        {"1.2.3-rc.1+build.7", "1.2.3-rc.1", 0},
        // A publisher's tenth beta is after its second: a trader on beta.2 is offered beta.10.
        {"1.2.3-beta.10", "1.2.3-beta.2", 1},
        {"1.2.3-beta.2", "1.2.3-beta.02", 0},
        {"1.2.3-rc.1", "1.2.3-beta.11", 1},
        {"1.2.3-alpha", "1.2.3-alpha.1", -1},
        {"1.2.3-alpha.1", "1.2.3-alpha.beta", -1},
        {"1.2.3-beta.99999999999999999999", "1.2.3-beta.100000000000000000000", -1},
        {"1.2.3-RC1", "1.2.3-beta", -1},
        {"2.0.0", "1.99.99", 1},
        {"1.10.0", "1.9.0", 1},
        {"-1.0.0", "0.0.0", -1}, // a "-" first: an empty core with the tag "1.0.0"
    };
    // Each pair is also checked the other way round, so an order that holds in one direction only
    // fails; equal pairs must give 0 both times.
    for (const VersionCase& c : cases) {
        EXPECT_EQ(signOf(UpdateChecker::compareVersions(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(signOf(UpdateChecker::compareVersions(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
    }
    // Only the first "-" parts the core from the tag; later ones belong to the tag.
    EXPECT_EQ(update::parseSemVer("1.2.3-beta-2").tag, "beta-2");
    // 2147483648 is 2^31, one more than a signed 32-bit number holds, so it reads as 0 just as "x"
    // does.
    EXPECT_EQ(update::parseSemVer("2147483648.1.1").major, 0) << "beyond 32 bits is not a number";
}

TEST(UpdateManifest, ReadsThePlatformEntryAndTheSharedFields) {
    const QString key = QString::fromLatin1(update::kPlatformKey);
    ASSERT_FALSE(key.isEmpty()) << "this build has a platform key";
    // The key is spliced in because it differs between builds. Where it is another one than
    // macos-arm64, a result of 9.9.9 would show that the wrong entry was read.
    const QByteArray body = R"({"notes":" Faster ladder ","mandatory":true,"kind":"portable",
        "platforms":{"macos-arm64":{"version":"9.9.9"},")" + key.toUtf8() +
                            R"(":{"version":"1.2.3","url":"https://x/y","sha256":"AB"}}})";
    const update::ManifestReading r = update::readManifest(body, key);
    ASSERT_EQ(r.outcome, update::ManifestRead::Entry);
    EXPECT_EQ(r.info.version, "1.2.3");
    EXPECT_EQ(r.info.url, "https://x/y");
    EXPECT_EQ(r.info.sha256, "AB");
    // The blanks around the notes are kept: reading does not trim.
    EXPECT_EQ(r.info.notes, " Faster ladder ");
    EXPECT_TRUE(r.info.mandatory);
    EXPECT_EQ(r.info.kind, "portable");

    struct Case {
        const char* body;
        update::ManifestRead outcome;
        const char* kind;
        bool mandatory;
    };
    // "[1,2]" is valid JSON but no object, hence malformed, while an object without this
    // platform's entry is merely NoEntry. In the last row the fields have wrong types: the entry
    // still counts, and kind 7 falls back to "installer" and "yes" to false.
    const Case cases[] = {
        {"[1,2]", update::ManifestRead::Malformed, "installer", false},
        {"not json", update::ManifestRead::Malformed, "installer", false},
        {"{}", update::ManifestRead::NoEntry, "installer", false},
        {R"({"platforms":{"X":{}}})", update::ManifestRead::NoEntry, "installer", false},
        {R"({"kind":7,"mandatory":"yes","platforms":{"@":{"version":5}}})", update::ManifestRead::Entry, "installer",
         false},
    };
    for (const Case& c : cases) {
        // "@" marks where this build's key goes; rows without it pass unchanged.
        const QString body2 = QString::fromUtf8(c.body).replace("@", key);
        const update::ManifestReading m = update::readManifest(body2.toUtf8(), key);
        EXPECT_EQ(m.outcome, c.outcome) << c.body;
        EXPECT_EQ(m.info.kind, c.kind) << c.body;
        EXPECT_EQ(m.info.mandatory, c.mandatory) << c.body;
        EXPECT_TRUE(m.info.version.isEmpty()) << "a version of the wrong type reads as empty: " << c.body;
    }
}

TEST(UpdateManifest, OnlyAVersionOfFileNameCharactersMayNameTheDownload) {
    // ".." only ever becomes part of "quorvane-update-...dmg", never a path step of its own.
    for (const char* ok : {"1.2.3", "1.2.3-rc.1+b7", "V2", ".."})
        EXPECT_TRUE(update::isSafeVersionForFileName(ok)) << ok;
    // Each one is refused whole, not cleaned up: an empty text, path separators of both kinds, a
    // blank and a letter outside ASCII.
    for (const char* bad : {"", "../../etc/x", "1 2", "1/2", "1.2\\3", "é"})
        EXPECT_FALSE(update::isSafeVersionForFileName(QString::fromUtf8(bad))) << bad;
}
