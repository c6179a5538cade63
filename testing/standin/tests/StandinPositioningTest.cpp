// The stand-in's filings, awards and positioning documents: the two tape generators answer
// exactly the catalog's filings and awards tapes (and the sheets read nothing else), each tape
// holds the shape its panel reads (dated rows of the last 30 days newest first, fresh filings
// and amendments, counts), and the positioning documents hold together: three thousand distinct
// short-volume symbols, the COT roots the micros link to with ranks, restrictions triggered
// before now, the fails of a half-month period, summaries that name the rows' extremes. Values
// move between fetches by enough to flash.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

#include "StandinDocuments.h"
#include "panels/CatalogEntries.h"

using namespace quorvane;
using namespace quorvane::standin;

namespace {

// The tests take their "now" from this constant instead of the clock, so the dates they expect
// stay put. It falls on a Wednesday at exactly midnight; the Tuesday check and the "00:00 UTC"
// check below both depend on that, so a new value means going through them again.
constexpr int64_t kNowMs = 1786492800000; // 2026-08-12 00:00 UTC

// EXPECT is used because gtest's ASSERT macros return void and cannot stand in a function that
// returns a value. Bytes that are not a JSON object therefore record a failure and give an empty
// object, and the caller carries on with missing fields reading as 0, "" or an empty array.
QJsonObject doc(const QByteArray& bytes) {
    const QJsonDocument d = QJsonDocument::fromJson(bytes);
    EXPECT_TRUE(d.isObject());
    return d.object();
}

// Keeps the catalog's order and any repeats, so comparing the result with a path list checks order
// and count as well as membership.
QStringList pathsOf(CatalogRegistrar registrar) {
    QStringList out;
    for (const CatalogEntryTexts& e : catalogEntries())
        if (e.registrar == registrar)
            out << e.endpoint;
    return out;
}

// Taking the array by reference lets N be deduced, so a path added to a list is picked up without
// a count to maintain. A plain pointer would not compile here.
template <std::size_t N>
QStringList listed(const char* const (&paths)[N]) {
    QStringList out;
    for (const char* p : paths)
        out << QString::fromLatin1(p);
    return out;
}

// The zone is given as UTC because a local one could shift the day: at kNowMs it is still 11
// August in New York.
QDate utcDay(int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date(); }

} // namespace

TEST(StandinPositioning, TheTapeGeneratorsAnswerTheCatalogsTapesAndNoOthers) {
    EXPECT_EQ(listed(kFilingTapePaths), pathsOf(CatalogRegistrar::Edgar)) << "in the catalog's order";
    EXPECT_EQ(listed(kAwardTapePaths), pathsOf(CatalogRegistrar::Award));
    const QStringList tapes = listed(kFilingTapePaths);
    for (BespokePanel sheet : {BespokePanel::FilingsSheet, BespokePanel::DealsSheet})
        for (const EdgarSheetSource& source : edgarSheetFor(sheet).sources)
            EXPECT_TRUE(tapes.contains(source.endpoint)) << source.endpoint.toStdString();
    for (const QString& path : listed(kFilingTapePaths) + listed(kAwardTapePaths)) {
        const GeneratedDocument* generated = generatedDocumentFor(path);
        // ASSERT, not EXPECT, since the next line dereferences the pointer.
        ASSERT_NE(generated, nullptr) << path.toStdString();
        EXPECT_EQ(QLatin1String(generated->path), path);
    }
    EXPECT_NE(generatedDocumentFor(QStringLiteral("/api/panels/activist-stakes")), nullptr);
    // Each tape is its own: no two documents alike.
    QSet<QByteArray> seen;
    // Every path gets the same arguments, so only the path can make the documents differ. Two
    // identical ones collapse into one set element and leave the size below the number of paths.
    for (const char* path : kFilingTapePaths)
        seen.insert(filingTapeJson(path, {3, kNowMs}));
    EXPECT_EQ(seen.size(), qsizetype(std::size(kFilingTapePaths)));
}

TEST(StandinPositioning, EveryFilingsTapeHoldsAMonthOfDatedFilingsNewestFirst) {
    const QDate today = utcDay(kNowMs);
    for (const char* path : kFilingTapePaths) {
        SCOPED_TRACE(path);
        const QJsonObject o = doc(filingTapeJson(path, {3, kNowMs}));
        const QJsonArray rows = o.value("rows").toArray();
        ASSERT_GE(rows.size(), 5);
        int fresh = 0, amended = 0, bare = 0;
        // Dates are compared as text, which works because ISO dates sort the same way as strings
        // and as days. The starting "9999" sorts after "2026-08-12", so the first row passes;
        // equal dates pass too.
        QString previous = QStringLiteral("9999");
        for (const QJsonValue& v : rows) {
            const QJsonObject r = v.toObject();
            const QDate day = QDate::fromString(r.value("date").toString(), Qt::ISODate);
            ASSERT_TRUE(day.isValid()) << r.value("date").toString().toStdString();
            EXPECT_LE(day, today);
            // With kNowMs the accepted days run from 2026-07-13 to 2026-08-12, both ends included.
            EXPECT_GE(day, today.addDays(-30));
            EXPECT_LE(r.value("date").toString(), previous) << "newest first";
            previous = r.value("date").toString();
            EXPECT_FALSE(r.value("company").toString().isEmpty());
            // Checked before the value is read because toBool gives false for a missing field,
            // which would be counted as an amendment.
            ASSERT_TRUE(r.value("is_new").isBool());
            (r.value("is_new").toBool() ? fresh : amended) += 1;
            // Counted apart from fresh and amended, so one row can add to both this and one of
            // those.
            bare += r.value("detail").toString().isEmpty() ? 1 : 0;
        }
        EXPECT_GT(fresh, 0);
        EXPECT_GT(amended + bare, 0) << "amendments or company-only rows occur";
        EXPECT_LE(o.value("new_count").toInt(), fresh);
        EXPECT_GE(o.value("total_count").toInt(), int(rows.size()));
        EXPECT_FALSE(o.value("hero_label").toString().isEmpty());
        // The text follows from kNowMs being midnight; another time of day there needs another
        // text here.
        EXPECT_TRUE(o.value("sub").toString().contains(QStringLiteral("00:00 UTC"))) << "the scan time";
        EXPECT_FALSE(o.value("footer").toString().isEmpty());
    }
    // An unknown path must still give a JSON object, which doc checks, but one without filings.
    EXPECT_EQ(doc(filingTapeJson("/api/panels/no-such-tape", {3, kNowMs})).value("rows").toArray().size(), 0);
}

TEST(StandinPositioning, AwardsComeLargestFirstAndActivistsWithinThreeWeeks) {
    // Drops the first character and the last, then scales by the ending: "$1.5B" gives "1.5" and
    // 1.5e9, "$250M" gives 2.5e8. Any ending other than B counts as millions, and a number that
    // cannot be parsed becomes 0.
    const auto dollars = [](const QString& s) {
        const double v = s.mid(1, s.size() - 2).toDouble();
        return s.endsWith(QLatin1Char('B')) ? v * 1e9 : v * 1e6;
    };
    for (const char* path : kAwardTapePaths) {
        SCOPED_TRACE(path);
        const QJsonObject o = doc(awardTapeJson(path, {3, kNowMs}));
        const QJsonArray rows = o.value("rows").toArray();
        ASSERT_GE(rows.size(), 10);
        double last = 1e18;
        for (const QJsonValue& v : rows) {
            const QJsonObject r = v.toObject();
            EXPECT_FALSE(r.value("recipient").toString().isEmpty());
            EXPECT_FALSE(r.value("agency").toString().isEmpty());
            const double amount = dollars(r.value("amount_str").toString());
            // The factor leaves 0.01% of slack for amounts read back from text: after a row of
            // 2.0e9 the next may be at most 2.0002e9.
            EXPECT_LE(amount, last * 1.0001) << r.value("amount_str").toString().toStdString();
            last = amount;
        }
        // The first row is the largest by the order just checked, so the headline amount may not
        // fall below any single award.
        EXPECT_GE(dollars(o.value("hero_str").toString()),
                  dollars(rows.at(0).toObject().value("amount_str").toString()));
    }
    const QJsonObject a = doc(activistStakesJson({3, kNowMs}));
    const QJsonArray rows = a.value("rows").toArray();
    ASSERT_GE(rows.size(), 5);
    for (const QJsonValue& v : rows) {
        const QJsonObject r = v.toObject();
        // The earliest day accepted is 2026-07-22. A date that does not parse is an invalid QDate,
        // which sorts before valid ones and so fails as well.
        EXPECT_GE(QDate::fromString(r.value("date").toString(), Qt::ISODate), utcDay(kNowMs).addDays(-21));
        EXPECT_FALSE(r.value("activist").toString().isEmpty());
        EXPECT_FALSE(r.value("ticker").toString().isEmpty());
    }
    EXPECT_GT(a.value("total_count").toInt(), int(rows.size())) << "the service counts more than it sends";
}

TEST(StandinPositioning, ThePositioningDocumentsHoldTogether) {
    const QJsonObject volume = doc(shortVolumeJson({3, kNowMs}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}$")).match(volume.value("date").toString()).hasMatch());
    const QJsonArray shorts = volume.value("rows").toArray();
    ASSERT_EQ(shorts.size(), 3000);
    QSet<QString> symbols;
    for (const QJsonValue& v : shorts) {
        const QJsonObject r = v.toObject();
        symbols.insert(r.value("symbol").toString());
        const double pct = r.value("short_pct").toDouble();
        EXPECT_GT(pct, 0);
        EXPECT_LT(pct, 100);
        EXPECT_LE(r.value("short_vol").toDouble(), r.value("total_vol").toDouble());
    }
    // Repeated symbols collapse in the set, so together with the exact row count above this proves
    // there are no duplicates.
    EXPECT_EQ(symbols.size(), 3000) << "every symbol once";

    const QJsonArray entries = doc(cotReportJson({3, kNowMs})).value("entries").toArray();
    QSet<QString> roots;
    for (const QJsonValue& v : entries) {
        const QJsonObject r = v.toObject();
        roots.insert(r.value("symbol").toString());
        EXPECT_GE(r.value("managed_money_net_pct_rank").toDouble(), 0);
        EXPECT_LE(r.value("managed_money_net_pct_rank").toDouble(), 100);
        EXPECT_GT(r.value("open_interest").toDouble(), 0);
        const QDate report = QDate::fromString(r.value("report_date").toString(), Qt::ISODate);
        // Qt numbers the days from Monday as 1. As kNowMs is a Wednesday, the latest report date
        // that passes both checks is the day before, 2026-08-11.
        EXPECT_EQ(report.dayOfWeek(), 2) << "positions as of a Tuesday";
        EXPECT_LE(report, utcDay(kNowMs));
    }
    // This also catches an empty report, for which the loop above would check nothing.
    for (const char* root : {"ES", "NQ", "YM", "RTY", "GC", "CL"})
        EXPECT_TRUE(roots.contains(QLatin1String(root))) << root << ": a micro's full-size root";

    // Twenty hours on is 20:00 UTC of the same day, so this document is asked for late in the day
    // rather than at its first instant.
    const QJsonObject reg = doc(regShoJson({3, kNowMs + 20 * 3600000LL}));
    EXPECT_FALSE(reg.value("threshold").toArray().isEmpty());
    const QJsonArray ssr = reg.value("ssr").toArray();
    EXPECT_FALSE(ssr.isEmpty());
    for (const QJsonValue& v : ssr)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                        .match(v.toObject().value("trigger").toString())
                        .hasMatch());

    const QJsonObject ftd = doc(ftdJson({3, kNowMs}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6} [ab]$")).match(ftd.value("period").toString()).hasMatch());
    EXPECT_GE(ftd.value("rows").toArray().size(), 20);

    const QJsonObject si = doc(shortInterestJson({3, kNowMs}));
    // The leader is worked out again from the rows and compared with the summary. The comparison
    // is strict, so on a tie the earlier row wins and the summary has to name that one.
    double top = 0;
    QString topSymbol;
    for (const QJsonValue& v : si.value("rows").toArray()) {
        const QJsonObject r = v.toObject();
        const double share = r.value("shares_short").toDouble() / r.value("float_shares").toDouble();
        if (share > top) {
            top = share;
            topSymbol = r.value("symbol").toString();
        }
    }
    const QJsonObject summary = si.value("summary").toObject();
    EXPECT_EQ(summary.value("top_float_short_symbol").toString(), topSymbol);
    // Despite its name the field holds a fraction: 12.5 million short of a 50 million float is
    // 0.25, not 25. The tolerance allows rounding to about four decimals.
    EXPECT_NEAR(summary.value("top_float_short_pct").toDouble(), top, 1e-4);

    const QJsonObject pcr = doc(putCallRatioJson({3, kNowMs}));
    double heaviest = 0;
    for (const QJsonValue& v : pcr.value("rows").toArray())
        heaviest = std::max(heaviest, v.toObject().value("pcr_volume").toDouble());
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the summary must carry the
    // row's own ratio, not a rounded copy.
    EXPECT_DOUBLE_EQ(pcr.value("summary").toObject().value("most_put_heavy_ratio").toDouble(), heaviest);
}

TEST(StandinPositioning, SharesAndFailsMoveEnoughBetweenFetchesToFlash) {
    // Keying by symbol lets two fetches be compared whatever order their rows come in.
    const auto values = [](const QByteArray& bytes, const char* key) {
        QHash<QString, double> out;
        for (const QJsonValue& v : doc(bytes).value("rows").toArray())
            out.insert(v.toObject().value("symbol").toString(), v.toObject().value(key).toDouble());
        return out;
    };
    // Walks the symbols of the first fetch only. One absent from the second reads as 0 there, so
    // it counts as moved if its old value exceeds the threshold. At 0.05, a share going from 12.30
    // to 12.36 counts and one going to 12.34 does not.
    const auto moved = [](const QHash<QString, double>& a, const QHash<QString, double>& b, double threshold) {
        int n = 0;
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            n += std::fabs(b.value(it.key()) - it.value()) > threshold ? 1 : 0;
        return n;
    };
    const auto before = values(shortVolumeJson({3, kNowMs}), "short_pct");
    const auto after = values(shortVolumeJson({3, kNowMs + 300000}), "short_pct");
    EXPECT_GT(moved(before, after, 0.05), 100) << "five minutes on, many short shares moved";
    // The bound equals the row count asserted in the test above; if that number changes, this one
    // must follow.
    EXPECT_LT(moved(before, after, 0.05), 3000) << "and not every one";
    const auto fails = values(ftdJson({3, kNowMs}), "fails");
    // Fails are compared half an hour apart, not five minutes. The threshold of 0.5 lets a change
    // of a single share count, and at least six symbols must move.
    const auto later = values(ftdJson({3, kNowMs + 1800000}), "fails");
    EXPECT_GT(moved(fails, later, 0.5), 5);
}
