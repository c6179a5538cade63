// Drill scenarios in a sandboxed app data folder: parsing, naming and ids, renames, imports
// and exports, availability classes and the suggested windows under a fixed clock.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include "Sandbox.h"
#include "selftest/FixedClock.h"
#include "shell/commands/DrillScenarioStore.h"

using namespace quorvane;
using Store = DrillScenarioStore;

namespace {

// Start of the window shared by the sample scenarios. Fixed times make the ids and names built
// from them predictable.
constexpr int64_t kFrom = 1790000000000; // 2026-09-21
constexpr int64_t kCreated = 1790500000000;

// The default symbol has blanks and lower case on purpose, so that a test sees save() clean it up.
// The window is 900000 ms, 15 minutes. The id stays empty, which leaves save() to make one.
DrillScenario scenario(const QString& name, const char* symbol = " es ") {
    DrillScenario s;
    s.name = name;
    s.symbol = QString::fromLatin1(symbol);
    s.fromMs = kFrom;
    s.toMs = kFrom + 900000;
    s.createdMs = kCreated;
    s.tags = QStringList{"open"};
    return s;
}

QByteArray doc(const char* body) { return QByteArray(body); }

// Takes New York wall-clock time, so the offset follows daylight saving: 09:30 is 13:30 UTC on 30
// October 2026 and 14:30 UTC on 2 November, after the clocks change.
int64_t nyMs(int y, int m, int d, int hh, int mm) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm), QTimeZone(QByteArrayLiteral("America/New_York")))
        .toMSecsSinceEpoch();
}

class DrillScenarioStoreTest : public ::testing::Test {
protected:
    // The fixed time is shared by the whole process; putting it back to 0 keeps one test's clock
    // out of the next.
    void TearDown() override { fixedNowMsRef() = 0; }
    testkit::Sandbox sandbox;
};

} // namespace

TEST_F(DrillScenarioStoreTest, ParsingRefusesWithClearSentences) {
    struct Row {
        const char* json;
        const char* error;
    };
    // The rows also pin the order of the checks: object, schema marker, version, then fields. The
    // version 2 document has no fields at all and is still reported as newer. A version of 0, an
    // absent one and the string "1" are all treated as missing. A window needs from strictly below
    // to, so 10 to 10 is refused, and so is a symbol of blanks.
    const Row rows[] = {
        {"[1]", "not a JSON document (not an object)"},
        {R"({"schema":"other","version":1})", "not a Quorvane drill scenario (missing schema marker)"},
        {R"({"schema":"quorvane.drill-scenario","version":2})",
         "written by a newer build (schema v2; this build reads v1)"},
        {R"({"schema":"quorvane.drill-scenario","version":0})", "missing schema version"},
        {R"({"schema":"quorvane.drill-scenario"})", "missing schema version"},
        {R"({"schema":"quorvane.drill-scenario","version":"1"})", "missing schema version"},
        {R"({"schema":"quorvane.drill-scenario","version":1,"symbol":"ES","fromMs":-5,"toMs":10})",
         "missing fields: needs symbol and a window with 0 < fromMs < toMs"},
        {R"({"schema":"quorvane.drill-scenario","version":1,"symbol":"ES","fromMs":10,"toMs":10})",
         "missing fields: needs symbol and a window with 0 < fromMs < toMs"},
        {R"({"schema":"quorvane.drill-scenario","version":1,"symbol":" ","fromMs":10,"toMs":20})",
         "missing fields: needs symbol and a window with 0 < fromMs < toMs"},
    };
    for (const Row& r : rows) {
        QString error;
        EXPECT_FALSE(Store::fromJson(doc(r.json), nullptr, &error)) << r.json;
        EXPECT_EQ(error.toStdString(), r.error) << r.json;
    }
    QString error;
    EXPECT_FALSE(Store::fromJson("{", nullptr, &error));
    // Only the start is compared, because the text in the brackets comes from the JSON parser.
    EXPECT_TRUE(error.startsWith("not a JSON document (")) << error.toStdString();

    DrillScenario s;
    // What an accepted document turns into: name and symbol are trimmed, the symbol goes to upper
    // case, 10.9 is cut to 10, and tags that are empty or not strings are dropped. A creation time
    // of 1e16 is out of range and becomes 0 without failing the parse.
    ASSERT_TRUE(Store::fromJson(doc(R"({"schema":"quorvane.drill-scenario","version":1,"name":"  n ",
        "symbol":" nq ","fromMs":10.9,"toMs":2e15,"createdMs":1e16,"tags":["a","",3,"b"]})"),
                                &s, nullptr));
    EXPECT_EQ(s.name, "n");
    EXPECT_EQ(s.symbol, "NQ");
    EXPECT_EQ(s.fromMs, 10);
    EXPECT_EQ(s.createdMs, 0) << "beyond 9e15 reads as 0";
    EXPECT_EQ(s.tags, (QStringList{"a", "b"}));
    // Parsing leaves the id empty when the document has none; save() and importFile() are what
    // give one.
    EXPECT_TRUE(s.id.isEmpty());
}

TEST_F(DrillScenarioStoreTest, SaveNamesIdsAndCollisions) {
    DrillScenario a = scenario(QStringLiteral("Opening drive!! (ES)"));
    QString error;
    ASSERT_TRUE(Store::save(&a, &error)) << error.toStdString();
    // An id is a slug of the name, a hyphen and the creation time in base 36. In "Opening drive!!
    // (ES)" each run of other characters becomes one hyphen and none is left at the end:
    // "opening-drive-es".
    const QString stamp = QString::number(kCreated, 36);
    EXPECT_EQ(a.id, "opening-drive-es-" + stamp);
    EXPECT_EQ(a.symbol, "ES");
    EXPECT_TRUE(QFile::exists(Store::dirPath() + "/" + a.id + ".json"));

    DrillScenario b = scenario(QStringLiteral("Opening drive!! (ES)"));
    ASSERT_TRUE(Store::save(&b, nullptr));
    // Same name and same creation time would give the same id and so the same file. A counter
    // starting at 2 keeps the earlier scenario from being overwritten.
    EXPECT_EQ(b.id, a.id + "-2");
    DrillScenario c = scenario(QStringLiteral("Opening drive!! (ES)"));
    ASSERT_TRUE(Store::save(&c, nullptr));
    EXPECT_EQ(c.id, a.id + "-3");

    // Nothing in this name can go into a slug, so the fixed word "drill" takes its place.
    DrillScenario punct = scenario(QStringLiteral("?!*"));
    ASSERT_TRUE(Store::save(&punct, nullptr));
    EXPECT_TRUE(punct.id.startsWith("drill-")) << punct.id.toStdString();

    DrillScenario unnamed = scenario(QString());
    ASSERT_TRUE(Store::save(&unnamed, nullptr));
    // An empty name is filled from the cleaned symbol and the window's start in local time. The
    // expected text is built in the same way, so the test holds in whatever zone it runs.
    EXPECT_EQ(unnamed.name, "ES " + QDateTime::fromMSecsSinceEpoch(kFrom).toString("yyyy-MM-dd HH:mm"));

    DrillScenario longName = scenario(QString(100, u'x'));
    ASSERT_TRUE(Store::save(&longName, nullptr));
    // Two separate limits: the name is cut to 80 characters and the slug to 40, before the time
    // stamp is added.
    EXPECT_EQ(longName.name.size(), 80);
    EXPECT_EQ(longName.id, QString(40, u'x') + "-" + stamp);

    // A creation time of 0 means not set, and save() fills it from the clock. The scenarios above
    // carry their own time and keep it.
    fixedNowMsRef() = 1791000000000;
    DrillScenario fresh = scenario(QStringLiteral("fresh"));
    fresh.createdMs = 0;
    ASSERT_TRUE(Store::save(&fresh, nullptr));
    EXPECT_EQ(fresh.createdMs, 1791000000000);

    DrillScenario invalid = scenario(QStringLiteral("bad"));
    invalid.toMs = invalid.fromMs;
    EXPECT_FALSE(Store::save(&invalid, &error));
    EXPECT_EQ(error, "scenario needs a symbol and a valid window (from < to)");
    EXPECT_FALSE(Store::save(nullptr, &error));
    EXPECT_EQ(error, "no scenario");
}

// The list runs from newest to oldest creation time, and equal times go by name. "beta" was made
// 10 ms earlier than the others, so it comes last although it was saved first.
TEST_F(DrillScenarioStoreTest, ListRenameRemoveAndExport) {
    DrillScenario old = scenario(QStringLiteral("beta"));
    old.createdMs = kCreated - 10;
    DrillScenario newer = scenario(QStringLiteral("Alpha"));
    DrillScenario same = scenario(QStringLiteral("alpha2"));
    for (DrillScenario* s : {&old, &newer, &same})
        ASSERT_TRUE(Store::save(s, nullptr));
    // QFile makes no folders, so this has to come after the saves, which have already written into
    // the directory.
    QFile junk(Store::dirPath() + "/junk.json");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not json");
    junk.close();

    QList<DrillScenario> all = Store::list();
    ASSERT_EQ(all.size(), 3) << "the unreadable file is skipped";
    EXPECT_EQ(all[0].name, "Alpha");
    EXPECT_EQ(all[1].name, "alpha2");
    EXPECT_EQ(all[2].name, "beta");
    // save() writes the new id back into the caller's object, which is how the later calls can use
    // old.id.
    EXPECT_EQ(all[0].id, newer.id);

    QString error;
    ASSERT_TRUE(Store::rename(old.id, QStringLiteral("  gamma  "), &error)) << error.toStdString();
    DrillScenario loaded;
    ASSERT_TRUE(Store::load(old.id, &loaded, nullptr));
    EXPECT_EQ(loaded.name, "gamma");
    EXPECT_EQ(loaded.id, old.id) << "rename keeps the id and file";
    // Still three files: the rename rewrote the existing one and did not add another under the new
    // name. The id therefore no longer matches the name, and nothing may derive one from the
    // other.
    EXPECT_EQ(Store::list().size(), 3);
    EXPECT_FALSE(Store::rename(old.id, QStringLiteral("  "), &error));
    EXPECT_EQ(error, "a drill needs a name");

    const QString dest = sandbox.path("out/export.json");
    // The target folder is made here, before the export needs it.
    QDir().mkpath(sandbox.path("out"));
    ASSERT_TRUE(Store::exportFile(old.id, dest, &error));
    // An export is the stored file byte for byte.
    EXPECT_EQ(testkit::Sandbox::readFile(dest), testkit::Sandbox::readFile(Store::dirPath() + "/" + old.id + ".json"));
    EXPECT_FALSE(Store::exportFile("nope", dest, &error));
    EXPECT_EQ(error, "scenario not found: nope");

    EXPECT_TRUE(Store::remove(old.id, nullptr));
    // Removing the same id twice is an error the second time, with the same sentence that load and
    // export give for an unknown id.
    EXPECT_FALSE(Store::remove(old.id, &error));
    EXPECT_EQ(error, "scenario not found: " + old.id);
    EXPECT_FALSE(Store::load("ghost", nullptr, &error));
    EXPECT_EQ(error, "scenario not found: ghost");
}

// The document has no name, so the file's name without its extension is used. Importing it twice
// gives two scenarios although name and creation time are equal, since the second one gets an id
// of its own.
TEST_F(DrillScenarioStoreTest, ImportMakesANewIdAndRefusesLargeFiles) {
    const QByteArray body = R"({"schema":"quorvane.drill-scenario","version":1,"symbol":"cl","fromMs":1790000000000,
        "toMs":1790000900000,"createdMs":1790500000000})";
    const QString path = sandbox.writeFile("in/Crude Spike.json", body);
    DrillScenario out;
    QString error;
    ASSERT_TRUE(Store::importFile(path, &out, &error)) << error.toStdString();
    EXPECT_EQ(out.name, "Crude Spike");
    EXPECT_FALSE(out.id.isEmpty());
    ASSERT_TRUE(Store::importFile(path, &out, nullptr));
    EXPECT_EQ(Store::list().size(), 2) << "every import is a new scenario";
    EXPECT_EQ(testkit::Sandbox::readFile(path), body) << "the outside file is untouched";

    QByteArray big = body;
    // Trailing blanks are legal in JSON, so the padded document still parses and only its size can
    // cause the refusal. The padding brings it to exactly one byte over the limit.
    big.append(QByteArray(Store::kMaxImportBytes + 1 - big.size(), ' '));
    const QString bigPath = sandbox.writeFile("in/big.json", big);
    EXPECT_FALSE(Store::importFile(bigPath, &out, &error));
    EXPECT_EQ(error, "not a drill scenario file (1024 KB — a drill is under 1024 KB)");
    // One byte less is exactly the limit, which is still accepted.
    big.chop(1);
    sandbox.writeFile("in/big.json", big);
    EXPECT_TRUE(Store::importFile(bigPath, &out, &error)) << "exactly 1 MiB is accepted";
    EXPECT_FALSE(Store::importFile(sandbox.path("in/missing.json"), &out, &error));
    EXPECT_EQ(error, "could not open the file");
}

TEST_F(DrillScenarioStoreTest, AvailabilityClasses) {
    const int64_t now = 1800000000000;
    struct Row {
        int64_t age;
        Store::Availability a;
    };
    // Ages in milliseconds on both sides of each border: 2419200000 is 28 days and 31536000000 is
    // 365 days. The border itself belongs to the older class, so 28 days exactly means the depth
    // is gone. A start 5 ms in the future counts as fresh.
    const Row rows[] = {{-5, Store::TapeAndDepth},
                        {2419199999, Store::TapeAndDepth},
                        {2419200000, Store::DepthGone},
                        {31535999999, Store::DepthGone},
                        {31536000000, Store::TapeGone}};
    for (const Row& r : rows)
        EXPECT_EQ(Store::classify(now - r.age, now), r.a) << r.age;
    EXPECT_EQ(Store::availabilityLabel(Store::DepthGone), "DEPTH GONE");
    EXPECT_TRUE(Store::availabilityTip(Store::TapeGone).startsWith("Older than the 365-day"));
    // A value outside the enum gets an empty label.
    EXPECT_EQ(Store::availabilityLabel(static_cast<Store::Availability>(7)), "");
}

TEST_F(DrillScenarioStoreTest, SuggestionsFromAFixedClock) {
    const auto names = [](const QList<DrillScenario>& list) {
        QStringList out;
        for (const DrillScenario& s : list)
            out << s.name;
        return out;
    };
    // The order is fixed: the latest cash open for ES and NQ, the ES open of the trading day
    // before, then the three latest statements from newest to oldest.
    const QStringList expected = {"ES cash open · Fri Oct 30",       "NQ cash open · Fri Oct 30",
                                  "ES cash open · Thu Oct 29",       "ES FOMC statement · Oct 28 2026",
                                  "ES FOMC statement · Sep 16 2026", "ES FOMC statement · Jul 29 2026"};
    const QList<DrillScenario> saturday = Store::suggestions(nyMs(2026, 10, 31, 12, 0));
    EXPECT_EQ(names(saturday), expected);
    // Monday before 09:45: Monday's open is not offered yet.
    EXPECT_EQ(names(Store::suggestions(nyMs(2026, 11, 2, 9, 40))), expected);

    // Stops the test here if the list is short, because the lines below index into it.
    ASSERT_EQ(saturday.size(), 6);
    EXPECT_EQ(saturday[0].fromMs, nyMs(2026, 10, 30, 9, 30));
    // The open window runs 15 minutes, from 09:30 to 09:45. It is offered only once it is over,
    // which is why 09:40 on Monday still gives Friday's list.
    EXPECT_EQ(saturday[0].toMs - saturday[0].fromMs, 900000);
    EXPECT_EQ(saturday[0].tags, QStringList{"suggested"});
    // A suggestion is not a stored scenario: it has no id and no creation time until it is saved.
    EXPECT_TRUE(saturday[0].id.isEmpty());
    EXPECT_EQ(saturday[0].createdMs, 0);
    // The window goes from five minutes before 14:00 to 25 minutes after it, 30 minutes in all.
    EXPECT_EQ(saturday[3].fromMs, nyMs(2026, 10, 28, 13, 55));
    EXPECT_EQ(saturday[3].toMs, nyMs(2026, 10, 28, 14, 25));
    EXPECT_EQ(saturday[3].tags, (QStringList{"suggested", "event"}));

    // Twenty minutes after a statement it is not offered yet; no window starts before the tape.
    const QStringList early = names(Store::suggestions(nyMs(2026, 4, 29, 14, 20)));
    // At 14:20 the window that ends at 14:25 is still running. Joining the names lets one search
    // cover the whole list.
    EXPECT_FALSE(early.join('|').contains("FOMC")) << early.join('|').toStdString();

    // A market holiday has no cash open: the Friday after Thanksgiving is followed by the
    // Wednesday before it, and Christmas Day by the Thursday before.
    const QList<DrillScenario> afterThanksgiving = Store::suggestions(nyMs(2026, 11, 27, 12, 0));
    ASSERT_GE(afterThanksgiving.size(), 3);
    // Thursday 26 November is skipped, so the third entry falls back to Wednesday. Only the first
    // three are compared, because the statements after them are not the point here.
    EXPECT_EQ(names(afterThanksgiving.mid(0, 3)),
              (QStringList{"ES cash open · Fri Nov 27", "NQ cash open · Fri Nov 27", "ES cash open · Wed Nov 25"}));
    const QList<DrillScenario> christmas = Store::suggestions(nyMs(2026, 12, 25, 12, 0));
    ASSERT_GE(christmas.size(), 3);
    // 25 December 2026 is a Friday, and noon is well past 09:45, so only the holiday rule can keep
    // its open out of the list.
    EXPECT_EQ(names(christmas.mid(0, 3)),
              (QStringList{"ES cash open · Thu Dec 24", "NQ cash open · Thu Dec 24", "ES cash open · Wed Dec 23"}));
    for (const DrillScenario& s : christmas)
        EXPECT_FALSE(s.note.contains("LOCAL")) << "the exchange clock needs no zone database";
}
