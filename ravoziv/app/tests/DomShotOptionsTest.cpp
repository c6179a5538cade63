// The ladder screenshot switch's options as a real process: gamma levels, a scroll glide with
// its counts, the cumulative-depth check and its exit codes, a renko reply from a file.
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "TerminalProcess.h"

using quorvane::testkit::Sandbox;
using namespace quorvane::apptest;

namespace {

// Builds eight bars that climb by one point, each opening where the one before closed: bar 0 runs
// 4500 to 4501, bar 1 runs 4501 to 4502. The single level of a bar sits halfway, at 4500.5 for bar
// 0, with 30 against 10 in its two volume fields. If the file cannot be opened, the failure is
// recorded and the path still returned.
QString writeRenkoReply(Sandbox& sandbox) {
    QJsonArray ohlc;
    for (int i = 0; i < 8; ++i)
        ohlc.append(QJsonObject{{"time", 1764990000.0 + i * 60},
                                {"open", 4500.0 + i},
                                {"close", 4501.0 + i},
                                {"levels", QJsonArray{QJsonObject{{"p", 4500.5 + i}, {"bv", 30}, {"sv", 10}}}}});
    const QString path = sandbox.path(QStringLiteral("renko.json"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{"bar_brick", 0}, {"ohlc", ohlc}}).toJson());
    // Leaving the function destroys the QFile, which flushes and closes it, so the reply is
    // complete on disk before the terminal starts.
    return path;
}

} // namespace

TEST(DomShotOptions, GammaGlideCumulativeDepthAndRenkoInOneRun) {
    Sandbox sandbox;
    const QString shot = sandbox.path(QStringLiteral("dom.png"));
    const ProcessResult result =
        runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_DOMSHOT", shot},
                                                      {"QUORVANE_DOMSHOT_GEX", "1"},
                                                      {"QUORVANE_DOMSHOT_GLIDE", "4"},
                                                      {"QUORVANE_DOMSHOT_CUMDEPTH", "1"},
                                                      {"QUORVANE_DOMSHOT_CUMDEPTH_CHECK", "1"},
                                                      {"QUORVANE_DOMSHOT_RENKO", writeRenkoReply(sandbox)}}));
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    // A missing file and one that cannot be decoded both load as a null image.
    EXPECT_FALSE(QImage(shot).isNull());
    EXPECT_TRUE(result.standardError.contains("domshot-glide: steps=4 paints=")) << result.standardError.constData();
    // The suffix goes after the full picture name, giving dom.png.counts.
    QFile counts(shot + QStringLiteral(".counts"));
    ASSERT_TRUE(counts.open(QIODevice::ReadOnly));
    const QByteArray text = counts.readAll();
    EXPECT_TRUE(text.startsWith("steps=4 paints=")) << text.constData();
    EXPECT_FALSE(text.contains("paints=0 ")) << "every step repaints";
    // The failing check below prints this prefix, so here its absence goes with exit code 0.
    EXPECT_FALSE(result.standardError.contains("cumdepth:"));
}

// Sets the check without QUORVANE_DOMSHOT_CUMDEPTH, which the run above sets beside it.
TEST(DomShotOptions, CumulativeDepthCheckOnAnEmptyColumnEndsWith31) {
    Sandbox sandbox;
    const ProcessResult result =
        runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_DOMSHOT", sandbox.path(QStringLiteral("dom.png"))},
                                                      {"QUORVANE_DOMSHOT_CUMDEPTH_CHECK", "1"}}));
    EXPECT_EQ(result.exitCode, 31);
    EXPECT_TRUE(result.standardError.contains("cumdepth: exit 31")) << result.standardError.constData();
}
