// The replay tool on small files written here and on the worked NQ tape the build writes.
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "NarrationTestKit.h"

#include "voice/tape/TapeReplay.h"

using namespace quorvane;
using namespace quorvane::tape;

namespace {

QString writeTape(const QTemporaryDir& dir, const char* name, const QByteArray& body) {
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
    return path;
}

Thresholds nq() {
    Thresholds th;
    measuredDefaults(QStringLiteral("NQ"), &th);
    return th;
}

} // namespace

TEST(TapeReplay, FilesOfEveryShape) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ReplayStats st;
    st.rows = 99;
    QString error;
    EXPECT_FALSE(replayFile(dir.filePath(QStringLiteral("missing.tsv")), nq(), &st, &error));
    EXPECT_EQ(error, QStringLiteral("cannot open %1").arg(dir.filePath(QStringLiteral("missing.tsv"))));
    EXPECT_EQ(st.rows, 99) << "stats untouched on failure";

    ASSERT_TRUE(replayFile(writeTape(dir, "empty.tsv", {}), nq(), &st, &error));
    EXPECT_EQ(st.rows, 0);
    EXPECT_EQ(st.cashHours, 0);
    EXPECT_EQ(st.rawPerHour(1), 0);
    EXPECT_EQ(st.spokenPerHour(0), 0);
    EXPECT_TRUE(st.lines.isEmpty());

    // A header with four fields is a row (an untimed print of price 0, which is ignored, not
    // counted as untimed since the detector drops it first); short lines are skipped; bad numbers
    // read as 0; carriage returns are dropped.
    const QByteArray body = "time\tprice\tsize\tside\r\n"
                            "1790792781129000\t30800\t1\tbuy\r\n"
                            "1790792781130000\t30800\t1\n"
                            "garbage\t30800\t1\tsell\n"
                            "1790792781131000\t\t\t\tsell\n";
    ASSERT_TRUE(replayFile(writeTape(dir, "shapes.tsv", body), nq(), &st, &error));
    EXPECT_EQ(st.rows, 4);
    EXPECT_EQ(st.cashHours, 1.0 / 60.0);
    EXPECT_EQ(st.offHours, 1.0 / 60.0) << "the header's minute 0 is outside the cash session";
}

TEST(TapeReplay, AHolidayMorningIsNoCashSession) {
    // A print at 10:00 New York on Christmas 2026 (a Friday) and one at 10:00 on the Monday after:
    // only the Monday's minute is the cash session, at the busier pace.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto us = [](int y, int mo, int d, int h) {
        return QByteArray::number(QDateTime(QDate(y, mo, d), QTime(h, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000);
    };
    const QByteArray body = us(2026, 12, 25, 15) + "\t30800\t1\tbuy\n" + us(2026, 12, 28, 15) + "\t30801\t1\tbuy\n";
    ReplayStats st;
    QString error;
    ASSERT_TRUE(replayFile(writeTape(dir, "holiday.tsv", body), nq(), &st, &error)) << error.toStdString();
    EXPECT_EQ(st.rows, 2);
    EXPECT_EQ(st.cashHours, 1.0 / 60.0);
    EXPECT_EQ(st.offHours, 1.0 / 60.0) << "the holiday's minute";
}

TEST(TapeReplay, WorkedTapeGivesItsFourLines) {
    ReplayStats st;
    QString error;
    const QString path = fixtureDir() + QLatin1Char('/') + QLatin1String(kWorkedTapeFile);
    ASSERT_TRUE(replayFile(path, nq(), &st, &error)) << error.toStdString();
    EXPECT_EQ(st.rows, 2399);
    EXPECT_EQ(st.untimedPrints, 0);
    EXPECT_EQ(st.cashHours, 4.0 / 60.0);
    EXPECT_EQ(st.offHours, 0);
    const QStringList want = {
        QStringLiteral("2026-09-30 14:26:21 ET  Fifty-one lot buyer swept ten ticks, up to the nineteen."),
        QStringLiteral("2026-09-30 14:26:43 ET  Eighty lot seller hit the bid at the twenty-four point two five."),
        QStringLiteral("2026-09-30 14:27:03 ET  It is holding."),
        QStringLiteral("2026-09-30 14:27:50 ET  Fifty-one lot seller hit the bid at the twenty-four."),
    };
    EXPECT_EQ(st.lines, want);
    EXPECT_EQ(st.raw[1][Event::Sweep], 1);
    EXPECT_EQ(st.raw[1][Event::Block], 2);
    EXPECT_EQ(st.raw[1][Event::Absorption], 1);
    EXPECT_EQ(st.spoken[1], 4);
    EXPECT_EQ(st.spoken[0], 0);
    EXPECT_DOUBLE_EQ(st.spokenPerHour(1), 60.0);

    // The noise alone: no key collects 30 lots in 15 s, so no absorption but the scripted one.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QHash<QString, int> prices[2];
    while (!f.atEnd()) {
        const QList<QByteArray> cols = f.readLine().trimmed().split('\t');
        ASSERT_EQ(cols.size(), 4);
        if (cols[2] == "1")
            prices[cols[3] == "buy" ? 1 : 0][QString::fromLatin1(cols[1])] += 1;
    }
    EXPECT_GE(prices[0].size(), 8);
    EXPECT_GE(prices[1].size(), 8);
}
